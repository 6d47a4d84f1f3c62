#pragma once
// The screens the shell opens by name. The shell knows every screen of the
// system by its class name and caption (the menus show the caption before
// the screen is ever built); the subsystem that builds a screen registers how
// to show it, by an explicit call from the program's start. A screen that no
// subsystem registered yet is answered with a plain message instead of
// failing silently.

#include "shell/MostraForm.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kv {

// How one screen class is shown. `Mostra` creates the single instance (with
// the mode given, which only a newly created screen takes) or brings the
// existing one to the front, and registers it in the open-forms list;
// `Existe` tells whether an instance lives now.
struct Tela {
    std::function<void(const QVariant &modo)> Mostra;
    std::function<bool()> Existe;
};

void RegistraTela(const QString &classe, Tela tela);
// The registration of the class; null when none.
const Tela *TelaRegistrada(const QString &classe);
// Forgets every registration (tests).
void LimpaRegistroTelas();

// The caption of a screen the system knows; empty for an unknown class.
QString TituloTela(const QString &classe);
// Every screen class the system knows, in alphabetical order.
QStringList TelasConhecidas();

// Shows the screen through its registration. A screen not registered shows
// "A rotina "<caption>" ainda não está disponível nesta versão do Kelvora."
// (information) and opens nothing.
void MostraTela(const QString &classe, const QVariant &modo = QVariant());
// Whether an instance of the class lives (false when not registered).
bool TelaExiste(const QString &classe);
// The message shown for a screen that is not built yet.
QString TextoTelaIndisponivel(const QString &classe);

// The registration of a screen class whose single instance lives in
// `variavel`. `defineModo`, when given, receives the mode of a newly created
// screen before its show handler runs.
template <class TTela>
Tela TelaDe(TTela *&variavel, std::function<void(TTela &, const QVariant &)> defineModo = {})
{
    Tela tela;
    tela.Mostra = [&variavel, defineModo](const QVariant &modo) {
        MostraFormDe(
            variavel,
            [&variavel, defineModo, modo]() -> TForm * {
                TTela *nova = new TTela();
                variavel = nova;
                QObject::connect(nova, &QObject::destroyed, [&variavel, nova] {
                    if (variavel == nova)
                        variavel = nullptr;
                });
                if (defineModo && modo.isValid())
                    defineModo(*nova, modo);
                return nova;
            },
            [&variavel] { variavel = nullptr; });
    };
    tela.Existe = [&variavel] { return variavel != nullptr; };
    return tela;
}

} // namespace kv
