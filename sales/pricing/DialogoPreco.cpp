/*
 * Builds the widgets both pricing dialogs share and the links between them; each dialog then lays
 * them out with the grupo builders and montaJanela, binds its percentage/value pairs and supplies
 * RecalculaPelaMargem. The constructor must run first, because every pair and handler captures
 * edits it creates. ligaParesEntrada must also come before paresEntrada, which only finds pairs
 * already stored in m_pares. The pairs bound here, the purchase value and the mode buttons all end
 * in RecalculaPelaMargem. The preenche helpers copy edit figures into cost and price policies, and
 * alertaPrecos and mostraDistribuicao show the outcome.
 */
#include "sales/pricing/DialogoPreco.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/FormacaoPreco.h"
#include "sales/pricing/TPercValorEdits.h"
#include "sales/pricing/TPoliticaPreco.h"
#include "sales/pricing/TPoliticaPrecoVarejo.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QStackedBarSeries>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace kv {

Decimal ValorEdit(const EditBase *e)
{
    // Every figure the dialogs compute with is read through here, so a text TextoParaValor cannot
    // read never stops a calculation.
    return TextoParaValor(e->Text());
}

void MostraEdit(EditBase *e, const Decimal &v, const char16_t *mascara)
{
    e->SetText(v.format(mascara));
}

void MostraPercentual(EditBase *e, const Decimal &v)
{
    MostraEdit(e, v, u"#,##0.00");
}

void MostraArredondado(EditBase *e, const Decimal &v, int casas)
{
    // Any `casas` other than 2 gets the four-decimal mask, so 3 places would show a trailing zero.
    // With 2 places, 1,005 becomes 1,00 and 1,015 becomes 1,02, because halves go to the even
    // digit.
    MostraEdit(e, v.round(casas, Rounding::HalfEven), casas == 2 ? u"#,##0.00" : u"#,##0.0000");
}

void RecalculaAoSair(EditBase *e, std::function<void()> recalcula)
{
    // Shared by the two handlers below, so exit compares against the text captured by the latest
    // entry; each call gets its own copy.
    auto entrada = std::make_shared<QString>();
    e->OnEnter = [e, entrada](TObject *) {
        *entrada = e->Text();
        EntraCampo(e);
    };
    e->OnExit = [e, entrada, recalcula = std::move(recalcula)](TObject *) {
        SaiCampo(e);
        // Texts are compared, not values, so turning "1,0" into "1,00" still counts as a change
        // and recomputes.
        if (e->Text() != *entrada)
            recalcula();
    };
    e->OnKeyPress = [](TObject *, QChar &key) {
        // Minus sign and period are blanked too, so negative figures and dot decimals cannot be
        // typed into these edits.
        if (!key.isDigit() && key != QLatin1Char(',') && key != QChar(8))
            key = QChar();
    };
}

void DestacaMenor(EditBase *edit, const EditBase *referencia)
{
    // If either text is not a number, the colour is cleared rather than compared. For example, a
    // reference of "10,00" and an edit of "9,50" turn the edit red.
    const bool numeros = TextoNumerico(edit->Text()) && TextoNumerico(referencia->Text());
    edit->setStyleSheet(numeros && ValorEdit(referencia) > ValorEdit(edit) ? QStringLiteral("color: red") : QString());
}

DialogoPreco::DialogoPreco(QWidget *parent, const QString &titulo, const QString &nome, const QString &simulacao,
                           Grafico grafico)
    : TForm(parent)
{
    SetCaption(titulo);
    setObjectName(nome);
    setWindowFlag(Qt::Window);

    // The true flag makes the identification and last-entry edits read-only, so NumerosDigitados
    // skips them.
    EditProcod = novoEdit("EditProcod", true);
    EditProDes = novoEdit("EditProDes", true);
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
    bbValorFPEFrete = botaoModo("bbValorFPEFrete");
    bbValorFPEIPI = botaoModo("bbValorFPEIPI");
    bbValorFPEST = botaoModo("bbValorFPEST");
    bbValorFPEOutrasDesp = botaoModo("bbValorFPEOutrasDesp");
    bbValorFPEOutrasDespCompra = botaoModo("bbValorFPEOutrasDespCompra");
    EditPercCredICMS = novoEdit("EditPercCredICMS");
    EditVlCredICMS = novoEdit("EditVlCredICMS");
    EditPercBenefICMS = novoEdit("EditPercBenefICMS");
    EditVlBenefICMS = novoEdit("EditVlBenefICMS");
    // The final ICMS credit is shown read-only; the hidden pairs below still take part in the
    // calculation and in HabilitaCreditos.
    EditFinalPercCredICMS = novoEdit("EditFinalPercCredICMS", true);
    EditFinalVlCredICMS = novoEdit("EditFinalVlCredICMS", true);
    EditPercCredPisCofins = novoEdit("EditPercCredPisCofins");
    EditVlCredPisCofins = novoEdit("EditVlCredPisCofins");
    // Both credit boxes start checked, so credits count until the user unchecks them.
    cbAproveitaCred = new TCheckBox(this, QStringLiteral("Aproveita Crédito ICMS"));
    cbAproveitaCred->setObjectName(QStringLiteral("cbAproveitaCred"));
    cbAproveitaCred->SetChecked(true);
    cbAproveitaCredPisCofins = new TCheckBox(this, QStringLiteral("Aproveita Crédito Pis/Cofins"));
    cbAproveitaCredPisCofins->setObjectName(QStringLiteral("cbAproveitaCredPisCofins"));
    cbAproveitaCredPisCofins->SetChecked(true);
    EditCustoCompra = novoEdit("EditCustoCompra", true);
    EditCustoContabil = novoEdit("EditCustoContabil", true);
    // Hidden: the dialog shows the final credit the caller worked out.
    for (TEdit *oculto : {EditPercCredICMS, EditVlCredICMS, EditPercBenefICMS, EditVlBenefICMS})
        oculto->setVisible(false);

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
    // STP has no typed percentage; both of its edits are results.
    EditPercSTP = novoEdit("EditPercSTP", true);
    EditVlSTP = novoEdit("EditVlSTP", true);
    // The items are added by ligaTresPrecos; until then ItemIndex selects nothing and
    // precoEscolhido falls back to the ideal price.
    rgAprValores = new TRadioGroup(this, QStringLiteral("Apresentar valores para STP em relação:"));
    rgAprValores->setObjectName(QStringLiteral("rgAprValores"));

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

    lbSimulacao = new TLabel(this, simulacao);
    lbSimulacao->setObjectName(QStringLiteral("lbSimulacao"));
    // Hidden until DefineSimulacao(true) shows it beside the buttons.
    lbSimulacao->setVisible(false);

    bbOK = new TBitBtn(this, QStringLiteral("OK"));
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->OnClick = [this](TObject *) {
        // A non-numeric figure keeps the dialog open with the offending edit focused, and
        // Resultado untouched.
        if (!NumerosDigitados())
            return;
        Resultado = 1;
        Close();
    };
    BitBtn1 = new TBitBtn(this, QStringLiteral("&Cancelar"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->OnClick = [this](TObject *) {
        Resultado = 0;
        Close();
    };
    // Esc asks before dropping what was typed in a simulation, where OK
    // cannot keep it anyway.
    auto digitou = std::make_shared<bool>(false);
    SetKeyPreview(true);
    // Every key other than Esc, arrows and Tab included, marks the dialog as typed in. Where
    // m_teclaConfirma is on, it also sets Resultado to 1 at once, so closing by the frame still
    // confirms.
    OnKeyDown = [this, digitou](TObject *, quint16 &key, TShiftState) {
        if (key != VK_ESCAPE) {
            *digitou = true;
            if (m_teclaConfirma)
                Resultado = 1;
            return;
        }
        // Esc is consumed here so it never reaches the focused edit.
        key = 0;
        // The question is only asked in a simulation (OK disabled) after a key was pressed. Any
        // answer but Yes leaves the dialog open.
        if (!bbOK->isEnabled() && *digitou &&
            Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != mrYes)
            return;
        Resultado = 0;
        Close();
    };
    // Every key press, Esc included, is also handed to TeclaPressionada.
    OnKeyPress = [](TObject *sender, QChar &key) { TeclaPressionada(sender, key); };

    // Without a chart, m_grafico stays null, montaJanela leaves it out, and mostraDistribuicao
    // only stores the figures.
    if (grafico == Grafico::Nenhum)
        return;
    auto *quadro = new QChart;
    if (grafico == Grafico::Barras) {
        auto *series = new QBarSeries;
        m_barras = new QBarSet(QStringLiteral("%"));
        *m_barras << 0 << 0 << 0;
        series->append(m_barras);
        quadro->addSeries(series);
        quadro->legend()->hide();
    } else {
        // One bar, the price, stacked from its three parts.
        auto *series = new QStackedBarSeries;
        // Appended in the order custo, STP, margem, which is the order mostraDistribuicao writes
        // m_pilha[0..2].
        for (const char *parte : {"Custo", "STP", "Margem"}) {
            auto *barra = new QBarSet(QString::fromLatin1(parte));
            *barra << 0;
            series->append(barra);
            m_pilha << barra;
        }
        quadro->addSeries(series);
        auto *eixo = new QBarCategoryAxis;
        eixo->append(QStringLiteral("Preço Atual"));
        quadro->addAxis(eixo, Qt::AlignBottom);
        series->attachAxis(eixo);
    }
    quadro->setTitle(QStringLiteral("Distribuição"));
    // The view belongs to the form; montaJanela places it at the right of the middle row.
    auto *vista = new QChartView(quadro, this);
    vista->setObjectName(QStringLiteral("Distribuicao"));
    vista->setMinimumSize(220, 180);
    m_grafico = vista;
}

TButton *DialogoPreco::botaoModo(const char *nome)
{
    auto *b = new TButton(this, QStringLiteral("%"));
    b->setObjectName(QString::fromLatin1(nome));
    b->OnClick = [this, b](TObject *) {
        // Any caption other than "%" turns back into "%", so the caption itself is the button's
        // only state.
        b->SetCaption(b->Caption() == QLatin1String("%") ? QStringLiteral("$") : QStringLiteral("%"));
        HabilitaCreditos();
        RecalculaPelaMargem();
    };
    return b;
}

DialogoPreco::~DialogoPreco() = default;

bool DialogoPreco::NumerosDigitados()
{
    // Hidden edits are scanned as well, so a bad figure in a hidden pair also blocks OK.
    for (TEdit *e : findChildren<TEdit *>()) {
        if (e->isReadOnly() || TextoNumerico(e->Text()))
            continue;
        Mensagem(QStringLiteral("Valor inválido: \"") + e->Text().trimmed() + QStringLiteral("\"."), 4);
        // A hidden or disabled edit is still reported, but focus cannot be moved to it.
        if (e->isEnabled() && e->isVisible())
            e->SetFocus();
        return false;
    }
    return true;
}

TEdit *DialogoPreco::novoEdit(const char *nome, bool somenteLeitura)
{
    auto *e = new TEdit(this);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetReadOnly(somenteLeitura);
    return e;
}

DialogoPreco::Grupo DialogoPreco::novoGrupo(const QString &titulo)
{
    auto *g = new TGroupBox(this, titulo);
    // The grid is installed as the group box's layout, so callers only add rows to it.
    return {g, new QGridLayout(g)};
}

void DialogoPreco::linha(QGridLayout *grade, const QString &rotulo, std::initializer_list<QWidget *> widgets)
{
    const int r = grade->rowCount();
    grade->addWidget(new QLabel(rotulo), r, 0);
    int c = 1;
    for (QWidget *w : widgets) {
        // A null entry leaves its column empty but still advances the column, so grupoProduto
        // without `extra` keeps the book row aligned below the product row.
        if (w)
            grade->addWidget(w, r, c);
        ++c;
    }
}

QWidget *DialogoPreco::grupoProduto(QWidget *extra)
{
    const Grupo g = novoGrupo(QString());
    linha(g.grade, QStringLiteral("Produto"), {EditProcod, EditProDes, extra});
    // The packaging gets its own uncaptioned row under the product code and description.
    linha(g.grade, QString(), {EditUveDes});
    linha(g.grade, QStringLiteral("Livro"), {EditLPCod, EditLPDes, EditLPUF});
    return g.caixa;
}

QWidget *DialogoPreco::grupoUltimaEntrada()
{
    const Grupo g = novoGrupo(QStringLiteral("Dados Última Entrada"));
    linha(g.grade, QString(), {EditUltEntrData, EditUltEntrNFNum, EditUltEntrNFSerie});
    linha(g.grade, QString(), {EditUltEntrNFParCod, EditUltEntrPardes});
    return g.caixa;
}

DialogoPreco::Grupo DialogoPreco::grupoEntrada()
{
    const Grupo g = novoGrupo(QStringLiteral("Custos/Créditos ( Entrada )"));
    linha(g.grade, QStringLiteral("Valor Compra"), {EditVlCompra});
    linha(g.grade, QStringLiteral("+Frete NF"), {EditPercFreteNFEntrada, EditVlFreteNFEntrada, bbValorFPEFrete});
    linha(g.grade, QStringLiteral("+IPI"), {EditPercIPIEntrada, EditVlIPIEntrada, bbValorFPEIPI});
    linha(g.grade, QStringLiteral("+Substituição"), {EditPercST, EditVlST, bbValorFPEST});
    linha(g.grade, QStringLiteral("+Outras Desp."), {EditPercOutrasDespEntrada, EditVlOutrasDespEntrada,
                                                       bbValorFPEOutrasDesp});
    linha(g.grade, QStringLiteral("+Outras Desp. Compra"),
          {EditPercOutrasDespCompra, EditVlOutrasDespCompra, bbValorFPEOutrasDespCompra});
    linha(g.grade, QStringLiteral("- Desconto"), {EditPercNFDesc, EditVlNFDesc});
    return g;
}

void DialogoPreco::montaJanela(std::initializer_list<QWidget *> topo, std::initializer_list<QWidget *> meio)
{
    // This installs the form's one layout, so each dialog calls it once, after building its
    // groups.
    auto *principal = new QVBoxLayout(this);
    auto *cima = new QHBoxLayout;
    for (QWidget *w : topo)
        cima->addWidget(w);
    principal->addLayout(cima);
    auto *centro = new QHBoxLayout;
    for (QWidget *w : meio)
        centro->addWidget(w, 0, Qt::AlignTop);
    // The chart, when there is one, is always the last widget of the middle row.
    if (m_grafico)
        centro->addWidget(m_grafico);
    principal->addLayout(centro);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(lbSimulacao);
    botoes->addStretch();
    botoes->addWidget(bbOK);
    botoes->addWidget(BitBtn1);
    principal->addLayout(botoes);
}

void DialogoPreco::ligaParesEntrada(std::initializer_list<std::pair<TEdit *, TEdit *>> proprios)
{
    // Every pair bound here recomputes through the dialog's own override.
    auto recalcula = [this] { RecalculaPelaMargem(); };
    const std::pair<TEdit *, TEdit *> entrada[] = {
        {EditPercFreteNFEntrada, EditVlFreteNFEntrada}, {EditPercIPIEntrada, EditVlIPIEntrada},
        {EditPercST, EditVlST}, {EditPercOutrasDespEntrada, EditVlOutrasDespEntrada},
        {EditPercOutrasDespCompra, EditVlOutrasDespCompra}, {EditPercNFDesc, EditVlNFDesc},
        {EditPercCredICMS, EditVlCredICMS}, {EditPercBenefICMS, EditVlBenefICMS},
        {EditPercCredPisCofins, EditVlCredPisCofins}};
    std::vector<TPercValorEdits *> sobreCompra;
    // The nine fixed pairs come first and the dialog's own follow, all with the purchase value as
    // their base and all collected for recalculaSobreCompra.
    auto liga = [&](const std::pair<TEdit *, TEdit *> &par) {
        m_pares.push_back(std::make_unique<TPercValorEdits>(par.first, par.second, EditVlCompra, recalcula));
        sobreCompra.push_back(m_pares.back().get());
    };
    for (const auto &par : entrada)
        liga(par);
    for (const auto &par : proprios)
        liga(par);
    // This takes over the purchase value's enter and exit handlers, replacing any handlers set on
    // it before.
    recalculaSobreCompra(EditVlCompra, std::move(sobreCompra));
}

std::vector<TPercValorEdits *> DialogoPreco::paresEntrada() const
{
    std::vector<TPercValorEdits *> r;
    // Each stored pair is matched against the nine value edits; since the edits are distinct, a
    // pair is added at most once, in m_pares order. Before ligaParesEntrada the result is empty.
    for (const auto &par : m_pares)
        for (TEdit *e : {EditVlFreteNFEntrada, EditVlIPIEntrada, EditVlST, EditVlOutrasDespEntrada,
                         EditVlOutrasDespCompra, EditVlNFDesc, EditVlCredICMS, EditVlBenefICMS, EditVlCredPisCofins})
            if (par->Valor() == e)
                r.push_back(par.get());
    return r;
}

void DialogoPreco::recalculaSobreCompra(TEdit *edit, std::vector<TPercValorEdits *> pares)
{
    auto anterior = std::make_shared<QString>();
    // Assigning OnEnter and OnExit replaces whatever handlers `edit` had.
    edit->OnEnter = [edit, anterior](TObject *) {
        *anterior = edit->Text();
        EntraCampo(edit);
    };
    edit->OnExit = [this, edit, anterior, pares = std::move(pares)](TObject *) {
        SaiCampo(edit);
        if (edit->Text() != *anterior) {
            // The base is always read from EditVlCompra, not from `edit`.
            const Decimal valor = ValorEdit(EditVlCompra);
            for (TPercValorEdits *par : pares)
                MostraEdit(par->Valor(), PercentualDe(ValorEdit(par->Percentual()), valor));
        }
        // Runs even when the text did not change, so leaving the purchase value always refreshes
        // the figures.
        RecalculaPelaMargem();
    };
}

void DialogoPreco::ligaParesVenda(std::initializer_list<std::pair<TEdit *, TEdit *>> pares)
{
    // The base is the read-only ideal price, which the dialog's recalculation writes itself.
    for (const auto &[perc, vl] : pares)
        m_pares.push_back(
            std::make_unique<TPercValorEdits>(perc, vl, EditVlPrecoIdealMG, [this] { RecalculaPelaMargem(); }));
}

void DialogoPreco::ligaTresPrecos()
{
    // The item order matches the indexes in precoEscolhido: 0 ideal, 1 future, 2 current.
    rgAprValores->SetItems({QStringLiteral("Preço Ideal"), QStringLiteral("Preço Futuro"), QStringLiteral("Preço Atual")});
    rgAprValores->SetItemIndex(0);
    // Only the nine fixed entry pairs; these dialogs add none of their own.
    ligaParesEntrada({});
    ligaParesVenda({{EditPercComissao, EditVlComissao},
                    {EditPercComercial, EditVlComercial},
                    {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
                    {EditPercMargemIdeal, EditVlMargemIdeal}});
}

Decimal DialogoPreco::precoEscolhido(const FormacaoPreco &p, const Decimal &ideal) const
{
    switch (rgAprValores->ItemIndex()) {
    case 1:
        return p.PrecoFuturo;
    case 2:
        return p.PrecoAtual;
    // Index 0, and also no selection (-1), returns the ideal price passed in.
    default:
        return ideal;
    }
}

void DialogoPreco::HabilitaCreditos()
{
    const bool icms = cbAproveitaCred->Checked();
    const bool pisCofins = cbAproveitaCredPisCofins->Checked();
    // The ICMS credit and benefit pairs follow one box even though they are hidden; the PIS/COFINS
    // pair follows the other.
    for (TEdit *e : {EditPercCredICMS, EditVlCredICMS, EditPercBenefICMS, EditVlBenefICMS})
        e->setEnabled(icms);
    EditPercCredPisCofins->setEnabled(pisCofins);
    EditVlCredPisCofins->setEnabled(pisCofins);
}

void DialogoPreco::preencheCusto(TPoliticaCusto &custo, const EditBase *creditoICMS, const EditBase *creditoIPI,
                                 const TCheckBox *aproveitaIPI) const
{
    // The common fields first; only the IPI credit value and its box are added.
    preencheCusto(custo, creditoICMS);
    custo.SetVlCredIPI(ValorEdit(creditoIPI));
    custo.SetAproveitaCredIPI(aproveitaIPI->Checked());
}

void DialogoPreco::preencheCusto(TPoliticaCusto &custo, const EditBase *creditoICMS) const
{
    // The ICMS credit comes from whichever edit the caller passes, which can be the final credit
    // edit rather than the hidden pair.
    custo.SetVlCredICMS(ValorEdit(creditoICMS));
    // The benefit value feeds the effective ICMS, not the credit.
    custo.SetVlICMSEfetivo(ValorEdit(EditVlBenefICMS));
    custo.SetVlCredPisCofins(ValorEdit(EditVlCredPisCofins));
    custo.VlCompra = ValorEdit(EditVlCompra);
    custo.VlIPI = ValorEdit(EditVlIPIEntrada);
    custo.VlFrete = ValorEdit(EditVlFreteNFEntrada);
    custo.VlOutrasDesp = ValorEdit(EditVlOutrasDespEntrada);
    custo.VlOutrasDespForn = ValorEdit(EditVlOutrasDespCompra);
    custo.VlDesc = ValorEdit(EditVlNFDesc);
    custo.VlST = ValorEdit(EditVlST);
    custo.SetAproveitaCredICMS(cbAproveitaCred->Checked());
    custo.SetAproveitaCredPisCofins(cbAproveitaCredPisCofins->Checked());
}

template <class Politica>
void DialogoPreco::preencheDeducoes(Politica &p) const
{
    // Everything except the two prices is copied as a percentage; their value edits are not read.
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
    p.PrecoFuturo = ValorEdit(EditVlPrecoFuturo);
    p.PrecoAtual = ValorEdit(EditVlPrecoAtual);
}

// Instantiated here for both policies, so the template definition can stay in this file.
template void DialogoPreco::preencheDeducoes(TPoliticaPreco &) const;

// Only TPoliticaPreco receives the two costs and the ideal margin.
void DialogoPreco::preenchePolitica(TPoliticaPreco &p, const Decimal &custoCompra, const Decimal &custoContabil) const
{
    p.CustoCompra = custoCompra;
    p.CustoContabil = custoContabil;
    preencheDeducoes(p);
    p.MargemIdeal = ValorEdit(EditPercMargemIdeal);
}
template void DialogoPreco::preencheDeducoes(TPoliticaPrecoVarejo &) const;

void DialogoPreco::alerta(EditBase *e, bool abaixo)
{
    // The whole style sheet is replaced, so any other style on the edit is lost; a figure equal to
    // its reference stays black.
    e->setStyleSheet(abaixo ? QStringLiteral("color: red") : QString());
}

void DialogoPreco::alertaPrecos(const FormacaoPreco &p, const Decimal &markupIdeal, const Decimal &precoIdeal)
{
    // Margins are compared with the policy's own ideal margin, while markups and prices use the
    // arguments.
    alerta(EditPercMargemFuturo, p.MargemPrecoFuturo() < p.MargemIdeal);
    alerta(EditPercMargemAtual, p.MargemPrecoAtual() < p.MargemIdeal);
    alerta(EditPercMarkupFuturo, p.MarkupPrecoFuturo() < markupIdeal);
    alerta(EditPercMarkupAtual, p.MarkupPrecoAtual() < markupIdeal);
    alerta(EditVlPrecoFuturo, p.PrecoFuturo < precoIdeal);
    alerta(EditVlPrecoAtual, p.PrecoAtual < precoIdeal);
}

void DialogoPreco::mostraDistribuicao(const Decimal &stp, const Decimal &margem)
{
    // For example, STP 25 and margin 15 give cost 60. The result is passed on unclamped, so shares
    // above 100 draw a negative cost.
    mostraDistribuicao(Decimal(100) - stp - margem, stp, margem);
}

void DialogoPreco::mostraDistribuicao(const Decimal &custo, const Decimal &stp, const Decimal &margem)
{
    // Stored first, so the Distribuicao getters hold the figures even when there is no chart.
    m_margem = margem;
    m_stp = stp;
    m_custo = custo;
    if (m_barras) {
        // The plain bars take cost, margin, STP, while the stacked ones take cost, STP, margin.
        m_barras->replace(0, m_custo.toDouble());
        m_barras->replace(1, m_margem.toDouble());
        m_barras->replace(2, m_stp.toDouble());
    }
    if (m_pilha.size() == 3) {
        m_pilha[0]->replace(0, m_custo.toDouble());
        m_pilha[1]->replace(0, m_stp.toDouble());
        m_pilha[2]->replace(0, m_margem.toDouble());
    }
}

void DialogoPreco::habilitaCreditoICMS()
{
    // The benefit rule: with the box checked, a benefit of 0 enables the pair and a benefit of 3,5
    // disables it. A non-numeric benefit reads as 0.
    const bool credito = cbAproveitaCred->Checked() && ValorEdit(EditPercBenefICMS).sign() <= 0;
    EditPercCredICMS->setEnabled(credito);
    EditVlCredICMS->setEnabled(credito);
}

void DialogoPreco::DefineSimulacao(bool simulacao)
{
    // A disabled OK is also what makes Esc ask before discarding typing.
    bbOK->setEnabled(!simulacao);
    lbSimulacao->setVisible(simulacao);
}

void DialogoPreco::CarregaUltimaEntrada()
{
    // The company and product code are passed as parameters; a product code that is not an integer
    // is sent as 0.
    const QVariantList r =
        RetornaValor(QStringLiteral(R"(select estdtultentr,estqtdeultentr,estnfultentr ,estserieultentr,estforparcodultentr ,estvlnfultentr,pardes from est left join par on parcod = estforparcodultentr where estempparcod = :0 and estprocod = :1)"),
                     QVariantList{CodigoEmpresa, EditProcod->Text().trimmed().toInt()})
            .toList();
    // With no row the method returns without touching the edits, which keep whatever they held.
    if (r.size() < 7)
        return;
    // Quantity and invoice value are fetched but not shown. A supplier missing from par gives an
    // empty name, through the left join.
    EditUltEntrData->SetText(r[0].toDate().toString(QStringLiteral("dd/MM/yyyy")));
    EditUltEntrNFNum->SetText(r[2].toString());
    EditUltEntrNFSerie->SetText(r[3].toString());
    EditUltEntrNFParCod->SetText(r[4].toString());
    EditUltEntrPardes->SetText(r[6].toString());
}

} // namespace kv
