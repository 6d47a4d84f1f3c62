/*
 * Dialog where the logged user changes their own password. The change button finds the user id for
 * LoginUsuario whose stored hash matches the typed current password. It then requires the new
 * password and its confirmation to be equal, and only then rewrites that id's hash. Key preview
 * lets the form turn Enter into a move to the next field.
 */
#include "shell/TFrmAlterarSenha.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"

TFrmAlterarSenha *FrmAlterarSenha = nullptr;

namespace frmalterarsenha {

// Creates a masked edit at row topo and places its label beside it, 4 pixels lower. The
// constructor calls this in its initializer list, so each label must be declared before its edit
// in the header.
TEdit *campoSenha(QWidget *form, TLabel *rotulo, const char *nome, int topo)
{
    auto *edit = new TEdit(form);
    edit->SetName(QLatin1String(nome));
    edit->SetPasswordChar(QLatin1Char('*'));
    edit->SetBounds(150, topo, 160, 24);
    rotulo->SetBounds(16, topo + 4, 130, 16);
    return edit;
}

} // namespace frmalterarsenha

TFrmAlterarSenha::TFrmAlterarSenha(QWidget *parent)
    : TFormBase(parent)
    , Label1(new TLabel(this, QStringLiteral("Senha Atual")))
    , EditSenhaAnt(frmalterarsenha::campoSenha(this, Label1, "EditSenhaAnt", 16))
    , Label2(new TLabel(this, QStringLiteral("Nova Senha")))
    , EditSenhaNova(frmalterarsenha::campoSenha(this, Label2, "EditSenhaNova", 48))
    , Label3(new TLabel(this, QStringLiteral("Confirmar Nova Senha")))
    , EditSenhaConfNova(frmalterarsenha::campoSenha(this, Label3, "EditSenhaConfNova", 80))
    , bbSelAb(new TBitBtn(this, QStringLiteral("Alterar Senha")))
    , BitBtn1(new TBitBtn(this, QStringLiteral("Sair")))
{
    setObjectName(QStringLiteral("FrmAlterarSenha"));
    SetCaption(QStringLiteral("Alterar Senha"));
    setFixedSize(330, 160);
    StatusBar1->SetVisible(false);
    SetKeyPreview(true);
    bbSelAb->SetName(QStringLiteral("bbSelAb"));
    bbSelAb->SetBounds(96, 120, 120, 27);
    BitBtn1->SetName(QStringLiteral("BitBtn1"));
    BitBtn1->SetBounds(224, 120, 86, 27);
    // SelectNext follows this order when Enter is pressed in a field.
    kv::setTabOrder({EditSenhaAnt, EditSenhaNova, EditSenhaConfNova, bbSelAb, BitBtn1});

    OnShow = [this](TObject *s) { FormShow(s); };
    // Passwords keep their letters as typed: only Enter is the form's.
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    bbSelAb->OnClick = [this](TObject *s) { bbSelAbClick(s); };
    BitBtn1->OnClick = [this](TObject *s) { BitBtn1Click(s); };
}

TFrmAlterarSenha::~TFrmAlterarSenha()
{
    // Cleared only when it points at this instance, so destroying any other instance leaves it
    // alone.
    if (FrmAlterarSenha == this)
        FrmAlterarSenha = nullptr;
}

void TFrmAlterarSenha::FormShow(TObject *)
{
    // For 330x160, rect().center() is (164, 79), so a parent window centred at (500, 400) puts the
    // form at (336, 321).
    if (QWidget *principal = parentWidget() ? parentWidget()->window() : nullptr)
        move(principal->geometry().center() - rect().center());
    IniciaForm(this, nullptr);
}

void TFrmAlterarSenha::FormKeyPress(TObject *, QChar &Key)
{
    // 13 is Enter's carriage return; clearing Key keeps it from reaching the edit.
    if (Key == QChar(13)) {
        Key = QChar();
        SelectNext();
    }
}

void TFrmAlterarSenha::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    TeclaForm(nullptr, Key, nullptr, this);
}

void TFrmAlterarSenha::bbSelAbClick(TObject *)
{
    // The hash is computed by the database. A null result converts to 0, which is read as no
    // match.
    const int usuid = RetornaValor(QStringLiteral("select usuid from usu where usulogin=:0 and ususenha=md5(:1)"),
                                   QVariantList{LoginUsuario, EditSenhaAnt->Text()})
                          .toInt();
    if (usuid <= 0) {
        Mensagem(QStringLiteral("Senha atual não confere"), 4);
        return;
    }
    // The comparison is case-sensitive, and two empty fields count as equal and are accepted.
    if (EditSenhaNova->Text() != EditSenhaConfNova->Text()) {
        Mensagem(QStringLiteral("Nova senha não confere com a confirmação"), 4);
        return;
    }
    // Updates by the id found above, so another login with the same hash is untouched; the form
    // stays open afterwards.
    ExecutaSQL(QStringLiteral("update usu set ususenha=md5(:0) where usuid=:1"),
               QVariantList{EditSenhaNova->Text(), usuid});
    Mensagem(QStringLiteral("Senha alterada com sucesso."), 8);
}

void TFrmAlterarSenha::BitBtn1Click(TObject *)
{
    Close();
}
