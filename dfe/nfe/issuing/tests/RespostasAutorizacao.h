#pragma once
// The authority's answers the sending tests queue on the local server: the
// service status, the batch received and the processed batch with one
// protocol per note.

#include "dfe/nfe/tests/ServicoNFeTeste.h"

#include <QList>
#include <QString>

namespace emissaoteste {

inline const QString nsWsdl = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");
inline const QString servicoStatus = nsWsdl + QStringLiteral("NFeStatusServico4");
inline const QString servicoAutorizacao = nsWsdl + QStringLiteral("NFeAutorizacao4");
inline const QString servicoRetorno = nsWsdl + QStringLiteral("NFeRetAutorizacao4");
inline const QString recibo = QStringLiteral("351000012345678");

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
