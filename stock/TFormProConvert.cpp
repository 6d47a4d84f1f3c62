/*
 * A stock-conversion screen: the user picks a final product that has conversion origins, types a
 * quantity for each origin in a grid, and converts. CarregaProduto loads the final product into
 * m_final and its origins into m_origens, and mostraOrigens mirrors m_origens into the grid. Edits
 * in the quantity column write back to m_origens and refresh the calculated column. defineEstado
 * switches between browsing and editing, and tbGravarClick reads the grid again, asks for
 * confirmation, calls kv::ConverteEstoque and prints the outcome on the result page.
 * FormProConvert points at the open instance until its destructor clears it.
 */
#include "stock/TFormProConvert.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "stock/PerguntasEdicao.h"

#include <QTableWidgetItem>

TFormProConvert *FormProConvert = nullptr;

namespace {

// Grid column indexes: only ColunaQtde is editable, and ColunaCalculada shows what that quantity
// gives through calculado().
constexpr int ColunaQtde = 6;
constexpr int ColunaCalculada = 7;

} // namespace

TFormProConvert::TFormProConvert(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormProConvert"));
    SetCaption(QStringLiteral("Conversão de Estoque"));
    SetKeyPreview(true);
    resize(900, 560);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloConversaoEstoque));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    // The tab bar is hidden, so only the code moves between the entry page and the result page.
    PageControl1->tabBar()->hide();
    TabEntrada = new TTabSheet(PageControl1, QStringLiteral("Entrada"));
    TabResultado = new TTabSheet(PageControl1, QStringLiteral("Resultado"));

    auto *final = new TGroupBox(TabEntrada, QStringLiteral("Produto Final"));
    final->SetAlign(alTop);
    final->SetHeight(70);
    EditPro = kv::LeituraEm(final, "EditPro", "Código", 8, 16, 80);
    bbPro = new TBitBtn(final, QStringLiteral("..."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(90, 31, 26, 24);
    // The search button stays hidden; tbNovo runs the same handler.
    bbPro->setVisible(false);
    EditProDes = kv::LeituraEm(final, "EditProDes", "Descrição", 120, 16, 280);
    EditEmbDes = kv::LeituraEm(final, "EditEmbDes", "Embalagem", 404, 16, 110);
    EditProRef = kv::LeituraEm(final, "EditProRef", "Referência", 518, 16, 100);
    EditEstQtde = kv::LeituraEm(final, "EditEstQtde", "Estoque Atual", 622, 16, 110);
    EditEstCusto = kv::LeituraEm(final, "EditEstCusto", "Custo Atual", 736, 16, 110);
    auto *origens = new TGroupBox(TabEntrada, QStringLiteral("Origens"));
    origens->SetAlign(alClient);
    DBGridProConvert = new TStringGrid(origens);
    DBGridProConvert->SetName(QStringLiteral("DBGridProConvert"));
    DBGridProConvert->SetAlign(alClient);
    DBGridProConvert->SetColCount(8);
    DBGridProConvert->SetTitles({QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("Descrição"),
                                 QStringLiteral("Embalagem"), QStringLiteral("Estoque"),
                                 QStringLiteral("Mult. Conversão"), QStringLiteral("Qtde"),
                                 QStringLiteral("Qtde Calculada")});
    // Changes in any other column, or in rows past the end of m_origens, are ignored.
    QObject::connect(DBGridProConvert, &QTableWidget::cellChanged, this, [this](int linha, int coluna) {
        if (coluna != ColunaQtde || linha >= m_origens.size())
            return;
        // Signals stay blocked while the calculated cell is written, so that write raises no
        // further cellChanged.
        QSignalBlocker b(DBGridProConvert);
        // A quantity that is no number computes nothing; the conversion
        // refuses it.
        if (!kv::TextoNumerico(DBGridProConvert->Cells(ColunaQtde, linha))) {
            DBGridProConvert->SetCells(ColunaCalculada, linha, QString());
            return;
        }
        // Only numeric text reaches m_origens; the calculated cell is then rewritten with four
        // decimals at most.
        m_origens[linha].qtde = TextoParaValor(DBGridProConvert->Cells(ColunaQtde, linha));
        DBGridProConvert->SetCells(ColunaCalculada, linha, m_origens[linha].calculado().format(u"#0.####"));
    });
    RichEdit1 = new TRichEdit(TabResultado);
    RichEdit1->SetName(QStringLiteral("RichEdit1"));
    RichEdit1->SetAlign(alClient);
    RichEdit1->SetReadOnly(true);
    PageControl1->SetActivePage(TabEntrada);

    tbNovo->OnClick = [this](TObject *s) { bbProClick(s); };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Each showing starts in the browse state, with the grid not editable.
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        defineEstado(false);
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k != VK_ESCAPE)
            return;
        // Outside editing, Escape closes the form. While editing, it asks whether to give up; on
        // yes, it returns to browsing and reloads the origins of the same product from the
        // database, dropping the typed quantities.
        if (!m_editando)
            return Close();
        if (kv::DesisteDaOperacao()) {
            defineEstado(false);
            m_origens = kv::OrigensConversao(m_final.produto, CodigoEmpresa);
            mostraOrigens();
        }
    };
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        // caFree asks for the form to be freed once closed; the destructor then resets
        // FormProConvert.
        a = caFree;
    };
}

TFormProConvert::~TFormProConvert()
{
    if (FormProConvert == this)
        FormProConvert = nullptr;
}

void TFormProConvert::defineEstado(bool editando)
{
    // While editing, Novo and Sair are disabled, so the user leaves that state only by saving
    // successfully or by Escape. The grid takes edits only in this state, and mostraOrigens has
    // already made every column except Qtde read-only.
    m_editando = editando;
    tbNovo->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
    tbGravar->SetEnabled(editando);
    DBGridProConvert->setEditTriggers(editando ? QAbstractItemView::AllEditTriggers
                                               : QAbstractItemView::NoEditTriggers);
}

void TFormProConvert::bbProClick(TObject *)
{
    // The search lists only products that appear as a final product in proconvert, with their
    // stock for the current company.
    const QString sql =
        QStringLiteral("select distinct procod as Código,cast(proref as varchar(20)) as Referencia,prodes as "
                       "Descrição, uvedes as Embalagem,estqtde,estcustocompra,estcustoreal from pro join uve on "
                       "uveprocod = procod and uvetipo = 'P' left join marcas on promarcascod = marcascod join est on "
                       "estprocod = procod join proconvert on proconvertprocod = procod where prodes like :0 and "
                       "estempparcod = ")
        + QString::number(CodigoEmpresa) + QStringLiteral(" order by Descrição");
    // If the search is dismissed and EditPro is still empty, there is nothing to load. Otherwise
    // whatever code EditPro holds is loaded.
    if (!LocalizaLivre({EditPro}, {}, sql, false, true, true) && EditPro->Text().isEmpty())
        return;
    bool ok = false;
    // A non-numeric code loads nothing.
    const int produto = EditPro->Text().toInt(&ok);
    if (ok)
        CarregaProduto(produto);
}

void TFormProConvert::CarregaProduto(int produto)
{
    // m_final comes from kv::ProdutoFinalConversao, while reference, stock and cost are read
    // separately from pro and est for the current company.
    m_final = kv::ProdutoFinalConversao(produto, CodigoEmpresa);
    const auto est = AbreConsulta(QStringLiteral("select proref, estqtde, estcustocompra from pro join est on "
                                                 "estprocod = procod and estempparcod = :0 where procod = :1"),
                                  QVariantList{CodigoEmpresa, produto});
    EditPro->SetText(QString::number(produto));
    EditProDes->SetText(m_final.descricao);
    EditEmbDes->SetText(m_final.embalagemDes);
    EditProRef->SetText(est->Fields()[0]->AsString());
    EditEstQtde->SetText(est->Fields()[1]->AsString());
    EditEstCusto->SetText(est->Fields()[2]->AsString());
    // m_origens must be filled before mostraOrigens, which sizes the grid from it.
    m_origens = kv::OrigensConversao(produto, CodigoEmpresa);
    mostraOrigens();
    PageControl1->SetActivePage(TabEntrada);
    defineEstado(true);
}

void TFormProConvert::mostraOrigens()
{
    // Signals are blocked for the whole fill, so the cellChanged handler does not run for each
    // cell written.
    QSignalBlocker b(DBGridProConvert);
    DBGridProConvert->SetRowCount(int(m_origens.size()));
    // Reference and stock of every origin of this final product come from one query and are
    // matched to the origins by product code below. An origin with no matching row shows empty
    // cells, and if several rows match, the last one wins.
    const auto estoques = AbreConsulta(QStringLiteral("select procod, proref, estqtde from pro join est on estprocod = "
                                                      "procod and estempparcod = :0 join proconvert on "
                                                      "proconvertmpprocod = procod where proconvertprocod = :1"),
                                       QVariantList{CodigoEmpresa, m_final.produto});
    for (int i = 0; i < m_origens.size(); ++i) {
        const kv::OrigemConversao &o = m_origens[i];
        QString ref, estoque;
        for (estoques->First(); !estoques->Eof(); estoques->Next())
            if (estoques->Fields()[0]->AsInteger() == o.produto.produto) {
                ref = estoques->Fields()[1]->AsString();
                estoque = estoques->Fields()[2]->AsString();
            }
        // The cell order follows the titles set in the constructor; both quantities use up to four
        // decimals.
        const QString celulas[] = {QString::number(o.produto.produto), ref, o.produto.descricao,
                                   o.produto.embalagemDes, estoque, QString::number(o.mult),
                                   o.qtde.format(u"#0.####"), o.calculado().format(u"#0.####")};
        for (int c = 0; c < 8; ++c) {
            DBGridProConvert->SetCells(c, i, celulas[c]);
            // Every cell except Qtde loses its editable flag, so even in the edit state only
            // quantities change.
            if (c != ColunaQtde)
                if (QTableWidgetItem *item = DBGridProConvert->item(i, c))
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    }
}

void TFormProConvert::tbGravarClick(TObject *)
{
    // Every quantity as the grid shows it: one that is no number is refused
    // before anything is asked or converted.
    for (int linha = 0; linha < m_origens.size(); ++linha) {
        const QString texto = DBGridProConvert->Cells(ColunaQtde, linha);
        // The first non-numeric row is selected and saving stops. Rows before it have already had
        // their quantity copied into m_origens.
        if (!kv::TextoNumerico(texto)) {
            DBGridProConvert->SetRow(linha);
            Mensagem(ValorInvalidoCampo(QStringLiteral("Qtde")), 4);
            return;
        }
        m_origens[linha].qtde = TextoParaValor(texto);
    }
    // Any answer other than 6 returns here without converting.
    if (Mensagem(QStringLiteral("Tem certeza que deseja realizar a conversão de estoque dos produtos listados para o "
                                "produto :")
                     + QString::number(m_final.produto) + QLatin1Char(' ') + m_final.descricao + QLatin1Char(' ')
                     + m_final.embalagemDes + QStringLiteral("?"),
                 16)
        != 6)
        return;
    kv::ResultadoConversao r;
    try {
        // Receives the final product, the origins carrying the quantities just read, the company
        // and the user.
        r = kv::ConverteEstoque(m_final, m_origens, CodigoEmpresa, CodigoUsuario);
    } catch (const kv::BaseException &e) {
        // The typed quantities stay in the grid for correction.
        Mensagem(e.message(), 4);
        return;
    }
    // Only a conversion that did not throw leaves the edit state. Each result line is green when
    // recebeu is set and red otherwise.
    defineEstado(false);
    RichEdit1->Clear();
    for (const kv::LinhaResultado &l : kv::LinhasResultadoConversao(m_final, r))
        RichEdit1->AppendText(l.texto + QLatin1Char('\n'), l.recebeu ? clGreen : clRed);
    PageControl1->SetActivePage(TabResultado);
    Mensagem(QStringLiteral("Conversão executada com sucesso."), 8);
}
