/*
 * Holds the collection-type register's rules: the card-fee check, the queries that block a
 * deletion, the lookup of the company's bank-slip configuration for a type, and the save of the
 * type with that link. GravaTipoCobranca posts the row, then sets or removes the tbe link, then
 * applies the row, all inside one transaction. It commits the row's cache only after that
 * transaction is confirmed.
 */
#include "finance/receivables/RegrasCobranca.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

void ConfereTaxaCartao(TDataSet *tipo)
{
    // The flag is trimmed and upper-cased, so " s" counts as set; any other value skips the fee
    // check.
    if (tipo->FieldByName(QStringLiteral("tc_usa_tctaxacartao_doc"))->AsString().trimmed().toUpper()
        != QLatin1String("S"))
        return;
    const TField *taxa = tipo->FieldByName(QStringLiteral("tctaxacartao"));
    // A null fee and a fee of 0 or below are refused alike.
    if (taxa->IsNull() || taxa->AsDecimal() <= Decimal(0))
        throw Exception(
            QStringLiteral("Informe o percentual da taxa de cartão (maior que 0) para este tipo de cobrança."));
}

QList<QPair<QString, QString>> UsosTipoCobranca()
{
    // Each statement stops at its first row; the type code is bound to :0.
    return {
        {QStringLiteral("select pcibpctbontccod from pcib where pcibpctbontccod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Itens Bonificados!")},
        {QStringLiteral("select pctbontccod from pctbon where pctbontccod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Bônus de Pedidos de Compra!")},
        {QStringLiteral("select cprpgtccod from cprpg where cprpgtccod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Parcelas da Nota Fiscal!")},
        // A document keeps its type too (a split's, a voucher's): without it
        // the document would drop out of every list that joins its type.
        {QStringLiteral("select doctccod from doc where doctccod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Documentos Financeiros!")},
    };
}

BoletoDoTipo BoletoTipoCobranca(int tipo, int empresa)
{
    const QVariantList linha =
        RetornaValor(QStringLiteral("select bolcod,boldes,bolcodban from boleto join tbe on tbebolcod = bolcod and "
                                    "tbetccod =:0 and tbeempparcod=:1"),
                     QVariantList{tipo, empresa})
            .toList();
    // Fewer than two values, or a code of 0 or below, yield the empty result with codigo 0, the
    // same as a type with no link.
    if (linha.size() < 2 || linha[0].toInt() <= 0)
        return {};
    return {linha[0].toInt(), linha[1].toString()};
}

void GravaTipoCobranca(TQuery &tipo, int boleto, int empresa, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The post happens inside the transaction, so a failing post also rolls back. The code is
        // read afterwards, from the row as posted.
        if (tipo.State() == dsEdit || tipo.State() == dsInsert)
            tipo.Post();
        const int codigo = tipo.FieldByName(QStringLiteral("tccod"))->AsInteger();
        // The delete matches both type and company, so only this company's link is removed.
        if (boleto <= 0)
            ExecutaSQL(QStringLiteral("delete from tbe where tbetccod =:0 and tbeempparcod =:1"),
                       QVariantList{codigo, empresa});
        else
            // One statement: two workstations linking the same type at once
            // leave one link, the last one's.
            ExecutaSQL(QStringLiteral("insert into tbe values (:0,:1,:2) on conflict (tbeempparcod, tbetccod) do "
                                      "update set tbebolcod = excluded.tbebolcod"),
                       QVariantList{empresa, codigo, boleto});
        // The row is applied after the link statement, and both run inside the same transaction.
        tipo.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        // On rollback the error is raised again and the row's pending changes stay in place.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    // The cache is committed only after the confirm, so a failed save leaves the row pending for
    // another save.
    tipo.CommitUpdates();
}

} // namespace kv
