// The customer register's statements without the register: every lookup
// runs on the schema, the duplicate checks of a document leave the customer
// himself out, the alternative representatives never offer the main one or
// an inactive one, the price books are those of the row's company for the
// delivery state, a deletion takes every list of the customer and nothing of
// another, and the texts kept apart are written only into their columns.

#include "registers/ConsultasCadastroCliente.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/tests/ApoioCliente.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::LookupCliente;
using kv::test::ClienteCompleto;

struct ConsultasCadastroCliente : ::testing::Test, kv::test::BancoCliente {
    // The first column of every row the statement gives for the parameter.
    static QStringList codigos(const QString &sql, const QVariant &parametro)
    {
        QStringList l;
        // The parameter is bound once; rows are read until Eof.
        auto q = AbreConsulta(sql, parametro);
        for (; !q->Eof(); q->Next())
            l << q->Fields()[0]->AsString();
        return l;
    }
};

TEST_F(ConsultasCadastroCliente, EveryLookupRunsOnTheSchemaByCodeAndBySearch)
{
    kv::ContextoLookupCliente c;
    c.empresa = 10;
    c.rcaPrincipal = 7;
    c.municipio = 3550308;
    c.empresaLivro = 10;
    // Walks every LookupCliente value from Municipio to LivroEmpresa by its integer value, so
    // those values must be contiguous.
    for (int campo = int(LookupCliente::Municipio); campo <= int(LookupCliente::LivroEmpresa); ++campo) {
        // Type 1 is run with an integer code and type 2 with the pattern "%", which matches any
        // text.
        for (quint8 tipo : {quint8(1), quint8(2)}) {
            const QString sql = kv::SQLLookupCliente(LookupCliente(campo), tipo, c);
            ASSERT_FALSE(sql.isEmpty()) << campo << " " << int(tipo);
            EXPECT_NO_THROW(AbreConsulta(sql, tipo == 1 ? QVariant(1) : QVariant(QStringLiteral("%"))))
                << campo << " " << int(tipo) << " " << sql.toStdString();
        }
        // Any other type gives no statement.
        EXPECT_TRUE(kv::SQLLookupCliente(LookupCliente(campo), 3, c).isEmpty());
    }
    for (const char *dataset : {"QueryPar", "QueryCli", "QueryCliEnd", "QueryCliPlPg", "QueryCliLp"})
        EXPECT_NO_THROW(AbreConsulta(kv::SQLDadosCadastroCliente(QString::fromLatin1(dataset)), 0)) << dataset;
    EXPECT_NO_THROW(AbreConsulta(kv::SQLDescricoesGerenciaisCliente(), 0));
    EXPECT_NO_THROW(AbreConsulta(kv::SQLBuscaCliente(), QStringLiteral("%")));
}

TEST_F(ConsultasCadastroCliente, ADocumentRepeatsOnlyOnAnotherCustomer)
{
    // Customer 601 gets partner registration 123 and delivery registration 456; 602 has another
    // document.
    tdb.exec(ClienteCompleto(601, "11222333000181") + ";" + ClienteCompleto(602, "99888777000155")
             + "; update par set parierg = '123' where parcod = 601; update cli set cli_ie_ent = '456' where "
               "cliparcod = 601");
    const struct {
        const char *documento, *inscricao;
        int codigo;
        bool parceiro, entrega;
    } casos[] = {
        {"11222333000181", "123", 999, true, false},  // the registration of another partner
        {"11222333000181", "456", 999, false, true},  // the delivery registration of another customer
        {"11222333000181", "123", 601, false, false}, // the customer himself
        {"11222333000181", "777", 999, false, false}, // another registration
        {"99888777000155", "123", 999, false, false}, // another document
    };
    // The first value of ClienteMesmoDocumento is the other customer's code, present only where
    // the partner registration repeats.
    for (const auto &c : casos) {
        const QString d = QString::fromLatin1(c.documento), i = QString::fromLatin1(c.inscricao);
        EXPECT_EQ(kv::DocumentoRepetidoParceiro(d, i, c.codigo), c.parceiro) << c.documento << " " << c.inscricao;
        EXPECT_EQ(kv::DocumentoRepetidoEntrega(d, i, c.codigo), c.entrega) << c.documento << " " << c.inscricao;
        EXPECT_EQ(kv::ClienteMesmoDocumento(d, i, c.codigo).value(0).toString(),
                  c.parceiro ? QStringLiteral("601") : QString());
    }
    // The second value is that customer's name.
    EXPECT_EQ(kv::ClienteMesmoDocumento(QStringLiteral("11222333000181"), QStringLiteral("123"), 999).value(1),
              QVariant(QStringLiteral("CLIENTE 601")));
}

TEST_F(ConsultasCadastroCliente, AlternativeRepresentativesLeaveOutTheMainAndTheInactive)
{
    kv::ContextoLookupCliente c;
    c.rcaPrincipal = 7;
    // The search offers only 9: 7 is the main representative and 8 is refused as an alternative by
    // RCAAlternativoValido(7, 8).
    EXPECT_EQ(codigos(kv::SQLLookupCliente(LookupCliente::RCAAlternativo, 2, c), QStringLiteral("%")),
              QStringList{QStringLiteral("9")});
    // Looking up the main representative by code finds nothing.
    EXPECT_EQ(codigos(kv::SQLLookupCliente(LookupCliente::RCAAlternativo, 1, c), 7), QStringList{});
    EXPECT_TRUE(kv::RCAAlternativoValido(7, 9));
    EXPECT_FALSE(kv::RCAAlternativoValido(7, 7));
    EXPECT_FALSE(kv::RCAAlternativoValido(7, 8));
    // Without a main representative every active one is offered.
    EXPECT_EQ(codigos(kv::SQLLookupCliente(LookupCliente::RCAAlternativo, 2, {}), QStringLiteral("%")).size(), 2);
}

TEST_F(ConsultasCadastroCliente, PriceBooksAreTheRowCompanysOfTheDeliveryState)
{
    // The municipality sets the delivery state; company 11 has a book for SP and none for RJ.
    const struct {
        int municipio, empresa;
        QStringList livros;
    } casos[] = {
        {3550308, 10, {QStringLiteral("5")}},
        {3304557, 10, {QStringLiteral("6")}},
        {3550308, 11, {QStringLiteral("15")}},
        {3304557, 11, {}},
    };
    for (const auto &c : casos) {
        kv::ContextoLookupCliente x;
        x.municipio = c.municipio;
        x.empresaLivro = c.empresa;
        EXPECT_EQ(codigos(kv::SQLLookupCliente(LookupCliente::LivroEmpresa, 2, x), QStringLiteral("%")), c.livros)
            << c.municipio << " " << c.empresa;
        // Every book the search offers is also found by its code.
        for (const QString &livro : c.livros)
            EXPECT_EQ(codigos(kv::SQLLookupCliente(LookupCliente::LivroEmpresa, 1, x), livro.toInt()).size(), 1);
    }
}

TEST_F(ConsultasCadastroCliente, ADeletionTakesEveryListOfTheCustomerAndNothingOfAnother)
{
    tdb.exec(ClienteCompleto(601, "11222333000181") + ";" + ClienteCompleto(602, "99888777000155"));
    // Each customer gets exactly one row in each of the seven lists, so the counts after the
    // deletion are 0 or 1.
    for (int cliente : {601, 602})
        tdb.exec(QStringLiteral(
                     "insert into cliend (cliendcod, cliendcliparcod, cliendseq, cliendtipo, cliendrua, cliendmuncod,"
                     " cliendloccod) values (%1, %1, 1, 'E', 'RUA B', 3550308, 1);"
                     " insert into cliban (clibanid, clibancliparcod, clibanbancod) values (%1, %1, 1);"
                     " insert into clipcred (clipcredcliparcod, clipcredpcredcod) values (%1, 1);"
                     " insert into clitc (clitccliparcod, clitctccod, clitcseq) values (%1, 1, 1);"
                     " insert into cliplpg (cliplpgcliparcod, cliplpgplpgcod) values (%1, 20);"
                     " insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (%1, 10, 5);"
                     " insert into clirca (clircacliparcod, clircarcaparcod) values (%1, 9)")
                     .arg(cliente));
    const QString tabelas[][2] = {{"cliend", "cliendcliparcod"}, {"cliban", "clibancliparcod"},
                                  {"clipcred", "clipcredcliparcod"}, {"clitc", "clitccliparcod"},
                                  {"cliplpg", "cliplpgcliparcod"}, {"clilp", "clilpcliparcod"},
                                  {"clirca", "clircacliparcod"}};
    // Each statement takes the customer code as its only parameter.
    for (const QString &sql : kv::SQLExclusaoDependentesCliente())
        ExecutaSQL(sql, 601);
    for (const auto &t : tabelas) {
        const QString conta = QStringLiteral("select count(*) from %1 where %2 = %3").arg(t[0], t[1]);
        // 601's rows are gone while 602 keeps its one row in every list.
        EXPECT_EQ(tdb.scalar(conta.arg(601)), QStringLiteral("0")) << t[0].toStdString();
        EXPECT_EQ(tdb.scalar(conta.arg(602)), QStringLiteral("1")) << t[0].toStdString();
    }
    // The partner row stays.
    EXPECT_EQ(tdb.scalar("select count(*) from par where parcod = 601"), QStringLiteral("1"));
    // The usage checks find a branch, an order, a receivable, an invoice
    // and a credit movement.
    tdb.exec("update cli set clista = 'F', cliparcodm = 601 where cliparcod = 602");
    // The update above makes 602 a branch of 601, so the first check finds 601 as a head office
    // and not 602.
    const auto usos = kv::UsosQueImpedemExclusaoCliente();
    ASSERT_EQ(usos.size(), 5);
    EXPECT_TRUE(ExisteRegistro(usos[0].first, 601));
    EXPECT_FALSE(ExisteRegistro(usos[0].first, 602));
    EXPECT_TRUE(kv::ClienteEhMatrizDeFilial(601));
    EXPECT_FALSE(kv::ClienteEhMatrizDeFilial(602));
    // The other four checks are only required to run.
    for (int i = 1; i < 5; ++i)
        EXPECT_NO_THROW(ExisteRegistro(usos[i].first, 601));
}

TEST_F(ConsultasCadastroCliente, TextsKeptApartAreWrittenOnlyIntoTheirColumns)
{
    tdb.exec(ClienteCompleto(601, "11222333000181"));
    kv::GravaTextoCliente(601, QStringLiteral("cliobs"), QStringLiteral("PAGA EM DIA"));
    kv::GravaTextoCliente(601, QStringLiteral("clirefent"), QStringLiteral("PORTAO AZUL"));
    // Writes the contact code, latitude and longitude into their three columns, read back joined
    // by "|".
    kv::GravaColunasLivresCliente(601, QStringLiteral("C-9"), QStringLiteral("-23.5"), QStringLiteral("-46.6"));
    // Index 0 holds the delivery reference and index 3 the remark.
    const QVariantList textos = kv::TextosCliente(601);
    EXPECT_EQ(textos.value(0).toString(), QStringLiteral("PORTAO AZUL"));
    EXPECT_EQ(textos.value(3).toString(), QStringLiteral("PAGA EM DIA"));
    EXPECT_EQ(tdb.scalar("select clicodcont||'|'||clilatitude||'|'||clilongitude from cli where cliparcod = 601"),
              QStringLiteral("C-9|-23.5|-46.6"));
    // A column name from elsewhere never reaches the statement.
    EXPECT_THROW(kv::GravaTextoCliente(601, QStringLiteral("clilim = 0, cliobs"), QStringLiteral("X")), Exception);
    // The refused call left the remark as it was.
    EXPECT_EQ(tdb.scalar("select cliobs from cli where cliparcod = 601"), QStringLiteral("PAGA EM DIA"));
}

TEST_F(ConsultasCadastroCliente, TheCompanySettingsAreReadEachFromItsColumn)
{
    // Before any setting is changed, a repeated CPF is not allowed for company 10.
    EXPECT_FALSE(kv::LeConfCadastroCliente(10).cpfRepetido);
    // Same order as the fields in lidos, so index i names the column that field i is read from.
    const char *const colunas[] = {"conf_usa_clicabecas_gado", "conf_usa_abastecimento", "conf_usa_clicodcliimpor",
                                   "conf_permite_cpf_repetido", "conf_clidtnasc_required"};
    for (int i = 0; i < 5; ++i) {
        // Sets every flag to 'N' and then only column i of company 10 to 'S'.
        tdb.exec(QStringLiteral("update conf set conf_usa_clicabecas_gado = 'N', conf_usa_abastecimento = 'N',"
                                " conf_usa_clicodcliimpor = 'N', conf_permite_cpf_repetido = 'N',"
                                " conf_clidtnasc_required = 'N'; update conf set %1 = 'S' where confempparcod = 10")
                     .arg(QString::fromLatin1(colunas[i])));
        const kv::ConfCadastroCliente c = kv::LeConfCadastroCliente(10);
        const bool lidos[] = {c.cabecasGado, c.abastecimento, c.codigoImportacao, c.cpfRepetido,
                              c.dataNascimentoObrigatoria};
        // Exactly the field read from column i is true.
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(lidos[j], i == j) << colunas[i] << " " << j;
    }
}

} // namespace
