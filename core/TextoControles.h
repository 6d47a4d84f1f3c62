#pragma once
// The text of the controls that code fields and their description fields
// are made of (edits, data-aware edits, memos, combo boxes, labels, panels),
// read and written alike. A data-aware code field takes a value through its
// field, and only while its dataset is being edited or inserted: a browsing
// record is never changed behind the user's back.

#include <QList>
#include <QString>

class QWidget;

namespace kv {

QString TextoControle(const QWidget *controle);
// Assigns the text as the user would see it typed (OnChange fires).
void DefineTextoControle(QWidget *controle, const QString &texto);
// A code field: a data-aware edit through its field, any other by its text.
void DefineCodigo(QWidget *controle, const QString &texto);
// Empties a code field (its field becomes NULL) or any other control.
void EsvaziaCodigo(QWidget *controle);
void EsvaziaControles(const QList<QWidget *> &controles);
// Gives the control the focus when it can take it.
void FocaSePossivel(QWidget *controle);

} // namespace kv
