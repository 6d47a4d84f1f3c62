// The seven draft layouts told by their differences from the reference one:
// each at its page boundary, to a printer port and to the text file.
#include "printing/EventosRascunho.h"

#include "core/SaidaImpressao.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

struct LayoutsRascunho : kv::test::BaseImpressao {
    LayoutsRascunho()
        : BaseImpressao(QStringLiteral(R"(
update par set pardes = 'DISTRIBUIDORA MODELO LTDA' where parcod = 1;
insert into pp (ppcod, ppdes) values (1, 'PRAZO 30/60') on conflict (ppcod) do update set ppdes = excluded.ppdes;
insert into gt (gtcod, gtlegenda) values (1, 'TRIBUTADO') on conflict (gtcod) do update set gtlegenda = excluded.gtlegenda;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvobsnf, pv_apelido, pvavalparcod,
                pvnomecliente, pvecfcpf) values
  (8101, 1, 100, 50, 1, 1, 'Entregar no deposito dos fundos, portao azul.', 'ALFA CENTRO', 0, '', ''),
  (8102, 1, 100, 50, 1, 1, 'Conferir a carga na entrega.', '', 101, '', ''),
  (8103, 1, 101, 50, 1, 2, 'Consumidor retira no balcao.', '', 0, 'JOSE DA SILVA', '11144477735');
insert into pro (procod, prodes, proref)
  select 300 + g, 'ARTIGO ' || lpad(g::text, 3, '0') || ' DE LINHA', 'REF' || g from generate_series(1, 90) g;
insert into est (estprocod, estempparcod) select 300 + g, 1 from generate_series(1, 90) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select 300 + g, 300 + g, 'FARDO 6UN', 'P', 300 + g, 1, 300 + g from generate_series(1, 90) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfcarcod, nfpvcod, nfdtemi, nfpesobruto,
                nfvlpro, nfvl, nfvol, nfplpgcod) values
  (61, 1, 100, 6101, '1', 510, 'AB', 1600, 8101, '2026-03-09 10:00', 27, 270, 256.5, 3, 1),
  (62, 1, 100, 6102, '1', 510, 'AB', 1600, 8101, '2026-03-09 10:30', 28, 280, 266, 3, 1),
  (63, 1, 100, 6103, '1', 510, 'AB', 1601, 8102, '2026-03-09 11:00', 40, 400, 400, 4, 1),
  (64, 1, 100, 6104, '1', 510, 'AB', 1601, 8102, '2026-03-09 11:30', 41, 410, 410, 4, 1),
  (65, 1, 100, 6105, '1', 520, 'AB', 1602, 8102, '2026-03-09 12:00', 90, 900, 900, 12, 1),
  (66, 1, 101, 6106, '1', 530, 'AB', 1603, 8103, '2026-03-09 12:30', 3, 30, 30, 1, 1),
  (67, 1, 101, 6107, '1', 510, 'AB', 1603, 8102, '2026-03-09 13:00', 2, 1500, 1500, 1, 1);
-- Items: prices of 10, sold at 9.50 on the first two invoices (a discount
-- of 0.50 an item).
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl, nfippcod, nfi_val_vendido,
                 nfivldesc, nfigtcod, nfiuvedes)
  select n.cod, 300 + g, 300 + g, 'FD', 1, 10, case when n.cod in (61, 62) then 9.5 else 10 end, n.ped,
         case when n.cod in (61, 62) then 9.5 else 10 end, case when n.cod in (61, 62) then 0.5 else 0 end, 1, 'FARDO 6UN'
    from (values (61, 27, 8101), (62, 28, 8101), (63, 40, 8102), (64, 41, 8102), (65, 90, 8102), (66, 3, 8103),
                 (67, 2, 8102)) n(cod, itens, ped)
    join generate_series(1, 90) g on g <= n.itens;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprnfcod) values
  (20, 1, 'CRC', 6107, '1', 101, 67), (21, 1, 'CRC', 6106, '1', 101, 66);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (20, 1, 1, 1, '2026-04-08', 1234.56, 'A'), (20, 1, 2, 1, '2026-05-08', 165.44, 'A'), (20, 1, 3, 1, '2026-06-08', 100, 'A'),
  (20, 1, 4, 1, '2026-07-08', 0, 'D'), (20, 1, 5, 1, '2026-07-08', 0, 'A'),
  (21, 1, 1, 2, '2026-03-19', 30, 'A');
)"))
    {
        FixaRelogio("2026-03-10 16:20:00-03");
    }

    QString ordenado(const QString &filtro) { return SQLRascunho(filtro) + " Order by nfcarcod,nfparcod,nfnum "; }
};

using Entrada = std::function<void(const QString &, const QString &, bool, bool)>;

TEST(LayoutsRascunho, EachLayoutAtItsPageBoundaryToAPortAndToTheFile)
{
    LayoutsRascunho r;
    const Entrada soltema = [](const QString &sql, const QString &destino, bool anuncia, bool) {
        RascunhoSoltema(sql, destino, anuncia);
    };
    struct Caso {
        const char *golden;
        Entrada entrada;
        const char *filtro;
        bool porta;
    } casos[] = {
        {"soltema_27_itens.txt", soltema, " and P_NFCOD = 61 ", false},
        {"soltema_28_itens.prn", soltema, " and P_NFCOD = 62 ", true},
        {"falquir_40_itens.prn", &RascunhoFalquir, " and P_NFCOD = 63 ", true},
        {"falquir_41_itens.txt", &RascunhoFalquir, " and P_NFCOD = 64 ", false},
        {"gundera_longa.txt", &RascunhoGundera, " and P_NFCOD in (65, 66) ", false},
        {"gundera_longa.prn", &RascunhoGundera, " and P_NFCOD in (65, 66) ", true},
        {"lay0002_consumidor.txt", &RascunhoLay0002, " and P_NFCOD = 66 ", false},
        {"lay0003_status.prn", &RascunhoLay0003, " and P_NFCOD in (66, 67) ", true},
        {"bormia_parcelas.txt", &RascunhoBormia, " and P_NFCOD = 67 ", false},
        {"quibera_parcelas.prn", &RascunhoQuibera, " and P_NFCOD = 67 ", true},
    };
    const QString porta = r.PortaArquivo("LPT1", r.desktop.filePath("lpt1.prn"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.golden);
        QFile::remove(r.NaMesa("Rascunho.txt"));
        c.entrada(r.ordenado(QString::fromLatin1(c.filtro)), c.porta ? porta : kv::DestinoArquivo, false, false);
        const QByteArray obtido = kv::test::LeArquivo(c.porta ? r.desktop.filePath("lpt1.prn") : r.NaMesa("Rascunho.txt"));
        kv::test::ComparaGolden(obtido, QString::fromLatin1(c.golden));
        // Set-up codes reach a printer only; FALQUIR's drafts go to a
        // printer set up beforehand.
        EXPECT_EQ(obtido.startsWith("\x1bx"), c.porta && QByteArray(c.golden).left(7) != "falquir");
    }

    const auto le = [&](const char *nome) { return kv::test::LeArquivo(kv::test::Fixture(QString::fromLatin1(nome))); };
    // SOLTEMA: 27 items on one page; 28 break after 26 with a rule and a form
    // feed, and the footer sums all 28 items.
    EXPECT_EQ(le("soltema_27_itens.txt").count("CONTROLE: 006101"), 1);
    const QByteArray soltema28 = le("soltema_28_itens.prn");
    EXPECT_EQ(soltema28.count("CONTROLE: 006102"), 2);
    EXPECT_TRUE(soltema28.contains(" " + QByteArray(129, '-') + "\r\n\x0c"));
    EXPECT_TRUE(soltema28.contains("SUB TOTAL: 280,00"));
    EXPECT_TRUE(soltema28.contains("DESCONTO: 14,00"));
    // FALQUIR: 40 on one page, 41 break; no form feed in the file.
    EXPECT_EQ(le("falquir_40_itens.prn").count('\x0c'), 1);  // the closing one
    const QByteArray falquir41 = le("falquir_41_itens.txt");
    EXPECT_EQ(falquir41.count("CONTROLE: 006104"), 2);
    EXPECT_EQ(falquir41.count('\x0c'), 0);
    EXPECT_TRUE(falquir41.contains("Avalista: MERCEARIA BETA - 11144477735  codigo: 101"));
    // GUNDERA: one header per invoice, a form feed and line end after the
    // 44 lines of its form and after every invoice, in the file too; each
    // later page holds that line end and 43 lines.
    const QByteArray gundera = le("gundera_longa.txt");
    EXPECT_EQ(gundera.count("CONTROLE: 006105"), 1);
    EXPECT_EQ(gundera.count("\x0c\r\n"), gundera.count('\x0c'));
    EXPECT_TRUE(gundera.endsWith("\x0c\r\n"));
    EXPECT_EQ(gundera.left(gundera.indexOf('\x0c')).count("\r\n"), 44);
    for (const QByteArray &pagina : gundera.split('\x0c'))
        EXPECT_LE(pagina.count("\r\n"), 44);
    EXPECT_FALSE(le("gundera_longa.prn").endsWith("\x0c\r\n\x0c"));
    // lay0002 names the consumer of the order, not the registered customer.
    const QByteArray lay0002 = le("lay0002_consumidor.txt");
    EXPECT_TRUE(lay0002.contains("\x1b" "2CLIENTE: JOSE DA SILVA\r\n"));
    EXPECT_TRUE(lay0002.contains("C.N.P.J./C.P.F.: 111.444.777-35\r\n"));
    EXPECT_FALSE(lay0002.contains("MERCEARIA BETA"));
    // lay0003 shows the status code itself; the others the kind digit.
    EXPECT_TRUE(le("lay0003_status.prn").contains("OPERACAO : BONIFICACAO GC"));
    EXPECT_TRUE(le("bormia_parcelas.txt").contains("OPERACAO : 2 VENDA DE MERCADORIA"));
    // An instalment of eight characters loses its bar; shorter ones keep it.
    const QByteArray quibera = le("quibera_parcelas.prn");
    EXPECT_TRUE(quibera.contains("20-1     08/04/2026 1.234,56 20-2     08/05/2026 165,44 |"));
    // BORMIA prints no price and the receipt names the current company.
    const QByteArray bormia = le("bormia_parcelas.txt");
    EXPECT_FALSE(bormia.contains("PR.UNIT"));
    EXPECT_TRUE(bormia.contains("Recebemos da DISTRIBUIDORA MODELO LTDA "));
}

// The largest figures of a distributor's invoice print whole on every draft
// layout, at their columns or continued under them on the next line: 150.000
// and 1.234.570 units, a unit value of 1.000.000,00, a fractional quantity
// (7,25 × 40,00 = 290,00) and long loading and order numbers. A figure that
// fills its column keeps a blank from its neighbours, never reading as one
// with them.
TEST(LayoutsRascunho, LargestFiguresPrintWholeOnEveryLayout)
{
    LayoutsRascunho r;
    r.tdb.exec(QStringLiteral(R"(
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvobsnf, pv_apelido, pvavalparcod,
                pvnomecliente, pvecfcpf) values (123456, 1, 100, 50, 1, 1, '', '', 0, '', '');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfcarcod, nfpvcod, nfdtemi, nfpesobruto,
                nfvlpro, nfvl, nfvol, nfplpgcod) values
  (68, 1, 100, 6108, '1', 510, 'AB', 12345678, 123456, '2026-03-09 14:00', 2, 3734860, 3734860, 1, 1);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprnfcod) values
  (22, 1, 'CRC', 6108, '1', 100, 68);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (22, 1, 1, 1, '2026-04-08', 1234567.89, 'A'), (22, 1, 2, 1, '2026-05-08', 2500292.11, 'A');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl, nfippcod, nfi_val_vendido,
                 nfivldesc, nfigtcod, nfiuvedes) values
  (68, 381, 381, 'FD', 150000, 10, 1500000, 123456, 10, 0, 1, 'FARDO 6UN'),
  (68, 382, 382, 'UN', 1234570, 1, 1234570, 123456, 1, 0, 1, 'FARDO 6UN'),
  (68, 383, 383, 'UN', 1, 1000000, 1000000, 123456, 1000000, 0, 1, 'FARDO 6UN'),
  (68, 384, 384, 'KG', 7.25, 40, 290, 123456, 40, 0, 1, 'FARDO 6UN'),
  (68, 385, 385, 'UN', 5, 100000, 500000, 123456, 100000, 0, 1, 'FARDO 6UN'),
  (68, 386, 386, 'UN', 1234, 1, 1234, 123456, 1, 0, 1, 'FARDO 6UN');
)"));
    const Entrada soltema = [](const QString &sql, const QString &destino, bool anuncia, bool) {
        RascunhoSoltema(sql, destino, anuncia);
    };
    struct Caso {
        const char *nome;
        Entrada entrada;
        bool precos;
    } casos[] = {
        {"lay0001", &RascunhoLay0001, true}, {"lay0002", &RascunhoLay0002, true},
        {"lay0003", &RascunhoLay0003, true}, {"quibera", &RascunhoQuibera, true},
        {"bormia", &RascunhoBormia, false},  {"falquir", &RascunhoFalquir, true},
        {"gundera", &RascunhoGundera, true}, {"soltema", soltema, true},
    };
    struct Item {
        QByteArray produto;
        QByteArray quantidade;
        QByteArray unitario;
        QByteArray total;
    };
    const Item itens[] = {
        {"ARTIGO 081", "150.000", "10,00", "1.500.000,00"},
        {"ARTIGO 082", "1.234.570", "1,00", "1.234.570,00"},
        {"ARTIGO 083", "1", "1.000.000,00", "1.000.000,00"},
        {"ARTIGO 084", "7,25", "40,00", "290,00"},
        // Figures as wide as the narrowest columns.
        {"ARTIGO 085", "5", "100.000,00", "500.000,00"},
        {"ARTIGO 086", "1.234", "1,00", "1.234,00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(r.NaMesa("Rascunho.txt"));
        c.entrada(r.ordenado(QStringLiteral(" and P_NFCOD = 68 ")), kv::DestinoArquivo, false, false);
        const QByteArray texto = kv::test::LeArquivo(r.NaMesa("Rascunho.txt"));
        ASSERT_FALSE(texto.isEmpty());
        EXPECT_FALSE(texto.contains('#'));
        if (texto.contains("CARREGAMENTO:")) {
            EXPECT_TRUE(texto.contains("CARREGAMENTO: 12345678"));
        }
        EXPECT_TRUE(texto.contains("123456"));
        EXPECT_TRUE(texto.contains("1.234.567,89") && texto.contains("2.500.292,11"));
        const QList<QByteArray> linhas = texto.split('\n');
        // A figure stands apart: no letter or digit touches it, so two
        // figures never read as one.
        const auto aparte = [](const QByteArray &linha, const QByteArray &figura) {
            const QRegularExpression r(QStringLiteral("(?<![0-9A-Za-z])%1(?![0-9A-Za-z])")
                                           .arg(QRegularExpression::escape(QString::fromLatin1(figura))));
            return r.match(QString::fromLatin1(linha)).hasMatch();
        };
        for (const Item &it : itens) {
            const auto l = std::find_if(linhas.begin(), linhas.end(), [&](const QByteArray &x) { return x.contains(it.produto); });
            ASSERT_NE(l, linhas.end()) << it.produto.constData();
            // The item's line and the one it may continue on; the quantity
            // begins one of them.
            const QByteArray seguinte = l + 1 != linhas.end() ? *(l + 1) : QByteArray();
            const QByteArray item = *l + '\n' + seguinte;
            // The quantity (with its decimals, if the layout prints them)
            // is the first word of one of them.
            const QRegularExpression quantidade(
                QStringLiteral("^%1(,[0-9]+)?$").arg(QRegularExpression::escape(QString::fromLatin1(it.quantidade))));
            const auto primeira = [](const QByteArray &x) { return QString::fromLatin1(x.trimmed().split(' ').first()); };
            EXPECT_TRUE(quantidade.match(primeira(*l)).hasMatch() || quantidade.match(primeira(seguinte)).hasMatch())
                << item.constData();
            if (c.precos) {
                EXPECT_TRUE(aparte(item, it.unitario)) << item.constData();
                EXPECT_TRUE(aparte(item, it.total)) << item.constData();
            }
        }
    }
}

// A page holds its count of item lines: an item whose figures continue on
// the next line takes two, so 40 items with three continued ones no longer
// fit FALQUIR's page of 40 and break after 39 lines, each item whole once.
TEST(LayoutsRascunho, ContinuedItemLinesCountOnThePage)
{
    LayoutsRascunho r;
    r.tdb.exec(QStringLiteral(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfcarcod, nfpvcod, nfdtemi, nfpesobruto,
                nfvlpro, nfvl, nfvol, nfplpgcod) values
  (69, 1, 100, 6109, '1', 510, 'AB', 1601, 8102, '2026-03-09 15:00', 40, 4870, 4870, 4, 1);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl, nfippcod, nfi_val_vendido,
                 nfivldesc, nfigtcod, nfiuvedes)
  select 69, 300 + g, 300 + g, 'FD', case when g in (1, 20, 39) then 150000 else 1 end,
         case when g in (1, 20, 39) then 0.01 else 10 end, case when g in (1, 20, 39) then 1500 else 10 end, 8102,
         case when g in (1, 20, 39) then 0.01 else 10 end, 0, 1, 'FARDO 6UN'
    from generate_series(1, 40) g;
)"));
    QFile::remove(r.NaMesa("Rascunho.txt"));
    RascunhoFalquir(r.ordenado(QStringLiteral(" and P_NFCOD = 69 ")), kv::DestinoArquivo, false, false);
    const QByteArray texto = kv::test::LeArquivo(r.NaMesa("Rascunho.txt"));
    ASSERT_EQ(texto.count("CONTROLE: 006109"), 2) << texto.constData();
    const QList<QByteArray> linhas = texto.split('\n');
    const auto indice = [&](const QByteArray &trecho) {
        return std::find_if(linhas.begin(), linhas.end(), [&](const QByteArray &x) { return x.contains(trecho); })
               - linhas.begin();
    };
    const qsizetype regra = indice(QByteArray(80, '-'));
    // Items 1 to 37 with the continuation lines of items 1 and 20: 39
    // lines; item 38 would be the 40th.
    EXPECT_EQ(regra - indice("ARTIGO 001"), 39);
    EXPECT_LT(indice("ARTIGO 037"), regra);
    EXPECT_GT(indice("ARTIGO 038"), regra);
    EXPECT_EQ(texto.count("150.000"), 3);
    for (int g = 1; g <= 40; ++g)
        EXPECT_EQ(texto.count(QStringLiteral("ARTIGO %1 ").arg(g, 3, 10, QLatin1Char('0')).toLatin1()), 1) << g;
    EXPECT_FALSE(texto.contains('#'));
}

TEST(LayoutsRascunho, ARouteStatementWithoutTheLayoutsColumnsFails)
{
    LayoutsRascunho r;
    const QString semLegado = QStringLiteral("select nfnum, nfserie, nfparcod, nfempparcod, nfopnfcod, nfdtemi from nf "
                                             "where nfcod = 63");
    EXPECT_THROW(RascunhoFalquir(semLegado, kv::DestinoArquivo, false, false), Exception);
}

} // namespace
