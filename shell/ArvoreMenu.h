#pragma once
// The menu tree of the main form and the user's access history: the groups
// and routines the logged-in user has rights to (every active routine for the
// support login), searched without regard to accents and case, with the
// custom reports; the routines opened from the tree, the shortcut box or the
// history are recorded per user, and the newest ones are shown as clickable
// rows.

#include "core/ArvoreDireitos.h"
#include "core/RotinasCompartilhadas.h"

#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TEdit;
class TLabel;
class TPanel;
class TQuery;

namespace kv {

// The controls of the main form these routines fill. The main form registers
// them while it lives; tests build their own.
struct ControlesMenu {
    QPointer<TPanel> PanelInfoPesquisa;
    QPointer<TLabel> Label_texto_da_pesquisa;
    QPointer<TLabel> Label_texto_erro_pesquisa;
    // The rows of the history go into this widget, one below the other.
    QPointer<QWidget> Panel_hist_acesso;
    QPointer<TEdit> EditLimRotinas;
    QPointer<TPanel> Panel_hist;
    QPixmap Image_TavrinPequeno;
    // Owner of the rows' images and labels.
    QPointer<QObject> dono;
    // The click on a history row's label.
    std::function<void(TLabel *label)> OnClickHistorico;
};

// The registered controls; null when no main form lives.
ControlesMenu *ControlesMenuPrincipal();
void DefineControlesMenu(ControlesMenu *controles);

// The menu query: the configuration data module's QMenu once it is
// registered; until then one kept here. Its rows stay until the next build.
TQuery *QueryMenu();
extern std::function<TQuery *()> QueryMenuHook;

// The list of the history rows' panels.
std::unique_ptr<TipoPainel> &PaineisHistorico();

// The statement of the tree with its parameters in order (for the tests).
QString SqlMenuArvore(const QString &login, const QString &busca, QVariantList &parametros);

// One record per routine node of the main form's tree (key and absolute
// position), rebuilt with the tree.
std::vector<NoMenu> &NosMenuPrincipal();

// Image index of a node (1 group, 3 routine).
int ImagemNo(const QTreeWidgetItem *no);

} // namespace kv

void MontaMenuArvore(const QString &login, QTreeWidget *arvore, const QString &busca);
void MostraInfoPesquisa(const QString &busca, bool vazio);
void AbreRotinaMenu(const QString &descricao, const QString &atalho);
void RegistraAcesso(const QString &rotina);
void MontaHistoricoAcesso();
void LiberaPaineisHistorico(std::unique_ptr<TipoPainel> &lista);
void LimpaHistoricoAcesso();
// Empties the main form's list of menu nodes.
void LiberaNosMenuPrincipal();
