// The exits register and the REA by item and CFOP: the order of months,
// CFOPs and items, the returns of purchases left out, the customer returns
// of the credit section, totals that add the rows as printed, and
// the credit heading never starting at the foot of a page.
#include "fiscal/books/LivroItemCFOP.h"
#include "fiscal/books/TFormLFRegItem.h"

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

using kv::fiscal::LinhaItem;
using kv::fiscal::LivroItem;
using kv::fiscal::LivroItemCFOP;
using kv::fiscal::OpcoesLivroItem;
using kv::fiscal::SecaoItem;

namespace {

// Company 1 in March 2024 (posting dates); customer 20 placed by its
// delivery municipality, partner 21 (no customer) by its own, partner 22
// without a municipality. Products 601 to 699 have a row in `est`, 700 none.
struct LivroItemBanco : ::testing::Test, kv::test::BancoDeTela {
    kv::test::MesaLivros mesa;

    LivroItemBanco()
    {
        CodigoEmpresa = 1;
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (9101, 'SAO PAULO', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values "
                 "(1, 'KELVORA DISTRIBUIDORA', '12345678000195', '110042490114', 9101), "
                 "(20, 'MERCADO A', '11111111000111', '1', null), (21, 'FORNECEDOR', '22222222000122', '2', 9101), "
                 "(22, 'SEM MUNICIPIO', '33333333000133', '3', null)");
        tdb.exec("insert into emp (empparcod) values (1)");
        tdb.exec("insert into cli (cliparcod, climuncodent) values (20, 9101)");
        tdb.exec("insert into est (estprocod, estempparcod) select g, 1 from generate_series(601, 699) g");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(10, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), (11, 1, 'DEVOLUCAO CLIENTE', 'DC', 'E', 'NF', 'C'), "
                 "(12, 1, 'AJUSTE', 'AJ', 'S', 'NF', 'GC'), (13, 1, 'DEVOLUCAO FORNECEDOR', 'DF', 'S', 'NF', 'GC'), "
                 "(14, 1, 'COMPRA', 'CO', 'E', 'NF', 'C')");
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
    }
    ~LivroItemBanco() override
    {
        delete FormLFRegItem;
        delete FormLFREA;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }

    // An invoice of March's postings issued on `emissao`.
    void nota(int cod, int parceiro, int operacao, const char *emissao, const char *sta = "NO")
    {
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, "
                                "nfcadhorario) values (%1, 1, %2, %1, '1', %3, '%4', '%5', '2024-03-15 10:00:00')")
                     .arg(cod)
                     .arg(parceiro)
                     .arg(operacao)
                     .arg(QLatin1String(sta), QLatin1String(emissao)));
    }
    // An item: value and ICMS base `valor`, special rate `tare`.
    void item(int nota, int produto, int cfop, const char *item, const char *valor, const char *tare)
    {
        tdb.exec(QStringLiteral("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nfiitem, nfiqtde, nfivl, "
                                "nfibcicms, nfialiqicms, nfialiqtare) values (%1, %2, 1, %3, '%4', 1, %5, %5, 17, %6)")
                     .arg(nota)
                     .arg(produto)
                     .arg(cfop)
                     .arg(QLatin1String(item), QLatin1String(valor), QLatin1String(tare)));
    }
    static OpcoesLivroItem Marco() { return {1, QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("NF")}; }

    static QStringList Chaves(const QList<LinhaItem> &linhas)
    {
        QStringList r;
        for (const LinhaItem &l : linhas)
            r << QStringLiteral("%1/%2 %3 %4 %5 %6")
                     .arg(l.mes)
                     .arg(l.ano)
                     .arg(l.cfop)
                     .arg(l.item, l.base.toString(4), l.icms.toString(4));
        return r;
    }
};

} // namespace

TEST_F(LivroItemBanco, RowsGoByMonthCfopAndItemAndLeaveOutWhatTheBooksDoNotCount)
{
    nota(1, 20, 10, "2024-03-10");
    item(1, 601, 5405, "01", "10", "10");
    item(1, 602, 5102, "9", "20", "10");
    item(1, 603, 5102, "10", "30", "10");
    item(1, 604, 5202, "01", "99", "10");  // a return of a purchase: never counted
    item(1, 605, 5102, "10", "5", "10");   // adds to 03/2024 5102 "10"
    nota(2, 21, 10, "2024-02-20");
    item(2, 601, 5102, "01", "40", "12");
    nota(3, 20, 10, "2023-12-28");
    item(3, 601, 5102, "01", "50", "12");
    item(3, 700, 5102, "02", "60", "12");  // no per-company row: left out of the REA only
    nota(4, 22, 10, "2024-03-10");       // partner without a municipality
    item(4, 601, 5102, "01", "70", "12");
    nota(5, 20, 12, "2024-03-10");       // adjustment
    item(5, 601, 5102, "01", "80", "12");
    nota(6, 20, 13, "2024-03-10");       // return to a supplier: an exit of the register, not of the REA
    item(6, 601, 5102, "03", "90", "12");
    nota(7, 20, 10, "2024-03-10", "EX");
    item(7, 601, 5102, "01", "95", "12");

    EXPECT_EQ(Chaves(LivroItemCFOP::Resumo(SecaoItem::Saidas, Marco())),
              (QStringList{"12/2023 5102 01 50.0000 6.0000", "12/2023 5102 02 60.0000 7.2000",
                           "2/2024 5102 01 40.0000 4.8000", "3/2024 5102 03 90.0000 10.8000",
                           "3/2024 5102 10 35.0000 3.5000", "3/2024 5102 9 20.0000 2.0000",
                           "3/2024 5405 01 10.0000 1.0000"}));
    EXPECT_EQ(Chaves(LivroItemCFOP::Resumo(SecaoItem::Debito, Marco())),
              (QStringList{"12/2023 5102 01 50.0000 6.0000", "2/2024 5102 01 40.0000 4.8000",
                           "3/2024 5102 10 35.0000 3.5000", "3/2024 5102 9 20.0000 2.0000",
                           "3/2024 5405 01 10.0000 1.0000"}));
    EXPECT_TRUE(LivroItemCFOP::Resumo(SecaoItem::Credito, Marco()).isEmpty());
}

TEST_F(LivroItemBanco, ACustomerReturnLowersTheReaNetAndTotalsAddTheRowsAsPrinted)
{
    nota(1, 20, 10, "2024-03-10");
    item(1, 601, 5102, "01", "1000", "17");
    // Three rows whose ICMS is 0,004 each.
    item(1, 602, 5102, "A", "0.04", "10");
    item(1, 603, 5102, "B", "0.04", "10");
    item(1, 604, 5102, "C", "0.04", "10");
    nota(2, 20, 11, "2024-03-12");
    item(2, 601, 1202, "01", "100", "17");
    nota(3, 21, 14, "2024-03-12");  // a purchase: in no section
    item(3, 601, 1102, "01", "500", "17");

    LivroItemCFOP(LivroItem::REA, Marco()).Escreve(kv::DestinoArquivo, 1);
    const QByteArray rea = mesa.Le(mesa.NaMesa("LF_REA_01-03-2024ate31-03-2024.txt"));
    kv::test::ComparaGoldenLivro(rea, "LF_REA.txt");
    const QList<QByteArray> l = rea.split('\n');
    const auto linhaDe = [&](const QByteArray &inicio) {
        for (const QByteArray &x : l)
            if (x.contains(inicio))
                return x;
        return QByteArray("<none>");
    };
    EXPECT_EQ(l[1].mid(1, 120).trimmed(), "REA - POR  ITEM  E  POR  CFOP");
    EXPECT_EQ(l[7].mid(1, 120).trimmed(), "D E B I T O");
    EXPECT_EQ(linhaDe("|       03/2024        |       5102        |       A       |"),
              "|       03/2024        |       5102        |       A       |                       0,04   |"
              "                       0,00   |\r");
    EXPECT_EQ(linhaDe("Debito : ").mid(59), "|                   1.000,12   |                     170,00   |\r");
    EXPECT_EQ(linhaDe("C R E D I T O").mid(1, 120).trimmed(), "C R E D I T O");
    EXPECT_EQ(linhaDe("Credito : ").mid(59), "|                     100,00   |                      17,00   |\r");
    EXPECT_EQ(linhaDe("TOTAL : ").mid(59), "|                     900,12   |                     153,00   |\r");
    EXPECT_TRUE(l[l.size() - 2].startsWith(QByteArray(122, '=')));

    // The exits register adds its rows as printed too: 170,00 and three
    // rows of 0,00 make 170,00, not the 170,01 of the amounts as read.
    LivroItemCFOP(LivroItem::Saidas, Marco()).Escreve(kv::DestinoArquivo, 1);
    const QByteArray saidas = mesa.Le(mesa.NaMesa("LFListaCFOP01-03-2024ate31-03-2024.txt"));
    EXPECT_FALSE(saidas.contains("C R E D I T O"));
    EXPECT_TRUE(saidas.contains("|                   1.000,12   |                     170,00   |\r\n"));
    EXPECT_TRUE(saidas.contains("ICMS (Tare)"));
}

TEST_F(LivroItemBanco, TheCreditHeadingNeverStartsInTheLastLinesOfAPage)
{
    // Page 1: 11 heading lines, the debit rows and the 2-line debit block.
    struct Caso {
        int linhasDebito;
        bool paginaNova;
    } casos[] = {{63, true}, {62, false}};  // 76 and 75 lines before the credit heading
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linhasDebito);
        tdb.exec("delete from nfi; delete from nf");
        nota(1, 20, 10, "2024-03-10");
        for (int i = 0; i < c.linhasDebito; ++i)
            item(1, 601 + i, 5102, QByteArray::number(100 + i).constData(), "1", "10");
        LivroItemCFOP(LivroItem::REA, Marco()).Escreve(kv::DestinoArquivo, 1);
        const QByteArray texto = mesa.Le(mesa.NaMesa("LF_REA_01-03-2024ate31-03-2024.txt"));
        const qsizetype fim = texto.indexOf(QByteArray(135, '-'));
        EXPECT_EQ(texto.count("D E B I T O"), 1);
        if (c.paginaNova) {
            ASSERT_GT(fim, 0);
            EXPECT_EQ(texto.count("C R E D I T O"), 1);
            EXPECT_GT(texto.indexOf("C R E D I T O"), fim);
            EXPECT_TRUE(texto.contains("Folha : 000002"));
        } else {
            // The heading fits (80 lines); the credit block then goes to
            // page 2, whose heading names the section again.
            ASSERT_GT(fim, 0);
            EXPECT_EQ(texto.count("C R E D I T O"), 2);
            EXPECT_LT(texto.indexOf("C R E D I T O"), fim);
            EXPECT_GT(texto.indexOf("Credito : "), fim);
        }
    }
}

TEST_F(LivroItemBanco, TheExitsFormWritesTheFileOfTheBookByCfop)
{
    nota(1, 20, 10, "2024-03-10");
    item(1, 601, 5102, "01", "10", "10");
    // A book by CFOP of the same period, written first, is overwritten.
    const QString arquivo = mesa.NaMesa("LFListaCFOP01-03-2024ate31-03-2024.txt");
    {
        QFile antes(arquivo);
        ASSERT_TRUE(antes.open(QIODevice::WriteOnly));
        antes.write(QByteArray(20000, 'x'));
    }
    kv::RegistraTelasFiscais();
    kv::MostraTela(QStringLiteral("TFormLFRegItem"));
    ASSERT_NE(FormLFRegItem, nullptr);
    kv::test::showActive(FormLFRegItem);
    FormLFRegItem->Dti->SetDate(QDate(2024, 3, 1));
    FormLFRegItem->Dtf->SetDate(QDate(2024, 3, 31));
    FormLFRegItem->EditEspecie->SetText(QStringLiteral("NF"));
    FormLFRegItem->RadioGroup1->SetItemIndex(1);
    FormLFRegItem->tbGerar->Click();
    kv::MostraTela(QStringLiteral("TFormLFREA"));
    ASSERT_NE(FormLFREA, nullptr);
    EXPECT_EQ(FormLFREA->EditEspecie->Text(), "NF");
    ASSERT_EQ(mesa.abertos.size(), 1);
    EXPECT_EQ(mesa.abertos[0].toLocalFile(), arquivo);
    const QByteArray texto = mesa.Le(arquivo);
    EXPECT_TRUE(texto.startsWith(QByteArray(122, '-') + "\r\n"));
    EXPECT_TRUE(texto.contains("REGISTRO  DE  SAIDAS  POR  ITEM  E  POR  CFOP"));
    EXPECT_FALSE(texto.contains('x'));
}
