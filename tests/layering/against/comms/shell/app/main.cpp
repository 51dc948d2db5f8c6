#include "main/instancia.h"
