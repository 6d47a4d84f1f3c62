// The representative statements: the conditions each filter adds, the
// selections over a small fixture with their counts, totals and summaries,
// the padded exchange summary, the listings handed to the report run, the
// exports' refusals, and the receivables routines that are not there yet.

#include "registers/TDMRCA.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasNumero.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "registers/tests/ApoioRCA.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using kv::test::CorpoMensagem;
using Periodo = TDMRCA::Periodo;

// The lines of a statement, as a set.
QSet<QString> linhas(const TDMRCA::Comando &c)
{
    // Each condition sits on a line of its own in the statement, so a set of lines compares two
    // statements regardless of order; a line that only moved or appears twice shows no difference.
    const QStringList l = c.sql.split(QLatin1Char('\n'));
    return QSet<QString>(l.begin(), l.end());
}

// What a filter changes against the filter left as it starts.
struct Diferenca {
    // Lines of the filtered statement that the base lacks.
    QSet<QString> acrescentadas;
    // Lines of the base that the filter replaced, such as the default order.
    QSet<QString> retiradas;
};
// For example, with base lines {A, B, C} and filtered lines {A, B, D}, acrescentadas is {D} and
// retiradas is {C}.
Diferenca diferenca(const TDMRCA::Comando &base, const TDMRCA::Comando &outro)
{
    return {linhas(outro) - linhas(base), linhas(base) - linhas(outro)};
}

// Each case's filter sets one thing at a time. Status 2, 1 and 8 add a docsta condition, while 0
// and -1 add none. The second field chooses docdlan (0) or docdvenc (1). The customer and
// collection type bind as :2 and :3. The order and direction replace the default due-date order.
TEST(FiltrosRCA, EachFilterOfTheTitlesAddsExactlyItsConditionAndBindsItsCodes)
{
    // The period widens to the whole days at its ends, 00:00:00 of the first and 23:59:59 of the
    // last, as the expected date lines show.
    const Periodo janeiro{false, QDate(2024, 1, 1), QDate(2024, 1, 31)};
    const struct {
        const char *caso;
        TDMRCA::FiltroTitulos filtro;
        QStringList acrescentadas, retiradas;
        QVariantList valores;
    } casos[] = {
        {"Em Aberto, any date", {2, 0, {}, {}, {}, 0, true}, {"and docsta = 'LA' "}, {}, {10, 7}},
        {"Não Baixados", {1, 0, {}, {}, {}, 0, true}, {"and docsta <> 'BA' "}, {}, {10, 7}},
        {"Devolvidos Definitivos", {8, 0, {}, {}, {}, 0, true}, {"and docsta = 'DD' "}, {}, {10, 7}},
        {"Todos os Títulos", {0, 0, {}, {}, {}, 0, true}, {}, {}, {10, 7}},
        {"posting date",
         {-1, 0, janeiro, {}, {}, 0, true},
         {"and (cast(docdlan as date) between '2024-01-01 00:00:00' and '2024-01-31 23:59:59')"},
         {},
         {10, 7}},
        {"due date",
         {-1, 1, janeiro, {}, {}, 0, true},
         {"and (cast(docdvenc as date) between '2024-01-01 00:00:00' and '2024-01-31 23:59:59')"},
         {},
         {10, 7}},
        {"customer and collection type", {-1, 0, {}, "800", "3", 0, true},
         {"and docdevparcod=:2", "and doctccod=:3"}, {}, {10, 7, 800, 3}},
        {"by customer, descending", {-1, 0, {}, {}, {}, 1, false}, {"order by pardes desc "},
         {"order by cast(docdvenc as date)"}, {10, 7}},
        {"by value", {-1, 0, {}, {}, {}, 2, true}, {"order by docv"}, {"order by cast(docdvenc as date)"}, {10, 7}},
    };
    // The default filter binds only the company (10) as :0 and the representative (7) as :1, so
    // every case's values begin with 10, 7.
    const TDMRCA::Comando base = TDMRCA::SqlTitulos(10, 7, {});
    EXPECT_TRUE(base.sql.contains("and docempparcod=:0 and docrcaparcod=:1"));
    for (const auto &c : casos) {
        const TDMRCA::Comando cmd = TDMRCA::SqlTitulos(10, 7, c.filtro);
        const Diferenca d = diferenca(base, cmd);
        EXPECT_EQ(d.acrescentadas, QSet<QString>(c.acrescentadas.begin(), c.acrescentadas.end())) << c.caso;
        EXPECT_EQ(d.retiradas, QSet<QString>(c.retiradas.begin(), c.retiradas.end())) << c.caso;
        // Typed codes are bound as numbers: the text "800" becomes 800 and "3" becomes 3, after
        // the company and representative.
        EXPECT_EQ(cmd.valores, c.valores) << c.caso;
    }
    // A code that is no whole number is refused naming its field, never
    // bound as customer 0 (an empty list that looks like an answer).
    for (const char *texto : {"abc", "12a", "1,2"}) {
        try {
            // "12a" and "1,2" start with digits, so a parse that stopped at the first bad
            // character would accept them.
            TDMRCA::SqlTitulos(10, 7, {-1, 0, {}, QString::fromLatin1(texto), {}, 0, true});
            // Reached only when SqlTitulos returned instead of throwing.
            ADD_FAILURE() << texto << " was taken";
        } catch (const kv::EValorInvalido &e) {
            EXPECT_EQ(e.message(), "Valor inválido para o campo \"Cliente\".") << texto;
        }
    }
    // The totals by collection type follow the same filters, not the
    // portfolio condition, and keep their own order.
    const TDMRCA::Comando cob = TDMRCA::SqlTitulosCobranca(10, 7, casos[6].filtro);
    // casos[6] is the customer-800, type-3 filter, so both the customer condition and the
    // descending total order must be in the statement.
    EXPECT_TRUE(cob.sql.contains("and docdevparcod=:2") && cob.sql.contains("order by valor desc"));
    EXPECT_FALSE(cob.sql.contains("doc_cart_codigo"));
}

TEST(FiltrosRCA, TheOtherTabsAddTheirOwnConditions)
{
    // The expected date lines show only the March bounds widened to whole days; the leading false
    // is passed as given.
    const Periodo marco{false, QDate(2024, 3, 1), QDate(2024, 3, 31)};
    // Customers: situation, blocked only, locality, order.
    const TDMRCA::Comando cli = TDMRCA::SqlClientes(7, {1, true, "4", 1, false});
    // The filter {1, true, "4", 1, false} gives situation 'I', blocked customers only, locality 4
    // and order by locality descending; the empty filter is the base.
    EXPECT_EQ(diferenca(TDMRCA::SqlClientes(7, {}), cli).acrescentadas,
              (QSet<QString>{"and parsit='I'", "and clibloq='S'", "and loccod=:1", "order by locdes desc "}));
    // Without a company, the representative is :0 and the locality takes :1.
    EXPECT_EQ(cli.valores, (QVariantList{7, 4}));
    // Returns: the issue date only.
    EXPECT_EQ(diferenca(TDMRCA::SqlDevolucoes(10, 7, {}), TDMRCA::SqlDevolucoes(10, 7, {marco, 2, true})).acrescentadas,
              (QSet<QString>{"and (cast(nfdtemi as date) between '2024-03-01 00:00:00' and '2024-03-31 23:59:59')",
                             "order by valor"}));
    // Exchanges: the chosen date column; the empty fourth item selects any
    // date even with a range given.
    TDMRCA::FiltroNotas notas;
    // data chooses the date column: 2 is the exit date fat_nf_dtsai.
    notas.periodo = marco;
    notas.data = 2;
    EXPECT_TRUE(TDMRCA::SqlTrocas(10, 7, false, notas).sql.contains(
        "and (cast(fat_nf_dtsai as date) between '2024-03-01 00:00:00' and '2024-03-31 23:59:59')"));
    notas.data = 3;
    // With data 3 the range is ignored, and the statement is the same text as with no filter at
    // all.
    EXPECT_EQ(TDMRCA::SqlTrocas(10, 7, false, notas).sql, TDMRCA::SqlTrocas(10, 7, false, {}).sql);
    // The true flag turns the exchange statement into the bonuses one: operation type 'BV' and the
    // bonus value summed as fat_vl.
    EXPECT_TRUE(TDMRCA::SqlTrocas(10, 7, true, {}).sql.contains("where fat_opnf_tipo='BV' and fat_emp_cod=:0"));
    EXPECT_TRUE(TDMRCA::SqlTrocas(10, 7, true, {}).sql.contains("sum(fat_vl_bo) as fat_vl"));
    // Receivables under his responsibility: situation and date; a customer
    // takes the representative's place as the debtor.
    TDMRCA::FiltroCarteira cart;
    cart.situacao = 2;
    cart.data = 2;
    cart.periodo = marco;
    cart.cliente = "800";
    const TDMRCA::Comando c = TDMRCA::SqlCarteira(10, 7, cart);
    // The customer adds no line of its own; it changes only the second bound value, checked below.
    EXPECT_EQ(diferenca(TDMRCA::SqlCarteira(10, 7, {}), c).acrescentadas,
              (QSet<QString>{" and creceb_sta ='BA' ",
                             "and (cast(creceb_dtemi as date) between '2024-03-01 00:00:00' and '2024-03-31 23:59:59')"}));
    // The customer 800 takes the place of the representative 7 as the second value.
    EXPECT_EQ(c.valores, (QVariantList{10, 800}));
    cart.cliente.clear();
    cart.situacao = 1;
    // With the customer cleared, the representative 7 is bound again.
    EXPECT_EQ(TDMRCA::SqlCarteira(10, 7, cart).valores, (QVariantList{10, 7}));
}

TEST(FiltrosRCA, TheExchangeSummaryIsPaddedPieceByPieceAndABadPercentageIsRefused)
{
    TDMRCA::Totais t;
    t.quantidade = 3;
    t.valor = kv::Decimal(1000);
    // The typed text goes through the same parse as the screen's field.
    t.percentual = TDMRCA::PercentualDigitado(QStringLiteral("10"));
    // 10 / 100 × 1000 rounded to 2 places gives a discount of 100, and the total is 1000 − 100 =
    // 900.
    t.desconto = t.percentual.divide(100).multiply(t.valor, 2);
    t.total = t.valor - t.desconto;
    // The label and a two-digit quantity fill 18 characters ("Qt.Trocas: 03" plus 5 spaces). Each
    // of the other three pieces fills 25: "Valor: 1.000,00" plus 10 spaces, "Desconto: 100,00"
    // plus 9, "Total: 900,00" plus 12.
    EXPECT_EQ(TDMRCA::ResumoNotas(QStringLiteral("Qt.Trocas: "), t),
              QStringLiteral("Qt.Trocas: 03     Valor: 1.000,00          Desconto: 100,00         "
                             "Total: 900,00            "));
    // Leaving the field empty means no discount rather than an error.
    EXPECT_TRUE(TDMRCA::PercentualDigitado(QString()).isZero());
    // Never a discount of 0 printed for what was typed wrong.
    for (const char *digitado : {"abc", "1,2,3"})
        EXPECT_THROW(TDMRCA::PercentualDigitado(QString::fromLatin1(digitado)), kv::EValorInvalido) << digitado;
    // A decimal comma is read as the decimal point: "12,5" is 12.5.
    EXPECT_EQ(TDMRCA::PercentualDigitado(QStringLiteral("12,5")), kv::Decimal::fromString(u"12.5"));
    // A piece longer than its width is cut.
    t.quantidade = 7;
    // "Qt.Bonificações: " has 17 characters, so with "07" the piece is 19 long and is cut to its
    // 18, dropping the last digit.
    EXPECT_EQ(TDMRCA::ResumoNotas(QStringLiteral("Qt.Bonificações: "), t).left(18), "Qt.Bonificações: 0");
}

// Two titles whose debtor is representative 7 himself.
const char *const kCarteira = R"(
    insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, docrcaparcod, doctccod, docv,
                     docdvenc, docdlan, doc_cart_codigo) values
      (10, 6, 'CRC', 'LA', 7, 7, 1, 40, '2024-01-10', '2024-01-01', 1),
      (10, 7, 'CRC', 'BA', 7, 7, 2, 60, '2024-01-10', '2024-01-01', 1))";

// Each test gets the shared representative database plus the rows below, and a fresh module built
// after them.
struct ExtratosRCA : ::testing::Test, kv::test::BancoRCA {
    ExtratosRCA()
    {
        // Customers 800 and 801 belong to representative 7, 802 is marked 'I' and 803 belongs to
        // representative 9. Titles 1 and 2 are in portfolio 1, title 3 is in portfolio 2, title 4
        // has status 'EX' and title 5 belongs to representative 9. The interest function is
        // replaced by 1 % of the value rounded to cents.
        tdb.exec(R"(insert into loc (loccod, locdes) values (1, 'CENTRO'), (2, 'NORTE');
            insert into par (parcod, pardes, parfone, parsit) values
              (800, 'ALFA MERCADO', '1111', 'A'), (801, 'BETA MERCADO', '2222', 'A'),
              (802, 'GAMA MERCADO', '3333', 'I'), (803, 'DELTA MERCADO', '4444', 'A');
            insert into cli (cliparcod, clircaparcod, cliloccod, clibloq, cliducomp) values
              (800, 7, 1, 'S', current_date - 5), (801, 7, 2, 'N', current_date - 2),
              (802, 7, 1, 'N', null), (803, 9, 1, 'N', null);
            insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BOL'), (2, 'CHEQUE', 'CH');
            insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, docrcaparcod, doctccod, docv,
                             docdvenc, docdlan, doc_cart_codigo, docdbai, docdpag) values
              (10, 1, 'CRC', 'LA', 800, 7, 1, 100, '2024-01-10', '2024-01-01', 1, null, null),
              (10, 2, 'CRC', 'BA', 801, 7, 1, 50.50, '2024-02-10', '2024-02-01', 1, '2024-02-15', '2024-02-15'),
              (10, 3, 'CRO', 'AC', 800, 7, 2, 25, '2024-03-10', '2024-03-01', 2, null, null),
              (10, 4, 'CRC', 'EX', 800, 7, 1, 999, '2024-01-10', '2024-01-01', 1, null, null),
              (10, 5, 'CRC', 'LA', 803, 9, 1, 70, '2024-01-10', '2024-01-01', 1, null, null);
            insert into tdvnf (tdvnf_id, tdvnf_descricao) values (1, 'AVARIA');
            insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfrcaparcod, nfdtemi,
                            nfdtsai, nf_tdvnf_id) values
              (1, 10, 800, 501, '1', 2, 'NA', 7, '2024-03-05', null, 1),
              (2, 10, 801, 601, '1', 4, 'NA', 7, '2024-03-06', '2024-04-02', null),
              (3, 10, 801, 602, '1', 4, 'EX', 7, '2024-03-06', null, null),
              (4, 10, 800, 701, '1', 3, 'NA', 7, '2024-03-07', null, null),
              (5, 10, 803, 502, '1', 2, 'NA', 9, '2024-03-05', null, 1);
            insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl, nfivltabunit) values
              (1, 1, 1, 1, 30, 30), (1, 2, 1, 1, 12.25, 12), (2, 1, 1, 2, 600, 300), (2, 2, 1, 1, 400, 400),
              (3, 1, 1, 1, 5000, 5000), (4, 1, 1, 1, 200, 200), (5, 1, 1, 1, 80, 80);
            create or replace function f_calc_juros(integer, date, numeric, text) returns numeric
              language sql as 'select round($3 / 100, 2)';)");
        modulo = std::make_unique<TDMRCA>();
    }
    // The listings test points the hook at a lambda holding a local list; clearing it keeps a
    // later test from calling into a finished one.
    ~ExtratosRCA() override { kv::ExecutaRaveHook = nullptr; }
    std::unique_ptr<TDMRCA> modulo;

    // A column of every row, joined.
    static QString coluna(TQuery &q, const char *nome)
    {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QString::fromLatin1(nome))->AsString();
        // Returns to the first row so the dataset is left where a grid would show it.
        q.First();
        return l.join(QLatin1Char(';'));
    }
};

TEST_F(ExtratosRCA, TheSelectionsListTheRepresentativesRowsWithTheirTotals)
{
    // Customer 802, marked 'I', and 803, of representative 9, are left out by the default filter.
    modulo->SelecionaClientes(7, {});
    EXPECT_EQ(coluna(modulo->QueryCli, "pardes"), "ALFA MERCADO;BETA MERCADO");
    // The days since the last purchase come from cliducomp, which was set 5 and 2 days before
    // today.
    EXPECT_EQ(coluna(modulo->QueryCli, "dia_ult_comp"), "5;2");
    EXPECT_EQ(modulo->TotaisClientes.resumo, "Qt.Clientes: 02");
    // Blocked only and locality 1 leave just 800, the only customer with clibloq 'S'.
    modulo->SelecionaClientes(7, {0, true, "1", 0, true});
    EXPECT_EQ(coluna(modulo->QueryCli, "pardes"), "ALFA MERCADO");

    // The detailed titles keep to the first portfolio; the totals by
    // collection type do not.
    modulo->SelecionaTitulos(7, {});
    // Titles 3 (portfolio 2), 4 (status 'EX') and 5 (representative 9) are not listed. Values use
    // the decimal comma.
    EXPECT_EQ(coluna(modulo->QueryTit, "docv"), "100;50,5");
    // 1 % of 100 is 1, and 1 % of 50.50 is 0.505, which rounds to 0,51.
    EXPECT_EQ(coluna(modulo->QueryTit, "juros"), "1;0,51");
    EXPECT_EQ(modulo->TotaisTitulos.resumo, "Qt.Títulos: 02              Total: 150,50");
    // Per type, BOLETO sums 100 + 50.50 = 150.5, and CHEQUE takes the 25 of title 3 from portfolio
    // 2; the larger total comes first.
    EXPECT_EQ(coluna(modulo->QueryTitCob, "tcdes") + " " + coluna(modulo->QueryTitCob, "valor"),
              "BOLETO;CHEQUE 150,5;25");
    TDMRCA::FiltroTitulos aberto;
    aberto.status = 2;
    modulo->SelecionaTitulos(7, aberto);
    // The delay counts days from the due date to today. The database computes it, so the expected
    // text follows the server's date and not the test's clock.
    EXPECT_EQ(coluna(modulo->QueryTit, "docv") + " " + coluna(modulo->QueryTit, "atraso"),
              noBanco("select '100 ' || (current_date - date '2024-01-10')"));

    // Returns of his current customers, and by reason.
    modulo->SelecionaDevolucoes(7, {});
    // Invoice 501 is valued by its two items, 30 + 12.25 = 42.25; invoice 502 belongs to
    // representative 9.
    EXPECT_EQ(coluna(modulo->QueryNFDev, "nfnum") + " " + coluna(modulo->QueryNFDev, "valor"), "501 42,25");
    EXPECT_EQ(modulo->TotaisDevolucoes.resumo, "Qt.Títulos: 01              Total: 42,25");
    EXPECT_EQ(coluna(modulo->QueryDevMot, "tdvnf_descricao") + " " + coluna(modulo->QueryDevMot, "qt_dev"),
              "AVARIA 2");

    // Exchanges with their discount, and bonuses, from the invoicing view.
    TDMRCA::FiltroNotas notas;
    notas.percentualDesconto = QStringLiteral("10");
    modulo->SelecionaTrocas(7, notas);
    // Invoice 602 has status 'EX', so only 601 is listed. Its items sum 600 + 400 = 1000, and 10 %
    // of that gives the 100 discount.
    EXPECT_EQ(coluna(modulo->QueryTroca, "fat_nf_num"), "601");
    EXPECT_EQ(modulo->TotaisTrocas.resumo,
              QStringLiteral("Qt.Trocas: 01     Valor: 1.000,00          Desconto: 100,00         "
                             "Total: 900,00            "));
    notas.data = 2;
    notas.periodo = {false, QDate(2024, 3, 1), QDate(2024, 3, 31)};
    // Invoice 601 left on 2024-04-02, outside the March range of its exit date, so nothing is
    // listed.
    modulo->SelecionaTrocas(7, notas);
    EXPECT_TRUE(modulo->QueryTroca.IsEmpty());
    modulo->SelecionaBonificacoes(7, {});
    // Only invoice 701 is a bonus, valued by its one 200 item.
    EXPECT_EQ(coluna(modulo->QueryBon, "fat_vl"), "200");
    EXPECT_EQ(modulo->TotaisBonificacoes.total, kv::Decimal(200));

    // The report datasets of the debit and credit and of the list.
    for (TQuery *q : {&modulo->QDCPed, &modulo->QDCFat}) {
        // The two debit-and-credit datasets take the company and the representative as their first
        // two parameters; here it is only checked that they open.
        q->Params[0].SetAsInteger(10);
        q->Params[1].SetAsInteger(7);
        q->Open();
    }
    modulo->QRelacao.Open();
    EXPECT_EQ(coluna(modulo->QRelacao, "pardes") + " " + coluna(modulo->QRelacao, "situacao"),
              "ANA VENDAS;BRUNO VENDAS Ativo;Intivo");
}

TEST_F(ExtratosRCA, TheListingsCarryTheHeadingAndTheirOwnParameters)
{
    // One report run as the hook receives it: the file and the parallel lists of parameter names
    // and values.
    struct Chamada {
        QString arquivo;
        QStringList nomes, valores;
    };
    QList<Chamada> chamadas;
    // The hook takes the place of the report run, so each Imprime only records its file and
    // parameters.
    kv::ExecutaRaveHook = [&](const QString &a, const QStringList &n, const QStringList &v, const kv::ConexoesRave &) {
        chamadas.append({a, n, v});
    };
    const TDMRCA::Vendedor ana{QStringLiteral("ANA VENDAS"), QStringLiteral("7"), QStringLiteral("99998888")};
    {
        kv::ModalScript script;
        script.result(1);
        // Nothing has been selected yet, so the exchanges listing has no rows and only the message
        // is shown.
        modulo->Imprime(TDMRCA::Listagem::Trocas, ana);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoMensagem(script.shown()[0].text), "Não há o que ser Impresso");
        EXPECT_EQ(script.shown()[0].flags, 8);
    }
    EXPECT_TRUE(chamadas.isEmpty());

    TDMRCA::FiltroNotas notas;
    notas.percentualDesconto = QStringLiteral("10");
    modulo->SelecionaTrocas(7, notas);
    modulo->SelecionaTitulos(7, {});
    modulo->SelecionaClientes(7, {});
    // Printing follows the selections, so each listing reads the rows and totals left by them.
    modulo->Imprime(TDMRCA::Listagem::Trocas, ana);
    modulo->Imprime(TDMRCA::Listagem::TitulosCobranca, ana);
    modulo->Imprime(TDMRCA::Listagem::Clientes, ana);
    ASSERT_EQ(chamadas.size(), 3);

    // Today's date is read from the database, so the heading is checked against the server's date.
    const QDate hoje = QDate::fromString(noBanco("select current_date"), Qt::ISODate);
    // The heading is the city, then the day with two digits, the month's Portuguese name and the
    // year.
    const QString data = QStringLiteral("SAO PAULO, %1 de %2 de %3")
                             .arg(hoje.day(), 2, 10, QLatin1Char('0'))
                             .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(hoje.month()))
                             .arg(hoje.year());
    EXPECT_EQ(chamadas[0].arquivo, "RCARelTrocas.RAV");
    EXPECT_EQ(chamadas[0].nomes, (QStringList{"Data", "RcaDes", "RcaCod", "RcaFone", "Valor", "Desconto", "percdesc",
                                              "Total", "QtdeTitulos"}));
    // The first four values are the heading, the representative's name, his code and his phone,
    // then the totals. The percentage is printed with two decimals, and the count is not padded.
    EXPECT_EQ(chamadas[0].valores,
              (QStringList{data, "ANA VENDAS", "7", "99998888", "1.000,00", "100,00", "10,00", "900,00", "1"}));
    EXPECT_EQ(chamadas[1].arquivo, "RCARelTitAbCob.RAV");
    // mid(4) skips the four heading parameters that every listing carries.
    EXPECT_EQ(chamadas[1].nomes.mid(4), QStringList{"Total"});
    // The total goes as "150,5", without the two fixed decimals of the on-screen summary.
    EXPECT_EQ(chamadas[1].valores.mid(4), QStringList{"150,5"});
    EXPECT_EQ(chamadas[2].arquivo, "RCARelCli.RAV");
    // The customer listing's own parameter is the count of customers selected.
    EXPECT_EQ(chamadas[2].valores.mid(4), QStringList{"2"});
}

TEST_F(ExtratosRCA, AnExportNeedsARepresentativeOnScreenAndRoutinesNotYetThereSaySo)
{
    modulo->SelecionaClientes(7, {});
    {
        kv::ModalScript script;
        script.result(1);
        // A name of only spaces counts as no representative chosen.
        modulo->Exporta(&modulo->QueryCli, QStringLiteral("  "));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoMensagem(script.shown()[0].text), "Selecione o RCA e depois clique em exportar novamente.");
    }
    {
        // The grid by reason before any selection: nothing to export.
        kv::ModalScript script;
        script.result(1);
        modulo->Exporta(&modulo->QueryDevMot, QStringLiteral("ANA VENDAS"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoMensagem(script.shown()[0].text), "Não há o que ser Exportado!");
    }

    // Without the receivables' interest function and view the statements
    // that need them say so.
    tdb.exec("drop function f_calc_juros(integer, date, numeric, text); drop view sd.vw_creceb");
    try {
        // The failure carries the name of the missing routine, not a database error.
        modulo->SelecionaTitulos(7, {});
        ADD_FAILURE() << "selected without f_calc_juros";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), kv::RotinaIndisponivel("f_calc_juros"));
    }
    try {
        modulo->SelecionaCarteira(7, {});
        ADD_FAILURE() << "selected without sd.vw_creceb";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), kv::RotinaIndisponivel("sd.vw_creceb"));
    }
}

TEST_F(ExtratosRCA, TheReceivablesUnderTheRepresentativeFollowTheSituationAndTheCustomer)
{
    // Over the receivables view of the database (the company charges no
    // interest).
    tdb.exec(kCarteira);
    // Each case gives the situation, the typed customer, the expected values in list order and the
    // summary.
    const struct {
        int situacao;
        const char *cliente, *valores, *resumo;
    } casos[] = {
        {0, "", "40;60", "Qt.Títulos: 2              Total: 100,00"},
        {1, "", "40", "Qt.Títulos: 1              Total: 40,00"},
        {2, "", "60", "Qt.Títulos: 1              Total: 60,00"},
        {1, "800", "25;100", "Qt.Títulos: 2              Total: 125,00"},
    };
    for (const auto &c : casos) {
        TDMRCA::FiltroCarteira f;
        f.situacao = c.situacao;
        f.cliente = QString::fromLatin1(c.cliente);
        // Order 2 lists by value, as 25 before 100 shows.
        f.ordem = 2;
        modulo->SelecionaCarteira(7, f);
        // With no customer typed, the debtor is representative 7 himself, which matches the two
        // added titles 6 and 7. Customer 800 brings titles 1 (100) and 3 (25), not the 'EX' title
        // 4.
        EXPECT_EQ(coluna(modulo->QCart, "creceb_vl"), c.valores) << c.situacao << c.cliente;
        // Here the count in the summary is not padded to two digits, unlike the titles tab.
        EXPECT_EQ(modulo->TotaisCarteira.resumo, QString::fromUtf8(c.resumo));
    }
}

TEST_F(ExtratosRCA, EachListingPrintsTheGridsRowsWithTheRepresentativeAndTotals)
{
    TDMRCA::FiltroNotas notas;
    notas.percentualDesconto = QStringLiteral("10");
    modulo->SelecionaClientes(7, {});
    modulo->SelecionaTitulos(7, {});
    modulo->SelecionaDevolucoes(7, {});
    modulo->SelecionaTrocas(7, notas);
    modulo->SelecionaBonificacoes(7, {});
    tdb.exec(kCarteira);
    // The receivables rows are added before this selection only, so the other selections read the
    // fixture alone.
    modulo->SelecionaCarteira(7, {});
    // Records every report run with the text it would print, for Faltam to search.
    kv::test::ImpressaoRave impressao;
    using L = TDMRCA::Listagem;
    const struct {
        L listagem;
        const char *arquivo;
        QStringList esperados;
    } casos[] = {
        {L::Clientes, "RCARelCli.RAV", {"Carteira de Clientes", "ALFA MERCADO", "BETA MERCADO", "NORTE"}},
        {L::Titulos, "RCARelTitAb.RAV", {"Títulos em Aberto", "10/01/2024", "ALFA MERCADO", "100,00", "1111", "150,5"}},
        {L::TitulosResumido, "RCARelTitAbRes.RAV", {"Títulos em Aberto - Resumo", "BETA MERCADO", "50,50", "150,5"}},
        {L::TitulosCobranca, "RCARelTitAbCob.RAV", {"Títulos por Tipo de Cobrança", "BOLETO", "150,50", "25,00"}},
        {L::Devolucoes, "RCARelNFDev.RAV", {"Devoluções", "501", "ALFA MERCADO", "42,25"}},
        {L::Trocas, "RCARelTrocas.RAV", {"Trocas", "601", "BETA MERCADO", "1.000,00", "10,00", "900,00"}},
        {L::Carteira, "RCARelCobCart.RAV", {"Cobrança em Carteira", "ANA VENDAS", "CHEQUE", "40,00", "100,00"}},
        {L::Bonificacoes, "RCARelBon.RAV", {"Bonificações", "701", "ALFA MERCADO", "200,00"}},
    };
    const TDMRCA::Vendedor ana{QStringLiteral("ANA VENDAS"), QStringLiteral("7"), QStringLiteral("99998888")};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.arquivo);
        modulo->Imprime(c.listagem, ana);
        EXPECT_EQ(impressao.impressoes.last().arquivo, c.arquivo);
        // Faltam returns the expected texts missing from the last print. Besides each case's own
        // texts, every listing must show the city heading and the phone.
        EXPECT_EQ(impressao.Faltam(c.esperados + QStringList{"SAO PAULO, ", "99998888"}), QStringList{});
    }
    // One print per listing, so no Imprime ran twice or was skipped.
    EXPECT_EQ(impressao.impressoes.size(), 8);
}

} // namespace
