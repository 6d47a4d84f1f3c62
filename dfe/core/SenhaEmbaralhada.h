#pragma once
// A password held the way the fiscal-document settings hold it: never in
// clear, but scrambled with a key taken from the time it was set.

#include <QByteArray>
#include <QString>

namespace kv {

class SenhaEmbaralhada
{
public:
    QString Texto() const;
    // False when the value is the one already held; nothing changes then.
    bool Definir(const QString &valor);

private:
    QByteArray m_embaralhada;
    QByteArray m_chave;
};

// A certificate serial number as it is compared: no blanks, upper case.
QString normalizarNumeroSerie(const QString &valor);

} // namespace kv
