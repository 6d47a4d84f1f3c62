#pragma once
// What the screens of a product's alternative packagings and alternative
// suppliers share: a product loaded by the search, its code, description
// and reference shown read-only, a grid of the alternative rows fed by an
// entry panel below it, and the whole list written when the user saves.

#include "core/TFormCRUDDataSet.h"

#include <QList>

#include <functional>
#include <memory>

class TDBEdit;
class TDBGrid;
class TDMProduto;
class TEdit;
class TPainelGRID;
class TPanel;
class TServicoProdutoBase;
class TToolBar;
class TToolButton;

class TFormProdutoAlternativo : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormProdutoAlternativo(QWidget *parent = nullptr);
    ~TFormProdutoAlternativo() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TDBEdit *DBEditProCod;
    TDBEdit *DBEditProDes;
    TDBEdit *DBEditProRef;
    TPanel *PanelSai;

    // Null before the form's creation.
    TDMProduto *DM() const { return m_dm; }
    TPainelGRID *Painel() const { return m_painel.get(); }

    TDataSource *CriarDataSource() override;
    void FormCreate(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);

protected:
    // Plain edits of the entry panel, created inside PanelSai.
    TEdit *NovaEdit(const char *nome, const QString &rotulo, int x, int y, int largura);
    // The screen's grid, panel fields and service, once the data module exists.
    virtual void MontarPainel() = 0;
    // The product service the toolbar's search, alter and save go through.
    template <class Servico>
    void DefinirServico(std::unique_ptr<Servico> servico)
    {
        Servico *s = servico.get();
        m_buscar = [s] { s->Buscar(); };
        m_alterar = [s] { s->Alterar(); };
        m_gravar = [s] { s->Gravar(); };
        m_servico = std::move(servico);
    }
    // The control that takes the focus when altering begins.
    virtual QWidget *PrimeiroControle() const = 0;
    // Every edit is cleared at a change of state; combo boxes reset here.
    virtual void LimparPainel();
    // The key handling of the last control: Enter stores the row.
    void DefinirUltimoControle(TEdit *edit);

    TDBGrid *m_grade = nullptr;
    QList<QWidget *> m_controlesPainel;
    std::unique_ptr<TPainelGRID> m_painel;

private:
    void MudouEstado(TEstadoTela estado);

    std::unique_ptr<TServicoProdutoBase> m_servico;
    std::function<void()> m_buscar, m_alterar, m_gravar;

    TDMProduto *m_dm = nullptr;
};
