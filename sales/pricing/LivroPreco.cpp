/*
 * Guards and saves price books, and wraps the server routines that rebuild price tables and copy a
 * book. GravaLivroPreco takes one transaction-scoped advisory lock and then runs CadeiaLivroBase
 * inside that same transaction before it applies the pending record, so the walk reads the chains
 * that other saves have already committed.
 */
#include "sales/pricing/LivroPreco.h"

#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "registers/RotinasCadastros.h"

// Example: livro 5 and base 7, where book 7's stored base is 5. The first pass writes "5 ? 7",
// reads m = 5, appends " ? 5" and returns true.
bool CadeiaLivroBase(int livro, int base, QString &cadeia)
{
    // A loop stored in the data that avoids `livro` would make the walk
    // endless: more steps than there are books can only mean such a loop.
    const int limite = RetornaValor(QStringLiteral("select count(*) from lp")).toInt() + 1;
    int n = base;
    for (int passo = 0; n != 0; ++passo) {
        cadeia += cadeia.isEmpty() ? QStringLiteral("%1 ? %2").arg(livro).arg(n) : QStringLiteral(" ? %1").arg(n);
        if (n == livro)
            return true;
        if (passo >= limite)
            return true;
        // A book without a base reads as 0, which ends the walk and returns false.
        const int m = RetornaValor(QStringLiteral("select coalesce(lplpcod,0) from lp where lpcod = :0"), n).toInt();
        if (m == livro) {
            cadeia += QStringLiteral(" ? %1").arg(livro);
            return true;
        }
        n = m;
    }
    return false;
}

namespace kv {

QString MensagemLoopLivros(const QString &cadeia)
{
    return QStringLiteral("O vínculo geraria um loop entre livros: ") + cadeia;
}

QString GravaLivroPreco(TDataSource *fonte)
{
    TDataSet *ds = fonte->DataSet();
    // With no pending change nothing is checked, and the empty result reads the same as a
    // successful save.
    if (!ds->UpdatesPending())
        return {};
    const int livro = ds->FieldByName(QStringLiteral("lpcod"))->AsInteger();
    const int base = ds->FieldByName(QStringLiteral("lplpcod"))->AsInteger();
    QString cadeia;
    vuzov->StartTransaction();
    try {
        // One key for every save of a book chain: the check below then sees
        // the chains the other workstations committed before it.
        ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('lp.lplpcod'))"));
        if (base > 0 && CadeiaLivroBase(livro, base, cadeia)) {
            // The rollback also frees the advisory lock, which holds only until the transaction
            // ends. ApplyUpdates has not run, so the record stays pending.
            vuzov->Rollback();
            return cadeia;
        }
        ds->ApplyUpdates();
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
    // The cached updates are cleared only after the commit succeeds; a failed commit leaves them
    // pending for another try.
    ds->CommitUpdates();
    return {};
}

void RefazTabelasPreco()
{
    ExecutaSQL(QStringLiteral("select f_refazer_tabelas_preco(:0)"), CodigoEmpresa);
}

void RefazTabelasPrecoSePreciso()
{
    if (ExisteRegistro(
            QStringLiteral("select 1 from conf where confempparcod = :0 and conf_precisa_refazer = 'S'"),
            CodigoEmpresa))
        RefazTabelasPreco();
}

void CopiaLivroBase(int livro)
{
    ExecutaSQL(QStringLiteral("select * from f_copiar_livro(:0)"), livro);
    RefazTabelasPreco();
}

void ExcluiSeLivreDe(TDataSource *fonte, const QVariant &chave, const QList<QPair<QString, QString>> &usos,
                     const QString &descricao, const QString &entidade)
{
    ExcluiSeLivre(fonte, usos, chave, descricao, entidade);
}

} // namespace kv
