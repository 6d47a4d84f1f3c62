// The checks an order passes before it is accepted: terms, available
// credit, the share of invoicing to private persons, the boleto minimum, a
// typed cheque number or CMC7 line, the commission configuration and the
// last closing of a cash register.

#include "core/SqlHelpers.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/ChecagemPedido.h"

#include <gtest/gtest.h>

namespace {

kv::Decimal d(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// Plan 1 is cash; plan 2 ("30;60;90") averages 60 days through column 2.
// Customer 50 may buy at 45 days and has a special plan 2 of 40 days; 51 at
// 90 days; 52 at 50 days.
struct ChecagemPedido : kv::test::SessaoTest {
    ChecagemPedido()
    {
        tdb.exec("insert into clp (clpcod, clpdes) values (1, 'A VISTA'), (2, 'PRAZO')");
        tdb.exec("insert into plpg (plpgcod, plpgdes, plpgcol, plpgpzmedio, plpgcondicao, plpgnumparc) values "
                 "(1, 'A VISTA', 1, 0, '0', 1), (2, '30/60/90', 2, 60, '30;60;90', 3)");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf) values (50, 'CLIENTE', '12345678901'), "
                 "(51, 'OUTRO', '98765432100'), (52, 'TERCEIRO', '11122233344'), (60, 'RCA', '55566677788'), "
                 "(71, 'EMPRESA CLIENTE', '12345678000199')");
        tdb.exec("insert into cli (cliparcod, clipz, clilim, cli_valorminbol, clidespbol) values "
                 "(50, 45, 1000, 40, 2), (51, 90, 0, 0, 0), (52, 50, 0, 0, 0), (71, 0, 0, 0, 0)");
        tdb.exec(
            "insert into clipp (clippcliparcod, clippppcod, clippclpcod, clipp_pp_pz_medio) values (50, 2, 2, 40)");
        tdb.exec("insert into cr (crcod, crdes) values (5, 'EXTERNO')");
        tdb.exec("insert into rca (rcaparcod, rcalim, rca_tipo_comissao, rcacrcod) values (60, 2000, 'C', 5), "
                 "(61, 0, 'N', 5)");
        tdb.exec("delete from conf where confempparcod = 10");
        tdb.exec("insert into conf (confempparcod) values (10)");
    }
    void configura(const char *atribuicoes) const
    {
        tdb.exec(QStringLiteral("update conf set %1 where confempparcod = 10").arg(QString::fromLatin1(atribuicoes)));
    }
};

TEST_F(ChecagemPedido, TermChecks)
{
    EXPECT_EQ(PrazoMedioPP(2), 60);
    EXPECT_EQ(PrazoMedioPlanoPagamento(2), 60);
    EXPECT_EQ(NumeroParcelasPlanoPagamento(2), 3);
    EXPECT_EQ(ClientePrazoMaximo(51), 90);
    const struct {
        const char *conf;
        int plano, cliente;
        bool permitido;
    } casos[] = {
        // No maximum configured: every plan with a positive term is refused,
        // a cash plan goes on to the customer's term.
        {"confchlimcredpzmaior = null, confclipz = null", 2, 51, false},
        {"confchlimcredpzmaior = null, confclipz = null", 1, 52, true},
        {"confchlimcredpzmaior = 30, confclipz = null", 2, 51, false},
        // Within the company's maximum, the customer's own term decides.
        {"confchlimcredpzmaior = 90, confclipz = null", 2, 51, true},
        {"confchlimcredpzmaior = 90, confclipz = null", 2, 50, false},
        // Mode "X": the customer's special plan term (40), else the plan's.
        {"confchlimcredpzmaior = 90, confclipz = 'X'", 2, 50, true},
        {"confchlimcredpzmaior = 90, confclipz = 'X'", 2, 51, true},
        {"confchlimcredpzmaior = 90, confclipz = 'X'", 2, 52, false},
    };
    for (const auto &c : casos) {
        configura(c.conf);
        EXPECT_EQ(ValidaPrazoMaximoCredito(c.plano, c.cliente), c.permitido)
            << c.conf << " plan " << c.plano << " customer " << c.cliente;
    }
}

TEST_F(ChecagemPedido, AvailableCreditOfCustomersAndRepresentatives)
{
    // Open orders count at their value served, in the company only; a
    // quotation does not. Receivables count unless settled, excluded or
    // renegotiated.
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvrcaparcod, pvvltotalate) values "
             "(10, 900, 'AA', 50, 60, 300), (10, 901, 'AP', 50, 60, 500), (20, 902, 'AA', 50, 60, 100), "
             "(10, 903, 'MT', 51, 60, 200), (10, 904, 'FT', 50, 60, 700)");
    tdb.exec(
        "insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, docrcaparcod, docv) values "
        "(10, 1, 'CRC', 'AB', 50, 60, 250), (10, 2, 'CRO', 'BA', 50, 60, 100), (10, 3, 'CRO', null, 50, null, 50), "
        "(10, 4, 'CPG', 'AB', 50, 60, 80), (10, 5, 'CRC', 'EX', 50, 60, 90), (10, 6, 'CRC', 'RN', 50, 60, 60), "
        "(20, 7, 'CRC', 'AB', 50, 60, 40)");
    const struct {
        int cliente, rca;
        const char *limite;
    } casos[] = {
        {50, 0, "400"},    // 1000 - 300 - 250 - 50
        {50, 60, "1250"},  // the representative's: 2000 - (300 + 200) - 250
        {51, 0, "-200"},
        {52, 0, "0"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(LimiteDisponivel(c.cliente, c.rca), d(c.limite)) << c.cliente << " " << c.rca;

    // A cash plan passes without credit; a term plan needs some.
    EXPECT_TRUE(PlanoAVistaOuComLimite(1, 51, 0));
    EXPECT_FALSE(PlanoAVistaOuComLimite(2, 51, 0));
    EXPECT_FALSE(PlanoAVistaOuComLimite(2, 52, 0));
    EXPECT_TRUE(PlanoAVistaOuComLimite(2, 50, 0));
    EXPECT_TRUE(PlanoAVistaOuComLimite(2, 51, 60));
}

TEST_F(ChecagemPedido, APartnerWhoIsCustomerAndRepresentativeHasTheCreditOfTheRoleAsked)
{
    // 80: customer limit 1000 with 900 open as customer, representative
    // limit 0 with nothing. 81: customer limit 0 with 4000 open as customer,
    // representative limit 4100 with 600 of his customers' orders.
    tdb.exec("insert into par (parcod, pardes) values (80, 'CLIENTE E RCA'), (81, 'RCA E CLIENTE');"
             "insert into cli (cliparcod, clilim) values (80, 1000), (81, 0);"
             "insert into rca (rcaparcod, rcalim) values (80, 0), (81, 4100);"
             "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvrcaparcod, pvvltotalate) values "
             "(10, 910, 'AA', 80, 61, 900), (10, 911, 'AA', 81, 61, 4000), (10, 912, 'MT', 50, 81, 600)");
    const struct {
        int cliente, rca;
        const char *limite;
    } casos[] = {
        {80, 0, "100"},    // as customer: 1000 - 900
        {0, 80, "0"},      // as representative
        {81, 0, "-4000"},  // as customer: 0 - 4000
        {0, 81, "3500"},   // as representative: 4100 - 600
    };
    for (const auto &c : casos)
        EXPECT_EQ(LimiteDisponivel(c.cliente, c.rca), d(c.limite)) << c.cliente << " " << c.rca;
    // Asked without a role (the customer register), it is the customer's.
    EXPECT_EQ(tdb.scalar("select f_calc_clilimdisp(10, 80) || ' ' || f_calc_clilimdisp(10, 81)"), "100 -4000");
    EXPECT_THROW(RetornaValor(QStringLiteral("select f_calc_clilimdisp(10, 80, 'X')")), Exception);
}

TEST_F(ChecagemPedido, PrivatePersonInvoicingLimit)
{
    // Sales of the month: 200 to a private person and 600 to a company under
    // fiscal operations. A managerial sale, an excluded invoice, last month's
    // sale, a return and another company's sale do not count.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnfesp, opnf_conta_id, opnfsta, opnftopnfcod) values "
             "(3, 'VENDA', 'S', 'NF', 0, 'GC', 'VE'), (4, 'VENDA GERENCIAL', 'S', 'NF', 0, 'G', 'VE'), "
             "(5, 'DEVOLUCAO', 'E', 'NF', 0, 'GC', 'DC'), (6, 'VENDA VV', 'S', 'NF', 0, 'C', 'VV')");
    tdb.exec("insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 3, 'S'), (10, 5, 'N')");
    tdb.exec("insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfsta, nfdemi, nfvl) values "
             "(1, 10, 1, '1', 50, 3, 'GC', current_date, 150), (2, 10, 2, '1', 71, 3, 'GC', current_date, 600), "
             "(3, 10, 3, '1', 50, 4, 'G', current_date, 1000), (4, 10, 4, '1', 50, 3, 'EX', current_date, 500), "
             "(5, 10, 5, '1', 50, 3, 'GC', current_date - interval '1 month', 700), "
             "(6, 10, 6, '1', 50, 5, 'GC', current_date, 300), (7, 20, 7, '1', 50, 3, 'GC', current_date, 900), "
             "(8, 10, 8, '1', 51, 6, 'C', current_date, 50)");
    // (200 + 200) / (800 + 200)
    EXPECT_EQ(tdb.scalar("select f_perc_fatcpf(10, 200)"), "40.0000");
    EXPECT_EQ(tdb.scalar("select f_perc_fatcpf(30, 0)"), "0");

    const struct {
        const char *tipo;
        int cliente;
        const char *limite;
        bool aceito;
    } casos[] = {
        {"G", 50, "10", true},   // a managerial operation is never held to it
        {"GC", 71, "10", true},  // a company customer
        {"GC", 50, "0", true},   // no limit configured
        {"GC", 50, "40", true},  // exactly at the limit
        {"C", 50, "39.99", false},
    };
    for (const auto &c : casos) {
        configura(qPrintable(QStringLiteral("conf_perc_fat_cpf = %1").arg(QString::fromLatin1(c.limite))));
        kv::ModalScript script;
        if (c.aceito) {
            EXPECT_TRUE(ValidaLimiteFaturamentoCPF(QString::fromLatin1(c.tipo), c.cliente, 10, d("200")));
            EXPECT_TRUE(script.shown().empty());
        } else {
            script.press("&OK");
            EXPECT_THROW(ValidaLimiteFaturamentoCPF(QString::fromLatin1(c.tipo), c.cliente, 10, d("200")), EAbort);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].flags, 4);
            EXPECT_EQ(corpo(script.shown()[0]), "Pedido não aceito! Este pedido totalizaria : 40,00% de Faturamento "
                                                "para CPF\nO LIMITE ATUAL É DE : 39,99%");
        }
    }

    EXPECT_TRUE(PermiteVendaCPF(QStringLiteral("12.345.678/0001-99"), 5));
    EXPECT_TRUE(PermiteVendaCPF(QStringLiteral("123.456.789-01"), 3));
    EXPECT_FALSE(PermiteVendaCPF(QStringLiteral("123.456.789-01"), 5));
    EXPECT_FALSE(PermiteVendaCPF(QStringLiteral("123.456.789-01"), 4));
}

TEST_F(ChecagemPedido, BoletoMinimum)
{
    tdb.exec("insert into tc (tccod, tctdoc) values (1, 'BO'), (3, 'DI')");
    // Three instalments of 100.00 against a minimum of 40.00.
    EXPECT_TRUE(ValidaValorMinimoBoleto(false, 1, 50, 2, d("100"), d("0")));
    EXPECT_TRUE(ValidaValorMinimoBoleto(true, 3, 50, 2, d("100"), d("0")));
    try {
        ValidaValorMinimoBoleto(true, 1, 50, 2, d("100"), d("0"));
        ADD_FAILURE() << "an instalment below the minimum passed";
    } catch (const EAbort &) {
        ADD_FAILURE() << "the refusal must carry its message";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "As parcelas deste pedido estão abaixo do valor mínimo para boleto!\r\n"
                               "Número de Parcelas:3\r\n"
                               "Valor das Parcelas: 33,33\r\n"
                               "Valor Mínimo para Boleto: 40,00");
    }
    tdb.exec("update cli set cli_valorminbol = 30 where cliparcod = 50");
    EXPECT_TRUE(ValidaValorMinimoBoleto(true, 1, 50, 2, d("100"), d("0")));
    // The value served must pay the boleto expense of each instalment (3 x 2.00).
    try {
        ValidaValorMinimoBoleto(true, 1, 50, 2, d("100"), d("5.99"));
        ADD_FAILURE() << "a value served below the expenses passed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "O valor atendido neste pedido é insuficiente para pagamento boleto.");
    }
    EXPECT_TRUE(ValidaValorMinimoBoleto(true, 1, 50, 2, d("100"), d("6")));
}

struct LinhaCheque {
    explicit LinhaCheque(TDatabase &db)
    {
        q.SetDatabase(&db);
        q.SQL.SetText(QStringLiteral("select cast('' as varchar(40)) as numero, cast('' as varchar(10)) as banco, "
                                     "cast('' as varchar(10)) as agencia, cast('' as varchar(20)) as conta"));
        q.SetCachedUpdates(true);
        q.Open();
        q.Edit();
    }
    TField *campo(const char *nome) const { return q.FieldByName(QString::fromLatin1(nome)); }
    // The exit check with the text typed into the number.
    void sai(int cobranca, const QString &digitado)
    {
        campo("numero")->SetAsString(digitado);
        ValidaNumeroCheque(campo("numero"), cobranca, campo("banco"), campo("agencia"), campo("conta"), digitado);
    }
    TQuery q;
};

TEST_F(ChecagemPedido, ChequeNumbersAndCmc7Lines)
{
    tdb.exec("insert into tc (tccod, tctdoc) values (1, 'BO'), (2, 'CH')");
    LinhaCheque linha(database);
    const struct {
        int cobranca;
        const char *digitado;
        bool aceito;
        const char *numero;  // what the number holds afterwards
    } casos[] = {
        {2, "123456", true, "123456"}, {2, "12345", false, ""},     {2, "000000", false, ""}, {2, "12a456", false, ""},
        {2, "1234567", false, ""},     {1, "12345", true, "12345"}, {2, "", true, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        kv::ModalScript script;
        if (c.aceito) {
            linha.sai(c.cobranca, QString::fromLatin1(c.digitado));
            EXPECT_TRUE(script.shown().empty());
        } else {
            script.press("&OK");
            EXPECT_THROW(linha.sai(c.cobranca, QString::fromLatin1(c.digitado)), EAbort);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].flags, 8);
            EXPECT_EQ(corpo(script.shown()[0]), "O Número do cheque deve ter um formato de 6 dígitos - 000000.");
        }
        EXPECT_EQ(linha.campo("numero")->AsString(), QString::fromLatin1(c.numero));
    }

    // A cheque reader's line fills bank, agency, account and number.
    kv::ModalScript script;
    linha.sai(2, QStringLiteral("<23700010<0001234567>000001234567:"));
    EXPECT_EQ(linha.campo("banco")->AsString(), "237");
    EXPECT_EQ(linha.campo("agencia")->AsString(), "0001");
    EXPECT_EQ(linha.campo("conta")->AsString(), "12345-6");
    EXPECT_EQ(linha.campo("numero")->AsString(), "123456");
    // One whose account is not a number clears the number silently.
    EXPECT_THROW(linha.sai(2, QStringLiteral("<23700010<0001234567>00000A234567:")), EAbort);
    EXPECT_EQ(linha.campo("numero")->AsString(), "");
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(ChecagemPedido, CommissionConfiguredForTheCollectionType)
{
    tdb.exec("insert into tc (tccod, tctdoc) values (1, 'BO'), (2, 'CH')");
    tdb.exec("insert into crtc (crtcempparcod, crtccrcod, crtctccod, crtcperccom) values (10, 5, 1, 2)");
    EXPECT_TRUE(RCAComissaoConfigurada(61, 2));  // commission not by collection type
    EXPECT_TRUE(RCAComissaoConfigurada(60, 1));
    EXPECT_FALSE(RCAComissaoConfigurada(60, 2));
    CodigoEmpresa = 20;
    EXPECT_FALSE(RCAComissaoConfigurada(60, 1));
}

TEST_F(ChecagemPedido, DateAfterTheLastClosingOfTheRegister)
{
    // The closings that count are those of the register's own company.
    tdb.exec("insert into cx (cxcod, cxdes, cxempparcod) values (1, 'UM', 10), (2, 'DOIS', 10), (3, 'TRES', 10)");
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 1, '2024-03-05 09:00'), "
             "(10, 1, '2024-03-10 18:00'), (20, 2, '2024-03-20 18:00')");
    const struct {
        int caixa;
        const char *data;
        bool depois;
    } casos[] = {
        {1, "2024-03-10T23:59:00", false}, {1, "2024-03-11T00:00:00", true},
        {1, "2024-03-08T12:00:00", false}, {2, "2024-03-11T00:00:00", true},  // closed only in another company
        {3, "2024-03-11T00:00:00", true},                                     // never closed
    };
    for (const auto &c : casos)
        EXPECT_EQ(DataAposFechamentoCaixa(c.caixa, QDateTime::fromString(QString::fromLatin1(c.data), Qt::ISODate)),
                  c.depois)
            << c.caixa << " " << c.data;
}

}  // namespace
