#pragma once
// Pieces the web-service tests of every document kind share: a clock that
// records the waits instead of sleeping, a SOAP 1.2 answer around a message,
// and the base of a fixture with one local TLS server per test suite whose
// answers are queued by SOAP action.

#include "ServidorTeste.h"
#include "dfe/core/RelogioDFe.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace servteste {

class RelogioGravador : public kv::RelogioDFe
{
public:
    QDateTime agora() override { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); }
    void esperar(int milissegundos) override { esperas.append(milissegundos); }
    QList<int> esperas;
};

// A SOAP 1.2 answer whose body holds `resultado` (of the service's
// namespace) around the message.
inline QByteArray envelopeResposta(const QString &servico, const QString &mensagem,
                                   const QString &resultado = QStringLiteral("nfeResultMsg"))
{
    return (QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><") +
            resultado + QStringLiteral(" xmlns=\"") + servico + QStringLiteral("\">") + mensagem +
            QStringLiteral("</") + resultado + QStringLiteral("></soap:Body></soap:Envelope>"))
        .toUtf8();
}

inline QString lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class ServicoLocalTeste : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        respostas = std::make_unique<QTemporaryDir>();
        servidor = std::make_unique<Servidor>(true, respostas->path());
    }
    static void TearDownTestSuite()
    {
        servidor.reset();
        respostas.reset();
    }

    // From here on pedidos() holds this test's requests only.
    void marcarInicio() { antes = servidor->pedidos().size(); }

    static QString url(const QString &caminho) { return servidor->url(caminho); }
    QList<QJsonObject> pedidos() const { return servidor->pedidos().mid(antes); }
    QString corpo(int i) const { return pedidos().at(i).value(QStringLiteral("corpo")).toString(); }
    QString acao(int i) const { return pedidos().at(i).value(QStringLiteral("acao")).toString(); }

    static inline std::unique_ptr<QTemporaryDir> respostas;
    static inline std::unique_ptr<Servidor> servidor;
    RelogioGravador relogio;
    qsizetype antes = 0;
};

} // namespace servteste
