/*
 * Marks cash movements (cxmv) as reconciled, undoes their reconciliation, or reconciles them
 * against a bank-statement line, each as one set-based update. Each public command hands
 * emTransacao a step that locks the registers involved in ascending code order through
 * travaCaixas, binds the movement keys as a VALUES list, and returns the number of rows its update
 * changed. emTransacao commits only when that count equals the number of movements given;
 * otherwise it rolls back and raises the changed-meanwhile message. ConciliaComExtrato first reads
 * the statement line and checks each register's last closing before its update.
 */
#include "finance/cash/ConciliacaoCaixa.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/FechamentoCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace {

using kv::MovimentoConciliacao;

// The registers, lower code first, so that two commands lock them in one
// order.
QList<int> caixasEmOrdem(const QList<MovimentoConciliacao> &movimentos, int outro = 0)
{
    // A set drops repeated registers, so each is locked once; movements on 7, 3, 7 with outro 5
    // give 3, 5, 7.
    QSet<int> vistos;
    for (const MovimentoConciliacao &m : movimentos)
        vistos.insert(m.caixa);
    // An outro of 0 or less adds nothing.
    if (outro > 0)
        vistos.insert(outro);
    QList<int> caixas(vistos.begin(), vistos.end());
    std::sort(caixas.begin(), caixas.end());
    return caixas;
}

void travaCaixas(const QList<MovimentoConciliacao> &movimentos, int outro = 0)
{
    // One shared lock per register, taken in ascending order.
    for (const int caixa : caixasEmOrdem(movimentos, outro))
        kv::TravaCaixaCompartilhado(caixa);
}

// "(values (:n, :m), ...)" of the movements' keys, each pair of values
// appended in order.
QString chaves(const QList<MovimentoConciliacao> &movimentos, QVariantList &valores)
{
    QStringList grupos;
    for (const MovimentoConciliacao &m : movimentos) {
        // ParametroSQL appends the value to `valores` and returns its placeholder, so the keys
        // continue after any values already there.
        const QString movimento = kv::ParametroSQL(valores, m.movimento);
        const QString empresa = kv::ParametroSQL(valores, m.empresa);
        grupos << QLatin1Char('(') + movimento + QStringLiteral(", ") + empresa + QLatin1Char(')');
    }
    return QStringLiteral("(values ") + grupos.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Runs the command in one transaction owned by `dono`: every movement must
// be changed, or nothing is.
void emTransacao(const void *dono, const QList<MovimentoConciliacao> &movimentos, const std::function<qint64()> &passo)
{
    // An empty selection returns without opening a transaction or writing anything.
    if (movimentos.isEmpty())
        return;
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The step's row count must match the selection: of three movements, if another user
        // reconciled one meanwhile, only two rows change, so this throws and the rollback undoes
        // the other two.
        if (passo() != movimentos.size())
            throw Exception(kv::MensagemConciliacaoAlterada());
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace

namespace kv {

QString MensagemConciliacaoAlterada()
{
    return QStringLiteral("A conciliação de um ou mais movimentos selecionados foi alterada por outro usuário "
                          "(ou o movimento foi estornado).\r\nNada foi gravado: selecione os movimentos novamente.");
}

void ConciliaMovimentos(const void *dono, const QList<MovimentoConciliacao> &movimentos, const QDateTime &momento,
                        int usuario)
{
    emTransacao(dono, movimentos, [&] {
        travaCaixas(movimentos);
        QVariantList valores;
        // momento and usuario take the first placeholders, before the keys that chaves appends.
        QString sql = QStringLiteral("update cxmv as c set cxmvcheckdt = ") + ParametroSQL(valores, momento);
        sql += QStringLiteral(", cxmvcheckusuparcod = ") + ParametroSQL(valores, usuario);
        sql += QStringLiteral(" from ") + chaves(movimentos, valores);
        // Only movements with status 'B' not yet reconciled match, so one changed meanwhile makes
        // the count fall short.
        sql += QStringLiteral(" as v(cxmvcod, cxmvempparcod) where c.cxmvcod = v.cxmvcod and c.cxmvempparcod = "
                              "v.cxmvempparcod and c.cxmvsta = 'B' and c.cxmvcheckdt is null");
        return kv::ExecutaComValores(sql, valores);
    });
}

void DesconciliaMovimentos(const void *dono, const QList<MovimentoConciliacao> &movimentos)
{
    emTransacao(dono, movimentos, [&] {
        travaCaixas(movimentos);
        QVariantList valores;
        // Also clears the statement-line link; only reconciled 'B' movements match.
        const QString sql = QStringLiteral("update cxmv as c set cxmvcheckdt = null, cxmvcheckusuparcod = null, "
                                           "cxmvcxmvofxcod = null from ") +
                            chaves(movimentos, valores) +
                            QStringLiteral(" as v(cxmvcod, cxmvempparcod) where c.cxmvcod = v.cxmvcod and "
                                           "c.cxmvempparcod = v.cxmvempparcod and c.cxmvsta = 'B' and c.cxmvcheckdt "
                                           "is not null");
        return kv::ExecutaComValores(sql, valores);
    });
}

void ConciliaComExtrato(const void *dono, const QList<MovimentoConciliacao> &movimentos, int linha,
                        const QDateTime &momento, int usuario)
{
    emTransacao(dono, movimentos, [&]() -> qint64 {
        // The line's register and posting day; a missing line yields register 0 here and is
        // refused as changed.
        const QVariantList dadosLinha =
            RetornaValor(QStringLiteral("select cxmvofxcxcod, cast(cxmvofxdtposted as date) from cxmvofx where "
                                        "cxmvofxcod = :0"),
                         linha)
                .toList();
        const int caixaLinha = dadosLinha.value(0).toInt();
        if (caixaLinha <= 0)
            throw Exception(MensagemConciliacaoAlterada());
        // The line's register is locked together with the movements', in the same ascending order.
        travaCaixas(movimentos, caixaLinha);
        // Under the locks: each register's last closing of each company
        // against the earliest of the line's day and the movements' days.
        const QDate diaLinha = dadosLinha.value(1).toDate();
        QVariantList valores;
        // One row per register and company, with the earliest current reconciliation day among the
        // selected movements.
        const QString dias = QStringLiteral("select c.cxmvcxcod, c.cxmvempparcod, min(c.cxmv_d_conc) from cxmv c join ") +
                             chaves(movimentos, valores) +
                             QStringLiteral(" as v(cxmvcod, cxmvempparcod) on c.cxmvcod = v.cxmvcod and c.cxmvempparcod "
                                            "= v.cxmvempparcod group by c.cxmvcxcod, c.cxmvempparcod");
        auto registros = AbreConsulta(dias, valores);
        for (; !registros->Eof(); registros->Next()) {
            const int caixa = registros->Fields()[0]->AsInteger();
            const QDate diaMovimento = registros->Fields()[2]->AsDate();
            QDate dia = diaLinha;
            // The movement's day counts only when valid, after 1500-01-01 and earlier than the
            // line's: with line day 10, movement day 8 and last closing on day 9, dia is 8, and 8
            // <= 9 refuses.
            if (diaMovimento.isValid() && diaMovimento > QDate(1500, 1, 1) && diaMovimento < dia)
                dia = diaMovimento;
            if (dia <= UltimoFechamentoCaixa(caixa))
                throw Exception(MensagemConciliacaoFechada());
        }

        // Discards the check's values; the update numbers its own placeholders from the start.
        valores.clear();
        QString sql = QStringLiteral("update cxmv as c set cxmvcheckdt = ") + ParametroSQL(valores, momento);
        sql += QStringLiteral(", cxmvcheckusuparcod = ") + ParametroSQL(valores, usuario);
        sql += QStringLiteral(", cxmv_d_conc = o.cxmvofxdtposted, cxmvcxmvofxcod = o.cxmvofxcod from ");
        QStringList grupos;
        for (const MovimentoConciliacao &m : movimentos) {
            const QString movimento = ParametroSQL(valores, m.movimento);
            const QString empresa = ParametroSQL(valores, m.empresa);
            // The line's code is bound once per movement, so each VALUES row joins cxmvofx.
            const QString ofx = ParametroSQL(valores, linha);
            grupos << QStringLiteral("(%1, %2, %3)").arg(movimento, empresa, ofx);
        }
        // A movement listed on a register other than the line's matches no row, so the count falls
        // short and nothing is written; cxmv_d_conc takes the line's posting time.
        sql += QStringLiteral("(values ") + grupos.join(QStringLiteral(", ")) +
               QStringLiteral(") as v(cxmvcod, cxmvempparcod, ofxcod) inner join cxmvofx as o on o.cxmvofxcod = "
                              "v.ofxcod where c.cxmvcod = v.cxmvcod and c.cxmvempparcod = v.cxmvempparcod and "
                              "c.cxmvsta = 'B' and c.cxmvcheckdt is null and c.cxmvcxcod = o.cxmvofxcxcod");
        return kv::ExecutaComValores(sql, valores);
    });
}

} // namespace kv
