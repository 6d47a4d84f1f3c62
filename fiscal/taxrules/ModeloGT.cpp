/*
 * Binds the model of the gt table and gives each new group a default exemption flag.
 */
#include "fiscal/taxrules/ModeloGT.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void ModeloGT::Configurar()
{
    Tabela = QStringLiteral("gt");
    Sequencia = QStringLiteral("seq_gt");
    CampoChave = QStringLiteral("gtcod");
    CamposChave = QStringList{CampoChave};
    CampoDescricao = QStringLiteral("gtdes");
    Entidade = QStringLiteral("o Grupo de Tributação");
    SqlBusca = QStringLiteral("select gtcod,gtdes from gt where gtdes like :0 order by gtdes");
}

void ModeloGT::NovoRegistro(TDataSet *dataSet)
{
    // A new group starts with gtisento set to 'N', so it is not exempt until the user marks it.
    dataSet->FieldByName(QStringLiteral("gtisento"))->SetAsString(QStringLiteral("N"));
}
