/*
 * Prices one product in a retail price book. The constructor adds the packaging and break-even
 * edits, ties each input edit to Recalcula with a driver, and lays out entry costs, sale
 * deductions and prices in three groups. Recalcula turns the entry edits into purchase and
 * accounting cost through TPoliticaCusto, hands them with the deductions to TPoliticaPrecoVarejo,
 * and writes every derived price, margin, markup and amount back. The driver decides which ideal
 * figure is read as typed (margin or markup) and which is derived from it. DisparaSaidas replays
 * the exit handlers of loaded fields so both sides of each pair agree.
 */
#include "sales/pricing/TFormPrecoItemLivro.h"

#include "core/TPoliticaCusto.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/TPoliticaPrecoVarejo.h"

#include <QGridLayout>

using kv::Decimal;
using kv::MostraEdit;
using kv::ValorEdit;

TFormPrecoItemLivro::TFormPrecoItemLivro(QWidget *parent)
    : DialogoPreco(parent, QStringLiteral("Preficificar Item [v19.09.17.01]"), QStringLiteral("FormPrecoItemLivro"),
                   QStringLiteral("**** SIMULAÇÃO ****"))
{
    EditEmb = novoEdit("EditEmb", true);
    EditVlPMZ = novoEdit("EditVlPMZ", true);
    ligaTresPrecos();
    // Leaving any of these recomputes with the margin as driver, so a new tax, expense, price or
    // discount keeps the typed ideal margin and derives the markup from it.
    for (TEdit *e : {EditPercICMS, EditPercPis, EditPercCofins, EditPercFreteSaida, EditPercDespFixa, EditPercIRPJ,
                     EditPercCSLL, EditVlPrecoFuturo, EditVlPrecoAtual, EditPercDesc, EditPercAum})
        liga(e, PelaMargem);
    // The ideal markup is the one edit here that drives by markup: the margin is then derived from
    // it and shown.
    liga(EditPercMarkupIdeal, PeloMarkup);
    // Unticking the credit greys out its two edits and recomputes by margin; the Pis/Cofins credit
    // box below behaves the same way.
    cbAproveitaCred->OnClick = [this](TObject *) {
        EditFinalPercCredICMS->setEnabled(cbAproveitaCred->Checked());
        EditFinalVlCredICMS->setEnabled(cbAproveitaCred->Checked());
        Recalcula(PelaMargem);
    };
    cbAproveitaCredPisCofins->OnClick = [this](TObject *) {
        EditPercCredPisCofins->setEnabled(cbAproveitaCredPisCofins->Checked());
        EditVlCredPisCofins->setEnabled(cbAproveitaCredPisCofins->Checked());
        Recalcula(PelaMargem);
    };
    // A change of this choice keeps the typed ideal markup fixed, unlike the inputs above.
    rgAprValores->OnClick = [this](TObject *) { Recalcula(PeloMarkup); };

    Grupo entrada = grupoEntrada();
    linha(entrada.grade, QStringLiteral("- Créd ICMS"), {EditFinalPercCredICMS, EditFinalVlCredICMS, cbAproveitaCred});
    linha(entrada.grade, QStringLiteral("- Créd Pis/Cofins"),
          {EditPercCredPisCofins, EditVlCredPisCofins, cbAproveitaCredPisCofins});
    linha(entrada.grade, QStringLiteral("Custo Compra"), {EditCustoCompra});
    linha(entrada.grade, QStringLiteral("Custo Contábil"), {EditCustoContabil});
    const Grupo venda = novoGrupo(QStringLiteral("Custo de Comercialização"));
    // Each deduction row pairs its percentage with its amount, in screen order. The STP row shows
    // the sum that Recalcula takes from PercentualDeducoes.
    const std::pair<const char16_t *, std::pair<TEdit *, TEdit *>> deducoes[] = {
        {u"+ ICMS", {EditPercICMS, EditVlICMS}},
        {u"+ PIS", {EditPercPis, EditVlPis}},
        {u"+ COFINS", {EditPercCofins, EditVlCofins}},
        {u"+ Comissão", {EditPercComissao, EditVlComissao}},
        {u"+ Frete (Livro)", {EditPercFreteSaida, EditVlFreteSaida}},
        {u"+ Comercial", {EditPercComercial, EditVlComercial}},
        {u"+ Outras Desp. Venda", {EditPercOutrasDespVenda, EditVlOutrasDespVenda}},
        {u"+ Desp. Fixa", {EditPercDespFixa, EditVlDespFixa}},
        {u"+ IRPJ", {EditPercIRPJ, EditVlIRPJ}},
        {u"+ CSLL", {EditPercCSLL, EditVlCSLL}},
        {u"STP", {EditPercSTP, EditVlSTP}}};
    for (const auto &[rotulo, par] : deducoes)
        linha(venda.grade, QString::fromUtf16(rotulo), {par.first, par.second});
    // rowCount is the next free row, so the choice sits under the last deduction and spans all
    // three columns.
    venda.grade->addWidget(rgAprValores, venda.grade->rowCount(), 0, 1, 3);
    const Grupo precos = novoGrupo(QStringLiteral("Preços"));
    linha(precos.grade, QStringLiteral("PMZ"), {EditVlPMZ});
    linha(precos.grade, QStringLiteral("Preço Ideal"), {EditVlPrecoIdealMG});
    linha(precos.grade, QStringLiteral("+ Marg. Ideal"), {EditPercMargemIdeal, EditVlMargemIdeal});
    linha(precos.grade, QStringLiteral("+ Mark. Ideal"), {EditPercMarkupIdeal, EditVlMarkupIdeal});
    linha(precos.grade, QStringLiteral("Preço Futuro"), {EditVlPrecoFuturo});
    // Rows with no caption put the markup and the margin of a price right under that price.
    linha(precos.grade, QString(), {EditPercMarkupFuturo, EditVlMarkupFuturo});
    linha(precos.grade, QString(), {EditPercMargemFuturo, EditVlMargemFuturo});
    linha(precos.grade, QStringLiteral("Preço Atual"), {EditVlPrecoAtual});
    linha(precos.grade, QString(), {EditPercMarkupAtual, EditVlMarkupAtual});
    linha(precos.grade, QString(), {EditPercMargemAtual, EditVlMargemAtual});
    linha(precos.grade, QStringLiteral("Desconto"), {EditPercDesc, EditVlDesc});
    linha(precos.grade, QStringLiteral("Aumento"), {EditPercAum, EditVlAum});
    montaJanela({grupoProduto(EditEmb), grupoUltimaEntrada()}, {entrada.caixa, venda.caixa, precos.caixa});
}

TFormPrecoItemLivro::~TFormPrecoItemLivro() = default;

void TFormPrecoItemLivro::liga(TEdit *edit, Condutor condutor)
{
    kv::RecalculaAoSair(edit, [this, condutor] { Recalcula(condutor); });
}

// Calls each edit's exit handler in this order, as if the user had just left it. The first entry
// is the ideal field of the chosen driver: for the markup, its exit handler is the
// Recalcula(PeloMarkup) set up in the constructor.
void TFormPrecoItemLivro::DisparaSaidas(Condutor condutor)
{
    TEdit *ordem[] = {condutor == PeloMarkup ? EditPercMarkupIdeal : EditPercMargemIdeal,
                      EditVlIPIEntrada, EditVlST, EditVlOutrasDespEntrada, EditVlOutrasDespCompra, EditVlNFDesc,
                      EditPercComissao, EditPercComercial, EditVlFreteNFEntrada, EditPercOutrasDespVenda};
    for (TEdit *e : ordem)
        e->DoExit();
}

void TFormPrecoItemLivro::Recalcula(Condutor condutor)
{
    // Purchase and accounting cost are worked out first, since the price policy below is built on
    // them.
    TPoliticaCusto custo(0, 0);
    preencheCusto(custo, EditVlCredICMS);
    const Decimal custoCompra = custo.CustoCompra();
    const Decimal custoContabil = custo.CustoContabil();
    MostraEdit(EditCustoCompra, custoCompra);
    MostraEdit(EditCustoContabil, custoContabil);

    TPoliticaPrecoVarejo p;
    p.CustoContabil = custoContabil;
    p.CustoCompra = custoCompra;
    preencheDeducoes(p);
    // With the markup driving, DefinirMarkupIdeal sets it and MargemIdeal is derived; otherwise
    // the typed margin goes straight in. The branch further down then shows only the derived
    // figure and never overwrites the field just typed.
    if (condutor == PeloMarkup)
        p.DefinirMarkupIdeal(ValorEdit(EditPercMarkupIdeal));
    else
        p.MargemIdeal = ValorEdit(EditPercMargemIdeal);

    const Decimal stp = p.PercentualDeducoes();
    const Decimal ideal = p.PrecoSugerido();
    // Percentages show with two decimals in #,##0.00; amounts use MostraEdit's default format.
    MostraEdit(EditPercSTP, stp, u"#,##0.00");
    MostraEdit(EditVlPMZ, p.PrecoMargemZero());
    MostraEdit(EditVlPrecoIdealMG, ideal);
    if (condutor == PeloMarkup)
        MostraEdit(EditPercMargemIdeal, p.MargemIdeal);
    else
        MostraEdit(EditPercMarkupIdeal, p.MarkupPrecoSugerido(), u"#,##0.00");
    MostraEdit(EditVlMarkupIdeal, p.ValorMarkupPrecoSugerido());
    MostraEdit(EditPercMargemFuturo, p.MargemPrecoFuturo(), u"#,##0.00");
    MostraEdit(EditVlMargemFuturo, p.ValorMargemPrecoFuturo());
    MostraEdit(EditPercMarkupFuturo, p.MarkupPrecoFuturo(), u"#,##0.00");
    MostraEdit(EditVlMarkupFuturo, p.ValorMarkupPrecoFuturo());
    MostraEdit(EditPercMargemAtual, p.MargemPrecoAtual(), u"#,##0.00");
    MostraEdit(EditVlMargemAtual, p.ValorMargemPrecoAtual());
    MostraEdit(EditPercMarkupAtual, p.MarkupPrecoAtual(), u"#,##0.00");
    MostraEdit(EditVlMarkupAtual, p.ValorMarkupPrecoAtual());

    // The amounts below are figured on this price, which precoEscolhido picks from the policy with
    // the ideal price offered.
    const Decimal referencia = precoEscolhido(p, ideal);
    const std::pair<TEdit *, Decimal> deducoes[] = {
        {EditVlComissao, p.DespesasVenda.PercComissao}, {EditVlFreteSaida, p.DespesasVenda.PercFreteSaida},
        {EditVlComercial, p.DespesasVenda.PercComercial}, {EditVlOutrasDespVenda, p.DespesasVenda.PercOutrasDespVenda},
        {EditVlICMS, p.Impostos.PercICMS}, {EditVlPis, p.Impostos.PercPis}, {EditVlCofins, p.Impostos.PercCofins},
        {EditVlIRPJ, p.Previsao.PercIRPJ}, {EditVlCSLL, p.Previsao.PercCSLL},
        {EditVlDespFixa, p.Previsao.PercDespFixa}, {EditVlSTP, stp}, {EditVlMargemIdeal, p.MargemIdeal}};
    // Each amount is its percentage of the reference price. For example, ICMS 18 on a reference of
    // 50.00 gives 9.00. STP and the ideal margin get their amounts the same way.
    for (const auto &[edit, perc] : deducoes)
        MostraEdit(edit, kv::PercentualDe(perc, referencia));
    // Discount and increase are taken on the current price, not on the reference price.
    MostraEdit(EditVlDesc, kv::PercentualDe(ValorEdit(EditPercDesc), p.PrecoAtual));
    MostraEdit(EditVlAum, kv::PercentualDe(ValorEdit(EditPercAum), p.PrecoAtual));

    // The warnings use the typed ideal markup; the distribution gets the deduction total and the
    // ideal margin.
    alertaPrecos(p, ValorEdit(EditPercMarkupIdeal), ideal);
    mostraDistribuicao(stp, p.MargemIdeal);
    habilitaCreditoICMS();
}
