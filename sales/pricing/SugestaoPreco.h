#pragma once
// The price suggestion from entry invoices without its window: the entry
// invoices of a period with their instalments, freight bills and items, the
// items' suggested prices and margins computed from the chosen book, the
// highlight of a cost that moved, and the 137-column text listing of the
// marked invoices. Nothing here writes to the database.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kv {

// The figures of one item, percentages in percent units.
struct FigurasSugestao {
    Decimal custoEntrada;  // the invoice item's real cost
    Decimal custoAtual;    // the product's current real cost
    Decimal frete, comissao, icms, ipi, pis, cofins, despesaFixa, margemIdeal;
    Decimal precoFuturo, precoAtual;
};

struct CalculoSugestao {
    Decimal percFederal;
    // Empty when the percentages reach 100 (no price covers them).
    std::optional<Decimal> pmz, vlVendaIdeal;
    Decimal margFuturo, margAtual;
    bool destacar = false;
};

CalculoSugestao CalculaSugestao(const FigurasSugestao &f, const Decimal &percDestaque);
// A cost that rose by at least `perc` % of the entry cost, or fell by at
// least `perc` % of the current cost; costs equal to the cent never count.
bool DestacaCusto(const Decimal &entrada, const Decimal &atual, const Decimal &perc);
// The highlight percentage typed ("10", "2,5"); 0 when empty. A text that
// is no number raises kv::EValorInvalido naming the field.
Decimal PercentualDestaque(const QString &texto);

struct FiltroSugestao {
    int empresa = 0;
    QDate inicio, fim;
    int fornecedor = 0;  // not positive: every supplier
    bool somenteNaoAtualizadas = true;
};

// What the listing's page header shows besides the page.
struct CabecalhoSugestao {
    QString empresa, livro, usuario;
    QDate inicio, fim;
    QDateTime emissao;
};

class TDMSugestaoPreco
{
public:
    TDMSugestaoPreco();
    ~TDMSugestaoPreco();
    TDMSugestaoPreco(const TDMSugestaoPreco &) = delete;
    TDMSugestaoPreco &operator=(const TDMSugestaoPreco &) = delete;

    TQuery QueryNF;
    TQuery QueryCPR;
    TQuery QueryNFOD;
    TQuery QueryItens;
    TDataSource DsNF;
    TDataSource DsCPR;
    TDataSource DsNFOD;
    TDataSource DsItens;

    // The book whose prices the items are compared with, and the highlight
    // percentage; read when the details of an invoice open.
    int Livro = 0;
    Decimal PercDestaque;

    // Opens the entry invoices of the filter (every value bound).
    void AbreNotas(const FiltroSugestao &filtro);
    // Reopens instalments, freight bills and items of the current invoice.
    void AbreDetalhes();
    void Fecha();

    // Only the marked invoices visible, or all again.
    void FiltraMarcadas(bool marcadas);

    // The text listing of the visible invoices to a port, or to the
    // desktop's "sugestao.txt" for "<Arquivo>" (then opened in the editor).
    void ImprimeTexto(const QString &porta, const CabecalhoSugestao &cabecalho);

private:
    void calculaItem(TDataSet *itens);
    bool m_soMarcadas = false;
};

// The file of the text listing for the destination "<Arquivo>".
QString ArquivoSugestao();

} // namespace kv
