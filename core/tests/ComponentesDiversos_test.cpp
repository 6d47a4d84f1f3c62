/*
 * Checks assorted shared components: the edit that recolours on focus, the page stepper that hides
 * tabs, a memo bound to a key field, message cards, and small routines for wait forms, month
 * names, apportioning, simulated keys, report text and the incoming XML folder. Tests that need
 * the database derive from BancoComponentes, which opens a connection to a test database,
 * publishes it through the global vuzov and sets CodigoEmpresa to 10, undoing both in its
 * destructor so no later test sees them. Hooks such as kv::ImagemMensagem and
 * kv::AbreRotinaFormPrincipal are set by fixtures and cleared afterwards for the same reason.
 */
#include "core/ComponentesDiversos.h"

#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/TFormAguarde.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

struct BancoComponentes : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;

    BancoComponentes()
    {
        db.DatabaseName = QStringLiteral("vuzov");
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        vuzov = &db;
        CodigoEmpresa = 10;
    }
    ~BancoComponentes() override
    {
        vuzov = nullptr;
        CodigoEmpresa = 0;
    }
};

// ---------------------------------------------------------------- TKestEdit

struct KestEdit : ::testing::Test {
    TForm form;
    TKestEdit *edit = new TKestEdit(&form);
    TEdit *outro = new TEdit(&form);

    KestEdit()
    {
        edit->SetBounds(0, 0, 100, 21);
        outro->SetBounds(0, 30, 100, 21);
        // Focus only moves within a shown, active window; processEvents lets the focus change be
        // delivered before the test starts.
        kv::test::showActive(&form);
        edit->SetFocus();
        QCoreApplication::processEvents();
    }
};

TEST_F(KestEdit, FocusColoursAndTheEnterAndExitEvents)
{
    EXPECT_EQ(edit->Height(), 21);
    QStringList eventos;
    edit->OnEnter = [&](TObject *) { eventos << "enter"; };
    edit->OnExit = [&](TObject *) { eventos << "exit"; };

    // Away from the edit it is expected white with plain black text; back on it, the colour
    // 0xC08000 with bold white text, and exit is logged before enter.
    outro->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->Color(), clWhite);
    EXPECT_EQ(edit->Font()->Color(), clBlack);
    EXPECT_EQ(edit->Font()->Style(), 0);

    edit->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->Color(), TColor(0xC08000));
    EXPECT_EQ(edit->Font()->Color(), clWhite);
    EXPECT_EQ(edit->Font()->Style(), fsBold);
    EXPECT_EQ(eventos, QStringList({"exit", "enter"}));
}

TEST_F(KestEdit, DigitsOnlyLetsThroughDigitsCommaAndBackspace)
{
    // Without SomenteNumeros letters are upper-cased and every character is kept; with it only
    // digits and the comma pass, so a1.2,5x becomes 12,5.
    const struct {
        bool somenteNumeros;
        const char *digitado, *esperado;
    } casos[] = {
        {false, "ab1.,", "AB1.,"},
        {true, "a1.2,5x", "12,5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        edit->SetSomenteNumeros(c.somenteNumeros);
        edit->Clear();
        kv::test::type(QString::fromLatin1(c.digitado));
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.esperado));
    }
    // Backspace still works in digits-only mode: 12,5 becomes 12,.
    kv::test::key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(edit->Text(), "12,");

    // The screen's own handler runs first and may change the key.
    edit->OnKeyPress = [](TObject *, QChar &k) {
        if (k == u'x')
            k = u'7';
    };
    kv::test::type("x");
    EXPECT_EQ(edit->Text(), "12,7");
}

// ------------------------------------------------------- TWizardPageControl

TEST(WizardPageControl, StepsThroughHiddenPagesAndStopsAtTheEnds)
{
    TPageControl paginas;
    for (const char *titulo : {"Um", "Dois", "Tres"})
        new TTabSheet(&paginas, QString::fromLatin1(titulo));
    paginas.SetActivePageIndex(2);

    // Building the stepper is expected to go back to the first page and hide every tab, dropping
    // the index 2 set before.
    TWizardPageControl assistente(&paginas);
    EXPECT_EQ(paginas.ActivePageIndex(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(paginas.Pages(i)->TabVisible()) << i;

    // Voltar on the first page and Avancar on the last stay where they are.
    assistente.Voltar();
    EXPECT_EQ(paginas.ActivePageIndex(), 0);
    assistente.Avancar();
    assistente.Avancar();
    EXPECT_EQ(paginas.ActivePageIndex(), 2);
    assistente.Avancar();
    EXPECT_EQ(paginas.ActivePageIndex(), 2);
    assistente.Voltar();
    EXPECT_EQ(paginas.ActivePageIndex(), 1);

    // IrPara is expected to hide again a tab that was shown in between.
    paginas.Pages(0)->SetTabVisible(true);
    assistente.IrPara(0);
    EXPECT_EQ(paginas.ActivePageIndex(), 0);
    EXPECT_FALSE(paginas.Pages(0)->TabVisible());
}

// ---------------------------------------------------------------- TMemoCRUD

struct MemoCRUD : BancoComponentes {
    TQuery chave;
    TMemo memo;

    MemoCRUD()
    {
        tdb.exec("create table obs_teste (id integer primary key, texto text, gravacoes integer default 0)");
        tdb.exec("insert into obs_teste (id, texto) values (7, 'PRIMEIRA LINHA')");
        chave.SetDatabase(&db);
    }
    // Reopens the key query with the given SQL and builds a TMemoCRUD whose load SQL takes the key
    // as :0 and whose update takes the text as :0 and the key as :1; the gravacoes counter shows
    // how many updates reached the row.
    TMemoCRUD memoDaChave(const char *sqlChave)
    {
        chave.Close();
        chave.SQL.SetText(QString::fromLatin1(sqlChave));
        chave.Open();
        return TMemoCRUD(&memo, chave.FieldByName("id"), "select texto from obs_teste where id = :0",
                         "update obs_teste set texto = :0, gravacoes = gravacoes + 1 where id = :1");
    }
};

TEST_F(MemoCRUD, LoadsTheRowAndWritesOnlyAChangedText)
{
    TMemoCRUD obs = memoDaChave("select 7 as id");
    obs.Carregar();
    EXPECT_EQ(memo.Text(), "PRIMEIRA LINHA");

    // Saving an unchanged text writes nothing, so gravacoes stays 0; after a change the first
    // Gravar writes and the second finds nothing new, ending at OUTRA/1.
    obs.Gravar();
    EXPECT_EQ(tdb.scalar("select gravacoes from obs_teste where id = 7"), "0");

    memo.SetText("OUTRA");
    obs.Gravar();
    obs.Gravar();
    EXPECT_EQ(tdb.scalar("select texto || '/' || gravacoes from obs_teste where id = 7"), "OUTRA/1");
}

TEST_F(MemoCRUD, ANullKeyClearsTheMemoAndLeavesNothingToWrite)
{
    memo.SetText("RESTO DE OUTRO REGISTRO");
    TMemoCRUD obs = memoDaChave("select null::integer as id");
    // A null key is expected to clear text left over from another record instead of keeping it.
    obs.Carregar();
    EXPECT_EQ(memo.Text(), "");
    obs.Gravar();
    // With no key, Gravar leaves row 7 untouched.
    EXPECT_EQ(tdb.scalar("select gravacoes from obs_teste where id = 7"), "0");
}

// ------------------------------------------------------------ message cards

TEST(AlturaCartaoMensagem, FromTheNumbersOfTexts)
{
    const struct {
        int textos, links, altura;
    } casos[] = {{2, 0, 45}, {1, 0, 40}, {0, 0, 40}, {0, 2, 40}, {1, 2, 47}, {3, 4, 91}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::AlturaCartaoMensagem(c.textos, c.links), c.altura) << c.textos << " " << c.links;
}

struct CartaoMensagem : ::testing::Test {
    QScrollArea caixa;
    QWidget principal;
    QList<int> icones;
    QStringList abertas;

    CartaoMensagem()
    {
        // Records each icon index asked for and returns a plain red square.
        kv::ImagemMensagem = [this](int indice) {
            icones << indice;
            QPixmap p(16, 16);
            p.fill(Qt::red);
            return p;
        };
        // Checks that the card passes the main form and records the routine it opens.
        kv::AbreRotinaFormPrincipal = [this](QWidget *form, const QString &rotina) {
            EXPECT_EQ(form, &principal);
            abertas << rotina;
        };
    }
    ~CartaoMensagem() override
    {
        kv::ImagemMensagem = {};
        kv::AbreRotinaFormPrincipal = {};
    }
    QList<TPanel *> cartoes() const
    {
        // The cards are the direct children of the scroll area's content widget.
        return caixa.widget()->findChildren<TPanel *>(Qt::FindDirectChildrenOnly);
    }
};

TEST_F(CartaoMensagem, CardsStackWithUniqueNamesAndLinksOpenTheirRoutines)
{
    // Flags 8 | 4 | 128 are expected to pick icon 2; links come in caption and routine pairs.
    CriaCartaoMensagem(&caixa, &principal, 8 | 4 | 128, {}, {"LINHA UM", "LINHA DOIS"});
    CriaCartaoMensagem(&caixa, &principal, 0, {"Ver pedidos", "formpedido", "Clientes", "formcli"}, {"AVISO"});
    caixa.resize(300, 400);
    caixa.show();
    QCoreApplication::processEvents();

    const QList<TPanel *> lista = cartoes();
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0]->Height(), 45);
    EXPECT_LT(lista[0]->Top(), lista[1]->Top());
    // Only the first card asks for an icon; flags 0 ask for none.
    EXPECT_EQ(icones, QList<int>{2});

    QStringList nomes;
    for (QObject *o : caixa.widget()->findChildren<QObject *>())
        if (auto *c = dynamic_cast<TControl *>(o))
            nomes << c->Name();
    // Names must be unique across both cards, and each one carries _nao_repetivel_.
    EXPECT_EQ(nomes.size(), QSet<QString>(nomes.begin(), nomes.end()).size()) << nomes.join(' ').toStdString();
    for (const QString &nome : nomes)
        EXPECT_TRUE(nome.contains("_nao_repetivel_")) << nome.toStdString();

    QStringList textos;
    TLabel *link = nullptr;
    for (TLabel *l : lista[1]->findChildren<TLabel *>()) {
        textos << l->Caption();
        if (l->Caption() == "Clientes")
            link = l;
    }
    EXPECT_EQ(textos, QStringList({"", "AVISO", "Ver pedidos", "Clientes"}));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->Font()->Style() & fsUnderline);
    EXPECT_EQ(link->Font()->Color(), clBlue);
    // Clicking the Clientes link opens formcli through the hook.
    link->Click();
    EXPECT_EQ(abertas, QStringList{"formcli"});
}

TEST_F(CartaoMensagem, IconChosenByTheFirstFlagThatApplies)
{
    const struct {
        int flags, indice;
    } casos[] = {{8, 2}, {4 | 128, 1}, {128, 0}, {1 | 2 | 16, -1}};
    for (const auto &c : casos) {
        icones.clear();
        CriaCartaoMensagem(&caixa, &principal, c.flags, {}, {"X"});
        EXPECT_EQ(icones, c.indice < 0 ? QList<int>{} : QList<int>{c.indice}) << c.flags;
    }
}

// ------------------------------------------------------------ small routines

TEST(ComponentesDiversos, WaitFormCaptionByFlags)
{
    const struct {
        int flags;
        const char *titulo;
    } casos[] = {{1, "Imprimindo Relatório"}, {2, "Processando Dados"}, {3, "Processando Dados"}};
    for (const auto &c : casos) {
        TFormAguarde *form = Aguarde(c.flags);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Caption(), QString::fromUtf8(c.titulo));
        // Each wait form is closed before the next is opened.
        FechaAguarde();
    }
}

TEST(ComponentesDiversos, MonthNamesWithoutAccents)
{
    EXPECT_EQ(NomeMes(1), "janeiro");
    // March is written without its cedilla; months 0 and 13 give empty text.
    EXPECT_EQ(NomeMes(3), "marco");
    EXPECT_EQ(NomeMes(12), "dezembro");
    EXPECT_EQ(NomeMes(0), "");
    EXPECT_EQ(NomeMes(13), "");
}

TEST(ComponentesDiversos, Apportioning)
{
    const struct {
        // Cases of valor × parte / total: 100 × 1 / 4 is 25, 100 / 3 keeps ten decimals, and a
        // total of 0 gives 0 for either sign instead of failing.
        const char *valor, *parte, *total, *esperado;
    } casos[] = {
        {"100", "1", "4", "25"},
        {"100", "1", "3", "33.3333333333"},
        {"10", "3", "0", "0"},
        {"-10", "3", "0", "0"},
        {"0.01", "1", "3", "0.0033333333"},
    };
    for (const auto &c : casos) {
        const Decimal r = Proporcional(Decimal::fromString(QString::fromLatin1(c.valor)),
                                       Decimal::fromString(QString::fromLatin1(c.parte)),
                                       Decimal::fromString(QString::fromLatin1(c.total)));
        EXPECT_EQ(r.toString(), QString::fromLatin1(c.esperado)) << c.valor << " " << c.parte << "/" << c.total;
    }
}

TEST(ComponentesDiversos, DocumentHistoryGoesToTheFormOfItsSubsystem)
{
    // With no kv::MostraHistoricoDocumento hook the call throws; with one, the document number is
    // passed on, and the hook is cleared after use.
    EXPECT_THROW(AbreHistoricoDocumento(5), Exception);
    int aberto = 0;
    kv::MostraHistoricoDocumento = [&](int documento) { aberto = documento; };
    AbreHistoricoDocumento(5);
    kv::MostraHistoricoDocumento = {};
    EXPECT_EQ(aberto, 5);
}

TEST(ComponentesDiversos, SimulatedKeysReachTheFocusedControl)
{
    TForm form;
    auto *edit = new TEdit(&form);
    kv::test::showActive(&form);
    edit->SetFocus();
    QCoreApplication::processEvents();

    // Keys are virtual key codes; a list holds a modifier followed by a key, so VK_SHIFT with V
    // types a capital while K alone types lower case.
    SimulaTeclas(int('K'));
    SimulaTeclas(QVariantList{VK_SHIFT, int('V')});
    SimulaTeclas(int('2'));
    EXPECT_EQ(edit->Text(), "kV2");

    // Ctrl+A selects everything, so the next key replaces the text.
    SimulaTeclas(QVariantList{VK_CONTROL, int('A')});
    SimulaTeclas(int('X'));
    EXPECT_EQ(edit->Text(), "x");
}

TEST(ComponentesDiversos, ReportTextAlignedOnItsColumn)
{
    // Draws the text against the column at x 200 and returns the leftmost and rightmost x of a
    // dark pixel, or -1 for both when nothing is drawn.
    auto tinta = [](QChar alinhamento) {
        QImage pagina(400, 60, QImage::Format_RGB32);
        pagina.fill(Qt::white);
        {
            QPainter p(&pagina);
            TextoRave(&p, "TOTAL GERAL", QFont("DejaVu Sans", 14), 40, 200, alinhamento);
        }
        int esquerda = -1, direita = -1;
        for (int x = 0; x < pagina.width(); ++x)
            for (int y = 0; y < pagina.height(); ++y)
                if (qGray(pagina.pixel(x, y)) < 128) {
                    if (esquerda < 0)
                        esquerda = x;
                    direita = x;
                }
        return std::pair(esquerda, direita);
    };
    // 'e' starts at the column, 'd' ends at it and 'c' centres on it within 4 pixels; the ranges
    // allow a few pixels of glyph side bearing. Only these lower-case letters draw anything, so
    // 'x' and 'C' leave the page blank.
    const auto [eEsq, eDir] = tinta(u'e');
    EXPECT_GE(eEsq, 200);
    EXPECT_LE(eEsq, 205);
    const auto [dEsq, dDir] = tinta(u'd');
    EXPECT_LE(dDir, 200);
    EXPECT_GE(dDir, 195);
    const auto [cEsq, cDir] = tinta(u'c');
    EXPECT_LT(cEsq, 200);
    EXPECT_GT(cDir, 200);
    EXPECT_NEAR((cEsq + cDir) / 2.0, 200, 4);
    EXPECT_EQ(tinta(u'x').first, -1);
    EXPECT_EQ(tinta(u'C').first, -1);
}

// ------------------------------------------------------- incoming XML folder

struct PastaXML : BancoComponentes {
    QTemporaryDir raiz;

    // Replaces company 10's configuration row so its installation folder is the given path.
    void instalacao(const QString &pasta)
    {
        tdb.exec("delete from conf where confempparcod = 10");
        tdb.exec(QStringLiteral("insert into conf (confempparcod, confdirinst) values (10, '%1')").arg(pasta));
    }
};

TEST_F(PastaXML, EveryLevelIsCreatedBelowTheInstallationFolder)
{
    instalacao(raiz.path());
    QString pasta;
    PastaXMLEntradas(pasta, QDate(2024, 3, 15));
    // The path is installation folder, XML_AUTOMATICO, company 10, year, the month name with
    // accent and capital (unlike NomeMes), then ENTRADAS, and every level is created.
    const QString esperada = raiz.path() + QString::fromUtf8("/XML_AUTOMATICO/10/2024/Março/ENTRADAS");
    EXPECT_EQ(pasta, esperada);
    EXPECT_TRUE(QFileInfo(esperada).isDir());

    // Existing levels are kept as they are.
    QFile marca(raiz.path() + "/XML_AUTOMATICO/10/nota.xml");
    // A file inside an existing level must survive the next call.
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.close();
    PastaXMLEntradas(pasta, QDate(2024, 12, 1));
    EXPECT_EQ(pasta, raiz.path() + "/XML_AUTOMATICO/10/2024/Dezembro/ENTRADAS");
    EXPECT_TRUE(marca.exists());
}

TEST_F(PastaXML, NoPathWhenALevelCannotBeCreatedOrThereIsNoInstallationFolder)
{
    // A file named XML_AUTOMATICO blocks creating that level, so the out-parameter is cleared from
    // ANTERIOR to empty.
    QFile arquivo(raiz.path() + "/XML_AUTOMATICO");
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    instalacao(raiz.path());
    QString pasta = "ANTERIOR";
    PastaXMLEntradas(pasta, QDate(2024, 3, 15));
    EXPECT_EQ(pasta, "");

    // An empty installation folder must not send the levels into the
    // program's working folder.
    const QString trabalho = QDir::currentPath();
    QTemporaryDir outraPasta;
    // A temporary working folder lets the test see whether a stray XML_AUTOMATICO would be created
    // there; the original one is restored at the end.
    QDir::setCurrent(outraPasta.path());
    instalacao("");
    pasta = "ANTERIOR";
    PastaXMLEntradas(pasta, QDate(2024, 3, 15));
    EXPECT_EQ(pasta, "");
    EXPECT_FALSE(QFileInfo::exists("XML_AUTOMATICO"));
    QDir::setCurrent(trabalho);
}

} // namespace
