#pragma once
// The data module of a small CRUD register: one row of one table at a time
// in a cached query, its update statements made from the field list, the
// key drawn from the table's sequence on insert, required fields checked
// before the post, and a deletion refused while another table refers to the
// row (asked again inside the deletion's transaction, under the row's
// lock). Deletions are written at once; posts at once too when asked,
// otherwise by the screen's controller.

#include "platform/db/TDataSource.h"
#include "platform/db/TFieldType.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace kv {

struct CampoModulo {
    const char *nome;
    TFieldType tipo;
    int tamanho;
    const char *rotulo;
    bool obrigatorio;
};

struct DefinicaoModulo {
    const char *nomeQuery;      // "QDepp"
    const char *select;         // the row by its key, ":0"
    const char *tabela;
    const char *chave;
    const char *sequencia;      // "select nextval ('seq_depp')"; null: a typed key
    std::vector<CampoModulo> campos;
    const char *sqlUso;         // finds a row that refers to the key; null: none
    const char *mensagemUso;
    bool gravaAoPostar;
};

class ModuloCadastroSimples : public QObject
{
    Q_OBJECT
public:
    ModuloCadastroSimples(QObject *dono, const DefinicaoModulo &definicao);
    ~ModuloCadastroSimples() override;

    TQuery Q;
    TUpdateSQL US;
    TDataSource Ds;

    // Run after the key was set to 0 (focus, defaults).
    std::function<void(TDataSet *)> AoNovoRegistro;
    // Run after the required fields, before the key is drawn.
    std::function<void(TDataSet *)> AoValidar;

    void NewRecord(TDataSet *DataSet);
    void BeforePost(TDataSet *DataSet);
    void AfterPost(TDataSet *DataSet);
    void BeforeDelete(TDataSet *DataSet);
    void AfterDelete(TDataSet *DataSet);

private:
    DefinicaoModulo m_def;
    // The key of the row being deleted.
    QVariant m_excluida;
};

} // namespace kv
