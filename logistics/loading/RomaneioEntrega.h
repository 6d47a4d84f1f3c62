#pragma once
// The delivery list ("Romaneio de entrega") of one or more loadings, drawn
// line by line: each loading's invoices grouped by the customer's locality,
// every invoice with its collection instalments, payment plan and sales
// representative, and the invoice counts and values of each locality and
// each loading. Reading and drawing are apart so that the layout and its
// page breaks can be checked without a database.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace kv {

class CanvasRave;

struct ParcelaRomaneio {
    QString tipo;  // the collection type's document kind ("BO", "DH" ...)
    QDate vencimento;
    Decimal valor;
};

struct NotaRomaneio {
    int carregamento = 0;
    int localidade = 0;
    QString localidadeDes;
    int cliente = 0;
    QString clienteDes;
    QString fone;
    int numero = 0;
    QString plano;
    int rca = 0;
    QString rcaFantasia;
    QString rcaCelular;
    std::vector<ParcelaRomaneio> parcelas;
};

struct CabecalhoRomaneio {
    QDate data;
    QString motorista;
};

// The company's invoices (not deleted) of the loadings of the condition on
// `nfpvcarcod`, in delivery order, then locality, customer, number and
// series, each with its instalments, plan and representative.
std::vector<NotaRomaneio> LeNotasRomaneio(const QString &condicaoCarregamentos, int empresa);
// The loading's first history date and the driver of its invoices.
CabecalhoRomaneio LeCabecalhoRomaneio(int carregamento, int empresa);

// Draws the list on a canvas in centimetres (factor 2.54), landscape: no
// text at or below 20 cm, a page closed with a rule before a block that
// would reach it, and every new page starting with the loading's header and
// the locality's. `cabecalho` gives each loading's date and driver.
void DesenhaRomaneio(CanvasRave &canvas, const std::vector<NotaRomaneio> &notas,
                     const std::function<CabecalhoRomaneio(int carregamento)> &cabecalho);

} // namespace kv
