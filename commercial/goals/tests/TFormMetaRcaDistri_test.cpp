// The monthly seller goals by business line over May 2026 (a holiday on
// Friday the 1st: 20 working days, 25 with the Saturdays): the filters, the
// business lines of the configured kind, the spread of each line over the
// working days, saving again, a failure in the middle of a save, two
// workstations saving the same month at once, and the working days of
// another year.

#include "commercial/goals/TFormMetaRcaDistri.h"

#include "commercial/goals/MetaRcaDistri.h"
#include "commercial/goals/tests/ApoioMetas.h"
#include "core/ComponentesDiversos.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::test::TextoMensagem;

// Each test starts on distribution goals (conf_tipo_meta 2), with a distribution that has no
// supplier, the fixed holiday of 1 May, and the clock at 20 May 2026.
struct MetasPorNegocio : ::testing::Test, kv::test::BancoMetas {
    MetasPorNegocio()
    {
        tdb.exec(R"(insert into distri (distri_cod, distri_des) values (3, 'DISTRIBUICAO SEM FORNECEDOR');
                    update conf set conf_tipo_meta = 2;
                    insert into feriados (fer_id, fer_desc, fer_fixo, fer_dia, fer_mes) values
                      (1, 'DIA DO TRABALHO', 'S', '1', '5'))");
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-05-20 09:00:00"));
    }
    // Deletes the last screen opened. abre deletes the previous one before opening, so only one
    // screen exists at a time.
    ~MetasPorNegocio() override { delete FormMetaRcaDistri; }

    TFormMetaRcaDistri *abre()
    {
        // Deleting a null pointer does nothing, so the first call needs no check.
        delete FormMetaRcaDistri;
        kv::MostraTela(QStringLiteral("TFormMetaRcaDistri"));
        return FormMetaRcaDistri;
    }
    // The month chosen in the list, as the user chooses it.
    static void escolheMes(TFormMetaRcaDistri *f, int mes)
    {
        f->cbMes->SetItemIndex(mes);
        // OnChange is called explicitly after the index is set, and that call is what recounts the
        // working days, as the Saturday case shows.
        f->cbMes->OnChange(f->cbMes);
    }
    // The screen on May 2026 of seller 10, listed.
    TFormMetaRcaDistri *maio()
    {
        TFormMetaRcaDistri *f = abre();
        escolheMes(f, 5);
        f->EditRcaCod->SetText(QStringLiteral("10"));
        // The year is left as the screen opens it, 2026, as the filter test checks.
        f->tbSelecionarClick(nullptr);
        return f;
    }
    static void linha(TFormMetaRcaDistri *f, int codigo, std::initializer_list<std::pair<const char *, const char *>> v)
    {
        // Lines are found by codigo_mestre, the code of the distribution, department or company
        // listed.
        ASSERT_TRUE(f->QueryMetas.Locate(QStringLiteral("codigo_mestre"), codigo));
        f->QueryMetas.Edit();
        for (const auto &[campo, valor] : v)
            f->QueryMetas.FieldByName(QLatin1String(campo))->SetAsString(QString::fromUtf8(valor));
        f->QueryMetas.Post();
    }
    static QStringList grava(TFormMetaRcaDistri *f)
    {
        return kv::test::Mensagens([f] { f->tbGravarClick(nullptr); });
    }
    // The day rows of the line: count, first day, and the distinct figures
    // of the days (billing, kind, prize, mix, kind, prize) with their counts.
    QString dias(int mestre) const
    {
        // Reading "20 04 00:00 50.00/...x19 ; 50.01/...x1": 20 day rows, the first on the 4th at
        // midnight, 19 days with one set of figures and 1 day with another. An empty kind shows as
        // nothing between two slashes.
        return noBanco(QStringLiteral(
                           "select count(*) || ' ' || coalesce(to_char(min(md_data), 'DD HH24:MI'), '-') || ' ' || "
                           "coalesce((select string_agg(f || 'x' || n, ' ; ' order by f) from (select f, count(*) as n "
                           "from (select concat_ws('/', md_fat_valor::numeric(14, 2), md_fat_tipo_premio::text, "
                           "md_fat_premio::numeric(14, 2), md_mix_valor::numeric(14, 2), md_mix_tipo_premio::text, "
                           "md_mix_premio::numeric(14, 2)) as f from meta_dia where md_rcaparcod = 10 and "
                           "md_mestre_cod = %1) d group by f) g), '') from meta_dia where md_rcaparcod = 10 and "
                           "md_mestre_cod = %1")
                           .arg(mestre));
    }
    QString mes(int mestre) const
    {
        // Returns the month row: kind of business line, month, year, working days, then the six
        // figures.
        return noBanco(QStringLiteral("select concat_ws('/', mrd_tipo_meta, mrd_mes, mrd_ano, mrd_qtde_diasuteis, "
                                      "mrd_fat_valor::numeric(14, 2), mrd_fat_tipo_premio::text, "
                                      "mrd_fat_premio::numeric(14, 2), mrd_mix_valor::numeric(14, 2), "
                                      "mrd_mix_tipo_premio::text, mrd_mix_premio::numeric(14, 2)) "
                                      "from metarcadistri where mrd_rcaparcod = 10 and mrd_mestre_cod = %1")
                           .arg(mestre));
    }
};

TEST_F(MetasPorNegocio, TheFiltersAreCheckedInOrderAndNothingIsListedMeanwhile)
{
    struct Caso {
        const char *ano;
        int mes;
        const char *rca;
        const char *mensagem;
    } casos[] = {
        {"", 0, "", "Insira um Ano válido."},
        {"0", 5, "10", "Insira um Ano válido."},
        {"2026", 0, "", "Selecione um Mês válido."},
        {"2026", 5, "", "Selecione um R.C.A. válido."},
    };
    TFormMetaRcaDistri *f = abre();
    EXPECT_EQ(f->EditAno->Text(), "2026");
    // Each case sets year, month and seller together. The second case fails on the year although
    // month and seller are valid, so the year is checked first.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        f->EditAno->SetText(QString::fromLatin1(c.ano));
        escolheMes(f, c.mes);
        f->EditRcaCod->SetText(QString::fromLatin1(c.rca));
        kv::ModalScript script;
        // Scripts each message box to close with result 1.
        script.result(1);
        f->tbSelecionarClick(nullptr);
        EXPECT_EQ(TextoMensagem(script.last().text), c.mensagem);
        // After a refused filter the list stays closed and editing stays unavailable.
        EXPECT_FALSE(f->QueryMetas.Active());
        EXPECT_FALSE(f->tbAlterar->isEnabled());
    }
}

TEST_F(MetasPorNegocio, EachLineIsSpreadOverTheWorkingDaysOfTheMonth)
{
    TFormMetaRcaDistri *f = maio();
    // May 2026 has 21 weekdays, and the holiday on Friday the 1st leaves 20.
    EXPECT_EQ(f->EditDiasUteis->Text(), "20");
    // The distributions that have a supplier.
    ASSERT_EQ(f->QueryMetas.RecordCount(), 2);
    EXPECT_TRUE(f->tbAlterar->isEnabled());
    f->tbAlterarClick(nullptr);
    ASSERT_TRUE(f->EmEdicao());
    // Editing locks the month list.
    EXPECT_FALSE(f->cbMes->isEnabled());
    linha(f, 1, {{"mrd_fat_valor", "1000,01"}, {"fat_tipo_premio_des", "Valor"}, {"mrd_fat_premio", "440"},
                 {"mrd_mix_valor", "100"}, {"mix_tipo_premio_des", "Percentual"}, {"mrd_mix_premio", "2"}});
    EXPECT_EQ(grava(f), QStringList());
    EXPECT_FALSE(f->EmEdicao());
    // The month row keeps the totals as typed, with the descriptions Valor and Percentual stored
    // as V and P.
    EXPECT_EQ(mes(1), "2/5/2026/20/1000.01/V/440.00/100.00/P/2.00");
    // The first working day takes the cent the division leaves over.
    EXPECT_EQ(dias(1), "20 04 00:00 50.00/V/22.00/5.00/P/2.00x19 ; 50.01/V/22.00/5.00/P/2.00x1");
    // 1000.01 / 20 = 50.0005, so nineteen days get 50.00 and Monday the 4th gets 50.01. The value
    // prize of 440 becomes 22.00 a day and the mix of 100 becomes 5.00, while the percentage prize
    // stays 2.00 every day.
    EXPECT_EQ(noBanco("select md_fat_valor from meta_dia where md_mestre_cod = 1 and md_data = '2026-05-04'"), "50.01");
    // A line left blank is written with figures 0 and no prize kinds.
    EXPECT_EQ(mes(2), "2/5/2026/20/0.00//0.00/0.00//0.00");
    EXPECT_EQ(dias(2), "20 04 00:00 0.00//0.00/0.00//0.00x20");
    // The list shows the month as stored.
    ASSERT_TRUE(f->QueryMetas.Locate(QStringLiteral("codigo_mestre"), 1));
    EXPECT_EQ(f->QueryMetas.FieldByName(QStringLiteral("mix_tipo_premio_des"))->AsString(), "Percentual");

    // Saturdays worked: saving again replaces the month's rows of each line.
    tdb.exec("update conf set conf_trab_sabado = 'S'");
    // Choosing another month and back recounts the working days under the new configuration: the
    // five Saturdays of May raise 20 to 25.
    escolheMes(f, 0);
    escolheMes(f, 5);
    EXPECT_EQ(f->EditDiasUteis->Text(), "25");
    f->tbSelecionarClick(nullptr);
    f->tbAlterarClick(nullptr);
    linha(f, 1, {{"mrd_fat_valor", "2500"}});
    EXPECT_EQ(grava(f), QStringList());
    EXPECT_EQ(mes(1), "2/5/2026/25/2500.00/V/440.00/100.00/P/2.00");
    // Traced: 2500/25 = 100.00, 440/25 = 17.60, 100/25 = 4.00, and the percentage stays 2.00. The
    // first day is now Saturday the 2nd.
    EXPECT_EQ(dias(1), "25 02 00:00 100.00/V/17.60/4.00/P/2.00x25");
    // Two lines of 25 days each, so the earlier 20-day rows were replaced rather than added to.
    EXPECT_EQ(noBanco("select count(*) from meta_dia"), "50");
}

// The month of a line is replaced within its own kind of business line: a
// department saved for the seller leaves the daily goals of the
// distribution with the same code, written under the other kind, as they
// were (a company that changes its kind, or another company of the seller).
TEST_F(MetasPorNegocio, SavingOneKindOfBusinessLineLeavesTheOtherKindsDays)
{
    TFormMetaRcaDistri *f = maio();
    f->tbAlterarClick(nullptr);
    linha(f, 1, {{"mrd_fat_valor", "2000"}});
    EXPECT_EQ(grava(f), QStringList());
    tdb.exec("insert into depp (deppcod, deppdes) values (1, 'ALIMENTOS')");
    // Kind 1 lists departments, and department 1 shares code 1 with the distribution saved above.
    tdb.exec("update conf set conf_tipo_meta = 1");
    f = maio();
    f->tbAlterarClick(nullptr);
    linha(f, 1, {{"mrd_fat_valor", "400"}});
    EXPECT_EQ(grava(f), QStringList());
    // Kind 1 holds 20 days summing 400, while kind 2 still holds its 20 days summing 2000.
    EXPECT_EQ(noBanco("select string_agg(md_tipo_meta || ':' || n || ':' || t, ',' order by md_tipo_meta) from "
                      "(select md_tipo_meta, count(*) as n, sum(md_fat_valor)::numeric(14, 2) as t from meta_dia "
                      "where md_rcaparcod = 10 and md_mestre_cod = 1 group by md_tipo_meta) d"),
              "1:20:400.00,2:20:2000.00");
}

TEST_F(MetasPorNegocio, AFailureInTheMiddleOfASaveLeavesTheMonthAsItWas)
{
    TFormMetaRcaDistri *f = maio();
    f->tbAlterarClick(nullptr);
    linha(f, 1, {{"mrd_fat_valor", "200"}});
    linha(f, 2, {{"mrd_fat_valor", "400"}});
    ASSERT_EQ(grava(f), QStringList());
    tdb.exec(R"(create function recusa_dia() returns trigger language plpgsql as $$
                begin if new.md_mestre_cod = 2 then raise exception 'dia bloqueado'; end if; return new; end $$;
                create trigger recusa_dia before insert on meta_dia for each row execute function recusa_dia())");
    f->tbAlterarClick(nullptr);
    linha(f, 1, {{"mrd_fat_valor", "300"}});
    linha(f, 2, {{"mrd_fat_valor", "600"}});
    // The database's exception text reaches the user as the only message.
    EXPECT_EQ(grava(f), QStringList{QStringLiteral("dia bloqueado")});
    EXPECT_TRUE(f->EmEdicao());
    EXPECT_EQ(f->QueryMetas.FieldByName(QStringLiteral("mrd_fat_valor"))->AsInteger(), 600);
    EXPECT_EQ(mes(1).section('/', 4, 4) + " " + mes(2).section('/', 4, 4), "200.00 400.00");
    EXPECT_EQ(dias(1), "20 04 00:00 10.00//0.00/0.00//0.00x20");
    EXPECT_EQ(dias(2), "20 04 00:00 20.00//0.00/0.00//0.00x20");
}

TEST_F(MetasPorNegocio, TwoWorkstationsSavingTheMonthAtOnceLeaveTheLaterOnesRowsOnly)
{
    TFormMetaRcaDistri *f = maio();
    f->tbAlterarClick(nullptr);
    linha(f, 1, {{"mrd_fat_valor", "2000"}});
    // Workstation B is saving the same month with other figures and has
    // not committed yet.
    TDatabase estacaoB;
    // A second connection to the same database plays the other workstation.
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // B takes the month's lock first and writes 999 for the month and 9 per day, without
    // committing.
    estacaoB.Execute(kv::SqlTravaMesMeta(1, 2026, 5));
    estacaoB.Execute(QStringLiteral(
        "insert into metarcadistri (mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, mrd_mes, mrd_ano, "
        "mrd_qtde_diasuteis, mrd_fat_valor, mrd_empparcod) values (10, 1, 2, 5, 2026, 20, 999, 1); "
        "insert into meta_dia (md_rcaparcod, md_mestre_cod, md_tipo_meta, md_data, md_fat_valor, md_empparcod) "
        "select 10, 1, 2, d, 9, 1 from generate_series(timestamp '2026-05-04', '2026-05-29', interval '1 day') d "
        "where extract(dow from d) between 1 and 5"));
    // The thread lets B commit only once this connection is waiting on a lock, so the save below
    // is already blocked on B when B commits.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QStringList mensagens = grava(f);
    // Joined before the checks, so B has committed whatever the save's outcome.
    terminaB.join();
    EXPECT_EQ(mensagens, QStringList());
    EXPECT_EQ(mes(1).section('/', 4, 4), "2000.00");
    // 20 rows of 100.00 (2000 over 20): B's rows of 9 were replaced, not added to.
    EXPECT_EQ(dias(1), "20 04 00:00 100.00//0.00/0.00//0.00x20");
}

// Two companies of one seller, both configured by distribution: each saves
// its own May for the same line, and each keeps and is shown its own.
TEST_F(MetasPorNegocio, TwoCompaniesOfOneSellerEachKeepTheirOwnMonth)
{
    const struct {
        int empresa;
        const char *valor;
    } empresas[] = {{1, "2000"}, {2, "500"}};
    for (const auto &e : empresas) {
        // CodigoEmpresa selects the company the screen lists and saves for.
        CodigoEmpresa = e.empresa;
        TFormMetaRcaDistri *f = maio();
        f->tbAlterarClick(nullptr);
        linha(f, 1, {{"mrd_fat_valor", e.valor}, {"mrd_fat_premio", "40"}});
        ASSERT_EQ(grava(f), QStringList()) << e.empresa;
    }
    for (const auto &e : empresas) {
        SCOPED_TRACE(e.empresa);
        CodigoEmpresa = e.empresa;
        TFormMetaRcaDistri *f = maio();
        ASSERT_TRUE(f->QueryMetas.Locate(QStringLiteral("codigo_mestre"), 1));
        EXPECT_EQ(f->QueryMetas.FieldByName(QStringLiteral("mrd_fat_valor"))->AsInteger(), QString(e.valor).toInt());
        // Each company's month and its 20 days add up to its own value, and the prize of 40 spread
        // over the days adds back to 40.
        EXPECT_EQ(noBanco(QStringLiteral("select mrd_fat_valor::numeric(14, 2) || ' ' || "
                                         "(select count(*) || ' ' || sum(md_fat_valor)::numeric(14, 2) || ' ' || "
                                         "sum(md_fat_premio)::numeric(14, 2) from meta_dia where md_empparcod = %1 "
                                         "and md_rcaparcod = 10 and md_mestre_cod = 1) from metarcadistri "
                                         "where mrd_empparcod = %1 and mrd_rcaparcod = 10 and mrd_mestre_cod = 1")
                              .arg(e.empresa)),
                  QStringLiteral("%1.00 20 %1.00 40.00").arg(e.valor));
    }
    // Leaves the company at 1 for the tests that run afterwards.
    CodigoEmpresa = 1;
}

// A database that kept the month once for every company: each company is
// given the months and days it was shown until then, and then saves its own.
TEST_F(MetasPorNegocio, GoalsKeptWithoutTheirCompanyGoToEachCompany)
{
    // Both tables are rebuilt without their company columns and hold one month of 800 with 20 days
    // of 40.
    tdb.exec(R"(alter table metarcadistri drop column mrd_empparcod;
                alter table meta_dia drop column md_empparcod;
                alter table metarcadistri add primary key (mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, mrd_mes, mrd_ano);
                insert into metarcadistri values (10, 1, 2, 5, 2026, 20, 800, 'V', 40, 0, '', 0);
                insert into meta_dia (md_rcaparcod, md_mestre_cod, md_tipo_meta, md_data, md_fat_valor)
                  select 10, 1, 2, d, 40 from generate_series(timestamp '2026-05-04', '2026-05-29', interval '1 day') d
                  where extract(dow from d) between 1 and 5)");
    // The conversion gives the tables their company columns back and copies the month and its days
    // to each of the two companies: 2 month rows and 40 day rows.
    EXPECT_EQ(noBanco("select string_agg(tabela || ':' || linhas, ',' order by tabela) "
                      "from f_metas_negocio_por_empresa()"),
              "meta_dia:40,metarcadistri:2");
    CodigoEmpresa = 2;
    TFormMetaRcaDistri *f = maio();
    f->tbAlterarClick(nullptr);
    linha(f, 1, {{"mrd_fat_valor", "500"}});
    // Company 2 replaces only its own copy, while company 1 keeps 800, its days still summing to
    // 800.
    ASSERT_EQ(grava(f), QStringList());
    CodigoEmpresa = 1;
    EXPECT_EQ(noBanco("select string_agg(mrd_empparcod || ':' || mrd_fat_valor::numeric(14, 2) || ':' || "
                      "(select sum(md_fat_valor)::numeric(14, 2) from meta_dia where md_empparcod = mrd_empparcod and "
                      "md_mestre_cod = 1), ',' order by mrd_empparcod) from metarcadistri where mrd_mestre_cod = 1"),
              "1:800.00:800.00,2:500.00:500.00");
}

TEST_F(MetasPorNegocio, ChangingTheYearCountsTheWorkingDaysOfThatYear)
{
    TFormMetaRcaDistri *f = abre();
    // February 2026 has 20 weekdays.
    escolheMes(f, 2);
    EXPECT_EQ(f->EditDiasUteis->Text(), "20");
    // February 2028 has a 29th, a Tuesday.
    f->EditAno->SetText(QStringLiteral("2028"));
    // Typing the year alone recounts, with no new choice of month: 20 weekdays plus Tuesday the
    // 29th make 21.
    EXPECT_EQ(f->EditDiasUteis->Text(), "21");
    f->EditRcaCod->SetText(QStringLiteral("10"));
    f->tbSelecionarClick(nullptr);
    f->tbAlterarClick(nullptr);
    linha(f, 2, {{"mrd_mix_valor", "42"}});
    EXPECT_EQ(grava(f), QStringList());
    // The month and its days are saved under the typed year 2028, with 21 working days.
    EXPECT_EQ(mes(2).section('/', 0, 3), "2/2/2028/21");
    EXPECT_EQ(dias(2).section(' ', 0, 0), "21");
}

TEST_F(MetasPorNegocio, AnUnknownKindListsNothingAndEditingSaysSo)
{
    tdb.exec("update conf set conf_tipo_meta = 7");
    TFormMetaRcaDistri *f = maio();
    // The unknown kind leaves the list closed. Edit, pressed anyway, answers with the message
    // below and does not enter editing.
    EXPECT_FALSE(f->QueryMetas.Active());
    kv::ModalScript script;
    script.result(1);
    f->tbAlterarClick(nullptr);
    EXPECT_EQ(TextoMensagem(script.last().text), "Não foi encontrado nenhuma definição de negócio para as metas.");
    EXPECT_FALSE(f->EmEdicao());
}

TEST_F(MetasPorNegocio, TheOtherKindsListCompaniesOrDepartments)
{
    // Departments are inserted with code 4 before code 3.
    tdb.exec("insert into depp (deppcod, deppdes) values (4, 'HIGIENE'), (3, 'ALIMENTOS')");
    for (const auto &[tipo, esperado] : {std::pair{0, "EMPRESA DOIS,EMPRESA UM"}, std::pair{1, "ALIMENTOS,HIGIENE"}}) {
        tdb.exec(QStringLiteral("update conf set conf_tipo_meta = %1").arg(tipo));
        TFormMetaRcaDistri *f = maio();
        QStringList linhas;
        for (f->QueryMetas.First(); !f->QueryMetas.Eof(); f->QueryMetas.Next())
            linhas << f->QueryMetas.FieldByName(QStringLiteral("descricao_mestre"))->AsString();
        // Kind 0 lists the companies and kind 1 the departments, both in the order of their
        // descriptions. So EMPRESA DOIS, code 2, comes before EMPRESA UM, and ALIMENTOS, code 3,
        // before HIGIENE.
        EXPECT_EQ(linhas.join(','), esperado);
    }
}

} // namespace
