#include "fiscal/files/CamposFixos.h"

#include "core/RotinasTexto.h"
#include "platform/db/Exceptions.h"
#include "platform/util/Texto.h"

namespace kv::fiscal {

QString CampoTexto(const QString &texto, int n)
{
    return Alinha(texto, n, QStringLiteral("e"), true);
}

QString CampoTextoInteiro(const QString &texto, int n)
{
    return Alinha(texto, n, QStringLiteral("e"), false);
}

QString CampoDireita(const QString &texto, int n)
{
    return Alinha(texto, n, QStringLiteral("d"), true);
}

namespace {

QString ZerosDeInteiro(QString digitos, bool negativo, int n)
{
    while (digitos.size() > 1 && digitos.startsWith(QLatin1Char('0')))
        digitos.remove(0, 1);
    if (digitos.isEmpty() || digitos == QLatin1String("0"))
        negativo = false;
    if (digitos.isEmpty())
        digitos = QStringLiteral("0");
    if (digitos.size() < n)
        digitos.prepend(QString(n - digitos.size(), QLatin1Char('0')));
    return negativo ? QLatin1Char('-') + digitos : digitos;
}

} // namespace

QString CampoZeros(const kv::Decimal &valor, int n)
{
    QString t = valor.toString(0, kv::Rounding::HalfAwayFromZero);
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        t.remove(0, 1);
    return ZerosDeInteiro(t, negativo, n);
}

QString CampoValor(const kv::Decimal &valor, int n, int d)
{
    // Shifting the decimal point in the text keeps every digit exact.
    QString t = valor.toString(d, kv::Rounding::HalfAwayFromZero);
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        t.remove(0, 1);
    t.remove(QLatin1Char('.'));
    return ZerosDeInteiro(t, negativo, n);
}

QString CampoDigitos(const QString &texto, int n)
{
    return ZerosDeInteiro(SoDigitos(texto), false, n);
}

QString CampoData(const QDate &data)
{
    return data.toString(QStringLiteral("yyyyMMdd"));
}

namespace {

QString OndeRegistro(const LocalCampo &onde)
{
    QString texto = QStringLiteral("Registro ") + onde.registro;
    if (!onde.documento.isEmpty())
        texto += QStringLiteral(", ") + onde.documento;
    return texto;
}

QString OndeCampo(const LocalCampo &onde, const QString &campo)
{
    return OndeRegistro(onde) + QStringLiteral(", campo \"") + campo + QStringLiteral("\": ");
}

// The formatted field as it stands, refused when it has a sign or is wider
// than its n positions; `mostrado` is the value as the user knows it.
QString ConfereCampo(const LocalCampo &onde, const QString &campo, const QString &formatado, int n,
                     const QString &mostrado, bool numero = true)
{
    if (numero && formatado.startsWith(QLatin1Char('-')))
        throw Exception(OndeCampo(onde, campo) + QStringLiteral("o valor %1 é negativo, e o leiaute não tem sinal.")
                            .arg(mostrado));
    if (formatado.size() > n)
        throw Exception(OndeCampo(onde, campo) + QStringLiteral("o valor %1 não cabe em %2 posições.").arg(mostrado).arg(n));
    return formatado;
}

QString DecimalMostrado(const kv::Decimal &valor, int d)
{
    return valor.toString(d, kv::Rounding::HalfAwayFromZero).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString CampoValorNoLeiaute(const LocalCampo &onde, const QString &campo, const kv::Decimal &valor, int n, int d)
{
    return ConfereCampo(onde, campo, CampoValor(valor, n, d), n, DecimalMostrado(valor, d));
}

QString CampoZerosNoLeiaute(const LocalCampo &onde, const QString &campo, const kv::Decimal &valor, int n)
{
    return ConfereCampo(onde, campo, CampoZeros(valor, n), n, DecimalMostrado(valor, 0));
}

QString CampoDigitosNoLeiaute(const LocalCampo &onde, const QString &campo, const QString &texto, int n)
{
    return ConfereCampo(onde, campo, CampoDigitos(texto, n), n, QLatin1Char('"') + texto + QLatin1Char('"'));
}

QString CampoTextoNoLeiaute(const LocalCampo &onde, const QString &campo, const QString &texto, int n)
{
    return ConfereCampo(onde, campo, CampoTextoInteiro(texto, n), n, QLatin1Char('"') + texto + QLatin1Char('"'),
                        false);
}

void ConfereLarguraLinha(const LocalCampo &onde, const QString &linha, int largura)
{
    if (linha.size() == largura)
        return;
    throw Exception(OndeRegistro(onde) + QStringLiteral(": a linha tem %1 caracteres, e o leiaute pede %2.").arg(linha.size()).arg(largura));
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
    if (m_arquivo.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(m_arquivo.fileName(), m_arquivo.errorString()));
}

void ArquivoFixo::Fecha()
{
    if (!m_arquivo.isOpen())
        return;
    if (!m_arquivo.commit())
        throw Exception(
            QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(m_arquivo.fileName(), m_arquivo.errorString()));
}

} // namespace kv::fiscal
