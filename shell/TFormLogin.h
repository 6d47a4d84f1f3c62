#pragma once
// The login form: company, login and password, with a warning while Caps
// Lock is on. Accepting it only closes it; EfetuaLogin runs the checks.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <functional>

class TDatabase;
class QUrl;
namespace kv {
struct SessaoUsuario;
}

class TFormLogin : public TForm
{
    Q_OBJECT
public:
    // The companies are read from `db`; closing the form puts the chosen
    // company into `sessao`.
    TFormLogin(TDatabase &db, kv::SessaoUsuario &sessao, QWidget *parent = nullptr);
    ~TFormLogin() override;

    TComboBox *ComboEmp;
    TEdit *EditUsuario;
    TEdit *EditSenha;
    TSpeedButton *spEntrar;
    TSpeedButton *spSair;
    TLabel *LabelCapsLock;
    TLabel *LabelCapsLock2;
    TLabel *Image1;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormActivate(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyUp(TObject *Sender, quint16 &Key, TShiftState Shift);
    void EditUsuarioKeyPress(TObject *Sender, QChar &Key);
    void EditSenhaKeyPress(TObject *Sender, QChar &Key);
    void spEntrarClick(TObject *Sender);
    void spSairClick(TObject *Sender);
    void Image1Click(TObject *Sender);

    // Both warning labels are visible exactly while Caps Lock is on.
    void AvisoCapsLock();

    // The maker's online support chat, opened by Image1.
    static QString EnderecoSuporte;
    // How Image1 opens it (the desktop's default handler); tests record it.
    static std::function<void(const QUrl &)> AbreEndereco;

private:
    void PreencheEmpresas();

    TDatabase &m_db;
    kv::SessaoUsuario &m_sessao;
};
