#pragma once
// One order as a whole: its fiscal operation, whether it may be copied into
// a new order ("Salvar Como", also the re-use of an order whose invoice was
// cancelled) and the copy itself, made by the server.

#include <QString>

class TPedido
{
public:
    // Reads the order's operation (kind and type) at once.
    TPedido(int pedido, int empresa);

    int Codigo() const { return m_pedido; }
    int Empresa() const { return m_empresa; }
    // The operation's kind (opnfsta) and type (opnftopnfcod); empty when the
    // order or its operation does not exist.
    QString StatusOperacao() const { return m_statusOperacao; }
    QString TipoOperacao() const { return m_tipoOperacao; }

    // The order was itself made by a copy (pvrefpvcod above 0).
    bool PossuiReferencia() const;
    // A sale of the accounting kind ("C" with type VE, VV, VI or BO) is
    // copied only once: never from an order that is itself a copy.
    bool PodeSalvarComo() const;
    // The server's text followed by " - Novo pedido: " and the new code;
    // "Pedido <code> não encontrado " for a missing order; empty for an order
    // that is a copy, or when the server copied nothing.
    QString SalvarComo() const;

private:
    int m_pedido;
    int m_empresa;
    QString m_statusOperacao;
    QString m_tipoOperacao;
};
