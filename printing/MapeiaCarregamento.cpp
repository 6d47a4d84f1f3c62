/*
 * Prints a loading's separation map again and marks the loading and its orders as mapped, all in
 * one transaction on vuzov. MapeiaCarregamento reads the company's map layout from conf. Codes 5
 * to 10 go to ImprimeMapaSeparacaoRelatorio, which fills the globals CarregamentosMapa,
 * PedidosMapa and SQLMapa and then runs the map module's report. The other codes go to the text
 * printers through ImprimeLayoutTexto, after the user picks a printer. MarcaCarregamentoMapeado
 * then locks the loadings, writes their 'MP' status and history once, and moves each open order
 * through MudaStatusPedido. Refusals and deferred notices are shown only after the transaction
 * ends.
 */
#include "printing/MapeiaCarregamento.h"

#include "core/ComponentesDiversos.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFormAguarde.h"
#include "logistics/maps/DesenhoRave.h"
#include "logistics/maps/TDMMapa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/MapaSeparacaoTexto.h"
#include "printing/SaidaMapa.h"
#include "printing/TDMImpressao.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/StatusPedido.h"

#include <QStringList>

#include <memory>

namespace {

// The codes as a literal list for the report statements, whose handlers open
// them without parameters; the codes are whole numbers already.
QString ListaLiteral(const QVariantList &codigos)
{
    // An empty list becomes null, so the statement's "pvcarcod in (null)" matches no row and the
    // text never ends in "in ()". Codes 7 and 9 give "7,9".
    if (codigos.isEmpty())
        return QStringLiteral("null");
    QStringList partes;
    for (const QVariant &c : codigos)
        partes << QString::number(c.toLongLong());
    return partes.join(u',');
}

// The company's parameter first, the codes after it; the statements name
// them in that order.
QVariantList ComEmpresa(const QVariantList &codigos)
{
    // Codes [1520] give [CodigoEmpresa, 1520]. The company binds to :0 and the codes follow it
    // from :1.
    QVariantList params{CodigoEmpresa};
    params += codigos;
    return params;
}

void ImprimeLayoutTexto(int layout, int carregamento, const QString &carregamentos, const QString &pedidos,
                        const QString &porta)
{
    const int empresa = CodigoEmpresa;
    switch (layout) {
    // Only code 0 sets the map globals before printing. It also gets the orders wrapped in
    // parentheses, so "7,9" reaches it as "(7,9)". Codes 5 to 10 never arrive here, because
    // MapeiaCarregamento sends them to the report path.
    case 0:
        CarregamentosMapa = carregamentos;
        PedidosMapa = pedidos;
        kv::ImprimeMapaSeparacao(empresa, carregamento, u'(' + pedidos + u')', porta, true);
        break;
    case 1: kv::ImprimeMapaSeparacaoLayout1(empresa, carregamento, porta, true); break;
    case 2: kv::ImprimeMapaSeparacaoLayout2(empresa, carregamento, porta, true); break;
    case 3: kv::ImprimeMapaSeparacaoLayout3(empresa, carregamento, porta, true); break;
    case 4: kv::ImprimeMapaSeparacaoLayout4(empresa, carregamento, porta, true); break;
    case 11: kv::ImprimeMapaSeparacaoLayout11(empresa, carregamento, porta, true); break;
    default: break; // a code without a layout prints nothing
    }
}

} // namespace

namespace kv {

QVariantList CodigosMapeamento(const QString &texto)
{
    // Trims the text, then drops one outer pair of parentheses, so " (7,9) " becomes "7,9" before
    // ListaCodigos reads it. A text with only one of the two parentheses is passed on whole.
    QString lista = texto.trimmed();
    if (lista.startsWith(u'(') && lista.endsWith(u')'))
        lista = lista.mid(1, lista.size() - 2);
    return ListaCodigos(lista);
}

QString SQLMapaRelatorio(int layout, const QVariantList &carregamentos)
{
    // The product text and the packaging are expressions of the section,
    // brand and sub-section: the statement groups by those columns, since
    // the names "prodes" and "proun" in a group clause would be the
    // product's own columns.
    static const QString listaA = QStringLiteral(
        "sum(pviqtdeatecar) as qtde, pviuveun as proun, cast(segdes as varchar(254)) as prodes, "
        "cast(ssegdes as varchar(254)) as embalagem, pviprocod as procod, proref, estend");
    static const QString listaB = QStringLiteral(
        "sum(pviqtdeatecar) as qtde,pviuveun as proun,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
        "as prodes,pviprocod as procod,proref,estend");
    static const QString grupoB =
        QStringLiteral("Group by pviprocod,segdes,marcasdes,ssegdes,estend,proref,pviuveun,proqem,pviuvemult");
    QString lista, grupo, ordem = QStringLiteral("Order by estend, prodes");
    // Layout 5 keeps section and sub-section apart, with the sub-section as the packaging column.
    // Layouts 6 to 10 join section, brand and sub-section into one description. Layout 6 also
    // orders by reference, and layout 8 adds the order code to both the columns and the group.
    switch (layout) {
    case 5:
        lista = listaA;
        grupo = QStringLiteral("Group by pviprocod,segdes,ssegdes,estend,proref,pviuveun,proqem,pviuvemult,marcasdes");
        break;
    case 6:
        lista = listaB;
        grupo = grupoB;
        ordem = QStringLiteral("Order by estend,proref, prodes");
        break;
    case 7:
    case 9:
    case 10:
        lista = listaB;
        grupo = grupoB;
        break;
    case 8:
        lista = QStringLiteral("pvcod,") + listaB;
        // mid(9) drops the leading "Group by " (nine characters), giving "Group by
        // pvcod,pviprocod,segdes,...".
        grupo = QStringLiteral("Group by pvcod,") + grupoB.mid(9);
        break;
    // Any other code gives an empty statement.
    default: return {};
    }
    // The company code and the loadings are written into the text rather than bound, because the
    // report opens it without parameters. Only items with a quantity to load above zero, on orders
    // whose status is not 'EX', under exit operations of status GC or G, are summed.
    return QStringLiteral("select ") + lista + QStringLiteral(" from  pv ") +
           QStringLiteral("join pvi on pvsta<>'EX' and pvempparcod = ") + QString::number(CodigoEmpresa) +
           QStringLiteral(" and (pvcarcod in (") + ListaLiteral(carregamentos) +
           QStringLiteral(")) and pvempparcod = pvipvempparcod and pvcod = pvipvcod and pviqtdeatecar>0 "
                          "join opnf on opnfcod = pvopnfcod and opnfnat = 'S' and opnfsta in ('GC','G') "
                          "join pro on pviprocod = procod "
                          "join est on estprocod = procod and estempparcod = pvempparcod "
                          "join marcas on marcascod=promarcascod "
                          "join seg on segcod=prosegcod "
                          "join sseg on ssegcod=pviuvessegcod ") +
           grupo + u' ' + ordem;
}

void ImprimeMapaSeparacaoRelatorio(int layout, const QString &carregamentos, const QString &pedidos)
{
    // Layout 9 prints two maps in a row, layout 6's and then layout 8's. Its own statement in
    // SQLMapaRelatorio is never built from here.
    if (layout == 9) {
        ImprimeMapaSeparacaoRelatorio(6, carregamentos, pedidos);
        ImprimeMapaSeparacaoRelatorio(8, carregamentos, pedidos);
        return;
    }
    // Without the map or print module the routine is reported as unavailable by an exception,
    // which rolls back MapeiaCarregamento's transaction.
    if (!DMMapa || !DMImpressao)
        throw Exception(RotinaIndisponivel(QStringLiteral("ImprimeMapaSeparacaoLayout%1").arg(layout)));
    TRvSystem *sistema = DMMapa->ComponenteMapa(layout);
    // A layout without a report component returns quietly and prints nothing.
    if (!sistema)
        return;
    // The texts and the statement are set right before the run, since the report takes them from
    // these globals.
    CarregamentosMapa = carregamentos;
    PedidosMapa = pedidos;
    SQLMapa = SQLMapaRelatorio(layout, CodigosMapeamento(carregamentos));
    DMImpressao->ExecutaRvSystem(*sistema, 0);
}

QStringList MarcaCarregamentoMapeado(const QString &carregamentos, const QString &pedidos)
{
    // One server timestamp serves every history row written by this call.
    const QDateTime agora = DataHoraServidor();
    const QVariantList cargas = kv::CodigosMapeamento(carregamentos);
    // Any non-blank loadings text selects the loading path; the orders text is used only when the
    // loadings text is blank.
    const bool porCarga = !carregamentos.trimmed().isEmpty();
    if (porCarga) {
        // The loadings are locked before the history is asked, so a second
        // workstation mapping them waits here and then finds this one's row.
        auto locadas = AbreConsulta(QStringLiteral("select carcod from car where carempparcod = :0 and carcod in (") +
                                        kv::Marcadores(cargas, 1) + QStringLiteral(") order by carcod for update"),
                                    ComEmpresa(cargas));
        // True when any of the locked loadings already has an 'MP' history row. Then neither the
        // status nor the history is written again, for any of them.
        const bool mapeada =
            ExisteRegistro(QStringLiteral("select carscarsta from cars where carscarempparcod=:0 and carscarcod in (") +
                               kv::Marcadores(cargas, 1) + QStringLiteral(") and carscarsta in ('MP') "),
                           ComEmpresa(cargas));
        if (!mapeada) {
            ExecutaSQL(QStringLiteral("Update car set carsta = 'MP' where carempparcod = :0 and carcod in (") +
                           kv::Marcadores(cargas, 1) + u')',
                       ComEmpresa(cargas));
            // One history row is written per locked loading. The rows come from the locked result,
            // so only loadings of this company get one.
            for (; !locadas->Eof(); locadas->Next())
                ExecutaSQL(QStringLiteral("insert into cars (carscarcod,carscarempparcod,carscarsta,carsdhi,carsobs,"
                                          "carsparcod) values (:0,:1,:2,:3,:4,:5)"),
                           QVariantList{locadas->FieldByName(QStringLiteral("carcod"))->Value(), CodigoEmpresa,
                                        QStringLiteral("MP"), agora, QStringLiteral("Carregamento Mapeado."),
                                        CodigoUsuario});
        }
    }
    // Orders are chosen by their loadings when there are some, otherwise by the order codes.
    // Orders in 'EX' or 'FT' are left out.
    const QVariantList codigos = porCarga ? cargas : kv::CodigosMapeamento(pedidos);
    const QString filtro = porCarga ? QStringLiteral("pvcarcod in (") : QStringLiteral("pvcod in (");
    auto abertos = AbreConsulta(QStringLiteral("select pvcod, coalesce(trim(pvsta),'') as pvsta from pv where "
                                               "pvempparcod = :0 and ") +
                                    filtro + kv::Marcadores(codigos, 1) +
                                    QStringLiteral(") and pvsta not in ('EX','FT') order by pvcod"),
                                ComEmpresa(codigos));
    // Each open order through the one status change, from the status read
    // here, by the map's moves: one waiting for a discount answer or held
    // at another clerk's screen stays, and is named.
    QStringList recusas;
    for (; !abertos->Eof(); abertos->Next()) {
        kv::MudancaStatusPedido m;
        m.empresa = CodigoEmpresa;
        m.pedido = abertos->FieldByName(QStringLiteral("pvcod"))->AsInteger();
        m.statusCarregado = abertos->FieldByName(QStringLiteral("pvsta"))->AsString();
        m.status = QStringLiteral("MP");
        m.rotina = kv::RotinaStatusPedido::Mapa;
        m.usuario = CodigoUsuario;
        const kv::ResultadoMudancaStatus r = kv::MudaStatusPedido(m);
        if (!r.mudou)
            recusas << QStringLiteral("Pedido %1: ").arg(m.pedido) + r.motivo;
    }
    return recusas;
}

void MapeiaCarregamento(const QString &carregamentos, const QString &pedidos)
{
    // The file a map went to is named once the loading's rows are free.
    AvisosMapaAdiados avisos;
    QStringList recusas;
    try {
        // Reading the layout, printing and marking all share this transaction, so a failure at any
        // step also undoes the marks.
        vuzov->StartTransaction();
        try {
            const int layout =
                RetornaValor(QStringLiteral("select confmapcarlay from conf where confempparcod =") +
                             QString::number(CodigoEmpresa))
                    .toInt();
            // Codes 5 to 10 are report layouts shown in the preview and need no printer choice.
            if (layout >= 5 && layout <= 10) {
                kv::ImprimeMapaSeparacaoRelatorio(layout, carregamentos, pedidos);
            } else {
                const QVariant escolha = EscolheImpressora(QString(), QString());
                // Only a list answer carries a port. Any other answer prints nothing, yet the
                // marking below still runs and commits.
                if (escolha.typeId() == QMetaType::QVariantList) {
                    const QString porta = escolha.toList().value(0).toString();
                    // The deleter closes and releases the wait form on every way out of this
                    // block, exceptions included. A null form is skipped.
                    std::unique_ptr<TFormAguarde, void (*)(TFormAguarde *)> aguarde(Aguarde(1), [](TFormAguarde *f) {
                        if (f) {
                            f->Close();
                            f->Release();
                        }
                    });
                    // An orders-only map is the default layout's map of loading 0.
                    const QString carga = carregamentos.trimmed();
                    // A loadings text such as "1520" gives loading 1520, and a blank text gives 0.
                    const int carregamento = carga.isEmpty() ? 0 : StrToInt(carga);
                    ImprimeLayoutTexto(layout, carregamento, carregamentos, pedidos, porta);
                }
            }
            // Marking comes after printing, so a print failure rolls back before anything is
            // marked.
            recusas = MarcaCarregamentoMapeado(carregamentos, pedidos);
            vuzov->Commit();
        } catch (...) {
            // Rolls back, then rethrows so the outer handler shows the warning.
            vuzov->Rollback();
            throw;
        }
        avisos.Mostra();
        // Said once the rows are free.
        if (!recusas.isEmpty())
            Mensagem(QStringLiteral("Pedidos não marcados como mapeados:\n") + recusas.join(u'\n'), 4);
    } catch (const std::exception &e) {
        // Any std::exception from the transaction ends here as a kind 4 warning carrying the
        // error's text, so such errors never reach the caller.
        Mensagem(QStringLiteral("Problema no mapeamento! Contate o suporte técnico.\n") +
                     QString::fromUtf8(e.what()),
                 4);
    }
}

} // namespace kv
