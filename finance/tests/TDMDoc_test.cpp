// The document data module: the history row of every save; the check and
// the batch write-off with its cash postings, whole or not at all, also
// against a second workstation; the reversals, the cancellation and the
// restoration with their postings and refusals.

#include "finance/receivables/TDMDoc.h"

#include "core/TControleTransacao.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct ModuloDocumento : ::testing::Test, kv::test::BancoReceber {
    QObject dono;
    TDMDoc *modulo = kv::CriaDataModule<TDMDoc>(&dono);

    ModuloDocumento()
    {
        Documento(901, "LA", 1, "100");
        Documento(902, "LA", 2, "50");
        Documento(903, "AN", 1, "80");
        // 903 was advanced: its write-off holder and its advance movement.
        tdb.exec("update doc set docdonocxcod = 2, docdonousuparcod = 55, docdonodt = '2026-02-01 08:00' "
                 "where doccod = 903");
        Movimento(801, 1, "ANBO", 7, "80", "2026-03-15", 10, 903);
        // 901 was settled on register 1 before it is written off.
        Movimento(800, 1, "EF", 1, "100", "2026-03-12", 10, 901);
    }

    // What a failed batch must leave as it was.
    QString Tudo() const
    {
        return Situacao() + QLatin1Char('|')
               + noBanco("select count(*) || ' ' || (select count(*) from cxmv) || ' ' || (select count(*) from cxmvs) "
                         "|| ' ' || (select count(*) from cxmv where cxmv_legado is not null) from docs");
    }
    // The movements the module posted, beside the fixture's.
    QString Lancados() const
    {
        return noBanco("select string_agg(concat_ws(' ', cxmvdoccod, trim(tcxmvsigla), cxmvtipo, cxmvcxcod, cxmvv, "
                       "cxmv_conta_id, cxmv_cc_id, cxmvtccod, cxmvnumdoc, cxmv_d_conc::date, cxmvsta, cxmvobs), ' | ' "
                       "order by cxmvcod) from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod where cxmvcod > 809");
    }
};

TEST_F(ModuloDocumento, EverySaveAppendsAHistoryRowAlsoWhenTheStatusStays)
{
    for (const char *obs : {"PRIMEIRA", "SEGUNDA"}) {
        modulo->Abrir(QVariantList{901, 10});
        modulo->Editar();
        modulo->Q.FieldByName("docobs")->SetAsString(QString::fromLatin1(obs));
        ASSERT_TRUE(modulo->Gravar(false));
    }
    // The status time was not given: each save stamps the server's.
    EXPECT_EQ(noBanco("select string_agg(docsdocsta || ':' || docsfunparcod || ':' || (docsd > '2026-03-01 10:00'), "
                      "' ' order by docsd) from docs where docsdoccod = 901"),
              "LA:101:false LA:101:true LA:101:true");
    EXPECT_EQ(noBanco("select docobs || ' ' || docfunparcod || ' ' || (docdsta = (select max(docsd) from docs)) "
                      "from doc where doccod = 901"),
              "SEGUNDA 101 true");
}

TEST_F(ModuloDocumento, ABatchWritesOffEachDocumentAndPostsForTheTypesThatPostToCash)
{
    tdb.exec("select setval('seq_cxmv', 809)");
    const auto lote = Lote({{901, "100.12345"}, {902, "50"}, {903, "80"}});
    ASSERT_TRUE(modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false));

    EXPECT_EQ(Situacao(), "901BA 902BA 903BA");
    // One history row each, at the batch's one time, which is also the
    // write-off's and the status time.
    EXPECT_EQ(noBanco("select string_agg(docsdoccod || docsdocsta, ' ' order by docsdoccod) from docs join doc on "
                      "doccod = docsdoccod where docsd = docdbai and docdsta = docdbai"),
              "901BA 902BA 903BA");
    EXPECT_EQ(noBanco("select count(distinct docdbai) from doc"), "1");
    // The advanced document keeps the register, user and time of its own
    // write-off.
    EXPECT_EQ(noBanco("select string_agg(doccod || ':' || docdonocxcod || ':' || docdonousuparcod || ':' || "
                      "(docdonodt = docdbai), ' ' order by doccod) from doc"),
              "901:1:101:true 902:1:101:true 903:2:55:false");
    EXPECT_EQ(noBanco("select count(*) from doc where docobs = 'PAGO NO CAIXA' and docdpag = '2026-03-25' and "
                      "doc_cart_codigo = 1 and doc_agrup is null and docsit is null and docfunparcod = 101"),
              "3");

    // Only 901 posts: its earlier movement becomes legacy, and one credit of
    // the amount rounded to four places (half to even) is posted with its
    // open status interval. The advanced document posts nothing.
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || ':' || coalesce(cxmv_legado, '-') || ':' || coalesce(cxmvobs, "
                      "'-'), ' | ' order by cxmvcod) from cxmv where cxmvcod < 810"),
              "800:S:Movimento marcado como legado na Baixa de Contas. | 801:-:-");
    EXPECT_EQ(Lancados(), "901 BR C 1 100.1234 1 3 1 NF901 2026-03-25 B Movimento lançado referente à baixa");
    // The legacy movement's interval in effect ends where its legacy one
    // begins, and the new posting leaves it so.
    EXPECT_EQ(noBanco("select string_agg(coalesce(cxmvsobs, '-') || ':' || (cxmvsdhf is null), ' | ' order by "
                      "cxmvsdhi) from cxmvs where cxmvscxmvcod = 800"),
              "Lancamento no Caixa:false | Movimento marcado como legado na Baixa de Contas.:true");
    EXPECT_EQ(noBanco("select string_agg(cxmvscxmvsta || ':' || (cxmvsdhf is null), ' ') from cxmvs where "
                      "cxmvscxmvcod = 810"),
              "B:true");
}

TEST_F(ModuloDocumento, AnAggregatedBatchNumbersOnlyTheDocumentsThatPost)
{
    Documento(904, "LA", 3, "40");
    tdb.exec("select setval('seq_cxmv', 809)");
    const auto lote = Lote({{901, "100"}, {902, "50"}, {904, "40"}});
    ASSERT_TRUE(modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, true, true, false));
    EXPECT_EQ(noBanco("select string_agg(doccod || ':' || coalesce((doc_agrup = (select last_value from "
                      "seq_agrupdoc))::text, '-') || ':' || docsit || ':' || (docdsit = docdbai), ' ' order by doccod) "
                      "from doc where doccod <> 903"),
              "901:true:S:true 902:-:S:true 904:true:S:true");
    // One movement per document that posts, even in one aggregation.
    EXPECT_EQ(noBanco("select string_agg(cxmvdoccod || ' ' || cxmvv, ', ' order by cxmvcod) from cxmv where cxmvcod > "
                      "809"),
              "901 100, 904 40");

    // Without a cash movement the documents are written off alone.
    Documento(905, "LA", 1, "30");
    const auto semCaixa = Lote({{905, "30"}});
    ASSERT_TRUE(modulo->BaixarDocumentos(semCaixa.get(), 1, kv::LadoReceber, false, false, true));
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 905"), "BA");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvdoccod = 905"), "0");
}

TEST_F(ModuloDocumento, ABatchIsWrittenWholeOrNotAtAll)
{
    const auto lote = Lote({{901, "100"}, {902, "50"}, {903, "80"}});
    const QString antes = Tudo();

    // Inside the caller's transaction the module commits nothing: the
    // caller's roll-back takes the whole batch back.
    const char chamador = 0;
    TControleTransacao::IniciarTransacao(&chamador);
    ASSERT_TRUE(modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false));
    EXPECT_EQ(TControleTransacao::Dono(), &chamador);
    EXPECT_EQ(Tudo(), antes);
    TControleTransacao::DesfazerTransacao(&chamador);
    EXPECT_EQ(Tudo(), antes);

    // A fault at the third document leaves nothing of the first two.
    tdb.exec("create function f_falha_terceiro() returns trigger language plpgsql as $$ begin "
             "if new.doccod = 903 then raise exception 'falha no terceiro documento'; end if; return new; end $$; "
             "create trigger falha_terceiro before update on doc for each row execute function f_falha_terceiro()");
    EXPECT_TRUE(Falha([&] { modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false); })
                    .contains("falha no terceiro documento"));
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_EQ(Tudo(), antes);

    // The same batch, once the fault is gone, saves whole.
    tdb.exec("drop trigger falha_terceiro on doc");
    ASSERT_TRUE(modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false));
    EXPECT_EQ(Situacao(), "901BA 902BA 903BA");
    EXPECT_EQ(noBanco("select count(*) from docs where docsdocsta = 'BA'"), "3");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvdoccod = 901 and cxmv_legado is null"), "1");
}

// The same module repeats a write-off and a reversal whose first attempt
// failed at the movement's history, after the movement itself was written:
// the rolled-back movement is not posted again with the repeat's.
TEST_F(ModuloDocumento, AnOperationRepeatedAfterAFailurePostsOnce)
{
    tdb.exec("select setval('seq_cxmv', 809);"
             "create function f_falha_historico() returns trigger language plpgsql as $$ begin "
             "raise exception 'historico do movimento recusado'; end $$");
    const auto falhaNoHistorico = [this](bool liga) {
        tdb.exec(liga ? "create trigger falha_historico before insert on cxmvs for each row execute function "
                        "f_falha_historico()"
                      : "drop trigger falha_historico on cxmvs");
    };
    const auto lote = Lote({{901, "100"}});
    const QString antes = Tudo();
    falhaNoHistorico(true);
    EXPECT_TRUE(Falha([&] { modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false); })
                    .contains("historico do movimento recusado"));
    EXPECT_EQ(Tudo(), antes);
    falhaNoHistorico(false);
    ASSERT_TRUE(modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false));
    EXPECT_EQ(noBanco("select string_agg(cxmvdoccod || ' ' || trim(tcxmvsigla) || ' ' || cxmvv, ', ' order by "
                      "cxmvcod) from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod where cxmvcod > 809"),
              "901 BR 100");
    EXPECT_EQ(noBanco("select count(*) from docs where docsdoccod = 901 and docsdocsta = 'BA'"), "1");

    const QString baixado = Tudo();
    falhaNoHistorico(true);
    EXPECT_TRUE(Falha([&] { modulo->EstornarBaixas(lote.get(), kv::LadoReceber); })
                    .contains("historico do movimento recusado"));
    EXPECT_EQ(Tudo(), baixado);
    falhaNoHistorico(false);
    ASSERT_TRUE(modulo->EstornarBaixas(lote.get(), kv::LadoReceber));
    EXPECT_EQ(noBanco("select string_agg(cxmvdoccod || ' ' || trim(tcxmvsigla) || ' ' || cxmvv, ', ' order by "
                      "cxmvcod) from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod where cxmvcod > 809"),
              "901 BR 100, 901 EL 100");
    EXPECT_EQ(Situacao(), "901LA 902LA 903AN");
}

TEST_F(ModuloDocumento, TheCheckAsksRefusesAndStopsInTheOrderOfItsRules)
{
    Documento(905, "LA", 1, "0");
    Documento(906, "BA", 1, "60");
    Documento(907, "EX", 1, "70");
    Documento(908, "RN", 1, "70");
    using Linha = kv::test::BancoReceber::Linha;
    const struct Caso {
        const char *nome;
        std::vector<Linha> linhas;
        bool agrupar, tiposDiferentes;
        std::vector<const char *> respostas;
        bool resultado;
        const char *mostrado;  // the messages shown, joined by " | "
        const char *recusa;    // the exception raised
    } casos[] = {
        {"exactly 10 % of discount", {{901, "90", "2026-03-25", "10.00"}}, false, false, {}, true, "", ""},
        {"one cent more, No", {{901, "90", "2026-03-25", "10.01"}}, false, false, {"&Não"}, false,
         "Valor de descontos informado no documento 901 - CLIENTE CINQUENTA excede a 10%. Deseja continuar?", ""},
        {"one cent more, Yes", {{901, "90", "2026-03-25", "10.01"}}, false, false, {"&Sim"}, true,
         "Valor de descontos informado no documento 901 - CLIENTE CINQUENTA excede a 10%. Deseja continuar?", ""},
        {"interest above 10 %, No", {{901, "111", "2026-03-25", "0", "11"}}, false, false, {"&Não"}, false,
         "Valor de juros informado no documento 901 - CLIENTE CINQUENTA excede a 10%. Deseja continuar?", ""},
        {"no face amount asks nothing", {{905, "5", "2026-03-25", "5", "5"}}, false, false, {}, true, "", ""},
        {"paid on the closed day", {{901, "100", "2026-03-10"}}, false, false, {"&OK"}, false,
         "Data de Lançamento não permitida. Caixa fechado para a Data : 10/03/2026", ""},
        {"two types aggregated", {{901, "100"}, {902, "50"}}, true, false, {}, false, "",
         "Para se Agrupar o lançamento os documentos selecionados devem ser do mesmo Tipo de Cobrança.\r\n"
         "DINHEIRO\r\nBOLETO BANCO"},
        {"two types allowed, confirmed", {{901, "100"}, {902, "50"}}, true, true, {"&Sim"}, true,
         "Tem certeza que deseja Agrupar os Lançamentos selecionados em um mesmo Movimento de caixa?", ""},
        {"two types allowed, not confirmed", {{901, "100"}, {902, "50"}}, true, true, {"&Não"}, false,
         "Tem certeza que deseja Agrupar os Lançamentos selecionados em um mesmo Movimento de caixa?", ""},
        {"advanced document aggregated", {{901, "100"}, {903, "80"}}, true, true, {}, false, "",
         "O agrupamento não deve possuir título antecipado."},
        {"nothing paid", {{901, "0"}}, false, false, {}, false, "", "Informe o valor pago do documento NF901."},
        // A negative amount would pass the 10 % questions unasked.
        {"negative discount", {{901, "120", "2026-03-25", "-20"}}, false, false, {}, false, "",
         "O desconto do documento NF901 não pode ser negativo."},
        {"negative interest", {{901, "80", "2026-03-25", "0", "-20"}}, false, false, {}, false, "",
         "Os juros do documento NF901 não podem ser negativos."},
        {"no account", {{901, "100", "2026-03-25", "0", "0", 0}}, false, false, {}, false, "",
         "informe a conta para o documento NF901."},
        {"written off already", {{901, "100"}, {906, "60"}}, false, false, {}, false, "",
         "O Documento: NF906 já foi baixado anteriormente"},
        // The consultation lists every status: a cancelled or renegotiated
        // document is never settled again.
        {"cancelled", {{907, "70"}}, false, false, {}, false, "",
         "O Documento: NF907 não está mais em aberto e não pode ser baixado."},
        {"renegotiated", {{901, "100"}, {908, "70"}}, false, false, {}, false, "",
         "O Documento: NF908 não está mais em aberto e não pode ser baixado."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const auto lote = Lote(c.linhas);
        kv::ModalScript script;
        for (const char *r : c.respostas)
            script.press(QString::fromUtf8(r));
        bool resultado = false;
        const QString recusa = Falha([&] {
            resultado = modulo->ValidarBaixa(lote.get(), 1, c.agrupar, c.tiposDiferentes);
        });
        QStringList mostrado;
        for (const kv::ShownDialog &d : script.shown())
            mostrado << corpo(d);
        EXPECT_EQ(recusa, QString::fromUtf8(c.recusa));
        EXPECT_EQ(resultado, c.resultado);
        EXPECT_EQ(mostrado.join(QStringLiteral(" | ")), QString::fromUtf8(c.mostrado));
    }
    // The check writes nothing.
    EXPECT_EQ(Situacao(), "901LA 902LA 903AN 905LA 906BA 907EX 908RN");
    // Nor past the check: the write-off asks the same rule under the locks.
    const auto cancelado = Lote({{907, "70"}});
    EXPECT_EQ(Falha([&] { modulo->BaixarDocumentos(cancelado.get(), 1, kv::LadoReceber, false, false, false); }),
              "O Documento: NF907 não está mais em aberto e não pode ser baixado.");
    EXPECT_EQ(Situacao(), "901LA 902LA 903AN 905LA 906BA 907EX 908RN");
}

TEST_F(ModuloDocumento, TwoWorkstationsWritingOffOneDocumentEndWithOneWriteOff)
{
    tdb.exec("select setval('seq_cxmv', 809)");
    // Workstation B writes 901 off in a transaction it keeps open.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    {
        QObject donoB;
        auto *b = kv::CriaDataModule<TDMDoc>(&donoB);
        const auto loteB = Lote({{901, "100"}});
        ASSERT_TRUE(b->BaixarDocumentos(loteB.get(), 1, kv::LadoReceber, false, false, false));
    }
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    // A, checked before B's write-off was seen, writes off 902 and 901: it
    // waits for B and then finds 901 written off.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const auto lote = Lote({{902, "50"}, {901, "100"}});
    const QString recusa =
        Falha([&] { modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false); });
    terminaB.join();
    EXPECT_EQ(recusa, "O Documento: NF901 já foi baixado anteriormente");
    EXPECT_EQ(Situacao(), "901BA 902LA 903AN");
    EXPECT_EQ(noBanco("select string_agg(docsdoccod || docsdocsta, ' ' order by docsdoccod, docsd) from docs"),
              "901LA 901BA 902LA 903AN");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcod > 809"), "1");
}

TEST_F(ModuloDocumento, TwoWorkstationsReversingOneWriteOffPostOneReversal)
{
    Documento(906, "BA", 1, "60");
    tdb.exec("insert into docs values (10, 906, 'BA', '2026-03-20 10:00', 101)");
    Movimento(805, 1, "BR", 1, "60", "2026-03-20", 10, 906);
    tdb.exec("select setval('seq_cxmv', 809)");
    // Workstation B reverses 906 in a transaction it keeps open.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    {
        QObject donoB;
        auto *b = kv::CriaDataModule<TDMDoc>(&donoB);
        ASSERT_TRUE(b->EstornarBaixas(Lote({{906, "60"}}).get(), kv::LadoReceber));
    }
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    // A listed 906 as written off before B's reversal was seen: it waits for
    // B and then finds the write-off reversed.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const auto lote = Lote({{906, "60"}});
    const QString recusa = Falha([&] { modulo->EstornarBaixas(lote.get(), kv::LadoReceber); });
    terminaB.join();
    EXPECT_EQ(recusa, "A baixa do documento: NF906 já foi estornada.");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 906"), "LA");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcod > 809"), "1");
    EXPECT_EQ(noBanco("select count(*) from docs where docsdoccod = 906"), "3");

    // An advance reversed already is refused the same way, before any post.
    const QString antes = Tudo();
    EXPECT_EQ(Falha([&] { modulo->EstornarAntecipacoes(Lote({{901, "100"}}).get(), true, QDateTime()); }),
              "A antecipação do documento: NF901 já foi estornada.");
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(ModuloDocumento, AMissingMovementKindIsRefusedNamingItsAbbreviation)
{
    Documento(906, "BA", 1, "60");
    Movimento(805, 1, "BR", 1, "60", "2026-03-20", 10, 906);
    const struct {
        const char *sigla;
        std::function<void(TDMDoc *, kv::test::BancoReceber *)> operacao;
    } casos[] = {
        {"BR", [](TDMDoc *m, kv::test::BancoReceber *b) {
             m->BaixarDocumentos(b->Lote({{901, "100"}}).get(), 1, kv::LadoReceber, false, false, false);
         }},
        {"BP", [](TDMDoc *m, kv::test::BancoReceber *b) {
             m->BaixarDocumentos(b->Lote({{901, "100"}}).get(), 1, kv::LadoPagar, false, false, false);
         }},
        {"EL", [](TDMDoc *m, kv::test::BancoReceber *b) { m->EstornarBaixas(b->Lote({{906, "60"}}).get(), kv::LadoReceber); }},
    };
    const QString antes = Tudo();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sigla);
        tdb.exec(QStringLiteral("update tcxmv set tcxmvsigla = 'XX' where tcxmvsigla = '%1'").arg(QLatin1String(c.sigla)));
        EXPECT_EQ(Falha([&] { c.operacao(modulo, this); }),
                  QStringLiteral("Para essa operação é necessário cadastrar um tipo de movimentação de caixa com "
                                 "sigla \"%1\".")
                      .arg(QLatin1String(c.sigla)));
        EXPECT_EQ(Tudo(), antes);
        tdb.exec(QStringLiteral("update tcxmv set tcxmvsigla = '%1' where tcxmvsigla = 'XX'").arg(QLatin1String(c.sigla)));
    }
}

TEST_F(ModuloDocumento, AReversalReturnsTheEarlierStatusAndPostsOnTheReversalAccount)
{
    Documento(906, "BA", 1, "60");
    // Its settlement on register 2, marked legacy by its write-off: the
    // reversal posts where the write-off's own movement was.
    Movimento(804, 2, "EF", 1, "60", "2026-03-12", 10, 906);
    tdb.exec("update cxmv set cxmv_legado = 'S' where cxmvcod = 804");
    const struct {
        const char *historico;  // statuses before the write-off, oldest first
        const char *lado;
        const char *movimento;  // the live movement's status
        const char *status;
        const char *lancado;
    } casos[] = {
        {"LA", "RECEBER", "B", "LA", "906 EL D 1 60 5 3 1 NF906 2026-03-26 B Movimento lançado referente a estorno"},
        {"LA RE", "RECEBER", "B", "RE", "906 EL D 1 60 5 3 1 NF906 2026-03-26 B Movimento lançado referente a estorno"},
        {"AN EX", "RECEBER", "B", "LA", "906 EL D 1 60 5 3 1 NF906 2026-03-26 B Movimento lançado referente a estorno"},
        // The reversal gives back the movement it finds, a credit here,
        // whatever side the screen was opened for: never a second credit.
        {"LA", "PAGAR", "B", "LA", "906 EL D 1 60 5 3 1 NF906 2026-03-26 B Movimento lançado referente a estorno"},
        // No movement in effect: nothing is posted, the status still returns.
        {"LA", "RECEBER", "X", "LA", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.historico) + " " + c.lado + " " + c.movimento);
        // The status comes from the history here: what a write-off kept
        // (docbai) is forgotten.
        tdb.exec("delete from cxmv where cxmvcod > 804; delete from cxmvs where cxmvscxmvcod > 804; "
                 "delete from docs where docsdoccod = 906;"
                 "update doc set docsta = 'BA', docdbai = '2026-03-20', docdescb = 2, docjurosb = 1 where doccod = 906;"
                 "delete from docbai");
        int hora = 0;
        const QStringList historico = QString::fromLatin1(c.historico).split(QLatin1Char(' ')) << QStringLiteral("BA");
        for (const QString &s : historico)
            tdb.exec(QStringLiteral("insert into docs values (10, 906, '%1', '2026-03-01 0%2:00', 101)")
                         .arg(s)
                         .arg(++hora));
        Movimento(805, 1, "BR", 1, "60", "2026-03-20", 10, 906);
        ReescreveHistorico(
            QStringLiteral("update cxmv set cxmvsta = '%1' where cxmvdoccod = 906").arg(QLatin1String(c.movimento)));
        tdb.exec("select setval('seq_cxmv', 809)");
        ASSERT_TRUE(modulo->EstornarBaixas(Lote({{906, "60"}}).get(), QString::fromLatin1(c.lado)));
        EXPECT_EQ(noBanco("select docsta || ' ' || (docdbai is null) || ' ' || docdescb || ' ' || docjurosb from doc "
                          "where doccod = 906"),
                  QString::fromLatin1(c.status) + QStringLiteral(" true 0 0"));
        EXPECT_EQ(noBanco("select docsdocsta from docs where docsdoccod = 906 order by docsd desc limit 1"), c.status);
        EXPECT_EQ(Lancados(), QString::fromUtf8(c.lancado));
    }

    // Without the reversal account nothing is written.
    ReescreveHistorico("delete from cxmv where cxmvcod > 809; update doc set docsta = 'BA' where doccod = 906; "
                       "update cxmv set cxmvsta = 'B' where cxmvdoccod = 906; delete from conta where conta_id = 5");
    const QString antes = Tudo();
    EXPECT_EQ(Falha([&] { modulo->EstornarBaixas(Lote({{906, "60"}}).get(), kv::LadoReceber); }),
              "É necessário configurar uma conta de saída 'ESTORNO BAIXA'.");
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(ModuloDocumento, CancellingReversesWhatSettledTheDocument)
{
    Documento(907, "BA", 1, "70", "CPF");
    Movimento(806, 1, "BP", 2, "70", "2026-03-18", 10, 907);
    const struct {
        int documento;
        const char *lancado;
    } casos[] = {
        {901, ""},
        // The advance reversal debits the company's account, on the advance
        // movement's own day.
        {903, "903 EL D 1 80 7 3 1 NF903 2026-03-15 B Movimento lançado referente a estorno"},
        // A payable's write-off reversal credits the entry account.
        {907, "907 EL C 1 70 6 3 1 NF907 2026-03-18 B Movimento lançado referente a estorno"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.documento);
        tdb.exec("delete from cxmv where cxmvcod > 809; select setval('seq_cxmv', 809)");
        modulo->Abrir(QVariantList{c.documento, 10});
        ASSERT_TRUE(modulo->CancelarDocumento());
        EXPECT_EQ(noBanco(QStringLiteral("select docsta || ' ' || (docdsta = (select max(docsd) from docs where "
                                         "docsdoccod = %1 and docsdocsta = 'EX')) from doc where doccod = %1")
                              .arg(c.documento)),
                  "EX true");
        EXPECT_EQ(Lancados(), QString::fromUtf8(c.lancado));
    }
}

TEST_F(ModuloDocumento, RestoringBringsBackTheStatusAndTheMovementsThatAreNotLegacy)
{
    Documento(908, "EX", 1, "90");
    tdb.exec("delete from docs where docsdoccod = 908; insert into docs values (10, 908, 'LA', '2026-03-01 08:00', "
             "101), (10, 908, 'BA', '2026-03-20 09:00', 101), (10, 908, 'EX', '2026-03-22 09:00', 101)");
    Movimento(810, 1, "EF", 1, "90", "2026-03-12", 10, 908);
    tdb.exec("update cxmv set cxmv_legado = 'S' where cxmvcod = 810");
    Movimento(811, 2, "BR", 1, "90", "2026-03-21", 10, 908);
    Movimento(812, 1, "EL", 4, "90", "2026-03-22", 10, 908);

    // Restoring what is not cancelled does nothing.
    const QString inicio = Tudo();
    modulo->Abrir(QVariantList{901, 10});
    EXPECT_FALSE(modulo->ReativarDocumento());
    EXPECT_EQ(Tudo(), inicio);

    // The write-off's register is closed on its day: nothing changes.
    ReescreveHistorico("update cxmv set cxmv_d_conc = '2026-03-20' where cxmvcod = 811");
    modulo->Abrir(QVariantList{908, 10});
    EXPECT_EQ(Falha([&] { modulo->ReativarDocumento(); }),
              "O Movimento: 811, não pode ser estornado pois \r\n seu caixa: 2,  está fechado para a data de "
              "conciliação: 20/03/2026\r\nEstorno o fechamento (na data de conciliação informada) e tente estornar o "
              "cancelamento novamente.");
    EXPECT_EQ(Tudo(), inicio);

    ReescreveHistorico("update cxmv set cxmv_d_conc = '2026-03-21' where cxmvcod = 811");
    modulo->Abrir(QVariantList{908, 10});
    EXPECT_EQ(modulo->StatusAnterior(), "BA");
    ASSERT_TRUE(modulo->ReativarDocumento());
    EXPECT_EQ(noBanco("select docsta || ' ' || (docdsta = docdbai) || ' ' || (docdbai > '2026-03-22') from doc where "
                      "doccod = 908"),
              "BA true true");
    // The write-off movement in effect again, its reversal undone, the
    // legacy movement left alone.
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || ' ' || cxmvsta || ' ' || coalesce(cxmvobs, '-'), ' | ' order by "
                      "cxmvcod) from cxmv where cxmvdoccod = 908"),
              "810 B - | 811 B Movimento alterado para B no estorno de cancelamento do documento. | 812 X Movimento "
              "alterado para X no estorno de cancelamento do documento.");
}

} // namespace
