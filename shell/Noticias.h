#pragma once
// The maker's news: downloaded at every start from the news service as a
// JSON list and kept in the table news; the main form shows each user the
// recent active items the user has not dismissed.

#include <QDateTime>
#include <QList>
#include <QString>

struct TNewsItem {
    int id = 0;
    QString titulo;
    QString texto;
    QDateTime data;
    qint16 prioridade = 0;
};
using TNewsItemArray = QList<TNewsItem>;

// Imports the list of the first address, or of the second one when the first
// request fails. Never raises and shows nothing: any error ends the import,
// keeping the rows written before it.
void ImportaNovidades();
// The value of one key of a flat JSON object: a quoted value up to the next
// quote (escapes are not read), another up to the next "," or "}" and
// trimmed; empty when the key is missing.
QString ValorJSON(const QString &chave, const QString &objeto);
// The text without its tags and double line breaks, trimmed.
QString RemoveTagsHTML(const QString &texto);
// The user's items to show: active, published in the last 60 days, not
// dismissed; at most ten, highest priority and newest first.
TNewsItemArray CarregaNovidades();
// Records that the user dismissed the item; errors are ignored.
void RegistraNovidadeVista(int id);

namespace kv {

// The two addresses of the news service (scheme, host and port; the path is
// fixed). Read from the per-user settings "Novidades/Endereco1" and
// "Novidades/Endereco2" unless set here.
void DefineEnderecosNovidades(const QString &primeiro, const QString &segundo);
QStringList EnderecosNovidades();
// The body of the JSON list, as the import reads it.
void ImportaTextoNovidades(const QString &corpo);

} // namespace kv
