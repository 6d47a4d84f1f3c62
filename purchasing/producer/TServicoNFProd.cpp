/*
 * Saves and deletes a producer entry invoice held in TDMNFProd's cached header, item and
 * instalment datasets. A save goes through Gravar, which checks and totals the invoice, numbers
 * it, prepares the items, writes a stock movement and stock-row update per item, then the payable
 * title with its instalments and documents, plus a history row, all in one transaction.
 * ExcluirNota reverses a stored invoice by its code in its own transaction: stock, average and
 * real cost, payable documents and status. Both lock the stock rows of the invoice's products in
 * ascending product order before changing them. Cached updates are committed only after the
 * transaction is confirmed, so a failed save can be retried from the same datasets.
 */
#include "purchasing/producer/TServicoNFProd.h"

#include "core/NumeracaoNotaFiscal.h"
#include "core/RotinasData.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TPoliticaCusto.h"
#include "core/ValidarCampo.h"
#include "finance/payables/TitulosPagar.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/entry/TPoliticaCustoMedio.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "purchasing/producer/TDMNFProd.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

#include <set>
#include <vector>

namespace gravacaonfprod {

using kv::Decimal;
using kv::DecimalCampo;
using kv::InteiroCampo;
using kv::TextoCampo;

// Writes `valor` into the named field of the dataset's current row; every caller here has put that
// row into edit or insert first, or finds it already being edited.
void define(TDataSet &ds, const char *campo, const QVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

// Exactly "G" or "GC" count; any other status, an empty one included, does not. This decides
// whether the last-entry date and quantity are written, and whether a deletion treats the stock as
// moved.
bool gerencial(const QString &status)
{
    return status == QLatin1String("G") || status == QLatin1String("GC");
}

// A value that Decimal::fromVariant refuses gives a default-constructed Decimal; the cost checks
// below then judge it only by its sign.
Decimal decimalDe(const QVariant &v)
{
    Decimal d;
    return Decimal::fromVariant(v, &d) ? d : Decimal();
}

// The stock rows of the products, in product order, as every stock writer
// takes them: two saves or deletions never wait for each other in a circle.
// The products as an array literal, bound as one parameter.
QString arrayProdutos(const std::set<int> &produtos)
{
    // A std::set yields ascending, distinct codes, so {7, 3, 7} becomes "{3,7}" and an empty set
    // becomes "{}". The receiving SQL casts the text to integer[].
    QStringList lista;
    for (int p : produtos)
        lista << QString::number(p);
    return QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Runs f_trava_estoque_produtos for the company and the ordered product array inside the caller's
// transaction. Gravar and ExcluirNota call it before writing any stock row.
void travaEstoque(int empresa, const std::set<int> &produtos)
{
    ExecutaSQL(QStringLiteral("select f_trava_estoque_produtos(:0, cast(:1 as integer[]))"),
               QVariantList{empresa, arrayProdutos(produtos)});
}

// The blocked stock of the products brought to its recount, which counts
// the entries not yet released by whether their operation blocks.
void recontaBloqueio(int empresa, const std::set<int> &produtos)
{
    ExecutaSQL(QStringLiteral("select f_estoque_refaz(:0, 'estqtdebloq', cast(:1 as integer[]))"),
               QVariantList{empresa, arrayProdutos(produtos)});
}

// Routine, history and origin texts recorded on this invoice's stock movements; the routine text
// is also handed to the reversal on deletion.
const char *const kRotinaEstoque = "NOTA FISCAL DE PRODUTOR";
const char *const kHistoricoEstoque = "LANCAMENTO NOTA FISCAL DE PRODUTOR";
const char *const kOrigemEstoque = "ENTRADA PRODUTOR";

// The real cost and previous cost that deleting invoice `nfcod` gives back
// to product `produto`, from the three latest entries of the product under
// managerial operations (the invoice itself still among them): when the
// invoice is the latest, the second's cost and the third's; when it is the
// second, only the previous cost from the third; past the last row the last
// one counts again. An earlier goods entry carries its cost as the line's
// real cost, per base unit here; an entry without any cost leaves its column
// alone.
QStringList restauraCusto(int produto, int nfcod, QVariantList &valores)
{
    // Takes entries of the product under entry-nature operations with status GC or G, skipping
    // deleted invoices, newest emission first, with nfcod breaking ties. When nficre is null, the
    // cost is the line's real cost over its base units at 4 places; for example 150 over 5 × 12
    // gives 2.5000. nullif turns a zero quantity into a null cost instead of a division error.
    const auto linhas = AbreConsulta(
        QStringLiteral("select nfcod, coalesce(nficre, f_arredonda(nficustoreal / nullif(nfiqtde * nfiuvemult, 0), 4)) as "
                       "custo from nf join nfi on nfcod = nfinfcod join opnf on nfopnfcod = opnfcod and opnfnat = 'E' "
                       "and opnfsta in ('GC','G') and nfsta <> 'EX' and nfipprocod = :0 "
                       "order by nfdemi desc, nfcod desc limit 3"),
        produto);
    std::vector<std::pair<int, QVariant>> ultimas;
    for (; !linhas->Eof(); linhas->Next())
        ultimas.emplace_back(InteiroCampo(*linhas, "nfcod"), linhas->FieldByName(QStringLiteral("custo"))->Value());
    QStringList partes;
    // Reads row i, or the last row when fewer exist: with two rows, index 2 reads row 1. A null
    // cost adds no assignment, so that column keeps its value. The value goes into `valores`, and
    // the caller runs the texts with that same list.
    const auto custo = [&](const char *coluna, std::size_t i) {
        const QVariant &v = ultimas[std::min(i, ultimas.size() - 1)].second;
        if (!v.isNull())
            partes << QString::fromLatin1(coluna) + QStringLiteral(" = Cast(") + kv::ParametroSQL(valores, v)
                          + QStringLiteral(" as numeric)");
    };
    // No entry was found at all, so both costs are reset to zero.
    if (ultimas.empty()) {
        partes << QStringLiteral("estcre = Cast(0 as numeric)") << QStringLiteral("estcustoant = Cast(0 as numeric)");
    } else if (ultimas[0].first == nfcod) {
        custo("estcre", 1);
        custo("estcustoant", 2);
    } else if (ultimas.size() > 1 && ultimas[1].first == nfcod) {
        custo("estcustoant", 2);
    }
    return partes;
}

} // namespace gravacaonfprod

namespace kv {

void TotalizaNotaProdutor(TDataSet &nota, TDataSet &itens)
{
    Decimal produtos, base, icms, baseST, st, despesas, ipi;
    PercorreLinhas(itens, [&] {
        // Other expenses enter the ICMS base as well as the total, so nfbcicms includes them; the
        // per-item ICMS is summed unrounded.
        const Decimal b = DecimalCampo(itens, "nfivbcicms") + DecimalCampo(itens, "nfivodesp");
        produtos += DecimalCampo(itens, "nfivt") - DecimalCampo(itens, "nfivdesc");
        base += b;
        icms += b * DecimalCampo(itens, "nfialiqicms") / Decimal(100);
        baseST += DecimalCampo(itens, "nfivbcicmsret");
        st += DecimalCampo(itens, "nfivret");
        despesas += DecimalCampo(itens, "nfivodesp");
        ipi += DecimalCampo(itens, "nfivipi");
    });
    // nfvf, nfvs and nfvodesc are read from the header as they stand, so they must be filled
    // before the call. Example: one item with nfivt 100, nfivdesc 10, nfivbcicms 90, nfivodesp 5
    // and rate 12 gives nfvp 90, nfbcicms 95 and nfvicms 11.40. With those three header fields at
    // zero, nfvc is 90 + 5 = 95.
    const Decimal total = produtos + DecimalCampo(nota, "nfvf") + DecimalCampo(nota, "nfvs") + despesas + ipi + st
                          - DecimalCampo(nota, "nfvodesc");
    const std::pair<const char *, Decimal> totais[] = {{"nfvp", produtos},      {"nfbcicms", base},
                                                       {"nfvicms", icms},       {"nfbcicmssub", baseST},
                                                       {"nfvicmssub", st},      {"nfvodesp", despesas},
                                                       {"nfvipi", ipi},         {"nfvc", total}};
    for (const auto &[campo, valor] : totais)
        nota.FieldByName(QString::fromLatin1(campo))->SetAsDecimal(valor);
}

// Prepares the current item row for the cost routine and returns the real cost per base unit, or
// nothing when there are no units or the real cost is not positive.
std::optional<Decimal> CustoRealItemProdutor(TDataSet &nota, TDataSet &itens)
{
    using namespace gravacaonfprod;
    // The cost policy reads the goods entry's names of the item's values.
    const std::pair<const char *, const char *> nomes[] = {
        {"nfiprocod", "nfipprocod"}, {"nfiuvecod", "nfipuvessegcod"}, {"nfiuvemult", "nfipuvemult"},
        {"nfiuveun", "nfipuveun"},   {"nfivl", "nfivt"},              {"nfivldesc", "nfivdesc"},
        {"nfivlipi", "nfivipi"},     {"nfivlicmsst", "nfivret"},      {"nfibcicms", "nfivbcicms"},
        {"nfivloutrasdesp", "nfivodesp"}};
    // Copies each producer field into its goods-entry counterpart on the current item row;
    // CalculaCustoItemEntrada below reads the copies, so this copy must come first.
    for (const auto &[entrada, produtor] : nomes)
        define(itens, entrada, itens.FieldByName(QString::fromLatin1(produtor))->Value());
    // Item ICMS is (base + other expenses) × rate / 100 rounded half-even to 2 places; for example
    // 33.33 × 7 / 100 = 2.3331 becomes 2.33.
    const Decimal icms = ((DecimalCampo(itens, "nfivbcicms") + DecimalCampo(itens, "nfivodesp"))
                          * DecimalCampo(itens, "nfialiqicms") / Decimal(100))
                             .round(2, Rounding::HalfEven);
    define(itens, "nfivlicms", icms.toVariant());
    const int produto = InteiroCampo(itens, "nfipprocod");
    // Reads the credit approval flag from the product's stock row for the invoice's company, as
    // trimmed text.
    define(itens, "nfiaprovcredicms",
           RetornaValor(QStringLiteral("select estaprovcredicms from est where estprocod =:0 and estempparcod =:1"),
                        QVariantList{produto, InteiroCampo(nota, "nfempparcod")})
               .toString()
               .trimmed());
    const Decimal unidades = DecimalCampo(itens, "nfiqtde") * DecimalCampo(itens, "nfipuvemult");
    // Zero or negative units stop here, before the cost columns are written, and the caller then
    // stores no real cost.
    if (unidades.sign() <= 0)
        return std::nullopt;
    // The datasources only wrap the two datasets for the cost routine, which takes datasources,
    // and live just for this call.
    TDataSource fonteNota, fonteItens;
    fonteNota.SetDataSet(&nota);
    fonteItens.SetDataSet(&itens);
    // Computes the purchase cost ('C') and real cost ('R') of the same item. Both are written back
    // before the sign test, so nficustocompra and nficustoreal hold them even when no unit cost is
    // returned.
    const Decimal compra =
        decimalDe(CalculaCustoItemEntrada(&fonteNota, &fonteItens, InteiroCampo(nota, "nfcod"), produto, QLatin1Char('C'), 0));
    const Decimal real =
        decimalDe(CalculaCustoItemEntrada(&fonteNota, &fonteItens, InteiroCampo(nota, "nfcod"), produto, QLatin1Char('R'), 0));
    define(itens, "nficustocompra", compra.toVariant());
    define(itens, "nficustoreal", real.toVariant());
    if (real.sign() <= 0)
        return std::nullopt;
    // Divides the real cost by the base units at 4 places half-even: 150 over 5 × 12 = 60 units
    // gives 2.5000.
    return real.divide(unidades, 4, Rounding::HalfEven);
}

} // namespace kv

// Keeps the data module whose QueryNF, QueryNFI and QueryNFPg every method here reads and writes.
TServicoNFProd::TServicoNFProd(TDMNFProd *dm) : DM(dm) {}

// Runs before the transaction opens, so a missing operation, no items, or emission after exit
// throws without anything being written.
void TServicoNFProd::conferir()
{
    TQuery &nf = DM->QueryNF;
    if (kv::InteiroCampo(nf, "nfopnfcod") <= 0)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
    if (!DM->PossuiItens())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    const TField *emissao = nf.FieldByName(QStringLiteral("nfdemi"));
    const TField *saida = nf.FieldByName(QStringLiteral("nfdsai"));
    if (kv::SaidaAntesDaEmissao(emissao->AsDate(), saida->AsDate()))
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
}

void TServicoNFProd::numerar()
{
    using namespace gravacaonfprod;
    // The number and series depend on the invoice's operation, so nfopnfcod must already be set.
    // Gravar calls this after the stock lock and before the required-field check, which then finds
    // nfnum and nfserie filled.
    TQuery &nf = DM->QueryNF;
    // Inside the save's transaction: a rollback gives the number back.
    const kv::NumeroSerieNF n = kv::NumeraNotaFiscal(CodigoEmpresa, kv::InteiroCampo(nf, "nfopnfcod"),
                                                     kv::TravaNumeracao::Nenhuma);
    define(nf, "nfnum", n.numero);
    define(nf, "nfserie", n.serie);
}

void TServicoNFProd::Gravar()
{
    using namespace gravacaonfprod;
    TQuery &nf = DM->QueryNF;
    TQuery &itens = DM->QueryNFI;
    TQuery &parcelas = DM->QueryNFPg;
    // A save that failed left the header posted in the cache.
    if (nf.State() == dsBrowse)
        nf.Edit();
    // Checks come first, then totals, because the instalment check below compares against the
    // freshly computed nfvc.
    conferir();
    kv::TotalizaNotaProdutor(nf, itens);
    const int operacao = kv::InteiroCampo(nf, "nfopnfcod");
    // The cached operation is reloaded when the header's operation differs from it, so every later
    // step reads this invoice's operation.
    if (DM->Operacao.codigo != operacao)
        DM->CarregaOperacaoNota(operacao);
    const DadosOperacao &op = DM->Operacao;
    const QString status = op.status.trimmed();
    // nf_p_form is "N" only for status G and "S" for any other, GC included.
    define(nf, "nf_p_form", status == QLatin1String("G") ? QStringLiteral("N") : QStringLiteral("S"));
    // nfdevpar repeats the supplier code from nfparcod.
    define(nf, "nfdevpar", nf.FieldByName(QStringLiteral("nfparcod"))->Value());
    // The payable is the invoice's: its instalments add up to the invoice
    // total to the cent, or nothing is written and no number is drawn.
    if (op.geraCPR) {
        // When the instalment dataset is closed, the sum stays zero and is compared as zero
        // against nfvc.
        Decimal soma;
        if (parcelas.Active())
            kv::PercorreLinhas(parcelas, [&] { soma += kv::DecimalCampo(parcelas, "nfpgv"); });
        if (!kv::SomaParcelasConfere(soma, kv::DecimalCampo(nf, "nfvc")))
            throw Exception(QString::fromUtf8(kv::MensagemSomaParcelas));
    }

    // One server timestamp serves the whole save: the stock last-entry date, the title, the
    // instalments and the documents all carry it.
    const QDateTime momento = DataHoraServidor();
    // Any failure after this point rolls back and rethrows, leaving the datasets' cached changes
    // pending for another try.
    TControleTransacao::IniciarTransacao(this);
    try {
        // The stock rows in product order, then the number: drawn in the
        // save's transaction, after the checks, a refused or failed save
        // gives it back and no gap is left.
        std::set<int> produtos;
        // Duplicate products across item rows collapse into one lock entry.
        kv::PercorreLinhas(itens, [&] { produtos.insert(kv::InteiroCampo(itens, "nfipprocod")); });
        travaEstoque(kv::InteiroCampo(nf, "nfempparcod"), produtos);
        numerar();
        VerificarCamposObrigatorios(&DM->DsNF);
        // A new invoice takes its code from nf_nfcod_seq; a code that is already positive is kept.
        if (kv::InteiroCampo(nf, "nfcod") <= 0)
            define(nf, "nfcod", RetornaValor(QStringLiteral("select nextval('nf_nfcod_seq')")));
        const int nfcod = kv::InteiroCampo(nf, "nfcod");
        // Items need nfcod, number and series, so this step follows numerar and the code
        // assignment. The header is posted and applied before the items are applied.
        prepararItens(nfcod);
        nf.Post();
        nf.ApplyUpdates();
        // Each item row is current in turn for lancarEstoqueItem, which reads the nficre that
        // prepararItens just wrote.
        kv::PercorreLinhas(itens, [&] { lancarEstoqueItem(momento); });
        itens.ApplyUpdates();
        // The recount runs after all stock movements of this save are written.
        recontaBloqueio(kv::InteiroCampo(nf, "nfempparcod"), produtos);
        // Payables are written only when the operation generates them and at least one instalment
        // exists. The instalment rows get their keys in lancarPagar before being applied here.
        if (op.geraCPR && parcelas.Active() && !parcelas.IsEmpty()) {
            lancarPagar(momento);
            parcelas.ApplyUpdates();
        }
        // Writes a history row with the header's status, a fixed note and the user.
        ExecutaSQL(QStringLiteral("Insert into nfs (nfsnfempparcod,nfsnfparcod,nfsnfnum,nfsnfserie,nfsnfsta,nfsdhi,"
                                  "nfsobs,nfsparcod) values (:0,:1,:2,:3,:4,Now(),'Entrada da Nota fiscal',:5)"),
                   QVariantList{kv::InteiroCampo(nf, "nfempparcod"), kv::InteiroCampo(nf, "nfparcod"),
                                kv::InteiroCampo(nf, "nfnum"), kv::TextoCampo(nf, "nfserie"),
                                kv::TextoCampo(nf, "nfsta"), CodigoUsuario});
        // The observation gets its own update only when it differs from the text last loaded or
        // saved.
        if (Observacao != ObservacaoCarregada)
            ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1"), QVariantList{Observacao, nfcod});
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The baseline and the cached-update commits happen only after confirmation. On failure the
    // cached changes stay pending, which is why Gravar reopens an already posted header with Edit.
    ObservacaoCarregada = Observacao;
    for (TQuery *q : {&nf, &itens, &parcelas})
        if (q->Active())
            q->CommitUpdates();
}

void TServicoNFProd::prepararItens(int nfcod)
{
    using namespace gravacaonfprod;
    TQuery &nf = DM->QueryNF;
    TQuery &itens = DM->QueryNFI;
    // Sequence numbers start at 1 and follow the dataset's row order, so three rows get 1, 2 and
    // 3.
    int posicao = 0;
    kv::PercorreLinhas(itens, [&] {
        itens.Edit();
        try {
            define(itens, "nfinfcod", nfcod);
            const std::pair<const char *, const char *> chaves[] = {{"nfinfnum", "nfnum"},
                                                                    {"nfinfserie", "nfserie"},
                                                                    {"nfinfparcod", "nfparcod"},
                                                                    {"nfinfempparcod", "nfempparcod"}};
            for (const auto &[item, nota] : chaves)
                define(itens, item, nf.FieldByName(QString::fromLatin1(nota))->Value());
            define(itens, "nfiseq", ++posicao);
            // The product's real cost is written only from a cost computed
            // here, never as zero.
            const std::optional<Decimal> custo = kv::CustoRealItemProdutor(nf, itens);
            // nficre also stays null unless the operation computes cost (cv).
            define(itens, "nficre", DM->Operacao.cv && custo ? custo->toVariant() : QVariant());
            itens.Post();
        } catch (...) {
            // A failed row is taken out of edit before the error propagates, so the dataset is not
            // left mid-edit; rows already posted keep their changes in the cache.
            if (itens.State() == dsEdit)
                itens.Cancel();
            throw;
        }
    });
}

void TServicoNFProd::lancarEstoqueItem(const QDateTime &momento)
{
    using namespace gravacaonfprod;
    const TQuery &nf = DM->QueryNF;
    const TQuery &item = DM->QueryNFI;
    const DadosOperacao &op = DM->Operacao;
    const QString status = op.status.trimmed();
    const int produto = kv::InteiroCampo(item, "nfipprocod");
    const int empresa = kv::InteiroCampo(item, "nfinfempparcod");
    // Converts the quantity to base units: 5 packs of 12 give 60.
    const Decimal q = kv::DecimalCampo(item, "nfiqtde") * kv::DecimalCampo(item, "nfipuvemult");
    // The stock moves only by the entry's movement, and only when its
    // operation puts entries into stock, as every entry asks; its kind (the
    // operation's status) says which stock. The blocked stock is recounted
    // once the lines are written.
    const bool posta = kv::OperacaoPostaEstoque(op);
    // The movement call passes the unit twice, the operation status as the movement kind, the
    // literal 'E', the routine and history texts, the invoice number, user, supplier, operation,
    // origin and invoice code.
    if (posta)
        ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                  "numeric),'E',cast(:6 as text),cast(:7 as numeric),cast(:8 as text),cast(:9 as "
                                  "text),:10,:11,:12,:13,cast(:14 as text),:15);"),
                   QVariantList{empresa, produto, item.FieldByName(QStringLiteral("nfipuvessegcod"))->Value(),
                                kv::TextoCampo(item, "nfipuveun"), kv::TextoCampo(item, "nfipuveun"),
                                kv::DecimalCampo(item, "nfipuvemult").toVariant(), status,
                                kv::DecimalCampo(item, "nfiqtde").toVariant(), QString::fromLatin1(kRotinaEstoque),
                                QString::fromLatin1(kHistoricoEstoque), kv::InteiroCampo(nf, "nfnum"), CodigoUsuario,
                                kv::InteiroCampo(nf, "nfparcod"), op.codigo, QString::fromLatin1(kOrigemEstoque),
                                kv::InteiroCampo(nf, "nfcod")});
    QVariantList valores;
    QStringList partes;
    // Last-entry date and quantity are set only for a managerial status on an operation that posts
    // stock.
    if (posta && gerencial(status))
        partes << QStringLiteral("estdue = ") + kv::ParametroSQL(valores, momento.date())
               << QStringLiteral("estqtdeue = Cast(") + kv::ParametroSQL(valores, q.toVariant())
                      + QStringLiteral(" as numeric)");
    const TField *custo = item.FieldByName(QStringLiteral("nficre"));
    // In SQL all SET expressions read the row as it was before the update, so estcustoant takes
    // the old estcre whatever the order of the two assignments.
    if (op.cv && !custo->IsNull())
        partes << QStringLiteral("estcustoant = estcre")
               << QStringLiteral("estcre = Cast(") + kv::ParametroSQL(valores, custo->Value())
                      + QStringLiteral(" as numeric)");
    // With nothing to change, no update is sent.
    if (partes.isEmpty())
        return;
    // Values are bound through `valores` in the order their placeholders were made, with product
    // and company last.
    QString sql = QStringLiteral("Update est set ") + partes.join(QStringLiteral(", "));
    sql += QStringLiteral(" Where (estprocod=") + kv::ParametroSQL(valores, produto);
    sql += QStringLiteral(") and (estempparcod= ") + kv::ParametroSQL(valores, empresa) + QLatin1Char(')');
    ExecutaSQL(sql, valores);
}

void TServicoNFProd::lancarPagar(const QDateTime &momento)
{
    using namespace gravacaonfprod;
    const TQuery &nf = DM->QueryNF;
    TQuery &parcelas = DM->QueryNFPg;
    const DadosOperacao &op = DM->Operacao;
    const int empresa = kv::InteiroCampo(nf, "nfempparcod");
    const int numero = kv::InteiroCampo(nf, "nfnum");
    const int fornecedor = kv::InteiroCampo(nf, "nfparcod");
    // Codes of zero or less become no value, so the title and its documents then carry no account
    // or cost centre.
    const auto opcional = [](int v) { return v > 0 ? std::optional(v) : std::nullopt; };

    kv::TituloPagar t;
    t.empresa = empresa;
    // Writes one title per invoice, numbered per company. Its value is the sum of all instalments,
    // which Gravar has already matched to nfvc when payables are generated.
    t.codigo = kv::NumeroTituloPagar(empresa);
    t.tipo = QStringLiteral("CPF");
    t.conta = opcional(op.conta);
    t.centroCusto = opcional(op.centroCusto);
    t.modeloGerador = QStringLiteral("NF");
    t.parceiro = t.credor = fornecedor;
    t.documento = numero;
    t.serie = kv::TextoCampo(nf, "nfserie");
    t.emissao = QDateTime(nf.FieldByName(QStringLiteral("nfdemi"))->AsDate(), QTime(0, 0));
    t.lancamento = kv::DataHoraCampo(nf, "nfdlan");
    kv::PercorreLinhas(parcelas, [&] { t.valor += kv::DecimalCampo(parcelas, "nfpgv"); });
    t.observacao = QStringLiteral("Referente a entrada de Mercadoria");
    t.funcionario = CodigoUsuario;
    t.notaFiscal = QString::number(numero);
    t.nota = kv::InteiroCampo(nf, "nfcod");
    kv::LancaTituloPagar(t);

    // k numbers the instalments from 1 in dataset order and links each instalment and document to
    // the title. The document number reads like "345-2" for invoice 345's second instalment.
    int k = 0;
    kv::PercorreLinhas(parcelas, [&] {
        ++k;
        // Key fields are copied from the header before the instalment is posted; Gravar applies
        // the rows after this returns.
        parcelas.Edit();
        const std::pair<const char *, const char *> chaves[] = {{"nfpgnfnum", "nfnum"},
                                                                {"nfpgnfserie", "nfserie"},
                                                                {"nfpgnfparcod", "nfparcod"},
                                                                {"nfpgnfempparcod", "nfempparcod"}};
        for (const auto &[parcela, nota] : chaves)
            define(parcelas, parcela, nf.FieldByName(QString::fromLatin1(nota))->Value());
        parcelas.Post();

        kv::ParcelaPagar p;
        p.empresa = empresa;
        p.titulo = t.codigo;
        p.numero = k;
        p.vencimento = p.vencimentoOriginal = parcelas.FieldByName(QStringLiteral("nfpgdvenc"))->AsDate();
        p.valor = kv::DecimalCampo(parcelas, "nfpgv");
        p.situacao = QStringLiteral("E");
        p.cobranca = kv::InteiroCampo(parcelas, "nfpgtccod");
        p.lancamento = p.competencia = momento;
        kv::LancaParcelaPagar(p);

        kv::DocumentoPagar doc;
        doc.empresa = empresa;
        doc.titulo = t.codigo;
        doc.parcela = k;
        doc.tipo = QStringLiteral("CPF");
        doc.momento = momento;
        doc.funcionario = CodigoUsuario;
        doc.emissao = t.emissao;
        doc.vencimento = doc.vencimentoOriginal = p.vencimento;
        doc.valor = p.valor;
        doc.cobranca = p.cobranca;
        // Discount and interest start at zero.
        doc.desconto = Decimal();
        doc.juros = Decimal();
        doc.credor = fornecedor;
        doc.observacao = QStringLiteral("Lancamento automatico ref entrada mercadoria");
        doc.competencia = momento.date();
        doc.carteira = 1;
        doc.conta = t.conta;
        doc.notaFiscal = QString::number(numero) + QLatin1Char('-') + QString::number(k);
        kv::LancaDocumentoPagar(doc);
    });
}

void TServicoNFProd::ExcluirNota(int nfcod)
{
    using namespace gravacaonfprod;
    // The whole deletion is one transaction. After rollback, a database engine error is rethrown
    // with MensagemExclusaoNFProd ahead of its message, and any other error is rethrown unchanged.
    TControleTransacao::IniciarTransacao(this);
    try {
        // The row stays locked to the end: a second deletion waits here and
        // then finds 'EX'.
        const auto nota = AbreConsulta(QStringLiteral("select nfsta, nfopnfcod, nfempparcod, nfparcod, nfnum, nfserie "
                                                      "from nf where nfcod = :0 for update"),
                                       nfcod);
        // A missing row gives an empty status, which gets the same message as an already deleted
        // invoice.
        const QString status = nota->IsEmpty() ? QString() : kv::TextoCampo(*nota, "nfsta");
        if (status.isEmpty() || status == QLatin1String("EX"))
            throw Exception(QString::fromUtf8(kv::MensagemEntradaJaExcluida));
        // An invoice past status NA needs the user's permission to delete an updated entry.
        if (status != QLatin1String("NA") && !kv::PodeExcluirEntradaAtualizada(CodigoUsuario))
            throw Exception(QString::fromUtf8(kv::MensagemEntradaJaAtualizada));
        const int empresa = kv::InteiroCampo(*nota, "nfempparcod");
        const auto op = AbreConsulta(QStringLiteral("Select opnfsta,opnftopnfcod,opnfcpr,opnfcv,opnftrat,opnfcped from "
                                                    "opnf where opnfcod = :0"),
                                     kv::InteiroCampo(*nota, "nfopnfcod"));
        const QString opStatus = kv::TextoCampo(*op, "opnfsta");
        const bool calculaCusto = kv::TextoCampo(*op, "opnfcv") == QLatin1String("S");
        DadosOperacao operacao;
        CarregaOperacao(kv::InteiroCampo(*nota, "nfopnfcod"), operacao);
        // The undo check receives whether the stock was moved, meaning a managerial operation
        // status on an operation that posts stock.
        kv::ConfereDesfazEntrada(nfcod, empresa, operacao, status,
                                 gerencial(opStatus) && kv::OperacaoPostaEstoque(operacao));
        // Average-cost records of this invoice are reversed before the stock.
        kv::EstornaCustoMedio(QString::fromLatin1(kv::OrigemCustoMedioNota), nfcod);

        const auto itens = AbreConsulta(QStringLiteral("select nfipprocod, nfinfempparcod, nfiqtde, nfipuvemult from "
                                                       "nfi where nfinfcod = :0 order by nfiseq, nfipprocod"),
                                        nfcod);
        // Builds the product set from the stored items and locks it in ascending order, as a save
        // does; an invoice without items locks nothing.
        std::set<int> produtos;
        for (itens->First(); !itens->Eof(); itens->Next())
            produtos.insert(kv::InteiroCampo(*itens, "nfipprocod"));
        if (!produtos.empty())
            travaEstoque(empresa, produtos);
        // The stock and pending stock go out exactly as the entry's own
        // movements put them in.
        ExecutaSQL(QStringLiteral("select f_entrada_estoque_estorna(:0, :1, :2, :3)"),
                   QVariantList{nfcod, QString::fromLatin1(kRotinaEstoque),
                                QStringLiteral("CANCELAMENTO DE NOTA DE PRODUTOR"), CodigoUsuario});
        // Costs are restored only for operations with opnfcv = 'S'. This runs while the invoice is
        // not yet 'EX', so restauraCusto still finds it among the latest entries; moving the
        // status update earlier would change which rows are compared.
        if (calculaCusto) {
            for (itens->First(); !itens->Eof(); itens->Next()) {
                const int produto = kv::InteiroCampo(*itens, "nfipprocod");
                QVariantList valores;
                const QStringList partes = restauraCusto(produto, nfcod, valores);
                if (partes.isEmpty())
                    continue;
                QString sql = QStringLiteral("Update est set ") + partes.join(QStringLiteral(", "));
                sql += QStringLiteral(" Where estprocod=") + kv::ParametroSQL(valores, produto);
                sql += QStringLiteral(" and estempparcod= ")
                       + kv::ParametroSQL(valores, kv::InteiroCampo(*itens, "nfinfempparcod"));
                ExecutaSQL(sql, valores);
            }
        }

        // Each document of the payable titles linked to this invoice and company is marked EX with
        // one shared timestamp and gets its own history row.
        const QDateTime momento = DataHoraServidor();
        const auto documentos = AbreConsulta(
            QStringLiteral("select cdedoccod from cde join cpr on cdecprpgcprcod=cprcod and "
                           "cdecprpgcprempparcod=cprempparcod where cprnfcod=:0 and cprempparcod=:1 order by cdedoccod"),
            QVariantList{nfcod, empresa});
        for (; !documentos->Eof(); documentos->Next()) {
            const int documento = kv::InteiroCampo(*documentos, "cdedoccod");
            ExecutaSQL(QStringLiteral("update doc set docsta = 'EX',docdsta =:0  where doccod=:1 and docempparcod=:2"),
                       QVariantList{momento, documento, empresa});
            ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                      "values (:0,:1,'EX',:2,:3)"),
                       QVariantList{empresa, documento, momento, CodigoUsuario});
        }
        // Writes the cancellation history row, then marks the invoice itself EX.
        ExecutaSQL(QStringLiteral("Insert into nfs (nfsnfempparcod,nfsnfnum,nfsnfserie,nfsnfparcod,nfsnfsta,nfsdhi,nfsobs,"
                                  "nfsparcod) values (:0,:1,:2,:3,'EX',now(),:4,:5)"),
                   QVariantList{empresa, kv::InteiroCampo(*nota, "nfnum"), kv::TextoCampo(*nota, "nfserie"),
                                kv::InteiroCampo(*nota, "nfparcod"), QStringLiteral("Nota Fiscal Cancelada "),
                                CodigoUsuario});
        ExecutaSQL(QStringLiteral("Update nf set nfsta = 'EX' where nfcod = :0"), nfcod);
        // Recounts the blocked stock over the same locked product set, last, after the reversal
        // and the status change.
        recontaBloqueio(empresa, produtos);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const EDBEngineError &e) {
        TControleTransacao::DesfazerTransacao(this);
        throw Exception(QString::fromUtf8(kv::MensagemExclusaoNFProd) + QStringLiteral("\r\n") + e.message());
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}
