/*
 * Collects the details of one cheque in a fixed-size modal dialog: a CMC7 line, a bank code with a
 * lookup that fills its name, a due date, agency, account and cheque number. Leaving the CMC7
 * field decodes it with LeCMC7 into bank, agency, account and number. It then runs the bank edit's
 * own exit handler so the bank name is refreshed. FormShow clears Confirmado, OK sets it and ends
 * the modal loop, and Cancel only closes, so the caller reads the edits after ShowModal only when
 * Confirmado is true.
 */
#include "counter/cash_desk/TFormCaixaBalcaoRecebDetTEF.h"

#include "core/Documentos.h"
#include "core/RotinasForm.h"
#include "core/TCriadorLookup.h"
#include "counter/cash_desk/CabecalhoCaixa.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Places a 16-pixel label at (x, y) and a 22-pixel edit just below it at y + 16, both the given
// width. The caption is read as UTF-8 because captions such as "Agência" carry accents, while the
// edit name is plain Latin-1.
TEdit *campoCheque(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura)
{
    auto *l = new TLabel(pai, QString::fromUtf8(rotulo));
    l->SetBounds(x, y, largura, 16);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, largura, 22);
    return e;
}

} // namespace

TFormCaixaBalcaoRecebDetTEF::TFormCaixaBalcaoRecebDetTEF(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormCaixaBalcaoRecebDetTEF"));
    SetCaption(QStringLiteral("Detalhes do Cheque"));
    SetBorderIcons(0);
    SetKeyPreview(true);
    setFixedSize(420, 230);

    PanelTitulo = kv::TituloCaixa(this, QStringLiteral("DETALHES DO CHEQUE [V14.1.13.1]"), 26);
    EditCMC7 = campoCheque(this, "EditCMC7", "CMC7", 8, 32, 404);
    EditBanCod = campoCheque(this, "EditBanCod", "Banco", 8, 76, 50);
    // Bank codes are at most three characters.
    EditBanCod->setMaxLength(3);
    bbBan = new TBitBtn(this, QStringLiteral("..."));
    bbBan->SetName(QStringLiteral("bbBan"));
    bbBan->SetBounds(60, 92, 22, 22);
    // The search button and the read-only name take no focus, so Tab goes from the bank code
    // straight to the due date, as the tab order below sets.
    bbBan->setFocusPolicy(Qt::NoFocus);
    EditBanDes = new TEdit(this);
    EditBanDes->SetName(QStringLiteral("EditBanDes"));
    EditBanDes->SetBounds(86, 92, 220, 22);
    EditBanDes->setReadOnly(true);
    EditBanDes->SetColor(clInfoBk);
    EditBanDes->setFocusPolicy(Qt::NoFocus);
    EditDtVenc = campoCheque(this, "EditDtVenc", "Dt.Venc", 312, 76, 100);
    EditAg = campoCheque(this, "EditAg", "Agência", 8, 120, 80);
    EditCC = campoCheque(this, "EditCC", "Conta", 96, 120, 150);
    EditNum = campoCheque(this, "EditNum", "Nº Cheque", 254, 120, 158);
    bbOk = new TBitBtn(this, QStringLiteral("&OK"));
    bbOk->SetName(QStringLiteral("bbOk"));
    bbOk->SetBounds(236, 190, 84, 28);
    bbCancel = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbCancel->SetName(QStringLiteral("bbCancel"));
    bbCancel->SetBounds(328, 190, 84, 28);
    bbCancel->setFocusPolicy(Qt::NoFocus);
    setTabOrder(EditCMC7, EditBanCod);
    setTabOrder(EditBanCod, EditDtVenc);
    setTabOrder(EditDtVenc, EditAg);
    setTabOrder(EditAg, EditCC);
    setTabOrder(EditCC, EditNum);
    setTabOrder(EditNum, bbOk);

    // Kind 1 fetches the bank name for the typed code into EditBanDes; kind 2 is the search by
    // name that bbBan opens, ordered by name.
    new TCriadorLookup(EditBanCod, {EditBanDes}, bbBan, [](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("Select bandes from ban where bancod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select bancod as Codigo, bandes as Descrição from ban where bandes like :0 order by "
                                 "bandes");
    });
    // These four edits only get the shared enter/exit handling; the CMC7 field uses its own exit
    // handler, which calls SaiCampo itself.
    for (TEdit *e : {EditDtVenc, EditAg, EditCC, EditNum}) {
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    }
    EditCMC7->OnEnter = [](TObject *s) { EntraCampo(s); };
    EditCMC7->OnExit = [this](TObject *s) { EditCMC7Exit(s); };
    bbOk->OnClick = [this](TObject *s) { bbOkClick(s); };
    bbCancel->OnClick = [this](TObject *s) { bbCancelClick(s); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormCaixaBalcaoRecebDetTEF::~TFormCaixaBalcaoRecebDetTEF() = default;

void TFormCaixaBalcaoRecebDetTEF::FormShow(TObject *)
{
    // The instance is reused between payments, so an earlier OK must not count for this showing.
    Confirmado = false;
}

void TFormCaixaBalcaoRecebDetTEF::bbOkClick(TObject *)
{
    Confirmado = true;
    // Setting the modal result is what ends ShowModal for the caller.
    SetModalResult(mrOk);
}

void TFormCaixaBalcaoRecebDetTEF::bbCancelClick(TObject *)
{
    // Confirmado stays false, so the caller ignores whatever was typed.
    Close();
}

void TFormCaixaBalcaoRecebDetTEF::EditCMC7Exit(TObject *Sender)
{
    SaiCampo(Sender);
    // Indices are 0 bank, 1 agency, 2 account and 3 number; the four empty strings let a blank
    // CMC7 line clear the fields.
    QStringList partes{QString(), QString(), QString(), QString()};
    // The decoder raises before any field is touched.
    if (!EditCMC7->Text().trimmed().isEmpty())
        partes = LeCMC7(EditCMC7->Text().trimmed());
    // The code is written before the exit handler runs so the handler looks up the new code, not
    // the old one.
    EditBanCod->SetText(partes[0]);
    // The bank checked as when it is left: its name, or the search.
    if (EditBanCod->OnExit)
        EditBanCod->OnExit(EditBanCod);
    // Agency, number and account are set after the bank check.
    EditAg->SetText(partes[1]);
    EditNum->SetText(partes[3]);
    EditCC->SetText(partes[2]);
}
