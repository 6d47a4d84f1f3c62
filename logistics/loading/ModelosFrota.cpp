/*
 * Sets up three registers on ModeloBase by filling its inherited fields: table, key sequence, key
 * fields, description field, entity phrase, and a listing and a search statement, the search
 * taking the typed text as :0 in a like. The service register also checks each save. Under a
 * PostgreSQL advisory lock on company and type, held for the save's transaction, it refuses a
 * second launched service of that type in the company. Otherwise it stamps the saving user and a
 * status note.
 */
#include "logistics/loading/ModelosFrota.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QVariantList>

void ModeloTipoServico::Configurar()
{
    Tabela = QStringLiteral("tipo_servico");
    Sequencia = QStringLiteral("seq_tservico");
    CampoChave = QStringLiteral("tservcod");
    // A single-field key; ModeloServico instead keys on code and company.
    CamposChave = QStringList{CampoChave};
    CampoDescricao = QStringLiteral("tservdes");
    Entidade = QStringLiteral("o Tipo de Servico");
    SqlListagem = QStringLiteral("select tservcod,tservdes from tipo_servico order by tservdes");
    SqlBusca = QStringLiteral("select tservcod,tservdes from tipo_servico where tservdes like :0 order by tservdes");
}

void ModeloServicoPortaria::Configurar()
{
    Tabela = QStringLiteral("servicoportaria");
    Sequencia = QStringLiteral("servicoportaria_servportcod_seq");
    CampoChave = QStringLiteral("servportcod");
    CamposChave = QStringList{CampoChave};
    CampoDescricao = QStringLiteral("servportdes");
    Entidade = QStringLiteral("o Serviço");
    SqlListagem = QStringLiteral("select servportcod, servportdes from servicoportaria order by servportdes");
    SqlBusca = QStringLiteral(
        "select servportcod, servportdes from servicoportaria where servportdes like :0 order by servportdes");
}

const QString ModeloServico::RecusaServicoAberto =
    QStringLiteral("Já existe um serviço lançado com esse tipo que ainda não foi realizado, é necessário primeiro "
                   "realizar o serviço que está em aberto.");

void ModeloServico::Configurar()
{
    Tabela = QStringLiteral("servico");
    Sequencia = QStringLiteral("seq_servico");
    CampoChave = QStringLiteral("servcod");
    // The key pairs code with company while CampoChave stays servcod. CampoDescricao is servcod as
    // well; the listings take their text from tipo_servico joined in.
    CamposChave = QStringList{QStringLiteral("servcod"), QStringLiteral("servempparcod")};
    CampoDescricao = QStringLiteral("servcod");
    Entidade = QStringLiteral("o Servico");
    // Both statements keep only services still in status 'LA', so a realised service never shows
    // here.
    SqlListagem = QStringLiteral("select servcod,servempparcod,tservdes as Descrição,servdtlanc,servsta,servkmlanc from "
                                 "servico join tipo_servico on tservcod = servtservcod and servsta = 'LA' order by "
                                 "tservdes");
    SqlBusca = QStringLiteral("select servcod,servempparcod,tservdes as Descricao from servico join tipo_servico on "
                              "tservcod = servtservcod and servsta = 'LA' where tservdes like :0 order by tservdes");
}

void ModeloServico::AntesDeGravar(TDataSet *dataSet)
{
    const QVariant tipo = dataSet->FieldByName(QStringLiteral("servtservcod"))->Value();
    const QVariant empresa = dataSet->FieldByName(QStringLiteral("servempparcod"))->Value();
    // The lock key is text built from company and type, hashed to a 64-bit value with seed 0.
    // Being transaction-scoped, it is released at commit or rollback. So a second workstation
    // saving the same company and type waits here until the first one's check and write are done.
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtextextended('kelvora.servico.' || :0 || '.' || :1, 0))"),
               QVariantList{empresa.toInt(), tipo.toInt()});
    // servcod <> :2 leaves out the row being saved, so editing an open service does not refuse
    // itself. E.g. a new service of type 3 in company 1 is refused while service 10 of type 3 in
    // company 1 is still 'LA'.
    if (ExisteRegistro(QStringLiteral("select servcod from servico where servtservcod =:0 and servsta = 'LA' and "
                                      "servempparcod =:1 and servcod <> :2"),
                       QVariantList{tipo, empresa, dataSet->FieldByName(QStringLiteral("servcod"))->AsInteger()})) {
        // The refusal is added before Abort, so it is among the model's messages when the save
        // stops.
        AdicionarErro(RecusaServicoAberto);
        Abort();
    }
    // The stamps run on every save that passes the check, edits included, so servfunparcod ends up
    // holding whoever saved last.
    dataSet->FieldByName(QStringLiteral("servfunparcod"))->SetAsInteger(CodigoUsuario);
    dataSet->FieldByName(QStringLiteral("serv_sta_obs"))
        ->SetAsString(QStringLiteral("Serviço lancado na tela de lancamento de servico."));
}
