// A fiscal coupon's cancellation: its invoice under the invoice rules and
// the coupon's 24-hour limit, the small form that cancels the printer's
// last coupon, and the CAT-52 files of a period, against the stand-in of
// the printer's library.

#include "core/RotinasBematech.h"
#include "counter/coupon/CancelamentoECF.h"
#include "counter/coupon/ECFVirtualEstacao.h"
#include "counter/coupon/RegistroECF.h"
#include "counter/coupon/TFormCancelaCupomECF.h"
#include "counter/coupon/TFormCat52.h"
#include "counter/coupon/tests/ApoioECF.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/DesktopTeste.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using kv::test::BancoFaturamento;

// Company 10's invoice 900, a sale to customer 50 issued by its coupon 123
// on 09/03/2026 at 10:00; the user may cancel invoices; the stand-in
// library is the workstation's, its last coupon 123.
struct CupomECF : ::testing::Test, BancoFaturamento {
    // A private registry folder, so the library setting written here does not reach other tests or
    // the workstation.
    QTemporaryDir registro;
    kv::test::ImpressoraFalsa impressora;
    // The cancellation clock is saved so the destructor can put back what agora replaced.
    const std::function<QDateTime()> relogio = kv::RelogioCancelamento;

    CupomECF()
    {
        kv::definirPastaRegistro(registro.path());
        GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QStringLiteral(KV_TEST_IMPRESSORA_FISCAL));
        // Coupon 123 of series ECF, issued 2026-03-09 10:00, the moment the 24-hour limit is
        // measured from.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, "
                 "nfdtemi, nfcadhorario, nf_num_cupom, nfvc) values (900, 10, 50, 77, 'ECF', 'FT', 211, 'P', "
                 "'2026-03-09', '2026-03-09 10:00:00', 123, 1234.5)");
        // Grants user 101 the invoice cancellation privilege; the duplicate is ignored when the
        // row already exists.
        tdb.exec("insert into privesp values (101, 'PERMITIR_CANCELAR_NF') on conflict do nothing");
        impressora.cupom("000123");
        impressora.status(6, 0, 0);
    }
    ~CupomECF() override
    {
        kv::RelogioCancelamento = relogio;
        kv::definirPastaRegistro(QString());
    }
    void agora(const char *momento)
    {
        const QDateTime m = QDateTime::fromString(QString::fromLatin1(momento), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The validator reads this fixed moment instead of the real time, so the hour differences
        // are exact.
        kv::RelogioCancelamento = [m] { return m; };
    }
    // The first failing check's message; empty when the invoice may go.
    static QString recusa(int nota)
    {
        try {
            // Company 10 is the invoice's company; the first failed check surfaces as the
            // exception's message.
            TValidadorCancelamentoECF(nota, 10).ValidarCancelamento();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
};

TEST_F(CupomECF, TheInvoiceRulesComeFirstThenTheTwentyFourHours)
{
    const QString limite = "Esse Cupom não pode ser cancelado pois ultrapassou o limite de tempo para cancelamento."
                           "\r\nDt. Cupom: 09/03/2026 10:00:00\r\nDiferença:%1 hora(s).\r\nLimite   : 24 hora(s).";
    // The cases run in order on one database, so each setup stays for the cases after it.
    const struct {
        const char *nome, *agora, *preparo;
        QString recusa;
    } casos[] = {
        {"24 hours and 59 minutes", "2026-03-10 10:59:59", "", ""},
        {"25 whole hours", "2026-03-10 11:00:00", "", limite.arg(25)},
        {"a clock behind the issue counts the same hours", "2026-03-08 09:00:00", "", limite.arg(25)},
        {"weeks later, the hours grouped", "2026-05-01 10:00:00", "", limite.arg("1.272")},
        {"without the right to cancel, the right is named", "2026-03-10 11:00:00", "delete from privesp",
         "Você não possui permissão para cancelar notas fiscais."},
        {"already cancelled, before the time is looked at", "2026-03-10 11:00:00",
         "update nf set nfsta = 'EX' where nfcod = 900", "Esta nota fical já está cancelada"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        agora(c.agora);
        if (*c.preparo)
            tdb.exec(c.preparo);
        EXPECT_EQ(recusa(900), c.recusa);
    }
}

// An invoice of the invoicing run, made from order 700 (3 boxes of ARROZ,
// 7 bundles of FEIJAO), issued by coupon 124.
struct CupomFaturado : CupomECF {
    int nota = 0;
    CupomFaturado()
    {
        // Order 700 for customer 50, with two items, approved and unblocked so the invoicing
        // function accepts it.
        kv::test::Pedido(tdb, 700, 50, 211, "FN", 2, 1);
        kv::test::Item(tdb, 700, 1, 101, "3", "30");
        kv::test::Item(tdb, 700, 2, 201, "7", "10");
        tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = 700");
        // The invoicing function returns the new invoice's code in frfnfcod.
        nota = valor("select frfnfcod from f_realizar_faturamento(101, 10, 700, 0, localtimestamp, localtimestamp, "
                     "0, 0, 0)")
                   .toInt();
        // The new invoice gets the same issue moment as the fixture's, with coupon 124.
        tdb.exec(QStringLiteral("update nf set nfcadhorario = '2026-03-09 10:00:00', nf_num_cupom = 124 where nfcod = %1")
                     .arg(nota));
    }
    QString estado() const
    {
        // One string of the invoice status, the company 10 stock of products 1 and 2 in product
        // order, and the order status, so any partial change shows.
        return valor(QStringLiteral("select (select nfsta from nf where nfcod = %1) || ' | ' || (select string_agg("
                                    "trim_scale(estqtde)::text, ' ' order by estprocod) from est where estempparcod = 10 "
                                    "and estprocod in (1, 2)) || ' | ' || (select pvsta from pv where pvcod = 700)")
                         .arg(nota));
    }
};

TEST_F(CupomFaturado, WithinTheLimitTheFrameworkCancelsInvoiceAndOrderAndBeyondItNothingMoves)
{
    ASSERT_GT(nota, 0);
    const QString antes = estado();
    ASSERT_EQ(antes.section(u'|', 0, 0).trimmed(), "FT");
    // 25 h 30 min after issue: past the limit.
    agora("2026-03-10 11:30:00");
    {
        TGerenteCancelamentoECF g(nota, "Cancelamento de ECF");
        EXPECT_THROW(g.Validar(), Exception);
        try {
            g.Executar();
            ADD_FAILURE() << "cancelled beyond the limit";
        } catch (const Exception &e) {
            // Executar wraps the validator's refusal with the invoice code.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao cancelar Nota Fiscal Código: %1\r\nEsse Cupom "
                                                              "não pode ser cancelado")
                                                   .arg(nota)))
                << e.Message().toStdString();
        }
        // Nothing was changed, and no transaction is left open after the refusal.
        EXPECT_EQ(estado(), antes);
        EXPECT_FALSE(db.InTransaction());
    }
    // 23 h 30 min after issue: within the limit.
    agora("2026-03-10 09:30:00");
    TGerenteCancelamentoECF g(nota, "Cancelamento de ECF");
    g.Validar();
    EXPECT_TRUE(g.Executar());
    // After cancelling, the invoice and the order are EX and the stock has moved.
    EXPECT_EQ(estado(), "EX | 1200 1000 | EX");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(CupomFaturado, TwoWorkstationsCancellingOneCouponsInvoiceCancelItOnce)
{
    agora("2026-03-10 09:30:00");
    QString segunda;
    // Workstation B cancels and commits while A has validated but not yet executed; A must then be
    // refused.
    kv::test::DuasEstacoes(
        tdb, db, [&] { EXPECT_TRUE(TGerenteCancelamentoECF(nota, "B").Executar()); },
        [&] {
            TGerenteCancelamentoECF a(nota, "A");
            a.Validar();  // before B commits, the invoice still looks active
            try {
                a.Executar();
            } catch (const Exception &e) {
                segunda = e.Message();
            }
        });
    // A's failure comes from re-checking the status inside its own execution, after B's commit.
    EXPECT_EQ(segunda, QStringLiteral("Erro ao cancelar Nota Fiscal Código: %1\r\nEsta nota fical já está cancelada")
                           .arg(nota));
    EXPECT_EQ(estado(), "EX | 1200 1000 | EX");
    // Only one cancellation row is written, for B's run.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from nfs where nfsnfsta = 'EX'")), "1");
}

// The small form on the stand-in library; the coupon found and cancelled
// with its invoice is tried in the utility's tests, where the
// workstation's printer is the recording printer.
struct FormCancelaCupom : CupomECF {
    // QPointer turns null if the form is destroyed elsewhere, and deleting a null pointer does
    // nothing.
    QPointer<TFormCancelaCupomECF> tela;
    ~FormCancelaCupom() override { delete tela.data(); }
    // The form opened; the messages of its opening.
    QStringList abre()
    {
        kv::ModalScript script;
        // Two OK answers are queued for possible dialogs; the returned list shows which dialogs
        // actually appeared.
        script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
        tela = new TFormCancelaCupomECF;
        kv::test::showActive(tela);
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << d.text;
        return textos;
    }
    QString campos() const
    {
        // The six fields joined by '|', so a form with every field empty reads "|||||".
        return QStringList{tela->Edit_cupom->Text(), tela->edit_nfnum->Text(), tela->edit_nfserie->Text(),
                           tela->edit_nfparcod->Text(), tela->Edit_pardes->Text(), tela->Edit_nfvc->Text()}
            .join(u'|');
    }
    // "&Cancelar Cupom" with its dialogs answered in turn; the messages
    // shown.
    QStringList cancela(const QStringList &respostas)
    {
        return kv::test::MensagensDe(respostas, [this] { tela->tbGerar->Click(); });
    }
};

TEST_F(FormCancelaCupom, TheLastCouponShowsItsInvoiceOfTheCompanyOnly)
{
    const struct {
        const char *nome, *cupom, *preparo, *campos;
    } casos[] = {
        // The coupon's record is its nfecf row of the printer's serial.
        {"a number kept only in nf_num_cupom names no invoice", "000123", "", "000123|||||"},
        {"coupon 123 of this printer is invoice 77", "000123",
         "insert into nfecf (nfecfnfcod, nfecfcupom, nfecfnumserie) values (900, 123, 'BE0123456789012345') on "
         "conflict (nfecfnfcod) do update set nfecfcupom = 123, nfecfnumserie = 'BE0123456789012345'",
         "000123|77|ECF|50|MERCADO AZUL|1.234,50"},
        {"another company's invoice is not shown", "000123", "update nf set nfempparcod = 11 where nfcod = 900",
         "000123|||||"},
        {"a coupon without an invoice shows its number only", "000555", "", "000555|||||"},
        {"a number the printer does not give leaves everything empty", "", "", "|||||"},
    };
    // The printer reports the serial used by the nfecf row of the second case.
    impressora.serie("BE0123456789012345");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.preparo)
            tdb.exec(c.preparo);
        // Sets the number the printer gives as its last coupon for this case.
        impressora.cupom(c.cupom);
        EXPECT_EQ(abre(), QStringList());
        EXPECT_EQ(campos(), QString::fromLatin1(c.campos));
        // Each case opens a fresh form, so nothing carries over from the previous one.
        delete tela.data();
    }
}

TEST_F(FormCancelaCupom, TheOpeningReportsTheLibrarysFailureAndAWorkstationWithoutIt)
{
    // The coupon number call answers -5, which the form reports as a port error and leaves the
    // fields empty.
    impressora.cupom("000123", -5);
    EXPECT_EQ(abre(), QStringList{"Erro ao Abrir a Porta de Comunicação"});
    EXPECT_EQ(campos(), "|||||");
    // With no invoice shown, cancelling stops at the message and never reaches the library's
    // cancellation.
    EXPECT_EQ(cancela({"&OK"}), QStringList{"Esse cupom não está associado a nenhuma nota fiscal"});
    EXPECT_EQ(impressora.cancelamentos(), 0);
    delete tela.data();

    // The application's handler gets the missing library's message.
    GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QString());
    QStringList erros;
    const auto anterior = Application().OnException;
    // The handler is swapped only around the opening and restored at once, so later tests get the
    // original.
    Application().OnException = [&](TObject *, const std::exception &e) { erros << QString::fromUtf8(e.what()); };
    tela = new TFormCancelaCupomECF;
    kv::test::showActive(tela);
    Application().OnException = anterior;
    EXPECT_EQ(erros, QStringList{kv::MensagemBibliotecaNaoConfigurada()});
    EXPECT_TRUE(erros.value(0).contains("\"BibliotecaImpressoraFiscal\"")) << erros.value(0).toStdString();
    EXPECT_EQ(campos(), "|||||");
}

// On a workstation whose printer is the software printer the maker's
// library is neither asked nor asked for: the form says where that
// printer's cancellations are made, and cancels nothing.
TEST_F(FormCancelaCupom, OnTheSoftwarePrintersWorkstationItSendsToTheUtility)
{
    GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QString());
    // Marks this workstation's printer as the software printer, in addition to the empty library
    // setting.
    GravaRegistro(QStringLiteral("ecf_tipo"), QString::number(kv::TipoECFVirtual));
    const QString aviso = QStringLiteral("A impressora fiscal desta estação é a ECF Virtual: as leituras e os "
                                         "cancelamentos de cupom dela são feitos em \"Utilitário ECF\".");
    const QStringList textos = abre();
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].endsWith(aviso)) << textos[0].toStdString();
    EXPECT_EQ(campos(), "|||||");
    // The cancel button is disabled, so nothing can be cancelled from this form.
    EXPECT_FALSE(tela->tbGerar->Enabled());
    EXPECT_EQ(impressora.cancelamentos(), 0);
    // The printer type is cleared so later tests on this registry folder are not affected.
    GravaRegistro(QStringLiteral("ecf_tipo"), QString());
}

// The CAT-52 dialog with a work folder and a destination of the test's own.
struct DialogoCat52 : CupomECF {
    QTemporaryDir trabalho, destino;
    // The dialog is owned by the fixture and destroyed with it.
    std::unique_ptr<TFormCat52> dialogo = std::make_unique<TFormCat52>();
    DialogoCat52()
    {
        dialogo->PastaTrabalho = trabalho.path();
        dialogo->EditArquivos->SetText(destino.path());
        dialogo->dtpDataIni->SetDate(QDate(2026, 3, 1));
        dialogo->dtpDataFim->SetDate(QDate(2026, 3, 3));
    }
    // "Gerar Arquivos"; the messages shown, each answered OK.
    QStringList gera()
    {
        kv::ModalScript script;
        // Up to three dialogs are answered OK; gera returns the texts that were shown.
        script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
        dialogo->BitBtn7->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << (d.dialogClass == QLatin1String("TFormMens") ? kv::test::textoMensagem(d) : d.text);
        return textos;
    }
    QStringList arquivos() const { return QDir(destino.path()).entryList(QDir::Files, QDir::Name); }
    QString conteudo(const QString &nome) const
    {
        QFile f(QDir(destino.path()).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("(none)");
    }
};

TEST_F(DialogoCat52, EachDayOfThePeriodIsGeneratedAndCopiedIntoTheChosenFolder)
{
    EXPECT_EQ(gera(), QStringList());
    const QString memoria = QDir(trabalho.path()).filePath(QStringLiteral("download.mfd"));
    const QString gerado = QDir(trabalho.path()).filePath(QStringLiteral("cat52.txt"));
    // One download covers the whole period; then one generation per day, all written to the same
    // cat52.txt in the work folder.
    EXPECT_EQ(impressora.log(),
              (QStringList{QStringLiteral("DownloadMFD(%1|1|01032026|03032026|0)").arg(memoria),
                           QStringLiteral("GeraRegistrosCAT52MFDEx(%1|01/03/2026|%2)").arg(memoria, gerado),
                           QStringLiteral("GeraRegistrosCAT52MFDEx(%1|02/03/2026|%2)").arg(memoria, gerado),
                           QStringLiteral("GeraRegistrosCAT52MFDEx(%1|03/03/2026|%2)").arg(memoria, gerado)}));
    // Each day's output is copied to the destination under a name with its date.
    EXPECT_EQ(arquivos(), (QStringList{"CAT52_01032026.txt", "CAT52_02032026.txt", "CAT52_03032026.txt"}));
    EXPECT_EQ(conteudo(QStringLiteral("CAT52_02032026.txt")), "CAT52 02/03/2026\n");
    // A full run closes the dialog with OK.
    EXPECT_EQ(dialogo->ModalResult(), mrOk);
}

TEST_F(DialogoCat52, APeriodEndingBeforeItStartsIsRefusedAndTheDialogStays)
{
    dialogo->dtpDataIni->SetDate(QDate(2026, 3, 3));
    dialogo->dtpDataFim->SetDate(QDate(2026, 3, 1));
    // The period is checked before the printer is touched: no download, no files, and the dialog
    // stays open.
    EXPECT_EQ(gera(), QStringList{"A data final do período é anterior à data inicial."});
    EXPECT_EQ(impressora.downloadsMFD(), 0);
    EXPECT_EQ(arquivos(), QStringList());
    EXPECT_EQ(dialogo->ModalResult(), mrNone);
}

TEST_F(DialogoCat52, AFailingDayIsSkippedAndAFailedDownloadOrNoFolderGeneratesNothing)
{
    // The middle day refused: named with the library's code, skipped, the
    // last day still made. A code outside the library's table is no success
    // either: it blamed the folder for a day the library never wrote.
    const struct {
        int codigo;
        const char *texto;
    } recusas[] = {{-1, "Erro de Execução na Função. Verifique! (código -1)"},
                   {-30, "A biblioteca da impressora fiscal respondeu o código -30, desconhecido: a operação não foi "
                         "feita. (código -30)"}};
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.codigo);
        // The destination is emptied between rounds so each round's file list is its own.
        for (const QString &a : arquivos())
            QFile::remove(QDir(destino.path()).filePath(a));
        // Resets the library's counters, chosen failure and call log before each round.
        impressora.cupom("000123");
        // The second generation call is the day 02/03.
        impressora.falha("GeraRegistrosCAT52MFDEx", 2, r.codigo);
        dialogo->dtpDataIni->SetDate(QDate(2026, 3, 1));
        EXPECT_EQ(gera(), QStringList{QStringLiteral("A biblioteca da impressora não gerou o arquivo CAT-52 destes "
                                                     "dias:\n02/03/2026: ")
                                      + QString::fromUtf8(r.texto)});
        EXPECT_EQ(arquivos(), (QStringList{"CAT52_01032026.txt", "CAT52_03032026.txt"}));
        EXPECT_EQ(conteudo(QStringLiteral("CAT52_03032026.txt")), "CAT52 03/03/2026\n");
    }

    // One day only.
    impressora.cupom("000123");
    dialogo->dtpDataIni->SetDate(QDate(2026, 3, 3));
    EXPECT_EQ(gera(), QStringList());
    // A single day needs one download and one generation.
    EXPECT_EQ(impressora.log().size(), 2);

    const struct {
        const char *nome, *pasta;
        int falhaDownload;
        QStringList mensagens;
        int downloads;
    } casos[] = {
        {"no folder", "", 0, {"Informe a pasta dos Arquivos que serão gerados."}, 0},
        {"the download refused", "destino", 0,
         {"Erro de Comunicação !", "Não foi possível fazer o download do Arquivo MFD da memória da impressora."}, 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        impressora.cupom("000123");
        // Code 0 on the first download call; in the no-folder case the folder check runs first, so
        // no download is made.
        impressora.falha("DownloadMFD", 1, c.falhaDownload);
        dialogo->EditArquivos->SetText(*c.pasta ? destino.path() : QString());
        // The previous run ended with OK, so the modal result is reset to see whether these runs
        // leave the dialog open.
        dialogo->SetModalResult(mrNone);
        EXPECT_EQ(gera(), c.mensagens);
        EXPECT_EQ(impressora.downloadsMFD(), c.downloads);
        // In both cases no day is generated.
        EXPECT_EQ(impressora.log().filter(QStringLiteral("GeraRegistrosCAT52MFDEx")), QStringList());
        EXPECT_EQ(dialogo->ModalResult(), mrNone);
    }
}

TEST_F(DialogoCat52, TheRetailScreensButtonOpensTheDialogOnceRegisteredAndTheFolderComesFromTheFolderDialog)
{
    kv::test::DesktopTeste desktop;
    // The hook is cleared so the registration installs the dialog itself.
    kv::MostraCat52Hook = {};
    kv::RegistraTelasECF();
    QString titulo, pasta, inicio;
    {
        kv::ModalScript script;
        // The dialog is inspected while open and then dismissed with its cancel button.
        script.call([&](QDialog &d) {
            auto *cat52 = qobject_cast<TFormCat52 *>(&d);
            ASSERT_NE(cat52, nullptr);
            titulo = cat52->Caption();
            inicio = cat52->dtpDataIni->Date().toString(Qt::ISODate) + u' ' + cat52->dtpDataFim->Date().toString(Qt::ISODate);
            pasta = cat52->EditArquivos->Text();
            cat52->bbCancel->Click();
        });
        MostraCat52();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    // Cleared again so later tests do not inherit the registration.
    kv::MostraCat52Hook = {};
    EXPECT_EQ(titulo, "Salvar Arquivo CAT-52");
    // The destination defaults to the desktop folder.
    EXPECT_EQ(pasta, desktop.Caminho());
    const QString hoje = DataHoraServidor().date().toString(Qt::ISODate);
    // Both dates default to the server's current date.
    EXPECT_EQ(inicio, hoje + u' ' + hoje);

    kv::ModalScript script;
    QString legenda;
    // The folder dialog is answered with the work folder, and the chosen path must land in the
    // destination edit.
    script.with<QFileDialog>([&](QFileDialog &d) {
        legenda = d.windowTitle();
        d.setDirectory(trabalho.path());
        d.selectFile(trabalho.path());
        static_cast<QDialog &>(d).accept();
    });
    dialogo->bbRCA->Click();
    EXPECT_EQ(legenda, "Selecione uma pasta.");
    // Compared as absolute paths, so slashes or relative parts in the text do not matter.
    EXPECT_EQ(QDir(dialogo->EditArquivos->Text()).absolutePath(), QDir(trabalho.path()).absolutePath());
}

} // namespace
