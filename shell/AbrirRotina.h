#pragma once
// The routine dispatcher: every routine of the system (a screen, a report, a
// sibling program) is known by its routine key, a short lower-case text such
// as "formcli" or "nfe40" that the menu tables store. AbrirRotina turns a key
// into its action: show a screen, run a handler of the classic menu or start
// a sibling program; keys the main table does not know go to the two extra
// tables and finally to the custom reports that users define.

#include <QList>
#include <QString>

#include <functional>

// Runs the action of the key, compared without regard to case. True when any
// table or a custom report knows the key, whatever the action did; false
// (and nothing shown) otherwise. Exceptions of the action are not caught.
bool AbrirRotina(const QString &rotina);
// Opens a new filter screen of the custom report linked to the lower-cased
// key; false when no report is linked.
bool AbreRelatorioPersonalizado(const QString &rotina);

namespace kv {

enum class AcaoRotina {
    Tela,           // show the screen class
    Item,           // run the handler of the classic-menu item
    Programa,       // start the sibling program
    ProgramaUnico,  // start the sibling program unless it runs already
};

struct RotinaDespacho {
    QString chave;
    AcaoRotina acao;
    QString alvo;  // screen class, classic-menu item name or program file
};

// The main table, in its order.
QList<RotinaDespacho> TabelaPrincipalRotinas();
// The program file a program key starts; empty for other keys.
QString ProgramaDaRotina(const QString &rotina);

// The reports subsystem writes the report definition and opens its filter
// screen here (a new screen on each call). Until it registers, a linked
// report is answered with the not-available message.
extern std::function<void(int codigo, const QString &rotina, const QString &descricao)> AbreRelatorioHook;

} // namespace kv
