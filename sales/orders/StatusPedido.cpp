/*
 * Maps the order situation to and from its stored text, tells which statuses and operation kinds
 * hold stock, and gives the SQL lists and order codes the screens use. It also takes and frees the
 * in-use mark on pv, and keeps the status history in pvs by closing one period and opening the
 * next.
 */
#include "sales/orders/StatusPedido.h"

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"

#include <QStringList>
#include <QVariantList>

namespace statuspedido {

const QStringList &textosSituacao()
{
    // The index of each text is its TStatusPedido value, so the list order must follow the enum.
    static const QStringList textos{QStringLiteral("DIGITANDO"), QStringLiteral("APROVADO"),
                                    QStringLiteral("BLOQUEADO")};
    return textos;
}

}  // namespace statuspedido

QString StatusPedidoToStr(int situacao)
{
    // Out-of-range values, negative ones included, give an empty string.
    return situacao >= 0 && situacao < statuspedido::textosSituacao().size()
               ? statuspedido::textosSituacao().at(situacao)
               : QString();
}

int StrToStatusPedido(const QString &texto)
{
    // Compares without regard to case, so "aprovado" gives 1; no match falls back to spDigitando
    // (0).
    for (int i = 0; i < statuspedido::textosSituacao().size(); ++i)
        if (texto.compare(statuspedido::textosSituacao().at(i), Qt::CaseInsensitive) == 0)
            return i;
    return spDigitando;
}

int ClassificaStatusPedido(const QString &status)
{
    const QString s = status.trimmed();
    if (s.isEmpty())
        return spDigitando;
    // Only the exact trimmed "AP" is blocked, so " AP " gives 2, while "AA" or any unknown code
    // gives 1.
    return s == QLatin1String("AP") ? spBloqueado : spAprovado;
}

bool StatusReservaEstoque(const QString &status)
{
    static const QStringList reservam{QStringLiteral("AA"), QStringLiteral("AB"), QStringLiteral("MP"),
                                      QStringLiteral("MT"), QStringLiteral("FN")};
    // Trimming lets a padded status such as "MP " still count as reserving.
    return reservam.contains(status.trimmed());
}

bool PedidoReservaEstoque(const QString &tipoOperacao, const QString &status)
{
    // "C " also counts as the accounting-only kind, so "C " with "AA" reserves nothing.
    return tipoOperacao.trimmed() != QLatin1String("C") && StatusReservaEstoque(status);
}

QString FiltroStatusPedidoAberto()
{
    return QStringLiteral(" ('AA','FN','MT','MP','AB') ");
}

QString FiltroStatusOperacaoPedido(const QString &tipoOperacao, bool possuiItens, int)
{
    // Once items were priced and reserved under an accounting-only operation
    // the order may not move to a managerial one.
    if (possuiItens && tipoOperacao.trimmed() == QLatin1String("C"))
        return QStringLiteral(" ('C','GC') ");
    return QStringLiteral(" ('G','GC','C') ");
}

bool PedidoLivre(int codigo)
{
    return UsuarioAlterando(QStringLiteral("pedido"), codigo) == 0;
}

namespace kv {

bool MarcaPedidoEmUso(int empresa, int codigo, int usuario, bool aceitaPropria, int *titular)
{
    // The check and the mark are one statement: its row count decides. A
    // mark whose holder's session is gone is taken like a free one.
    if (ExisteRegistro(QStringLiteral("update pv set pvusuparcodalterando =:0 where pvcod =:1 and pvempparcod =:2"
                                      " and f_marca_livre(pvusuparcodalterando, pvempparcod, :3) returning pvcod"),
                       QVariantList{usuario, codigo, empresa, aceitaPropria ? usuario : 0}))
        return true;
    // Read in a separate statement, so the holder may already be gone; the filter on a live
    // session then gives 0.
    if (titular)
        *titular = RetornaValor(QStringLiteral("select pvusuparcodalterando from pv where pvcod = :0 and "
                                               "pvempparcod = :1 and pvusuparcodalterando>0 and "
                                               "f_usuario_em_sessao(pvusuparcodalterando, pvempparcod)"),
                                QVariantList{codigo, empresa})
                       .toInt();
    return false;
}

void LiberaPedidoDoUsuario(int pedido, int usuario)
{
    // Only the user's own mark: a screen that merely shows an order someone
    // else is changing must not free it.
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0 where pvcod = :0 and pvempparcod = :1 and "
                              "pvusuparcodalterando = :2"),
               QVariantList{pedido, CodigoEmpresa, usuario});
}

int NovoCodigoPedido()
{
    return RetornaValor(QStringLiteral("select nextval('pv_pvcod_seq')")).toInt();
}

int NovoCodigoPedidoEmpresa(int empresa)
{
    // The company is a number, so the sequence name cannot carry anything else.
    return RetornaValor(QStringLiteral("Select nextval('seq_pv") + QString::number(empresa) + QStringLiteral("')"))
        .toInt();
}

void RegistraStatusPedido(int empresa, int pedido, const QString &statusAnterior, const QString &statusNovo,
                          const QString &observacao, int usuario, int cobranca, int plano)
{
    // An empty previous status (a new order) has no open period to close.
    if (!statusAnterior.trimmed().isEmpty())
        ExecutaSQL(QStringLiteral("update pvs set pvsdhf = now() where pvspvempparcod = :0 and pvspvcod = :1"
                                  " and pvspvsta = :2 and pvsdhf is null"),
                   QVariantList{empresa, pedido, statusAnterior.trimmed()});
    // The period opens with pvsdhf null, which is exactly what the closing update of the next
    // status change looks for.
    ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsdhf,"
                              " pvsobs, pvspvtccod, pvspvppcod) values (:0, :1, :2, :3, now(), null, :4, :5, :6)"),
               QVariantList{empresa, pedido, usuario, statusNovo.trimmed(), observacao, cobranca, plano});
}

}  // namespace kv
