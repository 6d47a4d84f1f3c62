// The one writer of an order's status and its table of moves: every routine
// against an order in every status, free, on a loading, waiting for a
// discount answer and open at another clerk's screen; two workstations
// moving one order at once; and the database refusing a move outside the
// table whatever the writer.

#include "core/SqlHelpers.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/CargaStatusPedido.h"

#include <gtest/gtest.h>

namespace {

using kv::RecusaStatusPedido;
using kv::RotinaStatusPedido;

// The fifteen status codes. Every policy is tried from each of them.
const char *const kStatus[] = {"AP", "AA", "AB", "MP", "MT", "FN", "FT", "EX", "EP", "CX", "NC", "OR", "RE", "RJ", "CA"};

// What each routine is for: the status it moves to, the statuses it moves
// from, whether it takes an order that is on a loading and whether a
// discount answer still pending stops it. The table of sales/README.md.
struct Politica {
    RotinaStatusPedido rotina;
    const char *nome;
    const char *para;
    // Statuses the routine may move from. Any other status gives a refusal.
    QStringList de;
    // False makes an order on a loading a Carregamento refusal for this routine.
    bool carga;
    // True when a pending discount hold stops the routine.
    bool bloqueio;
};

// Splits on single spaces and skips empty parts, so repeated spaces add nothing.
QStringList lista(const char *texto)
{
    return QString::fromLatin1(texto).split(u' ', Qt::SkipEmptyParts);
}

// Built once, on the first call. The expected outcome of every case in the exhaustive test is
// derived from this table.
const std::vector<Politica> &politicas()
{
    static const std::vector<Politica> p{
        {RotinaStatusPedido::Gravacao, "gravação", "AA", lista("AP AB OR NC CA RE RJ"), true, false},
        {RotinaStatusPedido::Estorno, "estorno", "AP", lista("AP AA AB MP MT FN OR CA RE RJ"), false, false},
        {RotinaStatusPedido::Exclusao, "exclusão", "EX", lista("AP AA AB OR NC CA RE RJ FN"), false, false},
        {RotinaStatusPedido::ExclusaoBalcao, "exclusão balcão", "EX", lista("AP AA AB MT OR NC"), true, false},
        {RotinaStatusPedido::Abandono, "abandono", "EX", lista("AP AA AB OR"), false, false},
        {RotinaStatusPedido::Mapa, "mapa", "MP", lista("AA AB FN MT MP"), true, true},
        {RotinaStatusPedido::Separacao, "separação", "MT", lista("MP"), true, false},
        {RotinaStatusPedido::Carregamento, "carregamento", "MT", lista("AA MP"), true, true},
        {RotinaStatusPedido::Finalizacao, "finalização", "FN", lista("AA FN"), true, false},
        {RotinaStatusPedido::Caixa, "caixa", "EP", lista("MP"), true, true},
        {RotinaStatusPedido::Desconto, "desconto", "MP", lista("AA MP"), true, false},
        {RotinaStatusPedido::Faturamento, "faturamento", "FT", lista("AA AB MP MT FN EP CX"), true, false},
        {RotinaStatusPedido::Cancelamento, "cancelamento", "EX", lista("FT"), true, false},
    };
    return p;
}

// Order 500 of company 10 with 4 boxes of 6 of product 1 served; product 1
// has its stock row. User 102 (BETO) has a live session.
struct MudancaStatus : kv::test::SessaoTest {
    MudancaStatus()
    {
        // The item has quantity 4, with 4 served at multiplier 6. The product's stock starts at
        // 100 with nothing reserved.
        tdb.exec("insert into par (parcod, pardes) values (102, 'BETO OPERADOR');"
                 "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 102);"
                 "insert into pro (procod, prodes) values (1, 'ARROZ');"
                 "insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 100, 0);"
                 "insert into pv (pvempparcod, pvcod, pvsta, pvbloq) values (10, 500, 'AA', 'N');"
                 "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult) "
                 "values (10, 500, 1, 1, 4, 4, 6); select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
    }
    // The order in `status`, with the loading, hold and holder given, and
    // the reservation as it stands.
    void prepara(const QString &status, int carregamento, const char *bloqueio, int titular)
    {
        // Each call rewrites status, loading, hold and holder, so a case never inherits the
        // previous one's state. nullif turns loading 0 into no loading. f_tratar_reserva(10) runs
        // after the update, so the reservation reflects the prepared status before the move.
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = '%1', pvcarcod = nullif(%2, 0), pvbloq = '%3', "
                                                "pvusuparcodalterando = %4 where pvcod = 500; "
                                                "select f_tratar_reserva(10)")
                     .arg(status)
                     .arg(carregamento)
                     .arg(QLatin1String(bloqueio))
                     .arg(titular));
    }
    // Products whose reservation differs from its recount ("" when none).
    QString reservaForaDaRecontagem() const
    {
        // string_agg over no rows gives null, which coalesce turns into ''. '' therefore means
        // every product's reservation equals the sum of its lines in f_reserva_linhas. is distinct
        // from also counts a null reservation as a mismatch, and trim_scale drops trailing zeros.
        return tdb.scalar("select coalesce(string_agg(estprocod || ':' || trim_scale(estqtderes), ' '), '') from est e "
                          "where estempparcod = 10 and estqtderes is distinct from (select coalesce(sum(qtde), 0) "
                          "from f_reserva_linhas(10) r where r.procod = e.estprocod)");
    }
    QString gravado() const { return tdb.scalar("select pvsta from pv where pvcod = 500"); }
    kv::ResultadoMudancaStatus muda(RotinaStatusPedido rotina, const QString &carregado, const QString &para)
    {
        kv::MudancaStatusPedido m;
        m.empresa = 10;
        m.pedido = 500;
        m.statusCarregado = carregado;
        m.status = para;
        m.rotina = rotina;
        // User 101 moves the order, so an order held by 102 is held by someone else.
        m.usuario = 101;
        return kv::MudaStatusPedido(m);
    }
};

// 13 routines x 15 statuses x 4 conditions = 780 cases, each prepared afresh.
TEST_F(MudancaStatus, EveryRoutineAgainstEveryStatusFreeOnALoadingHeldForADiscountAndOpenElsewhere)
{
    enum Condicao { Livre, NoCarregamento, Bloqueado, EmUso };
    const char *const condicoes[] = {"livre", "no carregamento 500", "bloqueado", "aberto por BETO"};
    for (const Politica &p : politicas())
        for (const char *de : kStatus)
            for (const Condicao c : {Livre, NoCarregamento, Bloqueado, EmUso}) {
                const QString status = QString::fromLatin1(de);
                SCOPED_TRACE(std::string(p.nome) + " de " + de + ", " + condicoes[c]);
                prepara(status, c == NoCarregamento ? 500 : 0, c == Bloqueado ? "S" : "N", c == EmUso ? 102 : 0);
                const QString para = QString::fromLatin1(p.para);
                const kv::ResultadoMudancaStatus r = muda(p.rotina, status, para);

                RecusaStatusPedido esperada = RecusaStatusPedido::Nenhuma;
                QString motivo;
                // Refusals are expected in a fixed order: held by another user first, then a move
                // outside the table, then the loading, then the discount hold. For example,
                // Estorno from AA on a loading: AA is in its list, but it does not take loadings,
                // so the refusal is Carregamento.
                if (c == EmUso) {
                    esperada = RecusaStatusPedido::EmUso;
                    motivo = QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário "
                                            ":BETO OPERADOR!");
                } else if (!p.de.contains(status)) {
                    // Separated or assembled orders need the user's right.
                    const bool direito = p.rotina == RotinaStatusPedido::Exclusao && (status == "MP" || status == "MT");
                    const bool balcao = p.rotina == RotinaStatusPedido::ExclusaoBalcao && status == "MP";
                    esperada = direito || balcao ? RecusaStatusPedido::Privilegio : RecusaStatusPedido::Movimento;
                } else if (c == NoCarregamento && !p.carga) {
                    esperada = RecusaStatusPedido::Carregamento;
                    motivo = QStringLiteral("Pedido 500 está no carregamento 500: retire-o do carregamento antes.");
                } else if (c == Bloqueado && p.bloqueio) {
                    esperada = RecusaStatusPedido::Bloqueado;
                    motivo = QStringLiteral("Pedido pendente de autorização de desconto!");
                }
                EXPECT_EQ(r.recusa, esperada);
                EXPECT_EQ(r.mudou, esperada == RecusaStatusPedido::Nenhuma);
                // A refused move leaves the stored status as prepared.
                EXPECT_EQ(gravado(), r.mudou ? para : status);
                if (!motivo.isEmpty())
                    EXPECT_EQ(r.motivo, motivo);
                else if (!r.mudou)
                    EXPECT_TRUE(r.motivo.contains(status)) << r.motivo.toStdString();
                // Moved or not, the reservation must still match its recount.
                EXPECT_EQ(reservaForaDaRecontagem(), "");
            }
}

TEST_F(MudancaStatus, AMoveFromAStatusOtherThanTheOneLoadedIsRefusedNamingWhereTheOrderIs)
{
    // The stored status is FT, but the caller loaded MP.
    prepara(QStringLiteral("FT"), 0, "N", 0);
    const kv::ResultadoMudancaStatus r = muda(RotinaStatusPedido::Estorno, QStringLiteral("MP"), QStringLiteral("AP"));
    EXPECT_EQ(r.recusa, RecusaStatusPedido::Alterado);
    EXPECT_EQ(r.motivo, "Este pedido não está mais disponível para alteração.\r\nSituação atual: FT.");
    EXPECT_EQ(gravado(), "FT");
    // The braces fill the same fields muda sets, in the same order. Order 999 does not exist.
    const kv::ResultadoMudancaStatus nenhum =
        kv::MudaStatusPedido({10, 999, QStringLiteral("AA"), QStringLiteral("MP"), RotinaStatusPedido::Mapa, 101});
    EXPECT_EQ(nenhum.recusa, RecusaStatusPedido::Inexistente);
    EXPECT_FALSE(nenhum.existe);
}

// Workstation B moves the order and has not committed; this one's writer
// waits for it and is then judged on what B left.
TEST_F(MudancaStatus, TwoWorkstationsMovingOneOrderAtOnce)
{
    const struct {
        const char *caso, *outra;
        RotinaStatusPedido rotina;
        const char *carregado, *para;
        RecusaStatusPedido recusa;
        const char *depois;
    } casos[] = {
        {"invoiced while reversed", "select set_config('kv.pvsta_rotina', 'faturamento', true); "
                                    "update pv set pvsta = 'FT' where pvcod = 500",
         RotinaStatusPedido::Estorno, "AA", "AP", RecusaStatusPedido::Alterado, "FT"},
        {"handed to the station while mapped", "select set_config('kv.pvsta_rotina', 'caixa', true); "
                                               "update pv set pvsta = 'EP' where pvcod = 500",
         RotinaStatusPedido::Mapa, "MP", "MP", RecusaStatusPedido::Alterado, "EP"},
        {"put on a loading while excluded", "update pv set pvcarcod = 500 where pvcod = 500",
         RotinaStatusPedido::Exclusao, "AA", "EX", RecusaStatusPedido::Carregamento, "AA"},
        {"opened by a clerk while granted", "update pv set pvusuparcodalterando = 102 where pvcod = 500",
         RotinaStatusPedido::Desconto, "AA", "MP", RecusaStatusPedido::EmUso, "AA"},
        {"both reversing", "select set_config('kv.pvsta_rotina', 'estorno', true); "
                           "update pv set pvsta = 'AP' where pvcod = 500",
         RotinaStatusPedido::Estorno, "MP", "AP", RecusaStatusPedido::Alterado, "AP"},
    };
    // set_config with true sets kv.pvsta_rotina only for B's transaction, naming the routine B's
    // update runs as. The plain updates set a loading or a holder instead.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        prepara(QString::fromLatin1(c.carregado), 0, "N", 0);
        kv::ResultadoMudancaStatus r;
        // B's SQL runs through ExecutaSQL and this workstation's move through muda. For example,
        // Estorno loaded at AA finds FT once B commits and is refused as Alterado.
        kv::test::DuasEstacoes(
            tdb, database, [&] { ExecutaSQL(QString::fromLatin1(c.outra)); },
            [&] { r = muda(c.rotina, QString::fromLatin1(c.carregado), QString::fromLatin1(c.para)); });
        EXPECT_EQ(r.recusa, c.recusa) << r.motivo.toStdString();
        EXPECT_EQ(gravado(), c.depois);
        // Reruns the reservation handling after B's change, before the next case prepares the
        // order.
        tdb.exec("select f_tratar_reserva(10)");
    }
}

// What the writer does not name the database refuses: a raw statement
// moves an order only among the statuses a save writes, and a routine only
// along its own moves.
TEST_F(MudancaStatus, TheDatabaseRefusesAMoveOutsideTheTableWhateverTheWriter)
{
    const struct {
        const char *caso, *de;
        int carregamento;
        const char *comando;
        const char *erro;  // "" when it moves
    } casos[] = {
        {"an invoiced order approved again", "FT", 0, "update pv set pvsta = 'AA' where pvcod = 500",
         "Pedido 500: a situação FT não passa a AA fora das rotinas do pedido."},
        {"an order invoiced by hand", "AA", 0, "update pv set pvsta = 'FT' where pvcod = 500",
         "Pedido 500: a situação AA não passa a FT fora das rotinas do pedido."},
        {"an order at the station given back to a quote", "EP", 0, "update pv set pvsta = 'AP' where pvcod = 500",
         "Pedido 500: a situação EP não passa a AP fora das rotinas do pedido."},
        {"a reversal off a loading", "MT", 500,
         "select set_config('kv.pvsta_rotina', 'estorno', true); update pv set pvsta = 'AP' where pvcod = 500",
         "Pedido 500 está no carregamento 500: retire-o do carregamento antes."},
        {"the invoicing of an excluded order", "EX", 0,
         "select set_config('kv.pvsta_rotina', 'faturamento', true); update pv set pvsta = 'FT' where pvcod = 500",
         "Pedido 500: a situação EX não passa a FT pela rotina faturamento."},
        {"a save blocking an approved order", "AA", 0, "update pv set pvsta = 'AB' where pvcod = 500", ""},
        {"the invoicing of an assembled order", "MT", 500,
         "select set_config('kv.pvsta_rotina', 'faturamento', true); update pv set pvsta = 'FT' where pvcod = 500", ""},
    };
    // Raw SQL through tdb surfaces errors as std::exception, whose text is searched. AA to AB
    // passes with no routine named, since a save writes AB. MT to FT on loading 500 passes,
    // because faturamento moves from MT and takes loadings, while estorno does not take loadings.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        prepara(QString::fromLatin1(c.de), c.carregamento, "N", 0);
        QString erro;
        try {
            tdb.exec(c.comando);
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
        // *c.erro is false only for the empty text, which marks the cases that must go through.
        if (*c.erro) {
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << erro.toStdString();
            EXPECT_EQ(gravado(), c.de);
        } else {
            EXPECT_EQ(erro, "");
        }
    }
}

// An order is born in a status a save may choose and is deleted only from
// one: whatever the writer, outside a data load the database refuses an
// order inserted invoiced or in separation, and an invoiced or excluded
// order deleted.
TEST_F(MudancaStatus, TheDatabaseRefusesAnOrderBornOrDeletedInAStatusNoSaveWrites)
{
    const struct {
        const char *caso, *de, *comando;
        const char *erro;  // "" when it goes through
    } casos[] = {
        {"an order born invoiced", "AA", "insert into pv (pvempparcod, pvcod, pvsta) values (10, 600, 'FT')",
         "Pedido 600: um pedido não nasce na situação FT."},
        {"an order born in separation", "AA", "insert into pv (pvempparcod, pvcod, pvsta) values (10, 600, 'MP')",
         "Pedido 600: um pedido não nasce na situação MP."},
        {"an order born approved", "AA", "insert into pv (pvempparcod, pvcod, pvsta) values (10, 600, 'AA')", ""},
        {"an order born a quote", "AA", "insert into pv (pvempparcod, pvcod, pvsta) values (10, 600, 'AP')", ""},
        {"an invoiced order deleted", "FT", "delete from pv where pvcod = 500",
         "Pedido 500: um pedido na situação FT não é apagado."},
        {"an excluded order deleted", "EX", "delete from pv where pvcod = 500",
         "Pedido 500: um pedido na situação EX não é apagado."},
        {"an order at the cash desk deleted", "CX", "delete from pv where pvcod = 500",
         "Pedido 500: um pedido na situação CX não é apagado."},
        {"a quote deleted", "AP", "delete from pv where pvcod = 500", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        prepara(QString::fromLatin1(c.de), 0, "N", 0);
        QString erro;
        // The program's own connection: no data load.
        try {
            ExecutaSQL(QString::fromLatin1(c.comando));
        } catch (const kv::BaseException &e) {
            // message() carries the database's refusal text.
            erro = e.message();
        }
        if (*c.erro) {
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << erro.toStdString();
            // A refused insert leaves no order 600, and a refused delete leaves 500 in its
            // prepared status.
            EXPECT_EQ(tdb.scalar("select count(*) from pv where pvcod = 600"), "0");
            EXPECT_EQ(gravado(), c.de);
        } else {
            EXPECT_EQ(erro, "");
        }
        // The order put back as the fixture had it, by a data load.
        if (tdb.scalar("select count(*) from pv where pvcod = 500") == QLatin1String("0"))
            tdb.exec("insert into pv (pvempparcod, pvcod, pvsta) values (10, 500, 'AA')");
        // An order 600 left by a passing insert is removed, so the next insert can reuse its code.
        tdb.exec("delete from pv where pvcod = 600");
    }
}

} // namespace
