#pragma once
// "Baixa de Títulos": the open documents of one side (Lado "RECEBER" or
// "PAGAR"), filtered, marked and edited in a cached list, then written off
// together through the document module in one transaction the screen owns,
// with the open vouchers of the payrolls the marked payables belong to. A
// second tab lists written-off documents for receipts and the reversal.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Graphics.h"

#include <QDate>
#include <QVariantList>

#include <memory>

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TLabel;
class TPageControl;
class TPanel;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormBaiRC : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaiRC(QWidget *parent = nullptr);
    ~TFormBaiRC() override;

    // "RECEBER" (kinds 'CRC' and 'CRO') or "PAGAR" ('CPF' and 'CPO'); set by
    // the opener before the first show.
    QString Lado = QStringLiteral("RECEBER");

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *ToolButton1, *ToolButton3, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabAbertos, *TabBaixados;
    // Filters of the open list.
    TComboBox *ComboSituacao, *ComboData;
    TCheckBox *CheckQData;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TEdit *EditTC, *EditTCDes, *EditCG, *EditCGDes, *EditDev, *EditDevDes, *EditConta, *EditContaDes;
    TEdit *EditDoc, *EditNF, *EditNN, *EditValor, *EditObs, *EditObsBol;
    // "Dados da Baixa".
    TEdit *EditCx, *EditCxDes;
    TBitBtn *bbCx;
    TCheckBox *CheckAgrupa, *CheckCobDist, *CheckDescCheque;
    TLabel *LabelJurosIndisponivel;
    TDBGrid *DBGrid1;
    // "Legenda - Situação:" under the open list.
    TPanel *PanelLegenda;
    TStatusBar *StatusBar1, *StatusBarForm;
    // Filters and list of the written-off tab.
    TComboBox *ComboDataB, *ComboOrdem;
    TCheckBox *CheckQDataB, *CheckCrescente;
    TDateTimePicker *DTPB1, *DTPB2;
    TToolButton *tbRecibo, *tbEstornar;
    TDBGrid *DBGrid2;

    TQuery QueryDoc, QueryBaixados;
    TDataSource DsDoc, DsBaixados;

    void FormShow(TObject *Sender);
    void ToolButton3Click(TObject *Sender);
    void SelecionarAbertos();
    void SelecionarBaixados();
    // The current row after its current column was left.
    void RecalcularLinha();
    // Double-click on the open list: marks or unmarks the current row.
    void MarcarLinha();
    // The mark column's title: every row with an account marked, or none.
    void MarcarTodos();
    // F9: the value asked for into the current column of every marked row.
    void AtribuirMesmoValor();
    // "&Gravar".
    void ToolButton1Click(TObject *Sender);
    void ImprimirRecibo();
    void Estornar();
    // Text colour of the open list's row (1-based) by its status.
    TColor CorLinha(int linha) const;
    // The grid lookups of the bank, account and collection-type columns:
    // the by-code statement (kind 1) and the search (kind 2); empty for
    // other columns.
    QString SqlColunaGrade(const QString &campo, int tipo) const;

private:
    QDate DataPagamentoSugerida(const QDate &vencimento) const;
    bool Config(const char *coluna) const;
    void MostraTotais();
    void AjustarGrade();
    void PagamentoAlterado();
    void CodigoAlterado();
    void TeclaGrade(QChar &tecla);
    // The marked documents' open payroll vouchers, ready for the write-off.
    std::unique_ptr<TQuery> BuscarValesDaFolha();

    bool m_sugDtVenc = false, m_sugDtVencReceber = false, m_sugJuros = false, m_jurosDisponiveis = false;
    int m_quantidade = 0;
    kv::Decimal m_total, m_pago, m_pagoAntes;
    QString m_colunaAtual;
    // The code column's value when it was entered.
    QVariant m_codigoEntrada;
};

extern TFormBaiRC *FormBaiRC;
