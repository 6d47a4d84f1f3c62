// The routine dispatcher with its extra tables and custom reports, and the
// handlers of the classic menu it runs.

#include "shell/AbrirRotina.h"

#include "core/RotinasDesktop.h"
#include "shell/ExecutaPrograma.h"
#include "shell/MenuClassico.h"
#include "shell/TabelasDespacho.h"
#include "shell/tests/ApoioPrincipal.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <iterator>

namespace {

using kv::test::BasePrincipalTest;

// Fixture over the main-road base. It writes a data-source file for the sibling programs' command
// lines and replaces process start with a hook that only records the program file name.
class AbrirRotinaTest : public BasePrincipalTest
{
protected:
    AbrirRotinaTest()
    {
        // The data source the sibling programs' command lines are read from.
        QFile ini(pasta.filePath(QStringLiteral("odbc.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[KelvoraDespacho]\nDatabase=kelvora\nServername=servidor\nUID=kelvora\nPassword=segredo\n");
        ini.close();
        // Points ODBC at that file; the destructor unsets it.
        qputenv("ODBCINI", ini.fileName().toUtf8());
        database.AliasName = QStringLiteral("KelvoraDespacho");
        // Captures this, so the destructor clears it before the fixture is gone.
        kv::IniciaProcessoHook = [this](const QString &caminho, const QStringList &) {
            programas << QFileInfo(caminho).fileName();
        };
    }
    ~AbrirRotinaTest() override
    {
        kv::IniciaProcessoHook = nullptr;
        // Cleared too, since a test sets it with a lambda over a local list.
        kv::AbreRelatorioHook = nullptr;
        qunsetenv("ODBCINI");
    }

    QStringList programas;
};

TEST_F(AbrirRotinaTest, KeysAreFoundWhateverTheirCase)
{
    TelaFalsa clientes;
    registraFalsa(QStringLiteral("TFormCli"), clientes);
    // A script with no answers; an empty shown() proves no dialog appeared.
    kv::ModalScript semDialogos;
    for (const char *chave : {"FORMCLI", "FormCli", "formcli"})
        EXPECT_TRUE(AbrirRotina(QString::fromLatin1(chave))) << chave;
    // Three spellings give three openings of the one fake.
    EXPECT_EQ(clientes.aberturas, 3);
    // A handler that does nothing still counts as opened.
    EXPECT_TRUE(AbrirRotina(QStringLiteral("nfe")));
    EXPECT_TRUE(semDialogos.shown().empty());
}

// No fake is registered for TFormCli, so the dispatcher still returns true but tells the user. It
// names the routine by its menu description from the base data.
TEST_F(AbrirRotinaTest, AScreenNotBuiltYetIsNamedToTheUser)
{
    kv::ModalScript script;
    script.result(1);
    EXPECT_TRUE(AbrirRotina(QStringLiteral("formcli")));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()),
              QStringLiteral("A rotina \"Cadastro de Clientes\" ainda não está disponível nesta versão do Kelvora."));
    EXPECT_EQ(script.last().flags, 8);
}

// The extra tables do not know the main table's keys, in any case.
TEST_F(AbrirRotinaTest, AnUnknownKeyReturnsFalseAndShowsNothing)
{
    kv::ModalScript semDialogos;
    EXPECT_FALSE(AbrirRotina(QStringLiteral("naoexiste")));
    EXPECT_FALSE(AbrirRotinaOrvane(QStringLiteral("FORMCLI")));
    EXPECT_FALSE(AbrirRotinaUlverin(QStringLiteral("formcli")));
}

TEST_F(AbrirRotinaTest, ProgramKeysStartTheirSiblingProgram)
{
    // The product register is a program even though a screen of the extra
    // table has the same kind of key.
    EXPECT_TRUE(AbrirRotina(QStringLiteral("formpro")));
    EXPECT_TRUE(AbrirRotina(QStringLiteral("FORMSPED")));
    // The hook saw two starts, in call order; the two NF-e service keys share one program, and a
    // screen key has none.
    EXPECT_EQ(programas, (QStringList{QStringLiteral("kelvora-produto"), QStringLiteral("kelvora-sped")}));
    EXPECT_EQ(kv::ProgramaDaRotina(QStringLiteral("formrobonfe")), kv::ProgramaDaRotina(QStringLiteral("formservidorsefaz")));
    EXPECT_TRUE(kv::ProgramaDaRotina(QStringLiteral("formcli")).isEmpty());
}

// FormUnidade is answered by the Orvane table and formproduto by a Ulverin screen row. The two
// goals keys are answered by Meta rows, and formmeta by the main table with no mode, which is the
// invalid third entry. The first filter ends in 10 because the session's company is 10.
TEST_F(AbrirRotinaTest, TheExtraTablesAnswerWhatTheMainTableDoesNot)
{
    TelaFalsa unidades, metas, produto;
    registraFalsa(QStringLiteral("TFormUnidade"), unidades);
    registraFalsa(QStringLiteral("TFormMeta"), metas);
    registraFalsa(QStringLiteral("TFormProduto"), produto);
    EXPECT_TRUE(AbrirRotina(QStringLiteral("FormUnidade")));
    EXPECT_TRUE(AbrirRotina(QStringLiteral("formproduto")));
    EXPECT_TRUE(AbrirRotina(QStringLiteral("formmetaemprca")));
    EXPECT_TRUE(AbrirRotina(QStringLiteral("formmetarcacat")));
    EXPECT_TRUE(AbrirRotina(QStringLiteral("formmeta")));
    EXPECT_EQ(unidades.aberturas, 1);
    EXPECT_EQ(produto.aberturas, 1);
    ASSERT_EQ(metas.modos.size(), 3);
    EXPECT_EQ(metas.modos[0], QVariant(QVariantList{3, 1, false, QStringLiteral(" and empparcod  = 10")}));
    EXPECT_EQ(metas.modos[1], QVariant(QVariantList{1, 6, true, QString()}));
    EXPECT_FALSE(metas.modos[2].isValid());
}

TEST_F(AbrirRotinaTest, CustomReportsOpenANewFilterScreenOnEveryCall)
{
    // Two custom reports of report 7; the second one's key is stored with capitals.
    tdb.exec(QStringLiteral("insert into relatorio (relatoriocod, relatoriodes) values (7, 'Vendas por Bairro');"
                            "insert into menurel values (100001, 'Vendas por Bairro', 0, '901', 'relbairro', 'S', 'N', 7),"
                            " (100002, 'Outro', 0, '902', 'RelOutro', 'S', 'N', 7)"));
    QStringList aberturas;
    // Records each opening as code, key and description.
    kv::AbreRelatorioHook = [&aberturas](int codigo, const QString &rotina, const QString &descricao) {
        aberturas << QStringLiteral("%1 %2 %3").arg(codigo).arg(rotina, descricao);
    };
    EXPECT_TRUE(AbrirRotina(QStringLiteral("RelBairro")));
    EXPECT_TRUE(AbrirRotina(QStringLiteral("relbairro")));
    // Two calls give two openings: there is no single-instance check.
    EXPECT_EQ(aberturas, (QStringList{QStringLiteral("7 relbairro Vendas por Bairro"),
                                      QStringLiteral("7 relbairro Vendas por Bairro")}));
    // A key stored with capitals is never found: the key is lower-cased first.
    EXPECT_FALSE(AbrirRotina(QStringLiteral("RelOutro")));
}

// Opens screens while an inventory of company 10 is open, first as a full count, then as a partial
// one.
TEST_F(AbrirRotinaTest, AnOpenFullStockCountLocksTheMarkedItems)
{
    TelaFalsa entrada, pedido, faturarPedido, clientes;
    registraFalsa(QStringLiteral("TFormNF"), entrada);
    registraFalsa(QStringLiteral("TFormPV"), pedido);
    registraFalsa(QStringLiteral("TFormFatPed"), faturarPedido);
    registraFalsa(QStringLiteral("TFormCli"), clientes);
    const QString bloqueio = QStringLiteral(
        "Esta tela não pode ser aberta!\nEnquanto estiver aberto o processo de contagem de estoque.");

    tdb.exec(QStringLiteral("insert into inventario (inv_id, inv_empparcod, inv_sta, inv_parcial) values (1, 10, 'AB', 'N')"));
    {
        kv::ModalScript script;
        // One answer for each of the three expected dialogs.
        script.result(1).result(1).result(1);
        AbrirRotina(QStringLiteral("formnf"));         // confnf, count lock
        AbrirRotina(QStringLiteral("formpvtlpassivo")); // venpvpvop, any count
        AbrirRotina(QStringLiteral("formfatped"));     // venfatfatPed, shown as a warning
        AbrirRotina(QStringLiteral("formcli"));         // no lock
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(corpo(script.shown()[0]), bloqueio);
        EXPECT_EQ(script.shown()[0].flags, 8);
        EXPECT_EQ(script.shown()[2].flags, 4);
        EXPECT_EQ(corpo(script.shown()[2]), bloqueio);
    }
    // None of the three locked screens opened.
    EXPECT_EQ(entrada.aberturas + pedido.aberturas + faturarPedido.aberturas, 0);
    EXPECT_EQ(clientes.aberturas, 1);

    // A partial count locks only the passive telemarketing order.
    tdb.exec(QStringLiteral("update inventario set inv_parcial = 'S'"));
    kv::ModalScript script;
    script.result(1);
    AbrirRotina(QStringLiteral("formnf"));
    AbrirRotina(QStringLiteral("formpvtl"));
    AbrirRotina(QStringLiteral("formpvtlpassivo"));
    // Only formpvtlpassivo is refused. formnf opens, and formpvtl opens TFormPV with the mode
    // ["TL", false], its only recorded mode.
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(entrada.aberturas, 1);
    EXPECT_EQ(pedido.modos, (QList<QVariant>{QVariantList{QStringLiteral("TL"), false}}));
}

TEST_F(AbrirRotinaTest, HandlersSetTheModeOfTheScreenTheyCreate)
{
    TelaFalsa impressao, baixa, frete;
    registraFalsa(QStringLiteral("TFormImprNF"), impressao);
    registraFalsa(QStringLiteral("TFormBaiRC"), baixa);
    registraFalsa(QStringLiteral("TFrmCFrete"), frete);
    AbrirRotina(QStringLiteral("formimprnf"));
    AbrirRotina(QStringLiteral("formreimprnf"));
    AbrirRotina(QStringLiteral("formbaipag"));
    kv::ExecutaItemMenuClassico(QStringLiteral("fincfrete_sai"));
    EXPECT_EQ(impressao.modos, (QList<QVariant>{QStringLiteral("I"), QStringLiteral("R")}));
    EXPECT_EQ(baixa.modos, QList<QVariant>{QStringLiteral("PAGAR")});
    EXPECT_EQ(frete.modos, QList<QVariant>{1});
}

// The basket items read as the central data module names them, which is not
// the caption of the screen they open.
TEST_F(AbrirRotinaTest, BasketItemsReadAsTheMenuNamesThemAndOpenTheirScreens)
{
    const struct {
        const char *item, *caption, *tela;
    } casos[] = {
        {"coprocesta", "&Cesta Básica", "TFormCesta"},
        {"vencestapropaprov", "Aprovação Proposta Cesta Básica", "TFormCestaPropAprov"},
        {"venpvtrocaitem", "Alterar Item da Cesta Basica", "TFormCestaTroca"},
    };
    const QList<kv::ItemMenuClassico> itens = kv::ItensMenuClassico();
    // One fake per case, so each registration counts only its own opening.
    TelaFalsa telas[std::size(casos)];
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const auto &c = casos[i];
        SCOPED_TRACE(c.item);
        // Items are matched by name, not by caption.
        const auto item = std::find_if(itens.begin(), itens.end(),
                                       [&](const kv::ItemMenuClassico &m) { return m.nome == QLatin1String(c.item); });
        ASSERT_NE(item, itens.end());
        EXPECT_EQ(item->caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(item->tela, QLatin1String(c.tela));
        registraFalsa(QString::fromLatin1(c.tela), telas[i]);
        kv::ExecutaItemMenuClassico(QString::fromLatin1(c.item));
        EXPECT_EQ(telas[i].aberturas, 1);
    }
}

TEST_F(AbrirRotinaTest, InvoicingLoadingsWaitsForTheOrderScreensToClose)
{
    TelaFalsa faturar, pedido;
    registraFalsa(QStringLiteral("TFormFat"), faturar);
    registraFalsa(QStringLiteral("TFormPVAprov"), pedido);
    // A registered screen that reports it exists stands for an open order screen.
    pedido.existe = true;
    {
        kv::ModalScript script;
        script.result(1);
        // Refused, but the call still returns true.
        EXPECT_TRUE(AbrirRotina(QStringLiteral("formfat")));
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Esta tela não pode ser aberta enquanto houver alguma tela de "
                                                       "pedido aberta.\nFeche as telas de pedido e tente novamente."));
    }
    EXPECT_EQ(faturar.aberturas, 0);
    pedido.existe = false;
    AbrirRotina(QStringLiteral("formfat"));
    EXPECT_EQ(faturar.aberturas, 1);
}

TEST_F(AbrirRotinaTest, TheDivergenceScreenFollowsTheConfiguration)
{
    TelaFalsa porPedido, porCarga;
    registraFalsa(QStringLiteral("TFormDivPV"), porPedido);
    registraFalsa(QStringLiteral("TFormDivCar"), porCarga);
    // 'S' picks the by-order screen; 'N' and null both pick the by-load screen, hence the counts 1
    // and 2.
    for (const char *valor : {"'S'", "'N'", "null"}) {
        tdb.exec(QStringLiteral("update conf set confmappv = %1").arg(QLatin1String(valor)));
        AbrirRotina(QStringLiteral("formdivped"));
    }
    EXPECT_EQ(porPedido.aberturas, 1);
    EXPECT_EQ(porCarga.aberturas, 2);
}

TEST_F(AbrirRotinaTest, TheWebSynchronisationAddressTakesThePortOnlyWhenSet)
{
    kv::ServidorConexao = QStringLiteral("servidor.local");
    EXPECT_EQ(kv::EnderecoSincronizacaoWeb(), QStringLiteral("servidor.local/kelvora/"));
    tdb.exec(QStringLiteral("update conf set confwebporta = '8080'"));
    EXPECT_EQ(kv::EnderecoSincronizacaoWeb(), QStringLiteral("servidor.local:8080/kelvora/"));
    // Cleared so later tests see no server name.
    kv::ServidorConexao.clear();
}

TEST_F(AbrirRotinaTest, TheClassicMenuHasItsFourteenMenusAndHiddenTaxationItem)
{
    // Fourteen top-level menus.
    EXPECT_EQ(kv::MenusClassicos().size(), 14);
    int comHandler = 0;
    for (const kv::ItemMenuClassico &item : kv::ItensMenuClassico()) {
        if (item.temHandler)
            ++comHandler;
        if (item.nome == QLatin1String("tribinv1")) {
            EXPECT_FALSE(item.visivel);
        }
    }
    // 192 items with a click handler, and the one reached only by its key.
    EXPECT_EQ(comHandler, 193);
    // An unknown item name throws instead of returning.
    EXPECT_THROW(kv::ExecutaItemMenuClassico(QStringLiteral("naoexiste")), Exception);
}

} // namespace
