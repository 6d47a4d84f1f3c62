#include "printing/TextoImpressao.h"

#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "platform/db/Decimal.h"

namespace kv {

QString Zeros(qint64 n, int largura)
{
    return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0'));
}

QString FormataValor(const Decimal &v, QStringView mascara)
{
    return v.format(mascara);
}

QString Preenche(const QString &texto, int largura, QChar modo)
{
    return Alinha(texto, largura, QString(modo), false);
}

QString Corta(const QString &texto, int largura, QChar modo)
{
    return Alinha(texto, largura, QString(modo), true);
}

QString SO()
{
    return QStringLiteral("\x0e");
}

QString DC4()
{
    return QStringLiteral("\x14");
}

void EnviaConfiguracao(SaidaImpressao &saida, const QList<QByteArray> &sequencias)
{
    if (saida.ParaArquivo())
        return;
    for (const QByteArray &s : sequencias)
        saida.Escreve(s);
}

} // namespace kv
