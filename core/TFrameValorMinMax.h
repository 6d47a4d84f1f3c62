#pragma once
// A filter on a value: "at least", "at most" or "between" two values,
// turned into an SQL condition on a column.

#include "platform/ui/Forms.h"

class TComboBox;
class TEdit;
class TLabel;

class TFrameValorMinMax : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameValorMinMax(QWidget *parent = nullptr);

    TComboBox *cbFlag;
    TEdit *EditVlIni;
    TLabel *Lblentre;
    TEdit *EditVlFim;

    // A start value, or "Entre:" with an end value.
    bool Preenchido() const;
    // " and <coluna> >= v", " and <coluna> <= v" or " and <coluna> between a
    // and b"; empty when not filled. Kind 0 reads decimals ("1,5" -> 1.5000),
    // kind 1 integers; an unreadable value counts as 0.
    QString CondicaoSQL(const QString &coluna, int tipoValor) const;

private:
    void mostraFim();
};
