#include "ecf/component/FormaPagamentoCobranca.h"

#include "ecf/component/TRURoECF.h"

namespace kv {

QString FormaPagamentoCobranca(TRURoECF &ecf, const QString &descricaoTipoCobranca)
{
    QString descricao = descricaoTipoCobranca.left(15);
    TRURoECFFormaPagamento *fpg = ecf.AchaFPGDescricao(descricao);
    if (!fpg || fpg->Indice.isEmpty()) {
        ecf.ProgramaFormaPagamento(descricao, true);
        fpg = ecf.AchaFPGDescricao(descricao);
    }
    return fpg ? fpg->Indice : QString();
}

} // namespace kv
