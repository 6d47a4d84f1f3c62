/*
 * Builds the simple payroll screen in code: a toolbar, header edits bound to the data module's
 * DsFolha, a grid over the item query QIFolha, six labels for the saved totals and one summary
 * line for the marked rows. The data module owns the queries, and the form reacts to two
 * EstadoCRUD1 events. A state change runs MudouEstado, which repaints the input columns and
 * enables the commands. A record change runs EstadoCRUD1aoMudarDeRegistro, which opens the items
 * of the payroll's month and year and refreshes both kinds of totals. Marking rows, the percentage
 * adjustment and each posted item all end in MostraTotaisMarcados, and FormCreate must run before
 * any of these events reach the form.
 */
#include "finance/payables/TFormFolhaPagamento.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "finance/payables/RegrasFolha.h"
#include "finance/payables/TDMFolhaPagamento.h"
#include "finance/payables/TServicoGerarFolhaPagamento.h"
#include "finance/payables/TelaFolha.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/pricing/FiltrosPreco.h"

TFormFolhaPagamento *FormFolhaPagamento = nullptr;

namespace {

using kv::Decimal;

// The grid's columns; those that take input while the payroll is edited
// are marked.
struct ColunaFolha {
    // campo is the item query's field name and titulo is the grid caption.
    const char *campo, *titulo;
    int largura;
    // True for a column that is painted and treated as input while the payroll is edited;
    // MudouEstado and AjustePercentual read it by column index.
    bool entrada;
};
// The grid's columns are added in this order, so an array index equals a grid column index. Index
// 0 must stay the mark column, because the key, title and percentage handlers test for column 0.
const ColunaFolha kColunasFolha[] = {
    {"chk", " ", 19, true},
    {"funparcod", "Código", 55, false},
    {"pardes", "Funcionário", 200, false},
    {"funfolhasalario", "Salário Base", 90, true},
    {"funfolhaadicional", "Adicional Fixo", 90, true},
    {"funfolhaajudacusto", "Adicional Variável", 100, true},
    {"funfolhadesconto", "Desconto", 80, true},
    {"adiantsalario", "Adiantamentos", 90, true},
    {"salarioLiq", "Salário Liq.", 90, false},
    {"folhaiobs", "Observação", 200, false},
};

// The amount columns that the totals of the marked rows sum, with the
// caption each total starts with.
const std::pair<const char *, const char *> kTotaisFolha[] = {
    {"funfolhasalario", "Total Salário: "},        {"funfolhaadicional", "Total Adicional: "},
    {"funfolhaajudacusto", "Total Ajuda de Custo: "}, {"funfolhadesconto", "Total Desconto: "},
    {"adiantsalario", "Total Adiantamento: "},    {"salarioLiq", "Total Salário Líquido: "},
};

// Renders an amount with grouped thousands and exactly two decimals; both kinds of totals use it.
QString formataFolha(const Decimal &v)
{
    return v.format(u"#,##0.00");
}

} // namespace

TFormFolhaPagamento::TFormFolhaPagamento(QWidget *parent) : TFormCRUDDataSet(parent)
{
    SetName(QStringLiteral("FormFolhaPagamento"));
    SetCaption(QStringLiteral("Manutenção de Folhas de Pagamento"));
    resize(1000, 620);
    // Each entry's pointer member is filled with the button created under that name.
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
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("FOLHA DE PAGAMENTO [v18.03.17.01]"));

    // Created before any control, because the edits, the grid and the AfterPost hook below all
    // reach into its data sources and queries.
    m_dm = new TDMFolhaPagamento(this);
    TDataSource *fonte = &m_dm->DsFolha;
    const auto rotulo = [this](const char *texto, int x, int y) {
        auto *l = new TLabel(this, QString::fromUtf8(texto));
        l->SetBounds(x, y, 160, 16);
    };
    // Places every header edit on the row at y 92, under its label at y 74.
    const auto edit = [&](const char *nome, const char *campo, int x, int largura) {
        auto *e = kv::EditDoCampo(this, fonte, nome, campo, x, 92, largura);
        return e;
    };
    rotulo("Código", 4, 74);
    DBEditCodigo = edit("DBEditCodigo", "folhacod", 4, 70);
    DBEditCodigo->SetReadOnly(true);
    rotulo("Descrição", 80, 74);
    DBEditDescricao = edit("DBEditDescricao", "folhades", 80, 260);
    rotulo("Mês", 346, 74);
    EditMes = new TEdit(this);
    EditMes->SetName(QStringLiteral("EditMes"));
    EditMes->SetBounds(346, 92, 120, 22);
    EditMes->SetReadOnly(true);
    rotulo("Dt. Venc", 472, 74);
    DBEditDtVenc = edit("DBEditDtVenc", "folhadtvenc", 472, 100);
    rotulo("Cobrança", 578, 74);
    DBEditCobranca = edit("DBEditCobranca", "folhatccod", 578, 50);
    bbCobranca = new TButton(this, QStringLiteral("..."));
    bbCobranca->SetName(QStringLiteral("bbCobranca"));
    bbCobranca->SetBounds(630, 92, 24, 22);
    EditCobranca = new TEdit(this);
    EditCobranca->SetName(QStringLiteral("EditCobranca"));
    EditCobranca->SetBounds(656, 92, 220, 22);
    EditCobranca->SetReadOnly(true);
    // Typing a code into DBEditCobranca fills EditCobranca with the tc description by code, and
    // the "..." button searches tc by description; :0 takes the typed value.
    LookupCobranca = new TCriadorLookup(
        DBEditCobranca, {EditCobranca}, bbCobranca,
        kv::ProvedorFixo(QStringLiteral("select tcdes from tc where tccod = :0"),
                         QStringLiteral("select tccod, tcdes from tc where tcdes like :0 order by tcdes")));
    DBGridItens = new TDBGrid(this);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(&m_dm->DsIFolha);
    DBGridItens->SetBounds(4, 124, 992, 380);
    // Adding the columns in array order keeps the grid and kColunasFolha aligned by index.
    for (const ColunaFolha &c : kColunasFolha) {
        TColumn *col = DBGridItens->AddColumn(QString::fromLatin1(c.campo));
        col->Title()->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
    }
    LabelMarcados = new TLabel(this, QString());
    LabelMarcados->SetName(QStringLiteral("LabelMarcados"));
    LabelMarcados->SetBounds(4, 508, 990, 16);
    // Must list the labels in kTotaisFolha order, since each label starts with that entry's
    // caption.
    TLabel **totais[] = {&LabelTotalSalario, &LabelTotalAdicional, &LabelTotalAjuda,
                         &LabelTotalDesconto, &LabelTotalAdiantamento, &LabelTotalSalarioLiq};
    int i = 0;
    for (TLabel **l : totais) {
        *l = new TLabel(this, QString::fromUtf8(kTotaisFolha[i].second));
        (*l)->SetBounds(4 + (i % 3) * 330, 532 + (i / 3) * 22, 320, 16);
        ++i;
    }
    LabelTotalSalario->SetName(QStringLiteral("LabelTotalSalario"));
    LabelTotalAdicional->SetName(QStringLiteral("LabelTotalAdicional"));
    LabelTotalAjuda->SetName(QStringLiteral("LabelTotalAjuda"));
    LabelTotalDesconto->SetName(QStringLiteral("LabelTotalDesconto"));
    LabelTotalAdiantamento->SetName(QStringLiteral("LabelTotalAdiantamento"));
    LabelTotalSalarioLiq->SetName(QStringLiteral("LabelTotalSalarioLiq"));

    // A value typed in the grid changes the totals of the marked rows; the
    // commands that change every row count once at their end.
    m_dm->QIFolha.AfterPost = [this](TDataSet *d) {
        if (!d->ControlsDisabled())
            MostraTotaisMarcados();
    };
    DBGridItens->OnDblClick = [this](TObject *) { AlternaMarca(); };
    // A space on the mark column toggles the mark, and clearing k keeps the grid from also taking
    // the space as typed input.
    DBGridItens->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ') && DBGridItens->SelectedIndex() == 0) {
            AlternaMarca();
            k = QChar();
        }
    };
    DBGridItens->OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // VK_F1 + 1 is the F2 key; setting k to 0 consumes it.
        if (k == VK_F1 + 1) {
            AjustePercentual();
            k = 0;
        }
    };
    // MarcaTodos ignores every column title but the mark column's.
    DBGridItens->OnTitleClick = [this](TColumn *c) { MarcaTodos(c); };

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

// Clears the global only when it points at this instance, so a different instance stored there
// stays reachable.
TFormFolhaPagamento::~TFormFolhaPagamento()
{
    if (FormFolhaPagamento == this)
        FormFolhaPagamento = nullptr;
}

// Tells the CRUD base which data source its navigation and state handling drive: the payroll
// header.
TDataSource *TFormFolhaPagamento::CriarDataSource()
{
    return &m_dm->DsFolha;
}

void TFormFolhaPagamento::FormCreate(TObject *Sender)
{
    // The base must run first, because it prepares EstadoCRUD1 before the hooks are attached.
    TFormCRUDDataSet::FormCreate(Sender);
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela) { MudouEstado(); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
    // Called once by hand so the columns and buttons match the initial state before any state
    // event arrives.
    MudouEstado();
}

bool TFormFolhaPagamento::Editando() const
{
    return kv::EditandoFolha(m_dm->QFolha);
}

void TFormFolhaPagamento::MudouEstado()
{
    const bool editando = Editando();
    // The predicate gets a grid column index and answers from kColunasFolha at the same index.
    kv::PintaColunasFolha(DBGridItens, editando, [](int c) { return kColunasFolha[c].entrada; });
    // Only the due date, the billing code and its lookup button follow the edit state here.
    for (QWidget *w : {static_cast<QWidget *>(DBEditDtVenc), static_cast<QWidget *>(DBEditCobranca),
                       static_cast<QWidget *>(bbCobranca)})
        w->setEnabled(editando);
    kv::HabilitaComandosFolha(m_dm->QFolha, tbAlterar, tbExcluir, tbGerar, PodeAlterar, PodeExcluir);
}

// Runs only for a header at rest with a record, so an insert or an edit in progress never reloads
// the items under it.
void TFormFolhaPagamento::EstadoCRUD1aoMudarDeRegistro(TDataSet *folha)
{
    if (folha->State() != dsBrowse || folha->IsEmpty())
        return;
    const int codigo = folha->FieldByName(QStringLiteral("folhacod"))->AsInteger();
    // The left join keeps the payroll row when its folhatccod matches no tc row.
    EditCobranca->SetText(
        RetornaValor(QStringLiteral("Select tcdes from folha left join tc on tccod = folhatccod where folhacod = :0 "),
                     codigo)
            .toString());
    // Kept for the save, which receives the month code from the form.
    m_mes = folha->FieldByName(QStringLiteral("folhames"))->AsInteger();
    EditMes->SetText(kv::NomeMesFolha(m_mes));
    // The items must be open before the marked totals, which read QIFolha row by row.
    m_dm->AbrirItens(m_mes, folha->FieldByName(QStringLiteral("folhaano"))->AsInteger());
    MostraTotaisGravados();
    MostraTotaisMarcados();
    MudouEstado();
}

void TFormFolhaPagamento::MostraTotaisGravados()
{
    const auto t = m_dm->TotaisGravados();
    TLabel *labels[] = {LabelTotalSalario,  LabelTotalAdicional,    LabelTotalAjuda,
                        LabelTotalDesconto, LabelTotalAdiantamento, LabelTotalSalarioLiq};
    for (size_t i = 0; i < 6; ++i)
        labels[i]->SetCaption(QString::fromUtf8(kTotaisFolha[i].second) + formataFolha(t[i]));
}

// Shows the count of rows whose chk is exactly "X" and, for each column of kTotaisFolha, the sum
// over those rows. With a closed query the loop never runs, so the line reads "Marcados: 0" with
// every sum at zero.
void TFormFolhaPagamento::MostraTotaisMarcados()
{
    TQuery &q = m_dm->QIFolha;
    Decimal somas[6];
    int marcados = 0;
    // Rows are read by position from 1 to RecordCount.
    for (int r = 1; q.Active() && r <= q.RecordCount(); ++r) {
        if (q.ValueAt(r, q.FieldByName(QStringLiteral("chk"))).toString() != QLatin1String("X"))
            continue;
        ++marcados;
        for (size_t i = 0; i < 6; ++i) {
            Decimal v;
            Decimal::fromVariant(q.ValueAt(r, q.FieldByName(QString::fromLatin1(kTotaisFolha[i].first))), &v);
            somas[i] += v;
        }
    }
    QStringList partes{QStringLiteral("Marcados: ") + QString::number(marcados)};
    for (size_t i = 0; i < 6; ++i)
        partes << QString::fromUtf8(kTotaisFolha[i].second).trimmed() + QLatin1Char(' ') + formataFolha(somas[i]);
    LabelMarcados->SetCaption(partes.join(QStringLiteral("   ")));
}

void TFormFolhaPagamento::tbNovoClick(TObject *)
{
    // Both stay 0 and nothing happens unless a period is chosen.
    int mes = 0, ano = 0;
    if (kv::EscolhePeriodoFolha(this, mes, ano))
        NovaFolha(mes, ano);
}

void TFormFolhaPagamento::NovaFolha(int mes, int ano)
{
    // The header goes into insert first, so the proposal can fill its fields; the items of the
    // chosen month and year are opened before it.
    Controle()->Novo();
    m_mes = mes;
    m_dm->AbrirItens(mes, ano);
    kv::PropoeFolha(m_dm->QFolha, mes, ano);
    EditMes->SetText(kv::NomeMesFolha(mes));
    // A new payroll has no billing type yet, so the old description is cleared.
    EditCobranca->Clear();
    MostraTotaisMarcados();
    MudouEstado();
}

void TFormFolhaPagamento::tbAlterarClick(TObject *)
{
    Controle()->Alterar();
    MudouEstado();
}

void TFormFolhaPagamento::tbGravarClick(TObject *)
{
    // When the save through the screen fails or is refused, the form stays as it is.
    if (!kv::GravaFolhaNaTela(m_dm->QFolha, m_mes, [this] { m_dm->Gravar(); }))
        return;
    // Reopening by the saved code and rerunning the record handler reloads the month, the items
    // and both kinds of totals from the database.
    m_dm->AbrirFolha(m_dm->QFolha.FieldByName(QStringLiteral("folhacod"))->AsInteger());
    EstadoCRUD1aoMudarDeRegistro(&m_dm->QFolha);
}

void TFormFolhaPagamento::tbExcluirClick(TObject *)
{
    if (!kv::ConfirmaExclusaoFolha(&m_dm->QFolha))
        return;
    // After a confirmed deletion the header is reopened on code 0 and the items are closed, so no
    // payroll is shown and m_mes goes back to 0.
    m_dm->AbrirFolha(0);
    m_dm->QIFolha.Close();
    EditMes->Clear();
    EditCobranca->Clear();
    m_mes = 0;
    MudouEstado();
}

void TFormFolhaPagamento::tbBuscarClick(TObject *)
{
    kv::BuscaFolha(&m_dm->DsFolha);
}

void TFormFolhaPagamento::ToolButton3Click(TObject *)
{
    // The report name and the name of its parameter for the payroll code.
    kv::ImprimeFolha(&m_dm->QFolha, QStringLiteral("th_folha_pagamento"), QStringLiteral("P_FCOD"));
}

void TFormFolhaPagamento::tbGerarClick(TObject *)
{
    // Returns at once while the command is disabled.
    if (!tbGerar->Enabled())
        return;
    // Read before generating, so the same payroll can be reopened afterwards.
    const int codigo = m_dm->QFolha.FieldByName(QStringLiteral("folhacod"))->AsInteger();
    kv::GeraFolhaComProgresso(
        &m_dm->QFolha,
        [codigo](const std::function<void(const QString &, int)> &progresso) {
            TServicoGerarFolhaPagamento servico(codigo);
            servico.OnMensagem = progresso;
            servico.Gerar();
        },
        [this, codigo] {
            m_dm->AbrirFolha(codigo);
            EstadoCRUD1aoMudarDeRegistro(&m_dm->QFolha);
        });
}

void TFormFolhaPagamento::AlternaMarca()
{
    // Marks change only while the payroll is edited; the totals are recounted right after.
    if (!Editando())
        return;
    kv::AlternaMarcaFolha(m_dm->QIFolha);
    MostraTotaisMarcados();
}

void TFormFolhaPagamento::MarcaTodos(TColumn *coluna)
{
    if (coluna != DBGridItens->Columns(0) || !Editando())
        return;
    kv::MarcaTodosFolha(m_dm->QIFolha, coluna);
    MostraTotaisMarcados();
}

void TFormFolhaPagamento::AjustePercentual()
{
    // Runs only while editing and with the items open.
    if (!Editando() || !m_dm->QIFolha.Active())
        return;
    const int c = DBGridItens->SelectedIndex();
    // Only input columns qualify, and the mark column is refused as well, though it takes input,
    // because a percentage means nothing there.
    if (c < 0 || c >= int(std::size(kColunasFolha)) || !kColunasFolha[c].entrada || c == 0)
        return;
    TColumn *coluna = DBGridItens->Columns(c);
    QString valor;
    if (!kv::PerguntaTexto(QStringLiteral("Ajuste em percentual"),
                       QStringLiteral("Informe o valor do ajuste em percentual para o campo ")
                           + coluna->Title()->Caption() + QLatin1Char('.'),
                       valor))
        return;
    // A percentage that is no number adjusts nothing (an empty one is 0).
    if (!kv::TextoNumerico(valor)) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("Ajuste em percentual")), 4);
        return;
    }
    // For example, 10 typed on "Salário Base" becomes AjustarPercentual("funfolhasalario", 10),
    // applied by the data module, after which the marked totals are recounted.
    const Decimal p = TextoParaValor(valor);
    m_dm->AjustarPercentual(QString::fromLatin1(kColunasFolha[c].campo), p);
    MostraTotaisMarcados();
}
