/*
 * Brings the records of a file to one scale by dividing the values of those with a smaller scale
 * code. The two public functions, one for powers and energies and one for currents, walk the
 * records once and keep the largest code met so far, while the helpers rewrite a single record.
 * Value k of a record is field k + 10.
 */
#include "drivers/analyser/j4m/normalizar.h"

#include "drivers/analyser/j4m/TRegJ4m.h"

namespace fx::j4m {

// With d = 1000, 1499 gives 1 and 1500 gives 2, but -1500 gives -1, as a negative remainder never
// reaches d / 2.
int Redondear(int v, int d) {
    const int q = v / d;
    return v % d >= d / 2 ? q + 1 : q;
}

namespace {

void bajarPotencias(TRegJ4m& r, int divisor) {
    for (int k = 20; k < 32; ++k)
        r.Valores[k] = Redondear(r.Valores[k], divisor);
    // Each energy is rebuilt from its whole part; the old thousandths are finer than the new scale keeps.
    for (int k = 36; k < 42; k += 2) {
        // 12345 by 1000 gives 12 and 345 thousandths; 12345678 by 1000000 gives 12 and 346.
        const int entero = r.Valores[k];
        const int resto = entero % divisor;
        r.Valores[k] = entero / divisor;
        r.Valores[k + 1] = divisor == 1000 ? resto : Redondear(resto, 1000);
    }
}

void bajarCorrientes(TRegJ4m& r, bool neutro) {
    for (int k = 10; k < 20; ++k)
        r.Valores[k] = Redondear(r.Valores[k], 1000);
    if (neutro)
        r.Valores[43] = Redondear(r.Valores[43], 1000);
}

} // namespace

void NormalizarPotencias(std::span<TRegJ4m* const> registros) {
    if (registros.empty())
        return;
    int R = registros[0]->EscalaPotencia();
    for (size_t i = 0; i < registros.size(); ++i) {
        TRegJ4m& r = *registros[i];
        const int C = r.EscalaPotencia();
        if (C < R) {
            r.ModCodigo(2, static_cast<uint8_t>(R));
            bajarPotencias(r, R - C == 16 ? 1000000 : 1000);
        } else if (C > R) {
            const int divisor = C - R == 16 ? 1000000 : 1000;
            // The records before i all stand at R, so one divisor serves them all; record i
            // already has the larger code and keeps its values.
            for (size_t j = 0; j < i; ++j) {
                registros[j]->ModCodigo(2, static_cast<uint8_t>(C));
                bajarPotencias(*registros[j], divisor);
            }
            R = C;
        }
    }
}

void NormalizarCorrientes(std::span<TRegJ4m* const> registros, bool neutro) {
    if (registros.empty())
        return;
    int R = registros[0]->EscalaCorriente();
    for (size_t i = 0; i < registros.size(); ++i) {
        TRegJ4m& r = *registros[i];
        const int C = r.EscalaCorriente();
        if (C < R) {
            r.ModCodigo(1, static_cast<uint8_t>(R));
            bajarCorrientes(r, neutro);
        } else if (C > R) {
            for (size_t j = 0; j < i; ++j) {
                registros[j]->ModCodigo(1, static_cast<uint8_t>(C));
                bajarCorrientes(*registros[j], neutro);
            }
            R = C;
        }
    }
}

} // namespace fx::j4m
