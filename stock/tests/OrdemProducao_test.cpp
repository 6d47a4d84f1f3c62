#include "stock/OrdemProducao.h"

#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

using kv::test::dec;
using kv::test::recusa;

struct OrdensProducao : ::testing::Test, kv::test::BancoProducao {
    kv::OrdemProducao o;

    OrdensProducao() { o.Mostra(0); }

    // The product loaded on the include tab and included with its runs.
    void inclui(int produto, const char *execucoes, const char *atendida = "0")
    {
        const kv::FigurasProduto f = o.CarregaProduto(produto, produto * 10 + 1);
        kv::ItemDigitado item;
        item.produto = produto;
        item.descricao = QStringLiteral("PRODUTO %1").arg(produto);
        item.acabado = f.acabado;
        item.quantidade = dec(execucoes);
        item.atendida = dec(atendida);
        o.IncluiItem(item);
    }
    // A new order of a basket of 10 runs and a kit of 4, saved.
    int novaOrdem(const QString &observacao = QStringLiteral("ENTREGAR CEDO"))
    {
        o.Novo();
        inclui(800, "10");
        inclui(900, "4");
        o.Grava(observacao);
        return o.Ordem();
    }
    QString reservas() const
    {
        return estoque(100) + "/" + estoque(200) + "/" + estoque(300);
    }
    QString linhas(const char *sql, int ordem) const { return noBanco(QString::fromLatin1(sql).arg(ordem)); }
    QString itensCusto(int ordem) const
    {
        return linhas("select string_agg(concat_ws(':', opiicpopiprocod, opiicpicpcod, opiicpicpv), ',' order by "
                      "opiicpopiprocod) from opiicp where opiicpopiopcod = %1",
                      ordem);
    }
    QString sequencia() const { return noBanco("select last_value || '/' || is_called from op_opcod_seq"); }
    // The raw material's row of the list: needed / available.
    QString figuras(int materiaPrima)
    {
        if (!o.QueryProMP.Locate("prompmpcod", materiaPrima))
            return QStringLiteral("-");
        return o.QueryProMP.FieldByName("qtdeFin")->AsDecimal().toString() + "/"
               + o.QueryProMP.FieldByName("qtdedisp")->AsDecimal().toString();
    }
};

TEST_F(OrdensProducao, ANewOrderIsSavedWithItsItemsRawMaterialsCostItemsReservationAndNotice)
{
    const int ordem = novaOrdem();
    ASSERT_GT(ordem, 0);
    EXPECT_EQ(sequencia(), QString::number(ordem) + "/true");
    EXPECT_EQ(linhas("select concat_ws('|', opempparcod, opsta, opcadusuparcod, opacao, opobs) from op where opcod = %1",
                     ordem),
              QStringLiteral("10|AA|55|TELA DE ORDEM DE PRODUÇÃO - INSERÇÃO DE ORDEM|ENTREGAR CEDO"));
    // Costs of one run: the raw materials at purchase and real cost, plus
    // the product's cost items.
    EXPECT_EQ(linhas("select string_agg(concat_ws('|', opiprocod, opiqtde, opiqtdeate, opiproacabqtde, opicustocompra, "
                     "opicustomediocompra, opicustoreal, opicustomedioreal), ',' order by opiprocod) from opi where "
                     "opiopcod = %1",
                     ordem),
              "800|10|0|1|8.5|8.5|9.75|9.75,900|4|0|6|5.25|5.25|5.95|5.95");
    EXPECT_EQ(linhas("select string_agg(concat_ws('|', opimpopiprocod, opimpprocod, opimpqtde, opimpreprocesso, "
                     "opimpcustocompra, opimpcustoreal), ',' order by opimpopiprocod, opimpprocod) from opimp where "
                     "opimpopiopcod = %1",
                     ordem),
              "800|100|2|S|4|5,800|200|1|S|1.5|1.75,900|100|1|S|2|2.5,900|300|0.5|S|2|2.2");
    EXPECT_EQ(itensCusto(ordem), "800:1:3,900:2:1.25");
    // 2 x 10 + 1 x 4 of rice, 1 x 10 of beans, 0,5 x 4 of oil.
    EXPECT_EQ(reservas(), "24.00/10.00/2.00");
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', mens_de, mens_assunto, mens_texto1, mens_texto2, mens_texto3, "
                      "menspara_para), ',') from mensagem join mens_para on menspara_mens_cod = mens_cod"),
              QStringLiteral("55|Ordem de Produção|Existe uma nova Ordem de Produção.|Aguardando a impressão do mapa de "
                             "separação:Ordem Numero %1|\"ENTREGAR CEDO\"|66")
                  .arg(ordem));
    // Shown again as stored, the lists emptied.
    EXPECT_FALSE(o.Editando());
    EXPECT_EQ(o.QuantidadeItens(), 2);
    EXPECT_EQ(o.Observacao, "ENTREGAR CEDO");
}

// The notice goes to every user with a rights row for the production
// entry but the author, and is not stored when there is nobody to tell.
TEST_F(OrdensProducao, TheNoticeGoesToTheUsersOfTheProductionEntryButTheAuthor)
{
    struct Caso {
        const char *mudanca, *destinatarios;
    } casos[] = {{"", "66"},
                 {"insert into priv values ('caio', 'N', 'N', 'N', 'formnfep')", "66,77"},
                 {"delete from priv where privmenuform = 'formnfep' and privusulogin <> 'ana'", ""}};
    for (const Caso &c : casos) {
        tdb.exec("delete from mens_para; delete from mensagem");
        if (*c.mudanca)
            tdb.exec(QString::fromLatin1(c.mudanca));
        novaOrdem();
        EXPECT_EQ(noBanco("select coalesce(string_agg(menspara_para::text, ',' order by menspara_para), '') from "
                          "mens_para"),
                  c.destinatarios);
        EXPECT_EQ(noBanco("select count(*) from mensagem"), *c.destinatarios ? "1" : "0");
    }
}

TEST_F(OrdensProducao, AnOrderWithoutItemsIsRefusedAndDrawsNoNumber)
{
    const QString antes = sequencia();
    o.Novo();
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_THROW(o.Grava(QString()), EAbort);
    EXPECT_EQ(corpo(script.last()), QStringLiteral("Uma Ordem de Produção deve ter ao menos um Item lançado."));
    EXPECT_EQ(script.last().flags, 8);
    EXPECT_EQ(sequencia(), antes);
    EXPECT_EQ(noBanco("select count(*) from op"), "0");
    EXPECT_TRUE(o.Editando());
}

// Items that stay keep their cost items as stored; a removed item's go,
// a new item's come.
TEST_F(OrdensProducao, AlteringAnOrderMovesOnlyTheCostItemsOfRemovedAndNewItems)
{
    const int ordem = novaOrdem();
    tdb.exec("update opiicp set opiicpicpv = 3.5 where opiicpopiprocod = 800");
    o.Altera();
    o.ExcluiItem(900);
    inclui(700, "5");
    o.Grava(QStringLiteral("ALTERADA"));

    EXPECT_EQ(itensCusto(ordem), "700:1:0.75,800:1:3.5");
    EXPECT_EQ(linhas("select string_agg(opiprocod || '=' || opicustocompra, ',' order by opiprocod) from opi where "
                     "opiopcod = %1",
                     ordem),
              "700=2.25,800=8.5");
    EXPECT_EQ(linhas("select string_agg(distinct opimpopiprocod::text, ',' order by opimpopiprocod::text) from opimp where "
                     "opimpopiopcod = %1", ordem),
              "700,800");
    EXPECT_EQ(linhas("select concat_ws('|', opsta, opacao, opaltusuparcod, opalthorario is not null, opobs) from op "
                     "where opcod = %1",
                     ordem),
              QStringLiteral("AA|TELA DE ORDEM DE PRODUÇÃO - ALTERAÇÃO DE ORDEM|55|t|ALTERADA"));
    EXPECT_EQ(reservas(), "20.00/15.00/0.00");
    // Only a new order is announced.
    EXPECT_EQ(noBanco("select count(*) from mensagem"), "1");
}

TEST_F(OrdensProducao, AFailureBeforeTheCommitLeavesNothingAndKeepsTheOrderForAnotherSave)
{
    tdb.exec("create function f_falha_teste() returns trigger language plpgsql as $$ begin raise exception "
             "'falha injetada'; end $$;"
             "create trigger t_falha_teste before insert on mensagem for each row execute function f_falha_teste()");
    o.Novo();
    inclui(800, "10");
    inclui(900, "4");
    EXPECT_TRUE(recusa([&] { o.Grava(QStringLiteral("OBS")); }).contains("falha injetada"));
    const int ordem = o.Ordem();
    for (const char *tabela : {"op", "opi", "opimp", "opiicp", "mensagem", "mens_para"})
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))), "0") << tabela;
    EXPECT_EQ(reservas(), "0.00/0.00/0.00");
    EXPECT_TRUE(o.Editando());
    EXPECT_EQ(o.QuantidadeItens(), 2);

    tdb.exec("drop trigger t_falha_teste on mensagem");
    o.Grava(QStringLiteral("OBS"));
    EXPECT_EQ(o.Ordem(), ordem);
    EXPECT_EQ(noBanco("select string_agg(opcod || ':' || opacao, ',') from op"),
              QString::number(ordem) + QStringLiteral(":TELA DE ORDEM DE PRODUÇÃO - INSERÇÃO DE ORDEM"));
    EXPECT_EQ(noBanco("select count(*) from opi"), "2");
    EXPECT_EQ(noBanco("select count(*) from opiicp"), "2");
    EXPECT_EQ(noBanco("select count(*) from mensagem"), "1");
    EXPECT_EQ(reservas(), "24.00/10.00/2.00");
}

TEST_F(OrdensProducao, DeletionMarksTheOrderDeletedAndReleasesItsReservation)
{
    const int ordem = novaOrdem();
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    EXPECT_TRUE(o.Exclui());
    EXPECT_EQ(corpo(script.shown()[0]), QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"));
    EXPECT_EQ(corpo(script.shown()[1]), QStringLiteral("Ordem de produção excluída com sucesso!"));
    EXPECT_EQ(script.shown()[1].flags, 4);
    EXPECT_EQ(linhas("select opsta || '|' || opacao from op where opcod = %1", ordem),
              QStringLiteral("EX|TELA DE ORDEM DE PRODUÇÃO - EXCLUIR ORDEM"));
    EXPECT_EQ(reservas(), "0.00/0.00/0.00");
    // The rows of the order stay.
    EXPECT_EQ(linhas("select count(*) from opi where opiopcod = %1", ordem), "2");
    EXPECT_EQ(itensCusto(ordem), "800:1:3,900:2:1.25");
}

TEST_F(OrdensProducao, AProducedOrDeletedOrderOrOneWithRunsEnteredIsNotDeleted)
{
    const int ordem = novaOrdem();
    const char *comEntrada = "Esta Ordem de Produção não pode ser excluída pois já tem entrada de produção.\r\n"
                             "Estorne a entrada na tela de Entrada de Produção antes de excluí-la.";
    struct Caso {
        const char *status, *ate, *perda, *mensagem;
    } casos[] = {{"PD", "0", "0", "Esta Ordem de Produção não pode mais ser excluída pois já foi produzida."},
                 {"EX", "0", "0", "Esta Ordem de Produção não pode mais ser excluída pois já está excluída."},
                 // A partial entry, of runs made or lost, keeps the order
                 // open: its entry is reversed first.
                 {"AA", "1", "0", comEntrada},
                 {"SP", "0", "0.5", comEntrada}};
    for (const Caso &c : casos) {
        tdb.exec(QStringLiteral("update op set opsta = '%1', opacao = 'X'; update opi set opiqtdeate = %2, "
                                "opiqtdeperda = %3 where opiprocod = 900")
                     .arg(QLatin1String(c.status), QLatin1String(c.ate), QLatin1String(c.perda)));
        o.Mostra(ordem);
        // No question: the refusal comes first.
        EXPECT_EQ(recusa([&] { o.Exclui(); }), QString::fromUtf8(c.mensagem)) << c.status;
        EXPECT_EQ(recusa([&] { kv::ExcluiOrdemProducao(ordem, 10); }), QString::fromUtf8(c.mensagem)) << c.status;
        EXPECT_EQ(linhas("select opsta || opacao from op where opcod = %1", ordem), QLatin1String(c.status) + "X");
    }
}

TEST_F(OrdensProducao, DeclinedDeletionChangesNothing)
{
    const int ordem = novaOrdem();
    kv::ModalScript script;
    script.press("&Não");
    EXPECT_FALSE(o.Exclui());
    EXPECT_EQ(status(ordem), "AA");
    EXPECT_EQ(reservas(), "24.00/10.00/2.00");
}

TEST_F(OrdensProducao, PrintingHandsThePrintManagerTheOrderAndMarksAnOpenOneAsPrinted)
{
    const int ordem = novaOrdem();
    const QString impressao = QStringLiteral("ORDEM_PRODUCAO|P_OPCOD=%1&P_EMP=10&").arg(ordem);
    EXPECT_TRUE(o.Imprime());
    EXPECT_EQ(impressoes, QStringList{impressao});
    EXPECT_EQ(status(ordem), "SP");
    {
        kv::ModalScript script;
        script.press("&Não");
        EXPECT_FALSE(o.Imprime());
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Essa ordem de produção já foi impressa.\nDeseja imprimir novamente?"));
        EXPECT_EQ(script.last().flags, 16);
    }
    EXPECT_EQ(impressoes.size(), 1);
    {
        kv::ModalScript script;
        script.press("&Sim");
        EXPECT_TRUE(o.Imprime());
    }
    EXPECT_EQ(impressoes.size(), 2);
    EXPECT_EQ(status(ordem), "SP");
    // A produced or deleted order keeps its status.
    for (const char *s : {"PD", "EX"}) {
        tdb.exec(QStringLiteral("update op set opsta = '%1'").arg(QLatin1String(s)));
        EXPECT_TRUE(o.Imprime());
        EXPECT_EQ(status(ordem), QLatin1String(s));
    }
    EXPECT_EQ(impressoes.size(), 4);
}

TEST_F(OrdensProducao, AnOrderWhosePrintIsAbortedStaysOpen)
{
    const int ordem = novaOrdem();
    kv::MostraGerenciadorImpressao = [](const QString &, const QString &) { Abort(); };
    EXPECT_THROW(o.Imprime(), EAbort);
    EXPECT_EQ(status(ordem), "AA");
}

// Two workstations: the order is set to 'PD' on the other one (its row
// locked, not committed) after this one began altering it. The save waits
// for the other one, reads 'PD' and writes nothing.
TEST_F(OrdensProducao, AnOrderProducedOnAnotherWorkstationDuringItsAlterationIsNotSaved)
{
    const int ordem = novaOrdem();
    o.Altera();
    o.ExcluiItem(900);
    auto b = outraEstacao();
    b->StartTransaction();
    executaEm(b.get(), QStringLiteral("update op set opsta = 'PD' where opcod = %1").arg(ordem));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        b->Commit();
    });
    const QString mensagem = recusa([&] { o.Grava(QStringLiteral("ALTERADA")); });
    terminaB.join();
    EXPECT_EQ(mensagem, QStringLiteral("Esta Ordem de Produção já não está mais diponivel para alteração."));
    EXPECT_EQ(linhas("select concat_ws('|', opsta, opacao, opaltusuparcod, opobs) from op where opcod = %1", ordem),
              QStringLiteral("PD|TELA DE ORDEM DE PRODUÇÃO - INSERÇÃO DE ORDEM|ENTREGAR CEDO"));
    EXPECT_EQ(linhas("select count(*) from opi where opiopcod = %1", ordem), "2");
    EXPECT_EQ(itensCusto(ordem), "800:1:3,900:2:1.25");
    EXPECT_TRUE(o.Editando());
}

TEST_F(OrdensProducao, AnOrderAlreadyProducedCannotBePutIntoAlteration)
{
    const int ordem = novaOrdem();
    tdb.exec(QStringLiteral("update op set opsta = 'PD' where opcod = %1").arg(ordem));
    EXPECT_EQ(recusa([&] { o.Altera(); }), QStringLiteral("Esta Ordem de Produção já não está mais diponivel para alteração."));
    EXPECT_FALSE(o.Editando());
}

// Two workstations: the other one, like the production entry, holds the
// company's stock lock and then sets the order to 'PD'. The deletion takes
// the same lock before the order's row, so it waits, then reads 'PD' and
// is refused; taking the row first would leave the two waiting for each
// other.
TEST_F(OrdensProducao, ADeletionWaitsForTheCompanysStockLockBeforeTheOrder)
{
    const int ordem = novaOrdem();
    auto b = outraEstacao();
    b->StartTransaction();
    executaEm(b.get(), QStringLiteral("select f_trava_estoque_empresa(10)"));
    QString erroB;
    std::thread produzB([&] {
        kv::test::waitForLockWaiter(tdb);
        try {
            executaEm(b.get(), QStringLiteral("update op set opsta = 'PD' where opcod = %1").arg(ordem));
            b->Commit();
        } catch (const kv::BaseException &e) {
            erroB = e.message();
            b->Rollback();
        }
    });
    const QString mensagem = recusa([&] { kv::ExcluiOrdemProducao(ordem, 10); });
    produzB.join();
    EXPECT_EQ(erroB, QString());
    EXPECT_EQ(mensagem, QStringLiteral("Esta Ordem de Produção não pode mais ser excluída pois já foi produzida."));
    EXPECT_EQ(status(ordem), "PD");
}

// Two workstations: the other one, like the production entry, holds the
// company's stock lock and enters a first run of the open order. The
// deletion waits for the lock, then finds the run and is refused: deleted,
// the order would leave the run's stock posted with no way to reverse it.
TEST_F(OrdensProducao, ADeletionWaitingForAnEntryOfTheOrderIsRefused)
{
    const int ordem = novaOrdem();
    auto b = outraEstacao();
    b->StartTransaction();
    executaEm(b.get(), QStringLiteral("select f_trava_estoque_empresa(10)"));
    QString erroB;
    std::thread entraB([&] {
        kv::test::waitForLockWaiter(tdb);
        try {
            executaEm(b.get(), QStringLiteral("update opi set opiqtdeate = 1 where opiopcod = %1 and opiprocod = 800")
                                   .arg(ordem));
            b->Commit();
        } catch (const kv::BaseException &e) {
            erroB = e.message();
            b->Rollback();
        }
    });
    const QString mensagem = recusa([&] { kv::ExcluiOrdemProducao(ordem, 10); });
    entraB.join();
    EXPECT_EQ(erroB, QString());
    EXPECT_EQ(mensagem, QString::fromUtf8(kv::OrdemComEntrada));
    EXPECT_EQ(status(ordem), "AA");
    EXPECT_EQ(reservas(), "24.00/10.00/2.00");
}

// Two items of one order share the rice: the second sees the first one's
// consumption taken off; the first, opened again, sees its own given back.
TEST_F(OrdensProducao, TheAvailabilityOfARawMaterialCountsTheOtherItemsOfTheOrder)
{
    o.Novo();
    inclui(800, "10");
    o.CarregaProduto(900, 9001);
    o.DefineExecucoes(dec("1"));
    EXPECT_EQ(figuras(100), "1/80");
    EXPECT_EQ(figuras(300), "0.5/30");
    o.CarregaProduto(800, 8001);
    o.DefineExecucoes(dec("10"));
    EXPECT_EQ(figuras(100), "20/100");
    EXPECT_EQ(figuras(200), "10/50");
}

// An order being altered finds its own reservation in the raw materials'
// free stock: the basket raised from 10 runs to 45 needs 90 of the 100 rice,
// of which the kit's 4 runs keep 4; counted as taken by the order itself,
// the 20 the basket reserved refused the basket its own rice.
TEST_F(OrdensProducao, AnAlteredOrderIsNotRefusedTheRawMaterialItReservesItself)
{
    novaOrdem();
    ASSERT_EQ(reservas(), "24.00/10.00/2.00");
    o.Altera();
    o.CarregaProduto(800, 8001);
    o.DefineExecucoes(dec("49"));
    EXPECT_EQ(figuras(100), "98/96");
    o.DefineExecucoes(dec("45"));
    EXPECT_EQ(figuras(100), "90/96");
    EXPECT_EQ(figuras(200), "45/50");
    inclui(800, "45");
    // The kit, untouched, still counts against the rice.
    o.CarregaProduto(900, 9001);
    o.DefineExecucoes(dec("7"));
    EXPECT_EQ(figuras(100), "7/10");
    o.Grava(QStringLiteral("MAIS CESTAS"));
    EXPECT_EQ(reservas(), "94.00/45.00/2.00");
}

// The refusals of an inclusion, in their order: each one comes although
// the later ones would refuse too, and nothing is written.
TEST_F(OrdensProducao, AnInclusionIsRefusedInTheOrderOfItsChecks)
{
    tdb.exec("insert into op (opcod, opempparcod, opsta) values (7, 10, 'AA');"
             "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (7, 800, 5, 3);"
             "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) values (7, 800, 100, 2);"
             "select f_tratar_reserva(10)");
    o.Mostra(7);
    o.Altera();
    o.CarregaProduto(800, 8001);
    struct Caso {
        int produto;
        const char *acabado, *quantidade, *atendida, *mensagem;
        kv::RecusaItemOrdem::Campo campo;
    } casos[] = {
        {0, "0", "0", "3", "Informe o produto.", kv::RecusaItemOrdem::Produto},
        {800, "0", "0", "3", "A quantidade de produto acabado deve ser maior que zero", kv::RecusaItemOrdem::Nenhum},
        {800, "1", "2", "3",
         "A quantidade informada deve ser maior/igual à quantidade já atendida na entrada de produção!",
         kv::RecusaItemOrdem::Quantidade},
        {800, "1", "0", "0", "A quantidade deve ser maior que zero!", kv::RecusaItemOrdem::Quantidade},
        {800, "1", "60", "3",
         "Não existe Matéria-Prima sufuciente para produzir essa quantidade de produto\r\nMatéria-Prima: ARROZ\r\n"
         " Qtde Disp: 100\r\n Qtde Final:120",
         kv::RecusaItemOrdem::Quantidade},
    };
    for (const Caso &c : casos) {
        kv::ItemDigitado item;
        item.produto = c.produto;
        item.acabado = dec(c.acabado);
        item.quantidade = dec(c.quantidade);
        item.atendida = dec(c.atendida);
        try {
            o.IncluiItem(item);
            ADD_FAILURE() << c.mensagem;
        } catch (const kv::RecusaItemOrdem &r) {
            EXPECT_EQ(r.message(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(r.campo(), c.campo) << c.mensagem;
        }
        EXPECT_EQ(o.QueryOPI.FieldByName("opiqtde")->AsString(), "5");
    }
}

TEST_F(OrdensProducao, AnItemWithProducedRunsIsNotRemoved)
{
    tdb.exec("insert into op (opcod, opempparcod, opsta) values (7, 10, 'SP');"
             "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (7, 800, 5, 2.5);"
             "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) values (7, 800, 100, 2), "
             "(7, 800, 200, 1)");
    o.Mostra(7);
    o.Altera();
    EXPECT_EQ(recusa([&] { o.ExcluiItem(800); }),
              QStringLiteral("Não é possível excluir esse item pois já teve quantidade produzida.\r\nQtde. Atendida: 2,50"));
    EXPECT_EQ(o.QuantidadeItens(), 1);
    o.FiltraItem(800);
    EXPECT_EQ(o.QOpiMp.RecordCount(), 2);
}

TEST_F(OrdensProducao, StockFiguresComeInTheEntryPackaging)
{
    struct Caso {
        const char *multiplicador, *estoque;
    } casos[] = {{"12", "10"}, {"0", "120"}, {"1", "120"}};
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 120), teste_estoque(estempparcod, estprocod, 'estqtderes', 24), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 12) from est where estprocod = 800");
    for (const Caso &c : casos) {
        tdb.exec(QStringLiteral("update uve set uvemult = %1 where uvecod = 8001").arg(QLatin1String(c.multiplicador)));
        const kv::FigurasProduto f = o.CarregaProduto(800, 8001);
        EXPECT_EQ(f.estoque.toString(), QLatin1String(c.estoque)) << c.multiplicador;
        const kv::Decimal mult = dec(c.multiplicador).isZero() ? kv::Decimal(1) : dec(c.multiplicador);
        EXPECT_EQ(f.reservada, kv::Decimal(24).divide(mult, 4, kv::Rounding::HalfEven));
        EXPECT_EQ(f.disponivel, kv::Decimal(84).divide(mult, 4, kv::Rounding::HalfEven));
    }
}

TEST_F(OrdensProducao, TheFinishedQuantityIsTheCompositionsOrOneAndKeepsItsFraction)
{
    tdb.exec("update proacabado set proacabqtde = 2.5 where proacabprocod = 900");
    struct Caso {
        int produto;
        const char *acabado;
    } casos[] = {{700, "1"}, {800, "1"}, {900, "2.5"}};
    for (const Caso &c : casos)
        EXPECT_EQ(o.CarregaProduto(c.produto, c.produto * 10 + 1).acabado.toString(), QLatin1String(c.acabado));
    o.Novo();
    inclui(900, "2");
    o.Grava(QString());
    EXPECT_EQ(noBanco("select opiproacabqtde from opi"), "2.5");
}

// A reprocessing raw material joins the item with the flag 'N', and comes
// back with its quantity and unit cost when the item is opened again.
TEST_F(OrdensProducao, AReprocessingRawMaterialIsStoredAndMergedBack)
{
    o.Novo();
    o.CarregaProduto(700, 7001);
    EXPECT_FALSE(o.NaComposicao(300));
    EXPECT_TRUE(o.NaComposicao(200));
    o.AdicionaReprocesso({300, "OLEO", "O1", "LATA", dec("7"), dec("0.25"), dec("3.2")});
    kv::ItemDigitado item;
    item.produto = 700;
    item.acabado = kv::Decimal(1);
    item.quantidade = dec("4");
    o.IncluiItem(item);
    o.Grava(QString());
    const int ordem = o.Ordem();
    EXPECT_EQ(linhas("select string_agg(concat_ws('|', opimpprocod, opimpqtde, opimpreprocesso, opimpcustocompra), ',' "
                     "order by opimpprocod) from opimp where opimpopiopcod = %1",
                     ordem),
              "200|1|S|1.5,300|0.25|N|0.8");
    // One run of 0,25 oil reserved four times over.
    EXPECT_EQ(estoque(300), "1.00");

    o.Altera();
    o.CarregaProduto(700, 7001);
    ASSERT_TRUE(o.QueryProMP.Locate("prompmpcod", 300));
    EXPECT_EQ(o.QueryProMP.FieldByName("prompmpqtde")->AsString(), "0,25");
    EXPECT_EQ(o.QueryProMP.FieldByName("estcustocompra")->AsDecimal(), dec("3.2"));
    EXPECT_EQ(o.QueryProMP.FieldByName("fazParteDaComposicao")->AsString(), "N");
}

} // namespace
