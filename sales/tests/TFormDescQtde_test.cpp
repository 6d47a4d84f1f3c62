// The quantity-discount screen: a policy typed with its ranges through the
// entry panel and saved with them, a new policy refused inside its save
// given back as typed, and a policy in use refused for altering.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TDMDescQtde.h"
#include "sales/pricing/TFormDescQtde.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDate>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct TelaDescQtde : ::testing::Test, kv::test::BancoDeTela {
    TFormDescQtde *f = nullptr;

    TelaDescQtde()
    {
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvedes) values (11, 1, 'CX 12')");
        tdb.exec("insert into lp (lpcod, lpdes) values (5, 'ATACADO'), (6, 'VAREJO')");
        tdb.exec("select setval('descqtde_dqcod_seq', 40)");
        f = new TFormDescQtde;
        kv::test::showActive(f);
    }
    ~TelaDescQtde() override { delete f; }
    TField *campo(const char *nome) { return f->DM()->QDescQtde.FieldByName(QString::fromLatin1(nome)); }
    // Types a range into the entry panel and presses Enter in "R$ Valor".
    void faixa(const char *de, const char *ate, const char *taxa, const char *valor)
    {
        f->EditDe->SetText(QString::fromLatin1(de));
        f->EditAte->SetText(QString::fromLatin1(ate));
        f->EditTaxa->SetText(QString::fromLatin1(taxa));
        f->EditValor->SetText(QString::fromLatin1(valor));
        QChar enter(13);
        f->EditValorKeyPress(nullptr, enter);
    }
};

TEST_F(TelaDescQtde, APolicyIsTypedWithItsRangesAndSavedTogether)
{
    f->tbNovo->Click();
    EXPECT_EQ(f->DM()->QDescQtde.State(), dsInsert);
    EXPECT_FALSE(f->tbDuplicar->isEnabled());
    campo("dqdescricao")->SetAsString(QStringLiteral("ARROZ NO ATACADO"));
    campo("dqprocod")->SetAsInteger(1);
    campo("dquvecod")->SetAsInteger(11);
    campo("dqlpcod")->SetAsInteger(5);
    f->DTIni->SetDate(QDate(2026, 3, 1));
    f->DTFim->SetDate(QDate(2026, 3, 31));
    {
        kv::ModalScript script;
        script.press("OK");
        faixa("10", "9", "", "");
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "A quantidade final do intervalo deve ser maior ou igual à quantidade inicial.");
    }
    EXPECT_EQ(f->EditDe->Text(), "10");  // left for the user to correct
    f->EditDe->SetFocus();
    f->DBEditDescricao->SetFocus();
    EXPECT_EQ(f->EditDe->Text(), "");  // but not once the user leaves the panel
    faixa("1", "9", "2,5", "");
    faixa("10", "10", "", "");
    faixa("1", "9", "3", "");  // the same quantities change that range
    EXPECT_EQ(f->EditDe->Text(), "");
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select dqcod || ' ' || dqdescricao || ' ' || dqdtini || ' ' || dqdtfim || ' ' || dqsta || dqfv "
                      "from descqtde"),
              "41 ARROZ NO ATACADO 2026-03-01 2026-03-31 AS");
    EXPECT_EQ(noBanco("select string_agg(dqiqtde || '-' || dqiqtate || ':' || dqitaxa || '/' || dqivl, ' ' "
                      "order by dqiqtde) from descqtdei where dqidqcod = 41"),
              "1-9:3/0 10-10:0/0");
    EXPECT_TRUE(f->tbDuplicar->isEnabled());
    EXPECT_EQ(f->tbAtivarDesativar->Caption(), "Desativar");
    EXPECT_EQ(f->EditProDes->Text(), "ARROZ");

    kv::ModalScript script;
    script.press("OK");
    f->tbAtivarDesativar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "Política desativada.");
    EXPECT_EQ(noBanco("select dqsta from descqtde where dqcod = 41"), "I");
    EXPECT_EQ(f->tbAtivarDesativar->Caption(), "Ativar");
}

// Another workstation commits an active policy for the same product,
// packaging and book while this one saves its new policy: the save is
// refused naming it, and the screen is given back as typed: a new policy
// without a code, its ranges, "Gravar" on, the switch and the copy off. The
// user takes another book and the next "Gravar" saves the policy as a first
// save does.
TEST_F(TelaDescQtde, ANewPolicyRefusedInsideItsSaveStaysNewAndTheNextGravarSavesIt)
{
    f->tbNovo->Click();
    campo("dqdescricao")->SetAsString(QStringLiteral("ARROZ NO ATACADO"));
    campo("dqprocod")->SetAsInteger(1);
    campo("dquvecod")->SetAsInteger(11);
    campo("dqlpcod")->SetAsInteger(5);
    f->DTIni->SetDate(QDate(2026, 3, 1));
    f->DTFim->SetDate(QDate(2026, 3, 31));
    faixa("1", "9", "3", "");
    faixa("10", "10", "", "");

    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('descqtde'), 1)"));
    estacaoB.Execute(QStringLiteral("insert into descqtde (dqcod, dqdescricao, dqsta, dqprocod, dquvecod, dqlpcod) "
                                    "values (90, 'DE B', 'A', 1, 11, 5)"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        terminaB.join();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Já existe um Desconto por QTDE cadastrado para esse produto, cód: 90");
    }
    EXPECT_EQ(noBanco("select string_agg(dqcod::text, ' ') from descqtde"), "90");
    EXPECT_EQ(f->DM()->QDescQtde.State(), dsInsert);
    EXPECT_EQ(campo("dqcod")->AsInteger(), 0);
    EXPECT_EQ(campo("dqdescricao")->AsString(), "ARROZ NO ATACADO");
    EXPECT_EQ(f->DM()->QIDescQtde.RecordCount(), 2);
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_FALSE(f->tbAtivarDesativar->isEnabled());
    EXPECT_FALSE(f->tbDuplicar->isEnabled());

    campo("dqlpcod")->SetAsInteger(6);
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select dqcod || ' ' || dqdescricao || ' ' || dqdtini || ' ' || dqdtfim || ' ' || dqsta || "
                      "dqlpcod from descqtde where dqcod <> 90"),
              "42 ARROZ NO ATACADO 2026-03-01 2026-03-31 A6");
    EXPECT_EQ(noBanco("select string_agg(dqiqtde || '-' || dqiqtate || ':' || dqitaxa || '/' || dqivl, ' ' "
                      "order by dqiqtde) from descqtdei where dqidqcod = 42"),
              "1-9:3/0 10-10:0/0");
    EXPECT_EQ(f->DM()->QDescQtde.State(), dsBrowse);
    EXPECT_TRUE(f->tbAtivarDesativar->isEnabled());
    EXPECT_TRUE(f->tbDuplicar->isEnabled());
}

// A range typed key by key: the quantities take digits only (a point or a
// letter is a key the edit refuses, so what is stored is what the screen
// shows), a percentage or value that is no number is refused naming its
// field with the panel as typed and nothing added, "17.5" is 17,5 %.
TEST_F(TelaDescQtde, ARangeTypedKeyByKeyIsStoredAsShownOrRefusedNamingItsField)
{
    f->tbNovo->Click();
    campo("dqdescricao")->SetAsString(QStringLiteral("ARROZ NO ATACADO"));
    campo("dqprocod")->SetAsInteger(1);
    campo("dquvecod")->SetAsInteger(11);
    const auto digita = [this](TEdit *e, const char *texto) {
        // Back on the screen once a message is closed, as the desktop does.
        kv::test::showActive(f);
        e->SetFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), f);
        ASSERT_EQ(QApplication::focusWidget(), e) << e->Name().toStdString();
        e->selectAll();
        kv::test::type(QString::fromUtf8(texto));
    };
    const auto faixas = [this] {
        QStringList l;
        TQuery &q = f->DM()->QIDescQtde;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("dqiqtde")->AsString() + '-' + q.FieldByName("dqiqtate")->AsString() + ':'
                     + q.FieldByName("dqitaxa")->AsDecimal().toString();
        l.sort();
        return l.join(' ');
    };
    const struct {
        const char *de, *ate, *taxa;
        const char *mostra;    // the panel as the user sees it before Enter
        const char *recusa;    // empty: the range is added
        const char *faixas;    // the pending ranges afterwards
    } casos[] = {
        {"1.000", "99999", "3", "1000|99999|3", "", "1000-99999:3"},
        {"1O", "20", "3", "1|20|3", "", "1-20:3 1000-99999:3"},
        {"10", "20", "5%", "10|20|5%", "Valor inválido para o campo \"% Desconto\".", "1-20:3 1000-99999:3"},
        {"1.000", "5.000", "3", "1000|5000|3", "", "1-20:3 1000-5000:3 1000-99999:3"},
        {"30", "40", "17.5", "30|40|17,5", "", "1-20:3 1000-5000:3 1000-99999:3 30-40:17.5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mostra);
        digita(f->EditDe, c.de);
        digita(f->EditAte, c.ate);
        digita(f->EditTaxa, c.taxa);
        digita(f->EditValor, "");
        EXPECT_EQ(QStringList({f->EditDe->Text(), f->EditAte->Text(), f->EditTaxa->Text()}).join('|'), c.mostra);
        kv::ModalScript script;
        script.press("OK");
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        if (*c.recusa) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.recusa));
            // The panel as the user left it, the refused field focused.
            EXPECT_EQ(QStringList({f->EditDe->Text(), f->EditAte->Text(), f->EditTaxa->Text()}).join('|'), c.mostra);
            EXPECT_EQ(QApplication::focusWidget(), f->EditTaxa);
        } else {
            EXPECT_TRUE(script.shown().empty()) << script.last().text.toStdString();
            EXPECT_EQ(f->EditDe->Text(), "");
        }
        EXPECT_EQ(faixas(), QString::fromUtf8(c.faixas));
    }
}

// "Prazo Médio" takes digits only; a text that is no number reaching the
// field anyway (pasted) is refused in Portuguese, naming it, and the policy
// stays as typed.
TEST_F(TelaDescQtde, TheAverageTermTakesDigitsAndRefusesATextThatIsNoNumberInPortuguese)
{
    f->tbNovo->Click();
    campo("dqdescricao")->SetAsString(QStringLiteral("ARROZ NO ATACADO"));
    campo("dqprocod")->SetAsInteger(1);
    campo("dquvecod")->SetAsInteger(11);
    faixa("1", "9", "2", "");
    f->DBEditPzMedio->SetFocus();
    QCoreApplication::processEvents();
    kv::test::type(QStringLiteral("3O"));
    EXPECT_EQ(f->DBEditPzMedio->Text(), "3");
    // Pasted past the key filter.
    f->DBEditPzMedio->selectAll();
    f->DBEditPzMedio->insert(QStringLiteral("3O"));
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        ASSERT_FALSE(script.shown().empty());
        EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Prazo Médio\".");
    }
    EXPECT_EQ(noBanco("select count(*) from descqtde"), "0");
    EXPECT_EQ(f->DM()->QDescQtde.State(), dsInsert);
    f->DBEditPzMedio->selectAll();
    f->DBEditPzMedio->insert(QStringLiteral("30"));
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select dqatepzmedio from descqtde"), "30");
}

TEST_F(TelaDescQtde, APolicyInUseIsNotAltered)
{
    tdb.exec("insert into descqtde (dqcod, dqdescricao, dqsta, dqtipo, dqfv, dqdtini, dqdtfim, dqprocod, dquvecod, "
             "dqlpcod) values (1, 'ARROZ', 'A', 'A', 'S', '2026-01-01', '2026-12-31', 1, 11, 5)");
    tdb.exec("insert into descqtdei values (1, 1, 9, 2, 0)");
    tdb.exec("insert into par (parcod, pardes) values (50, 'MERCADO')");
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod) values (1, 100, 'AB', 50)");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pvidescqtdecod) "
             "values (1, 100, 1, 1, 11, 1)");
    f->DM()->QDescQtde.Close();
    f->DM()->QDescQtde.Params[0].SetValue(1);
    f->DM()->QDescQtde.Open();
    EXPECT_EQ(f->DTFim->Date(), QDate(2026, 12, 31));
    kv::ModalScript script;
    script.press("OK");
    f->tbAlterar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1),
              "Essa Política já está sendo utilizada.\nPedido : 100\nProduto: 1 - ARROZ");
    EXPECT_EQ(f->DM()->QDescQtde.State(), dsBrowse);
}

} // namespace
