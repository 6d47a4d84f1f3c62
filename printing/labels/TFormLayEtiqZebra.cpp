/*
 * Register form for a label layout: the header row in layetiq and three item tables, texts,
 * barcodes and boxes, each edited in its own tab. Header fields are data-bound, except the model
 * combo, whose index is copied into lemodelo before each post and back on each scroll. Items are
 * typed into entry fields and posted, on Enter in each tab's last field, into cached-update
 * queries keyed by field or box number; a grid double-click loads an item back to change or delete
 * it. Nothing of the items reaches the database until the save, which posts the header and applies
 * the cached items in one transaction, giving a new layout's items its code first. The field
 * combos are filled from the columns of the layout's view.
 */
#include "printing/labels/TFormLayEtiqZebra.h"

#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "printing/labels/ModeloLayEtiq.h"
#include "registers/RotinasCadastros.h"

#include <QApplication>

TFormLayEtiqZebra *FormLayEtiqZebra = nullptr;

namespace {

const QStringList orientacoes()
{
    // The index is what is stored as orientation; the print maps 1, 2, 3 to 270, 180 and 90 and
    // any other value to normal.
    return {QStringLiteral("Normal"), QStringLiteral("270º"), QStringLiteral("180º"), QStringLiteral("90º")};
}

TEdit *entrada(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura, bool numerica = true)
{
    kv::RotuloEm(pai, rotulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, largura, 22);
    // Numeric entries get SoNumero as key filter; a later OnKeyPress assignment replaces it.
    if (numerica)
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    return e;
}

TComboBox *combo(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura,
                 const QStringList &itens = {})
{
    kv::RotuloEm(pai, rotulo, x, y);
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetBounds(x, y + 16, largura, 22);
    // A drop-down list: only listed items can be chosen, and a combo with no items starts with no
    // selection.
    c->SetStyle(csDropDownList);
    c->SetItems(itens);
    c->SetItemIndex(itens.isEmpty() ? -1 : 0);
    return c;
}

// An item grid: read-only, info background, the columns given with their
// titles.
TDBGrid *grade(QWidget *pai, TDataSource *fonte, const char *nome,
               std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    g->SetColor(clInfoBk);
    for (const auto &[campo, titulo] : colunas)
        g->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
    return g;
}

void preparaItens(TQuery &q, TDataSource &ds, const char *nome, const char *tabela, const char *chave,
                  const char *sql, bool orientacao)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(QString::fromLatin1(sql));
    // Cached updates: posts stay in the query until ApplyUpdates, and the table and key names tell
    // it which row to write.
    q.SetCachedUpdates(true);
    q.SetTableName(QString::fromLatin1(tabela));
    q.SetKeyFieldNames(QString::fromLatin1(chave));
    // ori_des is a calculated 10-character column showing the orientation as text; its source is
    // picked by table name, itorientacao for layetiq_it and icborientacao for any other.
    if (orientacao) {
        q.AddField(QStringLiteral("ori_des"), ftString, fkCalculated, 10);
        const QString coluna = QString::fromLatin1(tabela) == QLatin1String("layetiq_it") ? QStringLiteral("itorientacao")
                                                                                            : QStringLiteral("icborientacao");
        q.OnCalcFields = [coluna](TDataSet *d) {
            d->FieldByName(QStringLiteral("ori_des"))
                ->SetAsString(kv::DescricaoOrientacao(d->FieldByName(coluna)->Value()));
        };
    }
    ds.SetDataSet(&q);
}

int numero(TEdit *e)
{
    // Blank entries get defaults through jogaPadraoNoEdit before the Inclui methods read them with
    // this.
    return StrToInt(e->Text());
}

void textoDoCampo(TEdit *e, const TDataSet &q, const char *coluna)
{
    e->SetText(q.FieldByName(QString::fromLatin1(coluna))->AsString());
}

} // namespace

TFormLayEtiqZebra::TFormLayEtiqZebra(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormLayEtiqZebra"));
    SetCaption(QStringLiteral("Layout de Etiqueta Zebra"));
    resize(820, 560);
    PanelTitulo->SetCaption(QStringLiteral("LAYOUT DE ETIQUETA ZEBRA [v14.05.08.1]"));

    kv::RotuloEm(GroupBoxCadastro, "Descrição", 20, 20);
    DBEditDes = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditDes", "ledes", 140, 18, 400);
    kv::RotuloEm(GroupBoxCadastro, "View", 20, 48);
    DBEditView = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditView", "leview", 140, 46, 260);
    kv::RotuloEm(GroupBoxCadastro, "Porta", 420, 48);
    DBEditPorta = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditPorta", "leporta", 470, 46, 140);
    // Not data-bound: the index (Nenhum 0 to Epl2 4) is written to lemodelo in BeforePost and read
    // back in AfterScroll.
    cbModelo = combo(GroupBoxCadastro, "cbModelo", "Modelo", 20, 72, 120,
                     {QStringLiteral("Nenhum"), QStringLiteral("Ppla"), QStringLiteral("Pplb"),
                      QStringLiteral("ZPLII"), QStringLiteral("Epl2")});
    kv::RotuloEm(GroupBoxCadastro, "Qtde. Colunas", 160, 72);
    DBEditColunas = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditColunas", "lecolunas", 160, 88, 80);
    kv::RotuloEm(GroupBoxCadastro, "Espaço entre Colunas", 260, 72);
    DBEditDifColunas =
        kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditDifColunas", "le_dif_colunas", 260, 88, 80);

    PageControl1 = new TPageControl(GroupBoxCadastro);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetBounds(10, 120, 790, 360);
    tsTextos = new TTabSheet(PageControl1, QStringLiteral("Textos"));
    tsCodBarras = new TTabSheet(PageControl1, QStringLiteral("Cód. Barras"));
    tsCaixas = new TTabSheet(PageControl1, QStringLiteral("Linhas/Caixas"));

    gbTextos = new TGroupBox(tsTextos);
    gbTextos->SetName(QStringLiteral("gbTextos"));
    gbTextos->SetBounds(4, 4, 770, 50);
    cbITOrientacao = combo(gbTextos, "cbITOrientacao", "Orientação", 4, 4, 80, orientacoes());
    cbITCampo = combo(gbTextos, "cbITCampo", "Campo", 88, 4, 160);
    EditITFonte = entrada(gbTextos, "EditITFonte", "Fonte", 252, 4, 50);
    EditITMultiplicadorH = entrada(gbTextos, "EditITMultiplicadorH", "Multiplicador H", 306, 4, 70);
    EditITMultiplicadorV = entrada(gbTextos, "EditITMultiplicadorV", "Multiplicador V", 380, 4, 70);
    EditITHorizontal = entrada(gbTextos, "EditITHorizontal", "Horizontal", 454, 4, 60);
    EditITVertical = entrada(gbTextos, "EditITVertical", "Vertical", 518, 4, 60);
    EditITSubFonte = entrada(gbTextos, "EditITSubFonte", "Sub-Fonte", 582, 4, 60);
    EditITReverso = entrada(gbTextos, "EditITReverso", "Reverso", 646, 4, 50, false);
    EditITReverso->SetMaxLength(1);
    DBGridIT = grade(tsTextos, &DsIT, "DBGridIT",
                     {{"ori_des", "Orientação"},
                      {"itcampo", "Nome do Campo"},
                      {"itfonte", "Fonte"},
                      {"itmultiplicadorh", "Mult H"},
                      {"itmultiplicadorv", "Mult V"},
                      {"itvertical", "Vertical"},
                      {"ithorizontal", "Horizontal"},
                      {"itsubfonte", "SubFonte"},
                      {"itimprimirreverso", "Reverso"}});
    DBGridIT->SetBounds(4, 58, 770, 270);

    gbCodBarras = new TGroupBox(tsCodBarras);
    gbCodBarras->SetName(QStringLiteral("gbCodBarras"));
    gbCodBarras->SetBounds(4, 4, 770, 50);
    cbICBOrientacao = combo(gbCodBarras, "cbICBOrientacao", "Orientação", 4, 4, 80, orientacoes());
    cbICBCampo = combo(gbCodBarras, "cbICBCampo", "Campo", 88, 4, 160);
    EditICBTipo = entrada(gbCodBarras, "EditICBTipo", "Tipo Codigo", 252, 4, 60, false);
    EditICBLargBarraLarga = entrada(gbCodBarras, "EditICBLargBarraLarga", "Barra Larga", 316, 4, 60);
    EditICBLargBarraFina = entrada(gbCodBarras, "EditICBLargBarraFina", "Barra Fina", 380, 4, 60);
    EditICBHorizontal = entrada(gbCodBarras, "EditICBHorizontal", "Horizontal", 444, 4, 60);
    EditICBVertical = entrada(gbCodBarras, "EditICBVertical", "Vertical", 508, 4, 60);
    EditICBAltura = entrada(gbCodBarras, "EditICBAltura", "Altura", 572, 4, 60);
    EditICBExibeCodBarras = entrada(gbCodBarras, "EditICBExibeCodBarras", "Exibe Cod", 636, 4, 50, false);
    EditICBExibeCodBarras->SetMaxLength(1);
    DBGridICB = grade(tsCodBarras, &DsICB, "DBGridICB",
                      {{"ori_des", "Orientação"},
                       {"icbcampo", "Nome Campo"},
                       {"icbtipobarras", "Tipo de Barra"},
                       {"icblargurabarralarga", "Barra Larga"},
                       {"icblargurabarrafina", "Barra Fina"},
                       {"icbhorizontal", "Horizontal"},
                       {"icbvertical", "Vertical"},
                       {"icbalturacodbarras", "Altura"},
                       {"icbexibecodigo", "Exibe Cód."}});
    DBGridICB->SetBounds(4, 58, 770, 270);

    gbCaixas = new TGroupBox(tsCaixas);
    gbCaixas->SetName(QStringLiteral("gbCaixas"));
    gbCaixas->SetBounds(4, 4, 770, 50);
    EditICXHorizontal = entrada(gbCaixas, "EditICXHorizontal", "Horizontal", 4, 4, 70);
    EditICXVertical = entrada(gbCaixas, "EditICXVertical", "Vertical", 78, 4, 70);
    EditICXLargura = entrada(gbCaixas, "EditICXLargura", "Largura", 152, 4, 70);
    EditICXAltura = entrada(gbCaixas, "EditICXAltura", "Altura", 226, 4, 70);
    EditICXEspessHorizontal = entrada(gbCaixas, "EditICXEspessHorizontal", "Espess. Horizontal", 300, 4, 100);
    EditICXEspessVertical = entrada(gbCaixas, "EditICXEspessVertical", "Espess. Vertical", 404, 4, 100);
    EditICXNum = entrada(gbCaixas, "EditICXNum", "Número", 508, 4, 60);
    DBGridICX = grade(tsCaixas, &DsICX, "DBGridICX",
                      {{"icxhorizontal", "Horizontal"},
                       {"icxvertical", "Vertical"},
                       {"icxlargura", "Largura"},
                       {"icxaltura", "Altura"},
                       {"icxespessurahorizontal", "Espess. Horizontal"},
                       {"icxespessuravertical", "Espess. Vertical"},
                       {"icxnum", "Número"}});
    DBGridICX->SetBounds(4, 58, 770, 270);

    // The header is read by layout code and company; DeleteSQL matches the row's old key values.
    QueryCadastro.SQL.SetText(QStringLiteral("select * from layetiq where lecod =:0 and leempparcod =:1"));
    USCadastro.DeleteSQL.SetText(
        QStringLiteral("delete from layetiq where lecod = :OLD_lecod and leempparcod = :OLD_leempparcod"));
    // Each column: name, type, size, label and whether it is required; description, view and port
    // are the required ones.
    const struct {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
        bool obrigatorio;
    } campos[] = {
        {"lecod", ftInteger, 0, "Código", false},
        {"leempparcod", ftInteger, 0, "Empresa", false},
        {"ledes", ftString, 254, "Descrição", true},
        {"letipo", ftInteger, 0, "Tipo", false},
        {"leview", ftString, 254, "View", true},
        {"lemodelo", ftInteger, 0, "Modelo", false},
        {"leporta", ftString, 254, "Porta", true},
        {"lecolunas", ftInteger, 0, "Qtde. Colunas", false},
        {"le_dif_colunas", ftInteger, 0, "Espaço entre Colunas", false},
    };
    for (const auto &c : campos)
        kv::CampoCadastro(QueryCadastro, QString::fromLatin1(c.nome), c.tipo, c.tamanho, QString::fromUtf8(c.rotulo),
                          c.obrigatorio);

    // Keys are company, layout and field for texts and barcodes, so one item per view field, and
    // company, layout and number for boxes; parameters :0 and :1 are set in
    // QueryCadastroAfterScroll.
    preparaItens(QueryIT, DsIT, "QueryIT", "layetiq_it", "itempparcod;itlecod;itcampo",
                 "select * from layetiq_it where itempparcod = :0 and itlecod =:1", true);
    preparaItens(QueryICB, DsICB, "QueryICB", "layetiq_icb", "icbempparcod;icblecod;icbcampo",
                 "select * from layetiq_icb where icbempparcod = :0 and icblecod =:1", true);
    preparaItens(QueryICX, DsICX, "QueryICX", "layetiq_icx", "icxempparcod;icxlecod;icxnum",
                 "select * from layetiq_icx where icxempparcod = :0 and icxlecod =:1", false);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    DsCadastro.OnStateChange = [this](TDataSource *s) { DsCadastroStateChange(s); };
    QueryCadastro.BeforePost = [this](TDataSet *d) { QueryCadastroBeforePost(d); };
    // Written by the save's own transaction, with the items.
    QueryCadastro.AfterPost = [](TDataSet *) {};
    QueryCadastro.AfterScroll = [this](TDataSet *d) { QueryCadastroAfterScroll(d); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    // Leaving the view field refills both field combos from the view's columns.
    DBEditView->OnExit = [this](TObject *) { carregaCombos(); };
    // Enter in the last field of a tab adds the item or replaces the one with the same key.
    EditITReverso->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13))
            IncluiIT();
    };
    EditICBExibeCodBarras->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13))
            IncluiICB();
    };
    // This handler replaces the digit filter entrada gave EditICXNum, so it filters other keys
    // itself.
    EditICXNum->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13))
            IncluiICX();
        else
            SoNumero(k);
    };
    // The grid row's key goes into the entry so that CopiaIT locates that same row.
    DBGridIT->OnDblClick = [this](TObject *) {
        if (!QueryIT.IsEmpty())
            cbITCampo->SetText(QueryIT.FieldByName(QStringLiteral("itcampo"))->AsString());
        CopiaIT();
    };
    DBGridICB->OnDblClick = [this](TObject *) {
        if (!QueryICB.IsEmpty())
            cbICBCampo->SetText(QueryICB.FieldByName(QStringLiteral("icbcampo"))->AsString());
        CopiaICB();
    };
    DBGridICX->OnDblClick = [this](TObject *) {
        if (!QueryICX.IsEmpty())
            EditICXNum->SetText(QueryICX.FieldByName(QStringLiteral("icxnum"))->AsString());
        CopiaICX();
    };
    // What was typed in a tab's entry fields and not added goes when the
    // focus leaves them.
    gbTextos->OnExit = [this](TObject *s) { gbTextosExit(s); };
    gbCodBarras->OnExit = [this](TObject *s) { gbCobBarrasExit(s); };
    gbCaixas->OnExit = [this](TObject *s) { gbCaixasExit(s); };
    // Sets the enabled state once before any state change arrives.
    DsCadastroStateChange(&DsCadastro);
}

TFormLayEtiqZebra::~TFormLayEtiqZebra()
{
    FormDestroy(this);
}

void TFormLayEtiqZebra::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    // Modelo validates and posts the header in tbGravarClick and keeps the errors it finds.
    Modelo = kv::CriaModelo<ModeloLayEtiq>(&DsCadastro);
    PageControl1->SetActivePage(tsTextos);
}

void TFormLayEtiqZebra::FormDestroy(TObject *)
{
    if (FormLayEtiqZebra == this)
        FormLayEtiqZebra = nullptr;
}

void TFormLayEtiqZebra::FormKeyPress(TObject *Sender, QChar &Key)
{
    // These three take Enter as "add the item" and keep the case typed.
    const QWidget *foco = QApplication::focusWidget();
    if (foco == EditITReverso || foco == EditICBExibeCodBarras || foco == EditICXNum)
        return;
    TFormBase::FormKeyPress(Sender, Key);
}

void TFormLayEtiqZebra::DsCadastroStateChange(TDataSource *Sender)
{
    TFormBaseCadastro::DsCadastroStateChange(Sender);
    const bool editando = kv::EmEdicao(&QueryCadastro);
    // The model combo and the item entry groups work only while the header is edited or inserted;
    // the grids stay usable.
    for (QWidget *w : std::initializer_list<QWidget *>{cbModelo, gbTextos, gbCodBarras, gbCaixas})
        w->setEnabled(editando);
}

void TFormLayEtiqZebra::QueryCadastroBeforePost(TDataSet *DataSet)
{
    // Before the base handler, which builds the statement from the values.
    DataSet->FieldByName(QStringLiteral("lemodelo"))->SetAsInteger(cbModelo->ItemIndex());
    TFormBaseCadastro::QueryCadastroBeforePost(DataSet);
}

void TFormLayEtiqZebra::QueryCadastroAfterScroll(TDataSet *DataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(DataSet);
    const bool vazio = !DataSet->Active() || DataSet->IsEmpty();
    // With no row the combo shows the first model; otherwise the stored lemodelo is used directly
    // as the index.
    cbModelo->SetItemIndex(vazio ? 0 : DataSet->FieldByName(QStringLiteral("lemodelo"))->AsInteger());
    if (!vazio)
        carregaCombos();
    // With no row both keys are 0, and the item queries reopen for those keys.
    const QVariant empresa = vazio ? QVariant(0) : DataSet->FieldByName(QStringLiteral("leempparcod"))->Value();
    const QVariant layout = vazio ? QVariant(0) : DataSet->FieldByName(QStringLiteral("lecod"))->Value();
    // Each item query is closed and reopened with the row's company and layout, so the grids
    // follow the header.
    for (TQuery *q : itens()) {
        q->Close();
        q->Params[0].SetValue(empresa);
        q->Params[1].SetValue(layout);
        q->Open();
    }
}

QList<TQuery *> TFormLayEtiqZebra::itens()
{
    // Fixed order texts, barcodes, boxes, used for the reload, the pending check, the apply and
    // the commit.
    return {&QueryIT, &QueryICB, &QueryICX};
}

void TFormLayEtiqZebra::carregaCombos()
{
    if (!QueryCadastro.Active() || QueryCadastro.IsEmpty())
        return;
    const QString view = QueryCadastro.FieldByName(QStringLiteral("leview"))->AsString().trimmed();
    if (view.isEmpty())
        return;
    QStringList colunas;
    try {
        // Only a relation the catalogue knows reaches the statement, quoted.
        const QString identificador = kv::IdentificadorViewEtiqueta(view);
        if (!identificador.isEmpty()) {
            // where 0 = 1 brings no rows, only the column list.
            auto q = AbreConsulta(QStringLiteral("select * from ") + identificador + QStringLiteral(" where 0 = 1 "));
            for (TField *f : q->Fields())
                colunas << f->FieldName();
        }
    } catch (const kv::BaseException &) {
        // Reported below as a missing view, as any failure to read it is.
        colunas.clear();
    }
    // An unknown relation, a view with no columns and a failed read all end here.
    if (colunas.isEmpty()) {
        Mensagem(QStringLiteral("View ") + view + QStringLiteral(" não existe."), 4);
        DBEditView->SetFocus();
        return;
    }
    // Both field combos get the columns with nothing selected; items already stored are not
    // checked against them.
    for (TComboBox *c : {cbITCampo, cbICBCampo}) {
        c->SetItems(colunas);
        c->SetItemIndex(-1);
    }
}

void TFormLayEtiqZebra::jogaPadraoNoEdit(TEdit *edit, const QString &texto)
{
    // Fills only an entry blank after trimming; a typed value stays.
    if (edit->Text().trimmed().isEmpty())
        edit->SetText(texto);
}

namespace {

// Edits the cached row of the key, or appends one, with the layout's key.
void abreItem(TQuery &q, const char *colunaChave, const QVariant &chave, const TQuery &layout, const char *colEmpresa,
              const char *colLayout)
{
    // The same key again edits the cached row instead of adding one, so adding a field a second
    // time replaces its item.
    if (q.Locate(QString::fromLatin1(colunaChave), chave))
        q.Edit();
    else
        q.Append();
    q.FieldByName(QString::fromLatin1(colEmpresa))
        ->SetValue(layout.FieldByName(QStringLiteral("leempparcod"))->Value());
    const QVariant lecod = layout.FieldByName(QStringLiteral("lecod"))->Value();
    // A layout not yet saved has no code; its items carry 0 until tbGravarClick rewrites them.
    q.FieldByName(QString::fromLatin1(colLayout))->SetValue(lecod.isNull() ? QVariant(0) : lecod);
    q.FieldByName(QString::fromLatin1(colunaChave))->SetValue(chave);
}

} // namespace

void TFormLayEtiqZebra::IncluiIT()
{
    const QString campo = cbITCampo->Text();
    if (campo.isEmpty()) {
        Mensagem(QStringLiteral("Informe o campo."), 4);
        cbITCampo->SetFocus();
        return;
    }
    // Blank numbers become 0 and reverse becomes N, which the print treats as not reversed.
    for (TEdit *e : {EditITFonte, EditITMultiplicadorH, EditITMultiplicadorV, EditITHorizontal, EditITVertical,
                     EditITSubFonte})
        jogaPadraoNoEdit(e, QStringLiteral("0"));
    jogaPadraoNoEdit(EditITReverso, QStringLiteral("N"));
    abreItem(QueryIT, "itcampo", campo, QueryCadastro, "itempparcod", "itlecod");
    // The orientation is the combo index, 0 to 3.
    QueryIT.FieldByName(QStringLiteral("itorientacao"))->SetAsInteger(cbITOrientacao->ItemIndex());
    QueryIT.FieldByName(QStringLiteral("itfonte"))->SetAsInteger(numero(EditITFonte));
    QueryIT.FieldByName(QStringLiteral("itmultiplicadorh"))->SetAsInteger(numero(EditITMultiplicadorH));
    QueryIT.FieldByName(QStringLiteral("itmultiplicadorv"))->SetAsInteger(numero(EditITMultiplicadorV));
    QueryIT.FieldByName(QStringLiteral("ithorizontal"))->SetAsInteger(numero(EditITHorizontal));
    QueryIT.FieldByName(QStringLiteral("itvertical"))->SetAsInteger(numero(EditITVertical));
    QueryIT.FieldByName(QStringLiteral("itsubfonte"))->SetAsInteger(numero(EditITSubFonte));
    QueryIT.FieldByName(QStringLiteral("itimprimirreverso"))->SetAsString(EditITReverso->Text());
    // Post only stores the item in the cache; the database gets it at save.
    QueryIT.Post();
    limpaIT();
    cbITCampo->SetFocus();
}

void TFormLayEtiqZebra::IncluiICB()
{
    const QString campo = cbICBCampo->Text();
    if (campo.isEmpty()) {
        Mensagem(QStringLiteral("Informe o campo."), 4);
        cbICBCampo->SetFocus();
        return;
    }
    // Blank type becomes E30 and show-code becomes S, which the print takes as printing the code.
    jogaPadraoNoEdit(EditICBTipo, QStringLiteral("E30"));
    for (TEdit *e : {EditICBLargBarraLarga, EditICBLargBarraFina, EditICBHorizontal, EditICBVertical, EditICBAltura})
        jogaPadraoNoEdit(e, QStringLiteral("0"));
    jogaPadraoNoEdit(EditICBExibeCodBarras, QStringLiteral("S"));
    abreItem(QueryICB, "icbcampo", campo, QueryCadastro, "icbempparcod", "icblecod");
    QueryICB.FieldByName(QStringLiteral("icborientacao"))->SetAsInteger(cbICBOrientacao->ItemIndex());
    QueryICB.FieldByName(QStringLiteral("icbtipobarras"))->SetAsString(EditICBTipo->Text());
    QueryICB.FieldByName(QStringLiteral("icblargurabarralarga"))->SetAsInteger(numero(EditICBLargBarraLarga));
    QueryICB.FieldByName(QStringLiteral("icblargurabarrafina"))->SetAsInteger(numero(EditICBLargBarraFina));
    QueryICB.FieldByName(QStringLiteral("icbhorizontal"))->SetAsInteger(numero(EditICBHorizontal));
    QueryICB.FieldByName(QStringLiteral("icbvertical"))->SetAsInteger(numero(EditICBVertical));
    QueryICB.FieldByName(QStringLiteral("icbalturacodbarras"))->SetAsInteger(numero(EditICBAltura));
    QueryICB.FieldByName(QStringLiteral("icbexibecodigo"))->SetAsString(EditICBExibeCodBarras->Text());
    QueryICB.Post();
    limpaICB();
    cbICBCampo->SetFocus();
}

void TFormLayEtiqZebra::IncluiICX()
{
    if (EditICXNum->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Número."), 4);
        EditICXNum->SetFocus();
        return;
    }
    for (TEdit *e : {EditICXHorizontal, EditICXVertical, EditICXLargura, EditICXAltura, EditICXEspessHorizontal,
                     EditICXEspessVertical})
        jogaPadraoNoEdit(e, QStringLiteral("0"));
    // The box number is the key, as an integer.
    abreItem(QueryICX, "icxnum", numero(EditICXNum), QueryCadastro, "icxempparcod", "icxlecod");
    QueryICX.FieldByName(QStringLiteral("icxhorizontal"))->SetAsInteger(numero(EditICXHorizontal));
    QueryICX.FieldByName(QStringLiteral("icxvertical"))->SetAsInteger(numero(EditICXVertical));
    QueryICX.FieldByName(QStringLiteral("icxlargura"))->SetAsInteger(numero(EditICXLargura));
    QueryICX.FieldByName(QStringLiteral("icxaltura"))->SetAsInteger(numero(EditICXAltura));
    QueryICX.FieldByName(QStringLiteral("icxespessurahorizontal"))->SetAsInteger(numero(EditICXEspessHorizontal));
    QueryICX.FieldByName(QStringLiteral("icxespessuravertical"))->SetAsInteger(numero(EditICXEspessVertical));
    QueryICX.Post();
    limpaICX();
    // Focus goes back to the first box field for the next box.
    EditICXHorizontal->SetFocus();
}

void TFormLayEtiqZebra::CopiaIT()
{
    const QString campo = cbITCampo->Text();
    // Only an item already held for that field goes further.
    if (campo.isEmpty() || !QueryIT.Locate(QStringLiteral("itcampo"), campo)) {
        return;
    }
    // The choice is compared as text: mrAlterar loads the item into the entries to be changed and
    // added again, mrExcluir deletes it from the cache, any other answer just clears the entries.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        cbITOrientacao->SetItemIndex(QueryIT.FieldByName(QStringLiteral("itorientacao"))->AsInteger());
        textoDoCampo(EditITFonte, QueryIT, "itfonte");
        textoDoCampo(EditITMultiplicadorH, QueryIT, "itmultiplicadorh");
        textoDoCampo(EditITMultiplicadorV, QueryIT, "itmultiplicadorv");
        textoDoCampo(EditITHorizontal, QueryIT, "ithorizontal");
        textoDoCampo(EditITVertical, QueryIT, "itvertical");
        textoDoCampo(EditITSubFonte, QueryIT, "itsubfonte");
        textoDoCampo(EditITReverso, QueryIT, "itimprimirreverso");
        cbITOrientacao->SetFocus();
        return;
    }
    if (escolha == QLatin1String("mrExcluir"))
        QueryIT.Delete();
    limpaIT();
}

void TFormLayEtiqZebra::CopiaICB()
{
    const QString campo = cbICBCampo->Text();
    if (campo.isEmpty() || !QueryICB.Locate(QStringLiteral("icbcampo"), campo))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        cbICBOrientacao->SetItemIndex(QueryICB.FieldByName(QStringLiteral("icborientacao"))->AsInteger());
        textoDoCampo(EditICBTipo, QueryICB, "icbtipobarras");
        textoDoCampo(EditICBLargBarraLarga, QueryICB, "icblargurabarralarga");
        textoDoCampo(EditICBLargBarraFina, QueryICB, "icblargurabarrafina");
        textoDoCampo(EditICBHorizontal, QueryICB, "icbhorizontal");
        textoDoCampo(EditICBVertical, QueryICB, "icbvertical");
        textoDoCampo(EditICBAltura, QueryICB, "icbalturacodbarras");
        textoDoCampo(EditICBExibeCodBarras, QueryICB, "icbexibecodigo");
        cbICBOrientacao->SetFocus();
        return;
    }
    if (escolha == QLatin1String("mrExcluir"))
        QueryICB.Delete();
    limpaICB();
}

void TFormLayEtiqZebra::CopiaICX()
{
    const QString num = EditICXNum->Text().trimmed();
    // The box number is converted for the lookup; empty text returns before that.
    if (num.isEmpty() || !QueryICX.Locate(QStringLiteral("icxnum"), StrToInt(num)))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        textoDoCampo(EditICXHorizontal, QueryICX, "icxhorizontal");
        textoDoCampo(EditICXVertical, QueryICX, "icxvertical");
        textoDoCampo(EditICXLargura, QueryICX, "icxlargura");
        textoDoCampo(EditICXAltura, QueryICX, "icxaltura");
        textoDoCampo(EditICXEspessHorizontal, QueryICX, "icxespessurahorizontal");
        textoDoCampo(EditICXEspessVertical, QueryICX, "icxespessuravertical");
        EditICXHorizontal->SetFocus();
        return;
    }
    if (escolha == QLatin1String("mrExcluir"))
        QueryICX.Delete();
    limpaICX();
}

void TFormLayEtiqZebra::limpaIT()
{
    cbITOrientacao->SetItemIndex(0);
    // The first field is selected when the combo has columns, none otherwise.
    cbITCampo->SetItemIndex(cbITCampo->Items().isEmpty() ? -1 : 0);
    for (TEdit *e : {EditITFonte, EditITMultiplicadorH, EditITMultiplicadorV, EditITHorizontal, EditITVertical,
                     EditITSubFonte, EditITReverso})
        e->Clear();
}

void TFormLayEtiqZebra::limpaICB()
{
    cbICBOrientacao->SetItemIndex(0);
    cbICBCampo->SetItemIndex(cbICBCampo->Items().isEmpty() ? -1 : 0);
    for (TEdit *e : {EditICBTipo, EditICBLargBarraLarga, EditICBLargBarraFina, EditICBHorizontal, EditICBVertical,
                     EditICBAltura, EditICBExibeCodBarras})
        e->Clear();
}

void TFormLayEtiqZebra::limpaICX()
{
    for (TEdit *e : {EditICXHorizontal, EditICXVertical, EditICXLargura, EditICXAltura, EditICXEspessHorizontal,
                     EditICXEspessVertical, EditICXNum})
        e->Clear();
}

void TFormLayEtiqZebra::gbTextosExit(TObject *)
{
    limpaIT();
}

void TFormLayEtiqZebra::gbCobBarrasExit(TObject *)
{
    limpaICB();
}

void TFormLayEtiqZebra::gbCaixasExit(TObject *)
{
    limpaICX();
}

void TFormLayEtiqZebra::tbGravarClick(TObject *)
{
    // A save that failed left everything pending (the layout already
    // posted): saving again applies it.
    bool pendente = QueryCadastro.UpdatesPending();
    for (TQuery *q : itens())
        pendente = pendente || q->UpdatesPending();
    // Nothing to do when the header is not being edited and no query holds changes.
    if (!kv::EmEdicao(&QueryCadastro) && !pendente)
        return;
    TControleTransacao::IniciarTransacao(this);
    try {
        // Gravar validates and posts the header; on failure the transaction is undone and only the
        // first error is shown.
        if (kv::EmEdicao(&QueryCadastro) && !Modelo->Gravar()) {
            TControleTransacao::DesfazerTransacao(this);
            const QStringList erros = Modelo->RetirarErros();
            if (!erros.isEmpty())
                Mensagem(erros.first(), 4);
            return;
        }
        // Whether the header is new is read before its updates are applied.
        const bool inserido = QueryCadastro.UpdateStatus() == usInserted;
        if (QueryCadastro.UpdatesPending())
            QueryCadastro.ApplyUpdates();
        if (inserido) {
            // Items typed before the layout had its code carry 0 until now.
            const QVariant empresa = QueryCadastro.FieldByName(QStringLiteral("leempparcod"))->Value();
            const QVariant lecod = QueryCadastro.FieldByName(QStringLiteral("lecod"))->Value();
            const struct {
                TQuery *q;
                const char *empresa, *layout;
            } filhos[] = {{&QueryIT, "itempparcod", "itlecod"},
                          {&QueryICB, "icbempparcod", "icblecod"},
                          {&QueryICX, "icxempparcod", "icxlecod"}};
            // Every cached row of each item query is edited and posted again in the cache before
            // the items are applied.
            for (const auto &f : filhos) {
                for (f.q->First(); !f.q->Eof(); f.q->Next()) {
                    f.q->Edit();
                    f.q->FieldByName(QString::fromLatin1(f.empresa))->SetValue(empresa);
                    f.q->FieldByName(QString::fromLatin1(f.layout))->SetValue(lecod);
                    f.q->Post();
                }
            }
        }
        // Items are applied after the header, inside the same transaction.
        for (TQuery *q : itens())
            if (q->UpdatesPending())
                q->ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        // Model errors come first; EAbort is silent, and any other exception shows its message.
        const QStringList erros = Modelo->RetirarErros();
        if (!erros.isEmpty())
            Mensagem(erros.first(), 4);
        else if (!dynamic_cast<const EAbort *>(&e))
            Mensagem(e.message(), 4);
        return;
    }
    // Cached changes are marked done only after the commit, so a failed save keeps them for the
    // next attempt.
    QueryCadastro.CommitUpdates();
    for (TQuery *q : itens())
        q->CommitUpdates();
    // Reloads the items and combos from the database.
    QueryCadastroAfterScroll(&QueryCadastro);
}

void TFormLayEtiqZebra::tbExcluirClick(TObject *)
{
    if (!QueryCadastro.Active() || QueryCadastro.IsEmpty())
        return;
    const QString descricao = QueryCadastro.FieldByName(QStringLiteral("ledes"))->AsString();
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir o registro: ") + descricao + QStringLiteral("?"), 1) !=
        6)
        return;
    // The key uses the session's company, not the row's leempparcod.
    const QVariantList chave{CodigoEmpresa, QueryCadastro.FieldByName(QStringLiteral("lecod"))->AsInteger()};
    TControleTransacao::IniciarTransacao(this);
    try {
        // The header and the three item tables go in one transaction; a failure undoes all four
        // deletes.
        for (const char *sql : {"delete from layetiq where leempparcod =:0 and lecod =:1 ",
                                "delete from layetiq_it where itempparcod =:0 and itlecod =:1 ",
                                "delete from layetiq_icb where icbempparcod =:0 and icblecod =:1 ",
                                "delete from layetiq_icx where icxempparcod =:0 and icxlecod =:1 "})
            ExecutaSQL(QString::fromLatin1(sql), chave);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        Mensagem(e.message(), 4);
        return;
    }
    // Reopening rereads the header; AfterScroll is then called explicitly to reload items and
    // combos.
    QueryCadastro.Close();
    QueryCadastro.Open();
    QueryCadastroAfterScroll(&QueryCadastro);
}
