/*
 * Gives screens two checks before sensitive actions. ConfirmaComSenha shows the password dialog
 * with a conference statement, by default the logged user's own. PossuiPrivilegioEspecial looks up
 * a named special right of the logged user in privesp.
 */
#include "shell/ControleAcesso.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "shell/TFormMensSenha.h"

int ConfirmaComSenha(const QString &texto, const QString &sqlConferencia)
{
    TFormMensSenha form;
    // The dialog text starts with the logged login in capitals, then the caller's text on the next
    // line.
    form.Memo1->SetText(LoginUsuario.toUpper() + QLatin1Char('\n') + texto);
    // The default statement finds the logged user's row by its code, and only when the md5 of the
    // typed text, bound as :0, matches the stored password.
    form.SQLConferencia = sqlConferencia.isEmpty()
                              ? QStringLiteral("select usufunparcod from usu where usufunparcod = ")
                                    + QString::number(CodigoUsuario)
                                    + QStringLiteral(" and ususenha=md5(:0) limit 1")
                              : sqlConferencia;
    const int resultado = form.ShowModal();
    // Any result other than mrYes counts as a refusal, Esc included, and the message is shown
    // before the result is returned.
    if (resultado != mrYes)
        Mensagem(QStringLiteral("Senha Incorreta!"), 4);
    return resultado;
}

bool PossuiPrivilegioEspecial(const QString &privilegio)
{
    // Rows stored before the database refused blanks around a name may still
    // carry them; the name asked is compared as given.
    return ExisteRegistro(
        QStringLiteral("select 1 from privesp where trim(privespacao) = :0 and privespusucod = :1"),
        QVariantList{privilegio, CodigoUsuario});
}
