// The collection contract of invoices (the filters' statement, the code
// written into every marked invoice in one transaction) and the bank-slip
// listing (the printed stamp written only once the list has printed).

#include "finance/receivables/ContratoCobranca.h"
#include "finance/receivables/TFormContrCob.h"
#include "finance/receivables/TFrmRelBol.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

namespace {

// Output invoices of company 10 to customer 50: 1 (100.00), 2 (400.00, with
// contract "OLD"), 3 (600.00) and 4 (deleted) of a sale operation, 5 of an
// adjustment operation ('AJ'), and 6 of species 'SE'; entry invoice 7.
struct ContratoNotas : ::testing::Test, kv::test::BancoReceber {
    ContratoNotas()
    {
        // Customer 50 and four operations are inserted: 5 is an output sale of species 'NF', 6 an
        // output adjustment ('AJ'), 7 an output sale of species 'SE' and 8 an entry ('E'). Invoice
        // 4 differs from the others only by status 'EX', and that status is what makes it the
        // deleted one. Invoice 18 repeats company 10's number 1 under company 20, so any listing
        // or update that ignored the company would show up in the checks.
        tdb.exec("insert into cli (cliparcod) values (50);"
                 "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(5, 1, 'VENDA', 'VE', 'S', 'NF', 'A'), (6, 1, 'AJUSTE', 'AJ', 'S', 'NF', 'A'), "
                 "(7, 1, 'SERVICO', 'VE', 'S', 'SE', 'A'), (8, 1, 'COMPRA', 'CO', 'E', 'NF', 'A');"
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvc, nfdlan, "
                 "nf_numcontrato, nfpvcarcod) values "
                 "(1, 10, 50, 1, '1', 'FT', 5, 100, '2026-03-10', null, 700), "
                 "(2, 10, 50, 2, '1', 'FT', 5, 400, '2026-03-10', 'OLD', 700), "
                 "(3, 10, 50, 3, '1', 'FT', 5, 600, '2026-03-11', null, null), "
                 "(4, 10, 50, 4, '1', 'EX', 5, 50, '2026-03-11', null, null), "
                 "(5, 10, 50, 5, '1', 'FT', 6, 10, '2026-03-11', null, null), "
                 "(6, 10, 50, 6, '1', 'FT', 7, 10, '2026-03-11', null, null), "
                 "(7, 10, 50, 7, '1', 'FT', 8, 10, '2026-03-11', null, null), "
                 // company 20's own number 1, on the same loading: never listed
                 "(18, 20, 50, 1, '1', 'FT', 5, 100, '2026-03-10', null, 700)");
    }
    // Runs the listing query for one filter and returns the invoice numbers in the order the query
    // yields them, e.g. "1,2,3,6". An empty result gives an empty string. The filter is taken by
    // value, so forcing its fields here does not touch the caller's copy.
    QString notas(kv::FiltroContratoCobranca f)
    {
        // Any date and company 10 are forced, so the dates 10/03 and 11/03 and company 20's
        // invoice 18 never decide a case; each case varies only the filter it is about.
        f.qualquerData = true;
        f.empresa = 10;
        QVariantList p;
        // The SQL text and its values come back separately: SqlContratoCobranca fills p, and
        // AbreConsulta binds p to the text.
        const QString sql = kv::SqlContratoCobranca(f, p);
        const auto q = AbreConsulta(sql, p);
        QStringList r;
        for (; !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("nfnum"))->AsString();
        return r.join(u',');
    }
};

TEST_F(ContratoNotas, TheFiltersSelectTheirInvoicesAndAdjustmentsNeverList)
{
    using F = kv::FiltroContratoCobranca;
    // Every case except "entry" starts from an output filter ordered by 3 and then applies its own
    // change. The default F{} yields only the entry invoice 7.
    auto saida = [](std::function<void(F &)> ajuste) {
        F f;
        f.natureza = u'S';
        f.ordem = 3;
        ajuste(f);
        return f;
    };
    // Invoice 5 (adjustment) is in no expected list, and invoice 4 appears only with excluidas.
    // Typing 'SE' still gives 1,2,3. A value such as "400,00" uses a decimal comma. tipoValor 0
    // means at least, 1 below and 2 between with both ends included: 100..400 gives 1 (100) and 2
    // (400). With only the second value given, it gives 1 (100) and 6 (10). A quote inside the
    // series text matches nothing, so that list is empty.
    const struct {
        const char *nome;
        F filtro;
        const char *notas;
    } casos[] = {
        {"output, not deleted", saida([](F &) {}), "1,2,3,6"},
        {"entry", F{}, "7"},
        {"deleted only", saida([](F &f) { f.excluidas = true; }), "4"},
        {"any species text keeps 'NF'", saida([](F &f) { f.especie = "SE"; }), "1,2,3"},
        {"number", saida([](F &f) { f.numero = "2"; }), "2"},
        {"series typed with a quote", saida([](F &f) { f.serie = "1' or '1'='1"; }), ""},
        {"loading", saida([](F &f) { f.carregamento = "700"; }), "1,2"},
        {">= 400", saida([](F &f) { f.valor1 = "400,00"; }), "2,3"},
        {"< 400", saida([](F &f) { f.tipoValor = 1; f.valor1 = "400"; }), "1,6"},
        {"between, only the second value", saida([](F &f) { f.tipoValor = 2; f.valor2 = "100"; }), "1,6"},
        {"between", saida([](F &f) { f.tipoValor = 2; f.valor1 = "100"; f.valor2 = "400"; }), "1,2"},
        {"with a contract", saida([](F &f) { f.situacao = 1; }), "2"},
        {"without a contract", saida([](F &f) { f.situacao = 2; }), "1,3,6"},
    };
    // The case name is attached to each failure, so a failing row of the table can be identified.
    for (const auto &c : casos)
        EXPECT_EQ(notas(c.filtro), c.notas) << c.nome;
    // A number that is not all digits is refused before any query runs. The message names the
    // field and repeats the typed text.
    EXPECT_EQ(recusa([&] { notas(saida([](F &f) { f.numero = "12a"; })); }),
              "Valor inválido no campo \"Número\": 12a.");
}

TEST_F(ContratoNotas, TheCodeGoesIntoEveryMarkedInvoiceInOneTransaction)
{
    TFormContrCob form;
    form.Show();
    // Item 1 of the nature is output and sort order 3 matches ordem = 3 in the filter cases, so
    // the same invoices 1, 2 and 3 can be located below.
    form.RGNatureza->SetItemIndex(1);
    form.CheckQualquerData->SetChecked(true);
    form.RGOrdenar->SetItemIndex(3);
    // Selecting runs the query and enables saving, which the assert checks before anything is
    // marked.
    form.tbSelecionarClick(nullptr);
    ASSERT_TRUE(form.tbGravar->Enabled());
    // With no row marked, saving only shows this message and writes nothing.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); }),
              QStringList{"Selecione ao menos uma Nota Fiscal."});
    // Locate moves to the invoice and the double-click marks the current row. Marking 1, 2 and 3
    // adds up 100 + 400 + 600 = 1100.
    for (int n : {1, 2, 3}) {
        ASSERT_TRUE(form.QueryNF.Locate(QStringLiteral("nfnum"), n));
        form.DBGrid1DblClick(nullptr);
    }
    // Panel 0 holds the count of marked rows and panel 1 their total, in Brazilian format: 1100
    // becomes "1.100,00".
    EXPECT_EQ(form.StatusBar1->Panels(0)->Text(), "Qtde de Notas: 3");
    EXPECT_EQ(form.StatusBar1->Panels(1)->Text(), "Valor Total: 1.100,00");
    // Rows are marked but the contract code is empty, so the save stops at this message.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); }), QStringList{"Insira o código do contrato."});
    form.EditContrato->SetText(QStringLiteral("CT-9"));
    // Answering "&Não" to the confirmation leaves every invoice as it was, including invoice 2's
    // "OLD".
    EXPECT_EQ(respondendo({"&Não"}, [&] { form.tbGravarClick(nullptr); }),
              QStringList{"Número de notas fiscais a contratar: 3. Deseja Prosseguir?"});
    // Each invoice shows as number=code, with '-' for no code, ordered by number and then company.
    // The two invoices numbered 1 therefore show company 10 first and company 20 second.
    EXPECT_EQ(noBanco("select string_agg(nfnum || '=' || coalesce(nf_numcontrato, '-'), ',' order by nfnum, nfempparcod) "
                      "from nf"),
              "1=-,1=-,2=OLD,3=-,4=-,5=-,6=-,7=-");

    // A failure on the third invoice writes none of the three.
    tdb.exec("create function tst_recusa() returns trigger language plpgsql as $$ begin "
             "if new.nfnum = 3 then raise exception 'nota travada'; end if; return new; end $$;"
             "create trigger tst_recusa before update on nf for each row execute function tst_recusa()");
    // The trigger raises only for number 3. That is the third of the marked invoices, so the first
    // two updates have already run when the save fails.
    EXPECT_THROW(respondendo({"&Sim"}, [&] { form.tbGravarClick(nullptr); }), Exception);
    // The failure does not leave the session's connection inside a transaction.
    EXPECT_FALSE(db.InTransaction());
    // Invoices 1 and 2 are back without CT-9, so the updates made before the failure were undone
    // together with it.
    EXPECT_EQ(noBanco("select string_agg(nfnum || '=' || coalesce(nf_numcontrato, '-'), ',' order by nfnum, nfempparcod) "
                      "from nf"),
              "1=-,1=-,2=OLD,3=-,4=-,5=-,6=-,7=-");

    // With the trigger gone, the same form, with the same marks and code, is saved again.
    tdb.exec("drop trigger tst_recusa on nf");
    respondendo({"&Sim"}, [&] { form.tbGravarClick(nullptr); });
    // CT-9 replaces invoice 2's "OLD". Only company 10's invoice 1 takes the code; company 20's
    // stays '-'.
    EXPECT_EQ(noBanco("select string_agg(nfnum || '=' || coalesce(nf_numcontrato, '-'), ',' order by nfnum, nfempparcod) "
                      "from nf"),
              "1=CT-9,1=-,2=CT-9,3=CT-9,4=-,5=-,6=-,7=-")
        << "company 20's invoice 1 is not the session's";
    // The count comes from the query run again after the save, and it lists invoices of species
    // 'NF' only.
    EXPECT_EQ(form.QueryNF.RecordCount(), 3) << "the query runs again after a save (species 'NF')";
}

TEST_F(ContratoNotas, OnlyTheMarkedInvoiceTakesTheCodeWhenAnEntryInvoiceSharesItsNumber)
{
    // Partner 50 also supplies: its own invoice 1-1, entered here, carries
    // the same company, number, series and partner as output invoice 1-1.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvc, nfdlan, "
             "nftipoemissao) values (8, 10, 50, 1, '1', 'FT', 8, 70, '2026-03-11', 'T')");
    TFormContrCob form;
    form.Show();
    form.RGNatureza->SetItemIndex(1);
    form.CheckQualquerData->SetChecked(true);
    // The number filter narrows the list to invoice 1. The assert of a single row shows that entry
    // invoice 8 and company 20's invoice 18 are not offered.
    form.EditNumero->SetText(QStringLiteral("1"));
    form.tbSelecionarClick(nullptr);
    ASSERT_EQ(form.QueryNF.RecordCount(), 1);
    form.DBGrid1DblClick(nullptr);
    form.EditContrato->SetText(QStringLiteral("CT-1"));
    respondendo({"&Sim"}, [&] { form.tbGravarClick(nullptr); });
    // Listed by nfcod, only 1 carries CT-1. Entry invoice 8 has the same company, number, series
    // and partner, and it stays without a code, as does company 20's invoice 18.
    EXPECT_EQ(noBanco("select string_agg(nfcod || '=' || coalesce(nf_numcontrato, '-'), ',' order by nfcod) from nf "
                      "where nfnum = 1"),
              "1=CT-1,8=-,18=-");
}

// Company 10's 'LA' boleto documents 11 (not printed, invoice 11 of loading
// 700) and 12 (not printed), 13 already printed, 14 settled and 15 of cash.
struct ListagemBoletos : ::testing::Test, kv::test::BancoReceber {
    // The company row with a city gives the printed "Data" value its "SAO PAULO, " prefix. After
    // the updates, only document 13 is stamped printed and docnum copies doc_notafiscal. Invoice
    // 11 with loading 700 is the link the loading filter follows for document 11.
    ListagemBoletos()
    {
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        Documento(11, "LA", 2, "100");
        Documento(12, "LA", 2, "250.5");
        Documento(13, "LA", 2, "30");
        Documento(14, "BA", 2, "40");
        Documento(15, "LA", 1, "50");
        tdb.exec("update doc set docimpresso = case when doccod = 13 then 'S' else 'N' end;"
                 "update doc set docnum = doc_notafiscal;"
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfpvcarcod) values "
                 "(11, 10, 50, 11, '1', 'FT', 700)");
        // Every test starts from the form already shown with any date accepted.
        form.Show();
        form.CheckQualquerData->SetChecked(true);
    }
    // Refreshes the list through Atualiza and returns the document codes in the order QBolDoc
    // holds them; no rows gives "".
    QString listados()
    {
        form.Atualiza();
        QStringList r;
        for (form.QBolDoc.First(); !form.QBolDoc.Eof(); form.QBolDoc.Next())
            r << form.QBolDoc.FieldByName(QStringLiteral("doccod"))->AsString();
        return r.join(u',');
    }
    // Members are built before the constructor body runs, so the form already exists when the
    // constructor shows it.
    TFrmRelBol form;
};

TEST_F(ListagemBoletos, OpenBoletosListedByPrintedStateDebtorAndLoading)
{
    // By default, only the open, not-printed boleto documents are listed: 13 is printed, 14 is
    // settled and 15 is cash.
    EXPECT_EQ(listados(), "11,12");
    EXPECT_EQ(form.StatusBar1->Panels(0)->Text(), "Qtde de Boletos: 2");
    // Item 0 lists the printed ones and item 1 the not-printed ones.
    form.RGImpressos->SetItemIndex(0);
    EXPECT_EQ(listados(), "13");
    form.RGImpressos->SetItemIndex(1);
    // Loading 700 keeps 11, whose invoice 11 has that loading. Document 12 has no such invoice.
    form.EditCar->SetText(QStringLiteral("700"));
    EXPECT_EQ(listados(), "11");
    form.EditCar->Clear();
    // With the loading cleared, debtor 51 matches none of the documents, so the list is empty.
    form.EditDev->SetText(QStringLiteral("51"));
    EXPECT_EQ(listados(), "");
}

TEST_F(ListagemBoletos, PrintingStampsTheMarkedOnesOnlyAfterTheReportRan)
{
    EXPECT_EQ(listados(), "11,12");
    // Rows come marked from the list. The double-click unmarks 12 and leaves only 11 marked, as
    // the printed value 100,00 and the stamps below show.
    ASSERT_TRUE(form.QBolDoc.Locate(QStringLiteral("doccod"), 12));
    form.DBGrid1DblClick(nullptr);
    {
        // A report that fails stamps nothing.
        kv::ExecutaRaveHook = [](const QString &, const QStringList &, const QStringList &, const kv::ConexoesRave &) {
            throw Exception(QStringLiteral("impressora desligada"));
        };
        // The failure reaches the caller of the click handler.
        EXPECT_THROW(form.tbImprimirClick(nullptr), Exception);
        // The hook is cleared so that the capture object below handles the next print.
        kv::ExecutaRaveHook = nullptr;
        // No document is stamped, because the report never ran.
        EXPECT_EQ(noBanco("select string_agg(doccod || docimpresso, ',' order by doccod) from doc"),
                  "11N,12N,13S,14N,15N");
        // After the failure the list is not left filtered, and the print button is usable again.
        EXPECT_FALSE(form.QBolDoc.Filtered());
        EXPECT_TRUE(form.tbImprimir->Enabled());
    }
    // Records every report run from here on, with its file, parameter names and values, and its
    // text.
    kv::test::ImpressaoRave impressao;
    form.tbImprimirClick(nullptr);
    // The single report has two parameters: the city-and-date line, and "1", the count of marked
    // rows.
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "ListBolDoc.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes, (QStringList{"Data", "Qtde"}));
    EXPECT_EQ(impressao.impressoes[0].valores[1], "1");
    EXPECT_TRUE(impressao.impressoes[0].valores[0].startsWith(QStringLiteral("SAO PAULO, ")));
    // Faltam returns the expected texts that the printed output lacks, so an empty list means all
    // of them were printed.
    EXPECT_EQ(impressao.Faltam({"Listagem de Boletos", "100,00", "CLIENTE CINQUENTA", "Qtde de Boletos:"}),
              QStringList{});
    EXPECT_FALSE(impressao.texto().contains(QStringLiteral("250,50"))) << "only the marked rows print";
    // Only 11 now carries 'S'; 12 was unmarked and keeps 'N'.
    EXPECT_EQ(noBanco("select string_agg(doccod || docimpresso, ',' order by doccod) from doc"), "11S,12N,13S,14N,15N");
    // The printed list is not refreshed by printing, so both rows remain until Atualiza runs.
    EXPECT_EQ(form.QBolDoc.RecordCount(), 2) << "the list stays until the next refresh";
    // After the refresh, 11 drops out because it is now printed.
    EXPECT_EQ(listados(), "12");

    // Everything unmarked: nothing printed, nothing stamped.
    form.DBGrid1TitleClick(form.DBGrid1->Columns(0));
    // The title click has unmarked every row, so printing stops at this message. No report runs
    // and no stamp is written.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbImprimirClick(nullptr); }),
              QStringList{"Nestas condições não há o que ser impresso."});
    EXPECT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(noBanco("select string_agg(doccod || docimpresso, ',' order by doccod) from doc"), "11S,12N,13S,14N,15N");
}

} // namespace
