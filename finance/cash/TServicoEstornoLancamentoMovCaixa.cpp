#include "finance/cash/TServicoEstornoLancamentoMovCaixa.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/cash/EstornoCaixa.h"

#include <QVariantList>

#include <algorithm>

void TServicoEstornoLancamentoMovCaixa::Estornar(int empresa, int movimento, const QString &observacao, int motivo)
{
    TControleTransacao::IniciarTransacao(this);
    try {
        int par = 0;
        if (RetornaValor(QStringLiteral("select tcxmvsigla from tcxmv join cxmv on cxmvtcxmvcod = tcxmvcod where "
                                        "cxmvempparcod=:0 and cxmvcod=:1"),
                         QVariantList{empresa, movimento})
                .toString()
                .trimmed()
            == QLatin1String("TR"))
            par = RetornaValor(QStringLiteral("select cxmvdoccod from cxmv where cxmvempparcod=:0 and cxmvcod=:1"),
                               QVariantList{empresa, movimento})
                      .toInt();
        if (par > 0) {
            // Both halves locked lower code first: two workstations
            // reversing the two halves at once wait for each other instead
            // of each holding one half.
            kv::BloqueiaMovimentoCaixa(empresa, std::min(movimento, par));
            kv::BloqueiaMovimentoCaixa(empresa, std::max(movimento, par));
        }
        EstornarMovimento(empresa, movimento, observacao, motivo);
        // A half reversed before on its own stays as it is.
        if (par > 0 && kv::BloqueiaMovimentoCaixa(empresa, par).status == QLatin1String("B"))
            EstornarMovimento(empresa, par,
                              observacao + QStringLiteral(" Estornado automaticamente pelo estorno do movimento: ")
                                  + QString::number(movimento),
                              motivo);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

void TServicoEstornoLancamentoMovCaixa::EstornarMovimento(int empresa, int movimento, const QString &observacao,
                                                          int motivo)
{
    kv::MovimentoParaEstorno(empresa, movimento);
    kv::ModoEstornoCaixa modo;
    modo.motivo = motivo;
    kv::EstornaMovimentoCaixa(empresa, movimento, observacao, modo);
}
