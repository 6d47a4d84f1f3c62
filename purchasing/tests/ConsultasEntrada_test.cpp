// The lookup statements of the goods entry against the real schema: every
// statement of every field runs, the typed text stays a parameter, and the
// operation type decides which products the searches list.

#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"

#include "tests/support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using kv::LookupEntrada;

// Each test runs against the BancoEntrada database, and the codes used below (company 10, partners
// 20, 21 and 30, order 500) are rows the tests expect it or pedido to provide.
struct ConsultasEntrada : ::testing::Test, kv::test::BancoEntrada {
    // The first column of every row the statement gives for the parameter.
    QStringList coluna(const QString &sql, const QVariant &parametro) const
    {
        // The value is handed to AbreConsulta apart from the SQL text, so a pattern such as
        // "%TRANSF%" is bound as a parameter and never spliced into the statement.
        const auto q = AbreConsulta(sql, parametro);
        QStringList l;
        // Trimmed so that a value padded with spaces still equals the expected code in the
        // comparisons.
        for (q->First(); !q->Eof(); q->Next())
            l << q->Fields()[0]->AsString().trimmed();
        return l;
    }
};

TEST_F(ConsultasEntrada, EveryLookupFindsItsCodeAndSearchesByItsText)
{
    // Creates order 500, which the PedidoCompra case must find by code and list first for the
    // pattern "5%"; order 501 is not created in this test, so it serves as the absent code.
    pedido(500);
    kv::ContextoLookupEntrada c;
    c.empresa = 10;
    c.parceiro = 20;
    // Status "G" is the opnfsta of operation 13 inserted below, which the expense-operation case
    // has to find.
    c.statusOperacao = QStringLiteral("G");
    c.nivelCentroCusto = 1;
    // Kind 1 looks a field up by its exact code and kind 2 by a pattern; a row without codigo
    // stands for a field with no kind-1 statement, as the three Parceiro rows are.
    const struct {
        LookupEntrada campo;
        const char *caso;
        QVariant codigo;          // found by kind 1
        QVariant ausente;         // not found by kind 1
        const char *busca;        // pattern of kind 2
        const char *primeiro;     // first column of the first row found
        // Left null, the loop uses kv::RotuloFornecedor; the "Parceiro" and "Cliente" rows expect
        // partner 30 first under those labels.
        const char *rotulo = nullptr;
    } casos[] = {
        {LookupEntrada::Operacao, "entry operation", 1, 40, "%TRANSF%", "4"},
        {LookupEntrada::PedidoCompra, "open order of the partner", 500, 501, "5%", "500"},
        {LookupEntrada::Parceiro, "supplier", {}, {}, "%ALIMENTOS%", "20"},
        {LookupEntrada::Parceiro, "any partner", {}, {}, "%MERCADO%", "30", "Parceiro"},
        {LookupEntrada::Parceiro, "customer", {}, {}, "%AZUL%", "30", "Cliente"},
        {LookupEntrada::Cobranca, "collection type", 1, 9, "%BOLETO%", "1"},
        {LookupEntrada::CentroCusto, "cost centre", 5, 6, "%COMPRAS%", "5"},
        {LookupEntrada::Conta, "account", 2, 9, "%COMPRA%", "2"},
        {LookupEntrada::MotivoDevolucao, "return reason", 2, 9, "%AVARIA%", "2"},
        {LookupEntrada::Representante, "representative", 7, 20, "%JOSE%", "7"},
        {LookupEntrada::OperacaoDespesa, "expense operation", 13, 1, "%FRETE%", "13"},
        {LookupEntrada::FornecedorDespesa, "expense supplier", 21, 30, "%BEBIDAS%", "21"},
        {LookupEntrada::CST, "ICMS situation", "010", "999", "0%", "060"},
        {LookupEntrada::CSTPisCofins, "PIS/COFINS situation of an entry", "50", "01", "%CREDITO%", "50"},
        {LookupEntrada::CSTIPI, "IPI situation of an entry", "00", "50", "%ENTRADA%", "00"},
        {LookupEntrada::CSOSN, "CSOSN", 101, 102, "%CREDITO%", "101"},
        {LookupEntrada::CFOP, "CFOP of an entry from the same state", 1102, 2102, "11%", "1102"},
    };
    // Inserts operation 13 as a "CT" expense operation with status "G" and account 2, so
    // OperacaoDespesa finds code 13 and "%FRETE%", while code 1 is not in its list.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnfsit) "
             "values (13, 'FRETE', 'E', 'CT', 'G', 'CT', 2, 'A')");
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Set on every pass because c is shared by all cases and the previous case may have left
        // another label.
        c.rotuloParceiro = QString::fromLatin1(caso.rotulo ? caso.rotulo : kv::RotuloFornecedor);
        const QString porCodigo = kv::SQLLookupEntrada(caso.campo, 1, c);
        if (caso.codigo.isValid()) {
            EXPECT_TRUE(ExisteRegistro(porCodigo, caso.codigo)) << porCodigo.toStdString();
            EXPECT_FALSE(ExisteRegistro(porCodigo, caso.ausente)) << porCodigo.toStdString();
        } else {
            // An empty statement means the field offers no lookup by code.
            EXPECT_TRUE(porCodigo.isEmpty());
        }
        const QStringList achados = coluna(kv::SQLLookupEntrada(caso.campo, 2, c), QString::fromLatin1(caso.busca));
        // ASSERT ends the test here, so first() is never taken from an empty list.
        ASSERT_FALSE(achados.isEmpty());
        EXPECT_EQ(achados.first(), QString::fromLatin1(caso.primeiro));
    }
}

TEST_F(ConsultasEntrada, TheOrderListShowsOnlyOpenOrdersOfThePartnerUnderAnOperationOfTheEntrysStatus)
{
    pedido(500);
    pedido(501, 7);  // an accounting operation's order
    pedido(502);
    tdb.exec("update pc set pcsta = 'FT' where pccod = 502");
    // 502 is set to "FT" and 501 moved to partner 21, so of the three only 500 is open for partner
    // 20 under an operation of status "G".
    tdb.exec("update pc set pcforparcod = 21 where pccod = 501");
    kv::ContextoLookupEntrada c;
    c.parceiro = 20;
    c.statusOperacao = QStringLiteral("G");
    EXPECT_EQ(coluna(kv::SQLLookupEntrada(LookupEntrada::PedidoCompra, 2, c), "%"), QStringList{"500"});
    // Only capital letters of a status reach the statement.
    c.statusOperacao = QStringLiteral("X' or 'x'='x");
    // The quote and the or clause never reach the SQL; the letters left match no operation's
    // status, so the list comes back empty.
    EXPECT_TRUE(coluna(kv::SQLLookupEntrada(LookupEntrada::PedidoCompra, 2, c), "%").isEmpty());
}

TEST_F(ConsultasEntrada, CfopOriginFollowsThePartnersStateAgainstTheCompanys)
{
    const struct {
        const char *parceiro, *empresa;
        char origem;
    } casos[] = {{"SP", "SP", 'E'}, {"RJ", "SP", 'I'}, {"", "SP", 'F'}, {"EX", "SP", 'F'}, {" sp", "SP", 'E'}};
    for (const auto &caso : casos)
        EXPECT_EQ(kv::OrigemCFOP(QString::fromLatin1(caso.parceiro), QString::fromLatin1(caso.empresa)),
                  QChar(caso.origem))
            << caso.parceiro;
    // Looked up from the database: partner 20 shares company 10's state and partner 21 does not.
    EXPECT_EQ(kv::OrigemCFOPEntrada(20, 10), QChar('E'));
    EXPECT_EQ(kv::OrigemCFOPEntrada(21, 10), QChar('I'));
    // An interstate partner finds the interstate CFOP only.
    kv::ContextoLookupEntrada c;
    c.origemCFOP = kv::OrigemCFOPEntrada(21, 10);
    // With origin "I", kind 1 accepts the interstate 2102 and refuses 1102, the same-state code
    // found in the first test.
    EXPECT_TRUE(ExisteRegistro(kv::SQLLookupEntrada(LookupEntrada::CFOP, 1, c), 2102));
    EXPECT_FALSE(ExisteRegistro(kv::SQLLookupEntrada(LookupEntrada::CFOP, 1, c), 1102));
}

TEST_F(ConsultasEntrada, TheProductSearchOfAPurchaseListsOnlyTheSuppliersProducts)
{
    tdb.exec("update uve set uvedispentr = 'N', uvedispven = 'S' where uvecod = 12");
    tdb.exec("update uve set uvedispven = 'N' where uvecod = 21");
    const struct {
        const char *tipo;
        int parceiro;
        QStringList embalagens;  // in the order of the description
        bool codigoFornecedor;
    } casos[] = {
        // Entry packagings of the supplier's products, with the supplier's codes.
        {"CO", 20, {"11", "21"}, true},
        {"CO", 21, {"31"}, true},
        // Sold packagings of any product.
        {"DC", 30, {"11", "12", "31"}, false},
        // Every packaging.
        {"TR", 30, {"11", "12", "21", "31"}, false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.tipo);
        const QString sql = kv::SQLBuscaProdutoEntrada(QString::fromLatin1(caso.tipo), caso.parceiro, 10);
        const auto q = AbreConsulta(sql, QStringLiteral("%"));
        QStringList embalagens;
        for (q->First(); !q->Eof(); q->Next())
            embalagens << q->FieldByName(QStringLiteral("embalagem"))->AsString();
        EXPECT_EQ(embalagens, caso.embalagens);
        EXPECT_EQ(q->FindField(QStringLiteral("cod_fornecedor")) != nullptr, caso.codigoFornecedor);
    }
    // Which types keep the typed code and the search to the supplier.
    const struct {
        const char *tipo;
        bool codigo, busca;
    } vinculos[] = {{"CO", true, true}, {"BO", true, true}, {"AJ", false, true}, {"RM", true, false},
                    {"DC", false, false}, {"TR", false, false}, {"SR", false, false}, {"PA", false, false},
                    {"EF", false, false}};
    for (const auto &v : vinculos) {
        EXPECT_EQ(kv::CodigoProdutoDoFornecedor(QString::fromLatin1(v.tipo)), v.codigo) << v.tipo;
        EXPECT_EQ(kv::BuscaProdutoDoFornecedor(QString::fromLatin1(v.tipo)), v.busca) << v.tipo;
    }
}

} // namespace
