#pragma once
// The register of product batches. A batch's description is composed from
// its number, dates and laboratory.

#include "core/TFormBaseCadastro.h"

class QDate;
class TBitBtn;
class TDBEdit;
class TDateTimePicker;
class TEdit;
class TCriadorLookup;

class TFormLote : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormLote(QWidget *parent = nullptr);
    ~TFormLote() override;

    TQuery &QueryLote = QueryCadastro;
    TDataSource &DsLote = DsCadastro;
    TDBEdit *DBEditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TDBEdit *DBEditPartida;
    TDateTimePicker *DTPDtFab;
    TDateTimePicker *DTPDtVenc;
    TDBEdit *DBEditLab;
    TDBEdit *DBEditDes;

    // Writes lotedes only while the batch is inserted or edited; a batch
    // without expiry has no expiry in its description.
    void ComporDescricaoLote();
    void QueryLoteNewRecord(TDataSet *DataSet);
    void QueryLoteBeforePost(TDataSet *DataSet);
    void QueryLoteAfterScroll(TDataSet *DataSet);
    // A batch an invoice carries is never deleted.
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void bbProClick(TObject *Sender);

private:
    void habilitaEdicao();
    void mostraDatas(const QDate &fabricacao, const QDate &vencimento, bool semVencimento);
    TCriadorLookup *m_lookupProduto = nullptr;
    // The batch shown was stored without expiry and the user has not picked one.
    bool m_semVencimento = false;
    bool m_mostrandoDatas = false;
};

extern TFormLote *FormLote;
