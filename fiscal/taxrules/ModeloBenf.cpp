/*
 * Binds the model of the beneficios table, keyed by ben_id, whose listing and search return only
 * the id and the description, both ordered by description.
 */
#include "fiscal/taxrules/ModeloBenf.h"

void ModeloBenf::Configurar()
{
    Tabela = QStringLiteral("beneficios");
    // The key column's own sequence: the database numbers the benefits.
    Sequencia = QStringLiteral("beneficios_ben_id_seq");
    CampoChave = QStringLiteral("ben_id");
    CamposChave = QStringList{CampoChave};
    CampoDescricao = QStringLiteral("ben_des");
    Entidade = QStringLiteral("o Benefício Fiscal");
    SqlListagem = QStringLiteral("select Ben_id,Ben_des from beneficios order by Ben_des");
    SqlBusca = QStringLiteral("select Ben_id , Ben_des from Beneficios where ben_des like :0 order by ben_des");
}
