/*
 * Builds the blind-check data module from two cached queries. One query holds a single confcega
 * row and the other its counted cci rows; each has its own update statement and a data source that
 * does not auto-edit. The configuration is read once for CodigoEmpresa, and every new check is
 * filled from it. Posting stamps the creating or altering user with DataHoraServidor(), and a new
 * check also takes its cccod from a sequence. Each scroll of the check reopens the counted rows on
 * the current cccod, so the child query follows the parent through that hook and not through a
 * master-detail link.
 */
#include "logistics/loading/TDMConfCega.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

TDMConfCega::TDMConfCega(QObject *parent) : QObject(parent)
{
    DataModuleCreate();
}

TDMConfCega::~TDMConfCega() = default;

void TDMConfCega::DataModuleCreate()
{
    Configuracao = kv::LeConfiguracaoConfCega(CodigoEmpresa);

    QConfCega.SetName(QStringLiteral("QConfCega"));
    QConfCega.SetDatabase(vuzov);
    QConfCega.SQL.SetText(QStringLiteral("select * from confcega where cccod= :0"));
    // Parameter 0 starts at 0, so opening before a code is chosen looks up cccod 0.
    QConfCega.Params[0].SetAsInteger(0);
    QConfCega.SetCachedUpdates(true);
    QConfCega.SetUpdateObject(&UsConfCega);
    // All thirteen listed columns are written, and cccod alone locates the row for update and
    // delete.
    kv::DefineAtualizacao(
        UsConfCega, QStringLiteral("confcega"),
        {QStringLiteral("cccod"), QStringLiteral("ccempparcod"), QStringLiteral("cccadusuparcod"),
         QStringLiteral("cccadhorario"), QStringLiteral("ccaltusuparcod"), QStringLiteral("ccalthorario"),
         QStringLiteral("ccfunparcod"), QStringLiteral("cccarcod"), QStringLiteral("ccpvcod"), QStringLiteral("ccsta"),
         QStringLiteral("ccdata"), QStringLiteral("cc_tipo_conf_cega"), QStringLiteral("cc_modo_produto")},
        {QStringLiteral("cccod")});
    DsConfCega.SetDataSet(&QConfCega);
    DsConfCega.AutoEdit = false;
    QConfCega.OnNewRecord = [this](TDataSet *d) { QConfCegaNewRecord(d); };
    QConfCega.BeforePost = [this](TDataSet *d) { QConfCegaBeforePost(d); };
    QConfCega.AfterScroll = [this](TDataSet *d) { QConfCegaAfterScroll(d); };

    QCCI.SetName(QStringLiteral("QCCI"));
    QCCI.SetDatabase(vuzov);
    // pro is an inner join, so a counted row whose product is missing drops out of the result. uve
    // is a left join, so a row with no matching packaging still shows, with an empty description
    // and barcode.
    QCCI.SQL.SetText(QStringLiteral(
        "select cci.*, prodes, uvedes, uvecodbar from cci join pro on procod = cciprocod left join uve on "
        "uveprocod = cciprocod and uvecod = cciuvecod where ccicccod = :0 order by prodes, uvedes"));
    QCCI.Params[0].SetAsInteger(0);
    QCCI.SetCachedUpdates(true);
    QCCI.SetUpdateObject(&UsCCI);
    // Counted rows are located by check, product and packaging together, so one product in two
    // packagings is two separate rows.
    kv::DefineAtualizacao(UsCCI, QStringLiteral("cci"),
                          {QStringLiteral("ccicccod"), QStringLiteral("cciccempparcod"), QStringLiteral("cciprocod"),
                           QStringLiteral("cciuvecod"), QStringLiteral("cciqtde"), QStringLiteral("ccicadusuparcod"),
                           QStringLiteral("ccicadhorario"), QStringLiteral("ccialtusuparcod"),
                           QStringLiteral("ccialthorario")},
                          {QStringLiteral("ccicccod"), QStringLiteral("cciprocod"), QStringLiteral("cciuvecod")});
    DsCCI.SetDataSet(&QCCI);
    DsCCI.AutoEdit = false;
    QCCI.OnNewRecord = [this](TDataSet *d) { QCCINewRecord(d); };
}

void TDMConfCega::QConfCegaNewRecord(TDataSet *DataSet)
{
    kv::PreencheNovaConferencia(DataSet, Configuracao);
}

void TDMConfCega::QConfCegaBeforePost(TDataSet *DataSet)
{
    if (DataSet->State() == dsInsert) {
        // The key is drawn only on insert, so an edit keeps its code. An insert sets the creation
        // pair and an edit only the alteration pair, so the creation stamp survives later changes.
        kv::ChaveDaSequencia(DataSet, QStringLiteral("cccod"), QStringLiteral("Select nextval('confcega_cccod_seq')"));
        DataSet->FieldByName(QStringLiteral("cccadusuparcod"))->SetAsInteger(CodigoUsuario);
        DataSet->FieldByName(QStringLiteral("cccadhorario"))->SetAsDateTime(DataHoraServidor());
    } else {
        DataSet->FieldByName(QStringLiteral("ccaltusuparcod"))->SetAsInteger(CodigoUsuario);
        DataSet->FieldByName(QStringLiteral("ccalthorario"))->SetAsDateTime(DataHoraServidor());
    }
}

void TDMConfCega::QConfCegaAfterScroll(TDataSet *DataSet)
{
    // An empty check reopens QCCI on 0 instead of reading a field of a record that does not exist.
    const int codigo = DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("cccod"))->AsInteger();
    // Controls are disabled around the close and reopen. The catch re-enables them before
    // re-raising, so a failed open does not leave bound controls frozen.
    QCCI.DisableControls();
    try {
        QCCI.Close();
        QCCI.Params[0].SetAsInteger(codigo);
        AbreTabela(&QCCI);
    } catch (...) {
        QCCI.EnableControls();
        throw;
    }
    QCCI.EnableControls();
}

void TDMConfCega::QCCINewRecord(TDataSet *DataSet)
{
    // Each counted row carries the session's company.
    DataSet->FieldByName(QStringLiteral("cciccempparcod"))->SetAsInteger(CodigoEmpresa);
}
