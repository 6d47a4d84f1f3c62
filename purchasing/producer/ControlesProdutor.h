#pragma once
// What the producer invoice and the utility bill screens share: their plain
// and data-aware edits with a caption above, the focus moved to the field a
// panel's check refused, the operation's description as their lookups show
// it, the CFOP origin of a supplier, and the cached queries of their data
// modules.

#include "core/TextoControles.h"
#include "platform/ui/StdCtrls.h"

#include <QChar>
#include <QString>

#include <utility>

class TDBEdit;
class TDataSource;
class TQuery;
class TUpdateSQL;

namespace kv {

// The operation's description with its status, as the lookups list it.
inline const char *const DescricaoOperacaoSQL =
    "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))";

// A plain edit; a read-only one is grey and out of the tab order.
TEdit *EditSimplesProdutor(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = false);
// A plain edit with its caption above it.
TEdit *EditRotulado(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura);
// A data-aware edit with its caption above it.
TDBEdit *EditDoCampoRotulado(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna,
                             const char *titulo, int x, int y, int largura);

// Focuses the edit paired with the refused field; false when `campo` names
// none (the check passed).
template <class Campo, std::size_t N>
bool FocaCampoRecusado(Campo campo, const std::pair<Campo, TEdit *> (&focos)[N]);

// The CFOP origin of the supplier against the company: 'E' in the same
// state, otherwise 'I'; with `exterior`, 'F' for a supplier without a state
// or abroad ("EX").
QChar OrigemCFOPFornecedor(int fornecedor, int empresa, bool exterior);

// The entry CFOPs of the origin: by code (tipo 1) or searched by code (2).
// The origin is one of the letters OrigemCFOPFornecedor gives, never typed.
QString SQLCFOPEntrada(quint8 tipo, QChar origem);

// A query over `tabela` with cached updates written by `us` over the columns
// listed (blank-separated), found by the key columns.
void PreparaConsultaCache(TQuery &q, const char *nome, const QString &sql, TUpdateSQL &us, const char *tabela,
                          const char *colunas, const char *chaves);

template <class Campo, std::size_t N>
bool FocaCampoRecusado(Campo campo, const std::pair<Campo, TEdit *> (&focos)[N])
{
    for (const auto &[c, e] : focos)
        if (c == campo) {
            FocaSePossivel(e);
            return true;
        }
    return false;
}

} // namespace kv
