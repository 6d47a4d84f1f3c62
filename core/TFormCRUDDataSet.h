#pragma once
// A CRUD screen over one dataset: the screen creates its data module and
// hands over its data source (CriarDataSource); the form opens it empty on
// creation and on every show, and follows the dataset's state changes and
// scrolls. Handlers the dataset and the data source already had keep
// running, before the form's.

#include "core/TFormBaseCRUD.h"

#include <functional>

class TDataSet;
class TDataSource;

class TFormCRUDDataSet : public TFormBaseCRUD
{
    Q_OBJECT
public:
    explicit TFormCRUDDataSet(QWidget *parent = nullptr);
    ~TFormCRUDDataSet() override;

    // The data source CriarDataSource returned; null before creation.
    TDataSource *DataSourceCRUD() const { return m_dataSource; }

    std::unique_ptr<TControleCRUD> CriarControle() override;
    bool RegistroInformado() override;
    // Creates the screen's data module (owned by the form) and returns its
    // data source.
    virtual TDataSource *CriarDataSource() = 0;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    // The dataset's AfterScroll: aoMudarDeRegistro, the code panel, then the
    // buttons again (the record may have come or gone).
    void AoRolarRegistro(TDataSet *DataSet);
    // The data source's OnStateChange: insert, edit and browse move the
    // screen to inserting, altering and consulting; other states do nothing.
    void AoMudarEstadoDados(TDataSource *Sender);

private:
    TDataSource *m_dataSource = nullptr;
    std::function<void(TDataSet *)> m_aoRolarAnterior;
    std::function<void(TDataSource *)> m_aoMudarEstadoAnterior;
};
