// Picking maps by order, layouts 2 to 4: the footer at the foot of the page,
// form feeds per layout and destination, orders programmed for later, items
// never summed, and the orders of the current company only.
#include "printing/MapasPorPedido.h"

#include "core/SaidaImpressao.h"
#include "printing/CondicaoImpressao.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct MapasPedido : kv::test::BaseImpressao {
    // A map written to a file names it in a message.
    kv::test::AvisosMapaEmArquivo avisos;

    MapasPedido()
        : BaseImpressao(QStringLiteral(R"(
insert into par (parcod, pardes) values (2, 'OUTRA EMPRESA');
insert into emp (empparcod) values (2);
update cli set cliruaent = 'RUA DAS FLORES 120', clibaient = 'CENTRO' where cliparcod = 100;
update loc set locseq = 7 where loccod = 10;
update par set parfone = '4133330000', parrua = 'RUA DAS FLORES', parbai = 'CENTRO', parcep = '80010-000' where parcod = 100;
insert into pro (procod, prodes, proref, proembmaster)
  select 900 + g, 'MERCADORIA ' || lpad(g::text, 2, '0'), 'M' || g, 12 from generate_series(1, 50) g;
insert into est (estprocod, estempparcod, estendresumido)
  select 900 + g, 1, 'RUA ' || (case when g <= 2 then 'A' else 'B' end) from generate_series(1, 50) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo) select 900 + g, 900 + g, 'CX 12', 'P' from generate_series(1, 50) g;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvplpgcod, pvopnfcod, pvcadhorario, pvobsped, pvobsmapa,
                pvvltotal, pvvltotalate, pvcarcod, pvdtprog) values
  (9001, 1, 100, 50, 1, 510, '2026-03-09 08:00', 'Obs curta', 'Doca 2', 36, 30, 1700, '2026-03-09'),
  (9002, 1, 100, 50, 1, 510, '2026-03-09 09:00', 'Pedido grande', '', 450, 450, 1700, '2026-03-10'),
  (9003, 1, 101, 50, 1, 510, '2026-03-09 10:00', 'Para amanha', '', 10, 10, 1700, '2026-03-11'),
  (9001, 2, 101, 50, 1, 510, '2026-03-09 08:00', 'DA OUTRA EMPRESA', '', 1, 1, 1700, '2026-03-09');
insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviuvedes, pviuveun, pvivlven, pviuvemult, pviqtde, pviqtdeate)
values (9001, 1, 901, 901, 'CX 12', 'CX', 12, 12, 2, 2), (9001, 1, 902, 902, 'CX 6', 'CX', 6, 6, 3, 1),
       (9001, 1, 903, 903, 'CX 12', 'CX', 12, 12, 1, 1), (9003, 1, 901, 901, 'CX 12', 'CX', 10, 12, 1, 1),
       (9001, 2, 901, 901, 'CX 12', 'CX', 1, 12, 1, 1);
insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviuvedes, pviuveun, pvivlven, pviuvemult, pviqtde, pviqtdeate)
  select 9002, 1, 900 + g, 900 + g, 'CX 12', 'CX', 10, 12, 1, 1 from generate_series(1, 45) g;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)"))
    {
        FixaRelogio("2026-03-10 07:45:00-03");
        LoginUsuario = "ana";
        // The program's registrations, with the printer choice answered by
        // the test.
        const auto escolha = kv::MostraEscolhaImpressora;
        kv::RegistraImpressao();
        kv::MostraEscolhaImpressora = escolha;
    }
    ~MapasPedido()
    {
        kv::LimpaRegistrosImpressao();
        LoginUsuario.clear();
    }

    QByteArray imprime(const QString &layout, const QString &destino, const QString &condicao)
    {
        QFile::remove(NaMesa("MapPedido.txt"));
        QFile::remove(desktop.filePath("lpt1.prn"));
        respostas = {destino};
        // Through the print manager's operation, as the order screens reach it.
        kv::RotinaTexto("MAPA_SEP_PED")(layout, kv::CondicaoGerImpr(condicao));
        return kv::test::LeArquivo(destino == kv::DestinoArquivo ? NaMesa("MapPedido.txt") : desktop.filePath("lpt1.prn"));
    }
    QString porta() { return PortaArquivo("LPT1", desktop.filePath("lpt1.prn")); }
};

// The lines of the page of a text, numbered from 1 within its page.
QList<QByteArray> pagina(const QByteArray &texto, int n)
{
    return texto.split('\x0c').value(n - 1).split('\n');
}

TEST(MapasPorPedido, Layout2FooterAtTheFootOfThePageAndFormFeedsInTheFile)
{
    MapasPedido m;
    const QByteArray texto = m.imprime("th_mapa_sep_ped_lay02", kv::DestinoArquivo, "P_PVCOD=9001,9002");
    kv::test::ComparaGolden(texto, "mapa_pedido_lay02.txt");
    // Page 1: order 9001, its footer on lines 58 to 62 after empty lines.
    const QList<QByteArray> p1 = pagina(texto, 1);
    EXPECT_TRUE(p1.value(57).startsWith(QByteArray(137, '=')));
    EXPECT_TRUE(p1.value(58).contains("Valor Atendido: 30,00"));
    EXPECT_TRUE(p1.value(60).startsWith("Observacao: Obs curta"));
    EXPECT_EQ(p1.value(56).trimmed(), "");
    // Order 9002 ends its items past line 57: a page of header and footer.
    const QList<QByteArray> p3 = pagina(texto, 3);
    EXPECT_TRUE(p3.value(0).contains("Pagina: 0003"));
    EXPECT_FALSE(texto.split('\x0c').value(2).contains("MERCADORIA"));
    EXPECT_TRUE(p3.value(58).contains("Valor Atendido: 450,00"));
    EXPECT_EQ(texto.count('\x0c'), 3);
    EXPECT_TRUE(texto.endsWith('\x0c'));
    EXPECT_FALSE(texto.contains("DA OUTRA EMPRESA"));
    EXPECT_EQ(m.abertos.size(), 1);
}

TEST(MapasPorPedido, Layout3ToAPortWithAddressBreaking)
{
    MapasPedido m;
    m.tdb.exec("update conf set confquebraend = 'S' where confempparcod = 1");
    const QByteArray texto = m.imprime("th_mapa_sep_ped_lay03", m.porta(), "P_PVCOD=9001");
    kv::test::ComparaGolden(texto, "mapa_pedido_lay03.prn");
    EXPECT_TRUE(texto.startsWith(QByteArray("\x1bx\x00\x1bP\x1b\x0f\x1b\x30\x1bO\x1b\x43\x58", 14)));
    // The title in double width, centred after the SO byte.
    const qsizetype titulo = texto.indexOf("ROMANEIO DE ENTREGA E SEPARA");
    ASSERT_GT(titulo, 0);
    EXPECT_GT(texto.lastIndexOf('\x0e', titulo), texto.lastIndexOf('\n', titulo));
    EXPECT_EQ(texto.count("ENDERECO: RUA A"), 1);
    EXPECT_EQ(texto.count("ENDERECO: RUA B"), 1);
    EXPECT_TRUE(texto.contains("Valor Cortes: 6,00"));
    EXPECT_TRUE(texto.contains("Recebemos de: DISTRIBUIDORA MODELO LTDA"));
    EXPECT_EQ(texto.count('\x0c'), 1);
    EXPECT_TRUE(m.abertos.isEmpty());
}

// Orders are numbered per company: the operation layout 3 names is that of
// the order of the current company, even where a reading by the number alone
// meets the other company's order of that number first.
TEST(MapasPorPedido, Layout3NamesTheOperationOfTheOrderOfItsOwnCompany)
{
    MapasPedido m;
    m.tdb.exec(R"(
create temp table outra as select * from opnf where opnfcod = 510;
update outra set opnfcod = 511, opnfdes = 'OPERACAO DA OUTRA EMPRESA';
insert into opnf select * from outra;
update pv set pvopnfcod = 511 where pvcod = 9001 and pvempparcod = 2;
update pv set pvobsmapa = pvobsmapa where pvcod = 9001 and pvempparcod = 1;
)");
    ASSERT_EQ(m.tdb.scalar("select pvempparcod from pv where pvcod = 9001 limit 1"), "2");
    const QByteArray texto = m.imprime("th_mapa_sep_ped_lay03", m.porta(), "P_PVCOD=9001");
    EXPECT_FALSE(texto.contains("OPERACAO DA OUTRA EMPRESA"));
    EXPECT_TRUE(texto.contains(m.tdb.scalar("select '510-' || left(opnfdes, 20) from opnf where opnfcod = 510").toLatin1()));
}

// Order 9002's 45 items each at an address of its own, with address
// breaking: every item comes with its two address lines. No page holds more
// than the layout's page (62 lines for layout 2, 60 for layout 3) on the
// 88-line form both set, and layout 2's footer still closes its last page.
TEST(MapasPorPedido, TheAddressLinesCountAndNoPageRunsOverTheForm)
{
    const QByteArray configuracao("\x1bx\x00\x1bP\x1b\x0f\x1b\x30\x1bO\x1b\x43\x58", 14);
    for (const auto &[layout, limite] : {std::pair{"th_mapa_sep_ped_lay02", 62}, std::pair{"th_mapa_sep_ped_lay03", 60}}) {
        SCOPED_TRACE(layout);
        MapasPedido m;
        m.tdb.exec("update conf set confquebraend = 'S' where confempparcod = 1");
        m.tdb.exec("update est set estendresumido = 'RUA ' || estprocod");
        const QByteArray texto = m.imprime(layout, m.porta(), "P_PVCOD=9002");
        const auto paginas = kv::test::PaginasTexto(texto, configuracao);
        ASSERT_GE(paginas.size(), 3);
        int itens = 0;
        for (qsizetype p = 0; p < paginas.size(); ++p) {
            EXPECT_LE(paginas[p].size(), limite) << "page " << p + 1;
            for (const QByteArray &l : paginas[p])
                itens += l.contains("MERCADORIA ") && !l.contains("VENDA DE MERCADORIA");
        }
        EXPECT_EQ(itens, 45);
        if (QByteArray(layout) == "th_mapa_sep_ped_lay02")
            EXPECT_TRUE(paginas.last().value(58).contains("Valor Atendido: 450,00"));
    }
}

TEST(MapasPorPedido, Layout4LeavesOutLaterOrdersAndDoesNotSumItems)
{
    MapasPedido m;
    m.tdb.exec("update pv set pvdtprog = '2026-03-10' where pvcod = 9003");
    m.tdb.exec("update pv set pvdtprog = '2026-03-11' where pvcod = 9002");
    const QByteArray texto = m.imprime("th_mapa_sep_ped_lay04", kv::DestinoArquivo, "P_PVCOD=9001,9002,9003");
    kv::test::ComparaGolden(texto, "mapa_pedido_lay04.txt");
    // Product 901 is in orders 9001 and 9003: two lines, never summed.
    EXPECT_EQ(texto.count("901       MERCADORIA 01"), 2);
    EXPECT_FALSE(texto.contains("MERCADORIA 45"));  // only in 9002, programmed for tomorrow
    EXPECT_FALSE(texto.contains("Pedido grande"));
    EXPECT_TRUE(texto.contains("Obs:. Doca 2"));
    EXPECT_EQ(texto.count(QByteArray(137, '-')), 2);
    EXPECT_FALSE(texto.contains('\x0c'));
    EXPECT_FALSE(texto.contains('\x0e'));

    // With every order programmed later: header, titles and the two rules.
    m.tdb.exec("update pv set pvdtprog = '2026-04-01'");
    const QByteArray vazio = m.imprime("th_mapa_sep_ped_lay04", m.porta(), "P_PVCOD=9001");
    kv::test::ComparaGolden(vazio, "mapa_pedido_lay04_vazio.prn");
    EXPECT_EQ(vazio.count(QByteArray(137, '=')), 3);  // the header's rule and the two
    EXPECT_TRUE(vazio.contains("\x0e"));
}

// The largest figures a distributor's order holds print whole on every
// layout: the order and loading numbers, 150.000 and 1.234.570 units, a unit
// value of 1.000.000,00 and a fractional quantity (7,25 × 40,00 = 290,00).
TEST(MapasPorPedido, LargestFiguresPrintWholeOnEveryLayout)
{
    MapasPedido m;
    m.tdb.exec(R"(
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvplpgcod, pvopnfcod, pvcadhorario, pvobsped, pvobsmapa,
                pvvltotal, pvvltotalate, pvcarcod, pvdtprog) values
  (123456, 1, 100, 50, 1, 510, '2026-03-09 08:00', 'Grande', '', 3734860, 3734860, 12345678, '2026-03-09');
insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviuvedes, pviuveun, pvivlven, pviuvemult, pviqtde, pviqtdeate)
values (123456, 1, 904, 904, 'CX 12', 'CX', 10, 12, 150000, 150000),
       (123456, 1, 905, 905, 'CX 12', 'UN', 1, 1, 1234570, 1234570),
       (123456, 1, 906, 906, 'CX 12', 'UN', 1000000, 1, 1, 1),
       (123456, 1, 907, 907, 'CX 12', 'KG', 40, 1, 8, 7.25);
)");
    struct Caso {
        const char *layout;
        QByteArray cabecalho;                  // the order and loading numbers
        QList<QPair<QByteArray, QByteArray>> linhas;  // product -> its item line from the code on
    };
    const Caso casos[] = {
        {"th_mapa_sep_ped_lay02", "Pedido: 123456",
         {{"904 ", "904       150000           CX  MERCADORIA 04"},
          {"905 ", "905       1234570          UN  MERCADORIA 05"},
          {"907 ", "907       7,25             KG  MERCADORIA 07"}}},
        {"th_mapa_sep_ped_lay03", "CARREGAMENTO: 12345678",
         {{"MERCADORIA 04", "150000    CX    MERCADORIA 04"},
          {"MERCADORIA 05", "1234570   UN    MERCADORIA 05"},
          {"MERCADORIA 06", "1         UN    MERCADORIA 06"},
          {"MERCADORIA 07", "7,25      KG    MERCADORIA 07"}}},
        {"th_mapa_sep_ped_lay04", "123456  09/03/2026",
         {{"904 ", "CX     150000        0   150000 ________"},
          {"905 ", "UN    1234570        0  1234570 ________"},
          {"907 ", "KG          8     0,75     7,25 ________"}}},
    };
    for (const Caso &c : casos) {
        const QByteArray texto = m.imprime(c.layout, kv::DestinoArquivo, "P_PVCOD=123456");
        EXPECT_TRUE(texto.contains(c.cabecalho)) << c.layout;
        const QList<QByteArray> linhas = texto.split('\n');
        for (const auto &[produto, esperado] : c.linhas) {
            const auto linha = std::find_if(linhas.begin(), linhas.end(), [&](const QByteArray &l) {
                return l.startsWith(produto) || (l.contains(produto) && !l.startsWith("ENDERECO"));
            });
            ASSERT_NE(linha, linhas.end()) << c.layout << " " << produto.constData();
            EXPECT_TRUE(linha->contains(esperado)) << c.layout << "\n" << linha->constData();
        }
    }

    // Layout 3: the values whole at the right of their columns, and on each
    // line the quantity times the unit value gives the value.
    const QByteArray texto = m.imprime("th_mapa_sep_ped_lay03", kv::DestinoArquivo, "P_PVCOD=123456");
    struct Valores {
        QByteArray produto;
        QByteArray unitario;
        QByteArray valor;
    };
    const Valores valores[] = {
        {"MERCADORIA 04", "          10,00", "   1.500.000,00"},
        {"MERCADORIA 05", "           1,00", "   1.234.570,00"},
        {"MERCADORIA 06", "   1.000.000,00", "   1.000.000,00"},
        {"MERCADORIA 07", "          40,00", "         290,00"},
    };
    for (const Valores &v : valores) {
        const qsizetype inicio = texto.indexOf(v.produto);
        ASSERT_GE(inicio, 0) << v.produto.constData();
        const QByteArray linha = texto.mid(texto.lastIndexOf('\n', inicio) + 1).split('\n').value(0);
        EXPECT_EQ(linha.mid(85, 30), v.unitario + v.valor) << linha.constData();
    }
}

TEST(MapasPorPedido, UnknownLayoutAndCancelledChoicePrintNothing)
{
    MapasPedido m;
    m.respostas = {kv::DestinoArquivo};
    MapaSeparacaoPorLayout("th_mapa_sep_ped_lay09", QString(), " and P_PVCOD = 9001 ");
    EXPECT_TRUE(m.escolhas.isEmpty());
    m.respostas = {""};
    MapaSeparacaoLay02(QString(), " and P_PVCOD = 9001 ");
    EXPECT_FALSE(QFile::exists(m.NaMesa("MapPedido.txt")));
}

} // namespace
