#pragma once
// The program signed in on the demo data, for the tests of what a new user
// meets: a database loaded the way the run command loads it (scripts/db-load
// with the demo data of db/demo/), the data-source file the run command
// writes, and the start's own steps up to the main form: the central data
// module, the login form answered as a user answers it, the long-lived data
// modules and the main form. Settings and files go to a private folder.
// Given a data-source file, it signs in through that file instead, to a
// database made elsewhere (the run command's own cluster).
//
// One per test program: the start fills the process-wide session.

#include "app/RegistroSubsistemas.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/AbrirRotina.h"
#include "shell/Inicializacao.h"
#include "shell/Login.h"
#include "shell/TDMComp.h"
#include "shell/TFormLogin.h"
#include "shell/TFormPrincipal.h"
#include "shell/RegistroTelas.h"

#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

class ProgramaDemo
{
public:
    // Loads the demo database and signs in with the login and password.
    // A step that fails fails the test (check HasFatalFailure after it).
    ProgramaDemo(const QString &login, const QString &senha, const QString &fonteDados = QString())
        : m_proprio(std::make_unique<TestDatabase>(TestDatabase::Empty)), m_banco(*m_proprio)
    {
        pastaPropria();
        if (fonteDados.isEmpty()) {
            Carrega(m_banco);
            if (::testing::Test::HasFatalFailure())
                return;
            escreveFonteDados();
        } else {
            qputenv("ODBCINI", fonteDados.toUtf8());
        }
        kv::LimpaRegistroTelas();
        kv::RegistraSubsistemas();
        entra(login, senha);
    }

    // Signs in to a database the test made already (a copy of a database
    // `Carrega` loaded).
    ProgramaDemo(const QString &login, const QString &senha, TestDatabase &banco) : m_banco(banco)
    {
        pastaPropria();
        escreveFonteDados();
        if (::testing::Test::HasFatalFailure())
            return;
        kv::LimpaRegistroTelas();
        kv::RegistraSubsistemas();
        entra(login, senha);
    }

    // Loads the schema and the demo data into the database as the run
    // command does. A failure fails the test.
    static void Carrega(const TestDatabase &banco)
    {
        QProcess carga;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGHOST"), banco.host());
        env.insert(QStringLiteral("PGPORT"), QString::number(banco.port()));
        carga.setProcessEnvironment(env);
        carga.start(sourceDir() + QStringLiteral("/scripts/db-load"), {banco.name(), QStringLiteral("--demo")});
        const bool terminou = carga.waitForFinished(120000);
        ASSERT_TRUE(terminou && carga.exitStatus() == QProcess::NormalExit && carga.exitCode() == 0)
            << "scripts/db-load --demo failed: " << carga.readAllStandardError().toStdString();
    }

    ~ProgramaDemo()
    {
        m_principal.reset();
        m_modulos.reset();
        m_dmcomp.reset();
        kv::LimpaRegistroTelas();
    }

    ProgramaDemo(const ProgramaDemo &) = delete;
    ProgramaDemo &operator=(const ProgramaDemo &) = delete;

    TestDatabase &banco() { return m_banco; }
    TFormPrincipal *principal() const { return m_principal.get(); }

private:
    // The settings and the data-source file of this run only.
    void pastaPropria()
    {
        qputenv("HOME", m_pasta.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_pasta.filePath(QStringLiteral(".config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_pasta.filePath(QStringLiteral(".local/share")).toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
    }

    // What the run command writes for its cluster; the test cluster trusts
    // its socket, so any password serves.
    void escreveFonteDados()
    {
        const QString caminho = m_pasta.filePath(QStringLiteral("odbc.ini"));
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(QStringLiteral("[Kelvora]\nDatabase=%1\nServername=%2\nUID=kelvora\nPassword=demo\nPort=%3\n"
                                     "ConsultaPassword=demo\n")
                          .arg(m_banco.name(), m_banco.host())
                          .arg(m_banco.port())
                          .toUtf8());
        qputenv("ODBCINI", caminho.toUtf8());
    }

    void entra(const QString &login, const QString &senha)
    {
        m_dmcomp = std::make_unique<TDMComp>(QStringList());
        kv::PreparaModuloCentral(*m_dmcomp);
        TControleTransacao::DefineDatabase(vuzov);
        {
            kv::ModalScript roteiro;
            roteiro.with<TFormLogin>([&](TFormLogin &form) {
                form.EditUsuario->SetText(login);
                form.EditSenha->SetText(senha);
                form.spEntrar->Click();
            });
            bool entrou = false;
            try {
                entrou = ::EfetuaLogin();
            } catch (const kv::ModalScriptError &e) {
                // A refusal is shown and the login form comes back.
                FAIL() << "the login was refused: "
                       << (roteiro.shown().size() > 1 ? roteiro.shown()[1].text.toStdString() : e.what());
            }
            ASSERT_TRUE(entrou) << "the login form was left";
        }
        m_modulos = std::make_unique<QObject>();
        kv::CriaModulosDeDados(*m_modulos);
        m_principal = std::make_unique<TFormPrincipal>();
        m_principal->DoCreate();
        m_principal->showMaximized();
    }

    QTemporaryDir m_pasta;
    std::unique_ptr<TestDatabase> m_proprio;
    TestDatabase &m_banco;
    std::unique_ptr<TDMComp> m_dmcomp;
    std::unique_ptr<QObject> m_modulos;
    std::unique_ptr<TFormPrincipal> m_principal;
};

// Every dialog the script met, with its class and text, for a failure.
inline QString mensagens(const kv::ModalScript &roteiro)
{
    QStringList textos;
    for (const kv::ShownDialog &d : roteiro.shown())
        textos << d.dialogClass + QStringLiteral(": ") + d.text;
    return textos.join(QLatin1Char('\n'));
}

// The shown screen of the type, made the active window; null when none is
// shown.
template <typename Tela> Tela *telaMostrada()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<Tela *>(w); f && f->isVisible()) {
            kv::test::showActive(f);
            return f;
        }
    return nullptr;
}

// The screen a routine of the menu opens, shown as the user sees it; null
// (the test failed, with the messages shown) when it did not open.
template <typename Tela> Tela *abreRotina(const char *rotina, const kv::ModalScript &roteiro)
{
    AbrirRotina(QString::fromLatin1(rotina));
    if (Tela *f = telaMostrada<Tela>())
        return f;
    ADD_FAILURE() << "the routine " << rotina << " did not open its screen:\n" << mensagens(roteiro).toStdString();
    return nullptr;
}

// The windows of the program that are shown now.
inline QList<QPointer<QWidget>> JanelasAbertas()
{
    QList<QPointer<QWidget>> janelas;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            janelas << w;
    return janelas;
}

// Closes a window as the user leaves it: a question about pending changes
// is answered "No" (leave without saving).
inline void FechaJanela(const QPointer<QWidget> &janela)
{
    {
        kv::ModalScript roteiro;
        for (int i = 0; i < 3; ++i)
            roteiro.result(mrNo);
        if (auto *form = qobject_cast<TForm *>(janela.data()))
            kv::guarded(form, [form] { form->Close(); });
        else
            janela->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete janela.data();
}

} // namespace kv::test
