#pragma once
// The counting entry of the company's open stock count, without a window:
// the list of the count's products for count 1 or count 2 (or of every
// product, for printing a counting sheet without a count), the per-count
// lock that keeps two counters off one count number, and the save of the
// quantities typed.
//
// The lock is taken by one conditional update decided by its row count, so
// of two counters starting one count number at once exactly one gets it; it
// is released only by its holder. A save writes every listed row, the last
// count number and the release in one transaction.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "stock/FiltrosContagem.h"

#include <QString>

namespace kv {

// The counting entry's title panel.
extern const char *const ContagemEncerrada;
extern const char *const TituloContagemEstoque;

class LancamentoContagem
{
public:
    LancamentoContagem();
    ~LancamentoContagem();
    LancamentoContagem(const LancamentoContagem &) = delete;
    LancamentoContagem &operator=(const LancamentoContagem &) = delete;

    // The products and their counted quantity ("qtde", editable), stock and
    // the quantity already used (reserved + blocked + pending). Cached; the
    // save writes it with statements of its own.
    TQuery QueryEst;
    TDataSource DsEst;

    FiltrosContagem Filtros;
    // "Ordem": 0 code, 1 description, 2 reference, 3 stock; "Crescente".
    int Ordem = 1;
    bool Crescente = true;

    // The count number worked on, 1 or 2.
    int Numero() const { return m_numero; }
    void SetNumero(int numero);

    // The products of the count (0: every product of the company, with
    // empty quantities) that pass the filters, with count n's quantity.
    void MontaLista(int contagem);

    // Takes count n of the count for the user: true when it was free or
    // already his. Otherwise false with the holder (0 when the count is no
    // longer open).
    bool TomaContagem(int contagem, int usuario, int *titular = nullptr);
    // "A contagem n já está sendo realizada pelo usuário: code - name".
    QString TextoContagemOcupada(int titular) const;
    // Frees count n of the count when the user holds it.
    void LiberaContagem(int contagem, int usuario);
    // Writes the last count number, every listed row's quantity with the
    // user (count 1 also its stock difference) and the release, in one
    // transaction. A failure writes nothing and keeps the lock; a count no
    // longer open is refused with ContagemEncerrada.
    void Grava(int contagem, int usuario);

    // The counting sheet ("ContagemEst.RAV" with the stock, else
    // "Contagem.RAV") over the list, with the supplier's line.
    void Imprime(bool imprimeEstoque, const QString &fornecedor);

private:
    QString colunaTrava() const;
    int m_numero = 1;
};

} // namespace kv
