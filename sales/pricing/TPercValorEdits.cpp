#include "sales/pricing/TPercValorEdits.h"

#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "platform/ui/StdCtrls.h"

TPercValorEdits::TPercValorEdits(kv::EditBase *percentual, kv::EditBase *valor, kv::EditBase *base,
                                 std::function<void()> recalcula)
    : m_percentual(percentual), m_valor(valor), m_base(base), m_recalcula(std::move(recalcula))
{
    for (kv::EditBase *e : {m_percentual, m_valor}) {
        e->OnEnter = [this, e](TObject *) {
            if (!e->ReadOnly())
                EntraCampo(e);
            m_alterado = false;
        };
        e->OnChange = [this](TObject *) { m_alterado = true; };
    }
    m_percentual->OnExit = [this](TObject *) { SaiPercentual(); };
    m_valor->OnExit = [this](TObject *) { SaiValor(); };
}

void TPercValorEdits::SaiPercentual()
{
    if (!m_percentual->ReadOnly())
        SaiCampo(m_percentual);
    if (!m_alterado)
        return;
    const kv::Decimal valor = TextoParaValor(m_base->Text())
                                  .multiply(TextoParaValor(m_percentual->Text()), kv::Decimal::Scale,
                                            kv::Rounding::HalfEven)
                                  .divide(kv::Decimal(100), kv::Decimal::Scale, kv::Rounding::HalfEven);
    m_valor->SetText(valor.format(u"#,##0.0000"));
    m_alterado = false;
    if (m_recalcula)
        m_recalcula();
}

void TPercValorEdits::SaiValor()
{
    if (!m_valor->ReadOnly())
        SaiCampo(m_valor);
    if (!m_alterado)
        return;
    const kv::Decimal base = TextoParaValor(m_base->Text());
    kv::Decimal percentual;
    if (base.sign() > 0)
        percentual = TextoParaValor(m_valor->Text())
                         .multiply(kv::Decimal(100), kv::Decimal::Scale, kv::Rounding::HalfEven)
                         .divide(base, kv::Decimal::Scale, kv::Rounding::HalfEven);
    m_percentual->SetText(percentual.format(u"#,##0.00"));
    m_alterado = false;
    if (m_recalcula)
        m_recalcula();
}
