/*
 * Builds the barcode counting screen around a kv::ContagemCodigoBarras member that holds the count
 * and signals changes through OnMudou, so mostra refreshes the count number, the item count and
 * which of Iniciar or Finalizar shows. Leaving the barcode field looks the code up and keeps the
 * result in m_leitura, filling the read-only product fields or painting them as not found. Enter
 * in the quantity field passes the barcode text, m_leitura and the quantity text to IncluiItem.
 * FormShow resumes through Retoma, and closing offers to finish an open count first.
 */
#include "stock/TFormHoneyWell.h"

#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormHoneyWell *FormHoneyWell = nullptr;

namespace {

// EditQtKeyPress compares the description against this same constant to block storing a failed
// reading, so the text shown and the text tested must stay one value.
const QString kNaoLocalizado = QStringLiteral("PRODUTO NAO LOCALIZADO");
constexpr TColor kVermelhoEscuro = 0x000080;

// The label is only created for a non-empty caption; the edit sits 16 pixels below the given y, so
// "Produto" at y 84 puts the label at 84 and the edit at 100, 24 high.
TEdit *campo(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura, bool leitura)
{
    if (*rotulo)
        kv::RotuloEm(pai, rotulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, largura, 24);
    e->SetReadOnly(leitura);
    return e;
}

} // namespace

TFormHoneyWell::TFormHoneyWell(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormHoneyWell"));
    SetCaption(QStringLiteral("HoneyWell - [v15.01.19.01]"));
    SetKeyPreview(true);
    resize(560, 330);

    LabelNum = new TLabel(this, QStringLiteral("Nº: "));
    LabelNum->SetName(QStringLiteral("LabelNum"));
    LabelNum->SetBounds(8, 8, 220, 20);
    LabelNumItens = new TLabel(this, QStringLiteral("Nº Itens: "));
    LabelNumItens->SetName(QStringLiteral("LabelNumItens"));
    LabelNumItens->SetBounds(240, 8, 220, 20);
    EditCodBar = campo(this, "EditCodBar", "Cód.Barra", 8, 36, 300, false);
    EditQt = campo(this, "EditQt", "Qtde", 320, 36, 100, false);
    EditProDes = campo(this, "EditProDes", "Produto", 8, 84, 530, true);
    // Second description line under the product field, with no label of its own.
    EditProCompl = campo(this, "EditProCompl", "", 8, 110, 530, true);
    EditEmb = campo(this, "EditEmb", "Embalgem", 8, 160, 260, true);
    EditUn = campo(this, "EditUn", "Un", 280, 160, 80, true);
    EditMult = campo(this, "EditMult", "Mult", 372, 160, 100, true);
    // Hidden fields keeping the product and packaging codes of the last reading.
    EditProCod = new TEdit(this);
    EditProCod->SetName(QStringLiteral("EditProCod"));
    EditProCod->setVisible(false);
    EditUVECod = new TEdit(this);
    EditUVECod->SetName(QStringLiteral("EditUVECod"));
    EditUVECod->setVisible(false);
    bbIniciar = new TButton(this, QStringLiteral("&Iniciar"));
    bbIniciar->SetName(QStringLiteral("bbIniciar"));
    bbIniciar->SetBounds(8, 230, 130, 34);
    bbFinalizar = new TButton(this, QStringLiteral("&Finalizar"));
    bbFinalizar->SetName(QStringLiteral("bbFinalizar"));
    bbFinalizar->SetBounds(150, 230, 130, 34);
    bbFinalizar->setVisible(false);
    kv::setTabOrder({EditCodBar, EditQt});

    // Every change in the count's state refreshes the labels and buttons through mostra.
    Contagem.OnMudou = [this] { mostra(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
    bbIniciar->OnClick = [this](TObject *s) { bbIniciarClick(s); };
    bbFinalizar->OnClick = [this](TObject *s) { bbFinalizarClick(s); };
    EditCodBar->OnChange = [this](TObject *s) { EditCodBarChange(s); };
    EditCodBar->OnExit = [this](TObject *s) { EditCodBarExit(s); };
    EditQt->OnEnter = [this](TObject *s) { EditQtEnter(s); };
    EditQt->OnExit = [](TObject *s) { SaiCampo(s); };
    EditQt->OnKeyPress = [this](TObject *s, QChar &k) { EditQtKeyPress(s, k); };
}

TFormHoneyWell::~TFormHoneyWell()
{
    if (FormHoneyWell == this)
        FormHoneyWell = nullptr;
}

void TFormHoneyWell::FormShow(TObject *)
{
    // Retoma runs after IniciaForm has set the form up with the count's data source.
    IniciaForm(this, &Contagem.DsContagem);
    Contagem.Retoma();
    EditCodBar->setFocus();
}

void TFormHoneyWell::mostra()
{
    LabelNum->SetCaption(QStringLiteral("Nº: ") + QString::number(Contagem.Contagem()));
    LabelNumItens->SetCaption(QStringLiteral("Nº Itens: ") + QString::number(Contagem.Itens()));
    // Exactly one of the two buttons is visible, depending on whether a count is open.
    bbIniciar->setVisible(!Contagem.Aberta());
    bbFinalizar->setVisible(Contagem.Aberta());
}

void TFormHoneyWell::coresDescricao(bool localizado)
{
    for (TEdit *e : {EditProDes, EditProCompl}) {
        // Not found paints both description lines dark red with white text; found restores the
        // window's default colors.
        e->SetColor(localizado ? clWindow : kVermelhoEscuro);
        e->Font()->SetColor(localizado ? clWindowText : clWhite);
    }
}

void TFormHoneyWell::bbIniciarClick(TObject *)
{
    // Every field, hidden codes included, is cleared so nothing from a previous reading shows in
    // the new count.
    Contagem.Inicia();
    for (TEdit *e : {EditCodBar, EditQt, EditProDes, EditProCompl, EditEmb, EditUn, EditMult, EditProCod, EditUVECod})
        e->Clear();
    EditCodBar->setFocus();
}

void TFormHoneyWell::EditCodBarChange(TObject *)
{
    // Emptying the barcode restores the normal colors, so the red warning lasts only until the
    // field is cleared.
    if (EditCodBar->Text().isEmpty())
        coresDescricao(true);
}

void TFormHoneyWell::EditCodBarExit(TObject *)
{
    // An empty barcode leaves the previous reading's fields and m_leitura untouched.
    if (EditCodBar->Text().isEmpty())
        return;
    m_leitura = kv::ContagemCodigoBarras::LeCodigo(EditCodBar->Text());
    if (m_leitura.encontrado) {
        EditProCod->SetText(QString::number(m_leitura.procod));
        EditProDes->SetText(m_leitura.prodes);
        EditProCompl->SetText(m_leitura.complemento);
        EditUVECod->SetText(QString::number(m_leitura.uvecod));
        EditEmb->SetText(m_leitura.uvedes);
        EditUn->SetText(m_leitura.uveun);
        // The multiplier is shown with a comma decimal, so 2.5 appears as 2,5.
        EditMult->SetText(m_leitura.uvemult.toString().replace(QLatin1Char('.'), QLatin1Char(',')));
        coresDescricao(true);
    } else {
        for (TEdit *e : {EditProCod, EditUVECod, EditEmb, EditUn, EditMult})
            e->Clear();
        EditProDes->SetText(kNaoLocalizado);
        EditProCompl->SetText(QStringLiteral("CONTAGEM NAO PERMITIDA"));
        coresDescricao(false);
        // Selecting the bad code lets the next scan overwrite it.
        EditCodBar->SelectAll();
    }
}

void TFormHoneyWell::EditQtEnter(TObject *)
{
    // Defaults to 1 so a scan followed by Enter counts one unit; the selection makes typed digits
    // replace it.
    if (EditQt->Text().isEmpty())
        EditQt->SetText(QStringLiteral("1"));
    EditQt->SelectAll();
}

void TFormHoneyWell::EditQtKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(VK_RETURN)) {
        SoNumero(Key);
        return;
    }
    // Enter is swallowed so it goes no further once handled here.
    Key = QChar();
    // Nothing is stored without a barcode, with a not-found reading or with no open count.
    if (EditCodBar->Text().isEmpty() || EditProDes->Text() == kNaoLocalizado || !Contagem.Aberta())
        return;
    try {
        Contagem.IncluiItem(EditCodBar->Text(), m_leitura, EditQt->Text());
    } catch (const kv::EValorInvalido &e) {
        // Nothing stored; the reading stays as typed to be corrected.
        Mensagem(e.message(), 4);
        EditQt->setFocus();
        return;
    }
    // On success both fields clear and focus returns to the barcode for the next scan.
    EditCodBar->Clear();
    EditQt->Clear();
    EditCodBar->setFocus();
}

void TFormHoneyWell::bbFinalizarClick(TObject *)
{
    // Focus returns to the barcode whether the count was finished or not.
    if (Mensagem(QStringLiteral("Deseja finalizar contagem?"), 16) == 6)
        finaliza();
    EditCodBar->setFocus();
}

bool TFormHoneyWell::finaliza()
{
    // Looks for at least one stored reading under the open count's number.
    if (ExisteRegistro(QStringLiteral("select contagicontagcod from contagemi where contagicontagcod=:0"),
                       Contagem.Contagem())) {
        Contagem.Finaliza();
        Mensagem(QStringLiteral("Contagem finalizada com sucesso."), 8);
        return true;
    }
    // Declining to cancel returns false, which FormClose uses to keep the form open.
    if (Mensagem(QStringLiteral("Contagem não pode ser finalizada sem itens. Deseja CANCELAR contagem?"), 16) != 6)
        return false;
    Contagem.Cancela();
    Mensagem(QStringLiteral("Contagem cancelada com sucesso."), 8);
    return true;
}

void TFormHoneyWell::FormClose(TObject *, TCloseAction &Action)
{
    // Closing is stopped only when a count is open, the user asks to finish it and finaliza
    // returns false; declining to finish closes and leaves the count open.
    if (Contagem.Aberta() && Mensagem(QStringLiteral("Deseja finalizar contagem antes de sair?"), 16) == 6
        && !finaliza()) {
        Action = caNone;
        return;
    }
    FechaForm(this, &Contagem.QueryContagem);
    Action = caFree;
}

void TFormHoneyWell::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    TeclaForm(nullptr, Key, nullptr, this);
}

void TFormHoneyWell::FormKeyPress(TObject *Sender, QChar &Key)
{
    // The quantity field keeps its Enter: it stores the reading.
    if (ActiveControl() == EditQt)
        return;
    TeclaPressionada(Sender, Key);
}
