/*
 * Enforces the alteration rules for cash movements posted by hand and saves them.
 * ConfereConciliacaoAberta and RecusaAlteracao compare a reconciliation day with the register's
 * last closing, and RecusaAlteracao also refuses transfers, document money and reconciled
 * movements. GravaLancamentoManual locks the stored movement and then its registers in ascending
 * code order, and reads the stored state again. It then applies the query's cached row, writes a
 * history row and the remark, and commits. The query's cached updates are cleared only after the
 * commit succeeds.
 */
#include "finance/cash/LancamentoManual.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/DinheiroDocumento.h"
#include "finance/cash/FechamentoCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDateTime>
#include <QVariantList>

#include <algorithm>

namespace {

const QString &mensagemConciliado()
{
    static const QString texto = QStringLiteral("Não é possível alterar movimentos que já foram conciliados!\r\n"
                                                "Se necessário faça o estorno da conciliação.");
    return texto;
}

const QString &mensagemDeDocumento()
{
    static const QString texto = QStringLiteral("Não será permitido alterar o caixa do movimento pois o mesmo pertence "
                                                "a um lançamento de contas pagar/receber.\r\nSe necessário faça o "
                                                "estorno de baixa");
    return texto;
}

} // namespace

namespace kv {

void ConfereConciliacaoAberta(int /*empresa: the register's own company's closings count*/, int caixa,
                              const QDate &conciliacao)
{
    // `empresa` is not read here: only the register's own last closing counts.
    if (UltimoFechamentoCaixa(caixa) >= conciliacao)
        throw Exception(MensagemConciliacaoFechada());
}

QString RecusaAlteracao(const LancamentoManual &lancamento, bool *caixaTravado)
{
    // The flag is reset first, so it reads false for every other refusal and for no refusal.
    if (caixaTravado)
        *caixaTravado = false;
    // A transfer's halves are written together on two registers; altering
    // one alone would leave them disagreeing.
    if (lancamento.sigla.trimmed() == QLatin1String("TR"))
        return QStringLiteral("Não é possível alterar movimentos de transferência entre caixas");
    // The closed day is checked before the document, so a document movement on a closed day gets
    // the closed message and leaves the flag false.
    if (UltimoFechamentoCaixa(lancamento.caixa) >= lancamento.conciliacao)
        return MensagemConciliacaoFechada();
    if (lancamento.deDocumento) {
        if (caixaTravado)
            *caixaTravado = true;
        return mensagemDeDocumento();
    }
    if (lancamento.conciliado)
        return mensagemConciliado();
    return QString();
}

QString TipoPelaConta(int conta)
{
    return RetornaValor(QStringLiteral("select case when conta_tipo in ('E','R') then 'C' else 'D' end from conta "
                                       "where conta_id=:0"),
                        conta)
        .toString();
}

void GravaLancamentoManual(TQuery &query, const void *dono, const QString &observacao, bool observacaoAlterada)
{
    // These come from the query's edited row, so they are the new register and the new
    // reconciliation day.
    const int empresa = query.FieldByName(QStringLiteral("cxmvempparcod"))->AsInteger();
    const int movimento = query.FieldByName(QStringLiteral("cxmvcod"))->AsInteger();
    const int caixa = query.FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger();
    const QDate conciliacao = query.FieldByName(QStringLiteral("cxmv_d_conc"))->AsDate();
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The stored movement first (another workstation may be reversing
        // or reconciling it), then its registers, lower code first.
        int caixaAnterior = 0;
        QDate conciliacaoAnterior;
        // A movement not stored yet has no row, so value(0) is 0 and caixaAnterior stays 0.
        const QVariantList gravado =
            RetornaValor(QStringLiteral("select cxmvcod, cxmvcxcod, cxmv_d_conc, cxmvsta, cxmvcheckdt is not null from "
                                        "cxmv where cxmvempparcod = :0 and cxmvcod = :1 for update"),
                         QVariantList{empresa, movimento})
                .toList();
        if (gravado.value(0).toInt() != 0) {
            // Only status 'B' may be altered.
            if (gravado.value(3).toString().trimmed() != QLatin1String("B"))
                throw Exception(QStringLiteral("Não é possível alterar movimentos estornados."));
            if (gravado.value(4).toBool())
                throw Exception(mensagemConciliado());
            const DonoMovimento dono = DonoDoMovimento(empresa, movimento);
            if (!dono.documentos.isEmpty() || !dono.estornos.empty())
                throw Exception(mensagemDeDocumento());
            caixaAnterior = gravado.value(1).toInt();
            conciliacaoAnterior = gravado.value(2).toDate();
        }
        // Locking the lower code first means two saves that move movements between the same two
        // registers in opposite directions lock in the same order. Example: moving from 7 to 3
        // locks 3 (new day) and then 7 (old day).
        const int primeiro = caixaAnterior > 0 ? std::min(caixa, caixaAnterior) : caixa;
        const int segundo = caixaAnterior > 0 ? std::max(caixa, caixaAnterior) : caixa;
        // The new register is checked against the new day and the old register against the old
        // day.
        auto dia = [&](int c) { return c == caixa ? conciliacao : conciliacaoAnterior; };
        // For a new movement, or one that stays on its register, both values equal caixa and only
        // one lock is taken.
        TravaCaixaParaLancamento(primeiro, dia(primeiro), MensagemConciliacaoFechada());
        if (segundo != primeiro)
            TravaCaixaParaLancamento(segundo, dia(segundo), MensagemConciliacaoFechada());
        // The movement may stay on its register while its day moves.
        if (caixaAnterior == caixa)
            ConfereConciliacaoAberta(empresa, caixa, conciliacaoAnterior);

        // The row is applied only after every lock and check, inside the transaction.
        query.ApplyUpdates();
        // The workstation's clock, not the server's, fills both the start and end times.
        const QDateTime agora = QDateTime::currentDateTime();
        ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,cxmvsdhf,"
                                  "cxmvsobs,cxmvsparcod) values (:0,:1,:2,:3,:4,:5,:6)"),
                   QVariantList{empresa, movimento, query.FieldByName(QStringLiteral("cxmvsta"))->AsString(), agora,
                                agora, QStringLiteral("Lancamento no Caixa"), CodigoUsuario});
        if (observacaoAlterada)
            ExecutaSQL(QStringLiteral("update cxmv set cxmvobs = :0 where cxmvempparcod = :1 and cxmvcod = :2"),
                       QVariantList{observacao, empresa, movimento});
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    // Reached only after a commit. A failure rethrows before this line, leaving the cached row
    // pending for another try.
    query.CommitUpdates();
}

} // namespace kv
