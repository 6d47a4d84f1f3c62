// The price suggestion from entry invoices: the period and filters of the
// invoice list, the items' figures against a computation of their own, the
// highlight of a moved cost, and the text listing of the marked invoices to
// the desktop file and to a port, once per copy; the page report's hook.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasNumero.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/tests/ApoioMesa.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/SugestaoPreco.h"
#include "sales/pricing/TFormSugestao_Preco.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Tests the price suggestion screen and its helpers against seeded invoices, products, tax rules
// and price books. It covers selecting the invoice list by period, supplier and status, the
// computed figures of an invoice's items, the cost highlight rule through DestacaCusto alone, and
// the printed output. Text listings are compared byte for byte with a fixture file, either printed
// with a fixed emission or after masking the emission date and time. Port LPT1 is redirected to a
// file, and files opened on the desktop are collected in abertos. Printing hooks a test sets are
// cleared in the fixture's destructor so none leaks into the next test.
kv::Decimal dec(const char *t)
{
    // Parses with a decimal point, as in "9.5"; PercentualDestaque is what takes a comma.
    return kv::Decimal::fromString(QString::fromLatin1(t));
}

QByteArray conteudo(const QString &arquivo)
{
    return kv::test::MesaDeTeste::Conteudo(arquivo);
}

QString golden()
{
    return kv::test::sourceDir() + "/sales/tests/fixtures/sugestao_duas_notas.txt";
}

// The emission date and time of the page headers, which come from the
// server's clock, in a fixed form.
QByteArray semEmissao(QByteArray texto)
{
    // Masks the date and time together with the spaces before them, so "Emissao:   12/03/2024"
    // becomes "Emissao:*" whatever the padding.
    static const QRegularExpression emissao(QStringLiteral("Emissao: *\\d\\d/\\d\\d/\\d{4}"));
    static const QRegularExpression hora(QStringLiteral("Hora\\.\\.\\.: *\\d\\d:\\d\\d:\\d\\d"));
    // Latin-1 maps every byte to one character and back, so no byte of the listing changes except
    // the masked ones.
    QString t = QString::fromLatin1(texto);
    t.replace(emissao, QStringLiteral("Emissao:*"));
    t.replace(hora, QStringLiteral("Hora...:*"));
    return t.toLatin1();
}

struct Sugestao : ::testing::Test, kv::test::BancoDeTela, kv::test::MesaDeTeste {
    // Output sent to LPT1 lands in this file, which is read back after printing.
    QString porta = PortaEmArquivo(QStringLiteral("LPT1"));
    TFormSugestao_Preco *form = nullptr;

    Sugestao()
    {
        CodigoEmpresa = 1;

        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'RIO', 'RJ')");
        tdb.exec("insert into par (parcod, pardes, parmuncod) values (1, 'DISTRIBUIDORA MATRIZ', 1), "
                 "(2, 'FILIAL RIO', 2), (50, 'FORNECEDOR ALFA', 1), (51, 'FORNECEDOR BETA', 1), "
                 "(60, 'TRANSPORTES GAMA', 1)");
        tdb.exec("insert into forn (forparcod) values (50), (51), (60)");
        // Company 1's fixed expense is 5 %, one of the percentages summed in the item figures.
        tdb.exec("insert into emp (empparcod, empregtribcod, emppercdespfixa) values (1, 1, 5), (2, 1, 4)");
        tdb.exec("insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_aliq_pis, "
                 "cstpiscofins_aliq_cofins) values ('01', 1, 1.65, 7.6)");
        // Book 10 is company 1's, for SP, with 1 % freight. Book 30 belongs to company 2.
        tdb.exec("insert into lp (lpcod, lpdes, lpuf, lpempparcod, lppercfrete) values "
                 "(10, 'LIVRO VAREJO', 'SP', 1, 1), (30, 'LIVRO RIO', 'RJ', 2, 0)");
        tdb.exec("insert into gt (gtcod, gtaliqefet) values (1, 18)");
        // ICMS of 18 applies only to NCM 1111 from SP to SP; salt's NCM 2222 has no rule and pays
        // none.
        tdb.exec("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values "
                 "(1, 'SP', 'SP', '1111', 1)");
        // Rice has a price in book 10; beans have none; salt's percentages
        // take the whole price.
        tdb.exec("insert into pro (procod, prodes, proref, proncm, proembmaster) values "
                 "(100, 'ARROZ TIPO 1', 'R100', '1111', 10), (101, 'FEIJAO CARIOCA', 'F101', '1111', 6), "
                 "(102, 'SAL REFINADO', 'S102', '2222', 1)");
        tdb.exec("insert into pro (procod, prodes, proref, proncm, proembmaster) select n, 'PRODUTO ' || n, "
                 "'P' || n, '1111', 1 from generate_series(200, 259) n");
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) "
                 "select 5000 + procod, procod, 'P', 'FARDO', 'FD', 1 from pro");
        tdb.exec("insert into est (estprocod, estempparcod, estcstpiscofinscod, estaliqipi, estcustoreal) "
                 "select procod, 1, '01', case when procod = 100 then 5 else 0 end, "
                 "case when procod = 100 then 10 else 20 end from pro");
        // Salt: freight 1 + PIS and COFINS 9.25 + IPI 84.75 + fixed expense 5 = 100, with no ICMS
        // and commission 0.
        tdb.exec("update est set estaliqipi = 84.75 where estprocod = 102");
        // Rice: commission 3, ideal margin 20, future price 15 and current price 14. Salt's row is
        // all zeros.
        tdb.exec("insert into preco (precolpcod, precoprocod, precoperccom, precomargideal, precovlvendafuturo, "
                 "precovlvendaatual) values (10, 100, 3, 20, 15, 14), (10, 102, 0, 0, 0, 0)");
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfnat, opnfsta, opnfesp, opnf_conta_id) "
                 "values (1, 'COMPRA PARA REVENDA', 'CO', 'E', 'A', 'NF', 0), "
                 "(2, 'TRANSFERENCIA', 'TR', 'E', 'A', 'NF', 0), (3, 'FRETE S/ COMPRA', 'FR', 'E', 'A', 'CT', 0)");
        // Invoices of company 1 around the period 01/03/2024 to 10/03/2024.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfcadhorario, "
                 "nfvl) values "
                 "(1, 1, 50, 1001, '1', 'NA', 1, '2024-03-01 08:00', 1250.5), "
                 "(2, 1, 50, 1002, '1', 'NA', 1, '2024-03-10 23:59:59', 3000), "
                 "(3, 1, 50, 1003, '1', 'NA', 1, '2024-03-11 00:00', 10), "
                 "(4, 1, 50, 1004, '1', 'NA', 1, '2024-02-29 23:59:59', 10), "
                 "(5, 1, 51, 1005, '1', 'AT', 1, '2024-03-05 10:00', 10), "
                 "(6, 1, 50, 1006, '1', 'EX', 1, '2024-03-05 10:00', 10), "
                 "(7, 1, 50, 1007, '1', 'NA', 2, '2024-03-05 10:00', 10), "
                 "(8, 1, 51, 1008, '2', 'NA', 1, '2024-03-06 10:00', 10), "
                 "(9, 2, 50, 1009, '1', 'NA', 1, '2024-03-06 10:00', 10)");
        // Invoice 1001's costs: rice 11 against 10 in stock, beans 9.004 against 20, salt 20
        // against 20.
        tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiuvedes, nfiuvemult, nfiqtde, "
                 "nfivl, nfivlunit, nficustoreal) values "
                 "(1, 1, 100, 5100, 'FARDO', 1, 100, 1100, 11, 11), "
                 "(1, 1, 101, 5101, 'FARDO', 1, 5, 45, 9, 9.004), "
                 "(1, 1, 102, 5102, 'FARDO', 1, 1, 20, 20, 20)");
        // A long invoice: its items pass the end of the first page.
        tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiuvedes, nfiuvemult, nfiqtde, "
                 "nfivl, nfivlunit, nficustoreal) select 2, 1, n, 5000 + n, 'FARDO', 1, 2, 50, 25, 25 "
                 "from generate_series(200, 259) n");
        tdb.exec("insert into tc (tccod, tcdes) values (4, 'BOLETO')");
        tdb.exec("insert into cpr (cprcod, cprempparcod, cprnfcod) values (70, 1, 1)");
        // Invoice 1001's two instalments and its freight of 80 by carrier 60 appear in the page
        // report.
        tdb.exec("insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod) "
                 "values (70, 1, 1, '2024-03-31', 625.25, 4), (70, 1, 2, '2024-04-30', 625.25, 4)");
        tdb.exec("insert into nfod (nfodnfnum, nfodnfserie, nfodnfparcod, nfodnfempparcod, nfodforparcod, "
                 "nfodnum, nfodserie, nfodopnfcod, nfodvc, nfoddvenc, nfodtccod) values (1001, '1', 50, 1, 60, 777, "
                 "'1', 3, 80, '2024-03-15', 4)");
        form = new TFormSugestao_Preco;
        kv::test::showActive(form);
        // Every test starts from the period 01/03/2024 to 10/03/2024 and book 10.
        form->Dinicio->SetDate(QDate(2024, 3, 1));
        form->Dfim->SetDate(QDate(2024, 3, 10));
        form->Livro.codigo->SetText("10");
        form->Livro.descricao->SetText("LIVRO VAREJO");
    }
    ~Sugestao() override
    {
        delete form;
        kv::MostraEscolhaImpressora = {};
        kv::EscolheTipoImpressoraHook = {};
        kv::ExecutaRaveHook = {};
        CodigoEmpresa = 0;
    }

    QStringList notas()
    {
        QStringList r;
        TQuery &q = form->DM.QueryNF;
        // Walks the whole invoice list and returns to the first record, so later steps see the
        // list from its start.
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("nfnum")->AsString();
        q.First();
        return r;
    }
    void marca(int numero)
    {
        TQuery &q = form->DM.QueryNF;
        ASSERT_TRUE(q.Locate("nfnum", numero));
        // Marking writes "X" to the check field and posts it.
        q.Edit();
        q.FieldByName("check")->SetAsString("X");
        q.Post();
    }
    void vaiParaItem(int produto) { ASSERT_TRUE(form->DM.QueryItens.Locate("nfiprocod", produto)) << produto; }
    QString arquivo() const { return NaMesa("sugestao.txt"); }
};

TEST_F(Sugestao, PeriodSupplierAndStatusChooseTheInvoices)
{
    struct Caso {
        QDate inicio, fim;
        const char *fornecedor;
        bool somente;
        QStringList esperadas;
    } casos[] = {
        // The last day is whole: 23:59:59 of the 10th is in, midnight of the 11th out.
        {{2024, 3, 1}, {2024, 3, 10}, "", true, {"1001", "1008", "1002"}},
        {{2024, 3, 10}, {2024, 3, 10}, "", true, {"1002"}},
        {{2024, 3, 1}, {2024, 3, 10}, "0", true, {"1001", "1008", "1002"}},
        {{2024, 3, 1}, {2024, 3, 10}, "51", true, {"1008"}},
        // Any status but deleted; never a transfer, never another company's.
        {{2024, 3, 1}, {2024, 3, 10}, "", false, {"1001", "1005", "1008", "1002"}},
    };
    for (const Caso &c : casos) {
        form->Dinicio->SetDate(c.inicio);
        form->Dfim->SetDate(c.fim);
        form->Fornecedor.codigo->SetText(c.fornecedor);
        form->CheckSomente->SetChecked(c.somente);
        form->tbSelecionar->Click();
        EXPECT_EQ(notas(), c.esperadas) << c.inicio.toString().toStdString() << " " << c.fornecedor;
        // The print button is enabled only when some invoice is listed.
        EXPECT_EQ(form->tbImprimir->isEnabled(), !c.esperadas.isEmpty());
    }
}

TEST_F(Sugestao, SelectionRefusedWithoutABookOrWithTheDatesReversed)
{
    struct Caso {
        QDate inicio;
        const char *livro, *mensagem;
    } casos[] = {
        {{2024, 3, 11}, "10", "A data de início deve ser igual ou anterior a data final."},
        {{2024, 3, 1}, "", "Informe o livro para cálculo da sugestão de preço."},
        {{2024, 3, 1}, "0", "Informe o livro para cálculo da sugestão de preço."},
    };
    for (const Caso &c : casos) {
        form->Dinicio->SetDate(c.inicio);
        form->Livro.codigo->SetText(c.livro);
        kv::ModalScript script;
        script.press("&OK");
        form->tbSelecionar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        // Each refusal shows one dialog and leaves the invoice list closed; book 0 counts as no
        // book.
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(form->DM.QueryNF.Active());
    }
}

TEST_F(Sugestao, ItemFiguresMatchTheirOwnComputation)
{
    form->tbSelecionar->Click();
    ASSERT_TRUE(form->DM.QueryNF.Locate("nfnum", 1001));
    TQuery &i = form->DM.QueryItens;
    ASSERT_EQ(i.RecordCount(), 3);
    auto figura = [&](const char *campo) { return i.FieldByName(campo)->AsDecimal().toDouble(); };

    // Rice: cost 11, freight 1, commission 3, ICMS 18, IPI 5, PIS 1.65,
    // COFINS 7.6, fixed expense 5, ideal margin 20, prices 15 and 14.
    vaiParaItem(100);
    // federal = 7.6 + 1.65 + 5 = 14.25, and soma = 1 + 3 + 18 + 14.25 + 5 = 41.25. So pmz = 11 /
    // 0.5875 ≈ 18.72, and the future margin is 100 − (73.33 + 41.25) ≈ −14.58.
    const double federal = 7.6 + 1.65 + 5;
    const double soma = 1 + 3 + 18 + federal + 5;
    EXPECT_NEAR(figura("percfederal"), federal, 1e-9);
    EXPECT_NEAR(figura("pmz"), 11 / (1 - soma / 100), 1e-8);
    EXPECT_NEAR(figura("vlvendaideal"), 11 / (1 - (soma + 20) / 100), 1e-8);
    EXPECT_NEAR(figura("margfuturo"), 100 - (11.0 / 15 * 100 + soma), 1e-8);
    EXPECT_NEAR(figura("margatual"), 100 - (11.0 / 14 * 100 + soma), 1e-8);
    // 11 against 10: 9.09 % of the entry cost, under the 10 asked.
    EXPECT_EQ(i.FieldByName("destacar")->AsString(), "N");

    // Beans have no price in the book: no commission, no margins; the cost
    // fell from 20 to 9.004, far past 10 %.
    vaiParaItem(101);
    // Without commission or IPI the sum is 33.25, so pmz = 9.004 / 0.6675 ≈ 13.49.
    EXPECT_NEAR(figura("pmz"), 9.004 / (1 - (1 + 18 + 9.25 + 5) / 100.0), 1e-8);
    EXPECT_EQ(figura("margfuturo"), 0);
    EXPECT_EQ(figura("margatual"), 0);
    EXPECT_EQ(i.FieldByName("destacar")->AsString(), "S");

    // Salt's percentages sum to 100: no price covers them, and the list
    // still opens.
    vaiParaItem(102);
    // With the sum at 100 the divisor 1 − 100/100 is zero, and both prices are null.
    EXPECT_TRUE(i.FieldByName("pmz")->IsNull());
    EXPECT_TRUE(i.FieldByName("vlvendaideal")->IsNull());

    // A lower threshold highlights the rice once its details open again.
    form->EditPerc->SetText("9");
    form->DM.AbreDetalhes();
    vaiParaItem(100);
    EXPECT_EQ(i.FieldByName("destacar")->AsString(), "S");

    // A book of another company has no items for the invoice.
    form->Livro.codigo->SetText("30");
    // Book 30 is company 2's, so the same invoice lists no items.
    form->tbSelecionar->Click();
    ASSERT_TRUE(form->DM.QueryNF.Locate("nfnum", 1001));
    EXPECT_TRUE(form->DM.QueryItens.IsEmpty());
}

TEST(SugestaoDestaque, RiseAgainstEntryCostFallAgainstCurrentCostEqualCentsNever)
{
    struct Caso {
        const char *entrada, *atual, *perc;
        bool destaca;
    } casos[] = {
        {"11", "10", "10", false},       // 9.09 % of the entry cost
        {"11", "10", "9", true},
        {"11", "10", "9.5", false},      // 10 % of the current cost would pass
        {"9", "10", "10", true},         // 10 % of the current cost
        {"9", "10", "10.5", false},      // 11.1 % of the entry cost would pass
        {"10.004", "10.001", "0", false}, // the same cent
        {"10.005", "10.004", "0", false}, // 10.005 rounds to the even 10.00
        {"10.006", "10.004", "0", true},
        {"0", "5", "10", true},
        {"5", "0", "10", true},
        {"0", "0", "0", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::DestacaCusto(dec(c.entrada), dec(c.atual), dec(c.perc)), c.destaca)
            << c.entrada << " " << c.atual << " " << c.perc;
    // The threshold takes a decimal comma, empty text is 0, and text that is no number throws.
    EXPECT_EQ(kv::PercentualDestaque("2,5").toString(), "2.5");
    EXPECT_EQ(kv::PercentualDestaque("").toString(), "0");
    EXPECT_THROW(kv::PercentualDestaque("x"), kv::EValorInvalido);
}

TEST_F(Sugestao, TextListingOfTwoMarkedInvoicesEqualsTheGoldenFile)
{
    form->tbSelecionar->Click();
    marca(1001);
    marca(1002);
    // Only the marked invoices stay in the list that the listing walks.
    form->DM.FiltraMarcadas(true);
    kv::CabecalhoSugestao c;
    c.empresa = "DISTRIBUIDORA MATRIZ";
    c.livro = "LIVRO VAREJO";
    c.usuario = "ana";
    c.inicio = QDate(2024, 3, 1);
    c.fim = QDate(2024, 3, 10);
    // With a fixed emission the file is compared with the fixture without masking.
    c.emissao = QDateTime(QDate(2024, 3, 12), QTime(9, 30, 5));
    // Writes the listing to the desktop file and opens it once.
    form->DM.ImprimeTexto(kv::DestinoArquivo, c);
    const QByteArray texto = conteudo(arquivo());
    EXPECT_EQ(texto, conteudo(golden()));
    // In the file: no printer codes; a form feed only where the long
    // invoice breaks its page.
    EXPECT_FALSE(texto.contains('\x1b'));
    EXPECT_EQ(texto.count('\x0c'), 1);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].toLocalFile(), arquivo());
}

TEST_F(Sugestao, PrintToAPortAndTwoCopiesToTheFile)
{
    form->tbSelecionar->Click();
    marca(1001);
    marca(1002);
    int copias = 1;
    QString destino = "LPT1";
    // The choice dialog is confirmed with the destination and copies captured by reference, so
    // changing them later changes the next print.
    kv::EscolheTipoImpressoraHook = [] { return QStringLiteral("MATRICIAL"); };
    kv::MostraEscolhaImpressora = [&](const QString &) { return kv::EscolhaImpressora{true, destino, copias}; };
    form->tbImprimir->Click();
    EXPECT_EQ(form->TipoImpressora, "MATRICIAL");
    const QByteArray impresso = conteudo(porta);
    // The length is given because the sequence holds a zero byte, which would end a plain C string
    // early.
    const QByteArray configuracao("\x1bx\x00\x1bP\x1b\x0f\x1b\x32\x1bO\x1b+B", 14);
    ASSERT_TRUE(impresso.startsWith(configuracao));
    // A form feed after each invoice, besides the long invoice's page break.
    EXPECT_EQ(impresso.count('\x0c'), 3);
    EXPECT_TRUE(impresso.endsWith("\r\n\x0c"));
    const qsizetype segundaNota = impresso.indexOf("1002-1");
    // The first invoice ends with its total and a blank line before its form feed.
    EXPECT_TRUE(impresso.left(segundaNota).contains("\r\n \r\n\x0c"));  // after the first total
    // With the configuration, the final form feed and the first invoice's form feed removed, only
    // the long invoice's page break remains, as in the fixture.
    QByteArray semSaltos = impresso.mid(configuracao.size());
    semSaltos.remove(semSaltos.lastIndexOf('\x0c'), 1);
    semSaltos.remove(semSaltos.indexOf('\x0c'), 1);  // the first invoice's
    EXPECT_EQ(semEmissao(semSaltos), semEmissao(conteudo(golden())));
    // The list shows every invoice again, and the buttons come back.
    EXPECT_EQ(notas().size(), 3);
    EXPECT_TRUE(form->tbSair->isEnabled());
    // Printing to a port opens nothing on the desktop.
    EXPECT_TRUE(abertos.isEmpty());

    copias = 2;
    destino = kv::DestinoArquivo;
    form->tbImprimir->Click();
    EXPECT_EQ(semEmissao(conteudo(arquivo())), semEmissao(conteudo(golden())));
    // The file holds one listing, but it is opened twice, once per copy.
    EXPECT_EQ(abertos.size(), 2);
}

TEST_F(Sugestao, NothingMarkedOnlyWarnsAndThePageReportGoesToItsHook)
{
    form->tbSelecionar->Click();
    bool perguntou = false;
    // Records whether the printer type was asked; with nothing marked the warning comes first and
    // the type is never asked.
    kv::EscolheTipoImpressoraHook = [&] {
        perguntou = true;
        return QStringLiteral("JATO");
    };
    {
        kv::ModalScript script;
        script.press("&OK");
        form->tbImprimir->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Marque as notas que serão impressas.");
    }
    EXPECT_FALSE(perguntou);
    EXPECT_EQ(notas().size(), 3);

    // Until the printing subsystem registers the report run, it says so.
    marca(1002);
    try {
        // Called directly, and the exception it throws is caught here.
        form->tbImprimirClick(nullptr);
        FAIL() << "the page report printed without its routine";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), kv::RotinaIndisponivel("ExecutaRave"));
    }
    // The list is restored even though the run failed.
    EXPECT_EQ(notas().size(), 3);
    QString arquivo;
    QStringList nomes, valores;
    kv::ExecutaRaveHook = [&](const QString &a, const QStringList &n, const QStringList &v, const kv::ConexoesRave &) {
        arquivo = a;
        nomes = n;
        valores = v;
    };
    form->tbImprimir->Click();
    EXPECT_EQ(form->TipoImpressora, "JATO");
    EXPECT_EQ(arquivo, "SugestaoPreco.RAV");
    EXPECT_EQ(nomes, QStringList({"Livro", "LivroDes", "DataInicial", "DataFinal", "Notas", "PercDestaque"}));
    // Notas carries invoice codes, not numbers: 1002 is code 2. The threshold keeps its value of
    // 10.
    EXPECT_EQ(valores, QStringList({"10", "LIVRO VAREJO", "01/03/2024", "10/03/2024", "2", "10"}));
}

TEST_F(Sugestao, PageReportPrintsEachMarkedInvoiceWithItsInstalmentsFreightAndItemPrices)
{
    form->tbSelecionar->Click();
    marca(1001);
    marca(1002);
    kv::EscolheTipoImpressoraHook = [] { return QStringLiteral("JATO"); };
    // Renders the page report so that its text and page count can be checked.
    kv::test::ImpressaoRave impressao;
    form->tbImprimir->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "SugestaoPreco.RAV");
    // The rice's ideal price: 11 / (1 - (1 + 3 + 18 + 14.25 + 5 + 20) / 100).
    EXPECT_EQ(impressao.Faltam({"Sugestão de Preço", "LIVRO VAREJO", "01/03/2024", "10/03/2024", "1001",
                                "FORNECEDOR ALFA", "COMPRA PARA REVENDA", "1.250,50", "625,25", "BOLETO", "31/03/2024",
                                "TRANSPORTES GAMA", "80,00", "ARROZ TIPO 1", "R100", "28,39", "1002", "PRODUTO 259"}),
              QStringList{});
    // The unmarked 1008 is left out of the report.
    EXPECT_FALSE(impressao.texto().contains("1008"));
    // The second invoice starts a page of its own and runs onto another.
    EXPECT_GE(impressao.impressoes[0].paginas, 3);
    // The footer counts the report's total pages.
    EXPECT_TRUE(impressao.texto().contains(QStringLiteral("Página 1 de %1").arg(impressao.impressoes[0].paginas)));
    EXPECT_EQ(notas().size(), 3);
}

} // namespace
