// Reversing payable write-offs: the status restored from the history, the
// paying movement cancelled unless the document returns to 'AN', a grouped
// write-off's movement untouched, the loop stopping at a closed register,
// and two workstations reversing one document.

#include "finance/payables/EstornoBaixaPagar.h"

#include "finance/tests/ApoioPagar.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kEstacao(QDate(2026, 3, 25), QTime(9, 30));

struct EstornoBaixaPagar : ::testing::Test, kv::test::BancoPagar {
    // Payable `codigo` written off on `dia` with the history given before
    // its 'BA' row, paid by movement `codigo` on register 1 (none when
    // `movimento` is false; with `agrupado` the movement names no document).
    void Baixado(int codigo, const char *historico, const char *dia, bool movimento = true,
                 bool agrupado = false) const
    {
        tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docsta, docdbai, "
                                "docdpag, docjurosb, docdescb) values (10, %1, 'CPF', 30, 80, 'BA', '%2 10:00', '%2', "
                                "3, 1)")
                     .arg(codigo)
                     .arg(QLatin1String(dia)));
        int hora = 0;
        for (const QString &s : QString::fromLatin1(historico).split(u' ', Qt::SkipEmptyParts))
            tdb.exec(QStringLiteral("insert into docs values (10, %1, '%2', '2026-03-01 0%3:00', 101)")
                         .arg(codigo)
                         .arg(s)
                         .arg(++hora));
        tdb.exec(QStringLiteral("insert into docs values (10, %1, 'BA', '%2 10:00', 101)").arg(codigo).arg(QLatin1String(dia)));
        if (movimento)
            Movimento(codigo, 1, "BP", 2, "80", dia, 10, agrupado ? 0 : codigo);
    }

    // "doc status dbai descb | movement status reversal-rows".
    QString Estado(int codigo) const
    {
        return noBanco(QStringLiteral("select docsta || ' ' || coalesce(docdbai::text, '-') || ' ' || docdescb || ' ' "
                                      "|| docjurosb || ' | ' || coalesce((select cxmvsta || ' ' || (select count(*) "
                                      "from cxmvs where cxmvscxmvcod = cxmvcod and cxmvsobs = 'Movimento referente a "
                                      "Estorno no Caixa.' and cxmvscxmvsta = 'X' and cxmvsdhf is not null) from cxmv "
                                      "where cxmvcod = %1), '-') from doc where doccod = %1")
                           .arg(codigo));
    }
};

TEST_F(EstornoBaixaPagar, TheHistoryDecidesTheRestoredStatusAndWhetherTheMovementIsCancelled)
{
    struct Caso {
        const char *historico;
        bool movimento, agrupado;
        const char *estado;
    };
    const Caso casos[] = {
        {"LA", true, false, "LA - 0 0 | X 1"},
        {"LA AN", true, false, "AN - 0 0 | B 0"},
        {"", true, false, "LA - 0 0 | X 1"},
        {"LA", true, true, "LA - 0 0 | B 0"},
        {"LA", false, false, "LA - 0 0 | -"},
    };
    int codigo = 900;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.historico);
        ++codigo;
        Baixado(codigo, c.historico, "2026-03-15", c.movimento, c.agrupado);
        kv::EstornaBaixaPagar(codigo, 10, kEstacao);
        EXPECT_EQ(Estado(codigo), QLatin1String(c.estado));
        EXPECT_EQ(noBanco(QStringLiteral("select docsdocsta from docs where docsdoccod = %1 order by docsd desc limit 1")
                              .arg(codigo)),
                  QString::fromLatin1(c.estado).left(2));
    }
    // A cancelled movement keeps no open 'B' status row beside its 'X'.
    EXPECT_EQ(noBanco("select count(*) from cxmvs join cxmv on cxmvcod = cxmvscxmvcod where cxmvsta = 'X' and "
                      "cxmvsdhf is null"),
              "0");
}

TEST_F(EstornoBaixaPagar, ARegisterClosedOnTheWriteOffDayStopsTheLoopAtThatDocument)
{
    // Register 1 is then closed up to 12/03: a write-off counted on 13/03
    // passes, one on 12/03 is refused, whenever the batch ran.
    Baixado(901, "LA", "2026-03-13");
    Baixado(902, "LA", "2026-03-12");
    Baixado(903, "LA", "2026-03-14");
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 1, '2026-03-12')");
    std::vector<int> estornados;
    const QString erro = recusa([&] {
        kv::EstornaBaixasPagar({{901, 10}, {902, 10}, {903, 10}}, kEstacao,
                               [&](int d) { estornados.push_back(d); });
    });
    EXPECT_EQ(erro, "A baixa do documento: 902  não pode ser estornada, o caixa deste movimento já está fechado.");
    EXPECT_EQ(estornados, std::vector<int>{901});
    EXPECT_EQ(Estado(901), "LA - 0 0 | X 1");
    EXPECT_EQ(Estado(902), "BA 2026-03-12 10:00:00 1 3 | B 0");
    EXPECT_EQ(Estado(903), "BA 2026-03-14 10:00:00 1 3 | B 0");
}

TEST_F(EstornoBaixaPagar, TwoWorkstationsReversingOneWriteOffReverseItOnce)
{
    Baixado(901, "LA", "2026-03-15");
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    kv::EstornaBaixaPagar(901, 10, kEstacao);
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    QString erro;
    EnquantoBEspera(estacaoB, [&] { erro = recusa([] { kv::EstornaBaixaPagar(901, 10, kEstacao); }); });
    EXPECT_EQ(erro, "A baixa do documento: 901 já foi estornada.");
    EXPECT_EQ(Estado(901), "LA - 0 0 | X 1");
    EXPECT_EQ(noBanco("select count(*) from docs where docsdoccod = 901 and docsdocsta = 'LA'"), "2");
}

} // namespace
