#pragma once
// The maintenance of gate occurrences: the trip's description, vehicle,
// driver, the company served and the gate service with its value, and an
// observation; an occurrence that has left the gate is frozen.

#include "registers/FormCadastroCRUD.h"

class TDMPortariaOcorr;
class TMemo;

class TFormPortariaOcorr : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormPortariaOcorr(QWidget *parent = nullptr);
    ~TFormPortariaOcorr() override;

    TPanel *PanelTitulo;
    TDBEdit *DBEditDes;
    TDBEdit *DBEditEmpresa;
    TBitBtn *bbEmpresa;
    TEdit *EditEmpresaDes;
    TDBEdit *DBEditVei;
    TBitBtn *bbVei;
    TEdit *EditVeiDes;
    TDBEdit *DBEditMot;
    TBitBtn *bbMot;
    TEdit *EditMotDes;
    TDBEdit *DBEditServ;
    TBitBtn *bbServ;
    TEdit *EditServDes;
    TDBEdit *DBEditValor;
    TMemo *MemoObs;
    TDMPortariaOcorr *DMPortariaOcorr = nullptr;

    // The statements of the company, driver and service lookups.
    void SQLOcorrencia(QObject *Sender, quint8 Tipo, QString &SQL);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    // Posts, applies and writes the action and observation in one
    // transaction; a failure rolls all back and is shown.
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbImprimirOcorrClick(TObject *Sender);
    void bbServClick(TObject *Sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormPortariaOcorr *FormPortariaOcorr;
