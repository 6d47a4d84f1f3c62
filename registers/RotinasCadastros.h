#pragma once
// What the small registers of this folder share: the deletion guard of a row
// still referred to, a new key from a sequence, and the typed fields of a
// register's query.

#include "platform/db/TFieldType.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;
class TDBEdit;
class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;


namespace kv {

// Raises the message (an error, shown as a warning by the deletion) when the
// statement finds a row for the key.
void RecusaSeUtilizado(const QString &sql, const QVariant &chave, const QString &mensagem);
// A deletion the screen itself refuses (information) while the statement
// finds a row for the key; otherwise the usual confirmation.
void ExcluiSeLivre(TDataSource *fonte, const QString &sqlUso, const QVariant &chave, const QString &recusa,
                   const QString &descricao, const QString &entidade);
// While inserting, a key still 0 (or NULL) takes the statement's value.
void ChaveDaSequencia(TDataSet *dataSet, const QString &campo, const QString &sqlSequencia);
// A persistent field of the query with its label; `obrigatorio` makes the
// save refuse it empty.
TField *CampoCadastro(TQuery &query, const QString &nome, TFieldType tipo, int tamanho, const QString &rotulo,
                      bool obrigatorio);

// A data-aware edit of the field, typed in upper case, at x, y with the
// width given.
TDBEdit *EditDoCampo(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, int x, int y,
                     int largura);
// The rows a dataset shows, a row being inserted included (RecordCount
// leaves it out), for reading with ValueAt without leaving it.
int LinhasVisiveis(const TDataSet *dataSet);
// The insert, modify and delete statements of an update object over the
// table's columns, the modify and delete finding the row by the old key.
void DefineAtualizacao(TUpdateSQL &us, const QString &tabela, const QStringList &colunas,
                       const QStringList &chaves);

} // namespace kv
