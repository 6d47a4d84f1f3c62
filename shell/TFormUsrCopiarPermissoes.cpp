/*
 * Builds the "Copiar Permissões" dialog and runs the copy. The constructor lays out a picker for
 * the source user. Its lookup statements read FuncionarioDestino each time they are asked for, so
 * the user screen must set FuncionarioDestino, LoginDestino and NomeDestino before the lookup is
 * used. Both buttons go through copia. It asks for confirmation, then hands the chosen source
 * login and the target login to TServicoUsrCopiarPermissoes, and sets the modal result only after
 * that call succeeds.
 */
#include "shell/TFormUsrCopiarPermissoes.h"

#include "core/Mensagem.h"
#include "core/TCriadorLookup.h"
#include "shell/CopiaPermissoes.h"

#include "platform/util/BaseException.h"

TFormUsrCopiarPermissoes::TFormUsrCopiarPermissoes(QWidget *parent)
    : TForm(parent)
    , LabelUsr(new TLabel(this, QStringLiteral("Usuário de Origem:")))
    , EditUsrCod(new TEdit(this))
    , bbUsrCod(new TBitBtn(this))
    , EditUsrDes(new TEdit(this))
    , EditUsrLogin(new TEdit(this))
    , bbSaida(new TBitBtn(this, QStringLiteral("Substituir")))
    , bbEntrada(new TBitBtn(this, QStringLiteral("Adicionar")))
{
    setObjectName(QStringLiteral("FormUsrCopiarPermissoes"));
    SetCaption(QStringLiteral("Copiar Permissões"));
    // Its own taskbar button, as the program's screens have.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // With key preview on, FormKeyDown (wired below) can see Escape while an edit has the focus.
    SetKeyPreview(true);
    setFixedSize(460, 110);

    LabelUsr->SetName(QStringLiteral("LabelUsr"));
    LabelUsr->SetBounds(10, 14, 110, 21);
    EditUsrCod->SetName(QStringLiteral("EditUsrCod"));
    EditUsrCod->SetBounds(120, 12, 60, 24);
    bbUsrCod->SetName(QStringLiteral("bbUsrCod"));
    bbUsrCod->SetBounds(182, 12, 24, 24);
    EditUsrDes->SetName(QStringLiteral("EditUsrDes"));
    EditUsrDes->SetReadOnly(true);
    EditUsrDes->SetBounds(208, 12, 242, 24);
    EditUsrLogin->SetName(QStringLiteral("EditUsrLogin"));
    EditUsrLogin->SetReadOnly(true);
    // Hidden, but its text is the source login that copia passes to the service; the lookup's
    // statements return usulogin for it.
    EditUsrLogin->SetVisible(false);
    bbSaida->SetName(QStringLiteral("bbSaida"));
    bbSaida->SetBounds(260, 70, 92, 27);
    bbEntrada->SetName(QStringLiteral("bbEntrada"));
    bbEntrada->SetBounds(358, 70, 92, 27);

    // The statements read the target when asked, since the user screen
    // names it only after the dialog exists.
    new TCriadorLookup(EditUsrCod, {EditUsrDes, EditUsrLogin}, bbUsrCod,
                       [this](QObject *, quint8 tipo, QString &sql) {
                           // Type 1 reads one user by its key in :0, giving its name and login.
                           // Type 2 searches names with like and lists key, name and login. Both
                           // skip users whose usufunparcod equals the target's employee code,
                           // appended to the text as it stands.
                           if (tipo == 1)
                               sql = QStringLiteral("select pardes as Descrição,usulogin from usu join par on"
                                                    " usufunparcod = parcod and usuid = :0 and usufunparcod <> ")
                                     + FuncionarioDestino;
                           else if (tipo == 2)
                               sql = QStringLiteral("select usuid as Cod,pardes as Descrição,usulogin as Login from par"
                                                    " join usu on usufunparcod = parcod and usufunparcod <> ")
                                     + FuncionarioDestino
                                     + QStringLiteral(" where pardes like :0 order by pardes");
                       });

    bbSaida->OnClick = [this](TObject *s) { bbSaidaClick(s); };
    bbEntrada->OnClick = [this](TObject *s) { bbEntradaClick(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormUsrCopiarPermissoes::~TFormUsrCopiarPermissoes() = default;

void TFormUsrCopiarPermissoes::copia(bool adicionar, const QString &pergunta)
{
    // Nothing is copied unless Mensagem returns 6 for the question.
    if (Mensagem(pergunta, 16) != 6)
        return;
    try {
        // The adicionar flag comes from the button: false for "Substituir", true for "Adicionar".
        TServicoUsrCopiarPermissoes(EditUsrLogin->Text(), LoginDestino).Copiar(adicionar);
    } catch (const kv::BaseException &e) {
        // The dialog stays open for another choice.
        Mensagem(e.message(), 4);
        return;
    }
    Mensagem(QStringLiteral("Permissões copiadas com sucesso"), 8);
    // mrYes is how the user screen learns that a copy happened; closing by Escape or on an error
    // leaves it unset.
    SetModalResult(mrYes);
}

void TFormUsrCopiarPermissoes::bbSaidaClick(TObject *)
{
    copia(false, QStringLiteral("Tem certeza que deseja substituir as permissões do usuário usuário ") + NomeDestino
                     + QStringLiteral(" pelas permissões do usuário ") + EditUsrDes->Text() + QStringLiteral("?"));
}

void TFormUsrCopiarPermissoes::bbEntradaClick(TObject *)
{
    copia(true, QStringLiteral("Tem certeza que deseja adicionar as permissões do usuário ") + EditUsrDes->Text()
                    + QStringLiteral(" ao usuário ") + NomeDestino + QStringLiteral("?"));
}

void TFormUsrCopiarPermissoes::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        // Zeroing the key keeps Escape from being handled again after Close.
        Key = 0;
        Close();
    }
}
