/*
 * Writes payable rows with one parameterised insert per table. The helpers in titulospagar turn an
 * empty text, an empty optional or an invalid date into a null QVariant, and insere joins column
 * names with numbered placeholders bound in the same order. Each kv writer maps its struct's
 * fields to the columns of its table. The document writer draws its key first and reuses it in the
 * document, the link and the history row.
 */
#include "finance/payables/TitulosPagar.h"

#include "core/SqlHelpers.h"

#include <QStringList>
#include <QVariantList>

#include <initializer_list>
#include <utility>

namespace titulospagar {

using Coluna = std::pair<const char *, QVariant>;

QVariant texto(const QString &t)
{
    // Only emptiness is tested, so a text of spaces is written as it is.
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant inteiro(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant valor(const std::optional<kv::Decimal> &v)
{
    return v ? v->toVariant() : QVariant();
}

QVariant data(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant momento(const QDateTime &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Table and column names go into the SQL text as given; only the values are bound.
void insere(const char *tabela, std::initializer_list<Coluna> colunas)
{
    QStringList nomes, marcas;
    QVariantList valores;
    for (const Coluna &c : colunas) {
        nomes << QString::fromLatin1(c.first);
        // The placeholder number is the value's index before it is appended, so names,
        // placeholders and values stay aligned: four columns give (:0,:1,:2,:3).
        marcas << QStringLiteral(":%1").arg(valores.size());
        valores << c.second;
    }
    ExecutaSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(QString::fromLatin1(tabela), nomes.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
               valores);
}

} // namespace titulospagar

namespace kv {

int NumeroTituloPagar(int empresa)
{
    // The company is a number: the sequence's name is bound, never spliced.
    return RetornaValor(QStringLiteral("select nextval(cast('seq_cpr' || cast(:0 as integer) as regclass))"), empresa)
        .toInt();
}

void LancaTituloPagar(const TituloPagar &t)
{
    using namespace titulospagar;
    // Plain int fields such as parceiro, credor, documento and funcionario are written even when
    // 0. previsao goes in as N unless cleared; only the wrapped fields can become NULL.
    insere("cpr", {{"cprempparcod", t.empresa},
                   {"cprcod", t.codigo},
                   {"cprtipo", texto(t.tipo)},
                   {"cprmodg", texto(t.modeloGerador)},
                   {"cprparcod", t.parceiro},
                   {"cprdevparcod", t.credor},
                   {"cprdocnum", t.documento},
                   {"cprdocserie", texto(t.serie)},
                   {"cpr_notafiscal", texto(t.notaFiscal)},
                   {"cprprev", texto(t.previsao)},
                   {"cprdemi", momento(t.emissao)},
                   {"cprdlan", momento(t.lancamento)},
                   {"cprvt", t.valor.toVariant()},
                   {"cprobs", texto(t.observacao)},
                   {"cprfunparcod", t.funcionario},
                   {"cpr_cart_codigo", t.carteira},
                   {"cpr_conta_id", inteiro(t.conta)},
                   {"cpr_cc_id", inteiro(t.centroCusto)},
                   {"cprnfcod", inteiro(t.nota)},
                   {"cprctecod", inteiro(t.conhecimento)},
                   {"cprrcaparcod", inteiro(t.representante)},
                   {"cprnat", texto(t.natureza)},
                   {"cprsta", texto(t.situacao)},
                   {"cprprovisionado", texto(t.provisionado)},
                   {"cprfolhacod", inteiro(t.folha)}});
}

void LancaParcelaPagar(const ParcelaPagar &p)
{
    using namespace titulospagar;
    // Unlike the title, the instalment's employee is optional and is written as NULL when unset.
    insere("cprpg", {{"cprpgcprempparcod", p.empresa},
                     {"cprpgcprcod", p.titulo},
                     {"cprpgcod", p.numero},
                     {"cprpgdvenc", data(p.vencimento)},
                     {"cprpgdvenco", data(p.vencimentoOriginal)},
                     {"cprpgv", p.valor.toVariant()},
                     {"cprpgtccod", p.cobranca},
                     {"cprpgsta", texto(p.situacao)},
                     {"cprpg_d_lanc", momento(p.lancamento)},
                     {"cprpg_d_competencia", momento(p.competencia)},
                     {"cprpgmoradiav", valor(p.moraDia)},
                     {"cprpgdescv", valor(p.desconto)},
                     {"cprpgparc", texto(p.parcela)},
                     {"cprpgcodo", inteiro(p.prorrogada)},
                     {"cprpgfunparcod", inteiro(p.funcionario)}});
}

int LancaDocumentoPagar(const DocumentoPagar &d)
{
    using namespace titulospagar;
    // The key is drawn before the inserts because the link and history rows need it.
    const int codigo = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
    // momento fills both docdsta and docdlan and is reused as the history row's docsd, so all
    // three match.
    insere("doc", {{"docempparcod", d.empresa},
                   {"doccod", codigo},
                   {"doctipo", texto(d.tipo)},
                   {"docsta", texto(d.situacao)},
                   {"docdsta", momento(d.momento)},
                   {"docdlan", momento(d.momento)},
                   {"docfunparcod", d.funcionario},
                   {"docdemi", momento(d.emissao)},
                   {"docdvenc", data(d.vencimento)},
                   {"docdvenco", data(d.vencimentoOriginal)},
                   {"docv", d.valor.toVariant()},
                   {"doctccod", d.cobranca},
                   {"docdesc", valor(d.desconto)},
                   {"docjuros", valor(d.juros)},
                   {"docdevparcod", d.credor},
                   {"docobs", texto(d.observacao)},
                   {"doc_d_competencia", data(d.competencia)},
                   {"doc_cart_codigo", d.carteira},
                   {"doc_conta_id", inteiro(d.conta)},
                   {"doc_cc_id", inteiro(d.centroCusto)},
                   {"doc_notafiscal", texto(d.notaFiscal)},
                   {"docnum", texto(d.numero)},
                   {"docparc", texto(d.parcelaTexto)},
                   {"docrcaparcod", inteiro(d.representante)},
                   {"docprovisionado", texto(d.provisionado)}});
    // The link ties the new document to the instalment given by empresa, titulo and parcela; none
    // of them is checked here.
    insere("cde", {{"cdecprpgcprempparcod", d.empresa},
                   {"cdecprpgcprcod", d.titulo},
                   {"cdecprpgcod", d.parcela},
                   {"cdedoccod", codigo}});
    // The history row repeats the document's situacao, momento and funcionario.
    insere("docs", {{"docsdocempparcod", d.empresa},
                    {"docsdoccod", codigo},
                    {"docsdocsta", texto(d.situacao)},
                    {"docsd", momento(d.momento)},
                    {"docsfunparcod", d.funcionario}});
    return codigo;
}

} // namespace kv
