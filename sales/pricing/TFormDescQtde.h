#pragma once
// The quantity-discount policies screen: one policy of a product packaging,
// narrowed to a company, locality, plan, book and average term, with its
// quantity ranges typed in the entry panel below. The policy and its ranges
// are written together on save; status changes are written at once.

#include "core/TCriadorSQL.h"
#include "core/TFormCRUD.h"

#include <QList>
#include <QPair>

class TBitBtn;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDMDescQtde;
class TDateTimePicker;
class TEdit;
class TPanel;

class TFormDescQtde : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormDescQtde(QWidget *parent = nullptr);
    ~TFormDescQtde() override;

    TPanel *PanelTitulo;
    TPanel *PanelDados;
    TToolButton *tbAtivarDesativar;
    TToolButton *tbDuplicar;
    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TDBEdit *DBEditUveCod;
    TEdit *EditUveDes;
    TDBEdit *DBEditEmpCod;
    TBitBtn *bbEmp;
    TEdit *EditEmpDes;
    TDBEdit *DBEditLocCod;
    TBitBtn *bbLoc;
    TEdit *EditLocDes;
    TDBEdit *DBEditPlpgCod;
    TBitBtn *bbPlpg;
    TEdit *EditPlpgDes;
    TDBEdit *DBEditPracCod;
    TBitBtn *bbPrac;
    TEdit *EditPracDes;
    TDBEdit *DBEditLpCod;
    TBitBtn *bbLp;
    TEdit *EditLpDes;
    TDBEdit *DBEditPzMedio;
    TDateTimePicker *DTIni;
    TDateTimePicker *DTFim;
    TDBCheckBox *DBCheckFV;
    TPanel *PanelCondicoes;
    TEdit *EditDe;
    TEdit *EditAte;
    TEdit *EditTaxa;
    TEdit *EditValor;
    TDBGrid *DBGridFaixas;

    // Null before the form's creation.
    TDMDescQtde *DM() const { return m_dm; }

    TDataSource *CriarDataSource() override;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbAtivarDesativarClick(TObject *Sender);
    void tbDuplicarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void DBEditProCodExit(TObject *Sender);
    void EditAteExit(TObject *Sender);
    void EditValorKeyPress(TObject *Sender, QChar &Key);
    void DBGridFaixasDblClick(TObject *Sender);

private:
    void MudouRegistro(TDataSet *DataSet);
    void MudouEstado(TEstadoTela estado);
    void LimpaEntrada();
    bool Editando() const;

    TDMDescQtde *m_dm = nullptr;
    bool m_utilizada = false;
    QString m_produtoNaEntrada;
    // The code fields checked on save while they hold the focus.
    QList<QPair<QWidget *, TProvedorSQL>> m_codigos;
};

extern TFormDescQtde *FormDescQtde;
