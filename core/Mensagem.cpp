#include "core/Mensagem.h"

#include "core/Sessao.h"
#include "core/TFormMens.h"
#include "platform/ui/ModalScript.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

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
    corpo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    form.Memo1->setPlainText(LoginUsuario.toUpper() + QLatin1Char('\n') + corpo);

    auto mostra = [&form](QLabel *icone, const QString &titulo) {
        icone->show();
        form.setWindowTitle(titulo);
    };
    if (flags & 1) {
        form.MoveParaLugar(form.bbSim, 3);
        form.MoveParaLugar(form.bbNao, 4);
        form.bbSim->show();
        form.bbNao->show();
        mostra(form.ImgExc, QStringLiteral("Mensagem Confirma Exclusão"));
        form.BotaoFoco = form.bbNao;
    }
    if (flags & 2) {
        form.MoveParaLugar(form.bbSim, 2);
        form.MoveParaLugar(form.bbNao, 3);
        form.MoveParaLugar(form.bbCancel, 4);
        form.bbSim->show();
        form.bbNao->show();
        form.bbCancel->show();
        mostra(form.ImgGrav, QStringLiteral("Mensagem Confirma Gravação"));
        form.BotaoFoco = form.bbCancel;
    }
    if (flags & 4) {
        form.bbOk->show();
        mostra(form.ImgAdv, QStringLiteral("Mensagem de Advertência"));
        form.BotaoFoco = form.bbOk;
    }
    if (flags & 8) {
        form.bbOk->show();
        mostra(form.ImgInfo, QStringLiteral("Mensagem de Informação"));
        form.BotaoFoco = form.bbOk;
    }
    if (flags & 16) {
        form.MoveParaLugar(form.bbSim, 3);
        form.MoveParaLugar(form.bbNao, 4);
        form.bbSim->show();
        form.bbNao->show();
        mostra(form.ImgConf, QStringLiteral("Mensagem de Confirmação"));
        form.BotaoFoco = form.bbNao;
    }
    if (flags & 32) {
        form.MoveParaLugar(form.bbSim, 3);
        form.MoveParaLugar(form.bbCancel, 4);
        form.bbSim->setText(QStringLiteral("&Alterar"));
        form.bbSim->show();
        form.bbCancel->show();
        mostra(form.ImgResAEC, QStringLiteral("Atenção"));
        form.BotaoFoco = form.bbCancel;
    }
    if (flags & 64) {
        form.MoveParaLugar(form.bbSim, 2);
        form.MoveParaLugar(form.bbNao, 3);
        form.MoveParaLugar(form.bbCancel, 4);
        form.bbSim->setText(QStringLiteral("&Alterar"));
        form.bbNao->setText(QStringLiteral("&Excluir"));
        form.bbCancel->setText(QStringLiteral("&Cancelar"));
        form.bbSim->show();
        form.bbNao->show();
        form.bbCancel->show();
        mostra(form.ImgResAEC, QStringLiteral("Atenção"));
        form.BotaoFoco = form.bbSim;
    }

    kv::ShownDialog info;
    info.flags = flags;
    info.text = form.Memo1->toPlainText();
    return kv::execModal(form, info, 2);
}

QString RegistroExistente()
{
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
    Mensagem(QStringLiteral("Informe um ") + oque, 4);
}
