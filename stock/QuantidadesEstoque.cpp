/*
 * Reads and writes a product's stock figures in `est` for one company. CarregaQuantidades reads
 * them once, and GravaQuantidadePendente writes the pending figure as a movement of the difference
 * inside one transaction. PreparaQtdeDiverg wires a cached query, its update object and its data
 * source into the divergent-quantity list. AbreQtdeDiverg reopens that list for a company.
 * PreparaQtdeDiverg must run once before AbreQtdeDiverg, because the latter only sets the
 * parameter and opens.
 */
#include "stock/QuantidadesEstoque.h"

#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

namespace kv {

// Spliced into the divergent list's select below, which orders by the same concatenation without
// the cast; the inner joins there drop any product lacking a segment, brand or sub-segment.
const char *const DescricaoProdutoSegmento = "cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254))";

std::optional<QuantidadesProduto> CarregaQuantidades(int produto, int empresa)
{
    // The available figure is computed in SQL as stock less reserved, blocked, pending and
    // divergent; for example, 100 − 10 − 5 − 3 − 2 gives 80.
    const auto linha =
        AbreConsulta(QStringLiteral("select estqtde,estqtderes,estqtdebloq,estqtdediverg,"
                                    "estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg as qtdedisp,estqtdepend "
                                    "from est where estprocod = :0 and estempparcod = :1"),
                     QVariantList{produto, empresa});
    if (linha->IsEmpty())
        return std::nullopt;
    QuantidadesProduto q;
    // The order of these pointers must match the select's column order, since the loop copies the
    // columns by position.
    Decimal *campos[] = {&q.qtde, &q.reservada, &q.bloqueada, &q.divergente, &q.disponivel, &q.pendente};
    for (int i = 0; i < 6; ++i)
        *campos[i] = linha->Fields()[i]->AsDecimal();
    return q;
}

// Nothing is written when the product has no stock row in the company or when the typed figure
// equals the stored one.
void GravaQuantidadePendente(int produto, int empresa, int quantidade, const std::optional<Decimal> &lida)
{
    // A negative pending quantity would raise the free stock.
    if (quantidade < 0)
        throw Exception(QString::fromUtf8(MensagemQuantidadeNegativa));
    // The pending stock moves by the movement of the difference, read under
    // the row's lock: stock is what its movements explain.
    GravaNaTransacao([&] {
        const auto linha = AbreConsulta(QStringLiteral("select coalesce(estqtdepend, 0) from est where estprocod = :0 "
                                                       "and estempparcod = :1 for update"),
                                        QVariantList{produto, empresa});
        if (linha->IsEmpty())
            return;
        // A null pending figure reads as 0 through the coalesce, so a first save from nothing
        // moves the whole quantity.
        const Decimal antes = linha->Fields()[0]->AsDecimal();
        // Compared under the `for update` lock, so no other workstation can move the figure
        // between this check and the movement.
        if (lida && antes != *lida)
            throw Exception(QStringLiteral("A quantidade pendente do produto %1 foi alterada em outra estação desde que "
                                           "esta tela a leu (agora %2). Nada foi gravado: busque o produto de novo para "
                                           "digitar sobre a quantidade atual.")
                                .arg(produto)
                                .arg(antes.format(u"#,##0.##")));
        // For example, stored 5 and typed 3 give −2, posted below as an 'S' movement of 2; typed 8
        // gives an 'E' movement of 3.
        const Decimal diferenca = Decimal(quantidade) - antes;
        if (diferenca.isZero())
            return;
        ExecutaSQL(QStringLiteral("select f_insert_estpendmv(:0, :1, null, 'UNIDADE', 'UN', 1, cast(:2 as text), 'G', "
                                  "cast(:3 as numeric), 'AVARIAS', 'ACERTO DA QUANTIDADE PENDENTE', 0, :4)"),
                   QVariantList{empresa, produto, diferenca.sign() > 0 ? QStringLiteral("E") : QStringLiteral("S"),
                                diferenca.abs().toVariant(), CodigoUsuario});
    });
}

// Inserts and deletes are aborted, and only estqtdediverg stays editable after each open, so the
// list can only change existing figures.
void PreparaQtdeDiverg(TQuery &query, TUpdateSQL &atualizacao, TDataSource &fonte)
{
    query.SetName(QStringLiteral("QQtdeDiverg"));
    query.SetDatabase(vuzov);
    query.SetCachedUpdates(true);
    query.SQL.SetText(QStringLiteral("select estprocod,estempparcod,proref,") + QString::fromUtf8(DescricaoProdutoSegmento)
                      + QStringLiteral(" as descrição, estqtdediverg from est join pro on estprocod=procod join seg on "
                                       "segcod=prosegcod join marcas on marcascod=promarcascod join sseg on "
                                       "ssegcod=prossegcod where estempparcod=:0 order by "
                                       "(segdes||' '||marcasdes||' '||ssegdes)"));
    // Written only over the figure the screen read: the invoicing moves it
    // too, and a figure typed over one that changed meanwhile would undo
    // what the other wrote.
    atualizacao.ModifySQL.SetText(QStringLiteral("update est set estqtdediverg = :estqtdediverg where estprocod = "
                                                 ":OLD_estprocod and estempparcod = :OLD_estempparcod and "
                                                 "estqtdediverg is not distinct from :OLD_estqtdediverg"));
    query.SetUpdateObject(&atualizacao);
    fonte.SetDataSet(&query);
    // Runs on every open, because the fields are recreated with the data and would otherwise come
    // back writable.
    query.AfterOpen = [](TDataSet *d) {
        for (TField *f : d->Fields())
            f->SetReadOnly(f->FieldName() != QLatin1String("estqtdediverg"));
    };
    // The save itself refuses a negative figure, whatever typed it: a
    // divergent quantity below 0 would raise the free stock.
    query.BeforePost = [](TDataSet *d) {
        const TField *f = d->FieldByName(QStringLiteral("estqtdediverg"));
        if (!f->IsNull() && f->AsDecimal().sign() < 0)
            throw Exception(QString::fromUtf8(MensagemQuantidadeNegativa));
    };
    query.BeforeInsert = [](TDataSet *) { Abort(); };
    query.BeforeDelete = [](TDataSet *) { Abort(); };
    // Captures `fonte` by reference, so the data source must outlive the query and its posts.
    query.AfterPost = [&fonte](TDataSet *d) {
        try {
            // On failure the figure is read again: if it still equals the old value the original
            // error is rethrown unchanged, otherwise the changed-meanwhile message replaces it.
            GravaPendentes(&fonte, false);
        } catch (const BaseException &) {
            const TField *f = d->FieldByName(QStringLiteral("estqtdediverg"));
            const int produto = d->FieldByName(QStringLiteral("estprocod"))->AsInteger();
            const QVariant agora = RetornaValor(QStringLiteral("select estqtdediverg from est where estprocod = :0 and "
                                                               "estempparcod = :1"),
                                                QVariantList{produto,
                                                             d->FieldByName(QStringLiteral("estempparcod"))->AsInteger()});
            // Null and unconvertible values both become an empty optional, so a null stored figure
            // equals a null old one in the comparison below.
            const auto decimal = [](const QVariant &v) {
                Decimal d;
                return v.isNull() || !Decimal::fromVariant(v, &d) ? std::optional<Decimal>() : std::optional(d);
            };
            if (decimal(agora) == decimal(f->OldValue()))
                throw;
            throw Exception(QStringLiteral("A quantidade divergente do produto %1 foi alterada em outra estação desde "
                                           "que esta tela a leu (agora %2). Nada foi gravado: feche e abra a tela "
                                           "para digitar sobre a quantidade atual.")
                                .arg(produto)
                                .arg(decimal(agora).value_or(Decimal()).format(u"#,##0.00")));
        }
    };
}

void AbreQtdeDiverg(TQuery &query, int empresa)
{
    // Closed first so that the new company parameter takes effect when the list reopens.
    query.Close();
    query.Params[0].SetAsInteger(empresa);
    AbreTabela(&query);
}

} // namespace kv
