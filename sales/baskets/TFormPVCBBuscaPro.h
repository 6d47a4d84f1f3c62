#pragma once
// "Busca Produto" of the basket sales order: the company's sellable
// packagings priced by the order's terms, typed into by column (the first
// key in a column re-targets the statement at it). Double click or Enter
// takes the row.

#include "core/FormBusca.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/BuscaPedidoCesta.h"

class TCheckBox;

class TFormPVCBBuscaPro : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormPVCBBuscaPro(QWidget *parent = nullptr);
    ~TFormPVCBBuscaPro() override;

    TPanel *PanelLegenda;
    TCheckBox *cbSemEstoque, *cbPromocao, *cbCampanha, *cbDescFlex;

    TQuery QueryLoc;
    TDataSource DsLoc;

    kv::TermosBuscaProdutoCesta Termos;
    bool Escolhido = false;
    int procod() const;
    QString prodes() const;
    int uvecod() const;
    QString uvedes() const;
    QString uveun() const;
    QString proembmaster() const;

    TQuery &Consulta() override { return QueryLoc; }

    void Pesquisar();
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
    QString texto(const char *campo) const;
    int m_colunaSQL = -1;
};
