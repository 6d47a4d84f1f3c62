#pragma once
// The taxes of an item of the invoicing run: which tax group (a row of gt)
// and CFOP the item takes, and what its PIS, COFINS, ICMS, IPI, Simples
// Nacional credit and ICMS substitution (ST) come to, with what each adds to
// the invoice header; the item's TARE rate and the invoice's freight
// retention.
//
// The choices read the database (operation, customer benefit, state pairs,
// product per company); the computation itself reads nothing: it takes the
// item's values and the tax group's columns and gives the item's columns and
// the header's sums. Rates and percentages are percentages (12 is 12 %).
// The item's own ICMS (plain, by unit base and with a reduced base) is kept
// unrounded, as the fiscal books sum it; the ST amount is rounded to cents,
// halves to even; the IPI and the Simples credit, which are amounts of their
// own, are rounded to cents the same way.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"

#include <QString>

#include <optional>

namespace kv {

// One customer kind's columns of a tax group (contributor or not).
struct ColunasGrupoTributacao {
    int modalidadeBC = 0;          // gtmodbcicms / gtmodbcicmsncontr
    Decimal percReducaoBC;         // gtpercrbcicms / gtpercrbcicmsncontricms
    Decimal pauta;                 // gtpauta / gtpautancontricms
    bool isento = false;           // gtisento / gtisentoncontricms = 'S'
    Decimal aliqICMS;              // gtaliqicms / gtaliqicmsncontricms
    Decimal aliqIPI;               // gtpercipi / gtpercipincontricms
    QString cstIPI;                // gtipi_cst / gtipi_cstncontricms
    Decimal aliqST;                // gtaliqicmsret / gtaliqicmsretncontr
    Decimal pautaST;               // gtpautaret / gtpautaretncontr
    Decimal percReducaoBCST;       // gtpercrbcicmsret / gtpercrbcicmsretncontr
    Decimal iva;                   // gtaliqiva / gtaliqivancontr
    bool stComIPI = false;         // gt_formula_st / gt_formula_stncontr non-zero
    QString cst;                   // gtcst / gtcstncontricms
    int cfop = 0;                  // gtcfopcod / gtcfopncontricms
};

// A row of gt; a code without a row reads as all zeros and empty texts.
struct GrupoTributacao {
    int codigo = 0;                // 0 when the code has no row
    ColunasGrupoTributacao contribuinte;
    ColunasGrupoTributacao naoContribuinte;
    Decimal percCreditoSN;         // gtpCredSN (contributors only)
    Decimal percDescontoIsencao;   // gt_perc_desconto_isencao
    int csosn = 0;                 // gtcsosncod
    QString mensagem;              // gtmens
    // Copied to the item as they are.
    int modalidadeBCST = 0;        // gtmodbcicmsret

    const ColunasGrupoTributacao &colunas(bool contribuinteICMS) const
    {
        return contribuinteICMS ? contribuinte : naoContribuinte;
    }
};

// Reads the tax group of that code.
GrupoTributacao LeGrupoTributacao(int codigo);

struct EntradaImpostosItem {
    Decimal valorTotal;    // the served value (valortotal)
    Decimal quantidade;    // the served quantity (pviqtdeatecar)
    Decimal valorItem;     // the item's nfivt (the served value plus the exemption discount)
    bool contribuinte = false;       // clicontricms = 'S'
    QString statusOperacao;          // opnfsta: 'G', 'C' or 'GC'
    const GrupoTributacao *grupo = nullptr;
};

// The item's tax columns and what they add to the header.
struct ImpostosItem {
    int modalidadeBC = 0;      // nfimodbcicms
    Decimal percReducaoBC;     // nfigtpercrbcicms
    Decimal pauta;             // nfigtpauta
    Decimal baseICMS;          // nfivbcicms
    Decimal aliqICMS;          // nfialiqicms
    Decimal isento;            // nfivisento
    Decimal outros;            // nfivoutros
    Decimal ipi;               // nfivipi
    QString cstIPI;            // nfiipi_cst
    Decimal aliqIPI;           // nfipercipi
    Decimal percCreditoSN;     // nfipcredsn (only when computed)
    Decimal creditoSN;         // nfivcredicmssn
    bool temCreditoSN = false;
    Decimal baseST;            // nfivbcicmsret
    Decimal valorST;           // nfivret

    // The header's sums: nfbcicms, nfvicms, nfvisento, nfvoutros, nfvipi,
    // nfbcicmssub, nfvicmssub.
    Decimal somaBaseICMS, somaICMS, somaIsento, somaOutros, somaIPI, somaBaseST, somaST;
};

class CalculoImpostosItem
{
public:
    static ImpostosItem Calcula(const EntradaImpostosItem &e);
};

// The ICMS base of a group that reduces it: the percentage (of the item's
// total) that is taxed. Every screen that suggests a reduced base uses it.
Decimal BaseICMSReduzida(const Decimal &valorTotal, const Decimal &percReducao);

// Which tax group the item takes. Interstate when the company's state is not
// the destination state. An ECF item (operation species 'CF') whose product
// has no ECF group raises "É necessário configurar um grupo de tributação
// ECF para o produto: " and the product. 0 when nothing gives one.
int GrupoTributacaoItem(const DadosOperacao &operacao, int empresa, int produto, int cliente,
                        const QString &ufEmpresa, const QString &ufDestino);
// The CFOP: the operation's own when it fixes them, else the tax group's
// column of the customer kind.
int CFOPItem(const DadosOperacao &operacao, const GrupoTributacao &grupo, bool contribuinte, bool interestadual);

// The PIS and COFINS columns stored on the item (no amount is computed).
struct PisCofinsItem {
    Decimal pis, pisAliqValor, pisPercRed;
    QString pisCST;
    Decimal cofins, cofinsAliqValor, cofinsPercRed;
    QString cofinsCST;
};
// The operation's PIS/COFINS when it has its own (opnfpiscofins 'S'), else
// none (the product's apply).
std::optional<PisCofinsItem> PisCofinsOperacao(int operacao);

// The item's TARE rate for its item code, within the state or not; 0
// without a row.
Decimal AliquotaTare(const QString &item, bool mesmoEstado);

struct RetencaoFrete {
    int codigo = 0;        // nf_freteret_cod; 0 leaves it unset
    Decimal valor;         // nf_freteret_valor
    Decimal icms;          // nf_freteret_icms
};
struct RegraRetencaoFrete {
    int codigo = 0;
    Decimal percBC;
    Decimal aliquota;
};
// The rule of the state pair; none without a row.
std::optional<RegraRetencaoFrete> LeRegraRetencaoFrete(const QString &ufOrigem, const QString &ufDestino);
// The retention of an invoice of that total under the rule; nothing
// retained without a rule or with a base percentage not above 0.
RetencaoFrete CalculaRetencaoFrete(const Decimal &totalNota, const std::optional<RegraRetencaoFrete> &regra);

} // namespace kv
