/*
 * Builds the partner module by hand rather than on the simple-register base. It reads one par row
 * by code, cached, and generates its insert and update statements from a single column list so the
 * two never disagree. The hooks chain one record's life: after open, labels, required flags and
 * masks are set; a new row starts active with code 0; the post stamps dates, reduces the document
 * and draws a code; Grava applies and commits.
 */
#include "registers/TDMPar.h"

#include "core/CamposCodigo.h"
#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QDateTime>

namespace tdmpar {

// Every column the module writes, in the order of its statements. The
// taxpayer kind, final-consumer flag, opening date, accounting-export flag
// and street number belong to the registers that edit them.
const char *const kColunas[] = {
    "parcnpjcpf", "parierg", "pardes", "parfan", "parrua", "par_end_numero", "par_end_complemento",
    "parbai", "parmuncod", "parcep", "pardddfone", "parfone", "pardddfax", "parfax", "pardddcel",
    "parcel", "paremail", "parwww", "pardcad", "pardua", "parsit", "par_inscr_produtor", "pardianasc",
    "parmesnasc", "paranonasc", "parrg", "parrgorg", "parrguf", "parrgdemi", "parim", "parpaiscod",
    "pariest",
};

struct Obrigatorio {
    const char *coluna;
    const char *rotulo;
};
constexpr Obrigatorio kObrigatorios[] = {
    {"parcnpjcpf", "CNPJ"}, {"pardes", "Descrição"}, {"parfan", "Fantasia"},
    {"parmuncod", "Município"}, {"parpaiscod", "País"},
};

// Example: with columns a and b it returns update par set a = :a, b = :b where parcod =
// :OLD_parcod. parcod itself is never in the set list, so a partner's code never changes through
// this statement.
QString sqlModifica()
{
    QStringList sets;
    for (const char *c : kColunas)
        sets << QString::fromLatin1(c) + QStringLiteral(" = :") + QString::fromLatin1(c);
    return QStringLiteral("update par set ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" where parcod = :OLD_parcod");
}

// parcod leads both lists because it is not in kColunas; the insert carries the code drawn in
// QParBeforePost.
QString sqlInsere()
{
    QStringList colunas{QStringLiteral("parcod")};
    QStringList valores{QStringLiteral(":parcod")};
    for (const char *c : kColunas) {
        colunas << QString::fromLatin1(c);
        valores << QStringLiteral(":") + QString::fromLatin1(c);
    }
    return QStringLiteral("insert into par (") + colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (")
           + valores.join(QStringLiteral(", ")) + QStringLiteral(")");
}

} // namespace tdmpar

namespace kv {

int NovoCodigoParceiro()
{
    // The sequence advances on every call, even when the row that draws the value is never saved.
    const int valor = RetornaValor(QStringLiteral("select nextval('seq_par')")).toInt();
    const bool comDV =
        RetornaValor(QStringLiteral("select conf_usa_dv_kor_par from conf where confempparcod =:0"), CodigoEmpresa)
            .toString()
        == QLatin1String("S");
    // Example: sequence value 1234 becomes CodigoComDV(1234) when the setting is S; any other
    // value, or no conf row, keeps 1234.
    return comDV ? CodigoComDV(valor) : valor;
}

} // namespace kv

TDMPar::TDMPar(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMPar"));
    QPar.SetName(QStringLiteral("QPar"));
    QPar.SetDatabase(vuzov);
    QPar.SQL.SetText(QStringLiteral("select * from par where parcod = :0"));
    QPar.Params[0].SetAsInteger(0);
    QPar.SetCachedUpdates(true);
    QPar.SetUpdateObject(&UsPar);
    UsPar.ModifySQL.SetText(tdmpar::sqlModifica());
    UsPar.InsertSQL.SetText(tdmpar::sqlInsere());
    UsPar.DeleteSQL.SetText(QStringLiteral("delete from par where parcod = :OLD_parcod"));
    DsPar.SetDataSet(&QPar);
    // With AutoEdit off, the dataset enters edit only when the register asks for it, not when a
    // bound control is typed into.
    DsPar.AutoEdit = false;

    // Fields exist only once the query is open, so labels, required flags, masks and the
    // document's change handler are set again on every open.
    QPar.AfterOpen = [this](TDataSet *ds) {
        for (const auto &o : tdmpar::kObrigatorios) {
            TField *f = ds->FieldByName(QString::fromLatin1(o.coluna));
            f->SetDisplayLabel(QString::fromUtf8(o.rotulo));
            f->SetRequired(true);
        }
        ds->FieldByName(QStringLiteral("parcep"))->SetEditMask(QStringLiteral("99.999\\-999;1;_"));
        for (const char *data : {"pardcad", "pardua"})
            ds->FieldByName(QString::fromLatin1(data))->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
        ds->FieldByName(QStringLiteral("parcnpjcpf"))->OnChange = [this](TField *f) {
            const QString texto = f->AsString();
            // Empty text and the lone asterisk skip the duplicate check; Papel is passed as it is,
            // null included.
            if (!texto.isEmpty() && texto != QLatin1String("*"))
                ValidaDocumentoCadastro(&DsPar, Papel);
        };
    };
    QPar.OnNewRecord = [this](TDataSet *ds) { QParNewRecord(ds); };
    QPar.BeforePost = [this](TDataSet *ds) { QParBeforePost(ds); };
    QPar.AfterScroll = [this](TDataSet *ds) { QParAfterScroll(ds); };
    QPar.BeforeDelete = [this](TDataSet *ds) { QParBeforeDelete(ds); };
    // Runs last, clearing the name set at the top so several instances don't share it.
    DataModuleCreate();
}

TDMPar::~TDMPar() = default;

void TDMPar::DataModuleCreate()
{
    // Several registers may hold a module each at the same time.
    setObjectName(QString());
}

void TDMPar::QParNewRecord(TDataSet *DataSet)
{
    TField *documento = DataSet->FieldByName(QStringLiteral("parcnpjcpf"));
    LimpaCodigo(documento);
    DataSet->FieldByName(QStringLiteral("parcod"))->SetAsInteger(0);
    // The mask is dropped so a new document is typed freely; AfterScroll sets it again from the
    // stored value.
    documento->SetEditMask(QString());
    DataSet->FieldByName(QStringLiteral("parsit"))->SetAsString(QStringLiteral("A"));
}

void TDMPar::QParBeforePost(TDataSet *DataSet)
{
    VerificarCamposObrigatorios(&DsPar);
    const QDateTime agora = QDateTime::currentDateTime();
    // The last-change date is stamped on every post, before the new-row test.
    DataSet->FieldByName(QStringLiteral("pardua"))->SetAsDateTime(agora);
    // A row whose first apply failed is posted again in edit state, but it
    // is still a new partner with the code it drew.
    const bool novo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    if (!novo)
        return;
    DataSet->FieldByName(QStringLiteral("pardcad"))->SetAsDateTime(agora);
    TField *documento = DataSet->FieldByName(QStringLiteral("parcnpjcpf"));
    // Example: 12.345.678/0001-00 is stored as 12345678000100; the asterisk is kept as typed.
    if (documento->AsString() != QLatin1String("*")) {
        const QString limpo = SoAlfanumericos(documento->AsString());
        if (limpo != documento->AsString())
            documento->SetAsString(limpo);
    }
    TField *codigo = DataSet->FieldByName(QStringLiteral("parcod"));
    // A code already drawn (above zero) is kept, so a repeated post doesn't consume another
    // sequence value.
    if (codigo->AsInteger() <= 0)
        codigo->SetAsInteger(kv::NovoCodigoParceiro());
}

void TDMPar::QParAfterScroll(TDataSet *DataSet)
{
    MascaraDocumento(DataSet->FieldByName(QStringLiteral("parcnpjcpf")));
}

void TDMPar::QParBeforeDelete(TDataSet *)
{
    // Every delete is refused, whatever the row.
    throw Exception(QStringLiteral("Exclusão Rejeitada. Não é possível excluir um parceiro!"));
}

void TDMPar::Grava()
{
    TControleTransacao::IniciarTransacao(this);
    try {
        QPar.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    QPar.CommitUpdates();
}
