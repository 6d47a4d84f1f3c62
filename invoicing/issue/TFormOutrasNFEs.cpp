/*
 * Issues other outgoing invoices: a header in nf, items in nfi, an NF-e row in nfe and lots in
 * nfilote, each read into a cached-update query with its own update object. The item edits are
 * copied into m_itens->Painel before each item step and back after it, through itens(). Typing is
 * kept in a draft slot taken with the user and company codes, which another user may hold. The
 * slot is taken on show or on Novo and released on close. A save numbers the invoice, posts the
 * header and passes all four datasets to kv::GravaOutraNF; Duplicar copies a chosen invoice into a
 * new draft.
 */
#include "invoicing/issue/TFormOutrasNFEs.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/PainelEdits.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TRegistroWindows.h"
#include "core/TRelatorioJasper.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "invoicing/issue/GravacaoOutrasNFs.h"
#include "invoicing/issue/ItensOutrasNFs.h"
#include "invoicing/issue/RascunhoOutrasNFs.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVariantList>

#include <algorithm>

// The open instance, if any. The destructor clears it only while it still points to that form.
TFormOutrasNFEs *FormOutrasNFEs = nullptr;

namespace tformoutrasnfes {

using kv::PainelOutrasNFs;

// The columns of nf the screen writes, then those its update statements
// carry as they were read.
const char *const kColunasNF[] = {
    "nfcod", "nfempparcod", "nfparcod", "nfnum", "nfserie", "nfsta", "nfdtemi", "nfdtsai", "nfhrsai", "nfopnfcod",
    "nfespecie", "nftipoemissao", "nfmodelo", "nftipofrete", "nfvl", "nfvlpro", "nfbcicms", "nfvlicms", "nfvol",
    "nfobs", "nftranspcod", "nfveicod", "nf_conta_id", "nf_cc_id", "nfmuncod", "nfufsigla", "nfcadusuparcod",
    "nfcadhorario", "nfalthorario",
    "nfaltusuparcod", "nfpesobruto", "nfpesoliq", "nfnumvol", "nfpvcod", "nfplpgcod", "nftccod", "nfrcaparcod",
    "nfsupparcod", "nfrcaauxparcod", "nfcarcod", "nfcarcodorig", "nfordcar", "nfmotparcod", "nfconhecfretecod",
    "nfpccod", "nfdevolnum", "nfdevolserie", "nfmotivdevolnfcod"};

// The item columns the update statements write. montaDatasets sets the update key to invoice,
// product and packaging (nfinfcod, nfiprocod, nfiuvecod).
const char *const kColunasNFI[] = {
    "nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie", "nfinfcod", "nfiseq", "nficadusuparcod",
    "nficadhorario", "nfialtusuparcod", "nfialthorario", "nfiforparcod", "nfiprocod", "nfiuvecod", "nfiuvedes",
    "nfiuveun", "nfiuvemult", "nfiqtde", "nficustoreal", "nficustocompra", "nfivl", "nfivlunit", "nfivltabunit",
    "nfipvlunit", "nfipvltabunit", "nfivldesc", "nfivldespnrat", "nfivloutrasdesp", "nficfopcod", "nficstcod",
    "nfialiqicms", "nfivlpautaicms", "nfibcicms", "nfivlicms", "nficsosncod", "nfialiqcredsn", "nfivlcredicmssn",
    "nfibcfcp", "nfifcpaliqicms", "nfifcpvlqicms", "nfialiqicmsst", "nfivlpautaicmsst", "nfibcicmsst",
    "nfivlicmsst", "nfibcfcpst", "nfifcpaliqicmsst", "nfifcpvlqicmsst", "nficstipicod", "nfialiqipi",
    "nfivlpautaipi", "nfivlipi", "nficstpiscofinscod", "nfialiqpis", "nfivlpautapis", "nfivlpis", "nfialiqcofins",
    "nfivlpautacofins", "nfivlcofins", "nficbenef", "nficlasstribcod", "nfiibsaliqmun", "nfiibspercredmun",
    "nfiibsbcmun", "nfiibsvlmun", "nfiibsaliquf", "nfiibspercreduf", "nfiibsbcuf", "nfiibsvluf", "nficbsaliq",
    "nficbspercred", "nficbsbc", "nficbsvl", "nfiinfadprod", "nfipuvecod", "nfipuvedes", "nfipuveun",
    "nfipuvemult", "nfipqtde", "nfiuvenf"};

// The NF-e row's columns; its update key is the invoice code alone.
const char *const kColunasNFE[] = {"nfenfcod", "nfenfempparcod", "nfenfparcod", "nfenfnum", "nfenfserie",
                                   "nfecadusuparcod"};

// The lot rows' columns. Their update key adds the lot code to the invoice, product and packaging.
const char *const kColunasNFILote[] = {
    "nfilotenfempparcod", "nfilotenfparcod", "nfilotenfnum", "nfilotenfserie", "nfilotenfcod", "nfiloteprocod",
    "nfiloteuvecod", "nfiloteuvedes", "nfiloteuveun", "nfiloteuvemult", "nfilotelotecod", "nfiloteqtde",
    "nfilotepuvecod", "nfilotepuvedes", "nfilotepuveun", "nfilotepuvemult", "nfilotepqtde", "nfiloteuvenf",
    "nfilotecadusuparcod"};

// The item columns a duplicate copies from its source: the item as it was
// added, its values and taxes with it, so that the duplicate's totals are
// the sums of its items.
const char *const kColunasDuplicadas[] = {
    "nficadusuparcod", "nfinfparcod", "nfiforparcod", "nfiprocod", "nfiuvecod", "nfiuvedes", "nfiuveun",
    "nfiuvemult", "nficustoreal", "nficustocompra", "nfiqtde", "nfivl", "nfivlunit", "nfivltabunit", "nfipvlunit",
    "nfipvltabunit", "nfivldesc", "nfivldespnrat", "nfivloutrasdesp", "nficfopcod", "nficstcod", "nfialiqicms",
    "nfivlpautaicms", "nfibcicms", "nfivlicms", "nficsosncod", "nfialiqcredsn", "nfivlcredicmssn", "nfibcfcp",
    "nfifcpaliqicms", "nfifcpvlqicms", "nfialiqicmsst", "nfivlpautaicmsst", "nfibcicmsst", "nfivlicmsst",
    "nfibcfcpst", "nfifcpaliqicmsst", "nfifcpvlqicmsst", "nfialiqipi", "nfivlpautaipi", "nfivlipi",
    "nficstpiscofinscod", "nfialiqpis", "nfivlpautapis", "nfivlpis", "nfialiqcofins", "nfivlpautacofins",
    "nfivlcofins", "nficbenef", "nficlasstribcod", "nfiibsaliqmun", "nfiibspercredmun", "nfiibsbcmun",
    "nfiibsvlmun", "nfiibsaliquf", "nfiibspercreduf", "nfiibsbcuf", "nfiibsvluf", "nficbsaliq", "nficbspercred",
    "nficbsbc", "nficbsvl", "nfiinfadprod", "nfipuvecod", "nfipuvedes", "nfipuveun", "nfipuvemult", "nfipqtde",
    "nfiuvenf", "nfiseq"};

// The model combo's texts. The save and a duplicate keep only the first two characters ('55' or
// '01'), and carregaOperacao picks the second text for an operation whose status is 'G'.
const char *const kModelos[] = {"55 - NFe", "01 - Formulário"};
// The colour of the UF and Município labels while the exit-place group is enabled.
constexpr TColor kCorLocalSaida = 0xC08000;

// Two overloads: one for literal lists of names, and one for the fixed column tables, whose length
// the template takes from the array type.
QStringList lista(std::initializer_list<const char *> nomes)
{
    QStringList l;
    for (const char *n : nomes)
        l << QString::fromLatin1(n);
    return l;
}

template <std::size_t N>
QStringList lista(const char *const (&nomes)[N])
{
    QStringList l;
    for (const char *n : nomes)
        l << QString::fromLatin1(n);
    return l;
}

// True in edit or in insert; the screen uses it to mean that an invoice is being typed.
bool editando(const TDataSet &ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

// Shorthand for FieldByName with the Latin-1 column names used by the tables above.
TField *campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// A row of labelled fields laid out left to right: each field as wide as
// asked or as its label, whichever is wider.
struct Fileira {
    QWidget *pai;
    int x, y;

    // A label sits on the row's line and is sized to its text; the controls go 16 pixels below it.
    TLabel *rotulo(const QString &texto)
    {
        auto *l = new TLabel(pai, texto);
        l->SetBounds(x, y, l->sizeHint().width(), 16);
        return l;
    }
    // Places the control 16 pixels under the row's line at the width asked for, then moves x past
    // the wider of control and label plus a 4-pixel gap. A 40-wide field whose label measures 60
    // moves x by 64. With no text no label is made, and only the width counts.
    template <class Controle>
    Controle *coloca(Controle *c, const QString &texto, int largura)
    {
        int ocupa = largura;
        if (!texto.isEmpty())
            ocupa = std::max(largura, rotulo(texto)->Width());
        c->SetBounds(x, y + 16, largura, 22);
        x += ocupa + 4;
        return c;
    }
    // Read-only edits leave the tab order and take the hint colour, which marks them as shown
    // rather than typed.
    TEdit *edit(const char *nome, const QString &texto, int largura, bool leitura = false)
    {
        TEdit *e = kv::EditSimples(pai, nome, 0, 0, largura, leitura);
        if (leitura) {
            e->SetTabStop(false);
            e->SetColor(clInfoBk);
        }
        return coloca(e, texto, largura);
    }
    TDBEdit *dbedit(TDataSource *fonte, const char *nome, const char *dado, const QString &texto, int largura)
    {
        return coloca(kv::EditDoCampo(pai, fonte, nome, dado, 0, 0, largura), texto, largura);
    }
    // The button starts 4 pixels left of x, which is where the previous control ends, and takes 22
    // pixels.
    TBitBtn *botao(const char *nome)
    {
        TBitBtn *b = kv::BotaoBusca(pai, nome, x - 4, y + 16);
        x += 22;
        return b;
    }
    TComboBox *combo(const char *nome, const QString &texto, const QStringList &itens, int largura)
    {
        return coloca(kv::ComboLista(pai, nome, itens, 0, 0, largura), texto, largura);
    }
};

} // namespace tformoutrasnfes

TFormOutrasNFEs::TFormOutrasNFEs(QWidget *parent) : TFormBase(parent)
{
    using namespace tformoutrasnfes;
    SetName(QStringLiteral("FormOutrasNFEs"));
    SetCaption(QStringLiteral("Saída de Outras NFs"));
    SetKeyPreview(true);
    resize(1230, 730);

    PanelTitulo = new TPanel(this, kv::TituloOutrasNFs());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbEditar = new TToolButton(ToolBar1, QStringLiteral("tbEditar"), QStringLiteral("&Editar"),
                               QStringLiteral("Editar a nota fiscal"));
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Buscar"),
                                   QStringLiteral("Buscar nota fiscal"));
    tbDuplicar = new TToolButton(ToolBar1, QStringLiteral("tbDuplicar"), QStringLiteral("&Duplicar"),
                                 QStringLiteral("Duplicar a nota fiscal"));
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(80, 36);

    StatusBar1->AddPanel(150);
    StatusBar1->AddPanel(200);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabNotaFiscal = new TTabSheet(PageControl1, QStringLiteral("Nota Fiscal"));
    TabNotaFiscal->SetName(QStringLiteral("TabNotaFiscal"));

    // Order matters: the datasets must exist before ItensOutrasNFs receives them, and the controls
    // before the lookups and item wiring that refer to them.
    montaDatasets();
    m_itens = std::make_unique<kv::ItensOutrasNFs>(QueryNF, QueryNFI);
    montaCabecalho(TabNotaFiscal);
    montaItens(TabNotaFiscal);
    montaLookups();
    ligaItens();

    // Each change of the header's state refreshes the buttons and turns the item panel on or off.
    DsNF.OnStateChange = [this](TDataSource *s) { DsNFStateChange(s); };
    QueryNF.OnNewRecord = [this](TDataSet *d) { QueryNFNewRecord(d); };
    QueryNF.AfterInsert = [this](TDataSet *d) { QueryNFAfterInsert(d); };
    QueryNF.BeforePost = [this](TDataSet *d) { QueryNFBeforePost(d); };
    QueryNF.AfterScroll = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    QueryNF.AfterCancel = [this](TDataSet *d) { QueryNFAfterCancel(d); };

    VerificaPrivilegios(m_podeIncluir, m_podeAlterar, m_podeExcluir);
    // The search mode last used (Pro., Ref. or C.B.) is restored from the registry, and OnDestroy
    // writes it back; an empty entry gives 'Pro.'.
    bbPro->SetCaption(LeRegistro(QStringLiteral("nf_bbpro_Caption")).isEmpty()
                          ? QStringLiteral("Pro.")
                          : LeRegistro(QStringLiteral("nf_bbpro_Caption")));
    m_itens->ModoBusca = bbPro->Caption();
    // Fractional quantities are allowed only when the company's configuration reads 'S' after
    // trimming.
    m_itens->QuantidadeFracionada =
        RetornaValor(QStringLiteral("select conf_usa_qtde_frac from conf where confempparcod=:0"), CodigoEmpresa)
            .toString()
            .trimmed()
        == QLatin1String("S");
    EditValor->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    MemoObs->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
    // Editing and duplicating need a chosen invoice, so both start disabled, and the item panel
    // starts disabled too.
    tbEditar->SetEnabled(false);
    tbDuplicar->SetEnabled(false);
    painelHabilitado(false);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnDestroy = [this](TObject *) { GravaRegistro(QStringLiteral("nf_bbpro_Caption"), bbPro->Caption()); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbEditar->OnClick = [this](TObject *s) { tbEditarClick(s); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbDuplicar->OnClick = [this](TObject *s) { tbDuplicarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormOutrasNFEs::~TFormOutrasNFEs()
{
    if (FormOutrasNFEs == this)
        FormOutrasNFEs = nullptr;
}

// --- building

void TFormOutrasNFEs::montaDatasets()
{
    using namespace tformoutrasnfes;
    // Each query keeps its changes in cache and writes them through its update object, which is
    // built from the table's columns and key. With AutoEdit off, typing in a bound control never
    // starts an edit by itself.
    const auto prepara = [](TQuery &q, TUpdateSQL &us, TDataSource &fonte, const char *nome, const char *sql,
                            const char *tabela, const QStringList &colunas, const QStringList &chaves) {
        q.SetName(QString::fromLatin1(nome));
        q.SetDatabase(vuzov);
        q.SQL.SetText(QString::fromLatin1(sql));
        q.SetCachedUpdates(true);
        kv::DefineAtualizacao(us, QString::fromLatin1(tabela), colunas, chaves);
        q.SetUpdateObject(&us);
        fonte.SetDataSet(&q);
        fonte.AutoEdit = false;
    };
    prepara(QueryNF, UsNF, DsNF, "QueryNF", "select * from nf where nfcod=:0", "nf", lista(kColunasNF),
            lista({"nfcod"}));
    prepara(QueryNFI, UsNFI, DsNFI, "QueryNFI", "select nfi.* from nfi where nfinfcod = :0", "nfi",
            lista(kColunasNFI), lista({"nfinfcod", "nfiprocod", "nfiuvecod"}));
    prepara(QueryNFE, USNFE, DsNFE, "QueryNFE", "select * from nfe where nfenfcod=:0", "nfe", lista(kColunasNFE),
            lista({"nfenfcod"}));
    prepara(QueryNFILote, UsNFILote, DsNFILote, "QueryNFILote",
            "select nfilote.* from nfilote where nfilotenfcod = :0", "nfilote", lista(kColunasNFILote),
            lista({"nfilotenfcod", "nfiloteprocod", "nfiloteuvecod", "nfilotelotecod"}));
    // An invoice not numbered yet has an empty series, which a field holds
    // as no value; the columns want the empty text.
    for (TUpdateSQL *us : {&UsNF, &UsNFI, &USNFE, &UsNFILote})
        for (kv::SqlLines *sql : {&us->InsertSQL, &us->ModifySQL})
            sql->SetText(sql->Text().replace(QRegularExpression(QStringLiteral(":(nf\\w*serie)\\b")),
                                             QStringLiteral("coalesce(:\\1, '')")));
    // On each open: money shows two decimals, dates use a day/month/year mask, and five header
    // columns become required, with the names a refusal shows.
    QueryNF.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"nfvl", "nfvlpro", "nfbcicms", "nfvlicms"})
            campo(*ds, c)->SetDisplayFormat(QStringLiteral("#,##0.00"));
        for (const char *c : {"nfdtemi", "nfdtsai"}) {
            campo(*ds, c)->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            campo(*ds, c)->SetEditMask(QStringLiteral("99/99/9999;1;_"));
        }
        const struct {
            const char *coluna, *rotulo;
        } obrigatorios[] = {{"nfempparcod", "Empresa"},
                            {"nfparcod", "Parceiro"},
                            {"nfsta", "Status"},
                            {"nfdtemi", "Emissão"},
                            {"nfopnfcod", "Operação"}};
        for (const auto &o : obrigatorios) {
            campo(*ds, o.coluna)->SetRequired(true);
            campo(*ds, o.coluna)->SetDisplayLabel(QString::fromUtf8(o.rotulo));
        }
    };
    // Every float column except the packaging multiplier shows two decimals. The quantity then
    // gets four, overriding the loop's setting for nfiqtde.
    QueryNFI.AfterOpen = [](TDataSet *ds) {
        for (TField *f : ds->Fields())
            if (f->DataType() == ftFloat && f->FieldName() != QLatin1String("nfiuvemult"))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        campo(*ds, "nfiqtde")->SetDisplayFormat(QStringLiteral("#,##0.0000"));
    };
}

void TFormOutrasNFEs::montaCabecalho(QWidget *pai)
{
    using namespace tformoutrasnfes;
    PanelCabecalho = new TPanel(pai);
    PanelCabecalho->SetName(QStringLiteral("PanelCabecalho"));
    PanelCabecalho->SetBounds(0, 0, 1216, 196);
    QWidget *p = PanelCabecalho;

    Fileira f1{p, 8, 2};
    DBEditNFNum = f1.dbedit(&DsNF, "DBEditNFNum", "nfnum", QStringLiteral("Número"), 70);
    DBEditNFNum->SetMaxLength(8);
    DBEditNFSerie = f1.dbedit(&DsNF, "DBEditNFSerie", "nfserie", QStringLiteral("Série"), 40);
    // Number and series are set by the save and are never typed.
    for (TDBEdit *e : {DBEditNFNum, DBEditNFSerie}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    DBEditParCod = f1.dbedit(&DsNF, "DBEditParCod", "nfparcod", QStringLiteral("Parceiro"), 64);
    bbPar = f1.botao("bbPar");
    bbPar->SetHint(QStringLiteral("Listagem de Empresas"));
    EditParDes = f1.edit("EditParDes", QString(), 290, true);
    EditParFan = f1.edit("EditParFan", QString(), 190, true);
    DBEditDtEmi = f1.dbedit(&DsNF, "DBEditDtEmi", "nfdtemi", QStringLiteral("Emissão"), 84);
    DBEditDtSai = f1.dbedit(&DsNF, "DBEditDtSai", "nfdtsai", QStringLiteral("Saída"), 84);
    DBEditNFVol = f1.dbedit(&DsNF, "DBEditNFVol", "nfvol", QStringLiteral("Volume"), 60);

    Fileira f2{p, 8, 46};
    DBEditOpnfCod = f2.dbedit(&DsNF, "DBEditOpnfCod", "nfopnfcod", QStringLiteral("Operação"), 60);
    bbOpNF = f2.botao("bbOpNF");
    EditOpNFDes = f2.edit("EditOpNFDes", QString(), 290, true);
    cbModelo = f2.combo("cbModelo", QStringLiteral("Modelo"),
                        {QString::fromUtf8(kModelos[0]), QString::fromUtf8(kModelos[1])}, 130);
    cbTipoFrete = f2.combo("cbTipoFrete", QStringLiteral("Frete"), {QStringLiteral("CIF"), QStringLiteral("FOB")}, 70);
    EditCentroCustoCod = f2.edit("EditCentroCustoCod", QStringLiteral("Centro de Custo"), 50);
    bbCentroCusto = f2.botao("bbCentroCusto");
    EditCentroCustoDes = f2.edit("EditCentroCustoDes", QString(), 220, true);

    Fileira f3{p, 8, 90};
    DBEditTranspCod = f3.dbedit(&DsNF, "DBEditTranspCod", "nftranspcod", QStringLiteral("Transportadora"), 60);
    bbTransp = f3.botao("bbTransp");
    EditTranspDes = f3.edit("EditTranspDes", QString(), 250, true);
    DBEditVeiCod = f3.dbedit(&DsNF, "DBEditVeiCod", "nfveicod", QStringLiteral("Veículo"), 50);
    bbVei = f3.botao("bbVei");
    EditVeiDes = f3.edit("EditVeiDes", QString(), 180, true);
    EditVeiPlaca = f3.edit("EditVeiPlaca", QString(), 80, true);
    EditContaCod = f3.edit("EditContaCod", QStringLiteral("Conta"), 50);
    bbConta = f3.botao("bbConta");
    EditContaDes = f3.edit("EditContaDes", QString(), 220, true);

    Fileira f4{p, 8, 134};
    MemoObs = new TMemo(p);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    // The memo goes through the row only to get its label, and is then given its real place and
    // height; the row's x is not used again.
    f4.coloca(MemoObs, QStringLiteral("Observação"), 640);
    MemoObs->SetBounds(8, 150, 640, 42);

    GroupLocalSaida = new TGroupBox(p, QStringLiteral("Local de Saída"));
    GroupLocalSaida->SetName(QStringLiteral("GroupLocalSaida"));
    GroupLocalSaida->SetBounds(660, 130, 548, 62);
    // In the exit-place group the labels are placed by hand, because coloca gets no text for these
    // two edits. The label of Município is moved over its edit at the end.
    Fileira g{GroupLocalSaida, 8, 12};
    LabelUF = g.rotulo(QStringLiteral("UF"));
    EditUF = g.coloca(kv::EditSimples(GroupLocalSaida, "EditUF", 0, 0, 40), QString(), 40);
    EditUF->SetMaxLength(2);
    bbUF = g.botao("bbUF");
    EditUFDes = g.edit("EditUFDes", QString(), 150, true);
    LabelMun = g.rotulo(QStringLiteral("Município"));
    EditMun = g.coloca(kv::EditSimples(GroupLocalSaida, "EditMun", 0, 0, 60), QString(), 60);
    bbMun = g.botao("bbMun");
    EditMunDes = g.edit("EditMunDes", QString(), 200, true);
    LabelMun->SetLeft(EditMun->Left());
}

void TFormOutrasNFEs::montaItens(QWidget *pai)
{
    using namespace tformoutrasnfes;
    DBGrid2 = kv::GradeEm(pai, "DBGrid2", &DsNFI, 0, 198, 1216, 144,
                          {{"nfiprocod", "Cód.Pro"},
                           {"proref", "Ref."},
                           {"prodes", "Produto"},
                           {"nfiuvedes", "Embalagem"},
                           {"nfiuveun", "Un"},
                           {"nfiuvemult", "Mult"},
                           {"nficustoreal", "Custo"},
                           {"nfiqtde", "Qtde"},
                           {"valorTotal", "Custo Total"},
                           {"nficfopcod", "CFOP"},
                           {"nficstcod", "CST"},
                           {"nfialiqicms", "Aliq.ICMS"},
                           {"nfivlpautaicms", "Pauta"},
                           {"nfibcicms", "BC.ICMS"},
                           {"nfivlicms", "Vl.ICMS"},
                           {"nficsosncod", "CSOSN"},
                           {"nfialiqcredsn", "Aliq.Cred.SN"},
                           {"nfivlcredicmssn", "Vl.Cred.SN"},
                           {"nfialiqicmsst", "Aliq.ST"},
                           {"nfivlpautaicmsst", "Pauta ST"},
                           {"nfibcicmsst", "BC.ST"},
                           {"nfivlicmsst", "Vl.ST"},
                           {"nficstipicod", "CST IPI"},
                           {"nfialiqipi", "Aliq.IPI"},
                           {"nfivlpautaipi", "Pauta IPI"},
                           {"nfivlipi", "Vl.IPI"},
                           {"nfiinfadprod", "Inf. Adicionais"}});

    PanelProduto = new TPanel(pai);
    PanelProduto->SetName(QStringLiteral("PanelProduto"));
    PanelProduto->SetBounds(0, 344, 1216, 270);
    QWidget *p = PanelProduto;

    Fileira f1{p, 8, 2};
    f1.rotulo(QStringLiteral("Produto"));
    // The two product-search buttons are speed buttons placed by hand, and the row moves 60 pixels
    // past them.
    bbPro = new TSpeedButton(p, QStringLiteral("Pro."));
    bbPro->setObjectName(QStringLiteral("bbPro"));
    bbPro->SetBounds(f1.x, f1.y + 16, 36, 22);
    bbPro->SetHint(QStringLiteral("Listagem de Produtos"));
    bbseta = new TSpeedButton(p, QStringLiteral(">"));
    bbseta->setObjectName(QStringLiteral("bbseta"));
    bbseta->SetBounds(f1.x + 38, f1.y + 16, 18, 22);
    bbseta->SetHint(QStringLiteral("Pesquisa por código, referência ou código de barras"));
    f1.x += 60;
    Edit10 = f1.edit("Edit10", QString(), 80);
    EditProDes = f1.edit("EditProDes", QString(), 300, true);
    // The packaging code is kept hidden. It is filled by a product step or by a double click on an
    // item, and Edit10Exit reads a non-empty value as "product already resolved".
    EditUveCod = kv::EditSimples(p, "EditUveCod", 0, 0, 10, true);
    EditUveCod->SetVisible(false);
    EditUveDes = f1.edit("EditUveDes", QStringLiteral("Embalagem"), 130, true);
    EditQtdeDisp = f1.edit("EditQtdeDisp", QStringLiteral("Qtde. Disp."), 70, true);
    EditUN = f1.edit("EditUN", QStringLiteral("Un"), 40, true);
    EditMult = f1.edit("EditMult", QStringLiteral("Mult"), 50, true);
    EditValor = f1.edit("EditValor", QStringLiteral("Valor"), 90);
    EditQtde = f1.edit("EditQtde", QStringLiteral("Qtde."), 80);
    EditCFOP = f1.edit("EditCFOP", QStringLiteral("CFOP"), 50);
    EditCFOP->SetMaxLength(4);
    bbCFOP = f1.botao("bbCFOP");

    // Each tax group is created at its corner, and fecha sizes it at the end to the width its row
    // reached.
    const auto grupo = [p](const char *nome, const QString &titulo, int x, int y) {
        auto *g = new TGroupBox(p, titulo);
        g->SetName(QString::fromLatin1(nome));
        g->move(x, y);
        return g;
    };
    const auto fecha = [](TGroupBox *g, const Fileira &f) { g->resize(f.x + 4, 64); };

    GroupICMS = grupo("GroupICMS", QStringLiteral("ICMS"), 4, 46);
    Fileira gi{GroupICMS, 6, 12};
    EditCST = gi.edit("EditCST", QStringLiteral("CST"), 36);
    bbCST = gi.botao("bbCST");
    EditAliqICMS = gi.edit("EditAliqICMS", QStringLiteral("Alíq."), 44);
    EditPautaICMS = gi.edit("EditPautaICMS", QStringLiteral("Pauta"), 56);
    EditBCICMS = gi.edit("EditBCICMS", QStringLiteral("Base de Cálc."), 76);
    EditVLICMS = gi.edit("EditVLICMS", QStringLiteral("Valor ICMS"), 70);
    EditCSOSN = gi.edit("EditCSOSN", QStringLiteral("CSOSN"), 36);
    bbCSOSN = gi.botao("bbCSOSN");
    EditAliqCredSN = gi.edit("EditAliqCredSN", QStringLiteral("% Cred"), 44);
    EditVlCredSN = gi.edit("EditVlCredSN", QStringLiteral("Valor Cred"), 64);
    EditAliqFCP = gi.edit("EditAliqFCP", QStringLiteral("Alíq. FCP"), 44);
    EditVlFCP = gi.edit("EditVlFCP", QStringLiteral("Valor FCP"), 56);
    fecha(GroupICMS, gi);

    // The ST group is placed to the right of the ICMS group, so it can only be created once that
    // group's width is known.
    GroupST = grupo("GroupST", QStringLiteral("Substituição Tributária"), GroupICMS->x() + GroupICMS->width() + 4, 46);
    Fileira gs{GroupST, 6, 12};
    EditAliqICMSST = gs.edit("EditAliqICMSST", QStringLiteral("Alíq."), 44);
    EditPautaICMSST = gs.edit("EditPautaICMSST", QStringLiteral("Pauta"), 56);
    EditBCST = gs.edit("EditBCST", QStringLiteral("Base de Cálc."), 76);
    EditVLICMSST = gs.edit("EditVLICMSST", QStringLiteral("Valor"), 64);
    EditAliqFCPST = gs.edit("EditAliqFCPST", QStringLiteral("Alíq. FCP"), 44);
    EditVlFCPST = gs.edit("EditVlFCPST", QStringLiteral("Valor FCP"), 56);
    fecha(GroupST, gs);

    GroupIPI = grupo("GroupIPI", QStringLiteral("IPI"), 4, 114);
    Fileira gp{GroupIPI, 6, 12};
    EditCSTIPI = gp.edit("EditCSTIPI", QStringLiteral("CST"), 36);
    bbCSTIPI = gp.botao("bbCSTIPI");
    EditAliqIPI = gp.edit("EditAliqIPI", QStringLiteral("Alíq."), 44);
    EditPautaIPI = gp.edit("EditPautaIPI", QStringLiteral("Pauta"), 56);
    EditVLIPI = gp.edit("EditVLIPI", QStringLiteral("Valor"), 64);
    fecha(GroupIPI, gp);

    GroupIBSCBS = grupo("GroupIBSCBS", QStringLiteral("IBS/CBS"), GroupIPI->x() + GroupIPI->width() + 4, 114);
    Fileira gr{GroupIBSCBS, 6, 12};
    EditClassTribCod = gr.edit("EditClassTribCod", QStringLiteral("ClassTrib"), 60);
    bbClassTrib = gr.botao("bbClassTrib");
    // Adds the four edits of one IBS/CBS tax after a 6-pixel gap and hands the new edits back
    // through the references.
    const auto quatro = [&gr](const QString &titulo, const char *a, const char *r, const char *b, const char *v,
                              TEdit *&ea, TEdit *&er, TEdit *&eb, TEdit *&ev) {
        gr.x += 6;
        ea = gr.edit(a, titulo + QStringLiteral(" Alíq."), 44);
        er = gr.edit(r, QStringLiteral("% Red."), 44);
        eb = gr.edit(b, QStringLiteral("Base de Cálc."), 76);
        ev = gr.edit(v, QStringLiteral("Valor"), 56);
    };
    quatro(QStringLiteral("IBS Mun."), "EditAliqIBSMun", "EditRedIBSMun", "EditBCIBSMun", "EditVlIBSMun",
           EditAliqIBSMun, EditRedIBSMun, EditBCIBSMun, EditVlIBSMun);
    quatro(QStringLiteral("IBS Est."), "EditAliqIBSUF", "EditRedIBSUF", "EditBCIBSUF", "EditVlIBSUF", EditAliqIBSUF,
           EditRedIBSUF, EditBCIBSUF, EditVlIBSUF);
    quatro(QStringLiteral("CSB"), "EditAliqCBS", "EditRedCBS", "EditBCCBS", "EditVlCBS", EditAliqCBS, EditRedCBS,
           EditBCCBS, EditVlCBS);
    fecha(GroupIBSCBS, gr);

    Fileira f4{p, 8, 184};
    EditInfAdc = f4.edit("EditInfAdc", QStringLiteral("Informações Adicinionais"), 900);
    EditInfAdc->SetMaxLength(254);

    for (TEdit *e : {EditCST, EditCSOSN, EditCSTIPI})
        e->SetMaxLength(3);
    EditClassTribCod->SetMaxLength(6);
    // These codes are typed or suggested.
    for (TBitBtn *b : {bbCFOP, bbCST, bbCSOSN, bbCSTIPI, bbClassTrib})
        b->SetEnabled(false);
}

void TFormOutrasNFEs::montaLookups()
{
    // The company's code is spliced in as a number, so :0 stays the value of each lookup.
    const QString empresa = QString::number(CodigoEmpresa);
    // The operations offered are those linked to this company through eol, not of the listed
    // types, with situation 'A' and nature 'S'.
    const QString operacoes =
        QStringLiteral("from opnf join eol on eolopnfcod = opnfcod and eolempparcod = ") + empresa
        + QStringLiteral(" where opnftopnfcod not in ('DF','TF','CT','SE','ST') and opnfsit = 'A' and opnfnat = 'S' ");
    const QString descricao = QStringLiteral("cast(opnfdes||' - '||cast(opnfsta as varchar(2)) as varchar(254))");
    // Each ProvedorSQL pairs the statement that checks a typed code, whose columns fill the
    // read-only edits in order, with the search statement, which lists the code first.
    const TProvedorSQL operacao =
        ProvedorSQL(QStringLiteral("select ") + descricao + QLatin1Char(' ') + operacoes
                        + QStringLiteral("and opnfcod=:0"),
                    QStringLiteral("select opnfcod, ") + descricao + QStringLiteral(" as descricao ") + operacoes
                        + QStringLiteral("and opnfdes like :0 order by 2"));
    // Only partners registered as clients are found.
    const TProvedorSQL parceiro =
        ProvedorSQL(QStringLiteral("select pardes, parfan from cli join par on parcod = :0 and cliparcod = parcod"),
                    QStringLiteral("select parcod, pardes as RazaoSocial, parfan as Fantasia, parcnpjcpf as CNPJ "
                                   "from cli join par on cliparcod = parcod where pardes like :0 order by parcod"));
    // Transporters are suppliers of type 'TR' whose partner situation is not 'I'.
    const TProvedorSQL transportadora =
        ProvedorSQL(QStringLiteral("select pardes from forn join par on forparcod= :0 and fortforcod = 'TR' and "
                                   "forparcod=parcod and parsit<>'I'"),
                    QStringLiteral("select forparcod, pardes from forn join par on forparcod=parcod and fortforcod = "
                                   "'TR' and parsit<>'I' where pardes like :0 order by pardes"));
    const TProvedorSQL veiculo =
        TCriadorSQL(QStringLiteral("vei"), QStringLiteral("veicod"), QStringLiteral("veides as Descricao, veiplaca as "
                                                                                    "Placa"))
            .Provedor();
    // Bound before their lookups, which then call them also when a code is
    // typed and left: the operation is loaded and a change refused either way.
    bbOpNF->OnClick = [this](TObject *s) { bbOpNFClick(s); };
    bbPar->OnClick = [this](TObject *s) { bbParClick(s); };
    m_lookupOpNF = new TCriadorLookup(DBEditOpnfCod, {EditOpNFDes}, bbOpNF, operacao);
    m_lookupPar = new TCriadorLookup(DBEditParCod, {EditParDes, EditParFan}, bbPar, parceiro);
    new TCriadorLookup(DBEditTranspCod, {EditTranspDes}, bbTransp, transportadora);
    new TCriadorLookup(DBEditVeiCod, {EditVeiDes, EditVeiPlaca}, bbVei, veiculo);
    // The code edits that the save checks with ConfereCodigoFocado, each with its provider.
    m_lookups = {{DBEditOpnfCod, operacao},
                 {DBEditParCod, parceiro},
                 {DBEditTranspCod, transportadora},
                 {DBEditVeiCod, veiculo}};
    DBEditOpnfCod->SetHint(QStringLiteral("Operação"));
    DBEditParCod->SetHint(QStringLiteral("Parceiro"));
    DBEditTranspCod->SetHint(QStringLiteral("Transportadora"));
    DBEditVeiCod->SetHint(QStringLiteral("Veículo"));
    // The cost centres offered are those at the level configured for the company; the level is
    // spliced in as a number.
    const QString nivel =
        QString::number(RetornaValor(QStringLiteral("select conf_nivel_maximo_cc from conf where confempparcod =:0"),
                                     CodigoEmpresa)
                            .toInt());
    new TCriadorLookup(EditCentroCustoCod, {EditCentroCustoDes}, bbCentroCusto,
                       ProvedorSQL(QStringLiteral("select cc_descricao from centro_custo where cc_id =:0 and "
                                                  "cc_nivel = ")
                                       + nivel,
                                   QStringLiteral("select cc_id, cc_descricao from centro_custo where cc_nivel = ")
                                       + nivel + QStringLiteral(" and cc_descricao like :0 order by cc_descricao")));
    new TCriadorLookup(EditContaCod, {EditContaDes}, bbConta,
                       ProvedorSQL(QStringLiteral("select conta_descricao from conta join grupo_conta on conta_gc_id "
                                                  "= gc_id where conta_id=:0 and conta_status<>'I'"),
                                   QStringLiteral("select conta_id, conta_descricao, conta_codigo, gc_descricao from "
                                                  "conta join grupo_conta on conta_gc_id = gc_id where "
                                                  "conta_descricao like :0 and conta_status<>'I' order by "
                                                  "conta_descricao")));
    // The state is a two-letter code, so the digits-only filter is turned off. The municipality
    // edit is made its dependent, and the municipality provider reads the state from EditUF.
    auto *uf = new TCriadorLookup(
        EditUF, {EditUFDes}, bbUF,
        ProvedorSQL(QStringLiteral("select ufdes from uf where ufsigla =:0 "),
                    QStringLiteral("select ufsigla,ufdes as Descrição from uf where cast(ufdes as varchar(254)) like "
                                   ":0 order by ufdes")));
    uf->SoDigitos = false;
    uf->DefinirDependentes({EditMun});
    new TCriadorLookup(EditMun, {EditMunDes}, bbMun, kv::ProvedorMunicipioUF(EditUF));

}

void TFormOutrasNFEs::ligaItens()
{
    using kv::PainelOutrasNFs;
    // Pairs each item edit with its field in the panel struct; painelDosEdits and editsDoPainel
    // copy values along these pairs in both directions.
    m_painel = {
        {&Edit10, &PainelOutrasNFs::Produto},          {&EditProDes, &PainelOutrasNFs::ProDes},
        {&EditUveCod, &PainelOutrasNFs::UveCod},        {&EditUveDes, &PainelOutrasNFs::UveDes},
        {&EditQtdeDisp, &PainelOutrasNFs::QtdeDisp},    {&EditUN, &PainelOutrasNFs::UN},
        {&EditMult, &PainelOutrasNFs::Mult},            {&EditValor, &PainelOutrasNFs::Valor},
        {&EditQtde, &PainelOutrasNFs::Qtde},            {&EditCFOP, &PainelOutrasNFs::CFOP},
        {&EditCST, &PainelOutrasNFs::CST},              {&EditAliqICMS, &PainelOutrasNFs::AliqICMS},
        {&EditPautaICMS, &PainelOutrasNFs::PautaICMS},  {&EditBCICMS, &PainelOutrasNFs::BCICMS},
        {&EditVLICMS, &PainelOutrasNFs::VLICMS},        {&EditCSOSN, &PainelOutrasNFs::CSOSN},
        {&EditAliqCredSN, &PainelOutrasNFs::AliqCredSN}, {&EditVlCredSN, &PainelOutrasNFs::VlCredSN},
        {&EditAliqFCP, &PainelOutrasNFs::AliqFCP},      {&EditVlFCP, &PainelOutrasNFs::VlFCP},
        {&EditAliqICMSST, &PainelOutrasNFs::AliqICMSST}, {&EditPautaICMSST, &PainelOutrasNFs::PautaICMSST},
        {&EditBCST, &PainelOutrasNFs::BCST},            {&EditVLICMSST, &PainelOutrasNFs::VLICMSST},
        {&EditAliqFCPST, &PainelOutrasNFs::AliqFCPST},  {&EditVlFCPST, &PainelOutrasNFs::VlFCPST},
        {&EditCSTIPI, &PainelOutrasNFs::CSTIPI},        {&EditAliqIPI, &PainelOutrasNFs::AliqIPI},
        {&EditPautaIPI, &PainelOutrasNFs::PautaIPI},    {&EditVLIPI, &PainelOutrasNFs::VLIPI},
        {&EditClassTribCod, &PainelOutrasNFs::ClassTribCod},
        {&EditAliqIBSMun, &PainelOutrasNFs::AliqIBSMun}, {&EditRedIBSMun, &PainelOutrasNFs::RedIBSMun},
        {&EditBCIBSMun, &PainelOutrasNFs::BCIBSMun},    {&EditVlIBSMun, &PainelOutrasNFs::VlIBSMun},
        {&EditAliqIBSUF, &PainelOutrasNFs::AliqIBSUF},  {&EditRedIBSUF, &PainelOutrasNFs::RedIBSUF},
        {&EditBCIBSUF, &PainelOutrasNFs::BCIBSUF},      {&EditVlIBSUF, &PainelOutrasNFs::VlIBSUF},
        {&EditAliqCBS, &PainelOutrasNFs::AliqCBS},      {&EditRedCBS, &PainelOutrasNFs::RedCBS},
        {&EditBCCBS, &PainelOutrasNFs::BCCBS},          {&EditVlCBS, &PainelOutrasNFs::VlCBS},
        {&EditInfAdc, &PainelOutrasNFs::InfAdc}};

    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    bbseta->OnClick = [this](TObject *s) { bbsetaClick(s); };
    // Space opens the search. In product-code mode ('Pro.') only digits can be typed, while 'Ref.'
    // and 'C.B.' accept any text.
    Edit10->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ')) {
            k = QChar();
            bbPro->Click();
            return;
        }
        if (bbPro->Caption() == QLatin1String("Pro."))
            SoNumero(k);
    };
    // Only typing, with the edit focused, clears the description and packaging; text set by code
    // keeps them.
    Edit10->OnChange = [this](TObject *) {
        if (Edit10->hasFocus()) {
            EditProDes->Clear();
            EditUveCod->Clear();
        }
    };
    // The code held on entry is kept, so that Edit10Exit can tell an unchanged product from a new
    // one.
    Edit10->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        m_produtoEntrada = Edit10->Text().trimmed();
    };
    Edit10->OnExit = [this](TObject *s) { Edit10Exit(s); };
    EditQtde->OnKeyPress = [](TObject *s, QChar &k) {
        if (auto *e = dynamic_cast<kv::EditBase *>(s))
            FiltraValor(k, e->Text(), false, false);
    };
    EditQtde->OnExit = [this](TObject *s) { EditQtdeExit(s); };

    // Wires each group of rate and base edits. Leaving any of them while an invoice is typed runs
    // that tax's recalculation on the panel through itens(), so the edits show the result and a
    // refusal is reported.
    const auto recalcula = [this](std::initializer_list<TEdit *> edits, std::function<void(kv::PainelOutrasNFs &)> calculo) {
        for (TEdit *e : edits)
            e->OnExit = [this, calculo](TObject *s) {
                SaiCampo(s);
                if (editando())
                    itens([this, calculo] { calculo(m_itens->Painel); });
            };
    };
    recalcula({EditAliqICMS, EditBCICMS, EditPautaICMS}, &kv::RecalculaICMS);
    recalcula({EditAliqCredSN}, &kv::RecalculaCreditoSN);
    recalcula({EditAliqICMSST, EditBCST, EditPautaICMSST}, &kv::RecalculaST);
    recalcula({EditAliqIPI, EditPautaIPI}, &kv::RecalculaIPI);
    // The three IBS/CBS taxes share one calculation, which is given each tax's own rate,
    // reduction, base and value.
    recalcula({EditAliqIBSMun, EditRedIBSMun, EditBCIBSMun}, [](kv::PainelOutrasNFs &p) {
        kv::RecalculaIBSCBS(p.AliqIBSMun, p.RedIBSMun, p.BCIBSMun, p.VlIBSMun);
    });
    recalcula({EditAliqIBSUF, EditRedIBSUF, EditBCIBSUF}, [](kv::PainelOutrasNFs &p) {
        kv::RecalculaIBSCBS(p.AliqIBSUF, p.RedIBSUF, p.BCIBSUF, p.VlIBSUF);
    });
    recalcula({EditAliqCBS, EditRedCBS, EditBCCBS}, [](kv::PainelOutrasNFs &p) {
        kv::RecalculaIBSCBS(p.AliqCBS, p.RedCBS, p.BCCBS, p.VlCBS);
    });
    // Leaving the ICMS value only runs the common exit; a value typed there is not recalculated.
    EditVLICMS->OnExit = [](TObject *s) { SaiCampo(s); };
    EditInfAdc->OnKeyPress = [this](TObject *s, QChar &k) { EditInfAdcKeyPress(s, k); };
    // Leaving the whole item panel while typing discards the item that was half typed.
    PanelProduto->OnExit = [this](TObject *s) { PanelProdutoExit(s); };
    DBGrid2->OnDblClick = [this](TObject *s) { DBGrid2DblClick(s); };
}

// --- state

bool TFormOutrasNFEs::editando() const
{
    return tformoutrasnfes::editando(QueryNF);
}

void TFormOutrasNFEs::painelHabilitado(bool habilitado)
{
    // Disabled edits turn grey. Enabled edits turn white, or take the hint colour when read-only.
    for (TEdit *e : PanelProduto->findChildren<TEdit *>()) {
        e->SetEnabled(habilitado);
        if (!habilitado)
            e->SetColor(clBtnFace);
        else
            e->SetColor(e->ReadOnly() ? clInfoBk : clWhite);
    }
    for (TLabel *l : PanelProduto->findChildren<TLabel *>())
        l->SetEnabled(habilitado);
    for (TSpeedButton *b : {bbPro, bbseta})
        b->SetEnabled(habilitado);
    for (TBitBtn *b : {bbPar, bbOpNF, bbTransp, bbVei, bbCentroCusto, bbConta, bbUF, bbMun})
        b->SetEnabled(habilitado);
    for (TEdit *e : {EditCentroCustoCod, EditContaCod}) {
        e->SetEnabled(habilitado);
        e->SetColor(habilitado ? clWhite : clBtnFace);
    }
    // The memo follows bbPar, which the loop above has just set to the same state.
    MemoObs->SetEnabled(bbPar->isEnabled());
}

void TFormOutrasNFEs::DsNFStateChange(TDataSource *)
{
    // Searching is allowed only while not typing, and the item panel only while typing.
    HabilitaBotoes(&DsNF, this, m_podeIncluir, m_podeExcluir, m_podeAlterar);
    tbSelecionar->SetEnabled(!editando());
    painelHabilitado(editando());
}

void TFormOutrasNFEs::QueryNFAfterCancel(TDataSet *)
{
    DsNFStateChange(&DsNF);
}

void TFormOutrasNFEs::AtualizaStatus()
{
    // Panels 3 and 4 show the item count and the cost total; each is skipped when Panels returns
    // none.
    if (TStatusPanel *p = StatusBar1->Panels(3))
        p->SetText(QStringLiteral("Qtde. Itens: ") + QString::number(m_itens->QtdeItens));
    if (TStatusPanel *p = StatusBar1->Panels(4))
        p->SetText(QStringLiteral("Valor Total: ") + m_itens->CustoTotal.format(u"#,##0.00"));
}

// --- opening and closing

void TFormOutrasNFEs::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The draft slot is taken first. When it is held by someone else, the screen opens on no
    // invoice.
    m_vagaRascunho = kv::TomaRascunho(CodigoUsuario, CodigoEmpresa);
    if (!m_vagaRascunho) {
        Mensagem(kv::TextoRascunhoOcupado(kv::DonoDoRascunho()), 8);
        // Nothing of the other user's draft is shown.
        QueryNF.Params[0].Clear();
    } else if (kv::ExisteRascunho()) {
        // Recovering puts the header on the draft through IniciaForm and enables Editar. Declining
        // discards the draft stored under code 0.
        if (Mensagem(QStringLiteral("Existe uma nota sendo digitada, deseja recuperar?"), 16) == mrYes) {
            IniciaForm(this, &DsNF);
            tbEditar->SetEnabled(true);
        } else {
            kv::DescartaRascunho(CodigoUsuario, CodigoEmpresa, 0);
        }
    }
    // With the slot held, the header opens on code 0, the draft's code; without it, the parameter
    // stays cleared.
    if (!QueryNF.Active()) {
        if (m_vagaRascunho)
            QueryNF.Params[0].SetAsInteger(0);
        QueryNF.Open();
    }
    // The details follow the same rule (code 0 or a cleared parameter), and the NF-e row is
    // included.
    abreDetalhes(m_vagaRascunho ? std::optional<int>(0) : std::nullopt, true);
    DsNFStateChange(&DsNF);
}

void TFormOutrasNFEs::FormClose(TObject *Sender, TCloseAction &Action)
{
    // A save refused keeps the invoice open as typed.
    if (!kv::ConfirmaFechamento(
            editando(),
            [this] {
                tbGravarClick(tbGravar);
                return !editando();
            },
            [this] {
                QueryNF.Cancel();
                kv::ComAviso([this] { kv::DescartaRascunho(CodigoUsuario, CodigoEmpresa, m_codigoRascunho); });
            })) {
        Action = caNone;
        return;
    }
    // Only a form that holds the slot releases it.
    QueryNFE.Close();
    QueryNFI.Close();
    if (m_vagaRascunho)
        kv::ComAviso([] { kv::LiberaRascunho(CodigoUsuario, CodigoEmpresa); });
    m_vagaRascunho = false;
    TFormBase::FormClose(Sender, Action);
}

void TFormOutrasNFEs::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    TeclaForm(&DsNF, Key, PageControl1, this);
}

void TFormOutrasNFEs::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Keys in the additional-info edit pass untouched, because its Enter adds the item in
    // EditInfAdcKeyPress.
    if (EditInfAdc->hasFocus())
        return;
    TeclaPressionada(Sender, Key);
}

// --- the header

void TFormOutrasNFEs::QueryNFNewRecord(TDataSet *DataSet)
{
    using namespace tformoutrasnfes;
    // A new header gets code 0, the draft's code, status 'FT', emission and exit at the server's
    // time, freight 'C' and emission type 'T'.
    TDataSet &nf = *DataSet;
    const QDateTime agora = DataHoraServidor();
    campo(nf, "nfempparcod")->SetAsInteger(CodigoEmpresa);
    campo(nf, "nfsta")->SetAsString(QStringLiteral("FT"));
    campo(nf, "nfcod")->SetAsInteger(0);
    campo(nf, "nfcadhorario")->SetAsDateTime(agora);
    campo(nf, "nfcadusuparcod")->SetAsInteger(CodigoUsuario);
    campo(nf, "nfdtemi")->SetAsDateTime(agora);
    campo(nf, "nfdtsai")->SetAsDateTime(agora);
    campo(nf, "nftipofrete")->SetAsString(QStringLiteral("C"));
    campo(nf, "nftipoemissao")->SetAsString(QStringLiteral("T"));
}

void TFormOutrasNFEs::QueryNFAfterInsert(TDataSet *)
{
    // A new header clears every description left over from the previous invoice. The NF-e row is
    // inserted alongside it when its query is open.
    for (TEdit *e : {EditParDes, EditParFan, EditOpNFDes, EditTranspDes, EditVeiDes, EditVeiPlaca,
                     EditCentroCustoCod, EditCentroCustoDes, EditContaCod, EditContaDes})
        e->Clear();
    MemoObs->Clear();
    cbTipoFrete->SetItemIndex(0);
    LimpaCodigo(QueryNF.FieldByName(QStringLiteral("nfparcod")));
    kv::FocaSePossivel(DBEditParCod);
    if (QueryNFE.Active())
        QueryNFE.Insert();
}

void TFormOutrasNFEs::QueryNFBeforePost(TDataSet *)
{
    // Every post of the header first goes through the shared check, which receives the items, the
    // NF-e row, the loaded operation and the two combo texts.
    kv::ConfereCabecalhoOutraNF(DsNF, QueryNFI, QueryNFE, m_itens->Operacao, cbModelo->Text(), cbTipoFrete->Text());
}

void TFormOutrasNFEs::abreDetalhes(std::optional<int> codigo, bool comNFe)
{
    // Opens on the given code, or with a cleared parameter when none is given.
    const auto abre = [codigo](TQuery &q) {
        q.Close();
        if (codigo)
            q.Params[0].SetAsInteger(*codigo);
        else
            q.Params[0].Clear();
        q.Open();
    };
    // The NF-e row is reopened only when asked. While an invoice is typed, a scroll leaves it open
    // with its pending edit.
    if (comNFe)
        abre(QueryNFE);
    abre(QueryNFI);
    abre(QueryNFILote);
}

void TFormOutrasNFEs::mostraDescricoes(int codigo)
{
    // The three read-only names are read from the stored invoice with this code, in the order of
    // the edits.
    PreencheControles(QStringLiteral("select (select pardes from par where parcod=nfparcod) as pardes, (select "
                                     "Cast(opnfdes||' - '||Cast(opnfsta as varchar(2)) as varchar(254)) from opnf "
                                     "where opnfcod=nfopnfcod) as opnfdes, (select parfan from par where "
                                     "parcod=nfparcod) as parfan from nf where nfcod = :0"),
                      codigo, {EditParDes, EditOpNFDes, EditParFan});
}

void TFormOutrasNFEs::QueryNFAfterScroll(TDataSet *)
{
    const int codigo = QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger();
    mostraDescricoes(codigo);
    carregaOperacao();
    abreDetalhes(codigo, !editando());
    // m_notaGravada is true when the row is browsed and carries a number above 0, that is, a
    // stored invoice; GravaRascunho skips such an invoice.
    m_notaGravada = QueryNF.State() == dsBrowse && QueryNF.FieldByName(QStringLiteral("nfnum"))->AsInteger() > 0;
    // The accepted partner and operation are the values that the change checks in bbParClick and
    // bbOpNFClick compare against.
    m_parceiroAceito = QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value();
    m_operacaoAceita = QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->Value();
    // Refreshes the exit-place group for this partner.
    bbParExit(bbPar);
}

void TFormOutrasNFEs::carregaOperacao()
{
    const int codigo = QueryNF.Active() ? QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->AsInteger() : 0;
    CarregaOperacao(codigo, m_itens->Operacao);
    // Status 'G' (trimmed, in any case) selects '01 - Formulário'; any other status selects '55 -
    // NFe'.
    cbModelo->SetItemIndex(m_itens->Operacao.status.trimmed().toUpper() == QLatin1String("G") ? 1 : 0);
    // With no operation, only the model is set, and the cost centre and account edits stay as they
    // are.
    if (codigo <= 0)
        return;
    // The operation's defaults replace what was shown; a default the operation lacks (id 0 or no
    // row) leaves its edits empty.
    for (TEdit *e : {EditCentroCustoCod, EditCentroCustoDes, EditContaCod, EditContaDes})
        e->Clear();
    const QString op = QString::number(codigo);
    const QVariantList cc = RetornaValor(QStringLiteral("select distinct cc_id,cc_descricao from opnf join centro_custo "
                                                        "on opnf_cc_id = cc_id where opnfcod = ")
                                         + op)
                                .toList();
    if (cc.value(0).toInt() > 0) {
        EditCentroCustoCod->SetText(cc.value(0).toString());
        EditCentroCustoDes->SetText(cc.value(1).toString().trimmed());
    }
    const QVariantList conta =
        RetornaValor(QStringLiteral("select distinct conta_id,conta_descricao from opnf join conta on opnf_conta_id = "
                                    "conta_id where opnfcod = ")
                     + op)
            .toList();
    if (conta.value(0).toInt() > 0) {
        EditContaCod->SetText(conta.value(0).toString());
        EditContaDes->SetText(conta.value(1).toString().trimmed());
    }
}

void TFormOutrasNFEs::bbOpNFClick(TObject *Sender)
{
    // Reached from the button and, through the lookup, when a typed code is left. With items
    // present, and unless duplica has set m_alteraComItens, a typed code equal to the accepted one
    // passes silently. Otherwise the accepted code is put back and a warning is shown, so a button
    // press with items always warns.
    if (!QueryNFI.IsEmpty() && !m_alteraComItens) {
        // Leaving the code as it was is no change.
        if (!dynamic_cast<TBitBtn *>(Sender)
            && QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->Value() == m_operacaoAceita)
            return;
        if (editando())
            QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->SetValue(m_operacaoAceita);
        Mensagem(QStringLiteral("A Operação não pode ser alterada quando se tem item lançado."), 4);
        kv::FocaSePossivel(DBEditOpnfCod);
        return;
    }
    // False from the lookup keeps the accepted operation; true accepts the new one and loads its
    // defaults.
    if (!m_lookupOpNF->ExecutarLookup(Sender))
        return;
    m_operacaoAceita = QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->Value();
    carregaOperacao();
}

void TFormOutrasNFEs::bbParClick(TObject *Sender)
{
    // Same rule as for the operation: with items present, the accepted partner is put back, and a
    // button press always warns.
    if (!QueryNFI.IsEmpty() && !m_alteraComItens) {
        if (!dynamic_cast<TBitBtn *>(Sender)
            && QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value() == m_parceiroAceito)
            return;
        if (editando())
            QueryNF.FieldByName(QStringLiteral("nfparcod"))->SetValue(m_parceiroAceito);
        Mensagem(QStringLiteral("O Parceiro não pode ser alterado quando se tem item lançado!"), 4);
        kv::FocaSePossivel(DBEditParCod);
        return;
    }
    if (!m_lookupPar->ExecutarLookup(Sender))
        return;
    const QVariant parceiro = QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value();
    // Another partner asks for the operation again; the same one keeps it.
    const bool mudou = parceiro.toInt() != m_parceiroAceito.toInt();
    m_parceiroAceito = parceiro;
    if (mudou) {
        // Clearing the operation also clears its description, and carregaOperacao with code 0 sets
        // the model back to '55 - NFe'.
        if (editando())
            QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->Clear();
        m_operacaoAceita = QVariant();
        EditOpNFDes->Clear();
        carregaOperacao();
    }
    bbParExit(Sender);
}

void TFormOutrasNFEs::bbParExit(TObject *)
{
    const int parceiro = QueryNF.Active() ? QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger() : 0;
    // With no open header the partner code is 0. The state is looked up through the partner's
    // municipality.
    m_ufParceiro = RetornaValor(QStringLiteral("select ufsigla from par join mun on muncod = parmuncod join uf on "
                                               "munufsigla = ufsigla where parcod = :0"),
                                parceiro)
                       .toString()
                       .trimmed();
    // Only a partner abroad says from where the goods leave.
    const bool exterior = m_ufParceiro == QLatin1String("EX");
    // Every control in the group except the labels follows the partner; the two labels only change
    // colour.
    for (QWidget *w : GroupLocalSaida->findChildren<QWidget *>())
        if (!dynamic_cast<TLabel *>(w))
            w->setEnabled(exterior);
    for (TLabel *l : {LabelUF, LabelMun})
        l->Font()->SetColor(exterior ? tformoutrasnfes::kCorLocalSaida : clBlack);
}

// --- toolbar

void TFormOutrasNFEs::tbNovoClick(TObject *)
{
    // The slot is taken here if the show could not take it; while another user holds it, nothing
    // new starts.
    if (!m_vagaRascunho) {
        m_vagaRascunho = kv::TomaRascunho(CodigoUsuario, CodigoEmpresa);
        if (!m_vagaRascunho) {
            Mensagem(kv::TextoRascunhoOcupado(kv::DonoDoRascunho()), 8);
            return;
        }
    }
    kv::ComAviso([this] {
        if (kv::ExisteRascunho()) {
            // The slot keeps an invoice this user was typing: it goes on
            // under its code, which a second new header could not take.
            if (editando())
                QueryNF.Cancel();
            QueryNF.Close();
            QueryNF.Params[0].SetAsInteger(0);
            QueryNF.Open();
            QueryNF.Edit();
            editaNFe();
        } else {
            // With no draft, a new header is inserted, which QueryNFNewRecord fills with code 0.
            QueryNF.Insert();
        }
        // The counters behind the status bar restart.
        m_itens->QtdeItens = 0;
        m_itens->CustoTotal = kv::Decimal();
        AtualizaStatus();
        PageControl1->SetActivePage(TabNotaFiscal);
        tbEditar->SetEnabled(false);
        m_codigoRascunho = 0;
        if (QueryNFI.Active())
            QueryNFI.First();
        kv::FocaSePossivel(DBEditParCod);
    });
}

void TFormOutrasNFEs::tbEditarClick(TObject *)
{
    // Any reason returned refuses the edit; a closed header asks about code 0.
    const QString motivo =
        kv::MotivoOutraNFNaoEditavel(QueryNF.Active() ? QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger() : 0);
    if (!motivo.isEmpty()) {
        Mensagem(motivo, 4);
        return;
    }
    kv::ComAviso([this] {
        QueryNF.Edit();
        editaNFe();
        tbEditar->SetEnabled(false);
    });
}

void TFormOutrasNFEs::editaNFe()
{
    // A draft has no NF-e row stored yet: editing gives it a new one.
    if (QueryNFE.Active())
        QueryNFE.Edit();
}

void TFormOutrasNFEs::tbSelecionarClick(TObject *)
{
    // The number is compared as text with like, and only model '55' invoices with emission type
    // 'P' are listed.
    kv::ComAviso([this] {
        // Drafts (code 0, and a duplicate's own negative code) are their
        // typist's alone: they are not listed.
        Pesquisa(QStringLiteral("select nfcod, nfnum, parcod as Código_cli, pardes as Descrição, parcnpjcpf as CNPJ "
                                "from nf join par on parcod = nfparcod where cast(nfnum as varchar) like :0 and "
                                "nfmodelo = '55' and nftipoemissao = 'P' and nfcod > 0 order by nfnum"),
                 &DsNF, nullptr, true);
    });
    tbEditar->SetEnabled(true);
    tbDuplicar->SetEnabled(true);
}

void TFormOutrasNFEs::tbImprimirClick(TObject *)
{
    kv::ComAviso([this] {
        // The report receives the current invoice's code as P_NFCOD.
        TRelatorioVisualizador relatorio(QStringLiteral("th_mapa_sep_nf"));
        relatorio.AdicionaParametroInteiro(QStringLiteral("P_NFCOD"),
                                           QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger());
        relatorio.Executa(0);
    });
}

void TFormOutrasNFEs::tbGravarClick(TObject *)
{
    // The success message and the two buttons follow only when ComAviso reports that the save ran
    // through.
    if (kv::ComAviso([this] { grava(); }, PageControl1)) {
        Mensagem(QStringLiteral("Nota fiscal gravada com sucesso."), 8);
        tbDuplicar->SetEnabled(true);
        tbEditar->SetEnabled(true);
    }
}

void TFormOutrasNFEs::grava()
{
    using namespace tformoutrasnfes;
    // The code is drawn here and stays with the invoice; its number is drawn
    // inside the save's transaction, so a save that fails leaves none behind.
    kv::NumeraOutraNF(QueryNF, campo(QueryNF, "nfopnfcod")->AsInteger());
    // A save that does not go through gives the invoice back as typed, to
    // be corrected and saved again.
    kv::TelaDigitada digitada(this, {&QueryNF, &QueryNFI, &QueryNFE, &QueryNFILote});
    digitada.Guarda(m_notaGravada);
    TDataSet &nf = QueryNF;
    // Account and cost centre live only in the edits until this point; an empty edit leaves its
    // field as it is.
    campo(nf, "nfalthorario")->SetAsDateTime(DataHoraServidor());
    if (!EditContaCod->Text().trimmed().isEmpty())
        campo(nf, "nf_conta_id")->SetAsInteger(StrToInt(EditContaCod->Text().trimmed()));
    if (!EditCentroCustoCod->Text().trimmed().isEmpty())
        campo(nf, "nf_cc_id")->SetAsInteger(StrToInt(EditCentroCustoCod->Text().trimmed()));
    // State and municipality are copied on every save, empty or not.
    campo(nf, "nfufsigla")->SetAsString(EditUF->Text().trimmed());
    // A code that is no whole number is refused, never stored as 0.
    campo(nf, "nfmuncod")->SetAsInteger(TextoParaInteiro(EditMun->Text()));
    // A code edit left unchecked stops the save with EAbort, which carries no message of its own.
    if (!kv::ConfereCodigoFocado(this, m_lookups))
        throw EAbort();
    // The post runs QueryNFBeforePost's check before anything is written.
    QueryNF.Post();
    kv::GravaOutraNF(QueryNF, QueryNFI, QueryNFE, QueryNFILote, m_itens->Operacao, MemoObs->Text(), m_notaGravada);
    digitada.Gravada();
    // Once saved, the draft is gone. Rereading the row marks the invoice as stored, because it is
    // browsed and numbered, and reopens its details and NF-e row.
    m_codigoRascunho = 0;
    QueryNFAfterScroll(&QueryNF);
    ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0)"), CodigoEmpresa);
}

void TFormOutrasNFEs::tbDuplicarClick(TObject *)
{
    kv::ComAviso([this] { duplica(); }, PageControl1);
}

void TFormOutrasNFEs::duplica()
{
    using namespace tformoutrasnfes;
    // The source is the current invoice as stored, read again by its code.
    const int origem = RetornaValor(QStringLiteral("select nfcod from nf where nfcod = :0"),
                                    QueryNF.Active() ? campo(QueryNF, "nfcod")->AsInteger() : 0)
                           .toInt();
    // Both codes are read before anything changes: an empty one stops here.
    const int conta = StrToInt(EditContaCod->Text().trimmed());
    const int centro = StrToInt(EditCentroCustoCod->Text().trimmed());
    const auto fonte = AbreConsulta(QStringLiteral("select * from  nf where nfcod = ") + QString::number(origem));
    if (!fonte->IsEmpty()) {
        QueryNF.Insert();
        TDataSet &nf = QueryNF;
        // A random negative code, for example -482913, keeps the duplicate apart from the positive
        // codes of stored invoices and from the draft's code 0.
        const int codigo = -int(QRandomGenerator::global()->bounded(1000000));
        campo(nf, "nfempparcod")->SetAsInteger(CodigoEmpresa);
        campo(nf, "nfcadusuparcod")->SetAsInteger(CodigoUsuario);
        campo(nf, "nfsta")->SetAsString(QStringLiteral("FT"));
        campo(nf, "nfcod")->SetAsInteger(codigo);
        campo(nf, "nfserie")->SetAsString(QStringLiteral(""));
        // The insert runs QueryNFNewRecord, which set nfcadhorario to the server's time, so
        // emission and exit date from the moment of duplication.
        campo(nf, "nfdtemi")->SetValue(campo(nf, "nfcadhorario")->Value());
        campo(nf, "nfdtsai")->SetValue(campo(nf, "nfcadhorario")->Value());
        // Partner, operation, transporter and vehicle come from the source; model, freight,
        // account, cost centre, exit place and memo come from the screen.
        for (const char *c : {"nfparcod", "nfopnfcod", "nftranspcod", "nfveicod"})
            campo(nf, c)->SetValue(campo(*fonte, c)->Value());
        // The totals are those of the items copied below.
        for (const char *c : {"nfvl", "nfvlpro", "nfvlicms", "nfbcicms"})
            campo(nf, c)->SetAsDecimal(kv::Decimal());
        m_itens->QtdeItens = 0;
        m_itens->CustoTotal = kv::Decimal();
        // The volume is rounded to a whole number, with halves going to the even neighbour: 2.5
        // gives 2 and 3.5 gives 4.
        campo(nf, "nfvol")->SetAsDecimal(campo(*fonte, "nfvol")->AsDecimal().round(0, kv::Rounding::HalfEven));
        campo(nf, "nfmodelo")->SetAsString(cbModelo->Text().left(2));
        campo(nf, "nftipofrete")->SetAsString(cbTipoFrete->Text().left(1));
        campo(nf, "nf_conta_id")->SetAsInteger(conta);
        campo(nf, "nf_cc_id")->SetAsInteger(centro);
        campo(nf, "nfufsigla")->SetAsString(EditUF->Text().trimmed());
        campo(nf, "nfmuncod")->SetAsInteger(TextoParaInteiro(EditMun->Text()));
        campo(nf, "nfobs")->SetAsString(MemoObs->Text());
        // The duplicate's items only: nothing kept under another code.
        abreDetalhes(codigo, false);
        carregaOperacao();
        // Its partner and operation are the source's, and so are their names.
        mostraDescricoes(origem);

        const QDateTime agora = DataHoraServidor();
        const auto itens = AbreConsulta(QStringLiteral("select * from  nfi where nfinfcod = ") + QString::number(origem));
        // Each source item is appended under the new code, with number 0, an empty series, this
        // company and the current time, then its listed columns. Each item adds one to the count
        // and its value to the total.
        for (; !itens->Eof(); itens->Next()) {
            QueryNFI.Append();
            TDataSet &i = QueryNFI;
            campo(i, "nfinfcod")->SetAsInteger(codigo);
            campo(i, "nfinfnum")->SetAsInteger(0);
            campo(i, "nfinfserie")->SetAsString(QStringLiteral(""));
            campo(i, "nfinfempparcod")->SetAsInteger(CodigoEmpresa);
            campo(i, "nficadhorario")->SetAsDateTime(agora);
            for (const char *c : kColunasDuplicadas)
                campo(i, c)->SetValue(campo(*itens, c)->Value());
            campo(i, "nficstipicod")->SetAsString(campo(*itens, "nficstipicod")->AsString());
            QueryNFI.Post();
            m_itens->SomaItem(1);
        }
        AtualizaStatus();
        // The header is posted with its items still cached, then reopened below for editing as an
        // invoice that is not stored. m_alteraComItens lets the partner and operation change
        // despite the items.
        QueryNF.Post();
    }
    // carregaOperacao cleared these edits, so they are set back from the numbers read at the
    // start.
    EditContaCod->SetText(QString::number(conta));
    EditCentroCustoCod->SetText(QString::number(centro));
    tbGravar->SetEnabled(true);
    QueryNF.Edit();
    editaNFe();
    m_alteraComItens = true;
    m_notaGravada = false;
    // The change checks start from the copy's partner and operation.
    m_parceiroAceito = QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value();
    m_operacaoAceita = QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->Value();
}

// --- the item panel

void TFormOutrasNFEs::painelDosEdits()
{
    // Reads every paired edit into the panel and passes on the current search mode.
    kv::LeEditsPainel(m_painel, m_itens->Painel);
    m_itens->ModoBusca = bbPro->Caption();
}

void TFormOutrasNFEs::editsDoPainel()
{
    kv::MostraPainel(m_painel, m_itens->Painel);
}

void TFormOutrasNFEs::focaItem(kv::CampoOutrasNFs campo)
{
    switch (campo) {
    case kv::CampoOutrasNFs::Produto:
        kv::FocaSePossivel(Edit10);
        break;
    case kv::CampoOutrasNFs::Qtde:
        kv::FocaSePossivel(EditQtde);
        break;
    case kv::CampoOutrasNFs::Parceiro:
        kv::FocaSePossivel(DBEditParCod);
        break;
    case kv::CampoOutrasNFs::Nenhum:
        break;
    }
}

void TFormOutrasNFEs::itens(const std::function<void()> &passo)
{
    // Runs one item step between copying the edits into the panel and copying them back. A refused
    // item shows its message and focuses the field it names; EAbort stays silent; any other
    // library exception is shown. In each case the edits are refreshed from the panel, so a step
    // that was partly done stays visible.
    painelDosEdits();
    kv::CampoOutrasNFs foco = kv::CampoOutrasNFs::Nenhum;
    try {
        passo();
    } catch (const kv::ERecusaItemOutrasNFs &e) {
        foco = e.Campo();
        editsDoPainel();
        Mensagem(e.message(), 4);
        focaItem(foco);
        return;
    } catch (const EAbort &) {
        // Said already.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    editsDoPainel();
}

void TFormOutrasNFEs::Edit10Exit(TObject *Sender)
{
    SaiCampo(Sender);
    // Nothing happens while no invoice is typed or while a search is open.
    if (!editando() || PesquisaAberta)
        return;
    const QString texto = Edit10->Text().trimmed();
    // Empty both on entry and now, so there is nothing to resolve.
    if (texto.isEmpty() && m_produtoEntrada.isEmpty())
        return;
    // A product needs the partner first, so the code is cleared and the focus goes to the partner.
    if (QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger() <= 0) {
        Edit10->Clear();
        Mensagem(QStringLiteral("Informe o Empresa Origem desta nota fiscal."), 4);
        kv::FocaSePossivel(DBEditParCod);
        return;
    }
    // The same code as on entry with its packaging known is already resolved.
    if (texto == m_produtoEntrada && !EditUveCod->Text().isEmpty())
        return;
    itens([this] {
        if (m_itens->LocalizaProduto())
            m_itens->ProdutoEscolhido();
    });
    m_produtoEntrada = Edit10->Text().trimmed();
    // A product that was found moves the focus on to the value.
    if (!EditProDes->Text().isEmpty())
        kv::FocaSePossivel(EditValor);
}

void TFormOutrasNFEs::bbProClick(TObject *)
{
    if (!editando())
        return;
    itens([this] {
        if (m_itens->BuscaProduto())
            m_itens->ProdutoEscolhido();
    });
    m_produtoEntrada = Edit10->Text().trimmed();
}

void TFormOutrasNFEs::bbsetaClick(TObject *)
{
    const QString atual = bbPro->Caption();
    // Cycles Pro. to Ref. to C.B. and back to Pro.; any other caption resets to Pro.
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
    m_itens->ModoBusca = bbPro->Caption();
}

void TFormOutrasNFEs::EditQtdeExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (editando())
        itens([this] { m_itens->SaiQuantidade(); });
}

void TFormOutrasNFEs::EditInfAdcKeyPress(TObject *, QChar &Key)
{
    // Only Enter acts here; it adds the item once an operation is chosen, and other keys type
    // normally.
    if (Key != QChar(13))
        return;
    Key = QChar();
    if (QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Informe a operação da nota fiscal."), 4);
        return;
    }
    AdicionaItem();
}

void TFormOutrasNFEs::AdicionaItem()
{
    if (!editando())
        return;
    painelDosEdits();
    // Refusals are handled as in itens(), except that the edits are not refreshed. On success, the
    // panel is cleared, the draft is rewritten, and the focus goes to the grid and then to the
    // product code.
    try {
        m_itens->AdicionaItem();
    } catch (const kv::ERecusaItemOutrasNFs &e) {
        Mensagem(e.message(), 4);
        focaItem(e.Campo());
        return;
    } catch (const EAbort &) {
        return;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    AtualizaStatus();
    m_itens->Painel.Limpa();
    editsDoPainel();
    m_produtoEntrada.clear();
    kv::ComAviso([this] { GravaRascunho(); });
    kv::FocaSePossivel(DBGrid2);
    kv::FocaSePossivel(Edit10);
}

void TFormOutrasNFEs::GravaRascunho()
{
    // A stored invoice being edited is written by its save alone: what is
    // typed into it stays on the screen until then, so that leaving without
    // saving leaves the invoice, its items and its stock as they were.
    if (m_notaGravada)
        return;
    kv::GravaRascunho(QueryNF, QueryNFI, QueryNFE, cbTipoFrete->Text().left(1), m_notaGravada);
    // The draft's code is kept so that leaving without saving can discard it.
    m_codigoRascunho = QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger();
}

void TFormOutrasNFEs::PanelProdutoExit(TObject *)
{
    if (!editando())
        return;
    m_itens->Painel.Limpa();
    editsDoPainel();
    m_produtoEntrada.clear();
}

void TFormOutrasNFEs::DBGrid2DblClick(TObject *)
{
    // Loads the clicked item's product and packaging codes into the panel and focuses the product
    // edit.
    if (!editando() || QueryNFI.IsEmpty())
        return;
    Edit10->SetText(QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->AsString());
    EditUveCod->SetText(QueryNFI.FieldByName(QStringLiteral("nfiuvecod"))->AsString());
    m_produtoEntrada.clear();
    kv::FocaSePossivel(Edit10);
}
