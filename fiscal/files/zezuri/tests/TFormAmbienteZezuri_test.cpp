/*
 * Drives the Zezuri export form through its screen against a test database. The fixture seeds one
 * company, a municipality, three parties, a March sale to party 9 and a March purchase from party
 * 11, fixes the server clock and registers the fiscal screens. Each test opens the form by its
 * name, sets dates, folder and options, then clicks Gerar while a modal script answers the dialogs
 * in order and records what was shown. The tests check refusals made before any file, the CFOP
 * question, the written file and memo, the choices remembered for the next form and for the
 * electronic book form, and a database failure partway through a run.
 */
#include "fiscal/files/zezuri/TFormAmbienteZezuri.h"

#include "fiscal/files/lfe/TFormLivro_Eletronico.h"

#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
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

// Each test gets fresh temporary folders: one for the settings registry, one for the output, so
// choices remembered in one test start empty in the next.
struct TelaAmbienteZezuri : ::testing::Test, kv::test::BancoDeTela {
    TelaAmbienteZezuri()
    {
        kv::definirPastaRegistro(registro.path());
        tdb.exec("insert into mun (muncod, mundes, munufsigla, muncodibge) values (9201, 'BRASILIA', 'DF', 5300108)");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod, parpaiscod) values "
                 "(1, 'KELVORA', '12345678000195', '0744455500199', 9201, 1058), "
                 "(9, 'JOAO', '12345678909', '', 9201, 1058), (11, 'FORNECEDOR', '98765432000110', '', 9201, 1058)");
        tdb.exec("insert into emp (empparcod, empregtribcod) values (1, 1)");
        // 5401 needs a description so it can be listed as "5401 :: VENDA ST" in the unlisted-CFOP
        // question; the conflict clause keeps the insert from failing if the code already exists.
        tdb.exec("insert into cfop (cfopcod, cfopnat, cfopdes) values (5401, 'S', 'VENDA ST') on conflict do nothing");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(1, 1, 'COMPRA', 'CO', 'E', 'NF', 'GC'), (2, 1, 'VENDA', 'VE', 'S', 'NF', 'GC')");
        // Note 100 uses operation 2 (nature S) and note 101 operation 1 (nature E); both fall in
        // March 2024, so a 01/03 to 31/03 run covers both and only the boxes decide which reach
        // the file.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, "
                 "nfcadhorario, nfdtemi) values (100, 1, 9, 1, '1', 2, 'NO', 'NF', '2024-03-10 10:00', '2024-03-10'), "
                 "(101, 1, 11, 2, '1', 1, 'NO', 'NF', '2024-03-11 10:00', '2024-03-11')");
        tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nficfopcod, nfivl) values "
                 "(100, 1, 501, 5010, 5401, 10), (101, 1, 501, 5010, 5102, 10)");
        CodigoEmpresa = 1;
        // With the clock fixed at 2 April 2024, the date fields show that day when nothing is
        // remembered.
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
        kv::RegistraTelasFiscais();
    }
    // The destructor body runs before the temporary folders are removed, so the registry is
    // detached while its folder still exists.
    ~TelaAmbienteZezuri() override
    {
        delete FormAmbienteZezuri;
        delete FormLivro_Eletronico;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
        kv::definirPastaRegistro(QString());
    }
    // Opening by class name goes through the screen registry, which sets the global
    // FormAmbienteZezuri; making it active lets focus and typed keys reach it.
    static TFormAmbienteZezuri *Abre()
    {
        kv::MostraTela(QStringLiteral("TFormAmbienteZezuri"));
        kv::test::showActive(FormAmbienteZezuri);
        return FormAmbienteZezuri;
    }
    template <class F>
    static void Fecha(F *f)
    {
        // Close only schedules deletion; flushing the deferred deletes destroys the form now, so
        // the global pointer is reset before the next open.
        f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Clicks Gerar and answers the dialogs; gives what they said.
    static std::vector<kv::ShownDialog> Gera(TFormAmbienteZezuri *f, const QStringList &respostas)
    {
        // The answers must be queued before the click, because the dialogs are modal and appear
        // inside Click; they are used in the order given.
        kv::ModalScript script;
        for (const QString &r : respostas)
            script.press(r);
        f->tbGerar->Click();
        return script.shown();
    }
    // The name carries the run's period as ddMMyyyy: 01/03/2024 to 31/03/2024 gives
    // 01032024_31032024.
    QString Arquivo() const { return QDir(pasta.path()).filePath(QStringLiteral("ZEZURI_01032024_31032024.txt")); }

    QTemporaryDir registro, pasta;
};

TEST_F(TelaAmbienteZezuri, OpensWithItsDefaultsAndChecksBeforeTheRun)
{
    TFormAmbienteZezuri *f = Abre();
    EXPECT_TRUE(f->Caption().startsWith("Ambiente Zezuri")) << qPrintable(f->Caption());
    EXPECT_EQ(f->PanelTitulo->Caption(), "AMBIENTE ZEZURI [v22.04.25.01]");
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabSheet1);
    EXPECT_EQ(f->Dtinicio->Date(), QDate(2024, 4, 2)) << "the server's date when nothing is remembered";
    EXPECT_EQ(f->Dtfim->Date(), QDate(2024, 4, 2));
    EXPECT_EQ(f->cbOpnfNat->ItemIndex(), 0);
    EXPECT_EQ(f->FiltroNatureza, "");
    EXPECT_EQ(f->EditCodModeloNF->Text(), "");
    EXPECT_FALSE(f->EditCodModeloNFDev->isVisibleTo(f));
    EXPECT_TRUE(f->CheckVendas->Checked());
    EXPECT_FALSE(f->CheckVendas->isEnabled());
    for (TCheckBox *c : {f->CheckCompras, f->CheckEntradas, f->CheckSaidas})
        EXPECT_TRUE(c->Checked() && c->isEnabled());

    // A start after the end is refused first, with one dialog answered OK.
    f->Dtinicio->SetDate(QDate(2024, 3, 31));
    f->Dtfim->SetDate(QDate(2024, 3, 1));
    f->EditLocal->SetText(pasta.path());
    auto ditos = Gera(f, {QStringLiteral("&OK")});
    ASSERT_EQ(ditos.size(), 1u);
    EXPECT_EQ(ditos[0].flags, 4);
    EXPECT_TRUE(ditos[0].text.endsWith("A data inicial deve ser anterior ou igual a data final."));

    f->Dtinicio->SetDate(QDate(2024, 3, 1));
    f->Dtfim->SetDate(QDate(2024, 3, 31));
    // An empty folder and a missing one are refused alike, the message quoting the path exactly as
    // typed, even when it is empty.
    for (const QString &local : {QString(), pasta.filePath(QStringLiteral("nao_existe"))}) {
        f->EditLocal->SetText(local);
        ditos = Gera(f, {QStringLiteral("&OK")});
        ASSERT_EQ(ditos.size(), 1u);
        EXPECT_EQ(ditos[0].flags, 4);
        // The folder, in quotes, on a line of its own.
        EXPECT_TRUE(ditos[0].text.endsWith("Local Inexistente.\n\"" + local + "\"")) << qPrintable(ditos[0].text);
    }

    // Other credits typed wrong are refused naming the field, before the
    // question and before any file.
    f->EditLocal->SetText(pasta.path());
    // Edit06 sits on the second tab, so that tab is shown and the form made active before focusing
    // it; the value typed ends with a letter O, not a zero.
    f->PageControl1->SetActivePage(f->TabSheet2);
    kv::test::showActive(f);
    f->Edit06->SetFocus();
    QCoreApplication::processEvents();
    kv::test::type(QStringLiteral("15O"));
    ASSERT_EQ(f->Edit06->Text(), QStringLiteral("15O"));
    ditos = Gera(f, {QStringLiteral("&OK")});
    ASSERT_EQ(ditos.size(), 1u);
    EXPECT_EQ(ditos[0].flags, 4);
    EXPECT_TRUE(ditos[0].text.endsWith("Valor inválido para o campo \"06- Valor total de \"Outros créditos\"\"."))
        << qPrintable(ditos[0].text);
    // An empty output folder shows the refusal came before anything was written.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
    f->Edit06->SetText(QString());

    // The unlisted CFOP asks; No leaves no file and no progress.
    ditos = Gera(f, {QStringLiteral("&Não")});
    ASSERT_EQ(ditos.size(), 1u);
    // The question lists CFOP 5401, used by sale item 100, with its description.
    EXPECT_EQ(ditos[0].flags, 16);
    EXPECT_TRUE(ditos[0].text.contains("CFOPs não cadastrados para ATO_COTEPE:"));
    EXPECT_TRUE(ditos[0].text.contains("5401 :: VENDA ST"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
    // An empty memo shows the run had not begun logging when No was answered.
    EXPECT_TRUE(f->Memo1->Lines().isEmpty());
}

TEST_F(TelaAmbienteZezuri, ARunFollowsTheBoxesAndTheChoicesAreSharedWithTheFiscalBookForm)
{
    TFormAmbienteZezuri *f = Abre();
    f->Dtinicio->SetDate(QDate(2024, 3, 1));
    f->Dtfim->SetDate(QDate(2024, 3, 31));
    f->EditLocal->SetText(pasta.path());
    f->EditEspecie->SetText(QStringLiteral("NF"));
    f->ComboFinalidade->SetItemIndex(1);
    f->cbOpnfNat->SetItemIndex(2);
    // The handler is called directly so FiltroNatureza is rebuilt from index 2.
    f->cbOpnfNatChange(f);
    EXPECT_EQ(f->FiltroNatureza, " and opnfnat = 'S' ");
    f->CheckCompras->SetChecked(false);
    // The comma decimal amounts reappear in E340 and E360, where 150,50 plus 10,00 gives 160,50.
    f->Edit06->SetText(QStringLiteral("150,50"));
    f->Edit09->SetText(QStringLiteral("10"));
    auto ditos = Gera(f, {QStringLiteral("&Sim")});
    ASSERT_EQ(ditos.size(), 1u) << "only the CFOP question; success is told in the memo";
    // With purchases unchecked, the filter text, CRLF breaks included, is compared exactly as the
    // form builds it.
    EXPECT_EQ(f->FiltroTiposOperacao, " and opnftopnfcod in ( 'blabla' \r\n ,'VE','VI','VV' \r\n\r\n"
                                      " ,'BO','DF','SR','TF' \r\n ,'BO','DC','DB','SR','TF','AR' \r\n )\r\n");
    const QStringList linhas = f->Memo1->Lines();
    ASSERT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas.first(), "Exportando ATO COTEPE ADAPTADO para Zezuri no período 01/03/2024 a 31/03/2024...");
    EXPECT_TRUE(linhas.contains("A020: DOCUMENTO - NOTA FISCAL DE SERVIÇOS"));
    EXPECT_EQ(linhas.mid(linhas.size() - 2), QStringList({"ok!", "Arquivo gerado com sucesso."}));
    QFile arquivo(Arquivo());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray texto = arquivo.readAll();
    EXPECT_TRUE(texto.startsWith("|0000|LFPD|003|002|01|01032024|31032024|"));
    // The sale is in, the purchase out; the typed amounts reach E340/E360.
    EXPECT_TRUE(texto.contains("|0150|0000000009|"));
    // Party 11 appears only on the purchase, so its missing 0150 record shows the cleared purchase
    // box took effect.
    EXPECT_FALSE(texto.contains("|0150|0000000011|"));
    EXPECT_TRUE(texto.contains("|E340|499|150,50|"));
    EXPECT_TRUE(texto.contains("|E360|0,00|0,00|0,00|0,00|0,00|150,50|0,00|150,50|10,00|160,50|160,50|0,00|"));
    Fecha(f);
    // The global pointer is null once the form is destroyed, so the next Abre builds a new one.
    ASSERT_EQ(FormAmbienteZezuri, nullptr);

    // The next form starts from the remembered choices, the typed amounts
    // empty; the fiscal book form reads the same values.
    f = Abre();
    EXPECT_EQ(f->Dtinicio->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->Dtfim->Date(), QDate(2024, 3, 31));
    EXPECT_EQ(f->EditLocal->Text(), pasta.path());
    EXPECT_EQ(f->EditEspecie->Text(), "NF");
    EXPECT_EQ(f->ComboFinalidade->ItemIndex(), 1);
    EXPECT_EQ(f->Edit06->Text(), "");
    EXPECT_EQ(f->Edit09->Text(), "");
    // The nature choice and the purchase box come back at their defaults, unlike the dates,
    // folder, species and purpose.
    EXPECT_EQ(f->cbOpnfNat->ItemIndex(), 0);
    EXPECT_TRUE(f->CheckCompras->Checked());
    Fecha(f);
    // The electronic book form, opened by name, reads folder, start date and purpose from the same
    // remembered settings.
    kv::MostraTela(QStringLiteral("TFormLivro_Eletronico"));
    ASSERT_NE(FormLivro_Eletronico, nullptr);
    EXPECT_EQ(FormLivro_Eletronico->EditLocal->Text(), pasta.path());
    EXPECT_EQ(FormLivro_Eletronico->Dtinicio->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(FormLivro_Eletronico->ComboFinalidade->ItemIndex(), 1);
}

// A database failure in the middle of the run is a warning; the part of
// the file written stays.
TEST_F(TelaAmbienteZezuri, AFailureIsAWarningAndLeavesNoHalfWrittenFile)
{
    // Renaming cprpg makes a query fail after the CFOP question is answered Yes; the second dialog
    // is the warning naming that table.
    tdb.exec("alter table cprpg rename to cprpg_fora");
    TFormAmbienteZezuri *f = Abre();
    f->Dtinicio->SetDate(QDate(2024, 3, 1));
    f->Dtfim->SetDate(QDate(2024, 3, 31));
    f->EditLocal->SetText(pasta.path());
    const auto ditos = Gera(f, {QStringLiteral("&Sim"), QStringLiteral("&OK")});
    ASSERT_EQ(ditos.size(), 2u);
    EXPECT_EQ(ditos[1].flags, 4);
    EXPECT_TRUE(ditos[1].text.contains("cprpg")) << qPrintable(ditos[1].text);
    // No file is left at the expected path after the failure.
    EXPECT_FALSE(QFile::exists(Arquivo()));
    // The memo's last line shows the run had reached the opening of block C when it stopped.
    EXPECT_EQ(f->Memo1->Lines().last(), "REGISTRO C001: ABERTURA DO BLOCO C");
    // The table name is restored at the end of the test.
    tdb.exec("alter table cprpg_fora rename to cprpg");
}

} // namespace
