#pragma once
// "Busca": the modal search of the service invoices of the company, by
// status, customer and number, with the typing search in any grid column;
// choosing a row loads it into the service invoice form's header query.

#include "core/FormBusca.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TCheckBox;
class TEdit;
class TGroupBox;

namespace kv {

// The search's filters: the ticked statuses, the customer's code and the
// service invoice number as typed (empty: no condition).
struct FiltroBuscaServico {
    bool aberto = true;
    bool faturado = false;
    bool entrada = false;
    QString cliente;
    QString nota;
};

// The search statement of the current company: its one LIKE condition
// (":0", on the code at first) is the typing search's; the newest first.
// Codes that are not numbers raise the conversion error.
QString SqlBuscaServicos(const FiltroBuscaServico &filtro, int empresa);

} // namespace kv

class TFormPVServBusca : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormPVServBusca(QWidget *parent = nullptr);
    ~TFormPVServBusca() override;

    // The service invoice form's header query, reopened on the chosen code.
    TQuery *QServ = nullptr;

    TGroupBox *GroupBoxFiltro;
    TEdit *EditDev, *EditDevDes, *EditDevFan;
    TBitBtn *bbDev;
    TEdit *EditNota;
    TCheckBox *cbAP, *cbFT, *cbSA;

    TQuery QueryLoc;
    TDataSource DsLoc;

    TQuery &Consulta() override { return QueryLoc; }
    kv::FiltroBuscaServico Filtro() const;
    void Selecionar();

    void FormShow(TObject *Sender) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBDrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State) override;

    // Program-wide, as in the other searches: whether the search column is
    // searched as text.
    static bool ColunaTexto;

private:
    QString m_codigoEntrada;
};
