#pragma once
// The study parameters of a quality result window as its study object's property pages read and write them:
// one entry of one of the four int32 arrays of Parametros, as text or as an integer. A setter whose text
// fails its test changes nothing; decimal setters rewrite each ',' of the caller's text as '.', also when
// they refuse it. Getters give whole texts (an out-of-range stored value is never cut).

#include <cstdint>
#include <string>

class TValorMultiple;

namespace fx::quality {

// Entry `entrada` of array `elemento`; 0 when there is none.
int32_t Entrada(TValorMultiple& p, int elemento, int entrada);
// Writes it in place; false when there is no such entry.
bool PonerEntrada(TValorMultiple& p, int elemento, int entrada, int32_t valor);

std::string DameOkTension(TValorMultiple& p);
void ModOkTension(TValorMultiple& p, const char* texto);
std::string DameMinimoTension(TValorMultiple& p);
void ModMinimoTension(TValorMultiple& p, const char* texto);
std::string DameMaximoTension(TValorMultiple& p);
void ModMaximoTension(TValorMultiple& p, const char* texto);
std::string DameTensionNominal(TValorMultiple& p);
void ModTensionNominal(TValorMultiple& p, char* texto);
std::string DameMarcaMinimoTension(TValorMultiple& p);
void ModMarcaMinimoTension(TValorMultiple& p, const char* texto);
std::string DameMarcaMaximoTension(TValorMultiple& p);
void ModMarcaMaximoTension(TValorMultiple& p, const char* texto);
int DameEventosTension(TValorMultiple& p);
void ModEventosTension(TValorMultiple& p, int valor);

std::string DameOkFlicker(TValorMultiple& p);
void ModOkFlicker(TValorMultiple& p, const char* texto);
std::string DameMaximoPlt(TValorMultiple& p);
void ModMaximoPlt(TValorMultiple& p, char* texto);
std::string DameVentanaPlt(TValorMultiple& p);
void ModVentanaPlt(TValorMultiple& p, const char* texto);
int DameEventosFlicker(TValorMultiple& p);
void ModEventosFlicker(TValorMultiple& p, int valor);

std::string DameOkArmonicos(TValorMultiple& p);
void ModOkArmonicos(TValorMultiple& p, const char* texto);
int DameFiltro(TValorMultiple& p);
void ModFiltro(TValorMultiple& p, int valor);
int DameOrdenArmonicos(TValorMultiple& p);
void ModOrdenArmonicos(TValorMultiple& p, int valor);
int DameEventosArmonicos(TValorMultiple& p);
void ModEventosArmonicos(TValorMultiple& p, int valor);

std::string DameOkDesequilibrio(TValorMultiple& p);
void ModOkDesequilibrio(TValorMultiple& p, const char* texto);
std::string DameMaximoDesequilibrio(TValorMultiple& p);
void ModMaximoDesequilibrio(TValorMultiple& p, char* texto);
int DameEventosDesequilibrio(TValorMultiple& p);
void ModEventosDesequilibrio(TValorMultiple& p, int valor);

int DameAgrupacion(TValorMultiple& p);
// Entry 20 of every array.
void ModAgrupacion(TValorMultiple& p, int valor);

// An integer text as the setters take it: decimal digits only, at most three of them (empty: 0).
bool EnteroCorto(const char* texto, int& valor);

} // namespace fx::quality
