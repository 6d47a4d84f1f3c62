/*
 * Points the register definition at this object's own query, update object and data source, then
 * hands it to Modulo.
 */
#include "registers/CadastroUnico.h"

namespace kv {

CadastroUnico::CadastroUnico(DatasetCadastro definicao)
{
    definicao.query = &Query;
    definicao.atualizacao = &Atualizacao;
    definicao.fonte = &Fonte;
    Modulo.DefineCadastro(std::move(definicao));
}

CadastroUnico::~CadastroUnico() = default;

} // namespace kv
