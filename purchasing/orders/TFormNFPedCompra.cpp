/*
 * Enters goods against a purchase order and keeps the note, its items, instalments and other
 * expenses in four cached-update queries that share one key (number, series, partner, company),
 * with the order's header and lines in two more. The user picks an order, edits the received
 * quantity of its lines, and "Calcular Nota" turns those lines into note items, totals and
 * instalments; the button handlers enable "Gravar" only after that calculation has run. Saving
 * runs confereGravacao over the buffered rows, hands everything to kv::GravaEntradaPedido, and
 * then reopens the stored note by the key it returns. When the company's configuration turns lot
 * control on, lots and their uses are kept in memory in Lotes until the save. An NF-e XML file can
 * be captured into the same queries, and the HTML report shown on the "Arquivo XML" tab is stored
 * with the note.
 */
#include "purchasing/orders/TFormNFPedCompra.h"

#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/ValidacaoCodigo.h"
#include "core/Documentos.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasTexto.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasNavegador.h"
#include "platform/ui/WebBrowser.h"
#include "core/GanchosImpressao.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/orders/CapturaXMLPedido.h"
#include "purchasing/orders/GravacaoEntradaPedido.h"
#include "purchasing/orders/RelatorioXMLPedido.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"

#include <QApplication>
#include <QProgressBar>

// The one shared instance; the destructor and OnDestroy clear it only when it still points to this
// form, so it never keeps a form that has been destroyed.
TFormNFPedCompra *FormNFPedCompra = nullptr;

namespace {

// Help context number that the "Ajuda" button passes to Application().HelpContext.
constexpr int kAjuda = 53;
// Search for a charging type by description; :0 is the LIKE pattern. The exit validation and the
// space-key lookup of EditCobranca both use this text, so both offer the same list.
constexpr const char *kBuscaCobranca =
    "select tccod,tcdes from tc where cast(tcdes as varchar(254)) like :0 order by tcdes";

TLabel *rotulo(QWidget *pai, const char *texto, int x, int y) { return kv::RotuloEm(pai, texto, x, y); }

// Edits of this screen show what they hold unless said.
TEdit *edit(QWidget *pai, const char *nome, int x, int y, int largura, bool leitura = true)
{
    return kv::EditSimples(pai, nome, x, y, largura, leitura);
}

// Adds one column per pair, bound to the field name and titled with the UTF-8 caption, in list
// order; the constructor uses that order to make exactly the first five item-grid columns
// read-only.
void colunas(TDBGrid *grade, std::initializer_list<std::pair<const char *, const char *>> lista)
{
    for (const auto &[campo, titulo] : lista)
        grade->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
}

// Turns a loose QVariant, such as a configuration value read with RetornaValor, into kv::Decimal
// by wrapping it in a one-entry map so kv::ValorColuna's conversion rules apply.
kv::Decimal decimal(const QVariant &v) { return kv::ValorColuna({{QStringLiteral("v"), v}}, QStringLiteral("v")); }

// Enables or disables a control and paints it to match: window colour when usable, button-face
// colour when not.
void cor(TWinControl *c, bool habilitado)
{
    c->SetEnabled(habilitado);
    c->SetColor(habilitado ? clWindow : clBtnFace);
}

} // namespace

// Builds every control in code, then wires the dataset events and the button handlers. The
// datasets are prepared first, so each grid and data-aware edit is bound to a source that already
// points at its query.
TFormNFPedCompra::TFormNFPedCompra(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormNFPedCompra"));
    SetCaption(QStringLiteral("Entrada de Mercadoria"));
    SetHint(QStringLiteral("Despesas que não são divididas, item a item, automaticamente pelo sistema,\rou seja, "
                           "despesas rateadas manualmente, distribuídas entre os itens necessários"));
    resize(1024, 680);
    PanelTitulo = new TPanel(this, TituloRotina());
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    // "Calcular Nota" and "Capturar XML" are not standard buttons; DsNFStateChange enables both
    // only while the note is being inserted or edited.
    tbCalcular = new TToolButton(ToolBar1, QStringLiteral("tbCalcular"), QStringLiteral("Calcular Nota"));
    tbCapturarXML = new TToolButton(ToolBar1, QStringLiteral("tbCapturarXML"), QStringLiteral("Capturar XML"));
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(96, 36);

    // Sets up SQL, database and cached updates for all six queries before anything is bound to
    // them.
    montaDatasets();

    GroupPedido = new TGroupBox(this, QStringLiteral("Pedido de Compra"));
    GroupPedido->SetAlign(alTop);
    GroupPedido->SetHeight(64);
    rotulo(GroupPedido, "Pedido", 8, 16);
    EditPed = edit(GroupPedido, "EditPed", 8, 32, 90);
    rotulo(GroupPedido, "Fornecedor", 106, 16);
    EditCNPJ = edit(GroupPedido, "EditCNPJ", 106, 32, 130);
    EditForDes = edit(GroupPedido, "EditForDes", 240, 32, 360);

    // Hidden until CalculaNota, CapturaArquivo or the save shows it; the last two hide it again
    // through a scope guard on every way out.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabItensPedido = new TTabSheet(PageControl1, QStringLiteral("Itens do Pedido"));
    TabCabecalho = new TTabSheet(PageControl1, QStringLiteral("Cabeçalho da Nota"));
    TabDespesas = new TTabSheet(PageControl1, QStringLiteral("Despesas"));
    TabItensNota = new TTabSheet(PageControl1, QStringLiteral("Itens da Nota"));
    TabPagamento = new TTabSheet(PageControl1, QStringLiteral("Pagamento"));
    TabXML = new TTabSheet(PageControl1, QStringLiteral("Arquivo XML"));

    DBGridItensPedido = new TDBGrid(TabItensPedido);
    DBGridItensPedido->SetName(QStringLiteral("DBGridItensPedido"));
    // Pedido lines: order code, unit, price, multiple, ordered and received quantity.
    DBGridItensPedido->SetBounds(4, 4, 1000, 480);
    DBGridItensPedido->SetDataSource(&DsPCI);
    colunas(DBGridItensPedido, {{"pciprocod", "Código"}, {"pciuveun", "UN"}, {"pciprcompra", "Preço"},
                                {"pciuvemult", "Mult"}, {"pciqtde", "Qtde Pedida"}, {"pciqtdeent", "Qtde. Entrada"}});
    // Only the sixth column, the received quantity "pciqtdeent", stays editable. DsNFStateChange
    // also makes the whole grid read-only unless the note is being inserted.
    for (int i = 0; i < 5; ++i)
        DBGridItensPedido->Columns(i)->SetReadOnly(true);

    montaCabecalho(TabCabecalho);

    // Note items, read-only; CalculaNota or the XML capture fills them.
    DBGrid2 = new TDBGrid(TabItensNota);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(4, 4, 1000, 360);
    DBGrid2->SetDataSource(&DsNFI);
    DBGrid2->SetReadOnly(true);
    colunas(DBGrid2, {{"nfipprocod", "Código"},        {"nfipuvessegcod", "Embalagem"}, {"nfippcod", "Pedido"},
                      {"nfiqtde", "Qtde"},             {"nfipuvemult", "Mult"},         {"nfivt", "Total"},
                      {"nfialiqicms", "Aliq ICMS"},    {"nfivbcicms", "B.C. ICMS"},     {"nfivisento", "Isento"},
                      {"nfivoutros", "Outros"},        {"nfivbcicmsret", "BC ICMS Subst"}, {"nfivret", "ICMS Subst"},
                      {"nfivipi", "IPI"},              {"nfigtcst", "CST"},             {"nfigtcfopcod", "CFOP"},
                      {"nfivdespnrat", "Desp. Não Rat."}, {"nfipercbonpr", "% B. Prod."}, {"nfipercbonfi", "% B. Fin."},
                      {"nfivdesprat", "Desp. Rat."},   {"nfivendor", "Vendor"},         {"nfi_frete", "Frete"},
                      {"nfi_seguro", "Seguro"}});
    // Lot entry; OnShow hides this group and "Dados do lote" unless the company uses lot control.
    GroupLotes = new TGroupBox(TabItensNota, QStringLiteral("Lotes usados"));
    GroupLotes->SetName(QStringLiteral("GroupLotes"));
    GroupLotes->SetBounds(4, 370, 440, 120);
    rotulo(GroupLotes, "Número", 8, 18);
    EditLoteNumero = edit(GroupLotes, "EditLoteNumero", 8, 34, 140, false);
    // Upper case here agrees with EditLoteQtdeEnter, which upper-cases the number before it
    // searches.
    EditLoteNumero->SetCharCase(ecUpperCase);
    rotulo(GroupLotes, "Qtde", 156, 18);
    EditLoteQtde = edit(GroupLotes, "EditLoteQtde", 156, 34, 70, false);
    // Enter in the quantity is consumed, so the edit does nothing else with it, and it records the
    // typed lot use for the item under the cursor.
    EditLoteQtde->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            EditLoteQtdeEnter();
        }
    };
    GridUsosLote = new TStringGrid(GroupLotes);
    GridUsosLote->setObjectName(QStringLiteral("GridUsosLote"));
    GridUsosLote->setGeometry(234, 14, 200, 100);
    GridUsosLote->SetColCount(2);
    GridUsosLote->SetTitles({QStringLiteral("Número"), QStringLiteral("Qtde")});
    // Moving to another row of the uses grid shows that lot's number, classification and validity.
    QObject::connect(GridUsosLote, &QTableWidget::currentCellChanged, this,
                     [this](int linha, int, int, int) { MostraDadosLote(linha); });
    // Delete removes the selected use only while a note is being inserted; the key is zeroed so
    // the grid does not act on it as well.
    GridUsosLote->OnKeyDown = [this](TObject *, quint16 &tecla, TShiftState) {
        if (tecla == VK_DELETE && QueryNF.State() == dsInsert) {
            tecla = 0;
            RemoveUsoLote(GridUsosLote->Row());
        }
    };
    GroupDadosLote = new TGroupBox(TabItensNota, QStringLiteral("Dados do lote"));
    GroupDadosLote->SetName(QStringLiteral("GroupDadosLote"));
    GroupDadosLote->SetBounds(452, 370, 552, 120);
    rotulo(GroupDadosLote, "Número", 8, 18);
    // Lot data edits are read-only until habilitaDadosLote(true) opens them for a new lot or a
    // rename.
    EditDadosNumero = edit(GroupDadosLote, "EditDadosNumero", 8, 34, 140);
    rotulo(GroupDadosLote, "Data de Validade", 156, 18);
    DateValidade = new TDateTimePicker(GroupDadosLote);
    DateValidade->SetName(QStringLiteral("DateValidade"));
    DateValidade->SetBounds(156, 34, 110, 22);
    rotulo(GroupDadosLote, "Classificação", 274, 18);
    EditClassificacao = edit(GroupDadosLote, "EditClassificacao", 274, 34, 200);
    bbLoteEditar = new TButton(GroupDadosLote, QStringLiteral("Editar"));
    bbLoteEditar->SetBounds(8, 70, 80, 26);
    bbLoteGravar = new TButton(GroupDadosLote, QStringLiteral("Gravar"));
    bbLoteGravar->SetBounds(96, 70, 80, 26);
    bbLoteCancelar = new TButton(GroupDadosLote, QStringLiteral("Cancelar"));
    bbLoteCancelar->SetBounds(184, 70, 80, 26);
    // "Gravar" stores a rename or a new lot in memory; nothing reaches the database before the
    // note is saved.
    bbLoteGravar->OnClick = [this](TObject *) { bbLoteGravarClick(); };
    bbLoteEditar->OnClick = [this](TObject *) { bbLoteEditarClick(); };
    // Leaving the group with a lot still pending is refused, and focus returns to the number (see
    // DadosLoteExit).
    GroupDadosLote->OnExit = [this](TObject *) { DadosLoteExit(); };
    // Uses are kept per product and package, so each move in the items refreshes the uses grid for
    // the item now under the cursor.
    QueryNFI.AfterScroll = [this](TDataSet *) { MostraUsosLote(); };
    // Cancelling drops both a pending new lot and a pending rename; after the reset
    // MostraDadosLote can fill the edits again.
    bbLoteCancelar->OnClick = [this](TObject *) {
        if (Mensagem(QStringLiteral("Tem certeza que deseja cancelar o cadastro desse lote?"), 1) != mrYes)
            return;
        m_loteNovo.reset();
        m_loteEditado.reset();
        EditDadosNumero->SetText(QString());
        EditClassificacao->SetText(QString());
        habilitaDadosLote(false);
    };
    // The lot data start read-only, with "Editar" off until a row of a lot not yet stored is
    // selected.
    habilitaDadosLote(false);

    rotulo(TabPagamento, "Parcela", 4, 4);
    EditParcela = edit(TabPagamento, "EditParcela", 4, 20, 50, false);
    rotulo(TabPagamento, "Tipo de Cobrança", 60, 4);
    EditCobranca = edit(TabPagamento, "EditCobranca", 60, 20, 50, false);
    EditCobrancaDes = edit(TabPagamento, "EditCobrancaDes", 114, 20, 200);
    rotulo(TabPagamento, "Valor", 320, 4);
    EditValor = edit(TabPagamento, "EditValor", 320, 20, 90, false);
    rotulo(TabPagamento, "Vencimento", 416, 4);
    EditVencimento = edit(TabPagamento, "EditVencimento", 416, 20, 90, false);
    // Remembers the code on entry so EditParcelaExit acts only when the user has typed a different
    // instalment code.
    EditParcela->OnEnter = [this](TObject *) { m_parcelaEntrada = EditParcela->Text(); };
    EditParcela->OnExit = [this](TObject *) { EditParcelaExit(); };
    // Checks the typed charging code against tc and writes its description into EditCobrancaDes.
    EditCobranca->OnExit = [this](TObject *) {
        ValidaCodigo(nullptr, EditCobranca, {EditCobrancaDes}, QStringLiteral("select tcdes from tc where tccod=:0"),
                     QString::fromLatin1(kBuscaCobranca), nullptr, true, false);
    };
    // Space opens the charging-type lookup, only while the edit is enabled; every other key passes
    // through SoNumero.
    EditCobranca->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ')) {
            k = QChar();
            if (EditCobranca->Enabled())
                Localiza(nullptr, {EditCobranca}, {EditCobrancaDes}, QString::fromLatin1(kBuscaCobranca), true, true,
                         false);
            return;
        }
        SoNumero(k);
    };
    // Enter in the due date validates the whole instalment panel and records it.
    EditVencimento->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            EditVencimentoEnter();
        }
    };

    WebBrowser1 = new TWebBrowser(TabXML);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->SetBounds(4, 60, 1000, 420);
    // The report object keeps the capture's HTML; each new document is loaded into the browser
    // through this callback.
    Relatorio = std::make_unique<kv::RelatorioXMLPedido>([this](const QString &documento) {
        CarregaHTML(WebBrowser1, documento);
        // A capture's report follows its end; a stored one shows from the top.
        if (documento.startsWith(QLatin1String("<html>")))
            RolaNavegadorFim(WebBrowser1);
    });
    // The capture is built on the report object and writes into it, so the report must exist
    // first.
    Captura = std::make_unique<kv::CapturaXMLPedido>(*Relatorio);
    rotulo(TabXML, "Chave", 4, 4);
    // Access key of the note, bound to "nfnfechave"; confereGravacao requires it for model 55
    // unless the operation status is "G".
    DBEditChave = kv::EditDoCampo(TabXML, &DsNF, "DBEditChave", "nfnfechave", 4, 20, 330);
    // Protocol fields returned by the web service, each shown read-only in an edit named "DBEdit_"
    // plus the column.
    const struct {
        const char *titulo, *campo;
    } protocolo[] = {{"Nº Protocolo", "nfs_ws_retorno_infprot_nprot"}, {"Dt. Recebimento", "nfs_ws_retorno_infprot_dhrecbto"},
                     {"Mensagem", "nfs_ws_retorno_infprot_msg"},       {"Tipo Ambiente", "nfs_ws_retorno_infprot_tpamb"},
                     {"Versão Aplic.", "nfs_ws_retorno_infprot_veraplic"}, {"Dig. Value", "nfs_ws_retorno_infprot_digval"},
                     {"Cod. Status", "nfs_ws_retorno_infprot_cstat"}};
    // Edits start at x 340 and step 94 pixels right, so the seventh one sits at 340 + 6*94 = 904.
    int x = 340;
    for (const auto &p : protocolo) {
        rotulo(TabXML, p.titulo, x, 4);
        const QByteArray nome = "DBEdit_" + QByteArray(p.campo);
        kv::EditDoCampo(TabXML, &DsNF, nome.constData(), p.campo, x, 20, 90)->SetReadOnly(true);
        x += 94;
    }

    DBGridParcelas = new TDBGrid(TabPagamento);
    DBGridParcelas->SetName(QStringLiteral("DBGridParcelas"));
    DBGridParcelas->SetBounds(4, 60, 600, 300);
    DBGridParcelas->SetDataSource(&DsNFPg);
    DBGridParcelas->SetReadOnly(true);
    colunas(DBGridParcelas,
            {{"nfpgcod", "Parc."}, {"nfpgtccod", "Cobr."}, {"nfpgv", "Valor"}, {"nfpgdvenc", "Vencimento"}});

    // Double-clicking an instalment puts its code into EditParcela and runs the exit handler as if
    // it had been typed, which offers to alter or delete it.
    DBGridParcelas->OnDblClick = [this](TObject *) {
        if (QueryNFPg.Active() && !QueryNFPg.IsEmpty()) {
            EditParcela->SetText(QueryNFPg.FieldByName(QStringLiteral("nfpgcod"))->AsString());
            EditParcelaExit();
        }
    };

    // Titles and edit names for the expense panel; they must stay in the same order as the campos
    // array below, which receives the created edits.
    const struct {
        const char *nome, *titulo;
    } despesa[] = {{"EditDespOperacao", "Operação"},  {"EditDespFornecedor", "Fornecedor"},
                   {"EditDespNota", "Nota Fiscal"},   {"EditDespSerie", "Serie"},
                   {"EditDespEmissao", "Dt. Emissão"}, {"EditDespSaida", "Dt. Saída"},
                   {"EditDespBase", "B. Cálc. ICMS"}, {"EditDespICMS", "Valor ICMS"},
                   {"EditDespTotal", "Valor Total"},  {"EditDespVencimento", "Vencimento"},
                   {"EditDespCobranca", "Tipo de Cobrança"}};
    TEdit **campos[] = {&EditDespOperacao, &EditDespFornecedor, &EditDespNota, &EditDespSerie,
                        &EditDespEmissao,  &EditDespSaida,      &EditDespBase, &EditDespICMS,
                        &EditDespTotal,    &EditDespVencimento, &EditDespCobranca};
    // Six edits per row: k % 6 gives the column and k / 6 the row, so k = 7 lands at x 4 + 110 =
    // 114, with its label at y 44 and its edit at y 60.
    for (int k = 0; k < 11; ++k) {
        rotulo(TabDespesas, despesa[k].titulo, 4 + (k % 6) * 110, 4 + (k / 6) * 40);
        *campos[k] = edit(TabDespesas, despesa[k].nome, 4 + (k % 6) * 110, 20 + (k / 6) * 40, 104, false);
    }
    // Leaving the series checks the expense key against stored notes and against the expenses
    // already in this note.
    EditDespSerie->OnExit = [this](TObject *) { EditDespSerieExit(); };
    DBGridDespesas = new TDBGrid(TabDespesas);
    DBGridDespesas->SetName(QStringLiteral("DBGridDespesas"));
    DBGridDespesas->SetBounds(4, 90, 1000, 300);
    DBGridDespesas->SetDataSource(&DsNFOD);
    DBGridDespesas->SetReadOnly(true);
    colunas(DBGridDespesas, {{"nfodopnfcod", "Operação"}, {"nfodforparcod", "Fornecedor"}, {"nfodnum", "Nota"},
                             {"nfodserie", "Série"}, {"nfoddemi", "Dt. Emissão"}, {"nfoddsai", "Dt. Saída"},
                             {"nfodbcicms", "Bs. Cálc. ICMS"}, {"nfodvicms", "Valor ICMS"}, {"nfodtccod", "Cobr."},
                             {"nfodvc", "Valor Total"}, {"nfoddvenc", "Vencimento"}});
    // Double-clicking an expense copies only its key fields into the panel; the other values come
    // in when the user leaves the series and chooses to alter it.
    DBGridDespesas->OnDblClick = [this](TObject *) {
        if (!QueryNFOD.Active() || QueryNFOD.IsEmpty())
            return;
        EditDespOperacao->SetText(QueryNFOD.FieldByName(QStringLiteral("nfodopnfcod"))->AsString());
        EditDespFornecedor->SetText(QueryNFOD.FieldByName(QStringLiteral("nfodforparcod"))->AsString());
        EditDespNota->SetText(QueryNFOD.FieldByName(QStringLiteral("nfodnum"))->AsString());
        EditDespSerie->SetText(QueryNFOD.FieldByName(QStringLiteral("nfodserie"))->AsString());
    };

    // Each state change of the note header reapplies button and input enabling.
    DsNF.OnStateChange = [this](TDataSource *) { DsNFStateChange(); };
    QueryNF.OnNewRecord = [this](TDataSet *d) { QueryNFNewRecord(d); };
    // Order lines cannot be added in the grid; only existing lines are changed.
    QueryPCI.BeforeInsert = [](TDataSet *) { Abort(); };
    // Before a line is posted, kv::ConfereQtdeEntrada compares the received quantity with the
    // ordered one; a non-empty message refuses the post.
    QueryPCI.BeforePost = [this](TDataSet *d) {
        const QString erro = kv::ConfereQtdeEntrada(d->FieldByName(QStringLiteral("pciqtde"))->AsDecimal(),
                                                    d->FieldByName(QStringLiteral("pciqtdeent"))->AsDecimal());
        if (!erro.isEmpty()) {
            Mensagem(erro, 4);
            Abort();
        }
    };
    // A changed line makes the current calculation stale, so saving is disabled until "Calcular
    // Nota" runs again.
    QueryPCI.AfterPost = [this](TDataSet *) {
        tbCalcular->SetEnabled(true);
        tbGravar->SetEnabled(false);
    };

    // Reads the user's rights for this routine and the company's lot-control flag; the flag is
    // true only when the configuration value is exactly "S".
    OnCreate = [this](TObject *s) {
        TFormBase::FormCreate(s);
        VerificaPrivilegios(m_incluir, m_alterar, m_excluir);
        PageControl1->SetActivePage(TabItensPedido);
        m_controleLote = RetornaValor(QStringLiteral("select conf_usa_controledelote from conf where confempparcod =:0"),
                                      CodigoEmpresa)
                             .toString()
                         == QLatin1String("S");
    };
    OnShow = [this](TObject *) {
        // The header opens empty by its four key values (the series is text).
        IniciaForm(this, nullptr);
        abreDaNota(0, QString(), 0, 0);
        GroupLotes->SetVisible(m_controleLote);
        GroupDadosLote->SetVisible(m_controleLote);
        // Called directly because opening the empty note may not raise a state change, and the
        // buttons must still match the browse state.
        DsNFStateChange();
    };
    OnDestroy = [this](TObject *) {
        if (FormNFPedCompra == this)
            FormNFPedCompra = nullptr;
    };
    tbNovo->OnClick = [this](TObject *) { tbNovoClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbExcluir->OnClick = [this](TObject *) { tbExcluirClick(); };
    tbImprimir->OnClick = [this](TObject *) { tbImprimirClick(); };
    tbCalcular->OnClick = [this](TObject *) { CalculaNota(); };
    tbCapturarXML->OnClick = [this](TObject *) { tbCapturarXMLClick(); };
    tbBuscar->OnClick = [this](TObject *) { tbBuscarClick(); };
    // Help opens the fixed context kAjuda.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjuda); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormNFPedCompra::~TFormNFPedCompra()
{
    if (FormNFPedCompra == this)
        FormNFPedCompra = nullptr;
}

// The result's first two columns, order code and order company, are what tbNovoClick reads. The
// company is appended as a number, and at most 200 rows come back, newest order first.
QString TFormNFPedCompra::SqlBuscaPedido()
{
    // The open orders of the company the user works in: the entry is
    // written there, and another company's order would give it no supplier.
    return QStringLiteral("select distinct pccod,pcempparcod,parcnpjcpf as CNPJ,pardes as Descricao,pcvt,opnfcod as "
                          "Operacao from par join forn on forparcod = parcod join pc on pcforparcod = parcod join opnf "
                          "on opnfcod = pcopnfcod where pardes like :0 and pcsta = 'AA' and pcempparcod = ")
           + QString::number(CodigoEmpresa) + QStringLiteral(" order by pccod desc limit 200");
}

// All six queries share the vuzov database and use cached updates, so edits stay in memory until
// kv::GravaEntradaPedido. With AutoEdit off, typing in a bound control does not start an edit by
// itself.
void TFormNFPedCompra::montaDatasets()
{
    const auto prepara = [](TQuery &q, TDataSource &fonte, const char *nome, const char *sql) {
        q.SetName(QString::fromLatin1(nome));
        q.SetDatabase(vuzov);
        q.SQL.SetText(QString::fromLatin1(sql));
        q.SetCachedUpdates(true);
        fonte.SetDataSet(&q);
        fonte.AutoEdit = false;
    };
    // Parameters :0 to :3 are number, series, partner and company; abreDaNota fills them in that
    // order for all four note queries.
    prepara(QueryNF, DsNF, "QueryNF", "select * from nf where nfnum=:0 and nfserie=:1 and nfparcod=:2 and nfempparcod=:3");
    prepara(QueryNFI, DsNFI, "QueryNFI",
            "select * from nfi where nfinfnum=:0 and nfinfserie=:1 and nfinfparcod=:2 and nfinfempparcod=:3");
    prepara(QueryNFPg, DsNFPg, "QueryNFPg",
            "select * from nfpg where nfpgnfnum=:0 and nfpgnfserie=:1 and nfpgnfparcod=:2 and nfpgnfempparcod=:3 "
            "order by nfpgcod");
    prepara(QueryNFOD, DsNFOD, "QueryNFOD",
            "select * from nfod where nfodnfnum=:0 and nfodnfserie=:1 and nfodnfparcod=:2 and nfodnfempparcod=:3");
    // With what the order is as stored when chosen, which the save compares.
    prepara(QueryPC, DsPC, "QueryPC",
            "select *, f_pedido_compra_versao(pccod) as pcversao from pc where pccod=:0 and pcempparcod=:1");
    // Parameter :0 is the order code and :1 the company; abreDoPedido sets them by position.
    prepara(QueryPCI, DsPCI, "QueryPCI", "select * from pci where (pcipccod=:0) and (pcipcempparcod =:1) order by pciprocod");
    // The order lines are the exception: typing a received quantity puts QueryPCI into edit, which
    // later triggers its BeforePost check.
    DsPCI.AutoEdit = true;
}

// Builds the "Cabeçalho da Nota" page, where most edits are bound to columns of QueryNF through
// DsNF.
void TFormNFPedCompra::montaCabecalho(QWidget *pagina)
{
    rotulo(pagina, "Operação", 8, 4);
    DBEditOperacao = kv::EditDoCampo(pagina, &DsNF, "DBEditOperacao", "nfopnfcod", 8, 20, 60);
    DBEditOperacao->SetReadOnly(true);
    EditOperacaoDes = edit(pagina, "EditOperacaoDes", 72, 20, 300);
    rotulo(pagina, "Número", 380, 4);
    DBEditNumero = kv::EditDoCampo(pagina, &DsNF, "DBEditNumero", "nfnum", 380, 20, 90);
    // Limits the typed note number to eight characters.
    DBEditNumero->SetMaxLength(8);
    rotulo(pagina, "Série", 476, 4);
    DBEditSerie = kv::EditDoCampo(pagina, &DsNF, "DBEditSerie", "nfserie", 476, 20, 50);
    rotulo(pagina, "Emissão", 8, 48);
    DBEditEmissao = kv::EditDoCampo(pagina, &DsNF, "DBEditEmissao", "nfdemi", 8, 64, 100);
    rotulo(pagina, "Saída", 116, 48);
    DBEditSaida = kv::EditDoCampo(pagina, &DsNF, "DBEditSaida", "nfdsai", 116, 64, 100);
    DBEditEmissao->OnExit = [this](TObject *) { DBEditEmissaoExit(); };
    // Leaving the series checks whether this number, series and supplier are already stored for
    // the company.
    DBEditSerie->OnExit = [this](TObject *) { VerificaNotaCadastrada(); };
    DBEditSaida->OnExit = [this](TObject *) { DBEditSaidaExit(); };
    rotulo(pagina, "Lançamento", 224, 48);
    DBEditLancamento = kv::EditDoCampo(pagina, &DsNF, "DBEditLancamento", "nfdlan", 224, 64, 140);
    rotulo(pagina, "Dias Prorr.", 372, 48);
    DBEditDiasProrr = kv::EditDoCampo(pagina, &DsNF, "DBEditDiasProrr", "nfqtdediasp", 372, 64, 60);
    // Filled by CalculaDiasAtraso, never typed.
    DBEditDiasProrr->SetReadOnly(true);
    DBEditDiasProrr->SetHint(QStringLiteral("Qtde. de dias que a nota chegou em atraso"));
    rotulo(pagina, "Hora Lanç.", 440, 48);
    DBEditHoraLanc = kv::EditDoCampo(pagina, &DsNF, "DBEditHoraLanc", "nfhlan", 440, 64, 80);
    DBEditHoraLanc->SetReadOnly(true);
    rotulo(pagina, "Modelo", 528, 48);
    // Only the first two characters of the chosen text go to "nfmodelo" on save, so "55 - NFe"
    // stores "55".
    ComboModelo = new TComboBox(pagina);
    ComboModelo->SetName(QStringLiteral("ComboModelo"));
    ComboModelo->SetItems({QStringLiteral("55 - NFe"), QStringLiteral("01 - Formulário")});
    ComboModelo->SetItemIndex(0);
    ComboModelo->SetBounds(528, 64, 140, 22);
    // Freight type stored in "nftf" as "C" or "F"; the group is read-only here and its value comes
    // from the order or from the new-record default.
    DBRGTipoFrete = new TDBRadioGroup(pagina, QStringLiteral("Tipo de Frete"));
    DBRGTipoFrete->SetName(QStringLiteral("DBRGTipoFrete"));
    DBRGTipoFrete->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB")});
    DBRGTipoFrete->SetValues({QStringLiteral("C"), QStringLiteral("F")});
    DBRGTipoFrete->SetColumns(2);
    DBRGTipoFrete->SetDataSource(&DsNF);
    DBRGTipoFrete->SetDataField(QStringLiteral("nftf"));
    DBRGTipoFrete->SetHint(QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    DBRGTipoFrete->SetReadOnly(true);
    DBRGTipoFrete->SetBounds(676, 44, 170, 48);
    MemoObs = new TDBMemo(pagina);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetDataSource(&DsNF);
    MemoObs->SetDataField(QStringLiteral("nfobs"));
    MemoObs->SetBounds(8, 96, 838, 60);

    // Thirteen totals laid out seven to a row: index 8 goes to x 8 + 118 = 126 and y 18 + 44 = 62,
    // with its edit 16 pixels lower.
    auto *imposto = new TGroupBox(pagina, QStringLiteral("Cálculo do Imposto"));
    imposto->SetBounds(8, 162, 838, 150);
    const struct {
        const char *titulo, *campo;
    } totais[] = {{"B.Calc. ICMS", "nfbcicms"},       {"Valor do ICMS", "nfvicms"},
                  {"Valor do Frete", "nfvf"},         {"Valor do Seguro", "nfvs"},
                  {"Outras Despesas", "nfvodesp"},    {"Valor Total do IPI", "nfvipi"},
                  {"B.Calc ICMS Subst.", "nfbcicmssub"}, {"Valor do ICMS Subst.", "nfvicmssub"},
                  {"Valor dos Produtos", "nfvp"},     {"Desconto", "nfvodesc"},
                  {"Isento", "nfvisento"},            {"Outros", "nfvoutros"},
                  {"Valor Total da Nota :", "nfvc"}};
    int i = 0;
    for (const auto &t : totais) {
        const int x = 8 + (i % 7) * 118, y = 18 + (i / 7) * 44;
        rotulo(imposto, t.titulo, x, y);
        const QByteArray nome = "DBEdit_" + QByteArray(t.campo);
        TDBEdit *e = kv::EditDoCampo(imposto, &DsNF, nome.constData(), t.campo, x, y + 16, 110);
        // Each total filters keystrokes through FiltraValor against the text already typed.
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
        // Only the discount has an exit handler, which can fill "Outros" (see DescontoExit).
        if (QByteArray(t.campo) == "nfvodesc")
            e->OnExit = [this](TObject *) { DescontoExit(); };
        ++i;
    }
    // While inserting, a launch date later than the server's clock is refused and focus returns to
    // the edit.
    DBEditLancamento->OnExit = [this](TObject *) {
        TField *lan = QueryNF.FieldByName(QStringLiteral("nfdlan"));
        if (DBEditLancamento->ReadOnly() || QueryNF.State() != dsInsert || lan->IsNull())
            return;
        if (lan->AsDateTime() > DataHoraServidor()) {
            Mensagem(QStringLiteral("A data de lançamento não pode ser posterior à data atual."), 4);
            DBEditLancamento->SetFocus();
        }
    };
    // Only changes typed by the user run the duplicate check; text loaded from the record while
    // the edit is not focused does not.
    DBEditNumero->OnChange = [this](TObject *) {
        if (DBEditNumero->Focused())
            VerificaNotaCadastrada();
    };
    DBRGTipoFrete->OnClick = [this](TObject *) { TipoFreteClick(); };
}

// Fills "Outros" once, while inserting, and only when it is still empty: products minus ICMS base
// minus discount, floored at zero. For example, 1000 - 800 - 50 gives 150, while 1000 - 1000 - 50
// gives -50 and stores 0.
void TFormNFPedCompra::DescontoExit()
{
    if (QueryNF.State() != dsInsert || !QueryNF.FieldByName(QStringLiteral("nfvoutros"))->IsNull())
        return;
    const auto v = [&](const char *c) { return QueryNF.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    const kv::Decimal outros = v("nfvp") - v("nfbcicms") - v("nfvodesc");
    QueryNF.FieldByName(QStringLiteral("nfvoutros"))->SetAsDecimal(outros.sign() < 0 ? kv::Decimal() : outros);
}

// m_tipoFrete holds the last accepted freight type. The change is refused only when inserting, the
// type really changed, the expense list is open, non-empty and being edited, and the company's
// conf_critica_tfrete is "S"; in every other case the new type is accepted.
void TFormNFPedCompra::TipoFreteClick()
{
    const QString novo = DBRGTipoFrete->Value();
    // A freight expense keyed with the entry keeps the freight type.
    if (QueryNF.State() != dsInsert || novo == m_tipoFrete || !QueryNFOD.Active() || QueryNFOD.IsEmpty()
        || QueryNFOD.State() == dsBrowse
        || RetornaValor(QStringLiteral("select conf_critica_tfrete from conf where confempparcod=:0"), CodigoEmpresa)
                   .toString()
                   .trimmed()
               != QLatin1String("S")) {
        m_tipoFrete = novo;
        return;
    }
    Mensagem(QStringLiteral("O Tipo de Frete não pode ser alterado quando existe uma despesa do tipo frete em "
                            "\"Outras Despesas.\""),
             8);
    // Puts the remembered type back into the record, and with it into the radio group.
    QueryNF.FieldByName(QStringLiteral("nftf"))->SetAsString(m_tipoFrete);
}

// Defaults for a new note: company, employee, launch date and time from the server clock, CIF
// freight, and "N" in nf_p_form, which tbExcluirClick later requires before it deletes. The date
// fields get a dd/mm/yyyy edit mask.
void TFormNFPedCompra::QueryNFNewRecord(TDataSet *ds)
{
    const QDateTime agora = DataHoraServidor();
    ds->FieldByName(QStringLiteral("nfempparcod"))->SetAsInteger(CodigoEmpresa);
    ds->FieldByName(QStringLiteral("nffunparcod"))->SetValue(FuncionarioUsuario());
    ds->FieldByName(QStringLiteral("nfdlan"))->SetValue(agora);
    ds->FieldByName(QStringLiteral("nfhlan"))->SetAsTime(agora.time());
    ds->FieldByName(QStringLiteral("nftf"))->SetAsString(QStringLiteral("C"));
    ds->FieldByName(QStringLiteral("nf_p_form"))->SetAsString(QStringLiteral("N"));
    for (const char *c : {"nfdemi", "nfdsai"})
        ds->FieldByName(QString::fromLatin1(c))->SetEditMask(QStringLiteral("99/99/9999;1;_"));
}

// Recomputes what is usable from the note's state and the rights read in OnCreate; CalculaNota and
// the lots handlers change some of the same controls afterwards.
void TFormNFPedCompra::DsNFStateChange()
{
    const bool editando = QueryNF.State() == dsInsert || QueryNF.State() == dsEdit;
    HabilitaBotoes(&DsNF, this, m_incluir, m_excluir, m_alterar);
    tbCalcular->SetEnabled(editando);
    tbCapturarXML->SetEnabled(editando);
    ComboModelo->SetEnabled(editando);
    // A state change leaves saving off until the calculation has run.
    tbGravar->SetEnabled(editando && !tbCalcular->Enabled());
    // Received quantities can be typed only while a new entry is being inserted.
    DBGridItensPedido->SetReadOnly(QueryNF.State() != dsInsert);
    MemoObs->SetReadOnly(!editando);
    // The instalment inputs also follow the operation (AplicaOperacao).
    const bool parcelas = editando && m_operacao.geraCPR;
    for (TEdit *e : {EditParcela, EditCobranca, EditValor, EditVencimento})
        cor(e, parcelas);
    for (TEdit *e : {EditDespOperacao, EditDespFornecedor, EditDespNota, EditDespSerie, EditDespEmissao, EditDespSaida,
                     EditDespBase, EditDespICMS, EditDespTotal, EditDespVencimento, EditDespCobranca})
        cor(e, editando);
    // Lots can be entered only when the note has at least one item.
    GroupLotes->SetEnabled(QueryNFI.Active() && QueryNFI.RecordCount() > 0);
}

// Picks an order from the search; a cancelled search or a row with fewer than two columns leaves
// everything as it was.
void TFormNFPedCompra::tbNovoClick()
{
    QStringList linha;
    if (!kv::EscolheLinhaBusca(SqlBuscaPedido(), linha) || linha.size() < 2)
        return;
    EscolhePedido(StrToInt(linha[0]), StrToInt(linha[1]));
}

// Opens the order, clears the note datasets, the lots and the report, then inserts a new header,
// which runs QueryNFNewRecord, and fills it from the order. It returns true only when a supplier
// code above zero reached the header; CarregaPedido leaves it empty when the order is not found
// for this company.
bool TFormNFPedCompra::EscolhePedido(int pedido, int empresaPedido)
{
    abreDoPedido(pedido, empresaPedido);
    abreDaNota(0, QString(), 0, 0);
    Lotes = {};
    Relatorio->Limpa();
    EditPed->SetText(QString::number(pedido));
    QueryNF.Insert();
    CarregaPedido();
    return QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger() > 0;
}

void TFormNFPedCompra::CarregaPedido()
{
    // Looked up by the number in EditPed and the current company.
    auto q = AbreConsulta(QStringLiteral(
                              "select pccod,pcopnfcod,opnfdes,pcforparcod,pctipofrete,parcnpjcpf,pardes from pc join par "
                              "on parcod = pcforparcod join opnf on opnfcod = pcopnfcod where pccod =:0 and pcempparcod =:1"),
                          QVariantList{EditPed->Text().toInt(), CodigoEmpresa});
    if (q->Eof())
        return;
    QueryNF.FieldByName(QStringLiteral("nfparcod"))->SetValue(q->FieldByName(QStringLiteral("pcforparcod"))->Value());
    QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->SetValue(q->FieldByName(QStringLiteral("pcopnfcod"))->Value());
    // An order with no freight type keeps the "C" default of the new record.
    if (!q->FieldByName(QStringLiteral("pctipofrete"))->IsNull())
        QueryNF.FieldByName(QStringLiteral("nftf"))->SetValue(q->FieldByName(QStringLiteral("pctipofrete"))->Value());
    // This is the baseline TipoFreteClick compares against and reverts to.
    m_tipoFrete = QueryNF.FieldByName(QStringLiteral("nftf"))->AsString();
    EditOperacaoDes->SetText(q->FieldByName(QStringLiteral("opnfdes"))->AsString());
    EditCNPJ->SetText(q->FieldByName(QStringLiteral("parcnpjcpf"))->AsString());
    EditForDes->SetText(q->FieldByName(QStringLiteral("pardes"))->AsString());
    // The operation decides whether instalments are typed and whether number and series apply.
    AplicaOperacao();
}

// Loads the header's operation into m_operacao, which the checks, the capture and the save all
// read. While inserting it deletes every instalment in the note, then enables inputs for the new
// operation.
void TFormNFPedCompra::AplicaOperacao()
{
    CarregaOperacao(QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->AsInteger(), m_operacao);
    if (QueryNF.State() == dsInsert && QueryNFPg.Active())
        while (!QueryNFPg.IsEmpty())
            QueryNFPg.Delete();
    const bool parcelas = m_operacao.geraCPR && (QueryNF.State() == dsInsert || QueryNF.State() == dsEdit);
    for (TEdit *e : {EditParcela, EditCobranca, EditValor, EditVencimento})
        cor(e, parcelas);
    EditCobrancaDes->SetColor(parcelas ? clInfoBk : clBtnFace);
    // Operations "AJ" and "PA" take no typed number or series; for "AJ" the save sets the series
    // and the stored note gets its number.
    const bool numerada = m_operacao.tipoOperacao != QLatin1String("AJ") && m_operacao.tipoOperacao != QLatin1String("PA");
    cor(DBEditNumero, numerada);
    cor(DBEditSerie, numerada);
}

// Works out the late days only when the company's confprorrogauto is "S" and emission, launch and
// supplier are all set, using the supplier's term forpze in kv::DiasAtraso. An empty exit date
// then takes the emission date.
void TFormNFPedCompra::CalculaDiasAtraso()
{
    TField *emi = QueryNF.FieldByName(QStringLiteral("nfdemi"));
    TField *lan = QueryNF.FieldByName(QStringLiteral("nfdlan"));
    TField *par = QueryNF.FieldByName(QStringLiteral("nfparcod"));
    if (RetornaValor(QStringLiteral("Select confprorrogauto from conf where confempparcod=:0"), CodigoEmpresa).toString()
            == QLatin1String("S")
        && !emi->IsNull() && !lan->IsNull() && !par->IsNull()) {
        const int prazo =
            RetornaValor(QStringLiteral("Select forpze from forn where forparcod = :0"), par->AsInteger()).toInt();
        QueryNF.FieldByName(QStringLiteral("nfqtdediasp"))
            ->SetAsInteger(kv::DiasAtraso(emi->AsDate(), lan->AsDateTime().date(), prazo));
    }
    if (QueryNF.FieldByName(QStringLiteral("nfdsai"))->IsNull() && !emi->IsNull())
        QueryNF.FieldByName(QStringLiteral("nfdsai"))->SetValue(emi->Value());
}

// While inserting, checks the emission against the launch date, passing no exit date; the first
// message is shown and focus returns, otherwise the late days and the default exit date are worked
// out.
void TFormNFPedCompra::DBEditEmissaoExit()
{
    if (QueryNF.State() != dsInsert)
        return;
    const QDate emissao = QueryNF.FieldByName(QStringLiteral("nfdemi"))->AsDate();
    const QStringList erros = kv::ConfereDatasCabecalho(
        emissao, QDate(), QueryNF.FieldByName(QStringLiteral("nfdlan"))->AsDateTime().date());
    if (!erros.isEmpty()) {
        Mensagem(erros.first(), 4);
        DBEditEmissao->SetFocus();
        return;
    }
    CalculaDiasAtraso();
}

// Runs only when both dates are valid. It shows every message from the emission-versus-exit check,
// then every one from the exit-versus-launch check, and keeps focus on the exit date if any was
// raised.
void TFormNFPedCompra::DBEditSaidaExit()
{
    if (QueryNF.State() != dsInsert)
        return;
    const QDate emissao = QueryNF.FieldByName(QStringLiteral("nfdemi"))->AsDate();
    const QDate saida = QueryNF.FieldByName(QStringLiteral("nfdsai"))->AsDate();
    if (!emissao.isValid() || !saida.isValid())
        return;
    // The emission's own check belongs to its field.
    const QStringList erros = kv::ConfereDatasCabecalho(
        QDate(), saida, QueryNF.FieldByName(QStringLiteral("nfdlan"))->AsDateTime().date());
    QStringList todos = kv::ConfereDatasCabecalho(emissao, saida, QDate());
    todos += erros;
    for (const QString &e : todos)
        Mensagem(e, 4);
    if (!todos.isEmpty())
        DBEditSaida->SetFocus();
}

// Returns true only when the header is being inserted, number, series and supplier are all filled,
// and kv::NotaCadastrada finds that key for the company; the message is shown here, so callers
// only stop.
bool TFormNFPedCompra::VerificaNotaCadastrada()
{
    if (QueryNF.State() != dsInsert)
        return false;
    TField *numero = QueryNF.FieldByName(QStringLiteral("nfnum"));
    TField *serie = QueryNF.FieldByName(QStringLiteral("nfserie"));
    TField *parceiro = QueryNF.FieldByName(QStringLiteral("nfparcod"));
    if (numero->IsNull() || serie->AsString().trimmed().isEmpty() || parceiro->IsNull())
        return false;
    if (!kv::NotaCadastrada(CodigoEmpresa, parceiro->AsInteger(), numero->AsInteger(), serie->AsString().trimmed()))
        return false;
    Mensagem(QStringLiteral("Nota Fiscal já cadastrada."), 8);
    return true;
}

// Opens a stored entry of this company; the chosen row must hold the full key of number, series,
// partner and company.
void TFormNFPedCompra::tbBuscarClick()
{
    QStringList linha;
    if (!kv::EscolheLinhaBuscaParametros(kv::SqlBuscaEntradaPedido(), {CodigoEmpresa}, linha) || linha.size() < 4)
        return;
    AbreEntrada(StrToInt(linha[0]), linha[1], StrToInt(linha[2]), StrToInt(linha[3]));
}

// The order header is read with the company the order belongs to.
void TFormNFPedCompra::abreDoPedido(int pedido, int empresaPedido)
{
    QueryPC.Close();
    QueryPC.Params[0].SetAsInteger(pedido);
    QueryPC.Params[1].SetAsInteger(empresaPedido);
    QueryPC.Open();
    // The lines are those of the current company.
    QueryPCI.Close();
    QueryPCI.Params[0].SetAsInteger(pedido);
    QueryPCI.Params[1].SetAsInteger(CodigoEmpresa);
    QueryPCI.Open();
}

// Reopens all four note queries with the same key; the zero key gives empty datasets, which is how
// the form starts clean.
void TFormNFPedCompra::abreDaNota(int numero, const QString &serie, int parceiro, int empresa)
{
    for (TQuery *q : {&QueryNF, &QueryNFI, &QueryNFPg, &QueryNFOD}) {
        q->Close();
        q->Params[0].SetAsInteger(numero);
        q->Params[1].SetAsString(serie);
        q->Params[2].SetAsInteger(parceiro);
        q->Params[3].SetAsInteger(empresa);
        q->Open();
    }
}

// Loads a stored entry with its saved HTML report and, with lot control on, rebuilds Lotes from
// lote and nfilote. It then finds the order from the items' "nfippcod", reopens it, fills the
// descriptions, and applies the operation.
void TFormNFPedCompra::AbreEntrada(int numero, const QString &serie, int parceiro, int empresa)
{
    abreDaNota(numero, serie, parceiro, empresa);
    const QVariantList chave{numero, serie, parceiro, empresa};
    Relatorio->Carrega(RetornaValor(QStringLiteral("select nf_html_importacao from nf where nfnum = :0 and nfserie = :1 "
                                                   "and nfparcod = :2 and nfempparcod = :3"),
                                    chave)
                           .toString());
    Lotes = {};
    if (m_controleLote) {
        auto l = AbreConsulta(QStringLiteral("select distinct ltid, ltnumero, ltprocod, ltempparcod, ltclassificacao, "
                                             "ltvalidade from lote join nfilote on nfiltid = ltid and nfiltnfnum =:0 and "
                                             "nfiltnfserie =:1 and nfiltnfparcod =:2 and nfiltnfempparcod =:3 order by ltid"),
                              chave);
        // Lot rows are read in the field order of kv::LoteEntrada: id, number, product, company,
        // classification, validity.
        for (; !l->Eof(); l->Next())
            Lotes.Lotes.push_back({l->Fields()[0]->AsInteger(), l->Fields()[1]->AsString(), l->Fields()[2]->AsInteger(),
                                   l->Fields()[3]->AsInteger(), l->Fields()[4]->AsString(), l->Fields()[5]->AsDate()});
        auto u = AbreConsulta(QStringLiteral("select nfiltprocod, nfiltuvessegcod, nfiltuvemult, nfiltid, nfiltnumero, "
                                             "nfiltclassificacao, nfiltvalidade, nfiltqtde from nfilote where nfiltnfnum =:0 "
                                             "and nfiltnfserie =:1 and nfiltnfparcod =:2 and nfiltnfempparcod =:3 "
                                             "order by nfiltprocod, nfiltuvessegcod, nfiltnumero"),
                              chave);
        // Uses are read as product, package, multiple, lot id, number, classification, validity
        // and quantity, sorted by product, package and number.
        for (; !u->Eof(); u->Next())
            Lotes.Usos.push_back({u->Fields()[0]->AsInteger(), u->Fields()[1]->AsInteger(), u->Fields()[2]->AsInteger(),
                                  u->Fields()[3]->AsInteger(), u->Fields()[4]->AsString(), u->Fields()[5]->AsString(),
                                  u->Fields()[6]->AsDate(), u->Fields()[7]->AsInteger()});
    }
    // With no items the order is 0, EditPed is left blank, and abreDoPedido opens empty order
    // datasets.
    const int pedido = RetornaValor(QStringLiteral("select nfippcod from nfi where nfinfnum =:0 and nfinfserie =:1 and "
                                                   "nfinfparcod = :2 and nfinfempparcod =:3"),
                                    QVariantList{numero, serie, parceiro, empresa})
                           .toInt();
    EditPed->SetText(pedido > 0 ? QString::number(pedido) : QString());
    abreDoPedido(pedido, CodigoEmpresa);
    // One row with three sub-selects: supplier document, supplier name, and operation description
    // with its status. The edits are filled only when a list of exactly three values comes back.
    const QVariant des = RetornaValor(
        QStringLiteral("select (select parcnpjcpf from par where parcod=nfparcod),(select pardes from par where "
                       "parcod=nfparcod),(select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                       "varchar(254)) from opnf where opnfcod=nfopnfcod) from nf where nfnum = :0 and nfserie = :1 "
                       "and nfparcod = :2 and nfempparcod = :3"),
        QVariantList{numero, serie, parceiro, empresa});
    const QVariantList v = des.toList();
    if (v.size() == 3) {
        EditCNPJ->SetText(v[0].toString());
        EditForDes->SetText(v[1].toString());
        EditOperacaoDes->SetText(v[2].toString());
    }
    AplicaOperacao();
    DsNFStateChange();
}

namespace {

// Copies the current record into a map keyed by lower-case field name, with nulls as invalid
// QVariants; the kv checking and saving routines read these maps.
QVariantMap linhaAtual(const TDataSet &ds)
{
    QVariantMap m;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField *f = ds.Fields()[i];
        m.insert(f->FieldName().toLower(), f->IsNull() ? QVariant() : f->Value());
    }
    return m;
}

} // namespace

// Every row of the dataset as a map, walked with kv::PercorreLinhas; an inactive dataset gives an
// empty vector.
std::vector<QVariantMap> TFormNFPedCompra::Linhas(TDataSet &ds)
{
    std::vector<QVariantMap> r;
    if (ds.Active())
        kv::PercorreLinhas(ds, [&] { r.push_back(linhaAtual(ds)); });
    return r;
}

// The report text that is saved with the entry.
QString TFormNFPedCompra::Html() const { return Relatorio->Texto(); }

QVariantMap TFormNFPedCompra::cabecalho() const { return linhaAtual(QueryNF); }

// Posts a pending line edit first, so its received quantity and BeforePost check count. It builds
// items from the order lines, copies their totals into the header by column name, and derives
// instalments from the order's payment plan and the note total. An error re-enables "Calcular
// Nota" and leaves "Gravar" as it was. With no order number it only enables saving.
void TFormNFPedCompra::CalculaNota()
{
    tbCalcular->SetEnabled(false);
    const int pedido = EditPed->Text().toInt();
    if (pedido > 0) {
        if (QueryPCI.State() == dsEdit)
            QueryPCI.Post();
        const kv::ItensDoPedido itens = kv::GeraItensDoPedido(
            Linhas(QueryPCI), pedido, CodigoEmpresa, QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger());
        if (!itens.erro.isEmpty()) {
            Mensagem(itens.erro, 4);
            tbCalcular->SetEnabled(true);
            return;
        }
        // When kv::GeraItensDoPedido sets "nenhum", the current items and totals stay, and the
        // instalments are still worked out below.
        if (!itens.nenhum) {
            ProgressBar1->setRange(0, int(itens.itens.size()));
            ProgressBar1->setVisible(true);
            // Items of an earlier calculation are discarded.
            while (!QueryNFI.IsEmpty())
                QueryNFI.Delete();
            for (const QVariantMap &item : itens.itens) {
                QueryNFI.Append();
                // Keys with no matching column in nfi are skipped.
                for (auto it = item.cbegin(); it != item.cend(); ++it)
                    if (TField *f = QueryNFI.FindField(it.key()))
                        f->SetValue(it.value());
                QueryNFI.Post();
            }
            const QVariantMap totais = kv::TotalizaNota(Linhas(QueryNFI)).colunas();
            // Every key kv::TotalizaNota returns must be a column of nf, since FieldByName is used
            // here.
            for (auto it = totais.cbegin(); it != totais.cend(); ++it)
                QueryNF.FieldByName(it.key())->SetValue(it.value());
        }
        std::vector<kv::ParcelaPlano> plano;
        // The order's plan, ordered by instalment code; the save reads the same table ordered by
        // term instead.
        auto q = AbreConsulta(QStringLiteral("select pcpgcod, pcpgvalor, pcpgdvenc, pcpgtccod, pcpgpz, pcpgperc from pcpg "
                                             "where pcpgpccod =:0 and pcpgpcempparcod =:1 order by pcpgcod"),
                              QVariantList{pedido, CodigoEmpresa});
        for (; !q->Eof(); q->Next())
            plano.push_back({q->Fields()[0]->AsInteger(), q->Fields()[1]->AsDecimal(), q->Fields()[2]->AsDate(),
                             q->Fields()[3]->AsInteger(), q->Fields()[4]->AsInteger(), q->Fields()[5]->AsDecimal()});
        // The order's "pcvt_prcontabil", or zero when the order header is not open.
        const kv::Decimal contabil = QueryPC.Active() && !QueryPC.IsEmpty()
                                         ? QueryPC.FieldByName(QStringLiteral("pcvt_prcontabil"))->AsDecimal()
                                         : kv::Decimal();
        const kv::ParcelasDoPedido parcelas = kv::GeraParcelasDoPedido(
            plano, QueryNF.FieldByName(QStringLiteral("nfvc"))->AsDecimal(), contabil, pedido);
        ProgressBar1->setVisible(false);
        if (!parcelas.erro.isEmpty()) {
            Mensagem(parcelas.erro, 4);
            tbCalcular->SetEnabled(true);
            return;
        }
        // With no instalments returned the current ones stay; otherwise all are replaced by the
        // generated list.
        if (parcelas.parcelas) {
            while (!QueryNFPg.IsEmpty())
                QueryNFPg.Delete();
            for (const kv::ParcelaNota &p : *parcelas.parcelas) {
                QueryNFPg.Append();
                QueryNFPg.FieldByName(QStringLiteral("nfpgnfempparcod"))->SetAsInteger(CodigoEmpresa);
                QueryNFPg.FieldByName(QStringLiteral("nfpgnfparcod"))
                    ->SetValue(QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value());
                QueryNFPg.FieldByName(QStringLiteral("nfpgcod"))->SetAsInteger(p.cod);
                QueryNFPg.FieldByName(QStringLiteral("nfpgv"))->SetAsDecimal(p.valor);
                QueryNFPg.FieldByName(QStringLiteral("nfpgdvenc"))->SetAsDate(p.vencimento);
                QueryNFPg.FieldByName(QStringLiteral("nfpgtccod"))->SetAsInteger(p.cobranca);
                QueryNFPg.Post();
            }
        }
    }
    // Saving is enabled once the calculation has gone through, including when there is no order
    // number.
    tbGravar->SetEnabled(true);
    GroupLotes->SetEnabled(QueryNFI.Active() && QueryNFI.RecordCount() > 0);
}

// Opens or closes the lot data edits. "Editar" is on only when nothing is being edited and the
// selected use belongs to a lot with id 0, that is, one registered in this entry and not stored
// yet. Stored lots come with an id above zero.
void TFormNFPedCompra::habilitaDadosLote(bool editando)
{
    DateValidade->SetEnabled(editando);
    for (TEdit *e : {EditDadosNumero, EditClassificacao}) {
        e->SetReadOnly(!editando);
        e->SetColor(editando ? clWhite : clInfoBk);
    }
    bbLoteGravar->SetEnabled(editando);
    bbLoteCancelar->SetEnabled(editando);
    // Only a lot not stored yet is edited, and not while one is open.
    bool novo = false;
    // -1 when the uses grid does not exist, so no use can be selected.
    const int linha = GridUsosLote ? GridUsosLote->Row() : -1;
    if (!editando && linha >= 0 && QueryNFI.Active() && !QueryNFI.IsEmpty()) {
        const auto usos = Lotes.UsosDo(QueryNFI.FieldByName(QStringLiteral("nfipprocod"))->AsInteger(),
                                       QueryNFI.FieldByName(QStringLiteral("nfipuvessegcod"))->AsInteger());
        novo = linha < int(usos.size()) && usos[linha].id == 0;
    }
    bbLoteEditar->SetEnabled(novo);
}

// Fills the uses grid for the current item's product and package, empty when there are no items,
// then shows the selected row's lot data.
void TFormNFPedCompra::MostraUsosLote()
{
    if (!GridUsosLote)
        return;
    std::vector<kv::UsoLote> usos;
    if (QueryNFI.Active() && !QueryNFI.IsEmpty())
        usos = Lotes.UsosDo(QueryNFI.FieldByName(QStringLiteral("nfipprocod"))->AsInteger(),
                            QueryNFI.FieldByName(QStringLiteral("nfipuvessegcod"))->AsInteger());
    GridUsosLote->SetRowCount(int(usos.size()));
    for (int i = 0; i < int(usos.size()); ++i) {
        GridUsosLote->SetCells(0, i, usos[i].numero);
        GridUsosLote->SetCells(1, i, QString::number(usos[i].qtde));
    }
    MostraDadosLote(GridUsosLote->Row());
}

// Does nothing while a new lot or a rename is pending, so typed data are not overwritten. A use
// with an invalid validity leaves the date picker as it was.
void TFormNFPedCompra::MostraDadosLote(int linha)
{
    if (m_loteNovo || m_loteEditado || !QueryNFI.Active() || QueryNFI.IsEmpty())
        return;
    const auto usos = Lotes.UsosDo(QueryNFI.FieldByName(QStringLiteral("nfipprocod"))->AsInteger(),
                                   QueryNFI.FieldByName(QStringLiteral("nfipuvessegcod"))->AsInteger());
    if (linha >= 0 && linha < int(usos.size())) {
        EditDadosNumero->SetText(usos[linha].numero);
        EditClassificacao->SetText(usos[linha].classificacao);
        if (usos[linha].validade.isValid())
            DateValidade->SetDate(usos[linha].validade);
    }
    habilitaDadosLote(false);
}

// Keeps the lot's current number as the key for Lotes.Renomeia and allows one exit from the group
// before DadosLoteExit starts refusing.
void TFormNFPedCompra::bbLoteEditarClick()
{
    m_loteEditado = EditDadosNumero->Text().trimmed();
    m_saidaEditar = false;
    habilitaDadosLote(true);
    bbLoteEditar->SetEnabled(false);
    EditDadosNumero->SetFocus();
}

// Returns true when nothing is pending, or on the first exit during a rename. A pending new lot,
// or any later exit during a rename, shows the message, returns focus and returns false.
bool TFormNFPedCompra::DadosLoteExit()
{
    if (!m_loteNovo && !m_loteEditado)
        return true;
    if (m_loteEditado && !m_saidaEditar) {
        m_saidaEditar = true;
        return true;
    }
    Mensagem(QStringLiteral("É necessário gravar ou cancelar as alterações nesse lote."), 4);
    EditDadosNumero->SetFocus();
    return false;
}

// Removes the use by lot number for the current item; an out-of-range row does nothing.
void TFormNFPedCompra::RemoveUsoLote(int linha)
{
    if (!QueryNFI.Active() || QueryNFI.IsEmpty())
        return;
    const int produto = QueryNFI.FieldByName(QStringLiteral("nfipprocod"))->AsInteger();
    const int embalagem = QueryNFI.FieldByName(QStringLiteral("nfipuvessegcod"))->AsInteger();
    const auto usos = Lotes.UsosDo(produto, embalagem);
    if (linha < 0 || linha >= int(usos.size()))
        return;
    Lotes.RemoveUso(produto, embalagem, usos[linha].numero);
    MostraUsosLote();
}

// Validates the typed number and quantity, then looks for the lot: first the stored one with the
// lowest ltid for this number, product and item company, then whatever Lotes.Localiza finds. A
// found lot gets the use recorded and the inputs cleared. An unknown number opens a new lot, dated
// today, for its data to be completed.
void TFormNFPedCompra::EditLoteQtdeEnter()
{
    if (!QueryNFI.Active() || QueryNFI.IsEmpty())
        return;
    const QString numero = EditLoteNumero->Text().trimmed().toUpper();
    const QString erro = kv::ConfereUsoLote(numero, EditLoteQtde->Text());
    if (!erro.isEmpty()) {
        Mensagem(erro, 8);
        (numero.isEmpty() ? EditLoteNumero : EditLoteQtde)->SetFocus();
        return;
    }
    const int produto = QueryNFI.FieldByName(QStringLiteral("nfipprocod"))->AsInteger();
    // The company comes from the item row, not from the session.
    const int empresa = QueryNFI.FieldByName(QStringLiteral("nfinfempparcod"))->AsInteger();
    std::optional<kv::LoteEntrada> guardado;
    auto q = AbreConsulta(QStringLiteral("select ltid,ltnumero,ltclassificacao,ltvalidade from lote where ltnumero =:0 "
                                         "and ltprocod =:1 and ltempparcod =:2 order by ltid"),
                          QVariantList{numero, produto, empresa});
    if (!q->Eof() && q->Fields()[0]->AsInteger() > 0)
        guardado = kv::LoteEntrada{q->Fields()[0]->AsInteger(), numero, produto, empresa, q->Fields()[2]->AsString(),
                                   q->Fields()[3]->AsDate()};
    // kv::LoteEntrada is given the stored lot, or none, to match against the lots already in
    // memory.
    if (const kv::LoteEntrada *lote = Lotes.Localiza(numero, produto, empresa, guardado)) {
        Lotes.GravaUso(*lote, produto, QueryNFI.FieldByName(QStringLiteral("nfipuvessegcod"))->AsInteger(),
                       QueryNFI.FieldByName(QStringLiteral("nfipuvemult"))->AsInteger(), EditLoteQtde->Text().toInt());
        EditLoteNumero->SetText(QString());
        EditLoteQtde->SetText(QString());
        EditLoteNumero->SetFocus();
        MostraUsosLote();
        return;
    }
    // A new lot: its data are completed and recorded with "Gravar".
    m_loteNovo = kv::LoteEntrada{0, numero, produto, empresa, QString(), DataHoraServidor().date()};
    EditDadosNumero->SetText(numero);
    EditClassificacao->SetText(QString());
    DateValidade->SetDate(m_loteNovo->validade);
    habilitaDadosLote(true);
    EditDadosNumero->SetFocus();
}

// A rename replaces the old number in memory with the typed data, company and id 0. A new lot is
// completed from the edits, registered, and its use recorded through EditLoteQtdeEnter, which
// reuses the quantity still typed in "Qtde".
void TFormNFPedCompra::bbLoteGravarClick()
{
    if (EditDadosNumero->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Preencha o campo número."), 4);
        return;
    }
    if (m_loteEditado) {
        const int produto = QueryNFI.FieldByName(QStringLiteral("nfipprocod"))->AsInteger();
        kv::LoteEntrada lote{0, EditDadosNumero->Text().trimmed().toUpper(), produto, CodigoEmpresa,
                             EditClassificacao->Text(), DateValidade->Date()};
        Lotes.Renomeia(*m_loteEditado, lote);
        m_loteEditado.reset();
        habilitaDadosLote(false);
        MostraUsosLote();
        return;
    }
    if (!m_loteNovo)
        return;
    m_loteNovo->numero = EditDadosNumero->Text().trimmed().toUpper();
    m_loteNovo->classificacao = EditClassificacao->Text();
    m_loteNovo->validade = DateValidade->Date();
    m_loteNovo->empresa = CodigoEmpresa;
    Lotes.Registra(*m_loteNovo);
    m_loteNovo.reset();
    habilitaDadosLote(false);
    // The use is recorded as if Enter had been pressed in "Qtde".
    EditLoteNumero->SetText(Lotes.Lotes.back().numero);
    EditLoteQtdeEnter();
    MostraUsosLote();
}

// --- "Capturar XML"

void TFormNFPedCompra::tbCapturarXMLClick()
{
    // Capturing needs an operation, since the capture and its checks depend on it.
    if (QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->IsNull()) {
        Mensagem(QStringLiteral("Selecione a operação de nota fiscal antes de importar o arquivo XML."), 8);
        return;
    }
    // Operations with status "G" are refused here.
    if (m_operacao.status == QLatin1String("G")) {
        Mensagem(QStringLiteral("Só é possivel importar arquivos XML se a operação for \"Contábil\" ou \"Gerencial "
                                "Contábil\"."),
                 8);
        return;
    }
    const QString arquivo =
        EscolheArquivoAbrir(this, QStringLiteral("NFe|*.XML"), QStringLiteral("Selecione o arquivo a importar"));
    if (!arquivo.isEmpty())
        CapturaArquivo(arquivo);
}

// Shows the XML tab and the progress bar, points the capture at this form's datasets, the current
// order and CalculaNota, and runs it. EAbort ends quietly with false; any other exception is shown
// and also gives false; otherwise the capture's own result comes back.
bool TFormNFPedCompra::CapturaArquivo(const QString &arquivo)
{
    PageControl1->SetActivePage(TabXML);
    ProgressBar1->setVisible(true);
    struct Esconde {
        QProgressBar *b;
        ~Esconde() { b->setVisible(false); }
    } esconde{ProgressBar1};
    kv::CapturaXMLPedido &c = *Captura;
    // Callbacks and company are set again on every capture, since the capture object lives as long
    // as the form.
    c.Empresa = CodigoEmpresa;
    c.Aviso = [](const QString &t) { Mensagem(t, 4); };
    c.IniciaProgresso = [this](int maximo) {
        ProgressBar1->setRange(0, maximo);
        ProgressBar1->setValue(0);
    };
    c.Progresso = [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); };
    kv::CapturaXMLPedido::Destino d;
    d.nota = &QueryNF;
    d.itens = &QueryNFI;
    d.parcelas = &QueryNFPg;
    d.linhasPedido = &QueryPCI;
    // An empty order field is sent as order 0.
    d.pedido = EditPed->Text().trimmed().isEmpty() ? 0 : StrToInt(EditPed->Text().trimmed());
    d.calculaNota = [this] { CalculaNota(); };
    try {
        return c.Captura(arquivo, d);
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return false;
    }
}

// --- "Pagamento"

void TFormNFPedCompra::limpaParcela()
{
    for (TEdit *e : {EditParcela, EditCobranca, EditCobrancaDes, EditValor, EditVencimento})
        e->SetText(QString());
    m_parcelaEntrada.clear();
}

// Acts only on a non-empty code that differs from the one on entry. A code found in the
// instalments asks whether to alter it, which loads its values, or delete it, which removes and
// renumbers; any other answer clears the panel. A code not found leaves the typed text for a new
// instalment.
void TFormNFPedCompra::EditParcelaExit()
{
    const QString texto = EditParcela->Text().trimmed();
    if (texto.isEmpty() || texto == m_parcelaEntrada.trimmed() || !QueryNFPg.Active())
        return;
    // Updated here, so leaving again without a change does not ask a second time.
    m_parcelaEntrada = texto;
    if (!QueryNFPg.Locate(QStringLiteral("nfpgcod"), StrToInt(texto)))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        EditCobranca->SetText(QueryNFPg.FieldByName(QStringLiteral("nfpgtccod"))->AsString());
        EditCobrancaDes->SetText(RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"),
                                              QueryNFPg.FieldByName(QStringLiteral("nfpgtccod"))->AsInteger())
                                     .toString());
        // Two decimals and dd/MM/yyyy, the same formats gravaParcela reads back.
        EditValor->SetText(QueryNFPg.FieldByName(QStringLiteral("nfpgv"))->AsDecimal().format(u"#0.00"));
        EditVencimento->SetText(QueryNFPg.FieldByName(QStringLiteral("nfpgdvenc"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    if (escolha == QLatin1String("mrExcluir")) {
        QueryNFPg.Delete();
        RecarregaLista(&DsNFPg, QStringLiteral("nfpgcod"), QStringLiteral("nfpgdvenc"));
    }
    limpaParcela();
}

// Needs the emission date. kv::ValidaParcelaPedido checks the panel against the operation, order,
// emission, instalment count and today, and may rewrite the value and due-date text, which are
// copied back even on failure. On failure focus goes to the field it names.
void TFormNFPedCompra::EditVencimentoEnter()
{
    if (QueryNF.FieldByName(QStringLiteral("nfdemi"))->IsNull()) {
        Mensagem(QStringLiteral("Informe a data de emissão da nota."), 4);
        return;
    }
    kv::PainelParcelaPedido painel{.Parcela = EditParcela->Text(),
                                   .Cobranca = EditCobranca->Text(),
                                   .CobrancaDes = EditCobrancaDes->Text(),
                                   .Valor = EditValor->Text(),
                                   .Vencimento = EditVencimento->Text()};
    kv::CampoParcelaPedido foco = kv::CampoParcelaPedido::Nenhum;
    const bool ok = kv::ValidaParcelaPedido(painel, m_operacao, EditPed->Text(),
                                            QueryNF.FieldByName(QStringLiteral("nfdemi"))->AsDate(),
                                            QueryNFPg.RecordCount(), DataHoraServidor().date(), foco);
    EditValor->SetText(painel.Valor);
    EditVencimento->SetText(painel.Vencimento);
    if (!ok) {
        using C = kv::CampoParcelaPedido;
        if (foco != C::Nenhum)
            (foco == C::Parcela ? EditParcela : foco == C::Cobranca ? EditCobranca : foco == C::Valor ? EditValor
                                                                                                   : EditVencimento)
                ->SetFocus();
        return;
    }
    // Saves, renumbers the list by due date, clears the panel and starts the next instalment.
    gravaParcela();
    RecarregaLista(&DsNFPg, QStringLiteral("nfpgcod"), QStringLiteral("nfpgdvenc"));
    limpaParcela();
    EditParcela->SetFocus();
}

void TFormNFPedCompra::gravaParcela()
{
    // The typed number selects an existing instalment only: a new one is
    // numbered by the renumbering.
    if (QueryNFPg.Locate(QStringLiteral("nfpgcod"), StrToInt(EditParcela->Text().trimmed())))
        QueryNFPg.Edit();
    else {
        // New instalments carry company and supplier from the header and code 0 until
        // RecarregaLista renumbers them.
        QueryNFPg.Append();
        QueryNFPg.FieldByName(QStringLiteral("nfpgnfempparcod"))->SetAsInteger(CodigoEmpresa);
        QueryNFPg.FieldByName(QStringLiteral("nfpgnfparcod"))->SetValue(QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value());
        QueryNFPg.FieldByName(QStringLiteral("nfpgcod"))->SetAsInteger(0);
    }
    QueryNFPg.FieldByName(QStringLiteral("nfpgtccod"))->SetAsInteger(StrToInt(EditCobranca->Text().trimmed()));
    QueryNFPg.FieldByName(QStringLiteral("nfpgv"))->SetAsDecimal(TextoParaValor(EditValor->Text()));
    QueryNFPg.FieldByName(QStringLiteral("nfpgdvenc"))
        ->SetAsDate(QDate::fromString(EditVencimento->Text(), QStringLiteral("dd/MM/yyyy")));
    QueryNFPg.Post();
}

// --- "Despesas"

void TFormNFPedCompra::limpaDespesa()
{
    for (TEdit *e : {EditDespOperacao, EditDespFornecedor, EditDespNota, EditDespSerie, EditDespEmissao, EditDespSaida,
                     EditDespBase, EditDespICMS, EditDespTotal, EditDespVencimento, EditDespCobranca})
        e->SetText(QString());
}

// Needs number, series and supplier. An expense with that key already stored for the company is
// refused. When an operation is typed and the key is in this note's list, the user can alter it,
// loading its values, or delete it. Any other answer clears the panel.
void TFormNFPedCompra::EditDespSerieExit()
{
    const QString numero = EditDespNota->Text().trimmed(), serie = EditDespSerie->Text().trimmed(),
                  fornecedor = EditDespFornecedor->Text().trimmed();
    if (numero.isEmpty() || serie.isEmpty() || fornecedor.isEmpty())
        return;
    if (ExisteRegistro(QStringLiteral("Select nfodnum from nfod where nfodnum=:0 and nfodserie=:1 and nfodforparcod=:2 "
                                      "and nfodnfempparcod=:3"),
                       QVariantList{StrToInt(numero), serie, StrToInt(fornecedor), CodigoEmpresa})) {
        Mensagem(QStringLiteral("Despesa já lançada no Sistema."), 4);
        EditDespSerie->SetFocus();
        return;
    }
    if (EditDespOperacao->Text().trimmed().isEmpty() || !QueryNFOD.Active()
        || !QueryNFOD.Locate(QStringLiteral("nfodforparcod;nfodnum;nfodserie"),
                             QVariantList{StrToInt(fornecedor), StrToInt(numero), serie}))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        // The expense goes into edit only when the typed operation differs from the stored one;
        // otherwise the stored code is written back into the edit.
        if (EditDespOperacao->Text().trimmed() != QueryNFOD.FieldByName(QStringLiteral("nfodopnfcod"))->AsString())
            QueryNFOD.Edit();
        else
            EditDespOperacao->SetText(QueryNFOD.FieldByName(QStringLiteral("nfodopnfcod"))->AsString());
        const auto data = [&](const char *c) {
            return QueryNFOD.FieldByName(QString::fromLatin1(c))->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        };
        const auto valor = [&](const char *c) { return QueryNFOD.FieldByName(QString::fromLatin1(c))->AsDecimal().format(u"#0.00"); };
        EditDespEmissao->SetText(data("nfoddemi"));
        EditDespSaida->SetText(data("nfoddsai"));
        EditDespVencimento->SetText(data("nfoddvenc"));
        EditDespBase->SetText(valor("nfodbcicms"));
        EditDespICMS->SetText(valor("nfodvicms"));
        EditDespTotal->SetText(valor("nfodvc"));
        EditDespCobranca->SetText(QueryNFOD.FieldByName(QStringLiteral("nfodtccod"))->AsString());
        return;
    }
    if (escolha == QLatin1String("mrExcluir"))
        QueryNFOD.Delete();
    limpaDespesa();
}

// Sums "nfodvc" over the expenses whose operation has "opnftrat" equal to the given code, one
// lookup per expense. With expenses of 100 and 50 under "G" and 30 under "P", the "G" sum is 150.
kv::Decimal TFormNFPedCompra::somaDespesas(const char *tratamento)
{
    kv::Decimal s;
    for (const QVariantMap &d : Linhas(QueryNFOD))
        if (RetornaValor(QStringLiteral("select opnftrat from opnf where opnfcod = :0"), d.value(QStringLiteral("nfodopnfcod")).toInt())
                .toString()
                .trimmed()
            == QLatin1String(tratamento))
            s += kv::ValorColuna(d, QStringLiteral("nfodvc"));
    return s;
}

// --- "&Gravar"

bool TFormNFPedCompra::confereGravacao(bool &permite)
{
    const auto avisa = [](const QString &t) { Mensagem(t, 4); };
    // Questions pass only on mrYes; warnings just show the text.
    const kv::DialogoConferencia dialogo{[](const QString &t) { return Mensagem(t, 16) == mrYes; }, avisa};
    TField *f = nullptr;
    // Also keeps the field in f, so the next lines can reuse it without another lookup.
    const auto campo = [&](const char *nome) { return f = QueryNF.FieldByName(QString::fromLatin1(nome)); };

    permite = RetornaValor(QStringLiteral("select conf_nf_permite_lancar_valor_in from conf where confempparcod =:0"),
                           CodigoEmpresa)
                  .toString()
                  .trimmed()
              == QLatin1String("S");
    // The header's freight, insurance and expenses spread over the items.
    {
        std::vector<QVariantMap> itens = Linhas(QueryNFI);
        // The spread works on copies of the item rows, which are written back in the same row
        // order; k counts the rows as PercorreLinhas walks them.
        kv::RateiaDespesasItens(itens, cabecalho(), somaDespesas("G"));
        int k = 0;
        kv::PercorreLinhas(QueryNFI, [&] {
            QueryNFI.Edit();
            for (const char *c : {"nfi_frete", "nfi_seguro", "nfivdesprat"})
                QueryNFI.FieldByName(QString::fromLatin1(c))->SetValue(itens[k].value(QString::fromLatin1(c)));
            QueryNFI.Post();
            ++k;
        });
    }
    if (campo("nfopnfcod")->IsNull()) {
        avisa(QStringLiteral("Informe a operação da nota fiscal."));
        return false;
    }
    // "55 - NFe" gives "55", which decides whether the access key is required.
    campo("nfmodelo")->SetAsString(ComboModelo->Text().left(2));
    if (m_operacao.status != QLatin1String("G") && f->AsString() == QLatin1String("55")) {
        if (campo("nfnfechave")->AsString().trimmed().isEmpty()) {
            avisa(QStringLiteral("Informe a chave da nota fiscal."));
            return false;
        }
        // The key is reduced to its digits before ValidaChaveAcesso checks it.
        f->SetAsString(SoDigitos(f->AsString()).trimmed());
        if (!ValidaChaveAcesso(f->AsString())) {
            avisa(QStringLiteral("Chave Inválida."));
            return false;
        }
    }
    const bool ajuste = m_operacao.tipoOperacao == QLatin1String("AJ");
    // "SA" for status "C" and for operations "AJ" or "PA", "NA" otherwise; tbExcluirClick deletes
    // an "NA" note after a simple confirmation.
    campo("nfsta")->SetAsString(m_operacao.status == QLatin1String("C") || ajuste
                                        || m_operacao.tipoOperacao == QLatin1String("PA")
                                    ? QStringLiteral("SA")
                                    : QStringLiteral("NA"));
    // An adjustment skips the duplicate check, since its number is only drawn inside the save.
    if (!ajuste && VerificaNotaCadastrada())
        return false;
    if ((m_operacao.status == QLatin1String("G") || m_operacao.status == QLatin1String("GC"))
        && campo("nftf")->AsString() == QLatin1String("F")
        && RetornaValor(QStringLiteral("select conf_critica_tfrete from conf where confempparcod=:0"), CodigoEmpresa)
                   .toString()
                   .trimmed()
               == QLatin1String("S")) {
        bool frete = false;
        for (const QVariantMap &d : Linhas(QueryNFOD))
            frete = frete
                    || kv::TipoDaOperacao(d.value(QStringLiteral("nfodopnfcod")).toInt()) == QLatin1String("CF");
        // Told, and the save goes on.
        if (!frete)
            Mensagem(QStringLiteral("Lance a despesa com o frete!"), 8);
    }
    const std::vector<QVariantMap> itens = Linhas(QueryNFI);
    if (itens.empty()) {
        avisa(QStringLiteral("Informe os itens da nota fiscal."));
        return false;
    }
    if (m_controleLote) {
        const QString erro = kv::ConfereLotesItens(itens, Lotes.Usos);
        if (!erro.isEmpty()) {
            Mensagem(erro, 8);
            return false;
        }
    }
    const QDateTime agora = DataHoraServidor();
    // For order-bound operations with status "G" or "GC", the order of the first item is checked:
    // unless "pcea" is "S", a set "pcdpe" earlier than now refuses the save.
    if ((m_operacao.status == QLatin1String("G") || m_operacao.status == QLatin1String("GC")) && m_operacao.cped) {
        auto q = AbreConsulta(QStringLiteral("Select pcea, pcdpe from pc where pcempparcod = :0 and pccod = :1"),
                              QVariantList{CodigoEmpresa, itens.front().value(QStringLiteral("nfippcod")).toInt()});
        if (!q->Eof() && q->Fields()[0]->AsString().trimmed() != QLatin1String("S") && !q->Fields()[1]->IsNull()
            && q->Fields()[1]->AsDateTime() < agora) {
            avisa(QStringLiteral("Esta nota não pode ser entregue antecipadamente."));
            return false;
        }
    }
    const std::vector<QVariantMap> linhasParcelas = Linhas(QueryNFPg);
    if (m_operacao.geraCPR && linhasParcelas.empty()) {
        avisa(QStringLiteral("Informe as condições de pagamento."));
        return false;
    }
    // Adjustments skip the date checks; tbGravarClick has already set their dates to now.
    if (!ajuste
        && !kv::ConfereDatasGravacao(campo("nfdemi")->AsDate(), campo("nfdsai")->AsDate(), agora.date(), dialogo))
        return false;
    const QVariantMap cab = cabecalho();
    // The tax panel is checked against the operation type, with "permite" deciding how strict it
    // is.
    if (!kv::ConfereQuadroImposto(cab, m_operacao.tipoOperacao, permite, dialogo))
        return false;
    if (m_operacao.geraCPR) {
        std::vector<kv::ParcelaNota> parcelas;
        for (const QVariantMap &p : linhasParcelas)
            parcelas.push_back({p.value(QStringLiteral("nfpgcod")).toInt(), kv::ValorColuna(p, QStringLiteral("nfpgv")),
                                p.value(QStringLiteral("nfpgdvenc")).toDate(), p.value(QStringLiteral("nfpgtccod")).toInt()});
        const kv::Decimal total = kv::ValorColuna(cab, QStringLiteral("nfvc"));
        // When the operation is not order-bound, or its status is "C", the instalments must add up
        // to the note total. Otherwise they are compared with the order's plan by term, and each
        // value is checked against its plan percentage within the company's confmfparcnf
        // tolerance.
        if (!m_operacao.cped || m_operacao.status == QLatin1String("C")) {
            const QString erro = kv::ConfereTotalParcelas(parcelas, total);
            if (!erro.isEmpty()) {
                avisa(erro);
                return false;
            }
        } else {
            const int pedido = itens.front().value(QStringLiteral("nfippcod")).toInt();
            std::vector<kv::ParcelaPlano> plano;
            auto q = AbreConsulta(QStringLiteral("select pcpgcod, pcpgvalor, pcpgdvenc, pcpgtccod, pcpgpz, pcpgperc from "
                                                 "pcpg where pcpgpccod = :0 and pcpgpcempparcod = :1 order by pcpgpz"),
                                  QVariantList{pedido, CodigoEmpresa});
            for (; !q->Eof(); q->Next())
                plano.push_back({q->Fields()[0]->AsInteger(), q->Fields()[1]->AsDecimal(), q->Fields()[2]->AsDate(),
                                 q->Fields()[3]->AsInteger(), q->Fields()[4]->AsInteger(), q->Fields()[5]->AsDecimal()});
            if (!kv::ConfereParcelasPedido(plano, parcelas, campo("nfdemi")->AsDate(), dialogo))
                return false;
            const kv::Decimal tolerancia = decimal(
                RetornaValor(QStringLiteral("select confmfparcnf from conf where confempparcod= :0"), CodigoEmpresa));
            const QString erro = kv::ConfereValorParcelas(
                parcelas, total,
                [&](int cod) {
                    // The percentage is looked up by instalment code for the order typed in
                    // EditPed.
                    return decimal(RetornaValor(QStringLiteral("select pcpgperc from pcpg where pcpgpcempparcod= :0 and "
                                                               "pcpgpccod = :1 and pcpgcod = :2"),
                                                QVariantList{CodigoEmpresa, StrToInt(EditPed->Text().trimmed()), cod}));
                },
                tolerancia);
            if (!erro.isEmpty()) {
                avisa(erro);
                return false;
            }
        }
    }
    if (!kv::ConfereTotalProdutos(cab, itens, dialogo) || !kv::ConfereTotaisItens(cab, itens, permite, dialogo)
        || !kv::ConfereDespesasNaoRateadas(itens, somaDespesas("P"), somaDespesas("G"), dialogo))
        return false;
    // Late days are worked out again from the final dates just before the last field checks.
    CalculaDiasAtraso();
    // A return ("DC") records the supplier as the returning partner, the representative's
    // supervisor, and the customer's "av" and "cg" codes when a customer row exists.
    if (m_operacao.tipoOperacao == QLatin1String("DC")) {
        campo("nfdevpar")->SetValue(campo("nfparcod")->Value());
        campo("nfsupparcod")->SetValue(RetornaValor(QStringLiteral("select rcasupparcod from rca where rcaparcod = :0"),
                                                    campo("nfrcaparcod")->AsInteger()));
        auto q = AbreConsulta(QStringLiteral("select cli_av_codigo,cli_cg_codigo from cli where cliparcod=:0"),
                              campo("nfparcod")->AsInteger());
        if (!q->Eof()) {
            campo("nf_av_codigo")->SetValue(q->Fields()[0]->Value());
            campo("nf_cg_codigo")->SetValue(q->Fields()[1]->Value());
        }
    }
    // An adjustment's number and series are drawn inside the save.
    const struct {
        const char *coluna, *rotulo;
        bool ajuste;
    } obrigatorios[] = {{"nfempparcod", "Empresa", true},
                        {"nfparcod", "Parceiro", true},
                        {"nfnum", "Número da Nota Fiscal", false},
                        {"nfserie", "Série da Nota Fiscal", false},
                        {"nfdemi", "Data de Emissão", true},
                        {"nfdsai", "Data de Saída", true},
                        {"nfdlan", "Data de Lançamento", true},
                        {"nfopnfcod", "Operação da Nota Fiscal", true},
                        {"nfmodelo", "Modelo", true}};
    // Adjustments check only the entries flagged true, so number and series are skipped for them;
    // every other operation checks all nine.
    for (const auto &o : obrigatorios)
        if ((o.ajuste || !ajuste) && campo(o.coluna)->AsString().trimmed().isEmpty()) {
            avisa(QStringLiteral("É obrigatório o preenchimento do campo ") + QString::fromUtf8(o.rotulo));
            return false;
        }
    return true;
}

// Saves only a header being inserted. It prepares an adjustment's fixed values, runs
// confereGravacao, then builds the whole entry from the buffered rows for kv::GravaEntradaPedido.
// On success the captured XML is stored, the insert is dropped, and the stored note is reopened by
// the key the save returned.
bool TFormNFPedCompra::tbGravarClick()
{
    if (QueryNF.State() != dsInsert)
        return false;
    ProgressBar1->setVisible(true);
    struct Esconde {
        QProgressBar *b;
        ~Esconde() { b->setVisible(false); }
    } esconde{ProgressBar1};
    if (m_operacao.tipoOperacao == QLatin1String("AJ")) {
        const QDateTime agora = DataHoraServidor();
        QueryNF.FieldByName(QStringLiteral("nfserie"))->SetAsString(QStringLiteral("AJ"));
        QueryNF.FieldByName(QStringLiteral("nfdemi"))->SetValue(agora);
        QueryNF.FieldByName(QStringLiteral("nfdsai"))->SetValue(agora);
        // For an adjustment, products and note total both become the sum of item totals; items of
        // 100 and 50 give 150 in both. Every tax, freight, insurance, expense and discount total
        // is zeroed.
        kv::Decimal total;
        for (const QVariantMap &i : Linhas(QueryNFI))
            total += kv::ValorColuna(i, QStringLiteral("nfivt"));
        QueryNF.FieldByName(QStringLiteral("nfvp"))->SetAsDecimal(total);
        QueryNF.FieldByName(QStringLiteral("nfvc"))->SetAsDecimal(total);
        for (const char *c : {"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvf", "nfvs", "nfvodesp", "nfvipi",
                              "nfvodesc"})
            QueryNF.FieldByName(QString::fromLatin1(c))->SetAsDecimal(kv::Decimal());
    }
    bool permite = false;
    if (!confereGravacao(permite))
        return false;

    kv::GravacaoEntradaPedido g;
    g.Cabecalho = cabecalho();
    g.Itens = Linhas(QueryNFI);
    for (const QVariantMap &p : Linhas(QueryNFPg))
        g.Parcelas.push_back({p.value(QStringLiteral("nfpgcod")).toInt(), kv::ValorColuna(p, QStringLiteral("nfpgv")),
                              p.value(QStringLiteral("nfpgdvenc")).toDate(), p.value(QStringLiteral("nfpgtccod")).toInt()});
    g.Despesas = Linhas(QueryNFOD);
    // The order lines go with their received quantity and price, for the save to apply to the
    // order.
    for (const QVariantMap &l : Linhas(QueryPCI))
        g.LinhasPedido.push_back({l.value(QStringLiteral("pciprocod")).toInt(), l.value(QStringLiteral("pciuvessegcod")).toInt(),
                                  kv::ValorColuna(l, QStringLiteral("pciqtdeent")),
                                  kv::ValorColuna(l, QStringLiteral("pciprcompra"))});
    g.Pedido = EditPed->Text().trimmed().isEmpty() ? 0 : StrToInt(EditPed->Text().trimmed());
    // The order version captured when the order was opened travels with the save.
    if (QueryPC.Active() && !QueryPC.IsEmpty())
        g.VersaoPedido = QueryPC.FieldByName(QStringLiteral("pcversao"))->AsString();
    g.Operacao = m_operacao;
    g.ControleLote = m_controleLote;
    g.Lotes = Lotes;
    g.Html = Html();
    kv::EntradaGravada r;
    try {
        r = kv::GravaEntradaPedido(g);
    } catch (const Exception &e) {
        // Nothing was stored: the entry stays as typed, to be corrected and
        // saved again.
        Mensagem(e.Message(), 4);
        return false;
    }
    // The captured note's file goes into the dated incoming-XML folder.
    const QString xml = Captura->XMLCarregado();
    if (!xml.isEmpty()) {
        kv::GuardaXMLEntrada(xml);
        Captura->Descarta();
    }
    // The server now holds the note, so the cached insert is dropped before reopening it.
    QueryNF.Cancel();
    AbreEntrada(r.numero, r.serie, g.Cabecalho.value(QStringLiteral("nfparcod")).toInt(),
                g.Cabecalho.value(QStringLiteral("nfempparcod")).toInt());
    return true;
}

// --- "&Imprimir"

void TFormNFPedCompra::tbImprimirClick()
{
    const QString tipo = EscolheTipoImpressora();
    if (tipo.isEmpty())
        return;
    tbImprimir->SetEnabled(false);
    struct Reabilita {
        TFormNFPedCompra *f;
        ~Reabilita() { f->DsNFStateChange(); }
    } reabilita{this};
    const auto campo = [&](const char *c) { return QueryNF.FieldByName(QString::fromLatin1(c)); };
    try {
        if (tipo == QLatin1String("MATRICIAL")) {
            kv::ImprimeEntradaTexto(CodigoEmpresa, campo("nfparcod")->AsInteger(), campo("nfserie")->AsString().trimmed(),
                                    campo("nfnum")->AsInteger());
            return;
        }
        if (!QueryNF.Active() || QueryNF.IsEmpty() || QueryNF.State() != dsBrowse) {
            Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
            return;
        }
        const kv::ParametrosRelatorioEntrada p =
            kv::ParametrosImpressaoEntrada(CodigoEmpresa, campo("nfparcod")->AsInteger(), campo("nftf")->AsString(),
                                           campo("nfopnfcod")->AsInteger(), campo("nffunparcod")->AsInteger());
        // The report reads the entry by its key, its items and instalments
        // under the names the goods entry gives them.
        const QVariantList chave{campo("nfnum")->AsInteger(), campo("nfserie")->AsString().trimmed(),
                                 campo("nfparcod")->AsInteger(), campo("nfempparcod")->AsInteger()};
        // The unit price falls back to total over quantity, rounded to four places; nullif turns a
        // zero quantity into null instead of dividing by zero. 10 units totalling 25 give 2.5.
        auto itens = AbreConsulta(
            QStringLiteral("select nfipprocod as nfiprocod, (select prodes from pro where procod = nfipprocod) as prodes, "
                           "coalesce(nfiuvedes, (select uvedes from uve where uvecod = nfipuvessegcod)) as nfiuvedes, "
                           "coalesce(nficfopcod, nfigtcfopcod) as nficfopcod, nfiqtde, coalesce(nfivlunit, "
                           "round(nfivt / nullif(nfiqtde, 0), 4)) as nfivlunit, coalesce(nfivl, nfivt) as nfivl from nfi "
                           "where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 "
                           "order by nfipprocod"),
            chave);
        auto parcelas = AbreConsulta(QStringLiteral("select nfpgcod as cprpgcod, tcdes, nfpgdvenc as cprpgdvenc, nfpgv as "
                                                    "cprpgv from nfpg left join tc on tccod = nfpgtccod where nfpgnfnum = "
                                                    ":0 and nfpgnfserie = :1 and nfpgnfparcod = :2 and nfpgnfempparcod = "
                                                    ":3 order by nfpgcod"),
                                     chave);
        ExecutaRave(QStringLiteral("NotaFiscal.RAV"), p.nomes, p.valores,
                    {{QStringLiteral("QueryNF"), &QueryNF},
                     {QStringLiteral("QueryNFI"), itens.get()},
                     {QStringLiteral("QueryNFOD"), &QueryNFOD},
                     {QStringLiteral("QueryParcelasNF"), parcelas.get()}});
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

// --- "&Excluir"

void TFormNFPedCompra::tbExcluirClick()
{
    if (!QueryNF.Active() || QueryNF.IsEmpty() || QueryNF.State() != dsBrowse)
        return;
    const kv::ChaveEntradaPedido chave{QueryNF.FieldByName(QStringLiteral("nfnum"))->AsInteger(),
                                       QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString().trimmed(),
                                       QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger(),
                                       QueryNF.FieldByName(QStringLiteral("nfempparcod"))->AsInteger()};
    const QString status = QueryNF.FieldByName(QStringLiteral("nfsta"))->AsString().trimmed();
    if (status == QLatin1String("NA")) {
        if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), 1) != mrYes)
            return;
    } else {
        const QString recusa = kv::ConfereExclusaoAtualizada(status, FuncionarioUsuario().toInt());
        if (!recusa.isEmpty()) {
            Mensagem(recusa, 4);
            return;
        }
        if (Mensagem(QStringLiteral("Nota já atualizada!\nTem certeza que deseja excluir esta nota fiscal?"), 1) != mrYes)
            return;
        const QString estoque = kv::ConfereEstoqueExclusaoPedido(chave, m_operacao);
        if (!estoque.isEmpty()) {
            Mensagem(estoque, 4);
            return;
        }
    }
    if (QueryNF.FieldByName(QStringLiteral("nf_p_form"))->AsString().trimmed() != QLatin1String("N")) {
        Mensagem(QStringLiteral("Não é possível excluir uma nota impressa em próprio formulário nessa rotina."), 4);
        return;
    }
    try {
        // The order number, or 0 when none is shown, goes with the key so the delete can reach the
        // order as well.
        kv::ExcluiEntradaPedido(chave, EditPed->Text().trimmed().isEmpty() ? 0 : StrToInt(EditPed->Text().trimmed()));
    } catch (const Exception &e) {
        Mensagem(QStringLiteral("Ocorreu erro ao tentar excluir nota.\n") + e.Message(), 4);
        return;
    }
    Mensagem(QStringLiteral("Nota Excluída."), 8);
    QueryPC.Close();
    QueryPCI.Close();
    EditPed->SetText(QString());
    abreDaNota(0, QString(), 0, 0);
    Lotes = {};
    DsNFStateChange();
}
