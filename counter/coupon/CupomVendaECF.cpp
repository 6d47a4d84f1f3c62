/*
 * Window-free work around a sale's fiscal coupon: printing the coupons of a list of invoices,
 * describing recorded or cancelled coupons from the stored invoice, finding an order's invoice
 * still awaiting its coupon, and settling a cash sale. The descriptions read nf and nfecf rows
 * through RetornaValor and turn them into the cashier's messages. The cash path is VendaEmDinheiro
 * or EfetivaVendaDinheiro, which open the order's settlement and require every instalment to be of
 * type 'DH'. AvisaVendaDinheiro then turns the ResultadoEfetivacao into the status text and the
 * warning.
 */
#include "counter/coupon/CupomVendaECF.h"

#include "core/GanchosReceber.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/EfetivacaoPedidoVarejo.h"

#include <QVariantList>

namespace kv {

QList<int> ImprimeCuponsNotas(TRURoECF &ecf, const std::vector<NotaCupom> &notas, int empresa,
                              const std::function<void(const NotaCupom &)> &deOutraEstacao)
{
    QList<int> impressas;
    // The printer is checked against the company once, before any coupon, so a printer of another
    // company prints nothing at all.
    VerificaImpressoraDaEmpresa(ecf, empresa);
    for (const NotaCupom &n : notas) {
        // Any result other than Impresso is passed to the callback when one is given, and is
        // otherwise just left out of the returned list.
        if (ImprimeCupomNota(ecf, n) == ResultadoCupomNota::Impresso)
            impressas << n.nfcod;
        else if (deOutraEstacao)
            deOutraEstacao(n);
    }
    return impressas;
}

namespace {

// A coupon's number as the printer counts it (COO, six digits).
QString NumeroCupom(const QVariant &numero)
{
    // The text is trimmed, read as an integer and zero-padded to six digits: "12" becomes
    // "000012". Text that is not a number reads as 0 and becomes "000000".
    return QStringLiteral("%1").arg(numero.toString().trimmed().toLongLong(), 6, 10, QLatin1Char('0'));
}

} // namespace

QStringList CuponsImpressos(const QList<int> &notas)
{
    QStringList linhas;
    for (const int nota : notas) {
        const QVariantList c =
            RetornaValor(QStringLiteral("select nfecfcupom, nfnum from nfecf join nf on nfcod = nfecfnfcod where "
                                        "nfecfnfcod = :0 and nfecfcupom is not null"),
                         nota)
                .toList();
        // With no row, or no coupon stored, the first value reads as 0 and the invoice gives no
        // line.
        if (c.value(0).toLongLong() > 0)
            linhas << QStringLiteral("Cupom %1 impresso para a nota %2.").arg(NumeroCupom(c.value(0)),
                                                                              c.value(1).toString());
    }
    return linhas;
}

QString CupomCancelado(int nota, const QString &cupom)
{
    const QVariantList n =
        RetornaValor(QStringLiteral("select nfnum, nfsta from nf where nfcod = :0"), nota).toList();
    // The invoice is read as stored now: status 'EX' is shown as cancelled, and any other status
    // as not cancelled.
    return QStringLiteral("Cupom %1 cancelado; nota %2 (código %3) %4.")
        .arg(NumeroCupom(cupom), n.value(0).toString())
        .arg(nota)
        .arg(n.value(1).toString().trimmed() == QLatin1String("EX") ? QStringLiteral("cancelada")
                                                                     : QStringLiteral("não cancelada"));
}

QString CupomNaoCancelado(int nota, const QString &cupom)
{
    return QStringLiteral("A impressora não cancelou o cupom %1: a nota %2 continua válida.")
        .arg(NumeroCupom(cupom),
             RetornaValor(QStringLiteral("select nfnum from nf where nfcod = :0"), nota).toString());
}

QString AvisoVendaSemCupom(int pedido, int empresa)
{
    // The highest-coded invoice of another series, not cancelled, among the invoices whose items
    // carry the order.
    const QVariantList nota =
        RetornaValor(QStringLiteral("select nfcod, nfnum, nfserie from nf join nfi on nfinfcod = nfcod where "
                                    "nfempparcod = :0 and nfippcod = :1 and nfserie <> 'ECF' and nfsta <> 'EX' order "
                                    "by nfcod desc limit 1"),
                     QVariantList{empresa, pedido})
            .toList();
    // An order with no such invoice yields an empty string, which tells the caller there is
    // nothing to warn about.
    if (nota.value(0).toInt() <= 0)
        return QString();
    return QStringLiteral("A operação do pedido %1 não emite cupom fiscal: a venda saiu na nota %2, série %3.")
        .arg(QString::number(pedido), nota.value(1).toString(), nota.value(2).toString().trimmed());
}

std::optional<NotaCupom> NotaCupomDoPedido(int pedido, int empresa)
{
    const QVariantList nota =
        RetornaValor(QStringLiteral("select nfcod, nfnum from nf join nfi on nfinfcod = nfcod where nfempparcod = :0 "
                                    "and nfippcod = :1 and nfserie = 'ECF' and nfsta <> 'EX' order by nfcod desc "
                                    "limit 1"),
                     QVariantList{empresa, pedido})
            .toList();
    const int nfcod = nota.value(0).toInt();
    if (nfcod <= 0)
        return std::nullopt;
    // The list of invoices to print, narrowed to this one's number: the
    // consumer's document and name, the collection type and the value are
    // read by the one statement that lists them.
    FiltroCuponsNotas filtro;
    filtro.empresa = empresa;
    // Any date is accepted, so an invoice issued on any day is still found by its number.
    filtro.qualquerData = true;
    filtro.numero = nota.value(1).toString();
    const SqlComParametros sql = SqlCuponsNotas(filtro);
    const auto q = AbreConsulta(sql.texto, sql.parametros);
    // The number may match more than one listed invoice, so only the row with this invoice's own
    // code is taken.
    for (; !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("nfcod"))->AsInteger() != nfcod)
            continue;
        // A null document or customer name becomes an empty optional, not an empty string.
        const auto opcional = [&q](const char *campo) -> std::optional<QString> {
            TField *f = q->FieldByName(QString::fromLatin1(campo));
            return f->IsNull() ? std::nullopt : std::optional<QString>(f->AsString());
        };
        return NotaCupom{nfcod, q->FieldByName(QStringLiteral("nfnum"))->AsString(),
                         q->FieldByName(QStringLiteral("tcdes"))->AsString(), opcional("pvecfcpf"),
                         opcional("pvnomecliente"), q->FieldByName(QStringLiteral("nfvl"))->AsDecimal()};
    }
    // The invoice exists but the coupon list leaves it out, for example because its coupon is
    // already recorded, so there is nothing to print.
    return std::nullopt;
}

namespace {

// Every open instalment the settlement lists for the order is of money.
bool soDinheiro(TQuery &parcelas)
{
    // A sale with no open instalments is not a cash sale.
    if (!parcelas.Active() || parcelas.IsEmpty())
        return false;
    // One lookup per instalment. The first collection type that is not 'DH', after trimming, ends
    // the check as false.
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        if (RetornaValor(QStringLiteral("select tctdoc from tc where tccod = :0"),
                         parcelas.FieldByName(QStringLiteral("cprpgtccod"))->AsInteger())
                .toString()
                .trimmed()
            != QLatin1String("DH"))
            return false;
    // The cursor is rewound so the caller walks the instalments from the first one.
    parcelas.First();
    return true;
}

} // namespace

bool VendaEmDinheiro(int pedido)
{
    EfetivacaoPedidoPV efetivacao;
    // Short-circuit: when the order cannot be opened, its instalments are never examined.
    return efetivacao.Abre(pedido) && soDinheiro(efetivacao.QueryCPRPG);
}

std::optional<ResultadoEfetivacao> EfetivaVendaDinheiro(int pedido, int caixa)
{
    // The previous result is cleared first, so after a failure UltimaEfetivacao reflects only what
    // this call wrote.
    EsqueceUltimaEfetivacao();
    EfetivacaoPedidoPV efetivacao;
    if (!efetivacao.Abre(pedido) || !soDinheiro(efetivacao.QueryCPRPG))
        return std::nullopt;
    // As "Gravar" at the desk settles marked instalments without other
    // documents: every one marked, written off into the register. The sale
    // has no loading of its own.
    efetivacao.MarcaTodas();
    // The marked instalments are handed over as the settlement's dataset, and the money is posted
    // to `caixa`.
    EfetivarComBaixa(0, caixa, 0, &efetivacao.DSCPRPG);
    return UltimaEfetivacao();
}

AvisoVendaDinheiro AvisaVendaDinheiro(int pedido, const ResultadoEfetivacao &r)
{
    AvisoVendaDinheiro a;
    // Three cases: for example 3 instalments and none skipped gives a status only; 0 instalments
    // gives a warning only; 2 received with 1 skipped gives both a status and a warning.
    if (r.parcelas > 0 && r.puladas.empty()) {
        a.status = QStringLiteral("Venda recebida em dinheiro no caixa %1.").arg(r.caixa);
        return a;
    }
    if (r.parcelas == 0) {
        a.aviso = QStringLiteral("A venda em dinheiro do pedido %1 não foi recebida no caixa %2:\n%3")
                      .arg(pedido)
                      .arg(r.caixa)
                      .arg(r.Puladas());
        return a;
    }
    // The count and total received, shared by the status and the warning.
    const QString recebido = QStringLiteral("%1 parcela(s), total %2").arg(r.parcelas).arg(r.total.format(u"#,##0.00"));
    a.status = QStringLiteral("Venda recebida em parte no caixa %1: %2.").arg(r.caixa).arg(recebido);
    a.aviso = QStringLiteral("A venda em dinheiro do pedido %1 foi recebida em parte no caixa %2: %3. Não "
                             "recebida(s):\n%4\nReceba-as em \"Caixa Balcão\".")
                  .arg(pedido)
                  .arg(r.caixa)
                  .arg(recebido, r.Puladas());
    return a;
}

} // namespace kv
