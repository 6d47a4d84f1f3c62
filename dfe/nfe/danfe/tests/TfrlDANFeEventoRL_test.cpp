// Event and number-voiding prints of the DANFE component: which note each
// event goes with, the file names and ArquivoPDF, what a stream receives,
// the PDF metadata of the event base form, printing on the private print
// server, and the plain refusal of layouts this version does not have.
#include "dfe/nfe/danfe/TfrlDANFeEventoRL.h"

#include "dfe/core/ERURoNFeException.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TfrlDANFeRL.h"
#include "dfe/nfe/danfe/tests/ApoioDANFe.h"
#include "dfe/nfe/messages/TEventoNFe.h"
#include "dfe/nfe/messages/TinutNFe.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/ServidorImpressao.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using danfeteste::mensagem;
using danfeteste::preencherNota;
using danfeteste::salvaJob;

namespace {

// A small event layout: the event's key and the note it was printed with,
// enough to see which note each event met.
class EventoDeTeste : public TfrlDANFeEventoRL
{
public:
    void Preparar() override
    {
        kv::BandaRel &b = RLEvento.Banda(kv::TipoBanda::Titulo, kv::Mm(30));
        b.Texto(QRectF(0, 0, kv::Mm(180), kv::Mm(8)), QStringLiteral("EVENTO ") + fpEvento->InfEvento.chNFe);
        b.Texto(QRectF(0, kv::Mm(10), kv::Mm(180), kv::Mm(8)),
                fpNFe ? QStringLiteral("NOTA ") + TfrlDANFeRL::NumeroNota(*fpDANFe, *fpNFe)
                      : QStringLiteral("SEM NOTA"));
    }
};

class DANFeComEventos : public TRURoNFeDANFeRL
{
public:
    std::unique_ptr<TfrlDANFeEventoRL> CriarLayoutEvento() const override
    {
        return std::make_unique<EventoDeTeste>();
    }
};

// Notes 1234 and 1235 in the NF-e component; events for note 1235, for a
// key no loaded note has, and for note 1234, in that order.
struct Cenario {
    TRURoNFe nfe;
    DANFeComEventos danfe;
    TEventoNFe lote;
    QString chaveSolta;

    Cenario()
    {
        preencherNota(nfe.NotasFiscais().Add().NFe(), 1, 1234);
        preencherNota(nfe.NotasFiscais().Add().NFe(), 1, 1235);
        TNFe outra;
        preencherNota(outra, 1, 9999);
        chaveSolta = danfeteste::chave(outra);
        evento(danfeteste::chave(nota(1)));
        evento(chaveSolta);
        evento(danfeteste::chave(nota(0)));
        danfe.SetRURoNFe(&nfe);
        danfe.EventoNFe = &lote;
    }
    void evento(const QString &chNFe)
    {
        TInfEventoCollectionItem &e = lote.Evento.New();
        e.InfEvento.chNFe = chNFe;
        e.InfEvento.tpEvento = teCancelamento;
        e.InfEvento.nSeqEvento = 1;
        e.InfEvento.Id = QStringLiteral("ID110111") + chNFe + QStringLiteral("01");
    }
    TNFe &nota(int i) { return nfe.NotasFiscais()[i].NFe(); }
};

QString pdfinfo(const QString &arquivo, bool meta = false)
{
    return danfeteste::executa(QStringLiteral("pdfinfo"),
                               meta ? QStringList{QStringLiteral("-meta"), arquivo} : QStringList{arquivo});
}

// A queue description whose printer prints on both sides unless told not to.
constexpr char kPPDFrenteVerso[] = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KVDUPLEX.PPD"
*Manufacturer: "Kelvora"
*Product: "(Kelvora)"
*ModelName: "Kelvora frente e verso"
*ShortNickName: "Kelvora frente e verso"
*NickName: "Kelvora frente e verso"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultPageRegion: A4
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
*OpenUI *Duplex/Frente e verso: PickOne
*DefaultDuplex: DuplexNoTumble
*Duplex None/Desligado: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Borda longa: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Borda curta: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
)PPD";

} // namespace

TEST(DANFeEventoRL, FilesPairEachEventWithItsLoadedNote)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    Cenario c;
    danfeteste::configurar(c.danfe, dir.path());

    c.danfe.ImprimirEVENTOPDF();
    const QStringList arquivos = c.danfe.ArquivoPDF().split(QStringLiteral("\r\n"));
    ASSERT_EQ(arquivos.size(), 3) << c.danfe.ArquivoPDF().toStdString();
    const struct {
        QString chave;
        QString nota;
    } esperado[] = {{danfeteste::chave(c.nota(1)), "NOTA 000.001.235"},
                    {c.chaveSolta, "SEM NOTA"},
                    {danfeteste::chave(c.nota(0)), "NOTA 000.001.234"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arquivos[i], dir.path() + "/110111" + esperado[i].chave + "01-procEventoNFe.pdf");
        const QString texto = danfeteste::textoPDF(arquivos[i]);
        EXPECT_TRUE(texto.contains("EVENTO " + esperado[i].chave));
        EXPECT_TRUE(texto.contains(esperado[i].nota)) << texto.toStdString();
    }
    // The note's number titles the PDF, its data fill the keywords; an
    // event without its note has neither.
    EXPECT_TRUE(pdfinfo(arquivos[0]).contains("Evento - Nota fiscal nº 000.001.235"));
    EXPECT_TRUE(pdfinfo(arquivos[0], true).contains("Número:000.001.235; Data de emissão: "));
    EXPECT_FALSE(pdfinfo(arquivos[1]).contains("Nota fiscal"));

    // A note given goes with every event, whatever its key.
    c.danfe.ImprimirEVENTOPDF(&c.nota(0));
    for (const QString &arquivo : c.danfe.ArquivoPDF().split(QStringLiteral("\r\n")))
        EXPECT_TRUE(danfeteste::textoPDF(arquivo).contains("NOTA 000.001.234")) << arquivo.toStdString();

    // No notes loaded: every event prints on its own.
    c.nfe.NotasFiscais().Clear();
    c.danfe.SetNomeDocumento(dir.filePath("um/evento.pdf"));
    c.danfe.ImprimirEVENTOPDF();
    EXPECT_EQ(c.danfe.ArquivoPDF().count(dir.filePath("um/evento.pdf")), 3);
    EXPECT_TRUE(danfeteste::textoPDF(dir.filePath("um/evento.pdf")).contains("SEM NOTA"));
}

TEST(DANFeEventoRL, StreamsTakeTheNotesEventOrEveryEvent)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    Cenario c;
    danfeteste::configurar(c.danfe, dir.path());
    auto pdfs = [&](TNFe *nota) {
        QBuffer fluxo;
        fluxo.open(QIODevice::ReadWrite);
        c.danfe.ImprimirEVENTOPDF(&fluxo, nota);
        return fluxo.data();
    };

    // With a note, only its own event.
    QByteArray dados = pdfs(&c.nota(1));
    EXPECT_EQ(dados.count("%PDF-"), 1);
    QString texto = danfeteste::textoPDF(salvaJob(dados, dir.path(), "propria.pdf"));
    EXPECT_TRUE(texto.contains("EVENTO " + danfeteste::chave(c.nota(1))));
    EXPECT_TRUE(texto.contains("NOTA 000.001.235"));

    // A note no event names: the first event, without that note.
    TNFe alheia;
    preencherNota(alheia, 1, 4321);
    texto = danfeteste::textoPDF(salvaJob(pdfs(&alheia), dir.path(), "alheia.pdf"));
    EXPECT_TRUE(texto.contains("EVENTO " + danfeteste::chave(c.nota(1))));
    EXPECT_TRUE(texto.contains("SEM NOTA"));
    EXPECT_FALSE(texto.contains("4.321"));

    // Without a note, every event one after the other: the stream is not
    // emptied between them.
    EXPECT_EQ(pdfs(nullptr).count("%PDF-"), 3);

    c.lote.Evento.Clear();
    EXPECT_TRUE(pdfs(&c.nota(0)).isEmpty());
    EXPECT_EQ(mensagem([&] { c.danfe.ImprimirEVENTOPDF(nullptr, &c.nota(0)); }), "AStream precisa estar definido");
}

TEST(DANFeEventoRL, PreviewShowsEachEventInsteadOfPrinting)
{
    Cenario c;
    c.danfe.MostraPreview = true;
    c.danfe.Impressora = QStringLiteral("fila-que-nao-existe");
    kv::ModalScript script;
    script.result(0).result(0).result(0);
    c.danfe.ImprimirEVENTO();
    ASSERT_EQ(script.shown().size(), 3u);
    for (const kv::ShownDialog &d : script.shown())
        EXPECT_EQ(d.caption, "DANFe");
    EXPECT_EQ(script.remaining(), 0);
}

TEST(DANFeEventoRL, VoidingPrintsTheLinkedDocument)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    Cenario c;
    TRURoNFeDANFeRL danfe;
    danfeteste::configurar(danfe, dir.path());
    danfe.SetRURoNFe(&c.nfe);
    danfe.EventoNFe = &c.lote;
    // A file written before: ArquivoPDF names it until a print that wrote
    // nothing clears it.
    danfe.ImprimirDANFEPDF(&c.nota(0));
    danfe.ImprimirINUTILIZACAOPDF();
    EXPECT_TRUE(danfe.ArquivoPDF().isEmpty());
    QBuffer fluxo;
    fluxo.open(QIODevice::WriteOnly);
    danfe.ImprimirINUTILIZACAOPDF(&fluxo);
    EXPECT_TRUE(fluxo.data().isEmpty());
    EXPECT_EQ(mensagem([&] { danfe.ImprimirINUTILIZACAOPDF(static_cast<QIODevice *>(nullptr)); }),
              "AStream precisa estar definido");

    TinutNFe inut;
    inut.Id = QStringLiteral("ID35260000000000000155001000001500000001500");
    inut.RetInutNFe.nNFIni = 1500;
    inut.RetInutNFe.nNFFin = 1500;
    danfe.InutNFe = &inut;
    danfe.ImprimirINUTILIZACAOPDF(&c.nota(0));
    const QString arquivo = QDir(dir.path()).filePath("35260000000000000155001000001500000001500-procInutNFe.pdf");
    EXPECT_EQ(danfe.ArquivoPDF(), arquivo);
    EXPECT_TRUE(danfeteste::textoPDF(arquivo).contains("1500 a 1500"));
    danfe.ImprimirINUTILIZACAOPDF(&fluxo);
    EXPECT_TRUE(fluxo.data().startsWith("%PDF"));
    danfe.InutNFe = nullptr;

    // Nothing linked: no events, nothing printed and no layout asked for.
    danfe.EventoNFe = nullptr;
    danfe.ImprimirEVENTO();
    danfe.ImprimirEVENTOPDF();
    EXPECT_TRUE(danfe.ArquivoPDF().isEmpty());
}

TEST(DANFeEventoRLImpressao, EveryEventIsOneJobWithCopiesOnOneSide)
{
    // Before any printer is touched in this process.
    kv::test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    Cenario c;
    c.danfe.MostraPreview = false;
    c.danfe.Impressora = servidor.Fila();
    c.danfe.SetNumCopias(2);

    c.danfe.ImprimirEVENTO();
    const QString notas[] = {"NOTA 000.001.235", "SEM NOTA", "NOTA 000.001.234"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto job = servidor.AguardaJob(i + 1);
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(job->copias, 2);
        const QString texto = danfeteste::textoPDF(salvaJob(job->dados, dir.path(), QStringLiteral("job%1.pdf").arg(i)));
        EXPECT_TRUE(texto.contains(notas[i])) << texto.toStdString();
    }
    EXPECT_FALSE(servidor.AguardaJob(4, 500).has_value());

    // The queue now prints on both sides by default: a print with copies
    // asks for one side.
    QFile ppd(dir.filePath("frente-verso.ppd"));
    ASSERT_TRUE(ppd.open(QIODevice::WriteOnly));
    ppd.write(kPPDFrenteVerso);
    ppd.close();
    ASSERT_EQ(QProcess::execute("lpadmin", {"-p", servidor.Fila(), "-P", ppd.fileName()}), 0);
    ASSERT_GT(QPrinterInfo::printerInfo(servidor.Fila()).supportedDuplexModes().size(), 1);
    c.danfe.SetNumCopias(1);
    c.danfe.ImprimirEVENTO(&c.nota(0));
    c.danfe.ImprimirDANFE(&c.nota(0));
    for (int numero = 4; numero <= 7; ++numero) {
        auto job = servidor.AguardaJob(numero);
        ASSERT_TRUE(job.has_value()) << numero;
        EXPECT_TRUE(job->opcoes.contains("sides=one-sided")) << job->opcoes.toStdString();
    }

    // With the print setup asked for, the print dialog comes first: a
    // cancelled dialog prints nothing, an accepted one prints.
    c.danfe.MostraSetup = true;
    kv::ModalScript script;
    script.result(QDialog::Rejected).result(QDialog::Accepted);
    c.danfe.ImprimirDANFE(&c.nota(0));
    EXPECT_FALSE(servidor.AguardaJob(8, 500).has_value());
    c.danfe.ImprimirDANFE(&c.nota(0));
    ASSERT_TRUE(servidor.AguardaJob(8).has_value());
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.remaining(), 0);
}
