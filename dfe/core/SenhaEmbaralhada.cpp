/*
 * Definir encodes the text as UTF-8, draws a fresh key from novaChaveSenha and scrambles the bytes
 * with it. Texto passes the held bytes back through embaralharSenha with that same key.
 */
#include "dfe/core/SenhaEmbaralhada.h"

#include "dfe/core/TDFeSSL.h"

namespace kv {

QString SenhaEmbaralhada::Texto() const
{
    return QString::fromUtf8(embaralharSenha(m_embaralhada, m_chave));
}

bool SenhaEmbaralhada::Definir(const QString &valor)
{
    const QByteArray clara = valor.toUtf8();
    if (embaralharSenha(clara, m_chave) == m_embaralhada)
        return false;
    m_chave = novaChaveSenha();
    m_embaralhada = embaralharSenha(clara, m_chave);
    return true;
}

QString normalizarNumeroSerie(const QString &valor)
{
    QString r = valor;
    // For example, " ab 12 " becomes "AB12".
    r.remove(QLatin1Char(' '));
    return r.toUpper().trimmed();
}

} // namespace kv
