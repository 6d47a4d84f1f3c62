// total with ICMSTot, ISSQNtot and retTrib; cobr with fat and dup; pag with
// detPag and card.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "dfe/nfe/NFeXmlWriterInterno.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/Texto.h"

using kv::nfexml::naoAceitoPeloSchema;
using kv::nfexml::positivo;

// One two-decimal total of the tables of this file.
static void nxtotValor(TNFeXmlWriter &w, TRURoXmlNode *g, const char *id, const char *tag, int ocorrencias,
                       kv::DecimalFixo v, const char *descricao)
{
    // Every total is written the same way: fcDecimal2 with lengths 1 to 15. The caller's
    // ocorrencias is passed through unchanged. The id and tag become Latin-1 views and the
    // description is decoded as UTF-8, so the tables below can pass plain C literals, accented
    // text included.
    g->AppendChild(w.GerarCampo(fcDecimal2, QLatin1StringView(id), QLatin1StringView(tag), 1, 15, ocorrencias,
                                QVariant::fromValue(v), QString::fromUtf8(descricao)));
}

// Each child is appended in the order shown, so this sequence is the element order inside total.
// The ISSQNtot and retTrib builders return nullptr when none of their checked values is positive.
TRURoXmlNodePtr TNFeXmlWriter::GerarTotal()
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("total"));
    g->AppendChild(GerarICMSTot());
    g->AppendChild(GerarISSQNtot());
    g->AppendChild(GerarRetTrib());
    g->AppendChild(GerarISTot());
    g->AppendChild(GerarIBSCBSTot());
    // Unlike the group totals, vNFTot goes straight from NFe->total into GerarCampo with
    // ocorrencias 0 rather than through nxtotValor.
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("W60"), QStringLiteral("vNFTot"), 1, 15, 0, NFe->total.vNFTot,
                              QStringLiteral("Valor Total da NF considerando os impostos por fora IBS, CBS e IS")));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarICMSTot()
{
    const TICMSTot &t = NFe->total.ICMSTot;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ICMSTot"));
    // The lambda captures g and this by reference, so every call appends to the same ICMSTot node.
    // The order of the valor calls below is therefore the order of the output elements.
    auto valor = [&](const char *id, const char *tag, int ocorrencias, kv::DecimalFixo v, const char *descricao) {
        nxtotValor(*this, g.get(), id, tag, ocorrencias, v, descricao);
    };
    // The version flags are read once and gate whole blocks. For example, at version 3.10
    // vICMSDeson through vICMSUFRemet are written but vFCP, the FCP ST fields, the monofásico
    // fields and vIPIDevol are not. Version 4.00 writes all of them.
    const bool v310 = VersaoMinima(3.10);
    const bool v400 = VersaoMinima(4.00);
    valor("W03", "vBC", 1, t.vBC, "Valor da BC do ICMS");
    valor("W04", "vICMS", 1, t.vICMS, "Valor do ICMS");
    if (v310) {
        valor("W04a", "vICMSDeson", 1, t.vICMSDeson, "Valor do ICMS Desoneração");
        // These three interstate totals pass ocorrencias 0, while their neighbours pass 1.
        valor("W04c", "vFCPUFDest", 0, t.vFCPUFDest, "Valor do ICMS");
        valor("W04e", "vICMSUFDest", 0, t.vICMSUFDest, "Valor do ICMS");
        valor("W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, "Valor do ICMS");
    }
    if (v400)
        valor("W04h", "vFCP", 1, t.vFCP, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
    valor("W05", "vBCST", 1, t.vBCST, "Valor da BC do ICMS ST");
    valor("W06", "vST", 1, t.vST, "Valor TOTAL Icms substituição Tributária");
    if (v400) {
        valor("W06a", "vFCPST", 1, t.vFCPST, "Valor do FCP retido por Substituição Tributária");
        valor("W06b", "vFCPSTRet", 1, t.vFCPSTRet, "Valor do FCP retido por Substituição Tributária");
        // The monofásico quantities go through nxtotValor like the money values, so they get the
        // same two-decimal field type and length limits.
        valor("W06b1", "qBCMono", 0, t.qBCMono, "Quantidade tributada");
        valor("W06c", "vICMSMono", 0, t.vICMSMono, "Valor do ICMS próprio");
        valor("W06c1", "qBCMonoReten", 0, t.qBCMonoReten, "Quantidade tributada sujeita a retenção");
        valor("W06d", "vICMSMonoReten", 0, t.vICMSMonoReten, "Valor do ICMS com retenção");
        valor("W06d1", "qBCMonoRet", 0, t.qBCMonoRet, "Quantidade tributada retida anteriormente");
        valor("W06e", "vICMSMonoRet", 0, t.vICMSMonoRet, "Valor do ICMS retido anteriormente");
    }
    valor("W07", "vProd", 1, t.vProd, "Valor Total Bruto dos Produtos ou Serviços");
    valor("W08", "vFrete", 1, t.vFrete, "Valor Total do Frete");
    valor("W09", "vSeg", 1, t.vSeg, "Valor Total do Seguro");
    valor("W10", "vDesc", 1, t.vDesc, "Valor do desconto");
    valor("W11", "vII", 1, t.vII, "Valor do Imposto de Importação");
    valor("W12", "vIPI", 1, t.vIPI, "Valor do Imposto sobre Produtos Industrializados");
    if (v400)
        valor("W12a", "vIPIDevol", 1, t.vIPIDevol, "Valor do IPI Devolvido");
    valor("W13", "vPIS", 1, t.vPIS, "Valor do PIS");
    valor("W14", "vCOFINS", 1, t.vCOFINS, "Valor do COFINS");
    valor("W15", "vOutro", 1, t.vOutro, "Outras Despesas Acessórias");
    valor("W16", "vNF", 1, t.vNF, "Valor Total do DF-e");
    // vTotTrib is the last child and, unlike the other totals written at every version, passes
    // ocorrencias 0.
    valor("W16a", "vTotTrib", 0, t.vTotTrib, "Valor Aproximado Total de Tributos");
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarISSQNtot()
{
    const TISSQNtot &t = NFe->total.ISSQNtot;
    // The group is dropped only when all five base values fail positivo. The later fields
    // (dCompet, vDeducao, vISSRet and so on) are not checked, so setting only those yields no
    // ISSQNtot at all.
    if (!positivo(t.vServ) && !positivo(t.vBC) && !positivo(t.vISS) && !positivo(t.vPIS) && !positivo(t.vCOFINS))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ISSQNtot"));
    // Every ISSQNtot value passes ocorrencias 0, so the lambda fixes that argument instead of
    // taking it per call.
    auto valor = [&](const char *id, const char *tag, kv::DecimalFixo v, const char *descricao) {
        nxtotValor(*this, g.get(), id, tag, 0, v, descricao);
    };
    valor("W18", "vServ", t.vServ,
          "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
    valor("W19", "vBC", t.vBC, "Valor da Base de Cálculo do ISSQN");
    valor("W20", "vISS", t.vISS, "Valor do Imposto sobre Serviço");
    valor("W21", "vPIS", t.vPIS, "Valor do PIS");
    valor("W22", "vCOFINS", t.vCOFINS, "Valor do COFINS");
    // Before version 3.10 the group ends after vCOFINS, and dCompet and the deduction fields are
    // never written.
    if (!VersaoMinima(3.10))
        return g;
    // dCompet is a fixed ten-character date and, unlike the values around it, passes ocorrencias
    // 1.
    g->AppendChild(GerarCampo(fcData, QStringLiteral("W22a"), QStringLiteral("dCompet"), 10, 10, 1, t.dCompet,
                              QStringLiteral("Data da Prestação do Serviço")));
    valor("W22b", "vDeducao", t.vDeducao, "Valor da Dedução");
    valor("W22c", "vOutro", t.vOutro, "Valor Outras Deduções");
    valor("W22d", "vDescIncond", t.vDescIncond, "Valor Desconto Incondicionado");
    valor("W22e", "vDescCond", t.vDescCond, "Valor Desconto Condicionado");
    valor("W22f", "vISSRet", t.vISSRet, "Valor Retenção ISS");
    // rtNenhum marks "no regime", so cRegTrib appears only when some other regime is set,
    // converted to text by RegTribISSQNToStr.
    if (t.cRegTrib != rtNenhum)
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("W22g"), QStringLiteral("cRegTrib"), 1, 1, 0,
                                  RegTribISSQNToStr(t.cRegTrib),
                                  QStringLiteral("Código do Regime Especial de Tributação")));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarRetTrib()
{
    const TretTrib &t = NFe->total.retTrib;
    // Same gate as ISSQNtot: retTrib is built only if at least one of its seven values passes
    // positivo. For example, a note with only vIRRF positive still gets every field, with the
    // others written as their stored values.
    if (!positivo(t.vRetPIS) && !positivo(t.vRetCOFINS) && !positivo(t.vRetCSLL) && !positivo(t.vBCIRRF) &&
        !positivo(t.vIRRF) && !positivo(t.vBCRetPrev) && !positivo(t.vRetPrev))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("retTrib"));
    auto valor = [&](const char *id, const char *tag, kv::DecimalFixo v, const char *descricao) {
        nxtotValor(*this, g.get(), id, tag, 0, v, descricao);
    };
    valor("W24", "vRetPIS", t.vRetPIS, "Valor Retido do PIS");
    valor("W25", "vRetCOFINS", t.vRetCOFINS, "Valor Retido do COFINS");
    valor("W26", "vRetCSLL", t.vRetCSLL, "Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO");
    valor("W27", "vBCIRRF", t.vBCIRRF, "Base de Cálculo do IRRF");
    valor("W28", "vIRRF", t.vIRRF, "Valor do Imposto de Renda Retido na Fonte");
    valor("W29", "vBCRetPrev", t.vBCRetPrev, "Base de Cálculo da Retenção da Previdência Social");
    valor("W30", "vRetPrev", t.vRetPrev, "Valor da Retenção da Previdência Social");
    return g;
}

namespace {

// A fatura counts as informed if nFat is non-empty after kv::aparar or any of the three values is
// positive. For example, an empty nFat with vOrig 0, vDesc 0 and vLiq 10 returns true.
bool nxtotFaturaInformada(const TFat &fat)
{
    return !kv::aparar(fat.nFat).isEmpty() || positivo(fat.vOrig) || positivo(fat.vDesc) || positivo(fat.vLiq);
}

} // namespace

TRURoXmlNodePtr TNFeXmlWriter::GerarCobr()
{
    const TCobr &cobr = NFe->cobr;
    // cobr is left out only when there is neither fatura data nor any duplicata. Otherwise fat
    // comes first, then the dup elements in list order.
    if (!nxtotFaturaInformada(cobr.fat) && cobr.dup.IsEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("cobr"));
    g->AppendChild(GerarCobrFat());
    // GerarCobrDup hands back owning pointers, and each one is moved into cobr, leaving the
    // temporary vector's entries empty.
    for (TRURoXmlNodePtr &dup : GerarCobrDup())
        g->AppendChild(std::move(dup));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarCobrFat()
{
    const TFat &fat = NFe->cobr.fat;
    // The check is repeated because GerarCobr still builds cobr when only duplicatas exist. In
    // that case fat is returned as nullptr.
    if (!nxtotFaturaInformada(fat))
        return nullptr;
    // All four fat fields share one ocorrencias, which is 1 only when the option is on and the
    // version is at least 4.00. For example, with the option on at version 3.10 it is 0.
    const int ocorrencias = Opcoes()->CamposFatObrigatorios && VersaoMinima(4.00) ? 1 : 0;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("fat"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("Y03"), QStringLiteral("nFat"), 1, 60, ocorrencias, fat.nFat,
                              QStringLiteral("Número da fatura")));
    // The fat values pass through Valor before GerarCampo, while the totals in this file hand
    // their DecimalFixo values on as QVariant.
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("Y04"), QStringLiteral("vOrig"), 1, 15, ocorrencias,
                              Valor(fat.vOrig), QStringLiteral("Valor Original da Fatura")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("Y05"), QStringLiteral("vDesc"), 1, 15, ocorrencias,
                              Valor(fat.vDesc), QStringLiteral("Valor do desconto")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("Y06"), QStringLiteral("vLiq"), 1, 15, ocorrencias,
                              Valor(fat.vLiq), QStringLiteral("Valor Líquido da Fatura")));
    return g;
}

std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarCobrDup()
{
    std::vector<TRURoXmlNodePtr> r;
    const TDupCollection &lista = NFe->cobr.dup;
    // From version 4.00 nDup and dVenc take ocorrencias 1, while vDup passes 1 at every version.
    const int ocorrencias = VersaoMinima(4.00) ? 1 : 0;
    for (const TDupCollectionItem &dup : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("dup"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("Y08"), QStringLiteral("nDup"), 1, 60, ocorrencias, dup.nDup,
                                  QStringLiteral("Número da duplicata")));
        g->AppendChild(GerarCampo(fcData, QStringLiteral("Y09"), QStringLiteral("dVenc"), 10, 10, ocorrencias, dup.dVenc,
                                  QStringLiteral("Data de vencimento")));
        const QString descVDup = QStringLiteral("Valor da duplicata");
        g->AppendChild(
            GerarCampo(fcDecimal2, QStringLiteral("Y10"), QStringLiteral("vDup"), 1, 15, 1, Valor(dup.vDup), descVDup));
        // Written "0.00", which the schema's instalment value excludes.
        if (!positivo(dup.vDup))
            RegistrarAlerta(QStringLiteral("Y10"), QStringLiteral("vDup"), descVDup, naoAceitoPeloSchema());
        // Each dup node is moved into r, keeping list order. The limit check below runs only after
        // the loop.
        r.push_back(std::move(g));
    }
    // Going over 120 items does not stop generation: every dup is still written, and one
    // occurrence alert for Y07 is appended. For example, 121 duplicatas give 121 nodes plus one
    // alert.
    if (lista.Count() > 120)
        AnexarAlertaOcorrencias(QStringLiteral("Y07"), QStringLiteral("dup"), QStringLiteral("Numero do item"), 120);
    return r;
}

// The return shape depends on the version. From 4.00 r holds a single pag element that wraps every
// detPag plus vTroco. Before 4.00 r holds one pag element per payment, returned as siblings.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarPag()
{
    std::vector<TRURoXmlNodePtr> r;
    const TpagCollection &lista = NFe->pag;
    const bool v400 = VersaoMinima(4.00);
    TRURoXmlNode *grupo = nullptr;
    if (v400) {
        r.push_back(CreateElement(QStringLiteral("pag")));
        // grupo points into the node owned by r.front(). r gets no further elements while grupo is
        // set, because payments go into grupo instead.
        grupo = r.front().get();
    }
    for (const TpagCollectionItem &p : lista) {
        // The same field set is wrapped as detPag inside the 4.00 group, or as a standalone pag
        // element for older versions.
        TRURoXmlNodePtr g = CreateElement(v400 ? QStringLiteral("detPag") : QStringLiteral("pag"));
        // indPag is written only in the 4.00 layout and is the first child of detPag.
        if (v400)
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA01b"), QStringLiteral("indPag"), 1, 1, 0,
                                      IndPagToStr(p.indPag), QStringLiteral("Indicador da forma de pagamento")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA02"), QStringLiteral("tPag"), 2, 2, 1,
                                  FormaPagamentoToStr(p.tPag), QStringLiteral("Forma de Pagamento")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA02a"), QStringLiteral("xPag"), 2, 60, 0, p.xPag,
                                  QStringLiteral("Descrição da forma de Pagamento")));
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("YA03"), QStringLiteral("vPag"), 1, 15, 1, Valor(p.vPag),
                                  QStringLiteral("Valor do Pagamento")));
        g->AppendChild(GerarCampo(fcData, QStringLiteral("YA03a"), QStringLiteral("dPag"), 10, 10, 0, p.dPag,
                                  QStringLiteral("Data de pagamento do Documento de Arrecadação")));
        // CNPJPag and UFPag are written as a pair, both with ocorrencias 1, whenever either is
        // non-empty. For example, a filled CNPJPag with an empty UFPag still emits both fields.
        if (!p.CNPJPag.isEmpty() || !p.UFPag.isEmpty()) {
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA03c"), QStringLiteral("CNPJPag"), 14, 14, 1, p.CNPJPag,
                                      QStringLiteral("CNPJ Transacional do Pagamento")));
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA03d"), QStringLiteral("UFPag"), 2, 2, 1, p.UFPag,
                                      QStringLiteral("UF do CNPJ do estabelecimento onde o pagamento foi "
                                                     "processado/transacionado/recebido")));
        }
        // The card subgroup exists only when tpIntegra is not tpiNenhum. AppendChild returns the
        // appended node, which receives the card fields directly.
        if (p.tpIntegra != tpiNenhum) {
            TRURoXmlNode *card = g->AppendChild(CreateElement(QStringLiteral("card")));
            card->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA04a"), QStringLiteral("tpIntegra"), 1, 1, 1,
                                         tpIntegraToStr(p.tpIntegra), QStringLiteral("Tipo de Integração para pagamento")));
            card->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA05"), QStringLiteral("CNPJ"), 14, 14, 0, p.CNPJ,
                                         QStringLiteral("CNPJ(MF)")));
            card->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA06"), QStringLiteral("tBand"), 2, 2, 0,
                                         BandeiraCartaoToStr(p.tBand), QStringLiteral("Bandeira da Operadora de Cartão")));
            card->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA07"), QStringLiteral("cAut"), 1, 128, 0, p.cAut,
                                         QStringLiteral("Número da Autorização")));
            card->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA07a"), QStringLiteral("CNPJReceb"), 14, 14, 0,
                                         p.CNPJReceb, QStringLiteral("CNPJ do beneficiário do pagamento")));
            // idTermPag is the only field here with minimum length 0.
            card->AppendChild(GerarCampo(fcTexto, QStringLiteral("YA07b"), QStringLiteral("idTermPag"), 0, 40, 0,
                                         p.idTermPag, QStringLiteral("Identificador do terminal de pagamento")));
        }
        // In the 4.00 layout each payment goes under the shared pag. Otherwise it becomes its own
        // entry in r.
        if (grupo)
            grupo->AppendChild(std::move(g));
        else
            r.push_back(std::move(g));
    }
    // vTroco is written only in the 4.00 layout, once, after every detPag.
    if (grupo)
        grupo->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("YA09"), QStringLiteral("vTroco"), 1, 15, 0,
                                      Valor(lista.vTroco), QStringLiteral("Valor do troco")));
    // More than 100 payments are all still written, and one occurrence alert for YA01 is appended.
    if (lista.Count() > 100)
        AnexarAlertaOcorrencias(QStringLiteral("YA01"), QStringLiteral("pag"), QString(), 100);
    return r;
}
