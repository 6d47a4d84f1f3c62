/*
 * Builds the parameter lists of report runs as name=value texts and starts the external viewer
 * programs. Parameters keep the order they were added in, with P_USU always first because the
 * constructor adds it. TRelatorioVisualizador joins them into one blank-led text for
 * ExecutaRelatorioJasper. ExecutaJasperReader asks the database for the runner's argument text and
 * starts the program detached through IniciaVisualizador.
 */
#include "core/TRelatorioJasper.h"

#include "core/GanchosImpressao.h"
#include "core/PastaPrograma.h"
#include "core/Privilegios.h"
#include "core/SqlHelpers.h"
#include "core/Sessao.h"

#include <QProcess>

QString FormatoSaidaJasper(int tipo)
{
    switch (tipo) {
    case 0:
        return QStringLiteral("VIS");
    case 1:
        return QStringLiteral("PDF");
    case 2:
        return QStringLiteral("XLS");
    case 3:
        return QStringLiteral("HTML");
    default:
        // Any other kind gives an empty format.
        return QString();
    }
}

TRelatorioJasper::TRelatorioJasper(const QString &relatorio) : m_relatorio(relatorio)
{
    AdicionaParametroInteiro(QStringLiteral("P_USU"), CodigoUsuario);
}

TRelatorioJasper::~TRelatorioJasper() = default;

void TRelatorioJasper::AdicionaParametro(const QString &nome, const QString &valor)
{
    // For example, name P_EMP with an empty value adds P_EMP=0.
    m_parametros << nome + u'=' + (valor.isEmpty() ? QStringLiteral("0") : valor);
}

void TRelatorioJasper::AdicionaParametroInteiro(const QString &nome, qint64 valor)
{
    AdicionaParametro(nome, QString::number(valor));
}

void TRelatorioJasper::AdicionaParametroData(const QString &nome, const QDateTime &data, bool comHora)
{
    QString texto = data.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (comHora)
        texto += u'T' + data.time().toString(QStringLiteral("HH:mm:ss"));
    AdicionaParametro(nome, texto);
}

QString TRelatorioVisualizador::TextoParametros() const
{
    QString texto;
    for (const QString &p : Parametros())
        texto += u' ' + p;
    return texto;
}

void TRelatorioVisualizador::Executa(int tipo)
{
    ExecutaRelatorioJasper(Relatorio(), TextoParametros(), FormatoSaidaJasper(tipo), QStringLiteral("N"));
}

namespace kv {

QStringList ArgumentosParametros(const QString &parametros)
{
    return parametros.split(u' ', Qt::SkipEmptyParts);
}

bool IniciaVisualizador(const QString &programa, const QStringList &argumentos)
{
    QProcess processo;
    processo.setProgram(programa);
    processo.setArguments(argumentos);
    // Only the support login keeps the program's output; for any other login both streams go to
    // the null device.
    if (!LoginSuporte()) {
        processo.setStandardOutputFile(QProcess::nullDevice());
        processo.setStandardErrorFile(QProcess::nullDevice());
    }
    // Started detached, so the QProcess object leaving scope does not stop the program.
    return processo.startDetached();
}

} // namespace kv

namespace kv {

QString ProgramaJasperReader()
{
    const QString definido = qEnvironmentVariable("KELVORA_JASPERREADER");
    // The folder text is prefixed as it is, with no separator added here.
    return definido.isEmpty() ? PastaPrograma() + QStringLiteral("JasperReader") : definido;
}

} // namespace kv

void ExecutaJasperReader(const QString &relatorio, const QString &parametros)
{
    // A NULL answer becomes an empty text, which splits into no arguments.
    const QString argumentos =
        RetornaValor(QStringLiteral("select f_retornar_url_jasperreader(:0,:1,:2)"),
                     QVariantList{CodigoEmpresa, relatorio, parametros})
            .toString();
    kv::IniciaVisualizador(kv::ProgramaJasperReader(), kv::ArgumentosParametros(argumentos));
}
