/*
 * Sets up the sales area register entirely through FormCadastroPlano, using the sales module's
 * dataset together with the caption, table, key, description, list title, subject, in-use query
 * and refusal message passed in below. Only the name and size are set here.
 */
#include "registers/TFormArea_Venda.h"

#include "registers/TDMVen.h"

TFormArea_Venda *FormArea_Venda = nullptr;

TFormArea_Venda::TFormArea_Venda(QWidget *parent)
    : kv::FormCadastroPlano(
          parent, &ModuloVendas().DsArea_Venda,
          kv::MembroSimples(QStringLiteral("Manutenção de Área de Venda"), 38, QStringLiteral("area_venda"),
                            QStringLiteral("av_codigo"), QStringLiteral("av_descricao"), QStringLiteral("Áreas de Venda"),
                            QStringLiteral("a Área de Venda"),
                            QStringLiteral("select cli_av_codigo from cli where cli_av_codigo=:0 limit 1"),
                            QStringLiteral("Exclusão Rejeitada. Área de Venda está sendo utilizada em Cliente!")))
{
    SetName(QStringLiteral("FormArea_Venda"));
    resize(560, 160);
}
