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
#include "dfe/cte/ws/TCTeConsulta.h"
#include "dfe/cte/ws/TCTeRecepcao.h"
#include "dfe/cte/ws/TCTeRetRecepcao.h"
#include "dfe/cte/ws/TWebServices.h"
#include "tests/support/QtPrinters.h"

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

inline const QString wsdl = QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/");

// The services of the batch, receipt and situation calls, each at one
// address of the local server; the other models redirect to the CT-e.
inline QString tabelaServicosCTe(const QString &endereco)
{
    QString t = QStringLiteral("[CTe_SP_H]\nURL-QRCode=https://sp.local/qrcode\n");
    for (const char *chave :
         {"CTeStatusServico_4.00", "CTeRecepcao_3.00", "CTeRecepcaoSinc_3.00", "CTeRecepcaoSinc_4.00",
          "CTeRecepcaoOS_3.00", "CTeRecepcaoOS_4.00", "CTeRecepcaoGTVe_3.00", "CTeRecepcaoGTVe_4.00",
          "CTeRecepcaoSimp_4.00", "CTeRetRecepcao_3.00", "CTeConsultaProtocolo_3.00", "CTeConsultaProtocolo_4.00"})
        t += QLatin1StringView(chave) + QLatin1Char('=') + endereco + QLatin1Char('\n');
    for (const char *secao : {"CTeOS_SP_H", "GTVe_SP_H", "CTeSimp_SP_H", "CTe_MT_H", "CTe_SVC-RS_H"})
        t += QStringLiteral("[") + QLatin1StringView(secao) + QStringLiteral("]\nUsar=CTe_SP_H\n");
    return t;
}

// The authority's protocol of one CT-e.
inline QString protocoloCTe(const QString &chave, int cStat, const QString &digVal,
                            const QString &nProt = QStringLiteral("135240000000001"))
{
    return QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><chCTe>") +
           chave + QStringLiteral("</chCTe><dhRecbto>2024-03-15T10:20:30-03:00</dhRecbto><nProt>") + nProt +
           QStringLiteral("</nProt><digVal>") + digVal + QStringLiteral("</digVal><cStat>") + QString::number(cStat) +
           QStringLiteral("</cStat><xMotivo>Motivo ") + QString::number(cStat) +
           QStringLiteral("</xMotivo></infProt></protCTe>");
}

// The authority's answer to one event of the key, registered (cStat 135)
// under nProt 135240000000099 or refused with another status.
inline QByteArray respostaEvento(const QString &chave, int cStat, const QString &tpEvento = QStringLiteral("110111"))
{
    return envelopeResposta(wsdl + QStringLiteral("CTeRecepcaoEventoV4"),
                            QStringLiteral("<retEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                           "<infEvento><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><cOrgao>35</cOrgao>"
                                           "<cStat>") +
                                QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Evento ") +
                                QString::number(cStat) + QStringLiteral("</xMotivo><chCTe>") + chave +
                                QStringLiteral("</chCTe><tpEvento>") + tpEvento +
                                QStringLiteral("</tpEvento><nSeqEvento>1</nSeqEvento>"
                                               "<dhRegEvento>2024-03-16T09:00:05-03:00</dhRegEvento>"
                                               "<nProt>135240000000099</nProt></infEvento></retEventoCTe>"),
                            QStringLiteral("cteRecepcaoEventoResult"));
}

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
        // Signing too, for the services that send documents.
        c->usarCertificado();
        c->cte.SetRelogio(&relogio);
        // The component's own set of services.
        ws = dynamic_cast<TWebServices *>(c->cte.WebServices());
        ASSERT_NE(ws, nullptr);
        marcarInicio();
    }

    QStringList arquivos() const
    {
        return QDir(c->pasta.path()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    }

    std::unique_ptr<ComponenteDeTeste> c;
    TWebServices *ws = nullptr;
};

} // namespace cteservico
