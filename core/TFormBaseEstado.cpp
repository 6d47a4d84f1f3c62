/*
 * Gives the state-bearing base form a MudarEstado that does nothing until a descendant overrides
 * it.
 */
#include "core/TFormBaseEstado.h"

TFormBaseEstado::TFormBaseEstado(QWidget *parent) : TFormBase(parent) {}

TFormBaseEstado::~TFormBaseEstado() = default;

void TFormBaseEstado::MudarEstado(TEstadoTela) {}
