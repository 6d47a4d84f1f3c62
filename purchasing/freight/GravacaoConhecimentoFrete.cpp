/*
 * Saves and deletes freight bills, each inside one transaction. For a stored bill,
 * GravaConhecimentoFrete locks the bill's row, then takes the company's advisory lock and repeats
 * the form's checks. It undoes the bill's earlier freight apportionment, lets the caller write the
 * bill, rebuilds its payable title when needed and links the invoices. When the operation computes
 * cost, it also spreads the bill's total over the invoice items and stores their costs again.
 * ExcluiConhecimentoFrete takes the same locks, undoes the apportionment, removes the bill, marks
 * its launched documents excluded and cancels its titles. Titles are always found by company,
 * number, series, carrier and the 'CT' model, and any failure rolls everything back and rethrows.
 */
#include "purchasing/freight/GravacaoConhecimentoFrete.h"

#include "core/GanchosReceber.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TPoliticaCusto.h"
#include "finance/payables/TitulosPagar.h"
#include "finance/receivables/TDMCPR.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/PagarEntrada.h"

#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace gravacaoconhecimento {

using kv::Decimal;
using kv::Rounding;

// The class of the company-keyed advisory lock that serialises the saves
// of freight bills (its second key is the company).
constexpr int kTravaConhecimento = 21130;

// Written as the observation of each payable document that GeraFinanceiro launches for the bill's
// instalments.
const char *const kObservacaoDocumento = "Referente a Conhecimento de Transporte.";

// The documents of every title of a bill's identity, its parameters from
// `p` on: company, number, series, carrier. Found through the titles, never
// by the number alone: a bill of another series or kind shares it.
QString documentosDoTitulo(int p)
{
    // Placeholders are numbered from p so the subquery can follow the caller's own. With p = 1 it
    // binds :1 to :4, leaving :0 for the outer doc company. With p = 2 it binds :2 to :5, after
    // the user and the company. The cde join maps the instalments of 'CT' titles to their document
    // codes.
    return QStringLiteral("select cdedoccod from cde join cpr on cprcod = cdecprpgcprcod and cprempparcod = "
                          "cdecprpgcprempparcod where cprempparcod = :%1 and cprdocnum = :%2 and cprdocserie = :%3 "
                          "and cprparcod = :%4 and cprmodg = 'CT'")
        .arg(p)
        .arg(p + 1)
        .arg(p + 2)
        .arg(p + 3);
}

int inteiro(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

Decimal decimal(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

// Six decimals, ties to even: the precision of the unit freight that RateiaFrete writes to est.
Decimal seis(const Decimal &v)
{
    return v.round(6, Rounding::HalfEven);
}

// Zero or negative ids read from the operation become no value, so the title and documents carry
// none.
std::optional<int> positivo(int v)
{
    return v > 0 ? std::optional<int>(v) : std::nullopt;
}

// The invoices' rows locked in key order, then checked: each still on no
// other bill.
void travaNotas(const kv::DadosConhecimentoFrete &d)
{
    // No invoices means nothing to lock, and the in list below would be empty.
    if (d.notas.isEmpty())
        return;
    QStringList marcas;
    QVariantList valores;
    // One numbered placeholder per invoice (:0, :1, ...), bound to the ids in the same order.
    for (const int nota : d.notas) {
        marcas << QStringLiteral(":%1").arg(valores.size());
        valores << nota;
    }
    // for update holds the rows until the transaction ends. Ordering by nfcod makes every save
    // take overlapping invoices in the same order.
    const auto notas = AbreConsulta(QStringLiteral("select nfcod, nfnum, nfserie, nfconhecfretecod from nf where "
                                                   "nfcod in (%1) order by nfcod for update")
                                        .arg(marcas.join(QLatin1Char(','))),
                                    valores);
    for (; !notas->Eof(); notas->Next()) {
        const TField *vinculo = notas->FieldByName(QStringLiteral("nfconhecfretecod"));
        // A null or zero link counts as free. The bill's own id is accepted, so an edited bill
        // keeps its invoices.
        if (!vinculo->IsNull() && vinculo->AsInteger() > 0 && vinculo->AsInteger() != d.id)
            throw Exception(QStringLiteral("A nota %1 série %2 já está vinculada a outro Conhecimento de Frete.")
                                .arg(inteiro(*notas, "nfnum"))
                                .arg(notas->FieldByName(QStringLiteral("nfserie"))->AsString().trimmed()));
    }
}

// A stored bill saved again under the number, series, carrier and company
// it had.
bool mesmaIdentidade(const kv::DadosConhecimentoFrete &d)
{
    // A new bill never has the same identity, so refazTitulo is always true for it.
    return !d.novo && d.numero == d.numeroAnterior && d.serie == d.serieAnterior &&
           d.fornecedor == d.fornecedorAnterior && d.empresa == d.empresaAnterior;
}

// A bill whose identity or instalments changed gets a new title, the old
// one cancelled; otherwise its title stays.
bool refazTitulo(const kv::DadosConhecimentoFrete &d)
{
    return !mesmaIdentidade(d) || d.parcelasAlteradas;
}

// The checks of the form again, now that no other save of the company can
// run between them and the writes.
void confereDeNovo(const kv::DadosConhecimentoFrete &d)
{
    // Transaction-scoped advisory lock on (kTravaConhecimento, company). It is held until commit
    // or rollback, so the checks below cannot interleave with another save of the same company.
    kv::TravaConhecimentos(d.empresa);
    // A title the screen saw open may have been settled since: cancelling it
    // would reverse the payment.
    if (!d.novo && refazTitulo(d))
        kv::ConfereFinanceiroEmAberto(d.empresaAnterior, d.numeroAnterior, d.serieAnterior, d.fornecedorAnterior,
                                      kv::MensagemGravacaoFinanceiroBaixado);
    // Duplicates are checked only for a new bill. Passing its id leaves its own row out.
    if (d.novo) {
        if (kv::ExisteConhecimento(d.numero, d.serie, d.fornecedor, d.empresa, d.id))
            throw Exception(kv::MensagemConhecimentoExistente(false, d.numero, d.serie, d.fornecedor));
        // The key is checked only for models 57 and 67, and only when one was given.
        if ((d.modelo == QLatin1String("57") || d.modelo == QLatin1String("67")) && !d.chave.isEmpty() &&
            kv::ExisteChaveConhecimento(d.chave, d.empresa, d.id))
            throw Exception(kv::MensagemConhecimentoExistente(true, d.numero, d.serie, d.fornecedor));
    }
    travaNotas(d);
}

// The item's purchase and accounting costs as its stored values give them.
void gravaCustos(int nota, int produto, int embalagem)
{
    // Two passes of the same calculation: 'C' for the purchase cost, 'R' for the real cost. The
    // update binds the real cost at :0 and the purchase cost at :1.
    const QVariant compra = CalculaCustoItemEntrada(nullptr, nullptr, nota, produto, QLatin1Char('C'), 0);
    const QVariant real = CalculaCustoItemEntrada(nullptr, nullptr, nota, produto, QLatin1Char('R'), 0);
    ExecutaSQL(QStringLiteral("update nfi set nficustoreal = :0, nficustocompra = :1 where nfinfcod = :2 and "
                              "nfiprocod = :3 and nfiuvecod = :4"),
               QVariantList{real, compra, nota, produto, embalagem});
}

// Whether the stored bill's operation put its freight into the items'
// costs.
bool operacaoCalculaCusto(int operacao)
{
    // Only an exact 'S', after trimming, counts as computing cost.
    return RetornaValor(QStringLiteral("select opnfcv from opnf where opnfcod = :0"), operacao).toString().trimmed() ==
           QLatin1String("S");
}

// The instalments applied by key: the ones removed on screen deleted, the
// others written.
void gravaParcelas(const kv::DadosConhecimentoFrete &d)
{
    // valores starts with the bill id at :0, so instalment numbers take :1 onward. With no
    // instalments, the first branch deletes them all.
    QStringList marcas;
    QVariantList valores{d.id};
    for (const kv::ParcelaConhecimento &p : d.parcelas) {
        marcas << QStringLiteral(":%1").arg(valores.size());
        valores << p.numero;
    }
    ExecutaSQL(marcas.isEmpty() ? QStringLiteral("delete from cfpg where cfpg_cfrete_id = :0")
                                : QStringLiteral("delete from cfpg where cfpg_cfrete_id = :0 and cfpgcod not in (%1)")
                                      .arg(marcas.join(QLatin1Char(','))),
               valores);
    // Upsert on (bill, instalment number): a kept instalment is updated in place and a new one is
    // inserted.
    for (const kv::ParcelaConhecimento &p : d.parcelas)
        ExecutaSQL(QStringLiteral("insert into cfpg (cfpg_cfrete_id, cfpgcod, cfpgv, cfpgdvenc, cfpgtccod) values "
                                  "(:0, :1, :2, :3, :4) on conflict (cfpg_cfrete_id, cfpgcod) do update set "
                                  "cfpgv = excluded.cfpgv, cfpgdvenc = excluded.cfpgdvenc, cfpgtccod = "
                                  "excluded.cfpgtccod"),
                   QVariantList{d.id, p.numero, p.valor.toVariant(), p.vencimento, p.cobranca});
}

} // namespace gravacaoconhecimento

namespace kv {

QString MensagemConhecimentoExistente(bool comChave, int numero, const QString &serie, int fornecedor)
{
    // Only the first line differs between the key and identity cases. Each line ends with CR LF.
    return (comChave ? QStringLiteral("Já existe um Conhecimento de Frete com a chave informada: \r\nConhecimento: ")
                     : QStringLiteral("Já existe um Conhecimento de Frete com: \r\nConhecimento: ")) +
           QString::number(numero) + QStringLiteral("\r\n") + QStringLiteral("       Série: ") + serie +
           QStringLiteral("\r\n") + QStringLiteral("  Fornecedor: ") + QString::number(fornecedor) +
           QStringLiteral("\r\n");
}

bool ExisteConhecimento(int numero, const QString &serie, int fornecedor, int empresa, int id)
{
    // cfrete_id <> :4 leaves the bill itself out, so saving it again does not find itself.
    return ExisteRegistro(QStringLiteral("select cfrete_id from cfrete where cfrete_conhecimento =:0 and "
                                         "cfrete_serie =:1 and cfrete_fornecedor_cod =:2 and cfrete_empparcod =:3 "
                                         "and cfrete_id <> :4"),
                          QVariantList{numero, serie, fornecedor, empresa, id});
}

void TravaConhecimentos(int empresa)
{
    // pg_advisory_xact_lock waits until it is granted and is released when the transaction ends,
    // so no unlock is issued.
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(:0, :1)"),
               QVariantList{gravacaoconhecimento::kTravaConhecimento, empresa});
}

bool ExisteChaveConhecimento(const QString &chave, int empresa, int id)
{
    return ExisteRegistro(QStringLiteral("select cfrete_chave from cfrete where cfrete_chave =:0 and "
                                         "cfrete_empparcod =:1 and cfrete_id <> :2"),
                          QVariantList{chave, empresa, id});
}

bool FinanceiroEmAberto(int empresa, int numero, const QString &serie, int fornecedor)
{
    // True when no document of the identity's 'CT' titles has a settled status. An identity with
    // no documents counts as open.
    return !ExisteRegistro(QStringLiteral("select doccod from doc where docempparcod = :0 and doccod in (") +
                               gravacaoconhecimento::documentosDoTitulo(1) + QStringLiteral(") and docsta in ") +
                               StatusDocumentoBaixado(),
                           QVariantList{empresa, empresa, numero, serie, fornecedor});
}

void ConfereFinanceiroEmAberto(int empresa, int numero, const QString &serie, int fornecedor, const char *mensagem)
{
    // The documents are locked first and only then checked. Their status then cannot change
    // between this check and the writes later in the same transaction.
    AbreConsulta(QStringLiteral("select doccod from doc where docempparcod = :0 and doccod in (") +
                     gravacaoconhecimento::documentosDoTitulo(1) + QStringLiteral(") order by doccod for update"),
                 QVariantList{empresa, empresa, numero, serie, fornecedor});
    if (!FinanceiroEmAberto(empresa, numero, serie, fornecedor))
        throw Exception(QString::fromUtf8(mensagem));
}

void DesfazRateio(int id, int empresa)
{
    using namespace gravacaoconhecimento;
    struct Item {
        int nota, produto, embalagem;
    };
    std::vector<Item> itens;
    // Items are collected while the invoices are still linked, because the last statement clears
    // the nfconhecfretecod this query filters on.
    for (const auto q = AbreConsulta(QStringLiteral("select nfinfcod,nfnum,nfserie,nfparcod,nfempparcod,nfiprocod,"
                                                    "nfiuvecod from nf join nfi on nfinfcod = nfcod where "
                                                    "nfconhecfretecod = :0 and nfempparcod = :1 order by nfnum, "
                                                    "nfserie, nfiprocod"),
                                     QVariantList{id, empresa});
         !q->Eof(); q->Next())
        itens.push_back({inteiro(*q, "nfinfcod"), inteiro(*q, "nfiprocod"), inteiro(*q, "nfiuvecod")});
    for (const Item &i : itens) {
        // Last-entry freight is zeroed per product and company, not per item.
        ExecutaSQL(QStringLiteral("update est set estvlfreteultentr = 0 where estprocod =:0 and estempparcod =:1 "),
                   QVariantList{i.produto, empresa});
        ExecutaSQL(QStringLiteral("update nfi set nfivlfreteconhecfrete = 0 where nfinfcod = :0 and nfiprocod = :1 "
                                  "and nfiuvecod = :2"),
                   QVariantList{i.nota, i.produto, i.embalagem});
    }
    // The costs the apportionment stored held this bill's freight: stored
    // again without it, so that no cost keeps a freight that is gone.
    const int operacao =
        RetornaValor(QStringLiteral("select cfrete_opnfcod from cfrete where cfrete_id = :0"), id).toInt();
    // The operation is read from the stored bill. GravaConhecimentoFrete calls this before the
    // caller rewrites the row, so this is the operation that did the apportionment.
    if (operacaoCalculaCusto(operacao))
        for (const Item &i : itens)
            gravaCustos(i.nota, i.produto, i.embalagem);
    // The invoices are freed last, after their items were found through the link.
    ExecutaSQL(QStringLiteral("update nf set nfconhecfretecod = Null where nfconhecfretecod = :0 and nfempparcod =:1"),
               QVariantList{id, empresa});
}

void CancelaTituloAnterior(int numero, const QString &serie, int fornecedor, int empresa)
{
    // Every earlier title of the identity that still has a live instalment:
    // after one rebuild the first title found is the one already cancelled.
    // Only the freight bills' own titles: the carrier's goods invoice of the
    // same number and series is a payable of its own.
    std::vector<int> titulos;
    // All titles are gathered in ascending code before any is cancelled.
    for (const auto q = AbreConsulta(QStringLiteral("select cprcod from cpr where cprdocnum =:0 and cprdocserie  =:1 "
                                                    "and cprparcod =:2 and cprempparcod =:3 and cprmodg = 'CT' and "
                                                    "exists (select 1 "
                                                    "from cprpg where cprpgcprcod = cprcod and cprpgcprempparcod = "
                                                    "cprempparcod and cprpgsta <> 'X') order by cprcod"),
                                     QVariantList{numero, serie, fornecedor, empresa});
         !q->Eof(); q->Next())
        titulos.push_back(q->FieldByName(QStringLiteral("cprcod"))->AsInteger());
    for (const int titulo : titulos) {
        // A non-positive code is skipped instead of being opened.
        if (titulo <= 0)
            continue;
        // Each title gets a fresh owner for the data module that cancels it.
        QObject dono;
        auto *modulo = CriaDataModule<TDMCPR>(&dono);
        modulo->Abrir(QVariantList{titulo, empresa});
        modulo->CancelaTitulo();
    }
}

void GeraFinanceiro(const DadosConhecimentoFrete &d)
{
    using namespace gravacaoconhecimento;
    // When the identity and instalments are both unchanged, the title, instalments and documents
    // stay as they are.
    if (!refazTitulo(d))
        return;
    // Instalment rows are written first, whether or not authorization is required.
    gravaParcelas(d);
    // The title of the identity the bill had before, too: left alone it
    // would stay payable beside the new one.
    if (!d.novo && !mesmaIdentidade(d))
        CancelaTituloAnterior(d.numeroAnterior, d.serieAnterior, d.fornecedorAnterior, d.empresaAnterior);
    // This must run before LancaTituloPagar. It cancels every title of the identity that has a
    // live instalment, so run afterwards it would also cancel the new title.
    CancelaTituloAnterior(d.numero, d.serie, d.fornecedor, d.empresa);

    // With authorization required, the title and instalments are written as 'P' and no documents
    // are launched. Otherwise the title is 'A', the instalments 'E', and one document per
    // instalment follows.
    const bool autorizacao = PagarExigeAutorizacao(d.empresa);
    const QDateTime agora = DataHoraServidor();
    // value() out of range yields an invalid QVariant. A list with fewer than two entries
    // therefore gives 0, which positivo turns into no account.
    const auto contas =
        RetornaValor(QStringLiteral("select opnf_conta_id, opnf_cc_id from opnf where opnfcod = :0"), d.operacao)
            .toList();
    const std::optional<int> conta = positivo(contas.value(0).toInt());
    const std::optional<int> centroCusto = positivo(contas.value(1).toInt());
    // The wallet is the one with the lowest code.
    const int carteira =
        RetornaValor(QStringLiteral("select cart_codigo from carteiras order by cart_codigo limit 1 ")).toInt();

    TituloPagar t;
    t.empresa = d.empresa;
    t.codigo = NumeroTituloPagar(d.empresa);
    // Type 'E' gives title kind CPO and any other type gives CRO. ExcluiConhecimentoFrete maps the
    // type the same way to find the documents.
    t.tipo = d.tipo == QLatin1Char('E') ? QStringLiteral("CPO") : QStringLiteral("CRO");
    t.modeloGerador = QStringLiteral("CT");
    t.parceiro = t.credor = d.fornecedor;
    t.documento = d.numero;
    t.serie = d.serie;
    t.notaFiscal = QString::number(d.numero);
    t.emissao = t.lancamento = agora;
    t.natureza = QStringLiteral("A");
    t.carteira = carteira;
    t.conta = conta;
    t.centroCusto = centroCusto;
    t.funcionario = CodigoUsuario;
    // The title's value is the sum of the instalments, so the two match to the cent.
    for (const ParcelaConhecimento &p : d.parcelas)
        t.valor += p.valor;
    t.situacao = autorizacao ? QStringLiteral("P") : QStringLiteral("A");
    LancaTituloPagar(t);

    for (const ParcelaConhecimento &p : d.parcelas) {
        ParcelaPagar parcela;
        parcela.empresa = d.empresa;
        parcela.titulo = t.codigo;
        parcela.numero = p.numero;
        parcela.vencimento = parcela.vencimentoOriginal = p.vencimento;
        // Instalment competence is the due date as a date-time at the start of that day. The
        // document below takes the date itself.
        parcela.competencia = p.vencimento.startOfDay();
        parcela.valor = p.valor;
        parcela.cobranca = p.cobranca;
        parcela.moraDia = Decimal();
        parcela.desconto = Decimal();
        parcela.situacao = autorizacao ? QStringLiteral("P") : QStringLiteral("E");
        parcela.funcionario = CodigoUsuario;
        LancaParcelaPagar(parcela);
    }
    if (autorizacao)
        return;
    for (const ParcelaConhecimento &p : d.parcelas) {
        DocumentoPagar doc;
        doc.empresa = d.empresa;
        doc.titulo = t.codigo;
        doc.parcela = p.numero;
        doc.tipo = t.tipo;
        doc.momento = agora;
        doc.funcionario = CodigoUsuario;
        doc.emissao = t.lancamento;
        doc.vencimento = doc.vencimentoOriginal = p.vencimento;
        doc.competencia = p.vencimento;
        doc.valor = p.valor;
        doc.cobranca = p.cobranca;
        doc.credor = d.fornecedor;
        doc.observacao = QString::fromLatin1(kObservacaoDocumento);
        doc.carteira = carteira;
        doc.numero = doc.notaFiscal = QString::number(d.numero);
        doc.conta = conta;
        doc.centroCusto = centroCusto;
        LancaDocumentoPagar(doc);
    }
}

void VinculaNotas(const DadosConhecimentoFrete &d)
{
    // Each invoice is pointed at the bill. travaNotas has already locked these rows and refused
    // any linked to another bill.
    for (const int nota : d.notas)
        ExecutaSQL(QStringLiteral("update nf set nfconhecfretecod = :0 where nfcod = :1"), QVariantList{d.id, nota});
}

void RateiaFrete(const DadosConhecimentoFrete &d)
{
    using namespace gravacaoconhecimento;
    struct Item {
        int nota, produto, embalagem;
        Decimal valor, quantidade, multiplicador, frete;
    };
    std::vector<Item> itens;
    Decimal total;
    // Items come from every invoice of the bill, each with its value, quantity and packaging
    // multiplier.
    for (const int nota : d.notas)
        for (const auto q = AbreConsulta(QStringLiteral("select * from nfi where nfinfcod = :0"), nota); !q->Eof();
             q->Next()) {
            itens.push_back({nota, inteiro(*q, "nfiprocod"), inteiro(*q, "nfiuvecod"), decimal(*q, "nfivl"),
                             decimal(*q, "nfiqtde"), decimal(*q, "nfiuvemult"), Decimal()});
            total += itens.back().valor;
        }
    // A bill with no items also leaves the total at zero. This check therefore guarantees that
    // itens.front() has an element and that the division never divides by zero.
    if (total.isZero())
        throw Exception(QStringLiteral("As notas do Conhecimento de Frete não têm valor de produtos: o frete não "
                                       "pode ser rateado."));
    // Each item's share of the bill in cents, from its value over the
    // items' total at once; what the roundings leave goes to the item of
    // the largest value (the first of them), so the shares make up the
    // bill to the cent.
    Decimal rateado;
    Item *maior = &itens.front();
    for (Item &i : itens) {
        // Example: a bill of 10.00 over three items of 1.00 gives 3.333..., rounded to 3.33 each,
        // so 9.99 is apportioned. The strict > keeps the first of equal values as maior, so that
        // item takes the 0.01 left and becomes 3.34.
        i.frete = d.total.multiply(i.valor).divide(total, 2, Rounding::HalfEven);
        rateado += i.frete;
        if (i.valor > maior->valor)
            maior = &i;
    }
    maior->frete += d.total - rateado;
    for (const Item &i : itens) {
        ExecutaSQL(QStringLiteral("update nfi set nfivlfreteconhecfrete = :0 where nfinfcod = :1 and nfiprocod = "
                                  ":2 and nfiuvecod = :3"),
                   QVariantList{i.frete.toVariant(), i.nota, i.produto, i.embalagem});
        // Units are quantity times the packaging multiplier. This check runs after the item's
        // freight was written, and the caller's rollback undoes that write.
        const Decimal unidades = i.quantidade * i.multiplicador;
        if (unidades.isZero())
            throw Exception(QStringLiteral("O item do produto %1 da nota de código %2 tem quantidade ou "
                                           "multiplicador zero: o frete não pode ser rateado.")
                                .arg(i.produto)
                                .arg(i.nota));
        // Divided at ten places, then rounded to six. For example, 3.34 over 24 units gives
        // 0.1391666667, stored as 0.139167.
        const Decimal unitario = seis(i.frete.divide(unidades, 10, Rounding::HalfEven));
        // Keyed by the session company and the product only. For a product on several items, the
        // last item written sets the stored value.
        ExecutaSQL(QStringLiteral("update est set estvlfreteultentr =:0 where estprocod =:1 and estempparcod =:2 "),
                   QVariantList{unitario.toVariant(), i.produto, CodigoEmpresa});
        // Costs are recomputed after the item's freight is stored.
        gravaCustos(i.nota, i.produto, i.embalagem);
    }
}

QString RecusaEmpresaConhecimento(int empresaConhecimento)
{
    // An empty result means the change is allowed. Callers test isEmpty.
    if (empresaConhecimento == CodigoEmpresa)
        return {};
    return QStringLiteral("Este Conhecimento de Frete é da empresa %1: ele só pode ser alterado ou excluído nessa "
                          "empresa.")
        .arg(empresaConhecimento);
}

void ConfereEmpresaConhecimento(int id)
{
    // for update locks the bill row for the rest of the transaction. A null result means the row
    // is gone.
    const QVariant empresa =
        RetornaValor(QStringLiteral("select cfrete_empparcod from cfrete where cfrete_id = :0 for update"), id);
    if (empresa.isNull())
        throw Exception(QStringLiteral("Este Conhecimento de Frete não existe mais: outra estação já o excluiu."));
    const QString recusa = RecusaEmpresaConhecimento(empresa.toInt());
    if (!recusa.isEmpty())
        throw Exception(recusa);
}

void GravaConhecimentoFrete(const DadosConhecimentoFrete &d, const std::function<void()> &gravaRegistro)
{
    using namespace gravacaoconhecimento;
    // The address of d is the transaction's owner token, passed again to confirm or undo.
    TControleTransacao::IniciarTransacao(&d);
    try {
        // Only a stored bill has a row to lock and check.
        if (!d.novo)
            ConfereEmpresaConhecimento(d.id);
        confereDeNovo(d);
        // Undone before gravaRegistro writes the new row, because DesfazRateio reads the stored
        // operation and the invoices still linked to the bill.
        if (!d.novo)
            DesfazRateio(d.id, d.empresa);
        // The caller writes the bill row here, inside the transaction and after every check.
        gravaRegistro();
        GeraFinanceiro(d);
        VinculaNotas(d);
        // The operation tested here is the new one from d, while DesfazRateio tested the stored
        // one.
        if (operacaoCalculaCusto(d.operacao))
            RateiaFrete(d);
        TControleTransacao::ConfirmarTransacao(&d);
    } catch (...) {
        // Any exception rolls everything back, including the row gravaRegistro wrote, and is
        // rethrown to the caller.
        TControleTransacao::DesfazerTransacao(&d);
        throw;
    }
}

void ExcluiConhecimentoFrete(int id, int empresa, int numero, const QString &serie, int fornecedor, QChar tipo)
{
    // A local int's address serves as the owner token here.
    const int dono = id;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        ConfereEmpresaConhecimento(id);
        TravaConhecimentos(empresa);
        // The screen's look at the title is older than this transaction.
        ConfereFinanceiroEmAberto(empresa, numero, serie, fornecedor, MensagemExclusaoFinanceiroBaixado);
        // The undo reads the stored operation: before the row goes.
        DesfazRateio(id, empresa);
        // The bill and its instalments go first. Its documents are still found afterwards through
        // the titles, which remain.
        ExecutaSQL(QStringLiteral("delete from cfrete where cfrete_id = :0"), id);
        ExecutaSQL(QStringLiteral("delete from cfpg where cfpg_cfrete_id = :0"), id);
        // Only the launched documents of this bill's own titles, of its
        // title kind.
        const QString tipoTitulo = tipo == QLatin1Char('E') ? QStringLiteral("CPO") : QStringLiteral("CRO");
        const QVariantList documento{empresa, empresa, numero, serie, fornecedor, tipoTitulo};
        // The history rows must be inserted before the update below. Both select documents with
        // docsta = 'LA', and after the update none would match. :0 is the user, :1 the doc
        // company, :2 to :5 the identity and :6 the title kind.
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod) "
                                  "select docempparcod, doccod, 'EX', now(), :0 from doc where docempparcod = :1 and "
                                  "doccod in (") +
                       gravacaoconhecimento::documentosDoTitulo(2) +
                       QStringLiteral(") and doctipo = :6 and docsta = 'LA'"),
                   QVariantList{CodigoUsuario} + documento);
        // Same selection as the insert with every index one lower, since no user is bound here.
        ExecutaSQL(QStringLiteral("update doc set docsta = 'EX', docdsta = now() where docempparcod = :0 and doccod "
                                  "in (") +
                       gravacaoconhecimento::documentosDoTitulo(1) +
                       QStringLiteral(") and doctipo = :5 and docsta = 'LA'"),
                   documento);
        // The titles are cancelled last, after their documents were marked excluded.
        CancelaTituloAnterior(numero, serie, fornecedor, empresa);
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

} // namespace kv
