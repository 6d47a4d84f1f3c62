// Paying a supplier's payables with received documents: the three outcomes
// by the two totals, the grouped movement and its reversal, the checks, a
// failure in the middle and two workstations paying one payable at once.

#include "finance/payables/PagamentoDocumentos.h"

#include "finance/payables/EstornoBaixaPagar.h"
#include "finance/receivables/EstornoBaixaReceber.h"
#include "finance/tests/ApoioPagar.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::DocumentoPagamento;
using kv::ListaPagamento;

// Drives TPagamentoDocumentos, which pays supplier 30 from a list of payables and a list of
// received documents, each list with its own register. ValidaPagamento runs the checks and
// GravaPagamento writes the payment and returns its pagdoc number. Tests read the results back as
// compact strings. The fixture adds collection types 3, 4 and 5, adds customer 40, moves the
// document sequence to 950 and calls Titulo for title 701, whose two instalments payable documents
// link to. Doc writes a row and Linha builds the matching in-memory line, so both must agree on
// code, kind and value. Situacoes covers the inserted documents below 950, and Criados the
// documents the payment created above 950.
const QDateTime kMomento = QDateTime(QDate(2026, 3, 25), QTime(10, 0));

struct PagamentoDocumentos : ::testing::Test, kv::test::BancoPagar {
    PagamentoDocumentos()
    {
        // 3 cheque posted on settlement, 4 cash settled on creation and
        // posted, 5 another kind posted on settlement; customer 40.
        tdb.exec(R"(insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values
                      (3, 'CHEQUE', 'CH', 'N', 'S', 'N', 'S'), (4, 'DINHEIRO AUTO', 'DH', 'S', 'S', 'N', 'S'),
                      (5, 'DEPOSITO', 'DP', 'N', 'S', 'N', 'S');
                    insert into par (parcod, pardes, parfan, parsit) values (40, 'CLIENTE QUARENTA', 'QUARENTA', 'A');
                    select setval('seq_doc', 950);)");
        Titulo(10, 701, "E", 2);
    }

    // A document of company 10 in 'LA' (or `situacao`); payables of
    // supplier 30 are linked to both instalments of title 701.
    void Doc(int codigo, const char *tipo, const char *valor, int cobranca, const char *numero,
             const char *situacao = "LA") const
    {
        // Kinds starting with CP are payables, owed by supplier 30 and linked to both instalments;
        // any other kind belongs to customer 40.
        const bool pagar = QLatin1String(tipo).startsWith(QLatin1String("CP"));
        // Every document has zero discount and interest, is due 30/03 and uses account 2.
        tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docdescb, "
                                "docjurosb, doctccod, docnum, docsta, docdvenc, doc_conta_id) values (10, %1, '%2', "
                                "%3, %4, 0, 0, %5, '%6', '%7', '2026-03-30', 2)")
                     .arg(codigo)
                     .arg(QLatin1String(tipo))
                     .arg(pagar ? 30 : 40)
                     .arg(QLatin1String(valor))
                     .arg(cobranca)
                     .arg(QLatin1String(numero), QLatin1String(situacao)));
        if (pagar)
            tdb.exec(QStringLiteral("insert into cde values (10, 701, 1, %1), (10, 701, 2, %1)").arg(codigo));
    }

    // The line is marked and pays at kMomento on account 2; the name PARCEIRO is what the discount
    // question quotes.
    static DocumentoPagamento Linha(int codigo, const char *tipo, const char *valor, int cobranca,
                                    const char *numero, const char *situacao = "LA")
    {
        DocumentoPagamento d;
        d.codigo = codigo;
        d.marcado = true;
        d.tipo = QLatin1String(tipo);
        d.situacao = QLatin1String(situacao);
        d.parceiro = QStringLiteral("PARCEIRO");
        d.valor = Decimal::fromString(QString::fromLatin1(valor));
        d.pagamento = kMomento;
        d.numero = QLatin1String(numero);
        d.conta = 2;
        d.cobranca = cobranca;
        return d;
    }

    static ListaPagamento Lista(std::vector<DocumentoPagamento> docs, int caixa, bool agrupa = false)
    {
        // The third field turns on grouping, which makes the received side post one credit
        // movement for all its lines.
        return ListaPagamento{std::move(docs), caixa, agrupa};
    }

    // Open difference of kind 2 (not settled on creation).
    static void DiferencaAberta(kv::TPagamentoDocumentos &p)
    {
        // Fills every field the difference check asks for; the closed-register case then switches
        // cobranca to 4, the type settled on creation.
        auto &f = p.Diferenca();
        f.cobranca = 2;
        f.conta = 2;
        f.centroCusto = 3;
        f.vencimento = QStringLiteral("10/04/2026");
        f.banco = QStringLiteral("x");
        f.caixa = 2;
    }

    // "code status pagdoc" of the listed documents.
    QString Situacoes() const
    {
        // A dash means the document belongs to no pagdoc.
        return noBanco("select string_agg(doccod || ' ' || docsta || ' ' || coalesce(doc_pagdoc_id::text, '-'), ', ' "
                       "order by doccod) from doc where doccod < 950");
    }
    // "kind value partner status pagdoc links" of the documents created.
    QString Criados() const
    {
        // History is joined in time order with status descending within one moment, so LABA reads
        // LA then BA.
        return noBanco("select string_agg(concat_ws(' ', doctipo, round(docv, 2), docdevparcod, docsta, doc_pagdoc_id, (select "
                       "count(*) from cde where cdedoccod = doccod), (select string_agg(docsdocsta, '' order by "
                       "docsd, docsdocsta desc) from docs where docsdoccod = doccod)), ', ' order by doccod) from "
                       "doc where doccod > 950");
    }
    // "kind value register document" of the movements.
    QString Movimentos() const
    {
        // The last field counts each movement's status rows carrying the write-off note.
        return noBanco("select string_agg(concat_ws(' ', cxmvtipo, round(cxmvv, 2), cxmvcxcod, coalesce(cxmvdoccod::text, '-'), "
                       "cxmvobs, cxmvsta, (select count(*) from cxmvs where cxmvscxmvcod = cxmvcod and cxmvsobs = "
                       "'Movimento referente a Baixa de Títulos.')), ', ' order by cxmvcod) from cxmv");
    }
};

TEST_F(PagamentoDocumentos, TheTwoTotalsDecideReplacementWriteOffAndTheDifference)
{
    struct Caso {
        const char *nome;
        std::vector<const char *> pagar;   // values of payables 901, 902
        std::vector<const char *> receber; // values of cheques 911, 912 (kind 3)
        const char *situacoes;
        const char *criados;
        const char *movimentos;
    };
    // Payables 1000 against a 600 cheque: both payables become RN and are replaced by a settled
    // 600 and an open 400. Payables 600 against cheques 1000: every document is written off and a
    // 400 owed by company 10 is created with no links. Equal 600: every document is written off,
    // nothing is created, and each document gets its own movement.
    const Caso casos[] = {
        {"payables above", {"600", "400"}, {"600"}, "901 RN -, 902 RN -, 911 BA 1",
         "CPF 600.00 30 BA 1 2 LABA, CPF 400.00 30 LA 1 2 LA", "D 600.00 2 951 B 1, C 600.00 1 911 B 1"},
        {"payables below", {"600"}, {"600", "400"}, "901 BA 1, 911 BA 1, 912 BA 1", "CRO 400.00 10 LA 1 0 LA",
         "D 600.00 2 901 B 1, C 600.00 1 911 B 1, C 400.00 1 912 B 1"},
        {"equal", {"350", "250"}, {"600"}, "901 BA 1, 902 BA 1, 911 BA 1", "",
         "D 350.00 2 901 B 1, D 250.00 2 902 B 1, C 600.00 1 911 B 1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Resetting both sequences makes every case's pagdoc 1 and its first created document 951.
        tdb.exec("delete from cxmvs; delete from cxmv; delete from docs; delete from cde; delete "
                 "from doc; delete from pagdoc; select setval('seq_doc', 950); select setval('seq_pagdoc', 1, false)");
        std::vector<DocumentoPagamento> pagar, receber;
        for (size_t i = 0; i < c.pagar.size(); ++i) {
            Doc(901 + int(i), "CPF", c.pagar[i], 5, "P1");
            pagar.push_back(Linha(901 + int(i), "CPF", c.pagar[i], 5, "P1"));
        }
        for (size_t i = 0; i < c.receber.size(); ++i) {
            Doc(911 + int(i), "CRC", c.receber[i], 3, "CH1");
            receber.push_back(Linha(911 + int(i), "CRC", c.receber[i], 3, "CH1"));
        }
        kv::TPagamentoDocumentos p(30, Lista(pagar, 2), Lista(receber, 1));
        DiferencaAberta(p);
        if (std::string(c.nome) == "equal") {
            // No difference data is asked for.
            p.Diferenca() = {};
            EXPECT_TRUE(p.ValidaPagamento(kMomento));
        }
        EXPECT_EQ(p.GravaPagamento(kMomento), 1);
        EXPECT_EQ(Situacoes(), QLatin1String(c.situacoes));
        EXPECT_EQ(Criados(), QLatin1String(c.criados));
        EXPECT_EQ(Movimentos(), QLatin1String(c.movimentos));
        // One pagdoc for supplier 30, with 101 in pagdoc_funparcod.
        EXPECT_EQ(noBanco("select count(*) || ' ' || min(pagdoc_parcod) || ' ' || min(pagdoc_funparcod) from pagdoc"),
                  "1 30 101");
    }
}

TEST_F(PagamentoDocumentos, AGroupedListPostsOneMovementListingTheCodesAndSettledWithoutCashPostsNone)
{
    Doc(901, "CPF", "250", 5, "P1");
    // Two kind-5 documents with different numbers, and 913 already advanced (AN) with cheque type
    // 3.
    Doc(911, "CRC", "100", 5, "A");
    Doc(912, "CRC", "150", 5, "B");
    Doc(913, "CRC", "50", 3, "C", "AN");
    kv::TPagamentoDocumentos p(30, Lista({Linha(901, "CPF", "250", 5, "P1")}, 2),
                               Lista({Linha(911, "CRC", "100", 5, "A"), Linha(912, "CRC", "150", 5, "B")}, 1, true));
    {
        // Another kind than boleto or cheque groups with different numbers.
        kv::ModalScript script;
        // The one question the validation raises is answered yes.
        script.press("&Sim");
        EXPECT_TRUE(p.ValidaPagamento(kMomento));
    }
    p.GravaPagamento(kMomento);
    // Grouped, the received side posts a single 250 credit with no document, and its observation
    // lists the codes 911,912.
    EXPECT_EQ(Movimentos(), "D 250.00 2 901 B 1, C 250.00 1 - 911,912, B 1");

    // An advanced document is written off without a movement.
    tdb.exec("delete from cxmvs; delete from cxmv; update doc set docsta = 'LA' where doccod = 901");
    kv::TPagamentoDocumentos q(30, Lista({Linha(901, "CPF", "50", 5, "P1")}, 2),
                               Lista({Linha(913, "CRC", "50", 3, "C", "AN")}, 1));
    // The AN document is written off, but only the payable's debit is posted.
    q.GravaPagamento(kMomento);
    EXPECT_EQ(Movimentos(), "D 50.00 2 901 B 1");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 913"), "BA");
}

// 911 and 912 settled by one credit of 250: 911 cannot be reversed alone,
// or its 100 would be open again while still in the cash; 901, paid alone,
// still reverses.
TEST_F(PagamentoDocumentos, AGroupedWriteOffIsNotReversedAloneAndOnePaidAloneIs)
{
    Doc(901, "CPF", "250", 5, "P1");
    Doc(911, "CRC", "100", 5, "A");
    Doc(912, "CRC", "150", 5, "B");
    kv::TPagamentoDocumentos p(30, Lista({Linha(901, "CPF", "250", 5, "P1")}, 2),
                               Lista({Linha(911, "CRC", "100", 5, "A"), Linha(912, "CRC", "150", 5, "B")}, 1, true));
    p.GravaPagamento(kMomento);
    // Each document points to the movement that settled it.
    EXPECT_EQ(noBanco("select string_agg(doccod || ' ' || cxmvtipo || ' ' || round(cxmvv, 2), ', ' order by doccod) "
                      "from doc join cxmv on cxmvcod = doccxmvcod"),
              "901 D 250.00, 911 C 250.00, 912 C 250.00");
    // Sum of the B movements on a register, 0 when none.
    const auto caixa = [&](int registro) {
        return noBanco(QStringLiteral("select coalesce(round(sum(cxmvv), 2), 0) from cxmv where cxmvcxcod = %1 and "
                                      "cxmvsta = 'B'")
                           .arg(registro));
    };
    const QDateTime estacao(QDate(2026, 3, 26), QTime(9, 0));
    // recusa yields the message raised; the refusal names 911 and its number B.
    EXPECT_EQ(recusa([&] { kv::EstornaBaixaReceber(this, 911, 10, estacao); }),
              "A baixa do documento: 911 foi lançada no caixa em um só movimento com outros documentos (B) e não "
              "pode ser estornada sozinha. Marque todos os documentos deste movimento para estorná-los juntos.");
    EXPECT_EQ(noBanco("select string_agg(doccod || ' ' || docsta, ', ' order by doccod) from doc where doccod in "
                      "(911, 912)"),
              "911 BA, 912 BA");
    // The grouped 250 is still counted in register 1.
    EXPECT_EQ(caixa(1), "250.00");

    kv::EstornaBaixaPagar(901, 10, estacao);
    EXPECT_EQ(noBanco("select docsta || ' ' || coalesce(doccxmvcod::text, '-') from doc where doccod = 901"), "LA -");
    // After reversal the payable is open again with no movement, and register 2 holds no B amount.
    EXPECT_EQ(caixa(2), "0");
}

TEST_F(PagamentoDocumentos, TheChecksStopAtTheFirstFailureWithTheirMessage)
{
    Doc(901, "CPF", "100", 5, "P1");
    struct Caso {
        const char *nome;
        std::function<void(kv::TPagamentoDocumentos &)> prepara;
        const char *mensagem;
        // Cases run at kMomento unless they give their own moment.
        QDateTime quando = kMomento;
    };
    // Two grouped cheques of 50; the second's number is the argument.
    const auto cheques = [](const char *segundo) {
        return Lista({Linha(911, "CRC", "50", 3, "CH1"), Linha(912, "CRC", "50", 3, segundo)}, 1, true);
    };
    // Each case breaks one thing in a payment that otherwise matches: a payable of 100 against a
    // cheque of 100, both on register 1. The last two cases lower the cheque to 90 so a difference
    // is needed.
    const Caso casos[] = {
        {"no payable marked", [](auto &p) { p.Pagar().documentos[0].marcado = false; },
         "Selecione ao menos um documento a Pagar."},
        {"cheques of different numbers grouped", [&](auto &p) { p.Receber() = cheques("CH2"); },
         "Para se Agrupar o lançamento o número do documento deve ser igual para todos os documentos selecionados"},
        {"a second collection type grouped",
         [](auto &p) {
             p.Receber() = Lista({Linha(911, "CRC", "50", 3, "CH1"), Linha(912, "CRC", "50", 5, "CH1")}, 1, true);
         },
         "Para se Agrupar o lançamento os documentos selecionados devem ser do mesmo Tipo de Cobrança.\nCHEQUE\n"
         "DEPOSITO"},
        {"an advanced document grouped",
         [](auto &p) {
             p.Receber() = Lista({Linha(911, "CRC", "50", 3, "CH1"), Linha(912, "CRC", "50", 3, "CH1", "AN")}, 1,
                                 true);
         },
         "O agrupamento não deve possuir título antecipado."},
        {"no payment date", [](auto &p) { p.Receber().documentos[0].pagamento = {}; },
         "Informe a data de pagamento do documento CH1."},
        {"register closed that day", [](auto &p) { p.Receber().caixa = 2; },
         "Data de Lançamento não permitida. Caixa fechado.", QDateTime(QDate(2026, 3, 20), QTime(10, 0))},
        {"difference without collection type",
         [](auto &p) { p.Receber().documentos[0].valor = Decimal(90); },
         "Selecione o Tipo de Cobrança para o documento de diferença que será lançado."},
        {"difference settling on a closed register",
         [](auto &p) {
             p.Receber().documentos[0].valor = Decimal(90);
             DiferencaAberta(p);
             p.Diferenca().cobranca = 4;
         },
         "Data de Lançamento não permitida. Caixa fechado.", QDateTime(QDate(2026, 3, 15), QTime(9, 0))},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        kv::TPagamentoDocumentos p(30, Lista({Linha(901, "CPF", "100", 5, "P1")}, 1),
                                   Lista({Linha(911, "CRC", "100", 3, "CH1")}, 1));
        c.prepara(p);
        // Every failing check shows one message box, which the script answers with OK.
        kv::ModalScript script;
        script.press("&OK");
        const bool passou = p.ValidaPagamento(c.quando);
        ASSERT_FALSE(passou);
        ASSERT_EQ(script.shown().size(), 1u);
        // endsWith is used because the message may carry a prefix before the text under test.
        EXPECT_TRUE(script.shown()[0].text.endsWith(QString::fromUtf8(c.mensagem))) << script.shown()[0].text.toStdString();
    }
    // No failed validation wrote a payment.
    EXPECT_EQ(noBanco("select count(*) from pagdoc"), "0");
}

TEST_F(PagamentoDocumentos, ADiscountOfExactlyTenPerCentPassesAndAboveItAsks)
{
    struct Caso {
        const char *desconto;
        int perguntas;
    };
    // 10.00 on 100 is exactly 10% and passes with no question; 10.01 asks once, and answering No
    // makes validation fail.
    for (const Caso &c : {Caso{"10.00", 0}, Caso{"10.01", 1}}) {
        SCOPED_TRACE(c.desconto);
        auto pagar = Linha(901, "CPF", "100", 5, "P1");
        pagar.desconto = Decimal::fromString(QString::fromLatin1(c.desconto));
        auto receber = Linha(911, "CRC", "100", 3, "CH1");
        // The cheque gets the same discount as the payable.
        receber.desconto = pagar.desconto;
        kv::TPagamentoDocumentos p(30, Lista({pagar}, 2), Lista({receber}, 1));
        kv::ModalScript script;
        if (c.perguntas)
            script.press("&Não");
        EXPECT_EQ(p.ValidaPagamento(kMomento), c.perguntas == 0);
        ASSERT_EQ(int(script.shown().size()), c.perguntas);
        if (c.perguntas)
            EXPECT_TRUE(script.shown()[0].text.endsWith(
                QStringLiteral("Valor de descontos informado no documento 901 - PARCEIRO excede a 10%. Deseja "
                               "continuar?")));
    }
}

TEST_F(PagamentoDocumentos, AFailureInTheMiddleLeavesNothingWritten)
{
    Doc(901, "CPF", "600", 5, "P1");
    Doc(911, "CRC", "1000", 3, "CH1");
    // The trigger fails every document insert. Paying 600 with 1000 must create a difference
    // document, so the payment fails at that insert.
    tdb.exec(R"(create function falha_diferenca() returns trigger language plpgsql as $$
                begin raise exception 'diferenca recusada'; end $$;
                create trigger falha_diferenca before insert on doc for each row execute function falha_diferenca();)");
    kv::TPagamentoDocumentos p(30, Lista({Linha(901, "CPF", "600", 5, "P1")}, 2),
                               Lista({Linha(911, "CRC", "1000", 3, "CH1")}, 1));
    DiferencaAberta(p);
    EXPECT_TRUE(recusa([&] { p.GravaPagamento(kMomento); }).contains(QLatin1String("diferenca recusada")));
    // Both documents stay LA without a pagdoc, and no payment, movement or history row remains.
    EXPECT_EQ(Situacoes(), "901 LA -, 911 LA -");
    EXPECT_EQ(noBanco("select (select count(*) from pagdoc) + (select count(*) from cxmv) + (select count(*) from "
                      "docs)"),
              "0");
    // The lists keep their marks and edits, and the same payment saves.
    EXPECT_TRUE(p.Pagar().documentos[0].marcado);
    tdb.exec("drop trigger falha_diferenca on doc");
    // The same object saves once the trigger is gone; pagdoc 2 shows the failed attempt still
    // consumed number 1, since PostgreSQL sequences are not rolled back.
    p.GravaPagamento(kMomento);
    EXPECT_EQ(Situacoes(), "901 BA 2, 911 BA 2");
}

TEST_F(PagamentoDocumentos, TwoWorkstationsPayingOnePayableAtOnceSettleItOnce)
{
    Doc(901, "CPF", "100", 5, "P1");
    Doc(911, "CRC", "100", 3, "CH1");
    Doc(912, "CRC", "100", 3, "CH2");
    auto pagamento = [&](int cheque, const char *numero) {
        return kv::TPagamentoDocumentos(30, Lista({Linha(901, "CPF", "100", 5, "P1")}, 2),
                                        Lista({Linha(cheque, "CRC", "100", 3, numero)}, 1));
    };
    // Station B has its own connection and an open transaction.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // Pointing vuzov and TControleTransacao at estacaoB makes B's payment run there; the two lines
    // after it switch back to db.
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    auto b = pagamento(911, "CH1");
    // B settles 901 with cheque 911 but does not commit.
    b.GravaPagamento(kMomento);
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    auto a = pagamento(912, "CH2");
    QString mensagem;
    // A pays the same 901 with 912 while B's transaction is still open; the expected message shows
    // A refuses once it finds 901 changed after it was listed.
    EnquantoBEspera(estacaoB, [&] { mensagem = recusa([&] { a.GravaPagamento(kMomento); }); });
    EXPECT_EQ(mensagem, "O documento 901 foi alterado por outro usuário depois de listado. Atualize as listas.");
    // Only B's payment remains: one pagdoc, and 912 untouched.
    EXPECT_EQ(Situacoes(), "901 BA 1, 911 BA 1, 912 LA -");
    EXPECT_EQ(noBanco("select count(*) from pagdoc"), "1");
}

} // namespace
