#pragma once
// "Aplicativo de Backup": starts the backup agent that runs on the database
// server and lists the progress lines it sends. The agent's port is in the
// installation's settings file; the program connects, sends nothing, and
// reads lines until the agent's end line "z!!!".

#include "core/TFormBase.h"

#include <QString>

class QTcpSocket;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

class TFormBckUp : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBckUp(QWidget *parent = nullptr);
    ~TFormBckUp() override;

    TToolBar *ToolBar1;
    TToolButton *tbExecutar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *Panel1;
    TMemo *Memo1;
    QTcpSocket *IdTCPClientKorbck;

    void tbExecutarClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);
    // Reads the agent's lines up to its end line, then disconnects.
    void IdTCPClientKorbckConnected(TObject *Sender);

private:
    int m_tempoLimite = 30000;  // milliseconds, for connecting and for each line
};

extern TFormBckUp *FormBckUp;

namespace kv {

// The settings file of an installation folder.
QString ArquivoConfiguracaoBackup(const QString &pastaInstalacao);
// The host to reach for a data source's server name: a server name that is a
// path (the socket folder of a local cluster) means this machine.
QString HostBackup(const QString &servidor);

} // namespace kv
