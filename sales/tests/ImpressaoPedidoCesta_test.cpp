// The print of a basket order: the 135-column text to a printer port and to
// the desktop file (golden files of an order of three pages), and the page
// report with its three parameters.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/tests/ApoioMesa.h"
#include "platform/ui/ModalScript.h"
#include "sales/baskets/ImpressaoPedidoCesta.h"
#include "sales/tests/ApoioAcoesPedidoCesta.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

QByteArray golden(const char *nome)
{
    QFile f(kv::test::sourceDir() + "/sales/tests/fixtures/" + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing golden>");
}

const QByteArray configuracao("\x1bx\x00\x1bM\x1b\x0f\x1b\x32\x1bO\x1b+B", 14);
const QString data = QStringLiteral("CAMPINAS, 02 de maio de 2026");

struct ImpressaoCesta : ::testing::Test, kv::test::BancoAcoesCesta, kv::test::MesaDeTeste {
    QString porta = PortaEmArquivo(QStringLiteral("LPT1"));
    QString tipo = QStringLiteral("MATRICIAL");
    QStringList chamadas;

    ImpressaoCesta()
    {
        // 60 item lines: three pages of 28, 28 and 4. Line 7 carries the
        // largest figures an order holds, line 9 a fractional quantity.
        for (int i = 1; i <= 60; ++i)
            tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvessegcod, "
                                    "pviqtde, pviqtdeate, pviuvemult, pvivvate) values (10, 900, %1, 501, 13, %2, %3, "
                                    "2, %4)")
                         .arg(i)
                         .arg(i == 7 ? "999999.9999" : i == 9 ? "1.5" : QString::number(i))
                         .arg(i == 7 ? "999999.9999" : i == 9 ? "1" : QString::number(i))
                         .arg(i == 7 ? "99999999.99" : QStringLiteral("%1.50").arg(i * 10)));
        tdb.exec("update pv set pvvltotal = 1234567.89, pvvltotalate = 1200000 where pvcod = 900");
        kv::EscolheTipoImpressoraHook = [this] {
            chamadas << QStringLiteral("tipo");
            return tipo;
        };
        kv::MostraEscolhaImpressora = [this](const QString &mensagem) {
            chamadas << QStringLiteral("porta ") + mensagem;
            return kv::EscolhaImpressora{true, QStringLiteral("LPT1"), 2};
        };
    }
    ~ImpressaoCesta() override
    {
        kv::EscolheTipoImpressoraHook = {};
        kv::MostraEscolhaImpressora = {};
        kv::ExecutaRaveHook = {};
    }
};

TEST_F(ImpressaoCesta, TextToTheDesktopFileMatchesTheGoldenFile)
{
    kv::ImpressaoPedidoCesta impressao;
    ASSERT_TRUE(impressao.AbrePedido(900, 10));
    impressao.ImprimePedidoTexto(kv::DestinoArquivo, data, QStringLiteral("30 DIAS"));
    const QByteArray texto = Conteudo(NaMesa(QStringLiteral("Pedido.txt")));
    EXPECT_EQ(texto, golden("pedido_cesta_60_itens.txt"));
    EXPECT_FALSE(texto.contains('\f'));
    EXPECT_FALSE(texto.contains('\x1b'));
    EXPECT_EQ(texto.count("Pedido de Venda"), 3);
    EXPECT_EQ(abertos, QList<QUrl>{QUrl::fromLocalFile(NaMesa(QStringLiteral("Pedido.txt")))});

    const QList<QByteArray> linhas = texto.split('\n');
    // The header's fields where the layout puts them.
    EXPECT_EQ(linhas[0].left(35), QByteArray("Pedido de Venda").leftJustified(35));
    EXPECT_EQ(linhas[0].mid(35).chopped(1), QByteArray(data.toLatin1()).rightJustified(100));
    EXPECT_EQ(linhas[2].mid(80, 24), "Data de Lanc: 02/05/2026");
    EXPECT_EQ(linhas[5].left(33), "Cliente:  50 - MERCADO AZUL LTDA ");
    EXPECT_EQ(linhas[7].left(22), "Localidade: 3- CENTRO ");
    EXPECT_EQ(linhas[8].left(24), "Cidade: CAMPINAS - SP   ");
    // The file is Windows-1252.
    EXPECT_EQ(linhas[9].left(41), QStringLiteral("Observação do Pedido: ENTREGAR PELA MANHA").toLatin1());
    // The largest figures keep every digit.
    const QByteArray grande = linhas[13 + 6];
    EXPECT_TRUE(grande.contains("999999,9999")) << grande.constData();
    EXPECT_TRUE(grande.contains("50.000.000,00")) << grande.constData();
    EXPECT_TRUE(grande.contains("99.999.999.980.000,00")) << grande.constData();
    // The page's 28 items follow the header, then the header again.
    EXPECT_TRUE(linhas[13 + 28].startsWith("Pedido de Venda"));
    const QByteArray rodape = linhas[linhas.size() - 3];
    EXPECT_EQ(rodape, QByteArray("Valor Total: 1.234.567,89").rightJustified(100) + "Valor Total Atendido: "
                          + QByteArray("1.200.000,00").rightJustified(30) + "\r");
}

TEST_F(ImpressaoCesta, TextToAPortStartsWithTheSetUpAndFeedsBetweenPages)
{
    kv::ImpressaoPedidoCesta impressao;
    ASSERT_TRUE(impressao.AbrePedido(900, 10));
    impressao.ImprimePedidoTexto(QStringLiteral("LPT1"), data, QStringLiteral("30 DIAS"));
    const QByteArray impresso = Conteudo(porta);
    EXPECT_EQ(impresso, golden("pedido_cesta_60_itens.prn"));
    EXPECT_TRUE(impresso.startsWith(configuracao + "Pedido de Venda"));
    EXPECT_EQ(impresso.count("\f\r\nPedido de Venda"), 2);
    EXPECT_EQ(impresso.count('\f'), 2);
    // Besides the set-up and the feeds, the port gets the file's text.
    QByteArray semCodigos = impresso.mid(configuracao.size());
    semCodigos.replace("\f\r\n", "");
    EXPECT_EQ(semCodigos, golden("pedido_cesta_60_itens.txt"));
    EXPECT_TRUE(abertos.isEmpty());
}

// However many lines the order's observation takes (typed line breaks, a
// line wider than the form, more lines than a page can give it), no page
// passes the form's 41 lines, each starts with the header, and every item
// and the footer are printed once.
TEST_F(ImpressaoCesta, NoPagePassesTheFormsLinesWhateverTheObservationTakes)
{
    const struct {
        const char *nome;
        const char *observacao;     // an expression over pv
        std::vector<int> itensPorPagina;
    } casos[] = {
        {"one line", "'ENTREGAR CEDO'", {28, 28, 4}},
        // 1 + 1 + 2 lines (200 characters where 113 fit after the label).
        {"typed and wide", "'PRIMEIRA' || chr(10) || 'SEGUNDA' || chr(13) || chr(10) || repeat('X', 200)",
         {25, 25, 10}},
        // Cut to the 25 lines that leave room for one item and the footer:
        // 4 items a page, and the footer alone on a last page.
        {"longer than a page", "(select string_agg('LINHA ' || g, chr(10)) from generate_series(1, 40) g)",
         {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec(QStringLiteral("update pv set pvobsped = %1 where pvcod = 900").arg(QString::fromLatin1(c.observacao)));
        QFile::remove(porta);
        kv::ImpressaoPedidoCesta impressao;
        ASSERT_TRUE(impressao.AbrePedido(900, 10));
        impressao.ImprimePedidoTexto(QStringLiteral("LPT1"), data, QStringLiteral("30 DIAS"));
        const QList<QByteArray> paginas = Conteudo(porta).mid(configuracao.size()).split('\f');
        ASSERT_EQ(paginas.size(), int(c.itensPorPagina.size()));
        int rodapes = 0;
        for (int i = 0; i < paginas.size(); ++i) {
            QByteArray pagina = paginas[i];
            if (pagina.startsWith("\r\n"))
                pagina.remove(0, 2);
            EXPECT_TRUE(pagina.startsWith("Pedido de Venda")) << "page " << i + 1;
            QList<QByteArray> linhas = pagina.split('\n');
            if (linhas.last().isEmpty())
                linhas.removeLast();
            int itens = 0;
            for (const QByteArray &l : linhas) {
                itens += l.startsWith("501 ");
                rodapes += l.contains("Valor Total Atendido: ");
                // The observation's lines keep within the form's width.
                if (l.contains("XXXXX"))
                    EXPECT_LE(l.trimmed().size(), 135) << "page " << i + 1;
            }
            EXPECT_LE(linhas.size(), 41) << "page " << i + 1;
            EXPECT_EQ(itens, c.itensPorPagina[i]) << "page " << i + 1;
        }
        EXPECT_EQ(rodapes, 1);
    }
}

TEST_F(ImpressaoCesta, DotMatrixAsksForThePortAndPageReportGetsItsThreeParameters)
{
    {
        kv::ImpressaoPedidoCesta impressao;
        kv::ModalScript script;
        EXPECT_EQ(impressao.Imprime(900, 10, QStringLiteral("30 DIAS")), "MATRICIAL");
        EXPECT_EQ(chamadas, (QStringList{"tipo", "porta ANA, prepare a impressora:"}));
        EXPECT_TRUE(Conteudo(porta).contains("Forma Pag.:   30 DIAS"));
    }
    struct Chamada {
        QString arquivo;
        QStringList nomes, valores, conexoes;
    };
    QList<Chamada> rave;
    kv::ExecutaRaveHook = [&rave](const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                                  const kv::ConexoesRave &conexoes) {
        QStringList c;
        for (const auto &[nome, ds] : conexoes)
            c << nome + ":" + QString::number(ds->RecordCount());
        rave << Chamada{arquivo, nomes, valores, c};
    };
    tipo = QStringLiteral("JATO");
    tdb.exec("update par set parmuncod = 2 where parcod = 50; insert into mun (muncod, mundes, munufsigla) values "
             "(2, 'JUNDIAI', 'SP')");
    kv::ImpressaoPedidoCesta impressao;
    kv::ModalScript script;
    EXPECT_EQ(impressao.Imprime(900, 10, QStringLiteral("30 DIAS")), "JATO");
    ASSERT_EQ(rave.size(), 1);
    EXPECT_EQ(rave[0].arquivo, "PV.RAV");
    EXPECT_EQ(rave[0].nomes, (QStringList{"Cidade", "Data", "FormaPag"}));
    // The customer's city; the date written in the company's.
    EXPECT_EQ(rave[0].valores.value(0), "JUNDIAI");
    EXPECT_TRUE(rave[0].valores.value(1).startsWith("CAMPINAS, ")) << rave[0].valores.value(1).toStdString();
    EXPECT_EQ(rave[0].valores.value(2), "30 DIAS");
    EXPECT_EQ(rave[0].conexoes, (QStringList{"RvQueryPV:1", "RvQueryPVI:60"}));
}

TEST_F(ImpressaoCesta, AnOrderWithoutItsSellerOrOfAnotherCompanyHasNothingToPrint)
{
    for (int empresa : {11, 10}) {
        SCOPED_TRACE(empresa);
        if (empresa == 10)
            tdb.exec("update pv set pvrcaparcod = null, pvparcod = null where pvcod = 900");
        kv::ImpressaoPedidoCesta impressao;
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        EXPECT_EQ(impressao.Imprime(900, empresa, QString()), "");
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Nestas condições não há o que ser impresso.");
        EXPECT_TRUE(chamadas.isEmpty());
    }
}

} // namespace
