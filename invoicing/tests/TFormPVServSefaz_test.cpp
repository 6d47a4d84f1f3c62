// The screen of the service invoice's NF-e, headless: its caption and five
// buttons, the coloured log lines with the workstation's time, Gerar XML
// invoicing before it generates, and Enviar replacing the day's log file
// whatever happened.

#define TNotifyEvent TNotifyEventDFe
#include "invoicing/tests/ApoioNFeServico.h"
#undef TNotifyEvent

#include "invoicing/services/TFormPVServSefaz.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

using namespace nfeservteste;

namespace {

// Each fragment of the log as "colour:text", the colour as #rrggbb.
QStringList fragmentos(const TRichEdit &log)
{
    // Walks every block and every run of one format, so a line whose message is coloured yields
    // two entries: the black time prefix, then the coloured message.
    QStringList r;
    for (QTextBlock b = log.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            r << it.fragment().charFormat().foreground().color().name() + u':' + it.fragment().text();
    return r;
}

class TelaPVServSefaz : public NFeServicoTest
{
protected:
    // The day's log file is written to the current directory, so the fixture points it at a
    // temporary folder; the destructor restores the previous directory.
    TelaPVServSefaz()
    {
        anterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
    }
    ~TelaPVServSefaz() override { QDir::setCurrent(anterior); }

    // The screen of service invoice 900, created; its service validates
    // against the official schemas and signs with the test certificate.
    std::unique_ptr<TFormPVServSefaz> abre()
    {
        auto tela = std::make_unique<TFormPVServSefaz>();
        tela->Codigo = 900;
        // The screen reads this clock once per log line, and each read also records whether Enviar
        // is enabled at that moment, so a test can see the buttons while an action runs. The fixed
        // time gives every line the " [14:07:09]" prefix and names the file that arquivoLog reads.
        tela->Relogio = [this, t = tela.get()] {
            habilitados << t->bbEnviar->Enabled();
            return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
        };
        tela->DoCreate();
        TServicoPVServNFe &s = tela->Servico();
        s.DMRuroNFE().PastaSchemas = nfeteste::pastaSchemas();
        s.ConfiguraComponente();
        s.DMRuroNFE().RURoNFe1.Configuracoes()->Certificados()->SetSenha(certteste::senha());
        return tela;
    }

    QString arquivoLog() const
    {
        QFile f(pasta.filePath(QStringLiteral("2026_03_05.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }

    QTemporaryDir pasta;
    QString anterior;
    QList<bool> habilitados;
};

TEST_F(TelaPVServSefaz, CaptionButtonsAndLogColours)
{
    auto tela = abre();
    EXPECT_EQ(tela->Caption(), "NF - e");
    QStringList titulos;
    for (TBitBtn *b : {tela->bbGerarXml, tela->bbEnviar, tela->bbImprimir, tela->bbConsultar, tela->bbFechar}) {
        titulos << b->Caption();
        EXPECT_TRUE(b->Enabled());
    }
    EXPECT_EQ(titulos, (QStringList{"&Gerar XML", "&Enviar", "&Imprimir", "&Consultar", "&Fechar"}));
    EXPECT_TRUE(tela->RichEdit1->Text().isEmpty());

    // The second argument picks the colour: here 1 gives red and 3 green. Both 0 and the unmatched
    // 7 give plain black, in one fragment with the time.
    tela->Informar("Gerando...", 0);
    tela->Informar("Falhou", 1);
    tela->Informar("Arquivo Gerado", 3);
    tela->Informar("Outro", 7);
    EXPECT_EQ(fragmentos(*tela->RichEdit1),
              (QStringList{"#000000: [14:07:09] Gerando...", "#000000: [14:07:09]", "#ff0000: Falhou",
                           "#000000: [14:07:09]", "#008000: Arquivo Gerado", "#000000: [14:07:09] Outro"}));
    // The plain text drops the colours. Each line starts with a space before the time and ends
    // with a newline.
    EXPECT_EQ(tela->RichEdit1->Text(),
              " [14:07:09] Gerando...\n [14:07:09] Falhou\n [14:07:09] Arquivo Gerado\n [14:07:09] Outro\n");
}

TEST_F(TelaPVServSefaz, GerarXmlInvoicesFirstAndEndsGreen)
{
    auto tela = abre();
    // Not yet invoiced, and the operation numbers no invoices: the server
    // refuses, and nothing is generated.
    tdb.exec("update serv set servsta = 'AA'");
    // The refusal becomes one red message after the black time, and no key is stored.
    tela->bbGerarXml->Click();
    EXPECT_EQ(fragmentos(*tela->RichEdit1),
              (QStringList{"#000000: [14:07:09]",
                           "#ff0000: Erro no Faturamento da Nota de Serviço 900 - A operação 610 não tem numeração "
                           "de notas fiscais na empresa 10."}));
    EXPECT_EQ(coluna("nfeservchave"), "");

    tdb.exec("update serv set servsta = 'FT'");
    // Cleared so only the clock reads made during this click are checked; none of them may see
    // Enviar enabled.
    habilitados.clear();
    tela->bbGerarXml->Click();
    EXPECT_FALSE(habilitados.contains(true)) << "buttons disabled while it runs";
    // Once the action ends, the buttons are enabled again.
    EXPECT_TRUE(tela->bbEnviar->Enabled());
    const QStringList log = fragmentos(*tela->RichEdit1);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), "#000000: [14:07:09] Gerando...");
    EXPECT_EQ(log.last(), "#008000: Arquivo Gerado");
    // Invoicing succeeded, so generating the XML stored its key.
    EXPECT_FALSE(coluna("nfeservchave").isEmpty());
}

TEST_F(TelaPVServSefaz, EnviarReplacesTheDaysLogFileAlsoAfterAFailure)
{
    auto tela = abre();
    QFile antigo(pasta.filePath(QStringLiteral("2026_03_05.log")));
    // Stands for an earlier sending on the same day.
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("linhas de outro envio\nque somem\n");
    antigo.close();
    tdb.exec("update serv set servsta = 'AA'");
    // Run twice, so the second sending must replace both the older file and the first sending's
    // lines, on screen and on disk.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        habilitados.clear();
        tela->bbEnviar->Click();
        EXPECT_FALSE(habilitados.contains(true));
        for (TBitBtn *b : {tela->bbGerarXml, tela->bbEnviar, tela->bbImprimir, tela->bbConsultar, tela->bbFechar})
            EXPECT_TRUE(b->Enabled()) << b->Caption().toStdString();
        const QString log = tela->RichEdit1->Text();
        EXPECT_EQ(log, " [14:07:09] Erro no Faturamento da Nota de Serviço 900 - A operação 610 não tem numeração de "
                       "notas fiscais na empresa 10.\n");
        // The file ends up equal to the single line on screen, so each sending replaces the file
        // rather than adding to it.
        EXPECT_EQ(arquivoLog(), log) << "the file holds exactly this sending";
    }
}

TEST_F(TelaPVServSefaz, EscCloses)
{
    auto tela = abre();
    tela->Show();
    quint16 tecla = VK_ESCAPE;
    // The handler zeroes the key it consumes and hides the form.
    tela->FormKeyDown(nullptr, tecla, TShiftState());
    EXPECT_EQ(tecla, 0);
    EXPECT_FALSE(tela->isVisible());
}

} // namespace
