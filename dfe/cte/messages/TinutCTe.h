#pragma once
// Number voiding of CT-e (layouts up to 3.00): the request inutCTe written
// with the text generator, with the composition of its Id, and the reader
// of the answer retInutCTe by tags.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TGerador.h"
#include "dfe/core/TLeitor.h"
#include "dfe/core/TSignature.h"

#include <QDateTime>
#include <QString>

namespace cte {

class TRetInutCTe
{
public:
    QString Id;
    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nCTIni = 0;
    int nCTFin = 0;
    QDateTime dhRecbto;
    QString nProt;
    QString xJust;
    // Its Arquivo is the answer to read.
    TLeitor Leitor;

    // False when the text holds neither retInutCTe nor infInut, or a value
    // does not convert.
    bool LerXml();
};

class TinutCTe
{
public:
    TRURoTipoAmbiente tpAmb = taHomologacao;
    int cUF = 0;
    // Four or two digits; written with two.
    int ano = 0;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nCTIni = 0;
    int nCTFin = 0;
    QString xJust;
    QString versao;
    // "ID" + state, CNPJ, model, series and both numbers, made by GerarXML.
    QString ID;
    TGerador Gerador;
    TRetInutCTe RetInutCTe;
    // Appended after infInut when its URI is set.
    TSignature Signature;

    // The request in Gerador.ArquivoFormatoXML; true when no alert was
    // raised (the alerts are in Gerador.ListaDeAlertas).
    bool GerarXML();
};

} // namespace cte
