#pragma once
// The small registers that keep no dataset of their own: the form binds its
// edits to a register dataset of a data module, whose handlers validate,
// draw the key and save. The form adds the toolbar actions, the delete rule
// with its refusal, the search and the listing.

#include "core/TFormBase.h"

#include <QString>

class TDBEdit;
class TDataSource;
class TPanel;
class TToolBar;
class TToolButton;
class TWinControl;

namespace kv {

// What tells one member of the family from another.
struct MembroCadastroPlano {
    QString caption;
    int ajuda = 0;
    // The column shown and confirmed at deletion.
    QString campoDescricao;
    // A row found by the statement (the key as :0) refuses the deletion
    // with the message, shown as information; none: no usage check.
    QString sqlUso;
    QString recusa;
    // "a Rota": the confirmation asks "tem certeza que deseja excluir a Rota".
    QString palavraConfirmacao;
    QString sqlBusca;
    QString tituloListagem;
    QString sqlListagem;
};

// A member whose search and listing show code and description of its table,
// ordered by the description; no usage check when sqlUso is empty.
MembroCadastroPlano MembroSimples(const QString &caption, int ajuda, const QString &tabela, const QString &chave,
                                  const QString &descricao, const QString &tituloListagem,
                                  const QString &palavraConfirmacao, const QString &sqlUso = {},
                                  const QString &recusa = {});

class FormCadastroPlano : public TFormBase
{
    Q_OBJECT
public:
    // With an edit of the description under its label.
    FormCadastroPlano(QWidget *parent, TDataSource *fonte, MembroCadastroPlano membro);
    ~FormCadastroPlano() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    // The edit the search focuses afterwards.
    TDBEdit *DBEdit1;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    TDataSource *Fonte() const { return fonte_; }

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);
    void tbSairClick(TObject *Sender);

private:
    TDataSource *fonte_;
    MembroCadastroPlano membro_;
};

} // namespace kv
