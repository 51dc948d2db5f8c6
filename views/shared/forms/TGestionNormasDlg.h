#pragma once
// The harmonic filter chooser a form places: Execute shows the filter list dialog and then holds what it ended
// with (the filter's name and row, its THD/d and per-order limits for voltage and current, the two display
// options and the highlight colour). A limit of -1: no filter loaded; 101: an empty cell of the filter.

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

class TGestionNormasDlg {
public:
    TGestionNormasDlg() = default;

    const std::string& GetFicheroNormas() const { return ficheroNormas; }
    void SetFicheroNormas(const std::string& f) { ficheroNormas = f; }
    // Windows-1252 bytes; empty for None.
    const std::string& GetNormaSeleccionada() const { return normaSeleccionada; }
    void SetNormaSeleccionada(const std::string& n) { normaSeleccionada = n; }
    double GetTHDVn() const { return thdVn; }
    double GetTHDIn() const { return thdIn; }
    // Element i (order i + 2); -1 outside 0 .. count - 1.
    double GetFiltroVn(int i) const;
    double GetFiltroIn(int i) const;
    int GetNFiltrosVn() const { return static_cast<int>(filtrosVn.size()); }
    int GetNFiltrosIn() const { return static_cast<int>(filtrosIn.size()); }
    bool GetVerSoloMalos() const { return verSoloMalos; }
    bool GetResaltarMalos() const { return resaltarMalos; }
    uint32_t GetColorMalos() const { return colorMalos; } // 0x00BBGGRR

    // True when the dialog closed with OK. Any failure gives false with empty limits.
    bool Execute(QWidget* propietario = nullptr);

    bool hayVerSoloMalos = false;
    bool hayResaltarMalos = false;
    bool verSoloMalos = false;
    bool resaltarMalos = false;
    int filtroSeleccionado = 0; // row in the dialog's list, 0 = None
    uint32_t colorMalos = 0;

private:
    std::string ficheroNormas;
    std::string normaSeleccionada;
    double thdVn = 0;
    double thdIn = 0;
    std::vector<double> filtrosVn;
    std::vector<double> filtrosIn;
};
