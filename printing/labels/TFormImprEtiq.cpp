/*
 * Screen for choosing a label layout of the current company, building an in-memory list of
 * products with packaging and copy counts, and printing that list. A product is typed or searched
 * by code, reference or barcode (the mode button cycles these), resolved to one sale packaging,
 * then added when Enter is pressed in the copies field. Each added row keeps its descriptions in a
 * cache keyed by product and packaging for the grid, and CorLinha colors it. Printing creates a
 * data module for that call only and passes it the layout code, the list's items, the interval in
 * milliseconds and the log memo.
 */
#include "printing/labels/TFormImprEtiq.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "printing/labels/TDMEtiqueta.h"
#include "registers/RotinasCadastros.h"

#include <QApplication>
#include <QTableWidgetItem>

#include <optional>

// Cleared by the destructor when it points at this form; the form frees itself on close.
TFormImprEtiq *FormImprEtiq = nullptr;

namespace {

const int kAjudaImprEtiq = 54;

// Places the label at (x, y) and the edit 15 pixels below it, 24 high.
TEdit *entradaEtiq(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura)
{
    kv::RotuloEm(pai, titulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 15, largura, 24);
    return e;
}

QString sqlLayoutPorCodigo()
{
    // The company code is written into the text; only the layout code is bound, as :0.
    return QStringLiteral("select ledes from layetiq where leempparcod =") + QString::number(CodigoEmpresa)
        + QStringLiteral(" and lecod =:0 ");
}

QString sqlBuscaLayout()
{
    // Lists code and description of the current company's layouts whose description matches the
    // pattern in :0, ordered by description.
    return QStringLiteral("select lecod as Codigo, ledes as Descrição from layetiq where leempparcod =")
        + QString::number(CodigoEmpresa) + QStringLiteral(" and ledes like :0 order by ledes");
}

} // namespace

TFormImprEtiq::TFormImprEtiq(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormImprEtiq"));
    SetCaption(QStringLiteral("Impressão de Etiquetas Zebra"));
    SetKeyPreview(true);
    resize(860, 620);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QStringLiteral("IMPRESSÃO DE ETIQUETAS ZEBRA [v19.11.25.01]"));

    auto *dados = new TGroupBox(this, QStringLiteral("Dados da Impressão"));
    dados->SetAlign(alTop);
    dados->SetHeight(64);
    EditLayEtiqCod = entradaEtiq(dados, "EditLayEtiqCod", "Layout Etiq.", 8, 14, 70);
    bbLayEtiq = new TBitBtn(dados, QStringLiteral("..."));
    bbLayEtiq->SetName(QStringLiteral("bbLayEtiq"));
    bbLayEtiq->SetBounds(80, 29, 24, 24);
    EditLayEtiqDes = new TEdit(dados);
    EditLayEtiqDes->SetName(QStringLiteral("EditLayEtiqDes"));
    EditLayEtiqDes->SetBounds(108, 29, 360, 24);
    EditLayEtiqDes->SetReadOnly(true);
    EditLayEtiqDes->SetCharCase(ecUpperCase);
    EditLayEtiqDes->SetMaxLength(40);
    // Text default 1; it becomes milliseconds only at print time, through IntervaloEtiquetasMs.
    EditIntervalo = entradaEtiq(dados, "EditIntervalo", "Intervalo", 490, 14, 60);
    EditIntervalo->SetText(QStringLiteral("1"));

    auto *produtos = new TGroupBox(this, QStringLiteral("Lista de produtos"));
    produtos->SetAlign(alClient);
    Panel1 = new TPanel(produtos);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(60);
    // Starts in barcode mode; bbseta cycles the caption, which EditcodproExit and the key filter
    // read as the search mode.
    bbPro = new TBitBtn(Panel1, QStringLiteral("C.B."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(8, 20, 40, 24);
    bbseta = new TBitBtn(Panel1, QStringLiteral(">"));
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetBounds(50, 20, 20, 24);
    Editcodpro = entradaEtiq(Panel1, "Editcodpro", "Produto", 74, 5, 120);
    EditProDes = kv::LeituraEm(Panel1, "EditProDes", "Descrição", 198, 5, 320);
    // Hidden: holds the chosen packaging code, filled by a search or by the exit lookup and read
    // by adicionaProduto.
    EditEmbCod = new TEdit(Panel1);
    EditEmbCod->SetName(QStringLiteral("EditEmbCod"));
    EditEmbCod->setVisible(false);
    EditEmbDes = kv::LeituraEm(Panel1, "EditEmbDes", "Embalagem", 522, 5, 140);
    EditQtde = entradaEtiq(Panel1, "EditQtde", "Num. Cópias", 666, 5, 80);

    DBGrid_ListaProdutos = new TStringGrid(produtos);
    DBGrid_ListaProdutos->SetName(QStringLiteral("DBGrid_ListaProdutos"));
    DBGrid_ListaProdutos->SetAlign(alClient);
    DBGrid_ListaProdutos->SetColCount(5);
    DBGrid_ListaProdutos->SetTitles({QStringLiteral("Código"), QStringLiteral("Cód. Barras"),
                                     QStringLiteral("Refenrência"), QStringLiteral("Descrição"),
                                     QStringLiteral("Quantidade")});
    // Rows are not edited in place; a double-click offers to remove the row.
    DBGrid_ListaProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_ListaProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *comandos = new TGroupBox(this, QStringLiteral("Comandos da impressora"));
    comandos->SetAlign(alBottom);
    comandos->SetHeight(150);
    // Receives the print log: ImprimeEtiquetas clears it, then writes each item, its copy count
    // and each job sent.
    Memo1 = new TMemo(comandos);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetAlign(alClient);

    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjudaImprEtiq); };
    tbSair->OnClick = [this](TObject *) { Close(); };

    EditLayEtiqCod->OnEnter = [this](TObject *) { SaiCampoCodigo(EditLayEtiqCod, {EditLayEtiqDes}); };
    EditLayEtiqCod->OnChange = [this](TObject *) { VerificaCodigoAlterado(EditLayEtiqCod, {EditLayEtiqDes}); };
    // A key goes first to EspacoBusca with the layout search button, then to SoNumero.
    EditLayEtiqCod->OnKeyPress = [this](TObject *, QChar &k) {
        EspacoBusca(EditLayEtiqCod, k, nullptr, bbLayEtiq);
        SoNumero(k);
    };
    EditLayEtiqCod->OnExit = [this](TObject *s) { EditLayEtiqCodExit(s); };
    bbLayEtiq->OnClick = [this](TObject *s) { bbLayEtiqClick(s); };

    Editcodpro->OnEnter = [this](TObject *) { SaiCampoCodigo(Editcodpro, {EditProDes, EditEmbDes}); };
    Editcodpro->OnChange = [this](TObject *) {
        // Another product: the packaging chosen for the last one goes too.
        if (TiraZerosEsquerda(Editcodpro->Text()) != CodigoLembrado)
            EditEmbCod->Clear();
        VerificaCodigoAlterado(Editcodpro, {EditProDes, EditEmbDes});
    };
    Editcodpro->OnKeyPress = [this](TObject *, QChar &k) {
        EspacoBusca(Editcodpro, k, nullptr, bbPro);
        // SoNumero applies only in "Pro." mode, so references and barcodes may hold any character.
        if (bbPro->Caption() == QLatin1String("Pro."))
            SoNumero(k);
    };
    Editcodpro->OnExit = [this](TObject *s) { EditcodproExit(s); };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    bbseta->OnClick = [this](TObject *s) { bbsetaClick(s); };
    EditQtde->OnKeyPress = [this](TObject *s, QChar &k) { EditQtdeKeyPress(s, k); };
    Panel1->OnEnter = [this](TObject *s) { Panel1Enter(s); };
    Panel1->OnExit = [this](TObject *s) { Panel1Exit(s); };
    QObject::connect(DBGrid_ListaProdutos, &QTableWidget::cellDoubleClicked, this,
                     [this] { kv::guarded(DBGrid_ListaProdutos, [this] { DBGrid_ListaProdutosDblClick(nullptr); }); });

    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        EditLayEtiqCod->SetFocus();
    };
    // caFree: the form is destroyed on close, and its destructor clears FormImprEtiq.
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        a = caFree;
    };
}

TFormImprEtiq::~TFormImprEtiq()
{
    if (FormImprEtiq == this)
        FormImprEtiq = nullptr;
}

void TFormImprEtiq::FormKeyPress(TObject *Sender, QChar &Key)
{
    // "Num. Cópias" takes Enter as "add the product".
    if (QApplication::focusWidget() == EditQtde)
        return;
    TFormBase::FormKeyPress(Sender, Key);
}

void TFormImprEtiq::EditLayEtiqCodExit(TObject *)
{
    SaiCampo(EditLayEtiqCod);
    // A code left unchanged (leading zeros ignored) keeps its description and the view already
    // read, without a query.
    if (TiraZerosEsquerda(EditLayEtiqCod->Text()) == CodigoLembrado) {
        GuardaTextos(kv::Edits({EditLayEtiqDes}), QStringLiteral("p"));
        LembrarCodigo = true;
        return;
    }
    // A valid code reloads the view; an invalid code left in the field keeps the previous view in
    // m_view, and only an emptied field clears it.
    if (ValidaCodigo(nullptr, EditLayEtiqCod, {EditLayEtiqDes}, sqlLayoutPorCodigo(), sqlBuscaLayout(), bbLayEtiq,
                     true, true))
        leView();
    else if (EditLayEtiqCod->Text().trimmed().isEmpty())
        m_view.clear();
}

void TFormImprEtiq::bbLayEtiqClick(TObject *)
{
    if (Localiza(nullptr, {EditLayEtiqCod}, {EditLayEtiqDes}, sqlBuscaLayout(), true, true, true))
        leView();
}

void TFormImprEtiq::leView()
{
    // Read from the layout of the current company and passed with each product added; the print
    // does not use it and reads the view again itself.
    m_view = RetornaValor(QStringLiteral("select leview from layetiq where lecod =:0 and leempparcod =:1 "),
                          QVariantList{EditLayEtiqCod->Text().trimmed(), CodigoEmpresa})
                 .toString();
}

void TFormImprEtiq::bbsetaClick(TObject *)
{
    const QString modo = bbPro->Caption();
    // Cycles Pro. → Ref. → C.B. → Pro.; any other caption goes to Pro.
    bbPro->SetCaption(modo == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : modo == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                      : QStringLiteral("Pro."));
}

void TFormImprEtiq::bbProClick(TObject *)
{
    // One row per product and packaging, only for products with a stock row of the current
    // company; the pattern matches description and packaging description joined by a space.
    const QString sql =
        QStringLiteral("select procod as Código, uvecod as Embalagem, prodes as Descrição, uvedes as Desc_Embalagem, "
                       "uvecodbar as Cod_Barras, proref as ref, uveun as UN, uvemult as Mult from pro join uve on "
                       "uveprocod = procod join est on estprocod = procod and estempparcod = ")
        + QString::number(CodigoEmpresa)
        + QStringLiteral(" join marcas on marcascod = promarcascod where Cast(prodes||' '||uvedes as varchar(254)) "
                         "like :0 order by prodes");
    escolheProduto(sql);
}

void TFormImprEtiq::escolheProduto(const QString &sql)
{
    // The copies are typed next; the entry panel keeps the focus (leaving it
    // would drop the product chosen).
    if (Localiza(nullptr, {Editcodpro, EditEmbCod}, {EditProDes, EditEmbDes}, sql, false, true, true))
        EditQtde->SetFocus();
}

void TFormImprEtiq::EditcodproExit(TObject *)
{
    // Leaving the field for an open search does nothing.
    if (PesquisaAberta)
        return;
    SaiCampo(Editcodpro);
    const QString texto = Editcodpro->Text().trimmed();
    if (texto.isEmpty()) {
        for (TEdit *e : {EditEmbCod, EditProDes, EditEmbDes})
            e->Clear();
        return;
    }
    // A packaging already chosen is only checked: the descriptions come from the pair, blank when
    // that packaging is not for sale or not of this product.
    if (!EditEmbCod->Text().trimmed().isEmpty()) {
        const auto q = AbreConsulta(QStringLiteral("select prodes, uvedes from pro join uve on uveprocod = procod and "
                                                   "uvedispven = 'S' where procod =:0 and uvecod =:1"),
                                    QVariantList{texto, EditEmbCod->Text().trimmed()});
        EditProDes->SetText(q->IsEmpty() ? QString() : q->Fields()[0]->AsString());
        EditEmbDes->SetText(q->IsEmpty() ? QString() : q->Fields()[1]->AsString());
        return;
    }

    const QString modo = bbPro->Caption();
    QString condicao = QStringLiteral(" procod=:0 ");
    QString soCodigo; // counting only the typed barcode's packagings
    if (modo == QLatin1String("Ref.")) {
        condicao = QStringLiteral(" proref = Cast(:0 as VarChar(254)) ");
    } else if (modo == QLatin1String("C.B.")) {
        condicao = QStringLiteral(" uvecodbar = Cast(:0 as VarChar(254)) ");
        soCodigo = QStringLiteral(" and u.uvecodbar = Cast(:0 as VarChar(254))");
    }
    // Only "Pro." mode needs a number; a text that is not one skips the query and opens the search
    // below.
    bool numero = true;
    if (modo == QLatin1String("Pro."))
        texto.toInt(&numero);
    // Values in the order the statement names them.
    QVariantList parametros;
    // In C.B. mode for barcode 789 the list is 789, company, 789, matching the subquery's :0, the
    // stock join's :1 and the condition's :0; in the other modes it is company, text.
    if (!soCodigo.isEmpty())
        parametros << texto;
    parametros << CodigoEmpresa << texto;
    std::unique_ptr<TQuery> q;
    // limit 1 takes one matching row; qtde counts the product's sale packagings, in C.B. mode only
    // those with the typed barcode.
    if (numero)
        q = AbreConsulta(
            QStringLiteral("select prodes, uvecod, uvedes, (select cast(count(distinct u.uvecod) as integer) from uve u "
                           "where u.uveprocod = procod and u.uvedispven = 'S'")
                + soCodigo
                + QStringLiteral(") as qtde, procod from pro join uve on uveprocod = procod and uvedispven = 'S' join "
                                 "est on estprocod = procod and estempparcod = :1 and estdispven = 'S' where")
                + condicao + QStringLiteral("limit 1"),
            parametros);
    // No match, or a non-number in "Pro." mode, opens the product search through bbPro.
    if (!q || q->IsEmpty()) {
        bbPro->Click();
        return;
    }
    const int produto = q->Fields()[4]->AsInteger();
    const int embalagens = q->Fields()[3]->AsInteger();
    const QString embalagem = q->Fields()[1]->AsString();
    const QString descricaoEmbalagem = q->Fields()[2]->AsString();
    // The field gets the product code found, so a typed reference or barcode is replaced by the
    // code.
    Editcodpro->SetText(QString::number(produto));
    EditProDes->SetText(q->Fields()[0]->AsString());
    // Exactly one packaging is filled in directly; none or several open a search limited to this
    // product.
    if (embalagens == 1) {
        EditEmbCod->SetText(embalagem);
        EditEmbDes->SetText(descricaoEmbalagem);
        return;
    }
    const QString sql =
        QStringLiteral("select procod as Código, uvecod as EmbCod, prodes as Descrição, uvedes as Embalagem, proref as "
                       "Referência, uvecodbar as Código_Barras from pro join uve on uveprocod = procod and uvedispven "
                       "= 'S' where procod = ")
        + QString::number(produto) + QStringLiteral(" and prodes like :0 order by prodes");
    escolheProduto(sql);
}

void TFormImprEtiq::EditQtdeKeyPress(TObject *, QChar &Key)
{
    SoNumero(Key);
    // Every key passes SoNumero first; Enter is then cleared so nothing else handles it.
    if (Key != QChar(VK_RETURN))
        return;
    Key = QChar();
    adicionaProduto();
}

void TFormImprEtiq::adicionaProduto()
{
    if (EditLayEtiqCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Layout de Etiqueta."), 4);
        EditLayEtiqCod->SetFocus();
        return;
    }
    if (Editcodpro->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o produto."), 4);
        Editcodpro->SetFocus();
        return;
    }
    // EditEmbCod is hidden, so this refusal leaves the focus where it is.
    if (EditEmbCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe a embalagem de venda."), 4);
        return;
    }
    // The copies are a whole number: a text that is not ("1,5", "abc") is
    // refused naming the field.
    std::optional<int> copias;
    try {
        copias = kv::InteiroDoControle(EditQtde, QStringLiteral("Num. Cópias"));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // value_or(0): a result with no value is refused like zero or a negative count.
    if (copias.value_or(0) <= 0) {
        Mensagem(QStringLiteral("Informe uma quantidade válida."), 4);
        EditQtde->SetFocus();
        return;
    }
    const int produto = StrToInt(Editcodpro->Text().trimmed());
    const int embalagem = StrToInt(EditEmbCod->Text().trimmed());
    m_lista.Adiciona(produto, embalagem, *copias, m_view);
    // Read once here, with the current company's stock row; no row stores three blanks, and a pair
    // added again overwrites its earlier entry.
    const auto q = AbreConsulta(QStringLiteral("select prodes, proref, uvecodbar from pro join uve on uveprocod = "
                                               "procod join est on estprocod = procod where procod =:0 and uvecod "
                                               "=:1 and estempparcod =:2"),
                                QVariantList{produto, embalagem, CodigoEmpresa});
    // Stored as description, reference, barcode; mostraLista reads them back by those positions.
    m_descricoes.insert({produto, embalagem}, q->IsEmpty() ? QStringList{QString(), QString(), QString()}
                                                            : QStringList{q->Fields()[0]->AsString(),
                                                                          q->Fields()[1]->AsString(),
                                                                          q->Fields()[2]->AsString()});
    mostraLista();
    limpaProduto();
    EditQtde->Clear();
    Editcodpro->SetFocus();
}

void TFormImprEtiq::mostraLista()
{
    const QList<kv::LinhaImprEtiq> &linhas = m_lista.Linhas();
    DBGrid_ListaProdutos->SetRowCount(linhas.size());
    for (int i = 0; i < linhas.size(); ++i) {
        const kv::LinhaImprEtiq &l = linhas[i];
        // A row whose pair has no cache entry shows blanks, as QStringList::value returns an empty
        // string past the end.
        const QStringList d = m_descricoes.value({l.procod, l.uvecod}, {QString(), QString(), QString()});
        // The grid's order is code, barcode, reference, description, quantity, so the cached list
        // is read as 2, 1, 0.
        const QStringList celulas{QString::number(l.procod), d.value(2), d.value(1), d.value(0),
                                  QString::number(l.qtde)};
        const QColor cor = kv::toQColor(CorLinha(i));
        for (int c = 0; c < celulas.size(); ++c) {
            DBGrid_ListaProdutos->SetCells(c, i, celulas[c]);
            if (QTableWidgetItem *item = DBGrid_ListaProdutos->item(i, c))
                item->setForeground(cor);
        }
    }
}

TColor TFormImprEtiq::CorLinha(int linha) const
{
    const QList<kv::LinhaImprEtiq> &linhas = m_lista.Linhas();
    // An index outside the list is red; only a row whose presente is exactly "S" is green.
    return linha >= 0 && linha < linhas.size() && linhas[linha].presente == QLatin1String("S") ? clGreen : clRed;
}

void TFormImprEtiq::limpaProduto()
{
    for (TEdit *e : {Editcodpro, EditEmbCod, EditProDes, EditEmbDes})
        e->Clear();
}

void TFormImprEtiq::Panel1Enter(TObject *)
{
    // Each entry into the product panel resets the copies to 1.
    EditQtde->SetText(QStringLiteral("1"));
}

void TFormImprEtiq::Panel1Exit(TObject *)
{
    // Leaving the panel drops a product not yet added; the copies field keeps its text.
    limpaProduto();
}

void TFormImprEtiq::DBGrid_ListaProdutosDblClick(TObject *)
{
    const int linha = DBGrid_ListaProdutos->Row();
    // Row() can point outside the list, for example with no rows, so the index is checked first.
    if (linha < 0 || linha >= m_lista.Linhas().size())
        return;
    // Only the confirming answer removes the row.
    if (Mensagem(QStringLiteral("Deseja excluir esse registro?"), 1) != 6)
        return;
    // The cached descriptions stay; adding the same pair again overwrites them.
    m_lista.Exclui(linha);
    mostraLista();
}

void TFormImprEtiq::tbImprimirClick(TObject *)
{
    if (EditLayEtiqCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Selecione um Layout de Etiqueta"), 8);
        EditLayEtiqCod->SetFocus();
        return;
    }
    if (m_lista.Linhas().isEmpty()) {
        Mensagem(QStringLiteral("Informe os produtos que serão impressos."), 8);
        Editcodpro->SetFocus();
        return;
    }
    // A module of its own for this print, released with it.
    TDMEtiqueta modulo(this);
    // The layout code comes from the field's text, not from m_view; the module reads the layout
    // and its view again.
    modulo.ImprimeEtiquetas(StrToInt(EditLayEtiqCod->Text().trimmed()), m_lista.Itens(),
                            kv::IntervaloEtiquetasMs(EditIntervalo->Text()), Memo1);
}
