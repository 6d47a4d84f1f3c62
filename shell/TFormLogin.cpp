/*
 * Builds the frameless login window with a company list, login and password edits, two Caps Lock
 * warning labels and a support icon, and routes every form and control event to its handler
 * through lambdas set in the constructor. On show the form centers itself, refreshes the warning
 * and lists the companies read through the given database, selecting the one remembered in the
 * registry. On close the chosen company's code goes into the session and back into the registry.
 * Enter moves from login to password and from password to acceptance, which only sets the modal
 * result; Escape or "Sair" closes the form.
 */
#include "shell/TFormLogin.h"

#include "core/RotinasEstacao.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "platform/db/TQuery.h"
#include "shell/Login.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QUrl>

QString TFormLogin::EnderecoSuporte = QStringLiteral("https://www.kelvora.com.br/suporte");
// Replaceable at run time; Image1Click checks it first, so an empty function makes the icon do
// nothing.
std::function<void(const QUrl &)> TFormLogin::AbreEndereco = [](const QUrl &url) {
    QDesktopServices::openUrl(url);
};

TFormLogin::TFormLogin(TDatabase &db, kv::SessaoUsuario &sessao, QWidget *parent)
    : TForm(parent)
    , ComboEmp(new TComboBox(this))
    , EditUsuario(new TEdit(this))
    , EditSenha(new TEdit(this))
    , spEntrar(new TSpeedButton(this, QStringLiteral("Entrar")))
    , spSair(new TSpeedButton(this, QStringLiteral("Sair")))
    , LabelCapsLock(new TLabel(this, QStringLiteral("A tecla CAPS LOCK está ativada. Isso pode fazer")))
    , LabelCapsLock2(new TLabel(this, QStringLiteral("com que você digite a senha incorretamente")))
    , Image1(new TLabel(this))
    , m_db(db)
    , m_sessao(sessao)
{
    setObjectName(QStringLiteral("FormLogin"));
    SetCaption(QStringLiteral("Kelvora - Sistema Integrado de Gestão"));
    setWindowFlag(Qt::FramelessWindowHint);
    SetColor(clWhite);
    // Key preview lets FormKeyDown and FormKeyUp see keys before the focused control, so Escape
    // works from any field and the warning is rechecked on every key release.
    SetKeyPreview(true);
    setFixedSize(360, 250);

    ComboEmp->SetName(QStringLiteral("ComboEmp"));
    ComboEmp->SetStyle(csDropDownList);
    ComboEmp->SetBounds(40, 40, 280, 24);
    EditUsuario->SetName(QStringLiteral("EditUsuario"));
    EditUsuario->SetHint(QStringLiteral("Usuário:"));
    EditUsuario->setPlaceholderText(EditUsuario->Hint());
    EditUsuario->SetBounds(40, 76, 280, 24);
    EditSenha->SetName(QStringLiteral("EditSenha"));
    EditSenha->SetHint(QStringLiteral("Senha:"));
    EditSenha->setPlaceholderText(EditSenha->Hint());
    EditSenha->SetPasswordChar(QLatin1Char('*'));
    EditSenha->SetBounds(40, 112, 280, 24);
    spEntrar->SetName(QStringLiteral("spEntrar"));
    spEntrar->SetFlat(true);
    spEntrar->SetBounds(40, 150, 135, 28);
    spSair->SetName(QStringLiteral("spSair"));
    spSair->SetFlat(true);
    spSair->SetBounds(185, 150, 135, 28);
    // Both labels start hidden; only AvisoCapsLock shows them.
    for (TLabel *aviso : {LabelCapsLock, LabelCapsLock2}) {
        aviso->Font()->SetColor(clRed);
        aviso->SetHint(QStringLiteral("A tecla CAPS LOCK está ativada!"));
        aviso->SetVisible(false);
    }
    LabelCapsLock->SetName(QStringLiteral("LabelCapsLock"));
    LabelCapsLock->SetBounds(40, 186, 300, 16);
    LabelCapsLock2->SetName(QStringLiteral("LabelCapsLock2"));
    LabelCapsLock2->SetBounds(40, 202, 300, 16);
    Image1->SetName(QStringLiteral("Image1"));
    Image1->SetHint(QStringLiteral("Suporte Online"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(24, 24));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->SetBounds(326, 218, 24, 24);
    kv::setTabOrder({ComboEmp, EditUsuario, EditSenha});

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnActivate = [this](TObject *s) { FormActivate(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyUp(s, k, sh); };
    EditUsuario->OnKeyPress = [this](TObject *s, QChar &k) { EditUsuarioKeyPress(s, k); };
    EditSenha->OnKeyPress = [this](TObject *s, QChar &k) { EditSenhaKeyPress(s, k); };
    spEntrar->OnClick = [this](TObject *s) { spEntrarClick(s); };
    spSair->OnClick = [this](TObject *s) { spSairClick(s); };
    Image1->OnClick = [this](TObject *s) { Image1Click(s); };
}

TFormLogin::~TFormLogin() = default;

void TFormLogin::FormCreate(TObject *)
{
    // The login field starts with the value stored under "usuario"; this form only ever writes the
    // "empresa" entry.
    EditUsuario->SetText(LeRegistro(QStringLiteral("usuario")));
}

void TFormLogin::FormShow(TObject *)
{
    update();
    // With no screen the position is left as it is; otherwise the window's middle is put on the
    // middle of the available area, e.g. 360x250 on a 1920x1040 area at the origin gives a
    // top-left of about (781, 396).
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    AvisoCapsLock();
    PreencheEmpresas();
}

void TFormLogin::PreencheEmpresas()
{
    TQuery empresas;
    empresas.SetDatabase(&m_db);
    // Each company is joined to its partner row for the trade name, and each item reads code,
    // space, name (e.g. "3 Loja Centro"), the form that the lookups by code below work on.
    empresas.SQL.SetText(QStringLiteral("select empparcod,parfan from emp join par on parcod = empparcod order by "
                                        "empparcod"));
    AbreTabela(&empresas);
    QStringList itens;
    for (; !empresas.Eof(); empresas.Next())
        itens << empresas.Fields()[0]->AsString() + QLatin1Char(' ') + empresas.Fields()[1]->AsString();
    ComboEmp->SetItems(itens);
    // A remembered value that is missing or not a number stands for 0.
    const int lembrada = LeRegistro(QStringLiteral("empresa")).toInt();
    const int indice = IndiceComboCodigo(ComboEmp, QString::number(lembrada));
    // A remembered code that is not in the list gives a negative index and then the first item is
    // chosen, e.g. remembered 7 with codes 1 and 2 selects item 0; only an empty list passes the
    // lookup's index through unchanged.
    ComboEmp->SetItemIndex(indice >= 0 || itens.isEmpty() ? indice : 0);
}

void TFormLogin::FormActivate(TObject *)
{
    update();
    // Runs on each activation, so the login field takes the focus again whenever the window comes
    // back to the front.
    EditUsuario->SetFocus();
}

void TFormLogin::FormClose(TObject *, TCloseAction &)
{
    // Remembered whether the login goes on or not.
    m_sessao.CodigoEmpresa = CodigoDoItem(ComboEmp->Text()).toInt();
    GravaRegistro(QStringLiteral("empresa"), QString::number(m_sessao.CodigoEmpresa));
}

void TFormLogin::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        // Zeroing the key stops it from going on to the focused control once the close has been
        // started.
        Key = 0;
        Close();
    }
}

void TFormLogin::FormKeyUp(TObject *, quint16 &, TShiftState)
{
    AvisoCapsLock();
}

void TFormLogin::EditUsuarioKeyPress(TObject *, QChar &Key)
{
    // Character 13 is Enter; blanking it swallows the key so the edit never receives it.
    if (Key == QChar(13)) {
        Key = QChar();
        EditSenha->SetFocus();
    }
}

void TFormLogin::EditSenhaKeyPress(TObject *Sender, QChar &Key)
{
    if (Key == QChar(13)) {
        Key = QChar();
        // Enter in the password field accepts exactly as a click on "Entrar" does.
        spEntrarClick(Sender);
    }
}

void TFormLogin::spEntrarClick(TObject *)
{
    // Nothing is checked here; whoever showed the form reads the result and works with the typed
    // values.
    SetModalResult(mrOk);
}

void TFormLogin::spSairClick(TObject *)
{
    Close();
}

void TFormLogin::Image1Click(TObject *)
{
    if (AbreEndereco)
        AbreEndereco(QUrl(EnderecoSuporte));
}

void TFormLogin::AvisoCapsLock()
{
    // Called on show and after every key release, so the labels follow changes to the key made
    // while this form has the keyboard.
    const bool ativo = CapsLockAtivo();
    LabelCapsLock->SetVisible(ativo);
    LabelCapsLock2->SetVisible(ativo);
}
