#pragma once
// The operations the tests of the operation register work on, in company 10:
//   5 VENDA           used by an invoice that is not cancelled;
//   6 VENDA ANTIGA    used only by a cancelled invoice;
//   7 FRETE           (type 'CF', split 'G') used by an other-expense document;
//   8 SEM USO         used by nothing, linked in companies 10 and 11.
// Layouts 41 and 42 have a sequence in company 10, layout 16 has none.

#include "core/tests/ApoioTelas.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QLineEdit>

namespace kv::test {

inline constexpr const char *kOperacoes = R"(
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 41, 0, '1'), (10, 42, 0, '2');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnftrat, opnfsta, opnfesp, opnf_conta_id, opnfsit,
                  opnfcfop, opnfgt, opnftipoemissaonf) values
  (5, 'VENDA', 'S', 'VE', null, 'GC', 'NF', 1, 'A', 'N', 'N', 'P'),
  (6, 'VENDA ANTIGA', 'S', 'VE', null, 'GC', 'NF', 1, 'A', 'N', 'N', 'P'),
  (7, 'FRETE', 'E', 'CF', 'G', 'C', 'NF', 1, 'A', 'N', 'N', 'T'),
  (8, 'SEM USO', 'S', 'VE', null, 'G', 'NF', 1, 'A', 'N', 'N', 'P');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values
  (10, 5, 41, 'S'), (10, 6, 41, 'S'), (10, 7, 42, 'N'), (10, 8, 41, 'N'), (11, 8, 42, 'N');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values
  (1, 10, 500, 1, '1', 'FT', 5), (2, 10, 500, 2, '1', 'EX', 6);
insert into forn (forparcod) values (600);
insert into nfod (nfodnfempparcod, nfodforparcod, nfodnum, nfodserie, nfodopnfcod) values (10, 600, 9, '1', 7);
insert into cfop (cfopcod, cfopdes, cfopnat) values
  (5102, 'VENDA DE MERCADORIA', 'S'), (6102, 'VENDA INTERESTADUAL', 'S'), (6108, 'VENDA A NAO CONTRIBUINTE', 'S'),
  (1102, 'COMPRA PARA COMERCIALIZACAO', 'E'), (2102, 'COMPRA INTERESTADUAL', 'E');
insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_showtela_opnf, conta_status) values
  (1, 'VENDA DE MERCADORIAS', '1.01', 1, 'S', 'A'), (2, 'CONTA OCULTA', '1.02', 1, 'N', 'A');
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (1, 'RECEITAS', '1');
insert into centro_custo (cc_id, cc_descricao, cc_nivel, cc_ativo) values
  (1, 'ADMINISTRATIVO', 2, 'S'), (2, 'DIRETORIA', 1, 'S');
)";

// Every operation and layout link, for checking that nothing was written.
inline QString OperacoesGravadas(const TestDatabase &tdb)
{
    return tdb.scalar("select (select string_agg(o::text, ';' order by opnfcod) from opnf o) || '|' || "
                      "(select string_agg(l::text, ';' order by eolempparcod, eolopnfcod) from eol l)");
}

// Types into the control as a user would, over what it held.
inline void Digita(QWidget *controle, const QString &texto)
{
    // A dialog shown before may have left no window active.
    showActive(controle->window());
    controle->setFocus();
    QCoreApplication::processEvents();
    if (auto *linha = qobject_cast<QLineEdit *>(controle))
        linha->selectAll();
    type(texto);
}

} // namespace kv::test
