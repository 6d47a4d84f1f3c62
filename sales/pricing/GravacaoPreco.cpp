#include "sales/pricing/GravacaoPreco.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/CondicoesPreco.h"
#include "sales/pricing/GravacaoPrecificacao.h"

namespace gravacaopreco {

// One statement for a new and a stored row, so that two workstations saving
// the same product and book end as one save after the other. A stored row
// is rewritten only when one of its values differs at two decimals; its
// fixed expense only when that one differs (a NULL, which follows the
// company, counting as 0).
const char *const GravaPreco = R"(insert into preco (precolpcod, precoprocod, precodisp, precoperccom,
 precoperccomercial, precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum, precocadusuparcod,
 precocadhorario, acao, precopercoutrasdespvenda, precopercdespfixa, precopercncontr)
values (:livro, :produto, :disp, :com, :comercial, :margem, :futuro, :atual, :desc, :aum, :usuario,
 localtimestamp(0), 'INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO', :outras, :fixanova, :ncontr)
on conflict (precolpcod, precoprocod) do update set precodisp = excluded.precodisp,
 precoperccom = excluded.precoperccom, precomargideal = excluded.precomargideal,
 precovlvendafuturo = excluded.precovlvendafuturo, precovlvendaatual = excluded.precovlvendaatual,
 precodesc = excluded.precodesc, precoaum = excluded.precoaum, precoaltusuparcod = excluded.precocadusuparcod,
 precoalthorario = localtimestamp(0), precoperccomercial = excluded.precoperccomercial,
 precopercdespfixa = case when round(coalesce(preco.precopercdespfixa, 0), 2) <> round(cast(:fixa as numeric), 2)
   then cast(:fixa2 as numeric) else preco.precopercdespfixa end,
 acao = 'ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO',
 precopercoutrasdespvenda = excluded.precopercoutrasdespvenda, precopercncontr = excluded.precopercncontr
where (coalesce(preco.precodisp, 'N') = 'S') <> (excluded.precodisp = 'S')
 or round(coalesce(preco.precomargideal, 0), 2) <> round(excluded.precomargideal, 2)
 or round(coalesce(preco.precovlvendafuturo, 0), 2) <> round(excluded.precovlvendafuturo, 2)
 or round(coalesce(preco.precovlvendaatual, 0), 2) <> round(excluded.precovlvendaatual, 2)
 or round(coalesce(preco.precodesc, 0), 2) <> round(excluded.precodesc, 2)
 or round(coalesce(preco.precoaum, 0), 2) <> round(excluded.precoaum, 2)
 or round(coalesce(preco.precoperccom, 0), 2) <> round(excluded.precoperccom, 2)
 or round(coalesce(preco.precoperccomercial, 0), 2) <> round(excluded.precoperccomercial, 2)
 or round(coalesce(preco.precopercdespfixa, 0), 2) <> round(cast(:fixa3 as numeric), 2)
 or round(coalesce(preco.precopercoutrasdespvenda, 0), 2) <> round(excluded.precopercoutrasdespvenda, 2)
 or round(coalesce(preco.precopercncontr, 0), 2) <> round(excluded.precopercncontr, 2))";

// Copies onto the same books wait for each other, so that the second one
// replaces what the first one wrote instead of failing on it.
const char *const TravaAlvos = R"(select lpcod from lp where lpcod = any(cast(:alvos as integer[]))
 order by lpcod for update)";
const char *const ApagaAlvos = R"(delete from preco where precoprocod in (select procod from ()";
const char *const ApagaAlvosFim = R"() as t) and precolpcod = any(cast(:alvos as integer[])))";
const char *const CopiaBase = R"(insert into preco (precocadusuparcod, precocadhorario, precoaltusuparcod,
 precoalthorario, acao, precolpcod, precoprocod, precodisp, precoperccom, precomargideal, precovlvendafuturo,
 precovlvendaatual, precodesc, precoaum)
select :usuario, localtimestamp(0), null, null, 'PRECIFICAÇÃO - CÓPIA DE LIVRO', lpcod, precoprocod, precodisp,
 precoperccom, precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum
from preco join lp on lpcod = any(cast(:alvos as integer[]))
where precolpcod = :base and precoprocod in (select procod from ()";
const char *const CopiaBaseFim = R"() as t) order by lpcod)";

kv::Decimal dec(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

QVariant var(const kv::Decimal &v)
{
    return QVariant::fromValue(v);
}

QVariant var(const TDataSet &d, const char *campo)
{
    return var(dec(d, campo));
}

void gravaPreco(const TDataSet &d)
{
    const kv::Decimal fixa = dec(d, "precopercdespfixa");
    // A new row follows the company's fixed expense while it shows the same %.
    const QVariant fixaNova = fixa == dec(d, "emppercdespfixa") ? QVariant() : var(fixa);
    const QString disp = d.FieldByName(QStringLiteral("chk"))->AsString() == QStringLiteral("X") ? QStringLiteral("S")
                                                                                                : QStringLiteral("N");
    ExecutaSQL(QString::fromUtf8(GravaPreco),
               QVariantList{d.FieldByName(QStringLiteral("lpcod"))->AsInteger(),
                            d.FieldByName(QStringLiteral("procod"))->AsInteger(), disp, var(d, "precoperccom"),
                            var(d, "precoperccomercial"), var(d, "precomargideal"), var(d, "precovlvendafuturo"),
                            var(d, "precovlvendaatual"), var(d, "precodesc"), var(d, "precoaum"), CodigoUsuario,
                            var(d, "precopercoutrasdespvenda"), fixaNova, var(d, "precopercncontr"), var(fixa),
                            var(fixa), var(fixa)});
}

} // namespace gravacaopreco

namespace kv {

void GravaLinhaPreco(TDataSet &linha, UltimasEntradasGravadas &gravadas)
{
    GravaLinhaEmTransacao(linha, gravacaopreco::gravaPreco, true, gravadas);
}

void CopiaLivroPreco(const void *dono, qlonglong base, const QList<qlonglong> &alvos, const TrechoSql &produtos)
{
    using namespace gravacaopreco;
    // The base book never is its own target: its rows would go before they
    // are copied.
    QList<qlonglong> livros;
    for (qlonglong l : alvos)
        if (l != base)
            livros << l;
    const QString lista = ListaInteiros(livros);
    TControleTransacao::IniciarTransacao(dono);
    try {
        ExecutaSQL(QString::fromUtf8(TravaAlvos), QVariantList{lista});
        TrechoSql apaga;
        apaga << QString::fromUtf8(ApagaAlvos) << produtos;
        apaga.com(QString::fromUtf8(ApagaAlvosFim), lista);
        ExecutaSQL(apaga.texto, apaga.valores);
        TrechoSql copia;
        copia.valores << CodigoUsuario << lista << base;
        copia << QString::fromUtf8(CopiaBase) << produtos << QString::fromUtf8(CopiaBaseFim);
        ExecutaSQL(copia.texto, copia.valores);
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

qint64 AtualizaPrecosSelecao(const QString &atribuicao, const QVariantList &valores, const TrechoSql &clausula)
{
    TrechoSql t;
    t.valores = valores;
    t << QStringLiteral("update preco set ") + atribuicao << clausula;
    TQuery q;
    q.SetDatabase(vuzov);
    t.Aplica(q);
    q.ExecSQL();
    return q.RowsAffected();
}

} // namespace kv
