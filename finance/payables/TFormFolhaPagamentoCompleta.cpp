/*
 * Builds the complete payroll screen in code, on the same pattern as the simple one but with no
 * billing lookup. Its grid has 42 columns whose captions come from the display labels of the item
 * query's fields. It never sums the totals itself: the data module reports five totals through
 * OnTotais, and the form only captions them. EstadoCRUD1 state changes repaint the input columns
 * and enable commands, and record changes open the items of the payroll's month and year. The
 * generation service works on the data module itself, and afterwards the payroll is reopened by
 * its code.
 */
#include "finance/payables/TFormFolhaPagamentoCompleta.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "finance/payables/RegrasFolha.h"
#include "finance/payables/TDMFolhaPagamentoCompleta.h"
#include "finance/payables/TServicoGerarFolhaPagamentoCompleta.h"
#include "finance/payables/TelaFolha.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormFolhaPagamentoCompleta *FormFolhaPagamentoCompleta = nullptr;

namespace {

// The grid's columns in order; the item's own values (folhai...) and the
// mark take input while the payroll is edited, the calculated ones never.
const char *const kColunasCompleta[] = {
    "chk", "funempparcod", "funparcod", "pardes", "folhaivlsalario", "folhaivlsalariocivil",
    "folhaivldescansosemanalremunerado", "folhaivlcomissao", "folhaivlsalariofam", "folhaivlgratificacao",
    "folhaivlquinquenio", "folhaiajudacusto", "folhaipercinsalubridade", "vlInsalubridade", "folhaivlhoraextra",
    "folhaivlassiduidade", "folhaivladicionalnoturno", "folhaivlfalta", "folhaipercinss", "vlInss",
    "folhaipercinssempregador", "vlInssEmpregador", "folhaipercvaletransp", "vlValeTransporte",
    "folhaivlvaletranspempregador", "folhaipercvaleref", "vlValeRef", "folhaivlvalerefempregador",
    "folhaipercvalealim", "vlValeAlim", "folhaivlvalealimempregador", "folhaivlmensalidsind", "folhaiadiantsalario",
    "folhaivldescirrf", "folhaivlpensaoalimenticia", "folhaivldependirrf", "folhaipercirrf", "vlIRRF", "salarioLiq",
    "folhaipercfgts", "vlFGTS", "folhaiobs",
};

// A column takes input when it is the mark or one of the item's own folhai fields:
// "folhaipercinss" does, while the calculated "vlInss" and "funempparcod" do not.
bool entradaCompleta(const char *coluna)
{
    return qstrcmp(coluna, "chk") == 0 || qstrncmp(coluna, "folhai", 6) == 0;
}

} // namespace

TFormFolhaPagamentoCompleta::TFormFolhaPagamentoCompleta(QWidget *parent) : TFormCRUDDataSet(parent)
{
    SetName(QStringLiteral("FormFolhaPagamentoCompleta"));
    SetCaption(QStringLiteral("Manutenção de Folhas de Pagamento"));
    resize(1000, 620);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {&tbBuscar, "tbBuscar"}, {&ToolButton3, "tbImprimir"},
                                {nullptr, ""}, {&tbSair, "tbSair"}},
                               56, 36);
    ToolButton3->SetName(QStringLiteral("ToolButton3"));
    ToolButton3->SetCaption(QStringLiteral("Imprimir"));
    tbGerar = kv::BotaoPadrao(ToolBar1, "tbAtualizar");
    tbGerar->SetName(QStringLiteral("tbGerar"));
    tbGerar->SetCaption(QStringLiteral("&Gerar"));
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("FOLHA DE PAGAMENTO [v21.07.15.01]"));

    // Must exist before the column loop, which reads each field's DisplayLabel from QIFolha at
    // once; every name in kColunasCompleta but "chk" must then be a field of that query.
    m_dm = new TDMFolhaPagamentoCompleta(this);
    TDataSource *fonte = &m_dm->DsFolha;
    const auto rotulo = [this](const char *texto, int x) {
        auto *l = new TLabel(this, QString::fromUtf8(texto));
        l->SetBounds(x, 74, 160, 16);
    };
    rotulo("Código", 4);
    DBEditCodigo = kv::EditDoCampo(this, fonte, "DBEditCodigo", "folhacod", 4, 92, 70);
    DBEditCodigo->SetReadOnly(true);
    rotulo("Descrição", 80);
    DBEditDescricao = kv::EditDoCampo(this, fonte, "DBEditDescricao", "folhades", 80, 92, 260);
    rotulo("Mês", 346);
    EditMes = new TEdit(this);
    EditMes->SetName(QStringLiteral("EditMes"));
    EditMes->SetBounds(346, 92, 120, 22);
    EditMes->SetReadOnly(true);
    rotulo("Dt. Venc", 472);
    DBEditDtVenc = kv::EditDoCampo(this, fonte, "DBEditDtVenc", "folhadtvenc", 472, 92, 100);

    DBGridItens = new TDBGrid(this);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(&m_dm->DsIFolha);
    DBGridItens->SetBounds(4, 124, 992, 400);
    for (const char *c : kColunasCompleta) {
        TColumn *col = DBGridItens->AddColumn(QString::fromLatin1(c));
        const TField *f = m_dm->QIFolha.FieldByName(QString::fromLatin1(c));
        col->Title()->SetCaption(qstrcmp(c, "chk") == 0 ? QStringLiteral(" ") : f->DisplayLabel());
        // The mark column is 19 pixels wide, the employee name 200, and every other column 85.
        col->SetWidth(qstrcmp(c, "chk") == 0 ? 19 : (qstrcmp(c, "pardes") == 0 ? 200 : 85));
    }
    // Five labels, laid out three on the first row and two on the second, 22 pixels apart.
    const std::pair<TLabel **, const char *> totais[] = {
        {&LabelTotalSalario, "LabelTotalSalario"},           {&LabelTotalRecebimentos, "LabelTotalRecebimentos"},
        {&LabelTotalDescontos, "LabelTotalDescontos"},       {&LabelTotalAdiantamento, "LabelTotalAdiantamento"},
        {&LabelTotalSalarioLiq, "LabelTotalSalarioLiq"},
    };
    int i = 0;
    for (const auto &[label, nome] : totais) {
        *label = new TLabel(this, QString());
        (*label)->SetName(QString::fromLatin1(nome));
        (*label)->SetBounds(4 + (i % 3) * 330, 532 + (i / 3) * 22, 320, 16);
        ++i;
    }
    // Captions every label with default-constructed totals before the data module reports any.
    MostraTotais({});
    // From here on the labels change whenever the data module calls OnTotais.
    m_dm->OnTotais = [this](const std::array<kv::Decimal, 5> &t) { MostraTotais(t); };

    // Marking works only while the payroll is edited, on a double click, a space in the mark
    // column or a click on the mark column's title.
    DBGridItens->OnDblClick = [this](TObject *) {
        if (Editando())
            kv::AlternaMarcaFolha(m_dm->QIFolha);
    };
    DBGridItens->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ') && DBGridItens->SelectedIndex() == 0 && Editando()) {
            kv::AlternaMarcaFolha(m_dm->QIFolha);
            k = QChar();
        }
    };
    DBGridItens->OnTitleClick = [this](TColumn *c) {
        if (c == DBGridItens->Columns(0) && Editando())
            kv::MarcaTodosFolha(m_dm->QIFolha, c);
    };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

TFormFolhaPagamentoCompleta::~TFormFolhaPagamentoCompleta()
{
    if (FormFolhaPagamentoCompleta == this)
        FormFolhaPagamentoCompleta = nullptr;
}

TDataSource *TFormFolhaPagamentoCompleta::CriarDataSource()
{
    return &m_dm->DsFolha;
}

void TFormFolhaPagamentoCompleta::FormCreate(TObject *Sender)
{
    TFormCRUDDataSet::FormCreate(Sender);
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela) { MudouEstado(); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
    MudouEstado();
}

bool TFormFolhaPagamentoCompleta::Editando() const
{
    return kv::EditandoFolha(m_dm->QFolha);
}

void TFormFolhaPagamentoCompleta::MudouEstado()
{
    const bool editando = Editando();
    // The input columns are chosen by name through entradaCompleta, by grid column index.
    kv::PintaColunasFolha(DBGridItens, editando, [](int c) { return entradaCompleta(kColunasCompleta[c]); });
    // The due date is the only header edit that follows the edit state.
    DBEditDtVenc->setEnabled(editando);
    kv::HabilitaComandosFolha(m_dm->QFolha, tbAlterar, tbExcluir, tbGerar, PodeAlterar, PodeExcluir);
}

// Pairs total i with the fixed label order: salary, receipts, discounts, advance and net salary.
void TFormFolhaPagamentoCompleta::MostraTotais(const std::array<kv::Decimal, 5> &t)
{
    const std::pair<TLabel *, const char *> labels[] = {
        {LabelTotalSalario, "Total Salário: "},           {LabelTotalRecebimentos, "Total Recebimentos: "},
        {LabelTotalDescontos, "Total Descontos: "},       {LabelTotalAdiantamento, "Total Adiantamento: "},
        {LabelTotalSalarioLiq, "Total Salário Líquido: "},
    };
    for (size_t i = 0; i < t.size(); ++i)
        labels[i].first->SetCaption(QString::fromUtf8(labels[i].second) + t[i].format(u"#,##0.00"));
}

void TFormFolhaPagamentoCompleta::EstadoCRUD1aoMudarDeRegistro(TDataSet *folha)
{
    // Skipped while the header is inserted or edited, or when it has no record; the totals here
    // arrive only through OnTotais.
    if (folha->State() != dsBrowse || folha->IsEmpty())
        return;
    m_mes = folha->FieldByName(QStringLiteral("folhames"))->AsInteger();
    EditMes->SetText(kv::NomeMesFolha(m_mes));
    m_dm->AbrirItens(m_mes, folha->FieldByName(QStringLiteral("folhaano"))->AsInteger());
    MudouEstado();
}

void TFormFolhaPagamentoCompleta::tbNovoClick(TObject *)
{
    int mes = 0, ano = 0;
    if (kv::EscolhePeriodoFolha(this, mes, ano))
        NovaFolha(mes, ano);
}

void TFormFolhaPagamentoCompleta::NovaFolha(int mes, int ano)
{
    Controle()->Novo();
    m_mes = mes;
    m_dm->AbrirItens(mes, ano);
    kv::PropoeFolha(m_dm->QFolha, mes, ano);
    EditMes->SetText(kv::NomeMesFolha(mes));
    MudouEstado();
}

void TFormFolhaPagamentoCompleta::tbAlterarClick(TObject *)
{
    Controle()->Alterar();
    MudouEstado();
}

void TFormFolhaPagamentoCompleta::tbGravarClick(TObject *)
{
    if (!kv::GravaFolhaNaTela(m_dm->QFolha, m_mes, [this] { m_dm->Gravar(); }))
        return;
    // Reopening by the saved code and rerunning the record handler reload the month and the items.
    m_dm->AbrirFolha(m_dm->QFolha.FieldByName(QStringLiteral("folhacod"))->AsInteger());
    EstadoCRUD1aoMudarDeRegistro(&m_dm->QFolha);
}

void TFormFolhaPagamentoCompleta::tbExcluirClick(TObject *)
{
    if (!kv::ConfirmaExclusaoFolha(&m_dm->QFolha))
        return;
    // Reopens the header on code 0, closes the items and resets the month and the totals, so no
    // payroll is shown.
    m_dm->AbrirFolha(0);
    m_dm->QIFolha.Close();
    EditMes->Clear();
    m_mes = 0;
    MostraTotais({});
    MudouEstado();
}

void TFormFolhaPagamentoCompleta::tbBuscarClick(TObject *)
{
    kv::BuscaFolha(&m_dm->DsFolha);
}

void TFormFolhaPagamentoCompleta::ToolButton3Click(TObject *)
{
    kv::ImprimeFolha(&m_dm->QFolha, QStringLiteral("th_folha_pagamento_completa"), QStringLiteral("P_FOLHACOD"));
}

void TFormFolhaPagamentoCompleta::tbGerarClick(TObject *)
{
    if (!tbGerar->Enabled())
        return;
    const int codigo = m_dm->QFolha.FieldByName(QStringLiteral("folhacod"))->AsInteger();
    kv::GeraFolhaComProgresso(
        &m_dm->QFolha,
        [this](const std::function<void(const QString &, int)> &progresso) {
            // Unlike the simple payroll, the service receives the data module rather than the
            // payroll code; codigo is kept only for reopening.
            TServicoGerarFolhaPagamentoCompleta servico(m_dm);
            servico.OnMensagem = progresso;
            servico.Gerar();
        },
        [this, codigo] {
            m_dm->AbrirFolha(codigo);
            EstadoCRUD1aoMudarDeRegistro(&m_dm->QFolha);
        });
}
