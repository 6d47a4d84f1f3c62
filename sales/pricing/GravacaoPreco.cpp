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

#include <QStringList>

#include <utility>

namespace gravacaopreco {

// One statement for a new and a stored row, so that two workstations saving
// the same product and book end as one save after the other. A stored row
// gets only the values the user changed, and only when one of them differs
// at two decimals from the stored one: what the screen merely shows (a
// future price the goods entry suggested meanwhile, say) is never put back.
const char *const InserePreco = R"(insert into preco (precolpcod, precoprocod, precodisp, precoperccom,
 precoperccomercial, precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum, precocadusuparcod,
 precocadhorario, acao, precopercoutrasdespvenda, precopercdespfixa, precopercncontr)
values (:livro, :produto, :disp, :com, :comercial, :margem, :futuro, :atual, :desc, :aum, :usuario,
 localtimestamp(0), 'INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO', :outras, :fixanova, :ncontr)
on conflict (precolpcod, precoprocod) do update set )";

// The row's fixed expense goes over the stored one when they differ at two
// decimals (a NULL, which follows the company, counting as 0); a fixed
// expense the user did not change goes only over a NULL.
QString diferencaDespesaFixa(bool alterada, const char *parametro)
{
    return QStringLiteral("round(coalesce(preco.precopercdespfixa, 0), 2) <> round(cast(:%1 as numeric), 2)")
               .arg(QString::fromLatin1(parametro))
           + (alterada ? QString() : QStringLiteral(" and preco.precopercdespfixa is null"));
}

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
    // Screen field and the column it is stored in.
    static const std::pair<const char *, const char *> colunas[] = {
        {"chk", "precodisp"},
        {"precoperccom", "precoperccom"},
        {"precomargideal", "precomargideal"},
        {"precovlvendafuturo", "precovlvendafuturo"},
        {"precovlvendaatual", "precovlvendaatual"},
        {"precodesc", "precodesc"},
        {"precoaum", "precoaum"},
        {"precoperccomercial", "precoperccomercial"},
        {"precopercoutrasdespvenda", "precopercoutrasdespvenda"},
        {"precopercncontr", "precopercncontr"}};
    QStringList valores, diferencas;
    for (const auto &[campo, coluna] : colunas) {
        if (!kv::AlteradoNaTela(d, campo))
            continue;
        const QString c = QString::fromLatin1(coluna);
        valores << QStringLiteral("%1 = excluded.%1").arg(c);
        diferencas << (c == QLatin1String("precodisp")
                           ? QStringLiteral("(coalesce(preco.precodisp, 'N') = 'S') <> (excluded.precodisp = 'S')")
                           : QStringLiteral("round(coalesce(preco.%1, 0), 2) <> round(excluded.%1, 2)").arg(c));
    }
    const bool fixaAlterada = kv::AlteradoNaTela(d, "precopercdespfixa");
    valores << QStringLiteral("precoaltusuparcod = excluded.precocadusuparcod")
            << QStringLiteral("precoalthorario = localtimestamp(0)")
            << QStringLiteral("precopercdespfixa = case when %1 then cast(:fixa2 as numeric) "
                              "else preco.precopercdespfixa end")
                   .arg(diferencaDespesaFixa(fixaAlterada, "fixa"))
            << QStringLiteral("acao = 'ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO'");
    diferencas << QStringLiteral("(%1)").arg(diferencaDespesaFixa(fixaAlterada, "fixa3"));
    const QString sql = QString::fromUtf8(InserePreco) + valores.join(QStringLiteral(", ")) + QStringLiteral(" where ")
                        + diferencas.join(QStringLiteral(" or "));

    const kv::Decimal fixa = dec(d, "precopercdespfixa");
    // A new row follows the company's fixed expense while it shows the same %.
    const QVariant fixaNova = fixa == dec(d, "emppercdespfixa") ? QVariant() : var(fixa);
    const QString disp = d.FieldByName(QStringLiteral("chk"))->AsString() == QStringLiteral("X") ? QStringLiteral("S")
                                                                                                : QStringLiteral("N");
    ExecutaSQL(sql, QVariantList{d.FieldByName(QStringLiteral("lpcod"))->AsInteger(),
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
