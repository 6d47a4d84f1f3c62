#pragma once
// Saving and deleting through datasets with cached updates: applying the
// pending records inside a transaction, building an update object's insert
// and modify statements from the fields a user set or changed, copying a
// record, the delete confirmations, the listing preview and two small query
// routines.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class TDataSet;
class TDataSource;
class TField;
class TQuery;

// Applies the dataset's pending records in a transaction begun directly on
// vuzov and commits. On any error the transaction is rolled back and the
// error raised again with the records still pending, so the user can
// correct them and save again.
void GravaDados(TDataSource *fonte);
// GravaDados when the dataset has pending records; then, with atualizar,
// the dataset's AfterScroll handler runs.
void GravaPendentes(TDataSource *fonte, bool atualizar);
// Gives every detail row whose key is 0 or less the master's key and applies
// the detail inside the caller's transaction (no commit here). Does nothing
// when the detail has nothing pending.
void GravaDetalheComChave(TDataSet *detalhe, TField *chaveMestre, TField *chaveDetalhe);

// For BeforePost handlers: refuses the post (warning, focus on the field's
// control, silent abort) at the first required field left empty; then
// writes the update object's insert statement (inserting, or editing a row
// whose insert is still pending: every non-NULL field) or modify statement (editing: every changed field; none changed
// keeps the previous statement), normalising the texts it lists.
void ValidaEGeraSQL(TDataSource *fonte, const QString &tabela, const QStringList &chaves);
void ValidaEGeraSQL(TDataSource *fonte, const QString &tabela, const QString &chave);

// Inserts a copy of the row the statement selects. The copy gets its
// identity by the screen that copies: the classic product register, the
// wholesale sales goals and the product composition zero the first field;
// every other screen marks the description " - COPIA".
void DuplicaRegistro(TDataSource *fonte, const QList<QLineEdit *> &controles, const QString &sql);

// "tem certeza que deseja excluir <entidade>" and the description in quotes;
// on Yes deletes the current row (the screen's AfterDelete applies it).
void ConfirmaExclusao(TDataSource *fonte, const QString &descricao, const QString &entidade);
// Asks, then runs the delete statement in its own transaction and reopens
// the dataset. A failure is rolled back and not reported; the rows stay.
void ExcluiComSQL(TDataSource *fonte, const QString &sql);

// Shows the rows of the statement in the listing preview, titled and with
// the columns labelled as the data source's fields are.
void Listagem(TDataSource *fonte, const QString &titulo, const QString &sql);

// A new query on the recorded database, opened through AbreTabela; the
// caller owns it.
std::unique_ptr<TQuery> AbrirConsulta(const QString &sql);
// Opens the dataset; errors reach the caller unchanged.
void AbreDataSet(TDataSet *dataSet);

namespace kv {

// One column of the listing preview.
struct ColunaListagem {
    QString campo;
    QString titulo;
    int largura = 0; // pixels
};

// What the listing preview is given: its open query, its columns in order,
// the two header lines and the print title.
struct DadosListagem {
    TQuery *consulta = nullptr;
    std::vector<ColunaListagem> colunas;
    QStringList cabecalho;
    QString tituloImpressao;

    // Widens the last column to reach the grid's width less 22 pixels.
    void AlargaUltimaColuna(int larguraGrade);
};

// The listing preview form shows the listing modally and is released
// afterwards; the printing subsystem registers it at start. Until then
// Listagem raises "not built yet".
extern std::function<void(DadosListagem &)> MostraListagem;

// The code-field routines record the copy's code as the remembered code and
// save the control's text as its dependent text; registered at start. Not
// set: the copy is made without remembering.
extern std::function<void(const QString &codigo, QLineEdit *dependente)> LembraCodigoCopia;

} // namespace kv
