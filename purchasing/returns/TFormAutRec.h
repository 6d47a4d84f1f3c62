#pragma once
// "Autorização de Recebimento de Mercadorias": finds an entry invoice by
// number, series and supplier and prints its receiving authorisation sheet
// (AutorizacaoRecebimento) to the port or file of the printer choice.

#include "core/TFormBase.h"
#include "purchasing/returns/AutorizacaoRecebimento.h"

class TBitBtn;
class TEdit;
class TPanel;
class TStringGrid;
class TToolBar;
class TToolButton;

class TFormAutRec : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAutRec(QWidget *parent = nullptr);
    ~TFormAutRec() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbSelecionar, *tbAjuda, *tbSair;
    TEdit *EditNumero, *EditSerie, *EditForn, *EditFornDes;
    TBitBtn *bbForn;
    TStringGrid *GridNotas, *GridItens;

    void tbSelecionarClick();
    void tbImprimirClick();
    // The items of the invoice under the cursor.
    void MostraItens(int linha);
    const QList<kv::NotaAutorizacao> &Notas() const { return m_notas; }

private:
    void fechaListas();

    QList<kv::NotaAutorizacao> m_notas;
};

extern TFormAutRec *FormAutRec;
