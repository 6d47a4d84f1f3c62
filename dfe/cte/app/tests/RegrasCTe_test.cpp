// The CT-e screen's rules: the tax group by intra- or interstate delivery,
// the ICMS of the value, the instalments (above zero, whole cents, summing
// exactly to the value), the invoice list without repeats, and the save of
// the CT-e with its key row, instalments and invoice links in one
// transaction, refused over a CT-e another workstation numbered meanwhile.

#include "ApoioCTeApp.h"

#include "dfe/cte/app/RegrasCTe.h"
#include "dfe/cte/app/TDMCTe.h"
#include "dfe/cte/app/TServicoCTe.h"

#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "tests/support/LockWait.h"

#include <thread>

using namespace cteappteste;
using kv::Decimal;

namespace {

// Builds a Decimal from literal text, so each case states its value exactly as typed. For example,
// "150.004" keeps its third decimal place for the two-decimal refusals.
Decimal dec(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// Shared fixture for the CT-e rule tests. Its constructor adds rows on top of what CTeAppTest
// provides, and its helpers open a new CT-e and read back every invoice link.
class RegrasCTe : public CTeAppTest
{
protected:
    // Group 1 is set as operation's intrastate group and group 3 as its interstate one, for every
    // opnf row. Group 3's CFOP 0 and group 2's CST '00' are the values the refusal table expects
    // to be reported as missing. Invoices 902 and 903 start unlinked.
    RegrasCTe()
    {
        // Customer 22 receives in São Paulo, like the company; 20 in Rio.
        tdb.exec(R"(
insert into par (parcod, pardes, parmuncod) values (22, 'Cliente Paulista', 3550308);
insert into cli (cliparcod, climuncodent) values (22, 3550308);
insert into gt (gtcod, gtdes, gtcstcod, gtcfopcod, gtaliqicms, gtpercredbc) values
  (1, 'FRETE SP', '20', 5353, 12, 20), (2, 'FRETE INTER', '00', 6353, 7, 0), (3, 'SEM CFOP', '41', 0, 0, 0);
update opnf set opnfgtcode = 1, opnfgtcodi = 3;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfvl) values
  (902, 10, 20, 902, '1', 500), (903, 10, 20, 903, '1', 250);
)");
    }

    // A new CT-e of customer 20 worth 150.00, posted by the save.
    void novoCTe(TDMCTe &dm)
    {
        // Code 0 opens no stored CT-e. The appended row gets its real code only when GravarCTe
        // saves it, as the "not 0" check in the save test relies on.
        dm.Abrir(0);
        dm.QCTe.Append();
        // Shortens the by-name field lookup, since every name here is plain ASCII.
        auto f = [&](const char *c) { return dm.QCTe.FieldByName(QString::fromLatin1(c)); };
        f("cteempparcod")->SetAsInteger(10);
        f("cteopnfcod")->SetAsInteger(5);
        f("ctedestparcod")->SetAsInteger(20);
        // CST 20 and CFOP 5353 are the values of tax group 1.
        f("ctecstcod")->SetAsInteger(20);
        f("ctecfopcod")->SetAsInteger(5353);
        f("cterespseguro")->SetAsInteger(0);
        // 150.00 is also the sum of CT-e 1's two stored instalments, so both CT-e carry the same
        // value.
        f("ctevl")->SetAsDecimal(dec("150"));
    }
    // Returns every invoice as "code>CT-e code", with 0 when unlinked, ordered by code. Before any
    // save it reads "900>1,901>1,902>0,903>0", so one string comparison checks all links at once.
    QString ligacoes() const
    {
        return tdb.scalar("select string_agg(nfcod || '>' || coalesce(nfctecod, 0), ',' order by nfcod) from nf");
    }
};

TEST_F(RegrasCTe, TheTaxGroupFollowsTheDeliveryStateAndMustHaveCSTAndCFOP)
{
    // Customer 22 receives in the company's state, so operation 5's intrastate group 1 is chosen
    // and its CST, CFOP, rate and reduction come back as stored.
    const regrascte::Tributacao t = regrascte::CarregarTributacao(5, 10, 22);
    EXPECT_EQ(t.cst, 20);
    EXPECT_EQ(t.cfop, 5353);
    EXPECT_EQ(t.aliquota, Decimal(12));
    EXPECT_EQ(t.percentualReducao, Decimal(20));

    // Each row's preparation persists into the next rows, so the order matters. The first row
    // fails on group 3's missing CFOP. The second switches the interstate group to 2 and fails on
    // CST. The third removes the interstate group. The fourth also clears the intrastate one and
    // uses customer 22 to reach that check.
    const struct {
        const char *preparo;
        int cliente;
        QString mensagem;
    } recusas[] = {
        {"", 20, "O Grupo de Tributação SEM CFOP não possui CFOP."},
        {"update opnf set opnfgtcodi = 2", 20, "O Grupo de Tributação FRETE INTER não possui CST."},
        {"update opnf set opnfgtcodi = null", 20, "Essa Operação não possui Grupo de Tributação InterEstadual configurado."},
        {"update opnf set opnfgtcode = 0", 22, "Essa Operação não possui Grupo de Tributação Estadual configurado."},
    };
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.mensagem.toStdString());
        // An empty preparation runs nothing, so the first row sees the fixture's state unchanged.
        if (*r.preparo)
            tdb.exec(r.preparo);
        try {
            regrascte::CarregarTributacao(5, 10, r.cliente);
            // Reached only when CarregarTributacao returns instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), r.mensagem);
        }
    }
}

TEST_F(RegrasCTe, TheICMSTaxesTheShareOfTheBaseThePercentageGives)
{
    // The expected results show how the rule works. The base always stays the full value, and ICMS
    // is value × percentage/100 × rate/100, or the whole value when the percentage is zero or
    // negative. For example, 33.33 × 0.50 × 0.07 = 1.16655, which gives 1.17, and −5 behaves like
    // 0.
    const struct {
        const char *valor, *reducao, *aliquota, *base, *icms;
    } casos[] = {
        {"150", "0", "12", "150", "18.00"},
        {"150", "20", "12", "150", "3.60"},  // a fifth taxed, not a fifth removed
        {"100", "100", "17", "100", "17.00"},
        {"33.33", "50", "7", "33.33", "1.17"},
        {"0.25", "0", "10", "0.25", "0.02"},  // 0.025 to even
        {"150", "-5", "12", "150", "18.00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor + std::string("/") + c.reducao);
        const regrascte::ICMS r = regrascte::CalcularICMS(dec(c.valor), dec(c.reducao), dec(c.aliquota));
        EXPECT_EQ(r.base, dec(c.base));
        // Compared as two-decimal text, so a rounding difference such as 0.025 becoming "0.02"
        // shows up in the message.
        EXPECT_EQ(r.valor.toString(2), c.icms);
    }
}

TEST_F(RegrasCTe, InstalmentsMustBePositiveWholeCentsAndSumExactlyToTheValue)
{
    // 33.33 + 33.33 + 33.34 is exactly 100, so no refusal is returned. An accepted check yields a
    // value that tests false, and a refused one yields the message.
    EXPECT_FALSE(regrascte::ConferirParcelas({dec("33.33"), dec("33.33"), dec("33.34")}, dec("100")));
    // 1000 + 234.5 equals 1234.50: a different count of decimal places in the typed text does not
    // make the values differ.
    EXPECT_FALSE(regrascte::ConferirParcelas({dec("1000"), dec("234.5")}, dec("1234.50")));
    // Common start of the sum refusal. The amounts after it are formatted with a comma and two
    // decimals, while the decimal-place refusals repeat the typed value with a point.
    const QString difere = QStringLiteral("O valor do Conhecimento difere do somatório das parcelas lançadas nas "
                                          "condições de pagamento\nValor do Conhecimento: ");
    // Positions in the messages count from 1. An empty list sums to 0,00. Example: 75.005 + 74.995
    // is exactly 150, yet it is refused for the third decimal place, so that check comes before
    // the sum.
    const struct {
        const char *caso;
        std::vector<Decimal> parcelas;
        const char *valor;
        QString recusa;
    } casos[] = {
        {"a cent short", {dec("33.33"), dec("33.33"), dec("33.33")}, "100",
         difere + "100,00\nValor das Parcelas: 99,99"},
        {"no instalments", {}, "0.01", difere + "0,01\nValor das Parcelas: 0,00"},
        {"a negative instalment", {dec("200.00"), dec("-50.00")}, "150",
         "O valor da parcela 2 deve ser maior que zero"},
        {"a zero instalment", {dec("150.00"), dec("0.00")}, "150", "O valor da parcela 2 deve ser maior que zero"},
        {"a value below one cent", {dec("75.00"), dec("75.00")}, "150.004",
         "O valor do Conhecimento deve ter no máximo duas casas decimais: 150.004"},
        {"an instalment below one cent", {dec("75.005"), dec("74.995")}, "150",
         "O valor da parcela 1 deve ter no máximo duas casas decimais: 75.005"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(regrascte::ConferirParcelas(c.parcelas, dec(c.valor)), c.recusa);
    }
}

// The save without the screen refuses the same: nothing is written and the
// typed values stay for the correction.
TEST_F(RegrasCTe, TheSaveItselfRefusesInstalmentsThatDoNotMakeTheValue)
{
    const struct {
        const char *caso;
        const char *valor, *primeira, *segunda;
        QString recusa;
    } casos[] = {
        {"negative", "150", "200", "-50", "O valor da parcela 2 deve ser maior que zero"},
        {"zero", "150", "150", "0", "O valor da parcela 2 deve ser maior que zero"},
        {"value below one cent", "150.004", "75", "75",
         "O valor do Conhecimento deve ter no máximo duas casas decimais: 150.004"},
        {"not the value", "150", "75", "70",
         "O valor do Conhecimento difere do somatório das parcelas lançadas nas condições de pagamento\n"
         "Valor do Conhecimento: 150,00\nValor das Parcelas: 145,00"},
        {"no value", "0", "75", "75", "O campo: Valor do Serviço deve ser maior que zero"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case opens a new module on CT-e 1, whose two stored instalments of 75.00 the checks
        // below expect unchanged.
        TDMCTe um;
        um.Abrir(1);
        um.QCTe.Edit();
        // The observation is typed only to prove afterwards that nothing of the row reached the
        // database.
        um.QCTe.FieldByName("ctevl")->SetAsDecimal(dec(c.valor));
        um.QCTe.FieldByName("cteobs")->SetAsString("corrigir");
        // Edits the first and then the second instalment row in dataset order, moving on after
        // each post.
        for (const char *v : {c.primeira, c.segunda}) {
            um.QCTePlpg.Edit();
            um.QCTePlpg.FieldByName("cteplpgv")->SetAsDecimal(dec(v));
            um.QCTePlpg.Post();
            um.QCTePlpg.Next();
        }
        try {
            // 900 and 901 are the invoices CT-e 1 already has.
            regrascte::GravarCTe(um, {900, 901}, true);
            ADD_FAILURE() << "saved";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.recusa);
        }
        // The stored value and the empty observation show that the refused save wrote nothing.
        EXPECT_EQ(tdb.scalar("select concat_ws('|', ctevl, coalesce(cteobs, '')) from cte where ctecod = 1"),
                  "150.00|");
        EXPECT_EQ(tdb.scalar("select string_agg(cteplpgv::text, ',' order by cteplpgparc) from cteplpg"),
                  "75.00,75.00");
        EXPECT_TRUE(um.QCTe.UpdatesPending()) << "the typed values are kept";
        // No transaction may stay open after a refusal, or the next case would run inside it.
        EXPECT_FALSE(database.InTransaction());
    }
}

TEST_F(RegrasCTe, AnInvoicePickedTwiceCountsOnce)
{
    std::vector<regrascte::NotaCTe> notas;
    EXPECT_TRUE(regrascte::IncluirNota(notas, {902, dec("500")}));
    EXPECT_TRUE(regrascte::IncluirNota(notas, {903, dec("250")}));
    // A second pick of invoice 902 returns false and leaves the list unchanged. The total stays
    // 500 + 250 = 750.
    EXPECT_FALSE(regrascte::IncluirNota(notas, {902, dec("500")}));
    EXPECT_EQ(notas.size(), 2u);
    EXPECT_EQ(regrascte::ValorMercadorias(notas), dec("750"));
}

TEST_F(RegrasCTe, SavingWritesTheCTeItsSingleKeyRowAndTheInvoiceLinks)
{
    TDMCTe dm;
    novoCTe(dm);
    // Links the new CT-e to 902 and 903 and leaves CT-e 1's links to 900 and 901 as they were.
    regrascte::GravarCTe(dm, {902, 903}, false);
    const QString novo = dm.QCTe.FieldByName("ctecod")->AsString();
    ASSERT_NE(novo, "0");
    EXPECT_EQ(tdb.scalar("select count(*) from ctexml where ctexmlctecod = " + novo), "1");
    EXPECT_EQ(ligacoes(), "900>1,901>1,902>" + novo + ",903>" + novo);

    // Saved again with one invoice less: still one key row, the other
    // invoice let go.
    dm.QCTe.Edit();
    // Saving again with only 903 releases 902 back to 0 and does not add a second key row.
    regrascte::GravarCTe(dm, {903}, false);
    EXPECT_EQ(tdb.scalar("select count(*) from ctexml where ctexmlctecod = " + novo), "1");
    EXPECT_EQ(ligacoes(), "900>1,901>1,902>0,903>" + novo);

    // CT-e 1 with receivables: its pending instalment gets the CT-e's code.
    TDMCTe um;
    um.Abrir(1);
    um.QCTe.Edit();
    // The new value is 160 = 75 + 75 + the new instalment of 10, so the sum check accepts it.
    um.QCTe.FieldByName("ctevl")->SetAsDecimal(dec("160"));
    um.QCTePlpg.Append();
    um.QCTePlpg.FieldByName("cteplpgparc")->SetAsInteger(3);
    um.QCTePlpg.FieldByName("cteplpgtccod")->SetAsInteger(1);
    um.QCTePlpg.FieldByName("cteplpgv")->SetAsDecimal(dec("10"));
    um.QCTePlpg.FieldByName("cteplpgdtvenc")->SetAsDate(QDate(2026, 6, 5));
    um.QCTePlpg.Post();
    regrascte::GravarCTe(um, {900, 901}, true);
    // The appended instalment 3 now belongs to CT-e 1 next to the two stored ones.
    EXPECT_EQ(tdb.scalar("select string_agg(cteplpgparc::text, ',' order by cteplpgparc) from cteplpg "
                         "where cteplpgctecod = 1"),
              "1,2,3");
    EXPECT_EQ(tdb.scalar("select count(*) from ctexml where ctexmlctecod = 1"), "1");
}

TEST_F(RegrasCTe, AFailureInTheInvoiceLinksLeavesNothingAndTheSaveCanBeRepeated)
{
    // The trigger makes the update of invoice 903 fail, so the save breaks after the CT-e and
    // invoice 902 were already written in the same transaction.
    tdb.exec(R"(
create function falha_nf() returns trigger language plpgsql as
  $$ begin if new.nfcod = 903 then raise exception 'nota bloqueada'; end if; return new; end $$;
create trigger falha_nf before update on nf for each row execute function falha_nf();
)");
    TDMCTe dm;
    novoCTe(dm);
    try {
        regrascte::GravarCTe(dm, {902, 903}, false);
        ADD_FAILURE() << "saved";
    } catch (const std::exception &) {
    }
    // Only CT-e 1 and its key row remain, and 902 is unlinked again, so the earlier writes were
    // rolled back together.
    EXPECT_EQ(contagem("cte"), "1");
    EXPECT_EQ(contagem("ctexml"), "1");
    EXPECT_EQ(ligacoes(), "900>1,901>1,902>0,903>0");
    // The transaction control must have no owner after the failure, or the repeated save could not
    // start its own transaction.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_TRUE(dm.QCTe.UpdatesPending()) << "the typed CT-e is kept";

    // Corrected, the same typed CT-e saves.
    tdb.exec("drop trigger falha_nf on nf");
    // The row is put back into edit before the repeated save, as in the other re-saves.
    dm.QCTe.Edit();
    regrascte::GravarCTe(dm, {902, 903}, false);
    EXPECT_EQ(contagem("cte"), "2");
    EXPECT_EQ(contagem("ctexml"), "2");
    const QString novo = dm.QCTe.FieldByName("ctecod")->AsString();
    EXPECT_EQ(ligacoes(), "900>1,901>1,902>" + novo + ",903>" + novo);
}

// Workstation B links invoice 902 to CT-e 1 and has not committed; A,
// saving a new CT-e with the same invoice, waits on the invoice's row and
// then refuses it.
TEST_F(RegrasCTe, TwoWorkstationsCannotLinkOneInvoiceToTwoCTe)
{
    TDatabase estacaoB;
    // Runs CT-e 1's save on workstation B's connection and leaves it uncommitted, so B holds the
    // lock on invoice 902's row.
    comoOutraEstacao(estacaoB, [&] {
        TDMCTe um;
        um.Abrir(1);
        um.QCTe.Edit();
        regrascte::GravarCTe(um, {900, 901, 902}, true);
    });

    // Commits B only once the test database shows a session waiting on a lock. This ensures A is
    // blocked on the row before B commits, instead of racing past it.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    TDMCTe dm;
    novoCTe(dm);
    try {
        // A waits on 902's row until B commits, then sees it linked to CT-e 1 and refuses.
        regrascte::GravarCTe(dm, {902}, false);
        ADD_FAILURE() << "linked twice";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "A nota 902 já está relacionada ao CT-e 1");
    }
    terminaB.join();
    EXPECT_EQ(ligacoes(), "900>1,901>1,902>1,903>0");
    // The refusal comes before a second CT-e row exists, or the count check rules out one kept.
    EXPECT_EQ(contagem("cte"), "1");
}

// An invoice picked for a CT-e and then cancelled or deleted elsewhere is
// refused on its locked row, naming it: nothing of the save is written. In
// the first case workstation B cancels the invoice and A waits for it.
TEST_F(RegrasCTe, AnInvoiceCancelledOrDeletedSinceItWasPickedIsRefused)
{
    struct Caso {
        const char *nome;
        const char *outraEstacao;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"cancelled", "update nf set nfsta = 'EX' where nfcod = 903",
         "A nota 903 foi cancelada e não pode ser relacionada ao CT-e"},
        {"deleted", "delete from nf where nfcod = 903", "A nota de código 903 não foi encontrada"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TDatabase estacaoB;
        // B cancels or deletes 903 without committing, holding its row while A saves.
        comoOutraEstacao(estacaoB, [&] { ExecutaSQL(QString::fromLatin1(caso.outraEstacao)); });
        std::thread terminaB([&] {
            kv::test::waitForLockWaiter(tdb);
            estacaoB.Commit();
        });
        TDMCTe dm;
        novoCTe(dm);
        try {
            regrascte::GravarCTe(dm, {902, 903}, false);
            ADD_FAILURE() << "saved";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(caso.mensagem));
        }
        terminaB.join();
        EXPECT_EQ(contagem("cte"), "1");
        EXPECT_EQ(contagem("ctexml"), "1");
        // No invoice points to a CT-e code above 1, so neither 902 nor 903 kept a link from the
        // refused save.
        EXPECT_EQ(tdb.scalar("select count(*) from nf where nfctecod > 1"), "0");
        EXPECT_TRUE(dm.QCTe.UpdatesPending()) << "the typed CT-e is kept";
        // Deleting and inserting restores invoice 903 whether this case cancelled it or deleted
        // it, so the next case starts from the same row.
        tdb.exec("delete from nf where nfcod = 903; insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                 "nfvl) values (903, 10, 20, 903, '1', 250)");
    }
}

// Workstation A opened CT-e 1 before B numbered it. B numbers it, stores
// its key and protocol and has not committed; A's save of an observation
// waits on the CT-e's row and is then refused: number, status, key and
// protocol stay as B left them and A keeps what was typed.
TEST_F(RegrasCTe, AScreenOpenedBeforeAnotherWorkstationNumberedTheCTeCannotSaveOverIt)
{
    TDMCTe deA;
    deA.Abrir(1);
    deA.QCTe.Edit();
    // Typed before B numbers the CT-e, so A's screen holds values read before the numbering.
    deA.QCTe.FieldByName("cteobs")->SetAsString("entregar pela manhã");

    TDatabase estacaoB;
    // B numbers CT-e 1 and stores its key, protocol and status in the key row, all inside one
    // uncommitted transaction.
    comoOutraEstacao(estacaoB, [&] {
        TServicoCTeFaturar faturar(1);
        faturar.Faturar();
        ExecutaSQL(QStringLiteral("update ctexml set ctexmlchave = :0, ctexml_infprot_nprot = '135260000000001', "
                                  "ctexml_infprot_cstat = '100' where ctexmlctecod = 1"),
                   Chave1);
    });
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    try {
        // A waits on CT-e 1's row until B commits, then finds it numbered and refuses instead of
        // writing its observation.
        regrascte::GravarCTe(deA, {900, 901}, true);
        ADD_FAILURE() << "saved over the numbered CT-e";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Esse CT-e já foi numerado (número 101) por outra estação e não pode mais ser alterado");
    }
    terminaB.join();

    EXPECT_EQ(numeracao(), "101|1|FT");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', ctexmlchave, ctexml_infprot_nprot, ctexml_infprot_cstat) from ctexml"),
              Chave1 + "|135260000000001|100");
    EXPECT_EQ(tdb.scalar("select coalesce(cteobs, '') from cte where ctecod = 1"), "");
    // A's refused save leaves the single cpr row and the next number as B left them.
    EXPECT_EQ(contagem("cpr"), "1");
    EXPECT_EQ(proximoNumero(), "101");
    EXPECT_TRUE(deA.QCTe.UpdatesPending()) << "what A typed is kept";
    EXPECT_EQ(deA.QCTe.FieldByName("cteobs")->AsString(), "entregar pela manhã");
    EXPECT_FALSE(database.InTransaction());

    // A numbering run afterwards finds it numbered and authorised: it is
    // refused and draws no second number.
    try {
        // A numbering run on the authorised CT-e is refused before it draws a number, as the
        // checks after it show.
        TServicoCTeFaturar(1).Faturar();
        ADD_FAILURE() << "an authorised CT-e generated again";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "O CT-e número 101 já foi autorizado (protocolo 135260000000001): não é gerado nem "
                               "enviado de novo");
    }
    EXPECT_EQ(numeracao(), "101|1|FT");
    EXPECT_EQ(proximoNumero(), "101");
    EXPECT_EQ(contagem("cpr"), "1");
}

} // namespace

namespace {

// Extends the rule fixture with sale operations and invoices in each state the invoice picker must
// tell apart.
class PickerCTe : public RegrasCTe
{
protected:
    PickerCTe()
    {
        // 900 and 902 authorised, 903 not, 904 cancelled, 905 managerial,
        // 906 of another customer, 907 denied; 902 in loading 3.
        tdb.exec(R"(
create temp table opnf_venda as select * from opnf where opnfcod = 5;
update opnf_venda set opnfcod = 6, opnfdes = 'VENDA', opnfsta = 'C', opnftopnfcod = 'VE', opnfesp = 'NF';
insert into opnf select * from opnf_venda;
update opnf_venda set opnfcod = 7, opnfdes = 'VENDA GERENCIAL', opnfsta = 'G';
insert into opnf select * from opnf_venda;
update nf set nfopnfcod = 6, nftipoemissao = 'P', nfsta = 'FT', nfdtemi = '2026-03-02 10:00', nfvl = 100
  where nfcod in (900, 901, 902, 903);
update nf set nfcarcod = 3 where nfcod = 902;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfsta, nfdtemi, nfvl) values
  (904, 10, 20, 904, '1', 6, 'P', 'EX', '2026-03-02 10:00', 1), (905, 10, 20, 905, '1', 7, 'P', 'FT', '2026-03-02', 1),
  (906, 10, 21, 906, '1', 6, 'P', 'FT', '2026-03-02 10:00', 1), (907, 10, 20, 907, '1', 6, 'P', 'FT', '2026-03-02', 1);
update nfe set nfe_infprot_nprot = '135' where nfenfcod = 900;
insert into nfe (nfenfcod, nfenfempparcod, nfechave, nfe_infprot_nprot, nfe_infdeneg_nprot) values
  (902, 10, 'K902', '135', null), (903, 10, 'K903', null, null), (904, 10, 'K904', '135', null),
  (906, 10, 'K906', '135', null), (907, 10, 'K907', '135', '301');
)");
    }
    // "nfcod:jaSelecionada" of the rows the picker offers.
    QString oferecidas(const regrascte::FiltroNotasCTe &f)
    {
        // Runs the generated statement with its own bound parameters. It returns "code:flag" pairs
        // in code order, or an empty string when nothing is offered.
        const regrascte::ConsultaNotasCTe c = regrascte::SQLNotasIncluir(f);
        QStringList r;
        for (const auto q = AbreConsulta(c.sql + QStringLiteral(" order by nfcod"), c.parametros); !q->Eof(); q->Next())
            r << q->FieldByName("nfcod")->AsString() + u':' + q->FieldByName("jaselecionada")->AsString();
        return r.join(u',');
    }
    // Baseline filter: status C, invoice 900 already listed, customer 20, company 10, over a
    // two-day period that contains the invoices' issue date.
    regrascte::FiltroNotasCTe filtro() const
    {
        regrascte::FiltroNotasCTe f;
        f.statusOperacao = QStringLiteral("C");
        f.ligadas = {900};
        f.cliente = 20;
        f.empresa = 10;
        f.de = QDate(2026, 3, 1);
        f.ate = QDate(2026, 3, 2);
        return f;
    }
};

TEST_F(PickerCTe, OffersTheCustomersAuthorisedInvoicesWithTheTypedFiltersBound)
{
    const struct {
        const char *caso;
        std::function<void(regrascte::FiltroNotasCTe &)> ajusta;
        QString esperado;
    } casos[] = {
        {"authorised ones, the listed one marked", [](auto &) {}, "900:S,902:N"},
        {"a managerial CT-e takes managerial invoices", [](auto &f) { f.statusOperacao = "G"; }, "905:N"},
        {"out of the period", [](auto &f) { f.de = f.ate = QDate(2026, 3, 3); }, ""},
        {"any date", [](auto &f) { f.de = f.ate = QDate(2026, 3, 3); f.qualquerData = true; }, "900:S,902:N"},
        {"departure date", [](auto &f) { f.tipoData = 2; }, ""},
        {"numbers", [](auto &f) { f.numeroDe = 901; f.numeroAte = 905; }, "902:N"},
        {"loading", [](auto &f) { f.carregamento = 3; }, "902:N"},
        {"another customer", [](auto &f) { f.cliente = 21; }, "906:N"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        regrascte::FiltroNotasCTe f = filtro();
        c.ajusta(f);
        EXPECT_EQ(oferecidas(f), c.esperado);
    }
    // Values stay out of the statement.
    regrascte::FiltroNotasCTe f = filtro();
    f.numeroDe = 902;
    f.carregamento = 3;
    const QString sql = regrascte::SQLNotasIncluir(f).sql;
    EXPECT_FALSE(sql.contains("902")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("2026")) << sql.toStdString();
}

} // namespace
