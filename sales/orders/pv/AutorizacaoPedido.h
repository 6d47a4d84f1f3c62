#pragma once
// What the order entry screen does with an order's discount authorisation:
// a supervisor at the operator's side authorises the order's open requests
// with his own login and password, and "Detalhes Bloq." looks at how the
// requests were answered to release the order or tell why it stays blocked.
// Window-less; the screen shows the login dialog and the answers.

#include <QList>
#include <QString>

namespace kv {

// The approver typed at the login dialog, checked for the order's company:
// login and password (compared on the server as its MD5 digest) must match a
// user, who needs access to the company unless he is the support login, and
// a rights row for the special authorisation screen (the support login
// too). Raises the refusal; returns the approver's employee code.
int ValidaLoginAutorizador(int empresa, const QString &login, const QString &senha);
void ValidaAcessoAutorizacao(const QString &login);

// The approver grants the requests named by their keys (the order's
// request and its lines', as the screen holds them) that still wait for an
// answer and belong to the order; answered ones keep their answer. One
// transaction. Returns how many were granted.
int ConcedeAutorizacoesPedido(int pedido, const QList<int> &chaves, int aprovador);

// "Detalhes Bloq.": with every request answered and none refused the order
// is released ("Pedido autorizado com sucesso"); with a refused one the
// order's block text is the answer; with one unanswered, "Aguardando
// autorização". `liberado` tells whether the order was released.
struct DetalheBloqueio {
    QString informacao;
    bool liberado = false;
    bool recarrega = false; // the order changed or should be read again
};
DetalheBloqueio DetalhaBloqueioPedido(int pedido);

} // namespace kv
