// The HTML fragments of the XML capture report, exactly as the report
// writes them, and the report's showing in batches.

#include "purchasing/orders/RelatorioXMLPedido.h"

#include <gtest/gtest.h>

namespace {

using namespace kv;

TEST(FragmentosRelatorioXML, EachBuilderGivesItsExactText)
{
    const struct {
        QString obtido;
        const char *esperado;
    } casos[] = {
        {LinhaHorizontalHTML(), "<hr>"},
        {DivHTML("1-NF: 10-01/06/2026", true, "black"), "<div style = \"font-weight: bold;color:black;\">1-NF: 10-01/06/2026</div>"},
        {DivHTML("x", false, "red", "text-align:center"), "<div style = \";color:red;text-align:center\">x</div>"},
        {CelulaHTML("CÓDIGO", 100), "<td style=\"width: 100px;border: 1px solid black;\">CÓDIGO</td>"},
        {CelulaHTML("a", 50, "background-color:yellow"),
         "<td style=\"width: 50px;border: 1px solid black;background-color:yellow\">a</td>"},
        {TabelaHTML("<tr></tr>", true, 1200),
         "<table cellspacing=0; style=\"width: 1200px; border: 1px solid black;\"><tr></tr></table>"},
        {TabelaHTML("", false, 800), "<table cellspacing=0; style=\"width: 800px; border: 1px solid black;\">"},
        {LinhaHTML({"a", "b"}),
         "<tr><td style=\"border: 1px solid black;\">a</td><td style=\"border: 1px solid black;\">b</td></tr>"},
        {LinhaDivergenciaHTML("Valor Total", "10,00", "11,00", "advertencia"),
         "<tr><td style=\"width: 50px;border: 1px solid black;background-color:yellow;color:black\"><div style = "
         "\"font-weight: bold;color:black;text-align:center\">!</div></td><td style=\"width: 200px;border: 1px solid "
         "black;\"><div style = \";color:black;\">Divergencia: \"Valor Total\"</div></td><td style=\"width: 200px;"
         "border: 1px solid black;\"><div style = \";color:black;\">Pedido<br>Nota</div></td><td style=\"width: "
         "200px;border: 1px solid black;\"><div style = \";color:black;\">10,00<br>11,00</div></td></tr>"},
        {LinhaDivergenciaHTML("Valor Unitário", "1", "2", "erro").section("<div", 0, 0),
         "<tr><td style=\"width: 50px;border: 1px solid black;background-color:red;color:red\">"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado));
}

TEST(FragmentosRelatorioXML, TheReportIsShownInBatchesAndStoredWithoutItsWrapper)
{
    qint64 agora = 0;
    QStringList mostrados;
    RelatorioXMLPedido r([&](const QString &d) { mostrados << d; }, [&] { return agora; });
    r.AdicionaHTML("<hr>");
    for (int i = 0; i < 100; ++i)
        r.AdicionaHTML(DivHTML(QString::number(i), false, "black"));
    // The first fragment shows at once; the hundred that follow in the same
    // instant wait for the next interval or the end of the capture.
    ASSERT_EQ(mostrados.size(), 1);
    agora += RelatorioXMLPedido::Intervalo;
    r.AdicionaHTML("fim", true);
    ASSERT_EQ(mostrados.size(), 2);
    r.Descarrega();
    EXPECT_EQ(mostrados.size(), 2);
    EXPECT_EQ(mostrados.last(), "<html><body style = 'font-size:15px;' >" + r.Texto() + "</body></html>");
    EXPECT_TRUE(r.Texto().startsWith("<hr>\n<div style"));
    EXPECT_TRUE(r.Texto().endsWith("\n<div>fim</div>"));

    // A showing that took 100 ms holds the next one back for 400 ms, so a
    // long report is not shown over and over.
    int vezes = 0;
    RelatorioXMLPedido contado([&](const QString &) { ++vezes, agora += 100; }, [&] { return agora; });
    contado.AdicionaHTML("a");
    ASSERT_EQ(vezes, 1);
    agora += RelatorioXMLPedido::Intervalo;
    contado.AdicionaHTML("b");
    EXPECT_EQ(vezes, 1);
    agora += 400 - RelatorioXMLPedido::Intervalo;
    contado.AdicionaHTML("c");
    EXPECT_EQ(vezes, 2);

    // Stored and loaded back: the same text, shown as stored.
    const QString guardado = r.Texto();
    RelatorioXMLPedido outro([&](const QString &d) { mostrados << d; });
    outro.Carrega(guardado);
    EXPECT_EQ(outro.Texto(), guardado);
    EXPECT_EQ(mostrados.last(), guardado);
}

} // namespace
