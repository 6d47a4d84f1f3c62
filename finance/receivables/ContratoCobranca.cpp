/*
 * Builds the invoice search for the collection-contract screen and writes a contract code into the
 * chosen invoices. SqlContratoCobranca grows the statement one clause at a time. Each typed value
 * is appended to the parameter list and referred to by its position, so the text and the list must
 * be built together and in the same order. Typed numbers are checked along the way and raise an
 * error that names the field. The date column and the sort column come from fixed tables by
 * clamped index. GravaContratoNotas runs all its updates in one transaction on the session
 * database.
 */
#include "finance/receivables/ContratoCobranca.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TDatabase.h"
#include "platform/db/Exceptions.h"

namespace kv {

namespace {

Decimal Valor(const QString &texto);

} // namespace

// Trims before converting, so " 12 " gives 12. A blank or non-numeric text such as "12a" fails
// toLongLong and raises, naming the field and the trimmed text.
qint64 InteiroDoFiltro(const QString &texto, const char *campo)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Valor inválido no campo \"") + QString::fromUtf8(campo) + QStringLiteral("\": ")
                        + texto.trimmed() + u'.');
    return v;
}

namespace {

// A blank text gives a default Decimal instead of raising. Any other text must parse as a typed
// number, and the message names the invoice value field whichever of the two value filters it came
// from.
Decimal Valor(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return Decimal();
    Decimal d;
    if (!kv::LeNumeroDigitado(texto.trimmed(), &d))
        throw Exception(QStringLiteral("Valor inválido no campo \"Valor da Nota Fiscal\": ") + texto.trimmed() + u'.');
    return d;
}

} // namespace

QString SqlContratoCobranca(const FiltroContratoCobranca &f, QVariantList &p)
{
    // Clearing first makes the placeholders start at :0 on every call.
    p.clear();
    // Appends the value and returns its placeholder from the list's new size: the first call gives
    // ":0", the third ":2".
    auto parametro = [&p](const QVariant &v) {
        p << v;
        return QStringLiteral(":") + QString::number(p.size() - 1);
    };
    QString sql = QStringLiteral(
        "select cast(' ' as char(1)) as check,nfcod,nfempparcod,nfnum,nfserie,nfparcod,"
        "(select pardes from par where parcod = nfparcod) as pardes,nfsta,nfdemi,nfdsai,nfdlan,nfhlan,nfopnfcod,"
        "nfvc,nfbcicms,nfvicms,nfbcicmssub,nfvicmssub,nfvp,nfvf,nfvs,nfvodesp,nfvipi,nfvisento,nfvoutros,"
        "nfvodesc,nfpesob,nfpesol,nfvol,opnftopnfcod,nfpvcarcod,nf_numcontrato "
        "from nf join opnf on opnfnat=");
    // The nature character is bound as a one-character string.
    sql += parametro(QString(f.natureza));
    sql += QStringLiteral(" and nfopnfcod=opnfcod and (opnftopnfcod <> 'AJ') and nfempparcod = ")
           + parametro(f.empresa);
    // Only whether text is present matters here; its content is not used.
    if (!f.especie.trimmed().isEmpty())
        sql += QStringLiteral(" and opnfesp = 'NF' ");
    if (!f.numero.trimmed().isEmpty())
        sql += QStringLiteral(" and nfnum = ") + parametro(InteiroDoFiltro(f.numero, "Número"));
    if (!f.serie.trimmed().isEmpty())
        sql += QStringLiteral(" and nfserie = ") + parametro(f.serie.trimmed());
    if (!f.parceiro.trimmed().isEmpty())
        sql += QStringLiteral(" and nfparcod = ") + parametro(InteiroDoFiltro(f.parceiro, "Parceiro"));
    // One of the two status clauses is always added, so deleted invoices are listed only when
    // excluidas asks for them.
    sql += f.excluidas ? QStringLiteral(" and nfsta='EX' ") : QStringLiteral(" and nfsta<>'EX' ");
    static const char *const datas[] = {"nfdlan", "nfdemi", "nfdsai"};
    // tipoData is clamped, so 5 picks nfdsai and -1 picks nfdlan. The dates go into the text in
    // ISO form, from the start of de to the last second of ate.
    if (!f.qualquerData)
        sql += QStringLiteral(" and (Cast(%1 as date) between '%2 00:00:00' and '%3 23:59:59') ")
                   .arg(QLatin1String(datas[qBound(0, f.tipoData, 2)]), f.de.toString(Qt::ISODate),
                        f.ate.toString(Qt::ISODate));
    if (!f.carregamento.trimmed().isEmpty())
        sql += QStringLiteral(" and nfpvcarcod =") + parametro(InteiroDoFiltro(f.carregamento, "Carregamento"));
    if (!f.operacao.trimmed().isEmpty())
        sql += QStringLiteral(" and nfopnfcod = ") + parametro(InteiroDoFiltro(f.operacao, "Operação de NF"));
    const bool entre = f.tipoValor == 2;
    // The value clause is added when the first value is typed, or, for "between", when only the
    // second is. A blank value then binds the default Decimal, and a null nfvc counts as 0.
    if (!f.valor1.trimmed().isEmpty() || (entre && !f.valor2.trimmed().isEmpty())) {
        sql += QStringLiteral(" and cast(case when nfvc is null then 0 else nfvc end as numeric(14,4))");
        const QString v1 = parametro(ValorSQL(Valor(f.valor1)));
        if (entre)
            sql += QStringLiteral(" between cast(%1 as numeric) and cast(%2 as numeric)")
                       .arg(v1, parametro(ValorSQL(Valor(f.valor2))));
        else
            sql += (f.tipoValor == 1 ? QStringLiteral("<cast(") : QStringLiteral(">=cast(")) + v1
                   + QStringLiteral(" as numeric)");
    }
    // Situation 1 keeps invoices with a contract and 2 those without; any other value adds no
    // clause.
    if (f.situacao == 1)
        sql += QStringLiteral(" and nf_numcontrato is not null ");
    else if (f.situacao == 2)
        sql += QStringLiteral(" and nf_numcontrato is null ");
    // ordem is clamped to 0–4, so an out-of-range order falls back to the launch date or to the
    // loading.
    static const char *const ordens[] = {"nfdlan", "nfdemi", "nfdsai", "nfparcod", "nfpvcarcod"};
    sql += QStringLiteral(" order by ") + QLatin1String(ordens[qBound(0, f.ordem, 4)]) + u' ';
    if (!f.crescente)
        sql += QStringLiteral(" desc ");
    return sql;
}

// The company is written into the text, and only :0 is left for the caller to bind. The loading
// code is compared as text.
QString SqlCarregamentosContrato(int empresa)
{
    return QStringLiteral("select nfpvcarcod as Carregamento, pardes as Motorista from nf join car on "
                          "nfpvcarcod=carcod left join par on carparcod=parcod where nfempparcod = %1 and "
                          "cast(carcod as varchar(254)) like :0  group by nfpvcarcod,pardes order by "
                          "nfpvcarcod desc")
        .arg(empresa);
}

void GravaContratoNotas(const QList<NotaContrato> &notas, const QString &contrato)
{
    // The updates share one transaction: any failure rolls back all of them and rethrows the
    // original exception. Each invoice is keyed by company and nfcod.
    vuzov->StartTransaction();
    try {
        for (const NotaContrato &n : notas)
            ExecutaSQL(QStringLiteral("update nf set nf_numcontrato = :0 where nfempparcod = :1 and nfcod = :2"),
                       QVariantList{contrato, n.empresa, n.codigo});
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
}

} // namespace kv
