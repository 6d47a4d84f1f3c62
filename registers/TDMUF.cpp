/*
 * Configures the states module. The key is the typed two-letter abbreviation with no sequence, and
 * deleting a state that any municipality references is refused. Its own new-row and before-post
 * handlers are set straight on the query. A new row starts with an empty abbreviation, and focus
 * moves to the IBGE code. Posting checks the required fields, then refuses inserting a state of
 * country 1.
 */
#include "registers/TDMUF.h"

#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

TDMUF::TDMUF(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QUF", "select * from uf where ufsigla = cast(:0 as varchar)", "uf", "ufsigla", "",
                                       {{"ufsigla", ftFixedChar, 2, "Sigla", true},
                                        {"ufcodibge", ftInteger, 0, "Cod IBGE", false},
                                        {"ufdes", ftString, 40, "Descrição", true},
                                        {"ufie", ftString, 0, "Inscrição Estadual", false},
                                        {"ufconv", ftString, 0, "Convênio", false},
                                        {"ufpaiscod", ftInteger, 0, "Pais", true},
                                        {"uftufregcod", ftInteger, 0, "Região", false}},
                                       "select munufsigla from mun where munufsigla = :0 limit 1",
                                       "Exclusão Rejeitada. UF está sendo utilizada em Municípios!", false})
{
    // The screen opens the query empty with a numeric 0 as the key.
    Q.OnNewRecord = [this](TDataSet *d) { QUFNewRecord(d); };
    Q.BeforePost = [this](TDataSet *d) { QUFBeforePost(d); };
}

TDMUF::~TDMUF() = default;

void TDMUF::QUFNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("ufsigla"))->SetAsString(QString());
    // Focus moves to the IBGE code field.
    DataSet->FieldByName(QStringLiteral("ufcodibge"))->FocusControl();
}

void TDMUF::QUFBeforePost(TDataSet *DataSet)
{
    // The required-field check runs first, so a missing country stops the post here before the
    // country test reads it.
    VerificarCamposObrigatorios(&Ds);
    // Only inserts are tested: editing an existing state of country 1 still posts.
    if (DataSet->State() == dsInsert && DataSet->FieldByName(QStringLiteral("ufpaiscod"))->AsInteger() == 1)
        throw Exception(QStringLiteral("Estados referentes ao Brasil já cadastrados."));
}
