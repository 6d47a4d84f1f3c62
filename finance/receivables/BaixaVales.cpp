/*
 * Lists the open employee-voucher documents of a company for marking and writes off the marked
 * ones. AbreValesABaixar builds the filtered statement with bound parameters and returns an
 * editable, cached-update query. The caller marks rows with 'X' in its check column. BaixaVales
 * then filters the list to those rows, checks the inputs, stamps each row with the account and
 * hands them to the document module for validation and write-off.
 */
#include "finance/receivables/BaixaVales.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TDMDoc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

std::unique_ptr<TQuery> AbreValesABaixar(const FiltroBaixaVale &filtro)
{
    QString sql = QStringLiteral(
        "select docdevparcod, pardes, doccod, cast('' as char(1)) as check, doctipo, docsta, docdvenc, docv, docnum, "
        "doctccod, docbancod, docdescb, docjurosb, docnn, docdesc, docjuros, docdpag, docdbai, docag, doccc, "
        "cast(docobs as varchar(254)) as docobs, cast(docdlan as date) as docdlan, docdsta, docfunparcod, "
        "doc_conta_id, funcentrocustocod as doc_cc_id, doc_notafiscal, "
        "cast((docv-coalesce(docdescb,0)+coalesce(docjurosb,0)) as float) as valor_pag, tctdoc as cob, "
        "tcdes as cobranca, bandes as banco, conta_descricao as conta, "
        "case when docdpag is null then greatest(0, current_date - cast(docdvenc as date)) "
        "else cast(docdpag as date) - cast(docdvenc as date) end as dias_atraso, docobsbol, docempparcod "
        "from doc join tc on doctccod = tccod and docsta = 'LA' join conta on doc_conta_id = conta_id "
        "left join ban on docbancod = bancod left join par on docdevparcod = parcod "
        "left join fun on docdevparcod = funparcod and funempparcod = docempparcod "
        "where doctipo in ('CRV') and docempparcod = :0 and docdbai is null ");
    QVariantList valores{filtro.Empresa};
    // Each value appended becomes the next positional mark. The company is :0, so with both dates
    // the range binds :1 and :2, and a collection type then takes :3.
    const auto parametro = [&valores](const QVariant &v) {
        valores << v;
        return QStringLiteral(":%1").arg(valores.size() - 1);
    };
    // The date range applies only when both ends are given; a single date filters nothing.
    if (filtro.De && filtro.Ate) {
        const QString coluna = filtro.PorLancamento ? QStringLiteral("docdlan") : QStringLiteral("docdvenc");
        sql += QStringLiteral("and (cast(%1 as date) between %2 and ").arg(coluna, parametro(*filtro.De));
        sql += parametro(*filtro.Ate) + QStringLiteral(") ");
    }
    if (filtro.Cobranca)
        sql += QStringLiteral("and doctccod = ") + parametro(*filtro.Cobranca) + QLatin1Char(' ');
    if (filtro.Devedor)
        sql += QStringLiteral("and docdevparcod = ") + parametro(*filtro.Devedor) + QLatin1Char(' ');
    // The typed value is escaped for LIKE and wrapped in %, so it matches any part of the face
    // value's text.
    if (!filtro.Valor.isEmpty())
        sql += QStringLiteral("and cast(docv as varchar(254)) like ")
               + parametro(QStringLiteral("%") + EscapaLike(filtro.Valor) + QStringLiteral("%")) + QLatin1Char(' ');
    sql += QStringLiteral("order by docdvenc, docnum");

    auto q = std::make_unique<TQuery>();
    q->SetDatabase(vuzov);
    // Cached updates keep the mark and account edits inside the dataset, so nothing is written
    // until the module writes off.
    q->SetCachedUpdates(true);
    q->SQL.SetText(sql);
    // Each mark is named by its index, matching the :n built above.
    for (int i = 0; i < valores.size(); ++i)
        q->ParamByName(QString::number(i))->SetValue(valores.at(i));
    q->Open();
    return q;
}

bool BaixaVales(TDMDoc *modulo, TDataSet *lista, int caixa, int conta)
{
    // Only rows marked 'X' pass the filter, so IsEmpty below means nothing was marked, and the
    // loop visits only marked rows.
    lista->OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    };
    lista->SetFiltered(true);
    // Removes the filter and its handler, on both the normal path and the exception path.
    const auto semFiltro = [lista] {
        lista->SetFiltered(false);
        lista->OnFilterRecord = nullptr;
    };
    try {
        if (lista->IsEmpty())
            throw Exception(QStringLiteral("Selecione ao menos um documento."));
        if (caixa <= 0)
            throw Exception(QStringLiteral("Informe o caixa para possíveis baixas."));
        if (conta <= 0)
            throw Exception(QStringLiteral("Informe a Conta."));
        bool baixou = false;
        // The account is stamped only after the module's check passes; a failed check returns
        // false without editing any row.
        if (modulo->ValidarBaixa(lista, caixa, false, false)) {
            for (lista->First(); !lista->Eof(); lista->Next()) {
                lista->Edit();
                lista->FieldByName(QStringLiteral("doc_conta_id"))->SetAsInteger(conta);
                lista->Post();
            }
            baixou = modulo->BaixarDocumentos(lista, caixa, LadoReceber, false, false, false);
        }
        semFiltro();
        return baixou;
    } catch (...) {
        semFiltro();
        throw;
    }
}

} // namespace kv
