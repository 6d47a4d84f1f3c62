/*
 * Closes a cash register day by day, reverses closings, and takes the register-row locks that
 * postings use. Every writer starts its transaction, locks the register's row through travaCaixa,
 * and reads the closing state again under that lock before writing. It then commits, or undoes
 * everything and rethrows. GerarFechamento starts its run from UltimoDiaFechado and is refused by
 * PendenciasConciliacao. EstornaFechamentos copies rows to history and then deletes them, both
 * under one filter. TravaCaixaCompartilhado and TravaCaixaParaLancamento take weaker locks inside
 * the caller's transaction, so a closing waits for postings and postings wait for a closing.
 */
#include "finance/cash/FechamentoCaixa.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace {

// The SQL helpers read a NULL date as 01/01/1500.
bool semData(const QDate &d)
{
    // An invalid QDate and any date on or before 01/01/1500 both count as no date.
    return !d.isValid() || d <= QDate(1500, 1, 1);
}

QString data(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

const QString &mensagemJaFechado()
{
    static const QString texto = QStringLiteral("Os movimentos desta data já foram fechados neste caixa!");
    return texto;
}

// Locks the register's row in the mode given; a register that no longer
// exists is refused as an unknown code.
void travaCaixa(int caixa, const char *modo)
{
    // The mode is appended after "for ", giving "for update", "for key share" or "for no key
    // update". The row lock lasts until the caller's transaction ends, and a missing row makes
    // ExisteRegistro false.
    if (!ExisteRegistro(QStringLiteral("select cxcod from cx where cxcod = :0 for ") + QLatin1String(modo), caixa))
        throw Exception(QStringLiteral("Código \"Caixa\" inexistente!"));
}

} // namespace

namespace kv {

QDate UltimoDiaFechado(int caixa)
{
    // An existing closing always wins over the movements' dates.
    const QDate fechado = UltimoFechamentoCaixa(caixa);
    if (!semData(fechado))
        return fechado;
    // With no closing, the earliest reconciliation day of any movement not in status 'X' is used.
    // One day is taken off so the run starts on that day: a first movement on 10/03 gives 09/03,
    // and the run closes from 10/03.
    const QDate primeiro = RetornaValor(QStringLiteral("select cast(min(cxmv_d_conc) as date) from cxmv where "
                                                       "cxmvcxcod = :0 and cxmvsta <> 'X'"),
                                        caixa)
                               .toDate();
    // No closing and no movement gives an invalid date, which GerarFechamento turns into a one-day
    // run.
    return semData(primeiro) ? QDate() : primeiro.addDays(-1);
}

QString PendenciasConciliacao(int caixa, const QDate &de, const QDate &ate)
{
    // Both queries share these three parameters, and `between` includes both ends. Since
    // GerarFechamento passes the last closed day as `de`, movements on that day are checked too.
    const QVariantList parametros{caixa, de, ate};
    const int pendentes =
        RetornaValor(QStringLiteral("select count(cxmvcod) as count_cxmv from cxmv where cxmvcheckdt is null and "
                                    "cxmvcxcod = :0 and cxmvsta <> 'X' and cxmv_d_conc between date(:1) and date(:2) "),
                     parametros)
            .toInt();
    // Zero pending movements gives an empty string, which callers read as no refusal.
    if (pendentes <= 0)
        return QString();
    auto numeros = AbreConsulta(QStringLiteral("select cxmvnumdoc from cxmv where cxmvcheckdt is null and cxmvcxcod = "
                                               ":0 and cxmvsta <> 'X' and cxmv_d_conc between date(:1) and date(:2) "
                                               "order by cxmv_d_conc, cxmvcod"),
                                parametros);
    QString titulos;
    for (; !numeros->Eof(); numeros->Next())
        titulos += numeros->Fields()[0]->AsString() + QLatin1Char(',');
    return QStringLiteral("Existem ") + QString::number(pendentes)
           + QStringLiteral(" movimentos não conciliados para o caixa selecionado no periodo de ") + data(de)
           + QStringLiteral(" até ") + data(ate) + QStringLiteral(".\r\nTítulos: ") + titulos
           + QStringLiteral("\r\nPor favor, realize a conciliação dos movimentos antes de fechar a movimentação do "
                            "caixa selecionado.");
}

void GerarFechamento(const void *dono, int caixa, const QDate &alvo)
{
    // The transaction starts before the lock, so the lock is held until the transaction is
    // confirmed or undone.
    TControleTransacao::IniciarTransacao(dono);
    try {
        travaCaixa(caixa, "update");
        // Read again under the lock: another workstation may have closed
        // some of these days, or posted on them, since the checks.
        QDate ultimo = UltimoDiaFechado(caixa);
        // With neither a closing nor a movement, the run covers only `alvo`, and the balance
        // subquery finds no closing and starts from 0.
        if (!ultimo.isValid())
            ultimo = alvo.addDays(-1);
        if (alvo <= ultimo)
            throw Exception(mensagemJaFechado());
        const QString pendencias = PendenciasConciliacao(caixa, ultimo, alvo);
        // Refusing before the insert means nothing was written, and the catch still undoes the
        // transaction and releases the lock. The insert's placeholders :0 to :10 follow the list
        // order. The company is the register's own, or the session's when the register has none.
        if (!pendencias.isEmpty())
            throw Exception(pendencias);
        // One statement for the whole run: a day's balance is the last
        // closing's plus the day sums up to it, each day sum to the cent.
        ExecutaSQL(QStringLiteral(R"(
insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfdlanc, cxfsaldo, cxffunparcod)
select coalesce((select cxempparcod from cx where cxcod = :0), :1), :2, d.dia, now(),
       f_arredonda(coalesce((select f.cxfsaldo from cxf f
                              join cx r on r.cxcod = f.cxfcxcod
                              where f.cxfcxempparcod = coalesce(r.cxempparcod, f.cxfcxempparcod) and f.cxfcxcod = :3
                                and cast(f.cxfdfech as date) = cast(:4 as date)
                              order by f.cxfdlanc desc nulls last limit 1), 0)
                   + coalesce(sum(m.valor) over (order by d.dia), 0), 2),
       :5
  from (select cast(g as date) as dia
          from generate_series(cast(:6 as date) + 1, cast(:7 as date), interval '1 day') g) d
  left join (select x.cxmv_d_conc as dia,
                    f_arredonda(sum(f_cxmv_sinal(c.conta_tipo, x.cxmvtipo) * x.cxmvv), 2) as valor
               from cxmv x
               left join conta c on c.conta_id = x.cxmv_conta_id
              where x.cxmvcxcod = :8 and x.cxmvsta = 'B'
                and x.cxmv_d_conc > cast(:9 as date) and x.cxmv_d_conc <= cast(:10 as date)
              group by x.cxmv_d_conc) m on m.dia = d.dia
 order by d.dia)"),
                   QVariantList{caixa, CodigoEmpresa, caixa, caixa, ultimo, CodigoUsuario, ultimo, alvo, caixa,
                                ultimo, alvo});
        // Committing releases the lock. Example: a closing of 100.00 on 05/03, `alvo` 07/03 and
        // movements in status 'B' totalling +20.50 on 06/03 give rows 06/03 = 120.50 and 07/03 =
        // 120.50. The left join gives days without movements a row carrying the running balance
        // forward.
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        // Any rows the insert wrote are discarded with the transaction, and the original exception
        // is raised again.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

bool HaFechamentoAPartirDe(int caixa, const QDate &dia)
{
    // coalesce(cxempparcod, cxfcxempparcod) matches a closing of any company when the register has
    // no company of its own.
    return ExisteRegistro(QStringLiteral("select cxfcxcod from cxf join cx on cxcod = cxfcxcod where cxfdfech >= "
                                         "cast(:0 as date) and cxfcxcod = :1 and cxfcxempparcod = "
                                         "coalesce(cxempparcod, cxfcxempparcod) limit 1"),
                          QVariantList{dia, caixa});
}

void EstornaFechamentos(const void *dono, int caixa, const QDate &dia)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        // Under the register's lock no closing or reversal of it runs: the
        // copy and the removal select the same rows, those found now.
        travaCaixa(caixa, "update");
        // This check runs under the lock, so rows another workstation removed in the meantime are
        // not counted.
        if (!HaFechamentoAPartirDe(caixa, dia))
            throw Exception(QStringLiteral("Não há estorno para ser realizado!"));
        // The copy uses the same filter as the delete below. Under the lock both statements select
        // the same rows, so every deleted closing has a history row.
        ExecutaSQL(QStringLiteral("insert into hcxf (hcxfid,hcxfcxempparcod,hcxfcxcod,hcxfdlanc,hcxfdfech,hcxfsaldo,"
                                  "hcxffunparcod,hcxffun_estornou,hcxfdata_estorno) select nextval('seq_hcxf'),"
                                  "cxfcxempparcod,cxfcxcod,cxfdlanc,cxfdfech,cxfsaldo,cxffunparcod,:0,now() from cxf "
                                  "join cx on cxcod = cxfcxcod where cxfdfech >= cast(:1 as date) and cxfcxcod = :2 "
                                  "and cxfcxempparcod = coalesce(cxempparcod, cxfcxempparcod)"),
                   QVariantList{CodigoUsuario, dia, caixa});
        ExecutaSQL(QStringLiteral("delete from cxf using cx where cxcod = cxfcxcod and cxfdfech >= cast(:0 as date) "
                                  "and cxfcxcod = :1 and cxfcxempparcod = coalesce(cxempparcod, cxfcxempparcod)"),
                   QVariantList{dia, caixa});
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

void TravaCaixaCompartilhado(int caixa)
{
    travaCaixa(caixa, "key share");
}

void TravaCaixaParaLancamento(int caixa, const QDate &dia, const QString &fechado, bool exclusivo)
{
    // Key share does not conflict with other postings. No key update also conflicts with another
    // no-key-update writer, and both conflict with a closing's "for update".
    travaCaixa(caixa, exclusivo ? "no key update" : "key share");
    // The closing is read after the lock, so a closing committed while this call waited is seen,
    // and the posting is refused with the caller's message.
    if (dia <= UltimoFechamentoCaixa(caixa))
        throw Exception(fechado);
}

QString MensagemConciliacaoFechada()
{
    return QStringLiteral("Data de Conciliação não permitida. Caixa fechado.");
}

} // namespace kv
