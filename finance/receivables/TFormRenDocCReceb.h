#pragma once
// "Renegociação de Títulos a Receber": open receivables selected and marked
// above, the documents that replace them typed below (each new row starts
// from the marked row under the cursor with the differences still open),
// saved together by kv::Renegocia.

#include "core/TFormBase.h"
#include "finance/receivables/RenegociacaoReceber.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormRenDocCReceb : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRenDocCReceb(QWidget *parent = nullptr);
    ~TFormRenDocCReceb() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbSelecionar, *tbBaixar, *tbAjuda, *tbSair;
    TComboBox *ComboData, *ComboOrdem;
    TDateTimePicker *DTP1, *DTP2;
    TCheckBox *CheckQData, *CheckCrescente;
    TEdit *EditCx, *EditCxDes, *EditTC, *EditTCDes, *EditDev, *EditDevDes;
    TEdit *EditNF, *EditDoc, *EditNN, *EditValor, *EditObs, *EditObsBol;
    TDBGrid *DBGridSel, *DBGridNovos;
    TStatusBar *StatusSel, *StatusNovos, *StatusDif;
    TQuery QuerySel, QueryNovos;
    TDataSource DsSel, DsNovos;

    void FormShow(TObject *Sender);
    void Selecionar();
    // Marks or unmarks the current selected row.
    void MarcarLinha();
    // The mark column's title: every row marked, or, when its title is "X",
    // none.
    void MarcarTodos();
    // Insert in the upper grid: a new document from the current row, posted
    // at once, and the focus in the lower grid.
    void InserirPelaSelecao();
    // The lower grid's code lookups by field: the by-code statement (kind 1)
    // and the search (kind 2); empty for other fields.
    QString SqlColunaNovos(const QString &campo, int tipo) const;
    // A new document from the current (marked) row; false when it is not
    // marked.
    bool NovoDocumento();
    void Gravar();
    void Baixar();
    // Recomputes the three status bars.
    void Totais();
    // New rows not saved yet ask whether to save before the form closes.
    void FormCloseQuery(TObject *Sender, bool &CanClose);

private:
    void ValidaVencimento(const QDate &vencimento);
    // The checks of the lower grid's column just left.
    void SaiColunaNovos();
    void TeclaNovos(QChar &tecla);
    // The description beside a code column of the lower grid.
    TField *DescricaoNovos(const QString &campo) const;
    int linhasNovos() const;
    // The value of the lower grid's cell when it was entered.
    QVariant m_valorEntrada;
    int m_parcela = 0;
    bool m_acimaPrazo = false;
    bool m_esvaziaNN = false;
    kv::Decimal m_difTotal, m_difDesc, m_difJuros;
};

extern TFormRenDocCReceb *FormRenDocCReceb;
