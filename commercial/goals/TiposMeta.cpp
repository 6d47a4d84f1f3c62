/*
 * Maps the goal group and item kinds, using the enum value as an array index, to their labels and
 * to the tables and columns that hold them, and builds the statements that list a goal's groups
 * and its group and item pairs. grupoDe and itemDe check the value against the table size and
 * throw on one outside it, so both statement builders throw instead of reading past the arrays.
 * Labels are found through Decodificar, with each row's index as its key.
 */
#include "commercial/goals/TiposMeta.h"

#include "core/Decodificadores.h"
#include "platform/db/Exceptions.h"

#include <QStringList>
#include <QVariantList>

#include <iterator>

namespace tiposmeta {

// codigo is the key column, returned as grupocod and matched against metaigrupocod; descricao is
// the name column the group list reads.
struct KindGrupo {
    const char *rotulo;
    // The table as the item statement names it, and as the group list reads
    // it with its description.
    const char *tabela;
    const char *tabelaListada;
    const char *codigo;
    const char *descricao;
};

// Row order must follow TipoGrupoMeta, from tgmSupervisor = 0 to tgmEmpresa = 3; reordering the
// rows changes which tables a stored kind reads.
const KindGrupo kGrupos[] = {
    {"SUPERVISOR", "supervisor", "supervisor join par on parcod = supparcod ", "supparcod", "pardes"},
    {"VENDEDOR", "rca", "rca join par on parcod = rcaparcod ", "rcaparcod", "pardes"},
    {"ÁREA DE VENDA", "area_venda", "area_venda", "av_codigo", "av_descricao"},
    {"EMPRESA", "emp", "emp join par on parcod = empparcod ", "empparcod", "pardes"},
};

// juncao is appended after the item table to bring in the table holding the description; it is
// empty when the item table has its own description column.
struct KindItem {
    const char *rotulo;
    const char *tabela;
    const char *codigo;
    const char *descricao;
    const char *juncao;
};

// Row order follows TipoItemMeta: for example, timProduto = 10 indexes the PRODUTO row, whose
// description combines prodes with the unit from uve.
const KindItem kItens[] = {
    {"SUPERVISOR", "supervisor", "parcod", "pardes", "join par on parcod = supparcod"},
    {"VENDEDOR", "rca", "parcod", "pardes", "join par on parcod = rcaparcod"},
    {"ÁREA DE VENDA", "area_venda", "av_codigo", "av_descricao", ""},
    {"FORNECEDOR", "forn", "parcod", "pardes", "join par on parcod = forparcod"},
    {"DEPARTAMENTO", "depp", "deppcod", "deppdes", ""},
    {"SECAO", "secp", "secpcod", "secpdes", ""},
    {"CATEGORIA", "cat", "catcod", "catdes", ""},
    {"SUBCATEGORIA", "scat", "scatcod", "scatdes", ""},
    {"MARCA", "marcas", "marcascod", "marcasdes", ""},
    {"FAMÍLIA", "fam", "famcod", "famdes", ""},
    {"PRODUTO", "pro", "procod", "cast(prodes||' - '||uvedes as varchar(254))",
     "join uve on uveprocod = procod and uvetipo = 'P'"},
    {"DISTRIBUICAO", "distri", "distri_cod", "distri_des", ""},
};

// Builds matching lists of labels and indexes, so Decodificar maps tipo to the label in that
// position; for example, tipo 1 on kGrupos gives "VENDEDOR".
template <class Linha, std::size_t N>
QString rotulo(const Linha (&linhas)[N], quint8 tipo)
{
    QStringList textos;
    QVariantList chaves;
    for (std::size_t i = 0; i < N; ++i) {
        textos << QString::fromUtf8(linhas[i].rotulo);
        chaves << int(i);
    }
    return Decodificar(int(tipo), textos, chaves).toString();
}

const KindGrupo &grupoDe(quint8 tipo)
{
    if (!kv::TipoGrupoMetaValido(tipo))
        throw Exception(QStringLiteral("Tipo de grupo de meta inválido: %1").arg(tipo));
    return kGrupos[tipo];
}

const KindItem &itemDe(quint8 tipo)
{
    if (!kv::TipoItemMetaValido(tipo))
        throw Exception(QStringLiteral("Tipo de item de meta inválido: %1").arg(tipo));
    return kItens[tipo];
}

} // namespace tiposmeta

QString TipoGrupoMetaTexto(quint8 tipo)
{
    return tiposmeta::rotulo(tiposmeta::kGrupos, tipo);
}

QString TipoItemMetaTexto(quint8 tipo)
{
    return tiposmeta::rotulo(tiposmeta::kItens, tipo);
}

namespace kv {

bool TipoGrupoMetaValido(quint8 tipo)
{
    // std::size gives the row count (4 groups, 12 items), so this check is also the array bound
    // that grupoDe and itemDe rely on.
    return tipo < std::size(tiposmeta::kGrupos);
}

bool TipoItemMetaValido(quint8 tipo)
{
    return tipo < std::size(tiposmeta::kItens);
}

// The group table is joined to the item table "on true", a cross join, so the result has groups ×
// items rows; for example, 500 sellers and 2,000 categories give 1,000,000 rows. The left join to
// metai keeps the pairs that have no targets.
QString SqlItensMeta(quint8 grupo, quint8 item)
{
    const tiposmeta::KindGrupo &g = tiposmeta::grupoDe(grupo);
    const tiposmeta::KindItem &i = tiposmeta::itemDe(item);
    const QString G = QString::fromLatin1(g.codigo);
    const QString I = QString::fromLatin1(i.codigo);
    QStringList l;
    // The group side uses the bare g.tabela, so par enters only through the item's juncao, and
    // parcod and pardes there refer to the item's partner. An empty juncao leaves a blank line in
    // the joined text.
    l << QStringLiteral("select ") + G + QStringLiteral(" as grupocod ")
      << QStringLiteral(",") + I + QStringLiteral(" as itemcod ")
      << QStringLiteral(",") + QString::fromLatin1(i.descricao) + QStringLiteral(" as itemdes ")
      << QStringLiteral("       ,case when metaigrupocod is null then 0 else metaigrupocod end as metaigrupocod")
      << QStringLiteral(",metaiobjvl") << QStringLiteral(",metaiobjqt") << QStringLiteral(",metaiobjpeso")
      << QStringLiteral(",metaiobjlitro") << QStringLiteral("from ") + QString::fromLatin1(g.tabela)
      << QStringLiteral("     join ") + QString::fromLatin1(i.tabela) + QStringLiteral(" on true")
      << QString::fromLatin1(i.juncao) << QStringLiteral("     left join metai on metaigrupocod = ") + G
      << QStringLiteral("                        and metaiitemcod = ") + I
      << QStringLiteral("                        and metaimetacod = :0 ")
      << QStringLiteral("order by ") + G + QLatin1Char(',') + I;
    return l.join(QLatin1Char('\n'));
}

// Reads tabelaListada, which for partner kinds joins par to get the name. count(metaiitemcod)
// counts only matched metai rows, so a group without targets gets 0. condicao follows "where 1 =
// 1" as written.
QString SqlGruposMeta(quint8 grupo, const QString &condicao)
{
    const tiposmeta::KindGrupo &g = tiposmeta::grupoDe(grupo);
    const QString G = QString::fromLatin1(g.codigo);
    const QString GD = QString::fromLatin1(g.descricao);
    QStringList l;
    l << QStringLiteral("select ") + G + QStringLiteral(" as grupocod ")
      << QStringLiteral("       ,") + GD + QStringLiteral(" as grupodes ")
      << QStringLiteral("       ,cast(count(metaiitemcod) as integer) as qtdeItem ")
      << QStringLiteral("from ") + QString::fromLatin1(g.tabelaListada)
      << QStringLiteral("     left join metai on metaigrupocod = ") + G
      << QStringLiteral("                        and metaimetacod = :0 ")
      << QStringLiteral("where 1 = 1 ") + condicao << QStringLiteral("group by ") + G + QLatin1Char(',') + GD
      << QStringLiteral("order by ") + G;
    return l.join(QLatin1Char('\n'));
}

} // namespace kv
