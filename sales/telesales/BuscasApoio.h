#pragma once
// The lookup statements of the telesales attendance's code fields, by the
// control's name: kind 1 reads the description of the code in ":0", kind 2
// is the list over the search text in ":0". A control or kind without an
// entry gives "".

#include <QString>

namespace kv {

struct ContextoBuscaApoio {
    int usuario = 0;      // the current user's partner code
    int empresa = 0;
    int cliente = 0;      // the order's customer
    int parceiro = 0;     // the loaded partner
    int livro = 0;        // the customer's price book
    int plano = 0;        // the order's payment plan
    int representante = 0;  // the order's representative
    bool usuarioRCA = false;
    QString canal;
    QString statusOperacao;  // opnfsta of the order's current operation
    bool possuiItens = false;
    int layout = 0;          // the product-search layout
    QString juncaoRCA;       // the representative restriction of the product search
};

QString SQLBuscaApoio(const QString &controle, int tipo, const ContextoBuscaApoio &c);

// The bank references' grid: only its first column (the bank's code) has a
// lookup; kind 1 by code, kind 2 the list. Other columns and kinds give "".
QString SQLBuscaBanco(int coluna, int tipo);

} // namespace kv
