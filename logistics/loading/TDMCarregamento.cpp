/*
 * A data module owning one loading dataset over table car: the constructor prepares the query,
 * declares its stored and computed fields and wires its events. The loading's totals are held in
 * m_totais. They are read from the database on open and scroll, adjusted by IncluirTotais and
 * RemoverTotais, and copied into the computed fields by QCarCalcFields. Before post the audit
 * columns are stamped and a new loading draws its code from the sequence. AplicaCarregamento
 * writes the cached row and returns its number, numbering a new loading.
 */
#include "logistics/loading/TDMCarregamento.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "logistics/loading/MontagemCarregamento.h"
#include "platform/db/TField.h"
#include "logistics/loading/RotinasTelaCarregamento.h"

namespace {

// One list names both the columns the update object writes and the stored fields declared below,
// in the select's order.
const QStringList kColunasCar = {
    QStringLiteral("carcod"),       QStringLiteral("carcadusuparcod"),     QStringLiteral("carcadhorario"),
    QStringLiteral("caraltusuparcod"), QStringLiteral("caralthorario"),    QStringLiteral("caracao"),
    QStringLiteral("carempparcod"), QStringLiteral("carsta"),              QStringLiteral("cartmecod"),
    QStringLiteral("cartf"),        QStringLiteral("carveicod"),           QStringLiteral("carparcod"),
    QStringLiteral("carmotparcod"), QStringLiteral("car_conf_cega_liberado"), QStringLiteral("carobs"),
    QStringLiteral("carconferenteparcod"), QStringLiteral("carnum")};

} // namespace

TDMCarregamento::TDMCarregamento(QObject *dono) : QObject(dono)
{
    QCar.SetDatabase(vuzov);
    kv::PreparaDataSetCarregamento(QCar, UsCar,
                                   QStringLiteral("select  carcod,carcadusuparcod,carcadhorario,caraltusuparcod,"
                                                  "caralthorario ,cast(caracao as varchar(254)) as caracao "
                                                  ",carempparcod,carsta,cartmecod,cartf,carveicod,carparcod,"
                                                  "carmotparcod ,car_conf_cega_liberado,carobs,carconferenteparcod "
                                                  ",carnum from car where carcod = :0 and carempparcod = :1"),
                                   kColunasCar);
    for (const QString &c : kColunasCar) {
        // The text columns become 254-wide strings (caracao is cast to varchar(254) in the
        // select), the two timestamps become date-times, and every other column is an integer.
        const bool texto = c == QLatin1String("caracao") || c == QLatin1String("carsta") || c == QLatin1String("cartf")
                           || c == QLatin1String("car_conf_cega_liberado") || c == QLatin1String("carobs");
        const bool horario = c == QLatin1String("carcadhorario") || c == QLatin1String("caralthorario");
        QCar.AddField(c, texto ? ftString : horario ? ftDateTime : ftInteger, fkData, texto ? 254 : 0);
    }
    QCar.FieldByName(QStringLiteral("carveicod"))->SetDisplayLabel(QStringLiteral("Veículo"));
    QCar.FieldByName(QStringLiteral("carveicod"))->SetRequired(true);
    QCar.FieldByName(QStringLiteral("carmotparcod"))->SetDisplayLabel(QStringLiteral("Motorista"));
    QCar.FieldByName(QStringLiteral("carmotparcod"))->SetRequired(true);
    QCar.AddField(QStringLiteral("Qtde"), ftInteger, fkCalculated);
    for (const char *c : {"Valor", "Peso"}) {
        // Value and weight show two decimals with grouping, so 1234.5 appears as 1,234.50.
        TField *f = QCar.AddField(QLatin1String(c), ftFloat, fkCalculated);
        f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    QCar.AddField(QStringLiteral("Volume"), ftInteger, fkCalculated);
    QCar.AddField(QStringLiteral("Entregas"), ftInteger, fkCalculated);
    DsCar.SetDataSet(&QCar);
    // With AutoEdit off, typing in a bound control does not start an edit; the screen must call
    // Edit.
    DsCar.AutoEdit = false;

    QCar.OnNewRecord = [this](TDataSet *ds) { QCarNewRecord(ds); };
    QCar.BeforePost = [this](TDataSet *ds) { QCarBeforePost(ds); };
    QCar.AfterDelete = [this](TDataSet *ds) { QCarAfterDelete(ds); };
    QCar.OnCalcFields = [this](TDataSet *ds) { QCarCalcFields(ds); };
    // The totals are reread on open and on every scroll, so they follow the row shown.
    QCar.AfterOpen = [this](TDataSet *) { leTotais(); };
    QCar.AfterScroll = [this](TDataSet *) { leTotais(); };
    DataModuleCreate();
}

TDMCarregamento::~TDMCarregamento() = default;

void TDMCarregamento::DataModuleCreate()
{
    // Created without a name: each screen owns an instance of its own.
    setObjectName(QString());
}

void TDMCarregamento::leTotais()
{
    // The totals live here, not in the row: a change of any field of the
    // row recalculates its computed fields from them. The weight is always
    // the items' own.
    m_totais = QCar.IsEmpty() ? kv::TotaisCarregamento()
                              : kv::TotaisCarregamentoBanco(QCar.FieldByName(QStringLiteral("carcod"))->AsInteger(),
                                                            QCar.FieldByName(QStringLiteral("carempparcod"))->AsInteger(),
                                                            nullptr, false);
    mostraTotais();
}

void TDMCarregamento::mostraTotais()
{
    // Without a current row there are no computed fields to fill; a row being inserted still gets
    // them.
    if (!QCar.Active() || (QCar.IsEmpty() && QCar.State() != dsInsert))
        return;
    QCarCalcFields(&QCar);
}

void TDMCarregamento::QCarCalcFields(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("Qtde"))->SetAsInteger(m_totais.pedidos);
    DataSet->FieldByName(QStringLiteral("Valor"))->SetAsDecimal(m_totais.valor);
    DataSet->FieldByName(QStringLiteral("Peso"))->SetAsDecimal(m_totais.peso);
    DataSet->FieldByName(QStringLiteral("Volume"))->SetAsInteger(ParteInteira(m_totais.volume));
    DataSet->FieldByName(QStringLiteral("Entregas"))->SetAsInteger(m_totais.entregas);
}

void TDMCarregamento::IncluirTotais(const kv::Decimal &valor, const kv::Decimal &peso, const kv::Decimal &volume,
                                    const kv::Decimal &entregas)
{
    // Each call counts one order, and volume and entregas pass through ParteInteira. RemoverTotais
    // takes away exactly the same amounts for the same arguments.
    m_totais += kv::TotaisCarregamento{1, valor, peso, kv::Decimal(ParteInteira(volume)), ParteInteira(entregas)};
    mostraTotais();
}

void TDMCarregamento::RemoverTotais(const kv::Decimal &valor, const kv::Decimal &peso, const kv::Decimal &volume,
                                    const kv::Decimal &entregas)
{
    m_totais -= kv::TotaisCarregamento{1, valor, peso, kv::Decimal(ParteInteira(volume)), ParteInteira(entregas)};
    mostraTotais();
}

void TDMCarregamento::QCarNewRecord(TDataSet *DataSet)
{
    // Code 0 tells QCarBeforePost to draw a code from the sequence.
    DataSet->FieldByName(QStringLiteral("carcod"))->SetAsInteger(0);
    // The loading waits for the blind check of loadings until it releases it.
    DataSet->FieldByName(QStringLiteral("car_conf_cega_liberado"))->SetAsString(QStringLiteral("N"));
    // A new loading starts with no orders, so its computed fields show zeros.
    m_totais = kv::TotaisCarregamento();
    QCarCalcFields(DataSet);
}

void TDMCarregamento::QCarBeforePost(TDataSet *DataSet)
{
    // Required fields (vehicle and driver) are checked before anything is stamped.
    VerificarCamposObrigatorios(&DsCar);
    const QDateTime agora = RelogioEstacao();
    // An edit stamps the alteration user and time, and an insert stamps the creation ones. Any
    // other state leaves the row untouched.
    if (DataSet->State() == dsEdit) {
        DataSet->FieldByName(QStringLiteral("caraltusuparcod"))->SetAsInteger(CodigoUsuario);
        DataSet->FieldByName(QStringLiteral("caralthorario"))->SetAsDateTime(agora);
        return;
    }
    if (DataSet->State() != dsInsert)
        return;
    DataSet->FieldByName(QStringLiteral("carcadusuparcod"))->SetAsInteger(CodigoUsuario);
    DataSet->FieldByName(QStringLiteral("carcadhorario"))->SetAsDateTime(agora);
    TField *codigo = DataSet->FieldByName(QStringLiteral("carcod"));
    // A code already above zero is kept; 0 or a negative code gets the next value of
    // car_carcod_seq.
    if (codigo->AsInteger() <= 0)
        codigo->SetValue(RetornaValor(QStringLiteral("select nextval ('car_carcod_seq')")));
}

int TDMCarregamento::AplicaCarregamento()
{
    // Read before ApplyUpdates, because whether the row was inserted decides between its stored
    // number and a new one.
    const bool novo = kv::CarregamentoNovo(QCar);
    QCar.ApplyUpdates();
    if (!novo)
        return QCar.FieldByName(QStringLiteral("carnum"))->AsInteger();
    return kv::NumeraCarregamento(QCar.FieldByName(QStringLiteral("carcod"))->AsInteger(),
                                  QCar.FieldByName(QStringLiteral("carempparcod"))->AsInteger());
}

void TDMCarregamento::QCarAfterDelete(TDataSet *DataSet)
{
    // A delete is written at once and the cache committed, without waiting for a save.
    DataSet->ApplyUpdates();
    DataSet->CommitUpdates();
}
