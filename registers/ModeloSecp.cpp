/*
 * Configures the product section register and refuses deletion while a category refers to the
 * section.
 */
#include "registers/ModeloSecp.h"

#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void ModeloSecp::Configurar()
{
    Tabela = QStringLiteral("secp");
    Sequencia = QStringLiteral("seq_secp");
    CampoChave = QStringLiteral("secpcod");
    CamposChave = QStringList{CampoChave};
    CampoDescricao = QStringLiteral("secpdes");
    Entidade = QStringLiteral("a Seção");
    SqlListagem = QStringLiteral("select secpcod,secpdes from secp order by secpdes");
    // The search also returns secpdeppcod, the section's department.
    SqlBusca = QStringLiteral("select secpcod,secpdes,secpdeppcod from secp where secpdes like :0 order by secpdes");
}

bool ModeloSecp::PodeExcluir()
{
    if (ExisteRegistro(QStringLiteral("select catsecpcod from cat where catsecpcod= :0 limit 1"),
                       DataSet()->FieldByName(CampoChave)->Value())) {
        AdicionarErro(QStringLiteral("Exclusão Rejeitada. Seção do Produto está sendo utilizada em Categorias!"));
        return false;
    }
    return true;
}
