/*
 * Marks widgets as taking decimal input through a dynamic Qt property, tells whether a field holds
 * decimals, and writes the text a user typed into a field. For number fields the text is parsed
 * first and refused with an EDatabaseError before SetText runs, so a refused text leaves the field
 * unchanged.
 */
#include "platform/ui/DigitacaoDecimal.h"

#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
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
    // A null control counts as unmarked, and a property that was never set converts to false.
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

void EscreveTextoDigitado(TField *campo, const QString &texto, const QString &nome)
{
    // A field with its own conversion (OnSetText) decides for itself.
    if (!campo->OnSetText && !texto.trimmed().isEmpty()) {
        Decimal numero;
        int inteiro = 0;
        bool recusado = false;
        switch (campo->DataType()) {
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            // Float, currency and BCD fields are read as decimals; the parsed value is only used
            // to decide whether the text is refused.
            recusado = !LeNumeroDigitado(texto, &numero);
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
            recusado = !LeInteiroDigitado(texto, &inteiro);
            break;
        case ftLargeint:
        case ftAutoInc: {
            bool ok = false;
            // The parsed value is discarded: only whether the trimmed text fits a long long
            // decides refusal.
            texto.trimmed().toLongLong(&ok);
            recusado = !ok;
            break;
        }
        default:
            break;
        }
        // Only a text that failed its type's parse is refused; blank text, other types and fields
        // with OnSetText all reach SetText as they are.
        if (recusado)
            throw EDatabaseError(MensagemValorInvalido(nome.isEmpty() ? campo->DisplayName() : nome));
    }
    campo->SetText(texto);
}

} // namespace kv
