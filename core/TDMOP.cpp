/*
 * Holds the production order's status and action constants and the shared steps of an order's
 * creation and post, and wires them into TDMOP's two cached-update queries. QOP's new-record
 * handler calls IniciaOrdemProducao, its before-post handler checks required fields and then calls
 * NumeraOrdemProducao, and its after-scroll reopens QOPI on the current row's order number, so the
 * items follow the order row. The status checks read the stored row through RetornaValor and
 * ExisteRegistro rather than the cached queries.
 */
#include "core/TDMOP.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "core/AtualizacaoSQL.h"

#include <QVariantList>

namespace kv {

const char *const StatusOPAberta = "AA";
const char *const StatusOPImpressa = "SP";
const char *const StatusOPProduzida = "PD";
const char *const StatusOPExcluida = "EX";

const char *const AcaoOPInsercao = "TELA DE ORDEM DE PRODUÇÃO - INSERÇÃO DE ORDEM";
const char *const AcaoOPAlteracao = "TELA DE ORDEM DE PRODUÇÃO - ALTERAÇÃO DE ORDEM";
const char *const AcaoOPExclusao = "TELA DE ORDEM DE PRODUÇÃO - EXCLUIR ORDEM";
const char *const AcaoOPEntradaProducao = "TELA DE ENTRADA DE PRODUÇÃO - UPDATE ENTRADA DE PRODUÇÃO ";
const char *const AcaoOPEstorno = "TELA DE ENTRADA DE PRODUÇÃO - Ordem de Produção Estornada";
const char *const AcaoOPConversao = "TELA DE CONVERSÃO DE ESTOQUE";

// Refers to op.opcod, so the statement that embeds it needs op in its from clause under that name;
// a null quantity counts as zero.
const char *const CondicaoOPComEntrada =
    "exists (select 1 from opi where opi.opiopcod = op.opcod and (coalesce(opi.opiqtdeate, 0) <> 0 or "
    "coalesce(opi.opiqtdeperda, 0) <> 0))";

const char *const OrdemProducaoSemItens = "Uma Ordem de Produção deve ter ao menos um Item lançado.";

void IniciaOrdemProducao(TDataSet *op)
{
    op->FieldByName(QStringLiteral("opcod"))->SetAsInteger(0);
    op->FieldByName(QStringLiteral("opempparcod"))->SetAsInteger(CodigoEmpresa);
    op->FieldByName(QStringLiteral("opsta"))->SetAsString(QString::fromLatin1(StatusOPAberta));
    // Stamped with the server's time rather than the workstation's.
    op->FieldByName(QStringLiteral("opcadhorario"))->SetAsDateTime(DataHoraServidor());
    op->FieldByName(QStringLiteral("opcadusuparcod"))->SetAsInteger(CodigoUsuario);
    op->FieldByName(QStringLiteral("opacao"))->Clear();
}

void NumeraOrdemProducao(TDataSet *op, TDataSet *itens)
{
    // Before the number: a refused order leaves no gap in the numbering.
    if (!itens->Active() || itens->IsEmpty())
        throw Exception(QString::fromUtf8(OrdemProducaoSemItens));
    // An edited order keeps its number and action; only an insert draws a number.
    if (op->State() != dsInsert)
        return;
    ChaveDaSequencia(op, QStringLiteral("opcod"), QStringLiteral("Select nextval('op_opcod_seq')"));
    // The action texts hold accented letters, hence the UTF-8 conversion, while the ASCII statuses
    // use Latin-1.
    op->FieldByName(QStringLiteral("opacao"))->SetAsString(QString::fromUtf8(AcaoOPInsercao));
}

bool OrdemProducaoAberta(const QString &status)
{
    // 'PD' and 'EX' both count as closed; the value is compared exactly, so it must come trimmed,
    // as StatusOrdemProducao returns it.
    return status == QLatin1String(StatusOPAberta) || status == QLatin1String(StatusOPImpressa);
}

QString StatusOrdemProducao(int ordem, int empresa, bool travar)
{
    // The lock clause goes at the very end of the statement; the result is trimmed, so a
    // blank-padded value still compares equal to 'AA'.
    return RetornaValor(QStringLiteral("select opsta from op where opcod = :0 and opempparcod = :1")
                            + (travar ? QStringLiteral(" for update") : QString()),
                        QVariantList{ordem, empresa})
        .toString()
        .trimmed();
}

bool OrdemProducaoComEntrada(int ordem)
{
    // Joins the order's key to the shared condition, so this check and every statement embedding
    // CondicaoOPComEntrada use the same rule.
    return ExisteRegistro(QStringLiteral("select 1 from op where opcod = :0 and ") + QString::fromLatin1(CondicaoOPComEntrada),
                          ordem);
}

} // namespace kv

TDMOP::TDMOP(QObject *dono) : QObject(dono)
{
    setObjectName(QStringLiteral("DMOP"));
    QOP.SetName(QStringLiteral("QOP"));
    QOP.SetDatabase(vuzov);
    // Both parameters start at 0 so the query can be opened before any order is chosen, as the
    // writer does before inserting.
    QOP.SQL.SetText(QStringLiteral("select * from op where opcod=:0 and opempparcod=:1"));
    QOP.Params[0].SetAsInteger(0);
    QOP.Params[1].SetAsInteger(0);
    QOP.SetCachedUpdates(true);
    QOP.SetUpdateObject(&UsOP);
    // The first list names the columns written, the second the key pair opcod and opempparcod; the
    // items use order and product as their key.
    kv::DefineAtualizacao(UsOP, QStringLiteral("op"),
                          {QStringLiteral("opcadusuparcod"), QStringLiteral("opcadhorario"),
                           QStringLiteral("opaltusuparcod"), QStringLiteral("opalthorario"), QStringLiteral("opacao"),
                           QStringLiteral("opcod"), QStringLiteral("opempparcod"), QStringLiteral("opsta"),
                           QStringLiteral("opcbpropcod")},
                          {QStringLiteral("opcod"), QStringLiteral("opempparcod")});
    DsOP.SetDataSet(&QOP);
    DsOP.AutoEdit = false;

    QOPI.SetName(QStringLiteral("QOPI"));
    QOPI.SetDatabase(vuzov);
    QOPI.SQL.SetText(QStringLiteral("select * from opi where opiopcod=:0"));
    QOPI.Params[0].SetAsInteger(0);
    QOPI.SetCachedUpdates(true);
    QOPI.SetUpdateObject(&UsOPI);
    kv::DefineAtualizacao(UsOPI, QStringLiteral("opi"),
                          {QStringLiteral("opiopcod"), QStringLiteral("opiprocod"), QStringLiteral("opiqtde"),
                           QStringLiteral("opiqtdeate")},
                          {QStringLiteral("opiopcod"), QStringLiteral("opiprocod")});
    DsOPI.SetDataSet(&QOPI);
    DsOPI.AutoEdit = false;

    // Handlers are attached last, after both queries are set up, since QOP's after-scroll reopens
    // QOPI.
    QOP.OnNewRecord = [this](TDataSet *d) { QOPNewRecord(d); };
    QOP.BeforePost = [this](TDataSet *d) { QOPBeforePost(d); };
    QOP.AfterScroll = [this](TDataSet *d) { QOPAfterScroll(d); };
}

TDMOP::~TDMOP() = default;

void TDMOP::DataModuleCreate()
{
    setObjectName(QString());
}

void TDMOP::QOPNewRecord(TDataSet *DataSet)
{
    kv::IniciaOrdemProducao(DataSet);
}

void TDMOP::QOPBeforePost(TDataSet *DataSet)
{
    // Required fields are checked first, so a missing field is refused before the empty-items
    // check and before any sequence value is drawn.
    VerificarCamposObrigatorios(&DsOP);
    kv::NumeraOrdemProducao(DataSet, &QOPI);
}

void TDMOP::QOPAfterScroll(TDataSet *DataSet)
{
    // Closed before the parameter changes so the reopen reads the items of the current order row.
    QOPI.Close();
    QOPI.Params[0].SetAsInteger(DataSet->FieldByName(QStringLiteral("opcod"))->AsInteger());
    AbreTabela(&QOPI);
}
