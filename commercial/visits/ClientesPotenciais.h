#pragma once
// The prospects: customers of sales area 1 that no invoice, order, purchase
// order, payable or receivable refers to; their list built from the filters
// with every typed value bound, and their removal.

#include "commercial/visits/ConsultaVisitas.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

struct FiltroProspects {
    QString cliente, vendedor, vendedorAlternativo, localidade, uf, municipio, ramo, grupo;
    bool enderecoEntrega = false;
    int ordem = 1;  // "Razão"
    bool decrescente = false;
    QString limite = QStringLiteral("1000");
    bool qualquerData = true;
    QDate cadastroDe, cadastroAte;
    int flagAnimais = 0;
    QString animais1, animais2;
    int documento = 0;  // " ", "CPF", "CNPJ"
};

const QStringList &ItensOrdemProspects();
ComandoSQL ComandoProspects(const FiltroProspects &f);
// The visits of a prospect, newest realisation first.
ComandoSQL ComandoVisitasProspect(int cliente);

struct ResultadoRemocao {
    int inativados = 0, excluidos = 0;
    // No longer prospects when the removal came to them (a movement or
    // another sales area since the list was read): left as they are.
    QList<int> mantidos;
};

// In one transaction, each customer's row locked in code order and checked
// again: a valid CPF or CNPJ sets the partner inactive; any other document
// deletes the visits with their comments, the customer and the partner.
ResultadoRemocao RemoveProspects(QList<int> clientes);

} // namespace kv
