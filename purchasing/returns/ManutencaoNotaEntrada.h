#pragma once
// Correcting a recorded entry invoice, without a window: the access key,
// the dates, the header totals against its items, and the save of the
// header, the items' tax columns, the NF-e row and the observation in one
// transaction. Neither stock, costs nor payables are touched.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace kv {

// The item columns the maintenance screen lets the user change.
const QStringList &ColunasItemManNF();
// The header columns it lets the user change.
const QStringList &ColunasCabecalhoManNF();

// The key of an own NF-e (trimmed, not empty) reduced to its digits into
// `chave`; empty when it is valid and carries the number and series, else
// the refusal.
QString RecusaChaveManNF(QString &chave, int numero, const QString &serie);

// The exit-date questions of this screen: more than 7 days after the
// emission asks; 11 days and more asks the stronger question.
enum class PerguntaSaidaManNF { Nenhuma, SeteDias, DezDias };
PerguntaSaidaManNF PerguntaDataSaidaManNF(const QDate &emissao, const QDate &saida);
QString TextoPerguntaSaidaManNF(PerguntaSaidaManNF pergunta);
// The dates against each other and the server's clock; empty when they pass.
QString RecusaDatasManNF(const QDateTime &emissao, const QDateTime &saida, const QDateTime &agora);

// The header's product and invoice totals from the items; then the first
// header field that differs from the sum of its item column gives the
// refusal ("Campo :" ...). The header map is updated with the two totals.
QString RecusaTotaisManNF(QMap<QString, Decimal> &cabecalho, const QList<QMap<QString, Decimal>> &itens);

struct ItemManNF {
    int produto = 0;
    int embalagem = 0;
    QMap<QString, QVariant> valores;  // columns of ColunasItemManNF()
};

struct GravacaoManNF {
    int nfcod = 0;
    int usuario = 0;
    QMap<QString, QVariant> cabecalho;  // columns of ColunasCabecalhoManNF()
    QString chave;                      // nfe.nfechave
    QString observacao;
    QList<ItemManNF> itens;
};

// A total changed on an entry whose payables are written is refused: they
// would no longer be the invoice's.
inline const char *const MensagemTotalComPagarManNF =
    "O valor total da nota fiscal não pode ser alterado: a nota possui contas a pagar lançadas.";
// The entry's payables and instalments are found by its supplier: a
// supplier change while it has any is refused, naming which.
inline const char *const MensagemFornecedorComPagarManNF =
    "O fornecedor da nota fiscal não pode ser alterado: a nota possui contas a pagar lançadas.";
inline const char *const MensagemFornecedorComParcelasManNF =
    "O fornecedor da nota fiscal não pode ser alterado: a nota possui parcelas lançadas.";
// Why the entry may not take the supplier `parceiro` and the total `total`
// this save brings (a supplier change or a total change against its
// payables, and, on every save, instalments not yet posted that do not add
// up to the total: "O valor total da nota fiscal (90,00) difere da soma das
// parcelas lançadas (100,00)."); empty when it may. Read under the caller's
// lock of the invoice row.
QString RecusaParcelasManNF(int nfcod, int parceiro, const Decimal &total);

// Writes it all in one transaction (or inside the caller's), under the
// invoice row's lock.
void GravaManutencaoNotaEntrada(const GravacaoManNF &g);

} // namespace kv
