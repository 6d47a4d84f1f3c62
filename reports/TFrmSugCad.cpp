/*
 * Builds the registration-suggestion screen: the products of a chosen price book, filtered by
 * product tree, brand and supplier, each with editable unit and box prices and an X mark.
 * Selecionar fills the cached QSugCad through kv::SqlSugCad. Edits to vun and vcx keep each other
 * in step through the packaging multiple and stay in memory. Export and print turn on the record
 * filter so only rows marked X go out, and turn it off again afterwards, also when they fail.
 */
#include "reports/TFrmSugCad.h"

#include "core/CabecalhoEmpresa.h"
#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/DesenhoRelatorio.h"
#include "reports/SugCad.h"
#include "reports/TFormRelFiltro.h"
#include "reports/TFrmRelEst.h"

#include <QDir>

TFrmSugCad *FrmSugCad = nullptr;

#define S QStringLiteral

namespace {

// The grid's columns: field, title index of the editable ones.
constexpr int kColunaVun = 5;
// These match positions in the colunas table below: x 0, uve_cod_barras 1, prodes 2, proref 3,
// uvemult 4, vun 5, vcx 6. The validators compare the grid's selected column with them.
constexpr int kColunaVcx = 6;

} // namespace

TFrmSugCad::TFrmSugCad(QWidget *parent) : TForm(parent)
{
    SetName(S("FrmSugCad"));
    SetCaption(S("Imprimir Sugestão de Cadastro"));
    SetKeyPreview(true);
    resize(900, 640);

    ToolBar1 = kv::BarraTelaRelatorio(
        this, S("SUGESTÃO DE CADASTRO"),
        {{"ToolButton1", "&Selecionar"}, {"tbExportar", "Exportar"}, {"tbImprimir", "&Imprimir"}}, tbAjuda, tbSair);
    Panel5 = findChild<TPanel *>(S("Panel5"));
    ToolButton1 = ToolBar1->findChild<TToolButton *>(S("ToolButton1"));
    tbExportar = ToolBar1->findChild<TToolButton *>(S("tbExportar"));
    // Export and print stay off until an opened selection has rows; QSugCadAfterOpen switches
    // them.
    tbExportar->SetEnabled(false);
    tbImprimir = ToolBar1->findChild<TToolButton *>(S("tbImprimir"));
    tbImprimir->SetEnabled(false);

    auto *topo = new TPanel(this);
    topo->SetName(S("Panel1"));
    topo->SetAlign(alTop);
    topo->SetHeight(300);
    (new TLabel(topo, S("Livro")))->SetBounds(8, 10, 60, 16);
    const ControlesCodigo lp = CriaControlesCodigo(topo, S("LP"), 110, 8);
    EditLP = lp.codigo;
    bbLP = lp.botao;
    EditLPDes = lp.descricao;
    ComboBoxTitulo = new TComboBox(topo);
    ComboBoxTitulo->SetName(S("ComboBoxTitulo"));
    ComboBoxTitulo->SetStyle(csDropDownList);
    ComboBoxTitulo->SetItems({S("Sugestão de Cadastro"), S("Tabela de Preço")});
    // No title starts selected; the print uses whatever text the combo shows.
    ComboBoxTitulo->SetItemIndex(-1);
    ComboBoxTitulo->SetBounds(520, 8, 200, 21);
    RgCanal = new TRadioGroup(topo, S("Canal de Atendimento"));
    RgCanal->SetName(S("RgCanal"));
    RgCanal->SetColumns(3);
    RgCanal->SetItems({S("Telemarketing"), S("Balcão"), S("Força de Vendas (Paml)")});
    RgCanal->SetItemIndex(0);
    RgCanal->SetBounds(8, 36, 500, 44);
    checkContribuinte = new TCheckBox(topo, S("Contribuinte"));
    checkContribuinte->SetName(S("checkContribuinte"));
    checkContribuinte->SetChecked(true);
    checkContribuinte->SetBounds(520, 50, 120, 17);

    GroupBox1 = new TGroupBox(topo, S("Filtros"));
    GroupBox1->SetName(S("GroupBox1"));
    GroupBox1->SetBounds(8, 84, 620, 200);
    // Each filter row sits 24 pixels below the one before, from y=18 down to y=162 for the
    // supplier.
    EditDepCod = filtro(S("Departamento"), "EditDepCod", "EditDepDes", "bbDepP", 18, EditDepDes, bbDepP);
    EditSecpCod = filtro(S("Seção"), "EditSecpCod", "EditSecpDes", "bbSec", 42, EditSecpDes, bbSec);
    EditCatCod = filtro(S("Categoria"), "EditCatCod", "EditCatDes", "bbCat", 66, EditCatDes, bbCat);
    EditScatCod = filtro(S("SubCategoria"), "EditScatCod", "EditScatDes", "bbSCat", 90, EditScatDes, bbSCat);
    EditSegCod = filtro(S("Segmento"), "EditSegCod", "EditSegDes", "bbRelSeg", 114, EditSegDes, bbRelSeg);
    EditMarca = filtro(S("Marca"), "EditMarca", "EditMarcaDes", "bbMarca", 138, EditMarcaDes, bbMarca);
    EditFor = filtro(S("Fornecedor"), "EditFor", "EditForDes", "bbFor", 162, EditForDes, bbFor);

    QSugCad.SetName(S("QSugCad"));
    QSugCad.SetDatabase(vuzov);
    // Marks and prices stay in the client: nothing is ever applied.
    QSugCad.SetCachedUpdates(true);
    DSSugCad.SetDataSet(&QSugCad);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(S("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(&DSSugCad);
    const std::pair<const char *, const char *> colunas[] = {
        {"x", "X"},          {"uve_cod_barras", "Código de Barras"}, {"prodes", "Produto"}, {"proref", "Referência"},
        {"uvemult", "Mult"}, {"vun", "Preço UN"},                    {"vcx", "Preço CX"}};
    for (const auto &[campo, titulo] : colunas) {
        TColumn *c = DBGrid1->AddColumn(QString::fromLatin1(campo));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
        // Only the mark and the two price columns take input; the others are read-only and painted
        // in the info colour.
        const bool editavel = c->Index() == 0 || c->Index() == kColunaVun || c->Index() == kColunaVcx;
        c->SetColor(editavel ? clWhite : clInfoBk);
        c->SetReadOnly(!editavel);
    }

    RvSystem1.Name = S("RvSystem1");
    RvSystem1.OnPrint = [this](kv::CanvasRave &c) { RvSystem1Print(c); };

    QSugCad.AfterOpen = [this](TDataSet *d) { QSugCadAfterOpen(d); };
    // Any insert is aborted, so the grid cannot add rows.
    QSugCad.BeforeInsert = [](TDataSet *) { Abort(); };
    // Only rows marked X pass, and only while soMarcados(true) has the filter on.
    QSugCad.OnFilterRecord = [](TDataSet *d, bool &aceita) {
        aceita = d->FieldByName(S("x"))->AsString() == QLatin1String("X");
    };

    kv::ComportamentoTelaRelatorio(this, true);
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };

    const auto provedor = [this](QObject *s, quint8 tipo, QString &sql) { RetornaSQL(s, tipo, sql); };
    for (TEdit *codigo : {EditLP, EditDepCod, EditSecpCod, EditCatCod, EditScatCod, EditSegCod, EditMarca, EditFor}) {
        // The description edit is found by name: "EditDepCod" drops "Cod" and becomes
        // "EditDepDes", while "EditMarca" keeps its whole name and becomes "EditMarcaDes".
        const QString base = codigo->objectName().endsWith(QLatin1String("Cod")) ? codigo->objectName().chopped(3)
                                                                                  : codigo->objectName();
        auto *des = findChild<TEdit *>(base + S("Des"));
        // Any edit not matched before the last branch, which here is only EditFor, gets bbFor.
        TBitBtn *botao = codigo == EditLP ? bbLP
                         : codigo == EditDepCod ? bbDepP
                         : codigo == EditSecpCod ? bbSec
                         : codigo == EditCatCod ? bbCat
                         : codigo == EditScatCod ? bbSCat
                         : codigo == EditSegCod ? bbRelSeg
                         : codigo == EditMarca ? bbMarca
                                               : bbFor;
        new TCriadorLookup(codigo, {des}, botao, provedor);
    }
}

TFrmSugCad::~TFrmSugCad()
{
    if (FrmSugCad == this)
        FrmSugCad = nullptr;
}

// Creates a labelled lookup row in GroupBox1 at height y and renames its three controls. It
// returns the code edit and hands back the description edit and button through the reference
// arguments. GroupBox1 must exist before the first call.
TEdit *TFrmSugCad::filtro(const QString &rotulo, const char *codigo, const char *descricao, const char *botao, int y,
                          TEdit *&des, TBitBtn *&bb)
{
    (new TLabel(GroupBox1, rotulo))->SetBounds(8, y + 3, 100, 16);
    const ControlesCodigo c = CriaControlesCodigo(GroupBox1, S("X"), 110, y);
    c.codigo->SetName(QString::fromLatin1(codigo));
    c.botao->SetName(QString::fromLatin1(botao));
    c.descricao->SetName(QString::fromLatin1(descricao));
    des = c.descricao;
    bb = c.botao;
    return c.codigo;
}

void TFrmSugCad::RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const
{
    struct Par {
        const TEdit *edit;
        const char *porCodigo, *busca;
    };
    const Par pares[] = {
        {EditFor, "select pardes as Fornecedor from forn join par on parcod =:0 and forparcod=parcod",
         "select parcod as Código,pardes as Fornecedor from forn join par on  pardes like :0 and forparcod=parcod "
         "order by Fornecedor"},
        {EditLP, "select lpdes from lp where lpcod=:0 order by lpdes",
         "select lpcod,lpdes as Descrição from lp where lpdes like :0 order by lpdes"},
        {EditDepCod, "select deppdes from depp where deppcod = :0",
         "select deppcod,deppdes from depp where deppdes like :0 order by deppdes"},
        {EditSecpCod, "select secpdes from secp where secpcod = :0",
         "select secpcod, secpdes as descricao,secpdeppcod as Departamento from secp  where (secpdes like :0) order "
         "by secpdes"},
        {EditCatCod, "select catdes from cat where catcod = :0",
         "select  catcod, catdes ,catsecpcod as secao from cat where (catdes like :0) order by catdes"},
        {EditScatCod, "select scatdes from scat where scatcod=:0",
         "select scatcod,scatdes,scatcatcod as Categoria from scat where scatdes like :0 order by scatdes"},
        {EditSegCod, "select segdes from seg where segcod=:0;",
         "select segcod,segdes,segscatcod as SubCategoria from seg where segdes like :0 order by segdes;"},
        {EditMarca, "select marcasdes from marcas where marcascod=:0;",
         "select marcascod,marcasdes from marcas where marcasdes like :0 order by marcasdes;"},
    };
    // Tipo 1 selects the by-code statement and any other value the search by description; an edit
    // missing from the table leaves sql untouched.
    for (const Par &p : pares)
        if (Sender == p.edit) {
            sql = QString::fromUtf8(tipo == 1 ? p.porCodigo : p.busca);
            return;
        }
}

void TFrmSugCad::ToolButton1Click(TObject *)
{
    // The price book is the only required filter; without it nothing is queried.
    if (EditLP->Text().trimmed().isEmpty()) {
        Mensagem(S("Selecione pelo menos o livro de preço."), 4);
        return;
    }
    CarregaProdutos();
}

void TFrmSugCad::CarregaProdutos()
{
    kv::FiltroSugCad f;
    f.livro = kv::CodigoDoEdit(EditLP);
    f.canal = RgCanal->ItemIndex();
    f.contribuinte = checkContribuinte->Checked();
    f.departamento = kv::CodigoDoEdit(EditDepCod);
    f.secao = kv::CodigoDoEdit(EditSecpCod);
    f.categoria = kv::CodigoDoEdit(EditCatCod);
    f.subcategoria = kv::CodigoDoEdit(EditScatCod);
    f.segmento = kv::CodigoDoEdit(EditSegCod);
    f.marca = kv::CodigoDoEdit(EditMarca);
    f.fornecedor = kv::CodigoDoEdit(EditFor);
    f.empresa = CodigoEmpresa;
    const kv::ConsultaMontada c = kv::SqlSugCad(f, kv::ColunaPrecoLivro(f.livro));
    // Controls are re-enabled on both the normal path and the exception path, before the error
    // propagates.
    QSugCad.DisableControls();
    try {
        c.AplicaEm(QSugCad);
        QSugCad.Open();
    } catch (...) {
        QSugCad.EnableControls();
        throw;
    }
    QSugCad.EnableControls();
}

void TFrmSugCad::QSugCadAfterOpen(TDataSet *)
{
    const std::pair<const char *, const char *> rotulos[] = {
        {"x", "X"},
        {"marcasdes", "Marca"},
        {"scatcod", "Cod.SubCategoria"},
        {"scatdes", "Sub.Categoria"},
        {"uve_cod_barras", "Código de Barras"},
        {"prodes", "Produto"},
        {"proref", "Referência"},
        {"uvemult", "Mult"},
        {"vun", "Preço UN"},
        {"vcx", "Preço CX"},
        {"uveestprocod", "Cod.Prod"},
        {"uvessegcod", "Emb."},
        {"uveun", "UN"},
        {"uveestempparcod", "Empresa"},
    };
    // The labels, formats and validators are set again on every open. Only x, vun and vcx stay
    // writable.
    for (const auto &[campo, rotulo] : rotulos) {
        TField *f = QSugCad.FieldByName(QString::fromLatin1(campo));
        f->SetDisplayLabel(QString::fromUtf8(rotulo));
        const QString nome = QString::fromLatin1(campo);
        f->SetReadOnly(nome != QLatin1String("x") && nome != QLatin1String("vun") && nome != QLatin1String("vcx"));
    }
    for (const char *preco : {"vun", "vcx"}) {
        TField *f = QSugCad.FieldByName(QString::fromLatin1(preco));
        f->SetDisplayFormat(S("#,##0.00"));
    }
    QSugCad.FieldByName(S("vun"))->OnValidate = [this](TField *f) { QSugCadvunValidate(f); };
    QSugCad.FieldByName(S("vcx"))->OnValidate = [this](TField *f) { QSugCadvcxValidate(f); };
    // Print and export follow whether this selection returned rows, so an empty result turns both
    // off again.
    const bool linhas = !QSugCad.IsEmpty();
    tbImprimir->SetEnabled(linhas);
    tbExportar->SetEnabled(linhas);
}

void TFrmSugCad::QSugCadvunValidate(TField *Sender)
{
    // Only a price typed in the unit column recalculates the box price: vun 2.50 with uvemult 12
    // sets vcx to 30.00. Setting vcx here fires vcx's validator, which returns because vcx is not
    // the selected column, so the two validators do not loop.
    if (DBGrid1->SelectedIndex() != kColunaVun)
        return;
    QSugCad.FieldByName(S("vcx"))->SetAsDecimal(Sender->AsDecimal() * QSugCad.FieldByName(S("uvemult"))->AsDecimal());
}

void TFrmSugCad::QSugCadvcxValidate(TField *Sender)
{
    if (DBGrid1->SelectedIndex() != kColunaVcx)
        return;
    const kv::Decimal mult = QSugCad.FieldByName(S("uvemult"))->AsDecimal();
    // A packaging without a multiple leaves the unit price as it was.
    if (mult.isZero())
        return;
    // Example: vcx 30.00 with uvemult 12 sets vun to 2.50, and vun's validator then returns
    // because vun is not the selected column.
    QSugCad.FieldByName(S("vun"))->SetAsDecimal(Sender->AsDecimal() / mult);
}

void TFrmSugCad::DBGrid1DblClick(TObject *)
{
    if (!QSugCad.Active() || QSugCad.IsEmpty())
        return;
    if (QSugCad.State() != dsEdit && QSugCad.State() != dsInsert)
        QSugCad.Edit();
    TField *x = QSugCad.FieldByName(S("x"));
    // Switches the mark between "X" and a blank and posts at once, so the change is in the cache
    // before the row is left.
    x->SetAsString(x->AsString() == QLatin1String("X") ? S(" ") : S("X"));
    QSugCad.Post();
}

void TFrmSugCad::DBGrid1TitleClick(TColumn *Column)
{
    if (!QSugCad.Active())
        return;
    // The X column title works as a mark-all switch. With title "X", every row and the title
    // become blank; the next click marks every row "X" and restores the title.
    if (Column->Index() == 0) {
        QSugCad.First();
        const QString marca = Column->Title()->Caption() == QLatin1String("X") ? S(" ") : S("X");
        Column->Title()->SetCaption(marca);
        QSugCad.DisableControls();
        for (QSugCad.First(); !QSugCad.Eof(); QSugCad.Next()) {
            QSugCad.Edit();
            QSugCad.FieldByName(S("x"))->SetAsString(marca);
            QSugCad.Post();
        }
        QSugCad.EnableControls();
        QSugCad.First();
        return;
    }
    // A column without a field is skipped. Any other title starts a search in that column,
    // captioned by the column title.
    if (!Column->Field())
        return;
    kv::BuscaNaColuna(&QSugCad, Column->FieldName(), Column->Title()->Caption(), S("Busca de Produto"),
                      S("Produto não encontrado."));
}

void TFrmSugCad::soMarcados(bool ligado)
{
    // CheckBrowseMode posts any pending edit first, so the row being edited is filtered by its
    // current mark.
    QSugCad.CheckBrowseMode();
    QSugCad.SetFiltered(ligado);
}

void TFrmSugCad::tbExportarClick(TObject *)
{
    // Only marked rows are exported, and the filter is turned off again after both success and
    // failure.
    soMarcados(true);
    try {
        ExportaDados(&QSugCad, kv::ArquivoExportacaoEstoque(S("Sugestao De Cadastro "), DataHoraServidor()));
    } catch (...) {
        soMarcados(false);
        throw;
    }
    soMarcados(false);
}

void TFrmSugCad::tbImprimirClick(TObject *)
{
    soMarcados(true);
    // Centimetres, no margins, portrait A4.
    RvSystem1.UnitsFactor = 2.54;
    try {
        kv::ExecutaDesenho(RvSystem1, false, this);
    } catch (...) {
        soMarcados(false);
        throw;
    }
    soMarcados(false);
}

void TFrmSugCad::RvSystem1Print(kv::CanvasRave &canvas)
{
    // The book line is the typed code, " - " and the description read again from lp.
    const QString livro = EditLP->Text() + S(" - ") +
                          RetornaValor(S("select lpdes from lp where lpcod=:0"), kv::CodigoDoEdit(EditLP)).toString();
    kv::RelSugCad relatorio(&QSugCad, ComboBoxTitulo->Text(), livro, kv::DataComCidade(DataHoraServidor(), false),
                            QDir(kv::PastaPrograma()).filePath(S("Logo.bmp")));
    relatorio.Desenha(canvas);
}

#undef S
