#include "commercial/commissions/UtilizacaoVerba.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"

#include <QVariantList>

namespace kv {

namespace {

const QString kSaldo =
    QStringLiteral("select contratoverbavalortotal - (select coalesce(sum(utilizacaoverbavalorutilizado), 0) from "
                   "utilizacaoverba where utilizacaoverbacontrverbacod = contratoverbacod and utilizacaoverbasta = "
                   "'LA') from contratoverba where contratoverbacod = :0");

Decimal decimal(const QVariant &v)
{
    Decimal d;
    Decimal::fromVariant(v, &d);
    return d;
}

} // namespace

QString TipoUsoVerba(int escolha)
{
    switch (escolha) {
    case 0:
        return QStringLiteral("Desconto");
    case 1:
        return QStringLiteral("Bonificacao");
    case 2:
        return QStringLiteral("Premiacao");
    default:
        return QString();
    }
}

Decimal SaldoVerba(int contrato)
{
    return decimal(RetornaValor(kSaldo, contrato));
}

int GravaUtilizacaoVerba(int contrato, const QString &tipoUso, const std::vector<DescontoVerba> &marcados)
{
    const void *dono = &marcados;
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The contract's row is the lock every use of it waits for. The
        // balance is read by a statement of its own once the lock is held,
        // so that it sees the uses that the holder committed.
        ExecutaSQL(QStringLiteral("select contratoverbacod from contratoverba where contratoverbacod = :0 for update"),
                   contrato);
        const Decimal saldo = SaldoVerba(contrato);
        const bool desconto = tipoUso == TipoUsoVerba(0);
        Decimal total;
        if (desconto) {
            for (const DescontoVerba &d : marcados)
                total += d.desconto;
            if (total > saldo)
                throw ::Exception(QStringLiteral("O total de desconto selecionado excede o saldo disponível da verba!"));
        }
        const int uso = RetornaValor(QStringLiteral("select nextval('utilizacaoverba_utilizacaoverbacod_seq')")).toInt();
        ExecutaSQL(QStringLiteral("INSERT INTO public.utilizacaoverba (utilizacaoverbacod, utilizacaoverbacontrverbacod, "
                                  "utilizacaoverbanfcod, utilizacaoverbavalorutilizado, utilizacaoverbatipouso,  "
                                  "utilizacaoverbadtutilizacao, utilizacaoverbafunparcod, utilizacaoverbaobs, "
                                  "utilizacaoverbasta, utilizacaoverbadtlan, utilizacaoverbadtsta) VALUES(:0, :1, :2, "
                                  ":3, :4, :5, :6, :7, 'LA', CURRENT_DATE, CURRENT_DATE);"),
                   QVariantList{uso, contrato, 0, 0, tipoUso, DataHoraServidor(), CodigoUsuario,
                                QStringLiteral("Utilização gerada automaticamente")});
        if (desconto) {
            for (const DescontoVerba &d : marcados) {
                ExecutaSQL(QStringLiteral("INSERT INTO public.utilizacaodoc (utilizacaodoccod, "
                                          "utilizacaodocutilizacaoverbacod, utilizacaodocdoccod, utilizacaodocvalor) "
                                          "VALUES(nextval('utilizacaodoc_utilizacaodoccod_seq'), :0, :1, :2);"),
                           QVariantList{uso, d.documento, d.desconto.toString()});
                // The document's whole observation is kept, not the part the
                // list shows.
                ExecutaSQL(QStringLiteral("UPDATE doc SET docdesc =:0 ,docdsta = now(), docobs = coalesce(docobs, '') "
                                          "|| :1 WHERE doccod = :2 AND docempparcod = :3"),
                           QVariantList{d.desconto.toString(),
                                        QStringLiteral(" - Desconto de R$") + d.desconto.format(u"#,##0.00")
                                            + QStringLiteral(" referente ao contrato de verba cód:")
                                            + QString::number(contrato),
                                        d.documento, CodigoEmpresa});
            }
        }
        ExecutaSQL(QStringLiteral("UPDATE utilizacaoverba SET utilizacaoverbavalorutilizado = :0 WHERE "
                                  "utilizacaoverbacod = :1"),
                   QVariantList{total.toString(), uso});
        TControleTransacao::ConfirmarTransacao(dono);
        return uso;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
