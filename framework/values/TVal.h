#pragma once
// The abstract value every library passes across its boundary: a typed block of elements, or a list of them.

#include "platform/export.h"

class TValor;

class FX_EXPORT TVal {
public:
    virtual ~TVal();

    // Type code (0 to 65535; a list not standing on a value answers -1).
    virtual int DameTipo() const = 0;
    virtual void* DamePuntero() const = 0;
    // Element size [bytes] into *tamanyo, element count into *numero.
    virtual void DameTamanyo(int* tamanyo, int* numero) const = 0;
    virtual void* DamePuntero(int* tamanyo, int* numero) = 0;
    virtual int DameNumero() const = 0;
    virtual void EntrarValor(const void* datos, int tamanyo, int numero, int tipo) = 0;
    virtual void EntrarValor(const void* datos, int tamanyo, int numero) = 0;
    virtual void DeleteAll() = 0;
    virtual void Posicionar(int posicion) = 0;
    virtual int ObtNumArrays() = 0;
    virtual int DondeEstoy() = 0;
    virtual TValor* ObtArray() = 0;

protected:
    TVal() = default;
    TVal(const TVal&) = default;
    TVal& operator=(const TVal&) = default;
};
