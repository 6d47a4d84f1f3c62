/*
 * Builds the controls that the column-layout price dialogs add on top of DialogoPreco, and the
 * helpers those dialogs call to lay out and fill them. The constructor creates every edit, check
 * box and "?" button. Controls that DialogoPreco already created, such as rgAprValores and
 * EditPercMarkupIdeal, are only adjusted. linhasColunas and precosOcultos place controls into
 * grids the caller supplies. preencheTributosVenda copies the sale taxes into a TPoliticaPreco.
 * The two mostra methods read edits the caller must already have filled, the ICMS credit and both
 * margins, and write the derived amounts and shares back.
 */
#include "sales/pricing/DialogoPrecoColunas.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/TPoliticaPreco.h"

#include <QGridLayout>

#include <algorithm>

namespace kv {

namespace {

// v / base x 100, 0 when the base is not positive.
Decimal fracao(const Decimal &v, const Decimal &base)
{
    // A zero or negative base yields 0 instead of a division by zero or a share with its sign
    // flipped, e.g. fracao(5, 0) = 0.
    if (base.sign() <= 0)
        return Decimal();
    // Multiplies before dividing so the scale is spent on the result, with each step rounded
    // half-even. For example, v = 12.5 and base = 50 give 1250 / 50 = 25.
    return v.multiply(Decimal(100), Decimal::Scale, Rounding::HalfEven).divide(base, Decimal::Scale, Rounding::HalfEven);
}

} // namespace

// The base constructor runs first, so the inherited controls touched below (EditPercSTP,
// EditVlSTP, rgAprValores, EditPercMarkupIdeal) already exist when this body runs.
DialogoPrecoColunas::DialogoPrecoColunas(QWidget *parent, const QString &titulo, const QString &nome,
                                         const QString &simulacao, Grafico grafico)
    : DialogoPreco(parent, titulo, nome, simulacao, grafico)
{
    EditFinalPercCredICMSEfet = novoEdit("EditFinalPercCredICMSEfet", true);
    EditFinalVlCredICMSEfet = novoEdit("EditFinalVlCredICMSEfet", true);
    EditPercCredIPI = novoEdit("EditPercCredIPI", true);
    EditVlCredIPI = novoEdit("EditVlCredIPI", true);
    // Starts checked, so HabilitaCreditos leaves the IPI credit edits enabled until the user
    // clears it.
    cbAproveitaCredIPI = new TCheckBox(this, QStringLiteral("Aproveita Crédito IPI"));
    cbAproveitaCredIPI->setObjectName(QStringLiteral("cbAproveitaCredIPI"));
    cbAproveitaCredIPI->SetChecked(true);

    EditPercICMSOrig = novoEdit("EditPercICMSOrig", true);
    EditVlICMSOrig = novoEdit("EditVlICMSOrig", true);
    // The IBS and CBS rates and credits are created without the true flag given to most edits;
    // preencheTributosVenda reads these values.
    EditPercIBSMun = novoEdit("EditPercIBSMun");
    EditVlIBSMun = novoEdit("EditVlIBSMun", true);
    EditPercCredIBSMun = novoEdit("EditPercCredIBSMun");
    EditVlCredIBSMun = novoEdit("EditVlCredIBSMun", true);
    EditPercIBSUF = novoEdit("EditPercIBSUF");
    EditVlIBSUF = novoEdit("EditVlIBSUF", true);
    EditPercCredIBSUF = novoEdit("EditPercCredIBSUF");
    EditVlCredIBSUF = novoEdit("EditVlCredIBSUF", true);
    EditPercCBS = novoEdit("EditPercCBS");
    EditVlCBS = novoEdit("EditVlCBS", true);
    EditPercCredCBS = novoEdit("EditPercCredCBS");
    EditVlCredCBS = novoEdit("EditVlCredCBS", true);
    EditPercCMV = novoEdit("EditPercCMV", true);
    EditPercCMV->setToolTip(QStringLiteral("Despesas de venda + Impostos"));
    EditVlCMV = novoEdit("EditVlCMV", true);
    EditPercICMSEfet = novoEdit("EditPercICMSEfet", true);
    EditVlICMSEfet = novoEdit("EditVlICMSEfet", true);
    EditPercProv = novoEdit("EditPercProv", true);
    EditVlProv = novoEdit("EditVlProv", true);
    // These two edits belong to DialogoPreco; only their hints change here.
    EditPercSTP->setToolTip(QStringLiteral("Soma Total dos Percentuais"));
    EditVlSTP->setToolTip(QStringLiteral("Despesas de Venda + Impostos + Provisões"));
    // Index 0, the ideal price, is the initial choice.
    rgAprValores->SetItems({QStringLiteral("Preço Ideal"), QStringLiteral("Preço Atual")});
    rgAprValores->SetItemIndex(0);

    EditPICustoContabil = novoEdit("EditPICustoContabil", true);
    EditPIPercCustoContabil = novoEdit("EditPIPercCustoContabil", true);
    EditPIPercCCom = novoEdit("EditPIPercCCom", true);
    EditPIVlCCom = novoEdit("EditPIVlCCom", true);
    EditPICMV = novoEdit("EditPICMV", true);
    EditPICMV->setToolTip(QStringLiteral("Custo Contábil + Custo de Comercialização"));
    EditPIPercProv = novoEdit("EditPIPercProv", true);
    EditPIVlProv = novoEdit("EditPIVlProv", true);
    EditPIPercProv->setToolTip(QStringLiteral("Despesas Operacionais + IRPJ/CSLL"));
    EditPIVlProv->setToolTip(QStringLiteral("Despesas Operacionais + IRPJ/CSLL"));
    EditPIPMZ = novoEdit("EditPIPMZ", true);
    EditPIPMZ->setToolTip(QStringLiteral("Custo Contabil + Custo Com. + Provisões"));
    EditPIVl = novoEdit("EditPIVl", true);
    EditPIVl->setToolTip(QStringLiteral("PMZ + Margem"));
    // The ideal markup only follows the margin here.
    EditPercMarkupIdeal->SetReadOnly(true);
    EditPIPercIPIVenda = novoEdit("EditPIPercIPIVenda", true);
    EditPIVlIPIVenda = novoEdit("EditPIVlIPIVenda", true);
    EditPIPercIBSMun = novoEdit("EditPIPercIBSMun", true);
    EditPIVlIBSMun = novoEdit("EditPIVlIBSMun", true);
    EditPIPercIBSUF = novoEdit("EditPIPercIBSUF", true);
    EditPIVlIBSUF = novoEdit("EditPIVlIBSUF", true);
    EditPIPercCBS = novoEdit("EditPIPercCBS", true);
    EditPIVlCBS = novoEdit("EditPIVlCBS", true);
    EditPIVlPrecoFinal = novoEdit("EditPIVlPrecoFinal", true);
    EditPercMargemFinalIdeal = novoEdit("EditPercMargemFinalIdeal", true);
    EditVlMargemFinalIdeal = novoEdit("EditVlMargemFinalIdeal", true);

    EditPAPercMargem = novoEdit("EditPAPercMargem", true);
    EditPAVlMargem = novoEdit("EditPAVlMargem", true);
    EditPAPercMark = novoEdit("EditPAPercMark", true);
    EditPAVlMark = novoEdit("EditPAVlMark", true);
    // Unlike the other current-column edits, the IPI rate of the current price gets no true flag.
    EditPAPercIPIVenda = novoEdit("EditPAPercIPIVenda");
    EditPAVlIPIVenda = novoEdit("EditPAVlIPIVenda", true);
    EditPAPercIBSMun = novoEdit("EditPAPercIBSMun", true);
    EditPAVlIBSMun = novoEdit("EditPAVlIBSMun", true);
    EditPAPercIBSUF = novoEdit("EditPAPercIBSUF", true);
    EditPAVlIBSUF = novoEdit("EditPAVlIBSUF", true);
    EditPAPercCBS = novoEdit("EditPAPercCBS", true);
    EditPAVlCBS = novoEdit("EditPAVlCBS", true);
    EditPAVlPrecoFinal = novoEdit("EditPAVlPrecoFinal", true);
    // The current-column IRPJ and CSLL rates have no true flag either; mostraImpostoRendaELucro
    // reads them to compute the current taxes.
    EditPercIRPJAtual = novoEdit("EditPercIRPJAtual");
    EditVlIRPJAtual = novoEdit("EditVlIRPJAtual", true);
    EditPercCSLLAtual = novoEdit("EditPercCSLLAtual");
    EditVlCSLLAtual = novoEdit("EditVlCSLLAtual", true);
    EditPAPercMargemFinal = novoEdit("EditPAPercMargemFinal", true);
    EditPAVlMargemFinal = novoEdit("EditPAVlMargemFinal", true);
    // Neither box is checked here, so preencheTributosVenda copies no IBS or CBS rate until the
    // user checks it.
    cbCalcIBS = new TCheckBox(this, QStringLiteral("Calcular IBS"));
    cbCalcIBS->setObjectName(QStringLiteral("cbCalcIBS"));
    cbCalcCBS = new TCheckBox(this, QStringLiteral("Calcular CBS"));
    cbCalcCBS->setObjectName(QStringLiteral("cbCalcCBS"));

    // Each "?" button shows its heading followed by the texts of the two edits. It reads them when
    // clicked, not when created, so it always shows the figures currently on screen.
    auto info = [this](const char *nome, const QString &cabecalho, TEdit *perc, TEdit *valor) {
        auto *b = new TButton(this, QStringLiteral("?"));
        b->setObjectName(QString::fromLatin1(nome));
        b->OnClick = [cabecalho, perc, valor](TObject *) {
            Mensagem(cabecalho + QStringLiteral("\n - Aliq.: ") + perc->Text() + QStringLiteral("\n - Vl.: ") +
                         valor->Text(),
                     8);
        };
        return b;
    };
    // One info button each for the effective ICMS, the effective ICMS credit and the reference
    // ICMS.
    bbInfoICMSEfet = info("bbInfoICMSEfet",
                          QStringLiteral("** Valores efetivos considerando beneficios e descontando o crédito de ICMS"),
                          EditPercICMSEfet, EditVlICMSEfet);
    bbInfoCredICMSEfet = info("bbInfoCredICMSEfet", QStringLiteral("** Valor referente ao Cred. de ICMS:"),
                              EditFinalPercCredICMSEfet, EditFinalVlCredICMSEfet);
    bbInfoICMSOrig = info("bbInfoICMSOrig", QStringLiteral("** Valor referente ao ICMS de:"), EditPercICMSOrig,
                          EditVlICMSOrig);

}

DialogoPrecoColunas::~DialogoPrecoColunas() = default;

void DialogoPrecoColunas::HabilitaCreditos()
{
    // The base enabling runs first; then the IPI credit edits follow the check box, both on or
    // both off.
    DialogoPreco::HabilitaCreditos();
    EditPercCredIPI->setEnabled(cbAproveitaCredIPI->Checked());
    EditVlCredIPI->setEnabled(cbAproveitaCredIPI->Checked());
}

void DialogoPrecoColunas::linhasColunas(QGridLayout *grade, const QString &irpj, const QString &csll,
                                        const QString &lucro)
{
    // Each row holds four cells: the ideal rate, the ideal amount, the current rate and the
    // current amount.
    linha(grade, QStringLiteral("+ IBS Mun"), {EditPIPercIBSMun, EditPIVlIBSMun, EditPAPercIBSMun, EditPAVlIBSMun});
    linha(grade, QStringLiteral("+ IBS UF"), {EditPIPercIBSUF, EditPIVlIBSUF, EditPAPercIBSUF, EditPAVlIBSUF});
    linha(grade, QStringLiteral("+ CBS"), {EditPIPercCBS, EditPIVlCBS, EditPAPercCBS, EditPAVlCBS});
    // nullptr leaves a cell empty: the final price has an amount but no rate.
    linha(grade, QStringLiteral("Preço Final"), {nullptr, EditPIVlPrecoFinal, nullptr, EditPAVlPrecoFinal});
    linha(grade, irpj, {EditPercIRPJ, EditVlIRPJ, EditPercIRPJAtual, EditVlIRPJAtual});
    linha(grade, csll, {EditPercCSLL, EditVlCSLL, EditPercCSLLAtual, EditVlCSLLAtual});
    linha(grade, lucro, {EditPercMargemFinalIdeal, EditVlMargemFinalIdeal, EditPAPercMargemFinal, EditPAVlMargemFinal});
    // Each box is added at rowCount(), the row after the last one used, spanning five columns from
    // column 0, so it sits below the rows above.
    const Grupo tributos = novoGrupo(QStringLiteral(" IBS / CBS "));
    linha(tributos.grade, QString(), {cbCalcIBS, cbCalcCBS});
    grade->addWidget(tributos.caixa, grade->rowCount(), 0, 1, 5);
    const Grupo flexivel = novoGrupo(QStringLiteral("Flexível"));
    linha(flexivel.grade, QStringLiteral("Desconto"), {EditPercDesc, EditVlDesc});
    linha(flexivel.grade, QStringLiteral("Aumento"), {EditPercAum, EditVlAum});
    grade->addWidget(flexivel.caixa, grade->rowCount(), 0, 1, 5);
}

QWidget *DialogoPrecoColunas::precosOcultos()
{
    // These edits still exist and keep their values, but the group is hidden; the caller decides
    // where to place the returned widget.
    const Grupo precos = novoGrupo(QStringLiteral("Preços"));
    linha(precos.grade, QStringLiteral("Preço Ideal"), {EditVlPrecoIdealMG});
    linha(precos.grade, QStringLiteral("Preço Futuro"), {EditVlPrecoFuturo});
    linha(precos.grade, QString(), {EditPercMarkupFuturo, EditVlMarkupFuturo});
    linha(precos.grade, QString(), {EditPercMargemFuturo, EditVlMargemFuturo});
    linha(precos.grade, QString(), {EditPercMarkupAtual, EditVlMarkupAtual});
    linha(precos.grade, QString(), {EditPercMargemAtual, EditVlMargemAtual});
    precos.caixa->setVisible(false);
    return precos.caixa;
}

void DialogoPrecoColunas::preencheTributosVenda(TPoliticaPreco &p) const
{
    // The IPI rate always comes from the ideal column, never from EditPAPercIPIVenda.
    p.Impostos.PercIPIVenda = ValorEdit(EditPIPercIPIVenda);
    // When a box is unchecked, the matching fields of p keep whatever they held before this call.
    if (cbCalcIBS->Checked()) {
        p.Impostos.PercIBSMun = ValorEdit(EditPercIBSMun);
        p.Impostos.PercCredIBSMun = ValorEdit(EditPercCredIBSMun);
        p.Impostos.PercIBSUF = ValorEdit(EditPercIBSUF);
        p.Impostos.PercCredIBSUF = ValorEdit(EditPercCredIBSUF);
    }
    if (cbCalcCBS->Checked()) {
        p.Impostos.PercCBS = ValorEdit(EditPercCBS);
        p.Impostos.PercCredCBS = ValorEdit(EditPercCredCBS);
    }
}

void DialogoPrecoColunas::mostraICMSEfetivo(const Decimal &icms, const Decimal &base)
{
    // The credit can exceed the tax, so the result is clamped at zero. ICMS 18 with a credit of 20
    // shows 0, not -2.
    const Decimal efetivo = std::max(icms - ValorEdit(EditFinalVlCredICMS), Decimal());
    MostraEdit(EditVlICMSEfet, efetivo);
    // The share is taken of the base passed in. An effective 12 on a base of 100 shows 12; a base
    // of 0 shows 0.
    MostraPercentual(EditPercICMSEfet, fracao(efetivo, base));
}

void DialogoPrecoColunas::mostraImpostoRendaELucro(const Decimal &precoIdeal, const Decimal &precoAtual)
{
    // Under the real-profit regime the income taxes fall on the margin,
    // otherwise on the price.
    const int regime = RetornaValor(QStringLiteral("select coalesce(empregtribcod,1) from emp where empparcod = :0"),
                                    CodigoEmpresa)
                           .toInt();
    // Under regime 1 the taxes fall on the margin amounts already shown, so those edits must be
    // filled before this call. Otherwise they fall on the prices passed in.
    const Decimal baseIdeal = regime == 1 ? ValorEdit(EditVlMargemIdeal) : precoIdeal;
    const Decimal baseAtual = regime == 1 ? ValorEdit(EditPAVlMargem) : precoAtual;
    // The ideal column uses the ideal base and rates; the current column below uses its own rate
    // edits and base.
    const Decimal irpj = PercentualDe(ValorEdit(EditPercIRPJ), baseIdeal);
    const Decimal csll = PercentualDe(ValorEdit(EditPercCSLL), baseIdeal);
    const Decimal irpjAtual = PercentualDe(ValorEdit(EditPercIRPJAtual), baseAtual);
    const Decimal csllAtual = PercentualDe(ValorEdit(EditPercCSLLAtual), baseAtual);
    MostraEdit(EditVlIRPJ, irpj);
    MostraEdit(EditVlCSLL, csll);
    MostraEdit(EditVlIRPJAtual, irpjAtual);
    MostraEdit(EditVlCSLLAtual, csllAtual);

    // Net profit is the margin minus both taxes, and its share is taken of the price minus both
    // taxes. With a margin of 30, a price of 100, IRPJ 4 and CSLL 2, the net is 24 and its share
    // is 24 × 100 / 94 ≈ 25.53.
    const Decimal margemFinal = ValorEdit(EditVlMargemIdeal) - irpj - csll;
    MostraEdit(EditVlMargemFinalIdeal, margemFinal);
    MostraPercentual(EditPercMargemFinalIdeal, fracao(margemFinal, precoIdeal - irpj - csll));
    // The current column repeats the same steps with EditPAVlMargem and the current taxes. If the
    // price minus the taxes is not positive, fracao makes the share 0.
    const Decimal margemFinalAtual = ValorEdit(EditPAVlMargem) - irpjAtual - csllAtual;
    MostraEdit(EditPAVlMargemFinal, margemFinalAtual);
    MostraPercentual(EditPAPercMargemFinal, fracao(margemFinalAtual, precoAtual - irpjAtual - csllAtual));
}

} // namespace kv
