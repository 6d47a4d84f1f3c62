#pragma once
// The register of entry tax groups: the ICMS and ICMS-ST parameters, CFOP
// and CST expected on the invoices of goods received. The message of the
// group is a plain memo written by its own statement in the row's
// transaction, so a change of the message alone is saved too.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TComboBox;
class TDBCheckBox;
class TDBEdit;
class TEdit;
class TMemo;

class TFormGtEntr : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormGtEntr(QWidget *parent = nullptr);
    ~TFormGtEntr() override;

    TQuery &QueryGtEntr = QueryCadastro;
    TDataSource &DsGtEntr = DsCadastro;

    TDBEdit *DBEditDes;
    TGroupBox *GroupBoxICMS;
    TDBCheckBox *DBCheckBoxIsento;
    TDBEdit *DBEditCFOP;
    TBitBtn *bbCFOP;
    TEdit *EditCFOPDes;
    TDBEdit *DBEditCST;
    TBitBtn *bbCST;
    TComboBox *ComboModBC;
    TGroupBox *GroupBoxST;
    TComboBox *ComboModBCST;
    TMemo *MemoMens;

    // The edit of a column, null when the form shows none.
    TDBEdit *EditDe(const QString &coluna) const;

    void FormCreate(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);
    void DsGtEntrStateChange(TDataSource *Sender);
    void QueryGtEntrNewRecord(TDataSet *DataSet);
    void QueryGtEntrBeforePost(TDataSet *DataSet);
    void QueryGtEntrAfterPost(TDataSet *DataSet);
    void QueryGtEntrAfterCancel(TDataSet *DataSet);
    void QueryGtEntrAfterScroll(TDataSet *DataSet);

private:
    QList<TDBEdit *> m_edits;
    // The message as last loaded or written.
    QString m_mensagem;
};

// The one instance, null while none is open.
extern TFormGtEntr *FormGtEntr;
