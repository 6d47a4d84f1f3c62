#include "ecf/paf/CamposPaf.h"

#include <algorithm>
#include <iterator>

namespace kv {

QString TextoDataHoraPaf(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyyMMddhhmmss")) : QString();
}

QDateTime LerDataHoraPaf(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.size() < 8)
        return QDateTime();
    const auto parte = [&](int de, int n, bool *ok) {
        const QString p = t.mid(de, n);
        if (p.isEmpty()) {
            *ok = true;
            return 0;
        }
        return p.toInt(ok);
    };
    bool ok[6];
    const int ano = parte(0, 4, &ok[0]), mes = parte(4, 2, &ok[1]), dia = parte(6, 2, &ok[2]);
    const int hora = parte(8, 2, &ok[3]), minuto = parte(10, 2, &ok[4]), segundo = parte(12, 2, &ok[5]);
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
        return QDateTime();
    const QDate d(ano, mes, dia);
    const QTime h(hora, minuto, segundo);
    if (!d.isValid() || !h.isValid())
        return QDateTime();
    return QDateTime(d, h);
}

Decimal LerNumeroPaf(const QString &texto, const Decimal &padrao)
{
    QString t = texto.trimmed();
    if (t.contains(u','))
        t.remove(u'.').replace(u',', u'.');
    Decimal d;
    return Decimal::tryParse(t, &d) ? d : padrao;
}

int LerInteiroPaf(const QString &texto, int padrao)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

} // namespace kv
