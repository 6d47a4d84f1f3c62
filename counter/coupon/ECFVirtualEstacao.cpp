#include "counter/coupon/ECFVirtualEstacao.h"

#include "counter/coupon/ArquivoRegistrosECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "platform/db/Exceptions.h"

#include <QRegularExpression>
#include <QString>

namespace kv {

void DefineModeloEstacao(TRURoECF &ecf, TRURoECFVirtual &ecfVirtual, int tipo, const QString &porta)
{
    if (tipo != TipoECFVirtual) {
        ecf.SetModelo(tipo == TipoECFDaruma ? ecfDaruma : ecfBematech);
        return;
    }
    // The serial names the state file: nothing but letters and digits.
    static const QRegularExpression serial(QStringLiteral("^[A-Za-z0-9]{1,20}$"));
    const QString numero = porta.trimmed();
    if (!serial.match(numero).hasMatch())
        throw Exception(QStringLiteral("A porta da impressora \"ECF Virtual\" é o seu número de série, como cadastrado "
                                       "em \"Manutenção de Impressoras ECF\": informe-o na Porta (letras e números, "
                                       "até 20)."));
    if (ecfVirtual.ECF() != &ecf)
        ecfVirtual.SetECF(&ecf);
    // An active printer keeps the memory it was opened with.
    if (!ecf.Ativo()) {
        TRURoECFVirtualClass &impressora = *ecfVirtual.ECFVirtualClass();
        impressora.fpNumSerie = numero;
        impressora.NomeArqINI = PastaArquivosECF() + QStringLiteral("ruroecf_") + numero + QStringLiteral(".ini");
    }
    ecf.SetModelo(ecfECFVirtual);
}

} // namespace kv
