// The server functions and views the finance screens call, in the call
// forms the screens use: a scalar in a select list, a row source in FROM,
// joined by register, read by name and by position; the balance and the
// interest against hand computations; the title treatment from two
// workstations at once.

#include "core/SqlHelpers.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct FuncoesCaixa : ::testing::Test, kv::test::BancoCaixa {
    TQuery q;

    // q is bound to db once and reused by linhas, so each call closes and replaces the previous
    // result set.
    FuncoesCaixa() { q.SetDatabase(&db); }
    // The rows of the statement, each as its columns (read by name) joined
    // by ':', rows joined by ' '.
    QString linhas(const QString &sql, const QVariantList &valores, const QStringList &colunas)
    {
        // The values fill the statement's numbered placeholders before it opens.
        kv::AbreComValores(q, sql, valores);
        QStringList l;
        // Walks from First until Eof, so a statement with no rows gives an empty string.
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (const QString &coluna : colunas)
                c << q.FieldByName(coluna)->AsString();
            l << c.join(QLatin1Char(':'));
        }
        return l.join(QLatin1Char(' '));
    }
};

TEST_F(FuncoesCaixa, PreviousBalanceOfEachRegisterCountsByTheAccountsPurpose)
{
    // Movimento takes the movement code, register, type, management account, value and date; 508
    // and 600 pass further arguments.
    Movimento(500, 1, "BR", 1, "100", "2026-03-01");
    Movimento(501, 1, "BP", 2, "30", "2026-03-02");
    Movimento(502, 1, "TR", 3, "5", "2026-03-03");
    Movimento(503, 1, "TR", 4, "7.25", "2026-03-03");
    Movimento(504, 1, "BR", 1, "1000", "2026-03-05");  // on the day itself
    Movimento(505, 1, "BR", 1, "50", "2026-03-01");    // reversed below
    Movimento(506, 1, "BR", 0, "60", "2026-03-01");    // no management account: out, by its direction
    Movimento(507, 2, "BP", 2, "20", "2026-02-28");
    Movimento(508, 3, "BR", 1, "9", "2026-03-01", 20);
    // The account decides the sign, not the movement's own direction.
    ReescreveHistorico("update cxmv set cxmvsta = 'X' where cxmvcod = 505; update cxmv set cxmvtipo = 'C' where cxmvcod = 501");
    // The balance counts only movements before this day, so 504's 1000 dated 5 March stays out.
    const QVariantList dia{QDate(2026, 3, 5)};
    // By hand: register 1 = 100 - 30 + 5 - 7.25 - 60; register 2 = -20;
    // register 3 = 9: as the closing and the statement count them.
    EXPECT_EQ(linhas("select cxcod, fretsaldovlsaldo from cx join f_retornar_saldo_anterior(:1) on cxcod = "
                     "fretsaldocxcod where fretsaldovlsaldo <> 0 order by cxcod",
                     dia, {"cxcod", "fretsaldovlsaldo"}),
              "1:7,75 2:-20 3:9");
    // Register 4 has no movement at all, to check what the function gives a register it has no
    // rows for.
    tdb.exec("insert into cx (cxempparcod, cxcod, cxdes) values (10, 4, 'SEM MOVIMENTO')");
    // The left join keeps register 4, and the expected text asks for a zero balance, not an empty
    // one.
    EXPECT_EQ(linhas("select cxcod, fretsaldovlsaldo from cx left join f_retornar_saldo_anterior(:0) on "
                     "cxcod=fretsaldocxcod where cxcod = 4",
                     dia, {"cxcod", "fretsaldovlsaldo"}),
              "4:0");
    // The sum over every register is 7.75 - 20 + 9 = -3.25; read through QVariant::toString it
    // carries a point, not the comma linhas shows.
    EXPECT_EQ(RetornaValor("select sum(fretsaldovlsaldo) from f_retornar_saldo_anterior(:0)", dia).toString(),
              "-3.25");
    // The cash flow's call for the month's opening.
    EXPECT_NO_THROW(RetornaValor("select sum(fretsaldovlsaldo) from "
                                 "f_retornar_saldo_anterior(DATE(date_trunc('month',now())))"));
}

TEST_F(FuncoesCaixa, InterestRunsFromTheDueDateAtTheCompanysMonthlyRateWithTheFineOnce)
{
    // Company 10 gets a monthly rate of 3 and a fine of 2; company 20 has no conf row, which the
    // last case relies on.
    tdb.exec("insert into conf (confempparcod, conf_tx_juros, conf_mora) values (10, 3, 2)");
    // Each case is one call: company, due date, payment date, value, 'J' for the interest alone or
    // 'M' for the amount, and the expected interest and fine as text.
    const struct {
        int empresa;
        const char *vencimento, *pagamento, *valor, *tipo;
        const char *juros, *multa;
    } casos[] = {
        {10, "2026-03-10", "2026-03-05", "1000", "J", "0", "0"},       // before the due date
        {10, "2026-03-10", "2026-03-10", "1000", "J", "0", "0"},       // on it
        {10, "2026-03-10", "2026-03-20", "1000", "J", "10", "20"},  // 1000 x 3% / 30 x 10 days
        {10, "2026-03-10", "2026-03-20", "1000", "M", "1010", "20"},
        {10, "2026-03-10", "2026-03-11", "25", "J", "0.02", "0.5"},   // 0.025: halves to even
        {10, "2026-03-10", "2026-03-11", "35", "J", "0.04", "0.7"},   // 0.035
        {20, "2026-03-10", "2026-03-20", "1000", "J", "0", "0"},       // a company without rates
    };
    // Worked case: 1000 at 3% a month is 1 a day over 30 days, times 10 late days = 10; the fine
    // is 2% of 1000 = 20 whatever the delay, and 'M' adds only the interest (1010), not the fine.
    for (const auto &c : casos) {
        // Labels any failing expectation with the case it came from, since all cases share the two
        // checks.
        SCOPED_TRACE(std::to_string(c.empresa) + " " + c.pagamento + " " + c.valor + " " + c.tipo);
        // Date and value go in as text and are cast in the statement, matching the typed signature
        // the settlement calls.
        const QVariantList argumentos{c.empresa, QString::fromLatin1(c.vencimento), QString::fromLatin1(c.valor),
                                      QString::fromLatin1(c.tipo), QString::fromLatin1(c.pagamento)};
        // The settlement's form, by position.
        const QVariantList linha =
            RetornaValor("select fcalcjurosvljuros, coalesce(fcalcjurosvlmora,0) from f_calc_juros(:0,cast(:1 as "
                         "date),cast(:2 as numeric),:3,cast(:4 as date))",
                         argumentos)
                .toList();
        // The columns are read by position; coalesce turns an absent fine into 0, as for company
        // 20.
        EXPECT_EQ(linha.value(0).toString(), c.juros);
        EXPECT_EQ(linha.value(1).toString(), c.multa);
    }

    // Up to today, as a scalar of each document, and as a row in the list.
    tdb.exec("insert into doc (docempparcod, doccod, doctipo, docsta, docv, docdvenc, docdpag) values "
             "(10, 1, 'CRC', 'LA', 1000, current_date - 10, null), (10, 2, 'CRC', 'BA', 1000, current_date - 10, "
             "current_date - 5), (10, 3, 'CRC', 'LA', 1000, current_date + 1, null)");
    // Document 1 is 10 days late: 10 interest, 1010 amount, 20 fine, and with no payment date the
    // last column also runs to today. Document 2 was paid 5 days late, so only the form given
    // docdpag stops there: 1000 + 5 = 1005. Document 3 is due tomorrow: nothing added. The
    // four-argument form serves as a scalar; the five-argument form is a row whose field is picked
    // by name.
    EXPECT_EQ(linhas("select doccod, f_calc_juros(docempparcod,docdvenc,docv,'J') as juros, "
                     "f_calc_juros(docempparcod,docdvenc,docv,'M') as montante, "
                     "(f_calc_juros(docempparcod,docdvenc,docv,'J','now()')).fcalcjurosvlmora as mora, "
                     "(f_calc_juros(docempparcod,docdvenc,docv,'M',cast(docdpag as date))).fcalcjurosvljuros as "
                     "valorfinal_calculado from doc order by doccod",
                     {}, {"doccod", "juros", "montante", "mora", "valorfinal_calculado"}),
              "1:10:1010:20:1010 2:10:1010:20:1005 3:0:1000:0:1000");
}

TEST_F(FuncoesCaixa, MonthBoundsCleanTextsAndTheViewsColumns)
{
    // February 2024 ends on the 29th because 2024 is a leap year; December checks the last month
    // of the year.
    for (const auto &[dia, inicio, fim] :
         {std::tuple{QDate(2024, 2, 15), "2024-02-01", "2024-02-29"}, {QDate(2026, 12, 31), "2026-12-01", "2026-12-31"}}) {
        // Read by name through AsString the dates arrive as dd/MM/yyyy, so the ISO expectations
        // are reformatted before comparing.
        EXPECT_EQ(linhas("select fdtprimeirodiames, fdtultimodiames from f_data(:0)", {dia},
                         {"fdtprimeirodiames", "fdtultimodiames"}),
                  QDate::fromString(QLatin1String(inicio), Qt::ISODate).toString("dd/MM/yyyy") + ":"
                      + QDate::fromString(QLatin1String(fim), Qt::ISODate).toString("dd/MM/yyyy"));
        // The same row read through select * by position must give the first day then the last day
        // as dates.
        const QVariantList linha = RetornaValor("select * from f_data(:0)", QVariantList{dia}).toList();
        EXPECT_EQ(linha.value(0).toDate().toString(Qt::ISODate), inicio);
        EXPECT_EQ(linha.value(1).toDate().toString(Qt::ISODate), fim);
    }
    // For today's month only the order of the two bounds is checked, since the values move with
    // the clock.
    EXPECT_EQ(RetornaValor("select fdtultimodiames >= fdtprimeirodiames from f_data(DATE(now()))").toBool(), true);

    // Bank-statement lines as the reconciliation reads them.
    tdb.exec(QStringLiteral("insert into cxmvofx (cxmvofxcod, cxmvofxempparcod, cxmvofxcxcod, cxmvofxmemo) values "
                            "(1, 10, 2, E'PAG*BOLETO\\t\\u0001000123  '), (2, 10, 2, 'TED JOÃO Nº 5'), "
                            "(3, 10, 2, E' \\r\\n ')"));
    // Memo 1's tab turns into one space, its control character and trailing spaces go; memo 2's
    // accents and symbols stay; memo 3 holds only whitespace and comes back empty.
    EXPECT_EQ(linhas("select cxmvofxcod, limpastring(cxmvofxmemo) as cxmvofxmemo from cxmvofx order by cxmvofxcod", {},
                     {"cxmvofxcod", "cxmvofxmemo"}),
              QStringLiteral("1:PAG*BOLETO 000123 2:TED JOÃO Nº 5 3:"));

    // One movement in effect of register 2 on 25/03, with its document.
    tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BO');"
             "insert into doc (docempparcod, doccod, doctipo, docsta, docv, docdvenc, docdemi, doctccod, docparc, "
             "doc_notafiscal, docdevparcod) values (10, 9, 'CRC', 'BA', 80, '2026-03-20', '2026-03-01', 1, '1/2', "
             "'501', 101)");
    // Movement 600 carries document 9, so the views can show its number, instalment and partner;
    // 601 has no document.
    Movimento(600, 2, "BR", 1, "80", "2026-03-25", 10, 9);
    // Both movements are on register 2 the same day: the day's closing is 80 in, 30 out, 50 net.
    Movimento(601, 2, "BP", 2, "30", "2026-03-25");
    // The closing view joins each movement by day and register, so both rows repeat 50, 80 and 30.
    // Without a document, 601's number falls back to DOC601 and its instalment and partner are
    // empty.
    EXPECT_EQ(linhas("select d.caixa,d.caixa_id,d.filial_id,d.id,d.vl,d.vlnat,d.dtconc,d.dtlan,d.tipocobranca,"
                     "d.cobranca_id,d.parc,d.numdocumento,d.parceiro_id,d.parceiro,d.conta_id,d.conta,d.conta_codigo,"
                     "d.conta_dvenc,d.conta_dtemi,d.conta_contabil,d.natureza,d.cc_id,d.cc,d.observacao,d.funcionario,"
                     "d.tipo_movimento,d.checkdt,d.chack_funcionario_id,fech.vlmov,fech.vlentrada,fech.vlsaida,"
                     "fech.cliente_id,fech.filial,fech.fantasiafilial from sd.vw_cxmv_dados d join sd.vw_fech_caixa "
                     "fech on fech.dtmov = d.dtconc and fech.caixa_id = d.caixa_id where cast(d.dtconc as date) "
                     "between :0 and :1 order by d.id",
                     {QDate(2026, 3, 25), QDate(2026, 3, 25)},
                     {"id", "vlnat", "natureza", "numdocumento", "parc", "parceiro", "vlmov", "vlentrada", "vlsaida"}),
              "600:80:CREDITO:501:1/2:ANA SOUZA:50:80:30 601:-30:DEBITO:DOC601:::50:80:30");
    // The document type BO comes through document 9's charge type, so 601 has none; the
    // description follows the movement type, BR or BP.
    EXPECT_EQ(linhas("select cxmv_cx_des,cxmv_cx_cod,cxmv_cod,cxmv_vl,cxmv_vlnat,cxmv_dtconc,cxmv_emp_cod,cxmv_dtlan,"
                     "cxmv_tc_tdoc,cxmv_tc_cod,cxmv_parc,cxmv_numdoc,cxmv_par_cod,cxmv_par_des,cxmv_grupoconta_cod,"
                     "cxmv_grupoconta_des,cxmv_conta_cod,cxmv_conta_des,cxmv_cc_cod,cxmv_cc_desc,cxmv_natureza,"
                     "cxmv_obs,cxmv_fun_des,cxmv_tcxmv_desc,cxmv_tipo,cxmv_checkdt,cxmv_check_par_cod,cxmvsta,"
                     "cxmv_cx_conta_contabil,cxmv_doc_cod from sd.vw_cxmv where cxmv_dtconc between :1 and :2 "
                     "order by cxmv_cod",
                     {QDate(2026, 3, 25), QDate(2026, 3, 25)},
                     {"cxmv_cod", "cxmv_grupoconta_des", "cxmv_tc_tdoc", "cxmv_tcxmv_desc"}),
              "600:OPERACIONAL:BO:BAIXA DE CONTAS A RECEBER 601:OPERACIONAL::BAIXA DE CONTAS A PAGAR");
    // Ordering by value puts the 30 out before the 80 in; each movement's side and description
    // follow its account.
    EXPECT_EQ(linhas("select dt, tipo, descricao, vl from sd.vw_fluxo_caixa where dt = :0 order by vl", {QDate(2026, 3, 25)},
                     {"tipo", "descricao", "vl"}),
              "SAIDA:ALUGUEL:30 ENTRADA:VENDAS:80");
    // Only checks that the three columns can be selected and that the row count matches the fixed
    // figure.
    EXPECT_EQ(RetornaValor("select count(*) from (select ano, mescod, mesdes from vw_folhasdisponiveis) f").toInt(), 42);

    // The receivables view: one document and one instalment without one.
    tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod) values (10, 70, 'CRC', 101, 101);"
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgsta, cprpgtccod) "
             "values (10, 70, 1, '2026-04-10', 40, 'A', 1), (10, 70, 2, '2026-05-10', 40, 'E', 1)");
    // Document 9 (status BA) shows as EFETIVADO with its own instalment text 1/2; instalment 1 of
    // title 70 (status A) shows as TRANSITO with its code as instalment. Instalment 2 (status E)
    // must not appear. f_atraso only has to run; its column is not compared.
    EXPECT_EQ(linhas("select creceb_emp_cod,creceb_cod,creceb_dev_cod,creceb_parc,creceb_nfnum,creceb_bai_dt,"
                     "creceb_situacao,creceb_docnum,creceb_dtemi,creceb_dtlan,creceb_dtvenc,creceb_dtpag,creceb_tc_tdoc,"
                     "creceb_vl,creceb_atraso,creceb_vlcomdesc,creceb_vlprinc,creceb_vljuros,creceb_vlmulta,"
                     "creceb_vlatual,creceb_ban_des,creceb_cheq_agencia,creceb_cheq_contacorr,creceb_nossonum,"
                     "creceb_tcban_cod,creceb_tcban_des,creceb_vlprotesto,creceb_orgaoprotesto,creceb_avalista,"
                     "creceb_obs,creceb_sta,creceb_tc_cod,creceb_tc_des,creceb_dtbai,creceb_tipo,"
                     "f_atraso(creceb_dtbai,creceb_dtvenc,creceb_dtpag) as atraso from sd.vw_creceb where "
                     "creceb_emp_cod=:0 and creceb_dev_cod=:1 order by creceb_cod",
                     {10, 101}, {"creceb_cod", "creceb_situacao", "creceb_sta", "creceb_parc", "creceb_vl", "creceb_tc_des"}),
              "9:EFETIVADO:BA:1/2:80:BOLETO 70:TRANSITO:A:1:40:BOLETO");
}

TEST_F(FuncoesCaixa, ATitleIsAuthorisedOnceNoInstalmentWaitsAlsoFromTwoWorkstationsAtOnce)
{
    // Title 80 has instalments 1 and 2 pending and 3 in 'D'; cde ties 901 to instalment 1 and 902
    // to instalment 2. The deletes let the text run again to reset the state.
    const QString titulo = QStringLiteral(
        "delete from cde; delete from cprpg; delete from cpr;"
        "insert into cpr (cprempparcod, cprcod, cprtipo, cprsta) values (10, 80, 'CPF', 'P');"
        "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta) values "
        "(10, 80, 1, 50, 'P'), (10, 80, 2, 50, 'P'), (10, 80, 3, 50, 'D');"
        "insert into cde values (10, 80, 1, 901), (10, 80, 2, 902)");
    // Gives the title's status, a space, then each instalment's status in code order, e.g. "P
    // EPD".
    const auto situacao = [this] {
        return noBanco("select (select cprsta from cpr) || ' ' || string_agg(cprpgsta, '' order by cprpgcod) from cprpg");
    };
    tdb.exec(titulo);
    // Treating 901 marks instalment 1 as E; the title stays P while instalment 2 is still pending.
    ExecutaSQL("select * from f_tratar_cpr(:0)", 901);
    EXPECT_EQ(situacao(), "P EPD");
    // Once 902 marks instalment 2, no instalment is pending and the title becomes A; instalment
    // 3's 'D' does not hold it back.
    ExecutaSQL("select * from f_tratar_cpr(:0)", 902);
    EXPECT_EQ(situacao(), "A EED");

    // Workstation B approves one instalment and has not committed; A
    // approves the other, waits for B's lock on the title, then sees B's
    // instalment done and authorises the title.
    tdb.exec(titulo);
    // A second connection to the same test database plays workstation B, with its own transaction.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // ExecutaSQL runs on whatever vuzov points at, so B's call goes through estacaoB and vuzov
    // must be pointed back at db before A's call.
    vuzov = &estacaoB;
    ExecutaSQL("select * from f_tratar_cpr(:0)", 901);
    vuzov = &db;
    // B commits only after tdb sees a session waiting on a lock, so A's call at least starts while
    // B's change is uncommitted.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    db.StartTransaction();
    // A runs inside its own transaction and commits before the thread is joined.
    ExecutaSQL("select * from f_tratar_cpr(:0)", 902);
    db.Commit();
    terminaB.join();
    // The interleaved run must end in the same state as the serial one above.
    EXPECT_EQ(situacao(), "A EED");
}

} // namespace
