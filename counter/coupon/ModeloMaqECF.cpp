/*
 * Sets up the register model for the maq_ecf table: its key field and sequence, its description
 * column and entity label, and the SQL that lists all rows and searches them by maker.
 */
#include "counter/coupon/ModeloMaqECF.h"

void ModeloMaqECF::Configurar()
{
    CamposChave = {QStringLiteral("maq_ecf_id")};
    Tabela = QStringLiteral("maq_ecf");
    Sequencia = QStringLiteral("seq_maq_ecf");
    CampoChave = QStringLiteral("maq_ecf_id");
    CampoDescricao = QStringLiteral("maq_ecf_fab");
    Entidade = QStringLiteral("a Impressora ECF");
    SqlListagem = QStringLiteral("select maq_ecf_id,maq_ecf_fab from maq_ecf order by maq_ecf_fab");
    SqlBusca = QStringLiteral("select maq_ecf_id,maq_ecf_fab from maq_ecf where "
                              "maq_ecf_fab like :0 order by maq_ecf_fab");
}
