#pragma once
// The handlers shared by every register dataset of a long-lived data module
// whose forms hold no dataset of their own (the sales and the finance data
// modules): the toolbar of the driving form follows the state and the
// rights, a new row has key 0 until its post draws the key from the table's
// sequence, the post is refused before any number is drawn when a required
// field is empty, and each post or delete is applied at once inside a
// transaction, a failed apply leaving the change pending.
//
// While a form is open it announces itself for its data source (ServeFonte),
// so the handlers can draw its toolbar and code panel; the forms find the
// data sources of modules above this folder by name (FonteCadastro).

#include "platform/db/TFieldType.h"
#include "shell/DatasetsCompartilhados.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

namespace kv {

struct ColunaCadastro {
    const char *nome;
    TFieldType tipo;
    int tamanho;
    const char *rotulo;
    bool obrigatorio;
};

// One register dataset and how it departs from the others.
struct DatasetCadastro {
    TQuery *query;
    TUpdateSQL *atualizacao;
    TDataSource *fonte;
    const char *nome;
    const char *tabela;
    const char *chave;
    const char *formatoChave;
    // None: the key is typed, or given by someone else.
    const char *sequencia;
    // The field that takes the focus on a new row.
    const char *foco;
    std::vector<ColunaCadastro> colunas;
    // After a delete, and after a cancel, the toolbar follows the routine's
    // own rights (which also set the listing button).
    bool direitosAposExcluir = false;
    bool direitosAposCancelar = false;
    // Each step runs after the pattern's own part of it.
    std::function<void(TDataSet *)> aoNovoRegistro = {};
    // What a new row gets before its insert statement is built.
    std::function<void(TDataSet *)> antesDeInserir = {};
    // In place of the pattern's validation (ValidaEGeraSQL) before a post.
    std::function<void(TDataSet *)> validacao = {};
    std::function<void(TDataSource *)> aoMudarEstado = {};
    std::function<void(TDataSet *)> aposRolar = {};
    // A second key column, the query's parameter :1 (a register keyed by
    // code and company).
    const char *segundaChave = nullptr;
};

class ModuloCadastrosPlanos : public QObject
{
public:
    explicit ModuloCadastrosPlanos(QObject *parent = nullptr);
    ~ModuloCadastrosPlanos() override;

    // The query on its table by key (every parameter 0: empty), its fields,
    // update object, data source and the pattern's handlers.
    void DefineCadastro(DatasetCadastro c);

    // The form driving the data source's toolbar, with its rights; an empty
    // form (the default, and after the form is gone) skips every step that
    // touches it.
    void Serve(TDataSource *fonte, const FormServido &form);
    const FormServido &Servido(const TDataSource *fonte) const;

    // The toolbar of the driving form from the state and its rights.
    void AtualizaBotoes(TDataSource *fonte);

private:
    const DatasetCadastro &cadastroDe(const TDataSet *dataSet) const;
    void novoRegistro(TDataSet *dataSet);
    void antesDeGravar(TDataSet *dataSet);

    std::vector<DatasetCadastro> cadastros_;
};

// The form a data source serves while it is open, for the modules that own
// the data source and the forms that bind to it.
void ServeFonte(TDataSource *fonte, const FormServido &form);
const FormServido &FormDaFonte(const TDataSource *fonte);

// A data module of a later folder offers a data source under its name while
// it lives; FonteCadastro raises the routine's "not available" message when
// nobody offers it.
void RegistraFonteCadastro(const QString &nome, TDataSource *fonte);
void RetiraFonteCadastro(const QString &nome, const TDataSource *fonte);
TDataSource *FonteCadastro(const QString &nome);

} // namespace kv
