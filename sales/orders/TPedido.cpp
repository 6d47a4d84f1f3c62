/*
 * Reads an order's fiscal operation once, at construction, and later asks the database whether the
 * order may be copied and has the server make the copy. The kind and type stored by the
 * constructor feed PodeSalvarComo together with PossuiReferencia, which queries pv on each call.
 * SalvarComo reads the pv row again just before calling f_pedido_salvar_como with the current
 * user.
 */
#include "sales/orders/TPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TipoOpnf.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

TPedido::TPedido(int pedido, int empresa) : m_pedido(pedido), m_empresa(empresa)
{
    // A missing order gives no value here, so toInt yields 0 and operation 0 goes to CriaTipoOpnf.
    const int operacao = RetornaValor(QStringLiteral("select pvopnfcod from pv where pvcod = :0 and pvempparcod = :1"),
                                      QVariantList{pedido, empresa})
                             .toInt();
    const auto tipo = TipoOpnf::CriaTipoOpnf(operacao);
    m_statusOperacao = tipo->Status;
    m_tipoOperacao = tipo->TipoOperacao;
}

bool TPedido::PossuiReferencia() const
{
    return RetornaValor(QStringLiteral("select pvrefpvcod from pv where pvcod = :0 and pvempparcod = :1 "),
                        QVariantList{m_pedido, m_empresa})
               .toInt() > 0;
}

bool TPedido::PodeSalvarComo() const
{
    static const QStringList vendas{QStringLiteral("VE"), QStringLiteral("VV"), QStringLiteral("VI"),
                                    QStringLiteral("BO")};
    // For example, type "VE" with kind "C" on an order that is a copy gives false. Order code 0
    // gives false in both branches.
    if (vendas.contains(m_tipoOperacao) && m_statusOperacao == QLatin1String("C"))
        return !PossuiReferencia() && m_pedido > 0;
    return m_pedido > 0;
}

QString TPedido::SalvarComo() const
{
    const auto pv = AbreConsulta(QStringLiteral("select * from pv where pvcod = :0 and pvempparcod = :1 "),
                                 QVariantList{m_pedido, m_empresa});
    if (pv->IsEmpty())
        return QStringLiteral("Pedido ") + QString::number(m_pedido) + QStringLiteral(" não encontrado ");
    if (pv->FieldByName(QStringLiteral("pvrefpvcod"))->AsInteger() > 0)
        return QString();
    // The server returns a row read as a list: the new code first, then its text. Missing elements
    // come back as 0 and empty through value().
    const QVariantList copia = RetornaValor(QStringLiteral("select * from f_pedido_salvar_como(:0,:1)"),
                                            QVariantList{m_pedido, CodigoUsuario})
                                   .toList();
    const int novo = copia.value(0).toInt();
    if (novo <= 0)
        return QString();
    return copia.value(1).toString() + QStringLiteral(" - Novo pedido: ") + QString::number(novo);
}
