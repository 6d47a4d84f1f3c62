/*
 * Builds two stock report screens on shared helpers. TFrmRelEst lists stock per product and
 * packaging, then exports the rows or hands the filter values to a report viewer. TFrmRelEstPreco
 * lists stock with costs and prices of one price book, either per product or summed per supplier,
 * and shows totals. Codes are typed in edits tied to lookups, where department, section and
 * category clear the levels below them. kv::ConsultaMontada collects SQL text and its values:
 * Valor numbers each placeholder :p0, :p1 and so on in the order values are added, and AplicaEm
 * binds them by those names. Each select button builds a selection, applies it, opens it and
 * enables export only when rows came back.
 */
#include "reports/TFrmRelEst.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "reports/PainelTitulo.h"
#include "reports/TFormRelFiltro.h"
#include "reports/TelasRelatorioRave.h"

#include <QDir>

// Global instance pointer; the destructor resets it only when it still points at the object being
// destroyed, so a newer instance stays registered.
TFrmRelEst *FrmRelEst = nullptr;

namespace {

// A macro ignores the anonymous namespace: S stays QStringLiteral for the rest of the file, inside
// kv and in every member function below.
#define S QStringLiteral

// Adapts a function returning a lookup pair into a provider. The function runs on every request,
// so the SQL reflects the state at that moment, here the superior level's current code. Kind 1
// asks for the by-code query, kind 2 for the search query, and any other kind leaves texto
// untouched.
TProvedorSQL provedorNivel(std::function<SQLLookup()> sql)
{
    return [sql = std::move(sql)](QObject *, quint8 tipo, QString &texto) {
        const SQLLookup l = sql();
        if (tipo == 1)
            texto = l.porCodigo;
        else if (tipo == 2)
            texto = l.busca;
    };
}

// The tool bar of a stock screen: "&Selecionar" and "Exportar" (off until
// a selection has rows), then the buttons given between them and the
// standard "A&juda" and "&Sair".
TToolBar *barraEstoque(QWidget *tela, TToolButton *&selecionar, TToolButton *&exportar, TToolButton **imprimir,
                       TToolButton *&ajuda, TToolButton *&sair)
{
    auto *barra = new TToolBar(tela);
    barra->SetName(S("ToolBar1"));
    barra->SetAlign(alTop);
    barra->SetShowCaptions(true);
    selecionar = new TToolButton(barra, S("ToolButton1"), S("&Selecionar"));
    exportar = new TToolButton(barra, S("tbExportar"), S("Exportar"));
    // Export starts disabled; the query's AfterOpen handler turns it on only when the result has
    // rows.
    exportar->SetEnabled(false);
    // A null imprimir means no print button at all: the price screen passes null, the stock screen
    // passes its member.
    if (imprimir) {
        *imprimir = kv::BotaoPadrao(barra, "tbImprimir");
        (*imprimir)->SetCaption(S("&Imprimir"));
        (*imprimir)->SetEnabled(false);
    }
    // Help keeps whatever caption BotaoPadrao gives it; only the exit button is renamed here.
    ajuda = kv::BotaoPadrao(barra, "tbAjuda");
    sair = kv::BotaoPadrao(barra, "tbSair");
    sair->SetCaption(S("&Sair"));
    return barra;
}

// A read-only result grid over its query on vuzov, filling its parent.
TDBGrid *gradeEstoque(QWidget *pai, const char *nome, TQuery &consulta, const char *nomeConsulta, TDataSource &fonte)
{
    consulta.SetName(QString::fromLatin1(nomeConsulta));
    consulta.SetDatabase(vuzov);
    // Query, source and grid are chained: the grid reads the source, the source reads the query.
    // The caller passes members, so both outlive the grid.
    fonte.SetDataSet(&consulta);
    auto *grade = new TDBGrid(pai);
    grade->SetName(QString::fromLatin1(nome));
    grade->SetAlign(alClient);
    grade->SetReadOnly(true);
    grade->SetDataSource(&fonte);
    return grade;
}

// The grid's columns, field and title pair by pair.
void colunasEstoque(TDBGrid *grade, std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    // Field names are read as Latin-1 and titles as UTF-8, since titles carry accented letters
    // such as "Código".
    for (const auto &[campo, titulo] : colunas)
        grade->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
}

} // namespace

namespace kv {

// The placeholder number is the count of values already held, so text and values stay in step.
// Example: on an empty query, Valor("and estprocod=", 12) appends "and estprocod=:p0" and a
// newline and stores 12; the next Valor writes :p1. Code that copies another query's sql and
// valores must copy both and start from no values.
void ConsultaMontada::Valor(const QString &antes, const QVariant &valor, const QString &depois)
{
    sql += antes + S(":p") + QString::number(valores.size()) + depois + u'\n';
    valores << valor;
}

// Closes the query and replaces its whole SQL text before binding, so a query opened by an earlier
// run is reset to the new selection. Each value i goes to parameter "pi". The caller still has to
// Open it.
void ConsultaMontada::AplicaEm(TQuery &consulta) const
{
    consulta.Close();
    consulta.SQL.Clear();
    consulta.SQL.Add(sql);
    for (int i = 0; i < valores.size(); ++i)
        consulta.ParamByName(S("p") + QString::number(i))->SetValue(valores.at(i));
}

// Joins the desktop folder with the name followed by the moment as day-month-year, a space, then
// hours, minutes and seconds without separators. No extension is added here, and a name without a
// trailing space runs straight into the day.
QString ArquivoExportacaoEstoque(const QString &nome, const QDateTime &momento)
{
    return QDir(PastaDesktop()).filePath(nome + momento.toString(S("dd-MM-yyyy HHmmss")));
}

// Whole number of the trimmed text. QString::toLongLong yields 0 for text that is empty or not a
// whole number: " 42 " gives 42, while "" or "4a" gives 0.
qint64 CodigoDoEdit(const TEdit *edit)
{
    return edit->Text().trimmed().toLongLong();
}

} // namespace kv

// --- stock report -------------------------------------------------------

TFrmRelEst::TFrmRelEst(QWidget *parent) : TFormBase(parent)
{
    // Builds the screen in this order: title panel, tool bar, filter group, bottom counter panel,
    // then the grid that fills the rest.
    SetName(S("FrmRelEst"));
    SetCaption(S("Imprimir Relatório de Estoque"));
    resize(900, 640);

    Panel5 = CriaPainelTitulo(this, S("Panel5"), S("RELAÇÃO ESTOQUE [v25.10.01.01]"));
    ToolBar1 = barraEstoque(this, ToolButton1, tbExportar, &tbImprimir, tbAjuda, tbSair);

    GroupBox1 = new TGroupBox(this, S("Filtros"));
    GroupBox1->SetName(S("GroupBox1"));
    GroupBox1->SetAlign(alTop);
    GroupBox1->SetHeight(330);
    // Each code row sits 24 pixels below the previous one. codigo returns the code edit and hands
    // back the description edit through its last argument.
    EditEmp = codigo(S("Emp"), S("Empresa"), 18, EditEmpDes);
    EditProCod = codigo(S("ProCod"), S("Produto"), 42, EditProCodDes);
    EditForn = codigo(S("Forn"), S("Fornecedor"), 66, EditFornDes);
    EditRelDepCod = codigo(S("RelDepCod"), S("Departamento"), 90, EditRelDepCodDes);
    EditRelSecpCod = codigo(S("RelSecpCod"), S("Seção"), 114, EditRelSecpCodDes);
    EditRelCatCod = codigo(S("RelCatCod"), S("Categoria"), 138, EditRelCatCodDes);
    EditRelScatCod = codigo(S("RelScatCod"), S("SubCategoria"), 162, EditRelScatCodDes);
    EditMarcasCod = codigo(S("MarcasCod"), S("Marcas"), 186, EditMarcasCodDes);
    EditFam = codigo(S("Fam"), S("Família"), 210, EditFamDes);

    // Each combo gets a label 16 pixels above it. MontaSelecao maps the chosen item index to a
    // line by position, so items and those lists must stay in the same order.
    auto combo = [this](const char *nome, const QString &rotulo, const QStringList &itens, int x, int y) {
        auto *l = new TLabel(GroupBox1, rotulo);
        l->SetBounds(x, y - 16, 160, 16);
        return kv::ComboLista(GroupBox1, nome, itens, x, y, 170);
    };
    ComboQtde = combo("ComboQtde", S("Qtde.:"), {S("Todos"), S("Estoque positivo"), S("Estoque zerado ")}, 8, 256);
    ComboBox1 = combo("ComboBox1", S("Estoque mínimo"),
                      {S("Todos"), S("Qtde > Estoque mínimo"), S("Qtde = Estoque mínimo"), S("Qtde < Estoque mínimo")},
                      186, 256);
    ComboOrdem = combo("ComboOrdem", S("Ordenar por:"), {S("Codigo"), S("Descrição"), S("Referência"), S("Qtde")},
                       364, 256);
    // Orders by description by default, which is index 1 of the order list in MontaSelecao.
    ComboOrdem->SetItemIndex(1);
    cbSituacao = combo("cbSituacao", S("Situação"), {S("Todos"), S("Bloqueados"), S("Avariados")}, 542, 256);
    ComboUve = combo("ComboUve", S("Embalagem"), {S("Todas"), S("Principal"), S("Alternativa")}, 8, 300);
    CheckDispVen = new TCheckBox(GroupBox1, S("Apenas disponíveis p/ Venda"));
    CheckDispVen->SetName(S("CheckDispVen"));
    CheckDispVen->SetBounds(186, 300, 240, 20);
    // Starts checked, so by default only stock available for sale is listed.
    CheckDispVen->SetChecked(true);
    cbZebrar = new TCheckBox(GroupBox1, S("Zebrar"));
    cbZebrar->SetName(S("cbZebrar"));
    cbZebrar->SetChecked(true);
    // The box is hidden but checked, so the grid is always striped and the user cannot turn that
    // off.
    cbZebrar->SetVisible(false);

    Panel1 = new TPanel(this);
    Panel1->SetName(S("Panel1"));
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(24);
    // Counter label, filled with the row count after each selection.
    contadorRegistro = new TLabel(Panel1, QString());
    contadorRegistro->SetName(S("contadorRegistro"));
    contadorRegistro->SetBounds(8, 4, 300, 16);

    DBGrid1 = gradeEstoque(this, "DBGrid1", QRelEst, "QRelEst", DSRelEst);
    colunasEstoque(DBGrid1, {
        {"estprocod", "Código"}, {"proref", "Ref"},          {"prodes", "Descrição"},   {"uvedes", "Embalagem"},
        {"estqtdecont", "Qtde. Cont."}, {"estqtde", "Qtde"}, {"qtdedisp", "Qtde. Disp."}, {"estqtdemin", "Qtde Mín."},
    });
    // Even rows not selected get a background of their own.
    DBGrid1->OnDrawColumnCell = [this](TObject *, const QRect &r, int coluna, TColumn *c, TGridDrawState estado) {
        // Rows with an even DrawingRecNo that are not selected get a fixed colour filled first.
        // The default drawing then paints the cell content over it; all other rows get only the
        // default drawing.
        if (cbZebrar->Checked() && DBGrid1->DrawingRecNo() % 2 == 0 && !(estado & gdSelected)) {
            DBGrid1->Canvas()->Brush()->SetColor(0x99CCCC);
            DBGrid1->Canvas()->FillRect(r);
        }
        DBGrid1->DefaultDrawColumnCell(r, coluna, c, estado);
    };

    // Each level above narrows the one below and clears it when it changes.
    auto nivel = [this](TEdit *cod, TEdit *des, NivelDepartamento n, TEdit *superior) {
        // The button is found by name: "bb" plus the edit's name past its first four characters,
        // so "EditRelSecpCod" looks for "bbRelSecpCod". The provider reads the superior edit's
        // text on each lookup, so a section search follows the department typed at that moment.
        return new TCriadorLookup(cod, {des}, findChild<TBitBtn *>(S("bb") + cod->objectName().mid(4)),
                                  provedorNivel([n, superior] { return LookupNivelPorSuperior(n, superior->Text()); }));
    };
    // The company lookup is kept so FormShow can fill the description after putting the session
    // company in the edit.
    m_lookupEmp = lookup(EditEmp, EditEmpDes, LookupEmpresa().porCodigo, LookupEmpresa().busca);
    // By code, a party is found only if it is also a supplier, since par and forn are joined on
    // the same code.
    lookup(EditForn, EditFornDes,
           S("Select pardes as Fornecedor from par join forn on parcod = :0 and parcod = forparcod Order By pardes"),
           S("Select parcod as Código,pardes as Fornecedor,parfan as Fantasia,parcnpjcpf as CNPJ from par join forn on "
             "pardes like :0 and parcod = forparcod Order By pardes"));
    lookup(EditProCod, EditProCodDes,
           S("select prodes as Descrição from pro join uve on procod = uveprocod where procod =:0 "),
           S("select procod as Código, prodes as Descrição, uvedes as Embalagem from pro join uve on procod = "
             "uveprocod where cast(prodes as varchar(254)) like :0 order by prodes"));
    // Department clears section, section clears category and category clears subcategory;
    // subcategory has no dependents.
    lookup(EditRelDepCod, EditRelDepCodDes, LookupDepartamento().porCodigo, LookupDepartamento().busca)
        ->DefinirDependentes({EditRelSecpCod});
    nivel(EditRelSecpCod, EditRelSecpCodDes, NivelDepartamento::Secao, EditRelDepCod)
        ->DefinirDependentes({EditRelCatCod});
    nivel(EditRelCatCod, EditRelCatCodDes, NivelDepartamento::Categoria, EditRelSecpCod)
        ->DefinirDependentes({EditRelScatCod});
    nivel(EditRelScatCod, EditRelScatCodDes, NivelDepartamento::Subcategoria, EditRelCatCod);
    lookup(EditMarcasCod, EditMarcasCodDes, S("select marcasdes from marcas where marcascod=:0"),
           S("select marcascod,marcasdes from marcas where marcasdes like :0 order by marcasdes;"));
    lookup(EditFam, EditFamDes,
           S("select distinct famdes as Descrição from fam      join pro on famcod = profamcod where famcod =:0 "),
           S("select distinct famcod as CodFam,famdes as Descrição from fam      join pro on famcod = profamcod where "
             "cast(famdes as varchar(40)) like :0 order by famdes"));

    // Export and print are enabled only when the opened result has rows, and are disabled again
    // when a later result is empty.
    QRelEst.AfterOpen = [this](TDataSet *d) {
        tbExportar->SetEnabled(!d->IsEmpty());
        tbImprimir->SetEnabled(!d->IsEmpty());
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFrmRelEst::~TFrmRelEst()
{
    if (FrmRelEst == this)
        FrmRelEst = nullptr;
}

// The label sits at x 8, three pixels lower to line up with the edit; the code controls start at x
// 110 on the same y.
TEdit *TFrmRelEst::codigo(const QString &nome, const QString &rotulo, int y, TEdit *&descricao)
{
    auto *l = new TLabel(GroupBox1, rotulo);
    l->SetBounds(8, y + 3, 100, 16);
    const ControlesCodigo c = CriaControlesCodigo(GroupBox1, nome, 110, y);
    descricao = c.descricao;
    return c.codigo;
}

TCriadorLookup *TFrmRelEst::lookup(TEdit *cod, TEdit *des, const QString &porCodigo, const QString &busca)
{
    return new TCriadorLookup(cod, {des}, findChild<TBitBtn *>(S("bb") + cod->objectName().mid(4)),
                              ProvedorSQL(porCodigo, busca));
}

// Base handling and IniciaForm run first. Then the session company goes into the company edit, and
// the lookup's exit handler runs as if the user had left the field, which fills the description.
void TFrmRelEst::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    EditEmp->SetText(QString::number(CodigoEmpresa));
    m_lookupEmp->EditExit(EditEmp);
}

// Quantities of an alternative packaging (uvetipo 'A') are divided by its multiplier. qtdedisp
// takes reserved, blocked, pending and divergent stock off the total. Example: estqtde 120,
// reserved 10, blocked 5, pending 0 and divergent 5 give 100; with uvetipo 'A' and uvemult 12 it
// shows 8.33. Because uve is a left join per packaging, a product shows one row per packaging
// unless ComboUve narrows it.
kv::ConsultaMontada TFrmRelEst::MontaSelecao() const
{
    kv::ConsultaMontada c;
    for (const char *linha :
         {"select ", "estempparcod, ", "parcod, ", "pardes,  ", "estprocod, ", "prodes, ", "proref, ", "uvecod, ",
          "uvedes, ", "uveun, ",
          "case when uvetipo = 'A' then round(estqtde/uvemult,2) else round(estqtde,2) end as estqtde, ",
          "case when uvetipo = 'A' then round(estqtdecont/uvemult,2) else round(estqtdecont,2) end as estqtdecont, ",
          "case when uvetipo = 'A' then round((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult,2) "
          "else round((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg),2) end as qtdedisp, ",
          "round(estqtdemin,1) as estqtdemin ", "from pro ", "join est on estprocod=procod ",
          "left join marcas on marcascod=promarcascod ", "left join uve on uveprocod=procod "})
        c.Linha(QString::fromUtf8(linha));
    // With a supplier typed, fpe is joined on that supplier's code as a parameter. Otherwise it is
    // joined on the principal supplier row (fpetipo 'P'), so the supplier name column shows the
    // principal supplier.
    const bool comFornecedor = !EditForn->Text().trimmed().isEmpty();
    if (comFornecedor)
        c.Valor(S("left join fpe on fpeprocod=estprocod and fpeempparcod = estempparcod and fpeforparcod = "),
                kv::CodigoDoEdit(EditForn));
    else
        c.Linha(S("left join fpe on fpeprocod=estprocod and fpeempparcod = estempparcod and fpetipo = 'P' "));
    for (const char *linha : {"left join par on fpeforparcod=parcod ", "left join depp on deppcod=prodeppcod ",
                              "left join secp on secpcod=prosecpcod ", "left join cat on catcod=procatcod ",
                              "left join scat on scatcod=proscatcod ", "where 1=1 and estforalinha<>'S' "})
        c.Linha(QString::fromUtf8(linha));
    // Adds the text and the edit's whole number only when the edit holds text; an empty edit adds
    // no condition.
    auto filtro = [&c](const QString &antes, const TEdit *edit) {
        if (!edit->Text().trimmed().isEmpty())
            c.Valor(antes, kv::CodigoDoEdit(edit));
    };
    filtro(S("and estprocod="), EditProCod);
    filtro(S("and estempparcod="), EditEmp);
    if (CheckDispVen->Checked())
        c.Linha(S("and estdispven='S' "));
    // With a supplier typed, this keeps only products that have an fpe row for that supplier, even
    // though fpe is left joined.
    filtro(S("and fpeforparcod="), EditForn);
    filtro(S("and prodeppcod="), EditRelDepCod);
    filtro(S("and prosecpcod="), EditRelSecpCod);
    filtro(S("and procatcod="), EditRelCatCod);
    filtro(S("and proscatcod="), EditRelScatCod);
    filtro(S("and promarcascod="), EditMarcasCod);
    filtro(S("and profamcod="), EditFam);
    auto escolha = [&c](const TComboBox *combo, const QStringList &linhas) {
        const QString l = linhas.value(combo->ItemIndex());
        if (!l.isEmpty())
            c.Linha(l);
    };
    escolha(ComboBox1, {QString(), S("and estqtde > estqtdemin "), S("and estqtde = estqtdemin "),
                        S("and estqtde < estqtdemin ")});
    escolha(cbSituacao, {QString(), S("and estqtdebloq > 0 "), S("and estqtdepend > 0 ")});
    escolha(ComboQtde, {QString(), S("and estqtde>0 "), S("and estqtde<=0 ")});
    escolha(ComboUve, {QString(), S("and uvetipo = 'P' "), S("and uvetipo = 'A' ")});
    // This list has no empty entry: its entries follow ComboOrdem's items, namely code,
    // description, reference and quantity.
    escolha(ComboOrdem, {S("order by estprocod "), S("order by prodes "), S("order by proref "),
                         S("order by estqtde ")});
    return c;
}

void TFrmRelEst::ToolButton1Click(TObject *)
{
    // Grid updates are suspended while the query is replaced and opened. On any exception they are
    // turned back on before the exception is rethrown, so the grid never stays frozen.
    QRelEst.DisableControls();
    try {
        MontaSelecao().AplicaEm(QRelEst);
        QRelEst.Open();
        QRelEst.First();
        contadorRegistro->SetCaption(S("Nº registros: ") + QString::number(QRelEst.RecordCount()));
    } catch (...) {
        QRelEst.EnableControls();
        throw;
    }
    QRelEst.EnableControls();
}

void TFrmRelEst::tbExportarClick(TObject *)
{
    // Writes the listed rows to the desktop, named "RelatorioDeEstoque " followed by the server's
    // date and time.
    ExportaDados(&QRelEst, kv::ArquivoExportacaoEstoque(S("RelatorioDeEstoque "), DataHoraServidor()));
}

void TFrmRelEst::tbImprimirClick(TObject *)
{
    // The viewer receives the filter values rather than the built query.
    TRelatorioVisualizador r(S("kv_relacao_estoque"));
    const std::pair<const char *, TEdit *> textos[] = {
        {"P_EMP", EditEmp},         {"P_PRO", EditProCod},       {"P_FORN", EditForn},
        {"P_DEPP", EditRelDepCod},  {"P_SECP", EditRelSecpCod},  {"P_CAT", EditRelCatCod},
        {"P_SCAT", EditRelScatCod}, {"P_MARCA", EditMarcasCod},  {"P_FAM", EditFam},
    };
    // The viewer receives the whole numbers read, "0" for an empty edit.
    for (const auto &[nome, edit] : textos)
        r.AdicionaParametro(QString::fromLatin1(nome), QString::number(kv::CodigoDoEdit(edit)));
    // Item indexes go as integers: 0 is the first item, and -1 is sent when nothing is chosen.
    r.AdicionaParametroInteiro(S("P_QTDE"), ComboQtde->ItemIndex());
    r.AdicionaParametroInteiro(S("P_ESTMIN"), ComboBox1->ItemIndex());
    r.AdicionaParametro(S("P_DISPVENDA"), CheckDispVen->Checked() ? S("S") : S("N"));
    r.AdicionaParametroInteiro(S("P_ORDEM"), ComboOrdem->ItemIndex());
    r.AdicionaParametroInteiro(S("P_SIT"), cbSituacao->ItemIndex());
    r.AdicionaParametroInteiro(S("P_UVE"), ComboUve->ItemIndex());
    r.Executa(0);
}

// --- stock position with prices -----------------------------------------

TFrmRelEstPreco *FrmRelEstPreco = nullptr;

namespace {

// A typed value, read once the run has refused what cannot be read.
kv::Decimal valorDigitadoEstoque(const QString &texto)
{
    kv::Decimal v;
    // An unreadable text gives a default-constructed Decimal instead of failing here.
    return kv::LeNumeroDigitado(texto, &v) ? v : kv::Decimal();
}

} // namespace

TFrmRelEstPreco::TFrmRelEstPreco(QWidget *parent) : TFormBase(parent)
{
    SetName(S("FrmRelEstPreco"));
    SetCaption(S("Relatório de Estoque - Preços"));
    resize(960, 640);

    Panel5 = CriaPainelTitulo(this, S("Panel5"), S("REL. POSIÇÃO DO ESTOQUE [V15.01.26.01]"));
    // No print button on this screen, only select, export, help and exit.
    ToolBar1 = barraEstoque(this, ToolButton1, tbExportar, nullptr, tbAjuda, tbSair);

    // Bottom panel whose caption totais fills with the count and the sums.
    Panel2 = new TPanel(this);
    Panel2->SetName(S("Panel2"));
    Panel2->SetAlign(alBottom);
    Panel2->SetHeight(24);

    // A filters tab and a result tab. The result tab holds two tabs, by product and by supplier,
    // and the active one decides which query a selection opens and which one export writes.
    PageControl2 = new TPageControl(this);
    PageControl2->SetName(S("PageControl2"));
    PageControl2->SetAlign(alClient);
    TabFiltros = new TTabSheet(PageControl2, S("Filtros"));
    TabResultado = new TTabSheet(PageControl2, S("Resultado"));
    PageControl1 = new TPageControl(TabResultado);
    PageControl1->SetName(S("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabProduto = new TTabSheet(PageControl1, S("por Produto"));
    TabFornecedor = new TTabSheet(PageControl1, S("por Fornecedor"));

    auto rotulo = [this](const QString &texto, int x, int y) {
        auto *l = new TLabel(TabFiltros, texto);
        l->SetBounds(x, y, 110, 16);
    };
    // Controls are created with a placeholder name and renamed right away, because these button
    // names ("bbAv2", "bbDepP") do not follow the code edit's name. Returns the code edit and its
    // lookup; callers keep the lookup only for the department chain.
    auto codigo = [this, &rotulo](const char *nome, const char *descricao, const char *botao, const QString &texto,
                                  int y, TEdit *&des, const QString &porCodigo, const QString &busca) {
        rotulo(texto, 8, y + 3);
        const ControlesCodigo c = CriaControlesCodigo(TabFiltros, S("X"), 120, y);
        c.codigo->SetName(QString::fromLatin1(nome));
        c.botao->SetName(QString::fromLatin1(botao));
        c.descricao->SetName(QString::fromLatin1(descricao));
        des = c.descricao;
        auto *l = new TCriadorLookup(c.codigo, {c.descricao}, c.botao,
                                     ProvedorSQL(porCodigo, busca));
        return std::pair{c.codigo, l};
    };
    // Filled by the department, section and category rows, then used after the grids are built to
    // chain the dependents.
    TCriadorLookup *dep = nullptr, *sec = nullptr, *cat = nullptr;
    std::tie(EditLP, std::ignore) =
        codigo("EditLP", "EditLPDes", "bbLP", S("Livro"), 12, EditLPDes,
               S("select lpdes from lp where lpcod=:0 order by lpdes"),
               S("select lpcod,lpdes as Descrição from lp where lpdes like :0 order by lpdes"));
    std::tie(EditAV2, std::ignore) =
        codigo("EditAV2", "EditAVDes2", "bbAv2", S("Fornecedor"), 36, EditAVDes2,
               S("select pardes as Fornecedor from forn join par on parcod =:0 and forparcod=parcod"),
               S("select parcod as Código,pardes as Fornecedor from forn join par on  pardes like :0 and "
                 "forparcod=parcod order by Fornecedor"));
    std::tie(EditRelDepCod, dep) = codigo("EditRelDepCod", "EditRelDepDes", "bbDepP", S("Departamento"), 66,
                                          EditRelDepDes, S("select deppdes from depp where deppcod = :0"),
                                          S("select deppcod,deppdes from depp where deppdes like :0 order by deppdes"));
    std::tie(EditRelSecpCod, sec) =
        codigo("EditRelSecpCod", "EditRelSecpDes", "bbSec", S("Seção"), 90, EditRelSecpDes,
               S("select secpdes from secp where secpcod = :0"),
               S("select secpcod, secpdes as descricao,secpdeppcod as Departamento from secp  where (secpdes like :0) "
                 "order by secpdes"));
    std::tie(EditRelCatCod, cat) =
        codigo("EditRelCatCod", "EditRelCatDes", "bbCat", S("Categoria"), 114, EditRelCatDes,
               S("select catdes from cat where catcod = :0"),
               S("select  catcod, catdes ,catsecpcod as secao from cat where (catdes like :0) order by catdes"));
    std::tie(EditRelScatCod, std::ignore) =
        codigo("EditRelScatCod", "EditRelScatDes", "bbSCat", S("SubCategoria"), 138, EditRelScatDes,
               S("select scatdes from scat where scatcod=:0"),
               S("select scatcod,scatdes,scatcatcod as Categoria from scat where scatdes like :0 order by scatdes"));
    std::tie(EditMarcasCod, std::ignore) =
        codigo("EditMarcasCod", "EditMarcasDes", "bbMarcas", S("Marcas"), 162, EditMarcasDes,
               S("select marcasdes from marcas where marcascod=:0"),
               S("select marcascod,marcasdes from marcas where marcasdes like :0 order by marcasdes"));

    rotulo(S("Valor"), 8, 195);
    // ComboV picks the compared column: index 1 is the sale price, any other index the real cost.
    // ComboFlagV picks the comparison: index 1 is less than, any other index greater than.
    ComboV = kv::ComboLista(TabFiltros, "ComboV", {S("Custo"), S("Valor de Venda")}, 120, 192, 120);
    ComboFlagV = kv::ComboLista(TabFiltros, "ComboFlagV", {S("Superior a :"), S("Inferior a   :")}, 246, 192, 110);
    EditValor = new TEdit(TabFiltros);
    EditValor->SetName(S("EditValor"));
    EditValor->SetBounds(362, 192, 90, 21);
    rotulo(S("Qtde.:"), 8, 225);
    // The blank first item means no quantity condition; indexes 1 to 3 pick >0, =0 and <0 in
    // MontaProdutos.
    ComboQtde = kv::ComboLista(TabFiltros, "ComboQtde", {S(" "), S("Qtde>0"), S("Qtde=0"), S("Qtde<0")}, 120, 222, 120);
    rotulo(S("Estoque mínimo"), 250, 225);
    ComboBox1 = kv::ComboLista(TabFiltros, "ComboBox1",
                           {S(" Qtde>Estoque mínimo"), S("Qtde=Estoque mínimo"), S("Qtde<Estoque mínimo")}, 362, 222,
                           160);
    // No minimum-stock condition applies until the user picks one; MontaProdutos skips index -1.
    ComboBox1->SetItemIndex(-1);
    rotulo(S("Estoque"), 8, 255);
    // MontaProdutos compares the caption text, not the index, so renaming an item drops its
    // condition.
    cbEstoque = kv::ComboLista(TabFiltros, "cbEstoque", {S("Todos"), S("Com Estoque"), S("Sem Estoque")}, 120, 252, 120);
    rotulo(S("Sem venda a:"), 250, 255);
    EditSemVenda = new TEdit(TabFiltros);
    EditSemVenda->SetName(S("EditSemVenda"));
    EditSemVenda->SetBounds(362, 252, 60, 21);
    // Only digits, comma, backspace and carriage return pass; any other key becomes the null
    // character so it is not typed. The run still checks the text before using it.
    EditSemVenda->OnKeyPress = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != u',' && k != QChar(8) && k != QChar(13))
            k = QChar(0);
    };
    CheckDispVen = new TCheckBox(TabFiltros, S("Disponíveis p/ Venda"));
    CheckDispVen->SetName(S("CheckDispVen"));
    CheckDispVen->SetBounds(120, 282, 200, 20);
    CheckDispVen->SetChecked(true);

    DBGrid1 = gradeEstoque(TabProduto, "DBGrid1", QRelEstPro, "QRelEstPro", DSRelEstPro);
    // Each result tab has its own grid and query; the supplier grid shows the sums built by
    // MontaFornecedores.
    DBGrid2 = gradeEstoque(TabFornecedor, "DBGrid2", QRelEstForn, "QRelEstForn", DsRelEstForn);
    colunasEstoque(DBGrid1, {
        {"estprocod", "Código"},   {"proref", "Referência"},         {"prodes", "Descrição"},
        {"uvedes", "Embalagem"},   {"uveun", "UN"},                  {"estqtde", "Qtde"},
        {"embcompra", "Emb.Compra"}, {"qtdedisp", "Qtde. Disp."},    {"estqtdemin", "Estoque mínimo"},
        {"estcustocompra", "C. Compra"}, {"estcustoreal", "C. Real"}, {"precovlvendaatual", "Vlr. Venda"},
        {"total", "Vlr Venda*Qtde"},
    });
    colunasEstoque(DBGrid2, {
        {"fpeforparcod", "Fornecedor"}, {"par_forn_pardes", "."},       {"estcustoreal", "C. Real"},
        {"estcustocompra", "C. Compra"}, {"precovlvendaatual", "Vlr Venda"}, {"total", "Total"},
    });

    // Each level clears the ones below it when it changes.
    dep->DefinirDependentes({EditRelSecpCod});
    sec->DefinirDependentes({EditRelCatCod});
    cat->DefinirDependentes({EditRelScatCod});

    // Opens on the filters tab, with the by-product result tab ready.
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    // Shared by both queries, so the export state follows whichever query opened last.
    auto estadoExportar = [this](TDataSet *d) { tbExportar->SetEnabled(!d->IsEmpty()); };
    // Money in the formats of the screen's fields: costs, prices and totals
    // of a product, and the suppliers' sums.
    QRelEstPro.AfterOpen = [estadoExportar](TDataSet *d) {
        kv::RotulaCampos(*d, {{"estprocod", "Código"}, {"proref", "Referência"}, {"prodes", "Descrição"},
                              {"uvedes", "Embalagem"}, {"uveun", "UN"}, {"estqtde", "Qtde"},
                              {"estqtdemin", "Estoque mínimo"}, {"qtdedisp", "Qtde Disp"}, {"embcompra", "Emb Compra"},
                              {"proembmaster", "Emb Master"}, {"estcustocompra", "Custo Compra|#,#0.00"},
                              {"estcustoreal", "Custo Real|#,#0.00"}, {"precovlvendaatual", "Vlr. Venda|#,#0.00"},
                              {"total", "Total|#,#0.00"}});
        estadoExportar(d);
    };
    QRelEstForn.AfterOpen = [estadoExportar](TDataSet *d) {
        // The supplier sums keep their field names as captions and use a grouped money format.
        kv::RotulaCampos(*d, {{"estcustoreal", "estcustoreal|#,##0.00"}, {"estcustocompra", "estcustocompra|#,##0.00"},
                              {"precovlvendaatual", "precovlvendaatual|#,##0.00"}, {"total", "total|#,##0.00"}});
        estadoExportar(d);
    };
    // Any switch of the result tab makes MontaProdutos order by code instead of by description.
    PageControl1->OnChange = [this](TObject *) { m_ordemCodigo = true; };
    OnShow = [this](TObject *s) {
        // Unlike the stock screen, no company is filled in here: MontaProdutos reads the session
        // company directly.
        TFormBase::FormShow(s);
        IniciaForm(this, nullptr);
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFrmRelEstPreco::~TFrmRelEstPreco()
{
    if (FrmRelEstPreco == this)
        FrmRelEstPreco = nullptr;
}

// Builds the product selection for the session company, the typed price book and the filters; the
// supplier selection and the totals wrap this same text.
kv::ConsultaMontada TFrmRelEstPreco::MontaProdutos() const
{
    kv::ConsultaMontada c;
    // The session company is bound three times: on the stock join, inside the supplier subquery
    // and on the join to that subquery.
    const qint64 empresa = CodigoEmpresa;
    auto linhas = [&c](std::initializer_list<const char *> ls) {
        for (const char *l : ls)
            c.Linha(QString::fromUtf8(l));
    };
    // embCompra divides by proembmaster through nullif, so a master package of 0 gives null
    // instead of a division by zero. Example: 48 in stock with a master of 12 gives 4.
    linhas({"select distinct estprocod,prodes,uvedes,uveun,proref,estqtde, ",
            "       (estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg) as qtdedisp, ",
            "       (estqtde/nullif(proembmaster,0)) as embCompra,                          ",
            "       proembmaster,estqtdemin,estcustoreal,estcustocompra,precovlvendaatual,  ",
            "       (estqtde*precovlvendaatual) as total,                                   ",
            "       fpeforparcod,par_forn_pardes                                            ",
            "from est                                                                       ",
            "     join emp on empparcod = estempparcod                                      ",
            "                 and coalesce(estforalinha,'N') <> 'S'                     ",
            "     join lp on lpempparcod = empparcod                                        ",
            "     join par par_emp on par_emp.parcod = empparcod                            ",
            "     join mun on muncod = par_emp.parmuncod                                    ",
            "     join pro on estprocod = procod                                            "});
    // Continues the ON clause of the join to pro, so only stock of the session company enters.
    c.Valor(S("                 and estempparcod="), empresa);
    // Only the principal packaging ('P') is joined, so quantities are counted in that packaging.
    linhas({"     join uve on uveprocod = procod                                            ",
            "                 and uvetipo = 'P'                                           ",
            "     join depp on deppcod=prodeppcod                                           ",
            "     join regtrib on regtribcod = empregtribcod                                ",
            "     join cstpiscofins on  \tcstpiscofins_cod = estcstpiscofinscod              ",
            "                            and cstpiscofins_regtribcod = regtribcod           ",
            "     left join (                                                                       ",
            "          select distinct fpeempparcod,fpeforparcod,par_forn.pardes as par_forn_pardes,fpeprocod  ",
            "          from fpe                                                                     ",
            "               join par par_forn on par_forn.parcod = fpeforparcod                     "});
    // Inside the subquery of principal supplier links for the company; the 28 spaces only pad the
    // line.
    c.Valor(S("          where fpetipo = 'P' and fpeempparcod  = "), empresa, QString(28, u' '));
    const bool fornecedor = !EditAV2->Text().trimmed().isEmpty();
    // The empty line keeps the same line layout whether or not a supplier is typed.
    if (fornecedor)
        c.Valor(S("and fpeforparcod = "), kv::CodigoDoEdit(EditAV2));
    else
        c.Linha(QString());
    // Left join: a product with no matching principal supplier still appears with null supplier
    // columns, unless the supplier filter below is active.
    c.Valor(S("     ) as f on  f.fpeempparcod = "), empresa);
    linhas({"                and  f.fpeprocod    = procod                                ",
            "     left join tribpro on \ttribproregtribcod = regtribcod                     ",
            "                            and tribprouforig = munufsigla                     ",
            "                            and tribproufdest = lpuf                           ",
            "                            and tribproprocod = procod                         ",
            "     left join trib on \ttribregtribcod = regtribcod                        ",
            "                            and tribuforig = munufsigla                        ",
            "                            and tribufdest = lpuf                              ",
            "                            and tribncm=proncm                                 ",
            "     left join gt\t on gtcod = coalesce(tribprogtcod,tribgtcod)               ",
            "     left join scat on proscatcod=scatcod                                      ",
            "     left join cat on procatcod=catcod                                         ",
            "     left join secp on prosecpcod=secpcod                                      ",
            "     left join preco on \tprecolpcod     \t= lpcod                            ",
            "                            and precoprocod = estprocod                        "});
    // Keeps only prices of the chosen book, so a product without a price in it is dropped;
    // ToolButton1Click refuses an empty book. Example: typing 3 adds "where precolpcod = :pN"
    // bound to 3.
    c.Valor(S("where precolpcod = "), kv::CodigoDoEdit(EditLP));
    if (CheckDispVen->Checked())
        c.Linha(S(" and estdispven='S'"));
    // Unlike the filter of TFrmRelEst, a blank edit here still adds an empty line.
    auto filtro = [&c](const QString &antes, const TEdit *edit) {
        if (edit->Text().trimmed().isEmpty())
            c.Linha(QString());
        else
            c.Valor(antes, kv::CodigoDoEdit(edit));
    };
    filtro(S(" and scatcod ="), EditRelScatCod);
    filtro(S(" and catcod ="), EditRelCatCod);
    filtro(S(" and secpcod ="), EditRelSecpCod);
    filtro(S(" and deppcod = "), EditRelDepCod);
    // The brand is the product's: no brand table is joined here.
    filtro(S(" and promarcascod ="), EditMarcasCod);
    // With a supplier typed, products whose subquery found no such link have a null fpeforparcod
    // and are dropped.
    filtro(S("and fpeforparcod = "), EditAV2);
    const QString estoque = cbEstoque->Text();
    if (estoque == QLatin1String("Com Estoque"))
        c.Linha(S("and (estqtde) > 0"));
    else if (estoque == QLatin1String("Sem Estoque"))
        c.Linha(S("and (estqtde) = 0"));
    const QStringList minimo{S("and estqtde > estqtdemin "), S("and estqtde = estqtdemin "),
                             S("and estqtde < estqtdemin ")};
    // The range check skips index -1, which the constructor sets to mean no choice.
    if (ComboBox1->ItemIndex() >= 0 && ComboBox1->ItemIndex() < minimo.size())
        c.Linha(minimo.at(ComboBox1->ItemIndex()));
    // Keeps products whose last entry is more than the typed number of days before today, or that
    // have no entry date. Example: "30" keeps those last entered over 30 days ago.
    const QString dias = EditSemVenda->Text().trimmed();
    if (!dias.isEmpty())
        c.Valor(S(" and ((cast(now() as date)- cast(estdtultentr as date)) > "), valorDigitadoEstoque(dias).toInt64(),
                S(" or estdtultentr is null)"));
    const QStringList qtde{QString(), S(" and estqtde>0"), S(" and estqtde=0"), S(" and estqtde<0")};
    if (!qtde.value(ComboQtde->ItemIndex()).isEmpty())
        c.Linha(qtde.value(ComboQtde->ItemIndex()));
    // Example: "Valor de Venda", "Inferior a" and a typed 10 add " and  precovlvendaatual <:pN"
    // bound to 10.
    if (!EditValor->Text().trimmed().isEmpty()) {
        const QString coluna = ComboV->ItemIndex() == 1 ? S(" precovlvendaatual ") : S(" estcustoreal ");
        const QString comparacao = ComboFlagV->ItemIndex() == 1 ? S("<") : S(">");
        c.Valor(S(" and ") + coluna + comparacao, valorDigitadoEstoque(EditValor->Text()).toVariant());
    }
    // Orders by code after a result-tab switch, otherwise by description.
    c.Linha(S("order by "));
    c.Linha(m_ordemCodigo ? S("estprocod") : S("prodes"));
    return c;
}

// Wraps the product selection as a subquery and sums it per supplier; rows without a supplier form
// one group with a null code. Costs and price are summed per row as they stand, and only total is
// weighted by quantity. Copying valores works because c holds no values yet, so the :p numbers in
// the copied text keep their positions.
kv::ConsultaMontada TFrmRelEstPreco::MontaFornecedores() const
{
    const kv::ConsultaMontada produtos = MontaProdutos();
    kv::ConsultaMontada c;
    for (const char *l : {"select fpeforparcod,par_forn_pardes,               ",
                          "       sum(estcustoreal) as estcustoreal,          ",
                          "       sum(estcustocompra) as estcustocompra,      ",
                          "       sum(precovlvendaatual) as precovlvendaatual,",
                          "       sum(estqtde*precovlvendaatual) as total     ", "from (                                             "})
        c.Linha(QString::fromUtf8(l));
    c.sql += produtos.sql;
    c.valores = produtos.valores;
    for (const char *l : {") as tab1                                          ",
                          "group by fpeforparcod,par_forn_pardes              ",
                          "order by fpeforparcod                              "})
        c.Linha(QString::fromUtf8(l));
    return c;
}

void TFrmRelEstPreco::ToolButton1Click(TObject *)
{
    // The price book is required, since MontaProdutos always filters on its code.
    if (EditLP->Text().trimmed().isEmpty()) {
        Mensagem(S("Selecione pelo menos o livro de preço."), 4);
        return;
    }
    // A value or a count of days that is no number is said, never listed
    // as if 0 had been typed.
    for (const auto &[edit, campo] : {std::pair{EditValor, S("Valor")}, std::pair{EditSemVenda, S("Sem venda a:")}}) {
        // The value read is discarded; only whether the text can be read matters here.
        kv::Decimal lido;
        if (!edit->Text().trimmed().isEmpty() && !kv::LeNumeroDigitado(edit->Text().trimmed(), &lido)) {
            // Names the failing field, shows the filters tab and selects the text so it can be
            // retyped.
            Mensagem(kv::ValorInvalido(campo), 4);
            PageControl2->SetActivePageIndex(0);
            edit->SetFocus();
            edit->selectAll();
            return;
        }
    }
    // Kept for totais, so the totals use the same filters as the listed rows on either tab.
    m_produtos = MontaProdutos();
    const bool porFornecedor = PageControl1->ActivePageIndex() == 1;
    // The active result tab picks both the query and the selection; by supplier builds the
    // products again inside MontaFornecedores.
    TQuery &q = porFornecedor ? QRelEstForn : QRelEstPro;
    // Grid updates are suspended during the reopen and restored on any exception before it is
    // rethrown.
    q.DisableControls();
    try {
        (porFornecedor ? MontaFornecedores() : m_produtos).AplicaEm(q);
        q.Open();
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
    // Totals run only after the list has opened; an exception while opening skips them and leaves
    // the filters tab showing.
    totais();
    PageControl2->SetActivePageIndex(1);
}

void TFrmRelEstPreco::totais()
{
    // The totals are those of the product selection of the same filters, on
    // either tab.
    kv::ConsultaMontada t;
    // A null cost or price counts as 0. Example: rows costing 2.00 with 10 in stock and null with
    // 5 in stock give tcustoreal 20.00.
    t.Linha(S("select count(*) as qtde, Sum((case when (estcustoreal is null) then 0 else estcustoreal end)*estqtde) "
              "as tcustoreal,       Sum((case when (estcustocompra is null) then 0 else estcustocompra end)*estqtde) "
              "as tcustocompra,       sum(estqtde*(case when (precovlvendaatual is null) then 0 else "
              "precovlvendaatual end)) as total from ("));
    t.sql += m_produtos.sql;
    t.valores = m_produtos.valores;
    t.Linha(S(") as j1 "));
    // A local query on the same database, living only during this call; only its single totals row
    // is read.
    TQuery q;
    q.SetDatabase(vuzov);
    t.AplicaEm(q);
    q.Open();
    // Money is shown as "#,##0.00", while the count is shown as its plain text.
    auto valor = [&q](const char *campo) { return q.FieldByName(campo)->AsDecimal().format(u"#,##0.00"); };
    Panel2->SetCaption(S("Qtde de Produtos:") + q.FieldByName(S("qtde"))->AsString() + S("     Custo Real: ") +
                       valor("tcustoreal") + S("    Custo Compra: ") + valor("tcustocompra") +
                       S("        Vlr Venda * Qtde: ") + valor("total"));
}

void TFrmRelEstPreco::tbExportarClick(TObject *)
{
    // Export takes the query of the active result tab. The product name has no trailing space, so
    // the date follows it directly.
    const bool porFornecedor = PageControl1->ActivePageIndex() == 1;
    const QString nome = porFornecedor ? S("RelatorioDeEstoqueFornecedor ") : S("RelatorioDeEstoqueProduto");
    ExportaDados(porFornecedor ? &QRelEstForn : &QRelEstPro, kv::ArquivoExportacaoEstoque(nome, DataHoraServidor()));
}
