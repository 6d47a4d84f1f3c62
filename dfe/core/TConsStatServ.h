#pragma once
// The service-status request (consStatServ) and its reply, shared by every
// document kind through the tag suffix and namespace attribute they give.

#include "dfe/core/ConversaoFiscal.h"

#include <QDateTime>
#include <QString>

class TConsStatServ
{
public:
    // AtributoNamespace is written as given (for instance xmlns="...").
    TConsStatServ(const QString &Versao, const QString &AtributoNamespace, const QString &SufixoTag, bool EnviarcUF);

    TRURoTipoAmbiente tpAmb = taHomologacao;
    int cUF = 0;

    QString GerarXML() const;

private:
    QString m_versao;
    QString m_atributoNamespace;
    QString m_sufixoTag;
    bool m_enviarcUF;
};

class TRetConsStatServ
{
public:
    explicit TRetConsStatServ(const QString &SufixoTag);

    QString XmlResposta;

    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QDateTime dhRecbto;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString verAplic;
    int tMed = 0;
    QDateTime dhRetorno;
    QString xObs;

    // False for no text, a text that is no XML, or an unknown tpAmb; the
    // fields read before a failure keep their values.
    bool LerXml();

private:
    QString m_sufixoTag;
};

// The log lines of a status answer, the same for every document kind; the
// date-times empty when not given.
QString MensagemLogStatusServico(const QString &versao, TRURoTipoAmbiente tpAmb, const QString &verAplic, int cStat,
                                 const QString &xMotivo, int cUF, const QDateTime &dhRecbto, int TMed,
                                 const QDateTime &dhRetorno, const QString &xObs);
QString MensagemErroStatusServico();
// The log lines of a number-voiding answer, the same for every document
// kind; the receipt empty when not given.
QString MensagemLogInutilizacao(const QString &versao, TRURoTipoAmbiente tpAmb, const QString &verAplic, int cStat,
                                const QString &xMotivo, int cUF, const QDateTime &dhRecbto);
