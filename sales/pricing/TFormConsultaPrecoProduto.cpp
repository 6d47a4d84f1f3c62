/*
 * A counter price checker: one upper-case box takes a barcode, code, reference or description, and
 * Enter runs Pesquisar. Pesquisar binds the text as a contains pattern to the code, reference and
 * description parameters, and as an exact value to the barcode. It opens QueryPreco, clears the
 * box for the next reading, and shows the first row's short description, packaging and unit price.
 * When nothing is found it blanks the labels and warns.
 */
#include "sales/pricing/TFormConsultaPrecoProduto.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/Sessao.h"
#include "platform/db/TField.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QFont>

TFormConsultaPrecoProduto *FormConsultaPrecoProduto = nullptr;

namespace {

// Whatever the scanner or the user sends is bounded.
constexpr int kTamanhoPesquisa = 60;

// A bold label whose height is twice its point size, so the 24-point price label is 48 pixels
// high.
TLabel *RotuloPrecoProduto(QWidget *pai, const char *nome, int y, int tamanhoFonte)
{
    auto *l = new TLabel(pai);
    l->SetName(QString::fromLatin1(nome));
    l->SetBounds(16, y, 560, tamanhoFonte * 2);
    QFont fonte = l->font();
    fonte.setPointSize(tamanhoFonte);
    fonte.setBold(true);
    l->setFont(fonte);
    return l;
}

} // namespace

TFormConsultaPrecoProduto::TFormConsultaPrecoProduto(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConsultaPrecoProduto"));
    SetCaption(QStringLiteral("Consulta de Preço por Produto [v17.08.28.01]"));
    resize(600, 280);

    auto *painel = new TPanel(this);
    painel->SetName(QStringLiteral("Panel1"));
    painel->SetAlign(alClient);
    auto *rotulo = new TLabel(painel, QStringLiteral("Código de Barras, Código, Referência ou Descrição"));
    rotulo->SetBounds(16, 8, 560, 16);
    EditPesquisa = new TEdit(painel);
    EditPesquisa->SetName(QStringLiteral("EditPesquisa"));
    EditPesquisa->SetBounds(16, 26, 560, 28);
    EditPesquisa->SetCharCase(ecUpperCase);
    EditPesquisa->setMaxLength(kTamanhoPesquisa);
    LabelDescricao = RotuloPrecoProduto(painel, "LabelDescricao", 72, 16);
    LabelEmbalagem = RotuloPrecoProduto(painel, "LabelEmbalagem", 120, 12);
    LabelPreco = RotuloPrecoProduto(painel, "LabelPreco", 170, 24);

    QueryPreco.SetName(QStringLiteral("QueryPreco"));
    QueryPreco.SetDatabase(vuzov);
    // The book is the default book of the company that owns it, so products
    // priced in any company's default book are found. The typed text is a
    // parameter; a packaging without multiplier has no unit price rather than
    // failing the look-up.
    QueryPreco.SQL.SetText(QStringLiteral(
        "select procod, proref, prodes, prodesreduzida, uvecodbar, uvedes, uveun, uvemult, uvedispven, "
        "fprbasevl1 as vlbase, fprbasevl1/nullif(uvemult,0) as vlunit from f_preco_base() "
        "join lp on fprbaselpcod=lpcod join conf on lpempparcod=confempparcod "
        "join pro on procod = fprbaseprocod join uve on fprbaseprocod = uveprocod and fprbaseembcod = uvecod "
        "where fprbaselpcod=conflpcod and (cast(procod as varchar) like :0 or proref like :1 or prodes like :2 "
        "or uvecodbar = :3) limit 50"));

    EditPesquisa->OnKeyPress = [this](TObject *s, QChar &k) { EditPesquisaKeyPress(s, k); };
}

TFormConsultaPrecoProduto::~TFormConsultaPrecoProduto()
{
    // The global is cleared only when it still points to this form, so closing another instance
    // leaves it alone.
    if (FormConsultaPrecoProduto == this)
        FormConsultaPrecoProduto = nullptr;
}

void TFormConsultaPrecoProduto::EditPesquisaKeyPress(TObject *, QChar &Key)
{
    // Only Enter (character 13) runs a search; every other key reaches the box unchanged. The
    // Enter itself is swallowed so the box does not handle it too.
    if (Key != QChar(13))
        return;
    // Enter reads the box and stays in it for the next reading.
    Key = QChar();
    Pesquisar();
}

void TFormConsultaPrecoProduto::Pesquisar()
{
    // Trimmed, upper-cased and cut to 60 characters even when the text was set in code. Example: '
    // arroz ' becomes 'ARROZ' and the pattern '%ARROZ%'.
    const QString texto = EditPesquisa->Text().trimmed().toUpper().left(kTamanhoPesquisa);
    const QString contem = QLatin1Char('%') + texto + QLatin1Char('%');
    QueryPreco.Close();
    for (int i = 0; i < 3; ++i)
        QueryPreco.ParamByName(QString::number(i))->SetAsString(contem);
    // The barcode is compared whole, without wildcards.
    QueryPreco.ParamByName(QStringLiteral("3"))->SetAsString(texto);
    AbreTabela(&QueryPreco);
    // The box is cleared right after opening, before the result is shown, so it is empty for the
    // next reading whether or not a product was found.
    EditPesquisa->SetText(QString());
    // The labels are blanked so the previous product's price is not left beside the warning.
    if (QueryPreco.IsEmpty()) {
        LabelDescricao->SetCaption(QString());
        LabelEmbalagem->SetCaption(QString());
        LabelPreco->SetCaption(QString());
        Mensagem(QStringLiteral("Produto não cadastrado."), 4);
        return;
    }
    QueryPreco.FieldByName(QStringLiteral("vlbase"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryPreco.FieldByName(QStringLiteral("vlunit"))->SetDisplayFormat(QStringLiteral("R$ #,##0.00"));
    LabelDescricao->SetCaption(QueryPreco.FieldByName(QStringLiteral("prodesreduzida"))->AsString());
    LabelEmbalagem->SetCaption(QueryPreco.FieldByName(QStringLiteral("uvedes"))->AsString());
    // The price label shows vlunit through the 'R$' display format set just above.
    LabelPreco->SetCaption(QueryPreco.FieldByName(QStringLiteral("vlunit"))->DisplayText());
}
