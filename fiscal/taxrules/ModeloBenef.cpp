/*
 * Binds the model of the benef table: an integer key from its sequence, the description column, a
 * listing by description, and a search that matches the description against parameter :0.
 */
#include "fiscal/taxrules/ModeloBenef.h"

void ModeloBenef::Configurar()
{
    Tabela = QStringLiteral("benef");
    Sequencia = QStringLiteral("benef_benefcod_seq");
    CampoChave = QStringLiteral("benefcod");
    CamposChave = QStringList{CampoChave};
    CampoDescricao = QStringLiteral("benefdes");
    Entidade = QStringLiteral("o Benefício Tributário");
    SqlListagem = QStringLiteral("select * from benef order by benefdes");
    SqlBusca = QStringLiteral("select benefcod, benefdes from benef where benefdes like :0 order by benefdes");
}
