/*
 * Formats values into fixed-width fields of layout files and assembles them into records. The
 * plain Campo* functions pad or align without checking. The *NoLeiaute variants pass their result
 * through ConfereCampo, which throws an Exception naming the record, the document and the field
 * when the value is negative or too wide. RegistroFixo appends fields, in call order, to a line
 * that starts with the record type, and Linha checks the total width before returning the line.
 */
#include "core/CamposFixos.h"

#include "core/RotinasTexto.h"
#include "platform/db/Exceptions.h"

#include <climits>

namespace kv {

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
    // Leading zeros are stripped down to one digit, so a value that reduces to zero never keeps a
    // minus sign.
    while (digitos.size() > 1 && digitos.startsWith(QLatin1Char('0')))
        digitos.remove(0, 1);
    if (digitos.isEmpty() || digitos == QLatin1String("0"))
        negativo = false;
    if (digitos.isEmpty())
        digitos = QStringLiteral("0");
    // Only padding is done, never cutting; an overlong result stays whole so ConfereCampo can
    // refuse it.
    if (digitos.size() < n)
        digitos.prepend(QString(n - digitos.size(), QLatin1Char('0')));
    return negativo ? QLatin1Char('-') + digitos : digitos;
}

} // namespace

QString CampoZeros(const kv::Decimal &valor, int n)
{
    // Rounds to an integer half away from zero. Example: 2.5 with n 4 gives "3", then "0003".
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
    // Eight characters; RegistroFixo::Data refuses an invalid date before this point.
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
    // Example: 1234.5 with d 2 is shown as "1234,50".
    return valor.toString(d, kv::Rounding::HalfAwayFromZero).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TextoMostrado(const QString &texto)
{
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

[[noreturn]] void RecusaVazio(const LocalCampo &onde, const QString &campo)
{
    throw Exception(OndeCampo(onde, campo) + QStringLiteral("está vazio, e o leiaute o exige."));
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
    return ConfereCampo(onde, campo, CampoDigitos(texto, n), n, TextoMostrado(texto));
}

QString CampoTextoNoLeiaute(const LocalCampo &onde, const QString &campo, const QString &texto, int n)
{
    return ConfereCampo(onde, campo, CampoTextoInteiro(texto, n), n, TextoMostrado(texto), false);
}

void ConfereLarguraLinha(const LocalCampo &onde, const QString &linha, int largura)
{
    // A line shorter than the layout is refused as well as a longer one.
    if (linha.size() == largura)
        return;
    throw Exception(OndeRegistro(onde) + QStringLiteral(": a linha tem %1 caracteres, e o leiaute pede %2.").arg(linha.size()).arg(largura));
}

// The type text begins the line and is not checked.
RegistroFixo::RegistroFixo(const LocalCampo &onde, const QString &tipo) : m_onde(onde), m_linha(tipo) {}

RegistroFixo &RegistroFixo::Fixo(const QString &texto)
{
    m_linha += texto;
    return *this;
}

// Not passed through ConfereCampo, so its width rests on Alinha and on Linha's final check.
RegistroFixo &RegistroFixo::Texto(const QString &campo, const QString &valor, int n, bool obrigatorio)
{
    if (obrigatorio && valor.trimmed().isEmpty())
        RecusaVazio(m_onde, campo);
    m_linha += CampoTexto(valor, n);
    return *this;
}

RegistroFixo &RegistroFixo::TextoInteiro(const QString &campo, const QString &valor, int n, bool obrigatorio)
{
    if (obrigatorio && valor.trimmed().isEmpty())
        RecusaVazio(m_onde, campo);
    m_linha += CampoTextoNoLeiaute(m_onde, campo, valor, n);
    return *this;
}

// The field name is unused here, and a blank value is accepted.
RegistroFixo &RegistroFixo::Direita(const QString &, const QString &valor, int n)
{
    m_linha += CampoDireita(valor, n);
    return *this;
}

// The value goes in unchanged; it must be nonblank and exactly n characters long.
RegistroFixo &RegistroFixo::Exato(const QString &campo, const QString &valor, int n)
{
    if (valor.trimmed().isEmpty())
        RecusaVazio(m_onde, campo);
    if (valor.size() != n)
        throw Exception(OndeCampo(m_onde, campo)
                        + QStringLiteral("o valor %1 tem %2 posições, e o leiaute pede %3.")
                              .arg(TextoMostrado(valor))
                              .arg(valor.size())
                              .arg(n));
    m_linha += valor;
    return *this;
}

RegistroFixo &RegistroFixo::Zeros(const QString &campo, const kv::Decimal &valor, int n)
{
    m_linha += CampoZerosNoLeiaute(m_onde, campo, valor, n);
    return *this;
}

RegistroFixo &RegistroFixo::UltimosDigitos(const QString &campo, const kv::Decimal &valor, int n)
{
    // The sign is refused before the digits are cut, or a cut would hide it.
    const QString inteiro = ConfereCampo(m_onde, campo, CampoZeros(valor, n), INT_MAX, DecimalMostrado(valor, 0));
    m_linha += inteiro.right(n);
    return *this;
}

RegistroFixo &RegistroFixo::Valor(const QString &campo, const kv::Decimal &valor, int n, int d)
{
    m_linha += CampoValorNoLeiaute(m_onde, campo, valor, n, d);
    return *this;
}

RegistroFixo &RegistroFixo::Digitos(const QString &campo, const QString &texto, int n)
{
    m_linha += CampoDigitosNoLeiaute(m_onde, campo, texto, n);
    return *this;
}

RegistroFixo &RegistroFixo::Data(const QString &campo, const QDate &data)
{
    if (!data.isValid())
        RecusaVazio(m_onde, campo);
    m_linha += CampoData(data);
    return *this;
}

RegistroFixo &RegistroFixo::DataHora(const QString &campo, const QDateTime &dataHora)
{
    if (!dataHora.isValid())
        RecusaVazio(m_onde, campo);
    // Fourteen characters, seconds included; an invalid moment is refused as empty.
    m_linha += dataHora.toString(QStringLiteral("yyyyMMddhhmmss"));
    return *this;
}

QString RegistroFixo::Linha(int largura) const
{
    // Throws when the fields together do not fill exactly the layout's width.
    ConfereLarguraLinha(m_onde, m_linha, largura);
    return m_linha;
}

} // namespace kv
