/*
 * Builds the order-search statements of the retail, approval and fiscal coupon screens from the
 * company's settings, works out the sub-total and discount shown after a retail search, and
 * deletes an order through the exclusion dialog. The search statements write the company code and
 * the configured status codes into the text and bind only the order code pattern, as :0.
 * statusConfigurados checks each configured approval status before it is joined in, and
 * filtroRCABusca adds the representative restriction that the retail and fiscal coupon lists
 * share. ExcluiPedidoPV reads the stored status and the order's current holder before it opens the
 * dialog, so a refusal is shown without the dialog, and it reopens the order's dataset afterwards.
 */
#include "sales/orders/BuscaPedidoVarejo.h"

#include "core/Mensagem.h"
#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFormExc.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/Forms.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/CicloPedido.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QRegularExpression>
#include <QVariantList>

namespace buscapedidovarejo {

// The statuses of confpvstadisp ("'AP','AA'"), each checked as a plain code
// before it becomes part of the statement; anything else is left out.
QStringList statusConfigurados(const QString &lista)
{
    // One to four letters or digits: "AP" passes, while "A P" or "AP;x" does not, so only a plain
    // code can reach the IN list.
    static const QRegularExpression codigo(QStringLiteral("^[A-Za-z0-9]{1,4}$"));
    QStringList status;
    // SkipEmptyParts drops the gap in "'AP',,'AA'". Each part is then trimmed and unquoted, so
    // "'AP'", " AP " and "AP" all end up as AP.
    for (QString parte : lista.split(u',', Qt::SkipEmptyParts)) {
        parte = parte.trimmed();
        // The size test keeps a lone quote from being cut to a negative length. A part without
        // quotes is tested as it stands.
        if (parte.size() >= 2 && parte.startsWith(u'\'') && parte.endsWith(u'\''))
            parte = parte.mid(1, parte.size() - 2).trimmed();
        if (codigo.match(parte).hasMatch())
            status << QLatin1Char('\'') + parte + QLatin1Char('\'');
    }
    return status;
}

}  // namespace buscapedidovarejo

namespace kv {

using namespace buscapedidovarejo;

// Only the representative's own orders when the company says so and the
// user is one.
static QString filtroRCABusca(int empresa, int funcionario)
{
    // Every value of confvenvispedoutven other than "N" lists all representatives' orders.
    if (TextoConfiguracao("confvenvispedoutven", empresa) != QLatin1String("N"))
        return QString();
    // The employee's own code comes back only when it has a row in rca. A value that converts to 0
    // adds no restriction.
    const int rca = RetornaValor(QStringLiteral("select rcaparcod from rca where rcaparcod=:0"), funcionario).toInt();
    // The code is written into the text as a number. The spaces on both sides keep it apart from
    // the "order by" that follows.
    return rca != 0 ? QStringLiteral(" and pvparcod =") + QString::number(rca) + QLatin1Char(' ') : QString();
}

QString SQLBuscaPedidoECF(int empresa, int funcionario)
{
    // With conf_per_alt_pv_map set to "S", mapped orders ("MP") join "AP" and "AA". The channel is
    // always "BL".
    const QString filtroStatus = TextoConfiguracao("conf_per_alt_pv_map", empresa) == QLatin1String("S")
        ? QStringLiteral("((pvsta='AP')or(pvsta='AA')or(pvsta='MP')) ")
        : QStringLiteral("((pvsta='AP')or(pvsta='AA')) ");
    // Only the code pattern is bound, as :0; the company code is written in as a number.
    return QStringLiteral("select pvcod,pvempparcod,par2.pardes as Cliente,par1.pardes as RCA,pvvt as Valor from pv "
                          "join par as par1  on (pvparcod=par1.parcod) join par as par2 on (pvcliparcod=par2.parcod) "
                          "where cast(pvcod as varchar(254)) like :0 and pvempparcod=")
        + QString::number(empresa) + QStringLiteral(" and ") + filtroStatus + QStringLiteral("and (pvca='BL') ")
        + filtroRCABusca(empresa, funcionario) + QStringLiteral("order by pvcod");
}

QString SQLBuscaPedidoPV(bool aprovacao, int empresa, int funcionario)
{
    const QString codigoEmpresa = QString::number(empresa);
    if (!aprovacao) {
        // In the retail list the switch is confmappv rather than conf_per_alt_pv_map, and "EP" is
        // listed either way.
        const QString filtroStatus =
            TextoConfiguracao("confmappv", empresa) == QLatin1String("S")
                ? QStringLiteral("((pvsta='AP')or(pvsta='AA')or(pvsta='MP')or(pvsta='EP')) ")
                : QStringLiteral("((pvsta='AP')or(pvsta='AA')or(pvsta='EP')) ");
        const QString filtroRCA = filtroRCABusca(empresa, funcionario);
        return QStringLiteral("select pvcod,pvempparcod,par2.pardes as Cliente,pv_apelido as apelido,par1.pardes as "
                              "RCA,pvvt as Valor from pv join par as par1  on (pvparcod=par1.parcod) join par as par2 "
                              "on (pvcliparcod=par2.parcod) where cast(pvcod as varchar(254)) like :0 and pvempparcod=")
               + codigoEmpresa + QStringLiteral(" and ") + filtroStatus + QStringLiteral("and (pvca='BL') ")
               + filtroRCA + QStringLiteral("order by pvcod");
    }
    // The approval list takes the configured statuses and adds "MP" under conf_per_alt_pv_map. Any
    // code that fails the check in statusConfigurados is simply absent.
    QStringList status = statusConfigurados(TextoConfiguracao("confpvstadisp", empresa));
    if (TextoConfiguracao("conf_per_alt_pv_map", empresa) == QLatin1String("S"))
        status << QStringLiteral("'MP'");
    // Nothing configured lists nothing (an empty list would not parse).
    if (status.isEmpty())
        status << QStringLiteral("null");
    // These are inner joins on cli, mun and opnf, so an order whose customer, delivery
    // municipality or operation has no row there is not listed.
    return QStringLiteral("select pvcod,pvempparcod,par2.pardes as Cliente,par1.pardes as RCA,pvsta,pvvt as Valor,"
                          "pvdlanc,opnftopnfcod as tipo,mundes as Cidade, munufsigla as uf  from pv join par as par1  "
                          "on (pvparcod=par1.parcod) join par as par2 on (pvcliparcod=par2.parcod) join cli on "
                          "pvcliparcod=cliparcod join mun on muncod = climuncodent join opnf on opnfcod = pvopnfcod "
                          "where cast(pvcod as varchar(254)) like :0 and pvempparcod=")
           + codigoEmpresa + QStringLiteral(" and ( pvsta in (") + status.join(u',')
           + QStringLiteral(")) and (pvca in ('TA','TP','AV','CC','BL')) order by pvcod");
}

QStringList StatusCoresBuscaPV()
{
    return {QStringLiteral("AP"), QStringLiteral("CA"), QStringLiteral("AA")};
}

Decimal SubtotalPedidoPV(int pedido, int empresa, const QString &status)
{
    // By company too: each company numbers its orders from 1, so a code
    // alone may add another company's items.
    const QString quantidade = StatusReservaEstoque(status) ? QStringLiteral("pviqtdeate") : QStringLiteral("pviqtde");
    // %1 is one of two fixed column names and never user text. Order and company are bound. With a
    // reservation status this gives sum(pvivv*pviqtdeate).
    return ValorDecimal(RetornaValor(QStringLiteral("select sum(pvivv*%1) as soma from pvi where pvipvcod = :0 and "
                                                    "pvipvempparcod = :1")
                                         .arg(quantidade),
                                     QVariantList{pedido, empresa}));
}

QString PercentualDescontoBuscaPV(const Decimal &valorAtendido, const Decimal &subtotal)
{
    // A zero sub-total would divide by zero, so "0" is returned instead.
    if (subtotal.isZero())
        return QStringLiteral("0");
    // Example: 90 served of a sub-total of 120 gives 100 - 75 = 25, shown as "25" with no
    // decimals.
    return (Decimal(100) - valorAtendido / subtotal * Decimal(100)).format(u"#,##0");
}

bool ExcluiPedidoPV(QWidget *pai, TDataSource *pedido, const QString &origem)
{
    TDataSet *pv = pedido->DataSet();
    // Code and company come from the current record of the screen's dataset. The status below is
    // read again from the table, not taken from that record.
    const int codigo = pv->FieldByName(QStringLiteral("pvcod"))->AsInteger();
    const int empresa = pv->FieldByName(QStringLiteral("pvempparcod"))->AsInteger();
    // What the exclusion itself will refuse is said before the dialog asks
    // for a reason: the stored status, under the order screen's rights.
    const QString status = RetornaValor(QStringLiteral("select pvsta from pv where pvcod = :0 and pvempparcod = :1"),
                                        QVariantList{codigo, empresa})
                               .toString()
                               .trimmed();
    QString recusa = RecusaExclusaoPedido(status, ModeloPrivAcaoUsuario::AlteraPedidoMapeado(),
                                          ModeloPrivAcaoUsuario::AlteraPedidoMontado());
    // "EX" gets its own message only when RecusaExclusaoPedido has given none.
    if (recusa.isEmpty() && status == QLatin1String("EX"))
        recusa = PedidoJaExcluido();
    if (!recusa.isEmpty()) {
        Mensagem(QStringLiteral("Exclusão Rejeitada. ") + recusa, 8);
        return false;
    }
    // The user's own mark does not keep him out, nor one left by a session
    // that is gone.
    const int titular = UsuarioAlterando(QStringLiteral("pedido"), codigo);
    // A holder code of 0 or less counts as nobody holding the order.
    if (titular > 0 && titular != CodigoUsuario) {
        Mensagem(QStringLiteral("Exclusão Rejeitada. Pedido está sendo manipulado pelo usuário :")
                     + NomeTitularPedido(titular) + QLatin1Char('!'),
                 8);
        return false;
    }
    {
        // The dialog lives in this block, so it is destroyed before the dataset is reopened.
        TFormExc dialogo(pai);
        dialogo.Origem = origem;
        dialogo.Fonte = pedido;
        dialogo.ShowModal();
    }
    // Whether excluded or not, the order is read again (an excluded one
    // shows its new status).
    pv->Close();
    pv->Open();
    // True means the dialog was shown, not that the order was excluded.
    return true;
}

}  // namespace kv
