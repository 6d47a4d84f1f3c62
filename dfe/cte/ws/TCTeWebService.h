#pragma once
// The CT-e layer of the web-service call: the address and version of a
// service from the services table, the SOAP header by layout (none from
// 4.00), the component status while a call runs, and the request data
// version. Each CT-e service derives from TCTeWebService.

#include "dfe/core/TDFeWebService.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/cte/ConversaoCTe.h"

#include <QDateTime>
#include <QString>

namespace cte {

class TConfiguracoesCTe;
class TRURoCTe;

class TCTeWebService : public TDFeWebService
{
public:
    explicit TCTeWebService(TRURoCTe *AOwner);

    TConfiguracoesCTe *ConfiguracoesCTe;
    // The component status shown while the call runs.
    int Status = 0;
    TLayoutServicoCTe Layout = LayCTeStatusServico;

    void Clear() override;

protected:
    TRURoCTe *CTeComponente() const;
    bool Layout400() const;
    // The WSDL service name of the CT-e namespace.
    QString ServicoWsdl(const QString &Nome);
    // "cteCabecMsg" below layout 4.00, no header from 4.00 on.
    void DefinirCabecalhoPorVersao();
    // The start of every service's clear: the common results emptied, then
    // its component status, layout and file suffixes.
    void LimparServico(int NovoStatus, TLayoutServicoCTe NovoLayout, const QString &Envio, const QString &Resposta);

    void PrepararServico() override;
    void DefinirURL() override;
    void EncerrarServico() override;
    QString GerarVersaoDadosSoap() override;
};

// Whether the authorisation service of the configured state is in
// operation.
class TCTeStatusServico : public TCTeWebService
{
public:
    explicit TCTeStatusServico(TRURoCTe *AOwner);

    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    // Average processing time in seconds.
    int TMed = 0;
    QDateTime dhRetorno;
    QString xObs;

    const QString &Msg() const { return MensagemRetorno; }

    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &E) override;
};

} // namespace cte
