// ide with its referenced documents, emit, avulsa, dest, the four address
// groups, autXML and agropecuario.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/NFeXmlWriterInterno.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/Datas.h"
#include "platform/util/Texto.h"

using kv::nfexml::conteudoInvalido;

namespace {

// Builds the NF-e XML nodes from the NFe model. Each TNFeXmlWriter method here reads one part of
// the model, creates an element and appends its fields through GerarCampo in layout order,
// returning nullptr when that part is absent. Values are written first and checked afterwards:
// RegistrarAlerta records a problem but never stops the field from being emitted. The four address
// groups share one row writer, driven by a profile of element identifiers and limits. VersaoMinima
// decides which fields appear and where. GerarDest changes the model itself, and it gets the
// recipient's state back from GerarEnderDest for the IE check.
const QString nxiDescUF = QStringLiteral("Código IBGE da UF");
const QString nxiDescIE = QStringLiteral("Inscrição Estadual");
const QString nxiDescModelo = QStringLiteral("Modelo do Documento Fiscal");
const QString nxiDescSerie = QStringLiteral("Série do Documento Fiscal");
const QString nxiDescNumero = QStringLiteral("Numero do Documento Fiscal");
const QString nxiDescAAMM = QStringLiteral("Ano e Mês");
// Written into dest.xNome by GerarDest whenever tpAmb is homologation, replacing whatever name the
// model held.
const QString nxiHomologacaoDest = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// The identifiers and limits that set the four address groups apart.
struct NxiPerfilEndereco
{
    // Layout identifiers for each row, in the order nxiGerarCamposEndereco writes them. email and
    // IE are null for the issuer and recipient profiles, and those rows are only written when
    // NxiEndereco::comEmailEIE is set.
    const char *xLgr, *nro, *xCpl, *xBairro, *cMun, *xMun, *UF, *CEP, *cPais, *xPais, *fone, *email, *IE;
    // Lower length bound passed for xBairro; all four profiles use 2.
    int minBairro;
    // Occurrence passed for CEP: 1 for the issuer and 0 for the other three groups, so CEP is
    // required only in enderEmit.
    int ocorrenciaCEP;
    // Lower and upper length bounds for cPais. They are 4..4 for the issuer, 2..4 for the
    // recipient and 1..4 for the two places.
    int minPais;
    int maxPais;
    // Lower length bound for xPais: 6 for the issuer, 2 elsewhere.
    int minNomePais;
};

// The issuer's country name, when written, is "Brasil", six letters.
const NxiPerfilEndereco nxiEnderEmit = {"C06", "C07", "C08", "C09", "C10", "C11", "C12", "C13", "C14", "C15",
                                        "C16", nullptr, nullptr, 2, 1, 4, 4, 6};
// The recipient's district takes two characters at least, as in the
// schema, so that a one-letter one is reported before sending.
const NxiPerfilEndereco nxiEnderDest = {"E06", "E07", "E08", "E09", "E10", "E11", "E12", "E13", "E14", "E15",
                                        "E16", nullptr, nullptr, 2, 0, 2, 4, 2};
// The pickup and delivery profiles differ from the recipient only in their F/G identifiers, in
// having email and IE rows, and in allowing a one-digit country code.
const NxiPerfilEndereco nxiRetirada = {"F03", "F04", "F05", "F06", "F07", "F08", "F09", "F10", "F11", "F12",
                                       "F13", "F14", "F15", 2, 0, 1, 4, 2};
const NxiPerfilEndereco nxiEntrega = {"G03", "G04", "G05", "G06", "G07", "G08", "G09", "G10", "G11", "G12",
                                      "G13", "G14", "G15", 2, 0, 1, 4, 2};

// The values an address group writes, after the municipality rule.
struct NxiEndereco
{
    // These are filled from the model by the callers. cMun, xMun and UF come from
    // AjustarMunicipioUF rather than straight from the model.
    QString xLgr, nro, xCpl, xBairro;
    // Zero when not set; the int rows are handed to GerarCampo as they stand.
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais, fone, email, IE;
    // Set only by GerarLocal, so only retirada and entrega get the email and IE rows.
    bool comEmailEIE = false;
};

} // namespace

// The rows of an address group in layout order.
static void nxiGerarCamposEndereco(TNFeXmlWriter &w, TRURoXmlNode *pai, const NxiPerfilEndereco &p,
                                   const NxiEndereco &e)
{
    // Turns a profile's C-string identifier into the view type that GerarCampo takes here, without
    // copying it.
    auto id = [](const char *s) { return QLatin1StringView(s); };
    // Street name, 2 to 60 characters, passed with occurrence 1.
    pai->AppendChild(w.GerarCampo(fcTexto, id(p.xLgr), QStringLiteral("xLgr"), 2, 60, 1, e.xLgr,
                                  QStringLiteral("Logradouro")));
    pai->AppendChild(w.GerarCampo(fcTexto, id(p.nro), QStringLiteral("nro"), 1, 60, 1, e.nro,
                                  QStringLiteral("Número do Logradouro")));
    // Complement is the only text row among the first four passed with occurrence 0.
    pai->AppendChild(w.GerarCampo(fcTexto, id(p.xCpl), QStringLiteral("xCpl"), 1, 60, 0, e.xCpl,
                                  QStringLiteral("Complemento")));
    // The district's lower bound comes from the profile rather than a literal, so each group's
    // limit stays in its table.
    pai->AppendChild(w.GerarCampo(fcTexto, id(p.xBairro), QStringLiteral("xBairro"), p.minBairro, 60, 1, e.xBairro,
                                  QStringLiteral("Bairro")));
    pai->AppendChild(w.GerarCampo(fcInteiro, id(p.cMun), QStringLiteral("cMun"), 1, 7, 1, e.cMun,
                                  QStringLiteral("Código IBGE do município")));
    pai->AppendChild(w.GerarCampo(fcTexto, id(p.xMun), QStringLiteral("xMun"), 2, 60, 1, e.xMun,
                                  QStringLiteral("Nome do município")));
    pai->AppendChild(w.GerarCampo(fcTexto, id(p.UF), QStringLiteral("UF"), 2, 2, 1, e.UF,
                                  QStringLiteral("Sigla da UF")));
    // CEP is passed with a fixed 8..8 length and the profile's occurrence. A CEP of 0 on enderEmit
    // is therefore still handed over as a required value.
    pai->AppendChild(w.GerarCampo(fcInteiro, id(p.CEP), QStringLiteral("CEP"), 8, 8, p.ocorrenciaCEP, e.CEP,
                                  QStringLiteral("CEP")));
    // The country code is always passed with occurrence 0 and the profile's bounds. For the
    // issuer, the caller forces 1058, which fits the 4..4 bounds.
    pai->AppendChild(w.GerarCampo(fcInteiro, id(p.cPais), QStringLiteral("cPais"), p.minPais, p.maxPais, 0,
                                  e.cPais, QStringLiteral("Código do País")));
    pai->AppendChild(w.GerarCampo(fcTexto, id(p.xPais), QStringLiteral("xPais"), p.minNomePais, 60, 0, e.xPais,
                                  QStringLiteral("Nome do País")));
    // Only the digits of the phone are written, so "(11) 2345-6789" becomes "1123456789", ten
    // characters within 6..14.
    pai->AppendChild(w.GerarCampo(fcTexto, id(p.fone), QStringLiteral("fone"), 6, 14, 0, kv::somenteDigitos(e.fone),
                                  QStringLiteral("Telefone")));
    // The email and IE rows go last, and only for pickup and delivery. The other profiles' null
    // identifiers never reach these two rows.
    if (e.comEmailEIE) {
        pai->AppendChild(w.GerarCampo(fcTexto, id(p.email), QStringLiteral("email"), 1, 60, 0, e.email,
                                      QStringLiteral("Endereço de E-mail")));
        // As with the phone, the IE is reduced to digits, so "123.456.789" is written as
        // "123456789".
        pai->AppendChild(w.GerarCampo(fcTexto, id(p.IE), QStringLiteral("IE"), 2, 14, 0, kv::somenteDigitos(e.IE),
                                      nxiDescIE));
    }
}

// The municipality and state checks; the country code is checked apart.
static void nxiConferirMunicipioUF(TNFeXmlWriter &w, const NxiPerfilEndereco &p, int cMun, const QString &UF)
{
    // Municipality and state are tested separately, so a bad pair can raise two alerts. Each alert
    // carries the profile's identifier, so it points at the right group.
    if (!ValidarMunicipio(cMun))
        w.RegistrarAlerta(QLatin1StringView(p.cMun), QStringLiteral("cMun"), QStringLiteral("Código IBGE do município"),
                          conteudoInvalido());
    if (!ValidarUF(UF))
        w.RegistrarAlerta(QLatin1StringView(p.UF), QStringLiteral("UF"), QStringLiteral("Sigla da UF"),
                          conteudoInvalido());
}

// Only the listed codes are countries: a right check digit alone (2267)
// names none. A code left out (0) is not checked.
static void nxiConferirPais(TNFeXmlWriter &w, const NxiPerfilEndereco &p, int cPais)
{
    // A result other than 1 from ValidarCodigoPais raises the alert.
    if (cPais != 0 && ValidarCodigoPais(cPais) != 1)
        w.RegistrarAlerta(QLatin1StringView(p.cPais), QStringLiteral("cPais"), QStringLiteral("Código do País"),
                          conteudoInvalido());
}

// The state and year-month that open refNF and refNFP.
static void nxiGerarUFAAMM(TNFeXmlWriter &w, TRURoXmlNode *g, const QString &idUF, const QString &idAAMM, int cUF,
                           const QString &AAMM)
{
    // cUF is written before it is checked, so an invalid state code still appears in the XML
    // alongside the alert.
    g->AppendChild(w.GerarCampo(fcInteiro, idUF, QStringLiteral("cUF"), 2, 2, 1, cUF, nxiDescUF));
    if (!ValidarCodigoUF(cUF))
        w.RegistrarAlerta(idUF, QStringLiteral("cUF"), nxiDescUF, conteudoInvalido());
    // AAMM is written as four digits and then checked as a period. For example, "2413" has a month
    // of 13 and gets the "Periodo inválido" alert.
    g->AppendChild(w.GerarCampo(fcDigitos, idAAMM, QStringLiteral("AAMM"), 4, 4, 1, AAMM, nxiDescAAMM));
    if (!ValidarAAMM(AAMM))
        w.RegistrarAlerta(idAAMM, QStringLiteral("AAMM"), nxiDescAAMM, QStringLiteral("Periodo inválido"));
}

// Builds the ide element. Field presence and order depend on the layout version: indPag exists
// only below 4.00, dates use dhEmi with a zone from 3.00 and dEmi/dSaiEnt/hSaiEnt before it, and
// the debit/credit note types and cIndOp appear from 4.00. Below 3.00 the NFref groups sit after
// cMunFG; from 3.00 they follow the contingency fields. The purchase and advance-payment groups
// close the element.
TRURoXmlNodePtr TNFeXmlWriter::GerarIde()
{
    TIde &ide = NFe->ide;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ide"));

    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, ide.cUF, nxiDescUF));
    // The code is written even when it fails the check; the alert is the only consequence.
    if (!ValidarCodigoUF(ide.cUF))
        RegistrarAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), nxiDescUF, conteudoInvalido());
    // A negative cNF is written as 0. For example, -5 becomes 0 and is then handed to GerarCampo
    // with its 8..8 bounds.
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B03"), QStringLiteral("cNF"), 8, 8, 1, qMax(ide.cNF, 0),
                              QStringLiteral("Código do Documento Fiscal")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, ide.natOp,
                              QStringLiteral("Descrição da Natureza da Operação")));
    // indPag is part of ide only before 4.00.
    if (!VersaoMinima(4.00))
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B05"), QStringLiteral("indPag"), 1, 1, 1,
                                  IndPagToStr(ide.indPag), QStringLiteral("Indicador da forma de pagamento")));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B06"), QStringLiteral("mod"), 2, 2, 1, ide.mod, nxiDescModelo));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B07"), QStringLiteral("serie"), 1, 3, 1, ide.serie, nxiDescSerie));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B08"), QStringLiteral("nNF"), 1, 9, 1, ide.nNF, nxiDescNumero));

    const QString descEmissao = QStringLiteral("Data de emissão");
    const QString descSaida = QStringLiteral("Data de saída ou entrada da mercadoria/produto");
    // From 3.00, dates carry a time zone and are passed as 25-character text made by
    // DataHoraComFuso.
    if (VersaoMinima(3.00)) {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B09"), QStringLiteral("dhEmi"), 25, 25, 1,
                                  DataHoraComFuso(ide.dhEmi), descEmissao));
        // The exit/entry date-time is written only for model 55 and only when a date is set, so a
        // model 65 note never carries it.
        if (ide.mod == 55 && !kv::ehDataZero(ide.dhSaiEnt))
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B10"), QStringLiteral("dhSaiEnt"), 25, 25, 0,
                                      DataHoraComFuso(ide.dhSaiEnt), descSaida));
    } else {
        // Below 3.00, dates are plain fcData values of 10 characters. dSaiEnt is always handed
        // over, with occurrence 0.
        g->AppendChild(GerarCampo(fcData, QStringLiteral("B09"), QStringLiteral("dEmi"), 10, 10, 1, ide.dhEmi,
                                  descEmissao));
        g->AppendChild(GerarCampo(fcData, QStringLiteral("B10"), QStringLiteral("dSaiEnt"), 10, 10, 0, ide.dhSaiEnt,
                                  descSaida));
        // The separate exit hour is written only when the exit date is set. A time without a date
        // is dropped.
        if (!kv::ehDataZero(ide.dhSaiEnt))
            g->AppendChild(GerarCampo(fcHora, QStringLiteral("B10a"), QStringLiteral("hSaiEnt"), 8, 8, 0, ide.hSaiEnt,
                                      QStringLiteral("Hora de saída ou entrada da mercadoria/produto")));
    }
    g->AppendChild(GerarCampo(fcData, QStringLiteral("B09"), QStringLiteral("dPrevEntrega"), 10, 10, 0,
                              ide.dPrevEntrega, QStringLiteral("Data de previsão de entrega")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B11"), QStringLiteral("tpNF"), 1, 1, 1, TipoNFToStr(ide.tpNF),
                              QStringLiteral("Tipo do Documento Fiscal")));
    // idDest exists from 3.00 and is required there.
    if (VersaoMinima(3.00))
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B11a"), QStringLiteral("idDest"), 1, 1, 1,
                                  DestinoOperacaoToStr(ide.idDest), QStringLiteral("Destino da Operação")));
    const QString descMunFG = QStringLiteral("Código do Município FG");
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B12"), QStringLiteral("cMunFG"), 7, 7, 1, ide.cMunFG, descMunFG));
    // The municipality of the taxable event is checked after being written, like cUF.
    if (!ValidarMunicipio(ide.cMunFG))
        RegistrarAlerta(QStringLiteral("B12"), QStringLiteral("cMunFG"), descMunFG, conteudoInvalido());
    // The IBS/CBS municipality appears only when positive. A zero or negative value is neither
    // written nor checked.
    if (ide.cMunFGIBS > 0) {
        const QString descIBS = QStringLiteral("Código do Município de consumo, fato gerador do IBS / CBS");
        g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B12a"), QStringLiteral("cMunFGIBS"), 7, 7, 0,
                                  ide.cMunFGIBS, descIBS));
        if (!ValidarMunicipio(ide.cMunFGIBS))
            RegistrarAlerta(QStringLiteral("B12a"), QStringLiteral("cMunFGIBS"), descIBS, conteudoInvalido());
    }
    // Below 3.00 the referenced documents sit here, between cMunFG and tpImp. From 3.00 the same
    // list is appended after the contingency fields instead. Only one of these two blocks runs, so
    // the list is never emitted twice.
    if (!VersaoMinima(3.00)) {
        for (TRURoXmlNodePtr &ref : GerarIdeNFref())
            g->AppendChild(std::move(ref));
    }

    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B21"), QStringLiteral("tpImp"), 1, 1, 1,
                              TipoImpressaoToStr(ide.tpImp), QStringLiteral("Formato de Impressão do Documento Auxiliar")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B22"), QStringLiteral("tpEmis"), 1, 1, 1,
                              dfTpEmisToStr(ide.tpEmis), QStringLiteral("Tipo de Emissão")));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B23"), QStringLiteral("cDV"), 1, 1, 1, ide.cDV,
                              QStringLiteral("Digito Verificador")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B24"), QStringLiteral("tpAmb"), 1, 1, 1,
                              dfTpAmbToStr(ide.tpAmb), QStringLiteral("Identificação do Ambiente")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B25"), QStringLiteral("finNFe"), 1, 1, 1,
                              FinalidadeNFeToStr(ide.finNFe), QStringLiteral("Finalidade de emissão da NFe")));
    // The debit and credit note types are mutually exclusive, because each depends on a different
    // finNFe value. Both are limited to 4.00.
    if (VersaoMinima(4.00) && ide.finNFe == fnDebito)
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B25a"), QStringLiteral("tpNFDebito"), 2, 2, 0,
                                  tpNFDebitoToStr(ide.tpNFDebito), QStringLiteral("Tipo de Nota de Débito")));
    if (VersaoMinima(4.00) && ide.finNFe == fnCredito)
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B25b"), QStringLiteral("tpNFCredito"), 2, 2, 0,
                                  tpNFCreditoToStr(ide.tpNFCredito), QStringLiteral("Tipo de Nota de Crédito")));
    // indFinal and indPres both exist from 3.00 and are required.
    if (VersaoMinima(3.00)) {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B25a"), QStringLiteral("indFinal"), 1, 1, 1,
                                  ConsumidorFinalToStr(ide.indFinal),
                                  QStringLiteral("Indicador de Operação com Consumidor Final")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B25b"), QStringLiteral("indPres"), 1, 1, 1,
                                  PresencaCompradorToStr(ide.indPres),
                                  QStringLiteral("Indicador de Presença do Consumidor Final")));
    }
    if (VersaoMinima(4.00)) {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B25b"), QStringLiteral("indIntermed"), 1, 1, 0,
                                  IndIntermedToStr(ide.indIntermed),
                                  QStringLiteral("Indicador de Intermediador/marketplace")));
        // cIndOp goes through gerarCampoForaDoSchema rather than GerarCampo. It is passed 6..6 and
        // no occurrence argument.
        g->AppendChild(kv::nfexml::gerarCampoForaDoSchema(
            *this, fcNumeroTexto, QStringLiteral("B25c"), QStringLiteral("cIndOp"), 6, 6, ide.cIndOp,
            QStringLiteral("Código indicador do local da operação de fornecimento")));
    }
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B26"), QStringLiteral("procEmi"), 1, 1, 1,
                              ProcessoEmissaoToStr(ide.procEmi), QStringLiteral("Processo de emissão do DF-e")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B27"), QStringLiteral("verProc"), 1, 20, 1, ide.verProc,
                              QStringLiteral("Versão do processo de emissão")));

    // Either a contingency date or a justification is enough to enter this block. Both fields are
    // then written as required, so a justification with no date still emits dhCont.
    const bool contingencia = !kv::ehDataZero(ide.dhCont) || !ide.xJust.isEmpty();
    if (contingencia) {
        const QString descCont = QStringLiteral("Data e Hora da entrada em contingência");
        // From 3.00 the contingency time is zoned text of 25 characters; before that it is an
        // fcDataHora value of 19.
        if (VersaoMinima(3.00)) {
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B28"), QStringLiteral("dhCont"), 25, 25, 1,
                                      DataHoraComFuso(ide.dhCont), descCont));
        } else {
            g->AppendChild(GerarCampo(fcDataHora, QStringLiteral("B28"), QStringLiteral("dhCont"), 19, 19, 1,
                                      ide.dhCont, descCont));
        }
        // The justification is passed with bounds of 15 to 256 characters.
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B29"), QStringLiteral("xJust"), 15, 256, 1, ide.xJust,
                                  QStringLiteral("Justificativa da entrada em contingência")));
    }
    if (VersaoMinima(3.00)) {
        for (TRURoXmlNodePtr &ref : GerarIdeNFref())
            g->AppendChild(std::move(ref));
    }
    // These two groups are appended after the references, as the last children of ide.
    g->AppendChild(GerarGCompraGov());
    g->AppendChild(GerarGPagAntecipado());
    return g;
}

// Builds one NFref element per item. Each element gets the results of all five reference builders,
// and each builder returns nullptr for a kind of reference the item does not fill. Callers must
// attach the returned nodes in order.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarIdeNFref()
{
    std::vector<TRURoXmlNodePtr> r;
    const TNFrefCollection &lista = NFe->ide.NFref;
    for (int i = 0; i < lista.Count(); ++i) {
        TRURoXmlNodePtr ref = CreateElement(QStringLiteral("NFref"));
        ref->AppendChild(GerarRefNFe(i));
        ref->AppendChild(GerarRefNF(i));
        ref->AppendChild(GerarRefNFP(i));
        ref->AppendChild(GerarRefCTe(i));
        ref->AppendChild(GerarRefECF(i));
        r.push_back(std::move(ref));
    }
    // The limit is checked only after every item is built. For example, 1000 items produce 1000
    // NFref elements plus one alert naming the maximum of 999.
    if (lista.Count() > 999)
        AnexarAlertaOcorrencias(QStringLiteral("B12a"), QStringLiteral("NFref"),
                                QStringLiteral("Quantidade de Documento Fiscal"), 999);
    return r;
}

// Indice must be a valid position in ide.NFref, because GetItem's result is dereferenced without a
// test.
TRURoXmlNodePtr TNFeXmlWriter::GerarRefNFe(int Indice)
{
    const TNFrefCollectionItem &ref = *NFe->ide.NFref.GetItem(Indice);
    const QString desc = QStringLiteral("Chave de acesso das NF-e referenciadas");
    // refNFe takes precedence: when both are filled, refNFeSig is ignored.
    if (!ref.refNFe.isEmpty()) {
        // The value written is what ExtrairChaveAcesso returns from the stored text, while
        // ValidarChave below is given the stored text itself.
        TRURoXmlNodePtr no = GerarCampo(fcTexto, QStringLiteral("B13"), QStringLiteral("refNFe"), 44, 44, 1,
                                        ExtrairChaveAcesso(ref.refNFe), desc);
        if (!ValidarChave(ref.refNFe))
            RegistrarAlerta(QStringLiteral("B13"), QStringLiteral("refNFe"), desc, conteudoInvalido());
        return no;
    }
    // refNFeSig is written with the same bounds and description as refNFe, but it gets no
    // ValidarChave check.
    if (!ref.refNFeSig.isEmpty())
        return GerarCampo(fcTexto, QStringLiteral("B13"), QStringLiteral("refNFeSig"), 44, 44, 1,
                          ExtrairChaveAcesso(ref.refNFeSig), desc);
    return nullptr;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarRefNF(int Indice)
{
    const TRefNF &ref = NFe->ide.NFref.GetItem(Indice)->refNF;
    // A note number of zero or less means the item has no refNF, so no group is made and none of
    // its other fields are looked at.
    if (ref.nNF <= 0)
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("refNF"));
    // cUF and AAMM open the group, with the same write-then-check handling as in refNFP.
    nxiGerarUFAAMM(*this, g.get(), QStringLiteral("B15"), QStringLiteral("B16"), ref.cUF, ref.AAMM);
    // The CNPJ field is given 1058 and true; their meaning lies inside GerarCampoCNPJ.
    g->AppendChild(GerarCampoCNPJ(QStringLiteral("B17"), ref.CNPJ, 1058, true));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B18"), QStringLiteral("mod"), 2, 2, 1, ref.mod, nxiDescModelo));
    // Whether the referenced model is acceptable depends on this NF-e's own layout version,
    // infNFe.versao.
    if (!ValidarModeloNFRef(ref.mod, NFe->infNFe.versao))
        RegistrarAlerta(QStringLiteral("B18"), QStringLiteral("mod"), nxiDescModelo,
                        QStringLiteral("Modelo de documento inválido"));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B19"), QStringLiteral("serie"), 1, 3, 1, ref.serie, nxiDescSerie));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B20"), QStringLiteral("nNF"), 1, 9, 1, ref.nNF, nxiDescNumero));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarRefNFP(int Indice)
{
    const TRefNFP &ref = NFe->ide.NFref.GetItem(Indice)->refNFP;
    // As with refNF, a non-positive number means the producer note is absent.
    if (ref.nNF <= 0)
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("refNFP"));
    nxiGerarUFAAMM(*this, g.get(), QStringLiteral("B20b"), QStringLiteral("B20c"), ref.cUF, ref.AAMM);
    // Unlike refNF, the producer may be identified by CNPJ or CPF, and its IE is written as given,
    // without reducing it to digits.
    g->AppendChild(GerarCampoCNPJCPF(QStringLiteral("B20d"), QStringLiteral("B20e"), ref.CNPJCPF, true, true));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B20f"), QStringLiteral("IE"), 2, 14, 1, ref.IE, nxiDescIE));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B20f"), QStringLiteral("mod"), 2, 2, 1, ref.mod, nxiDescModelo));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B20g"), QStringLiteral("serie"), 1, 3, 1, ref.serie, nxiDescSerie));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B20h"), QStringLiteral("nNF"), 1, 9, 1, ref.nNF, nxiDescNumero));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarRefCTe(int Indice)
{
    const QString &refCTe = NFe->ide.NFref.GetItem(Indice)->refCTe;
    // An empty key means the item does not reference a CT-e.
    if (refCTe.isEmpty())
        return nullptr;
    const QString desc = QStringLiteral("Chave de acesso do CT-e referenciado");
    TRURoXmlNodePtr no = GerarCampo(fcTexto, QStringLiteral("B20i"), QStringLiteral("refCTe"), 44, 44, 1,
                                    ExtrairChaveAcesso(refCTe), desc);
    if (!ValidarChave(refCTe))
        RegistrarAlerta(QStringLiteral("B20i"), QStringLiteral("refCTe"), desc, conteudoInvalido());
    return no;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarRefECF(int Indice)
{
    const TRefECF &ref = NFe->ide.NFref.GetItem(Indice)->refECF;
    // The ECF reference is present only when its COO counter is filled.
    if (ref.nCOO.isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("refECF"));
    // The ECF model is written through ECFModRefToStr as two characters.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("B20k"), QStringLiteral("mod"), 2, 2, 1, ECFModRefToStr(ref.mod),
                              nxiDescModelo));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B20l"), QStringLiteral("nECF"), 3, 3, 1, ref.nECF,
                              QStringLiteral("Número de ordem seqüencial do ECF")));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("B20m"), QStringLiteral("nCOO"), 6, 6, 1, ref.nCOO,
                              QStringLiteral("Número do Contador de Ordem de Operação - COO")));
    return g;
}

// Builds emit: identification, names, address, then the state registration and its check, the
// optional registrations and the regime code. enderEmit is placed after xFant, and the Suframa
// registration comes last.
TRURoXmlNodePtr TNFeXmlWriter::GerarEmit()
{
    const TEmit &emitente = NFe->emit_;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("emit"));
    g->AppendChild(GerarCampoCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02a"), emitente.CNPJCPF, true, true));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("C03"), QStringLiteral("xNome"), 2, 60, 1, emitente.xNome,
                              QStringLiteral("Razão social ou Nome")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("C04"), QStringLiteral("xFant"), 1, 60, 0, emitente.xFant,
                              QStringLiteral("Nome fantasia")));
    g->AppendChild(GerarEnderEmit());
    // The lower bound of 0 lets an empty IE pass the length rule. Emptiness is handled only by the
    // check below.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("C17"), QStringLiteral("IE"), 0, 14, 1,
                              kv::nfexml::inscricaoParaXml(emitente.IE), nxiDescIE));
    // Producers issuing with the tax authority's own program (code "1")
    // are not held to a registration.
    if (Opcoes()->ConferirInscricoes && NFe->ide.procEmi != pe1) {
        // An empty IE gets "Nenhum valor informado" rather than the invalid-content alert. A
        // filled IE is checked against the state that ide.cUF names.
        if (emitente.IE.isEmpty())
            RegistrarAlerta(QStringLiteral("C17"), QStringLiteral("IE"), nxiDescIE, QStringLiteral("Nenhum valor informado"));
        else if (!ValidarIE(emitente.IE, CodigoUFParaSigla(NFe->ide.cUF)))
            RegistrarAlerta(QStringLiteral("C17"), QStringLiteral("IE"), nxiDescIE, conteudoInvalido());
    }
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("C18"), QStringLiteral("IEST"), 2, 14, 0, emitente.IEST,
                              QStringLiteral("Inscrição Estadual do Substituto tributário")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("C19"), QStringLiteral("IM"), 1, 15, 0, emitente.IM,
                              QStringLiteral("Inscrição Municipal")));
    // CNAE is only written when a municipal registration is present. Without IM, any CNAE in the
    // model is left out.
    if (!emitente.IM.isEmpty())
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("C20"), QStringLiteral("CNAE"), 7, 7, 0, emitente.CNAE,
                                  QStringLiteral("Classificação Nacional de Atividades Econômicas")));
    // CRT exists from layout 2.00.
    if (VersaoMinima(2.00))
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("C21"), QStringLiteral("CRT"), 1, 1, 1, CRTToStr(emitente.CRT),
                                  QStringLiteral("Código de Regime Tributário")));
    g->AppendChild(kv::nfexml::gerarCampoForaDoSchema(*this, fcTexto, QStringLiteral("C22"),
                                                      QStringLiteral("ISUFEmit"), 8, 9, emitente.ISUFEmit,
                                                      QStringLiteral("Inscrição do emitente da Suframa")));
    return g;
}

// Fills the shared address record for the issuer and writes it with the issuer profile. cPais is
// forced to 1058 while xPais is still taken from the model. The country code is not checked here,
// only the municipality and state after the rows are written.
TRURoXmlNodePtr TNFeXmlWriter::GerarEnderEmit()
{
    const TenderEmit &m = NFe->emit_.enderEmit;
    NxiEndereco e;
    // The issuer is always in Brazil, whatever the model holds.
    AjustarMunicipioUF(m.cMun, m.xMun, m.UF, 1058, e.cMun, e.xMun, e.UF);
    e.xLgr = m.xLgr;
    // The house number goes through AjustarNumeroLogradouro under the PreencherNumeroLogradouro
    // option, the same as in the other three address groups.
    e.nro = AjustarNumeroLogradouro(Opcoes()->PreencherNumeroLogradouro, m.nro);
    e.xCpl = m.xCpl;
    e.xBairro = m.xBairro;
    e.CEP = m.CEP;
    e.cPais = 1058;
    e.xPais = m.xPais;
    e.fone = m.fone;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("enderEmit"));
    nxiGerarCamposEndereco(*this, g.get(), nxiEnderEmit, e);
    nxiConferirMunicipioUF(*this, nxiEnderEmit, e.cMun, e.UF);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarAvulsa()
{
    const TAvulsa &a = NFe->avulsa;
    // The group is skipped when the CNPJ is empty or only spaces. The value written below is the
    // untrimmed a.CNPJ.
    if (kv::aparar(a.CNPJ).isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("avulsa"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("D02"), QStringLiteral("CNPJ"), 14, 14, 1, a.CNPJ,
                              QStringLiteral("CNPJ(MF)")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("D03"), QStringLiteral("xOrgao"), 1, 60, 1, a.xOrgao,
                              QStringLiteral("Orgão emitente")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("D04"), QStringLiteral("matr"), 1, 60, 1, a.matr,
                              QStringLiteral("Matrícula do agente")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("D05"), QStringLiteral("xAgente"), 1, 60, 1, a.xAgente,
                              QStringLiteral("Nome do agente")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("D06"), QStringLiteral("fone"), 6, 14, 0,
                              kv::somenteDigitos(a.fone), QStringLiteral("Telefone")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("D07"), QStringLiteral("UF"), 2, 2, 1, a.UF,
                              QStringLiteral("Sigla da UF")));
    // Only the state is checked in this group, and only after it has been written.
    if (!ValidarUF(a.UF))
        RegistrarAlerta(QStringLiteral("D07"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), conteudoInvalido());
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("D08"), QStringLiteral("nDAR"), 1, 60, 0, a.nDAR,
                              QStringLiteral("Número do Documento Arrecadação de Receita")));
    g->AppendChild(GerarCampo(fcData, QStringLiteral("D09"), QStringLiteral("dEmi"), 10, 10, 0, a.dEmi,
                              QStringLiteral("Data de emissão")));
    // vDAR is passed through Valor and written as a two-decimal number.
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("D10"), QStringLiteral("vDAR"), 1, 15, 0, Valor(a.vDAR),
                              QStringLiteral("Valor total constante no Documento de arrecadação de Receita")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("D11"), QStringLiteral("repEmi"), 1, 60, 1, a.repEmi,
                              QStringLiteral("Repartição Fiscal emitente")));
    g->AppendChild(GerarCampo(fcData, QStringLiteral("D12"), QStringLiteral("dPag"), 10, 10, 0, a.dPag,
                              QStringLiteral("Data de pagamento do Documento de Arrecadação")));
    return g;
}

// Builds dest. This method writes to the model: in homologation it replaces dest.xNome, and below
// 3.10 it sets dest.indIEDest to ie1. The state returned by GerarEnderDest feeds the IE check, so
// the address must be built before the IE block.
TRURoXmlNodePtr TNFeXmlWriter::GerarDest()
{
    TDest &dest = NFe->dest;
    const TIde &ide = NFe->ide;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("dest"));

    const int pais = dest.enderDest.cPais;
    // From 3.00, a foreign recipient gets idEstrangeiro instead of CNPJ/CPF. Foreign means
    // idEstrangeiro is filled or cPais is neither 0 nor 1058. A cPais of 1058 or 0 with an empty
    // idEstrangeiro goes to the CNPJ/CPF branch.
    if (VersaoMinima(3.00) && (!dest.idEstrangeiro.isEmpty() || (pais != 0 && pais != 1058)))
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("E03a"), QStringLiteral("idEstrangeiro"), 0, 20, 1,
                                  dest.idEstrangeiro, QStringLiteral("Documento de Identificação do Estrangeiro")));
    else
        g->AppendChild(GerarCampoCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), dest.CNPJCPF, ide.mod == 55, true));

    if (ide.tpAmb == taHomologacao)
        dest.xNome = nxiHomologacaoDest;
    // The name is required only for model 55. Because of the step above, in homologation it is
    // always the fixed test text.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("E04"), QStringLiteral("xNome"), 2, 60, ide.mod == 55 ? 1 : 0,
                              dest.xNome, QStringLiteral("Razão social ou Nome")));

    QString uf;
    // The address is written for model 55, or for any model once a street is filled. Otherwise uf
    // stays empty and the IE check below receives an empty state.
    if (ide.mod == 55 || !dest.enderDest.xLgr.isEmpty())
        g->AppendChild(GerarEnderDest(uf));

    // indIEDest is written from 3.10. Before that, the model value is overwritten with ie1 so that
    // the IE block below behaves the same way.
    if (VersaoMinima(3.10))
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("E16a"), QStringLiteral("indIEDest"), 1, 1, 1,
                                  indIEDestToStr(dest.indIEDest), QStringLiteral("Indicador da IE do Destinatário")));
    else
        dest.indIEDest = ie1;

    // The IE block is skipped for ie2. Otherwise it runs when an IE is filled, or below 3.00 even
    // when it is empty.
    if (dest.indIEDest != ie2 && (!dest.IE.isEmpty() || !VersaoMinima(3.00))) {
        const QString aparada = kv::aparar(dest.IE);
        // An empty IE or a trimmed "ISENTO" is written as the trimmed text, not reduced to digits.
        if (dest.IE.isEmpty() || aparada == QLatin1StringView("ISENTO")) {
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("E17"), QStringLiteral("IE"), 0, 14, 1, aparada, nxiDescIE));
        } else if (!aparada.isEmpty() || ide.mod != 65) {
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("E17"), QStringLiteral("IE"), 0, 14, 1,
                                      kv::somenteDigitos(dest.IE), nxiDescIE));
        }
        // The check runs only with ConferirInscricoes, only for a filled IE other than "ISENTO",
        // and uses the state that GerarEnderDest returned.
        if (Opcoes()->ConferirInscricoes && !dest.IE.isEmpty() && aparada != QLatin1StringView("ISENTO") &&
            !ValidarIE(dest.IE, uf))
            RegistrarAlerta(QStringLiteral("E17"), QStringLiteral("IE"), nxiDescIE, conteudoInvalido());
    }

    const QString descSuframa = QStringLiteral("Inscrição na SUFRAMA");
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("E18"), QStringLiteral("ISUF"), 8, 9, 0, dest.ISUF, descSuframa));
    // The Suframa registration is checked only when it is filled and the ConferirInscricoes option
    // is on.
    if (Opcoes()->ConferirInscricoes && !dest.ISUF.isEmpty() && !ValidarSUFRAMA(dest.ISUF))
        RegistrarAlerta(QStringLiteral("E18"), QStringLiteral("ISUF"), descSuframa, conteudoInvalido());
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("E18a"), QStringLiteral("IM"), 1, 15, 0, dest.IM,
                              QStringLiteral("Inscrição Municipal")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("E19"), QStringLiteral("email"), 1, 60, 0, dest.email,
                              QStringLiteral("Endereço de E-mail")));
    return g;
}

// Writes enderDest with the recipient profile. The municipality and state pass through
// AjustarMunicipioUF with the model's country. The country check uses the model's cPais, and the
// adjusted state is handed back through UF for GerarDest's IE check.
TRURoXmlNodePtr TNFeXmlWriter::GerarEnderDest(QString &UF)
{
    const TEnderDest &m = NFe->dest.enderDest;
    NxiEndereco e;
    AjustarMunicipioUF(m.cMun, m.xMun, m.UF, m.cPais, e.cMun, e.xMun, e.UF);
    e.xLgr = m.xLgr;
    e.nro = AjustarNumeroLogradouro(Opcoes()->PreencherNumeroLogradouro, m.nro);
    e.xCpl = m.xCpl;
    e.xBairro = m.xBairro;
    e.CEP = m.CEP;
    e.cPais = m.cPais;
    e.xPais = m.xPais;
    e.fone = m.fone;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("enderDest"));
    nxiGerarCamposEndereco(*this, g.get(), nxiEnderDest, e);
    nxiConferirMunicipioUF(*this, nxiEnderDest, e.cMun, e.UF);
    nxiConferirPais(*this, nxiEnderDest, m.cPais);
    // UF is set only after the group is written, and it carries the adjusted state rather than
    // m.UF.
    UF = e.UF;
    return g;
}

// Shared builder for retirada and entrega. Letra prefixes the identifiers of the document and name
// rows, and Entrega selects both the profile and which values the municipality check uses. The
// group exists only when the street is filled after trimming.
TRURoXmlNodePtr TNFeXmlWriter::GerarLocal(const TRetirada &Local, const QString &Elemento, QChar Letra, bool Entrega)
{
    if (kv::aparar(Local.xLgr).isEmpty())
        return nullptr;
    const NxiPerfilEndereco &perfil = Entrega ? nxiEntrega : nxiRetirada;
    NxiEndereco e;
    AjustarMunicipioUF(Local.cMun, Local.xMun, Local.UF, Local.cPais, e.cMun, e.xMun, e.UF);
    e.xLgr = Local.xLgr;
    e.nro = AjustarNumeroLogradouro(Opcoes()->PreencherNumeroLogradouro, Local.nro);
    e.xCpl = Local.xCpl;
    e.xBairro = Local.xBairro;
    e.CEP = Local.CEP;
    e.cPais = Local.cPais;
    e.xPais = Local.xPais;
    e.fone = Local.fone;
    e.email = Local.email;
    e.IE = Local.IE;
    // Only these two groups write the email and IE rows.
    e.comEmailEIE = true;

    TRURoXmlNodePtr g = CreateElement(Elemento);
    const QString letra(Letra);
    // The last argument here is false, where every other CNPJ/CPF call in this code passes true.
    g->AppendChild(GerarCampoCNPJCPF(letra + QStringLiteral("02"), letra + QStringLiteral("02a"), Local.CNPJCPF, true,
                                     false));
    g->AppendChild(GerarCampo(fcTexto, letra + QStringLiteral("02b"), QStringLiteral("xNome"), 2, 60, 0, Local.xNome,
                              QStringLiteral("Razão social ou Nome")));
    nxiGerarCamposEndereco(*this, g.get(), perfil, e);
    // The delivery place is checked on the model's own values.
    if (Entrega)
        nxiConferirMunicipioUF(*this, perfil, Local.cMun, Local.UF);
    else
        nxiConferirMunicipioUF(*this, perfil, e.cMun, e.UF);
    // The country check uses the model's cPais for both places; a code of 0 skips it.
    nxiConferirPais(*this, perfil, Local.cPais);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarRetirada()
{
    return GerarLocal(NFe->retirada, QStringLiteral("retirada"), QLatin1Char('F'), false);
}

TRURoXmlNodePtr TNFeXmlWriter::GerarEntrega()
{
    return GerarLocal(NFe->entrega, QStringLiteral("entrega"), QLatin1Char('G'), true);
}

// Builds one autXML element per authorized CNPJ/CPF. All items are written before the count is
// checked, so eleven items give eleven elements plus one alert naming the maximum of 10.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarAutXML()
{
    std::vector<TRURoXmlNodePtr> r;
    for (const TautXMLCollectionItem &aut : NFe->autXML) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("autXML"));
        g->AppendChild(GerarCampoCNPJCPF(QStringLiteral("G51"), QStringLiteral("G52"), aut.CNPJCPF, true, true));
        r.push_back(std::move(g));
    }
    if (NFe->autXML.Count() > 10)
        AnexarAlertaOcorrencias(QStringLiteral("G50"), QStringLiteral("autXML"), QString(), 10);
    return r;
}

// Defensivos take precedence: when any exist, the transit guide is not written, even when it is
// filled.
TRURoXmlNodePtr TNFeXmlWriter::GerarAgropecuario()
{
    const Tagropecuario &agro = NFe->agropecuario;
    if (!agro.defensivo.IsEmpty()) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("agropecuario"));
        for (TRURoXmlNodePtr &d : GerarDefensivo())
            g->AppendChild(std::move(d));
        return g;
    }
    const TguiaTransito &guia = agro.guiaTransito;
    // With no defensivos and tpGuia of tgNenhum, there is no agricultural group at all.
    if (guia.tpGuia == tgNenhum)
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("agropecuario"));
    // guiaTransito is attached to agropecuario first and then filled through the returned raw
    // pointer. The node stays owned by its parent.
    TRURoXmlNode *gt = g->AppendChild(CreateElement(QStringLiteral("guiaTransito")));
    gt->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZF06"), QStringLiteral("tpGuia"), 1, 1, 1, tpGuiaToStr(guia.tpGuia)));
    gt->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZF05"), QStringLiteral("UFGuia"), 2, 2, 1, guia.UFGuia));
    gt->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZF07"), QStringLiteral("serieGuia"), 1, 9, 0, guia.serieGuia));
    // These GerarCampo calls pass no description, unlike the rest of this code.
    gt->AppendChild(GerarCampo(fcInteiro, QStringLiteral("ZF08"), QStringLiteral("nGuia"), 1, 9, 1, guia.nGuia));
    return g;
}

// Builds one defensivo element per item, each with the prescription number and the technician's
// CPF passed as 11..11 text. As with autXML, the limit of 20 is checked only after all items are
// built, and the alert is added without dropping any of them.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDefensivo()
{
    std::vector<TRURoXmlNodePtr> r;
    const TdefensivoCollection &lista = NFe->agropecuario.defensivo;
    for (const TdefensivoCollectionItem &d : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("defensivo"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZF03"), QStringLiteral("nReceituario"), 1, 30, 1, d.nReceituario));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZF03a"), QStringLiteral("CPFRespTec"), 11, 11, 1, d.CPFRespTec));
        r.push_back(std::move(g));
    }
    if (lista.Count() > 20)
        AnexarAlertaOcorrencias(QStringLiteral("ZF02"), QStringLiteral("defensivo"), QString(), 20);
    return r;
}
