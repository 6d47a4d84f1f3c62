// The parties of a transport: sender, dispatcher, receiver and recipient of
// the CT-e and the GTV-e, and the GTV-e's origin and destination addresses.

#include "dfe/core/DFeUtil.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "platform/util/Texto.h"

namespace cte {

// Builds the element for one party, or returns null when both the document number and the name are
// blank after kv::aparar; the caller then appends nothing, so an empty party leaves no tag.
TRURoXmlNodePtr TCTeXmlWriter::gerarParte(const QString &Tag, const QString &CNPJCPF, const QString &IE,
                                          const QString &xNome, const QString &xFant, const QString &fone,
                                          TEndereco &ender, const QString &email, const QString &TagEndereco,
                                          const QString &ISUF)
{
    if (kv::aparar(CNPJCPF).isEmpty() && kv::aparar(xNome).isEmpty())
        return nullptr;
    // The authority refuses any real name outside production; the wording
    // changed with layout 4.00.
    QString nome = xNome;
    // In homologation the name written is always the fixed text, whatever xNome holds; VersaoDF
    // picks the wording, with ve400 or later getting the "CTE" form and earlier layouts the "CT-E"
    // form.
    if (CTe->ide.tpAmb == taHomologacao)
        nome = VersaoDF >= ve400 ? QStringLiteral("CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
                                 : QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    // ender is a non-const reference, so the default written here stays in the CTe: after GerarRem
    // with cPais 0, CTe->rem.enderReme.cPais is 1058.
    if (ender.cPais == 0)
        ender.cPais = 1058;

    TRURoXmlNodePtr e = CreateElement(Tag);
    // The same six field IDs go to gerarTomador for every party, so alerts raised for rem, exped,
    // receb or dest carry identical IDs and differ only by the party tag.
    gerarTomador(*e, CNPJCPF, IE, nome, xFant, fone, ender, email,
                 {"#039", "#040", "#042", "#117", "#044", "#056"}, TagEndereco, ISUF);
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarRem()
{
    TRem &p = CTe->rem;
    // Only rem passes a trade name (xFant), and only dest passes ISUF; exped and receb pass empty
    // values for both.
    return gerarParte(QStringLiteral("rem"), p.CNPJCPF, p.IE, p.xNome, p.xFant, p.fone, p.enderReme, p.email,
                      QStringLiteral("enderReme"), {});
}

TRURoXmlNodePtr TCTeXmlWriter::GerarExped()
{
    TExped &p = CTe->exped;
    return gerarParte(QStringLiteral("exped"), p.CNPJCPF, p.IE, p.xNome, {}, p.fone, p.enderExped, p.email,
                      QStringLiteral("enderExped"), {});
}

TRURoXmlNodePtr TCTeXmlWriter::GerarReceb()
{
    TReceb &p = CTe->receb;
    return gerarParte(QStringLiteral("receb"), p.CNPJCPF, p.IE, p.xNome, {}, p.fone, p.enderReceb, p.email,
                      QStringLiteral("enderReceb"), {});
}

TRURoXmlNodePtr TCTeXmlWriter::GerarDest()
{
    TDest &p = CTe->dest;
    return gerarParte(QStringLiteral("dest"), p.CNPJCPF, p.IE, p.xNome, {}, p.fone, p.enderDest, p.email,
                      QStringLiteral("enderDest"), p.ISUF);
}

TRURoXmlNodePtr TCTeXmlWriter::gerarEnderecoGTVe(const QString &Tag, const TEnderEmit &Ender)
{
    // Origin and destination are omitted entirely when the street is empty; the other address
    // fields are not consulted for this test.
    if (Ender.xLgr.isEmpty())
        return nullptr;
    int cMun = 0;
    QString xMun;
    QString uf;
    // AjustarMunicipio yields the municipality code, name and UF written below, so the raw
    // Ender.cMun, xMun and UF never reach the XML directly.
    AjustarMunicipio(Ender.cMun, Ender.xMun, Ender.UF, 1058, cMun, xMun, uf);

    TRURoXmlNodePtr e = CreateElement(Tag);
    gerarLogradouro(*e, Ender.xLgr, Ender.nro, Ender.xCpl, Ender.xBairro, cMun, xMun, Ender.CEP, uf);
    // The phone is reduced to digits before its 7 to 12 length check, e.g. "(11) 3333-4444"
    // becomes "1133334444", ten digits.
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("126"), QStringLiteral("fone"), 7, 12, 0,
                              kv::somenteDigitos(Ender.fone), QStringLiteral("Telefone")));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarOrigem()
{
    return gerarEnderecoGTVe(QStringLiteral("origem"), CTe->origem);
}

TRURoXmlNodePtr TCTeXmlWriter::GerarDestino()
{
    return gerarEnderecoGTVe(QStringLiteral("destino"), CTe->destino);
}

} // namespace cte
