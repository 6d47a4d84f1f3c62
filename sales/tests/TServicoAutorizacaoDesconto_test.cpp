// Discount authorisation requests: the situation of an order's requests,
// a new request replacing the earlier one, and the answer of the special
// authorisation screen, also by two managers at once.

#include "core/tests/ApoioSessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "sales/tests/ApoioEstacoes.h"

#include "tests/support/CargaStatusPedido.h"
#include <gtest/gtest.h>


namespace {

class AutorizacaoDesconto : public kv::test::SessaoTest
{
protected:
    AutorizacaoDesconto()
    {
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ'), (2, 'FEIJAO'), (9, 'SAL')");
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvbloq) values (10, 500, 'AB', 'TL', 'S')");
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pvivltotal) values "
                 "(10, 500, 1, 1, 60), (10, 500, 2, 2, 40)");
    }
    // A request as the order screens leave it: answered by `usuario` with
    // `parecer` (0 and '' while pending).
    void requisicao(int chave, const char *tipo, int produto, int seq, int usuario, const char *parecer,
                    const char *acao = "REQUISICAO DE AUTORIZACAO DE PEDIDO")
    {
        tdb.exec(QStringLiteral("insert into descpv (descpvcod, descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq, "
                                "descpvparecerusuparcod, descpvparecer, descpvacao) values (%1, '%2', 500, %3, %4, %5, "
                                "nullif('%6',''), '%7')")
                     .arg(chave)
                     .arg(QLatin1String(tipo))
                     .arg(produto)
                     .arg(seq)
                     .arg(usuario)
                     .arg(QLatin1String(parecer), QLatin1String(acao)));
    }
    QString pedido() const
    {
        return tdb.scalar("select concat_ws('|', pvsta, pvbloq, pvbloqobs, pvvltotal, pvvltotalate, pvvltotalatecar) "
                          "from pv where pvcod = 500");
    }
};

TEST_F(AutorizacaoDesconto, SituationOfTheOrdersRequests)
{
    struct Linha {
        const char *tipo;
        int produto, seq, usuario;
        const char *parecer, *acao;
    };
    const char *const requisicao_ = "REQUISICAO DE AUTORIZACAO DE PEDIDO";
    const struct {
        const char *caso;
        std::vector<Linha> linhas;
        int situacao;
    } casos[] = {
        {"pending and denied", {{"I", 1, 1, 0, "", requisicao_}, {"I", 2, 2, 7, "N", requisicao_}}, 2},
        {"only denied", {{"P", 0, 0, 7, "N", requisicao_}}, 1},
        {"approved and granted", {{"P", 0, 0, 7, "A", requisicao_}, {"I", 1, 1, 7, "", "CONCESSAO"}}, 0},
        {"pending for a product no longer in the order", {{"I", 9, 3, 0, "", requisicao_}}, 0},
        {"none", {}, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from descpv");
        int chave = 1;
        for (const Linha &l : c.linhas)
            requisicao(chave++, l.tipo, l.produto, l.seq, l.usuario, l.parecer, l.acao);
        EXPECT_EQ(TServicoAutorizacaoDesconto::SituacaoAutorizacoesPedido(500), c.situacao);
    }
}

TEST_F(AutorizacaoDesconto, ANewRequestReplacesTheEarlierOneOfTheSameOrderOrLine)
{
    tdb.exec("select setval('descpv_descpvcod_seq', 30)");
    using kv::Decimal;
    const int primeira = TServicoAutorizacaoDesconto::RequisitaAutorizacaoPedido(500, Decimal(8), Decimal(12),
                                                                                 Decimal(), Decimal());
    const int item = TServicoAutorizacaoDesconto::RequisitaAutorizacaoItem(500, 1, 1, Decimal(5), Decimal(7));
    // The first is answered; the second order request replaces it all the same.
    tdb.exec(QStringLiteral("update descpv set descpvparecerusuparcod = 7, descpvparecer = 'N' where descpvcod = %1")
                 .arg(primeira));
    EXPECT_EQ(TServicoAutorizacaoDesconto::AutorizacaoPedidoPendente(500), primeira);
    const int segunda = TServicoAutorizacaoDesconto::RequisitaAutorizacaoPedido(500, Decimal(0), Decimal(0),
                                                                               Decimal(300), Decimal(250));
    EXPECT_EQ(primeira, 31);
    EXPECT_EQ(item, 32);
    EXPECT_EQ(segunda, 33);
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws('|', descpvcod, descpvtipo, descpvpviprocod, descpvpviseq, "
                         "descpvdesctab, descpvdescsolicitado, descpvvlmin, descpvvlminsolicitado, "
                         "descpvparecerusuparcod, descpvcadusuparcod, descpvacao), ';' order by descpvcod) from descpv"),
              "32|I|1|1|5|7|0|0|0|101|REQUISICAO DE AUTORIZACAO DE PEDIDO POR PRODUTO;"
              "33|P|0|0|0|0|300|250|0|101|REQUISICAO DE AUTORIZACAO DE PEDIDO POR PEDIDO");
    EXPECT_EQ(TServicoAutorizacaoDesconto::AutorizacaoPedidoPendente(500), 33);
    EXPECT_TRUE(TServicoAutorizacaoDesconto::TemAutorizacaoItemPendente(500));

    // A grant at the order screen closes the item request without a letter.
    TServicoAutorizacaoDesconto::ConcedeAutorizacao(32, 55);
    EXPECT_FALSE(TServicoAutorizacaoDesconto::TemAutorizacaoItemPendente(500));
    EXPECT_EQ(tdb.scalar("select concat_ws('|', descpvacao, descpvparecerusuparcod, descpvparecer is null, "
                         "descpvparecerhorario is not null) from descpv where descpvcod = 32"),
              "CONCESSAO|55|t|t");
    TServicoAutorizacaoDesconto::ExcluiAutorizacoesProduto(500, 1);
    EXPECT_EQ(tdb.scalar("select string_agg(descpvcod::text, ',') from descpv"), "33");
    TServicoAutorizacaoDesconto::ExcluiAutorizacoesPedido(500);
    EXPECT_EQ(tdb.scalar("select count(*) from descpv"), "0");
}

TEST_F(AutorizacaoDesconto, TheAnswerReleasesTheOrderOnlyWhenNothingIsPendingOrDenied)
{
    requisicao(1, "I", 1, 1, 0, "");
    requisicao(2, "I", 2, 2, 0, "");

    // Refused before anything is written.
    for (const auto &[chaves, mensagem] :
         {std::pair{QList<int>{}, "Selecione pelo menos um Item"},
          std::pair{QList<int>{1}, "Informe uma observação do parecer"}}) {
        try {
            kv::RespondeRequisicoesDesconto(chaves, false, QStringLiteral("  "));
            ADD_FAILURE() << mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(mensagem));
        }
    }
    EXPECT_EQ(tdb.scalar("select count(*) from descpv where descpvparecerusuparcod > 0"), "0");

    EXPECT_EQ(kv::RespondeRequisicoesDesconto({1}, false, QStringLiteral("MARGEM BAIXA")), 500);
    EXPECT_EQ(pedido(), "AB|S|ARROZ - MARGEM BAIXA|100|100|100");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', descpvparecer, descpvparecerusuparcod, descpvparecerobs, "
                         "descpvparecerhorario is not null) from descpv where descpvcod = 1"),
              "N|101|MARGEM BAIXA|t");
    // The other line approved: still blocked by the denial.
    kv::RespondeRequisicoesDesconto({2}, true, QString());
    EXPECT_EQ(pedido(), "AB|S|ARROZ - MARGEM BAIXA|100|100|100");
    // A new request for the denied line, approved, releases it.
    tdb.exec("delete from descpv where descpvcod = 1");
    requisicao(3, "I", 1, 1, 0, "");
    kv::RespondeRequisicoesDesconto({3}, true, QString());
    EXPECT_EQ(pedido(), "AB|N||100|100|100");
}

TEST_F(AutorizacaoDesconto, TheAnswerSettlesTheDiscountsHoldAndLeavesAnOrderBlockedForSeparationBlocked)
{
    // The order of the fixture was saved blocked for separation ('AB'): the
    // clerk's "Sim" stands whatever the manager answers. An order held for
    // its discount only goes where its channel sends it.
    const struct {
        const char *canal, *antes, *depois;
    } casos[] = {
        {"TL", "AB", "AB|N"},
        {"BL", "AB", "AB|N"},
        {"TL", "AA", "AA|N"},
        {"BL", "AA", "MP|N"},
        {"BL", "MP", "MP|N"},
        // In separation on a telemarketing order: the answer does not take
        // it out of separation.
        {"TL", "MP", "MP|N"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.canal) + " " + c.antes);
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "delete from descpv; update pv set pvsta = '%1', pvcanal = '%2', pvbloq = 'S' "
                                "where pvcod = 500")
                     .arg(QLatin1String(c.antes), QLatin1String(c.canal)));
        requisicao(1, "I", 1, 1, 0, "");
        EXPECT_EQ(kv::RespondeRequisicoesDesconto({1}, true, QString()), 500);
        EXPECT_EQ(tdb.scalar("select concat_ws('|', pvsta, pvbloq) from pv where pvcod = 500"), c.depois);
    }
}

TEST_F(AutorizacaoDesconto, AnOrderMovedOrOpenedMeanwhileKeepsItsStatusAndReservesNothingAgain)
{
    // A counter order held for its discount, reserving 3 boxes of 2 of each
    // product; while the manager answers, another workstation hands it over,
    // excludes it (each releasing the reservation) or a clerk opens it. The
    // answer waits for that workstation, then leaves the order as it found
    // it, writes nothing of itself and says why.
    tdb.exec("insert into par (parcod, pardes) values (120, 'BETO BALCAO');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 120);"
             "update pvi set pviqtdeate = 3, pviuvemult = 2 where pvipvcod = 500;"
             "insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 100, 0), (10, 2, 100, 0)"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    const struct {
        const char *caso, *outra, *recusa, *depois, *reservado;
    } casos[] = {
        {"handed to the station", KV_CARGA_STATUS "update pv set pvsta = 'EP' where pvcod = 500; select f_tratar_reserva(10, array[1, 2])",
         "O pedido 500 não aguarda mais a autorização: situação atual EP. Nada foi gravado.", "EP|S", "1:0 2:0"},
        {"excluded", KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = 500; select f_tratar_reserva(10, array[1, 2])",
         "O pedido 500 não aguarda mais a autorização: situação atual EX. Nada foi gravado.", "EX|S", "1:0 2:0"},
        {"opened by a clerk", "update pv set pvusuparcodalterando = 120 where pvcod = 500",
         "Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO BALCAO!", "MP|S", "1:6 2:6"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'MP', pvcanal = 'BL', pvbloq = 'S', pvusuparcodalterando = 0 where pvcod = 500;"
                 "select f_tratar_reserva(10, array[1, 2]); delete from descpv");
        requisicao(1, "I", 1, 1, 0, "");
        QString recusa;
        kv::test::DuasEstacoes(
            tdb, database, [&] { ExecutaSQL(QString::fromLatin1(c.outra)); },
            [&] {
                try {
                    kv::RespondeRequisicoesDesconto({1}, true, QString());
                } catch (const Exception &e) {
                    recusa = e.Message();
                }
            });
        EXPECT_EQ(recusa, QString::fromUtf8(c.recusa));
        EXPECT_EQ(tdb.scalar("select concat_ws('|', pvsta, pvbloq) from pv where pvcod = 500"), c.depois);
        EXPECT_EQ(tdb.scalar("select count(*) from descpv where descpvparecerusuparcod > 0"), "0");
        EXPECT_EQ(tdb.scalar("select string_agg(estprocod || ':' || trim_scale(estqtderes), ' ' order by estprocod) "
                             "from est"),
                  c.reservado);
    }
    // A quotation is no held order: nothing of the answer is written.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AP', pvusuparcodalterando = 0 where pvcod = 500; select f_tratar_reserva(10, "
             "array[1, 2])");
    EXPECT_THROW(kv::RespondeRequisicoesDesconto({1}, true, QString()), Exception);
    EXPECT_EQ(tdb.scalar("select concat_ws('|', pvsta, pvbloq) from pv where pvcod = 500"), "AP|S");
    EXPECT_EQ(tdb.scalar("select string_agg(trim_scale(estqtderes)::text, ' ' order by estprocod) from est"), "0 0");
}

TEST_F(AutorizacaoDesconto, TwoManagersApprovingTheTwoPendingRequestsAtOnceReleaseTheOrder)
{
    requisicao(1, "I", 1, 1, 0, "");
    requisicao(2, "I", 2, 2, 0, "");

    // Manager B approves the first request and has not committed yet; A
    // approves the second meanwhile and must wait for B.
    kv::test::DuasEstacoes(
        tdb, database, [] { kv::RespondeRequisicoesDesconto({1}, true, QString()); },
        [] { kv::RespondeRequisicoesDesconto({2}, true, QString()); });
    EXPECT_EQ(pedido(), "AB|N||100|100|100");
    EXPECT_EQ(tdb.scalar("select string_agg(descpvparecer, '' order by descpvcod) from descpv"), "AA");
}

} // namespace
