#pragma once
// What the tests of the company and staff registers share: a database with
// company 10 (in São Paulo) where user 101 ("ana") is logged in, the shared
// register datasets and the sales data module alive as at program start,
// the screens registered; the messages an action shows; and another
// workstation holding its own save open until this one waits for it.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TDMVen.h"
#include "shell/DatasetsCompartilhados.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <thread>

namespace kv::test {

struct BancoPessoal : ::testing::Test, BancoDeTela {
    BancoPessoal()
    {
        tdb.exec(R"(insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP');
            insert into par (parcod, pardes, parfan, parmuncod, parcnpjcpf, parierg, parpaiscod) values
                (10, 'EMPRESA DEZ', 'DEZ', 3550308, '*', 'ISENTO', 1058),
                (20, 'EMPRESA VINTE', 'VINTE', 3550308, '*', 'ISENTO', 1058), (101, 'ANA', 'ANA', 3550308, '*', '', 1058);
            insert into emp (empparcod, empsta, empregtribcod) values (10, 'M', 1), (20, 'F', 1);
            insert into conf (confempparcod, conf_usa_dv_kor_par) select 10, 'N'
                where not exists (select 1 from conf where confempparcod = 10);
            update conf set conf_usa_dv_kor_par = 'N' where confempparcod = 10;)");
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        RegistraTelasCadastros();
    }
    ~BancoPessoal() override
    {
        // A form may take other windows with it: each is deleted only while
        // it still lives.
        QList<QPointer<TForm>> formas;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TForm *>(w))
                formas << f;
        for (const QPointer<TForm> &f : formas)
            delete f.data();
        LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // The texts (without the login line) of the messages the action shows,
    // answered in order.
    static QStringList mensagens(const std::function<void()> &acao, std::initializer_list<const char *> respostas = {})
    {
        ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        acao();
        QStringList textos;
        for (const ShownDialog &d : script.shown())
            textos << d.text.section(QLatin1Char('\n'), 1);
        return textos;
    }

    DatasetsCompartilhados compartilhados;
    TDMVen vendas;
};

// Another workstation inside its own save: its statements run at once, and
// its transaction is committed only once this workstation waits for it.
inline void EmOutraEstacao(const TestDatabase &banco, std::initializer_list<const char *> sqls,
                           const std::function<void()> &acao)
{
    TDatabase outra;
    outra.SetConnectionString(banco.conninfo());
    outra.Open();
    outra.StartTransaction();
    for (const char *sql : sqls)
        outra.Execute(QString::fromUtf8(sql));
    std::thread confirma([&] {
        waitForLockWaiter(banco);
        outra.Commit();
    });
    acao();
    confirma.join();
}

} // namespace kv::test
