/*
 * Validates, saves and loads service invoices. GravaNotaServico runs ConfereNotaServico first:
 * totals, instalments, cost centre, account, credit limit, minimum order value and NF-e data.
 * Then, in one transaction, it writes the header, upserts the items and deletes the dropped ones,
 * and writes the observation, the customer flag, the reservation recount, the links to goods
 * invoices and the instalments; any failure rolls back and rethrows. A refusal tied to a field
 * raises RecusaNotaServico with the field's name. CarregaNotaServico reads an invoice that is not
 * cancelled back with its items, instalments and linked goods invoices.
 */
#include "invoicing/services/GravacaoNotaServico.h"

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

#include <algorithm>
#include <vector>

// m_texto is built from m_mensagem, not from the moved-from parameter, so it relies on m_mensagem
// being initialised first.
RecusaNotaServico::RecusaNotaServico(QString campo, QString mensagem)
    : m_campo(std::move(campo)), m_mensagem(std::move(mensagem)), m_texto(m_mensagem.toUtf8())
{
}

namespace {

// The owner of the save's transaction.
const int kGravacao = 0;

QVariant Valor(const kv::Decimal &d) { return QVariant::fromValue(d); }
// An invalid date becomes a typed null date, and a code of 0 or less becomes a typed null int, so
// optional dates and codes are stored as NULL rather than 0.
QVariant Data(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant CodigoOuNulo(int c) { return c > 0 ? QVariant(c) : QVariant(QMetaType(QMetaType::Int)); }

// Every field refusal goes through here; it always throws.
[[noreturn]] void Recusa(const char *campo, const QString &mensagem)
{
    throw RecusaNotaServico(QString::fromLatin1(campo), mensagem);
}

// The customer, the operation and, for an incoming operation, number and
// series; an operation that issues an NF-e needs the customer's delivery
// address and a valid CNPJ/CPF.
void ConfereDadosNFe(const NotaServico &nota, const DadosOperacao &operacao)
{
    // The checks run in order, and the first failure wins.
    if (nota.cliente <= 0)
        Recusa("servcliparcod", QStringLiteral("Informe o Cliente."));
    if (nota.operacao <= 0)
        Recusa("servopnfcod", QStringLiteral("Informe a Operação da Nota Fiscal."));
    // An incoming ("E") operation needs the number and series typed in.
    if (operacao.natureza == QLatin1String("E")) {
        if (nota.numero <= 0)
            Recusa("servnfnum", QStringLiteral("Informe o número da Nota Fiscal."));
        if (nota.serie.trimmed().isEmpty())
            Recusa("servnfserie", QStringLiteral("Informe a serie da Nota Fiscal."));
    }
    // The address and CNPJ/CPF checks apply only to operations that issue an NF-e.
    if (!OperacaoEmiteNFe(nota.operacao))
        return;
    // A customer without a row gives empty values and fails the delivery address check.
    const QVariantList cli =
        RetornaValor(QStringLiteral("select cliparcod,cliruaent,clibaient,parcnpjcpf from cli join par on parcod = "
                                    "cliparcod where cliparcod = :0"),
                     nota.cliente)
            .toList();
    if (cli.value(1).toString().trimmed().isEmpty())
        Recusa("servcliparcod", QStringLiteral("Cliente não possui Endereço de Entrega."));
    if (cli.value(2).toString().trimmed().isEmpty())
        Recusa("servcliparcod", QStringLiteral("Cliente não possui Bairro de Entrega."));
    // Only the exact value "*" (after trimming) is refused here.
    if (cli.value(3).toString().trimmed() == QLatin1String("*"))
        Recusa("servcliparcod", QStringLiteral("Cliente não possui um CNPJ/CPF válido para NF-e."));
}

// The goods invoices it refers to, locked in code order: each must still be
// free or this service invoice's own. Those it no longer lists are
// released, the others take its code.
void VinculaNotas(int servico, const QList<int> &notas)
{
    // Sorted and deduplicated, so each row is locked once and in ascending code order; two saves
    // that lock overlapping sets in the same order can't deadlock on each other.
    QList<int> ordem = notas;
    std::sort(ordem.begin(), ordem.end());
    ordem.erase(std::unique(ordem.begin(), ordem.end()), ordem.end());
    for (int nf : ordem) {
        const QVariantList linha =
            RetornaValor(QStringLiteral("select coalesce(nfservcod, 0), nfnum, nfcod from nf where nfcod = :0 for update"),
                         nf)
                .toList();
        // A zero nfcod means no row was found: a missing value reads as 0.
        if (linha.value(2).toInt() == 0)
            throw Exception(QStringLiteral("A nota fiscal referenciada não existe mais."));
        const int dono = linha.value(0).toInt();
        // An owner equal to this service invoice passes, so re-saving an invoice keeps its own
        // links.
        if (dono > 0 && dono != servico)
            throw Exception(QStringLiteral("A nota fiscal ") + linha.value(1).toString() +
                            QStringLiteral(" já está referenciada em outra nota de serviço."));
    }
    // All links are cleared and then the listed ones are set, which releases the invoices dropped
    // from the list. For example, links {3,5} saved as {5,7} leave 3 free and 5 and 7 linked.
    ExecutaSQL(QStringLiteral("update nf set nfservcod = null where nfservcod =:0"), servico);
    for (int nf : ordem)
        ExecutaSQL(QStringLiteral("update nf set nfservcod = :0 where nfcod =:1"), QVariantList{servico, nf});
}

void GravaCabecalho(const NotaServico &n, bool insercao, int funcionario, const QDateTime &agora)
{
    // The positional values :0 to :18 are shared by the insert and the update; both statements
    // bind them in this order, with servcod last as :18.
    const QVariantList valores{n.empresa,
                               n.status,
                               n.cliente,
                               n.operacao,
                               CodigoOuNulo(n.plano),
                               CodigoOuNulo(n.cobranca),
                               Valor(n.total),
                               n.tipoFrete,
                               CodigoOuNulo(n.transportadora),
                               CodigoOuNulo(n.veiculo),
                               Data(n.emissao),
                               Data(n.lancamento),
                               Valor(n.area),
                               Valor(n.horas),
                               n.centroCusto,
                               n.conta,
                               funcionario,
                               agora,
                               n.codigo};
    if (insercao) {
        // servnumped is always 0 on insert.
        ExecutaSQL(QStringLiteral(
                       "insert into serv (servempparcod, servsta, servcliparcod, servopnfcod, servplpgcod, servtccod, "
                       "servvltotal, servtipofrete, servtranspcod, servveicod, servdtemi, servdtlanc, "
                       "servareatrabalhada, servhoratrabalhada, serv_cc_id, serv_conta_id, servcadusuparcod, "
                       "servcadhorario, servcod, servnumped) values "
                       "(:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15, :16, :17, :18, 0)"),
                   valores);
    } else {
        // Only an open service invoice may be altered: another workstation
        // may have invoiced or deleted it since it was loaded.
        const QVariant alterada = RetornaValor(
            QStringLiteral("update serv set servempparcod = :0, servsta = :1, servcliparcod = :2, servopnfcod = :3, "
                           "servplpgcod = :4, servtccod = :5, servvltotal = :6, servtipofrete = :7, servtranspcod = "
                           ":8, servveicod = :9, servdtemi = :10, servdtlanc = :11, servareatrabalhada = :12, "
                           "servhoratrabalhada = :13, serv_cc_id = :14, serv_conta_id = :15, servaltusuparcod = :16, "
                           "servalthorario = :17 where servcod = :18 and servsta = 'AA' returning servcod"),
            valores);
        // "returning servcod" gives null when no row matched, and null reads as 0.
        if (alterada.toInt() == 0)
            throw Exception(QStringLiteral("Esta nota de serviço não está mais aberta: foi faturada ou excluída "
                                           "enquanto era alterada."));
    }
    // Typed only for an incoming operation; otherwise the server numbers it.
    if (n.numero > 0)
        ExecutaSQL(QStringLiteral("update serv set servnfnum = :0, servnfserie = :1 where servcod = :2"),
                   QVariantList{n.numero, n.serie.trimmed(), n.codigo});
}

void GravaItens(const NotaServico &n, int funcionario, const QDateTime &agora)
{
    // Collects the written service codes for the delete of the other items after the loop.
    QStringList servicos;
    for (const ItemNotaServico &i : n.itens) {
        servicos << QString::number(i.servico);
        // The upsert keys on company, invoice and service code. An existing item is updated and
        // gets the alteration user and time; a new one gets the creation user and time. Two list
        // entries with the same service code end as one row holding the later entry's values.
        ExecutaSQL(
            QStringLiteral(
                "insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde, servivltotal, "
                "serviobs, serviprestcod, servicnae, servicoditemlistaserv, servicodtribmun, servdtlanc, serviarea, "
                "servicadusuparcod, servicadhorario) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, "
                ":13) on conflict (serviservempparcod, serviservcod, serviproservcod) do update set serviqtde = "
                "excluded.serviqtde, servivltotal = excluded.servivltotal, serviobs = excluded.serviobs, "
                "serviprestcod = excluded.serviprestcod, servicnae = excluded.servicnae, servicoditemlistaserv = "
                "excluded.servicoditemlistaserv, servicodtribmun = excluded.servicodtribmun, servdtlanc = "
                "excluded.servdtlanc, serviarea = excluded.serviarea, servialtusuparcod = :14, servialthorario = "
                ":15"),
            QVariantList{n.empresa, n.codigo, i.servico, Valor(i.quantidade), Valor(i.valor), i.observacao,
                         i.prestador, i.cnae, i.itemLista, i.tributacaoMunicipal, Data(i.data), Valor(i.area),
                         funcionario, agora, funcionario, agora});
    }
    // The codes are whole numbers the form validated; the list only ever
    // holds digits.
    ExecutaSQL(QStringLiteral("delete from servi where serviservempparcod = :0 and serviservcod = :1 and not "
                              "serviproservcod = any(string_to_array(:2, ',')::integer[])"),
               QVariantList{n.empresa, n.codigo, servicos.join(u',')});
}

void GravaParcelas(const NotaServico &n)
{
    // Instalments are replaced wholesale, deleted and reinserted, so the stored set always equals
    // the list.
    ExecutaSQL(QStringLiteral("delete from servplpg where servplpgpvcod = :0"), n.codigo);
    for (const ParcelaNotaServico &p : n.parcelas)
        ExecutaSQL(QStringLiteral("insert into servplpg (servplpgpvcod, servplpgparc, servplpgtccod, servplpgv, "
                                  "servplpgdtvenc) values (:0, :1, :2, :3, :4)"),
                   QVariantList{n.codigo, p.numero, p.cobranca, Valor(p.valor), Data(p.vencimento)});
}

} // namespace

namespace kv {

// Reads only and writes nothing, so it runs before the transaction; it stops at the first refusal.
void ConfereNotaServico(const NotaServico &nota, bool insercao)
{
    // An invoice can't be created already invoiced; an existing one may carry FT.
    if (insercao && nota.status == QLatin1String("FT"))
        Recusa("servsta", QStringLiteral("O pedido não pode ter seu Status inicial como \"Faturado\"."));
    if (nota.itens.isEmpty())
        Recusa("servi", QStringLiteral("Um Pedido deve ter ao menos um Item lançado."));
    if (nota.parcelas.isEmpty())
        Recusa("servplpg", QStringLiteral("Um Pedido deve ter ao menos um plano de pagamento lançado."));
    // A total of zero or below is refused.
    if (nota.total <= kv::Decimal(0))
        Recusa("servvltotal", QStringLiteral("O valor do pedido deve ser maior que zero."));
    // The total is its services', and the instalments add up to it: what the
    // invoicing run would refuse later is refused before anything is written.
    const auto centavos = [](const kv::Decimal &d) { return d.round(2, kv::Rounding::HalfEven); };
    // Each item value is rounded to cents half-to-even before summing. For example, 10.005 and
    // 5.015 become 10.00 and 5.02, which sum to 15.02; the total, rounded the same way, must equal
    // that sum.
    kv::Decimal servicos;
    for (const ItemNotaServico &i : nota.itens)
        servicos += centavos(i.valor);
    if (centavos(nota.total) != servicos)
        Recusa("servvltotal", QStringLiteral("O valor total da nota (%1) não confere com a soma dos serviços (%2).")
                                  .arg(nota.total.format(u"#,##0.00"), servicos.format(u"#,##0.00")));
    // Instalments are rounded the same way. For example, a total of 100.00 in instalments 33.33,
    // 33.33 and 33.34 passes, while three of 33.33 sum to 99.99 and are refused.
    kv::Decimal parcelas;
    for (const ParcelaNotaServico &p : nota.parcelas)
        parcelas += centavos(p.valor);
    if (parcelas != centavos(nota.total))
        Recusa("servplpg", QStringLiteral("A soma das parcelas (%1) não confere com o valor total da nota (%2).")
                               .arg(parcelas.format(u"#,##0.00"), nota.total.format(u"#,##0.00")));
    if (nota.centroCusto <= 0)
        Recusa("serv_cc_id", QStringLiteral("Informe o centro de custo."));
    if (nota.conta <= 0)
        Recusa("serv_conta_id", QStringLiteral("Informe a conta."));
    DadosOperacao operacao;
    CarregaOperacao(nota.operacao, operacao);
    // Checked only when a payment plan is set; a false result raises Abort, which names no field,
    // unlike the refusals.
    if (nota.plano > 0 &&
        !ValidaValorMinimoBoleto(operacao.geraCPR, nota.cobranca, nota.cliente, nota.plano, nota.total, nota.total))
        Abort();
    // A sale on credit must fit the customer's available credit.
    if (PedidoReservaEstoque(operacao.status, nota.status) && PrazoMedioPlanoPagamento(nota.plano) > 0 &&
        operacao.natureza != QLatin1String("E")) {
        // Only a total above the limit is refused; a total equal to it passes.
        const kv::Decimal limite = LimiteDisponivel(nota.cliente, 0);
        if (nota.total > limite)
            Recusa("servvltotal",
                   QStringLiteral("Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui "
                                  "nenhum limite disponível.\r\nValor:  ") +
                       nota.total.format(u"#,##0.00") + QStringLiteral("\r\nLimite: ") + limite.format(u"#,##0.00"));
    }
    // A sale operation holds the customer's minimum order value, when the
    // company uses it.
    const kv::Decimal minimo = ValorMinimoPedido(nota.cliente, nota.empresa, operacao.tipoOperacao);
    // Only a total below the minimum is refused; a total equal to it passes.
    if (nota.total < minimo)
        Recusa("servvltotal", MensagemValorMinimo(minimo));
    // The NF-e data is checked last, after the totals and credit checks.
    ConfereDadosNFe(nota, operacao);
}

// Runs only the NF-e data checks, loading the operation itself.
void ValidaDadosNFe(const NotaServico &nota)
{
    DadosOperacao operacao;
    CarregaOperacao(nota.operacao, operacao);
    ConfereDadosNFe(nota, operacao);
}

void GravaNotaServico(NotaServico &nota, const QString &observacaoCarregada)
{
    // A code of 0 or less means a new invoice.
    const bool insercao = nota.codigo <= 0;
    ConfereNotaServico(nota, insercao);
    DadosOperacao operacao;
    CarregaOperacao(nota.operacao, operacao);

    // Works on a copy: the caller's nota gets only the code and status back, after the commit, so
    // a rolled-back save leaves it unchanged.
    NotaServico n = nota;
    // An incoming operation is always stored with status SA, whatever status the form set.
    if (operacao.natureza == QLatin1String("E"))
        n.status = QStringLiteral("SA");
    const int funcionario = FuncionarioUsuario().toInt();
    const QDateTime agora = DataHoraServidor();

    TControleTransacao::IniciarTransacao(&kGravacao);
    try {
        // The code is drawn from the sequence inside the transaction; a PostgreSQL sequence does
        // not give the number back on rollback.
        if (insercao)
            n.codigo = RetornaValor(QStringLiteral("Select nextval('serv_servcod_seq')")).toInt();
        // The items' products before and after the save: their
        // reservations alone are recounted, here, without waiting for a
        // recount of the whole company.
        std::vector<int> produtos;
        // For an existing invoice, the products of its stored items are collected before they are
        // overwritten, so products dropped from the invoice are recounted too. For example, stored
        // items {1,2} saved as {2,3} give a list covering 1, 2 and 3.
        if (!insercao)
            for (auto q = AbreConsulta(QStringLiteral("select serviproservcod from servi where serviservcod = :0 and "
                                                      "serviproservcod is not null"),
                                       n.codigo);
                 !q->Eof(); q->Next())
                produtos.push_back(q->Fields()[0]->AsInteger());
        for (const ItemNotaServico &i : n.itens)
            produtos.push_back(i.servico);
        // The header is written first; for an update, this is where an invoice that is no longer
        // open is refused, before anything else changes.
        GravaCabecalho(n, insercao, funcionario, agora);
        GravaItens(n, funcionario, agora);
        // The observation is written only on insert or when it differs from the one loaded.
        if (n.observacao != observacaoCarregada || insercao)
            ExecutaSQL(QStringLiteral("update serv set servobs = :0 where servcod = :1"),
                       QVariantList{n.observacao, n.codigo});
        // Every save sets the customer's automatic block flag to 'S'.
        ExecutaSQL(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0"), n.cliente);
        // Runs after the items are written, inside the same transaction, so the recount works on
        // the new quantities.
        RecontaReservaProdutos(CodigoEmpresa, UneProdutos(produtos, {}));
        VinculaNotas(n.codigo, n.notas);
        GravaParcelas(n);
        TControleTransacao::ConfirmarTransacao(&kGravacao);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&kGravacao);
        throw;
    }
    // Only after the commit do the code and the possibly forced status reach the caller.
    nota.codigo = n.codigo;
    nota.status = n.status;
}

bool CarregaNotaServico(int codigo, NotaServico &nota)
{
    // Cancelled (EX) invoices are not found. coalesce turns nulls into 0 or an empty text, so
    // absent optional codes read as 0, as CodigoOuNulo expects on the next save.
    const QVariantList c = RetornaValor(
        QStringLiteral("select servcod, servempparcod, servsta, coalesce(servcliparcod, 0), "
                       "coalesce(servopnfcod, 0), coalesce(servplpgcod, 0), coalesce(servtccod, 0), "
                       "coalesce(servvltotal, 0), servtipofrete, coalesce(servtranspcod, 0), coalesce(servveicod, 0), "
                       "servdtemi, servdtlanc, coalesce(servnfnum, 0), coalesce(servnfserie, ''), "
                       "coalesce(servareatrabalhada, 0), coalesce(servhoratrabalhada, 0), coalesce(serv_cc_id, 0), "
                       "coalesce(serv_conta_id, 0), coalesce(servobs, '') from serv where servcod = :0 and servsta "
                       "<> 'EX'"),
        codigo)
                              .toList();
    // With no row, nota is left untouched and false is returned.
    if (c.value(0).toInt() == 0)
        return false;
    const auto dec = [](const QVariant &v) {
        kv::Decimal d;
        kv::Decimal::fromVariant(v, &d);
        return d;
    };
    NotaServico n;
    n.codigo = c.value(0).toInt();
    n.empresa = c.value(1).toInt();
    n.status = c.value(2).toString().trimmed();
    n.cliente = c.value(3).toInt();
    n.operacao = c.value(4).toInt();
    n.plano = c.value(5).toInt();
    n.cobranca = c.value(6).toInt();
    n.total = dec(c.value(7));
    n.tipoFrete = c.value(8).toString();
    n.transportadora = c.value(9).toInt();
    n.veiculo = c.value(10).toInt();
    n.emissao = c.value(11).toDate();
    n.lancamento = c.value(12).toDate();
    n.numero = c.value(13).toInt();
    n.serie = c.value(14).toString().trimmed();
    n.area = dec(c.value(15));
    n.horas = dec(c.value(16));
    n.centroCusto = c.value(17).toInt();
    n.conta = c.value(18).toInt();
    n.observacao = c.value(19).toString();

    // Items come back as one string, with fields joined by character 31 and rows by character 30,
    // ordered by service code. SkipEmptyParts turns a null aggregate, meaning no items, into an
    // empty list.
    const QStringList itens =
        RetornaValor(QStringLiteral("select string_agg(concat_ws(chr(31), serviproservcod, serviqtde, servivltotal, "
                                    "coalesce(serviobs, ''), coalesce(serviprestcod, 0), coalesce(trim(servicnae), ''), "
                                    "coalesce(servicoditemlistaserv, ''), coalesce(trim(servicodtribmun), ''), "
                                    "coalesce(to_char(servdtlanc, 'YYYY-MM-DD'), ''), coalesce(serviarea, 0)), chr(30) "
                                    "order by serviproservcod) from servi where serviservcod = :0"),
                     codigo)
            .toString()
            .split(QChar(30), Qt::SkipEmptyParts);
    for (const QString &linha : itens) {
        // value(i) on a short row gives an empty string, which reads as 0 for codes and as an
        // invalid date for dates.
        const QStringList f = linha.split(QChar(31));
        ItemNotaServico i;
        i.servico = f.value(0).toInt();
        i.quantidade = kv::Decimal::fromString(f.value(1));
        i.valor = kv::Decimal::fromString(f.value(2));
        i.observacao = f.value(3);
        i.prestador = f.value(4).toInt();
        i.cnae = f.value(5);
        i.itemLista = f.value(6);
        i.tributacaoMunicipal = f.value(7);
        // Dates travel as YYYY-MM-DD text and are read back as ISO; an empty date becomes an
        // invalid QDate, which Data stores as NULL on the next save.
        i.data = QDate::fromString(f.value(8), Qt::ISODate);
        i.area = kv::Decimal::fromString(f.value(9));
        n.itens << i;
    }
    // Instalments use the same scheme, ordered by instalment number, with a missing charge type
    // read as 0.
    const QStringList parcelas =
        RetornaValor(QStringLiteral("select string_agg(concat_ws(chr(31), servplpgparc, coalesce(servplpgtccod, 0), "
                                    "servplpgv, to_char(servplpgdtvenc, 'YYYY-MM-DD')), chr(30) order by servplpgparc) "
                                    "from servplpg where servplpgpvcod = :0"),
                     codigo)
            .toString()
            .split(QChar(30), Qt::SkipEmptyParts);
    for (const QString &linha : parcelas) {
        const QStringList f = linha.split(QChar(31));
        n.parcelas << ParcelaNotaServico{f.value(0).toInt(), f.value(1).toInt(), kv::Decimal::fromString(f.value(2)),
                                         QDate::fromString(f.value(3), Qt::ISODate)};
    }
    // The linked goods invoices come as a comma-separated list in code order; none gives an empty
    // list.
    const QStringList notas =
        RetornaValor(QStringLiteral("select string_agg(nfcod::text, ',' order by nfcod) from nf where nfservcod = :0"),
                     codigo)
            .toString()
            .split(u',', Qt::SkipEmptyParts);
    for (const QString &nf : notas)
        n.notas << nf.toInt();
    // nota is replaced only after everything has been read.
    nota = n;
    return true;
}

} // namespace kv
