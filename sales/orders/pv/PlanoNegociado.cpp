/*
 * Implements the rules of a negotiated payment plan: generating the installments, spreading what
 * remains after an edited installment, checking what was entered against the order's total,
 * checking each installment's collection, due date and value, and two lookups by code.
 */
#include "sales/orders/pv/PlanoNegociado.h"

#include "core/ParcelasInfo.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"

#include <QStringList>

namespace kv {

std::vector<Parcela> GeraParcelasNegociadas(int quantidade, int intervalo, const QDate &primeiro, const Decimal &total)
{
    std::vector<Parcela> parcelas;
    // Only each installment's due date and value are kept from GeraParcelasInfo.
    for (const TParcelaInfo &p : GeraParcelasInfo(quantidade, false, intervalo, total, primeiro))
        parcelas.push_back({p.Vencimento, p.Valor});
    return parcelas;
}

std::vector<Decimal> RedistribuiParcelas(std::vector<Decimal> valores, int editada, const Decimal &total)
{
    // Installments 0 to editada-1 stay as they are. editada must leave at least one installment
    // after it, otherwise the list is returned unchanged.
    if (editada < 1 || editada >= int(valores.size()))
        return valores;
    Decimal soma;
    for (int i = 0; i < editada; ++i)
        soma += valores[size_t(i)];
    // If the installments kept already reach the total, there is nothing left to spread.
    if (total <= soma)
        return valores;
    // For example, with [30,30,30,30], editada 2 and a total of 100, DivideParcelas splits the
    // remaining 40 over the last 2 installments.
    const std::vector<Decimal> partes = DivideParcelas(total - soma, int(valores.size()) - editada);
    for (size_t i = 0; i < partes.size(); ++i)
        valores[size_t(editada) + i] = partes[i];
    return valores;
}

QString RecusaPlanoNegociado(bool negociado, int parcelas, const Decimal &lancado, const Decimal &total)
{
    // A plan that is not negotiated is refused only when values were entered on the negotiated
    // tab.
    if (!negociado)
        return lancado > Decimal()
                   ? QStringLiteral("Este pedido não tem um plano negociado mas há valores lançados na aba de plano "
                                    "negociado.")
                   : QString();
    if (parcelas <= 0)
        return QStringLiteral("Este pedido possui um plano negociado mas nao há valores lançados nas parcelas do plano.");
    // Any difference from the order's total is refused, and the message shows both figures
    // formatted as "#,##0.00".
    if (lancado != total)
        return QStringLiteral("Este pedido tem um plano negociado mas o valor lançado difere do valor do "
                              "pedido.\r\nValor Lançado: ")
               + lancado.format(u"#,##0.00") + QStringLiteral("\r\nValor Pedido : ") + total.format(u"#,##0.00");
    return QString();
}

bool PlanoNegociado(int plano)
{
    // A plan with no row reads as empty and counts as not negotiated.
    return RetornaValor(QStringLiteral("select plpgnegociado from plpg where plpgcod = :0"), plano).toString().trimmed()
           == QLatin1String("S");
}

RecusaParcela VerificaParcelaNegociada(int cobranca, const QDate &vencimento, const Decimal &valor, bool valorNulo,
                                       const QString &documento, const QDate &hoje)
{
    const QString vencimentoCampo = QStringLiteral("pvplpgdtvenc");
    // The checks run in order, and the first failure is returned with the field it belongs to. An
    // empty result means the installment is accepted.
    if (cobranca <= 0)
        return {QStringLiteral("Informe a Cobrança."), QStringLiteral("pvplpgtccod")};
    if (!vencimento.isValid())
        return {QStringLiteral("Informe a Data de Vencimento."), vencimentoCampo};
    if (vencimento < hoje)
        return {QStringLiteral("O vencimento não pode ser anterior à data de hoje."), vencimentoCampo};
    const QString tipo = documento.trimmed();
    // Cash ("DH") must fall due today, and a bank slip ("BO") must fall due later.
    if (tipo == QLatin1String("DH") && vencimento != hoje)
        return {QStringLiteral("Pagamentos em Dinheiro(DH) têm que ser à vista."), vencimentoCampo};
    if (tipo == QLatin1String("BO") && vencimento == hoje)
        return {QStringLiteral("Pagamentos em Boleto(BO) têm que ser à prazo."), vencimentoCampo};
    // A null value is refused separately from a value of zero or below.
    if (valorNulo || valor <= Decimal())
        return {QStringLiteral("Informe o Valor da Parcela."), QStringLiteral("pvplpgv")};
    return {};
}

QString DocumentoCobranca(int cobranca)
{
    // The trimmed document type of a collection, which VerificaParcelaNegociada takes as
    // documento.
    return RetornaValor(QStringLiteral("select tctdoc from tc where tccod = :0"), cobranca).toString().trimmed();
}

} // namespace kv
