#pragma once
// The figures of one reduction Z (counters, totals per tax rate, non-taxed
// totals, non-fiscal receipts, managerial reports, payment forms), the
// totals derived from them, and the one text in which every driver answers
// the data of a reduction.

#include "ecf/base/RegistrosECF.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TRURoECFDadosRZ
{
public:
    // Unset: -1 for counters and amounts, a null date, an empty text; unset
    // values are left out of the text.
    static inline const kv::Decimal Indefinido{-1};

    TRURoECFDadosRZ() { Zera(); }

    int NumCOO;
    int NumCFD;
    kv::Decimal TotalCancelamentosISSQN;
    int NumGNFC;
    int NumCRO;
    kv::Decimal VendaBruta;
    TRURoECFComprovantesNaoFiscais NaoFiscais;
    kv::Decimal TotalAcrescimos;
    kv::Decimal TotalDescontos;
    kv::Decimal TotalNaoTributado;
    TRURoECFRelatoriosGerenciais RelatoriosGerenciais;
    int NumCRZ;
    int NumGRG;
    kv::Decimal GrandeTotal;
    kv::Decimal TotalAcrescimosISSQN;
    kv::Decimal TotalNaoTributadoISSQN;
    kv::Decimal TotalIsencao;
    kv::Decimal TotalSubstituicaoTributaria;
    QDateTime DataECF;
    QDateTime DataHoraEmissao;
    kv::Decimal TotalNaoFiscal;
    kv::Decimal TotalDescontosISSQN;
    kv::Decimal TotalCancelamentosOPNF;
    kv::Decimal TotalAcrescimosOPNF;
    kv::Decimal TotalDescontosOPNF;
    kv::Decimal TotalCancelamentos;
    int NumGNF;
    kv::Decimal TotalIsencaoISSQN;
    kv::Decimal TotalSubstituicaoTributariaISSQN;
    kv::Decimal VendaLiquida;
    int NumCFC;
    int NumCCF;
    kv::Decimal TotalISSQN;
    kv::Decimal TotalICMS;
    int NumCDC;
    int NumCCDC;
    int NumNCN;
    TRURoECFFormasPagamento MeiosDePagamento;
    QString NumCOOInicial;
    QString NumECF;
    QString NumSerie;
    QString NumSerieMFD;
    QString NumLoja;
    kv::Decimal TotalTroco;

    // Every rate with its total, in the order added (owned), and the same
    // rates by kind (not owned).
    const TRURoECFAliquotas &TodasAliquotas() const { return m_todas; }
    const std::vector<TRURoECFAliquota *> &AliquotasICMS() const { return m_icms; }
    const std::vector<TRURoECFAliquota *> &AliquotasISSQN() const { return m_issqn; }

    QDate DataDoMovimento() const { return m_dataMovimento; }
    // Stores the date part only, when the value differs.
    void SetDataDoMovimento(const QDateTime &valor);

    void Zera();
    // Takes the rate into TodasAliquotas and into its kind's list; its
    // Sequencia ends as its position within its kind.
    void AdicionaAliquota(TRURoECFAliquota *aliquota);
    // Fills the derived totals still unset; never overwrites a value set.
    void CalculaTotais();
    // The reduction data text (INI sections, CR LF lines).
    QString MontaDadosReducaoZ() const;

private:
    TRURoECFAliquotas m_todas;
    std::vector<TRURoECFAliquota *> m_icms;
    std::vector<TRURoECFAliquota *> m_issqn;
    QDate m_dataMovimento;
};
