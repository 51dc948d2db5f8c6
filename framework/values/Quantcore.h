#pragma once
// Everything the values library offers.

#include "framework/values/Comando.h"
#include "framework/values/Config.h"
#include "framework/values/TPagina.h"
#include "framework/values/TReal.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TVal.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "framework/values/TVariable.h"
