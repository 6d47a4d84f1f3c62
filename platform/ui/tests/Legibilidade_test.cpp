// What keeps the screens legible: the design's font set for the whole
// program, radio items spread over their whole group, tool buttons as wide
// as their captions, labels as wide as their captions, tabs that show their
// whole captions, a form larger than the screen opened within it; and the
// measure the screen test applies to every screen, on small fixtures that
// show each fault.

#include "platform/ui/Aparencia.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/Legibilidade.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QApplication>
#include <QFontInfo>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString juntos(const QStringList &l)
{
    return l.join(QLatin1Char('\n'));
}

TEST(AparenciaTelas, TheProgramDrawsWithTheDesignsFontAndItsWindowsFamiliesMapToIt)
{
    // The test main set it as the program's start does.
    const QFontInfo fonte(QApplication::font());
    EXPECT_EQ(fonte.family(), kv::familiaFonteTelas());
    EXPECT_EQ(QApplication::font().pointSize(), 8);
    // About 6 pixels per average letter on 13-pixel lines: the metrics the
    // design's boxes were sized for.
    const QFontMetrics fm(QApplication::font());
    EXPECT_EQ(fm.height(), 13);
    const double media = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    EXPECT_NEAR(media, 6.0, 0.5);

    const struct {
        const char *nomeada;
        QString usada;
    } casos[] = {
        {"MS Sans Serif", kv::familiaFonteTelas()}, {"tahoma", kv::familiaFonteTelas()},
        {"Verdana", kv::familiaFonteTelas()},       {"Courier New", kv::familiaFonteFixa()},
        {"DejaVu Serif", QStringLiteral("DejaVu Serif")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::familiaEquivalente(QString::fromLatin1(c.nomeada)), c.usada) << c.nomeada;
    TLabel rotulo(nullptr, QStringLiteral("Cliente"));
    rotulo.Font()->SetName(QStringLiteral("Arial"));
    EXPECT_EQ(QFontInfo(rotulo.font()).family(), kv::familiaFonteTelas());
}

TEST(AparenciaTelas, RadioItemsShareTheWholeGroupBelowItsTitle)
{
    TForm form;
    form.resize(400, 200);
    auto *umaLinha = new TRadioGroup(&form, QStringLiteral("Tipo"));
    umaLinha->SetItems({QStringLiteral("Produto"), QStringLiteral("Cesta"), QStringLiteral("Kit")});
    umaLinha->SetColumns(3);
    umaLinha->setGeometry(8, 8, 240, 44);
    auto *coluna = new TRadioGroup(&form, QStringLiteral("Situação"));
    coluna->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    coluna->setGeometry(260, 8, 100, 60);
    kv::test::showActive(&form);

    const auto itens = [](TRadioGroup *g) { return g->findChildren<QRadioButton *>(); };
    // Three cells of (240 - 10) / 3 px side by side, the whole height left
    // below the title; no style margins around them.
    ASSERT_EQ(itens(umaLinha).size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(itens(umaLinha)[i]->geometry().left(), 8 + i * 76) << i;
        EXPECT_EQ(itens(umaLinha)[i]->width(), 76) << i;
        EXPECT_GE(itens(umaLinha)[i]->height(), 13) << i;
    }
    // One column: the rows split the height, and follow a resize.
    ASSERT_EQ(itens(coluna).size(), 2);
    EXPECT_EQ(itens(coluna)[1]->geometry().top() - itens(coluna)[0]->geometry().top(), itens(coluna)[0]->height());
    coluna->resize(100, 100);
    EXPECT_GT(itens(coluna)[0]->height(), 30);
    // Equal cells would cut the long item while the row has room for every
    // item whole: each column gets what it needs and a share of the rest.
    auto *desigual = new TRadioGroup(&form, QStringLiteral("Tipo"));
    desigual->SetItems({QStringLiteral("Kit"), QStringLiteral("Cesta Básica Completa"), QStringLiteral("Pr")});
    desigual->SetColumns(3);
    desigual->setGeometry(8, 110, 240, 44);
    desigual->show();
    ASSERT_EQ(itens(desigual).size(), 3);
    for (QRadioButton *b : itens(desigual))
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    EXPECT_EQ(itens(desigual)[2]->geometry().right(), 8 + 230 - 1);
    EXPECT_TRUE(kv::test::ProblemasLegibilidade(&form).isEmpty()) << juntos(kv::test::ProblemasLegibilidade(&form)).toStdString();
}

TEST(AparenciaTelas, ToolButtonsAndLabelsGrowToTheirCaptionsTheDesignSizeBeingTheLeast)
{
    TForm form;
    form.resize(600, 200);
    auto *barra = new TToolBar(&form);
    barra->setGeometry(0, 0, 600, 36);
    barra->SetButtonSize(48, 36);
    auto *curto = new TToolButton(barra, QStringLiteral("tbSair"), QStringLiteral("Sair"));
    auto *longo = new TToolButton(barra, QStringLiteral("tbImportProp"), QStringLiteral("&Importar Proposta"));
    EXPECT_EQ(curto->width(), 48);
    EXPECT_EQ(curto->height(), 36);
    EXPECT_GT(longo->width(), QFontMetrics(longo->font()).horizontalAdvance(QStringLiteral("Importar Proposta")));
    curto->SetCaption(QStringLiteral("Autorização [F12]"));
    EXPECT_GT(curto->width(), 48);

    auto *rotulo = new TLabel(&form, QStringLiteral("Regime de Tributação"));
    rotulo->SetBounds(8, 60, 60, 16);
    EXPECT_GE(rotulo->width(), QFontMetrics(rotulo->font()).horizontalAdvance(rotulo->text()));
    rotulo->SetCaption(QStringLiteral("UF"));
    EXPECT_EQ(rotulo->width(), 60);
    // A right-aligned label keeps its box, so its text keeps its right edge.
    auto *direita = new TLabel(&form, QStringLiteral("Valor Total do Pedido"));
    direita->setAlignment(Qt::AlignRight);
    direita->SetBounds(8, 90, 40, 16);
    EXPECT_EQ(direita->width(), 40);

    // A status panel likewise: the design's width, or its text's.
    auto *rodape = new TStatusBar(&form);
    rodape->setGeometry(0, 180, 600, 20);
    TStatusPanel *teclas = rodape->AddPanel(100);
    EXPECT_EQ(teclas->Width(), 100);
    teclas->SetText(QStringLiteral(" [F8->Pr.Futuro = Pr.V.Atual] [F9->Mesmo Valor]"));
    EXPECT_GT(teclas->Width(), QFontMetrics(rodape->font()).horizontalAdvance(teclas->Text()));
    teclas->SetText(QStringLiteral("OK"));
    EXPECT_EQ(teclas->Width(), 100);

    auto *abas = new TPageControl(&form);
    abas->setGeometry(8, 120, 120, 60);
    for (const char *t : {"Dados Gerais", "Endereços", "Carteira", "Consulta"})
        new TTabSheet(abas, QString::fromUtf8(t));
    kv::test::showActive(&form);
    // The row scrolls; no caption is shortened.
    EXPECT_EQ(abas->elideMode(), Qt::ElideNone);
    EXPECT_TRUE(abas->usesScrollButtons());
    const QStringList problemas = kv::test::ProblemasLegibilidade(&form);
    EXPECT_EQ(problemas.size(), 1) << juntos(problemas).toStdString();
    EXPECT_TRUE(problemas.value(0).startsWith(QStringLiteral("TLabel \"Valor Total do Pedido\": clipped")))
        << juntos(problemas).toStdString();
}

TEST(AparenciaTelas, AFormLargerThanTheScreenOpensWithinItAndScrolls)
{
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    auto form = std::make_unique<TForm>();
    form->resize(tela.width() / 2, tela.height() + 300);
    auto *topo = new TPanel(form.get(), QStringLiteral("Topo"));
    topo->SetHeight(30);
    topo->SetAlign(alTop);
    auto *embaixo = new TLabel(form.get(), QStringLiteral("Observação"));
    embaixo->move(10, tela.height() + 250);
    form->Show();
    QCoreApplication::processEvents();

    EXPECT_LE(form->frameGeometry().height(), tela.height());
    auto *area = form->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    // The controls keep the design's places inside the scrolled content.
    EXPECT_TRUE(area->widget()->isAncestorOf(embaixo));
    EXPECT_EQ(embaixo->pos(), QPoint(10, tela.height() + 250));
    EXPECT_EQ(area->widget()->minimumHeight(), tela.height() + 300);
    EXPECT_EQ(topo->geometry().top(), 0);
    EXPECT_EQ(topo->width(), area->widget()->width());
    EXPECT_TRUE(embaixo->isVisible());

    // A form that places its controls with a layout of its own keeps it:
    // the controls it holds are laid out in the scrolled content.
    auto emLayout = std::make_unique<TForm>();
    emLayout->resize(tela.width() + 200, tela.height() + 100);
    auto *coluna = new QVBoxLayout(emLayout.get());
    auto *lista = new QTreeWidget;
    coluna->addWidget(lista, 1);
    emLayout->Show();
    QCoreApplication::processEvents();
    ASSERT_NE(emLayout->findChild<QScrollArea *>(), nullptr);
    EXPECT_EQ(lista->parentWidget(), emLayout->findChild<QScrollArea *>()->widget());
    EXPECT_GE(lista->height(), tela.height());
    EXPECT_GE(lista->width(), tela.width());

    // A form that fits is left as it was.
    TForm pequeno;
    pequeno.resize(300, 200);
    pequeno.Show();
    EXPECT_EQ(pequeno.findChild<QScrollArea *>(), nullptr);
}

// The measure itself: each fault on a fixture of its own, named precisely.
TEST(MedidaLegibilidade, EachFaultIsNamedWithItsControlTextAndSizes)
{
    TForm form;
    form.resize(500, 300);
    auto *painel = new TPanel(&form);
    painel->SetName(QStringLiteral("PanelTopo"));
    painel->setGeometry(0, 0, 200, 40);
    auto *cortado = new TLabel(painel, QStringLiteral("Limite de Crédito"));
    cortado->SetName(QStringLiteral("LabelLimite"));
    cortado->SetAutoSize(false);
    cortado->SetBounds(8, 4, 40, 16);
    auto *fora = new TLabel(painel, QStringLiteral("Fantasia"));
    fora->SetName(QStringLiteral("LabelFantasia"));
    fora->move(170, 4);
    fora->adjustSize();
    auto *a = new TLabel(&form, QStringLiteral("Qtde de Compras"));
    a->SetName(QStringLiteral("LabelQtde"));
    a->move(8, 60);
    auto *b = new TLabel(&form, QStringLiteral("Média"));
    b->SetName(QStringLiteral("LabelMedia"));
    b->move(40, 60);
    auto *grupo = new TRadioGroup(&form, QStringLiteral("Repetir"));
    grupo->SetName(QStringLiteral("RGRepetir"));
    grupo->SetItems({QStringLiteral("Não"), QStringLiteral("Entrega"), QStringLiteral("Cobrança"), QStringLiteral("Ambos")});
    grupo->setGeometry(8, 100, 300, 44);
    auto *abas = new TPageControl(&form);
    abas->SetName(QStringLiteral("PageControl1"));
    abas->setGeometry(8, 160, 300, 120);
    new TTabSheet(abas, QStringLiteral("Dados"));
    auto *segunda = new TTabSheet(abas, QStringLiteral("Outros"));
    segunda->SetName(QStringLiteral("TabOutros"));
    auto *escondido = new TCheckBox(segunda, QStringLiteral("Aceita Entrega no Sábado"));
    escondido->SetName(QStringLiteral("CheckSabado"));
    escondido->setGeometry(8, 8, 60, 17);
    auto *grade = new TDBGrid(&form);
    grade->SetName(QStringLiteral("DBGridPro"));
    grade->setGeometry(320, 100, 170, 80);
    auto *editCep = new TEdit(&form);
    editCep->SetName(QStringLiteral("EditCep"));
    editCep->setGeometry(310, 8, 80, 21);
    auto *cep = new TLabel(&form, QStringLiteral("CEP"));
    cep->SetName(QStringLiteral("LabelCep"));
    cep->move(320, 12);
    auto *editUF = new TEdit(&form);
    editUF->SetName(QStringLiteral("EditUF"));
    editUF->setGeometry(370, 48, 40, 21);
    auto *editCidade = new TEdit(&form);
    editCidade->SetName(QStringLiteral("EditCidade"));
    editCidade->setGeometry(420, 200, 70, 21);
    auto *cidade = new TLabel(&form, QStringLiteral("Cidade"));
    cidade->SetName(QStringLiteral("LabelCidade"));
    cidade->move(320, 52);
    cidade->setBuddy(editCidade);
    TColumn *codigo = grade->AddColumn(QStringLiteral("procod"));
    grade->AddColumn(QStringLiteral("prodes"))->Title()->SetCaption(QStringLiteral("Descrição"));
    grade->AddColumn(QStringLiteral("Vendedor"));
    kv::test::showActive(&form);

    const QStringList agora = kv::test::ProblemasLegibilidade(&form);
    const QStringList todos = kv::test::ProblemasLegibilidadeDasAbas(&form);
    const QStringList esperados{
        "PanelTopo/LabelLimite \"Limite de Crédito\": clipped: the text is %1 px wide, its box 40 px",
        "PanelTopo/LabelFantasia \"Fantasia\": cut by PanelTopo",
        "LabelQtde \"Qtde de Compras\": drawn over LabelMedia \"Média\"",
        "RGRepetir/QRadioButton \"Entrega\": squashed: the item is 6 px high, its text 13 px",
        "PageControl1/TabOutros/CheckSabado \"Aceita Entrega no Sábado\": clipped: the text is",
        "DBGridPro \"procod\": the column's title is its field's name",
        "LabelCep \"CEP\": drawn over the input EditCep",
        "LabelCidade \"Cidade\": names EditCidade as its input but sits beside EditUF",
    };
    const int largura = QFontMetrics(cortado->font()).horizontalAdvance(cortado->text());
    for (const QString &e : esperados) {
        const QString inicio = e.contains(QLatin1String("%1")) ? e.arg(largura) : e;
        bool achou = false;
        for (const QString &p : todos)
            achou = achou || p.startsWith(inicio);
        EXPECT_TRUE(achou) << inicio.toStdString() << "\nfound:\n" << juntos(todos).toStdString();
    }
    // The check box on the second page is found only by walking the tabs,
    // which leave the first page current again.
    EXPECT_TRUE(agora.filter(QStringLiteral("CheckSabado")).isEmpty());
    EXPECT_EQ(abas->currentIndex(), 0);
    // Each problem once.
    QStringList unicos = todos;
    EXPECT_EQ(unicos.removeDuplicates(), 0);

    // Put right, nothing is left.
    cortado->SetAutoSize(true);
    fora->move(100, 4);
    b->move(120, 60);
    grupo->SetColumns(4);
    escondido->setGeometry(8, 8, 200, 17);
    codigo->Title()->SetCaption(QStringLiteral("Código"));
    cep->move(400, 12);
    editCidade->move(370, 48);
    editUF->move(450, 48);
    EXPECT_TRUE(kv::test::ProblemasLegibilidadeDasAbas(&form).isEmpty())
        << juntos(kv::test::ProblemasLegibilidadeDasAbas(&form)).toStdString();
}

} // namespace
