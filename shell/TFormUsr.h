#pragma once
// "Manutenção de Usuários": the logins with their password and employee, the
// routines each may open with the alter, insert and delete flags, the named
// special rights of the employee and the companies the user may enter. The
// user row is edited in a cached set; the rights, special rights, companies
// and password are written with it in one transaction when saved.

#include "core/ArvoreDireitos.h"
#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TColumn;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormUsr : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormUsr(QWidget *parent = nullptr);
    ~TFormUsr() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbDuplicar;
    TToolButton *tbCopiar;
    TToolButton *tbSair;
    TDBEdit *DBEditFun;  // usufunparcod
    TEdit *EditFunDes;
    TEdit *EditFuncDes;
    TEdit *EditSeceDes;
    TDBEdit *DBEditLogin;
    TEdit *EditSenha;
    TEdit *EditConfirmaSenha;
    TLabel *LabelLimparHistorico;
    TLabel *LabelExibirHistorico;
    TPageControl *PageControl1;
    TTabSheet *TabRotinas;
    TTabSheet *TabEspeciais;
    TTabSheet *TabEmpresas;
    TPanel *Panel3;
    QTreeWidget *TreeView1;
    TGroupBox *GroupBoxPermissoes;
    QListWidget *ChkListUsu;
    TDBEdit *DBEditDesc;
    TDBEdit *DBEditJuros;
    TDBCheckBox *DBCheckSala;
    TDBComboBox *DBComboPerfil;
    TDBGrid *DBGridPrivEsp;
    TDBGrid *DBGridUsuEmp;

    TQuery QueryUsr;
    TUpdateSQL UpdUsr;
    TDataSource DSUsr;
    TQuery QueryPrivEsp;
    TDataSource DsPrivEsp;
    TQuery QUsuEmp;
    TDataSource DsUsuEmp;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    // The one rights-record list of the tree (one record per node).
    std::vector<NoMenu> NosMenu;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbDuplicarClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    void EditSenhaExit(TObject *Sender);
    void LabelLimparHistoricoClick(TObject *Sender);
    void LabelExibirHistoricoClick(TObject *Sender);
    // The mark column's title marks or unmarks every right; another title
    // searches its column.
    void DBGridPrivEspTitleClick(TColumn *Coluna);

    // Loads the user with this key (0: none) and everything shown with it.
    void CarregaUsuario(int usuid);
    // The rights tree and its records for a login, from one statement.
    void MontaArvoreDireitos(const QString &login);
    // Space or double click on a node while editing.
    void AlternaNo(QTreeWidgetItem *no);
    // A node became the selected one: shows its flags.
    void NoSelecionado(QTreeWidgetItem *no);
    // The check list was clicked: its flags go to the node and its branch.
    void ChkListUsuClick();
    // "Gravar"; false when nothing was saved (the reason was shown).
    bool Grava();
    // Cancels the edit and reloads the user shown.
    void Desiste();
    bool Editando() const;

    // Rebuilds the main form's menu tree for a login; the program sets it to
    // the main form's tree, tests record the call.
    static std::function<void(const QString &login)> MontaMenuPrincipal;

private:
    void mostraEstado();
    void antesDePostar();
    bool senhasConferem() const;
    void gravaDireitos(const QString &login);
    void gravaMarcados(TQuery &grade, const QString &apaga, const QString &insere, const QString &campo,
                       int funcionario);
    bool algumaMarcada(TQuery &grade) const;
    void abreGrades(int funcionario);
    void limpaArvore();

    kv::RegistroDireitos m_registro;
    QString m_senhaCarregada;
    bool m_reconstroiMenu = false;
    bool m_desistindo = false;
    // The employee lookup's statements, also checked at saving.
    std::function<void(QObject *, quint8, QString &)> m_provedorFuncionario;
    std::unique_ptr<TGridCustomizado> m_gridEmpresas;
};

extern TFormUsr *FormUsr;

namespace kv {

// The statement of the user search; the support login is never listed.
QString SqlBuscaUsuarios();
// The statement of the rights tree and its parameters (the login three times).
QString SqlArvoreDireitos();

} // namespace kv
