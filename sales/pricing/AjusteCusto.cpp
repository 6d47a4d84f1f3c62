/*
 * Lists product costs per company for bulk adjustment, tracks which rows got a typed new cost, and
 * writes those costs back. MontaSelecaoAjusteCusto builds and binds the filtered query, adding
 * empty ncustoreal/ncustocompra columns and an alterado flag. After the user types costs,
 * MarcaAlteracaoCusto sets the current row's flag to S or N. ExistemCustosPendentes checks for any
 * S row without moving the cursor, and AplicaAjusteCusto updates every flagged cost inside one
 * transaction.
 */
#include "sales/pricing/AjusteCusto.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/CondicoesPreco.h"

#include <QVariantList>


namespace kv {

namespace {

// A new cost that is typed and differs from the stored one.
bool custoNovo(TDataSet *lista, const char *novo, const char *atual)
{
    // A null typed cost means no change. Example: stored 10.5 and typed 10.5000 are equal
    // decimals, so also no change.
    const TField *n = lista->FieldByName(QString::fromLatin1(novo));
    return !n->IsNull() && n->AsDecimal() != lista->FieldByName(QString::fromLatin1(atual))->AsDecimal();
}

// A typed code or count, read here so that only a whole number reaches the
// server; anything else is refused naming the field.
int inteiroDigitado(const QString &texto, const QString &campo)
{
    // Example: " 42 " gives 42; "-3" or "4a" throws, naming the field, e.g. Informe um número
    // inteiro em "Empresa".
    try {
        const int valor = StrToInt(texto.trimmed());
        if (valor >= 0)
            return valor;
    } catch (const kv::EConvertError &) {
    }
    throw Exception(QStringLiteral("Informe um número inteiro em \"") + campo + QStringLiteral("\"."));
}

} // namespace

void MontaSelecaoAjusteCusto(TQuery &lista, const FiltrosAjusteCusto &f, int empresaSessao)
{
    // Each filter adds its text and its value in order, so the marks and the bound values line up.
    // Blank input adds neither.
    TrechoSql sql;
    // `condicao` ends in the mark of the typed value; nothing when empty.
    auto filtro = [&sql](const QString &valor, const QString &condicao) {
        if (!valor.trimmed().isEmpty())
            sql.com(condicao, valor.trimmed());
    };
    // The same for a code that is a number, named by its field.
    auto codigo = [&sql](const QString &valor, const char *campo, const QString &condicao) {
        if (!valor.trimmed().isEmpty())
            sql.com(condicao, inteiroDigitado(valor, QString::fromUtf8(campo)));
    };

    sql << QStringLiteral(
        "select distinct cast(' ' as char(1)) as chk, procod,proref,prodes,uveun,uvedes, estcustoreal,estcustocompra, "
        "cast(null as numeric(14,4)) as ncustoreal, cast(null as numeric(14,4)) as ncustoCompra,estempparcod,e.pardes "
        "as empdes ,cast('' as varchar(1)) as alterado from pro join est on procod = estprocod");
    // Placed right after the est join's condition, so the company narrows that inner join.
    codigo(f.empresa, "Empresa", QStringLiteral(" and estempparcod = :empresa"));
    sql << QStringLiteral(
        " join marcas on promarcascod = marcascod join uve on procod = uveprocod and uvetipo = 'P' join fpe on "
        "fpeprocod=procod and fpetipo='P' join par pf on fpeforparcod = pf.parcod join par e on estempparcod = "
        "e.parcod join depp on prodeppcod = deppcod left join secp on prosecpcod = secpcod left join cat on procatcod "
        "= catcod left join scat on proscatcod = scatcod left join tribpro on tribproprocod = procod left join trib on "
        "tribncm = proncm left join ( select distinct fpeempparcod,fpeforparcod,fpeprocod from fpe where "
        "fpeempparcod = :sessao1");
    // The session company is bound twice, once in the subquery and once in its join, as :sessao1
    // and :sessao2. A typed supplier likewise filters both inside and outside the subquery.
    sql.valores << empresaSessao;
    codigo(f.fornecedor, "Fornecedor", QStringLiteral(" and fpeforparcod = :fornecedor1"));
    sql.com(QStringLiteral(" ) as f on f.fpeempparcod = :sessao2 and f.fpeprocod = procod where 1=1"), empresaSessao);
    codigo(f.fornecedor, "Fornecedor", QStringLiteral(" and f.fpeforparcod = :fornecedor2"));
    // 1 keeps products with an NCM, 2 those without; any other value does not filter.
    if (f.possuiNCM == 1)
        sql << QStringLiteral(" and (proncm is not null)");
    else if (f.possuiNCM == 2)
        sql << QStringLiteral(" and (proncm is null)");
    filtro(f.ncm, QStringLiteral(" and proncm = :ncm"));
    codigo(f.departamento, "Departamento", QStringLiteral(" and prodeppcod = :departamento"));
    codigo(f.secao, "Seção", QStringLiteral(" and prosecpcod = :secao"));
    codigo(f.categoria, "Categoria", QStringLiteral(" and procatcod = :categoria"));
    codigo(f.subcategoria, "SubCategoria", QStringLiteral(" and proscatcod = :subcategoria"));
    codigo(f.categoriaComissao, "Cat. Comissão", QStringLiteral(" and estcecod = :comissao"));
    codigo(f.aplicacao, "Aplicação", QStringLiteral(" and estappcod = :aplicacao"));
    // The two group-tax pieces open and close one parenthesis. Both test the same field, so either
    // both are added or neither, and the SQL stays balanced.
    codigo(f.grupoTributario, "Grupo Trib.", QStringLiteral(" and (tribprogtcod = :gt1"));
    codigo(f.grupoTributario, "Grupo Trib.", QStringLiteral(" or tribgtcod = :gt2)"));
    filtro(f.cstPisCofins, QStringLiteral(" and estcstpiscofinscod = :cst"));
    codigo(f.familia, "Família", QStringLiteral(" and profamcod = :familia"));
    if (!f.trecho.isEmpty()) {
        static const char *const colunas[] = {"prodes", "uvedes", "proncm", "estnatreceita"};
        // A field index out of range falls back to the description.
        const int campo = f.campo >= 0 && f.campo < 4 ? f.campo : 0;
        // A prefix search: the typed text matches only itself.
        sql.com(QStringLiteral(" and ") + QString::fromLatin1(colunas[campo]) + QStringLiteral(" like :trecho"),
                EscapaLike(f.trecho) + QLatin1Char('%'));
    }
    sql << QStringLiteral(" order by prodes");
    // The limit follows the ordering; a blank limit returns every row.
    codigo(f.limite, "Limitar Número de Registros", QStringLiteral(" limit :limite"));
    sql.Aplica(lista);
}

void MarcaAlteracaoCusto(TDataSet *lista)
{
    // Looks only at the current row, so it is called for each row whose costs are typed.
    const bool alterado = custoNovo(lista, "ncustoreal", "estcustoreal") ||
                          custoNovo(lista, "ncustocompra", "estcustocompra");
    lista->FieldByName(QStringLiteral("alterado"))->SetAsString(alterado ? QStringLiteral("S") : QStringLiteral("N"));
}

bool ExistemCustosPendentes(TDataSet &lista)
{
    if (!lista.Active())
        return false;
    const TField *alterado = lista.FieldByName(QStringLiteral("alterado"));
    // Reads rows 1 to RecordCount by position, leaving the cursor where it is. An inactive list
    // has nothing pending.
    for (int r = 1; r <= lista.RecordCount(); ++r)
        if (lista.ValueAt(r, alterado).toString() == QStringLiteral("S"))
            return true;
    return false;
}

void AplicaAjusteCusto(TDataSet &lista)
{
    static const struct {
        const char *novo, *atual, *sql;
    } custos[] = {
        {"ncustoreal", "estcustoreal", "update est set estcustoreal = :0 where estprocod = :1 and estempparcod = :2"},
        {"ncustocompra", "estcustocompra",
         "update est set estcustocompra = :0 where estprocod = :1 and estempparcod = :2"},
    };
    // All updates share one transaction: any failure rolls back every cost already written and
    // rethrows.
    vuzov->StartTransaction();
    try {
        for (lista.First(); !lista.Eof(); lista.Next()) {
            // Only rows flagged S are written, and within them only the costs that really differ.
            if (lista.FieldByName(QStringLiteral("alterado"))->AsString() != QStringLiteral("S"))
                continue;
            for (const auto &c : custos) {
                if (!custoNovo(&lista, c.novo, c.atual))
                    continue;
                // Rounded half-even to the 4 places of numeric(14,4); e.g. 2.34565 becomes 2.3456.
                const Decimal novo =
                    lista.FieldByName(QString::fromLatin1(c.novo))->AsDecimal().round(4, Rounding::HalfEven);
                ExecutaSQL(QString::fromLatin1(c.sql),
                           QVariantList{novo.toVariant(), lista.FieldByName(QStringLiteral("procod"))->AsInteger(),
                                        lista.FieldByName(QStringLiteral("estempparcod"))->AsInteger()});
            }
        }
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
}

} // namespace kv
