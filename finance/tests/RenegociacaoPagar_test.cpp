// Renegotiating payable documents: the proposal of the remaining amount, the
// net and gross checks against the user's limits, the save by collection
// type, and two workstations renegotiating one document at once.

#include "finance/payables/RenegociacaoPagar.h"

#include "finance/tests/ApoioPagar.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::ParcelaRenegociacao;

// Fixed moment handed to validation and save, so the stored dates do not follow the machine's
// clock.
const QDateTime kMomento = QDateTime(QDate(2026, 3, 25), QTime(10, 0));

// Fixture on the BancoPagar base. seq_doc is set to 950, so documents created by a save get codes
// above 950, which is what the queries below filter on.
struct RenegociacaoPagar : ::testing::Test, kv::test::BancoPagar {
    RenegociacaoPagar()
    {
        // 3 cheque, 4 written off at creation and posted, 6 created cancelled.
        tdb.exec(R"(insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values
                      (3, 'CHEQUE', 'CH', 'N', 'S', 'N', 'S'), (4, 'DINHEIRO AUTO', 'DH', 'S', 'S', 'N', 'S'),
                      (6, 'CANCELA', 'DH', 'N', 'N', 'S', 'S');
                    select setval('seq_doc', 950);)");
        Titulo(10, 701, "E", 2);
        // i = 0 writes document 901 worth 600 as instalment '1/2', and i = 1 writes 902 worth 400
        // as '2/2'. Both belong to partner 30, and each gets a cde row tying it to title 701.
        for (int i = 0; i < 2; ++i)
            tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docdesc, "
                                    "docjuros, doctccod, docnum, docsta, docdvenc, docdemi, doc_conta_id, doc_cc_id, "
                                    "doc_cart_codigo, doc_d_competencia, docparc, docobs) values (10, %1, 'CPF', 30, "
                                    "%2, 0, 0, 2, 'N%1', 'LA', '2026-04-10', '2026-03-01', 2, 3, 1, '2026-03-01', "
                                    "'%3/2', 'ALUGUEL'); insert into cde values (10, 701, %3, %1);")
                         .arg(901 + i)
                         .arg(i == 0 ? 600 : 400)
                         .arg(i + 1));
    }

    // Rereads both documents on every call, so updates made to doc after the fixture, as in the
    // zero-gross test, are seen. Both are marked, and the cash is "1".
    kv::TRenegociacaoPagar Renegociacao() const
    {
        kv::TRenegociacaoPagar r;
        for (int c : {901, 902}) {
            r.antigos.push_back(kv::DocumentoRenegociar::Le(c));
            r.antigos.back().marcado = true;
        }
        r.caixa = QStringLiteral("1");
        return r;
    }

    // Dereferences the first proposal for slot 0, so it relies on a proposal existing, which holds
    // while both documents are marked. Value, collection type and due date are then overridden.
    static ParcelaRenegociacao Parcela(kv::TRenegociacaoPagar &r, const char *valor, int cobranca)
    {
        auto p = *r.PropoeParcela(0, true);
        p.valor = Decimal::fromString(QString::fromLatin1(valor));
        p.cobranca = cobranca;
        p.vencimento = QDate(2026, 5, 10);
        return p;
    }

    // Values are spliced in as SQL literals, so "null" clears a limit.
    void Limites(const char *juros, const char *desconto) const
    {
        tdb.exec(QStringLiteral("update usu set usu_ren_ef_juros = %1, usu_ren_ef_desc = %2 where usufunparcod = 101")
                     .arg(QLatin1String(juros), QLatin1String(desconto)));
    }
};

TEST_F(RenegociacaoPagar, TheFirstProposalIsTheMarkedTotalAndTheNextTheRemainder)
{
    auto r = Renegociacao();
    auto p = r.PropoeParcela(0, true);
    ASSERT_TRUE(p);
    // The first proposal is the whole marked total, 600 + 400. Instalment labels, type, partner
    // and due date come from the marked documents.
    EXPECT_EQ(p->valor, Decimal(1000));
    EXPECT_EQ(p->parcela, " 1/2, 2/2");
    EXPECT_EQ(p->tipo, "CPF");
    EXPECT_EQ(p->parceiro, 30);
    EXPECT_EQ(p->vencimento, QDate(2026, 4, 10));
    p->valor = Decimal(600);
    r.parcelas.push_back(*p);
    // Once an instalment of 600 is in the list, the proposal for slot 1 is the remainder 1000 −
    // 600 = 400.
    EXPECT_EQ(r.PropoeParcela(1, true)->valor, Decimal(400));

    // On an unmarked document nothing is proposed.
    r.antigos[1].marcado = false;
    // The script presses OK on the message shown in place of a proposal, and its text proves the
    // refusal came from the partner prompt.
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(r.PropoeParcela(1, true));
    EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("Indique o Parceiro padrão")));
}

TEST_F(RenegociacaoPagar, NetsMustMatchAndTheGrossMayChangeOnlyWithinTheUsersLimits)
{
    struct Caso {
        const char *nome;
        // Interest and discount limits are given as SQL literals, as Limites expects.
        const char *juros; // user's limits, SQL literals
        const char *desconto;
        std::vector<std::pair<const char *, const char *>> parcelas; // value, interest
        const char *recusa; // start of the refusal; empty: saves
    };
    // The old documents' net is 1000. Worked: interest of 50 is 5 % of 1000, equal to the limit of
    // 5, and is accepted. 50.10 is 5.01 % and is refused. With both limits null, any change of
    // gross is refused.
    const Caso casos[] = {
        {"equal nets", "null", "null", {{"600", "0"}, {"400", "0"}}, ""},
        {"unequal nets", "10", "10", {{"500", "0"}, {"400", "0"}}, "Soma total líquida das parcelas não confere"},
        {"gross up at the limit", "5", "0", {{"1050", "50"}}, ""},
        {"gross up just above", "5", "0", {{"1050.10", "50.10"}}, "O percentual total de diferença"},
        {"no limits and a different gross", "null", "null", {{"1050", "50"}}, "O percentual total de diferença"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Limites(c.juros, c.desconto);
        auto r = Renegociacao();
        for (const auto &[valor, juros] : c.parcelas) {
            auto p = Parcela(r, valor, 1);
            p.juros = Decimal::fromString(QString::fromLatin1(juros));
            r.parcelas.push_back(p);
        }
        kv::ModalScript script;
        // A refusal is a message dismissed with OK. An accepted validation asks the confirmation
        // question, answered Sim, so ValidaGravacao returns true.
        script.press(*c.recusa ? "&OK" : "&Sim");
        EXPECT_EQ(r.ValidaGravacao(kMomento), !*c.recusa);
        // Exactly one dialog either way: a refusal stops before the question is asked.
        ASSERT_EQ(script.shown().size(), 1u);
        if (*c.recusa)
            EXPECT_TRUE(script.shown()[0].text.contains(QString::fromUtf8(c.recusa))) << script.shown()[0].text.toStdString();
        else
            EXPECT_TRUE(script.shown()[0].text.endsWith(QStringLiteral("renegociar: 2. Prosseguir renegociação?")));
    }
}

TEST_F(RenegociacaoPagar, OldDocumentsWithoutGrossValueCannotChangeTheirGross)
{
    // Both old documents are all discount: gross 0, net 1000.
    tdb.exec("update doc set docdesc = docv, docv = 0 where doccod in (901, 902)");
    // The limits are 100 %, so only the zero-gross rule can refuse this save: a percentage of a
    // gross of 0 cannot be taken, though the net of 1000 balances.
    Limites("100", "100");
    auto r = Renegociacao();
    auto p = Parcela(r, "1000", 1);
    // The proposal's discount and interest are cleared so the row's net is its value of 1000.
    p.desconto = Decimal();
    p.juros = Decimal();
    r.parcelas.push_back(p);
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(r.ValidaGravacao(kMomento));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith(QStringLiteral(
        "O total bruto das contas antigas é zero: a diferença entre as somas dos documentos não pode ser calculada.")))
        << script.shown()[0].text.toStdString();
}

TEST_F(RenegociacaoPagar, AChequeWithoutBankIsRefusedAndLosesItsCredits)
{
    auto r = Renegociacao();
    // Collection type 3 is the cheque. The row has a number but no bank.
    auto p = Parcela(r, "1000", 3);
    p.numero = QStringLiteral("123");
    p.lancamentoCredito = Decimal(5);
    r.parcelas.push_back(p);
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(r.ValidaGravacao(kMomento));
    EXPECT_TRUE(script.shown()[0].text.endsWith(QStringLiteral("Informe o Banco.")));
    // The refusal also clears the credit posting typed on the row.
    EXPECT_TRUE(r.parcelas[0].lancamentoCredito.isZero());
}

TEST_F(RenegociacaoPagar, TheSaveReplacesTheDocumentsAndCreatesEachInstalmentAsItsTypeSays)
{
    auto r = Renegociacao();
    // Type 4 is written off at creation with a cash movement, type 2 stays open, and type 6 is
    // created cancelled. Only the first gets a document number.
    r.parcelas = {Parcela(r, "500", 4), Parcela(r, "300", 2), Parcela(r, "200", 6)};
    r.parcelas[0].numero = QStringLiteral("D1");
    r.Grava(kMomento);
    // Each old document ends 'RN', with exactly one 'RN' history row.
    EXPECT_EQ(noBanco("select string_agg(doccod || ' ' || docsta || ' ' || (select string_agg(docsdocsta, '') from "
                      "docs where docsdoccod = doccod), ', ' order by doccod) from doc where doccod < 950"),
              "901 RN RN, 902 RN RN");
    // Kind, status, history, links, the movement and the old remark.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doctipo, round(docv, 2), docsta, (select string_agg(docsdocsta, "
                      "'' order by docsdocsta = 'LA' desc) from docs where docsdoccod = doccod), (select "
                      "string_agg(cdecprpgcod::text, '' order by cdecprpgcod) from cde where cdedoccod = doccod), "
                      "(select tcxmvsigla || cxmvtipo || round(cxmvv, 2) || cxmvcxcod from cxmv join tcxmv on "
                      "tcxmvcod = cxmvtcxmvcod where cxmvcod = doccxmvcod), docobs, docdonocxcod), ', ' order by "
                      "doccod) from doc where doccod > 950"),
              "CPF 500.00 BA LABA 12 RND500.001 ALUGUEL 1, CPF 300.00 LA LA 12 ALUGUEL 1, "
              "CPF 200.00 EX LAEX 12 ALUGUEL 1");
}

TEST_F(RenegociacaoPagar, TwoWorkstationsRenegotiatingOneDocumentAtOnceDoItOnce)
{
    // Workstation B has its own connection with an open transaction. It is made the current
    // database, through vuzov and TControleTransacao, while it saves, then switched back to db.
    // Its uncommitted writes hold the rows A will try to change.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    auto b = Renegociacao();
    b.parcelas = {Parcela(b, "1000", 2)};
    b.Grava(kMomento);
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    auto a = Renegociacao();
    a.parcelas = {Parcela(a, "1000", 2)};
    QString mensagem;
    // A saves the same documents while B's transaction is pending. recusa captures the message A
    // is refused with.
    EnquantoBEspera(estacaoB, [&] { mensagem = recusa([&] { a.Grava(kMomento); }); });
    EXPECT_EQ(mensagem, "O documento 901 foi alterado por outro usuário depois de listado. Atualize a lista.");
    // One new document and two 'RN' history rows, one each for 901 and 902, mean only one
    // renegotiation was stored.
    EXPECT_EQ(noBanco("select count(*) from doc where doccod > 950"), "1");
    EXPECT_EQ(noBanco("select count(*) from docs where docsdocsta = 'RN'"), "2");
}

} // namespace
