/*
 * Runs the product register as a program of its own, starting from its command line. The line is
 * checked and parsed into its fields. A database connection is opened and set as the global
 * `vuzov` and as the transaction control's database, and the company is checked against `emp`
 * before the session globals are set. The data modules are created under one owner object, and the
 * configuration module's menu query is pointed at the login's "formpro" rights row before the
 * register is shown. `Dados` owns all of this, and its destructor takes each step back, so a start
 * that throws half way is undone as well.
 */
#include "app/ProgramaProduto.h"

#include "core/Aplicacao.h"
#include "core/FormatSettings.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TDMLoc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "registers/TFormPro.h"
#include "shell/RegistroTelas.h"
#include "shell/TDMComp.h"
#include "shell/TDMConf.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QString usoPrograma()
{
    return QStringLiteral("Parâmetros inválidos para o Cadastro de Produtos.\nUso: kelvora-produto <servidor> <porta> "
                          "<usuário do banco> <senha> <banco> <empresa> <código do usuário> <login>");
}

// Parses the text as a whole number and raises the usage text unless it lies within
// `minimo`..`maximo`, both ends included. For example, "0" or "70000" as a port fails against
// 1..65535, and "abc" fails the conversion.
int numero(const QString &texto, int minimo, int maximo)
{
    bool ok = false;
    const int valor = texto.toInt(&ok);
    if (!ok || valor < minimo || valor > maximo)
        throw Exception(usoPrograma());
    return valor;
}

} // namespace

namespace kv {

ArgumentosPrograma LeArgumentosPrograma(const QStringList &argumentos)
{
    // Index 0 is the program's path, so nine entries means the path plus eight fields. An empty
    // entry anywhere, the path included, is also refused.
    if (argumentos.size() != 9)
        throw Exception(usoPrograma());
    for (const QString &campo : argumentos)
        if (campo.isEmpty())
            throw Exception(usoPrograma());
    ArgumentosPrograma a;
    a.servidor = argumentos[1];
    a.porta = numero(argumentos[2], 1, 65535);
    a.usuario = argumentos[3];
    a.senha = argumentos[4];
    a.banco = argumentos[5];
    a.empresa = numero(argumentos[6], 1, 999999999);
    // The user code may be 0, while the company must be at least 1.
    a.usuarioCodigo = numero(argumentos[7], 0, 999999999);
    a.login = argumentos[8];
    return a;
}

// Its destruction ends the session, also when the start failed half way.
struct ProgramaProduto::Dados {
    TDatabase banco;
    std::unique_ptr<QObject> modulos;
    QPointer<TFormPro> tela;

    ~Dados()
    {
        // Deleting through the `QPointer` does nothing once the register has destroyed itself,
        // because `data()` then gives null.
        delete tela.data();
        modulos.reset();
        clearExceptionHandler(this);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        LoginUsuario.clear();
        // The globals are cleared only while they still point at this connection. A start that
        // failed before the connection was published leaves whatever `vuzov` held untouched.
        if (vuzov == &banco) {
            TControleTransacao::DefineDatabase(nullptr);
            vuzov = nullptr;
        }
    }
};

ProgramaProduto::ProgramaProduto(const QStringList &argumentos) : d(std::make_unique<Dados>())
{
    const ArgumentosPrograma a = LeArgumentosPrograma(argumentos);
    d->banco.DatabaseName = QStringLiteral("vuzov");
    d->banco.SetConnection(a.servidor, a.porta, a.banco, a.usuario, a.senha);
    // `Open` comes before `vuzov` is set, so a failed connection never publishes this database.
    d->banco.Open();
    vuzov = &d->banco;
    TControleTransacao::DefineDatabase(vuzov);
    FormatSettings() = TFormatSettings{};
    setExceptionHandler(&TDMComp::ApplicationEvents1Exception, d.get());

    // A missing company throws here, after the connection is live. The destructor of `d` then
    // closes the session.
    if (!ExisteRegistro(QStringLiteral("select empparcod from emp where empparcod = :0"), a.empresa))
        throw Exception(QStringLiteral("A empresa %1 não está cadastrada.").arg(a.empresa));
    CodigoEmpresa = a.empresa;
    CodigoUsuario = a.usuarioCodigo;
    LoginUsuario = a.login;

    // A single parent owns every module, so `modulos.reset()` deletes them together.
    d->modulos = std::make_unique<QObject>();
    CriaModuloBusca(d->modulos.get());
    auto *conf = new TDMConf(d->modulos.get());
    // The register reads its rights from the menu query's current row: the
    // login's row of the routine that started this program.
    conf->QMenu.Close();
    conf->QMenu.SQL.SetText(QStringLiteral("select privmenuform as menuform, priva, privi, prive from priv where "
                                           "privusulogin = :0 and privmenuform = 'formpro'"));
    conf->QMenu.Params[0].SetAsString(a.login);
    conf->QMenu.Open();

    // The screen key must have been registered beforehand. Otherwise the "unavailable screen" text
    // is raised instead of showing anything.
    if (!TelaRegistrada(QStringLiteral("TFormPro")))
        throw Exception(TextoTelaIndisponivel(QStringLiteral("TFormPro")));
    MostraTela(QStringLiteral("TFormPro"));
    // The `QPointer` becomes null when the form is destroyed, so `Tela()` and the destructor see
    // null after the register closes.
    d->tela = FormPro;
}

ProgramaProduto::~ProgramaProduto() = default;

TFormPro *ProgramaProduto::Tela() const
{
    return d->tela.data();
}

int ExecutaProgramaProduto(const QStringList &argumentos)
{
    std::unique_ptr<ProgramaProduto> programa;
    try {
        programa = std::make_unique<ProgramaProduto>(argumentos);
    } catch (const EDBEngineError &e) {
        // The connection's failures read as the main program shows them.
        TDMComp::ApplicationEvents1Exception(e);
        return 1;
    } catch (const BaseException &e) {
        Mensagem(e.message(), 4);
        return 1;
    }
    // The loop quits on the form's destruction, not on its hiding.
    QObject::connect(programa->Tela(), &QObject::destroyed, qApp, &QCoreApplication::quit);
    const int codigo = QCoreApplication::exec();
    // Destroying the program before returning ends the session while the application object still
    // exists.
    programa.reset();
    return codigo;
}

} // namespace kv
