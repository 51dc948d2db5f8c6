#pragma once
// An ordered list of owned values with a cursor; the result container of every command.
// After EntrarValor the cursor stands one past the last value: readers call Posicionar first.

#include "framework/values/TValor.h"
#include "platform/export.h"

#include <cstdint>
#include <vector>

class FX_EXPORT TValorMultiple : public TValor {
public:
    TValorMultiple();
    TValorMultiple(const TValorMultiple& otro);
    TValorMultiple& operator=(const TValorMultiple& otro);
    ~TValorMultiple() override;

    // These read the value under the cursor; off a value: -1, null, -1/-1, null (writing nothing), -1.
    int DameTipo() const override;
    void* DamePuntero() const override;
    void DameTamanyo(int* tamanyo, int* numero) const override;
    void* DamePuntero(int* tamanyo, int* numero) override;
    int DameNumero() const override;
    double DameDouble(int posicion) const override;
    std::size_t DameBytes() const override;

    // Append a new value and move the cursor with it (one past the end).
    void EntrarValor(const void* datos, int tamanyo, int numero, int tipo) override;
    void EntrarValor(const void* datos, int tamanyo, int numero) override;
    // Append a value that reads the shared block (TValor::CompartirBloque), the cursor as EntrarValor leaves it.
    void CompartirBloque(std::shared_ptr<const void> bloque, std::size_t bytes, int tamanyo, int numero,
                         int tipo) override;
    const void* BloqueCompartido() const override;
    void DeleteAll() override;
    // Out of range leaves the cursor where it is.
    void Posicionar(int posicion) override;
    int ObtNumArrays() override { return NumArrays; }
    int DondeEstoy() override { return Posicion; }
    TValor* ObtArray() override;

    // Removes the value at the position and sets the cursor to 0; out of range does nothing.
    virtual void Delete(int posicion);
    // Exchanges the values of the two lists without copying them; each cursor goes with its values.
    void Intercambiar(TValorMultiple& otro) noexcept;
    // Moves every value of `otro` to the end of this list without copying its bytes, the cursor as EntrarValor
    // leaves it; `otro` is left empty.
    void Tomar(TValorMultiple& otro);
    // Moves the value at `posicion` of `otro` to the end of this list without copying its bytes, the cursor as
    // EntrarValor leaves it; `otro` keeps an empty value there, so that its positions stay. false, and nothing
    // moved, out of range or for a value of a kind of its own.
    bool TomarValor(TValorMultiple& otro, int posicion);

protected:
    int32_t NumArrays = 0;
    // A reading position: a copy moves the source's cursor as it reads it.
    mutable int32_t Posicion = 0;
    std::vector<TValor*> Arrays;

private:
    const TValor* actual() const;
};
