#pragma once
// What the data-table window holds of one table of a file: its groups of labelled cells with their values per
// record, the record stamps and intervals, the file header; the texts of its cells; the contents of its three
// grids (events, header, rates); and the panel layout rules, as functions of the sizes.

#include "framework/values/TTiempo.h"

#include <cstdint>
#include <string>
#include <vector>

class DrivFlex;

namespace fx::strings {
class Table;
}

namespace fx::flat {

struct CeldaGraf {
    std::string Etiqueta; // Windows-1252
    int Marca = 0;
    int Alineacion = 0; // 0 left, 1 right, 2 centre
    int CodigoUnidad = 0;
    int Formato = 0;
    int Decimales = 0;
    bool HayValores = false;
    bool EsTexto = false;
    std::vector<double> Numeros; // a numeric series
    std::string Texto;           // a text series
};

struct PackGraf {
    int Filas = 0;
    int FilasDefinidas = 0;
    int Paso = 0;
    std::vector<int32_t> Anchos; // [% of the table width]
    int Desplazamiento = 0;
    bool Barra = false;    // the group has a scroll bar of its own
    int MaximoBarra = 0;
    std::vector<std::vector<CeldaGraf>> Celdas; // per column, per row

    bool EsIntervalo() const { return Filas > FilasDefinidas; }
};

// The text of a value: "?" for the no-data value and magnitudes of 1.23456789e13 or more; else "%.Nf" with 0-8
// decimals, 9 for 9 to 15, none otherwise; always a point.
std::string ValorATexto(double x, int decimales);

class ModeloTabGrafica {
public:
    // Reads table `grafica` of `fuente` (the header when it is one past the tables and the file has one; -1
    // reads nothing). Texts from `textos`.
    void Cargar(DrivFlex* fuente, int grafica, const fx::strings::Table& textos);

    struct Texto {
        std::string texto; // Windows-1252
        bool valor = false; // it carries a value (plain panels); else it is drawn bold / a grid heading
    };
    Texto TextoCelda(int grupo, int columna, int fila, int registro) const;
    std::string TextoTiempo(const std::string& etiqueta, int registro) const;
    // The printed text of entry `entrada` of an interval group's column, by the format of its row 0: never
    // "?" nor " ~", and from the group's first row whatever the window's offsets.
    Texto TextoCeldaImpresion(int grupo, int columna, int entrada, int registro) const;

    // (first entry, number of entries) of the record's interval; (0, 0) without intervals.
    std::pair<int, int> Intervalo(int registro) const;
    // The interval groups' bars and offsets for the record shown.
    void AjustarGrupos();

    // Grid contents, rows of cells (row 0 the headings).
    std::vector<std::vector<std::string>> RejillaEventos() const;
    std::vector<std::vector<std::string>> RejillaCabecera() const;
    std::vector<std::vector<std::string>> RejillaTarifas() const;

    int Tipo = 0;
    int Periodo = 0;
    bool FinPeriodo = false; // stamps close their period
    int NumRegistros = 0;
    int RegistroActual = 0;
    int NumGraficas = 0;
    int Grafica = -1;
    int NumColumnasValor = 0;
    bool ModoRejilla = false;
    bool ModoCabecera = false;
    bool ModoTarifas = false;
    std::vector<TTiempo> Tiempos;
    std::vector<double> Intervalos; // (first, last) per record
    std::vector<PackGraf> Grupos;
    std::vector<std::string> Cabecera; // name, value, ...
    std::string Notas[4];          // the print header lines, Windows-1252, at most 99 characters each
    std::string NotasIniciales[4]; // their starting values, back after every print
    int AltoFilaImpresion = 15;    // [print units]
    std::string Alias;
    std::string Nombre;
    std::string Titulo; // the window caption, UTF-8; empty: unchanged

private:
    void LeerCelda(DrivFlex* fuente, int grupo, int columna, int fila, CeldaGraf& c, bool fija);
    std::string t(int id) const;
    const fx::strings::Table* textos_ = nullptr;
};

// The panel layout: the heights of `filas` rows sharing what the fixed parts leave of `alto` (the remainder
// one pixel each to the first rows); the widths of the columns of a row over a table `ancho` wide starting at
// `izquierda`, the last one reaching to 20 pixels before `cliente`.
std::vector<int> AltosFilas(int alto, int fijo, int filas);
std::vector<std::pair<int, int>> Columnas(const std::vector<int32_t>& anchos, int izquierda, int ancho, int cliente);
// The grid's column widths for a usable width: the percentages of the mode, the last one taking the rest.
std::vector<int> AnchosRejilla(const std::vector<int>& porcentajes, int anchoRejilla, int borde);

} // namespace fx::flat
