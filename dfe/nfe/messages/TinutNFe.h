#pragma once
// Number voiding: the request inutNFe, with the composition of its Id, and
// the reader of the answer retInutNFe.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TSignature.h"

#include <QDateTime>
#include <QString>

class TRetInutNFe
{
public:
    QString versao;
    QString Id;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QDateTime dhRecbto;
    QString nProt;
    // Of a processed voiding: the request's Id and the issuer's signature.
    QString IdPedido;
    TSignature signature;
    QString TextoXml;

    bool LerXml();
};

class TinutNFe
{
public:
    TRURoTipoAmbiente tpAmb = taHomologacao;
    int cUF = 0;
    // Four or two digits; a year above 2000 is kept with two after GerarXml.
    int ano = 0;
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    QString Id;
    QString versao;
    TRetInutNFe RetInutNFe;
    TSignature signature;

    // Raises ERURoNFeException for a justification the authority refuses
    // (fewer than 15 or more than 255 characters).
    void GerarXml(QString &xml);
};
