/*
 * Sets up the customer-group register on the simple-register base: one cliente_grupo row by code,
 * a new code from seq_cliente_grupo, and deletion refused with its message while a customer's
 * cli_cg_codigo names the group.
 */
#include "registers/TDMGrupoCliente.h"

#include "core/CamposCodigo.h"
#include "platform/db/TDataSet.h"

TDMGrupoCliente::TDMGrupoCliente(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QGrupoCliente", "select * from cliente_grupo where cg_codigo = :0",
                                       "cliente_grupo", "cg_codigo", "select nextval ('seq_cliente_grupo')",
                                       {{"cg_codigo", ftInteger, 0, "Código", false},
                                        {"cg_descricao", ftString, 80, "Descrição", false},
                                        {"cg_sigla", ftString, 10, "Sigla", false}},
                                       "select cli_cg_codigo from cli where cli_cg_codigo= :0 limit 1",
                                       "Exclusão Rejeitada. Grupo de Cliente está sendo utilizado em Cliente!",
                                       false})
{
    // The new-row step touches only the description; the code and the abbreviation get no default
    // here.
    AoNovoRegistro = [](TDataSet *d) { LimpaCodigo(d->FieldByName(QStringLiteral("cg_descricao"))); };
}

TDMGrupoCliente::~TDMGrupoCliente() = default;
