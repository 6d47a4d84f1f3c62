/*
 * Helpers shared by the pricing screens for their price rows. They build the tabs and cached
 * lists, title grid columns, and pick each cell's font colour and icon by record index.
 * DesenhaCelulaPrecificacao turns an icon index into a glyph and colour, and DesenhaCelulaComMarca
 * draws it beside the text. Other helpers toggle a row's mark and drive the simulation panel and
 * dialog. Saving needs ContaLinhasPendentes first, because GravaLinhasPendentes uses its count for
 * the bar and the percentage. Both walk the dataset from First and leave the cursor at Eof.
 */
#include "sales/pricing/GradePrecificacao.h"

#include "core/RotinasCompartilhadas.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "core/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/SimulacaoPreco.h"
#include "sales/pricing/TFormPrecoSimulacao.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"

#include <QCoreApplication>
#include <QHash>
#include <QProgressBar>

#include <memory>

namespace kv {

namespace {

// The inactive title bar's colour of the classic desktop: prices kept by the
// book a linked book follows.
constexpr TColor CorVinculado = 0xDBCDBF;

// Reads by record index rather than from the current row, so drawing code can ask about any row
// the grid paints; `registro` is passed on as given.
QVariant valor(const TDataSet &d, int registro, const QString &campo)
{
    return d.ValueAt(registro, d.FieldByName(campo));
}

// The result of fromVariant is ignored: a value it cannot convert, such as a null field, leaves a
// default-constructed Decimal.
Decimal decimal(const TDataSet &d, int registro, const QString &campo)
{
    Decimal v;
    Decimal::fromVariant(valor(d, registro, campo), &v);
    return v;
}

// Looks at the current row only, so the callers below move the cursor themselves; only an exact
// "N" counts.
bool linhaPendente(const TDataSet &precos)
{
    return precos.FieldByName(QStringLiteral("atualizado"))->AsString() == QStringLiteral("N");
}

// Only these two fields can get the linked colour or a price icon.
bool ehPreco(const QString &campo)
{
    return campo == QLatin1String("precovlvendafuturo") || campo == QLatin1String("precovlvendaatual");
}

} // namespace

// Every widget is parented under the form's page control, so none is deleted here. The checkbox
// sits at fixed bounds on the filters tab.
AbasPrecificacao CriaAbasPrecificacao(QWidget *form)
{
    AbasPrecificacao a;
    a.paginas = new TPageControl(form);
    a.paginas->SetName(QStringLiteral("PageControl1"));
    a.paginas->SetAlign(alClient);
    a.filtros = new TTabSheet(a.paginas, QStringLiteral("Filtros"));
    a.filtros->SetName(QStringLiteral("tsFiltros"));
    a.precificacao = new TTabSheet(a.paginas, QStringLiteral("Precificação"));
    a.precificacao->SetName(QStringLiteral("tsPrecificacao"));
    a.frame = new TFrameFormPrecoFiltros(a.filtros);
    a.frame->SetName(QStringLiteral("FrameFormPrecoFiltros1"));
    a.marcados = new TCheckBox(a.filtros, QStringLiteral("Apenas produtos marcados no livro"));
    a.marcados->SetName(QStringLiteral("cbPrecodisp"));
    a.marcados->SetBounds(8, 400, 260, 20);
    return a;
}

// With cached updates, edits stay in the dataset until the caller writes them. With AutoEdit off,
// a grid keystroke cannot put the row into edit mode.
void PreparaListaPrecificacao(TQuery &q, TDataSource &fonte, const QString &nome)
{
    q.SetName(nome);
    q.SetDatabase(vuzov);
    q.SetCachedUpdates(true);
    fonte.SetDataSet(&q);
    fonte.AutoEdit = false;
}

// The table is built once on first call; lookups match the field name exactly, including case (for
// example "custoContabil").
void TitulaGradePrecificacao(TDBGrid *grade)
{
    // The titles the price maintenance screen gives its columns, and the
    // like for the columns only the book pricing screen shows.
    static const QHash<QString, QString> titulos{
        {QStringLiteral("procod"), QStringLiteral("Código")},
        {QStringLiteral("proref"), QStringLiteral("Ref")},
        {QStringLiteral("prodes"), QStringLiteral("Descrição")},
        {QStringLiteral("uvedes"), QStringLiteral("Embalagem")},
        {QStringLiteral("proncm"), QStringLiteral("NCM")},
        {QStringLiteral("marcasdes"), QStringLiteral("Marca")},
        {QStringLiteral("uvecodbar"), QStringLiteral("Cód.Barra")},
        {QStringLiteral("famdes"), QStringLiteral("Família")},
        {QStringLiteral("estqtde"), QStringLiteral("Estoque")},
        {QStringLiteral("chk"), QStringLiteral(" ")},
        {QStringLiteral("lpcod"), QStringLiteral("Cód.Livro")},
        {QStringLiteral("lpdes"), QStringLiteral("Livro de Preço")},
        {QStringLiteral("lpuf"), QStringLiteral("UF")},
        {QStringLiteral("estdtultentr"), QStringLiteral("Dt Ult Entrada")},
        {QStringLiteral("estvlnfultentr"), QStringLiteral("Valor NF")},
        {QStringLiteral("estvlfreteultentr"), QStringLiteral("Frete")},
        {QStringLiteral("estvlipiultentr"), QStringLiteral("IPI")},
        {QStringLiteral("estvlstultentr"), QStringLiteral("Subst Trib")},
        {QStringLiteral("estvloutrosultentr"), QStringLiteral("Vl Outros")},
        {QStringLiteral("estvloutrosdespfornultentr"), QStringLiteral("Outras Desp. Compra")},
        {QStringLiteral("estvldescultentr"), QStringLiteral("Desconto")},
        {QStringLiteral("estcustocompra"), QStringLiteral("Custo Compra")},
        {QStringLiteral("CredICMS"), QStringLiteral("Vl Cred. ICMS")},
        {QStringLiteral("estvlcredpiscofinsultentr"), QStringLiteral("Vl. Cred PIS/COFINS")},
        {QStringLiteral("custoContabil"), QStringLiteral("Custo Contábil")},
        {QStringLiteral("precoperccom"), QStringLiteral("% Comissão")},
        {QStringLiteral("lppercfrete"), QStringLiteral("% Frete")},
        {QStringLiteral("precopercoutrasdespvenda"), QStringLiteral("Outras Desp. Ven")},
        {QStringLiteral("gtaliqefet"), QStringLiteral("% ICMS")},
        {QStringLiteral("cstpiscofins_aliq_pis"), QStringLiteral("% PIS")},
        {QStringLiteral("cstpiscofins_aliq_cofins"), QStringLiteral("% COFINS")},
        {QStringLiteral("percfederal"), QStringLiteral("% Outros Impostos")},
        {QStringLiteral("emppercirpj"), QStringLiteral("%IRPJ")},
        {QStringLiteral("empperccsll"), QStringLiteral("%CSLL")},
        {QStringLiteral("emppercdespfixa"), QStringLiteral("% Desp. Fixa")},
        {QStringLiteral("precopercdespfixa"), QStringLiteral("% Desp. Fixa")},
        {QStringLiteral("pmz"), QStringLiteral("PMZ")},
        {QStringLiteral("precomargideal"), QStringLiteral("% Marg. Ideal")},
        {QStringLiteral("precomarkupideal"), QStringLiteral("Markup Ideal")},
        {QStringLiteral("vlvendaideal"), QStringLiteral("Preço Ideal")},
        {QStringLiteral("precovlvendafuturo"), QStringLiteral("Preço Futuro")},
        {QStringLiteral("margfuturo"), QStringLiteral("% Marg. Futuro")},
        {QStringLiteral("precovlvendaatual"), QStringLiteral("Preço Atual")},
        {QStringLiteral("margatual"), QStringLiteral("% Marg. Atual")},
        {QStringLiteral("markupatual"), QStringLiteral("Markup Atual")},
        {QStringLiteral("precodesc"), QStringLiteral("% Desc")},
        {QStringLiteral("precoaum"), QStringLiteral("% Aum")},
        {QStringLiteral("precopercncontr"), QStringLiteral("% Não Contr.")},
    };
    for (int i = 0; i < grade->ColumnCount(); ++i) {
        TColumn *coluna = grade->Columns(i);
        const auto titulo = titulos.constFind(coluna->FieldName());
        // A column is retitled only while its caption still equals its field name, so a caption
        // set elsewhere survives; fields missing from the table keep theirs.
        if (titulo != titulos.cend() && coluna->Title()->Caption() == coluna->FieldName())
            coluna->Title()->SetCaption(*titulo);
    }
}

TColor CorCelulaPrecificacao(const TDataSet &precos, int registro, const QString &campo, bool gradeValores)
{
    // The linked-book test comes first. In the value grid, a price with "lplpcod" above 0 is
    // greyed even when the product lacks a tax group.
    if (gradeValores && ehPreco(campo) && valor(precos, registro, QStringLiteral("lplpcod")).toLongLong() > 0)
        return CorVinculado;
    // Anything but "S" in "tem_trib", including null or empty, turns the cell red.
    return valor(precos, registro, QStringLiteral("tem_trib")).toString() == QLatin1String("S") ? clBlack : clRed;
}

int IconePrecoPrecificacao(const TDataSet &precos, int registro, const QString &campo)
{
    if (!ehPreco(campo))
        return IconeNenhum;
    const Decimal preco = decimal(precos, registro, campo);
    const Decimal ideal = decimal(precos, registro, QStringLiteral("vlvendaideal"));
    // Equality is exact on the stored Decimals, with no rounding.
    if (campo == QLatin1String("precovlvendaatual") && preco == ideal)
        return IconeNenhum;
    return ideal < preco ? IconeAcima : IconeAbaixo;
}

void DesenhaCelulaComMarca(TDBGrid *grade, const QRect &rect, TColumn *coluna, int estado, TColor cor,
                           const QString &marca, TColor corMarca, TForm *form)
{
    // The text starts one cell height to the right so the square fits. In a cell 18 px high, the
    // text begins 18 px in from the left.
    QRect texto = rect;
    if (!marca.isEmpty())
        texto.setLeft(rect.left() + rect.height());
    DesenhaCelula(grade, cor, texto, form, estado, coluna);
    // The cell is drawn even without a canvas; only the mark needs one.
    if (marca.isEmpty() || !grade->Canvas())
        return;
    TCanvas *canvas = grade->Canvas();
    const QRect quadrado(rect.left(), rect.top(), rect.height(), rect.height());
    // FillRect paints the square with the canvas's current brush, and the glyph is then drawn 2 px
    // in from the square's corner.
    canvas->FillRect(quadrado);
    canvas->Font()->SetColor(corMarca);
    canvas->TextOut(quadrado.left() + 2, quadrado.top() + 2, marca);
}

void DesenhaCelulaPrecificacao(TDBGrid *grade, const QRect &rect, int coluna, int estado, TColor cor, int icone,
                               TForm *form)
{
    // Both arrays follow IconePrecificacao: index 0 is the red "below" mark, 1 the green "above"
    // mark, 2 the black "linked" mark.
    static const char *const Icones[] = {"\u25BC", "\u25B2", "\u21AA"};
    static const TColor Cores[] = {clRed, TColor(0x008000), clBlack};
    // A negative icon draws no mark and reuses the cell colour for the unused mark colour.
    DesenhaCelulaComMarca(grade, rect, grade->Columns(coluna), estado, cor,
                          icone < 0 ? QString() : QString::fromUtf8(Icones[icone]), icone < 0 ? cor : Cores[icone],
                          form);
}

void AlternaMarcaPrecificacao(TDataSet &precos)
{
    TField *chk = precos.FieldByName(QStringLiteral("chk"));
    precos.Edit();
    // Any value other than "X", including an empty one, becomes "X"; Edit and Post act on the
    // current row.
    chk->SetAsString(chk->AsString() == QStringLiteral("X") ? QStringLiteral(" ") : QStringLiteral("X"));
    precos.Post();
}

bool AlternaPainelSimulacao(QWidget *painel, TBitBtn *botao)
{
    // The caption is the only state kept. Any caption other than the exact "open" text is treated
    // as open, so the panel gets hidden.
    const bool abrir = botao->Caption() == QStringLiteral("Abrir Simulação (F1)");
    painel->setVisible(abrir);
    botao->SetCaption((abrir ? QStringLiteral("Fechar") : QStringLiteral("Abrir")) + QStringLiteral(" Simulação (F1)"));
    return abrir;
}

void AtualizaPainelSimulacao(const QWidget *painel, TQuery &simulacao, TDBGrid *grade, const TDataSet &precos,
                             int base)
{
    if (!painel->isVisible() || !precos.Active() || precos.IsEmpty())
        return;
    static const char *const Bases[] = {"precovlvendaatual", "precovlvendafuturo", "vlvendaideal"};
    // `base` is clamped to 0..2, so a base of 5 uses "vlvendaideal" and -1 uses
    // "precovlvendaatual".
    AbreSimulacaoPreco(simulacao, precos.FieldByName(QStringLiteral("lpcod"))->AsLargeInt(),
                       precos.FieldByName(QStringLiteral("procod"))->AsLargeInt(),
                       precos.FieldByName(QString::fromLatin1(Bases[qBound(0, base, 2)]))->AsDecimal());
    TitulosSimulacao(grade, simulacao);
}

void AbreSimulacaoDaLinha(QWidget *pai, const TDataSet &precos)
{
    if (!precos.Active() || precos.IsEmpty() || precos.FieldByName(QStringLiteral("procod"))->AsLargeInt() <= 0)
        return;
    // The dialog is owned by the unique_ptr and deleted once ShowModal returns, or if an earlier
    // step throws.
    std::unique_ptr<TFormPrecoSimulacao> tela(new TFormPrecoSimulacao(pai));
    // The base price field is filled with the current price, grouped by thousands with two
    // decimals (1234.5 shows as "1,234.50").
    tela->EditPrecoBase->SetText(
        precos.FieldByName(QStringLiteral("precovlvendaatual"))->AsDecimal().format(u"#,##0.00"));
    tela->Livro = precos.FieldByName(QStringLiteral("lpcod"))->AsLargeInt();
    tela->Produto = precos.FieldByName(QStringLiteral("procod"))->AsLargeInt();
    // Simula runs after Livro and Produto are set, since it reads them.
    tela->Simula();
    tela->ShowModal();
}

void PassaParaGradeValores(TDBGrid *valores)
{
    // The search starts right after the grid's own selected column. When no later column is
    // visible, focus still moves but the selection stays.
    const int proxima = valores->SelectedIndex() + 1;
    valores->SetFocus();
    for (int i = proxima; i < valores->ColumnCount(); ++i)
        if (valores->Columns(i)->Visible()) {
            valores->SetSelectedIndex(i);
            return;
        }
}

int ContaLinhasPendentes(TDataSet &precos)
{
    int n = 0;
    // Starts from First and leaves the cursor at Eof, so the caller must reposition it.
    for (precos.First(); !precos.Eof(); precos.Next())
        if (linhaPendente(precos))
            ++n;
    return n;
}

QString LinhaProgressoPrecificacao(const TDataSet &precos)
{
    const auto texto = [&](const char *campo) { return precos.FieldByName(QString::fromLatin1(campo))->AsString(); };
    // The double space after the dash is part of the text shown.
    return QStringLiteral("Produto: ") + texto("procod") + QStringLiteral(" -  Livro: ") + texto("lpcod")
           + QLatin1Char(' ') + texto("lpdes");
}

void GravaLinhasPendentes(TDataSet &precos, int pendentes, QProgressBar *barra, TLabel *rotulo,
                          const std::function<void(TDataSet &)> &grava, bool &marcaAlteracao)
{
    // qMax keeps the bar's maximum at least 1 when nothing is pending.
    barra->setMaximum(qMax(pendentes, 1));
    barra->setValue(0);
    int posicao = 0;
    for (precos.First(); !precos.Eof(); precos.Next()) {
        if (!linhaPendente(precos))
            continue;
        // The percentage is taken before the counter advances. With 4 pending rows, the captions
        // read 0, 25, 50 and 75 % while the bar moves to 1, 2, 3 and 4.
        rotulo->SetCaption(QString::number(posicao * 100 / pendentes) + QStringLiteral(" %  - ")
                           + LinhaProgressoPrecificacao(precos));
        barra->setValue(++posicao);
        // The progress shows while the rows are written; typing waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // If `grava` throws, the loop stops before `marcaAlteracao` is cleared, so a failing row
        // never leaves the flag false.
        grava(precos);
        marcaAlteracao = false;
        precos.Edit();
        // With "S" in "atualizado", a later ContaLinhasPendentes no longer counts the row, so a
        // second save skips it.
        precos.FieldByName(QStringLiteral("atualizado"))->SetAsString(QStringLiteral("S"));
        precos.Post();
        marcaAlteracao = true;
    }
}

} // namespace kv
