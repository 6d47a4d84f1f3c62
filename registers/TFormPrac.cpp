/*
 * Builds the praças register on the sales data module's praças dataset. It passes the title,
 * table, code and description columns and labels, plus a query and message that refuse deleting a
 * praça any locality still uses.
 */
#include "registers/TFormPrac.h"

#include "registers/TDMVen.h"

TFormPrac *FormPrac = nullptr;

TFormPrac::TFormPrac(QWidget *parent)
    : kv::FormCadastroPlano(
          parent, &ModuloVendas().dsPrac,
          kv::MembroSimples(QStringLiteral("Manutenção de Praças"), 60, QStringLiteral("prac"), QStringLiteral("praccod"),
                            QStringLiteral("pracdes"), QStringLiteral("Praças"), QStringLiteral("a Praça"),
                            QStringLiteral("select locpraccod from loc where locpraccod = :0 limit 1"),
                            QStringLiteral("Exclusão Rejeitada. Praça está sendo usada em Localidades!")))
{
    SetName(QStringLiteral("FormPrac"));
    resize(480, 160);
}
