// The customer analysis: which documents it lists, the header that comes
// with them, interest from the receivables' routine (a fixed-rate double
// here), the invoices of every company and operation with their items, and
// what it says while the routine is missing.

#include "registers/TFormExt.h"

#include "core/GanchosImpressao.h"
#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"
#include "registers/tests/ApoioCliente.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kv::test::ClienteCompleto;

using kv::test::Coluna;

// Each test starts from customer 515, blocked with the note ATRASO and given first and last
// purchase dates. Partner 600 has no customer row. The fixture also adds carteira 1, the VENDA and
// AJUSTE operations and an interest rate of 3 in conf. tdb comes from BancoCliente.
struct AnaliseCliente : ::testing::Test, kv::test::BancoCliente {
    AnaliseCliente()
    {
        // The raw string opens with a semicolon, so ClienteCompleto's statements and the updates
        // that follow run as one batch.
        tdb.exec(ClienteCompleto(515, "11222333000181") + R"(;
            update cli set clibloq = 'S', clibloqobs = 'ATRASO', clidpcomp = '2023-01-10', cliducomp = '2024-03-03'
             where cliparcod = 515;
            insert into par (parcod, pardes) values (600, 'SEM CLIENTE');
            insert into carteiras values (1, 'CARTEIRA A');
            insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfsta, opnfnat, opnfesp, opnf_conta_id) values
              (1, 'VENDA', 'VE', 'A', 'S', 'N', 1), (2, 'AJUSTE', 'AJ', 'A', 'S', 'N', 1);
            -- The receivables' interest at 3% a month: ten days late cost 1%.
            update conf set conf_tx_juros = 3;)");
    }
};

TEST_F(AnaliseCliente, OnlyTheOpenStatusesAreListedWithTheirDelayAndInterest)
{
    // One document per status, all overdue by ten days.
    const char *const estados[] = {"AN", "LA", "DD", "DR", "RE", "EP", "PT", "BA", "EX", "AC", "CS", "RN", "NE"};
    // Document codes run from 1 to 13 in the order of estados, so code 8 is the BA document whose
    // payment date is set below. The company code alternates between 10 and 11.
    int codigo = 0;
    for (const char *sta : estados)
        tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, doctccod, docv,"
                                " docdvenc, docdvenco, docdlan, doc_cart_codigo) values (%1, %2, 'CRC', '%3', 515, 1,"
                                " 100, current_date - 10, current_date - 10, now(), 1)")
                     .arg(10 + codigo % 2)
                     .arg(++codigo)
                     .arg(QString::fromLatin1(sta)));
    // Left out: a partner without a customer row, a document without a
    // collection type.
    tdb.exec("insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, doctccod, docv, docdvenc)"
             " values (10, 90, 'CRC', 'LA', 600, 1, 5, current_date), (10, 91, 'CRC', 'LA', 515, null, 5, current_date);"
             " update doc set docdpag = docdvenco + 4 where doccod = 8;"
             " insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, nfvl) values"
             " (1, 11, 515, 7, '1', 1, 'NA', '2024-03-01', 450), (2, 10, 515, 8, '1', 1, 'EX', '2024-03-02', 900)");
    TFormExt analise;
    // One call to AbrirAnalise(515) fills the documents grid, the header edits, the invoices and
    // the items. Every check below reads the form after it.
    analise.AbrirAnalise(515);
    // The column comes back comma-joined. Sorting the statuses makes the check independent of the
    // query's row order.
    QStringList listados = Coluna(analise.QueryTitulos, "docsta").split(u',');
    std::sort(listados.begin(), listados.end());
    // Seven of the thirteen statuses remain. The other six stay out, and so do documents 90 and
    // 91.
    EXPECT_EQ(listados.join(u','), "AN,DD,DR,EP,LA,PT,RE");
    // An empty caption means f_calc_juros was found.
    EXPECT_TRUE(analise.LabelIndisponivel->Caption().isEmpty());
    EXPECT_EQ(Coluna(analise.QueryTitulos, "atraso"), "10,10,10,10,10,10,10");
    // The interest the database's routine gives at the company's rate.
    EXPECT_EQ(Coluna(analise.QueryTitulos, "juros"), "1,1,1,1,1,1,1");
    // montante adds the interest to the value: 100 + 1 = 101.
    EXPECT_EQ(Coluna(analise.QueryTitulos, "montante"), "101,101,101,101,101,101,101");
    // The description is joined from carteiras through doc_cart_codigo.
    EXPECT_EQ(analise.QueryTitulos.FieldByName(QStringLiteral("cart_descricao"))->AsString(), "CARTEIRA A");
    // The header of every company: the largest sale left alive, the
    // longest delay paid, what is overdue and unpaid (deleted documents
    // aside).
    EXPECT_EQ(analise.EditCodigo->Text(), "515");
    EXPECT_EQ(analise.EditCliente->Text(), "CLIENTE 515");
    // Invoice 1 gives 450. Invoice 2 is worth 900 but has status EX and is not counted.
    EXPECT_EQ(analise.EditMaiorCompra->Text(), "450,00");
    // Document 8 was paid on docdvenco + 4, which gives a delay of 4.
    EXPECT_EQ(analise.EditMaiorAtraso->Text(), "4");
    // 1.105,00 can only be eleven documents of 100 plus one of 5.
    EXPECT_EQ(analise.EditVencido->Text(), "1.105,00");
    // Both dates come from clidpcomp and cliducomp, shown day/month/year.
    EXPECT_EQ(analise.EditPrimCompra->Text() + " " + analise.EditUltCompra->Text(), "10/01/2023 03/03/2024");
    EXPECT_EQ(analise.EditBloq->Text() + " " + analise.EditObsBloq->Text(), "S ATRASO");
}

TEST_F(AnaliseCliente, ACustomerWithoutOpenDocumentsShowsAnEmptyHeaderAndEveryInvoice)
{
    // No doc rows are inserted, only invoices of both companies and both operations. Only invoice
    // 7 has an item line: 4 FD for 30.
    tdb.exec(R"(insert into pro (procod, prodes) values (11, 'ARROZ');
                insert into uve (uvecod, uveprocod, uvetipo, uveun) values (5, 11, 'P', 'FD');
                insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, nfvl) values
                  (1, 10, 515, 7, '1', 1, 'NA', '2024-03-01', 30), (2, 11, 515, 8, '1', 2, 'NA', '2024-03-05', 5),
                  (3, 10, 515, 9, '1', 1, 'EX', '2024-03-03', 9);
                insert into nfi (nfinfcod, nfinfparcod, nfinfnum, nfinfserie, nfinfempparcod, nfiprocod, nfiuvecod,
                                 nfiuveun, nfiqtde, nfivl) values (1, 515, 7, '1', 10, 11, 5, 'FD', 4, 30))");
    TFormExt analise;
    analise.AbrirAnalise(515);
    // With no open documents the header is left empty as well, not just the grid.
    EXPECT_TRUE(analise.QueryTitulos.IsEmpty());
    for (TEdit *e : {analise.EditCodigo, analise.EditCliente, analise.EditMaiorCompra, analise.EditBloq})
        EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
    // Every company and operation, the adjustment and the deleted one too,
    // newest first.
    EXPECT_EQ(Coluna(analise.QueryNotas, "nfnum"), "8,9,7");
    // The items follow the current invoice. That is the newest one, 8, and it has no lines.
    EXPECT_TRUE(analise.QueryItens.IsEmpty());
    // Moving the invoice cursor to number 7 reloads the items for it.
    ASSERT_TRUE(analise.QueryNotas.Locate(QStringLiteral("nfnum"), 7));
    // The unit value is the line value over the quantity: 30 / 4 = 7,5.
    EXPECT_EQ(Coluna(analise.QueryItens, "prodes") + " " + Coluna(analise.QueryItens, "v_un"), "ARROZ 7,5");
}

TEST_F(AnaliseCliente, AValueComplementWithoutQuantityIsListedWithoutUnitValue)
{
    // The newest invoice, which the items open on, has a line of quantity 0.
    tdb.exec(R"(insert into pro (procod, prodes) values (11, 'ARROZ'), (12, 'FEIJAO');
                insert into uve (uvecod, uveprocod, uvetipo, uveun) values (5, 11, 'P', 'FD'), (6, 12, 'P', 'FD');
                insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, nfvl) values
                  (1, 10, 515, 7, '1', 1, 'NA', '2024-03-01', 30), (2, 10, 515, 9, '1', 1, 'NA', '2024-03-09', 12);
                insert into nfi (nfinfcod, nfinfparcod, nfinfnum, nfinfserie, nfinfempparcod, nfiprocod, nfiuvecod,
                                 nfiuveun, nfiqtde, nfivl) values (1, 515, 7, '1', 10, 11, 5, 'FD', 4, 30),
                  (2, 515, 9, '1', 10, 11, 5, 'FD', 2, 10), (2, 515, 9, '1', 10, 12, 6, 'FD', 0, 2))");
    TFormExt analise;
    analise.AbrirAnalise(515);
    EXPECT_EQ(Coluna(analise.QueryNotas, "nfnum"), "9,7");
    // The quantity-0 line is listed beside the normal one.
    ASSERT_EQ(analise.QueryItens.RecordCount(), 2);
    ASSERT_TRUE(analise.QueryItens.Locate(QStringLiteral("procod"), 12));
    // With quantity 0 the unit value is null, while the line value of 2 is still shown.
    EXPECT_TRUE(analise.QueryItens.FieldByName(QStringLiteral("v_un"))->IsNull());
    EXPECT_EQ(analise.QueryItens.FieldByName(QStringLiteral("nfivl"))->AsString(), "2");
    ASSERT_TRUE(analise.QueryItens.Locate(QStringLiteral("procod"), 11));
    // 10 / 2 = 5.
    EXPECT_EQ(analise.QueryItens.FieldByName(QStringLiteral("v_un"))->AsString(), "5");
}

TEST_F(AnaliseCliente, WithoutTheInterestRoutineItSaysSoAndStillListsTheInvoices)
{
    // The routine is dropped by its full signature. The setup rate no longer matters.
    tdb.exec("drop function f_calc_juros(integer, date, numeric, text);"
             " insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, doctccod, docv, docdvenc) values"
             " (10, 1, 'CRC', 'LA', 515, 1, 100, current_date);"
             " insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, nfvl) values"
             " (1, 10, 515, 7, '1', 1, 'NA', '2024-03-01', 30)");
    TFormExt analise;
    analise.AbrirAnalise(515);
    // The caption names the missing routine through RotinaIndisponivel.
    EXPECT_EQ(analise.LabelIndisponivel->Caption(), kv::RotinaIndisponivel(QStringLiteral("f_calc_juros")));
    // The documents query is left closed rather than opened without interest, and the invoices
    // still load.
    EXPECT_FALSE(analise.QueryTitulos.Active());
    EXPECT_EQ(Coluna(analise.QueryNotas, "nfnum"), "7");
}

} // namespace
