// The entry update screen headless: the list by supplier, recording dates
// (the last day included) and status with the buttons that follow it, the
// items per base unit, the release of marked entries through the
// entry-update service (refused as a whole for pending lots; a second
// workstation releasing the same entry meanwhile), and the price-suggestion
// reports of the first marked entry.

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/entry/TFormAtuEntr.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Keeps the dialog text after its first line break. A text without a line break gives an empty
// string.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// The server clock is frozen, purchase costs and stock are set for rice (1) and beans (2), and
// three entries of supplier 20 are recorded. f is created by abre and freed in the destructor.
struct TelaAtuEntr : ::testing::Test, kv::test::BancoEntrada {
    TFormAtuEntr *f = nullptr;

    TelaAtuEntr()
    {
        // The frozen clock is what the date pickers default to when the form opens.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-12 10:00:00-03"));
        tdb.exec(R"(
update opnf set opnfbloqest = 'N';
update est set estcustocompra = 4 where estprocod = 1;
select teste_estoque(estempparcod, estprocod, 'estqtde', 60) from est where estprocod = 1;
update est set estcustocompra = 7 where estprocod = 2;
select teste_estoque(estempparcod, estprocod, 'estqtde', 100) from est where estprocod = 2;
)");
        // Two entries of Alimentos recorded on the 11th (rice, beans) and
        // one released on the 10th.
        nota(900, 4321, "NA", "2026-06-11 23:59", 1);
        // 901 holds beans at 08:00 of the day before the clock. 900 holds rice at 23:59 of the
        // same day. 902 is already released two days before.
        nota(901, 4322, "NA", "2026-06-11 08:00", 2);
        nota(902, 4300, "SA", "2026-06-10 08:00", 2);
    }
    // The form is deleted before the screen registry is cleared, so the next test starts with no
    // screen registered.
    ~TelaAtuEntr() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    // Writes one item of 10 packagings: rice uses packaging 11 with multiplier 6, beans packaging
    // 21 with multiplier 10. f_estoque_refaz then recomputes the product's blocked stock, e.g.
    // beans 10 × 10 = 100.
    void nota(int nfcod, int numero, const char *status, const char *gravada, int produto) const
    {
        entrada(nfcod, 20, numero, "1", status);
        tdb.exec(QStringLiteral(R"(
update nf set nfcadhorario = '%3', nfvl = 300 where nfcod = %1;
insert into nfi (nfinfcod, nfinfempparcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nfinfnum, nfinfserie,
                 nficadhorario, nfivl, nfivlunit, nficustocompra, nficustoreal, nfivlfrete) values
  (%1, 10, 1, %4, %5, 10, %6, %2, '1', '%3', 300, 30, 360, 300, 12);
select f_estoque_refaz(10, 'estqtdebloq', array[%4]);
)")
                     .arg(nfcod)
                     .arg(numero)
                     .arg(QString::fromLatin1(gravada))
                     .arg(produto)
                     .arg(produto == 1 ? 11 : 21)
                     .arg(produto == 1 ? 6 : 10));
    }
    // The form is kept in f so the destructor frees it even when an assertion ends the test early.
    TFormAtuEntr *abre()
    {
        f = new TFormAtuEntr;
        kv::test::showActive(f);
        return f;
    }
    void periodo(const QDate &de, const QDate &ate)
    {
        f->DTDe->SetDate(de);
        f->DTAte->SetDate(ate);
    }
    // The list's entry codes in order.
    QStringList lista() const
    {
        QStringList codigos;
        TQuery &q = f->DM->QueryFornNF;
        // With the list closed there is nothing to read, which is the expected state after an
        // empty selection.
        if (!q.Active())
            return codigos;
        for (q.First(); !q.Eof(); q.Next())
            codigos << q.FieldByName(QStringLiteral("nfcod"))->AsString();
        // Leaves the cursor on the first row, so callers that need another entry must Locate it
        // after calling this.
        q.First();
        return codigos;
    }
    QString status(int nfcod) const { return noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nfcod)); }
    QString bloqueado(int produto) const
    {
        return noBanco(QStringLiteral("select estqtdebloq from est where estprocod = %1 and estempparcod = 10").arg(produto));
    }
};

TEST_F(TelaAtuEntr, TheListFollowsSupplierDatesAndStatusAndTheButtonsFollowIt)
{
    abre();
    EXPECT_EQ(f->DTDe->Date(), QDate(2026, 6, 12));
    EXPECT_EQ(f->DTAte->Date(), QDate(2026, 6, 12));
    EXPECT_EQ(f->RGSituacao->ItemIndex(), 0);
    EXPECT_TRUE(f->CheckAtualizarCustos->Checked());
    EXPECT_FALSE(f->bbLiberar->Enabled());

    // The last day counts whole: 23:59 of the 11th is in.
    periodo(QDate(2026, 6, 11), QDate(2026, 6, 11));
    f->bbSelecionar->Click();
    EXPECT_EQ(lista(), (QStringList{"901", "900"}));
    EXPECT_TRUE(f->bbLiberar->Enabled());
    EXPECT_TRUE(f->bbImprSugestao->Enabled());
    EXPECT_EQ(f->DM->QueryFornNF.FieldByName(QStringLiteral("pardes"))->AsString(), "ALIMENTOS SA");
    EXPECT_EQ(f->DM->QueryFornNF.FieldByName(QStringLiteral("temPendenciaLote"))->AsString(), "N");

    // The items of the entry under the cursor, per base unit.
    ASSERT_TRUE(f->DM->QNFI.Active());
    const auto item = [this](const char *c) { return f->DM->QNFI.FieldByName(QString::fromLatin1(c))->AsDecimal().toString(); };
    // The cursor is on 901, beans: 10 packagings × 10 = 100 units. The value 300/100 = 3, the cost
    // 360/100 = 3.6 and the freight 12/100 = 0.12.
    EXPECT_EQ(item("qtde"), "100");
    EXPECT_EQ(item("vlnf"), "3");
    EXPECT_EQ(item("nficustocompra"), "3.6");
    EXPECT_EQ(item("vlfrete"), "0.12");

    const struct {
        const char *caso;
        QString fornecedor;
        bool qualquerData;
        int situacao;
        QStringList esperado;
    } casos[] = {
        {"any date", QString(), true, 0, {"901", "900"}},
        {"released", QString(), true, 1, {"902"}},
        {"supplier with nothing pending", QStringLiteral("21"), true, 0, {}},
        {"a day without entries", QString(), false, 0, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        periodo(QDate(2026, 6, 12), QDate(2026, 6, 12));
        f->EditParceiro->SetText(c.fornecedor);
        f->CheckQualquerData->SetChecked(c.qualquerData);
        f->RGSituacao->SetItemIndex(c.situacao);
        kv::ModalScript script;
        // The OK press is queued only when the selection is expected to come back empty, which
        // shows the "no entries" message.
        if (c.esperado.isEmpty())
            script.press(QStringLiteral("&OK"));
        f->bbSelecionar->Click();
        EXPECT_EQ(lista(), c.esperado);
        if (c.esperado.isEmpty()) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.last()), "Nenhuma nota disponível para atualização.");
            EXPECT_FALSE(f->DM->QNFI.Active());
        }
        // "Atualizado" never releases but prints.
        EXPECT_EQ(f->bbLiberar->Enabled(), !c.esperado.isEmpty() && c.situacao == 0);
        EXPECT_EQ(f->bbImprSugestao->Enabled(), !c.esperado.isEmpty() || c.situacao == 1);
    }
}

TEST_F(TelaAtuEntr, ReleasingMarkedEntriesWithPendingLotsReleasesNoneAndOtherwiseReleasesThem)
{
    // Lot control on rice leaves entry 900 pending, which must block the whole release.
    tdb.exec("update est set estusacontrolelote = 'S' where estprocod = 1");
    abre();
    f->CheckQualquerData->SetChecked(true);
    f->bbSelecionar->Click();
    ASSERT_EQ(lista(), (QStringList{"901", "900"}));
    f->DM->QueryFornNF.Locate(QStringLiteral("nfcod"), 900);
    EXPECT_EQ(f->DM->QueryFornNF.FieldByName(QStringLiteral("temPendenciaLote"))->AsString(), "S");

    // Nothing marked.
    {
        kv::ModalScript script;
        // The script answers the confirmation with Sim and the following message with OK.
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        f->bbLiberar->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[0]), "Deseja realmente liberar o estoque dos produtos?");
        EXPECT_EQ(corpo(script.last()), "Marque as entradas que serão liberadas.");
    }
    // Both marked, one with lots missing: neither is released.
    f->Marcas().MarcarTodos(f->DBGridNotas->Columns(0));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        f->bbLiberar->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_TRUE(corpo(script.last()).startsWith("As notas abaixo têm produtos com Lotes a serem lançados."))
            << corpo(script.last()).toStdString();
    }
    EXPECT_EQ(status(900), "NA");
    EXPECT_EQ(status(901), "NA");
    // After the refusal the list is intact, unfiltered, and selection is enabled again.
    EXPECT_EQ(lista(), (QStringList{"901", "900"}));
    EXPECT_FALSE(f->DM->QueryFornNF.Filtered());
    EXPECT_TRUE(f->bbSelecionar->isEnabled());

    // Lots in place and costs kept: the unchecked option asks first.
    tdb.exec("update est set estusacontrolelote = 'N'");
    f->CheckAtualizarCustos->SetChecked(false);
    f->Marcas().MarcarTodos(f->DBGridNotas->Columns(0));
    {
        kv::ModalScript script;
        // Four presses are queued because with costs unchecked a warning is shown before the
        // release confirmation.
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&Sim")).press(QStringLiteral("&OK")).press(
            QStringLiteral("&OK"));
        f->bbLiberar->Click();
        ASSERT_GE(script.shown().size(), 3u);
        EXPECT_TRUE(corpo(script.shown()[0]).startsWith("A opção Atualizar Custos está desmarcada."));
        EXPECT_EQ(corpo(script.shown()[2]), "Estoque liberado!");
    }
    EXPECT_EQ(status(900), "SA");
    EXPECT_EQ(status(901), "SA");
    // Blocked stock of both products drops to 0 once their entries are SA.
    EXPECT_EQ(bloqueado(1), "0");
    EXPECT_EQ(bloqueado(2), "0");
    // The cost stays as it was.
    EXPECT_EQ(noBanco("select estcustocompra from est where estprocod = 1 and estempparcod = 10"), "4");
    // After a successful release the supplier filter is cleared.
    EXPECT_TRUE(f->EditParceiro->Text().isEmpty());
}

TEST_F(TelaAtuEntr, TwoWorkstationsReleasingTheSameEntryReleaseItsStockOnce)
{
    abre();
    f->CheckQualquerData->SetChecked(true);
    f->bbSelecionar->Click();
    f->DM->QueryFornNF.Locate(QStringLiteral("nfcod"), 900);
    f->Marcas().AlternarMarca();

    // Workstation B releases entry 900 in its open transaction; this screen
    // releases the same entry meanwhile and waits for B's row.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("update nf set nfsta = 'SA' where nfsta = 'NA' and nfcod = 900"));
    estacaoB.Execute(QStringLiteral("select f_estoque_refaz(10, 'estqtdebloq', array[1])"));
    // The thread commits only once this session is seen waiting on B's lock. This makes the
    // release actually contend for the row rather than simply running after B. The join comes
    // before any assertion reads the result.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
    f->bbLiberar->Click();
    terminaB.join();
    ASSERT_EQ(script.shown().size(), 2u);
    // The second one finds the entry released: nothing to do, no error.
    EXPECT_EQ(corpo(script.last()), "Estoque liberado!");
    EXPECT_EQ(status(900), "SA");
    EXPECT_EQ(bloqueado(1), "0");
    // Only 900 was marked, so 901 stays NA and beans keep 100 blocked.
    EXPECT_EQ(status(901), "NA");
    EXPECT_EQ(bloqueado(2), "100");
}

TEST_F(TelaAtuEntr, ThePriceSuggestionReportsTakeTheFirstMarkedEntry)
{
    QStringList chamadas;
    // The hook records report name, trimmed parameters and format instead of running the report.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &formato, const QString &) {
        chamadas << r + QLatin1Char('|') + p.trimmed() + QLatin1Char('|') + formato;
    };
    abre();
    f->CheckQualquerData->SetChecked(true);
    f->bbSelecionar->Click();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // With nothing marked no report is requested, only the message.
        f->bbImprSugestao->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Selecione ao menos uma entrada.");
    }
    f->DM->QueryFornNF.Locate(QStringLiteral("nfcod"), 900);
    f->Marcas().AlternarMarca();
    f->bbImprSugestao->Click();
    // With the ST survey ticked, the same button requests the other report.
    f->CheckLevantamentoST->SetChecked(true);
    f->bbImprSugestao->Click();
    // The hook is cleared before the local list goes out of scope, since it captures that list by
    // reference.
    kv::ExecutaRelatorioJasperHook = nullptr;
    ASSERT_EQ(chamadas.size(), 2);
    EXPECT_TRUE(chamadas[0].startsWith("kv_sugestao_preco|")) << chamadas[0].toStdString();
    EXPECT_TRUE(chamadas[1].startsWith("kv_levantamento_st|")) << chamadas[1].toStdString();
    for (const QString &c : chamadas)
        EXPECT_TRUE(c.contains(QLatin1String("P_EMP=10 P_NFCOD=900"))) << c.toStdString();
    EXPECT_FALSE(f->DM->QueryFornNF.Filtered());
}

} // namespace
