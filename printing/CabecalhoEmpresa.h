#pragma once
// The place and date line of printed reports lives in core, since the
// register listings hand it to their reports too.

#include "core/CabecalhoEmpresa.h"
