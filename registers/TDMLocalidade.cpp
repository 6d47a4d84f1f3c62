/*
 * Sets up the locality register on the simple-register base and adds a save that spans the post.
 * ConfereLocalidade opens the transaction before the post and checks the row; GravaLocalidade
 * applies and commits it after the post. Both take the owner pointer that identifies the
 * transaction, and both are free functions, so another module can run the same steps on its own
 * dataset.
 */
#include "registers/TDMLocalidade.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

TDMLocalidade::TDMLocalidade(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QueryLoc", "select * from loc where loccod = :0", "loc", "loccod",
                                       "select nextval ('seq_loc')",
                                       {{"loccod", ftInteger, 0, "Código", false},
                                        {"locdes", ftString, 40, "Descrição", true},
                                        {"locpraccod", ftInteger, 0, "Praça", true},
                                        {"locmuncod", ftInteger, 0, "Município", true},
                                        {"locrotacod", ftInteger, 0, "Rota", true},
                                        {"loclpcod", ftInteger, 0, "Livro de Preços", true},
                                        {"locseq", ftInteger, 0, "Sequência", false},
                                        {"locdist", ftInteger, 0, "Distância(km)", false}},
                                       "select cliparcod from cli where cliloccod = :0 limit 1",
                                       "Exclusão Rejeitada. Localidade está sendo usada em Clientes!", true})
{
    // The transaction begun before the post stays open across it and is committed by the
    // after-post handler.
    Q.BeforePost = [this](TDataSet *d) { QueryLocBeforePost(d); };
    Q.AfterPost = [this](TDataSet *d) { QueryLocAfterPost(d); };
}

TDMLocalidade::~TDMLocalidade() = default;

void TDMLocalidade::QueryLocBeforePost(TDataSet *DataSet)
{
    kv::ConfereLocalidade(DataSet, &Ds, this);
}

void TDMLocalidade::QueryLocAfterPost(TDataSet *DataSet)
{
    kv::GravaLocalidade(DataSet, this);
}

namespace kv {

void ConfereLocalidade(TDataSet *DataSet, TDataSource *fonte, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        TField *seq = DataSet->FieldByName(QStringLiteral("locseq"));
        TField *rota = DataSet->FieldByName(QStringLiteral("locrotacod"));
        // Moving a locality to another route is checked too: the number
        // must stay unique on the route it lands on.
        const bool mudou = DataSet->State() == dsInsert || seq->AsInteger() != seq->OldValue().toInt() ||
                           rota->AsInteger() != rota->OldValue().toInt();
        if (mudou) {
            // The row read is ignored. FOR UPDATE holds the route's row until the transaction
            // ends, so a second save on the same route waits here before its own search.
            ExisteRegistro(QStringLiteral("select rotacod from rota where rotacod = :0 for update"), rota->AsInteger());
            // An empty number is looked for as 0.
            if (ExisteRegistro(QStringLiteral("Select locseq from loc where locseq=:0 and locrotacod=:1"),
                               QVariantList{seq->AsInteger(), rota->AsInteger()}))
                throw Exception(QStringLiteral("Sequência já existente."));
        }
        // Required fields are checked only after the number passed; any refusal lands in the catch
        // and rolls the transaction back.
        VerificarCamposObrigatorios(fonte);
        // A copy arrives with the original's code: every new row draws its own.
        if (DataSet->State() == dsInsert)
            DataSet->FieldByName(QStringLiteral("loccod"))->SetAsInteger(0);
        kv::ChaveDaSequencia(DataSet, QStringLiteral("loccod"), QStringLiteral("select nextval ('seq_loc')"));
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

void GravaLocalidade(TDataSet *DataSet, const void *dono)
{
    try {
        // Applies the pending row inside the transaction opened before the post. If applying or
        // committing fails, the rollback runs, CommitUpdates is skipped and the row stays pending.
        DataSet->ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    DataSet->CommitUpdates();
}

} // namespace kv
