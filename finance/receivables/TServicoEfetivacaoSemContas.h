#pragma once
// The settlement of delivered documents that have no receivables: each
// marked row ("X" in `chk`) of the list has its document (key in `codigo`)
// stamped as settled, all at one reading of the server's clock, in one
// transaction (the caller's when it has one open). Nothing else is written.

#include "finance/receivables/TServicoEfetivacao.h"

class TDataSource;

class TServicoEfetivacaoSemContas : public TServicoEfetivacao
{
public:
    using TServicoEfetivacao::TServicoEfetivacao;

    // With no marked row nothing is begun or written. The list is left
    // unfiltered and its controls enabled, also on failure.
    void Efetivar(TDataSource *documentos);
};
