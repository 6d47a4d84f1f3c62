// Every book whose rows carry amounts: the total printed under the rows is
// the sum of the rows as printed, cent by cent, also where each row holds
// fractions of a cent that print as less than they add up to.
#include "fiscal/books/LivroCFOP.h"
#include "fiscal/books/LivroInventario.h"
#include "fiscal/books/LivroItemCFOP.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/books/tests/ApoioLivros.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Company 1 in March 2024: one sale to customer 20 with three items of CFOP
// 5102 whose ICMS (at 10, 11 and 12 %, special rate 10 %) is 0,004 to
// 0,0048 each, one unit of each of products 501 to 503, of which two were
// bought: one unit of each in stock, valued at 1,005.
struct TotaisLivros : ::testing::Test, kv::test::BancoDeTela {
    kv::test::MesaLivros mesa;

    TotaisLivros()
    {
        CodigoEmpresa = 1;
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (9101, 'SAO PAULO', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values "
                 "(1, 'KELVORA DISTRIBUIDORA', '12345678000195', '110042490114', 9101), "
                 "(20, 'MERCADO A', '11111111000111', '1', 9101)");
        tdb.exec("insert into emp (empparcod) values (1)");
        tdb.exec("insert into cli (cliparcod, climuncodent) values (20, 9101)");
        tdb.exec("insert into seg (segcod, segdes) values (1, 'ARROZ')");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'BOA')");
        tdb.exec("insert into sseg (ssegcod, ssegdes) values (1, '5KG')");
        tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod, prossegcod, prounem) "
                 "select g, 'P', 1, 1, 1, 'UN' from generate_series(501, 503) g");
        tdb.exec("insert into est (estprocod, estempparcod, estcustoreal) select g, 1, 1.005 from generate_series(501, 503) g");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(10, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), (11, 1, 'COMPRA', 'CO', 'E', 'NF', 'C')");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, nfcadhorario) "
                 "values (1, 1, 20, 1, '1', 10, 'NO', '2024-03-10', '2024-03-10 10:00:00'), "
                 "(2, 1, 20, 2, '1', 11, 'NO', '2024-03-05', '2024-03-05 10:00:00')");
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nfiitem, nfiqtde, nfiuvemult, nfivl, "
                 "nfibcicms, nfialiqicms, nfialiqtare) values "
                 "(1, 501, 1, 5102, 'A', 1, 1, 0.04, 0.04, 10, 10), (1, 502, 1, 5102, 'B', 1, 1, 0.04, 0.04, 11, 10), "
                 "(1, 503, 1, 5102, 'C', 1, 1, 0.04, 0.04, 12, 10), "
                 "(2, 501, 1, 1102, '', 2, 1, 2, 2, 0, 0), (2, 502, 1, 1102, '', 2, 1, 2, 2, 0, 0), "
                 "(2, 503, 1, 1102, '', 2, 1, 2, 2, 0, 0)");
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
    }
    ~TotaisLivros() override { CodigoEmpresa = 0; }
};

// The amount at the end of a cell ("  1.000,12   " or "TOTAL GERAL ....  3,02 ").
kv::Decimal Quantia(const QByteArray &celula)
{
    QString t = QString::fromLatin1(celula).trimmed().split(QLatin1Char(' ')).last();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return kv::Decimal::fromString(t);
}

} // namespace

TEST_F(TotaisLivros, EveryBookTotalIsTheSumOfItsPrintedRows)
{
    const QDate inicio(2024, 3, 1), fim(2024, 3, 31);
    const QString periodo = QStringLiteral("01-03-2024ate31-03-2024.txt");
    struct Caso {
        const char *livro;
        std::function<void()> escreve;
        QString arquivo;
        QByteArray linha;        // what starts a row
        QByteArray total;        // what the total row contains
        QList<int> colunas;      // the amounts of a row, cells split at '|'
        QList<int> colunasTotal; // the same amounts in the total row
        QStringList esperado;    // the totals as printed
    };
    const QList<Caso> casos{
        {"exits by CFOP",
         [&] { kv::fiscal::LivroCFOP({1, inicio, fim, QStringLiteral("NF"), true}).Escreve(kv::DestinoArquivo, 1); },
         QStringLiteral("LFListaCFOP") + periodo, "|   5102   |", "TOTAL :", {3, 4, 5, 6, 7}, {2, 3, 4, 5, 6},
         {"0.12", "0.12", "0.00", "0.00", "0.00"}},
        {"exits by item and CFOP",
         [&] {
             kv::fiscal::LivroItemCFOP(kv::fiscal::LivroItem::Saidas, {1, inicio, fim, QStringLiteral("NF")})
                 .Escreve(kv::DestinoArquivo, 1);
         },
         QStringLiteral("LFListaCFOP") + periodo, "|       03/2024        |", "TOTAL :", {4, 5}, {2, 3},
         {"0.12", "0.00"}},
        {"REA by item and CFOP",
         [&] {
             kv::fiscal::LivroItemCFOP(kv::fiscal::LivroItem::REA, {1, inicio, fim, QStringLiteral("NF")})
                 .Escreve(kv::DestinoArquivo, 1);
         },
         QStringLiteral("LF_REA_") + periodo, "|       03/2024        |", "TOTAL : ", {4, 5}, {2, 3}, {"0.12", "0.00"}},
        {"inventory with credit",
         [&] { kv::fiscal::LivroInventario(1, fim, false).Escreve(kv::DestinoArquivo, 1); },
         QStringLiteral("LFInventario31-03-2024.txt"), " |       50", "TOTAL GERAL", {6}, {1}, {"3.00"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.livro);
        c.escreve();
        const QList<QByteArray> linhas = mesa.Le(mesa.NaMesa(c.arquivo)).split('\n');
        QList<kv::Decimal> soma(c.colunas.size());
        QStringList total;
        int rows = 0;
        for (const QByteArray &l : linhas) {
            const QList<QByteArray> celulas = l.split('|');
            if (l.startsWith(c.linha)) {
                ++rows;
                for (int i = 0; i < c.colunas.size(); ++i)
                    soma[i] += Quantia(celulas.value(c.colunas[i]));
            } else if (l.contains(c.total)) {
                for (const int k : c.colunasTotal)
                    total << Quantia(celulas.value(k)).toString(2);
            }
        }
        EXPECT_EQ(rows, 3);
        QStringList somados;
        for (const kv::Decimal &s : soma)
            somados << s.toString(2);
        EXPECT_EQ(total, somados);
        EXPECT_EQ(total, c.esperado);
    }
}

TEST_F(TotaisLivros, TheInventoryValuesByTheCompanysOwnLastPurchaseUpToTheDateAndKeepsItsWidth)
{
    // Product 501: five units bought by the company at 0 % (one sold);
    // another company's purchase at 4 % and the company's own purchase at
    // 12 % posted after the stock date come first in the table.
    tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values "
             "(2, 'FILIAL', '22222222000122', '2', 9101)");
    tdb.exec("insert into emp (empparcod) values (2)");
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, nfcadhorario) "
             "values (3, 2, 20, 3, '1', 11, 'NO', '2024-03-01', '2024-03-01 10:00:00'), "
             "(4, 1, 20, 4, '1', 11, 'NO', '2024-04-15', '2024-04-15 10:00:00')");
    tdb.exec("delete from nfi where nfinfcod = 2");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nfiqtde, nfiuvemult, nfivl, nfialiqicms) "
             "values (3, 501, 1, 1102, 1, 1, 1, 4), (4, 501, 1, 1102, 1, 1, 1, 12), (2, 501, 1, 1102, 5, 1, 5, 0)");
    // A description longer than its column.
    tdb.exec(QStringLiteral("update seg set segdes = '%1'").arg(QString(70, QLatin1Char('X'))));

    const QList<kv::fiscal::ProdutoInventario> p = kv::fiscal::LivroInventario::Produtos(1, QDate(2024, 3, 31));
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].unitario.toString(4), "1.0050");

    kv::fiscal::LivroInventario(1, QDate(2024, 3, 31), false).Escreve(kv::DestinoArquivo, 1);
    const QList<QByteArray> linhas = mesa.Le(mesa.NaMesa(QStringLiteral("LFInventario31-03-2024.txt"))).split('\n');
    ASSERT_GE(linhas.size(), 12);
    // The margin, 131 characters and CR on the product's row as on the rules.
    const QByteArray &produto = linhas[10];
    EXPECT_TRUE(produto.startsWith(" |       501 | XXXX")) << produto.constData();
    EXPECT_EQ(produto.size(), 133) << produto.constData();
}
