/*
 * Builds and runs the product search of the order entry dialog over the search module's query.
 * MontaSQL assembles the statement from the order in Pedido, the handed text and the legend boxes.
 * RecarregaBusca and MudaColunaBusca put that statement in the query, and abre binds the
 * parameters through LigaParametros and opens it for the grid to show through DsPro. Keys typed in
 * DBGridBKeyPress narrow the selected column, Enter or a double click sets Escolhido and closes
 * with mrOk, and each row is drawn in the colour CorLinhaBuscaProduto picks. The module keeps the
 * open list and the last column between shows.
 */
#include "sales/counter_order/TFormPVBuscaPro.h"

#include "core/EstadoInterface.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/counter_order/TDMPVBuscaPro.h"

// Shared by every instance of the dialog: MudaColunaBusca updates it from the type of the column
// searched, and the key filter and search pattern read it.
bool TFormPVBuscaPro::ColunaTexto = true;

namespace tformpvbuscapro {

// The stock of store 1 in whole packages; a package multiple not above 0
// counts as 1, so a bad packaging row cannot divide by zero.
const char *const kEstoque =
    "trunc((coalesce(e.estqtde,0)-coalesce(e.estqtderes,0)-coalesce(e.estqtdebloq,0)-coalesce(e.estqtdepend,0)"
    "-coalesce(e.estqtdediverg,0))/(case when u.uvemult > 0 then u.uvemult else 1 end))";

// A value that is null or cannot be read as a decimal comes back as the default Decimal, the bound
// every test in CorLinhaBuscaProduto compares with, so it never passes a "greater than" test.
kv::Decimal numero(const QVariant &v)
{
    kv::Decimal d;
    return kv::Decimal::fromVariant(v, &d) ? d : kv::Decimal();
}

} // namespace tformpvbuscapro

namespace kv {

// The tests run in a fixed order and the first that holds decides, so stock outranks every mark: a
// row with stock 0 and promotion 5 is maroon, and one with stock 3, no promotion and campaign 12
// is teal.
TColor CorLinhaBuscaProduto(const QVariant &estoque, const QVariant &promocao, const QVariant &campanha,
                            const QVariant &brinde, const QVariant &percentualDesconto)
{
    using tformpvbuscapro::numero;
    if (numero(estoque) <= Decimal())
        return clMaroon;
    if (numero(promocao) > Decimal())
        return clBlue;
    if (numero(campanha) > Decimal())
        return clTeal;
    if (numero(brinde) > Decimal())
        return clGreen;
    if (numero(percentualDesconto) > Decimal())
        return clWindowText;
    return clBlack;
}

// Each box is created with the panel as parent and its pointer is written through c.caixa, so the
// caller's member fields hold the boxes after the call.
void MontaLegendaBusca(TPanel *painel, std::initializer_list<CaixaLegenda> caixas)
{
    // Boxes are 120 wide and placed every 128 pixels from x = 8, leaving 8 between them: five
    // boxes start at 8, 136, 264, 392 and 520.
    int x = 8;
    for (const CaixaLegenda &c : caixas) {
        *c.caixa = new TCheckBox(painel, QString::fromUtf8(c.titulo));
        (*c.caixa)->SetName(QString::fromLatin1(c.nome));
        (*c.caixa)->SetBounds(x, 4, 120, 18);
        (*c.caixa)->Font()->SetColor(c.cor);
        x += 128;
    }
}

} // namespace kv

// Passes the name, the title and the grid's columns, whose field names must match the aliases in
// MontaSQL's select list; as the most derived constructor it then calls DoCreate.
TFormPVBuscaPro::TFormPVBuscaPro(QWidget *parent)
    : TFormPVBuscaPro(parent, QStringLiteral("FormPVBuscaPro"), QStringLiteral("Busca Produto - [v17.06.21.01]"),
                      {{"procod", "Código"},
                       {"proref", "Referência"},
                       {"uvecodbar", "Cod. Barras"},
                       {"prodes", "Produto"},
                       {"uvedes", "Embalagem"},
                       {"proembmaster", "Master"},
                       {"estdisp", "Estoque Loja 1"},
                       {"estqtdecont", "Estoque Loja 2"},
                       {"vlven", "Pr.Venda"},
                       {"vlvenunit", "Pr.Unit"},
                       {"percdesc", "%Flex"}})
{
    DoCreate();
}

// Builds the top panel with the colour legend, wires the two boxes that change the statement and
// adds one grid column per (field, title) pair, in the order given.
TFormPVBuscaPro::TFormPVBuscaPro(QWidget *parent, const QString &nome, const QString &titulo,
                                 std::initializer_list<std::pair<const char *, const char *>> colunas)
    : kv::FormBusca(150, ColunaTexto, parent)
{
    SetName(nome);
    SetCaption(titulo);
    resize(900, 480);

    PanelOpcoes = new TPanel(this);
    PanelOpcoes->SetName(QStringLiteral("PanelOpcoes"));
    PanelOpcoes->SetHeight(26);
    PanelOpcoes->SetAlign(alTop);
    kv::MontaLegendaBusca(PanelOpcoes, {{&cbSemEstoque, "cbSemEstoque", "Sem estoque", clMaroon},
                                         {&cbPromocao, "cbPromocao", "Promoção", clBlue},
                                         {&cbCampanha, "cbCampanha", "Campanha", clTeal},
                                         {&cbBrinde, "cbBrinde", "Brinde", clGreen},
                                         {&cbDescFlex, "cbDescFlex", "%Desc Flexível", clWindowText}});
    // The other three only explain the colours.
    cbSemEstoque->OnClick = [this](TObject *s) { cbSemEstoqueClick(s); };
    // Both boxes reload through the same handler, which rebuilds the statement so that MontaSQL
    // reads their new state.
    cbPromocao->OnClick = [this](TObject *s) { cbSemEstoqueClick(s); };

    for (const auto &[campo, tituloColuna] : colunas)
        DBGridB->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(tituloColuna));
}

// Compares every parameter's name with nome instead of looking one up, so a name used twice in the
// statement (":3" in the counter's price join) gets the value in each place, and a name absent
// from the statement is silently skipped.
void TFormPVBuscaPro::Liga(TQuery &q, const char *nome, const QVariant &valor)
{
    const QString n = QString::fromLatin1(nome);
    for (int i = 0; i < q.Params.Count(); ++i)
        if (q.Params[i].Name() == n)
            q.Params[i].SetValue(valor);
}

TFormPVBuscaPro::~TFormPVBuscaPro()
{
    // Detaches the grid from the module's DsPro before the form goes, since the module and its
    // data source live on after this dialog.
    DBGridB->SetDataSource(nullptr);
}

TQuery &TFormPVBuscaPro::Consulta()
{
    // Every search runs on the module's QueryPro; without the module there is nothing to search,
    // so the call throws instead of returning.
    if (!DMPVBuscaPro)
        throw Exception(QStringLiteral("O módulo de busca de produtos não foi criado."));
    return DMPVBuscaPro->QueryPro;
}

// The order entry's statement; the counter's form is built by MontaSQL(true).
QString TFormPVBuscaPro::MontaSQLBusca() const
{
    return MontaSQL(false);
}

// Stock and unit price both guard their divisors: with 25 in stock, 3 reserved and a multiple of
// 6, estdisp is trunc(22 / 6) = 3 packages; a price of 12.00 with a unit divisor of 6 gives
// vlvenunit 2.00, and a divisor of 0 leaves it at 12.00. The counter adds p.proarqfoto as %2.
QString TFormPVBuscaPro::MontaSQL(bool balcao) const
{
    using namespace tformpvbuscapro;
    // The typed text and the handed text are parameters, never part of the
    // statement. The order entry's search asks the book's prices once for
    // the whole book; the counter's asks them for at most 100 products
    // matching the typed text (":0", see LigaParametros), in the order's
    // company.
    QString sql = QStringLiteral(
                      "select p.procod, p.proref, u.uvecodbar, cast(p.prodes as varchar(100)) as prodes, u.uvedes, "
                      "u.uveun, u.uvecod, p.proembmaster, %1 as estdisp, e.estqtdecont, "
                      "round(preco.fprvlven,2) as vlven, "
                      "round(preco.fprvlven,2)/(case when u.uvedivunit > 0 then u.uvedivunit else 1 end) as vlvenunit, "
                      "preco.fprpercdesc as percdesc, preco.fprpromcod as promocao, "
                      "coalesce(campanha.brindeibrindecod,0) as campanha, 0 as brinde%2\n"
                      "from pro p\n"
                      "join est e on p.procod = e.estprocod and e.estempparcod = :2 "
                      "and coalesce(e.estdispven,'S') <> 'N' and coalesce(e.estforalinha,'N') <> 'S'\n"
                      "join uve u on p.procod = u.uveprocod and u.uvedispven = 'S'\n")
                      .arg(QLatin1String(kEstoque), balcao ? QStringLiteral(", p.proarqfoto") : QString());
    // The representative's restriction is spliced in as raw statement text right after the
    // packaging join, so it must be a complete join clause or empty.
    if (!Pedido.filtroRCA.isEmpty())
        sql += Pedido.filtroRCA + QLatin1Char('\n');
    // The counter's price comes from an inner join, so a packaging with no price for the order is
    // dropped; the order entry's is a left join, which keeps such rows with null price columns.
    sql += balcao ? QStringLiteral("join (select fprprocod, fprembcod, fprvltab, fprpercdesctab, fprpercaumtab, "
                                   "fprvlven, fprpercdesc, fprpromcod, fprmens from f_preco(f_livro_do_cliente(:3,:2), "
                                   ":5, :3, :6, :7, cast(:0 as text), cast(:8 as integer))) preco "
                                   "on p.procod = preco.fprprocod and u.uvecod = preco.fprembcod\n")
                  : QStringLiteral("left join f_preco(f_livro_do_cliente(:3,:4), :5, :3, :6, :7, null, null) preco "
                                   "on preco.fprprocod = p.procod and preco.fprembcod = u.uvecod\n");
    // The lateral subquery takes at most one gift campaign running now for the product, so a
    // product in several campaigns still yields one row; "where 1 = 1" lets every later condition
    // start with "and". The description is matched on its first 30 characters.
    sql += QStringLiteral(
        "left join lateral (select bi.brindeibrindecod from brinde b2 join brindei bi on bi.brindeibrindecod = "
        "b2.brindecod where now() between b2.brindedtini and b2.brindedtfim and bi.brindeiprocod = p.procod "
        "limit 1) campanha on true\n"
        "where 1 = 1\n"
        " and cast(p.prodes as varchar(30)) like :1 \n");
    // A handed text is matched exactly, as text of up to 20 characters, in its column, on top of
    // the description pattern.
    if (!TextoBusca.isEmpty() && !ColunaBusca.isEmpty()) {
        // Only the three columns the screen searches by may be named.
        static const QStringList colunas{QStringLiteral("procod"), QStringLiteral("proref"),
                                         QStringLiteral("uvecodbar")};
        // The column name goes into the statement text itself rather than into a parameter, so
        // anything outside the list stops the search with an exception.
        if (!colunas.contains(ColunaBusca))
            throw Exception(QStringLiteral("Coluna de busca inválida: ") + ColunaBusca);
        sql += QStringLiteral("and cast(%1 as varchar(20)) = %2\n")
                   .arg(ColunaBusca, balcao ? QStringLiteral(":9") : QStringLiteral(":0"));
    }
    // Ticked, the counter lists every product; the order entry only those
    // without stock.
    if (!balcao || !cbSemEstoque->Checked())
        sql += QStringLiteral("and %1 %2 0\n")
                   .arg(QLatin1String(kEstoque), cbSemEstoque->Checked() ? QStringLiteral("<=") : QStringLiteral(">"));
    if (cbPromocao->Checked())
        sql += QStringLiteral("and preco.fprpromcod > 0 \n");
    // The list is sorted by description and then by package multiple, and at most 100 rows come
    // back per search.
    sql += QStringLiteral("order by p.prodes , u.uvemult\nlimit 100 ");
    return sql;
}

// The query is closed before binding so the new values take effect on the next Open; the statement
// itself must already be in place.
void TFormPVBuscaPro::abre(const QString &padrao)
{
    TQuery &q = Consulta();
    q.Close();
    LigaParametros(q, padrao);
    q.Open();
}

// Virtual so a derived search can bind more. The typed pattern goes to ":1", the handed text to
// ":0", and the rest come from the caller's company and order, with ":4" the session's company for
// the customer's book.
void TFormPVBuscaPro::LigaParametros(TQuery &q, const QString &padrao)
{
    Liga(q, "1", padrao);
    Liga(q, "0", TextoBusca);
    Liga(q, "2", EmpresaBusca);
    Liga(q, "3", Pedido.cliente);
    Liga(q, "4", CodigoEmpresa);
    Liga(q, "5", Pedido.representante);
    Liga(q, "6", Pedido.plano);
    Liga(q, "7", Pedido.cobranca);
}

// Resets the statement to the description search, whatever column MudaColunaBusca last set, and
// opens it with the pattern; "%" matches any description.
void TFormPVBuscaPro::RecarregaBusca(const QString &padrao)
{
    TQuery &q = Consulta();
    q.Close();
    q.SQL.SetText(MontaSQLBusca());
    m_campoBusca = QStringLiteral("prodes");
    abre(padrao);
}

// Leaves the query closed with the rewritten statement, and the caller opens it through abre. The
// index and field recorded here let DBGridBTitleClick skip the rebuild when the same title is
// clicked again.
void TFormPVBuscaPro::MudaColunaBusca(TColumn *coluna)
{
    TQuery &q = Consulta();
    q.Close();
    q.SQL.SetText(kv::ReconstroiBusca(MontaSQLBusca(), coluna->FieldName(), kv::ReconstrucaoBusca::DigitacaoL2L4,
                                      OrdemDecrescente));
    // ColunaTexto follows the field's type, and since it is static the change holds for every
    // later search until another column is chosen.
    kv::SegueTipoColuna(ColunaTexto, kv::TipoColuna(coluna->Field()));
    m_ultimaColunaBusca = coluna->Index();
    m_campoBusca = coluna->FieldName();
}

void TFormPVBuscaPro::focaColuna(int coluna)
{
    // An index outside the grid falls back to the first column.
    if (coluna < 0 || coluna >= DBGridB->ColumnCount())
        coluna = 0;
    DBGridB->SetSelectedIndex(coluna);
    // The column-enter handler is run explicitly, so whatever it does for the selected column
    // happens before focus moves.
    DBGridBColEnter(DBGridB);
    if (isVisible())
        DBGridB->SetFocus();
}

// On creation, connects the module's query if it has no database yet, binds the grid to the
// module's data source (or to none when the module is missing) and clears the choice.
void TFormPVBuscaPro::FormCreate(TObject *)
{
    // The module may have been made before the program connected.
    if (DMPVBuscaPro && !DMPVBuscaPro->QueryPro.Database())
        DMPVBuscaPro->QueryPro.SetDatabase(vuzov);
    DBGridB->SetDataSource(DMPVBuscaPro ? &DMPVBuscaPro->DsPro : nullptr);
    Escolhido = false;
    m_ultimaColunaBusca = 10;
}

void TFormPVBuscaPro::FormShow(TObject *)
{
    // A list still open from an earlier show is kept with its last column when no text is handed;
    // a handed text, or no open list, reloads every description and starts on column 1, the
    // reference.
    if (Consulta().Active() && TextoBusca.isEmpty()) {
        focaColuna(DMPVBuscaPro->UltimaColuna);
    } else {
        RecarregaBusca(QStringLiteral("%"));
        focaColuna(1);
    }
    // The timer runs only while the form is shown; FormClose stops it.
    Timer1->SetEnabled(true);
}

void TFormPVBuscaPro::FormClose(TObject *, TCloseAction &)
{
    Timer1->SetEnabled(false);
    // The selected column is kept in the module so the next show can return to it, and the sort
    // goes back to ascending.
    if (DMPVBuscaPro)
        DMPVBuscaPro->UltimaColuna = DBGridB->SelectedIndex();
    OrdemDecrescente = false;
}

void TFormPVBuscaPro::DBGridBKeyPress(TObject *, QChar &Key)
{
    // FiltraTeclaBusca may turn the key into a null character, which ends the handler once the key
    // has been swallowed.
    kv::FiltraTeclaBusca(Key, ColunaTexto, false);
    const QChar tecla = Key;
    // The keys are the search's; the read-only grid never sees them.
    Key = QChar();
    if (tecla.isNull())
        return;
    // Enter takes the row as a double click would; Esc closes without a choice.
    if (tecla == QChar(13)) {
        DBGridBDblClick(DBGridB);
        return;
    }
    if (tecla == QChar(27)) {
        Escolhido = false;
        Close();
        return;
    }
    // The key is added to the base's typed text, and the pattern is made from that text for the
    // selected column's field.
    SetTextoBusca(kv::DigitaTextoBusca(FormBusca::TextoBusca(), tecla));
    TColumn *coluna = DBGridB->Columns(DBGridB->SelectedIndex());
    if (!coluna)
        return;
    const QString texto = FormBusca::TextoBusca();
    const QString padrao = kv::PadraoBusca(texto, ColunaTexto, coluna->FieldName());
    // A pattern of "%" goes back to the full description list instead of narrowing the column.
    if (padrao == QLatin1String("%")) {
        RecarregaBusca(padrao);
        return;
    }
    // Descriptions are searched from three typed characters on, bar codes
    // (where a minimum is set) from that many.
    if (coluna->FieldName() == QLatin1String("prodes") && texto.size() < 3)
        return;
    // With a minimum of 8, the seventh digit of a bar code still waits and the eighth runs the
    // search; a description waits in the same way until its third character.
    if (m_minimoCodBarras > 0 && coluna->FieldName() == QLatin1String("uvecodbar") && texto.size() < m_minimoCodBarras)
        return;
    // Read before the rebuild so the selection can be put back afterwards.
    const int indice = coluna->Index();
    MudaColunaBusca(coluna);
    abre(kv::PadraoBusca(texto, ColunaTexto, coluna->FieldName()));
    // The reopened list starts on its first column: the next key goes on
    // searching this one.
    DBGridB->SetSelectedIndex(indice);
}

void TFormPVBuscaPro::DBGridBDblClick(TObject *)
{
    TQuery &q = Consulta();
    // Nothing is chosen from a closed or empty list, so Escolhido stays as it was and the dialog
    // stays open.
    if (!q.Active() || q.IsEmpty())
        return;
    Escolhido = true;
    SetModalResult(mrOk);
}

void TFormPVBuscaPro::DBGridBTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    // The statement is rewritten only when the title differs from the last searched column; either
    // way it is reopened with the typed text as the pattern for that column, and the column is
    // focused.
    if (Column->Index() != m_ultimaColunaBusca)
        MudaColunaBusca(Column);
    abre(kv::PadraoBusca(FormBusca::TextoBusca(), ColunaTexto, Column->FieldName()));
    focaColuna(Column->Index());
}

void TFormPVBuscaPro::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column, TGridDrawState State)
{
    TQuery &q = Consulta();
    // Colours come from the row being painted, read by its record number rather than from the
    // current row; a field the statement lacks gives a null value, which numero turns into the
    // default.
    const int linha = DBGridB->DrawingRecNo();
    const auto valor = [&](const char *campo) {
        const TField *f = q.FindField(QString::fromLatin1(campo));
        return f ? q.ValueAt(linha, f) : QVariant();
    };
    // Every cell of a row gets the same colour, since the choice depends only on the row.
    DesenhaCelula(DBGridB,
                  kv::CorLinhaBuscaProduto(valor("estdisp"), valor("promocao"), valor("campanha"), valor("brinde"),
                                           valor("percdesc")),
                  Rect, this, State, Column);
}

// Rebuilds the whole statement so MontaSQL applies the boxes' new state; the search goes back to
// the description column and matches every description.
void TFormPVBuscaPro::cbSemEstoqueClick(TObject *)
{
    RecarregaBusca(QStringLiteral("%"));
}
