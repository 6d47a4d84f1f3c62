#pragma once
// Settings of the workstation user (last login and company, remembered
// choices of some screens, device ports, dates of the last exports), kept
// per user under the product's key with the type each was written with.

#include "platform/db/Exceptions.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

// Reading a value stored with another type than asked for.
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

namespace kv {

// The server's clock for dates read without a default; DataHoraServidor
// when empty (tests put a fixed clock here).
extern std::function<QDateTime()> RelogioServidorRegistro;
// The folder the settings file lives in (the user's configuration folder
// until changed; tests use one of their own).
void definirPastaRegistro(const QString &pasta);
// The settings file itself, for messages that tell where to set a value.
QString ArquivoRegistro();

} // namespace kv

class TRegistroWindows
{
public:
    // Opens the product's key, creating it when missing.
    TRegistroWindows();
    ~TRegistroWindows();
    TRegistroWindows(const TRegistroWindows &) = delete;
    TRegistroWindows &operator=(const TRegistroWindows &) = delete;

    // A value of that name is stored, whatever its type.
    bool ExisteValor(const QString &nome) const;
    // Empty when missing.
    QString LerTexto(const QString &nome) const;
    // 0 when missing.
    int LerInteiro(const QString &nome) const;
    // The stored date and time; when missing (or not a date), the default
    // text read as "dd/mm/yyyy", or the server's clock when it is empty.
    QDateTime LerData(const QString &nome, const QString &padrao) const;
    void GravarTexto(const QString &nome, const QString &texto);
    void GravarInteiro(const QString &nome, int valor);
    void GravarData(const QString &nome, const QDateTime &valor);
    // Writes everything out and closes the key.
    void Fechar();

private:
    QSettings &chave() const;

    std::unique_ptr<QSettings> m_chave;
};

// The text value, empty when missing.
QString LeRegistro(const QString &nome);
void GravaRegistro(const QString &nome, const QString &texto);

namespace kv {

// The trade name the retail order screen carries in its caption, its
// heading and its menu entry: the setting "NomeClienteVarejo", "Kelvora"
// while none is written.
QString NomeClienteVarejo();

} // namespace kv
