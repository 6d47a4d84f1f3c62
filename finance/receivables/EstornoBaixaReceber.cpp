#include "finance/receivables/EstornoBaixaReceber.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace kv {

namespace {

void estornaNaTransacao(int documento, int empresa, const QDateTime &agoraEstacao)
{
    const QVariantList chave{documento, empresa};
    // The lock makes the reads below and the writes one step: a second
    // workstation reversing the same document waits here and then finds it
    // reversed.
    const auto doc = AbreConsulta(
        QStringLiteral("select docsta, docdbai from doc where doccod = :0 and docempparcod = :1 for update"), chave);
    if (doc->IsEmpty() || doc->FieldByName(QStringLiteral("docsta"))->AsString().trimmed() != StatusDoc::Baixado)
        throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(documento)
                        + QStringLiteral(" já foi estornada."));
    const QDate baixa = doc->FieldByName(QStringLiteral("docdbai"))->AsDateTime().date();

    const auto mov = AbreConsulta(
        QStringLiteral("select cxmvcod,cxmvcxcod,cxmv_d_conc from cxmv join doc on cxmvdoccod = doccod and doccod=:0 "
                       "and docempparcod=:1 where cxmvtipo='C' order by cxmvcod desc limit 1"),
        chave);
    const int movimento = mov->IsEmpty() ? 0 : mov->FieldByName(QStringLiteral("cxmvcod"))->AsInteger();
    const int caixa = mov->IsEmpty() ? 0 : mov->FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger();

    QString status = RetornaValor(QStringLiteral("select docsdocsta from docs where docsdoccod=:0 and "
                                                 "docsdocempparcod=:1 and docsdocsta<>'BA' and trim(docsdocsta) <> '' "
                                                 "order by docsd desc limit 1"),
                                  chave)
                         .toString()
                         .trimmed();
    if (status.isEmpty())
        status = StatusDoc::Lancado;

    if (movimento > 0) {
        const QVariant fechamento = RetornaValor(
            QStringLiteral("select max(cxfdfech) from cxf where cxfcxcod=:0 and cxfcxempparcod=:1"),
            QVariantList{caixa, empresa});
        if (!fechamento.isNull() && fechamento.toDate() >= baixa)
            throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(documento)
                            + QStringLiteral("  não pode ser estornada, o caixa deste movimento já está fechado."));
    }

    if (movimento > 0 && status != StatusDoc::Antecipado) {
        ExecutaComValores(QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvcod = :0 and cxmvempparcod = :1 "),
                          {movimento, empresa});
        // The movement's open status interval ends where its cancellation
        // begins, so that it keeps exactly one current status.
        ExecutaComValores(QStringLiteral("update cxmvs set cxmvsdhf = :0 where cxmvscxmvempparcod = :1 and "
                                         "cxmvscxmvcod = :2 and cxmvsdhf is null"),
                          {agoraEstacao, empresa, movimento});
        ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                         "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,:2,:3,:4,:5,:6)"),
                          {empresa, movimento, QStringLiteral("X"), agoraEstacao, agoraEstacao,
                           QStringLiteral("Movimento referente a Estorno no Caixa."), CodigoUsuario});
        ExecutaComValores(QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvsta <> 'X' and cxmvdoccod = :0 and "
                                         "cxmvempparcod = :1 "),
                          {documento, empresa});
    }
    ExecutaComValores(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                     "values (:0,:1,:2,now(),:3)"),
                      {empresa, documento, status, CodigoUsuario});
    ExecutaComValores(QStringLiteral("update doc set docsta = :0, docdbai = null, docdpag = null, docjurosb = 0, "
                                     "docdescb = 0 where doccod = :1 and docempparcod = :2"),
                      {status, documento, empresa});
}

} // namespace

void EstornaBaixaReceber(const void *dono, int documento, int empresa, const QDateTime &agoraEstacao)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        estornaNaTransacao(documento, empresa, agoraEstacao);
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
