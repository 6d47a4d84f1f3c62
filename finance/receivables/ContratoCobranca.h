#pragma once
// The collection contract of invoices: the search of invoices by the
// screen's filters and the contract code written into the marked ones.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace kv {

// A code or number typed into a filter, or a clear refusal naming its field
// ("Valor inválido no campo "Número": 12a.").
qint64 InteiroDoFiltro(const QString &texto, const char *campo);

struct FiltroContratoCobranca {
    int empresa = 0;        // the company whose invoices are listed
    QChar natureza = u'E';  // 'E' entry, 'S' output
    QString especie;        // any text keeps species 'NF' only
    QString numero, serie, parceiro;
    bool excluidas = false;
    int tipoData = 0;  // 0 launch, 1 emission, 2 exit
    bool qualquerData = false;
    QDate de, ate;
    QString carregamento, operacao;
    int tipoValor = 0;  // 0 ">=", 1 "<", 2 between
    QString valor1, valor2;
    int situacao = 0;  // 0 all, 1 with a contract, 2 without
    int ordem = 0;     // launch, emission, exit, partner, loading
    bool crescente = true;
};

// The statement of the invoices of the filter and its parameters (every
// typed text bound, numbers checked); operations of type 'AJ' never list.
// Raises with a clear message for a typed value that is not a number.
QString SqlContratoCobranca(const FiltroContratoCobranca &filtro, QVariantList &parametros);

// The lookup of the loadings of `empresa`'s invoices, with their carrier,
// newest first; :0 is the typed beginning of the loading's code.
QString SqlCarregamentosContrato(int empresa);

// A marked invoice, by its key: an entry and an output invoice of one partner
// may share company, number and series.
struct NotaContrato {
    int empresa = 0;
    int codigo = 0;  // nfcod
};

// Writes the contract code into every invoice, replacing any it had, in one
// transaction; any failure writes nothing and passes on.
void GravaContratoNotas(const QList<NotaContrato> &notas, const QString &contrato);

} // namespace kv
