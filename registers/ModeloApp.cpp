/*
 * Configures the app register: keys come from seq_app, and both listing and search order by
 * appdes, with :0 as the LIKE pattern for the search.
 */
#include "registers/ModeloApp.h"

void ModeloApp::Configurar()
{
    Tabela = QStringLiteral("app");
    Sequencia = QStringLiteral("seq_app");
    CampoChave = QStringLiteral("appcod");
    CamposChave = QStringList{CampoChave};
    CampoDescricao = QStringLiteral("appdes");
    Entidade = QStringLiteral("a Aplicação");
    SqlListagem = QStringLiteral("select appcod,appdes from app order by appdes");
    SqlBusca = QStringLiteral("select appcod,appdes from app where appdes like :0 order by appdes");
}
