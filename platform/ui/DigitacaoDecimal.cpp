#include "platform/ui/DigitacaoDecimal.h"

#include "platform/db/TField.h"

#include <QVariant>
#include <QWidget>

namespace kv {

namespace digitacaodecimal {
constexpr const char *Propriedade = "kvDigitacaoDecimal";
} // namespace digitacaodecimal

void MarcaDigitacaoDecimal(QWidget *controle, bool decimal)
{
    controle->setProperty(digitacaodecimal::Propriedade, decimal);
}

bool DigitacaoDecimal(const QWidget *controle)
{
    return controle && controle->property(digitacaodecimal::Propriedade).toBool();
}

bool CampoDecimal(const TField *campo)
{
    if (!campo)
        return false;
    switch (campo->DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

} // namespace kv
