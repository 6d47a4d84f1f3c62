/*
 * Configures the product category register and refuses to delete a category that a subcategory or
 * a supplier row still refers to.
 */
#include "registers/ModeloCat.h"

#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void ModeloCat::Configurar()
{
    Tabela = QStringLiteral("cat");
    Sequencia = QStringLiteral("seq_cat");
    CampoChave = QStringLiteral("catcod");
    CamposChave = QStringList{CampoChave};
    CampoDescricao = QStringLiteral("catdes");
    Entidade = QStringLiteral("a Categoria");
    SqlListagem = QStringLiteral("select catcod,catdes from cat order by catdes");
    // The search joins each category to its section (secp) and that section's department (depp),
    // so both names show in the results.
    SqlBusca = QStringLiteral("select catcod,catdes,deppdes as Departamento,secpdes as Secao from cat      join secp "
                              "on catsecpcod=secpcod      join depp on deppcod=secpdeppcod where catdes like :0 order "
                              "by catdes");
}

// The checks run in order and stop at the first use found, so only one reason is added. "limit 1"
// keeps each check to one row.
bool ModeloCat::PodeExcluir()
{
    const QVariant chave = DataSet()->FieldByName(CampoChave)->Value();
    if (ExisteRegistro(QStringLiteral("select scatcatcod from scat where scatcatcod= :0 limit 1"), chave)) {
        AdicionarErro(QStringLiteral("Exclusão Rejeitada. Categoria está sendo utilizada em Sub-Categoria!"));
        return false;
    }
    if (ExisteRegistro(QStringLiteral("select fcrcatcod from fcr where fcrcatcod= :0 limit 1"), chave)) {
        AdicionarErro(QStringLiteral("Exclusão Rejeitada. Categoria está sendo utilizada em Fornecedor!"));
        return false;
    }
    return true;
}
