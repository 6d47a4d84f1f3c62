// The sales order as text: paging at 28 items, the two variants, the
// print manager's condition with the screen's extra parameters.
#include "printing/EventosImpressaoPedido.h"

#include "core/SaidaImpressao.h"
#include "printing/CondicaoImpressao.h"
#include "printing/tests/ApoioImpressao.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Company 2 is added with its own order 8841, which carries a distinct observation. The 29
// products feed order 8841 of company 1 (29 items, the last half delivered) and order 8842 (28
// items).
struct PedidosTexto : kv::test::BaseImpressao {
    PedidosTexto()
        : BaseImpressao(QStringLiteral(R"(
update par set parmuncod = 4106902 where parcod = 1;
insert into par (parcod, pardes) values (2, 'OUTRA EMPRESA');
insert into emp (empparcod) values (2);
insert into pro (procod, prodes, proref)
  select 700 + g, 'ITEM ' || lpad(g::text, 2, '0'), 'RF' || g from generate_series(1, 29) g;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvopnfcod, pvcadhorario, pvobsped,
                pvvltotal, pvvltotalate) values
  (8841, 1, 100, 50, 1, 1, 510, '2026-03-04 15:10', 'Entregar cedo', 290, 275.5),
  (8842, 1, 101, 50, 1, 2, 510, '2026-03-04 16:00', '', 280, 280),
  (8841, 2, 101, 50, 1, 2, 510, '2026-03-04 16:00', 'DA OUTRA EMPRESA', 1, 1);
insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvedes, pviuveun, pvivlven, pviqtde, pviqtdeate, pvivltotal)
  select 8841, 1, 700 + g, 'CX 12', 'CX', 10, 1, case when g = 29 then 0.5 else 1 end, 10 from generate_series(1, 29) g;
insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvedes, pviuveun, pvivlven, pviqtde, pviqtdeate, pvivltotal)
  select 8842, 1, 700 + g, 'CX 12', 'CX', 10, 1, 1, 10 from generate_series(1, 28) g;
)"))
    {
        FixaRelogio("2026-03-05 09:30:00-03");
        // The program's registrations, with the printer choice answered by
        // the test.
        const auto escolha = kv::MostraEscolhaImpressora;
        kv::RegistraImpressao();
        kv::MostraEscolhaImpressora = escolha;
    }
    // Undoes the registrations so the next test starts without them.
    ~PedidosTexto() { kv::LimpaRegistrosImpressao(); }
};

// Each case also names the layout in a different case: only lowercase "lay0002" prints the "Ref."
// column.
TEST(PedidoVendaTexto, PagesOf28ItemsAndTheTwoVariants)
{
    PedidosTexto p;
    const QString porta = p.PortaArquivo("LPT1", p.desktop.filePath("lpt1.prn"));
    struct Caso {
        const char *layout;
        const char *condicao;
        bool porta;
        const char *golden;
        int paginas;
    } casos[] = {
        {"pedido", " and P_PVCOD = 8842 ", false, "pedido_28_itens.txt", 1},
        {"lay0002", " and P_PVCOD = 8841 ", true, "pedido_29_itens_ref.prn", 2},
        {"LAY0002", " and P_PVCOD = 8841 ", false, "pedido_29_itens_basico.txt", 2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.golden);
        // The printer choice answers either the port mapped onto lpt1.prn or the file destination.
        p.respostas = {c.porta ? porta : kv::DestinoArquivo};
        kv::ModalScript roteiro;
        // Only a file print shows a message, so only then is a press scripted.
        if (!c.porta)
            roteiro.press(QStringLiteral("&OK"));
        ImprimePedidoVenda(c.layout, c.condicao);
        // A print to a file says which file; one to a port says nothing.
        ASSERT_EQ(roteiro.shown().size(), c.porta ? 0u : 1u);
        if (!c.porta)
            EXPECT_EQ(roteiro.last().text.section(QLatin1Char('\n'), 1),
                      QStringLiteral("O pedido foi gravado no arquivo \"%1\".")
                          .arg(QDir::toNativeSeparators(p.NaMesa("Pedido.txt"))));
        const QByteArray obtido =
            kv::test::LeArquivo(c.porta ? p.desktop.filePath("lpt1.prn") : p.NaMesa("Pedido.txt"));
        kv::test::ComparaGolden(obtido, c.golden);
        EXPECT_EQ(obtido.count("Pedido de Venda"), c.paginas);
        // Form feeds appear only at a port, one between each pair of pages.
        EXPECT_EQ(obtido.count('\x0c'), c.porta ? c.paginas - 1 : 0);
        // The city and date line may arrive in UTF-8 or in Latin-1.
        EXPECT_TRUE(obtido.contains("CURITIBA, 05 de março de 2026") || obtido.contains("CURITIBA, 05 de mar\xe7o de 2026"));
        EXPECT_EQ(obtido.contains("Ref."), QByteArray(c.layout) == "lay0002");
    }
    // The 29th item opens the second page, after the repeated header.
    const QByteArray dois = kv::test::LeArquivo(p.NaMesa("Pedido.txt"));
    const qsizetype segunda = dois.indexOf("Pedido de Venda", 10);
    EXPECT_FALSE(dois.left(segunda).contains("ITEM 29"));
    EXPECT_TRUE(dois.mid(segunda).contains("ITEM 29"));
    // The two file cases each opened their file.
    EXPECT_EQ(p.abertos.size(), 2);
}

TEST(PedidoVendaTexto, ThePrintManagersConditionWithUserAndCompanyRuns)
{
    PedidosTexto p;
    p.respostas = {kv::DestinoArquivo};
    const kv::RotinaTextoGerImpr rotina = kv::RotinaTexto("PEDIDO_VENDA");
    ASSERT_TRUE(rotina);
    {
        kv::ModalScript roteiro;
        roteiro.press(QStringLiteral("&OK"));
        // The print manager's parameters carry a user and a company. The text must show company
        // 1's order and not company 2's order of the same number.
        rotina("pedido", kv::CondicaoGerImpr("P_PVCOD=8841&P_USU=9&P_EMP=1"));
    }
    const QByteArray texto = kv::test::LeArquivo(p.NaMesa("Pedido.txt"));
    EXPECT_TRUE(texto.contains("Pedido:   8841"));
    EXPECT_TRUE(texto.contains("Entregar cedo"));
    EXPECT_FALSE(texto.contains("DA OUTRA EMPRESA"));
    // P_PVCOD maps to pvcod and P_EMP to pvempparcod, while the P_USU clause is dropped.
    EXPECT_EQ(kv::CondicaoPedidoVenda(" and P_PVCOD in (5,6) and P_USU = 9  and P_EMP = 1 "),
              " and pvcod in (5,6) and pvempparcod = 1 ");

    // Cancelling the printer choice prints nothing.
    QFile::remove(p.NaMesa("Pedido.txt"));
    // An empty answer stands for a cancelled printer choice.
    p.respostas = {""};
    rotina("pedido", " and P_PVCOD = 8841 ");
    EXPECT_FALSE(QFile::exists(p.NaMesa("Pedido.txt")));
}

} // namespace
