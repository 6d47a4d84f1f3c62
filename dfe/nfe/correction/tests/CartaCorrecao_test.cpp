/*
 * Tests the correction-letter logic in four parts. GeraCorrecoes turns a letter's current and new
 * values into ordered corrections, each with a kind, a target, a sentence and the SQL that applies
 * it. GravaCarta saves a letter, numbers it per note, applies its values and rolls everything back
 * on failure. CarregaUltimaCarta reloads the last letter. ImprimeCarta hands the note to the
 * report hook. The save tests run against a seeded database whose TDatabase is installed in the
 * globals vuzov and TControleTransacao, so GravaCarta uses whichever connection those point at;
 * the concurrency test switches them between two connections.
 */
#include "dfe/nfe/correction/CartaCorrecao.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>

using namespace kv::nfe;

namespace {

// Builds a letter for note 10 and partner 7 with no corrections. cliente tells whether the partner
// has a customer row, which decides whether address kinds update cli or par.
DadosCarta Nota(bool cliente)
{
    DadosCarta d;
    d.notaCod = 10;
    d.parceiro = 7;
    d.cliente = cliente;
    return d;
}

// ---- the corrections a letter records ----

struct CasoCorrecao {
    // Case label, shown through SCOPED_TRACE when an expectation fails.
    const char *nome;
    // Passed to Nota, so it picks the cli or par target for address kinds.
    bool cliente;
    // Fills the values of the letter under test; a captureless lambda converts to this pointer.
    void (*preenche)(DadosCarta &);
    // Expected kinds in order, each with its object kind and sentence; empty
    // when nothing is recorded.
    std::vector<std::array<const char *, 3>> esperado;
    // Expected sqlAplica of the first correction; nullptr skips that check. The statements bind
    // the new value to :0 and the key to :1.
    const char *sqlPrimeira;
};

// The cases show the comparison rules. Text fields are recorded only when they differ, and a case
// difference counts. Freight is recorded whenever a new type is set, even if it equals the current
// one. CST is compared as a number, so "60" against "060" is no change. The last case fills the
// fields out of order and still expects fone, freight, fantasia, obs, CFOP, then CST. A blank
// current freight yields the double space in "se lê:  leia-se".
const CasoCorrecao kCasos[] = {
    {"customer address goes to cli", true,
     [](DadosCarta &d) { d.cabecalho.endereco = {"Rua A", "Rua B"}; },
     {{"ENDERECO_DESTINATARIO", "cliente", "No campo Endereço do destinatário, onde se lê: Rua A leia-se: Rua B"}},
     "update cli set cliruaent = :0 where cliparcod =:1 "},
    {"partner without customer row goes to par", false,
     [](DadosCarta &d) { d.cabecalho.endereco = {"Rua A", "Rua B"}; },
     {{"ENDERECO_DESTINATARIO", "cliente", "No campo Endereço do destinatário, onde se lê: Rua A leia-se: Rua B"}},
     "update par set parrua = :0 where parcod =:1 "},
    {"same address records nothing", true,
     [](DadosCarta &d) { d.cabecalho.endereco = {"Rua A", "Rua A"}; }, {}, nullptr},
    {"address differing only in case is a correction", true,
     [](DadosCarta &d) { d.cabecalho.endereco = {"Rua A", "RUA A"}; },
     {{"ENDERECO_DESTINATARIO", "cliente", "No campo Endereço do destinatário, onde se lê: Rua A leia-se: RUA A"}},
     nullptr},
    {"same freight type is still recorded", true,
     [](DadosCarta &d) { d.cabecalho.freteAtual = "C"; d.cabecalho.freteNovo = "C"; },
     {{"TIPO_FRETE", "nf", "No campo Tipo de Frete, onde se lê: C leia-se: C"}},
     "update nf set nftipofrete = :0 where nfcod =:1 "},
    {"CST 060 against 60 records nothing", true,
     [](DadosCarta &d) { d.itens.push_back({5, 1, 5102, 0, "60", "060"}); }, {}, nullptr},
    {"name of a customer goes to the partner row", true,
     [](DadosCarta &d) { d.cabecalho.razao = {"X Ltda", "Y Ltda"}; },
     {{"RAZAO", "cliente", "No campo Razão Social, onde se lê: X Ltda leia-se: Y Ltda"}},
     "update par set pardes = :0 where parcod =:1 "},
    {"kinds come in the table's order", false,
     [](DadosCarta &d) {
         // Fields in order: product 5, packaging 1, CFOP 5102 to 5405, CST "00" to "10".
         d.itens.push_back({5, 1, 5102, 5405, "00", "10"});
         d.cabecalho.obs = {"", "nova obs"};
         d.cabecalho.fantasia = {"F", "G"};
         d.cabecalho.freteNovo = "F";
         d.cabecalho.fone = {"1", "2"};
     },
     {{"FONE_DESTINATARIO", "cliente", "No campo Fone do destinatário, onde se lê: 1 leia-se: 2"},
      {"TIPO_FRETE", "nf", "No campo Tipo de Frete, onde se lê:  leia-se: F"},
      {"FANTASIA", "cliente", "No campo Fantasia, onde se lê: F leia-se: G"},
      {"OBS", "nf", "No campo observação, onde se lê:  leia-se: nova obs"},
      {"CFOP", "nfi", "Produto:5. No campo CFOP, onde se lê: 5102 leia-se: 5405"},
      {"CST_ICMS", "nfi", "Produto:5. No campo CST ICMS, onde se lê: 00 leia-se: 10"}},
     "update par set parfone = :0 where parcod =:1 "},
};

TEST(CartaCorrecaoGeracao, KindsTargetsAndSentences)
{
    for (const CasoCorrecao &caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        DadosCarta d = Nota(caso.cliente);
        caso.preenche(d);
        const auto out = GeraCorrecoes(d);
        // ASSERT rather than EXPECT, so the loop below never indexes past the shorter vector.
        ASSERT_EQ(out.size(), caso.esperado.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].item, QString::fromUtf8(caso.esperado[i][0]));
            EXPECT_EQ(out[i].itemDes, QString::fromUtf8(caso.esperado[i][1]));
            EXPECT_EQ(out[i].descricao, QString::fromUtf8(caso.esperado[i][2]));
        }
        if (caso.sqlPrimeira) {
            EXPECT_EQ(out.front().sqlAplica, QString::fromUtf8(caso.sqlPrimeira));
        }
    }
}

// On a service note, the freight kind keeps itemDes "nf" but its SQL updates serv. OBS targets
// "serv", and the item sentence starts with "Serviço:". The CST change 00 to 41 is dropped, so
// three corrections remain: freight, obs and CFOP.
TEST(CartaCorrecaoGeracao, ServiceNoteKindsAndNoCst)
{
    DadosCarta d = Nota(false);
    d.tipo = TipoNotaCarta::Servico;
    d.cabecalho.obs = {"a", "b"};
    d.cabecalho.freteNovo = "C";
    d.itens.push_back({9, 0, 5933, 6933, "00", "41"});
    const auto out = GeraCorrecoes(d);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].itemDes, "nf");
    EXPECT_EQ(out[0].sqlAplica, "update serv set servtipofrete = :0 where servcod =:1 ");
    EXPECT_EQ(out[1].itemDes, "serv");
    EXPECT_EQ(out[2].descricao, QString::fromUtf8("Serviço:9. No campo CFOP, onde se lê: 5933 leia-se: 6933"));
}

// Because CST values are compared numerically, a non-numeric new CST makes generation throw
// instead of being recorded.
TEST(CartaCorrecaoGeracao, CstThatIsNotANumberFails)
{
    DadosCarta d = Nota(true);
    d.itens.push_back({5, 1, 0, 0, "60", "6x"});
    EXPECT_THROW(GeraCorrecoes(d), Exception);
}

// ---- the save ----

class CartaCorrecaoGravacao : public ::testing::Test {
protected:
    // Partner 7 has a customer row and partner 8 has none. Note 10 is a goods invoice for 7 and
    // note 11 one for 8. Service note 20 belongs to 8 and has two servi rows for product 9.
    // CodigoUsuario 3 is expected later as the letter's creator.
    void SetUp() override
    {
        db.exec("insert into par (parcod, pardes, parrua) values (7, 'Cliente', 'Rua A'), (8, 'Outro', 'Rua P')");
        db.exec("insert into cli (cliparcod, cliruaent) values (7, 'Rua A')");
        db.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nftipofrete, nfobs) "
                "values (10, 1, 7, 100, '1', 'C', 'obs'), (11, 1, 8, 101, '1', 'F', '')");
        db.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nficstcod) values (10, 5, 1, 5102, '00')");
        db.exec("insert into serv (servcod, servcliparcod) values (20, 8)");
        db.exec("insert into servi (serviservempparcod, serviservcod, serviproservcod, servicfopcod) "
                "values (1, 20, 9, 5933), (2, 20, 9, 5933)");
        database.SetConnectionString(db.conninfo());
        database.Open();
        vuzov = &database;
        TControleTransacao::DefineDatabase(&database);
        CodigoUsuario = 3;
    }
    // Clears both globals so no later code reaches this fixture's connection after it is
    // destroyed.
    void TearDown() override
    {
        vuzov = nullptr;
        TControleTransacao::DefineDatabase(nullptr);
    }

    kv::test::TestDatabase db;
    TDatabase database;
};

// A letter with no corrections is still saved as a head row without item rows. Sequence numbers
// count per invoice, giving 1,2 for note 10 and 1 for note 11. GravaCarta returns the new
// nfccecod, used here to check the second letter's creator and its null service key and answer
// columns.
TEST_F(CartaCorrecaoGravacao, EmptyLettersAreNumberedPerInvoiceWithoutAnswerColumns)
{
    DadosCarta d = Nota(true);
    GravaCarta(d);
    const int segunda = GravaCarta(d);
    d.notaCod = 11;
    GravaCarta(d);
    EXPECT_EQ(db.scalar("select string_agg(nfcceseq::text, ',' order by nfccecod) from nfcce where nfccenfcod = 10"), "1,2");
    EXPECT_EQ(db.scalar(QStringLiteral("select nfcceseq||'/'||nfccecadusuparcod||'/'||(nfcceservcod is null)||'/'"
                                       "||(nfccecstat is null and nfccenprot is null and nfccechnfe is null) "
                                       "from nfcce where nfccecod = %1").arg(segunda)),
              "2/3/true/true");
    EXPECT_EQ(db.scalar("select nfcceseq from nfcce where nfccenfcod = 11"), "1");
    EXPECT_EQ(db.scalar("select count(*) from nfccei"), "0");
}

// The customer's address goes to cli, leaving the partner's parrua alone, while the name updates
// par. Freight goes to nf, and CFOP and CST go to nfi. Item rows are numbered 1 to 5 in kind
// order. Their item code is the partner for header kinds, the note for freight and the product for
// item kinds.
TEST_F(CartaCorrecaoGravacao, SaveAppliesValuesAndNumbersRows)
{
    DadosCarta d = Nota(true);
    d.cabecalho.endereco = {"Rua A", "Rua B"};
    d.cabecalho.razao = {"Cliente", "Cliente Novo"};
    d.cabecalho.freteAtual = "C";
    d.cabecalho.freteNovo = "F";
    d.itens.push_back({5, 1, 5102, 5405, "00", "10"});
    const int carta = GravaCarta(d);
    EXPECT_EQ(db.scalar("select cliruaent from cli where cliparcod = 7"), "Rua B");
    EXPECT_EQ(db.scalar("select parrua||'/'||pardes from par where parcod = 7"), "Rua A/Cliente Novo");
    EXPECT_EQ(db.scalar("select nftipofrete from nf where nfcod = 10"), "F");
    EXPECT_EQ(db.scalar("select nficfopcod||'/'||nficstcod from nfi where nfinfcod = 10"), "5405/10");
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select string_agg(nfcceiseq||':'||nfcceiitem||':'||nfcceiitemcod||':'||nfcceivaloranterior||'>'"
                  "||nfcceivaloratual, ',' order by nfcceiseq) from nfccei where nfcceinfccecod = %1").arg(carta)),
              "1:ENDERECO_DESTINATARIO:7:Rua A>Rua B,2:TIPO_FRETE:10:C>F,3:RAZAO:7:Cliente>Cliente Novo,"
              "4:CFOP:5:5102>5405,5:CST_ICMS:5:00>10");
}

// Service letters are keyed by nfcceservcod with nfccenfcod null. The goods letter saved in
// between leaves this note's numbering at 1,2. A CFOP correction for product 9 updates both servi
// rows of that product.
TEST_F(CartaCorrecaoGravacao, ServiceLetterKeysTheNoteAndCorrectsEveryRowOfTheProduct)
{
    DadosCarta d = Nota(false);
    d.tipo = TipoNotaCarta::Servico;
    d.notaCod = 20;
    d.parceiro = 8;
    d.itens.push_back({9, 0, 5933, 6933, "", ""});
    GravaCarta(d);
    GravaCarta(Nota(true));  // a goods letter does not count for the note
    GravaCarta(d);
    EXPECT_EQ(db.scalar("select string_agg(nfcceseq::text, ',' order by nfccecod) from nfcce "
                        "where nfcceservcod = 20 and nfccenfcod is null"), "1,2");
    EXPECT_EQ(db.scalar("select string_agg(servicfopcod::text, ',') from servi where serviservcod = 20"), "6933,6933");
}

TEST_F(CartaCorrecaoGravacao, SecondLetterCarriesTheFirstForward)
{
    // Product 5 in two packagings: the carried item correction lands on the
    // row the first letter corrected, and the other packaging keeps its own
    // CFOP and CST when the second letter is saved.
    db.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nficstcod) values (10, 5, 2, 5102, '00')");
    DadosCarta d = Nota(true);
    // Returns false when the note has no earlier letter, leaving d as it was.
    EXPECT_FALSE(CarregaUltimaCarta(d));
    d.cabecalho.endereco = {"Rua A", "Rua B"};
    d.cabecalho.razao = {"Cliente", "Cliente Novo"};
    d.cabecalho.freteAtual = "C";
    d.cabecalho.freteNovo = "F";
    // A new CFOP of 0 and an empty new CST mean the item is not corrected; only packaging 2 is.
    d.itens = {{5, 1, 5102, 0, "00", ""}, {5, 2, 5102, 5405, "00", "10"}};
    GravaCarta(d);

    // The screen now shows the corrected values as current ones, and typed
    // values of another invoice's letter are still in the new controls.
    DadosCarta segunda = Nota(true);
    segunda.cabecalho.endereco = {"Rua B", "digitado antes"};
    segunda.cabecalho.bairro = {"Centro", "digitado antes"};
    segunda.cabecalho.razao = {"Cliente Novo", ""};
    segunda.cabecalho.freteAtual = "F";
    segunda.itens = {{5, 1, 5102, 0, "00", ""}, {5, 2, 5405, 0, "10", ""}};
    ASSERT_TRUE(CarregaUltimaCarta(segunda));
    const CabecalhoCarta &c = segunda.cabecalho;
    EXPECT_EQ(c.endereco.atual, "Rua A");
    EXPECT_EQ(c.endereco.novo, "Rua B");
    EXPECT_EQ(c.bairro.novo, "");
    EXPECT_EQ(c.razao.novo, "");
    EXPECT_EQ(c.freteAtual, "C");
    EXPECT_EQ(c.freteNovo, "F");
    EXPECT_EQ(segunda.itens[0].cfopNovo, 0);
    EXPECT_EQ(segunda.itens[0].cstNovo, "");
    EXPECT_EQ(segunda.itens[1].cfopAtual, 5102);
    EXPECT_EQ(segunda.itens[1].cfopNovo, 5405);
    EXPECT_EQ(segunda.itens[1].cstAtual, "00");
    EXPECT_EQ(segunda.itens[1].cstNovo, "10");

    // The second letter gets sequence 2 and records only the carried address, freight, CFOP and
    // CST.
    const int carta = GravaCarta(segunda);
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select nfcceseq||':'||string_agg(nfcceiitem||'='||nfcceivaloratual, ',' order by nfcceiseq) "
                  "from nfcce join nfccei on nfccecod = nfcceinfccecod where nfccecod = %1 group by nfcceseq")
                  .arg(carta)),
              "2:ENDERECO_DESTINATARIO=Rua B,TIPO_FRETE=F,CFOP=5405,CST_ICMS=10");
    EXPECT_EQ(db.scalar("select string_agg(nfiuvecod||'='||nficfopcod||'/'||trim(nficstcod), ',' order by nfiuvecod) "
                        "from nfi where nfinfcod = 10 and nfiprocod = 5"),
              "1=5102/00,2=5405/10");
}

// The observation and address updates run before the failing item update, so this proves the whole
// save is one transaction. Nothing stays open, and no letter row or header change survives.
TEST_F(CartaCorrecaoGravacao, FailureLeavesNoLetterRegisterOrInvoiceChange)
{
    DadosCarta d = Nota(true);
    d.cabecalho.endereco = {"Rua A", "Rua B"};
    d.cabecalho.obs = {"obs", "nova"};
    // nficstcod holds four characters: the item update fails after the
    // header updates ran.
    d.itens.push_back({5, 1, 5102, 0, "00", "123456"});
    EXPECT_THROW(GravaCarta(d), kv::BaseException);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(db.scalar("select count(*) from nfcce"), "0");
    EXPECT_EQ(db.scalar("select count(*) from nfccei"), "0");
    EXPECT_EQ(db.scalar("select cliruaent from cli where cliparcod = 7"), "Rua A");
    EXPECT_EQ(db.scalar("select nfobs from nf where nfcod = 10"), "obs");
}

// GravaCarta rechecks the note before writing. The message names nfnum for goods, servnfnum for
// services, or the code itself when the row is gone (11). The changes accumulate across cases, but
// each touches a different note.
TEST_F(CartaCorrecaoGravacao, NoteCancelledOrRemovedSinceTheLoadTakesNoLetter)
{
    const struct {
        const char *nome;
        TipoNotaCarta tipo;
        int nota;
        const char *muda;
        const char *mensagem;
    } casos[] = {
        {"goods invoice cancelled", TipoNotaCarta::Mercadoria, 10, "update nf set nfsta = 'EX' where nfcod = 10",
         "A nota 100 foi cancelada ou excluída por outra estação; a carta de correção não foi gravada."},
        {"service note excluded", TipoNotaCarta::Servico, 20,
         "update serv set servsta = 'EX', servnfnum = 300 where servcod = 20",
         "A nota 300 foi cancelada ou excluída por outra estação; a carta de correção não foi gravada."},
        {"goods invoice removed", TipoNotaCarta::Mercadoria, 11, "delete from nf where nfcod = 11",
         "A nota 11 foi cancelada ou excluída por outra estação; a carta de correção não foi gravada."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec(c.muda);
        DadosCarta d = Nota(true);
        d.tipo = c.tipo;
        d.notaCod = c.nota;
        d.cabecalho.endereco = {"Rua A", "Rua B"};
        d.cabecalho.obs = {"obs", "nova"};
        try {
            GravaCarta(d);
            ADD_FAILURE() << "the letter was saved";
        } catch (const kv::BaseException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_FALSE(database.InTransaction());
        EXPECT_EQ(db.scalar("select count(*) from nfcce"), "0");
        EXPECT_EQ(db.scalar("select cliruaent from cli where cliparcod = 7"), "Rua A");
        EXPECT_EQ(db.scalar("select count(*) from nf where nfobs = 'nova'"), "0");
        EXPECT_EQ(db.scalar("select count(*) from serv where servobs = 'nova'"), "0");
    }
}

// P_EMP comes from CodigoEmpresa, P_USU from the user's parfan and P_NFCOD from the note code. The
// report name depends on the note type. Note code 0 makes no call and throws nothing.
TEST_F(CartaCorrecaoGravacao, PrintHandsTheNoteToTheRunnerOrSaysItIsMissing)
{
    db.exec("insert into par (parcod, parfan) values (3, 'Operador')");
    CodigoEmpresa = 1;
    QStringList chamadas;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &fl) {
        chamadas << r + "|" + p + "|" + f + "|" + fl;
    };
    ImprimeCarta(TipoNotaCarta::Servico, 20);
    ImprimeCarta(TipoNotaCarta::Mercadoria, 10);
    ImprimeCarta(TipoNotaCarta::Mercadoria, 0);
    EXPECT_EQ(chamadas, QStringList({"th_carta_correcao_nfcce_serv| P_EMP=1 P_USU=Operador P_NFCOD=20|VIS|N",
                                     "th_carta_correcao_nfcce| P_EMP=1 P_USU=Operador P_NFCOD=10|VIS|N"}));

    kv::ExecutaRelatorioJasperHook = nullptr;
    // Without a hook, printing throws the RotinaIndisponivel message, and the letter saved just
    // before stays in place.
    GravaCarta(Nota(true));
    try {
        ImprimeCarta(TipoNotaCarta::Mercadoria, 10);
        ADD_FAILURE() << "printing without a runner must fail";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), kv::RotinaIndisponivel("ExecutaRelatorioJasper"));
    }
    EXPECT_EQ(db.scalar("select count(*) from nfcce"), "1");
}

// GravaCarta leaves an outer transaction open, so the first letter's lock is held until the Commit
// below.
TEST_F(CartaCorrecaoGravacao, TwoWorkstationsGetConsecutiveNumbers)
{
    // The first workstation's save is held open (its transaction begun
    // outside, so the save does not commit it).
    TDatabase primeira;
    primeira.SetConnectionString(db.conninfo());
    primeira.Open();
    primeira.StartTransaction();
    vuzov = &primeira;
    TControleTransacao::DefineDatabase(&primeira);
    GravaCarta(Nota(true));

    // The second saves meanwhile on its own connection and must wait for
    // the first one's letter before it counts.
    vuzov = &database;
    TControleTransacao::DefineDatabase(&database);
    // The lambda runs on another thread but reads the globals, which now point at the fixture's
    // own connection.
    auto segunda = std::async(std::launch::async, [] { return GravaCarta(Nota(true)); });
    // Polls until the second save has finished or PostgreSQL reports a session waiting on a lock.
    // The counter only bounds the loop, so the commit happens either way.
    for (int i = 0; i < 100000; ++i) {
        if (segunda.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            break;
        if (db.scalar("select count(*) from pg_stat_activity where wait_event_type = 'Lock' and datname = current_database()") != "0")
            break;
    }
    // Releasing the first transaction lets the blocked save count the committed letter and take
    // sequence 2.
    primeira.Commit();
    segunda.get();
    EXPECT_EQ(db.scalar("select string_agg(nfcceseq::text, ',' order by nfcceseq) from nfcce"), "1,2");
}

} // namespace
