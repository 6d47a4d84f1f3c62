/*
 * Lets a manager answer discount requests. The first page lists whole-order requests, with all the
 * order's items below. The second page groups item requests per order, with the requested items
 * below in a grid with a mark column. Each master's scroll reopens its detail, and
 * tbSelecionarClick reloads both pages. Approving or denying sends request keys to
 * RespondeRequisicoesDesconto, and then both pages reload. Only unanswered requests on orders
 * passing filtroPedido appear. The period and filter fields above feed only the printed report,
 * never the lists.
 */
#include "sales/orders/TFormAutorizDescEspecial.h"

#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"

#include <QDateTime>
#include <QVariantList>

// Cleared by the destructor only while it still points to that form.
TFormAutorizDescEspecial *FormAutorizDescEspecial = nullptr;

namespace autorizdescespecial {

// Orders a manager may answer: of every company, neither still being typed
// nor pending ("AP") nor excluded.
const char *const filtroPedido =
    " and coalesce(pvsit,'') <> 'DIGITANDO' and coalesce(pvsta,'') not in ('AP','EX') ";

// Unanswered: no answering user and no letter (a grant at the order screen
// has a user).
const char *const naoRespondida = " and coalesce(descpvparecerusuparcod,0) = 0 and coalesce(descpvparecer,'') = '' ";

// Shared by both order lists. The client is the order's typed name when it is not blank, otherwise
// the registered party's name. Channel codes other than the three shown pass through unchanged.
// sqlPedidosItens must group by every non-aggregated column named here.
const char *const colunasPedido =
    "pvcod, pvempparcod, cast(pvcadhorario as date) as pvdata, "
    "coalesce(nullif(trim(pvnomecliente),''), cli.pardes) as cliente, "
    "case pvcanal when 'TL' then 'TELEMARKETING' when 'BL' then 'BALCAO' when 'FV' then 'FORÇA DE VENDAS' "
    "else pvcanal end as canal, pvvltotal, pvvldesc, pvvltotalate, pvopnfcod, opnfdes, pvplpgcod, plpgdes, "
    "pvtccod, tcdes, pvbloq, pvrcaparcod, rca.pardes as rcades";

// Left joins keep an order listed even when its client, operation, plan, collection type or
// representative row is missing; those columns are then null.
const char *const juncoesPedido = " left join par cli on cli.parcod = pvcliparcod "
                                  "left join opnf on opnfcod = pvopnfcod left join plpg on plpgcod = pvplpgcod "
                                  "left join tc on tccod = pvtccod left join par rca on rca.parcod = pvrcaparcod ";

QString sqlPedidos()
{
    // The value without discount is the order's value plus its discount;
    // a permitted discount of 0 has no base for a ratio and shows 100.
    const QString semDesconto = QStringLiteral("(coalesce(pvvltotal,0) + coalesce(pvvldesc,0))");
    // Example: an order of 900 with a discount of 100 has a value without discount of 1000. A
    // permitted rate of 5 and a requested rate of 8 give 50 permitted, 80 requested and a
    // difference of (8-5)/5*100 = 60. The where clause keeps only requests with item and sequence
    // zero or null, newest key first.
    return QStringLiteral("select descpvcod, ") + QString::fromUtf8(colunasPedido) +
           QStringLiteral(", descpvcadusuparcod, usu.pardes as usuario, descpvcadhorario, descpvacao, "
                          "descpvdesctab, descpvdescsolicitado, descpvvlmin, descpvvlminsolicitado, ") +
           semDesconto + QStringLiteral(" as vlsemdesc, ") + semDesconto +
           QStringLiteral(" * coalesce(descpvdesctab,0) / 100 as vldescpermitido, ") + semDesconto +
           QStringLiteral(" * coalesce(descpvdescsolicitado,0) / 100 as vldescsolicitado, "
                          "case when coalesce(descpvdesctab,0) <= 0 then 100 else (coalesce(descpvdescsolicitado,0) "
                          "- descpvdesctab) / descpvdesctab * 100 end as percdiferenca, pvvltotal as vlcomdesc "
                          "from descpv join pv on pvcod = descpvpvcod") +
           QLatin1String(juncoesPedido) +
           QStringLiteral("left join par usu on usu.parcod = descpvcadusuparcod "
                          "where descpvtipo = 'P' and coalesce(descpvpviprocod,0) = 0 and "
                          "coalesce(descpvpviseq,0) = 0") +
           QLatin1String(naoRespondida) + QLatin1String(filtroPedido) + QStringLiteral("order by descpvcod desc");
}

// One row per order with item requests. Rates are applied to each requested line's list price and
// summed, and the difference compares the sums. Example: lines priced 100 and 200, permitted 5%
// and requested 10% on both, give 15 permitted, 30 requested and a difference of (30-15)/15*100 =
// 100. count(*) is the number of requests, and orders come by their oldest request key,
// descending.
QString sqlPedidosItens()
{
    const QString permitido = QStringLiteral("sum(coalesce(pvivltab,0) * coalesce(descpvdesctab,0) / 100)");
    const QString solicitado = QStringLiteral("sum(coalesce(pvivltab,0) * coalesce(descpvdescsolicitado,0) / 100)");
    return QStringLiteral("select ") + QString::fromUtf8(colunasPedido) + QStringLiteral(", ") + permitido +
           QStringLiteral(" as vldescpermitido, ") + solicitado + QStringLiteral(" as vldescsolicitado, case when ") +
           permitido + QStringLiteral(" <= 0 then 100 else (") + solicitado + QStringLiteral(" - ") + permitido +
           QStringLiteral(") / ") + permitido +
           QStringLiteral(" * 100 end as percdiferenca, count(*) as requisicoes, min(descpvcod) as primeira "
                          "from descpv join pv on pvcod = descpvpvcod join pvi on pvipvcod = pvcod and "
                          "pvipvempparcod = pvempparcod and pviprocod = descpvpviprocod and pviseq = descpvpviseq") +
           QLatin1String(juncoesPedido) + QStringLiteral("where descpvtipo = 'I'") + QLatin1String(naoRespondida) +
           QLatin1String(filtroPedido) +
           QStringLiteral("group by pvcod, pvempparcod, pvcadhorario, pvnomecliente, cli.pardes, pvcanal, pvvltotal, "
                          "pvvldesc, pvvltotalate, pvopnfcod, opnfdes, pvplpgcod, plpgdes, pvtccod, tcdes, pvbloq, "
                          "pvrcaparcod, rca.pardes order by min(descpvcod) desc");
}

// Every line of the order, not only requested ones. A line listed at 50 and sold at 45 shows a
// discount of 5 and a rate of 10.
const char *const sqlItensPedido =
    "select pviseq, pviprocod, prodes, pviuvedes, pviqtde, pvivltab, pvivlven, pvivltotal, "
    "round(pvivltab - pvivlven, 2) as vldesc, "
    // A line without a list price has no discount rate rather than failing
    // the whole list.
    "round((pvivltab - pvivlven) * 100 / nullif(pvivltab,0), 2) as percdesc "
    "from pvi left join pro on procod = pviprocod where pvipvcod = :0 and pvipvempparcod = :1 order by pviseq";

// The blank one-character "marca" column is where the grid stores marks. Only the order's
// unanswered item requests are listed, matched to their line by product and sequence.
QString sqlItens()
{
    return QStringLiteral("select cast('' as varchar(1)) as marca, descpvcod, descpvpviseq, descpvpviprocod, prodes, "
                          "pviuvedes, pviqtde, pvivltab, pvivlven, descpvdesctab, descpvdescsolicitado, "
                          "coalesce(pvivltab,0) * coalesce(descpvdesctab,0) / 100 as vldescpermitido, "
                          "coalesce(pvivltab,0) * coalesce(descpvdescsolicitado,0) / 100 as vldescsolicitado, "
                          "descpvcadhorario from descpv join pvi on pvipvcod = descpvpvcod and pviprocod = "
                          "descpvpviprocod and pviseq = descpvpviseq left join pro on procod = descpvpviprocod "
                          "where descpvpvcod = :0 and pvipvempparcod = :1 and descpvtipo = 'I'") +
           QLatin1String(naoRespondida) + QStringLiteral("order by descpvpviseq");
}

// Only prepares the query and its source; the lists are opened later by tbSelecionarClick.
void prepara(TQuery &q, TDataSource &ds, const char *nome, const QString &sql)
{
    kv::PreparaLista(q, ds, nome);
    q.SQL.SetText(sql);
}

TButton *botao(QWidget *pai, const char *nome, const QString &texto, int x)
{
    auto *b = new TButton(pai, texto);
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, 6, 150, 26);
    return b;
}

// Reopens the query and returns to the order the cursor was on.
void reabre(TQuery &q)
{
    // Zero means there is no order to return to: the query was closed or empty before the reload.
    int pedido = 0;
    if (q.Active() && !q.IsEmpty())
        pedido = q.FieldByName(QStringLiteral("pvcod"))->AsInteger();
    q.Close();
    AbreTabela(&q);
    // Formatting is reapplied after every open.
    kv::FormataValores(q);
    if (pedido > 0)
        q.Locate(QStringLiteral("pvcod"), pedido);
}

}  // namespace autorizdescespecial

TFormAutorizDescEspecial::TFormAutorizDescEspecial(QWidget *parent) : TFormBase(parent)
{
    using namespace autorizdescespecial;
    SetName(QStringLiteral("FormAutorizDescEspecial"));
    SetCaption(QStringLiteral("Autorização Especial de Pedido"));
    resize(1000, 680);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("AUTORIZAÇÃO ESPECIAL DE PEDIDO [v23.02.17.01]"),
                                    PanelTitulo);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    // The controls in this group feed only bbImprimirClick.
    GroupFiltro = new TGroupBox(this, QStringLiteral("Relatório"));
    GroupFiltro->SetName(QStringLiteral("GroupFiltro"));
    GroupFiltro->SetAlign(alTop);
    GroupFiltro->SetHeight(200);
    kv::RotuloEm(GroupFiltro, QStringLiteral("Período"), 8, 18, 60);
    DTDe = new TDateTimePicker(GroupFiltro);
    DTDe->SetName(QStringLiteral("DTDe"));
    DTDe->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTDe->SetBounds(120, 16, 110, 22);
    DTAte = new TDateTimePicker(GroupFiltro);
    DTAte->SetName(QStringLiteral("DTAte"));
    DTAte->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTAte->SetBounds(240, 16, 110, 22);
    using kv::ProvedorFixo;
    EditEmp = kv::CriaFiltroCodigo(
        GroupFiltro, QStringLiteral("Emp"), QStringLiteral("Empresa"), 44,
        ProvedorFixo(QStringLiteral("select pardes from emp join par on parcod = empparcod where empparcod = :0"),
                     QStringLiteral("select empparcod as Codigo, pardes as Descricao from emp join par on parcod = "
                                    "empparcod where pardes like :0 order by pardes")),
        false);
    EditSup = kv::CriaFiltroCodigo(GroupFiltro, QStringLiteral("Sup"), QStringLiteral("Supervisor"), 70,
                                   kv::ProvedorPapel("supervisor", "supparcod"), false);
    EditRca = kv::CriaFiltroCodigo(GroupFiltro, QStringLiteral("Rca"), QStringLiteral("RCA"), 96,
                                   kv::ProvedorPapel("rca", "rcaparcod"), false);
    EditGrupoCli = kv::CriaFiltroCodigo(
        GroupFiltro, QStringLiteral("GrupoCli"), QStringLiteral("Grupo de Clientes"), 122,
        TCriadorSQL(QStringLiteral("cliente_grupo"), QStringLiteral("cg_codigo"), QStringLiteral("cg_descricao"))
            .Provedor(),
        false);
    EditAV = kv::CriaFiltroCodigo(
        GroupFiltro, QStringLiteral("AV"), QStringLiteral("Área de Venda"), 148,
        TCriadorSQL(QStringLiteral("area_venda"), QStringLiteral("av_codigo"), QStringLiteral("av_descricao"))
            .Provedor(),
        false);
    EditLoc = kv::CriaFiltroCodigo(GroupFiltro, QStringLiteral("Loc"), QStringLiteral("Localidade"), 174,
                                   TCriadorSQL(QStringLiteral("loc"), QStringLiteral("loccod"),
                                               QStringLiteral("locdes"))
                                       .Provedor(),
                                   false);
    // The item index goes straight to Executa: 0 view, 1 PDF, 2 Excel, in the order listed.
    RGFormato = new TRadioGroup(GroupFiltro, QStringLiteral("Formato"));
    RGFormato->SetName(QStringLiteral("RGFormato"));
    RGFormato->SetItems({QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    RGFormato->SetItemIndex(0);
    RGFormato->SetBounds(560, 16, 160, 100);
    bbImprimir = new TButton(GroupFiltro, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(560, 124, 160, 26);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabPedido = new TTabSheet(PageControl1, QStringLiteral("Requisições por Pedido"));
    TabPedido->SetName(QStringLiteral("TabPedido"));
    TabItens = new TTabSheet(PageControl1, QStringLiteral("Requisições por Itens"));
    TabItens->SetName(QStringLiteral("TabItens"));

    prepara(QPedidos, DsPedidos, "QPedidos", sqlPedidos());
    prepara(QItensPedido, DsItensPedido, "QItensPedido", QString::fromLatin1(sqlItensPedido));
    prepara(QPedidosItens, DsPedidosItens, "QPedidosItens", sqlPedidosItens());
    prepara(QItens, DsItens, "QItens", sqlItens());
    // The marks live only on the screen.
    QItens.SetCachedUpdates(true);

    auto *botoesPedido = new TPanel(TabPedido);
    botoesPedido->SetAlign(alBottom);
    botoesPedido->SetHeight(38);
    bbAprovar = botao(botoesPedido, "bbAprovar", QStringLiteral("&Aprovar"), 8);
    bbNegar = botao(botoesPedido, "bbNegar", QStringLiteral("&Negar"), 166);
    DBGridItensPedido = kv::GradeLista(TabPedido, "DBGridItensPedido", DsItensPedido, alBottom, 160);
    DBGridPedidos = kv::GradeLista(TabPedido, "DBGridPedidos", DsPedidos, alClient, 0);

    auto *botoesItens = new TPanel(TabItens);
    botoesItens->SetAlign(alBottom);
    botoesItens->SetHeight(38);
    bbAprovarSelecionados =
        botao(botoesItens, "bbAprovarSelecionados", QStringLiteral("&Aprovar Selecionados"), 8);
    bbNegarSelecionados = botao(botoesItens, "bbNegarSelecionados", QStringLiteral("Negar Selecionados"), 166);
    DBGridItens = kv::GradeLista(TabItens, "DBGridItens", DsItens, alBottom, 200);
    DBGridPedidosItens = kv::GradeLista(TabItens, "DBGridPedidosItens", DsPedidosItens, alClient, 0);
    // Wraps the item grid; its mark column is reassigned each time AbreItens reopens the items.
    m_marcas = std::make_unique<TGridCustomizado>(DBGridItens);

    // Scrolling a master reopens its detail for the new current row.
    QPedidos.AfterScroll = [this](TDataSet *) { AbreItensPedido(); };
    QPedidosItens.AfterScroll = [this](TDataSet *) { AbreItens(); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbAprovar->OnClick = [this](TObject *s) { bbAprovarClick(s); };
    bbNegar->OnClick = [this](TObject *s) { bbNegarClick(s); };
    bbAprovarSelecionados->OnClick = [this](TObject *s) { bbAprovarSelecionadosClick(s); };
    bbNegarSelecionados->OnClick = [this](TObject *s) { bbNegarSelecionadosClick(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormAutorizDescEspecial::~TFormAutorizDescEspecial()
{
    if (FormAutorizDescEspecial == this)
        FormAutorizDescEspecial = nullptr;
}

// Sets the period to the DataHoraServidor date, shows the first page and loads both lists, so the
// screen opens already filled.
void TFormAutorizDescEspecial::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    const QDate hoje = DataHoraServidor().date();
    DTDe->SetDate(hoje);
    DTAte->SetDate(hoje);
    PageControl1->SetActivePage(TabPedido);
    tbSelecionarClick(nullptr);
}

void TFormAutorizDescEspecial::tbSelecionarClick(TObject *)
{
    // Each detail is opened explicitly after its master. This covers a reload that lands on the
    // same row or on no rows, and an empty master leaves its detail closed.
    autorizdescespecial::reabre(QPedidos);
    AbreItensPedido();
    autorizdescespecial::reabre(QPedidosItens);
    AbreItens();
    const int pedidos = QPedidos.RecordCount();
    // With no rows the caption carries no count.
    TabPedido->SetCaption(pedidos > 0 ? QStringLiteral("Requisições por Pedido (%1)").arg(pedidos)
                                      : QStringLiteral("Requisições por Pedido"));
    const int itens = QPedidosItens.RecordCount();
    TabItens->SetCaption(itens > 0 ? QStringLiteral("Requisições por Item (%1)").arg(itens)
                                   : QStringLiteral("Requisições por Itens"));
}

// Closing first leaves the items empty whenever no order is current. :0 takes the order code and
// :1 its company.
void TFormAutorizDescEspecial::AbreItensPedido()
{
    QItensPedido.Close();
    if (!QPedidos.Active() || QPedidos.IsEmpty())
        return;
    QItensPedido.Params[0].SetValue(QPedidos.FieldByName(QStringLiteral("pvcod"))->AsInteger());
    QItensPedido.Params[1].SetValue(QPedidos.FieldByName(QStringLiteral("pvempparcod"))->AsInteger());
    AbreTabela(&QItensPedido);
    kv::FormataValores(QItensPedido);
}

// Same order of steps as AbreItensPedido, but for the grouped item requests of the current order.
void TFormAutorizDescEspecial::AbreItens()
{
    QItens.Close();
    if (!QPedidosItens.Active() || QPedidosItens.IsEmpty())
        return;
    QItens.Params[0].SetValue(QPedidosItens.FieldByName(QStringLiteral("pvcod"))->AsInteger());
    QItens.Params[1].SetValue(QPedidosItens.FieldByName(QStringLiteral("pvempparcod"))->AsInteger());
    AbreTabela(&QItens);
    kv::FormataValores(QItens);
    // Marks go in the grid's first column. ChavesMarcadas reads them back from the "marca" field.
    if (DBGridItens->ColumnCount() > 0)
        m_marcas->DefinirColunaMarcacao(DBGridItens->Columns(0));
}

QList<int> TFormAutorizDescEspecial::ChavesMarcadas() const
{
    QList<int> chaves;
    // FieldByName and ValueAt are called on a non-const query, so the const method casts.
    auto &q = const_cast<TQuery &>(QItens);
    if (!q.Active())
        return chaves;
    TField *marca = q.FieldByName(QStringLiteral("marca"));
    TField *chave = q.FieldByName(QStringLiteral("descpvcod"));
    // Reads every row by number and keeps descpvcod where marca is "X". Marks on rows 1 and 3 of
    // four yield those two keys. A closed query yields an empty list, which Responde refuses.
    for (int r = 1; r <= q.RecordCount(); ++r)
        if (q.ValueAt(r, marca).toString() == QLatin1String("X"))
            chaves << q.ValueAt(r, chave).toInt();
    return chaves;
}

// An empty key list and a blank denial text are raised as Exception. Errors caught as
// kv::BaseException are shown with Mensagem, and the lists are then not reloaded. EAbort passes on
// untouched.
void TFormAutorizDescEspecial::Responde(const QList<int> &chaves, bool aprova, const QString &pergunta)
{
    try {
        if (chaves.isEmpty())
            throw Exception(QStringLiteral("Selecione pelo menos um Item"));
        // Any answer other than 6 ends without sending anything.
        if (Mensagem(pergunta, 16) != 6)
            return;
        QString observacao;
        // Only a denial asks for an observation. Cancelling the prompt ends quietly, and text of
        // only spaces is refused. An approval sends an empty observation.
        if (!aprova) {
            if (!kv::PerguntaTexto(QStringLiteral("Parecer"),
                                   QStringLiteral("Informe uma observação parecer justificando a negação do desconto "),
                                   observacao))
                return;
            if (observacao.trimmed().isEmpty())
                throw Exception(QStringLiteral("Informe uma observação do parecer"));
        }
        kv::RespondeRequisicoesDesconto(chaves, aprova, observacao);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    // Runs only after RespondeRequisicoesDesconto returns. The answered requests then drop out of
    // both lists, since they no longer pass naoRespondida.
    tbSelecionarClick(nullptr);
}

void TFormAutorizDescEspecial::bbAprovarClick(TObject *)
{
    // Sends only the current row's request key, one order per click. Nothing happens when the list
    // is closed or empty.
    if (!QPedidos.Active() || QPedidos.IsEmpty())
        return;
    Responde({QPedidos.FieldByName(QStringLiteral("descpvcod"))->AsInteger()}, true,
             QStringLiteral("Tem certeza que deseja aprovar a requisição de desconto para o pedido:") +
                 QPedidos.FieldByName(QStringLiteral("pvcod"))->AsString() + QStringLiteral(" ?"));
}

void TFormAutorizDescEspecial::bbNegarClick(TObject *)
{
    if (!QPedidos.Active() || QPedidos.IsEmpty())
        return;
    Responde({QPedidos.FieldByName(QStringLiteral("descpvcod"))->AsInteger()}, false,
             QStringLiteral("Tem certeza que deseja negar a requisição de desconto para o pedido:") +
                 QPedidos.FieldByName(QStringLiteral("pvcod"))->AsString() + QStringLiteral(" ?"));
}

void TFormAutorizDescEspecial::bbAprovarSelecionadosClick(TObject *)
{
    // Sends only the marks of the order current on the item page, because QItens holds one order
    // at a time.
    Responde(ChavesMarcadas(), true,
             QStringLiteral("Tem certeza que deseja aprovar as requisições de desconto para os Itens selecionados ?"));
}

void TFormAutorizDescEspecial::bbNegarSelecionadosClick(TObject *)
{
    Responde(ChavesMarcadas(), false,
             QStringLiteral("Tem certeza que deseja negar as requisições de desconto para os itens selecionados ?"));
}

void TFormAutorizDescEspecial::bbImprimirClick(TObject *)
{
    try {
        TRelatorioVisualizador relatorio(QStringLiteral("RelDescontoEspecial"));
        relatorio.AdicionaParametroData(QStringLiteral("P_DTDE"), DTDe->DateTime());
        relatorio.AdicionaParametroData(QStringLiteral("P_DTATE"), DTAte->DateTime());
        // References to the member filters, valid only within this block.
        const struct {
            const char *nome;
            const kv::FiltroCodigo &filtro;
        } filtros[] = {{"P_EMP", EditEmp}, {"P_SUP", EditSup}, {"P_RCA", EditRca},
                       {"P_GRUPOCLI", EditGrupoCli}, {"P_AV", EditAV}, {"P_LOC", EditLoc}};
        // Codes are trimmed before being sent, so a blank filter reaches the report as empty text.
        for (const auto &f : filtros)
            relatorio.AdicionaParametro(QString::fromLatin1(f.nome), f.filtro.codigo->Text().trimmed());
        relatorio.Executa(RGFormato->ItemIndex());
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}
