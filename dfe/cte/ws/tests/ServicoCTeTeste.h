#pragma once
// The fixture of the CT-e web-service tests: one local TLS server per test
// suite, with answers queued by SOAP action, and a CT-e component configured
// for São Paulo in homologation whose services table points at that server.
// The component's clock records the waits instead of sleeping.

#include "dfe/core/RelogioDFe.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/core/tests/ServidorTeste.h"
#include "dfe/cte/tests/ApoioComponenteCTe.h"
#include "dfe/cte/ws/TWebServices.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QList>

#include <gtest/gtest.h>

#include <memory>

namespace cteservico {

using namespace cte;
using ctecomponente::ComponenteDeTeste;

// Records the waits instead of sleeping.
class RelogioGravador : public kv::RelogioDFe
{
public:
    QDateTime agora() override { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); }
    void esperar(int milissegundos) override { esperas.append(milissegundos); }
    QList<int> esperas;
};

inline QString lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A SOAP 1.2 answer whose body holds `resultado` (of the service's
// namespace) around the message.
inline QByteArray envelopeResposta(const QString &servico, const QString &resultado, const QString &mensagem)
{
    return (QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><") +
            resultado + QStringLiteral(" xmlns=\"") + servico + QStringLiteral("\">") + mensagem +
            QStringLiteral("</") + resultado + QStringLiteral("></soap:Body></soap:Envelope>"))
        .toUtf8();
}

class ServicoCTeTeste : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        respostas = std::make_unique<QTemporaryDir>();
        servidor = std::make_unique<servteste::Servidor>(true, respostas->path());
    }
    static void TearDownTestSuite()
    {
        servidor.reset();
        respostas.reset();
    }

    // `tabela` is the services table, its placeholders already filled with
    // the server's addresses.
    void prepararComponente(const QString &tabela)
    {
        c = std::make_unique<ComponenteDeTeste>(tabela);
        TConfiguracoesCTe *conf = c->conf();
        conf->Geral()->SetSSLLib(libOpenSSL);
        conf->Certificados()->SetArquivoPFX(certteste::empresa().pfx);
        conf->Certificados()->SetSenha(certteste::senha());
        conf->WebServices()->SetTimeOut(5000);
        conf->WebServices()->SetUF(QStringLiteral("SP"));
        conf->WebServices()->Ambiente = taHomologacao;
        c->cte.SSL()->ArquivoAutoridades = certteste::caPem();
        c->cte.SetRelogio(&relogio);
        ws = std::make_unique<TWebServices>(&c->cte);
        antes = servidor->pedidos().size();
    }

    static QString url(const QString &caminho) { return servidor->url(caminho); }
    // The requests of this test only.
    QList<QJsonObject> pedidos() const { return servidor->pedidos().mid(antes); }
    QString corpo(int i) const { return pedidos().at(i).value(QStringLiteral("corpo")).toString(); }
    QString acao(int i) const { return pedidos().at(i).value(QStringLiteral("acao")).toString(); }

    QStringList arquivos() const
    {
        return QDir(c->pasta.path()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    }

    static inline std::unique_ptr<QTemporaryDir> respostas;
    static inline std::unique_ptr<servteste::Servidor> servidor;
    std::unique_ptr<ComponenteDeTeste> c;
    std::unique_ptr<TWebServices> ws;
    RelogioGravador relogio;
    qsizetype antes = 0;
};

} // namespace cteservico
