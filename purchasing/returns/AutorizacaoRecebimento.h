#pragma once
// The receiving authorisation sheet of an entry invoice: a condensed text
// print (ESC/P) listing the invoice's products with a blank to fill in the
// quantity actually delivered at the dock.

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class SaidaImpressao;

struct ItemAutorizacao {
    int produto = 0;
    QString descricao;  // segment, brand and sub-segment
    QString embalagem;  // the sub-segment alone
};

struct NotaAutorizacao {
    int nfnum = 0;
    QString serie;
    QDateTime lancamento;
    int fornecedor = 0;
    QString nomeFornecedor;
    QList<ItemAutorizacao> itens;
};

// The entry invoices (operation of entry nature) of that number, series and
// supplier in the company, with their items; every typed value is bound.
QList<NotaAutorizacao> NotasAutorizacao(int numero, const QString &serie, int fornecedor, int empresa);

// One copy of the sheet on an open output: the printer set-up bytes, pages
// of 60 lines with their header, and a form feed and line end at the end.
void ImprimeCopiaAutorizacao(SaidaImpressao &saida, const QList<NotaAutorizacao> &notas, const QString &empresa,
                             const QString &login, const QDateTime &agora);

// Every copy to the destination the printer choice gave (a port, or
// "<Arquivo>" with its file name); each copy takes the server's time. A
// port is opened anew for each copy; a file receives the copies one after
// the other.
void ImprimeAutorizacaoRecebimento(const QString &destino, const QString &arquivo, int copias,
                                   const QList<NotaAutorizacao> &notas);

} // namespace kv
