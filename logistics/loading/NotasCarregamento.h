#pragma once
// The rules of the loading assembly from invoices, apart from its screens:
// the invoice lists, the search of other invoices with the typed texts
// bound, and the save's work on the invoices and their orders.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <vector>

namespace kv {

// What the invoice list shows: the loading's own invoices (marked) while
// browsing, the free invoices (unmarked) of a new loading, both of a loading
// being edited.
enum class ModoNotas { Consulta, Insercao, Edicao };

// A statement and the values of its parameters, in order.
struct ConsultaNotas {
    QString sql;
    QVariantList parametros;
};

// The invoice list for the mode; the municipality and state boxes restrict
// it by the customer's delivery municipality. A municipality that is not a
// code, or a state that is not two letters, is refused; both are values of
// the statement (`parametros`), never part of its text.
ConsultaNotas SqlNotasCarregamento(ModoNotas modo, int carregamento, const QString &municipio, const QString &uf);

// The filters of "Busca de Documentos".
struct FiltroBuscaNotas {
    bool qualquerData = false;
    bool porSaida = false;  // "D.Venc": the departure date; otherwise the entry date ("D.Lanc")
    QDate de;
    QDate ate;
    QString cliente;
    QString numero;
    QString valor;
    QString carregamento;
};
ConsultaNotas SqlBuscaNotas(const FiltroBuscaNotas &filtro);

// An invoice of the list.
struct NotaCarregamento {
    int numero = 0;
    QString serie;
    int empresa = 0;
    int cliente = 0;
    int ordem = 0;            // delivery order in the loading
    bool marcada = false;
    bool doCarregamento = false;  // listed as one of the loading's own
    bool livre = false;           // listed as in no loading
};

// The save's work after the loading row is written, inside the caller's
// transaction: a new loading takes its number and its two history rows
// ('MT' and 'FT', dated `data`); every marked invoice is attached (loading,
// carrier, vehicle, driver, delivery order, a history row, its order's
// loading) and every unmarked one of the loading's own detached. Returns the
// loading's number (0 when editing).
int GravaCarregamentoNotas(int carregamento, int empresa, bool inserindo, const QDateTime &data, int transportadora,
                           int veiculo, int motorista, const std::vector<NotaCarregamento> &notas);

void VinculaNota(int carregamento, int transportadora, int veiculo, int motorista, const NotaCarregamento &nota);
// Takes the invoice off the loading, with its history row and its order's
// loading; an invoice no longer on that loading is left as it is.
void DesvinculaNota(int carregamento, const NotaCarregamento &nota);

} // namespace kv
