// The text print output: bytes written as given to a file, a device or a raw
// job of the print server, and the setting that maps port names.
#include "core/SaidaImpressao.h"

#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::DestinoPorta;
using kv::SaidaImpressao;

namespace {

// A file that cannot be opened yields a marker text, so a failed comparison shows that rather than
// an empty result.
QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A page of a dot-matrix print as its writer sends it: set-up codes, an
// accented line in double width, a form feed.
void imprimePagina(SaidaImpressao &s)
{
    // Raw bytes go through Escreve untouched, including the zero byte that QByteArrayLiteral
    // keeps.
    s.Escreve(QByteArrayLiteral("\x1bx\x00\x1bM"));
    // ImprimeLinha encodes the text and adds the line end; the control characters around it must
    // come through as single bytes.
    s.ImprimeLinha(QStringLiteral("\x0e") + QStringLiteral("AÇÃO Nº 1 – €5") + QStringLiteral("\x14"));
    s.ImprimeLinha(QStringLiteral("fim"));
    s.AvancaPagina();
}

// The bytes of one imprimePagina call: the raw bytes as given, each character of the text line as
// one byte, CR LF after each line and a form feed at the end.
const QByteArray kPaginaEsperada = QByteArrayLiteral("\x1bx\x00\x1bM\x0e"
                                                     "A\xc7\xc3O N\xba 1 \x96 \x80"
                                                     "5\x14\r\nfim\r\n\x0c");

} // namespace

class SaidaImpressaoTest : public ::testing::Test
{
protected:
    QTemporaryDir pasta;

    // Each test reads and writes settings in its own temporary folder; the destructor resets the
    // folder so later tests use the default location.
    SaidaImpressaoTest() { kv::definirPastaRegistro(pasta.path()); }
    ~SaidaImpressaoTest() override { kv::definirPastaRegistro(QString()); }

    // The whole port map is one text setting, one NAME=target per line.
    void mapeia(const QString &texto) { TRegistroWindows().GravarTexto(QStringLiteral("PortasImpressora"), texto); }
};


TEST_F(SaidaImpressaoTest, WritesTheBytesItIsGivenInWindows1252WithCrLf)
{
    const QString arquivo = pasta.filePath("Mapa.txt");
    QFile velho(arquivo);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    // The old content is longer than the new page, so appending or a partial overwrite would leave
    // extra bytes behind.
    velho.write(QByteArray(500, 'x'));  // truncated, never appended to
    velho.close();

    SaidaImpressao saida(kv::DestinoArquivo, arquivo);
    EXPECT_TRUE(saida.ParaArquivo());
    saida.Abre();
    imprimePagina(saida);
    saida.Fecha();
    // A second Fecha must do no harm.
    saida.Fecha();
    EXPECT_EQ(conteudo(arquivo), kPaginaEsperada);
}

TEST_F(SaidaImpressaoTest, PortNamesMapThroughOneSetting)
{
    // A target may be cups:queue, arquivo:path or a bare path taken as a device, and the malformed
    // line is ignored. An unmapped name falls back: a path is a device, anything else is a queue
    // of that name.
    mapeia(QStringLiteral("LPT1=cups:matricial\nlpt2 = /dev/usb/lp0\nCOM1=arquivo:/tmp/com1.prn\nmal formada\n"));
    struct Caso {
        QString porta;
        DestinoPorta::Tipo tipo;
        QString caminho;
    } casos[] = {
        {"LPT1", DestinoPorta::FilaCups, "matricial"},
        {"LPT2", DestinoPorta::Dispositivo, "/dev/usb/lp0"},  // names compared without case
        {"COM1", DestinoPorta::Arquivo, "/tmp/com1.prn"},
        {"/dev/usb/lp1", DestinoPorta::Dispositivo, "/dev/usb/lp1"},
        {"Epson_LX300", DestinoPorta::FilaCups, "Epson_LX300"},
    };
    for (const Caso &c : casos) {
        const DestinoPorta d = kv::ResolvePorta(c.porta);
        EXPECT_EQ(d.tipo, c.tipo) << c.porta.toStdString();
        EXPECT_EQ(d.caminho, c.caminho) << c.porta.toStdString();
    }
}

TEST_F(SaidaImpressaoTest, PortMappedToADeviceOrFileGetsTheSameBytes)
{
    const QString dispositivo = pasta.filePath("lp0");
    const QString arquivo = pasta.filePath("com1.prn");
    mapeia(QStringLiteral("LPT1=") + dispositivo + QStringLiteral("\nCOM1=arquivo:") + arquivo);
    for (const QString &porta : {QStringLiteral("LPT1"), QStringLiteral("COM1")}) {
        // A mapped port writes to its target and ignores the file name given, so ParaArquivo is
        // false even for a file target.
        SaidaImpressao saida(porta, QStringLiteral("ignorado.txt"));
        EXPECT_FALSE(saida.ParaArquivo());
        saida.Abre();
        imprimePagina(saida);
        saida.Fecha();
    }
    EXPECT_EQ(conteudo(dispositivo), kPaginaEsperada);
    EXPECT_EQ(conteudo(arquivo), kPaginaEsperada);
}

TEST_F(SaidaImpressaoTest, OutputsThatCannotOpenRaiseAndWritingBeforeOpeningFails)
{
    // A queue name starting with a dash and a relative device path are both refused on opening.
    // The message is the same as for a file in a missing folder or an empty file name.
    mapeia(QStringLiteral("LPT9=cups:-o evil\nLPT8=relativo/lp0"));
    const QString semPasta = pasta.filePath("nao/existe/Nota.txt");
    for (const auto &[destino, arquivo] : {std::pair{kv::DestinoArquivo, semPasta},
                                           std::pair{kv::DestinoArquivo, QString()},
                                           std::pair{QStringLiteral("LPT9"), QString()},
                                           std::pair{QStringLiteral("LPT8"), QString()}}) {
        SaidaImpressao saida(destino, arquivo);
        try {
            saida.Abre();
            ADD_FAILURE() << "abriu " << destino.toStdString();
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith("Cannot create file")) << e.Message().toStdString();
        }
    }
    SaidaImpressao fechada(kv::DestinoArquivo, pasta.filePath("x.txt"));
    // Writing to an output that was never opened raises.
    EXPECT_THROW(fechada.ImprimeLinha("x"), Exception);
}

TEST_F(SaidaImpressaoTest, RawJobReachesThePrintServerByteForByte)
{
    kv::test::ServidorImpressao servidor;
    // The local print server may fail to start, and its error text then explains the stop.
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    mapeia(QStringLiteral("LPT1=cups:") + servidor.Fila());

    SaidaImpressao saida(QStringLiteral("LPT1"), QString());
    saida.Abre();
    imprimePagina(saida);
    // Two pages in one open and close must arrive as a single job holding both pages in order,
    // with one copy.
    imprimePagina(saida);
    saida.Fecha();

    const auto job = servidor.AguardaJob(1);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->dados, kPaginaEsperada + kPaginaEsperada);
    EXPECT_EQ(job->copias, 1);

    // A queue the server does not know is refused with its message.
    SaidaImpressao inexistente(QStringLiteral("fila_que_nao_existe"), QString());
    // Opening an unknown queue and writing to it succeed; the refusal comes only at Fecha.
    inexistente.Abre();
    inexistente.ImprimeLinha("x");
    EXPECT_THROW(inexistente.Fecha(), Exception);
}
