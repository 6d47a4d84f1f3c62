#pragma once
// "Montagem de Carregamento" from invoices: outgoing invoices in no loading
// (or found with the search dialog, also from other loadings) are marked,
// given their delivery order and saved into a loading that is invoiced from
// its birth. From here the loading's map, its delivery list and the
// invoicing screen are opened.

#include "core/TFormBase.h"
#include "logistics/loading/Carregamento.h"
#include "logistics/loading/NotasCarregamento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QSet>

class TButton;
class TColumn;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormCarNf : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCarNf(QWidget *parent = nullptr);
    ~TFormCarNf() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbImprRom;
    TToolButton *tbImprimir;  // "&Mapa"
    TToolButton *tbAjuda;
    TToolButton *tbFaturarCarregamento;
    TToolButton *tbSair;

    TGroupBox *GroupBox1;  // "Carregamento"
    TPanel *PanelCodigo;
    TDBEdit *DBEditNumero;
    TEdit *EditQtde;
    TEdit *EditValor;
    TDBEdit *DBEditSta;
    TEdit *EditData;
    TEdit *EditPeso;
    TEdit *EditVolumeCar;
    TDateTimePicker *DtIDataCar;
    TDBEdit *DBEdit7;  // vehicle
    TButton *bbVei;
    TEdit *EditVeiDes;
    TEdit *EditCapacidade;
    TEdit *EditVolume;
    TDBEdit *DBEdit8;  // carrier
    TButton *bbTransp;
    TEdit *EditTranspDes;
    TDBEdit *DBEdit9;  // driver
    TButton *bbMot;
    TEdit *EditMotDes;
    TEdit *EditUF;
    TEdit *EditMunCod;
    TButton *bbFMun;
    TEdit *EditMunDes;
    TButton *bbSelAb;  // "Outras Notas"
    TButton *bbSelNF;  // "Selecionar Notas"
    TGroupBox *GroupBox2;  // "Notas Fiscais"
    TDBGrid *DBGridNotas;

    TQuery QueryCar;
    TUpdateSQL UpdateCar;
    TDataSource DsCar;
    TQuery QNotas;
    TDataSource DsNotas;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;
    // The company prints its maps per order (conf.confmappv 'S').
    bool MapaPorPedido = false;

    // Rebuilds and opens the invoice list for the loading's state.
    void AbreNotas();
    // A double-click on the current row of the list.
    void MarcaNota();
    // The search dialog's Incluir: the invoice joins the list (once) and is
    // marked. The values follow the list's columns from nfnum on.
    void IncluiNota(const QVariantList &valores);
    const kv::TotaisCarregamento &Totais() const { return m_totais; }
    bool Editando() const;
    int CarregamentoAtual() const;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbImprRomClick(TObject *Sender);
    void tbFaturarCarregamentoClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void bbSelAbClick(TObject *Sender);
    void bbSelNFClick(TObject *Sender);
    void DBGridNotasTitleClick(TColumn *Column);
    void DBGridNotasDblClick(TObject *Sender);
    void QNotasBeforeInsert(TDataSet *DataSet);
    void DsCarStateChange(TDataSource *Sender);
    void QueryCarAfterScroll(TDataSet *DataSet);
    void QueryCarBeforeDelete(TDataSet *DataSet);
    void QueryCarBeforePost(TDataSet *DataSet);
    void QueryCarNewRecord(TDataSet *DataSet);

private:
    void mostraTotais();
    void moveTotais(int sinal);
    std::vector<kv::NotaCarregamento> notasDaLista();
    static QString chaveNota(const QVariant &numero, const QVariant &serie, const QVariant &empresa,
                             const QVariant &cliente);

    kv::TotaisCarregamento m_totais;
    QDateTime m_dataCarregamento;
    // The loading's own invoices, as listed in edit mode.
    QSet<QString> m_proprias;
    QSet<QString> m_livres;  // listed as in no loading
    bool m_aceitaInclusao = false;
    QString m_marcaTitulo = QStringLiteral(" ");
};

// The one instance, null while none is open.
extern TFormCarNf *FormCarNf;
