#pragma once
// The monitor server library.

#include "framework/monitors/ServidorMonitores.h"
