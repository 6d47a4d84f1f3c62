#include "counter/coupon/CancelamentoECF.h"

#include "core/SqlHelpers.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QDateTime>

#include <cstdlib>

void TValidadorCancelamentoECF::ValidarCancelamento()
{
    TValidadorCancelamentoNotaFiscal::ValidarCancelamento();
    ValidarLimiteTempo();
}

void TValidadorCancelamentoECF::ValidarLimiteTempo()
{
    const QDateTime emissao =
        RetornaValor(QStringLiteral("select nfcadhorario from nf where nfcod = :0 "), Nota()).toDateTime();
    const QDateTime agora = kv::RelogioCancelamento();
    // Whole hours either way; an invoice without its issue time counts as
    // issued now.
    const qint64 horas = emissao.isValid() ? std::llabs(emissao.secsTo(agora)) / 3600 : 0;
    if (horas <= LimiteHoras)
        return;
    throw Exception(QStringLiteral("Esse Cupom não pode ser cancelado pois ultrapassou o limite de tempo para "
                                   "cancelamento.\r\nDt. Cupom: ")
                    + emissao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral("\r\nDiferença:")
                    + kv::Decimal(static_cast<long long>(horas)).format(u"#,##0")
                    + QStringLiteral(" hora(s).\r\nLimite   : ") + kv::Decimal(LimiteHoras).format(u"#,##0")
                    + QStringLiteral(" hora(s)."));
}

std::unique_ptr<TValidadorCancelamentoNotaFiscal> TCancelamentoECF::CriarValidador(int nota, int empresa)
{
    return std::make_unique<TValidadorCancelamentoECF>(nota, empresa);
}

std::unique_ptr<TCancelamentoNotaFiscal> TGerenteCancelamentoECF::CriarCancelamento(int nota, int empresa,
                                                                                   const QString &motivo,
                                                                                   bool controlaLote)
{
    return std::make_unique<TCancelamentoECF>(nota, empresa, motivo, controlaLote);
}
