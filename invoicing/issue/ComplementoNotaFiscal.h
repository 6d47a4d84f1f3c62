#pragma once
// Complementary invoices ("Complemento de Nota Fiscal"), without a window:
// an invoice that adds ICMS, ICMS ST or DIFAL amounts to an earlier invoice
// (the base invoice) without moving goods, issued by the company (exit) or
// received from a supplier (entry). The rules of its items, the list of
// base invoices a complement may refer to, and its save in one transaction.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace kv {

// The kind of a complement.
enum TipoComplementoNota : int { tcEntrada = 0, tcSaida = 1 };

// A tax amount recomputed from its base and rate: base × rate ÷ 100 to
// cents, halves to even.
Decimal ValorImpostoComplemento(const Decimal &base, const Decimal &aliquota);

// The columns whose change makes an item part of the complement.
const QStringList &ColunasAlteracaoComplemento();
// The item columns a complement stores (besides its key and stamps).
const QStringList &ColunasItemComplemento();
// An item edited from `antes` to `depois` (column → value) is part of the
// complement when one of the compared columns changed.
bool ItemComplementoAlterado(const QVariantMap &antes, const QVariantMap &depois);

// The base-invoice list's statement, line by line (":0" the company): the
// company's invoices that are not cancelled, 'NA', of type 'AJ' or 'IC', of
// the kind's nature, own-issued only when asked, with the extra filter line.
QStringList LinhasNotasBaseComplemento(int natureza, bool soEmissaoPropria, const QString &filtroAdicional);
// The extra filter line that keeps the base invoices of the operation's
// status (the status read from the register, never typed).
QString FiltroStatusComplemento(int operacao);

struct ItemComplemento {
    bool alterado = false;
    QVariantMap colunas;  // column → value, of ColunasItemComplemento()
};

struct Complemento {
    int tipo = tcSaida;
    int operacao = 0;
    int parceiro = 0;
    int base = 0;  // nfcod of the base invoice
    QDateTime emissao, saida;
    // Typed (or read from the supplier's XML); kept only for an operation
    // issued by others.
    int numero = 0;
    QString serie;
    QString observacao;
    QVariantMap nfe;  // access key and protocol read from the XML
    QList<ItemComplemento> itens;
};

struct ComplementoGravado {
    int nfcod = 0;
    int nfnum = 0;
    QString nfserie;
    Decimal nfvl;
};

struct TotaisComplemento {
    Decimal bcicms, vlicms, bcicmsst, vlicmsst, vl;
};
// The header totals of the items that changed; the value of a complement is
// its ST amount (0 for an ICMS-only complement).
TotaisComplemento TotalizaComplemento(const QList<ItemComplemento> &itens);

// Saves the complement in one transaction (or inside the caller's): the
// invoice, its changed items numbered from 1, its NF-e row and the
// observation. Raises Exception with the message for the user when a check
// refuses it; then nothing is written.
ComplementoGravado GravaComplemento(const Complemento &c);

} // namespace kv
