// The lookup binder on a screen, driven by keys and focus moves: Space and
// the button open the lookup, a chosen row fills the code and descriptions,
// a typed code is checked on leaving only when it changed, an unknown code
// opens the lookup and keeps the field, and the screen's own handlers win.
#include "core/TCriadorLookup.h"

#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "core/TFormL.h"
#include "core/TFormLAvanc.h"

#include "ApoioBusca.h"

using namespace apoiobusca;
using kv::test::key;
using kv::test::type;

// The screen's binder over the municipalities, counting the codes it sends
// (the by-code statements it asks for; the search statement is also asked
// for the type of its key).
struct Binder : TelaBusca {
    int pedidos = 0;
    QString quebrada;  // when set, the by-code statement given instead
    TCriadorLookup *binder = nullptr;

    TProvedorSQL provedor()
    {
        const TCriadorSQL sql(QStringLiteral("tst_mun"), QStringLiteral("muncod"), QStringLiteral("mundes, munufsigla"));
        return [this, sql](QObject *s, quint8 tipo, QString &texto) {
            if (tipo == 1)
                ++pedidos;
            sql.RetornaSQL(s, tipo, texto);
            if (tipo == 1 && !quebrada.isEmpty())
                texto = quebrada;
        };
    }
    void cria()
    {
        binder = new TCriadorLookup(tela->EditCod, {tela->EditDes, tela->EditUF}, tela->bbCod, provedor());
        LembrarCodigo = true;
    }
    void entra()
    {
        kv::test::showActive(tela);
        tela->EditCod->SetFocus();
        QCoreApplication::processEvents();
    }
    void sai()
    {
        kv::test::showActive(tela);
        tela->EditProx->SetFocus();
        QCoreApplication::processEvents();
    }
    void espaco() { key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")); }
};

TEST_F(Binder, SpaceOpensTheLookupAndTheChosenRowFillsCodeAndDescriptions)
{
    cria();
    entra();
    kv::ModalScript script;
    script.answer(escolhe(QStringLiteral("codigo"), 7));
    espaco();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().dialogClass, "TFormL");
    EXPECT_EQ(tela->EditCod->Text(), "7");
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");
    EXPECT_EQ(tela->EditUF->Text(), "SP");
    EXPECT_FALSE(PesquisaAberta);

    // The button does the same.
    script.answer(escolhe(QStringLiteral("codigo"), 5));
    tela->bbCod->Click();
    EXPECT_EQ(tela->EditCod->Text(), "5");
    EXPECT_EQ(tela->EditDes->Text(), "CAMPINAS");
}

TEST_F(Binder, TypedUnknownCodeOpensTheLookupAndCancellingKeepsTheField)
{
    cria();
    entra();
    type(QStringLiteral("99"));
    kv::ModalScript script;
    int linhas = 0;
    script.answer(olhaECancela([&](kv::FormBusca &f) { linhas = f.DBGridB->DataSource()->DataSet()->RecordCount(); }));
    sai();
    ASSERT_EQ(script.shown().size(), 1u);  // the lookup, and no message
    EXPECT_EQ(script.last().dialogClass, "TFormL");
    EXPECT_EQ(linhas, 50);
    EXPECT_EQ(tela->EditCod->Text(), "99");
    EXPECT_EQ(focado(), "EditCod");

    // Leaving again with the code unchanged asks again; a row chosen now fills it.
    script.answer(escolhe(QStringLiteral("codigo"), 3));
    sai();
    EXPECT_EQ(tela->EditCod->Text(), "3");
    EXPECT_EQ(tela->EditDes->Text(), "SAO PAULO");
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(Binder, OnlyAChangedCodeIsLookedUpOnLeaving)
{
    cria();
    tela->EditCod->SetText(QStringLiteral("7"));
    tela->EditDes->SetText(QStringLiteral("SANTOS"));
    entra();
    sai();
    EXPECT_EQ(pedidos, 0);
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");

    // "007" on entry is not "7": it is looked up.
    tela->EditCod->SetText(QStringLiteral("007"));
    tela->EditDes->SetText(QStringLiteral("ANTIGA"));
    entra();
    sai();
    EXPECT_GT(pedidos, 0);
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");

    // Emptying the code clears the descriptions at once; leaving it empty asks nothing.
    pedidos = 0;
    entra();
    tela->EditCod->selectAll();
    key(Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
    EXPECT_EQ(tela->EditDes->Text(), "");
    EXPECT_EQ(tela->EditUF->Text(), "");
    sai();
    EXPECT_EQ(pedidos, 0);
}

TEST_F(Binder, CodeFieldTakesOnlyDigitsAndClearsItsDependents)
{
    cria();
    binder->DefinirDependentes({tela->EditProx});
    tela->EditProx->SetText(QStringLiteral("12"));
    entra();
    type(QStringLiteral("4a,"));
    EXPECT_EQ(tela->EditCod->Text(), "4,");
    EXPECT_EQ(tela->EditProx->Text(), "");
}

TEST_F(Binder, ScreensOwnExitKeepsTheBinderOutOfLeaving)
{
    int saidas = 0;
    tela->EditCod->OnExit = [&](TObject *) { ++saidas; };
    cria();
    entra();
    type(QStringLiteral("7"));
    sai();
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(pedidos, 0);
    EXPECT_EQ(tela->EditDes->Text(), "");
}

TEST_F(Binder, ScreensOwnButtonIsCalledWhenAFieldWithTextIsLeft)
{
    QList<QObject *> cliques;
    tela->bbCod->OnClick = [&](TObject *s) { cliques << s; };
    cria();
    entra();
    type(QStringLiteral("7"));
    sai();
    entra();
    sai();
    ASSERT_EQ(cliques.size(), 2);
    EXPECT_EQ(cliques[0], tela->EditCod);
    EXPECT_EQ(cliques[1], tela->EditCod);
    EXPECT_EQ(pedidos, 0);
}

TEST_F(Binder, MultiSelectionListsEveryRowAndGivesAQuotedList)
{
    cria();
    binder->Instancia()->MultiSelecao = true;
    entra();
    kv::ModalScript script;
    int linhas = 0;
    script.with<TFormLAvanc>([&](TFormLAvanc &f) {
        linhas = f.QueryLoc.RecordCount();
        for (int codigo : {1, 5}) {
            ASSERT_TRUE(f.QueryLoc.Locate(QStringLiteral("codigo"), codigo));
            teclaNaGrade(f, Qt::Key_Space, QStringLiteral(" "));
        }
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
    espaco();
    EXPECT_EQ(linhas, 57);
    EXPECT_EQ(tela->EditCod->Text(), "VÁRIOS");
    EXPECT_EQ(tela->EditDes->Text(), "5,1");
    EXPECT_EQ(binder->CodigosSelecionados(), "'5','1'");

    tela->EditCod->SetText(QStringLiteral("7"));
    EXPECT_EQ(binder->CodigosSelecionados(), "'7'");
    tela->EditCod->SetText(QString());
    EXPECT_EQ(binder->CodigosSelecionados(), "");
}

TEST_F(Binder, TextLeftInAFieldNotByCodeIsSearched)
{
    cria();
    binder->SoDigitos = false;
    binder->PorCodigo = false;
    kv::ModalScript script;
    // One row: taken without the dialog.
    entra();
    type(QStringLiteral("7"));
    sai();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");

    // Nothing matches: every row is offered.
    int linhas = 0;
    script.answer(olhaECancela([&](kv::FormBusca &f) { linhas = f.DBGridB->DataSource()->DataSet()->RecordCount(); }));
    entra();
    tela->EditCod->selectAll();
    type(QStringLiteral("X"));
    sai();
    EXPECT_EQ(linhas, 50);
    EXPECT_EQ(focado(), "EditCod");
}

TEST_F(Binder, TypedTextIsSearchedAndListedLiterally)
{
    criaTextos(tdb);
    binder = new TCriadorLookup(tela->EditCod, {tela->EditDes}, tela->bbCod,
                                [](QObject *s, quint8 tipo, QString &texto) {
                                    TCriadorSQL(QStringLiteral("tst_txt"), QStringLiteral("txtcod"),
                                                QStringLiteral("txtdes"))
                                        .RetornaSQL(s, tipo, texto);
                                });
    binder->SoDigitos = false;
    binder->PorCodigo = false;
    const struct {
        const char *digitado, *descricao;
    } casos[] = {
        {"A_B", "SUBLINHADO"},  {"A\\B", "BARRA"},          {"50%", "PORCENTO"},
        {"D'AGUA", "APOSTROFO"}, {"SÃO JOÃO", "ACENTOS"},
    };
    kv::ModalScript script;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        // Pasted, as a blank typed here would open the lookup.
        entra();
        tela->EditCod->SetText(QString::fromUtf8(c.digitado));
        sai();
        // One row matches: it is taken without the dialog.
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(tela->EditDes->Text(), QString::fromUtf8(c.descricao));
    }

    // The chosen codes go into an IN list with their quotes doubled.
    const struct {
        const char *codigos;
        const char *linhas;
    } listas[] = {
        {"D'AGUA,A_B", "2"},
        {"SP') or ('1'='1", "0"},
        {"X'; DROP TABLE TST_TXT; --", "1"},
    };
    for (const auto &l : listas) {
        SCOPED_TRACE(l.codigos);
        tela->EditCod->SetText(QString::fromUtf8(l.codigos));
        EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from tst_txt where txtcod in (%1)")
                              .arg(binder->CodigosSelecionados())),
                  l.linhas);
    }
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from tst_txt")), "11");
}

TEST_F(Binder, HighlightRuleGoesToTheLookup)
{
    cria();
    binder->DefinirDestaque(QStringLiteral("munufsigla"), QStringLiteral("SP"), 255);
    entra();
    kv::ModalScript script;
    script.with<TFormL>([](TFormL &f) {
        EXPECT_TRUE(f.DestaqueAtivo);
        EXPECT_EQ(f.Destaque.Campo, "munufsigla");
        EXPECT_EQ(f.Destaque.Cor, 255);
        f.grab();  // paints the rows through the rule
        teclaNaGrade(f, Qt::Key_Escape, QString(QChar(27)));
    });
    espaco();
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(Binder, FailureWhileLeavingEmptiesTheCode)
{
    QString recebida;
    Application().OnException = [&](TObject *, const std::exception &e) { recebida = QString::fromUtf8(e.what()); };
    cria();
    quebrada = QStringLiteral("select from nowhere where :0 = 1");
    entra();
    type(QStringLiteral("7"));
    sai();
    Application().OnException = nullptr;
    EXPECT_EQ(tela->EditCod->Text(), "");
    EXPECT_TRUE(recebida.startsWith(QStringLiteral("Erro na abertura da tabela"))) << recebida.toStdString();
}

TEST_F(Binder, ACodeTypedThatIsNoWholeNumberIsRefusedOnLeavingNamingTheField)
{
    // Typed by keys and left by Tab. Sent as typed, the text reached the
    // by-code statement as the code; a multi-selection field cut it to its
    // digits and took another code ("1,2" became 12, with its description).
    auto *rotulo = new TLabel(tela, QStringLiteral("Município:"));
    rotulo->SetBounds(4, 7, 60, 16);
    tela->EditCod->SetBounds(70, 4, 60, 22);
    const struct {
        const char *caso, *digitado, *visto;
        bool multi, teclasDaTela, saidaDaTela;
    } casos[] = {
        {"one code, a list typed", "1,2", "1,2", false, false, false},
        {"multi-selection, a list typed", "1,2", "1,2", true, false, false},
        {"the screen's own keys let letters in", "12a", "12a", false, true, false},
        {"the screen's own exit runs the lookup", "1,2", "1,2", false, false, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tela->EditCod->SetText(QString());
        tela->EditCod->OnKeyPress = nullptr;
        if (c.teclasDaTela)
            tela->EditCod->OnKeyPress = [](TObject *, QChar &) {};
        if (c.saidaDaTela)
            tela->EditCod->OnExit = [this](TObject *s) { binder->ExecutarLookup(s); };
        cria();
        binder->MultiSelecao = c.multi;
        entra();
        type(QString::fromUtf8(c.digitado));
        ASSERT_EQ(tela->EditCod->Text(), QString::fromUtf8(c.visto));
        pedidos = 0;
        kv::ModalScript script;
        script.result(1);
        key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QCoreApplication::processEvents();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().dialogClass, "TFormMens");
        EXPECT_TRUE(script.last().text.contains(QString::fromUtf8("Valor inválido para o campo \"Município\".")))
            << script.last().text.toStdString();
        EXPECT_EQ(pedidos, 0);
        EXPECT_EQ(tela->EditCod->Text(), QString::fromUtf8(c.visto));
        EXPECT_EQ(tela->EditDes->Text(), "");
        EXPECT_EQ(focado(), "EditCod");

        // Mended by the user, the code is looked up as always (the message
        // leaves no window active: the screen comes to the front again).
        kv::test::showActive(tela);
        tela->EditCod->selectAll();
        type(QStringLiteral("7"));
        key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QCoreApplication::processEvents();
        EXPECT_EQ(tela->EditDes->Text(), "SANTOS");
        EXPECT_EQ(script.shown().size(), 1u);
        delete binder;
        binder = nullptr;
        tela->EditCod->OnEnter = nullptr;
        tela->EditCod->OnExit = nullptr;
        tela->EditCod->OnChange = nullptr;
        tela->EditCod->OnKeyPress = nullptr;
        tela->bbCod->OnClick = nullptr;
    }

    // Without a label, the refusal names the text.
    cria();
    rotulo->SetBounds(200, 100, 60, 16);
    entra();
    type(QStringLiteral("1,2"));
    kv::ModalScript script;
    script.result(1);
    sai();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.contains(QStringLiteral("Valor inválido: \"1,2\"."))) << script.last().text.toStdString();
}

TEST_F(Binder, TheKeyColumnDecidesWhetherTheCodeTakesLetters)
{
    // A field of letter codes left as a digit code dropped the letters as
    // typed ("SP" became "") and refused what was pasted on leaving; a
    // digit code taking letters sent "12a" to the database as the code.
    criaTextos(tdb);
    tdb.exec("create table tst_uf (ufsigla char(2) primary key, ufdes varchar(40))");
    tdb.exec("insert into tst_uf values ('SP', 'SAO PAULO'), ('RS', 'RIO GRANDE DO SUL')");
    const struct {
        const char *caso;
        TCriadorSQL sql;
        std::optional<bool> definido;
        const char *visto;
    } casos[] = {
        {"an integer key takes digits", TCriadorSQL(QStringLiteral("tst_mun"), QStringLiteral("muncod"), QStringLiteral("mundes")), std::nullopt, "12"},
        {"a varchar key takes letters", TCriadorSQL(QStringLiteral("tst_txt"), QStringLiteral("txtcod"), QStringLiteral("txtdes")), std::nullopt, "12a"},
        {"a char key takes letters", TCriadorSQL(QStringLiteral("tst_uf"), QStringLiteral("ufsigla"), QStringLiteral("ufdes")), std::nullopt, "12a"},
        {"a key chosen in a complete select",
         TCriadorSQL(QStringLiteral("select munufsigla, mundes from tst_mun")), std::nullopt, "12a"},
        {"the screen lets letters into an integer key", TCriadorSQL(QStringLiteral("tst_mun"), QStringLiteral("muncod"), QStringLiteral("mundes")), false, "12a"},
        {"the screen keeps a text key to digits", TCriadorSQL(QStringLiteral("tst_uf"), QStringLiteral("ufsigla"), QStringLiteral("ufdes")), true, "12"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        binder = new TCriadorLookup(tela->EditCod, {tela->EditDes}, tela->bbCod, c.sql.Provedor());
        if (c.definido)
            binder->SoDigitos = *c.definido;
        entra();
        type(QStringLiteral("12a"));
        EXPECT_EQ(tela->EditCod->Text().toLower(), QString::fromUtf8(c.visto));
        EXPECT_EQ(bool(binder->SoDigitos), QString::fromUtf8(c.visto) == QLatin1String("12"));
        delete binder;
        binder = nullptr;
        tela->EditCod->OnEnter = nullptr;
        tela->EditCod->OnExit = nullptr;
        tela->EditCod->OnChange = nullptr;
        tela->EditCod->OnKeyPress = nullptr;
        tela->bbCod->OnClick = nullptr;
        tela->EditCod->SetText(QString());
        tela->EditProx->SetFocus();
    }

    // A letter code typed is looked up as typed, never refused as no number.
    binder = new TCriadorLookup(tela->EditCod, {tela->EditDes}, tela->bbCod,
                                TCriadorSQL(QStringLiteral("tst_uf"), QStringLiteral("ufsigla"), QStringLiteral("ufdes")).Provedor());
    entra();
    type(QStringLiteral("SP"));
    kv::ModalScript script;
    sai();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(tela->EditCod->Text(), "SP");
    EXPECT_EQ(tela->EditDes->Text(), "SAO PAULO");
}

TEST_F(Binder, AKeyColumnThatCannotBeReadLeavesTheOpenTransactionWhole)
{
    // Asked inside a save's transaction, a search statement the screen
    // completes later fails: the transaction must not be aborted by it.
    binder = new TCriadorLookup(tela->EditCod, {tela->EditDes}, tela->bbCod,
                                ProvedorSQL(QStringLiteral("select x from tst_nada where y = :0"),
                                            QStringLiteral("select x, y from tst_nada where x like :0")));
    db.StartTransaction();
    ExecutaSQL(QStringLiteral("insert into tst_mun values (61, 'ANTES', 'RS')"));
    entra();
    type(QStringLiteral("4a"));
    EXPECT_EQ(tela->EditCod->Text(), "4");
    ExecutaSQL(QStringLiteral("insert into tst_mun values (62, 'DEPOIS', 'RS')"));
    db.Commit();
    EXPECT_EQ(RetornaValor(QStringLiteral("select count(*) from tst_mun where muncod in (61, 62)")).toInt(), 2);
}
