#include "finance/receivables/EstornoBaixaReceber.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/EstornoCaixa.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

#include <map>

namespace kv {

namespace {

// The live movement of the document's write-off, locked, with the code of
// the document it names (0 for a grouped one that names none).
std::optional<std::pair<MovimentoBaixa, int>> movimentoDaBaixa(int documento, int empresa, const QString &direcao)
{
    const auto mov = AbreConsulta(
        QStringLiteral("select m.cxmvcod, m.cxmvcxcod, coalesce(m.cxmv_d_conc, cast(m.cxmvdlanc as date)) as dia, "
                       "m.cxmvv, m.cxmvtipo, coalesce(m.cxmvdoccod, 0) as dono from cxmv m where m.cxmvempparcod = :0 "
                       "and m.cxmvsta = 'B' and (:1 = '' or m.cxmvtipo = :2) and (m.cxmvdoccod = :3 or m.cxmvcod = "
                       "(select doccxmvcod from doc where doccod = :4 and docempparcod = :5)) and ")
            + ForaTransferencia()
            + QStringLiteral(" order by m.cxmv_legado is not null, m.cxmvcod desc limit 1 for update of m"),
        QVariantList{empresa, direcao, direcao, documento, documento, empresa});
    if (mov->IsEmpty())
        return std::nullopt;
    MovimentoBaixa m;
    m.codigo = mov->FieldByName(QStringLiteral("cxmvcod"))->AsInteger();
    m.caixa = mov->FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger();
    m.dia = mov->FieldByName(QStringLiteral("dia"))->AsDateTime().date();
    m.valor = mov->FieldByName(QStringLiteral("cxmvv"))->AsDecimal();
    m.tipo = mov->FieldByName(QStringLiteral("cxmvtipo"))->AsString().trimmed();
    return std::pair{m, mov->FieldByName(QStringLiteral("dono"))->AsInteger()};
}

// A grouped movement's counter-posting: `valor` back out of (or into) the
// movement's register, on the movement's day, as a reversal of the
// document's write-off.
void contrapoe(int documento, int empresa, const MovimentoBaixa &m, const Decimal &valor, const QDateTime &agora)
{
    const bool pagar = m.tipo == QLatin1String("D");
    const int conta = ContaEstornoBaixa(pagar);
    const int movimento = RetornaValor(QStringLiteral("select nextval('seq_cxmv')")).toInt();
    ExecutaComValores(
        QStringLiteral("insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,cxmvcxcod,cxmvdlanc,"
                       "cxmvv,cxmvfunparcod,cxmvdsis,cxmvsta,cxmv_conta_id,cxmv_cc_id,cxmvdoccod,cxmv_d_conc,cxmvtccod,"
                       "cxmvobs) select :0,:1,:2,d.docnum,:3,:4,now(),:5,:6,now(),'B',:7,d.doc_cc_id,d.doccod,:8,"
                       "d.doctccod,:9 from doc d where d.doccod = :10 and d.docempparcod = :11"),
        QVariantList{empresa, movimento, TipoMovimentoCaixa(QStringLiteral("EL")),
                     pagar ? QStringLiteral("C") : QStringLiteral("D"), m.caixa, valor.round(2).toVariant(),
                     CodigoUsuario, conta, m.dia,
                     QStringLiteral("Estorno da baixa do documento %1 no movimento %2.").arg(documento).arg(m.codigo),
                     documento, empresa});
    ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                     "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,'B',:2,null,:3,:4)"),
                      {empresa, movimento, agora, QStringLiteral("Movimento lançado referente a estorno"),
                       CodigoUsuario});
}

} // namespace

int ContaEstornoBaixa(bool pagar)
{
    const int conta = RetornaValor(QStringLiteral("select conta_id from conta where conta_descricao = 'ESTORNO BAIXA' "
                                                  "and conta_tipo = :0 order by conta_id limit 1"),
                                   pagar ? QStringLiteral("E") : QStringLiteral("S"))
                          .toInt();
    if (conta <= 0)
        throw Exception(pagar ? QStringLiteral("É necessário configurar uma conta de Entrada 'ESTORNO BAIXA'.")
                              : QStringLiteral("É necessário configurar uma conta de saída 'ESTORNO BAIXA'."));
    return conta;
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

EstornoBaixa DecideEstornoBaixa(int documento, int empresa, const QString &direcao, const QString &numero,
                                const QSet<int> &juntos)
{
    // The document's own paid value is read under its lock, before the
    // reversal gives its columns back.
    const QVariantList doc =
        RetornaValor(QStringLiteral("select doccod, docv - coalesce(docdescb, 0) + coalesce(docjurosb, 0) from doc "
                                    "where doccod = :0 and docempparcod = :1 for update"),
                     QVariantList{documento, empresa})
            .toList();
    EstornoBaixa e;
    const auto achado = movimentoDaBaixa(documento, empresa, direcao);
    if (!achado) {
        if (BaixaLancouNoCaixa(documento, empresa))
            throw Exception(QStringLiteral("A baixa do documento: ") + numero
                            + QStringLiteral(" não pode ser estornada: o seu tipo de cobrança lança no caixa e o "
                                             "movimento desta baixa não foi encontrado."));
        return e;
    }
    e.movimento = achado->first;
    // The other documents the movement settled, in whatever state they are
    // now: one written off and not reversed with this one keeps its part of
    // the money, so this reversal waits for it.
    bool outros = false;
    QStringList pendentes;
    for (const auto q = AbreConsulta(QStringLiteral("select doccod, coalesce(docnum, cast(doccod as text)) as numero, "
                                                    "docsta from doc where doccxmvcod = :0 and docempparcod = :1 and "
                                                    "doccod <> :2 order by doccod"),
                                     QVariantList{e.movimento->codigo, empresa, documento});
         !q->Eof(); q->Next()) {
        outros = true;
        if (q->FieldByName(QStringLiteral("docsta"))->AsString().trimmed() == StatusDoc::Baixado
            && !juntos.contains(q->FieldByName(QStringLiteral("doccod"))->AsInteger()))
            pendentes << q->FieldByName(QStringLiteral("numero"))->AsString().trimmed();
    }
    if (!pendentes.isEmpty())
        throw Exception(QStringLiteral("A baixa do documento: ") + numero
                        + QStringLiteral(" foi lançada no caixa em um só movimento com outros documentos (")
                        + pendentes.join(QStringLiteral(", "))
                        + QStringLiteral(") e não pode ser estornada sozinha. Marque todos os documentos deste "
                                         "movimento para estorná-los juntos."));
    // A grouped movement names no document of its own.
    e.parcial = outros || achado->second != documento;
    if (e.parcial)
        Decimal::fromVariant(doc.value(1), &e.valor);
    else
        e.valor = e.movimento->valor;
    return e;
}

QString RestauraDocumentoBaixa(int documento, int empresa)
{
    return GravaRetornando(QStringLiteral("o documento estornado"), QStringLiteral("select f_restaura_doc_baixa(:0, :1)"),
                           QVariantList{empresa, documento})
        .toString()
        .trimmed();
}

void EstornaBaixaNaTransacao(int documento, int empresa, const QDateTime &agoraEstacao, const QString &direcao,
                             const QSet<int> &juntos)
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
    const EstornoBaixa estorno =
        DecideEstornoBaixa(documento, empresa, direcao, QString::number(documento), juntos);
    const std::optional<MovimentoBaixa> &mov = estorno.movimento;
    // The day the movement counts in decides, on the register's own
    // company's closings: the closed-day rule of every movement.
    if (mov && mov->dia <= UltimoFechamentoCaixa(mov->caixa))
        throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(documento)
                        + QStringLiteral("  não pode ser estornada, o caixa deste movimento já está fechado."));

    // The document as its write-off found it; without what the write-off
    // kept, the newest status of its history before it.
    QString status = RestauraDocumentoBaixa(documento, empresa);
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
        if (estorno.parcial) {
            contrapoe(documento, empresa, *mov, estorno.valor, agoraEstacao);
        } else {
            ModoEstornoCaixa modo;
            modo.momento = agoraEstacao;
            EstornaMovimentoCaixa(empresa, mov->codigo, QStringLiteral("Movimento referente a Estorno no Caixa."),
                                  modo);
        }
    }
    ExecutaComValores(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                     "values (:0,:1,:2,now(),:3)"),
                      {empresa, documento, status, CodigoUsuario});
}

void EstornaBaixaReceber(const void *dono, int documento, int empresa, const QDateTime &agoraEstacao)
{
    EstornaBaixas(dono, {{documento, empresa}}, agoraEstacao, QStringLiteral("C"));
}

void EstornaBaixas(const void *dono, const std::vector<std::pair<int, int>> &documentos,
                   const QDateTime &agoraEstacao, const QString &direcao, const std::function<void(int)> &aoEstornar)
{
    // The marked codes of each company, to find the partners of a grouped
    // movement among them.
    std::map<int, QSet<int>> marcados;
    for (const auto &[documento, empresa] : documentos)
        marcados[empresa].insert(documento);
    QSet<QPair<int, int>> feitos;
    for (const auto &[documento, empresa] : documentos) {
        if (feitos.contains({documento, empresa}))
            continue;
        // This document and the marked ones its grouped movement settled,
        // in the order marked.
        QSet<int> grupo{documento};
        for (const auto q = AbreConsulta(QStringLiteral("select o.doccod from doc d join doc o on o.doccxmvcod = "
                                                        "d.doccxmvcod and o.docempparcod = d.docempparcod where "
                                                        "d.doccod = :0 and d.docempparcod = :1 and o.doccod <> :2"),
                                         QVariantList{documento, empresa, documento});
             !q->Eof(); q->Next()) {
            const int outro = q->FieldByName(QStringLiteral("doccod"))->AsInteger();
            if (marcados[empresa].contains(outro) && !feitos.contains({outro, empresa}))
                grupo.insert(outro);
        }
        std::vector<int> ordem;
        for (const auto &[d, e] : documentos)
            if (e == empresa && grupo.contains(d))
                ordem.push_back(d);
        TControleTransacao::IniciarTransacao(dono);
        try {
            for (const int d : ordem)
                EstornaBaixaNaTransacao(d, empresa, agoraEstacao, direcao, grupo);
            TControleTransacao::ConfirmarTransacao(dono);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(dono);
            throw;
        }
        for (const int d : ordem) {
            feitos.insert({d, empresa});
            if (aoEstornar)
                aoEstornar(d);
        }
    }
}

} // namespace kv
