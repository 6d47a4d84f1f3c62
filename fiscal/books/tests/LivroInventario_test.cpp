// The inventory register with credit and the listing of ICMS refund values:
// stock counted in whole units from the invoices up to the stock date,
// valued net of a purchase's rate, and the refund values per product.
#include "fiscal/books/LivroInventario.h"
#include "fiscal/books/TFormLFRegInvCredito.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/books/tests/ApoioLivros.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

using kv::fiscal::ProdutoInventario;
using kv::fiscal::LivroInventario;
using kv::fiscal::LivroRessarcimento;

namespace {

// Company 1 with products 501 to 505 (stock date 31/03/2024) and 42 to 46
// (refund values).
struct LivroInventarioBanco : ::testing::Test, kv::test::BancoDeTela {
    // The fixture redirects the desktop, settings and hooks per test, so written books and "opens"
    // stay in temporary folders and lists.
    kv::test::MesaLivros mesa;

    LivroInventarioBanco()
    {
        CodigoEmpresa = 1;
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (9101, 'SAO PAULO', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values "
                 "(1, 'KELVORA DISTRIBUIDORA', '12345678000195', '110042490114', 9101), "
                 "(20, 'FORNECEDOR', '11111111000111', '1', 9101)");
        tdb.exec("insert into emp (empparcod) values (1)");
        tdb.exec("insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO'), (3, 'MILHO'), (4, 'OLEO'), "
                 "(5, 'SAL'), (6, '" + QString(70, QLatin1Char('X')) + "')");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'BOA')");
        tdb.exec("insert into sseg (ssegcod, ssegdes) values (1, '5KG')");
        tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod, prossegcod, prounem) values "
                 "(501, 'A', 1, 1, 1, 'UN'), (502, 'B', 2, 1, 1, 'UN'), (503, 'C', 3, 1, 1, 'UN'), "
                 "(504, 'D', 4, 1, 1, 'CX'), (505, 'E', 5, 1, 1, 'UN'), "
                 "(42, 'R', 6, 1, 1, 'UN'), (43, 'R', 1, 1, 1, 'UN'), (44, 'R', 1, 1, 1, 'UN'), "
                 "(45, 'R', 1, 1, 1, 'UN'), (46, 'R', 2, 1, 1, 'UN')");
        // The refund values cover positive, null, zero and negative values; only 42 (1234.5) and
        // 46 (2.5) are above zero. estcustoreal is the cost that the inventory values stock at.
        tdb.exec("insert into est (estprocod, estempparcod, estcustoreal, estvressarc) values "
                 "(501, 1, 10, null), (502, 1, 10, null), (503, 1, 10, null), (504, 1, 5, null), (505, 1, 3, null), "
                 "(42, 1, 1, 1234.5), (43, 1, 1, null), (44, 1, 1, 0), (45, 1, 1, -1), (46, 1, 1, 2.5)");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(10, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), (11, 1, 'COMPRA', 'CO', 'E', 'NF', 'C'), "
                 "(12, 1, 'DEVOLUCAO', 'DC', 'E', 'NF', 'C'), (13, 1, 'AJUSTE', 'AJ', 'E', 'NF', 'C'), "
                 "(14, 1, 'SIMPLES', 'RE', 'E', 'NF', 'N')");
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
    }
    ~LivroInventarioBanco() override
    {
        delete FormLFRegInvCredito;
        delete FormListaValorRessarc;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }

    // The number equals the code, the status defaults to "NO", and lancamento is the posting time
    // compared against the stock date.
    void nota(int cod, int operacao, const char *lancamento, const char *sta = "NO")
    {
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
                                "nfcadhorario) values (%1, 1, 20, %1, '1', %2, '%3', '%4')")
                     .arg(cod)
                     .arg(operacao)
                     .arg(QLatin1String(sta), QLatin1String(lancamento)));
    }
    // Quantity, multiplier and rate are put into the statement text as given, so they must be
    // valid SQL numbers such as "2.6".
    void item(int nota, int produto, const char *qtde, const char *mult, const char *aliq)
    {
        tdb.exec(QStringLiteral("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nfialiqicms) "
                                "values (%1, %2, 1, %3, %4, %5)")
                     .arg(nota)
                     .arg(produto)
                     .arg(QLatin1String(qtde), QLatin1String(mult), QLatin1String(aliq)));
    }
    // By 31/03/2024, 504 holds 2 × 2 = 4 boxes and 505 holds 1. The 7 units of 505 posted at
    // 00:00:01 on the stock date are left out. So are the adjustment, the operation with status
    // 'N' and the EX invoice.
    void movimento()
    {
        nota(1, 11, "2024-03-01 10:00:00");  // purchases
        item(1, 501, "2.6", "1", "18");
        item(1, 502, "10", "1", "18");
        item(1, 503, "3", "1", "18");
        nota(2, 10, "2024-03-10 10:00:00");  // sales
        item(2, 501, "1.4", "1", "0");
        item(2, 502, "10", "1", "0");
        item(2, 503, "5", "1", "0");
        nota(3, 12, "2024-03-05 10:00:00");  // a return: stock, but no purchase rate
        item(3, 504, "2", "2", "12");
        item(3, 505, "1", "1", "12");
        nota(4, 12, "2024-03-31 00:00:01");  // posted on the stock date after midnight
        item(4, 505, "7", "1", "12");
        nota(5, 13, "2024-03-05 10:00:00");  // adjustments never count
        item(5, 505, "50", "1", "12");
        nota(6, 14, "2024-03-05 10:00:00");  // an operation neither 'C' nor 'GC'
        item(6, 505, "50", "1", "12");
        nota(7, 11, "2024-03-05 10:00:00", "EX");
        item(7, 502, "50", "1", "12");
    }
};

} // namespace

TEST_F(LivroInventarioBanco, StockIsCountedInWholeUnitsAndValuedNetOfThePurchaseRate)
{
    movimento();
    QStringList linhas;
    // 501 is valued at 10 × (1 − 0,18) = 8,20. 504 and 505 entered only through returns, which
    // carry no purchase rate, so they keep their full costs of 5 and 3.
    for (const ProdutoInventario &l : LivroInventario::Produtos(1, QDate(2024, 3, 31)))
        linhas << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(l.produto)
                      .arg(l.unidade, l.quantidade.toString(2), l.unitario.toString(4), l.total.toString(4));
    // 2,6 in and 1,4 out are 3 - 1 = 2; 10 - 10 and 3 - 5 are left out.
    EXPECT_EQ(linhas, (QStringList{"501 UN 2.00 8.2000 16.4000", "504 CX 4.00 5.0000 20.0000",
                                   "505 UN 1.00 3.0000 3.0000"}));
}

TEST_F(LivroInventarioBanco, TheInventoryEqualsItsGoldenFileAndTheTotalIsTheSameWithoutLines)
{
    movimento();
    // The third argument false prints the product lines. The folio starts at 3, and the file is
    // named after the stock date.
    LivroInventario(1, QDate(2024, 3, 31), false).Escreve(kv::DestinoArquivo, 3);
    const QString arquivo = mesa.NaMesa("LFInventario31-03-2024.txt");
    const QByteArray texto = mesa.Le(arquivo);
    kv::test::ComparaGoldenLivro(texto, "LFInventario.txt");
    const QList<QByteArray> l = texto.split('\n');
    ASSERT_EQ(l.size(), 17);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(l[i].startsWith(' ')) << i;
        // The margin, 131 characters and CR; the registration and page rows
        // keep the narrower widths of their fields.
        if (i != 3 && i != 4)
            EXPECT_EQ(l[i].size(), 133) << i;
    }
    // The folio comes from the page number 3.
    EXPECT_EQ(l[4].mid(1, 61), "| Folha : 000003" + QByteArray(37, ' ') + "Estoques");
    // The description is built from segment, brand and sub-segment ("ARROZ BOA 5KG"), not from the
    // product's own text 'A'.
    EXPECT_EQ(l[10], " |       501 | ARROZ BOA 5KG" + QByteArray(44, ' ') + "| UN |            2,00 |          8,20 |"
                     "             16,40 |\r");
    // 16,40 + 20,00 + 3,00 = 39,40.
    EXPECT_EQ(l[14], " |" + QByteArray(66 - 11, ' ') + "TOTAL GERAL " + QByteArray(24, '.')
                         + QByteArray(37 - 5, ' ') + "39,40 |\r");

    // true leaves out the product lines, so the file is three parts shorter and its total row
    // matches the full book's.
    LivroInventario(1, QDate(2024, 3, 31), true).Escreve(kv::DestinoArquivo, 1);
    const QList<QByteArray> t = mesa.Le(arquivo).split('\n');
    ASSERT_EQ(t.size(), 14);
    EXPECT_EQ(t[11], l[14]);
}

TEST_F(LivroInventarioBanco, TheRefundListingShowsPositiveValuesUnlessAllAreAsked)
{
    struct Caso {
        bool todos;
        QList<int> produtos;
    } casos[] = {{false, {42, 46}}, {true, {42, 43, 44, 45, 46, 501, 502, 503, 504, 505}}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.todos);
        QList<int> produtos;
        for (const auto &l : LivroRessarcimento::Produtos(1, c.todos))
            produtos << l.produto;
        EXPECT_EQ(produtos, c.produtos);
    }
    LivroRessarcimento(1, false).Escreve(kv::DestinoArquivo, 1);
    const QByteArray texto = mesa.Le(mesa.NaMesa("ValoresDeRessarcimento.txt"));
    kv::test::ComparaGoldenLivro(texto, "ValoresDeRessarcimento.txt");
    const QList<QByteArray> l = texto.split('\n');
    ASSERT_EQ(l.size(), 15);
    // The date is the server's day from the pinned clock.
    EXPECT_EQ(l[4].mid(53, 81).trimmed(), "Data : 02/04/2024");
    // 000042 and four blanks; the description cut to 69 characters.
    EXPECT_EQ(l[8], "|000042    |" + QByteArray(69, 'X') + "|" + QByteArray(13, ' ') + "1.234,50 |"
                        + QByteArray(29, ' ') + "|\r");
    // The separator between products follows the four column widths 10, 69, 22 and 29; 1234.5
    // above prints as 1.234,50.
    EXPECT_EQ(l[9], "|" + QByteArray(10, '-') + "|" + QByteArray(69, '-') + "|" + QByteArray(22, '-') + "|"
                        + QByteArray(29, '-') + "|\r");
    // Product 46 is described from segment FEIJAO, brand BOA and sub-segment 5KG.
    EXPECT_TRUE(l[10].startsWith("|000046    |FEIJAO BOA 5KG"));
    // The listing closes with a centred end marker.
    EXPECT_EQ(l[12].mid(1, 133).trimmed(), "-    Fim    -");
}

TEST_F(LivroInventarioBanco, TheFormsRunAsTheMenuOpensThem)
{
    movimento();
    kv::RegistraTelasFiscais();
    kv::MostraTela(QStringLiteral("TFormLFRegInvCredito"));
    ASSERT_NE(FormLFRegInvCredito, nullptr);
    kv::test::showActive(FormLFRegInvCredito);
    // The stock date starts at the server's day.
    EXPECT_EQ(FormLFRegInvCredito->Dti->Date(), QDate(2024, 4, 2));
    EXPECT_EQ(FormLFRegInvCredito->tbGerar->Caption(), "&Imprimir");
    FormLFRegInvCredito->Dti->SetDate(QDate(2024, 3, 31));
    // Checked, the book prints totals only, which the 39,40 check below still finds.
    FormLFRegInvCredito->CheckTotal->SetChecked(true);
    // Index 1 writes the desktop file and opens it.
    FormLFRegInvCredito->RadioGroup1->SetItemIndex(1);
    FormLFRegInvCredito->tbGerar->Click();
    kv::MostraTela(QStringLiteral("TFormListaValorRessarc"));
    ASSERT_NE(FormListaValorRessarc, nullptr);
    // With everything asked for, product 43 with a null value is listed too.
    FormListaValorRessarc->CheckTodos->SetChecked(true);
    FormListaValorRessarc->RadioGroup1->SetItemIndex(1);
    FormListaValorRessarc->tbGerar->Click();
    // Each form opens its file once, in the order they were run.
    ASSERT_EQ(mesa.abertos.size(), 2);
    EXPECT_EQ(mesa.abertos[0].toLocalFile(), mesa.NaMesa("LFInventario31-03-2024.txt"));
    EXPECT_TRUE(mesa.Le(mesa.abertos[0].toLocalFile()).contains("39,40 |"));
    EXPECT_EQ(mesa.abertos[1].toLocalFile(), mesa.NaMesa("ValoresDeRessarcimento.txt"));
    EXPECT_TRUE(mesa.Le(mesa.abertos[1].toLocalFile()).contains("|000043    |"));
}
