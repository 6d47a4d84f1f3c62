#pragma once
// "Entrada Cega": the checker finds the pending count of an entry, counts
// each product by its barcode without seeing the invoiced quantities, saves,
// and a supervisor approves and prints the mirror. The rules live in
// EntradaCega; the screen fills and reads its controls.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/EntradaCega.h"

#include <optional>

class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormEntrCega : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEntrCega(QWidget *parent = nullptr);
    ~TFormEntrCega() override;

    static QString TituloRotina() { return QStringLiteral("ENTRADA CEGA [v18.11.06.01]"); }

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbBuscar, *tbAlterar, *tbGravar, *tbAprovar, *tbImprimir, *tbSair;
    TGroupBox *GroupNota;
    TEdit *EditNumero, *EditSerie, *EditCliente, *EditClienteDes, *EditData, *EditValor;
    TEdit *EditProduto, *EditProdutoDes, *EditEmbalagemDes, *EditQtdeConfer, *EditQtdeDevol;
    TDBGrid *DBGridProdutos;
    TQuery QueryConferidos;
    TDataSource DsConferidos;

    // The pending count of the invoice on screen.
    void Abre(int nfcod);
    void tbBuscarClick();
    void EditProdutoExit();
    void LancaItem();
    // Clears the counted line under the cursor, after a confirmation.
    void DBGridProdutosDblClick();
    void tbGravarClick();
    void tbAprovarClick();
    void tbImprimirClick();

    bool Editando() const { return m_editando; }
    const std::optional<kv::EntradaCega> &Contagem() const { return m_contagem; }

private:
    void habilita();
    void limpaPainel();
    void mostraProduto(const kv::ProdutoContado &produto);
    // A product already counted: change its quantities, clear them, or leave it.
    void perguntaSeJaContado();
    void recarrega();
    void recusa(const QString &mensagem);
    void largaContagem();
    void excluiItem(int produto);

    std::optional<kv::EntradaCega> m_contagem;
    kv::ProdutoContado m_produto;
    bool m_editando = false;
};

extern TFormEntrCega *FormEntrCega;
