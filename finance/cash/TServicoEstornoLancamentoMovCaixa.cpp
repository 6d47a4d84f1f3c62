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
    const kv::MovimentoEstornavel m = kv::MovimentoParaEstorno(empresa, movimento);
    ExecutaSQL(QStringLiteral("update cxmvs set cxmvsdhf = now() where cxmvscxmvempparcod = :0 and cxmvscxmvsta = :1 "
                              "and cxmvscxmvcod = :2 "),
               QVariantList{empresa, m.status, movimento});
    ExecutaSQL(QStringLiteral("update cxmv set cxmvtmecod=:0, cxmvsta='X' where cxmvcod=:1 and cxmvempparcod=:2"),
               QVariantList{motivo, movimento, empresa});
    ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,cxmvsdhf,"
                              "cxmvsobs,cxmvsparcod) values (:0,:1,'X',now(),now(),:2,:3)"),
               QVariantList{empresa, movimento, observacao, CodigoUsuario});
}
