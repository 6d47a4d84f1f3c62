#pragma once
// The seven remembered choices as the two pipe-book forms show them: read
// into their controls when a form opens, taken from them when it closes.

#include "fiscal/files/OpcoesLivro.h"

class TComboBox;
class TDateTimePicker;
class TEdit;

namespace kv::fiscal {

struct ControlesLivro {
    TDateTimePicker *inicio, *fim;
    TEdit *especie;
    TComboBox *finalidade;
    TEdit *modeloNF, *modeloNFDev, *local;

    // A date never remembered is the server's; a missing final date is the
    // initial one when `fimComoInicio`. Texts and the purpose never
    // remembered keep what the controls hold.
    void Aplica(const ConfiguracoesLivro &c, bool fimComoInicio) const;
    ConfiguracoesLivro Configuracoes() const;
};

} // namespace kv::fiscal
