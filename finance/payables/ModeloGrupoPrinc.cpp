/*
 * Configures the shared model for the main-group table and refuses to delete a group that is still
 * in use. Configurar sets the key, table, sequence and the listing and search statements; the
 * search's :0 takes the description pattern. PodeExcluir is asked before a delete.
 */
#include "finance/payables/ModeloGrupoPrinc.h"

#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void ModeloGrupoPrinc::Configurar()
{
    CampoChave = QStringLiteral("gp_id");
    CamposChave = QStringList{CampoChave};
    Tabela = QStringLiteral("grupo_princ");
    Sequencia = QStringLiteral("seq_gp");
    CampoDescricao = QStringLiteral("gp_descricao");
    Entidade = QStringLiteral("o Grupo Principal");
    SqlListagem = QStringLiteral("select gp_id ,gp_descricao ,gp_codigo  from grupo_princ order by gp_descricao");
    SqlBusca = QStringLiteral(
        "select gp_id , gp_descricao ,gp_codigo  from grupo_princ where gp_descricao like :0 order by gp_descricao");
}

bool ModeloGrupoPrinc::PodeExcluir()
{
    // A single account group that carries this key is enough to refuse, so limit 1 stops at the
    // first match.
    if (ExisteRegistro(QStringLiteral("select gc_gp_id from grupo_conta where gc_gp_id =:0 limit 1"),
                       DataSet()->FieldByName(CampoChave)->Value())) {
        AdicionarErro(QStringLiteral("Exclusão Rejeitada. Grupo Principal está sendo utilizado em Grupo de Contas!"));
        return false;
    }
    return true;
}
