#include "stock/ListagemProdutos.h"

#include "core/SaidaImpressao.h"
#include "stock/TFormListPro.h"
#include "stock/tests/ApoioContagem.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Street A: rice 100 (an address and a description past their columns) and
// beans 200, which two suppliers sell; street B: corn 300; street C: sixty
// products of supplier 600, more than a page holds; no address: oil 500.
// Salt 400 has no sub-segment and is not listed.
struct ListagensProdutos : ::testing::Test, kv::test::BancoContagem {
    ListagensProdutos()
    {
        tdb.exec(R"(
            insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO CARIOCA TIPO UM SELECIONADO ESPECIAL');
            insert into sseg (ssegcod, ssegdes) values (1, 'PACOTE'), (2, 'FARDO DE TRINTA QUILOS');
            update pro set prosegcod = 1, prossegcod = 1, prounem = 'PC' where procod in (100, 300, 500);
            update pro set prosegcod = 2, prossegcod = 2, prounem = 'FARDO' where procod = 200;
            update pro set prosegcod = 1, prossegcod = null where procod = 400;
            update est set estend = 'A01-PRATELEIRA-7' where estprocod = 100 and estempparcod = 10;
            update est set estend = 'A02' where estprocod = 200 and estempparcod = 10;
            update est set estend = 'B01' where estprocod = 300 and estempparcod = 10;
            update est set estend = 'C' where estprocod = 400 and estempparcod = 10;
            insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo) values (10, 200, 700, 'A');
            insert into pro (procod, prodes, promarcascod, prosegcod, prossegcod, prounem)
              select 1000 + n, 'ITEM', 1, 1, 1, 'UN' from generate_series(0, 59) n;
            insert into est (estprocod, estempparcod, estqtde, estend)
              select 1000 + n, 10, 0, 'C' || lpad(n::text, 3, '0') from generate_series(0, 59) n;
            insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo)
              select 10, 1000 + n, 600, 'P' from generate_series(0, 59) n;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
    }
};

TEST_F(ListagensProdutos, TheListingEqualsItsGoldenFileAndKeepsThePagesOfThePrintedForm)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("listagem.txt");
    {
        kv::SaidaImpressao saida(kv::DestinoArquivo, arquivo);
        saida.Abre();
        kv::ImprimeListagemProdutos(saida, {"EMPRESA DEZ COMERCIO DE ALIMENTOS E BEBIDAS LTDA", "05/01/2026", "14:30:00", "ana"},
                                    kv::ItensListagemProdutos(10));
        saida.Fecha();
    }
    QFile gerado(arquivo);
    ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
    const QByteArray bytes = gerado.readAll();
    QFile esperado(kv::test::sourceDir() + "/stock/tests/fixtures/ListagemProdutosEndereco.txt");
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, esperado.readAll());

    // The set-up codes first, then one page per street and supplier, street
    // C's sixty products on two pages, and the closing rule.
    ASSERT_TRUE(bytes.startsWith(QByteArray("\x1bx\0\x1bP\x1b\x12\x1b" "2", 9)));
    const QList<QByteArray> paginas = bytes.mid(9).split('\f');
    ASSERT_EQ(paginas.size(), 6);
    const char *ruas[] = {"A", "A", "B", "C", "C", ""};
    const char *fornecedores[] = {"600 FORNECEDOR A", "700 FORNECEDOR B", "600 FORNECEDOR A", "600 FORNECEDOR A",
                                  "600 FORNECEDOR A", "700 FORNECEDOR B"};
    const int itens[] = {2, 1, 1, 54, 6, 1};
    for (int p = 0; p < 6; ++p) {
        const QList<QByteArray> linhas = paginas[p].split('\n');
        SCOPED_TRACE(p);
        // The name, longer than its 45 columns, stays whole.
        EXPECT_EQ(linhas[0], QByteArray("\x1bP") + "EMPRESA DEZ COMERCIO DE ALIMENTOS E BEBIDAS LTDA" + "   Pagina: 000"
                                 + QByteArray::number(p + 1) + " Emissao: 05/01/2026\r");
        EXPECT_EQ(linhas[5], QByteArray("Rua : ") + ruas[p] + "\r");
        EXPECT_EQ(linhas[8], QByteArray("Fornecedor : ") + fornecedores[p] + "\r");
        int conta = 0;
        for (const QByteArray &l : linhas)
            conta += l.endsWith("_______\r");
        EXPECT_EQ(conta, itens[p]);
        // Every line ends in CR LF; no page passes 66 lines.
        EXPECT_LE(linhas.size() - 1, 66);
    }
    EXPECT_EQ(paginas[3].count('\n'), 66);
    // Address, description and unit cut to their columns.
    EXPECT_TRUE(paginas[0].contains("\r\nA01-PRATELARROZ MARCA UM PACOTE                             000000100 PC "
                                    "_______\r\nA02       FEIJAO CARIOCA TIPO UM SELECIONADO ESPECIAL MARCA 000000200 "
                                    "FAR_______\r\n"));
    EXPECT_TRUE(paginas[5].endsWith(QByteArray(143, '=') + "\r\n"));
    EXPECT_FALSE(bytes.contains("000000400"));
}

// The printed lines of a page: the form feed's page between two feeds, each
// text line as many printed lines as its printing characters fill 80
// columns (the printer's set-up code takes none).
int linhasImpressas(const QByteArray &pagina)
{
    int linhas = 0;
    const QList<QByteArray> textos = pagina.split('\n');
    for (int i = 0; i + 1 < textos.size(); ++i) {
        QByteArray t = textos[i];
        t.replace("\x1bP", "");
        t.replace("\r", "");
        linhas += std::max<qsizetype>(1, (t.size() + 79) / 80);
    }
    return linhas;
}

// One street and supplier whose last page the items fill to its 66 lines,
// with the closing rule of 143 columns (two printed lines) still to come,
// and lists a line shorter and a line longer: every page keeps to its form,
// and the rule closes the last one.
TEST_F(ListagensProdutos, TheClosingRuleIsCountedOnTheLastPage)
{
    for (const int quantos : {53, 54, 55, 108}) {
        SCOPED_TRACE(quantos);
        QList<kv::ItemListagemPro> itens;
        for (int n = 0; n < quantos; ++n)
            itens.append({QStringLiteral("C%1").arg(n, 3, 10, QLatin1Char('0')), 600, QStringLiteral("FORNECEDOR A"),
                          1000 + n, QStringLiteral("ITEM"), QStringLiteral("UN")});
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath("listagem.txt");
        {
            kv::SaidaImpressao saida(kv::DestinoArquivo, arquivo);
            saida.Abre();
            kv::ImprimeListagemProdutos(saida, {"EMPRESA DEZ", "05/01/2026", "14:30:00", "ana"}, itens);
            saida.Fecha();
        }
        QFile gerado(arquivo);
        ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
        const QByteArray bytes = gerado.readAll();
        const QList<QByteArray> paginas = bytes.mid(9).split('\f');
        int conta = 0;
        for (const QByteArray &p : paginas) {
            EXPECT_LE(linhasImpressas(p), 66) << p.left(80).constData();
            conta += p.count("_______\r");
        }
        EXPECT_EQ(conta, quantos);
        EXPECT_TRUE(paginas.last().endsWith("_______\r\n" + QByteArray(143, '=') + "\r\n"));
    }
}

} // namespace
