/*
 * Flattens a read TCTe into a map from path to typed value (valoresDoModelo) and flattens the
 * source XML into path and text leaves with libxml2 (folhasDoXml). valoresPerdidos then reports
 * each XML leaf that the map lacks or holds with another value. The check runs one way only: a
 * model path with no leaf in the XML is never looked at, so the writers below record every field,
 * even empty ones and groups the document lacks. The fixture helpers load the files and run the
 * reader, turning a false return into an exception.
 */
#pragma once
// What the CT-e reader tests share: the fixture documents, and an oracle
// that lays a read TCTe out as the values of its XML, path by path, so a
// test can demand that every value of a fixture reached the model.
//
// A path names each element by its local name and its position among the
// siblings of that name ("infCte[1]/infCTeNorm[1]/infDoc[1]/infNFe[2]/
// chave[1]"), an attribute with "@" ("infCte[1]/@Id"). The oracle is
// written from the layout, not from the reader: codes go through the
// writing converters, numbers and dates are compared as values.

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TCTeXmlReader.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace cteleitura {

using namespace cte;

// Fixture files sit under the source tree, in dfe/cte/tests/fixtures/leitura.
inline QString caminhoFixture(const QString &nome)
{
    return kv::test::sourceDir() + QStringLiteral("/dfe/cte/tests/fixtures/leitura/") + nome;
}

inline QString lerFixture(const QString &nome)
{
    // A file that cannot be opened gives an empty QString, not an error, so a missing fixture
    // reaches the test as empty text.
    QFile arquivo(caminhoFixture(nome));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(arquivo.readAll());
}

// The schema-valid documents of layout 4.00, one per kind and modal.
inline const QStringList &fixturesValidas()
{
    // Built once on the first call and shared afterwards: eleven file names.
    static const QStringList nomes = {
        QStringLiteral("cte-normal-rodoviario.xml"), QStringLiteral("cte-aereo.xml"),
        QStringLiteral("cte-aquaviario.xml"),        QStringLiteral("cte-ferroviario.xml"),
        QStringLiteral("cte-dutoviario.xml"),        QStringLiteral("cte-multimodal.xml"),
        QStringLiteral("cte-complemento.xml"),       QStringLiteral("cteos-rodoviario.xml"),
        QStringLiteral("cteos-valores.xml"),         QStringLiteral("gtve.xml"),
        QStringLiteral("ctesimp.xml")};
    return nomes;
}

// Reads the text into `c`; the reader's exceptions pass through.
inline void lerEm(TCTe &c, const QString &xml)
{
    // The reader fills c, which must outlive it. A false LerXml is turned into a BaseException, so
    // callers handle both ways of failing as an exception.
    TCTeXmlReader leitor(&c);
    leitor.Arquivo = xml;
    if (!leitor.LerXml())
        throw kv::BaseException(QStringLiteral("LerXml devolveu false"));
}

inline std::unique_ptr<TCTe> lerCTe(const QString &xml)
{
    // Same as lerEm, but into a new model on the heap that the caller owns.
    auto c = std::make_unique<TCTe>();
    lerEm(*c, xml);
    return c;
}

// ---------------------------------------------------------------- the model as XML values

enum class Tipo { Texto, Numero, Data, DataHora, Hora };

// A value as the model holds it. The type chooses how mesmoValor compares it with the XML text.
struct Valor
{
    // Text by default, which compares by exact string.
    Tipo tipo = Tipo::Texto;
    QString texto;
};

class ValoresModelo
{
public:
    // Keyed by path. Writing the same path twice keeps only the last value.
    std::map<QString, Valor> valores;

    void texto(const QString &caminho, const QString &v) { valores[caminho] = {Tipo::Texto, v}; }
    void numero(const QString &caminho, double v)
    {
        // Seventeen significant digits, so the text turns back into the same double. For example,
        // 0.1 becomes "0.10000000000000001".
        valores[caminho] = {Tipo::Numero, QString::number(v, 'g', 17)};
    }
    void numero(const QString &caminho, const kv::DecimalFixo &v)
    {
        // Fixed decimals are turned to text by paraTexto(4). They are compared as numbers, so
        // trailing zeros in the XML do not matter.
        valores[caminho] = {Tipo::Numero, v.paraTexto(4)};
    }
    void data(const QString &caminho, const QDateTime &v)
    {
        // An invalid date is stored as empty text. It then matches only an XML element with no
        // text.
        valores[caminho] = {Tipo::Data, v.isValid() ? v.toString(QStringLiteral("yyyy-MM-dd")) : QString()};
    }
    void dataHora(const QString &caminho, const QDateTime &v)
    {
        // Stored without a zone offset. mesmoValor compares it as a prefix of the XML value, and
        // never matches when it is empty.
        valores[caminho] = {Tipo::DataHora, v.isValid() ? v.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString()};
    }
    void hora(const QString &caminho, const QDateTime &v)
    {
        // Time of day only, compared by exact string.
        valores[caminho] = {Tipo::Hora, v.isValid() ? v.toString(QStringLiteral("HH:mm:ss")) : QString()};
    }
    // A party's document under the tag its length chooses.
    void documento(const QString &base, const QString &v)
    {
        // Eleven characters go under CPF and any other length under CNPJ, including an empty
        // value. For example, "11444777000161" (14 characters) goes under "CNPJ[1]".
        texto(base + (v.size() == 11 ? QStringLiteral("CPF[1]") : QStringLiteral("CNPJ[1]")), v);
    }
};

inline QString el(const QString &base, const char *nome, int i = 1)
{
    // Appends the name and its 1-based position among siblings of that name. For example,
    // el("infCte[1]/", "ide") gives "infCte[1]/ide[1]".
    return base + QLatin1StringView(nome) + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
}

inline QString gr(const QString &base, const char *nome, int i = 1)
{
    // Like el, with a trailing '/' so the result can be the base of the next call. For example,
    // gr("infCte[1]/", "ide") gives "infCte[1]/ide[1]/".
    return el(base, nome, i) + QLatin1Char('/');
}

// Every address group: the street part, then the country or the telephone.
template <typename Endereco>
void mEndereco(ValoresModelo &m, const QString &b, const Endereco &e)
{
    // Shared by every address type. Numeric fields such as cMun and CEP are compared as numbers,
    // so a CEP written "01310100" in the XML matches 1310100.
    m.texto(el(b, "xLgr"), e.xLgr);
    m.texto(el(b, "nro"), e.nro);
    m.texto(el(b, "xCpl"), e.xCpl);
    m.texto(el(b, "xBairro"), e.xBairro);
    m.numero(el(b, "cMun"), e.cMun);
    m.texto(el(b, "xMun"), e.xMun);
    m.numero(el(b, "CEP"), e.CEP);
    m.texto(el(b, "UF"), e.UF);
    // The requires test is resolved at compile time for each address type. Types without cPais or
    // fone add no path for those fields.
    if constexpr (requires { e.cPais; }) {
        m.numero(el(b, "cPais"), e.cPais);
        m.texto(el(b, "xPais"), e.xPais);
    }
    if constexpr (requires { e.fone; })
        m.texto(el(b, "fone"), e.fone);
}

// Codes go through the writing converters, so the enum value becomes the same text the XML holds.
inline void mIde(ValoresModelo &m, const QString &b, const TIde &i)
{
    m.numero(el(b, "cUF"), i.cUF);
    m.numero(el(b, "cCT"), i.cCT);
    m.numero(el(b, "CFOP"), i.CFOP);
    m.texto(el(b, "natOp"), i.natOp);
    m.numero(el(b, "mod"), i.mod);
    m.numero(el(b, "serie"), i.serie);
    m.numero(el(b, "nCT"), i.nCT);
    m.dataHora(el(b, "dhEmi"), i.dhEmi);
    m.texto(el(b, "tpImp"), TipoImpressaoToStr(i.tpImp));
    m.texto(el(b, "tpEmis"), dfTpEmisToStr(i.tpEmis));
    m.numero(el(b, "cDV"), i.cDV);
    m.texto(el(b, "tpAmb"), TipoAmbienteToStr(i.tpAmb));
    m.texto(el(b, "tpCTe"), tpCTeToStr(i.tpCTe));
    m.texto(el(b, "procEmi"), ProcessoEmissaoToStr(i.procEmi));
    m.texto(el(b, "verProc"), i.verProc);
    m.texto(el(b, "indGlobalizado"), IndicadorToStr(i.indGlobalizado));
    m.texto(el(b, "refCTE"), i.refCTE);
    m.numero(el(b, "cMunEnv"), i.cMunEnv);
    m.texto(el(b, "xMunEnv"), i.xMunEnv);
    m.texto(el(b, "UFEnv"), i.UFEnv);
    m.texto(el(b, "modal"), ModalToStr(i.modal));
    m.texto(el(b, "tpServ"), tpServToStr(i.tpServ));
    m.numero(el(b, "cMunIni"), i.cMunIni);
    m.texto(el(b, "xMunIni"), i.xMunIni);
    m.texto(el(b, "UFIni"), i.UFIni);
    m.numero(el(b, "cMunFim"), i.cMunFim);
    m.texto(el(b, "xMunFim"), i.xMunFim);
    m.texto(el(b, "UFFim"), i.UFFim);
    m.texto(el(b, "retira"), retiraToStr(i.retira));
    m.texto(el(b, "xDetRetira"), i.xDetRetira);
    m.texto(el(b, "indIEToma"), indIEDestToStr(i.indIEToma));
    m.dataHora(el(b, "dhSaidaOrig"), i.dhSaidaOrig);
    m.dataHora(el(b, "dhChegadaDest"), i.dhChegadaDest);
    m.dataHora(el(b, "dhCont"), i.dhCont);
    m.texto(el(b, "xJust"), i.xJust);
    // The same toma3 value is recorded under each of the three group names, so the path the
    // document uses is always present.
    for (const char *nome : {"toma3", "toma03", "toma"})
        m.texto(el(gr(b, nome), "toma"), tomaToStr(i.toma3.toma));
    // Likewise for the third-party tomador, under both group names and with its full address.
    for (const char *nome : {"toma4", "tomaTerceiro"}) {
        const QString t = gr(b, nome);
        m.texto(el(t, "toma"), tomaToStr(i.toma4.toma));
        m.documento(t, i.toma4.CNPJCPF);
        m.texto(el(t, "IE"), i.toma4.IE);
        m.texto(el(t, "xNome"), i.toma4.xNome);
        m.texto(el(t, "xFant"), i.toma4.xFant);
        m.texto(el(t, "fone"), i.toma4.fone);
        m.texto(el(t, "email"), i.toma4.email);
        mEndereco(m, gr(t, "enderToma"), i.toma4.enderToma);
    }
    // One UFPer per route state, at positions 1, 2, … in the list's order.
    for (int k = 0; k < i.infPercurso.Count(); ++k)
        m.texto(el(gr(b, "infPercurso", k + 1), "UFPer"), i.infPercurso[k]->UFPer);
    // The government purchase group is recorded even when empty. A document without it has no
    // leaves there to check.
    const QString g = gr(b, "gCompraGov");
    m.texto(el(g, "tpEnteGov"), tpEnteGovToStr(i.gCompraGov.tpEnteGov));
    m.numero(el(g, "pRedutor"), i.gCompraGov.pRedutor);
    m.texto(el(g, "tpOperGov"), tpOperGovToStr(i.gCompraGov.tpOperGov));
    for (int k = 0; k < i.gCompraGov.refDFeAnt.Count(); ++k)
        m.texto(el(g, "refDFeAnt", k + 1), i.gCompraGov.refDFeAnt[k]->refDFeAnt);
}

inline void mObs(ValoresModelo &m, const QString &b, const char *nome, const TObsContCollection &lista)
{
    // xCampo is an attribute of each ObsCont or ObsFisco element. folhasDe records it as
    // "…/ObsCont[2]/@xCampo", and because o ends in '/', the path here takes the same form.
    for (int k = 0; k < lista.Count(); ++k) {
        const QString o = gr(b, nome, k + 1);
        m.texto(o + QStringLiteral("@xCampo"), lista[k]->xCampo);
        m.texto(el(o, "xTexto"), lista[k]->xTexto);
    }
}

// The complementary group: characteristics, flow, delivery forecast and observations.
inline void mCompl(ValoresModelo &m, const QString &b, const TCompl &c)
{
    m.texto(el(b, "xCaracAd"), c.xCaracAd);
    m.texto(el(b, "xCaracSer"), c.xCaracSer);
    m.texto(el(b, "xEmi"), c.xEmi);
    m.texto(el(b, "origCalc"), c.origCalc);
    m.texto(el(b, "destCalc"), c.destCalc);
    m.texto(el(b, "xObs"), c.xObs);
    const QString f = gr(b, "fluxo");
    m.texto(el(f, "xOrig"), c.fluxo.xOrig);
    m.texto(el(f, "xDest"), c.fluxo.xDest);
    m.texto(el(f, "xRota"), c.fluxo.xRota);
    // Each waypoint becomes "fluxo[1]/pass[k]/xPass[1]".
    for (int k = 0; k < c.fluxo.pass.Count(); ++k)
        m.texto(el(gr(f, "pass", k + 1), "xPass"), c.fluxo.pass[k]->xPass);
    const QString e = gr(b, "Entrega");
    const TEntrega &n = c.Entrega;
    // Every delivery option is recorded. A document carries only some of them, and only those are
    // looked up.
    m.texto(el(gr(e, "semData"), "tpPer"), tpPerToStr(n.semData.tpPer));
    m.texto(el(gr(e, "comData"), "tpPer"), tpPerToStr(n.comData.tpPer));
    m.data(el(gr(e, "comData"), "dProg"), n.comData.dProg);
    m.texto(el(gr(e, "noPeriodo"), "tpPer"), tpPerToStr(n.noPeriodo.tpPer));
    m.data(el(gr(e, "noPeriodo"), "dIni"), n.noPeriodo.dIni);
    m.data(el(gr(e, "noPeriodo"), "dFim"), n.noPeriodo.dFim);
    m.texto(el(gr(e, "semHora"), "tpHor"), tpHorToStr(n.semHora.tpHor));
    m.texto(el(gr(e, "comHora"), "tpHor"), tpHorToStr(n.comHora.tpHor));
    m.hora(el(gr(e, "comHora"), "hProg"), n.comHora.hProg);
    m.texto(el(gr(e, "noInter"), "tpHor"), tpHorToStr(n.noInter.tpHor));
    m.hora(el(gr(e, "noInter"), "hIni"), n.noInter.hIni);
    m.hora(el(gr(e, "noInter"), "hFim"), n.noInter.hFim);
    mObs(m, b, "ObsCont", c.ObsCont);
    mObs(m, b, "ObsFisco", c.ObsFisco);
}

// The six parties, each with its document, contact details and address group.
inline void mPartes(ValoresModelo &m, const QString &b, const TCTe &c)
{
    const QString e = gr(b, "emit");
    // The issuer's CNPJ field also goes through documento, so an 11-character value would be
    // looked up under CPF.
    m.documento(e, c.emit_.CNPJ);
    m.texto(el(e, "IE"), c.emit_.IE);
    m.texto(el(e, "IEST"), c.emit_.IEST);
    m.texto(el(e, "xNome"), c.emit_.xNome);
    m.texto(el(e, "xFant"), c.emit_.xFant);
    m.texto(el(e, "CRT"), CRTCTeToStr(c.emit_.CRT));
    m.texto(el(e, "ISUFEmit"), c.emit_.ISUFEmit);
    mEndereco(m, gr(e, "enderEmit"), c.emit_.enderEmit);

    const QString r = gr(b, "rem");
    m.documento(r, c.rem.CNPJCPF);
    m.texto(el(r, "IE"), c.rem.IE);
    m.texto(el(r, "xNome"), c.rem.xNome);
    m.texto(el(r, "xFant"), c.rem.xFant);
    m.texto(el(r, "fone"), c.rem.fone);
    m.texto(el(r, "email"), c.rem.email);
    mEndereco(m, gr(r, "enderReme"), c.rem.enderReme);

    const QString x = gr(b, "exped");
    m.documento(x, c.exped.CNPJCPF);
    m.texto(el(x, "IE"), c.exped.IE);
    m.texto(el(x, "xNome"), c.exped.xNome);
    m.texto(el(x, "fone"), c.exped.fone);
    m.texto(el(x, "email"), c.exped.email);
    mEndereco(m, gr(x, "enderExped"), c.exped.enderExped);

    const QString rc = gr(b, "receb");
    m.documento(rc, c.receb.CNPJCPF);
    m.texto(el(rc, "IE"), c.receb.IE);
    m.texto(el(rc, "xNome"), c.receb.xNome);
    m.texto(el(rc, "fone"), c.receb.fone);
    m.texto(el(rc, "email"), c.receb.email);
    mEndereco(m, gr(rc, "enderReceb"), c.receb.enderReceb);

    const QString d = gr(b, "dest");
    m.documento(d, c.dest.CNPJCPF);
    m.texto(el(d, "IE"), c.dest.IE);
    m.texto(el(d, "xNome"), c.dest.xNome);
    m.texto(el(d, "fone"), c.dest.fone);
    m.texto(el(d, "ISUF"), c.dest.ISUF);
    m.texto(el(d, "email"), c.dest.email);
    mEndereco(m, gr(d, "enderDest"), c.dest.enderDest);

    const QString t = gr(b, "toma");
    m.documento(t, c.toma.CNPJCPF);
    m.texto(el(t, "IE"), c.toma.IE);
    m.texto(el(t, "xNome"), c.toma.xNome);
    m.texto(el(t, "xFant"), c.toma.xFant);
    m.texto(el(t, "fone"), c.toma.fone);
    m.texto(el(t, "email"), c.toma.email);
    m.texto(el(t, "toma"), tomaToStr(c.toma.toma));
    m.texto(el(t, "indIEToma"), indIEDestToStr(c.toma.indIEToma));
    mEndereco(m, gr(t, "enderToma"), c.toma.enderToma);
}

// Each component's name and value, at 1-based positions under the given base.
inline void mComp(ValoresModelo &m, const QString &b, const TCompCollection &lista)
{
    for (int k = 0; k < lista.Count(); ++k) {
        const QString p = gr(b, "Comp", k + 1);
        m.texto(el(p, "xNome"), lista[k]->xNome);
        m.numero(el(p, "vComp"), lista[k]->vComp);
    }
}

// Fits any ICMS form type with vICMSDeson and cBenef, and adds those two values under that form's
// group.
template <typename Forma>
void mDesonerado(ValoresModelo &m, const QString &b, const Forma &f)
{
    m.numero(el(b, "vICMSDeson"), f.vICMSDeson);
    m.texto(el(b, "cBenef"), f.cBenef);
}

// IBS/CBS group: the codes, then the three levels of the tax, the regular-taxation group, the
// government-purchase group and the credit reversal.
inline void mIBSCBS(ValoresModelo &m, const QString &b, const TIBSCBS &t)
{
    m.texto(el(b, "CST"), CSTIBSCBSToStr(t.CST));
    m.texto(el(b, "cClassTrib"), t.cClassTrib);
    m.texto(el(b, "indDoacao"), IndicadorExToStr(t.indDoacao));
    const QString g = gr(b, "gIBSCBS");
    const TgIBSCBS &i = t.gIBSCBS;
    m.numero(el(g, "vBC"), i.vBC);
    m.numero(el(g, "vIBS"), i.vIBS);
    // The deferral, return and reduction subgroups have the same shape under each of gIBSUF,
    // gIBSMun and gCBS. The lambda writes them below whichever base it is given.
    const auto grupos = [&m](const QString &p, const TgDif &dif, const TgDevTrib &dev, const TgRed &red) {
        m.numero(el(gr(p, "gDif"), "pDif"), dif.pDif);
        m.numero(el(gr(p, "gDif"), "vDif"), dif.vDif);
        m.numero(el(gr(p, "gDevTrib"), "pDevTrib"), dev.pDevTrib);
        m.numero(el(gr(p, "gDevTrib"), "vDevTrib"), dev.vDevTrib);
        m.numero(el(gr(p, "gRed"), "pRedAliq"), red.pRedAliq);
        m.numero(el(gr(p, "gRed"), "pAliqEfet"), red.pAliqEfet);
    };
    const QString uf = gr(g, "gIBSUF");
    m.numero(el(uf, "pIBSUF"), i.gIBSUF.pIBSUF);
    m.numero(el(uf, "vIBSUF"), i.gIBSUF.vIBSUF);
    grupos(uf, i.gIBSUF.gDif, i.gIBSUF.gDevTrib, i.gIBSUF.gRed);
    const QString mun = gr(g, "gIBSMun");
    m.numero(el(mun, "pIBSMun"), i.gIBSMun.pIBSMun);
    m.numero(el(mun, "vIBSMun"), i.gIBSMun.vIBSMun);
    grupos(mun, i.gIBSMun.gDif, i.gIBSMun.gDevTrib, i.gIBSMun.gRed);
    const QString cbs = gr(g, "gCBS");
    m.numero(el(cbs, "pCBS"), i.gCBS.pCBS);
    m.numero(el(cbs, "vCBS"), i.gCBS.vCBS);
    grupos(cbs, i.gCBS.gDif, i.gCBS.gDevTrib, i.gCBS.gRed);
    // The free-trade-zone group sits inside gCBS, not beside it.
    const QString zfm = gr(cbs, "gALCZFMCBS");
    m.texto(el(zfm, "tpALCZFMCBS"), tpALCZFMCBSToStr(i.gCBS.gALCZFMCBS.tpALCZFMCBS));
    m.texto(el(zfm, "nProcSuframa"), i.gCBS.gALCZFMCBS.nProcSuframa);
    m.numero(el(zfm, "pAliqEfetRegCBS"), i.gCBS.gALCZFMCBS.pAliqEfetRegCBS);
    m.numero(el(zfm, "vTribRegCBS"), i.gCBS.gALCZFMCBS.vTribRegCBS);
    const QString reg = gr(g, "gTribRegular");
    const TgTribRegular &r = i.gTribRegular;
    m.texto(el(reg, "CSTReg"), CSTIBSCBSToStr(r.CSTReg));
    m.texto(el(reg, "cClassTribReg"), r.cClassTribReg);
    m.numero(el(reg, "pAliqEfetRegIBSUF"), r.pAliqEfetRegIBSUF);
    m.numero(el(reg, "vTribRegIBSUF"), r.vTribRegIBSUF);
    m.numero(el(reg, "pAliqEfetRegIBSMun"), r.pAliqEfetRegIBSMun);
    m.numero(el(reg, "vTribRegIBSMun"), r.vTribRegIBSMun);
    m.numero(el(reg, "pAliqEfetRegCBS"), r.pAliqEfetRegCBS);
    m.numero(el(reg, "vTribRegCBS"), r.vTribRegCBS);
    const QString gov = gr(g, "gTribCompraGov");
    const TgTribCompraGov &v = i.gTribCompraGov;
    m.numero(el(gov, "pAliqIBSUF"), v.pAliqIBSUF);
    m.numero(el(gov, "vTribIBSUF"), v.vTribIBSUF);
    m.numero(el(gov, "pAliqIBSMun"), v.pAliqIBSMun);
    m.numero(el(gov, "vTribIBSMun"), v.vTribIBSMun);
    m.numero(el(gov, "pAliqCBS"), v.pAliqCBS);
    m.numero(el(gov, "vTribCBS"), v.vTribCBS);
    const QString est = gr(b, "gEstornoCred");
    m.numero(el(est, "vIBSEstCred"), t.gEstornoCred.vIBSEstCred);
    m.numero(el(est, "vCBSEstCred"), t.gEstornoCred.vCBSEstCred);
}

// Every ICMS form is recorded, though a document holds one. Each form's CST goes through the same
// converter.
inline void mImp(ValoresModelo &m, const QString &b, const TImp &imp)
{
    const QString i = gr(b, "ICMS");
    const TICMS &c = imp.ICMS;
    QString f = gr(i, "ICMS00");
    m.texto(el(f, "CST"), CSTIcmsToStr(c.ICMS00.CST));
    m.numero(el(f, "vBC"), c.ICMS00.vBC);
    m.numero(el(f, "pICMS"), c.ICMS00.pICMS);
    m.numero(el(f, "vICMS"), c.ICMS00.vICMS);
    f = gr(i, "ICMS20");
    m.texto(el(f, "CST"), CSTIcmsToStr(c.ICMS20.CST));
    m.numero(el(f, "pRedBC"), c.ICMS20.pRedBC);
    m.numero(el(f, "vBC"), c.ICMS20.vBC);
    m.numero(el(f, "pICMS"), c.ICMS20.pICMS);
    m.numero(el(f, "vICMS"), c.ICMS20.vICMS);
    mDesonerado(m, f, c.ICMS20);
    f = gr(i, "ICMS45");
    m.texto(el(f, "CST"), CSTIcmsToStr(c.ICMS45.CST));
    mDesonerado(m, f, c.ICMS45);
    f = gr(i, "ICMS60");
    m.texto(el(f, "CST"), CSTIcmsToStr(c.ICMS60.CST));
    m.numero(el(f, "vBCSTRet"), c.ICMS60.vBCSTRet);
    m.numero(el(f, "vICMSSTRet"), c.ICMS60.vICMSSTRet);
    m.numero(el(f, "pICMSSTRet"), c.ICMS60.pICMSSTRet);
    m.numero(el(f, "vCred"), c.ICMS60.vCred);
    mDesonerado(m, f, c.ICMS60);
    f = gr(i, "ICMS90");
    m.texto(el(f, "CST"), CSTIcmsToStr(c.ICMS90.CST));
    m.numero(el(f, "pRedBC"), c.ICMS90.pRedBC);
    m.numero(el(f, "vBC"), c.ICMS90.vBC);
    m.numero(el(f, "pICMS"), c.ICMS90.pICMS);
    m.numero(el(f, "vICMS"), c.ICMS90.vICMS);
    m.numero(el(f, "vCred"), c.ICMS90.vCred);
    mDesonerado(m, f, c.ICMS90);
    f = gr(i, "ICMSOutraUF");
    m.texto(el(f, "CST"), CSTIcmsToStr(c.ICMSOutraUF.CST));
    m.numero(el(f, "pRedBCOutraUF"), c.ICMSOutraUF.pRedBCOutraUF);
    m.numero(el(f, "vBCOutraUF"), c.ICMSOutraUF.vBCOutraUF);
    m.numero(el(f, "pICMSOutraUF"), c.ICMSOutraUF.pICMSOutraUF);
    m.numero(el(f, "vICMSOutraUF"), c.ICMSOutraUF.vICMSOutraUF);
    mDesonerado(m, f, c.ICMSOutraUF);
    f = gr(i, "ICMSSN");
    m.texto(el(f, "CST"), CSTIcmsToStr(c.ICMSSN.CST));
    m.numero(el(f, "indSN"), c.ICMSSN.indSN);

    // Totals, the end-state share, federal taxes and IBS/CBS follow the ICMS group under the same
    // imp base.
    m.numero(el(b, "vTotTrib"), imp.vTotTrib);
    m.texto(el(b, "infAdFisco"), imp.infAdFisco);
    const QString u = gr(b, "ICMSUFFim");
    const TICMSUFFim &fim = imp.ICMSUFFim;
    m.numero(el(u, "vBCUFFim"), fim.vBCUFFim);
    m.numero(el(u, "pFCPUFFim"), fim.pFCPUFFim);
    m.numero(el(u, "pICMSUFFim"), fim.pICMSUFFim);
    m.numero(el(u, "pICMSInter"), fim.pICMSInter);
    m.numero(el(u, "vFCPUFFim"), fim.vFCPUFFim);
    m.numero(el(u, "vICMSUFFim"), fim.vICMSUFFim);
    m.numero(el(u, "vICMSUFIni"), fim.vICMSUFIni);
    const QString fed = gr(b, "infTribFed");
    m.numero(el(fed, "vPIS"), imp.infTribFed.vPIS);
    m.numero(el(fed, "vCOFINS"), imp.infTribFed.vCOFINS);
    m.numero(el(fed, "vIR"), imp.infTribFed.vIR);
    m.numero(el(fed, "vINSS"), imp.infTribFed.vINSS);
    m.numero(el(fed, "vCSLL"), imp.infTribFed.vCSLL);
    mIBSCBS(m, gr(b, "IBSCBS"), imp.IBSCBS);
    m.numero(el(b, "vTotDFe"), imp.vTotDFe);
}

// Cargo units appear both inside each transport unit and directly under the document. The lambda
// serves both, and positions restart at 1 inside each parent.
inline void mUnidades(ValoresModelo &m, const QString &b, const TinfUnidTranspCollection &transp,
                      const TinfUnidCargaCollection &carga)
{
    const auto unidCarga = [&m](const QString &base, const TinfUnidCargaCollection &lista) {
        for (int k = 0; k < lista.Count(); ++k) {
            const QString u = gr(base, "infUnidCarga", k + 1);
            m.texto(el(u, "tpUnidCarga"), UnidCargaToStr(lista[k]->tpUnidCarga));
            m.texto(el(u, "idUnidCarga"), lista[k]->idUnidCarga);
            m.numero(el(u, "qtdRat"), lista[k]->qtdRat);
            for (int l = 0; l < lista[k]->lacUnidCarga.Count(); ++l)
                m.texto(el(gr(u, "lacUnidCarga", l + 1), "nLacre"), lista[k]->lacUnidCarga[l]->nLacre);
        }
    };
    for (int k = 0; k < transp.Count(); ++k) {
        const QString t = gr(b, "infUnidTransp", k + 1);
        m.texto(el(t, "tpUnidTransp"), UnidTranspToStr(transp[k]->tpUnidTransp));
        m.texto(el(t, "idUnidTransp"), transp[k]->idUnidTransp);
        m.numero(el(t, "qtdRat"), transp[k]->qtdRat);
        for (int l = 0; l < transp[k]->lacUnidTransp.Count(); ++l)
            m.texto(el(gr(t, "lacUnidTransp", l + 1), "nLacre"), transp[k]->lacUnidTransp[l]->nLacre);
        unidCarga(t, transp[k]->infUnidCarga);
    }
    // The document's own cargo units, beside its transport units.
    unidCarga(b, carga);
}

inline void mInfNFe(ValoresModelo &m, const QString &b, const TInfNFeCollection &lista)
{
    // Each key is recorded under both chave and chNFe, so either element name finds it.
    for (int k = 0; k < lista.Count(); ++k) {
        const QString n = gr(b, "infNFe", k + 1);
        m.texto(el(n, "chave"), lista[k]->chave);
        m.texto(el(n, "chNFe"), lista[k]->chave);
        m.texto(el(n, "PIN"), lista[k]->PIN);
        m.data(el(n, "dPrev"), lista[k]->dPrev);
        // Transport and cargo units nested in each NF-e.
        mUnidades(m, n, lista[k]->infUnidTransp, lista[k]->infUnidCarga);
    }
}

inline void mCarga(ValoresModelo &m, const QString &b, const TInfCarga &c)
{
    // The same writer serves infCTeNorm's infCarga and the simplified document's infCarga, at
    // different bases.
    m.numero(el(b, "vCarga"), c.vCarga);
    m.texto(el(b, "proPred"), c.proPred);
    m.texto(el(b, "xOutCat"), c.xOutCat);
    m.numero(el(b, "vCargaAverb"), c.vCargaAverb);
    // Each quantity's unit code goes through UnidMedToStr.
    for (int k = 0; k < c.infQ.Count(); ++k) {
        const QString q = gr(b, "infQ", k + 1);
        m.texto(el(q, "cUnid"), UnidMedToStr(c.infQ[k]->cUnid));
        m.texto(el(q, "tpMed"), c.infQ[k]->tpMed);
        m.numero(el(q, "qCarga"), c.infQ[k]->qCarga);
    }
}

inline void mCobr(ValoresModelo &m, const QString &b, const TCobr &c)
{
    // One invoice group, then the instalments at 1-based positions.
    const QString f = gr(b, "fat");
    m.texto(el(f, "nFat"), c.fat.nFat);
    m.numero(el(f, "vOrig"), c.fat.vOrig);
    m.numero(el(f, "vDesc"), c.fat.vDesc);
    m.numero(el(f, "vLiq"), c.fat.vLiq);
    for (int k = 0; k < c.dup.Count(); ++k) {
        const QString d = gr(b, "dup", k + 1);
        m.texto(el(d, "nDup"), c.dup[k]->nDup);
        m.data(el(d, "dVenc"), c.dup[k]->dVenc);
        m.numero(el(d, "vDup"), c.dup[k]->vDup);
    }
}

// Replacement data, with the tomador's references whether or not it is an ICMS taxpayer. The
// referenced paper invoice's document goes through documento.
inline void mInfCteSub(ValoresModelo &m, const QString &b, const TInfCteSub &s)
{
    m.texto(el(b, "chCte"), s.chCte);
    m.texto(el(b, "refCteAnu"), s.refCteAnu);
    m.texto(el(b, "indAlteraToma"), IndicadorToStr(s.indAlteraToma));
    const QString t = gr(b, "tomaICMS");
    m.texto(el(t, "refNFe"), s.tomaICMS.refNFe);
    m.texto(el(t, "refCte"), s.tomaICMS.refCte);
    const QString r = gr(t, "refNF");
    m.documento(r, s.tomaICMS.refNF.CNPJCPF);
    m.texto(el(r, "mod"), s.tomaICMS.refNF.mod);
    m.numero(el(r, "serie"), s.tomaICMS.refNF.serie);
    m.numero(el(r, "subserie"), s.tomaICMS.refNF.subserie);
    m.numero(el(r, "nro"), s.tomaICMS.refNF.nro);
    m.numero(el(r, "valor"), s.tomaICMS.refNF.valor);
    m.data(el(r, "dEmi"), s.tomaICMS.refNF.dEmi);
    m.texto(el(gr(b, "tomaNaoICMS"), "refCteAnu"), s.tomaNaoICMS.refCteAnu);
}

// The road modal: its fixed fields, then its repeated groups of orders, toll tickets, vehicles,
// seals and drivers.
inline void mRodo(ValoresModelo &m, const QString &b, const TRodo &r)
{
    m.texto(el(b, "RNTRC"), r.RNTRC);
    m.data(el(b, "dPrev"), r.dPrev);
    m.texto(el(b, "lota"), lotaToStr(r.lota));
    m.texto(el(b, "CIOT"), r.CIOT);
    for (int k = 0; k < r.occ.Count(); ++k) {
        const QString o = gr(b, "occ", k + 1);
        const TOccCollectionItem &occ = *r.occ[k];
        m.texto(el(o, "serie"), occ.serie);
        m.numero(el(o, "nOcc"), occ.nOcc);
        m.data(el(o, "dEmi"), occ.dEmi);
        const QString e = gr(o, "emiOcc");
        // The order issuer's CNPJ is plain text here, not through documento, so it is always
        // looked up under CNPJ.
        m.texto(el(e, "CNPJ"), occ.emiOcc.CNPJ);
        m.texto(el(e, "cInt"), occ.emiOcc.cInt);
        m.texto(el(e, "IE"), occ.emiOcc.IE);
        m.texto(el(e, "UF"), occ.emiOcc.UF);
        m.texto(el(e, "fone"), occ.emiOcc.fone);
    }
    for (int k = 0; k < r.valePed.Count(); ++k) {
        const QString v = gr(b, "valePed", k + 1);
        m.texto(el(v, "CNPJForn"), r.valePed[k]->CNPJForn);
        m.texto(el(v, "nCompra"), r.valePed[k]->nCompra);
        m.texto(el(v, "CNPJPg"), r.valePed[k]->CNPJPg);
        m.numero(el(v, "vValePed"), r.valePed[k]->vValePed);
    }
    for (int k = 0; k < r.veic.Count(); ++k) {
        const QString v = gr(b, "veic", k + 1);
        const TVeicCollectionItem &x = *r.veic[k];
        m.texto(el(v, "cInt"), x.cInt);
        m.texto(el(v, "RENAVAM"), x.RENAVAM);
        m.texto(el(v, "placa"), x.placa);
        m.numero(el(v, "tara"), x.tara);
        m.numero(el(v, "capKG"), x.capKG);
        m.numero(el(v, "capM3"), x.capM3);
        m.texto(el(v, "tpProp"), tpPropVeicToStr(x.tpProp));
        m.texto(el(v, "tpVeic"), tpVeicToStr(x.tpVeic));
        m.texto(el(v, "tpRod"), TipoRodadoToStr(x.tpRod));
        m.texto(el(v, "tpCar"), TipoCarroceriaToStr(x.tpCar));
        m.texto(el(v, "UF"), x.UF);
        const QString p = gr(v, "prop");
        m.documento(p, x.prop.CNPJCPF);
        m.texto(el(p, "RNTRC"), x.prop.RNTRC);
        m.texto(el(p, "xNome"), x.prop.xNome);
        m.texto(el(p, "IE"), x.prop.IE);
        m.texto(el(p, "UF"), x.prop.UF);
        m.texto(el(p, "tpProp"), tpPropToStr(x.prop.tpProp));
    }
    for (int k = 0; k < r.lacRodo.Count(); ++k)
        m.texto(el(gr(b, "lacRodo", k + 1), "nLacre"), r.lacRodo[k]->nLacre);
    // Both fields of one driver share the base "moto[k]".
    for (int k = 0; k < r.moto.Count(); ++k) {
        m.texto(el(gr(b, "moto", k + 1), "xNome"), r.moto[k]->xNome);
        m.texto(el(gr(b, "moto", k + 1), "CPF"), r.moto[k]->CPF);
    }
}

// The passenger road modal has one vehicle, not a list.
inline void mRodoOS(ValoresModelo &m, const QString &b, const TRodoOS &r)
{
    m.texto(el(b, "TAF"), r.TAF);
    m.texto(el(b, "NroRegEstadual"), r.NroRegEstadual);
    const QString v = gr(b, "veic");
    m.texto(el(v, "placa"), r.veic.placa);
    m.texto(el(v, "RENAVAM"), r.veic.RENAVAM);
    m.texto(el(v, "UF"), r.veic.UF);
    const QString p = gr(v, "prop");
    m.documento(p, r.veic.prop.CNPJCPF);
    m.texto(el(p, "TAF"), r.veic.prop.TAF);
    m.texto(el(p, "NroRegEstadual"), r.veic.prop.NroRegEstadual);
    m.texto(el(p, "xNome"), r.veic.prop.xNome);
    m.texto(el(p, "IE"), r.veic.prop.IE);
    m.texto(el(p, "UF"), r.veic.prop.UF);
    m.texto(el(p, "tpProp"), tpPropToStr(r.veic.prop.tpProp));
    const QString f = gr(b, "infFretamento");
    m.texto(el(f, "tpFretamento"), tpFretamentoToStr(r.infFretamento.tpFretamento));
    m.dataHora(el(f, "dhViagem"), r.infFretamento.dhViagem);
}

// The air modal: waybill, tariff, cargo nature and dangerous goods.
inline void mAereo(ValoresModelo &m, const QString &b, const TAereo &a)
{
    m.numero(el(b, "nMinu"), a.nMinu);
    m.texto(el(b, "nOCA"), a.nOCA);
    m.data(el(b, "dPrevAereo"), a.dPrevAereo);
    m.texto(el(b, "xLAgEmi"), a.xLAgEmi);
    m.texto(el(b, "IdT"), a.IdT);
    const QString t = gr(b, "tarifa");
    m.texto(el(t, "CL"), a.tarifa.CL);
    m.texto(el(t, "cTar"), a.tarifa.cTar);
    m.numero(el(t, "vTar"), a.tarifa.vTar);
    const QString n = gr(b, "natCarga");
    m.texto(el(n, "xDime"), a.natCarga.xDime);
    m.texto(el(n, "cIMP"), a.natCarga.cIMP);
    // cInfManu repeats directly under natCarga as leaves, so the position goes on the element
    // itself.
    for (int k = 0; k < a.natCarga.cInfManu.Count(); ++k)
        m.texto(el(n, "cInfManu", k + 1), cInfManuToStr(a.natCarga.cInfManu[k]->cInfManu));
    for (int k = 0; k < a.peri.Count(); ++k) {
        const QString p = gr(b, "peri", k + 1);
        m.texto(el(p, "nONU"), a.peri[k]->nONU);
        m.texto(el(p, "qTotEmb"), a.peri[k]->qTotEmb);
        // Both values sit in an infTotAP group inside each dangerous-goods entry.
        m.texto(el(gr(p, "infTotAP"), "qTotProd"), a.peri[k]->qTotProd);
        m.texto(el(gr(p, "infTotAP"), "uniAP"), uniAPToStr(a.peri[k]->uniAP));
    }
}

// The water modal: barges by position, then each container with its seals and documents.
inline void mAquav(ValoresModelo &m, const QString &b, const TAquav &a)
{
    m.numero(el(b, "vPrest"), a.vPrest);
    m.numero(el(b, "vAFRMM"), a.vAFRMM);
    m.texto(el(b, "nBooking"), a.nBooking);
    m.texto(el(b, "nCtrl"), a.nCtrl);
    m.texto(el(b, "xNavio"), a.xNavio);
    m.texto(el(b, "nViag"), a.nViag);
    m.texto(el(b, "direc"), direcToStr(a.direc));
    m.texto(el(b, "prtEmb"), a.prtEmb);
    m.texto(el(b, "prtTrans"), a.prtTrans);
    m.texto(el(b, "prtDest"), a.prtDest);
    m.texto(el(b, "tpNav"), TipoNavegacaoToStr(a.tpNav));
    m.texto(el(b, "irin"), a.irin);
    for (int k = 0; k < a.balsa.Count(); ++k)
        m.texto(el(gr(b, "balsa", k + 1), "xBalsa"), a.balsa[k]->xBalsa);
    for (int k = 0; k < a.detCont.Count(); ++k) {
        const QString c = gr(b, "detCont", k + 1);
        const TdetContCollectionItem &cont = *a.detCont[k];
        m.texto(el(c, "nCont"), cont.nCont);
        for (int l = 0; l < cont.lacre.Count(); ++l)
            m.texto(el(gr(c, "lacre", l + 1), "nLacre"), cont.lacre[l]->nLacre);
        // A container's documents are grouped under infDoc, with NF and NF-e entries at their own
        // positions.
        const QString d = gr(c, "infDoc");
        for (int l = 0; l < cont.infDoc.infNF.Count(); ++l) {
            const QString n = gr(d, "infNF", l + 1);
            m.texto(el(n, "serie"), cont.infDoc.infNF[l]->serie);
            m.texto(el(n, "nDoc"), cont.infDoc.infNF[l]->nDoc);
            m.numero(el(n, "unidRat"), cont.infDoc.infNF[l]->unidRat);
        }
        for (int l = 0; l < cont.infDoc.infNFe.Count(); ++l) {
            const QString n = gr(d, "infNFe", l + 1);
            m.texto(el(n, "chave"), cont.infDoc.infNFe[l]->chave);
            m.numero(el(n, "unidRat"), cont.infDoc.infNFe[l]->unidRat);
        }
    }
}

// The rail modal: ferrEmi goes through the same converter as respFat.
inline void mFerrov(ValoresModelo &m, const QString &b, const TFerrov &f)
{
    m.texto(el(b, "tpTraf"), tpTrafToStr(f.tpTraf));
    m.texto(el(b, "fluxo"), f.fluxo);
    m.texto(el(b, "idTrem"), f.idTrem);
    m.numero(el(b, "vFrete"), f.vFrete);
    const QString t = gr(b, "trafMut");
    m.texto(el(t, "respFat"), respFatToStr(f.trafMut.respFat));
    m.texto(el(t, "ferrEmi"), respFatToStr(f.trafMut.ferrEmi));
    m.numero(el(t, "vFrete"), f.trafMut.vFrete);
    m.texto(el(t, "chCTeFerroOrigem"), f.trafMut.chCTeFerroOrigem);
    // Sending railways are nested inside trafMut, not directly under ferrov.
    for (int k = 0; k < f.ferroEnv.Count(); ++k) {
        const QString e = gr(t, "ferroEnv", k + 1);
        const TFerroEnvCollectionItem &x = *f.ferroEnv[k];
        m.texto(el(e, "CNPJ"), x.CNPJ);
        m.texto(el(e, "cInt"), x.cInt);
        m.texto(el(e, "IE"), x.IE);
        m.texto(el(e, "xNome"), x.xNome);
        mEndereco(m, gr(e, "enderFerro"), x.enderFerro);
    }
}

// The pipeline modal's flat fields.
inline void mDuto(ValoresModelo &m, const QString &b, const TDuto &d)
{
    m.numero(el(b, "vTar"), d.vTar);
    m.data(el(b, "dIni"), d.dIni);
    m.data(el(b, "dFim"), d.dFim);
    m.texto(el(b, "classDuto"), classDutoToStr(d.classDuto));
    m.texto(el(b, "tpContratacao"), tpContratacaoToStr(d.tpContratacao));
    m.texto(el(b, "codPontoEntrada"), d.codPontoEntrada);
    m.texto(el(b, "codPontoSaida"), d.codPontoSaida);
    m.texto(el(b, "nContrato"), d.nContrato);
}

// The insurance values are flat members of the model but nested seg and infSeg groups in the XML.
inline void mMultimodal(ValoresModelo &m, const QString &b, const TMultimodal &x)
{
    m.texto(el(b, "COTM"), x.COTM);
    m.texto(el(b, "indNegociavel"), indNegociavelToStr(x.indNegociavel));
    const QString s = gr(b, "seg");
    m.texto(el(s, "nApol"), x.nApol);
    m.texto(el(s, "nAver"), x.nAver);
    m.texto(el(gr(s, "infSeg"), "xSeg"), x.xSeg);
    m.texto(el(gr(s, "infSeg"), "CNPJ"), x.CNPJ);
}

// The normal CT-e group: referenced documents, cargo, carried documents, previous documents,
// insurance, modals, new vehicles, billing and the linked groups.
inline void mInfCTeNorm(ValoresModelo &m, const QString &b, const TInfCTeNorm &n)
{
    m.texto(el(b, "refCTeCanc"), n.refCTeCanc);
    m.texto(el(gr(b, "infServico"), "xDescServ"), n.infServico.xDescServ);
    // The service quantity sits two levels down, in infServico/infQ.
    m.numero(el(gr(gr(b, "infServico"), "infQ"), "qCarga"), n.infServico.qCarga);
    for (int k = 0; k < n.infDocRef.Count(); ++k) {
        const QString r = gr(b, "infDocRef", k + 1);
        m.texto(el(r, "nDoc"), n.infDocRef[k]->nDoc);
        m.texto(el(r, "serie"), n.infDocRef[k]->serie);
        m.texto(el(r, "subserie"), n.infDocRef[k]->subserie);
        m.data(el(r, "dEmi"), n.infDocRef[k]->dEmi);
        m.numero(el(r, "vDoc"), n.infDocRef[k]->vDoc);
        m.texto(el(r, "chBPe"), n.infDocRef[k]->chBPe);
    }
    mCarga(m, gr(b, "infCarga"), n.infCarga);

    const QString d = gr(b, "infDoc");
    // Paper invoices, each with its own transport and cargo units.
    for (int k = 0; k < n.infDoc.infNF.Count(); ++k) {
        const QString f = gr(d, "infNF", k + 1);
        const TInfNFCollectionItem &nf = *n.infDoc.infNF[k];
        m.texto(el(f, "nRoma"), nf.nRoma);
        m.texto(el(f, "nPed"), nf.nPed);
        m.texto(el(f, "mod"), ModeloNFToStr(nf.mod));
        m.texto(el(f, "serie"), nf.serie);
        m.texto(el(f, "nDoc"), nf.nDoc);
        m.data(el(f, "dEmi"), nf.dEmi);
        m.numero(el(f, "vBC"), nf.vBC);
        m.numero(el(f, "vICMS"), nf.vICMS);
        m.numero(el(f, "vBCST"), nf.vBCST);
        m.numero(el(f, "vST"), nf.vST);
        m.numero(el(f, "vProd"), nf.vProd);
        m.numero(el(f, "vNF"), nf.vNF);
        m.numero(el(f, "nCFOP"), nf.nCFOP);
        m.numero(el(f, "nPeso"), nf.nPeso);
        m.texto(el(f, "PIN"), nf.PIN);
        m.data(el(f, "dPrev"), nf.dPrev);
        mUnidades(m, f, nf.infUnidTransp, nf.infUnidCarga);
    }
    mInfNFe(m, d, n.infDoc.infNFe);
    for (int k = 0; k < n.infDoc.infOutros.Count(); ++k) {
        const QString f = gr(d, "infOutros", k + 1);
        const TInfOutrosCollectionItem &o = *n.infDoc.infOutros[k];
        m.texto(el(f, "tpDoc"), tpDocOutrosToStr(o.tpDoc));
        m.texto(el(f, "descOutros"), o.descOutros);
        m.texto(el(f, "nDoc"), o.nDoc);
        m.data(el(f, "dEmi"), o.dEmi);
        m.numero(el(f, "vDocFisc"), o.vDocFisc);
        m.data(el(f, "dPrev"), o.dPrev);
        mUnidades(m, f, o.infUnidTransp, o.infUnidCarga);
    }
    for (int k = 0; k < n.infDoc.infDCe.Count(); ++k)
        m.texto(el(gr(d, "infDCe", k + 1), "chave"), n.infDoc.infDCe[k]->chave);

    // Previous documents: each issuer holds idDocAnt groups, and each of those holds paper and
    // electronic entries. Positions are counted within each parent.
    const TEmiDocAntCollection &emitentes = n.docAnt.emiDocAnt;
    for (int k = 0; k < emitentes.Count(); ++k) {
        const QString e = gr(gr(b, "docAnt"), "emiDocAnt", k + 1);
        const TEmiDocAntCollectionItem &emi = *emitentes[k];
        m.documento(e, emi.CNPJCPF);
        m.texto(el(e, "IE"), emi.IE);
        m.texto(el(e, "UF"), emi.UF);
        m.texto(el(e, "xNome"), emi.xNome);
        for (int l = 0; l < emi.idDocAnt.Count(); ++l) {
            const QString i = gr(e, "idDocAnt", l + 1);
            const TIdDocAntCollectionItem &id = *emi.idDocAnt[l];
            for (int p = 0; p < id.idDocAntPap.Count(); ++p) {
                const QString pap = gr(i, "idDocAntPap", p + 1);
                m.texto(el(pap, "tpDoc"), tpDocAntToStr(id.idDocAntPap[p]->tpDoc));
                m.texto(el(pap, "serie"), id.idDocAntPap[p]->serie);
                m.texto(el(pap, "subser"), id.idDocAntPap[p]->subser);
                m.texto(el(pap, "nDoc"), id.idDocAntPap[p]->nDoc);
                m.data(el(pap, "dEmi"), id.idDocAntPap[p]->dEmi);
            }
            for (int p = 0; p < id.idDocAntEle.Count(); ++p) {
                // Both chCTe and chave are recorded for each electronic entry, whichever name the
                // document uses.
                m.texto(el(gr(i, "idDocAntEle", p + 1), "chCTe"), id.idDocAntEle[p]->chCTe);
                m.texto(el(gr(i, "idDocAntEle", p + 1), "chave"), id.idDocAntEle[p]->chave);
            }
        }
    }

    for (int k = 0; k < n.seg.Count(); ++k) {
        const QString s = gr(b, "seg", k + 1);
        m.texto(el(s, "respSeg"), respSegToStr(n.seg[k]->respSeg));
        m.texto(el(s, "xSeg"), n.seg[k]->xSeg);
        m.texto(el(s, "nApol"), n.seg[k]->nApol);
        m.texto(el(s, "nAver"), n.seg[k]->nAver);
        m.numero(el(s, "vCarga"), n.seg[k]->vCarga);
    }

    // All seven modal groups are recorded under infModal, though a document carries one.
    const QString modal = gr(b, "infModal");
    mRodo(m, gr(modal, "rodo"), n.rodo);
    mRodoOS(m, gr(modal, "rodoOS"), n.rodoOS);
    mAereo(m, gr(modal, "aereo"), n.aereo);
    mAquav(m, gr(modal, "aquav"), n.aquav);
    mFerrov(m, gr(modal, "ferrov"), n.ferrov);
    mDuto(m, gr(modal, "duto"), n.duto);
    mMultimodal(m, gr(modal, "multimodal"), n.multimodal);

    for (int k = 0; k < n.veicNovos.Count(); ++k) {
        const QString v = gr(b, "veicNovos", k + 1);
        const TVeicNovosCollectionItem &x = *n.veicNovos[k];
        m.texto(el(v, "chassi"), x.chassi);
        m.texto(el(v, "cCor"), x.cCor);
        m.texto(el(v, "xCor"), x.xCor);
        m.texto(el(v, "cMod"), x.cMod);
        m.numero(el(v, "vUnit"), x.vUnit);
        m.numero(el(v, "vFrete"), x.vFrete);
    }
    mCobr(m, gr(b, "cobr"), n.cobr);
    // Each GTV-e key with its components; each component's type goes through tpCompToStr.
    for (int k = 0; k < n.infGTVe.Count(); ++k) {
        const QString g = gr(b, "infGTVe", k + 1);
        m.texto(el(g, "chCTe"), n.infGTVe[k]->chCTe);
        for (int l = 0; l < n.infGTVe[k]->Comp.Count(); ++l) {
            const QString c = gr(g, "Comp", l + 1);
            m.texto(el(c, "tpComp"), tpCompToStr(n.infGTVe[k]->Comp[l]->tpComp));
            m.numero(el(c, "vComp"), n.infGTVe[k]->Comp[l]->vComp);
            m.texto(el(c, "xComp"), n.infGTVe[k]->Comp[l]->xComp);
        }
    }
    mInfCteSub(m, gr(b, "infCteSub"), n.infCteSub);
    m.texto(el(gr(b, "infGlobalizado"), "xObs"), n.infGlobalizado.xObs);
    for (int k = 0; k < n.infServVinc.infCTeMultimodal.Count(); ++k)
        m.texto(el(gr(gr(b, "infServVinc"), "infCTeMultimodal", k + 1), "chCTeMultimodal"),
                n.infServVinc.infCTeMultimodal[k]->chCTeMultimodal);
}

// Every value of the document, at the paths of its XML below the document
// element ("CTe", "CTeOS", "GTVe" or "CTeSimp").
inline std::map<QString, Valor> valoresDoModelo(const TCTe &c)
{
    // Paths are relative to the document element. Its own @versao and infCte's @versao both come
    // from infCte.versao.
    ValoresModelo m;
    m.numero(QStringLiteral("@versao"), c.infCte.versao);
    const QString i = QStringLiteral("infCte[1]/");
    m.texto(i + QStringLiteral("@Id"), c.infCte.Id);
    m.numero(i + QStringLiteral("@versao"), c.infCte.versao);
    mIde(m, gr(i, "ide"), c.ide);
    mCompl(m, gr(i, "compl"), c.compl_);
    mPartes(m, i, c);

    m.numero(el(gr(i, "vPrest"), "vTPrest"), c.vPrest.vTPrest);
    m.numero(el(gr(i, "vPrest"), "vRec"), c.vPrest.vRec);
    mComp(m, gr(i, "vPrest"), c.vPrest.Comp);
    mImp(m, gr(i, "imp"), c.imp);

    for (int k = 0; k < c.pgtoVinc.pgto.Count(); ++k) {
        const QString p = gr(gr(i, "pgtoVinc"), "pgto", k + 1);
        const TpgtoCollectionItem &pg = *c.pgtoVinc.pgto[k];
        m.numero(p + QStringLiteral("@nPag"), pg.nPag);
        m.texto(p + QStringLiteral("@idTransacao"), pg.idTransacao);
        m.texto(el(p, "tpMeioPgto"), pg.tpMeioPgto);
        m.texto(el(p, "CNPJReceb"), pg.CNPJReceb);
        m.texto(el(p, "CNPJBasePSP"), pg.CNPJBasePSP);
    }

    mInfCTeNorm(m, gr(i, "infCTeNorm"), c.infCTeNorm);
    // Above version 3.0 the complemented documents form a list with positions; otherwise there is
    // a single infCteComp. For example, 4.00 takes the list and 3.00 the single group.
    if (c.infCte.versao > 3.0) {
        for (int k = 0; k < c.infCteCompLista.Count(); ++k)
            m.texto(el(gr(i, "infCteComp", k + 1), "chCTe"), c.infCteCompLista[k]->chCTe);
    } else {
        m.texto(el(gr(i, "infCteComp"), "chCTe"), c.infCteComp.chCTe);
    }
    m.texto(el(gr(i, "infCteAnu"), "chCte"), c.infCteAnu.chCte);
    m.data(el(gr(i, "infCteAnu"), "dEmi"), c.infCteAnu.dEmi);

    for (int k = 0; k < c.autXML.Count(); ++k)
        m.documento(gr(i, "autXML", k + 1), c.autXML[k]->CNPJCPF);
    const QString r = gr(i, "infRespTec");
    m.texto(el(r, "CNPJ"), c.infRespTec.CNPJ);
    m.texto(el(r, "xContato"), c.infRespTec.xContato);
    m.texto(el(r, "email"), c.infRespTec.email);
    m.texto(el(r, "fone"), c.infRespTec.fone);
    m.numero(el(r, "idCSRT"), c.infRespTec.idCSRT);
    m.texto(el(r, "hashCSRT"), c.infRespTec.hashCSRT);

    // GTV-e
    mEndereco(m, gr(i, "origem"), c.origem);
    mEndereco(m, gr(i, "destino"), c.destino);
    const QString g = gr(i, "detGTV");
    m.numero(el(g, "qCarga"), c.detGTV.qCarga);
    for (int k = 0; k < c.detGTV.infEspecie.Count(); ++k) {
        const QString e = gr(g, "infEspecie", k + 1);
        const TinfEspecieCollectionItem &x = *c.detGTV.infEspecie[k];
        m.texto(el(e, "tpEspecie"), tpEspecieToStr(x.tpEspecie));
        m.numero(el(e, "vEspecie"), x.vEspecie);
        m.texto(el(e, "tpNumerario"), tpNumerarioToStr(x.tpNumerario));
        m.texto(el(e, "xMoedaEstr"), x.xMoedaEstr);
    }
    for (int k = 0; k < c.detGTV.infVeiculo.Count(); ++k) {
        const QString v = gr(g, "infVeiculo", k + 1);
        m.texto(el(v, "placa"), c.detGTV.infVeiculo[k]->placa);
        m.texto(el(v, "UF"), c.detGTV.infVeiculo[k]->UF);
        m.texto(el(v, "RNTRC"), c.detGTV.infVeiculo[k]->RNTRC);
    }

    // Simplified CT-e
    mCarga(m, gr(i, "infCarga"), c.infCarga);
    for (int k = 0; k < c.det.Count(); ++k) {
        const QString d = gr(i, "det", k + 1);
        const TdetCollectionItem &x = *c.det[k];
        m.numero(el(d, "cMunIni"), x.cMunIni);
        m.texto(el(d, "xMunIni"), x.xMunIni);
        m.numero(el(d, "cMunFim"), x.cMunFim);
        m.texto(el(d, "xMunFim"), x.xMunFim);
        m.numero(el(d, "vPrest"), x.vPrest);
        m.numero(el(d, "vRec"), x.vRec);
        mComp(m, d, x.Comp);
        mInfNFe(m, d, x.infNFe);
        // Previous documents of a detail, each with its partial-transport NF-e keys.
        for (int l = 0; l < x.infDocAnt.Count(); ++l) {
            const QString a = gr(d, "infDocAnt", l + 1);
            m.texto(el(a, "chCTe"), x.infDocAnt[l]->chCTe);
            m.texto(el(a, "tpPrest"), tpPrestToStr(x.infDocAnt[l]->tpPrest));
            for (int p = 0; p < x.infDocAnt[l]->infNFeTranspParcial.Count(); ++p)
                m.texto(el(gr(a, "infNFeTranspParcial", p + 1), "chNFe"),
                        x.infDocAnt[l]->infNFeTranspParcial[p]->chNFe);
        }
    }
    mRodo(m, gr(gr(i, "infModal"), "rodo"), c.infModal.rodo);
    mAereo(m, gr(gr(i, "infModal"), "aereo"), c.infModal.aereo);
    mAquav(m, gr(gr(i, "infModal"), "aquav"), c.infModal.aquav);
    mCobr(m, gr(i, "cobr"), c.cobr);
    mInfCteSub(m, gr(i, "infCteSub"), c.infCteSub);
    m.numero(el(gr(i, "total"), "vTPrest"), c.total.vTPrest);
    m.numero(el(gr(i, "total"), "vTRec"), c.total.vTRec);
    // The total group's vTotDFe comes from the same model field as imp's vTotDFe.
    m.numero(el(gr(i, "total"), "vTotDFe"), c.imp.vTotDFe);

    // infCTeSupl and Signature are siblings of infCte under the document element, so their paths
    // do not start with infCte[1].
    m.texto(QStringLiteral("infCTeSupl[1]/qrCodCTe[1]"), c.infCTeSupl.qrCodCTe);
    const QString s = QStringLiteral("Signature[1]/");
    m.texto(s + QStringLiteral("SignedInfo[1]/Reference[1]/@URI"), c.Signature.URI);
    m.texto(s + QStringLiteral("SignedInfo[1]/Reference[1]/DigestValue[1]"), c.Signature.DigestValue);
    m.texto(s + QStringLiteral("SignatureValue[1]"), c.Signature.SignatureValue);
    m.texto(s + QStringLiteral("KeyInfo[1]/X509Data[1]/X509Certificate[1]"), c.Signature.X509Certificate);
    return m.valores;
}

// ---------------------------------------------------------------- the values of an XML text

struct Folha
{
    // The path as described at the head of this file, without a leading slash.
    QString caminho;
    // For an element, its content trimmed; for an attribute, its value as is.
    QString texto;
};

inline QString xmlTexto(const xmlChar *s)
{
    // A null pointer gives a null QString; otherwise the bytes are read as UTF-8.
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

inline void folhasDe(xmlNodePtr no, const QString &base, std::vector<Folha> &folhas)
{
    // The attributes of no itself are recorded at base + "@name".
    for (xmlAttrPtr a = no->properties; a; a = a->next) {
        xmlChar *v = xmlGetNoNsProp(no, a->name);
        folhas.push_back({base + QLatin1Char('@') + xmlTexto(a->name), xmlTexto(v)});
        xmlFree(v);
    }
    // Counts the children seen so far by name, to give 1-based positions like those of el.
    std::map<QString, int> vistos;
    for (xmlNodePtr f = no->children; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE)
            continue;
        const QString nome = xmlTexto(f->name);
        // The map starts each new name at 0, so its first occurrence gets 1.
        const int i = ++vistos[nome];
        const QString caminho = base + nome + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        bool folha = true;
        // An element with no element children is a leaf, including an empty element or one with
        // text only.
        for (xmlNodePtr n = f->children; n; n = n->next)
            folha = folha && n->type != XML_ELEMENT_NODE;
        if (folha) {
            // A leaf's whole text content, with surrounding whitespace trimmed. Its attributes
            // follow at path + "/@name".
            xmlChar *v = xmlNodeGetContent(f);
            folhas.push_back({caminho, xmlTexto(v).trimmed()});
            xmlFree(v);
            for (xmlAttrPtr a = f->properties; a; a = a->next) {
                xmlChar *av = xmlGetNoNsProp(f, a->name);
                folhas.push_back({caminho + QStringLiteral("/@") + xmlTexto(a->name), xmlTexto(av)});
                xmlFree(av);
            }
        } else {
            // An element with element children recurses, and any text between those children is
            // not recorded.
            folhasDe(f, caminho + QLatin1Char('/'), folhas);
        }
    }
}

// The values below `elemento` (the document element when empty, the
// root's child of that name otherwise).
inline std::vector<Folha> folhasDoXml(const QString &xml, const char *elemento = nullptr)
{
    std::vector<Folha> folhas;
    const QByteArray texto = xml.toUtf8();
    // Parsed without network access. A text that does not parse gives no leaves, and so
    // valoresPerdidos reports nothing for it.
    xmlDocPtr doc = xmlReadMemory(texto.constData(), static_cast<int>(texto.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (!doc)
        return folhas;
    xmlNodePtr no = xmlDocGetRootElement(doc);
    // When elemento is given, the first element child of the root with that name is used instead,
    // and paths become relative to it. If there is no such child, there are no leaves.
    if (elemento) {
        xmlNodePtr filho = no->children;
        while (filho && !(filho->type == XML_ELEMENT_NODE && xmlStrEqual(filho->name, BAD_CAST elemento)))
            filho = filho->next;
        no = filho;
    }
    if (no)
        folhasDe(no, QString(), folhas);
    xmlFreeDoc(doc);
    return folhas;
}

// Values the model does not hold on purpose: the signature's fixed
// algorithms and the version attributes the writer derives.
inline bool ignorado(const QString &caminho)
{
    // Anchored at the end of the path and compiled once. For example,
    // "…/Transforms[1]/Transform[2]" matches, and so does "…/Transform[2]/@Algorithm".
    static const QRegularExpression fixos(QStringLiteral(
        "(@Algorithm|@versaoModal|@nItem|/(CanonicalizationMethod|SignatureMethod|Transform|DigestMethod)\\[\\d+\\])$"));
    return fixos.match(caminho).hasMatch();
}

inline bool mesmoValor(const Valor &v, const QString &texto)
{
    // Numbers must both parse, and must agree within 1e-9 relative to the XML value, or within
    // 1e-9 absolute below 1. "250.0500" therefore matches 250.05. An empty model number never
    // matches.
    switch (v.tipo) {
    case Tipo::Numero: {
        bool a = false, b = false;
        const double x = v.texto.toDouble(&a);
        const double y = texto.toDouble(&b);
        return a && b && std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
    }
    case Tipo::DataHora:
        // The zone offset is not kept: the wall-clock time is.
        return !v.texto.isEmpty() && texto.startsWith(v.texto);
    case Tipo::Data:
    case Tipo::Hora:
    case Tipo::Texto:
        return v.texto == texto;
    }
    // Reached only by a type outside the listed enumerators.
    return false;
}

// Each value of the XML that the model lacks or holds otherwise, as
// "path: XML 'x', model 'y'".
inline QStringList valoresPerdidos(const QString &xml, const TCTe &c, const char *elemento = nullptr)
{
    // Each XML leaf not ignored is looked up by its path. It is reported if the model has no such
    // path, or if mesmoValor rejects the value. An empty list means every value of the XML reached
    // the model.
    const std::map<QString, Valor> modelo = valoresDoModelo(c);
    QStringList perdidos;
    for (const Folha &f : folhasDoXml(xml, elemento)) {
        if (ignorado(f.caminho))
            continue;
        const auto it = modelo.find(f.caminho);
        if (it == modelo.end())
            perdidos.append(f.caminho + QStringLiteral(": sem lugar no modelo ('") + f.texto + QStringLiteral("')"));
        else if (!mesmoValor(it->second, f.texto))
            perdidos.append(f.caminho + QStringLiteral(": XML '") + f.texto + QStringLiteral("', modelo '") +
                            it->second.texto + QLatin1Char('\''));
    }
    return perdidos;
}

} // namespace cteleitura
