#pragma once
// The save question of a screen closed while it edits: the form framework's
// (kv::ConfirmaFechamento), which every screen asks.

#include "core/RotinasForm.h"
