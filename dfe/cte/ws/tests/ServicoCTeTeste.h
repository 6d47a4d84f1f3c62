#pragma once
// The fixture of the CT-e web-service tests: one local TLS server per test
// suite, with answers queued by SOAP action, and a CT-e component configured
// for São Paulo in homologation whose services table points at that server.
// The component's clock records the waits instead of sleeping.

#include "dfe/core/TDFeSSL.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/core/tests/RespostaSoapTeste.h"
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

using servteste::RelogioGravador;
using servteste::envelopeResposta;
using servteste::lerArquivo;

class ServicoCTeTeste : public servteste::ServicoLocalTeste
{
protected:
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
        marcarInicio();
    }

    QStringList arquivos() const
    {
        return QDir(c->pasta.path()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    }

    std::unique_ptr<ComponenteDeTeste> c;
    std::unique_ptr<TWebServices> ws;
};

} // namespace cteservico
