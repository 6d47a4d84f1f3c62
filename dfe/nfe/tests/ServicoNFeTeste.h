#pragma once
// The fixture of the NF-e web-service tests: one local TLS server per test
// suite, with answers queued by SOAP action, and a component configured for
// São Paulo in homologation whose services table points at that server. The
// component's clock records the waits instead of sleeping.

#include "ApoioComponenteNFe.h"
#include "dfe/core/RelogioDFe.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/core/tests/RespostaSoapTeste.h"
#include "dfe/core/tests/ServidorTeste.h"
#include "dfe/nfe/TNotasFiscais.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QList>

#include <gtest/gtest.h>

#include <memory>

namespace nfeteste {

using servteste::RelogioGravador;
using servteste::envelopeResposta;
using servteste::lerArquivo;

class ServicoNFeTeste : public servteste::ServicoLocalTeste
{
protected:
    // `tabela` is the services table, its "%1" placeholders already filled
    // with the server's addresses.
    void prepararComponente(const QString &tabela)
    {
        fixarFusoHorario();
        c = std::make_unique<ComponenteDeTeste>(tabela);
        TConfiguracoesNFe *conf = c->conf();
        conf->Geral()->SetSSLLib(libOpenSSL);
        conf->Certificados()->SetArquivoPFX(certteste::empresa().pfx);
        conf->Certificados()->SetSenha(certteste::senha());
        conf->WebServices()->SetTimeOut(5000);
        conf->WebServices()->SetUF(QStringLiteral("SP"));
        conf->WebServices()->Ambiente = taHomologacao;
        conf->WebServices()->TimeZoneConf.ModoDeteccao = tzManual;
        conf->WebServices()->TimeZoneConf.TimeZoneStr = QStringLiteral("-03:00");
        c->nfe.SSL()->ArquivoAutoridades = certteste::caPem();
        c->nfe.SetRelogio(&relogio);
        marcarInicio();
    }

    // `quantidade` notes of the model, numbered from 1, built for the
    // homologation environment unless told otherwise.
    void adicionarNotas(int quantidade, int modelo = 55, TRURoTipoAmbiente ambiente = taHomologacao)
    {
        c->conf()->GetGeral()->SetModeloDF(modelo == 65 ? moNFCe : moNFe);
        for (int i = 1; i <= quantidade; ++i) {
            TNFe &n = c->nfe.NotasFiscais().Add().NFe();
            preencherBase(n, modelo);
            n.ide.nNF = i;
            n.ide.tpAmb = ambiente;
            novoItem(n, QStringLiteral("1001"), "1", 10.0, "10");
            somarTotais(n);
            novoPagamento(n, fpDinheiro, "10.00");
        }
    }

    NotaFiscal &nota(int i) { return c->nfe.NotasFiscais()[i]; }


    // Every file under the component's folder, relative to it.
    QStringList arquivosGravados(const QString &filtro = QStringLiteral("*.xml")) const
    {
        QStringList r;
        const QDir raiz(c->pasta.path());
        QDirIterator it(c->pasta.path(), {filtro}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            r.append(raiz.relativeFilePath(it.next()));
        r.sort();
        return r;
    }

    std::unique_ptr<ComponenteDeTeste> c;
};

} // namespace nfeteste
