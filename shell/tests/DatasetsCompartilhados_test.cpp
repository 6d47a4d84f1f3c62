/*
 * Tests DatasetsCompartilhados, whose partner query QueryPar saves a partner together with the
 * rows of whichever partner register is open. A test registers an open register with
 * RegistraCadastroParceiro, giving the role table's data source and detail queries, and
 * FormAtivoHook hands back a widget named after that register's form. Posting QueryPar then writes
 * the partner and role rows together, and on failure it rolls both back while their cached updates
 * stay pending. Further tests cover company sequences, duplicate documents, the customer stock
 * list and the department and section datasets.
 */
#include "shell/DatasetsCompartilhados.h"

#include "core/Documentos.h"
#include "core/FormAtivo.h"
#include "core/RegistroParceiro.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QWidget>

#include <memory>

namespace {

using kv::CadastroAberto;
using kv::CadastroParceiro;

using Cache = kv::test::CacheTabela;

// Fixture that seeds a configuration, a bank and the partner sequence, creates the shared datasets
// and makes FormAtivoHook return its own window.
class ParceiroTest : public kv::test::SessaoTest
{
protected:
    ParceiroTest()
    {
        // setval to 41 makes the next partner code come from 42. Bank 237 is the one the customer
        // bank row refers to.
        tdb.exec("insert into conf (confempparcod) values (10); insert into ban (bancod, bandes) values (237, 'BRADESCO');"
                 "select setval('seq_par', 41)");
        cad = std::make_unique<kv::DatasetsCompartilhados>();
        // The hook returns janela, whose object name registra sets to the form of the register
        // under test. The destructor clears the hook again.
        kv::FormAtivoHook = [this] { return &janela; };
    }
    ~ParceiroTest() override
    {
        kv::test::FechaCadastrosParceiro();
        kv::FormAtivoHook = {};
    }

    // The code the next partner gets: the sequence's next value with its
    // two check digits.
    static int proximoCodigo() { return CodigoComDV(42); }

    // Registers a register of the given type with its role data source. It returns the record
    // CadastroParceiroAberto finds rather than the local c, so fields set on the result afterwards
    // reach the registered register.
    CadastroAberto &registra(CadastroParceiro tipo, const char *form, TDataSource *papel = nullptr)
    {
        CadastroAberto c;
        c.cadastro = tipo;
        c.papel = papel;
        kv::RegistraCadastroParceiro(c);
        janela.setObjectName(form);
        return *kv::CadastroParceiroAberto(tipo);
    }

    void novoParceiro(const char *documento, const char *nome = "FULANO DE TAL")
    {
        // Opens QueryPar only when it is closed, then inserts a row with document, name, trade
        // name, registration and municipality.
        TQuery &par = cad->QueryPar;
        if (!par.Active())
            par.Open();
        par.Insert();
        par.FieldByName("parcnpjcpf")->SetAsString(documento);
        for (const char *c : {"pardes", "parfan"})
            par.FieldByName(c)->SetAsString(nome);
        par.FieldByName("parierg")->SetAsString("ISENTO");
        par.FieldByName("parmuncod")->SetAsInteger(3550308);
    }

    // A new customer whose limit a check of the test's own refuses: the
    // save fails and no customer row is written.
    void clienteRecusado(Cache &cli)
    {
        // The check refuses any limit of 1000 or more. The 5000 below fails on the customer row,
        // and the whole save fails with it.
        tdb.exec("alter table cli add constraint cli_limite_teste check (clilim < 1000)");
        registra(CadastroParceiro::Cliente, "FormCli", &cli.fonte);
        novoParceiro("123.456.789-09");
        cli.campo("clista")->SetAsString("F");
        cli.campo("clilim")->SetAsInteger(5000);
        EXPECT_ANY_THROW(cad->QueryPar.Post());
        EXPECT_EQ(linha("select count(*) from cli"), "0");
    }

    QString linha(const QString &sql) const { return tdb.scalar(sql); }
    // Lists the per-company sequences (seq_pc, seq_cpr or seq_pv followed by digits) sorted by
    // name. An empty string means there are none.
    QString sequencias() const
    {
        return linha("select coalesce(string_agg(sequence_name, ' ' order by sequence_name), '')"
                     " from information_schema.sequences where sequence_name ~ '^seq_(pc|cpr|pv)[0-9]'");
    }

    QWidget janela;
    std::unique_ptr<kv::DatasetsCompartilhados> cad;
};

TEST_F(ParceiroTest, NewCustomerIsSavedWithItsRoleAndDependentRows)
{
    Cache cli(database, "cli", "cliparcod", 0);
    Cache clir(database, "clir", "clircliparcod", 0, "clircliparcod;clircod");
    Cache cliban(database, "cliban", "clibancliparcod", 0, "clibanid");
    // The status and situation callbacks and the two detail queries are set on the registered
    // record, and the save reads them from there.
    CadastroAberto &cliente = registra(CadastroParceiro::Cliente, "FormCli", &cli.fonte);
    cliente.ItemStatus = [] { return 0; };
    cliente.ItemSituacao = [] { return 1; };
    cliente.QueryCliR = &clir.q;
    cliente.QueryCliBan = &cliban.q;

    novoParceiro("123.456.789-09");
    // Inserting a partner puts the open role table into insert as well.
    EXPECT_EQ(cli.q.State(), dsInsert);
    cli.campo("clista")->SetAsString("F");
    cli.campo("clilim")->SetAsInteger(500);
    // Two reference rows and a bank row are entered with the placeholder key 0. The save gives
    // them the new code and numbers them: clircod 1 and 2, clibanid 1.
    for (const char *tipo : {"C", "E"}) {
        clir.q.Append();
        clir.campo("clircliparcod")->SetAsInteger(0);
        clir.campo("clirtipo")->SetAsString(tipo);
        clir.q.Post();
    }
    cliban.q.Append();
    cliban.campo("clibanbancod")->SetAsInteger(237);
    cliban.q.Post();

    cad->QueryPar.Post();

    const int codigo = proximoCodigo();
    // UltimoCodigo keeps the code the save just assigned.
    EXPECT_EQ(cad->UltimoCodigo, codigo);
    // The document is stored as digits only, and both the registration date and the last-update
    // date are today.
    EXPECT_EQ(linha("select parcod || ' ' || parcnpjcpf || ' ' || parsit || ' ' || (pardcad = current_date)"
                    " || ' ' || (pardua = current_date) from par"),
              QString::number(codigo) + " 12345678909 I true true");
    // The new customer's cliparcodm repeats its own code, and the block note is filled in.
    EXPECT_EQ(linha("select cliparcod || ' ' || cliparcodm || ' ' || clilim || ' ' || clibloqobs from cli"),
              QStringLiteral("%1 %1 500 CLIENTE NAO ANALISADO PELO CREDITO").arg(codigo));
    EXPECT_EQ(linha("select string_agg(clircliparcod || '/' || clircod || clirtipo, ' ' order by clircod) from clir"),
              QStringLiteral("%1/1C %1/2E").arg(codigo));
    EXPECT_EQ(linha("select clibancliparcod || ' ' || clibanid from cliban"), QStringLiteral("%1 1").arg(codigo));
    // Every dataset has its cached updates applied, and no transaction is left open.
    for (TDataSet *ds : {static_cast<TDataSet *>(&cad->QueryPar), static_cast<TDataSet *>(&cli.q),
                         static_cast<TDataSet *>(&clir.q), static_cast<TDataSet *>(&cliban.q)})
        EXPECT_FALSE(ds->UpdatesPending()) << qPrintable(ds->Name());
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(ParceiroTest, FailedRoleRowLeavesNoPartnerAndTheSaveCanBeRepeated)
{
    Cache cli(database, "cli", "cliparcod", 0);
    clienteRecusado(cli);
    // The refused customer takes the partner row down with it. Both datasets keep their pending
    // updates for another try.
    EXPECT_EQ(linha("select count(*) from par"), "0");
    EXPECT_FALSE(database.InTransaction());
    EXPECT_TRUE(cad->QueryPar.UpdatesPending());
    EXPECT_TRUE(cli.q.UpdatesPending());

    // Corrected, the same pending rows are saved.
    cli.q.Edit();
    cli.campo("clilim")->SetAsInteger(500);
    cli.q.Post();
    // GravaParceiro saves the pending rows without a new post on QueryPar, and the partner still
    // gets the code from 42.
    cad->GravaParceiro();
    const int codigo = proximoCodigo();
    EXPECT_EQ(linha("select parcod from par"), QString::number(codigo));
    EXPECT_EQ(linha("select cliparcod || ' ' || cliparcodm || ' ' || clilim from cli"),
              QStringLiteral("%1 %1 500").arg(codigo));
}

TEST_F(ParceiroTest, RefusedNewPartnerCorrectedOnScreenIsSavedAsANewPartner)
{
    // As the user does it: the partner is edited again and posted.
    tdb.exec("alter table par add constraint par_nome_teste check (pardes <> 'RECUSADA')");
    const int codigo = proximoCodigo();
    {
        SCOPED_TRACE("customer refused for its limit");
        Cache cli(database, "cli", "cliparcod", 0);
        clienteRecusado(cli);

        // Editing the partner again puts the customer row back into edit, so the corrected limit
        // goes out with the next post.
        cad->QueryPar.Edit();
        EXPECT_EQ(cli.q.State(), dsEdit);
        cli.campo("clilim")->SetAsInteger(500);
        cad->QueryPar.Post();
        EXPECT_EQ(linha("select parcod from par"), QString::number(codigo));
        EXPECT_EQ(linha("select cliparcod || ' ' || cliparcodm || ' ' || clilim || ' ' || clibloqobs from cli"),
                  QStringLiteral("%1 %1 500 CLIENTE NAO ANALISADO PELO CREDITO").arg(codigo));
        EXPECT_FALSE(cad->QueryPar.UpdatesPending());
        EXPECT_FALSE(cli.q.UpdatesPending());
        // Closes the customer register so the company block starts without it.
        kv::test::FechaCadastrosParceiro();
    }
    {
        SCOPED_TRACE("company refused for its name");
        registra(CadastroParceiro::Empresa, "FormEmp");
        novoParceiro("12.345.678/0001-95", "RECUSADA");
        EXPECT_ANY_THROW(cad->QueryPar.Post());
        // No company sequence is left after the refused save.
        EXPECT_EQ(sequencias(), "");

        cad->QueryPar.Edit();
        cad->QueryPar.FieldByName("pardes")->SetAsString("EMPRESA NOVA");
        cad->QueryPar.Post();
        // The customer of the first block took the code from 42, so the company gets the code from
        // 43 even after its refused attempt.
        const QString empresa = QString::number(CodigoComDV(43));
        EXPECT_EQ(linha("select pardes from par where parcod = " + empresa), "EMPRESA NOVA");
        EXPECT_EQ(sequencias(), "seq_cpr" + empresa + " seq_pc" + empresa + " seq_pv" + empresa);
    }
}

TEST_F(ParceiroTest, RegisteringACompanyCreatesItsSequencesAndEditingItNone)
{
    registra(CadastroParceiro::Empresa, "FormEmp");
    novoParceiro("12.345.678/0001-95", "EMPRESA NOVA");
    cad->QueryPar.Post();
    const QString codigo = QString::number(proximoCodigo());
    EXPECT_EQ(linha("select parcnpjcpf from par"), "12345678000195");
    // A new company gets seq_cpr, seq_pc and seq_pv, each named with its code.
    EXPECT_EQ(sequencias(), "seq_cpr" + codigo + " seq_pc" + codigo + " seq_pv" + codigo);

    cad->QueryPar.Edit();
    cad->QueryPar.FieldByName("pardes")->SetAsString("EMPRESA RENOMEADA");
    cad->QueryPar.Post();
    EXPECT_EQ(linha("select pardes from par"), "EMPRESA RENOMEADA");
    // Renaming the company on edit creates no further sequence.
    EXPECT_EQ(sequencias(), "seq_cpr" + codigo + " seq_pc" + codigo + " seq_pv" + codigo);
}

TEST_F(ParceiroTest, CompanyWhoseSequenceExistsIsNotSavedAtAll)
{
    const QString codigo = QString::number(proximoCodigo());
    // An existing seq_pv for the code the company will get makes the save fail. Neither the
    // partner row nor the other two sequences are left behind.
    tdb.exec("create sequence seq_pv" + codigo);
    registra(CadastroParceiro::Empresa, "FormEmp");
    novoParceiro("12.345.678/0001-95", "EMPRESA NOVA");
    EXPECT_ANY_THROW(cad->QueryPar.Post());
    EXPECT_EQ(linha("select count(*) from par"), "0");
    EXPECT_EQ(sequencias(), "seq_pv" + codigo);
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(ParceiroTest, PartnerSavedAsCustomerThenRepresentativeHasBothRoleRows)
{
    {
        Cache cli(database, "cli", "cliparcod", 0);
        registra(CadastroParceiro::Cliente, "FormCli", &cli.fonte);
        novoParceiro("123.456.789-09");
        cli.campo("clista")->SetAsString("M");
        cad->QueryPar.Post();
        kv::RetiraCadastroParceiro(CadastroParceiro::Cliente);
    }
    // The customer saved above got the code from 42, and the representative must end up sharing
    // it.
    const int codigo = proximoCodigo();

    // The representative register: the document is found, and answering Yes
    // brings the existing partner in to receive the new role.
    registra(CadastroParceiro::Representante, "FormRep", &cad->DsRep);
    cad->QueryRep.Open();
    // Reopening QueryPar with parameter 0 gives an empty partner set to insert into.
    cad->QueryPar.Close();
    cad->QueryPar.Params[0].SetAsInteger(0);
    cad->QueryPar.Open();
    cad->QueryPar.Insert();
    // A new partner puts the representative row into insert too.
    EXPECT_EQ(cad->QueryRep.State(), dsInsert);
    {
        // No: the new row is dropped and nothing else happens.
        kv::ModalScript script;
        script.press("&Não");
        cad->QueryPar.FieldByName("parcnpjcpf")->SetAsString("12345678909");
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(cad->QueryPar.State(), dsBrowse);
        EXPECT_EQ(cad->QueryRep.State(), dsBrowse);
        EXPECT_TRUE(cad->QueryPar.IsEmpty());
    }
    cad->QueryPar.Insert();
    kv::ModalScript script;
    script.press("&Sim");
    cad->QueryPar.FieldByName("parcnpjcpf")->SetAsString("12345678909");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(corpo(script.shown()[0]).startsWith("FULANO DE TAL (123.456.789-09) já está cadastrado como parceiro."))
        << qPrintable(script.shown()[0].text);
    EXPECT_EQ(cad->QueryPar.State(), dsEdit);
    // Answering yes loads the existing partner in edit with its code and gives the new
    // representative row that same code.
    EXPECT_EQ(cad->QueryPar.FieldByName("parcod")->AsInteger(), codigo);
    EXPECT_EQ(cad->QueryRep.State(), dsInsert);
    EXPECT_EQ(cad->QueryRep.FieldByName("repparcod")->AsInteger(), codigo);
    // A valid document of an existing partner is not typed over.
    EXPECT_TRUE(cad->QueryPar.FieldByName("parcnpjcpf")->ReadOnly());

    cad->QueryPar.FieldByName("pardes")->SetAsString("FULANO REPRESENTANTE");
    cad->QueryPar.Post();
    EXPECT_EQ(linha("select count(*) from par"), "1");
    // The customer row is kept, so the one partner row now has both role rows.
    EXPECT_EQ(linha("select cliparcod from cli"), QString::number(codigo));
    EXPECT_EQ(linha("select repparcod from rep"), QString::number(codigo));
    // The representative register keeps the trade name equal to the name.
    EXPECT_EQ(linha("select pardes || '/' || parfan from par"), "FULANO REPRESENTANTE/FULANO REPRESENTANTE");
    // After the post the document can be typed again.
    EXPECT_FALSE(cad->QueryPar.FieldByName("parcnpjcpf")->ReadOnly());
}

TEST_F(ParceiroTest, DocumentDuplicateOfTheSameRoleIsRefusedUnlessCustomersMayRepeat)
{
    // Partner 555 already has a customer row with this document.
    tdb.exec(R"(insert into par (parcod, pardes, parcnpjcpf) values (555, 'CLIENTE ANTIGO', '12345678909');
                insert into cli (cliparcod) values (555))");
    Cache cli(database, "cli", "cliparcod", 0);
    registra(CadastroParceiro::Cliente, "FormCli", &cli.fonte);
    {
        kv::ModalScript script;
        script.press("&OK");
        cad->QueryPar.Open();
        cad->QueryPar.Insert();
        // With repetition not allowed, typing a document already registered as a customer shows
        // the refusal at once.
        cad->QueryPar.FieldByName("parcnpjcpf")->SetAsString("12345678909");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 8);
        EXPECT_EQ(corpo(script.shown()[0]), "Registro já Cadastrado!");
    }
    // The new row is dropped and the customer found is shown instead.
    EXPECT_EQ(cad->QueryPar.State(), dsBrowse);
    EXPECT_EQ(cli.campo("cliparcod")->AsInteger(), 555);

    // Allowing repeated documents lets the same document through without any message, which gives
    // a second partner row.
    tdb.exec("update conf set conf_permite_cpf_repetido = 'S'");
    kv::ModalScript nenhuma;
    novoParceiro("12345678909", "OUTRO CLIENTE");
    EXPECT_TRUE(nenhuma.shown().empty());
    EXPECT_EQ(cad->QueryPar.State(), dsInsert);
    cad->QueryPar.Post();
    EXPECT_EQ(linha("select count(*) from par where parcnpjcpf = '12345678909'"), "2");
}

TEST_F(ParceiroTest, PartnerWithoutDocumentKeepsTheStar)
{
    registra(CadastroParceiro::Fornecedor, "FormForn");
    int memos = 0;
    // A supplier is registered without a role data source. Its negotiation callback is counted to
    // show that the save calls it once.
    kv::CadastroParceiroAberto(CadastroParceiro::Fornecedor)->GravarCondicaoNegociacao = [&memos] { ++memos; };
    novoParceiro("*", "SEM DOCUMENTO");
    cad->QueryPar.Post();
    // The star is stored unchanged, with situation A.
    EXPECT_EQ(linha("select parcnpjcpf || ' ' || parsit from par"), "* A");
    EXPECT_EQ(memos, 1);
}

TEST_F(ParceiroTest, CustomerStockListIsReconciledOnlyWhenItOrThePriceBookChanged)
{
    // The statement-level trigger logs one row for each INSERT, UPDATE or DELETE statement run on
    // estcli, even one that touches no rows, so ops shows which statements a save ran.
    tdb.exec(R"(create table ops_estcli (op text, n serial);
                create function f_ops_estcli() returns trigger language plpgsql as $$
                  begin insert into ops_estcli (op) values (tg_op); return null; end $$;
                create trigger ops_estcli after insert or update or delete on estcli
                  for each statement execute function f_ops_estcli();
                insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod)
                  values (4321, 'CLIENTE', 'CLIENTE', '12345678909', 'ISENTO', 1);
                insert into cli (cliparcod, clista, clilpcod) values (4321, 'M', 1);
                insert into pro (procod, prodes) values (11, 'ARROZ'), (12, 'FEIJAO'), (13, 'SAL');
                insert into estcli (estcliparcod, estcliprocod, estcliuvessegcod, estcliestmin, estcliest,
                                    estclipercmax) values (4321, 11, 1, 1, 2, 3);
                delete from ops_estcli)");
    // Returns the statements logged since the last call, in order, and clears the log.
    auto ops = [this] {
        const QString feitas = linha("select coalesce(string_agg(op, ' ' order by n), '') from ops_estcli");
        tdb.exec("delete from ops_estcli");
        return feitas;
    };
    // Stock rows as "product:min/stock/max", sorted by product.
    auto estoque = [this] {
        return linha("select string_agg(estcliprocod || ':' || estcliestmin || '/' || estcliest || '/' ||"
                     " estclipercmax, ' ' order by estcliprocod) from estcli");
    };

    Cache cli(database, "cli", "cliparcod", 4321);
    TQuery lista;
    lista.SetDatabase(&database);
    // Every product, with its stock row when the customer has one and "X" in x to mark it. Product
    // 11 starts marked.
    lista.SQL.SetText(R"(select case when e.estcliparcod is null then '' else 'X' end as x, p.procod as estprocod,
                           e.estcliparcod, e.estcliprocod, e.estcliuvessegcod, 1 as uvessegcod, e.estcliestmin,
                           e.estcliest, e.estclipercmax
                         from pro p left join estcli e on e.estcliprocod = p.procod and e.estcliparcod = :0
                         order by p.procod)");
    lista.Params[0].SetAsInteger(4321);
    lista.SetCachedUpdates(true);
    lista.Open();
    // livro holds the price book the list was read for. After a save under another book it follows
    // the customer's new book.
    int livro = 1;
    CadastroAberto &cliente = registra(CadastroParceiro::Cliente, "FormCli", &cli.fonte);
    cliente.QueryEstCli = &lista;
    cliente.LivroPrecoEstCli = &livro;

    cad->QueryPar.Params[0].SetAsInteger(4321);
    cad->QueryPar.Open();
    // The customer screen lists the stored rows again after each save.
    auto salva = [this, &lista] {
        // Each save edits a phone field so QueryPar has a change to post. After the post the list
        // must have no pending updates, and it is read again.
        cad->QueryPar.Edit();
        cad->QueryPar.FieldByName("parfone")->SetAsString("1133334444");
        cad->QueryPar.Post();
        EXPECT_FALSE(lista.UpdatesPending());
        lista.Close();
        lista.Open();
    };

    salva();
    // With nothing changed in the list, the save runs no statement on estcli.
    EXPECT_EQ(ops(), "");

    // Product 11 keeps its mark with a change below the cent, product 12 is
    // marked and product 13 stays unmarked.
    lista.Locate("estprocod", 11);
    lista.Edit();
    lista.FieldByName("estcliestmin")->SetAsDecimal(kv::Decimal::fromString(u"1.001"));
    lista.Post();
    lista.Locate("estprocod", 12);
    lista.Edit();
    lista.FieldByName("x")->SetAsString("X");
    for (const char *c : {"estcliestmin", "estcliest", "estclipercmax"})
        lista.FieldByName(c)->SetAsInteger(5);
    salva();
    // Marking product 12 gives one INSERT. Product 11's change below the cent gives no UPDATE and
    // is not stored, and one DELETE statement still runs.
    EXPECT_EQ(ops(), "INSERT DELETE");
    EXPECT_EQ(estoque(), "11:1/2/3 12:5/5/5");

    lista.Locate("estprocod", 11);
    lista.Edit();
    lista.FieldByName("estcliest")->SetAsInteger(7);
    lista.Post();
    salva();
    // A real change to product 11 is written with one UPDATE.
    EXPECT_EQ(ops(), "UPDATE DELETE");
    EXPECT_EQ(estoque(), "11:1/7/3 12:5/5/5");

    // Another price book: every listed row goes, the marked ones come back.
    cli.q.Edit();
    cli.campo("clilpcod")->SetAsInteger(2);
    lista.Locate("estprocod", 12);
    lista.Edit();
    lista.FieldByName("x")->SetAsString("");
    lista.Post();
    salva();
    EXPECT_EQ(livro, 2);
    // Three listed products give three DELETE statements. Then product 11, the only one still
    // marked, comes back in one INSERT.
    EXPECT_EQ(ops(), "DELETE DELETE DELETE INSERT");
    EXPECT_EQ(estoque(), "11:1/7/3");
}

// Fixture with only the shared datasets, for the department and section tables.
class SecaoTest : public kv::test::SessaoTest
{
protected:
    kv::DatasetsCompartilhados cad;
};

TEST_F(SecaoTest, SectionsAreNumberedWithinTheirDepartment)
{
    // Departments 1 and 2 exist and the department sequence stands at 2, so the next department
    // gets 3.
    tdb.exec("insert into depe values (1, 'VENDAS'), (2, 'COMPRAS'); select setval('seq_depe', 2)");
    TQuery &sece = cad.QuerySecE;
    sece.Open();
    // Section numbers restart in each department: 1 and 2 in department 1, 1 in department 2, then
    // 3 back in department 1.
    const struct {
        int departamento;
        const char *descricao;
        int numero;
    } casos[] = {{1, "VENDAS A", 1}, {1, "VENDAS B", 2}, {2, "COMPRAS A", 1}, {1, "VENDAS C", 3}};
    for (const auto &c : casos) {
        sece.Insert();
        // A new section shows code 0 until the post assigns its number.
        EXPECT_EQ(sece.FieldByName("sececod")->AsInteger(), 0);
        sece.FieldByName("secedepecod")->SetAsInteger(c.departamento);
        sece.FieldByName("secedes")->SetAsString(c.descricao);
        sece.Post();
        EXPECT_EQ(sece.FieldByName("sececod")->AsInteger(), c.numero) << c.descricao;
    }
    EXPECT_EQ(tdb.scalar("select string_agg(secedepecod || '.' || sececod || ' ' || secedes, ', '"
                         " order by secedepecod, sececod) from sece"),
              "1.1 VENDAS A, 1.2 VENDAS B, 1.3 VENDAS C, 2.1 COMPRAS A");
    EXPECT_FALSE(sece.UpdatesPending());

    // A department comes from its sequence; a missing name is refused.
    TQuery &depe = cad.QueryDepE;
    depe.Open();
    depe.Insert();
    depe.FieldByName("depedes")->SetAsString("LOGISTICA");
    depe.Post();
    EXPECT_EQ(tdb.scalar("select depecod || ' ' || depedes from depe where depecod > 2"), "3 LOGISTICA");
    depe.Insert();
    kv::ModalScript script;
    script.press("&OK");
    // An empty description shows the required-field message and aborts the post with EAbort.
    EXPECT_THROW(depe.Post(), EAbort);
    EXPECT_EQ(corpo(script.shown().at(0)), "É obrigatório o preenchimento do campo \"Descrição\"");
}

TEST_F(SecaoTest, ServedFormsFollowTheDatasetState)
{
    tdb.exec("insert into depe values (1, 'VENDAS'); insert into sece (secedepecod, sececod, secedes) values (1, 1, 'A')");
    TForm form;
    // The form's controls are named DBEdit2 for the department, bbDepE for its search and
    // EditDepEDes for its description.
    auto *departamento = new TDBEdit(&form);
    departamento->SetName("DBEdit2");
    auto *busca = new TBitBtn(&form);
    busca->SetName("bbDepE");
    auto *descricao = new TEdit(&form);
    descricao->SetName("EditDepEDes");
    cad.FormSecE = {&form, true, true, true};

    TQuery &sece = cad.QuerySecE;
    sece.Params[0].SetAsInteger(1);
    sece.Params[1].SetAsInteger(1);
    sece.Open();
    // Opening the section fills the description edit with its department's name.
    EXPECT_EQ(descricao->Text(), "VENDAS");
    // Editing a section locks its department and disables the search. Inserting leaves the
    // department writable and enables the search. Cancelling from either leaves the department
    // writable and the search disabled.
    const struct {
        void (TDataSet::*acao)();
        bool somenteLeitura;
        bool buscaHabilitada;
    } passos[] = {
        {&TDataSet::Edit, true, false}, {&TDataSet::Cancel, false, false}, {&TDataSet::Insert, false, true},
        {&TDataSet::Cancel, false, false},
    };
    for (const auto &p : passos) {
        (sece.*p.acao)();
        EXPECT_EQ(departamento->ReadOnly(), p.somenteLeitura) << sece.State();
        EXPECT_EQ(busca->Enabled(), p.buscaHabilitada) << sece.State();
    }
}

} // namespace
