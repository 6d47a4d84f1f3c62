#pragma once
// The main form: the way into every routine (the menu tree or the classic
// menu bar), the shortcut box and the menu search, the user's last routines,
// the internal-message indicator, the news and the summary of pending work.
// Its creation reads the session's settings and runs the daily tasks; it runs
// the message timer and the session watchdog; closing it ends the session
// and the program, unless a routine's screen is still open.

#include "platform/ui/Forms.h"
#include "shell/ArvoreMenu.h"
#include "shell/Login.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QMenuBar;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPanel;
class TSpeedButton;
class TStatusBar;
class TTimer;

namespace kv {
class SessaoWatchdog;
}

class TFormPrincipal : public TForm
{
    Q_OBJECT
public:
    // `encerra` ends the program (the application's exit when empty); the
    // watchdog and the closing call it.
    explicit TFormPrincipal(std::function<void()> encerra = {}, QWidget *parent = nullptr);
    ~TFormPrincipal() override;

    // Menu, search and shortcut.
    TPanel *PanelMenu;
    TEdit *EditBusca;
    TSpeedButton *Image9;
    TEdit *EditAtalho;
    QTreeWidget *TreeMenu;
    TPanel *PanelInfoPesquisa;
    TLabel *Label_texto_da_pesquisa;
    TLabel *Label_texto_erro_pesquisa;
    // Last routines.
    TPanel *Panel_hist;
    QScrollArea *ScrollHistorico;
    QWidget *Panel_hist_acesso;
    TEdit *EditLimRotinas;
    TSpeedButton *Image15;
    TLabel *Label20;
    TLabel *Label21;
    TPanel *PanelInfoRotinas;
    TLabel *Label22;
    // Messages.
    TLabel *LabelMensagens;
    TLabel *ImageCartaHabilitada;
    TLabel *ImageCartaDesabilitada;
    TLabel *Label3;
    // Summary.
    TGroupBox *GroupBoxInformacoes;
    QScrollArea *ScrollBoxInformacoes;
    TLabel *Label11;
    // News.
    TGroupBox *GroupBoxNovidade;
    QScrollArea *ScrollBoxNovidades;
    // Company, connection, release, logo, support.
    TLabel *LabelEmp;
    TLabel *LabelDB;
    TLabel *LabelRelease;
    TLabel *Image18;
    TLabel *Label14;
    TLabel *Label6;
    TLabel *Label4;
    TLabel *Label38;
    TStatusBar *StatusBar1;
    TTimer *TimerCorreio;
    TTimer *TimerLogin() const;
    // The classic menu bar when the company does not use the tree; null before
    // the first show.
    QMenuBar *MainMenu1 = nullptr;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

    // The summary and the message count (F5, Label11, creation).
    void AtualizaInformacoes();
    // The unread count, as the message timer runs it.
    void AtualizaMensagens();
    // News panels.
    void MostraNovidades();
    void FechaNovidade(int id);
    void LimpaNovidades();
    // Opens the routine of a tree node.
    void AbreNo(QTreeWidgetItem *no);
    // The shortcut box's Enter.
    void AbreAtalho();
    // The history's click, on the row's label.
    void CliqueHistorico(TLabel *label);
    // Empties the user's history after the question.
    void EsvaziaHistorico();

    kv::SessaoWatchdog *Watchdog() const { return m_watchdog.get(); }
    // Shows a lost connection with the advice to close the program, anything
    // else with its message and class name.
    static void TratarExcecaoPrincipal(const std::exception &E);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Enter and Space on a routine of the menu tree open it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QWidget *criaPainelMenu();
    QWidget *criaPainelCentral();
    TPanel *painelResumo(const QString &nome, const QString &link, const std::function<void()> &abre);
    void criaPainelNovidade(int id, const QString &titulo, const QString &texto, const QDateTime &data, int prioridade);
    void recalculaResumo();

    std::function<void()> m_encerra;
    kv::SessaoUsuario m_sessao;
    std::unique_ptr<kv::SessaoWatchdog> m_watchdog;
    kv::ControlesMenu m_controles;
    QVBoxLayout *m_layoutResumo = nullptr;
    QWidget *m_novidades = nullptr;
    QVBoxLayout *m_raiz = nullptr;
};

// The main form while it exists.
extern TFormPrincipal *FormPrincipal;
