#pragma once
// The screen "Mensagem": the user's inbox, the messages the user sent and a
// page to write a new one.

#include "core/TFormBase.h"

#include <memory>

class TBitBtn;
class TDBGrid;
class TDBMemo;
class TDataSource;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;

class TFormMensagem : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMensagem(QWidget *parent = nullptr);
    ~TFormMensagem() override;

    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabRecebidas;
    TDBGrid *DBGridRecebidas;
    TDBMemo *DBMemo1;
    TDBMemo *DBMemo2;
    TBitBtn *bbRecebidasExcluir;
    TTabSheet *TabEnviadas;
    TDBGrid *DBGridEnviadas;
    TDBMemo *DBMemo3;
    TDBMemo *DBMemo4;
    TTabSheet *TabNova;
    TBitBtn *bbPara;
    TMemo *MemoPara;
    TMemo *MemoParaCod;
    TEdit *EditAssunto;
    TEdit *EditTexto1;
    TEdit *EditTexto2;
    TEdit *EditTexto3;
    TEdit *EditTexto4;
    TEdit *EditTexto5;
    TBitBtn *bbEnviarMens;

    std::unique_ptr<TQuery> QueryRecebidas;
    std::unique_ptr<TQuery> QueryEnviadas;
    std::unique_ptr<TDataSource> DsRecebidas;
    std::unique_ptr<TDataSource> DsEnviadas;

    void FormShow(TObject *Sender);
    void PageControl1Change(TObject *Sender);
    void bbRecebidasExcluirClick(TObject *Sender);
    void bbParaClick(TObject *Sender);
    void bbEnviarMensClick(TObject *Sender);

    // Reloads the inbox, keeping the current message when still listed.
    void CarregaRecebidas();
    void CarregaEnviadas();

private:
    void marcaLidaAtual();
    bool m_carregando = false;
};

// The screen while it exists.
extern TFormMensagem *FormMensagem;
// Refreshes the main form's unread count when the screen closes.
namespace kv {
extern std::function<void()> MensagensLidasHook;
}
