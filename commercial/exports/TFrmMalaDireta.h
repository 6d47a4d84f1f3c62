#pragma once
// "Mala Direta": customers chosen by filters, shown with their address,
// seller, sales area, last order and last visit; exported to a desktop file
// or printed as address labels on a label sheet from a given label.

#include "commercial/exports/MalaDireta.h"
#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <vector>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TToolBar;
class TToolButton;

class TFrmMalaDireta : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmMalaDireta(QWidget *parent = nullptr);
    ~TFrmMalaDireta() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton1, *ToolButton4, *tbNovo, *tbAjuda, *tbSair;
    TEdit *EditFLocCod, *EditFAVCod, *EditFRCACod, *EditFRCAExtCod, *EditFCGCod, *EditFRACod, *EditFMunCod,
        *EditFCliCod;
    TEdit *EditFUF, *Edit1, *EditLinha, *EditColuna;
    TEdit *EditLayEtiqCod, *EditLayEtiqDes;
    TBitBtn *bbLay, *SpeedButton2;
    TComboBox *ComboEnd, *ComboMes, *ComboOrdem, *ComboCresc;
    TCheckBox *CheckQdata;
    TDateTimePicker *DataDe, *DataAte;
    TDBGrid *DBGrid1;

    TQuery QMala;
    TDataSource DsMala;

    void ToolButton1Click(TObject *Sender); // "Selecionar"
    void ToolButton4Click(TObject *Sender); // "Exportar"
    void tbNovoClick(TObject *Sender);      // "&Imprimir"
    void bbLayClick(TObject *Sender);
    void SpeedButton2Click(TObject *Sender);

    kv::FiltrosMalaDireta Filtros() const;
    // The labels of the result from the label position typed, which the
    // fields then show as the next free one; the layout typed becomes the
    // mail merge's.
    std::vector<kv::PaginaRel> PaginasEtiquetas();
    const kv::FolhaEtiquetas &Folha() const { return m_folha; }

private:
    void carregaLayout(int layout);

    int m_layout = 0;
    kv::FolhaEtiquetas m_folha;
};

extern TFrmMalaDireta *FrmMalaDireta;
