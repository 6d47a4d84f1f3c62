#pragma once
// The reversal of one cash movement with a reason and a remark, and of the
// other half of a transfer between registers with it: both or neither, in
// one transaction (the caller's, when it has one). A movement already
// reversed, or reconciled on a day its register's closing covers, is
// refused with the transaction rolled back.

#include <QString>

class TServicoEstornoLancamentoMovCaixa
{
public:
    // Raises the refusal or the database error after rolling back.
    void Estornar(int empresa, int movimento, const QString &observacao, int motivo);
};
