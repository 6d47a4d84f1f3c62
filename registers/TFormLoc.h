#pragma once
// The register of localities: municipality, praça, route and price book
// chosen by lookup, the sequence within the route and the distance.

#include "registers/FormCadastroCRUD.h"

class TBitBtn;
class TDMLocalidade;
class TEdit;

class TFormLoc : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormLoc(QWidget *parent = nullptr);
    ~TFormLoc() override;

    TDBEdit *DBEditDes;
    TDBEdit *DBEditMun;
    TEdit *EditMunDes;
    TEdit *EditMunUf;
    TBitBtn *bbCidade;
    TDBEdit *DBEditPrac;
    TEdit *EditPracDes;
    TBitBtn *bbPrac;
    TDBEdit *DBEditRota;
    TEdit *EditRotaDes;
    TBitBtn *bbRota;
    TDBEdit *DBEditSeq;
    TDBEdit *DBEditDist;
    TDBEdit *DBEditLP;
    TEdit *EditLPDes;
    TBitBtn *bbLP;
    TDMLocalidade *DMLocalidade = nullptr;

    // The by-code (kind 1) and search (kind 2) statements of each code edit.
    void RetornaSQL(QObject *Sender, quint8 Tipo, QString &SQL);
    // An unknown code in the control being left refuses the save.
    void tbGravarClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    // The descriptions of a locality's praça, municipality, state, book and
    // route in the boxes beside their codes.
    void MostraDescricoes(const QVariant &loccod);
    // The lookup buttons while a row may change, the copy while one is shown.
    void HabilitaBotoesLocalidade(bool editando, bool temRegistro);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;

private:
    void MudouEstado(TEstadoTela estado);
};

extern TFormLoc *FormLoc;
