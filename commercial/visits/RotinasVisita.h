#pragma once
// What the visit viewer writes: the visit's change and deletion, and the
// comments on a visit with their answers. Each is one transaction.

#include <QChar>
#include <QDateTime>
#include <QString>

namespace kv {

// The changeable columns of a visit.
struct AlteracaoVisita {
    QDateTime agendamento;
    QChar tipo, atendimento, natureza;  // null: cleared
};

// Writes the columns whose value differs from the one loaded, so that what
// another workstation wrote since (the attendance realising the visit, its
// kind and type) stays; a visit deleted meanwhile is refused with
// kVisitaExcluidaPorOutro and nothing is written.
void GravaVisita(int visita, const AlteracaoVisita &a, const AlteracaoVisita &carregada);
inline constexpr const char *kVisitaExcluidaPorOutro =
    "Esta visita foi excluída por outro usuário: nada foi gravado.";
// The visit and its comments together.
void ExcluiVisita(int visita);

// A new comment by the employee given, unread, at the server's moment; its
// key from the comments' sequence.
int IncluiComentario(int visita, int autor, const QString &texto);
// Answers a comment still unanswered: the row takes a new, higher key, is
// marked answered and gets the answer with its author and the server's
// moment. One conditional statement: a comment another workstation answered
// meanwhile is refused with "Este comentário já foi respondido."; the new key.
int RespondeComentario(int comentario, int autor, const QString &resposta);
// Deletes a comment of the author given.
void ExcluiComentario(int comentario, int autor);

} // namespace kv
