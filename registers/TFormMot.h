#pragma once
// The driver register (partner role mot): the driving licence, the
// automatic block the loading sets (cleared here only with the special
// right), the situation written from its group at the save, and the list of
// drivers by category and situation with its export and printed report.

#include "registers/FormCadastroPapel.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TComboBox;
class TDBCheckBox;
class TDBGrid;

class TFormMot : public kv::FormCadastroPapel
{
    Q_OBJECT
public:
    explicit TFormMot(QWidget *parent = nullptr);
    ~TFormMot() override;

    TDBCheckBox *dbCBBloqAuto;
    TTabSheet *TabRelacao;
    TEdit *EditMotCat;
    TEdit *EditMotCatDes;
    TBitBtn *bbMotCat;
    TComboBox *ComboSitPar;
    TBitBtn *bbSelecionar;
    TBitBtn *bbExportar;
    TBitBtn *bbImprimir;
    TPanel *PanelQtde;
    TDBGrid *GridRel;
    TQuery QRelMot;
    TDataSource DsRelMot;

    void FormCreate(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void bbSelecionarClick(TObject *Sender);
    void bbExportarClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);

protected:
    void MudouEstado(bool editando) override;
    void MostrouRegistro() override;
    void AntesDeGravar() override;

private:
    bool m_desbloqueia = false;
};

extern TFormMot *FormMot;
