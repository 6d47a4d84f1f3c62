#pragma once
// The item's sale value and discount percentage in the order entry screen:
// the user types either one, and the screen recomputes the other from the
// base value. This object tells which of the two the user really changed
// since entering it, so passing through an edit recomputes nothing.

#include "platform/db/Decimal.h"
#include "platform/ui/Controls.h"

#include <QObject>

#include <optional>

namespace kv {
class EditBase;
}

class TPoliticaCalculoEditValorDesc : public QObject
{
    Q_OBJECT
public:
    // Takes over the entry handlers of the sale value and percentage edits,
    // running the ones they had before its own. Belongs to the sale value
    // edit (freed with it).
    TPoliticaCalculoEditValorDesc(kv::EditBase *base, kv::EditBase *valor, kv::EditBase *percentual);

    // An empty edit becomes "0" first. Never true while the base is not
    // above 0, nor for a text that is no number (the item refuses it).
    bool ValorAlterado();
    bool PercentualAlterado();

private:
    bool alterado(kv::EditBase *edit, const std::optional<kv::Decimal> &naEntrada);

    kv::EditBase *m_base;
    kv::EditBase *m_valor;
    kv::EditBase *m_percentual;
    // What the edit held on entry; none when that was no number.
    std::optional<kv::Decimal> m_valorNaEntrada;
    std::optional<kv::Decimal> m_percentualNaEntrada;
    TNotifyEvent m_entradaValorAnterior;
    TNotifyEvent m_entradaPercentualAnterior;
};
