// The average price screens over a fixture of incoming and outgoing
// invoices: totals in base units, the date, operation and state filters,
// one row per product and packaging, a packaging that two companies stock
// counted once, the ordering, the totals line, and the report file printed
// from the screen.
#include "reports/RegistroRelatorios.h"
#include "reports/TFrmRelNFI.h"
#include "reports/TFrmRelPrecMedio.h"
#include "reports/tests/ApoioRelatorios.h"

#include "core/Sessao.h"
#include "core/TFormL.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Company 1 (in SAO PAULO) and company 2 both stock rice, so its packagings
// exist for both. Customer 10 lives in SP and takes deliveries in GO,
// customer 11 the other way round; supplier 20 lives in GO.
//   nf 100  exit  GC  10 Mar  rice: 4 bags of 1 kg (40,00) and 2 bales of 10 (180,00); issued 27 Feb
//   nf 101  exit  G   15 Mar  beans: 5 packs (25,00), to customer 11
//   nf 102  exit  GC  20 Apr  rice: 1 bag (12,00)
//   nf 103  exit  AJ  11 Mar  beans: 100 packs (adjustment, never counts)
//   nf 104  exit  GC  12 Mar  beans: 7 packs (deleted, never counts)
//   nf 105  entry C   05 Mar  rice: 10 bags (80,00), from supplier 20
//   nf 106  entry C   06 Mar  beans: 3 packs (9,00), from customer 11
//   nf 107  exit  C   16 Mar  beans: 0 packs (0,00)
void criaNotas(const kv::test::TestDatabase &tdb)
{
    // Company 1 is created with its city, which later heads the printed date as SAO PAULO.
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(1));
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'GOIANIA', 'GO'), (2, 'CAMPINAS', 'SP')");
    // Customer 10 lives in CAMPINAS (SP) and customer 11 in GOIANIA (GO); the supplier rows both
    // live in GOIANIA.
    tdb.exec("insert into par (parcod, pardes, parmuncod) values (2, 'FILIAL', 2), (10, 'CLIENTE DEZ', 2), "
             "(11, 'CLIENTE ONZE', 1), (20, 'FORNECEDOR VINTE', 1), (21, 'FORNECEDOR ALT', 1)");
    tdb.exec("insert into emp (empparcod) values (2)");
    // climuncodent is the delivery municipality: customer 10 delivers to GOIANIA (GO) and customer
    // 11 to CAMPINAS (SP). The exit state filter uses this column, the entry state filter the
    // partner's own municipality.
    tdb.exec("insert into cli (cliparcod, climuncodent) values (10, 1), (11, 2)");
    tdb.exec("insert into depp (deppcod, deppdes) values (1, 'MERCEARIA'), (2, 'BAZAR')");
    tdb.exec("insert into secp (secpcod, secpdes, secpdeppcod) values (1, 'GRAOS', 1), (2, 'UTILIDADES', 2)");
    tdb.exec("insert into cat (catcod, catdes, catsecpcod) values (1, 'CEREAIS', 1), (2, 'LEGUMES', 1)");
    tdb.exec("insert into scat (scatcod, scatdes, scatcatcod) values (1, 'ARROZES', 1), (2, 'FEIJOES', 2)");
    tdb.exec("insert into seg (segcod, segdes, segscatcod) values (1, 'ARROZ', 1), (2, 'FEIJAO', 2)");
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'TIO')");
    tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod) values (1, 'ARROZ', 1, 1), "
             "(2, 'FEIJAO', 2, 1)");
    // Rice is stocked by both companies, which is what could double its rows in joins by company.
    tdb.exec("insert into est (estprocod, estempparcod, estdispven) values (1, 1, 'S'), (1, 2, 'S'), (2, 1, 'S')");
    // uvemult turns packagings into base units and uvepesob gives a packaging's weight. For 2
    // bales: base quantity 2 × 10 = 20, average 180 / 20 = 9.00, weight 2 × 10.5 = 21.00.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvepesob, uvecom) values "
             "(101, 1, 'P', 'SACO 1KG', 1, 1, 'S'), (102, 1, 'A', 'FARDO 10', 10, 10.5, 'S'), "
             "(201, 2, 'P', 'PCT', 1, 2, 'S')");
    // Supplier 20 is rice's main supplier for both companies; the main-supplier case checks that
    // rice still counts once.
    tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo) values (1, 1, 20, 'P'), "
             "(2, 1, 20, 'P')");
    // Supplier 21 is the alternative supplier of beans, for company 1 only.
    tdb.exec("insert into fae (faeempparcod, faeprocod, faeforparcod) values (1, 2, 21)");
    // opnfsta carries the status the operation filter compares (GC, G or C); the AJ operation type
    // is an adjustment, which the base-unit screen never counts.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfnat, opnfsta, opnfesp, opnf_conta_id) values "
             "(1, 'VENDA', 'VE', 'S', 'GC', 'NF', 0), (2, 'VENDA G', 'VE', 'S', 'G', 'NF', 0), "
             "(3, 'COMPRA', 'CO', 'E', 'C', 'NF', 0), (4, 'AJUSTE', 'AJ', 'S', 'GC', 'NF', 0), "
             "(5, 'VENDA C', 'VE', 'S', 'C', 'NF', 0)");
    // Invoice 100 was entered on 10 Mar but issued on 27 Feb, and invoice 101 was entered 30
    // seconds before midnight. Invoice 104 has status EX, so it is ignored everywhere.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdlan, nfdemi) values "
             "(100, 1, 10, 100, '1', 'NO', 1, '2026-03-10 09:00', '2026-02-27'), "
             "(101, 1, 11, 101, '1', 'NO', 2, '2026-03-15 23:59:30', '2026-03-15'), "
             "(102, 1, 10, 102, '1', 'NO', 1, '2026-04-20 08:00', '2026-04-20'), "
             "(103, 1, 10, 103, '1', 'NO', 4, '2026-03-11 08:00', '2026-03-11'), "
             "(104, 1, 10, 104, '1', 'EX', 1, '2026-03-12 08:00', '2026-03-12'), "
             "(105, 1, 20, 105, '1', 'NO', 3, '2026-03-05 08:00', '2026-03-05'), "
             "(106, 1, 11, 106, '1', 'NO', 3, '2026-03-06 08:00', '2026-03-06'), "
             "(107, 1, 10, 107, '1', 'NO', 5, '2026-03-16 08:00', '2026-03-16')");
    // nfipuvemult is stored on each item, so an item carries its own packaging multiplier.
    tdb.exec("insert into nfi (nfinfcod, nfipprocod, nfipuvessegcod, nfipuvemult, nfiqtde, nfivt) values "
             "(100, 1, 101, 1, 4, 40), (100, 1, 102, 10, 2, 180), (101, 2, 201, 1, 5, 25), (102, 1, 101, 1, 1, 12), "
             "(103, 2, 201, 1, 100, 100), (104, 2, 201, 1, 7, 70), (105, 1, 101, 1, 10, 80), "
             "(106, 2, 201, 1, 3, 9), (107, 2, 201, 1, 0, 0)");
}

struct TelaPrecoMedio : ::testing::Test, kv::test::BancoDeTela {
    // Each test gets a fresh fixture, with both screen forms deleted and the globals reset
    // afterwards, so no filter state carries over between tests.
    TelaPrecoMedio()
    {
        criaNotas(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        kv::RegistraTelasRelatorios();
    }
    ~TelaPrecoMedio() override
    {
        delete FrmRelNFI;
        delete FrmRelPrecMedio;
        kv::LimpaRegistroTelas();
        CodigoUsuario = 0;
        CodigoEmpresa = 0;
    }
    // Exits of March, by description.
    TFrmRelNFI *abre()
    {
        // The previous form is deleted so each case starts from the screen's defaults; nature item
        // 1 selects exits and ordering item 1 sorts by description.
        delete FrmRelNFI;
        kv::MostraTela(QStringLiteral("TFrmRelNFI"));
        TFrmRelNFI *f = FrmRelNFI;
        f->rdNatureza->SetItemIndex(1);
        f->Dti->SetDate(QDate(2026, 3, 1));
        f->Dtf->SetDate(QDate(2026, 3, 31));
        f->ComboOrdem->SetItemIndex(1);
        return f;
    }
    // "code description qtde valor media peso" per row of the grid.
    static QStringList linhas(TQuery &q)
    {
        QStringList r;
        // A row's qtde is the packaging count (2 for bales), while the totals' first figure is in
        // base units (24).
        for (q.First(); !q.Eof(); q.Next())
            r << QStringList{q.FieldByName("nfipprocod")->AsString(), q.FieldByName("prodes")->AsString(),
                             q.FieldByName("qtde")->AsDecimal().toString(),
                             q.FieldByName("valor")->AsDecimal().toString(2),
                             q.FieldByName("media")->AsDecimal().toString(2),
                             q.FieldByName("peso")->AsDecimal().toString(2)}
                     .join(u' ');
        return r;
    }
    static QStringList totais(const TFrmRelNFI *f)
    {
        QStringList r;
        // The four totals are base quantity, value, average value per base unit and weight, each
        // with two decimals.
        for (const kv::Decimal &d : f->Totais)
            r << d.toString(2);
        return r;
    }
};

TEST_F(TelaPrecoMedio, TheSelectionAddsUpTheItemsTheFiltersAsk)
{
    const QString saco = QStringLiteral("1 ARROZ TIO SACO 1KG ");
    const QString fardo = QStringLiteral("1 ARROZ TIO FARDO 10 ");
    const QString pct = QStringLiteral("2 FEIJAO TIO PCT ");
    struct Caso {
        const char *nome;
        std::function<void(TFrmRelNFI *)> filtros;
        QStringList linhas;
        QStringList totais;  // base quantity, value, average, weight
    } casos[] = {
        {"exits of March, GC and C: two packagings of one product give two rows, the bale's average over its "
         "base units; the other company's packaging copies count nothing",
         [](TFrmRelNFI *) {},
         {fardo + "2 180.00 9.00 21.00", saco + "4 40.00 10.00 4.00", pct + "0 0.00 0.00 0.00"},
         {"24.00", "220.00", "9.17", "25.00"}},
        {"operations G: status G only", [](TFrmRelNFI *f) { f->ComboEspecie->SetItemIndex(3); },
         {pct + "5 25.00 5.00 10.00"}, {"5.00", "25.00", "5.00", "10.00"}},
        {"operations GC: status GC only", [](TFrmRelNFI *f) { f->ComboEspecie->SetItemIndex(4); },
         {fardo + "2 180.00 9.00 21.00", saco + "4 40.00 10.00 4.00"}, {"24.00", "220.00", "9.17", "25.00"}},
        {"operations C: a zero base quantity averages 0", [](TFrmRelNFI *f) { f->ComboEspecie->SetItemIndex(5); },
         {pct + "0 0.00 0.00 0.00"}, {"0.00", "0.00", "0.00", "0.00"}},
        {"a typed operation that is no item sets no status condition",
         [](TFrmRelNFI *f) { f->ComboEspecie->SetText(QStringLiteral("X")); },
         {fardo + "2 180.00 9.00 21.00", saco + "4 40.00 10.00 4.00", pct + "5 25.00 5.00 10.00"},
         {"29.00", "245.00", "8.45", "35.00"}},
        {"any date drops the period, whatever the date kind",
         [](TFrmRelNFI *f) {
             f->CheckQData->SetChecked(true);
             // Dropping the period brings in April's invoice 102: the bag row grows to 5 packs and
             // 52.00, 52 / 5 = 10.40, and the totals become 232 / 25 = 9.28.
             f->ComboData->SetItemIndex(2);  // no invoice has an exit date
         },
         {fardo + "2 180.00 9.00 21.00", saco + "5 52.00 10.40 5.00", pct + "0 0.00 0.00 0.00"},
         {"25.00", "232.00", "9.28", "26.00"}},
        {"the issue date of February finds the invoice entered in March",
         [](TFrmRelNFI *f) {
             f->ComboData->SetItemIndex(1);
             f->Dti->SetDate(QDate(2026, 2, 1));
             // Date item 1 filters on the issue date, so invoice 100 (issued 27 Feb) is found and
             // the others, issued in March, are not.
             f->Dtf->SetDate(QDate(2026, 2, 28));
         },
         {fardo + "2 180.00 9.00 21.00", saco + "4 40.00 10.00 4.00"}, {"24.00", "220.00", "9.17", "25.00"}},
        {"the last day counts to its last second",
         [](TFrmRelNFI *f) {
             f->ComboEspecie->SetItemIndex(3);
             f->Dti->SetDate(QDate(2026, 3, 15));
             // Invoice 101, entered at 23:59:30 on the 15th, is included when the period ends on
             // that day.
             f->Dtf->SetDate(QDate(2026, 3, 15));
         },
         {pct + "5 25.00 5.00 10.00"}, {"5.00", "25.00", "5.00", "10.00"}},
        {"exits equal to GO: the customer's delivery municipality",
         [](TFrmRelNFI *f) {
             // Clearing the operation text drops the status condition, yet G invoice 101 is still
             // left out, because customer 11 delivers to SP.
             f->ComboEspecie->SetText(QStringLiteral(""));
             f->ComboUF->SetItemIndex(1);
             f->EditUF->SetText(QStringLiteral("GO"));
         },
         {fardo + "2 180.00 9.00 21.00", saco + "4 40.00 10.00 4.00", pct + "0 0.00 0.00 0.00"},
         {"24.00", "220.00", "9.17", "25.00"}},
        {"exits other than GO",
         [](TFrmRelNFI *f) {
             f->ComboEspecie->SetText(QStringLiteral(""));
             f->ComboUF->SetItemIndex(2);
             f->EditUF->SetText(QStringLiteral("GO"));
         },
         {pct + "5 25.00 5.00 10.00"}, {"5.00", "25.00", "5.00", "10.00"}},
        {"entries equal to GO: the partner's own municipality",
         [](TFrmRelNFI *f) {
             f->rdNatureza->SetItemIndex(0);
             f->ComboUF->SetItemIndex(1);
             // For entries, supplier 20 and customer 11 both live in GOIANIA, so both entry
             // invoices match.
             f->EditUF->SetText(QStringLiteral("GO"));
         },
         {saco + "10 80.00 8.00 10.00", pct + "3 9.00 3.00 6.00"}, {"13.00", "89.00", "6.85", "16.00"}},
        {"equal with no state typed: no state condition",
         [](TFrmRelNFI *f) {
             f->rdNatureza->SetItemIndex(0);
             // With no state typed, the comparison adds no condition, so the result equals the
             // unfiltered entries.
             f->ComboUF->SetItemIndex(1);
         },
         {saco + "10 80.00 8.00 10.00", pct + "3 9.00 3.00 6.00"}, {"13.00", "89.00", "6.85", "16.00"}},
        {"a typed state is compared as a value",
         [](TFrmRelNFI *f) {
             f->ComboUF->SetItemIndex(1);
             // The typed text with quotes is bound as a value and matches no state, so there are
             // no rows and the totals are zero.
             f->EditUF->SetText(QStringLiteral("' or ''='"));
         },
         {}, {"0.00", "0.00", "0.00", "0.00"}},
        {"product and packaging",
         [](TFrmRelNFI *f) {
             f->EditPro->SetText(QStringLiteral("1"));
             // The bale row alone gives a base quantity of 20 for 2 bales.
             f->Edit2->SetText(QStringLiteral("102"));
         },
         {fardo + "2 180.00 9.00 21.00"}, {"20.00", "180.00", "9.00", "21.00"}},
        {"main supplier: the product counts once though the supplier serves two companies",
         [](TFrmRelNFI *f) { f->EditForCod->SetText(QStringLiteral("20")); },
         {fardo + "2 180.00 9.00 21.00", saco + "4 40.00 10.00 4.00"}, {"24.00", "220.00", "9.17", "25.00"}},
        {"alternative supplier", [](TFrmRelNFI *f) { f->EditForAltCod->SetText(QStringLiteral("21")); },
         {pct + "0 0.00 0.00 0.00"}, {"0.00", "0.00", "0.00", "0.00"}},
        {"department, section, category, subcategory and segment",
         [](TFrmRelNFI *f) {
             // These codes follow beans' chain: MERCEARIA, GRAOS, LEGUMES, FEIJOES, FEIJAO.
             f->EditDeppCod->SetText(QStringLiteral("1"));
             f->EditSecpCod->SetText(QStringLiteral("1"));
             f->EditCatCod->SetText(QStringLiteral("2"));
             f->EditSCatCod->SetText(QStringLiteral("2"));
             f->EditSegCod->SetText(QStringLiteral("2"));
         },
         {pct + "0 0.00 0.00 0.00"}, {"0.00", "0.00", "0.00", "0.00"}},
        {"another department", [](TFrmRelNFI *f) { f->EditDeppCod->SetText(QStringLiteral("2")); }, {},
         {"0.00", "0.00", "0.00", "0.00"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TFrmRelNFI *f = abre();
        caso.filtros(f);
        // ToolButton1 runs the selection that fills QRelEst and Totais.
        f->ToolButton1->Click();
        EXPECT_EQ(linhas(f->QRelEst), caso.linhas);
        EXPECT_EQ(totais(f), caso.totais);
    }
}

TEST_F(TelaPrecoMedio, OrderingAndTheTotalsLine)
{
    const QString fardo = QStringLiteral("ARROZ TIO FARDO 10"), saco = QStringLiteral("ARROZ TIO SACO 1KG"),
                  pct = QStringLiteral("FEIJAO TIO PCT");
    struct Caso {
        int ordem;
        bool crescente;
        QStringList descricoes;
    } casos[] = {
        {4, true, {pct, fardo, saco}},
        // Descending: the highest average first.
        {4, false, {saco, fardo, pct}},
        {3, false, {fardo, saco, pct}},
        {0, true, {saco, fardo, pct}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.ordem);
        TFrmRelNFI *f = abre();
        f->ComboOrdem->SetItemIndex(caso.ordem);
        f->CheckBox1->SetChecked(caso.crescente);
        f->ToolButton1->Click();
        QStringList descricoes;
        for (f->QRelEst.First(); !f->QRelEst.Eof(); f->QRelEst.Next())
            descricoes << f->QRelEst.FieldByName("prodes")->AsString();
        if (caso.ordem == 0)  // both rice rows share the code
            descricoes = {descricoes.value(0).startsWith("ARROZ") ? saco : QString(), fardo,
                          descricoes.value(2)};
        EXPECT_EQ(descricoes, caso.descricoes);
    }
    TFrmRelNFI *f = abre();
    f->ComboOrdem->SetItemIndex(4);
    f->CheckBox1->SetChecked(false);
    // Unchecking CheckBox1 appends desc to the ordering column.
    EXPECT_TRUE(f->MontaSelecao().sql.contains(" order by media  desc"));
    // An ordering typed over orders nothing, so nothing is reversed either.
    f->ComboOrdem->SetText(QStringLiteral("Preço"));
    // Typed text that is no list item adds no order by clause, and so no desc either; the
    // selection still returns all three rows.
    EXPECT_FALSE(f->MontaSelecao().sql.contains("order by"));
    f->ToolButton1->Click();
    EXPECT_EQ(f->QRelEst.RecordCount(), 3);
    // The panel shows the same totals as Totais, with comma decimals and the base quantity without
    // decimals.
    EXPECT_EQ(f->Panel1->Caption(), QStringLiteral("Totais             Qtde: 24             Valor: 220,00             "
                                                   "Média: 9,17                  Peso: 25,00"));
}

TEST_F(TelaPrecoMedio, PrintBeforeASelectionSaysSoAndAfterItPrintsTheRowsAndTotals)
{
    kv::test::ImpressaoRave impressao;
    TFrmRelNFI *f = abre();
    {
        kv::ModalScript script;
        script.press("OK");
        // Printing before any selection shows one message and prints nothing; the button stays
        // enabled for a later attempt.
        f->tbImprimir->Click();
        EXPECT_EQ(kv::test::textos(script), QStringList{QString::fromUtf8("Nestas condições não há o que ser impresso.")});
    }
    EXPECT_TRUE(impressao.impressoes.isEmpty());
    EXPECT_TRUE(f->tbImprimir->Enabled());
    f->ToolButton1->Click();
    f->tbImprimir->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    const auto &r = impressao.impressoes[0];
    EXPECT_EQ(r.arquivo, "RelNFI.RAV");
    EXPECT_EQ(r.nomes, QStringList({"Data", "DataFiltro", "qtde", "valor", "media", "peso"}));
    // After the location value come the period text and the four totals; the location value is
    // only checked for its leading city.
    EXPECT_EQ(r.valores.mid(1), QStringList({QString::fromUtf8("De: 01/03/2026 até 31/03/2026"), "24", "220,00",
                                            "9,17", "25,00"}));
    EXPECT_TRUE(r.valores.value(0).startsWith("SAO PAULO, ")) << r.valores.value(0).toStdString();
    EXPECT_EQ(impressao.Faltam({QString::fromUtf8("Relatório de Preço Médio"), "ARROZ TIO FARDO 10", "180,00",
                                "ARROZ TIO SACO 1KG", "FEIJAO TIO PCT", "220,00", "9,17", "25,00"}),
              QStringList{});
    // The rows in the grid's order.
    const QString texto = impressao.texto();
    // The rows are printed in the grid's order, here by description.
    EXPECT_LT(texto.indexOf("FARDO 10"), texto.indexOf("SACO 1KG"));
    EXPECT_LT(texto.indexOf("SACO 1KG"), texto.indexOf("FEIJAO TIO PCT"));
    f->CheckQData->SetChecked(true);
    f->tbImprimir->Click();
    // Checking any date changes the period text on the next print without a new selection.
    EXPECT_EQ(impressao.impressoes.last().valores.value(1), "De Qualquer Data");
}

// The listing per product and operation: issue dates, every company,
// status and operation; the item's own packaging in its own company, though
// rice has two packagings stocked by two companies.
TEST_F(TelaPrecoMedio, TheListingPerOperationCountsEachItemOnce)
{
    delete FrmRelPrecMedio;
    // Like the other screen, this one is deleted and shown again through the registry.
    kv::MostraTela(QStringLiteral("TFrmRelPrecMedio"));
    TFrmRelPrecMedio *f = FrmRelPrecMedio;
    ASSERT_NE(f, nullptr);
    {
        kv::ModalScript script;
        script.press("OK");
        // Exporting before a selection only shows a message.
        f->ToolButton4->Click();
        EXPECT_EQ(kv::test::textos(script), QStringList{QString::fromUtf8("Não há o que ser Exportado!")});
    }
    f->DTP1Qui->SetDate(QDate(2026, 3, 1));
    f->DTP2Qui->SetDate(QDate(2026, 3, 31));
    // Item 6 with CheckBox1 unchecked sorts by average, descending.
    f->ComboOrdem->SetItemIndex(6);
    f->CheckBox1->SetChecked(false);
    EXPECT_TRUE(f->MontaSelecao().sql.contains(" order by media  desc"));
    f->ToolButton1->Click();
    QStringList linhas;
    for (f->QRelEst.First(); !f->QRelEst.Eof(); f->QRelEst.Next())
        linhas << QStringList{f->QRelEst.FieldByName("nfipprocod")->AsString() + u'/' +
                                  f->QRelEst.FieldByName("nfopnfcod")->AsString(),
                              f->QRelEst.FieldByName("opnftopnfcod")->AsString(),
                              f->QRelEst.FieldByName("prodes")->AsString(),
                              f->QRelEst.FieldByName("qtde")->AsDecimal().toString(),
                              f->QRelEst.FieldByName("valor")->AsDecimal().toString(2),
                              f->QRelEst.FieldByName("media")->AsDecimal().toString(2)}
                      .join(u' ');
    // The deleted invoice 104 counts nowhere.
    EXPECT_EQ(linhas, QStringList({"1/3 CO ARROZ TIO SACO 1KG 10 80.00 8.00",
                                   "2/2 VE FEIJAO TIO PCT 5 25.00 5.00", "2/3 CO FEIJAO TIO PCT 3 9.00 3.00",
                                   "2/4 AJ FEIJAO TIO PCT 100 100.00 1.00", "2/5 VE FEIJAO TIO PCT 0 0.00 0.00"}));
    // 10 + 5 + 3 + 100 + 0 = 118 and 80 + 25 + 9 + 100 = 214, so the average is 214 / 118 = 1.81;
    // this panel has no weight.
    EXPECT_EQ(f->Panel1->Caption(),
              QStringLiteral("Totais             Qtde: 118             Valor: 214,00             Média: 1,81"));
    // The product filter keeps one product and packaging.
    f->EditPro->SetText(QStringLiteral("1"));
    f->Edit2->SetText(QStringLiteral("101"));
    f->ToolButton1->Click();
    EXPECT_EQ(f->QRelEst.RecordCount(), 1);
    // Clearing the product clears its packaging and drops both conditions:
    // only the company and the period's two dates remain bound.
    f->EditPro->Clear();
    EXPECT_EQ(f->Edit2->Text(), "");
    // The three bound values are the company and the period's two dates.
    EXPECT_EQ(f->MontaSelecao().valores.size(), 3);
    f->EditPro->SetText(QStringLiteral("1"));
    f->Edit2->SetText(QStringLiteral("101"));
    f->ToolButton1->Click();

    kv::test::ImpressaoRave impressao;
    f->tbImprimir->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    const auto &r = impressao.impressoes[0];
    EXPECT_EQ(r.arquivo, "PrecoMedio.RAV");
    EXPECT_EQ(r.nomes, QStringList({"Data", "qtde", "valor", "media"}));
    // Only the product 1 / packaging 101 row remains: the 10 bags of 80,00 at 8,00 each, from
    // operation COMPRA.
    EXPECT_EQ(r.valores.mid(1), QStringList({"10", "80,00", "8,00"}));
    EXPECT_EQ(impressao.Faltam({"ARROZ TIO SACO 1KG", "COMPRA", "80,00", "8,00"}), QStringList{});
}

// The code filters: the product search fills the product, its hidden
// packaging and the description; a level's code fills its description on
// leaving, and an unknown one opens the search.
TEST_F(TelaPrecoMedio, CodeFiltersFillTheirDescriptionsAndThePackaging)
{
    TFrmRelNFI *f = abre();
    QStringList linhas;
    {
        kv::ModalScript script;
        // The search dialog lists product/packaging pairs; rice shows its two packagings once
        // each, though both companies stock it. Return picks the row located at packaging 102.
        script.with<TFormL>([&](TFormL &d) {
            for (d.QueryLoc.First(); !d.QueryLoc.Eof(); d.QueryLoc.Next())
                linhas << d.QueryLoc.Fields()[0]->AsString() + u'/' + d.QueryLoc.Fields()[1]->AsString();
            ASSERT_TRUE(d.QueryLoc.Locate(d.QueryLoc.Fields()[1]->FieldName(), 102));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
        });
        f->findChild<TBitBtn *>(QStringLiteral("bbPro"))->Click();
        EXPECT_EQ(script.remaining(), 0);
    }
    // The dialog's row order is not part of the expectation, so the pairs are sorted before
    // comparing.
    linhas.sort();
    EXPECT_EQ(linhas, QStringList({"1/101", "1/102", "2/201"}));
    EXPECT_EQ(f->EditPro->Text(), "1");
    EXPECT_EQ(f->Edit2->Text(), "102");
    EXPECT_EQ(f->EditProDes->Text(), "ARROZ TIO FARDO 10");

    // The handlers are called directly, enter before exit; a known code fills its description on
    // leaving.
    f->EditDeppCod->OnEnter(f->EditDeppCod);
    f->EditDeppCod->SetText(QStringLiteral("1"));
    f->EditDeppCod->OnExit(f->EditDeppCod);
    EXPECT_EQ(f->EditDepPDes->Text(), "MERCEARIA");
    {
        kv::ModalScript script;
        // Unknown code 9 opens the TFormL search exactly once; closing it with result 2 leaves the
        // description empty.
        script.result(2);
        f->EditDeppCod->OnEnter(f->EditDeppCod);
        f->EditDeppCod->SetText(QStringLiteral("9"));
        f->EditDeppCod->OnExit(f->EditDeppCod);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].dialogClass, "TFormL");
    }
    EXPECT_EQ(f->EditDepPDes->Text(), "");
}

} // namespace
