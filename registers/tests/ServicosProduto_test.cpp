// Saving a product through the product services: the checks that span rows,
// the writing order in one transaction, the rows of the other companies, the
// barcodes, two workstations at once, and duplication.

#include "registers/tests/ApoioProduto.h"

#include "platform/db/PgResult.h"
#include "registers/TServicoDuplicarProduto.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Servicos = kv::test::BancoProduto;
using kv::test::OutraEstacao;

// Two refusals in turn: first no packaging is principal, then the principal packaging is back but
// the supplier row is gone.
TEST_F(Servicos, SaveRefusesAProductWithoutPrincipalPackagingOrSupplier)
{
    novoProduto(QStringLiteral("SUCO UVA 1L"));
    // With its only packaging turned to type A, the new product has no principal packaging left.
    f(dm->QUVE, "uvetipo")->SetAsString("A");
    EXPECT_EQ(recusa([&] { TServicoCRUDProduto(dm.get()).Gravar(); }),
              "É necessário pelo menos uma embalagem principal.");
    f(dm->QUVE, "uvetipo")->SetAsString("P");
    // Cancel drops the supplier row that novoProduto left open, so the second refusal concerns
    // suppliers only.
    dm->QFPE.Cancel();
    EXPECT_EQ(recusa([&] { TServicoCRUDProduto(dm.get()).Gravar(); }),
              "Informe pelo menos um fornecedor para este produto.");
    // Only the fixture's product is counted, so neither refused save wrote a product row.
    EXPECT_EQ(noBanco("select count(*) from pro"), "1");
}

// One save writes the product, its packaging, and its stock and supplier rows for companies 1, 2
// and 3. A second save changes only company 1's rows.
TEST_F(Servicos, NewProductIsWrittenWholeAndReachesTheOtherCompanies)
{
    // Packaging 501 belongs to product 100 and has no barcode, so the expectations below show the
    // save fills barcodes beyond the product being saved.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes) values (501, 100, 'A', 'UN')");
    // With this flag at N the save fills barcodes. The later test that leaves the fixture's
    // setting as it is expects them to stay empty.
    conf("confgerarcodbarauto", "N");
    novoProduto(QStringLiteral("SUCO UVA 1L"));
    f(dm->QEst, "estgenero")->SetAsString("22");
    f(dm->QEst, "estendrua")->SetAsInteger(7);
    // Before the save the new packaging has no positive key yet. It gets one when written.
    EXPECT_TRUE(f(dm->QUVE, "uvecod")->AsInteger() <= 0);
    TServicoCRUDProduto(dm.get()).Gravar();

    // 201 is the next code the fixture's sequence gives.
    EXPECT_EQ(noBanco("select procod from pro where prodes = 'SUCO UVA 1L'"), "201");
    const QString uvecod = noBanco("select uvecod from uve where uveprocod = 201");
    EXPECT_FALSE(uvecod.isEmpty());
    // After the save the dataset holds the key stored in the database, not the temporary one.
    EXPECT_EQ(f(dm->QUVE, "uvecod")->AsString(), uvecod);
    // Every empty barcode in the database, the other product's too.
    EXPECT_EQ(noBanco("select uvecodbar from uve where uvecod = 501"), "2000100005019");
    EXPECT_EQ(noBanco("select count(*) from uve where coalesce(uvecodbar, '') = ''"), "0");
    // Each company gets its own stock row carrying the values typed in company 1.
    EXPECT_EQ(noBanco("select string_agg(estempparcod || ':' || estgenero || ':' || estendrua, ',' order by "
                      "estempparcod) from est where estprocod = 201"),
              "1:22:7,2:22:7,3:22:7");
    EXPECT_EQ(noBanco("select string_agg(fpeempparcod || ':' || fpeforparcod || ':' || fpetipo, ',' order by "
                      "fpeempparcod) from fpe where fpeprocod = 201"),
              "1:6:P,2:6:P,3:6:P");

    // Saved again, with a supplier added in company 1: the others keep
    // their rows as they are.
    tdb.exec("update est set estendrua = 99 where estprocod = 201 and estempparcod = 2");
    // One service object is kept because Alterar and the later Gravar work on the same edit.
    TServicoCRUDProduto servico(dm.get());
    servico.Alterar();
    dm->QFPE.Insert();
    f(dm->QFPE, "fpeforparcod")->SetAsInteger(5);
    f(dm->QFPE, "fpecodproforn")->SetAsString("A-201");
    f(dm->QFPE, "fpetipo")->SetAsString("A");
    f(dm->QFPE, "fpeqtmaster")->SetAsInteger(1);
    servico.Gravar();
    // Supplier 5 is added only for company 1. Companies 2 and 3 keep the single supplier 6 they
    // got on the first save.
    EXPECT_EQ(noBanco("select string_agg(fpeempparcod || ':' || fpeforparcod, ',' order by fpeempparcod, "
                      "fpeforparcod) from fpe where fpeprocod = 201"),
              "1:5,1:6,2:6,3:6");
    EXPECT_EQ(noBanco("select estendrua from est where estprocod = 201 and estempparcod = 2"), "99");
    // The second save added no stock rows for the companies that already had one.
    EXPECT_EQ(noBanco("select count(*) from est where estprocod = 201"), "3");
}

TEST_F(Servicos, BarcodesAreLeftAloneWhenTheCompanyGeneratesThemElsewhere)
{
    novoProduto(QStringLiteral("SUCO UVA 1L"));
    TServicoCRUDProduto(dm.get()).Gravar();
    EXPECT_EQ(noBanco("select coalesce(uvecodbar, '') from uve where uveprocod = 201"), "");
}

// A trigger fails the stock insert for company 3. Every row written before it in the same save,
// packagings and barcodes included, must be gone afterwards.
TEST_F(Servicos, AFailureAfterThePackagingsUndoesTheWholeSave)
{
    conf("confgerarcodbarauto", "N");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes) values (501, 100, 'A', 'UN')");
    // The trigger fails only while this table holds a row, so deleting the row at the end turns
    // the failure off without dropping the trigger.
    tdb.exec("create table falha_est (x int)");
    tdb.exec("insert into falha_est values (1)");
    tdb.exec("create function f_falha_est() returns trigger language plpgsql as $$ begin "
             "if new.estempparcod = 3 and exists (select 1 from falha_est) then raise exception 'falha injetada'; "
             "end if; return new; end $$");
    tdb.exec("create trigger est_falha before insert on est for each row execute function f_falha_est()");
    novoProduto(QStringLiteral("SUCO UVA 1L"));
    EXPECT_TRUE(recusa([&] { TServicoCRUDProduto(dm.get()).Gravar(); }).contains("falha injetada"));
    EXPECT_EQ(noBanco("select count(*) from pro where procod = 201"), "0");
    EXPECT_EQ(noBanco("select count(*) from uve where uveprocod = 201"), "0");
    EXPECT_EQ(noBanco("select count(*) from est where estprocod = 201"), "0");
    EXPECT_EQ(noBanco("select count(*) from fpe where fpeprocod = 201"), "0");
    // The barcode the save gave to product 100's packaging was rolled back with the rest.
    EXPECT_EQ(noBanco("select coalesce(uvecodbar, '') from uve where uvecod = 501"), "");

    tdb.exec("delete from falha_est");
    // The same data module saves again without being reloaded, so the failed save left its pending
    // rows usable.
    TServicoCRUDProduto(dm.get()).Gravar();
    EXPECT_EQ(noBanco("select count(*) from est where estprocod = 201"), "3");
    EXPECT_EQ(noBanco("select count(*) from uve where uveprocod = 201"), "1");
    EXPECT_NE(noBanco("select coalesce(uvecodbar, '') from uve where uvecod = 501"), "");
}

TEST_F(Servicos, TypedCodeTakenMeanwhileKeepsWhatWasTyped)
{
    novoProduto(QStringLiteral("SUCO UVA 1L"));
    f(dm->QPro, "procod")->SetAsInteger(777);
    // The post passes because 777 is still free at this point. The other row is inserted only
    // afterwards, so only the check inside Gravar can see it.
    dm->QPro.Post();
    tdb.exec("insert into pro (procod, prodes) values (777, 'OUTRA ESTACAO')");
    EXPECT_TRUE(recusa([&] { TServicoCRUDProduto(dm.get()).Gravar(); })
                    .startsWith("Este Código de produto já está sendo utilizado: 'OUTRA ESTACAO'"));
    // After the refusal the typed code is not swapped for one from the sequence, and the
    // description is kept.
    EXPECT_EQ(f(dm->QPro, "procod")->AsInteger(), 777);
    EXPECT_EQ(f(dm->QPro, "prodes")->AsString(), "SUCO UVA 1L");
    EXPECT_EQ(noBanco("select count(*) from est where estprocod = 777"), "0");
}

// Each screen's service writes only the rows its filter shows: alternative packagings, then
// alternative suppliers.
TEST_F(Servicos, AlternativePackagingsAndSuppliersScreensSaveTheirListOnly)
{
    carrega(100);
    TServicoCRUDProdutoUVE embalagens(dm.get());
    dm->FiltrarEmbalagensAlternativas();
    // Product 100 has no alternative packaging, so saving the empty filtered list is refused.
    EXPECT_EQ(recusa([&] { embalagens.Gravar(); }), "Informe a(s) embalagem(s) Alternativas deste produto.");
    embalagens.Alterar();
    dm->QUVE.Insert();
    f(dm->QUVE, "uvetipo")->SetAsString("A");
    f(dm->QUVE, "uvedes")->SetAsString("FARDO");
    f(dm->QUVE, "uvemult")->SetAsInteger(6);
    embalagens.Gravar();
    // The new packaging got a positive key when written.
    EXPECT_EQ(noBanco("select count(*) from uve where uveprocod = 100 and uvedes = 'FARDO' and uvecod > 0"), "1");

    TServicoCRUDProdutoFPE fornecedores(dm.get());
    dm->FiltrarFornecedoresAlternativos();
    EXPECT_EQ(recusa([&] { fornecedores.Gravar(); }), "Informe o(s) fornecedor(s) Alternativo(s) deste produto.");
    fornecedores.Alterar();
    dm->QFPE.Insert();
    f(dm->QFPE, "fpeforparcod")->SetAsInteger(6);
    f(dm->QFPE, "fpecodproforn")->SetAsString("B-100");
    f(dm->QFPE, "fpetipo")->SetAsString("A");
    f(dm->QFPE, "fpeqtmaster")->SetAsInteger(1);
    fornecedores.Gravar();
    EXPECT_EQ(noBanco("select fpetipo || fpecodproforn from fpe where fpeprocod = 100 and fpeforparcod = 6"), "AB-100");
    // Neither screen writes the product row itself, nor other companies' rows.
    EXPECT_EQ(noBanco("select count(*) from est where estprocod = 100"), "1");
}


// A second connection does the replication first while holding the lock and the product row.
// Station A's save then has to find those rows and add none of its own.
TEST_F(Servicos, TwoSavesOfOneProductAtOnceReplicateItOnce)
{
    carrega(100);
    TServicoCRUDProduto servico(dm.get());
    servico.Alterar();
    f(dm->QPro, "proobs")->SetAsString("SALVO NA ESTACAO A");
    {
        OutraEstacao b(tdb.conninfo());
        // pg_advisory_xact_lock holds the lock on this key until b's transaction ends.
        b.executa("select pg_advisory_xact_lock(hashtext('kelvora.pro'))");
        b.executa("select procod from pro where procod = 100 for update");
        b.executa("insert into est (estempparcod, estprocod, estappcod, estendrua) values (2, 100, 1, 42), "
                  "(3, 100, 1, 42)");
        b.executa("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn) values "
                  "(2, 100, 5, 'P', 1, 'A-100'), (3, 100, 5, 'P', 1, 'A-100')");
        // Gravar runs while b's transaction is still pending. The counts below show it used b's
        // company 2 and 3 rows rather than inserting more.
        b.confirmaQuandoAguardada();
        servico.Gravar();
    }
    EXPECT_EQ(noBanco("select count(*) from est where estprocod = 100"), "3");
    EXPECT_EQ(noBanco("select count(*) from fpe where fpeprocod = 100"), "3");
    // The company 2 and 3 rows keep the value 42 that b wrote.
    EXPECT_EQ(noBanco("select string_agg(estendrua::text, ',') from est where estprocod = 100 and estempparcod > 1"),
              "42,42");
    // Station A's own change to the product row still lands.
    EXPECT_EQ(noBanco("select proobs from pro where procod = 100"), "SALVO NA ESTACAO A");
}

// Another station inserts a product with the same description while holding the same advisory
// lock, and the local new product is then refused.
TEST_F(Servicos, TwoNewProductsWithOneDescriptionAtOnceKeepTheFirst)
{
    novoProduto(QStringLiteral("SUCO UVA 1L"));
    {
        OutraEstacao b(tdb.conninfo());
        b.executa("select pg_advisory_xact_lock(hashtext('kelvora.pro'))");
        b.executa("insert into pro (procod, prodes) values (300, 'SUCO UVA 1L')");
        b.confirmaQuandoAguardada();
        EXPECT_EQ(recusa([&] { TServicoCRUDProduto(dm.get()).Gravar(); }),
                  "A Descrição: 'SUCO UVA 1L' já está sendo utilizada no produto: 300");
    }
    EXPECT_EQ(noBanco("select count(*) from pro where prodes = 'SUCO UVA 1L'"), "1");
    // The refused new product left no stock or packaging rows behind.
    EXPECT_EQ(noBanco("select count(*) from est where estprocod <> 100"), "0");
    EXPECT_EQ(noBanco("select count(*) from uve where uveprocod <> 100"), "0");
}

TEST_F(Servicos, DuplicationCopiesSuppliersAndCompanyRowOnly)
{
    // Stock minimum, reorder point, tax fields, last-entry value and lot flag are set on product
    // 100, and teste_estoque is called with estqtde and 10, so the copy's expected stock of 0 is
    // distinguishable.
    tdb.exec("update est set estqtdemin = 2, estqtdepontoped = 3, estgenero = '22', estcstipicod = '50', "
             "estaliqipi = 5, estvlnfultentr = 9, estusacontrolelote = 'S' where estprocod = 100; "
             "select teste_estoque(estempparcod, estprocod, 'estqtde', 10) from est where estprocod = 100");
    // Freight and master quantity are set on the supplier rows. The master quantity is copied
    // below, the freight fields are not.
    tdb.exec("update fpe set fpefrete = 3, fpefretetipovalor = 'P', fpeqtmaster = 12 where fpeprocod = 100");
    // A procorte row for product 100 that must not follow the copy.
    tdb.exec("insert into procorte (procorteprincprocod, procorteitemprocod, procortepercdesag) values (100, 100, 5)");
    carrega(100);
    TServicoDuplicarProduto duplicar(dm.get());
    // The service takes the loaded product as the source of the copy.
    EXPECT_EQ(duplicar.CodigoOrigem(), 100);
    // What the screen's copy leaves: a new product row with the copied values.
    dm->QPro.Insert();
    f(dm->QPro, "prodes")->SetAsString("REFRIGERANTE COLA 2L COPIA");
    f(dm->QPro, "prodesreduzida")->SetAsString("REFRI COLA COPIA");
    for (const char *c : {"prodeppcod", "promarcascod"})
        f(dm->QPro, c)->SetAsInteger(1);
    f(dm->QPro, "proncm")->SetAsString("22021000");
    duplicar.Duplicar();
    // Packagings are not copied, so the copy needs a principal packaging of its own before it can
    // be saved.
    dm->QUVE.Insert();
    f(dm->QUVE, "uvetipo")->SetAsString("P");
    f(dm->QUVE, "uvedes")->SetAsString("UN");
    TServicoCRUDProduto(dm.get()).Gravar();

    EXPECT_EQ(noBanco("select fpeforparcod || ':' || fpecodproforn || ':' || fpeqtmaster || ':' || "
                      "coalesce(fpefrete::text, '-') || ':' || coalesce(fpefretetipovalor, '-') from fpe where "
                      "fpeprocod = 201 and fpeempparcod = 1"),
              "5:A-100:12:-:-");
    // Quantity and minimum come back as 0, genero, CST and rate are kept, the last-entry value is
    // empty and the lot flag is N.
    EXPECT_EQ(noBanco("select estqtde || ':' || estqtdemin || ':' || estgenero || ':' || estcstipicod || ':' || "
                      "estaliqipi || ':' || coalesce(estvlnfultentr::text, '-') || ':' || estusacontrolelote from est "
                      "where estprocod = 201 and estempparcod = 1"),
              "0:0:22:50:5:-:N");
    EXPECT_EQ(noBanco("select count(*) from uve where uveprocod = 201"), "1");
    EXPECT_EQ(noBanco("select count(*) from procorte where procorteprincprocod = 201"), "0");
    EXPECT_EQ(noBanco("select count(*) from cb where cbprocod = 201"), "0");
}

} // namespace
