#pragma once
// The base of every DACTE, the printed auxiliary document of a CT-e: the
// link with the CT-e component, the printing options, and the print
// operations that a layout overrides. The base itself prints nothing: each
// operation refuses with its own name.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TRURoDFeReport.h"
#include "dfe/cte/ConversaoCTe.h"

#include <QString>

class QIODevice;

namespace cte {

class TCTe;
class TRURoCTe;

enum TPosRecibo { prCabecalho, prRodape, prEsquerda };
enum TPosReciboLayout { prlPadrao, prlBarra };

class TRURoCTeDACTEClass : public TRURoDFeReport
{
public:
    explicit TRURoCTeDACTEClass(TRURoComponent *AOwner = nullptr);
    ~TRURoCTeDACTEClass() override;

    bool ImprimirHoraSaida = false;
    QString ImprimirHoraSaida_Hora;
    TRURoTipoImpressao TipoDACTE = tiSemGeracao;
    TdfTamanhoPapel TamanhoPapel = tpA4;
    QString Protocolo;
    bool Cancelada = false;
    bool ExibeResumoCanhoto = false;
    bool EPECEnviado = false;
    TPosRecibo PosCanhoto = prCabecalho;
    TPosReciboLayout PosCanhotoLayout = prlPadrao;
    bool ImprimeDescPorc = false;

    // Only a CT-e component (or none) is accepted; the link goes both ways.
    TRURoCTe *RURoCTE() const { return m_cte; }
    void SetRURoCTE(TRURoComponent *valor);

    virtual void ImprimirDACTE(TCTe *CTe = nullptr);
    virtual void ImprimirDACTEPDF(TCTe *CTe = nullptr);
    virtual void ImprimirDACTEPDF(QIODevice *AStream, TCTe *CTe = nullptr);
    virtual void ImprimirEVENTO(TCTe *CTe = nullptr);
    virtual void ImprimirEVENTOPDF(TCTe *CTe = nullptr);
    virtual void ImprimirEVENTOPDF(QIODevice *AStream, TCTe *CTe = nullptr);
    virtual void ImprimirINUTILIZACAO(TCTe *CTe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(TCTe *CTe = nullptr);

    // The CT-e storage folder under the path, for the first CT-e of the
    // linked component; the path itself when there is none.
    QString SubPastaPDF(const QString &pasta) override;

protected:
    void Notification(TRURoComponent *AComponent, TOperation Operation) override;

private:
    TRURoCTe *m_cte = nullptr;
};

} // namespace cte
