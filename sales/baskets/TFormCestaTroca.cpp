/*
 * Implements the exchange of components inside an open basket production order. A search window
 * picks an order, and the main window loads the order's header, its basket lines and an in-memory
 * list of components. An item dialog collects the replacement lines for one component. Componentes
 * is the working list and ComponentesLidos is the list as loaded. mostraComponentes rebuilds
 * QueryOPIMP from Componentes for the basket row under the cursor, and guardaEdicao copies typed
 * cells back into that list. Accepted dialog lines pass through kv::AplicaTroca, and "&Gravar"
 * hands both lists to kv::GravaTrocaItens and then reloads the order read-only.
 */
#include "sales/baskets/TFormCestaTroca.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/LimiteDigitacao.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/baskets/OrdemProducaoCesta.h"
#include "sales/baskets/PropostaCesta.h"

// Global pointer to the window; the destructor clears it only when it still points at the window
// being destroyed.
TFormCestaTroca *FormCestaTroca = nullptr;

namespace {

// Parses typed text through TextoParaValor; the item dialog uses it for the line total and for the
// entry line's values.
kv::Decimal trDecimal(const QString &texto)
{
    return TextoParaValor(texto);
}

// Builds an array literal for a SQL parameter by joining the elements inside braces with no
// quoting, e.g. ["12","7"] gives "{12,7}".
QString trLista(const QStringList &valores)
{
    return QLatin1Char('{') + valores.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

// --- the order search -------------------------------------------------------

TFormCestaTrocaBusca::TFormCestaTrocaBusca(QWidget *parent) : TFormCestaEPBusca(parent)
{
    // The proposal checkbox is forced on and hidden, so the user cannot turn that filter off here.
    SetName(QStringLiteral("FormCestaTrocaBusca"));
    cbPossuiProposta->SetChecked(true);
    cbPossuiProposta->SetVisible(false);
    // Ticking "Minhas" reruns the search with "%", which matches every description.
    cbMinhas->OnClick = [this](TObject *) { Pesquisar(QStringLiteral("%")); };
}

// Lists only orders with opsta 'AA' of the current company, matching the description
// case-insensitively, newest proposal first, at most 50 rows. Because cbprop is left-joined, an
// order without a proposal has a null cbpropdes, fails the like, and never appears.
QString TFormCestaTrocaBusca::SQLPesquisa() const
{
    QString sql = QStringLiteral(
        "select cbpropcod,opcod,cbpropcadhorario,cbpropdes,\ncbpropvl,cbproppercdesc,cbpropvlven,\n"
        "(select count(cbpropiprocod) from cbpropi where cbpropicbpropcod=cbpropcod) as qtitens,\n"
        "coalesce(coalesce(c.parfan,c.pardes),cbpropclinome) as cliente,\nv.parfan as vendedor\nfrom op\n"
        "left join cbprop on opcbpropcod=cbpropcod\nleft join par c on cbpropcliparcod=c.parcod\n"
        "left join par v on cbpropcadusuparcod=v.parcod\nwhere opsta='AA'\nand opempparcod=")
        + QString::number(CodigoEmpresa) + QStringLiteral("\nand upper(cbpropdes) like upper(:0)\n");
    // Placeholders :1 to :3 are present only when their filter applies.
    if (cbMinhas->Checked())
        sql += QStringLiteral("and cbpropcadusuparcod=:1\n");
    // Empty or non-numeric text gives toInt 0, so no basket filter is added; the same holds for
    // the client filter.
    if (EditCesta->Text().trimmed().toInt() > 0)
        sql += QStringLiteral("and cbpropcbprocod=:2\n");
    if (EditCli->Text().trimmed().toInt() > 0)
        sql += QStringLiteral("and cbpropcliparcod=:3\n");
    return sql + QStringLiteral("order by cbpropcadhorario desc\nlimit 50");
}

// Puts the cursor on column 1 and runs the column-enter handler as if the user had moved there.
void TFormCestaTrocaBusca::FormShow(TObject *Sender)
{
    TFormCestaEPBusca::FormShow(Sender);
    DBGridB->SetSelectedIndex(1);
    DBGridBColEnter(DBGridB);
}

void TFormCestaTrocaBusca::DBGridBKeyPress(TObject *, QChar &Key)
{
    // Whatever the column, the statement stays: the pattern filters the
    // proposal's description.
    const QChar tecla = DigitaEBusca(Key, m_coluna, [this](const QString &) { return QueryBusca.SQL.Text(); });
    // Enter (13) picks the row the way a double click does; Escape (27) closes with Escolhido
    // false.
    if (tecla == QChar(13)) {
        DBGridBDblClick(DBGridB);
    } else if (tecla == QChar(27)) {
        Escolhido = false;
        Close();
    }
}

// --- the item dialog ----------------------------------------------------------

TFormCestaTrocaItem::TFormCestaTrocaItem(int livro, int cliente, int plano, int cobranca, QWidget *parent)
    : TForm(parent), m_livro(livro), m_cliente(cliente), m_plano(plano), m_cobranca(cobranca)
{
    SetName(QStringLiteral("FormCestaTrocaItem"));
    SetCaption(QStringLiteral("Alterar Item"));
    SetKeyPreview(true);
    resize(860, 480);
    // The top group shows the component being replaced, read-only; DBGrid1DblClick fills these
    // fields before showing the dialog.
    auto *trocado = new TGroupBox(this, QStringLiteral("Produto a ser trocado"));
    trocado->SetBounds(8, 8, 840, 64);
    EditTrocCod = kv::LeituraEm(trocado, "EditTrocCod", "Código", 8, 16, 70);
    EditTrocDes = kv::LeituraEm(trocado, "EditTrocDes", "Descrição", 84, 16, 300);
    EditTrocVlTab = kv::LeituraEm(trocado, "EditTrocVlTab", "Valor Tab", 390, 16, 90);
    EditTrocVlVen = kv::LeituraEm(trocado, "EditTrocVlVen", "Valor Ven", 486, 16, 90);
    EditTrocQtde = kv::LeituraEm(trocado, "EditTrocQtde", "Qtde", 582, 16, 70);
    EditTrocTotal = kv::LeituraEm(trocado, "EditTrocTotal", "Total", 658, 16, 90);

    auto *entrada = new TGroupBox(this, QStringLiteral("Produtos"));
    entrada->SetBounds(8, 76, 840, 64);
    const kv::CodigoBusca pro = kv::CodigoComBusca(entrada, "EditProCod", "Produto", 8, 16);
    EditProCod = pro.codigo;
    EditProDes = pro.descricao;
    bbPro = pro.botao;
    kv::LimitaDigitacao(EditProCod, 3);
    EditEmb = kv::LeituraEm(entrada, "EditEmb", "Embalagem", 420, 16, 100);
    EditVlTab = kv::LeituraEm(entrada, "EditVlTab", "Valor Tab", 526, 16, 70);
    kv::RotuloEm(entrada, "Valor Ven", 602, 16);
    EditVlVen = new TEdit(entrada);
    EditVlVen->SetName(QStringLiteral("EditVlVen"));
    EditVlVen->SetBounds(602, 34, 70, 21);
    kv::RotuloEm(entrada, "Qtde", 678, 16);
    EditQtde = new TEdit(entrada);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    EditQtde->SetBounds(678, 34, 60, 21);
    EditTotal = kv::LeituraEm(entrada, "EditTotal", "Total", 744, 16, 80);
    // The keyboard's way through the line is product, "Valor Ven", "Qtde":
    // the search button and what the product fills in are the mouse's.
    for (TWinControl *c : std::initializer_list<TWinControl *>{bbPro, EditProDes, EditEmb, EditVlTab, EditTotal})
        c->SetTabStop(false);

    // The statement returns no rows (limit 0) and only defines the columns. With cached updates,
    // every line lives in the dataset's cache, which Escape can discard with CancelUpdates.
    QueryLinhas.SetName(QStringLiteral("QueryLinhas"));
    QueryLinhas.SetDatabase(vuzov);
    QueryLinhas.SetCachedUpdates(true);
    QueryLinhas.SQL.SetText(QStringLiteral(
        "select  0 as codigo, cast('' as varchar(254)) as prodes, cast('' as varchar(254)) as uvedes, cast(0 as "
        "numeric) as valortab, cast(0 as numeric) as valorven, cast(0 as numeric) as qtde, cast(0 as numeric) as total "
        "limit 0"));
    DsLinhas.SetDataSet(&QueryLinhas);
    AbreTabela(&QueryLinhas);
    // Shows the money and quantity columns with two decimals and thousands separators.
    for (const char *campo : {"valortab", "valorven", "qtde", "total"})
        QueryLinhas.FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    DBGridLinhas = kv::GradeEm(this, "DBGridLinhas", &DsLinhas, 8, 146, 840, 250,
                               {{"codigo", "Código"},
                                {"prodes", "Descrição"},
                                {"uvedes", "Embalagem"},
                                {"qtde", "Qtde"},
                                {"valortab", "Valor Tab"},
                                {"valorven", "Valor Ven"},
                                {"total", "Total"}});
    DBGridLinhas->SetReadOnly(true);
    EditValor = kv::LeituraEm(this, "EditValor", "Valor", 8, 402, 100);
    EditNumItens = kv::LeituraEm(this, "EditNumItens", "Núm.Itens", 120, 402, 80);
    bbFinalizar = new TBitBtn(this, QStringLiteral("Finalizar Troca"));
    bbFinalizar->SetName(QStringLiteral("bbFinalizar"));
    bbFinalizar->SetBounds(720, 410, 128, 30);

    // The lookup fills the description and packaging from the code, but only for products that
    // have a stock row in this company, app 'RE' and a 'P' packaging. Its search list shows stock
    // as (estqtde minus reserved, blocked, pending and divergent) divided by uvemult and
    // truncated; e.g. 130 minus 10 reserved, with mult 12, gives 10.
    const QString empresa = QString::number(CodigoEmpresa);
    new TCriadorLookup(
        EditProCod, {EditProDes, EditEmb}, bbPro,
        ProvedorSQL(QStringLiteral("select prodes, uvedes from pro join est on estprocod=procod and estempparcod=")
                        + empresa
                        + QStringLiteral(" join app on estappcod=appcod and appsigla='RE' join uve on "
                                         "uveprocod=procod and uvetipo='P' where procod=:0"),
                    QStringLiteral("select procod as Código, cast(prodes as varchar(100)) as Descrição, uvedes as "
                                   "\"Embalagem\", trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/"
                                   "uvemult) as \"Estoque\", uveun as \"Un\", uvemult as \"Mult\" from pro join est on "
                                   "estprocod=procod and estempparcod=")
                        + empresa
                        + QStringLiteral(" join app on estappcod=appcod and appsigla='RE' join uve on "
                                         "uveprocod=procod and uvetipo='P' where prodes like :0 order by prodes")));
    // Chains onto the OnExit the lookup installed. The lookup's handler runs first so the
    // description is filled, and TrataCodigo runs only when a description was found.
    const TNotifyEvent saida = EditProCod->OnExit;
    EditProCod->OnExit = [this, saida](TObject *s) {
        if (saida)
            saida(s);
        if (!EditProDes->Text().isEmpty())
            TrataCodigo();
    };
    for (TEdit *e : {EditVlVen, EditQtde}) {
        e->OnKeyPress = [this, e](TObject *, QChar &k) {
            // The form's key handler skips EditQtde, so this Enter reaches here: it is swallowed
            // and adds the line instead of moving focus.
            if (k == QChar(13) && e == EditQtde) {
                k = QChar();
                AdicionaLinha();
                return;
            }
            FiltraValor(k, e->Text(), false, false);
        };
        // The keypad's point is the decimal comma, never a dropped key.
        kv::MarcaDigitacaoDecimal(e);
        // The total follows what is typed; a text that is no number (yet)
        // shows none, and the line refuses it.
        e->OnChange = [this](TObject *) {
            // Example: a value of 2.5 and a quantity of 4 show 10.00 after ArredondaCesta rounds
            // the product to 2 places.
            if (!kv::TextoNumerico(EditVlVen->Text()) || !kv::TextoNumerico(EditQtde->Text())) {
                EditTotal->SetText(QString());
                return;
            }
            EditTotal->SetText(kv::ArredondaCesta(trDecimal(EditVlVen->Text()) * trDecimal(EditQtde->Text()), 2)
                                   .format(u"#,##0.00"));
        };
    }
    // Puts the line's code back into the product field. The existing-line question from
    // TrataCodigo comes when that field is left.
    DBGridLinhas->OnDblClick = [this](TObject *) {
        if (QueryLinhas.IsEmpty())
            return;
        EditProCod->SetText(QueryLinhas.FieldByName(QStringLiteral("codigo"))->AsString());
        EditProCod->SetFocus();
    };
    bbFinalizar->OnClick = [this](TObject *) { Finalizar(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    // Enter goes from field to field, from the product to "Valor Ven" and
    // on to "Qtde", whose own Enter adds the line.
    OnKeyPress = [this](TObject *s, QChar &k) {
        if (ActiveControl() != EditQtde)
            TeclaPressionada(s, k);
    };
    // Escape closes the dialog unaccepted while the list is empty. Otherwise, an answer of 6
    // discards every cached line and refreshes the totals, and the dialog stays open.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_F1) {
            Application().HelpContext(0);
            return;
        }
        if (k != VK_ESCAPE)
            return;
        if (QueryLinhas.IsEmpty()) {
            Aceita = false;
            return Close();
        }
        if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6) {
            QueryLinhas.CancelUpdates();
            recalcula();
        }
    };
}

// Walks QueryLinhas from First to Eof and leaves the cursor at the end; the const_cast is there
// because navigating moves the cursor. A closed dataset yields an empty list. The caller reads
// this after the modal closes and before deleting the dialog.
QList<kv::LinhaTroca> TFormCestaTrocaItem::Linhas() const
{
    QList<kv::LinhaTroca> linhas;
    auto &q = const_cast<TQuery &>(QueryLinhas);
    for (q.First(); q.Active() && !q.Eof(); q.Next())
        linhas << kv::LinhaTroca{q.FieldByName(QStringLiteral("codigo"))->AsInteger(),
                                 q.FieldByName(QStringLiteral("valortab"))->AsDecimal(),
                                 q.FieldByName(QStringLiteral("valorven"))->AsDecimal(),
                                 q.FieldByName(QStringLiteral("qtde"))->AsDecimal()};
    return linhas;
}

void TFormCestaTrocaItem::recalcula()
{
    // The sum starts from a default-constructed Decimal and adds each line's total(); the count
    // comes from RecordCount.
    kv::Decimal valor;
    for (const kv::LinhaTroca &l : Linhas())
        valor += l.total();
    EditValor->SetText(valor.format(u"#,##0.00"));
    EditNumItens->SetText(kv::Decimal(QueryLinhas.RecordCount()).format(u"#,##0"));
}

void TFormCestaTrocaItem::limpaEntrada()
{
    for (TEdit *e : {EditProCod, EditProDes, EditEmb, EditVlTab, EditVlVen, EditQtde, EditTotal})
        e->Clear();
}

// A code that is empty, non-numeric or not positive is ignored.
void TFormCestaTrocaItem::TrataCodigo()
{
    const int codigo = EditProCod->Text().trimmed().toInt();
    if (codigo <= 0)
        return;
    if (QueryLinhas.Locate(QStringLiteral("codigo"), codigo)) {
        const QString r = RegistroExistente();
        // "mrAlterar" loads the existing line's values into the entry fields and then falls
        // through to refresh the table price. "mrExcluir" removes the line, and any other answer
        // just clears the entry.
        if (r == QLatin1String("mrAlterar")) {
            EditVlVen->SetText(QueryLinhas.FieldByName(QStringLiteral("valorven"))->AsDecimal().toBr(2));
            EditQtde->SetText(QueryLinhas.FieldByName(QStringLiteral("qtde"))->AsDecimal().toBr(2));
            EditQtde->SetFocus();
        } else if (r == QLatin1String("mrExcluir")) {
            QueryLinhas.Delete();
            recalcula();
            limpaEntrada();
            return;
        } else {
            limpaEntrada();
            return;
        }
    }
    // The table price comes from f_preco, called with the company, livro, the user's employee,
    // client, plan, charge and product. It is read only for 'P' packagings with uvedispven 'S'
    // that have a stock row in the company.
    kv::Decimal tabela;
    kv::Decimal::fromVariant(
        RetornaValor(QStringLiteral("select fprvlven from pro join uve on procod=uveprocod and uvetipo='P' and "
                                    "uvedispven='S' join est on estprocod=procod and estempparcod=:0 join "
                                    "f_preco(cast(:1 as integer), cast(:2 as integer), cast(:3 as integer), cast(:4 as "
                                    "integer), cast(:5 as integer)) on procod=fprprocod and uvecod=fprembcod where "
                                    "procod=:6"),
                     QVariantList{CodigoEmpresa, m_livro, FuncionarioUsuario(), m_cliente, m_plano, m_cobranca, codigo}),
        &tabela);
    EditVlTab->SetText(tabela.format(u"#,##0.00"));
}

void TFormCestaTrocaItem::AdicionaLinha()
{
    // Both typed fields must parse as numbers before anything else is checked; the first failing
    // field gets the message and the focus.
    for (const auto &[edit, rotulo] : {std::pair<TEdit *, const char *>{EditVlVen, "Valor Ven"}, {EditQtde, "Qtde"}})
        if (!kv::TextoNumerico(edit->Text())) {
            Mensagem(ValorInvalidoCampo(QString::fromUtf8(rotulo)), 4);
            edit->SetFocus();
            return;
        }
    const kv::LinhaTroca l{EditProCod->Text().trimmed().toInt(), trDecimal(EditVlTab->Text()),
                           trDecimal(EditVlVen->Text()), trDecimal(EditQtde->Text())};
    const QString recusa = kv::RecusaLinhaTroca(l);
    // A product without a description is refused as "Informe o produto". Focus goes to the product
    // field for that message and to Qtde for any other refusal text from kv::RecusaLinhaTroca.
    if (!recusa.isEmpty() || EditProDes->Text().isEmpty()) {
        Mensagem(recusa.isEmpty() ? QStringLiteral("Informe o produto") : recusa, 4);
        (recusa.isEmpty() || recusa == QLatin1String("Informe o produto") ? EditProCod : EditQtde)->SetFocus();
        return;
    }
    // At most one line per product: a code already in the list is edited in place, otherwise a new
    // record is appended with that code.
    if (QueryLinhas.Locate(QStringLiteral("codigo"), l.codigo)) {
        QueryLinhas.Edit();
    } else {
        QueryLinhas.Append();
        QueryLinhas.FieldByName(QStringLiteral("codigo"))->SetAsInteger(l.codigo);
    }
    QueryLinhas.FieldByName(QStringLiteral("prodes"))->SetAsString(EditProDes->Text());
    QueryLinhas.FieldByName(QStringLiteral("uvedes"))->SetAsString(EditEmb->Text());
    QueryLinhas.FieldByName(QStringLiteral("valortab"))->SetAsDecimal(l.valortab);
    QueryLinhas.FieldByName(QStringLiteral("valorven"))->SetAsDecimal(l.valorven);
    QueryLinhas.FieldByName(QStringLiteral("qtde"))->SetAsDecimal(l.qtde);
    QueryLinhas.FieldByName(QStringLiteral("total"))->SetAsDecimal(l.total());
    // Posting writes to the cache only. Then the totals refresh, the entry is cleared, and focus
    // returns to the product for the next line.
    QueryLinhas.Post();
    recalcula();
    limpaEntrada();
    EditProCod->SetFocus();
}

void TFormCestaTrocaItem::Finalizar()
{
    // kv::RecusaTroca checks the lines against TotalOriginal. Only an empty refusal sets Aceita
    // and closes the modal with mrOk; otherwise the refusal text is shown.
    const QString recusa = kv::RecusaTroca(TotalOriginal, Linhas());
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    Aceita = true;
    SetModalResult(mrOk);
}

// --- the exchange screen ------------------------------------------------------

TFormCestaTroca::TFormCestaTroca(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCestaTroca"));
    SetCaption(QStringLiteral("Alterar Item de Produção de Cesta Básica"));
    SetKeyPreview(true);
    resize(980, 620);
    ToolBar1 = kv::BarraPadrao(
        this, {{&tbNovo, "tbNovo"}, {&tbGravar, "tbGravar"}, {&tbBuscar, "tbBuscar"}, {&tbAjuda, "tbAjuda"}}, 80, 36);
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *cab = new TGroupBox(this, QStringLiteral("Ordem de Produção"));
    cab->SetAlign(alTop);
    cab->SetHeight(64);
    EditCodigo = kv::LeituraEm(cab, "EditCodigo", "Código", 8, 16, 80);
    EditData = kv::LeituraEm(cab, "EditData", "Dt. Lanc.", 100, 16, 130);
    EditFuncionario = kv::LeituraEm(cab, "EditFuncionario", "Funcionário", 240, 16, 260);
    auto *cesta = new TGroupBox(this, QStringLiteral("Cesta Básica"));
    cesta->SetAlign(alTop);
    cesta->SetHeight(64);
    EditCliente = kv::LeituraEm(cesta, "EditCliente", "Cliente", 8, 16, 300);
    EditLivro = kv::LeituraEm(cesta, "EditLivro", "Livro", 316, 16, 200);
    EditPlano = kv::LeituraEm(cesta, "EditPlano", "Plano Pg.", 524, 16, 200);
    EditCobranca = kv::LeituraEm(cesta, "EditCobranca", "Cobrança", 732, 16, 200);

    auto *grades = new TGroupBox(this, QString());
    grades->SetAlign(alClient);
    // Basket lines of the order, :0 being opcod; the packaging shown is the first 'P' one by
    // uvecod.
    kv::PreparaConsultaLeitura(QueryOPI, DsOPI, "QueryOPI",
                               QStringLiteral("select opi.*, prodes, (select uvedes from uve where uveprocod = procod "
                                              "and uvetipo = 'P' order by uvecod limit 1) as uvedes from opi join pro "
                                              "on procod = opiprocod where opiopcod =:0 order by opiprocod"));
    DBGridCesta = kv::GradeEm(grades, "DBGridCesta", &DsOPI, 8, 8, 960, 120,
                              {{"opiprocod", "Codigo"},
                               {"prodes", "Descrição"},
                               {"uvedes", "Embalagem"},
                               {"opiqtde", "Qtde"},
                               {"opiqtdeate", "Qtde Atendida"}});
    // Opened with no statement here; mostraComponentes opens it with the cached components as
    // values.
    kv::PreparaConsultaLeitura(QueryOPIMP, DsOPIMP, "QueryOPIMP", QString());
    // Cells typed in while editing stay in memory until "&Gravar".
    QueryOPIMP.SetCachedUpdates(true);
    DBGrid1 = kv::GradeEm(grades, "DBGrid1", &DsOPIMP, 8, 136, 960, 260,
                          {{"opimpprocod", "Código"},
                           {"prodes", "Descrição"},
                           {"uvedes", "Embalagem"},
                           {"uveun", "Un"},
                           {"opimpqtde", "Qtde"},
                           {"opimpvl", "Valor"},
                           {"opimppercdesc", "% Desc"},
                           {"opimpvlven", "Vl Venda"}});
    // The product and what describes it change only through an exchange.
    for (int c = 0; c < 4; ++c)
        DBGrid1->Columns(c)->SetReadOnly(true);
    // QueryOP serves as the dataset behind the tbBuscar filter. Choosing an order scrolls it, and
    // AfterScroll loads that order read-only.
    QueryOP.SetName(QStringLiteral("QueryOP"));
    QueryOP.SetDatabase(vuzov);
    QueryOP.SQL.SetText(QStringLiteral("select opcod, opempparcod, opsta from op where opcod=:0 and opempparcod=:1"));
    DsOP.SetDataSet(&QueryOP);
    QueryOP.AfterScroll = [this](TDataSet *d) {
        if (!d->IsEmpty())
            Carrega(d->FieldByName(QStringLiteral("opcod"))->AsInteger(), false);
    };
    // A cell edit of the components is kept before another basket's show.
    QueryOPI.BeforeScroll = [this](TDataSet *) { QueryOPIMP.CheckBrowseMode(); };
    // Each move to another basket line rebuilds the components grid from Componentes.
    QueryOPI.AfterScroll = [this](TDataSet *) { mostraComponentes(); };
    // New rows are refused: the components grid shows only what Componentes holds.
    QueryOPIMP.BeforeInsert = [](TDataSet *) { Abort(); };
    // Each posted cell edit is copied into Componentes, so it survives the rebuilds and reaches
    // the save.
    QueryOPIMP.AfterPost = [this](TDataSet *) { guardaEdicao(); };
    // Leaving a column is cancelled while the basket row fails the check; leaving the grid only
    // shows the message.
    DBGrid1->OnColExit = [this](TObject *) {
        if (!ConfereQtdeProduzida())
            Abort();
    };
    DBGrid1->OnExit = [this](TObject *) { ConfereQtdeProduzida(); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    // Rows whose original flag is not "S" are drawn via DesenhaCelula with clRed.
    DBGrid1->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState st) {
        if (QueryOPIMP.ValueAt(DBGrid1->DrawingRecNo(), QueryOPIMP.FindField(QStringLiteral("original"))).toString()
            != QLatin1String("S"))
            DesenhaCelula(DBGrid1, clRed, r, this, st, c);
    };

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(85); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    // Escape closes the window when not editing. While editing, an answer of 6 reloads with order
    // 0, which empties the screen and drops the pending exchange.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_F1)
            return Application().HelpContext(0);
        if (k != VK_ESCAPE)
            return;
        if (!m_editando)
            return Close();
        if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
            Carrega(0, false);
    };
    // caFree frees the window on close, and the destructor then clears the global pointer.
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        a = caFree;
    };
    // The window opens empty and read-only.
    Carrega(0, false);
}

TFormCestaTroca::~TFormCestaTroca()
{
    if (FormCestaTroca == this)
        FormCestaTroca = nullptr;
}

void TFormCestaTroca::Carrega(int opcod, bool editando)
{
    // The inner joins return a row only when the order belongs to the current company and its
    // proposal has a client, livro, plan and charge. Column 0 is the constant 1, which marks that
    // a row came back.
    const QVariantList op = RetornaValor(
                                QStringLiteral("select 1, opcadhorario, (select pardes from par where "
                                               "parcod = opcadusuparcod), cbproplpcod, lpdes, cbpropcliparcod, "
                                               "pardes, cbpropplpgcod, plpgdes, cbproptccod, tcdes from op join cbprop "
                                               "on cbpropcod = opcbpropcod join par on parcod = cbpropcliparcod join "
                                               "lp on lpcod = cbproplpcod join plpg on plpgcod = cbpropplpgcod join "
                                               "tc on tccod = cbproptccod where opcod=:0  and opempparcod=:1"),
                                QVariantList{opcod, CodigoEmpresa})
                                .toList();
    // An order of another company, or whose proposal lacks its terms, opens empty.
    m_opcod = op.value(0).toInt() == 1 ? opcod : 0;
    // Editing is only possible for an order that was found.
    m_editando = editando && m_opcod > 0;
    // The codes are kept for the item dialog's price lookup; the odd columns hold the matching
    // descriptions.
    m_livro = op.value(3).toInt();
    m_cliente = op.value(5).toInt();
    m_plano = op.value(7).toInt();
    m_cobranca = op.value(9).toInt();
    EditCodigo->SetText(m_opcod > 0 ? QString::number(m_opcod) : QString());
    EditData->SetText(m_opcod > 0 ? op.value(1).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString());
    EditFuncionario->SetText(m_opcod > 0 ? op.value(2).toString() : QString());
    EditLivro->SetText(m_opcod > 0 ? op.value(4).toString() : QString());
    EditCliente->SetText(m_opcod > 0 ? op.value(6).toString() : QString());
    EditPlano->SetText(m_opcod > 0 ? op.value(8).toString() : QString());
    EditCobranca->SetText(m_opcod > 0 ? op.value(10).toString() : QString());
    // Componentes is the working list and ComponentesLidos is the baseline that GravaTrocaItens
    // receives alongside it.
    Componentes = m_opcod > 0 ? kv::ComponentesTroca(m_opcod) : QList<kv::ComponenteTroca>();
    ComponentesLidos = Componentes;
    QueryOPI.Close();
    QueryOPI.Params[0].SetAsInteger(m_opcod);
    AbreTabela(&QueryOPI);
    mostraComponentes();
    // While editing, only "&Gravar" is enabled among the four buttons set here, and the components
    // grid becomes editable. tbSair is not touched.
    tbNovo->SetEnabled(!m_editando);
    tbBuscar->SetEnabled(!m_editando);
    tbAjuda->SetEnabled(!m_editando);
    tbGravar->SetEnabled(m_editando);
    DBGrid1->SetReadOnly(!m_editando);
    DsOPIMP.AutoEdit = m_editando;
}

bool TFormCestaTroca::ConfereQtdeProduzida()
{
    // Passes unless a component row is being edited and a basket row exists. m_conferindo stops
    // the re-entry caused by the focus change below.
    if (m_conferindo || (QueryOPIMP.State() != dsEdit && QueryOPIMP.State() != dsInsert) || !QueryOPI.Active()
        || QueryOPI.IsEmpty())
        return true;
    // Compares the current basket line, not the edited cell: planned 10 with 12 attended fails,
    // while 10 attended passes.
    if (QueryOPI.FieldByName(QStringLiteral("opiqtdeate"))->AsDecimal()
        <= QueryOPI.FieldByName(QStringLiteral("opiqtde"))->AsDecimal())
        return true;
    // Moving to the basket grid leaves this one: no second message then.
    m_conferindo = true;
    Mensagem(QStringLiteral("A quantidade produzida não pode ser maior que a quantidade que se planejava produzir"), 8);
    DBGridCesta->SetFocus();
    m_conferindo = false;
    return false;
}

void TFormCestaTroca::guardaEdicao()
{
    // Every component matching the current basket and product receives the four typed values.
    const int cesta = QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger();
    const int produto = QueryOPIMP.FieldByName(QStringLiteral("opimpprocod"))->AsInteger();
    const auto valor = [this](const char *c) { return QueryOPIMP.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    for (kv::ComponenteTroca &c : Componentes)
        if (c.cesta == cesta && c.produto == produto) {
            c.qtde = valor("opimpqtde");
            c.vl = valor("opimpvl");
            c.percdesc = valor("opimppercdesc");
            c.vlven = valor("opimpvlven");
        }
}

void TFormCestaTroca::mostraComponentes()
{
    // With no basket row, cesta is 0, and only components whose cesta is 0 pass the filter.
    const int cesta = QueryOPI.Active() && !QueryOPI.IsEmpty()
                          ? QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger()
                          : 0;
    // Six parallel lists of equal length, one entry per component of this basket.
    QStringList cod, qtde, vl, perc, ven, orig;
    for (const kv::ComponenteTroca &c : Componentes) {
        if (c.cesta != cesta)
            continue;
        cod << QString::number(c.produto);
        qtde << c.qtde.toString();
        vl << c.vl.toString();
        perc << c.percdesc.toString();
        ven << c.vlven.toString();
        orig << (c.original ? QStringLiteral("S") : QStringLiteral("N"));
    }
    // The cached exchange, shown as rows of the components' own columns.
    kv::AbreComValores(
        QueryOPIMP,
        QStringLiteral("select t.opimpprocod, t.opimpqtde, t.opimpvl, t.opimppercdesc, t.opimpvlven, t.original, "
                       "prodes, uvedes, uveun from unnest(cast(:0 as integer[]), cast(:1 as numeric[]), cast(:2 as "
                       "numeric[]), cast(:3 as numeric[]), cast(:4 as numeric[]), cast(:5 as text[])) with ordinality "
                       "as t(opimpprocod, opimpqtde, opimpvl, opimppercdesc, opimpvlven, original, ordem) left join "
                       "pro on procod = t.opimpprocod left join uve on uveprocod = procod and uvetipo = 'P' order by "
                       "t.ordem"),
        QVariantList{trLista(cod), trLista(qtde), trLista(vl), trLista(perc), trLista(ven), trLista(orig)});
}

void TFormCestaTroca::tbNovoClick(TObject *)
{
    // The search runs modally, and its code is read before the window is deleted. Only a positive
    // code opens the order for editing.
    auto *busca = new TFormCestaTrocaBusca(this);
    busca->ShowModal();
    const int opcod = busca->CodigoEscolhido();
    delete busca;
    if (opcod > 0)
        Carrega(opcod, true);
}

void TFormCestaTroca::tbBuscarClick(TObject *)
{
    // Lists the company's orders with opsta 'PD', matching the typed text against opcod. Rows
    // whose status is "PD" get TColor(0x008000), and the choice positions DsOP.
    PesquisaFiltro(QStringLiteral("select opcod as OP, opempparcod as Empresa, cbpropcod as CodProp, cbpropdes as Cesta, "
                                  "coalesce(cbpropclinome,coalesce(c.parfan,c.pardes)) as Cliente, v.pardes as "
                                  "Vendedor, opcadhorario as Horario, opsta as status from op join par v "
                                  "on opcadusuparcod = v.parcod left join cbprop on opcbpropcod=cbpropcod left join "
                                  "par c on cbpropcliparcod=c.parcod where opempparcod=")
                       + QString::number(CodigoEmpresa)
                       + QStringLiteral(" and opsta='PD' and cast(opcod as varchar(30)) like :0 order by opcod desc"),
                   &DsOP, QStringLiteral("status"), {QStringLiteral("PD")}, {TColor(0x008000)}, nullptr, true, false);
}

void TFormCestaTroca::DBGrid1DblClick(TObject *)
{
    // Works only while editing and with a component row under the cursor.
    if (!m_editando || !QueryOPIMP.Active() || QueryOPIMP.IsEmpty())
        return;
    // Posts any pending cell first, which runs guardaEdicao, so the values read below are current.
    QueryOPIMP.CheckBrowseMode();
    const int cesta = QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger();
    const int produto = QueryOPIMP.FieldByName(QStringLiteral("opimpprocod"))->AsInteger();
    kv::ComponenteTroca trocado;
    // When several entries match, the last one wins; when none match, trocado stays
    // default-constructed.
    for (const kv::ComponenteTroca &c : Componentes)
        if (c.cesta == cesta && c.produto == produto)
            trocado = c;
    auto *item = new TFormCestaTrocaItem(m_livro, m_cliente, m_plano, m_cobranca, this);
    item->EditTrocCod->SetText(QString::number(produto));
    item->EditTrocDes->SetText(QueryOPIMP.FieldByName(QStringLiteral("prodes"))->AsString());
    item->EditTrocVlTab->SetText(trocado.vl.format(u"#,##0.00"));
    item->EditTrocVlVen->SetText(trocado.vlven.format(u"#,##0.00"));
    item->EditTrocQtde->SetText(trocado.qtde.format(u"#,##0.00"));
    // TotalOriginal is the figure Finalizar checks the replacement lines against.
    item->TotalOriginal = kv::TotalComponenteTroca(trocado);
    item->EditTrocTotal->SetText(item->TotalOriginal.format(u"#,##0.00"));
    item->ShowModal();
    const bool aceita = item->Aceita;
    // The lines are read before the dialog is deleted; only an accepted dialog applies them.
    const QList<kv::LinhaTroca> linhas = item->Linhas();
    delete item;
    if (aceita)
        Troca(linhas);
}

void TFormCestaTroca::Troca(const QList<kv::LinhaTroca> &linhas)
{
    // Reads the basket and the component under the current cursors.
    const int cesta = QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger();
    const int produto = QueryOPIMP.FieldByName(QStringLiteral("opimpprocod"))->AsInteger();
    // kv::AplicaTroca replaces that component in Componentes with the lines, and the grid is
    // rebuilt from the result.
    kv::AplicaTroca(Componentes, cesta, produto, linhas);
    mostraComponentes();
}

void TFormCestaTroca::tbGravarClick(TObject *)
{
    // Goes on only on an answer of 6, and posts any pending cell before saving.
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar as alterações nessa ordem de produção?"), 16) != 6)
        return;
    QueryOPIMP.CheckBrowseMode();
    try {
        kv::GravaTrocaItens(m_opcod, ComponentesLidos, Componentes);
    } catch (const kv::BaseException &e) {
        // Rolled back: the pending exchange stays on the screen.
        Mensagem(QStringLiteral("Ocorreu um erro na Troca de itens dessa Ordem de produção!\r\n") + e.message(), 4);
        return;
    }
    // On success, the order reloads read-only from what is now stored.
    Carrega(m_opcod, false);
    Mensagem(QStringLiteral("Troca de Itens da Ordem de Produção gravada com sucesso!"), 8);
}
