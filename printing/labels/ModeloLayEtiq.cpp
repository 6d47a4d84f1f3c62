/*
 * Sets up the register of label layouts (table, keys, sequence, listing and search statements) and
 * fills a new layout's company and type. The free functions turn a stored view name into a quoted
 * identifier through the catalogue, add a company condition when that relation has estempparcod,
 * and name an orientation code.
 */
#include "printing/labels/ModeloLayEtiq.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QStringList>

void ModeloLayEtiq::NovoRegistro(TDataSet *dataSet)
{
    dataSet->FieldByName(QStringLiteral("leempparcod"))->SetAsInteger(CodigoEmpresa);
    dataSet->FieldByName(QStringLiteral("letipo"))->SetAsInteger(0);
}

void ModeloLayEtiq::Configurar()
{
    CamposChave = {QStringLiteral("lecod"), QStringLiteral("leempparcod")};
    Tabela = QStringLiteral("layetiq");
    Sequencia = QStringLiteral("seq_layetiq");
    CampoChave = QStringLiteral("lecod");
    CampoDescricao = QStringLiteral("ledes");
    Entidade = QStringLiteral("o Layout de Etiqueta");
    SqlListagem = QStringLiteral("select lecod,ledes from layetiq order by lecod desc");
    SqlBusca = QStringLiteral("select lecod,leempparcod,ledes from layetiq where ledes like :0 order by lecod desc ");
}

namespace kv {

QString IdentificadorViewEtiqueta(const QString &nome)
{
    // The name is lower-cased and split on dots. More than two parts, or any empty part ("", ".x",
    // "a..b"), returns empty without a query.
    const QStringList partes = nome.trimmed().toLower().split(QLatin1Char('.'));
    if (partes.size() > 2 || partes.contains(QString()))
        return {};
    // "SD.VW_ETIQ" gives schema sd and relation vw_etiq; a single part leaves the schema empty,
    // which the query treats as the search-path case.
    const QString esquema = partes.size() == 2 ? partes.first() : QString();
    const QString relacao = partes.last();
    // Without a schema the search path decides, as it would for the name
    // written in a statement; to_regclass only reads a quoted identifier.
    return RetornaValor(QStringLiteral(R"(select format('%I.%I', n.nspname, c.relname)
  from pg_class c join pg_namespace n on n.oid = c.relnamespace
 where c.relkind in ('v', 'm', 'r', 'p')
   and case when :0 = '' then c.oid = to_regclass(quote_ident(:1))
            else n.nspname = :2 and c.relname = :3 end)"),
                        QVariantList{esquema, relacao, esquema, relacao})
        .toString();
}

void RestringeEmpresaEtiqueta(const QString &identificador, QString &sql, QVariantList &parametros)
{
    const bool porEmpresa =
        RetornaValor(QStringLiteral("select exists (select 1 from pg_attribute where attrelid = cast(:0 as regclass) "
                                    "and attname = 'estempparcod' and attnum > 0 and not attisdropped)"),
                     identificador)
            .toBool();
    if (porEmpresa) {
        // The placeholder takes the next free index. After procod at :0, this appends " and
        // estempparcod =:1" and adds the company as the second parameter.
        sql += QStringLiteral(" and estempparcod =:%1").arg(parametros.size());
        parametros << CodigoEmpresa;
    }
}

QString DescricaoOrientacao(const QVariant &orientacao)
{
    static const char *const nomes[] = {"Normal", "270º", "180º", "90º"};
    bool ok = false;
    const int i = orientacao.toInt(&ok);
    // Null or non-integer values, and anything outside 0 to 3, give empty; the isNull check keeps
    // a null from reading as 0, Normal.
    return ok && !orientacao.isNull() && i >= 0 && i < 4 ? QString::fromUtf8(nomes[i]) : QString();
}

} // namespace kv
