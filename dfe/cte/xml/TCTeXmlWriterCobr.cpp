// Billing, substitution, linked payments, the simplified CT-e's totals, the
// parties authorised to fetch the XML and the technical responsible.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "platform/util/Texto.h"

namespace cte {

namespace {

// Treats a fat as having content when its trimmed number is not blank or any of the three values
// is above a default-constructed DecimalFixo; a blank nFat with vOrig, vDesc and vLiq all at that
// value, or below it, counts as empty.
bool fatComConteudo(const TFat &f)
{
    const kv::DecimalFixo zero;
    return !kv::aparar(f.nFat).isEmpty() || f.vOrig > zero || f.vDesc > zero || f.vLiq > zero;
}

// Shared descriptions: the first is written into the key fields, the second is passed to
// conferirChave for the same keys.
const QString ciDescChaveDFe = QStringLiteral("Chave do DFe");
const QString ciDescChaveSub = QStringLiteral("Chave de acesso das NF-e referenciadas");

} // namespace

TRURoXmlNodePtr TCTeXmlWriter::GerarCobr()
{
    // The simplified CT-e keeps its billing at the top level; every other model reads it from
    // infCTeNorm.
    const TCobr &c = ModeloDF == moCTeSimp ? CTe->cobr : CTe->infCTeNorm.cobr;
    // cobr is left out entirely, returning nullptr, only when the fat is empty and there are no
    // duplicates.
    if (!fatComConteudo(c.fat) && c.dup.Count() == 0)
        return nullptr;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("cobr"));
    // GerarFat repeats the emptiness check, so a cobr holding only duplicates gets nullptr here
    // for fat.
    e->AppendChild(GerarFat(c.fat));
    for (TRURoXmlNodePtr &d : GerarDup(c.dup))
        e->AppendChild(std::move(d));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarFat(const TFat &Fat)
{
    // Lets callers append the result without checking first: an empty fat yields nullptr instead
    // of an element with blank fields.
    if (!fatComConteudo(Fat))
        return nullptr;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("fat"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#386"), QStringLiteral("nFat"), 1, 60, 0, Fat.nFat,
                              QStringLiteral("Número da fatura")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#387"), QStringLiteral("vOrig"), 1, 15, 0,
                              cxDecimal(Fat.vOrig), QStringLiteral("Valor Original da Fatura")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#388"), QStringLiteral("vDesc"), 1, 15, 0,
                              cxDecimal(Fat.vDesc), QStringLiteral("Valor do desconto")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#389"), QStringLiteral("vLiq"), 1, 15, 0, cxDecimal(Fat.vLiq),
                              QStringLiteral("Valor Líquido da Fatura")));
    return e;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarDup(const TDupCollection &Lista)
{
    std::vector<TRURoXmlNodePtr> nos;
    // Unlike the lists built with gerarLista, duplicates carry no count and raise no alert here;
    // an empty collection returns an empty vector.
    for (const TDupCollectionItem &d : Lista) {
        TRURoXmlNodePtr e = CreateElement(QStringLiteral("dup"));
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#391"), QStringLiteral("nDup"), 1, 60, 0, d.nDup,
                                  QStringLiteral("Número da duplicata")));
        e->AppendChild(GerarCampo(fcData, QStringLiteral("#392"), QStringLiteral("dVenc"), 10, 10, 0, d.dVenc,
                                  QStringLiteral("Data de vencimento")));
        e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#393"), QStringLiteral("vDup"), 1, 15, 0,
                                  cxDecimal(d.vDup), QStringLiteral("Valor da duplicata")));
        nos.push_back(std::move(e));
    }
    return nos;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfCteSub()
{
    // Substitution data is written only when tpCTe converts to "3" or "6"; for every other type
    // the element is omitted.
    const QString tpCTe = tpCTeToStr(CTe->ide.tpCTe);
    if (tpCTe != QLatin1StringView("3") && tpCTe != QLatin1StringView("6"))
        return nullptr;
    // Same model split as billing: the simplified CT-e reads infCteSub from the top level, others
    // from infCTeNorm.
    const TInfCteSub &s = ModeloDF == moCTeSimp ? CTe->infCteSub : CTe->infCTeNorm.infCteSub;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("infCteSub"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#395"), QStringLiteral("chCte"), 44, 44, 1,
                              ExtrairChaveAcesso(s.chCte), ciDescChaveDFe));
    // The field above uses the DFe description, but the check receives the NF-e description.
    conferirChave(QStringLiteral("#395"), QStringLiteral("chCte"), s.chCte, ciDescChaveSub);
    // Layout 2.00 chooses by tomaNaoICMS.refCteAnu, layout 3.00 by the top-level refCteAnu; in any
    // other version neither branch runs, so only chCte and possibly indAlteraToma are written.
    if (VersaoDF == ve200) {
        if (kv::aparar(s.tomaNaoICMS.refCteAnu).isEmpty())
            e->AppendChild(GerarTomaICMS(s.tomaICMS));
        else
            e->AppendChild(GerarTomaNaoICMS(s.tomaNaoICMS));
    } else if (VersaoDF == ve300) {
        // A blank annulment key means the taker paid ICMS, so tomaICMS is written; otherwise the
        // annulment key replaces it.
        if (kv::aparar(s.refCteAnu).isEmpty()) {
            e->AppendChild(GerarTomaICMS(s.tomaICMS));
        } else {
            e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#372"), QStringLiteral("refCteAnu"), 44, 44, 1,
                                      ExtrairChaveAcesso(s.refCteAnu), ciDescChaveDFe));
            conferirChave(QStringLiteral("#372"), QStringLiteral("refCteAnu"), s.refCteAnu, ciDescChaveSub);
        }
    }
    // The indicator is written as the literal "1" only when it is indSim; any other value leaves
    // the tag out.
    if (VersaoDF >= ve300 && s.indAlteraToma == indSim)
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#385"), QStringLiteral("indAlteraToma"), 1, 1, 0,
                                  QStringLiteral("1"), QStringLiteral("Indicador de alteração de Tomador")));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarTomaICMS(const TTomaICMS &Toma)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("tomaICMS"));
    // Picks exactly one reference: an NF-e key wins, then a paper NF when its CNPJCPF is not
    // blank, and otherwise refCte is written even if that key is empty.
    if (!kv::aparar(Toma.refNFe).isEmpty()) {
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#397"), QStringLiteral("refNFe"), 44, 44, 1,
                                  ExtrairChaveAcesso(Toma.refNFe), ciDescChaveDFe));
        conferirChave(QStringLiteral("#397"), QStringLiteral("refNFe"), Toma.refNFe, ciDescChaveSub);
    } else if (!kv::aparar(Toma.refNF.CNPJCPF).isEmpty()) {
        e->AppendChild(GerarRefNF(Toma.refNF));
    } else {
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#407"), QStringLiteral("refCte"), 44, 44, 1,
                                  ExtrairChaveAcesso(Toma.refCte), ciDescChaveDFe));
        conferirChave(QStringLiteral("#407"), QStringLiteral("refCte"), Toma.refCte, ciDescChaveSub);
    }
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarRefNF(const TRefNF &Ref)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("refNF"));
    // CNPJCPF gets two IDs, #399 and #400, passed to GerarCampoCNPJCPF together with the raw
    // document number.
    e->AppendChild(GerarCampoCNPJCPF(QStringLiteral("#399"), QStringLiteral("#400"), Ref.CNPJCPF, true, true));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#401"), QStringLiteral("mod"), 2, 2, 1, Ref.mod,
                              QStringLiteral("Modelo do Documento Fiscal")));
    e->AppendChild(GerarCampo(fcInteiro, QStringLiteral("#402"), QStringLiteral("serie"), 1, 3, 1, Ref.serie,
                              QStringLiteral("Série do Documento Fiscal")));
    // subserie is passed with 0 where serie passes 1; both use fcInteiro with 1 to 3.
    e->AppendChild(GerarCampo(fcInteiro, QStringLiteral("#403"), QStringLiteral("subserie"), 1, 3, 0, Ref.subserie,
                              QStringLiteral("Série do Documento Fiscal")));
    e->AppendChild(GerarCampo(fcInteiro, QStringLiteral("#404"), QStringLiteral("nro"), 1, 6, 1, Ref.nro,
                              QStringLiteral("Numero do Documento Fiscal")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#405"), QStringLiteral("valor"), 1, 15, 1, cxDecimal(Ref.valor),
                              QStringLiteral("Valor do documento")));
    e->AppendChild(GerarCampo(fcData, QStringLiteral("#406"), QStringLiteral("dEmi"), 10, 10, 1, Ref.dEmi,
                              QStringLiteral("Data de emissão")));
    return e;
}

// Used only by layout 2.00, when tomaNaoICMS carries an annulment key.
TRURoXmlNodePtr TCTeXmlWriter::GerarTomaNaoICMS(const TTomaNaoICMS &Toma)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("tomaNaoICMS"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#409"), QStringLiteral("refCteAnu"), 44, 44, 1,
                              ExtrairChaveAcesso(Toma.refCteAnu), ciDescChaveDFe));
    conferirChave(QStringLiteral("#409"), QStringLiteral("refCteAnu"), Toma.refCteAnu, ciDescChaveSub);
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarPgtoVinc()
{
    // With no payments the group is omitted by returning nullptr instead of an empty pgtoVinc.
    if (CTe->pgtoVinc.pgto.Count() == 0)
        return nullptr;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("pgtoVinc"));
    for (TRURoXmlNodePtr &p : GerarPgto())
        e->AppendChild(std::move(p));
    return e;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarPgto()
{
    // Keeps only letters and digits, upper-cased: "12.345.678/0001-90" becomes "12345678000190",
    // the 14 characters CNPJReceb is passed.
    const auto cnpj = [](const QString &t) { return kv::somenteLetrasEDigitos(t).toUpper(); };
    // Payments are passed a count of 99; nPag is written as a decimal attribute of each pgto
    // element.
    return gerarLista(CTe->pgtoVinc.pgto, QStringLiteral("pgto"), 99, QStringLiteral("#42"), QString(),
                      [&](TRURoXmlNode &e, const TpgtoCollectionItem &p) {
                          e.SetAttribute(QStringLiteral("nPag"), QString::number(p.nPag));
                          // Present even when empty: the layout requires the attribute.
                          e.SetAttribute(QStringLiteral("idTransacao"), p.idTransacao);
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#44"), QStringLiteral("tpMeioPgto"), 2, 2,
                                                   1, p.tpMeioPgto, QStringLiteral("Meio de pagamento utilizado")));
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#44"), QStringLiteral("CNPJReceb"), 14, 14,
                                                   1, cnpj(p.CNPJReceb),
                                                   QStringLiteral("CNPJ do recebedor do pagamento")));
                          // CNPJBasePSP goes through the same cleaning and is passed 8 as both its
                          // minimum and maximum.
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#44"), QStringLiteral("CNPJBasePSP"), 8, 8,
                                                   1, cnpj(p.CNPJBasePSP),
                                                   QStringLiteral("CNPJ base da instituição financeira")));
                      });
}

TRURoXmlNodePtr TCTeXmlWriter::GerarTotal()
{
    const Ttotal &t = CTe->total;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("total"));
    // vTPrest and vTRec reuse the IDs #209 and #210 that the det items use for vPrest and vRec.
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#209"), QStringLiteral("vTPrest"), 1, 15, 1,
                              cxDecimal(t.vTPrest), QStringLiteral("Valor total da prestação do serviço")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#210"), QStringLiteral("vTRec"), 1, 15, 1, cxDecimal(t.vTRec),
                              QStringLiteral("Valor a Receber")));
    // vTotDFe is written only for the simplified CT-e from layout 4.00 on, and it is read from
    // CTe->imp, not from total.
    if (VersaoDF >= ve400 && ModeloDF == moCTeSimp)
        e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#250"), QStringLiteral("vTotDFe"), 1, 15, 0,
                                  CTe->imp.vTotDFe, QStringLiteral("Valor total do documento fiscal")));
    return e;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarAutXML()
{
    // At most 10 parties are passed as the list count; each autXML holds only a CNPJ or CPF.
    return gerarLista(CTe->autXML, QStringLiteral("autXML"), 10, QStringLiteral("F01"), QString(),
                      [&](TRURoXmlNode &e, const TautXMLCollectionItem &a) {
                          e.AppendChild(GerarCampoCNPJCPF(QStringLiteral("F02"), QStringLiteral("F03"), a.CNPJCPF,
                                                          true, true));
                      });
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfRespTec()
{
    const TinfRespTec &r = CTe->infRespTec;
    // The whole group is dropped, returning nullptr, when the CNPJ is empty; the string is not
    // trimmed, so whitespace alone still produces the group.
    if (r.CNPJ.isEmpty())
        return nullptr;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("infRespTec"));
    e->AppendChild(GerarCampoCNPJ(QStringLiteral("#82"), r.CNPJ, 1058, true));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#083"), QStringLiteral("xContato"), 2, 60, 1, r.xContato,
                              QStringLiteral("Nome da pessoa a ser contatada")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#084"), QStringLiteral("email"), 6, 60, 1, r.email,
                              QStringLiteral("Endereço de E-mail")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#085"), QStringLiteral("fone"), 7, 12, 1, r.fone,
                              QStringLiteral("Telefone")));
    // Only the digest of the code and the key goes into the document.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        // The identifier is zero-padded to three decimal digits: an IdCSRT of 7 becomes "007".
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#086"), QStringLiteral("idCSRT"), 3, 3, 1,
                                  QStringLiteral("%1").arg(IdCSRT, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("Identificador do código de segurança do responsável técnico")));
        // The hash is computed from the CSRT and the member ChaveAcesso, so that key must already
        // be set when this group is generated.
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#087"), QStringLiteral("hashCSRT"), 28, 28, 1,
                                  CalcularHashCSRT(CSRT, ChaveAcesso),
                                  QStringLiteral("Hash do token do código de segurança do responsável técnico")));
    }
    return e;
}

} // namespace cte
