/*
 * Screen for management reports, with four inner tabs: accumulated sales, sales commission, stock
 * position and technical sheet. Each tab is a column of code lookups, period pickers and combos
 * above an "&Imprimir" button. The constructor lays these out with local lambdas that share a
 * running y coordinate. FormShow fills both periods with the current month, as read from the
 * database. Each print handler checks the codes it requires, joins the values into an
 * "&"-separated NAME=value string and hands it to ExecutaJasperReader along with the report name.
 */
#include "reports/TFormGerencial.h"

#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/PainelTitulo.h"
#include "reports/TFormRelFiltro.h"

TFormGerencial *FormGerencial = nullptr;

namespace {

// Being a macro, S ignores the namespace and stays defined for the rest of the file.
#define S QStringLiteral

// The search of a partner by role: name, trade name and municipality.
QString buscaParceiroGerencial(const char *tabela, const char *chave)
{
    // %1 is the role table and %2 its partner column. For ("emp", "empparcod") the join becomes
    // "join emp on parcod=empparcod". Partners with parsit 'I' are left out, and :0 takes the like
    // pattern.
    return S("select parcod as Código,pardes as Razão, parfan as Fantasia,cast(mundes||'-'||munufsigla as "
             "varchar(40)) as Município from par join %1 on parcod=%2 join mun on parmuncod=muncod where pardes "
             "like :0 and parsit<>'I' order by pardes;")
        .arg(QLatin1String(tabela), QLatin1String(chave));
}

SQLLookup parceiroGerencial(const char *tabela, const char *chave)
{
    // The first query turns a typed code into its name. The second is the search list. Both apply
    // the same role join and parsit filter.
    return {S("select pardes from par join %1 on parcod = %2 where parcod=:0 and parsit<>'I'")
                .arg(QLatin1String(tabela), QLatin1String(chave)),
            buscaParceiroGerencial(tabela, chave)};
}

// A register's code and description column.
SQLLookup cadastroGerencial(const char *tabela, const char *codigo, const char *descricao)
{
    const QString t = QLatin1String(tabela), c = QLatin1String(codigo), d = QLatin1String(descricao);
    // For ("depp", "deppcod", "deppdes") the by-code query is "select deppdes from depp where
    // deppcod=:0". The search query orders by the description.
    return {S("select %3 from %1 where %2=:0").arg(t, c, d),
            S("select %2 as Código,%3 as Descrição from %1 where %3 like :0 order by %3;").arg(t, c, d)};
}

SQLLookup produtoCestaBasicaGerencial()
{
    // Both queries share this from clause. It keeps only stock rows whose application has sigla
    // 'CB', and joins the uve row of type 'P' that supplies the package columns.
    const QString de = S("from est join app on estappcod=appcod and appsigla='CB' join pro on estprocod=procod join "
                         "marcas on promarcascod=marcascod join uve on estprocod=uveprocod and uvetipo='P' ");
    return {S("select prodes ") + de + S("where procod=:0"),
            S("select procod as Código, cast(prodes as varchar(100)) as Descrição, uvedes as \"Embalagem\", uveun as "
              "\"Un\", uvemult as \"Mult\" ") +
                de + S("where prodes like :0 order by prodes ")};
}

// The integer of a code edit, 0 when empty or not a number.
qint64 inteiroGerencial(const TEdit *edit)
{
    // toLongLong yields 0 when it fails, so " 42 " gives 42 while "" or "12a" gives 0.
    return edit->Text().trimmed().toLongLong();
}

QString dataGerencial(const TDateTimePicker *d)
{
    // Day and month always have two digits, matching the pickers' display format.
    return d->Date().toString(S("dd/MM/yyyy"));
}

} // namespace

TFormGerencial::TFormGerencial(QWidget *parent) : TForm(parent)
{
    SetName(S("FormGerencial"));
    SetCaption(S("Gerencial"));
    SetKeyPreview(true);
    resize(720, 560);

    Panel5 = CriaPainelTitulo(this, S("Panel5"), S("GERENCIAL [V14.02.15.1]"));
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(S("PageControl1"));
    PageControl1->SetAlign(alClient);
    auto *tabVendas = new TTabSheet(PageControl1, S("Minhas Vendas"));
    auto *tabEstoque = new TTabSheet(PageControl1, S("Estoque"));
    // Makes a nested page control that fills the given outer tab.
    auto sub = [](TTabSheet *pai, const char *nome) {
        auto *p = new TPageControl(pai);
        p->SetName(QString::fromLatin1(nome));
        p->SetAlign(alClient);
        return p;
    };
    PageControlVendas = sub(tabVendas, "PageControlVendas");
    PageControlEstoque = sub(tabEstoque, "PageControlEstoque");
    auto *tabVenAcum = new TTabSheet(PageControlVendas, S("Vendas Acumuladas"));
    auto *tabComiss = new TTabSheet(PageControlVendas, S("Comissão de Vendas"));
    auto *tabPosEst = new TTabSheet(PageControlEstoque, S("Posição de Estoque"));
    auto *tabFichaTec = new TTabSheet(PageControlEstoque, S("Ficha Técnica"));

    // Each helper places its row at y and adds 24 to it. imprimir puts the button just below the
    // last row and then resets y to 8 for the next tab, so it must be the last call on every tab.
    int y = 0;
    auto codigo = [&y](TTabSheet *aba, const char *filtro, const QString &rotulo, const SQLLookup &sql) {
        auto *l = new TLabel(aba, rotulo);
        l->SetBounds(8, y + 3, 140, 16);
        // The code edit starts at x 150, to the right of the 140-wide label.
        const ControlesCodigo c = CriaControlesCodigo(aba, QString::fromLatin1(filtro), 150, y);
        c.botao->SetHint(S("Listagem de Produtos"));
        new TCriadorLookup(c.codigo, {c.descricao}, c.botao, ProvedorSQL(sql.porCodigo, sql.busca));
        y += 24;
        return c.codigo;
    };
    auto periodo = [&y](TTabSheet *aba, const char *de, const char *ate, TDateTimePicker *&d1,
                        TDateTimePicker *&d2) {
        auto *l = new TLabel(aba, S("Período"));
        l->SetBounds(8, y + 3, 140, 16);
        d1 = new TDateTimePicker(aba);
        d1->SetName(QString::fromLatin1(de));
        d1->setDisplayFormat(S("dd/MM/yyyy"));
        d1->SetBounds(150, y, 110, 21);
        d2 = new TDateTimePicker(aba);
        d2->SetName(QString::fromLatin1(ate));
        d2->setDisplayFormat(S("dd/MM/yyyy"));
        d2->SetBounds(270, y, 110, 21);
        y += 24;
    };
    auto combo = [&y](TTabSheet *aba, const char *nome, const QString &rotulo, const QStringList &itens,
                      int padrao) {
        auto *l = new TLabel(aba, rotulo);
        l->SetBounds(8, y + 3, 140, 16);
        // The combo sits in the same column as the code edits, 200 wide.
        TComboBox *c = kv::ComboLista(aba, nome, itens, 150, y, 200);
        c->SetItemIndex(padrao);
        y += 24;
        return c;
    };
    auto imprimir = [&y](TTabSheet *aba, const char *nome) {
        auto *b = new TBitBtn(aba, S("&Imprimir"));
        b->SetName(QString::fromLatin1(nome));
        b->SetBounds(150, y + 6, 100, 28);
        y = 8;
        return b;
    };
    // These lookups are built once and used on several tabs.
    const SQLLookup empresa = parceiroGerencial("emp", "empparcod");
    const SQLLookup representante = parceiroGerencial("rca", "rcaparcod");
    const SQLLookup fornecedor = parceiroGerencial("forn", "forparcod");
    const SQLLookup departamento = cadastroGerencial("depp", "deppcod", "deppdes");

    y = 8;
    periodo(tabVenAcum, "D1VenAcum", "D2VenAcum", D1VenAcum, D2VenAcum);
    EditEmpVenAcum = codigo(tabVenAcum, "EmpVenAcum", S("Empresa"), empresa);
    EditSupVenAcum = codigo(tabVenAcum, "SupVenAcum", S("Supervisor"), parceiroGerencial("supervisor", "supparcod"));
    EditCatRCAVenAcum = codigo(tabVenAcum, "CatRCAVenAcum", S("Cat.Vendedor"), cadastroGerencial("cr", "crcod", "crdes"));
    EditRCAVenAcum = codigo(tabVenAcum, "RCAVenAcum", S("Vendedor"), representante);
    EditFornVenAcum = codigo(tabVenAcum, "FornVenAcum", S("Fornecedor"), fornecedor);
    EditDeppVenAcum = codigo(tabVenAcum, "DeppVenAcum", S("Departamento"), departamento);
    EditSecpVenAcum = codigo(tabVenAcum, "SecpVenAcum", S("Seção"), cadastroGerencial("secp", "secpcod", "secpdes"));
    EditCatVenAcum = codigo(tabVenAcum, "CatVenAcum", S("Categoria"), cadastroGerencial("cat", "catcod", "catdes"));
    EditSCatVenAcum = codigo(tabVenAcum, "SCatVenAcum", S("SubCategoria"), cadastroGerencial("scat", "scatcod", "scatdes"));
    EditMarcaVenAcum =
        codigo(tabVenAcum, "MarcaVenAcum", S("Marca"), cadastroGerencial("marcas", "marcascod", "marcasdes"));
    EditFamVenAcum = codigo(tabVenAcum, "FamVenAcum", S("Família"), cadastroGerencial("fam", "famcod", "famdes"));
    EditLocVenAcum = codigo(tabVenAcum, "LocVenAcum", S("Localidade"), cadastroGerencial("loc", "loccod", "locdes"));
    EditGrupoCliVenAcum = codigo(tabVenAcum, "GrupoCliVenAcum", S("Grupo.Cli"),
                                 cadastroGerencial("cliente_grupo", "cg_codigo", "cg_descricao"));
    cbAprVenAcum = combo(tabVenAcum, "cbAprVenAcum", S("Apresentação"),
                         {S("Categoria"), S("Cliente"), S("Cobrança"), S("Data"), S("Departamento"), S("Família"),
                          S("Fornecedor"), S("Grupo de Cliente"), S("Localidade"), S("Marca"), S("Mês"),
                          S("Operação de Venda"), S("Pl.Pagamento"), S("Seção"), S("SubCategoria"),
                          S("Supervisor"), S("Vendedor")},
                         3);
    cbClassifVenAcum =
        combo(tabVenAcum, "cbClassifVenAcum", S("Classificação"), {S("Alfabética"), S("MAOIR participação")}, 0);
    bbImprVenAcum = imprimir(tabVenAcum, "bbImprVenAcum");

    periodo(tabComiss, "D1Comiss", "D2Comiss", D1Comiss, D2Comiss);
    EditEmpComiss = codigo(tabComiss, "EmpComiss", S("Empresa"), empresa);
    EditRCAComiss = codigo(tabComiss, "RCAComiss", S("Vendedor"), representante);
    CBAprComiss = combo(tabComiss, "CBAprComiss", S("Apresentação"), {S("Resumo"), S("Detalhado")}, 0);
    bbImprComiss = imprimir(tabComiss, "bbImprComiss");

    EditEmpPosEst = codigo(tabPosEst, "EmpPosEst", S("Empresa"), empresa);
    EditFornPosEst = codigo(tabPosEst, "FornPosEst", S("Fornecedor"), fornecedor);
    EditAppPosEst = codigo(tabPosEst, "AppPosEst", S("Aplicação"), cadastroGerencial("app", "appcod", "appdes"));
    EditDeppPosEst = codigo(tabPosEst, "DeppPosEst", S("Departamento"), departamento);
    bbImprPosEst = imprimir(tabPosEst, "bbImprPosEst");

    EditEmpFichaTec = codigo(tabFichaTec, "EmpFichaTec", S("Empresa"), empresa);
    EditProCBFichaTec = codigo(tabFichaTec, "ProCBFichaTec", S("Produto (Cesta Básica)"), produtoCestaBasicaGerencial());
    bbImprFichaTec = imprimir(tabFichaTec, "bbImprFichaTec");

    // Each page control opens on its first tab.
    PageControl1->SetActivePageIndex(0);
    PageControlVendas->SetActivePageIndex(0);
    PageControlEstoque->SetActivePageIndex(0);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    // Esc asks for confirmation and closes the form unless Mensagem returns 7. Esc is never passed
    // on to TeclaForm; every other key is.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == Qt::Key_Escape) {
            if (Mensagem(S("Deseja realmente desistir da operação?"), 16) != 7)
                Close();
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };
    bbImprVenAcum->OnClick = [this](TObject *s) { bbImprVenAcumClick(s); };
    bbImprComiss->OnClick = [this](TObject *s) { bbImprComissClick(s); };
    bbImprPosEst->OnClick = [this](TObject *s) { bbImprPosEstClick(s); };
    bbImprFichaTec->OnClick = [this](TObject *s) { bbImprFichaTecClick(s); };
}

TFormGerencial::~TFormGerencial()
{
    if (FormGerencial == this)
        FormGerencial = nullptr;
}

void TFormGerencial::FormShow(TObject *)
{
    // f_data is queried with today's date and gives the first and last day of that month. Both the
    // sales period and the commission period start with this range.
    IniciaForm(this, nullptr);
    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.Add(S("select * from f_data(DATE(now()))"));
    q.Open();
    const QDate inicio = q.FieldByName(S("fdtprimeirodiames"))->AsDate();
    const QDate fim = q.FieldByName(S("fdtultimodiames"))->AsDate();
    D1VenAcum->SetDate(inicio);
    D2VenAcum->SetDate(fim);
    D1Comiss->SetDate(inicio);
    D2Comiss->SetDate(fim);
}

void TFormGerencial::FormPaint(TObject *)
{
    TrazMensagemFrente(nullptr);
}

void TFormGerencial::FormClose(TObject *, TCloseAction &Action)
{
    RegistraFormFechado(this);
    // caFree frees the form on close, and the destructor then clears the global.
    Action = caFree;
}

bool TFormGerencial::exige(TEdit *edit, const QString &mensagem)
{
    // A code of 0 counts as missing, the same as an empty edit. A failing field gets the message,
    // then focus with its text selected so the user can type over it.
    if (inteiroGerencial(edit) != 0)
        return true;
    Mensagem(mensagem, 8);
    edit->SetFocus();
    edit->selectAll();
    return false;
}

QString TFormGerencial::usuario() const
{
    // Looks up the usuid of the user whose usufunparcod is FuncionarioUsuario(). The value
    // returned is converted to text for the parameter string.
    return RetornaValor(S("select usuid from usu where usufunparcod=:0"), FuncionarioUsuario()).toString();
}

void TFormGerencial::bbImprVenAcumClick(TObject *)
{
    // The user and both dates come first. Unlike the other reports, this string opens with "&".
    QString p = S("&P_USU=") + usuario() + S("&P_DTDE=") + dataGerencial(D1VenAcum) + S("&P_DTATE=") + dataGerencial(D2VenAcum);
    const std::pair<const char *, TEdit *> filtros[] = {
        {"P_EMP", EditEmpVenAcum},   {"P_SUP", EditSupVenAcum},     {"P_RCA", EditRCAVenAcum},
        {"P_FORN", EditFornVenAcum}, {"P_DEPP", EditDeppVenAcum},   {"P_SECP", EditSecpVenAcum},
        {"P_CAT", EditCatVenAcum},   {"P_SCAT", EditSCatVenAcum},   {"P_MARCA", EditMarcaVenAcum},
        {"P_FAM", EditFamVenAcum},   {"P_GRUPOCLI", EditGrupoCliVenAcum}, {"P_LOC", EditLocVenAcum},
    };
    // Each filter is added as "&NAME=code", with 0 standing for an empty or non-numeric edit.
    for (const auto &[nome, edit] : filtros)
        p += u'&' + QLatin1String(nome) + u'=' + QString::number(inteiroGerencial(edit));
    // P_APR is one-based: the default index 3, "Data", sends 4.
    p += S("&P_APR=") + QString::number(cbAprVenAcum->ItemIndex() + 1);
    ExecutaJasperReader(S("kv_venda_acumulada"), p);
}

void TFormGerencial::bbImprComissClick(TObject *)
{
    if (!exige(EditEmpComiss, S("Informe a Empresa.")))
        return;
    // Choosing "Detalhado" (index 1) makes the seller required and picks the _doc report. "Resumo"
    // needs only the company.
    const bool detalhado = CBAprComiss->ItemIndex() == 1;
    if (detalhado && !exige(EditRCAComiss, S("Informe o Vendedor.")))
        return;
    const QString p = S("P_DTDE=") + dataGerencial(D1Comiss) + S("&P_DTATE=") + dataGerencial(D2Comiss) + S("&P_EMP=") +
                      QString::number(inteiroGerencial(EditEmpComiss)) + S("&P_RCA=") +
                      QString::number(inteiroGerencial(EditRCAComiss)) + S("&P_USU=") + usuario();
    ExecutaJasperReader(detalhado ? S("kv_comissao_vendedor_doc") : S("kv_comissao_vendedor"), p);
}

void TFormGerencial::bbImprPosEstClick(TObject *)
{
    if (!exige(EditEmpPosEst, S("Informe a Empresa.")))
        return;
    // P_SECP, P_CAT and P_SCAT are always sent as 0, since this tab has no fields for them.
    const QString p = S("P_EMP=") + QString::number(inteiroGerencial(EditEmpPosEst)) + S("&P_FORN=") +
                      QString::number(inteiroGerencial(EditFornPosEst)) + S("&P_APP=") +
                      QString::number(inteiroGerencial(EditAppPosEst)) + S("&P_DEPP=") +
                      QString::number(inteiroGerencial(EditDeppPosEst)) + S("&P_SECP=0&P_CAT=0&P_SCAT=0&P_USU=") + usuario();
    ExecutaJasperReader(S("kv_posicao_estoque"), p);
}

void TFormGerencial::bbImprFichaTecClick(TObject *)
{
    // The `||` stops at the first failure, so the product is checked only once the company is
    // filled in, and at most one message shows.
    if (!exige(EditEmpFichaTec, S("Informe a Empresa.")) ||
        !exige(EditProCBFichaTec, S("Informe o Produto Cesta Básica.")))
        return;
    const QString p = S("P_EMP=") + QString::number(inteiroGerencial(EditEmpFichaTec)) + S("&P_PROCB=") +
                      QString::number(inteiroGerencial(EditProCBFichaTec)) + S("&P_USU=") + usuario();
    ExecutaJasperReader(S("kv_ficha_tecnica_producao"), p);
}
