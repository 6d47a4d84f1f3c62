/*
 * Tests the production-order query screen, the statement builder behind its filters, and the
 * consolidated report screen, all against the seven orders of OrdensEmTodoStatus. That fixture
 * inserts the orders with their items, raw materials, cost items and batches. It also registers
 * the stock screens so kv::MostraTela can build them by class name, and clears the registry on
 * destruction. TelaConsultaOP and TelaRelConsolidado each open one screen through its global
 * pointer and delete it afterwards. The report fixture also replaces the report hook with a
 * recorder and resets it when done.
 */
#include "stock/ConsultaOrdemProducao.h"

#include "core/GanchosImpressao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "stock/RegistroEstoque.h"
#include "stock/TFormConsultaOP.h"
#include "stock/TFormRelOrdProdCBConsolidado.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Orders of company 10 in every status, with their creators, days, items
// and raw materials:
//   11 AA ana  02/03  basket 800 (rice, beans)
//   12 EX beto 05/03  kit 900 (rice, oil)
//   13 PD ana  10/03 18:30  kit 700 (beans)
//   14 SP beto 12/03  basket 800 (rice, beans)
//   15 AA ana  03/03  basket 800, no raw material: never found
//   16 AA beto 04/03  basket 800 and kit 700, each with raw materials
//   17 AA of company 20: never found
struct OrdensEmTodoStatus : kv::test::BancoProducao {
    OrdensEmTodoStatus()
    {
        tdb.exec(R"(
            insert into fun (funparcod, funempparcod) values (55, 10), (66, 10);
            insert into emp (empparcod) values (10);
            insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opobs) values
              (11, 10, 'AA', 55, '2026-03-02 08:00', 'PRIMEIRA'), (12, 10, 'EX', 66, '2026-03-05 09:00', null),
              (13, 10, 'PD', 55, '2026-03-10 18:30', null), (14, 10, 'SP', 66, '2026-03-12 07:00', null),
              (15, 10, 'AA', 55, '2026-03-03 10:00', null), (16, 10, 'AA', 66, '2026-03-04 11:00', 'DUAS LINHAS'),
              (17, 20, 'AA', 55, '2026-03-04 12:00', null);
            insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate, opiqtdeperda, opiproacabqtde) values
              (11, 800, 10, 0, 0, 1), (12, 900, 5, 0, 0, 6), (13, 700, 4, 4, 0, 1), (14, 800, 3, 1, 0, 1),
              (15, 800, 2, 0, 0, 1), (16, 800, 6, 0, 0, 1), (16, 700, 2, 0, 0, 1), (17, 800, 1, 0, 0, 1);
            insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpreprocesso) values
              (11, 800, 100, 2, 'N'), (11, 800, 200, 1, 'N'), (12, 900, 100, 1, 'N'), (12, 900, 300, 0.5, 'N'),
              (13, 700, 200, 1, 'N'), (14, 800, 100, 2, 'N'), (14, 800, 200, 1, 'N'), (16, 800, 100, 2, 'N'),
              (16, 800, 200, 1, 'N'), (16, 700, 200, 1, 'N'), (17, 800, 100, 2, 'N');
            insert into opiicp values (16, 800, 1, 3), (16, 700, 1, 0.75);
            insert into lote (lotecod, loteprocod, lotedes, lotepartida) values (41, 800, 'CESTA L1', 'P1'),
              (47, 700, 'KIT L1', 'K1');
            insert into opilote (opiloteopcod, opiloteprocod, opiloteuvecod, opilotelotecod, opiloteuvemult,
                                 opiloteqtde) values (16, 800, 8001, 41, 1, 0), (16, 700, 7001, 47, 1, 0);
        )");
        // Registration lets kv::MostraTela create the screens from their class names.
        kv::RegistraTelasEstoque();
    }
    ~OrdensEmTodoStatus() { kv::LimpaRegistroTelas(); }

    // Walks the dataset from its first row, so the cursor ends at Eof and detail datasets follow
    // it. Values are trimmed and joined by commas; no rows gives an empty string.
    static QString coluna(TDataSet &d, const char *campo)
    {
        QStringList valores;
        for (d.First(); !d.Eof(); d.Next())
            valores << d.FieldByName(QLatin1String(campo))->AsString().trimmed();
        return valores.join(u',');
    }
};

struct TelaConsultaOP : ::testing::Test, OrdensEmTodoStatus {
    TFormConsultaOP *f = nullptr;
    TelaConsultaOP()
    {
        kv::MostraTela(QStringLiteral("TFormConsultaOP"));
        f = FormConsultaOP;
        kv::test::showActive(f);
    }
    ~TelaConsultaOP() override { delete FormConsultaOP; }
};

// The filters as a table: each case sets some controls from the screen's
// defaults (every status ticked, today's period) and selects.
TEST_F(TelaConsultaOP, TheFiltersFindTheCompanysOrdersWithRawMaterialsEachOnce)
{
    // Ticks exactly the boxes whose indexes are listed and clears all the others.
    auto status = [](TFormConsultaOP *f, std::initializer_list<int> marcados) {
        for (int i = 0; i < f->CheckStatus.size(); ++i)
            f->CheckStatus[i]->SetChecked(std::find(marcados.begin(), marcados.end(), i) != marcados.end());
    };
    struct Caso {
        const char *nome;
        std::function<void(TFormConsultaOP *)> escolhe;
        const char *ordens;
    } casos[] = {
        {"today only", [](TFormConsultaOP *) {}, ""},
        {"any date, the offered statuses", [](TFormConsultaOP *f) { f->CheckQData->SetChecked(true); },
         "11,16,12,13"},
        // No ticked status lists every status, 'SP' included.
        {"no status ticked",
         [&](TFormConsultaOP *f) {
             f->CheckQData->SetChecked(true);
             status(f, {});
         },
         "11,16,12,13,14"},
        {"produced only",
         [&](TFormConsultaOP *f) {
             f->CheckQData->SetChecked(true);
             status(f, {2});
         },
         "13"},
        // The last day counts up to its end.
        {"period",
         [](TFormConsultaOP *f) {
             f->Dti->SetDate(QDate(2026, 3, 4));
             f->Dtf->SetDate(QDate(2026, 3, 10));
         },
         "16,12,13"},
        {"order number",
         [](TFormConsultaOP *f) {
             f->CheckQData->SetChecked(true);
             f->EditOPCod->SetText(QStringLiteral("12"));
         },
         "12"},
        {"employee",
         [](TFormConsultaOP *f) {
             f->CheckQData->SetChecked(true);
             f->EditFunCod->SetText(QStringLiteral("66"));
         },
         "16,12"},
        {"raw material",
         [](TFormConsultaOP *f) {
             f->CheckQData->SetChecked(true);
             f->EditMPCod->SetText(QStringLiteral("300"));
         },
         "12"},
        {"produced item",
         [](TFormConsultaOP *f) {
             f->CheckQData->SetChecked(true);
             f->EditOPICod->SetText(QStringLiteral("700"));
         },
         "16,13"},
        {"by number, descending",
         [](TFormConsultaOP *f) {
             f->CheckQData->SetChecked(true);
             f->cbOrdem->SetItemIndex(1);
             f->cbCresc->SetChecked(false);
         },
         "16,13,12,11"},
    };
    // Order 17 is moved to today, so the 'today only' case shows that another company's order from
    // today is still left out.
    tdb.exec("update op set opcadhorario = localtimestamp where opcod = 17");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from a fresh screen so earlier settings do not carry over; the first
        // pass deletes the screen the fixture opened.
        delete FormConsultaOP;
        kv::MostraTela(QStringLiteral("TFormConsultaOP"));
        f = FormConsultaOP;
        c.escolhe(f);
        f->ToolButton3->Click();
        // With any date, the default order is by creation time: 11 (02/03), 16 (04/03), 12
        // (05/03), 13 (10/03). 14 is 'SP', which the default boxes leave out, and 15 has no raw
        // material.
        EXPECT_EQ(coluna(f->QOP, "opcod"), QLatin1String(c.ordens));
        // The expected count is the number of commas plus one, or 0 for an empty list;
        // "11,16,12,13" gives 4.
        const int n = c.ordens[0] ? int(QString::fromLatin1(c.ordens).count(u',')) + 1 : 0;
        EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), QStringLiteral("Numero de OPs: %1").arg(n));
        // Selecting switches to the results page, index 1.
        EXPECT_EQ(f->PageControl1->ActivePageIndex(), 1);
    }
}

// A typed code reaches the statement only as a bound whole number.
TEST(ConsultaOrdemProducao, ATypedCodeIsBoundAndRefusedWhenNotANumber)
{
    kv::FiltroConsultaOP filtro;
    filtro.qualquerData = true;
    filtro.ordem = QStringLiteral("12");
    // The second status entry tries to smuggle text into the statement; the exact " and opsta in
    // ('AA') " shows that only 'AA' got through.
    filtro.status = {QStringLiteral("AA - Aberta"), QStringLiteral("XX'); drop table op; --")};
    const kv::ConsultaComValores c = kv::SqlConsultaOP(10, filtro);
    EXPECT_TRUE(c.texto.contains(QStringLiteral(" and opsta in ('AA') ")));
    EXPECT_FALSE(c.texto.contains(QStringLiteral("12")));
    // The order number never appears in the text and is bound as a qlonglong after company 10.
    EXPECT_EQ(c.valores, (QVariantList{10, qlonglong(12)}));
    // Both the order and the employee field throw on non-numeric text instead of reaching the
    // statement.
    for (QString kv::FiltroConsultaOP::*campo : {&kv::FiltroConsultaOP::ordem, &kv::FiltroConsultaOP::funcionario}) {
        kv::FiltroConsultaOP errado;
        errado.*campo = QStringLiteral("1 or 1=1");
        EXPECT_THROW(kv::SqlConsultaOP(10, errado), kv::BaseException);
    }
    // An empty selection gives just "0", the same leading value the report receives before the
    // marked orders.
    EXPECT_EQ(kv::ListaOrdensConsolidado({}), "0");
}

// Moving through the orders shows the items of the order, and moving
// through its items their raw materials, cost items and batches.
TEST_F(TelaConsultaOP, AnOrderShowsItsItemsAndEachItemItsDetails)
{
    f->CheckQData->SetChecked(true);
    f->ToolButton3->Click();
    // Moving the order cursor refreshes the item, raw material, cost item and batch datasets that
    // follow it.
    ASSERT_TRUE(f->QOP.Locate("opcod", 16));
    EXPECT_EQ(f->MemoObs->Text(), "DUAS LINHAS");
    EXPECT_EQ(coluna(f->QOPI, "prodes"), "CESTA,KIT FEIJAO");
    ASSERT_TRUE(f->QOPI.Locate("opiprocod", 800));
    EXPECT_EQ(coluna(f->QOPIMP, "prodes"), "ARROZ,FEIJAO");
    EXPECT_EQ(coluna(f->QOPIICP, "icpdes"), "EMBALAGEM");
    EXPECT_EQ(coluna(f->QOPILote, "lotedes"), "CESTA L1");
    ASSERT_TRUE(f->QOPI.Locate("opiprocod", 700));
    EXPECT_EQ(coluna(f->QOPIMP, "prodes"), "FEIJAO");
    EXPECT_EQ(coluna(f->QOPILote, "lotedes"), "KIT L1");
    ASSERT_TRUE(f->QOP.Locate("opcod", 11));
    EXPECT_EQ(f->MemoObs->Text(), "PRIMEIRA");
    // Order 11 has no batch rows, so the batch column comes back empty.
    EXPECT_EQ(coluna(f->QOPILote, "lotedes"), "");
    // Browsing changes nothing; all seven orders remain.
    EXPECT_EQ(noBanco("select count(*) from op"), "7");
}

struct TelaRelConsolidado : ::testing::Test, OrdensEmTodoStatus {
    TFormRelOrdProdCBConsolidado *f = nullptr;
    QStringList execucoes;
    TelaRelConsolidado()
    {
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &formato,
                                                const QString &) { execucoes << r + u'|' + p + u'|' + formato; };
        kv::MostraTela(QStringLiteral("TFormRelOrdProdCBConsolidado"));
        f = FormRelOrdProdCBConsolidado;
        kv::test::showActive(f);
    }
    ~TelaRelConsolidado() override
    {
        delete FormRelOrdProdCBConsolidado;
        kv::ExecutaRelatorioJasperHook = nullptr;
    }
    void marca(int ordem)
    {
        // Double-clicking the grid on the located order toggles its mark, so marking the same
        // order twice leaves it unmarked.
        ASSERT_TRUE(f->QueryOP.Locate("opcod", ordem));
        f->DbGridDblClick(f->DbGrid);
    }
};

// The list never holds deleted or produced orders; without a company it
// holds every company's.
TEST_F(TelaRelConsolidado, TheListHoldsTheOrdersNeitherDeletedNorProduced)
{
    f->cbQualquerData->SetChecked(true);
    f->bbSelecionar->Click();
    // Deleted 12 and produced 13 are missing. 15 is listed even without raw materials, and 17
    // appears because no company is set.
    EXPECT_EQ(coluna(f->QueryOP, "opcod"), "11,14,15,16,17");
    f->EditEmp->SetText(QStringLiteral("10"));
    f->bbSelecionar->Click();
    EXPECT_EQ(coluna(f->QueryOP, "opcod"), "11,14,15,16");
    f->cbQualquerData->SetChecked(false);
    // The period 03/03 to 04/03 takes 15 and 16, with company 10 still set.
    f->Dti->SetDate(QDate(2026, 3, 3));
    f->Dtf->SetDate(QDate(2026, 3, 4));
    f->bbSelecionar->Click();
    EXPECT_EQ(coluna(f->QueryOP, "opcod"), "15,16");
}

// Three marked orders (one marked twice and unmarked, one more marked)
// reach the report as "0," and the orders in list order, in the format
// chosen; nothing marked runs nothing.
TEST_F(TelaRelConsolidado, TheMarkedOrdersReachTheReportAfterAZero)
{
    f->cbQualquerData->SetChecked(true);
    f->EditEmp->SetText(QStringLiteral("10"));
    f->bbSelecionar->Click();
    {
        kv::ModalScript script;
        script.press("OK");
        f->bbImprimir->Click();
        // With nothing marked, only the warning shows and the hook is never called.
        EXPECT_EQ(script.last().text.section(u'\n', 1), QStringLiteral("Selecione ao menos uma Ordem de Produção."));
    }
    EXPECT_TRUE(execucoes.isEmpty());
    // 15 is marked twice, which unmarks it, leaving 11, 14 and 16 in list order.
    for (int ordem : {16, 11, 15, 15, 14})
        marca(ordem);
    // Format index 1 reaches the report as 'PDF'.
    f->rgFormato->SetItemIndex(1);
    f->bbImprimir->Click();
    EXPECT_EQ(execucoes, QStringList{"th_ord_prod_cb_consolidado| P_USU=55 P_OPCOD=0,11,14,16 P_EMP=10|PDF"});
    // Printing changes no order status: 11, 14, 15, 16 and 17 are still 'AA' or 'SP'.
    EXPECT_EQ(noBanco("select count(*) from op where opsta in ('AA','SP')"), "5");
}

} // namespace
