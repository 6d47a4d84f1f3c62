/*
 * Returns the printer's payment-form index for a collection type, matched by the first 15
 * characters of its description. A form that is missing, or has an empty index, is programmed once
 * as allowing linked coupons and then looked up again.
 */
#include "ecf/component/FormaPagamentoCobranca.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/component/TRURoECF.h"

namespace kv {

QString FormaPagamentoCobranca(TRURoECF &ecf, const QString &descricaoTipoCobranca)
{
    QString descricao = descricaoTipoCobranca.left(15);
    // An empty text would name no form at all, not the printer's first one.
    if (descricao.trimmed().isEmpty())
        throw ERURoECFErro(QStringLiteral("O tipo de cobrança não tem descrição: ela dá o nome da forma de pagamento "
                                          "do cupom."));
    TRURoECFFormaPagamento *fpg = ecf.AchaFPGDescricao(descricao);
    // A form with an empty index counts as absent and is programmed too. The second lookup
    // replaces the first pointer, which is null when the form did not exist.
    if (!fpg || fpg->Indice.isEmpty()) {
        ecf.ProgramaFormaPagamento(descricao, true);
        fpg = ecf.AchaFPGDescricao(descricao);
    }
    if (!fpg || fpg->Indice.trimmed().isEmpty())
        throw ERURoECFErro(
            QStringLiteral("A impressora não tem a forma de pagamento \"%1\" e não a programou.").arg(descricao.trimmed()));
    return fpg->Indice;
}

} // namespace kv
