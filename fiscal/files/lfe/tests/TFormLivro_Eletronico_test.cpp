/*
 * Drives TFormLivro_Eletronico the way a user does. Each test opens it through the screen
 * registry, fills the dates, folder and options, and clicks Gerar while a ModalScript presses the
 * named buttons of each dialog. It then checks the dialogs shown, the memo's progress and the
 * written file. The fixture seeds one company and one March sale whose CFOP 5929 triggers the
 * question, and fixes the server clock. It also points the remembered settings at a temporary
 * folder, so what one form saves is exactly what the next opened form reads.
 */
#include "fiscal/files/lfe/TFormLivro_Eletronico.h"

#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/RelogioServidor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TelaLivroEletronico : ::testing::Test, kv::test::BancoDeTela {
    TelaLivroEletronico()
    {
        // Remembered choices go to this temporary folder, so tests neither see nor leave behind
        // each other's settings.
        kv::definirPastaRegistro(registro.path());
        tdb.exec("insert into mun (muncod, mundes, munufsigla, muncodibge) values (9201, 'BRASILIA', 'DF', 5300108)");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values "
                 "(1, 'KELVORA', '12345678000195', '0744455500199', 9201), (9, 'JOAO', '12345678909', '', 9201)");
        tdb.exec("insert into emp (empparcod, empregtribcod) values (1, 1)");
        tdb.exec("insert into cfop (cfopcod, cfopnat, cfopdes) values (5929, 'S', 'LANCAMENTO') on conflict do nothing");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(2, 1, 'VENDA', 'VE', 'S', 'NF', 'GC')");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, "
                 "nfcadhorario, nfdtemi) values (100, 1, 9, 1, '1', 2, 'NO', 'NF', '2024-03-10 10:00', '2024-03-10')");
        tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nficfopcod, nfivl) values "
                 "(100, 1, 501, 5010, 5929, 10)");
        CodigoEmpresa = 1;
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
        // Registering the fiscal screens lets MostraTela find the form by its class name.
        kv::RegistraTelasFiscais();
    }
    ~TelaLivroEletronico() override
    {
        // Deletes any form a test left open, so the global instance does not outlive the fixture.
        delete FormLivro_Eletronico;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
        kv::definirPastaRegistro(QString());
    }
    static TFormLivro_Eletronico *Abre()
    {
        // The form is reached through its global pointer, which MostraTela sets.
        kv::MostraTela(QStringLiteral("TFormLivro_Eletronico"));
        kv::test::showActive(FormLivro_Eletronico);
        return FormLivro_Eletronico;
    }
    static void Fecha(TFormLivro_Eletronico *f)
    {
        f->Close();
        // Close only queues the deletion; running DeferredDelete executes the destructor, which
        // must reset the global before the assertion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(FormLivro_Eletronico, nullptr);
    }
    // Clicks Gerar and answers the dialogs; gives what they said.
    static std::vector<kv::ShownDialog> Gera(TFormLivro_Eletronico *f, const QStringList &respostas)
    {
        // The answers are queued before the click, because the dialogs open modally inside Click.
        kv::ModalScript script;
        for (const QString &r : respostas)
            script.press(r);
        f->tbGerar->Click();
        return script.shown();
    }
    // The file is named after the March period that the tests select.
    QString Arquivo() const { return QDir(pasta.path()).filePath(QStringLiteral("LE_01032024_31032024.txt")); }

    QTemporaryDir registro, pasta;
};

TEST_F(TelaLivroEletronico, ChecksBeforeTheRunWarnAndWriteNothing)
{
    TFormLivro_Eletronico *f = Abre();
    EXPECT_EQ(f->Caption().left(16), "Livro Eletrônico");
    // With nothing remembered, both dates start at the server date fixed in the fixture.
    EXPECT_EQ(f->Dtinicio->Date(), QDate(2024, 4, 2)) << "the server's date when nothing is remembered";
    EXPECT_EQ(f->Dtfim->Date(), QDate(2024, 4, 2));
    EXPECT_EQ(f->cbOpnfNat->ItemIndex(), 0);
    EXPECT_EQ(f->ComboFinalidade->ItemIndex(), 0);
    EXPECT_EQ(f->EditCodModeloNF->Text(), "01");

    f->Dtinicio->SetDate(QDate(2024, 3, 31));
    // The start is after the end, which produces a warning; flags records the kind of dialog
    // shown.
    f->Dtfim->SetDate(QDate(2024, 3, 1));
    f->EditLocal->SetText(pasta.path());
    auto ditos = Gera(f, {QStringLiteral("&OK")});
    ASSERT_EQ(ditos.size(), 1u);
    EXPECT_EQ(ditos[0].flags, 4);
    EXPECT_TRUE(ditos[0].text.endsWith("A data inicial deve ser anterior ou igual a data final."));

    f->Dtinicio->SetDate(QDate(2024, 3, 1));
    f->Dtfim->SetDate(QDate(2024, 3, 31));
    for (const QString &local : {QString(), pasta.filePath(QStringLiteral("nao_existe"))}) {
        f->EditLocal->SetText(local);
        ditos = Gera(f, {QStringLiteral("&OK")});
        ASSERT_EQ(ditos.size(), 1u);
        EXPECT_EQ(ditos[0].flags, 4);
        EXPECT_TRUE(ditos[0].text.endsWith("Local Inexistente.")) << qPrintable(local);
    }

    // The unlisted CFOP asks; No leaves no file and no progress.
    f->EditLocal->SetText(pasta.path());
    // Answering no to the CFOP question leaves no file and an empty memo.
    ditos = Gera(f, {QStringLiteral("&Não")});
    ASSERT_EQ(ditos.size(), 1u);
    EXPECT_EQ(ditos[0].flags, 16);
    EXPECT_TRUE(ditos[0].text.contains("5929 :: LANCAMENTO"));
    EXPECT_TRUE(ditos[0].text.endsWith("Deseja gerar mesmo assim?"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(f->Memo1->Lines().isEmpty());
}

TEST_F(TelaLivroEletronico, ARunShowsItsProgressAndTheChoicesComeBackInTheNextForm)
{
    TFormLivro_Eletronico *f = Abre();
    f->Dtinicio->SetDate(QDate(2024, 3, 1));
    f->Dtfim->SetDate(QDate(2024, 3, 31));
    f->EditLocal->SetText(pasta.path());
    f->EditEspecie->SetText(QStringLiteral("NF"));
    f->ComboFinalidade->SetItemIndex(1);
    f->cbOpnfNat->SetItemIndex(1);
    // The change handler is called directly so that FiltroNatureza reflects the entries choice.
    f->cbOpnfNatChange(f);
    EXPECT_EQ(f->FiltroNatureza, " and opnfnat = 'E' ");
    f->Edit06->SetText(QStringLiteral("150,50"));
    f->Edit09->SetText(QStringLiteral("10"));
    auto ditos = Gera(f, {QStringLiteral("&Sim")});
    ASSERT_EQ(ditos.size(), 1u) << "only the CFOP question; success is told in the memo";
    const QStringList linhas = f->Memo1->Lines();
    ASSERT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas.first(), "Gerando livro Eletrônico no período 01/03/2024 a 31/03/2024...");
    EXPECT_TRUE(linhas.contains("REGISTRO E360: APURAÇÃO DO ICMS"));
    EXPECT_EQ(linhas.mid(linhas.size() - 2), QStringList({"ok!", "Arquivo gerado com sucesso."}));
    QFile arquivo(Arquivo());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray texto = arquivo.readAll();
    // Purpose index 1 is written as 01 in the 0000 header, where index 0 gives 00.
    EXPECT_TRUE(texto.startsWith("|0000|LFPD|002||01|01032024|31032024|"));
    // The entries filter leaves the sale out; the typed amounts reach E360.
    EXPECT_FALSE(texto.contains("|0150|"));
    // The 150,50 of other credits plus the 10,00 of previous balance gives 160,50.
    EXPECT_TRUE(texto.contains("|E360|0,00|0,00|0,00|0,00|0,00|150,50|0,00|150,50|10,00|160,50|160,50|"));
    Fecha(f);

    f = Abre();
    // Dates, folder, species and purpose are remembered, while the typed amounts and the nature
    // filter start empty.
    EXPECT_EQ(f->Dtinicio->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->Dtfim->Date(), QDate(2024, 3, 31));
    EXPECT_EQ(f->EditLocal->Text(), pasta.path());
    EXPECT_EQ(f->EditEspecie->Text(), "NF");
    EXPECT_EQ(f->ComboFinalidade->ItemIndex(), 1);
    EXPECT_EQ(f->Edit06->Text(), "");
    EXPECT_EQ(f->Edit09->Text(), "");
    EXPECT_EQ(f->cbOpnfNat->ItemIndex(), 0);
    EXPECT_EQ(f->FiltroNatureza, "");
    Fecha(f);

    // The accounting-environment form writes the same values: this form
    // starts from them.
    {
        // The values stored under these keys by the accounting-environment form are also this
        // form's starting values.
        TRegistroWindows reg;
        reg.GravarTexto(QStringLiteral("DirSintegra"), QStringLiteral("/tmp"));
        reg.GravarData(QStringLiteral("DtiSintegra"), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
        reg.GravarTexto(QStringLiteral("ModNFSintegra"), QStringLiteral("55"));
        reg.Fechar();
    }
    f = Abre();
    EXPECT_EQ(f->EditLocal->Text(), "/tmp");
    EXPECT_EQ(f->Dtinicio->Date(), QDate(2024, 2, 1));
    EXPECT_EQ(f->EditCodModeloNF->Text(), "55");
}

// The two amounts of the apuration are typed on their tab; a text that is
// no number, or a negative amount, is refused naming its field before any
// question or file, where it used to enter the book as 0,00.
TEST_F(TelaLivroEletronico, AnAmountTypedWrongIsRefusedBeforeTheRun)
{
    TFormLivro_Eletronico *f = Abre();
    f->Dtinicio->SetDate(QDate(2024, 3, 1));
    f->Dtfim->SetDate(QDate(2024, 3, 31));
    f->EditLocal->SetText(pasta.path());
    f->PageControl1->SetActivePage(f->TabSheet2);
    struct Caso {
        const char *outros, *saldo, *campo;
    };
    // The cases cover a letter O in place of a zero, two separators, a negative amount, and a
    // letter alone.
    const Caso casos[] = {
        {"15O", "", "06- Valor total de \"Outros créditos\""},
        {"1.5,0", "", "06- Valor total de \"Outros créditos\""},
        {"150", "-10", "09- Valor total de \"Saldo credor do período anterior\""},
        {"", "1O", "09- Valor total de \"Saldo credor do período anterior\""},
    };
    for (const Caso &c : casos) {
        for (auto [edit, texto] : {std::pair{f->Edit06, c.outros}, std::pair{f->Edit09, c.saldo}}) {
            // A warning closed takes the activation with it.
            kv::test::showActive(f);
            edit->SetFocus();
            QCoreApplication::processEvents();
            edit->SetText(QString());
            // The text is typed as keystrokes rather than set directly, so whatever the edit does
            // to keys applies too.
            kv::test::type(QString::fromUtf8(texto));
            ASSERT_EQ(edit->Text(), QString::fromUtf8(texto));
        }
        const auto ditos = Gera(f, {QStringLiteral("&OK")});
        ASSERT_EQ(ditos.size(), 1u) << c.outros << " / " << c.saldo;
        EXPECT_EQ(ditos[0].flags, 4);
        EXPECT_TRUE(ditos[0].text.contains(QString::fromUtf8(c.campo))) << qPrintable(ditos[0].text);
        // A refused amount stops the run before the question, so no file appears.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
    }

    // Typed with the keypad's point, the amount is read as meant.
    kv::test::showActive(f);
    f->Edit06->SetFocus();
    QCoreApplication::processEvents();
    f->Edit06->SetText(QString());
    // Edit09 is left empty, and the run then writes 17,50 as other credits.
    kv::test::type(QStringLiteral("17.5"));
    f->Edit09->SetFocus();
    QCoreApplication::processEvents();
    f->Edit09->SetText(QString());
    Gera(f, {QStringLiteral("&Sim")});
    QFile arquivo(Arquivo());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arquivo.readAll().contains("|E340|499|17,50|"));
}

TEST_F(TelaLivroEletronico, TheTAREBoxChoosesTheTAREBook)
{
    TFormLivro_Eletronico *f = Abre();
    f->Dtinicio->SetDate(QDate(2024, 3, 1));
    f->Dtfim->SetDate(QDate(2024, 3, 31));
    f->EditLocal->SetText(pasta.path());
    // With the box checked, the run writes the TARE book, whose C005 lines end in CRLF.
    f->CBTare->SetChecked(true);
    Gera(f, {QStringLiteral("&Sim")});
    QFile arquivo(Arquivo());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arquivo.readAll().contains("|C005|DF|C020|26|1|\r\n|C005|DF|C300|25|3|\r\n"));
}

} // namespace
