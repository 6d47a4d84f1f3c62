// What the pricing screen writes: the save of the changed rows (price,
// last entry, supplier cost kinds) row by row, each row whole or not at all;
// the copy of a book onto other books in one transaction; the export of
// every product's rows; the price-table print opened with the filter's books.

#include "ApoioTelaPreco.h"
#include "core/Sessao.h"
#include "core/TFormExportaArq.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/GravacaoPreco.h"
#include "sales/pricing/TFormPreco.h"
#include "sales/pricing/TFormPrecoCopiaLivro.h"
#include "sales/pricing/TFormRelLivroPreco.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Company 1's last entries came from supplier 50 with invoice value 20,
// freight 2 and IPI 1; corn's invoice value is 0. The supplier keeps the
// freight as a percentage and the IPI as a value.
struct GravaTelaPreco : ::testing::Test, kv::test::BancoDeTela {
    GravaTelaPreco()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 77;
        criaTelaPreco(tdb);
        tdb.exec("update est set estforparcodultentr = 50, estvlnfultentr = 20, estvlfreteultentr = 2, "
                 "estvlipiultentr = 1, estaprovcredicms = 'N' where estempparcod = 1");
        tdb.exec("update est set estvlnfultentr = 0 where estprocod = 102");
        tdb.exec("insert into fpe (fpeforparcod, fpeprocod, fpeempparcod, fpefrete, fpefretetipovalor, fpeipi, "
                 "fpeipitipovalor) select 50, procod, 1, 10, 'P', 1, 'V' from pro");
        form = new TFormPreco;
        kv::test::showActive(form);
    }
    ~GravaTelaPreco() override
    {
        delete form;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    struct Mudanca {
        const char *produto;
        int livro;
        const char *campo, *valor;
    };
    void altera(std::initializer_list<Mudanca> mudancas)
    {
        if (!form->Editando())
            form->tbAlterar->Click();
        for (const Mudanca &m : mudancas) {
            ASSERT_TRUE(form->QueryPro.Locate("prodes", m.produto));
            ASSERT_TRUE(form->QueryPreco.Locate("lpcod", m.livro));
            form->QueryPreco.Edit();
            form->QueryPreco.FieldByName(m.campo)->SetAsString(m.valor);
            form->QueryPreco.Post();
        }
    }
    void grava()
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->tbGravar->Click();
    }
    QString preco(int livro, int produto, const char *colunas)
    {
        return tdb.scalar(QStringLiteral("select concat_ws('|', %1) from preco where precolpcod = %2 and "
                                         "precoprocod = %3")
                              .arg(QString::fromUtf8(colunas))
                              .arg(livro)
                              .arg(produto));
    }
    // "product/book" of every row still marked, in the lists' order.
    QStringList marcadas()
    {
        QStringList r;
        const int volta = form->QueryPro.RecNo();
        for (form->QueryPro.First(); !form->QueryPro.Eof(); form->QueryPro.Next())
            for (form->QueryPreco.First(); !form->QueryPreco.Eof(); form->QueryPreco.Next())
                if (form->QueryPreco.FieldByName("atualizado")->AsString() == "N")
                    r << form->QueryPreco.FieldByName("procod")->AsString() + '/'
                             + form->QueryPreco.FieldByName("lpcod")->AsString();
        form->QueryPro.SetRecNo(volta);
        return r;
    }

    TFormPreco *form = nullptr;
};

TEST_F(GravaTelaPreco, ChangedRowsAreWrittenAsTheRulesSay)
{
    tdb.exec("insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precodesc) values "
             "(11, 101, 'S', 6, 1)");
    // Rice keeps its own fixed expense in book 10.
    tdb.exec("update preco set precopercdespfixa = 5 where precolpcod = 10");
    form->bbSel->Click();
    // What the rows are saved over: the last entry moved since the selection.
    tdb.exec("update est set estcustoreal = 99 where estempparcod = 1");
    tdb.exec("update fpe set fpefrete = 99");
    altera({
        {"ARROZ", 10, "precovlvendafuturo", "11,004"}, // beyond two decimals
        {"FEIJAO", 10, "precodesc", "2,6"},            // a new row
        {"FEIJAO", 10, "precoaum", "1,25"},
        {"FEIJAO", 11, "precodesc", "1,75"},           // a stored row following the company
        {"MILHO", 10, "precovlvendaatual", "7"},       // no invoice value
        {"MILHO", 11, "precopercdespfixa", "7,5"},     // a new row with its own fixed expense
    });
    EXPECT_EQ(marcadas(), (QStringList{"100/10", "101/10", "101/11", "102/10", "102/11"}));
    grava();
    EXPECT_FALSE(form->Editando());
    EXPECT_TRUE(marcadas().isEmpty());
    EXPECT_EQ(form->QueryPro.FieldByName("prodes")->AsString(), "MILHO");

    // Equal at two decimals: the price row is not written. A price change
    // leaves the last entry and the supplier's costs as the entry left them.
    EXPECT_EQ(preco(10, 100, "precovlvendafuturo, coalesce(acao, 'NULL'), coalesce(precoaltusuparcod, 0)"),
              "11|NULL|0");
    EXPECT_EQ(tdb.scalar("select estcustoreal from est where estprocod = 100 and estempparcod = 1"), "99");
    EXPECT_EQ(tdb.scalar("select fpefrete || fpefretetipovalor from fpe where fpeprocod = 100"), "99P");
    // New: the discount and increase as typed, the fixed expense left to the
    // company while it shows the company's.
    EXPECT_EQ(preco(10, 101, "precodisp, precodesc, precoaum, coalesce(precopercdespfixa::text, 'NULL'), acao, "
                             "precocadusuparcod"),
              QString::fromUtf8("N|2.6|1.25|NULL|INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO|77"));
    EXPECT_EQ(preco(11, 102, "precopercdespfixa"), "7.5");
    // Stored, following the company: the company's fixed expense is now the
    // row's own.
    EXPECT_EQ(preco(11, 101, "precodisp, precodesc, precopercdespfixa, acao, precoaltusuparcod, precovlvendaatual"),
              QString::fromUtf8("S|1.75|5|ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO|77|6"));
    EXPECT_EQ(tdb.scalar("select concat_ws('|', fpefrete, fpefretetipovalor, fpeipi, fpeipitipovalor) from fpe "
                         "where fpeprocod = 101"),
              "99|P|1|V");
    EXPECT_EQ(preco(10, 102, "precovlvendaatual"), "7");
    EXPECT_EQ(tdb.scalar("select estcustoreal from est where estprocod = 102 and estempparcod = 1"), "99");
    EXPECT_EQ(tdb.scalar("select fpefrete from fpe where fpeprocod = 102"), "99");
}

TEST_F(GravaTelaPreco, SeveralBooksOfOneProductWriteTheLastEntryInListOrder)
{
    form->bbSel->Click();
    altera({{"FEIJAO", 11, "estcustoreal", "8"}, {"FEIJAO", 10, "estcustoreal", "6"}});
    grava();
    // Own book first, then the linked one: the linked book's figures stay.
    EXPECT_EQ(tdb.scalar("select estcustoreal from est where estprocod = 101 and estempparcod = 1"), "8");
}

TEST_F(GravaTelaPreco, ALastEntryChangedOnScreenIsWrittenOnlyOverWhatWasLoaded)
{
    form->bbSel->Click();
    // A goods entry of beans is posted after the selection.
    tdb.exec("update est set estcustoreal = 99 where estprocod = 101 and estempparcod = 1");
    altera({{"ARROZ", 10, "estvlfreteultentr", "3"},
            {"FEIJAO", 10, "estcustoreal", "6"},
            {"MILHO", 10, "precovlvendaatual", "7"}});
    {
        kv::ModalScript script;
        script.press("&Sim");
        try {
            form->tbGravar->Click();
            ADD_FAILURE() << "the beans' last entry was written over the goods entry";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("produto 101 mudaram na empresa 1")) << e.what();
        }
    }
    // Rice's record still held what was loaded: its freight and the
    // supplier's freight as a % of the invoice value.
    EXPECT_EQ(tdb.scalar("select estvlfreteultentr from est where estprocod = 100 and estempparcod = 1"), "3");
    EXPECT_EQ(tdb.scalar("select fpefrete || fpefretetipovalor from fpe where fpeprocod = 100"), "15P");
    EXPECT_EQ(tdb.scalar("select estcustoreal from est where estprocod = 101 and estempparcod = 1"), "99");
    EXPECT_EQ(tdb.scalar("select fpefrete from fpe where fpeprocod = 101"), "10");
    EXPECT_EQ(marcadas(), (QStringList{"101/10", "102/10"}));
    EXPECT_TRUE(form->Editando());
}

TEST_F(GravaTelaPreco, OnlyTheValuesTheUserChangedGoOverTheStoredRow)
{
    tdb.exec("insert into preco (precolpcod, precoprocod, precodisp, precovlvendafuturo, precovlvendaatual, "
             "precodesc, precopercdespfixa) values (11, 101, 'S', 10, 10, 0, 4)");
    form->bbSel->Click();
    // Meanwhile the goods entry suggests a future price and another
    // screen gives the row its own fixed expense.
    tdb.exec("update preco set precovlvendafuturo = 12, precopercdespfixa = 6 where precolpcod = 11 "
             "and precoprocod = 101");
    altera({{"FEIJAO", 11, "precodesc", "1,5"}});
    grava();
    EXPECT_EQ(preco(11, 101, "precodesc, precovlvendafuturo, precovlvendaatual, precopercdespfixa, acao"),
              QString::fromUtf8("1.5|12|10|6|ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO"));
}

TEST_F(GravaTelaPreco, AGoodsEntryCommittedWhileTheSaveWaitsIsNotWrittenOver)
{
    form->bbSel->Click();
    TDatabase entrada;
    entrada.SetConnectionString(tdb.conninfo());
    entrada.Open();
    entrada.StartTransaction();
    entrada.Execute("update est set estcustoreal = 50 where estprocod = 100 and estempparcod = 1");
    altera({{"ARROZ", 10, "estcustoreal", "6"}});
    std::thread terminaEntrada([&] {
        kv::test::waitForLockWaiter(tdb);
        entrada.Commit();
    });
    {
        kv::ModalScript script;
        script.press("&Sim");
        EXPECT_ANY_THROW(form->tbGravar->Click());
    }
    terminaEntrada.join();
    EXPECT_EQ(tdb.scalar("select estcustoreal from est where estprocod = 100 and estempparcod = 1"), "50");
    EXPECT_EQ(marcadas(), (QStringList{"100/10"}));
}

TEST_F(GravaTelaPreco, AFailingRowIsNotHalfWrittenAndItAndTheRestStayMarked)
{
    tdb.exec("create function t_falha() returns trigger language plpgsql as $$ begin "
             "if new.estprocod = 101 then raise exception 'falha injetada'; end if; return new; end $$");
    tdb.exec("create trigger t_falha before update on est for each row execute function t_falha()");
    form->bbSel->Click();
    altera({{"ARROZ", 10, "precodesc", "1"},
            {"FEIJAO", 10, "precodesc", "2"},
            {"FEIJAO", 10, "estcustoreal", "5"},
            {"MILHO", 10, "precodesc", "3"}});
    {
        kv::ModalScript script;
        script.press("&Sim");
        EXPECT_ANY_THROW(form->tbGravar->Click());
    }
    EXPECT_EQ(preco(10, 100, "precodesc"), "1");
    // The failing row's price was written before its last entry failed: gone.
    EXPECT_EQ(preco(10, 101, "count(*)"), "0");
    EXPECT_EQ(preco(10, 102, "count(*)"), "0");
    EXPECT_EQ(marcadas(), (QStringList{"101/10", "102/10"}));
    EXPECT_EQ(form->lbPro->Caption(), "33 %  - Produto: 101 -  Livro: 10 BASE");
    EXPECT_FALSE(form->PanelProgress->isVisible());
    // Still in edit mode, so the next save completes it.
    EXPECT_TRUE(form->Editando());

    tdb.exec("drop trigger t_falha on est");
    grava();
    EXPECT_TRUE(marcadas().isEmpty());
    EXPECT_EQ(preco(10, 101, "precodesc"), "2");
    EXPECT_EQ(preco(10, 102, "precodesc"), "3");
}

// Closed with "Sim" to "Deseja salvar alterações antes de sair?" while the
// save is not confirmed or a row fails: the screen stays open in edit with the rows left still marked; once
// the fault is gone the same close writes them and closes.
TEST_F(GravaTelaPreco, ClosingWithYesWhileARowFailsKeepsTheScreenInEdit)
{
    tdb.exec("create function t_falha() returns trigger language plpgsql as $$ begin "
             "if new.estprocod = 101 then raise exception 'falha injetada'; end if; return new; end $$");
    tdb.exec("create trigger t_falha before update on est for each row execute function t_falha()");
    form->bbSel->Click();
    altera({{"ARROZ", 10, "precodesc", "1"},
            {"FEIJAO", 10, "precodesc", "2"},
            {"FEIJAO", 10, "estcustoreal", "5"},
            {"MILHO", 10, "precodesc", "3"}});
    QPointer<TFormPreco> janela(form);
    {
        // "Sim" to the save, then "Não" to its confirmation: nothing saved,
        // nothing closed.
        kv::ModalScript script;
        script.press("&Sim").press("&Não");
        kv::guarded(form, [this] { form->Close(); });
        EXPECT_EQ(script.shown().size(), 2u);
    }
    ASSERT_TRUE(janela);
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Editando());
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim");
        kv::guarded(form, [this] { form->Close(); });
        // The save's question and its confirmation; the failure goes to the
        // application's handler.
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.contains("Tem certeza que deseja gravar essa precificação?"));
    }
    ASSERT_TRUE(janela);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Editando());
    EXPECT_EQ(marcadas(), (QStringList{"101/10", "102/10"}));

    tdb.exec("drop trigger t_falha on est");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim");
        kv::guarded(form, [this] { form->Close(); });
    }
    EXPECT_EQ(preco(10, 102, "precodesc"), "3");
    EXPECT_TRUE(!janela || !form->isVisible());
    if (!janela)
        form = nullptr;
}

TEST_F(GravaTelaPreco, TwoWorkstationsSavingTheSameNewRowEndAsOneAfterTheOther)
{
    // Workstation B inserts the beans' price in book 10 and has not
    // committed when A saves the same row.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute("insert into preco (precolpcod, precoprocod, precodisp, precovlvendafuturo, acao) "
                     "values (10, 101, 'S', 9, 'INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO')");
    form->bbSel->Click();
    altera({{"FEIJAO", 10, "precovlvendafuturo", "12,345"}});
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    grava();
    terminaB.join();
    EXPECT_EQ(preco(10, 101, "count(*)"), "1");
    // A's future price over B's row; B's availability, which A did not
    // touch, stays.
    EXPECT_EQ(preco(10, 101, "precovlvendafuturo, precodisp, acao"),
              QString::fromUtf8("12.345|S|ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO"));
    EXPECT_TRUE(marcadas().isEmpty());
}

// Book 10 prices rice and beans; the targets 11, 12 and 30 hold older rows,
// corn has a row in book 11 but none in the source book, and soy, outside
// the selection, a row in book 12.
struct CopiaTelaPreco : GravaTelaPreco {
    CopiaTelaPreco()
    {
        tdb.exec("insert into lp (lpcod, lpdes, lpuf, lpempparcod, lplpcod) values (12, 'TERCEIRO', 'SP', 1, 0)");
        tdb.exec("update preco set precoperccom = 3, precomargideal = 20, precodesc = 1.5, precoaum = 2, "
                 "precoperccomercial = 4 where precolpcod = 10");
        tdb.exec("insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precovlvendafuturo) "
                 "values (10, 101, 'N', 7, 8), (11, 100, 'S', 1, 1), (11, 102, 'S', 2, 2), (12, 100, 'S', 3, 3), "
                 "(30, 101, 'S', 4, 4), (12, 104, 'S', 5, 5)");
        form->FrameFormPrecoFiltros1->EditProCod->SetText("VÁRIOS");
        form->FrameFormPrecoFiltros1->EditProDes->SetText("100,101,102");
        form->bbSel->Click();
    }
    QString livros()
    {
        return tdb.scalar("select string_agg(precolpcod || '/' || precoprocod || ':' || precovlvendaatual, ' ' "
                          "order by precolpcod, precoprocod) from preco");
    }
    // Copies book 10 onto the targets through the dialog; the text of the
    // message that follows.
    QString copia(QList<int> alvos)
    {
        kv::ModalScript script;
        script.with<TFormPrecoCopiaLivro>([alvos](TFormPrecoCopiaLivro &d) {
            EXPECT_EQ(d.lbQtdeProd->Caption(), "Aplicar ao(s) 3 selecionado(s)");
            d.EditLPCod->SetText("10");
            d.EditLPDes->SetText("BASE");
            d.AbreLivrosAlvo(10);
            for (d.QueryLP.First(); !d.QueryLP.Eof(); d.QueryLP.Next())
                if (alvos.contains(d.QueryLP.FieldByName("lpcod")->AsInteger()))
                    d.MarcaLivro();
            d.bbCopiar->Click();
        });
        script.press("&Sim").press("&OK");
        form->bbCopiarLivro->Click();
        EXPECT_EQ(script.remaining(), 0);
        return script.last().text.section('\n', 1);
    }
};

TEST_F(CopiaTelaPreco, CopyReplacesTheTargetsRowsOfTheListedProductsInOneTransaction)
{
    EXPECT_EQ(copia({11, 12, 30}), "Livro Copiado com Sucesso.");
    // Corn loses its row in book 11 (none in the source); soy keeps its own.
    EXPECT_EQ(livros(), "10/100:10 10/101:7 11/100:10 11/101:7 12/100:10 12/101:7 12/104:5 30/100:10 30/101:7");
    EXPECT_EQ(preco(12, 100, "precocadusuparcod, acao, precodisp, precoperccom, precomargideal, precovlvendafuturo, "
                             "precodesc, precoaum, coalesce(precoperccomercial, -1), coalesce(precoaltusuparcod, -1)"),
              QString::fromUtf8("77|PRECIFICAÇÃO - CÓPIA DE LIVRO|S|3|20|11|1.5|2|-1|-1"));
    EXPECT_EQ(preco(12, 100, "(precocadhorario is not null)::text"), "true");
    // The lists are selected again.
    EXPECT_FALSE(form->Editando());
}

TEST_F(CopiaTelaPreco, AnErrorInTheLastInsertLeavesEveryTargetAsItWas)
{
    const QString antes = livros();
    tdb.exec("create function t_falha() returns trigger language plpgsql as $$ begin "
             "if new.precolpcod = 30 and new.precoprocod = 101 then raise exception 'falha injetada'; end if; "
             "return new; end $$");
    tdb.exec("create trigger t_falha before insert on preco for each row execute function t_falha()");
    EXPECT_TRUE(copia({11, 12, 30}).contains("falha injetada"));
    EXPECT_EQ(livros(), antes);
}

TEST_F(CopiaTelaPreco, NoTargetWritesNothing)
{
    const QString antes = livros();
    kv::CopiaLivroPreco(form, 10, {0}, form->Selecao().produtos);
    EXPECT_EQ(livros(), antes);
}

TEST_F(CopiaTelaPreco, TwoCopiesOntoTheSameBooksEndAsOneAfterTheOther)
{
    // Workstation B copies onto book 11 and has not committed when A does
    // the same: A waits, then replaces what B wrote.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute("select lpcod from lp where lpcod = any('{11}') order by lpcod for update");
    estacaoB.Execute("delete from preco where precolpcod = 11 and precoprocod in (100, 101, 102)");
    estacaoB.Execute("insert into preco (precolpcod, precoprocod, precovlvendaatual, acao) values "
                     "(11, 100, 42, 'PRECIFICAÇÃO - CÓPIA DE LIVRO'), (11, 101, 43, 'PRECIFICAÇÃO - CÓPIA DE LIVRO')");
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    kv::CopiaLivroPreco(form, 10, {11}, form->Selecao().produtos);
    terminaB.join();
    EXPECT_EQ(tdb.scalar("select string_agg(precoprocod || ':' || precovlvendaatual, ' ' order by precoprocod) "
                         "from preco where precolpcod = 11"),
              "100:10 101:7");
}

TEST_F(GravaTelaPreco, ExportWritesEveryProductsRows)
{
    {
        kv::ModalScript script;
        script.press("&OK");
        form->ToolButton1->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Não há nada a ser exportado");
    }
    form->FrameFormPrecoFiltros1->EditProCod->SetText("VÁRIOS");
    form->FrameFormPrecoFiltros1->EditProDes->SetText("100,101");
    form->bbSel->Click();
    QTemporaryDir casa;
    const QByteArray casaAntiga = qgetenv("HOME"), configAntiga = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", casa.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    QDir(casa.path()).mkpath(QStringLiteral("Desktop"));
    {
        kv::ModalScript script;
        script.with<TFormExportaArq>([](TFormExportaArq &d) {
            d.RadioGroup1->SetItemIndex(1);
            d.bbSelAb->Click();
        });
        script.press("&OK");
        form->ToolButton1->Click();
        EXPECT_EQ(script.remaining(), 0);
    }
    qputenv("HOME", casaAntiga);
    if (!configAntiga.isEmpty())
        qputenv("XDG_CONFIG_HOME", configAntiga);
    // The screen shows the current product's rows again.
    EXPECT_EQ(form->QueryPreco.RecordCount(), 3);

    const QStringList arquivos = QDir(casa.path() + "/Desktop").entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^Listagem de Produtos \d\d-\d\d-\d{4} \d{6}\.txt$)")
                    .match(arquivos[0])
                    .hasMatch())
        << arquivos[0].toStdString();
    QFile gerado(casa.path() + "/Desktop/" + arquivos[0]);
    ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
    QFile esperado(kv::test::sourceDir() + "/sales/tests/fixtures/ListagemProdutos.txt");
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    EXPECT_EQ(gerado.readAll(), esperado.readAll());
}

TEST_F(GravaTelaPreco, PrintOpensThePriceTableWithTheFiltersBooks)
{
    const struct {
        const char *codigo, *descricao, *livro, *descricaoLivro;
    } casos[] = {
        {"VÁRIOS", "10,11", "VÁRIOS", "10,11"},
        {"10", "BASE", "10", ""},
        {"", "", "", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        form->FrameFormPrecoFiltros1->EditLPCod->SetText(c.codigo);
        form->FrameFormPrecoFiltros1->EditLPDes->SetText(c.descricao);
        form->tbImprimir->Click();
        ASSERT_TRUE(FormRelLivroPreco);
        EXPECT_EQ(FormRelLivroPreco->Livro.codigo->Text(), c.livro);
        EXPECT_EQ(FormRelLivroPreco->Livro.descricao->Text(), c.descricaoLivro);
        // Already open: brought to the front, nothing else.
        form->FrameFormPrecoFiltros1->EditLPCod->SetText("30");
        form->tbImprimir->Click();
        EXPECT_EQ(FormRelLivroPreco->Livro.codigo->Text(), c.livro);
        delete FormRelLivroPreco;
        EXPECT_FALSE(FormRelLivroPreco);
    }
}

} // namespace
