#pragma once
// The save and the deletion of a utility bill. The save writes in one
// transaction the header, the items, the observation and one payable of one
// instalment due on the chosen date (with its document, unless payables wait
// for authorisation). The deletion locks the bill's row and its payable's
// documents before it reads their status again: a document settled
// meanwhile on another workstation refuses it, and two deletions of the same
// bill reverse it once.

#include <QDate>
#include <QString>

class TDMServ;

class TServicoServ
{
public:
    explicit TServicoServ(TDMServ *dm);
    TDMServ *const DM;
    // The observation typed and the one last loaded or saved.
    QString Observacao, ObservacaoCarregada;

    // The item's taxes summed into the header.
    void TotalizaImpostos();
    // Posts the header being inserted (its checks raise) and writes the bill
    // with its payable due on `vencimento`. A failure rolls back and raises
    // the server's message, the caches left to be saved again.
    void Gravar(const QDate &vencimento);
    // Raises the refusal, or the failure after rolling back.
    void Excluir(int servcod);

private:
    void lancaPagar(const QDate &vencimento);
};
