#pragma once
// The register of the ICMS tax-situation codes (CST). The code is typed by
// the user and unique; the description is edited in a plain memo and
// written by a statement of its own in the same transaction as the row, so
// a change of the description alone is saved too.

#include "core/TFormBaseCadastro.h"

class TDBEdit;
class TMemo;

class TFormCadCst : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormCadCst(QWidget *parent = nullptr);
    ~TFormCadCst() override;

    TQuery &QueryCst = QueryCadastro;
    TUpdateSQL &UsCst = USCadastro;
    TDataSource &DsCst = DsCadastro;

    TGroupBox *GroupBoxCodigo;
    TDBEdit *DBEditCod;
    TGroupBox *GroupBoxDescricao;
    TMemo *MemoCstDes;

    void DsCstStateChange(TDataSource *Sender);
    void QueryCstNewRecord(TDataSet *DataSet);
    void QueryCstAfterEdit(TDataSet *DataSet);
    void QueryCstBeforePost(TDataSet *DataSet);
    void QueryCstAfterPost(TDataSet *DataSet);
    void QueryCstAfterCancel(TDataSet *DataSet);
    void QueryCstAfterScroll(TDataSet *DataSet);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);

private:
    // The description as last loaded or saved, and the code when the edit
    // began.
    QString m_descricao;
    QString m_codigoAntes;
};

// The one instance, null while none is open.
extern TFormCadCst *FormCadCst;
