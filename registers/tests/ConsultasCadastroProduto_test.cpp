// What the product register reads and writes beside its datasets, without
// the register: every statement runs on the schema, a new code takes the
// check digit when the company uses one, a barcode or a supplier's
// reference is found only on another product, a conversion never offers the
// product itself, and a picture's name pads the packaging.

#include "core/Documentos.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RegrasProduto.h"
#include "registers/SqlProduto.h"
#include "registers/tests/ApoioProduto.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fixture that is both a gtest test and a BancoDeTela built from kv::test::kMundoProduto; gtest
// makes a new fixture per test, so that seeding runs before every test here.
struct ConsultasCadastroProduto : ::testing::Test, kv::test::BancoDeTela {
    ConsultasCadastroProduto() : BancoDeTela(QString::fromUtf8(kv::test::kMundoProduto)) {}
    // Opens the statement with its single parameter and collects the first column of each row as
    // text, in the order the query returns them; a query with no rows gives an empty list.
    static QStringList codigos(const QString &sql, const QVariant &parametro)
    {
        QStringList l;
        auto q = AbreConsulta(sql, parametro);
        for (; !q->Eof(); q->Next())
            l << q->Fields()[0]->AsString();
        return l;
    }
    // Asks the provider for its statement of kind tipo, passing no sender, and returns what the
    // provider wrote into the out string; the tests use kind 1 with a code and kind 2 with a
    // search pattern.
    static QString sqlDe(const TProvedorSQL &provedor, quint8 tipo)
    {
        QString sql;
        provedor(nullptr, tipo, sql);
        return sql;
    }
};

TEST_F(ConsultasCadastroProduto, EveryStatementRunsOnTheSchema)
{
    // Each dataset name with its parameters in the order the statement binds them: product 100,
    // then company 1 where a second or third value is needed.
    const struct {
        const char *dataset;
        QVariantList parametros;
    } datasets[] = {
        {"QueryPro", {100}},   {"QueryEst", {100, 1}}, {"QueryFPE", {100, 1}},   {"QUVE", {100}},
        {"QueryCB", {100}},    {"QProCorte", {100}},   {"QProConversao", {100}}, {"QueryItens", {100}},
        {"QLote", {1, 100}},   {"QueryEstLoteMv", {1, 100, 1}},
    };
    // Every statement must open; the five datasets named in the check have no rows for product 100
    // in the seeded world, while every other one finds it.
    for (const auto &d : datasets) {
        auto q = AbreConsulta(kv::SqlDadosCadastroProduto(QString::fromLatin1(d.dataset)), d.parametros);
        EXPECT_EQ(q->IsEmpty(), QByteArray(d.dataset) == "QProCorte" || QByteArray(d.dataset) == "QProConversao"
                                    || QByteArray(d.dataset) == "QueryItens" || QByteArray(d.dataset) == "QLote"
                                    || QByteArray(d.dataset) == "QueryEstLoteMv")
            << d.dataset;
    }
    // A dataset name the register does not know gives empty SQL rather than a statement.
    EXPECT_TRUE(kv::SqlDadosCadastroProduto(QStringLiteral("QueryOutra")).isEmpty());
    // Each lookup provider must run both as a lookup by code (kind 1, code "1") and as a search
    // (kind 2, pattern "%").
    for (const TProvedorSQL &p : {kv::ProvedorMarcaEmLinha(), kv::ProvedorNcm(), kv::ProvedorUnidade()}) {
        EXPECT_NO_THROW(AbreConsulta(sqlDe(p, 1), QStringLiteral("1")));
        EXPECT_NO_THROW(AbreConsulta(sqlDe(p, 2), QStringLiteral("%")));
    }
    // The search lists the company's goods (not services) of a known brand.
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'MARCA UM')");
    // The brand now exists, but product 100 is still left out until its type is set to PR below.
    EXPECT_EQ(codigos(kv::SqlBuscaCadastroProduto(1), QStringLiteral("%")), QStringList{});
    tdb.exec("update pro set protipo = 'PR' where procod = 100");
    EXPECT_EQ(codigos(kv::SqlBuscaCadastroProduto(1), QStringLiteral("%")), QStringList{QStringLiteral("100")});
    // Company 2 sees nothing, because the search is limited to the company passed in.
    EXPECT_EQ(codigos(kv::SqlBuscaCadastroProduto(2), QStringLiteral("%")), QStringList{});
    // The copy statement takes no parameter and returns the one product it names.
    EXPECT_EQ(codigos(kv::SqlCopiaProduto(100), QVariant()), QStringList{QStringLiteral("100")});
}

TEST_F(ConsultasCadastroProduto, AConversionNeverOffersTheProductItself)
{
    // A second product, so the conversion has something other than product 100 to offer.
    tdb.exec("insert into pro (procod, prodes) values (101, 'REFRIGERANTE COLA 350ML')");
    // The search with "%" lists every product except 100, the one being converted.
    EXPECT_EQ(codigos(kv::SqlConversaoProduto(2, 100), QStringLiteral("%")), QStringList{QStringLiteral("101")});
    // Looking up by code never returns the product itself, even when it exists.
    EXPECT_EQ(codigos(kv::SqlConversaoProduto(1, 100), 100), QStringList{});
    EXPECT_EQ(codigos(kv::SqlConversaoProduto(1, 100), 101).size(), 1);
    // Only kinds 1 and 2 are answered; any other kind gives empty SQL.
    EXPECT_TRUE(kv::SqlConversaoProduto(3, 100).isEmpty());
}

TEST_F(ConsultasCadastroProduto, ANewCodeTakesTheCheckDigitWhenTheCompanyUsesOne)
{
    // Without the check digit the next code is a plain number, here 201.
    EXPECT_EQ(kv::NovoCodigoProduto(1), 201);
    tdb.exec("update conf set conf_usa_dv_kor = 'S' where confempparcod = 1");
    // The second call builds on 202, one past the code the first call returned, and appends the
    // check digit to it.
    EXPECT_EQ(kv::NovoCodigoProduto(1), CodigoComDV(202));
    // Keeps the previous check meaningful: if the digit left 202 unchanged, a missing digit would
    // not be noticed.
    EXPECT_NE(CodigoComDV(202), 202);
}

TEST_F(ConsultasCadastroProduto, BarcodesAndReferencesAreFoundOnlyOnAnotherProduct)
{
    // A second packaging of product 100 with the same barcode, and a
    // pattern character that must not match as a wildcard.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvecodbar, uvemult) values "
             "(501, 100, 'A', 'UN', 'UN', '7890000000001', 1)");
    // Barcode searched, product and packaging being edited (0 for a new packaging), and the
    // expected "code description unit" text, with "" for no match.
    struct Caso {
        const char *codbar;
        int procod, uvecod;
        const char *achado;
    } casos[] = {
        {"7890000000001", 101, 0, "100 REFRIGERANTE COLA 2L CX"},  // another product
        {"7890000000001", 100, 500, "100 REFRIGERANTE COLA 2L UN"},  // the row itself is left out by its key
        {"7890000000001", 100, 501, "100 REFRIGERANTE COLA 2L CX"},
        {"7890000000099", 101, 0, ""},
        {"789000000000_", 101, 0, ""},
    };
    // The first case finds the CX packaging of product 100 from product 101. The second and third
    // edit product 100 itself and find only the packaging whose key differs from the one being
    // edited. The last two find nothing, so the underscore is compared literally.
    for (const Caso &c : casos) {
        const QVariantList achado =
            kv::EmbalagemComCodigoBarras(QString::fromLatin1(c.codbar), c.procod, c.uvecod);
        // A first value above zero means a match, shown as code, description and unit; a missing
        // or zero code becomes an empty string.
        const QString texto = achado.value(0).toInt() > 0
                                  ? achado.value(0).toString() + ' ' + achado.value(1).toString() + ' ' +
                                        achado.value(2).toString()
                                  : QString();
        EXPECT_EQ(texto, QString::fromLatin1(c.achado)) << c.codbar << ' ' << c.procod << ' ' << c.uvecod;
    }
    // Removes the extra packaging so the reference checks and later tests see only the seeded
    // rows.
    tdb.exec("delete from uve where uvecod = 501");
    // R-100 is found for supplier 5 only; changing either the supplier or the reference gives
    // false.
    EXPECT_TRUE(kv::ReferenciaUsadaNoFornecedor(5, QStringLiteral("R-100")));
    EXPECT_FALSE(kv::ReferenciaUsadaNoFornecedor(6, QStringLiteral("R-100")));
    EXPECT_FALSE(kv::ReferenciaUsadaNoFornecedor(5, QStringLiteral("R-101")));
}

TEST_F(ConsultasCadastroProduto, WhatTheSaveReadsAndWritesBesideTheProduct)
{
    // The product code is followed by the packaging padded to five digits: 12 and 3 give "12" +
    // "00003".
    EXPECT_EQ(kv::NomeFotoProduto(12, 3), QStringLiteral("1200003"));
    // A packaging longer than five digits keeps only its first five: 100 and 123456 give "100" +
    // "12345".
    EXPECT_EQ(kv::NomeFotoProduto(100, 123456), QStringLiteral("10012345"));
    // Every company except the one passed in, in ascending order.
    EXPECT_EQ(kv::OutrasEmpresas(1), (QList<int>{2, 3}));
    EXPECT_TRUE(kv::GeraCodigoBarrasAutomatico(1));
    EXPECT_TRUE(kv::EmpresaAproveitaCredPisCofins(1));
    EXPECT_FALSE(kv::EmpresaAproveitaCredPisCofins(2));
    EXPECT_EQ(kv::AproveitaCredICMSEmpresa(1).toString(), QStringLiteral("S"));
    EXPECT_FALSE(kv::ProdutoComEstoque(1, 100));
    // The test function gives product 100 at company 1 a quantity, after which the product counts
    // as having stock.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 2) from est where estprocod = 100 and estempparcod = 1");
    EXPECT_TRUE(kv::ProdutoComEstoque(1, 100));
    EXPECT_FALSE(kv::ContagemEstoqueAberta(1));
    // Only a missing reduced description is completed.
    tdb.exec("insert into pro (procod, prodes) values (101, 'AGUA MINERAL SEM GAS 500ML')");
    kv::CompletaDescricoesReduzidas();
    // The existing reduced description is kept as it was. The new one takes the first 17
    // characters of its description, "AGUA MINERAL SEM ", including the trailing space.
    EXPECT_EQ(tdb.scalar("select string_agg(prodesreduzida, '|' order by procod) from pro"),
              QStringLiteral("REFRI COLA|AGUA MINERAL SEM "));
    kv::ExcluiCodigosBarrasProduto(100);
    // The seeded barcodes all belonged to product 100, so the table ends up empty.
    EXPECT_EQ(tdb.scalar("select count(*) from cb"), QStringLiteral("0"));
    EXPECT_EQ(kv::NomeFornecedorProduto(5), QStringLiteral("FORNECEDOR A"));
    // The flags the register reads for company 1 at load: duplicate barcodes are not allowed and
    // the reference setting is 0.
    const kv::ConfCadastroProduto conf = kv::LeConfCadastroProduto(1);
    EXPECT_FALSE(conf.permiteDupliCodBarras);
    EXPECT_EQ(conf.referenciaProduto, 0);
}

} // namespace
