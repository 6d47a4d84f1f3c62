/*
 * Keeps the workstation user's settings in one text file through a QSettings format registered
 * here, where each line holds a name, a type tag and a value, so integers, doubles and texts come
 * back with the type they were written with. TRegistroWindows holds one open QSettings until
 * Fechar. LeRegistro and GravaRegistro open their own for a single value, and GravaRegistro writes
 * at once. Every access lowercases the name, and the typed readers throw ERegistryException when
 * the stored type is not the one asked for.
 */
#include "core/TRegistroWindows.h"

#include "core/SqlHelpers.h"

#include <QIODevice>
#include <QSettings>

#include <cmath>

namespace kv {

// Empty until set, so LerData falls back to DataHoraServidor.
std::function<QDateTime()> RelogioServidorRegistro;

} // namespace kv

namespace registrowindows {
// Declared ahead so definirPastaRegistro can reach the registered format before its definition
// below.
QSettings::Format formato();
}

namespace kv {

void definirPastaRegistro(const QString &pasta)
{
    // Only QSettings objects created after this call look in the new folder; one a
    // TRegistroWindows already holds keeps its file.
    QSettings::setPath(registrowindows::formato(), QSettings::UserScope, pasta);
}

} // namespace kv

namespace registrowindows {

// Values keep the type they were written with, as the screens read them
// back by type: a text, an integer, or a date and time as the days since
// 30/12/1899 with the time as the fraction. One "name=type:value" per line.
QString escapa(QString s)
{
    // The backslash is doubled first; doubling it after the other replacements would also double
    // the backslashes they just added.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return s;
}

QString desescapa(const QString &s)
{
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar c = s.at(++i);
            // Any other escaped character, such as '=' or a second backslash, stands for itself; a
            // lone backslash at the very end is kept as it is.
            r += c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('r') ? QChar('\r') : c;
        } else {
            r += s.at(i);
        }
    }
    return r;
}

bool le(QIODevice &device, QSettings::SettingsMap &map)
{
    const QString texto = QString::fromUtf8(device.readAll());
    for (const QString &linha : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        qsizetype igual = 0;
        // Finds the first '=' that is not escaped by stepping over each backslash pair; for the
        // stored line a\=b=sz:x the name part is a\=b, which reads back as a=b.
        while (igual < linha.size() && linha.at(igual) != QLatin1Char('='))
            igual += linha.at(igual) == QLatin1Char('\\') ? 2 : 1;
        if (igual >= linha.size())
            continue;
        const qsizetype doisPontos = linha.indexOf(QLatin1Char(':'), igual);
        // A line without '=' or a type separator, or with an empty name, is skipped rather than
        // failing the whole file.
        if (igual <= 0 || doisPontos < 0)
            continue;
        const QString nome = desescapa(linha.left(igual));
        // The type is the text up to the first ':' after the name, so a value may hold colons
        // freely.
        const QString tipo = linha.mid(igual + 1, doisPontos - igual - 1);
        const QString valor = desescapa(linha.mid(doisPontos + 1));
        // An unknown tag, sz included, is kept as text.
        if (tipo == QLatin1String("dword"))
            map.insert(nome, valor.toInt());
        else if (tipo == QLatin1String("float"))
            map.insert(nome, valor.toDouble());
        else
            map.insert(nome, valor);
    }
    // Always reports success; bad lines were simply skipped.
    return true;
}

bool grava(QIODevice &device, const QSettings::SettingsMap &map)
{
    QString texto;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant &v = it.value();
        // '=' in a name is escaped after the general escaping so it cannot be taken for the
        // separator; ':' needs none because the type is only looked for after the '='.
        QString linha = escapa(it.key()).replace(QLatin1Char('='), QStringLiteral("\\="));
        if (v.typeId() == QMetaType::Int)
            linha += QStringLiteral("=dword:") + QString::number(v.toInt());
        else if (v.typeId() == QMetaType::Double)
            linha += QStringLiteral("=float:") + QString::number(v.toDouble(), 'g', 17);
        else
            linha += QStringLiteral("=sz:") + escapa(v.toString());
        texto += linha + QLatin1Char('\n');
    }
    return device.write(texto.toUtf8()) >= 0;
}

QSettings::Format formato()
{
    // Registered once, on first use; every QSettings here uses this same format value, so they all
    // share the file.
    static const QSettings::Format f = QSettings::registerFormat(QStringLiteral("reg"), le, grava);
    return f;
}

// Value names are compared without regard to case, as the registry does.
QString chaveDe(const QString &nome)
{
    return nome.toLower();
}

const QDate zero(1899, 12, 30);

double paraDias(const QDateTime &dt)
{
    const qint64 dias = zero.daysTo(dt.date());
    // Noon on 31/12/1899 gives 1 + 43200000 / 86400000 = 1.5.
    return double(dias) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime deDias(double dias)
{
    // Floor, not truncation, keeps days before the base right: -0.25 gives -1 day plus 0.75 of a
    // day, which is 18:00 on the day before the base.
    const qint64 inteiros = qint64(std::floor(dias));
    const int ms = int(std::llround((dias - double(inteiros)) * 86400000.0));
    return QDateTime(zero.addDays(inteiros), QTime(0, 0)).addMSecs(ms);
}

QString textoDe(const QSettings &s, const QString &nome)
{
    const QVariant v = s.value(chaveDe(nome));
    if (!v.isValid())
        return {};
    // A value written by GravarInteiro or GravarData is not text, so it throws here instead of
    // being converted.
    if (v.typeId() != QMetaType::QString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(nome));
    return v.toString();
}

std::unique_ptr<QSettings> abre()
{
    // A fresh object on each call; the organization name with UserScope picks the file in the
    // folder set for this format.
    return std::make_unique<QSettings>(formato(), QSettings::UserScope, QStringLiteral("Kelvora"));
}

} // namespace registrowindows

using namespace registrowindows;

namespace kv {

QString ArquivoRegistro()
{
    // Opens a throwaway settings object only to ask for its file path.
    return abre()->fileName();
}

} // namespace kv

TRegistroWindows::TRegistroWindows() : m_chave(abre()) {}

TRegistroWindows::~TRegistroWindows() = default;

QSettings &TRegistroWindows::chave() const
{
    // After Fechar, every read or write throws instead of reopening the file.
    if (!m_chave)
        throw ERegistryException(QStringLiteral("Registry key is closed"));
    return *m_chave;
}

bool TRegistroWindows::ExisteValor(const QString &nome) const
{
    return chave().contains(chaveDe(nome));
}

QString TRegistroWindows::LerTexto(const QString &nome) const
{
    return textoDe(chave(), nome);
}

int TRegistroWindows::LerInteiro(const QString &nome) const
{
    const QVariant v = chave().value(chaveDe(nome));
    if (!v.isValid())
        return 0;
    // A value stored as text or as a date also throws.
    if (v.typeId() != QMetaType::Int)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(nome));
    return v.toInt();
}

QDateTime TRegistroWindows::LerData(const QString &nome, const QString &padrao) const
{
    const QVariant v = chave().value(chaveDe(nome));
    // Only a double counts as a date; a missing value or one of another type takes the default
    // path without throwing, unlike LerTexto and LerInteiro.
    if (v.typeId() == QMetaType::Double)
        return deDias(v.toDouble());
    if (padrao.isEmpty())
        return kv::RelogioServidorRegistro ? kv::RelogioServidorRegistro() : DataHoraServidor();
    // Day and month may have one or two digits, surrounding blanks are ignored, and the result is
    // at midnight.
    const QDate d = QDate::fromString(padrao.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid date").arg(padrao));
    return QDateTime(d, QTime(0, 0));
}

void TRegistroWindows::GravarTexto(const QString &nome, const QString &texto)
{
    chave().setValue(chaveDe(nome), texto);
}

void TRegistroWindows::GravarInteiro(const QString &nome, int valor)
{
    chave().setValue(chaveDe(nome), valor);
}

void TRegistroWindows::GravarData(const QString &nome, const QDateTime &valor)
{
    chave().setValue(chaveDe(nome), paraDias(valor));
}

void TRegistroWindows::Fechar()
{
    // Writes pending values before the object is dropped; calling Fechar again only resets an
    // empty pointer.
    if (m_chave)
        m_chave->sync();
    m_chave.reset();
}

QString LeRegistro(const QString &nome)
{
    return textoDe(*abre(), nome);
}

void GravaRegistro(const QString &nome, const QString &texto)
{
    auto s = abre();
    s->setValue(chaveDe(nome), texto);
    // Written out at once, unlike writes through TRegistroWindows, which wait for Fechar or
    // destruction.
    s->sync();
}

namespace kv {

QString NomeClienteVarejo()
{
    const QString nome = LeRegistro(QStringLiteral("NomeClienteVarejo")).trimmed();
    // Trimmed, so a name made only of blanks also gives the default; a value stored with a
    // non-text type throws through textoDe.
    return nome.isEmpty() ? QStringLiteral("Kelvora") : nome;
}

} // namespace kv
