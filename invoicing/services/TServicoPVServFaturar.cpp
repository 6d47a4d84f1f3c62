/*
 * Invoices one saved service invoice through a server function, then effects it at once when its
 * operation's status is 'G'. A service invoice already in status 'FT' is left as it is.
 */
#include "invoicing/services/TServicoPVServFaturar.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "invoicing/services/TServicoPVServEfetivar.h"
#include "platform/db/Exceptions.h"

#include <QVariantList>

TServicoPVServFaturar::TServicoPVServFaturar(int servico) : m_servico(servico)
{
    if (servico == 0)
        throw Exception(QStringLiteral("Informe o código do serviço para faturamento."));
}

void TServicoPVServFaturar::Executar()
{
    const QVariantList situacao =
        RetornaValor(QStringLiteral("select servsta,opnfsta from serv join opnf on opnfcod = servopnfcod "
                                    "where servcod = :0"),
                     m_servico)
            .toList();
    if (situacao.value(0).toString().trimmed() == QLatin1String("FT"))
        return;
    // The server function takes the user, the company, the service invoice and 0. A first column
    // above zero means success, and the fourth column carries the text of a refusal.
    const QVariantList resposta =
        RetornaValor(QStringLiteral("select * from f_realizar_faturamento_nfs(:0,:1,:2,:3,cast(now() as date),now()) "
                                    "limit 1"),
                     QVariantList{CodigoUsuario, CodigoEmpresa, m_servico, 0})
            .toList();
    // The reservation treatment runs for the company even when invoicing was refused, because it
    // comes before the result is checked.
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), CodigoEmpresa);
    if (resposta.value(0).toInt() <= 0)
        throw Exception(QStringLiteral("Erro no Faturamento da Nota de Serviço ") + QString::number(m_servico)
                            + QStringLiteral(" - ") + resposta.value(3).toString());
    // Operation status 'G' is the only case that effects right after invoicing.
    if (situacao.value(1).toString().trimmed() == QLatin1String("G"))
        TServicoPVServEfetivar(m_servico).Executar();
}
