#pragma once
// The deletion of a register row that other rows still name: the database
// refuses it at commit, naming the table that points; these routines give the
// row back on the screen and put the refusal into the screen's words.

#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <functional>

class TDataSource;

// Applies the dataset's pending deletion as GravaDados does; when it fails
// (the database keeps a row that is still referred to), the row comes back
// on the screen with no deletion left pending to fail again at the next
// save, and the error goes on to the caller.
void GravaExclusao(TDataSource *fonte);

namespace kv {

// A screen's own refusals of a deletion: each a statement that finds a row of
// another table pointing at the row (its "from" names that table) and the
// words the screen says then.
using UsosRegistro = QList<QPair<QString, QString>>;
// The words for a deletion the database refused because a row of another
// table still points at the deleted row: the screen's own refusal for that
// table among `usos`, else the database's message, which names the table.
// Empty when the error is anything else.
QString RecusaReferencia(const std::exception &erro, const UsosRegistro &usos = {});
// Runs the deletion (a confirmation that deletes, a delete applied at once);
// a refusal of the database for a row still referred to is shown as
// information, in the words RecusaReferencia gives, and answers false. Any
// other error goes on to the caller.
bool ExcluiOuRecusa(const std::function<void()> &exclusao, const UsosRegistro &usos = {});

} // namespace kv
