/*
 * Backs the retail cash desk. NotasVarejoAbertas lists a company's invoices that have open
 * instalments and an item whose pv row has pvca 'BL'. ParcelasVarejo loads those instalments, and
 * PropoePagamentos turns each one into an editable payment that points back at it by index.
 * ValidarValoresVarejo and ValidarPagamentosVarejo check the totals and each payment before
 * GravarRecebimentoVarejo writes anything. The save runs in one TControleTransacao transaction: it
 * locks every instalment, inserts one doc row per payment with its history and, where the type
 * asks, a cash movement, then links the instalments and marks them 'E'.
 */
#include "finance/receivables/CaixaVarejo.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <tuple>

namespace kv {

namespace {

// Reads the named column of the dataset's current row as a QVariant, converting the ASCII name
// with fromLatin1.
QVariant campoVarejo(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome))->Value();
}

// An empty optional becomes a null QVariant, so the bound column gets no value rather than 0.
QVariant opcionalVarejo(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// The collection type's switches that decide how a document is born.
struct TipoCobranca {
    QString documento; // tctdoc
    // Each flag is true only when its column reads exactly "S" after trimming. An unknown code
    // leaves all three flags false and documento empty.
    bool baixa = false, cancela = false, lancaCaixa = false;
};

// Looks up the collection type in tc. When no row matches, the default TipoCobranca is returned,
// so callers treat an unknown code as a type that neither settles, cancels nor posts to cash.
TipoCobranca tipoCobrancaVarejo(int codigo)
{
    const auto q = AbreConsulta(QStringLiteral("select tccod,tcbaidoc,tccancdoc,tclancx,tctdoc from tc where tccod=:0"),
                                codigo);
    TipoCobranca t;
    if (q->IsEmpty())
        return t;
    // Any other value, including null, lowercase or "N", counts as false.
    const auto sim = [&q](const char *c) { return campoVarejo(q.get(), c).toString().trimmed() == QLatin1String("S"); };
    t.documento = campoVarejo(q.get(), "tctdoc").toString().trimmed();
    t.baixa = sim("tcbaidoc");
    t.cancela = sim("tccancdoc");
    t.lancaCaixa = sim("tclancx");
    return t;
}

// Only its address is used. The begin, confirm and undo calls in GravarRecebimentoVarejo all
// receive it, which ties the three calls to the same transaction.
const char kTransacaoVarejo = 0;

} // namespace

// The result is distinct because the joins repeat an invoice once per open instalment and per
// matching item. The ordering by number, series and partner keeps the list stable between calls.
std::vector<NotaVarejo> NotasVarejoAbertas(int empresa)
{
    const auto q = AbreConsulta(
        QStringLiteral("select distinct nfnum, nfserie, nfparcod, nfempparcod from cpr join cprpg on cprpgsta='A' and "
                       "cprpgcprcod=cprcod and cprempparcod=:0 and cprpgcprempparcod=cprempparcod join nf on "
                       "nfnum=cprdocnum and nfserie=cprdocserie and nfparcod=cprparcod and nfempparcod=cprempparcod "
                       "join nfi on nfinfnum=nfnum and nfinfserie=nfserie and nfinfparcod=nfparcod and "
                       "nfinfempparcod=nfempparcod join pv on nfippcod = pvcod and nfinfempparcod=pvempparcod and "
                       "(pvca ='BL') order by nfnum, nfserie, nfparcod"),
        empresa);
    std::vector<NotaVarejo> notas;
    // The braces fill NotaVarejo in declaration order: empresa, numero, serie, parceiro.
    for (; !q->Eof(); q->Next())
        notas.push_back({campoVarejo(q.get(), "nfempparcod").toInt(), campoVarejo(q.get(), "nfnum").toInt(),
                         campoVarejo(q.get(), "nfserie").toString(), campoVarejo(q.get(), "nfparcod").toInt()});
    return notas;
}

// Runs one query per invoice and concatenates the open instalments, then reorders the whole set.
// An empty invoice list returns an empty vector without querying.
std::vector<ParcelaVarejo> ParcelasVarejo(const std::vector<NotaVarejo> &notas)
{
    std::vector<ParcelaVarejo> parcelas;
    for (const NotaVarejo &n : notas) {
        // Each invoice by its key columns, each bound on its own.
        const auto q = AbreConsulta(
            QStringLiteral("select cprdemi, cprtipo, cprdocnum, cprdevparcod, cprrcaparcod, cprpgcprempparcod, "
                           "cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cpr_conta_id, cpr_cart_codigo, cpr_notafiscal, "
                           "cprpgtccod, cprpg_d_competencia, cprpg_arq_remessa, cprpgnn from cpr join cprpg on "
                           "cprpgsta='A' and cprpgcprcod=cprcod and cprpgcprempparcod=cprempparcod where cprdocnum = :0 "
                           "and cprdocserie = :1 and cprparcod = :2 and cprempparcod = :3"),
            QVariantList{n.numero, n.serie, n.parceiro, n.empresa});
        for (; !q->Eof(); q->Next()) {
            ParcelaVarejo p;
            // Each instalment keeps a copy of its invoice key, which BloquearParcelasVarejo quotes
            // in its refusal message.
            p.nota = n;
            p.empresa = campoVarejo(q.get(), "cprpgcprempparcod").toInt();
            p.titulo = campoVarejo(q.get(), "cprpgcprcod").toInt();
            p.parcela = campoVarejo(q.get(), "cprpgcod").toInt();
            // Only the date part of the due timestamp is kept. That date drives both the sort
            // below and the proposed payments.
            p.vencimento = q->FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime().date();
            p.valor = q->FieldByName(QStringLiteral("cprpgv"))->AsDecimal();
            p.cobranca = campoVarejo(q.get(), "cprpgtccod");
            p.emissao = campoVarejo(q.get(), "cprdemi");
            p.tipo = campoVarejo(q.get(), "cprtipo");
            p.numeroDocumento = campoVarejo(q.get(), "cprdocnum");
            p.devedor = campoVarejo(q.get(), "cprdevparcod");
            p.rca = campoVarejo(q.get(), "cprrcaparcod");
            p.conta = campoVarejo(q.get(), "cpr_conta_id");
            p.carteira = campoVarejo(q.get(), "cpr_cart_codigo");
            p.notaFiscal = campoVarejo(q.get(), "cpr_notafiscal");
            p.arquivoRemessa = campoVarejo(q.get(), "cprpg_arq_remessa");
            p.competencia = campoVarejo(q.get(), "cprpg_d_competencia");
            p.nossoNumero = campoVarejo(q.get(), "cprpgnn");
            parcelas.push_back(p);
        }
    }
    // Due date comes first, and title and instalment only break ties: an instalment of title 9 due
    // on 5 March sorts before one of title 7 due on 10 March. The resulting positions are what
    // PagamentoVarejo::origem indexes, so this vector must reach GravarRecebimentoVarejo in this
    // order.
    std::stable_sort(parcelas.begin(), parcelas.end(), [](const ParcelaVarejo &a, const ParcelaVarejo &b) {
        return std::tie(a.vencimento, a.titulo, a.parcela) < std::tie(b.vencimento, b.titulo, b.parcela);
    });
    return parcelas;
}

// Makes one payment per instalment, in the same order, with origem set to the instalment's index.
// The save later reads the title's columns from that index.
std::vector<PagamentoVarejo> PropoePagamentos(const std::vector<ParcelaVarejo> &parcelas)
{
    std::vector<PagamentoVarejo> pagamentos;
    for (int i = 0; i < int(parcelas.size()); ++i) {
        const ParcelaVarejo &p = parcelas[i];
        PagamentoVarejo pg;
        pg.origem = i;
        pg.vencimento = p.vencimento;
        // A null collection type or account leaves the optional empty, which
        // ValidarPagamentosVarejo then reports as missing.
        if (!p.cobranca.isNull())
            pg.cobranca = p.cobranca.toInt();
        pg.valor = p.valor;
        pg.documento = p.numeroDocumento.toString();
        if (!p.conta.isNull())
            pg.conta = p.conta.toInt();
        pagamentos.push_back(pg);
    }
    return pagamentos;
}

// Adds the values in list order; an empty list returns the default-constructed Decimal unchanged.
Decimal SomaPagamentos(const std::vector<PagamentoVarejo> &pagamentos)
{
    Decimal soma;
    for (const PagamentoVarejo &p : pagamentos)
        soma = soma + p.valor;
    return soma;
}

QStringList ValidarValoresVarejo(const TotaisVarejo &t)
{
    QStringList avisos;
    const Decimal diferenca = t.Diferenca();
    if (diferenca > Decimal(0))
        avisos << QStringLiteral("O valor lançado está INFERIOR ao valor da compra .");
    else if (diferenca < Decimal(0))
        avisos << QStringLiteral("O valor lançado está SUPERIOR ao valor da compra .");
    // The discount check does not depend on the difference, so both warnings can come back
    // together, the difference warning first.
    if (t.desconto < Decimal(0))
        avisos << QStringLiteral("O Desconto não pode ser negativo.");
    else if (t.desconto > kDescontoMaximoVarejo)
        avisos << QStringLiteral("O Desconto não pode ser maior que R$ 0,99");
    return avisos;
}

// Stops at the first failing payment. The checks run in this order: due date, collection type,
// document number for CH/DP/NP types, then account. The index returned is the payment's position
// in the vector.
std::optional<std::pair<int, QString>> ValidarPagamentosVarejo(const std::vector<PagamentoVarejo> &pagamentos)
{
    // Caches collection types, so a type repeated across payments is read from tc once per call.
    std::map<int, TipoCobranca> tipos;
    for (int i = 0; i < int(pagamentos.size()); ++i) {
        const PagamentoVarejo &p = pagamentos[i];
        if (!p.vencimento.isValid())
            return std::make_pair(i, QStringLiteral("Informe a data de vencimento"));
        // A zero or negative code counts as missing, the same as an empty optional.
        if (!p.cobranca || *p.cobranca <= 0)
            return std::make_pair(i, QStringLiteral("Informe o Tipo de Cobrança"));
        if (!tipos.count(*p.cobranca))
            tipos[*p.cobranca] = tipoCobrancaVarejo(*p.cobranca);
        const QString tipo = tipos[*p.cobranca].documento;
        // Only these three document kinds need a non-blank number. An unknown type has an empty
        // documento, so it skips this check.
        if ((tipo == QLatin1String("CH") || tipo == QLatin1String("DP") || tipo == QLatin1String("NP"))
            && p.documento.trimmed().isEmpty())
            return std::make_pair(i, QStringLiteral("Informe o Documento"));
        if (!p.conta || *p.conta <= 0)
            return std::make_pair(i, QStringLiteral("Informe a Conta"));
    }
    return std::nullopt;
}

namespace {

// The instalments of the receipt locked in a fixed order (company, title,
// instalment), so that two desks wait for each other; the first one that is
// no longer open refuses the receipt, naming its invoice.
void BloquearParcelasVarejo(const std::vector<ParcelaVarejo> &parcelas)
{
    // Sorting pointers leaves the caller's due-date order untouched while the locks are taken in
    // company, title, instalment order.
    std::vector<const ParcelaVarejo *> ordem;
    for (const ParcelaVarejo &p : parcelas)
        ordem.push_back(&p);
    std::sort(ordem.begin(), ordem.end(), [](const ParcelaVarejo *a, const ParcelaVarejo *b) {
        return std::tie(a->empresa, a->titulo, a->parcela) < std::tie(b->empresa, b->titulo, b->parcela);
    });
    // The for update lock holds each row until the caller's transaction ends. A refusal throws
    // mid-loop, and the caller's rollback releases the locks already taken.
    for (const ParcelaVarejo *p : ordem) {
        const QString status =
            RetornaValor(QStringLiteral("select cprpgsta from cprpg where cprpgcprempparcod=:0 and cprpgcprcod=:1 and "
                                        "cprpgcod=:2 for update"),
                         QVariantList{p->empresa, p->titulo, p->parcela})
                .toString()
                .trimmed();
        if (status != QLatin1String("A"))
            throw Exception(QStringLiteral("A nota fiscal ") + QString::number(p->nota.numero) + QLatin1Char('/')
                            + p->nota.serie + QStringLiteral(" não tem mais parcelas em aberto: foi recebida em "
                                                             "outro caixa."));
    }
}

// Adds one docs row per status, all stamped with the same moment. A settled document gets LA then
// BA, a cancelled one LA then EX, and an open one a single LA.
void GravarHistoricoVarejo(int documento, const QString &status, const QDateTime &momento)
{
    const auto historico = [&](const QString &s) {
        ExecutaSQL(QStringLiteral("insert into docs values (:0,:1,:2,:3,:4)"),
                   QVariantList{CodigoEmpresa, documento, s, momento, CodigoUsuario});
    };
    // A document born settled or cancelled was open first.
    if (status == QLatin1String("BA") || status == QLatin1String("EX"))
        historico(QStringLiteral("LA"));
    historico(status);
}

// Posts one cash movement for a payment. It takes a new code from seq_cxmv and the type whose
// sigla is 'EF', then inserts cxmv with status 'B', dated at the register's opening. It adds the
// cxmvs status row and stores the movement code on the document.
void LancarMovimentoVarejo(int caixa, int documento, const PagamentoVarejo &p, const ParcelaVarejo &ultima,
                     const QDateTime &abertura, const QDateTime &pagamento)
{
    const int movimento = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
    const QVariant tipo = RetornaValor(QStringLiteral("Select tcxmvcod from tcxmv where tcxmvsigla = 'EF'"));
    // Every movement of one receipt takes the account of the last
    // instalment's title.
    const QVariant conta =
        RetornaValor(QStringLiteral("select cpr_conta_id from cpr where cprempparcod=:0 and cprcod=:1 limit 1"),
                     QVariantList{ultima.empresa, ultima.titulo});
    ExecutaSQL(QStringLiteral("Insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,cxmvcxcod,"
                              "cxmvdlanc,cxmvv,cxmvfunparcod,cxmvdsis,cxmvsta,cxmv_conta_id,cxmvdoccod,cxmv_d_conc) "
                              "Values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,:13)"),
               QVariantList{CodigoEmpresa, movimento, tipo, p.documento, QStringLiteral("C"), caixa, abertura,
                            p.valor.toString(4), CodigoUsuario, abertura, QStringLiteral("B"), conta, documento,
                            pagamento});
    // Both ends of the cxmvs row use the client's current time, unlike cxmv, whose dates come from
    // abertura and pagamento.
    const QDateTime agora = QDateTime::currentDateTime();
    ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,cxmvsdhf,"
                              "cxmvsobs,cxmvsparcod) values (:0,:1,:2,:3,:4,:5,:6)"),
               QVariantList{CodigoEmpresa, movimento, QStringLiteral("B"), agora, agora,
                            QStringLiteral("Movimento referente a Efetivacao de Titulo."), CodigoUsuario});
    // The doc row already exists, because GravarRecebimentoVarejo calls this only after inserting
    // it.
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod =:0  where doccod =:1"), QVariantList{movimento, documento});
}

} // namespace

std::vector<int> GravarRecebimentoVarejo(int caixa, const std::vector<ParcelaVarejo> &parcelas,
                                         const std::vector<PagamentoVarejo> &pagamentos, const QDateTime &abertura)
{
    std::vector<int> codigos;
    // An empty list returns no codes without opening a transaction.
    if (pagamentos.empty() || parcelas.empty())
        return codigos;
    TControleTransacao::IniciarTransacao(&kTransacaoVarejo);
    try {
        // Locks are taken before any write, so a receipt that another desk already took throws
        // here and the rollback leaves nothing written.
        BloquearParcelasVarejo(parcelas);
        // This one server timestamp is used for every document, history row and payment date of
        // the receipt.
        const QDateTime agora = DataHoraServidor();
        const QVariant funcionario = FuncionarioUsuario();
        for (const PagamentoVarejo &p : pagamentos) {
            // at() throws when origem is outside the instalments, which rolls the whole save back.
            const ParcelaVarejo &o = parcelas.at(p.origem);
            // A missing collection type is looked up as code 0. An unmatched code gives all flags
            // false, so the document is born 'LA'.
            const TipoCobranca tipo = tipoCobrancaVarejo(p.cobranca.value_or(0));
            const int doc = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
            QString status = QStringLiteral("LA");
            QVariant pagamento;
            // Cancel takes precedence over settle: a type with both flags gives 'EX' with no
            // payment date. Only 'BA' sets docdpag and docdbai to agora.
            if (tipo.cancela) {
                status = QStringLiteral("EX");
            } else if (tipo.baixa) {
                status = QStringLiteral("BA");
                pagamento = agora;
            }
            // The issue date fills both docdlan and docdemi, the payment's due date fills both
            // docdvenc and docdvenco, and the four literal zeros fill the discount and interest
            // columns.
            ExecutaSQL(
                QStringLiteral(
                    "insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdemi, "
                    "docdvenc, docdvenco, docv, doctccod, docnum, docbancod, docag, doccc, docdesc, docjuros, "
                    "docdescb, docjurosb, docdpag, docdbai, docdevparcod, docrcaparcod, doc_conta_id, "
                    "doc_cart_codigo, doc_notafiscal, doc_arq_remessa, doc_d_competencia, docnn, doc_cx_ef) values (:0, :1, :2, "
                    ":3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15, 0, 0, 0, 0, :16, :17, :18, :19, :20, "
                    ":21, :22, :23, :24, :25, :26)"),
                QVariantList{o.empresa, doc, o.tipo, status, agora, funcionario, o.emissao, o.emissao, p.vencimento,
                             p.vencimento, p.valor.toString(4), opcionalVarejo(p.cobranca), p.documento,
                             opcionalVarejo(p.banco), p.agencia, p.contaCorrente, pagamento, pagamento, o.devedor,
                             o.rca, opcionalVarejo(p.conta), o.carteira, o.notaFiscal, o.arquivoRemessa, o.competencia, o.nossoNumero,
                             // The register a settled document was received on, for the summary.
                             status == QLatin1String("BA") ? QVariant(caixa) : QVariant()});
            // A movement is posted only for a settled document whose type posts to cash. It always
            // uses the account of the last instalment in due-date order.
            if (tipo.baixa && !tipo.cancela && tipo.lancaCaixa)
                LancarMovimentoVarejo(caixa, doc, p, parcelas.back(), abertura, agora);
            GravarHistoricoVarejo(doc, status, agora);
            codigos.push_back(doc);
        }
        // Every instalment paid is linked to every document of the receipt.
        for (const ParcelaVarejo &pa : parcelas) {
            // Every pair is linked: 2 instalments and 3 payments write 6 cde rows.
            for (const int doc : codigos)
                ExecutaSQL(QStringLiteral("insert into cde values (:0,:1,:2,:3)"),
                           QVariantList{pa.empresa, pa.titulo, pa.parcela, doc});
            // Once saved, each instalment leaves status 'A', so NotasVarejoAbertas and
            // ParcelasVarejo no longer return it.
            ExecutaSQL(QStringLiteral("update cprpg set cprpgsta='E' where cprpgcprempparcod=:0 and cprpgcprcod=:1 "
                                      "and cprpgcod=:2"),
                       QVariantList{pa.empresa, pa.titulo, pa.parcela});
        }
        TControleTransacao::ConfirmarTransacao(&kTransacaoVarejo);
    } catch (...) {
        // Any exception undoes the transaction, including the refusal from BloquearParcelasVarejo,
        // and is then rethrown unchanged.
        TControleTransacao::DesfazerTransacao(&kTransacaoVarejo);
        throw;
    }
    return codigos;
}

} // namespace kv
