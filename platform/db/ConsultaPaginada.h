#pragma once
// A listing read a page at a time by its order key. A search that lists
// every row of a register of a million rows would carry them all before the
// first is shown; this query reads the first page of the statement's order
// at once and each next one when asked (a grid asks when it is scrolled to
// its last row), as the rows after the last key read. A page ends with every
// row that ties with its last key, so rows sharing a key are never split or
// read twice; rows whose key is NULL come as one page where the order puts
// them. Statements that cannot be read so (no ORDER BY, a LIMIT of their
// own, a key that is no column of the listing, several statements, locking
// clauses) are read whole, as any query.

#include "platform/db/TQuery.h"

#include <QString>

#include <optional>

namespace kv {

// How a statement is read in pages: the statement itself, and the column of
// its listing it is ordered by first.
struct PlanoPaginas
{
    QString interna;
    QString chave;
    bool decrescente = false;
};

// Nothing when the statement cannot be read in pages.
std::optional<PlanoPaginas> PlanejaPaginas(const QString &sql);

class ConsultaPaginada : public TQuery
{
public:
    ConsultaPaginada();
    ~ConsultaPaginada() override;

    // Rows per page; 0 reads every statement whole.
    int TamanhoPagina = 200;

    bool CanFetchMore() const override;
    int FetchMore() override;
    // Reads every page not read yet (the controls are told once, at the end).
    void LeTudo();

protected:
    void OpenCursor(std::unique_ptr<kv::PgResult> &result) override;

private:
    enum class Fase { Nulos, Valores, Fim };
    std::unique_ptr<kv::PgResult> proximaPagina();

    std::optional<PlanoPaginas> m_plano;
    Fase m_fase = Fase::Fim;
    // The server text of the last key read; empty before the first page.
    std::optional<QString> m_ultimaChave;
    TQuery m_pagina;
};

} // namespace kv
