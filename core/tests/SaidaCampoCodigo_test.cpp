// A code typed into a code field takes effect however the user leaves the
// field: Tab, a click on another field, or a click on a toolbar button,
// whose action then sees the code's description already filled. Each kind
// of code field the screens build: the lookup binder on a plain edit and on
// a data-aware edit, and a code edit wired by hand to the code routines.
#include "core/CamposCodigo.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"

#include "ApoioBusca.h"

#include <QMouseEvent>

using namespace apoiobusca;

namespace {

// A press and release of the left button in the middle of the widget; a
// widget that takes the focus on a click takes it first, as the
// application gives it on a real press.
void clica(QWidget *w)
{
    if (w->focusPolicy() & Qt::ClickFocus)
        w->setFocus(Qt::MouseFocusReason);
    const QPointF ponto(w->width() / 2.0, w->height() / 2.0);
    for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent evento(tipo, ponto, w->mapToGlobal(ponto), Qt::LeftButton,
                           tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &evento);
    }
    QCoreApplication::processEvents();
}

enum class Saida { Tab, CliqueEmOutroCampo, BotaoDaBarra };

struct TelaComBarra : TelaBusca {
    TToolBar *barra = nullptr;
    TToolButton *botao = nullptr;
    QString vistoPeloBotao;
    int cliques = 0;

    TelaComBarra()
    {
        barra = new TToolBar(tela);
        barra->SetBounds(0, 150, 400, 40);
        botao = new TToolButton(barra, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
        botao->OnClick = [this](TObject *) {
            ++cliques;
            vistoPeloBotao = tela->EditDes->Text();
        };
        barra->show();
    }

    // Types the code into the field and leaves it.
    void digitaESai(QWidget *codigo, const QString &texto, Saida saida)
    {
        kv::test::showActive(tela);
        codigo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        kv::test::type(texto);
        switch (saida) {
        case Saida::Tab: kv::test::key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); break;
        case Saida::CliqueEmOutroCampo: clica(tela->EditProx); break;
        case Saida::BotaoDaBarra: clica(botao); break;
        }
        QCoreApplication::processEvents();
    }
};

TEST_F(TelaComBarra, EveryKindOfCodeFieldTakesItsCodeHoweverItIsLeft)
{
    // The data-aware code field edits a record of its own.
    TQuery q;
    q.SetDatabase(&db);
    q.SQL.SetText(QStringLiteral("select cast(null as integer) as muncod"));
    q.SetCachedUpdates(true);
    q.Open();
    q.Edit();
    TDataSource fonte(&q);
    auto *deDados = new TDBEdit(tela);
    deDados->SetName(QStringLiteral("DBEditCod"));
    deDados->SetBounds(4, 80, 80, 22);
    deDados->SetDataSource(&fonte);
    deDados->SetDataField(QStringLiteral("muncod"));
    auto *aMao = new TEdit(tela);
    aMao->SetName(QStringLiteral("EditCodMao"));
    aMao->SetBounds(4, 110, 80, 22);
    aMao->show();
    deDados->show();
    // Tab leaves each code field for the field after it.
    kv::setTabOrder({tela->EditCod, tela->EditProx, deDados, aMao});

    const TCriadorSQL sql(QStringLiteral("tst_mun"), QStringLiteral("muncod"), QStringLiteral("mundes, munufsigla"));
    const auto provedor = [sql](QObject *s, quint8 tipo, QString &texto) { sql.RetornaSQL(s, tipo, texto); };
    new TCriadorLookup(tela->EditCod, {tela->EditDes, tela->EditUF}, tela->bbCod, provedor);
    new TCriadorLookup(deDados, {tela->EditDes, tela->EditUF}, tela->bbCod, provedor);
    // The usual wiring of a code edit by hand.
    aMao->OnEnter = [this, aMao](TObject *) {
        LembrarCodigo = true;
        SaiCampoCodigo(aMao, {tela->EditDes, tela->EditUF});
    };
    aMao->OnExit = [this, aMao](TObject *s) {
        SaiCampo(s);
        if (TiraZerosEsquerda(aMao->Text()) != CodigoLembrado)
            ValidaCodigo(nullptr, aMao, {tela->EditDes, tela->EditUF}, QString::fromLatin1(codigoMun),
                         QString::fromLatin1(buscaMun), tela->bbCod, true, true);
    };

    const struct {
        const char *tipo;
        QWidget *codigo;
    } campos[] = {{"lookup binder", tela->EditCod}, {"data-aware lookup binder", deDados}, {"wired by hand", aMao}};
    const struct {
        const char *como;
        Saida saida;
    } saidas[] = {{"Tab", Saida::Tab},
                  {"a click on another field", Saida::CliqueEmOutroCampo},
                  {"a toolbar button", Saida::BotaoDaBarra}};
    for (const auto &c : campos)
        for (const auto &s : saidas) {
            const std::string caso = std::string(c.tipo) + ", left by " + s.como;
            // Each case starts from an empty code, outside the field.
            tela->EditProx->SetFocus();
            QCoreApplication::processEvents();
            if (auto *e = dynamic_cast<kv::EditBase *>(c.codigo))
                e->SetText(QString());
            tela->EditDes->SetText(QString());
            cliques = 0;
            vistoPeloBotao.clear();

            kv::ModalScript roteiro;
            digitaESai(c.codigo, QStringLiteral("7"), s.saida);
            EXPECT_TRUE(roteiro.shown().empty()) << caso;  // a known code opens no list
            EXPECT_EQ(tela->EditDes->Text(), "SANTOS") << caso;
            EXPECT_EQ(tela->EditUF->Text(), "SP") << caso;
            if (s.saida == Saida::BotaoDaBarra) {
                // The action ran once, after the exit check; the field keeps
                // the focus, and leaving it now asks nothing more.
                EXPECT_EQ(cliques, 1) << caso;
                EXPECT_EQ(vistoPeloBotao, "SANTOS") << caso;
                EXPECT_EQ(focado(), c.codigo->objectName()) << caso;
                tela->EditDes->SetText(QStringLiteral("INTACTA"));
                tela->EditProx->SetFocus();
                QCoreApplication::processEvents();
                EXPECT_TRUE(roteiro.shown().empty()) << caso;
            }
            q.FieldByName(QStringLiteral("muncod"))->Clear();
        }
}

TEST_F(TelaComBarra, AFieldThatRefusesToBeLeftKeepsTheFocusAndTheButtonDoesNothing)
{
    tela->EditCod->OnExit = [this](TObject *) {
        if (tela->EditCod->Text() == QLatin1String("0"))
            throw Exception(QStringLiteral("Código inválido."));
    };
    // The refusal goes to the application's handler, which shows it.
    digitaESai(tela->EditCod, QStringLiteral("0"), Saida::BotaoDaBarra);
    EXPECT_EQ(cliques, 0);
    EXPECT_EQ(focado(), "EditCod");

    // Corrected, the same click goes through.
    tela->EditCod->SetText(QStringLiteral("7"));
    clica(botao);
    EXPECT_EQ(cliques, 1);
}

} // namespace

TEST_F(TelaComBarra, ARefusedCodeKeepsTheFocusFromAButtonThatTakesIt)
{
    // A dialog's OK or a bitmap button takes the focus when pressed: the
    // binder refused "1,2" on leaving and kept the field, and the release
    // still clicked the button, whose action ran with the refused code.
    auto *ok = new TBitBtn(tela, QStringLiteral("OK"));
    ok->SetName(QStringLiteral("bbOK"));
    ok->SetBounds(200, 40, 60, 24);
    ok->show();
    ok->OnClick = [this](TObject *) {
        ++cliques;
        vistoPeloBotao = tela->EditDes->Text();
    };
    new TCriadorLookup(tela->EditCod, {tela->EditDes, tela->EditUF}, tela->bbCod,
                       TCriadorSQL(QStringLiteral("tst_mun"), QStringLiteral("muncod"), QStringLiteral("mundes, munufsigla"))
                           .Provedor());
    kv::test::showActive(tela);
    tela->EditCod->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    kv::test::type(QStringLiteral("1,2"));
    kv::ModalScript roteiro;
    roteiro.result(1);
    clica(ok);
    ASSERT_EQ(roteiro.shown().size(), 1u);
    EXPECT_TRUE(roteiro.last().text.contains(QStringLiteral("Valor inválido"))) << roteiro.last().text.toStdString();
    EXPECT_EQ(cliques, 0);
    EXPECT_EQ(focado(), "EditCod");
    EXPECT_EQ(tela->EditCod->Text(), "1,2");

    // Mended, the same click leaves the field (its code looked up) and runs
    // (the message leaves no window active: the screen comes to the front).
    kv::test::showActive(tela);
    tela->EditCod->selectAll();
    kv::test::type(QStringLiteral("7"));
    clica(ok);
    EXPECT_EQ(cliques, 1);
    EXPECT_EQ(vistoPeloBotao, "SANTOS");
    EXPECT_EQ(roteiro.shown().size(), 1u);
}

TEST_F(TelaComBarra, ACodeWiredByHandIsRefusedWhenNoWholeNumberOnlyWhereItsKeyIsANumber)
{
    // The code routine sent "1,2" to the by-code statement of a number key
    // as typed: the database's own error came up ("Erro na abertura da
    // tabela"), or, for "12a" in a list of codes, no row. A text key (a
    // code of letters) is looked up as typed, as before.
    criaTextos(tdb);
    auto *rotulo = new TLabel(tela, QStringLiteral("Cobrança:"));
    rotulo->SetBounds(200, 83, 60, 16);
    auto *aMao = new TEdit(tela);
    aMao->SetName(QStringLiteral("EditCodMao"));
    aMao->SetBounds(270, 80, 80, 22);
    aMao->show();
    kv::setTabOrder({tela->EditCod, aMao, tela->EditProx});
    const struct {
        const char *caso, *porCodigo, *busca, *digitado;
        bool recusado;
    } casos[] = {
        {"a number key, a list typed", codigoMun, buscaMun, "1,2", true},
        {"a number key, letters pasted", codigoMun, buscaMun, "12a", true},
        {"a text key", "select txtdes from tst_txt where txtcod = :0",
         "select txtcod, txtdes from tst_txt where txtcod like :0 order by txtcod", "A,B", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        aMao->OnExit = [&](TObject *) {
            ValidaCodigo(nullptr, aMao, {tela->EditDes}, QString::fromLatin1(c.porCodigo),
                         QString::fromLatin1(c.busca), nullptr, true, true);
        };
        aMao->SetText(QString());
        kv::test::showActive(tela);
        aMao->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        kv::test::type(QString::fromLatin1(c.digitado));
        kv::ModalScript roteiro;
        if (c.recusado)
            roteiro.result(1);
        else
            roteiro.answer(cancela());
        kv::test::key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QCoreApplication::processEvents();
        ASSERT_FALSE(roteiro.shown().empty());
        if (c.recusado) {
            EXPECT_EQ(roteiro.shown().size(), 1u);
            EXPECT_EQ(roteiro.last().dialogClass, "TFormMens");
            EXPECT_TRUE(roteiro.last().text.contains(QString::fromUtf8("Valor inválido para o campo \"Cobrança\".")))
                << roteiro.last().text.toStdString();
            EXPECT_EQ(aMao->Text(), QString::fromLatin1(c.digitado));
            EXPECT_EQ(focado(), "EditCodMao");
        } else {
            // Not found: the lookup opens over the codes, as for any code.
            EXPECT_NE(roteiro.shown().front().dialogClass, "TFormMens") << roteiro.shown().front().text.toStdString();
        }
        aMao->OnExit = nullptr;
        tela->EditProx->SetFocus();
        QCoreApplication::processEvents();
    }
}
