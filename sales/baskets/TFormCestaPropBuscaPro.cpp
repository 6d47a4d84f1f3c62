/*
 * Lists up to 50 sellable products of the company in their 'P' packaging, priced by f_preco with
 * the proposal's terms in Termos, in the grid inherited from kv::FormBusca. FormShow builds the
 * statement from MontarSQL, and abre binds the terms, the user and the company. A title click
 * re-targets a fresh statement at that column and reopens it with the typed text, and
 * CorLinhaCestaPropBuscaPro colours each row. Double click or Enter sets Escolhido, after which
 * procod, prodes, vlven and estdisp read the chosen row.
 */
#include "sales/baskets/TFormCestaPropBuscaPro.h"

#include "core/EstadoInterface.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/counter_order/TFormPVBuscaPro.h"

// Starts true because the first statement's pattern filters prodes, the text column 1 that
// FormShow selects.
bool TFormCestaPropBuscaPro::ColunaTexto = true;

namespace {

kv::Decimal cpbpNumero(const QVariant &v)
{
    // A value that does not convert, null included, falls back to the default Decimal, the value
    // each check below compares against.
    kv::Decimal d;
    return kv::Decimal::fromVariant(v, &d) ? d : kv::Decimal();
}

} // namespace

namespace kv {

TColor CorLinhaCestaPropBuscaPro(const QVariant &estoque, const QVariant &promocao, const QVariant &campanha,
                                 const QVariant &percdesc)
{
    // The checks run in order and the first that holds wins, so a row with 0 stock and promotion 3
    // is maroon, not green. A null stock also lands here, since it becomes the default Decimal.
    if (cpbpNumero(estoque) <= Decimal())
        return clMaroon;
    if (cpbpNumero(promocao) >= Decimal(1))
        return clGreen;
    // The campaign subquery gives null when no gift for the product runs today, which skips teal.
    if (!campanha.isNull() && campanha.isValid() && cpbpNumero(campanha) > Decimal())
        return clTeal;
    // The discount is first rounded to whole units: 0.4 gives no colour of its own, while 0.6
    // rounds to 1 and picks clWindowText.
    if (cpbpNumero(percdesc).round(0) > Decimal())
        return clWindowText;
    // clBlack tells the caller to leave the cell to the default drawing.
    return clBlack;
}

} // namespace kv

// Termos keeps its zeros here; the caller must set it before the form is shown, since FormShow
// binds it.
TFormCestaPropBuscaPro::TFormCestaPropBuscaPro(QWidget *parent) : kv::FormBusca(150, ColunaTexto, parent)
{
    SetName(QStringLiteral("FormCestaPropBuscaPro"));
    SetCaption(QStringLiteral("Busca Produto [v15.11.20.01]"));
    resize(900, 480);

    PanelLegenda = new TPanel(this);
    PanelLegenda->SetName(QStringLiteral("PanelLegenda"));
    PanelLegenda->SetHeight(26);
    PanelLegenda->SetAlign(alTop);
    // The legend of the row colours; the boxes do nothing.
    kv::MontaLegendaBusca(PanelLegenda, {{&cbBrinde, "cbBrinde", "Brinde", clBlue},
                                          {&cbSemEstoque, "cbSemEstoque", "Sem estoque", clMaroon},
                                          {&cbDescFlex, "cbDescFlex", "%Desc Flexível", clWindowText},
                                          {&cbPromocao, "cbPromocao", "Promoção", clGreen},
                                          {&cbCampanha, "cbCampanha", "Campanha", clTeal}});

    const char *const colunas[][2] = {{"procod", "Código"},      {"prodes", "Produto"},   {"uvedes", "Embalagem"},
                                      {"proembmaster", "Master"}, {"estdisp", "Estoque"},  {"vlven", "Pr.Venda"},
                                      {"vlvenunit", "Pr.Unit"},   {"percdesc", "%Flex"}};
    for (const auto &c : colunas)
        DBGridB->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    QueryPro.SetDatabase(vuzov);
    DsPro.SetDataSet(&QueryPro);
    DBGridB->SetDataSource(&DsPro);
    DoCreate();
}

TFormCestaPropBuscaPro::~TFormCestaPropBuscaPro()
{
    DBGridB->SetDataSource(nullptr);
}

int TFormCestaPropBuscaPro::procod() const
{
    // These read the query's current row by field name, so they give the chosen product only after
    // Escolhido is set and before the list is reopened.
    return QueryPro.FieldByName(QStringLiteral("procod"))->AsInteger();
}

QString TFormCestaPropBuscaPro::prodes() const
{
    return QueryPro.FieldByName(QStringLiteral("prodes"))->AsString();
}

kv::Decimal TFormCestaPropBuscaPro::vlven() const
{
    // Rounded to 2 places, matching f_arredonda in the statement.
    return QueryPro.FieldByName(QStringLiteral("vlven"))->AsDecimal().round(2);
}

int TFormCestaPropBuscaPro::estdisp() const
{
    return QueryPro.FieldByName(QStringLiteral("estdisp"))->AsInteger();
}

// estdisp is the est quantity less the four other est quantities, divided by the packaging's
// multiple and truncated: 130 less 10 in all, over a multiple of 12, gives 10. nullif turns a zero
// uvedivunit into null, so vlvenunit becomes null instead of dividing by zero. The left join keeps
// products that f_preco gives no price for, with null prices. Only the first 30 characters of
// prodes are matched against the pattern.
QString TFormCestaPropBuscaPro::MontarSQL() const
{
    // The proposal's terms and the company are bound (":1" to ":6"); the
    // typed pattern is ":0".
    return QStringLiteral(
        "select procod,prodes,\n"
        "       uvedes,uvecod,proembmaster,\n"
        "       trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as estdisp,\n"
        "       f_arredonda(fprvlven,2) as vlven,\n"
        "       f_arredonda(fprvlven,2)/cast(nullif(uvedivunit,0) as numeric) as vlvenunit,\n"
        "       fprpercdesc as percdesc,\n"
        "       fprpromcod as promocao,\n"
        "       (select brindeibrindecod from brinde join brindei on brindecod=brindeibrindecod where date(now()) "
        "between date(brindedtini) and date(brindedtfim) and brindeiprocod=procod limit 1) as campanha,\n"
        "0 as brinde\n"
        "from pro\n"
        "     join est on procod=estprocod\n"
        "     join uve on procod=uveprocod \n"
        "                 and uvedispven='S'\n"
        "                 and uvetipo='P'\n"
        "     left join f_preco( cast(:1 as integer),cast(:2 as integer),cast(:3 as integer),cast(:4 as integer),"
        "cast(:5 as integer)) as preco on procod=fprprocod and uvecod=fprembcod\n"
        "where estempparcod = :6\n"
        "      and estforalinha<>'S' \n"
        "      and cast(prodes as varchar(30)) like :0\n"
        "order by prodes\n"
        " limit 50");
}

void TFormCestaPropBuscaPro::abre(const QString &padrao)
{
    QueryPro.Close();
    // Slot i feeds parameter :i, and slot 0 is unused because LigaPadrao binds :0; FindParam skips
    // numbers the statement lacks.
    const QVariant valores[] = {QVariant(),        Termos.lpcod, FuncionarioUsuario(), Termos.cliparcod,
                                Termos.plpgcod,    Termos.tccod, CodigoEmpresa};
    for (int i = 1; i < 7; ++i)
        if (TParam *p = QueryPro.Params.FindParam(QString::number(i)))
            p->SetValue(valores[i]);
    kv::LigaPadrao(QueryPro, padrao);
    AbreTabela(&QueryPro);
}

void TFormCestaPropBuscaPro::Pesquisar(const QString &padrao)
{
    QueryPro.Close();
    QueryPro.SQL.SetText(MontarSQL());
    // -1 marks that no column is targeted, so the next title click rebuilds the statement even on
    // the product column.
    m_colunaSQL = -1;
    abre(padrao);
}

QString TFormCestaPropBuscaPro::redireciona(int coluna) const
{
    TColumn *col = DBGridB->Columns(coluna);
    // Always starts from a fresh MontarSQL, so one re-target never piles onto an earlier one; a
    // missing column passes an empty field name.
    return kv::AlteraSQLGrade(MontarSQL(), col ? col->FieldName() : QString(), OrdemDecrescente);
}

void TFormCestaPropBuscaPro::AlteraSQL(int coluna)
{
    QueryPro.Close();
    QueryPro.SQL.SetText(redireciona(coluna));
    m_colunaSQL = coluna;
    // ColunaTexto changes only when the column exists.
    if (TColumn *col = DBGridB->Columns(coluna))
        kv::SegueTipoColuna(ColunaTexto, kv::TipoColuna(col->Field()));
}

void TFormCestaPropBuscaPro::FormShow(TObject *)
{
    Escolhido = false;
    SetTextoBusca(QString());
    Pesquisar(QStringLiteral("%"));
    // Column 1 is the product column that the first statement filters.
    DBGridB->SetSelectedIndex(1);
    DBGridBColEnter(DBGridB);
    // Timer1 runs only while the form is shown; FormClose stops it.
    Timer1->SetEnabled(true);
}

void TFormCestaPropBuscaPro::FormClose(TObject *, TCloseAction &)
{
    Timer1->SetEnabled(false);
    GuardaUltimaBusca();
}

void TFormCestaPropBuscaPro::DBGridBKeyPress(TObject *, QChar &Key)
{
    // The field offered by DigitaEBusca is ignored; the statement is re-targeted at the grid's
    // selected column instead.
    const QChar tecla = DigitaEBusca(Key, m_colunaSQL, [this](const QString &) {
        return redireciona(DBGridB->SelectedIndex());
    });
    if (tecla == QChar(13))
        DBGridBDblClick(DBGridB);
    else if (tecla == QChar(27)) {
        Escolhido = false;
        Close();
    }
}

void TFormCestaPropBuscaPro::DBGridBDblClick(TObject *)
{
    // Nothing is taken from a closed or empty list.
    if (!QueryPro.Active() || QueryPro.IsEmpty())
        return;
    Escolhido = true;
    SetModalResult(mrOk);
}

void TFormCestaPropBuscaPro::DBGridBTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    // A click on the column already targeted only reopens the list. Unlike plain AlteraSQL, this
    // method rebuilds the pattern from the typed text for the column and opens the query itself.
    if (Column->Index() != m_colunaSQL)
        AlteraSQL(Column->Index());
    abre(kv::PadraoBusca(TextoBusca(), ColunaTexto, Column->FieldName()));
    DBGridB->SetSelectedIndex(Column->Index());
    DBGridBColEnter(DBGridB);
}

void TFormCestaPropBuscaPro::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column,
                                                   TGridDrawState State)
{
    // Each field is read from the row being drawn. A field the query lacks gives a null value,
    // which for estdisp means maroon.
    const int linha = DBGridB->DrawingRecNo();
    const auto valor = [&](const char *campo) {
        const TField *f = QueryPro.FindField(QString::fromLatin1(campo));
        return f ? QueryPro.ValueAt(linha, f) : QVariant();
    };
    const TColor cor =
        kv::CorLinhaCestaPropBuscaPro(valor("estdisp"), valor("promocao"), valor("campanha"), valor("percdesc"));
    if (cor != clBlack)
        DesenhaCelula(DBGridB, cor, Rect, this, State, Column);
}
