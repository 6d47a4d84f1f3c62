#pragma once
// The one way to open a single-instance screen: each such screen class has a
// program-wide form variable holding its only instance or null. MostraForm
// creates the screen when the variable is null and otherwise brings the
// instance to the front (restored when minimised); either way the screen is
// recorded in the open-forms list, so the main form will not close while it
// is open. The variable becomes null when the screen is destroyed, and the
// next call creates it anew.

#include "platform/ui/Forms.h"

#include <functional>

namespace kv {

// The steps that do not depend on the screen's class. `cria` builds the
// screen (the variable already holding it); `esquece` sets the variable back
// to null.
void MostraFormDe(TForm *atual, const std::function<TForm *()> &cria, const std::function<void()> &esquece);

// Creates the screen into its variable (before its creation handler runs),
// which becomes null again when the screen is destroyed. The variable must
// outlive the screen (a program-wide variable).
template <class TTela>
TTela *CriaTelaUnica(TTela *&variavel)
{
    TTela *tela = new TTela();
    variavel = tela;
    QObject::connect(tela, &QObject::destroyed, [&variavel, tela] {
        if (variavel == tela)
            variavel = nullptr;
    });
    return tela;
}

} // namespace kv

template <class TTela>
void MostraForm(TTela *&variavel)
{
    kv::MostraFormDe(
        variavel, [&variavel]() -> TForm * { return kv::CriaTelaUnica(variavel); },
        [&variavel] { variavel = nullptr; });
}
