#pragma once
// The import declaration (DI) as Siscomex writes it to XML, read into its
// additions and their goods, with the customs broker's calculation
// statement of its complementary information cut into weights, taxes and
// each addition's fees, and those apportioned over the addition's goods.
// The reader writes nothing to the database: the import invoice screen
// copies the values into its items.
//
// Its own namespace: the NF-e document model has classes of the same names
// (TNotaFiscal, TProduto, TIPI, TICMS), and the two must never meet.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

class QObject;

namespace kv::di {

// The collections of the declaration: item access by index and Add.
template <class T>
class TColecao
{
public:
    int Count() const { return static_cast<int>(m_itens.size()); }
    T &operator[](int i) const { return *m_itens.at(static_cast<std::size_t>(i)); }
    T &Add()
    {
        m_itens.push_back(std::make_unique<T>());
        return *m_itens.back();
    }

private:
    std::vector<std::unique_ptr<T>> m_itens;
};

// The addition's sale-condition values, copied to each good.
struct TCotacao {
    Decimal ValorMoeda; // in the foreign currency
    Decimal ValorReais; // the same in reais
    // Reais per unit of the currency, to 4 decimals; 0 without a value in
    // the currency.
    Decimal Taxa() const;
};

struct TPisCofins {
    Decimal Base, AliquotaPis, ValorPis, AliquotaCofins, ValorCofins;
};

struct TImpostoImportacao {
    Decimal Base, Aliquota, Valor;
};

struct TIPI {
    Decimal Aliquota, Valor;
};

struct TICMS {
    Decimal Base, Aliquota, Valor;
};

// One good of an addition. Rates are percentages (18 means 18 %).
struct TProduto {
    QString Descricao;
    int Sequencia = 0;
    Decimal Quantidade;
    QString Unidade;
    Decimal ValorUnitario; // in the currency of the sale condition
    Decimal CustoUnitario; // customs value plus import duty, per unit, in reais
    Decimal ValorSiscomex; // its share of the addition's Siscomex fee
    Decimal OutrasDespesas; // PIS + COFINS + its Siscomex share
    TPisCofins PisCofins;
    TImpostoImportacao ImpostoImportacao;
    TIPI IPI;
    TICMS ICMS;
    TCotacao Cotacao;

    // The unit price in reais, to 10 decimals.
    Decimal ValorUnitarioReais() const;
};

using TProdutos = TColecao<TProduto>;

struct TAdicao {
    QString NumeroDI;
    QString NumeroAdicao; // as in the file, leading zeros kept
    Decimal ValorCusto; // Σ unit cost × quantity of its goods
    Decimal ValorMercadorias; // Σ unit price in reais × quantity
    Decimal BasePisCofins, AliquotaPis, AliquotaCofins, AliquotaII, AliquotaIPI;
    // From the broker statement; the ICMS only in layout 1.
    Decimal BaseICMS, AliquotaICMS, ValorICMS, TaxaSiscomex;
    TProdutos Produtos;
};

using TAdicoes = TColecao<TAdicao>;

// The longest complementary information (the broker's statement) read, in
// characters; a longer one is refused naming the element.
inline constexpr int TamanhoMaximoComplemento = 8 * 1024 * 1024;

class TNotaFiscal
{
public:
    // The owner is the screen reading the file; nothing of it is used.
    explicit TNotaFiscal(QObject *owner = nullptr);

    // The company name of the customs broker whose statement follows broker
    // layout 2; every other name (an empty one included) follows layout 1.
    // The screen takes it from the per-user setting ComissariaLayout2.
    QString ComissariaLayout2;

    TAdicoes Adicoes;
    Decimal PesoLiquido, PesoBruto; // kg, from the statement
    Decimal ValorIPI, ValorICMS; // from the statement
    Decimal BaseICMS; // Σ BaseICMS of the additions a statement named
    Decimal ValorProdutos; // Σ ValorCusto of those additions
    Decimal ValorMercadorias; // Σ the goods' value in reais, all additions
    QDate DataRegistro;

    // Reads the file; raises with the reader's message on every failure
    // (a missing element, a number or date that does not convert, a file
    // that is not well-formed XML, one with a document type declaration or
    // larger than the XML layer accepts). A fresh declaration per file.
    void CarregarArquivo(const QString &caminho);
    // The same over the file's bytes.
    void CarregarTexto(const QByteArray &xml);

    // The addition's taxes and fees over its goods, with the declaration's
    // goods value read so far as the whole.
    void CalcularProdutos(TAdicao &adicao) const;

private:
    void lerComplemento(const QString &texto);
};

} // namespace kv::di
