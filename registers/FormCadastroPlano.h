#pragma once
// The small registers that keep no dataset of their own: the form binds its
// edits to a register dataset of a data module, whose handlers validate,
// draw the key and save. The form adds the toolbar actions, the delete rule
// with its refusal, the search and the listing.

#include "core/TFormBase.h"

#include <QList>
#include <QPair>
#include <QString>

class TDBEdit;
class TDataSource;
class TPanel;
class TRadioGroup;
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
    // Usage checks in order: the first statement (the key as :0) that
    // finds a row refuses the deletion with its message, shown as
    // information; none: no usage check.
    QList<QPair<QString, QString>> usos;
    // "a Rota": the confirmation asks "tem certeza que deseja excluir a Rota".
    QString palavraConfirmacao;
    QString sqlBusca;
    QString tituloListagem;
    QString sqlListagem;
    // Excluir offered but inert (banks and credit-protection bodies, which
    // customers' rows name and nothing guards).
    bool excluiInerte = false;
    // The label over the edit of campoDescricao.
    QString rotuloCampo = QStringLiteral("Descrição");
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
    const MembroCadastroPlano &Membro() const { return membro_; }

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

protected:
    // A radio group over a one-letter column: item i stands for valores[i];
    // a click while editing writes it, a moved or changed row shows it.
    TRadioGroup *GrupoDoCampo(const char *nome, const QString &titulo, const QStringList &itens,
                              const QStringList &valores, const QString &campo, int x, int y);
    // The name the deletion confirms.
    virtual QString DescricaoExcluida() const;

private:
    TDataSource *fonte_;
    MembroCadastroPlano membro_;
};

} // namespace kv
