/*
 * Reads and writes the visible text of the platform's controls by testing their kind in a fixed
 * order, and fills or empties code boxes. For an edit tied to a field, DefineCodigo and
 * EsvaziaCodigo change the field instead of the control, and only while its dataset is being
 * edited or inserted; otherwise they leave both untouched. Controls of no recognised kind are
 * ignored by the text functions here.
 */
#include "core/TextoControles.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

namespace textocontroles {

TField *campoEditavel(QWidget *controle)
{
    auto *db = dynamic_cast<TDBEdit *>(controle);
    TField *campo = db ? db->Field() : nullptr;
    if (!campo)
        return nullptr;
    // Assumes the field belongs to a dataset; a dataset that is only browsing gives null, so the
    // caller changes nothing.
    const TDataSetState estado = campo->DataSet()->State();
    return estado == dsEdit || estado == dsInsert ? campo : nullptr;
}

} // namespace textocontroles

QString TextoControle(const QWidget *controle)
{
    // Kinds are tried in this order; a control of none of them reads as an empty text.
    if (auto *e = dynamic_cast<const EditBase *>(controle))
        return e->Text();
    if (auto *m = dynamic_cast<const MemoBase *>(controle))
        return m->Text();
    if (auto *c = dynamic_cast<const ComboBase *>(controle))
        return c->Text();
    if (auto *l = dynamic_cast<const TLabel *>(controle))
        return l->Caption();
    if (auto *p = dynamic_cast<const TPanel *>(controle))
        return p->Caption();
    return QString();
}

void DefineTextoControle(QWidget *controle, const QString &texto)
{
    if (auto *e = dynamic_cast<EditBase *>(controle))
        e->SetText(texto);
    else if (auto *m = dynamic_cast<MemoBase *>(controle))
        m->SetText(texto);
    else if (auto *c = dynamic_cast<ComboBase *>(controle))
        c->SetText(texto);
    else if (auto *l = dynamic_cast<TLabel *>(controle))
        l->SetCaption(texto);
    else if (auto *p = dynamic_cast<TPanel *>(controle))
        p->SetCaption(texto);
}

void DefineCodigo(QWidget *controle, const QString &texto)
{
    // The text of a TDBEdit is never set directly, so outside edit or insert the call does
    // nothing.
    if (dynamic_cast<TDBEdit *>(controle)) {
        if (TField *campo = textocontroles::campoEditavel(controle))
            campo->SetAsString(texto);
        return;
    }
    DefineTextoControle(controle, texto);
}

void EsvaziaCodigo(QWidget *controle)
{
    if (dynamic_cast<TDBEdit *>(controle)) {
        // Same rule as DefineCodigo: the field is cleared only in edit or insert.
        if (TField *campo = textocontroles::campoEditavel(controle))
            campo->Clear();
        return;
    }
    DefineTextoControle(controle, QString());
}

void EsvaziaControles(const QList<QWidget *> &controles)
{
    // Goes straight to each control's text, without the field path of EsvaziaCodigo.
    for (QWidget *c : controles)
        DefineTextoControle(c, QString());
}

void FocaSePossivel(QWidget *controle)
{
    auto *c = dynamic_cast<TWinControl *>(controle);
    // Controls that are not a TWinControl, or that cannot take focus, are skipped silently.
    if (c && c->CanFocus())
        c->SetFocus();
}

} // namespace kv
