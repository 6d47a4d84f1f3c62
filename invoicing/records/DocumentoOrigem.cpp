/*
 * Checks and locks the source invoice of a derived document, holds the refusal messages, and takes
 * the stock and numbering locks a save needs. ExigeOrigemViva reads the source row with "for
 * update", so derived saves of the same source wait for each other. For a return or a delivery, it
 * then subtracts, for each product and packaging, what the other live derived invoices already
 * took. TravaEstoqueNumeracao sends the product set to a server function as an integer array
 * literal. TemNumeracaoNotaFiscal only reads.
 */
#include "invoicing/records/DocumentoOrigem.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace kv {

QString MensagemOrigemCancelada(int numero, const QString &serie)
{
    return QStringLiteral("A nota fiscal de origem %1/%2 está cancelada.").arg(numero).arg(serie.trimmed());
}

QString MensagemRestanteDevolucao()
{
    return QStringLiteral("Não se pode devolver mais do que a quantidade restante a ser devolvida.");
}

QString MensagemRestanteEntrega()
{
    return QStringLiteral("Não se pode entregar mais do que a quantidade restante a ser vendida.");
}

void ExigeOrigemViva(int origem, DocumentoDerivado tipo, const QList<QuantidadeDerivada> &quantidades, int excluida)
{
    const auto nota = AbreConsulta(QStringLiteral("select nfnum, nfserie, nfsta from nf where nfcod = :0 for update"),
                                   origem);
    if (nota->IsEmpty()) {
        switch (tipo) {
        case DocumentoDerivado::DevolucaoFornecedor:
            throw Exception(QStringLiteral("Nota fiscal de entrada não encontrada."));
        case DocumentoDerivado::Complemento:
            throw Exception(QStringLiteral("Nota fiscal de origem não encontrada."));
        default:
            throw Exception(QStringLiteral("Nota fiscal de venda não encontrada."));
        }
    }
    // The status is compared trimmed, so a padded 'EX' also counts as cancelled.
    if (nota->FieldByName(QStringLiteral("nfsta"))->AsString().trimmed() == QLatin1String("EX"))
        throw Exception(MensagemOrigemCancelada(nota->FieldByName(QStringLiteral("nfnum"))->AsInteger(),
                                                nota->FieldByName(QStringLiteral("nfserie"))->AsString()));
    // Complements and supplier returns stop here: for them only existence and status are checked,
    // and the quantities passed are ignored.
    if (tipo != DocumentoDerivado::DevolucaoCliente && tipo != DocumentoDerivado::EntregaFutura)
        return;
    // What the live documents of this kind left of each line, read under the
    // source's lock: every derived save of this source waits for it. (The
    // parameters bind by position, each mark one value.)
    const QString ligacao = tipo == DocumentoDerivado::DevolucaoCliente ? QStringLiteral("nfdevolnfcod")
                                                                       : QStringLiteral("nfvendfutnfcod");
    // Example: a source line of 10 units, of which another live return took 4, gives 10 - 4 = 6 in
    // the first column, so asking 7 is refused and 6 passes; rows of the invoice `excluida` are
    // not subtracted, and count(*) tells whether the source has the line at all.
    const QString sql = QStringLiteral("select coalesce(sum(s.nfiqtde), 0) - coalesce((select sum(d.nfiqtde) from nf "
                                       "join nfi d on d.nfinfcod = nfcod where %1 = :0 and nfsta is distinct from 'EX' "
                                       "and nfcod <> :1 and d.nfiprocod = :2 and d.nfiuvecod = :3), 0), count(*) from "
                                       "nfi s where s.nfinfcod = :4 and s.nfiprocod = :5 and s.nfiuvecod = :6")
                            .arg(ligacao);
    for (const QuantidadeDerivada &q : quantidades) {
        // A zero or negative quantity is not checked against the source.
        if (q.qtde <= Decimal())
            continue;
        const auto r = AbreConsulta(sql, QVariantList{origem, excluida, q.produto, q.embalagem, origem, q.produto,
                                                      q.embalagem});
        const bool temLinha = r->Fields()[1]->AsInteger() > 0;
        // A line the source does not have is refused with the same message as an exceeded one.
        if (!temLinha || q.qtde > r->Fields()[0]->AsDecimal())
            throw Exception(tipo == DocumentoDerivado::DevolucaoCliente ? MensagemRestanteDevolucao()
                                                                        : MensagemRestanteEntrega());
    }
}

void TravaEstoqueNumeracao(int empresa, std::vector<int> produtos, bool numera)
{
    // Sorted and deduplicated so every save passes its products in the same ascending order: {7,
    // 3, 7} becomes {3, 7} and is bound as the text '{3,7}'.
    std::sort(produtos.begin(), produtos.end());
    produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());
    QStringList lista;
    for (int p : produtos)
        lista << QString::number(p);
    // The flag is bound as 1 or 0 and compared to 1 on the server to give the boolean argument.
    ExecutaSQL(QStringLiteral("select f_trava_estoque_numeracao(:0, cast(:1 as integer[]), cast(:2 as integer) = 1)"),
               QVariantList{empresa, QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}'),
                            numera ? 1 : 0});
}

bool TemNumeracaoNotaFiscal(int empresa, int operacao)
{
    // Counts the non-null rows the server function returns; any positive count means a numbering
    // layout is reached.
    return RetornaValor(QStringLiteral("select count(*) from f_layout_numeracao_nf(:0, :1) l where l is not null"),
                        QVariantList{empresa, operacao})
               .toInt()
           > 0;
}

} // namespace kv
