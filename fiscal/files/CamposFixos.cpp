/*
 * Writes fiscal output files through QSaveFile. The constructor opens a temporary file, Linha
 * appends each line in Windows-1252 ending in CR LF, and Fecha commits it to the final name. Each
 * failure raises Exception naming the file.
 */
#include "fiscal/files/CamposFixos.h"

#include "platform/db/Exceptions.h"
#include "platform/util/Texto.h"

namespace kv::fiscal {

QString DocumentoNotaFiscal(const QString &numero, const QString &serie)
{
    return QStringLiteral("nota fiscal %1 série %2").arg(numero.trimmed(), serie.trimmed());
}

ArquivoFixo::ArquivoFixo(const QString &caminho) : m_arquivo(caminho)
{
    // The temporary file must not outlive a failed run under any name.
    m_arquivo.setDirectWriteFallback(false);
    if (!m_arquivo.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(caminho, m_arquivo.errorString()));
}

ArquivoFixo::~ArquivoFixo() = default;

void ArquivoFixo::Linha(const QString &linha)
{
    const QByteArray bytes = kv::textoParaCp1252(linha) + "\r\n";
    // A short write counts as a failure, so a file missing part of a line is never committed.
    if (m_arquivo.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(m_arquivo.fileName(), m_arquivo.errorString()));
}

void ArquivoFixo::Fecha()
{
    // QSaveFile closes itself on commit, so a second call to Fecha returns here instead of
    // committing again.
    if (!m_arquivo.isOpen())
        return;
    if (!m_arquivo.commit())
        throw Exception(
            QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(m_arquivo.fileName(), m_arquivo.errorString()));
}

} // namespace kv::fiscal
