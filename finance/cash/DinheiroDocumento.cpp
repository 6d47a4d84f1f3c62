/*
 * Reads a document's live cash movements, and the counter-postings of a movement, from SQL built
 * out of two shared condition fragments. DinheiroDoDocumento locks each matching movement and
 * sorts it into money or counter-posting, with the sum already given back. EstornosDoMovimento
 * lists a movement's live counter-postings. DonoDoMovimento reuses both the ownership condition
 * and EstornosDoMovimento to name the documents behind a movement.
 */
#include "finance/cash/DinheiroDocumento.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

namespace {

// The condition that movement `m` is document `d`'s: the one the
// document's link names, or one naming the document that is no transfer (a
// transfer half may carry any document's code).
const QString kDoDocumento = QStringLiteral(
    "(m.cxmvcod = d.doccxmvcod or (m.cxmvdoccod = d.doccod and not exists (select 1 from tcxmv r where r.tcxmvcod = "
    "m.cxmvtcxmvcod and r.tcxmvsigla = 'TR')))");

// A live counter-posting of movement `m`'s money.
const QString kEstornoVivo = QStringLiteral("e.cxmv_estorno_cxmvcod = m.cxmvcod and e.cxmvempparcod = "
                                            "m.cxmvempparcod and e.cxmvsta = 'B'");

} // namespace

// Runs one locking query over the document's live ('B') movements and files each row by its
// estorno flag, keeping code order.
DinheiroDocumento DinheiroDoDocumento(int empresa, int documento, int ligado)
{
    DinheiroDocumento dinheiro;
    // Bound in the order the statement names them: the link stands before
    // the document.
    QVariantList parametros;
    QString doDocumento = kDoDocumento;
    if (ligado > 0) {
        // Swaps the document's current link for the given one; for example, ligado 40 makes the
        // condition match m.cxmvcod = :ligado instead of d.doccxmvcod.
        doDocumento.replace(QLatin1String("d.doccxmvcod"), QLatin1String(":ligado"));
        parametros << ligado;
    }
    parametros << documento << empresa;
    // Several columns are derived in SQL. dia falls back to the posting date. legado is true when
    // cxmv_legado is set. estorno is true for a positive reversal key or sigla 'EL'. devolvido
    // sums the live counter-postings, or is 0 when there are none.
    const auto q = AbreConsulta(
        QStringLiteral("select m.cxmvcod, m.cxmvcxcod, coalesce(m.cxmv_d_conc, cast(m.cxmvdlanc as date)) as dia, "
                       "m.cxmvv, m.cxmvtipo, coalesce(t.tcxmvsigla, '') as sigla, m.cxmv_legado is not null as legado, "
                       "m.cxmvdoccod is not distinct from d.doccod as dodocumento, (coalesce(m.cxmv_estorno_cxmvcod, "
                       "0) > 0 or coalesce(trim(t.tcxmvsigla), '') = 'EL') as estorno, coalesce((select sum(e.cxmvv) "
                       "from cxmv e where ")
            + kEstornoVivo
            + QStringLiteral("), 0) as devolvido from doc d join cxmv m on m.cxmvempparcod = d.docempparcod and "
                             "m.cxmvsta = 'B' and ")
            + doDocumento
            + QStringLiteral(" left join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod where d.doccod = :0 and "
                             "d.docempparcod = :1 order by m.cxmvcod for update of m"),
        parametros);
    for (; !q->Eof(); q->Next()) {
        MovimentoDinheiro m;
        m.codigo = q->FieldByName(QStringLiteral("cxmvcod"))->AsInteger();
        m.caixa = q->FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger();
        m.dia = q->FieldByName(QStringLiteral("dia"))->AsDateTime().date();
        m.valor = q->FieldByName(QStringLiteral("cxmvv"))->AsDecimal();
        m.tipo = q->FieldByName(QStringLiteral("cxmvtipo"))->AsString().trimmed();
        m.sigla = q->FieldByName(QStringLiteral("sigla"))->AsString().trimmed();
        m.legado = q->FieldByName(QStringLiteral("legado"))->AsBoolean();
        m.doDocumento = q->FieldByName(QStringLiteral("dodocumento"))->AsBoolean();
        m.devolvido = q->FieldByName(QStringLiteral("devolvido"))->AsDecimal();
        (q->FieldByName(QStringLiteral("estorno"))->AsBoolean() ? dinheiro.estornos : dinheiro.movimentos)
            .push_back(m);
    }
    return dinheiro;
}

// Self-join of cxmv through kEstornoVivo, with movement `m` fixed by company and code.
std::vector<int> EstornosDoMovimento(int empresa, int movimento)
{
    std::vector<int> estornos;
    for (const auto q = AbreConsulta(QStringLiteral("select e.cxmvcod from cxmv m join cxmv e on ") + kEstornoVivo
                                         + QStringLiteral(" where m.cxmvempparcod = :0 and m.cxmvcod = :1 order by "
                                                          "e.cxmvcod"),
                                     QVariantList{empresa, movimento});
         !q->Eof(); q->Next())
        estornos.push_back(q->FieldByName(QStringLiteral("cxmvcod"))->AsInteger());
    return estornos;
}

// A movement can match several documents through kDoDocumento, for example a grouped payment
// linked from many. Each document is shown by its invoice number, else docnum, else its code.
DonoMovimento DonoDoMovimento(int empresa, int movimento)
{
    DonoMovimento dono;
    for (const auto q = AbreConsulta(
             QStringLiteral("select coalesce(d.doc_notafiscal, d.docnum, d.doccod::text) as numero from cxmv m join "
                            "doc d on d.docempparcod = m.cxmvempparcod and ")
                 + kDoDocumento
                 + QStringLiteral(" where m.cxmvempparcod = :0 and m.cxmvcod = :1 order by d.doccod"),
             QVariantList{empresa, movimento});
         !q->Eof(); q->Next())
        dono.documentos << q->FieldByName(QStringLiteral("numero"))->AsString().trimmed();
    dono.estornos = EstornosDoMovimento(empresa, movimento);
    return dono;
}

} // namespace kv
