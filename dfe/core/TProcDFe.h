#pragma once
// The authorisation protocol of one processed document, filled by the
// document-situation readers of the document components.

#include "dfe/core/ConversaoFiscal.h"

#include <QDateTime>
#include <QString>

class TProcDFe
{
public:
    // ElementoProcessado names the processed element (nfeProc),
    // ElementoDocumento the document element (NFe).
    TProcDFe(const QString &Versao, const QString &AtributoNamespace, const QString &ElementoProcessado,
             const QString &ElementoDocumento);

    QString Versao() const { return m_versao; }
    QString AtributoNamespace() const { return m_atributoNamespace; }
    QString ElementoProcessado() const { return m_elementoProcessado; }
    QString ElementoDocumento() const { return m_elementoDocumento; }

    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;

private:
    QString m_versao;
    QString m_atributoNamespace;
    QString m_elementoProcessado;
    QString m_elementoDocumento;
};
