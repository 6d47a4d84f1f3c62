/*
 * Base of the DACTE: keeps its link to a CT-e component matched with TRURoCTe::SetDACTE, accepts
 * only that component type, and builds the PDF subfolder from the first loaded CT-e. Each print
 * operation throws an exception that carries its own name.
 */
#include "dfe/cte/TRURoCTeDACTEClass.h"

#include "dfe/cte/TCTe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/TRURoCTe.h"
#include "platform/util/BaseException.h"

namespace cte {

TRURoCTeDACTEClass::TRURoCTeDACTEClass(TRURoComponent *AOwner)
    : TRURoDFeReport(AOwner)
{
}

TRURoCTeDACTEClass::~TRURoCTeDACTEClass()
{
    SetRURoCTE(nullptr);
}

void TRURoCTeDACTEClass::SetRURoCTE(TRURoComponent *valor)
{
    if (valor == m_cte)
        return;
    // A component of any other type throws before the link changes.
    auto *cte = dynamic_cast<TRURoCTe *>(valor);
    if (valor && !cte)
        throw kv::BaseException(QStringLiteral("DACTE deve ser do tipo TRURoCTE"));
    TRURoCTe *antigo = m_cte;
    if (antigo)
        RemoveFreeNotification(antigo);
    m_cte = cte;
    // m_cte already holds the new value here, so the old component's SetDACTE(nullptr) finds no
    // match when it checks back and stops.
    if (antigo && antigo->DACTE() == this)
        antigo->SetDACTE(nullptr);
    if (cte) {
        FreeNotification(cte);
        cte->SetDACTE(this);
    }
}

void TRURoCTeDACTEClass::Notification(TRURoComponent *AComponent, TOperation Operation)
{
    TRURoDFeReport::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == m_cte)
        m_cte = nullptr;
}

void TRURoCTeDACTEClass::ImprimirDACTE(TCTe *)
{
    throw kv::BaseException(QStringLiteral("ImprimirDACTE"));
}

void TRURoCTeDACTEClass::ImprimirDACTEPDF(TCTe *)
{
    throw kv::BaseException(QStringLiteral("ImprimirDACTEPDF"));
}

void TRURoCTeDACTEClass::ImprimirDACTEPDF(QIODevice *, TCTe *)
{
    throw kv::BaseException(QStringLiteral("ImprimirDACTEPDF"));
}

void TRURoCTeDACTEClass::ImprimirEVENTO(TCTe *)
{
    throw kv::BaseException(QStringLiteral("ImprimirEVENTO"));
}

void TRURoCTeDACTEClass::ImprimirEVENTOPDF(TCTe *)
{
    throw kv::BaseException(QStringLiteral("ImprimirEVENTOPDF"));
}

void TRURoCTeDACTEClass::ImprimirEVENTOPDF(QIODevice *, TCTe *)
{
    throw kv::BaseException(QStringLiteral("ImprimirEVENTOPDF"));
}

void TRURoCTeDACTEClass::ImprimirINUTILIZACAO(TCTe *)
{
    throw kv::BaseException(QStringLiteral("ImprimirINUTILIZACAO"));
}

void TRURoCTeDACTEClass::ImprimirINUTILIZACAOPDF(TCTe *)
{
    throw kv::BaseException(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

QString TRURoCTeDACTEClass::SubPastaPDF(const QString &pasta)
{
    if (!m_cte || m_cte->Conhecimentos().Count() == 0)
        return pasta;
    TArquivosConfCTe *arquivos = m_cte->GetConfiguracoes()->GetArquivos();
    const TCTe &doc = m_cte->Conhecimentos()[0].CTe();
    // EmissaoPathCTe picks the emission time of the first CT-e; otherwise the component's clock
    // gives the current time.
    const QDateTime data = arquivos->EmissaoPathCTe ? doc.ide.dhEmi : m_cte->Relogio().agora();
    QString literal;
    // Model 57 adds "CTe", 67 adds "CTeOS", 0 adds the component's model prefix, and any other
    // model adds no literal.
    if (arquivos->AdicionarLiteral) {
        if (doc.ide.mod == 57)
            literal = QStringLiteral("CTe");
        else if (doc.ide.mod == 67)
            literal = QStringLiteral("CTeOS");
        else if (doc.ide.mod == 0)
            literal = m_cte->GetNomeModeloDFe();
    }
    return arquivos->MontarPasta(pasta, literal, doc.emit_.CNPJ, doc.emit_.IE, data);
}

} // namespace cte
