/*
 * Configures the generic ModeloBase for the boleto table: key bolcod from seq_boleto, description
 * boldes, listed and searched by description.
 */
#include "finance/receivables/ModeloBoleto.h"

void ModeloBoleto::Configurar()
{
    CampoChave = QStringLiteral("bolcod");
    CamposChave = QStringList{CampoChave};
    Tabela = QStringLiteral("boleto");
    Sequencia = QStringLiteral("seq_boleto");
    CampoDescricao = QStringLiteral("boldes");
    Entidade = QStringLiteral("o Boleto");
    SqlListagem = QStringLiteral("select bolcod,boldes from boleto order by boldes");
    SqlBusca = QStringLiteral("select bolcod, boldes from boleto where boldes like :0 order by boldes");
}
