#pragma once
// The settlement stamp of a delivered document: the session user and a time
// written into the settling columns of the document's row (nf, serv or cte
// by the kind). A document with receivables is stamped only by the call
// that finds none of its instalments, over all of its titles, still open.
// Stateless: each caller creates one for the call. Runs inside the
// caller's transaction, if any.

#include "finance/receivables/TServicoEfetivacao.h"

#include <QDateTime>

class TServicoMarcarComoEfetivada
{
public:
    // Stamps the row of the kind's table whose key is `documento` (by key
    // alone, without company), again when it is stamped already.
    void EfetivaPorTipoDocumento(TTipoEfetivacao tipo, int documento, const QDateTime &data);
    // The source document of the title, when the title links one, once no
    // instalment of that document is open ('A'). The document's row is
    // locked before the count, so that two workstations settling its last
    // two instalments at once cannot both see the other's still open.
    void EfetivaPorTitulo(TTipoEfetivacao tipo, int titulo, int empresa, const QDateTime &data);
};
