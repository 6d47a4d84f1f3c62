#pragma once
// The composition of a product: the raw materials one run consumes
// (promp), the cost items one run carries (proicp) and the finished units
// one run yields (proacabado, 1 by default), each held with cached updates
// and saved together in one transaction. Also what the composition screen
// asks of the database: the product lists of its searches, the raw
// materials it may take, the lock while the product is being produced, and
// the price rows a basket or a kit gets from its raw materials' prices.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>
#include <QString>

#include <optional>

namespace kv {

// A raw material as the screen's fields hold it when its quantity is
// entered.
struct MateriaPrimaDigitada {
    int codigo = 0;
    Decimal quantidade;
    QString descricao;
    QString embalagem;
    QString referencia;
    std::optional<Decimal> peso;
    std::optional<Decimal> custo;
};

// The figures of one run: the raw materials' cost (each row's cost x
// quantity, rounded to four decimals), that plus the cost items, the
// weight, and the number of raw materials.
struct TotaisComposicao {
    Decimal custoMateriasPrimas;
    Decimal custoTotal;
    Decimal peso;
    int materiasPrimas = 0;
};

// The composition is locked while an open ('AA') order of the company has
// the product as an item.
extern const char *const ComposicaoEmProducao;

// The product search of the screen: products outside the application
// "MATERIA PRIMA" of the company, those without a composition (`novo`) or
// those with one; ":0" is the description pattern.
QString SqlBuscaComposicao(bool novo, int empresa);
// The raw materials a composition may take: products with a positive real
// cost in the company (for a product of type 'PR' also with an
// application), by code (":0" the code) or by description pattern.
QString SqlMateriaPrima(bool porCodigo, const QString &tipoProduto, int empresa);
// Whether an open order of the company has the product as an item.
bool ComposicaoBloqueada(int produto, int empresa);
// Baskets ('CB') and kits ('KT') get the price rows they lack.
bool TipoComPrecoDaComposicao(const QString &tipoProduto);
// For every price book without a row of the product, a row whose sale
// values add up its raw materials' prices in that book, each times its
// quantity per run, and whose other figures are the last priced raw
// material's. In one transaction of its own; a row another workstation
// wrote meanwhile is kept. Returns the rows written.
int CriaPrecosComposicao(int produto);

} // namespace kv

class TDMComposicaoPro : public QObject
{
public:
    explicit TDMComposicaoPro(QObject *dono = nullptr);
    ~TDMComposicaoPro() override;

    // The product shown by the screen.
    int Produto = 0;

    TQuery QProAcab;
    TUpdateSQL UsProAcab;
    TDataSource DsProAcab;
    TQuery QProMP;
    TUpdateSQL USProMP;
    TDataSource DsProMP;
    TQuery QProICP;
    TUpdateSQL USProICP;
    TDataSource DsProICP;

    void DataModuleCreate();
    void QProMPCalcFields(TDataSet *DataSet);
    void QProMPNewRecord(TDataSet *DataSet);
    void QProICPNewRecord(TDataSet *DataSet);
    void QProAcabNewRecord(TDataSet *DataSet);
    void QProAcabBeforePost(TDataSet *DataSet);

    // Reads the composition of the product (0 closes it all empty).
    void Abre(int produto);
    kv::TotaisComposicao Totais() const;
    // The finished quantity for editing: its row edited, or inserted.
    void EditaAcabado();
    // The raw material's row (found by code, else a new one) takes the
    // fields and is posted. A quantity empty or not above zero is refused
    // by the row's post, however it is reached ("O campo: Qtde deve ser
    // maior que zero"), and the list is left as it was.
    void LancaMateriaPrima(const kv::MateriaPrimaDigitada &mp);
    void LancaItemCusto(int codigo, const QString &descricao, const kv::Decimal &valor);
    // In one transaction: the finished quantity posted (its checks apply)
    // and the three caches applied; a failure writes nothing and keeps every
    // change for another try.
    void Grava();
    // Drops every unsaved change.
    void Cancela();
    bool Editando() const;

private:
    void preparaCampos();
};
