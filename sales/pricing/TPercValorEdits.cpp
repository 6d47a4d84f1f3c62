/*
 * Wires a percentage edit and one or two value edits to their enter, change and exit events, so
 * that leaving an edit after a change rewrites its partners from the base edits. Entering an edit
 * clears the change flag and any change sets it. The exit handlers return early while the flag is
 * clear, so tabbing through an edit derives nothing. Sums are worked at the Decimal scale with
 * halves to even and rounded only for display: values to four decimals, the percentage to two.
 * Each carried change clears the flag and then calls the screen's recompute callback.
 */
#include "sales/pricing/TPercValorEdits.h"

#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "platform/ui/StdCtrls.h"

namespace percvaloredits {

using kv::Decimal;

// The share `percentual` of the base's figure.
Decimal parte(const kv::EditBase *base, const Decimal &percentual)
{
    // The multiplication comes before the division. Example: base 80 and 12,5 % give 80 × 12,5 /
    // 100 = 10.
    return TextoParaValor(base->Text())
        .multiply(percentual, Decimal::Scale, kv::Rounding::HalfEven)
        .divide(Decimal(100), Decimal::Scale, kv::Rounding::HalfEven);
}

// A value shown with four decimals, halves to even.
QString quatroCasas(const Decimal &valor)
{
    return valor.round(4, kv::Rounding::HalfEven).format(u"#,##0.0000");
}

// The value's share of its base applied to the other base; 0 when the
// value's base is not positive.
Decimal proporcional(const kv::EditBase *valor, const kv::EditBase *base, const kv::EditBase *outraBase)
{
    // Example: value 10 over base 80 with an other base of 960 gives 10 × 960 / 80 = 120.
    const Decimal total = TextoParaValor(base->Text());
    if (total.sign() <= 0)
        return Decimal();
    return TextoParaValor(valor->Text())
        .multiply(TextoParaValor(outraBase->Text()), Decimal::Scale, kv::Rounding::HalfEven)
        .divide(total, Decimal::Scale, kv::Rounding::HalfEven);
}

} // namespace percvaloredits

TPercValorEdits::TPercValorEdits(kv::EditBase *percentual, kv::EditBase *valor, kv::EditBase *base,
                                 std::function<void()> recalcula)
    : m_percentual(percentual), m_valor(valor), m_base(base), m_recalcula(std::move(recalcula))
{
    // Only the percentage and value edits are hooked. The base edits are read but not watched, so
    // after a base change the screen has to call CalcularValores.
    ligaEdit(m_percentual);
    ligaEdit(m_valor);
    m_percentual->OnExit = [this](TObject *) { SaiPercentual(); };
    m_valor->OnExit = [this](TObject *) { SaiValor(); };
}

// Delegates first so the product-side edits are wired, then hooks the supplier value edit; the
// supplier base is only read.
TPercValorEdits::TPercValorEdits(kv::EditBase *percentual, kv::EditBase *valor, kv::EditBase *valorFornecedor,
                                 kv::EditBase *base, kv::EditBase *baseFornecedor, std::function<void()> recalcula)
    : TPercValorEdits(percentual, valor, base, std::move(recalcula))
{
    m_valorFornecedor = valorFornecedor;
    m_baseFornecedor = baseFornecedor;
    ligaEdit(m_valorFornecedor);
    m_valorFornecedor->OnExit = [this](TObject *) { SaiValorFornecedor(); };
}

void TPercValorEdits::ligaEdit(kv::EditBase *e)
{
    // A read-only edit skips EntraCampo but still resets the flag, so leaving it without a change
    // does nothing.
    e->OnEnter = [this, e](TObject *) {
        if (!e->ReadOnly())
            EntraCampo(e);
        m_alterado = false;
    };
    e->OnChange = [this](TObject *) { m_alterado = true; };
}

void TPercValorEdits::CalcularValores()
{
    const kv::Decimal percentual = TextoParaValor(m_percentual->Text());
    m_valor->SetText(percvaloredits::quatroCasas(percvaloredits::parte(m_base, percentual)));
    // With only one pair, only the product value is written.
    if (m_valorFornecedor)
        m_valorFornecedor->SetText(percvaloredits::quatroCasas(percvaloredits::parte(m_baseFornecedor, percentual)));
}

void TPercValorEdits::concluiAlteracao()
{
    // Clearing here means Alterado() reads false once a change has been carried through, including
    // the marks left by the SetText calls just made.
    m_alterado = false;
    if (m_recalcula)
        m_recalcula();
}

void TPercValorEdits::SaiPercentual()
{
    // SaiCampo runs before the flag test, so an editable edit gets it even when nothing changed.
    if (!m_percentual->ReadOnly())
        SaiCampo(m_percentual);
    if (!m_alterado)
        return;
    CalcularValores();
    concluiAlteracao();
}

void TPercValorEdits::derivaPercentual(kv::EditBase *valor, kv::EditBase *base)
{
    const kv::Decimal total = TextoParaValor(base->Text());
    kv::Decimal percentual;
    // Example: value 10 over base 80 gives 10 × 100 / 80 = 12,5, shown as "12,50". A base of 0
    // keeps the default Decimal.
    if (total.sign() > 0)
        percentual = TextoParaValor(valor->Text())
                         .multiply(kv::Decimal(100), kv::Decimal::Scale, kv::Rounding::HalfEven)
                         .divide(total, kv::Decimal::Scale, kv::Rounding::HalfEven);
    m_percentual->SetText(percentual.round(2, kv::Rounding::HalfEven).format(u"#,##0.00"));
}

void TPercValorEdits::SaiValor()
{
    if (!m_valor->ReadOnly())
        SaiCampo(m_valor);
    if (!m_alterado)
        return;
    derivaPercentual(m_valor, m_base);
    // The other packaging's value in the same proportion as the one typed
    // (the percentage shown is rounded to cents).
    if (m_valorFornecedor)
        m_valorFornecedor->SetText(
            percvaloredits::quatroCasas(percvaloredits::proporcional(m_valor, m_base, m_baseFornecedor)));
    concluiAlteracao();
}

void TPercValorEdits::SaiValorFornecedor()
{
    if (!m_valorFornecedor->ReadOnly())
        SaiCampo(m_valorFornecedor);
    if (!m_alterado)
        return;
    derivaPercentual(m_valorFornecedor, m_baseFornecedor);
    // Mirror of SaiValor. Example: supplier value 120 over supplier base 960 with product base 80
    // gives 120 × 80 / 960 = 10.
    m_valor->SetText(percvaloredits::quatroCasas(percvaloredits::proporcional(m_valorFornecedor, m_baseFornecedor, m_base)));
    concluiAlteracao();
}
