/*
 * An item pricing dialog that adds the sale IPI and its entry credit to the usual figures. The
 * constructor adds the IPI edits and their credit box, opens every percentage and amount of the
 * pairs to typing with a digits-only filter, and ties the inputs to Calcular. Calcular reads the
 * costs and fills TPoliticaPreco. Only when the suggested price can be computed does it write
 * every figure, the amount of each share, the highlights against the ideal values and the stacked
 * chart. The ideal margin is always the typed side here; the ideal markup is read-only and
 * derived.
 */
#include "sales/pricing/TFormPrecoItemold.h"

#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/TPoliticaCusto.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/TPercValorEdits.h"
#include "sales/pricing/TPoliticaPreco.h"

#include <QBarSet>
#include <QGridLayout>

#include <utility>

using kv::Decimal;
using kv::ValorEdit;

namespace {

// Amounts show at four decimals, e.g. 12.34561 shows as 12.3456.
void mostraValorItem(TEdit *e, const Decimal &v)
{
    kv::MostraArredondado(e, v, 4);
}

// Percentages show at two decimals, e.g. 18.004 shows as 18.00.
void mostraPercentualItem(TEdit *e, const Decimal &v)
{
    kv::MostraArredondado(e, v, 2);
}

} // namespace

// Grafico::Empilhado selects the stacked chart whose parts Barras reads back.
TFormPrecoItemold::TFormPrecoItemold(QWidget *parent)
    : DialogoPreco(parent, QStringLiteral("Preficificar Item [v19.09.17.01]"), QStringLiteral("FormPrecoItemold"),
                   QStringLiteral("**** SIMULAÇÃO ****"), Grafico::Empilhado)
{
    m_teclaConfirma = true;
    EditEmb = novoEdit("EditEmb", true);
    // Hidden, yet still handed to grupoProduto when the window is laid out.
    EditEmb->setVisible(false);
    EditPercIPISaida = novoEdit("EditPercIPISaida");
    EditVlIPISaida = novoEdit("EditVlIPISaida", true);
    EditPercCredIPI = novoEdit("EditPercCredIPI", true);
    EditVlCredIPI = novoEdit("EditVlCredIPI", true);
    cbAproveitaCredIPI = new TCheckBox(this, QStringLiteral("Aproveita Crédito IPI"));
    cbAproveitaCredIPI->setObjectName(QStringLiteral("cbAproveitaCredIPI"));
    // Starts ticked, so the IPI credit is passed as taken until the user unticks it.
    cbAproveitaCredIPI->SetChecked(true);
    EditVlPMZ = novoEdit("EditVlPMZ", true);
    ligaTresPrecos();
    // Both edits of every pair become writable and accept digits only, so either the percentage or
    // the amount can be typed.
    for (const auto &par : m_pares)
        for (kv::EditBase *e : {par->Percentual(), par->Valor()}) {
            e->SetReadOnly(false);
            e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
        }
    EditVlCompra->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // Leaving any of these inputs recomputes every figure through Calcular.
    for (TEdit *e : {EditPercICMS, EditPercPis, EditPercCofins, EditPercIPISaida, EditPercFreteSaida, EditPercIRPJ,
                     EditPercCSLL, EditPercDespFixa, EditVlPrecoAtual, EditVlPrecoFuturo, EditPercDesc, EditPercAum})
        kv::RecalculaAoSair(e, [this] { Calcular(); });
    // The ideal markup follows the margin.
    EditPercMarkupIdeal->SetReadOnly(true);
    // All three boxes share one handler. Whichever box is clicked, the ICMS edits and then every
    // credit, through HabilitaCreditos, follow their boxes before the recompute.
    for (TCheckBox *c : {cbAproveitaCred, cbAproveitaCredPisCofins, cbAproveitaCredIPI})
        c->OnClick = [this](TObject *) {
            EditFinalPercCredICMS->setEnabled(cbAproveitaCred->Checked());
            EditFinalVlCredICMS->setEnabled(cbAproveitaCred->Checked());
            HabilitaCreditos();
            Calcular();
        };
    rgAprValores->OnClick = [this](TObject *) { Calcular(); };

    Grupo entrada = grupoEntrada();
    linha(entrada.grade, QStringLiteral("- Créd ICMS"), {EditFinalPercCredICMS, EditFinalVlCredICMS, cbAproveitaCred});
    linha(entrada.grade, QStringLiteral("- Créd Pis/Cofins"),
          {EditPercCredPisCofins, EditVlCredPisCofins, cbAproveitaCredPisCofins});
    linha(entrada.grade, QStringLiteral("- Créd IPI"), {EditPercCredIPI, EditVlCredIPI, cbAproveitaCredIPI});
    linha(entrada.grade, QStringLiteral("Custo Compra"), {EditCustoCompra});
    linha(entrada.grade, QStringLiteral("Custo Contábil"), {EditCustoContabil});
    const Grupo venda = novoGrupo(QStringLiteral("Custo de Comercialização"));
    // Rows are in screen order, with the STP total first.
    const std::pair<const char16_t *, std::pair<TEdit *, TEdit *>> deducoes[] = {
        {u"STP", {EditPercSTP, EditVlSTP}},
        {u"+ ICMS", {EditPercICMS, EditVlICMS}},
        {u"+ PIS", {EditPercPis, EditVlPis}},
        {u"+ COFINS", {EditPercCofins, EditVlCofins}},
        {u"+ IPI", {EditPercIPISaida, EditVlIPISaida}},
        {u"+ Comissão", {EditPercComissao, EditVlComissao}},
        {u"+ Frete (Livro)", {EditPercFreteSaida, EditVlFreteSaida}},
        {u"+ Comercial", {EditPercComercial, EditVlComercial}},
        {u"+ Outras Desp. Venda", {EditPercOutrasDespVenda, EditVlOutrasDespVenda}},
        {u"+ IRPJ", {EditPercIRPJ, EditVlIRPJ}},
        {u"+ CSLL", {EditPercCSLL, EditVlCSLL}},
        {u"+ Desp. Fixa", {EditPercDespFixa, EditVlDespFixa}}};
    for (const auto &[rotulo, par] : deducoes)
        linha(venda.grade, QString::fromUtf16(rotulo), {par.first, par.second});
    venda.grade->addWidget(rgAprValores, venda.grade->rowCount(), 0, 1, 3);
    const Grupo precos = novoGrupo(QStringLiteral("Preços"));
    // A null second edit marks a row that holds only a price.
    const std::pair<const char16_t *, std::pair<TEdit *, TEdit *>> linhasPreco[] = {
        {u"Preço Atual", {EditVlPrecoAtual, nullptr}},
        {u"Markup Atual", {EditPercMarkupAtual, EditVlMarkupAtual}},
        {u"Margem Atual", {EditPercMargemAtual, EditVlMargemAtual}},
        {u"Preço Futuro", {EditVlPrecoFuturo, nullptr}},
        {u"Mark. Futuro", {EditPercMarkupFuturo, EditVlMarkupFuturo}},
        {u"Marg. Futuro", {EditPercMargemFuturo, EditVlMargemFuturo}},
        {u"PMZ", {EditVlPMZ, nullptr}},
        {u"Preço Ideal", {EditVlPrecoIdealMG, nullptr}},
        {u"+ Marg. Ideal", {EditPercMargemIdeal, EditVlMargemIdeal}},
        {u"+ Mark. Ideal", {EditPercMarkupIdeal, EditVlMarkupIdeal}},
        {u"Desconto", {EditPercDesc, EditVlDesc}},
        {u"Aumento", {EditPercAum, EditVlAum}}};
    for (const auto &[rotulo, par] : linhasPreco)
        linha(precos.grade, QString::fromUtf16(rotulo), {par.first, par.second});
    montaJanela({grupoProduto(EditEmb), grupoUltimaEntrada()}, {entrada.caixa, venda.caixa, precos.caixa});
}

TFormPrecoItemold::~TFormPrecoItemold() = default;

// The base class handles its own credits first; the IPI credit edits then follow their own box.
void TFormPrecoItemold::HabilitaCreditos()
{
    DialogoPreco::HabilitaCreditos();
    EditPercCredIPI->setEnabled(cbAproveitaCredIPI->Checked());
    EditVlCredIPI->setEnabled(cbAproveitaCredIPI->Checked());
}

// Fires each exit handler in turn, as if each field had just been left. The order is fixed: entry
// amounts, then sale percentages, with the ideal margin among them.
void TFormPrecoItemold::SincronizarPercentuaisValores()
{
    for (TEdit *e : {EditVlFreteNFEntrada, EditVlIPIEntrada, EditVlST, EditVlOutrasDespEntrada, EditVlOutrasDespCompra,
                     EditVlNFDesc, EditPercComissao, EditPercComercial, EditPercMargemIdeal, EditPercOutrasDespVenda})
        e->DoExit();
}

// Reorders the arguments, since mostraDistribuicao takes cost, deductions and margin in that
// order.
void TFormPrecoItemold::AtualizarGrafico(const Decimal &margem, const Decimal &deducoes, const Decimal &custo)
{
    mostraDistribuicao(custo, deducoes, margem);
}

// Returns the first value of each stacked set, in the order barrasEmpilhadas keeps them.
QList<double> TFormPrecoItemold::Barras() const
{
    QList<double> r;
    for (const QBarSet *b : barrasEmpilhadas())
        r << b->at(0);
    return r;
}

void TFormPrecoItemold::Calcular()
{
    TPoliticaCusto custo(0, 0);
    // The IPI credit amount and its box are passed along with the ICMS credit amount.
    preencheCusto(custo, EditVlCredICMS, EditVlCredIPI, cbAproveitaCredIPI);
    const Decimal custoCompra = custo.CustoCompra();
    const Decimal custoContabil = custo.CustoContabil();

    TPoliticaPreco p;
    preenchePolitica(p, custoCompra, custoContabil);
    // The sale IPI is set after preenchePolitica, so this typed value is the one the price uses.
    p.Impostos.PercIPIVenda = ValorEdit(EditPercIPISaida);
    Decimal s;
    // The suggested price is taken before anything is shown, so an error leaves every edit as it
    // was.
    try {
        s = p.PrecoSugerido();
    } catch (const kv::BaseException &e) {
        // Nothing is written: the figures stay as they were.
        Mensagem(e.message(), 4);
        return;
    }
    const Decimal d = p.PercentualDeducoes();

    mostraValorItem(EditCustoCompra, custoCompra);
    mostraValorItem(EditCustoContabil, custoContabil);
    mostraPercentualItem(EditPercSTP, d);
    // The break-even edit shows the total cost at the suggested price.
    mostraValorItem(EditVlPMZ, p.CustoTotalPrecoSugerido());
    mostraValorItem(EditVlPrecoIdealMG, s);
    mostraPercentualItem(EditPercMarkupIdeal, p.MarkupPrecoSugerido());
    mostraValorItem(EditVlMarkupIdeal, p.ValorMarkupPrecoSugerido());
    mostraPercentualItem(EditPercMargemFuturo, p.MargemPrecoFuturo());
    mostraValorItem(EditVlMargemFuturo, p.ValorMargemPrecoFuturo());
    mostraPercentualItem(EditPercMarkupFuturo, p.MarkupPrecoFuturo());
    mostraValorItem(EditVlMarkupFuturo, p.ValorMarkupPrecoFuturo());
    mostraPercentualItem(EditPercMargemAtual, p.MargemPrecoAtual());
    mostraValorItem(EditVlMargemAtual, p.ValorMargemPrecoAtual());
    mostraPercentualItem(EditPercMarkupAtual, p.MarkupPrecoAtual());
    mostraValorItem(EditVlMarkupAtual, p.ValorMarkupPrecoAtual());

    // Every share, IRPJ and CSLL included, on the price chosen to show them.
    const Decimal b = precoEscolhido(p, s);
    const std::pair<TEdit *, Decimal> sobreB[] = {
        {EditVlComissao, p.DespesasVenda.PercComissao}, {EditVlFreteSaida, p.DespesasVenda.PercFreteSaida},
        {EditVlComercial, p.DespesasVenda.PercComercial}, {EditVlOutrasDespVenda, p.DespesasVenda.PercOutrasDespVenda},
        {EditVlICMS, p.Impostos.PercICMS}, {EditVlIPISaida, p.Impostos.PercIPIVenda}, {EditVlPis, p.Impostos.PercPis},
        {EditVlCofins, p.Impostos.PercCofins}, {EditVlIRPJ, p.Previsao.PercIRPJ}, {EditVlCSLL, p.Previsao.PercCSLL},
        {EditVlDespFixa, p.Previsao.PercDespFixa}, {EditVlSTP, d}, {EditVlMargemIdeal, p.MargemIdeal}};
    for (const auto &[edit, perc] : sobreB)
        mostraValorItem(edit, kv::PercentualDe(perc, b));
    mostraValorItem(EditVlDesc, kv::PercentualDe(ValorEdit(EditPercDesc), p.PrecoAtual));
    mostraValorItem(EditVlAum, kv::PercentualDe(ValorEdit(EditPercAum), p.PrecoAtual));

    // Future and current margin, markup and price are each set against their ideal counterpart by
    // DestacaMenor.
    for (TEdit *e : {EditPercMargemFuturo, EditPercMargemAtual})
        kv::DestacaMenor(e, EditPercMargemIdeal);
    for (TEdit *e : {EditPercMarkupFuturo, EditPercMarkupAtual})
        kv::DestacaMenor(e, EditPercMarkupIdeal);
    for (TEdit *e : {EditVlPrecoFuturo, EditVlPrecoAtual})
        kv::DestacaMenor(e, EditVlPrecoIdealMG);
    // The cost share is what remains of 100 after deductions and margin. For example, deductions
    // of 30 and a margin of 20 leave 50.
    AtualizarGrafico(p.MargemIdeal, d, Decimal(100) - d - p.MargemIdeal);
    habilitaCreditoICMS();
}
