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
