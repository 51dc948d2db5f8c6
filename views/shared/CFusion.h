#pragma once
// The merge of the series of several files onto one time axis. A view plug-in asks every chosen variable's file
// driver for its answers (values, stamps, units, names, definitions, intervals, labels, decimals, record
// information), collects each kind in one caller-owned result list, a slot, and adds the variables in the same
// order; Fusionar then recognises the same variable of successive files of one device, orders the files by time
// and replaces every slot list's entries by one merged entry set per variable.
//
// Each variable holds a fixed number of consecutive entries in each slot, given by its variable code and the
// slot (DameNumeroEntradas). Fusionar checks those counts against the slot lists before it changes anything: a
// mismatch, like a command that a driver rejects, raises TSYExcepcion and leaves the caller's lists as they were.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DrivFlex;
class TValorMultiple;

class CFusion {
public:
    // The slots: the command whose answers each list holds.
    enum Ranura : int {
        kValores = 0,       // 10001
        kTiempos = 1,       // 10002 (page, property)
        kTiemposPagina = 2, // 10002 (page -1, property)
        kUnidades = 3,      // 10003
        kNombres = 4,       // 10004
        kDefiniciones = 5,  // 10013
        kIntervalos = 6,    // 10014
        kEtiquetas = 7,     // 10015
        kDecimales = 8,     // 10021
        kMarcas = 9,        // 10020
    };
    static constexpr int kRanuras = 10;

    // `lista`: the driver list whose element names are the files' names; not owned.
    explicit CFusion(DrivFlex* lista);
    ~CFusion();
    CFusion(const CFusion&) = delete;
    CFusion& operator=(const CFusion&) = delete;

    void AnadirVariable(int pagina, int propiedad, DrivFlex* driver);
    // Slot k (0 to 9, otherwise ignored); the list stays the caller's.
    void EntrarLista(TValorMultiple* lista, int k);

    // Merges once. With `reordenar` the variable list then holds one variable per merged series: the triple of
    // the series' first added member.
    void Fusionar(bool reordenar);

    int NumeroVariables() const { return static_cast<int>(variables_.size()); }
    // -1 (null) when i is out of range.
    int DamePagina(int i) const;
    int DamePropiedad(int i) const;
    DrivFlex* DameDriver(int i) const;

    // Entries of variable v in slot k and the position of its first one; after Fusionar, of merged series v. A
    // variable whose kind has no labels has none in slot 7 (position -1). 0 and -1 when v or k is out of range.
    // Before Fusionar, the first query of a variable asks its driver for its definition (10013).
    int DameNumeroEntradas(int v, int k);
    int DamePosicion(int v, int k);

    // The entry count of a variable code in slot k, and whether its names carry a phase.
    static int EntradasCodigo(int codigo, int k);
    static bool NombrePorFase(int codigo);

    // After Fusionar: the added variables (by the order they were added) that form merged series v, in that
    // order; empty when v is out of range.
    const std::vector<int>& DameMiembros(int v) const;

private:
    struct Variable {
        int pagina;
        int propiedad;
        DrivFlex* driver;
    };
    struct Forma {
        bool conocida = false;
        int codigo = 0;
        bool etiquetas = false;
        int entradas[kRanuras] = {};
        int posiciones[kRanuras] = {};
    };

    // The positions as the sums of the earlier entry counts.
    static void posicionar(std::vector<Forma>& formas);
    void conocerFormas();
    void comprobarListas() const;
    std::vector<std::vector<int>> agrupar();
    bool mismaVariable(int i, int j) const;
    void ordenarPorTiempo(std::vector<int>& grupo) const;
    std::vector<size_t> ordenRegistros(const std::vector<int>& grupo) const;
    void fusionarGrupo(const std::vector<int>& grupo, TValorMultiple* fusionadas) const;

    DrivFlex* lista_;
    std::vector<Variable> variables_;
    TValorMultiple* ranuras_[kRanuras] = {};
    // Per added variable until Fusionar, then per merged series.
    std::vector<Forma> formas_;
    bool fusionado_ = false;
    std::vector<std::vector<int>> miembros_;
    // Of the added variables, while Fusionar runs.
    std::vector<std::string> nombres_;
};
