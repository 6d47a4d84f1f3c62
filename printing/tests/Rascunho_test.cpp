// Invoice drafts in the reference layout: paging, the printer and the file,
// the authorisation copies and the two routes that reach the layouts.
#include "printing/EventosRascunho.h"

#include "core/GanchosImpressao.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"

#include <gtest/gtest.h>

namespace {

// Fixture data: invoices 41 (ten items) and 42 (eleven items) belong to customer 100 on loading
// 1520, and 43 to 45 (one item each) to customer 101 on loading 1521. Receivable 10 (document
// 5001) has three open instalments of 345.78 and a fourth of status 'D' and value 0; receivable 11
// (document 5003) has four of 60.
struct Rascunhos : kv::test::BaseImpressao {
    Rascunhos()
        : BaseImpressao(QStringLiteral(R"(
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvobsnf) values
  (8001, 1, 100, 50, 1, 1, 'Entregar pela manha.' || chr(13) || chr(10) || 'Cliente fecha as 18h.'),
  (8002, 1, 101, 50, 1, 2, '');
insert into pro (procod, prodes, proref)
  select 200 + g, 'PRODUTO ' || lpad(g::text, 2, '0') || ' DE TESTE', 'R' || (200 + g) from generate_series(1, 11) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo) select 200 + g, 200 + g, 'CAIXA 12UN', 'P' from generate_series(1, 11) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfcarcod, nfpvcod, nfdtemi, nfpesobruto,
                nfvlpro, nfvlicmsst, nfvlipi, nfvlfrete, nfvl) values
  (41, 1, 100, 5001, '1', 510, 'AB', 1520, 8001, '2026-03-09 10:00', 150.5, 1000, 12.34, 5, 20, 1037.34),
  (42, 1, 100, 5002, '1', 510, 'AB', 1520, 8001, '2026-03-09 10:05', 160, 1100, 0, 0, 0, 1100),
  (43, 1, 101, 5003, '1', 530, 'AB', 1521, 8002, '2026-03-09 11:00', 10, 240, 0, 0, 0, 240),
  (44, 1, 101, 5004, '1', 530, 'AB', 1521, 8002, '2026-03-09 11:10', 5, 24, 0, 0, 0, 24),
  (45, 1, 101, 5005, '1', 520, 'AB', 1521, 8002, '2026-03-09 11:20', 5, 12, 0, 0, 0, 12);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl)
  select 41, 200 + g, 200 + g, 'CX', g, 10, 10 * g from generate_series(1, 10) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl)
  select 42, 200 + g, 200 + g, 'CX', 1, 100, 100 from generate_series(1, 11) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl) values
  (43, 201, 201, 'CX', 2, 120, 240), (44, 202, 202, 'CX', 1, 24, 24), (45, 203, 203, 'CX', 1, 12, 12);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values
  (10, 1, 'CRC', 5001, '1', 100), (11, 1, 'CRC', 5003, '1', 101);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (10, 1, 1, 1, '2026-04-08', 345.78, 'A'), (10, 1, 2, 1, '2026-05-08', 345.78, 'A'), (10, 1, 3, 1, '2026-06-08', 345.78, 'A'),
  (10, 1, 4, 1, '2026-07-08', 0, 'D'),
  (11, 1, 1, 2, '2026-03-19', 60, 'A'), (11, 1, 2, 2, '2026-03-26', 60, 'A'), (11, 1, 3, 2, '2026-04-02', 60, 'A'),
  (11, 1, 4, 2, '2026-04-09', 60, 'A');
)"))
    {
        // Fixes the clock, so any date or time the drafts print stays the same between runs and
        // the golden files keep matching.
        FixaRelogio("2026-03-10 16:20:00-03");
        // Only the lower-case key "lay0001" is registered, under number 1. The unknown-key case
        // below relies on the lookup treating "LAY0001" as a different key.
        kv::RegistraRascunho("lay0001", 1, &RascunhoLay0001);
    }
    ~Rascunhos() { kv::LimpaRegistrosImpressao(); }

    // Appends the order by loading, customer and invoice number to the draft query. It is used
    // where a test calls a layout or the configured routine directly, instead of going through
    // ImprimeRascunhoLayout.
    QString ordenado(const QString &filtro) { return SQLRascunho(filtro) + " Order by nfcarcod,nfparcod,nfnum "; }
};

TEST(Rascunho, PageOfTheReferenceLayoutAndItsBreak)
{
    Rascunhos r;
    // Maps LPT1 to a file on the desktop, so what the printer receives can be read back and
    // compared.
    const QString porta = r.PortaArquivo("LPT1", r.desktop.filePath("lpt1.prn"));
    kv::ModalScript script;
    // One OK for each of the two prints below, since each print shows one closing message.
    script.press("&OK").press("&OK");
    // Ten items fill one page; eleven break after nine.
    r.respostas = {"<Arquivo>", porta};
    ImprimeRascunhoLayout("lay0001", " and P_NFCOD = 41  and P_STA = 2 ");
    ImprimeRascunhoLayout("lay0001", " and P_NFCOD = 42 ");
    kv::test::ComparaGolden(kv::test::LeArquivo(r.NaMesa("Rascunho.txt")), "rascunho_dez_itens.txt");
    kv::test::ComparaGolden(kv::test::LeArquivo(r.desktop.filePath("lpt1.prn")), "rascunho_onze_itens.prn");
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Foi impresso um rascunho."));
    EXPECT_EQ(r.abertos.size(), 1);
}

// Three single-item invoices go once to a local print queue and once to the file, to compare what
// each route adds or leaves out.
TEST(Rascunho, ThreeInvoicesToTheQueueAndToTheFile)
{
    Rascunhos r;
    kv::test::ServidorImpressao servidor;
    // Stops early with the server's own error when the local queue could not start, instead of
    // failing later on a missing job.
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    kv::ModalScript script;
    script.press("&OK").press("&OK");
    r.respostas = {servidor.Fila(), "<Arquivo>"};
    ImprimeRascunhoLayout("lay0001", " and P_NFCOD in (43,44,45)");
    ImprimeRascunhoLayout("lay0001", " and P_NFCOD in (43,44,45)");
    EXPECT_TRUE(script.shown()[1].text.endsWith("Foram impressos 3 rascunhos."));
    const auto job = servidor.AguardaJob(1);
    ASSERT_TRUE(job.has_value());
    // The length 12 is passed explicitly because the expected prefix holds a zero byte, which
    // would otherwise end the literal early.
    EXPECT_TRUE(job->dados.startsWith(QByteArray("\x1bx\x00\x1bP\x1b\x0f\x1b\x30\x1b\x43\x2c", 12)));
    // The queue gets a form feed after every invoice, the last included; the file below gets them
    // only between invoices and no printer set-up at its head.
    EXPECT_EQ(job->dados.count('\x0c'), 3);
    EXPECT_TRUE(job->dados.endsWith("\x0c"));
    kv::test::ComparaGolden(job->dados, "rascunho_tres_notas.prn");
    const QByteArray arquivo = kv::test::LeArquivo(r.NaMesa("Rascunho.txt"));
    EXPECT_EQ(arquivo.count('\x0c'), 2);
    EXPECT_FALSE(arquivo.endsWith("\x0c"));
    EXPECT_FALSE(arquivo.startsWith("\x1b"));
    kv::test::ComparaGolden(arquivo, "rascunho_tres_notas.txt");
}

TEST(Rascunho, AuthorisationCopiesOnTheServicePrinter)
{
    Rascunhos r;
    const QString lpt1 = r.PortaArquivo("LPT1", r.desktop.filePath("lpt1.prn"));
    const QString lpt2 = r.PortaArquivo("LPT2", r.desktop.filePath("lpt2.prn"));
    // Sends the company's authorisation service ('AU') to LPT2, so the copies land in a separate
    // file from the drafts.
    r.tdb.exec("insert into esi (esiempparcod, esiserv, esilay, esiimp) values (1, 'AU', 0, 'LPT2')");
    kv::ModalScript script;
    script.press("&OK");
    // Both trailing flags are on. For invoices 41 and 43 the count is 4, two drafts and two
    // authorisation copies. The copies leave out the payment condition and unit price and keep
    // invoice 41's total of 1037.34 in Brazilian format.
    RascunhoLay0001(r.ordenado(" and P_NFCOD in (41,43) "), lpt1, true, true);
    EXPECT_TRUE(script.last().text.endsWith("Foram impressos 4 rascunhos."));
    const QByteArray copias = kv::test::LeArquivo(r.desktop.filePath("lpt2.prn"));
    EXPECT_EQ(copias.count("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"), 2);
    EXPECT_FALSE(copias.contains("COND. PAGAMENTO"));
    EXPECT_FALSE(copias.contains("PR.UNIT."));
    EXPECT_TRUE(copias.contains("VALOR TOTAL   :      1.037,34"));
    kv::test::ComparaGolden(copias, "rascunho_autorizacao.prn");
    EXPECT_EQ(kv::test::LeArquivo(r.desktop.filePath("lpt1.prn")).count("AUTORIZACAO"), 0);
}

TEST(Rascunho, UnknownKeysAndEmptyFilters)
{
    Rascunhos r;
    // Each case pairs a key and filter with the message that must close the print: an upper-case
    // key that is not registered, and a filter that matches no invoice.
    struct Caso {
        const char *chave;
        const char *filtro;
        const char *mensagem;
    } casos[] = {
        {"LAY0001", " and P_NFCOD = 41 ", "Layout: LAY0001 não configurado no sistema."},
        {"lay0001", " and P_NFCOD = 999 ", "Não existe nada a ser impresso."},
    };
    for (const Caso &c : casos) {
        r.respostas = {"<Arquivo>"};
        kv::ModalScript script;
        script.press("&OK");
        ImprimeRascunhoLayout(c.chave, c.filtro);
        EXPECT_TRUE(script.last().text.endsWith(QString::fromUtf8(c.mensagem))) << script.last().text.toStdString();
    }
    // Neither failing case may leave a file behind.
    EXPECT_FALSE(QFile::exists(r.NaMesa("Rascunho.txt")));
    // A known key whose layout is not built yet says so.
    r.respostas = {"<Arquivo>"};
    // This key is neither registered nor printed with a message: the call throws.
    EXPECT_THROW(ImprimeRascunhoLayout("LAY_RASCUNHO_BORMIA", " and P_NFCOD = 41 "), Exception);
}

// The configured route: sales, invoicing and finance reach the draft through
// the core routine; the dispatcher's layout 6 is one of its callers.
TEST(Rascunho, ConfiguredDraftThroughTheCoreRoutine)
{
    Rascunhos r;
    struct Chamada {
        QString sql, impressora;
        bool anuncia, autorizacao, quinto;
    };
    std::vector<Chamada> chamadas;
    // Records each call in place of printing. The three flags are kept in call order under the
    // names anuncia, autorizacao and quinto.
    kv::ImprimeRascunhoHook = [&](const QString &sql, const QString &impressora, bool a, bool b, bool c) {
        chamadas.push_back({sql, impressora, a, b, c});
    };
    // Layout 6 for operation 510 with printer LPT7. Invoice 5001 has operation 510, so the
    // dispatcher reaches the draft through the hook.
    r.tdb.exec("insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 6); "
               "insert into el (elempparcod, ellaycod, elimp, elserie) values (1, 6, 'LPT7', '1')");
    kv::DespachaNotaFiscal("1", "nfnum = 5001", "", "", "", u'S', "", "", "", "", false, false);
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].impressora, "LPT7");
    EXPECT_TRUE(chamadas[0].anuncia);
    EXPECT_FALSE(chamadas[0].autorizacao || chamadas[0].quinto);
    EXPECT_TRUE(chamadas[0].sql.contains("eollaycod = 6"));

    // The real setting: the company's configured layout.
    kv::RegistraImpressao();
    kv::ModalScript script;
    script.press("&OK").press("&OK");
    ImprimeRascunho(r.ordenado(" and P_NFCOD = 44 "), "<Arquivo>", true, false, false);
    EXPECT_TRUE(script.last().text.endsWith("Foi impresso um rascunho."));
    // The default configuration prints invoice number 5004 as a six-digit control, 005004.
    EXPECT_TRUE(kv::test::LeArquivo(r.NaMesa("Rascunho.txt")).contains("CONTROLE: 005004"));
    r.tdb.exec("update conf set conflayrascunho = 3");
    ImprimeRascunho(r.ordenado(" and P_NFCOD = 44 "), "<Arquivo>", true, false, false);
    EXPECT_TRUE(kv::test::LeArquivo(r.NaMesa("Rascunho.txt")).contains("ROMANEIO DE ENTREGA E SEPARA"));
    r.tdb.exec("update conf set conflayrascunho = 9");
    // Number 9 has no layout: it prints nothing and shows no message, so the count stays at the
    // two earlier messages.
    ImprimeRascunho(r.ordenado(" and P_NFCOD = 44 "), "<Arquivo>", true, false, false);
    EXPECT_EQ(script.shown().size(), 2u);
    // Clears the global hooks, so no later test calls a lambda that still refers to this test's
    // local call list.
    kv::ImprimeRascunhoHook = {};
    kv::MostraGerenciadorImpressao = {};
    kv::MostraEscolhaImpressora = {};
    kv::ImprimeNotaFiscalHook = {};
}

// The configured entry with entries that record their calls, registered by
// number: no layout configured prints and says nothing, and the one layout
// without an authorisation copy never receives the flag.
TEST(Rascunho, ConfiguredEntryByNumberWithoutLayoutAndWithoutSecondCopy)
{
    Rascunhos r;
    // Drops the lay0001 entry from the constructor, so only the recording entries below can be
    // reached.
    kv::LimpaRegistrosImpressao();
    QList<QPair<int, bool>> chamadas; // the number reached and its copy flag
    // Registers keys chave0 to chave7 under numbers 0 to 7. Each entry records its number and the
    // copy flag it was given.
    for (int numero = 0; numero <= 7; ++numero)
        kv::RegistraRascunho(QStringLiteral("chave%1").arg(numero), numero,
                             [&chamadas, numero](const QString &, const QString &, bool, bool viaAutorizacao) {
                                 chamadas << qMakePair(numero, viaAutorizacao);
                             });
    struct Caso {
        const char *layout;
        QList<QPair<int, bool>> esperadas;
    };
    // Null and 0 reach no entry. Entry 7 receives the copy flag as false even though it is asked
    // for with true. Entry 6 receives it as true.
    const Caso casos[] = {
        {"null", {}}, {"0", {}}, {"7", {{7, false}}}, {"6", {{6, true}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        chamadas.clear();
        r.tdb.exec(QStringLiteral("update conf set conflayrascunho = %1").arg(c.layout));
        kv::ModalScript script;
        // All three flags are asked for every time, so any false flag that reaches an entry comes
        // from the routine itself.
        kv::ImprimeRascunhoConfigurado(r.ordenado(" and P_NFCOD = 44 "), "<Arquivo>", true, true, true);
        EXPECT_EQ(chamadas, c.esperadas);
        EXPECT_TRUE(script.shown().empty());
        // The entries only record their calls, so no file may appear and no message may show.
        EXPECT_FALSE(QFile::exists(r.NaMesa("Rascunho.txt")));
    }
}

} // namespace
