#pragma once
// The list of the open files' drivers, in the order they were opened, one of them active. It holds one
// reference on each element and hands out a new one with every driver it answers.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/driver/Tabla.h"

#include <memory>
#include <vector>

namespace fx::folderscan {

// The command page: one button per set bit 0-7 of the mask, in bit order.
class TablaComandosLis : public Tabla {
public:
    explicit TablaComandosLis(int mascara);
};

class ListaDFlex : public DrivFlexBasico {
public:
    explicit ListaDFlex(void* servidor);
    // Releases every element (deleting those nobody else holds), head first.
    ~ListaDFlex() override;

    // One page, "Objects" (category 4): a property per element, named by its alias; the range answer marks
    // the active one. Page -1 is the command page.
    int GetPagesNumber() override { return 1; }
    int GetPropertyNumber(int pagina) override;
    std::string GetPageName(int pagina) override;
    int GetPageCat(int) override;
    std::string GetPropertyName(int pagina, int propiedad) override;
    int GetPropertyAcces(int, int) override { return 1; }
    int GetPropertyControl(int pagina, int propiedad) override;
    int GetPropertyRange(int pagina, int propiedad, int* bajo, int* alto) override;
    // The element's description (empty outside the list).
    int GetProperty(int pagina, int propiedad, std::string* texto) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;
    int GetPropertyOptionsNumber(int, int) override { return 0; }
    std::string GetPropertyOption(int pagina, int propiedad, int opcion) override;
    // The buttons: button n is the n-th set bit of the mask. OK answers 1, Cancel 2; Activate and Close act
    // on the element at `posicion`.
    int Comand(int boton, int segundo, int posicion) override;

    int GenerarListaComandos() override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

private:
    bool enRango(int posicion) const {
        return posicion >= 0 && posicion < static_cast<int>(elementos_.size());
    }
    // Takes the element out and releases it; the active position follows.
    void Borrar(int posicion);
    void Activo(int posicion);
    void ConstruirComandos(int mascara);

    std::unique_ptr<TablaComandosLis> comandos_;
    std::vector<DrivFlex*> elementos_;
    int activo_ = -1;
    int mascara_ = 7;
};

} // namespace fx::folderscan
