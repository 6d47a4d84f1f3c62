/*
 * Runs the service invoice screen: it builds its widgets in code, ties each code edit to a search,
 * and keeps items, instalments and referenced invoices in queries keyed by the service code. New
 * or Alter sets m_editando, and AtualizaEstado then switches read-only states from that flag, the
 * loaded note's status and the operation's nature held in m_natureza. Items are posted into QServI
 * by AdicionaItem and instalments are generated by ParcelasServico into QServPlpg. Saving gathers
 * the screen into a NotaServico through DaTela, passes it to kv::GravaNotaServico, commits the
 * cached rows and reloads the note through CarregaNota. Invoicing, Sefaz sending, deletion and
 * search run in their own forms or services, and the note is reloaded afterwards.
 */
#include "invoicing/services/TFormPVServ.h"

#include "invoicing/services/ParcelasServico.h"
#include "invoicing/services/TFormPVServBusca.h"
#include "invoicing/services/TFormPVServIncluirNF.h"
#include "invoicing/services/TFormPVServSefaz.h"
#include "invoicing/services/TServicoPVServFaturar.h"

#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TFormExc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/pricing/FiltrosPreco.h"
#include "shell/AbrirRotina.h"
#include "shell/AjustesSessao.h"
#include "shell/ExecutaPrograma.h"

#include <QVariantList>

// The open instance, if any; the destructor clears it only when it still points at that instance.
TFormPVServ *FormPVServ = nullptr;

namespace {

// Places a label 16 pixels above the edit when the caption is not empty, with the label 60 pixels
// wider than the edit. Every edit made here is 22 pixels high, and it is read-only when leitura is
// set.
TEdit *Edit(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura, bool leitura = false)
{
    if (*rotulo)
        (new TLabel(pai, QString::fromUtf8(rotulo)))->SetBounds(x, y - 16, largura + 60, 16);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(leitura);
    return e;
}

// Unlike Edit, always adds a label, even for an empty caption. The picker is 100 pixels wide and
// shows day/month/year.
TDateTimePicker *Data(QWidget *pai, const char *nome, const char *rotulo, int x, int y)
{
    (new TLabel(pai, QString::fromUtf8(rotulo)))->SetBounds(x, y - 16, 120, 16);
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->SetBounds(x, y, 100, 22);
    return d;
}

// The square "..." button placed beside a code edit to open its search.
TBitBtn *Botao(QWidget *pai, const char *nome, int x, int y)
{
    auto *b = new TBitBtn(pai, QStringLiteral("..."));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, 22, 22);
    return b;
}

int Inteiro(const TEdit *e)
{
    // A code typed, 0 when empty; one that is no whole number is refused.
    return TextoParaInteiro(e->Text());
}

// A typed amount in either notation, 0 when empty; a text that is no number
// is refused where it is taken.
kv::Decimal Valor(const QString &texto)
{
    return TextoParaValor(texto);
}

// The money text used for the total, the customer limits and the instalment captions: grouped
// thousands and two decimals.
QString Moeda(const kv::Decimal &v) { return v.format(u"#,##0.00"); }

// Every read and write of a dataset column in this screen goes through here by Latin-1 name.
TField *campo(const TDataSet &d, const char *nome) { return d.FieldByName(QString::fromLatin1(nome)); }

// Freight codes by position in DBRadioGroup1. DaTela stores the code at the chosen index and
// CarregaNota looks the code up to set the index back, so "Sem Frete" at index 3 is stored as "9".
const char *const kFrete[] = {"0", "1", "2", "9"};

} // namespace

// Builds every widget, then the queries, then the event handlers and searches. The highlight
// wrapping near the end has to come after all other OnEnter and OnExit assignments, because it
// captures the handler already in place.
TFormPVServ::TFormPVServ(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormPVServ"));
    SetCaption(QStringLiteral("Notas de Serviço"));
    SetKeyPreview(true);
    resize(1000, 700);

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    // The caption is shown as is on the title bar of the screen.
    PanelTitulo->SetCaption(QStringLiteral("NOTA DE SERVIÇO [v26.03.12.01]"));
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    // Standard buttons come from kv::BotaoPadrao; the invoice-specific ones are plain tool buttons
    // with fixed captions.
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbFaturar = new TToolButton(ToolBar1, QStringLiteral("tbFaturar"), QStringLiteral("&Faturar"));
    tbEnviar = new TToolButton(ToolBar1, QStringLiteral("tbEnviar"), QStringLiteral("NFe"));
    ToolButton5 = new TToolButton(ToolBar1, QStringLiteral("ToolButton5"), QStringLiteral("Impr.Rasc.NF"));
    tbNFse40 = new TToolButton(ToolBar1, QStringLiteral("tbNFse40"), QStringLiteral("NFSe 4.0"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(80, 36);

    // Four tabs fill the client area: the note header, its items and instalments, the referenced
    // invoices and the read-only Sefaz data.
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    auto *corpo = new TTabSheet(PageControl1, QStringLiteral("Nota"));
    corpo->SetName(QStringLiteral("TabNota"));
    auto *itens = new TTabSheet(PageControl1, QStringLiteral("Itens da Nota"));
    itens->SetName(QStringLiteral("TabItens"));
    auto *referenciadas = new TTabSheet(PageControl1, QStringLiteral("NFE's Referenciadas"));
    referenciadas->SetName(QStringLiteral("TabReferenciadas"));
    auto *sefaz = new TTabSheet(PageControl1, QStringLiteral("Dados Sefaz"));
    sefaz->SetName(QStringLiteral("TabSefaz"));

    // The customer code; once the note has items it is made read-only through HabilitaCliente.
    DBEditCliCod = Edit(corpo, "DBEditCliCod", "Parceiro", 8, 24, 50);
    bbCli = Botao(corpo, "bbCli", 60, 24);
    sbCli = new TSpeedButton(corpo, QStringLiteral("+"));
    sbCli->SetName(QStringLiteral("sbCli"));
    sbCli->SetBounds(84, 24, 22, 22);
    EditCliDes = Edit(corpo, "EditCliDes", "", 110, 24, 272, true);
    EditFantDes = Edit(corpo, "EditFantDes", "Nome Fantasia", 386, 24, 200, true);
    EditCNPJCPFDes = Edit(corpo, "EditCNPJCPFDes", "CNPJ/CPF", 590, 24, 140, true);
    EditLimDes = Edit(corpo, "EditLimDes", "Limite", 734, 24, 100, true);
    EditLimDispDes = Edit(corpo, "EditLimDispDes", "Limite Disponível", 838, 24, 100, true);
    DBEditOPNFCod = Edit(corpo, "DBEditOPNFCod", "Operação da Nota Fiscal", 8, 66, 50);
    bbOPNF = Botao(corpo, "bbOPNF", 60, 66);
    EditOPNFDes = Edit(corpo, "EditOPNFDes", "", 86, 66, 296, true);
    EditOPNFSta = Edit(corpo, "EditOPNFSta", "", 386, 66, 40, true);
    // Payment type and plan come from the customer; their edits stay hidden.
    DBEditTCCod = Edit(corpo, "DBEditTCCod", "", 430, 66, 50);
    bbTC = Botao(corpo, "bbTC", 482, 66);
    EditTCDes = Edit(corpo, "EditTCDes", "", 506, 66, 120, true);
    DBEditPlPgCod = Edit(corpo, "DBEditPlPgCod", "", 630, 66, 50);
    bbPlPg = Botao(corpo, "bbPlPg", 682, 66);
    EditPlPgDes = Edit(corpo, "EditPlPgDes", "", 706, 66, 120, true);
    // Hidden widgets still carry values: CarregaCliente and CarregaNota fill them, the searches
    // read the customer code beside them, and DaTela reads plan and payment type from them.
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditTCCod, bbTC, EditTCDes, DBEditPlPgCod, bbPlPg,
                                                        EditPlPgDes})
        w->setVisible(false);
    DBEditTranspCod = Edit(corpo, "DBEditTranspCod", "Transportadora", 8, 108, 50);
    bbTransp = Botao(corpo, "bbTransp", 60, 108);
    EditTranspDes = Edit(corpo, "EditTranspDes", "", 86, 108, 130, true);
    DBEditVeiCod = Edit(corpo, "DBEditVeiCod", "Veículo", 220, 108, 50);
    bbVei = Botao(corpo, "bbVei", 272, 108);
    EditVeiDes = Edit(corpo, "EditVeiDes", "", 296, 108, 120, true);
    (new TLabel(corpo, QStringLiteral("Tipo de Frete")))->SetBounds(424, 92, 100, 16);
    // The item index is what DaTela maps through kFrete, so the four captions must stay in the
    // same order as that table.
    DBRadioGroup1 = kv::ComboLista(corpo, "DBRadioGroup1",
                                   {QStringLiteral("Emitente"), QStringLiteral("Destinatário"),
                                    QStringLiteral("Terceiros"), QStringLiteral("Sem Frete")},
                                   424, 108, 110);
    // Free figures for the note; DaTela reads them through Valor, so an empty edit counts as zero.
    DBEdit7 = Edit(corpo, "DBEdit7", "Área Trabalhada", 544, 108, 90);
    DBEdit8 = Edit(corpo, "DBEdit8", "Horas Trabalhadas", 674, 108, 90);
    EditCentroCustoCod = Edit(corpo, "EditCentroCustoCod", "Centro de Custo", 8, 192, 50);
    bbCentroCusto = Botao(corpo, "bbCentroCusto", 60, 192);
    EditCentroCustoDes = Edit(corpo, "EditCentroCustoDes", "", 86, 192, 200, true);
    EditContaCod = Edit(corpo, "EditContaCod", "Conta", 300, 192, 50);
    bbConta = Botao(corpo, "bbConta", 352, 192);
    EditContaDes = Edit(corpo, "EditContaDes", "", 378, 192, 200, true);
    // Status, number and series start read-only; AtualizaEstado reopens number and series for an
    // operation of nature "E".
    EditStatus = Edit(corpo, "EditStatus", "Status", 8, 150, 40, true);
    DBEdit2 = Edit(corpo, "DBEdit2", "Número", 70, 150, 80, true);
    DBEdit5 = Edit(corpo, "DBEdit5", "Serie", 170, 150, 40, true);
    DBEditDtLanc = Data(corpo, "DBEditDtLanc", "Data de Lançamento", 240, 150);
    DBEditDtEmi = Data(corpo, "DBEditDtEmi", "Data de Emissão", 360, 150);
    // Filled by AtualizaTotal from the item rows and by CarregaNota. ParcelasServico reads the
    // note total from this text.
    DBEditValor = Edit(corpo, "DBEditValor", "Total", 480, 150, 100, true);
    DBEditValor->setFocusPolicy(Qt::NoFocus);
    // The note's observation sits in a small nested page control; MostraObservacao changes its tab
    // caption when the memo has text.
    PageControl2 = new TPageControl(corpo);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetBounds(600, 134, 340, 90);
    TabObservacao = new TTabSheet(PageControl2, QStringLiteral("Observação"));
    TabObservacao->SetName(QStringLiteral("TabObservacao"));
    MemoObsServ = new TMemo(TabObservacao);
    MemoObsServ->SetName(QStringLiteral("MemoObsServ"));
    MemoObsServ->SetAlign(alClient);

    // The item being typed; leaving the group empties it, but for the area
    // and the service date.
    GroupBox1 = new TGroupBox(itens);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(4, 2, 980, 112);
    // Item edits. AdicionaItem reads them into one QServI row, and LimpaItem empties them after
    // each post.
    EditProServCod = Edit(GroupBox1, "EditProServCod", "Produto", 8, 34, 50);
    bbProServ = Botao(GroupBox1, "bbProServ", 60, 34);
    EditProServDes = Edit(GroupBox1, "EditProServDes", "", 86, 34, 150, true);
    EditVlVendaUnit = Edit(GroupBox1, "EditVlVendaUnit", "Vl.Unit", 240, 34, 70);
    EditVlVenda = Edit(GroupBox1, "EditVlVenda", "Vl.Total", 314, 34, 70);
    EditServIObs = Edit(GroupBox1, "EditServIObs", "Observação", 388, 34, 150);
    // The item observation is stored in a column of 254 characters.
    EditServIObs->SetMaxLength(254);
    EditPrestCod = Edit(GroupBox1, "EditPrestCod", "Prestador", 542, 34, 50);
    bbPrest = Botao(GroupBox1, "bbPrest", 594, 34);
    EditPrestDes = Edit(GroupBox1, "EditPrestDes", "", 618, 34, 130, true);
    EditArea = Edit(GroupBox1, "EditArea", "Área", 752, 34, 50);
    EditDtPrest = Data(GroupBox1, "EditDtPrest", "Data da Prestação", 806, 34);
    EditQtde = Edit(GroupBox1, "EditQtde", "Quantidade", 910, 34, 60);
    // The service's CNAE, service-list item and municipal taxation code,
    // asked of companies in the Federal District only.
    QList<QWidget *> camposDF;
    // Lays out a label, a code edit, its button at x+72 and a read-only description at x+96. The
    // button and the description are returned through the references. All four widgets go into
    // camposDF so the company's state check can hide them together.
    const auto campoDF = [&](const char *nome, const char *rotulo, int x, TBitBtn *&botao, const char *nomeBotao,
                             const char *nomeDes, TEdit *&descricao) {
        auto *r = new TLabel(GroupBox1, QString::fromUtf8(rotulo));
        r->SetBounds(x, 62, 180, 16);
        TEdit *e = Edit(GroupBox1, nome, "", x, 78, 70);
        botao = Botao(GroupBox1, nomeBotao, x + 72, 78);
        descricao = Edit(GroupBox1, nomeDes, "", x + 96, 78, 180, true);
        camposDF << r << e << botao << descricao;
        return e;
    };
    EditCNAECod = campoDF("EditCNAECod", "CNAE", 8, bbCNAE, "bbCNAE", "EditCNAEDes", EditCNAEDes);
    EditLCCod = campoDF("EditLCCod", "Item LC", 300, bbLC, "bbLC", "EditLCDes", EditLCDes);
    EditTribMunCod =
        campoDF("EditTribMunCod", "Cod. Tributação Municipal", 592, bbTribMun, "bbTribMun", "EditTribMunDes",
                EditTribMunDes);
    // The items grid is read-only. A double click reloads the row's service into the item edits
    // through DBGrid2DblClick.
    DBGrid2 = new TDBGrid(itens);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(8, 124, 600, 200);
    DBGrid2->SetDataSource(&DsServI);
    DBGrid2->SetReadOnly(true);
    // Each entry names a QServI column, its title and its width.
    kv::AdicionaColunas(DBGrid2, {{"servdtlanc", "Dt.Lanc", 70},
                                  {"serviproservcod", "Código", 50},
                                  {"proservdes", "Serviço", 160},
                                  {"servivltotal", "Vl.Venda", 70},
                                  {"serviarea", "Área", 50},
                                  {"serviqtde", "Qtde", 50},
                                  {"serviobs", "Obs.:", 120},
                                  {"serviprestcod", "Prestador", 60}});

    // The negotiation: leaving it empties its four edits.
    gbPlanoNegociado = new TGroupBox(itens, QStringLiteral("Plano Negociado"));
    gbPlanoNegociado->SetName(QStringLiteral("gbPlanoNegociado"));
    gbPlanoNegociado->SetBounds(620, 118, 364, 66);
    // The instalment plan is typed here as count, payment type, interval and first due date. Enter
    // in the due date runs EditDtVencEnter.
    EditPlpgNumParc = Edit(gbPlanoNegociado, "EditPlpgNumParc", "Nº Parc.", 8, 36, 50);
    EditCobCod = Edit(gbPlanoNegociado, "EditCobCod", "Cobrança", 70, 36, 50);
    EditIntervalo = Edit(gbPlanoNegociado, "EditIntervalo", "Intervalo", 132, 36, 50);
    // The first due date is typed through its mask.
    (new TLabel(gbPlanoNegociado, QStringLiteral("Dt. Venc.")))->SetBounds(194, 20, 150, 16);
    EditDtVenc = new TMaskEdit(gbPlanoNegociado);
    EditDtVenc->SetName(QStringLiteral("EditDtVenc"));
    EditDtVenc->SetBounds(194, 36, 90, 22);
    EditDtVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    // The instalment grid is left editable; its "botaodelete" column is drawn as a delete cell and
    // handled by DBGridServPlpgCellClick.
    DBGridServPlpg = new TDBGrid(itens);
    DBGridServPlpg->SetName(QStringLiteral("DBGridServPlpg"));
    DBGridServPlpg->SetBounds(620, 190, 364, 110);
    DBGridServPlpg->SetDataSource(&DsServPlpg);
    kv::AdicionaColunas(DBGridServPlpg, {{"servplpgparc", "Parc.", 40},
                                         {"tcdes", "Cobrança", 100},
                                         {"servplpgv", "Valor", 80},
                                         {"servplpgdtvenc", "Dt. Venc.", 80},
                                         {"botaodelete", " X ", 30}});
    // Captions rewritten by MostraTotais with the instalment total and the difference that
    // ParcelasServico reports.
    lbTotal = new TLabel(itens, QStringLiteral("0,00"));
    lbTotal->SetName(QStringLiteral("lbTotal"));
    lbTotal->SetBounds(620, 304, 120, 16);
    lbDiferenca = new TLabel(itens, QStringLiteral("0,00"));
    lbDiferenca->SetName(QStringLiteral("lbDiferenca"));
    lbDiferenca->SetBounds(800, 304, 120, 16);

    // Enabled only while editing. It opens the picker of the customer's invoices to reference.
    bbIncluirNotas = new TBitBtn(referenciadas, QStringLiteral("Adicionar Notas"));
    bbIncluirNotas->SetName(QStringLiteral("bbIncluirNotas"));
    bbIncluirNotas->SetBounds(8, 8, 140, 26);
    // Rows come from QueryNF; a double click while editing removes one after confirmation.
    DBGridNotas = new TDBGrid(referenciadas);
    DBGridNotas->SetName(QStringLiteral("DBGridNotas"));
    DBGridNotas->SetBounds(8, 40, 900, 400);
    DBGridNotas->SetDataSource(&DsNF);
    DBGridNotas->SetReadOnly(true);
    kv::AdicionaColunas(DBGridNotas, {{"nfnum", "Número", 70},
                                      {"nfserie", "Série", 40},
                                      {"nfdtemi", "Emissão", 80},
                                      {"pardes", "Parceiro", 200},
                                      {"nfvl", "Valor", 80},
                                      {"nfe_infprot_nprot", "Protocolo", 120},
                                      {"nfechave", "Chave", 280}});

    // Each row holds an edit name, its caption and the nfeserv column it shows. The loop below
    // stacks them 42 pixels apart, and its count of 8 has to match the number of rows.
    const char *const dadosSefaz[][3] = {{"EditChave", "Chave", "nfeservchave"},
                                         {"EditProtocolo", "Nº Protocolo", "nfeserv_infprot_nprot"},
                                         {"EditRecebimento", "Dt. Recebimento", "nfeserv_infprot_dhrecbto"},
                                         {"EditMensagem", "Mensagem", "nfeserv_infprot_msg"},
                                         {"EditAmbiente", "Tipo Ambiente", "nfeserv_infprot_tpamb"},
                                         {"EditVersao", "Versão Aplic.", "nfeserv_infprot_veraplic"},
                                         {"EditDigValue", "Dig. Value", "nfeserv_infprot_digval"},
                                         {"EditStatusSefaz", "Cod. Status", "nfeserv_infprot_cstat"}};
    // m_sefaz pairs each read-only edit with its column, which AbreDetalhes fills. The first pair,
    // the access key, is reopened by AtualizaEstado for incoming operations.
    for (int i = 0; i < 8; ++i)
        m_sefaz.append({Edit(sefaz, dadosSefaz[i][0], dadosSefaz[i][1], 8, 24 + 42 * i, 420, true),
                        QString::fromLatin1(dadosSefaz[i][2])});

    // The header row, skipping notes with status "EX". DsServ gives it to the search and deletion
    // forms.
    QServ.SetName(QStringLiteral("QServ"));
    QServ.SetDatabase(vuzov);
    QServ.SQL.SetText(QStringLiteral("select * from serv where servcod=:0 and servsta <> 'EX'"));
    DsServ.SetDataSet(&QServ);
    QServI.SetName(QStringLiteral("QServI"));
    QServI.SetDatabase(vuzov);
    // Cached updates keep item edits local. They reach the database only through GravaNotaServico,
    // and CommitUpdates runs after a successful save.
    QServI.SetCachedUpdates(true);
    QServI.SQL.SetText(QStringLiteral(
        "select servi.*, proservdes from servi join proserv on proservcod = serviproservcod where serviservcod = :0 "
        "order by serviproservcod"));
    DsServI.SetDataSet(&QServI);
    QServPlpg.SetName(QStringLiteral("QServPlpg"));
    QServPlpg.SetDatabase(vuzov);
    QServPlpg.SetCachedUpdates(true);
    // The empty botaoDelete column exists only to give the grid a cell to draw as the delete
    // button.
    QServPlpg.SQL.SetText(QStringLiteral(
        "select  servplpg.*,tcdes ,cast('' as varchar(1)) as botaoDelete from servplpg join tc on tccod = "
        "servplpgtccod where servplpgpvcod = :0 order by servplpgparc"));
    DsServPlpg.SetDataSet(&QServPlpg);
    QueryNF.SetName(QStringLiteral("QueryNF"));
    QueryNF.SetDatabase(vuzov);
    QueryNF.SetCachedUpdates(true);
    // Invoices referenced by this service note, limited to operations of nature "S" and emission
    // type "P". The extra conditions exclude rows where nfservcod is null or not positive.
    QueryNF.SQL.SetText(QStringLiteral(
        "select  nfcod,nfnum,nfserie,nfdtemi,nfparcod,pardes,nfempparcod,nfvl ,nfe_infprot_nprot,nfechave from nf "
        "join par on parcod = nfparcod join nfe on nfenfcod = nfcod join opnf on opnfcod = nfopnfcod and opnfnat = "
        "'S' and nftipoemissao = 'P' where nfservcod = :0 and (not nfservcod is null) and (nfservcod > 0)"));
    DsNF.SetDataSet(&QueryNF);
    QNFeServ.SetName(QStringLiteral("QNFeServ"));
    QNFeServ.SetDatabase(vuzov);
    // Read only to fill the Sefaz tab, so it keeps no cached updates.
    QNFeServ.SQL.SetText(QStringLiteral("select * from nfeserv where nfeservservcod = :0"));

    // The two callbacks are evaluated when ParcelasServico runs, so it always sees the current
    // note code and the total currently shown in DBEditValor.
    m_parcelas = std::make_unique<ParcelasServico>(
        QServPlpg, [this] { return m_nota.codigo; }, [this] { return Valor(DBEditValor->Text()); });

    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    DBEditValor->OnKeyPress = [this](TObject *s, QChar &k) { DBEditValorKeyPress(s, k); };
    sbCli->OnClick = [this](TObject *s) { sbCliClick(s); };
    // Leaving the item group clears the item being typed. The customer is reopened only while
    // editing a note that still has no items.
    GroupBox1->OnExit = [this](TObject *) {
        LimpaItem();
        HabilitaCliente(m_editando && QServI.IsEmpty());
    };
    gbPlanoNegociado->OnExit = [this](TObject *) {
        for (kv::EditBase *e :
             std::initializer_list<kv::EditBase *>{EditPlpgNumParc, EditCobCod, EditIntervalo, EditDtVenc})
            e->Clear();
    };
    // With a service typed, an empty value becomes "0" so it reads as zero and not as a missing
    // value.
    EditVlVenda->OnExit = [this](TObject *) {
        if (!EditProServCod->Text().trimmed().isEmpty() && EditVlVenda->Text().trimmed().isEmpty())
            EditVlVenda->SetText(QStringLiteral("0"));
    };
    // Each time the picker gets focus its date is set to the server's current date.
    EditDtPrest->OnEnter = [this](TObject *) { EditDtPrest->SetDate(DataHoraServidor().date()); };
    DBGrid2->OnDblClick = [this](TObject *) { DBGrid2DblClick(); };
    bbTC->OnClick = [this](TObject *s) { bbTCClick(s); };
    bbPlPg->OnClick = [this](TObject *s) { bbPlPgClick(s); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbFaturar->OnClick = [this](TObject *s) { tbFaturarClick(s); };
    tbEnviar->OnClick = [this](TObject *s) { tbEnviarClick(s); };
    ToolButton5->OnClick = [this](TObject *s) { ToolButton5Click(s); };
    tbNFse40->OnClick = [this](TObject *s) { tbNFse40Click(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbIncluirNotas->OnClick = [this](TObject *s) { bbIncluirNotasClick(s); };
    DBEditCliCod->OnExit = [this](TObject *s) { DBEditCliCodExit(s); };
    DBEditOPNFCod->OnExit = [this](TObject *s) { DBEditOPNFCodExit(s); };
    EditProServCod->OnExit = [this](TObject *s) { EditProServCodExit(s); };
    // Enter adds the item. Key is cleared so nothing else handles it, and FormKeyPress also skips
    // this edit.
    EditQtde->OnKeyPress = [this](TObject *, QChar &Key) {
        if (Key == QLatin1Char('\r')) {
            Key = QChar();
            AdicionaItem();
            return;
        }
        // Digits and one decimal comma.
        if (Key == QLatin1Char('.'))
            Key = QLatin1Char(',');
        // Any other key goes through SoNumero after a dot becomes the decimal comma.
        SoNumero(Key);
    };
    // Each lambda captures its own edit pointer, so each filter checks the text of the edit being
    // typed in.
    for (TEdit *valor : {EditVlVenda, EditVlVendaUnit})
        valor->OnKeyPress = [valor](TObject *, QChar &Key) { FiltraValor(Key, valor->Text(), false, false); };
    // Accents are stripped as the item observation is typed.
    EditServIObs->OnKeyPress = [](TObject *, QChar &Key) { TiraAcento(Key); };
    // The unit price shows the value over the quantity, and leaving it sets
    // the value to the unit price times the quantity.
    EditVlVendaUnit->OnEnter = [this](TObject *) {
        // Both texts must be numeric. For example, a total of 100.00 and a quantity of 4 show
        // 25.00; a quantity of zero leaves the unit price untouched.
        if (!kv::TextoNumerico(EditQtde->Text()) || !kv::TextoNumerico(EditVlVenda->Text()))
            return;
        const kv::Decimal quantidade = Valor(EditQtde->Text());
        if (!EditVlVenda->Text().trimmed().isEmpty() && quantidade > kv::Decimal(0))
            EditVlVendaUnit->SetText((Valor(EditVlVenda->Text()) / quantidade).format(u"#0.00"));
    };
    // Nothing happens without a service code, so leaving an empty item line does not write a
    // value.
    EditVlVendaUnit->OnExit = [this](TObject *) {
        if (EditProServCod->Text().trimmed().isEmpty())
            return;
        if (EditVlVendaUnit->Text().trimmed().isEmpty())
            EditVlVendaUnit->SetText(QStringLiteral("0"));
        // Nothing is computed from a text that is no number: the item refuses it.
        if (!kv::TextoNumerico(EditVlVendaUnit->Text()) || !kv::TextoNumerico(EditQtde->Text()))
            return;
        // For example, a unit price of 12.50 and a quantity of 3 give a value of 37.50.
        EditVlVenda->SetText((Valor(EditVlVendaUnit->Text()) * Valor(EditQtde->Text())).format(u"#0.00"));
    };
    // Enter in the first due date generates the instalments from the four plan edits.
    EditDtVenc->OnKeyPress = [this](TObject *, QChar &Key) {
        if (Key == QLatin1Char('\r')) {
            Key = QChar();
            EditDtVencEnter();
        }
    };
    DBGridNotas->OnDblClick = [this](TObject *s) { DBGridNotasDblClick(s); };
    DBGridServPlpg->OnCellClick = [this](TColumn *c) { DBGridServPlpgCellClick(c); };
    // The "botaodelete" column of the instalment grid is drawn as the delete cell.
    kv::DesenhaColunaExclusao(DBGridServPlpg, QStringLiteral("botaodelete"));
    bbCli->OnClick = [this](TObject *s) { bbCliClick(s); };
    bbOPNF->OnClick = [this](TObject *s) { bbOPNFClick(s); };
    // The service edit's search has no button of its own, so this button runs it. After a
    // selection while editing, the service's price is loaded.
    bbProServ->OnClick = [this](TObject *) {
        if (m_lookupServico->ExecutarLookup(bbProServ) && m_editando)
            CarregaValorServico(Inteiro(EditProServCod));
    };

    // The searches behind the code edits; the edits whose leaving loads more
    // keep their own handlers.
    m_lookupCliente = new TCriadorLookup(
        DBEditCliCod, {EditCliDes}, bbCli,
        kv::ProvedorFixo(QStringLiteral("select pardes from par join cli on cliparcod=:0 and cliparcod=parcod"),
                         QStringLiteral("select cliparcod as Cod_Cli,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan "
                                        "as Fantasia,mundes as Municipio,cliruaent as Logradouro,clibaient as "
                                        "Bairro,clibloq from par join cli on cliparcod=parcod left join mun on "
                                        "muncod=parmuncod where cast(pardes as varchar(254)) like :0 order by pardes")));
    // Passes the clibloq column, the value "S" and the colour red to the customer search through
    // DefinirDestaque.
    m_lookupCliente->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), clRed);
    // For tipo 1 it builds the query that finds a description by code, and for tipo 2 the search
    // list. Both are limited to active "SE" operations linked to the company through eol, with the
    // company code written into the text as a number.
    m_lookupOperacao = new TCriadorLookup(
        DBEditOPNFCod, {EditOPNFDes}, bbOPNF, [](QObject *, quint8 tipo, QString &sql) {
            const QString empresa = QString::number(CodigoEmpresa);
            if (tipo == 1)
                sql = QStringLiteral("select Cast(opnfdes||' - '||opnfsta as varchar(254)) as Descrição, opnfsta as "
                                     "Status from opnf join eol on eolopnfcod = opnfcod and eolempparcod = ") +
                      empresa + QStringLiteral(" where opnfcod = :0 and opnftopnfcod = 'SE' and opnfsit = 'A'");
            else if (tipo == 2)
                sql = QStringLiteral("select opnfcod as Cod_Operacao, Cast(opnfdes||' - '||opnfsta as varchar(254)) "
                                     "as Descrição, opnfsta as Status from opnf join eol on eolopnfcod = opnfcod and "
                                     "eolempparcod = ") +
                      empresa +
                      QStringLiteral(" where Cast(opnfdes||' - '||opnfsta as varchar(254)) like :0 and opnftopnfcod = "
                                     "'SE' and opnfsit = 'A' order by 2");
        });
    // The transport company search lists only suppliers of type "TR" whose party is not inactive.
    // No member keeps this search, since no handler calls it.
    new TCriadorLookup(DBEditTranspCod, {EditTranspDes}, bbTransp,
                       kv::ProvedorFixo(QStringLiteral("select pardes from forn join par on forparcod= :0 and "
                                                       "fortforcod = 'TR' and forparcod=parcod and parsit<>'I'"),
                                        QStringLiteral("select forparcod as Transportadora, pardes as "
                                                       "Descrição,parcnpjcpf as CNPJ from forn join par on forparcod = "
                                                       "parcod  and fortforcod = 'TR' and pardes like :0 and "
                                                       "parsit<>'I' order by pardes")));
    new TCriadorLookup(EditContaCod, {EditContaDes}, bbConta,
                       kv::ProvedorFixo(QStringLiteral("select conta_descricao from conta join grupo_conta on "
                                                       "conta_gc_id = gc_id where conta_id=:0 and conta_status<>'I' "),
                                        QStringLiteral("select conta_id as ID,conta_descricao as Descricao, "
                                                       "conta_codigo as Codigo,gc_descricao as Grupo from conta join "
                                                       "grupo_conta on conta_gc_id = gc_id where conta_descricao like "
                                                       ":0 and conta_status<>'I' order by conta_descricao")));
    // Only cost centres at the level NivelMaximoCentroCusto can be found or chosen.
    new TCriadorLookup(EditCentroCustoCod, {EditCentroCustoDes}, bbCentroCusto,
                       [](QObject *, quint8 tipo, QString &sql) {
                           const QString nivel = QString::number(NivelMaximoCentroCusto);
                           if (tipo == 1)
                               sql = QStringLiteral("select cc_descricao from centro_custo where cc_id = :0 and "
                                                    "cc_nivel = ") +
                                     nivel;
                           else if (tipo == 2)
                               sql = QStringLiteral("select cc_id as Codigo, cc_descricao as Descricao from "
                                                    "centro_custo where cc_descricao like :0 and cc_nivel = ") +
                                     nivel + QStringLiteral(" order by cc_descricao");
                       });
    // The customer code is read each time the query is built, so the offered types follow whatever
    // DBEditCliCod holds then, and an empty edit gives 0.
    m_lookupCobranca = new TCriadorLookup(DBEditTCCod, {EditTCDes}, bbTC, [this](QObject *, quint8 tipo, QString &sql) {
        // The customer's own payment types and the company's bank slips.
        const QString uniao =
            QStringLiteral("(select tccod,tcdes from clitc join tc on tccod = clitctccod and tctdoc <> 'BO' and "
                           "tccom = 'S' and clitccliparcod = ")
            + QString::number(Inteiro(DBEditCliCod))
            + QStringLiteral(" union select tccod,tcdes from tbe join tc on tbetccod = tccod and tctdoc = 'BO' and "
                             "tccom = 'S' and tbeempparcod = ")
            + QString::number(CodigoEmpresa) + QStringLiteral(") as tipos");
        // tipo 1 describes one code from the union, and tipo 2 lists the union filtered by
        // description.
        if (tipo == 1)
            sql = QStringLiteral("select tcdes as Descricao from ") + uniao + QStringLiteral(" where tccod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select tccod as Codigo, tcdes as Descricao from ") + uniao
                  + QStringLiteral(" where cast(tcdes as varchar(254)) like :0 order by tccod");
    });
    // Plans are limited by the customer's clipz term: a plan's plpgpzmedio must not exceed it, and
    // a customer without clipz counts as 0.
    m_lookupPlano = new TCriadorLookup(DBEditPlPgCod, {EditPlPgDes}, bbPlPg, [this](QObject *, quint8 tipo, QString &sql) {
        // Plans offered to everyone within the customer's term, and those
        // assigned to the customer.
        const QString cliente = QString::number(Inteiro(DBEditCliCod));
        const QString planos =
            QStringLiteral("(select plpgcod,plpgdes from plpg where plpgdisp = 'S' and coalesce(plpgtipo, '') <> 'E' and "
                           "plpgpzmedio <= (select coalesce(clipz, 0) from cli where cliparcod = ")
            + cliente
            + QStringLiteral(") union select plpgcod,plpgdes from cliplpg join plpg on plpgcod = cliplpgplpgcod "
                             "where cliplpgcliparcod = ")
            + cliente + QStringLiteral(") as planos");
        if (tipo == 1)
            sql = QStringLiteral("select plpgdes from ") + planos + QStringLiteral(" where plpgcod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select plpgcod as Codigo, plpgdes as Descricao from ") + planos
                  + QStringLiteral(" where plpgdes like :0 order by plpgdes");
    });
    // The vehicle search is built from table, key and description by TCriadorSQL.
    new TCriadorLookup(DBEditVeiCod, {EditVeiDes}, bbVei,
                       TCriadorSQL(QStringLiteral("vei"), QStringLiteral("veicod"),
                                   QStringLiteral("veides as Descricao"))
                           .Provedor());
    new TCriadorLookup(EditCNAECod, {EditCNAEDes}, bbCNAE,
                       kv::ProvedorFixo(QStringLiteral("select cnaecod from cnae where cnaecod= :0 "),
                                        QStringLiteral("select cnaecod as Cod, cnaedes as Descrição from cnae where "
                                                       "cnaedes like :0 order by cnaedes")));
    new TCriadorLookup(EditLCCod, {EditLCDes}, bbLC, [this](QObject *, quint8 tipo, QString &sql) {
        // With a CNAE typed only its service-list items are offered. The
        // provider binds only the searched text, so the CNAE goes into the
        // statement as a literal kept to the characters a CNAE code is
        // written with: nothing typed can end the literal.
        QString cnae;
        for (const QChar c : EditCNAECod->Text().trimmed())
            if (c.isDigit() || c == u'-' || c == u'/' || c == u'.')
                cnae.append(c);
        // With cnae empty the case yields true and every item is offered. With cnae "62.01-5/01"
        // only rows whose itemlistaservcnaecod, cast to varchar(20), equals that text remain.
        const QString filtro = QStringLiteral("       and case when '") + cnae
                               + QStringLiteral("' <> ''                 then cast(itemlistaservcnaecod as "
                                                "varchar(20)) = '")
                               + cnae + QStringLiteral("'                 else true            end ");
        if (tipo == 1)
            sql = QStringLiteral("select itemlistaservcod from itemlistaserv where itemlistaservcod= :0 ") + filtro
                  + QStringLiteral("order by itemlistaservcod");
        else if (tipo == 2)
            sql = QStringLiteral("select itemlistaservcod as Cod, itemlistaservdes as Descrição from itemlistaserv "
                                 "where itemlistaservdes like :0 ")
                  + filtro + QStringLiteral("order by itemlistaservdes");
    });
    new TCriadorLookup(EditTribMunCod, {EditTribMunDes}, bbTribMun,
                       kv::ProvedorFixo(QStringLiteral("select tribmuncod from tribmun where tribmuncod= :0 "),
                                        QStringLiteral("select tribmuncod as Cod, tribmundes as Descrição from tribmun "
                                                       "where tribmundes like :0 order by tribmundes")));
    // This search has no button of its own; bbProServ runs it through its own handler.
    m_lookupServico = new TCriadorLookup(
        EditProServCod, {EditProServDes}, nullptr,
        kv::ProvedorFixo(QStringLiteral("select proservdes from proserv where proservcod = :0"),
                         QStringLiteral("select proservcod as Cod, proservdes as Descrição from proserv where "
                                        "proservdes like :0 order by proservdes")));
    // The provider of a service: an active supplier.
    m_lookupPrestador = new TCriadorLookup(
        EditPrestCod, {EditPrestDes}, bbPrest,
        kv::ProvedorFixo(QStringLiteral("select pardes from forn join par on forparcod= :0 and forparcod=parcod and "
                                        "parsit<>'I'"),
                         QStringLiteral("select forparcod as Prestador, pardes as Descrição,parcnpjcpf as CNPJ from "
                                        "forn join par on forparcod = parcod and pardes like :0 and parsit<>'I' order "
                                        "by pardes")));

    // Outside the Federal District the municipal transmitter is the
    // generic one.
    if (RetornaValor(QStringLiteral("select munufsigla from par join mun on parmuncod = muncod where parcod = :0"),
                     CodigoEmpresa)
            .toString()
            .trimmed() != QLatin1String("DF")) {
        // tbNFse40Click picks the program by this caption, so the caption is the only record of
        // the choice.
        tbNFse40->SetCaption(QStringLiteral("NFSe"));
        for (QWidget *w : camposDF)
            w->setVisible(false);
    }

    // The edit with the focus is highlighted, after what its own handlers do.
    for (TEdit *e : findChildren<TEdit *>()) {
        const TNotifyEvent entra = e->OnEnter;
        e->OnEnter = [entra](TObject *s) {
            if (entra)
                entra(s);
            EntraCampo(s);
        };
        const TNotifyEvent sai = e->OnExit;
        e->OnExit = [sai](TObject *s) {
            if (sai)
                sai(s);
            SaiCampo(s);
        };
    }

    // Opening every detail query with code 0 gives the grids their columns and no rows before any
    // note is loaded.
    AbreDetalhes(0);
    AtualizaEstado();
}

// The grids are detached from their sources first, then ParcelasServico is destroyed, before the
// queries it was given are destroyed as members.
TFormPVServ::~TFormPVServ()
{
    for (TDBGrid *g : {DBGrid2, DBGridServPlpg, DBGridNotas})
        g->SetDataSource(nullptr);
    m_parcelas.reset();
    if (FormPVServ == this)
        FormPVServ = nullptr;
}

// kv::ConfirmaFechamento receives the editing flag, a save attempt that reports success when
// editing ended, and a discard that reloads the stored note.
void TFormPVServ::FormClose(TObject *, TCloseAction &Action)
{
    // A refused save leaves the screen open on what was typed.
    if (!kv::ConfirmaFechamento(
            m_editando,
            [this] {
                tbGravarClick(nullptr);
                return !m_editando;
            },
            [this] { CarregaNota(m_nota.codigo); })) {
        // caNone keeps the form open; caFree releases it after it is removed from the open-forms
        // record.
        Action = caNone;
        return;
    }
    RegistraFormFechado(this);
    Action = caFree;
}

// Each query is closed, given the service code as its only parameter and reopened. Code 0 matches
// no row and empties every grid.
void TFormPVServ::AbreDetalhes(int codigo)
{
    for (TQuery *q : {&QServ, &QServI, &QServPlpg, &QueryNF, &QNFeServ}) {
        q->Close();
        q->Params[0].SetAsInteger(codigo);
        q->Open();
    }
    // When the note has no nfeserv row every Sefaz edit is blanked, so no data from a previous
    // note stays on screen.
    for (const auto &[edit, coluna] : m_sefaz)
        edit->SetText(QNFeServ.IsEmpty() ? QString() : QNFeServ.FieldByName(coluna)->AsString());
}

// Recalcula has to run before Total and Diferenca are read, so the captions reflect the current
// instalment rows.
void TFormPVServ::MostraTotais()
{
    m_parcelas->Recalcula();
    lbTotal->SetCaption(Moeda(m_parcelas->Total()));
    lbDiferenca->SetCaption(Moeda(m_parcelas->Diferenca()));
}

// registro means a saved note and aberta means status "AA". Alter needs both, Delete needs only a
// saved note, and every navigation button is off while editing.
void TFormPVServ::AtualizaEstado()
{
    const bool registro = m_nota.codigo > 0;
    const bool aberta = m_nota.status == QLatin1String("AA");
    tbNovo->SetEnabled(!m_editando);
    tbAlterar->SetEnabled(!m_editando && registro && aberta);
    tbGravar->SetEnabled(m_editando);
    tbExcluir->SetEnabled(!m_editando && registro);
    tbBuscar->SetEnabled(!m_editando);
    tbSair->SetEnabled(!m_editando);
    // Sending is refused when the operation's status text is "G".
    tbEnviar->SetEnabled(!m_editando && registro && EditOPNFSta->Text().trimmed() != QLatin1String("G"));
    // Invoicing from the button is offered only when the operation's nature is not "E".
    tbFaturar->SetEnabled(!m_editando && registro && m_natureza != QLatin1String("E"));
    tbNFse40->SetEnabled(!m_editando);
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{
             DBEditOPNFCod, DBEditTranspCod, DBEditVeiCod, DBEdit7, DBEdit8, EditCentroCustoCod, EditContaCod,
             EditProServCod, EditVlVenda, EditVlVendaUnit, EditQtde, EditServIObs, EditPrestCod, EditArea,
             EditPlpgNumParc, EditCobCod, EditIntervalo, EditDtVenc, DBEditPlPgCod, DBEditTCCod, EditCNAECod,
             EditLCCod, EditTribMunCod})
        e->SetReadOnly(!m_editando);
    MemoObsServ->setReadOnly(!m_editando);
    bbIncluirNotas->SetEnabled(m_editando);
    // Every search button follows the editing flag, except bbCli, which HabilitaCliente sets
    // below.
    for (TBitBtn *b : {bbOPNF, bbTransp, bbVei, bbCentroCusto, bbConta, bbProServ, bbPrest, bbTC, bbPlPg, bbCNAE,
                       bbLC, bbTribMun})
        b->SetEnabled(m_editando);
    // Number and series are typed only for an incoming operation.
    const bool entrada = m_editando && m_natureza == QLatin1String("E");
    // The access key too, on "Dados Sefaz"; all three painted white.
    for (TEdit *e : {DBEdit2, DBEdit5, m_sefaz.first().first}) {
        e->SetReadOnly(!entrada);
        e->SetColor(clWhite);
    }
    // The customer stays editable only while editing a note with no items.
    HabilitaCliente(m_editando && QServI.IsEmpty());
}

// Also called from AtualizaTotal and the item group's exit, so posting or deleting the last item
// changes whether the customer can be edited.
void TFormPVServ::HabilitaCliente(bool habilita)
{
    DBEditCliCod->SetReadOnly(!habilita);
    bbCli->SetEnabled(habilita);
}

// Payment type and plan are cleared with the customer because CarregaCliente fills them from the
// customer.
void TFormPVServ::LimpaCliente()
{
    for (TEdit *e : {DBEditCliCod, EditCliDes, EditFantDes, EditCNPJCPFDes, EditLimDes, EditLimDispDes, DBEditTCCod,
                     EditTCDes, DBEditPlPgCod, EditPlPgDes})
        e->Clear();
}

// Starts a blank note for the session's company. m_observacaoCarregada is emptied because
// GravaNotaServico receives it with the note.
void TFormPVServ::tbNovoClick(TObject *)
{
    m_nota = NotaServico();
    m_nota.empresa = CodigoEmpresa;
    m_observacaoCarregada.clear();
    m_natureza.clear();
    LimpaCliente();
    for (TEdit *e : {DBEditOPNFCod, EditOPNFDes, EditOPNFSta, DBEditTranspCod, EditTranspDes, DBEditVeiCod,
                     EditVeiDes, DBEdit7, DBEdit8, EditCentroCustoCod, EditCentroCustoDes, EditContaCod, EditContaDes,
                     DBEdit2, DBEdit5})
        e->Clear();
    MemoObsServ->SetText(QString());
    MostraObservacao();
    StatusBar1->Panels(1)->SetText(QString());
    // The status shown is "AA", the open status that AtualizaEstado checks for altering.
    EditStatus->SetText(QStringLiteral("AA"));
    DBRadioGroup1->SetItemIndex(0);
    DBEditValor->SetText(Moeda(kv::Decimal(0)));
    const QDate hoje = DataHoraServidor().date();
    DBEditDtEmi->SetDate(hoje);
    DBEditDtLanc->SetDate(hoje);
    EditDtPrest->SetDate(hoje);
    // Empties the three detail grids and the Sefaz tab before typing starts.
    AbreDetalhes(0);
    PageControl1->SetActivePageIndex(0);
    // The editing flag is set before MostraTotais and AtualizaEstado so the edits open and the
    // customer is unlocked.
    m_editando = true;
    MostraTotais();
    AtualizaEstado();
    DBEditCliCod->setFocus();
}

// Altering only flips the editing flag; the screen already shows the loaded note.
void TFormPVServ::tbAlterarClick(TObject *)
{
    // Only an open service invoice may be altered.
    if (m_nota.codigo <= 0 || m_nota.status != QLatin1String("AA"))
        return;
    m_editando = true;
    AtualizaEstado();
}

// After a selection, the exit handler runs so blocks, limits, plan and payment type are checked
// and loaded as if the code had been typed.
void TFormPVServ::bbCliClick(TObject *)
{
    if (!m_editando || DBEditCliCod->isReadOnly())
        return;
    if (m_lookupCliente->ExecutarLookup(bbCli))
        DBEditCliCodExit(DBEditCliCod);
}

// As with the customer, a selection runs the exit handler so nature, cost centre and account are
// loaded.
void TFormPVServ::bbOPNFClick(TObject *)
{
    if (!m_editando)
        return;
    if (m_lookupOperacao->ExecutarLookup(bbOPNF))
        DBEditOPNFCodExit(DBEditOPNFCod);
}

// Ignored outside editing or while items lock the customer. A code of 0 or less clears all
// customer data.
void TFormPVServ::DBEditCliCodExit(TObject *)
{
    if (!m_editando || DBEditCliCod->isReadOnly())
        return;
    const int cliente = Inteiro(DBEditCliCod);
    if (cliente <= 0) {
        LimpaCliente();
        return;
    }
    // A customer that is not found or is refused is cleared and the focus returns to the code.
    if (!CarregaCliente(cliente)) {
        LimpaCliente();
        DBEditCliCod->setFocus();
    }
}

// Returns false when the customer is missing or blocked and not accepted. Otherwise it fills name,
// trade name, CNPJ/CPF, limits and, when present, plan and payment type.
bool TFormPVServ::CarregaCliente(int cliente)
{
    // Columns by position: 0 clibloq, 1 parcnpjcpf, 2 parfan, 3 clitctccod, 4 tcdes, 5
    // clibloqauto, 6 plan, 7 plpgdes, 8 clinegociacao, 12 tctdoc, 13 pardes, 14 cliparcod.
    const QVariantList c = RetornaValor(
        QStringLiteral("Select clibloq,parcnpjcpf,parfan,clitctccod,tcdes,clibloqauto,       "
                       "cli_plano_pagamento,plpgdes,clinegociacao,cliloccod,cliracod,locpraccod        ,tctdoc,pardes,"
                       "cliparcod from par      join cli on cliparcod = :0 and cliparcod=parcod      left join loc on "
                       "loccod = cliloccod      left join clitc on clitcseq=1 and clitccliparcod=cliparcod      left "
                       "join tc on clitctccod=tccod      left join plpg on cli_plano_pagamento = plpgcod"),
        cliente)
                              .toList();
    // Column 14 is the customer code; 0 there means no row came back.
    if (c.value(14).toInt() == 0) {
        Mensagem(QStringLiteral("Cliente não encontrado."), 4);
        return false;
    }
    QString bloqueio;
    if (c.value(0).toString().trimmed() == QLatin1String("S"))
        bloqueio = QStringLiteral("Cliente bloqueado.");
    // With automatic blocking on, the late-instalment check runs first and a returned cheque runs
    // second, so a returned cheque's message replaces the late one.
    if (c.value(5).toString().trimmed() == QLatin1String("S")) {
        // The tolerated days late come from the company's configuration and are bound as the
        // second parameter.
        const int dias =
            RetornaValor(QStringLiteral("select confdiasatraso from conf where confempparcod=:0"), CodigoEmpresa).toInt();
        if (ExisteRegistro(QStringLiteral("select 'ATRASOU' from doc where docsta not in ('BA','EX','RN') and "
                                          "docdevparcod=:0 and doctipo in ('CRC','CRO') group by docdvenc having "
                                          "(cast(now() as date) - docdvenc)>=:1 limit 1"),
                           QVariantList{cliente, dias}))
            bloqueio = QStringLiteral("Lançamento de Serviços bloqueado automaticamente devido parcela em atraso. "
                                      "Verifique a movimentação do cliente.");
        if (ExisteRegistro(QStringLiteral("select 'DEVOLVEU' from doc where docsta='DD' and docdevparcod=:0 and "
                                          "doctipo in ('CRC','CRO')"),
                           cliente))
            bloqueio = QStringLiteral("Lançamento de Serviços bloqueado automaticamente devido devolução de cheque. "
                                      "Verifique a movimentação do cliente.");
    }
    if (!bloqueio.isEmpty()) {
        // A block is overridden only when clinegociacao is "S" and the user answers yes. Without
        // that setting no question is asked.
        const bool aceita =
            c.value(8).toString().trimmed() == QLatin1String("S") &&
            Mensagem(QStringLiteral("Esse cliente possui pendencias financeiras mas está configurado para aceitar "
                                    "pedidos nessa situação. Deseja continuar?"),
                     16) == mrYes;
        if (!aceita) {
            Mensagem(bloqueio, 4);
            // The same customer analysis the order entry shows.
            if (TFormPV::AbrirAnaliseCliente)
                TFormPV::AbrirAnaliseCliente(cliente);
            return false;
        }
    }
    // The customer's default plan is copied only when it is set; otherwise the plan edit keeps
    // what it had.
    if (c.value(6).toInt() > 0) {
        DBEditPlPgCod->SetText(QString::number(c.value(6).toInt()));
        EditPlPgDes->SetText(c.value(7).toString());
    }
    EditCliDes->SetText(c.value(13).toString());
    EditFantDes->SetText(c.value(2).toString());
    EditCNPJCPFDes->SetText(FormataCNPJCPF(c.value(1).toString()));
    kv::Decimal limite;
    kv::Decimal::fromVariant(RetornaValor(QStringLiteral("Select clilim from cli where cliparcod=:0"), cliente),
                             &limite);
    EditLimDes->SetText(Moeda(limite));
    // LimiteDisponivel is called with the customer and 0.
    EditLimDispDes->SetText(Moeda(LimiteDisponivel(cliente, 0)));
    // The first payment type of the customer is filled only when it is not a bank slip ("BO"),
    // since slips are chosen from the company's types.
    if (c.value(12).toString().trimmed() != QLatin1String("BO") && c.value(3).toInt() > 0) {
        DBEditTCCod->SetText(QString::number(c.value(3).toInt()));
        EditTCDes->SetText(c.value(4).toString());
    }
    return true;
}

// An unknown, inactive or unlinked operation clears its edits and m_natureza. AtualizaEstado then
// reruns because the nature decides number, series and invoicing.
void TFormPVServ::DBEditOPNFCodExit(TObject *)
{
    if (!m_editando)
        return;
    const QVariantList o = RetornaValor(
        QStringLiteral("select opnfdes || ' - ' || opnfsta, opnfsta, opnfnat, opnfcod from opnf join eol on "
                       "eolopnfcod = opnfcod and eolempparcod = :0 where opnfcod = :1 and opnftopnfcod = 'SE' and "
                       "opnfsit = 'A'"),
        QVariantList{CodigoEmpresa, Inteiro(DBEditOPNFCod)})
                              .toList();
    // Column 3 is the operation code; 0 means no row came back.
    if (o.value(3).toInt() == 0) {
        DBEditOPNFCod->Clear();
        EditOPNFDes->Clear();
        EditOPNFSta->Clear();
        m_natureza.clear();
        AtualizaEstado();
        return;
    }
    EditOPNFDes->SetText(o.value(0).toString());
    EditOPNFSta->SetText(o.value(1).toString().trimmed());
    m_natureza = o.value(2).toString().trimmed();
    const int operacao = o.value(3).toInt();
    // The operation's cost centre and account replace the typed ones only when the operation has
    // them. Otherwise the edits keep their values.
    const int cc = RetornaValor(QStringLiteral("select opnf_cc_id from opnf join centro_custo on opnf_cc_id = cc_id "
                                               "where opnfcod = :0"),
                                operacao)
                       .toInt();
    if (cc > 0)
        EditCentroCustoCod->SetText(QString::number(cc));
    const int conta = RetornaValor(QStringLiteral("select opnf_conta_id from opnf join conta on opnf_conta_id = "
                                                  "conta_id where opnfcod = :0"),
                                   operacao)
                          .toInt();
    if (conta > 0)
        EditContaCod->SetText(QString::number(conta));
    AtualizaEstado();
}

// Walks every item row to sum servivltotal, then returns to the row it was on. For example, rows
// of 100.00 and 50.50 show 150.50.
void TFormPVServ::AtualizaTotal()
{
    kv::Decimal total(0);
    const int atual = QServI.RecNo();
    for (QServI.First(); !QServI.Eof(); QServI.Next())
        total += campo(QServI, "servivltotal")->AsDecimal();
    // RecNo is not positive when there was no current row, so no position is restored.
    if (atual > 0)
        QServI.SetRecNo(atual);
    DBEditValor->SetText(Moeda(total));
    // The item count goes to status bar panel 2.
    StatusBar1->Panels(2)->SetText(QString::number(QServI.RecordCount()));
    HabilitaCliente(m_editando && QServI.IsEmpty());
}

// Needs a customer first: without one the service code is cleared and the focus goes to the
// customer.
void TFormPVServ::EditProServCodExit(TObject *)
{
    if (!m_editando || EditProServCod->Text().trimmed().isEmpty())
        return;
    if (Inteiro(DBEditCliCod) <= 0) {
        Mensagem(QStringLiteral("Informe o cliente deste pedido"), 4);
        EditProServCod->Clear();
        DBEditCliCod->setFocus();
        return;
    }
    const int servico = Inteiro(EditProServCod);
    // An unknown service code is left as typed, with no price or duplicate check.
    if (!ExisteRegistro(QStringLiteral("select proservcod from proserv where proservcod = :0"), servico))
        return;
    CarregaValorServico(servico);
    VerificaServicoLancado(servico);
}

// The service's list price fills the total value and not the unit price. An empty quantity becomes
// 1.
void TFormPVServ::CarregaValorServico(int servico)
{
    kv::Decimal preco;
    kv::Decimal::fromVariant(
        RetornaValor(QStringLiteral("select proservvl from proserv where proservcod = :0"), servico), &preco);
    EditVlVenda->SetText(preco.format(u"#0.00"));
    if (EditQtde->Text().trimmed().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
    EditServIObs->setFocus();
}

// Stops on the row of the same service, so the "mrAlterar" branch reads that row's columns.
void TFormPVServ::VerificaServicoLancado(int servico)
{
    bool existe = false;
    for (QServI.First(); !QServI.Eof(); QServI.Next())
        if (campo(QServI, "serviproservcod")->AsInteger() == servico) {
            existe = true;
            break;
        }
    if (!existe)
        return;
    // RegistroExistente returns the user's choice as text: "mrAlterar" or "mrExcluir" are handled,
    // and any other answer only clears the item edits.
    const QString resposta = RegistroExistente();
    // Loads the stored row into the edits without changing it. The next AdicionaItem finds the
    // same service and edits that row.
    if (resposta == QLatin1String("mrAlterar")) {
        EditServIObs->SetText(campo(QServI, "serviobs")->AsString());
        const int prestador = campo(QServI, "serviprestcod")->AsInteger();
        EditPrestCod->SetText(prestador > 0 ? QString::number(prestador) : QString());
        if (prestador > 0)
            EditPrestDes->SetText(RetornaValor(m_lookupPrestador->SQLPorCodigo(), prestador).toString());
        EditCNAECod->SetText(campo(QServI, "servicnae")->AsString().trimmed());
        EditLCCod->SetText(campo(QServI, "servicoditemlistaserv")->AsString().trimmed());
        EditTribMunCod->SetText(campo(QServI, "servicodtribmun")->AsString().trimmed());
        EditVlVenda->SetText(campo(QServI, "servivltotal")->AsDecimal().format(u"#0.00"));
        // The quantity is shown as the stored decimal's text, not with the value's two-decimal
        // format.
        EditQtde->SetText(campo(QServI, "serviqtde")->AsDecimal().toString());
        EditVlVenda->setFocus();
        EditVlVenda->selectAll();
        return;
    }
    // Deleting the stored row recomputes the total and the instalment captions before the edits
    // are cleared.
    if (resposta == QLatin1String("mrExcluir")) {
        QServI.Delete();
        AtualizaTotal();
        MostraTotais();
    }
    LimpaItem();
}

// Empties the item's codes, descriptions, figures, observation and the three service-list fields.
void TFormPVServ::LimpaItem()
{
    for (TEdit *e : {EditProServCod, EditProServDes, EditVlVenda, EditVlVendaUnit, EditQtde, EditServIObs,
                     EditPrestCod, EditPrestDes, EditCNAECod, EditCNAEDes, EditLCCod, EditLCDes, EditTribMunCod,
                     EditTribMunDes})
        e->Clear();
}

// Refuses each missing or invalid entry by moving the focus to its edit with a message. Otherwise
// it writes one QServI row and clears the item for the next one.
void TFormPVServ::AdicionaItem()
{
    if (!m_editando)
        return;
    const int servico = Inteiro(EditProServCod);
    // recusa returns void, so "return recusa(...)" shows the message and leaves the method in one
    // statement.
    const auto recusa = [](TEdit *e, const QString &texto) {
        e->setFocus();
        Mensagem(texto, 4);
    };
    if (servico <= 0)
        return recusa(EditProServCod, QStringLiteral("Informe o Serviço."));
    if (Inteiro(DBEditCliCod) <= 0)
        return recusa(DBEditCliCod, QStringLiteral("Informe o cliente deste pedido"));
    // A figure that is no number is refused naming its field, before the
    // value is recomputed or the row touched.
    for (const auto &[edit, rotulo] : {std::pair<TEdit *, const char *>{EditQtde, "Quantidade"},
                                       {EditVlVendaUnit, "Vl.Unit"},
                                       {EditVlVenda, "Vl.Total"},
                                       {EditArea, "Área"}})
        if (!kv::TextoNumerico(edit->Text()))
            return recusa(edit, ValorInvalidoCampo(QString::fromUtf8(rotulo)));
    const kv::Decimal quantidade = Valor(EditQtde->Text());
    const kv::Decimal unitario = Valor(EditVlVendaUnit->Text());
    // The value typed, or the unit price times the quantity to the cent.
    if (!unitario.isZero())
        EditVlVenda->SetText((unitario * quantidade).format(u"#0.00"));
    const kv::Decimal valor = Valor(EditVlVenda->Text());
    // The total is checked only after the unit price may have filled it.
    if (EditVlVenda->Text().trimmed().isEmpty())
        return recusa(EditVlVenda, QStringLiteral("Informe o valor Total do Serviço."));
    // An empty quantity reads as 0 and is refused here.
    if (quantidade <= kv::Decimal(0))
        return recusa(EditQtde, QStringLiteral("A quantidade deve ser maior que zero!"));
    if (!ExisteRegistro(QStringLiteral("select proservcod from proserv where proservcod = :0"), servico))
        return recusa(EditProServCod, QStringLiteral("Informe o Serviço."));

    // One row per service: a second entry replaces the first.
    bool existe = false;
    // Scans for the service; on a match the cursor stays on that row, so Edit updates it instead
    // of adding a duplicate.
    for (QServI.First(); !QServI.Eof(); QServI.Next())
        if (campo(QServI, "serviproservcod")->AsInteger() == servico) {
            existe = true;
            break;
        }
    if (existe)
        QServI.Edit();
    else
        QServI.Append();
    campo(QServI, "serviservempparcod")->SetAsInteger(CodigoEmpresa);
    // For a note not yet saved the code is 0.
    campo(QServI, "serviservcod")->SetAsInteger(m_nota.codigo);
    campo(QServI, "serviproservcod")->SetAsInteger(servico);
    campo(QServI, "proservdes")->SetAsString(
        RetornaValor(QStringLiteral("select proservdes from proserv where proservcod = :0"), servico).toString());
    campo(QServI, "serviqtde")->SetAsDecimal(quantidade);
    campo(QServI, "servivltotal")->SetAsDecimal(valor);
    campo(QServI, "serviobs")->SetAsString(EditServIObs->Text());
    campo(QServI, "serviprestcod")->SetAsInteger(Inteiro(EditPrestCod));
    campo(QServI, "servicnae")->SetAsString(EditCNAECod->Text().trimmed());
    campo(QServI, "servicoditemlistaserv")->SetAsString(EditLCCod->Text().trimmed());
    campo(QServI, "servicodtribmun")->SetAsString(EditTribMunCod->Text().trimmed());
    // The service date picker supplies the row's launch date.
    campo(QServI, "servdtlanc")->SetAsDate(EditDtPrest->Date());
    campo(QServI, "serviarea")->SetAsDecimal(Valor(EditArea->Text()));
    // After the post the edits are cleared, the total and instalments are recomputed, and the
    // focus returns to the service code for the next item.
    QServI.Post();
    LimpaItem();
    AtualizaTotal();
    MostraTotais();
    EditProServCod->setFocus();
}

// Errors from generating the instalments are shown as messages. The four plan edits are cleared
// whether or not generation succeeded.
void TFormPVServ::EditDtVencEnter()
{
    if (!m_editando)
        return;
    try {
        m_parcelas->GeraDosCampos(EditPlpgNumParc->Text(), EditCobCod->Text(), EditIntervalo->Text(),
                                  EditDtVenc->Text());
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
    }
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditPlpgNumParc, EditCobCod, EditIntervalo, EditDtVenc})
        e->Clear();
    MostraTotais();
}

// Only a click on the delete column of a non-empty grid while editing does anything, and only
// after confirmation.
void TFormPVServ::DBGridServPlpgCellClick(TColumn *Column)
{
    if (!m_editando || !Column || Column->FieldName() != QLatin1String("botaodelete") || QServPlpg.IsEmpty())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir essa parcela?"), 16) != mrYes)
        return;
    // The rest are renumbered and split again by the instalment rules.
    QServPlpg.Delete();
    MostraTotais();
    // With instalments left, the focus goes to the count so a new plan can be typed.
    if (!QServPlpg.IsEmpty())
        EditPlpgNumParc->setFocus();
}

// Starts from m_nota so code, status and any other loaded fields carry over, then overwrites every
// field the screen edits. Empty edits read as 0.
NotaServico TFormPVServ::DaTela()
{
    NotaServico n = m_nota;
    // A note without a company takes the session's company.
    n.empresa = m_nota.empresa > 0 ? m_nota.empresa : CodigoEmpresa;
    n.cliente = Inteiro(DBEditCliCod);
    n.operacao = Inteiro(DBEditOPNFCod);
    n.plano = Inteiro(DBEditPlPgCod);
    n.cobranca = Inteiro(DBEditTCCod);
    n.total = Valor(DBEditValor->Text());
    // ItemIndex is bounded to 0..3 before indexing kFrete, so no selection (-1) stores "0".
    n.tipoFrete = QString::fromLatin1(kFrete[qBound(0, DBRadioGroup1->ItemIndex(), 3)]);
    n.transportadora = Inteiro(DBEditTranspCod);
    n.veiculo = Inteiro(DBEditVeiCod);
    n.emissao = DBEditDtEmi->Date();
    n.lancamento = DBEditDtLanc->Date();
    n.numero = Inteiro(DBEdit2);
    n.serie = DBEdit5->Text().trimmed();
    n.area = Valor(DBEdit7->Text());
    n.horas = Valor(DBEdit8->Text());
    n.centroCusto = Inteiro(EditCentroCustoCod);
    n.conta = Inteiro(EditContaCod);
    n.observacao = MemoObsServ->Text();
    n.itens.clear();
    // The three loops leave each query's cursor past its last row.
    TQuery &itens = QServI;
    for (itens.First(); !itens.Eof(); itens.Next())
        n.itens << ItemNotaServico{campo(itens, "serviproservcod")->AsInteger(),
                                   campo(itens, "serviqtde")->AsDecimal(),
                                   campo(itens, "servivltotal")->AsDecimal(),
                                   campo(itens, "serviobs")->AsString(),
                                   campo(itens, "serviprestcod")->AsInteger(),
                                   campo(itens, "servicnae")->AsString().trimmed(),
                                   campo(itens, "servicoditemlistaserv")->AsString().trimmed(),
                                   campo(itens, "servicodtribmun")->AsString().trimmed(),
                                   campo(itens, "servdtlanc")->AsDate(),
                                   campo(itens, "serviarea")->AsDecimal()};
    n.parcelas.clear();
    TQuery &parcelas = QServPlpg;
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        n.parcelas << ParcelaNotaServico{campo(parcelas, "servplpgparc")->AsInteger(),
                                         campo(parcelas, "servplpgtccod")->AsInteger(),
                                         campo(parcelas, "servplpgv")->AsDecimal(),
                                         campo(parcelas, "servplpgdtvenc")->AsDate()};
    n.notas.clear();
    TQuery &notas = QueryNF;
    for (notas.First(); !notas.Eof(); notas.Next())
        n.notas << campo(notas, "nfcod")->AsInteger();
    return n;
}

// The save runs on a copy built by DaTela. A refusal, an abort or another error leaves the screen
// in editing with its rows as typed.
void TFormPVServ::tbGravarClick(TObject *)
{
    if (!m_editando)
        return;
    NotaServico n = DaTela();
    try {
        kv::GravaNotaServico(n, m_observacaoCarregada);
    } catch (const RecusaNotaServico &r) {
        Mensagem(r.mensagem(), 4);
        return;
    } catch (const EAbort &) {
        // Refused with its own message already shown.
        return;
    } catch (const std::exception &e) {
        // The typed rows stay as they were: the user corrects and saves again.
        Mensagem(QString::fromUtf8(e.what()), 4);
        return;
    }
    // Editing ends before the cached rows are committed and the note is reloaded by the code in n
    // after the save call.
    m_editando = false;
    for (TQuery *q : {&QServI, &QServPlpg, &QueryNF})
        q->CommitUpdates();
    PageControl1->SetActivePageIndex(0);
    CarregaNota(n.codigo);
    // An incoming service invoice is invoiced at once.
    if (n.status == QLatin1String("SA"))
        tbFaturarClick(nullptr);
}

// Always ends editing. When the note cannot be loaded the screen falls back to an empty note with
// empty grids.
void TFormPVServ::CarregaNota(int codigo)
{
    m_editando = false;
    NotaServico n;
    if (!kv::CarregaNotaServico(codigo, n)) {
        m_nota = NotaServico();
        AbreDetalhes(0);
        AtualizaEstado();
        return;
    }
    m_nota = n;
    // Kept so the next save can give GravaNotaServico the observation as loaded.
    m_observacaoCarregada = n.observacao;
    DBEditCliCod->SetText(QString::number(n.cliente));
    // Columns by position: 0 customer name, 1 CNPJ/CPF, 2 limit, 3 trade name, 4 operation text, 5
    // operation status, 6 operation nature.
    const QVariantList d = RetornaValor(
        QStringLiteral("select (select pardes from par where parcod=servcliparcod), (select parcnpjcpf from par where "
                       "parcod=servcliparcod), (select clilim from cli where cliparcod=servcliparcod), (select parfan "
                       "from par where parcod=servcliparcod), Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                       "varchar(2)) as varchar(254)), opnfsta, opnfnat from serv left join opnf on opnfcod = "
                       "servopnfcod where servcod = :0"),
        codigo)
                              .toList();
    EditCliDes->SetText(d.value(0).toString());
    EditCNPJCPFDes->SetText(n.cliente > 0 ? FormataCNPJCPF(d.value(1).toString()) : QString());
    kv::Decimal limite;
    kv::Decimal::fromVariant(d.value(2), &limite);
    EditLimDes->SetText(Moeda(limite));
    EditLimDispDes->SetText(Moeda(LimiteDisponivel(n.cliente, 0)));
    EditFantDes->SetText(d.value(3).toString());
    DBEditOPNFCod->SetText(QString::number(n.operacao));
    EditOPNFDes->SetText(d.value(4).toString());
    EditOPNFSta->SetText(d.value(5).toString().trimmed());
    m_natureza = d.value(6).toString().trimmed();
    DBEditTCCod->SetText(n.cobranca > 0 ? QString::number(n.cobranca) : QString());
    DBEditPlPgCod->SetText(n.plano > 0 ? QString::number(n.plano) : QString());
    DBEditTranspCod->SetText(n.transportadora > 0 ? QString::number(n.transportadora) : QString());
    DBEditVeiCod->SetText(n.veiculo > 0 ? QString::number(n.veiculo) : QString());
    // A stored freight code not in kFrete leaves the previous selection.
    for (int i = 0; i < 4; ++i)
        if (n.tipoFrete == QLatin1String(kFrete[i]))
            DBRadioGroup1->SetItemIndex(i);
    DBEdit7->SetText(n.area.toString(2));
    DBEdit8->SetText(n.horas.toString(2));
    EditCentroCustoCod->SetText(QString::number(n.centroCusto));
    EditContaCod->SetText(QString::number(n.conta));
    // Descriptions are looked up by the stored codes, one query each.
    EditCentroCustoDes->SetText(
        RetornaValor(QStringLiteral("select cc_descricao from centro_custo where cc_id = :0"), n.centroCusto).toString());
    EditContaDes->SetText(
        RetornaValor(QStringLiteral("select conta_descricao from conta where conta_id = :0"), n.conta).toString());
    EditTranspDes->SetText(
        RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), n.transportadora).toString());
    EditStatus->SetText(n.status);
    DBEdit2->SetText(n.numero > 0 ? QString::number(n.numero) : QString());
    DBEdit5->SetText(n.serie);
    DBEditDtEmi->SetDate(n.emissao);
    DBEditDtLanc->SetDate(n.lancamento);
    DBEditValor->SetText(Moeda(n.total));
    MemoObsServ->SetText(n.observacao);
    MostraObservacao();
    EditTCDes->SetText(
        RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"), n.cobranca).toString());
    EditPlPgDes->SetText(
        RetornaValor(QStringLiteral("select plpgdes from plpg where plpgcod=:0"), n.plano).toString());
    EditVeiDes->SetText(
        RetornaValor(QStringLiteral("select veides from vei where veicod=:0"), n.veiculo).toString());
    // The details open after the header so the totals, buttons and customer lock reflect the
    // loaded rows.
    AbreDetalhes(codigo);
    MostraTotais();
    AtualizaEstado();
}

// Notes of nature "E" are invoiced without confirmation; all others ask first.
void TFormPVServ::tbFaturarClick(TObject *)
{
    if (m_nota.codigo <= 0)
        return;
    if (m_natureza != QLatin1String("E") &&
        Mensagem(QStringLiteral("Tem certeza que deseja faturar essa nota de serviço ?"), 16) != mrYes)
        return;
    // Invoicing runs inside a transaction. Any exception undoes it, shows the error and reloads
    // the note.
    TControleTransacao::IniciarTransacao(this);
    try {
        TServicoPVServFaturar(m_nota.codigo).Executar();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const std::exception &e) {
        TControleTransacao::DesfazerTransacao(this);
        Mensagem(QString::fromUtf8(e.what()), 4);
        CarregaNota(m_nota.codigo);
        return;
    }
    Mensagem(QStringLiteral("Serviço Faturado com Sucesso."), 8);
    CarregaNota(m_nota.codigo);
}

// The Sefaz form gets the note code, and the note is reloaded after it closes.
void TFormPVServ::tbEnviarClick(TObject *)
{
    if (m_nota.codigo <= 0)
        return;
    auto tela = std::make_unique<TFormPVServSefaz>();
    tela->Codigo = m_nota.codigo;
    tela->ShowModal();
    tela.reset();
    CarregaNota(m_nota.codigo);
}

// The draft print needs a saved note that is not being edited.
void TFormPVServ::ToolButton5Click(TObject *)
{
    if (m_editando) {
        Mensagem(QStringLiteral("É necessário gravar os dados antes de imprimir."), 8);
        return;
    }
    if (m_nota.codigo <= 0) {
        Mensagem(QStringLiteral("Busque uma Nota de Serviço!"), 8);
        return;
    }
    // The report receives the note code as its P_SERVCOD parameter.
    ExecutaRelatorioJasper(QStringLiteral("th_rascunho_nfserv_2vias"),
                           QStringLiteral("P_SERVCOD=") + QString::number(m_nota.codigo), QStringLiteral("VIS"),
                           QString());
}

void TFormPVServ::tbNFse40Click(TObject *)
{
    // The caption, set at creation by the company's state, names the
    // transmitter.
    kv::ExecutaProgramaUnico(kv::ProgramaDaRotina(tbNFse40->Caption() == QLatin1String("NFSe")
                                                      ? QStringLiteral("nfsex")
                                                      : QStringLiteral("nfse40")));
}

// The search form gets a pointer to QServ and is expected to leave it on the chosen note; an empty
// or closed query loads nothing.
void TFormPVServ::tbBuscarClick(TObject *)
{
    auto busca = std::make_unique<TFormPVServBusca>();
    busca->QServ = &QServ;
    busca->ShowModal();
    busca.reset();
    if (QServ.Active() && !QServ.IsEmpty())
        CarregaNota(campo(QServ, "servcod")->AsInteger());
}

// A note whose stored status is "FT" cannot be deleted. The status is read again from the database
// and not from m_nota.
void TFormPVServ::tbExcluirClick(TObject *)
{
    if (m_nota.codigo <= 0)
        return;
    if (RetornaValor(QStringLiteral("select servsta from serv where servcod=:0"), m_nota.codigo).toString().trimmed() ==
        QLatin1String("FT")) {
        Mensagem(QStringLiteral("Pedido já foi Faturado."), 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esse pedido?"), 16) != mrYes)
        return;
    // Deletion is done by TFormExc on the header through DsServ, after which the note is reloaded
    // and Delete is disabled.
    auto exclusao = std::make_unique<TFormExc>();
    exclusao->Origem = QStringLiteral("formpvserv");
    exclusao->Fonte = &DsServ;
    exclusao->ShowModal();
    exclusao.reset();
    CarregaNota(m_nota.codigo);
    tbExcluir->SetEnabled(false);
}

// Needs a customer. The codes already listed go to the picker and are skipped again when the
// marked rows are copied, so no invoice is referenced twice.
void TFormPVServ::bbIncluirNotasClick(TObject *)
{
    if (Inteiro(DBEditCliCod) <= 0) {
        Mensagem(QStringLiteral("Selecione o Cliente"), 4);
        DBEditCliCod->setFocus();
        return;
    }
    QList<int> listadas;
    for (QueryNF.First(); !QueryNF.Eof(); QueryNF.Next())
        listadas << campo(QueryNF, "nfcod")->AsInteger();
    auto tela = std::make_unique<TFormPVServIncluirNF>();
    tela->Cliente = Inteiro(DBEditCliCod);
    tela->Servico = m_nota.codigo;
    tela->Listadas = listadas;
    tela->ShowModal();
    // Nothing changes unless the picker reports an inclusion.
    if (!tela->Incluido)
        return;
    TQuery &marcadas = tela->QueryNFIncluir;
    for (marcadas.First(); !marcadas.Eof(); marcadas.Next()) {
        // Only rows marked "X" are copied.
        if (campo(marcadas, "check")->AsString() != QLatin1String("X") ||
            listadas.contains(campo(marcadas, "nfcod")->AsInteger()))
            continue;
        QueryNF.Append();
        // These ten columns are copied by name, matching QueryNF's select list.
        for (const char *c : {"nfcod", "nfnum", "nfserie", "nfdtemi", "nfparcod", "pardes", "nfempparcod", "nfvl",
                              "nfe_infprot_nprot", "nfechave"})
            campo(QueryNF, c)->SetValue(campo(marcadas, c)->Value());
        QueryNF.Post();
    }
}

// Removing a referenced invoice only deletes the cached row; the save writes the change.
void TFormPVServ::DBGridNotasDblClick(TObject *)
{
    if (!m_editando || QueryNF.IsEmpty())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja remover a nota: ") + campo(QueryNF, "nfnum")->AsString() +
                     QStringLiteral("?"),
                 16) == mrYes)
        QueryNF.Delete();
}

// The tab caption shows whether the memo holds any text.
void TFormPVServ::MostraObservacao()
{
    TabObservacao->SetCaption(MemoObsServ->Text().isEmpty() ? QStringLiteral("Observação")
                                                            : QStringLiteral("Observação - NOVA OBSERVAÇÃO"));
}

void TFormPVServ::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Key is passed by reference to TeclaForm, so Esc is read before the call.
    const bool esc = Key == VK_ESCAPE;
    // Esc closes the screen, which asks to save what is being typed.
    TeclaForm(&DsServ, Key, PageControl1, this);
    // After Esc outside editing the buttons are refreshed.
    if (esc && !m_editando)
        AtualizaEstado();
}

void TFormPVServ::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Quantity and due date handle Enter themselves, so the form's general key handling skips
    // them.
    TWinControl *ativo = ActiveControl();
    if (ativo != EditQtde && ativo != EditDtVenc)
        TeclaPressionada(Sender, Key);
}

// Keys other than Enter go through the value filter. Enter while editing validates the screen's
// note for NF-e.
void TFormPVServ::DBEditValorKeyPress(TObject *, QChar &Key)
{
    if (Key != QLatin1Char('\r')) {
        FiltraValor(Key, DBEditValor->Text(), false, false);
        return;
    }
    if (!m_editando)
        return;
    try {
        kv::ValidaDadosNFe(DaTela());
    } catch (const RecusaNotaServico &r) {
        // The refusal names a column: a customer or operation refusal moves the focus there before
        // the message.
        if (r.campo() == QLatin1String("servcliparcod"))
            DBEditCliCod->setFocus();
        else if (r.campo() == QLatin1String("servopnfcod"))
            DBEditOPNFCod->setFocus();
        Mensagem(r.mensagem(), 4);
    }
}

void TFormPVServ::sbCliClick(TObject *)
{
    AbrirRotina(QStringLiteral("formcli"));
}

// With no customer, the given code and description edits are cleared and the focus goes to the
// customer.
bool TFormPVServ::ClienteInformado(TEdit *codigo, TEdit *descricao)
{
    if (Inteiro(DBEditCliCod) > 0)
        return true;
    codigo->Clear();
    descricao->Clear();
    DBEditCliCod->setFocus();
    Mensagem(QStringLiteral("Selecione o Cliente"), 4);
    return false;
}

// After choosing a payment type the slip minimum is checked.
void TFormPVServ::bbTCClick(TObject *)
{
    if (!m_editando || !ClienteInformado(DBEditTCCod, EditTCDes))
        return;
    if (m_lookupCobranca->ExecutarLookup(bbTC))
        ConfereMinimoBoleto();
}

// After choosing a plan the slip minimum is checked.
void TFormPVServ::bbPlPgClick(TObject *)
{
    if (!m_editando || !ClienteInformado(DBEditPlPgCod, EditPlPgDes))
        return;
    if (m_lookupPlano->ExecutarLookup(bbPlPg))
        ConfereMinimoBoleto();
}

// Applies only when the payment type is a bank slip ("BO"). The customer's slip fee times the
// plan's instalment count gives the minimum, so a fee of 3.50 with 4 instalments shows 14.00.
void TFormPVServ::ConfereMinimoBoleto()
{
    if (RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), Inteiro(DBEditTCCod)).toString().trimmed()
        != QLatin1String("BO"))
        return;
    kv::Decimal despesa;
    kv::Decimal::fromVariant(
        RetornaValor(QStringLiteral("select clidespbol from cli where cliparcod=:0"), Inteiro(DBEditCliCod)), &despesa);
    const kv::Decimal minimo = despesa * kv::Decimal(NumeroParcelasPlanoPagamento(Inteiro(DBEditPlPgCod)));
    if (minimo > kv::Decimal(0))
        Mensagem(QStringLiteral("Valor mínimo para boleto: ") + minimo.format(u"#,#00.00"), 8);
}

// Loads the row's service into the item edits with its list price, then asks whether to alter or
// delete the row already posted.
void TFormPVServ::DBGrid2DblClick()
{
    if (!m_editando || QServI.IsEmpty())
        return;
    const int servico = campo(QServI, "serviproservcod")->AsInteger();
    EditProServCod->SetText(QString::number(servico));
    CarregaValorServico(servico);
    VerificaServicoLancado(servico);
}
