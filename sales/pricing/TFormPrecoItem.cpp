/*
 * Builds and computes the item pricing dialog on top of DialogoPrecoColunas. The constructor adds
 * the edits for ST on sale, wires the price, rate and check-box controls to Recalcula, limits the
 * typed figures to numbers, and lays out three areas: the entry credits and costs, the
 * commercialization costs, and the ideal and current price columns side by side. Recalcula is the
 * one computation. It fills a TPoliticaCusto from the entry fields to get the purchase and
 * accounting costs, feeds those costs and the sale taxes into a TPoliticaPreco, and writes every
 * derived percentage and value back into the edits. habilitaPorCaixas and DisparaSaidas keep the
 * enabled state and the linked edits in step with the data.
 */
#include "sales/pricing/TFormPrecoItem.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/TCompCtrl.h"
#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/SubstituicaoTributaria.h"
#include "sales/pricing/TPoliticaPreco.h"

#include <QGridLayout>

#include <algorithm>

using kv::Decimal;
using kv::MostraEdit;
using kv::ValorEdit;


TFormPrecoItem::TFormPrecoItem(QWidget *parent)
    : DialogoPrecoColunas(parent, QStringLiteral("Preficificar Item [v25.08.20.01]"), QStringLiteral("FormPrecoItem"),
                          QStringLiteral("**** MODO DE SIMULAÇÃO ****"))
{
    EditPIPercSTVenda = novoEdit("EditPIPercSTVenda", true);
    EditPIVlSTVenda = novoEdit("EditPIVlSTVenda", true);
    EditPAPercSTVenda = novoEdit("EditPAPercSTVenda", true);
    EditPAVlSTVenda = novoEdit("EditPAVlSTVenda", true);
    // Both new-tax boxes start checked, so IBS and CBS enter the computation until the user
    // unticks them.
    cbCalcIBS->SetCaption(QStringLiteral("IBS"));
    cbCalcIBS->SetChecked(true);
    cbCalcCBS->SetCaption(QStringLiteral("CBS"));
    cbCalcCBS->SetChecked(true);

    // Percentage and value edits are bound in pairs: the credits of the new taxes on the entry
    // side, and the sale expenses, taxes, fixed expense and ideal margin on the sale side.
    ligaParesEntrada({{EditPercCredIBSMun, EditVlCredIBSMun},
                      {EditPercCredIBSUF, EditVlCredIBSUF},
                      {EditPercCredCBS, EditVlCredCBS}});
    ligaParesVenda({{EditPercComissao, EditVlComissao}, {EditPercFreteSaida, EditVlFreteSaida},
                    {EditPercComercial, EditVlComercial}, {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
                    {EditPercICMS, EditVlICMS}, {EditPercPis, EditVlPis}, {EditPercCofins, EditVlCofins},
                    {EditPercIBSMun, EditVlIBSMun}, {EditPercIBSUF, EditVlIBSUF}, {EditPercCBS, EditVlCBS},
                    {EditPercDespFixa, EditVlDespFixa}, {EditPercMargemIdeal, EditVlMargemIdeal}});
    // Leaving any of these edits recomputes the whole screen: the current and future prices, the
    // IRPJ and CSLL rates, the IPI and ST sale rates, and the discount and increase percentages.
    for (TEdit *e : {EditVlPrecoAtual, EditPercIRPJ, EditPercCSLL, EditPercIRPJAtual, EditPercCSLLAtual,
                     EditPIPercIPIVenda, EditPIPercSTVenda, EditPAPercIPIVenda, EditVlPrecoFuturo, EditPercDesc,
                     EditPercAum})
        kv::RecalculaAoSair(e, [this] { Recalcula(); });
    // The enabled state is refreshed before the recomputation, so the edits that are enabled match
    // the boxes when the new figures appear.
    for (TCheckBox *c : {cbAproveitaCred, cbAproveitaCredPisCofins, cbAproveitaCredIPI, cbCalcIBS, cbCalcCBS})
        c->OnClick = [this](TObject *) {
            habilitaPorCaixas();
            Recalcula();
        };
    // The radio group picks the reference price that every percentage value is taken on, so a
    // change recomputes everything.
    rgAprValores->OnClick = [this](TObject *) { Recalcula(); };
    // The edits the user types figures in take only numbers; those that
    // recompute on exit already let through only digits and the comma.
    for (TEdit *e : {EditVlCompra, EditPercFreteNFEntrada, EditVlFreteNFEntrada, EditPercIPIEntrada,
                     EditVlIPIEntrada, EditPercST, EditVlST, EditPercOutrasDespEntrada, EditVlOutrasDespEntrada,
                     EditPercOutrasDespCompra, EditVlOutrasDespCompra, EditPercNFDesc, EditVlNFDesc, EditPercCredICMS,
                     EditVlCredICMS, EditPercBenefICMS, EditVlBenefICMS, EditPercCredPisCofins, EditVlCredPisCofins,
                     EditPercCredIBSMun, EditVlCredIBSMun, EditPercCredIBSUF, EditVlCredIBSUF, EditPercCredCBS,
                     EditVlCredCBS, EditPercComissao, EditPercFreteSaida, EditPercComercial, EditPercOutrasDespVenda,
                     EditPercICMS, EditPercPis, EditPercCofins, EditPercIBSMun, EditPercIBSUF, EditPercCBS,
                     EditPercDespFixa, EditPercMargemIdeal})
        (new TCompCtrl(e))->AceitarNumeros();

    // The entry group comes from the base class; each linha call appends one row, so the order of
    // these calls is the order on screen.
    Grupo entrada = grupoEntrada();
    linha(entrada.grade, QStringLiteral("- Créd ICMS"), {EditFinalPercCredICMS, EditFinalVlCredICMS, cbAproveitaCred});
    linha(entrada.grade, QStringLiteral("Créd ICMS Efet."),
          {EditFinalPercCredICMSEfet, EditFinalVlCredICMSEfet, bbInfoCredICMSEfet});
    linha(entrada.grade, QStringLiteral("- Créd Pis/Cofins"),
          {EditPercCredPisCofins, EditVlCredPisCofins, cbAproveitaCredPisCofins});
    linha(entrada.grade, QStringLiteral("- Créd IPI"), {EditPercCredIPI, EditVlCredIPI, cbAproveitaCredIPI});
    linha(entrada.grade, QStringLiteral("Custo Compra (CMV)"), {EditCustoCompra});
    linha(entrada.grade, QStringLiteral("Custo Contábil"), {EditCustoContabil});

    // Each tax with its value, then the reduction of the new taxes.
    const Grupo comercializacao = novoGrupo(QStringLiteral("Custo de Comercialização"));
    QGridLayout *c = comercializacao.grade;
    // The original ICMS edits take a place in the row but stay hidden; Recalcula still fills
    // EditVlICMSOrig from EditPercICMSOrig.
    linha(c, QStringLiteral("ICMS"), {EditPercICMS, EditVlICMS, bbInfoICMSOrig, EditPercICMSOrig, EditVlICMSOrig});
    EditPercICMSOrig->setVisible(false);
    EditVlICMSOrig->setVisible(false);
    linha(c, QStringLiteral("PIS"), {EditPercPis, EditVlPis});
    linha(c, QStringLiteral("COFINS"), {EditPercCofins, EditVlCofins});
    linha(c, QStringLiteral("+ IBS Mun"), {EditPercIBSMun, EditVlIBSMun, EditPercCredIBSMun, EditVlCredIBSMun});
    linha(c, QStringLiteral("+ IBS UF"), {EditPercIBSUF, EditVlIBSUF, EditPercCredIBSUF, EditVlCredIBSUF});
    linha(c, QStringLiteral("+ CBS"), {EditPercCBS, EditVlCBS, EditPercCredCBS, EditVlCredCBS});
    linha(c, QStringLiteral("Custo de Com."), {EditPercCMV, EditVlCMV});
    linha(c, QStringLiteral("ICMS Efetivo"), {EditPercICMSEfet, EditVlICMSEfet, bbInfoICMSEfet});
    const Grupo vendas = novoGrupo(QStringLiteral("Despesas de Vendas"));
    linha(vendas.grade, QStringLiteral("+ Comissão"), {EditPercComissao, EditVlComissao});
    linha(vendas.grade, QStringLiteral("+ Frete (Livro)"), {EditPercFreteSaida, EditVlFreteSaida});
    linha(vendas.grade, QStringLiteral("+ Comercial"), {EditPercComercial, EditVlComercial});
    linha(vendas.grade, QStringLiteral("+ Outras Desp. Venda"), {EditPercOutrasDespVenda, EditVlOutrasDespVenda});
    // The sales expense box and the provisions box are nested in the commercialization grid, each
    // placed at its next free row and spanning six columns.
    c->addWidget(vendas.caixa, c->rowCount(), 0, 1, 6);
    const Grupo provisoes = novoGrupo(QStringLiteral("Provisões"));
    linha(provisoes.grade, QStringLiteral("+ Desp. Fixa"), {EditPercDespFixa, EditVlDespFixa});
    linha(provisoes.grade, QStringLiteral("Total de provisões"), {EditPercProv, EditVlProv});
    c->addWidget(provisoes.caixa, c->rowCount(), 0, 1, 6);
    linha(c, QStringLiteral("STP"), {EditPercSTP, EditVlSTP});
    c->addWidget(rgAprValores, c->rowCount(), 0, 1, 6);

    // The ideal and the current price side by side, % then value.
    const Grupo colunas = novoGrupo(QString());
    QGridLayout *k = colunas.grade;
    // Null entries leave an empty cell, so each heading and figure stays above its own column, the
    // ideal one first and the current one after it.
    linha(k, QString(), {new QLabel(QStringLiteral("Preço Ideal")), nullptr, new QLabel(QStringLiteral("Preço Atual"))});
    linha(k, QStringLiteral("Custo Contábil"), {EditPIPercCustoContabil, EditPICustoContabil});
    linha(k, QStringLiteral("+ Custo de Com."), {EditPIPercCCom, EditPIVlCCom});
    linha(k, QStringLiteral("CMV"), {nullptr, EditPICMV});
    linha(k, QStringLiteral("+ Provisões"), {EditPIPercProv, EditPIVlProv});
    linha(k, QStringLiteral("PMZ"), {nullptr, EditPIPMZ});
    linha(k, QStringLiteral("+ Lucro Bruto"), {EditPercMargemIdeal, EditVlMargemIdeal, EditPAPercMargem, EditPAVlMargem});
    linha(k, QStringLiteral("Markup"), {EditPercMarkupIdeal, EditVlMarkupIdeal, EditPAPercMark, EditPAVlMark});
    // The ideal price is computed and read-only here, while the current price edit recomputes the
    // screen when it is left.
    linha(k, QStringLiteral("Preço"), {nullptr, EditPIVl, nullptr, EditVlPrecoAtual});
    linha(k, QStringLiteral("+ IPI"), {EditPIPercIPIVenda, EditPIVlIPIVenda, EditPAPercIPIVenda, EditPAVlIPIVenda});
    linha(k, QStringLiteral("+ ST"), {EditPIPercSTVenda, EditPIVlSTVenda, EditPAPercSTVenda, EditPAVlSTVenda});
    linhasColunas(k, QStringLiteral("- IRPJ"), QStringLiteral("- CSLL"), QStringLiteral("Margem Final"));
    // Still computed, no longer shown.
    QWidget *precos = precosOcultos();

    // The product and last-entry groups form the upper part; the four boxes follow below in the
    // order given.
    montaJanela({grupoProduto(), grupoUltimaEntrada()},
                {entrada.caixa, comercializacao.caixa, colunas.caixa, precos});
}

// The IBS edits in the tax row and in both price columns follow cbCalcIBS, and the CBS edits
// follow cbCalcCBS. The ICMS credit follows cbAproveitaCred, and the base's HabilitaCreditos
// handles the rest.
void TFormPrecoItem::habilitaPorCaixas()
{
    for (TEdit *e : {EditPercIBSMun, EditVlIBSMun, EditPercIBSUF, EditVlIBSUF, EditPIPercIBSMun, EditPIVlIBSMun,
                     EditPIPercIBSUF, EditPIVlIBSUF, EditPAPercIBSMun, EditPAVlIBSMun, EditPAPercIBSUF,
                     EditPAVlIBSUF})
        e->setEnabled(cbCalcIBS->Checked());
    for (TEdit *e : {EditPercCBS, EditVlCBS, EditPIPercCBS, EditPIVlCBS, EditPAPercCBS, EditPAVlCBS})
        e->setEnabled(cbCalcCBS->Checked());
    EditFinalPercCredICMS->setEnabled(cbAproveitaCred->Checked());
    EditFinalVlCredICMS->setEnabled(cbAproveitaCred->Checked());
    HabilitaCreditos();
}

TFormPrecoItem::~TFormPrecoItem() = default;

// DoExit runs each edit's exit handler as if the user had left it, so the values and percentages
// tied to these entry values and sale rates are derived again without any focus change.
void TFormPrecoItem::DisparaSaidas()
{
    for (TEdit *e : {EditVlFreteNFEntrada, EditVlIPIEntrada, EditVlST, EditVlOutrasDespEntrada,
                     EditVlOutrasDespCompra, EditVlNFDesc, EditPercComissao, EditPercComercial, EditPercMargemIdeal,
                     EditPercOutrasDespVenda})
        e->DoExit();
}

void TFormPrecoItem::Recalcula()
{
    TPoliticaCusto custo(0, 0);
    // The cost uses the final ICMS credit value, the IPI credit and that credit's box, so
    // unticking cbAproveitaCredIPI changes the purchase cost.
    preencheCusto(custo, EditFinalVlCredICMS, EditVlCredIPI, cbAproveitaCredIPI);
    const Decimal custoCompra = custo.CustoCompra();
    MostraEdit(EditCustoCompra, custoCompra);
    MostraEdit(EditCustoContabil, custo.CustoContabil());
    MostraEdit(EditPICustoContabil, custo.CustoContabil());

    TPoliticaPreco p;
    // The accounting cost as shown, so rounded to four decimals.
    preenchePolitica(p, custoCompra, ValorEdit(EditCustoContabil));
    // The sale taxes are filled after the policy is filled with the costs and prices.
    preencheTributosVenda(p);

    // ps is the policy's suggested, or ideal, price; atual is the current price the policy holds
    // after the fills.
    const Decimal ps = p.PrecoSugerido();
    const Decimal atual = p.PrecoAtual;
    kv::MostraPercentual(EditPercSTP, p.PercentualDeducoes());
    kv::MostraPercentual(EditPercCMV, p.PercentualCustoComercializacao());
    kv::MostraPercentual(EditPIPercCCom, p.PercentualCustoComercializacao());
    MostraEdit(EditVlPrecoIdealMG, ps);
    MostraEdit(EditPIVl, ps);
    kv::MostraPercentual(EditPercMarkupIdeal, p.MarkupPrecoSugerido());
    MostraEdit(EditVlMarkupIdeal, p.ValorMarkupPrecoSugerido());
    kv::MostraPercentual(EditPercMargemFuturo, p.MargemPrecoFuturo());
    MostraEdit(EditVlMargemFuturo, p.ValorMargemPrecoFuturo());
    kv::MostraPercentual(EditPercMarkupFuturo, p.MarkupPrecoFuturo());
    MostraEdit(EditVlMarkupFuturo, p.ValorMarkupPrecoFuturo());
    kv::MostraPercentual(EditPercMargemAtual, p.MargemPrecoAtual());
    MostraEdit(EditVlMargemAtual, p.ValorMargemPrecoAtual());
    kv::MostraPercentual(EditPercMarkupAtual, p.MarkupPrecoAtual());
    MostraEdit(EditVlMarkupAtual, p.ValorMarkupPrecoAtual());
    kv::MostraPercentual(EditPAPercMargem, p.MargemPrecoAtual());
    MostraEdit(EditPAVlMargem, p.ValorMargemPrecoAtual());
    kv::MostraPercentual(EditPAPercMark, p.MarkupPrecoAtual());
    MostraEdit(EditPAVlMark, p.ValorMarkupPrecoAtual());
    kv::MostraPercentual(EditPercProv, p.PercentualDespesaFixa());
    kv::MostraPercentual(EditPIPercProv, p.PercentualDespesaFixa());
    MostraEdit(EditPIPercCustoContabil, p.PercentualCustoContabilPrecoSugerido());

    // r is the reference for the values below: with item 1 of rgAprValores chosen and a current
    // price of 120, r is 120; with any other item r is ps.
    const bool peloAtual = rgAprValores->ItemIndex() == 1;
    const Decimal r = peloAtual ? atual : ps;
    // The ICMS value is taken once on r and later passed with r to mostraICMSEfetivo.
    const Decimal icmsValor = kv::PercentualDe(p.Impostos.PercICMS, r);
    const std::pair<TEdit *, Decimal> sobreR[] = {
        {EditVlComissao, p.DespesasVenda.PercComissao}, {EditVlFreteSaida, p.DespesasVenda.PercFreteSaida},
        {EditVlComercial, p.DespesasVenda.PercComercial}, {EditVlOutrasDespVenda, p.DespesasVenda.PercOutrasDespVenda},
        {EditVlICMS, p.Impostos.PercICMS}, {EditVlICMSOrig, ValorEdit(EditPercICMSOrig)}, {EditVlPis, p.Impostos.PercPis},
        {EditVlCofins, p.Impostos.PercCofins}, {EditVlIBSMun, ValorEdit(EditPercIBSMun)},
        {EditVlIBSUF, ValorEdit(EditPercIBSUF)}, {EditVlCBS, ValorEdit(EditPercCBS)}, {EditVlDespFixa, p.Previsao.PercDespFixa},
        {EditVlSTP, p.PercentualDeducoes()}, {EditVlCMV, p.PercentualCustoComercializacao()},
        {EditVlMargemIdeal, p.MargemIdeal}, {EditVlProv, p.PercentualDespesaFixa()},
        {EditPIVlCCom, p.PercentualCustoComercializacao()}, {EditPIVlProv, p.PercentualDespesaFixa()}};
    // Each value edit gets kv::PercentualDe of its percentage and r, so switching rgAprValores
    // moves every one of these values at once.
    for (const auto &[edit, perc] : sobreR)
        MostraEdit(edit, kv::PercentualDe(perc, r));
    // The IBS and CBS credits are taken on the purchase value in EditVlCompra, not on r, so they
    // do not follow rgAprValores.
    const Decimal compra = ValorEdit(EditVlCompra);
    for (auto [perc, vl] : {std::pair{EditPercCredIBSMun, EditVlCredIBSMun}, std::pair{EditPercCredIBSUF, EditVlCredIBSUF},
                            std::pair{EditPercCredCBS, EditVlCredCBS}})
        MostraEdit(vl, kv::PercentualDe(ValorEdit(perc), compra));
    // At the current price, the IBS values and their credits are zeroed whatever cbCalcIBS says,
    // while CBS and its credit are zeroed only when cbCalcCBS is off; at the suggested price
    // nothing is zeroed here.
    if (peloAtual) {
        for (TEdit *e : {EditVlIBSMun, EditVlIBSUF, EditVlCredIBSMun, EditVlCredIBSUF})
            MostraEdit(e, Decimal());
        if (!cbCalcCBS->Checked()) {
            MostraEdit(EditVlCBS, Decimal());
            MostraEdit(EditVlCredCBS, Decimal());
        }
    }

    mostraICMSEfetivo(icmsValor, r);

    // The rates are copied as text into both columns, so the column rates always equal the tax
    // rows; the column values use ps for the ideal side and atual for the current side, regardless
    // of r.
    const std::pair<TEdit *, TEdit *> novos[] = {{EditPercIBSMun, EditPIPercIBSMun}, {EditPercIBSUF, EditPIPercIBSUF},
                                                 {EditPercCBS, EditPIPercCBS}, {EditPercIBSMun, EditPAPercIBSMun},
                                                 {EditPercIBSUF, EditPAPercIBSUF}, {EditPercCBS, EditPAPercCBS}};
    for (const auto &[origem, destino] : novos)
        destino->SetText(origem->Text());
    MostraEdit(EditPIVlIBSMun, kv::PercentualDe(ValorEdit(EditPercIBSMun), ps));
    MostraEdit(EditPIVlIBSUF, kv::PercentualDe(ValorEdit(EditPercIBSUF), ps));
    MostraEdit(EditPIVlCBS, kv::PercentualDe(ValorEdit(EditPercCBS), ps));
    MostraEdit(EditPAVlIBSMun, kv::PercentualDe(ValorEdit(EditPercIBSMun), atual));
    MostraEdit(EditPAVlIBSUF, kv::PercentualDe(ValorEdit(EditPercIBSUF), atual));
    MostraEdit(EditPAVlCBS, kv::PercentualDe(ValorEdit(EditPercCBS), atual));
    MostraEdit(EditPIVlIPIVenda, kv::PercentualDe(ValorEdit(EditPIPercIPIVenda), ps));
    MostraEdit(EditPAVlIPIVenda, kv::PercentualDe(ValorEdit(EditPAPercIPIVenda), atual));

    mostraImpostoRendaELucro(ps, atual);

    // CMV and PMZ in the ideal column follow r's choice: with item 1 selected they show the
    // current price's commercial and total cost.
    MostraEdit(EditPICMV, peloAtual ? p.CustoComercialPrecoAtual() : p.CustoComercialPrecoSugerido());
    MostraEdit(EditPIPMZ, peloAtual ? p.CustoTotalPrecoAtual() : p.CustoTotalPrecoSugerido());

    // The codes come from the edits, and text that is empty or not a number gives 0 through toInt.
    const int livro = EditLPCod->Text().trimmed().toInt();
    const int produto = EditProcod->Text().trimmed().toInt();
    // ST is looked up separately for each price, and each final price is the policy's final price
    // plus that ST value.
    const kv::ValorST stIdeal = kv::RetornaST(CodigoEmpresa, livro, produto, ps, 1);
    const kv::ValorST stAtual = kv::RetornaST(CodigoEmpresa, livro, produto, atual, 1);
    MostraEdit(EditPIVlSTVenda, stIdeal.valor);
    kv::MostraPercentual(EditPIPercSTVenda, stIdeal.aliquota);
    MostraEdit(EditPAVlSTVenda, stAtual.valor);
    kv::MostraPercentual(EditPAPercSTVenda, stAtual.aliquota);
    MostraEdit(EditPIVlPrecoFinal, p.PrecoFinalSugerido() + stIdeal.valor);
    MostraEdit(EditPAVlPrecoFinal, p.PrecoFinalAtual() + stAtual.valor);

    // Discount and increase are always taken on the current price, not on r.
    MostraEdit(EditVlDesc, kv::PercentualDe(ValorEdit(EditPercDesc), atual));
    MostraEdit(EditVlAum, kv::PercentualDe(ValorEdit(EditPercAum), atual));

    // The ideal markup is read back from the edit just filled, so the alerts compare against the
    // figure as displayed.
    const Decimal markupIdeal = ValorEdit(EditPercMarkupIdeal);
    alertaPrecos(p, markupIdeal, ps);
    // The current column shows the current price's margin and markup.
    alerta(EditPAPercMargem, p.MargemPrecoAtual() < p.MargemIdeal);
    alerta(EditPAPercMark, p.MarkupPrecoAtual() < markupIdeal);
    mostraDistribuicao(p.PercentualDeducoes(), p.MargemIdeal);
    habilitaCreditoICMS();
}
