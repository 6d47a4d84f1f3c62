#pragma once
// "Impressão de Etiquetas Zebra": a label layout of the current company, a
// list of products with the number of labels of each (kept in memory only)
// and the print of the list through the label data module.

#include "core/TFormBase.h"
#include "platform/ui/Graphics.h"
#include "printing/labels/ListaImprEtiq.h"

#include <QHash>
#include <QString>

class TBitBtn;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TStringGrid;
class TToolBar;
class TToolButton;

class TFormImprEtiq : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprEtiq(QWidget *parent = nullptr);
    ~TFormImprEtiq() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TEdit *EditLayEtiqCod, *EditLayEtiqDes, *EditIntervalo;
    TBitBtn *bbLayEtiq;
    TPanel *Panel1;
    TEdit *Editcodpro, *EditProDes, *EditEmbCod, *EditEmbDes, *EditQtde;
    TBitBtn *bbPro, *bbseta;
    // Código, Cód. Barras, Refenrência, Descrição, Quantidade.
    TStringGrid *DBGrid_ListaProdutos;
    TMemo *Memo1;

    void tbImprimirClick(TObject *Sender);
    void EditLayEtiqCodExit(TObject *Sender);
    void bbLayEtiqClick(TObject *Sender);
    void EditcodproExit(TObject *Sender);
    void bbProClick(TObject *Sender);
    void bbsetaClick(TObject *Sender);
    // Enter in "Num. Cópias": the checks in order, then the product listed.
    void EditQtdeKeyPress(TObject *Sender, QChar &Key);
    void Panel1Enter(TObject *Sender);
    void Panel1Exit(TObject *Sender);
    void DBGrid_ListaProdutosDblClick(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);

    // The view of the chosen layout, as stored.
    const QString &View() const { return m_view; }
    const kv::ListaImprEtiq &Lista() const { return m_lista; }
    // Green for a product the layout's view holds, red otherwise.
    TColor CorLinha(int linha) const;

private:
    void leView();
    void escolheProduto(const QString &sqlBusca);
    void adicionaProduto();
    void mostraLista();
    void limpaProduto();

    QString m_view;
    kv::ListaImprEtiq m_lista;
    // The description, reference and barcode of each listed product and
    // packaging, read once when listed.
    QHash<QPair<int, int>, QStringList> m_descricoes;
};

// The one instance, null while none is open.
extern TFormImprEtiq *FormImprEtiq;
