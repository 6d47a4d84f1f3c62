/*
 * Builds the module for representatives' movements on the simple-register base. The base receives
 * the rcamv statement, its key column and key sequence, and the column list; the constructor then
 * adds defaults for a new row, a validation hook and a money format for the value. A new movement
 * starts with status "A" and nature "D". Validation refuses a value that is not positive. It then
 * writes the user and the server time to the creation columns while the row is still being
 * created, and to the change columns otherwise.
 */
#include "registers/TDMRCAMv.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

TDMRCAMv::TDMRCAMv(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QRCAMv", "select * from rcamv where rcamvcod = :0", "rcamv", "rcamvcod",
                                       "select nextval ('rcamv_rcamvcod_seq')",
                                       {{"rcamvcod", ftInteger, 0, "Código", false},
                                        {"rcamvempparcod", ftInteger, 0, "Empresa", true},
                                        {"rcamvrcaparcod", ftInteger, 0, "Rca", true},
                                        {"rcamvsta", ftString, 5, "Status", true},
                                        {"rcamvdtlanc", ftDate, 0, "Dt.Lanc.", true},
                                        {"rcamvvalor", ftFloat, 0, "Valor", true},
                                        {"rcamvnatureza", ftString, 1, "Natureza", true},
                                        {"rcamvpvacao", ftString, 254, "Ação", false},
                                        {"rcamvcadusuparcod", ftInteger, 0, "Usuário Cad.", false},
                                        {"rcamvcadhorario", ftDateTime, 0, "Horário Cad.", false},
                                        {"rcamvaltusuparcod", ftInteger, 0, "Usuário Alt.", false},
                                        {"rcamvalthorario", ftDateTime, 0, "Horário Alt.", false}},
                                       nullptr, nullptr, false})
{
    // Both defaults hold only until the user changes them; this handler does not run for rows that
    // are loaded.
    AoNovoRegistro = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("rcamvsta"))->SetAsString(QStringLiteral("A"));
        d->FieldByName(QStringLiteral("rcamvnatureza"))->SetAsString(QStringLiteral("D"));
    };
    AoValidar = [this](TDataSet *d) { QRCAMvBeforePost(d); };
    Q.FieldByName(QStringLiteral("rcamvvalor"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

TDMRCAMv::~TDMRCAMv() = default;

void TDMRCAMv::QRCAMvBeforePost(TDataSet *DataSet)
{
    TField *valor = DataSet->FieldByName(QStringLiteral("rcamvvalor"));
    // sign() <= 0 refuses zero as well as negatives, so 0.00 and -5 both stop the post; the
    // exception carries the field itself.
    if (valor->AsDecimal().sign() <= 0)
        throw TExcecaoDataSet(QStringLiteral("O valor deve ser maior que zero."), valor, true);
    // A new movement refused once is saved again in edit state; it is still
    // being created.
    const bool inserindo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    // The column names are picked in pairs, so a row never gets the creation user with the change
    // time or the other way round.
    const char *usuario = inserindo ? "rcamvcadusuparcod" : "rcamvaltusuparcod";
    const char *horario = inserindo ? "rcamvcadhorario" : "rcamvalthorario";
    DataSet->FieldByName(QString::fromLatin1(usuario))->SetAsInteger(CodigoUsuario);
    // The time is read from the server, so movements saved on different workstations stamp alike.
    DataSet->FieldByName(QString::fromLatin1(horario))->SetAsDateTime(DataHoraServidor());
}
