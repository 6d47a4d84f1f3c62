// Returning goods to a supplier: the loading map's reading and critique,
// the spread of each product over the supplier's entry lines still
// returnable, and the save of the return invoices in one transaction under
// the company lock, with two workstations returning the same lines.

#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "purchasing/returns/DevolucaoFornecedor.h"
#include "purchasing/tests/ApoioDevolucaoFornecedor.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

// Parses text written with a dot as the decimal separator.
Decimal dec(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

// Wraps product elements in a loading map numbered 4711. Its issue date of 15/06 is the one the
// critique header shows.
QByteArray mapa(const QByteArray &produtos)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MAPA><NUMCAR>4711</NUMCAR><DTSAIDA>16/06/2026</DTSAIDA>"
           "<DTEMISS>15/06/2026</DTEMISS>"
           + produtos + "</MAPA>";
}

QByteArray produto(const char *codigo, const char *nome, const char *qtde)
{
    // Quantities in the map are written with a comma, e.g. "7,5", which the reader returns as 7.5.
    return QByteArray("<PRODUTO><CODPROD>") + codigo + "</CODPROD><NOMEPROD>" + nome + "</NOMEPROD><QUANT>" + qtde
           + "</QUANT></PRODUTO>";
}

struct MapaDevolucao : ::testing::Test, kv::test::BancoDevolucaoFornecedor {
    // Products 1 and 2 get supplier codes 101 and 102, so maps can name them.
    MapaDevolucao()
    {
        // Supplier codes as the map carries them: numbers.
        tdb.exec("update fpe set fpecodproforn = '101' where fpeprocod = 1; update fpe set fpecodproforn = '102' where "
                 "fpeprocod = 2");
    }
};

TEST_F(MapaDevolucao, KnownProductsAreBoxedAndImportedWithTheirQuantities)
{
    const kv::MapaCarregamento m = kv::LeMapaCarregamento(
        mapa(produto("101", "ARROZ DO FORNECEDOR", "7,5") + produto("102", "FEIJAO", "2")), "mapa.xml", 10);
    // The map's number is kept, and two known codes give no critiques and two imported items.
    EXPECT_EQ(m.numero, "4711");
    EXPECT_EQ(m.criticas, 0);
    ASSERT_EQ(m.itens.size(), 2);
    EXPECT_EQ(m.itens[0].produto, 1);
    EXPECT_EQ(m.itens[0].qtde, dec("7.5"));
    EXPECT_EQ(m.itens[1].codFornecedor, "102");
    const QStringList linhas = m.critica.split('\n');
    // The critique opens with a rule of 126 '=' and a title "1-CARREGAMENTO: number-issue date",
    // followed by a border of 124 '=' between '+' signs.
    EXPECT_EQ(linhas[0], QString(126, '='));
    EXPECT_EQ(linhas[1], "1-CARREGAMENTO: 4711-15/06/2026");
    EXPECT_EQ(linhas[2], "+" + QString(124, '=') + "+");
    // Four columns of 12, 8, 55 and 47 joined by "|".
    EXPECT_EQ(linhas[3].size(), 125);
    EXPECT_EQ(linhas[3].section('|', 1, 1), "CÓD     ");
    // The map's own product row is marked Ok with its supplier code and name, and its last
    // 47-character column is blank in parts of 28, 8 and 9. The next row names the registered
    // product, code 1.
    EXPECT_EQ(linhas[5], "Ok          |101     |" + QString("ARROZ DO FORNECEDOR").leftJustified(55) + "|"
                             + QString(28, ' ') + "|" + QString(8, ' ') + "|" + QString(9, ' '));
    EXPECT_TRUE(linhas[6].startsWith("Kelvora     |1       |ARROZ "));
    EXPECT_EQ(linhas[7], "+" + QString(124, '-') + "+");
    EXPECT_EQ(linhas.last(), "NÚMERO DE CRÍTICAS ENCONTRADAS: 0");
}

TEST_F(MapaDevolucao, AnUnknownSupplierCodeIsCriticisedAndNothingIsImported)
{
    const kv::MapaCarregamento m =
        kv::LeMapaCarregamento(mapa(produto("101", "ARROZ", "1") + produto("999", "SEM CADASTRO", "1")), "mapa.xml", 10);
    // One unknown code counts as one critique and stops the whole import, so the known 101 is not
    // imported either.
    EXPECT_EQ(m.criticas, 1);
    EXPECT_TRUE(m.itens.isEmpty());
    // The unknown row shows 47 asterisks in place of the registered product's columns.
    EXPECT_TRUE(m.critica.contains("NAO CADASTR |999     |" + QString("SEM CADASTRO").leftJustified(55) + "|"
                                   + QString(47, '*')));
    EXPECT_TRUE(m.critica.endsWith("NÚMERO DE CRÍTICAS ENCONTRADAS: 1"));
}

TEST_F(MapaDevolucao, HostileOrOversizedFilesAreRefusedNamingTheFile)
{
    QByteArray muitos;
    // The loop adds one product more than MaximoProdutosMapa.
    for (int i = 0; i <= kv::MaximoProdutosMapa; ++i)
        muitos += produto("101", "ARROZ", "1");
    // An empty motive matches any message, so the dtd and enorme cases check only that the file is
    // named. The rest expect the wrong root, the malformed XML or the product count of 2000 to be
    // named.
    const struct {
        const char *nome;
        QByteArray conteudo;
        const char *motivo;
    } casos[] = {
        {"dtd", "<?xml version=\"1.0\"?><!DOCTYPE MAPA [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><MAPA>&x;</MAPA>",
         ""},
        {"raiz", "<NFE><NUMCAR>1</NUMCAR></NFE>", "MAPA"},
        {"quebrado", "<MAPA><NUMCAR>", "XML"},
        {"grande", mapa(muitos), "2000"},
        {"enorme", QByteArray(5 * 1024 * 1024, ' ') + mapa({}), ""},
    };
    for (const auto &c : casos) {
        try {
            kv::LeMapaCarregamento(c.conteudo, QStringLiteral("/tmp/%1.xml").arg(c.nome), 10);
            ADD_FAILURE() << c.nome << " was read";
        } catch (const Exception &e) {
            // Every refusal must quote the file's path.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\"/tmp/%1.xml\"").arg(c.nome))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.motivo)) << c.nome << ": " << e.Message().toStdString();
        }
    }
}

// Entries of Alimentos' rice (packaging 11): 99 of 01/04 wholly returned
// already, 100 of 01/05 and 101 of 01/06 with 5 each, and 102 of 15/05
// deleted.
struct DistribuicaoDevolucao : ::testing::Test, kv::test::BancoDevolucaoFornecedor {
    // Inserted out of date order, so the order of use must come from the dates. Entry 99 has 4 − 4
    // = 0 left, 101 has 5, 100 has 8 − 3 = 5, and 102 is excluded by status 'EX'. That leaves 10
    // returnable in all.
    DistribuicaoDevolucao()
    {
        entradaDevolvivel(99, 99, "2026-04-01");
        linhaEntrada(99, 1, 11, "4", "40");
        devolucaoAnterior(900, 99, 1, 11, "4");
        entradaDevolvivel(101, 101, "2026-06-01");
        linhaEntrada(101, 1, 11, "5", "50");
        entradaDevolvivel(100, 100, "2026-05-01");
        linhaEntrada(100, 1, 11, "8", "80");
        devolucaoAnterior(901, 100, 1, 11, "3");
        entradaDevolvivel(102, 102, "2026-05-15");
        linhaEntrada(102, 1, 11, "9", "90");
        tdb.exec("update nf set nfsta = 'EX' where nfcod = 102");
    }
};

TEST_F(DistribuicaoDevolucao, EachRequestTakesFromTheOldestEntriesFirst)
{
    // A request of 3 fits in entry 100 (01/05). A request of 7 takes 100's 5 and 2 of 101. A
    // request of 12 is capped at 5 + 5, and the 2 that are missing go nowhere.
    const struct {
        const char *pedido;
        QList<std::pair<int, const char *>> linhas;  // entry, quantity
        int notas;
    } casos[] = {
        {"3", {{100, "3"}}, 1},
        {"7", {{100, "5"}, {101, "2"}}, 2},
        {"12", {{100, "5"}, {101, "5"}}, 2},
    };
    for (const auto &c : casos) {
        kv::ItemCarregamento arroz;
        arroz.produto = 1;
        arroz.qtde = dec(c.pedido);
        // 10, 20 and 50 are the values the save's data below carries as company, supplier and
        // operation.
        const kv::DistribuicaoDevolucao d = kv::DistribuiDevolucao({arroz}, 10, 20, 50);
        ASSERT_EQ(d.linhas.size(), c.linhas.size()) << c.pedido;
        QList<int> notas;
        for (int i = 0; i < c.linhas.size(); ++i) {
            EXPECT_EQ(d.linhas[i].entrada, c.linhas[i].first) << c.pedido;
            EXPECT_EQ(d.linhas[i].qtdeDevol, dec(c.linhas[i].second)) << c.pedido;
            notas << c.linhas[i].first;
        }
        QList<int> cabecalho;
        for (const kv::NotaEntradaUsada &n : d.notas)
            cabecalho << n.nfcod;
        // The used entries' header list follows the same order as the lines.
        EXPECT_EQ(cabecalho, notas) << c.pedido;
        ASSERT_EQ(d.carregamento.size(), 1);
        // Everything returnable, also what the request did not need.
        EXPECT_EQ(d.carregamento[0].disponivel, dec("10")) << c.pedido;
        EXPECT_EQ(d.carregamento[0].notas, c.notas) << c.pedido;
    }
}

TEST_F(DistribuicaoDevolucao, TheCopyCarriesTheReturnCfopAndSalePackaging)
{
    kv::ItemCarregamento arroz;
    arroz.produto = 1;
    arroz.qtde = dec("2");
    // A request of 2 comes wholly from entry 100.
    const kv::DistribuicaoDevolucao d = kv::DistribuiDevolucao({arroz}, 10, 20, 50);
    ASSERT_EQ(d.linhas.size(), 1);
    EXPECT_EQ(d.linhas[0].cfop, 5202);
    EXPECT_EQ(d.linhas[0].pEmbalagem, 11);
    // The entry line's quantity 8 and its value 80 are copied whole, not scaled to the 2 returned.
    EXPECT_EQ(d.linhas[0].qtdeEntrada, dec("8"));
    EXPECT_EQ(d.linhas[0].valores.value("nfivl"), dec("80"));
    EXPECT_TRUE(d.avisos.isEmpty());
}

TEST_F(DistribuicaoDevolucao, TheOperationsTaxGroupGivesTheReturnIcms)
{
    // Entry 100's rice line: 8 for 80.00.
    tdb.exec("insert into gt (gtcod, gtaliqicms, gtpercredbc, gtisento, gtcstcod) values (9, 12, 50, 'N', '020'), "
             "(10, 0, 0, 'S', '040'), (11, 0, 0, 'N', '')");
    // On the whole 80 of the line: group 9 halves the base to 40, and 12% of it is 4.8, with the
    // other 40 going to outros. With 3 on the stock row, the base of 24 matches 8 units at 3 with
    // no halving, 12% is 2.88, and 56 goes to outros. Group 10 puts all 80 in isento. Group 11
    // puts all 80 in outros and, with an empty CST, gives "000".
    const struct {
        int grupo;
        const char *pauta;
        const char *bc, *icms, *outros, *isento, *cst;
    } casos[] = {
        {9, "0", "40", "4.8", "40", "0", "020"},
        {9, "3", "24", "2.88", "56", "0", "020"},
        {10, "0", "0", "0", "0", "80", "040"},
        {11, "0", "0", "0", "80", "0", "000"},
    };
    for (const auto &c : casos) {
        // Each case points operation 50 at its tax group and sets product 1's value on est.
        tdb.exec(QStringLiteral("update opnf set opnfgtcode = %1 where opnfcod = 50; update est set estvlpautaicms = %2 "
                                "where estprocod = 1")
                     .arg(c.grupo)
                     .arg(QString::fromLatin1(c.pauta)));
        kv::ItemCarregamento arroz;
        arroz.produto = 1;
        arroz.qtde = dec("2");
        const kv::DistribuicaoDevolucao d = kv::DistribuiDevolucao({arroz}, 10, 20, 50);
        ASSERT_EQ(d.linhas.size(), 1);
        const auto &v = d.linhas[0].valores;
        EXPECT_EQ(v.value("nfibcicms"), dec(c.bc)) << c.grupo << "/" << c.pauta;
        EXPECT_EQ(v.value("nfivlicms"), dec(c.icms)) << c.grupo << "/" << c.pauta;
        EXPECT_EQ(v.value("nfivloutros"), dec(c.outros)) << c.grupo << "/" << c.pauta;
        EXPECT_EQ(v.value("nfivlisento"), dec(c.isento)) << c.grupo << "/" << c.pauta;
        EXPECT_EQ(d.linhas[0].cst, c.cst) << c.grupo;
    }
}

TEST_F(DistribuicaoDevolucao, AReturnWithoutCfopOrReturnSituationDropsTheProductWithItsMessage)
{
    kv::ItemCarregamento arroz;
    arroz.produto = 1;
    arroz.qtde = dec("2");
    // No CFOP on the operation and no reverse CFOP of 1102.
    tdb.exec("update opnf set opnfcfopcode = null, opnfcfopcodi = null where opnfcod = 50");
    kv::DistribuicaoDevolucao d = kv::DistribuiDevolucao({arroz}, 10, 20, 50);
    // The product is dropped from both the lines and the loading summary, and only the message
    // remains.
    EXPECT_TRUE(d.linhas.isEmpty());
    EXPECT_TRUE(d.carregamento.isEmpty());
    EXPECT_EQ(d.avisos, QStringList{"Não foi possível encontrar um CFOP reverso referente ao cfop: 1102"});

    // The reverse CFOP of the company and supplier serves.
    tdb.exec("insert into cfop_reverso (cfoprevempparcod, cfoprevforparcod, cfoprevcfopcod, cfoprevcfopcodreverso) "
             "values (10, 20, 5202, 1102)");
    d = kv::DistribuiDevolucao({arroz}, 10, 20, 50);
    ASSERT_EQ(d.linhas.size(), 1);
    EXPECT_EQ(d.linhas[0].cfop, 5202);

    // Without a return CST for PIS/COFINS code 50, the product is dropped again, this time with a
    // message naming it.
    tdb.exec("update cstpiscofins set cstpiscofins_cstdevol = null where cstpiscofins_cod = '50'");
    d = kv::DistribuiDevolucao({arroz}, 10, 20, 50);
    EXPECT_TRUE(d.linhas.isEmpty());
    EXPECT_EQ(d.avisos,
              QStringList{"O produto: ARROZ não possui uma CST Pis/Cofins de devolução referente ao CST: 50"});
}

// Entry 100 of 01/05: rice 10 for 100.00 (ICMS base 100, ICMS 18, IPI 5)
// and beans 4 for 40.00; entry 101 of 01/06: rice 6 for 66.00.
struct GravacaoDevolucaoFornecedor : ::testing::Test, kv::test::BancoDevolucaoFornecedor {
    GravacaoDevolucaoFornecedor()
    {
        // The extra arguments are the line's ICMS base, ICMS and IPI, as the fixture's comment
        // lists them.
        entradaDevolvivel(100, 100, "2026-05-01");
        linhaEntrada(100, 1, 11, "10", "100", "100", "18", "5");
        linhaEntrada(100, 2, 21, "4", "40", "40", "4.8");
        entradaDevolvivel(101, 101, "2026-06-01");
        linhaEntrada(101, 1, 11, "6", "66", "66", "11.88");
    }
    kv::DadosDevolucaoFornecedor dados(const char *arroz, const char *feijao, int operacao = 50)
    {
        kv::ItemCarregamento a, f;
        a.produto = 1;
        a.qtde = dec(arroz);
        f.produto = 2;
        f.qtde = dec(feijao);
        // The spread is made before the save, so a save can later find that the data behind it has
        // changed.
        const kv::DistribuicaoDevolucao d = kv::DistribuiDevolucao({a, f}, 10, 20, operacao);
        kv::DadosDevolucaoFornecedor r;
        r.empresa = 10;
        r.usuario = 101;
        r.fornecedor = 20;
        r.operacao = operacao;
        r.observacao = "DEVOLUCAO DE MERCADORIA";
        r.notas = d.notas;
        r.linhas = d.linhas;
        return r;
    }
    QString q(const char *sql) const { return tdb.scalar(QString::fromUtf8(sql)); }
    // A snapshot of invoices in 'FT', lines, nfe rows, stock movements (leaving out those whose
    // routine is 'TESTE') and el's elseq. An unchanged snapshot means a save left nothing behind.
    QString escrito() const
    {
        return tdb.scalar("select (select count(*) from nf where nfsta = 'FT') || ' ' || (select count(*) from nfi) || "
                          "' ' || (select count(*) from nfe) || ' ' || (select count(*) from estmv where estmvrotina is distinct from 'TESTE') || ' ' || (select "
                          "elseq from el)");
    }
};

TEST_F(GravacaoDevolucaoFornecedor, OneReturnInvoicePerEntryWithLinesNumberedAndValuesInProportion)
{
    // Rice 13 takes 10 from entry 100 and 3 from 101; beans 1 comes from 100. That makes one
    // return invoice per entry.
    const QList<kv::NotaDevolucaoGravada> g = kv::GravaDevolucaoFornecedor(dados("13", "1"));
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0].nfnum, 301);
    EXPECT_EQ(g[1].nfnum, 302);
    // Invoice 301 totals 100 + IPI 5 + 10 = 115. Invoice 302's 3 of 6 rice of 66.00 give 33.00.
    EXPECT_EQ(q("select string_agg(nfnum || '/' || nfserie || ' ' || nfsta || ' ' || nfdevolnfcod || ' ' || nfdevolnum "
                "|| ' ' || nfvl::numeric(10,2) || ' ' || nfvlpro::numeric(10,2) || ' ' || nfbcicms::numeric(10,2) || "
                "' ' || nfpesobruto::numeric(10,2), '; ' order by nfnum) from nf where nfopnfcod = 50"),
              // 10 rice (100.00 + IPI 5.00) and 1 beans (10.00); 3 rice of 101.
              "301/2 FT 100 100 115.00 110.00 110.00 310.00; 302/2 FT 101 101 33.00 33.00 33.00 93.00");
    // Lines numbered 1 to n in each return invoice; values of the entry
    // line in proportion to the quantity returned.
    EXPECT_EQ(q("select string_agg(nfinfnum || ':' || nfiseq || ' ' || nfiprocod || ' ' || nfiqtde::numeric(10,2) || ' "
                "' || nfivlunit::numeric(10,4) || ' ' || nfivl::numeric(10,2) || ' ' || nfibcicms::numeric(10,2) || ' ' "
                "|| nfivlicms::numeric(10,2) || ' ' || nficfopcod || ' ' || nficstpiscofinscod || ' ' || "
                "coalesce(nficstipicod, '-'), '; ' order by nfinfnum, nfiseq) from nfi join nf on nfcod = nfinfcod "
                "where nfopnfcod = 50"),
              "301:1 1 10.00 10.0000 100.00 100.00 18.00 5202 98 50; 301:2 2 1.00 10.0000 10.00 10.00 1.20 5202 98 50; "
              "302:1 1 3.00 11.0000 33.00 33.00 5.94 5202 98 50");
    // Each invoice gets an nfe row with no key or protocol yet.
    EXPECT_EQ(q("select string_agg(coalesce(nfechave, '') || '|' || coalesce(nfe_infprot_nprot, '') || '|' || "
                "nfenfnum, ' ' order by nfenfnum) from nfe"),
              "||301 ||302");
    // One exit movement per returned line, carrying the invoice's code.
    EXPECT_EQ(q("select string_agg(estmvprocod || ' ' || estmvnatcod || ' ' || estmvqtde::numeric(10,2) || ' ' || "
                "estmvdoccod, '; ' order by estmvdoccod, estmvprocod) from estmv where estmvrotina is distinct from 'TESTE'"),
              QStringLiteral("1 S 10.00 %1; 2 S 1.00 %1; 1 S 3.00 %2").arg(g[0].nfcod).arg(g[1].nfcod));
    EXPECT_EQ(q("select nfobs from nf where nfnum = 302 and nfopnfcod = 50"),
              "DEVOLUCAO DE MERCADORIA\r\nRetorno referente à Nota: 101  Serie:1  De : 01/06/2026");
}

TEST_F(GravacaoDevolucaoFornecedor, APartialQuantityScalesTheIcmsBase)
{
    // Returning 3 of entry 100's 10 rice gives a base of 100 × 3 / 10 = 30 and a value of 30.
    kv::GravaDevolucaoFornecedor(dados("3", "0"));
    EXPECT_EQ(q("select nfibcicms::numeric(10,2) || ' ' || nfivl::numeric(10,2) from nfi join nf on nfcod = nfinfcod "
                "where nfopnfcod = 50"),
              "30.00 30.00");
}

TEST_F(GravacaoDevolucaoFornecedor, RefusalsWriteNothing)
{
    const QString antes = escrito();
    // The same spread line listed twice must be refused, not returned twice.
    kv::DadosDevolucaoFornecedor repetida = dados("2", "0");
    repetida.linhas << repetida.linhas[0];
    const struct {
        const char *nome;
        kv::DadosDevolucaoFornecedor dados;
        QString mensagem;
    } casos[] = {
        {"sem layout", dados("2", "0", 51),
         "Não foi encontrado um layout para esta operação 51 - DEVOLUCAO SEM LAYOUT que esteja associado à "
         "empresa.\r\nContate o suporte técnico."},
        {"vazia", dados("0", "0"), "Informe os itens da nota fiscal importando o arquivo XML."},
        {"repetida", repetida,
         "O produto 1 - ARROZ aparece mais de uma vez na devolução da nota de entrada 100 série 1. Informe-o uma "
         "única vez."},
    };
    // Each refusal must leave the snapshot exactly as before.
    for (const auto &c : casos) {
        try {
            kv::GravaDevolucaoFornecedor(c.dados);
            ADD_FAILURE() << c.nome << " was saved";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.mensagem) << c.nome;
        }
        EXPECT_EQ(escrito(), antes) << c.nome;
    }
    // An entry deleted after the spread has nothing left to return.
    const kv::DadosDevolucaoFornecedor antesDaExclusao = dados("2", "0");
    // The entry is excluded after the spread was made, and the save refuses on its own check.
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 100");
    EXPECT_THROW(kv::GravaDevolucaoFornecedor(antesDaExclusao), Exception);
    EXPECT_EQ(escrito(), antes);
}

// The return by loading takes its stock by the rule of the return on
// screen: where the company forbids selling without stock, units all
// reserved by an order are not sent back; under an operation that takes
// blocked stock, the units of an entry still awaiting its update leave the
// blocked stock with the return.
TEST_F(GravacaoDevolucaoFornecedor, TheReturnByLoadingTakesFreeAndBlockedStockAsTheScreensReturnDoes)
{
    // The company forbids selling without stock. Operation 52 takes blocked stock and gets a
    // layout for company 10.
    tdb.exec("update conf set conftravaprodutosemestoque = 'S' where confempparcod = 10;"
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnfsit, opnfcfopcode, "
             "opnfcfopcodi, opnf_conta_id, opnfbloqest) values (52, 'DEVOLUCAO BLOQUEADA', 'S', 'DF', 'G', 'NF', 'A', "
             "5202, 6202, 2, 'S'); insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 52, 7)");
    // Reads stock, reserved and blocked quantities, plus the blocked quantity that
    // f_bloqueio_linhas reports for product 1.
    const auto figuras = [this] {
        return q("select concat_ws('/', trim_scale(estqtde), trim_scale(estqtderes), trim_scale(estqtdebloq), "
                 "(select trim_scale(coalesce(sum(qtde), 0)) from f_bloqueio_linhas(10, array[1]))) from est where "
                 "estempparcod = 10 and estprocod = 1");
    };
    // All 60 units of rice in stock reserved by an order: nothing is free.
    tdb.exec("select teste_estoque(10, 1, 'estqtde', 60), teste_estoque(10, 1, 'estqtderes', 60)");
    const QString antes = escrito();
    try {
        kv::GravaDevolucaoFornecedor(dados("10", "0"));
        ADD_FAILURE() << "reserved units were returned";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "O produto 1 - ARROZ não pode ser devolvido: A Quantidade a devolver deve ser menor ou "
                               "igual à Quantidade disponível em Estoque!\r\nQtde. Devol.:10,00\r\nQtde.       :0,00");
    }
    EXPECT_EQ(escrito(), antes);
    EXPECT_EQ(figuras(), "60/60/0/0");

    // Entry 100 awaits its update: its 60 units of rice are blocked.
    tdb.exec("select teste_estoque(10, 1, 'estqtderes', 0); update nf set nfsta = 'NA' where nfcod = 100;"
             "update opnf set opnf_nao_mov_est = 'N', opnfsta = 'G' where opnfcod = 1;"
             "select f_estoque_refaz(10, 'estqtdebloq', array[1, 2])");
    ASSERT_EQ(figuras(), "60/0/60/60");
    kv::GravaDevolucaoFornecedor(dados("10", "0", 52));
    EXPECT_EQ(figuras(), "0/0/0/0");
}

TEST_F(GravacaoDevolucaoFornecedor, AFailureInsideTheTransactionLeavesNothing)
{
    const QString antes = escrito();
    // The trigger fails on the nfe row of invoice 302, after invoice 301 has gone into the same
    // transaction.
    tdb.exec("create function falha() returns trigger language plpgsql as $$ begin raise exception 'nfe recusada pelo "
             "teste'; end $$; create trigger falha before insert on nfe for each row when (new.nfenfnum = 302) execute "
             "function falha()");
    EXPECT_THROW(kv::GravaDevolucaoFornecedor(dados("13", "1")), EDatabaseError);
    // 301 is gone too, and no transaction is left open.
    EXPECT_EQ(escrito(), antes);
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(GravacaoDevolucaoFornecedor, TheSecondOfTwoWorkstationsReturningTheLastQuantityIsRefused)
{
    // The spread is taken before workstation B writes, so it still sees 10 to return.
    const kv::DadosDevolucaoFornecedor nossa = dados("10", "0");
    // Workstation B returns the whole rice line of entry 100 under the same
    // lock and has not committed yet.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // The same lock key, company 10, that B takes here; our save then waits on it.
    estacaoB.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('devolucao de entrada'), 10)"));
    estacaoB.Execute(QStringLiteral(
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdevolnfcod) values (800, "
        "10, 20, 800, '2', 'FT', 50, 100); insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde) values (800, 1, "
        "11, 10)"));
    // Once our save is seen waiting on the lock, B commits and releases it. Our save then re-reads
    // and finds 0 left.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    QString mensagem;
    try {
        kv::GravaDevolucaoFornecedor(nossa);
    } catch (const Exception &e) {
        mensagem = e.Message();
    }
    // The thread is joined before the checks, so B's commit has finished.
    terminaB.join();
    EXPECT_EQ(mensagem, "O produto 1 - ARROZ da nota de entrada 100 série 1 tem apenas 0,00 a devolver e a devolução "
                        "pede 10,00. Outra devolução foi gravada: importe os itens novamente.");
    // Only B's invoice for entry 100 exists. There is no stock movement from ours, and el's elseq
    // stays at 300.
    EXPECT_EQ(q("select count(*) || ' ' || sum(nfiqtde)::numeric(10,2) from nf join nfi on nfinfcod = nfcod where "
                "nfdevolnfcod = 100"),
              "1 10.00");
    EXPECT_EQ(q("select count(*) from estmv where estmvrotina is distinct from 'TESTE'"), "0");
    EXPECT_EQ(q("select elseq from el"), "300");
}

} // namespace
