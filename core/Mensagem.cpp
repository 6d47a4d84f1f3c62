/*
 * Builds and shows the program's modal message box. The text, preceded by the user's login in
 * capitals, goes into a TFormMens. Each flag bit set picks a kind from kTipos with its buttons,
 * their places and captions, its icon, its title and its focused button. kv::execModal returns the
 * result, which the helper routines read as 6 for the first button (Sim or Alterar) and 7 for the
 * second (Não or Excluir).
 */
#include "core/Mensagem.h"
#include "core/MensagemNadaEncontrado.h"

#include "core/Sessao.h"
#include "core/TFormMens.h"
#include "platform/ui/ModalScript.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace mensagem {

// A button a kind shows: moved to a place (0: left where it is) and, where
// the kind renames it, its caption.
struct Botao {
    QPushButton *TFormMens::*botao = nullptr;
    int lugar = 0;
    const char *legenda = nullptr;
};

// One kind per flag bit; botoes ends at the first entry whose member pointer is null, so kinds
// with fewer buttons rely on their zero-initialised entries.
struct Tipo {
    int bit;
    QLabel *TFormMens::*icone;
    const char *titulo;
    Botao botoes[3];  // moved in this order
    QPushButton *TFormMens::*foco;
};

// Several bits may be set at once. Kinds are applied in table order, so the highest set bit
// decides the title and the focus, while the icons and buttons of every set kind stay shown. For
// example, flags 12 shows both ImgAdv and ImgInfo under "Mensagem de Informação".
const Tipo kTipos[] = {
    {1, &TFormMens::ImgExc, "Mensagem Confirma Exclusão",
     {{&TFormMens::bbSim, 3}, {&TFormMens::bbNao, 4}}, &TFormMens::bbNao},
    {2, &TFormMens::ImgGrav, "Mensagem Confirma Gravação",
     {{&TFormMens::bbSim, 2}, {&TFormMens::bbNao, 3}, {&TFormMens::bbCancel, 4}}, &TFormMens::bbCancel},
    {4, &TFormMens::ImgAdv, "Mensagem de Advertência", {{&TFormMens::bbOk}}, &TFormMens::bbOk},
    {8, &TFormMens::ImgInfo, "Mensagem de Informação", {{&TFormMens::bbOk}}, &TFormMens::bbOk},
    {16, &TFormMens::ImgConf, "Mensagem de Confirmação",
     {{&TFormMens::bbSim, 3}, {&TFormMens::bbNao, 4}}, &TFormMens::bbNao},
    {32, &TFormMens::ImgResAEC, "Atenção",
     {{&TFormMens::bbSim, 3, "&Alterar"}, {&TFormMens::bbCancel, 4}}, &TFormMens::bbCancel},
    {64, &TFormMens::ImgResAEC, "Atenção",
     {{&TFormMens::bbSim, 2, "&Alterar"}, {&TFormMens::bbNao, 3, "&Excluir"}, {&TFormMens::bbCancel, 4, "&Cancelar"}},
     &TFormMens::bbSim},
};

} // namespace mensagem

int Mensagem(const QString &texto, quint8 flags)
{
    TFormMens form;
    // Known to the rest of the program only while it is shown, also when an
    // exception (a failing scripted answer) leaves through here.
    struct Registro {
        explicit Registro(TFormMens *f) { FormMens = f; }
        ~Registro() { FormMens = nullptr; }
    } registro(&form);

    QString corpo = texto;
    // CR LF pairs are reduced to LF before the login line is put in front of the text.
    corpo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    form.Memo1->setPlainText(LoginUsuario.toUpper() + QLatin1Char('\n') + corpo);

    for (const mensagem::Tipo &tipo : mensagem::kTipos) {
        if (!(flags & tipo.bit))
            continue;
        for (const mensagem::Botao &b : tipo.botoes) {
            if (!b.botao)
                break;
            QPushButton *botao = form.*b.botao;
            if (b.lugar)
                form.MoveParaLugar(botao, b.lugar);
            if (b.legenda)
                botao->setText(QString::fromUtf8(b.legenda));
            botao->show();
        }
        (form.*tipo.icone)->show();
        form.setWindowTitle(QString::fromUtf8(tipo.titulo));
        form.BotaoFoco = form.*tipo.foco;
    }

    // The info given to execModal carries the flags and the text as shown, login line included.
    kv::ShownDialog info;
    info.flags = flags;
    info.text = form.Memo1->toPlainText();
    return kv::execModal(form, info, 2);
}

QString RegistroExistente()
{
    // Kind 64 shows Alterar, Excluir and Cancelar with Alterar focused. Excluir needs a second
    // confirmation (kind 16, focus on Não), and any answer but 6 there cancels.
    switch (Mensagem(QStringLiteral("Registro já existente. O que deseja fazer?"), 64)) {
    case 6:
        return QStringLiteral("mrAlterar");
    case 7:
        return Mensagem(QStringLiteral("Tem certeza que deseja excluir?"), 16) == 6 ? QStringLiteral("mrExcluir")
                                                                                  : QStringLiteral("mrCancelar");
    default:
        return QStringLiteral("mrCancelar");
    }
}

void MensagemInforme(const QString &oque)
{
    // Kind 4, a warning with only OK; for example, oque "cliente" shows "Informe um cliente".
    Mensagem(QStringLiteral("Informe um ") + oque, 4);
}

void MensagemNadaEncontrado()
{
    // Kind 8, an information box with only OK, so its result is not read.
    Mensagem(QStringLiteral("Nenhum registro foi encontrado com os filtros informados."), 8);
}
