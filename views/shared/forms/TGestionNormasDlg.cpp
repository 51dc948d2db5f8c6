/*
 * Runs the filter list dialog on behalf of a form and keeps its outcome in plain fields, so the
 * form can read them after the window is gone. Execute copies the display options and the chosen
 * row into a fresh TWFiltrosNormas, shows it, then copies the final state back, Cancel included;
 * only the return value tells OK from Cancel.
 */
#include "views/shared/forms/TGestionNormasDlg.h"

#include "views/shared/forms/TWFiltrosNormas.h"

#include <exception>
#include <memory>

double TGestionNormasDlg::GetFiltroVn(int i) const {
    return i >= 0 && i < GetNFiltrosVn() ? filtrosVn[i] : -1;
}

double TGestionNormasDlg::GetFiltroIn(int i) const {
    return i >= 0 && i < GetNFiltrosIn() ? filtrosIn[i] : -1;
}

bool TGestionNormasDlg::Execute(QWidget* propietario) {
    filtrosVn.clear();
    filtrosIn.clear();
    try {
        auto d = std::make_unique<TWFiltrosNormas>(propietario);
        d->SetColorMalos(colorMalos);
        d->SetHayVerSoloMalos(hayVerSoloMalos);
        d->SetHayResaltarMalos(hayResaltarMalos);
        d->SetVerSoloMalos(verSoloMalos);
        d->SetResaltarMalos(resaltarMalos);
        d->SetFicheroNormas(ficheroNormas);
        d->SetFiltroSeleccionado(filtroSeleccionado);
        const bool ok = d->exec() == QDialog::Accepted;
        filtroSeleccionado = d->GetFiltroSeleccionado();
        verSoloMalos = d->GetVerSoloMalos();
        resaltarMalos = d->GetResaltarMalos();
        colorMalos = d->GetColorMalos();
        normaSeleccionada = d->GetNormaSeleccionada();
        thdVn = d->GetTHDVn();
        thdIn = d->GetTHDIn();
        for (int i = 0; i < d->GetNFiltrosVn(); ++i)
            filtrosVn.push_back(d->GetFiltroVn(i));
        for (int i = 0; i < d->GetNFiltrosIn(); ++i)
            filtrosIn.push_back(d->GetFiltroIn(i));
        return ok;
    } catch (const std::exception&) {
    } catch (...) {
    }
    // After an exception the vectors may be half filled, so they are emptied, and -1 marks both
    // THD limits as not loaded.
    filtrosVn.clear();
    filtrosIn.clear();
    thdVn = -1;
    thdIn = -1;
    return false;
}
