/*
 * Works out one employee's payroll amounts from a ValoresFolhaCompleta row. The policy copies the
 * row and builds a salary, a receipts object and a discounts object from it. Receipts give the
 * contribution base, and the policy passes that base into the discounts for INSS and their total.
 * IRRF, FGTS and the employer vouchers used by the management salary are read straight from the
 * copied row. Every result is recomputed on each call from the stored values.
 */
#include "finance/payables/TPoliticaFolhaPagamentoCompleta.h"

using kv::Decimal;

namespace {

// p % of v, exactly.
Decimal percentual(const Decimal &p, const Decimal &v)
{
    // Multiplies before dividing, e.g. p=9, v=2000 gives 18000/100 = 180.
    return p * v / Decimal(100);
}

} // namespace

TRecebimentos::TRecebimentos(const TSalarioBase &salario, const Decimal &salarioFamilia, const Decimal &gratificacao,
                             const Decimal &quinquenio, const Decimal &ajudaCusto, const Decimal &percInsalubridade,
                             const Decimal &horaExtra, const Decimal &assiduidade, const Decimal &adicionalNoturno,
                             const Decimal &descansoRemunerado, const Decimal &comissao)
    : m_salario(salario), m_salarioFamilia(salarioFamilia), m_gratificacao(gratificacao), m_quinquenio(quinquenio),
      m_ajudaCusto(ajudaCusto), m_percInsalubridade(percInsalubridade), m_horaExtra(horaExtra),
      m_assiduidade(assiduidade), m_adicionalNoturno(adicionalNoturno), m_descansoRemunerado(descansoRemunerado),
      m_comissao(comissao)
{
}

Decimal TRecebimentos::ValorInsalubridade() const
{
    // Taken on the bare salary, not on the base: 20 % of 2000 gives 400.
    return percentual(m_percInsalubridade, m_salario.Valor());
}

Decimal TRecebimentos::BaseContribuicao() const
{
    return m_salario.Valor() + ValorInsalubridade() + m_gratificacao + m_quinquenio + m_horaExtra + m_assiduidade
           + m_adicionalNoturno;
}

Decimal TRecebimentos::Total() const
{
    // The base plus the items that are paid but not contributed on: family allowance, expense
    // allowance, paid rest and commission.
    return BaseContribuicao() + m_salarioFamilia + m_ajudaCusto + m_descansoRemunerado + m_comissao;
}

Decimal TRecebimentos::Gerencial() const
{
    // Unlike the base, this leaves out overtime, attendance and night work, and it adds the
    // expense allowance, paid rest and commission. Family allowance stays out of both.
    return m_salario.Valor() + ValorInsalubridade() + m_gratificacao + m_quinquenio + m_ajudaCusto
           + m_descansoRemunerado + m_comissao;
}

TDescontos::TDescontos(const TSalarioBase &salario, const Decimal &percINSS, const Decimal &percValeTransporte,
                       const Decimal &percValeRefeicao, const Decimal &percValeAlimentacao,
                       const Decimal &percINSSEmpregador, const Decimal &valeTransporteEmpregador,
                       const Decimal &valeRefeicaoEmpregador, const Decimal &valeAlimentacaoEmpregador,
                       const Decimal &sindicato, const Decimal &pensaoAlimenticia, const Decimal &faltas)
    : m_salario(salario), m_percINSS(percINSS), m_percVT(percValeTransporte), m_percVR(percValeRefeicao),
      m_percVA(percValeAlimentacao), m_percINSSEmpregador(percINSSEmpregador), m_vtEmpregador(valeTransporteEmpregador),
      m_vrEmpregador(valeRefeicaoEmpregador), m_vaEmpregador(valeAlimentacaoEmpregador), m_sindicato(sindicato),
      m_pensao(pensaoAlimenticia), m_faltas(faltas)
{
}

Decimal TDescontos::INSS(const Decimal &base) const
{
    return percentual(m_percINSS, base);
}

Decimal TDescontos::INSSEmpregador(const Decimal &base) const
{
    return percentual(m_percINSSEmpregador, base);
}

// All three employee voucher shares are percentages of the salary alone, whatever the contribution
// base is.
Decimal TDescontos::ValeTransporte() const
{
    return percentual(m_percVT, m_salario.Valor());
}

Decimal TDescontos::ValeRefeicao() const
{
    return percentual(m_percVR, m_salario.Valor());
}

Decimal TDescontos::ValeAlimentacao() const
{
    return percentual(m_percVA, m_salario.Valor());
}

Decimal TDescontos::Total(const Decimal &base) const
{
    // IRRF is not part of this total, which is why the net subtracts it separately.
    return INSS(base) + m_sindicato + ValeTransporte() + ValeRefeicao() + ValeAlimentacao() + m_pensao + m_faltas;
}

// m_salario is declared before the receipts and discounts, so it is already built when both copy
// it here. Reordering the members would hand them an unconstructed salary.
TPoliticaFolhaPagamentoCompleta::TPoliticaFolhaPagamentoCompleta(const ValoresFolhaCompleta &v)
    : m_v(v), m_salario(v.salario),
      m_recebimentos(m_salario, v.salarioFamilia, v.gratificacao, v.quinquenio, v.ajudaCusto, v.percInsalubridade,
                     v.horaExtra, v.assiduidade, v.adicionalNoturno, v.descansoRemunerado, v.comissao),
      m_descontos(m_salario, v.percINSS, v.percValeTransporte, v.percValeRefeicao, v.percValeAlimentacao,
                  v.percINSSEmpregador, v.valeTransporteEmpregador, v.valeRefeicaoEmpregador,
                  v.valeAlimentacaoEmpregador, v.sindicato, v.pensaoAlimenticia, v.faltas)
{
}

Decimal TPoliticaFolhaPagamentoCompleta::BaseContribuicao() const
{
    return m_recebimentos.BaseContribuicao();
}

Decimal TPoliticaFolhaPagamentoCompleta::ValorINSS() const
{
    return m_descontos.INSS(BaseContribuicao());
}

Decimal TPoliticaFolhaPagamentoCompleta::ValorINSSEmpregador() const
{
    return m_descontos.INSSEmpregador(BaseContribuicao());
}

Decimal TPoliticaFolhaPagamentoCompleta::ValorIRRF() const
{
    // Dependents reduce the base before the rate, and the deduction comes off the tax. For
    // example, base 3000, INSS 270, dependents 230 and rate 15 give 375; a deduction of 400 leaves
    // -25, which becomes 0.
    const Decimal irrf = percentual(m_v.percIRRF, BaseContribuicao() - ValorINSS() - m_v.dependentesIRRF)
                         - m_v.deducaoIRRF;
    return irrf > Decimal(0) ? irrf : Decimal(0);
}

Decimal TPoliticaFolhaPagamentoCompleta::ValorFGTS() const
{
    return percentual(m_v.percFGTS, BaseContribuicao());
}

Decimal TPoliticaFolhaPagamentoCompleta::TotalRecebimentos() const
{
    return m_recebimentos.Total();
}

Decimal TPoliticaFolhaPagamentoCompleta::TotalDescontos() const
{
    return m_descontos.Total(BaseContribuicao());
}

Decimal TPoliticaFolhaPagamentoCompleta::SalarioGerencial() const
{
    // The employer's meal and food vouchers are taken as percentages of
    // the salary here, as the payroll has always shown them.
    return m_recebimentos.Gerencial() + percentual(m_v.valeRefeicaoEmpregador, m_v.salario)
           + percentual(m_v.valeAlimentacaoEmpregador, m_v.salario);
}

// Employer charges (employer INSS, FGTS, employer vouchers) are not taken from the employee. With
// receipts 2600, discounts 500, IRRF 50 and advances 300, the net is 1750.
Decimal TPoliticaFolhaPagamentoCompleta::SalarioLiquido(const Decimal &adiantamentos) const
{
    return TotalRecebimentos() - TotalDescontos() - ValorIRRF() - adiantamentos;
}
