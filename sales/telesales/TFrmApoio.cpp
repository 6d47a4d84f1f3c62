/*
 * Runs a telesales attendance: a customer register with statement and visit history, an order tab
 * with header lookups and an item entry line, and lists of pending visits and prospects. The
 * constructor builds every control with the tfrmapoio helpers and binds its events to member
 * handlers. Customer data live in the CadastroApoio owned by Cadastro; the order lives in the
 * cached queries QueryPV and QueryPVI. tbAlterarClick marks an order in use for the user and
 * QueryPVBeforeEdit snapshots its reservations; cancel, close and save release them. The save
 * gathers the screen into kv::AtendimentoApoio for kv::GravaAtendimentoApoio and restores the
 * typed screen when nothing is saved.
 */
#include "sales/telesales/TFrmApoio.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/Privilegios.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "core/Documentos.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/DescontoPedidoVarejo.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/BuscaPedidoVarejo.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"
#include "core/EstadoBotoes.h"
#include "core/DialogosBusca.h"
#include "sales/telesales/BuscasApoio.h"
#include "sales/telesales/CadastroApoio.h"
#include "sales/telesales/ExtratoApoio.h"
#include "sales/telesales/GravacaoApoio.h"
#include "sales/telesales/GravacaoPedidoApoio.h"
#include "sales/telesales/ImpressaoPedidoApoio.h"
#include "sales/telesales/PedidoApoio.h"
#include "sales/telesales/TFrmApoioViewCad.h"
#include "sales/telesales/VisitasApoio.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QMenu>
#include <QVariantList>

#include <algorithm>

// Global pointer to the open form. The destructor resets it only while it still points to the
// instance being destroyed, so a newer instance stays reachable.
TFrmApoio *FrmApoio = nullptr;

namespace tfrmapoio {

// Creates a 22-pixel-high edit at the given place. A read-only edit also leaves the tab order and
// takes the button-face colour, so Tab moves only between typing fields. Passing false gives a
// typing field that keeps its default colour and tab stop.
TEdit *texto(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = true)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    if (somenteLeitura) {
        e->SetTabStop(false);
        e->SetColor(clBtnFace);
    }
    return e;
}

// Creates a 15-pixel-high caption; the 160 default width suits the section titles placed without
// an explicit width.
TLabel *rotulo(QWidget *pai, const char *titulo, int x, int y, int largura = 160)
{
    auto *r = new TLabel(pai, QString::fromUtf8(titulo));
    r->SetBounds(x, y, largura, 15);
    return r;
}

// Places a caption at y and a data-aware edit 16 pixels below it, bound to `coluna` of `fonte`.
// `larguraRotulo` lets the caption be wider than a narrow code edit: for example an 80-wide
// representative code under a 100-wide "Vendedor" caption. An empty title still creates an empty
// label. Every field gets the shared EntraCampo and SaiCampo handlers, which later code may
// replace.
TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *titulo, int x,
               int y, int largura, int larguraRotulo = 0)
{
    rotulo(pai, titulo, x, y, larguraRotulo > 0 ? larguraRotulo : largura);
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, largura, 22);
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(coluna));
    e->OnEnter = [](TObject *s) { EntraCampo(s); };
    e->OnExit = [](TObject *s) { SaiCampo(s); };
    return e;
}

// Creates a 22-pixel-high button; the 24 default width is that of the "..." list buttons beside
// the code fields.
TBitBtn *botao(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura = 24)
{
    auto *b = new TBitBtn(pai, QString::fromUtf8(titulo));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, largura, 22);
    return b;
}

TMemo *memo(QWidget *pai, const char *nome, int x, int y, int largura, int altura)
{
    auto *m = new TMemo(pai);
    m->SetName(QString::fromLatin1(nome));
    m->SetBounds(x, y, largura, altura);
    return m;
}

// An empty title creates no label, yet the box still sits 16 pixels below y, level with the edits
// of `campo`. The drop-down-list style lets the user pick only the given items, never type free
// text.
TComboBox *combo(QWidget *pai, const char *nome, const char *titulo, const QStringList &itens, int x, int y,
                 int largura)
{
    if (*titulo)
        rotulo(pai, titulo, x, y, largura);
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    c->SetBounds(x, y + 16, largura, 22);
    c->SetItems(itens);
    return c;
}

// Builds a data grid whose columns are given as field name and caption pairs, in display order.
// Grids are read-only unless `somenteLeitura` is false, as for the two reference grids the
// register edits.
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource *fonte, std::initializer_list<std::pair<const char *, const char *>> colunas,
               int x, int y, int largura, int altura, bool somenteLeitura = true)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetBounds(x, y, largura, altura);
    g->SetDataSource(fonte);
    g->SetReadOnly(somenteLeitura);
    for (const auto &c : colunas)
        g->AddColumn(QString::fromLatin1(c.first))->Title()->SetCaption(QString::fromUtf8(c.second));
    return g;
}

// Date picker of fixed width 100, used for the period filters of both lists.
TDateTimePicker *dataEm(QWidget *pai, const char *nome, int x, int y)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->SetBounds(x, y, 100, 22);
    return d;
}

// Bottom status bar with a single 300-wide panel; the selection routines write the row count into
// panel 0.
TStatusBar *barra(QWidget *pai, const char *nome)
{
    auto *s = new TStatusBar(pai);
    s->SetName(QString::fromLatin1(nome));
    s->SetAlign(alBottom);
    s->AddPanel(300);
    return s;
}

// Names the query, binds it to the database and to its data source, and sets its SQL. An empty SQL
// is allowed for queries whose text is built at each selection.
void prepara(TQuery &q, TDataSource &ds, const char *nome, const QString &sql)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    ds.SetDataSet(&q);
}

// True while the dataset has a pending insert or edit, the test the form uses for "being typed".
bool emEdicao(const TDataSet &ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

// Reopens the query on the values, in order.
void reabre(TQuery &q, const QVariantList &valores)
{
    // Controls are detached while the query closes and reopens so bound grids do not repaint on
    // each step. Only as many parameters as both the list and the query have are set: extra values
    // are ignored, and parameters beyond the list are not touched.
    q.DisableControls();
    q.Close();
    for (int i = 0; i < valores.size() && i < q.Params.Count(); ++i)
        q.Params[i].SetValue(valores[i]);
    // If opening fails, the controls are reattached before the exception goes on, so the grids are
    // not left frozen.
    try {
        AbreTabela(&q);
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
}

// Takes the first space-separated word of a combo item as its code, skipping leading spaces: "  12
// NAME" gives 12. A blank item or a non-numeric word gives 0.
int codigoDe(const QString &item)
{
    return item.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toInt();
}

// Money text with thousands grouping and two decimals, the format of every money edit on the form.
QString dinheiro(const kv::Decimal &valor)
{
    return kv::TextoFormatado(valor, "#,##0.00");
}

} // namespace tfrmapoio

using namespace tfrmapoio;

// The form owns its CadastroApoio through Cadastro. Controls are built first, then the datasets,
// then the event bindings, because the bindings capture controls and queries that must already
// exist.
TFrmApoio::TFrmApoio(QWidget *parent) : TForm(parent), Cadastro(std::make_unique<CadastroApoio>())
{
    SetName(QStringLiteral("FrmApoio"));
    SetCaption(QStringLiteral("Apoio - Tavrin Gestão"));
    // The form sees keys before its controls, so FormKeyDown handles F1 and Escape from any field.
    SetKeyPreview(true);
    setWindowFlag(Qt::Window, true);
    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);
    CadastroApoio &c = *Cadastro;

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"));
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbExcluir = new TToolButton(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("&Excluir"));
    tbRejeitar = new TToolButton(ToolBar1, QStringLiteral("tbRejeitar"), QStringLiteral("Rejeitar"));
    tbBuscar = new TToolButton(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar Ped."));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Pedido"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetAlign(alBottom);
    // Panel 0 shows the order's item count and panel 2 its total weight.
    for (int largura : {450, 100, 50})
        StatusBar1->AddPanel(largura);

    // The page indices matter: Cliente is 0, Pedido 1, Visitas 2 and Prospect 3. FormKeyDown
    // treats index 0 differently, and several routines return to it by index.
    GroupBoxAtendimento = new TGroupBox(this, QStringLiteral("Atendimento"));
    GroupBoxAtendimento->SetName(QStringLiteral("GroupBoxAtendimento"));
    GroupBoxAtendimento->SetAlign(alClient);
    PageControlPV = new TPageControl(GroupBoxAtendimento);
    PageControlPV->SetName(QStringLiteral("PageControlPV"));
    PageControlPV->SetAlign(alClient);
    TabCliente = new TTabSheet(PageControlPV, QStringLiteral("Cliente"));
    TabPedido = new TTabSheet(PageControlPV, QStringLiteral("Pedido"));
    TabVisitas = new TTabSheet(PageControlPV, QStringLiteral("Visitas"));
    TabProspect = new TTabSheet(PageControlPV, QStringLiteral("Prospect - Retorno"));

    // --- "Cliente"
    ToolBarCli = new TToolBar(TabCliente);
    ToolBarCli->SetName(QStringLiteral("ToolBarCli"));
    ToolBarCli->SetAlign(alTop);
    tbclinovo = new TToolButton(ToolBarCli, QStringLiteral("tbclinovo"), QStringLiteral("&Novo"));
    tbclialterar = new TToolButton(ToolBarCli, QStringLiteral("tbclialterar"), QStringLiteral("&Alterar"));
    tbclibuscar = new TToolButton(ToolBarCli, QStringLiteral("tbclibuscar"), QStringLiteral("&Buscar"));
    PageControlCLI = new TPageControl(TabCliente);
    PageControlCLI->SetName(QStringLiteral("PageControlCLI"));
    PageControlCLI->SetAlign(alClient);
    TabCadastro = new TTabSheet(PageControlCLI, QStringLiteral("Cadastro"));
    TabEnderecos = new TTabSheet(PageControlCLI, QStringLiteral("Endereços"));
    TabReferencias = new TTabSheet(PageControlCLI, QStringLiteral("Referências"));
    TabExtrato = new TTabSheet(PageControlCLI, QStringLiteral("Extrato do Cliente"));
    TabGerencial = new TTabSheet(PageControlCLI, QStringLiteral("Gerencial"));
    TabVisitasCli = new TTabSheet(PageControlCLI, QStringLiteral("Visitas"));

    // "Cadastro"
    TabCadastro->setMinimumSize(980, 560);
    // Shows the partner code padded to eight digits, set by ClienteCarregado.
    PanelCodigoCli = new TPanel(TabCadastro);
    PanelCodigoCli->SetName(QStringLiteral("PanelCodigoCli"));
    PanelCodigoCli->SetBounds(8, 4, 240, 24);
    campo(TabCadastro, &c.DsPar, "DBEditParDes", "pardes", "Razão Social / Nome", 8, 30, 380);
    campo(TabCadastro, &c.DsPar, "DBEditParFan", "parfan", "Fantasia", 396, 30, 260);
    DBEditParCNPJCPF = campo(TabCadastro, &c.DsPar, "DBEditParCNPJCPF", "parcnpjcpf", "C.N.P.J./C.P.F.", 664, 30, 150);
    campo(TabCadastro, &c.DsPar, "DBEditParIE", "parierg", "Insc. Estadual", 8, 72, 150);
    campo(TabCadastro, &c.DsPar, "DBEditParProdutor", "par_inscr_produtor", "Insc. Produtor Rural", 166, 72, 150);
    campo(TabCadastro, &c.DsPar, "DBEditParRua", "parrua", "Rua / Fazenda", 324, 72, 300);
    campo(TabCadastro, &c.DsPar, "DBEditParBai", "parbai", "Bairro", 632, 72, 180);
    campo(TabCadastro, &c.DsPar, "DBEditParCep", "parcep", "C.E.P.", 8, 114, 90);
    DBEdit8 = campo(TabCadastro, &c.DsPar, "DBEdit8", "parmuncod", "Cidade", 106, 114, 80);
    bbCidade = botao(TabCadastro, "bbCidade", "...", 188, 130);
    bbCidade->SetHint(QStringLiteral("Listagem de Municípios"));
    EditMunDes = texto(TabCadastro, "EditMunDes", 214, 130, 200);
    EditMunUf = texto(TabCadastro, "EditMunUf", 416, 130, 30);
    campo(TabCadastro, &c.DsPar, "DBEditParFone", "parfone", "Fone", 454, 114, 110);
    campo(TabCadastro, &c.DsPar, "DBEditParFax", "parfax", "Fax", 572, 114, 110);
    campo(TabCadastro, &c.DsPar, "DBEditParCel", "parcel", "Celular", 690, 114, 110);
    campo(TabCadastro, &c.DsPar, "DBEditParEmail", "paremail", "E-mail", 8, 156, 260);
    campo(TabCadastro, &c.DsPar, "DBEditParWww", "parwww", "Site", 276, 156, 200);
    campo(TabCadastro, &c.DsCli, "DBEditCliContato", "clicontato", "Contato", 484, 156, 160);
    campo(TabCadastro, &c.DsCli, "DBEditCliDNasc", "clidnasc", "Dt. Nascimento", 652, 156, 100);
    campo(TabCadastro, &c.DsCli, "DBEditCliContrICMS", "clicontricms", "Contribuinte ICMS", 760, 156, 60);
    campo(TabCadastro, &c.DsCli, "DBEditCliHoraEnt", "clihoraent", "Horário de Entrega", 8, 198, 120);
    // The cattle-count field below is created with an empty caption; this label is its caption,
    // and FormCreate chooses its text from a company setting.
    LabelCabecasGado = rotulo(TabCadastro, "Qtde. de Funcionarios", 136, 198, 120);
    campo(TabCadastro, &c.DsCli, "DBEditCabecasGado", "cli_cabecas_gado", "", 136, 198, 80);
    campo(TabCadastro, &c.DsCli, "DBEditCliEntSab", "clientsab", "Aceita Entregas aos Sábados", 264, 198, 60);
    DBEdit36 = campo(TabCadastro, &c.DsCli, "DBEdit36", "cliloccod", "Localidade", 416, 198, 70);
    bbLoc = botao(TabCadastro, "bbLoc", "...", 488, 214);
    EditLocDes = texto(TabCadastro, "EditLocDes", 514, 214, 88);
    // The sales area and group are shown but never typed here; ClienteCarregado fills their
    // descriptions from the customer's record.
    auto *av = campo(TabCadastro, &c.DsCli, "DBEditCliAV", "cli_av_codigo", "Área de Venda", 606, 198, 60);
    av->SetReadOnly(true);
    EditAVDes = texto(TabCadastro, "EditAVDes", 668, 214, 150);
    DBEdit2 = campo(TabCadastro, &c.DsCli, "DBEdit2", "cliracod", "Ramo de Atividade", 8, 240, 70);
    bbRA = botao(TabCadastro, "bbRA", "...", 80, 256);
    EditRADes = texto(TabCadastro, "EditRADes", 106, 256, 180);
    campo(TabCadastro, &c.DsCli, "DBEditOutraAtividade", "cli_outra_atividade", "Outra Atividade", 294, 240, 200);
    auto *cg = campo(TabCadastro, &c.DsCli, "DBEditCliCG", "cli_cg_codigo", "Grupo", 502, 240, 60);
    cg->SetReadOnly(true);
    EditGrupoDes = texto(TabCadastro, "EditGrupoDes", 564, 256, 150);
    // Index 0 (Ativo) and 1 (Passivo) match the 'A' and 'P' codes QueryPVAfterScroll reads from
    // the order's last visit.
    ComboAtend = combo(TabCadastro, "ComboAtend", "Tipo de Atendimento", {QStringLiteral("Ativo"), QStringLiteral("Passivo")},
                       8, 284, 130);
    ComboBen = combo(TabCadastro, "ComboBen", "Benefício Fiscal", {}, 146, 284, 260);
    // The index, from -1 to 2, becomes the visit status of the save; QueryPVAfterScroll sets 1 for
    // a saved order.
    ComboStatus = combo(TabCadastro, "ComboStatus", "Status da Visita",
                        {QStringLiteral("Reagendar"), QStringLiteral("Realizada"), QStringLiteral("Tentativa")}, 414,
                        284, 120);
    // The chosen index is what Cadastro reads through IndiceSatisfacao; ClienteCarregado sets it
    // from cli_satisfacao, or -1 without a customer.
    Combosatis = combo(TabCadastro, "Combosatis", "Nível de satisfação",
                       {QStringLiteral("Muito insatisfeito"), QStringLiteral("Insatisfeito"),
                        QStringLiteral("Satisfeito"), QStringLiteral("Muito satisfeito")},
                       542, 284, 140);
    rotulo(TabCadastro, "Dias sem comprar", 690, 284, 100);
    EditDiasSemCompra = texto(TabCadastro, "EditDiasSemCompra", 690, 300, 80);
    // Items come from CarregaCanaisAtendimento; CanalAtendimentoSelecionado reads the code back
    // from the chosen text.
    ComboCA = combo(TabCadastro, "ComboCA", "Canal Atendimento", {}, 778, 284, 200);
    PageControlCliObs = new TPageControl(TabCadastro);
    PageControlCliObs->SetName(QStringLiteral("PageControlCliObs"));
    PageControlCliObs->SetBounds(8, 330, 960, 200);
    auto *obsVisita = new TTabSheet(PageControlCliObs, QStringLiteral("Observações desta visita"));
    auto *obsCliente = new TTabSheet(PageControlCliObs, QStringLiteral("Observações do Cadastro do Cliente"));
    auto *comentarios = new TTabSheet(PageControlCliObs, QStringLiteral("Comentários desta Visita"));
    MemoObsVisita = memo(obsVisita, "MemoObsVisita", 4, 4, 940, 160);
    MemoCliObs = memo(obsCliente, "MemoCliObs", 4, 4, 940, 160);
    // The comment and answer of the order's visit are shown, never typed; the labels above them
    // are filled by MostraComentario with author and date.
    MemoComentario = memo(comentarios, "MemoComentario", 4, 24, 460, 140);
    MemoComentario->SetReadOnly(true);
    MemoResposta = memo(comentarios, "MemoResposta", 474, 24, 460, 140);
    MemoResposta->SetReadOnly(true);
    LabelcDe = rotulo(comentarios, "", 4, 4, 300);
    LabelrDe = rotulo(comentarios, "", 474, 4, 300);

    // "Endereços"
    rotulo(TabEnderecos, "Cobrança", 8, 4);
    campo(TabEnderecos, &c.DsCli, "DBEditRuaCob", "cliruacob", "Rua", 8, 22, 300);
    campo(TabEnderecos, &c.DsCli, "DBEditBaiCob", "clibaicob", "Bairro", 316, 22, 180);
    campo(TabEnderecos, &c.DsCli, "DBEditCepCob", "clicepcob", "C.E.P.", 504, 22, 90);
    DBEdit32 = campo(TabEnderecos, &c.DsCli, "DBEdit32", "climuncodcob", "Cidade", 602, 22, 80);
    bbMunCob = botao(TabEnderecos, "bbMunCob", "...", 684, 38);
    bbMunCob->SetHint(QStringLiteral("Listagem de Municípios"));
    EditMunDesCob = texto(TabEnderecos, "EditMunDesCob", 710, 38, 180);
    EditMunUfCob = texto(TabEnderecos, "EditMunUfCob", 892, 38, 30);
    campo(TabEnderecos, &c.DsCli, "DBEditFoneCob", "clifonecob", "Fone", 8, 64, 110);
    campo(TabEnderecos, &c.DsCli, "DBEditFaxCob", "clifaxcob", "Fax", 126, 64, 110);
    campo(TabEnderecos, &c.DsCli, "DBEditContCob", "clicontcob", "Contato", 244, 64, 160);
    // Shows the collection address reference from Cadastro; EstadoCliente makes it typable only
    // while the register's grids can be changed.
    Mclirefcob = memo(TabEnderecos, "Mclirefcob", 412, 64, 400, 50);
    // Copies the delivery address into the collection address; its handler also copies the shown
    // municipality names.
    sbCopia = botao(TabEnderecos, "sbCopia", "Copiar Endereço de Entrega", 820, 64, 160);
    rotulo(TabEnderecos, "Entrega", 8, 130);
    campo(TabEnderecos, &c.DsCli, "DBEditRuaEnt", "cliruaent", "Rua", 8, 148, 300);
    campo(TabEnderecos, &c.DsCli, "DBEditBaiEnt", "clibaient", "Bairro", 316, 148, 180);
    campo(TabEnderecos, &c.DsCli, "DBEditCepEnt", "clicepent", "C.E.P.", 504, 148, 90);
    DBEdit24 = campo(TabEnderecos, &c.DsCli, "DBEdit24", "climuncodent", "Cidade", 602, 148, 80);
    bbMunEnt = botao(TabEnderecos, "bbMunEnt", "...", 684, 164);
    bbMunEnt->SetHint(QStringLiteral("Listagem de Municípios"));
    EditMunDesEnt = texto(TabEnderecos, "EditMunDesEnt", 710, 164, 180);
    EditMunUFEnt = texto(TabEnderecos, "EditMunUFEnt", 892, 164, 30);
    campo(TabEnderecos, &c.DsCli, "DBEditFoneEnt", "clifoneent", "Fone", 8, 190, 110);
    campo(TabEnderecos, &c.DsCli, "DBEditFaxEnt", "clifaxent", "Fax", 126, 190, 110);
    campo(TabEnderecos, &c.DsCli, "DBEditContEnt", "clicontent", "Contato", 244, 190, 160);
    Mclirefent = memo(TabEnderecos, "Mclirefent", 412, 190, 400, 50);
    sbCopiaEnd = botao(TabEnderecos, "sbCopiaEnd", "Copiar Endereço de Cadastro", 820, 190, 160);

    // "Referências"
    rotulo(TabReferencias, "Comerciais / Pessoais", 8, 4);
    // Commercial and personal references, typed in the grid itself; EstadoCliente toggles its
    // read-only state with the register.
    DBGrid3 = grade(TabReferencias, "DBGrid3", &c.DsCliR,
                    {{"clirtipo", "Tipo"}, {"clircontato", "Contato"}, {"clirfone", "Fone"}, {"clircel", "Celular"},
                     {"cliremail", "E-mail"}},
                    8, 20, 940, 200, false);
    rotulo(TabReferencias, "Bancárias", 8, 228);
    DBGrid4 = grade(TabReferencias, "DBGrid4", &c.DsCliBan,
                    {{"clibanbancod", "Código"}, {"CliBanDes", "Descrição"}, {"clibanag", "Agência"},
                     {"clibancc", "Conta"}, {"clibanfone", "Fone"}, {"clibancontato", "Contato"}},
                    8, 244, 940, 200, false);
    // Column 1 is the bank's name, never typed: DBGrid4ColExit validates the bank code and the
    // name follows from it.
    DBGrid4->Columns(1)->SetReadOnly(true);

    // "Extrato do Cliente"
    PageControlExtrato = new TPageControl(TabExtrato);
    PageControlExtrato->SetName(QStringLiteral("PageControlExtrato"));
    PageControlExtrato->SetAlign(alClient);
    auto *notas = new TTabSheet(PageControlExtrato, QStringLiteral("Histórico de Notas"));
    auto *historico = new TTabSheet(PageControlExtrato, QStringLiteral("Histórico de Pedidos"));
    auto *financeiro = new TTabSheet(PageControlExtrato, QStringLiteral("Extrato Financeiro"));
    auto *pendentes = new TTabSheet(PageControlExtrato, QStringLiteral("Pedidos Pendentes"));
    // Scrolling this grid reopens the item grid below on the selected invoice, through the
    // AfterScroll handler of QueryNF.
    DBGrid8 = grade(notas, "DBGrid8", &DsNF,
                    {{"nfdemi", "D.Emissão"}, {"nfnum", "NF"}, {"nfserie", "Série"}, {"nfvc", "Valor"},
                     {"nfvf", "Frete"}, {"nfvs", "Seguro"}, {"nfsta", "Sta"}, {"nfopnfcod", "Opnf.Cód"},
                     {"opnfdes", "Opnf.Descrição"}, {"opnftopnfcod", "Opnf.Tipo"}, {"nftranspcod", "Cod. Transp"},
                     {"pardes", "Transportadora"}, {"vendedor", "Vendedor"}},
                    4, 4, 960, 230);
    DBGridNFI = grade(notas, "DBGridNFI", &DsNFI,
                      {{"procod", "Código"}, {"prodes", "Descrição"}, {"nfipuveun", "Un"}, {"nfiqtde", "Qtde"},
                       {"v_un", "Vl. Unit."}, {"nfivt", "Total"}},
                      4, 240, 960, 200);
    // One column list serves both order grids: pending orders (QiPV) and the history (QHistPV),
    // whose queries differ only by the flag given to SQLPedidosApoio.
    const std::initializer_list<std::pair<const char *, const char *>> colunasPedido = {
        {"pvcod", "Pedido"},       {"pvdlanc", "Dt. Lançamento"}, {"pvsta", "Status"},
        {"pvvt", "Valor"},         {"pvfrete", "Frete"},          {"pv_seguro", "Seguro"},
        {"total", "Valor Total"},  {"ppdes", "Plano de Pagamento"}, {"tcdes", "Tipo de Cobrança"},
        {"vendedor", "Vendedor"},  {"opnfdes", "Operação"},       {"pvdprog", "Programado:"},
        {"pvcarcod", "Carregamento"}, {"pvpedcli", "Ped. Cliente"}, {"pv_tipo_venda", "Tipo de Venda"},
        {"pvcodrem", "Código Remoto"}, {"pvobs", "Observação"}};
    const std::initializer_list<std::pair<const char *, const char *>> colunasItens = {
        {"procod", "Código"}, {"prodes", "Descrição"}, {"pvivv", "Vl. Venda"}, {"perc_desc", "% Desc."},
        {"pvivvate", "Vl. Atendido"}, {"qtde", "Qtde"}, {"total", "Total"}, {"pvivt", "Vl. Tabela"}};
    DBGrid13 = grade(historico, "DBGrid13", &DsHistPV, colunasPedido, 4, 4, 960, 230);
    DBGridHistPVI = grade(historico, "DBGridHistPVI", &DsHistPVI, colunasItens, 4, 240, 960, 200);
    DBGrid11 = grade(pendentes, "DBGrid11", &DsiPV, colunasPedido, 4, 4, 960, 230);
    DBGridiPVI = grade(pendentes, "DBGridiPVI", &DsiPVI, colunasItens, 4, 240, 960, 200);
    // The statement figures below are filled by CarregaExtrato, except the available limit, which
    // ClienteCarregado computes.
    rotulo(financeiro, "Acumulado", 8, 4, 100);
    EditValorVendido = texto(financeiro, "EditValorVendido", 8, 20, 110);
    rotulo(financeiro, "Maior.Compra", 126, 4, 100);
    EditMaiorCompra = texto(financeiro, "EditMaiorCompra", 126, 20, 110);
    rotulo(financeiro, "Maior.Atraso", 244, 4, 100);
    EditMaiorAtraso = texto(financeiro, "EditMaiorAtraso", 244, 20, 80);
    rotulo(financeiro, "Vencido", 332, 4, 100);
    EditVencido = texto(financeiro, "EditVencido", 332, 20, 110);
    campo(financeiro, &c.DsCli, "DBEditCliDPComp", "clidpcomp", "1ª Compra", 450, 4, 90)->SetReadOnly(true);
    campo(financeiro, &c.DsCli, "DBEditCliDUComp", "cliducomp", "Ult.Compra", 548, 4, 90)->SetReadOnly(true);
    campo(financeiro, &c.DsCli, "DBEditCliPz", "clipz", "Prazo Max. Venda", 646, 4, 90)->SetReadOnly(true);
    campo(financeiro, &c.DsCli, "DBEditCliLim", "clilim", "Limite", 8, 48, 110)->SetReadOnly(true);
    campo(financeiro, &c.DsCli, "DBEditCliLimD", "clilimd", "Registro", 126, 48, 90)->SetReadOnly(true);
    campo(financeiro, &c.DsCli, "DBEditCliLimDVenc", "clilimdvenc", "Vencimento", 224, 48, 90)->SetReadOnly(true);
    rotulo(financeiro, "Disponível", 322, 48, 100);
    EditLimDisp = texto(financeiro, "EditLimDisp", 322, 64, 110);
    campo(financeiro, &c.DsCli, "DBEditCliBloq", "clibloq", "Bloqueado", 440, 48, 40)->SetReadOnly(true);
    campo(financeiro, &c.DsCli, "DBEditCliBloqD", "clibloqd", "Data", 498, 48, 84)->SetReadOnly(true);
    rotulo(financeiro, "Observações Sobre o Bloqueio", 586, 48, 200);
    Mclibloqobs = memo(financeiro, "Mclibloqobs", 586, 64, 370, 40);
    Mclibloqobs->SetReadOnly(true);
    rotulo(financeiro, "Títulos Abertos", 8, 110);
    // Open titles of the customer, from QueryExt; CarregaExtrato gives its three money columns the
    // money display format.
    DBGridRota = grade(financeiro, "DBGridRota", &DSExt,
                       {{"docdvenc", "D.Venc"}, {"docdlan", "D.Lan"}, {"docsta", "Sta"}, {"tctdoc", "COB"},
                        {"docv", "Valor"}, {"atraso", "Atraso"}, {"juros", "Juros"}, {"montante", "Vl+Juros"},
                        {"docbancod", "Banco"}, {"docag", "Ag"}, {"doccc", "C.Corr"}},
                       8, 126, 950, 300);

    // "Gerencial"
    DBGridCliTC = grade(TabGerencial, "DBGridCliTC", &c.DsCliTC,
                        {{"clitctccod", "Código"}, {"tcdes", "Descrição"}, {"clitcseq", "Sequência"}}, 8, 20, 300, 300);
    DBGridCliRCA = grade(TabGerencial, "DBGridCliRCA", &c.DsCliRCA,
                         {{"clircarcaparcod", "Código"}, {"rcades", "Descrição"}}, 316, 20, 300, 300);
    DBGridCliPCred = grade(TabGerencial, "DBGridCliPCred", &c.DsCliPCred,
                           {{"clipcredpcredcod", "Código"}, {"pcreddes", "Descrição"}, {"clipcredobs", "Obs."}}, 624,
                           20, 340, 300);
    rotulo(TabGerencial, "Tipos de Cobrança", 8, 4);
    rotulo(TabGerencial, "R.C.A.s Alternativos", 316, 4);
    rotulo(TabGerencial, "Proteções ao Crédito", 624, 4);

    // "Visitas" of the customer
    DBGrid2 = grade(TabVisitasCli, "DBGrid2", &dsVisita,
                    {{"visitas_data_realizacao", "Data de Realização"}, {"pardes", "Vendedor que Realizou"},
                     {"visitas_cod_pedido", "Pedido"}, {"natureza", "Natureza"}, {"tentativa", "Tentativa"}},
                    8, 4, 600, 220);
    memoclivisitaobs = memo(TabVisitasCli, "memoclivisitaobs", 616, 4, 350, 220);
    memoclivisitaobs->SetReadOnly(true);
    LabelcDes = rotulo(TabVisitasCli, "", 8, 232, 300);
    LabelrDes = rotulo(TabVisitasCli, "", 480, 232, 300);
    MemoComentarios = memo(TabVisitasCli, "MemoComentarios", 8, 250, 460, 150);
    MemoComentarios->SetReadOnly(true);
    MemoRespostas = memo(TabVisitasCli, "MemoRespostas", 480, 250, 460, 150);
    MemoRespostas->SetReadOnly(true);

    // --- "Pedido"
    ComboSit = combo(TabPedido, "ComboSit", "Situação", {}, 8, 4, 200);
    // Shows the order code padded to eight digits, set after each scroll and each save.
    Panel10 = new TPanel(TabPedido);
    Panel10->SetName(QStringLiteral("Panel10"));
    Panel10->SetBounds(216, 20, 200, 22);
    rotulo(TabPedido, "Status dos Pedidos", 430, 4, 130);
    // The colours match those tbBuscarClick gives statuses NC, AP, CA and AA in the order search,
    // in the same order.
    const struct {
        const char *texto;
        TColor cor;
    } legenda[] = {{"Orçamento", clBlue}, {"Pendente", clRed}, {"Crédito Analisado", clBlack}, {"Aprovado", clGreen}};
    int xLegenda = 430;
    for (const auto &l : legenda) {
        TLabel *r = rotulo(TabPedido, l.texto, xLegenda, 24, 130);
        r->Font()->SetColor(l.cor);
        xLegenda += 134;
    }
    // Order representative; DsPVStateChange makes it read-only on an existing order being changed,
    // so only a new order takes a typed one.
    DBEdit46 = campo(TabPedido, &DsPV, "DBEdit46", "pvparcod", "Vendedor", 8, 46, 80, 100);
    bbRCA = botao(TabPedido, "bbRCA", "...", 90, 62);
    EditRCADes = texto(TabPedido, "EditRCADes", 116, 62, 190);
    DBEdit53 = campo(TabPedido, &DsPV, "DBEdit53", "pvrcaaltparcod", "Vendedor Alt.", 314, 46, 80, 110);
    bbRCAExt = botao(TabPedido, "bbRCAExt", "...", 396, 62);
    EditRCAExtDes = texto(TabPedido, "EditRCAExtDes", 422, 62, 190);
    DBEdit48 = campo(TabPedido, &DsPV, "DBEdit48", "pvopnfcod", "Operação da Nota Fiscal", 620, 46, 70, 200);
    bbOPNF = botao(TabPedido, "bbOPNF", "...", 692, 62);
    bbOPNF->SetHint(QStringLiteral("Listagem de Operações da Nota Fiscal"));
    EditOPNFDes = texto(TabPedido, "EditOPNFDes", 718, 62, 250);
    DBEdit43 = campo(TabPedido, &DsPV, "DBEdit43", "pvppcod", "Plano de Pagamento", 8, 88, 80, 150);
    bbPP = botao(TabPedido, "bbPP", "...", 90, 104);
    EditCPDes = texto(TabPedido, "EditCPDes", 116, 104, 190);
    DBEdit44 = campo(TabPedido, &DsPV, "DBEdit44", "pvtccod", "Tipo de Cobrança", 314, 88, 80, 150);
    bbTC = botao(TabPedido, "bbTC", "...", 396, 104);
    EditTCDes = texto(TabPedido, "EditTCDes", 422, 104, 190);
    // Programmed date, filled by kv::NovoPedidoApoio on a new order and never typed.
    DBEditDProg = campo(TabPedido, &DsPV, "DBEditDProg", "pvdprog", "Programado Para:", 620, 88, 110);
    DBEditDProg->SetReadOnly(true);
    campo(TabPedido, &DsPV, "DBEditCodRem", "pvcodrem", "Ped.Remoto", 738, 88, 100);
    campo(TabPedido, &DsPV, "DBEditPedCli", "pvpedcli", "Pedido do Cliente", 846, 88, 122);
    GroupBox19 = new TGroupBox(TabPedido, QStringLiteral("Itens do Pedido"));
    GroupBox19->SetName(QStringLiteral("GroupBox19"));
    GroupBox19->SetBounds(8, 130, 960, 102);
    // The line in its tab order: the product and what it shows on the first
    // row, the typing fields on the second.
    const struct {
        const char *titulo, *nome;
        TEdit **edit;
        int x, y, largura;
        bool digita;
    } linha[] = {{"Produto", "Editcodpro", &Editcodpro, 8, 16, 60, true},
                 {"", "EditProDes", &EditProDes, 130, 16, 244, false},
                 {"Estoque", "EditEstoque", &EditEstoque, 380, 16, 70, false},
                 {"Valor Unitário", "EditVUn", &EditVUn, 456, 16, 110, false},
                 {"Valor", "EditValor", &EditValor, 572, 16, 70, false},
                 {"Promoção", "EditPromocao", &EditPromocao, 670, 16, 70, false},
                 {"% desc.", "Editdesc", &Editdesc, 746, 16, 70, false},
                 {"% aum.", "Editaum", &Editaum, 822, 16, 70, false},
                 {"Valor Venda", "EditVunvend", &EditVunvend, 8, 56, 100, true},
                 {"Desc. %", "EditDesconto", &EditDesconto, 114, 56, 80, true},
                 {"Quantidade", "EditQtde", &EditQtde, 200, 56, 90, true},
                 {"Qtde. Bon.", "Edit11", &Edit11, 296, 56, 90, true},
                 {"Desc. Valor de Bon.", "Edit10", &Edit10, 392, 56, 150, true}};
    // Each caption goes into RotulosItem so DsPVStateChange can enable it with its edit. A line
    // marked not typing becomes a read-only, untabbable display field.
    for (const auto &l : linha) {
        if (*l.titulo)
            RotulosItem << rotulo(GroupBox19, l.titulo, l.x, l.y, l.largura);
        *l.edit = texto(GroupBox19, l.nome, l.x, l.y + 16, l.largura, !l.digita);
    }
    // Carries the packaging code chosen with the product; it is hidden but read and written with
    // the line's other texts.
    EditEmb = texto(GroupBox19, "EditEmb", 130, 32, 10);
    EditEmb->SetVisible(false);
    // The caption, cycled by bbseta, selects the product search kind; Editcodpro accepts only
    // digits while it reads "Pro.".
    bbPro = botao(GroupBox19, "bbPro", "Pro.", 70, 32, 40);
    bbseta = botao(GroupBox19, "bbseta", "v", 112, 32, 16);
    // Clicking it leaves the focus where it was, so the exit handler of the edit being typed does
    // not run.
    bbseta->setFocusPolicy(Qt::NoFocus);
    bbJustificar = botao(GroupBox19, "bbJustificar", "?", 644, 32, 22);
    bbJustificar->setFocusPolicy(Qt::NoFocus);
    // Items of the order from QueryPVI; a double click copies the row's product and packaging into
    // the entry line.
    DBGrid7 = grade(TabPedido, "DBGrid7", &DsPVI,
                    {{"pviprocod", "Código"}, {"ProDes", "Descrição"}, {"ValorUnit", "Vl. Unit."},
                     {"pvivv", "Valor Tab."}, {"Desconto", "Desc(R$)"}, {"DescontoPerc", "Desc(%)"},
                     {"pvivvate", "Valor Un. Ate"}, {"pviqtde", "Qtde. Ped"}, {"pviqtdeate", "Qtde. Ate"},
                     {"ValorTotal", "Vl. Total"}, {"VlTotalAte", "Vl. Total Ate."}},
                    8, 238, 960, 146);
    // Lies exactly over the item grid; after a save that reports cuts it is shown instead of the
    // grid, and DsPVStateChange hides it when editing starts.
    MemoCortes = memo(TabPedido, "MemoCortes", 8, 238, 960, 146);
    MemoCortes->SetReadOnly(true);
    MemoCortes->setFont(QFont(QStringLiteral("Courier New")));
    MemoCortes->SetVisible(false);
    rotulo(TabPedido, "Valor de Tabela", 8, 390, 110);
    // Table value of the order, shown only. The %Desconto edit beside it is typable, and leaving
    // it applies the percentage through Edit1Exit.
    Edit2 = texto(TabPedido, "Edit2", 8, 406, 110);
    // The order's discount value; entering it remembers the current value so DBEdit54Exit can hand
    // the previous value to the discount routine.
    DBEdit54 = campo(TabPedido, &DsPV, "DBEdit54", "pvdesc", "(-)Desconto", 126, 390, 110);
    DBEdit54->SetHint(QStringLiteral("Este valor de desconto será aplicado proporcionalmente nos Itens da Nota Fiscal"));
    rotulo(TabPedido, "%Desconto", 244, 390, 110);
    Edit1 = texto(TabPedido, "Edit1", 244, 406, 110, false);
    campo(TabPedido, &DsPV, "DBEdit55", "pvfrete", "(+)Frete", 362, 390, 110);
    campo(TabPedido, &DsPV, "DBEdit56", "pv_seguro", "(+)Seguro", 480, 390, 110);
    campo(TabPedido, &DsPV, "DBEditIndice", "pv_indice", "Índice", 598, 390, 110);
    campo(TabPedido, &DsPV, "DBEditVT", "pvvt", "Valor Pedido", 716, 390, 120)->SetReadOnly(true);
    campo(TabPedido, &DsPV, "DBEditVTAte", "pvvtate", "Valor Atendido", 844, 390, 120)->SetReadOnly(true);
    PageControlPVObs = new TPageControl(TabPedido);
    PageControlPVObs->SetName(QStringLiteral("PageControlPVObs"));
    PageControlPVObs->SetBounds(8, 434, 820, 122);
    // Its caption is the simulation state: "Ativar" when off, "Desativar" while a simulation is
    // shown (see Simulando).
    bbSimular = botao(TabPedido, "bbSimular", "Ativar", 836, 456, 120);
    bbSimular->SetHint(QStringLiteral("Simular Movimentação de Estoque"));
    const struct {
        const char *aba, *nome;
        TMemo **memo;
    } memos[] = {{"Observação p/ Nota Fiscal", "MemoObs", &MemoObs},
                 {"Comentário (Observação do Pedido)", "MemoObsPv", &MemoObsPv},
                 {"Observação do Mapeamento", "MemoObsMap", &MemoObsMap},
                 {"Dados para a Cobrança", "MemoCob", &MemoCob}};
    // Each memo gets its own tab. Their order, 0 to 3, is the order of ObsPedidoLida and of the pv
    // columns read in QueryPVAfterScroll.
    for (const auto &m : memos)
        *m.memo = memo(new TTabSheet(PageControlPVObs, QString::fromUtf8(m.aba)), m.nome, 4, 4, 800, 84);
    TabPedido->setMinimumSize(980, 560);

    // --- "Visitas"
    auto *filtroV = new TGroupBox(TabVisitas, QStringLiteral("Filtro"));
    filtroV->SetName(QStringLiteral("GroupBoxFiltroVisitas"));
    filtroV->SetBounds(8, 4, 960, 110);
    ComboSitV = combo(filtroV, "ComboSitV", "Situação", {QStringLiteral("Pendentes"), QStringLiteral("Realizadas")},
                      8, 16, 110);
    // Pending is the default, the only situation in which a visit can be realized from this list.
    ComboSitV->SetItemIndex(0);
    rotulo(filtroV, "Período", 126, 16);
    Dti = dataEm(filtroV, "Dti", 126, 32);
    Dtf = dataEm(filtroV, "Dtf", 232, 32);
    rotulo(filtroV, "Área de Venda", 340, 16);
    EditFAVCod = texto(filtroV, "EditFAVCod", 340, 32, 60, false);
    bbFAV = botao(filtroV, "bbFAV", "...", 402, 32);
    EditFAVDes = texto(filtroV, "EditFAVDes", 428, 32, 160);
    rotulo(filtroV, "Grupo", 596, 16);
    EditFCGCod = texto(filtroV, "EditFCGCod", 596, 32, 60, false);
    bbFCG = botao(filtroV, "bbFCG", "...", 658, 32);
    EditFCGDes = texto(filtroV, "EditFCGDes", 684, 32, 160);
    rotulo(filtroV, "Cidade", 8, 60);
    Edit15 = texto(filtroV, "Edit15", 8, 76, 80, false);
    bbCid = botao(filtroV, "bbCid", "...", 90, 76);
    EditCidDes = texto(filtroV, "EditCidDes", 116, 76, 200);
    EditUFDes = texto(filtroV, "EditUFDes", 318, 76, 30);
    bbSelecionarVisitas = botao(filtroV, "bbSelecionarVisitas", "&Selecionar", 852, 70, 100);
    stVisita = barra(TabVisitas, "stVisita");
    DBGridVisitas = grade(TabVisitas, "DBGridVisitas", &DSVisitas,
                          {{"visitas_data_agendamento", "Agendamento"}, {"cliente", "Cliente"}, {"razao", "Razão"},
                           {"visitas_nat", "Nat."}, {"tipo", "Tipo"}, {"visitas_dlan", "Lançamento"},
                           {"visitas_data_realizacao", "Realização"}, {"pardes", "Realizou"},
                           {"visitas_cod_pedido", "Pedido"}, {"obs", "Obs."}, {"tentativa", "Tentativa"}},
                          8, 120, 960, 380);

    // --- "Prospect - Retorno"
    auto *filtroP = new TGroupBox(TabProspect, QStringLiteral("Filtro"));
    filtroP->SetName(QStringLiteral("GroupBoxFiltroProspect"));
    filtroP->SetBounds(8, 4, 960, 110);
    ComboVendedor = combo(filtroP, "ComboVendedor", "Vendedor", {}, 8, 16, 300);
    ComboSitV2 = combo(filtroP, "ComboSitV2", "Situação", {QStringLiteral("Pendentes"), QStringLiteral("Realizadas")},
                       316, 16, 110);
    ComboSitV2->SetItemIndex(0);
    // The chosen index (launch, scheduling or realization date) is passed as the date kind to
    // kv::SQLProspectsApoio.
    ComboData = combo(filtroP, "ComboData", "Data",
                      {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Agendamento"),
                       QStringLiteral("Dt. Realização")},
                      434, 16, 130);
    ComboData->SetItemIndex(0);
    DateTimePicker1 = dataEm(filtroP, "DateTimePicker1", 572, 32);
    DateTimePicker2 = dataEm(filtroP, "DateTimePicker2", 678, 32);
    rotulo(filtroP, "Cidade", 8, 60);
    Edit12 = texto(filtroP, "Edit12", 8, 76, 80, false);
    bbCid2 = botao(filtroP, "bbCid2", "...", 90, 76);
    EditCidadeDes = texto(filtroP, "EditCidadeDes", 116, 76, 200);
    EditUF = texto(filtroP, "EditUF", 318, 76, 30);
    bbSelecionarProspects = botao(filtroP, "bbSelecionarProspects", "&Selecionar", 852, 70, 100);
    stProspect = barra(TabProspect, "stProspect");
    DBGrid9 = grade(TabProspect, "DBGrid9", &DSProspect,
                    {{"visitas_data_agendamento", "Agendamento"}, {"cliente", "Cliente"}, {"razao", "Razão"},
                     {"visitas_nat", "Nat."}, {"tipo", "Tipo"}, {"vendedor", "Vendedor"}, {"visitas_dlan", "Lançamento"},
                     {"visitas_data_realizacao", "Realização"}, {"realizou", "Realizou"},
                     {"visitas_cod_pedido", "Pedido"}, {"qtdev", "Visitas"}, {"obs", "Obs."}, {"tentativa", "Tentativa"}},
                    8, 120, 960, 380);

    // One context menu serves both visit lists; its single action realizes the selected visit.
    popmenuagenda = new QMenu(this);
    popmenuagenda->setObjectName(QStringLiteral("popmenuagenda"));
    RealizarVisita1 = popmenuagenda->addAction(QStringLiteral("Realizar Visita"));
    RealizarVisita1->setObjectName(QStringLiteral("RealizarVisita1"));
    for (TDBGrid *g : {DBGridVisitas, DBGrid9}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu opens only when popmenuagendaPopup allows a visit to start now.
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint &p) {
            if (popmenuagendaPopup())
                popmenuagenda->popup(g->mapToGlobal(p));
        });
        // A title click searches the clicked column by its typed start; calculated columns have no
        // stored value and are skipped.
        g->OnTitleClick = [this, g](TColumn *coluna) {
            if (coluna && coluna->Field() && !coluna->Field()->Calculated())
                DBGridVisitasTitleClick(g, coluna->Field()->FieldName());
        };
        // A double click realizes the visit without the menu's check, but RealizaVisita checks
        // again that the list is pending and no order is being typed or simulated.
        g->OnDblClick = [this](TObject *) { RealizarVisita1Click(); };
    }
    // An exception from the action is handed to the application's handler here instead of escaping
    // from the Qt signal.
    connect(RealizarVisita1, &QAction::triggered, this, [this] {
        try {
            RealizarVisita1Click();
        } catch (...) {
            Application().HandleException(this);
        }
    });

    // --- datasets
    prepara(QueryExt, DSExt, "QueryExt", kv::SQLTitulosAbertosApoio());
    prepara(QDados, DsDados, "QDados", kv::SQLDadosComprasApoio());
    prepara(QueryNF, DsNF, "QueryNF", kv::SQLNotasApoio());
    prepara(QueryNFI, DsNFI, "QueryNFI", kv::SQLItensNotaApoio());
    prepara(QiPV, DsiPV, "QiPV", kv::SQLPedidosApoio(true));
    prepara(QiPVI, DsiPVI, "QiPVI", kv::SQLItensPedidoApoio());
    prepara(QHistPV, DsHistPV, "QHistPV", kv::SQLPedidosApoio(false));
    prepara(QHistPVI, DsHistPVI, "QHistPVI", kv::SQLItensPedidoApoio());
    // Realized visits of the customer given as :0, with nature and attempt turned into text for
    // the grid.
    prepara(QueryVisita, dsVisita, "QueryVisita",
            QStringLiteral("select visitas_cod, visitas_data_agendamento, visitas_data_realizacao, visitas_obs,"
                           " visitas_cod_vendedor, visitas_cod_vendedor_realizou, pardes, visitas_cod_pedido,"
                           " cast(case when visitas_nat = 'I' then 'Interna' else 'Externa' end as varchar(7)) as natureza,"
                           " cast(case when visitas_tentativa = 'S' then 'Sim' else 'Não' end as varchar(3)) as tentativa"
                           " from visitas left join par on parcod = visitas_cod_vendedor_realizou"
                           " where visitas_cliparcod = :0 and visitas_data_realizacao is not null"
                           " order by visitas_data_realizacao desc"));
    // One SQL serves two queries: QComentarios follows the visit selected in the customer's
    // history, QComentario the visit of the current order. Each is reopened on its own visit code.
    const QString sqlComentarios = QStringLiteral(
        "select vc_id,vc_visitas_cod,vc_c_lido,vc_c_usuparcod,vc_c_data,vc_r_lida,vc_r_usuparcod,vc_r_data from "
        "visita_comentario where vc_visitas_cod = :0 order by vc_id desc");
    prepara(QComentarios, DsComentarios, "QComentarios", sqlComentarios);
    prepara(QComentario, DsComentario, "QComentario", sqlComentarios);
    // The list queries get their SQL at each selection, built from the filter by SelecionaVisitas
    // and SelecionaProspects.
    prepara(QVisitas, DSVisitas, "QVisitas", QString());
    prepara(QProspect, DSProspect, "QProspect", QString());
    // The order by code (:0) and company (:1); orders with status 'EX' are never loaded.
    prepara(QueryPV, DsPV, "QueryPV",
            QStringLiteral("select * from pv where pvcod=:0  and pvempparcod=:1 and pvsta<>'EX'"));
    // Cached updates keep the order's changes in memory until the save applies them; the table
    // name and key fields (company and code) let those changes be written as pv rows.
    QueryPV.SetCachedUpdates(true);
    QueryPV.SetTableName(QStringLiteral("pv"));
    QueryPV.SetKeyFieldNames(QStringLiteral("pvempparcod;pvcod"));
    // The save writes the statements of its post into the update object.
    QueryPV.SetUpdateObject(&UsPV);
    // Calculated order total: value plus freight plus insurance, for example 100 + 10 + 5 = 115.
    QueryPV.AddField(QStringLiteral("total"), ftFloat, fkCalculated);
    QueryPV.OnCalcFields = [](TDataSet *ds) {
        const auto v = [ds](const char *c) { return ds->FieldByName(QString::fromLatin1(c))->AsDecimal(); };
        ds->FieldByName(QStringLiteral("total"))->SetAsDecimal(v("pvvt") + v("pvfrete") + v("pv_seguro"));
    };
    // Typing into a bound field does not start an edit by itself; an order is edited only through
    // tbNovoClick or tbAlterarClick, which marks it in use first.
    DsPV.AutoEdit = false;
    prepara(QueryPVI, DsPVI, "QueryPVI", QStringLiteral("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1"));
    QueryPVI.SetCachedUpdates(true);
    QueryPVI.SetTableName(QStringLiteral("pvi"));
    // The key is company, order, product and packaging: one row per product and packaging of an
    // order.
    QueryPVI.SetKeyFieldNames(QStringLiteral("pvipvempparcod;pvipvcod;pviprocod;pviuvessegcod"));
    kv::CamposCalculadosItensPV(&QueryPVI);
    // Quantity sold without bonus: 12 ordered with 2 in bonus gives 10.
    QueryPVI.AddField(QStringLiteral("qtde_vend"), ftFloat, fkCalculated);
    // Each new item row takes its defaults from the order in QueryPV through kv::NovoItemPV.
    QueryPVI.OnNewRecord = [this](TDataSet *itens) { kv::NovoItemPV(&QueryPV, itens); };
    QueryPVI.OnCalcFields = [](TDataSet *itens) {
        kv::CalculaCamposItemPV(itens);
        const auto v = [itens](const char *c) { return itens->FieldByName(QString::fromLatin1(c))->AsDecimal(); };
        itens->FieldByName(QStringLiteral("qtde_vend"))->SetAsDecimal(v("pviqtde") - v("pvi_qtde_bon"));
    };

    // --- events
    QueryNF.AfterScroll = [this](TDataSet *) {
        // The items query takes partner, number, series and company of the invoice, in its
        // parameter order.
        reabre(QueryNFI, {QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value(),
                          QueryNF.FieldByName(QStringLiteral("nfnum"))->Value(),
                          QueryNF.FieldByName(QStringLiteral("nfserie"))->Value(),
                          QueryNF.FieldByName(QStringLiteral("nfempparcod"))->Value()});
    };
    // Builds an AfterScroll handler that reopens an item query on the order code and company of
    // its master. It captures the two queries by reference, which is sound only because both are
    // members of this form.
    const auto itens = [](TQuery &pedidos, TQuery &itensPedido) {
        return [&pedidos, &itensPedido](TDataSet *) {
            reabre(itensPedido, {pedidos.FieldByName(QStringLiteral("pvcod"))->Value(),
                                 pedidos.FieldByName(QStringLiteral("pvempparcod"))->Value()});
        };
    };
    QiPV.AfterScroll = itens(QiPV, QiPVI);
    QHistPV.AfterScroll = itens(QHistPV, QHistPVI);
    QueryVisita.AfterScroll = [this](TDataSet *) { QueryVisitaAfterScroll(); };
    QueryVisita.AfterClose = [this](TDataSet *) { memoclivisitaobs->Clear(); };
    QComentarios.AfterScroll = [this](TDataSet *) {
        MostraComentario(QComentarios, MemoComentarios, MemoRespostas, LabelcDes, LabelrDes);
    };
    QComentario.AfterScroll = [this](TDataSet *) {
        MostraComentario(QComentario, MemoComentario, MemoResposta, LabelcDe, LabelrDe);
    };

    // Callbacks Cadastro uses to reach the form: the choice among existing registrations, the
    // order's representative (0 without an order), the refresh after a customer load, the benefit
    // code (first word of the combo) and the satisfaction index.
    c.EscolheCadastro = [this] { return MostraCadastrosExistentes(); };
    c.RCAPedido = [this] {
        return QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QStringLiteral("pvparcod"))->AsInteger() : 0;
    };
    c.AposCarregarCliente = [this] { ClienteCarregado(); };
    c.TextoBeneficio = [this] { return ComboBen->Text().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty); };
    c.IndiceSatisfacao = [this] { return Combosatis->ItemIndex(); };
    // Any state change of the partner or customer record refreshes which register controls are
    // enabled.
    c.DsPar.OnStateChange = [this](TDataSource *) { EstadoCliente(); };
    c.DsCli.OnStateChange = [this](TDataSource *) { EstadoCliente(); };
    DsPV.OnStateChange = [this](TDataSource *) { DsPVStateChange(); };
    QueryPV.OnNewRecord = [this](TDataSet *) { QueryPVNewRecord(); };
    // A new order has no previous status or operation; tbGravarClick passes these snapshots to the
    // save, so they must not carry over from an order edited before.
    QueryPV.BeforeInsert = [this](TDataSet *) {
        StatusPedidoAnterior.clear();
        StatusOperacaoAnterior.clear();
    };
    QueryPV.BeforeEdit = [this](TDataSet *) { QueryPVBeforeEdit(); };
    // An order taken into edit with empty freight or insurance gets 0 in them.
    QueryPV.AfterEdit = [](TDataSet *ds) {
        for (const char *c : {"pvfrete", "pv_seguro"})
            if (ds->FieldByName(QString::fromLatin1(c))->IsNull())
                ds->FieldByName(QString::fromLatin1(c))->SetAsInteger(0);
    };
    QueryPV.AfterCancel = [this](TDataSet *) { QueryPVAfterCancel(); };
    QueryPV.AfterScroll = [this](TDataSet *) { QueryPVAfterScroll(); };

    tbclinovo->OnClick = [this](TObject *) { tbclinovoClick(); };
    tbclialterar->OnClick = [this](TObject *) { tbclialterarClick(); };
    tbclibuscar->OnClick = [this](TObject *) { tbclibuscarClick(); };
    tbNovo->OnClick = [this](TObject *) { tbNovoClick(); };
    tbAlterar->OnClick = [this](TObject *) { tbAlterarClick(); };
    tbExcluir->OnClick = [this](TObject *) { tbExcluirClick(); };
    tbBuscar->OnClick = [this](TObject *) { tbBuscarClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbImprimir->OnClick = [this](TObject *) { tbImprimirClick(); };
    tbSair->OnClick = [this](TObject *) { tbSairClick(); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    // The municipality names on screen follow the copy only while the register's grids can be
    // changed.
    sbCopia->OnClick = [this](TObject *) {
        Cadastro->CopiaEnderecoEntregaCobranca();
        if (Cadastro->GradesEditaveis()) {
            EditMunDesCob->SetText(EditMunDesEnt->Text());
            EditMunUfCob->SetText(EditMunUFEnt->Text());
        }
    };
    sbCopiaEnd->OnClick = [this](TObject *) {
        Cadastro->CopiaEnderecoCadastroEntrega();
        if (Cadastro->GradesEditaveis()) {
            EditMunDesEnt->SetText(EditMunDes->Text());
            EditMunUFEnt->SetText(EditMunUf->Text());
        }
    };
    // The code fields of the register and of the list filters. The
    // municipality list buttons of the register have no action.
    const CampoCodigoApoio campos[] = {{DBEdit8, bbCidade, {EditMunDes, EditMunUf}, &c.DsPar, false},
                                       {DBEdit24, bbMunEnt, {EditMunDesEnt, EditMunUFEnt}, &c.DsCli, false},
                                       {DBEdit32, bbMunCob, {EditMunDesCob, EditMunUfCob}, &c.DsCli, false},
                                       {DBEdit36, bbLoc, {EditLocDes}, &c.DsCli, true},
                                       {DBEdit2, bbRA, {EditRADes}, &c.DsCli, true},
                                       {Edit15, bbCid, {EditCidDes, EditUFDes}, nullptr, true},
                                       {Edit12, bbCid2, {EditCidadeDes, EditUF}, nullptr, true},
                                       {EditFAVCod, bbFAV, {EditFAVDes}, nullptr, true},
                                       {EditFCGCod, bbFCG, {EditFCGDes}, nullptr, true}};
    for (const CampoCodigoApoio &l : campos) {
        // Localiza lists with the kind-2 query of SQLBusca and fills the code and description
        // edits with the chosen row.
        l.botao->OnClick = [this, l](TObject *) {
            if (l.lista)
                Localiza(l.fonte, {l.codigo}, l.alvos, SQLBusca(l.codigo, 2), true, true, false);
        };
        auto *e = qobject_cast<kv::EditBase *>(l.codigo);
        e->OnEnter = [l](TObject *) { SaiCampoCodigo(l.codigo, l.alvos); };
        e->OnChange = [l](TObject *) { VerificaCodigoAlterado(l.codigo, l.alvos); };
        e->OnKeyPress = [l](TObject *, QChar &key) {
            EspacoBusca(l.codigo, key, l.fonte ? l.fonte->DataSet() : nullptr, l.botao);
            // The filters take only digits; the register's fields follow their columns.
            if (!l.fonte && !key.isNull())
                SoNumero(key);
        };
        // The exit validates a changed code against the kind-1 and kind-2 queries; an unchanged
        // code keeps its descriptions.
        e->OnExit = [this, l](TObject *) { SaiCampoCodigoApoio(l); };
    }
    // The order header: digits only; a chosen code has its follow-up. The
    // fiscal operation is checked by the save, and the collection type's list
    // has none.
    const CampoCodigoApoio cabecalho[] = {{DBEdit46, bbRCA, {EditRCADes}, &DsPV, true},
                                          {DBEdit53, bbRCAExt, {EditRCAExtDes}, &DsPV, true},
                                          {DBEdit43, bbPP, {EditCPDes}, &DsPV, true},
                                          {DBEdit44, bbTC, {EditTCDes}, &DsPV, true},
                                          {DBEdit48, bbOPNF, {EditOPNFDes}, &DsPV, true}};
    for (const CampoCodigoApoio &l : cabecalho) {
        l.botao->OnClick = [this, l](TObject *) {
            // The follow-up of a header field runs only when a row was chosen from the list.
            if (Localiza(l.fonte, {l.codigo}, l.alvos, SQLBusca(l.codigo, 2), true, true, false) && l.codigo != DBEdit44)
                CabecalhoEscolhido(l.codigo);
        };
        auto *e = qobject_cast<kv::EditBase *>(l.codigo);
        e->OnEnter = [l](TObject *) { SaiCampoCodigo(l.codigo, l.alvos); };
        e->OnChange = [l](TObject *) { VerificaCodigoAlterado(l.codigo, l.alvos); };
        e->OnKeyPress = [l](TObject *, QChar &key) {
            EspacoBusca(l.codigo, key, l.fonte->DataSet(), l.botao);
            if (!key.isNull())
                SoNumero(key);
        };
        // The fiscal operation keeps the plain exit set by `campo`; each other header field
        // validates on exit and runs its follow-up when SaiCampoCodigoApoio returns true.
        if (l.codigo != DBEdit48)
            e->OnExit = [this, l](TObject *) {
                if (SaiCampoCodigoApoio(l))
                    CabecalhoEscolhido(l.codigo);
            };
    }
    // --- the entry line
    Editcodpro->OnEnter = [this](TObject *) { SaiCampoCodigo(Editcodpro, {EditProDes, EditEmb}); };
    Editcodpro->OnChange = [this](TObject *) { VerificaCodigoAlterado(Editcodpro, {EditProDes, EditEmb}); };
    Editcodpro->OnKeyPress = [this](TObject *, QChar &k) {
        EspacoBusca(Editcodpro, k, &QueryPV, bbPro);
        // Only the product-code search ("Pro.") is digits only; reference and barcode searches
        // take any key.
        if (!k.isNull() && bbPro->Caption() == QLatin1String("Pro."))
            SoNumero(k);
    };
    Editcodpro->OnExit = [this](TObject *) { EditcodproExit(); };
    bbPro->OnClick = [this](TObject *) { bbProClick(); };
    bbseta->OnClick = [this](TObject *) { bbsetaClick(); };
    DBGrid7->OnDblClick = [this](TObject *) { DBGrid7DblClick(); };
    // The typing fields share the enter handler; the quantity and bonus fields also share the
    // plain exit handler.
    for (TEdit *e : {EditVunvend, EditDesconto, EditQtde, Edit11, Edit10})
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
    for (TEdit *e : {EditQtde, Edit11, Edit10})
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    for (TEdit *e : {EditQtde, Edit11}) {
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
        // The keypad's point is the quantity's decimal comma, never a dropped key.
        kv::MarcaDigitacaoDecimal(e);
    }
    // Leaving the sale price hands the line's texts and EstadoItem to kv::SaiValorVendaPV and
    // shows the texts it gives back.
    EditVunvend->OnExit = [this](TObject *s) {
        SaiCampo(s);
        EditVunvendExit();
    };
    // Leaving the item discount does the same through kv::SaiDescontoItemPV.
    EditDesconto->OnExit = [this](TObject *s) {
        SaiCampo(s);
        EditDescontoExit();
    };
    // Enter in the last field of the line writes the item. The key is cleared so nothing else
    // handles it, and FormKeyPress also ignores keys from this field.
    Edit10->OnKeyPress = [this](TObject *, QChar &k) {
        if (k != QChar(13))
            return;
        k = QChar();
        InsereItem();
    };
    // Leaving the group empties the line. The group is no control the focus
    // leaves, so the form follows its own focus: a dialog in between (a list,
    // a message) does not count as leaving.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *agora) {
        // The new focus must be inside this form and the old one inside the entry group; focus
        // going to another window or staying in the group leaves the line as typed.
        if (agora && isAncestorOf(agora) && antes && GroupBox19->isAncestorOf(antes)
            && !GroupBox19->isAncestorOf(agora))
            GroupBox19Exit();
    });
    // --- totals, simulation, justification
    Edit1->OnEnter = [this](TObject *s) {
        // The percentage before typing is kept for Edit1Exit, which passes it to the discount
        // routine as the remembered value.
        DescontoLembrado = Edit1->Text();
        EntraCampo(s);
    };
    Edit1->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    Edit1->OnExit = [this](TObject *s) {
        SaiCampo(s);
        Edit1Exit();
    };
    DBEdit54->OnEnter = [this](TObject *s) {
        // Without an open order, the remembered discount value is empty.
        DescontoLembrado = QueryPV.Active() ? QueryPV.FieldByName(QStringLiteral("pvdesc"))->AsString() : QString();
        EntraCampo(s);
    };
    DBEdit54->OnExit = [this](TObject *s) {
        SaiCampo(s);
        DBEdit54Exit();
    };
    bbSimular->OnClick = [this](TObject *) { bbSimularClick(); };
    bbJustificar->OnClick = [this](TObject *) { bbJustificarClick(); };
    // Each key typed in the order memos passes through TiraAcento before it reaches the memo.
    for (TMemo *m : {MemoObs, MemoObsPv, MemoObsMap, MemoCob})
        m->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
    // Enter in the references grid is handled by EnterGrade.
    DBGrid3->OnKeyPress = [this](TObject *, QChar &k) { EnterGrade(DBGrid3, k); };
    DBGrid4->OnColEnter = [this](TObject *) { DBGrid4ColEnter(); };
    DBGrid4->OnColExit = [this](TObject *) { DBGrid4ColExit(); };
    DBGrid4->OnKeyPress = [this](TObject *, QChar &k) { DBGrid4KeyPress(k); };
    bbSelecionarVisitas->OnClick = [this](TObject *) { SelecionaVisitas(); };
    bbSelecionarProspects->OnClick = [this](TObject *) { SelecionaProspects(); };
    DBEditParCNPJCPF->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        // While the register is changed, the document field loses its edit mask, so the bare
        // digits of a CPF or a CNPJ can be typed; ClienteCarregado passes the field to
        // MascaraDocumento when a partner is loaded.
        if (Cadastro->Editando())
            Cadastro->QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->SetEditMask(QString());
    };

    OnCreate = [this](TObject *) { FormCreate(); };
    OnShow = [this](TObject *) { FormShow(); };
    OnClose = [this](TObject *, TCloseAction &a) { FormClose(a); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState s) { FormKeyDown(k, s); };
    OnKeyPress = [this](TObject *, QChar &k) { FormKeyPress(k); };
    // Each repaint calls TrazMensagemFrente on the form.
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
}

TFrmApoio::~TFrmApoio()
{
    if (FrmApoio == this)
        FrmApoio = nullptr;
}

// A blank mode keeps the current channel; a padded value is trimmed first.
void TFrmApoio::DefineModo(const QVariant &modo)
{
    const QString canal = modo.toString().trimmed();
    if (!canal.isEmpty())
        Canal = canal;
}

void TFrmApoio::FormCreate()
{
    // Reads the user's privileges into PodeIncluir, PodeAlterar and PodeExcluir, which the button
    // and register states use.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    const QDateTime agora = DataHoraServidor();
    // The four period pickers start at the server's date and time, not the workstation's.
    for (TDateTimePicker *d : {Dti, Dtf, DateTimePicker1, DateTimePicker2})
        d->SetDateTime(agora);
    CarregaBeneficios();
    CarregaCanaisAtendimento();
    CarregaVendedores();
    VisitaAtendida = 0;
    // The discount limit of the user's own representative category, used for each item line's
    // discount check.
    DescontoRCAUsuario = kv::ValorDecimal(RetornaValor(
        QStringLiteral("select crdesc from cr join rca on crcod=rcacrcod where rcaparcod=:0"), CodigoUsuario));
    // Companies flagged 'S' count animals in this field; every other value shows the employees
    // caption.
    LabelCabecasGado->SetCaption(
        RetornaValor(QStringLiteral("select conf_usa_clicabecas_gado from conf where confempparcod=:0"), CodigoEmpresa)
                    .toString()
                == QLatin1String("S")
            ? QStringLiteral("Qtde. de animais")
            : QStringLiteral("Qtde. de Funcionarios"));
    // The product search layout of the company, passed to every SQLBusca as `layout`.
    LayoutBuscaProduto =
        RetornaValor(QStringLiteral("select conf_lay_col_disp_pvi from conf where confempparcod=:0"), CodigoEmpresa)
            .toInt();
    FormatoQuantidadeGrade(DBGrid7);
    // The status level is a setting of the workstation; quotes until one is written.
    NivelStatus = LeRegistro(QStringLiteral("frmapoio_nivel_status")).trimmed().toUpper();
    // An empty setting falls back to the quotes level "OR".
    if (NivelStatus.isEmpty())
        NivelStatus = QStringLiteral("OR");
}

void TFrmApoio::CarregaBeneficios()
{
    // The blank first item lets "no benefit" be chosen. Each item is the code in a 4-wide column,
    // two spaces and the description, so the code can be read back as the first word.
    QStringList itens{QStringLiteral(" ")};
    const auto q = AbreConsulta(QStringLiteral("select * from beneficios order by ben_id"));
    for (; !q->Eof(); q->Next())
        itens << Alinha(q->FieldByName(QStringLiteral("ben_id"))->AsString(), 4, QStringLiteral("e"), false)
                     + QStringLiteral("  ")
                     + Alinha(q->FieldByName(QStringLiteral("ben_des"))->AsString(), 60, QStringLiteral("e"), false);
    ComboBen->SetItems(itens);
}

void TFrmApoio::CarregaCanaisAtendimento()
{
    // Active channels only, built like the benefits: blank first item, then code and description.
    QStringList itens{QStringLiteral(" ")};
    const auto q = AbreConsulta(QStringLiteral("select * from canal_atendimento where ca_ativo = 'S' order by ca_cod"));
    for (; !q->Eof(); q->Next())
        itens << Alinha(q->FieldByName(QStringLiteral("ca_cod"))->AsString(), 4, QStringLiteral("e"), false)
                     + QStringLiteral("  ")
                     + Alinha(q->FieldByName(QStringLiteral("ca_des"))->AsString(), 60, QStringLiteral("e"), false);
    ComboCA->SetItems(itens);
}

void TFrmApoio::CarregaVendedores()
{
    // Active representatives by name, with 10-wide codes; codigoDe reads the code back from the
    // chosen item.
    QStringList itens{QStringLiteral(" ")};
    const auto q = AbreConsulta(QStringLiteral(
        "Select rcaparcod,pardes from rca join par on rcaparcod=parcod and parsit<>'I' order by pardes"));
    for (; !q->Eof(); q->Next())
        itens << Alinha(q->FieldByName(QStringLiteral("rcaparcod"))->AsString(), 10, QStringLiteral("e"), false)
                     + QStringLiteral("  ")
                     + Alinha(q->FieldByName(QStringLiteral("pardes"))->AsString(), 60, QStringLiteral("e"), false);
    ComboVendedor->SetItems(itens);
    // The blank item is the default and means any vendor in SelecionaProspects.
    ComboVendedor->SetItemIndex(0);
}

void TFrmApoio::FormShow()
{
    // The register opens empty (partner 0) before any customer is chosen.
    IniciaForm(this, &DsPV);
    Cadastro->AbreParceiro(0);
    ComboSit->SetItems(kv::SituacoesPedido(NivelStatus));
    // The two selected columns come back as a list: the representative code, present only when the
    // user is a representative, and his visit criterion id, which the save receives.
    const QVariantList rca =
        RetornaValor(QStringLiteral("select rcaparcod,rca_cva_id from rca where rcaparcod=:0"), CodigoUsuario).toList();
    UsuarioRCA = rca.value(0).toInt() > 0;
    RCACvaId = rca.value(1).toInt();
    // A representative user sees his own prospects preselected.
    if (UsuarioRCA)
        ComboVendedor->SetItemIndex(IndiceComboCodigo(ComboVendedor, QString::number(CodigoUsuario)));
    for (TPageControl *p : {PageControlPV, PageControlCLI, PageControlCliObs, PageControlExtrato})
        p->SetActivePageIndex(0);
    EstadoCliente();
}

void TFrmApoio::FormClose(TCloseAction &Action)
{
    const int pedido =
        QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QStringLiteral("pvcod"))->AsInteger() : 0;
    // "Cancelar" in the question keeps the form open and the order held.
    FechaForm(this, &QueryPV);
    // Only this attendant's own mark: a form that merely showed an order
    // another attendant is changing must not free it.
    if (pedido > 0)
        kv::LiberaPedidoDoUsuario(pedido, FuncionarioUsuario().toInt());
    // A register change still open when the form closes is discarded.
    if (Cadastro->Editando())
        Cadastro->Cancela();
    QueryPVI.Close();
    for (TQuery *q : {&Cadastro->QueryCli, &Cadastro->QueryPar, &Cadastro->QueryCliR, &Cadastro->QueryCliBan,
                      &Cadastro->QueryCliTC, &Cadastro->QueryCliRCA, &Cadastro->QueryCliPCred})
        q->Close();
    // The form frees itself after closing, and its destructor resets FrmApoio.
    Action = caFree;
}

// True while the order is inserted or edited, the test most handlers use before changing the
// order.
bool TFrmApoio::PedidoEmEdicao() const
{
    return emEdicao(QueryPV);
}

bool TFrmApoio::Simulando() const
{
    // The simulation is shown whenever the button does not read "Ativar".
    return bbSimular->Caption() != QLatin1String("Ativar");
}

void TFrmApoio::FormKeyDown(quint16 &Key, TShiftState)
{
    if (Key == VK_F1) {
        Application().HelpContext(0);
        return;
    }
    if (Key != VK_ESCAPE)
        return;
    // On any tab but the customer's, Escape closes the form when no order is typed, or asks to
    // cancel the order's changes.
    if (PageControlPV->ActivePageIndex() != 0) {
        if (!PedidoEmEdicao())
            Close();
        else if (Mensagem(QStringLiteral("DESEJA CANCELAR ALTERAÇÕES NESTE PEDIDO?"), 16) == mrYes)
            QueryPV.Cancel();
        return;
    }
    // On the references tab with a grid row being edited, Escape is left to the grid.
    if (PageControlCLI->ActivePage() == TabReferencias
        && (emEdicao(Cadastro->QueryCliR) || emEdicao(Cadastro->QueryCliBan)))
        return;
    // On the customer tab the register comes first: a change there is cancelled on confirmation,
    // never together with the order. Cancelling the attendance also forgets the visit in course.
    if (Cadastro->Editando()) {
        if (Mensagem(QStringLiteral("DESEJA CANCELAR ALTERAÇÃO DESTE CLIENTE?"), 16) == mrYes)
            Cadastro->Cancela();
    } else if (!PedidoEmEdicao()) {
        Close();
    } else if (Mensagem(QStringLiteral("DESEJA CANCELAR ALTERAÇÕES DESTE ATENDIMENTO?"), 16) == mrYes) {
        VisitaAtendida = 0;
        QueryPV.Cancel();
    }
}

void TFrmApoio::FormKeyPress(QChar &Key)
{
    // Keys of the bonus-discount field are handled by its own Enter handler, never by the form's.
    if (focusWidget() && focusWidget()->objectName() == QLatin1String("Edit10"))
        return;
    TeclaPressionada(this, Key);
}

QString TFrmApoio::SQLBusca(QWidget *controle, int tipo) const
{
    // No control means no query.
    if (!controle)
        return QString();
    kv::ContextoBuscaApoio c;
    c.usuario = CodigoUsuario;
    c.empresa = CodigoEmpresa;
    c.parceiro = Cadastro->CodigoCliente();
    const bool pedido = QueryPV.Active() && !QueryPV.IsEmpty();
    // The customer, plan and representative come from the order when one is loaded, otherwise from
    // the register, with plan and representative 0.
    c.cliente = pedido ? QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->AsInteger() : c.parceiro;
    c.plano = pedido ? QueryPV.FieldByName(QStringLiteral("pvppcod"))->AsInteger() : 0;
    c.representante = pedido ? QueryPV.FieldByName(QStringLiteral("pvparcod"))->AsInteger() : 0;
    // The payment plan field looks up the customer's book afresh with f_livro_do_cliente; every
    // other field uses LivroCliente, kept from the last customer or order search.
    c.livro = controle->objectName() == QLatin1String("DBEdit43")
                  ? RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), c.cliente).toInt()
                  : LivroCliente;
    c.usuarioRCA = UsuarioRCA;
    c.canal = Canal;
    c.statusOperacao = StatusOperacao;
    c.possuiItens = QueryPVI.Active() && !QueryPVI.IsEmpty();
    c.layout = LayoutBuscaProduto;
    c.juncaoRCA = FiltroProdutosRCA;
    // The query is chosen by the control's object name and the kind: 1 is the one run on a single
    // code, 2 the list Localiza shows.
    return kv::SQLBuscaApoio(controle->objectName(), tipo, c);
}

int TFrmApoio::MostraCadastrosExistentes()
{
    TFrmApoioViewCad dialogo(this, &Cadastro->DScpf);
    // Escolhido stays 0 when the dialog closes without a choice.
    dialogo.Escolhido = 0;
    dialogo.ShowModal();
    return dialogo.Escolhido;
}

// --- customer

void TFrmApoio::tbclinovoClick()
{
    Cadastro->Novo();
    // The document is the first field of a new customer.
    DBEditParCNPJCPF->SetFocus();
}

void TFrmApoio::tbclialterarClick()
{
    Cadastro->Alterar();
}

void TFrmApoio::tbclibuscarClick()
{
    // Searches active partners by name pattern; the chosen row loads the partner into the
    // register.
    const bool escolheu = Pesquisa(
        QStringLiteral("select parcod,parcnpjcpf, pardes as Razao, parfan as Fantasia, parfone,mundes as Municipio, "
                       "munufsigla as UF from cli join par on cliparcod=parcod and parsit<>'I' left join mun on "
                       "climuncodent=muncod WHERE pardes like :0 order by pardes"),
        &Cadastro->DsPar, DBEditParCNPJCPF, true);
    // The book is refreshed only after a real choice of a customer with a code.
    if (escolheu && Cadastro->CodigoCliente() > 0)
        LivroCliente =
            RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), Cadastro->CodigoCliente()).toInt();
    // The warning reads QueryExt, the open titles CarregaExtrato loaded for the customer now in
    // the register.
    if (kv::PossuiTituloAtrasado(&QueryExt))
        Mensagem(QStringLiteral("Este cliente possui pendência financeira."), 4);
}

void TFrmApoio::ClienteCarregado()
{
    CadastroApoio &c = *Cadastro;
    const int codigo = c.CodigoCliente();
    // Padded to eight digits: partner 123 shows "00000123"; 0 without a partner.
    PanelCodigoCli->SetCaption(QStringLiteral(" Código => ")
                               + QStringLiteral("%1").arg(c.QueryPar.Active() && !c.QueryPar.IsEmpty()
                                                              ? c.QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger()
                                                              : 0,
                                                          8, 10, QLatin1Char('0')));
    if (c.QueryPar.Active() && !c.QueryPar.IsEmpty())
        MascaraDocumento(c.QueryPar.FieldByName(QStringLiteral("parcnpjcpf")));
    MemoCliObs->SetText(c.ObsCliente);
    Mclirefent->SetText(c.RefEntrega);
    Mclirefcob->SetText(c.RefCobranca);
    Mclibloqobs->SetText(c.BloqueioObs);
    // One query fills ten descriptions in column order: three municipalities with their states,
    // activity, locality, sales area and group.
    PreencheControles(
        QStringLiteral("select m1.mundes, m1.munufsigla, m2.mundes, m2.munufsigla, m3.mundes, m3.munufsigla, rades,"
                       " locdes, av_descricao, cg_descricao from par join cli on cliparcod = parcod"
                       " left join mun m1 on m1.muncod = parmuncod left join mun m2 on m2.muncod = climuncodent"
                       " left join mun m3 on m3.muncod = climuncodcob left join ra on racod = cliracod"
                       " left join loc on loccod = cliloccod left join area_venda on av_codigo = cli_av_codigo"
                       " left join cliente_grupo on cg_codigo = cli_cg_codigo where parcod = :0"),
        codigo,
        {EditMunDes, EditMunUf, EditMunDesEnt, EditMunUFEnt, EditMunDesCob, EditMunUfCob, EditRADes, EditLocDes,
         EditAVDes, EditGrupoDes});
    reabre(QueryVisita, {codigo});
    if (codigo > 0)
        EditLimDisp->SetText(dinheiro(kv::LimiteDisponivelApoio(CodigoEmpresa, codigo)));
    else
        EditLimDisp->Clear();
    CarregaExtrato();
    // The benefit is chosen by its code; without a customer no item is selected.
    ComboBen->SetItemIndex(codigo > 0 ? IndiceComboCodigo(ComboBen, c.QueryCli.FieldByName(QStringLiteral("clibeneficio"))->AsString())
                                      : -1);
    Combosatis->SetItemIndex(codigo > 0 ? c.QueryCli.FieldByName(QStringLiteral("cli_satisfacao"))->AsInteger() : -1);
    // Without a customer, or when the routine gives no number, the field stays empty.
    const auto dias = codigo > 0 ? kv::DiasSemComprarApoio(codigo, CodigoEmpresa) : std::nullopt;
    EditDiasSemCompra->SetText(dias ? QString::number(*dias) : QString());
    EstadoCliente();
    // Runs last because the default representative depends on the customer just loaded.
    DefineRCAPedido();
}

void TFrmApoio::EstadoCliente()
{
    CadastroApoio &c = *Cadastro;
    const bool cliEditando = emEdicao(c.QueryCli);
    const bool pedido = PedidoEmEdicao();
    const bool editando = c.GradesEditaveis();
    // A new customer can be registered only while an order is typed and no visit is in course.
    tbclinovo->SetEnabled(!cliEditando && pedido && PodeIncluir && VisitaAtendida == 0);
    tbclialterar->SetEnabled(!cliEditando && pedido && c.CodigoCliente() > 0 && PodeAlterar);
    // A customer can be searched only while a typed order is still unsaved (code 0), so a saved
    // order never changes customer.
    tbclibuscar->SetEnabled(!cliEditando && pedido && VisitaAtendida == 0
                            && (!QueryPV.Active() || QueryPV.IsEmpty()
                                || QueryPV.FieldByName(QStringLiteral("pvcod"))->AsInteger() == 0));
    for (QWidget *w : std::initializer_list<QWidget *>{bbCidade, bbRA, bbLoc, bbMunEnt, bbMunCob, sbCopiaEnd, sbCopia,
                                                       ComboBen})
        w->setEnabled(editando);
    // Satisfaction follows the register's own edit state; the other controls follow
    // GradesEditaveis.
    Combosatis->setEnabled(c.Editando());
    for (TMemo *m : {MemoCliObs, Mclirefent, Mclirefcob})
        m->SetReadOnly(!editando);
    DBGrid3->SetReadOnly(!editando);
    DBGrid4->SetReadOnly(!editando);
    // A valid document of a partner being changed stays as it is.
    const bool documentoValido = c.QueryPar.Active() && c.QueryPar.State() == dsEdit
                                 && ValidaDocumento(c.QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString(),
                                                    QStringLiteral("A"));
    // An edited partner whose document is valid cannot have it changed; a new partner or an
    // invalid document stays typable.
    DBEditParCNPJCPF->SetReadOnly(documentoValido);
}

// --- statement

void TFrmApoio::CarregaExtrato()
{
    const int codigo = Cadastro->CodigoCliente();
    reabre(QueryExt, {codigo});
    // The summary query takes the customer code three times, once per parameter.
    reabre(QDados, {codigo, codigo, codigo});
    for (const char *coluna : {"docv", "juros", "montante"})
        QueryExt.FieldByName(QString::fromLatin1(coluna))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    const TField *maior = QDados.FieldByName(QStringLiteral("maior_compra"));
    EditMaiorCompra->SetText(maior->IsNull() ? QString() : dinheiro(kv::ValorDecimal(maior->Value())));
    EditMaiorAtraso->SetText(QDados.FieldByName(QStringLiteral("maior_atraso"))->AsString());
    const TField *vencido = QDados.FieldByName(QStringLiteral("vencido"));
    EditVencido->SetText(vencido->IsNull() ? QString() : dinheiro(kv::ValorDecimal(vencido->Value())));
    // Each item query is closed before its master reopens, so a customer without invoices or
    // orders shows no items of the previous one; the masters' AfterScroll handlers reload items
    // when rows exist.
    QueryNFI.Close();
    reabre(QueryNF, {codigo});
    QiPVI.Close();
    reabre(QiPV, {codigo});
    QHistPVI.Close();
    reabre(QHistPV, {codigo});
    // Without a partner the sold value is cleared and kept at zero for the save.
    if (!Cadastro->QueryPar.Active() || Cadastro->QueryPar.IsEmpty()) {
        EditValorVendido->Clear();
        ValorVendido = kv::Decimal();
        return;
    }
    ValorVendido = kv::ValorVendidoApoio(codigo, CodigoEmpresa);
    EditValorVendido->SetText(dinheiro(ValorVendido));
}

// --- visits

void TFrmApoio::QueryVisitaAfterScroll()
{
    // Shows the selected visit's notes and reopens its comments, newest first.
    memoclivisitaobs->SetText(QueryVisita.FieldByName(QStringLiteral("visitas_obs"))->AsString());
    reabre(QComentarios, {QueryVisita.FieldByName(QStringLiteral("visitas_cod"))->AsInteger()});
    // The empty case is shown here, so the memos and labels are cleared instead of keeping the
    // previous visit's comment; a visit with comments is shown by the AfterScroll handler of
    // QComentarios.
    if (QComentarios.IsEmpty())
        MostraComentario(QComentarios, MemoComentarios, MemoRespostas, LabelcDes, LabelrDes);
}

void TFrmApoio::MostraComentario(TQuery &q, TMemo *comentario, TMemo *resposta, TLabel *de, TLabel *para)
{
    // Id 0 stands for no comment and clears both memos.
    const int id = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("vc_id"))->AsInteger();
    // Comment and answer are read by id with separate lookups, outside the comment query.
    comentario->SetText(id ? RetornaValor(QStringLiteral("Select vc_comentario from visita_comentario where vc_id = :0"), id)
                                 .toString()
                           : QString());
    resposta->SetText(id ? RetornaValor(QStringLiteral("Select vc_resposta from visita_comentario where vc_id = :0"), id)
                               .toString()
                         : QString());
    // Author and date of the comment and of the answer become captions through
    // kv::RotuloComentario; empty without a comment.
    const auto rotuloDe = [&q](const char *autor, const char *data) {
        return q.IsEmpty() ? QString()
                           : kv::RotuloComentario(q.FieldByName(QString::fromLatin1(autor))->AsInteger(),
                                                  q.FieldByName(QString::fromLatin1(data))->AsDateTime());
    };
    de->SetCaption(rotuloDe("vc_c_usuparcod", "vc_c_data"));
    para->SetCaption(rotuloDe("vc_r_usuparcod", "vc_r_data"));
}

bool TFrmApoio::popmenuagendaPopup() const
{
    // A visit started during the simulation would leave its new order with
    // the toolbar off and the simulation's button disabled: never saved.
    if (PedidoEmEdicao() || Simulando())
        return false;
    // Only a pending list can start a visit, on the Visitas and Prospect tabs alone.
    if (PageControlPV->ActivePage() == TabVisitas)
        return ComboSitV->Text() == QLatin1String("Pendentes");
    if (PageControlPV->ActivePage() == TabProspect)
        return ComboSitV2->Text() == QLatin1String("Pendentes");
    return false;
}

void TFrmApoio::RealizarVisita1Click()
{
    TQuery *lista = PageControlPV->ActivePage() == TabVisitas    ? &QVisitas
                    : PageControlPV->ActivePage() == TabProspect ? &QProspect
                                                                 : nullptr;
    // An external visit ('E') needs the attendant's confirmation; any other answer but yes leaves
    // the list as it is.
    if (lista && lista->Active() && !lista->IsEmpty()
        && lista->FieldByName(QStringLiteral("visitas_nat"))->AsString() == QLatin1String("E")
        && Mensagem(QStringLiteral("Este atendimento é externo! Deseja realmente realizar esta visita?"), 16) != mrYes)
        return;
    RealizaVisita();
}

void TFrmApoio::RealizaVisita()
{
    const bool visitas = PageControlPV->ActivePage() == TabVisitas;
    TQuery *lista = visitas ? &QVisitas : PageControlPV->ActivePage() == TabProspect ? &QProspect : nullptr;
    TComboBox *situacao = visitas ? ComboSitV : ComboSitV2;
    // The same conditions as the menu, checked again because a double click bypasses it.
    const bool inicia = lista && situacao->Text() == QLatin1String("Pendentes") && lista->Active()
                        && !lista->IsEmpty() && !PedidoEmEdicao() && !Simulando();
    // Whatever happens, the customer of the attendance is not replaced.
    tbclinovo->SetEnabled(false);
    tbclibuscar->SetEnabled(false);
    if (!inicia)
        return;
    // The visit code goes to the save as the visit attended, and its non-zero value keeps
    // new-customer and customer search disabled in EstadoCliente until save or cancel.
    VisitaAtendida = lista->FieldByName(QStringLiteral("visitas_cod"))->AsInteger();
    const int cliente = lista->FieldByName(QStringLiteral("cliente"))->AsInteger();
    // The new order is inserted before the visit's customer is loaded, so the register follows it
    // into the order.
    tbNovoClick();
    Cadastro->AbreParceiro(cliente);
    PageControlPV->SetActivePageIndex(0);
    PageControlCLI->SetActivePageIndex(0);
    tbclinovo->SetEnabled(false);
    tbclibuscar->SetEnabled(false);
}

// --- order record

void TFrmApoio::QueryPVNewRecord()
{
    // The fiscal operation starts empty and the weight panel is cleared before kv::NovoPedidoApoio
    // writes the defaults of a new order.
    LimpaCodigo(QueryPV.FieldByName(QStringLiteral("pvopnfcod")));
    StatusBar1->Panels(2)->SetText(QString());
    kv::NovoPedidoApoio(QueryPV, CodigoEmpresa, DataHoraServidor());
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde Itens: 0"));
}

void TFrmApoio::QueryPVBeforeEdit()
{
    // The snapshots are taken under the edited order's own operation, not
    // under the one of the last order posted here.
    DadosOperacao operacao;
    CarregaOperacao(QueryPV.FieldByName(QStringLiteral("pvopnfcod"))->AsInteger(), operacao);
    StatusOperacao = operacao.status;
    TipoOperacao = operacao.tipoOperacao;
    StatusPedidoAnterior = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString();
    StatusOperacaoAnterior = StatusOperacao;
    // The order's current reservations, items and available stock are remembered before any
    // change; the save receives them to compare against, and cancel releases them.
    MemorizaReservaPedido(ListaReserva, &DsPV, &DsPVI, StatusOperacao);
    CarregaListaItensPedido(ListaItensPedido, &DsPVI);
    MontaListaDisponivel(ListaReserva, ListaDisponivel, QueryPV.FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                         StatusOperacao, TipoOperacao);
}

void TFrmApoio::QueryPVAfterCancel()
{
    // Releases the in-use mark of this user on the order, then the three lists taken when editing
    // began.
    kv::LiberaPedidoDoUsuario(CodigoPedidoAtual, FuncionarioUsuario().toInt());
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
    LiberaListaReserva(ListaReserva);
    LiberaListaItensPedido(ListaItensPedido);
    LiberaListaDisponivel(ListaDisponivel);
}

void TFrmApoio::DsPVStateChange()
{
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = PedidoEmEdicao();
    const bool inserindo = QueryPV.State() == dsInsert;
    for (QWidget *w : std::initializer_list<QWidget *>{ComboSit, bbPP, bbOPNF, bbTC, bbRCAExt, ComboCA})
        w->setEnabled(editando);
    for (TMemo *m : {MemoObs, MemoObsPv, MemoObsMap, MemoCob, MemoObsVisita})
        m->SetReadOnly(!editando);
    // Attendance type, visit status and the representative's list apply to a new order only.
    for (QWidget *w : std::initializer_list<QWidget *>{ComboAtend, ComboStatus, bbRCA})
        w->setEnabled(inserindo);
    // The representative is typed on a new order only.
    DBEdit46->SetReadOnly(QueryPV.State() == dsEdit);
    // The entry line works only on an order being typed.
    for (TLabel *r : RotulosItem)
        r->setEnabled(editando);
    for (TEdit *e : {Editcodpro, EditVunvend, EditDesconto, EditQtde, Edit11, Edit10}) {
        e->setEnabled(editando);
        e->SetColor(editando ? clWhite : clBtnFace);
    }
    for (TEdit *e : {EditProDes, EditEstoque, EditVUn, EditValor, EditPromocao, Editdesc, Editaum}) {
        e->setEnabled(editando);
        e->SetColor(editando ? clInfoBk : clBtnFace);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{bbPro, bbseta, Edit1})
        w->setEnabled(editando);
    // Stock can be simulated only on an order not being typed.
    bbSimular->setEnabled(!editando);
    // The cuts of the last save would cover the items being typed.
    if (editando)
        MemoCortes->SetVisible(false);
    EstadoCliente();
}

void TFrmApoio::QueryPVAfterScroll()
{
    const auto f = [this](const char *nome) { return QueryPV.FieldByName(QString::fromLatin1(nome)); };
    const bool vazio = !QueryPV.Active() || QueryPV.IsEmpty();
    CodigoPedidoAtual = vazio ? 0 : f("pvcod")->AsInteger();
    // Orders are numbered per company, so every lookup below uses the order's own company; without
    // an order, the session's company.
    const int empresa = vazio ? CodigoEmpresa : f("pvempparcod")->AsInteger();
    // The register always follows the order's customer, or empties without an order.
    Cadastro->AbreParceiro(vazio ? 0 : f("pvcliparcod")->AsInteger());
    TMemo *memos[] = {MemoObs, MemoObsPv, MemoObsMap, MemoCob};
    const char *colunas[] = {"pvobs", "pvobspv", "pvobsmap", "pvdadoscob"};
    for (int i = 0; i < 4; ++i) {
        // Each memo is read fresh from its pv column and kept in ObsPedidoLida, which the save
        // later receives as the texts read.
        const QString texto =
            vazio || f("pvcod")->IsNull()
                ? QString()
                : RetornaValor(QStringLiteral("select %1 from pv where pvcod = :0 and pvempparcod = :1")
                                   .arg(QLatin1String(colunas[i])),
                               QVariantList{CodigoPedidoAtual, empresa})
                      .toString();
        memos[i]->SetText(texto);
        ObsPedidoLida[i] = texto;
    }
    Panel10->SetCaption(QStringLiteral(" Código => ") + QStringLiteral("%1").arg(CodigoPedidoAtual, 8, 10, QLatin1Char('0')));
    // While an order is typed, its header descriptions are left as the lookups set them.
    if (!PedidoEmEdicao())
        PreencheControles(
            QStringLiteral("Select (select pardes from par where parcod=pvparcod) as rca,(select pardes from par where "
                           "parcod=pvrcaaltparcod) as rcaext,(select tcdes from tc where tccod=pvtccod) as tcdes,(select "
                           "ppdes from pp where ppcod=pvppcod) as ppdes,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                           "varchar(2)) as varchar(254)) From pv join opnf on pvopnfcod=opnfcod Where pvcod = :0 and "
                           "pvempparcod = :1"),
            QVariantList{CodigoPedidoAtual, empresa}, {EditRCADes, EditRCAExtDes, EditTCDes, EditCPDes, EditOPNFDes});
    int visitaComentada = VisitaAtendida;
    const kv::VisitaPedidoApoio visita = CodigoPedidoAtual > 0
                                             ? kv::UltimaVisitaPedidoApoio(CodigoPedidoAtual,
                                                                           f("pvcliparcod")->AsInteger())
                                             : kv::VisitaPedidoApoio();
    // While the save posts and reloads, the attendance fields keep what the attendant set.
    // Otherwise a saved order shows its status and its last visit: type 'A' gives index 0, 'P' 1,
    // anything else no selection, and status 1.
    if (CodigoPedidoAtual > 0 && !PostandoDaGravacao) {
        ComboSit->SetItemIndex(IndiceComboCodigo(ComboSit, f("pvsta")->AsString()));
        MemoObsVisita->SetText(visita.Obs);
        ComboAtend->SetItemIndex(visita.Atendimento == QLatin1String("A")   ? 0
                                 : visita.Atendimento == QLatin1String("P") ? 1
                                                                            : -1);
        ComboStatus->SetItemIndex(1);
    } else {
        // A new or unsaved order shows the notes of the visit in course.
        MemoObsVisita->SetText(
            RetornaValor(QStringLiteral("select visitas_obs from visitas where visitas_cod =:0 order by visitas_cod desc limit 1"),
                         VisitaAtendida)
                .toString());
    }
    // A saved order shows the comments of its last visit; an unsaved one those of the visit in
    // course.
    if (CodigoPedidoAtual >= 1)
        visitaComentada = visita.Codigo;
    reabre(QComentario, {visitaComentada});
    if (QComentario.IsEmpty())
        MostraComentario(QComentario, MemoComentario, MemoResposta, LabelcDe, LabelrDe);
    reabre(QueryPVI, {CodigoPedidoAtual, empresa});
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde Itens: ") + QString::number(QueryPVI.RecordCount()));
    // The entry line adds to and takes from this weight.
    EstadoItem.pesoPedido = kv::PesoItensPV(CodigoPedidoAtual, empresa);
    // The weight is shown with a decimal comma: 12.5 becomes "12,5".
    StatusBar1->Panels(2)->SetText(QStringLiteral("PESO TOTAL: ") + EstadoItem.pesoPedido.toString().replace(u'.', u','));
}

void TFrmApoio::tbNovoClick()
{
    IniciaForm(this, &DsPV);
    memoclivisitaobs->Clear();
    // Inserting runs BeforeInsert and then the new-record defaults, and the state change refreshes
    // the controls.
    QueryPV.Insert();
    for (TComboBox *c : {ComboAtend, ComboStatus, Combosatis})
        c->SetItemIndex(-1);
    PageControlPV->SetActivePageIndex(0);
    PageControlCLI->SetActivePageIndex(0);
    // The table value starts at zero for the new order.
    Edit2->SetText(kv::TextoFormatado(kv::Decimal(), "#,##0.00"));
}

void TFrmApoio::tbAlterarClick()
{
    if (!QueryPV.Active() || QueryPV.IsEmpty() || PedidoEmEdicao())
        return;
    const int codigo = QueryPV.FieldByName(QStringLiteral("pvcod"))->AsInteger();
    // The check and the mark are one conditional update; a refusal names
    // whoever holds the order.
    int titular = 0;
    if (!kv::MarcaPedidoEmUso(QueryPV.FieldByName(QStringLiteral("pvempparcod"))->AsInteger(), codigo,
                              FuncionarioUsuario().toInt(), false, &titular)) {
        Mensagem(QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário :")
                     + RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), titular).toString()
                     + QLatin1Char('!'),
                 8);
        return;
    }
    // If entering edit fails, the mark just taken is released so the order is not left held.
    try {
        QueryPV.Edit();
    } catch (...) {
        kv::LiberaPedidoDoUsuario(codigo, FuncionarioUsuario().toInt());
        throw;
    }
}

void TFrmApoio::tbExcluirClick()
{
    if (!QueryPV.Active() || QueryPV.IsEmpty())
        return;
    // The order and its source go to kv::ExcluiPedidoPV; the delete button is then disabled.
    kv::ExcluiPedidoPV(this, &DsPV);
    tbExcluir->SetEnabled(false);
}

void TFrmApoio::tbBuscarClick()
{
    // The search is limited to the status level's statuses, with each status coloured as in the
    // legend.
    const bool escolhido =
        PesquisaFiltro(kv::SQLBuscaPedidoApoio(NivelStatus, CodigoEmpresa), &DsPV, QStringLiteral("pvsta"),
                       {QStringLiteral("NC"), QStringLiteral("AP"), QStringLiteral("CA"), QStringLiteral("AA")},
                       {clBlue, clRed, clBlack, clGreen}, nullptr, true, false);
    if (escolhido && !QueryPV.IsEmpty()) {
        const auto f = [this](const char *nome) { return QueryPV.FieldByName(QString::fromLatin1(nome)); };
        // The book and the plan's price column are kept for the lookups and pricing of the chosen
        // order.
        LivroCliente = RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), f("pvcliparcod")->AsInteger()).toInt();
        ColunaPlano = RetornaValor(QStringLiteral("select ppclpcod from pp where ppcod=:0"), f("pvppcod")->AsInteger()).toInt();
        const QString status = f("pvsta")->AsString().trimmed();
        // By company: each company numbers its orders from 1.
        const kv::Decimal tabela = kv::SubtotalPedidoPV(f("pvcod")->AsInteger(), f("pvempparcod")->AsInteger(), status);
        Edit2->SetText(kv::TextoFormatado(tabela, "#,##0.00"));
        // For example, a table value of 200 with an ordered value of 180 shows a discount of 10
        // percent.
        Edit1->SetText(kv::PercentualDescontoApoio(status, f("pvvt")->AsDecimal(),
                                                   f("pvvtate")->AsDecimal(), tabela));
    }
    // The focus is restored on the form after the search dialog.
    ReforcaFoco(this);
}

void TFrmApoio::SelecionaVisitas()
{
    kv::FiltroVisitasApoio f;
    f.Pendentes = ComboSitV->Text() == QLatin1String("Pendentes");
    f.Inicio = Dti->Date();
    f.Fim = Dtf->Date();
    // Visits are those of the user's own employee code.
    f.Vendedor = FuncionarioUsuario().toInt();
    // A filter code that is no whole number (pasted: the keys let only
    // digits through) is refused, its field focused and the list left as it
    // was, never taken as 0, which lists every area, group or city.
    try {
        f.Area = kv::InteiroDoControle(EditFAVCod, QStringLiteral("Área de Venda")).value_or(0);
        f.Grupo = kv::InteiroDoControle(EditFCGCod, QStringLiteral("Grupo")).value_or(0);
        f.Cidade = kv::InteiroDoControle(Edit15, QStringLiteral("Cidade")).value_or(0);
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    const kv::ConsultaApoio c = kv::SQLVisitasApoio(f);
    // The query is closed before its SQL changes, then reopened with the filter's parameters in
    // order.
    QVisitas.Close();
    QVisitas.SQL.SetText(c.Sql);
    reabre(QVisitas, c.Params);
    // The count goes to the list's status bar, and the first visit is selected.
    stVisita->Panels(0)->SetText(kv::TotalVisitas(QVisitas.RecordCount()));
    QVisitas.First();
}

void TFrmApoio::SelecionaProspects()
{
    kv::FiltroProspectsApoio f;
    f.Pendentes = ComboSitV2->Text() == QLatin1String("Pendentes");
    // The blank first item gives 0, any vendor.
    f.Vendedor = ComboVendedor->ItemIndex() > 0 ? codigoDe(ComboVendedor->Text()) : 0;
    // The index selects which date the period filters.
    f.Data = ComboData->ItemIndex();
    f.Inicio = DateTimePicker1->Date();
    f.Fim = DateTimePicker2->Date();
    try {
        f.Cidade = kv::InteiroDoControle(Edit12, QStringLiteral("Cidade")).value_or(0);
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    const kv::ConsultaApoio c = kv::SQLProspectsApoio(f);
    QProspect.Close();
    QProspect.SQL.SetText(c.Sql);
    reabre(QProspect, c.Params);
    stProspect->Panels(0)->SetText(kv::TotalVisitas(QProspect.RecordCount()));
    QProspect.First();
}

void TFrmApoio::DBGridVisitasTitleClick(TDBGrid *grade, const QString &campo)
{
    TDataSet *ds = grade->DataSource() ? grade->DataSource()->DataSet() : nullptr;
    // A grid without an open dataset has nothing to search.
    if (!ds || !ds->Active())
        return;
    TField *f = ds->FieldByName(campo);
    QString valor;
    if (!kv::PerguntaTexto(QStringLiteral("Busca de Cliente"),
                           QStringLiteral("Informe (o/a) ") + f->DisplayLabel() + QStringLiteral("."), valor))
        return;
    // Case-insensitive prefix search from the first row: "jo" finds the first value starting with
    // "JO". Controls are detached so the grid does not repaint during the scan.
    const QString procurado = valor.toUpper();
    ds->DisableControls();
    const int antes = ds->RecNo();
    bool achou = false;
    for (ds->First(); !ds->Eof(); ds->Next())
        if (f->AsString().toUpper().startsWith(procurado)) {
            achou = true;
            break;
        }
    // With no match the previous row is selected again before the message.
    if (!achou)
        ds->SetRecNo(antes);
    ds->EnableControls();
    if (!achou)
        Mensagem(QStringLiteral("Registro não encontrado."), 8);
}

bool TFrmApoio::SaiCampoCodigoApoio(const CampoCodigoApoio &c)
{
    SaiCampo(c.codigo);
    // A code left on a source not being edited is not validated, and the follow-up does not run.
    if (c.fonte && !emEdicao(*c.fonte->DataSet())) {
        LembrarCodigo = true;
        return false;
    }
    // A code equal to the remembered one, ignoring leading zeros ("007" against "7"), is
    // unchanged: its descriptions are kept and no lookup runs.
    if (TiraZerosEsquerda(kv::TextoControle(c.codigo)) == CodigoLembrado) {
        GuardaTextos(kv::Edits(c.alvos), QStringLiteral("p"));
        LembrarCodigo = true;
        return false;
    }
    // A changed code is checked with the kind-1 and kind-2 queries; the caller runs the field's
    // follow-up only when this returns true.
    return ValidaCodigo(c.fonte, c.codigo, c.alvos, SQLBusca(c.codigo, 1), SQLBusca(c.codigo, 2), c.botao, true,
                        true);
}

// --- order header

void TFrmApoio::CabecalhoEscolhido(QWidget *codigo)
{
    // A new representative reloads his discount limit and narrows the product search to his
    // products when he has some; the narrowing stays for the rest of the form.
    if (codigo == DBEdit46) {
        CarregaDescontoRCA();
        FiltroProdutosRCA =
            kv::JuncaoProdutosRCAApoio(QueryPV.FieldByName(QStringLiteral("pvparcod"))->AsInteger(), FiltroProdutosRCA);
    } else if (codigo == DBEdit53) {
        ValidaRCAAlternativo();
    } else if (codigo == DBEdit43) {
        ValidaPlanoPagamento();
    } else if (codigo == DBEdit44) {
        // The bank-slip minimum is checked against the order's plan and customer, as a warning
        // only.
        const QString aviso =
            kv::AvisoMinimoBoletoApoio(QueryPV.FieldByName(QStringLiteral("pvtccod"))->AsInteger(), QueryPV.FieldByName(QStringLiteral("pvppcod"))->AsInteger(),
                                       ClientePedido());
        if (!aviso.isEmpty())
            Mensagem(aviso, 8);
    }
}

void TFrmApoio::CarregaDescontoRCA()
{
    DescontoRCAPedido = kv::DescontoCategoriaRCA(QueryPV.FieldByName(QStringLiteral("pvparcod"))->AsInteger());
}

void TFrmApoio::DefineRCAPedido()
{
    // Only a representative user on an order being typed gets a default representative.
    if (!UsuarioRCA || !PedidoEmEdicao())
        return;
    const kv::RCAPedidoApoio rca =
        kv::RCAPadraoPedidoApoio(Cadastro->CodigoCliente(), CodigoUsuario, CodigoEmpresa, DataHoraServidor().date());
    // The code is 0 when the routine finds no representative for the order.
    QueryPV.FieldByName(QStringLiteral("pvparcod"))->SetAsInteger(rca.codigo);
    EditRCADes->SetText(rca.nome);
    CarregaDescontoRCA();
}

void TFrmApoio::ValidaRCAAlternativo()
{
    const int principal = QueryPV.FieldByName(QStringLiteral("pvparcod"))->AsInteger();
    // A missing main representative, or an alternative that differs from him, passes unchanged.
    if (principal <= 0 || principal != QueryPV.FieldByName(QStringLiteral("pvrcaaltparcod"))->AsInteger())
        return;
    Mensagem(QStringLiteral("O RCA Principal não pode ser igual ao RCA Alternativo ."), 4);
    QueryPV.FieldByName(QStringLiteral("pvrcaaltparcod"))->Clear();
    EditRCAExtDes->Clear();
    DBEdit53->SetFocus();
}

void TFrmApoio::ValidaPlanoPagamento()
{
    const int plano = QueryPV.FieldByName(QStringLiteral("pvppcod"))->AsInteger();
    const QString recusa =
        kv::RecusaPlanoApoio(plano, ClientePedido());
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        // Forgetting the remembered code makes the next exit validate the plan field again, even
        // with the same code typed.
        CodigoLembrado.clear();
        QueryPV.FieldByName(QStringLiteral("pvppcod"))->Clear();
        EditCPDes->Clear();
        DBEdit43->SetFocus();
        return;
    }
    // Prices are recalculated only for an order with items and on the attendant's confirmation.
    if (QueryPVI.Active() && !QueryPVI.IsEmpty()
        && Mensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o plano de pagamento "
                                   "selecionado?"),
                    16)
               == mrYes)
        RecalculaPrecosItens();
}

void TFrmApoio::RecalculaPrecosItens()
{
    const int cliente = ClientePedido();
    const kv::RepriceApoio r = kv::RecalculaPrecosItensApoio(
        &QueryPVI, Canal, cliente, LivroCliente, QueryPV.FieldByName(QStringLiteral("pvparcod"))->AsInteger(),
        QueryPV.FieldByName(QStringLiteral("pvppcod"))->AsInteger());
    // With a table value of 200 and items served at 180, pvvt is 180, pvdesc 20 and the percentage
    // 10.
    QueryPV.FieldByName(QStringLiteral("pvvt"))->SetAsCurrency(r.total);
    QueryPV.FieldByName(QStringLiteral("pvdesc"))->SetAsCurrency(r.desconto);
    Edit2->SetText(kv::TextoFormatado(r.tabela, "#,##0.00"));
    Edit1->SetText(kv::TextoFormatado(r.percentual, "#,##0.00"));
}

void TFrmApoio::DBGrid4ColEnter()
{
    // Entering the bank-code column remembers its value, so an unchanged code is not checked again
    // on exit.
    if (DBGrid4->SelectedIndex() == 0 && DBGrid4->SelectedField())
        GuardaCampo(DBGrid4->SelectedField());
}

void TFrmApoio::DBGrid4ColExit()
{
    const QString porCodigo = kv::SQLBuscaBanco(DBGrid4->SelectedIndex(), 1);
    TField *codigo = DBGrid4->SelectedField();
    // Only a column SQLBuscaBanco has a code query for, on a bank row being edited, is validated.
    if (porCodigo.isEmpty() || !codigo || !emEdicao(Cadastro->QueryCliBan))
        return;
    if (TiraZerosEsquerda(codigo->AsString()) == CodigoLembrado) {
        LembrarCodigo = true;
        return;
    }
    // The description is the bank's name, calculated from the code; an
    // unknown code the user does not replace from the list keeps him there.
    ValidaCodigoGrade(DBGrid4, {}, porCodigo, kv::SQLBuscaBanco(0, 2), true);
}

void TFrmApoio::DBGrid4KeyPress(QChar &Key)
{
    // Space is consumed here: on the code column of an editable grid it opens the bank list,
    // elsewhere it does nothing.
    if (Key == QLatin1Char(' ')) {
        Key = QChar();
        if (DBGrid4->SelectedIndex() == 0 && !DBGrid4->ReadOnly())
            LocalizaGrade(DBGrid4, {}, kv::SQLBuscaBanco(0, 2), false, true);
        return;
    }
    // Any other key is handled by EnterGrade.
    EnterGrade(DBGrid4, Key);
}

void TFrmApoio::tbSairClick()
{
    Close();
}

// --- item entry line

kv::TextosItemPV TFrmApoio::EntradaItem() const
{
    // Snapshot of the entry line's texts: the kv item routines work on these texts and
    // MostraEntradaItem writes their results back. The bonus fields are read separately.
    kv::TextosItemPV e;
    e.EditCodPro = Editcodpro->Text();
    e.EditEmb = EditEmb->Text();
    e.EditProDes = EditProDes->Text();
    e.EditEstoque = EditEstoque->Text();
    e.EditValor = EditValor->Text();
    e.EditVUn = EditVUn->Text();
    e.EditVunvend = EditVunvend->Text();
    e.EditDesconto = EditDesconto->Text();
    e.EditQtde = EditQtde->Text();
    e.EditDesc = Editdesc->Text();
    e.Editaum = Editaum->Text();
    e.EditPromocao = EditPromocao->Text();
    return e;
}

void TFrmApoio::MostraEntradaItem(const kv::TextosItemPV &e)
{
    // Set without their change handlers forgetting the remembered code.
    const auto define = [](TEdit *edit, const QString &texto) {
        if (edit->Text() != texto)
            edit->SetText(texto);
    };
    define(Editcodpro, e.EditCodPro);
    define(EditEmb, e.EditEmb);
    define(EditProDes, e.EditProDes);
    define(EditEstoque, e.EditEstoque);
    define(EditValor, e.EditValor);
    define(EditVUn, e.EditVUn);
    define(EditVunvend, e.EditVunvend);
    define(EditDesconto, e.EditDesconto);
    define(EditQtde, e.EditQtde);
    define(Editdesc, e.EditDesc);
    define(Editaum, e.Editaum);
    define(EditPromocao, e.EditPromocao);
}

kv::ContextoItemPV TFrmApoio::ContextoItem()
{
    // The stock of the order's own operation, also before its first save.
    DadosOperacao operacao;
    CarregaOperacao(QueryPV.FieldByName(QStringLiteral("pvopnfcod"))->AsInteger(), operacao);
    kv::ContextoItemPV c = kv::ContextoItemApoio(&QueryPV, Canal, LivroCliente, DescontoRCAPedido, DescontoRCAUsuario,
                                                 operacao.status, operacao.tipoOperacao, &ListaReserva,
                                                 &ListaDisponivel);
    // The customer comes from ClientePedido, so a new order whose customer is only in the register
    // still has one.
    c.cliente = ClientePedido();
    return c;
}

int TFrmApoio::ClientePedido() const
{
    // The order's customer when it has one, otherwise the register's: a new order with customer 0
    // takes the customer just loaded.
    const int doPedido =
        QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->AsInteger() : 0;
    return doPedido > 0 ? doPedido : Cadastro->CodigoCliente();
}

void TFrmApoio::EditcodproExit()
{
    SaiCampo(Editcodpro);
    // Outside editing the product is not looked up; the code is only remembered.
    if (!PedidoEmEdicao()) {
        LembrarCodigo = true;
        return;
    }
    // An unchanged product code keeps the shown description and packaging.
    if (TiraZerosEsquerda(Editcodpro->Text().trimmed()) == CodigoLembrado) {
        GuardaTextos({EditProDes, EditEmb}, QStringLiteral("p"));
        LembrarCodigo = true;
        return;
    }
    // The representative and then the customer must be known before a product can be priced;
    // either missing empties the code and moves the focus to what is missing.
    if (QueryPV.FieldByName(QStringLiteral("pvparcod"))->IsNull()) {
        Mensagem(QStringLiteral("Informe o R.C.A. deste pedido"), 4);
        Editcodpro->Clear();
        kv::FocaSePossivel(DBEdit46);
        return;
    }
    if (ClientePedido() <= 0) {
        Mensagem(QStringLiteral("Informe o cliente deste pedido"), 4);
        Editcodpro->Clear();
        PageControlPV->SetActivePage(TabCliente);
        kv::FocaSePossivel(DBEditParCNPJCPF);
        return;
    }
    // A product or packaging refused by the lookup stops here, before any item is touched.
    if (!ValidaProdutoEmbalagem(Editcodpro, EditEmb, bbPro, SQLBusca(Editcodpro, 2), {EditProDes}, LivroCliente))
        return;
    // An existing row of the same product is dealt with first, then the product is loaded into the
    // line.
    VerificaItemExistente();
    CarregaProduto();
}

void TFrmApoio::bbProClick()
{
    // The representative is checked before the editing state, so a browsed order without one also
    // gets the message.
    const bool semRCA = QueryPV.Active() && QueryPV.FieldByName(QStringLiteral("pvparcod"))->IsNull();
    if (semRCA) {
        Mensagem(QStringLiteral("Informe o R.C.A. deste pedido"), 4);
        Editcodpro->Clear();
        kv::FocaSePossivel(DBEdit46);
        return;
    }
    if (!PedidoEmEdicao())
        return;
    if (ClientePedido() <= 0) {
        Mensagem(QStringLiteral("Informe o Cliente deste pedido"), 4);
        Editcodpro->Clear();
        kv::FocaSePossivel(DBEdit46);
        return;
    }
    VerificaItemExistente();
    CarregaProduto();
}

void TFrmApoio::bbsetaClick()
{
    const QString atual = bbPro->Caption();
    // The search kind cycles Pro., Ref., C.B. and back to Pro.
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
}

void TFrmApoio::DBGrid7DblClick()
{
    if (!QueryPVI.Active() || QueryPVI.IsEmpty())
        return;
    // Copies the selected row's product and packaging codes into the entry line.
    CopiaCamposBusca(&DsPVI, {Editcodpro, EditEmb}, {QStringLiteral("pviprocod"), QStringLiteral("pviuvessegcod")});
}

void TFrmApoio::EditVunvendExit()
{
    kv::TextosItemPV e = EntradaItem();
    kv::SaiValorVendaPV(e, EstadoItem, true);
    MostraEntradaItem(e);
}

void TFrmApoio::EditDescontoExit()
{
    kv::TextosItemPV e = EntradaItem();
    kv::SaiDescontoItemPV(e, EstadoItem, true);
    MostraEntradaItem(e);
}

void TFrmApoio::GroupBox19Exit()
{
    // Empties the line's codes, product texts, prices, quantities and bonus fields.
    for (TEdit *e : {Editcodpro, EditProDes, EditEmb, EditEstoque, EditVUn, EditValor, EditVunvend, EditDesconto,
                     EditQtde, Edit11, Edit10})
        e->Clear();
}

void TFrmApoio::VerificaItemExistente()
{
    kv::TextosItemPV e = EntradaItem();
    // kv::VerificaItemExistentePV compares the line against the cached items and gives back the
    // updated texts and one of its outcomes.
    const kv::ItemExistentePV r =
        kv::VerificaItemExistentePV(&QueryPV, &QueryPVI, e, EstadoItem, ContextoItem());
    MostraEntradaItem(e);
    // A row to be changed keeps the line loaded and shows its bonus quantity with a decimal comma:
    // 2.5 shows "2,5".
    if (r == kv::ItemExistentePV::Alterar) {
        Edit11->SetText(QueryPVI.FieldByName(QStringLiteral("pvi_qtde_bon"))->AsDecimal().toString().replace(u'.', u','));
        return;
    }
    // A deleted row refreshes the weight, the totals and the item count.
    if (r == kv::ItemExistentePV::Excluido) {
        StatusBar1->Panels(2)->SetText(QStringLiteral("PESO TOTAL: ")
                                       + EstadoItem.pesoPedido.toString().replace(u'.', u','));
        RecalculaTotais();
        StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde Itens: ")
                                       + QueryPV.FieldByName(QStringLiteral("pvqtdetitens"))->AsString());
    }
    // Any outcome but a new item empties the line.
    if (r != kv::ItemExistentePV::Novo)
        GroupBox19Exit();
}

void TFrmApoio::CarregaProduto()
{
    kv::TextosItemPV e = EntradaItem();
    kv::CarregaProdutoApoio(e, EstadoItem, ContextoItem());
    MostraEntradaItem(e);
    // The sale price is selected, so typing replaces it at once.
    EditVunvend->selectAll();
}

void TFrmApoio::InsereItem()
{
    kv::TextosItemPV e = EntradaItem();
    kv::FocoItemPV foco = kv::FocoItemPV::Nenhum;
    const kv::ContextoItemPV c = ContextoItem();
    // The commission and taxation checks use the order's company, or the session's without an
    // order.
    const bool valido = kv::ValidaItemDigitadoApoio(
        e, c, QueryPV.Active() ? QueryPV.FieldByName(QStringLiteral("pvempparcod"))->AsInteger() : CodigoEmpresa, &foco);
    MostraEntradaItem(e);
    if (!valido) {
        // The first failing check names the edit to focus; an outcome naming no edit focuses
        // nothing.
        QWidget *alvo = foco == kv::FocoItemPV::Produto      ? Editcodpro
                        : foco == kv::FocoItemPV::Vendido    ? EditVunvend
                        : foco == kv::FocoItemPV::Desconto   ? EditDesconto
                        : foco == kv::FocoItemPV::Quantidade ? EditQtde
                                                             : nullptr;
        if (alvo)
            kv::FocaSePossivel(alvo);
        return;
    }
    // The bonus quantity is read once the line is written: it is refused
    // before, when it is no number.
    if (!kv::TextoNumerico(Edit11->Text())) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("Qtde. Bon.")), 4);
        kv::FocaSePossivel(Edit11);
        return;
    }
    // Outside editing the line is only checked.
    if (!PedidoEmEdicao())
        return;
    // The bonus text is passed as typed, already checked to be numeric.
    kv::GravaItemDigitadoApoio(&QueryPV, &QueryPVI, e, EstadoItem, c, Edit11->Text());
    // After writing, the item count and weight are refreshed, the line emptied, the totals
    // recalculated and the focus returned to the product code.
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde Itens: ")
                                   + QueryPV.FieldByName(QStringLiteral("pvqtdetitens"))->AsString());
    StatusBar1->Panels(2)->SetText(QStringLiteral("PESO TOTAL: ") + EstadoItem.pesoPedido.toString().replace(u'.', u','));
    GroupBox19Exit();
    RecalculaTotais();
    kv::FocaSePossivel(Editcodpro);
}

void TFrmApoio::RecalculaTotais()
{
    const kv::TotaisItensPV t = kv::TotalizaPedidoPV(&QueryPV, &QueryPVI, true);
    // The totals' table-value text goes to Edit2 and their percentage text to Edit1.
    Edit2->SetText(t.Edit11);
    Edit1->SetText(t.Edit10);
}

// --- order discount, simulation, justification

void TFrmApoio::Edit1Exit()
{
    // The percentage is applied only to an order being typed.
    if (!PedidoEmEdicao())
        return;
    kv::CamposDescontoPV c;
    c.lembrado = DescontoLembrado;
    c.Edit10 = Edit1->Text();
    c.Edit11 = Edit2->Text();
    kv::ContextoDescontoPV contexto;
    // The approval context is used, as for the item line.
    contexto.aprovacao = true;
    const kv::ResultadoDescontoPV r = kv::SaiDescontoPercentualPV(&QueryPV, &QueryPVI, c, contexto);
    DescontoLembrado = c.lembrado;
    Edit1->SetText(c.Edit10);
    // A refused percentage returns the focus to the field.
    if (r == kv::ResultadoDescontoPV::Recusado)
        kv::FocaSePossivel(Edit1);
}

void TFrmApoio::DBEdit54Exit()
{
    if (!PedidoEmEdicao())
        return;
    kv::CamposDescontoPV c;
    c.valor = QueryPV.FieldByName(QStringLiteral("pvdesc"))->AsString();
    c.lembrado = DescontoLembrado;
    c.Edit10 = Edit1->Text();
    c.Edit11 = Edit2->Text();
    kv::ContextoDescontoPV contexto;
    contexto.aprovacao = true;
    // Applies the typed discount value, with the remembered one, through kv::SaiDescontoValorPV; a
    // refusal returns the focus to the field.
    const kv::ResultadoDescontoPV r = kv::SaiDescontoValorPV(&QueryPV, &QueryPVI, c, contexto);
    DescontoLembrado = c.lembrado;
    Edit1->SetText(c.Edit10);
    if (r == kv::ResultadoDescontoPV::Recusado)
        kv::FocaSePossivel(DBEdit54);
}

void TFrmApoio::bbSimularClick()
{
    // A running simulation is undone in the cache, and the toolbar and the entry group look normal
    // again.
    if (bbSimular->Caption() != QLatin1String("Ativar")) {
        kv::DesfazSimulacaoApoio(&QueryPVI);
        bbSimular->SetCaption(QStringLiteral("Ativar"));
        ToolBar1->SetEnabled(true);
        GroupBox19->SetColor(clBtnFace);
        return;
    }
    if (!QueryPV.Active() || QueryPV.IsEmpty())
        return;
    // The stock of the browsed order's own operation, not of the last one
    // posted in this form.
    DadosOperacao operacao;
    // The stock rules are those of the browsed order's own operation.
    CarregaOperacao(QueryPV.FieldByName(QStringLiteral("pvopnfcod"))->AsInteger(), operacao);
    const QString status = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString();
    // The simulation can be refused by the editing state, the operation's status or the order's
    // status; the reason is shown and nothing changes.
    const QString recusa = kv::RecusaSimulacaoApoio(PedidoEmEdicao(), operacao.status, status);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 8);
        return;
    }
    // Served quantities are set in the cache only, from the reservations and available stock held
    // by the form.
    kv::SimulaEstoqueApoio(&QueryPVI, operacao.status, operacao.tipoOperacao, status, ListaReserva, ListaDisponivel);
    bbSimular->SetCaption(QStringLiteral("Desativar"));
    // The toolbar is disabled while simulating, so the simulated quantities cannot be saved or
    // edited.
    ToolBar1->SetEnabled(false);
    GroupBox19->SetColor(clGray);
}

void TFrmApoio::bbJustificarClick()
{
    const auto inteiro = [this](const char *nome) {
        return QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QString::fromLatin1(nome))->AsInteger()
                                                      : 0;
    };
    // Representative, plan and the line's product and packaging must all be present before the
    // justification opens.
    const QString recusa = kv::RecusaJustificativaApoio(inteiro("pvparcod"), ClientePedido(), inteiro("pvppcod"),
                                                        Editcodpro->Text(), EditEmb->Text());
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    JustificaPreco(Editcodpro->Text().toInt(), EditEmb->Text().toInt(), inteiro("pvparcod"), inteiro("pvparcod"),
                   Canal, inteiro("pvppcod"), ClientePedido());
}

// --- attendance save

QString TFrmApoio::StatusSelecionado() const
{
    // The status code is the first word of the chosen situation; no choice gives an empty status.
    return ComboSit->ItemIndex() < 0 ? QString()
                                     : ComboSit->Text().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

int TFrmApoio::CanalAtendimentoSelecionado() const
{
    bool ok = false;
    // The blank item fails the number test and gives 0; "12  NAME" gives 12.
    const int codigo = ComboCA->Text().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toInt(&ok);
    return ok ? codigo : 0;
}

bool TFrmApoio::CampoFocadoExiste()
{
    auto *edit = qobject_cast<TDBEdit *>(QApplication::focusWidget());
    // Only a bound edit of this form whose dataset is being edited is checked; anything else
    // passes.
    if (!edit || !isAncestorOf(edit) || !edit->DataSource() || !edit->DataSource()->DataSet()
        || !emEdicao(*edit->DataSource()->DataSet()))
        return true;
    // The typed code of the focused field is looked up with its kind-1 query, since its exit check
    // may not have run yet. An empty text, or a field without a query, passes.
    const QString sql = SQLBusca(edit, 1);
    const QString texto = edit->Text().trimmed();
    if (sql.isEmpty() || texto.isEmpty())
        return true;
    bool numero = false;
    const int codigo = texto.toInt(&numero);
    // Text that is no number is looked up as 0.
    if (ExisteRegistro(sql, numero ? codigo : 0))
        return true;
    Mensagem(QStringLiteral("Código \"") + (edit->Field() ? edit->Field()->DisplayLabel() : edit->DataField())
                 + QStringLiteral("\" inexistente!"),
             4);
    return false;
}

void TFrmApoio::tbGravarClick()
{
    if (!CampoFocadoExiste())
        return;
    DadosOperacao operacao;
    // The memo texts read at the last scroll go to the save, which may update them; they are
    // copied back only after a successful save.
    kv::MemosPedidoApoio lidos{ObsPedidoLida[0], ObsPedidoLida[1], ObsPedidoLida[2], ObsPedidoLida[3]};
    kv::EstadoGravacaoApoio e;
    e.situacao = StatusSelecionado();
    e.operacao = &operacao;
    e.statusAnterior = StatusPedidoAnterior;
    e.statusOperacaoAnterior = StatusOperacaoAnterior;
    e.reservas = &ListaReserva;
    e.disponiveis = &ListaDisponivel;
    e.itensAnteriores = &ListaItensPedido;
    e.livro = LivroCliente;
    e.documentoCliente = Cadastro->QueryPar.Active() && !Cadastro->QueryPar.IsEmpty()
                             ? Cadastro->QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString()
                             : QString();
    e.descontoBonificacao = Edit10->Text();
    e.memos = {MemoObs->Text(), MemoObsPv->Text(), MemoObsMap->Text(), MemoCob->Text()};
    e.memosLidos = &lidos;
    e.mostraSituacao = [this](const QString &status) {
        ComboSit->SetItemIndex(IndiceComboCodigo(ComboSit, status));
    };

    kv::AtendimentoApoio a;
    a.cadastro = Cadastro.get();
    a.pedido = &DsPV;
    a.itens = &DsPVI;
    a.estadoPedido = &e;
    a.dono = this;
    a.tipoAtendimento = ComboAtend->ItemIndex() >= 0 ? ComboAtend->Text() : QString();
    // The visit status index is kept within -1 to 2: -1 is no selection.
    a.statusVisita = static_cast<kv::StatusVisitaApoio>(std::clamp(ComboStatus->ItemIndex(), -1, 2));
    a.situacaoEscolhida = ComboSit->ItemIndex() >= 0;
    a.canalAtendimento = CanalAtendimentoSelecionado();
    a.obsVisita = MemoObsVisita->Text();
    a.visitaAtendida = VisitaAtendida;
    a.valorVendido = ValorVendido;
    a.criterioVisita = RCACvaId;

    // While the order is posted and reloaded, the loader leaves the
    // attendance fields as the attendant set them.
    // An attendance not saved gives the screen back as the attendant left
    // it: the customer, the order and its lines, and the lists the save
    // releases.
    kv::TelaDigitada digitada(this, {&QueryPV, &QueryPVI, &Cadastro->QueryPar, &Cadastro->QueryCli,
                                     &Cadastro->QueryCliR, &Cadastro->QueryCliBan, &Cadastro->QueryCliTC,
                                     &Cadastro->QueryCliRCA, &Cadastro->QueryCliPCred});
    digitada.Guarda(ListaReserva);
    digitada.Guarda(ListaDisponivel);
    digitada.Guarda(ListaItensPedido);
    // Set before the save so the order reload it triggers leaves the attendance fields as typed.
    // It is cleared on every path, the exception paths included.
    PostandoDaGravacao = true;
    bool gravado = false;
    try {
        gravado = kv::GravaAtendimentoApoio(a);
    } catch (...) {
        PostandoDaGravacao = false;
        throw;
    }
    // A save that fails gives back the screen as typed; a saved one keeps what the save left.
    if (gravado)
        digitada.Gravada();
    else
        digitada.Restaura();
    if (!gravado) {
        PostandoDaGravacao = false;
        // The save names a field to focus on refusal: the discount value or the collection type.
        if (e.foco == kv::FocoGravacaoApoio::ValorAtendido)
            DBEdit54->SetFocus();
        else if (e.foco == kv::FocoGravacaoApoio::Cobranca)
            DBEdit44->SetFocus();
        return;
    }
    for (int i = 0; i < 4; ++i)
        ObsPedidoLida[i] = lidos[i];
    // After the order itself is saved, its operation becomes the form's, the edit snapshots are
    // cleared and any cuts the save reported replace the item grid.
    if (a.pedidoGravado) {
        StatusOperacao = operacao.status;
        TipoOperacao = operacao.tipoOperacao;
        StatusPedidoAnterior.clear();
        StatusOperacaoAnterior.clear();
        HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
        MemoCortes->SetText(a.cortes.cortes.join(QLatin1Char('\n')));
        MemoCortes->SetVisible(a.cortes.mostraCortes);
    }
    try {
        // The reload runs while the flag is still set, so the attendance fields survive it.
        if (a.pedidoGravado)
            QueryPVAfterScroll();
    } catch (...) {
        PostandoDaGravacao = false;
        throw;
    }
    PostandoDaGravacao = false;
    // Warnings are shown after the reload, followed by the cuts or a success message.
    for (const QString &aviso : a.avisos)
        Mensagem(aviso, 4);
    if (a.pedidoGravado) {
        if (a.cortes.mostraCortes)
            Mensagem(a.cortes.cortes.join(QStringLiteral("\r\n")), 4);
        else
            Mensagem(QStringLiteral("Pedido Gravado com Sucesso"), 8);
    }
    // The visit in course ends, both lists and the customer's visit history are refreshed, and the
    // order code panel is updated.
    VisitaAtendida = 0;
    SelecionaVisitas();
    SelecionaProspects();
    reabre(QueryVisita, {Cadastro->CodigoCliente()});
    Panel10->SetCaption(QStringLiteral(" Código => ")
                        + QStringLiteral("%1").arg(CodigoPedidoAtual, 8, 10, QLatin1Char('0')));
    EstadoCliente();
}

void TFrmApoio::tbImprimirClick()
{
    // The button is disabled and repainted before the report runs, so a second click cannot start
    // another print; it is enabled again on every path.
    tbImprimir->SetEnabled(false);
    QCoreApplication::processEvents();
    try {
        if (!QueryPV.Active() || QueryPV.IsEmpty()) {
            Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        } else {
            // The texts as shown now: memos not yet saved print as typed.
            kv::TextosImpressaoApoio t;
            t.vendedor = EditRCADes->Text();
            t.formaPag = EditCPDes->Text();
            t.tipoCob = EditTCDes->Text();
            t.municipio = EditMunDes->Text();
            t.uf = EditMunUf->Text();
            t.municipioEnt = EditMunDesEnt->Text();
            t.ufEnt = EditMunUFEnt->Text();
            t.refEnt = Mclirefent->Text();
            t.municipioCob = EditMunDesCob->Text();
            t.ufCob = EditMunUfCob->Text();
            t.refCob = Mclirefcob->Text();
            t.operacao = QueryPV.FieldByName(QStringLiteral("pvopnfcod"))->AsInteger();
            t.obsCli = MemoCliObs->Text();
            t.obsPed = MemoObs->Text();
            t.obsPedCom = MemoObsPv->Text();
            t.obsPedMap = MemoObsMap->Text();
            t.obsCob = MemoCob->Text();
            t.ramoAtividade = EditRADes->Text();
            t.beneficio = ComboBen->Text().trimmed();
            QStringList nomes, valores;
            // The shown texts and the server's date and time become the report's parameter names
            // and values.
            kv::ParametrosImpressaoApoio(t, DataHoraServidor(), nomes, valores);
            // The report gets the order, its items and the customer's records under the dataset
            // names it expects.
            ExecutaRave(QStringLiteral("Pedido.RAV"), nomes, valores,
                        {{QStringLiteral("RvQPV"), &QueryPV},
                         {QStringLiteral("RvQPVI"), &QueryPVI},
                         {QStringLiteral("RvQCli"), &Cadastro->QueryCli},
                         {QStringLiteral("RvQPar"), &Cadastro->QueryPar},
                         {QStringLiteral("RvQCliR"), &Cadastro->QueryCliR},
                         {QStringLiteral("RvQCliBan"), &Cadastro->QueryCliBan}});
        }
    } catch (...) {
        tbImprimir->SetEnabled(true);
        throw;
    }
    tbImprimir->SetEnabled(true);
}
