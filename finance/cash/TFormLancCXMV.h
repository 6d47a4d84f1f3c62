#pragma once
// "Manutenção de Lançamentos no Caixa": a cash movement posted by hand, its
// direction given by its management account; altered while its day is open
// and it is neither a transfer nor a payable's or receivable's movement nor
// reconciled; reversed through the deletion-reason dialog. Movements posted
// elsewhere can be looked up here.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"

#include <QString>

class TBitBtn;
class TDateTimePicker;
class TDBEdit;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

class TFormLancCXMV : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormLancCXMV(QWidget *parent = nullptr);
    ~TFormLancCXMV() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbSair;
    TPanel *PanelCodigo;
    TDBEdit *DBEditTCxMvCod;
    TEdit *EditTCxMvDes;
    TBitBtn *bbTCxMv;
    TDBEdit *DBEditCxCod;
    TEdit *EditCxDes;
    TBitBtn *bbCx;
    TDBEdit *DBEditValor;
    TDBEdit *DBEditDtLanc;
    TDBEdit *DBEditNumDoc;
    TDBEdit *DBEditContaCod;
    TEdit *EditContaDes;
    TBitBtn *bbConta;
    TDateTimePicker *Dtconc;
    TDBEdit *DBEditCCCod;
    TEdit *EditCCDes;
    TBitBtn *bbCC;
    TDBEdit *DBEditParCod;
    TEdit *EditParDes;
    TBitBtn *bbPar;
    TGroupBox *GroupBoxObs;
    TMemo *Mcxmvobs;

    TQuery QueryCxMv;
    TUpdateSQL UsCxMv;
    TDataSource DsCxMv;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;
    // The special right to move an existing movement to another register.
    bool PodeSelecionarCaixa = false;

    // The account lookup's direction condition: empty for a new movement,
    // the movement's own direction for a stored one.
    QString FiltroDirecao;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void QueryCxMvNewRecord(TDataSet *DataSet);
    void QueryCxMvBeforePost(TDataSet *DataSet);
    void QueryCxMvAfterScroll(TDataSet *DataSet);
    void DsCxMvStateChange(TDataSource *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);

    // Opens the query on a movement of a company (0, 0: none).
    void AbreMovimento(int movimento, int empresa);

private:
    // Whether the query shows a movement stored in the database.
    bool movimentoGravado() const;
    kv::LookupsCodigo m_lookups;
    // The remark as last loaded or saved.
    QString m_observacao;
};

extern TFormLancCXMV *FormLancCXMV;
