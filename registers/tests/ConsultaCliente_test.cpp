// The customer register's "Consulta" tab over a small fixture: who sees
// it, the financial statement's filters, totals and colours, its figures
// (the quarterly average), what it says without the receivables' routine,
// the histories, the customer's stock saved with the customer, the credit
// movements and the customer list with its print.

#include "registers/AbaConsultaCliente.h"

#include "core/GanchosImpressao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormCli.h"
#include "registers/tests/ApoioCliente.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::ClienteCompleto;
using kv::test::CorpoDe;

using kv::test::Coluna;

// Receivables as the view will give them, with the interest routine beside.
const char *const kRecebiveis = R"(
    create or replace function f_calc_juros(integer, date, numeric, text) returns numeric
      language sql as 'select 1::numeric';
    create table recebiveis_teste (creceb_emp_cod integer, creceb_cod integer, creceb_dev_cod integer,
      creceb_parc text, creceb_nfnum text, creceb_bai_dt date, creceb_situacao text, creceb_docnum text,
      creceb_dtemi date, creceb_dtlan date, creceb_dtvenc date, creceb_dtpag date, creceb_tc_tdoc text,
      creceb_vl numeric, creceb_atraso integer, creceb_vlcomdesc numeric, creceb_vlprinc numeric,
      creceb_vljuros numeric, creceb_vlmulta numeric, creceb_vlatual numeric, creceb_ban_des text,
      creceb_cheq_agencia text, creceb_cheq_contacorr text, creceb_nossonum text, creceb_tcban_cod integer,
      creceb_tcban_des text, creceb_vlprotesto numeric, creceb_orgaoprotesto text, creceb_avalista integer,
      creceb_obs text, creceb_sta text, creceb_tipo text);
    drop view sd.vw_creceb;
    create view sd.vw_creceb as select * from recebiveis_teste;
    insert into recebiveis_teste (creceb_emp_cod, creceb_cod, creceb_dev_cod, creceb_parc, creceb_nfnum,
      creceb_situacao, creceb_dtvenc, creceb_bai_dt, creceb_dtpag, creceb_atraso, creceb_vl, creceb_avalista,
      creceb_sta, creceb_tipo) values
      (10, 1, 515, '1', '501', 'EFETIVADO', current_date - 30, null, null, 30, 100, null, 'LA', 'CRC'),
      (10, 2, 515, '', '502', 'EFETIVADO', current_date - 20, current_date - 20, current_date - 20, 0, 200, null, 'BA', 'CRC'),
      (10, 3, 515, '1', '503', 'EFETIVADO', current_date - 15, current_date - 5, current_date - 5, 10, 300, null, 'BA', 'CRC'),
      (10, 4, 515, '2', '503', 'EFETIVADO', current_date - 15, current_date - 5, current_date - 5, 10, 400, 900, 'BA', 'CRO'),
      (10, 5, 515, '1', '504', 'TRANSITO', current_date + 10, null, null, 0, 50, null, 'LA', 'CRC'),
      (11, 6, 515, '1', '505', 'EFETIVADO', current_date - 90, null, null, 90, 70, null, 'LA', 'CRC');
    update recebiveis_teste set creceb_vlcomdesc = creceb_vl, creceb_vlprinc = creceb_vl, creceb_vljuros = 1,
      creceb_vlmulta = 0, creceb_vlatual = creceb_vl + 1;)";

struct Consulta : ::testing::Test, kv::test::BancoCliente {
    Consulta()
    {
        tdb.exec(ClienteCompleto(515, "11222333000181") + ";" + ClienteCompleto(516, "52998224725") + ";"
                 + ClienteCompleto(517, "11144477735")
                 + R"(; update cli set clircaparcod = 7 where cliparcod = 515;
                      update cli set clibloq = 'S' where cliparcod = 516;
                      update par set parsit = 'I' where parcod = 517;
                      insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfsta, opnfnat, opnfesp, opnf_conta_id) values
                        (1, 'VENDA', 'VE', 'A', 'S', 'N', 1), (2, 'AJUSTE', 'AJ', 'A', 'S', 'N', 1);)");
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormCli"));
        kv::test::showActive(FormCli);
    }
    ~Consulta() override
    {
        delete FormCli;
        kv::LimpaRegistroTelas();
        // The print hook is set back to null after each test.
        kv::ExecutaRaveHook = nullptr;
    }
    kv::AbaConsultaCliente &aba() const { return *FormCli->Consulta; }
};

TEST_F(Consulta, TheTabIsHiddenFromARepresentativeWhoNeitherServesTheCustomerNorSeesOthersSales)
{
    // Representative 9 becomes an alternative representative of customer 515 only.
    tdb.exec("insert into clirca values (515, 9)");
    const struct {
        const char *caso;
        int usuario;          // the login's partner and employee code
        const char *direito;  // a special right of the login
        int cliente;
        bool visivel;
    } casos[] = {
        {"not a representative", 101, nullptr, 516, true},
        {"the main representative", 7, nullptr, 515, true},
        {"an alternative representative", 9, nullptr, 515, true},
        {"another representative", 9, nullptr, 516, false},
        {"another representative who sees others' sales", 9, "VISUALIZAR_VENDA_DE_TERCEIROS", 516, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The login is switched both through the global user code and through the user row's
        // employee code, and both are set to the same partner.
        CodigoUsuario = c.usuario;
        tdb.exec(QStringLiteral("update usu set usufunparcod = %1").arg(c.usuario));
        // The right is inserted only in the last case and never removed, so that case must stay
        // last.
        if (c.direito)
            tdb.exec(QStringLiteral("insert into privesp values (%1, '%2')").arg(c.usuario).arg(QString::fromLatin1(c.direito)));
        FormCli->CarregaCliente(c.cliente);
        // Visible means the tab's page control is not hidden.
        EXPECT_EQ(!aba().PageControlConsulta->isHidden(), c.visivel);
    }
}

TEST_F(Consulta, TheStatementFollowsItsFiltersAndPaintsRowsByTheLaterRuleThatHolds)
{
    // Customer 515 gets five receivables in company 10 and one in company 11. Row 1 is open and 30
    // days overdue, and row 2 was paid on its due date. Rows 3 and 4 were paid 10 days late, with
    // row 4 under guarantor 900. Row 5 is in transit and not yet due.
    tdb.exec(kRecebiveis);
    FormCli->CarregaCliente(515);
    // While f_calc_juros exists, the unavailable notice stays empty.
    EXPECT_TRUE(aba().LabelIndisponivel->Caption().isEmpty());
    const struct {
        int situacao;
        bool atraso;
        const char *codigos;  // in the order of the due dates; ties as listed
    } casos[] = {
        {2, false, "1"},        // the default: open
        {0, false, "1,2,3,4,5"},
        {1, false, "5"},
        {3, false, "2,3,4"},
        {0, true, "1,3,4"},
    };
    // Situation index 2 is open, 1 is in transit, 3 is paid and 0 is all. The late box keeps only
    // rows with a delay, which are 1, 3 and 4. Row 6 never shows, because it belongs to company
    // 11.
    for (const auto &c : casos) {
        SCOPED_TRACE(QString::number(c.situacao).toStdString() + (c.atraso ? " late" : ""));
        aba().CBAtraso->SetChecked(c.atraso);
        aba().RGSituacao->SetItemIndex(c.situacao);
        aba().AbreExtrato();
        // The codes are sorted before the comparison, so only which rows come back is checked.
        QStringList codigos = Coluna(aba().QueryExtrato, "creceb_cod").split(u',', Qt::SkipEmptyParts);
        std::sort(codigos.begin(), codigos.end());
        EXPECT_EQ(codigos.join(u','), c.codigos);
    }
    aba().CBAtraso->SetChecked(false);
    aba().RGSituacao->SetItemIndex(0);
    aba().AbreExtrato();
    // Over rows 1 to 5, 100 + 200 + 300 + 400 + 50 = 1.050,00. Interest of 1 on each row gives
    // 5,00, and the current total is 1.055,00.
    EXPECT_EQ(aba().LabelRegistros->Caption(), "Nº registros: 5");
    EXPECT_EQ(aba().LabelTotal->Caption(), "Total: 1.050,00");
    EXPECT_EQ(aba().LabelJuros->Caption(), "Juros: 5,00");
    EXPECT_EQ(aba().LabelTotalAtual->Caption(), "Total Atual: 1.055,00");
    // Paid late is not green; a guarantor is purple whatever else holds.
    const std::pair<int, TColor> cores[] = {
        {1, clRed}, {2, clGreen}, {3, clFuchsia}, {4, clPurple}, {5, clWindowText}};
    // Row 1 is overdue and unpaid, 2 was paid on time, 3 paid late, 4 paid late under a guarantor,
    // and 5 is open but not yet due.
    for (const auto &[codigo, cor] : cores) {
        ASSERT_TRUE(aba().QueryExtrato.Locate(QStringLiteral("creceb_cod"), codigo));
        EXPECT_EQ(aba().CorLinhaExtrato(), cor) << codigo;
    }
    // The invoice with its instalment; nothing without one.
    for (const auto &[codigo, nota] : {std::pair{1, "501-1"}, std::pair{2, ""}, std::pair{4, "503-2"}}) {
        ASSERT_TRUE(aba().QueryExtrato.Locate(QStringLiteral("creceb_cod"), codigo));
        EXPECT_EQ(aba().QueryExtrato.FieldByName(QStringLiteral("creceb_nfnum"))->AsString(), nota);
    }
    // The header over the current company: the longest delay, paid or not,
    // and what is overdue and unpaid.
    EXPECT_EQ(aba().EditMaiorAtraso->Text(), "30");
    EXPECT_EQ(aba().EditVencido->Text(), "100,00");
}

TEST_F(Consulta, TheQuarterlyAverageOfASingleDayOfPurchasesIsTheirTotal)
{
    // A database without the receivables' interest routine.
    tdb.exec("drop function f_calc_juros(integer, date, numeric, text)");
    // Only invoices 1 and 2 count: 3 has status EX, 4 uses operation 2 (AJUSTE) and 5 is of
    // company 11. That gives a total of 300, a largest purchase of 200, two purchases and a mean
    // of 150.
    tdb.exec(R"(insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, nfvl) values
                  (1, 10, 515, 1, '1', 1, 'NA', '2024-03-01', 100), (2, 10, 515, 2, '1', 1, 'NA', '2024-03-01', 200),
                  (3, 10, 515, 3, '1', 1, 'EX', '2024-03-01', 900), (4, 10, 515, 4, '1', 2, 'NA', '2024-03-01', 800),
                  (5, 11, 515, 5, '1', 1, 'NA', '2024-03-01', 700))");
    const struct {
        const char *primeira, *ultima, *media;
    } casos[] = {
        {"2024-03-01", "2024-03-01", "300,00"},
        {"2023-09-03", "2024-03-01", "150,00"},  // 180 days: two quarters
        {"2024-01-01", "2024-03-01", "300,00"},  // under a quarter counts as one
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.primeira);
        // Only the span between the first and last purchase changes, and the quarterly figure is
        // 300,00 divided by the quarters in that span.
        tdb.exec(QStringLiteral("update cli set clidpcomp = '%1', cliducomp = '%2' where cliparcod = 515")
                     .arg(QString::fromLatin1(c.primeira), QString::fromLatin1(c.ultima)));
        FormCli->CarregaCliente(515);
        EXPECT_EQ(aba().EditMaiorCompra->Text(), "200,00");
        EXPECT_EQ(aba().EditTotalCompras->Text(), "300,00");
        EXPECT_EQ(aba().EditQtdeCompras->Text(), "2");
        EXPECT_EQ(aba().EditMediaCompras->Text(), "150,00");
        EXPECT_EQ(aba().EditMediaTrimestral->Text(), c.media);
    }
    EXPECT_EQ(aba().EditUltCompra->Text(), "01/03/2024");
    // Without the receivables' routine the statement says so and the
    // figures of the invoices remain.
    EXPECT_EQ(aba().LabelIndisponivel->Caption(), kv::RotinaIndisponivel(QStringLiteral("f_calc_juros")));
    EXPECT_FALSE(aba().QueryExtrato.Active());
    EXPECT_TRUE(aba().EditMaiorAtraso->Text().isEmpty());
    EXPECT_EQ(aba().LabelRegistros->Caption(), "Nº registros: 0");
}

TEST_F(Consulta, HistoriesListTheCompanysInvoicesAndSplitFinishedFromPendingOrders)
{
    // Invoice 1 is the only one of company 10 with operation 1. Orders 1 (FT) and 3 (EX) are
    // finished, order 2 (AA) is pending, and order 4 is pending in company 11.
    tdb.exec(R"(insert into marcas (marcascod, marcasdes) values (1, 'MARCA');
                insert into pro (procod, prodes, promarcascod) values (11, 'ARROZ', 1), (12, 'FEIJAO', 1);
                insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, nfvl, nfpvcod) values
                  (1, 10, 515, 10, '1', 1, 'NA', '2024-03-01', 30, 1), (2, 10, 515, 11, '1', 2, 'NA', '2024-03-02', 5, null),
                  (3, 11, 515, 12, '1', 1, 'NA', '2024-03-03', 7, null);
                insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl, nfivlunit) values (1, 11, 1, 3, 30, 10);
                insert into pv (pvcod, pvempparcod, pvcliparcod, pvsta, pvcadhorario) values
                  (1, 10, 515, 'FT', '2024-03-01 10:00'), (2, 10, 515, 'AA', '2024-03-05 10:00'),
                  (3, 10, 515, 'EX', '2024-03-06 10:00'), (4, 11, 515, 'AA', '2024-03-07 10:00');
                insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviqtde, pvivltab, pvivlven, pviqtdeatecar) values
                  (1, 10, 11, 3, 12, 10, 3), (1, 10, 11, 2, 12, 7, 2), (2, 10, 12, 1, 8, 8, 0))");
    FormCli->CarregaCliente(515);
    EXPECT_EQ(Coluna(aba().QueryNotas, "nfnum"), "10");
    EXPECT_EQ(Coluna(aba().QueryItensNota, "prodes"), "ARROZ");
    // Finished orders come latest first: order 3 of 6 March comes before order 1 of 1 March.
    EXPECT_EQ(Coluna(aba().QueryPedidos, "pvcod"), "3,1");
    EXPECT_EQ(Coluna(aba().QueryPendentes, "pvcod"), "2");
    EXPECT_EQ(Coluna(aba().QueryItensPendente, "prodes"), "FEIJAO");
    // 29,1667 is the mean of the two lines' discounts off the table price of 12: (12 - 10) / 12 =
    // 16,6667% and (12 - 7) / 12 = 41,6667%.
    EXPECT_EQ(Coluna(aba().QueryItens, "desconto"), "29,1667");
    // ARROZ on two lines of the order, 3 at 10,00 and 2 at 7,00.
    EXPECT_EQ(Coluna(aba().QueryItens, "qtde"), "5");
    // 3 × 10 + 2 × 7 = 44.
    EXPECT_EQ(Coluna(aba().QueryItens, "vltotal"), "44");
    // The item reaches invoice 10 through order 1, which invoice 1 carries.
    EXPECT_EQ(Coluna(aba().QueryItens, "nfnum"), "10");
    // Another company on the pending orders' tab.
    aba().EditEmpPendentes->SetText(QStringLiteral("11"));
    // Reopening with company 11 typed in shows that company's pending order 4 instead.
    aba().AbrePedidos(true);
    EXPECT_EQ(Coluna(aba().QueryPendentes, "pvcod"), "4");
}

TEST_F(Consulta, StockMarksMadeWhileEditingAreSavedWithTheCustomer)
{
    // Product 13 is not for sale in company 10 and stays out of the list, product 12 has an empty
    // barcode, and only product 11 starts in the customer's stock.
    tdb.exec(R"(insert into pro (procod, prodes, proref) values (11, 'ARROZ', 'A1'), (12, 'FEIJAO', 'F1'), (13, 'SAL', 'S1');
                insert into uve (uvecod, uveprocod, uvetipo, uvessegcod, uvecodbar) values
                  (111, 11, 'P', 111, '789001'), (112, 12, 'P', 112, ''), (113, 13, 'P', 113, '789003');
                insert into est (estprocod, estempparcod, estdispven, estqtde) values
                  (11, 10, 'S', 5), (12, 10, 'S', 8), (13, 10, 'N', 9);
                insert into estcli (estcliparcod, estcliprocod, estcliuvessegcod, estcliestmin, estcliest, estclipercmax)
                  values (515, 11, 111, 1, 2, 3);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
    FormCli->CarregaCliente(515);
    TQuery &estoque = aba().QueryEstCli;
    // There are two rows, with 11 marked and 12 not, and 12 shows 12 in place of its empty
    // barcode.
    EXPECT_EQ(Coluna(estoque, "x") + "|" + Coluna(estoque, "codbarras"), "X, |789001,12");
    {
        kv::ModalScript script;
        FormCli->tbAlterar->Click();
    }
    ASSERT_TRUE(estoque.Locate(QStringLiteral("estprocod"), 12));
    // The mark is toggled on the located row, and then the minimum is edited and posted before the
    // customer is saved.
    aba().AlternaMarcaEstoque();
    estoque.Edit();
    estoque.FieldByName(QStringLiteral("estcliestmin"))->SetAsInteger(4);
    estoque.Post();
    {
        kv::ModalScript script;
        FormCli->tbGravar->Click();
        // No dialog may appear on saving; if one does, its text is printed with the failure.
        ASSERT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
    }
    // Product 12 is stored with packaging 112, its type P packaging.
    EXPECT_EQ(noBanco("select string_agg(estcliprocod || ':' || estcliuvecod || ':' || coalesce(estcliestmin::text, ''),"
                      " ',' order by estcliprocod) from estcli"),
              "11:111:1,12:112:4");

    // The title marks every row, then takes them all out.
    {
        kv::ModalScript script;
        FormCli->tbAlterar->Click();
        // One Sim is queued for each confirmation: the first to mark all rows, the second to
        // unmark them.
        script.press("&Sim").press("&Sim");
        aba().MarcaTodosEstoque();
        EXPECT_EQ(Coluna(estoque, "x"), "X,X");
        aba().MarcaTodosEstoque();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), "Deseja marcar todos para que apareçam no estoque do cliente?");
        EXPECT_EQ(CorpoDe(script.shown()[1]), "Deseja que todos os produtos saiam do estoque do cliente?");
        FormCli->tbGravar->Click();
    }
    // Unmarking all and saving empties estcli, including the row for product 11 saved earlier.
    EXPECT_EQ(noBanco("select count(*) from estcli"), "0");
}

TEST_F(Consulta, CreditMovementsFollowTheTypeAndTheEmployee)
{
    // Customer 515 has a credit of 50 and a debit of 15 today, and a credit of 10 from forty days
    // ago. Movement 4 belongs to customer 516.
    tdb.exec(R"(insert into fun (funparcod, funempparcod) values (101, 10);
                insert into par (parcod, pardes) values (102, 'BRUNO');
                insert into fun (funparcod, funempparcod) values (102, 10);
                insert into clicred (clicredcod, clicredcliparcod, clicredv, clicreddlanc, clicredfunparcod, clicredtipo)
                  values (1, 515, 50, now(), 101, 'C'), (2, 515, 15, now(), 102, 'D'),
                         (3, 515, 10, now() - interval '40 days', 101, 'C'), (4, 516, 99, now(), 101, 'C'))");
    FormCli->CarregaCliente(515);
    // The balance the database keeps from the movements.
    EXPECT_EQ(aba().LabelCreditoAtual->Caption(), QString::fromUtf8("Crédito Atual: 45,00"));
    const struct {
        bool qualquerData;
        int tipo, funcionario;
        const char *codigos;
    } casos[] = {
        {false, 0, 0, "1,2"}, {true, 0, 0, "1,2,3"}, {true, 1, 0, "1,3"}, {true, 2, 0, "2"}, {true, 0, 101, "1,3"},
    };
    // Without any date only today's 1 and 2 show. Type 1 keeps credits and type 2 keeps debits,
    // and employee 101 made movements 1 and 3.
    for (const auto &c : casos) {
        aba().CBQualquerDataCredito->SetChecked(c.qualquerData);
        aba().RGTipoCredito->SetItemIndex(c.tipo);
        aba().EditFunCod->SetText(c.funcionario ? QString::number(c.funcionario) : QString());
        aba().SelecionaCredito();
        EXPECT_EQ(Coluna(aba().QueryCredito, "clicredcod"), c.codigos) << c.tipo << " " << c.funcionario;
    }
}

TEST_F(Consulta, TheCustomerListTakesItsFiltersAndAnEmptyListIsNotPrinted)
{
    // Customer 515 gets a CEP, two collection types, two contacts and a credit limit of 500.
    tdb.exec(R"(update par set parcep = '01310100' where parcod = 515;
                insert into clitc values (515, 1, 1), (515, 2, 2);
                insert into clir (clircliparcod, clircod, clirfone, clircontato) values
                  (515, 1, '1111', 'PRIMEIRO'), (515, 2, '2222', 'SEGUNDO');
                update cli set clilim = 500, clilimd = current_date, cli_plano_pagamento = 7 where cliparcod = 515)");
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
    kv::test::ImpressaoRave impressao;
    FormCli->CarregaCliente(515);
    kv::AbaConsultaCliente &a = aba();
    {
        kv::ModalScript script;
        // Before SelecionaRelacao nothing is listed, so printing shows only the notice, which the
        // script answers.
        script.result(1);
        a.ImprimeRelacao();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), "Nao há o que ser Impresso");
    }
    // The defaults: unblocked customers of both situations, by name.
    a.SelecionaRelacao();
    EXPECT_EQ(Coluna(a.QueryRelacao, "cliparcod"), "515,517");
    EXPECT_EQ(FormCli->StatusBar1->Panels(2)->Text(), " Qtde de Clientes: 2");
    EXPECT_EQ(a.PageControlRelacao->ActivePage(), a.TabClientes);
    ASSERT_TRUE(a.QueryRelacao.Locate(QStringLiteral("cliparcod"), 515));
    auto campo = [&a](const char *nome) { return a.QueryRelacao.FieldByName(QString::fromLatin1(nome))->AsString(); };
    EXPECT_EQ(campo("tipocobranca"), "BOL - BOLETO");
    // The available limit is the full 500 here.
    EXPECT_EQ(campo("limdisp"), "500");
    // The contacts are spread into numbered columns in clircod order.
    EXPECT_EQ(campo("clirfone1") + campo("clircontato1") + campo("clirfone2") + campo("clircontato2"),
              "1111PRIMEIRO2222SEGUNDO");

    const struct {
        const char *caso;
        std::function<void(kv::AbaConsultaCliente &)> filtra;
        const char *codigos;
    } casos[] = {
        {"blocked", [](kv::AbaConsultaCliente &f) { f.RGBloqueio->SetItemIndex(1); }, "516"},
        {"active of all", [](kv::AbaConsultaCliente &f) { f.RGSituacaoCli->SetItemIndex(0); f.RGBloqueio->SetItemIndex(2); },
         "515,516"},
        {"CEP", [](kv::AbaConsultaCliente &f) { f.EditCep->SetText(QStringLiteral("1310")); }, "515"},
        {"CEP taken literally", [](kv::AbaConsultaCliente &f) { f.EditCep->SetText(QStringLiteral("%")); }, ""},
        {"representative", [](kv::AbaConsultaCliente &f) { f.EditRCACod->SetText(QStringLiteral("7")); }, "515"},
        {"main collection type", [](kv::AbaConsultaCliente &f) { f.EditTCCod->SetText(QStringLiteral("2")); }, ""},
        {"new customers only", [](kv::AbaConsultaCliente &f) { f.CBSomenteNovos->SetChecked(true); }, "517"},
        {"by code, descending none", [](kv::AbaConsultaCliente &f) { f.RGOrdemRelacao->SetItemIndex(0); }, "515,517"},
    };
    // Every filter is reset to its default before each case, so each case changes only what its
    // lambda sets.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        for (TEdit *e : {a.EditCep, a.EditRCACod, a.EditTCCod})
            e->Clear();
        a.CBSomenteNovos->SetChecked(false);
        a.RGSituacaoCli->SetItemIndex(2);
        a.RGBloqueio->SetItemIndex(0);
        a.RGOrdemRelacao->SetItemIndex(1);
        // The CEP filter matches part of 01310100, and % is matched as a character, not as a
        // wildcard. Collection type 2 matches nothing, since only the main type is filtered, and
        // only 517 counts as new.
        c.filtra(a);
        a.SelecionaRelacao();
        EXPECT_EQ(Coluna(a.QueryRelacao, "cliparcod"), c.codigos);
    }

    // The representative's code filters the list, and its typed description goes to the print.
    a.EditRCACod->SetText(QStringLiteral("7"));
    a.EditRCADes->SetText(QStringLiteral("SETE VENDAS"));
    a.SelecionaRelacao();
    a.RGRelatorio->SetItemIndex(1);
    a.ImprimeRelacao();
    // The synthetic print receives the typed description and a count of 1, the one customer of
    // representative 7.
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "ListaCliSintetico.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes, (QStringList{"Vendedor", "QtdeClientes"}));
    EXPECT_EQ(impressao.impressoes[0].valores, (QStringList{"SETE VENDAS", "1"}));
    EXPECT_EQ(impressao.Faltam({"Relação de Clientes - Sintético", "SETE VENDAS", "CLIENTE 515", "FANTASIA 515",
                                "33334444", "Qtde de Clientes:"}),
              QStringList{});
    // Customer 517 is not among representative 7's customers, so it is absent from the print.
    EXPECT_FALSE(impressao.texto().contains("CLIENTE 517"));
    // The detailed list: address, credit and the main collection type.
    a.RGRelatorio->SetItemIndex(0);
    a.ImprimeRelacao();
    ASSERT_EQ(impressao.impressoes.size(), 2);
    EXPECT_EQ(impressao.impressoes[1].arquivo, "ListaCli.RAV");
    EXPECT_EQ(impressao.Faltam({"Relação de Clientes - Analítico", "CLIENTE 515", "RUA A", "ISENTO",
                                "500,00", "BOL - BOLETO"}),
              QStringList{});
}

} // namespace
