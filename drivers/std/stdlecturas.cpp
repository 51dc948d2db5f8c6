// The generator's reads that have nothing to give yet: definitions, times, intervals and labels. Each answers
// nothing until its series are built.
#include "drivers/std/TFileGenSTD.h"

void TFileGenSTD::LeerDefinicion(int, int, TValorMultiple*) {}
void TFileGenSTD::LeerTiempos(int, int, TValorMultiple*) {}
void TFileGenSTD::LeerIntervalos(int, int, TValorMultiple*) {}
void TFileGenSTD::LeerEtiquetas(int, int, TValorMultiple*) {}
