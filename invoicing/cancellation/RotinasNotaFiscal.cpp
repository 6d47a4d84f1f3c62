#include "invoicing/cancellation/RotinasNotaFiscal.h"

#include "core/Mensagem.h"
#include "core/RotinasDominio.h"
#include "core/SqlHelpers.h"
#include "core/TipoOpnf.h"

#include <QVariantList>

namespace kv {

std::function<QDateTime()> RelogioCancelamento = [] { return DataHoraServidor(); };

int PedidoNotaFiscal(int nota)
{
    return RetornaValor(QStringLiteral("select case when upper(trim(coalesce(opnftopnfcod, ''))) = 'DF' then 0 else "
                                       "coalesce(nullif(nfpvcod, 0), (select min(nfippcod) from nfi where nfinfcod = "
                                       "nfcod), 0) end from nf left join opnf on opnfcod = nfopnfcod where nfcod =:0 "
                                       "limit 1"),
                        nota)
        .toInt();
}

} // namespace kv

bool EhNotaFiscalEletronica(const TipoOpnf &operacao, int empresa)
{
    return EmiteNFe(operacao.Status, operacao.Especie, empresa);
}

bool ValidaAlteracaoNotaFiscal(int nota)
{
    const QVariantList nf =
        RetornaValor(QStringLiteral("select nfopnfcod,nfempparcod from nf where nfcod =:0"), nota).toList();
    const auto operacao = TipoOpnf::CriaTipoOpnf(nf.value(0).toInt());
    if (!EhNotaFiscalEletronica(*operacao, nf.value(1).toInt()))
        return true;
    const QVariantList protocolos =
        RetornaValor(QStringLiteral("select nfe_infprot_nprot          ,nfe_infcanc_nprot         ,nfe_infinut_nprot  "
                                    "       ,nfe_infdeneg_nprot from nfe where nfenfcod = :0"),
                     nota)
            .toList();
    static const char *const mensagens[] = {
        "Não é possível alterar a nota.\r\nEssa nota já foi enviada para receita.",
        "Não é possível alterar a nota.\r\nEssa nota já foi cancelada na receita.",
        "Não é possível alterar a nota.\r\nEssa nota já foi inutilizada na receita.",
        "Não é possível alterar a nota.\r\nEssa nota já foi denegada receita.",
    };
    for (int i = 0; i < 4; ++i) {
        if (!protocolos.value(i).toString().trimmed().isEmpty()) {
            Mensagem(QString::fromUtf8(mensagens[i]), 4);
            return false;
        }
    }
    return true;
}

bool ValidaCreditoDevolucaoCancelamento(int nota, const kv::Decimal &valor)
{
    kv::Decimal credito;
    kv::Decimal::fromVariant(RetornaValor(QStringLiteral("select nfvlcreddevol from nf where nfcod = :0"), nota),
                             &credito);
    if (credito >= valor)
        return true;
    Mensagem(QStringLiteral("Não é possível cancelar essa nota pois o valor da mesma já foi utilizado no abatimento na "
                            "efetivação de carregamento.\r\nVl Cred. Devolução: ")
                 + credito.format(u"#,##0.00") + QStringLiteral("\r\nVl Nota Fiscal    : ")
                 + valor.format(u"#,##0.00"),
             4);
    return false;
}

bool DentroPrazoCancelamento(int &limite, double &horas, const QDateTime &momento)
{
    limite = 24;
    horas = static_cast<double>(momento.msecsTo(kv::RelogioCancelamento())) / 3600000.0;
    return horas <= limite;
}
