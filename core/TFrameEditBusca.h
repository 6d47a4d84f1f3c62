#pragma once
// The quick-search box screens place above a grid: the user types a text and
// the screen asks for a condition that matches it at the start of any of a
// list of columns, numbers and dates compared as the user reads them. The
// screen appends the condition to its statement and reopens its query.

#include "platform/ui/Forms.h"

#include <QList>

class QFrame;
class TEdit;
class TField;
class TLabel;

class TFrameEditBusca : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameEditBusca(QWidget *parent = nullptr);

    TLabel *Label1;
    QFrame *Shape1;
    TEdit *EditBusca;

    // The text last typed, never the placeholder.
    QString TextoBusca() const { return m_textoBusca; }
    // " and ( 1 <> 1 or <field> like '<text>%' ... )", one line per field,
    // each ended by CR LF; '' for an empty search text. The typed text is
    // made literal (quotes doubled, LIKE wildcards escaped).
    QString FiltroSQL(const QList<TField *> &campos) const;

    // The brush of the rounded shape behind the edit.
    TColor CorShape() const { return m_corShape; }

    void EditBuscaEnter(TObject *Sender);
    void EditBuscaExit(TObject *Sender);
    void EditBuscaKeyUp(TObject *Sender, quint16 &Key, TShiftState Shift);

private:
    void pintaShape(TColor cor);
    void mostraMarcador();

    QString m_textoBusca;
    TColor m_corShape = clWhite;
};
