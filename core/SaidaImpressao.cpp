#include "core/SaidaImpressao.h"

#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/util/Texto.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace kv {

const QString DestinoArquivo = QStringLiteral("<Arquivo>");

namespace {

// A text print is a few hundred kilobytes at most; a runaway writer stops
// here instead of filling the memory of the workstation.
constexpr qsizetype kMaximoJob = 64 * 1024 * 1024;

// ISO-8859-1: one byte per character up to U+00FF, "?" for any other
// character (a surrogate pair counts as one).
QByteArray textoParaLatin1(const QString &s)
{
    QByteArray r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        r.append(u <= 0xFF ? static_cast<char>(u) : '?');
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
    }
    return r;
}

} // namespace

QString MapaPortasImpressora()
{
    return TRegistroWindows().LerTexto(QStringLiteral("PortasImpressora"));
}

DestinoPorta ResolvePorta(const QString &porta)
{
    return ResolvePortaMapa(porta, MapaPortasImpressora());
}

void RecusaAberturaSaida(const QString &nome, const QString &motivo)
{
    throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(nome), motivo));
}

SaidaImpressao::SaidaImpressao(const QString &destino, const QString &nomeArquivo)
    : m_destino(destino), m_nomeArquivo(nomeArquivo)
{
}

SaidaImpressao::~SaidaImpressao() = default;

void SaidaImpressao::Abre()
{
    if (ParaArquivo())
        m_porta = {DestinoPorta::Arquivo, m_nomeArquivo};
    else
        m_porta = ResolvePorta(m_destino);
    m_job.clear();
    if (m_porta.tipo == DestinoPorta::FilaCups) {
        // A queue name travels as one argument of lp; one that looks like an
        // option would be read as one.
        if (!FilaImpressaoValida(m_porta.caminho))
            RecusaAberturaSaida(m_destino, QStringLiteral("Impressora inválida."));
        m_aberta = true;
        return;
    }
    if (m_porta.caminho.isEmpty())
        RecusaAberturaSaida(m_destino, QStringLiteral("Arquivo não informado."));
    // A device named without its folder would land wherever the program
    // happens to run.
    if (m_porta.tipo == DestinoPorta::Dispositivo && !QDir::isAbsolutePath(m_porta.caminho))
        RecusaAberturaSaida(m_porta.caminho, QStringLiteral("Dispositivo de impressão inválido."));
    m_arquivo = std::make_unique<QFile>(m_porta.caminho);
    // A device gets every byte as it is written, as a port would.
    QIODevice::OpenMode modo = QIODevice::WriteOnly | QIODevice::Truncate;
    if (m_porta.tipo == DestinoPorta::Dispositivo)
        modo |= QIODevice::Unbuffered;
    if (!m_arquivo->open(modo)) {
        const QString motivo = m_arquivo->errorString();
        m_arquivo.reset();
        RecusaAberturaSaida(m_porta.caminho, motivo);
    }
    m_aberta = true;
}

void SaidaImpressao::verificaAberta() const
{
    if (!m_aberta)
        throw Exception(QStringLiteral("I/O error 103"));
}

void SaidaImpressao::Escreve(const QByteArray &bytes)
{
    verificaAberta();
    if (!m_arquivo) {
        if (m_job.size() + bytes.size() > kMaximoJob)
            throw Exception(QStringLiteral("Impressão grande demais para a impressora ") + m_porta.caminho + u'.');
        m_job += bytes;
        return;
    }
    if (m_arquivo->write(bytes) != bytes.size())
        throw Exception(QStringLiteral("I/O error: ") + m_arquivo->errorString());
}

QByteArray SaidaImpressao::codifica(const QString &texto) const
{
    return m_codigo == PaginaCodigo::Latin1 ? textoParaLatin1(texto) : textoParaCp1252(texto);
}

void SaidaImpressao::EscreveTexto(const QString &texto)
{
    Escreve(codifica(texto));
}

void SaidaImpressao::ImprimeLinha(const QString &texto)
{
    Escreve(codifica(texto) + QByteArrayLiteral("\r\n"));
}

void SaidaImpressao::AvancaPagina()
{
    Escreve(QByteArrayLiteral("\x0c"));
}

void SaidaImpressao::Descarrega()
{
    verificaAberta();
    if (m_arquivo && !m_arquivo->flush())
        throw Exception(QStringLiteral("I/O error: ") + m_arquivo->errorString());
}

void SaidaImpressao::Fecha()
{
    if (!m_aberta)
        return;
    m_aberta = false;
    if (m_arquivo) {
        const bool ok = m_arquivo->flush();
        const QString motivo = m_arquivo->errorString();
        m_arquivo->close();
        m_arquivo.reset();
        if (!ok)
            throw Exception(QStringLiteral("I/O error: ") + motivo);
        return;
    }
    const QByteArray job = std::exchange(m_job, QByteArray());
    try {
        EnviaJobFila(m_porta.caminho, job);
    } catch (const BaseException &e) {
        // The print routines and their callers know the program's errors.
        throw Exception(e.message());
    }
}

} // namespace kv
