/*
 * Opens the confcte row of a company as a cached query with its update statements. New rows are
 * given the session's company, and a post is refused while a required field is empty; the owner
 * applies the updates.
 */
#include "dfe/cte/app/TDMConfCTe.h"

#include "dfe/cte/app/InstrucoesCTe.h"

#include "core/Sessao.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"

TDMConfCTe::TDMConfCTe(QObject *AOwner) : QObject(AOwner)
{
    setObjectName(QString());
    using namespace kv::cteapp;
    QConfCTe.SetName(QStringLiteral("QConfCTe"));
    QConfCTe.SetDatabase(vuzov);
    // The single parameter is the company's code, which Abrir sets.
    QConfCTe.SQL.SetText(QStringLiteral("select  * from confcte where confcteempparcod = :0"));
    QConfCTe.SetCachedUpdates(true);
    QConfCTe.SetUpdateObject(&UpdConfCTe);
    UpdConfCTe.InsertSQL.SetText(QString::fromLatin1(InsereConfCTe));
    UpdConfCTe.ModifySQL.SetText(QString::fromLatin1(AlteraConfCTe));
    UpdConfCTe.DeleteSQL.SetText(QString::fromLatin1(ExcluiConfCTe));
    DsConfCTe.SetDataSet(&QConfCTe);
    // Captions for the two folder fields, which the required-field messages use.
    QConfCTe.AfterOpen = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("confcte_dir_arq_xml"))->SetDisplayLabel(QStringLiteral("Arquivos XML"));
        ds->FieldByName(QStringLiteral("confcte_dir_schemas"))->SetDisplayLabel(QStringLiteral("Pasta Schemas"));
    };
    QConfCTe.OnNewRecord = [this](TDataSet *ds) { QConfCTeNewRecord(ds); };
    QConfCTe.BeforePost = [this](TDataSet *ds) { QConfCTeBeforePost(ds); };
}

TDMConfCTe::~TDMConfCTe() = default;

void TDMConfCTe::Abrir(int Empresa)
{
    QConfCTe.Close();
    QConfCTe.Params[0].SetAsInteger(Empresa);
    QConfCTe.Open();
}

void TDMConfCTe::QConfCTeNewRecord(TDataSet *DataSet)
{
    // A new row takes the session's company, CodigoEmpresa, not the code last passed to Abrir.
    DataSet->FieldByName(QStringLiteral("confcteempparcod"))->SetAsInteger(CodigoEmpresa);
}

void TDMConfCTe::QConfCTeBeforePost(TDataSet *)
{
    VerificarCamposObrigatorios(&DsConfCTe);
}
