/*
 * Lists up to 50 basket proposals, newest first, in the grid inherited from kv::FormBusca,
 * filtered by the two check boxes and by the basket and customer codes typed in the panel.
 * Pesquisar rebuilds the statement from those filters, and abre binds their values. Title clicks
 * and typing re-target that statement at a column through the shared search routines, and
 * m_colunaSQL records which column the pattern now filters. Double click or Enter sets Escolhido
 * and closes with mrOk; Fechar and Esc close with Escolhido false, so CodigoEscolhido gives 0.
 */
#include "sales/baskets/TFormCestaPropBusca.h"

#include "core/EstadoInterface.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// Starts false to match the first statement, whose pattern filters the proposal code cast to text
// from column 0; AlteraSQL then sets it from each targeted column's type.
bool TFormCestaPropBusca::ColunaTexto = false;

TFormCestaPropBusca::TFormCestaPropBusca(QWidget *parent) : kv::FormBusca(150, ColunaTexto, parent)
{
    SetName(QStringLiteral("FormCestaPropBusca"));
    SetCaption(QStringLiteral("Busca Proposta"));
    resize(980, 480);

    PanelFiltros = new TPanel(this);
    PanelFiltros->SetName(QStringLiteral("PanelFiltros"));
    PanelFiltros->SetHeight(64);
    PanelFiltros->SetAlign(alTop);
    PanelFiltros->SetCaption(QStringLiteral("BUSCA PROPOSTA [V13.10.4.2]"));
    cbMinhas = new TCheckBox(PanelFiltros, QStringLiteral("Minhas propostas"));
    cbMinhas->SetName(QStringLiteral("cbMinhas"));
    cbMinhas->SetBounds(8, 8, 130, 18);
    // Both boxes start ticked, so the first list holds only this user's pending proposals (the
    // ":1" and cbpropsta='P' conditions of SQLPesquisa).
    cbMinhas->SetChecked(true);
    cbPendente = new TCheckBox(PanelFiltros, QStringLiteral("Pendente"));
    cbPendente->SetName(QStringLiteral("cbPendente"));
    cbPendente->SetBounds(8, 32, 130, 18);
    cbPendente->SetChecked(true);
    const kv::CodigoBusca cesta = kv::CodigoComBusca(PanelFiltros, "EditCesta", "Cesta Básica", 150, 4);
    EditCesta = cesta.codigo;
    EditCestaDes = cesta.descricao;
    bbCesta = cesta.botao;
    const kv::CodigoBusca cli = kv::CodigoComBusca(PanelFiltros, "EditCli", "Cliente", 480, 4);
    EditCli = cli.codigo;
    EditCliDes = cli.descricao;
    bbCli = cli.botao;
    bbFechar = new TBitBtn(PanelFiltros, QStringLiteral("&Fechar"));
    bbFechar->SetName(QStringLiteral("bbFechar"));
    bbFechar->SetBounds(880, 20, 80, 26);

    const char *const colunas[][2] = {
        {"cbpropcod", "Cód.Prop"}, {"cbpropcadhorario", "Horário"}, {"cbpropdes", "Cesta"},
        {"cbpropvl", "Valor"},     {"cbproppercdesc", "%Desc"},     {"cbpropvlven", "Vl.Ven"},
        {"qtitens", "Qt.Itens"},   {"sta", "Status"},               {"cliente", "Cliente"},
        {"vendedor", "Vendedor"}};
    for (const auto &c : colunas)
        DBGridB->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    QueryBusca.SetDatabase(vuzov);
    DsBusca.SetDataSet(&QueryBusca);
    DBGridB->SetDataSource(&DsBusca);

    // A code accepted on leaving its field, or chosen in its lookup, lists again.
    const auto filtro = [this](TCriadorLookup **lookup) {
        // The lookup is passed as the address of its member and read only when clicked, because
        // the buttons are wired before m_lookupCesta and m_lookupCli are created below; a click
        // while the pointer is still null does nothing.
        return [this, lookup](TObject *s) {
            // The list is redone with the typed text wrapped in '%' on both sides, so a typed 12
            // matches codes such as 12, 120 or 512.
            if (*lookup && (*lookup)->ExecutarLookup(s))
                Pesquisar(QLatin1Char('%') + TextoBusca() + QLatin1Char('%'));
        };
    };
    bbCesta->OnClick = filtro(&m_lookupCesta);
    bbCli->OnClick = filtro(&m_lookupCli);
    // Each lookup asks SQLBusca for its statements, passing this form as owner so the basket field
    // can be told apart from the customer field.
    m_lookupCesta = new TCriadorLookup(EditCesta, {EditCestaDes}, bbCesta, [this](QObject *c, quint8 t, QString &sql) {
        sql = SQLBusca(qobject_cast<TObject *>(c), t, this);
    });
    m_lookupCli = new TCriadorLookup(EditCli, {EditCliDes}, bbCli, [this](QObject *c, quint8 t, QString &sql) {
        sql = SQLBusca(qobject_cast<TObject *>(c), t, this);
    });
    // Either box relists with the bare '%' pattern, which matches every code whatever text was
    // typed.
    cbMinhas->OnClick = [this](TObject *) { Pesquisar(QStringLiteral("%")); };
    cbPendente->OnClick = [this](TObject *) { Pesquisar(QStringLiteral("%")); };
    // Closing here leaves Escolhido false, so CodigoEscolhido returns 0 to the caller.
    bbFechar->OnClick = [this](TObject *) {
        Escolhido = false;
        Close();
    };
    DoCreate();
}

TFormCestaPropBusca::~TFormCestaPropBusca()
{
    // The grid comes from the base class, whose members outlive this class's QueryBusca and
    // DsBusca; detaching it first keeps it from referring to DsBusca once that is destroyed.
    DBGridB->SetDataSource(nullptr);
}

int TFormCestaPropBusca::CodigoEscolhido() const
{
    // Gives 0 unless a row was taken and the query is open with the CampoEscolhido column; the
    // value comes from the query's current row.
    const TField *f = QueryBusca.Active() ? QueryBusca.FindField(CampoEscolhido()) : nullptr;
    return Escolhido && f ? f->AsInteger() : 0;
}

QString TFormCestaPropBusca::SQLBusca(TObject *controle, int tipo, TFormCestaPropBusca *dono)
{
    // The basket statements apply only when an owner is given and the control is its EditCesta;
    // any other control, or a null owner, gets the customer statements. Type 1 fetches the
    // description by code (:0), type 2 lists matches for a pattern, and any other type gives an
    // empty string.
    const bool cesta = dono && controle == dono->EditCesta;
    if (cesta && tipo == 1)
        return QStringLiteral("select prodes from est join app on estappcod=appcod and appsigla='CB' join pro on "
                              "estprocod=procod join marcas on promarcascod=marcascod join uve on estprocod=uveprocod "
                              "and uvetipo='P' where procod=:0");
    if (cesta && tipo == 2)
        return QStringLiteral("select procod as Código, cast(prodes as varchar(100)) as Descrição, uvedes as "
                              "\"Embalagem\", uveun as \"Un\", uvemult as \"Mult\" from est join app on "
                              "estappcod=appcod and appsigla='CB' join pro on estprocod=procod join marcas on "
                              "promarcascod=marcascod join uve on estprocod=uveprocod and uvetipo='P' where prodes "
                              "like :0 order by prodes ");
    if (tipo == 1)
        return QStringLiteral("select pardes,parfan from par join cli on parcod=cliparcod where parsit='A' and "
                              "parcod=:0");
    // The customer search uses ilike, so case is ignored, while the basket search above uses like.
    if (tipo == 2)
        return QStringLiteral("select parcod as Código, pardes as Cliente, pardes as Fantasia from par join cli on "
                              "parcod=cliparcod where parsit='A' and pardes ilike :0 order by pardes ");
    return QString();
}

int TFormCestaPropBusca::codigoFiltro(TEdit *edit) const
{
    // A code typed, 0 when empty; one that is no whole number is refused.
    return TextoParaInteiro(edit->Text());
}

QString TFormCestaPropBusca::SQLPesquisa() const
{
    // The fixed part ends with the code pattern :0, so each optional filter below is appended with
    // "and", and :1 to :3 appear only with their filter. Example: Minhas ticked, Pendente
    // unticked, basket 12 and no customer give conditions on :0, :1 and :2 only.
    QString sql = QStringLiteral(
        "select cbpropcod, cbpropcadhorario, cbpropdes, cbpropvl,\n"
        "       cbproppercdesc, cbpropvlven,\n"
        "       (select count(cbpropiprocod) from cbpropi where cbpropicbpropcod=cbpropcod) as qtitens,\n"
        "       case when cbpropsta='A' then cast('Aprovada' as varchar) else cast('Pendente' as varchar) end sta,\n"
        "       coalesce(coalesce(c.parfan,c.pardes),cbpropclinome) as cliente,\n"
        "       v.parfan as vendedor\n"
        "from cbprop\n"
        "     left join par c on cbpropcliparcod    = c.parcod\n"
        "     left join par v on cbpropcadusuparcod = v.parcod\n"
        "where cast(cbpropcod as varchar(100)) like :0\n");
    if (cbMinhas->Checked())
        sql += QStringLiteral("and cbpropcadusuparcod=:1\n");
    if (cbPendente->Checked())
        sql += QStringLiteral("and cbpropsta='P'\n");
    // A code of 0, as from an empty field, adds no condition.
    if (codigoFiltro(EditCesta) > 0)
        sql += QStringLiteral("and cbpropcbprocod=:2\n");
    if (codigoFiltro(EditCli) > 0)
        sql += QStringLiteral("and cbpropcliparcod=:3\n");
    return sql + QStringLiteral("order by cbpropcadhorario desc \nlimit 50");
}

void TFormCestaPropBusca::abre(const QString &padrao)
{
    QueryBusca.Close();
    // Slot 0 is a placeholder so that each slot matches its parameter number; :0 is bound by
    // LigaPadrao. FindParam skips numbers the current statement lacks, so one array serves every
    // combination of filters.
    const QVariant valores[] = {QVariant(), FuncionarioUsuario(), codigoFiltro(EditCesta), codigoFiltro(EditCli)};
    for (int i = 1; i < 4; ++i)
        if (TParam *p = QueryBusca.Params.FindParam(QString::number(i)))
            p->SetValue(valores[i]);
    kv::LigaPadrao(QueryBusca, padrao);
    AbreTabela(&QueryBusca);
}

void TFormCestaPropBusca::Pesquisar(const QString &padrao)
{
    QueryBusca.Close();
    // Rebuilt from SQLPesquisa, which drops any column re-targeting done earlier by AlteraSQL.
    QueryBusca.SQL.SetText(SQLPesquisa());
    // The fresh statement filters the proposal's code again.
    m_colunaSQL = 0;
    abre(padrao);
}

void TFormCestaPropBusca::AlteraSQL(int coluna)
{
    // An index with no column leaves the query as it is, open or not.
    TColumn *col = DBGridB->Columns(coluna);
    if (!col)
        return;
    // Rewrites the statement now in the query rather than a fresh SQLPesquisa one, and leaves the
    // query closed for the caller to reopen.
    QueryBusca.Close();
    QueryBusca.SQL.SetText(kv::AlteraSQLGrade(QueryBusca.SQL.Text(), col->FieldName(), OrdemDecrescente));
    m_colunaSQL = coluna;
    kv::SegueTipoColuna(ColunaTexto, kv::TipoColuna(col->Field()));
}

void TFormCestaPropBusca::FormShow(TObject *)
{
    // Each showing starts clean: no choice, no typed text, every proposal the filters allow, and
    // the cursor on column 0, the code column that Pesquisar's statement filters.
    Escolhido = false;
    SetTextoBusca(QString());
    Pesquisar(QStringLiteral("%"));
    DBGridB->SetSelectedIndex(0);
    DBGridBColEnter(DBGridB);
}

void TFormCestaPropBusca::FormClose(TObject *, TCloseAction &)
{
    // Runs on every close, whether or not a row was taken.
    GuardaUltimaBusca();
}

void TFormCestaPropBusca::DBGridBKeyPress(TObject *, QChar &Key)
{
    // DigitaEBusca gets the targeted column and a way to re-target the current statement at a
    // field. It returns the key for the checks below: 13 takes the row as a double click would,
    // and 27 closes with no choice.
    const QChar tecla = DigitaEBusca(Key, m_colunaSQL, [this](const QString &campo) {
        return kv::AlteraSQLGrade(QueryBusca.SQL.Text(), campo, OrdemDecrescente);
    });
    if (tecla == QChar(13))
        DBGridBDblClick(DBGridB);
    else if (tecla == QChar(27)) {
        Escolhido = false;
        Close();
    }
}

void TFormCestaPropBusca::DBGridBDblClick(TObject *)
{
    // Nothing is taken from a closed or empty list, so Enter on no rows leaves Escolhido false.
    if (!QueryBusca.Active() || QueryBusca.IsEmpty())
        return;
    Escolhido = true;
    SetModalResult(mrOk);
}

void TFormCestaPropBusca::DBGridBTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    // The shared title click: the statement is rebuilt for the column.
    kv::FormBusca::DBGridBTitleClick(Column);
    // Recorded after the base has rebuilt the statement, so later typing filters the clicked
    // column; the grid's selection and focus follow it.
    m_colunaSQL = Column->Index();
    DBGridB->SetSelectedIndex(Column->Index());
    DBGridB->SetFocus();
}

void TFormCestaPropBusca::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column,
                                                TGridDrawState State)
{
    const TField *sta = QueryBusca.FindField(QStringLiteral("sta"));
    // Without the sta column, the cells keep the default drawing.
    if (!sta)
        return;
    // A re-targeted statement is in capitals, its texts too.
    const QString valor = QueryBusca.ValueAt(DBGridB->DrawingRecNo(), sta).toString();
    // The value is read from the row being drawn, not the current row, so each row gets its own
    // colour; approved rows are drawn green and the rest keep the default drawing.
    if (valor.compare(QLatin1String("Aprovada"), Qt::CaseInsensitive) == 0)
        DesenhaCelula(DBGridB, clGreen, Rect, this, State, Column);
}
