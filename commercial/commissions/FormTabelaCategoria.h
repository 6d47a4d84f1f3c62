#pragma once
// What the screens of a rate table per category share: a category chosen by
// the search and shown in the header, an entry group over a read-only list
// (an entry is stored in the list by Enter in the group's last field), the
// two states consulting and altering with their buttons, and the questions
// on giving up and on closing while altering. Each screen keeps its own
// list and says how it is saved.

#include "core/TFormBase.h"

class TEdit;
class TGroupBox;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;

namespace kv {

struct DefinicaoTabelaCategoria {
    QString nome, caption, titulo;
    const char *rotulo;           // over the header ("Categoria de R.C.A.")
    const char *nomeCodigo;       // the hidden code of the header
    const char *nomeDescricao;    // the description of the header
    QString sqlDescricao;         // the description by code (:0)
    QString sqlBusca;             // the search of the category
    int ajuda = 0;                // F1's topic; 0: none
    bool ajudaNoBotao = false;    // Ajuda opens it too
    bool escFecha = false;        // Esc closes also while altering
};

class FormTabelaCategoria : public TFormBase
{
    Q_OBJECT
public:
    FormTabelaCategoria(QWidget *parent, DefinicaoTabelaCategoria definicao);
    ~FormTabelaCategoria() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbBuscar, *tbAjuda, *tbSair;
    TStatusBar *StatusBar1;
    TPanel *Corpo, *PanelCodigo;
    TEdit *EditCodigo, *EditDescricao;
    TGroupBox *GroupBox1;

    bool Alterando() const { return m_alterando; }
    int Codigo() const { return m_codigo; }

    // The category the search chose: the header shows it and the screen
    // reads its list.
    virtual void Escolhe(int codigo) = 0;
    void tbAlterarClick(TObject *Sender);
    // False when the save was refused or failed; the screen stays altering.
    virtual bool tbGravarClick(TObject *Sender) = 0;

protected:
    void MostraCabecalho(int codigo);
    // The state with its buttons, entry fields and status text; the entry
    // is emptied.
    void Estado(bool alterando);
    virtual QList<QWidget *> CamposEntrada() const = 0;
    virtual QList<QWidget *> Descricoes() const = 0;
    virtual QList<QWidget *> Botoes() const = 0;
    virtual QWidget *PrimeiroCampo() const = 0;
    // Drops what was stored in the list since the last save.
    virtual void Desiste() = 0;
    void LimpaEntrada();
    // Enter there stores the entry: the general key handling is skipped.
    QWidget *UltimoCampo = nullptr;

private:
    void formKeyDown(quint16 &Key);
    void formKeyPress(TObject *Sender, QChar &Key);
    void formCloseQuery(bool &CanClose);

    DefinicaoTabelaCategoria m_def;
    bool m_alterando = false;
    int m_codigo = 0;
};

} // namespace kv
