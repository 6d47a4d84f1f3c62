// The groups of the tax reform: gCompraGov and gPagAntecipado in ide, IS,
// IBSCBS and DFeReferenciado of an item, and the totals ISTot and
// IBSCBSTot. Not written yet: each writer returns nothing.

#include "dfe/nfe/TNFeXmlWriter.h"

TRURoXmlNodePtr TNFeXmlWriter::GerarGCompraGov()
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGPagAntecipado()
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarIS(int)
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarIBSCBS(int)
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarDFeReferenciado(int)
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarISTot()
{
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarIBSCBSTot()
{
    return nullptr;
}
