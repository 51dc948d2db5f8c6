#pragma once
// The driver framework: the plug-in object, its services and pages, jobs and the mutex.

#include "framework/driver/DrivFlex.h"
#include "framework/driver/DrivFlexBasico.h"
#include "framework/driver/Encargo.h"
#include "framework/driver/Fabricas.h"
#include "framework/driver/Flujo.h"
#include "framework/driver/Gestor.h"
#include "framework/driver/Interrupcion.h"
#include "framework/driver/ObjGen.h"
#include "framework/driver/ObjetoMutex.h"
#include "framework/driver/Option.h"
#include "framework/driver/Parametro.h"
#include "framework/driver/Servicios.h"
#include "framework/driver/Tabla.h"
#include "framework/driver/TextosComunes.h"
