/*
 * Binds the model of the gtentr table, keyed by gtentrcod from seq_gtentr and described by
 * gtentr_des, and seeds the exemption flag of each new row.
 */
#include "fiscal/taxrules/ModeloGtEntr.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void ModeloGtEntr::Configurar()
{
    Tabela = QStringLiteral("gtentr");
    Sequencia = QStringLiteral("seq_gtentr");
    CampoChave = QStringLiteral("gtentrcod");
    CamposChave = QStringList{CampoChave};
    CampoDescricao = QStringLiteral("gtentr_des");
    Entidade = QStringLiteral("o Grupo de Tributação de Entrada");
    SqlListagem = QStringLiteral("select gtentrcod,gtentr_des from gtentr order by gtentr_des");
    // The search matches the description only, never the code, and returns the same two columns as
    // the listing.
    SqlBusca = QStringLiteral("select gtentrcod,gtentr_des from gtentr where gtentr_des like :0 order by gtentr_des");
}

void ModeloGtEntr::NovoRegistro(TDataSet *dataSet)
{
    dataSet->FieldByName(QStringLiteral("gtentr_isento"))->SetAsString(QStringLiteral("N"));
}
