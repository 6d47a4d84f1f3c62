#pragma once
// Internal messages between the users: a subject and up to five lines to any
// number of recipients (users, supervisors, sales representatives, all by
// partner code). A recipient gets one row per message; the row keeps when
// the message was first seen and when it left the inbox. Nothing is ever
// deleted.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct TDestinatario {
    int codigo = 0;
};

// A message the program posts. Saving draws its code and writes the message
// and one row per distinct recipient in one transaction (joining a
// transaction another owner holds).
class TMensagem
{
public:
    TMensagem() = default;

    int Codigo = 0;  // filled by Gravar
    QString Assunto;
    std::array<QString, 5> Texto;
    QList<TDestinatario> Destinatarios;

    void AdicionaDestinatario(int codigo);
    void Gravar();
};

// The recipients' texts of the "Mensagem" screen, as typed.
struct NovaMensagem {
    QStringList codigos;  // one partner code per line; a line that is no number counts as 0
    QString assunto;
    std::array<QString, 5> texto;
};

namespace kv {

// What stops a new message, or empty when it may be sent.
QString ValidaNovaMensagem(const NovaMensagem &nova);
// Sends it in one transaction of the connection, as the current user.
void EnviaMensagem(const NovaMensagem &nova);
// Tells the production staff of a new production order: one message to
// every user with a rights row for the production entry ("formnfep"), the
// current login excepted, saved only when there is someone to tell, inside
// the transaction open on the connection (the order's save).
void AvisaNovaOrdemProducao(int ordem, const QString &observacao);
// Marks the user's row of the message as read, when unread.
void MarcaMensagemLida(int mensagem);
// Takes the message out of the user's inbox.
void ExcluiMensagemRecebida(int mensagem);
// Unread messages of the user.
int ContaMensagensNovas();
// "Não há mensagens novas pra você.", "Há 1 nova mensagem pra você." or
// "Há N novas mensagens pra você.".
QString TextoMensagensNovas(int quantidade);

// The statements of the inbox and of the sent list (last 20 rows).
QString SqlMensagensRecebidas();
QString SqlMensagensEnviadas();

} // namespace kv
