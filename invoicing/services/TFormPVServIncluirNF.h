#pragma once
// "Incluir Notas": the choice of the customer's authorised goods NF-e that a
// service invoice refers to, by number, date and loading; those the service
// invoice already lists are drawn green; "&Incluir" returns the marked rows.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDate>
#include <QList>
#include <QVariantList>

#include <memory>
#include <optional>

class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGridCustomizado;

namespace kv {

struct FiltroNotasServico {
    int cliente = 0;
    int empresa = 0;
    QList<int> listadas;     // goods invoices the service invoice lists
    bool qualquerData = false;
    int tipoData = 0;        // 0 issue, 1 entry, 2 departure
    QDate de, ate;
    int numeroDe = 0;        // applied when above 0
    int numeroAte = 0;
    std::optional<int> carregamento;
};
struct ConsultaNotasServico {
    QString sql;
    QVariantList parametros;
};
// The customer's outgoing goods invoices of the company with an NF-e
// authorisation, neither voided, denied nor cancelled, linked to no service
// invoice; each marked "S" in jaSelecionada when the service invoice lists
// it. Every value is a parameter.
ConsultaNotasServico SqlNotasIncluirServico(const FiltroNotasServico &f);

} // namespace kv

class TFormPVServIncluirNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPVServIncluirNF(QWidget *parent = nullptr);
    ~TFormPVServIncluirNF() override;

    // Given by the service invoice form before showing.
    int Cliente = 0;
    int Servico = 0;
    QList<int> Listadas;
    // Whether "&Incluir" closed the screen.
    bool Incluido = false;

    TQuery QueryNFIncluir;
    TDataSource DsNFIncluir;

    TEdit *EditNFIni;
    TEdit *EditNFFim;
    TDateTimePicker *DTPIni;
    TDateTimePicker *DTPFim;
    TCheckBox *CheckQData;
    TComboBox *ComboData;
    TEdit *EditCarCod;
    TButton *bbCar;
    TBitBtn *bbSelecionar;
    TEdit *EditCliParCod;
    TEdit *EditCliParDes;
    TEdit *EditCliParFan;
    TDBGrid *DBGridNFIncluir;
    TBitBtn *bbIncluirItem;
    TBitBtn *bbCancelar;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void bbSelecionarClick(TObject *Sender);
    void bbIncluirItemClick(TObject *Sender);
    void bbCancelarClick(TObject *Sender);

    TGridCustomizado *Marcas() const { return m_marcas.get(); }

private:
    std::unique_ptr<TGridCustomizado> m_marcas;
};
