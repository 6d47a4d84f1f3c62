/*
 * Drives the cancellation of one invoice. The constructor reads the invoice's company, its sales
 * order, the company's lot-control flag and the operation type, and it builds a TPedido for that
 * order. Validar and Executar both call Inicializar first, which creates the cancellation once
 * through the virtual CriarCancelamento. Executar locks the rows, runs each cancellation and
 * excludes the order inside one transaction, rolling back and rethrowing on any exception.
 * Afterwards PodeDisponibilizarPedido and DisponibilizarPedido act on the TPedido, and the
 * resulting text is kept for TextoPedidoDisponibilizado.
 */
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TipoOpnf.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/cancellation/TCancelamentoNotaFiscal.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/TPedido.h"

#include <QVariantList>

// Initialisers run in the order the fields are declared. m_empresa therefore precedes
// m_controlaLote and m_ordem, which both read it, and reordering the fields would feed them an
// unset company. The lot flag is true only when the conf value, once trimmed, equals "S".
TGerenteCancelamentoNotaFiscal::TGerenteCancelamentoNotaFiscal(int nota, const QString &motivo)
    : m_nota(nota),
      m_empresa(RetornaValor(QStringLiteral("select nfempparcod from nf where nfcod = :0"), nota).toInt()),
      m_pedido(kv::PedidoNotaFiscal(nota)),
      m_motivo(motivo),
      m_controlaLote(RetornaValor(QStringLiteral("select conf_usa_controledelote from conf where confempparcod =:0 "),
                                  m_empresa)
                         .toString()
                         .trimmed()
                     == QLatin1String("S")),
      m_operacao(TipoOpnf::CriaTipoOpnf(
          RetornaValor(QStringLiteral("select nfopnfcod from nf where nfcod = :0"), nota).toInt())),
      m_ordem(std::make_unique<TPedido>(m_pedido, m_empresa))
{
}

TGerenteCancelamentoNotaFiscal::~TGerenteCancelamentoNotaFiscal() = default;

void TGerenteCancelamentoNotaFiscal::Inicializar()
{
    // The guard makes repeated calls no-ops, so Validar followed by Executar works on the same
    // cancellation object.
    if (!m_cancelamentos.empty())
        return;
    auto c = CriarCancelamento(m_nota, m_empresa, m_motivo, m_controlaLote);
    c->Inicializar();
    m_cancelamentos.push_back(std::move(c));
}

std::unique_ptr<TCancelamentoNotaFiscal> TGerenteCancelamentoNotaFiscal::CriarCancelamento(int nota, int empresa,
                                                                                          const QString &motivo,
                                                                                          bool controlaLote)
{
    return std::make_unique<TCancelamentoNotaFiscal>(nota, empresa, motivo, controlaLote);
}

void TGerenteCancelamentoNotaFiscal::Validar()
{
    Inicializar();
    for (const auto &c : m_cancelamentos)
        c->Validar();
}

bool TGerenteCancelamentoNotaFiscal::Executar()
{
    Inicializar();
    // Returns false without opening a transaction when no cancellation exists.
    if (m_cancelamentos.empty())
        return false;
    TControleTransacao::IniciarTransacao(this);
    try {
        // The customer's and the order's rows before the invoice's and the
        // stock's, the order every save of an order takes them in.
        if (m_pedido > 0) {
            // The order is bound as :0 and the company as :1 in both locking queries.
            const QVariantList pedido{m_pedido, m_empresa};
            RetornaValor(QStringLiteral("select cliparcod from cli join pv on pvcliparcod = cliparcod where pvcod = :0 "
                                        "and pvempparcod = :1 for update of cli"),
                         pedido);
            RetornaValor(QStringLiteral("select pvcod from pv where pvcod = :0 and pvempparcod = :1 for update"), pedido);
        }
        // Two workstations cancelling one invoice: the second waits here
        // until the first ends, and its checks below then read the status
        // the first left.
        for (const auto &c : m_cancelamentos)
            RetornaValor(QStringLiteral("select nfsta from nf where nfcod = :0 for update"), c->Nota());
        for (const auto &c : m_cancelamentos)
            c->Executar();
        // The order is excluded after the cancellations and inside the same transaction, so a
        // refusal here also undoes them.
        ExcluirPedido();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    return true;
}

void TGerenteCancelamentoNotaFiscal::ExcluirPedido()
{
    // An invoice without an order (code 0 or less) has nothing to exclude.
    if (m_pedido <= 0)
        return;
    // The order of a cancelled invoice is excluded although it is invoiced;
    // a refusal (another user holds it) undoes the whole cancellation.
    const QString recusa = ExcluiPedido(m_pedido, m_empresa, 0, QString(), true);
    if (!recusa.isEmpty())
        throw Exception(recusa);
}

bool TGerenteCancelamentoNotaFiscal::PodeDisponibilizarPedido() const
{
    // Both calls delegate to the TPedido built from the invoice's order and company.
    return m_ordem->PodeSalvarComo();
}

void TGerenteCancelamentoNotaFiscal::DisponibilizarPedido()
{
    m_textoPedido = m_ordem->SalvarComo();
}

// The electronic manager differs from the base only in the cancellation object it creates.
std::unique_ptr<TCancelamentoNotaFiscal> TGerenteCancelamentoNotaFiscalEletronica::CriarCancelamento(
    int nota, int empresa, const QString &motivo, bool controlaLote)
{
    return std::make_unique<TCancelamentoNotaFiscalEletronica>(nota, empresa, motivo, controlaLote);
}
