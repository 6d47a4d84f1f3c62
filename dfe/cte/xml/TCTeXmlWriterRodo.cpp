// The modal group (infModal) chosen by the modal code, and the road groups:
// rodo for cargo (CT-e and simplified CT-e) and rodoOS for the CT-e OS.

#include "dfe/cte/xml/TCTeXmlWriter.h"

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/cte/TCTe.h"
#include "platform/util/Texto.h"

namespace cte
{

namespace
{

// Any version other than ve200 and ve300 yields "4.00", so ve400 and any later value share it.
QString cxVersaoModal(TVersaoCTe v)
{
    switch (v) {
    case ve200: return QStringLiteral("2.00");
    case ve300: return QStringLiteral("3.00");
    default: return QStringLiteral("4.00");
    }
}

} // namespace

// A simplified CT-e reads its modal data from CTe->infModal, while every other model uses
// CTe->infCTeNorm below.
TRURoXmlNodePtr TCTeXmlWriter::GerarInfModal()
{
    // The simplified CT-e's frame asks through the same slot.
    if (ModeloDF == moCTeSimp)
        return GerarInfModalCTeSimp();
    TInfCTeNorm &n = CTe->infCTeNorm;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infModal"));
    g->SetAttribute(QStringLiteral("versaoModal"), cxVersaoModal(VersaoDF));
    // The modal code comes from ModalToStr(...).toInt(); a code outside 1 to 6, or a non-numeric
    // string read as 0, falls to default and leaves infModal holding only its versaoModal
    // attribute.
    switch (ModalToStr(CTe->ide.modal).toInt()) {
    // Road modal splits by model: only moCTe gets the cargo rodo group, and every other model here
    // gets rodoOS.
    case 1: g->AppendChild(ModeloDF == moCTe ? GerarRodo(n.rodo) : GerarRodoOS()); break;
    case 2: g->AppendChild(GerarAereo(n.aereo)); break;
    case 3: g->AppendChild(GerarAquav(n.aquav)); break;
    case 4: g->AppendChild(GerarFerrov()); break;
    case 5: g->AppendChild(GerarDuto()); break;
    case 6: g->AppendChild(GerarMultimodal()); break;
    default: break;
    }
    return g;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfModalCTeSimp()
{
    TinfModal &m = CTe->infModal;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infModal"));
    g->SetAttribute(QStringLiteral("versaoModal"), cxVersaoModal(VersaoDF));
    switch (ModalToStr(CTe->ide.modal).toInt()) {
    case 1: g->AppendChild(GerarRodo(m.rodo)); break;
    case 2: g->AppendChild(GerarAereo(m.aereo)); break;
    case 3: g->AppendChild(GerarAquav(m.aquav)); break;
    // A modal code above 3 in a simplified CT-e likewise yields an infModal with only the
    // attribute.
    default: break; // no other modal in a simplified CT-e
    }
    return g;
}

// Shared by the carrier (rodo) and the vehicle owner (prop), so both follow the same exemption
// rule.
TRURoXmlNodePtr TCTeXmlWriter::gerarRNTRC(const QString &ID, const QString &RNTRC)
{
    static const QString descricao = QStringLiteral("Registro Nacional de Transportadores Rodoviários de Carga");
    // Only the exact uppercase "ISENTO" is written as-is, with length 6; anything else is reduced
    // to digits and must be 8 long, e.g. "12.345.678" becomes "12345678", and "isento" in
    // lowercase becomes empty.
    if (RNTRC == QLatin1StringView("ISENTO"))
        return GerarCampo(fcTexto, ID, QStringLiteral("RNTRC"), 6, 6, 1, RNTRC, descricao);
    return GerarCampo(fcTexto, ID, QStringLiteral("RNTRC"), 8, 8, 1, kv::somenteDigitos(RNTRC), descricao);
}

TRURoXmlNodePtr TCTeXmlWriter::GerarRodo(const TRodo &Rodo)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("rodo"));
    // RNTRC is the first child under every layout version, before the version branch.
    g->AppendChild(gerarRNTRC(QStringLiteral("#02"), Rodo.RNTRC));
    // Takes the vector by value and moves each node into rodo, keeping the order the generators
    // returned.
    const auto anexar = [&g](std::vector<TRURoXmlNodePtr> nos) {
        for (TRURoXmlNodePtr &no : nos)
            g->AppendChild(std::move(no));
    };
    // From ve300 on, rodo carries only RNTRC and occ; dPrev, lota, CIOT, valePed, veic, lacRodo
    // and moto are not written even when filled.
    if (VersaoDF >= ve300) {
        anexar(GerarOcc(Rodo.occ));
        return g;
    }
    g->AppendChild(GerarCampo(fcData, QStringLiteral("#03"), QStringLiteral("dPrev"), 10, 10, 1, Rodo.dPrev,
                              QStringLiteral("Data prevista de entrega")));
    // Converted once so the written lota field and the full-load test below cannot disagree.
    const QString lota = lotaToStr(Rodo.lota);
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#04"), QStringLiteral("lota"), 1, 1, 1, lota,
                              QStringLiteral("Indicador de lotação")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#05"), QStringLiteral("CIOT"), 12, 12, 0, Rodo.CIOT,
                              QStringLiteral("Código Identificador da Operação de Transporte")));
    // Element order inside rodo follows these calls: occ, valePed, veic, lacRodo, moto; reordering
    // them changes the XML order.
    anexar(GerarOcc(Rodo.occ));
    anexar(GerarValePed(Rodo.valePed));
    // Vehicles and drivers belong to a full load only.
    const bool lotacao = lota == QLatin1StringView("1");
    // Vehicles are written only when lota is "1"; any other value leaves out veic even if
    // Rodo.veic has entries.
    if (lotacao)
        anexar(GerarVeic(Rodo.veic));
    anexar(GerarLacRodo(Rodo.lacRodo));
    if (lotacao)
        anexar(GerarMoto(Rodo.moto));
    return g;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarOcc(const TOccCollection &Lista)
{
    // At most 10 collection orders; each gets serie, nOcc, dEmi and then its emiOcc issuer group.
    return gerarLista(Lista, QStringLiteral("occ"), 10, QStringLiteral("#06"),
                      QStringLiteral("Ordens de Coleta associados"),
                      [&](TRURoXmlNode &g, const TOccCollectionItem &item) {
                          g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#07"), QStringLiteral("serie"), 1, 3, 0,
                                                   item.serie, QStringLiteral("Série do Documento Fiscal")));
                          g.AppendChild(GerarCampo(fcInteiro, QStringLiteral("#08"), QStringLiteral("nOcc"), 1, 6, 1,
                                                   item.nOcc, QStringLiteral("Número da Ordem de Coleta")));
                          g.AppendChild(GerarCampo(fcData, QStringLiteral("#09"), QStringLiteral("dEmi"), 10, 10, 1,
                                                   item.dEmi, QStringLiteral("Data de emissão")));
                          g.AppendChild(GerarEmiOcc(item.emiOcc));
                      });
}

TRURoXmlNodePtr TCTeXmlWriter::GerarEmiOcc(const TEmiOCC &Emi)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("emiOcc"));
    // The issuer's CNPJ is written with 1058 as the country code.
    g->AppendChild(GerarCampoCNPJ(QStringLiteral("#11"), Emi.CNPJ, 1058));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#12"), QStringLiteral("cInt"), 1, 10, 0, Emi.cInt,
                              QStringLiteral("Código interno do emitente")));
    // The written IE is digits-only, but ValidarIE below receives the raw Emi.IE together with its
    // UF.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#13"), QStringLiteral("IE"), 2, 14, 1,
                              kv::somenteDigitos(Emi.IE), QStringLiteral("Inscrição Estadual")));
    // The IE check runs only when the ConferirInscricoes option is set, whereas the UF check below
    // always runs.
    if (Opcoes()->ConferirInscricoes && !ValidarIE(Emi.IE, Emi.UF))
        AlertaConteudoInvalido(QStringLiteral("#13"), QStringLiteral("IE"), QStringLiteral("Inscrição Estadual"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#14"), QStringLiteral("UF"), 2, 2, 1, Emi.UF,
                              QStringLiteral("Código IBGE da UF")));
    if (!ValidarUF(Emi.UF))
        AlertaConteudoInvalido(QStringLiteral("#14"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#15"), QStringLiteral("fone"), 7, 12, 0,
                              kv::somenteDigitos(Emi.fone), QStringLiteral("Telefone")));
    return g;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarValePed(const TValePedCollection &Lista)
{
    // Up to 990 toll vouchers; CNPJForn is written as given, so punctuation is not stripped and
    // the 14-character length counts it.
    return gerarLista(
        Lista, QStringLiteral("valePed"), 990, QStringLiteral("#16"), QStringLiteral("Valor do Vale-Pedagio"),
        [&](TRURoXmlNode &g, const TValePedCollectionItem &item) {
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#17"), QStringLiteral("CNPJForn"), 14, 14, 1,
                                     item.CNPJForn, QStringLiteral("CNPJ(MF)")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#18"), QStringLiteral("nCompra"), 1, 20, 1, item.nCompra,
                                     QStringLiteral("Número do Comprovante de Compra")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#19"), QStringLiteral("CNPJPg"), 14, 14, 0, item.CNPJPg,
                                     QStringLiteral("CNPJ(MF)")));
            // The toll value is passed as a QVariant and formatted as a two-decimal field.
            g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#20"), QStringLiteral("vValePed"), 1, 15, 1,
                                     QVariant::fromValue(item.vValePed), QStringLiteral("Valor do Vale-Pedagio")));
        });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarVeic(const TVeicCollection &Lista)
{
    // At most 4 vehicles; RENAVAM and placa are written as given, without digit stripping.
    return gerarLista(
        Lista, QStringLiteral("veic"), 4, QStringLiteral("#21"), QStringLiteral("Veiculos"),
        [&](TRURoXmlNode &g, const TVeicCollectionItem &item) {
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#22"), QStringLiteral("cInt"), 1, 10, 0, item.cInt,
                                     QStringLiteral("Código interno do Veículo")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#23"), QStringLiteral("RENAVAM"), 9, 11, 1, item.RENAVAM,
                                     QStringLiteral("RENAVAM")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#24"), QStringLiteral("placa"), 1, 7, 1, item.placa,
                                     QStringLiteral("Placa do Veículo")));
            g.AppendChild(GerarCampo(fcInteiro, QStringLiteral("#25"), QStringLiteral("tara"), 1, 6, 1, item.tara,
                                     QStringLiteral("Tara em KG")));
            g.AppendChild(GerarCampo(fcInteiro, QStringLiteral("#26"), QStringLiteral("capKG"), 1, 6, 1, item.capKG,
                                     QStringLiteral("Capacidade em KG")));
            g.AppendChild(GerarCampo(fcInteiro, QStringLiteral("#27"), QStringLiteral("capM3"), 1, 3, 1, item.capM3,
                                     QStringLiteral("Capacidade em M3")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#28"), QStringLiteral("tpProp"), 1, 1, 1,
                                     tpPropVeicToStr(item.tpProp), QStringLiteral("Tipo de Proprietário")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#29"), QStringLiteral("tpVeic"), 1, 1, 1,
                                     tpVeicToStr(item.tpVeic), QStringLiteral("Tipo de Veículo")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#30"), QStringLiteral("tpRod"), 2, 2, 1,
                                     TipoRodadoToStr(item.tpRod), QStringLiteral("Tipo de Rodado")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#31"), QStringLiteral("tpCar"), 2, 2, 1,
                                     TipoCarroceriaToStr(item.tpCar), QStringLiteral("Tipo de Carroceria")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#32"), QStringLiteral("UF"), 2, 2, 1, item.UF,
                                     QStringLiteral("Código IBGE da UF")));
            if (!ValidarUF(item.UF))
                AlertaConteudoInvalido(QStringLiteral("#32"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"));
            // GerarProp returns null for an owner with no data, so a vehicle can carry no prop
            // child.
            g.AppendChild(GerarProp(item.prop));
        });
}

TRURoXmlNodePtr TCTeXmlWriter::GerarProp(const TProp &Prop)
{
    // The owner is omitted only when CNPJCPF, RNTRC and xNome are all blank after trimming; IE, UF
    // and tpProp do not affect this test.
    if (Prop.CNPJCPF.trimmed().isEmpty() && Prop.RNTRC.trimmed().isEmpty() && Prop.xNome.trimmed().isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("prop"));
    g->AppendChild(GerarCampoCNPJCPF(QStringLiteral("#34"), QStringLiteral("#35"), Prop.CNPJCPF));
    // Uses the same "ISENTO" rule as the carrier's RNTRC.
    g->AppendChild(gerarRNTRC(QStringLiteral("#36"), Prop.RNTRC));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#37"), QStringLiteral("xNome"), 2, 60, 1, Prop.xNome,
                              QStringLiteral("Razão social ou Nome")));
    g->AppendChild(GerarIE(Prop.IE, Prop.UF));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#39"), QStringLiteral("UF"), 2, 2, 1, Prop.UF,
                              QStringLiteral("Código IBGE da UF")));
    if (!ValidarUF(Prop.UF))
        AlertaConteudoInvalido(QStringLiteral("#39"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#40"), QStringLiteral("tpProp"), 1, 1, 1,
                              tpPropToStr(Prop.tpProp), QStringLiteral("Tipo de Proprietário")));
    return g;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarLacRodo(const TLacreCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("lacRodo"), 990, QStringLiteral("#41"), QStringLiteral("Grupo de lacres"),
                      [&](TRURoXmlNode &g, const TLacreCollectionItem &item) {
                          g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#42"), QStringLiteral("nLacre"), 1, 20, 1,
                                                   item.nLacre, QStringLiteral("Número dos Lacres")));
                      });
}

// Up to 990 drivers, each with name and CPF; the CPF is written as given, so it must already be 11
// characters.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarMoto(const TMotoCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("moto"), 990, QStringLiteral("#43"),
                      QStringLiteral("Informações do(s) Motorista(s)"),
                      [&](TRURoXmlNode &g, const TMotoCollectionItem &item) {
                          g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#44"), QStringLiteral("xNome"), 2, 60, 1,
                                                   item.xNome, QStringLiteral("Razão social ou Nome")));
                          // The CPF is required; an empty value still reaches GerarCampo for each
                          // driver.
                          g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#45"), QStringLiteral("CPF"), 11, 11, 1,
                                                   item.CPF, QStringLiteral("CPF")));
                      });
}

TRURoXmlNodePtr TCTeXmlWriter::GerarRodoOS()
{
    const TRodoOS &r = CTe->infCTeNorm.rodoOS;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("rodoOS"));
    // A non-empty TAF wins; otherwise NroRegEstadual is written as a required 25-character field
    // even when empty. The test is not trimmed, so a TAF of spaces counts as present.
    if (!r.TAF.isEmpty())
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#02"), QStringLiteral("TAF"), 12, 12, 1, r.TAF,
                                  QStringLiteral("Termo de Autorização de Fretamento")));
    else
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#03"), QStringLiteral("NroRegEstadual"), 25, 25, 1,
                                  r.NroRegEstadual, QStringLiteral("Número do Registro Estadual")));
    // GerarVeicOS and GerarInfFretamento can return null, in which case rodoOS holds only the
    // authorization field plus whatever else is present.
    g->AppendChild(GerarVeicOS());
    g->AppendChild(GerarInfFretamento());
    return g;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarVeicOS()
{
    const TVeicOS &v = CTe->infCTeNorm.rodoOS.veic;
    // The vehicle is omitted when placa is blank after trimming; RENAVAM, owner and UF alone do
    // not make it appear.
    if (v.placa.trimmed().isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("veic"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#05"), QStringLiteral("placa"), 1, 7, 1, v.placa,
                              QStringLiteral("Placa do Veículo")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#06"), QStringLiteral("RENAVAM"), 9, 11, 0, v.RENAVAM,
                              QStringLiteral("RENAVAM")));
    g->AppendChild(GerarPropOS());
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#16"), QStringLiteral("UF"), 2, 2, 0, v.UF,
                              QStringLiteral("Código IBGE da UF")));
    // Here UF is optional and validated only when non-empty, unlike the owner UF below, which is
    // always checked.
    if (!v.UF.isEmpty() && !ValidarUF(v.UF))
        AlertaConteudoInvalido(QStringLiteral("#16"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"));
    return g;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarPropOS()
{
    const TPropOS &p = CTe->infCTeNorm.rodoOS.veic.prop;
    // The owner is omitted only when both CNPJCPF and xNome are blank after trimming; TAF, IE and
    // UF are ignored for this test.
    if (p.CNPJCPF.trimmed().isEmpty() && p.xNome.trimmed().isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("prop"));
    g->AppendChild(GerarCampoCNPJCPF(QStringLiteral("#08"), QStringLiteral("#09"), p.CNPJCPF));
    // Same TAF-or-registration choice as rodoOS, but applied to the owner's own fields.
    if (!p.TAF.isEmpty())
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#10"), QStringLiteral("TAF"), 12, 12, 1, p.TAF,
                                  QStringLiteral("Termo de Autorização de Fretamento")));
    else
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#11"), QStringLiteral("NroRegEstadual"), 25, 25, 1,
                                  p.NroRegEstadual, QStringLiteral("Número do Registro Estadual")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#12"), QStringLiteral("xNome"), 2, 60, 1, p.xNome,
                              QStringLiteral("Razão social ou Nome")));
    g->AppendChild(GerarIE(p.IE, p.UF));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#14"), QStringLiteral("UF"), 2, 2, 1, p.UF,
                              QStringLiteral("Código IBGE da UF")));
    if (!ValidarUF(p.UF))
        AlertaConteudoInvalido(QStringLiteral("#14"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#15"), QStringLiteral("tpProp"), 1, 1, 1, tpPropToStr(p.tpProp),
                              QStringLiteral("Tipo de Proprietário")));
    return g;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfFretamento()
{
    const TinfFretamento &f = CTe->infCTeNorm.rodoOS.infFretamento;
    // Charter data is written only when the service type is "6" and a charter type other than
    // tfNenhum is set; otherwise null.
    if (tpServToStr(CTe->ide.tpServ) != QLatin1StringView("6") || f.tpFretamento == tfNenhum)
        return nullptr;
    // tipo is converted once and reused: as tpFretamento and to decide whether dhViagem, built by
    // DataHoraComFuso as 25 characters, is written.
    const QString tipo = tpFretamentoToStr(f.tpFretamento);
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infFretamento"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#18"), QStringLiteral("tpFretamento"), 1, 1, 1, tipo,
                              QStringLiteral("Tipo de Fretamento")));
    // Only an occasional charter has a single trip.
    if (tipo == QLatin1StringView("1"))
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#19"), QStringLiteral("dhViagem"), 25, 25, 0,
                                  DataHoraComFuso(f.dhViagem), QStringLiteral("Data / Hora da Viagem")));
    return g;
}

} // namespace cte
