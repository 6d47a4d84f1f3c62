/*
 * Builds the value filter: a combo with three comparisons, a start edit, and an end edit with its
 * "e" label. The end edit and label show only while "Entre:" is chosen. CondicaoSQL turns both
 * edits into SQL literals through valorminmax::valor. The combo's index then chooses the operator
 * that joins them to the column.
 */
#include "core/TFrameValorMinMax.h"

#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "platform/db/Decimal.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/ui/StdCtrls.h"

namespace valorminmax {

// Compared with the combo's text in mostraFim and Preenchido, so it must equal the third item
// exactly.
const QString Entre = QStringLiteral("Entre:");

QString valor(const QString &texto, int tipo)
{
    // Kind 1 reads an integer: "12" gives 12, while "abc" or "1,5" give 0.
    if (tipo == 1) {
        bool ok = false;
        const int v = texto.trimmed().toInt(&ok);
        return QString::number(ok ? v : 0);
    }
    // Any other kind is read as a typed decimal; a failed read leaves zero, which ValorSQL then
    // writes as an SQL literal.
    kv::Decimal d;
    if (!kv::LeNumeroDigitado(texto.trimmed(), &d))
        d = kv::Decimal();
    return ValorSQL(d);
}

} // namespace valorminmax

TFrameValorMinMax::TFrameValorMinMax(QWidget *parent) : TFrame(parent)
{
    SetName(QStringLiteral("FrameValorMinMax"));
    resize(330, 26);
    cbFlag = new TComboBox(this);
    cbFlag->SetName(QStringLiteral("cbFlag"));
    cbFlag->SetStyle(csDropDownList);
    cbFlag->SetItems({QStringLiteral("Maior ou igual a:"), QStringLiteral("Inferior ou igual a:"), valorminmax::Entre});
    cbFlag->SetItemIndex(0);
    cbFlag->SetBounds(0, 2, 130, 22);
    EditVlIni = new TEdit(this);
    EditVlIni->SetName(QStringLiteral("EditVlIni"));
    EditVlIni->SetBounds(134, 2, 80, 22);
    Lblentre = new TLabel(this, QStringLiteral("e"));
    Lblentre->SetName(QStringLiteral("Lblentre"));
    Lblentre->SetBounds(218, 5, 12, 16);
    EditVlFim = new TEdit(this);
    EditVlFim->SetName(QStringLiteral("EditVlFim"));
    EditVlFim->SetBounds(232, 2, 80, 22);
    new TCompCtrl(EditVlIni);
    new TCompCtrl(EditVlFim);
    cbFlag->OnChange = [this](TObject *) { mostraFim(); };
    // Called once here so the end fields start hidden, because the first item is selected.
    mostraFim();
}

void TFrameValorMinMax::mostraFim()
{
    const bool entre = cbFlag->Text() == valorminmax::Entre;
    EditVlFim->SetVisible(entre);
    Lblentre->SetVisible(entre);
}

bool TFrameValorMinMax::Preenchido() const
{
    // The end edit counts only under "Entre:"; while hidden, its text is ignored.
    return !EditVlIni->Text().isEmpty() || (cbFlag->Text() == valorminmax::Entre && !EditVlFim->Text().isEmpty());
}

QString TFrameValorMinMax::CondicaoSQL(const QString &coluna, int tipoValor) const
{
    if (!Preenchido())
        return {};
    // Both values are read even when only one is used. With "Entre:", kind 1, an empty start and
    // an end of 10, the start becomes 0, giving " and col between 0 and 10".
    const QString inicio = valorminmax::valor(EditVlIni->Text(), tipoValor);
    const QString fim = valorminmax::valor(EditVlFim->Text(), tipoValor);
    // The operator follows the combo's index, not its text: items 0, 1 and 2 give >=, <= and
    // between.
    switch (cbFlag->ItemIndex()) {
    case 0:
        return QStringLiteral(" and ") + coluna + QStringLiteral(" >= ") + inicio;
    case 1:
        return QStringLiteral(" and ") + coluna + QStringLiteral(" <= ") + inicio;
    case 2:
        return QStringLiteral(" and ") + coluna + QStringLiteral(" between ") + inicio + QStringLiteral(" and ") + fim;
    default:
        // No selection (index -1) gives no condition.
        return {};
    }
}
