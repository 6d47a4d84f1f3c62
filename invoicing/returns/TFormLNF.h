#pragma once
// The chooser of the invoice a return starts from: a sale invoice to return
// ('N'), a customer return to show ('L') or an entry invoice to return to
// its supplier (any other mode). It lists the company's invoices of that
// kind, newest number first, optionally of one loading, with the quantities
// of the current invoice still available for return.

#include "invoicing/returns/TFormEscolhaNota.h"

namespace kv {
// The join the customer return screen gives the chooser: only invoices with
// an NF-e row, and for fiscal operations only those not cancelled, voided
// or denied at the authority.
inline const char *const kJuncaoNFeDevolucao =
    "join nfe on nfenfcod = nfcod and case when opnfsta in ('GC','C') then nfe_infcanc_nprot is null and "
    "nfe_infinut_nprot is null and nfe_infdeneg_nprot is null else true end ";
} // namespace kv

class TEdit;
class TPanel;
class TRadioGroup;
class TSpeedButton;

class TFormLNF : public kv::TFormEscolhaNota
{
    Q_OBJECT
public:
    explicit TFormLNF(QWidget *parent = nullptr);
    ~TFormLNF() override;

    QChar Modo = QLatin1Char('N');
    QString FiltroAdicional;
    QString JuncaoAdicional;

    TPanel *PanelCar;
    TGroupBox *GBCar;
    TEdit *EditCarCod;
    TEdit *EditCarData;
    TEdit *EditMotorista;
    TSpeedButton *bbCar;
    TRadioGroup *RGDev;

    QStringList LinhasSQL() const override;
    bool ConfereEscolha() override;

    void FormShow(TObject *Sender);
    void DBGridNFDblClick(TObject *Sender) override;
    void EditCarCodKeyPress(TObject *Sender, QChar &Key);
    void EditCarCodChange(TObject *Sender);
    void EditCarCodExit(TObject *Sender);
    void bbCarClick(TObject *Sender);

    // The loading statements: by code (":0" the code) and the search (":0"
    // the LIKE pattern), of the company's loadings that hold a sale.
    static QString SQLCarregamento(int empresa, bool busca);
    // What is left to return of an invoice: the sum over its items of the
    // sold quantities less those on returns not cancelled (0 without items).
    static QString SQLQtdeRestante();

private:
    // Reads the typed loading: fills its date and driver and reloads the
    // list; an unknown code empties them.
    void ValidaCarregamento();
    QString m_carregamento;
};

extern TFormLNF *FormLNF;
