/*
 * Builds the category-manager register on the simple-register base. One row is read by manager,
 * category and company codes, and the update statements match on all three. A new row takes the
 * session's company, and an insertion is refused when that company's category already has a
 * manager. TravaCategoria serialises that check across workstations with a PostgreSQL advisory
 * lock that lasts for the transaction.
 */
#include "registers/TDMGCE.h"

#include "core/CamposCodigo.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

TDMGCE::TDMGCE(QObject *dono)
    : kv::ModuloCadastroSimples(
          dono, {"QGCE",
                 "select gce.*,pardes from gce left join par on parcod = gcefunparcod where gcefunparcod = :0 and "
                 "gcecatcod = :1 and gceempparcod = :2",
                 "gce", "gceempparcod", nullptr,
                 {{"gceempparcod", ftInteger, 0, "Empresa", false},
                  {"gcefunparcod", ftInteger, 0, "Gerente", true},
                  {"gcecatcod", ftInteger, 0, "Categoria", true},
                  {"gceddvcat", ftInteger, 0, "Dias de Venda", false},
                  {"gcemgprevcat", ftFloat, 0, "Margem Prevista", false}},
                 nullptr, nullptr, false})
{
    // Each parameter starts at 0 (manager :0, category :1, company :2), so the query has a value
    // for all three before the screen sets real codes.
    for (int i = 0; i < Q.ParamCount(); ++i)
        Q.Params[i].SetAsInteger(0);
    // The manager's name is read with the row and never written.
    Q.AddField(QStringLiteral("pardes"), ftString, fkData, 120)->SetReadOnly(true);
    // The three codes are the key the update statements match on, and all five columns are
    // written.
    kv::DefineAtualizacao(US, QStringLiteral("gce"),
                          {QStringLiteral("gceempparcod"), QStringLiteral("gcefunparcod"), QStringLiteral("gcecatcod"),
                           QStringLiteral("gceddvcat"), QStringLiteral("gcemgprevcat")},
                          {QStringLiteral("gceempparcod"), QStringLiteral("gcefunparcod"),
                           QStringLiteral("gcecatcod")});

    AoNovoRegistro = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("gceempparcod"))->SetAsInteger(CodigoEmpresa);
        LimpaCodigo(d->FieldByName(QStringLiteral("gcefunparcod")));
    };
    // Only a new row is tested: an alteration keeps its category's test of
    // when it was inserted.
    AoValidar = [](TDataSet *d) {
        if (d->State() != dsInsert)
            return;
        // Example: company 1 has category 7 managed by employee 12; inserting employee 15 for
        // category 7 finds that row and is refused.
        if (ExisteRegistro(QStringLiteral("select * from gce where gceempparcod=:0 and gcecatcod=:1"),
                           QVariantList{CodigoEmpresa, d->FieldByName(QStringLiteral("gcecatcod"))->Value()}))
            throw Exception(QStringLiteral("Categoria já possui gerente cadastrado."));
    };
}

TDMGCE::~TDMGCE() = default;

void TDMGCE::TravaCategoria(int empresa, int categoria)
{
    // The lock key is a text built from both codes and hashed to a 64-bit number.
    // pg_advisory_xact_lock waits while another transaction holds that key and keeps it until this
    // transaction ends, so it only serialises saves when called inside the save's open
    // transaction.
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtextextended('kelvora.gce.' || :0 || '.' || :1, 0))"),
               QVariantList{empresa, categoria});
}
