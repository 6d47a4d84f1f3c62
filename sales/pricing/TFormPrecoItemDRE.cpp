/*
 * Builds and drives the income-statement pricing dialog. The constructor creates the import-charge
 * edits and ties each percentage edit to its amount edit over a base. It hooks recomputation to
 * edit exits, check boxes and the radio group, then lays out the entry, composition and price
 * groups. Calcular is the recompute every hook reaches: it fills a cost policy from the entry
 * edits, derives the customs value and the IPI and import-ICMS bases, fills a price policy and
 * writes every figure back. The hidden base edits it writes are what the pairs read, so a pair
 * conversion uses the bases of the last Calcular. OrigemDespesas asks the database for the expense
 * breakdown of the product's last entry.
 */
#include "sales/pricing/TFormPrecoItemDRE.h"

#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/TPercValorEdits.h"
#include "sales/pricing/TPoliticaPreco.h"

#include <QGridLayout>
#include <QVariantList>

#include <tuple>
#include <utility>

using kv::Decimal;
using kv::MostraArredondado;
using kv::ValorEdit;

namespace {

// Amounts are shown rounded to four decimals.
void mostra(TEdit *e, const Decimal &v)
{
    MostraArredondado(e, v, 4);
}

// Percentages are shown rounded to two decimals.
void mostraPercentual(TEdit *e, const Decimal &v)
{
    MostraArredondado(e, v, 2);
}

} // namespace

TFormPrecoItemDRE::TFormPrecoItemDRE(QWidget *parent)
    : DialogoPrecoColunas(parent, QStringLiteral("Preficificar Item DRE [v22.12.28.01]"),
                          QStringLiteral("FormPrecoItemDRE"), QStringLiteral("**** MODO DE SIMULAÇÃO ****"),
                          Grafico::Nenhum)
{
    m_teclaConfirma = true;
    // Handed to grupoProduto when the window is assembled, but kept hidden.
    EditEmb = novoEdit("EditEmb", true);
    EditEmb->setVisible(false);
    EditVlAduaneiro = novoEdit("EditVlAduaneiro");
    EditBCIPI = novoEdit("EditBCIPI");
    EditBCICMS = novoEdit("EditBCICMS");
    EditAliqICMS = novoEdit("EditAliqICMS");
    // These three never show. They serve as bases for the pairs below and as inputs to Calcular,
    // which writes EditBCIPI and EditBCICMS and reads EditAliqICMS.
    for (TEdit *oculto : {EditBCIPI, EditBCICMS, EditAliqICMS})
        oculto->setVisible(false);
    EditPercSiscomex = novoEdit("EditPercSiscomex");
    EditVlSiscomex = novoEdit("EditVlSiscomex");
    EditPercMarMerc = novoEdit("EditPercMarMerc");
    EditVlMarMerc = novoEdit("EditVlMarMerc");
    EditPercII = novoEdit("EditPercII");
    EditVlII = novoEdit("EditVlII");
    EditPercImpPis = novoEdit("EditPercImpPis");
    EditVlImpPis = novoEdit("EditVlImpPis");
    EditPercImpCofins = novoEdit("EditPercImpCofins");
    EditVlImpCofins = novoEdit("EditVlImpCofins");
    EditPercImpICMS = novoEdit("EditPercImpICMS");
    EditVlImpICMS = novoEdit("EditVlImpICMS");
    // The six mode buttons go in the six import-charge rows of the entry group, one beside each
    // pair.
    Button1 = botaoModo("Button1");
    Button2 = botaoModo("Button2");
    Button3 = botaoModo("Button3");
    Button4 = botaoModo("Button4");
    Button5 = botaoModo("Button5");
    Button6 = botaoModo("Button6");
    Button7 = new TButton(this, QStringLiteral("?"));
    Button7->setObjectName(QStringLiteral("Button7"));
    // Shows the text built by OrigemDespesas, the expense figures of the product's last entry.
    Button7->OnClick = [this](TObject *) { Mensagem(OrigemDespesas(), 8); };
    EditPIVl->setToolTip(QStringLiteral("PMZ + Margem"));

    // Each pair over its own base: the purchase value, the IPI base, the
    // customs value, the import ICMS base or the ideal price.
    const auto recalcula = [this] { Calcular(); };
    // Every pair calls Calcular after converting, so one typed percentage or amount refreshes the
    // whole statement. The sale items take EditPIVl, the ideal price, as their base, and Calcular
    // itself rewrites that edit.
    const struct {
        TEdit *percentual, *valor, *base;
    } pares[] = {
        {EditPercFreteNFEntrada, EditVlFreteNFEntrada, EditVlCompra},
        {EditPercIPIEntrada, EditVlIPIEntrada, EditBCIPI},
        {EditPercST, EditVlST, EditVlAduaneiro},
        {EditPercOutrasDespEntrada, EditVlOutrasDespEntrada, EditVlAduaneiro},
        {EditPercOutrasDespCompra, EditVlOutrasDespCompra, EditVlAduaneiro},
        {EditPercNFDesc, EditVlNFDesc, EditVlAduaneiro},
        {EditPercCredICMS, EditVlCredICMS, EditVlAduaneiro},
        {EditPercBenefICMS, EditVlBenefICMS, EditVlAduaneiro},
        {EditPercCredPisCofins, EditVlCredPisCofins, EditVlAduaneiro},
        {EditPercSiscomex, EditVlSiscomex, EditVlAduaneiro},
        {EditPercMarMerc, EditVlMarMerc, EditVlAduaneiro},
        {EditPercII, EditVlII, EditVlAduaneiro},
        {EditPercImpPis, EditVlImpPis, EditVlAduaneiro},
        {EditPercImpCofins, EditVlImpCofins, EditVlAduaneiro},
        {EditPercImpICMS, EditVlImpICMS, EditBCICMS},
        {EditPercComissao, EditVlComissao, EditPIVl},
        {EditPercComercial, EditVlComercial, EditPIVl},
        {EditPercOutrasDespVenda, EditVlOutrasDespVenda, EditPIVl},
        {EditPercMargemIdeal, EditVlMargemIdeal, EditPIVl},
        {EditPercIBSMun, EditVlIBSMun, EditPIVl},
        {EditPercIBSUF, EditVlIBSUF, EditPIVl},
        {EditPercCBS, EditVlCBS, EditPIVl},
        {EditPercCredIBSMun, EditVlCredIBSMun, EditVlCompra},
        {EditPercCredIBSUF, EditVlCredIBSUF, EditVlCompra},
        {EditPercCredCBS, EditVlCredCBS, EditVlCompra},
    };
    for (const auto &p : pares) {
        // The amount side is opened for typing, so either side of a pair can be entered.
        p.valor->SetReadOnly(false);
        m_pares.push_back(std::make_unique<TPercValorEdits>(p.percentual, p.valor, p.base, recalcula));
        // The digits-only filter is installed only where no key handler is set yet, so an existing
        // handler is kept.
        for (TEdit *e : {p.percentual, p.valor})
            if (!e->OnKeyPress)
                e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    }
    // A changed purchase or customs value puts the entry amounts at their
    // percentages of the purchase value.
    recalculaSobreCompra(EditVlCompra, paresEntrada());
    recalculaSobreCompra(EditVlAduaneiro, paresEntrada());
    // Unlike the pairs above, these two get the digits-only filter unconditionally, replacing any
    // handler already present.
    for (TEdit *e : {EditVlCompra, EditVlAduaneiro})
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // Edits without a pair recompute when focus leaves them: sale tax rates, IRPJ/CSLL rates, the
    // current price, the discount and increase percentages and the final ICMS credit.
    for (TEdit *e : {EditPercFreteSaida, EditPercICMS, EditPercPis, EditPercCofins, EditPercDespFixa, EditPercIRPJ,
                     EditPercCSLL, EditPercIRPJAtual, EditPercCSLLAtual, EditPIPercIPIVenda, EditPAPercIPIVenda,
                     EditVlPrecoAtual, EditPercDesc, EditPercAum, EditFinalPercCredICMS, EditFinalVlCredICMS})
        kv::RecalculaAoSair(e, recalcula);
    // The final ICMS credit and the ideal IPI rate on the sale are typed here. habilitaPorCaixas
    // later enables the credit pair only while cbAproveitaCred is checked.
    EditFinalPercCredICMS->SetReadOnly(false);
    EditFinalVlCredICMS->SetReadOnly(false);
    EditPIPercIPIVenda->SetReadOnly(false);
    // The enabling follows the box first, then the recompute. For IBS and CBS that recompute
    // zeroes their amounts when the box is off.
    for (TCheckBox *c : {cbAproveitaCred, cbAproveitaCredPisCofins, cbAproveitaCredIPI, cbCalcIBS, cbCalcCBS})
        c->OnClick = [this](TObject *) {
            habilitaPorCaixas();
            Calcular();
        };
    rgAprValores->OnClick = [this](TObject *) { Calcular(); };
    // Sets the starting enabled state to match the boxes before anything is typed.
    habilitaPorCaixas();

    Grupo entrada = grupoEntrada();
    QGridLayout *g = entrada.grade;
    linha(g, QStringLiteral("Valor Aduaneiro"), {EditVlAduaneiro});
    // Each import row is a percentage, its amount and its mode button.
    const std::pair<const char16_t *, std::tuple<TEdit *, TEdit *, TButton *>> importacao[] = {
        {u"+Siscomex ", {EditPercSiscomex, EditVlSiscomex, Button1}},
        {u"+Marinha Mercante ", {EditPercMarMerc, EditVlMarMerc, Button2}},
        {u"+II ", {EditPercII, EditVlII, Button3}},
        {u"+PIS", {EditPercImpPis, EditVlImpPis, Button4}},
        {u"+Cofins", {EditPercImpCofins, EditVlImpCofins, Button5}},
        {u"+ICMS", {EditPercImpICMS, EditVlImpICMS, Button6}},
    };
    for (const auto &[rotulo, edits] : importacao)
        linha(g, QString::fromUtf16(rotulo), {std::get<0>(edits), std::get<1>(edits), std::get<2>(edits)});
    linha(g, QStringLiteral("- Créd ICMS"), {EditFinalPercCredICMS, EditFinalVlCredICMS, cbAproveitaCred});
    linha(g, QStringLiteral("Créd ICMS Efet."), {EditFinalPercCredICMSEfet, EditFinalVlCredICMSEfet, bbInfoCredICMSEfet});
    linha(g, QStringLiteral("- Créd Pis/Cofins"), {EditPercCredPisCofins, EditVlCredPisCofins, cbAproveitaCredPisCofins});
    linha(g, QStringLiteral("- Créd IPI"), {EditPercCredIPI, EditVlCredIPI, cbAproveitaCredIPI});
    linha(g, QStringLiteral("Custo Compra"), {EditCustoCompra, Button7});
    linha(g, QStringLiteral("Custo Contábil"), {EditCustoContabil});

    const Grupo composicao = novoGrupo(QStringLiteral("Composição"));
    QGridLayout *c = composicao.grade;
    linha(c, QStringLiteral("STP"), {EditPercSTP, EditVlSTP});
    const std::pair<const char16_t *, std::pair<TEdit *, TEdit *>> impostos[] = {
        {u"+ ICMS", {EditPercICMS, EditVlICMS}},
        {u"+ PIS", {EditPercPis, EditVlPis}},
        {u"+ COFINS", {EditPercCofins, EditVlCofins}},
    };
    for (const auto &[rotulo, par] : impostos)
        linha(c, QString::fromUtf16(rotulo), {par.first, par.second});
    // IBS and CBS rows show the sale rate and amount next to the purchase credit rate and amount.
    linha(c, QStringLiteral("+ IBS Mun"), {EditPercIBSMun, EditVlIBSMun, EditPercCredIBSMun, EditVlCredIBSMun});
    linha(c, QStringLiteral("+ IBS UF"), {EditPercIBSUF, EditVlIBSUF, EditPercCredIBSUF, EditVlCredIBSUF});
    linha(c, QStringLiteral("+ CBS"), {EditPercCBS, EditVlCBS, EditPercCredCBS, EditVlCredCBS});
    linha(c, QStringLiteral("Custo de Com."), {EditPercCMV, EditVlCMV, bbInfoICMSOrig, EditPercICMSOrig, EditVlICMSOrig});
    // The original ICMS pair stays in the grid but hidden; Calcular still writes its amount.
    EditPercICMSOrig->setVisible(false);
    EditVlICMSOrig->setVisible(false);
    linha(c, QStringLiteral("ICMS Efetivo"), {EditPercICMSEfet, EditVlICMSEfet, bbInfoICMSEfet});
    const std::pair<const char16_t *, std::pair<TEdit *, TEdit *>> despesas[] = {
        {u"+ Comissão", {EditPercComissao, EditVlComissao}},
        {u"+ Frete (Livro)", {EditPercFreteSaida, EditVlFreteSaida}},
        {u"+ Comercial", {EditPercComercial, EditVlComercial}},
        {u"+ Outras Desp. Venda", {EditPercOutrasDespVenda, EditVlOutrasDespVenda}},
        {u"+ Desp. Fixa", {EditPercDespFixa, EditVlDespFixa}},
        {u"Total de provisões", {EditPercProv, EditVlProv}},
    };
    for (const auto &[rotulo, par] : despesas)
        linha(c, QString::fromUtf16(rotulo), {par.first, par.second});
    // The radio group spans the full width below the expenses. It picks the price that the
    // composition amounts are taken on, and index 1 is the current price.
    c->addWidget(rgAprValores, c->rowCount(), 0, 1, 6);

    const Grupo preco = novoGrupo(QStringLiteral("Preço"));
    QGridLayout *k = preco.grade;
    // Null entries leave a grid cell empty so that the ideal and current columns line up.
    linha(k, QString(), {new QLabel(QStringLiteral("Informações sobre o Preço Ideal")), nullptr,
                         new QLabel(QStringLiteral("Informações sobre o Preço Atual"))});
    linha(k, QStringLiteral("Preço"), {nullptr, EditPIVl, nullptr, EditVlPrecoAtual});
    linha(k, QStringLiteral("Lucro Bruto"), {EditPercMargemIdeal, EditVlMargemIdeal, EditPAPercMargem, EditPAVlMargem});
    linha(k, QStringLiteral("Markup"), {EditPercMarkupIdeal, EditVlMarkupIdeal, EditPAPercMark, EditPAVlMark});
    linha(k, QStringLiteral("+ IPI"), {EditPIPercIPIVenda, EditPIVlIPIVenda, EditPAPercIPIVenda, EditPAVlIPIVenda});
    linhasColunas(k, QStringLiteral("IRPJ"), QStringLiteral("CSLL"), QStringLiteral("Lucro liquido"));
    const Grupo resumo = novoGrupo(QString());
    linha(resumo.grade, QStringLiteral("Custo Contábil"), {EditPIPercCustoContabil, EditPICustoContabil});
    linha(resumo.grade, QStringLiteral("+ Custo Com."), {EditPIPercCCom, EditPIVlCCom});
    linha(resumo.grade, QStringLiteral("Valor Com."), {nullptr, EditPICMV});
    linha(resumo.grade, QStringLiteral("+ Provisões"), {EditPIPercProv, EditPIVlProv});
    linha(resumo.grade, QStringLiteral("PMZ"), {nullptr, EditPIPMZ});
    // The summary box spans five columns beneath the price rows.
    k->addWidget(resumo.caixa, k->rowCount(), 0, 1, 5);

    // The older dialogs' price figures this layout does not show.
    QWidget *outros = precosOcultos();

    // The product and last-entry groups form the first list; the four calculation groups form the
    // second.
    montaJanela({grupoProduto(EditEmb), grupoUltimaEntrada()},
                {entrada.caixa, composicao.caixa, preco.caixa, outros});
}

TFormPrecoItemDRE::~TFormPrecoItemDRE() = default;

// The base dialog's HabilitaCreditos handles the other credit boxes. This method adds the final
// ICMS credit pair and the IBS/CBS figures of both price columns.
void TFormPrecoItemDRE::habilitaPorCaixas()
{
    EditFinalPercCredICMS->setEnabled(cbAproveitaCred->Checked());
    EditFinalVlCredICMS->setEnabled(cbAproveitaCred->Checked());
    HabilitaCreditos();
    // IBS municipal and IBS state both follow the single IBS box.
    for (TEdit *e : {EditPIPercIBSMun, EditPIVlIBSMun, EditPIPercIBSUF, EditPIVlIBSUF, EditPAPercIBSMun,
                     EditPAVlIBSMun, EditPAPercIBSUF, EditPAVlIBSUF})
        e->setEnabled(cbCalcIBS->Checked());
    for (TEdit *e : {EditPIPercCBS, EditPIVlCBS, EditPAPercCBS, EditPAVlCBS})
        e->setEnabled(cbCalcCBS->Checked());
}

void TFormPrecoItemDRE::SincronizarPercentuaisValores()
{
    // Entry costs and import charges fire their amount edits, so loaded amounts turn into
    // percentages. Commission, commercial, margin and other sale expenses fire their percentage
    // edits, so loaded percentages turn into amounts on the ideal price.
    for (TEdit *e : {EditVlFreteNFEntrada, EditVlIPIEntrada, EditVlST, EditVlOutrasDespEntrada, EditVlOutrasDespCompra,
                     EditVlNFDesc, EditPercComissao, EditPercComercial, EditPercMargemIdeal, EditPercOutrasDespVenda,
                     EditVlSiscomex, EditVlMarMerc, EditVlII, EditVlImpPis, EditVlImpCofins, EditVlImpICMS})
        e->DoExit();
}

void TFormPrecoItemDRE::Calcular()
{
    TPoliticaCusto custo(0, 0);
    preencheCusto(custo, EditVlCredICMS, EditVlCredIPI, cbAproveitaCredIPI);
    // Import charges are read from their amount edits, so amounts, not percentages, feed the
    // costs.
    custo.VlSiscomex = ValorEdit(EditVlSiscomex);
    custo.VlMarMerc = ValorEdit(EditVlMarMerc);
    custo.VlII = ValorEdit(EditVlII);
    custo.VlImpPis = ValorEdit(EditVlImpPis);
    custo.VlImpCofins = ValorEdit(EditVlImpCofins);
    custo.VlImpICMS = ValorEdit(EditVlImpICMS);
    const Decimal compra = custo.VlCompra;
    // The customs value is purchase plus freight, for example 1000 + 80 = 1080. With an II of 108
    // the IPI base becomes 1188.
    const Decimal aduaneiro = compra + custo.VlFrete;
    const Decimal bcIPI = custo.VlII + aduaneiro;
    const Decimal custoCompra = custo.CustoCompra();
    const Decimal custoContabil = custo.CustoContabil();

    TPoliticaPreco p;
    preenchePolitica(p, custoCompra, custoContabil);
    preencheTributosVenda(p);

    // The two quotients that may have no value come first, so that a
    // refusal leaves every figure as it was.
    Decimal bcICMS, s;
    try {
        // The import ICMS base grosses up customs value, charges, IPI, PIS and COFINS by the rate
        // in EditAliqICMS. For example, 1000 at 18 % gives about 1219.51. A rate of 100 % throws
        // and lands in the catch.
        bcICMS = kv::PrecoPorDeducoes(aduaneiro + custo.VlSiscomex + custo.VlII + custo.VlIPI + custo.VlImpPis +
                                          custo.VlImpCofins + custo.VlMarMerc,
                                      ValorEdit(EditAliqICMS), 2);
        // The suggested price comes from the policy filled above, so the ideal margin drives it.
        s = p.PrecoSugerido();
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    // a is the current price, k the accounting cost, d the deductions percentage, cc the
    // commercial-cost percentage and fixa the fixed-expense percentage.
    const Decimal a = p.PrecoAtual;
    const Decimal k = custoContabil;
    const Decimal d = p.PercentualDeducoes();
    const Decimal cc = p.PercentualCustoComercializacao();
    const Decimal fixa = p.PercentualDespesaFixa();

    mostra(EditVlAduaneiro, aduaneiro);
    mostra(EditBCIPI, bcIPI);
    // Written with a fixed two-decimal format instead of mostra's rounding.
    EditBCICMS->SetText(bcICMS.format(u"#0.00"));
    mostra(EditCustoCompra, custoCompra);
    mostra(EditCustoContabil, custoContabil);
    mostra(EditPICustoContabil, custoContabil);

    mostraPercentual(EditPercSTP, d);
    mostraPercentual(EditPercCMV, cc);
    mostraPercentual(EditPIPercCCom, cc);
    mostraPercentual(EditPercProv, fixa);
    mostraPercentual(EditPIPercProv, fixa);
    mostra(EditPIVl, s);
    mostraPercentual(EditPercMarkupIdeal, p.MarkupPrecoSugerido());
    mostra(EditVlMarkupIdeal, p.ValorMarkupPrecoSugerido());
    mostraPercentual(EditPAPercMargem, p.MargemPrecoAtual());
    mostra(EditPAVlMargem, p.ValorMargemPrecoAtual());
    mostraPercentual(EditPAPercMark, p.MarkupPrecoAtual());
    mostra(EditPAVlMark, p.ValorMarkupPrecoAtual());
    // Shown through mostra, so it has four decimals, unlike the other percentages.
    mostra(EditPIPercCustoContabil, p.PercentualCustoContabil());

    // The shares on the price chosen to show them.
    const bool peloAtual = rgAprValores->ItemIndex() == 1;
    // b is the base for every amount in the composition group, so switching the radio group
    // rescales them all at once.
    const Decimal b = peloAtual ? a : s;
    const std::pair<TEdit *, Decimal> sobreB[] = {
        {EditVlComissao, p.DespesasVenda.PercComissao}, {EditVlFreteSaida, p.DespesasVenda.PercFreteSaida},
        {EditVlComercial, p.DespesasVenda.PercComercial}, {EditVlOutrasDespVenda, p.DespesasVenda.PercOutrasDespVenda},
        {EditVlICMS, p.Impostos.PercICMS}, {EditVlICMSOrig, ValorEdit(EditPercICMSOrig)},
        {EditVlPis, p.Impostos.PercPis}, {EditVlCofins, p.Impostos.PercCofins}, {EditVlDespFixa, fixa},
        {EditVlSTP, d}, {EditVlCMV, cc}, {EditVlMargemIdeal, p.MargemIdeal}, {EditPIVlCCom, cc},
        {EditPIVlProv, fixa}, {EditVlProv, fixa}};
    // Each amount is its percentage of b, for example a commission of 5 % on b = 200 gives 10.
    // Commercial cost and provisions each fill two edits from the same figure.
    for (const auto &[edit, perc] : sobreB)
        mostra(edit, kv::PercentualDe(perc, b));
    // The effective ICMS is worked out on the same base as the other amounts.
    mostraICMSEfetivo(kv::PercentualDe(p.Impostos.PercICMS, b), b);

    // IBS and CBS: their amounts on the chosen price, their credits on the
    // purchase value, their rates copied to both price columns; nothing
    // while the option is off.
    const struct {
        TCheckBox *opcao;
        TEdit *taxa, *valor, *credito, *valorCredito, *taxaIdeal, *valorIdeal, *taxaAtual, *valorAtual;
    } novos[] = {
        {cbCalcIBS, EditPercIBSMun, EditVlIBSMun, EditPercCredIBSMun, EditVlCredIBSMun, EditPIPercIBSMun,
         EditPIVlIBSMun, EditPAPercIBSMun, EditPAVlIBSMun},
        {cbCalcIBS, EditPercIBSUF, EditVlIBSUF, EditPercCredIBSUF, EditVlCredIBSUF, EditPIPercIBSUF, EditPIVlIBSUF,
         EditPAPercIBSUF, EditPAVlIBSUF},
        {cbCalcCBS, EditPercCBS, EditVlCBS, EditPercCredCBS, EditVlCredCBS, EditPIPercCBS, EditPIVlCBS, EditPAPercCBS,
         EditPAVlCBS},
    };
    for (const auto &n : novos) {
        // With the box off the rate counts as zero, so every amount in the row shows 0 while the
        // typed rate stays in its edit.
        const Decimal taxa = n.opcao->Checked() ? ValorEdit(n.taxa) : Decimal();
        mostra(n.valor, kv::PercentualDe(taxa, b));
        // Credits are taken on the purchase value, not on b, and are also zero with the box off.
        mostra(n.valorCredito, n.opcao->Checked() ? kv::PercentualDe(ValorEdit(n.credito), compra) : Decimal());
        mostraPercentual(n.taxaIdeal, taxa);
        mostraPercentual(n.taxaAtual, taxa);
        // The ideal and current columns always use s and a, whatever b is.
        mostra(n.valorIdeal, kv::PercentualDe(taxa, s));
        mostra(n.valorAtual, kv::PercentualDe(taxa, a));
    }
    // The IPI on the sale uses each column's own rate and price, independent of the radio group.
    mostra(EditPIVlIPIVenda, kv::PercentualDe(ValorEdit(EditPIPercIPIVenda), s));
    mostra(EditPAVlIPIVenda, kv::PercentualDe(ValorEdit(EditPAPercIPIVenda), a));

    // IRPJ, CSLL and net profit are computed for both the ideal and the current price.
    mostraImpostoRendaELucro(s, a);
    // Commercial value and PMZ add a share of b to the accounting cost. With k = 100, cc = 10 and
    // b = 200, the commercial value is 120; with d = 20 the PMZ is 140.
    mostra(EditPICMV, k + kv::PercentualDe(cc, b));
    mostra(EditPIPMZ, k + kv::PercentualDe(d, b));
    mostra(EditPIVlPrecoFinal, p.PrecoFinalSugerido());
    mostra(EditPAVlPrecoFinal, p.PrecoFinalAtual());
    // Discount and increase amounts are always taken on the current price.
    mostra(EditVlDesc, kv::PercentualDe(ValorEdit(EditPercDesc), a));
    mostra(EditVlAum, kv::PercentualDe(ValorEdit(EditPercAum), a));

    // Red: the current figure below the ideal one. The current margin
    // amount is red with its percentage, since an amount and a percentage
    // do not compare.
    kv::DestacaMenor(EditPAPercMargem, EditPercMargemIdeal);
    EditPAVlMargem->setStyleSheet(EditPAPercMargem->styleSheet());
    kv::DestacaMenor(EditPAPercMark, EditPercMarkupIdeal);
    kv::DestacaMenor(EditVlPrecoAtual, EditPIVl);
    // Runs last, after every figure has been written.
    habilitaCreditoICMS();
}

QString TFormPrecoItemDRE::OrigemDespesas() const
{
    // The two arrays are parallel: each label prefixes the column at the same index. The loop
    // below reads ten entries from both.
    const char *const colunas[] = {"estvlfreteportoultentr",  "estvlfreteclienteultentr", "estvlseguroultentr",
                                   "estvlarmazenagemultentr", "estvlassessoriaultentr",   "estvltaxadestbrultentr",
                                   "estvltaxadestusdultentr", "estvltaxabancultentr",     "estvltaxanimmbtriultentr",
                                   "estvltaxanimmbmenultentr"};
    const char *const rotulos[] = {"1) Frete Porto: ",     "2) Frete Cliente: ",      "3) Seguro Internacional: ",
                                   "4) Armazenagem: ",     "5) Assessoria Técnica: ", "6) Taxas Dest. (BRL): ",
                                   "7) Taxas Dest. (USD): ", "8) Taxa Bancária: ",    "9) Tx. Subscrição: ",
                                   "10) Tx. Transação: "};
    // The server writes the figures, as its other documents do.
    QString sql = QStringLiteral("select '.: ORIGEM DAS DESPESAS :.'");
    for (int i = 0; i < 10; ++i)
        sql += QStringLiteral(" || chr(13) || chr(10) || '%1' || trim(to_char(coalesce(%2, 0), '999G999G990D99'))")
                   .arg(QString::fromUtf8(rotulos[i]), QString::fromLatin1(colunas[i]));
    // Reads one est row for the session's company and the product code.
    sql += QStringLiteral(" from est where estempparcod = :0 and estprocod = :1");
    // The list binds to :0 and :1 in order. A product code that is not a number becomes 0 through
    // toInt.
    return RetornaValor(sql, QVariantList{CodigoEmpresa, EditProcod->Text().trimmed().toInt()}).toString();
}
