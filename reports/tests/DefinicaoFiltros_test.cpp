// The filter definition of custom reports: its items and their order, the
// XML it is kept as (also as the database column holds it), what a bad file
// gets, and the controls the builder makes and the parameters they send.
#include "reports/TCriadorFiltrosJasper.h"
#include "reports/TDadosRelatorioJasper.h"

#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A definition with one item of every class, multi-line texts included.
void preenche(TDadosRelatorioJasper &d)
{
    // The Jasper name is checked again after every refused load, so it shows whether a bad file
    // left the definition as it was.
    d.Jasper = QStringLiteral("kv_vendas");
    // Sets each (property, value) pair on the item through DefinePropriedade, in the order the
    // pairs are listed.
    auto define = [](TItemRelatorioJasper *item, std::initializer_list<std::pair<const char *, QString>> props) {
        for (const auto &[p, v] : props)
            item->DefinePropriedade(QString::fromLatin1(p), v);
    };
    // The builder test expects this field's edit at QRect(10, 20, 120, 21), so PosX 10 becomes its
    // left edge and Largura 120 its width.
    define(d.AdicionaCampoValor(), {{"Nome", "P_NOME"}, {"Rotulo", "Nome"}, {"PosX", "10"}, {"PosY", "5"},
                                    {"Largura", "120"}, {"SomenteNumero", "S"}, {"Cor", "clRed"}});
    define(d.AdicionaCampoData(), {{"Nome", "P_DTINI"}, {"Rotulo", "Início"}, {"PosX", "10"}, {"PosY", "50"}});
    // The trailing line break and the XML-special "&" and "<" are deliberate: the combo must end
    // up with exactly the two items "Código" and "Nome & <Razão>".
    define(d.AdicionaCampoSelecao(), {{"Nome", "P_ORD"}, {"Itens", "Código\nNome & <Razão>\n"}, {"Largura", "90"}});
    define(d.AdicionaCampoRadio(), {{"Nome", "P_SIT"}, {"Itens", "Todos\r\nAtivos"}, {"Largura", "200"}});
    // The lookup's SQL spans three lines with leading blanks, and the round trip must give it back
    // byte for byte.
    define(d.AdicionaCampoBusca(),
           {{"Nome", "P_CLI"}, {"Largura", "60"}, {"Largura2", "200"},
            {"SQL", "select parcod, pardes\n  from par\n where parsit = 'A'"}});
}

// Flattens a definition into name, Jasper name, class list, then property=value for each item in
// item order, so two summaries match only when order, classes and every property agree.
QStringList resumo(const TDadosRelatorioJasper &d)
{
    QStringList r{d.Nome, d.Jasper, d.ClasseItems.join(u',')};
    for (const auto &item : d.Items)
        for (const QString &p : item->Propriedades())
            r << p + u'=' + item->LePropriedade(p);
    return r;
}

TEST(DefinicaoFiltros, WritingAndReadingBackKeepsItemsClassesOrderAndLines)
{
    QTemporaryDir pasta;
    TDadosRelatorioJasper original;
    preenche(original);
    const QString arquivo = pasta.filePath("rel7.xml");
    original.GravaArquivo(arquivo);

    TDadosRelatorioJasper lido;
    // This item must not survive the load: if loading appended instead of replacing, the summary
    // would carry six items and differ.
    lido.AdicionaCampoData();  // replaced by what the file holds
    lido.CarregaArquivo(arquivo);
    EXPECT_EQ(resumo(lido), resumo(original));
    EXPECT_EQ(lido.ClasseItems, (QStringList{"TItemCampoValor", "TItemCampoData", "TItemCampoSelecao",
                                             "TItemCampoRadio", "TItemCampoBusca"}));
    EXPECT_EQ(lido.LocalizaItem("P_CLI")->LePropriedade("SQL"), "select parcod, pardes\n  from par\n where parsit = 'A'");

    // As the database column keeps it: a line break, then the lines.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line gets a CRLF in front, so the text starts with a line break and every line ends in
    // CRLF, as the column holds it; CarregaTextoXML must read that the same as the file.
    QByteArray coluna;
    for (const QByteArray &linha : f.readAll().split('\n'))
        coluna += "\r\n" + linha;
    TDadosRelatorioJasper daColuna;
    daColuna.CarregaTextoXML(coluna + "\n");
    EXPECT_EQ(resumo(daColuna), resumo(original));
}

TEST(DefinicaoFiltros, ItemsMoveRemoveAndRefuseUnknownClasses)
{
    TDadosRelatorioJasper d;
    preenche(d);
    auto nomes = [&d] {
        QStringList r;
        for (const auto &item : d.Items)
            r << item->Nome();
        return r.join(u',');
    };
    // Moving the first item up or the last one down changes nothing, and removing a name that
    // isn't there raises nothing.
    d.SobeItem("P_NOME");
    d.DesceItem("P_CLI");
    d.RemoveItem("NAO_EXISTE");
    EXPECT_EQ(nomes(), "P_NOME,P_DTINI,P_ORD,P_SIT,P_CLI");
    // Traced: P_ORD goes up past P_DTINI, then P_NOME goes down past P_ORD, leaving P_ORD first.
    // ClasseItems moves along with the items.
    d.SobeItem("P_ORD");
    d.DesceItem("P_NOME");
    EXPECT_EQ(nomes(), "P_ORD,P_NOME,P_DTINI,P_SIT,P_CLI");
    EXPECT_EQ(d.ClasseItems.first(), "TItemCampoSelecao");
    d.RemoveItem("P_DTINI");
    EXPECT_EQ(d.ClasseItems.size(), 4);
    // Lookup by name is case-sensitive: "p_ord" finds nothing while "P_ORD" is present.
    EXPECT_EQ(d.LocalizaItem("p_ord"), nullptr);

    try {
        d.AdicionaItem("TItemCampoMagico");
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Classe Não Registrada. TItemCampoMagico");
    }
    // The refused class added nothing: the four items remain.
    EXPECT_EQ(d.Items.size(), 4u);
    // After the moves, Items[0] is the selection item, and it is described as "ComboBox".
    EXPECT_EQ(DescricaoTipoItem(d.Items[0].get()), "ComboBox");
    EXPECT_EQ(DescricaoTipoItem(nullptr), "Indefinido");
}

TEST(DefinicaoFiltros, BadFilesGetAClearMessageAndLeaveTheDefinition)
{
    // Each case gives a name for the trace, the text to load, and a fragment the error message
    // must contain.
    struct Caso {
        const char *nome;
        QByteArray xml;
        const char *trecho;
    } casos[] = {
        {"declaração de tipo",
         "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<Configuracao><Relatorio><Jasper>&x;</Jasper></Relatorio><Items/></Configuracao>",
         "declarações de tipo"},
        {"não é XML", "<Configuracao><Relatorio>", "não é um XML"},
        {"sem grupos", "<Configuracao/>", "Relatorio"},
        {"classe desconhecida",
         "<Configuracao><Relatorio><ClasseItems><Item>TItemX</Item></ClasseItems></Relatorio>"
         "<Items><Item><Nome>A</Nome></Item></Items></Configuracao>",
         "Classe Não Registrada. TItemX"},
        {"itens e classes diferem",
         "<Configuracao><Relatorio><ClasseItems/></Relatorio><Items><Item/></Items></Configuracao>", "itens para"},
        {"grande demais", QByteArray(TDadosRelatorioJasper::kTamanhoMaximo + 1, ' '), "limite"},
    };
    // Every case starts from the full five-item definition, and after the refusal the items and
    // the Jasper name must be unchanged.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TDadosRelatorioJasper d;
        preenche(d);
        try {
            d.CarregaTextoXML(c.xml);
            ADD_FAILURE() << "aceitou";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.trecho))) << e.Message().toStdString();
        }
        EXPECT_EQ(d.Items.size(), 5u);
        EXPECT_EQ(d.Jasper, "kv_vendas");
    }
}

TEST(CriadorFiltros, WidgetsFromADefinitionReturnTheirParametersByKind)
{
    QWidget tela;
    QWidget *painel = new QWidget(&tela);
    TDadosRelatorioJasper d;
    preenche(d);
    // A plain TItemRelatorioJasper gets no control and sends no parameter. The empty selection
    // P_VAZIO sends -1, since nothing is picked.
    d.AdicionaItem("TItemRelatorioJasper")->DefinePropriedade("Nome", "P_SEM_WIDGET");
    d.AdicionaCampoSelecao()->DefinePropriedade("Nome", "P_VAZIO");
    TCriadorFiltrosJasper criador(&tela, painel);
    criador.CriaFiltros(d);
    // CriaFiltros only takes in the definition; controls appear on the panel only once
    // DesenhaFiltros runs.
    EXPECT_TRUE(painel->children().isEmpty());
    criador.DesenhaFiltros();

    auto *radio = painel->findChild<TRadioGroup *>("RadioP_SIT");
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->height(), 20);
    EXPECT_EQ(radio->Columns(), 1);
    EXPECT_EQ(radio->Items(), (QStringList{"Todos", "Ativos"}));
    auto *combo = painel->findChild<TComboBox *>("ComboBoxP_ORD");
    EXPECT_EQ(combo->Items(), (QStringList{"Código", "Nome & <Razão>"}));
    auto *edit = painel->findChild<TEdit *>("EditP_NOME");
    EXPECT_EQ(edit->geometry(), QRect(10, 20, 120, 21));
    edit->SetText("ABC");
    combo->SetItemIndex(1);
    radio->SetItemIndex(1);
    painel->findChild<TDateTimePicker *>("DTPP_DTINI")->SetDate(QDate(2014, 3, 1));
    painel->findChild<TEdit *>("EditCodP_CLI")->SetText("15");
    auto *botao = painel->findChild<TBitBtn *>("bbP_CLI");
    // The lookup's code edit is 60 wide, and its button is expected at x 62.
    EXPECT_EQ(botao->x(), 62);

    QStringList enviados;
    // Parameters follow definition order: the value field sends its text, the date sends
    // yyyy-MM-dd, the combo and radio send the chosen index, and the lookup sends its code edit's
    // text.
    for (const TFJParamValor &p : criador.RetornaParametros())
        enviados << p.Nome + u'=' + p.Valor;
    EXPECT_EQ(enviados, (QStringList{"P_NOME=ABC", "P_DTINI=2014-03-01", "P_ORD=1", "P_SIT=1", "P_CLI=15",
                                     "P_VAZIO=-1"}));

    // Drawn again, the panel holds one set of controls.
    criador.DesenhaFiltros();
    // Drawing a second time replaces the controls instead of adding a second set.
    EXPECT_EQ(painel->findChildren<TEdit *>("EditP_NOME").size(), 1);

    // An empty definition, once drawn, leaves the panel with no widgets and the builder with no
    // parameters.
    TDadosRelatorioJasper vazio;
    criador.CriaFiltros(vazio);
    criador.DesenhaFiltros();
    EXPECT_TRUE(painel->findChildren<QWidget *>().isEmpty());
    EXPECT_TRUE(criador.RetornaParametros().isEmpty());
}

TEST(CriadorFiltros, AFilterNameThatMakesNoValidOrUniqueControlNameIsRefusedByName)
{
    // A blank, a hyphen, and the same name twice. The message must name the offending name; for
    // the duplicate that is the first "P_X".
    for (const char *nomes : {"P DATA", "P-X", "P_X;P_X"}) {
        SCOPED_TRACE(nomes);
        QWidget tela;
        QWidget *painel = new QWidget(&tela);
        TDadosRelatorioJasper d;
        for (const QString &n : QString::fromLatin1(nomes).split(u';'))
            d.AdicionaCampoValor()->DefinePropriedade("Nome", n);
        TCriadorFiltrosJasper criador(&tela, painel);
        criador.CriaFiltros(d);
        try {
            criador.DesenhaFiltros();
            ADD_FAILURE() << "aceitou";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(nomes).section(u';', 0, 0)))
                << e.Message().toStdString();
        }
    }
}

} // namespace
