#include "dfe/cte/app/TDMRURoCTe.h"

#include "dfe/core/TConfiguracoes.h"
#include "dfe/cte/TConfiguracoesCTe.h"

TDMRURoCTe::TDMRURoCTe(QObject *AOwner) : QObject(AOwner)
{
    setObjectName(QString());
    RURoCTe1.SetName(QStringLiteral("RURoCTe1"));
    cte::TConfiguracoesCTe *conf = RURoCTe1.GetConfiguracoes();
    // The design-time back-ends of the Windows build (CAPICOM, Indy, no
    // signing) cannot sign here: OpenSSL holds the certificate, the one
    // HTTPS client is the transport and libxml2 signs, as for the NF-e.
    conf->Geral()->SetSSLCryptLib(cryOpenSSL);
    conf->Geral()->SetSSLHttpLib(httpIndy);
    conf->Geral()->SetSSLXmlSignLib(xsLibXml2);
    conf->Geral()->SetFormatoAlerta(TGeralConf::FormatoAlertaPadrao);
    conf->Arquivos()->OrdenacaoPath.Clear();
    conf->WebServices()->SetUF(QStringLiteral("SP"));
    conf->WebServices()->AguardarConsultaRet = 0;
    conf->WebServices()->QuebradeLinha = QStringLiteral("|");
    conf->RespTec()->IdCSRT = 0;
}

TDMRURoCTe::~TDMRURoCTe() = default;
