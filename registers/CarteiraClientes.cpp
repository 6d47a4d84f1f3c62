/*
 * Turns one AplicacaoCarteira into a series of SQL statements on one customer, and builds the
 * report's list of codes. AplicaCarteiraCliente first locks the customer's cli row. It then writes
 * each given code or amount with its own single-column update through atualizaCliente, and after
 * that changes the status, the alternative representative, the company's price book and the
 * collection types. CodigosImpressaoCarteira stands apart and only builds text.
 */
#include "registers/CarteiraClientes.h"

#include "core/SqlHelpers.h"

#include <QStringList>
#include <QVariantList>

namespace carteiraclientes {

// One statement per column: the column name is spliced into the text and in this file is always a
// fixed literal, while the value and the customer go as parameters :0 and :1.
void atualizaCliente(const char *coluna, const QVariant &valor, int cliente)
{
    ExecutaSQL(QStringLiteral("update cli set ") + QString::fromLatin1(coluna) + QStringLiteral(" = :0 where cliparcod= :1 "),
               QVariantList{valor, cliente});
}

} // namespace carteiraclientes

namespace kv {

using namespace carteiraclientes;

void AplicaCarteiraCliente(const AplicacaoCarteira &a, int cliente, int empresa, int usuario)
{
    // The select ... for update runs before any write so that the customer row is locked first;
    // its result is not read.
    ExecutaSQL(QStringLiteral("select cliparcod from cli where cliparcod = :0 for update"), cliente);

    // Each pair holds a reference to its member of a. A code of 0 is written; an empty optional or
    // a negative code leaves the column as it is. E.g. rca = 15 runs one update of clircaparcod to
    // 15.
    const std::pair<const std::optional<int> &, const char *> codigos[] = {
        {a.localidade, "cliloccod"}, {a.areaVenda, "cli_av_codigo"}, {a.rca, "clircaparcod"},
        {a.grupo, "cli_cg_codigo"},  {a.ramo, "cliracod"},           {a.promotor, "clipromparcod"}};
    for (const auto &[codigo, coluna] : codigos)
        if (codigo && *codigo >= 0)
            atualizaCliente(coluna, *codigo, cliente);
    // A zero amount is written as 0; only an empty optional or a negative amount is skipped.
    const std::pair<const std::optional<Decimal> &, const char *> valores[] = {
        {a.valorMinimoBoleto, "cli_valorminbol"},
        {a.valorMinimoPedido, "cli_valorminped"},
        {a.limite, "clilim"},
        {a.percBonifTroca, "cli_perc_bon_troca_pv"}};
    // Amounts in the stored form, four decimals.
    for (const auto &[valor, coluna] : valores)
        if (valor && valor->sign() >= 0)
            atualizaCliente(coluna, QVariant::fromValue(valor->round(4)), cliente);
    // Same rule for the portfolio code: given and 0 or more.
    if (a.carteira && *a.carteira >= 0)
        atualizaCliente("cliclicartcod", *a.carteira, cliente);
    // Same rule as the amounts above: 0 or more is written, rounded to four decimals.
    if (a.percDescFinanceiro && a.percDescFinanceiro->sign() >= 0)
        atualizaCliente("cli_perc_fin", QVariant::fromValue(a.percDescFinanceiro->round(4)), cliente);
    // The comparison is exact, so any other text, including lower-case "n" or "p", leaves the type
    // as it is.
    if (a.tipoDescFinanceiro == QLatin1String("N") || a.tipoDescFinanceiro == QLatin1String("P"))
        ExecutaSQL(QStringLiteral("update cli set cli_tipo_perc_fin = :0 where cliparcod = :1 "),
                   QVariantList{a.tipoDescFinanceiro, cliente});
    // The status is on par, keyed by the customer's code, not on cli.
    if (a.inativar)
        ExecutaSQL(QStringLiteral("update par set parsit = 'I' where parcod = :0 "), cliente);
    // After the promoter's own line, so that it wins.
    if (a.apagarPromotor)
        ExecutaSQL(QStringLiteral("update cli set clipromparcod = null where cliparcod = :0 "), cliente);

    // A code of 0 or below skips the block. Otherwise the flag chooses between deleting the pair
    // and inserting it; the insert fills clirca's columns by position, and on conflict do nothing
    // turns a repeated pair into a no-op.
    if (a.rcaAlternativo > 0) {
        if (a.apagarRcaAlternativo)
            ExecutaSQL(QStringLiteral("delete from clirca where clircacliparcod = :0 and clircarcaparcod = :1"),
                       QVariantList{cliente, a.rcaAlternativo});
        else
            ExecutaSQL(QStringLiteral("insert into clirca values (:0,:1) on conflict do nothing"),
                       QVariantList{cliente, a.rcaAlternativo});
    }
    // The delete also matches the company, so it removes the book only for the current company.
    // The upsert's eight parameters map to livro, usuario, cliente, empresa, usuario, cliente,
    // empresa, livro, each placeholder being used once. The insert runs only when the update
    // touched no row.
    if (a.livro > 0) {
        if (a.apagarLivro)
            ExecutaSQL(QStringLiteral("delete from clilp where clilpcliparcod = :0 and clilpempparcod = :1 and"
                                      " clilplpcod = :2"),
                       QVariantList{cliente, empresa, a.livro});
        else
            // The company's book replaced, or a first one added, in one step.
            ExecutaSQL(QStringLiteral(
                           "with alterado as (update clilp set clilplpcod = :0,clilpaltusuparcod = :1,clilpalthorario = "
                           "now() where clilpcliparcod = :2 and clilpempparcod = :3 returning 1) "
                           "insert into clilp (clilpcadusuparcod,clilpcadhorario,clilpcliparcod,clilpempparcod,clilplpcod) "
                           "select :4, now(), :5, :6, :7 where not exists (select 1 from alterado) "
                           "on conflict (clilpcliparcod, clilpempparcod, clilplpcod) do update set clilpaltusuparcod = "
                           "excluded.clilpcadusuparcod, clilpalthorario = now()"),
                       QVariantList{a.livro, usuario, cliente, empresa, usuario, cliente, empresa, a.livro});
    }
    // The next sequence is the customer's highest plus 1: with 1 and 2 present the new type gets
    // 3, and with none coalesce gives 0, so the first is 1. A delete leaves the remaining sequence
    // numbers as they are.
    if (a.tipoCobranca > 0) {
        if (a.apagarTipoCobranca)
            ExecutaSQL(QStringLiteral("delete from clitc where clitccliparcod=:0 and clitctccod=:1"),
                       QVariantList{cliente, a.tipoCobranca});
        else
            // After the customer's last one; never twice.
            ExecutaSQL(QStringLiteral("insert into clitc select :0, :1, coalesce((select max(clitcseq) from clitc where "
                                      "clitccliparcod=:2), 0) + 1 on conflict do nothing"),
                       QVariantList{cliente, a.tipoCobranca, cliente});
    }
}

// The leading "0" keeps the text from being empty: an empty list yields just "0". Order is kept
// and repeated codes are not removed.
QString CodigosImpressaoCarteira(const QList<int> &clientes)
{
    QStringList texto{QStringLiteral("0")};
    for (int c : clientes)
        texto << QString::number(c);
    return texto.join(QLatin1Char(','));
}

} // namespace kv
