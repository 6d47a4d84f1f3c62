#include "commercial/visits/RotinasVisita.h"

#include "commercial/visits/Transacao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "registers/RotinasCadastros.h"

namespace kv {

namespace {

QVariant letra(QChar c)
{
    return c.isNull() ? QVariant() : QVariant(QString(c));
}

int novaChave()
{
    return RetornaValor(QStringLiteral("select nextval('seq_visita_comentario')")).toInt();
}

} // namespace

void GravaVisita(int visita, const AlteracaoVisita &a)
{
    NumaTransacaoVisitas([&] {
        ExecutaComValores(QStringLiteral("update visitas set visitas_data_agendamento=:0,visitas_tipo=:1,"
                                         "visitas_atend=:2,visitas_nat=:3 where visitas_cod=:4"),
                          {a.agendamento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), letra(a.tipo),
                           letra(a.atendimento), letra(a.natureza), visita});
    });
}

void ExcluiVisita(int visita)
{
    NumaTransacaoVisitas([&] {
        ExecutaComValores(QStringLiteral("delete from visita_comentario where vc_visitas_cod = :0"), {visita});
        ExecutaComValores(QStringLiteral("delete from visitas where visitas_cod = :0"), {visita});
    });
}

int IncluiComentario(int visita, int autor, const QString &texto)
{
    int chave = 0;
    NumaTransacaoVisitas([&] {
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
        ExecutaComValores(QStringLiteral("delete from visita_comentario where vc_id = :0 and vc_c_usuparcod = :1"),
                          {comentario, autor});
    });
}

} // namespace kv
