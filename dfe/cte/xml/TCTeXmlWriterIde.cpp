// The identification (ide, with its takers, route and government purchase),
// the issuer (emit with enderEmit) and the taker of the CT-e OS and of the
// simplified CT-e (toma).

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "platform/util/Texto.h"

namespace cte {

namespace {

// Builds the identification, issuer and taker elements of a CT-e document as XML nodes, choosing
// fields by the document model (ModeloDF) and the layout version (VersaoDF). GerarIde walks the
// ide fields in tag order and calls GerarToma3, GerarToma4, GerarInfPercurso and GerarGCompraGov
// for its nested groups, while GerarEmit and GerarToma build sibling groups. Optional groups come
// back as null nodes, which callers append without checking. The taker builders share gerarTomador
// and may write a default country into the CTe data they read. Invalid content raises alerts
// rather than stopping generation.
const QString ciNomeMunicipio = QStringLiteral("Nome do município");
const QString ciSiglaUF = QStringLiteral("Sigla da UF");
const QString ciMunicipioEmissao = QStringLiteral("Código do Município onde o CT-e está sendo emitido");

// The name the simplified CT-e's taker carries in homologation.
const QString ciNomeHomologacao = QStringLiteral("CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

} // namespace

// Each tag is written only for the models and versions that carry it, so the same field can land
// at different positions: for a CT-e OS in 3.00 or later, indIEToma (#027) follows tpServ, while
// for a CT-e or GTV-e it comes after retira (#036); a GTV-e writes neither the route nor retira
// and goes straight from indIEToma to dhSaidaOrig and dhChegadaDest.
TRURoXmlNodePtr TCTeXmlWriter::GerarIde()
{
    TIde &ide = CTe->ide;
    const bool cte = ModeloDF == moCTe;
    const bool gtve = ModeloDF == moGTVe;
    const bool os = ModeloDF == moCTeOS;
    const bool simp = ModeloDF == moCTeSimp;
    const bool v200 = VersaoDF == ve200;

    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ide"));
    // Wraps GerarCampo so each call appends straight into ide; the id and tag literals become
    // Latin-1 views.
    const auto campo = [&](TRURoFormatoCampo tipo, const char *id, const char *tag, int min, int max, int occ,
                           const QVariant &valor, const QString &descricao) {
        e->AppendChild(GerarCampo(tipo, QLatin1StringView(id), QLatin1StringView(tag), min, max, occ, valor, descricao));
    };
    // Raises the alert only when the condition holds, so valid values pass silently.
    const auto alertaSe = [&](bool invalido, const char *id, const char *tag, const QString &descricao) {
        if (invalido)
            AlertaConteudoInvalido(QLatin1StringView(id), QLatin1StringView(tag), descricao);
    };

    campo(fcInteiro, "#005", "cUF", 2, 2, 1, ide.cUF, QStringLiteral("Código IBGE da UF"));
    alertaSe(!ValidarCodigoUF(ide.cUF), "#005", "cUF", QStringLiteral("Código IBGE da UF"));
    campo(fcInteiro, "#006", "cCT", 8, 8, 1, ide.cCT, QStringLiteral("Código do Documento Fiscal"));
    campo(fcInteiro, "#007", "CFOP", 4, 4, 1, ide.CFOP, QStringLiteral("CFOP"));
    campo(fcTexto, "#008", "natOp", 1, 60, 1, ide.natOp, QStringLiteral("Descrição da Natureza da Operação"));
    if (v200)
        campo(fcTexto, "#009", "forPag", 1, 1, 1, forPagToStr(ide.forPag),
              QStringLiteral("Indicador da forma de pagamento"));
    campo(fcInteiro, "#010", "mod", 2, 2, 1, ide.mod, QString());
    campo(fcInteiro, "#011", "serie", 1, 3, 1, ide.serie, QStringLiteral("Série do Documento Fiscal"));
    campo(fcInteiro, "#012", "nCT", 1, 9, 1, ide.nCT, QStringLiteral("Numero do Documento Fiscal"));
    // Version 2.00 writes the date as 19 characters without a zone offset; later versions write 25
    // characters, the same instant plus an offset such as "-03:00".
    if (v200)
        campo(fcDataHora, "#013", "dhEmi", 19, 19, 1, ide.dhEmi, QStringLiteral("Data de emissão"));
    else
        campo(fcTexto, "#013", "dhEmi", 25, 25, 1, DataHoraComFuso(ide.dhEmi), QStringLiteral("Data de emissão"));
    campo(fcTexto, "#014", "tpImp", 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
          QStringLiteral("Formato de Impressão do Documento Auxiliar"));
    // Kept as text because the contingency block below tests it against "5".
    const QString tpEmis = dfTpEmisToStr(ide.tpEmis);
    campo(fcTexto, "#015", "tpEmis", 1, 1, 1, tpEmis, QStringLiteral("Tipo de Emissão"));
    campo(fcInteiro, "#016", "cDV", 1, 1, 1, ide.cDV, QStringLiteral("Digito Verificador"));
    campo(fcTexto, "#017", "tpAmb", 1, 1, 1, TipoAmbienteToStr(ide.tpAmb), QStringLiteral("Identificação do Ambiente"));
    campo(fcTexto, "#018", "tpCTe", 1, 1, 1, tpCTeToStr(ide.tpCTe), QStringLiteral("Tipo do Conhecimento"));
    if (!gtve)
        campo(fcTexto, "#019", "procEmi", 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi),
              QStringLiteral("Processo de emissão do DF-e"));
    campo(fcTexto, "#020", "verProc", 1, 20, 1, ide.verProc, QStringLiteral("Versão do processo de emissão"));
    // Written only when the flag is indSim, and always as the literal "1".
    if (!v200 && cte && ide.indGlobalizado == indSim)
        campo(fcTexto, "#020", "indGlobalizado", 1, 1, 1, QStringLiteral("1"),
              QStringLiteral("Indicador de CT-e Globalizado"));
    if (v200) {
        // refCTE is optional (occurrence 0), so an empty key raises no alert; only a non-empty key
        // that fails ValidarChave does.
        const QString refCTE = ExtrairChaveAcesso(ide.refCTE);
        const QString descricao = QStringLiteral("Chave de acesso do CT-e referenciado");
        campo(fcTexto, "#021", "refCTE", 44, 44, 0, refCTE, descricao);
        alertaSe(!refCTE.isEmpty() && !ValidarChave(refCTE), "#021", "refCTE", descricao);
    }
    campo(fcInteiro, "#022", "cMunEnv", 7, 7, 1, ide.cMunEnv, ciMunicipioEmissao);
    alertaSe(!ValidarMunicipio(ide.cMunEnv), "#022", "cMunEnv", ciMunicipioEmissao);
    campo(fcTexto, "#023", "xMunEnv", 2, 60, 1, ide.xMunEnv, ciNomeMunicipio);
    campo(fcTexto, "#024", "UFEnv", 2, 2, 1, ide.UFEnv, ciSiglaUF);
    alertaSe(!ValidarUF(ide.UFEnv), "#024", "UFEnv", ciSiglaUF);
    campo(fcTexto, "#025", "modal", 2, 2, 1, dfTpModalToStr(ide.modal), QStringLiteral("Tipo de Modal"));
    campo(fcTexto, "#026", "tpServ", 1, 1, 1, tpServToStr(ide.tpServ), QStringLiteral("Tipo do Serviço"));
    // Rejects a service kind that belongs to another model, as decided by servicoDoModelo.
    alertaSe(!servicoDoModelo(ide.tpServ), "#026", "tpServ", QStringLiteral("Tipo do Serviço"));
    if (!v200 && os)
        campo(fcTexto, "#027", "indIEToma", 1, 1, 1, indIEDestToStr(ide.indIEToma),
              QStringLiteral("Indicador de I.E. do tomador"));

    if (cte || os) {
        // Required and checked for the CT-e; optional and unchecked for the
        // CT-e OS.
        const int occ = cte ? 1 : 0;
        campo(fcInteiro, "#028", "cMunIni", 7, 7, occ, ide.cMunIni, ciMunicipioEmissao);
        alertaSe(cte && !ValidarMunicipio(ide.cMunIni), "#028", "cMunIni", ciMunicipioEmissao);
        campo(fcTexto, "#029", "xMunIni", 2, 60, occ, ide.xMunIni, ciNomeMunicipio);
        campo(fcTexto, "#030", "UFIni", 2, 2, occ, ide.UFIni, ciSiglaUF);
        alertaSe(cte && !ValidarUF(ide.UFIni), "#030", "UFIni", ciSiglaUF);
        campo(fcInteiro, "#031", "cMunFim", 7, 7, occ, ide.cMunFim, ciMunicipioEmissao);
        alertaSe(cte && !ValidarMunicipio(ide.cMunFim), "#031", "cMunFim", ciMunicipioEmissao);
        campo(fcTexto, "#032", "xMunFim", 2, 60, occ, ide.xMunFim, ciNomeMunicipio);
        campo(fcTexto, "#033", "UFFim", 2, 2, occ, ide.UFFim, ciSiglaUF);
        alertaSe(cte && !ValidarUF(ide.UFFim), "#033", "UFFim", ciSiglaUF);
    } else if (simp) {
        campo(fcTexto, "#028", "UFIni", 2, 2, 1, ide.UFIni, ciSiglaUF);
        alertaSe(!ValidarUF(ide.UFIni), "#028", "UFIni", ciSiglaUF);
        campo(fcTexto, "#029", "UFFim", 2, 2, 1, ide.UFFim, ciSiglaUF);
        alertaSe(!ValidarUF(ide.UFFim), "#029", "UFFim", ciSiglaUF);
    }

    if (cte || simp) {
        campo(fcTexto, "#034", "retira", 1, 1, 1, retiraToStr(ide.retira), QStringLiteral("Recebedor retira na Filial?"));
        campo(fcTexto, "#035", "xDetRetira", 1, 160, 0, ide.xDetRetira, QStringLiteral("Detalhes da Retirada"));
    }
    if (!v200 && (cte || gtve))
        campo(fcTexto, "#036", "indIEToma", 1, 1, 1, indIEDestToStr(ide.indIEToma),
              QStringLiteral("Indicador de I.E. do tomador"));
    if (gtve) {
        campo(fcTexto, "#037", "dhSaidaOrig", 25, 25, 1, DataHoraComFuso(ide.dhSaidaOrig),
              QStringLiteral("Data de emissão"));
        campo(fcTexto, "#038", "dhChegadaDest", 25, 25, 1, DataHoraComFuso(ide.dhChegadaDest),
              QStringLiteral("Data de emissão"));
    }
    // Both taker forms are requested; each returns null when it does not apply, based on toma4's
    // fields.
    if (cte || gtve) {
        e->AppendChild(GerarToma3());
        e->AppendChild(GerarToma4());
    }
    if (os)
        for (TRURoXmlNodePtr &percurso : GerarInfPercurso())
            e->AppendChild(std::move(percurso));

    // Both contingency fields are required whenever this emission type is chosen.
    if (tpEmis == QLatin1StringView("5")) {
        const QString descricao = QStringLiteral("Data e Hora da entrada em contingência");
        if (v200)
            campo(fcDataHora, "#057", "dhCont", 19, 19, 1, ide.dhCont, descricao);
        else
            campo(fcTexto, "#057", "dhCont", 25, 25, 1, DataHoraComFuso(ide.dhCont), descricao);
        campo(fcTexto, "#058", "xJust", 15, 256, 1, ide.xJust, QStringLiteral("Justificativa da entrada em contingência"));
    }
    e->AppendChild(GerarGCompraGov());
    return e;
}

// Depends on the declaration order of TtpServ: each model owns a contiguous range of the enum. Any
// model outside the four cases returns false, so tpServ then always raises an alert.
bool TCTeXmlWriter::servicoDoModelo(TtpServ servico) const
{
    // Each document has its own kinds of service: cargo, the simplified
    // CT-e's three, passengers and values, the GTV-e's one.
    switch (ModeloDF) {
    case moCTe: return servico <= tsMultimodal;
    case moCTeSimp: return servico <= tsRedespacho;
    case moCTeOS: return servico >= tsTranspPessoas && servico <= tsExcessoBagagem;
    case moGTVe: return servico == tsGTV;
    }
    return false;
}

// Returns null once toma4 has a non-blank name, so that name is what selects the third-party taker
// form instead of this one. The element's name depends on version and model: "toma03" in 2.00,
// otherwise "toma" for a GTV-e and "toma3" for the rest.
TRURoXmlNodePtr TCTeXmlWriter::GerarToma3()
{
    if (!kv::aparar(CTe->ide.toma4.xNome).isEmpty())
        return nullptr;
    QString nome;
    if (VersaoDF == ve200)
        nome = QStringLiteral("toma03");
    else
        nome = ModeloDF == moGTVe ? QStringLiteral("toma") : QStringLiteral("toma3");
    TRURoXmlNodePtr e = CreateElement(nome);
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#036"), QStringLiteral("toma"), 1, 1, 1,
                              tomaToStr(CTe->ide.toma3.toma), QStringLiteral("Tomador do Serviço")));
    return e;
}

// Shared by the toma4 and toma groups; ids carries the layout ids each caller uses, so only the
// numbering differs between them.
void TCTeXmlWriter::gerarTomador(TRURoXmlNode &e, const QString &CNPJCPF, const QString &IE, const QString &xNome,
                                 const QString &xFant, const QString &fone, const TEndereco &ender,
                                 const QString &email, const IdsTomador &ids, const QString &TagEndereco,
                                 const QString &ISUF)
{
    // The ids arrive as C strings and become QString for GerarCampo.
    const auto id = [](const char *texto) { return QLatin1StringView(texto).toString(); };
    // An alphanumeric CNPJ is upper case only; one typed in lower case
    // would fail its check digits.
    if (ender.cPais == 1058)
        e.AppendChild(GerarCampoCNPJCPF(id(ids.cnpj), id(ids.cpf), CNPJCPF.toUpper(), true, true));
    else
        e.AppendChild(GerarCampo(fcTexto, id(ids.cnpj), QStringLiteral("CNPJ"), 14, 14, 1,
                                 QStringLiteral("00000000000000"), QStringLiteral("CNPJ(MF)")));
    // The state for validating the IE comes from the taker's own address.
    e.AppendChild(GerarIE(IE, ender.UF));
    e.AppendChild(GerarCampo(fcTexto, id(ids.xNome), QStringLiteral("xNome"), 2, 60, 1, xNome,
                             QStringLiteral("Razão social ou Nome")));
    e.AppendChild(GerarCampo(fcTexto, id(ids.xFant), QStringLiteral("xFant"), 2, 60, 0, xFant,
                             QStringLiteral("Nome fantasia")));
    // The phone is stripped to digits before the length check, so "(11) 3333-4444" becomes ten
    // digits and fits 7 to 12.
    e.AppendChild(GerarCampo(fcTexto, id(ids.fone), QStringLiteral("fone"), 7, 12, 0, kv::somenteDigitos(fone),
                             QStringLiteral("Telefone")));
    e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#184"), QStringLiteral("ISUF"), 8, 9, 0, ISUF,
                             QStringLiteral("Inscrição na SUFRAMA")));
    conferirSuframa(QStringLiteral("#184"), QStringLiteral("ISUF"), ISUF);
    e.AppendChild(GerarEndereco(TagEndereco, ender));
    e.AppendChild(GerarCampo(fcTexto, id(ids.email), QStringLiteral("email"), 1, 60, 0, email,
                             QStringLiteral("Endereço de E-mail")));
}

// Checks only when the ConferirInscricoes option is on and the value is not blank, so an empty
// SUFRAMA field never raises an alert.
void TCTeXmlWriter::conferirSuframa(const QString &ID, const QString &TAG, const QString &Valor)
{
    if (Opcoes()->ConferirInscricoes && !kv::aparar(Valor).isEmpty() && !ValidarSUFRAMA(Valor))
        AlertaConteudoInvalido(ID, TAG, QStringLiteral("Inscrição na SUFRAMA"));
}

// Returns null when both IE and name are blank. A country code of 0 is overwritten with 1058 in
// the CTe data itself, so gerarTomador writes the taker's CNPJ or CPF and not the fourteen zeros;
// the change stays on the document after generation.
TRURoXmlNodePtr TCTeXmlWriter::GerarToma4()
{
    TToma4 &t = CTe->ide.toma4;
    if (kv::aparar(t.IE).isEmpty() && kv::aparar(t.xNome).isEmpty())
        return nullptr;
    if (t.enderToma.cPais == 0)
        t.enderToma.cPais = 1058;

    // A GTV-e names this group "tomaTerceiro"; other models name it "toma4".
    TRURoXmlNodePtr e = CreateElement(ModeloDF == moGTVe ? QStringLiteral("tomaTerceiro") : QStringLiteral("toma4"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#038"), QStringLiteral("toma"), 1, 1, 1, tomaToStr(t.toma),
                              QStringLiteral("Tomador do Serviço")));
    gerarTomador(*e, t.CNPJCPF, t.IE, t.xNome, t.xFant, t.fone, t.enderToma, t.email,
                 {"#039", "#040", "#042", "#043", "#044", "#056"});
    return e;
}

// Builds one node per route state, even beyond the limit of ten; a larger count only raises an
// occurrence alert, and the caller appends every node.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfPercurso()
{
    std::vector<TRURoXmlNodePtr> nos;
    const TinfPercursoCollection &lista = CTe->ide.infPercurso;
    for (int i = 0; i < lista.Count(); ++i) {
        TRURoXmlNodePtr e = CreateElement(QStringLiteral("infPercurso"));
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#024"), QStringLiteral("UFPer"), 2, 2, 1,
                                  lista[i]->UFPer, QStringLiteral("Sigla da UF do percurso do veículo")));
        nos.push_back(std::move(e));
    }
    if (lista.Count() > 10)
        AlertaOcorrencias(QStringLiteral("#023"), QStringLiteral("infPercurso"), QString(), QStringLiteral("10"));
    return nos;
}

// Written only when pRedutor is positive; zero or a negative reduction omits the whole group. Each
// referenced key in refDFeAnt becomes one refDFeAnt tag of 44 characters.
TRURoXmlNodePtr TCTeXmlWriter::GerarGCompraGov()
{
    const TgCompraGovReduzido &g = CTe->ide.gCompraGov;
    if (!(g.pRedutor > 0))
        return nullptr;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("gCompraGov"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("B32"), QStringLiteral("tpEnteGov"), 1, 1, 1,
                              tpEnteGovToStr(g.tpEnteGov), QStringLiteral("Tipo de Ente governamental")));
    e->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("B33"), QStringLiteral("pRedutor"), 1, 7, 1, g.pRedutor,
                              QStringLiteral("Percentual de redução de aliquota em compra governamental")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("B34"), QStringLiteral("tpOperGov"), 1, 1, 1,
                              tpOperGovToStr(g.tpOperGov), QStringLiteral("Tipo de Operação com o ente governamental")));
    for (int i = 0; i < g.refDFeAnt.Count(); ++i)
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("B35"), QStringLiteral("refDFeAnt"), 44, 44, 1,
                                  g.refDFeAnt[i]->refDFeAnt, QStringLiteral("Chave do DFe")));
    return e;
}

// The IE is written as digits only, but ValidarIE receives the raw value with its punctuation,
// checked against the issuer address's state and only when ConferirInscricoes is on.
TRURoXmlNodePtr TCTeXmlWriter::GerarEmit()
{
    const TEmit &emitente = CTe->emit_;
    const QString descricaoIE = QStringLiteral("Inscrição Estadual");
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("emit"));
    e->AppendChild(GerarCampoCNPJ(QStringLiteral("#098"), emitente.CNPJ, 1058, true));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#099"), QStringLiteral("IE"), 2, 14, 1,
                              kv::somenteDigitos(emitente.IE), descricaoIE));
    if (Opcoes()->ConferirInscricoes && !ValidarIE(emitente.IE, emitente.enderEmit.UF))
        AlertaConteudoInvalido(QStringLiteral("#099"), QStringLiteral("IE"), descricaoIE);
    // IEST exists only for a plain CT-e outside version 2.00.
    if (VersaoDF != ve200 && ModeloDF == moCTe)
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#100"), QStringLiteral("IEST"), 2, 14, 0,
                                  kv::somenteDigitos(emitente.IEST), QStringLiteral("Inscrição Estadual do Substituto tributário")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#101"), QStringLiteral("xNome"), 2, 60, 1, emitente.xNome,
                              QStringLiteral("Razão social ou Nome")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#102"), QStringLiteral("xFant"), 2, 60, 0, emitente.xFant,
                              QStringLiteral("Nome fantasia")));
    e->AppendChild(GerarEnderEmit());
    // CRT is required in 4.00 and optional in other versions; a GTV-e never writes it. ISUFEmit
    // below is written without the SUFRAMA check that takers get.
    if (ModeloDF != moGTVe)
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#103"), QStringLiteral("CRT"), 1, 1,
                                  VersaoDF == ve400 ? 1 : 0, CRTCTeToStr(emitente.CRT),
                                  QStringLiteral("Código do Regime Tributário")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#104"), QStringLiteral("ISUFEmit"), 8, 9, 0, emitente.ISUFEmit,
                              QStringLiteral("Inscrição do emitente da Suframa")));
    return e;
}

// AjustarMunicipio turns the stored code, name and state into the values written; the logradouro
// uses those adjusted outputs, never the raw fields.
TRURoXmlNodePtr TCTeXmlWriter::GerarEnderEmit()
{
    const TEnderEmit &end = CTe->emit_.enderEmit;
    int cMun = 0;
    QString xMun;
    QString uf;
    // The issuer is always Brazilian.
    AjustarMunicipio(end.cMun, end.xMun, end.UF, 1058, cMun, xMun, uf);

    TRURoXmlNodePtr e = CreateElement(QStringLiteral("enderEmit"));
    gerarLogradouro(*e, end.xLgr, end.nro, end.xCpl, end.xBairro, cMun, xMun, end.CEP, uf);
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("C15"), QStringLiteral("fone"), 7, 12, 0,
                              kv::somenteDigitos(end.fone), QStringLiteral("Telefone")));
    return e;
}

// Same blank check and country default as GerarToma4, applied to CTe->toma. The simplified CT-e
// puts its toma code and indIEToma at the start of this group, because its ide carries neither.
TRURoXmlNodePtr TCTeXmlWriter::GerarToma()
{
    TToma &t = CTe->toma;
    if (kv::aparar(t.IE).isEmpty() && kv::aparar(t.xNome).isEmpty())
        return nullptr;
    if (t.enderToma.cPais == 0)
        t.enderToma.cPais = 1058;
    const bool simp = ModeloDF == moCTeSimp;

    TRURoXmlNodePtr e = CreateElement(QStringLiteral("toma"));
    if (simp) {
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#036"), QStringLiteral("toma"), 1, 1, 1,
                                  tomaToStr(t.toma), QStringLiteral("Tomador do Serviço")));
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#037"), QStringLiteral("indIEToma"), 1, 1, 1,
                                  indIEDestToStr(t.indIEToma), QStringLiteral("Indicador de I.E. do tomador")));
    }
    // In homologation the simplified CT-e's taker name is replaced by the fixed homologation text;
    // other models and production keep t.xNome.
    const QString nome = simp && CTe->ide.tpAmb == taHomologacao ? ciNomeHomologacao : t.xNome;
    gerarTomador(*e, t.CNPJCPF, t.IE, nome, t.xFant, t.fone, t.enderToma, t.email,
                 {"#064", "#065", "#068", "#069", "#070", "#082"});
    return e;
}

} // namespace cte
