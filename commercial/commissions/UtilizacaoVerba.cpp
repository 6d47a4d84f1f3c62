/*
 * Writes a use of an allowance contract in one transaction, taking row locks in a fixed order
 * before validating anything. For a discount use, the marked documents are locked and read first.
 * Next come the earlier discounts in effect on those documents, then the rows of this contract and
 * of the earlier uses' contracts. Only after that are the documents checked, the earlier values
 * returned and the balance read. The new use is inserted with value 0, its document links and
 * document updates follow, and the total is written last. Any exception rolls everything back and
 * is thrown again.
 */
#include "commercial/commissions/UtilizacaoVerba.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

#include <map>

namespace kv {

namespace {

// The balance counts only uses in status 'LA'. The subquery is correlated on the outer contract's
// code.
const QString kSaldo =
    QStringLiteral("select contratoverbavalortotal - (select coalesce(sum(utilizacaoverbavalorutilizado), 0) from "
                   "utilizacaoverba where utilizacaoverbacontrverbacod = contratoverbacod and utilizacaoverbasta = "
                   "'LA') from contratoverba where contratoverbacod = :0");

// A value that does not convert leaves d as it was default-constructed.
Decimal decimal(const QVariant &v)
{
    Decimal d;
    Decimal::fromVariant(v, &d);
    return d;
}

} // namespace

// GravaUtilizacaoVerba compares the given kind with the text for 0 to decide whether documents are
// written.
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
    // The address of the list serves only as the owner token shared by the start, commit and
    // rollback calls.
    const void *dono = &marcados;
    const bool desconto = tipoUso == TipoUsoVerba(0);
    TControleTransacao::IniciarTransacao(dono);
    try {
        QStringList documentos;
        if (desconto)
            for (const DescontoVerba &d : marcados)
                documentos << QString::number(d.documento);
        // A PostgreSQL array literal, e.g. documents 7 and 12 give "{7,12}". An empty list gives
        // "{}", which matches no row.
        const QString listaDocumentos = QLatin1Char('{') + documentos.join(QLatin1Char(',')) + QLatin1Char('}');
        // Locks in one order on every workstation: the documents (by code),
        // then every contract the save touches (by code). A document settled
        // or discounted elsewhere meanwhile is read here as it now is.
        struct Aberto {
            Decimal valor;
            bool aberto = false;
        };
        std::map<int, Aberto> abertos;
        if (desconto) {
            // Documents of another company are not returned at all, so they fail the lookup below
            // just like those that are no longer open. The supplier must be the contract's own.
            // "for update" with "order by doccod" takes the locks in code order.
            auto q = AbreConsulta(
                QStringLiteral("select doccod, coalesce(docv, 0) as docv, (doctipo in ('CPF','CPO') and docdbai is null "
                               "and docsta not in ('RN','BA','EX') and docdevparcod = (select contratoverbaforparcod "
                               "from contratoverba where contratoverbacod = :0)) as aberto from doc where "
                               "docempparcod = :1 and doccod = any(cast(:2 as integer[])) order by doccod for update"),
                QVariantList{contrato, CodigoEmpresa, listaDocumentos});
            for (; !q->Eof(); q->Next())
                abertos[q->FieldByName(QStringLiteral("doccod"))->AsInteger()] = {
                    q->FieldByName(QStringLiteral("docv"))->AsDecimal(),
                    q->FieldByName(QStringLiteral("aberto"))->AsBoolean()};
        }
        // The discounts in effect that the new ones replace: each gives its
        // contract the value back.
        std::vector<std::pair<int, Decimal>> anteriores; // (utilizacaodoccod, value)
        std::vector<std::pair<int, Decimal>> devolucoes; // (use, value)
        // May repeat codes, which "any" simply matches once each.
        QStringList contratos{QString::number(contrato)};
        if (desconto) {
            auto q = AbreConsulta(
                QStringLiteral("select utilizacaodoccod, utilizacaodocutilizacaoverbacod, utilizacaodocvalor, "
                               "utilizacaoverbacontrverbacod from utilizacaodoc join utilizacaoverba on "
                               "utilizacaoverbacod = utilizacaodocutilizacaoverbacod where utilizacaoverbasta = 'LA' "
                               "and utilizacaodocvalor <> 0 and utilizacaodocdoccod = any(cast(:0 as integer[])) "
                               "order by utilizacaodoccod"),
                listaDocumentos);
            // Each earlier link in effect is recorded twice: its row is later zeroed, and its
            // value goes back to its own use.
            for (; !q->Eof(); q->Next()) {
                const Decimal valor = q->FieldByName(QStringLiteral("utilizacaodocvalor"))->AsDecimal();
                anteriores.emplace_back(q->FieldByName(QStringLiteral("utilizacaodoccod"))->AsInteger(), valor);
                devolucoes.emplace_back(q->FieldByName(QStringLiteral("utilizacaodocutilizacaoverbacod"))->AsInteger(),
                                        valor);
                contratos << q->FieldByName(QStringLiteral("utilizacaoverbacontrverbacod"))->AsString();
            }
        }
        // The contracts' rows are the lock every use of them waits for. The
        // balance is read by a statement of its own once the locks are held,
        // so that it sees the uses that the holder committed.
        ExecutaSQL(QStringLiteral("select contratoverbacod from contratoverba where contratoverbacod = any(cast(:0 as "
                                  "integer[])) order by contratoverbacod for update"),
                   QLatin1Char('{') + contratos.join(QLatin1Char(',')) + QLatin1Char('}'));
        Decimal total;
        if (desconto) {
            for (const DescontoVerba &d : marcados) {
                const QString numero = QString::number(d.documento);
                const auto a = abertos.find(d.documento);
                // A discount is refused when it is negative or greater than docv. For example,
                // docv 100 accepts 100 and refuses 100.01.
                if (a == abertos.end() || !a->second.aberto)
                    throw ::Exception(QStringLiteral("O documento %1 não está mais em aberto.").arg(numero));
                if (d.desconto.sign() < 0)
                    throw ::Exception(QStringLiteral("O desconto do documento %1 não pode ser negativo.").arg(numero));
                if (d.desconto > a->second.valor)
                    throw ::Exception(
                        QStringLiteral("O desconto do documento %1 não pode ser maior que o valor do documento.")
                            .arg(numero));
                total += d.desconto;
            }
            // Lowers each earlier use by the value it had put on the document, which raises its
            // contract's balance.
            for (const auto &[uso, valor] : devolucoes)
                ExecutaSQL(QStringLiteral("update utilizacaoverba set utilizacaoverbavalorutilizado = "
                                          "utilizacaoverbavalorutilizado - cast(:0 as numeric) where utilizacaoverbacod = :1"),
                           QVariantList{valor.toString(), uso});
            for (const auto &[linha, valor] : anteriores)
                ExecutaSQL(QStringLiteral("update utilizacaodoc set utilizacaodocvalor = 0 where utilizacaodoccod = :0"),
                           linha);
            // The balance is read after the returns, so a document discounted again under the same
            // contract frees its old value. For example, a balance of 50 with an earlier discount
            // of 30 becomes 80, so a new discount of 70 is accepted.
            if (total > SaldoVerba(contrato))
                throw ::Exception(QStringLiteral("O total de desconto selecionado excede o saldo disponível da verba!"));
        }
        // Every refusal above is thrown before this code is drawn.
        const int uso = RetornaValor(QStringLiteral("select nextval('utilizacaoverba_utilizacaoverbacod_seq')")).toInt();
        // The value starts at 0 and is set at the end once the total is known. Uses that are not
        // discounts stay at 0.
        ExecutaSQL(QStringLiteral("INSERT INTO public.utilizacaoverba (utilizacaoverbacod, utilizacaoverbacontrverbacod, "
                                  "utilizacaoverbanfcod, utilizacaoverbavalorutilizado, utilizacaoverbatipouso,  "
                                  "utilizacaoverbadtutilizacao, utilizacaoverbafunparcod, utilizacaoverbaobs, "
                                  "utilizacaoverbasta, utilizacaoverbadtlan, utilizacaoverbadtsta) VALUES(:0, :1, :2, "
                                  ":3, :4, :5, :6, :7, 'LA', CURRENT_DATE, CURRENT_DATE);"),
                   QVariantList{uso, contrato, 0, 0, tipoUso, DataHoraServidor(), CodigoUsuario,
                                QStringLiteral("Utilização gerada automaticamente")});
        if (desconto) {
            for (const DescontoVerba &d : marcados) {
                // Each marked document gets a new link to this use. Zeroed earlier links remain as
                // they are.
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
        // For a discount use this is the sum of the marked discounts validated above.
        ExecutaSQL(QStringLiteral("UPDATE utilizacaoverba SET utilizacaoverbavalorutilizado = :0 WHERE "
                                  "utilizacaoverbacod = :1"),
                   QVariantList{total.toString(), uso});
        // The use's code is returned only after the commit.
        TControleTransacao::ConfirmarTransacao(dono);
        return uso;
    } catch (...) {
        // Rolls back every write and lock, then throws again so the caller receives the message.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
