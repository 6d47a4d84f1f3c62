#pragma once
// The kinds of record a sales goal groups its targets by (supervisor,
// seller, sales area, company) and the kinds it sets targets on (seller,
// supplier, department, category, product, distribution ...). A goal stores
// the labels of its two kinds, and a screen configured for a pair of kinds
// lists and searches only the goals stored with those labels.

#include <QString>

enum TipoGrupoMeta : quint8 { tgmSupervisor, tgmVendedor, tgmAreaVenda, tgmEmpresa };

enum TipoItemMeta : quint8 {
    timSupervisor,
    timVendedor,
    timAreaVenda,
    timFornecedor,
    timDepartamento,
    timSecao,
    timCategoria,
    timSubcategoria,
    timMarca,
    timFamilia,
    timProduto,
    timDistribuicao
};

// The label a goal stores for the kind ("VENDEDOR", "CATEGORIA" ...); empty
// for a value outside the list.
QString TipoGrupoMetaTexto(quint8 tipo);
QString TipoItemMetaTexto(quint8 tipo);

namespace kv {

// Whether the value names a kind of the list.
bool TipoGrupoMetaValido(quint8 tipo);
bool TipoItemMetaValido(quint8 tipo);

// Every pair of a group record and an item record of the kinds, with the
// targets goal :0 stores for it: grupocod, itemcod, itemdes, metaigrupocod
// (0 on a pair without targets) and the four targets, ordered by group and
// item.
QString SqlItensMeta(quint8 grupo, quint8 item);
// The group records of the kind with the number of targets goal :0 stores
// for each (grupocod, grupodes, qtdeItem), narrowed by the condition (" and
// ..." or empty), ordered by code.
QString SqlGruposMeta(quint8 grupo, const QString &condicao);

} // namespace kv
