/*
 * Configures ModeloBase for grupo_conta: key gc_id drawn from seq_gc, described by gc_descricao,
 * with gc_codigo also shown in the listing and search.
 */
#include "finance/receivables/ModeloGrupoConta.h"

void ModeloGrupoConta::Configurar()
{
    CampoChave = QStringLiteral("gc_id");
    CamposChave = QStringList{CampoChave};
    Tabela = QStringLiteral("grupo_conta");
    Sequencia = QStringLiteral("seq_gc");
    CampoDescricao = QStringLiteral("gc_descricao");
    Entidade = QStringLiteral("o Grupo de Conta");
    SqlListagem = QStringLiteral("select gc_id ,gc_descricao ,gc_codigo  from grupo_conta order by gc_descricao");
    SqlBusca = QStringLiteral(
        "select gc_id , gc_descricao ,gc_codigo  from grupo_conta where gc_descricao like :0 order by gc_descricao");
}
