// The classic menu bar's report and register items: each reads as the menu
// names it, which is not always the caption of the screen it opens, and a
// click still opens that screen under the screen's own caption.

#include "app/tests/ProgramaDemo.h"
#include "core/ListaForms.h"
#include "platform/ui/Forms.h"
#include "shell/MenuClassico.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// For each item, the menu's name, caption and target class are checked. Running the item must then
// show no message and open a new window of that class, titled with the screen's own caption.
TEST(MenuClassicoItens, EachItemReadsAsTheMenuNamesItAndOpensItsScreenUnderTheScreensCaption)
{
    kv::test::ProgramaDemo programa(QStringLiteral("kelvora"), QStringLiteral("kelvora"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const struct {
        const char *item, *caption, *tela, *captionTela;
    } casos[] = {
        {"relvenacu", "venda acumulada", "TFormVenAcumulada", "Consultar Nota Fiscal"},
        {"caconfetiq", "&Configurar Etiquetas", "TFrmConfGEtiq", "Cadastro Geral de Layouts de Etiquetas"},
        {"RelRelNfi", "Entradas e Saidas por Produto", "TFrmRelNFI", "Relatório de Preço Médio"},
        {"relrelEst", "Relatório de Estoque", "TFrmRelEst", "Imprimir Relatório de Estoque"},
        {"relclicomppro", "Clientes X Produto", "TFrmRelCliCompPro", "Vendas Geral"},
        {"RelMeta", "Meta X Faturamento", "TFrmRelMetaFat", "Relatório Meta de Faturamento."},
        {"RelReltotalVenCpf", "Relatório Total de Vendas para CPF", "TFormRelTotalVenCPF",
         "Reltório Total de Vendas para CPF"},
        {"relcliqtdeanimais", "Clientes X Qtde Animais", "TFrmRelCliQtdeAnimais", "Relatório Clientes X Produto."},
    };
    const auto itens = kv::ItensMenuClassico();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.item);
        // Items are found by their nome, compared exactly.
        const auto item = std::find_if(itens.begin(), itens.end(),
                                       [&](const kv::ItemMenuClassico &i) { return i.nome == QLatin1String(c.item); });
        // A missing item stops the whole test, not just this case.
        ASSERT_NE(item, itens.end());
        EXPECT_EQ(item->caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(item->tela, QLatin1String(c.tela));

        // The windows open beforehand are noted, so that only a window this item opened is
        // counted.
        const auto antes = kv::test::JanelasAbertas();
        QStringList mensagens;
        {
            // The script is scoped so that it ends before the checks. Its messages are copied out
            // while it lives.
            kv::ModalScript roteiro;
            kv::ExecutaItemMenuClassico(QString::fromLatin1(c.item));
            QCoreApplication::processEvents();
            for (const kv::ShownDialog &d : roteiro.shown())
                mensagens << d.text;
        }
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('\n')).toStdString();
        QPointer<QWidget> aberta;
        // If several new windows share the class, the last one found is taken.
        for (const QPointer<QWidget> &j : kv::test::JanelasAbertas())
            if (j && !antes.contains(j) && QLatin1String(j->metaObject()->className()) == QLatin1String(c.tela))
                aberta = j;
        ASSERT_TRUE(aberta) << "the item opened no " << c.tela;
        // The screen keeps its own caption, whatever the item reads.
        EXPECT_TRUE(aberta->windowTitle().startsWith(QString::fromUtf8(c.captionTela)))
            << aberta->windowTitle().toStdString();
        // The window is closed so the next case does not count it.
        kv::test::FechaJanela(aberta);
    }
    LiberaListaForms();
}

} // namespace
