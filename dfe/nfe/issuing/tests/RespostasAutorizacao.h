#pragma once
// The sending tests' local authority: the component pointed at the local
// server, and the answers they queue on it: the service status, the batch
// received and the processed batch with one protocol per note.

#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/core/tests/ServidorTeste.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/tests/ServicoNFeTeste.h"
#include "tests/support/ServidorImpressao.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace emissaoteste {

inline const QString nsWsdl = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");
inline const QString servicoStatus = nsWsdl + QStringLiteral("NFeStatusServico4");
inline const QString servicoAutorizacao = nsWsdl + QStringLiteral("NFeAutorizacao4");
inline const QString servicoRetorno = nsWsdl + QStringLiteral("NFeRetAutorizacao4");
inline const QString recibo = QStringLiteral("351000012345678");

// A test suite's print server and local authority, started before its
// first test and stopped after its last (SetUpTestSuite and
// TearDownTestSuite of the suite call these).
class AutoridadeLocalTeste
{
protected:
    static void IniciaAutoridade()
    {
        // Before any printer is touched in this process.
        impressao = std::make_unique<kv::test::ServidorImpressao>();
        respostas = std::make_unique<QTemporaryDir>();
        servidor = std::make_unique<servteste::Servidor>(true, respostas->path());
    }
    static void EncerraAutoridade()
    {
        servidor.reset();
        respostas.reset();
        impressao.reset();
    }

    static inline std::unique_ptr<QTemporaryDir> respostas;
    static inline std::unique_ptr<servteste::Servidor> servidor;
    static inline std::unique_ptr<kv::test::ServidorImpressao> impressao;
    // Jobs the print server received before this test.
    static inline int jobs = 0;
};

// São Paulo's homologation services of the component on the server, its
// table written in `pasta`; TLS trusting the test authority, one try of 5 s,
// no wait before the receipt query, and the pauses recorded by the clock.
inline void ApontaServidorLocal(TRURoNFe &nfe, const servteste::Servidor &servidor, const QTemporaryDir &pasta,
                                kv::RelogioDFe *relogio)
{
    auto *conf = nfe.Configuracoes();
    conf->Geral()->SetSSLLib(libOpenSSL);
    conf->WebServices()->SetTimeOut(5000);
    conf->WebServices()->SetTentativas(1);
    conf->WebServices()->AguardarConsultaRet = 0;
    const QString tabela = pasta.filePath(QStringLiteral("servicos.ini"));
    QFile f(tabela);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("[NFe_SP_H]\nNfeStatusServico_4.00=%1\nNfeAutorizacao_4.00=%2\n"
                           "NfeRetAutorizacao_4.00=%3\nNfeConsultaProtocolo_4.00=%4\n")
                .arg(servidor.url(QStringLiteral("/status")), servidor.url(QStringLiteral("/autorizacao")),
                     servidor.url(QStringLiteral("/retorno")), servidor.url(QStringLiteral("/consulta")))
                .toUtf8());
    f.close();
    conf->Arquivos()->SetIniServicos(tabela);
    nfe.SSL()->ArquivoAutoridades = certteste::caPem();
    nfe.SetRelogio(relogio);
}

inline QByteArray respostaStatus()
{
    return nfeteste::envelopeResposta(
        servicoStatus,
        QStringLiteral("<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo>"
                       "<cUF>35</cUF><dhRecbto>2026-03-05T14:07:09-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>"));
}

inline QByteArray respostaLote()
{
    return nfeteste::envelopeResposta(
        servicoAutorizacao,
        QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat><xMotivo>Lote recebido com sucesso"
                       "</xMotivo><cUF>35</cUF><dhRecbto>2026-03-05T14:07:10-03:00</dhRecbto><infRec><nRec>") +
            recibo + QStringLiteral("</nRec><tMed>1</tMed></infRec></retEnviNFe>"));
}

// One note's answer in a processed batch. Only an authorisation or a denial
// carries a protocol number; a rejection has none.
struct Protocolo {
    QString chave;
    int cStat;
    QString xMotivo;
};

// The processed batch with those answers (none at all: an empty list).
inline QByteArray respostaRecibo(const QList<Protocolo> &protocolos)
{
    QString prot;
    int numero = 42;
    for (const Protocolo &p : protocolos) {
        const bool comProtocolo =
            p.cStat == 100 || p.cStat == 110 || p.cStat == 150 || p.cStat == 301 || p.cStat == 302;
        const QString nProt = QStringLiteral("1352600000000%1").arg(numero++);
        prot += QStringLiteral("<protNFe versao=\"4.00\"><infProt") +
                (comProtocolo ? QStringLiteral(" Id=\"ID%1\"").arg(nProt) : QString()) +
                QStringLiteral("><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>") + p.chave +
                QStringLiteral("</chNFe><dhRecbto>2026-03-05T14:07:12-03:00</dhRecbto>") +
                (comProtocolo ? QStringLiteral("<nProt>%1</nProt><digVal>AAAA</digVal>").arg(nProt) : QString()) +
                QStringLiteral("<cStat>") + QString::number(p.cStat) + QStringLiteral("</cStat><xMotivo>") +
                p.xMotivo + QStringLiteral("</xMotivo></infProt></protNFe>");
    }
    return nfeteste::envelopeResposta(
        servicoRetorno,
        QStringLiteral("<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><nRec>") +
            recibo +
            QStringLiteral("</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                           "<dhRecbto>2026-03-05T14:07:12-03:00</dhRecbto>") +
            prot + QStringLiteral("</retConsReciNFe>"));
}

inline QByteArray respostaRecibo(const QString &chave, int cStat, const QString &xMotivo)
{
    return respostaRecibo(chave.isEmpty() ? QList<Protocolo>{} : QList<Protocolo>{{chave, cStat, xMotivo}});
}

} // namespace emissaoteste
