// The save of a renegotiation: old documents 'RN' and the new ones linked to
// every instalment of the old, the net and percentage checks against the
// user's limits, customer credit, the automatic write-off with its cash
// movement, a failure leaving nothing, a repeated save and two workstations
// renegotiating one document.

#include "finance/receivables/RenegociacaoReceber.h"

#include "core/TControleTransacao.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

struct RenegociacaoDocumentos : ::testing::Test, kv::test::BancoReceber {
    // Document 991 of 1,000.00 of customer 50 (term 30 days, credit 150.00)
    // linked to instalments 1 and 2 of title 7; 992 of 0.00 with a
    // discount. Collection type 4 writes off at once and posts to cash.
    RenegociacaoDocumentos()
    {
        Documento(991, "LA", 1, "1000");
        Documento(992, "LA", 1, "0");
        // 992 gets a discount of 10 on a value of 0, so its net is 10 and its gross 0. seq_doc and
        // seq_clicred are moved so new documents get codes above 1000 and new credit rows codes
        // above 10. User 101's limits are 5 % interest and 2 % discount.
        tdb.exec("update doc set docdesc = 10 where doccod = 992;"
                 "insert into cli (cliparcod, clipz) values (50, 30);"
                 "insert into clicred (clicredcod, clicredcliparcod, clicredv, clicredtipo) values (1, 50, 150, 'C');"
                 "insert into cde values (10, 7, 1, 991), (10, 7, 2, 991);"
                 "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc) values "
                 "(4, 'A VISTA', 'DH', 'S', 'S', 'N');"
                 "select setval('seq_doc', 1000); select setval('seq_clicred', 10);"
                 "update usu set usu_ren_ef_juros = 5, usu_ren_ef_desc = 2 where usufunparcod = 101");
    }

    // A new document due 2026-04-30 for partner 50, of collection type 1 unless given. Discount,
    // interest and credits are left to the caller.
    static kv::NovoDocumentoRenegociado Novo(const char *valor, int cobranca = 1)
    {
        kv::NovoDocumentoRenegociado n;
        n.vencimento = QDate(2026, 4, 30);
        n.cobranca = cobranca;
        n.valor = Decimal::fromString(QString::fromLatin1(valor));
        n.conta = 1;
        n.centroCusto = 3;
        n.parceiro = 50;
        n.competencia = n.emissao = QDate(2026, 3, 1);
        return n;
    }
    // The trailing 2 is what later shows as the new documents' docdonocxcod and as the movement's
    // cash code.
    static kv::Renegociacao De(QList<int> antigos, std::vector<kv::NovoDocumentoRenegociado> novos)
    {
        return kv::Renegociacao{std::move(antigos), std::move(novos), 2};
    }
    // Every question is answered yes, so only a refusal or a failure stops the save. The result is
    // the list of new document codes.
    static QList<int> Salva(const kv::Renegociacao &r)
    {
        return kv::Renegocia(r, [](const QString &) { return true; });
    }
    // A snapshot of document statuses, history, link and credit-row counts, the customer's balance
    // and movements. An equal snapshot before and after a refused save shows nothing was written.
    QString Tudo() const
    {
        return noBanco("select (select string_agg(doccod || docsta, ' ' order by doccod) from doc) || '|' || (select "
                       "count(*) from docs) || '|' || (select count(*) from cde) || '|' || (select count(*) from "
                       "clicred) || '|' || (select clicred from cli) || '|' || (select count(*) from cxmv)");
    }
};

TEST_F(RenegociacaoDocumentos, OneDocumentIntoTwoEndsRenegotiatedWithTheNewOnesLinkedToItsInstalments)
{
    const QList<int> novos = Salva(De({991}, {Novo("600"), Novo("400")}));
    ASSERT_EQ(novos.size(), 2);
    // 991 becomes 'RN' and gets a single 'RN' history row.
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 991"), "RN");
    EXPECT_EQ(noBanco("select string_agg(docsdocsta, ' ') from docs where docsdoccod = 991 and docsdocsta = 'RN'"),
              "RN");
    for (int n : novos) {
        SCOPED_TRACE(n);
        // Both new documents are open with their own value, due and original due date 2026-04-30,
        // remark ORIGINAL, docrenparcod 101 (the user code whose limits the fixture sets) and
        // docdonocxcod 2.
        EXPECT_EQ(noBanco(QStringLiteral("select concat_ws(' ', docsta, docv, docdvenc::date, docdvenco::date, "
                                         "docobs, docrenparcod, docdonocxcod) from doc where doccod = %1")
                              .arg(n)),
                  QString::fromLatin1(n == novos[0] ? "LA 600 2026-04-30 2026-04-30 ORIGINAL 101 2"
                                                    : "LA 400 2026-04-30 2026-04-30 ORIGINAL 101 2"));
        EXPECT_EQ(noBanco(QStringLiteral("select string_agg(docsdocsta, ' ') from docs where docsdoccod = %1").arg(n)),
                  "LA");
        // Each new document is linked to both instalments of title 7 that 991 was linked to.
        EXPECT_EQ(noBanco(QStringLiteral("select string_agg(cdecprpgcprcod || '/' || cdecprpgcod, ' ' order by "
                                         "cdecprpgcod) from cde where cdedoccod = %1")
                              .arg(n)),
                  "7/1 7/2");
    }
}

TEST_F(RenegociacaoDocumentos, TheGrossDifferenceIsCheckedAgainstTheUsersLimits)
{
    const struct {
        const char *valor, *desconto, *juros;
        const char *recusa; // empty: saved
    } casos[] = {
        // 5.00 % interest: exactly the limit.
        {"1050", "0", "50", ""},
        {"1050.10", "0", "50.10", "Perc. juros. : 5,01\n        Perc. juros. permitido : 5,00"},
        {"980", "20", "0", ""},
        {"979", "21", "0", "Perc. desc. : 2,10\n         Perc. desc. permitido : 2,00"},
        // The net does not balance.
        {"1000", "0", "1", "Total líquido nas Contas Geradas : 999,00"},
    };
    // The net is value + discount − interest and must equal 1000. Worked: 1050 − 50 = 1000 with
    // interest 50/1000 = 5.00 %, at the limit. 980 + 20 gives discount 2.00 %, at the limit. 979 +
    // 21 gives 2.10 %, refused. 1000 − 1 = 999, which does not balance.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor);
        // Undoes the previous case's save by removing the documents above 1000 with their links
        // and history, then reopens 991, so each case starts with 991 open.
        tdb.exec("delete from cde where cdedoccod > 1000; delete from docs where docsdoccod > 1000; "
                 "delete from doc where doccod > 1000; update doc set docsta = 'LA' where doccod = 991");
        auto n = Novo(c.valor);
        n.desconto = Decimal::fromString(QString::fromLatin1(c.desconto));
        n.juros = Decimal::fromString(QString::fromLatin1(c.juros));
        // Falha returns the refusal's message, or an empty text when the save went through.
        const QString recusa = Falha([&] { Salva(De({991}, {n})); });
        if (*c.recusa) {
            EXPECT_TRUE(recusa.contains(QString::fromUtf8(c.recusa))) << recusa.toStdString();
            // A refused case leaves 991 open.
            EXPECT_EQ(noBanco("select docsta from doc where doccod = 991"), "LA");
            continue;
        }
        EXPECT_EQ(recusa, "");
        // Stored as face plus discount less interest, with both beside it.
        EXPECT_EQ(noBanco("select concat_ws(' ', docv, docdesc, docjuros) from doc where doccod > 1000"),
                  QStringLiteral("1000 %1 %2").arg(QLatin1String(c.desconto), QLatin1String(c.juros)));
    }
}

// Each row balances the 1,000.00 of 991 within the user's limits only by a
// negative amount: a discount or credit nobody sees, or a debt raised.
TEST_F(RenegociacaoDocumentos, ANegativeDiscountInterestOrCreditIsRefused)
{
    const struct {
        const char *valor;
        // A pointer to the member each case fills.
        Decimal kv::NovoDocumentoRenegociado::*campo;
        const char *coluna;
    } casos[] = {
        {"1020", &kv::NovoDocumentoRenegociado::desconto, "Desc"},
        {"980", &kv::NovoDocumentoRenegociado::juros, "Juros"},
        {"900", &kv::NovoDocumentoRenegociado::lancaCredito, "Lanc. Crédito"},
        {"1100", &kv::NovoDocumentoRenegociado::baixaCredito, "Bai. Crédito"},
    };
    const QString antes = Tudo();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.coluna);
        auto n = Novo(c.valor);
        // Each value differs from 1000 by 20 or 100, and that difference, forced negative,
        // balances the net. Worked: 1020 with discount −20 gives 1020 + (−20) = 1000. 1100 gives
        // +100 for the credit consumed, which is flipped to −100.
        n.*c.campo = Decimal::fromString(QString::fromLatin1(c.valor)) - Decimal(1000);
        if (n.*c.campo > Decimal(0))
            n.*c.campo = Decimal(0) - n.*c.campo;
        // The refusal names the field by its screen caption.
        EXPECT_EQ(Falha([&] { Salva(De({991}, {n})); }),
                  QStringLiteral("O valor de \"%1\" não pode ser negativo.").arg(QString::fromUtf8(c.coluna)));
        // Each refusal comes before any write, so the snapshot taken before the loop still holds.
        EXPECT_EQ(Tudo(), antes);
    }
}

TEST_F(RenegociacaoDocumentos, OldDocumentsWithoutGrossValueCannotChangeTheirGross)
{
    // 992 is worth 0.00 with a discount of 10.00: a new row of 5.00 with a
    // discount of 5.00 balances the net of 10.00, not the gross.
    auto n = Novo("5");
    n.desconto = Decimal(5);
    const QString antes = Tudo();
    // The refusal comes before anything is written, so the snapshot is unchanged.
    EXPECT_EQ(Falha([&] { Salva(De({992}, {n})); }),
              "O total bruto das contas antigas é zero: a diferença entre as somas dos documentos não pode ser "
              "calculada.");
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(RenegociacaoDocumentos, CreditConsumedLowersTheBalanceOnceAndPostedCreditRaisesIt)
{
    // Consuming 100 of the 150 credit balances 900 against 1000. The balance drops to 50, and one
    // debit row 'D 100' is written and tied to a new document.
    auto consome = Novo("900");
    consome.baixaCredito = Decimal(100);
    Salva(De({991}, {consome}));
    EXPECT_EQ(noBanco("select clicred from cli"), "50");
    EXPECT_EQ(noBanco("select concat_ws(' ', clicredtipo, clicredv, clicredobs, clicreddoccod > 1000) from clicred "
                      "where clicredcod > 10"),
              "D 100 LANÇAMENTO EFETUADO NA RENEGOCIAÇÃO t");
    // More than the balance left: refused, nothing written.
    Documento(993, "LA", 1, "100");
    // 40 + 60 would balance the 100 of 993, but only 50 of credit is left.
    auto demais = Novo("40");
    demais.baixaCredito = Decimal(60);
    const QString antes = Tudo();
    // The trailing space is part of the message.
    EXPECT_EQ(Falha([&] { Salva(De({993}, {demais})); }), "Crédito insuficiente para esse cliente. ");
    EXPECT_EQ(Tudo(), antes);
    // A row of 130.00 that posts 30.00 as credit balances 100.00.
    auto lanca = Novo("130");
    lanca.lancaCredito = Decimal(30);
    Salva(De({993}, {lanca}));
    // The balance is 50 + 30 = 80. The credit rows in code order are the original C150, then D100
    // and C30.
    EXPECT_EQ(noBanco("select clicred from cli"), "80");
    EXPECT_EQ(noBanco("select string_agg(clicredtipo || clicredv, ' ' order by clicredcod) from clicred"), "C150 D100 C30");
}

TEST_F(RenegociacaoDocumentos, AnAutomaticWriteOffTypeIsStoredWrittenOffWithItsCashMovement)
{
    const QList<int> novos = Salva(De({991}, {Novo("1000", 4)}));
    ASSERT_EQ(novos.size(), 1);
    const QString n = QString::number(novos[0]);
    // Type 4 writes off at creation: status 'BA', payment, write-off and posting dates all equal,
    // and a cash movement linked.
    EXPECT_EQ(noBanco("select concat_ws(' ', docsta, docdpag = docdbai, docdbai = docdlan, doccxmvcod is not null) "
                      "from doc where doccod = " + n),
              "BA t t t");
    // The history has both 'LA' and 'BA' for the new document.
    EXPECT_EQ(noBanco("select string_agg(docsdocsta, ' ' order by docsdocsta desc) from docs where docsdoccod = " + n),
              "LA BA");
    // The movement is 1000 on cash 2 and points at old document 991.
    EXPECT_EQ(noBanco("select concat_ws(' ', trim(tcxmvsigla), cxmvsta, cxmvtipo, cxmvv, cxmvcxcod, cxmvdoccod, "
                      "cxmvscxmvsta, cxmvsobs) from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod join cxmvs on "
                      "cxmvscxmvcod = cxmvcod"),
              "RN B C 1000 2 991 B Movimento referente a Renegociacao de Titulo.");
}

TEST_F(RenegociacaoDocumentos, AFailureAfterTheNewDocumentsLeavesNothingAndASecondSaveIsRefused)
{
    // The trigger raises on any link for a new document (code above 1000), so the save fails after
    // the new documents have been inserted.
    tdb.exec("create function falha_cde() returns trigger language plpgsql as $$ begin if new.cdedoccod > 1000 then "
             "raise exception 'falha no vinculo'; end if; return new; end $$; create trigger falha_cde before insert "
             "on cde for each row execute function falha_cde()");
    const QString antes = Tudo();
    EXPECT_TRUE(Falha([&] { Salva(De({991}, {Novo("600"), Novo("400")})); }).contains("falha no vinculo"));
    // The equal snapshot shows the whole save was undone, and Dono() being null shows no
    // transaction owner is left behind.
    EXPECT_EQ(Tudo(), antes);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);

    tdb.exec("drop trigger falha_cde on cde");
    const auto r = De({991}, {Novo("600"), Novo("400")});
    Salva(r);
    const QString salvo = Tudo();
    // Saving the same renegotiation twice is refused because 991 is already 'RN'. Nothing changes,
    // and 991 keeps one 'RN' history row.
    EXPECT_EQ(Falha([&] { Salva(r); }), "O documento 991 não está mais em aberto e não pode ser renegociado.");
    EXPECT_EQ(Tudo(), salvo);
    EXPECT_EQ(noBanco("select count(*) from docs where docsdoccod = 991 and docsdocsta = 'RN'"), "1");
}

TEST_F(RenegociacaoDocumentos, TwoWorkstationsRenegotiatingOneDocumentEndWithOneRenegotiation)
{
    // Workstation B saves through its own connection inside a transaction left open, so its
    // changes to 991 stay uncommitted and locked.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    Salva(De({991}, {Novo("1000")}));
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    // The thread waits until A's save is blocked on B's locks, then commits B. A then sees 991
    // already 'RN' instead of waiting forever.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    // A's save blocks on the main thread until B commits.
    const QString recusa = Falha([&] { Salva(De({991}, {Novo("600"), Novo("400")})); });
    // Joined before the checks, so B's commit has finished and the thread does not outlive the
    // references it captures.
    terminaB.join();
    EXPECT_EQ(recusa, "O documento 991 não está mais em aberto e não pode ser renegociado.");
    EXPECT_EQ(noBanco("select count(*) from doc where doccod > 1000"), "1");
    EXPECT_EQ(noBanco("select count(*) from docs where docsdoccod = 991 and docsdocsta = 'RN'"), "1");
}

} // namespace
