#pragma once
// The statements of the invoice query: the invoice list built from what the
// user chose on the filter tab (every typed code, number, series, species,
// state and text a bound parameter; a typed value that is not a number is
// refused naming its field), its summary, the statements of the current
// invoice's items, batches, history, instalments, documents and correction
// letters, and the colours of the lists.

#include "platform/ui/Graphics.h"
#include "sales/orders/ConsultaPedido.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv {

struct FiltroConsultaNF {
    // "Mostrar": 0 "Não Excluídas", 1 "Excluídas", 2 "Todas".
    int mostrar = 0;
    // "Natureza": 0 "Entrada", 1 "Saída", 2 "Todas".
    int natureza = 1;
    bool qualquerData = false;
    // 0 "Dt. Lançamento", 1 "Dt. Emissão", 2 "Dt. Saída".
    int tipoData = 0;
    QDate de, ate;
    QString numero, serie, parceiro, especie;
    // A multi-select field's code text and, when it reads "VÁRIOS", the
    // comma list its description field holds.
    QString operacao, operacaoLista;
    QString tipoOperacao, tipoOperacaoLista;
    // "Status das Operações": 0 "Todas", 1 "GC e C", 2 "GC e G", 3 "G e C",
    // 4 "G", 5 "GC", 6 "C".
    int statusOperacoes = 0;
    // 0 "Todas", 1 "Igual a ", 2 "Diferente de ".
    int comparaUF = 0;
    QString uf;
    QString rca, rcaAlternativo, produto, embalagem;
    QString devolucaoNumero, devolucaoSerie;
    // "Notas" and "Valor da Nota Fiscal": 0 "Maior ou igual a :",
    // 1 "Inferior a   :", 2 "Entre :".
    int tipoNotas = 0;
    QString notas1, notas2;
    QString pedido, cobranca, plano, grupoCliente, areaVenda;
    // Index in SituacoesReceitaNF().
    int situacaoReceita = 0;
    QString fornecedor;
    // 0 "Principal", 1 "Alternativo".
    int tipoFornecedor = 0;
    QString cfop, lote, carregamento;
    QString empresa, empresaLista;
    // Free texts; empty or "Todos" filters nothing.
    QString instituicao, investidor;
    QString transportadora;
    // "Nf Devolvida": 0 "Todas", 1 "Sim", 2 "Não".
    int notaDevolvida = 0;
    int tipoValor = 0;
    QString valor1, valor2;
    // "Ordenar por": 0 "Dt. Lançamento", 1 "Dt. Emissão", 2 "Dt. Saída",
    // 3 "Parceiro", 4 "Carregamento".
    int ordem = 0;
    bool crescente = true;
};

// The items of "NFe - Situação na Receita", "Todas" first.
const QStringList &SituacoesReceitaNF();

// The invoice list: one row per invoice, whatever items, batches and
// addresses match.
SqlComParametros SqlConsultaNF(const FiltroConsultaNF &filtro);
// Products' value (rounded), exempt, others, total and the net value of the
// invoices of the list, in one row.
SqlComParametros SqlResumoConsultaNF(const SqlComParametros &consulta);

// The statements of the current invoice (":0" the invoice's code unless
// said): items; batches; history (number, series, partner, company);
// instalments as issued and the documents they became (code, company);
// documents by number (number as text, company); correction letters and the
// sentences of one letter.
extern const char *const kSqlItensNF;
extern const char *const kSqlLotesNF;
extern const char *const kSqlHistoricoNF;
extern const char *const kSqlParcelasOriginaisNF;
extern const char *const kSqlParcelasEfetivadasNF;
extern const char *const kSqlDocumentosNF;
extern const char *const kSqlCartasCorrecaoNF;
extern const char *const kSqlTextoCartaCorrecaoNF;

// The font of an invoice row: by its NF-e situation, purple over any
// situation when other invoices return it.
TColor CorNotaConsultaNF(const QString &situacao, const QString &notasDevolvidas);
// An instalment as issued: green once it became a document.
TColor CorParcelaOriginalNF(const QString &status);
// A document of the invoice's history: written off green, renegotiated
// purple, cancelled red.
TColor CorDocumentoNF(const QString &status);

} // namespace kv
