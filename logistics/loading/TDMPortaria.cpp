/*
 * Builds the gate data module: one cached portaria query keyed by portcod, with a data source that
 * does not auto-edit. Its update statement covers every column except the two observations. A new
 * row gets code 0 and the company. A post stamps the user and the RelogioEstacao time, and a
 * delete is applied at once. The record is opened by code or as the newest record of a loading or
 * occurrence. SaidaRegistrada, EntradaRegistrada and Codigo read the open row, and
 * GravarObservacao writes an observation straight to the table by the current code.
 */
#include "logistics/loading/TDMPortaria.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace tdmportaria {

// Every column but the two observations, which have statements of their own.
const QStringList kColunasPortaria{
    QStringLiteral("portcod"),           QStringLiteral("portcadusuparcod"),      QStringLiteral("portcadhorario"),
    QStringLiteral("portaltusuparcod"),  QStringLiteral("portalthorario"),        QStringLiteral("portempparcod"),
    QStringLiteral("portdes"),           QStringLiteral("portsta"),               QStringLiteral("porttipooper"),
    QStringLiteral("portcarcod"),        QStringLiteral("portportocorrcod"),      QStringLiteral("portveicod"),
    QStringLiteral("portmotparcod"),     QStringLiteral("portsaidahorariolan"),   QStringLiteral("portsaidahorario"),
    QStringLiteral("portsaidausuparcod"), QStringLiteral("portsaidakm"),          QStringLiteral("portentradahorariolan"),
    QStringLiteral("portentradahorario"), QStringLiteral("portentradausuparcod"), QStringLiteral("portentradakm")};

} // namespace tdmportaria

using namespace tdmportaria;

TDMPortaria::TDMPortaria(QObject *parent) : QObject(parent)
{
    DataModuleCreate();
}

TDMPortaria::~TDMPortaria() = default;

void TDMPortaria::DataModuleCreate()
{
    QPortaria.SetName(QStringLiteral("QPortaria"));
    QPortaria.SetDatabase(vuzov);
    QPortaria.SQL.SetText(QStringLiteral("select * from portaria where portcod  = :0"));
    QPortaria.Params[0].SetAsInteger(0);
    QPortaria.SetCachedUpdates(true);
    QPortaria.SetUpdateObject(&USPortaria);
    // Leaving the observation columns out of the update means applying the cache never overwrites
    // an observation written by GravarObservacao.
    kv::DefineAtualizacao(USPortaria, QStringLiteral("portaria"), kColunasPortaria, {QStringLiteral("portcod")});
    DsPortaria.SetDataSet(&QPortaria);
    DsPortaria.AutoEdit = false;
    QPortaria.OnNewRecord = [this](TDataSet *d) { QPortariaNewRecord(d); };
    QPortaria.BeforePost = [this](TDataSet *d) { QPortariaBeforePost(d); };
    QPortaria.AfterDelete = [this](TDataSet *d) { QPortariaAfterDelete(d); };
}

void TDMPortaria::QPortariaNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("portcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("portempparcod"))->SetAsInteger(CodigoEmpresa);
}

void TDMPortaria::QPortariaBeforePost(TDataSet *DataSet)
{
    // A single clock reading serves both branches, so the user stamp and time of one post agree.
    const QDateTime agora = RelogioEstacao();
    if (DataSet->State() == dsInsert) {
        DataSet->FieldByName(QStringLiteral("portcadusuparcod"))->SetAsInteger(CodigoUsuario);
        DataSet->FieldByName(QStringLiteral("portcadhorario"))->SetAsDateTime(agora);
        // The code is drawn only on insert, and after the stamps. Until then the row carries the 0
        // set in QPortariaNewRecord.
        kv::ChaveDaSequencia(DataSet, QStringLiteral("portcod"), QStringLiteral("select nextval ('portaria_portcod_seq')"));
    } else {
        DataSet->FieldByName(QStringLiteral("portaltusuparcod"))->SetAsInteger(CodigoUsuario);
        DataSet->FieldByName(QStringLiteral("portalthorario"))->SetAsDateTime(agora);
    }
}

void TDMPortaria::QPortariaAfterDelete(TDataSet *DataSet)
{
    // A delete is written and committed on the spot. Inserts and edits stay in the cache, because
    // this module applies nothing else on its own.
    DataSet->ApplyUpdates();
    DataSet->CommitUpdates();
}

void TDMPortaria::AbrirPorCodigo(int codigo)
{
    QPortaria.Close();
    QPortaria.Params[0].SetAsInteger(codigo);
    QPortaria.Open();
}

void TDMPortaria::AbrirPorCarregamento(int carregamento)
{
    // Ordering by portcod descending makes the value read the highest code, which is the newest
    // gate record of the loading.
    AbrirPorCodigo(RetornaValor(QStringLiteral("select portcod from portaria where portcarcod = :0 order by portcod desc"),
                                carregamento)
                       .toInt());
}

void TDMPortaria::AbrirPorOcorrencia(int ocorrencia)
{
    // This is the same lookup by the occurrence's code, again taking the highest portcod.
    AbrirPorCodigo(
        RetornaValor(QStringLiteral("select portcod from portaria where portportocorrcod = :0 order by portcod desc"),
                     ocorrencia)
            .toInt());
}

bool TDMPortaria::SaidaRegistrada() const
{
    // A user code above 0 marks the event as posted, and an empty dataset counts as not posted.
    return !QPortaria.IsEmpty() && QPortaria.FieldByName(QStringLiteral("portsaidausuparcod"))->AsInteger() > 0;
}

bool TDMPortaria::EntradaRegistrada() const
{
    return !QPortaria.IsEmpty() && QPortaria.FieldByName(QStringLiteral("portentradausuparcod"))->AsInteger() > 0;
}

int TDMPortaria::Codigo() const
{
    // Returns 0 when the dataset is empty; otherwise it returns the current row's portcod.
    return QPortaria.IsEmpty() ? 0 : QPortaria.FieldByName(QStringLiteral("portcod"))->AsInteger();
}

void TDMPortaria::GravarObservacao(const QString &coluna, const QString &texto)
{
    // The column is named by the program, never typed.
    if (coluna != QLatin1String("portsaidaobs") && coluna != QLatin1String("portentradaobs"))
        throw Exception(QStringLiteral("Coluna de observação desconhecida: ") + coluna);
    // The column name is joined into the SQL text, which is why it must match one of the two names
    // checked above. The text and the code are bound as parameters, and with no open record
    // Codigo() is 0, so the update targets portcod 0.
    ExecutaSQL(QStringLiteral("update portaria set ") + coluna + QStringLiteral(" = :0 where portcod =:1"),
               QVariantList{texto, Codigo()});
}
