#pragma once
// A model describes one register table to the register form: table, key,
// sequence, description field, the phrase that names the entity in messages,
// the listing and search statements; and it carries the table's save rules
// (defaults of a new row, checks before saving or deleting). A register
// declares a descendant named "Modelo" + subject whose only duty is
// Configurar; it is created with kv::CriaModelo, which runs Configurar.

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class TDataSet;
class TDataSource;
class TField;

class ModeloBase
{
public:
    explicit ModeloBase(TDataSource *fonte);
    virtual ~ModeloBase();
    ModeloBase(const ModeloBase &) = delete;
    ModeloBase &operator=(const ModeloBase &) = delete;

    TDataSource *DataSource() const { return m_fonte; }
    TDataSet *DataSet() const { return m_dataSet; }

    // Set by Configurar.
    QString Tabela;          // "centro_custo"; empty: taken from the class name
    QString Sequencia;       // "seq_cc"
    QString CampoChave;      // "cc_id"
    QString CampoDescricao;  // "cc_descricao": searched and named on deletion
    QString Entidade;        // "o Centro de Custo", "a Seção"
    QString SqlListagem;
    QString SqlBusca;        // the search text is parameter :0
    QStringList CamposChave; // the key of the modify statement (compound keys: several)

    // Defaults of a new row; the key is already 0.
    virtual void NovoRegistro(TDataSet *dataSet);
    // After the save was applied.
    virtual void DepoisDeGravar(TDataSet *dataSet);
    // Before a row is deleted; raise or abort to refuse.
    virtual void AntesDeExcluir(TDataSet *dataSet);
    // First thing before a row is posted; raise or abort to stop the save.
    virtual void AntesDeGravar(TDataSet *dataSet);
    virtual void Configurar();
    // True when no required field is empty; otherwise one message per empty
    // field, in field order. Every field's control takes the focus in turn.
    virtual bool ValidarObrigatorios();

    // A new row whose key is still 0 gets the next value of the sequence.
    void GerarChave();
    // Required fields, key, Post. False (with the messages) when a required
    // field is empty or there is no data source; the dataset's own errors
    // propagate.
    bool Gravar();
    // The messages collected so far; a new, empty list starts.
    QStringList RetirarErros();
    // A refusal found by a descendant's own check, for the screen to show.
    void AdicionarErro(const QString &mensagem);
    // An empty name becomes the class name after "Modelo" (ModeloCat: "Cat").
    void NomeEntidade(QString &nome) const;

    // Construction's second half, which needs the descendant complete:
    // Configurar, a fresh message list, the table name. kv::CriaModelo
    // runs it.
    void Iniciar();

private:
    QStringList m_mensagens;
    TDataSource *m_fonte = nullptr;
    TDataSet *m_dataSet = nullptr;
};

namespace kv {

// Creates a model over the register's data source, configured.
template <class TModelo, class... Args>
std::unique_ptr<TModelo> CriaModelo(TDataSource *fonte, Args &&...args)
{
    auto modelo = std::make_unique<TModelo>(fonte, std::forward<Args>(args)...);
    modelo->Iniciar();
    return modelo;
}

// A required field left empty: an empty text for text-like fields, NULL for
// the others (a 0 is a value).
bool CampoObrigatorioVazio(const TField *campo);
// "É obrigatório o preenchimento do campo "<label>"".
QString MensagemCampoObrigatorio(const TField *campo);
// One message per required field left empty, in field order; every field's
// control takes the focus in turn, so it ends on the last one that has a
// control.
QStringList CamposObrigatoriosVazios(TDataSet *dataSet);

} // namespace kv
