/*
 * Runs a driver's state-file write after the printer has accepted a command, and turns any
 * std::exception from it into a log line and a warning naming the file, so the caller gets false
 * instead of an error and the accepted command stands.
 */
#include "ecf/base/ArquivoEstadoECF.h"

#include "ecf/base/FormMsgECF.h"
#include "ecf/base/TRURoECFClass.h"
#include "ecf/base/TextoECF.h"

#include <exception>

namespace kv {

bool GravaArquivoEstadoECF(TRURoECFClass &ecf, const QString &arquivo, const std::function<void()> &grava)
{
    QString motivo;
    try {
        grava();
        return true;
    } catch (const std::exception &e) {
        motivo = MensagemDeECF(e);
    }
    ecf.GravaLog(QStringLiteral("   Não foi possível gravar ") + arquivo + QStringLiteral(": ") + motivo);
    AvisoECF(QStringLiteral("A impressora %1 executou o comando, mas não foi possível gravar o arquivo de estado "
                            "\"%2\":\n%3\nNa próxima ativação o estado será lido da própria impressora.")
                 .arg(ecf.ModeloStr(), arquivo, motivo));
    return false;
}

} // namespace kv
