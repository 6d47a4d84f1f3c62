// The register of entries or exits by CFOP: the rows per CFOP and rate, the
// invoices left out, the species bound as a parameter, and the form run as
// a user runs it.
#include "fiscal/books/LivroCFOP.h"
#include "fiscal/books/TFormLFListaCFOP.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/books/tests/ApoioLivros.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

using kv::fiscal::LinhaCFOP;
using kv::fiscal::LivroCFOP;
using kv::fiscal::OpcoesLivroCFOP;

namespace {

// March 2024 of company 1, written through the newer column family: two
// exits with items of 5102 at 17 % and 12 % and one of 1102, a deleted, an
// 'XX' and an adjustment exit, an exit posted after the period, an entry,
// and an exit of another species.
struct LivroCFOPBanco : ::testing::Test, kv::test::BancoDeTela {
    // The fixture redirects the desktop folder, the settings folder and the open and printer hooks
    // for each test's lifetime. Files written with DestinoArquivo therefore land in a temporary
    // folder, and each "open" is recorded in abertos.
    kv::test::MesaLivros mesa;

    LivroCFOPBanco()
    {
        CodigoEmpresa = 1;
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (9101, 'SAO PAULO', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values "
                 "(1, 'KELVORA DISTRIBUIDORA', '12345678000195', '110042490114', 9101), "
                 "(20, 'MERCADO A', '11111111000111', '111111111111', 9101)");
        tdb.exec("insert into emp (empparcod) values (1)");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(10, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), (11, 1, 'COMPRA', 'CO', 'E', 'NF', 'C'), "
                 "(12, 1, 'AJUSTE', 'AJ', 'S', 'NF', 'GC'), (13, 1, 'VENDA CUPOM', 'VE', 'S', 'CF', 'GC')");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, nfcadhorario) "
                 "values "
                 "(301, 1, 20, 1, '1', 10, 'NO', '2024-03-01', '2024-03-01 00:00:00'), "
                 "(302, 1, 20, 2, '1', 10, 'NO', '2024-03-10', '2024-03-10 10:00:00'), "
                 "(303, 1, 20, 3, '1', 10, 'EX', '2024-03-11', '2024-03-11 10:00:00'), "
                 "(304, 1, 20, 4, '1', 10, 'XX', '2024-03-11', '2024-03-11 10:00:00'), "
                 "(305, 1, 20, 5, '1', 12, 'NO', '2024-03-12', '2024-03-12 10:00:00'), "
                 "(306, 1, 20, 6, '1', 10, 'NO', '2024-03-31', '2024-03-31 23:59:00'), "
                 "(307, 1, 20, 7, '1', 10, 'NO', '2024-04-01', '2024-04-01 00:00:01'), "
                 "(308, 1, 20, 8, '1', 11, 'NO', '2024-03-15', '2024-03-15 10:00:00'), "
                 "(309, 1, 20, 9, '1', 13, 'NO', '2024-03-15', '2024-03-15 10:00:00')");
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nfialiqicms, nfiqtde, nfivl, nfibcicms, "
                 "nfivlipi, nfivlisento, nfivloutros, nfivlicmsst, nfivldesprat, nfivdescrat, nfivdescnrat, nfivlfrete, "
                 "nfivlseguro) values "
                 "(301, 601, 1, 5102, 17, 1, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(301, 602, 1, 5102, 12, 1, 50, 50, 5, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(302, 601, 1, 5102, 17, 1, 200, 200, 0, 0, 2, 1, 4, 3, 0.5, 10, 0.25), "
                 "(302, 603, 1, 5102, 12, 1, 20, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0), "
                 "(303, 601, 1, 5102, 17, 1, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(304, 601, 1, 5102, 17, 1, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(305, 601, 1, 5102, 17, 1, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(306, 601, 1, 1102, 17, 1, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(307, 601, 1, 5102, 17, 1, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(308, 601, 1, 1102, 18, 1, 40, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(309, 601, 1, 5102, 17, 1, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        // The server clock is pinned at 2 April 2024; the form test expects both dates to start on
        // that day.
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
    }
    ~LivroCFOPBanco() override
    {
        // Only the form test creates the form; in the other tests the global is null and deleting
        // it does nothing.
        delete FormLFListaCFOP;
        // The session company and the screen registry are reset so that the next test starts from
        // a clean state.
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }

    static OpcoesLivroCFOP Marco(bool saidas, const QString &especie = QStringLiteral("NF"))
    {
        // The fields are company, start, end, species and exits flag, in that order; Marco always
        // covers March 2024 of company 1.
        return {1, QDate(2024, 3, 1), QDate(2024, 3, 31), especie, saidas};
    }
};

QString Linha(const LinhaCFOP &l)
{
    // The rate is printed with 2 decimals and each amount with 4, so a row reads "5102 17.00
    // 311.7500 300.0000 51.0000 0.0000 17.2500".
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(l.cfop)
        .arg(l.aliquota.toString(2), l.contabil.toString(4), l.base.toString(4), l.imposto.toString(4),
             l.isentas.toString(4), l.outras.toString(4));
}

} // namespace

TEST_F(LivroCFOPBanco, ItemsAreSummedPerCfopAndRateInAscendingOrder)
{
    QStringList linhas;
    // 5102 at 12 % is built as follows: the accounting value is 75 = 50 + the 5 of IPI + the
    // exempt 20, and the IPI also lands in "other". Invoice 306, posted at 23:59 on 31 March, is
    // included. Left out are the EX and XX invoices, the adjustment, the one posted on 1 April and
    // the CF one.
    for (const LinhaCFOP &l : LivroCFOP::Resumo(Marco(true)))
        linhas << Linha(l);
    // 5102 at 17 %: 100 + (200 + 4 + 1 + 10 + 0.25 - 3 - 0.5); the expenses,
    // withheld tax, freight and insurance count in "other" too.
    EXPECT_EQ(linhas, (QStringList{
                          "1102 17.00 10.0000 10.0000 1.7000 0.0000 0.0000",
                          "5102 12.00 75.0000 50.0000 6.0000 20.0000 5.0000",
                          "5102 17.00 311.7500 300.0000 51.0000 0.0000 17.2500",
                      }));
    // Entries: only the purchase.
    linhas.clear();
    for (const LinhaCFOP &l : LivroCFOP::Resumo(Marco(false)))
        linhas << Linha(l);
    // Only invoice 308 enters; the tax is 40 × 18 % = 7.2.
    EXPECT_EQ(linhas, QStringList{"1102 18.00 40.0000 40.0000 7.2000 0.0000 0.0000"});
}

TEST_F(LivroCFOPBanco, TheSpeciesIsAValueNeverPartOfTheStatement)
{
    // None of these species matches an invoice. Text spliced into the statement would instead
    // widen the match or break the query, so an empty result shows the species is bound as a
    // value.
    for (const char *especie : {"XY", "' or '1'='1", "NF' --"}) {
        SCOPED_TRACE(especie);
        EXPECT_TRUE(LivroCFOP::Resumo(Marco(true, QString::fromLatin1(especie))).isEmpty());
    }
    // CF matches only invoice 309, which gives one row of 5102 at 17 %.
    EXPECT_EQ(LivroCFOP::Resumo(Marco(true, QStringLiteral("CF"))).size(), 1);
}

TEST_F(LivroCFOPBanco, TheExitsBookEqualsItsGoldenFile)
{
    LivroCFOP livro(Marco(true));
    // The file name carries the period as dd-MM-yyyy, and page 1 is the first folio number.
    livro.Escreve(kv::DestinoArquivo, 1);
    const QString arquivo = mesa.NaMesa("LFListaCFOP01-03-2024ate31-03-2024.txt");
    EXPECT_EQ(livro.CaminhoArquivo(), arquivo);
    const QByteArray texto = mesa.Le(arquivo);
    kv::test::ComparaGoldenLivro(texto, "LFListaCFOP-saidas.txt");
    const QList<QByteArray> l = texto.split('\n');
    ASSERT_GE(l.size(), 14);
    // Heading rows, the column row and the body in the widths of the page map.
    EXPECT_EQ(l[0], QByteArray(122, '-') + '\r');
    EXPECT_EQ(l[1].mid(0, 1) + l[1].mid(121, 2), "||\r");
    EXPECT_EQ(l[1].mid(1, 120).trimmed(), "REGISTRO  DE  SAIDAS  POR  CFOP");
    EXPECT_EQ(l[2], "| " + QByteArray("KELVORA DISTRIBUIDORA").leftJustified(119, ' ') + "|\r");
    EXPECT_EQ(l[3].mid(2, 51).trimmed(), "INSCRICAO ESTADUAL : 110042490114");
    // The CNPJ is formatted from the stored digits 12345678000195.
    EXPECT_EQ(l[3].mid(53, 68).trimmed(), "C.N.P.J. 12.345.678/0001-95");
    EXPECT_EQ(l[4].mid(2, 51).trimmed(), "Folha : 000001");
    EXPECT_EQ(l[4].mid(53, 68).trimmed(), "Mes ou periodo/Ano : 01/03/2024 a 31/03/2024");
    EXPECT_TRUE(l[6].contains("|   IMP.DEBITADO    |"));
    // Amounts use comma decimals and are right-aligned within each fixed column.
    EXPECT_EQ(l[8], "|   1102   |   17,00 |             10,00 |             10,00 |              1,70 |"
                    "              0,00 |              0,00 |\r");
    EXPECT_EQ(l[9].left(21), "|   5102   |   12,00 ");
    EXPECT_EQ(l[10].left(41), "|   5102   |   17,00 |            311,75 ");
    EXPECT_EQ(l[11], "|" + QByteArray(120, '-') + "|\r");
    // Each total is the column sum: 10 + 75 + 311,75 = 396,75; 10 + 50 + 300 = 360; 1,70 + 6 + 51
    // = 58,70; 0 + 5 + 17,25 = 22,25.
    EXPECT_EQ(l[12], "|      TOTAL :       |            396,75 |            360,00 |             58,70 |"
                     "             20,00 |             22,25 |\r");
    EXPECT_EQ(l[13], QByteArray(122, '=') + '\r');
    // The text ends with a line break, so the split leaves an empty last part.
    EXPECT_TRUE(l[14].isEmpty());
}

TEST_F(LivroCFOPBanco, AnEntriesBookWithNoInvoicesHasAZeroTotal)
{
    // No invoice falls in May 2024, so the book has no body rows.
    LivroCFOP({1, QDate(2024, 5, 1), QDate(2024, 5, 31), QStringLiteral("NF"), false}).Escreve(kv::DestinoArquivo, 1);
    const QList<QByteArray> l = mesa.Le(mesa.NaMesa("LFListaCFOP01-05-2024ate31-05-2024.txt")).split('\n');
    // Without body rows the file is two parts shorter than the March one.
    ASSERT_EQ(l.size(), 12);
    EXPECT_EQ(l[1].mid(1, 120).trimmed(), "REGISTRO  DE  ENTRADAS  POR  CFOP");
    EXPECT_TRUE(l[6].contains("|   IMP.DEBITADO    |"));
    // The total row follows at once and shows all five amounts at zero.
    EXPECT_EQ(l[9].count("              0,00 |"), 5);
}

TEST_F(LivroCFOPBanco, TheFormChecksThePeriodAndWritesTheDesktopFile)
{
    kv::RegistraTelasFiscais();
    // Once the fiscal screens are registered, opening by class name creates the form and sets the
    // FormLFListaCFOP global.
    kv::MostraTela(QStringLiteral("TFormLFListaCFOP"));
    TFormLFListaCFOP *f = FormLFListaCFOP;
    ASSERT_NE(f, nullptr);
    kv::test::showActive(f);
    // Both dates start at the server's day.
    EXPECT_EQ(f->Dti->Date(), QDate(2024, 4, 2));
    EXPECT_EQ(f->Dtf->Date(), QDate(2024, 4, 2));
    // Index 1 of RadioGroup1 is the destination that writes the desktop file and opens it, as the
    // checks on abertos below show.
    f->RadioGroup1->SetItemIndex(1);
    f->Dti->SetDate(QDate(2024, 3, 31));
    f->Dtf->SetDate(QDate(2024, 3, 1));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // With the start after the end, the message box is the only effect: nothing is opened and
        // no file is written.
        f->tbGerar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.endsWith("A data de início está posterior a data de fim do período."));
        EXPECT_EQ(script.shown()[0].flags, 4);
    }
    EXPECT_TRUE(mesa.abertos.isEmpty());
    EXPECT_FALSE(QFile::exists(mesa.NaMesa("LFListaCFOP31-03-2024ate01-03-2024.txt")));

    f->Dti->SetDate(QDate(2024, 3, 1));
    f->Dtf->SetDate(QDate(2024, 3, 31));
    f->EditEspecie->SetText(QStringLiteral("NF"));
    // Index 1 of RGNatureza gives the exits book, as the 5102 row at 17 % with 311,75 checked
    // below shows.
    f->RGNatureza->SetItemIndex(1);
    // The page text becomes the folio, zero-padded to six digits: "Folha : 000012".
    f->EditPagina->SetText(QStringLiteral("12"));
    f->tbGerar->Click();
    const QString arquivo = mesa.NaMesa("LFListaCFOP01-03-2024ate31-03-2024.txt");
    ASSERT_EQ(mesa.abertos.size(), 1);
    // The written file is handed to the open hook exactly once.
    EXPECT_EQ(mesa.abertos[0].toLocalFile(), arquivo);
    EXPECT_TRUE(mesa.Le(arquivo).contains("Folha : 000012"));
    EXPECT_TRUE(mesa.Le(arquivo).contains("|   5102   |   17,00 |            311,75 "));
}
