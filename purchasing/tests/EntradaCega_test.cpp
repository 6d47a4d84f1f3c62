// The blind count: made by the service with one line per product, counting
// by barcode with its refusals, saving, approving (after which the count is
// no longer found) and the mirror report through the report runner.

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TFormL.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/RegistroCompras.h"
#include "purchasing/entry/EntradaCega.h"
#include "purchasing/entry/TFormEntrCega.h"
#include "purchasing/entry/TServicoLancarEntradaCega.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fixture for every blind-count test. It loads entry 900, adds its two invoice lines and runs the
// service once, so each test starts with one pending count whose code is kept in `codigo`.
struct ContagemCega : ::testing::Test, kv::test::BancoEntrada {
    int codigo = 0;
    ContagemCega()
    {
        // Entry 900: 10 boxes of rice and 5 of beans; soda is not in it.
        entrada(900, 20, 4321, "1", "NA");
        // Marks every stock row as available for sale and inserts the invoice lines: product 1 in
        // packaging 11, 10 units with multiplier 6, and product 2 in packaging 21, 5 units with
        // multiplier 10. It then runs the stock rebuild for products 1 and 2 after the lines
        // exist.
        tdb.exec(R"(
update est set estdispven = 'S';
insert into nfi (nfinfcod, nfinfempparcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult) values
  (900, 10, 1, 1, 11, 10, 6), (900, 10, 2, 2, 21, 5, 10);
select f_estoque_refaz(10, 'estqtdebloq', array[1, 2]);
)");
        codigo = TServicoLancarEntradaCega(900).Executar();
    }
    // Runs a step and returns the message of any `Exception` it throws, or an empty QString when
    // it finishes. Refusals can then be compared with EXPECT_EQ. Exceptions of any other type are
    // not caught and fail the test.
    static QString falha(const std::function<void()> &passo)
    {
        try {
            passo();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
};

// The header must start as pending ('P') and refer to entry 900, with user 101 and the creation
// action text.
TEST_F(ContagemCega, TheServiceMakesAPendingCountWithOneUncountedLinePerProduct)
{
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', entrceganfcod, entrcegasta, entrcegacadusuparcod, "
                                     "entrcegaacao) from entrcega where entrcegacodigo = %1")
                          .arg(codigo)),
              QString::fromUtf8("900|P|101|INSERÇÃO - CRIAÇÃO DE ENTRADA CEGA"));
    // Each line reads product:packaging:invoice quantity:counted, ordered by product. Both start
    // with 0 counted.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', entrcegaiprocod, entrcegaiuvecod, entrcegaiqtdenf, "
                      "entrcegaiqtdeconfer), ',' order by entrcegaiprocod) from entrcegai"),
              "1:11:10:0,2:21:5:0");
}

TEST_F(ContagemCega, CountingByBarcodeChecksEveryLaunch)
{
    auto c = kv::EntradaCega::Abre(900);
    ASSERT_TRUE(c);
    // A barcode whose product is not on the invoice returns no candidates rather than throwing.
    // The screen test shows the "not on the invoice" text for the same barcode.
    EXPECT_TRUE(c->PorCodigoBarras(QStringLiteral("7890000000079")).empty());
    // The rice barcode must resolve to exactly one candidate: product 1 in the invoice's packaging
    // 11.
    const auto arroz = c->PorCodigoBarras(QStringLiteral("7890000000017"));
    ASSERT_EQ(arroz.size(), 1u);
    EXPECT_EQ(arroz[0].produto, 1);
    EXPECT_EQ(arroz[0].embalagem, 11);
    EXPECT_EQ(arroz[0].descricao, "ARROZ");

    // Each case is returned text, counted text and expected message. 10 counted with 10 returned
    // nets 0 and is refused, and empty texts are refused the same way. 12 counted with 0 returned
    // is refused as above the invoice's 10, but 12 with 2 returned passes. So the limit applies to
    // counted minus returned, and 12 - 2 = 10 fits.
    const struct {
        const char *devolvido, *conferido, *mensagem;
    } casos[] = {
        {"10", "10", kv::MensagemLiquidoNaoPositivo},
        {"", "", kv::MensagemLiquidoNaoPositivo},
        {"0", "12", kv::MensagemContagemSuperior},
        {"2", "12", ""},
        {"0", "10", ""},
    };
    // All cases run against the same open count, so each accepted case overwrites product 1's line
    // instead of adding another.
    for (const auto &k : casos) {
        SCOPED_TRACE(k.conferido);
        EXPECT_EQ(falha([&] { c->LancaItem(1, 11, QString::fromLatin1(k.devolvido), QString::fromLatin1(k.conferido)); }),
                  QString::fromUtf8(k.mensagem));
    }
    // Only one row remains after two accepted launches. It is the last one, with 0 returned and 10
    // counted.
    EXPECT_EQ(c->Conferidos(), QStringList{"1|11|10|0|10"});
    EXPECT_EQ(falha([&] { c->LancaItem(0, 11, "0", "1"); }), "Informe o produto.");
    EXPECT_EQ(falha([&] { c->LancaItem(1, 0, "0", "1"); }), "Informe a embalagem de venda.");
    // Clears product 1's line by product code, which leaves nothing in the counted list.
    c->ExcluiItem(1);
    EXPECT_TRUE(c->Conferidos().isEmpty());
}

TEST_F(ContagemCega, SavingNeedsACountedLineAndApprovalEndsTheCount)
{
    auto c = kv::EntradaCega::Abre(900);
    ASSERT_TRUE(c);
    // Saving with no counted line is refused with the "nothing counted" message.
    EXPECT_EQ(falha([&] { c->Grava(); }), QString::fromUtf8(kv::MensagemNadaConferido));
    // An empty returned quantity is accepted when the counted quantity alone is positive.
    c->LancaItem(2, 21, QString(), QStringLiteral("3"));
    EXPECT_EQ(falha([&] { c->Grava(); }), QString());
    // A successful save rewrites the header's action text to the launch text.
    EXPECT_EQ(noBanco("select entrcegaacao from entrcega"), QString::fromUtf8("ALTERAÇÃO - LANÇAMENTO DE ENTRADA CEGA"));

    QString relatorio, parametros;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        relatorio = r;
        parametros = p;
    };
    c->ImprimeEspelho();
    kv::ExecutaRelatorioJasperHook = nullptr;
    EXPECT_EQ(relatorio, "kv_ficha_entrada_cega");
    // The parameter string starts with a space and carries the entry number, 900, not the count's
    // code.
    EXPECT_EQ(parametros, " P_ENTRCOD=900");

    // Rice was never counted: approval compares nothing.
    c->Aprova(QStringLiteral("ENTRADA CEGA [v18.11.06.01]"));
    // Approval sets status 'A' and embeds the routine name passed to `Aprova` in the action text.
    EXPECT_EQ(noBanco("select concat_ws('|', entrcegasta, entrcegaacao) from entrcega"),
              "A|ALTERACAO - ENTRADA CEGA APROVADA NA ROTINA: ENTRADA CEGA [v18.11.06.01]");
    // `Abre` returns nothing after approval, because only a pending count of the entry can be
    // opened.
    EXPECT_FALSE(kv::EntradaCega::Abre(900));
}

// Every write of a count opened here, after another workstation approved
// it or deleted its entry: refused, and the count's rows as the other left
// them.
TEST_F(ContagemCega, ACountApprovedOrDeletedElsewhereSinceItWasOpenedGetsNothingWritten)
{
    // Two changes made directly in the database after the count was opened, standing in for
    // another workstation.
    const struct {
        const char *caso;
        const char *antes;
    } outras[] = {
        {"approved elsewhere", "update entrcega set entrcegasta = 'A', entrcegaacao = 'OUTRA'"},
        {"entry deleted", "delete from entrcega"},
    };
    // Five writes tried on the stale object. "count a line anew" uses product 3, which has no line
    // in the count, yet the expected message is still the not-pending one.
    const struct {
        const char *escrita;
        std::function<void(kv::EntradaCega &)> faz;
    } escritas[] = {
        {"approve", [](kv::EntradaCega &c) { c.Aprova(QStringLiteral("ENTRADA CEGA")); }},
        {"count a line", [](kv::EntradaCega &c) { c.LancaItem(1, 11, QStringLiteral("0"), QStringLiteral("4")); }},
        {"count a line anew", [](kv::EntradaCega &c) { c.LancaItem(3, 31, QStringLiteral("0"), QStringLiteral("1")); }},
        {"clear a line", [](kv::EntradaCega &c) { c.ExcluiItem(2); }},
        {"save", [](kv::EntradaCega &c) { c.Grava(); }},
    };
    // Snapshot of the header's status and action plus every line's product:packaging:counted. It
    // is taken before and after the write to prove nothing changed.
    const auto contagem = [&] {
        return noBanco("select concat_ws('/', (select string_agg(entrcegasta || entrcegaacao, ';') from entrcega), "
                       "(select string_agg(concat_ws(':', entrcegaiprocod, entrcegaiuvecod, entrcegaiqtdeconfer), ',' "
                       "order by entrcegaiprocod) from entrcegai))");
    };
    // Covers 2 × 5 = 10 combinations, each starting from a freshly made count.
    for (const auto &o : outras)
        for (const auto &e : escritas) {
            SCOPED_TRACE(std::string(o.caso) + ", " + e.escrita);
            // Removes whatever the previous combination left before the service makes a new count.
            tdb.exec("delete from entrcega");
            codigo = TServicoLancarEntradaCega(900).Executar();
            auto aberta = kv::EntradaCega::Abre(900);
            ASSERT_TRUE(aberta);
            // Counts beans before the outside change. "clear a line" and "save" then have a
            // counted line to act on. Without it, save would be refused with the "nothing counted"
            // message instead.
            aberta->LancaItem(2, 21, QString(), QStringLiteral("3"));
            tdb.exec(o.antes);
            // Taken after the outside change, so the later comparison checks only what the refused
            // write did.
            const QString depois = contagem();
            EXPECT_EQ(falha([&] { e.faz(*aberta); }), QString::fromUtf8(kv::MensagemContagemNaoPendente));
            EXPECT_EQ(contagem(), depois);
            // The refusal must leave no transaction owner registered.
            EXPECT_EQ(TControleTransacao::Dono(), nullptr);
        }
}

// A line counted while another workstation approves the count: it waits
// for the approval and is then refused, nothing written.
TEST_F(ContagemCega, ALineCountedWhileAnotherWorkstationApprovesWaitsAndIsRefused)
{
    auto c = kv::EntradaCega::Abre(900);
    ASSERT_TRUE(c);
    // Second connection to the same database, acting as workstation B.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    // B's transaction marks the count approved but does not commit, so it keeps holding the header
    // row's lock.
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("update entrcega set entrcegasta = 'A' where entrcegacodigo = %1").arg(codigo));
    // Commits B only once the main connection is seen waiting on a lock. This makes sure
    // `LancaItem` below really blocked behind B's approval.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    // The launch waits for B's lock, then finds status 'A' and is refused.
    EXPECT_EQ(falha([&] { c->LancaItem(1, 11, QStringLiteral("0"), QStringLiteral("4")); }),
              QString::fromUtf8(kv::MensagemContagemNaoPendente));
    // Joins the thread before reading the lines, so B has committed and the thread is finished.
    terminaB.join();
    // Neither line gained a count (`trim_scale` drops the trailing zeros of 0.0000).
    EXPECT_EQ(noBanco("select string_agg(trim_scale(entrcegaiqtdeconfer)::text, ',' order by entrcegaiprocod) from "
                      "entrcegai"),
              "0,0");
}

// Screen fixture built on the count fixture. The form is created only after the fixture's count
// exists.
struct TelaEntrCega : ContagemCega {
    TFormEntrCega *f = nullptr;
    TelaEntrCega()
    {
        f = new TFormEntrCega;
        kv::test::showActive(f);
    }
    // Deletes the form and empties the screens registry, so registrations made by
    // `IsRegisteredForItsMenuKey` do not carry over to other tests.
    ~TelaEntrCega() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    // Types a barcode, leaves the field so the product is resolved, types the counted quantity and
    // launches. The returned field is left as it is.
    void conta(const char *codigoBarras, const char *conferido)
    {
        f->EditProduto->SetText(QString::fromLatin1(codigoBarras));
        f->EditProdutoExit();
        f->EditQtdeConfer->SetText(QString::fromLatin1(conferido));
        f->LancaItem();
    }
};

TEST_F(TelaEntrCega, CountingOnTheScreenSavingAndApproving)
{
    // Loading entry 900 shows its invoice number, 4321.
    f->Abre(900);
    EXPECT_EQ(f->EditNumero->Text(), "4321");
    // The product field stays disabled until Alterar is clicked, and Aprovar stays disabled until
    // a save.
    EXPECT_FALSE(f->EditProduto->isEnabled());
    f->tbAlterar->Click();
    EXPECT_TRUE(f->EditProduto->isEnabled());
    EXPECT_FALSE(f->tbAprovar->isEnabled());
    {
        // Answers the next message box with OK. `section(..., 1)` keeps the text after its first
        // line, which is where the message sits.
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1),
                  QString::fromUtf8(kv::MensagemNadaConferido));
    }
    // A barcode not on the invoice shows its message in the description field without opening a
    // dialog.
    f->EditProduto->SetText(QStringLiteral("7890000000079"));
    f->EditProdutoExit();
    EXPECT_EQ(f->EditProdutoDes->Text(), QString::fromUtf8(kv::MensagemProdutoForaDaNota));
    {
        kv::ModalScript script;
        script.press("&OK");
        conta("7890000000017", "12");
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1),
                  QString::fromUtf8(kv::MensagemContagemSuperior));
    }
    // 10 counted on rice fits the invoice and adds one counted row.
    conta("7890000000017", "10");
    EXPECT_EQ(f->QueryConferidos.RecordCount(), 1);
    // A successful save is what enables Aprovar.
    f->tbGravar->Click();
    EXPECT_TRUE(f->tbAprovar->isEnabled());
    kv::ModalScript script;
    // Confirms the approval question with Sim, then closes the success message with OK.
    script.press("&Sim").press("&OK");
    f->tbAprovar->Click();
    EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1), "Entrada Cega aprovada com sucesso");
    EXPECT_EQ(noBanco("select entrcegasta from entrcega"), "A");
}

TEST_F(TelaEntrCega, ACountApprovedElsewhereWhileCountingIsRefusedAndLeavesTheScreen)
{
    f->Abre(900);
    f->tbAlterar->Click();
    conta("7890000000031", "3");
    // The approval is written directly, after beans were counted 3 on the screen.
    tdb.exec("update entrcega set entrcegasta = 'A'");
    {
        kv::ModalScript script;
        script.press("&OK");
        conta("7890000000017", "10");
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1),
                  QString::fromUtf8(kv::MensagemContagemNaoPendente));
    }
    // After the refusal, the screen drops the count and leaves edit mode, with Gravar and the
    // product field disabled.
    EXPECT_FALSE(f->Contagem());
    EXPECT_FALSE(f->Editando());
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_FALSE(f->EditProduto->isEnabled());
    // The refused rice launch wrote nothing, and the beans counted before the outside approval
    // keep their 3.
    EXPECT_EQ(noBanco("select string_agg(entrcegaiprocod || ':' || trim_scale(entrcegaiqtdeconfer), ',' order by "
                      "entrcegaiprocod) from entrcegai"),
              "1:0,2:3");
}

TEST_F(TelaEntrCega, FindsOnlyTheCompanysPendingCounts)
{
    // The same invoice number in another company, with a pending count too.
    tdb.exec(R"(
insert into par (parcod, pardes) values (11, 'FILIAL');
insert into emp (empparcod) values (11);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi)
  values (901, 11, 20, 4321, '1', 'NA', 1, now());
)");
    // Makes a pending count for entry 901, which has the same invoice number and series but
    // belongs to company 11.
    TServicoLancarEntradaCega(901).Executar();
    QStringList notas;
    kv::ModalScript script;
    // Handles the search dialog. It records the first column of every listed row, moves to entry
    // 900 and presses Return on the grid to choose it.
    script.with<TFormL>([&](TFormL &d) {
        for (d.QueryLoc.First(); !d.QueryLoc.Eof(); d.QueryLoc.Next())
            notas << d.QueryLoc.Fields()[0]->AsString();
        ASSERT_TRUE(d.QueryLoc.Locate(d.QueryLoc.Fields()[0]->FieldName(), 900));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
    });
    f->tbBuscar->Click();
    // Only entry 900 is listed, because company 11's count is not offered.
    EXPECT_EQ(notas, QStringList{"900"});
    EXPECT_EQ(f->EditNumero->Text(), "4321");
    // The screen holds the fixture's count, not the one made for entry 901.
    EXPECT_EQ(f->Contagem()->Codigo(), codigo);
}

TEST_F(TelaEntrCega, SeveralPackagingsAreChosenAndACountedProductIsAskedAbout)
{
    // The invoice also brings rice in packs: the box's barcode finds both.
    tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult) values "
             "(900, 10, 3, 1, 12, 4, 1)");
    f->Abre(900);
    f->tbAlterar->Click();
    {
        QStringList embalagens;
        kv::ModalScript script;
        // The barcode matches product 1 in both packagings. The dialog lists 11 and 12, and 12 is
        // chosen.
        script.with<TFormL>([&](TFormL &d) {
            for (d.QueryLoc.First(); !d.QueryLoc.Eof(); d.QueryLoc.Next())
                embalagens << d.QueryLoc.FieldByName(QStringLiteral("EmbCod"))->AsString();
            ASSERT_TRUE(d.QueryLoc.Locate(QStringLiteral("EmbCod"), 12));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
        });
        conta("7890000000017", "3");
        EXPECT_EQ(embalagens, QStringList({"11", "12"}));
        // The script was consumed, which proves the packaging dialog did open.
        EXPECT_EQ(script.remaining(), 0);
    }
    // Product 1's line now carries the chosen packaging 12 with 3 counted.
    EXPECT_EQ(noBanco("select concat_ws(':', entrcegaiuvecod, entrcegaiqtdeconfer) from entrcegai where "
                      "entrcegaiprocod = 1"),
              "12:3");

    // Beans counted 5; finding them again asks what to do with the line.
    conta("7890000000031", "5");
    // Beans' line as returned:counted, read again after each answer below.
    const auto linhaFeijao = [&] {
        return noBanco("select concat_ws(':', entrcegaiqtdedevol, entrcegaiqtdeconfer) from entrcegai where "
                       "entrcegaiprocod = 2");
    };
    {
        kv::ModalScript script;
        script.result(6); // Alterar
        f->EditProduto->SetText(QStringLiteral("7890000000031"));
        f->EditProdutoExit();
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1), QString::fromUtf8("Registro já existente. O que deseja fazer?"));
        // Choosing Alterar loads the stored quantities into the panel, formatted with four
        // decimals and a comma. Typing 4 then replaces the 5.
        EXPECT_EQ(f->EditQtdeConfer->Text(), "5,0000");
        EXPECT_EQ(f->EditQtdeDevol->Text(), "0,0000");
        f->EditQtdeConfer->SetText(QStringLiteral("4"));
        f->LancaItem();
    }
    EXPECT_EQ(linhaFeijao(), "0:4");
    {
        kv::ModalScript script;
        script.result(2); // Cancelar: the line stays, the panel is cleared
        f->EditProduto->SetText(QStringLiteral("7890000000031"));
        f->EditProdutoExit();
        EXPECT_TRUE(f->EditProduto->Text().isEmpty());
    }
    EXPECT_EQ(linhaFeijao(), "0:4");
    {
        kv::ModalScript script;
        // Excluir needs a further Sim. Afterwards the line stays with 0 counted, and only rice is
        // left in the counted list.
        script.result(7).press("&Sim"); // Excluir, confirmed
        f->EditProduto->SetText(QStringLiteral("7890000000031"));
        f->EditProdutoExit();
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(linhaFeijao(), "0:0");
    EXPECT_EQ(f->QueryConferidos.RecordCount(), 1);

    // A double-click on the grid clears the line under the cursor.
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Calls the grid's double-click handler directly, with the grid as sender, and answers its
        // confirmation with Sim.
        f->DBGridProdutos->OnDblClick(f->DBGridProdutos);
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1), "Tem certeza que deseja excluir este registro");
    }
    EXPECT_EQ(f->QueryConferidos.RecordCount(), 0);
    EXPECT_EQ(noBanco("select count(*) from entrcegai where entrcegaiqtdeconfer > 0"), "0");
}

TEST_F(TelaEntrCega, IsRegisteredForItsMenuKey)
{
    // Registering the purchasing screens makes the form findable by its class name. The fixture's
    // destructor empties the registry again.
    kv::RegistraTelasCompras();
    EXPECT_NE(kv::TelaRegistrada(QStringLiteral("TFormEntrCega")), nullptr);
}

} // namespace
