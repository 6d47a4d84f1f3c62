// The batch register: keys from the odd sequence, the composed description
// and the deletion guard.

#include "registers/TFormLote.h"

#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Lotes : ::testing::Test, kv::test::BancoDeTela {
    Lotes()
    {
        tdb.exec("insert into pro (procod, prodes) values (100, 'DIPIRONA')");
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormLote"));
        kv::test::showActive(FormLote);
    }
    ~Lotes() override
    {
        delete FormLote;
        kv::LimpaRegistroTelas();
    }
    TField *campo(const char *nome) const { return FormLote->QueryLote.FieldByName(QString::fromLatin1(nome)); }
    void novo(const char *partida, const char *laboratorio)
    {
        FormLote->tbNovo->Click();
        campo("loteprocod")->SetAsInteger(100);
        campo("lotepartida")->SetAsString(partida);
        if (*laboratorio)
            campo("lotelab")->SetAsString(laboratorio);
        FormLote->DTPDtFab->SetDate(QDate(2024, 3, 5));
        FormLote->DTPDtVenc->SetDate(QDate(2026, 3, 5));
        FormLote->ComporDescricaoLote();
    }
};

TEST_F(Lotes, NewBatchesTakeOddKeysAndTheComposedDescription)
{
    EXPECT_EQ(FormLote->PanelTitulo->Caption(), "LOTE [v15.03.25.01]");
    FormLote->tbNovo->Click();
    EXPECT_EQ(FormLote->DTPDtFab->Date(), DataHoraServidor().date());
    EXPECT_EQ(FormLote->DTPDtVenc->Date(), DataHoraServidor().date());
    FormLote->QueryLote.Cancel();

    struct Caso {
        const char *partida, *laboratorio, *descricao;
    } casos[] = {
        {"A1", "", "LOTE: A1 Dt. Fab.: 05/03/2024 Dt. Vencto.: 05/03/2026"},
        {"B2", "EMS", "LOTE: B2 Dt. Fab.: 05/03/2024 Dt. Vencto.: 05/03/2026 Laboratório: EMS"},
        {"C3", " ", "LOTE: C3 Dt. Fab.: 05/03/2024 Dt. Vencto.: 05/03/2026"},
    };
    int chave = 1;
    for (const Caso &c : casos) {
        novo(c.partida, c.laboratorio);
        FormLote->tbGravar->Click();
        EXPECT_EQ(noBanco(QStringLiteral("select lotedes || '|' || lotedtfab || '|' || lotedtvenc from lote where "
                                         "lotecod = %1")
                              .arg(chave)),
                  QString::fromUtf8(c.descricao) + "|2024-03-05|2026-03-05");
        chave += 2;
    }
    // A date changed while browsing leaves the description as it is.
    FormLote->DTPDtFab->SetDate(QDate(2020, 1, 1));
    FormLote->ComporDescricaoLote();
    EXPECT_EQ(campo("lotedes")->AsString(), "LOTE: C3 Dt. Fab.: 05/03/2024 Dt. Vencto.: 05/03/2026");
}

// A batch stored without expiry, altered after one with an expiry was shown,
// keeps no expiry unless the user picks one in the expiry picker.
TEST_F(Lotes, BatchWithoutExpiryKeepsNoneUnlessTheUserPicksOne)
{
    for (bool mexeNoVencimento : {false, true}) {
        SCOPED_TRACE(mexeNoVencimento);
        tdb.exec("delete from lote; insert into lote (lotecod, loteprocod, lotedes, lotepartida, lotedtfab, lotedtvenc) "
                 "values (7, 100, 'LOTE: B7', 'B7', '2024-01-10', '2027-12-31'), "
                 "(9, 100, 'LOTE: A1 Dt. Fab.: 05/03/2024', 'A1', '2024-03-05', null)");
        for (int lote : {7, 9}) {
            FormLote->QueryLote.Close();
            FormLote->QueryLote.Params[0].SetAsInteger(lote);
            FormLote->QueryLote.Open();
        }
        FormLote->tbAlterar->Click();
        QString vencimento, descricao = QStringLiteral("LOTE: A1 Dt. Fab.: 05/03/2024 Laboratório: EMS");
        if (mexeNoVencimento) {
            const QDate antes = FormLote->DTPDtVenc->Date();
            FormLote->DTPDtVenc->setFocus();
            kv::test::key(Qt::Key_Up);
            if (FormLote->DTPDtVenc->Date() == antes)  // the last day of a month steps no further up
                kv::test::key(Qt::Key_Down);
            const QDate escolhida = FormLote->DTPDtVenc->Date();
            ASSERT_NE(escolhida, antes);
            vencimento = escolhida.toString(Qt::ISODate);
            descricao = "LOTE: A1 Dt. Fab.: 05/03/2024 Dt. Vencto.: " + escolhida.toString("dd/MM/yyyy") +
                        " Laboratório: EMS";
        }
        FormLote->DBEditLab->setFocus();
        kv::test::type("EMS");
        FormLote->DBEditPartida->setFocus();
        FormLote->tbGravar->Click();
        EXPECT_EQ(noBanco("select coalesce(lotedtvenc::text, '') from lote where lotecod = 9"), vencimento);
        EXPECT_EQ(noBanco("select lotedes from lote where lotecod = 9"), descricao);
        EXPECT_EQ(noBanco("select lotedtvenc from lote where lotecod = 7"), "2027-12-31");
    }
}

TEST_F(Lotes, BatchCarriedByAnInvoiceIsNotDeleted)
{
    novo("A1", "");
    FormLote->tbGravar->Click();
    tdb.exec("insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod) values (1, 100, 1, 1)");
    {
        kv::ModalScript script;
        script.press("OK");
        FormLote->tbExcluir->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Exclusão Rejeitada. Lote está sendo utilizado em Notas Fiscais!");
        EXPECT_EQ(script.last().flags, 8);
    }
    EXPECT_EQ(noBanco("select count(*) from lote"), "1");
    tdb.exec("delete from nfilote");
    {
        kv::ModalScript script;
        script.press("&Sim");
        FormLote->tbExcluir->Click();
        EXPECT_TRUE(script.last().text.contains("o Lote"));
    }
    EXPECT_EQ(noBanco("select count(*) from lote"), "0");
}

// A batch that anything still points at stays, whatever points at it: the
// register's own check names the invoices, and the database refuses for the
// stock it holds, its movements and the order lines that took it, naming
// them; the batch stays on the screen.
TEST_F(Lotes, BatchStillReferredToIsNotDeletedWhateverPointsAtIt)
{
    novo("A1", "");
    FormLote->tbGravar->Click();
    // The register's own check answers before the question; the database
    // answers once the deletion is confirmed.
    struct Caso {
        const char *referencia;
        bool pergunta;
        const char *recusa;
    } casos[] = {
        {"insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod) values (1, 100, 1, 1)", false,
         "Exclusão Rejeitada. Lote está sendo utilizado em Notas Fiscais!"},
        {"insert into pvilote (pvilotepvipvcod, pvilotepvempparcod, pviloteprocod, pviloteuvecod, pvilotelotecod) "
         "values (1, 1, 100, 1, 1)",
         true, "Exclusão Rejeitada. Registro em uso em Pedidos de Venda (Lote 1)."},
        // 50 units brought in as a stock movement of the batch does: the
        // batch's stock row names it, and so does its movement.
        {"insert into estlote (estloteprocod, estloteempparcod, estlotelotecod, estloteqtde) values (100, 1, 1, 0); "
         "select f_insert_estlotemv(1, 100, 1, 'UN', 'UN', 1, 1, 'E', 'G', 50, 'TESTE', 'ENTRADA', 1, 1)",
         true, "Exclusão Rejeitada. Registro em uso em Estoque por Lote (Lote 1)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.referencia);
        tdb.exec("delete from nfilote; delete from pvilote");
        tdb.exec(QString::fromUtf8(c.referencia));
        {
            kv::ModalScript script;
            if (c.pergunta)
                script.press("&Sim");
            script.press("OK");
            FormLote->tbExcluir->Click();
            ASSERT_EQ(script.shown().size(), c.pergunta ? 2u : 1u);
            EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.recusa));
            EXPECT_EQ(script.last().flags, 8);
        }
        EXPECT_EQ(noBanco("select count(*) from lote"), "1");
        EXPECT_EQ(campo("lotecod")->AsInteger(), 1);
        EXPECT_FALSE(FormLote->QueryLote.UpdatesPending());
    }
}

} // namespace
