/*
 * Tests the confrontation in two layers. The rule tests build a book node and a database node that
 * start equal, change one field per case, and read the outcome through ConfrontaNotas or
 * ConfrontaNotasRTF. The database tests fill a test database through a fixture and write PRN book
 * files column by column. They check the byte-exact entry critique file on a redirected desktop,
 * and how entry and exit nodes are read from the database for a month. Each case builds fresh
 * ListaNos objects, so no node carries over between cases.
 */
#include "fiscal/confrontation/ConfrontoFiscal.h"

#include "ApoioLivro.h"

#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/util/Texto.h"
#include "tests/support/QtPrinters.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using kv::Decimal;
using kv::fiscal::ChaveConfronto;
using kv::fiscal::ConfrontoFiscal;
using kv::fiscal::Criticas;
using kv::fiscal::ListaNos;
using kv::fiscal::NoConfronto;
using kv::test::LinhaColunas;

namespace {

// Book and database nodes in the rule tests both come from here (series "1", partner 7, company 1,
// CFOP 1102, base 100, rate 18, ICMS 18), so a case's result depends only on its own adjustment.
NoConfronto No(int numero, const char *valor)
{
    NoConfronto n;
    n.numero = numero;
    n.serie = QStringLiteral("1");
    n.parceiro = 7;
    n.empresa = 1;
    n.cfop = 1102;
    n.valor = Decimal::fromString(QString::fromLatin1(valor));
    n.base = Decimal(100);
    n.aliquota = Decimal(18);
    n.icms = Decimal(18);
    return n;
}

// Where a book record and the database's ended up.
QString Resultado(const Criticas &c)
{
    // Missing records win over divergences. Each list's size is halved, so one unmatched record on
    // each side reads "faltam 1/1", which is what the cases expect.
    if (!c.faltamNoBanco.isEmpty() || !c.faltamNoArquivo.isEmpty())
        return QStringLiteral("faltam %1/%2").arg(c.faltamNoBanco.size() / 2).arg(c.faltamNoArquivo.size() / 2);
    return c.divergencias.isEmpty() ? QStringLiteral("iguais") : QStringLiteral("diverge");
}

TEST(ConfrontoComparacao, EntryAndPrnRules)
{
    const struct {
        const char *nome;
        std::function<void(NoConfronto &livro, NoConfronto &banco)> ajusta;
        const char *esperado;
    } casos[] = {
        {"values apart only past the second decimal", [](NoConfronto &l, NoConfronto &) {
             // Values are compared at two decimals: 100.004 becomes 100.00, which equals the
             // database's 100.
             l.valor = Decimal::fromString(u"100.004");
         }, "iguais"},
        {"rounded half to even they differ", [](NoConfronto &l, NoConfronto &) {
             // 100.006 becomes 100.01, which differs from 100.00.
             l.valor = Decimal::fromString(u"100.006");
         }, "diverge"},
        {"a hundredth apart", [](NoConfronto &l, NoConfronto &) { l.valor = Decimal::fromString(u"100.01"); },
         "diverge"},
        {"a book exempt value of 0 is not compared", [](NoConfronto &, NoConfronto &b) { b.isento = Decimal(50); },
         "iguais"},
        {"a book exempt value is compared", [](NoConfronto &l, NoConfronto &b) {
             // With a nonzero book exempt value, 10 is compared against the database's 50; the
             // case before shows that a book value of 0 is skipped even against 50.
             l.isento = Decimal(10);
             b.isento = Decimal(50);
         }, "diverge"},
        {"the rate is compared though not in the key", [](NoConfronto &l, NoConfronto &) {
             // The rate is not part of the key, so the nodes still pair and only then differ on
             // the rate.
             l.aliquota = Decimal(12);
         }, "diverge"},
        {"a book record matching no partner", [](NoConfronto &l, NoConfronto &) { l.parceiro = 0; }, "faltam 1/1"},
    };
    // The partner-0 case shows that the partner does take part in the entry key: the nodes stop
    // pairing, and each side is reported as missing from the other.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        NoConfronto livro = No(10, "100");
        NoConfronto banco = No(10, "100");
        c.ajusta(livro, banco);
        ListaNos a(ChaveConfronto::Entradas);
        ListaNos b(ChaveConfronto::Entradas);
        a.AdicionaNo(livro);
        b.AdicionaNo(banco);
        // ConfrontaNotas is static here; the label only affects the critique text, not the
        // outcome.
        EXPECT_EQ(Resultado(ConfrontoFiscal::ConfrontaNotas(a, b, QStringLiteral("Kelvora"))), c.esperado);
    }
}

TEST(ConfrontoComparacao, RtfRulesWithLooseMatching)
{
    const struct {
        const char *nome;
        ChaveConfronto chave;
        std::function<void(NoConfronto &livro, NoConfronto &banco)> ajusta;
        const char *esperado;
    } casos[] = {
        {"another series and partner: a divergence, not missing", ChaveConfronto::SaidasRTFItens,
         [](NoConfronto &, NoConfronto &b) {
             // RTF pairing is loose: with the same number but another series and partner, the
             // nodes still pair and are reported as a divergence, not as missing.
             b.serie = QStringLiteral("2");
             b.parceiro = 9;
         }, "diverge"},
        {"the same by header", ChaveConfronto::SaidasRTFCabecalho,
         [](NoConfronto &, NoConfronto &b) {
             b.serie = QStringLiteral("2");
             b.parceiro = 9;
         }, "diverge"},
        {"both cancelled with equal keys, values aside", ChaveConfronto::SaidasRTFItens,
         [](NoConfronto &l, NoConfronto &b) {
             // Both cancelled with equal keys: the book's value is zeroed and the pair still
             // counts as equal, so values are not compared between two cancelled records.
             l.status = b.status = QStringLiteral("EX");
             l.valor = Decimal();
         }, "iguais"},
        {"a cancelled book record against a live invoice", ChaveConfronto::SaidasRTFItens,
         [](NoConfronto &l, NoConfronto &) { l.status = QStringLiteral("EX"); }, "diverge"},
        {"a cancelled record without series", ChaveConfronto::SaidasRTFCabecalho,
         [](NoConfronto &l, NoConfronto &b) {
             // A cancelled book record without a series no longer matches the database's series
             // "1" and is reported as a divergence.
             l.status = b.status = QStringLiteral("EX");
             l.serie.clear();
         }, "diverge"},
        {"the day differs", ChaveConfronto::SaidasRTFItens, [](NoConfronto &, NoConfronto &b) { b.dia = 6; },
         "diverge"},
        {"the third decimal formats away", ChaveConfronto::SaidasRTFItens,
         [](NoConfronto &l, NoConfronto &b) {
             // 100.001 and 100.004 both format to 100,00, so the RTF comparison works on the
             // formatted value.
             l.valor = Decimal::fromString(u"100.001");
             b.valor = Decimal::fromString(u"100.004");
         }, "iguais"},
        {"no invoice of the number at all", ChaveConfronto::SaidasRTFItens,
         [](NoConfronto &, NoConfronto &b) { b.numero = 11; }, "faltam 1/1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        NoConfronto livro = No(10, "100");
        NoConfronto banco = No(10, "100");
        // Day and state are set on both sides because the RTF comparison looks at them; the "day
        // differs" case changes only the database's day.
        livro.dia = banco.dia = 5;
        livro.uf = banco.uf = QStringLiteral("SP");
        c.ajusta(livro, banco);
        ListaNos a(c.chave);
        ListaNos b(c.chave);
        a.AdicionaNo(livro);
        b.AdicionaNo(banco);
        // ConfrontaNotasRTF is an instance method, so each case needs a run of company 1.
        ConfrontoFiscal run(1);
        EXPECT_EQ(Resultado(run.ConfrontaNotasRTF(a, b)), c.esperado);
    }
}

struct ConfrontoBanco : ::testing::Test, kv::test::BancoDeTela {
    ConfrontoBanco()
    {
        // Partner 7 has a 14-digit CNPJ and partner 8 an 11-digit CPF; only partner 9 has a
        // municipality (SP), which matters for the state of exits read by header.
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parmuncod) values (7, 'A', '00123456000191', null), "
                 "(8, 'B', '01234567890', null), (9, 'C', '55666777000100', 1)");
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP')");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp) values "
                 "(1, 1, 'COMPRA', 'CO', 'E', 'NF'), (2, 1, 'VENDA', 'VE', 'S', 'NF')");
        // Entries of company 1, and one of company 2 in the same month.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfdlan) values "
                 "(100, 1, 7, 123, '1', 1, '2026-11-10'), (101, 1, 8, 124, '1', 1, '2026-11-11'), "
                 "(102, 2, 7, 125, '1', 1, '2026-11-11')");
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfigtcfopcod, nfivt, nfivbcicms, nfialiqicms, "
                 "nfivisento) values (100, 1, 1, 1102, 1000, 1000, 18, 0), (101, 1, 1, 1102, 200, 0, 0, 200), "
                 "(102, 1, 1, 1102, 5, 0, 0, 0)");
        // Tests read the current company from CodigoEmpresa, and the hook records the URLs that
        // would be opened; the destructor resets both so later tests see neither.
        CodigoEmpresa = 1;
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
    }
    ~ConfrontoBanco() override
    {
        kv::AbreEnderecoHook = {};
        CodigoEmpresa = 0;
    }

    QTemporaryDir pasta;
    kv::test::DesktopDeTeste desktop;
    QList<QUrl> abertos;
};

// Table border of a critique block, n dashes between " |" and "|"; the divergence block is 140
// wide because of its extra label column, and the missing blocks are 133.
QString Tracos(int n)
{
    return QStringLiteral(" |") + QString(n, QLatin1Char('-')) + QLatin1Char('|');
}

TEST_F(ConfrontoBanco, EntryCritiqueFileIsTheGoldenOne)
{
    // The "11/26" at column 56 of the FOLHA line sets the period to November 2026. Book 123 says
    // 1.100,00 against the database's 1000, book 999 has no invoice, invoice 124 is not in the
    // book, and invoice 125 belongs to company 2.
    const QList<QByteArray> livro{
        LinhaColunas({{1, "FOLHA"}, {56, "11/26"}}),
        // One divergence: the accounting value.
        LinhaColunas({{1, "10"}, {20, "1"}, {24, "   123"}, {40, "00123456/0001-91"}, {63, "  1.100,00"},
                      {78, "1102"}, {93, "1"}},
                     94),
        LinhaColunas({{97, "       1.000,00"}, {112, " 18.00"}, {118, "        180,00"}}),
        "----------",
        // One that the database lacks.
        LinhaColunas({{1, "10"}, {20, "1"}, {24, "   999"}, {40, "55666777/0001-00"}, {63, "     50,00"},
                      {78, "1102"}}),
        "----------",
        LinhaColunas({{25, "TOTAL DO PERIODO"}}),
    };
    ConfrontoFiscal run(1);
    const QString arquivo =
        run.ConfrontoEntradas(kv::test::GravaLivro(pasta, "entradas.prn", livro), QStringLiteral("Kelvora"));
    // The critique file is written to the redirected desktop and opened exactly once through the
    // hook.
    EXPECT_EQ(arquivo, QDir(desktop.Pasta()).filePath("Critica - Notas de Entrada.txt"));
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0], QUrl::fromLocalFile(arquivo));

    const QString cab = QStringLiteral("|  Nota   |Serie| Parceiro  |       CNPJ       |CFOP|  Val.Contab.  |  Base ICMS  "
                                       "|Aliq |    ICMS     |    Isento     |    Outros     |");
    // Book 999 shows partner 0 because no invoice of the month has that number, even though
    // partner 9 has that CNPJ. Invoice 124's 200 shows under exempt.
    const QStringList esperado{
        QString(143, QLatin1Char('=')),
        QString(57, QLatin1Char(' ')) + "ANALISE DAS NOTAS DE ENTRADA" + QString(58, QLatin1Char(' ')),
        "Período avaliado: 01/11/2026 ate 30/11/2026",
        "Críticas:",
        QString(143, QLatin1Char('=')),
        " ",
        Tracos(140),
        " |" + QString(59, QLatin1Char(' ')) + "DIVERGENCIA DE VALORES" + QString(59, QLatin1Char(' ')) + "|",
        Tracos(140),
        " |      " + cab,
        Tracos(140),
        " | Arq  |   123   |  1  |     7     |  00123456000191  |1102|       1.100,00|     1.000,00|18,00|"
        "       180,00|           0,00|           0,00|",
        " |Kelvora|   123   |  1  |     7     |  00123456000191  |1102|       1.000,00|     1.000,00|18,00|"
        "       180,00|           0,00|           0,00|",
        Tracos(140),
        " ",
        Tracos(133),
        " |" + QString(51, QLatin1Char(' ')) + "NOTA NAO ENCONTRADA NO SISTEMA" + QString(52, QLatin1Char(' ')) + "|",
        Tracos(133),
        " " + cab,
        Tracos(133),
        " |   999   |  1  |     0     |  55666777000100  |1102|          50,00|         0,00| 0,00|         0,00|"
        "           0,00|           0,00|",
        Tracos(133),
        " ",
        Tracos(133),
        " |" + QString(51, QLatin1Char(' ')) + "NOTA NAO ENCONTRADA NO ARQUIVO" + QString(52, QLatin1Char(' ')) + "|",
        Tracos(133),
        " " + cab,
        Tracos(133),
        " |   124   |  1  |     8     |   01234567890    |1102|         200,00|         0,00| 0,00|         0,00|"
        "         200,00|           0,00|",
        Tracos(133),
        " ",
        QString(52, QLatin1Char(' ')) + "================= FIM =================" + QString(52, QLatin1Char(' ')),
    };
    // The file is Windows-1252 with CRLF after every line, the last one included.
    const QByteArray ouro = kv::textoParaCp1252(esperado.join("\r\n") + "\r\n");
    const QByteArray escrito = desktop.Le("Critica - Notas de Entrada.txt");
    EXPECT_EQ(escrito, ouro) << escrito.toStdString();
    // The invoice of the other company is nowhere.
    EXPECT_FALSE(kv::cp1252ParaTexto(escrito).contains("125"));
}

TEST_F(ConfrontoBanco, EverythingAgreeingWritesOnlyTheFrame)
{
    // With its items deleted, invoice 124 no longer reaches the database side, and the book's 123
    // matches exactly, so nothing is reported.
    tdb.exec("delete from nfi where nfinfcod = 101");
    const QList<QByteArray> livro{
        LinhaColunas({{1, "FOLHA"}, {56, "11/26"}}),
        LinhaColunas({{1, "10"}, {20, "1"}, {24, "   123"}, {40, "00123456/0001-91"}, {63, "  1.000,00"},
                      {78, "1102"}, {93, "1"}},
                     94),
        LinhaColunas({{97, "       1.000,00"}, {112, " 18.00"}, {118, "        180,00"}}),
        "----------",
        LinhaColunas({{25, "TOTAL DO PERIODO"}}),
    };
    ConfrontoFiscal run(1);
    run.ConfrontoEntradas(kv::test::GravaLivro(pasta, "entradas.prn", livro), QStringLiteral("Tavrin"));
    const QStringList linhas = kv::cp1252ParaTexto(desktop.Le("Critica - Notas de Entrada.txt")).split("\r\n");
    // Five header lines, the blank " " line, the FIM line, and the empty element after the final
    // CRLF.
    ASSERT_EQ(linhas.size(), 8);  // the last element is what follows the final line end
    EXPECT_EQ(linhas[5], " ");
    EXPECT_TRUE(linhas[6].contains("================= FIM ================="));
    EXPECT_EQ(linhas[7], "");
}

TEST_F(ConfrontoBanco, FreightBillsOfTheMonthAreEntriesOfTheirCompany)
{
    // Bill 1 is company 1 in November and is read; bill 2 belongs to company 2 and bill 3 falls in
    // December, so both stay out.
    tdb.exec("insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_conhecimento, cfrete_serie, cfrete_dlan, "
             "cfrete_fornecedor_cod, cfrete_cfop, cfrete_comp_totalserv, cfrete_comp_bcicms, cfrete_comp_aliqicms, "
             "cfrete_comp_vicms) values (1, 1, 77, 'U', '2026-11-20', 9, '1352', 300, 300, 12, 36), "
             "(2, 2, 78, 'U', '2026-11-20', 9, '1352', 1, 0, 0, 0), (3, 1, 79, 'U', '2026-12-01', 9, '1352', 1, 0, 0, 0)");
    kv::fiscal::PeriodoLivro novembro;
    novembro.DefineMes(11, 2026);
    ListaNos banco(ChaveConfronto::Entradas);
    ConfrontoFiscal(1).LeBancoEntradas(banco, novembro);
    QStringList nos;
    for (const NoConfronto *n : banco.Nos())
        nos << QStringLiteral("%1:%2:%3:%4:%5").arg(n->numero).arg(n->parceiro).arg(n->cfop).arg(n->valor.toString(),
                                                                                               n->icms.toString());
    // Decimals print without trailing zeros; the freight bill carries its total service value and
    // ICMS as an entry of CFOP 1352.
    EXPECT_EQ(nos, QStringList({"77:9:1352:300:36", "124:8:1102:200:0", "123:7:1102:1000:180"}));
}

TEST_F(ConfrontoBanco, ExitItemsGroupUnderTheInvoicesHighestRate)
{
    // Invoice 500 has items at 18, 12 and 0 percent; 501 is cancelled; 502 belongs to partner 8,
    // who has no municipality.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfdlan) values "
             "(200, 1, 9, 500, '1', 2, '2026-11-12'), (201, 1, 9, 501, '1', 2, '2026-11-13'), "
             "(202, 1, 8, 502, '1', 2, '2026-11-13')");
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 201");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfigtcfopcod, nfivt, nfivbcicms, nfialiqicms) values "
             "(200, 1, 1, 5102, 100, 100, 18), (200, 2, 1, 5102, 100, 100, 12), (200, 3, 1, 5102, 50, 0, 0), "
             "(201, 1, 1, 5102, 10, 10, 18), (202, 1, 1, 5102, 10, 10, 18)");
    kv::fiscal::PeriodoLivro novembro;
    novembro.DefineMes(11, 2026);
    ConfrontoFiscal run(1);

    ListaNos prn(ChaveConfronto::SaidasPRN);
    // Per-rate nodes for the PRN book: invoice 500 gives a 12 percent node of 100 with ICMS 12,
    // and an 18 percent node of 100 + 50 = 150 with only the first item's 18 of ICMS. Invoice 502
    // gives 10 at 18 percent, which is ICMS 1.8.
    run.LeBancoSaidas(prn, novembro, false);
    QStringList nos;
    for (const NoConfronto *n : prn.Nos())
        nos << QStringLiteral("%1:%2:%3:%4").arg(n->numero).arg(n->aliquota.toString(), n->valor.toString(),
                                                                n->icms.toString());
    // The zero-rate item joins the 18 percent node with no ICMS of its own;
    // the cancelled invoice is left out.
    EXPECT_EQ(nos, QStringList({"502:18:10:1.8", "500:12:100:12", "500:18:150:18"}));

    // The RTF books by header: one node per CFOP, with the highest rate;
    // cancelled invoices with their status; an invoice whose partner has no
    // municipality is read with no state (left out, an invoice the book
    // lacked was never reported, and the book's record of it was reported
    // as missing from the system).
    ListaNos cab(ChaveConfronto::SaidasRTFCabecalho);
    // By header, invoice 500 becomes a single node of 250 at its highest rate of 18; the cancelled
    // 501 is kept with its EX status; and 502 has an empty state.
    run.LeBancoSaidas(cab, novembro, true);
    nos.clear();
    for (const NoConfronto *n : cab.Nos())
        nos << QStringLiteral("%1:%2:%3:%4:%5:%6").arg(n->numero).arg(n->aliquota.toString(), n->valor.toString(),
                                                                      n->status, n->uf).arg(n->dia);
    EXPECT_EQ(nos, QStringList({"502:18:10:::13", "501:18:10:EX:SP:13", "500:18:250::SP:12"}));
}

} // namespace
