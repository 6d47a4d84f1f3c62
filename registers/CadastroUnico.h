#pragma once
// A register form's own dataset, handled as the data modules' register
// datasets are (ModuloCadastrosPlanos): key drawn at the post, required
// fields, each post and delete applied at once, the toolbar of the form it
// serves. For the small registers that have one query of their own
// instead of a data module's.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/ModuloCadastrosPlanos.h"

namespace kv {

struct CadastroUnico {
    // The definition's query, update object and data source are these.
    explicit CadastroUnico(DatasetCadastro definicao);
    ~CadastroUnico();
    CadastroUnico(const CadastroUnico &) = delete;
    CadastroUnico &operator=(const CadastroUnico &) = delete;

    // First, so that its handlers outlive the dataset they are bound to.
    ModuloCadastrosPlanos Modulo;
    TQuery Query;
    TUpdateSQL Atualizacao;
    TDataSource Fonte;
};

} // namespace kv
