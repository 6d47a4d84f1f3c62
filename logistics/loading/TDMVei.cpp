/*
 * Sets up the vehicle register on the simple-register base: a vei query that also reads the
 * driver's name from par, keyed by veicod drawn from seq_vei. The update statement is set over the
 * nineteen vei columns, so the joined pardes is never written. A new vehicle starts with veiativo
 * A. Each validation reduces the plate with PlacaReduzida and refuses a plate and state pair that
 * another vehicle already holds. The duplicate lookup runs under a transaction-scoped advisory
 * lock on that pair.
 */
#include "logistics/loading/TDMVei.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace tdmvei {

// These are the nineteen columns the update writes: the field list of the constructor without
// pardes.
const QStringList kColunasVei{
    QStringLiteral("veicod"),           QStringLiteral("veides"),           QStringLiteral("veiplaca"),
    QStringLiteral("veiufplaca"),       QStringLiteral("veimotcod"),        QStringLiteral("vei_capacidade"),
    QStringLiteral("vei_volume"),       QStringLiteral("vei_rntc"),         QStringLiteral("veicategfrotacod"),
    QStringLiteral("veitipofrota"),     QStringLiteral("veiempparcod"),     QStringLiteral("veimodelo"),
    QStringLiteral("veirenavam"),       QStringLiteral("veichassi"),        QStringLiteral("veimaxqtdeentrega"),
    QStringLiteral("veimaxqtdepalet"),  QStringLiteral("veicombustivel"),   QStringLiteral("veiaditivo"),
    QStringLiteral("veiativo")};

} // namespace tdmvei

using namespace tdmvei;

TDMVei::TDMVei(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QVei",
                                       "select vei.*, pardes from vei left join par on veimotcod = parcod where "
                                       "veicod = :0",
                                       "vei", "veicod", "select nextval ('seq_vei')",
                                       {{"veicod", ftInteger, 0, "Código", false},
                                        {"veides", ftString, 40, "Descrição", true},
                                        {"veiplaca", ftString, 10, "Placa", true},
                                        {"veiufplaca", ftString, 10, "UF", true},
                                        {"veimotcod", ftInteger, 0, "Motorista", false},
                                        {"vei_capacidade", ftFloat, 0, "Capacidade", false},
                                        {"vei_volume", ftFloat, 0, "Volume", false},
                                        {"vei_rntc", ftString, 50, "RNTC", false},
                                        {"veicategfrotacod", ftInteger, 0, "Categ. Frota", false},
                                        {"veitipofrota", ftString, 1, "Tipo de Frota", false},
                                        {"veiempparcod", ftInteger, 0, "Empresa", true},
                                        {"veimodelo", ftString, 80, "Modelo", false},
                                        {"veirenavam", ftString, 80, "Renavam", false},
                                        {"veichassi", ftString, 80, "Chassi", false},
                                        {"veimaxqtdeentrega", ftInteger, 0, "Max Entregas", false},
                                        {"veimaxqtdepalet", ftInteger, 0, "Max Palets", false},
                                        {"veicombustivel", ftInteger, 0, "Combustivel", false},
                                        {"veiaditivo", ftString, 80, "Aditivo", false},
                                        {"veiativo", ftString, 1, "Ativo", false}},
                                       nullptr, nullptr, false})
{
    // The driver's name comes with the row and is never written.
    Q.AddField(QStringLiteral("pardes"), ftString, fkData, 120)->SetReadOnly(true);
    // The update statement is set after pardes is added, so it names only vei's own columns.
    kv::DefineAtualizacao(US, QStringLiteral("vei"), kColunasVei, {QStringLiteral("veicod")});
    // A new vehicle is active: the search paints only 'I' as inactive.
    AoNovoRegistro = [](TDataSet *d) { d->FieldByName(QStringLiteral("veiativo"))->SetAsString(QStringLiteral("A")); };
    AoValidar = [this](TDataSet *d) {
        TField *placa = d->FieldByName(QStringLiteral("veiplaca"));
        // The plate is stored in its reduced form before the duplicate check, so the check
        // compares stored forms. toUpper alone already makes 'abc1234' and 'ABC1234' the same
        // plate.
        placa->SetAsString(PlacaReduzida(placa->AsString()));
        ValidarPlaca(d);
    };
}

TDMVei::~TDMVei() = default;

QString TDMVei::PlacaReduzida(const QString &placa)
{
    // Upper-casing is applied after the reduction, so letters that differ only in case compare
    // equal.
    return SoAlfanumericosSemAcento(placa).toUpper();
}

void TDMVei::ValidarPlaca(TDataSet *DataSet)
{
    TField *placa = DataSet->FieldByName(QStringLiteral("veiplaca"));
    const QString uf = DataSet->FieldByName(QStringLiteral("veiufplaca"))->AsString();
    // The advisory lock on a hash of plate and state makes two saves of the same pair wait for
    // each other until their transactions end. This keeps both from passing the lookup below
    // before either writes. Distinct pairs whose hashes coincide also wait on each other. Without
    // an open transaction, the lock ends with this statement.
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtextextended('kelvora.vei.' || :0 || '.' || :1, 0))"),
               QVariantList{placa->AsString(), uf});
    // veicod <> :0 lets a vehicle be saved again under its own plate. The same plate under another
    // state is not matched.
    const QVariantList outro =
        RetornaValor(QStringLiteral("select veicod,veides from vei where veicod <> :0 and veiplaca = :1 and veiufplaca = :2"),
                     QVariantList{DataSet->FieldByName(QStringLiteral("veicod"))->AsInteger(), placa->AsString(), uf})
            .toList();
    // When no other vehicle matches, the list is empty and value(0) converts to 0, so the check
    // passes. A match puts the other vehicle's description in the message.
    if (outro.value(0).toInt() != 0)
        throw TExcecaoDataSet(QStringLiteral("A placa informada já está sendo utilizada no veículo: \n") +
                                  outro.value(1).toString(),
                              placa, true);
}
