/*
 * Implements the goods entry's header rules as free functions that read the database through the
 * shared query helpers and hand plain values, warnings or refusals back to a screen. The document,
 * date and value checks touch no database. The partner, duplicate, freight, order, return and
 * description lookups each run their own statements on the current connection. Date warnings come
 * back as text that is empty when the date is accepted. BuscaNotaDevolvida alone reports failure
 * by throwing, carrying the details of the invoice it could not find.
 */
#include "purchasing/entry/CabecalhoEntrada.h"

#include "core/RotinasData.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

namespace kv {

// Keeps every digit and drops the rest, so "12.345.678/0001-90" gives "12345678000190"; text with
// no digits gives an empty string.
QString DigitosDocumento(const QString &texto)
{
    QString d;
    for (const QChar ch : texto)
        if (ch.isDigit())
            d += ch;
    return d;
}

// Strips leading zeros one at a time after trimming: " 00123 " gives "123", and an all-zero text
// such as "000" gives an empty string.
QString DocumentoSemZeros(const QString &texto)
{
    QString t = texto.trimmed();
    while (t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    return t;
}

ParceiroEntrada ParceiroPorDocumento(const QString &digitos, bool fornecedor)
{
    const QString sql = fornecedor ? QStringLiteral("select parcod,pardes,parfan from forn join par on "
                                                    "forparcod=parcod  and parcnpjcpf=:0")
                                   : QStringLiteral("select parcod,pardes,parfan from cli join par on "
                                                    "cliparcod=parcod and parcnpjcpf=:0");
    // The first search compares the stored document with the digits exactly, joined to the
    // supplier or customer table so that only partners of that role are found.
    auto q = AbreConsulta(sql, digitos);
    // A number too short for a CPF is the partner's own code, taken as
    // typed rather than searched for in a list.
    if (q->IsEmpty() && !digitos.isEmpty() && digitos.size() < 11) {
        const QString porCodigo = fornecedor ? QStringLiteral("select parcod,pardes,parfan from forn join par on "
                                                              "forparcod=parcod and parcod=cast(:0 as integer)")
                                             : QStringLiteral("select parcod,pardes,parfan from cli join par on "
                                                              "cliparcod=parcod and parcod=cast(:0 as integer)");
        // The database casts the typed digits to an integer, so "00042" finds partner 42 when that
        // partner has the requested role.
        q = AbreConsulta(porCodigo, digitos);
    }
    ParceiroEntrada p;
    // When neither search finds a row, the default partner comes back with code 0 and empty names.
    if (q->IsEmpty())
        return p;
    p.codigo = q->FieldByName(QStringLiteral("parcod"))->AsInteger();
    p.nome = q->FieldByName(QStringLiteral("pardes"))->AsString().trimmed();
    p.fantasia = q->FieldByName(QStringLiteral("parfan"))->AsString().trimmed();
    return p;
}

int ParceiroDoDocumento(const QString &digitos)
{
    // Unlike ParceiroPorDocumento, this ignores the partner's role and has no fallback to the
    // code; the value is converted with toInt.
    return RetornaValor(QStringLiteral("select parcod from par where parcnpjcpf=:0"), digitos).toInt();
}

// Only entries under an operation of nature 'E' count, so an outgoing invoice with the same
// number, series and partner does not count as a duplicate.
bool EntradaJaCadastrada(int empresa, int parceiro, int numero, const QString &serie)
{
    // The invoice is found by its key columns bound one by one; a deleted
    // entry ('EX') may be keyed again.
    return ExisteRegistro(QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod from nf join opnf on nfempparcod = "
                                         ":0 and nfparcod = :2 and nfnum = :3 and nfserie = :4 and opnfnat = 'E' and "
                                         "opnfcod = nfopnfcod and nfsta <> 'EX' "),
                          QVariantList{empresa, parceiro, numero, serie});
}

QString AvisoDataEmissao(const QDateTime &lancamento, const QDateTime &emissao)
{
    // An invalid date on either side skips the check; the emission is refused only when it falls
    // strictly after the posting date, so equal instants pass.
    if (lancamento.isValid() && emissao.isValid() && lancamento < emissao)
        return QStringLiteral("A data de emissão não pode ser posterior à data atual.");
    return QString();
}

QString AvisoDataSaida(const QDateTime &emissao, const QDateTime &saida, const QDateTime &lancamento,
                       const QString &tipoOperacao)
{
    // Without both an emission date and an exit date there is nothing to compare, so the exit date
    // is accepted.
    if (!emissao.isValid() || !saida.isValid())
        return QString();
    // The exit-before-emission check runs first, so when both checks would fail the caller sees
    // only this message.
    if (SaidaAntesDaEmissao(emissao, saida))
        return QStringLiteral("A data de saída não pode ser anterior à data de emissão.");
    // An invalid posting date skips this second check; otherwise an exit later than the posting is
    // refused unless the trimmed operation type is 'EF'.
    if (lancamento.isValid() && saida > lancamento && tipoOperacao.trimmed() != QLatin1String("EF"))
        return QStringLiteral("A data de saída não pode ser posterior à data atual.");
    return QString();
}

QString AvisoDataLancamento(const QDateTime &lancamento, const QDateTime &servidor)
{
    // Compares with the server time passed in rather than with the local clock; a missing posting
    // date is accepted.
    if (lancamento.isValid() && lancamento > servidor)
        return QStringLiteral("A data de lançamento não pode ser posterior à data atual.");
    return QString();
}

Decimal ValorNotaEntrada(const ValoresCabecalhoEntrada &v)
{
    // For example, products 100, freight 10 and IPI 5 with a discount of 3 and the rest zero give
    // 112.
    return v.produtos + v.frete + v.seguro + v.icmsST + v.ipi + v.outrasDespesas - v.desconto;
}

bool TipoFreteTravado(TDataSet &despesas, const QString &novo, const QString &anterior, int empresa)
{
    // The cheap checks on the dataset and on the two type strings come first, so the configuration
    // and operation queries run only while expense rows are being edited and the type really
    // changes.
    if (!despesas.Active() || !EmEdicao(&despesas) || LinhasVisiveis(&despesas) == 0)
        return false;
    if (novo.trimmed().isEmpty() || novo.trimmed() == anterior.trimmed())
        return false;
    // Only the company's configuration flag 'S' turns the lock on; any other value, a missing one
    // included, leaves the freight type free.
    if (RetornaValor(QStringLiteral("select conf_critica_tfrete from conf where confempparcod=:0"), empresa)
            .toString()
            .trimmed()
        != QLatin1String("S"))
        return false;
    const TField *operacao = despesas.FieldByName(QStringLiteral("nfodopnfcod"));
    // Rows are addressed from 1 to the visible row count, and the operation code is read from each
    // row; the first operation of type 'CF' locks the change.
    for (int i = 1; i <= LinhasVisiveis(&despesas); ++i)
        if (ExisteRegistro(QStringLiteral("Select opnfcod from opnf where (opnftopnfcod = 'CF') and (opnfcod = :0)"),
                           despesas.ValueAt(i, operacao).toInt()))
            return true;
    return false;
}

std::optional<RecusaPedidoEntrada> ConfereEscolhaPedido(const QString &parceiro, const QString &operacao,
                                                        bool temItens)
{
    // Both codes arrive as typed text, and blank, non-numeric or non-positive text converts to 0
    // or less and is refused; so "abc" fails like an empty field, while " 15 " passes.
    if (parceiro.trimmed().isEmpty() || parceiro.trimmed().toInt() <= 0)
        return RecusaPedidoEntrada{QStringLiteral("Informe o fornecedor desta nota fiscal"), CampoPedidoEntrada::Parceiro};
    if (operacao.trimmed().isEmpty() || operacao.trimmed().toInt() <= 0)
        return RecusaPedidoEntrada{QStringLiteral("Informe a operação desta nota fiscal"), CampoPedidoEntrada::Operacao};
    // Partner and operation are checked first, so this refusal shows only when both are filled and
    // item rows already exist.
    if (temItens)
        return RecusaPedidoEntrada{QStringLiteral("Não é possivel alterar o pedido de compra pois existem itens lançados"),
                                   CampoPedidoEntrada::Pedido};
    return std::nullopt;
}

QString TipoFretePedido(int pedido)
{
    // The statement returns two columns; the value is read as a list, and only its first element,
    // the order's freight type, is kept and trimmed.
    return RetornaValor(QStringLiteral("select pctipofrete,pcdtprog from pc where pccod = :0 "), pedido)
        .toList()
        .value(0)
        .toString()
        .trimmed();
}

bool OperacaoValidaNotaDevolvida(int operacao)
{
    // Any flag other than 'N' means the referred invoice is not checked; a missing operation falls
    // into that case.
    return RetornaValor(QStringLiteral("select opnfnaovalidanfentrada from opnf where opnfcod = :0"), operacao)
               .toString()
               .trimmed()
           == QLatin1String("N");
}

NotaDevolvida BuscaNotaDevolvida(const QString &statusOperacao, int numero, const QString &serie, int parceiro,
                                 const QString &nomeParceiro, int empresa)
{
    // The entry operation's status is bound as the single value of the in-list, and only outgoing
    // operations ('S') are searched; the representative comes through a left join, so an invoice
    // without one is still found.
    const auto q = AbreConsulta(QStringLiteral("select nfcod ,parcod,pardes from nf join opnf on opnfcod = nfopnfcod "
                                               "and opnfsta in (:0) and opnfnat = 'S' left join par on nfrcaparcod = "
                                               "parcod where nfnum = :1 and nfserie =:2 and nfparcod =:3 and "
                                               "nfempparcod =:4"),
                                QVariantList{statusOperacao.trimmed(), numero, serie, parceiro, empresa});
    NotaDevolvida n;
    if (!q->IsEmpty()) {
        n.nfcod = q->FieldByName(QStringLiteral("nfcod"))->AsInteger();
        n.representante = q->FieldByName(QStringLiteral("parcod"))->AsInteger();
        n.nomeRepresentante = q->FieldByName(QStringLiteral("pardes"))->AsString().trimmed();
    }
    // A found invoice returns at once; the company's trade name is queried only to build the
    // refusal.
    if (n.nfcod > 0)
        return n;
    const QString fantasia =
        RetornaValor(QStringLiteral("select parfan from par where parcod = :0"), empresa).toString().trimmed();
    // The refusal lines are joined with CR LF into the message of the thrown Exception, and
    // nothing is returned on this path.
    throw Exception(QStringList{QStringLiteral("Não foi possível encontrar a nota de saída informada."),
                                QStringLiteral("Sta.Operação : ") + statusOperacao.trimmed(),
                                QStringLiteral("Número  : ") + QString::number(numero),
                                QStringLiteral("Série   : ") + serie,
                                QStringLiteral("Parceiro: %1 - %2").arg(parceiro).arg(nomeParceiro),
                                QStringLiteral("Empresa : %1 - %2").arg(empresa).arg(fantasia)}
                        .join(QStringLiteral("\r\n")));
}

bool MotivoTrataAvaria(int motivo)
{
    // Only 'S' marks a reason that handles damage; a missing reason counts as not handling it.
    return RetornaValor(QStringLiteral("select tdvnf_trataavaria from tdvnf where tdvnf_id=:0"), motivo)
               .toString()
               .trimmed()
           == QLatin1String("S");
}

DescricoesEntrada DescricoesDaEntrada(int nfcod)
{
    // Left joins keep the entry's row even when its partner, operation, reason or representative
    // is missing, so those descriptions come out empty.
    const auto q = AbreConsulta(
        QStringLiteral("select p.parcnpjcpf, p.pardes, p.parfan, Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                       "varchar(2)) as varchar(254)) as opnfdescricao, tdvnf_descricao, tdvnf_penalidade, r.pardes "
                       "as rcades from nf left join par p on p.parcod = nfparcod left join opnf on opnfcod = "
                       "nfopnfcod left join tdvnf on tdvnf_id = nfmotivdevolnfcod left join par r on r.parcod = "
                       "nfrcaparcod where nfcod = :0"),
        nfcod);
    DescricoesEntrada d;
    if (q->IsEmpty())
        return d;
    // Fields are read by position, so the columns of the select above must keep this order.
    const auto t = [&q](int i) { return q->Fields()[i]->AsString().trimmed(); };
    d.documento = t(0);
    d.nome = t(1);
    d.fantasia = t(2);
    d.operacao = t(3);
    d.motivo = t(4);
    // A null penalty stays empty rather than showing zero; otherwise the decimal is formatted with
    // grouped thousands and two decimals.
    d.penalidade = q->Fields()[5]->IsNull() ? QString() : q->Fields()[5]->AsDecimal().format(u"#,##0.00");
    d.representante = t(6);
    return d;
}

} // namespace kv
