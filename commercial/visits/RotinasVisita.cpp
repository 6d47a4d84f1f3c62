/*
 * Writes the visits and their comments to the database, each routine running its statements inside
 * one NumaTransacaoVisitas call. GravaVisita builds an update that names only the columns whose
 * value changed, binding values by position (:0, :1, …) and putting the visit key last. The
 * comment routines take new keys from the seq_visita_comentario sequence inside the same
 * transaction as the row they write.
 */
#include "commercial/visits/RotinasVisita.h"

#include "commercial/visits/Transacao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

namespace kv {

namespace {

// A null QChar becomes an empty QVariant, so the column is written cleared rather than with a
// character.
QVariant letra(QChar c)
{
    return c.isNull() ? QVariant() : QVariant(QString(c));
}

// Reads the sequence's next value; called inside each transaction that inserts or re-keys a
// comment.
int novaChave()
{
    return RetornaValor(QStringLiteral("select nextval('seq_visita_comentario')")).toInt();
}

} // namespace

void GravaVisita(int visita, const AlteracaoVisita &a, const AlteracaoVisita &carregada)
{
    QStringList colunas;
    QVariantList valores;
    // The placeholder number is the index the value is about to take in valores, so names and
    // values stay paired: the first changed column gets "=:0", the second "=:1".
    const auto muda = [&](const char *coluna, const QVariant &valor) {
        colunas << QLatin1String(coluna) + QStringLiteral("=:") + QString::number(valores.size());
        valores << valor;
    };
    if (a.agendamento != carregada.agendamento)
        muda("visitas_data_agendamento", a.agendamento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (a.tipo != carregada.tipo)
        muda("visitas_tipo", letra(a.tipo));
    if (a.atendimento != carregada.atendimento)
        muda("visitas_atend", letra(a.atendimento));
    if (a.natureza != carregada.natureza)
        muda("visitas_nat", letra(a.natureza));
    // Nothing changed still asks whether the visit is there.
    const QString conjunto =
        colunas.isEmpty() ? QStringLiteral("visitas_cod=visitas_cod") : colunas.join(QLatin1Char(','));
    NumaTransacaoVisitas([&] {
        // The key's placeholder comes after all changed values: with two changes the clause
        // becomes "where visitas_cod=:2".
        const QString chave = QStringLiteral(":") + QString::number(valores.size());
        valores << visita;
        // Only an affected-row count of exactly 1 is accepted; zero means no visit with that key
        // exists any more, and the exception is raised inside the transaction.
        if (ExecutaComValores(QStringLiteral("update visitas set ") + conjunto + QStringLiteral(" where visitas_cod=")
                                  + chave,
                              valores)
            != 1)
            throw Exception(QString::fromUtf8(kVisitaExcluidaPorOutro));
    });
}

void ExcluiVisita(int visita)
{
    NumaTransacaoVisitas([&] {
        // The comments are deleted before their visit, in the same transaction, so no comment is
        // left pointing at a removed visit.
        ExecutaComValores(QStringLiteral("delete from visita_comentario where vc_visitas_cod = :0"), {visita});
        ExecutaComValores(QStringLiteral("delete from visitas where visitas_cod = :0"), {visita});
    });
}

int IncluiComentario(int visita, int autor, const QString &texto)
{
    int chave = 0;
    NumaTransacaoVisitas([&] {
        // The key is drawn inside the transaction, right before the insert that uses it.
        chave = novaChave();
        ExecutaComValores(QStringLiteral("insert into visita_comentario (vc_id,vc_visitas_cod,vc_c_lido,"
                                         "vc_c_usuparcod,vc_c_data,vc_r_lida,vc_comentario) values "
                                         "(:0,:1,'N',:2,now(),'N',:3)"),
                          {chave, visita, autor, texto});
    });
    return chave;
}

int RespondeComentario(int comentario, int autor, const QString &resposta)
{
    int chave = 0;
    NumaTransacaoVisitas([&] {
        chave = novaChave();
        // The "vc_c_lido='N'" condition makes a second answer to the same comment match zero rows,
        // which is turned into the refusal below.
        if (ExecutaComValores(QStringLiteral("update visita_comentario set vc_id=:0,vc_c_lido='S',vc_r_usuparcod=:1,"
                                             "vc_r_data=now(),vc_resposta=:2 where vc_id=:3 and vc_c_lido='N'"),
                              {chave, autor, resposta, comentario})
            == 0)
            throw Exception(QStringLiteral("Este comentário já foi respondido."));
    });
    return chave;
}

void ExcluiComentario(int comentario, int autor)
{
    NumaTransacaoVisitas([&] {
        // The author condition means a comment written by someone else matches no row; nothing is
        // deleted and no error is raised.
        ExecutaComValores(QStringLiteral("delete from visita_comentario where vc_id = :0 and vc_c_usuparcod = :1"),
                          {comentario, autor});
    });
}

} // namespace kv
