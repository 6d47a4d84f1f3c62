#include "finance/receivables/EstornoBaixaReceber.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/DinheiroDocumento.h"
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

const QString kBaixaDoDocumento = QStringLiteral("A baixa do documento: ");

// A counter-posting of `m.devolver` of movement `m`'s money: out of (or
// into) its register, on its day, as the reversal of the document's
// write-off, naming the movement it gives back.
void contrapoe(int documento, int empresa, const MovimentoBaixa &m, const QDateTime &agora)
{
    const bool debito = m.tipo == QLatin1String("D");
    const int conta = ContaEstornoBaixa(debito);
    const int movimento = RetornaValor(QStringLiteral("select nextval('seq_cxmv')")).toInt();
    ExecutaComValores(
        QStringLiteral("insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,cxmvcxcod,cxmvdlanc,"
                       "cxmvv,cxmvfunparcod,cxmvdsis,cxmvsta,cxmv_conta_id,cxmv_cc_id,cxmvdoccod,cxmv_d_conc,cxmvtccod,"
                       "cxmvobs,cxmv_estorno_cxmvcod) select :0,:1,:2,d.docnum,:3,:4,now(),:5,:6,now(),'B',:7,"
                       "d.doc_cc_id,d.doccod,:8,d.doctccod,:9,:10 from doc d where d.doccod = :11 and d.docempparcod = "
                       ":12"),
        QVariantList{empresa, movimento, TipoMovimentoCaixa(QStringLiteral("EL")),
                     debito ? QStringLiteral("C") : QStringLiteral("D"), m.caixa, m.devolver.round(2).toVariant(),
                     CodigoUsuario, conta, m.dia,
                     QStringLiteral("Estorno da baixa do documento %1 no movimento %2.").arg(documento).arg(m.codigo),
                     m.codigo, documento, empresa});
    ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                     "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,'B',:2,null,:3,:4)"),
                      {empresa, movimento, agora, QStringLiteral("Movimento lançado referente a estorno"),
                       CodigoUsuario});
}

// What the newest write-off kept of the document: the status and the
// movement link it had, and the document's money it found in the cash.
// Empty when it kept nothing (born settled).
struct AntesDaBaixa {
    QString status;
    int ligado = 0;
    // The movements in effect before the write-off (an advance's, a
    // custody's, a voucher's own); unknown for a write-off kept before they
    // were.
    bool conhecidos = false;
    QSet<int> anteriores;
};

AntesDaBaixa antesDaBaixa(int documento, int empresa)
{
    const auto q = AbreConsulta(QStringLiteral("select coalesce(trim(b.docbaianterior->>'docsta'), '') as status, "
                                               "coalesce(cast(b.docbaianterior->>'doccxmvcod' as integer), 0) as "
                                               "ligado, b.docbaicxmv is not null as conhecidos, "
                                               "coalesce(array_to_string(b.docbaicxmv, ','), '') as anteriores from "
                                               "docbai b where b.docbaidoccod = :0 and b.docbaiempparcod = :1 order "
                                               "by b.docbaiid desc limit 1"),
                                QVariantList{documento, empresa});
    AntesDaBaixa a;
    if (!q->IsEmpty()) {
        a.status = q->FieldByName(QStringLiteral("status"))->AsString();
        a.ligado = q->FieldByName(QStringLiteral("ligado"))->AsInteger();
        a.conhecidos = q->FieldByName(QStringLiteral("conhecidos"))->AsBoolean();
        for (const QString &m : q->FieldByName(QStringLiteral("anteriores"))->AsString().split(u',', Qt::SkipEmptyParts))
            a.anteriores.insert(m.toInt());
    }
    return a;
}

// The newest status of the document's history before its write-off, 'LA'
// when there is none.
QString statusDoHistorico(int documento, int empresa)
{
    const QString status = RetornaValor(QStringLiteral("select docsdocsta from docs where docsdoccod=:0 and "
                                                       "docsdocempparcod=:1 and docsdocsta<>'BA' and trim(docsdocsta) "
                                                       "<> '' order by docsd desc limit 1"),
                                        QVariantList{documento, empresa})
                               .toString()
                               .trimmed();
    return status.isEmpty() ? StatusDoc::Lancado : status;
}

} // namespace

int ContaEstornoBaixa(bool debito)
{
    const int conta = RetornaValor(QStringLiteral("select conta_id from conta where conta_descricao = 'ESTORNO BAIXA' "
                                                  "and conta_tipo = :0 order by conta_id limit 1"),
                                   debito ? QStringLiteral("E") : QStringLiteral("S"))
                          .toInt();
    if (conta <= 0)
        throw Exception(debito ? QStringLiteral("É necessário configurar uma conta de Entrada 'ESTORNO BAIXA'.")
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

int LigacaoAntesDaBaixa(int documento, int empresa)
{
    return antesDaBaixa(documento, empresa).ligado;
}

QString StatusAntesDaBaixa(int documento, int empresa)
{
    const QString guardado = antesDaBaixa(documento, empresa).status;
    return guardado.isEmpty() ? statusDoHistorico(documento, empresa) : guardado;
}

EstornoBaixa DecideEstornoBaixa(int documento, int empresa, const QSet<int> &juntos)
{
    const QString numero = QString::number(documento);
    // The document's own paid value is read under its lock, before the
    // reversal gives its columns back.
    Decimal proprio;
    Decimal::fromVariant(RetornaValor(QStringLiteral("select docv - coalesce(docdescb, 0) + coalesce(docjurosb, 0) "
                                                     "from doc where doccod = :0 and docempparcod = :1 for update"),
                                      QVariantList{documento, empresa}),
                         &proprio);
    EstornoBaixa e;
    const AntesDaBaixa antes = antesDaBaixa(documento, empresa);
    // What the write-off itself posted goes back, whatever the document was
    // before it: a card's reconciliation of an advanced title posts its
    // credit and fee beside the advance's money, a write-off from custody
    // posts nothing. Only a write-off kept before its movements were known
    // is judged by the status it started from (advanced or in custody, it
    // posted no cash).
    if (!antes.conhecidos && StatusBaixadoSemCaixa(StatusAntesDaBaixa(documento, empresa)))
        return e;
    for (const MovimentoDinheiro &m : DinheiroDoDocumento(empresa, documento).movimentos) {
        // An earlier write-off's, or money the document held before this
        // write-off (an advance's, a custody's, a voucher's own debit): not
        // this write-off's.
        if (m.legado || m.DevolvidoInteiro() || (antes.ligado > 0 && m.codigo == antes.ligado)
            || antes.anteriores.contains(m.codigo))
            continue;
        // The other documents the movement settled, in whatever state they
        // are now: one written off and not reversed with this one keeps its
        // part of the money, so this reversal waits for it.
        bool outros = false;
        QStringList pendentes;
        for (const auto q = AbreConsulta(QStringLiteral("select doccod, coalesce(docnum, cast(doccod as text)) as "
                                                        "numero, docsta from doc where doccxmvcod = :0 and "
                                                        "docempparcod = :1 and doccod <> :2 order by doccod"),
                                         QVariantList{m.codigo, empresa, documento});
             !q->Eof(); q->Next()) {
            outros = true;
            if (q->FieldByName(QStringLiteral("docsta"))->AsString().trimmed() == StatusDoc::Baixado
                && !juntos.contains(q->FieldByName(QStringLiteral("doccod"))->AsInteger()))
                pendentes << q->FieldByName(QStringLiteral("numero"))->AsString().trimmed();
        }
        if (!pendentes.isEmpty())
            throw Exception(kBaixaDoDocumento + numero
                            + QStringLiteral(" foi lançada no caixa em um só movimento com outros documentos (")
                            + pendentes.join(QStringLiteral(", "))
                            + QStringLiteral(") e não pode ser estornada sozinha. Marque todos os documentos deste "
                                             "movimento para estorná-los juntos."));
        MovimentoBaixa b;
        b.codigo = m.codigo;
        b.caixa = m.caixa;
        b.dia = m.dia;
        b.valor = m.valor;
        b.tipo = m.tipo;
        // A grouped movement names no document of its own; what it still
        // holds is what its counter-postings left of it.
        const Decimal resta = m.valor - m.devolvido;
        const bool grupo = outros || !m.doDocumento;
        b.parcial = grupo || m.devolvido > Decimal();
        b.devolver = grupo ? proprio : resta;
        if (b.devolver > resta)
            throw Exception(kBaixaDoDocumento + numero + QStringLiteral(" não pode ser estornada: resta no movimento ")
                            + QString::number(m.codigo) + QStringLiteral(" menos que o valor desta baixa."));
        // The day the movement counts in decides, on the register's own
        // company's closings: the closed-day rule of every movement.
        if (m.dia <= UltimoFechamentoCaixa(m.caixa))
            throw Exception(kBaixaDoDocumento + numero
                            + QStringLiteral("  não pode ser estornada, o caixa deste movimento já está fechado."));
        e.movimentos.push_back(b);
    }
    if (e.movimentos.empty() && BaixaLancouNoCaixa(documento, empresa))
        throw Exception(kBaixaDoDocumento + numero
                        + QStringLiteral(" não pode ser estornada: o seu tipo de cobrança lança no caixa e o "
                                         "movimento desta baixa não foi encontrado."));
    return e;
}

QString RestauraDocumentoBaixa(int documento, int empresa)
{
    return GravaRetornando(QStringLiteral("o documento estornado"), QStringLiteral("select f_restaura_doc_baixa(:0, :1)"),
                           QVariantList{empresa, documento})
        .toString()
        .trimmed();
}

void EstornaBaixaNaTransacao(int documento, int empresa, const QDateTime &agoraEstacao, const QString & /*lado*/,
                             const QSet<int> &juntos)
{
    const QVariantList chave{documento, empresa};
    // The lock makes the reads below and the writes one step: a second
    // workstation reversing the same document waits here and then finds it
    // reversed.
    const auto doc = AbreConsulta(
        QStringLiteral("select docsta from doc where doccod = :0 and docempparcod = :1 for update"), chave);
    if (doc->IsEmpty() || doc->FieldByName(QStringLiteral("docsta"))->AsString().trimmed() != StatusDoc::Baixado)
        throw Exception(kBaixaDoDocumento + QString::number(documento) + QStringLiteral(" já foi estornada."));
    const EstornoBaixa estorno = DecideEstornoBaixa(documento, empresa, juntos);

    // The document as its write-off found it; without what the write-off
    // kept, the newest status of its history before it.
    QString status = RestauraDocumentoBaixa(documento, empresa);
    if (status.isEmpty()) {
        // Never cancelled: a cancellation before the write-off in the
        // history was undone by a restoration (a cancelled document is not
        // written off), so the document goes back open.
        status = statusDoHistorico(documento, empresa);
        if (status == StatusDoc::Cancelado)
            status = StatusDoc::Lancado;
        ExecutaComValores(QStringLiteral("update doc set docsta = :0, docdbai = null, docdpag = null, docjurosb = 0, "
                                         "docdescb = 0 where doccod = :1 and docempparcod = :2"),
                          {status, documento, empresa});
    }

    for (const MovimentoBaixa &m : estorno.movimentos) {
        if (m.parcial) {
            contrapoe(documento, empresa, m, agoraEstacao);
        } else {
            ModoEstornoCaixa modo;
            modo.momento = agoraEstacao;
            EstornaMovimentoCaixa(empresa, m.codigo, QStringLiteral("Movimento referente a Estorno no Caixa."), modo);
        }
    }
    ExecutaComValores(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                     "values (:0,:1,:2,now(),:3)"),
                      {empresa, documento, status, CodigoUsuario});
}

void EstornaBaixaReceber(const void *dono, int documento, int empresa, const QDateTime &agoraEstacao)
{
    EstornaBaixas(dono, {{documento, empresa}}, agoraEstacao);
}

void EstornaBaixas(const void *dono, const std::vector<std::pair<int, int>> &documentos,
                   const QDateTime &agoraEstacao, const std::function<void(int)> &aoEstornar)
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
            // All of them before the grouped movement: a partner reversing
            // one of them waits here, not holding it while this waits for
            // the movement.
            BloqueiaDocumentos(empresa, QList<int>(ordem.begin(), ordem.end()));
            for (const int d : ordem)
                EstornaBaixaNaTransacao(d, empresa, agoraEstacao, QString(), grupo);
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
