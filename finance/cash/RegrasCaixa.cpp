/*
 * Enforces the register rules through field checks that raise a field error on the first missing
 * bank datum. The save and the delete wrap the cached query's apply in a transaction owned by the
 * caller's key. They commit the cached updates only after the transaction is confirmed.
 */
#include "finance/cash/RegrasCaixa.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

namespace {

bool vazio(const TField *f)
{
    // A field holding only spaces counts as empty, the same as null.
    return f->IsNull() || f->AsString().trimmed().isEmpty();
}

} // namespace

namespace kv {

void ConfereDadosBancarios(TDataSet *caixa, bool contaBancaria)
{
    TField *banco = caixa->FieldByName(QStringLiteral("cxbancod"));
    TField *agencia = caixa->FieldByName(QStringLiteral("cxag"));
    TField *conta = caixa->FieldByName(QStringLiteral("cxcc"));
    // Bank 0 is no bank.
    if (vazio(banco) || banco->AsInteger() == 0) {
        // With no bank, an agency or account alone is still refused on the bank field, for example
        // bank 0 with agency "1234".
        if (contaBancaria || !vazio(agencia) || !vazio(conta))
            throw TExcecaoDataSet(QStringLiteral("Informe o banco."), banco, true);
        return;
    }
    if (vazio(agencia))
        throw TExcecaoDataSet(QStringLiteral("Informe a agência."), agencia, true);
    if (vazio(conta))
        throw TExcecaoDataSet(QStringLiteral("Informe a conta corrente."), conta, true);
}

void ConfereChequeCaixa(TDataSet *caixa)
{
    TField *cheque = caixa->FieldByName(QStringLiteral("cxcheque"));
    // Only the trimmed length is checked: "12345" is refused, "000123" passes.
    if (!vazio(cheque) && cheque->AsString().trimmed().size() != 6)
        throw TExcecaoDataSet(QStringLiteral("O Cheque deve ter 6 dígitos"), cheque, true);
}

void GravaCaixa(TQuery &caixa, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        // Only an edited or inserted row is posted; a row already posted goes to the apply as
        // cached.
        if (caixa.State() == dsEdit || caixa.State() == dsInsert)
            caixa.Post();
        const int codigo = caixa.FieldByName(QStringLiteral("cxcod"))->AsInteger();
        if (!ExisteRegistro(QStringLiteral("select cxcod from cx where cxcod = :1 "), codigo)) {
            const QDate hoje = DataHoraServidor().date();
            ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdlanc, cxfdfech, cxffunparcod)"
                                      "values (:0, :1, :2, :3, :4)"),
                       QVariantList{CodigoEmpresa, codigo, hoje, hoje.addDays(-1), CodigoUsuario});
        }
        caixa.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    // Reached only after the commit, so a failed save keeps its cached updates for the next try.
    caixa.CommitUpdates();
}

void ExcluiCaixa(TQuery &caixa, int codigo, int empresa, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The result is ignored; the query runs for its row lock.
        RetornaValor(QStringLiteral("select cxcod from cx where cxcod = :0 for update"), codigo);
        if (ExisteRegistro(QStringLiteral("select cxmvcod from cxmv where cxmvcxcod =:0 and cxmvempparcod =:1 limit 1"),
                           QVariantList{codigo, empresa}))
            throw Exception(QStringLiteral("Esse caixa não pode ser excluído pois possui movimentos."));
        caixa.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    caixa.CommitUpdates();
}

} // namespace kv
