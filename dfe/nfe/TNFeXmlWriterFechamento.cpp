// The closing groups (infIntermed, infAdic, exporta, compra, cana and
// infRespTec) and the authorisation protocol. Not written yet: each writer
// returns nothing, so a document carries none of these groups.

#include "dfe/nfe/TNFeXmlWriter.h"

TRURoXmlNodePtr TNFeXmlWriter::GerarInfIntermed()
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarInfAdic()
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarExporta()
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarCompra()
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarCana()
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarInfRespTec()
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarProtNFe()
{
    return nullptr;
}
