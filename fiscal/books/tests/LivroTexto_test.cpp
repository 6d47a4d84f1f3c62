// The text book writer: page model, printer set-up and form feeds, copies,
// page numbering, the desktop file and the failures of a run.
#include "fiscal/books/LivroTexto.h"

#include "core/SaidaImpressao.h"
#include "fiscal/books/tests/ApoioLivros.h"
#include "platform/db/Exceptions.h"
#include "tests/support/ServidorImpressao.h"

#include <gtest/gtest.h>

#include <stdexcept>

using kv::fiscal::LivroTexto;
using kv::fiscal::ModeloPagina;

namespace {

const QByteArray kPreparo("\x1bx\x00\x1bP\x1b\x0f\x1b\x30", 9);

// A one-line heading ("CAB" and the page), `corpo` numbered lines, then an
// optional closing block of three lines.
class LivroPequeno : public LivroTexto
{
public:
    LivroPequeno(ModeloPagina m, int corpo, bool bloco = false, int falhaEm = -1)
        : LivroTexto(std::move(m)), m_corpo(corpo), m_bloco(bloco), m_falhaEm(falhaEm)
    {
    }

protected:
    void Cabecalho() override
    {
        IniciaPagina();
        Linha(QStringLiteral("CAB %1").arg(Pagina(), 6, 10, QLatin1Char('0')));
    }
    void Corpo() override
    {
        for (int i = 1; i <= m_corpo; ++i) {
            if (i == m_falhaEm)
                throw std::runtime_error("leitura interrompida");
            Linha(QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')));
        }
        if (m_bloco) {
            ReservaEspaco(3);
            Linha(QStringLiteral("T1"));
            Linha(QStringLiteral("T2"));
            Linha(QStringLiteral("T3"));
        }
    }

private:
    int m_corpo;
    bool m_bloco;
    int m_falhaEm;
};

ModeloPagina Modelo(int capacidade = 80, const QString &margem = {}, int regra = 135)
{
    return {QStringLiteral("Livro.txt"), capacidade, margem, regra};
}

// The lines of a text between its CR LFs (a form feed stays at the start of
// the line after it).
QList<QByteArray> Linhas(const QByteArray &texto)
{
    QList<QByteArray> l = texto.split('\n');
    for (QByteArray &x : l)
        if (x.endsWith('\r'))
            x.chop(1);
    return l;
}

} // namespace

class LivroTextoTest : public ::testing::Test
{
protected:
    kv::test::MesaLivros mesa;
    QString lpt() { return mesa.Porta(QStringLiteral("LPT1"), QStringLiteral("arquivo:") + mesa.NaMesa("lpt1.prn")); }
};

TEST_F(LivroTextoTest, APageHoldsItsCapacityOfCountedLinesThenTheRuleAndAFormFeed)
{
    struct Caso {
        int capacidade;
        QString margem;
        int regra;
    } casos[] = {{80, {}, 135}, {81, {}, 135}, {80, QStringLiteral(" "), 131}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.capacidade);
        SCOPED_TRACE(c.regra);
        // The heading and capacity - 1 body lines fill the first page; one more line opens the second.
        LivroPequeno(Modelo(c.capacidade, c.margem, c.regra), c.capacidade).Escreve(lpt(), 1);
        const QByteArray texto = mesa.Le(mesa.NaMesa("lpt1.prn"));
        ASSERT_TRUE(texto.startsWith(kPreparo));
        EXPECT_TRUE(texto.endsWith("\r\n\x0c"));
        const QList<QByteArray> paginas = texto.mid(kPreparo.size()).split('\x0c');
        ASSERT_EQ(paginas.size(), 3);  // two pages and nothing after the last form feed
        const QList<QByteArray> p1 = Linhas(paginas[0]);
        // capacity counted lines, the uncounted rule, and the empty tail after the last CR LF
        ASSERT_EQ(p1.size(), c.capacidade + 2);
        EXPECT_EQ(p1[0], c.margem.toLatin1() + "CAB 000001");
        EXPECT_EQ(p1[c.capacidade - 1], c.margem.toLatin1() + QByteArray("L") + QByteArray::number(c.capacidade - 1).rightJustified(3, '0'));
        EXPECT_EQ(p1[c.capacidade], c.margem.toLatin1() + QByteArray(c.regra, '-'));
        const QList<QByteArray> p2 = Linhas(paginas[1]);
        EXPECT_EQ(p2.size(), 3);
        EXPECT_EQ(p2[0], c.margem.toLatin1() + "CAB 000002");
        EXPECT_EQ(p2[1], c.margem.toLatin1() + QByteArray("L") + QByteArray::number(c.capacidade).rightJustified(3, '0'));
    }
}

TEST_F(LivroTextoTest, AClosingBlockIsNeverSplitAcrossPages)
{
    struct Caso {
        int corpo;        // body lines before the block (the heading is one more)
        int paginas;
        const char *primeiraDaPagina2;
    } casos[] = {
        {77, 2, "CAB 000002"},  // 78 lines on the page: 78 + 3 reaches 81, the block moves
        {76, 1, nullptr},       // 77 lines: the block ends on line 80 of the same page
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.corpo);
        LivroPequeno(Modelo(), c.corpo, true).Escreve(kv::DestinoArquivo, 1);
        const QList<QByteArray> linhas = Linhas(mesa.Le(mesa.NaMesa("Livro.txt")));
        const qsizetype t1 = linhas.indexOf("T1");
        ASSERT_GT(t1, 0);
        EXPECT_EQ(linhas.count(QByteArray(135, '-')), c.paginas - 1);
        if (c.primeiraDaPagina2) {
            EXPECT_EQ(linhas[t1 - 2], QByteArray(135, '-'));
            EXPECT_EQ(linhas[t1 - 1], c.primeiraDaPagina2);
        } else {
            EXPECT_EQ(t1, c.corpo + 1);
        }
        EXPECT_EQ(linhas.mid(t1, 3), (QList<QByteArray>{"T1", "T2", "T3"}));
    }
}

TEST_F(LivroTextoTest, TheDesktopFileHasNoPrinterBytesAndIsOpenedOnceWithItsPath)
{
    // Opened under the wait dialog's "Processando Dados" and closed after.
    kv::fiscal::GeraLivro(true, [&](const QString &destino) {
        EXPECT_EQ(destino, kv::DestinoArquivo);
        EXPECT_EQ(mesa.Aguarde(), "Processando Dados");
        LivroPequeno(Modelo(), 100).Escreve(destino, kv::fiscal::PaginaInicial(QString()));
    });
    EXPECT_FALSE(mesa.AguardeAberto());
    const QByteArray texto = mesa.Le(mesa.NaMesa("Livro.txt"));
    EXPECT_TRUE(texto.startsWith("CAB 000001\r\n"));
    EXPECT_FALSE(texto.contains('\x1b'));
    EXPECT_FALSE(texto.contains('\x0c'));
    EXPECT_TRUE(texto.contains("\r\nCAB 000002\r\n"));
    ASSERT_EQ(mesa.abertos.size(), 1);
    EXPECT_EQ(mesa.abertos[0].toLocalFile(), mesa.NaMesa("Livro.txt"));
}

TEST_F(LivroTextoTest, TheFirstPageComesFromPaginaInicial)
{
    struct Caso {
        const char *digitado;
        int primeira;
    } casos[] = {{"", 1}, {"12", 12}, {"1,5", 1}, {"000007", 7}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        EXPECT_EQ(kv::fiscal::PaginaInicial(QString::fromLatin1(c.digitado)), c.primeira);
    }
}

TEST_F(LivroTextoTest, EachCopyToAPrintQueueIsTheWholeBookNumberedAgain)
{
    kv::test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    struct Caso {
        QString pagina;
        QByteArray primeira, segunda;
    } casos[] = {{QString(), "CAB 000001", "CAB 000002"}, {QStringLiteral("12"), "CAB 000012", "CAB 000013"}};
    int job = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.primeira.constData());
        mesa.portas = {mesa.Porta(QStringLiteral("LPT2"), QStringLiteral("cups:") + servidor.Fila())};
        mesa.copias = 3;
        int escritas = 0;
        kv::fiscal::GeraLivro(false, [&](const QString &destino) {
            EXPECT_EQ(destino, QStringLiteral("LPT2"));
            EXPECT_EQ(mesa.Aguarde(), "Imprimindo Relatório");
            ++escritas;
            LivroPequeno(Modelo(), 85).Escreve(destino, kv::fiscal::PaginaInicial(c.pagina));
        });
        EXPECT_EQ(escritas, 3);
        EXPECT_FALSE(mesa.AguardeAberto());
        QByteArray primeiraCopia;
        for (int copia = 1; copia <= 3; ++copia) {
            const auto recebido = servidor.AguardaJob(++job);
            ASSERT_TRUE(recebido.has_value());
            const QByteArray &dados = recebido->dados;
            EXPECT_TRUE(dados.startsWith(kPreparo + c.primeira + "\r\n"));
            EXPECT_TRUE(dados.contains("\x0c" + c.segunda + "\r\n"));
            EXPECT_TRUE(dados.endsWith("L085\r\n\x0c"));
            if (copia == 1)
                primeiraCopia = dados;
            else
                EXPECT_EQ(dados, primeiraCopia);
        }
    }
    // No file is opened for a printer.
    EXPECT_TRUE(mesa.abertos.isEmpty());
}

TEST_F(LivroTextoTest, CancelledOrNoCopiesWriteNothing)
{
    int escritas = 0;
    mesa.portas = {QString()};
    kv::fiscal::GeraLivro(false, [&](const QString &) { ++escritas; });
    mesa.portas = {lpt()};
    mesa.copias = 0;
    kv::fiscal::GeraLivro(false, [&](const QString &) { ++escritas; });
    EXPECT_EQ(escritas, 0);
    EXPECT_FALSE(mesa.AguardeAberto());
}

TEST_F(LivroTextoTest, AFailureEndsTheRunWithTheWaitDialogClosed)
{
    // A port that cannot be opened.
    mesa.portas = {mesa.Porta(QStringLiteral("LPT3"), QStringLiteral("arquivo:") + mesa.NaMesa("falta/lpt3.prn"))};
    try {
        kv::fiscal::GeraLivro(false, [&](const QString &d) { LivroPequeno(Modelo(), 5).Escreve(d, 1); });
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Cannot create file")), -1) << e.what();
    }
    EXPECT_FALSE(mesa.AguardeAberto());
    EXPECT_TRUE(mesa.abertos.isEmpty());

    // A failure while the file is written: what was written is kept and opened.
    EXPECT_THROW(kv::fiscal::GeraLivro(true, [&](const QString &d) { LivroPequeno(Modelo(), 10, false, 4).Escreve(d, 1); }),
                 std::runtime_error);
    EXPECT_FALSE(mesa.AguardeAberto());
    EXPECT_EQ(mesa.Le(mesa.NaMesa("Livro.txt")), QByteArray("CAB 000001\r\nL001\r\nL002\r\nL003\r\n"));
    ASSERT_EQ(mesa.abertos.size(), 1);
    EXPECT_EQ(mesa.abertos[0].toLocalFile(), mesa.NaMesa("Livro.txt"));
}
