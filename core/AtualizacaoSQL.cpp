/*
 * Fills a new record's key from a sequence statement, and builds the insert, modify and delete
 * texts of an update object from lists of column names. The two routines are independent and share
 * no state.
 */
#include "core/AtualizacaoSQL.h"

#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TUpdateSQL.h"

namespace kv {

void ChaveDaSequencia(TDataSet *dataSet, const QString &campo, const QString &sqlSequencia)
{
    // Only a record being inserted gets a key; an edited or browsed record keeps the one it has.
    if (dataSet->State() != dsInsert)
        return;
    TField *chave = dataSet->FieldByName(campo);
    // A key that is already nonzero is kept, so a second call during the same insert draws no
    // second value.
    if (chave->AsInteger() == 0)
        chave->SetValue(RetornaValor(sqlSequencia));
}

void DefineAtualizacao(TUpdateSQL &us, const QString &tabela, const QStringList &colunas, const QStringList &chaves,
                       const QStringList &soNaInclusao)
{
    // Example: table T, columns {A,B}, keys {A}, soNaInclusao {B} gives "insert into T (A,B)
    // values (:A,:B)", "update T set A = :A where A = :OLD_A" and "delete from T where A =
    // :OLD_A".
    QStringList parametros, atribuicoes, condicoes;
    for (const QString &c : colunas) {
        parametros << QLatin1Char(':') + c;
        if (!soNaInclusao.contains(c))
            atribuicoes << c + QStringLiteral(" = :") + c;
    }
    for (const QString &k : chaves)
        condicoes << k + QStringLiteral(" = :OLD_") + k;
    const QString onde = condicoes.join(QStringLiteral(" and "));
    us.InsertSQL.SetText(QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(tabela, colunas.join(QLatin1Char(',')), parametros.join(QLatin1Char(','))));
    us.ModifySQL.SetText(QStringLiteral("update %1 set %2 where %3").arg(tabela, atribuicoes.join(QLatin1Char(',')), onde));
    us.DeleteSQL.SetText(QStringLiteral("delete from %1 where %2").arg(tabela, onde));
}

} // namespace kv
