#pragma once
// The wait form the driver base shows while a command waits: a real form
// while the application shows its main form, and a stand-in that simply
// runs the procedure when there is nothing to show it on (no display, a
// program without its main form).

#include "ecf/base/TRURoECFClass.h"

#include <memory>

std::unique_ptr<TRURoECFFormMsg> CriaFormMsgPadrao(TRURoECFClass &ecf);

namespace kv {
// A question of the fiscal-printer layer in its own box, answered through
// kv::execModal: the buttons and the default are QMessageBox standard
// buttons; answers the button chosen.
int PerguntaECF(const QString &texto, int botoes, int padrao);
// A warning of the fiscal-printer layer in its own box, with OK.
void AvisoECF(const QString &texto);
} // namespace kv
