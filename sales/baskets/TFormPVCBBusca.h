#pragma once
// "Busca Pedido" of the basket sales order: the company's basket orders by
// status, customer, seller, loading and invoice, typed into by column (the
// statement filters and sorts by the column typed in). Double click or
// Enter takes the order, which the order form then loads.

#include "core/FormBusca.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TCheckBox;
class TCriadorLookup;
class TEdit;

class TFormPVCBBusca : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormPVCBBusca(QWidget *parent = nullptr);
    ~TFormPVCBBusca() override;

    TPanel *PanelFiltros;
    TCheckBox *cbVenda, *cbOrcamento, *cbSeparando, *cbNoCaixa, *cbFaturado;
    TEdit *EditCli, *EditCliDes, *EditRCA, *EditRCADes, *EditCar, *EditCarDes, *EditNota;
    TBitBtn *bbCli, *bbRCA, *bbCar;

    TQuery QueryLoc;
    TDataSource DsLoc;

    bool Escolhido = false;
    // The chosen order.
    int pvcod() const;
    int pvempparcod() const;

    TQuery &Consulta() override { return QueryLoc; }

    // Rebuilds the list from the boxes and fields, filtering the order's
    // number with `padrao`.
    void Selecionar(const QString &padrao = QStringLiteral("%"));
    void AlteraSQL(int coluna);

    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBTitleClick(TColumn *Column) override;
    void DBGridBDrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State) override;

    static bool ColunaTexto;

private:
    int codigo(TEdit *edit) const;
    int m_colunaSQL = -1;
    int m_restrito = 0;
    TCriadorLookup *m_lookupCli = nullptr, *m_lookupRCA = nullptr, *m_lookupCar = nullptr;
};
