/*
 * Exclusion-reason register: membroTmex starts from the simple description of table tme and
 * replaces its usages with three checks. The constructor adds a radio group that chooses which
 * kind of record the reason applies to.
 */
#include "registers/TFormTmex.h"

#include "platform/ui/ExtCtrls.h"
#include "registers/ModuloCadastrosPlanos.h"

TFormTmex *FormTmex = nullptr;

namespace {

kv::MembroCadastroPlano membroTmex()
{
    // MembroSimples fills the captions, table, key and description field; the usage list assigned
    // next replaces any it held.
    kv::MembroCadastroPlano m =
        kv::MembroSimples(QStringLiteral("Tipos de Motivos de Exclusão "), 76, QStringLiteral("tme"),
                          QStringLiteral("tmecod"), QStringLiteral("tmedes"), QStringLiteral("Motivos de Exclusão"),
                          QStringLiteral("o Tipo de Devolução"));
    // An order, a loading and a cash movement may name the reason: the
    // first that does refuses the deletion.
    m.usos = {
        {QStringLiteral("select pvtmecod from pv where pvtmecod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em pedido!")},
        {QStringLiteral("select cartmecod from car where cartmecod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em carregamento!")},
        {QStringLiteral("select cxmvtmecod from cxmv where cxmvtmecod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em Movimento de Caixa!")},
    };
    return m;
}

} // namespace

TFormTmex::TFormTmex(QWidget *parent) : kv::FormCadastroPlano(parent, kv::FonteCadastro(QStringLiteral("DSTmex")), membroTmex())
{
    SetName(QStringLiteral("FormTmex"));
    // Captions and stored values pair by position: Pedido writes P, Carregamento C and Movimento
    // de Caixa L into tmettme.
    RGUtilidade = GrupoDoCampo("RGUtilidade", QStringLiteral("Utilidade"),
                               {QStringLiteral("Pedido"), QStringLiteral("Carregamento"),
                                QStringLiteral("Movimento de Caixa")},
                               {QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("L")}, QStringLiteral("tmettme"), 8,
                               126);
    resize(480, 190);
}
