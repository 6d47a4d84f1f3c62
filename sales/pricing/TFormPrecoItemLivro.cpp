#include "sales/pricing/TFormPrecoItemLivro.h"

#include "core/TPoliticaCusto.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/DialogoPreco.h"
#include "sales/pricing/TPercValorEdits.h"
#include "sales/pricing/TPoliticaPrecoVarejo.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using kv::Decimal;

namespace {

using kv::MostraEdit;
using kv::ValorEdit;

// The first pairs are the entry group's, over the purchase value.
constexpr std::size_t paresEntrada = 9;

void alerta(TEdit *e, bool abaixo)
{
    e->setStyleSheet(abaixo ? QStringLiteral("color: red") : QString());
}

} // namespace

TEdit *TFormPrecoItemLivro::novoEdit(const char *nome, bool somenteLeitura)
{
    auto *e = new TEdit(this);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetReadOnly(somenteLeitura);
    return e;
}

TFormPrecoItemLivro::TFormPrecoItemLivro(QWidget *parent) : TForm(parent)
{
    SetCaption(QStringLiteral("Preficificar Item [v19.09.17.01]"));
    setObjectName(QStringLiteral("FormPrecoItemLivro"));
    setWindowFlag(Qt::Window);

    EditProcod = novoEdit("EditProcod", true);
    EditProDes = novoEdit("EditProDes", true);
    EditEmb = novoEdit("EditEmb", true);
    EditUveDes = novoEdit("EditUveDes", true);
    EditLPCod = novoEdit("EditLPCod", true);
    EditLPDes = novoEdit("EditLPDes", true);
    EditLPUF = novoEdit("EditLPUF", true);
    EditUltEntrData = novoEdit("EditUltEntrData", true);
    EditUltEntrNFNum = novoEdit("EditUltEntrNFNum", true);
    EditUltEntrNFSerie = novoEdit("EditUltEntrNFSerie", true);
    EditUltEntrNFParCod = novoEdit("EditUltEntrNFParCod", true);
    EditUltEntrPardes = novoEdit("EditUltEntrPardes", true);

    EditVlCompra = novoEdit("EditVlCompra");
    EditPercFreteNFEntrada = novoEdit("EditPercFreteNFEntrada");
    EditVlFreteNFEntrada = novoEdit("EditVlFreteNFEntrada");
    EditPercIPIEntrada = novoEdit("EditPercIPIEntrada");
    EditVlIPIEntrada = novoEdit("EditVlIPIEntrada");
    EditPercST = novoEdit("EditPercST");
    EditVlST = novoEdit("EditVlST");
    EditPercOutrasDespEntrada = novoEdit("EditPercOutrasDespEntrada");
    EditVlOutrasDespEntrada = novoEdit("EditVlOutrasDespEntrada");
    EditPercOutrasDespCompra = novoEdit("EditPercOutrasDespCompra");
    EditVlOutrasDespCompra = novoEdit("EditVlOutrasDespCompra");
    EditVlOutrasDespCompra->setToolTip(QStringLiteral("Outras Despesas de Fornecedor; ICMS de Importação"));
    EditPercNFDesc = novoEdit("EditPercNFDesc");
    EditVlNFDesc = novoEdit("EditVlNFDesc");
    auto botaoModo = [this](const char *nome) {
        auto *b = new TButton(this, QStringLiteral("%"));
        b->setObjectName(QString::fromLatin1(nome));
        b->OnClick = [this, b](TObject *) {
            b->SetCaption(b->Caption() == QLatin1String("%") ? QStringLiteral("$") : QStringLiteral("%"));
            EditPercCredICMS->setEnabled(cbAproveitaCred->Checked());
            EditVlCredICMS->setEnabled(cbAproveitaCred->Checked());
            EditPercBenefICMS->setEnabled(cbAproveitaCred->Checked());
            EditVlBenefICMS->setEnabled(cbAproveitaCred->Checked());
            EditPercCredPisCofins->setEnabled(cbAproveitaCredPisCofins->Checked());
            EditVlCredPisCofins->setEnabled(cbAproveitaCredPisCofins->Checked());
            Recalcula(PelaMargem);
        };
        return b;
    };
    bbValorFPEFrete = botaoModo("bbValorFPEFrete");
    bbValorFPEIPI = botaoModo("bbValorFPEIPI");
    bbValorFPEST = botaoModo("bbValorFPEST");
    bbValorFPEOutrasDesp = botaoModo("bbValorFPEOutrasDesp");
    bbValorFPEOutrasDespCompra = botaoModo("bbValorFPEOutrasDespCompra");
    EditPercCredICMS = novoEdit("EditPercCredICMS");
    EditVlCredICMS = novoEdit("EditVlCredICMS");
    EditPercBenefICMS = novoEdit("EditPercBenefICMS");
    EditVlBenefICMS = novoEdit("EditVlBenefICMS");
    EditFinalPercCredICMS = novoEdit("EditFinalPercCredICMS", true);
    EditFinalVlCredICMS = novoEdit("EditFinalVlCredICMS", true);
    EditPercCredPisCofins = novoEdit("EditPercCredPisCofins");
    EditVlCredPisCofins = novoEdit("EditVlCredPisCofins");
    cbAproveitaCred = new TCheckBox(this, QStringLiteral("Aproveita Crédito ICMS"));
    cbAproveitaCred->setObjectName(QStringLiteral("cbAproveitaCred"));
    cbAproveitaCred->SetChecked(true);
    cbAproveitaCredPisCofins = new TCheckBox(this, QStringLiteral("Aproveita Crédito Pis/Cofins"));
    cbAproveitaCredPisCofins->setObjectName(QStringLiteral("cbAproveitaCredPisCofins"));
    cbAproveitaCredPisCofins->SetChecked(true);
    EditCustoCompra = novoEdit("EditCustoCompra", true);
    EditCustoContabil = novoEdit("EditCustoContabil", true);

    EditPercICMS = novoEdit("EditPercICMS");
    EditVlICMS = novoEdit("EditVlICMS", true);
    EditPercPis = novoEdit("EditPercPis");
    EditVlPis = novoEdit("EditVlPis", true);
    EditPercCofins = novoEdit("EditPercCofins");
    EditVlCofins = novoEdit("EditVlCofins", true);
    EditPercComissao = novoEdit("EditPercComissao");
    EditVlComissao = novoEdit("EditVlComissao", true);
    EditPercFreteSaida = novoEdit("EditPercFreteSaida");
    EditVlFreteSaida = novoEdit("EditVlFreteSaida", true);
    EditPercComercial = novoEdit("EditPercComercial");
    EditVlComercial = novoEdit("EditVlComercial", true);
    EditPercOutrasDespVenda = novoEdit("EditPercOutrasDespVenda");
    EditVlOutrasDespVenda = novoEdit("EditVlOutrasDespVenda", true);
    EditPercDespFixa = novoEdit("EditPercDespFixa");
    EditVlDespFixa = novoEdit("EditVlDespFixa", true);
    EditPercIRPJ = novoEdit("EditPercIRPJ");
    EditVlIRPJ = novoEdit("EditVlIRPJ", true);
    EditPercCSLL = novoEdit("EditPercCSLL");
    EditVlCSLL = novoEdit("EditVlCSLL", true);
    EditPercSTP = novoEdit("EditPercSTP", true);
    EditVlSTP = novoEdit("EditVlSTP", true);
    rgAprValores = new TRadioGroup(this, QStringLiteral("Apresentar valores para STP em relação:"));
    rgAprValores->setObjectName(QStringLiteral("rgAprValores"));
    rgAprValores->SetItems({QStringLiteral("Preço Ideal"), QStringLiteral("Preço Futuro"), QStringLiteral("Preço Atual")});
    rgAprValores->SetItemIndex(0);

    EditVlPMZ = novoEdit("EditVlPMZ", true);
    EditVlPrecoIdealMG = novoEdit("EditVlPrecoIdealMG", true);
    EditPercMargemIdeal = novoEdit("EditPercMargemIdeal");
    EditVlMargemIdeal = novoEdit("EditVlMargemIdeal", true);
    EditPercMarkupIdeal = novoEdit("EditPercMarkupIdeal");
    EditVlMarkupIdeal = novoEdit("EditVlMarkupIdeal", true);
    EditVlPrecoFuturo = novoEdit("EditVlPrecoFuturo");
    EditPercMarkupFuturo = novoEdit("EditPercMarkupFuturo", true);
    EditVlMarkupFuturo = novoEdit("EditVlMarkupFuturo", true);
    EditPercMargemFuturo = novoEdit("EditPercMargemFuturo", true);
    EditVlMargemFuturo = novoEdit("EditVlMargemFuturo", true);
    EditVlPrecoAtual = novoEdit("EditVlPrecoAtual");
    EditPercMarkupAtual = novoEdit("EditPercMarkupAtual", true);
    EditVlMarkupAtual = novoEdit("EditVlMarkupAtual", true);
    EditPercMargemAtual = novoEdit("EditPercMargemAtual", true);
    EditVlMargemAtual = novoEdit("EditVlMargemAtual", true);
    EditPercDesc = novoEdit("EditPercDesc");
    EditVlDesc = novoEdit("EditVlDesc", true);
    EditPercAum = novoEdit("EditPercAum");
    EditVlAum = novoEdit("EditVlAum", true);

    lbSimulacao = new TLabel(this, QStringLiteral("**** SIMULAÇÃO ****"));
    lbSimulacao->setObjectName(QStringLiteral("lbSimulacao"));
    lbSimulacao->setVisible(false);
    const kv::BotoesConfirmacao confirmacao = kv::CriaBotoesConfirmacao(this, &Resultado);
    bbOK = confirmacao.ok;
    BitBtn1 = confirmacao.cancelar;

    // The pairs: entry costs and credits on the purchase value, sales
    // expenses and margin on the ideal price.
    auto recalcula = [this] { Recalcula(PelaMargem); };
    const std::pair<TEdit *, TEdit *> entrada[] = {
        {EditPercFreteNFEntrada, EditVlFreteNFEntrada}, {EditPercIPIEntrada, EditVlIPIEntrada},
        {EditPercST, EditVlST}, {EditPercOutrasDespEntrada, EditVlOutrasDespEntrada},
        {EditPercOutrasDespCompra, EditVlOutrasDespCompra}, {EditPercNFDesc, EditVlNFDesc},
        {EditPercCredICMS, EditVlCredICMS}, {EditPercBenefICMS, EditVlBenefICMS},
        {EditPercCredPisCofins, EditVlCredPisCofins}};
    for (const auto &[perc, vl] : entrada)
        m_pares.push_back(std::make_unique<TPercValorEdits>(perc, vl, EditVlCompra, recalcula));
    const std::pair<TEdit *, TEdit *> venda[] = {{EditPercComissao, EditVlComissao},
                                                 {EditPercComercial, EditVlComercial},
                                                 {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
                                                 {EditPercMargemIdeal, EditVlMargemIdeal}};
    for (const auto &[perc, vl] : venda)
        m_pares.push_back(std::make_unique<TPercValorEdits>(perc, vl, EditVlPrecoIdealMG, recalcula));

    for (TEdit *e : {EditPercICMS, EditPercPis, EditPercCofins, EditPercFreteSaida, EditPercDespFixa, EditPercIRPJ,
                     EditPercCSLL, EditVlPrecoFuturo, EditVlPrecoAtual, EditPercDesc, EditPercAum})
        liga(e, PelaMargem);
    liga(EditPercMarkupIdeal, PeloMarkup);
    std::vector<TPercValorEdits *> paresCompra;
    for (std::size_t i = 0; i < paresEntrada; ++i)
        paresCompra.push_back(m_pares[i].get());
    kv::LigaValorCompra(EditVlCompra, paresCompra, [this] { Recalcula(PelaMargem); });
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
    rgAprValores->OnClick = [this](TObject *) { Recalcula(PeloMarkup); };

    auto *series = new QBarSeries;
    m_barras = new QBarSet(QStringLiteral("%"));
    *m_barras << 0 << 0 << 0;
    series->append(m_barras);
    auto *grafico = new QChart;
    grafico->addSeries(series);
    grafico->setTitle(QStringLiteral("Distribuição"));
    grafico->legend()->hide();
    auto *vista = new QChartView(grafico, this);
    vista->setObjectName(QStringLiteral("Distribuicao"));
    vista->setMinimumSize(220, 180);

    // Layout: one grid per group, caption then % then value.
    auto grade = [this](const QString &titulo) {
        auto *g = new TGroupBox(this, titulo);
        auto *l = new QGridLayout(g);
        return std::pair{g, l};
    };
    auto linha = [](QGridLayout *l, const QString &rotulo, QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr) {
        const int r = l->rowCount();
        l->addWidget(new QLabel(rotulo), r, 0);
        l->addWidget(a, r, 1);
        if (b)
            l->addWidget(b, r, 2);
        if (c)
            l->addWidget(c, r, 3);
    };
    auto [gProduto, lProduto] = grade(QString());
    linha(lProduto, QStringLiteral("Produto"), EditProcod, EditProDes, EditEmb);
    linha(lProduto, QString(), EditUveDes);
    linha(lProduto, QStringLiteral("Livro"), EditLPCod, EditLPDes, EditLPUF);
    auto [gUltima, lUltima] = grade(QStringLiteral("Dados Última Entrada"));
    linha(lUltima, QString(), EditUltEntrData, EditUltEntrNFNum, EditUltEntrNFSerie);
    linha(lUltima, QString(), EditUltEntrNFParCod, EditUltEntrPardes);
    auto [gEntrada, lEntrada] = grade(QStringLiteral("Custos/Créditos ( Entrada )"));
    linha(lEntrada, QStringLiteral("Valor Compra"), EditVlCompra);
    linha(lEntrada, QStringLiteral("+Frete NF"), EditPercFreteNFEntrada, EditVlFreteNFEntrada, bbValorFPEFrete);
    linha(lEntrada, QStringLiteral("+IPI"), EditPercIPIEntrada, EditVlIPIEntrada, bbValorFPEIPI);
    linha(lEntrada, QStringLiteral("+Substituição"), EditPercST, EditVlST, bbValorFPEST);
    linha(lEntrada, QStringLiteral("+Outras Desp."), EditPercOutrasDespEntrada, EditVlOutrasDespEntrada,
          bbValorFPEOutrasDesp);
    linha(lEntrada, QStringLiteral("+Outras Desp. Compra"), EditPercOutrasDespCompra, EditVlOutrasDespCompra,
          bbValorFPEOutrasDespCompra);
    linha(lEntrada, QStringLiteral("- Desconto"), EditPercNFDesc, EditVlNFDesc);
    linha(lEntrada, QStringLiteral("- Créd ICMS"), EditFinalPercCredICMS, EditFinalVlCredICMS, cbAproveitaCred);
    linha(lEntrada, QStringLiteral("- Créd Pis/Cofins"), EditPercCredPisCofins, EditVlCredPisCofins,
          cbAproveitaCredPisCofins);
    linha(lEntrada, QStringLiteral("Custo Compra"), EditCustoCompra);
    linha(lEntrada, QStringLiteral("Custo Contábil"), EditCustoContabil);
    for (TEdit *oculto : {EditPercCredICMS, EditVlCredICMS, EditPercBenefICMS, EditVlBenefICMS})
        oculto->setVisible(false);
    auto [gVenda, lVenda] = grade(QStringLiteral("Custo de Comercialização"));
    linha(lVenda, QStringLiteral("+ ICMS"), EditPercICMS, EditVlICMS);
    linha(lVenda, QStringLiteral("+ PIS"), EditPercPis, EditVlPis);
    linha(lVenda, QStringLiteral("+ COFINS"), EditPercCofins, EditVlCofins);
    linha(lVenda, QStringLiteral("+ Comissão"), EditPercComissao, EditVlComissao);
    linha(lVenda, QStringLiteral("+ Frete (Livro)"), EditPercFreteSaida, EditVlFreteSaida);
    linha(lVenda, QStringLiteral("+ Comercial"), EditPercComercial, EditVlComercial);
    linha(lVenda, QStringLiteral("+ Outras Desp. Venda"), EditPercOutrasDespVenda, EditVlOutrasDespVenda);
    linha(lVenda, QStringLiteral("+ Desp. Fixa"), EditPercDespFixa, EditVlDespFixa);
    linha(lVenda, QStringLiteral("+ IRPJ"), EditPercIRPJ, EditVlIRPJ);
    linha(lVenda, QStringLiteral("+ CSLL"), EditPercCSLL, EditVlCSLL);
    linha(lVenda, QStringLiteral("STP"), EditPercSTP, EditVlSTP);
    lVenda->addWidget(rgAprValores, lVenda->rowCount(), 0, 1, 3);
    auto [gPrecos, lPrecos] = grade(QStringLiteral("Preços"));
    linha(lPrecos, QStringLiteral("PMZ"), EditVlPMZ);
    linha(lPrecos, QStringLiteral("Preço Ideal"), EditVlPrecoIdealMG);
    linha(lPrecos, QStringLiteral("+ Marg. Ideal"), EditPercMargemIdeal, EditVlMargemIdeal);
    linha(lPrecos, QStringLiteral("+ Mark. Ideal"), EditPercMarkupIdeal, EditVlMarkupIdeal);
    linha(lPrecos, QStringLiteral("Preço Futuro"), EditVlPrecoFuturo);
    linha(lPrecos, QString(), EditPercMarkupFuturo, EditVlMarkupFuturo);
    linha(lPrecos, QString(), EditPercMargemFuturo, EditVlMargemFuturo);
    linha(lPrecos, QStringLiteral("Preço Atual"), EditVlPrecoAtual);
    linha(lPrecos, QString(), EditPercMarkupAtual, EditVlMarkupAtual);
    linha(lPrecos, QString(), EditPercMargemAtual, EditVlMargemAtual);
    linha(lPrecos, QStringLiteral("Desconto"), EditPercDesc, EditVlDesc);
    linha(lPrecos, QStringLiteral("Aumento"), EditPercAum, EditVlAum);

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(gProduto);
    principal->addWidget(gUltima);
    auto *meio = new QHBoxLayout;
    meio->addWidget(gEntrada);
    meio->addWidget(gVenda);
    meio->addWidget(gPrecos);
    meio->addWidget(vista);
    principal->addLayout(meio);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(lbSimulacao);
    botoes->addStretch();
    botoes->addWidget(bbOK);
    botoes->addWidget(BitBtn1);
    principal->addLayout(botoes);
}

TFormPrecoItemLivro::~TFormPrecoItemLivro() = default;

void TFormPrecoItemLivro::liga(TEdit *edit, Condutor condutor)
{
    kv::RecalculaAoSair(edit, [this, condutor] { Recalcula(condutor); });
}

void TFormPrecoItemLivro::DefineSimulacao(bool simulacao)
{
    bbOK->setEnabled(!simulacao);
    lbSimulacao->setVisible(simulacao);
}

void TFormPrecoItemLivro::CarregaUltimaEntrada()
{
    kv::CarregaUltimaEntrada(EditProcod->Text().trimmed().toInt(),
                             {EditUltEntrData, EditUltEntrNFNum, EditUltEntrNFSerie, EditUltEntrNFParCod,
                              EditUltEntrPardes});
}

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
    TPoliticaCusto custo(0, 0);
    custo.SetVlCredICMS(ValorEdit(EditVlCredICMS));
    custo.SetVlICMSEfetivo(ValorEdit(EditVlBenefICMS));
    custo.SetVlCredPisCofins(ValorEdit(EditVlCredPisCofins));
    kv::PreencheEntradas(custo, {EditVlCompra, EditVlIPIEntrada, EditVlFreteNFEntrada, EditVlOutrasDespEntrada,
                                 EditVlOutrasDespCompra, EditVlNFDesc, EditVlST});
    custo.SetAproveitaCredICMS(cbAproveitaCred->Checked());
    custo.SetAproveitaCredPisCofins(cbAproveitaCredPisCofins->Checked());
    const Decimal custoCompra = custo.CustoCompra();
    const Decimal custoContabil = custo.CustoContabil();
    MostraEdit(EditCustoCompra, custoCompra);
    MostraEdit(EditCustoContabil, custoContabil);

    TPoliticaPrecoVarejo p;
    p.CustoContabil = custoContabil;
    p.CustoCompra = custoCompra;
    p.DespesasVenda.PercComissao = ValorEdit(EditPercComissao);
    p.DespesasVenda.PercFreteSaida = ValorEdit(EditPercFreteSaida);
    p.DespesasVenda.PercComercial = ValorEdit(EditPercComercial);
    p.DespesasVenda.PercOutrasDespVenda = ValorEdit(EditPercOutrasDespVenda);
    p.Impostos.PercICMS = ValorEdit(EditPercICMS);
    p.Impostos.PercPis = ValorEdit(EditPercPis);
    p.Impostos.PercCofins = ValorEdit(EditPercCofins);
    p.Previsao.PercIRPJ = ValorEdit(EditPercIRPJ);
    p.Previsao.PercCSLL = ValorEdit(EditPercCSLL);
    p.Previsao.PercDespFixa = ValorEdit(EditPercDespFixa);
    if (condutor == PeloMarkup)
        p.DefinirMarkupIdeal(ValorEdit(EditPercMarkupIdeal));
    else
        p.MargemIdeal = ValorEdit(EditPercMargemIdeal);
    p.PrecoFuturo = ValorEdit(EditVlPrecoFuturo);
    p.PrecoAtual = ValorEdit(EditVlPrecoAtual);

    const Decimal stp = p.PercentualDeducoes();
    const Decimal ideal = p.PrecoSugerido();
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

    const Decimal referencia = rgAprValores->ItemIndex() == 1   ? p.PrecoFuturo
                               : rgAprValores->ItemIndex() == 2 ? p.PrecoAtual
                                                                : ideal;
    const std::pair<TEdit *, Decimal> deducoes[] = {
        {EditVlComissao, p.DespesasVenda.PercComissao}, {EditVlFreteSaida, p.DespesasVenda.PercFreteSaida},
        {EditVlComercial, p.DespesasVenda.PercComercial}, {EditVlOutrasDespVenda, p.DespesasVenda.PercOutrasDespVenda},
        {EditVlICMS, p.Impostos.PercICMS}, {EditVlPis, p.Impostos.PercPis}, {EditVlCofins, p.Impostos.PercCofins},
        {EditVlIRPJ, p.Previsao.PercIRPJ}, {EditVlCSLL, p.Previsao.PercCSLL},
        {EditVlDespFixa, p.Previsao.PercDespFixa}, {EditVlSTP, stp}, {EditVlMargemIdeal, p.MargemIdeal}};
    for (const auto &[edit, perc] : deducoes)
        MostraEdit(edit, kv::PercentualDe(perc, referencia));
    MostraEdit(EditVlDesc, kv::PercentualDe(ValorEdit(EditPercDesc), p.PrecoAtual));
    MostraEdit(EditVlAum, kv::PercentualDe(ValorEdit(EditPercAum), p.PrecoAtual));

    const Decimal markupIdeal = ValorEdit(EditPercMarkupIdeal);
    alerta(EditPercMargemFuturo, p.MargemPrecoFuturo() < p.MargemIdeal);
    alerta(EditPercMargemAtual, p.MargemPrecoAtual() < p.MargemIdeal);
    alerta(EditPercMarkupFuturo, p.MarkupPrecoFuturo() < markupIdeal);
    alerta(EditPercMarkupAtual, p.MarkupPrecoAtual() < markupIdeal);
    alerta(EditVlPrecoFuturo, p.PrecoFuturo < ideal);
    alerta(EditVlPrecoAtual, p.PrecoAtual < ideal);

    m_margem = p.MargemIdeal;
    m_stp = stp;
    m_custo = Decimal(100) - stp - p.MargemIdeal;
    m_barras->replace(0, m_custo.toDouble());
    m_barras->replace(1, m_margem.toDouble());
    m_barras->replace(2, m_stp.toDouble());

    const bool credito = cbAproveitaCred->Checked() && ValorEdit(EditPercBenefICMS).sign() <= 0;
    EditPercCredICMS->setEnabled(credito);
    EditVlCredICMS->setEnabled(credito);
}
