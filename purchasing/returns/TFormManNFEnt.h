#pragma once
// "Manutenção de Notas de Entrada": browse and correct a recorded entry
// invoice (dates, partner, model, access key, transport, header tax totals,
// observation and the items' tax columns). The rules live in
// ManutencaoNotaEntrada; the screen fills and reads its controls.

#include "core/TFormBase.h"
#include "purchasing/returns/ManutencaoNotaEntrada.h"

#include <QHash>

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;
class TMemo;
class TPanel;
class TStringGrid;
class TToolBar;
class TToolButton;

class TFormManNFEnt : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormManNFEnt(QWidget *parent = nullptr);
    ~TFormManNFEnt() override;

    static QString TituloRotina() { return QStringLiteral("MANUTENÇÃO DE NOTAS DE ENTRADA [v22.11.24.01]"); }

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbBuscar, *tbSair;
    TEdit *EditOperacao, *EditNumero, *EditSerie, *EditDtEmissao, *EditDtSaida, *EditDtLancamento;
    TLabel *LabelParceiro;
    TEdit *EditParceiro, *EditParceiroDes, *EditParceiroFan, *EditCNPJ, *EditMunicipio;
    TComboBox *ComboModelo;
    TEdit *EditChave, *EditTipoFrete, *EditPesoLiq, *EditPesoBruto, *EditEspecieVolume, *EditVolume;
    TEdit *EditTransp, *EditTranspDes;
    TBitBtn *bbTransp;
    TEdit *EditBCICMS, *EditVlICMS, *EditVlFrete, *EditVlIPI, *EditBCICMSST, *EditVlICMSST, *EditVlPro;
    TEdit *EditVlSeguro, *EditOutrasDesp, *EditDesconto, *EditIsento, *EditOutros, *EditVlTotal;
    TMemo *MemoObs;
    TStringGrid *GridItens;
    TLabel *LabelTotais;

    void Abre(int nfcod);
    void tbBuscarClick();
    void tbAlterarClick();
    bool tbGravarClick();
    void EditDtSaidaExit();
    // A code column of the item grid: Space opens its search; a changed
    // code is checked by its by-code statement, an unknown one opening the
    // search (cancelled, the cell takes its previous code back).
    void BuscaCodigoItem(int linha, int coluna);
    void ConfereCodigoItem(int linha, int coluna);
    // Esc: cancels an edit after asking, or closes.
    void Desistir();

    bool Editando() const { return m_editando; }
    // The grid column of an item column.
    static int ColunaGrade(const QString &coluna);

private:
    // Enter in the item grid: the next editable column, or the next item's
    // first one after the last.
    void ProximaCelulaEditavel();
    void habilita();
    void mostraTotaisItens();
    QString rotuloParceiro() const;
    // The lookup statement (1 by code, 2 search) of a code column; empty for
    // the other columns.
    QString sqlCodigoItem(int coluna, quint8 tipo) const;

    int m_nfcod = 0;
    int m_operacao = 0;
    bool m_editando = false;
    bool m_conferindo = false;
    // The accepted code of each code cell, by row and column.
    QHash<std::pair<int, int>, QString> m_codigosAceitos;
    QMap<QString, QString> m_textosCarregados;
    QList<std::pair<int, int>> m_chavesItens;
    // Not on the grid, but part of the invoice total.
    QList<kv::Decimal> m_outrasDesp;
};

extern TFormManNFEnt *FormManNFEnt;
