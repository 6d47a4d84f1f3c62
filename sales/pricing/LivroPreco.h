#pragma once
// The rules of the price-book registers that run without a window: the
// base-book chain check, the book's save with that check under the
// book-chain lock, and the deletion guarded by the uses of a row.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TDataSource;

// Walks the chain of base books from `base` (0: none). True when it comes
// back to `livro`, with the chain written into `cadeia` as "5 ? 7 ? 5". A
// chain read from the data that loops without passing through `livro` is
// reported as a loop too once it has walked more books than exist, so the
// walk always ends.
bool CadeiaLivroBase(int livro, int base, QString &cadeia);

namespace kv {

// "O vínculo geraria um loop entre livros: " followed by the chain.
QString MensagemLoopLivros(const QString &cadeia);

// Applies the book's pending record in one transaction after taking the
// lock every book-chain save takes, checking the chain again there: two
// workstations making two books each other's base at once cannot both
// pass. Returns the chain of a loop found (nothing written, the record still
// pending), or an empty text once saved.
QString GravaLivroPreco(TDataSource *fonte);

// Rebuilds the current company's price tables now, or only when its
// configuration row is marked for it (a column's days changed).
void RefazTabelasPreco();
void RefazTabelasPrecoSePreciso();

// Runs the book-copy function for a saved book with a base book and then
// rebuilds the company's price tables, so the screens read the new prices.
void CopiaLivroBase(int livro);

// A deletion refused (information) with the message of the first statement
// that finds a row for the key, in the order given; otherwise the usual
// confirmation.
void ExcluiSeLivreDe(TDataSource *fonte, const QVariant &chave, const QList<QPair<QString, QString>> &usos,
                     const QString &descricao, const QString &entidade);

} // namespace kv
