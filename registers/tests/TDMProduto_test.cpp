// The rules the product data module keeps when a row is posted or deleted.

#include "registers/tests/ApoioProduto.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"

namespace {

using Produto = kv::test::BancoProduto;

TEST_F(Produto, ProductRowChecksInOrder)
{
    // Each case changes a new product so that one rule fires, and expects either its message or an
    // empty string when the post passes.
    struct Caso {
        const char *nome;
        std::function<void(Produto &)> prepara;
        const char *mensagem;  // empty: the post passes
    } casos[] = {
        {"description trimmed", [](Produto &t) { f(t.dm->QPro, "prodes")->SetAsString("REFRIGERANTE COLA 2L  "); },
         "A Descrição: 'REFRIGERANTE COLA 2L  ' já está sendo utilizada no produto: 100"},
        {"reduced description", [](Produto &t) { f(t.dm->QPro, "prodesreduzida")->SetAsString(" REFRI COLA"); },
         "A Descrição Reduzida: ' REFRI COLA' já está sendo utilizada no produto: 100"},
        {"reference, global check on",
         [](Produto &t) {
             t.conf("conf_nfe_cof_ref_prod", "1");
             f(t.dm->QPro, "proref")->SetAsString("R-100");
         },
         "A Referência: R-100 já está sendo utilizada no produto: 100 - REFRIGERANTE COLA 2L"},
        {"reference, duplicates allowed",
         [](Produto &t) {
             t.conf("conf_nfe_cof_ref_prod", "1");
             t.conf("confpermitirrefduplicada", "S");
             f(t.dm->QPro, "proref")->SetAsString("R-100");
         },
         ""},
        {"reference, global check off", [](Produto &t) { f(t.dm->QPro, "proref")->SetAsString("R-100"); }, ""},
        {"reference at the same supplier",
         [](Produto &t) {
             // Supplier 5 is already the supplier of product 100 with reference R-100, so the same
             // reference at that supplier is refused even with the global check off.
             f(t.dm->QPro, "proref")->SetAsString("R-100");
             f(t.dm->QFPE, "fpeforparcod")->SetAsInteger(5);
         },
         "Referência já cadastrada."},
        {"no application", [](Produto &t) { f(t.dm->QEst, "estappcod")->SetAsInteger(0); },
         "Informe a aplicação do produto."},
        {"minimum equal to the reorder point",
         [](Produto &t) {
             f(t.dm->QEst, "estqtdemin")->SetAsInteger(5);
             f(t.dm->QEst, "estqtdepontoped")->SetAsInteger(5);
         },
         ""},
        {"minimum above the reorder point",
         [](Produto &t) {
             f(t.dm->QEst, "estqtdemin")->SetAsInteger(6);
             f(t.dm->QEst, "estqtdepontoped")->SetAsInteger(5);
         },
         "Qtde. de ponto de pedido deve ser maior ou igual a qtde. de estoque mínimo!"},
        {"typed code in use", [](Produto &t) { f(t.dm->QPro, "procod")->SetAsInteger(100); },
         "Este Código de produto já está sendo utilizado: 'REFRIGERANTE COLA 2L'\r\nCaso seja necessário este "
         "código pode ser deixado em branco para que o sistema preencha automaticamente."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both reference flags are reset because earlier cases may have turned them on.
        tdb.exec("update conf set conf_nfe_cof_ref_prod = '0', confpermitirrefduplicada = 'N'");
        dm->QPro.Cancel();
        // Cancel and carrega(0) drop whatever the previous case left, so each case starts from an
        // empty product.
        carrega(0);
        novoProduto(QStringLiteral("SUCO UVA 1L"));
        c.prepara(*this);
        EXPECT_EQ(recusa([&] { dm->QPro.Post(); }), QString::fromUtf8(c.mensagem));
        // A refused post leaves the row in insert state. A passing one returns to browse.
        EXPECT_EQ(dm->QPro.State(), *c.mensagem ? dsInsert : dsBrowse);
    }
    // Posts are only cached: none of the passing cases wrote a product row.
    EXPECT_EQ(noBanco("select count(*) from pro"), "1");
}

TEST_F(Produto, NewCodesComeFromTheSequenceWithCheckDigitsWhenAsked)
{
    novoProduto(QStringLiteral("SUCO UVA 1L"));
    dm->QPro.Post();
    EXPECT_EQ(f(dm->QPro, "procod")->AsInteger(), 201);
    // With no reduced description typed, it is taken from the description.
    EXPECT_EQ(f(dm->QPro, "prodesreduzida")->AsString(), "SUCO UVA 1L");
    EXPECT_EQ(f(dm->QPro, "proaltusuparcod")->AsInteger(), 101);

    conf("conf_usa_dv_kor", "S");
    carrega(0);
    novoProduto(QStringLiteral("SUCO DE LARANJA INTEGRAL 1 LITRO"));
    dm->QPro.Post();
    // 202 and its digits by modulus 11, weights 2 to 8: 0, then 6.
    EXPECT_EQ(f(dm->QPro, "procod")->AsInteger(), 20206);
    // The copied reduced description is cut to 17 characters.
    EXPECT_EQ(f(dm->QPro, "prodesreduzida")->AsString(), "SUCO DE LARANJA I");

    carrega(0);
    novoProduto(QStringLiteral("SUCO DE MACA"));
    f(dm->QPro, "prodesreduzida")->SetAsString("SUCO DE MACA INTEGRAL 1 LITRO.");
    // A typed code and a typed reduced description are kept as they are, even past 17 characters.
    f(dm->QPro, "procod")->SetAsInteger(777);
    dm->QPro.Post();
    EXPECT_EQ(f(dm->QPro, "procod")->AsInteger(), 777);
    EXPECT_EQ(f(dm->QPro, "prodesreduzida")->AsString(), "SUCO DE MACA INTEGRAL 1 LITRO.");
}

TEST_F(Produto, SecondPrincipalSupplierNamesTheFirst)
{
    auto novoPrincipal = [&] {
        dm->QFPE.Insert();
        f(dm->QFPE, "fpeforparcod")->SetAsInteger(6);
        f(dm->QFPE, "fpecodproforn")->SetAsString("B-1");
        f(dm->QFPE, "fpetipo")->SetAsString("P");
        f(dm->QFPE, "fpeqtmaster")->SetAsInteger(1);
    };
    carrega(100);
    dm->QPro.Edit();
    novoPrincipal();
    // Product 100 already has supplier 5 as principal, so a second principal row is refused and
    // the message names the first.
    EXPECT_EQ(recusa([&] { dm->QFPE.Post(); }), "O fornecedor: 5 - FORNECEDOR A já é o fornecedor principal.");
    // Behind a filter of alternatives the stored principal row still counts.
    dm->QFPE.Cancel();
    dm->FiltrarFornecedoresAlternativos();
    novoPrincipal();
    EXPECT_EQ(recusa([&] { dm->QFPE.Post(); }), "O fornecedor: 5 - FORNECEDOR A já é o fornecedor principal.");
    f(dm->QFPE, "fpetipo")->SetAsString("A");
    // As an alternative the same row posts.
    EXPECT_EQ(recusa([&] { dm->QFPE.Post(); }), "");
}

TEST_F(Produto, BarcodeOfAnotherProductsPackaging)
{
    struct Caso {
        const char *descricao, *permite, *mensagem;
    } casos[] = {
        {"UN", "N", "Este Código de Barras esta sendo usado no produto: 100 REFRIGERANTE COLA 2L na embalagem: CX"},
        // Another product's barcode is refused whatever its packaging is called.
        {"CX", "N", "Este Código de Barras esta sendo usado no produto: 100 REFRIGERANTE COLA 2L na embalagem: CX"},
        {"UN", "S", ""},
    };
    for (const Caso &c : casos) {
        // With S, duplicate barcodes across products are allowed and the third case posts.
        conf("conf_permite_dupli_codbarras", c.permite);
        carrega(0);
        novoProduto(QStringLiteral("SUCO UVA 1L"));
        f(dm->QUVE, "uvedes")->SetAsString(QString::fromLatin1(c.descricao));
        // 7890000000001 is the barcode of product 100's packaging CX.
        f(dm->QUVE, "uvecodbar")->SetAsString("7890000000001");
        EXPECT_EQ(recusa([&] { dm->QUVE.Post(); }), QString::fromUtf8(c.mensagem)) << c.descricao << c.permite;
        dm->QUVE.Cancel();
        dm->QPro.Cancel();
    }
}

TEST_F(Produto, RenamedPackagingKeepsItsOwnBarcode)
{
    carrega(100);
    dm->QPro.Edit();
    dm->QUVE.Edit();
    f(dm->QUVE, "uvedes")->SetAsString("CX12");
    // A packaging renamed while keeping its barcode does not collide with its own stored row.
    EXPECT_EQ(recusa([&] { dm->QUVE.Post(); }), "");
    // A second packaging of the same product with that barcode is refused.
    dm->QUVE.Append();
    f(dm->QUVE, "uvedes")->SetAsString("FD");
    f(dm->QUVE, "uvecodbar")->SetAsString("7890000000001");
    EXPECT_EQ(recusa([&] { dm->QUVE.Post(); }),
              "Este Código de Barras esta sendo usado no produto: 100 REFRIGERANTE COLA 2L na embalagem: CX");
}

TEST_F(Produto, UsedProductsAreNotDeletedInTheGuardsOrder)
{
    // 101 is only in pci, 102 only in nfi, 103 in nfi and pvi, and 104 in pci and pvi. The
    // expected messages show pci and nfi are reported ahead of pvi.
    tdb.exec("insert into pro (procod, prodes) values (101, 'A'), (102, 'B'), (103, 'C'), (104, 'D')");
    tdb.exec("insert into pci (pcipccod, pciprocod) values (1, 101), (2, 104)");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod) values (1, 102, 1), (2, 103, 1)");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod) values (1, 1, 1, 103, 1), "
             "(1, 1, 2, 104, 1)");
    struct Caso {
        int procod;
        const char *onde;
    } casos[] = {{101, "Pedidos"}, {102, "Notas Fiscais"}, {103, "Notas Fiscais"}, {104, "Pedidos"}};
    for (const Caso &c : casos) {
        carrega(c.procod);
        EXPECT_EQ(recusa([&] { dm->QPro.Delete(); }),
                  QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em %1!").arg(QLatin1String(c.onde)));
        // Each refused delete leaves the product in the table.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from pro where procod = %1").arg(c.procod)), "1");
    }
}

// The trigger fails the cb delete. Since the product and its extra barcodes go in one transaction,
// both must still be there afterwards.
TEST_F(Produto, DeletionTakesTheExtraBarcodesInTheSameTransaction)
{
    tdb.exec("create table falha_cb (x int)");
    tdb.exec("insert into falha_cb values (1)");
    tdb.exec("create function f_falha_cb() returns trigger language plpgsql as $$ begin "
             "if exists (select 1 from falha_cb) then raise exception 'falha injetada'; end if; return old; end $$");
    tdb.exec("create trigger cb_falha after delete on cb for each row execute function f_falha_cb()");
    carrega(100);
    EXPECT_EQ(recusa([&] { dm->QPro.Delete(); }).contains("falha injetada"), true);
    EXPECT_EQ(noBanco("select count(*) from pro where procod = 100"), "1");
    EXPECT_EQ(noBanco("select count(*) from cb where cbprocod = 100"), "1");

    // With the failure turned off, a reload and delete removes the product and its barcode
    // together.
    tdb.exec("delete from falha_cb");
    carrega(100);
    dm->QPro.Delete();
    EXPECT_EQ(noBanco("select count(*) from pro where procod = 100"), "0");
    EXPECT_EQ(noBanco("select count(*) from cb where cbprocod = 100"), "0");
}

TEST_F(Produto, UsedPackagingIsNotDeleted)
{
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod) values (1, 1, 1, 100, 500)");
    carrega(100);
    // Packaging 500 of product 100 is used first in pvi and then only in nfi, and each gives its
    // own message.
    EXPECT_EQ(recusa([&] { dm->QUVE.Delete(); }),
              "Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Pedidos de Venda\"!");
    tdb.exec("delete from pvi");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod) values (1, 100, 500)");
    EXPECT_EQ(recusa([&] { dm->QUVE.Delete(); }),
              "Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Notas Fiscais\"!");
}

TEST_F(Produto, AccountingCostOfTheLastEntry)
{
    tdb.exec("update est set estvlnfultentr = 50, estvlipiultentr = 2.5, estvlfreteultentr = 1.25, "
             "estvloutrosultentr = 0.75, estvloutrosdespfornultentr = 0.5, estvldescultentr = 1, "
             "estvlstultentr = 3, estvlcredicmsultentr = 6.12345, estvlcredpiscofinsultentr = 4.625, "
             "estaprovcredicms = 'S' where estprocod = 100");
    // 50 + 2.5 + 1.25 + 0.75 + 0.5 - 1 + 3 = 57; less 6.1234 (ICMS, ties to
    // even) and 4.625 (PIS/COFINS, the company takes it).
    carrega(100);
    EXPECT_EQ(f(dm->QEst, "custorealCalculado")->AsDecimal(), kv::Decimal::fromString(u"46.2516"));
    // With both credits turned off the cost is the plain sum, 57.
    tdb.exec("update est set estaprovcredicms = 'N'");
    tdb.exec("update emp set empaprovcredpiscofins = 'N'");
    // DataModuleCreate is run again after changing the company flag, before reloading the product.
    dm->DataModuleCreate();
    carrega(100);
    EXPECT_EQ(f(dm->QEst, "custorealCalculado")->AsDecimal(), kv::Decimal::fromString(u"57"));
}

} // namespace
