/*
 * Edits one customer's special payment plans on the first tab and lists the customers that have
 * such plans on the second. The search calls CarregaCliente, which sets m_cliente, reopens the
 * sales module's QueryCliPP for that customer and returns to browsing. Alterar sets m_editando and
 * opens the entry group. Picking a term fills its column and days, or offers the customer's
 * existing row for it. Enter in the extension days makes the group that term's row in QueryCliPP,
 * and Gravar, the Escape question or the close question end the editing. On the second tab the
 * filters build QueryClientes' SQL, each move in that list reopens QueryPP for the current
 * customer, and printing hands both queries to the report.
 */
#include "sales/pricing/TFormCliPP.h"

#include "core/CabecalhoEmpresa.h"
#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "platform/util/BaseException.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"
#include "sales/pricing/CondicoesPreco.h"

#include <QApplication>

// The destructor sets this back to null only when it still points at the instance being destroyed.
TFormCliPP *FormCliPP = nullptr;

namespace clipp {

// The customer is a whole number the search gave, never typed text.
QString termosDoCliente(int cliente)
{
    // Joins customer, locality, the locality's book and the book's columns to the term, so a
    // description comes back only when the column of term :0 is one that book lists.
    // TermoOferecido reuses this query as an existence test.
    return QStringLiteral("select ppdes from pp,cli,loc,lpclp where ppcod = :0 and cliparcod = %1 and "
                          "cliloccod = loccod and loclpcod = lpclplpcod and lpclpclpcod = ppclpcod")
        .arg(cliente);
}

QString buscaTermos(int cliente)
{
    // The search form of the same chain: the code and description of every offered term whose
    // description matches the pattern in :0, ordered by description.
    return QStringLiteral("select ppcod,ppdes from pp,cli,loc,lpclp where ppdes like :0  and (cliparcod = %1) and "
                          "(cliloccod = loccod) and (loclpcod = lpclplpcod) and (lpclpclpcod = ppclpcod) order by "
                          "ppdes")
        .arg(cliente);
}

// Digits, ';', Backspace and Enter.
void SoPrazos(QChar &key)
{
    // Setting the key to a null QChar swallows it, so any other character never reaches the field.
    if (!key.isDigit() && key != QLatin1Char(';') && key != QChar(8) && key != QChar(13))
        key = QChar();
}

QVariant inteiro(const TEdit *e)
{
    // QString::toInt gives 0 when the trimmed text is empty or not a number: "  12 " gives 12,
    // "ab" gives 0.
    return e->Text().trimmed().toInt();
}

} // namespace clipp

TFormCliPP::TFormCliPP(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCliPP"));
    SetCaption(QStringLiteral("Manutenção dos Planos de Pagamentos do Cliente"));
    SetKeyPreview(true);
    resize(900, 620);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"}, {&tbExcluir, "tbExcluir"},
                                {nullptr, ""}, {&tbBuscar, "tbBuscar"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"},
                                {&tbSair, "tbSair"}},
                               48, 36);
    PanelTitulo = new TPanel(this, QStringLiteral("Planos de Pagamento do Cliente"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    tsPlanos = new TTabSheet(PageControl1, QStringLiteral("Planos"));
    tsPlanos->SetName(QStringLiteral("tsPlanos"));
    tsClientes = new TTabSheet(PageControl1, QStringLiteral("Clientes / PP Especiais"));
    tsClientes->SetName(QStringLiteral("tsClientes"));

    // "Planos"
    PanelCodigo = new TPanel(tsPlanos);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(4, 4, 200, 24);
    EditCliCod = new TEdit(tsPlanos);
    EditCliCod->SetName(QStringLiteral("EditCliCod"));
    EditCliCod->SetVisible(false);
    EditCliDes = kv::CaixaDescricao(tsPlanos, "EditCliDes", 208, 4, 500);

    gbColunas = new TGroupBox(tsPlanos, QStringLiteral("Colunas Especiais"));
    gbColunas->SetName(QStringLiteral("gbColunas"));
    gbColunas->SetBounds(4, 34, 880, 150);
    PlanoPagamento = kv::CriaCamposFiltro(gbColunas, QStringLiteral("PPCod"), QStringLiteral("Plano de Pagamento"), 20);
    Coluna = kv::CriaCamposFiltro(gbColunas, QStringLiteral("CLPCod"), QStringLiteral("Coluna"), 48);
    kv::RotuloEm(gbColunas, QStringLiteral("Qtde. Dias"), 530, 51, 70);
    EditCLPQtdeDias = kv::CaixaDescricao(gbColunas, "EditCLPQtdeDias", 600, 48, 60);
    // Each field gets a label 18 pixels above it and 40 pixels wider. EditTipo at (8,110) with
    // width 40 gets its label at (8,92) with width 80.
    auto campo = [this](const char *nome, const QString &rotulo, int x, int y, int largura) {
        kv::RotuloEm(gbColunas, rotulo, x, y - 18, largura + 40);
        auto *e = new TEdit(gbColunas);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, y, largura, 22);
        return e;
    };
    EditTipo = campo("EditTipo", QStringLiteral("Tipo"), 8, 110, 40);
    EditParc = campo("EditParc", QStringLiteral("Condições (Parc.)"), 56, 110, 220);
    // The conditions hold at most 40 characters of day list.
    EditParc->SetMaxLength(40);
    EditPzMedio = campo("EditPzMedio", QStringLiteral("Prazo Médio"), 284, 110, 80);
    EditPercFin = campo("EditPercFin", QStringLiteral("% C. Fin."), 372, 110, 80);
    EditDesc = campo("EditDesc", QStringLiteral("% Desc."), 460, 110, 80);
    EditProrrog = campo("EditProrrog", QStringLiteral("Qtde. Dias Prorr."), 548, 110, 80);

    // The terms offered are those whose column the book of the customer's
    // locality has.
    // The binders keep these handlers and run them, with the code field as
    // Sender, when the field is left holding a code.
    PlanoPagamento.botao->OnClick = [this](TObject *s) {
        // Outside editing the button does nothing, so browsing never changes the group.
        if (!m_editando)
            return;
        // When the lookup reports a found or chosen term, its column, days and any existing row
        // are loaded.
        if (m_lookupPlano->ExecutarLookup(s))
            EscolhePlano();
        else if (!TermoOferecido())
            // A search left without a choice leaves the code typed; a term
            // the customer's book does not offer must not stay there.
            PlanoPagamento.codigo->SetText(QString());
    };
    m_lookupPlano = new TCriadorLookup(PlanoPagamento.codigo, {PlanoPagamento.descricao}, PlanoPagamento.botao,
                                       [this](QObject *, quint8 tipo, QString &sql) {
                                           sql = tipo == 1 ? clipp::termosDoCliente(m_cliente)
                                                           : clipp::buscaTermos(m_cliente);
                                       });
    Coluna.botao->OnClick = [this](TObject *s) {
        // After a column is found, only its days change. The term's own column can be overridden
        // this way before the row is added.
        if (m_editando && m_lookupColuna->ExecutarLookup(s))
            EscolheColuna();
    };
    m_lookupColuna = new TCriadorLookup(
        Coluna.codigo, {Coluna.descricao}, Coluna.botao,
        kv::ProvedorFixo(QStringLiteral("select clpdes from clp where clpcod = :0"),
                         QStringLiteral("select clpcod,clpdes from clp where clpdes like :0 order by clpdes")));
    // The type and the two percentages pass each key to FiltraValor together with the field's
    // current text.
    for (TEdit *e : {EditTipo, EditPercFin, EditDesc})
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
    // The conditions and the average term take only the keys SoPrazos allows.
    for (TEdit *e : {EditParc, EditPzMedio})
        e->OnKeyPress = [](TObject *, QChar &k) { clipp::SoPrazos(k); };
    EditParc->OnExit = [this](TObject *s) { EditParcExit(s); };
    EditProrrog->OnKeyPress = [this](TObject *, QChar &k) {
        SoNumero(k);
        // Enter is swallowed here, so it adds the row instead of moving focus. AdicionaLinha then
        // puts the focus where the next entry starts.
        if (k == QChar(13)) {
            k = QChar();
            AdicionaLinha();
        }
    };

    // The grid shows the sales module's DsCliPP, so each row written by AdicionaLinha appears at
    // once, before it is saved.
    TDMVen &dm = ModuloVendas();
    DBGridCliPP = new TDBGrid(tsPlanos);
    DBGridCliPP->SetName(QStringLiteral("DBGridCliPP"));
    DBGridCliPP->SetBounds(4, 190, 880, 320);
    DBGridCliPP->SetDataSource(&dm.DsCliPP);
    // Read-only: rows change only through the entry group, and a double-click copies the row's
    // term code into it.
    DBGridCliPP->SetReadOnly(true);
    DBGridCliPP->setSelectionBehavior(QAbstractItemView::SelectRows);
    kv::AdicionaColunas(DBGridCliPP, {{"CliPPPPDes", "Plano de Pagamento", 180},
                                      {"CliPPCLPDes", "Coluna do Livro de Preços", 180},
                                      {"CliPPCLPQtdeDias", "Dias", 50},
                                      {"clipptipo", "Tipo", 40},
                                      {"clippparc", "Condições (Parc.)", 140},
                                      {"clipp_pp_pz_medio", "Prazo Médio", 80},
                                      {"clipppercfin", "Perc. Fin.", 70},
                                      {"clippdesc", "Desc.", 60},
                                      {"clippprorrog", "Prorrog.", 60}});
    DBGridCliPP->OnDblClick = [this](TObject *s) { DBGridCliPPDblClick(s); };

    // "Clientes / PP Especiais"
    auto filtro = [this](const char *nome, const char *rotulo, int y, const char *porCodigo, const char *busca) {
        return kv::CriaFiltroCodigo(tsClientes, QString::fromLatin1(nome), QString::fromUtf8(rotulo), y,
                                    kv::ProvedorFixo(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)), false);
    };
    Vendedor = filtro("Vendedor", "Vendedor", 8, "select pardes from par join rca on rcaparcod = parcod and parcod=:0",
                      "select parcod,pardes as descricao from par join rca on rcaparcod = parcod and pardes like :0 "
                      "order by pardes");
    AreaVenda = filtro("AreaVenda", "Area de Venda", 34, "select av_descricao from area_venda where av_codigo=:0",
                       "select av_codigo,av_descricao from area_venda where av_descricao like :0 order by "
                       "av_descricao");
    Localidade = filtro("Localidade", "Localidade", 60, "select locdes from loc where loccod =:0",
                        "select loccod,locdes from loc where locdes like :0 order by locdes");
    Rota = filtro("Rota", "Rota", 86, "Select RotaDes as Descricao from rota where Rotacod =:0 ",
                  "Select Rotacod,RotaDes as Descricao from Rota where RotaDes Like :0 Order By Descricao ");
    RamoAtividade = filtro("RamoAtividade", "Ramo Atividade", 112, "select rades from ra where racod =:0",
                           "select racod,rades from ra where rades like :0 order by rades");
    // distinct keeps a collection type used by many documents from appearing more than once in the
    // search.
    TipoCobranca = filtro("TipoCobranca", "Tipo de Cobrança", 138,
                          "select tcdes as descricao from doc join tc on doctccod=tccod and doctipo in "
                          "('CPF','CPO') and docsta not in ('BA','RN','EX') and tccod =:0",
                          "select distinct tccod as codigo,tcdes as descricao from doc join tc on doctccod=tccod and "
                          "doctipo in ('CPF','CPO') and docsta not in ('BA','RN','EX') and tcdes like :0 order by "
                          "descricao ");
    bbSelecionar = new TBitBtn(tsClientes, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(540, 134, 110, 28);
    bbImprCob = new TBitBtn(tsClientes, QStringLiteral("Imprimir"));
    bbImprCob->SetName(QStringLiteral("bbImprCob"));
    bbImprCob->SetBounds(660, 134, 110, 28);

    // QueryClientes gets no SQL here: bbSelecionarClick writes it from the filters each time.
    QueryClientes.SetName(QStringLiteral("QueryClientes"));
    QueryClientes.SetDatabase(vuzov);
    DsClientes.SetDataSet(&QueryClientes);
    DBGridClientes = new TDBGrid(tsClientes);
    DBGridClientes->SetName(QStringLiteral("DBGridClientes"));
    DBGridClientes->SetBounds(4, 170, 880, 200);
    DBGridClientes->SetDataSource(&DsClientes);
    DBGridClientes->SetReadOnly(true);
    kv::AdicionaColunas(DBGridClientes, {{"cliparcod", "Cliente", 60},
                                         {"pardes", "Nome", 200},
                                         {"parfan", "Fantasia", 140},
                                         {"parfone", "Fone", 90},
                                         {"cliducomp", "Ult.Compra.", 80},
                                         {"mundes", "Município", 120},
                                         {"munufsigla", "UF", 30},
                                         {"locdes", "Localização", 120},
                                         {"parcel", "Celular", 90},
                                         {"clilimdvenc", "Dt. Venc.", 80},
                                         {"clilim", "Limite", 80},
                                         {"cliracod", "Ramo de Atividade", 60},
                                         {"rades", "Descrição", 140},
                                         {"clipz", "Prazo Max.", 60}});
    QueryPP.SetName(QStringLiteral("QueryPP"));
    QueryPP.SetDatabase(vuzov);
    QueryPP.SQL.SetText(QStringLiteral(
        "select clpdes,ppdes,clpqtdedias,Clipptipo, clippparc,clipppercfin,clippdesc,clippprorrog from clipp join clp "
        "on clpcod = clippclpcod join pp on ppcod = clippppcod where clippcliparcod=:0"));
    // AfterOpen runs on every reopen, so each customer's plans get the format again. With
    // "#,##0.00", 1234.5 shows as 1,234.50.
    QueryPP.AfterOpen = [](TDataSet *ds) {
        for (const char *f : {"clipppercfin", "clippdesc"})
            ds->FieldByName(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsPP.SetDataSet(&QueryPP);
    DBGridPP = new TDBGrid(tsClientes);
    DBGridPP->SetName(QStringLiteral("DBGridPP"));
    DBGridPP->SetBounds(4, 376, 880, 150);
    DBGridPP->SetDataSource(&DsPP);
    DBGridPP->SetReadOnly(true);
    kv::AdicionaColunas(DBGridPP, {{"ppdes", "Plano de Pagamento", 180},
                                   {"clpdes", "Coluna do Livro de Preços", 180},
                                   {"clpqtdedias", "Dias", 50},
                                   {"clipptipo", "Tipo", 40},
                                   {"clippparc", "Condições(Parc.)", 140},
                                   {"clipppercfin", "Perc. Fin.", 70},
                                   {"clippdesc", "Desc", 60},
                                   {"clippprorrog", "Prorrog.", 60}});
    QueryClientes.AfterScroll = [this](TDataSet *ds) {
        // Closing before the parameter changes makes Open run the query again for the customer now
        // under the cursor.
        QueryPP.Close();
        QueryPP.Params[0].SetAsInteger(ds->FieldByName(QStringLiteral("cliparcod"))->AsInteger());
        QueryPP.Open();
    };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(88); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    bbImprCob->OnClick = [this](TObject *s) { bbImprCobClick(s); };

    // With m_cliente still 0, browsing mode clears and disables the group and leaves Gravar
    // disabled.
    modoConsulta();
    tbAlterar->SetEnabled(false);
    tbExcluir->SetEnabled(false);
}

TFormCliPP::~TFormCliPP()
{
    // Closed without the close question (the program ending): what was not
    // saved is dropped.
    if (DMVen && DMVen->QueryCliPP.Active()) {
        // Pending rows are cancelled before closing, so nothing unsaved is left in the shared
        // module.
        DMVen->QueryCliPP.CancelUpdates();
        DMVen->QueryCliPP.Close();
    }
    if (FormCliPP == this)
        FormCliPP = nullptr;
}

void TFormCliPP::FormShow(TObject *)
{
    // Every time the form is shown it starts on the "Planos" tab with the browsing status text.
    IniciaForm(this, nullptr);
    kv::MostraTextoEstado(this, QStringLiteral("Consultando"), false);
    PageControl1->SetActivePage(tsPlanos);
}

void TFormCliPP::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        // Escape is consumed either way. While browsing it closes the form; while editing, only
        // the answer 6 gives up, and any other answer keeps the edits.
        Key = 0;
        if (!m_editando)
            Close();
        else if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
            DesisteEdicao();
    } else if (Key == VK_F1) {
        // F1 opens the same help context as the toolbar's help button.
        Key = 0;
        Application().HelpContext(88);
    }
}

void TFormCliPP::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Enter in the extension days adds the row instead of moving on.
    if (QApplication::focusWidget() == EditProrrog)
        return;
    // Every other key goes to the shared key routine.
    TeclaPressionada(Sender, Key);
}

void TFormCliPP::FormCloseQuery(TObject *, bool &CanClose)
{
    // The question is asked only while editing; when browsing the form closes without asking.
    if (!m_editando)
        return;
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case 6:
        // CanClose takes the save's result, so a failed save keeps the form open with the rows
        // still pending.
        CanClose = tbGravarClick(this);
        break;
    case 7:
        // This answer drops the pending rows and lets the close go on, since CanClose is left as
        // it came.
        DesisteEdicao();
        break;
    default:
        // Any other answer cancels the close and the editing goes on.
        CanClose = false;
    }
}

void TFormCliPP::FormClose(TObject *Sender, TCloseAction &Action)
{
    // DMVen may already be gone; when it exists, its customer rows query is closed so no
    // customer's rows stay open after the form.
    if (DMVen)
        DMVen->QueryCliPP.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormCliPP::tbBuscarClick(TObject *)
{
    // The search lists only parties that are customers, by name. When it returns false, the loaded
    // customer and its rows stay as they were.
    if (!Localiza(nullptr, {EditCliCod}, {EditCliDes},
                  QStringLiteral("select parcod,pardes,parcnpjcpf as CNPJCPF,parfan as Fantasia from par,cli where "
                                 "pardes like :0 and parcod = cliparcod order by pardes"),
                  false, true, true))
        return;
    // The code comes back from the hidden field; text that is no number gives 0.
    CarregaCliente(EditCliCod->Text().trimmed().toInt());
}

void TFormCliPP::CarregaCliente(int codigo)
{
    // m_cliente is set first because abreLinhasCliente binds it and modoConsulta tests it.
    m_cliente = codigo;
    EditCliCod->SetText(QString::number(codigo));
    EditCliDes->SetText(RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), codigo).toString());
    // The code is zero-padded to 8 digits: 123 shows as " Código => 00000123".
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
    abreLinhasCliente();
    // Browsing is entered after the rows are open, so Excluir follows whether this customer has
    // any.
    modoConsulta();
}

void TFormCliPP::abreLinhasCliente()
{
    TQuery &q = ModuloVendas().QueryCliPP;
    // The close before the parameter change makes the open fetch the rows of the new m_cliente.
    q.Close();
    q.Params[0].SetAsInteger(m_cliente);
    q.Open();
}

void TFormCliPP::modoConsulta()
{
    m_editando = false;
    const bool temCliente = m_cliente > 0;
    // Excluir needs a customer and an open, non-empty row set; a missing data module counts as
    // having no rows.
    const bool temLinhas = temCliente && DMVen && DMVen->QueryCliPP.Active() && !DMVen->QueryCliPP.IsEmpty();
    tbGravar->SetEnabled(false);
    tbAlterar->SetEnabled(temCliente);
    tbExcluir->SetEnabled(temLinhas);
    tbSair->SetEnabled(true);
    tbBuscar->SetEnabled(true);
    limpaGrupo();
    habilitaGrupo(false);
    if (DMVen)
        MostraEstado(&DMVen->DsCliPP, this);
}

void TFormCliPP::habilitaGrupo(bool habilitar)
{
    // The typed codes turn white when enabled. The descriptions and days, which the lookups fill,
    // take the info background. All of them go back to the button face colour when disabled.
    QList<QWidget *> edits{PlanoPagamento.codigo, Coluna.codigo, EditTipo, EditParc,
                           EditPzMedio,           EditPercFin,   EditDesc, EditProrrog};
    QList<QWidget *> descricoes{PlanoPagamento.descricao, Coluna.descricao, EditCLPQtdeDias};
    HabilitarControles(edits, habilitar, habilitar ? clWhite : clBtnFace);
    HabilitarControles(descricoes, habilitar, habilitar ? clInfoBk : clBtnFace);
    HabilitarControlesSemCor({PlanoPagamento.botao, Coluna.botao}, habilitar);
    // Only labels that are direct children of the group follow it, and these are the labels placed
    // by campo and RotuloEm.
    for (QLabel *l : gbColunas->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        l->setEnabled(habilitar);
}

void TFormCliPP::limpaGrupo()
{
    for (TEdit *e : {PlanoPagamento.codigo, PlanoPagamento.descricao, Coluna.codigo, Coluna.descricao,
                     EditCLPQtdeDias, EditTipo, EditParc, EditPzMedio, EditPercFin, EditDesc, EditProrrog})
        e->SetText(QString());
}

void TFormCliPP::tbAlterarClick(TObject *)
{
    // Editing needs a loaded customer.
    if (m_cliente <= 0)
        return;
    m_editando = true;
    // While editing, every exit but Gravar, Escape and the close question is blocked.
    for (TToolButton *b : {tbAlterar, tbExcluir, tbSair, tbBuscar})
        b->SetEnabled(false);
    tbGravar->SetEnabled(true);
    habilitaGrupo(true);
    // The group opens empty with focus on the term code.
    limpaGrupo();
    PlanoPagamento.codigo->SetFocus();
    kv::MostraTextoEstado(this, QStringLiteral("Alterando"), true);
}

bool TFormCliPP::tbGravarClick(TObject *)
{
    TDMVen &dm = ModuloVendas();
    try {
        // The pending changes of DsCliPP are written here. Any std::exception is caught and shown,
        // and the form stays in editing.
        GravaDados(&dm.DsCliPP);
    } catch (const std::exception &e) {
        // Rolled back: every row stays pending, and the user still edits.
        MostrarExcecao(this, e);
        return false;
    }
    // Browsing is entered only after the write succeeded.
    modoConsulta();
    return true;
}

void TFormCliPP::DesisteEdicao()
{
    TDMVen &dm = ModuloVendas();
    // Cancelling drops every pending change, and reopening shows the stored rows again before
    // browsing.
    dm.QueryCliPP.CancelUpdates();
    abreLinhasCliente();
    modoConsulta();
}

void TFormCliPP::tbExcluirClick(TObject *)
{
    // Deleting is refused while editing or without a customer.
    if (m_cliente <= 0 || m_editando)
        return;
    // The statement removes every one of the customer's plan rows, not only the selected one.
    // Browsing is then refreshed so Excluir follows whether rows remain.
    ExcluiComSQL(&ModuloVendas().DsCliPP,
                 QStringLiteral("delete from clipp where clippcliparcod=") + QString::number(m_cliente));
    modoConsulta();
}

bool TFormCliPP::TermoOferecido() const
{
    const QString codigo = PlanoPagamento.codigo->Text().trimmed();
    // An empty code counts as offered, so a cleared field is never refused. Otherwise the code is
    // checked against the customer's book, and text that is no number is checked as 0.
    return codigo.isEmpty() || ExisteRegistro(clipp::termosDoCliente(m_cliente), clipp::inteiro(PlanoPagamento.codigo));
}

void TFormCliPP::EscolhePlano()
{
    const QVariant plano = clipp::inteiro(PlanoPagamento.codigo);
    // The term's own column comes from the term record and fills the column, its description and
    // its days as defaults.
    const QVariant coluna = RetornaValor(QStringLiteral("select ppclpcod from pp where ppcod=:0"), plano);
    Coluna.codigo->SetText(coluna.toString());
    Coluna.descricao->SetText(RetornaValor(QStringLiteral("select clpdes from clp where clpcod=:0"), coluna).toString());
    EditCLPQtdeDias->SetText(
        RetornaValor(QStringLiteral("select clpqtdedias from clp where clpcod = :0"), coluna).toString());

    TQuery &q = ModuloVendas().QueryCliPP;
    // Only the rows in QueryCliPP are searched, pending ones included. Without a row for this
    // term, the defaults stay for a new row.
    if (!q.Locate(QStringLiteral("clippppcod"), plano))
        return;
    const QString resposta = RegistroExistente();
    // Answering to change loads the existing row into the group, so Enter replaces that row rather
    // than adding a second one.
    if (resposta == QLatin1String("mrAlterar")) {
        const auto texto = [&q](const char *campo) { return q.FieldByName(QString::fromLatin1(campo))->AsString(); };
        Coluna.codigo->SetText(texto("clippclpcod"));
        Coluna.descricao->SetText(texto("CliPPCLPDes"));
        EditCLPQtdeDias->SetText(texto("CliPPCLPQtdeDias"));
        EditTipo->SetText(texto("clipptipo"));
        EditParc->SetText(texto("clippparc"));
        EditPzMedio->SetText(texto("clipp_pp_pz_medio"));
        EditPercFin->SetText(texto("clipppercfin"));
        EditDesc->SetText(texto("clippdesc"));
        EditProrrog->SetText(texto("clippprorrog"));
        Coluna.codigo->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir"))
        q.Delete();
    limpaGrupo();
    PlanoPagamento.codigo->SetFocus();
}

void TFormCliPP::EscolheColuna()
{
    EditCLPQtdeDias->SetText(
        RetornaValor(QStringLiteral("select clpqtdedias from clp where clpcod = :0"), clipp::inteiro(Coluna.codigo))
            .toString());
}

void TFormCliPP::EditParcExit(TObject *)
{
    // The conditions are sorted after the shared exit routine. The average term is filled only
    // when it is empty and some day is left, so a typed average is kept.
    SaiCampo(EditParc);
    const QString prazos = OrdenaPrazos(EditParc->Text());
    EditParc->SetText(prazos);
    if (EditPzMedio->Text().trimmed().isEmpty() && !prazos.isEmpty())
        EditPzMedio->SetText(QString::number(CalculaPrazoMedio(prazos)));
}

void TFormCliPP::AdicionaLinha()
{
    // Rows are added only while editing.
    if (!m_editando)
        return;
    // recusa returns nothing, so "return recusa(...)" shows the message, focuses the field and
    // leaves in one step.
    const auto recusa = [](TEdit *e, const QString &texto) {
        Mensagem(texto, 4);
        e->SetFocus();
    };
    if (PlanoPagamento.codigo->Text().trimmed().isEmpty())
        return recusa(PlanoPagamento.codigo, QStringLiteral("Informe o plano de pagamento."));
    if (Coluna.codigo->Text().trimmed().isEmpty())
        return recusa(Coluna.codigo, QStringLiteral("Informe o código da coluna do livro de preço."));
    // The type is always written as 1, whatever was typed.
    EditTipo->SetText(QStringLiteral("1"));
    // ";" alone, or only separators, names no day.
    const QString prazos = OrdenaPrazos(EditParc->Text());
    if (prazos.isEmpty())
        return recusa(EditParc, QStringLiteral("Informe as condições."));
    EditParc->SetText(prazos);
    // Blank figures become "0", so the parsing below refuses only text that is really not a
    // number.
    for (TEdit *e : {EditPercFin, EditDesc, EditProrrog, EditPzMedio})
        if (e->Text().trimmed().isEmpty())
            e->SetText(QStringLiteral("0"));
    // The figures are read before the row is touched: a text that is no
    // number is refused naming its field, and nothing is written.
    kv::Decimal percFin, desconto;
    int pzMedio = 0, prorrogacao = 0;
    try {
        percFin = *kv::NumeroDoControle(EditPercFin, QStringLiteral("% C. Fin."));
        desconto = *kv::NumeroDoControle(EditDesc, QStringLiteral("% Desc."));
        pzMedio = *kv::InteiroDoControle(EditPzMedio, QStringLiteral("Prazo Médio"));
        prorrogacao = *kv::InteiroDoControle(EditProrrog, QStringLiteral("Qtde. Dias Prorr."));
    } catch (const TExcecaoEdit &e) {
        // The caught exception is passed to TratarExcecaoEdit, and the row is left untouched.
        TratarExcecaoEdit(e);
        return;
    }

    TQuery &q = ModuloVendas().QueryCliPP;
    const QVariant plano = clipp::inteiro(PlanoPagamento.codigo);
    // Locating by term makes the row for an existing term be edited rather than appended, so the
    // dataset keeps at most one row per term.
    if (q.Locate(QStringLiteral("clippppcod"), plano))
        q.Edit();
    else
        q.Append();
    const auto poe = [&q](const char *campo, const QVariant &valor) {
        q.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    };
    // The customer and term are written even on an edit, so an appended row is always complete.
    poe("clippcliparcod", m_cliente);
    poe("clippppcod", plano);
    poe("clippclpcod", clipp::inteiro(Coluna.codigo));
    poe("clipptipo", clipp::inteiro(EditTipo));
    poe("clippparc", prazos);
    poe("clipp_pp_pz_medio", pzMedio);
    q.FieldByName(QStringLiteral("clipppercfin"))->SetAsDecimal(percFin);
    q.FieldByName(QStringLiteral("clippdesc"))->SetAsDecimal(desconto);
    poe("clippprorrog", prorrogacao);
    // Post stores the row in QueryCliPP as a pending change. The group is then cleared and focus
    // returns to the term for the next row.
    q.Post();
    limpaGrupo();
    PlanoPagamento.codigo->SetFocus();
}

void TFormCliPP::DBGridCliPPDblClick(TObject *)
{
    TQuery &q = ModuloVendas().QueryCliPP;
    // A double-click works only while editing and when there are rows to copy.
    if (!m_editando || !q.Active() || q.IsEmpty())
        return;
    // The term code of the row under the cursor is copied into the term field.
    PreencheDaBusca(&ModuloVendas().DsCliPP, {PlanoPagamento.codigo}, false, {QStringLiteral("clippppcod")});
}

void TFormCliPP::bbSelecionarClick(TObject *)
{
    // Each filter one whole number, bound: a text that is no code or a list
    // is refused, its field focused, before the list is touched.
    if (!kv::FiltrosLegiveis({&Vendedor, &AreaVenda, &Localidade, &Rota, &RamoAtividade, &TipoCobranca}, true))
        return;
    // The joins and the conditions are built apart because the collection-type join must come
    // before the where clause and the others after it.
    kv::TrechoSql juncoes, condicoes;
    // A filter whose code is 0 adds nothing. A collection type joins the customer's first
    // collection entry, clitcseq 1, to that type.
    if (const int tc = kv::CodigoDoFiltro(TipoCobranca))
        juncoes.com(QStringLiteral(" join clitc on clitccliparcod = cliparcod and clitcseq = 1 and clitctccod = :tc"),
                    tc);
    const std::pair<const kv::FiltroCodigo *, const char *> filtros[] = {
        {&Vendedor, " and clircaparcod = :rca"}, {&AreaVenda, " and cli_av_codigo = :av"},
        {&Localidade, " and cliloccod = :loc"},  {&Rota, " and locrotacod = :rota"},
        {&RamoAtividade, " and cliracod = :ra"}};
    // Each filter holding a code adds its condition with its own bound parameter. Vendedor 15 and
    // Rota 3 add " and clircaparcod = :rca and locrotacod = :rota" with 15 and 3 bound.
    for (const auto &[filtro, condicao] : filtros)
        if (const int codigo = kv::CodigoDoFiltro(*filtro))
            condicoes.com(QString::fromLatin1(condicao), codigo);
    // A customer without municipality, locality or activity branch is
    // still listed.
    kv::TrechoSql sql;
    // The exists clause keeps only customers with at least one plan row, and distinct removes the
    // repeats that the joins can create.
    sql << QStringLiteral("select distinct cliparcod,pardes,parfan,parfone,cliducomp,mundes,munufsigla,locdes,parcel,"
                          "clilimdvenc, clilim,cliracod ,cast(rades as varchar(254)) as rades,clipz from cli "
                          "join par on parcod = cliparcod left join mun on muncod = climuncodent "
                          "left join loc on loccod = cliloccod left join ra on racod = cliracod")
        << juncoes << QStringLiteral(" where exists (select 1 from clipp where clippcliparcod = cliparcod)")
        << condicoes << QStringLiteral(" order by pardes");
    sql.Aplica(QueryClientes);
    QueryClientes.Open();
    // With no customers listed, the lower grid is emptied rather than keeping the plans of a
    // customer from the previous list.
    if (QueryClientes.IsEmpty())
        QueryPP.Close();
}

void TFormCliPP::bbImprCobClick(TObject *)
{
    // Printing needs an open, non-empty customer list.
    if (!QueryClientes.Active() || QueryClientes.IsEmpty()) {
        Mensagem(QStringLiteral("Nao há o que ser Impresso"), 4);
        return;
    }
    // The salesperson filter is checked again because its description goes into the report's
    // header.
    if (!kv::FiltrosLegiveis({&Vendedor}, true))
        return;
    // Names and values are paired by position: Data, then Vendedor only when that filter holds a
    // code, then QtdeClientes. The date comes from the server's clock.
    QStringList nomes{QStringLiteral("Data")}, valores{kv::DataComCidade(DataHoraServidor(), false)};
    if (kv::CodigoDoFiltro(Vendedor)) {
        nomes << QStringLiteral("Vendedor");
        valores << QStringLiteral("Vendedor: ") + Vendedor.descricao->Text();
    }
    nomes << QStringLiteral("QtdeClientes");
    valores << QString::number(QueryClientes.RecordCount());
    // The report lists each customer with the special plans that moving to
    // him opens.
    ExecutaRave(QStringLiteral("CliXCliPP.RAV"), nomes, valores,
                {{QStringLiteral("QueryClientes"), &QueryClientes}, {QStringLiteral("QueryPP"), &QueryPP}});
}
