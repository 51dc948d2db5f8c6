/*
 * Loads one graph of a driver through numbered commands and answers its cells, labels and whole
 * grids as text. Cargar must run first: it reads the record times, the entry intervals, the header
 * texts and then each group's shape and cells, which LeerCelda fills. Afterwards TextoCelda
 * combines a visible cell, the scroll offset of its group and a record number into the text to
 * show, and the Rejilla methods build tables from the same stored data. The free functions at the
 * end share out heights and widths.
 */
#include "views/flat/ModeloTabGrafica.h"

#include "views/flat/ComandosDriver.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "platform/strings.h"
#include "views/shared/EtiquetaSemana.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fx::flat {

namespace {

// Counts a driver gives for a table's shape are taken up to this; beyond it they are garbage.
constexpr int kMaximoForma = 100000;
// Applied to a label when it is read and again after its unit has been appended.
constexpr size_t kLargoEtiqueta = 255;
constexpr size_t kLargoNota = 99;
constexpr const char* kSinDatoTexto = "-9999.9";

// A borrowed view of the first array of an answer: element size, element count, type and bytes
// held. It owns nothing, so it is used while the answer is still in scope. Readers limit the
// announced count by the bytes held.
struct Primero {
    const uint8_t* datos = nullptr;
    int tam = 0;
    int num = 0;
    int tipo = 0;
    size_t bytes = 0;
};

Primero primero(TValorMultiple& r) {
    Primero p;
    if (r.ObtNumArrays() < 1) return p;
    r.Posicionar(0);
    p.datos = static_cast<const uint8_t*>(r.DamePuntero(&p.tam, &p.num));
    p.tipo = r.DameTipo();
    p.bytes = r.DameBytes();
    // Any unusable answer becomes the empty view, so callers need to test just the pointer.
    if (p.datos == nullptr || p.num <= 0 || p.tam <= 0) p = Primero{};
    return p;
}

std::string bytesDe(const Primero& p) {
    // Elements wider than one byte are not text and give an empty string. Zeros inside the data
    // are kept, because texts of several records lie one after another in fixed slots.
    if (p.datos == nullptr || p.tam != 1) return {};
    return std::string(reinterpret_cast<const char*>(p.datos), std::min<size_t>(static_cast<size_t>(p.num), p.bytes));
}

std::string hastaCero(std::string s) { return s.substr(0, s.find('\0')); }

std::string recortar(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    // Once one character other than a blank is known to exist, the backward search below must find
    // one too, so its result needs no check.
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n\0");
    return s.substr(a, b - a + 1);
}

std::string dos(int v) {
    std::string s = fx::numbers::formatInt(v);
    // Pads to two characters without cutting: 5 gives 05 and 123 stays 123.
    return s.size() < 2 ? "0" + s : s;
}

// The unit codes for which LeerCelda asks the driver for a unit text and adds it to the label.
bool unidadConTexto(int codigo) {
    for (int c : {1100, 1101, 1200, 1201, 1300, 1301, 1400})
        if (c == codigo) return true;
    return false;
}

// Negative counts become 0, so the results can be used as sizes.
int acotar(int v) { return std::clamp(v, 0, kMaximoForma); }

// The cell formats that show the numbers of a series; the others show texts.
bool formatoNumerico(int formato) {
    for (int f : {0, 2, 4, 5, 6, 7, 201})
        if (f == formato) return true;
    return false;
}

} // namespace

std::string ValorATexto(double x, int decimales) { return FormatearValor(x, decimales); }

// The table holds UTF-8, while the cell texts are in code page 1252, so its texts are converted
// before they are joined to a cell. Before Cargar has set the table the answer is empty.
std::string ModeloTabGrafica::t(int id) const {
    return textos_ ? fx::strings::utf8ToCp1252(textos_->text(id)) : std::string();
}

// Keeps a pointer to the text table, which must therefore outlive the model. Cabecera is appended
// to here, so the load expects a model that has not been loaded before.
void ModeloTabGrafica::Cargar(DrivFlex* fuente, int grafica, const fx::strings::Table& textos) {
    textos_ = &textos;
    Grafica = grafica;
    {
        TValorMultiple r;
        enviar(fuente, 10013, {-1, -1}, r);
        const std::vector<int32_t> def = enteros(r);
        // A short or empty answer falls back to 0 instead of reading past its end.
        Tipo = def.size() > 1 ? def[1] : 0;
    }
    ModoRejilla = Tipo == 8;
    NumColumnasValor = 0;
    {
        TValorMultiple r;
        enviar(fuente, 10014, {13000, 10000}, r);
        const Primero p = primero(r);
        if (p.datos != nullptr && p.tam == 8) {
            // The smaller of the announced count and what the bytes can hold is taken: 10
            // announced values in 48 bytes give 6. The values are pairs, the first and last entry
            // of each record, which Intervalo reads.
            Intervalos.resize(std::min<size_t>(static_cast<size_t>(p.num), p.bytes / 8));
            std::memcpy(Intervalos.data(), p.datos, Intervalos.size() * 8);
        }
    }
    {
        TValorMultiple r;
        enviar(fuente, 10002, {-1, -1}, r);
        const Primero p = primero(r);
        // The elements are copied as raw TTiempo objects, so an answer with another element size
        // is ignored and leaves no records.
        if (p.datos != nullptr && p.tam == static_cast<int>(sizeof(TTiempo))) {
            Tiempos.resize(std::min<size_t>(static_cast<size_t>(p.num), p.bytes / sizeof(TTiempo)));
            std::memcpy(static_cast<void*>(Tiempos.data()), p.datos, Tiempos.size() * sizeof(TTiempo));
        }
        // The number of stamps is the number of records; the cell and grid methods check record
        // numbers against it.
        NumRegistros = static_cast<int>(Tiempos.size());
    }
    if (NumRegistros > 0) {
        TValorMultiple r;
        enviar(fuente, 10013, {-1, -1}, r);
        const std::vector<int32_t> def = enteros(r);
        Periodo = def.size() > 2 ? def[2] : 0;
        FinPeriodo = def.size() > 10 && def[10] != 0;
    }
    RegistroActual = 0;
    {
        TValorMultiple r;
        enviar(fuente, 201, {}, r);
        NumGraficas = primerEntero(r);
    }
    {
        TValorMultiple r;
        enviar(fuente, 10019, {}, r);
        for (int i = 0; i < r.ObtNumArrays(); ++i) {
            r.Posicionar(i);
            int tam = 0;
            int num = 0;
            const auto* p = static_cast<const char*>(r.DamePuntero(&tam, &num));
            // An array that is not text still adds an empty string. RejillaCabecera pairs the
            // texts by position, and a dropped one would shift all that follow.
            Cabecera.push_back(p != nullptr && tam == 1 && num > 0
                                   ? hastaCero(std::string(p, std::min<size_t>(static_cast<size_t>(num), r.DameBytes())))
                                   : std::string());
        }
        // The header texts count as one more graph after the driver's own: with 3 graphs and a
        // header there are 4, and number 3 is the header.
        if (!Cabecera.empty()) ++NumGraficas;
    }
    Alias = fuente->Alias();
    // The header page has no groups or cells to ask for, so loading ends here with both grid modes
    // set.
    if (Grafica == NumGraficas - 1 && !Cabecera.empty()) {
        ModoRejilla = true;
        ModoCabecera = true;
        Titulo = textos.text(60031) + " (" + fx::strings::cp1252ToUtf8(Alias) + ")";
        return;
    }
    // With -1 no graph is chosen: the general data is loaded, but no name, notes or groups.
    if (Grafica == -1) return;
    {
        TValorMultiple r;
        enviar(fuente, 202, {Grafica}, r);
        Nombre = hastaCero(bytesDe(primero(r)));
    }
    // The notes and their initial values start out equal, each cut to kLargoNota characters.
    Notas[0] = NotasIniciales[0] = Alias.substr(0, kLargoNota);
    Notas[1] = NotasIniciales[1] = Nombre.substr(0, kLargoNota);
    // Alias and Nombre stay in code page 1252; the title is UTF-8 like the table's texts, hence
    // the conversions.
    Titulo = fx::strings::cp1252ToUtf8(Nombre) + " (" + fx::strings::cp1252ToUtf8(Alias) + ")";
    int numGrupos = 0;
    {
        TValorMultiple r;
        enviar(fuente, 203, {Grafica}, r);
        numGrupos = acotar(primerEntero(r));
    }
    Grupos.assign(static_cast<size_t>(numGrupos), PackGraf{});
    for (int g = 0; g < numGrupos; ++g) {
        PackGraf& G = Grupos[static_cast<size_t>(g)];
        {
            TValorMultiple r;
            enviar(fuente, 205, {Grafica, g}, r);
            const std::vector<int32_t> f = enteros(r);
            // The answer may have three shapes. With 3 numbers they are the visible rows, the
            // defined rows and the step; with 2 the step equals the visible rows; with 1 that
            // number serves for all three. An empty answer leaves the defaults of the group.
            if (f.size() >= 3) {
                G.Filas = acotar(f[0]);
                G.FilasDefinidas = acotar(f[1]);
                G.Paso = acotar(f[2]);
            } else if (f.size() == 2) {
                G.Filas = acotar(f[0]);
                G.FilasDefinidas = acotar(f[1]);
                G.Paso = G.Filas;
            } else if (f.size() == 1) {
                G.Filas = G.FilasDefinidas = G.Paso = acotar(f[0]);
            }
        }
        {
            TValorMultiple r;
            enviar(fuente, 204, {Grafica, g}, r);
            G.Anchos = enteros(r);
            if (G.Anchos.size() > static_cast<size_t>(kMaximoForma)) G.Anchos.resize(kMaximoForma);
            // A group that has rows but no widths gets one column of 100 percent, so its cells are
            // still read.
            if (G.Anchos.empty() && G.FilasDefinidas != 0) G.Anchos = {100};
        }
        // Record 0 is the current one after loading, so its interval decides about the scroll bar.
        // AjustarGrupos adapts the maximum for other records.
        const int entradas = Intervalo(0).second;
        if (G.Filas != G.FilasDefinidas && !Intervalos.empty() && entradas > G.Filas) {
            G.Barra = true;
            // The maximum is the number of rows that do not fit: an interval of 96 entries in 20
            // visible rows gives 76.
            G.MaximoBarra = G.EsIntervalo() ? entradas - G.Filas : G.FilasDefinidas - G.Filas;
        }
        // Both row counts must fit: the loop below fills the defined rows, while the display asks
        // for the visible ones.
        const size_t filas = static_cast<size_t>(std::max(G.Filas, G.FilasDefinidas));
        G.Celdas.assign(G.Anchos.size(), std::vector<CeldaGraf>(filas));
        for (size_t c = 0; c < G.Anchos.size(); ++c) {
            std::vector<CeldaGraf>& col = G.Celdas[c];
            // An interval column has one series, stored in row 0, and its rows show successive
            // entries of it. The driver is asked once, and the other rows copy the mark, alignment
            // and format so that TextoCelda takes the same case for each row.
            if (G.EsIntervalo()) {
                // Without rows there is no col[0] to read into.
                if (filas == 0) continue;
                LeerCelda(fuente, g, static_cast<int>(c), 0, col[0], false);
                for (size_t f = 1; f < filas; ++f) {
                    col[f].Marca = col[0].Marca;
                    col[f].Alineacion = col[0].Alineacion;
                    col[f].Formato = col[0].Formato;
                }
            } else {
                for (int f = 0; f < G.FilasDefinidas; ++f)
                    LeerCelda(fuente, g, static_cast<int>(c), f, col[static_cast<size_t>(f)], true);
            }
        }
    }
    // This can be decided only now, since LeerCelda recognises the tariff texts while it reads the
    // cells.
    if (ModoTarifas) ModoRejilla = true;
}

// Fills one cell by a chain of commands whose order matters: the format must be known before the
// values, because it decides how byte data is read, and the unit code before the unit text. fija
// is true for cells of groups with fixed rows, where the tariff texts are looked for.
void ModeloTabGrafica::LeerCelda(DrivFlex* fuente, int g, int c, int f, CeldaGraf& x, bool fija) {
    {
        TValorMultiple r;
        enviar(fuente, 206, {Grafica, g, c, f}, r);
        // The label is taken as bytes whatever the element size, limited by both the announced
        // size and the bytes held, and ends at its first zero.
        const Primero p = primero(r);
        if (p.datos != nullptr)
            x.Etiqueta = hastaCero(std::string(reinterpret_cast<const char*>(p.datos),
                                               std::min(p.bytes, static_cast<size_t>(p.tam) * p.num)))
                             .substr(0, kLargoEtiqueta);
    }
    {
        TValorMultiple r;
        enviar(fuente, 207, {Grafica, g, c, f}, r);
        const std::vector<int32_t> k = enteros(r);
        // Mark, alignment and format come together or not at all; with fewer than 3 numbers the
        // cell keeps its defaults. The unit code is an optional fourth number.
        if (k.size() >= 3) {
            x.Marca = k[0];
            x.Alineacion = k[1];
            x.Formato = k[2];
        }
        x.CodigoUnidad = k.size() >= 4 ? k[3] : 0;
    }
    if (unidadConTexto(x.CodigoUnidad)) {
        TValorMultiple r;
        enviar(fuente, 209, {Grafica, g, c, f}, r);
        const std::string u = hastaCero(bytesDe(primero(r)));
        // A label P with the unit text kW becomes P (kW). Without a unit text the label stays as
        // it is.
        if (!u.empty()) x.Etiqueta = (x.Etiqueta + " (" + u + ")").substr(0, kLargoEtiqueta);
    }
    {
        TValorMultiple r;
        enviar(fuente, 210, {Grafica, g, c, f}, r);
        x.Decimales = primerEntero(r);
    }
    {
        TValorMultiple r;
        enviar(fuente, 208, {Grafica, g, c, f}, r);
        const Primero p = primero(r);
        x.HayValores = p.datos != nullptr;
        if (x.HayValores) {
            ++NumColumnasValor;
            const size_t bytes = std::min<size_t>(static_cast<size_t>(p.num), p.bytes);
            // Ten values arrive as 80 bytes and pass this test; 81 bytes, or a format that shows
            // texts, are kept as text.
            if (p.tam == 1 && formatoNumerico(x.Formato) && bytes % 8 == 0) {
                // Doubles in a byte-sized answer (the GGM driver's): the cell's format says they are numbers.
                x.Numeros.resize(bytes / 8);
                std::memcpy(x.Numeros.data(), p.datos, bytes);
            } else if (p.tam == 1) {
                x.EsTexto = true;
                x.Texto = bytesDe(p);
            } else {
                r.Posicionar(0);
                x.Numeros.reserve(static_cast<size_t>(p.num));
                // Elements of this type already are doubles and are copied in one block; the
                // others are converted one at a time by DameDouble.
                if (p.tam == 8 && p.tipo == 0x7000) {
                    x.Numeros.resize(std::min<size_t>(static_cast<size_t>(p.num), p.bytes / 8));
                    std::memcpy(x.Numeros.data(), p.datos, x.Numeros.size() * 8);
                } else {
                    for (int i = 0; i < p.num; ++i) x.Numeros.push_back(r.DameDouble(i));
                }
            }
        }
        // RejillaTarifas reads such a text as readings of 12 bytes, with a single bar in place of
        // an absent one. A bar at index 0 is thus an absent first reading, and a bar at index 11
        // is the last byte of a present one.
        if (fija)
            ModoTarifas = x.EsTexto && !x.Texto.empty() && (x.Texto[0] == '|' || (x.Texto.size() > 11 && x.Texto[11] == '|'));
    }
}

// Answers the first entry and the number of entries of a record. Both ends are included, so the
// stored pair 96 and 191 gives 96 and 96. An unknown record gives 0 and 0, and a pair in reverse
// order a count of 0.
std::pair<int, int> ModeloTabGrafica::Intervalo(int registro) const {
    const size_t i = 2 * static_cast<size_t>(std::max(registro, 0));
    if (registro < 0 || i + 1 >= Intervalos.size()) return {0, 0};
    const double a = Intervalos[i];
    const double b = Intervalos[i + 1];
    // Converting an infinity or NaN to int is undefined, so such a pair counts as no interval.
    if (!std::isfinite(a) || !std::isfinite(b)) return {0, 0};
    return {static_cast<int>(a), std::max(0, static_cast<int>(b - a + 1))};
}

// Works on RegistroActual, so it belongs after a change of record, when the new interval may have
// another length.
void ModeloTabGrafica::AjustarGrupos() {
    const int n = Intervalo(RegistroActual).second;
    for (PackGraf& G : Grupos) {
        if (!G.EsIntervalo()) continue;
        if (n > G.Filas) G.MaximoBarra = n - G.Filas;
        // An offset left beyond a shorter interval moves back to its last entry: 30 with 24
        // entries becomes 23, and with no entries 0.
        if (G.Desplazamiento > n) G.Desplazamiento = std::max(0, n - 1);
    }
}

// Three cells take part: celda is the visible row and gives the format, guardada is the row
// reached by scrolling and gives the data of fixed rows, and fila0 holds the series of an interval
// column. The valor flag of the result separates cell contents from a mere label; RejillaEventos
// depends on it. Indexes out of range give an empty result.
ModeloTabGrafica::Texto ModeloTabGrafica::TextoCelda(int grupo, int columna, int fila, int registro) const {
    Texto r;
    if (grupo < 0 || static_cast<size_t>(grupo) >= Grupos.size()) return r;
    const PackGraf& G = Grupos[static_cast<size_t>(grupo)];
    if (columna < 0 || static_cast<size_t>(columna) >= G.Celdas.size()) return r;
    const std::vector<CeldaGraf>& col = G.Celdas[static_cast<size_t>(columna)];
    if (fila < 0 || static_cast<size_t>(fila) >= col.size()) return r;
    const CeldaGraf& celda = col[static_cast<size_t>(fila)];
    const int s = fila + G.Desplazamiento;
    static const CeldaGraf vacia;
    // Scrolling can lead past the last stored row; the static empty cell then stands in, so the
    // cases below need no check of their own.
    const CeldaGraf& guardada = s >= 0 && static_cast<size_t>(s) < col.size() ? col[static_cast<size_t>(s)] : vacia;
    const CeldaGraf& fila0 = col.front();
    const bool enRegistro = registro >= 0 && registro < NumRegistros;
    // hay reports whether the number exists, since the 0 answered for a missing one could also be
    // a real value.
    const auto numero = [](const CeldaGraf& x, long i, bool& hay) -> double {
        hay = !x.EsTexto && i >= 0 && static_cast<size_t>(i) < x.Numeros.size();
        return hay ? x.Numeros[static_cast<size_t>(i)] : 0;
    };
    bool sinDato = false;
    bool marca = false;
    switch (celda.Formato) {
    case 0:
    case 6:
    case 7:
    case 201: {
        bool hay = false;
        // When the row is beyond the defined ones numero is not called and hay stays false, which
        // leaves the label alone.
        const double v = s < G.FilasDefinidas ? numero(guardada, registro, hay) : 0;
        const std::string valor = hay ? ValorATexto(v, guardada.Decimales) : std::string();
        r.texto = celda.Etiqueta + valor;
        r.valor = !valor.empty();
        sinDato = marca = true;
        break;
    }
    case 1:
        r.texto = TextoTiempo(guardada.Etiqueta.empty() ? t(1384) : guardada.Etiqueta, registro);
        break;
    case 2: {
        bool hay = false;
        const double d = numero(guardada, registro, hay);
        // The clamp keeps the conversion to an integer defined for huge values. A missing or
        // infinite number becomes 0 and is shown as 00:00:00.000 by the branch below.
        const int64_t v = hay && std::isfinite(d) ? static_cast<int64_t>(std::clamp(d, -9e15, 9e15)) : 0;
        std::string x;
        if (v < 1) {
            // A negative duration counts milliseconds.
            const int64_t ms = -v;
            // For -3723045 this gives 01:02:03. and the remaining 45 milliseconds are filled up to
            // 045.
            x = dos(static_cast<int>(ms / 3600000)) + ":" + dos(static_cast<int>(ms / 60000 % 60)) + ":" +
                dos(static_cast<int>(ms / 1000 % 60)) + ".";
            std::string m = fx::numbers::formatInt(ms % 1000);
            x += std::string(3 - std::min<size_t>(3, m.size()), '0') + m;
        } else {
            // Positive durations are in seconds: 3723 gives 01:02:03.
            x = dos(static_cast<int>(v / 3600)) + ":" + dos(static_cast<int>(v / 60 % 60)) + ":" +
                dos(static_cast<int>(v % 60));
        }
        r.texto = guardada.Etiqueta + ": " + x;
        break;
    }
    case 3:
        // An empty cell still counts as contents, so that RejillaEventos does not take it for a
        // column heading.
        r.valor = true;
        break;
    case 4:
    case 5: {
        const auto [primera, n] = Intervalo(registro);
        bool hay = false;
        // The row counts from the start of the record's interval: with a first entry of 96, row 3
        // shows number 99 of the series. Rows past the interval keep just the label.
        const double v = s < n ? numero(fila0, static_cast<long>(primera) + s, hay) : 0;
        const std::string valor = hay ? ValorATexto(v, fila0.Decimales) : std::string();
        r.texto = fila0.Etiqueta + valor;
        // The mark is added here because marca stays false for this case, so the common code at
        // the end does not add it again.
        if (fila0.Marca == 2) r.texto += " ~";
        r.valor = !valor.empty();
        sinDato = true;
        break;
    }
    case 17: {
        const auto [primera, n] = Intervalo(registro);
        (void)n;
        // The texts lie in slots of 17 bytes for all entries: first entry 96 and row 3 give slot
        // 99, which starts at byte 1683. A slot that is not complete is left out.
        const size_t desde = (static_cast<size_t>(std::max(primera, 0)) + static_cast<size_t>(std::max(s, 0))) * 17;
        if (fila0.EsTexto && desde + 17 <= fila0.Texto.size()) r.texto = recortar(fila0.Texto.substr(desde, 17));
        r.valor = true;
        break;
    }
    case 51:
    case 101: {
        // For these two formats the format number is also the slot width: with 51, record 2 starts
        // at byte 102.
        const size_t f = static_cast<size_t>(celda.Formato);
        if (s < G.FilasDefinidas && guardada.EsTexto && enRegistro) {
            const size_t desde = static_cast<size_t>(registro) * f;
            if (desde + f <= guardada.Texto.size()) {
                r.texto = recortar(celda.Etiqueta + hastaCero(guardada.Texto.substr(desde, f)));
                // Here the no-data text leaves the cell blank, unlike the cases that set sinDato
                // and show a question mark.
                if (r.texto == kSinDatoTexto) r.texto.clear();
            }
        }
        r.valor = true;
        break;
    }
    default: {
        if (guardada.EsTexto && NumRegistros > 0 && enRegistro) {
            // The slot width follows from the data: 240 bytes for 10 records give 24 each. The
            // test above keeps the divisor from being 0.
            const size_t pieza = guardada.Texto.size() / static_cast<size_t>(NumRegistros);
            r.texto = celda.Etiqueta + recortar(hastaCero(guardada.Texto.substr(static_cast<size_t>(registro) * pieza, pieza)));
        } else {
            r.texto = celda.Etiqueta;
        }
        sinDato = marca = true;
        break;
    }
    }
    // Only the start of the whole text is compared, so -9999.900 is replaced too, but not the same
    // number behind a label. A replaced text gets no mark.
    if (sinDato && r.texto.compare(0, 7, kSinDatoTexto) == 0)
        r.texto = "?";
    else if (marca && (celda.Marca == 2 || guardada.Marca == 2))
        r.texto += " ~";
    return r;
}

// Gives an entry of an interval column for printing. Unlike TextoCelda it ignores the scroll
// offset and the visible rows, since entrada counts directly from the start of the record's
// interval, and it adds no mark.
ModeloTabGrafica::Texto ModeloTabGrafica::TextoCeldaImpresion(int grupo, int columna, int entrada,
                                                              int registro) const {
    Texto r;
    if (grupo < 0 || static_cast<size_t>(grupo) >= Grupos.size()) return r;
    const PackGraf& G = Grupos[static_cast<size_t>(grupo)];
    if (columna < 0 || static_cast<size_t>(columna) >= G.Celdas.size() || G.Celdas[static_cast<size_t>(columna)].empty())
        return r;
    const CeldaGraf& fila0 = G.Celdas[static_cast<size_t>(columna)].front();
    const auto [primera, n] = Intervalo(registro);
    switch (fila0.Formato) {
    case 4:
    case 5: {
        const long i = static_cast<long>(primera) + entrada;
        r.texto = fila0.Etiqueta;
        // The entry must lie both in the record's interval and in the stored series; otherwise the
        // label stands alone and valor stays false.
        if (entrada >= 0 && entrada < n && !fila0.EsTexto && fila0.HayValores && i >= 0 &&
            static_cast<size_t>(i) < fila0.Numeros.size()) {
            r.texto += ValorATexto(fila0.Numeros[static_cast<size_t>(i)], fila0.Decimales);
            r.valor = true;
        }
        break;
    }
    case 17: {
        const long i = static_cast<long>(primera) + entrada;
        // The whole slot has to exist: entry 2 needs at least 51 bytes of text.
        if (fila0.EsTexto && i >= 0 && (static_cast<size_t>(i) + 1) * 17 <= fila0.Texto.size())
            r.texto = recortar(fila0.Texto.substr(static_cast<size_t>(i) * 17, 17));
        r.valor = true;
        break;
    }
    default: // 3, and the formats interval groups are not meant for: an empty cell
        r.valor = true;
        break;
    }
    return r;
}

// The period, in seconds, decides how much of the stamp is shown: 604800 is a week, 86400 a day,
// and other periods get date and time. A record that does not exist gives the bare label.
std::string ModeloTabGrafica::TextoTiempo(const std::string& etiqueta, int registro) const {
    if (registro < 0 || registro >= NumRegistros) return etiqueta;
    TTiempo x = Tiempos[static_cast<size_t>(registro)];
    if (Periodo == 604800) {
        try {
            // The week text replaces the label instead of following it. The lambda gives it access
            // to the converted texts.
            return EtiquetaSemana(x, FinPeriodo, [this](int id) { return t(id); });
        } catch (...) {
            return etiqueta; // not a calendar date
        }
    }
    if (Periodo == 86400)
        return etiqueta + " " + dos(x.Dia) + "/" + dos(x.Mes) + "/" + fx::numbers::formatInt(x.Anyo);
    return etiqueta + " " + x.ObtTexto(' ', '.', 0, 0, -1);
}

std::vector<std::vector<std::string>> ModeloTabGrafica::RejillaCabecera() const {
    // Two texts share a row below the heading, and an odd last one gets its own: 5 texts make 4
    // rows, the last with an empty right cell.
    std::vector<std::vector<std::string>> g(Cabecera.size() / 2 + 1 + Cabecera.size() % 2, std::vector<std::string>(2));
    g[0] = {t(60032), t(60033)};
    for (size_t k = 0; k < Cabecera.size(); ++k) g[k / 2 + 1][k % 2] = Cabecera[k];
    return g;
}

// Makes one column for each visible cell and one row for each record below a heading row. Headings
// are found while going through the records, so without records they stay empty.
std::vector<std::vector<std::string>> ModeloTabGrafica::RejillaEventos() const {
    std::vector<std::vector<std::string>> columnas; // column-major while building
    const std::string fecha = t(1384);
    for (size_t g = 0; g < Grupos.size(); ++g) {
        const PackGraf& G = Grupos[g];
        const int filas = G.Celdas.empty() ? 0 : static_cast<int>(G.Celdas.front().size());
        for (int f = 0; f < std::max(G.Filas, 0) && f < filas; ++f)
            for (size_t c = 0; c < G.Celdas.size(); ++c) {
                std::vector<std::string> col(static_cast<size_t>(NumRegistros) + 1);
                const bool primera = g == 0 && c == 0 && f == 0;
                for (int j = 0; j < NumRegistros; ++j) {
                    const Texto x = TextoCelda(static_cast<int>(g), static_cast<int>(c), f, j);
                    // The first column holds the times. Its label becomes the heading and is cut
                    // from each record together with the blank after it: a label of 5 characters
                    // removes 6. What follows an opening parenthesis is dropped as well.
                    if (primera) {
                        col[0] = fecha;
                        std::string v = x.texto.substr(0, x.texto.find(" ("));
                        col[static_cast<size_t>(j) + 1] = v.size() > fecha.size() + 1 ? v.substr(fecha.size() + 1) : std::string();
                    } else if (!x.valor) {
                        col[0] = x.texto;
                    } else {
                        col[static_cast<size_t>(j) + 1] = x.texto;
                        // A column is added to the list after its records are done, so a size of 1
                        // means that this is the second one. Its cells carry no label, hence the
                        // fixed heading.
                        if (j == 0 && columnas.size() == 1) col[0] = t(60026);
                    }
                }
                columnas.push_back(std::move(col));
            }
    }
    // Turns columns into rows. Each column was made with NumRegistros + 1 texts, so the indexes
    // fit and the texts can be moved.
    std::vector<std::vector<std::string>> filas(static_cast<size_t>(NumRegistros) + 1,
                                                std::vector<std::string>(columnas.size()));
    for (size_t c = 0; c < columnas.size(); ++c)
        for (size_t f = 0; f < filas.size(); ++f) filas[f][c] = std::move(columnas[c][f]);
    return filas;
}

// Unpacks tariff texts into rows of a time and one reading. A record's slot holds up to three
// readings in order, each either 12 bytes or a single bar when absent. The arrays are indexed by
// the reading number 1 to 3, which is also the grid column; index 0 is unused.
std::vector<std::vector<std::string>> ModeloTabGrafica::RejillaTarifas() const {
    std::vector<std::vector<std::string>> g(1, std::vector<std::string>(4));
    TTiempo ultimo[4];
    bool hayUltimo[4] = {};
    // -1 and -100 mean that no reading was seen; both fail the tests for the heading and lead to
    // question marks.
    int tipo[4] = {-1, -1, -1, -1};
    int exponente[4] = {-100, -100, -100, -100};
    for (size_t gi = 0; gi < Grupos.size(); ++gi) {
        const PackGraf& G = Grupos[gi];
        for (size_t c = 0; c < G.Celdas.size(); ++c)
            for (size_t f = 0; f < G.Celdas[c].size() && f < static_cast<size_t>(std::max(G.Filas, 0)); ++f) {
                // The first cell is the time column and holds no readings.
                if (gi == 0 && c == 0 && f == 0) continue;
                const CeldaGraf& celda = G.Celdas[c][f];
                const size_t s = f + static_cast<size_t>(G.Desplazamiento);
                // The format number serves as slot width below, so a cell with 0 or less cannot be
                // split.
                if (s >= G.Celdas[c].size() || celda.Formato <= 0) continue;
                const CeldaGraf& guardada = G.Celdas[c][s];
                if (!guardada.EsTexto) continue;
                const size_t largo = static_cast<size_t>(celda.Formato);
                for (int j = 0; j < NumRegistros; ++j) {
                    const size_t desde = static_cast<size_t>(j) * largo;
                    // Slots of later records lie further on, so the first one past the end
                    // finishes this cell.
                    if (desde >= guardada.Texto.size()) break;
                    const std::string slot = guardada.Texto.substr(desde, largo);
                    size_t p = 0;
                    // In a slot that starts with a bar, k = 1 uses up that byte and k = 2 reads
                    // the 12 bytes from index 1.
                    for (int k = 1; k <= 3 && p < slot.size(); ++k) {
                        if (slot[p] == '|') {
                            ++p;
                            continue;
                        }
                        // A reading cut short ends the slot, as its fields would lie past the end.
                        if (p + 12 > slot.size()) break;
                        const auto* b = reinterpret_cast<const uint8_t*>(slot.data() + p);
                        // The bytes are joined lowest first by shifts, which works for any
                        // alignment and byte order of the machine.
                        const uint32_t palabra = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                  static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
                        const int32_t lectura = static_cast<int32_t>(static_cast<uint32_t>(b[6]) | static_cast<uint32_t>(b[7]) << 8 |
                                                                     static_cast<uint32_t>(b[8]) << 16 |
                                                                     static_cast<uint32_t>(b[9]) << 24);
                        TTiempo cuando;
                        cuando.DescomprimirFormatoZ(palabra, 1992);
                        // Moves on before the test for repeats, so that a skipped reading still
                        // leaves p at the next one.
                        p += 12;
                        // A reading with the same time as the last one kept at its position is a
                        // repeat and adds no row.
                        if (hayUltimo[k] && cuando == ultimo[k]) continue;
                        std::vector<std::string> fila(4);
                        fila[0] = dos(cuando.Dia) + "/" + dos(cuando.Mes) + "/" + fx::numbers::formatInt(cuando.Anyo) + " " +
                                  dos(cuando.Hora) + ":" + dos(cuando.Minuto) + ":" + dos(cuando.Segundo);
                        fila[static_cast<size_t>(k)] = fx::numbers::formatInt(lectura);
                        g.push_back(std::move(fila));
                        // Type and exponent are overwritten by each new reading, so the heading
                        // shows those of the last one.
                        tipo[k] = b[5] - '0';
                        exponente[k] = static_cast<int8_t>(b[10]);
                        ultimo[k] = cuando;
                        hayUltimo[k] = true;
                    }
                }
            }
    }
    // The headings wait until the end because they need the types and exponents found in the
    // readings.
    g[0][0] = t(1384);
    for (int k = 1; k <= 3; ++k) {
        std::string clase = "?";
        std::string unidad = "?";
        if (tipo[k] >= 0 && tipo[k] <= 2) {
            clase = t(60038 + tipo[k]);
            static const char* const kUnidades[3][5] = {{"uW", "mW", "W", "kW", "MW"},
                                                        {"uVA", "mVA", "VA", "kVA", "MVA"},
                                                        {"uA", "mA", "A", "kA", "MA"}};
            const int e = exponente[k];
            // The exponent picks the prefix in steps of three: 3 gives index 3, which is kW for
            // type 0, and -6 gives index 0. Exponents between the steps or outside -6 to 6 leave
            // the question mark.
            if (e % 3 == 0 && e >= -6 && e <= 6) unidad = kUnidades[tipo[k]][(e + 6) / 3];
        }
        g[0][static_cast<size_t>(k)] = t(60037) + " " + fx::numbers::formatInt(k) + ", " + clase + " (" + unidad + ")";
    }
    return g;
}

std::vector<int> AltosFilas(int alto, int fijo, int filas) {
    if (filas <= 0) return {};
    const int libre = std::max(0, alto - fijo);
    std::vector<int> h(static_cast<size_t>(filas), libre / filas);
    // The remainder goes to the first rows, one unit each, so that the heights add up exactly: 90
    // free units in 4 rows give 23, 23, 22, 22.
    for (int i = 0; i < libre % filas; ++i) ++h[static_cast<size_t>(i)];
    return h;
}

std::vector<std::pair<int, int>> Columnas(const std::vector<int32_t>& anchos, int izquierda, int ancho, int cliente) {
    std::vector<std::pair<int, int>> r;
    int x = izquierda;
    for (size_t c = 0; c < anchos.size(); ++c) {
        // The product is formed in 64 bits, since a driver's width times the total could exceed an
        // int.
        int w = static_cast<int>(static_cast<int64_t>(anchos[c]) * ancho / 100);
        // The last column ignores its percentage and ends 20 units before the client edge:
        // starting at 130 in a client width of 440 it gets 290.
        if (c + 1 == anchos.size()) w = cliente - 20 - x;
        r.emplace_back(x, w);
        x += w;
    }
    return r;
}

std::vector<int> AnchosRejilla(const std::vector<int>& porcentajes, int anchoRejilla, int borde) {
    std::vector<int> r;
    const int util = anchoRejilla - 2 * borde;
    int dados = 0;
    for (size_t i = 0; i < porcentajes.size(); ++i) {
        int w = porcentajes[i] * util / 100;
        // The last column takes what is left after the borders and one unit for each column, which
        // also absorbs the rounding: 50 and 50 percent of a grid 200 wide with border 2 give 98
        // and 96.
        if (i + 1 == porcentajes.size()) w = anchoRejilla - dados - 2 * borde - static_cast<int>(porcentajes.size());
        r.push_back(w);
        dados += w;
    }
    return r;
}

} // namespace fx::flat
