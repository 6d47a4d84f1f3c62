/*
 * Provides the lookups and checks for returning a supplier's products by hand, and a dialog that
 * builds the list of products and quantities to return. The free functions in kv read a product's
 * figures from the database and check a typed quantity against them. In the dialog, a code typed
 * in "Produto" is resolved either by supplier code or through a search, and its figures are loaded
 * into the fields and into m_atual. Enter in "Qtde. Entr." checks the quantity against m_atual and
 * stores the pair in m_lista, which the grid mirrors. Itens turns m_lista into the caller's items.
 */
#include "purchasing/returns/TFormDevFornCarInserir.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/returns/DevolucaoFornecedor.h"
#include "purchasing/returns/RotinasRetorno.h"

#include <QVariantList>

namespace kv {

namespace {

// A null column gives the default Decimal and fromVariant is not called.
Decimal decimalInserir(const QVariant &v)
{
    Decimal d;
    if (!v.isNull())
        Decimal::fromVariant(v, &d);
    return d;
}

// The supplier's saleable products of the company (packaging of type 'P'
// offered for sale).
const QString kProdutosFornecedor = QStringLiteral(
    "from fpe join pro on procod = fpeprocod join est on estprocod = procod and estempparcod = fpeempparcod "
    "join uve on uveprocod = procod and uvetipo = 'P' and uvedispven = 'S' where fpeforparcod = %1 and "
    "fpeempparcod = %2");

} // namespace

// The %1/%2 slots of the shared fragment are filled with the bind names :0 and :1 here, while
// bbProdutoClick fills them with literal values. The supplier code is trimmed, and only the first
// match is taken. When nothing matches, the empty result converts to 0 and the function returns
// nullopt.
std::optional<ProdutoDevolucaoManual> ProdutoFornecedorPorCodigo(const QString &codFornecedor, int fornecedor,
                                                                 int empresa)
{
    const int produto = RetornaValor(QStringLiteral("select procod ")
                                         + kProdutosFornecedor.arg(QStringLiteral(":0"), QStringLiteral(":1"))
                                         + QStringLiteral(" and fpecodproforn = :2 limit 1"),
                                     QVariantList{fornecedor, empresa, codFornecedor.trimmed()})
                            .toInt();
    if (produto <= 0)
        return std::nullopt;
    return DadosProdutoDevolucao(produto, fornecedor, empresa);
}

// This query does not require the packaging to be offered for sale, and fpe is left-joined, so
// codFornecedor is empty when the product has no supplier link. The available figure is stock
// minus reserved, blocked, pending and divergent quantities, divided by the packaging multiple.
// For example, 100 in stock with 10 reserved and a multiple of 6 gives 90/6. A zero multiple
// becomes null through nullif, and decimalInserir turns that null into the default Decimal.
ProdutoDevolucaoManual DadosProdutoDevolucao(int produto, int fornecedor, int empresa)
{
    ProdutoDevolucaoManual p;
    p.produto = produto;
    const QVariantList r = RetornaValor(
        QStringLiteral("select prodes, proref, fpecodproforn, uvedes, (coalesce(estqtde,0) - coalesce(estqtderes,0) - "
                       "coalesce(estqtdebloq,0) - coalesce(estqtdepend,0) - coalesce(estqtdediverg,0)) / "
                       "nullif(uvemult,0) from pro join est on estprocod = procod and estempparcod = :0 join uve on "
                       "uveprocod = procod and uvetipo = 'P' left join fpe on fpeprocod = procod and fpeempparcod = "
                       "estempparcod and fpeforparcod = :1 where procod = :2 limit 1"),
        QVariantList{empresa, fornecedor, produto}).toList();
    // When no row is found, value() on the empty list gives invalid variants, so the texts stay
    // empty.
    p.descricao = r.value(0).toString();
    p.referencia = r.value(1).toString();
    p.codFornecedor = r.value(2).toString();
    p.embalagem = r.value(3).toString();
    p.disponivel = decimalInserir(r.value(4));
    // In the quantity the spread takes from each entry line, so that what
    // this dialog lets through is what the return can take.
    p.disponivelDevol = QtdeDevolvivel(fornecedor, empresa, produto);
    return p;
}

// The checks run in order and the first failure wins. The comparisons are strict, so a quantity
// equal to either limit passes. For example, with disponivel 15 and disponivelDevol 12, a quantity
// of 13 passes the third check and fails the fourth. Adiciona compares the returned text with
// "Informe o produto." to choose the focus, so that text must stay the same in both places.
QString RecusaQtdeDevolucaoManual(int produto, const std::optional<Decimal> &qtde, const ProdutoDevolucaoManual &p)
{
    if (produto <= 0)
        return QStringLiteral("Informe o produto.");
    if (!qtde || *qtde <= Decimal())
        return QStringLiteral("A quantidade deve ser maior que zero.");
    if (*qtde > p.disponivel)
        return QStringLiteral("A quantidade informada é maior que a quantidade disponível.");
    if (*qtde > p.disponivelDevol)
        return QStringLiteral("A quantidade informada é maior que a quantidade disponível para Devolução .");
    return {};
}

} // namespace kv

namespace {

// Lets the labels be given as UTF-8 literals.
TEdit *campoInserir(QWidget *pai, const char *rotulo, int x, int y, int largura, bool leitura)
{
    return kv::EditRotulado(pai, QString::fromUtf8(rotulo), x, y, largura, leitura);
}

} // namespace

TFormDevFornCarInserir::TFormDevFornCarInserir(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormDevFornCarInserir"));
    SetCaption(QStringLiteral("Inserir Produtos Manualmente"));
    resize(820, 520);
    SetKeyPreview(true);
    PanelTitulo = new TPanel(this, QStringLiteral("INSERIR PRODUTOS MANUALMENTE [v24.10.22.01]"));
    PanelTitulo->SetBounds(0, 0, 820, 26);
    GroupProdutos = new TGroupBox(this, QStringLiteral("Produtos inseridos"));
    GroupProdutos->SetBounds(8, 30, 804, 260);
    GridProd = new TStringGrid(GroupProdutos);
    GridProd->SetBounds(8, 20, 788, 230);
    GridProd->SetColCount(8);
    GridProd->SetTitles({QStringLiteral("Cód.Prod"), QStringLiteral("Produto"), QStringLiteral("Embalagem"),
                         QStringLiteral("Ref"), QStringLiteral("Cód.Forn"), QStringLiteral("Qtde. Disp."),
                         QStringLiteral("Qtde. Disp. Devol."), QStringLiteral("Qt.Entr")});
    EditProduto = campoInserir(this, "Produto", 8, 296, 90, false);
    bbProduto = new TBitBtn(this, QStringLiteral("..."));
    bbProduto->SetBounds(100, 312, 24, 24);
    // This field has no label and holds the description of the product.
    EditProdutoDes = campoInserir(this, "", 128, 296, 300, true);
    EditReferencia = campoInserir(this, "Referência", 436, 296, 100, true);
    EditCodForn = campoInserir(this, "Cod. Forn.", 544, 296, 100, true);
    EditEmbalagem = campoInserir(this, "Embalagem", 652, 296, 150, false);
    EditQtdeDisp = campoInserir(this, "Qtde. Disp.", 8, 340, 100, true);
    EditQtdeDispDevol = campoInserir(this, "Qtde. Disp. Devol.", 116, 340, 120, true);
    EditQtdeEntr = campoInserir(this, "Qtde. Entr.", 244, 340, 100, false);
    bbOK = new TBitBtn(this, QStringLiteral("OK"));
    bbOK->SetBounds(500, 470, 90, 30);
    bbLimpar = new TBitBtn(this, QStringLiteral("Limpar Tabela"));
    bbLimpar->SetBounds(600, 470, 100, 30);
    bbCancelar = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbCancelar->SetBounds(710, 470, 100, 30);

    EditProduto->OnExit = [this](TObject *) { EditProdutoExit(); };
    bbProduto->OnClick = [this](TObject *) { bbProdutoClick(); };
    // Enter adds the product. Any other key except a digit, a comma or backspace is replaced by
    // the null character, which drops it.
    EditQtdeEntr->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            Adiciona();
            return;
        }
        if (!k.isDigit() && k != QLatin1Char(',') && k != QChar(8))
            k = QChar();
    };
    // OK does no checking of its own; whatever m_lista holds is what Itens returns.
    bbOK->OnClick = [this](TObject *) { SetModalResult(mrOk); };
    bbLimpar->OnClick = [this](TObject *) { bbLimparClick(); };
    bbCancelar->OnClick = [this](TObject *) { Close(); };
    GridProd->OnDblClick = [this](TObject *) { GridProdDblClick(); };
    // Enter moves on, except in the quantity, where it adds the product.
    OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13) && ActiveControl() != EditQtdeEntr) {
            k = QChar();
            SelectNext();
        }
    };
    OnKeyDown = [](TObject *, quint16 &k, TShiftState) {
        if (k == VK_F1)
            Application().HelpContext(0);
    };
    // The dialog closes without asking after OK or when nothing has been added; otherwise it
    // closes only on the confirming answer.
    OnCloseQuery = [this](TObject *, bool &pode) {
        pode = ModalResult() == mrOk || m_lista.isEmpty()
               || Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6;
    };
}

TFormDevFornCarInserir::~TFormDevFornCarInserir() = default;

// Clearing m_lembrado makes retyping the same code look it up again. Resetting m_atual means a
// later Adiciona checks against empty figures, not those of the previous product.
void TFormDevFornCarInserir::limpaGrupo()
{
    for (TEdit *e : {EditProduto, EditProdutoDes, EditReferencia, EditCodForn, EditEmbalagem, EditQtdeDisp,
                     EditQtdeDispDevol, EditQtdeEntr})
        e->SetText(QString());
    m_lembrado.clear();
    m_atual = {};
}

// If the product is already listed, RegistroExistente decides what happens. mrAlterar reloads the
// figures stored when the product was added, without reading them again, together with its
// quantity. mrExcluir removes the entry, and any other answer just clears the fields. Only the
// first listed match is handled.
void TFormDevFornCarInserir::carregaProduto(int produto)
{
    for (int i = 0; i < m_lista.size(); ++i) {
        if (m_lista[i].first.produto != produto)
            continue;
        const QString escolha = RegistroExistente();
        if (escolha == QLatin1String("mrAlterar")) {
            m_atual = m_lista[i].first;
            EditProduto->SetText(QString::number(produto));
            EditProdutoDes->SetText(m_atual.descricao);
            EditReferencia->SetText(m_atual.referencia);
            EditCodForn->SetText(m_atual.codFornecedor);
            EditEmbalagem->SetText(m_atual.embalagem);
            EditQtdeDisp->SetText(m_atual.disponivel.format(u"#,##0.00"));
            EditQtdeDispDevol->SetText(m_atual.disponivelDevol.format(u"#,##0.00"));
            EditQtdeEntr->SetText(m_lista[i].second.toBr(2));
            m_lembrado = EditProduto->Text();
            EditQtdeEntr->SetFocus();
            return;
        }
        if (escolha == QLatin1String("mrExcluir")) {
            m_lista.removeAt(i);
            mostraLista();
        }
        limpaGrupo();
        return;
    }
    // A product not yet in the list gets fresh figures from the database.
    m_atual = kv::DadosProdutoDevolucao(produto, Fornecedor, CodigoEmpresa);
    EditProduto->SetText(QString::number(produto));
    EditProdutoDes->SetText(m_atual.descricao);
    EditReferencia->SetText(m_atual.referencia);
    EditCodForn->SetText(m_atual.codFornecedor);
    EditEmbalagem->SetText(m_atual.embalagem);
    EditQtdeDisp->SetText(m_atual.disponivel.format(u"#,##0.00"));
    EditQtdeDispDevol->SetText(m_atual.disponivelDevol.format(u"#,##0.00"));
    // Remembering the text keeps leaving the field again from repeating the lookup.
    m_lembrado = EditProduto->Text();
    EditQtdeEntr->SetFocus();
}

// Empty or unchanged text does nothing. With a description already shown, the text is treated as a
// product code and only the description is refreshed; m_atual is left as it is. Otherwise the text
// is tried as a supplier code, and if that fails the search dialog opens.
void TFormDevFornCarInserir::EditProdutoExit()
{
    const QString texto = EditProduto->Text().trimmed();
    if (texto.isEmpty() || texto == m_lembrado)
        return;
    if (!EditProdutoDes->Text().isEmpty()) {
        // A name on screen: the text is a product code, only the name is read again.
        bool ok = false;
        const int produto = texto.toInt(&ok);
        EditProdutoDes->SetText(ok ? RetornaValor(QStringLiteral("select prodes from pro      where procod=:0"), produto)
                                         .toString()
                                   : QString());
        m_lembrado = texto;
        return;
    }
    if (const auto p = kv::ProdutoFornecedorPorCodigo(texto, Fornecedor, CodigoEmpresa)) {
        carregaProduto(p->produto);
        return;
    }
    bbProdutoClick();
}

// The search uses the same product fragment with the supplier and company written in as values. It
// matches by description, returns at most 100 rows, and Localiza writes the chosen code and name
// back into the two fields.
void TFormDevFornCarInserir::bbProdutoClick()
{
    const QString texto = EditProduto->Text().trimmed();
    const QString sql =
        QStringLiteral("select procod as Código, prodes as Descrição, proref as Referencia, uvedes as Embalagem, "
                       "fpecodproforn as CodFornecedor ")
        + kv::kProdutosFornecedor.arg(Fornecedor).arg(CodigoEmpresa) + QStringLiteral(" and prodes like :0 order by prodes "
                                                                                  "limit 100");
    // The trimmed text is put back into the field before Localiza runs.
    EditProduto->SetText(texto);
    if (Localiza(nullptr, {EditProduto}, {EditProdutoDes}, sql, false, true, false)) {
        bool ok = false;
        const int produto = EditProduto->Text().trimmed().toInt(&ok);
        if (ok && produto > 0)
            carregaProduto(produto);
    }
}

// Product text that is not a number is passed as 0, so it fails with "Informe o produto.". A
// quantity that does not parse stays nullopt and fails the greater-than-zero check.
void TFormDevFornCarInserir::Adiciona()
{
    bool ok = false;
    const int produto = EditProduto->Text().trimmed().toInt(&ok);
    std::optional<kv::Decimal> qtde;
    kv::Decimal lida;
    if (kv::LeNumeroDigitado(EditQtdeEntr->Text().trimmed(), &lida))
        qtde = lida;
    const QString recusa = kv::RecusaQtdeDevolucaoManual(ok ? produto : 0, qtde, m_atual);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        (recusa == QLatin1String("Informe o produto.") ? EditProduto : EditQtdeEntr)->SetFocus();
        return;
    }
    // Every entry of the same product is overwritten in place, and a new one is appended only when
    // none exists, so a product appears at most once.
    bool trocado = false;
    for (auto &par : m_lista) {
        if (par.first.produto == produto) {
            par = {m_atual, *qtde};
            trocado = true;
        }
    }
    if (!trocado)
        m_lista.append({m_atual, *qtde});
    mostraLista();
    limpaGrupo();
    EditProduto->SetFocus();
}

// Only the list is cleared; the product fields keep their contents.
void TFormDevFornCarInserir::bbLimparClick()
{
    if (Mensagem(QStringLiteral("Tem certeza limpar a tabelas?"), 16) != 6)
        return;
    m_lista.clear();
    mostraLista();
}

// No lookup happens here. The code is only copied into the field, and EditProdutoExit handles it
// when the field is left.
void TFormDevFornCarInserir::GridProdDblClick()
{
    const int linha = GridProd->currentRow();
    if (linha >= 0 && linha < m_lista.size())
        EditProduto->SetText(QString::number(m_lista[linha].first.produto));
}

// Grid row i is m_lista[i], which GridProdDblClick relies on. The cell order follows the column
// titles set in the constructor.
void TFormDevFornCarInserir::mostraLista()
{
    GridProd->SetRowCount(static_cast<int>(m_lista.size()));
    for (int i = 0; i < m_lista.size(); ++i) {
        const auto &[p, q] = m_lista[i];
        const QStringList c{QString::number(p.produto), p.descricao, p.embalagem, p.referencia, p.codFornecedor,
                            p.disponivel.format(u"#,##0.00"), p.disponivelDevol.format(u"#,##0.00"), q.toBr(2)};
        for (int k = 0; k < c.size(); ++k)
            GridProd->SetCells(k, i, c[k]);
    }
}

// Keeps the list order. The packaging and the available figures are not carried over.
QList<kv::ItemCarregamento> TFormDevFornCarInserir::Itens() const
{
    QList<kv::ItemCarregamento> r;
    for (const auto &[p, q] : m_lista) {
        kv::ItemCarregamento i;
        i.produto = p.produto;
        i.referencia = p.referencia;
        i.codFornecedor = p.codFornecedor;
        i.descricao = p.descricao;
        i.qtde = q;
        r << i;
    }
    return r;
}
