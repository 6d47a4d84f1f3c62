/*
 * Builds the route register from the plain register base over the sales module's route dataset.
 * The member description carries captions, table, columns, and the localities query whose hit
 * rejects deleting a route.
 */
#include "registers/TFormRota.h"

#include "registers/TDMVen.h"

TFormRota *FormRota = nullptr;

TFormRota::TFormRota(QWidget *parent)
    : kv::FormCadastroPlano(
          parent, &ModuloVendas().DsRota,
          kv::MembroSimples(QStringLiteral("Manutenção de Rotas"), 62, QStringLiteral("rota"), QStringLiteral("rotacod"),
                            QStringLiteral("rotades"), QStringLiteral("Rotas"), QStringLiteral("a Rota"),
                            QStringLiteral("select locrotacod from loc where locrotacod=:0 limit 1"),
                            QStringLiteral("Exclusão Rejeitada. Rota está sendo usada em Localidades!")))
{
    SetName(QStringLiteral("FormRota"));
    resize(480, 160);
}
