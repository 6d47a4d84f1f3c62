#pragma once
// The dataset operations of a CRUD screen's toolbar, over the data source the
// screen gives it (not owned).

class QWidget;
class TDataSource;
class TDataSet;

class TControleCRUD
{
public:
    explicit TControleCRUD(TDataSource *dataSource);
    virtual ~TControleCRUD();
    TControleCRUD(const TControleCRUD &) = delete;
    TControleCRUD &operator=(const TControleCRUD &) = delete;

    TDataSource *DataSource() const { return m_dataSource; }
    TDataSet *DataSet() const;

    void Novo();
    void Alterar();
    // The screen whose controls a failed save gives back with the dataset.
    void DefineTela(QWidget *tela) { m_tela = tela; }

    // Post; then, with updates pending, ApplyUpdates (no transaction of its
    // own: the caller's, or the dataset's when none is open); then the
    // dataset's AfterScroll handler, so the screen redraws its record. A
    // failure gives the dataset and the screen back as typed
    // (`kv::TelaDigitada`): still editing, a new row without the key its
    // post drew.
    void Gravar();
    // Cancel; then, unless the dataset is empty, its AfterScroll handler.
    void Cancelar();
    // Cancel, then Close.
    void Sair();
    // Reopens the query with every parameter 0: an empty result until the
    // user searches.
    void AbrirVazio();
    // The dataset is open and its first field holds a non-empty value.
    bool TemRegistro() const;

private:
    TDataSource *m_dataSource;
    QWidget *m_tela = nullptr;
};
