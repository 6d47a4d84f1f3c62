/*
 * Builds the cash desk's order list: a grid over the CaixaBalcao's order dataset in which only the
 * operation code can be edited. Showing the form loads the card-payment orders. Double-clicking an
 * order with a positive code opens its receipt modally and reloads the list afterwards. Entering
 * the operation column saves its value in m_operacaoGuardada; leaving the column and the space-key
 * search compare against that value to decide whether to validate or update the order, then store
 * the new value as the baseline.
 */
#include "counter/cash_desk/TFormCaixaBalcaoTEF.h"

#include "core/DialogosBusca.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "counter/cash_desk/CabecalhoCaixa.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/TFormCaixaBalcaoRecebTEF.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Cleared by the destructor only while it still points at that instance.
TFormCaixaBalcaoTEF *FormCaixaBalcaoTEF = nullptr;

// Left empty, double-clicking builds a TFormCaixaBalcaoRecebTEF for the current row.
std::function<void(TFormCaixaBalcaoTEF *)> TFormCaixaBalcaoTEF::AbreRecebimento;

namespace {

// The one field name matched by the column setup, the column enter and exit handlers and the key
// handler.
const QString kOperacao = QStringLiteral("opnfcod");

} // namespace

TFormCaixaBalcaoTEF::TFormCaixaBalcaoTEF(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCaixaBalcaoTEF"));
    SetCaption(QStringLiteral("Caixa Balcão"));
    SetKeyPreview(true);
    resize(1000, 600);

    Caixa = std::make_unique<kv::CaixaBalcao>();

    // Fills PanelTitulo and ToolBar1, so it must run before the two buttons are created on
    // ToolBar1.
    kv::CabecalhoCaixa(this, QStringLiteral("CAIXA BALCÃO TEF [V13.10.19.1]"), PanelTitulo, ToolBar1);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    GroupBox1 = new TGroupBox(this, QStringLiteral("Acerto pendente"));
    GroupBox1->SetAlign(alClient);
    auto *rodape = new TPanel(GroupBox1, QString());
    rodape->SetAlign(alBottom);
    rodape->SetHeight(24);
    auto *total = new TLabel(rodape, QStringLiteral("Total Não Efetivado:"));
    total->SetBounds(8, 4, total->sizeHint().width(), 16);
    auto *zero = new TLabel(rodape, QStringLiteral("0"));
    zero->SetBounds(16 + total->Width(), 4, 60, 16);
    DBGridB = new TDBGrid(GroupBox1);
    DBGridB->SetName(QStringLiteral("DBGridB"));
    DBGridB->SetAlign(alClient);
    // Binds to the cash desk's data source, so Caixa has to be created first.
    DBGridB->SetDataSource(&Caixa->DsPV);
    // Field, title and width for each column; titles go through UTF-8 because some carry accents.
    const struct {
        const char *campo, *titulo;
        int largura;
    } colunas[] = {{"cliente", "Cliente", 200},     {"pvcadhorario", "Dt.Lan", 110}, {"pvcod", "Pedido", 70},
                   {"pvvltotal", "Total", 80},      {"pvvltotalate", "Vl.Atendido", 80}, {"cob", "Cob", 40},
                   {"plpg", "Pl.Pg", 100},          {"pvcarcod", "Carreg", 55},      {"pvsta", "Sta", 30},
                   {"opnfcod", "Cód.Op", 60},       {"opnfdes", "Operação", 150},    {"fantasia", "Fantasia", 120},
                   {"rca", "Vendedor", 120},        {"localidade", "Localidade", 100}, {"cidade", "Cidade", 100},
                   {"uf", "UF", 30}};
    for (const auto &c : colunas) {
        TColumn *col = DBGridB->AddColumn(QString::fromLatin1(c.campo));
        col->Title()->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
        // The operation is the only cell meant for typing.
        const bool operacao = col->FieldName() == kOperacao;
        col->SetReadOnly(!operacao);
        if (operacao)
            col->SetColor(clWindow);
    }

    tbSelecionar->OnClick = [this](TObject *) { SelecionaPedidos(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGridB->OnDblClick = [this](TObject *s) { DBGridBDblClick(s); };
    DBGridB->OnColEnter = [this](TObject *s) { DBGridBColEnter(s); };
    DBGridB->OnColExit = [this](TObject *s) { DBGridBColExit(s); };
    DBGridB->OnKeyPress = [this](TObject *s, QChar &k) { DBGridBKeyPress(s, k); };
    DBGridB->OnDrawColumnCell = [this](TObject *s, const QRect &r, int c, TColumn *col, TGridDrawState st) {
        desenhaPedido(s, r, c, col, st);
    };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormCaixaBalcaoTEF::~TFormCaixaBalcaoTEF()
{
    if (FormCaixaBalcaoTEF == this)
        FormCaixaBalcaoTEF = nullptr;
}

void TFormCaixaBalcaoTEF::FormShow(TObject *Sender)
{
    // The base handler and IniciaForm run before the first listing.
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    SelecionaPedidos();
}

void TFormCaixaBalcaoTEF::SelecionaPedidos()
{
    Caixa->SelecionaPedidosCartao();
    kv::FocaSePossivel(DBGridB);
}

void TFormCaixaBalcaoTEF::desenhaPedido(TObject *, const QRect &Rect, int, TColumn *Column, int State)
{
    TDataSet *pv = &Caixa->QueryPV;
    const QString especie =
        pv->ValueAt(DBGridB->DrawingRecNo(), pv->FieldByName(QStringLiteral("opnfesp"))).toString().trimmed();
    // Reads opnfesp of the row being drawn, not the current record, trimmed so that padded values
    // match: "NF" draws green, "CF" blue, anything else black.
    const TColor cor = especie == QLatin1String("NF") ? clGreen : especie == QLatin1String("CF") ? clBlue : clBlack;
    DesenhaCelula(DBGridB, cor, Rect, this, State, Column);
}

void TFormCaixaBalcaoTEF::DBGridBDblClick(TObject *)
{
    TDataSet *pv = &Caixa->QueryPV;
    // An inactive or empty list, or a row whose code is zero or negative, opens nothing.
    if (!pv->Active() || pv->IsEmpty() || pv->FieldByName(QStringLiteral("pvcod"))->AsInteger() <= 0)
        return;
    // The list is rebuilt however the receipt ends.
    try {
        if (AbreRecebimento) {
            AbreRecebimento(this);
        } else {
            std::unique_ptr<TFormCaixaBalcaoRecebTEF> recebimento = std::make_unique<TFormCaixaBalcaoRecebTEF>(
                pv->FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                pv->FieldByName(QStringLiteral("pvempparcod"))->AsInteger(), this);
            // Lets the receipt reload this list after it hands the order to the point-of-sale
            // station.
            recebimento->AtualizaCaixa = [this] { SelecionaPedidos(); };
            recebimento->ShowModal();
        }
    } catch (...) {
        SelecionaPedidos();
        throw;
    }
    SelecionaPedidos();
}

void TFormCaixaBalcaoTEF::DBGridBColEnter(TObject *)
{
    TField *f = DBGridB->SelectedField();
    // Any other column resets the saved value to a null QVariant.
    m_operacaoGuardada = f && f->FieldName() == kOperacao ? f->Value() : QVariant();
}

void TFormCaixaBalcaoTEF::DBGridBColExit(TObject *)
{
    TField *f = DBGridB->SelectedField();
    // Leaving another column, or leaving this one unchanged, validates nothing.
    if (!f || f->FieldName() != kOperacao || f->Value() == m_operacaoGuardada)
        return;
    // An unknown code opens the search list; leaving it without a choice
    // aborts, and the cell keeps its text.
    if (!Caixa->ValidaCelula(kOperacao, m_operacaoGuardada)) {
        if (!LocalizaGrade(DBGridB, {Caixa->QueryPV.FieldByName(QStringLiteral("opnfdes"))},
                           Caixa->RetornaSQLGrade(kOperacao, 2), false, true))
            Abort();
        // Checks the code that the search wrote into the cell; the result of this second check is
        // not tested.
        Caixa->ValidaCelula(kOperacao, m_operacaoGuardada);
    }
    // Becomes the new baseline, so leaving the column again without typing skips validation.
    m_operacaoGuardada = f->Value();
}

void TFormCaixaBalcaoTEF::DBGridBKeyPress(TObject *, QChar &Key)
{
    EnterGrade(DBGridB, Key);
    TField *f = DBGridB->SelectedField();
    if (Key != QLatin1Char(' ') || !f || f->FieldName() != kOperacao)
        return;
    // Cleared so the space is not typed into the cell.
    Key = QChar();
    const QVariant anterior = f->Value();
    LocalizaGrade(DBGridB, {Caixa->QueryPV.FieldByName(QStringLiteral("opnfdes"))},
                  Caixa->RetornaSQLGrade(kOperacao, 2), false, true);
    // Commits the search's pick to the dataset before the order is updated.
    if (Caixa->QueryPV.State() == dsEdit)
        Caixa->QueryPV.Post();
    if (f->Value() != anterior)
        Caixa->AtualizaOperacaoPedido();
    // Keeps the column exit handler from validating the code just chosen here.
    m_operacaoGuardada = f->Value();
}
