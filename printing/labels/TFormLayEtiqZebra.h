#pragma once
// "Layout de Etiqueta Zebra": the register of the thermal label layouts with
// their texts, barcodes and boxes. The three item tables are kept in cached
// updates and written with the layout in one transaction; a layout is
// deleted with its items in one transaction too.

#include "core/TFormBaseCadastro.h"

#include <QString>

class TComboBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPageControl;
class TTabSheet;

class TFormLayEtiqZebra : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormLayEtiqZebra(QWidget *parent = nullptr);
    ~TFormLayEtiqZebra() override;

    TDBEdit *DBEditDes;
    TDBEdit *DBEditView;
    TDBEdit *DBEditPorta;
    TComboBox *cbModelo;
    TDBEdit *DBEditColunas;
    TDBEdit *DBEditDifColunas;

    TPageControl *PageControl1;
    TTabSheet *tsTextos;
    TTabSheet *tsCodBarras;
    TTabSheet *tsCaixas;

    TGroupBox *gbTextos;
    TComboBox *cbITOrientacao;
    TComboBox *cbITCampo;
    TEdit *EditITFonte;
    TEdit *EditITMultiplicadorH;
    TEdit *EditITMultiplicadorV;
    TEdit *EditITHorizontal;
    TEdit *EditITVertical;
    TEdit *EditITSubFonte;
    TEdit *EditITReverso;
    TDBGrid *DBGridIT;

    TGroupBox *gbCodBarras;
    TComboBox *cbICBOrientacao;
    TComboBox *cbICBCampo;
    TEdit *EditICBTipo;
    TEdit *EditICBLargBarraLarga;
    TEdit *EditICBLargBarraFina;
    TEdit *EditICBHorizontal;
    TEdit *EditICBVertical;
    TEdit *EditICBAltura;
    TEdit *EditICBExibeCodBarras;
    TDBGrid *DBGridICB;

    TGroupBox *gbCaixas;
    TEdit *EditICXHorizontal;
    TEdit *EditICXVertical;
    TEdit *EditICXLargura;
    TEdit *EditICXAltura;
    TEdit *EditICXEspessHorizontal;
    TEdit *EditICXEspessVertical;
    TEdit *EditICXNum;
    TDBGrid *DBGridICX;

    TQuery QueryIT;
    TDataSource DsIT;
    TQuery QueryICB;
    TDataSource DsICB;
    TQuery QueryICX;
    TDataSource DsICX;

    void carregaCombos();
    void jogaPadraoNoEdit(TEdit *edit, const QString &texto);
    void IncluiIT();
    void IncluiICB();
    void IncluiICX();
    void CopiaIT();
    void CopiaICB();
    void CopiaICX();
    void gbTextosExit(TObject *Sender);
    void gbCobBarrasExit(TObject *Sender);
    void gbCaixasExit(TObject *Sender);

    void FormCreate(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void DsCadastroStateChange(TDataSource *Sender);
    void QueryCadastroBeforePost(TDataSet *DataSet);
    void QueryCadastroAfterScroll(TDataSet *DataSet);
    // The layout and its three item tables in one transaction; a failure is
    // rolled back and shown, and everything stays pending to be saved again.
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);

private:
    QList<TQuery *> itens();
    void limpaIT();
    void limpaICB();
    void limpaICX();
    bool m_inserindo = false;
};

extern TFormLayEtiqZebra *FormLayEtiqZebra;
