// The accounting entries of the Zezuri environment: the file of a fixture
// period byte for byte (titles, their settled documents and the cash
// movements that paid them, numbered across the three levels), the account
// check, every company's titles with their own documents, the form's tab
// with its message and the cash statement's parameters.
#include "fiscal/files/zezuri/ExportacaoContabil.h"
#include "fiscal/files/zezuri/TFormAmbienteZezuri.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "core/TRelatorioJasper.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"
#include "tests/support/RelogioServidor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Company 1, March 2024. Title 1 of supplier 20 (accounts 2.1.1, history 15)
// under account 3.1.01, with a two-line observation, linked to document 501
// (settled, paid in cash through register 3) and document 502 (neither
// settled nor paid). Title 2 of customer 30, who has no accounts, under an
// account without code. Company 2's title 3 with its settled document 601;
// a title of April and a settled one are left out.
struct ExportacaoZezuri : ::testing::Test, kv::test::BancoDeTela {
    // Output folder for the exported file. It lives and dies with each test, so every test starts
    // with an empty folder.
    QTemporaryDir pasta;

    ExportacaoZezuri()
    {
        tdb.exec("insert into par (parcod, pardes) values (1, 'KELVORA'), (2, 'FILIAL'), (20, 'FORNECEDOR A'), "
                 "(30, 'CLIENTE B')");
        tdb.exec("insert into emp (empparcod) values (1), (2)");
        tdb.exec("insert into forn (forparcod, forcodcont, forcodhistcont) values (20, '2.1.1', 15)");
        tdb.exec("insert into cli (cliparcod) values (30)");
        tdb.exec("insert into conta (conta_id, conta_descricao, conta_conta_contabil) values "
                 "(71, 'FORNECEDORES', '3.1.01'), (72, 'DIVERSOS', null)");
        // Title 1's observation mixes CR LF, a bare LF and an empty line, so the golden file fixes
        // how line breaks inside a text field are written.
        tdb.exec("insert into cpr (cprempparcod, cprcod, cprparcod, cprdocnum, cprdocserie, cprdemi, cprdlan, cprvt, "
                 "cprobs, cpr_conta_id, cprsta) values "
                 "(1, 1, 20, 123, '1', '2024-03-05', '2024-03-05 10:00', 1234.5, "
                 "E'PRIMEIRA LINHA\\r\\nSEGUNDA\\n\\nTERCEIRA', 71, 'A'), "
                 "(1, 2, 30, 77, '1', '2024-03-10', '2024-03-10 10:00', 100, null, 72, 'A'), "
                 "(2, 3, 20, 88, '1', '2024-03-12', '2024-03-12 10:00', 50, null, 71, 'A'), "
                 "(1, 4, 20, 99, '1', '2024-04-01', '2024-04-01 10:00', 10, null, 71, 'A'), "
                 "(1, 5, 20, 98, '1', '2024-03-15', '2024-03-15 10:00', 10, null, 71, 'Q')");
        tdb.exec("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) values "
                 "(1, 1, 1, 501), (1, 1, 2, 502), (2, 3, 1, 601)");
        // Document 501's value of 1234.5 plus its interest of 10 gives the 1244.5 that cash
        // movement 900 pays.
        tdb.exec("insert into doc (docempparcod, doccod, docsta, docdevparcod, doc_notafiscal, doc_conta_id, docdemi, "
                 "docv, docjurosb) values "
                 "(1, 501, 'BA', 20, 123, 71, '2024-03-06', 1234.5, 10), "
                 "(1, 502, 'A', 20, 123, 71, '2024-03-06', 500, null), "
                 "(2, 601, 'BA', 20, 88, 71, '2024-03-13', 50, null)");
        tdb.exec("insert into cx (cxempparcod, cxcod, cxdes, cx_conta_contabil) values (1, 3, 'CAIXA', '1.1.01')");
        tdb.exec("insert into cxmv (cxmvempparcod, cxmvcod, cxmvsta, cxmvdoccod, cxmvcxcod, cxmv_d_conc, cxmvv, "
                 "cxmvtipo, cxmv_conta_id, cxmvobs) values "
                 "(1, 900, 'B', 501, 3, '2024-03-07', 1244.5, 'C', 71, 'PAGO EM DINHEIRO')");
        // Sets the session company to 1 for the fixture's lifetime; the destructor puts it back to
        // 0 so no later test inherits it.
        CodigoEmpresa = 1;
    }
    ~ExportacaoZezuri() override { CodigoEmpresa = 0; }

    // Runs one export of company `empresa` over the fixture month; 0 takes every company. The
    // account check's lines are copied into `validacao` when it is given. Returns the written
    // bytes, or a marker text that makes a byte comparison fail visibly.
    QByteArray exporta(int empresa, QStringList *validacao = nullptr)
    {
        kv::fiscal::ExportacaoContabilZezuri e(empresa, QDate(2024, 3, 1), QDate(2024, 3, 31), pasta.path());
        e.Validacao = [validacao](const QStringList &l) {
            if (validacao)
                *validacao = l;
        };
        // EXPECT rather than ASSERT, because the helper must return a value. A failed run still
        // goes on to read whatever file is there.
        EXPECT_TRUE(e.Executa());
        QFile f(e.Arquivo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The expected bytes of company 1's month export, read from the source tree.
    static QByteArray golden()
    {
        QFile f(kv::test::sourceDir()
                + QStringLiteral("/fiscal/files/zezuri/tests/golden/Exportacao_01032024_31032024.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing golden>");
    }
};

TEST_F(ExportacaoZezuri, FileOfACompanyEqualsTheGoldenFileAndTheCheckNamesThePartner)
{
    QStringList validacao;
    // Customer 30 has no accounts, so the check names it under both the debit and the credit
    // heading. Supplier 20, which has its accounts, is not named.
    EXPECT_EQ(exporta(1, &validacao), golden());
    EXPECT_EQ(validacao, QStringList({"** Validação", "", "** Conta Debito",
                                      "*** Parceiro 30 sem conta de débito cadastrada", "", "** Conta Credito",
                                      "*** Parceiro 30 sem conta de credito cadastrada", "", "** Fim das validações"}));
}

TEST_F(ExportacaoZezuri, EveryCompanyExportsEachTitleWithItsOwnCompanysDocuments)
{
    // Splitting on LF leaves each CR at the end of its line, which is why the expected lines below
    // end in \r.
    const QList<QByteArray> linhas = exporta(0).split('\n');
    ASSERT_EQ(linhas.size(), 7);  // six lines and the empty text after the last CR LF
    // Company 1's four lines must be exactly the golden file. Exporting every company therefore
    // only appends company 2's title and document after them.
    EXPECT_EQ(linhas.mid(0, 4).join('\n') + '\n', golden());
    // Numbering continues across companies: company 2's title gets 5 and its settled document gets
    // 6, after company 1's four lines. Dates are written as ddMMyy.
    EXPECT_EQ(linhas[4], QByteArray("||||3.1.01|2.1.1|15|N|N|NFe: 88 Conta:FORNECEDORES|120324|50,00||N|5|\r"));
    EXPECT_EQ(linhas[5], QByteArray("||||2.1.1||15|N|N|NFe: 88 Conta:FORNECEDORES|130324|50,00||N|6|\r"));
}

TEST_F(ExportacaoZezuri, APeriodWithoutTitlesWritesNoFile)
{
    kv::fiscal::ExportacaoContabilZezuri e(1, QDate(2024, 5, 1), QDate(2024, 5, 31), pasta.path());
    bool validou = false;
    e.Validacao = [&](const QStringList &) { validou = true; };
    // The May period has no titles, so Executa returns false, the check callback is never called
    // and no file is created.
    EXPECT_FALSE(e.Executa());
    EXPECT_FALSE(validou);
    EXPECT_FALSE(QFile::exists(e.Arquivo()));
    // Arquivo still gives the name the file would have had: both bounds as ddMMyyyy.
    EXPECT_EQ(QFileInfo(e.Arquivo()).fileName(), QStringLiteral("Exportacao_01052024_31052024.txt"));
}

// Puts the form on top of the export fixture. It adds a private settings folder, the export folder
// stored where the form reads it, a fixed server clock and a captured report call in place of a
// real report.
struct TelaExportacaoZezuri : ExportacaoZezuri {
    QTemporaryDir registro;
    QStringList relatorio;

    TelaExportacaoZezuri()
    {
        kv::definirPastaRegistro(registro.path());
        QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"))
            .setValue(QStringLiteral("PastaExportacaoZezuri"), pasta.path());
        // The form takes its default statement date from the server clock, which the first form
        // test checks as Dti's date.
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
        // Replaces the report launcher so that its four arguments are kept for the cash statement
        // test to inspect.
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &f,
                                                const QString &fl) { relatorio = {r, p, f, fl}; };
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormAmbienteZezuri"));
    }
    // Undoes the constructor: the form, the report hook, the stored folder, the screen registry
    // and the settings folder.
    ~TelaExportacaoZezuri() override
    {
        delete FormAmbienteZezuri;
        kv::ExecutaRelatorioJasperHook = nullptr;
        QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora")).remove(QStringLiteral("PastaExportacaoZezuri"));
        kv::LimpaRegistroTelas();
        kv::definirPastaRegistro(QString());
    }
};

TEST_F(TelaExportacaoZezuri, GerarWritesTheFileListsTheCheckAndSaysWhere)
{
    TFormAmbienteZezuri *f = FormAmbienteZezuri;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Dti->Date(), QDate(2024, 4, 2));
    f->EditEmp->SetText(QStringLiteral("1"));
    f->dtExpDe->SetDate(QDate(2024, 3, 1));
    f->dtExpAte->SetDate(QDate(2024, 3, 31));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // The script answers the single message box with OK so that Click can return. section(...,
        // 1) drops the box text's first line and compares the rest.
        f->bbGerar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(u'\n', 1),
                  QStringLiteral("Arquivo exportado com sucesso em: ") + QDir::cleanPath(pasta.path()));
    }
    QFile arquivo(QDir(pasta.path()).filePath(QStringLiteral("Exportacao_01032024_31032024.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), golden());
    EXPECT_TRUE(f->Memo2->Lines().contains(QStringLiteral("*** Parceiro 30 sem conta de débito cadastrada")));
    // After a run the progress bar stays visible and ends full, its value equal to its maximum.
    EXPECT_FALSE(f->ProgressBarExporta->isHidden());
    EXPECT_EQ(f->ProgressBarExporta->value(), 2);
    EXPECT_EQ(f->ProgressBarExporta->maximum(), 2);

    // An empty period: no file, and the user is told so (a click that did
    // nothing at all left the user guessing whether it had worked).
    f->dtExpDe->SetDate(QDate(2024, 6, 1));
    f->dtExpAte->SetDate(QDate(2024, 6, 30));
    // The second click runs on the same form, now with a June period, and must again show exactly
    // one message.
    kv::ModalScript nenhum;
    nenhum.press(QStringLiteral("&OK"));
    f->bbGerar->Click();
    ASSERT_EQ(nenhum.shown().size(), 1u);
    EXPECT_EQ(nenhum.shown()[0].text.section(u'\n', 1),
              QStringLiteral("Nenhum título em aberto no período: nenhum arquivo foi gerado."));
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("Exportacao_01062024_30062024.txt"))));
}

TEST_F(TelaExportacaoZezuri, AFolderThatCannotBeWrittenIsAWarningWithItsReason)
{
    // The folder's name taken by a file.
    const QString bloqueio = QDir(pasta.path()).filePath(QStringLiteral("arquivo"));
    // A plain file takes the folder's name, so "arquivo/sub" cannot be created and the export
    // cannot open its output.
    QFile(bloqueio).open(QIODevice::WriteOnly);
    QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"))
        .setValue(QStringLiteral("PastaExportacaoZezuri"), bloqueio + QStringLiteral("/sub"));
    TFormAmbienteZezuri *f = FormAmbienteZezuri;
    f->dtExpDe->SetDate(QDate(2024, 3, 1));
    f->dtExpAte->SetDate(QDate(2024, 3, 31));
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    f->bbGerar->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags & 4, 4);
    // Only the start of the message is fixed; the reason that follows it comes from the failed
    // file operation.
    EXPECT_TRUE(script.shown()[0].text.section(u'\n', 1).startsWith(QStringLiteral("Não foi possível criar o arquivo ")))
        << script.shown()[0].text.toStdString();
}

TEST_F(TelaExportacaoZezuri, CashStatementTakesItsDatesTheLoginsCompanyAndTheFormat)
{
    TFormAmbienteZezuri *f = FormAmbienteZezuri;
    // The export field says company 2, yet P_EMP below is 1, the session company set by the
    // fixture.
    f->EditEmp->SetText(QStringLiteral("2"));  // the export's company is not the report's
    f->Dti->SetDate(QDate(2024, 3, 1));
    f->Dtf->SetDate(QDate(2024, 3, 31));
    // The format group's item 1 must reach the hook as the same text FormatoSaidaJasper(1) gives.
    f->rgFormato->SetItemIndex(1);
    f->bbImprimir->Click();
    ASSERT_EQ(relatorio.size(), 4);
    EXPECT_EQ(relatorio[0], QStringLiteral("th_extrato_caixa_zezuri"));
    // Only the tail of the parameter text is fixed: dates as yyyy-MM-dd and the company. Whatever
    // comes before it is left free.
    EXPECT_TRUE(relatorio[1].endsWith(QStringLiteral(" P_DTDE=2024-03-01 P_DTATE=2024-03-31 P_EMP=1")))
        << relatorio[1].toStdString();
    EXPECT_EQ(relatorio[2], FormatoSaidaJasper(1));
}

} // namespace
