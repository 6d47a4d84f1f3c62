// transp with the carrier, the ICMS retained on the freight, the vehicle,
// the trailers and the volumes with their seals.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/NFeXmlWriterInterno.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/Texto.h"

using kv::nfexml::conteudoInvalido;
using kv::nfexml::positivo;

namespace {

// Descriptions shared by the carrier, vehicle and trailer groups, so every UF, plate and RNTC
// field and its alert use the same text.
const QString nxpDescUF = QStringLiteral("Sigla da UF");
const QString nxpDescPlaca = QStringLiteral("Placa do Veículo");
const QString nxpDescRNTC = QStringLiteral("Registro Nacional de Transportador de Carga (ANTT)");

// The Gerar methods below use this to decide whether an optional group or field appears at all. A
// value counts as filled only when kv::aparar leaves it non-empty, and not merely when the raw
// string is non-empty.
bool nxpPreenchido(const QString &texto)
{
    return !kv::aparar(texto).isEmpty();
}

} // namespace

// The order of the calls below is the order of the children inside transp: modFrete, carrier,
// retention, vehicle, trailers, vagao, balsa, volumes. Reordering the calls reorders the XML.
// GerarTransporta, GerarRetTransp and GerarVeicTransp return nullptr when their data is blank, and
// that value is handed to AppendChild as is.
TRURoXmlNodePtr TNFeXmlWriter::GerarTransp()
{
    const TTransp &t = NFe->transp;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("transp"));
    // modFrete is the only field here passed with 1 in the occurrence position. vagao and balsa
    // get 0, so it is always written from t.modFrete through ModFreteToStr.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X02"), QStringLiteral("modFrete"), 1, 1, 1,
                              ModFreteToStr(t.modFrete), QStringLiteral("Modalidade do Frete")));
    g->AppendChild(GerarTransporta());
    g->AppendChild(GerarRetTransp());
    g->AppendChild(GerarVeicTransp());
    // GerarReboque hands back owning node pointers. Each one is moved into g, which leaves the
    // vector's entries empty when the loop ends.
    for (TRURoXmlNodePtr &reboque : GerarReboque())
        g->AppendChild(std::move(reboque));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X25a"), QStringLiteral("vagao"), 1, 20, 0, t.vagao,
                              QStringLiteral("Identificação do vagão")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X25b"), QStringLiteral("balsa"), 1, 20, 0, t.balsa,
                              QStringLiteral("Identificação da balsa")));
    // Volumes come last, after balsa. Each vol node already carries its lacres children.
    for (TRURoXmlNodePtr &vol : GerarVol())
        g->AppendChild(std::move(vol));
    return g;
}

// The carrier group is left out only when all six fields are blank. Once any one is filled, xNome,
// IE, xEnder and xMun are always passed to GerarCampo, while CNPJCPF and UF are added only when
// they are filled themselves.
TRURoXmlNodePtr TNFeXmlWriter::GerarTransporta()
{
    const TTransporta &t = NFe->transp.transporta;
    if (!nxpPreenchido(t.CNPJCPF) && !nxpPreenchido(t.xNome) && !nxpPreenchido(t.IE) && !nxpPreenchido(t.xEnder) &&
        !nxpPreenchido(t.xMun) && !nxpPreenchido(t.UF))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("transporta"));
    if (nxpPreenchido(t.CNPJCPF))
        g->AppendChild(GerarCampoCNPJCPF(QStringLiteral("X04"), QStringLiteral("X05"), t.CNPJCPF));
    // Two characters at least, as the schema wants, so a one-letter name
    // is reported.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X06"), QStringLiteral("xNome"), 2, 60, 0, t.xNome,
                              QStringLiteral("Razão social ou Nome")));
    // Held in a local so the IE field and its alert share one description.
    const QString descIE = QStringLiteral("Inscrição Estadual");
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X07"), QStringLiteral("IE"), 2, 14, 0,
                              kv::nfexml::inscricaoParaXml(t.IE), descIE));
    // The IE check runs only when the option is on and the raw IE is non-empty. It validates t.IE
    // as typed, not the value converted by inscricaoParaXml, against t.UF, which may itself be
    // blank.
    if (Opcoes()->ConferirInscricoes && !t.IE.isEmpty() && !ValidarIE(t.IE, t.UF))
        RegistrarAlerta(QStringLiteral("X07"), QStringLiteral("IE"), descIE, conteudoInvalido());
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X08"), QStringLiteral("xEnder"), 1, 60, 0, t.xEnder,
                              QStringLiteral("Endereço Completo")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X09"), QStringLiteral("xMun"), 1, 60, 0, t.xMun,
                              QStringLiteral("Nome do município")));
    // UF is written and validated only when filled, so a blank UF never produces an invalid-UF
    // alert here.
    if (nxpPreenchido(t.UF)) {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X10"), QStringLiteral("UF"), 2, 2, 0, t.UF, nxpDescUF));
        if (!ValidarUF(t.UF))
            RegistrarAlerta(QStringLiteral("X10"), QStringLiteral("UF"), nxpDescUF, conteudoInvalido());
    }
    return g;
}

// retTransp is omitted only when all four values are not positive, CFOP is blank and cMunFG is
// below 1. Otherwise all six fields are emitted as mandatory, so one filled value makes the rest
// appear too, even as zero.
TRURoXmlNodePtr TNFeXmlWriter::GerarRetTransp()
{
    const TretTransp &r = NFe->transp.retTransp;
    if (!positivo(r.vServ) && !positivo(r.vBCRet) && !positivo(r.pICMSRet) && !positivo(r.vICMSRet) &&
        !nxpPreenchido(r.CFOP) && r.cMunFG < 1)
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("retTransp"));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("X12"), QStringLiteral("vServ"), 1, 15, 1, Valor(r.vServ),
                              QStringLiteral("Valor total dos Serviços sob não incidência ou não Tributados pelo "
                                             "ICMS  / Valor do Serviço")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("X13"), QStringLiteral("vBCRet"), 1, 15, 1, Valor(r.vBCRet),
                              QStringLiteral("BC da Retenção do ICMS")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("X14"), QStringLiteral("pICMSRet"), 1, 5, 1,
                              Valor(r.pICMSRet), QStringLiteral("Alíquota da Retenção")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("X15"), QStringLiteral("vICMSRet"), 1, 15, 1,
                              Valor(r.vICMSRet), QStringLiteral("Valor do ICMS Retido")));
    // The CFOP passes through kv::somenteDigitos before the fixed 4 to 4 length is applied.
    g->AppendChild(GerarCampo(fcDigitos, QStringLiteral("X16"), QStringLiteral("CFOP"), 4, 4, 1,
                              kv::somenteDigitos(r.CFOP), QStringLiteral("CFOP")));
    const QString descMunFG = QStringLiteral("Código do Município FG");
    // cMunFG is an integer formatted by QString::number. A zero becomes "0", one character against
    // the 7-character minimum, and ValidarMunicipio can add its own alert on top of that.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X17"), QStringLiteral("cMunFG"), 7, 7, 1,
                              QString::number(r.cMunFG), descMunFG));
    if (!ValidarMunicipio(r.cMunFG))
        RegistrarAlerta(QStringLiteral("X17"), QStringLiteral("cMunFG"), descMunFG, conteudoInvalido());
    return g;
}

// The vehicle group appears when any of placa, UF or RNTC is filled. placa is then passed as
// mandatory, so a vehicle with only a UF still writes an empty placa.
TRURoXmlNodePtr TNFeXmlWriter::GerarVeicTransp()
{
    const TveicTransp &v = NFe->transp.veicTransp;
    if (!nxpPreenchido(v.placa) && !nxpPreenchido(v.UF) && !nxpPreenchido(v.RNTC))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("veicTransp"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X19"), QStringLiteral("placa"), 6, 7, 1, v.placa, nxpDescPlaca));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X20"), QStringLiteral("UF"), 2, 2, 0, v.UF, nxpDescUF));
    // Unlike the carrier's UF, this check tests the raw string with isEmpty, not nxpPreenchido. A
    // UF made of spaces is therefore sent to ValidarUF.
    if (!v.UF.isEmpty() && !ValidarUF(v.UF))
        RegistrarAlerta(QStringLiteral("X20"), QStringLiteral("UF"), nxpDescUF, conteudoInvalido());
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X21"), QStringLiteral("RNTC"), 1, 20, 0, v.RNTC, nxpDescRNTC));
    return g;
}

// One reboque element is built per trailer, in collection order. More than five adds an occurrence
// alert, but all trailers are still generated.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarReboque()
{
    std::vector<TRURoXmlNodePtr> r;
    const TReboqueCollection &lista = NFe->transp.reboque;
    if (lista.Count() > 5)
        AnexarAlertaOcorrencias(QStringLiteral("X22"), QStringLiteral("reboque"), QStringLiteral("Reboque"), 5);
    for (const TReboqueCollectionItem &reboque : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("reboque"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X23"), QStringLiteral("placa"), 6, 7, 1, reboque.placa,
                                  nxpDescPlaca));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X24"), QStringLiteral("UF"), 2, 2, 0, reboque.UF, nxpDescUF));
        if (!reboque.UF.isEmpty() && !ValidarUF(reboque.UF))
            RegistrarAlerta(QStringLiteral("X24"), QStringLiteral("UF"), nxpDescUF, conteudoInvalido());
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X25"), QStringLiteral("RNTC"), 1, 20, 0, reboque.RNTC,
                                  nxpDescRNTC));
        r.push_back(std::move(g));
    }
    return r;
}

// The loop uses an index rather than a range-for because GerarLacres looks the volume up again by
// position.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarVol()
{
    std::vector<TRURoXmlNodePtr> r;
    const TVolCollection &lista = NFe->transp.vol;
    for (int i = 0; i < lista.Count(); ++i) {
        const TVolCollectionItem &vol = *lista.GetItem(i);
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("vol"));
        g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("X27"), QStringLiteral("qVol"), 1, 15, 1, vol.qVol,
                                  QStringLiteral("Quantidade de volumes transportados")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X28"), QStringLiteral("esp"), 1, 60, 0, vol.esp,
                                  QStringLiteral("Espécie dos volumes transportados")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X29"), QStringLiteral("marca"), 1, 60, 0, vol.marca,
                                  QStringLiteral("Marca dos volumes transportados")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X30"), QStringLiteral("nVol"), 1, 60, 0, vol.nVol,
                                  QStringLiteral("Numeração dos volumes transportados")));
        g->AppendChild(GerarCampo(fcDecimal3, QStringLiteral("X31"), QStringLiteral("pesoL"), 1, 15, 0,
                                  Valor(vol.pesoL), QStringLiteral("Peso Líquido (em kg)")));
        g->AppendChild(GerarCampo(fcDecimal3, QStringLiteral("X32"), QStringLiteral("pesoB"), 1, 15, 0,
                                  Valor(vol.pesoB), QStringLiteral("Peso Bruto (em kg)")));
        // The seals are appended after pesoB, so they close each vol element.
        for (TRURoXmlNodePtr &lacre : GerarLacres(i))
            g->AppendChild(std::move(lacre));
        r.push_back(std::move(g));
    }
    return r;
}

// Volume must be a valid index into transp.vol; GerarVol passes its own loop index.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarLacres(int Volume)
{
    std::vector<TRURoXmlNodePtr> r;
    for (const TLacresCollectionItem &lacre : NFe->transp.vol.GetItem(Volume)->lacres) {
        // Each seal becomes its own lacres element holding a single mandatory nLacre, so three
        // seals give three lacres siblings.
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("lacres"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("X34"), QStringLiteral("nLacre"), 1, 60, 1, lacre.nLacre,
                                  QStringLiteral("Número dos Lacres")));
        r.push_back(std::move(g));
    }
    return r;
}
