/*
 * Starts the program and keeps it running until the main form closes. ExecutaKelvora first deletes
 * the folder's .MB files and builds and prepares the central data module. It then stops early when
 * startKelvora.INI exists or the login is left. Otherwise it imports the news, creates the
 * registered data modules under one owner, creates the main form and compares its release with
 * conf.confrelease. Subsystems register data-module factories by name through RegistraModuloDados
 * before CriaModulosDeDados runs. Only names in ModulosDeDados are built, and in that list's
 * order.
 */
#include "shell/Inicializacao.h"

#include "core/Aplicacao.h"
#include "core/ConfJasper.h"
#include "core/FechamentoEstoque.h"
#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AjustesSessao.h"
#include "shell/DatasetsCompartilhados.h"
#include "shell/Login.h"
#include "shell/Noticias.h"
#include "shell/TDMComp.h"
#include "shell/TFormPrincipal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <memory>

namespace {

namespace inicializacao {

// A function-local static is built on its first call, so registrations made at any point of
// start-up find the registry ready, including those from other files' static initialisation.
QHash<QString, std::function<QObject *(QObject *)>> &modulosRegistrados()
{
    static QHash<QString, std::function<QObject *(QObject *)>> registro;
    return registro;
}

} // namespace inicializacao

} // namespace

namespace kv {

QString ReleasePrograma()
{
    // Release 0, version 1; the database's conf.confrelease holds 1.
    return QStringLiteral("r0.v1.26.01.01");
}

int NumeroRelease(const QString &release)
{
    static const QRegularExpression formato(QStringLiteral("^r([^.]*)\\.v([^.]*)"));
    const QRegularExpressionMatch m = formato.match(release);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    // The captures are joined as text, not added, so "r134.v10" yields "13410" rather than 144.
    const int numero = (m.captured(1) + m.captured(2)).toInt(&ok);
    return ok ? numero : 0;
}

void ApagaArquivosMB(const QString &pasta)
{
    QDir dir(pasta);
    // QDir::CaseSensitive makes the filter case-sensitive, so a file ending in ".mb" is kept.
    const QStringList arquivos =
        dir.entryList({QStringLiteral("*.MB")}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    for (const QString &arquivo : arquivos)
        dir.remove(arquivo);  // one that cannot be deleted is left alone
}

const QStringList &ModulosDeDados()
{
    static const QStringList nomes{
        QStringLiteral("TDMFeriado"), QStringLiteral("TDMVen"),      QStringLiteral("TDMFaturamento"),
        QStringLiteral("TDMFin"),
        QStringLiteral("TDMConf"),    QStringLiteral("TDMBG"),       QStringLiteral("TDMRCA"),
        QStringLiteral("TDMCPRRel"),  QStringLiteral("TDMMapa"),     QStringLiteral("TDMLoc"),
        QStringLiteral("TDMImpressao"), QStringLiteral("TDMPVRel"),  QStringLiteral("TDMEtiqueta"),
        QStringLiteral("TDMPVBalcaoBuscaPro"), QStringLiteral("TDMPVBuscaPro")};
    return nomes;
}

void RegistraModuloDados(const QString &nome, std::function<QObject *(QObject *)> cria)
{
    inicializacao::modulosRegistrados().insert(nome, std::move(cria));
}

void CriaModulosDeDados(QObject &dono)
{
    for (const QString &nome : ModulosDeDados()) {
        const auto it = inicializacao::modulosRegistrados().constFind(nome);
        // A listed name with no factory, or with an empty one, is skipped. A registered name
        // missing from the list is never built.
        if (it != inicializacao::modulosRegistrados().constEnd() && it.value())
            it.value()(&dono);
    }
}

void PreparaModuloCentral(QObject &moduloCentral)
{
    new DatasetsCompartilhados(&moduloCentral);
    // The lambda captures nothing and reads the global on each call, so later changes to it are
    // seen.
    FaturarEnderecoCadastroSessao = [] { return ::FaturarEnderecoCadastro; };
}

QString VerificaRelease(int releaseBanco, int releasePrograma)
{
    // With releaseBanco 2 and releasePrograma 1 this branch runs. Equal numbers fall through to an
    // empty result.
    if (releaseBanco > releasePrograma)
        return QStringLiteral("Versão do banco de dados (%1) superior à versão da aplicação (%2). Para continuar "
                              "atualize o Kelvora.")
            .arg(releaseBanco)
            .arg(releasePrograma);
    if (releaseBanco < releasePrograma)
        return QStringLiteral("Versão do Kelvora (%1) superior à versão do banco de dados (%2). Para continuar "
                              "atualize o banco.")
            .arg(releasePrograma)
            .arg(releaseBanco);
    return QString();
}

bool ReleaseEncerraPrograma(const QString &releaseDoPrograma)
{
    const int banco = RetornaValor(QStringLiteral("select confrelease from conf limit 1")).toInt();
    const QString recusa = VerificaRelease(banco, NumeroRelease(releaseDoPrograma));
    if (recusa.isEmpty())
        return false;
    // The difference is shown even to the support login, which still goes on.
    Mensagem(recusa, 8);
    // This reads LoginUsuario, which EfetuaLogin fills, so it must run after the login.
    return !EhLoginSuporte(LoginUsuario);
}

int ExecutaKelvora(const QStringList &argumentos)
{
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
    ApagaArquivosMB(PastaPrograma());

    std::unique_ptr<TDMComp> dmcomp;
    std::unique_ptr<QObject> modulos;
    std::unique_ptr<TFormPrincipal> principal;
    try {
        dmcomp = std::make_unique<TDMComp>(argumentos);
        PreparaModuloCentral(*dmcomp);
    } catch (const std::exception &e) {
        // Nothing is shown yet: the central data module's translator says
        // why the connection failed.
        TDMComp::ApplicationEvents1Exception(e);
        // A failure building the central module ends the run with exit code 1, before any login.
        return 1;
    }
    try {
        TControleTransacao::DefineDatabase(vuzov);

        // When startKelvora.INI is in the program folder, the run ends with exit code 0 before the
        // login.
        if (QFile::exists(PastaPrograma() + QStringLiteral("startKelvora.INI"))) {
            Mensagem(QStringLiteral("O sistema será executado apenas pelo atalho criado na instalação!"), 8);
            return 0;
        }
        if (!::EfetuaLogin())
            return 0;
        ImportaNovidades();

        modulos = std::make_unique<QObject>();
        CriaModulosDeDados(*modulos);

        principal = std::make_unique<TFormPrincipal>();
        principal->DoCreate();
        const bool encerra = ReleaseEncerraPrograma(principal->LabelRelease->Caption());
        // When the program must end, the form is not shown, but the Jasper file and the daily
        // stock snapshots are still produced before returning 0.
        if (!encerra)
            principal->showMaximized();
        ::GravaConfJasper();
        ::GeraFechamentoEstoqueDiario();
        if (encerra)
            return 0;
    } catch (const std::exception &) {
        // Errors from here on go to the general handler and give exit code 1. The unique_ptrs
        // release whatever had been built.
        handleException(std::current_exception());
        return 1;
    }
    const int codigo = QCoreApplication::exec();
    // The main form is released before the data modules. dmcomp, declared first, is destroyed last
    // when the function returns.
    principal.reset();
    modulos.reset();
    return codigo;
}

} // namespace kv
