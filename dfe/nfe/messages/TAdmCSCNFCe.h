#pragma once
// Administration of the NFC-e security code (CSC): the request admCscNFCe
// that lists, issues or revokes codes, and the reader of its answer.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/messages/TEventoNFe.h"

#include <QString>

class TAdmCSCNFCe
{
public:
    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    TdfIndOperacaoCSC indOp = ioConsultaCSC;
    QString raizCNPJ;
    int idCsc = 0;
    QString codigoCsc;

    void GerarXml(QString &xml) const;
};

struct TdadosCscCollectionItem
{
    int idCsc = 0;
    QString codigoCsc;
};

class TRetAdmCSCNFCe
{
public:
    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    TdfIndOperacaoCSC indOp = ioConsultaCSC;
    int cStat = 0;
    QString xMotivo;
    TListaEvento<TdadosCscCollectionItem> dadosCsc;
    QString TextoXml;

    bool LerXml();
};
