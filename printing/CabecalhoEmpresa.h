#pragma once
// What printed reports show of the current company: the place and date line
// (kv::DataComCidade, kept with the date routines since the registers print
// it too) and the header parameters.

#include "core/RotinasData.h"
