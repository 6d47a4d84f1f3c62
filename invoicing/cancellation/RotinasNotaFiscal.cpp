/*
 * Reads an invoice from the database to answer what other screens ask before they change it: its
 * sales order, whether it is an NF-e, whether it may still change, whether its return credit
 * covers a value, and how long ago a moment was. The two Valida checks show their own warning
 * before returning false, so a caller only has to stop.
 */
#include "invoicing/cancellation/RotinasNotaFiscal.h"

#include "core/Mensagem.h"
#include "core/RotinasDominio.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "core/TipoOpnf.h"

#include <QVariantList>

namespace kv {

// This can be replaced so that the window check runs against a fixed time; by default each call
// asks the server.
std::function<QDateTime()> RelogioCancelamento = [] { return DataHoraServidor(); };

int PedidoNotaFiscal(int nota)
{
    // A supplier return ('DF') gives 0 at once. Otherwise a zero nfpvcod becomes null, so the
    // smallest order on the items is tried next, and 0 ends the chain.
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
    const QString motivo = kv::MotivoNotaFiscalFechada(nota);
    if (motivo.isEmpty())
        return true;
    Mensagem(motivo, 4);
    return false;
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
    // This is positive when momento lies in the past. A momento 30 hours back gives 108000000 ms /
    // 3600000 = 30.0, which is outside the limit. A future momento gives a negative count and
    // passes.
    horas = static_cast<double>(momento.msecsTo(kv::RelogioCancelamento())) / 3600000.0;
    return horas <= limite;
}
