#pragma once
// "Busca Produto" of the basket proposal: one row per product of the company
// with its sales packaging ('P', sellable), priced by the proposal's terms,
// typed into by column. Double click or Enter takes the row. The item's
// value is the price of that packaging, as every other reader of the
// proposal's items takes it: a box's price never becomes a unit's.

#include "core/FormBusca.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>
#include <QVariant>

class TCheckBox;

namespace kv {

// The terms the prices are asked for: the open proposal's.
struct TermosBuscaProposta {
    int lpcod = 0;
    int cliparcod = 0;
    int plpgcod = 0;
    int tccod = 0;
};

// The colour of a row: no stock maroon, a promotion green, a campaign
// running today teal, a flexible discount the window-text colour; clBlack
// for the normal drawing.
TColor CorLinhaCestaPropBuscaPro(const QVariant &estoque, const QVariant &promocao, const QVariant &campanha,
                                 const QVariant &percdesc);

} // namespace kv

class TFormCestaPropBuscaPro : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormCestaPropBuscaPro(QWidget *parent = nullptr);
    ~TFormCestaPropBuscaPro() override;

    TPanel *PanelLegenda;
    TCheckBox *cbBrinde, *cbSemEstoque, *cbDescFlex, *cbPromocao, *cbCampanha;

    TQuery QueryPro;
    TDataSource DsPro;

    kv::TermosBuscaProposta Termos;
    bool Escolhido = false;
    // The chosen row: code, description, packaging price to cents and stock.
    int procod() const;
    QString prodes() const;
    kv::Decimal vlven() const;
    int estdisp() const;

    TQuery &Consulta() override { return QueryPro; }

    QString MontarSQL() const;
    void Pesquisar(const QString &padrao);
    // Rebuilds the statement, then re-targets it at the column.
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
    void abre(const QString &padrao);
    QString redireciona(int coluna) const;
    int m_colunaSQL = -1;
};
