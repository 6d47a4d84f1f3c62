/*
 * Builds command lines for sibling programs and starts them detached, or hands them to
 * IniciaProcessoHook when one is set. ExecutaPrograma and ExecutaProgramaMenu both build a path
 * with CaminhoPrograma and a blank-joined line, then pass both to IniciaProgramaIrmao, which
 * checks the file and calls IniciaLinhaComando. IniciaLinhaComando cuts the path off the line
 * again and splits the rest into arguments. Menu items get their file names and arguments from the
 * two helpers in the unnamed namespace, and ProcessoEmExecucao scans /proc so that
 * ExecutaProgramaUnico can skip a start.
 */
#include "shell/ExecutaPrograma.h"

#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TDadosConexao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// A value of the database component's parameters ("USER NAME=...").
QString executaParametroBanco(const QString &nome)
{
    if (!vuzov)
        return {};
    // The name is matched without case up to the equals sign, so the line "user name=joe" answers
    // "USER NAME" with "joe"; the first matching line wins, and no match gives an empty string.
    const QString prefixo = nome + u'=';
    for (const QString &linha : vuzov->Params)
        if (linha.startsWith(prefixo, Qt::CaseInsensitive))
            return linha.mid(prefixo.size());
    return {};
}

// The file names of the classic menu's programs; two lie in a subfolder
// named like the program.
QString executaProgramaDoMenu(const QString &item)
{
    if (item == QLatin1String("venfatimprbolLaser"))
        return QStringLiteral("BoletoLaser/BoletoLaser");
    // This item's file name is not fixed: it is read from the conf row of the current company.
    if (item == QLatin1String("contexport"))
        return RetornaValor(QStringLiteral("select confexeexport from conf where confempparcod=:0"), CodigoEmpresa)
            .toString();
    if (item == QLatin1String("contMovimentacao"))
        return QStringLiteral("ContMovimentacao");
    if (item == QLatin1String("venexportasarvel"))
        return QStringLiteral("ExportaSarvel/ExportaSarvel");
    if (item == QLatin1String("fincpsispag"))
        return QStringLiteral("SisPag");
    // Any other item raises, so neither a line is built nor a start attempted for it.
    throw Exception(QStringLiteral("Programa desconhecido: ") + item);
}

// The line of a classic-menu program: its path, then each argument after
// one blank.
QString executaLinhaDoMenu(const QString &item, const QString &caminho)
{
    QStringList argumentos;
    // The boleto program takes the user code and the company code. Every other item takes the
    // database user and password from vuzov's parameters, so for "fincpsispag" the line is
    // SisPag's path, a blank, the user, a blank and the password.
    if (item == QLatin1String("venfatimprbolLaser"))
        argumentos << QString::number(CodigoUsuario) << QString::number(CodigoEmpresa);
    else
        argumentos << executaParametroBanco(QStringLiteral("USER NAME"))
                   << executaParametroBanco(QStringLiteral("PASSWORD"));
    QString linha = caminho;
    for (const QString &argumento : argumentos)
        linha += u' ' + argumento;
    return linha;
}

} // namespace

namespace kv {

std::function<void(const QString &, const QStringList &)> IniciaProcessoHook;

QString CaminhoPrograma(const QString &programa)
{
    // Plain concatenation: no separator is added between the folder and the name.
    return PastaPrograma() + programa;
}

QString LinhaComandoPrograma(const QString &programa)
{
    const TDadosConexao *dados = DadosConexao();
    // This order is the argument order the sibling programs receive; the trailing blank each field
    // gets is dropped again by the split in IniciaLinhaComando.
    const QStringList campos{CaminhoPrograma(programa),
                             dados->Servername,
                             QString::number(dados->Port),
                             dados->UID,
                             dados->Password,
                             dados->Database,
                             QString::number(CodigoEmpresa),
                             QString::number(CodigoUsuario),
                             LoginUsuario};
    QString linha;
    for (const QString &campo : campos)
        linha += campo + u' ';
    return linha;
}

bool IniciaLinhaComando(const QString &caminho, const QString &linha)
{
    // The line must begin with caminho, since its first caminho.size() characters are cut off
    // unread. SkipEmptyParts drops the blank after the path, the trailing blank and any empty
    // field, which moves the later arguments one place forward.
    const QStringList argumentos = linha.mid(caminho.size()).split(u' ', Qt::SkipEmptyParts);
    // With a hook set, nothing is started and the start always counts as a success.
    if (IniciaProcessoHook) {
        IniciaProcessoHook(caminho, argumentos);
        return true;
    }
    // The child runs in the folder of its own file and is not waited for.
    return QProcess::startDetached(caminho, argumentos, QFileInfo(caminho).absolutePath());
}

bool IniciaProgramaIrmao(const QString &caminho, const QString &linha)
{
    // A sibling program that is not installed beside this one is said
    // plainly: the user would otherwise wait for a window that never comes.
    const QFileInfo arquivo(caminho);
    // The hook skips the file check, so recorded starts need no file on disk.
    if (!IniciaProcessoHook && (!arquivo.isFile() || !arquivo.isExecutable())) {
        Mensagem(QStringLiteral("O programa \"%1\" não foi encontrado na pasta \"%2\": ele não faz parte "
                                "desta instalação e não foi iniciado.")
                     .arg(arquivo.fileName(), QDir::toNativeSeparators(arquivo.absolutePath())),
                 4);
        return false;
    }
    if (!IniciaLinhaComando(caminho, linha)) {
        Mensagem(QStringLiteral("Não foi possível iniciar o programa \"%1\".").arg(arquivo.fileName()), 4);
        return false;
    }
    return true;
}

bool ExecutaProgramaUnico(const QString &programa)
{
    // A running copy gives false without any message.
    if (ProcessoEmExecucao(programa))
        return false;
    return ExecutaPrograma(programa);
}

QString LinhaComandoMenu(const QString &item)
{
    return executaLinhaDoMenu(item, CaminhoPrograma(executaProgramaDoMenu(item)));
}

bool ExecutaProgramaMenu(const QString &item)
{
    const QString caminho = CaminhoPrograma(executaProgramaDoMenu(item));
    return IniciaProgramaIrmao(caminho, executaLinhaDoMenu(item, caminho));
}

} // namespace kv

bool ExecutaPrograma(const QString &programa)
{
    // The line is built before the file check, so missing connection data raise even when the
    // program is not installed.
    const QString linha = kv::LinhaComandoPrograma(programa);
    return kv::IniciaProgramaIrmao(kv::CaminhoPrograma(programa), linha);
}

bool ProcessoEmExecucao(const QString &programa)
{
    // Both sides are upper-cased, so "sispag" matches an executable /opt/app/SisPag by its file
    // name.
    const QString procurado = programa.toUpper();
    const QDir proc(QStringLiteral("/proc"));
    // A folder that cannot be read gives no process: the program is started.
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        // Only numeric entries are processes; others such as "self" are skipped.
        pid.toInt(&numero);
        if (!numero)
            continue;
        // Processes of other users cannot be read and are passed over.
        const QString executavel = QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).symLinkTarget();
        if (executavel.isEmpty())
            continue;
        // The whole-path form lets a caller pass a full path instead of a bare name.
        if (QFileInfo(executavel).fileName().toUpper() == procurado || executavel.toUpper() == procurado)
            return true;
    }
    return false;
}
