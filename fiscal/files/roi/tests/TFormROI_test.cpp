/*
 * Exercises the ROI form only through its widgets. The fixture points the registry at a temporary
 * folder, seeds one municipality, partner and company in the test database, fixes the server clock
 * and registers the fiscal screens. The single test writes files into a second temporary folder
 * and generates a file through the form. It then sends the picked files to a local FTP server, and
 * finally checks what closing the form left in the registry and what reopening restores.
 */
#include "fiscal/files/roi/TFormROI.h"

#include "ApoioFtp.h"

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
#include <QDirIterator>
#include <QListWidget>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

struct TelaROI : ::testing::Test, kv::test::BancoDeTela {
    TelaROI()
    {
        // The registry is redirected before any screen opens, so values remembered by another run
        // cannot leak in, and the folder can be scanned file by file at the end.
        kv::definirPastaRegistro(registro.path());
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (9101, 'SAO PAULO', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) "
                 "values (1, 'KELVORA', '12345678000195', '110042490114', 9101)");
        tdb.exec("insert into emp (empparcod) values (1)");
        CodigoEmpresa = 1;
        // A fixed server clock makes the default start date and the generated file's name
        // predictable.
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
        kv::RegistraTelasFiscais();
    }
    // The form is deleted in case a test left it open. Resetting the company and unregistering the
    // screens returns the process-wide state to what the next fixture expects.
    ~TelaROI() override
    {
        delete FormROI;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }
    // Opens the form by its registered name and hands back the global FormROI pointer, which the
    // rest of the test drives.
    static TFormROI *Abre()
    {
        kv::MostraTela(QStringLiteral("TFormROI"));
        kv::test::showActive(FormROI);
        return FormROI;
    }
    QTemporaryDir registro;
    QTemporaryDir pasta;
};

TEST_F(TelaROI, AFileJustWrittenIsListedAndThePickedFilesGoInListOrder)
{
    // Two text files and one XML file are written. Only the two text files are expected in the
    // list below.
    for (const char *nome : {"ROIa.txt", "ROIb.txt", "nota.xml"}) {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        f.open(QIODevice::WriteOnly);
        f.write(nome);
    }
    TFormROI *f = Abre();
    EXPECT_EQ(f->Dtinicio->Date(), QDate(2024, 4, 2)) << "the server's date when nothing is remembered";
    EXPECT_EQ(f->ComboFinalidade->ItemIndex(), -1);
    f->EditLocal->SetText(pasta.path());
    // Setting the folder alone refreshes the list.
    EXPECT_EQ(f->FileListBox1->count(), 2);
    f->Dtinicio->SetDate(QDate(2024, 3, 1));
    f->Dtfim->SetDate(QDate(2024, 3, 31));
    f->ComboFinalidade->SetItemIndex(0);
    {
        // The script answers the one message box by pressing OK, so generation cannot block on a
        // modal dialog. Its text is printed if the flags differ.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbGerar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 8) << script.shown()[0].text.toStdString();
    }
    // The file just written is listed without reopening the form. Its name holds the company's
    // CNPJ digits and the fixed clock reading, and it sorts first.
    ASSERT_EQ(f->FileListBox1->count(), 3);
    EXPECT_EQ(f->FileListBox1->item(0)->text(), "ROI1234567800019502042024090807.txt");

    // Nothing picked: nothing sent, not even a connection.
    f->ToolButton1->Click();
    EXPECT_EQ(f->Label10->Caption(), "A receita recebe arquivos com até 2 Mb.");

    // A local FTP server records each command it receives and each file stored.
    kv::test::ServidorFtp servidor;
    f->EditIP->SetText(QStringLiteral("127.0.0.1:%1").arg(servidor.porta));
    f->EditUsuario->SetText(QStringLiteral("kelvora"));
    f->EditSenha->SetText(QStringLiteral("segredo-digitado"));
    // Picked last to first; sent in the list's order.
    f->FileListBox1->item(2)->setSelected(true);
    f->FileListBox1->item(0)->setSelected(true);
    f->ToolButton1->Click();
    EXPECT_EQ(f->Label10->Caption(), "Concluído.");
    EXPECT_EQ(f->Label11->Caption(), "Transmissão concluída.");
    QStringList stor;
    for (const QString &l : servidor.Comandos())
        if (l.contains(QStringLiteral("STOR")))
            stor << l;
    EXPECT_EQ(stor, (QStringList{QStringLiteral("1 STOR ROI1234567800019502042024090807.txt"),
                                 QStringLiteral("2 STOR ROIb.txt")}));
    EXPECT_EQ(servidor.Recebido(2, QStringLiteral("ROIb.txt")), "ROIb.txt");

    // Close only schedules deletion. Flushing the deferred deletes destroys the form, so its
    // settings are written and FormROI is cleared before the registry is read.
    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(FormROI, nullptr);
    TRegistroWindows reg;
    EXPECT_EQ(reg.LerTexto(QStringLiteral("IPROI")), QStringLiteral("127.0.0.1:%1").arg(servidor.porta));
    EXPECT_EQ(reg.LerTexto(QStringLiteral("UsuarioROI")), "kelvora");
    EXPECT_EQ(reg.LerTexto(QStringLiteral("DirROI")), pasta.path());
    // The password is in no value of the key.
    QDirIterator arquivos(registro.path(), QDir::Files, QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        QFile a(arquivos.next());
        a.open(QIODevice::ReadOnly);
        EXPECT_FALSE(a.readAll().contains("segredo-digitado")) << a.fileName().toStdString();
    }
    // Reopening restores the period and purpose and re-lists the folder, but the password field
    // starts empty.
    f = Abre();
    EXPECT_EQ(f->Dtinicio->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->ComboFinalidade->ItemIndex(), 0);
    EXPECT_EQ(f->EditSenha->Text(), "");
    EXPECT_EQ(f->FileListBox1->count(), 3);
}

} // namespace
