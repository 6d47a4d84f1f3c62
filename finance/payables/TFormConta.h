#pragma once
// The chart of management accounts, kept on the finance data module's
// account dataset. Every title, cash movement, bonus type and invoice
// operation is booked to one of these accounts, so an account in use
// stays, and the account the write-off reversals book to ("ESTORNO BAIXA")
// can be neither altered nor deleted here.

#include "platform/db/TQuery.h"
#include "registers/FormCadastroPlano.h"

class TBitBtn;
class TButton;
class TDBCheckBox;
class TDBRadioGroup;
class TEdit;
class TPanel;
class TSpeedButton;

class TFormConta : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormConta(QWidget *parent = nullptr);
    ~TFormConta() override;

    TPanel *PanelTitulo;
    TToolButton *tbImpr;
    TDBEdit *DBEdit3;
    TDBEdit *DBEdit2;
    TEdit *EditGrupo_ContaDes;
    TBitBtn *bbGrupo_Conta;
    TButton *SpeedButton3;
    TDBRadioGroup *DBRadioGroup1;
    TDBRadioGroup *DBRadioGroup2;
    TDBEdit *DBEdit4;
    TDBEdit *DBEdit5;
    TDBRadioGroup *DBRadioGroup3;
    TDBCheckBox *DBCheckOPNF;
    TDBCheckBox *DBCheckCPR;
    TDBCheckBox *DBCheckCXMV;
    TDBCheckBox *DBCheckEstorno;
    TDBCheckBox *DBCheckAntecipacao;
    TDBCheckBox *DBCheckRenegociacao;
    TDBEdit *DBEdit6;
    TEdit *EditContaBalGerencDes;
    TBitBtn *bbContaBalGerenc;
    TDBCheckBox *DBFluxocaixa;
    TDBRadioGroup *DBRGClassif;
    TDBRadioGroup *DBRGNatureza;
    TDBCheckBox *DBCheckBox1;

    // The printed chart of accounts: main groups, account groups and the
    // accounts of the current group.
    TQuery QueryGP;
    TQuery QueryGC;
    TQuery QRelConta;

    void tbAlterarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbImprClick(TObject *Sender);

    // The account the write-off reversals book to, whatever case it was
    // stored in.
    static bool ContaReservada(const QString &descricao);

private:
    bool reservada() const;
};

extern TFormConta *FormConta;
