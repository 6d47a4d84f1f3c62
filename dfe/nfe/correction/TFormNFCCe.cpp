/*
 * Screen for entering and saving an electronic correction letter for a goods invoice (TFormNFCCe)
 * or a service note (TFormNFCCeServ). Both subclasses only set names and captions; the shared base
 * picks its SQL, grid columns and CST controls from the note type passed to its constructor. New
 * starts a letter: the chosen note is reloaded, its current texts and last letter are loaded
 * through the kv::nfe routines and shown as current/new pairs, and QueryNota is put into edit
 * mode, which is the state every button and new-value field keys on. Item corrections are typed
 * into computed columns of QueryItens. Save reads the screen back into a DadosCarta, drops the
 * cached note edit and hands the data to GravaCarta, which does all the writing.
 */
#include "dfe/nfe/correction/TFormNFCCe.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasData.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <exception>

using kv::nfe::DadosCarta;
using kv::nfe::ItemCarta;
using kv::nfe::TipoNotaCarta;

// Single open instances; each destructor clears its own pointer only when it still points at that
// form.
TFormNFCCe *FormNFCCe = nullptr;
TFormNFCCeServ *FormNFCCeServ = nullptr;

namespace {

// Lookup queries for the item CFOP and CST fields; each pair is one query by code and one by
// description, and Provedor joins them.
const QString kCfopCodigo = QStringLiteral("select cfopdes from cfop where cfopcod= :0");
const QString kCfopBusca = QStringLiteral(
    "select cfopcod as Código, cast(cfopdes as varchar(254)) as Descrição from cfop "
    "where cast(cfopdes as varchar(254)) like :0 order by cfopdes");
const QString kCstCodigo = QStringLiteral("select cast(csttributacao as varchar(254)) as Descricao from cst where cstcod=:0");
const QString kCstBusca = QStringLiteral(
    "select cstcod as CST,cast(csttributacao as varchar(254)) AS Descricao from cst "
    "where csttributacao like :0 order by cstcod,csttributacao;");

// Builds the SQL callback for a TCriadorLookup. Kind 1 yields the by-code query and kind 2 the
// description search; any other kind leaves sql untouched. Both strings are captured by value, so
// the callback does not depend on the caller's variables.
TProvedorSQL Provedor(const QString &porCodigo, const QString &busca)
{
    return [porCodigo, busca](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = busca;
    };
}

// Order matters: ComboFreteAtual shows CIF at index 0 and FOB at 1. ComboFreteNovo puts a blank
// entry first, so its indices are blank 0, CIF 1, FOB 2 (see MostraDadosCarta).
const QStringList kFretes{QStringLiteral("CIF"), QStringLiteral("FOB")};

// "C" or "F" of a freight combo; empty for its blank entry.
QString LetraFrete(const TComboBox *combo)
{
    // First letter of the shown text: "CIF" gives "C", "FOB" gives "F", and the blank entry gives
    // an empty string, which the letter routines read as no freight correction.
    return combo->Text().left(1);
}

} // namespace

// Builds every control in code. m_mercadoria decides the note SQL prefixes, the item query, the
// grid columns, whether the emission/exit date fields exist and whether the CST controls exist.
// Controls that a service note lacks stay null, so later code must test them before use.
TFormCartaCorrecao::TFormCartaCorrecao(TipoNotaCarta tipo, QWidget *parent)
    : TFormBase(parent), m_tipo(tipo), m_mercadoria(tipo == TipoNotaCarta::Mercadoria)
{
    SetKeyPreview(true);
    resize(760, 560);

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetColor(clGray);
    PanelTitulo->SetHeight(30);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    ToolBar1->AddSeparator();
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(53, 36);

    // Cached updates keep edits to the note row local. The save cancels them and never applies
    // them.
    QueryNota.SetName(QStringLiteral("QueryNota"));
    QueryNota.SetDatabase(vuzov);
    QueryNota.SetCachedUpdates(true);
    QueryNota.SQL.SetText(SqlNota());
    DsNota.SetDataSet(&QueryNota);
    DsNota.AutoEdit = false;

    QueryItens.SetName(QStringLiteral("QueryItens"));
    QueryItens.SetDatabase(vuzov);
    QueryItens.SetCachedUpdates(true);
    // The new values live only in these computed columns until the save;
    // the item rows themselves are never applied from here.
    QueryItens.SQL.SetText(
        m_mercadoria
            ? QStringLiteral("select nfi.*, cast(null as integer) as cfop_novo, cast('' as varchar(4)) as cst_novo, "
                             "nficstcod as cst_atual, nficfopcod as cfop_atual, proref, prodes "
                             "from nfi left join pro on procod = nfiprocod "
                             "left join uve on uveprocod = nfiprocod and uvecod = nfiuvecod "
                             "where nfinfcod = :0 order by nfiprocod, nfiuvecod")
            : QStringLiteral("select servi.*, cast(null as integer) as cfop_novo, servicfopcod as cfop_atual, "
                             "proservref, proservdes "
                             "from servi left join proserv on proservcod = serviproservcod "
                             "where serviservcod = :0 order by serviproservcod"));
    DsItens.SetDataSet(&QueryItens);
    DsItens.AutoEdit = false;

    auto rotulo = [](QWidget *pai, const QString &texto, int x, int y, int largura) {
        auto *l = new TLabel(pai, texto);
        l->SetBounds(x, y, largura, 16);
        return l;
    };
    auto edit = [&](QWidget *pai, const char *nome, const QString &titulo, int x, int y, int largura) {
        rotulo(pai, titulo, x, y, largura);
        auto *e = new TEdit(pai);
        e->SetName(QLatin1String(nome));
        e->SetBounds(x, y + 16, largura, 22);
        return e;
    };
    auto dbedit = [&](QWidget *pai, const char *nome, const QString &titulo, const QString &campo,
                      TDataSource *fonte, int x, int y, int largura) {
        rotulo(pai, titulo, x, y, largura);
        auto *e = new TDBEdit(pai);
        e->SetName(QLatin1String(nome));
        e->SetDataSource(fonte);
        e->SetDataField(campo);
        e->SetBounds(x, y + 16, largura, 22);
        return e;
    };

    GroupBoxCabecalho = new TGroupBox(this);
    GroupBoxCabecalho->SetName(QStringLiteral("GroupBoxCabecalho"));
    GroupBoxCabecalho->SetCaption(QStringLiteral("Cabeçalho"));
    GroupBoxCabecalho->SetAlign(alTop);
    GroupBoxCabecalho->SetHeight(110);
    EditCNPJ = edit(GroupBoxCabecalho, "EditCNPJ", QStringLiteral("CNPJ/CPF"), 8, 16, 140);
    EditParDes = edit(GroupBoxCabecalho, "EditParDes", QStringLiteral("Razão"), 156, 16, 330);
    // Goods columns start with "nf" and service columns with "servnf", so "num" gives nfnum or
    // servnfnum.
    const QString p = m_mercadoria ? QStringLiteral("nf") : QStringLiteral("servnf");
    DBEditNum = dbedit(GroupBoxCabecalho, "DBEditNum", QStringLiteral("Número"), p + QStringLiteral("num"), &DsNota,
                       494, 16, 80);
    DBEditSerie = dbedit(GroupBoxCabecalho, "DBEditSerie", QStringLiteral("Série"), p + QStringLiteral("serie"),
                         &DsNota, 582, 16, 50);
    DBEditLancamento = dbedit(GroupBoxCabecalho, "DBEditLancamento", QStringLiteral("Lançamento"),
                              m_mercadoria ? QStringLiteral("nfcadhorario") : QStringLiteral("servcadhorario"),
                              &DsNota, 8, 58, 140);
    // Service notes have no emission or exit date, so these stay null. The read-only loop below
    // and DBEditSaidaExit both skip them.
    DBEditEmissao = nullptr;
    DBEditSaida = nullptr;
    if (m_mercadoria) {
        DBEditEmissao = dbedit(GroupBoxCabecalho, "DBEditEmissao", QStringLiteral("Emissão"),
                               QStringLiteral("nfdtemi"), &DsNota, 156, 58, 140);
        DBEditSaida = dbedit(GroupBoxCabecalho, "DBEditSaida", QStringLiteral("Saída"), QStringLiteral("nfdtsai"),
                             &DsNota, 304, 58, 140);
    }
    DBEditOp = dbedit(GroupBoxCabecalho, "DBEditOp", QStringLiteral("Operação"),
                      m_mercadoria ? QStringLiteral("nfopnfcod") : QStringLiteral("servopnfcod"), &DsNota, 452, 58,
                      60);
    EditOpDes = edit(GroupBoxCabecalho, "EditOpDes", QString(), 516, 58, 220);
    // The three partner/operation edits only display what NotaAfterScroll fills in.
    for (QWidget *w : {static_cast<QWidget *>(EditCNPJ), static_cast<QWidget *>(EditParDes),
                       static_cast<QWidget *>(EditOpDes)})
        static_cast<TEdit *>(w)->SetReadOnly(true);
    for (TDBEdit *e : {DBEditNum, DBEditSerie, DBEditLancamento, DBEditEmissao, DBEditSaida, DBEditOp})
        if (e)
            e->SetReadOnly(true);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabSheetNota = new TTabSheet(PageControl1);
    TabSheetNota->SetName(QStringLiteral("TabSheetNota"));
    TabSheetItens = new TTabSheet(PageControl1);
    TabSheetItens->SetName(QStringLiteral("TabSheetItens"));

    rotulo(TabSheetNota, QStringLiteral("Atual"), 100, 4, 200);
    rotulo(TabSheetNota, QStringLiteral("Novo"), 420, 4, 200);
    // One row of the first tab: a read-only current text on the left and an editable new text on
    // the right, with the shared enter/exit handlers.
    auto par = [&](const char *nomeAtual, const char *nomeNovo, const QString &titulo, int y, TEdit *&atual,
                   TEdit *&novo) {
        rotulo(TabSheetNota, titulo, 8, y + 3, 90);
        atual = new TEdit(TabSheetNota);
        atual->SetName(QLatin1String(nomeAtual));
        atual->SetBounds(100, y, 310, 22);
        atual->SetReadOnly(true);
        novo = new TEdit(TabSheetNota);
        novo->SetName(QLatin1String(nomeNovo));
        novo->SetBounds(420, y, 310, 22);
        novo->OnEnter = [](TObject *s) { EntraCampo(s); };
        novo->OnExit = [](TObject *s) { SaiCampo(s); };
    };
    par("EditRazaoAtual", "EditRazaoNova", QStringLiteral("Razão"), 22, EditRazaoAtual, EditRazaoNova);
    par("EditFantasiaAtual", "EditFantasiaNova", QStringLiteral("Fantasia"), 48, EditFantasiaAtual,
        EditFantasiaNova);
    par("EditEnderecoAtual", "EditEnderecoNovo", QStringLiteral("Endereço"), 74, EditEnderecoAtual,
        EditEnderecoNovo);
    par("EditBairroAtual", "EditBairroNovo", QStringLiteral("Bairro"), 100, EditBairroAtual, EditBairroNovo);
    par("EditFoneAtual", "EditFoneNovo", QStringLiteral("Fone"), 126, EditFoneAtual, EditFoneNovo);
    par("EditCEPAtual", "EditCEPNovo", QStringLiteral("CEP"), 152, EditCEPAtual, EditCEPNovo);
    rotulo(TabSheetNota, QStringLiteral("Tipo de Frete"), 8, 181, 90);
    ComboFreteAtual = new TComboBox(TabSheetNota);
    ComboFreteAtual->SetName(QStringLiteral("ComboFreteAtual"));
    ComboFreteAtual->SetItems(kFretes);
    ComboFreteAtual->SetBounds(100, 178, 100, 22);
    ComboFreteAtual->SetEnabled(false);
    ComboFreteNovo = new TComboBox(TabSheetNota);
    ComboFreteNovo->SetName(QStringLiteral("ComboFreteNovo"));
    // The leading empty entry is how "no freight correction" is chosen.
    ComboFreteNovo->SetItems(QStringList{QString()} + kFretes);
    ComboFreteNovo->SetBounds(420, 178, 100, 22);
    rotulo(TabSheetNota, QStringLiteral("Observação"), 8, 206, 90);
    MemoObsAtual = new TMemo(TabSheetNota);
    MemoObsAtual->SetName(QStringLiteral("MemoObsAtual"));
    MemoObsAtual->SetBounds(100, 206, 310, 110);
    MemoObsNova = new TMemo(TabSheetNota);
    MemoObsNova->SetName(QStringLiteral("MemoObsNova"));
    MemoObsNova->SetBounds(420, 206, 310, 110);

    DBGridItens = new TDBGrid(TabSheetItens);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetBounds(4, 4, 730, 220);
    DBGridItens->SetReadOnly(true);
    DBGridItens->SetDataSource(&DsItens);
    auto coluna = [this](const QString &campo, const QString &titulo, int largura) {
        TColumn *c = DBGridItens->AddColumn(campo);
        c->Title()->SetCaption(titulo);
        c->SetWidth(largura);
    };
    if (m_mercadoria) {
        coluna(QStringLiteral("nfiprocod"), QStringLiteral("Código"), 60);
        // The item's own packaging.
        coluna(QStringLiteral("nfiuvecod"), QStringLiteral("Embalagem"), 70);
        coluna(QStringLiteral("proref"), QStringLiteral("Referência"), 90);
        coluna(QStringLiteral("prodes"), QStringLiteral("Descrição"), 260);
        coluna(QStringLiteral("nfiqtde"), QStringLiteral("Qtde"), 60);
        coluna(QStringLiteral("nfiuvemult"), QStringLiteral("Mult"), 50);
        coluna(QStringLiteral("nfivl"), QStringLiteral("Total"), 80);
    } else {
        coluna(QStringLiteral("serviproservcod"), QStringLiteral("Código"), 60);
        coluna(QStringLiteral("proservref"), QStringLiteral("Referência"), 90);
        coluna(QStringLiteral("proservdes"), QStringLiteral("Descrição"), 300);
        coluna(QStringLiteral("serviqtde"), QStringLiteral("Qtde"), 60);
        coluna(QStringLiteral("servivltotal"), QStringLiteral("Total"), 80);
    }
    // The current CFOP is shown for reference only. The new CFOP is bound to the computed
    // cfop_novo column, so typing never touches nficfopcod or servicfopcod.
    DBEditCFOPAtual = dbedit(TabSheetItens, "DBEditCFOPAtual", QStringLiteral("CFOP Atual"),
                             QStringLiteral("cfop_atual"), &DsItens, 4, 232, 80);
    DBEditCFOPAtual->SetReadOnly(true);
    DBEditCFOPNovo = dbedit(TabSheetItens, "DBEditCFOPNovo", QStringLiteral("Novo CFOP"), QStringLiteral("cfop_novo"),
                            &DsItens, 100, 232, 80);
    bbCFOP = new TButton(TabSheetItens, QStringLiteral("..."));
    bbCFOP->SetName(QStringLiteral("bbCFOP"));
    bbCFOP->SetBounds(182, 248, 22, 22);
    EditCFOPDes = edit(TabSheetItens, "EditCFOPDes", QString(), 208, 232, 300);
    EditCFOPDes->SetReadOnly(true);
    // Goods only: service items have no CST, so these stay null and are tested before each use.
    DBEditCSTAtual = nullptr;
    DBEditCSTNovo = nullptr;
    bbCST = nullptr;
    EditCSTDes = nullptr;
    if (m_mercadoria) {
        DBEditCSTAtual = dbedit(TabSheetItens, "DBEditCSTAtual", QStringLiteral("CST ICMS Atual"),
                                QStringLiteral("cst_atual"), &DsItens, 4, 276, 80);
        DBEditCSTAtual->SetReadOnly(true);
        DBEditCSTNovo = dbedit(TabSheetItens, "DBEditCSTNovo", QStringLiteral("Novo CST ICMS"),
                               QStringLiteral("cst_novo"), &DsItens, 100, 276, 80);
        bbCST = new TButton(TabSheetItens, QStringLiteral("..."));
        bbCST->SetName(QStringLiteral("bbCST"));
        bbCST->SetBounds(182, 292, 22, 22);
        EditCSTDes = edit(TabSheetItens, "EditCSTDes", QString(), 208, 276, 300);
        EditCSTDes->SetReadOnly(true);
    }

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    if (DBEditSaida)
        DBEditSaida->OnExit = [this](TObject *s) { DBEditSaidaExit(s); };
    // Every edit/browse change of the note re-runs HabilitaEdicao, so QueryNota.Edit() and
    // Cancel() alone switch the whole screen between entering and viewing.
    DsNota.OnStateChange = [this](TDataSource *) { HabilitaEdicao(); };
    QueryNota.AfterScroll = [this](TDataSet *) { NotaAfterScroll(); };
    QueryItens.AfterScroll = [this](TDataSet *) { ItensAfterScroll(); };
}

TFormCartaCorrecao::~TFormCartaCorrecao() = default;

QString TFormCartaCorrecao::SqlNota() const
{
    // A service note with status 'EX' opens as an empty dataset, which NotaAtual then reports as
    // 0.
    return m_mercadoria ? QStringLiteral("select * from nf where nfcod = :0")
                        : QStringLiteral("select * from serv where servcod = :0 and coalesce(servsta, '') <> 'EX'");
}

QString TFormCartaCorrecao::SqlBusca(bool novo) const
{
    // The company comes from the session, never from typed text.
    const QString empresa = QString::number(CodigoEmpresa);
    // Goods search: the typed text is matched against the number as text. Only notes with
    // nftipoemissao 'P', of the session's company, whose operation has opnfesp 'NF' and a status
    // other than 'G' are listed. The goods query is the same for New and Search.
    if (m_mercadoria)
        return QStringLiteral("select nfcod, nfnum, nfserie, nfparcod, pardes as Razao, nfcadhorario, nfvl "
                              "from nf join par on parcod = nfparcod join opnf on opnfcod = nfopnfcod "
                              "where cast(nfnum as varchar(254)) like :0 and nftipoemissao = 'P' "
                              "and nfempparcod = %1 and coalesce(opnfsta, '') <> 'G' and opnfesp = 'NF' "
                              "order by nfnum")
            .arg(empresa);
    // Service search. For New (novo=true), only notes with servsta 'FT' are listed and the partner
    // column is titled Cliente. %3 sits right before "and", so "and servsta = 'FT' " ends with its
    // own space. With company 5 it gives "servempparcod = 5 and servsta = 'FT' and cast(...", and
    // without the filter "servempparcod = 5 and cast(...".
    return QStringLiteral("select servcod, servnfnum, servnfserie, servcliparcod, pardes as %1, servcadhorario, "
                          "servvltotal from serv join opnf on opnfcod = servopnfcod "
                          "join par on parcod = servcliparcod "
                          "where servempparcod = %2 %3and cast(servnfnum as varchar(254)) like :0 "
                          "order by servnfnum")
        .arg(novo ? QStringLiteral("Cliente") : QStringLiteral("Razao"), empresa,
             novo ? QStringLiteral("and servsta = 'FT' ") : QString());
}

bool TFormCartaCorrecao::Editando() const
{
    // Editing the note row is the one flag for "a letter is being entered".
    return QueryNota.State() == dsEdit || QueryNota.State() == dsInsert;
}

int TFormCartaCorrecao::NotaAtual() const
{
    // 0 means no note: the dataset is closed or empty. Otherwise the code is the first column of
    // the select * row, nfcod or servcod.
    if (!QueryNota.Active() || QueryNota.IsEmpty())
        return 0;
    return QueryNota.Fields()[0]->AsInteger();
}

void TFormCartaCorrecao::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    PageControl1->SetActivePageIndex(0);
    // Both lookups resolve a typed code to its description into the read-only edit beside it, and
    // the "..." button opens the description search.
    auto *cfop = new TCriadorLookup(DBEditCFOPNovo, {EditCFOPDes}, bbCFOP, Provedor(kCfopCodigo, kCfopBusca));
    cfop->PorCodigo = true;
    if (DBEditCSTNovo) {
        auto *cst = new TCriadorLookup(DBEditCSTNovo, {EditCSTDes}, bbCST, Provedor(kCstCodigo, kCstBusca));
        cst->PorCodigo = true;
    }
    // Entering a new-value field of an item starts editing its row.
    for (TDBEdit *e : {DBEditCFOPNovo, DBEditCSTNovo}) {
        if (!e)
            continue;
        // Any handler already set on the field is kept and still runs after the row is put into
        // edit.
        const auto anterior = e->OnEnter;
        e->OnEnter = [this, anterior](TObject *s) {
            // Rows are only edited while the note is in edit mode and the item cursor is browsing,
            // so entering the field twice does not call Edit on a row that is already being
            // edited.
            if (Editando() && QueryItens.Active() && !QueryItens.IsEmpty() && QueryItens.State() == dsBrowse)
                QueryItens.Edit();
            if (anterior)
                anterior(s);
        };
    }
}

void TFormCartaCorrecao::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsNota);
    HabilitaEdicao();
}

void TFormCartaCorrecao::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The items dataset is closed here as well, because FechaForm is given only QueryNota.
    FechaForm(this, &QueryNota);
    QueryItens.Close();
    TFormBase::FormClose(Sender, Action);
    // The form deletes itself on close, and its destructor clears the global pointer so the next
    // open creates a new form.
    Action = caFree;
}

void TFormCartaCorrecao::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // Esc first cancels a letter being entered (after asking) and only
    // otherwise closes the screen.
    if (Key != VK_ESCAPE)
        TFormBase::FormKeyDown(Sender, Key, Shift);
    TeclaForm(&DsNota, Key, nullptr, this);
}

void TFormCartaCorrecao::HabilitaEdicao()
{
    // The shared helper sets the buttons first, and the lines after it override them for this
    // screen's own rules.
    HabilitaBotoes(&DsNota, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = Editando();
    // Entering a letter locks New, Search and Exit and unlocks Save. Esc or a save leaves edit
    // mode and reverses this.
    tbNovo->SetEnabled(!editando && PodeIncluir);
    tbBuscar->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
    tbGravar->SetEnabled(editando);
    // Print only needs a note on screen, not a letter being entered.
    tbImprimir->SetEnabled(NotaAtual() > 0);
    for (TEdit *e : {EditEnderecoNovo, EditBairroNovo, EditFoneNovo, EditCEPNovo})
        e->SetReadOnly(!editando);
    ComboFreteNovo->SetEnabled(editando);
    bbCFOP->SetEnabled(editando);
    if (bbCST)
        bbCST->SetEnabled(editando);
    // With AutoEdit the grid's data source can put item rows into edit on its own while a letter
    // is entered, and it stays read-only otherwise.
    DsItens.AutoEdit = editando;
    DBEditCFOPNovo->SetReadOnly(!editando);
    if (DBEditCSTNovo)
        DBEditCSTNovo->SetReadOnly(!editando);
}

void TFormCartaCorrecao::NotaAfterScroll()
{
    // Fills the CNPJ, name and operation edits for the note now shown, then reopens the items for
    // that note. With code 0 the screen is refreshed for "no note".
    const int nota = NotaAtual();
    if (m_mercadoria)
        PreencheControles(QStringLiteral("select (select parcnpjcpf from par where parcod=nfparcod) as cnpj,"
                                         "(select pardes from par where parcod=nfparcod) as pardes,"
                                         "(select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                                         "varchar(254)) from opnf where opnfcod=nfopnfcod) as opnfdes "
                                         "from nf where nfcod = :0"),
                          nota, {EditCNPJ, EditParDes, EditOpDes});
    else
        PreencheControles(QStringLiteral("select parcnpjcpf, pardes, "
                                         "cast(opnfdes||' - '||cast(opnfsta as varchar(2)) as varchar(254)) "
                                         "from serv left join par on parcod = servcliparcod "
                                         "left join opnf on opnfcod = servopnfcod where servcod = :0"),
                          nota, {EditCNPJ, EditParDes, EditOpDes});
    // The item query must be closed before its parameter changes and reopened after, or the grid
    // would keep showing the previous note's items.
    QueryItens.Close();
    QueryItens.Params[0].SetValue(nota);
    QueryItens.Open();
    HabilitaEdicao();
}

void TFormCartaCorrecao::ItensAfterScroll()
{
    // Shows the descriptions of the new CFOP and CST of the current item row. A CFOP of 0 or less
    // and an empty CST both mean no correction, so the description is blanked and no query is run.
    const int cfop = QueryItens.FieldByName(QStringLiteral("cfop_novo"))->AsInteger();
    EditCFOPDes->SetText(cfop > 0 ? RetornaValor(QStringLiteral("select cfopdes from cfop where cfopcod = :0"), cfop)
                                        .toString()
                                  : QString());
    if (EditCSTDes) {
        const QString cst = QueryItens.FieldByName(QStringLiteral("cst_novo"))->AsString();
        EditCSTDes->SetText(cst.isEmpty() ? QString() : RetornaValor(kCstCodigo, cst).toString());
    }
}

void TFormCartaCorrecao::MostraNota(int codigo)
{
    // Reopening with a new code re-runs the note query. Its AfterScroll reloads partner data and
    // items.
    QueryNota.Close();
    QueryNota.Params[0].SetValue(codigo);
    QueryNota.Open();
    if (QueryNota.IsEmpty())
        NotaAfterScroll();  // a note the dataset refuses empties the screen
}

void TFormCartaCorrecao::tbBuscarClick(TObject *)
{
    // Only the note shown changes; the texts of the first tab stay.
    Pesquisa(SqlBusca(false), &DsNota, nullptr, true);
}

void TFormCartaCorrecao::tbNovoClick(TObject *)
{
    // The chosen row reloads the note; a cancelled dialog changes nothing.
    if (!Pesquisa(SqlBusca(true), &DsNota, nullptr, true))
        return;
    // The dialog has already moved the dataset to the chosen note. IniciaCarta reloads it by that
    // code.
    IniciaCarta(NotaAtual());
}

void TFormCartaCorrecao::IniciaCarta(int codigo)
{
    // Read afresh: a letter saved a moment ago changed the note's items.
    MostraNota(codigo);
    // Stops when the note was not found or was refused (for example a service note with status
    // 'EX').
    if (NotaAtual() <= 0)
        return;
    // Order matters. The current texts come first. The items are then read from the freshly opened
    // grid, so they carry the grid's order. CarregaUltimaCarta clears the new values and lays the
    // last letter over them. The result is written back to the screen, and only then does Edit
    // switch the screen into entering mode.
    DadosCarta d;
    d.tipo = m_tipo;
    d.notaCod = codigo;
    kv::nfe::CarregaValoresAtuais(d);
    d.itens = LeDadosCarta().itens;
    kv::nfe::CarregaUltimaCarta(d);
    MostraDadosCarta(d);
    QueryNota.Edit();
}

void TFormCartaCorrecao::MostraDadosCarta(const DadosCarta &d)
{
    const auto &c = d.cabecalho;
    // pares and campos are matched by index, so both arrays must list their fields in the same
    // order.
    const std::pair<TEdit *, TEdit *> pares[] = {
        {EditEnderecoAtual, EditEnderecoNovo}, {EditBairroAtual, EditBairroNovo}, {EditCEPAtual, EditCEPNovo},
        {EditFoneAtual, EditFoneNovo},         {EditRazaoAtual, EditRazaoNova},   {EditFantasiaAtual, EditFantasiaNova},
    };
    const kv::nfe::ParCampo campos[] = {c.endereco, c.bairro, c.cep, c.fone, c.razao, c.fantasia};
    for (size_t i = 0; i < std::size(pares); ++i) {
        pares[i].first->SetText(campos[i].atual);
        pares[i].second->SetText(campos[i].novo);
    }
    MemoObsAtual->SetText(c.obs.atual);
    MemoObsNova->SetText(c.obs.novo);
    // Any freight letter other than "C" shows as FOB in the current combo. The new combo maps "C"
    // to 1, "F" to 2 and everything else, including empty, to the blank entry 0.
    ComboFreteAtual->SetItemIndex(c.freteAtual == QLatin1String("C") ? 0 : 1);
    ComboFreteNovo->SetItemIndex(c.freteNovo == QLatin1String("C") ? 1 : c.freteNovo == QLatin1String("F") ? 2 : 0);

    // Item rows follow the vector's order (the dataset's own).
    QueryItens.DisableControls();
    QueryItens.First();
    for (const ItemCarta &i : d.itens) {
        if (QueryItens.Eof())
            break;
        QueryItens.Edit();
        QueryItens.FieldByName(QStringLiteral("cfop_atual"))->SetAsInteger(i.cfopAtual);
        // A new CFOP of 0 or less clears the column, so the grid shows it empty rather than 0.
        if (i.cfopNovo > 0)
            QueryItens.FieldByName(QStringLiteral("cfop_novo"))->SetAsInteger(i.cfopNovo);
        else
            QueryItens.FieldByName(QStringLiteral("cfop_novo"))->Clear();
        if (m_mercadoria) {
            QueryItens.FieldByName(QStringLiteral("cst_atual"))->SetAsString(i.cstAtual);
            QueryItens.FieldByName(QStringLiteral("cst_novo"))->SetAsString(i.cstNovo);
        }
        QueryItens.Post();
        QueryItens.Next();
    }
    // The cursor is returned to the first row. Because controls were detached, the description
    // edits are refreshed by hand.
    QueryItens.First();
    QueryItens.EnableControls();
    ItensAfterScroll();
}

// Reads both tabs back into a DadosCarta. parceiro and cliente are left at their defaults, and
// callers that save must fill them with LeParceiroNota. With the items closed, only the header is
// returned.
DadosCarta TFormCartaCorrecao::LeDadosCarta()
{
    DadosCarta d;
    d.tipo = m_tipo;
    d.notaCod = NotaAtual();
    auto &c = d.cabecalho;
    c.endereco = {EditEnderecoAtual->Text(), EditEnderecoNovo->Text()};
    c.bairro = {EditBairroAtual->Text(), EditBairroNovo->Text()};
    c.cep = {EditCEPAtual->Text(), EditCEPNovo->Text()};
    c.fone = {EditFoneAtual->Text(), EditFoneNovo->Text()};
    c.razao = {EditRazaoAtual->Text(), EditRazaoNova->Text()};
    c.fantasia = {EditFantasiaAtual->Text(), EditFantasiaNova->Text()};
    c.obs = {MemoObsAtual->Text(), MemoObsNova->Text()};
    c.freteAtual = LetraFrete(ComboFreteAtual);
    c.freteNovo = LetraFrete(ComboFreteNovo);
    if (!QueryItens.Active())
        return d;
    // Posts the row being typed so its last value is included in what is read.
    if (QueryItens.State() == dsEdit)
        QueryItens.Post();
    const QString produto = m_mercadoria ? QStringLiteral("nfiprocod") : QStringLiteral("serviproservcod");
    for (QueryItens.First(); !QueryItens.Eof(); QueryItens.Next()) {
        ItemCarta i;
        i.procod = QueryItens.FieldByName(produto)->AsInteger();
        i.cfopAtual = QueryItens.FieldByName(QStringLiteral("cfop_atual"))->AsInteger();
        i.cfopNovo = QueryItens.FieldByName(QStringLiteral("cfop_novo"))->AsInteger();
        if (m_mercadoria) {
            i.uvecod = QueryItens.FieldByName(QStringLiteral("nfiuvecod"))->AsInteger();
            i.cstAtual = QueryItens.FieldByName(QStringLiteral("cst_atual"))->AsString();
            i.cstNovo = QueryItens.FieldByName(QStringLiteral("cst_novo"))->AsString();
        }
        d.itens.push_back(i);
    }
    // Leaves the item cursor on the first row, as the loop left it at the end.
    QueryItens.First();
    return d;
}

bool TFormCartaCorrecao::ConfereAntesDeGravar()
{
    // Only the operation code is checked for service notes. Goods notes also get the exit-date
    // warnings below.
    const QString op = m_mercadoria ? QStringLiteral("nfopnfcod") : QStringLiteral("servopnfcod");
    if (QueryNota.FieldByName(op)->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Informe a operação da nota fiscal."), 4);
        return false;
    }
    if (!m_mercadoria)
        return true;
    TField *emissao = QueryNota.FieldByName(QStringLiteral("nfdtemi"));
    TField *saida = QueryNota.FieldByName(QStringLiteral("nfdtsai"));
    if (emissao->IsNull() || saida->IsNull())
        return true;
    // Days between emission and exit, counting the time of day (86,400,000 ms per day). For
    // example, 00:00 on day 1 to 12:00 on day 5 is 4.5 days, which asks the three-day question. 11
    // days or more asks the ten-day question. Up to exactly 3 days passes silently, as does either
    // date being empty. Answering anything but Yes stops the save.
    const double dias = emissao->AsDateTime().msecsTo(saida->AsDateTime()) / 86400000.0;
    if (dias <= 3)
        return true;
    if (dias >= 11)
        return Mensagem(QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! "
                                       "Deseja lançar mesmo assim?"),
                        16) == mrYes;
    return Mensagem(QStringLiteral("A data de saída pode estar errada. Ela supera em três dias a data de emissão. "
                                   "Deseja continuar?"),
                    16) == mrYes;
}

void TFormCartaCorrecao::tbGravarClick(TObject *)
{
    if (!Editando())
        return;
    // Asking first means a refusal leaves the letter in edit mode, unchanged.
    if (Mensagem(QStringLiteral("Tem certeza que deseja salvar essa carta de correção?"), 16) != mrYes)
        return;
    if (!ConfereAntesDeGravar())
        return;
    // The screen is read before the cancel, while the typed values are still in the datasets.
    const DadosCarta lidos = LeDadosCarta();
    // The note's row is only the screen's state: the save writes the
    // corrections itself, so the cached edit is dropped, not applied.
    QueryNota.Cancel();
    QueryNota.CancelUpdates();
    try {
        DadosCarta d = lidos;
        // The partner and customer flag are not on the screen, so they are looked up before the
        // save.
        kv::nfe::LeParceiroNota(d);
        kv::nfe::GravaCarta(d);
    } catch (const std::exception &e) {
        // Nothing was written: the letter stays open as typed, and the next
        // "Gravar" saves it as a first save would.
        QueryNota.Edit();
        HabilitaEdicao();
        Mensagem(QString::fromUtf8(e.what()), 4);
        return;
    }
    Mensagem(QStringLiteral("Carta de Correção salva com sucesso."), 8);
    // After a successful save the note is out of edit mode, so Save is disabled and New is
    // available for the next letter.
    HabilitaEdicao();
}

void TFormCartaCorrecao::tbImprimirClick(TObject *)
{
    const int nota = NotaAtual();
    if (nota <= 0)
        return;
    try {
        kv::nfe::ImprimeCarta(m_tipo, nota);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
    }
}

void TFormCartaCorrecao::tbSairClick(TObject *)
{
    Close();
}

void TFormCartaCorrecao::DBEditSaidaExit(TObject *)
{
    // Goods only. It warns when the exit date is before the emission date or later than the
    // server's current date, then puts focus back on the field. The typed date itself is not
    // changed.
    if (!DBEditSaida || !QueryNota.Active() || QueryNota.IsEmpty())
        return;
    TField *emissao = QueryNota.FieldByName(QStringLiteral("nfdtemi"));
    TField *saida = QueryNota.FieldByName(QStringLiteral("nfdtsai"));
    if (emissao->IsNull() || saida->IsNull())
        return;
    QString aviso;
    if (kv::SaidaAntesDaEmissao(emissao->AsDateTime(), saida->AsDateTime()))
        aviso = QStringLiteral("A data de saída não pode ser anterior à data de emissão.");
    else if (kv::DataPosteriorAoDia(saida->AsDateTime(), DataHoraServidor()))
        aviso = QStringLiteral("A data de saída não pode ser posterior à data atual.");
    if (aviso.isEmpty())
        return;
    Mensagem(aviso, 4);
    DBEditSaida->SetFocus();
}

// Goods-invoice variant: the base does all the work, and this only names the form and captions the
// title and tabs.
TFormNFCCe::TFormNFCCe(QWidget *parent) : TFormCartaCorrecao(TipoNotaCarta::Mercadoria, parent)
{
    SetName(QStringLiteral("FormNFCCe"));
    SetCaption(QStringLiteral("Carta de Correção Eletrônica - NFCCe"));
    PanelTitulo->SetCaption(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA - NFCCE"));
    TabSheetNota->SetCaption(QStringLiteral("Alterações relacionadas com os dados da NF"));
    TabSheetItens->SetCaption(QStringLiteral("Alterações relacionadas com os dados dos ítens da NF"));
}

TFormNFCCe::~TFormNFCCe()
{
    if (FormNFCCe == this)
        FormNFCCe = nullptr;
}

// Service-note variant: same base with the service SQL, no date or CST controls, and its own
// captions.
TFormNFCCeServ::TFormNFCCeServ(QWidget *parent) : TFormCartaCorrecao(TipoNotaCarta::Servico, parent)
{
    SetName(QStringLiteral("FormNFCCeServ"));
    SetCaption(QStringLiteral("Carta de Correção Eletrônica  de Nota de Serviço - NFCCe"));
    PanelTitulo->SetCaption(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA NOTA DE SERVIÇO - NFCCE [V21.02.05.01]"));
    TabSheetNota->SetCaption(QStringLiteral("Alterações relacionadas com os dados do Serviço"));
    TabSheetItens->SetCaption(QStringLiteral("Alterações relacionadas com os dados dos ítens do Serviço"));
}

TFormNFCCeServ::~TFormNFCCeServ()
{
    if (FormNFCCeServ == this)
        FormNFCCeServ = nullptr;
}
