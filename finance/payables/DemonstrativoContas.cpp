/*
 * Builds the statement of accounts: a list query and a total query over settled cash movements,
 * sharing one FROM/WHERE part and one parameter list. Typed group and account codes are converted
 * to integers, and a bad code raises a message naming its field. SumarioDemContas formats the
 * movement count and total for display.
 */
#include "finance/payables/DemonstrativoContas.h"

#include "core/RotinasNumero.h"
#include "platform/db/Exceptions.h"

namespace kv {

namespace {

// Only a conversion error is turned into the field-named message. Any other exception passes
// through unchanged.
int codigo(const QString &texto, const char *campo)
{
    try {
        return StrToInt(texto.trimmed());
    } catch (const EConvertError &) {
        throw ::Exception(QStringLiteral("Informe um código válido no campo %1.").arg(QString::fromUtf8(campo)));
    }
}

} // namespace

ConsultaDemContas MontaDemContas(const FiltroDemContas &f)
{
    ConsultaDemContas c;
    // The group and the account sit in the join with the account.
    QString conta;
    if (!f.grupo.trimmed().isEmpty()) {
        // Each placeholder takes the list size before its value is appended, so numbering follows
        // append order. With group and account given, they get :0 and :1 and the dates get :2 and
        // :3. With only dates, the dates get :0 and :1.
        conta += QStringLiteral(" and conta_GC_id = :%1 ").arg(c.parametros.size());
        c.parametros << codigo(f.grupo, "Grupo");
    }
    if (!f.conta.trimmed().isEmpty()) {
        conta += QStringLiteral(" and conta_id = :%1 ").arg(c.parametros.size());
        c.parametros << codigo(f.conta, "Conta");
    }
    QString periodo;
    if (!f.qualquerData) {
        periodo = QStringLiteral(" and (cast(cxmv_d_conc as date) between :%1 and :%2) ")
                      .arg(c.parametros.size())
                      .arg(c.parametros.size() + 1);
        c.parametros << f.de << f.ate;
    }
    static const char *const ordens[] = {" order by conta_gc_id ", " order by conta_id ", " order by parcod ",
                                         " order by cxmvv ", " order by cxmv_d_conc "};
    // An out-of-range ordem is clamped to the first or last ordering.
    QString ordem = QString::fromLatin1(ordens[qBound(0, f.ordem, 4)]);
    if (!f.crescente)
        ordem += QStringLiteral(" desc ");
    const QString juncoes = QStringLiteral("join grupo_conta on gc_id = conta_gc_id left join doc on doccod = "
                                           "cxmvdoccod left join par on parcod = docdevparcod where cxmvsta='B' ");
    const QString origem = QStringLiteral("from cxmv join conta on cxmv_conta_id=conta_id ") + conta + juncoes + periodo;
    c.lista = QStringLiteral("select cxmvcod,parcod,pardes,doc_notafiscal,cxmvv,conta_id,conta_descricao,conta_gc_id,"
                             "gc_descricao,docnum,cast(docobs as varchar(254)) as docobs,cast(cxmvobs as "
                             "varchar(254)) as cxmvobs ")
              + origem + ordem;
    // The total reads the same rows and the same parameters as the list, without the ORDER BY.
    c.total = QStringLiteral("select sum(cxmvv) ") + origem;
    return c;
}

QString SumarioDemContas(int movimentos, const Decimal &total)
{
    return QStringLiteral("Numero de Mov: ") + QString::number(movimentos) + QStringLiteral("          Valor Total: ")
           + total.toBr(2);
}

} // namespace kv
