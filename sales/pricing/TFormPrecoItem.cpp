#include "sales/pricing/TFormPrecoItem.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/DialogoPreco.h"
#include "sales/pricing/SubstituicaoTributaria.h"
#include "sales/pricing/TPercValorEdits.h"
#include "sales/pricing/TPoliticaPreco.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using kv::Decimal;

namespace {

using kv::MostraEdit;
using kv::ValorEdit;

// v / base x 100, 0 when the base is not positive.
Decimal fracao(const Decimal &v, const Decimal &base)
{
    if (base.sign() <= 0)
        return Decimal();
    return v.multiply(Decimal(100), Decimal::Scale, kv::Rounding::HalfEven)
        .divide(base, Decimal::Scale, kv::Rounding::HalfEven);
}

using Membro = TEdit *TFormPrecoItem::*;

struct Campo {
    Membro membro;
    const char *nome;
    bool somenteLeitura;
};

#define KV_CAMPO(nome, ro) {&TFormPrecoItem::nome, #nome, ro}

// In the order of the screen: the grid shows them two by two (% and value).
const Campo campos[] = {
    KV_CAMPO(EditProcod, true), KV_CAMPO(EditProDes, true), KV_CAMPO(EditUveDes, true), KV_CAMPO(EditLPCod, true),
    KV_CAMPO(EditLPDes, true), KV_CAMPO(EditLPUF, true), KV_CAMPO(EditUltEntrData, true),
    KV_CAMPO(EditUltEntrNFNum, true), KV_CAMPO(EditUltEntrNFSerie, true), KV_CAMPO(EditUltEntrNFParCod, true),
    KV_CAMPO(EditUltEntrPardes, true), KV_CAMPO(EditVlCompra, false),
    KV_CAMPO(EditCustoCompra, true), KV_CAMPO(EditPercFreteNFEntrada, false), KV_CAMPO(EditVlFreteNFEntrada, false),
    KV_CAMPO(EditPercIPIEntrada, false), KV_CAMPO(EditVlIPIEntrada, false), KV_CAMPO(EditPercST, false),
    KV_CAMPO(EditVlST, false), KV_CAMPO(EditPercOutrasDespEntrada, false), KV_CAMPO(EditVlOutrasDespEntrada, false),
    KV_CAMPO(EditPercOutrasDespCompra, false), KV_CAMPO(EditVlOutrasDespCompra, false),
    KV_CAMPO(EditPercNFDesc, false), KV_CAMPO(EditVlNFDesc, false), KV_CAMPO(EditPercCredICMS, false),
    KV_CAMPO(EditVlCredICMS, false), KV_CAMPO(EditPercBenefICMS, false), KV_CAMPO(EditVlBenefICMS, false),
    KV_CAMPO(EditFinalPercCredICMS, true), KV_CAMPO(EditFinalVlCredICMS, true),
    KV_CAMPO(EditFinalPercCredICMSEfet, true), KV_CAMPO(EditFinalVlCredICMSEfet, true),
    KV_CAMPO(EditPercCredPisCofins, false), KV_CAMPO(EditVlCredPisCofins, false), KV_CAMPO(EditPercCredIPI, true),
    KV_CAMPO(EditVlCredIPI, true), KV_CAMPO(EditCustoContabil, true), KV_CAMPO(EditPICustoContabil, true),
    KV_CAMPO(EditPercICMS, false), KV_CAMPO(EditVlICMS, true), KV_CAMPO(EditPercICMSOrig, true),
    KV_CAMPO(EditVlICMSOrig, true), KV_CAMPO(EditPercPis, false), KV_CAMPO(EditVlPis, true),
    KV_CAMPO(EditPercCofins, false), KV_CAMPO(EditVlCofins, true), KV_CAMPO(EditPercIBSMun, false),
    KV_CAMPO(EditVlIBSMun, true), KV_CAMPO(EditPercCredIBSMun, false), KV_CAMPO(EditVlCredIBSMun, true),
    KV_CAMPO(EditPercIBSUF, false), KV_CAMPO(EditVlIBSUF, true), KV_CAMPO(EditPercCredIBSUF, false),
    KV_CAMPO(EditVlCredIBSUF, true), KV_CAMPO(EditPercCBS, false), KV_CAMPO(EditVlCBS, true),
    KV_CAMPO(EditPercCredCBS, false), KV_CAMPO(EditVlCredCBS, true), KV_CAMPO(EditPercCMV, true),
    KV_CAMPO(EditVlCMV, true), KV_CAMPO(EditPercICMSEfet, true), KV_CAMPO(EditVlICMSEfet, true),
    KV_CAMPO(EditPercComissao, false), KV_CAMPO(EditVlComissao, true), KV_CAMPO(EditPercFreteSaida, false),
    KV_CAMPO(EditVlFreteSaida, true), KV_CAMPO(EditPercComercial, false), KV_CAMPO(EditVlComercial, true),
    KV_CAMPO(EditPercOutrasDespVenda, false), KV_CAMPO(EditVlOutrasDespVenda, true),
    KV_CAMPO(EditPercDespFixa, false), KV_CAMPO(EditVlDespFixa, true), KV_CAMPO(EditPercProv, true),
    KV_CAMPO(EditVlProv, true), KV_CAMPO(EditPercSTP, true), KV_CAMPO(EditVlSTP, true),
    KV_CAMPO(EditPIPercCCom, true), KV_CAMPO(EditPIVlCCom, true), KV_CAMPO(EditPICMV, true),
    KV_CAMPO(EditPIPMZ, true), KV_CAMPO(EditPIPercProv, true), KV_CAMPO(EditPIVlProv, true),
    KV_CAMPO(EditPIPercCustoContabil, true), KV_CAMPO(EditPIVl, true), KV_CAMPO(EditVlPrecoIdealMG, true),
    KV_CAMPO(EditPIVlPrecoFinal, true), KV_CAMPO(EditPercMargemIdeal, false), KV_CAMPO(EditVlMargemIdeal, true),
    KV_CAMPO(EditPercMarkupIdeal, true), KV_CAMPO(EditVlMarkupIdeal, true), KV_CAMPO(EditPIPercIPIVenda, true),
    KV_CAMPO(EditPIVlIPIVenda, true), KV_CAMPO(EditPIPercSTVenda, true), KV_CAMPO(EditPIVlSTVenda, true),
    KV_CAMPO(EditPIPercIBSMun, true), KV_CAMPO(EditPIVlIBSMun, true), KV_CAMPO(EditPIPercIBSUF, true),
    KV_CAMPO(EditPIVlIBSUF, true), KV_CAMPO(EditPIPercCBS, true), KV_CAMPO(EditPIVlCBS, true),
    KV_CAMPO(EditPercIRPJ, false), KV_CAMPO(EditVlIRPJ, true), KV_CAMPO(EditPercCSLL, false),
    KV_CAMPO(EditVlCSLL, true), KV_CAMPO(EditPercMargemFinalIdeal, true), KV_CAMPO(EditVlMargemFinalIdeal, true),
    KV_CAMPO(EditVlPrecoAtual, false), KV_CAMPO(EditPAVlPrecoFinal, true), KV_CAMPO(EditPAPercMargem, true),
    KV_CAMPO(EditPAVlMargem, true), KV_CAMPO(EditPAPercMark, true), KV_CAMPO(EditPAVlMark, true),
    KV_CAMPO(EditPAPercIPIVenda, false), KV_CAMPO(EditPAVlIPIVenda, true), KV_CAMPO(EditPAPercSTVenda, true),
    KV_CAMPO(EditPAVlSTVenda, true), KV_CAMPO(EditPAPercIBSMun, true), KV_CAMPO(EditPAVlIBSMun, true),
    KV_CAMPO(EditPAPercIBSUF, true), KV_CAMPO(EditPAVlIBSUF, true), KV_CAMPO(EditPAPercCBS, true),
    KV_CAMPO(EditPAVlCBS, true), KV_CAMPO(EditPercIRPJAtual, false), KV_CAMPO(EditVlIRPJAtual, true),
    KV_CAMPO(EditPercCSLLAtual, false), KV_CAMPO(EditVlCSLLAtual, true), KV_CAMPO(EditPAPercMargemFinal, true),
    KV_CAMPO(EditPAVlMargemFinal, true), KV_CAMPO(EditVlPrecoFuturo, false), KV_CAMPO(EditPercMargemFuturo, true),
    KV_CAMPO(EditVlMargemFuturo, true), KV_CAMPO(EditPercMarkupFuturo, true), KV_CAMPO(EditVlMarkupFuturo, true),
    KV_CAMPO(EditPercMargemAtual, true), KV_CAMPO(EditVlMargemAtual, true), KV_CAMPO(EditPercMarkupAtual, true),
    KV_CAMPO(EditVlMarkupAtual, true), KV_CAMPO(EditPercDesc, false), KV_CAMPO(EditVlDesc, true),
    KV_CAMPO(EditPercAum, false), KV_CAMPO(EditVlAum, true),
};

#undef KV_CAMPO

TCheckBox *marcada(QWidget *pai, const char *nome, const QString &texto)
{
    auto *c = new TCheckBox(pai, texto);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetChecked(true);
    return c;
}

} // namespace

TFormPrecoItem::TFormPrecoItem(QWidget *parent) : TForm(parent)
{
    SetCaption(QStringLiteral("Preficificar Item [v25.08.20.01]"));
    setObjectName(QStringLiteral("FormPrecoItem"));
    setWindowFlag(Qt::Window);

    auto *grade = new QGridLayout;
    int n = 0;
    for (const Campo &c : campos) {
        auto *e = new TEdit(this);
        e->setObjectName(QString::fromLatin1(c.nome));
        e->SetReadOnly(c.somenteLeitura);
        this->*c.membro = e;
        grade->addWidget(new QLabel(QString::fromLatin1(c.nome).mid(4)), n / 4, (n % 4) * 2);
        grade->addWidget(e, n / 4, (n % 4) * 2 + 1);
        ++n;
    }
    for (TEdit *oculto : {EditPercCredICMS, EditVlCredICMS, EditPercBenefICMS, EditVlBenefICMS, EditPercICMSOrig,
                          EditVlICMSOrig, EditVlPrecoFuturo, EditPercMargemFuturo, EditVlMargemFuturo,
                          EditPercMarkupFuturo, EditVlMarkupFuturo, EditPercMargemAtual, EditVlMargemAtual,
                          EditPercMarkupAtual, EditVlMarkupAtual})
        oculto->setVisible(false);
    EditPercCMV->setToolTip(QStringLiteral("Despesas de venda + Impostos"));
    EditPercSTP->setToolTip(QStringLiteral("Soma Total dos Percentuais"));
    EditVlSTP->setToolTip(QStringLiteral("Despesas de Venda + Impostos + Provisões"));

    cbAproveitaCred = marcada(this, "cbAproveitaCred", QStringLiteral("Aproveita Crédito ICMS"));
    cbAproveitaCredPisCofins = marcada(this, "cbAproveitaCredPisCofins", QStringLiteral("Aproveita Crédito Pis/Cofins"));
    cbAproveitaCredIPI = marcada(this, "cbAproveitaCredIPI", QStringLiteral("Aproveita Crédito IPI"));
    cbCalcIBS = marcada(this, "cbCalcIBS", QStringLiteral("IBS"));
    cbCalcCBS = marcada(this, "cbCalcCBS", QStringLiteral("CBS"));
    rgAprValores = new TRadioGroup(this, QStringLiteral("Apresentar valores para STP em relação:"));
    rgAprValores->setObjectName(QStringLiteral("rgAprValores"));
    rgAprValores->SetItems({QStringLiteral("Preço Ideal"), QStringLiteral("Preço Atual")});
    rgAprValores->SetItemIndex(0);
    lbSimulacao = new TLabel(this, QStringLiteral("**** MODO DE SIMULAÇÃO ****"));
    lbSimulacao->setObjectName(QStringLiteral("lbSimulacao"));
    lbSimulacao->setVisible(false);
    const kv::BotoesConfirmacao confirmacao = kv::CriaBotoesConfirmacao(this, &Resultado);
    bbOK = confirmacao.ok;
    BitBtn1 = confirmacao.cancelar;

    auto recalcula = [this] { Recalcula(); };
    const std::pair<TEdit *, TEdit *> entrada[] = {
        {EditPercFreteNFEntrada, EditVlFreteNFEntrada}, {EditPercIPIEntrada, EditVlIPIEntrada},
        {EditPercST, EditVlST}, {EditPercOutrasDespEntrada, EditVlOutrasDespEntrada},
        {EditPercOutrasDespCompra, EditVlOutrasDespCompra}, {EditPercNFDesc, EditVlNFDesc},
        {EditPercCredICMS, EditVlCredICMS}, {EditPercBenefICMS, EditVlBenefICMS},
        {EditPercCredPisCofins, EditVlCredPisCofins}, {EditPercCredIBSMun, EditVlCredIBSMun},
        {EditPercCredIBSUF, EditVlCredIBSUF}, {EditPercCredCBS, EditVlCredCBS}};
    for (const auto &[perc, vl] : entrada)
        m_pares.push_back(std::make_unique<TPercValorEdits>(perc, vl, EditVlCompra, recalcula));
    const std::pair<TEdit *, TEdit *> venda[] = {
        {EditPercComissao, EditVlComissao}, {EditPercFreteSaida, EditVlFreteSaida},
        {EditPercComercial, EditVlComercial}, {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
        {EditPercICMS, EditVlICMS}, {EditPercPis, EditVlPis}, {EditPercCofins, EditVlCofins},
        {EditPercIBSMun, EditVlIBSMun}, {EditPercIBSUF, EditVlIBSUF}, {EditPercCBS, EditVlCBS},
        {EditPercDespFixa, EditVlDespFixa}, {EditPercMargemIdeal, EditVlMargemIdeal}};
    std::vector<TPercValorEdits *> paresCompra;
    for (const auto &par : m_pares)
        paresCompra.push_back(par.get());
    kv::LigaValorCompra(EditVlCompra, paresCompra, recalcula);
    for (const auto &[perc, vl] : venda)
        m_pares.push_back(std::make_unique<TPercValorEdits>(perc, vl, EditVlPrecoIdealMG, recalcula));
    for (TEdit *e : {EditVlPrecoAtual, EditPercIRPJ, EditPercCSLL, EditPercIRPJAtual, EditPercCSLLAtual,
                     EditPIPercIPIVenda, EditPAPercIPIVenda, EditVlPrecoFuturo, EditPercDesc, EditPercAum})
        kv::RecalculaAoSair(e, recalcula);
    for (TCheckBox *c : {cbAproveitaCred, cbAproveitaCredPisCofins, cbAproveitaCredIPI, cbCalcIBS, cbCalcCBS})
        c->OnClick = [this](TObject *) {
            for (TEdit *e : {EditPercIBSMun, EditVlIBSMun, EditPercIBSUF, EditVlIBSUF, EditPIPercIBSMun,
                             EditPIVlIBSMun, EditPIPercIBSUF, EditPIVlIBSUF, EditPAPercIBSMun, EditPAVlIBSMun,
                             EditPAPercIBSUF, EditPAVlIBSUF})
                e->setEnabled(cbCalcIBS->Checked());
            for (TEdit *e : {EditPercCBS, EditVlCBS, EditPIPercCBS, EditPIVlCBS, EditPAPercCBS, EditPAVlCBS})
                e->setEnabled(cbCalcCBS->Checked());
            EditFinalPercCredICMS->setEnabled(cbAproveitaCred->Checked());
            EditFinalVlCredICMS->setEnabled(cbAproveitaCred->Checked());
            EditPercCredPisCofins->setEnabled(cbAproveitaCredPisCofins->Checked());
            EditVlCredPisCofins->setEnabled(cbAproveitaCredPisCofins->Checked());
            EditPercCredIPI->setEnabled(cbAproveitaCredIPI->Checked());
            EditVlCredIPI->setEnabled(cbAproveitaCredIPI->Checked());
            Recalcula();
        };
    rgAprValores->OnClick = [this](TObject *) { Recalcula(); };

    auto *principal = new QVBoxLayout(this);
    principal->addLayout(grade);
    auto *opcoes = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{cbAproveitaCred, cbAproveitaCredPisCofins,
                                                       cbAproveitaCredIPI, cbCalcIBS, cbCalcCBS, rgAprValores})
        opcoes->addWidget(w);
    principal->addLayout(opcoes);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(lbSimulacao);
    botoes->addStretch();
    botoes->addWidget(bbOK);
    botoes->addWidget(BitBtn1);
    principal->addLayout(botoes);
}

TFormPrecoItem::~TFormPrecoItem() = default;

void TFormPrecoItem::DefineSimulacao(bool simulacao)
{
    bbOK->setEnabled(!simulacao);
    lbSimulacao->setVisible(simulacao);
}

void TFormPrecoItem::CarregaUltimaEntrada()
{
    kv::CarregaUltimaEntrada(EditProcod->Text().trimmed().toInt(),
                             {EditUltEntrData, EditUltEntrNFNum, EditUltEntrNFSerie, EditUltEntrNFParCod,
                              EditUltEntrPardes});
}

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
    custo.SetVlCredICMS(ValorEdit(EditFinalVlCredICMS));
    custo.SetVlICMSEfetivo(ValorEdit(EditVlBenefICMS));
    custo.SetVlCredPisCofins(ValorEdit(EditVlCredPisCofins));
    custo.SetVlCredIPI(ValorEdit(EditVlCredIPI));
    kv::PreencheEntradas(custo, {EditVlCompra, EditVlIPIEntrada, EditVlFreteNFEntrada, EditVlOutrasDespEntrada,
                                 EditVlOutrasDespCompra, EditVlNFDesc, EditVlST});
    custo.SetAproveitaCredICMS(cbAproveitaCred->Checked());
    custo.SetAproveitaCredPisCofins(cbAproveitaCredPisCofins->Checked());
    custo.SetAproveitaCredIPI(cbAproveitaCredIPI->Checked());
    const Decimal custoCompra = custo.CustoCompra();
    MostraEdit(EditCustoCompra, custoCompra);
    MostraEdit(EditCustoContabil, custo.CustoContabil());
    MostraEdit(EditPICustoContabil, custo.CustoContabil());

    TPoliticaPreco p;
    // The accounting cost as shown, so rounded to four decimals.
    p.CustoContabil = ValorEdit(EditCustoContabil);
    p.CustoCompra = custoCompra;
    p.DespesasVenda.PercComissao = ValorEdit(EditPercComissao);
    p.DespesasVenda.PercFreteSaida = ValorEdit(EditPercFreteSaida);
    p.DespesasVenda.PercComercial = ValorEdit(EditPercComercial);
    p.DespesasVenda.PercOutrasDespVenda = ValorEdit(EditPercOutrasDespVenda);
    p.Impostos.PercICMS = ValorEdit(EditPercICMS);
    p.Impostos.PercPis = ValorEdit(EditPercPis);
    p.Impostos.PercCofins = ValorEdit(EditPercCofins);
    p.Impostos.PercIPIVenda = ValorEdit(EditPIPercIPIVenda);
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
    p.Previsao.PercIRPJ = ValorEdit(EditPercIRPJ);
    p.Previsao.PercCSLL = ValorEdit(EditPercCSLL);
    p.Previsao.PercDespFixa = ValorEdit(EditPercDespFixa);
    p.MargemIdeal = ValorEdit(EditPercMargemIdeal);
    p.PrecoFuturo = ValorEdit(EditVlPrecoFuturo);
    p.PrecoAtual = ValorEdit(EditVlPrecoAtual);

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

    const bool peloAtual = rgAprValores->ItemIndex() == 1;
    const Decimal r = peloAtual ? atual : ps;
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
    for (const auto &[edit, perc] : sobreR)
        MostraEdit(edit, kv::PercentualDe(perc, r));
    const Decimal compra = ValorEdit(EditVlCompra);
    for (auto [perc, vl] : {std::pair{EditPercCredIBSMun, EditVlCredIBSMun}, std::pair{EditPercCredIBSUF, EditVlCredIBSUF},
                            std::pair{EditPercCredCBS, EditVlCredCBS}})
        MostraEdit(vl, kv::PercentualDe(ValorEdit(perc), compra));
    if (peloAtual) {
        for (TEdit *e : {EditVlIBSMun, EditVlIBSUF, EditVlCredIBSMun, EditVlCredIBSUF})
            MostraEdit(e, Decimal());
        if (!cbCalcCBS->Checked()) {
            MostraEdit(EditVlCBS, Decimal());
            MostraEdit(EditVlCredCBS, Decimal());
        }
    }

    // The ICMS left after the credit.
    const Decimal credito = ValorEdit(EditFinalVlCredICMS);
    const Decimal efetivo = credito.sign() > 0 ? icmsValor - credito : Decimal();
    MostraEdit(EditVlICMSEfet, efetivo);
    kv::MostraPercentual(EditPercICMSEfet, fracao(efetivo, r));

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

    // Under the real-profit regime the income taxes fall on the margin,
    // otherwise on the price.
    const int regime = RetornaValor(QStringLiteral("select coalesce(empregtribcod,1) from emp where empparcod = :0"),
                                    CodigoEmpresa)
                           .toInt();
    const Decimal baseIdeal = regime == 1 ? ValorEdit(EditVlMargemIdeal) : ps;
    const Decimal baseAtual = regime == 1 ? ValorEdit(EditPAVlMargem) : atual;
    const Decimal irpj = kv::PercentualDe(ValorEdit(EditPercIRPJ), baseIdeal);
    const Decimal csll = kv::PercentualDe(ValorEdit(EditPercCSLL), baseIdeal);
    const Decimal irpjAtual = kv::PercentualDe(ValorEdit(EditPercIRPJAtual), baseAtual);
    const Decimal csllAtual = kv::PercentualDe(ValorEdit(EditPercCSLLAtual), baseAtual);
    MostraEdit(EditVlIRPJ, irpj);
    MostraEdit(EditVlCSLL, csll);
    MostraEdit(EditVlIRPJAtual, irpjAtual);
    MostraEdit(EditVlCSLLAtual, csllAtual);

    MostraEdit(EditPICMV, peloAtual ? p.CustoComercialPrecoAtual() : p.CustoComercialPrecoSugerido());
    MostraEdit(EditPIPMZ, peloAtual ? p.CustoTotalPrecoAtual() : p.CustoTotalPrecoSugerido());

    const int livro = EditLPCod->Text().trimmed().toInt();
    const int produto = EditProcod->Text().trimmed().toInt();
    const kv::ValorST stIdeal = kv::RetornaST(CodigoEmpresa, livro, produto, ps, 1);
    const kv::ValorST stAtual = kv::RetornaST(CodigoEmpresa, livro, produto, atual, 1);
    MostraEdit(EditPIVlSTVenda, stIdeal.valor);
    kv::MostraPercentual(EditPIPercSTVenda, stIdeal.aliquota);
    MostraEdit(EditPAVlSTVenda, stAtual.valor);
    kv::MostraPercentual(EditPAPercSTVenda, stAtual.aliquota);
    MostraEdit(EditPIVlPrecoFinal, p.PrecoFinalSugerido() + stIdeal.valor);
    MostraEdit(EditPAVlPrecoFinal, p.PrecoFinalAtual() + stAtual.valor);

    MostraEdit(EditVlDesc, kv::PercentualDe(ValorEdit(EditPercDesc), atual));
    MostraEdit(EditVlAum, kv::PercentualDe(ValorEdit(EditPercAum), atual));

    const Decimal margemFinal = ValorEdit(EditVlMargemIdeal) - irpj - csll;
    MostraEdit(EditVlMargemFinalIdeal, margemFinal);
    kv::MostraPercentual(EditPercMargemFinalIdeal, fracao(margemFinal, ps - irpj - csll));
    const Decimal margemFinalAtual = ValorEdit(EditPAVlMargem) - irpjAtual - csllAtual;
    MostraEdit(EditPAVlMargemFinal, margemFinalAtual);
    kv::MostraPercentual(EditPAPercMargemFinal, fracao(margemFinalAtual, atual - irpjAtual - csllAtual));

    const bool creditoLivre = cbAproveitaCred->Checked() && ValorEdit(EditPercBenefICMS).sign() <= 0;
    EditPercCredICMS->setEnabled(creditoLivre);
    EditVlCredICMS->setEnabled(creditoLivre);
}
