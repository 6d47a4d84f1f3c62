#include "finance/receivables/EstornoBaixaReceber.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace kv {

std::optional<MovimentoBaixa> MovimentoDaBaixa(int documento, int empresa, const QString &direcao,
                                               const QString &numero)
{
    // A transfer keeps its other half's code in cxmvdoccod: never a
    // document's movement.
    const auto mov = AbreConsulta(
        QStringLiteral("select m.cxmvcod, m.cxmvcxcod, coalesce(m.cxmv_d_conc, cast(m.cxmvdlanc as date)) as dia, "
                       "m.cxmvv from cxmv m where m.cxmvempparcod = :0 and m.cxmvsta = 'B' and (:1 = '' or "
                       "m.cxmvtipo = :2) and (m.cxmvdoccod = :3 or m.cxmvcod = (select doccxmvcod from doc where "
                       "doccod = :4 and docempparcod = :5)) and not exists (select 1 from tcxmv t where t.tcxmvcod "
                       "= m.cxmvtcxmvcod and t.tcxmvsigla = 'TR') order by m.cxmv_legado is not null, m.cxmvcod desc "
                       "limit 1 for update of m"),
        QVariantList{empresa, direcao, direcao, documento, documento, empresa});
    if (mov->IsEmpty())
        return std::nullopt;
    MovimentoBaixa m;
    m.codigo = mov->FieldByName(QStringLiteral("cxmvcod"))->AsInteger();
    m.caixa = mov->FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger();
    m.dia = mov->FieldByName(QStringLiteral("dia"))->AsDateTime().date();
    m.valor = mov->FieldByName(QStringLiteral("cxmvv"))->AsDecimal();
    const QString outro =
        RetornaValor(QStringLiteral("select coalesce(docnum, cast(doccod as text)) from doc where doccxmvcod = :0 and "
                                    "docempparcod = :1 and doccod <> :2 and docsta = 'BA' order by doccod limit 1"),
                     QVariantList{m.codigo, empresa, documento})
            .toString()
            .trimmed();
    if (!outro.isEmpty())
        throw Exception(QStringLiteral("A baixa do documento: ") + numero
                        + QStringLiteral(" foi lançada no caixa em um só movimento com outros documentos (") + outro
                        + QStringLiteral(") e não pode ser estornada sozinha."));
    return m;
}

bool BaixaLancouNoCaixa(int documento, int empresa)
{
    // What the write-off kept tells how the document stood before it: a
    // document born settled kept nothing, and one advanced or in custody was
    // settled without cash.
    return ExisteRegistro(
        QStringLiteral("select 1 from doc d join tc on tccod = d.doctccod and tclancx = 'S' join lateral (select "
                       "trim(b.docbaianterior->>'docsta') as antes from docbai b where b.docbaidoccod = d.doccod and "
                       "b.docbaiempparcod = d.docempparcod order by b.docbaiid desc limit 1) b on true where "
                       "d.doccod = :0 and d.docempparcod = :1 and b.antes not in ('AN', 'CS')"),
        QVariantList{documento, empresa});
}

void EstornaBaixaNaTransacao(int documento, int empresa, const QDateTime &agoraEstacao, const QString &direcao)
{
    const QVariantList chave{documento, empresa};
    // The lock makes the reads below and the writes one step: a second
    // workstation reversing the same document waits here and then finds it
    // reversed.
    const auto doc = AbreConsulta(
        QStringLiteral("select docsta from doc where doccod = :0 and docempparcod = :1 for update"), chave);
    if (doc->IsEmpty() || doc->FieldByName(QStringLiteral("docsta"))->AsString().trimmed() != StatusDoc::Baixado)
        throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(documento)
                        + QStringLiteral(" já foi estornada."));
    const std::optional<MovimentoBaixa> mov =
        MovimentoDaBaixa(documento, empresa, direcao, QString::number(documento));
    if (!mov && BaixaLancouNoCaixa(documento, empresa))
        throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(documento)
                        + QStringLiteral(" não pode ser estornada: o seu tipo de cobrança lança no caixa e o movimento "
                                         "desta baixa não foi encontrado."));
    // The day the movement counts in decides, on the register's own
    // company's closings: the closed-day rule of every movement.
    if (mov && mov->dia <= UltimoFechamentoCaixa(mov->caixa))
        throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(documento)
                        + QStringLiteral("  não pode ser estornada, o caixa deste movimento já está fechado."));

    // The document as its write-off found it; without what the write-off
    // kept, the newest status of its history before it.
    QString status = RetornaValor(QStringLiteral("select f_restaura_doc_baixa(:0, :1)"), QVariantList{empresa, documento})
                         .toString()
                         .trimmed();
    if (status.isEmpty()) {
        status = RetornaValor(QStringLiteral("select docsdocsta from docs where docsdoccod=:0 and docsdocempparcod=:1 "
                                             "and docsdocsta<>'BA' and trim(docsdocsta) <> '' order by docsd desc "
                                             "limit 1"),
                              chave)
                     .toString()
                     .trimmed();
        if (status.isEmpty())
            status = StatusDoc::Lancado;
        ExecutaComValores(QStringLiteral("update doc set docsta = :0, docdbai = null, docdpag = null, docjurosb = 0, "
                                         "docdescb = 0 where doccod = :1 and docempparcod = :2"),
                          {status, documento, empresa});
    }

    if (mov && status != StatusDoc::Antecipado) {
        ExecutaComValores(QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvcod = :0 and cxmvempparcod = :1 "),
                          {mov->codigo, empresa});
        // The movement's open status interval ends where its cancellation
        // begins, so that it keeps exactly one current status.
        ExecutaComValores(QStringLiteral("update cxmvs set cxmvsdhf = :0 where cxmvscxmvempparcod = :1 and "
                                         "cxmvscxmvcod = :2 and cxmvsdhf is null"),
                          {agoraEstacao, empresa, mov->codigo});
        ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                         "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,:2,:3,:4,:5,:6)"),
                          {empresa, mov->codigo, QStringLiteral("X"), agoraEstacao, agoraEstacao,
                           QStringLiteral("Movimento referente a Estorno no Caixa."), CodigoUsuario});
    }
    ExecutaComValores(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                     "values (:0,:1,:2,now(),:3)"),
                      {empresa, documento, status, CodigoUsuario});
}

void EstornaBaixaReceber(const void *dono, int documento, int empresa, const QDateTime &agoraEstacao)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        EstornaBaixaNaTransacao(documento, empresa, agoraEstacao, QStringLiteral("C"));
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
