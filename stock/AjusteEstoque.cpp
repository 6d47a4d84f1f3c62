/*
 * Validates and saves stock adjustments. SaldoProdutoAjuste and PrevistaAjuste give a product's
 * current and resulting stock, and ConfereItemAjuste refuses an item that leaves less than the
 * reserved, blocked and pending sum. GravaAjusteEstoque checks the header, locks the products'
 * stock rows, takes a new number from a sequence and writes the header. Then, item by item, it
 * runs the check, inserts the item row and posts the movement through f_insert_estmv, all inside
 * one transaction that is undone on any exception.
 */
#include "stock/AjusteEstoque.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "stock/ComandosEstoque.h"

#include <QVariantList>

#include <algorithm>

namespace kv {

// Passed to f_insert_estmv for every movement, next to HistoricoAjusteEstoque.
const char *const TituloAjusteEstoque = "AJUSTE DE ESTOQUE [v24.01.17.01]";
const char *const HistoricoAjusteEstoque = "AJUSTE DE ESTOQUE";
const char *const AjusteSemItens = "Informe pelo menos um produto para ajuste.";

namespace {

QString textoAjuste(const char *t)
{
    return QString::fromUtf8(t);
}

// Grouped thousands, at least one integer digit and up to four optional decimals, used only for
// the figures in the refusal message.
QString numeroItemAjuste(const Decimal &d)
{
    return d.format(u"#,##0.####");
}

} // namespace

// A product with no stock row in the company gets both figures as zero. A null column also reads
// as zero; in SQL one null among the three added columns makes the whole sum null, so utilizada
// becomes zero.
SaldoAjuste SaldoProdutoAjuste(int produto, int empresa)
{
    const auto q = AbreConsulta(QStringLiteral("select estqtde,(estqtderes + estqtdebloq + estqtdepend) from est "
                                               "where estprocod =:0 and estempparcod =:1"),
                                QVariantList{produto, empresa});
    SaldoAjuste s;
    if (!q->IsEmpty()) {
        s.atual = q->Fields()[0]->IsNull() ? Decimal() : q->Fields()[0]->AsDecimal();
        s.utilizada = q->Fields()[1]->IsNull() ? Decimal() : q->Fields()[1]->AsDecimal();
    }
    return s;
}

DadosLinhaAjuste DadosItemAjuste(int produto, int embalagem, int empresa)
{
    // A packaging of multiplier 0 shows no figures rather than failing the
    // whole grid on a division by zero.
    const auto q = AbreConsulta(
        QStringLiteral("select prodes,proref,uvecodbar ,(estqtde/nullif(uvemult,0)),"
                       "(estqtde-estqtderes-estqtdebloq-estqtdepend)/nullif(uvemult,0) as estdisp from pro "
                       "join est on estprocod = procod and estempparcod = :0 join uve on uveprocod = procod "
                       "where procod = :1 and uvecod = :2"),
        QVariantList{empresa, produto, embalagem});
    // With no matching row all five fields stay empty, so the grid row shows nothing.
    DadosLinhaAjuste d;
    if (q->IsEmpty())
        return d;
    d.descricao = q->Fields()[0]->AsString();
    d.referencia = q->Fields()[1]->AsString();
    d.codigoBarras = q->Fields()[2]->AsString();
    // Both figures are in packages, from units divided by the multiplier. For example stock 120,
    // with 24 reserved, blocked or pending and multiplier 12, gives estoque 10 and disponivel 8.
    d.estoque = DecimalOuNada(q->Fields()[3]);
    d.disponivel = DecimalOuNada(q->Fields()[4]);
    return d;
}

Decimal PrevistaAjuste(const SaldoAjuste &saldo, const ItemAjuste &item)
{
    // The quantity is in packages, so it is turned into units first. Stock 100, multiplier 12 and
    // quantity 2 give 124 for 'E' and 76 otherwise; any natureza other than 'E' subtracts.
    const Decimal movida = item.mult * item.qtde;
    return item.natureza == QLatin1Char('E') ? saldo.atual + movida : saldo.atual - movida;
}

void ConfereItemAjuste(const ItemAjuste &item, int empresa)
{
    // The checks run in this order, and the first one that fails throws. Only the balance check
    // reads the database.
    if (item.produto == 0 || item.embalagem == 0)
        throw Exception(QStringLiteral("Informe o produto e a embalagem."));
    if (item.natureza != QLatin1Char('E') && item.natureza != QLatin1Char('S'))
        throw Exception(QStringLiteral("Informe a natureza (E ou S)."));
    if (item.qtde <= Decimal())
        throw Exception(QStringLiteral("A Quantidade deve ser maior que zero."));
    // The balance is read at the moment of the call, so inside GravaAjusteEstoque it is read
    // within the save's transaction, under its locks.
    const SaldoAjuste saldo = SaldoProdutoAjuste(item.produto, empresa);
    const Decimal prevista = PrevistaAjuste(saldo, item);
    // Stock 100 with 80 in use and an 'S' of 2 × 12 gives 76 < 80, which is refused. An 'E' is
    // refused too if the stock is already far below the used sum: 50 + 12 = 62 < 80.
    if (prevista < saldo.utilizada)
        throw Exception(QStringLiteral("A quantidade informada resulta em estoque menor que a soma das quantidades "
                                       "reservadas, bloqueadas e pendentes para esse produto.\r\n")
                        + QStringLiteral("Mult: ") + numeroItemAjuste(item.mult) + QStringLiteral("\r\n")
                        + QStringLiteral("Qtde. Atual: ") + numeroItemAjuste(saldo.atual) + QStringLiteral("\r\n")
                        + QStringLiteral("QTde. Utilizada: ") + numeroItemAjuste(saldo.utilizada) + QStringLiteral("\r\n")
                        + QStringLiteral("Qtde. Informada: ") + numeroItemAjuste(item.qtde) + QStringLiteral("\r\n")
                        + QStringLiteral("Qtde. Prevista: ") + numeroItemAjuste(prevista) + QStringLiteral("\r\n"));
}

int GravaAjusteEstoque(const QString &motivo, const QString &especie, const QList<ItemAjuste> &itens, int empresa,
                       int usuario)
{
    // These header checks run before the transaction starts, so they write nothing.
    if (itens.isEmpty())
        throw Exception(textoAjuste(AjusteSemItens));
    if (motivo.trimmed().isEmpty())
        throw Exception(QStringLiteral("Campo \"Motivo\" deve ser informado."));
    // The kind is trimmed and upper-cased before the test, so " gc " is stored as "GC". The motive
    // is only upper-cased when stored.
    const QString esp = especie.trimmed().toUpper();
    if (esp != QLatin1String("G") && esp != QLatin1String("GC") && esp != QLatin1String("C"))
        throw Exception(QStringLiteral("Campo \"Espécie\" deve ser informado."));

    // Each product appears once and in ascending order, so two saves touching the same products
    // ask for their locks in the same order. Items 353, 191 and 353 give "191,353".
    QList<int> produtos;
    for (const ItemAjuste &i : itens)
        if (!produtos.contains(i.produto))
            produtos << i.produto;
    std::sort(produtos.begin(), produtos.end());
    QString lista;
    for (int p : produtos)
        lista += (lista.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(p);

    // The items list's address names this transaction's owner; the same pointer must reach the
    // confirm or the undo.
    const void *dono = &itens;
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The rows the check reads stay locked until the commit: another
        // workstation taking stock out waits, or this save sees what it took.
        ExecutaSQL(QStringLiteral("select f_trava_estoque_produtos(:0, string_to_array(:1, ',')::integer[])"),
                   QVariantList{empresa, lista});
        // The number is taken before the header insert because the items and movements need it and
        // it is returned. In PostgreSQL a rollback does not undo nextval, so a failed save still
        // uses up a number.
        const int codigo = RetornaValor(QStringLiteral("select nextval ('ajusteest_ajusteestcod_seq')")).toInt();
        ExecutaSQL(QStringLiteral("insert into ajusteest (ajusteestcod, ajusteestcadusuparcod, ajusteestcadhorario, "
                                  "ajusteestempparcod, ajusteestesp, ajusteestmotivo, ajusteestacao) values "
                                  "(:0, :1, localtimestamp, :2, :3, :4, :5)"),
                   QVariantList{codigo, usuario, empresa, esp, motivo.toUpper(),
                                QStringLiteral("INSERCAO - inserindo ajuste de estoque")});
        // Each item is checked only after the items before it were posted. A refusal here throws
        // into the catch and undoes the header and the earlier items.
        for (const ItemAjuste &i : itens) {
            ConfereItemAjuste(i, empresa);
            ExecutaSQL(QStringLiteral("insert into ajusteesti (ajusteestiajusteestcod, ajusteestiprocod, "
                                      "ajusteestiuvecod, ajusteestiuvedes, ajusteestiuveun, ajusteestiuvemult, "
                                      "ajusteestinatureza, ajusteestiqtde) values (:0, :1, :2, :3, :4, :5, :6, :7)"),
                       QVariantList{codigo, i.produto, i.embalagem, i.embalagemDes, i.unidade, i.mult.toVariant(),
                                    QString(i.natureza), i.qtde.toVariant()});
            // The casts give the function's parameters fixed text and numeric types. The kind esp
            // goes with every movement, as well as the item's natureza.
            ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                      "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                                      "text),cast(:10 as text),:11,:12);"),
                       QVariantList{empresa, i.produto, i.embalagem, i.embalagemDes, i.unidade, i.mult.toVariant(),
                                    QString(i.natureza), esp, i.qtde.toVariant(), textoAjuste(TituloAjusteEstoque),
                                    textoAjuste(HistoricoAjusteEstoque), codigo, usuario});
        }
        TControleTransacao::ConfirmarTransacao(dono);
        return codigo;
    } catch (...) {
        // The undo happens before the rethrow, so the caller gets the original exception with
        // nothing written.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
