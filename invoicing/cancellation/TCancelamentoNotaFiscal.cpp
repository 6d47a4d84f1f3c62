/*
 * Cancels one invoice in two steps: a validator's check, then the server function f_cancelar_nf.
 * The validator is built lazily by a virtual factory that the NF-e class overrides. Executar runs
 * Validar, which runs Inicializar first, so the validator exists whichever entry is used.
 */
#include "invoicing/cancellation/TCancelamentoNotaFiscal.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TipoOpnf.h"
#include "invoicing/cancellation/TValidadorCancelamentoNotaFiscal.h"
#include "platform/db/Exceptions.h"

#include <QVariantList>

// The invoice's operation is loaded once, here, from its nfopnfcod.
TCancelamentoNotaFiscal::TCancelamentoNotaFiscal(int nota, int empresa, const QString &motivo, bool controlaLote)
    : m_nota(nota), m_empresa(empresa), m_motivo(motivo), m_controlaLote(controlaLote),
      m_operacao(TipoOpnf::CriaTipoOpnf(
          RetornaValor(QStringLiteral("select nfopnfcod from nf where nfcod = :0"), nota).toInt()))
{
}

TCancelamentoNotaFiscal::~TCancelamentoNotaFiscal() = default;

void TCancelamentoNotaFiscal::Inicializar()
{
    // This is not done in the constructor, because a virtual call made there would reach this
    // class's factory and never a derived one's.
    if (!m_validador)
        m_validador = CriarValidador(m_nota, m_empresa);
}

std::unique_ptr<TValidadorCancelamentoNotaFiscal> TCancelamentoNotaFiscal::CriarValidador(int nota, int empresa)
{
    return std::make_unique<TValidadorCancelamentoNotaFiscal>(nota, empresa);
}

void TCancelamentoNotaFiscal::Validar()
{
    Inicializar();
    m_validador->ValidarCancelamento();
}

void TCancelamentoNotaFiscal::Executar()
{
    try {
        Validar();
        CancelarNoServidor();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao cancelar Nota Fiscal Código: ") + QString::number(m_nota)
                        + QStringLiteral("\r\n") + e.Message());
    }
}

void TCancelamentoNotaFiscal::CancelarNoServidor()
{
    // Sends the invoice code and the session user's code to the server.
    kv::GravaRetornando(QStringLiteral("o cancelamento da nota fiscal"),
                        QStringLiteral("select * from f_cancelar_nf(:0, :1)"), QVariantList{m_nota, CodigoUsuario});
}

std::unique_ptr<TValidadorCancelamentoNotaFiscal> TCancelamentoNotaFiscalEletronica::CriarValidador(int nota,
                                                                                                   int empresa)
{
    return std::make_unique<TValidadorCancelamentoNotaFiscalEletronica>(nota, empresa);
}
