// Spending an allowance contract: the balance check, the use with its
// documents written together or not at all, and two workstations spending
// the same balance at once; and the screen's lists, marks and status bar.

#include "commercial/commissions/TFormUtilizacaoVerba.h"
#include "commercial/commissions/UtilizacaoVerba.h"

#include "commercial/commissions/tests/ApoioComissoes.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <thread>

namespace {

using kv::Decimal;

Decimal d(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

const char *const kExcede = "O total de desconto selecionado excede o saldo disponível da verba!";

// Supplier 20 of company 1 with contract 1 of 100.00, of which a use in
// effect spent 30.00 (a cancelled one of 10.00 does not count): 70.00 left;
// contract 2 of 50.00 never used. The supplier's open payables: 501 (80.00,
// an observation of 300 characters) and 502 (50.00, none) in company 1;
// 503 already paid; 504 of company 2.
struct Verbas : ::testing::Test, kv::test::BancoComissoes {
    Verbas()
    {
        tdb.exec(R"(
insert into par (parcod, pardes, parfan) values (20, 'FORNECEDOR NORTE', 'NORTE');
insert into forn (forparcod) values (20);
insert into contratoverba (contratoverbacod, contratoverbaempparcod, contratoverbaforparcod, contratoverbatipoverba,
                           contratoverbavalortotal, contratoverbadtinicio, contratoverbadtfim, contratoverbastatus)
values (1, 1, 20, 'Deposito em conta', 100, '2026-01-01', '2026-12-31', 'Ativa'),
       (2, 1, 20, 'Bonificação', 50, '2026-01-01', '2026-06-30', 'Ativa');
insert into utilizacaoverba (utilizacaoverbacod, utilizacaoverbacontrverbacod, utilizacaoverbavalorutilizado,
                             utilizacaoverbasta) values (901, 1, 30, 'LA'), (902, 1, 10, 'EX');
select setval('utilizacaoverba_utilizacaoverbacod_seq', 902);
insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, doctccod, docv, docdesc, docdevparcod, docobs) values
  (1, 501, 'CPF', 'AB', '2026-04-10', 3, 80, 0, 20, repeat('x', 300)),
  (1, 502, 'CPF', 'AB', '2026-04-20', 3, 50, 0, 20, null),
  (1, 504, 'CPO', 'AB', '2026-04-25', 3, 10, 0, 20, null),
  (2, 505, 'CPF', 'AB', '2026-04-25', 3, 10, 0, 20, null);
insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, doctccod, docv, docdbai, docdevparcod) values
  (1, 503, 'CPF', 'BA', '2026-03-10', 3, 20, '2026-03-10', 20);
)");
    }
    QString usos() const
    {
        return noBanco("select string_agg(utilizacaoverbacod || ':' || utilizacaoverbatipouso || ':' || "
                       "utilizacaoverbavalorutilizado, ' ' order by utilizacaoverbacod) from utilizacaoverba where "
                       "utilizacaoverbacod > 902");
    }
    QString documentos() const
    {
        return noBanco("select string_agg(doccod || ':' || docdesc || ':' || length(coalesce(docobs, '')), ' ' "
                       "order by doccod) from doc where doccod in (501, 502, 504)");
    }
    QString grava(int contrato, const QString &tipo, const std::vector<kv::DescontoVerba> &marcados)
    {
        return recusa([&] { kv::GravaUtilizacaoVerba(contrato, tipo, marcados); });
    }
};

TEST_F(Verbas, DiscountsUpToTheBalanceAreWrittenTogetherAndTheBalanceCannotBeSpentTwice)
{
    const QString antes = documentos();
    EXPECT_EQ(kv::SaldoVerba(1).toString(), "70");
    // One cent above the balance: refused, nothing written.
    EXPECT_EQ(grava(1, "Desconto", {{501, d("40")}, {502, d("30.01")}}), kExcede);
    EXPECT_EQ(usos(), "");
    EXPECT_EQ(documentos(), antes);
    EXPECT_FALSE(db.InTransaction());

    // Exactly the balance: the use, each document's discount and note, the
    // value used.
    EXPECT_EQ(grava(1, "Desconto", {{501, d("40")}, {502, d("30")}}), "");
    EXPECT_EQ(usos(), "903:Desconto:70");
    EXPECT_EQ(noBanco("select string_agg(utilizacaodocdoccod || ':' || utilizacaodocvalor, ' ' order by "
                      "utilizacaodocdoccod) from utilizacaodoc where utilizacaodocutilizacaoverbacod = 903"),
              "501:40 502:30");
    // The whole observation is kept and the note follows it.
    EXPECT_EQ(noBanco("select length(docobs) from doc where doccod = 501"),
              QString::number(300 + QStringLiteral(" - Desconto de R$40,00 referente ao contrato de verba cód:1").size()));
    EXPECT_EQ(noBanco("select docobs from doc where doccod = 502"),
              " - Desconto de R$30,00 referente ao contrato de verba cód:1");
    EXPECT_EQ(noBanco("select count(*) from doc where doccod in (501, 502) and docdsta is not null"), "2");
    EXPECT_EQ(noBanco("select utilizacaoverbasta || utilizacaoverbafunparcod || utilizacaoverbaobs from "
                      "utilizacaoverba where utilizacaoverbacod = 903"),
              "LA9Utilização gerada automaticamente");

    // The same marks again replace the discounts they gave: the first use
    // gets its value back and the balance stays spent.
    EXPECT_EQ(grava(1, "Desconto", {{501, d("40")}, {502, d("30")}}), "");
    EXPECT_EQ(usos(), "903:Desconto:0 904:Desconto:70");
    EXPECT_EQ(kv::SaldoVerba(1).toString(), "0");
    // One cent more on another document: the balance is spent.
    EXPECT_EQ(grava(1, "Desconto", {{504, d("0.01")}}), kExcede);
    EXPECT_EQ(usos(), "903:Desconto:0 904:Desconto:70");
}

// Discounts as the save receives them, one after the other against
// contract 1 (70.00 left): each refused with nothing written, or stored
// exactly.
TEST_F(Verbas, ImpossibleDiscountsAndDocumentsNoLongerOpenAreRefused)
{
    const struct {
        const char *caso;
        std::vector<kv::DescontoVerba> marcados;
        const char *mensagem;
        const char *documentos; // 501, 502 and 504 after the save
        const char *saldo;
    } casos[] = {
        {"negative", {{501, d("-50")}}, "O desconto do documento 501 não pode ser negativo.", "501:0:300 502:0:0 504:0:0", "70"},
        {"a negative after a sound one", {{501, d("10")}, {502, d("-0.01")}},
         "O desconto do documento 502 não pode ser negativo.", "501:0:300 502:0:0 504:0:0", "70"},
        {"above the document's value", {{502, d("50.01")}},
         "O desconto do documento 502 não pode ser maior que o valor do documento.", "501:0:300 502:0:0 504:0:0", "70"},
        {"settled", {{503, d("5")}}, "O documento 503 não está mais em aberto.", "501:0:300 502:0:0 504:0:0", "70"},
        {"another company's", {{505, d("5")}}, "O documento 505 não está mais em aberto.", "501:0:300 502:0:0 504:0:0", "70"},
        {"not a document", {{999, d("5")}}, "O documento 999 não está mais em aberto.", "501:0:300 502:0:0 504:0:0", "70"},
        {"zero", {{504, d("0")}}, "", "501:0:300 502:0:0 504:0:58", "70"},
        {"exactly the document's value", {{502, d("50")}}, "", "501:0:300 502:50:59 504:0:58", "20"},
        {"a document of another kind, exactly", {{504, d("10")}}, "", "501:0:300 502:50:59 504:10:117", "10"},
        {"above the balance", {{501, d("10.01")}}, kExcede, "501:0:300 502:50:59 504:10:117", "10"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(grava(1, "Desconto", c.marcados), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(documentos(), c.documentos);
        EXPECT_EQ(kv::SaldoVerba(1).toString(), c.saldo);
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_EQ(usos(), "903:Desconto:0 904:Desconto:50 905:Desconto:10") << "refused saves leave no use";
}

// A document's discount replaced by another use gives the earlier contract
// its value back, once.
TEST_F(Verbas, ADiscountReplacedGivesTheEarlierContractItsValueBack)
{
    EXPECT_EQ(grava(1, "Desconto", {{502, d("30")}}), "");
    EXPECT_EQ(kv::SaldoVerba(1).toString(), "40");
    EXPECT_EQ(grava(2, "Desconto", {{502, d("20")}}), "");
    EXPECT_EQ(kv::SaldoVerba(1).toString(), "70");
    EXPECT_EQ(kv::SaldoVerba(2).toString(), "30");
    EXPECT_EQ(noBanco("select docdesc from doc where doccod = 502"), "20");
    // Back to contract 1 for the whole value: contract 2 is whole again.
    EXPECT_EQ(grava(1, "Desconto", {{502, d("50")}}), "");
    EXPECT_EQ(kv::SaldoVerba(1).toString(), "20");
    EXPECT_EQ(kv::SaldoVerba(2).toString(), "50");
    EXPECT_EQ(noBanco("select string_agg(utilizacaodocutilizacaoverbacod || ':' || utilizacaodocvalor, ' ' order by "
                      "utilizacaodoccod) from utilizacaodoc"),
              "903:0 904:0 905:50");
    // A refused replacement gives nothing back.
    EXPECT_EQ(grava(2, "Desconto", {{502, d("60")}}),
              "O desconto do documento 502 não pode ser maior que o valor do documento.");
    EXPECT_EQ(kv::SaldoVerba(1).toString(), "20");
    EXPECT_EQ(kv::SaldoVerba(2).toString(), "50");
}

TEST_F(Verbas, AFailureAfterTheFirstDocumentLeavesNothing)
{
    const QString antes = documentos();
    tdb.exec("create function f_recusa() returns trigger language plpgsql as $$ begin "
             "if new.doccod = 502 then raise exception 'documento bloqueado'; end if; return new; end $$;"
             "create trigger recusa before update on doc for each row execute function f_recusa()");
    EXPECT_TRUE(grava(1, "Desconto", {{501, d("40")}, {502, d("30")}}).contains("documento bloqueado"));
    EXPECT_EQ(usos(), "");
    EXPECT_EQ(noBanco("select count(*) from utilizacaodoc"), "0");
    EXPECT_EQ(documentos(), antes);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(Verbas, OtherKindsOnlyRecordTheUse)
{
    EXPECT_EQ(kv::TipoUsoVerba(1), "Bonificacao");
    EXPECT_EQ(kv::TipoUsoVerba(2), "Premiacao");
    EXPECT_EQ(kv::TipoUsoVerba(-1), "");
    const QString antes = documentos();
    // Marks of another kind are no discount, whatever they add up to.
    EXPECT_EQ(grava(2, kv::TipoUsoVerba(1), {{501, d("400")}}), "");
    EXPECT_EQ(grava(2, kv::TipoUsoVerba(-1), {}), "");
    EXPECT_EQ(usos(), "903:Bonificacao:0 904::0");
    EXPECT_EQ(documentos(), antes);
}

// Two workstations spend the same balance at once: B keeps its save's
// transaction open; A's save waits for the contract's row, then finds the
// balance spent and is refused; one use stays.
TEST_F(Verbas, TwoWorkstationsSpendingTheSameBalanceLeaveOneUse)
{
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    EXPECT_EQ(grava(1, "Desconto", {{501, d("70")}}), "");
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QString mensagemA = grava(1, "Desconto", {{502, d("50")}});
    terminaB.join();
    EXPECT_EQ(mensagemA, kExcede);
    EXPECT_EQ(noBanco("select string_agg(utilizacaoverbavalorutilizado::text, ' ') from utilizacaoverba where "
                      "utilizacaoverbacod > 902"),
              "70");
    EXPECT_EQ(noBanco("select docdesc from doc where doccod = 502"), "0");
}

// The payable is settled at another workstation while this one saves a
// discount on it: the save waits for the document's row, finds it settled
// and is refused; the contract is not charged.
TEST_F(Verbas, ADocumentSettledMeanwhileIsNotDiscounted)
{
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("update doc set docsta = 'BA', docdbai = now() where doccod = 501"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QString mensagemA = grava(1, "Desconto", {{502, d("10")}, {501, d("40")}});
    terminaB.join();
    EXPECT_EQ(mensagemA, "O documento 501 não está mais em aberto.");
    EXPECT_EQ(usos(), "");
    EXPECT_EQ(noBanco("select string_agg(doccod || ':' || docdesc || ':' || docsta, ' ' order by doccod) from doc "
                      "where doccod in (501, 502)"),
              "501:0:BA 502:0:AB");
    EXPECT_EQ(kv::SaldoVerba(1).toString(), "70");
}

struct TelaVerbas : Verbas {
    QPointer<TFormUtilizacaoVerba> form;
    TelaVerbas()
    {
        form = new TFormUtilizacaoVerba;
        kv::test::showActive(form);
    }
    ~TelaVerbas() override
    {
        delete form.data();
        ::Application().OnException = nullptr;
    }
    QString linhaVerba(int contrato)
    {
        TQuery &q = form->QVerbas;
        if (!q.Locate("contratoverbacod", contrato))
            return {};
        return q.FieldByName("valor_utilizado")->AsDecimal().toString() + '/'
               + q.FieldByName("saldo_disponivel")->AsDecimal().toString();
    }
    QString status()
    {
        return form->StatusBar1->Panels(0)->Text() + '|' + form->StatusBar1->Panels(1)->Text() + '|'
               + form->StatusBar1->Panels(2)->Text();
    }
    // Toggles the document's mark (a double-click on the mark column) and
    // types its discount.
    void marca(int documento, const char *desconto)
    {
        ASSERT_TRUE(form->QDocs.Locate("doccod", documento));
        form->DBGridDocs->SetSelectedIndex(0);
        form->DBGridDocs->OnDblClick(form->DBGridDocs);
        digita(documento, desconto);
    }
    void digita(int documento, const char *desconto)
    {
        ASSERT_TRUE(form->QDocs.Locate("doccod", documento));
        form->QDocs.Edit();
        form->QDocs.FieldByName("docdesc")->SetAsString(QString::fromLatin1(desconto));
        form->QDocs.Post();
    }
};

TEST_F(TelaVerbas, ListsMarksAndSavesThenReadsTheListsAgain)
{
    EXPECT_EQ(linhaVerba(1), "30/70");
    EXPECT_EQ(linhaVerba(2), "0/50");
    ASSERT_TRUE(form->QVerbas.Locate("contratoverbacod", 1));
    form->DBGridVerbasDblClick(nullptr);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->tsUtilizacao);
    form->rgTipo->SetItemIndex(0);
    form->rgTipoClick(nullptr);
    EXPECT_TRUE(form->gbDinheiro->isVisible());
    // The supplier's open payables of the company, latest due first.
    QStringList docs;
    for (form->QDocs.First(); !form->QDocs.Eof(); form->QDocs.Next())
        docs << form->QDocs.FieldByName("doccod")->AsString();
    EXPECT_EQ(docs.join(' '), "504 502 501");
    EXPECT_EQ(form->QDocs.FieldByName("docobs")->AsString().size(), 254);

    marca(501, "40");
    marca(502, "30,01");
    form->AtualizaStatus();
    EXPECT_EQ(status(), "Saldo disponível: R$ 70.00|Valor utilizado: R$ 70.01|Valor restante: R$ -0.01");
    EXPECT_EQ(respondendo({"OK"}, [&] { form->tbGravarClick(nullptr); }), QStringList{kExcede});
    EXPECT_EQ(usos(), "");

    digita(502, "30");
    // Marked and unmarked: the mark toggles back.
    marca(504, "0");
    marca(504, "0");
    EXPECT_EQ(respondendo({"OK"}, [&] { form->tbGravarClick(nullptr); }), QStringList{});
    EXPECT_EQ(usos(), "903:Desconto:70");
    EXPECT_EQ(noBanco("select count(*) from utilizacaodoc"), "2");
    // Both lists were read again: the balance is spent and the marks gone.
    EXPECT_EQ(linhaVerba(1), "100/0");
    EXPECT_EQ(form->Saldo().toString(), "0");
    EXPECT_EQ(status(), "Saldo disponível: R$ 0.00|Valor utilizado: R$ 70.00|Valor restante: R$ -70.00");
    EXPECT_TRUE(form->QDocs.Locate("doccod", 501));
    EXPECT_NE(form->QDocs.FieldByName("check")->AsString(), "X");
}

} // namespace
