#pragma once
// The result of an asynchronous batch, asked for by its receipt number
// (consReciCTe). TCTeRetRecepcao waits, repeats the query while the batch is
// still being processed, and takes every protocol into its document;
// TCTeRecibo asks once and only keeps the answer. The waits go through the
// component's clock.

#include "dfe/cte/ws/TCTeWebService.h"

#include <memory>

class TRetConsReciDFe;

namespace cte {

class TCTeRetRecepcao : public TCTeWebService, public RespostaCTe
{
public:
    explicit TCTeRetRecepcao(TRURoCTe *AOwner);
    ~TCTeRetRecepcao() override;

    QString Recibo;

    int cMsg = 0;
    QString xMsg;
    // Of the first protocol of a processed batch.
    QString chCTe;
    QString Protocolo;

    QString GetRecibo() const { return Recibo.trimmed(); }
    TRetConsReciDFe &RetConsReci() const { return *m_retorno; }

    bool Executar() override;
    // Also takes back from the documents what the previous answer gave
    // them, so it cannot pass for the next batch's.
    void Clear() override;

protected:
    // The answer emptied and a new reader; the documents left alone.
    void LimparRetorno(int NovoStatus);
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    // The component status stays until the repetitions end.
    void EncerrarServico() override;
    QString MontarMensagemLog() override;
    QString MensagemLogRecibo() const;
    // The receipt names the files only when it is a number.
    QString PrefixoArquivo() override;
    // Reads the answer; false when it does not read, with the reason.
    bool LerRetorno();

private:
    bool TratarRecibo();

    std::unique_ptr<TRetConsReciDFe> m_retorno;
};

class TCTeRecibo : public TCTeRetRecepcao
{
public:
    explicit TCTeRecibo(TRURoCTe *AOwner);

    bool Executar() override;
    void Clear() override;

protected:
    bool TratarResposta() override;
    void EncerrarServico() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;
};

} // namespace cte
