/*
 * Checks the partner register hooks. Registers are entered with kv::RegistraCadastroParceiro, and
 * GeraSQLPapeisParceiro then prepares the open role's save. CriaSequenciasEmpresa, run after the
 * partner is saved, writes the partner code into the roles and can create the company's sequences.
 * Each role is a CacheTabela over its table, and the fixture calls
 * kv::test::FechaCadastrosParceiro after every test.
 */
#include "core/RegistroParceiro.h"

#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"

namespace {

using kv::CadastroAberto;
using kv::CadastroParceiro;

using Papel = kv::test::CacheTabela;

class RegistroParceiroTest : public kv::test::SessaoTest
{
protected:
    ~RegistroParceiroTest() override { kv::test::FechaCadastrosParceiro(); }
    // Lists only the sequences named seq_pc, seq_cpr or seq_pv followed by digits, sorted and
    // separated by spaces.
    QString sequencias() const
    {
        return tdb.scalar("select coalesce(string_agg(sequence_name, ' ' order by sequence_name), '')"
                          " from information_schema.sequences where sequence_name ~ '^seq_(pc|cpr|pv)[0-9]'");
    }
};

TEST_F(RegistroParceiroTest, CustomerWithoutHeadOfficeIsRefusedBeforeAnythingIsWritten)
{
    // Role table cli keyed by cliparcod, with code 0 and no stored row, so the test inserts its
    // own row.
    Papel cli(database, "cli", "cliparcod", 0);
    int item = 1;
    int focos = 0;
    CadastroAberto cadastro;
    cadastro.cadastro = CadastroParceiro::Cliente;
    cadastro.papel = &cli.fonte;
    // Both hooks capture locals by reference, so the test can change the status item and count
    // focus requests.
    cadastro.ItemStatus = [&item] { return item; };
    cadastro.FocaMatriz = [&focos] { ++focos; };
    kv::RegistraCadastroParceiro(cadastro);

    cli.q.Insert();
    // With status F and status item 1 a head office is required; items 0 and 2 pass below.
    cli.campo("clista")->SetAsString("F");
    {
        kv::ModalScript script;
        script.press("&OK");
        // The check stops the save with EAbort after the message is answered.
        EXPECT_THROW(GeraSQLPapeisParceiro(), EAbort);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(corpo(script.shown()[0]), "Informe a empresa matriz deste cliente.");
    }
    // The head-office field was asked for focus once.
    EXPECT_EQ(focos, 1);
    // The save was refused before anything was written, so no insert statement was built.
    EXPECT_TRUE(cli.us.InsertSQL.IsEmpty());

    // Another status item, or a head office given, passes; the statement
    // already has the columns the partner save fills in later.
    for (int outro : {0, 2}) {
        item = outro;
        kv::ModalScript nenhuma;
        GeraSQLPapeisParceiro();
        const QString sql = cli.us.InsertSQL.Text();
        // The insert already names cliparcod and cliparcodm, the columns the later partner save
        // fills in.
        EXPECT_TRUE(sql.contains("cliparcod") && sql.contains("cliparcodm")) << qPrintable(sql);
    }
    item = 1;
    cli.campo("cliparcodm")->SetAsInteger(191);
    // Once head office 191 is given, status item 1 passes too.
    EXPECT_NO_THROW(GeraSQLPapeisParceiro());
}

TEST_F(RegistroParceiroTest, HeadOfficeIsItsOwnHeadOfficeOnEverySave)
{
    // A stored customer row whose head office is another partner, 191.
    tdb.exec("insert into cli (cliparcod, clista, cliparcodm) values (4321, 'M', 191)");
    Papel cli(database, "cli", "cliparcod", 4321);
    CadastroAberto cadastro;
    cadastro.cadastro = CadastroParceiro::Cliente;
    cadastro.papel = &cli.fonte;
    cadastro.ItemStatus = [] { return 1; };
    kv::RegistraCadastroParceiro(cadastro);

    cli.q.Edit();
    GeraSQLPapeisParceiro();
    // With status item 1, the edited row's head office becomes its own code, and the saved row
    // keeps 4321.
    EXPECT_EQ(cli.campo("cliparcodm")->AsInteger(), 4321);
    cli.q.Post();
    cli.q.ApplyUpdates();
    EXPECT_EQ(tdb.scalar("select cliparcodm from cli where cliparcod = 4321"), "4321");
}

TEST_F(RegistroParceiroTest, NewCompanyGetsItsThreeSequencesAndAnEditedOneNone)
{
    CadastroAberto empresa;
    empresa.cadastro = CadastroParceiro::Empresa;
    kv::RegistraCadastroParceiro(empresa);

    // Not a new company, so no sequence is created for 5555.
    CriaSequenciasEmpresa(false, 5555);
    EXPECT_EQ(sequencias(), "");
    CriaSequenciasEmpresa(true, 4321);
    // A new company gets one sequence per prefix, and each starts at 1.
    EXPECT_EQ(sequencias(), "seq_cpr4321 seq_pc4321 seq_pv4321");
    for (const char *s : {"seq_pc4321", "seq_cpr4321", "seq_pv4321"})
        EXPECT_EQ(tdb.scalar(QStringLiteral("select nextval('%1')").arg(s)), "1") << s;

    // The code of an existing company: the error reaches the caller.
    EXPECT_ANY_THROW(CriaSequenciasEmpresa(true, 4321));
}

TEST_F(RegistroParceiroTest, ACompanyRegisterSavingItselfLeavesOtherPartnersWithoutSequences)
{
    // The company register is open beside a driver register whose new
    // driver is saved through the shared partner save.
    CadastroAberto empresa;
    empresa.cadastro = CadastroParceiro::Empresa;
    // The company register saves itself, so the shared save of the driver must not create
    // sequences.
    empresa.gravacaoPropria = true;
    kv::RegistraCadastroParceiro(empresa);
    Papel mot(database, "mot", "motparcod", 0);
    CadastroAberto motorista;
    motorista.cadastro = CadastroParceiro::Motorista;
    motorista.papel = &mot.fonte;
    kv::RegistraCadastroParceiro(motorista);
    mot.q.Insert();
    GeraSQLPapeisParceiro();
    mot.q.Post();

    CriaSequenciasEmpresa(true, 4321);
    EXPECT_EQ(sequencias(), "");
    // The driver row still receives the code 4321.
    EXPECT_EQ(tdb.scalar("select motparcod from mot"), "4321");
}

TEST_F(RegistroParceiroTest, NewCustomerRowTakesTheCodeAndIsItsOwnHeadOffice)
{
    Papel cli(database, "cli", "cliparcod", 0);
    CadastroAberto cadastro;
    cadastro.cadastro = CadastroParceiro::Cliente;
    cadastro.papel = &cli.fonte;
    kv::RegistraCadastroParceiro(cadastro);

    cli.q.Insert();
    cli.campo("clista")->SetAsString("F");
    cli.campo("clilim")->SetAsInteger(500);
    // Prepares the new row before posting; the code and the head office arrive only when
    // CriaSequenciasEmpresa runs.
    GeraSQLPapeisParceiro();
    cli.q.Post();
    CriaSequenciasEmpresa(true, 4321);
    EXPECT_EQ(tdb.scalar("select cliparcod || ' ' || cliparcodm || ' ' || clista || ' ' || clilim from cli"),
              "4321 4321 F 500");
    // No company register is open, so no sequence is created.
    EXPECT_EQ(sequencias(), "");
}

TEST_F(RegistroParceiroTest, SalesRepresentativeDataIsRewrittenOnEverySave)
{
    tdb.exec(R"(insert into rca (rcaparcod, rcafili, rcadnasc, rcabancod, rcaag, rcacc, rcapis)
                values (434, 'MAE', '1980-05-04', 1, '0001', '123', 'P1'))");
    Papel rca(database, "rca", "rcaparcod", 434);
    CadastroAberto cadastro;
    cadastro.cadastro = CadastroParceiro::RCA;
    cadastro.papel = &rca.fonte;
    kv::RegistraCadastroParceiro(cadastro);

    // Only the partner row changed; the database row was changed elsewhere.
    tdb.exec("update rca set rcafili = 'OUTRA', rcadnasc = null, rcabancod = 9, rcapis = null");
    // Even when the partner is not a new company, the representative's columns are rewritten from
    // the cached row, which undoes the change made directly in the table.
    CriaSequenciasEmpresa(false, 434);
    EXPECT_EQ(tdb.scalar("select rcafili || ' ' || rcadnasc || ' ' || rcabancod || ' ' || rcaag || ' ' || rcacc"
                         " || ' ' || rcapis from rca"),
              "MAE 1980-05-04 1 0001 123 P1");

    // Empty values stay empty.
    rca.q.Edit();
    rca.campo("rcadnasc")->Clear();
    rca.campo("rcabancod")->Clear();
    // Cleared fields are written as null rather than left at their stored values.
    CriaSequenciasEmpresa(false, 434);
    EXPECT_EQ(tdb.scalar("select coalesce(rcadnasc::text, '-') || ' ' || coalesce(rcabancod::text, '-') from rca"),
              "- -");
}

TEST_F(RegistroParceiroTest, OpenRegisterAndRoleAreFoundInTheirOrders)
{
    Papel rep(database, "rep", "repparcod", 0);
    Papel cli(database, "cli", "cliparcod", 0);
    // Nothing is registered yet, so both lookups give null.
    EXPECT_EQ(kv::UltimoCadastroParceiroAberto(), nullptr);
    EXPECT_EQ(kv::PapelParceiroAberto(), nullptr);

    CadastroAberto fornecedor;
    fornecedor.cadastro = CadastroParceiro::Fornecedor;
    kv::RegistraCadastroParceiro(fornecedor);
    // The supplier register has no role source, so no role is found yet.
    EXPECT_EQ(kv::PapelParceiroAberto(), nullptr);
    CadastroAberto cliente;
    cliente.cadastro = CadastroParceiro::Cliente;
    cliente.papel = &cli.fonte;
    kv::RegistraCadastroParceiro(cliente);
    CadastroAberto representante;
    representante.cadastro = CadastroParceiro::Representante;
    representante.papel = &rep.fonte;
    kv::RegistraCadastroParceiro(representante);
    // With supplier, customer and representative registered, the customer is reported, even though
    // the representative was registered after it.
    EXPECT_EQ(kv::UltimoCadastroParceiroAberto()->cadastro, CadastroParceiro::Cliente);
    EXPECT_EQ(kv::PapelParceiroAberto(), &cli.fonte);
    // Once the customer is withdrawn, the representative and its role are found.
    kv::RetiraCadastroParceiro(CadastroParceiro::Cliente);
    EXPECT_EQ(kv::UltimoCadastroParceiroAberto()->cadastro, CadastroParceiro::Representante);
    EXPECT_EQ(kv::PapelParceiroAberto(), &rep.fonte);
}

} // namespace
