#include "counter/coupon/CancelamentoECF.h"

#include "core/SqlHelpers.h"
#include "ecf/base/TextoECF.h"
#include "finance/receivables/EstornoBaixaReceber.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDateTime>
#include <QVariantList>

#include <cstdlib>

namespace {

// A refusal of the reversal by its rules (the program's own, or a rule of
// the server raised as such), as against a failure to carry it out (a
// lost connection, a write the database could not make).
bool recusaDoEstorno(const std::exception &e)
{
    if (const auto *servidor = dynamic_cast<const EDBEngineError *>(&e))
        return servidor->SqlState() == QLatin1String("P0001");
    return dynamic_cast<const Exception *>(&e) && !dynamic_cast<const EDatabaseError *>(&e);
}

} // namespace

TValidadorCancelamentoECF::TValidadorCancelamentoECF(int nota, int empresa, bool cupomCancelado)
    : TValidadorCancelamentoNotaFiscal(nota, empresa), m_cupomCancelado(cupomCancelado)
{
}

void TValidadorCancelamentoECF::ValidarCancelamento()
{
    TValidadorCancelamentoNotaFiscal::ValidarCancelamento();
    if (!m_cupomCancelado)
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

TCancelamentoECF::TCancelamentoECF(int nota, int empresa, const QString &motivo, bool controlaLote,
                                   bool cupomCancelado)
    : TCancelamentoNotaFiscal(nota, empresa, motivo, controlaLote), m_cupomCancelado(cupomCancelado)
{
}

std::unique_ptr<TValidadorCancelamentoNotaFiscal> TCancelamentoECF::CriarValidador(int nota, int empresa)
{
    return std::make_unique<TValidadorCancelamentoECF>(nota, empresa, m_cupomCancelado);
}

void TCancelamentoECF::CancelarNoServidor()
{
    // The documents the cash desk wrote off for the sale's instalments, in
    // code order (the order every write-off locks them in): each given back
    // as its write-off found it and its cash movement cancelled, by the
    // receivables' own reversal, so that the server then cancels them with
    // the instalments and the cash no longer counts the sale.
    const auto baixados = AbreConsulta(
        QStringLiteral("select distinct d.doccod, d.docempparcod from cpr join cprpg on cprpgcprempparcod = "
                       "cprempparcod and cprpgcprcod = cprcod join cde on cdecprpgcprempparcod = cprpgcprempparcod "
                       "and cdecprpgcprcod = cprpgcprcod and cdecprpgcod = cprpgcod join doc d on d.docempparcod = "
                       "cdecprpgcprempparcod and d.doccod = cdedoccod where cprnfcod = :0 and cprempparcod = :1 and "
                       "coalesce(cprpgsta, 'A') in ('A', 'E') and trim(d.docsta) = 'BA' order by d.docempparcod, "
                       "d.doccod"),
        QVariantList{Nota(), Empresa()});
    if (!baixados->IsEmpty()) {
        const QDateTime agora = DataHoraServidor();
        try {
            for (baixados->First(); !baixados->Eof(); baixados->Next())
                kv::EstornaBaixaNaTransacao(baixados->FieldByName(QStringLiteral("doccod"))->AsInteger(),
                                            baixados->FieldByName(QStringLiteral("docempparcod"))->AsInteger(), agora,
                                            QStringLiteral("C"));
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            const QString motivo = MensagemDeECF(e);
            if (recusaDoEstorno(e))
                throw Exception(QStringLiteral("O recebimento da venda não pode ser estornado com a nota:\r\n") + motivo
                                + QStringLiteral("\r\nResolva isso primeiro no financeiro (o fechamento do caixa, ou a "
                                                 "baixa do documento) e cancele de novo."));
            // The cancellation's transaction is rolled back by its manager.
            throw Exception(QStringLiteral("O cancelamento falhou ao estornar o recebimento da venda, e nada foi "
                                           "alterado:\r\n")
                            + motivo + QStringLiteral("\r\nTente cancelar de novo."));
        }
    }
    TCancelamentoNotaFiscal::CancelarNoServidor();
}

TGerenteCancelamentoECF::TGerenteCancelamentoECF(int nota, const QString &motivo, bool cupomCancelado)
    : TGerenteCancelamentoNotaFiscal(nota, motivo), m_cupomCancelado(cupomCancelado)
{
}

std::unique_ptr<TCancelamentoNotaFiscal> TGerenteCancelamentoECF::CriarCancelamento(int nota, int empresa,
                                                                                   const QString &motivo,
                                                                                   bool controlaLote)
{
    return std::make_unique<TCancelamentoECF>(nota, empresa, motivo, controlaLote, m_cupomCancelado);
}
