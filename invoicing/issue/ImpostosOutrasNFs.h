#pragma once
// The item panel of the other-outgoing-invoice screen as text, edit by edit,
// and the taxes computed into it: the suggestion made when the quantity is
// left (from the tax rule row of the operation, product, company and
// partner) and the recomputation of each tax when one of its edits is left.
// Nothing here reads the database: the rule row comes from ItensOutrasNFs.
//
// Amounts read back from an edit ignore the thousands separators, and an
// edit that holds no number counts as 0. Results are written "#,##0.00".
// Rounding to n decimals rounds halves to the even digit.

#include "platform/db/Decimal.h"

#include <QString>

#include <optional>

namespace kv {

struct PainelOutrasNFs {
    // Product, packaging and quantities.
    QString Produto, ProDes, UveCod, UveDes, QtdeDisp, UN, Mult, Valor, Qtde, CFOP;
    // ICMS, with the Simples Nacional credit and the FCP.
    QString CST, AliqICMS, PautaICMS, BCICMS, VLICMS, CSOSN, AliqCredSN, VlCredSN, AliqFCP, VlFCP;
    // ICMS by tax substitution.
    QString AliqICMSST, PautaICMSST, BCST, VLICMSST, AliqFCPST, VlFCPST;
    // IPI.
    QString CSTIPI, AliqIPI, PautaIPI, VLIPI;
    // The tax reform's IBS (municipal and state) and CBS.
    QString ClassTribCod;
    QString AliqIBSMun, RedIBSMun, BCIBSMun, VlIBSMun;
    QString AliqIBSUF, RedIBSUF, BCIBSUF, VlIBSUF;
    QString AliqCBS, RedCBS, BCCBS, VlCBS;
    QString InfAdc;

    void Limpa() { *this = PainelOutrasNFs(); }
};

// The row of the tax rule statement: the item's tax data for the operation,
// product, company and the partner's state. The first block is what the
// adding checks read; a missing value is an empty optional.
struct RegraOutrasNFs {
    QString ncm;                       // proncm
    std::optional<int> regimeEmpresa;  // empregtribcod
    std::optional<int> grupo;          // gtcod
    int empresa = 0;                   // empparcod
    QString nomeEmpresa;               // the company's pardes

    int cfop = 0;                      // cfopcod
    QString cst;                       // gtcstcod
    Decimal aliqICMS, percReducaoBC, pauta, pautaST, aliqST, iva;
    int csosn = 0;                     // gtcsosncod
    Decimal percCreditoSN, creditoSN;  // gtperccredicmssn, vCredICMSSN
    Decimal aliqIPI;                   // percipi
    QString cstIPI;                    // ipi_cst
    Decimal aliqPIS, pautaPIS;         // pisaliq, pisvlpauta
    QString cstPisCofins;              // piscst
    Decimal aliqCOFINS, pautaCOFINS;   // cofinsaliq, cofinsvlpauta
    QString beneficio;                 // ben_cbenef
    QString statusOperacao;            // opnfsta
    QString classTrib;                 // gtclasstribcod
    Decimal aliqIBSMun, redIBSMun, aliqIBSUF, redIBSUF, aliqCBS, redCBS;
};

// An amount read from an edit: thousands separators ignored, no number 0.
Decimal NumeroPainel(const QString &texto);
// An amount written into an edit: two decimals, "#,##0.00".
QString TextoPainel(const Decimal &valor);
// Halves to even, as every rounding of the panel.
Decimal Arredonda(const Decimal &valor, int casas);

// Leaving the quantity: CFOP, CSTs, rates, bases and values suggested from
// the rule. A reduced ICMS base is the item's total reduced as the
// invoicing run reduces it; an ST base without a unit base is the item's
// own total with its own IPI.
void SugereImpostos(PainelOutrasNFs &p, const RegraOutrasNFs &r);

// Leaving a tax's edits recomputes its value.
void RecalculaICMS(PainelOutrasNFs &p);
void RecalculaCreditoSN(PainelOutrasNFs &p);
void RecalculaST(PainelOutrasNFs &p);
void RecalculaIPI(PainelOutrasNFs &p);
// One of IBS municipal, IBS state or CBS: its rate, reduction, base and
// the value written.
void RecalculaIBSCBS(const QString &aliquota, const QString &reducao, const QString &base, QString &valor);

} // namespace kv
