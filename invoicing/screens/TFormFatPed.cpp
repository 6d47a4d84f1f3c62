/*
 * Lists the company's approved orders that sit on no loading, filtered by typed codes and a date
 * period, and lets the clerk tick them in a grid whose count and value total show on the status
 * bar. The ticked ones are then invoiced in one transaction. bbImprimirClick builds and opens QPv,
 * and the double-click and title-click handlers keep m_quantidade and m_valor in step with the
 * ticks. bbFaturarClick collects the ticks through marcados and runs every check and question
 * outside the transaction, then calls fatura inside it; fatura locks the orders, skips those the
 * server refuses, optionally puts each accepted order on a new loading, and invoices it and any
 * order its index points to. The two flags read from conf in the constructor decide the
 * blind-conference filter and the per-order loading.
 */
#include "invoicing/screens/TFormFatPed.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "invoicing/run/FaturamentoServidor.h"
#include "logistics/loading/Carregamento.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"
#include "sales/orders/ListasPedido.h"
#include "shell/RegistroTelas.h"

#include <QVariantList>

// The open instance, if any; the destructor clears it only while it still points at this form.
TFormFatPed *FormFatPed = nullptr;

namespace {

// The code typed in a filter, bound as a parameter; a code that is not a
// whole number is refused naming the filter.
void condicaoCodigo(QString &sql, QVariantList &valores, const kv::FiltroCodigo &filtro, const QString &rotulo,
                    const char *condicao)
{
    const QString texto = filtro.codigo->Text().trimmed();
    if (texto.isEmpty())
        return;
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    if (!ok)
        throw Exception(ValorInvalidoCampo(rotulo));
    // The placeholder number is the value's index in valores, so placeholders and values stay
    // paired: with two values already bound, a Cliente code of 37 appends "and pvcliparcod = :2 "
    // and pushes 37 as the third value. An empty field adds nothing; a text such as "37a" fails
    // toInt and raises before anything is appended.
    sql += QStringLiteral("\n") + QString::fromLatin1(condicao) + QStringLiteral(":")
           + QString::number(valores.size()) + QLatin1Char(' ');
    valores << codigo;
}

// Joins codes with commas for an SQL in-list, e.g. {5, 9} gives "5,9"; an empty list gives an
// empty string.
QString listaPedidos(const QList<int> &pedidos)
{
    QStringList textos;
    for (const int p : pedidos)
        textos << QString::number(p);
    return textos.join(QLatin1Char(','));
}

} // namespace

// Builds the controls, reads the company's two settings and registers the form as the order
// invoicing screen; the registration comes last, after every control and handler exists.
TFormFatPed::TFormFatPed(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormFatPed"));
    SetCaption(QStringLiteral("Faturar Pedido"));
    SetKeyPreview(true);
    resize(1000, 700);

    PanelTitulo = new TPanel(this, QStringLiteral("FATURAR PEDIDO [v26.05.21.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(28);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    ToolButton4 = new TToolButton(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("Manutenção de volumes - NF"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));
    // Panels 1 and 3 carry the labels; mostraContagem writes the count into panel 2 and the total
    // into panel 4.
    StatusBar1->AddPanel(100);
    StatusBar1->AddPanel(120);
    StatusBar1->Panels(1)->SetText(QStringLiteral("Qtde Total:"));
    StatusBar1->Panels(3)->SetText(QStringLiteral("Valor Total:"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFaturamento = new TTabSheet(PageControl1, QStringLiteral("Faturamento"));
    TabFaturamento->SetName(QStringLiteral("TabFaturamento"));
    TabResultado = new TTabSheet(PageControl1, QStringLiteral("Resultado"));
    TabResultado->SetName(QStringLiteral("TabResultado"));

    GroupBox2 = new TGroupBox(TabFaturamento, QStringLiteral("Filtros"));
    GroupBox2->SetName(QStringLiteral("GroupBox2"));
    GroupBox2->SetAlign(alTop);
    GroupBox2->SetHeight(186);
    // Each filter gets a code field, a search button and a description; its first query looks up
    // the description of a typed code and its second searches codes by description, both binding
    // the typed text as :0, and y places the row in the group.
    const auto filtro = [this](const char *codigo, const char *botao, const char *descricao, const char *rotulo, int y,
                               const char *porCodigo, const char *busca) {
        kv::FiltroCodigo f = kv::CriaFiltroCodigo(GroupBox2, QString(), QString::fromUtf8(rotulo), y,
                                                  kv::ProvedorFixo(QString::fromUtf8(porCodigo),
                                                                   QString::fromUtf8(busca)),
                                                  false);
        f.codigo->SetName(QString::fromLatin1(codigo));
        f.botao->SetName(QString::fromLatin1(botao));
        f.descricao->SetName(QString::fromLatin1(descricao));
        // Room for the longest label, "Operação da Nota Fiscal".
        f.codigo->SetLeft(f.codigo->Left() + 44);
        f.botao->SetLeft(f.botao->Left() + 44);
        f.descricao->SetLeft(f.descricao->Left() + 44);
        // The description moves right by 44 and is narrowed by 40, so its right edge ends 4 pixels
        // to the right of where it was.
        f.descricao->SetWidth(f.descricao->Width() - 40);
        return f;
    };
    PlanoPagamento = filtro("EditppCod", "bbPP", "EditppDes", "Plano de Pagamento", 20,
                            "select plpgdes from plpg where plpgcod = :0 and (plpgdisp = 'S') ",
                            "select plpgcod,plpgdes from plpg where plpgdes like :0 and (plpgdisp='S') order by plpgdes ");
    Cliente = filtro("EditCliCod", "bbCli", "EditCliDes", "Cliente", 46,
                     "select pardes from par join cli on cliparcod=:0 and cliparcod=parcod",
                     "select cliparcod,pardes as Descrição from par join cli on cliparcod=parcod where pardes like :0 "
                     "order by pardes");
    RCA = filtro("EditRcaCod", "bbRCA", "EditRCADes", "R.C.A.", 72,
                 "select pardes from par join rca on parcod=:0 and parsit='A' and rcaparcod=parcod",
                 "select rcaparcod,pardes as Descrição from par join rca on pardes like :0 and parsit='A' and "
                 "rcaparcod=parcod order by pardes");
    Operacao = filtro("EditOpnfCod", "bbOPNF", "EditOPNFDes", "Operação da Nota Fiscal", 98,
                      "select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição "
                      "from opnf where opnfcod=:0  and opnfnat='S' and opnfsit <> 'I' ",
                      "select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as "
                      "Descrição from opnf where Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                      "varchar(254)) like :0 and opnfnat='S' and opnfsit <> 'I' order by Descrição");
    TipoCobranca = filtro("EditTcCod", "bbTc", "EditTcDes", "Tipo de Cobrança", 124,
                          "select tcdes from tc where tccod=:0 ",
                          "select tccod,tcdes as Descrição from tc where tcdes like :0 and (tccom = 'S') order by "
                          "tcdes ");
    GrupoCliente = filtro("EditGCCod", "bbGC", "EditGCDes", "Grupo de Cliente", 150,
                          "select cg_descricao as Descrição from cliente_grupo where cg_codigo =:0 ",
                          "select cg_codigo as Código, cg_descricao as Descrição from cliente_grupo where "
                          "cast(cg_descricao as varchar(254)) like :0 order by cg_descricao ");

    auto *periodo = new TGroupBox(GroupBox2, QStringLiteral("Período"));
    periodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    periodo->SetBounds(540, 16, 300, 110);
    ComboPVData = new TComboBox(periodo);
    ComboPVData->SetName(QStringLiteral("ComboPVData"));
    ComboPVData->SetStyle(csDropDownList);
    // Index 0 (Lançamento) filters on the order's entry time and index 1 (Programação) on its
    // scheduled date; ticking Qualquer Data drops the period condition altogether.
    ComboPVData->SetItems({QStringLiteral("Lançamento"), QStringLiteral("Programação")});
    ComboPVData->SetItemIndex(0);
    ComboPVData->SetBounds(8, 20, 140, 22);
    const auto data = [](QWidget *pai, const char *nome, int x, int y, TDateTimeKind tipo, const char *formato) {
        auto *d = new TDateTimePicker(pai, tipo);
        d->SetName(QString::fromLatin1(nome));
        d->setDisplayFormat(QString::fromLatin1(formato));
        d->SetBounds(x, y, 110, 22);
        return d;
    };
    PVDti = data(periodo, "PVDti", 8, 50, dtkDate, "dd/MM/yyyy");
    PVDtf = data(periodo, "PVDtf", 126, 50, dtkDate, "dd/MM/yyyy");
    CBQDataAb = new TCheckBox(periodo, QStringLiteral("Qualquer Data"));
    CBQDataAb->SetName(QStringLiteral("CBQDataAb"));
    CBQDataAb->SetBounds(8, 80, 140, 22);
    // Caption Selecionar; its click fills the grid through bbImprimirClick.
    bbImprimir = new TButton(GroupBox2, QStringLiteral("&Selecionar"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(540, 140, 120, 28);

    GroupBox3 = new TGroupBox(TabFaturamento, QStringLiteral("Dados do Faturamento"));
    GroupBox3->SetName(QStringLiteral("GroupBox3"));
    GroupBox3->SetAlign(alBottom);
    GroupBox3->SetHeight(176);
    criaDatas(GroupBox3, 8, 18, 118);
    criaCodigos(GroupBox3, 64, 90, 116, 142, 420);
    criaTipoFrete(GroupBox3, 660, 18);
    bbFaturar = new TButton(GroupBox3, QStringLiteral("Faturar"));
    bbFaturar->SetName(QStringLiteral("bbFaturar"));
    bbFaturar->SetBounds(660, 130, 120, 34);
    // Stays off until a search returns rows; bbImprimirClick sets it from whether QPv is empty.
    bbFaturar->SetEnabled(false);

    // The ticks live only in the list's cache; nothing is written back.
    kv::PreparaLista(QPv, DsPv, "QPv");
    QPv.SetCachedUpdates(true);
    DBGrid1 = kv::GradeLista(TabFaturamento, "DBGrid1", DsPv, alClient, 0);
    // The first column, check, holds the tick 'X'; a click on its title ticks or clears every row,
    // and a double-click on a row toggles that row.
    kv::AdicionaColunas(DBGrid1, {{"check", " ", 19},
                                  {"pvcod", "Pedido", 70},
                                  {"parcod", "Cód.Cliente", 70},
                                  {"pardes", "Cliente", 200},
                                  {"pvvltotal", "Valor", 90},
                                  {"pvvltotalate", "Vl.Total.Ate", 90},
                                  {"pvcadhorario", "Dt. Lanc", 80},
                                  {"pvdtprog", "Dt. Prog", 80},
                                  {"tccod", "Cód.Cob", 60},
                                  {"tcdes", "Cobrança", 120},
                                  {"plpgcod", "Cód.Plpg", 60},
                                  {"plpgdes", "Plano de Pagamento", 140},
                                  {"parcod_1", "Cód.RCA", 60},
                                  {"pardes_1", "R.C.A.", 140}});

    MemoLog = new TMemo(TabResultado);
    MemoLog->SetName(QStringLiteral("MemoLog"));
    MemoLog->SetAlign(alClient);
    MemoLog->SetReadOnly(true);

    // The carrier and vehicle take inactive ones too; a vehicle taken
    // brings its driver.
    bbV->OnClick = [this](TObject *s) { bbVClick(s); };
    criaLookups(false);

    // Both company settings are read once here and kept for the screen's lifetime;
    // QVariantList::value gives an empty variant past the end, so a missing value leaves the
    // matching flag false.
    const QVariantList conf = RetornaValor(QStringLiteral("select conf_usa_conf_cega, confcarregpvsta from conf "
                                                          "where confempparcod = :0"),
                                           CodigoEmpresa)
                                  .toList();
    m_confCega = conf.value(0).toString().trimmed() == QLatin1String("S");
    const QString carregamento = conf.value(1).toString().trimmed();
    // 'A' or 'M' makes fatura create one loading per invoiced order.
    m_carregamentoPorPedido = carregamento == QLatin1String("A") || carregamento == QLatin1String("M");
    PageControl1->SetActivePage(TabFaturamento);

    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    bbFaturar->OnClick = [this](TObject *s) { bbFaturarClick(s); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    ToolButton4->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormManVol")); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(72); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    kv::RegistraTelaFaturamento(kv::TelaDeFaturamento::Pedidos, this);
}

TFormFatPed::~TFormFatPed()
{
    // Clears the registration only while it still names this form, so another screen's later
    // registration survives.
    if (kv::TelaFaturamentoRegistrada(kv::TelaDeFaturamento::Pedidos) == this)
        kv::RegistraTelaFaturamento(kv::TelaDeFaturamento::Pedidos, nullptr);
    if (FormFatPed == this)
        FormFatPed = nullptr;
}

void TFormFatPed::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    // The sales data module's loading, which the invoicing reads, starts
    // empty.
    if (DMVen) {
        // Every parameter is set to 0 before reopening, whatever their number, so the query is
        // open rather than closed.
        DMVen->QueryCar.Close();
        for (int i = 0; i < DMVen->QueryCar.Params.Count(); ++i)
            DMVen->QueryCar.Params[i].SetAsInteger(0);
        DMVen->QueryCar.Open();
    }
    // The period pickers are read from DSaida only after iniciaDatas, so they start on whatever
    // date it left there.
    iniciaDatas();
    PVDti->SetDate(DSaida->Date());
    PVDtf->SetDate(DSaida->Date());
}

void TFormFatPed::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The offer to invoice needs rows in the sales module's loading and text in both EditT and
    // EditV; otherwise the screen just closes.
    const bool carregamento = DMVen && DMVen->QueryCar.Active() && !DMVen->QueryCar.IsEmpty();
    if (carregamento && !EditT->Text().trimmed().isEmpty() && !EditV->Text().trimmed().isEmpty()) {
        // Sim invoices and the close then goes on, Não closes at once, and any other answer sets
        // caNone and keeps the screen open with nothing closed.
        switch (Mensagem(QStringLiteral("Deseja faturar antes de sair?"), 2)) {
        case mrYes:
            bbFaturarClick(bbFaturar);
            break;
        case mrNo:
            break;
        default:
            Action = caNone;
            return;
        }
    }
    if (DMVen)
        DMVen->QueryCar.Close();
    QPv.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormFatPed::bbImprimirClick(TObject *)
{
    // A non-numeric filter code raises before QPv is closed, so the previous list, its ticks and
    // its counts stay as they were.
    try {
        // Approved orders (or in separation) of the company, not blocked, on
        // no loading and with something served; every typed code is bound.
        QString sql = QStringLiteral(
                          "select cast('' as char(1)) as check,pvcod,cli.parcod,cli.pardes,clicg.cli_cg_codigo, "
                          "cast(pvcadhorario as date) as pvcadhorario,cast(pvdtprog as date )as pvdtprog, pvvltotal,"
                          "tccod,tcdes,plpgcod,plpgdes,ven.parcod,ven.pardes,pvcarcod,pvvltotalate\n"
                          "from pv join par cli on pvcliparcod = cli.parcod and pvempparcod = ")
                      + QString::number(CodigoEmpresa)
                      + QStringLiteral("\njoin cli clicg on cliparcod = pvcliparcod\n"
                                       "join par ven on pvrcaparcod = ven.parcod\n"
                                       "join tc on tccod = pvtccod\n"
                                       "join opnf on pvopnfcod = opnfcod\n"
                                       "join plpg on plpgcod = pvplpgcod\n"
                                       "and pvsta in ('AA','MP')\n"
                                       "and pvsit = 'APROVADO'\n"
                                       "and pvbloq = 'N'\n"
                                       "and (pvcarcod = 0 or pvcarcod is null )\n"
                                       "and pvvltotalate > 0");
        QVariantList valores;
        // With blind conference on, orders whose operation has opnfsta 'C' pass as they are, and
        // any other order needs pv_conf_cega_liberado 'S'.
        if (m_confCega)
            sql += QStringLiteral("\n and (case when opnfsta = 'C' then true else pv_conf_cega_liberado = 'S' end) = "
                                  "true ");
        condicaoCodigo(sql, valores, GrupoCliente, QStringLiteral("Grupo de Cliente"), "and clicg.cli_cg_codigo = ");
        condicaoCodigo(sql, valores, Cliente, QStringLiteral("Cliente"), "and pvcliparcod = ");
        condicaoCodigo(sql, valores, PlanoPagamento, QStringLiteral("Plano de Pagamento"), "and pvplpgcod = ");
        condicaoCodigo(sql, valores, RCA, QStringLiteral("R.C.A."), "and pvrcaparcod = ");
        condicaoCodigo(sql, valores, TipoCobranca, QStringLiteral("Tipo de Cobrança"), "and pvtccod = ");
        condicaoCodigo(sql, valores, Operacao, QStringLiteral("Operação da Nota Fiscal"), "and pvopnfcod = ");
        if (!CBQDataAb->Checked()) {
            sql += ComboPVData->ItemIndex() == 1 ? QStringLiteral("\nand (cast(pvdtprog as date) between ")
                                                  : QStringLiteral("\nand (cast(pvcadhorario as date) between ");
            // The two dates take the next two placeholders: after three bound codes this adds
            // "between :3 and :4". The start is sent at 00:00:00 and the end at 23:59:59, so the
            // whole of both end days counts.
            sql += QStringLiteral(":") + QString::number(valores.size()) + QStringLiteral(" and :")
                   + QString::number(valores.size() + 1) + QLatin1Char(')');
            valores << PVDti->Date().toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
                    << PVDtf->Date().toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
        }
        QPv.Close();
        QPv.SQL.SetText(sql);
        for (int i = 0; i < valores.size(); ++i)
            QPv.Params[i].SetValue(valores[i]);
        AbreTabela(&QPv);
        kv::FormataValores(QPv);
        DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
        // A freshly opened list has no ticks, so the count and total restart at zero.
        m_quantidade = 0;
        m_valor = kv::Decimal();
        mostraContagem();
        bbFaturar->SetEnabled(!QPv.IsEmpty());
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// Shows the count and the total, the total with thousands grouping and two decimals.
void TFormFatPed::mostraContagem()
{
    StatusBar1->Panels(2)->SetText(QString::number(m_quantidade));
    StatusBar1->Panels(4)->SetText(m_valor.format(u"#,#0.00"));
}

void TFormFatPed::DBGrid1DblClick(TObject *)
{
    if (!QPv.Active() || QPv.IsEmpty())
        return;
    // AlternaMarca returns the row's new state, and the row's value is added when ticked and taken
    // away when unticked: ticking 150.00 and 80.00 gives 2 and 230.00, and unticking the first
    // then gives 1 and 80.00.
    const bool marcado = kv::AlternaMarca(&QPv);
    const kv::Decimal valor = QPv.FieldByName(QStringLiteral("pvvltotal"))->AsDecimal();
    m_quantidade += marcado ? 1 : -1;
    m_valor += marcado ? valor : -valor;
    mostraContagem();
}

void TFormFatPed::DBGrid1TitleClick(TColumn *Column)
{
    // After MarcaTodas the count and total are rebuilt from every row rather than adjusted, then
    // the cursor goes back to the first row.
    if (Column == DBGrid1->Columns(0)) {
        kv::MarcaTodas(&QPv, Column);
        m_quantidade = 0;
        m_valor = kv::Decimal();
        for (QPv.First(); !QPv.Eof(); QPv.Next())
            if (QPv.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X")) {
                ++m_quantidade;
                m_valor += QPv.FieldByName(QStringLiteral("pvvltotal"))->AsDecimal();
            }
        QPv.First();
        mostraContagem();
        return;
    }
    // Any other title searches within that column's field, but only when QPv has such a field.
    if (QPv.Active() && QPv.FindField(Column->FieldName()))
        kv::BuscaDocumentoNaColuna(&QPv, Column->FieldName(), Column->Title()->Caption());
}

void TFormFatPed::bbVClick(TObject *Sender)
{
    // Nothing changes when the lookup is not confirmed. A vehicle with no driver (0 or less)
    // empties EditM, so no earlier driver remains.
    if (!LookupV->ExecutarLookup(Sender))
        return;
    const int motorista = motoristaDoVeiculo();
    EditM->SetText(motorista > 0 ? QString::number(motorista) : QString());
    if (motorista > 0)
        LookupM->ExecutarLookup(EditM);
}

// Walks every row of QPv and returns the ticked ones in grid order. Each carries the customer's
// code from parcod (the RCA's comes as parcod_1) and the trimmed name. Controls are off during the
// walk, and the cursor returns to its row when the bookmark is still valid.
QList<TFormFatPed::PedidoMarcado> TFormFatPed::marcados()
{
    QList<PedidoMarcado> lista;
    if (!QPv.Active() || QPv.IsEmpty())
        return lista;
    const TBookmark onde = QPv.GetBookmark();
    QPv.DisableControls();
    for (QPv.First(); !QPv.Eof(); QPv.Next())
        if (QPv.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
            lista << PedidoMarcado{QPv.FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                                   QPv.FieldByName(QStringLiteral("parcod"))->AsInteger(),
                                   QPv.FieldByName(QStringLiteral("pardes"))->AsString().trimmed()};
    if (QPv.BookmarkValid(onde))
        QPv.GotoBookmark(onde);
    QPv.EnableControls();
    return lista;
}

void TFormFatPed::bbFaturarClick(TObject *)
{
    const QList<PedidoMarcado> pedidos = marcados();
    if (pedidos.isEmpty()) {
        // Nothing else runs.
        const QString texto = QStringLiteral("Selecione pelo menos um pedido para ser faturado.");
        PageControl1->SetActivePage(TabResultado);
        MemoLog->appendPlainText(texto);
        Mensagem(texto, 4);
        return;
    }
    try {
        QList<int> codigos;
        for (const PedidoMarcado &p : pedidos)
            codigos << p.pedido;
        // Orders whose collection type issues bank slips ('BO') but has no bank need EditBol above
        // zero. The order codes go as one integer array, counted only within the company.
        if (RetornaValor(QStringLiteral("select count(pvcod) from pv join tc on tccod = pvtccod where tctdoc = 'BO' and "
                                        "(tcban = 0 or tcban is null ) and pvempparcod = :0 and pvcod = any(cast(:1 "
                                        "as integer[])) "),
                         QVariantList{CodigoEmpresa, kv::ArranjoCodigos(codigos)})
                .toInt()
            > 0)
            ValidarEdit::EditNaoVazioMaiorQueZero(EditBol,
                                                  QStringLiteral("Selecione uma cobrança boleto vinculada à um banco "
                                                                 "para os possíveís boletos genéricos."),
                                                  true);
        // The issue and exit dates are checked against the server's date, not the workstation's.
        kv::ValidaDatasFaturamento(DEmi->Date(), DSaida->Date(), DataHoraServidor().date());
        MemoLog->Clear();
        // Any NCM problem is written into MemoLog and the same text raised, so the clerk sees it
        // both on the Resultado tab and in the message.
        if (!ValidaNCMPedidos(QStringLiteral(" and  pvcod in (") + listaPedidos(codigos) + QStringLiteral(")"), MemoLog)
                 .isEmpty()) {
            PageControl1->SetActivePage(TabResultado);
            throw Exception(MemoLog->Text());
        }
        // Every question before the transaction: nothing of the company is
        // locked while the clerk reads them, and a "Não" cancels the run.
        for (const PedidoMarcado &p : pedidos)
            if (RetornaValor(QStringLiteral("select count(doccod) from doc where docempparcod = :0 and docdevparcod = :1 "
                                            "and docsta not in ('FT','EX','BA','RN') and docdvenc < now()"),
                             QVariantList{CodigoEmpresa, p.cliente})
                        .toInt()
                    > 0
                && Mensagem(QStringLiteral("O cliente: ") + p.nome
                                + QStringLiteral(" cliente possui títulos em atraso, deseja continuar?"),
                            16)
                       != mrYes)
                Abort();
        // The overdue-title question above comes once per ticked order, so a customer with two
        // ticked orders is asked twice. Only now does the transaction start, and any exception
        // from fatura rolls it back and is rethrown to the handlers below.
        TControleTransacao::IniciarTransacao(this);
        // Cleared again so the log holds only this run's lines.
        MemoLog->Clear();
        try {
            fatura(pedidos);
            TControleTransacao::ConfirmarTransacao(this);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(this);
            throw;
        }
    } catch (const TExcecaoEdit &e) {
        // A field's failure returns the clerk to the Faturamento tab to correct it; other failures
        // are logged on Resultado and shown.
        PageControl1->SetActivePage(TabFaturamento);
        TratarExcecaoEdit(e);
    } catch (const kv::BaseException &e) {
        PageControl1->SetActivePage(TabResultado);
        MemoLog->appendPlainText(e.message());
        Mensagem(e.message(), 4);
    }
    // After every run, also a failed one: it picks up what was committed.
    kv::IniciaTransmissorNFe();
}

void TFormFatPed::fatura(const QList<PedidoMarcado> &pedidos)
{
    const int empresa = CodigoEmpresa;
    // The company's loading numbers first, then every row the run changes,
    // in the order the loading screens and every invoicing take them.
    if (m_carregamentoPorPedido)
        kv::ProximoNumeroCarregamento(empresa);
    QList<int> codigos;
    for (const PedidoMarcado &p : pedidos)
        codigos << p.pedido;
    kv::TravaPedidosFaturamento(empresa, codigos);

    const kv::DadosFaturamento dados = Dados();
    for (const PedidoMarcado &p : pedidos) {
        const QVariantList chave{p.pedido, empresa};
        // An order with refusals has each reason logged and is skipped; the other orders still
        // run.
        const QStringList recusas =
            kv::RecusasFaturamento(QStringLiteral("select f_validar_faturamento(pvempparcod,pvcod) as mensagem from pv "
                                                  "where pvcod = :0 and pvempparcod = :1 "),
                                   chave);
        if (!recusas.isEmpty()) {
            for (const QString &r : recusas)
                MemoLog->appendPlainText(r);
            continue;
        }
        PageControl1->SetActivePage(TabResultado);
        // An order no longer in pv for this company is skipped without a log line.
        if (!ExisteRegistro(QStringLiteral("select pvcod from pv where pvcod=:0 and pvempparcod=:1"), chave))
            continue;
        int carregamento = 0;
        if (m_carregamentoPorPedido) {
            // A new loading number is taken for each order. The loading row takes carcod from its
            // sequence, status 'MT', the clerk and that number, and the returned carcod is then
            // set on the order.
            const int numero = kv::ProximoNumeroCarregamento(empresa);
            // The customer's name goes into the observation as a value.
            carregamento =
                RetornaValor(QStringLiteral("insert into car (carcadusuparcod,carcadhorario,caracao,carempparcod,carcod,"
                                            "carsta,cartmecod,cartf,carparcod,carveicod,carmotparcod,"
                                            "car_conf_cega_liberado,carobs,carnum)  values (:0 ,now() ,' INSERT - "
                                            "FATURAMENTO DE PEDIDO.' ,:1 ,nextval('car_carcod_seq') ,'MT' ,null ,'F' "
                                            ",null ,null ,null ,'N' ,' ' || :2 || ' - CARREGAMENTO VIA FATURAMENTO DE "
                                            "PEDIDO.' ,:3) returning carcod "),
                             QVariantList{CodigoUsuario, empresa, SoAlfanumericosSemAcento(p.nome), numero})
                    .toInt();
            ExecutaSQL(QStringLiteral("update pv set pvcarcod=:0 where pvcod=:1 and pvempparcod=:2"),
                       QVariantList{carregamento, p.pedido, empresa});
            MemoLog->appendPlainText(QStringLiteral("Carregamento: ") + QString::number(carregamento)
                                     + QStringLiteral(" gerado com sucesso."));
        }
        // The server's reply text is logged as the order's result line.
        MemoLog->appendPlainText(kv::FaturaPedidoServidor(p.pedido, empresa, dados));
        // The pvindice test comes after the invoicing, so it reads the order as the server left
        // it. When it is above zero, the order that PedidoIndice returns goes on the same loading
        // and is invoiced with the same data.
        if (!ExisteRegistro(QStringLiteral("select pvcod from pv where pvindice>0 and pvcod=:0 and pvempparcod=:1"),
                            chave))
            continue;
        const int indice = kv::PedidoIndice(p.pedido);
        if (m_carregamentoPorPedido)
            ExecutaSQL(QStringLiteral("update pv set pvcarcod=:0 where pvcod=:1 and pvempparcod=:2"),
                       QVariantList{carregamento, indice, empresa});
        MemoLog->appendPlainText(kv::FaturaPedidoServidor(indice, empresa, dados));
    }
}
