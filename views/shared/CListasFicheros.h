#pragma once
// The open files as a view plug-in sees them: the files of the driver list, in its order, and the groups of
// files that are successive recordings of one device. Built once from the current driver list (it does not
// follow later changes), then only read; every name and voltage query goes to the drivers again, while each
// driver's first and last record time is asked once and kept until the next Cargar.
//
// Index arguments are checked: a negative index or one past the end gives the "none" answer of each reader.
// A driver that rejects a command raises its own TSYExcepcion, which passes to the caller.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFichero;
class DrivFlex;
class TTiempo;

class CListasFicheros {
public:
    // Bits of the mask of Cargar, each leaving out the drivers of one kind code (ObjGen::TipoObjeto).
    static constexpr uint16_t kSin13 = 0x1;
    static constexpr uint16_t kSin14 = 0x2;
    static constexpr uint16_t kSin12 = 0x4;
    static constexpr uint16_t kSin11 = 0x8;
    static constexpr uint16_t kSin8 = 0x10;
    static constexpr uint16_t kSin9 = 0x20;
    static constexpr uint16_t kSin10 = 0x40;
    static constexpr uint16_t kSin7 = 0x80;
    static constexpr uint16_t kSin6 = 0x100;
    static constexpr uint16_t kSin15 = 0x200;

    CListasFicheros();
    ~CListasFicheros();
    CListasFicheros(const CListasFicheros&) = delete;
    CListasFicheros& operator=(const CListasFicheros&) = delete;

    // Empties both lists, then takes every element of the driver list's non-empty pages whose kind the mask
    // lets through (asking each with command 306), and builds the groups. A null list leaves both empty.
    void Cargar(DrivFlex* lista, uint16_t mascara);

    // Element `posicion` of the driver list (command 306), without keeping the reference that 306 hands out:
    // the list keeps its elements alive. Null when there is none.
    static DrivFlex* DameElemento(DrivFlex* lista, int posicion);

    // The building blocks of Cargar, for owners that pick the files themselves: append the file at
    // `posicion` of the driver list (called in list order), then group once.
    void AnadirFichero(DrivFlex* lista, DrivFlex* driver, int posicion);
    void AgruparFicheros();
    // Files i and j are successive recordings of one device: both names are device names (EsNombreEquipo),
    // differ, have the same device key and the same last four characters, and the drivers the same pages with
    // the same number of properties each.
    bool MismoEquipo(int i, int j) const;

    int NumeroFicheros() const { return static_cast<int>(ficheros_.size()); }
    int NumeroGrupos() const { return static_cast<int>(grupos_.size()); }
    // Null when none.
    const CFichero* DameFichero(int i) const;
    const CFichero* DameGrupo(int g) const;

    DrivFlex* DameDriverFichero(int i) const;
    // Member j of group g; null when none.
    DrivFlex* DameDriverGrupo(int g, int j) const;

    // The name the driver list shows; the text stays as it is when there is none.
    void DameNombreFichero(int i, std::string& texto) const;
    // The first file's name, or its device key (DameClaveEquipo) when it is a device name.
    void DameNombreGrupo(int g, std::string& texto) const;

    // First and last record time. Without one (no such entry, or no driver answers time stamps) the date
    // becomes 1950-01-01 for a start and 2050-01-01 for an end; the time of day stays as it was. The group
    // forms take a file index where there is no group of that index.
    void DameInicioFichero(int i, TTiempo& t) const;
    void DameFinFichero(int i, TTiempo& t) const;
    void DameInicioGrupo(int g, TTiempo& t) const;
    void DameFinGrupo(int g, TTiempo& t) const;
    // Both ends at once, with one time-stamp query per driver.
    void DameTiemposFichero(int i, TTiempo& inicio, TTiempo& fin) const;
    void DameTiemposGrupo(int g, TTiempo& inicio, TTiempo& fin) const;

    // False when none.
    bool EsActivoFichero(int i) const;
    bool EsActivoGrupo(int g) const;

    // Position in the driver list of file i, or of member k of group g; -1 when none.
    int DamePosicionFichero(int i) const;
    int DamePosicionGrupo(int g, int k) const;
    // Index in the file list of member j of group g; -1 when none.
    int DameIndiceFicheroGrupo(int g, int j) const;
    // 1 for a file, the member count for a group; -1 when none.
    int DameNumeroFicheros(int i, bool grupo) const;

    // The nominal voltage the file's driver reports [0.1 V] (element 9 of its definition, command 10013); -1
    // when none.
    int DameTensionFichero(int i) const;
    int DameTensionGrupo(int g, int j) const;

private:
    void anadir(DrivFlex* lista, DrivFlex* driver, int pagina, int posicion);
    void vaciar();
    std::string nombre(int i) const;
    // The group's members as file indexes.
    const std::vector<int>* miembros(int g) const;
    // Earliest first and latest last time over the entry's drivers, each driver asked once; false when none
    // has any.
    bool tiemposEntrada(const CFichero* f, TTiempo& inicio, TTiempo& fin) const;
    struct CacheTiempos;
    mutable std::unique_ptr<CacheTiempos> tiempos_;

    DrivFlex* lista_ = nullptr;
    std::vector<std::unique_ptr<CFichero>> ficheros_;
    std::vector<std::unique_ptr<CFichero>> grupos_;
    std::vector<std::vector<int>> miembros_; // parallel to grupos_
};
