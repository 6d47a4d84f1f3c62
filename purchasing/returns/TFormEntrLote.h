#pragma once
// "Manutenção de Entrada de Lote": the lots of each lot-controlled item of a
// recorded entry, corrected in the lot panel and saved through
// LotesEntrada (lot stock written off as loaded and put in as it stands).

#include "core/TFormBase.h"
#include "purchasing/returns/LotesEntrada.h"

class TBitBtn;
class TEdit;
class TPanel;
class TStringGrid;
class TToolBar;
class TToolButton;

class TFormEntrLote : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEntrLote(QWidget *parent = nullptr);
    ~TFormEntrLote() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovaEntrada, *tbGravar, *tbAjuda, *tbSair;
    TEdit *EditOperacao, *EditNumero, *EditSerie, *EditEmissao, *EditSaida, *EditLancamento, *EditFornecedor,
        *EditCNPJ;
    TStringGrid *GridItens, *GridLotes;
    TEdit *EditLote, *EditLoteDes, *EditQtde, *EditQtdePend;
    TBitBtn *bbLote, *bbLoteNovo;

    void tbNovaEntradaClick();
    // Loads the entry in edit state.
    void Abre(int nfcod);
    // Enter in "Qtde.".
    void ConfirmarLote();
    void EditLoteExit();
    void bbLoteClick();
    bool tbGravarClick();
    // The item chosen in the item grid.
    void SelecionaItem(int linha);
    void GridLotesDblClick();

    bool Editando() const { return m_editando; }
    const QList<TNFILote> &Lotes() const { return m_lotes; }
    const QList<TNFILote> &Anteriores() const { return m_anteriores; }

private:
    void carrega();
    void mostraLotes();
    void limpaPainel();
    void habilita();
    // The typed lot of the current item already listed: alter or delete it.
    void alterarExcluirLote();
    const kv::ItemLoteEntrada *itemAtual() const;

    int m_nfcod = 0;
    int m_item = -1;
    bool m_editando = false;
    bool m_pendente = false;
    QString m_loteLembrado;
    QList<kv::ItemLoteEntrada> m_itens;
    QList<TNFILote> m_anteriores;
    QList<TNFILote> m_lotes;
};

extern TFormEntrLote *FormEntrLote;
