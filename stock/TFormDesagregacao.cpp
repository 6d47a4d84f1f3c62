/*
 * Builds the disaggregation screen around three read-only queries chained master to detail:
 * scrolling the invoice list reopens that invoice's items, and scrolling an item reopens its cuts
 * for the current invoice. Invoices are marked by their nfcod in m_marcadas, toggled by
 * double-click or Space. tbLiberarClick hands the marked codes still present in the list to
 * kv::DesagregaNotas, then reloads everything through tbSelecionarClick, which also drops the
 * marks. Escape and closing both look at the marks, so pending marks are either run, discarded or
 * keep the form open as the user answers.
 */
#include "stock/TFormDesagregacao.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "registers/RotinasCadastros.h"
#include "stock/Desagregacao.h"
#include "stock/PerguntasEdicao.h"

// Cleared by the destructor only when it still points to the instance being destroyed.
TFormDesagregacao *FormDesagregacao = nullptr;

TFormDesagregacao::TFormDesagregacao(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormDesagregacao"));
    SetCaption(QStringLiteral("Desagregação"));
    SetKeyPreview(true);
    resize(980, 640);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbLiberar = new TToolButton(ToolBar1, QStringLiteral("tbLiberar"), QStringLiteral("&Liberar"),
                                QStringLiteral("Libera Produtos Bloqueados"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloDesagregacao));

    kv::PreparaConsultaLeitura(QueryFornNF, DsFornNF, "QueryFornNF", QString::fromLatin1(kv::SqlNotasDesagregacao));
    kv::PreparaConsultaLeitura(QNFI, DsNFI, "QNFI", QString::fromLatin1(kv::SqlItensDesagregacao));
    kv::PreparaConsultaLeitura(QueryProCorte, DsProCorte, "QueryProCorte",
                               QString::fromLatin1(kv::SqlCortesDesagregacao));

    auto *notas = new TGroupBox(this, QStringLiteral("Notas Fiscais"));
    notas->SetAlign(alTop);
    notas->SetHeight(220);
    DBGridFornNF = kv::GradeEm(notas, "DBGridFornNF", &DsFornNF, 8, 18, 960, 190,
                               {{"check", " "}, {"nfdtemi", "Dt.Emissão"}, {"nfcod", "Cód.NF"}, {"nfnum", "Núm.NF"},
                                {"nfserie", "Série.NF"}, {"parcod", "Cód.Forn"}, {"parfan", "Fornecedor"},
                                {"vl", "Valor"}, {"opnf", "Operação"}, {"qtitemnf", "Qt.Itens.NF"},
                                {"qtitem", "Qt.Itens.Desag"}});
    auto *itens = new TGroupBox(this, QStringLiteral("Ítens da Nota"));
    itens->SetAlign(alTop);
    itens->SetHeight(200);
    DBGridItens = kv::GradeEm(itens, "DBGridItens", &DsNFI, 8, 18, 960, 170,
                              {{"proref", "Referência"}, {"nfiprocod", "Código"}, {"prodes", "Descrição"},
                               {"uvedes", "Embalagem"}, {"nfiqtde", "Qtde"}, {"nfiuvemult", "Mult."},
                               {"nfivlunit", "Vl.Unit."}, {"estcustocompra", "Custo Compra"},
                               {"custofuturo", "Custo Futuro"}, {"estcustoreal", "Custo Real"},
                               {"qtitem", "Cortes"}});
    auto *cortes = new TGroupBox(this, QStringLiteral("Cortes"));
    cortes->SetAlign(alClient);
    DBGrid1 = kv::GradeEm(cortes, "DBGrid1", &DsProCorte, 8, 18, 960, 150,
                          {{"procod", "Código"}, {"prodes", "Descrição"}, {"nfiqtde", "Qt.Entrada"},
                           {"procortepercdesag", "%.Desag"}, {"qtde", "Qt.Desag"}, {"custocompra", "Custo.Compra"},
                           {"custoreal", "Custo.Real"}});

    // Items are closed before the empty check, so an empty invoice list leaves the items grid
    // empty instead of showing the previous invoice's items; parameter 0 is the invoice code.
    QueryFornNF.AfterScroll = [this](TDataSet *d) {
        QNFI.Close();
        if (d->IsEmpty())
            return;
        QNFI.Params[0].SetAsInteger(d->FieldByName(QStringLiteral("nfcod"))->AsInteger());
        AbreTabela(&QNFI);
    };
    // Cuts need two keys in this order: parameter 0 is the invoice code read from the master
    // query's current row, parameter 1 is the item's product code from this row.
    QNFI.AfterScroll = [this](TDataSet *d) {
        QueryProCorte.Close();
        if (d->IsEmpty())
            return;
        QueryProCorte.Params[0].SetAsInteger(QueryFornNF.FieldByName(QStringLiteral("nfcod"))->AsInteger());
        QueryProCorte.Params[1].SetAsInteger(d->FieldByName(QStringLiteral("nfiprocod"))->AsInteger());
        AbreTabela(&QueryProCorte);
    };
    DBGridFornNF->OnDblClick = [this](TObject *) { AlternaMarca(); };
    DBGridFornNF->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' '))
            AlternaMarca();
    };

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbLiberar->OnClick = [this](TObject *s) { tbLiberarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // The invoice list is loaded right after IniciaForm, so the user never sees an empty screen on
    // opening.
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        tbSelecionarClick(nullptr);
    };
    // Escape with no marks just closes; with marks, a confirmed withdrawal closes the invoice list
    // and drops the marks, but the list is not reopened here.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k != VK_ESCAPE)
            return;
        if (m_marcadas.isEmpty())
            return Close();
        if (kv::DesisteDaOperacao()) {
            QueryFornNF.Close();
            m_marcadas.clear();
            tbLiberar->SetEnabled(false);
            tbSair->SetEnabled(true);
        }
    };
    // Only pending marks trigger the question; the first callback runs the disaggregation, and
    // podeFechar is passed by reference so the helper decides whether closing goes ahead.
    OnCloseQuery = [this](TObject *, bool &podeFechar) {
        if (!m_marcadas.isEmpty())
            kv::PerguntaAoFechar(
                podeFechar, [this] { tbLiberarClick(nullptr); }, [] { return true; },
                QStringLiteral("Deseja atualizar o estoque dos produtos antes de sair?"));
    };
    OnClose = [this](TObject *, TCloseAction &a) {
        QueryFornNF.Close();
        FechaForm(this, nullptr);
        // caFree deletes the form, and the destructor then resets FormDesagregacao.
        a = caFree;
    };
}

TFormDesagregacao::~TFormDesagregacao()
{
    if (FormDesagregacao == this)
        FormDesagregacao = nullptr;
}

void TFormDesagregacao::AlternaMarca()
{
    if (!QueryFornNF.Active() || QueryFornNF.IsEmpty())
        return;
    const int nota = QueryFornNF.FieldByName(QStringLiteral("nfcod"))->AsInteger();
    // QSet::remove returns whether the code was present, so one call both unmarks and detects
    // absence: with marks {10}, current 10 leaves {}, current 12 gives {10, 12}.
    if (!m_marcadas.remove(nota))
        m_marcadas.insert(nota);
    // Forces a repaint so the grid shows the new mark state at once.
    DBGridFornNF->viewport()->update();
}

void TFormDesagregacao::tbSelecionarClick(TObject *)
{
    // Marks are dropped before reloading because the new list need not hold the same invoices.
    m_marcadas.clear();
    QueryFornNF.Close();
    AbreTabela(&QueryFornNF);
    // Liberar is only usable when the list has at least one invoice.
    tbLiberar->SetEnabled(!QueryFornNF.IsEmpty());
}

void TFormDesagregacao::tbLiberarClick(TObject *)
{
    QList<int> notas;
    // Walking the rows keeps the list's order in notas and ignores marks for invoices no longer
    // listed; the Active test makes a closed query yield nothing.
    for (QueryFornNF.First(); QueryFornNF.Active() && !QueryFornNF.Eof(); QueryFornNF.Next()) {
        const int nota = QueryFornNF.FieldByName(QStringLiteral("nfcod"))->AsInteger();
        if (m_marcadas.contains(nota))
            notas << nota;
    }
    if (notas.isEmpty()) {
        Mensagem(QStringLiteral("Marque as entradas que serão desagregadas."), 4);
        return;
    }
    // feitas is filled by reference; if the user declines, it stays 0 and the flow still reports 0
    // and reloads, which discards the marks.
    int feitas = 0;
    if (Mensagem(QStringLiteral("Deseja realmente desagregar as notas?"), 16) == 6) {
        // Exit stays disabled while the run lasts.
        tbSair->SetEnabled(false);
        try {
            kv::DesagregaNotas(notas, FuncionarioUsuario().toInt(), feitas);
        } catch (const kv::BaseException &e) {
            // Each invoice stands alone: the ones before the failing one stay
            // done.
            tbSair->SetEnabled(true);
            // Returns without reloading, so the grids and marks stay as they were for the user to
            // retry.
            Mensagem(e.message(), 4);
            return;
        }
    }
    Mensagem(QStringLiteral("Notas desagregadas: ") + QString::number(feitas), 8);
    // Detail queries are closed before the master, then the list is reselected from scratch.
    QueryProCorte.Close();
    QNFI.Close();
    QueryFornNF.Close();
    tbLiberar->SetEnabled(false);
    tbSair->SetEnabled(true);
    tbSelecionarClick(nullptr);
}
