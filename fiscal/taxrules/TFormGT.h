#pragma once
// The register of tax groups: ICMS for contributor and non-contributor
// buyers, tax substitution, fiscal-printer sales, ISSQN, the benefit
// reductions and the figures of the tax reform, with an observation text.

#include "core/TFormBaseCadastro.h"

#include <QList>
#include <QString>

class TButton;
class TComboBox;
class TDBEdit;
class TEdit;
class TMemo;
class TTabSheet;

class TFormGT : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormGT(QWidget *parent = nullptr);
    ~TFormGT() override;

    TTabSheet *TabICMS;
    TTabSheet *TabISSQN;
    TTabSheet *TabObs;
    TTabSheet *TabIBS;
    TComboBox *ComboModBC;
    TComboBox *ComboModBCST;
    TComboBox *ComboModBCnContr;
    TMemo *MemoMens;

    // One code field with its lookup button and description box (null for
    // the CST fields, which have none).
    struct CampoCodigo {
        TDBEdit *Edit = nullptr;
        TButton *Botao = nullptr;
        TEdit *Descricao = nullptr;
        QString SqlCodigo;
        QString SqlBusca;
    };
    QList<CampoCodigo> CamposCodigo;

    // The edit of a column, null when the form shows none.
    TDBEdit *EditDe(const QString &coluna) const;
    // The description box beside a code column, null when it has none.
    TEdit *DescricaoDe(const QString &coluna) const;

    void FormCreate(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    void DsGTStateChange(TDataSource *Sender);
    void QueryGTNewRecord(TDataSet *DataSet);
    void QueryGTBeforePost(TDataSet *DataSet);
    void QueryGTAfterPost(TDataSet *DataSet);
    void QueryGTAfterScroll(TDataSet *DataSet);

private:
    void mostraModalidades(TDataSet *DataSet);
    QList<TDBEdit *> m_edits;
    // The observation as last loaded or written.
    QString m_mensagem;
};

// The one instance, null while none is open.
extern TFormGT *FormGT;
