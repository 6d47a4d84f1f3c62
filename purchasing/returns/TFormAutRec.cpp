/*
 * Builds the receiving-authorisation screen and runs its two actions, selecting and printing.
 * Selecting checks invoice number, series and supplier, asks kv::NotasAutorizacao for the matching
 * invoices, keeps them in m_notas and fills the invoice grid, then fills the item grid for the
 * first row. Picking another row refills the items from m_notas with no new query. Any edit to the
 * three key fields calls fechaListas, which empties m_notas and both grids and disables printing,
 * so printing only sees a list selected for the keys now shown.
 */
#include "purchasing/returns/TFormAutRec.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/SaidaImpressao.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/returns/RotinasRetorno.h"

#include <QDir>

// The destructor resets this to null when it names the instance being destroyed.
TFormAutRec *FormAutRec = nullptr;

namespace {

// Converts the UTF-8 caption and forwards to kv::EditRotulado.
TEdit *campoAutRec(QWidget *pai, const char *rotulo, int x, int y, int largura, bool leitura = false)
{
    return kv::EditRotulado(pai, QString::fromUtf8(rotulo), x, y, largura, leitura);
}

// The wait window over one step, closed however the step ends (before any
// message about it is shown).
struct AguardeAutRec {
    explicit AguardeAutRec(int flags) { Aguarde(flags); }
    ~AguardeAutRec() { FechaAguarde(); }
    // Not copyable, so each Aguarde call is matched by exactly one FechaAguarde.
    AguardeAutRec(const AguardeAutRec &) = delete;
    AguardeAutRec &operator=(const AguardeAutRec &) = delete;
};

} // namespace

TFormAutRec::TFormAutRec(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAutRec"));
    SetCaption(QStringLiteral("Autorização de Recebimento de Mercadorias"));
    resize(820, 560);
    PanelTitulo = new TPanel(this, QStringLiteral("Autorização de Recebimento"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecio&nar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    ToolBar1->SetButtonSize(90, 36);
    auto *corpo = new TPanel(this);
    corpo->SetAlign(alClient);
    EditNumero = campoAutRec(corpo, "Nota Fiscal", 8, 4, 90);
    EditSerie = campoAutRec(corpo, "Série", 106, 4, 50);
    EditForn = campoAutRec(corpo, "Fornecedor", 164, 4, 70);
    bbForn = new TBitBtn(corpo, QStringLiteral("..."));
    bbForn->SetBounds(236, 20, 24, 24);
    EditFornDes = campoAutRec(corpo, "", 264, 4, 320, true);
    GridNotas = new TStringGrid(corpo);
    GridNotas->SetBounds(8, 52, 800, 160);
    GridNotas->SetColCount(5);
    GridNotas->SetTitles({QStringLiteral("Nota Fiscal"), QStringLiteral("Série"), QStringLiteral("Lançamento"),
                          QStringLiteral("Código Forn."), QStringLiteral("Descrição")});
    GridItens = new TStringGrid(corpo);
    GridItens->SetBounds(8, 220, 800, 260);
    GridItens->SetColCount(3);
    GridItens->SetTitles({QStringLiteral("Cod. Prod."), QStringLiteral("Descrição"), QStringLiteral("Embalagem")});
    // Links the supplier code edit to its description and the "..." button. The first query
    // resolves a code in :0, and the second searches descriptions matching :0 for the pick list.
    new TCriadorLookup(EditForn, {EditFornDes}, bbForn,
                       ProvedorSQL(QStringLiteral("Select pardes from par join forn on parcod = :0 and parcod = "
                                                  "forparcod Order By pardes"),
                                   QStringLiteral("Select parcod,pardes as Descrição,parcnpjcpf as CNPJ from par join "
                                                  "forn on pardes like :0 and parcod = forparcod Order By pardes")));

    tbSelecionar->OnClick = [this](TObject *) { tbSelecionarClick(); };
    tbImprimir->OnClick = [this](TObject *) { tbImprimirClick(); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(56); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Moving the grid cursor shows the items of the current invoice from the list already in
    // memory.
    GridNotas->OnSelectCell = [this](TObject *) { MostraItens(GridNotas->currentRow()); };
    // Any change to number, series or supplier discards the selected invoices, so printing cannot
    // use results for older keys.
    for (TEdit *e : {EditNumero, EditSerie, EditForn})
        QObject::connect(e, &QLineEdit::textChanged, this, [this] { fechaListas(); });
    SetKeyPreview(true);
    // F1 opens help context 56 and is not passed on. Every other key goes to FormKeyDown.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        if (k == VK_F1)
            Application().HelpContext(56);
        else
            FormKeyDown(s, k, shift);
    };
    // Starts with empty grids and printing disabled.
    fechaListas();
}

TFormAutRec::~TFormAutRec()
{
    if (FormAutRec == this)
        FormAutRec = nullptr;
}

void TFormAutRec::fechaListas()
{
    // m_notas is emptied with the grids so that MostraItens and printing cannot reach stale
    // invoices.
    m_notas.clear();
    GridNotas->SetRowCount(0);
    GridItens->SetRowCount(0);
    tbImprimir->SetEnabled(false);
}

void TFormAutRec::tbSelecionarClick()
{
    bool ok = false;
    // The number must parse as a whole number. For example "12a" sets ok to false and gives the
    // message.
    const int numero = EditNumero->Text().trimmed().toInt(&ok);
    if (EditNumero->Text().trimmed().isEmpty() || !ok) {
        Mensagem(QStringLiteral("Informe o número da nota fiscal."), 8);
        EditNumero->SetFocus();
        return;
    }
    if (EditSerie->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe a série da nota fiscal."), 8);
        EditSerie->SetFocus();
        return;
    }
    const int fornecedor = EditForn->Text().trimmed().toInt(&ok);
    if (EditForn->Text().trimmed().isEmpty() || !ok) {
        Mensagem(QStringLiteral("Informe o fornecedor da nota fiscal."), 8);
        EditForn->SetFocus();
        return;
    }
    // A supplier whose description the lookup did not fill stops here without any message.
    if (EditFornDes->Text().trimmed().isEmpty())
        return;
    try {
        // The wait window closes when this scope ends, including when the query throws.
        const AguardeAutRec aguarde(2);
        // Clearing before the query means a failing query leaves empty grids and printing
        // disabled.
        fechaListas();
        m_notas = kv::NotasAutorizacao(numero, EditSerie->Text().trimmed(), fornecedor, CodigoEmpresa);
        GridNotas->SetRowCount(static_cast<int>(m_notas.size()));
        for (int i = 0; i < m_notas.size(); ++i) {
            const kv::NotaAutorizacao &n = m_notas[i];
            // Cell values follow the order of the grid titles, with the entry date shown as
            // dd/MM/yyyy.
            const QStringList v{QString::number(n.nfnum), n.serie, n.lancamento.toString(QStringLiteral("dd/MM/yyyy")),
                                QString::number(n.fornecedor), n.nomeFornecedor};
            for (int k = 0; k < v.size(); ++k)
                GridNotas->SetCells(k, i, v[k]);
        }
        // -1 is out of range in MostraItens, so an empty result also empties the item grid.
        MostraItens(m_notas.isEmpty() ? -1 : 0);
        tbImprimir->SetEnabled(!m_notas.isEmpty());
    } catch (const std::exception &e) {
        MostrarExcecao(this, e);
    }
}

void TFormAutRec::MostraItens(int linha)
{
    // Any row outside m_notas, such as -1, yields an empty list and clears the grid.
    const QList<kv::ItemAutorizacao> itens =
        linha >= 0 && linha < m_notas.size() ? m_notas[linha].itens : QList<kv::ItemAutorizacao>();
    GridItens->SetRowCount(static_cast<int>(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        GridItens->SetCells(0, i, QString::number(itens[i].produto));
        GridItens->SetCells(1, i, itens[i].descricao);
        GridItens->SetCells(2, i, itens[i].embalagem);
    }
}

void TFormAutRec::tbImprimirClick()
{
    try {
        const QVariant escolha = EscolheImpressora(QString(), QString());
        // A null choice means the printer dialog was cancelled, so nothing is printed.
        if (escolha.isNull())
            return;
        const QVariantList v = escolha.toList();
        // Element 0 of the choice is the port, and element 3 is read below as the copy count.
        const QString porta = v.value(0).toString();
        // Only when the port equals kv::DestinoArquivo does the output go to
        // AutorizacaoRecebimento.txt in the desktop folder. Otherwise the file name passed is
        // empty.
        const QString arquivo = porta == kv::DestinoArquivo
                                    ? QDir(PastaDesktop()).filePath(QStringLiteral("AutorizacaoRecebimento.txt"))
                                    : QString();
        // Printing, selecting and closing are disabled while the job runs.
        for (QWidget *w : std::initializer_list<QWidget *>{tbImprimir, tbSelecionar, tbSair})
            w->setEnabled(false);
        try {
            const AguardeAutRec aguarde(1);
            // A missing or zero copy count becomes 1 through qMax. For example, a choice list of
            // only the port yields 1 copy.
            kv::ImprimeAutorizacaoRecebimento(porta, arquivo, qMax(1, v.value(3).toInt()), m_notas);
        } catch (...) {
            for (QWidget *w : std::initializer_list<QWidget *>{tbImprimir, tbSelecionar, tbSair})
                w->setEnabled(true);
            throw;
        }
        for (QWidget *w : std::initializer_list<QWidget *>{tbImprimir, tbSelecionar, tbSair})
            w->setEnabled(true);
    } catch (const std::exception &e) {
        MostrarExcecao(this, e);
    }
}
