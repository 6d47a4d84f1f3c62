/*
 * Turns a typed product code into a product, a sellable packaging and a description in three
 * screen controls. Where the product or its packaging is ambiguous, it falls back to a search
 * dialog whose SQL filters descriptions with LIKE on parameter 0. SqlListaProdutosVenda builds the
 * general product list used for that fallback.
 */
#include "logistics/loading/EntradaProduto.h"

#include "core/DialogosBusca.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "core/TextoControles.h"

#include <QVariantList>

namespace kv {

// The list holds products with a stock row in the company and a packaging marked sellable (uvecom
// = 'S'), sorted by description. It is capped at 100 rows when asked.
QString SqlListaProdutosVenda(int empresa, bool limite100)
{
    return QStringLiteral("Select procod as Código,uvessegcod as Embalagem,cast(segdes||' '||marcasdes||' '||ssegdes "
                          "as varchar(254)) as Descrição from pro join seg on segcod=prosegcod join est on "
                          "estprocod=procod and estempparcod=")
           + QString::number(empresa)
           + QStringLiteral(" join uve on estprocod=uveestprocod and estempparcod=uveestempparcod join sseg on "
                            "ssegcod=uvessegcod and uvecom = 'S' join marcas on marcascod=promarcascod where "
                            "(segdes||' '||marcasdes||' '||ssegdes) like :0 order by Descrição")
           + (limite100 ? QStringLiteral(" limit 100") : QString());
}

// Returns true only when a product and a packaging end up in the controls.
bool ResolveProdutoEmbalagem(QWidget *produto, QWidget *embalagem, QWidget *descricao, int empresa,
                             const QString &sqlListaProdutos)
{
    const QString codigo = SoDigitos(TextoControle(produto)).left(18);
    // A code with no digits clears packaging and description and reports nothing resolved.
    if (codigo.isEmpty()) {
        DefineTextoControle(embalagem, QString());
        DefineTextoControle(descricao, QString());
        return false;
    }
    // These are the controls' texts before any change, restored when the search is abandoned.
    const QString antes[] = {TextoControle(produto), TextoControle(embalagem), TextoControle(descricao)};
    auto escolhe = [&](const QString &sql) {
        // A pick counts only when the search reports success and leaves a packaging filled in.
        if (Localiza(nullptr, {produto, embalagem}, {descricao}, sql, true, true, true)
            && !TextoControle(embalagem).isEmpty())
            return true;
        DefineCodigo(produto, antes[0]);
        DefineTextoControle(embalagem, antes[1]);
        DefineTextoControle(descricao, antes[2]);
        return false;
    };

    const QString embalagemAtual = SoDigitos(TextoControle(embalagem)).left(18);
    // When a packaging is already typed, only the description is fetched and the pair is accepted
    // as it stands.
    if (!embalagemAtual.isEmpty()) {
        DefineTextoControle(
            descricao,
            RetornaValor(QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) from pro "
                                        "join seg on segcod=prosegcod join marcas on marcascod=promarcascod join "
                                        "sseg on ssegcod=:0 where procod=:1"),
                         QVariantList{embalagemAtual.toLongLong(), codigo.toLongLong()})
                .toString());
        return true;
    }

    // This fetches the product's first sellable packaging in the company, by packaging code,
    // together with the count of its sellable packagings.
    const QVariantList linha =
        RetornaValor(QStringLiteral("select cast(segdes||' '||marcasdes as varchar(254)),ssegcod,ssegdes,(select "
                                    "cast(count(u.uvessegcod) as integer) from uve as u where "
                                    "u.uveestprocod=procod and u.uveestempparcod=uve.uveestempparcod "
                                    "and u.uvecom='S') as qtde,procod from pro join seg on segcod=prosegcod join marcas on "
                                    "marcascod=promarcascod join uve on procod=uveestprocod and uveestempparcod=:0 "
                                    "and uvecom='S' join est on estprocod=uveestprocod and "
                                    "estempparcod=uveestempparcod join sseg on ssegcod=uvessegcod where procod=:1 "
                                    "order by ssegcod limit 1"),
                     QVariantList{empresa, codigo.toLongLong()})
            .toList();
    // With no row the code reads as 0, so an unknown product opens the general list.
    if (linha.value(4).toLongLong() == 0)
        return escolhe(sqlListaProdutos);
    DefineCodigo(produto, linha.value(4).toString());
    DefineTextoControle(descricao, linha.value(0).toString());
    // A product with exactly one sellable packaging is filled in directly, with the packaging
    // added to the description.
    if (linha.value(3).toInt() == 1) {
        DefineTextoControle(embalagem, linha.value(1).toString());
        DefineTextoControle(descricao, linha.value(0).toString() + QLatin1Char(' ') + linha.value(2).toString());
        return true;
    }
    // With several packagings, the search is limited to this product's sellable packagings in the
    // company.
    return escolhe(
        QStringLiteral("select procod as Código,uvessegcod as Embalagem,cast(segdes||' '||marcasdes||' '||ssegdes as "
                       "varchar(254)) as Descrição,uveun as UN,uvemult as Mult, proref as Referência,uve_cod_barras as "
                       "Código_Barras from pro join seg on procod = ")
        + QString::number(codigo.toLongLong())
        + QStringLiteral(" and segcod=prosegcod join est on estprocod=procod and estempparcod=") + QString::number(empresa)
        + QStringLiteral(" join uve on estprocod=uveestprocod and estempparcod=uveestempparcod and uvecom = 'S' join "
                         "sseg on ssegcod=uvessegcod join marcas on marcascod=promarcascod where "
                         "(segdes||' '||marcasdes||' '||ssegdes) like :0 order by Descrição "));
}

} // namespace kv
