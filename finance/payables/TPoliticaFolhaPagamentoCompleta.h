#pragma once
// The complete payroll's pay of one employee from its components: the
// salary (S), the receipts and the discounts, combined by the policy into
// the contribution base, the legal charges, the net and the management
// salary. Percentages are given as numbers of percent (9 for 9 %). Nothing
// is rounded here: the payables round when they are booked.

#include "platform/db/Decimal.h"

class TSalarioBase
{
public:
    explicit TSalarioBase(const kv::Decimal &valor) : m_valor(valor) {}
    kv::Decimal Valor() const { return m_valor; }

private:
    kv::Decimal m_valor;
};

class TRecebimentos
{
public:
    TRecebimentos(const TSalarioBase &salario, const kv::Decimal &salarioFamilia, const kv::Decimal &gratificacao,
                  const kv::Decimal &quinquenio, const kv::Decimal &ajudaCusto, const kv::Decimal &percInsalubridade,
                  const kv::Decimal &horaExtra, const kv::Decimal &assiduidade, const kv::Decimal &adicionalNoturno,
                  const kv::Decimal &descansoRemunerado, const kv::Decimal &comissao);

    kv::Decimal ValorInsalubridade() const;
    // What counts for social security, severance fund and income tax:
    // salary, unhealthy-work allowance, bonus and five-year pay, overtime,
    // attendance bonus and night work.
    kv::Decimal BaseContribuicao() const;
    kv::Decimal Total() const;
    // The salary the management sees, before the employer's vouchers.
    kv::Decimal Gerencial() const;

private:
    TSalarioBase m_salario;
    kv::Decimal m_salarioFamilia, m_gratificacao, m_quinquenio, m_ajudaCusto, m_percInsalubridade, m_horaExtra,
        m_assiduidade, m_adicionalNoturno, m_descansoRemunerado, m_comissao;
};

class TDescontos
{
public:
    TDescontos(const TSalarioBase &salario, const kv::Decimal &percINSS, const kv::Decimal &percValeTransporte,
               const kv::Decimal &percValeRefeicao, const kv::Decimal &percValeAlimentacao,
               const kv::Decimal &percINSSEmpregador, const kv::Decimal &valeTransporteEmpregador,
               const kv::Decimal &valeRefeicaoEmpregador, const kv::Decimal &valeAlimentacaoEmpregador,
               const kv::Decimal &sindicato, const kv::Decimal &pensaoAlimenticia, const kv::Decimal &faltas);

    kv::Decimal INSS(const kv::Decimal &base) const;
    kv::Decimal INSSEmpregador(const kv::Decimal &base) const;
    kv::Decimal ValeTransporte() const;
    kv::Decimal ValeRefeicao() const;
    kv::Decimal ValeAlimentacao() const;
    kv::Decimal Total(const kv::Decimal &base) const;
    kv::Decimal ValeTransporteEmpregador() const { return m_vtEmpregador; }
    kv::Decimal ValeRefeicaoEmpregador() const { return m_vrEmpregador; }
    kv::Decimal ValeAlimentacaoEmpregador() const { return m_vaEmpregador; }

private:
    TSalarioBase m_salario;
    kv::Decimal m_percINSS, m_percVT, m_percVR, m_percVA, m_percINSSEmpregador, m_vtEmpregador, m_vrEmpregador,
        m_vaEmpregador, m_sindicato, m_pensao, m_faltas;
};

// The 26 amounts of a payroll row, in this order.
struct ValoresFolhaCompleta {
    kv::Decimal salario, salarioFamilia, gratificacao, quinquenio, ajudaCusto, percInsalubridade, horaExtra,
        assiduidade, adicionalNoturno, descansoRemunerado, comissao, percINSS, percValeTransporte, percValeRefeicao,
        percValeAlimentacao, percINSSEmpregador, valeTransporteEmpregador, valeRefeicaoEmpregador,
        valeAlimentacaoEmpregador, sindicato, percIRRF, percFGTS, deducaoIRRF, dependentesIRRF, pensaoAlimenticia,
        faltas;
};

class TPoliticaFolhaPagamentoCompleta
{
public:
    explicit TPoliticaFolhaPagamentoCompleta(const ValoresFolhaCompleta &v);

    const TRecebimentos &Recebimentos() const { return m_recebimentos; }
    const TDescontos &Descontos() const { return m_descontos; }
    kv::Decimal BaseContribuicao() const;
    kv::Decimal ValorINSS() const;
    kv::Decimal ValorINSSEmpregador() const;
    // Never below zero: a deduction larger than the tax leaves no tax.
    kv::Decimal ValorIRRF() const;
    kv::Decimal ValorFGTS() const;
    kv::Decimal TotalRecebimentos() const;
    kv::Decimal TotalDescontos() const;
    kv::Decimal SalarioGerencial() const;
    kv::Decimal SalarioLiquido(const kv::Decimal &adiantamentos) const;

private:
    ValoresFolhaCompleta m_v;
    TSalarioBase m_salario;
    TRecebimentos m_recebimentos;
    TDescontos m_descontos;
};
