// Own cheques: the payment's interest shares, counter and documents; a
// number issued once per account, the counter only rising; a
// payment refused midway writes nothing and its retry stores the cheque
// once; the cancellation gives each document back what it had, exactly
// what its own cheque wrote, also beside another cheque of the same number; two
// workstations on one document or one cheque.

#include "finance/cash/ChequeProprio.h"

#include "finance/tests/ApoioCheque.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

struct ChequeProprio : ::testing::Test, kv::test::BancoCheque {
    // "id number value interest bank agency account issuer payee" of every cheque.
    QString Cheques() const
    {
        return noBanco("select string_agg(concat_ws(' ', cheq_id, cheq_numero, round(cheq_valor, 2), "
                       "round(cheq_juros, 2), cheq_ban_id, cheq_agencia, cheq_ccorr, cheq_emitente, cheq_nominal), "
                       "', ' order by cheq_id) from cheque");
    }
};

TEST_F(ChequeProprio, TheValueLessTheInterestMustMatchTheDocumentsToTheCent)
{
    const struct {
        const char *valor, *total;
        bool confere;
        const char *juros;
    } casos[] = {
        {"160", "150", true, "10"},   {"150", "150", true, "0"},  {"149.99", "150", false, "0"},
        {"150.01", "150", true, "0.01"}, {"100.004", "100", true, "0.004"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor);
        const Decimal valor = Decimal::fromString(QString::fromLatin1(c.valor));
        const Decimal total = Decimal::fromString(QString::fromLatin1(c.total));
        const Decimal juros = kv::JurosCheque(valor, total);
        EXPECT_EQ(juros, Decimal::fromString(QString::fromLatin1(c.juros)));
        EXPECT_EQ(kv::ChequeConfereDocumentos(valor, juros, total), c.confere);
    }
    // A cheque one cent short carries no interest and does not match.
    EXPECT_FALSE(kv::ChequeConfereDocumentos(Decimal::fromString(u"149.99"), Decimal(), Decimal(150)));
}

TEST_F(ChequeProprio, ThePaymentSharesTheInterestUnroundedAndTheCancellationGivesItBack)
{
    // A cheque document of another account whose number ends the same.
    tdb.exec("insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docjuros, doctccod, docnum, docsta, "
             "docbancod, docag, doccc, docdlan) values (10, 905, 'CPO', 30, 80, 0, 3, '457', 'AC', 341, '77', '8800', "
             "'2026-03-02 08:00'); insert into docs values (10, 905, 'AC', '2026-03-02 08:00', 101)");
    kv::ChequeProprio cheque = Cheque("457", "160", "10");
    kv::GravaPagamentoCheque(cheque, 2, {Doc(901, "100"), Doc(902, "50")});
    EXPECT_EQ(cheque.id, 71);
    EXPECT_EQ(Cheques(), "71 457 160.00 10.00 237 1234 5678-9 EMPRESA DEZ FORNECEDOR TRINTA");
    EXPECT_EQ(Docs("901, 902"), "901 AC 457 237 1234 5678-9 106.67 6.67 LAAC, 902 AC 457 237 1234 5678-9 53.33 3.33 LAAC");
    // The shares are kept unrounded: against the exact fractions 20/3 and
    // 10/3, and together they make the cheque.
    EXPECT_EQ(noBanco("select bool_and(abs(docjuros - case doccod when 901 then 20.0 / 3 else 10.0 / 3 end) < 1e-9 "
                      "and docjuros <> round(docjuros, 2)) from doc where doccod in (901, 902)"),
              "t");
    EXPECT_EQ(noBanco("select round(sum(docv), 6) from doc where doccod in (901, 902)"), "160.000000");
    EXPECT_EQ(noBanco("select string_agg(distinct doctccod::text, ',') from doc where doccod in (901, 902)"), "3");
    // A number below the last one issued (an older book) leaves the
    // counter where it is: it never goes back.
    EXPECT_EQ(Contador(), "500");

    kv::CancelaCheque(71);
    EXPECT_EQ(Cheques(), "");
    EXPECT_EQ(Docs("901, 902"), "901 LA B1 - - - 100.00 0.00 LA, 902 LA B2 - - - 50.00 0.00 LA");
    EXPECT_EQ(noBanco("select string_agg(to_char(docdsta, 'DD/MM HH24:MI'), ' ' order by doccod) from doc where "
                      "doccod in (901, 902)"),
              "01/03 09:00 01/03 09:00");
    EXPECT_EQ(noBanco("select docv = 100 and docjuros = 0 from doc where doccod = 901"), "t");
    EXPECT_EQ(Contador(), "500");
    EXPECT_EQ(Docs("905"), "905 AC 457 341 77 8800 80.00 0.00 AC");
}

TEST_F(ChequeProprio, ADocumentPaidWithoutAnEarlierStatusReturnsOpenAsOfItsPosting)
{
    tdb.exec("delete from docs where docsdoccod = 903");
    kv::ChequeProprio cheque = Cheque("458", "70");
    kv::GravaPagamentoCheque(cheque, 2, {Doc(903, "70")});
    kv::CancelaCheque(cheque.id);
    EXPECT_EQ(Docs("903"), "903 LA B3 - - - 70.00 0.00");
    EXPECT_EQ(noBanco("select docdsta = docdlan from doc where doccod = 903"), "t");
}

TEST_F(ChequeProprio, APaymentRefusedMidwayWritesNothingAndItsRetryStoresTheChequeOnce)
{
    // Document 902 was written off after it was listed.
    tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-20' where doccod = 902");
    kv::ChequeProprio cheque = Cheque("457", "150");
    EXPECT_EQ(recusa([&] { kv::GravaPagamentoCheque(cheque, 2, {Doc(901, "100"), Doc(902, "50")}); }),
              "O documento 902 já foi pago ou baixado por outra estação.");
    EXPECT_EQ(Cheques(), "");
    EXPECT_EQ(Contador(), "500");
    EXPECT_EQ(Docs("901"), "901 LA B1 - - - 100.00 0.00 LA");

    // The user unmarks it and saves again: the same cheque, once.
    cheque.valor = Decimal(100);
    kv::GravaPagamentoCheque(cheque, 2, {Doc(901, "100")});
    EXPECT_EQ(Cheques(), "71 457 100.00 0.00 237 1234 5678-9 EMPRESA DEZ FORNECEDOR TRINTA");
    EXPECT_EQ(Docs("901"), "901 AC 457 237 1234 5678-9 100.00 0.00 LAAC");
}

TEST_F(ChequeProprio, ANumberIssuedOnTheAccountIsNotIssuedAgainAndTheCounterOnlyRises)
{
    kv::ChequeProprio primeiro = Cheque("501", "100");
    kv::GravaPagamentoCheque(primeiro, 2, {Doc(901, "100")});
    EXPECT_EQ(Contador(), "501");
    for (const char *numero : {"501", "0501", " 501"}) {
        SCOPED_TRACE(numero);
        kv::ChequeProprio repetido = Cheque(numero, "50");
        EXPECT_EQ(recusa([&] { kv::GravaPagamentoCheque(repetido, 2, {Doc(902, "50")}); }),
                  QStringLiteral("O cheque número %1 já foi emitido nesta conta.").arg(QLatin1String(numero)));
    }
    EXPECT_EQ(Docs("902"), "902 LA B2 - - - 50.00 0.00 LA");
    EXPECT_EQ(Contador(), "501");
    // The same number on another account is another cheque.
    kv::ChequeProprio outraConta = Cheque("501", "50");
    outraConta.banco = 341;
    outraConta.agencia = QStringLiteral("77");
    outraConta.contaCorrente = QStringLiteral("8800");
    kv::GravaPagamentoCheque(outraConta, 4, {Doc(902, "50")});
    EXPECT_EQ(Contador(4), "501");
    // A lower number leaves the counter at the last one issued.
    kv::ChequeProprio anterior = Cheque("499", "70");
    kv::GravaPagamentoCheque(anterior, 2, {Doc(903, "70")});
    EXPECT_EQ(Contador(), "501");
}

TEST_F(ChequeProprio, ACancellationIsRefusedOnceADocumentOfTheChequeWasWrittenOff)
{
    kv::ChequeProprio cheque = Cheque("457", "150");
    kv::GravaPagamentoCheque(cheque, 2, {Doc(901, "100"), Doc(902, "50")});
    tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-28' where doccod = 902");
    EXPECT_EQ(recusa([&] { kv::CancelaCheque(cheque.id); }),
              "O documento 902 do cheque já foi baixado, renegociado ou excluído; o cheque não pode ser cancelado.");
    EXPECT_EQ(Cheques(), "71 457 150.00 0.00 237 1234 5678-9 EMPRESA DEZ FORNECEDOR TRINTA");
    EXPECT_EQ(Docs("901"), "901 AC 457 237 1234 5678-9 100.00 0.00 LAAC");
}

// A payable with interest of its own gets it back, with its number and
// collection type: the cancellation takes out only the cheque's share.
TEST_F(ChequeProprio, TheCancellationGivesBackWhatThePaymentWroteOver)
{
    tdb.exec("update doc set docjuros = 5 where doccod = 901");
    kv::ChequeProprio cheque = Cheque("457", "160", "10");
    kv::GravaPagamentoCheque(cheque, 2, {Doc(901, "100"), Doc(902, "50")});
    EXPECT_EQ(Docs("901"), "901 AC 457 237 1234 5678-9 106.67 6.67 LAAC");
    kv::CancelaCheque(cheque.id);
    EXPECT_EQ(Docs("901, 902"), "901 LA B1 - - - 100.00 5.00 LA, 902 LA B2 - - - 50.00 0.00 LA");
    EXPECT_EQ(noBanco("select docv = 100 and docjuros = 5 and doctccod = 2 from doc where doccod = 901"), "t");
    EXPECT_EQ(noBanco("select count(*) from chequedoc"), "0");
}

// Cheques 71 and 72 of one number on one account, as rows written before
// numbers were refused twice: cancelling one leaves the other's payable
// paid, whether the first was paid with its documents linked or both are
// old rows told apart by when their documents were paid.
TEST_F(ChequeProprio, TwoChequesOfOneNumberAreCancelledEachWithItsOwnDocuments)
{
    const QString pago902 = QStringLiteral("902 AC 457 237 1234 5678-9 50.00 0.00 LAAC");

    SCOPED_TRACE("both old rows");
    ChequeAntigo(71, "2026-03-20 10:00", "100");
    PagoAntigo(901, "2026-03-20 10:05");
    ChequeAntigo(72, "2026-03-22 10:00", "50");
    PagoAntigo(902, "2026-03-22 10:05");
    kv::CancelaCheque(71);
    EXPECT_EQ(Docs("901, 902"), "901 LA - - - - 100.00 0.00 LA, " + pago902);
    kv::CancelaCheque(72);
    EXPECT_EQ(Docs("902"), "902 LA - - - - 50.00 0.00 LA");
    EXPECT_EQ(Cheques(), "");

    SCOPED_TRACE("the first linked, the second an old row");
    tdb.exec("update doc set docnum = 'B' || (doccod - 900), doctccod = 2 where doccod in (901, 902)");
    kv::ChequeProprio ligado = Cheque("457", "100");
    kv::GravaPagamentoCheque(ligado, 2, {Doc(901, "100")});
    ChequeAntigo(80, "2026-03-26 10:00", "50");
    PagoAntigo(902, "2026-03-26 10:05");
    kv::CancelaCheque(ligado.id);
    EXPECT_EQ(Docs("901, 902"), "901 LA B1 - - - 100.00 0.00 LA, " + pago902);
    kv::CancelaCheque(80);
    EXPECT_EQ(Docs("902"), "902 LA - - - - 50.00 0.00 LA");
}

struct ChequeDuasEstacoes : ChequeProprio, kv::test::SegundaEstacao {
    ChequeDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
};

// B pays document 901 and keeps its transaction open; A's payment of the
// same document waits for it, then finds the document paid and writes
// nothing: one cheque, B's.
TEST_F(ChequeDuasEstacoes, TwoPaymentsOfOneDocumentStoreOneCheque)
{
    kv::ChequeProprio deB = Cheque("457", "100");
    emB([&] { kv::GravaPagamentoCheque(deB, 2, {Doc(901, "100")}); });
    kv::ChequeProprio deA = Cheque("600", "150");
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::GravaPagamentoCheque(deA, 2, {Doc(901, "100"), Doc(902, "50")}); }),
              "O documento 901 já foi pago ou baixado por outra estação.");
    EXPECT_EQ(Cheques(), "71 457 100.00 0.00 237 1234 5678-9 EMPRESA DEZ FORNECEDOR TRINTA");
    EXPECT_EQ(Contador(), "500");
    EXPECT_EQ(Docs("901, 902"), "901 AC 457 237 1234 5678-9 100.00 0.00 LAAC, 902 LA B2 - - - 50.00 0.00 LA");
}

// B issues cheque 601 on the account and keeps its transaction open; A
// issues the same number for another document: it waits for the account
// and is then refused, writing nothing.
TEST_F(ChequeDuasEstacoes, TwoPaymentsWithOneNumberOnOneAccountIssueItOnce)
{
    kv::ChequeProprio deB = Cheque("601", "100");
    emB([&] { kv::GravaPagamentoCheque(deB, 2, {Doc(901, "100")}); });
    kv::ChequeProprio deA = Cheque("601", "50");
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::GravaPagamentoCheque(deA, 2, {Doc(902, "50")}); }),
              "O cheque número 601 já foi emitido nesta conta.");
    EXPECT_EQ(Cheques(), "71 601 100.00 0.00 237 1234 5678-9 EMPRESA DEZ FORNECEDOR TRINTA");
    EXPECT_EQ(Contador(), "601");
    EXPECT_EQ(Docs("902"), "902 LA B2 - - - 50.00 0.00 LA");
}

// Two workstations cancel one cheque: the second waits for the first and
// then finds it gone, changing nothing.
TEST_F(ChequeDuasEstacoes, TwoCancellationsOfOneChequeUndoItOnce)
{
    kv::ChequeProprio cheque = Cheque("457", "160", "10");
    kv::GravaPagamentoCheque(cheque, 2, {Doc(901, "100"), Doc(902, "50")});
    emB([&] { kv::CancelaCheque(cheque.id); });
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::CancelaCheque(cheque.id); }),
              "O cheque não existe mais: foi cancelado por outra estação.");
    EXPECT_EQ(Docs("901, 902"), "901 LA B1 - - - 100.00 0.00 LA, 902 LA B2 - - - 50.00 0.00 LA");
}

} // namespace
