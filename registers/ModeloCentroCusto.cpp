/*
 * Configures the cost centre register. Before a save it rejects a duplicate code and derives the
 * centre's level from its parent. Deletion is refused while postings, documents, invoice
 * operations or a child centre refer to the centre. TravaCodigo serialises saves of one code
 * across sessions.
 */
#include "registers/ModeloCentroCusto.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

void ModeloCentroCusto::Configurar()
{
    Tabela = QStringLiteral("centro_custo");
    CampoChave = QStringLiteral("cc_id");
    CamposChave = QStringList{CampoChave};
    Sequencia = QStringLiteral("seq_cc");
    CampoDescricao = QStringLiteral("cc_descricao");
    Entidade = QStringLiteral("o Centro de Custo");
    SqlListagem = QStringLiteral(
        "select cc_id,cc_codigo,cc_descricao,cc_nivel,cc_pai_id from centro_custo order by cc_codigo,cc_descricao");
    SqlBusca = QStringLiteral("select cc_id,cc_codigo,cc_descricao,cc_nivel,cc_pai_id from centro_custo  where "
                              "cc_descricao like :0 order by cc_codigo,cc_descricao ");
}

void ModeloCentroCusto::AntesDeGravar(TDataSet *dataSet)
{
    auto campo = [dataSet](const char *nome) { return dataSet->FieldByName(QString::fromLatin1(nome)); };
    // The typed code is a parameter, never part of the statement's text.
    if (ExisteRegistro(QStringLiteral("select cc_id from centro_custo where cc_id <> :0 and cc_codigo = :1"),
                       QVariantList{campo("cc_id")->AsInteger(), campo("cc_codigo")->AsString()})) {
        AdicionarErro(QStringLiteral("Esse código de Centro de Custo já está sendo utilizado"));
        // The abort stops the post after the message is recorded, and the level below is not
        // computed.
        Abort();
    }
    // A root (parent 0) gets level 0. A parent at level 2 gives 3, because the parent's stored
    // cc_nivel is read and incremented.
    const int pai = campo("cc_pai_id")->AsInteger();
    campo("cc_nivel")->SetAsInteger(
        pai != 0 ? RetornaValor(QStringLiteral("select cc_nivel from centro_custo where cc_id =:0"), pai).toInt() + 1
                 : 0);
}

// Each use is checked in turn, and the first one found is the only reason reported. The child
// check and the invoice operation check come after the table loop.
bool ModeloCentroCusto::PodeExcluir()
{
    const QVariant chave = DataSet()->FieldByName(CampoChave)->Value();
    const struct {
        const char *sql;
        const char *mensagem;
    } usos[] = {
        {"select cxmv_cc_id from cxmv where cxmv_cc_id = :0 limit 1",
         "Exclusão Rejeitada. Centro de Custo está sendo utilizado em Movimentação de caixa!"},
        {"select cpr_cc_id from cpr where cpr_cc_id = :0 limit 1",
         "Exclusão Rejeitada. Centro de Custo está sendo utilizado em Contas a Pagar/Receber (CPR)!"},
        {"select doc_cc_id from doc where doc_cc_id = :0 limit 1",
         "Exclusão Rejeitada. Centro de Custo está sendo utilizado em Contas a Pagar/Receber (DOC)!"},
    };
    for (const auto &u : usos)
        if (ExisteRegistro(QString::fromLatin1(u.sql), chave)) {
            AdicionarErro(QString::fromUtf8(u.mensagem));
            return false;
        }
    const auto filho =
        AbreConsulta(QStringLiteral("select cc_id,cc_descricao from centro_custo where cc_pai_id = :0 limit 1"), chave);
    // The child's description is named in the message so that the user can see which centre blocks
    // the deletion.
    if (!filho->IsEmpty() && filho->FieldByName(QStringLiteral("cc_id"))->AsInteger() > 0) {
        AdicionarErro(QStringLiteral("Exclusão Rejeitada. Centro de Custo já é SUPERIOR do Centro de Custo ")
                      + filho->FieldByName(QStringLiteral("cc_descricao"))->AsString() + QStringLiteral("!"));
        return false;
    }
    if (ExisteRegistro(QStringLiteral("select opnf_cc_id from opnf where opnf_cc_id =:0 limit 1"), chave)) {
        AdicionarErro(QStringLiteral("Exclusão Rejeitada. Centro de Custo está sendo utilizada em Operações da Nota Fiscal!"));
        return false;
    }
    return true;
}

// pg_advisory_xact_lock holds a transaction-scoped lock on a key hashed from the prefixed code.
// The same code always gives the same key, so a second session waits until the first commits or
// rolls back.
void ModeloCentroCusto::TravaCodigo(const QString &codigo)
{
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtextextended('kelvora.centro_custo.' || :0, 0))"),
               codigo);
}
