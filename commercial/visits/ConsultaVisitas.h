#pragma once
// The statements of the visit screens, built from their filters with every
// typed code and value bound, and the totals of a visit list.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>

class TDataSet;

namespace kv {

// The filters as the screens hold them: codes and values as typed (empty
// when not given), choices by their item index.
struct FiltroVisitas {
    // Group "Cliente".
    QString localidade, areaVenda, vendedorCliente, vendedorAlternativo, uf, municipio, ramo, grupo, cliente;
    bool enderecoEntrega = false;
    bool semVisitaAberta = false;
    int flagAnimais = 0;  // "Maior ou igual a :", "Inferior a   :", "Entre :"
    QString animais1, animais2;
    int ordemClientes = 2;  // "Razão"
    bool clientesDecrescente = false;
    QString limite;
    // Group "Acumulado de Compras".
    bool qualquerDataCompra = true;
    QDate compraDe, compraAte;
    int flagValor = 0;
    QString valor1, valor2;
    // Group "Visita".
    int periodo = 0;  // "Dt. Lançamento", "Dt. Agendamento", "Dt. Realização"
    bool qualquerDataVisita = true;
    QDate visitaDe, visitaAte;
    int situacao = 2;  // "Pendentes", "Realizadas", "Todas"
    int tipo = 0;      // "Todos", "Normal", "Retorno", "Pós Venda"
    QString visitasRealizadas;
    QString vendedorVisita;
    int ordemVisitas = 5;  // "Razão"
    bool visitasDecrescente = false;
};

struct ComandoSQL {
    QString sql;
    QVariantList valores;
};

// A code typed into a filter, as the whole number it must be; anything else
// is refused naming the field.
int CodigoDigitado(const QString &texto, const char *campo);

// The item lists of the two "Ordenar" choices.
const QStringList &ItensOrdemVisitas();
const QStringList &ItensOrdemClientes();

// The visit list of the visit management screen, its orders those of the
// company given. A code or count that is no whole number is refused naming
// its field.
ComandoSQL ComandoVisitas(const FiltroVisitas &f, int empresa);
// The customer list of marks of the visit management screen.
ComandoSQL ComandoClientes(const FiltroVisitas &f);
// The open visits of the rescheduling screen, with their mark column first.
ComandoSQL ComandoReagendamento(const FiltroVisitas &f, int empresa);

struct TotaisVisitas {
    int visitas = 0, pendentes = 0, realizadas = 0, clientes = 0, prospects = 0, compraram = 0, pedidos = 0;
    Decimal valorPedidos;
};

// One pass over the visit list from its first row; customers, prospects and
// orders each counted once, an order's value added the first time it is met
// and only when its status is none of the cancelled ones.
TotaisVisitas CalculaTotais(TDataSet &visitas);

} // namespace kv
