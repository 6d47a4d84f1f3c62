// Every code field bound to a lookup on every registered screen, opened on
// the demo data: a field whose key column is text (a state "SP", an account
// "1.1.02") takes the letters typed, and a field whose key is a number takes
// only digits, so that "12a" never reaches the database as a code. A field
// searched as text (not by code) takes letters whatever its key.
//
// "12a" goes through the field's own key handler, as the edit calls it on
// each key (the binder's, or the screen's own where the screen has one):
// many of these fields are read-only until the screen's "Novo" or
// "Alterar", and the key filter is what is asked of them here.

#include "app/tests/ProgramaDemo.h"
#include "core/Aplicacao.h"
#include "core/DialogosBusca.h"
#include "core/FormBusca.h"
#include "core/ListaForms.h"
#include "core/RotinasBematech.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "core/TRegistroWindows.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// Fields whose screen decides otherwise on purpose, as "<screen>: <field>",
// with what "12a" typed shows there and why.
struct Excecao {
    const char *campo, *visto, *motivo;
};
const Excecao excecoes[] = {
    {"TFormCPRPag: EditContaCod", "12a", "in its other mode it takes the account's accounting code (\"1.1.02\")"},
    {"TFormCPRPag: EditCCCod", "12a", "in its other mode it takes the cost centre's accounting code"},
    {"TFormRelRelacaoVenda: EditVei", "12a",
     "the vehicle's code is compared as text: a letter finds no vehicle and opens the search"},
    {"TFormPro: EditUVEVUn", "a", "a unit is letters only (the screen's own key filter)"},
    {"TFrmCFrete: DBEditCST", "12", "a tax situation code is digits kept as text"},
};

// Whether the search statement's first column (the key) is text, as the
// demo database gives it; nullopt when the statement cannot be opened as
// the screen stands (it is completed from other fields).
std::optional<bool> chaveDeTexto(const QString &busca)
{
    try {
        TQuery q;
        q.SetDatabase(vuzov);
        q.SQL.SetText(QStringLiteral("select * from (") + kv::ComLimite(busca, false, 0)
                      + QStringLiteral(") chave limit 0"));
        kv::LigaPadrao(q, QStringLiteral("%"));
        q.Open();
        if (q.FieldCount() == 0)
            return std::nullopt;
        const TFieldType tipo = q.Fields()[0]->DataType();
        return tipo == ftString || tipo == ftFixedChar || tipo == ftWideString || tipo == ftMemo;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// "12a" through the field's key handler, key by key: what the field keeps.
QString digita(kv::EditBase *campo, const QString &texto)
{
    QString visto;
    for (QChar c : texto) {
        QChar tecla = c;
        if (campo->OnKeyPress)
            campo->OnKeyPress(campo, tecla);
        if (!tecla.isNull())
            visto += tecla;
    }
    return visto;
}

class CodigosLookup : public ::testing::Test
{
protected:
    QStringList falhas, semChave;
    std::set<QString> vistos, usadas;
    int campos = 0;

    void confere(QWidget *janela, const QString &classe)
    {
        for (TCriadorLookup *binder : janela->findChildren<TCriadorLookup *>()) {
            auto *campo = dynamic_cast<kv::EditBase *>(binder->parent());
            if (!campo)
                continue;
            const QString nome = classe + QStringLiteral(": ") + binder->parent()->objectName();
            if (!vistos.insert(nome).second)
                continue;
            ++campos;
            const QString busca = binder->SQLBusca();
            const std::optional<bool> texto = chaveDeTexto(busca);
            const QString visto = digita(campo, QStringLiteral("12a"));
            if (!texto) {
                semChave << nome + QStringLiteral(" takes \"") + visto + QStringLiteral("\"");
                continue;
            }
            QString esperado = *texto || !binder->PorCodigo ? QStringLiteral("12a") : QStringLiteral("12");
            for (const Excecao &e : excecoes)
                if (nome == QLatin1String(e.campo)) {
                    esperado = QString::fromLatin1(e.visto);
                    usadas.insert(nome);
                }
            // In the field's case (a field of capitals shows "12A").
            if (visto.compare(esperado, Qt::CaseInsensitive) != 0)
                falhas << nome + QStringLiteral(" (key ") + (*texto ? QStringLiteral("text") : QStringLiteral("number"))
                              + QStringLiteral(", ") + busca.simplified() + QStringLiteral("): \"12a\" typed shows \"")
                              + visto + QStringLiteral("\"");
        }
    }

    void abre(const QString &classe)
    {
        const auto antes = kv::test::JanelasAbertas();
        kv::setExceptionHandler([](const std::exception &) {}, this);
        {
            kv::ModalScript roteiro;
            for (int i = 0; i < 4; ++i)
                roteiro.call([&](QDialog &dlg) {
                    if (QString::fromLatin1(dlg.metaObject()->className()) != QLatin1String("TFormMens"))
                        confere(&dlg, classe);
                    dlg.done(mrCancel);
                });
            try {
                kv::MostraTela(classe);
                QCoreApplication::processEvents();
            } catch (const std::exception &) {
                // Opening is app_Telas's to judge.
            }
        }
        for (const QPointer<QWidget> &janela : kv::test::JanelasAbertas()) {
            if (!janela || antes.contains(janela))
                continue;
            confere(janela, classe);
            kv::test::FechaJanela(janela);
        }
        kv::clearExceptionHandler(this);
    }
};

TEST_F(CodigosLookup, EveryCodeFieldTakesLettersExactlyWhenItsKeyIsText)
{
    kv::test::ProgramaDemo programa(QStringLiteral("kelvora"), QStringLiteral("kelvora"));
    ASSERT_FALSE(HasFatalFailure());
#ifdef KV_TEST_IMPRESSORA_FISCAL
    GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QStringLiteral(KV_TEST_IMPRESSORA_FISCAL));
#endif
    for (const QString &classe : kv::TelasConhecidas())
        if (kv::TelaRegistrada(classe))
            abre(classe);
    LiberaListaForms();
    std::cout << campos << " code fields bound to a lookup\n";
    for (const QString &s : std::as_const(semChave))
        std::cout << "  key not readable as the screen opens: " << s.toStdString() << '\n';
    EXPECT_GT(campos, 100);
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
    // Every exception still names a field that exists.
    for (const Excecao &e : excecoes)
        EXPECT_TRUE(usadas.count(QString::fromLatin1(e.campo))) << e.campo << " (" << e.motivo << ") no longer found";
}

} // namespace
