// The write-off of vouchers: the list with its bound filters and the
// debtor's employee cost centre, the refusals before the module, the typed
// account on every written-off document, and a voucher written off from a
// second workstation meanwhile.

#include "finance/receivables/BaixaVales.h"

#include "core/TControleTransacao.h"
#include "finance/receivables/LancamentoVale.h"
#include "finance/receivables/TDMDoc.h"
#include "finance/tests/ApoioReceber.h"
#include "finance/tests/ApoioVales.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Each test gets a fresh database and a TDMDoc module created with `dono` as its owner argument;
// `dono` is declared first so it already exists when `modulo` is initialised.
struct BaixaDeVales : ::testing::Test, kv::test::BancoReceber {
    QObject dono;
    TDMDoc *modulo = kv::CriaDataModule<TDMDoc>(&dono);

    BaixaDeVales()
    {
        // Cash movements start above 900 so the movement check can pick the test's own rows with
        // cxmvcod > 900. Partner 60 has cost centre 8 in company 10 and 9 in company 20. Partner
        // 61 has no employee row, which is why its cost centre lists empty.
        tdb.exec("create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);"
                 "insert into par (parcod, pardes) values (60, 'JOAO FUNCIONARIO'), (61, 'MARIA 100%');"
                 // 60 is an employee of both companies, with a cost centre in each.
                 "insert into fun (funparcod, funempparcod, funcentrocustocod) values (60, 10, 8), (60, 20, 9);"
                 "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(5, 'VALE', 'VL', 'N', 'S', 'N', 'S');"
                 "select setval('seq_cxmv', 900);");
        // Two vouchers saved at 21/03/2026 09:00 by user 101: 150 for partner 60 and 80 for
        // partner 61. They are the only documents, so every list holds at most these two rows.
        for (const auto &[parceiro, valor] : {std::pair{60, 150}, std::pair{61, 80}})
            kv::GravaVale(&dono, kv::test::ValeDeTeste(parceiro, kv::Decimal(valor)), QDateTime(QDate(2026, 3, 21), QTime(9, 0)), 101);
    }
    // The filter is taken by value, so the caller's copy is untouched. The company is forced to 10
    // whatever the test set.
    std::unique_ptr<TQuery> Lista(kv::FiltroBaixaVale f = {}) const
    {
        f.Empresa = 10;
        return kv::AbreValesABaixar(f);
    }
    // Marks every row of the debtor with "X" and a payment date of 25/03/2026, leaving the cursor
    // at Eof. Calling it again for another debtor adds to the marks made so far.
    static void Marca(TDataSet *lista, int devedor)
    {
        for (lista->First(); !lista->Eof(); lista->Next())
            if (lista->FieldByName("docdevparcod")->AsInteger() == devedor) {
                lista->Edit();
                lista->FieldByName("check")->SetAsString("X");
                lista->FieldByName("docdpag")->SetAsDateTime(QDateTime(QDate(2026, 3, 25), QTime(0, 0)));
                lista->Post();
            }
    }
    // Gives "debtor/cost centre" per row in list order; a debtor without a cost centre prints as
    // "61/".
    static QString Devedores(TDataSet *lista)
    {
        QStringList d;
        for (lista->First(); !lista->Eof(); lista->Next())
            d << lista->FieldByName("docdevparcod")->AsString() + QLatin1Char('/')
                     + lista->FieldByName("doc_cc_id")->AsString();
        return d.join(QLatin1Char(' '));
    }
    // Lists debtor, status, account and cost centre per document by code, then the count of cash
    // movements, so comparing two snapshots shows whether anything was written.
    QString Tudo() const
    {
        return noBanco("select string_agg(concat_ws(' ', docdevparcod, docsta, doc_conta_id, doc_cc_id), ' | ' "
                       "order by doccod) from doc")
               + QLatin1Char('|') + noBanco("select count(*) from cxmv");
    }
};

TEST_F(BaixaDeVales, TheListBindsItsFiltersAndCarriesTheDebtorsEmployeeCostCentre)
{
    // Partner 60 carries cost centre 8, its company-10 employee cost centre, not 9 from company
    // 20.
    EXPECT_EQ(Devedores(Lista().get()), "60/8 61/");
    kv::FiltroBaixaVale porDevedor;
    porDevedor.Devedor = 61;
    EXPECT_EQ(Devedores(Lista(porDevedor).get()), "61/");
    // The typed value matches as text, also with characters LIKE would take
    // as wildcards, and a quote stays a character.
    for (const auto &[texto, esperado] : {std::pair{"15", "60/8"}, std::pair{"_0", ""}, std::pair{"'", ""}}) {
        // "15" matches the 150 voucher as text. "_0" would match both 150 and 80 if the underscore
        // were a wildcard, yet it matches neither.
        kv::FiltroBaixaVale f;
        f.Valor = QString::fromLatin1(texto);
        EXPECT_EQ(Devedores(Lista(f).get()), esperado) << texto;
    }
    kv::FiltroBaixaVale periodo;
    periodo.De = QDate(2026, 4, 2);
    periodo.Ate = QDate(2026, 4, 30);
    // Both vouchers fall due on 01/04/2026, one day before the period starts, so the list is
    // empty.
    EXPECT_EQ(Devedores(Lista(periodo).get()), "");
}

TEST_F(BaixaDeVales, TheTypedAccountReplacesEachDocumentsAndTheCostCentreIsTheEmployees)
{
    const auto lista = Lista();
    Marca(lista.get(), 60);
    // Register 1, account 4. Afterwards 60 is 'BA' with account 4 and cost centre 8, while 61
    // keeps the voucher's account 2 and cost centre 3.
    ASSERT_TRUE(kv::BaixaVales(modulo, lista.get(), 1, 4));
    EXPECT_FALSE(lista->Filtered());
    EXPECT_EQ(Tudo(), "60 BA 4 8 | 61 LA 2 3|3");
    EXPECT_EQ(noBanco("select concat_ws(' ', trim(tcxmvsigla), cxmvtipo, cxmvv, cxmvcxcod) from cxmv join tcxmv on "
                      "tcxmvcod = cxmvtcxmvcod where cxmvcod > 900 and cxmvtipo = 'C'"),
              "BR C 150 1");
}

TEST_F(BaixaDeVales, TheRefusalsComeBeforeTheModuleAndWriteNothing)
{
    const QString antes = Tudo();
    const auto lista = Lista();
    // The checks run in this order: nothing marked, then register 0, then account 0. Each case is
    // set up to fail only its own check.
    EXPECT_EQ(Falha([&] { kv::BaixaVales(modulo, lista.get(), 1, 4); }), "Selecione ao menos um documento.");
    Marca(lista.get(), 60);
    EXPECT_EQ(Falha([&] { kv::BaixaVales(modulo, lista.get(), 0, 4); }), "Informe o caixa para possíveis baixas.");
    EXPECT_EQ(Falha([&] { kv::BaixaVales(modulo, lista.get(), 1, 0); }), "Informe a Conta.");
    EXPECT_FALSE(lista->Filtered());
    // Both rows remain and no filter is left on after the refusals.
    EXPECT_EQ(lista->RecordCount(), 2);
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(BaixaDeVales, AVoucherWrittenOffFromASecondWorkstationMeanwhileIsRefused)
{
    const auto lista = Lista();
    Marca(lista.get(), 61);
    Marca(lista.get(), 60);
    // B's work runs on a second workstation. emAEnquantoBTermina runs A's action while B commits
    // and returns the message A's action raised.
    kv::test::SegundaEstacao b(*this);
    b.emB([&] {
        QObject donoB;
        // B builds its own module and list instead of using A's.
        auto *moduloB = kv::CriaDataModule<TDMDoc>(&donoB);
        const auto listaB = Lista();
        Marca(listaB.get(), 60);
        ASSERT_TRUE(kv::BaixaVales(moduloB, listaB.get(), 1, 4));
    });
    // A marked both vouchers, yet its whole batch is refused because 60 is already written off.
    const QString recusa = b.emAEnquantoBTermina([&] { kv::BaixaVales(modulo, lista.get(), 1, 4); });
    EXPECT_TRUE(recusa.contains("já foi baixado anteriormente")) << recusa.toStdString();
    // B's write-off alone: 61 stays open.
    EXPECT_EQ(Tudo(), "60 BA 4 8 | 61 LA 2 3|3");
}

} // namespace
