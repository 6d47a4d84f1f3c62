// The alternative packagings screen: rows typed into the panel under the
// grid, an existing description changed rather than repeated, a barcode
// repeated within the list refused unless the company allows it, and the
// list written whole on save, every row alternative.

#include "registers/TFormProdutoUVE.h"

#include "core/TPainelGRID.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/tests/ApoioProduto.h"
#include "shell/RegistroTelas.h"
#include "platform/db/TDatabase.h"
#include "tests/support/LockWait.h"

#include <future>

namespace {

struct EmbalagensAlternativas : kv::test::BancoProduto {
    EmbalagensAlternativas()
    {
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvecodbar, uvemult, uvedispfv) values "
                 "(501, 100, 'A', 'FD', 'FD', '7890000000002', 6, 'S')");
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormProdutoUVE"));
        kv::test::showActive(FormProdutoUVE);
        t = FormProdutoUVE;
    }
    ~EmbalagensAlternativas() override
    {
        delete FormProdutoUVE;
        kv::LimpaRegistroTelas();
    }
    // Loads the product as a choice in the search does.
    void abre(int procod)
    {
        TDMProduto *d = t->DM();
        d->QPro.Close();
        d->QPro.Params[0].SetAsInteger(procod);
        d->QPro.Open();
        d->FiltrarEmbalagensAlternativas();
    }
    // Types a row into the panel and presses Enter in its last edit; the
    // messages shown, each answered by `respostas` in turn.
    QStringList digita(const QString &des, const QString &codbar, const QStringList &respostas = {"&OK"})
    {
        kv::ModalScript script;
        for (const QString &r : respostas)
            script.press(r);
        t->EditUVEDes->SetText(des);
        t->EditUVEDes->DoExit();
        t->EditUVECodBar->SetText(codbar);
        for (TEdit *e : {t->EditUVEUn, t->EditUVEMult, t->EditUVEDiv, t->EditUVEDispFV})
            e->DoEnter();
        QChar enter(13);
        t->EditUVEDispFV->DoKeyPress(enter);
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section('\n', 1);
        return textos;
    }
    QStringList grava()
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        t->tbGravar->Click();
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section('\n', 1);
        return textos;
    }

    TFormProdutoUVE *t = nullptr;
};

TEST_F(EmbalagensAlternativas, TypedRowsChangeOrAddAlternativePackagingsAndTheListIsSavedWhole)
{
    abre(100);
    // Only the alternative packaging is listed; the panel waits for Alterar.
    EXPECT_EQ(t->DM()->QUVE.RecordCount(), 1);
    EXPECT_EQ(t->EditUVEMult->Color(), clBtnFace);
    t->tbAlterar->Click();
    EXPECT_EQ(t->estadoAtual, tetAlteracao);
    EXPECT_EQ(t->EditUVEMult->Color(), clWindow);

    // An existing description: the panel asks, and the row is changed, not
    // repeated.
    t->EditUVEDes->SetText("FD");
    {
        kv::ModalScript script;
        script.press("&Alterar");
        t->EditUVEDes->DoExit();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(t->EditUVECodBar->Text(), "7890000000002");
    t->EditUVEMult->SetText("12");
    QChar enter(13);
    t->EditUVEDispFV->DoKeyPress(enter);
    EXPECT_EQ(t->DM()->QUVE.RecordCount(), 1);

    // A new row whose barcode another row of the list carries is refused
    // and stays in the panel.
    EXPECT_EQ(digita("PCT", "7890000000002"),
              QStringList({"Este Código de Barras esta sendo usado nesse DataSet na embalagem: FD"}));
    EXPECT_EQ(t->DM()->QUVE.RecordCount(), 1);
    EXPECT_EQ(t->EditUVEDes->Text(), "PCT");
    // A new row with its defaults, then a second one the company allows to
    // share a barcode.
    EXPECT_EQ(digita("PCT", "7890000000003"), QStringList());
    conf("conf_permite_dupli_codbarras", "S");
    EXPECT_EQ(digita("DZ", "7890000000003"), QStringList());
    EXPECT_EQ(t->DM()->QUVE.RecordCount(), 3);

    EXPECT_EQ(grava(), QStringList({"Tem certeza que deseja salvar as alterações?"}));
    EXPECT_EQ(noBanco("select string_agg(uvedes || ':' || uvetipo || ':' || uveun || ':' || uvemult::int || ':' "
                      "|| coalesce(uvecodbar, ''), ',' order by uvedes) from uve where uveprocod = 100"),
              "CX:P:CX:1:7890000000001,DZ:A:UN:1:7890000000003,FD:A:FD:12:7890000000002,"
              "PCT:A:UN:1:7890000000003");
}

TEST_F(EmbalagensAlternativas, AnEmptyListOrARefusedAnswerWritesNothing)
{
    abre(100);
    t->tbAlterar->Click();
    // Declining the question leaves the change pending and unwritten.
    digita("PCT", "");
    {
        kv::ModalScript script;
        script.press("&Não");
        t->tbGravar->Click();
    }
    EXPECT_EQ(noBanco("select count(*) from uve where uveprocod = 100"), "2");
    EXPECT_EQ(t->DM()->QUVE.RecordCount(), 2);

    // A product without alternative packagings cannot be saved here.
    tdb.exec("delete from uve where uvecod = 501");
    abre(100);
    t->tbAlterar->Click();
    EXPECT_EQ(grava(), QStringList({"Tem certeza que deseja salvar as alterações?",
                                    "Informe a(s) embalagem(s) Alternativas deste produto."}));
    EXPECT_EQ(noBanco("select count(*) from uve where uveprocod = 100"), "1");
}

TEST_F(EmbalagensAlternativas, ABarcodeAnotherWorkstationIsStoringIsRefusedOnceItCommits)
{
    // The other workstation stores a product with that barcode and holds the
    // products' save lock until it commits.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('kelvora.pro'))"));
    outra.Execute(QStringLiteral("insert into pro (procod, prodes) values (101, 'SUCO UVA 1L')"));
    outra.Execute(QStringLiteral("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvecodbar, uvemult) "
                                 "values (601, 101, 'P', 'UN', 'UN', '7890000000009', 1)"));
    abre(100);
    t->tbAlterar->Click();
    EXPECT_EQ(digita("PCT", "7890000000009"), QStringList());
    auto libera = std::async(std::launch::async, [&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    EXPECT_EQ(grava(), QStringList({"Tem certeza que deseja salvar as alterações?",
                                    "Este Código de Barras esta sendo usado no produto: 101 SUCO UVA 1L na "
                                    "embalagem: UN"}));
    libera.get();
    EXPECT_EQ(noBanco("select count(*) from uve where uveprocod = 100 and uvedes = 'PCT'"), "0");
}

} // namespace
