/*
 * Builds the texts printed on an NF-e DANFE beyond its plain fields. For each item it adds tax and
 * specific details (vehicle, medicine, traceability, weapon and fuel), with the printed members
 * chosen by the Det* sets. The additional-data block joins protocol, SUFRAMA, payments,
 * references, the inherited texts and the contingency notice. Item texts separate entries with
 * TextoQuebraDeLinha. Block texts use MarcadorQuebraLinha, which TextoDadosAdicionais turns into
 * CR LF at the end. The percent mode set through SetTributosPercentual governs both
 * PercentualTributos and the per-item tax percent. The kv functions at the ends format values,
 * dates, CEPs, phones and addresses.
 */
#include "dfe/nfe/danfe/TRURoNFeDANFEClass.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/DocumentoNFeModelo.h"
#include "dfe/nfe/TNFe.h"
#include "platform/db/Decimal.h"
#include "platform/util/Texto.h"

namespace {

// Replaces the line marker in the final additional-data text.
const QString dcCrLf = QStringLiteral("\r\n");

// Layout 4.00 moved the medicine's batch to the batch-tracking group.
bool dcLayout400(const TNFe &NFe)
{
    // The tolerance lets a version stored as 3.9999999 still count as 4.00.
    return NFe.infNFe.versao >= 4.0 - 1e-9;
}

bool dcItemValido(const TNFe &NFe, int Index)
{
    return Index >= 0 && Index < NFe.det.Count();
}

// One entry of a detail text: written only when the member is asked for.
class dcDetalhe
{
public:
    // The text starts with a break, so a non-empty detail begins on its own line. A detail with no
    // entries still yields that one break.
    explicit dcDetalhe(QString quebra) : m_quebra(std::move(quebra)), m_texto(m_quebra) {}
    void Entrada(bool incluir, const QString &rotulo, const QString &valor)
    {
        if (incluir)
            m_texto += rotulo + valor + m_quebra;
    }
    QString Texto() const { return m_texto; }

private:
    QString m_quebra;
    QString m_texto;
};

// Referenced documents: "NFe Ref.:(k1), (k2), CTe Ref.:(k3)".
void dcAcrescentarReferencia(QString &texto, const QString &rotulo, const QString &valor)
{
    // Example: NFe k1, NFe k2, then CTe k3 give "NFe Ref.:(k1), (k2), CTe Ref.:(k3)". A label
    // already in the text is not repeated.
    if (texto.isEmpty())
        texto = rotulo;
    else if (texto.contains(rotulo))
        texto += QStringLiteral(", ");
    else
        texto += QStringLiteral(", ") + rotulo;
    texto += QLatin1Char('(') + valor + QLatin1Char(')');
}

double dcPercentual(double parte, double base)
{
    // A zero or negative base gives 0 instead of dividing by it.
    return base > 0 ? parte * 100.0 / base : 0.0;
}

} // namespace

namespace kv {

QString formatarValorNFe(DecimalFixo valor, const QString &mascara)
{
    // Four decimals exactly, so the amount reaches the format unchanged.
    return formatarMascaraBR(Decimal::fromString(valor.paraTexto(DecimalFixo::Casas)), mascara);
}

QString formatarDataNFe(const QDateTime &data)
{
    // An invalid date prints as nothing.
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatarDataHoraNFe(const QDateTime &data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

} // namespace kv

using kv::formatarDataHoraNFe;
using kv::formatarDataNFe;
using kv::formatarValorNFe;

TRURoNFeDANFEClass::TRURoNFeDANFEClass(TRURoComponent *AOwner)
    : TRURoDFeDANFeReport(AOwner)
{
    // These are the default members. Others, such as the vehicle's operation type, print only once
    // they are added to the set.
    DetVeiculos = {dv_chassi, dv_xCor, dv_nSerie, dv_tpComb, dv_nMotor, dv_anoMod, dv_anoFab};
    DetMedicamentos = {dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC};
    DetArmamentos = {da_tpArma, da_nSerie, da_nCano, da_descr};
    DetCombustiveis = {dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE};
    DetRastros = {dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg};
}

TRURoNFeDANFEClass::~TRURoNFeDANFEClass() = default;

void TRURoNFeDANFEClass::SetTributosPercentual(TdfPercentualTributos valor)
{
    m_tributosPercentual = valor;
    // Leaving the personalized mode clears the custom percent.
    if (valor != ptPersonalizado)
        m_tributosPercentualPersonalizado = 0;
}

void TRURoNFeDANFEClass::SetTributosPercentualPersonalizado(double valor)
{
    // The custom value is kept only in the personalized mode, so the mode must be set first; a
    // value set before the mode is stored as 0.
    m_tributosPercentualPersonalizado = m_tributosPercentual == ptPersonalizado ? valor : 0;
}

QString TRURoNFeDANFEClass::TextoInfAdProduto(const kv::DocumentoNFe &NFe, int Index)
{
    // An index out of range gives an empty text, without the base class text.
    if (Index < 0 || Index >= NFe.det_Count())
        return QString();
    QString r = TRURoDFeDANFeReport::TextoInfAdProduto(NFe, Index);
    const auto *modelo = dynamic_cast<const kv::DocumentoNFeModelo *>(&NFe);
    // Only documents that carry a TNFe get the tax and specific details; other documents get just
    // the base text.
    if (!modelo)
        return r;
    const TNFe &nfe = modelo->Modelo();
    r += TextoVTribItemPerc(nfe, Index);
    // Order on the DANFE: tax, then vehicle, medicine, traceability, weapon and fuel.
    if (ImprimeDetalhamentoEspecifico)
        r += TextoVeiculo(nfe, Index) + TextoMedicamentos(nfe, Index) + TextoRastros(nfe, Index) +
             TextoArmamentos(nfe, Index) + TextoCombustivel(nfe, Index);
    return r;
}

QString TRURoNFeDANFEClass::TextoInfAdProduto(const TNFe &NFe, int Index)
{
    // Wraps the TNFe so both overloads share the same path.
    return TextoInfAdProduto(kv::DocumentoNFeModelo(NFe), Index);
}

QString TRURoNFeDANFEClass::TextoDescricaoProduto(const TNFe &NFe, int Index)
{
    return TRURoDFeDANFeReport::TextoDescricaoProduto(kv::DocumentoNFeModelo(NFe), Index);
}

QString TRURoNFeDANFEClass::TextoVeiculo(const TNFe &NFe, int Index)
{
    if (!dcItemValido(NFe, Index))
        return QString();
    const TveicProd &v = NFe.det[Index]->prod.veicProd;
    // A blank chassis means the item is not a vehicle, so it gets no vehicle block at all.
    if (v.chassi.isEmpty())
        return QString();
    const TDetVeiculos &s = DetVeiculos;
    dcDetalhe d(TextoQuebraDeLinha());
    d.Entrada(s.Contem(dv_tpOp), QStringLiteral("TIPO DA OPERAÇÃO: "), VeiculoTipoOperacaoToDescricao(v.tpOp));
    d.Entrada(s.Contem(dv_chassi), QStringLiteral("CHASSI: "), v.chassi);
    d.Entrada(s.Contem(dv_cCor), QStringLiteral("CÓDIGO DA COR: "), v.cCor);
    d.Entrada(s.Contem(dv_xCor), QStringLiteral("NOME DA COR: "), v.xCor);
    d.Entrada(s.Contem(dv_pot), QStringLiteral("POTÊNCIA DO MOTOR: "), v.pot);
    d.Entrada(s.Contem(dv_cilin), QStringLiteral("CILINDRADAS: "), v.cilin);
    d.Entrada(s.Contem(dv_pesoL), QStringLiteral("PESO LÍQUIDO: "), v.pesoL);
    d.Entrada(s.Contem(dv_pesoB), QStringLiteral("PESO BRUTO: "), v.pesoB);
    d.Entrada(s.Contem(dv_nSerie), QStringLiteral("NÚMERO DE SÉRIE: "), v.nSerie);
    d.Entrada(s.Contem(dv_tpComb), QStringLiteral("COMBUSTÍVEL: "), VeiculoCombustivelToDescricao(v.tpComb));
    d.Entrada(s.Contem(dv_nMotor), QStringLiteral("NÚMERO DO MOTOR: "), v.nMotor);
    d.Entrada(s.Contem(dv_CMT), QStringLiteral("CAP. MÁX. TRAÇÃO: "), v.CMT);
    d.Entrada(s.Contem(dv_dist), QStringLiteral("DISTÂNCIA ENTRE EIXOS: "), v.dist);
    // Years and capacity print even when zero, unlike the medicine and traceability fields.
    d.Entrada(s.Contem(dv_anoMod), QStringLiteral("ANO DO MODELO: "), QString::number(v.anoMod));
    d.Entrada(s.Contem(dv_anoFab), QStringLiteral("ANO DE FABRICAÇÃO: "), QString::number(v.anoFab));
    d.Entrada(s.Contem(dv_tpPint), QStringLiteral("TIPO DE PINTURA: "), v.tpPint);
    d.Entrada(s.Contem(dv_tpVeic), QStringLiteral("TIPO DE VEÍCULO: "), VeiculoTipoToDescricao(v.tpVeic));
    d.Entrada(s.Contem(dv_espVeic), QStringLiteral("ESPÉCIE DO VEÍCULO: "), VeiculoEspecieToDescricao(v.espVeic));
    d.Entrada(s.Contem(dv_VIN), QStringLiteral("VIN (CHASSI): "), VeiculoVINToDescricao(v.VIN));
    d.Entrada(s.Contem(dv_condVeic), QStringLiteral("CONDIÇÃO DO VEÍCULO: "), VeiculoCondicaoToDescricao(v.condVeic));
    d.Entrada(s.Contem(dv_cMod), QStringLiteral("CÓDIGO MARCA MODELO: "), v.cMod);
    d.Entrada(s.Contem(dv_cCorDENATRAN), QStringLiteral("CÓDIGO COR DENATRAN: "),
              VeiculoCorToDescricao(v.cCorDENATRAN));
    d.Entrada(s.Contem(dv_lota), QStringLiteral("CAPACIDADE MÁXIMA DE LOTAÇÃO: "), QString::number(v.lota));
    d.Entrada(s.Contem(dv_tpRest), QStringLiteral("RESTRIÇÃO: "), VeiculoRestricaoToDescricao(v.tpRest));
    return d.Texto();
}

QString TRURoNFeDANFEClass::TextoMedicamentos(const TNFe &NFe, int Index)
{
    if (!dcItemValido(NFe, Index))
        return QString();
    const TMedCollection &med = NFe.det[Index]->prod.med;
    if (med.IsEmpty())
        return QString();
    const TDetMedicamentos &s = DetMedicamentos;
    const bool v400 = dcLayout400(NFe);
    dcDetalhe d(TextoQuebraDeLinha());
    for (const TMedCollectionItem &m : med) {
        if (v400) {
            // From layout 4.00, the ANVISA code prints whatever the set holds, even when blank.
            // The batch fields then come from TextoRastros.
            d.Entrada(true, QStringLiteral("Registro ANVISA "), m.cProdANVISA);
        } else {
            d.Entrada(s.Contem(dm_nLote) && !m.nLote.isEmpty(), QStringLiteral("LOTE: "), m.nLote);
            d.Entrada(s.Contem(dm_qLote) && !m.qLote.ehZero(), QStringLiteral("QTD: "),
                      formatarValorNFe(m.qLote, QStringLiteral(",0.000")));
            d.Entrada(s.Contem(dm_dFab) && m.dFab.isValid(), QStringLiteral("FAB: "), formatarDataNFe(m.dFab));
            d.Entrada(s.Contem(dm_dVal) && m.dVal.isValid(), QStringLiteral("VAL: "), formatarDataNFe(m.dVal));
        }
        // The price cap prints in both layouts, but only when positive.
        d.Entrada(s.Contem(dm_vPMC) && m.vPMC > 0, QStringLiteral("PMC: R$"), formatarValorNFe(m.vPMC));
    }
    return d.Texto();
}

QString TRURoNFeDANFEClass::TextoArmamentos(const TNFe &NFe, int Index)
{
    if (!dcItemValido(NFe, Index))
        return QString();
    const TArmaCollection &armas = NFe.det[Index]->prod.arma;
    if (armas.IsEmpty())
        return QString();
    const TDetArmamentos &s = DetArmamentos;
    dcDetalhe d(TextoQuebraDeLinha());
    for (const TArmaCollectionItem &a : armas) {
        d.Entrada(s.Contem(da_tpArma), QStringLiteral("TIPO DE ARMA: "), ArmaTipoToDescricao(a.tpArma));
        d.Entrada(s.Contem(da_nSerie), QStringLiteral("No. SÉRIE ARMA: "), a.nSerie);
        d.Entrada(s.Contem(da_nCano), QStringLiteral("No. SÉRIE CANO: "), a.nCano);
        d.Entrada(s.Contem(da_descr), QStringLiteral("DESCRIÇÃO ARMA: "), a.descr);
    }
    return d.Texto();
}

QString TRURoNFeDANFEClass::TextoCombustivel(const TNFe &NFe, int Index)
{
    if (!dcItemValido(NFe, Index))
        return QString();
    const TComb &c = NFe.det[Index]->prod.comb;
    // A product code of zero or less means the item has no fuel group.
    if (c.cProdANP <= 0)
        return QString();
    const TDetCombustiveis &s = DetCombustiveis;
    const QString m4 = QStringLiteral(",0.0000");
    dcDetalhe d(TextoQuebraDeLinha());
    d.Entrada(s.Contem(dc_cProdANP), QStringLiteral("CÓD. PRODUTO ANP: "), QString::number(c.cProdANP));
    d.Entrada(s.Contem(dc_CODIF) && !c.CODIF.isEmpty(), QStringLiteral("AUTORIZAÇÃO/CODIF: "), c.CODIF);
    d.Entrada(s.Contem(dc_qTemp) && c.qTemp > 0, QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: "),
              formatarValorNFe(c.qTemp, m4));
    d.Entrada(s.Contem(dc_UFCons), QStringLiteral("UF DE CONSUMO: "), c.UFCons);
    // dc_CIDE itself governs nothing: each CIDE line has its own member.
    if (c.CIDE.qBCProd > 0) {
        // These CIDE lines appear only when the CIDE base is positive.
        d.Entrada(s.Contem(dc_qBCProd), QStringLiteral("BASE DE CÁLCULO CIDE: "), formatarValorNFe(c.CIDE.qBCProd, m4));
        d.Entrada(s.Contem(dc_vAliqProd), QStringLiteral("ALÍQUOTA CIDE: "), formatarValorNFe(c.CIDE.vAliqProd, m4));
        d.Entrada(s.Contem(dc_vCIDE), QStringLiteral("VALOR CIDE: "), formatarValorNFe(c.CIDE.vCIDE));
    }
    const Tencerrante &e = c.encerrante;
    // The pump-meter block needs a nozzle number. Its heading is an entry with no value, so it
    // takes a line of its own.
    if (e.nBico > 0) {
        const QString m3 = QStringLiteral(",0.000");
        d.Entrada(true, QStringLiteral("ENCERRANTE"), QString());
        d.Entrada(true, QStringLiteral("BICO: "), QString::number(e.nBico));
        d.Entrada(e.nBomba > 0, QStringLiteral("BOMBA: "), QString::number(e.nBomba));
        d.Entrada(true, QStringLiteral("TANQUE: "), QString::number(e.nTanque));
        d.Entrada(true, QStringLiteral("NO INÍCIO: "), formatarValorNFe(e.vEncIni, m3));
        d.Entrada(true, QStringLiteral("NO FINAL: "), formatarValorNFe(e.vEncFin, m3));
    }
    return d.Texto();
}

QString TRURoNFeDANFEClass::TextoRastros(const TNFe &NFe, int Index)
{
    if (!dcItemValido(NFe, Index))
        return QString();
    const TRastroCollection &rastros = NFe.det[Index]->prod.rastro;
    // An empty selection drops the whole block, not even leaving the lone break that the other
    // detail texts give.
    if (DetRastros.Vazio() || rastros.IsEmpty())
        return QString();
    const TDetRastros &s = DetRastros;
    dcDetalhe d(TextoQuebraDeLinha());
    for (const TRastroCollectionItem &r : rastros) {
        d.Entrada(s.Contem(dr_nLote) && !r.nLote.isEmpty(), QStringLiteral("LOTE: "), r.nLote);
        d.Entrada(s.Contem(dr_qLote) && !r.qLote.ehZero(), QStringLiteral("QTD: "),
                  formatarValorNFe(r.qLote, QStringLiteral(",0.000")));
        d.Entrada(s.Contem(dr_dFab) && r.dFab.isValid(), QStringLiteral("FAB: "), formatarDataNFe(r.dFab));
        d.Entrada(s.Contem(dr_dVal) && r.dVal.isValid(), QStringLiteral("VAL: "), formatarDataNFe(r.dVal));
        d.Entrada(s.Contem(dr_cAgreg) && !r.cAgreg.isEmpty(), QStringLiteral("C.AGREGAÇÃO: "), r.cAgreg);
    }
    return d.Texto();
}

double TRURoNFeDANFEClass::ValorDescontoItem(kv::DecimalFixo Desconto, double ValorUnitario, double Quantidade)
{
    const double desconto = Desconto.paraDouble();
    // When the percent option is off, the amount is returned unchanged.
    if (!ImprimeDescPorPercentual)
        return desconto;
    if (desconto > 0 && ValorUnitario > 0 && Quantidade > 0)
        return desconto * 100.0 / (ValorUnitario * Quantidade);
    return 0;
}

QString TRURoNFeDANFEClass::TextoDocReferenciados(const TNFe &NFe)
{
    if (!ExibeDadosDocReferenciados || NFe.ide.NFref.IsEmpty())
        return QString();
    QString r;
    for (const TNFrefCollectionItem &ref : NFe.ide.NFref) {
        if (!ref.refNFe.isEmpty()) {
            // In the 44-digit access key, the two digits from position 20 are the document model:
            // 59 for CF-e SAT, 65 for NFC-e, and any other value counts as NF-e.
            const QString modelo = ExtrairChaveAcesso(ref.refNFe).mid(20, 2);
            const QString rotulo = modelo == QLatin1StringView("59")   ? QStringLiteral("CFe-SAT Ref.:")
                                   : modelo == QLatin1StringView("65") ? QStringLiteral("NFCe Ref.:")
                                                                       : QStringLiteral("NFe Ref.:");
            dcAcrescentarReferencia(r, rotulo, FormatarChaveAcesso(ref.refNFe));
        }
        if (!ref.refCTe.isEmpty())
            dcAcrescentarReferencia(r, QStringLiteral("CTe Ref.:"), FormatarChaveAcesso(ref.refCTe));
        // One reference may feed several labels if it fills more than one group.
        if (ref.refECF.mod != ECFModRefVazio)
            dcAcrescentarReferencia(r, QStringLiteral("ECF Ref.:"),
                                    QStringLiteral("modelo: ") + ECFModRefToStr(ref.refECF.mod) +
                                        QStringLiteral(" ECF: ") + ref.refECF.nECF + QStringLiteral(" COO: ") +
                                        ref.refECF.nCOO);
        // A paper NF is recognised by its issuer's CNPJ, and a producer's NFP by a positive
        // number.
        if (!ref.refNF.CNPJ.isEmpty())
            dcAcrescentarReferencia(r, QStringLiteral("NF Ref.:"),
                                    QStringLiteral("série: ") + QString::number(ref.refNF.serie) +
                                        QStringLiteral(" número: ") + QString::number(ref.refNF.nNF) +
                                        QStringLiteral(" emit: ") + FormatarCNPJouCPF(ref.refNF.CNPJ) +
                                        QStringLiteral(" modelo: ") + QString::number(ref.refNF.mod));
        if (ref.refNFP.nNF > 0)
            dcAcrescentarReferencia(r, QStringLiteral("NFP Ref.:"),
                                    QStringLiteral("série: ") + QString::number(ref.refNFP.serie) +
                                        QStringLiteral(" número: ") + QString::number(ref.refNFP.nNF) +
                                        QStringLiteral(" modelo: ") + ref.refNFP.mod + QStringLiteral(" emit: ") +
                                        FormatarCNPJouCPF(ref.refNFP.CNPJCPF) + QStringLiteral(" IE: ") +
                                        ref.refNFP.IE + QStringLiteral(" UF: ") + CodigoUFParaSigla(ref.refNFP.cUF));
    }
    // The closing break is added only when at least one reference was written.
    if (!r.isEmpty())
        r += TextoQuebraDeLinha();
    return r;
}

QString TRURoNFeDANFEClass::TextoContingencia(const TNFe &NFe)
{
    const QString marcador = MarcadorQuebraLinha();
    switch (NFe.ide.tpEmis) {
    case teNormal:
        return QString();
    case teDPEC: {
        // A blank start time or reason becomes a single space, so its label still prints.
        const QString inicio = NFe.ide.dhCont.isValid() ? formatarDataHoraNFe(NFe.ide.dhCont) : QStringLiteral(" ");
        const QString motivo = NFe.ide.xJust.isEmpty() ? QStringLiteral(" ") : NFe.ide.xJust;
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO "
                              "BRASIL") +
               marcador + QStringLiteral("DATA/HORA INÍCIO: ") + inicio + marcador +
               QStringLiteral("MOTIVO CONTINGÊNCIA: ") + motivo + marcador;
    }
    // Every other type of emission other than normal and DPEC gets the generic notice.
    default:
        return QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") + marcador;
    }
}

double TRURoNFeDANFEClass::PercentualTributos(double Tributos, double ValorProdutos, double ValorNF)
{
    // Any mode outside these three gives 0.
    switch (m_tributosPercentual) {
    case ptValorProdutos: return dcPercentual(Tributos, ValorProdutos);
    case ptValorNF: return dcPercentual(Tributos, ValorNF);
    case ptPersonalizado: return m_tributosPercentualPersonalizado;
    }
    return 0;
}

QString TRURoNFeDANFEClass::TextoVTribItemPerc(const TNFe &NFe, int Index)
{
    // Items without a tax amount, or with the option off, add nothing.
    if (!dcItemValido(NFe, Index) || !ExibeTotalTributosItem)
        return QString();
    const TDetCollectionItem &item = *NFe.det[Index];
    const kv::DecimalFixo vTotTrib = item.imposto.vTotTrib;
    if (vTotTrib.ehZero())
        return QString();
    QString r = TextoQuebraDeLinha() + QStringLiteral("Val Aprox Tributos: ") + formatarValorNFe(vTotTrib);
    const TProd &p = item.prod;
    // The ptValorNF mode adds freight, other costs, insurance, IPI and ICMS ST to the product
    // value. Every other mode, the personalized one included, uses the product value alone.
    const kv::DecimalFixo base =
        m_tributosPercentual == ptValorNF
            ? p.vProd + p.vFrete + p.vOutro + p.vSeg + item.imposto.IPI.vIPI + item.imposto.ICMS.vICMSST
            : p.vProd;
    // Example: taxes of 12.34 on a base of 100 add a share of 12.34 percent after the amount. A
    // zero base prints the amount only.
    if (!base.ehZero())
        r += QStringLiteral(" (") +
             kv::formatarMascaraBR(vTotTrib.paraDouble() * 100.0 / base.paraDouble(), QStringLiteral(",0.00")) +
             QStringLiteral("%)");
    return r;
}

bool TRURoNFeDANFEClass::MostrarDescontoItem(double valor) const
{
    // Any other setting shows the discount.
    switch (ImprimeDescAcrescItem) {
    case idaiSempre: return true;
    case idaiNunca: return false;
    case idaiComValor: return valor > 0;
    }
    return true;
}

QString TRURoNFeDANFEClass::TextoProtocolo(const TNFe &NFe)
{
    // The protocol appears only for the teContingencia and teFSDA types of emission, and only with
    // status 100.
    if ((NFe.ide.tpEmis != teContingencia && NFe.ide.tpEmis != teFSDA) || NFe.procNFe.cStat != 100)
        return QString();
    return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: ") + NFe.procNFe.nProt + QLatin1Char(' ') +
           formatarDataHoraNFe(NFe.procNFe.dhRecbto) + MarcadorQuebraLinha();
}

QString TRURoNFeDANFEClass::TextoSuframa(const TNFe &NFe)
{
    if (NFe.dest.ISUF.isEmpty() || !ExibeDadosInscricaoSuframa)
        return QString();
    return QStringLiteral("INSCRIÇÃO SUFRAMA: ") + NFe.dest.ISUF + MarcadorQuebraLinha();
}

QString TRURoNFeDANFEClass::TextoPagamentos(const TNFe &NFe)
{
    if (ExibeCampoDePagamento != eipAdicionais || NFe.pag.IsEmpty())
        return QString();
    QString r;
    for (const TpagCollectionItem &p : NFe.pag) {
        // Example: two payments give "Pagamento(s): (A R$x, B R$y)", with the closing parenthesis
        // and a break added after the loop.
        r += r.isEmpty() ? QStringLiteral("Pagamento(s): (") : QStringLiteral(", ");
        r += FormaPagamentoToDescricao(p.tPag, p.xPag) + QStringLiteral(" R$") + formatarValorNFe(p.vPag);
    }
    return r + QLatin1Char(')') + TextoQuebraDeLinha();
}

QString TRURoNFeDANFEClass::TextoDadosAdicionais(const TNFe &NFe)
{
    const kv::DocumentoNFeModelo doc(NFe);
    // This order is the order of the lines in the block, ending with the contingency notice.
    QString r = TextoProtocolo(NFe) + TextoSuframa(NFe) + TextoPagamentos(NFe) + TextoDocReferenciados(NFe) +
                TextoInfCpl(doc) + TextoObsFisco(doc) + TextoProcReferenciado(doc) + TextoInfContr(doc) +
                TextoInfAdFisco(doc) + TextoContingencia(NFe);
    const QString marcador = MarcadorQuebraLinha();
    // Replacing an empty marker would put CR LF between every character, so an empty marker leaves
    // the text as it is.
    if (!marcador.isEmpty())
        r.replace(marcador, dcCrLf);
    return r;
}

namespace kv {

QString formatarCEPNFe(int cep)
{
    if (cep <= 0)
        return QString();
    // Example: 1310100 is padded to "01310100" and printed as "01310-100". Zero or less prints
    // nothing.
    const QString t = QStringLiteral("%1").arg(cep, 8, 10, QLatin1Char('0'));
    return t.left(5) + QLatin1Char('-') + t.mid(5);
}

QString formatarFoneNFe(const QString &fone)
{
    QString d = kv::somenteDigitos(fone);
    // Only one leading zero is dropped. For example, "011 98765-4321" becomes the 11 digits
    // 11987654321, printed as "(11)98765-4321".
    if (d.startsWith(QLatin1Char('0')))
        d.remove(0, 1);
    if (d.isEmpty())
        return QString();
    QString mascara;
    switch (d.size()) {
    case 9: mascara = QStringLiteral("*****-****"); break;
    case 10: mascara = QStringLiteral("(**)****-****"); break;
    case 11: mascara = QStringLiteral("(**)*****-****"); break;
    case 12: mascara = QStringLiteral("+**(**)****-****"); break;
    default:
        // Eight digits or fewer use "****-****", so 7 digits give "1234-567". Above 13 digits, the
        // extra ones are dropped.
        mascara = d.size() >= 13 ? QStringLiteral("+**(**)*****-****") : QStringLiteral("****-****");
        break;
    }
    QString r;
    int i = 0;
    for (QChar c : mascara) {
        if (c == QLatin1Char('*')) {
            // Digits run out quietly, while the literal characters of the mask are still written.
            if (i < d.size())
                r += d[i++];
        } else {
            r += c;
        }
    }
    return r;
}

QString enderecoCompletoNFe(const TenderEmit &endereco)
{
    // The comma is always written, even with an empty number, and a complement follows after a
    // space.
    QString r = endereco.xLgr + QStringLiteral(", ") + endereco.nro;
    if (!endereco.xCpl.isEmpty())
        r += QLatin1Char(' ') + endereco.xCpl;
    return r;
}

} // namespace kv
