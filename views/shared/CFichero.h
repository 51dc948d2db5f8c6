#pragma once
// One entry of the open-file lists: a single open file, or a group of files recorded by one device.
// The drivers belong to the driver list, which keeps them alive while the entry exists; the entry takes no
// reference on them.

#include <cstdint>
#include <string>
#include <vector>

class DrivFlex;
class TTiempo;

class CFichero {
public:
    // `lista`: the driver list the entry was read from. With `numDrivers` above 1 the members start empty
    // (EntrarDriver fills them); with one, `driver` is the only one.
    CFichero(DrivFlex* driver, DrivFlex* lista, bool activo, int numDrivers, int posicion, int indice);

    // Driver j: null outside 0 .. numDrivers - 1.
    DrivFlex* DameDriver(int j) const;
    // A new member count; the members start empty again.
    void EntrarNumeroDrivers(int n);
    // Member j of a group; nothing for one driver or j outside the members.
    void EntrarDriver(int j, DrivFlex* d);

    // First and last record time of one driver, from its time stamps (command 10002, for page 0 and, when
    // that answers no time stamps, for page -1). False when neither answer holds a time stamp: nothing is
    // written.
    static bool DameTiemposDriver(DrivFlex* driver, TTiempo& inicio, TTiempo& fin);
    // Earliest first and latest last time over the entry's drivers; false (nothing written) when none has
    // any.
    bool DameInicio(TTiempo& t) const;
    bool DameFin(TTiempo& t) const;
    // Both at once: one time-stamp query per driver answers both ends.
    bool DameTiempos(TTiempo& inicio, TTiempo& fin) const;
    // The name the driver list shows at the entry's position; the text stays as it is when there is none.
    void DameNombre(std::string& texto) const;

    DrivFlex* DameLista() const { return lista_; }
    // The driver list's active element is this file, or one of the group's files.
    bool EsActivo() const { return activo_; }
    // In the driver list; of a group, its first file's.
    int DamePosicion() const { return posicion_; }
    int DameNumeroDrivers() const { return numDrivers_; }
    // In the open-file list; of a group, its first file's.
    int DameIndice() const { return indice_; }

private:
    DrivFlex* lista_;
    DrivFlex* driver_;
    bool activo_;
    int32_t posicion_;
    std::vector<DrivFlex*> drivers_; // members of a group; empty with one driver
    int32_t numDrivers_;
    int32_t indice_;
};
