/*
 * Works out the prices of an order's items and the limits on their discounts. The price table
 * comes from the sales channel and the customer's ICMS contributor flag, and the price column from
 * the payment plan, where a customer's special plan column comes before the plan's own. The
 * promotion price is built over the book's channel price. Pricing one item, repricing every line
 * of an order and filling the price explanation dialog all read the same tables, in that order:
 * book, then promotion, then the plan's column. Every table or column name pasted into a statement
 * goes through the checks in precopedido first.
 */
#include "sales/orders/PrecoPedido.h"

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/TFormDuvida.h"
#include "sales/orders/RotinasPedido.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <memory>

namespace precopedido {

// Codes go into the dialog's text and into the book filter of SQLPrecosColuna as plain decimal
// digits, with no grouping.
QString textoCodigo(int codigo)
{
    return QString::number(codigo);
}

// Names pasted into the statements (tables and columns) come from the
// program, never from typing; anything but a plain identifier is refused
// before it reaches the server.
const QString &identificador(const QString &nome)
{
    // The pattern is compiled once; a name must start with a letter and has at most 63 characters.
    // The error shows at most 40 characters of the refused name, and an accepted name is returned
    // as the same reference, so the caller's string must outlive its use.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    if (!valido.match(nome).hasMatch())
        throw Exception(QStringLiteral("Nome inválido na consulta de preços: ") + nome.left(40));
    return nome;
}

// The book's channel price the promotions start from.
QString precoPrecificacao(const QString &canal)
{
    // Only "TL" takes the telemarketing price; every other channel, "BL" included, starts from the
    // counter price.
    return canal == QLatin1String("TL") ? QStringLiteral("tp_preco_venda_telem")
                                        : QStringLiteral("tp_preco_venda_balcao");
}

// A column number 3 gives "tp_cl_3"; zero or a negative number throws, so a statement is never
// built with such a column.
QString colunaPreco(int coluna)
{
    if (coluna <= 0)
        throw Exception(QStringLiteral("Nenhuma coluna de preço para o plano de pagamento: informe o plano e a "
                                       "sua Coluna."));
    return QStringLiteral("tp_cl_") + QString::number(coluna);
}

// The promotion price of the packaging in a statement that joins uve and the
// promotions, over the book's channel price `base` (an identifier).
QString precoPromocao(const QString &base)
{
    // The argument is checked as an identifier before it is pasted. uvemult and uvepercdifvv come
    // from uve, and pop_tipo and valor_promo come from the promotion join, so all four must be in
    // the statement that uses this text.
    return QStringLiteral("f_preco_promocao(f_preco_embalagem(") + identificador(base)
           + QStringLiteral(", uvemult, uvepercdifvv), pop_tipo, valor_promo)");
}

// A price read from the database; none when it holds no value.
std::optional<kv::Decimal> preco(const TField *campo)
{
    // A null column gives no value rather than zero, so callers can tell a missing price from a
    // zero price.
    if (campo->IsNull())
        return std::nullopt;
    return campo->AsDecimal();
}

// A multiplier as a plain number: 12, or 0,5.
QString numeroSimples(const kv::Decimal &valor)
{
    // Up to ten decimals are kept and trailing zeros are dropped, with no thousands grouping.
    return valor.format(u"0.##########");
}

QString moeda(const kv::Decimal &valor)
{
    // Money is shown with thousands grouping and always two decimals.
    return valor.format(u"#,##0.00");
}

}  // namespace precopedido

namespace kv {

// The channel must be one to four letters or digits, so the table name stays a plain identifier.
// For channel "TL" and a customer whose clicontricms is "N" (trailing spaces ignored), the result
// is "tp_TL_ncontr". Any other value of the flag, an empty one included, gives "tp_TL".
QString TabelaPrecosCanal(const QString &canal, int cliente)
{
    static const QRegularExpression codigo(QStringLiteral("^[A-Za-z0-9]{1,4}$"));
    if (!codigo.match(canal).hasMatch())
        throw Exception(QStringLiteral("Canal de venda inválido: ") + canal.left(10));
    QString tabela = QStringLiteral("tp_") + canal;
    if (RetornaValor(QStringLiteral("select clicontricms from cli where cliparcod =:0"), cliente).toString().trimmed()
        == QLatin1String("N"))
        tabela += QStringLiteral("_ncontr");
    return tabela;
}

}  // namespace kv

// The order of the checks matters. First the plan itself is checked, then the customer's special
// column in clipp is taken when it is above 0, and only then is the plan's ppclpcod used. A plan
// that is not registered, or whose column is 0, throws with the plan's description, so a caller
// never gets a column of 0.
int ColunaPrecoPlano(int cliente, int plano)
{
    // The column names a column of the price tables: without one, the price
    // statements would reach the server as "tp_cl_0".
    if (plano <= 0)
        throw Exception(QStringLiteral("Informe o Plano de Pagamento."));
    const int especial = RetornaValor(QStringLiteral("select clippclpcod from clipp where clippppcod=:0 and "
                                                     "clippcliparcod=:1"),
                                      QVariantList{plano, cliente})
                             .toInt();
    if (especial > 0)
        return especial;
    const auto q = AbreConsulta(QStringLiteral("select ppclpcod, ppdes from pp where ppcod=:0"), plano);
    if (q->IsEmpty())
        throw Exception(QStringLiteral("O plano de pagamento %1 não está cadastrado.").arg(plano));
    const int coluna = q->Fields()[0]->AsInteger();
    if (coluna <= 0)
        throw Exception(QStringLiteral("O plano de pagamento %1 - %2 não tem coluna de preço: informe a Coluna do "
                                       "plano em \"Manutenção de Planos de Pagamento\".")
                            .arg(plano)
                            .arg(q->Fields()[1]->AsString().trimmed()));
    return coluna;
}

// One statement gives the column, where the customer's special column wins when it is above 0, and
// the extension days. The days come from the customer's own value first, then the book's value for
// the plan's column, and are otherwise 0. An unknown plan returns no row, r keeps its default
// values, and nothing throws, unlike ColunaPrecoPlano.
TColunaProrrogacao ColunaEProrrogacaoPlano(int cliente, int plano, int livro)
{
    // The book's row is joined on the plan's own column, so it adds days but
    // never changes the column.
    const QVariantList linha =
        RetornaValor(QStringLiteral("select case when c.clippclpcod > 0 then c.clippclpcod else p.ppclpcod end,"
                                    " coalesce(c.clippprorrog, l.lpclpprorrog, 0)"
                                    " from pp p"
                                    " left join clipp c on c.clippcliparcod = :0 and c.clippppcod = p.ppcod"
                                    " left join lpclp l on l.lpclplpcod = :1 and l.lpclpclpcod = p.ppclpcod"
                                    " where p.ppcod = :2"),
                     QVariantList{cliente, livro, plano})
            .toList();
    TColunaProrrogacao r;
    if (linha.size() == 2) {
        r.clpcod = linha.at(0).toInt();
        r.prorrog = linha.at(1).toInt();
    }
    return r;
}

// Builds the text of a statement listing the column's price for every product and segment of the
// book. The column is checked by colunaPreco and the table by TabelaPrecosCanal, and the book
// number is pasted in as digits.
QString SQLPrecosColuna(const QString &canal, int cliente, int livro, int coluna)
{
    return QStringLiteral(" select tp_cL_lpcod,tp_cL_procod,tp_cL_ssegcod,") + precopedido::colunaPreco(coluna)
           + QStringLiteral(" from ") + kv::TabelaPrecosCanal(canal, cliente) + QStringLiteral(" where tp_cl_lpcod =")
           + precopedido::textoCodigo(livro);
}

// The table name is checked because it is pasted into the statement. Both a missing row and a null
// price give no value.
std::optional<kv::Decimal> PrecoColuna(int livro, int produto, int segmento, const QString &tabela, int coluna)
{
    const auto q = AbreConsulta(QStringLiteral(" select ") + precopedido::colunaPreco(coluna)
                                    + QStringLiteral(" from ") + precopedido::identificador(tabela)
                                    + QStringLiteral(" where tp_cl_lpcod = :0 and tp_cl_procod =:1 and tp_cl_ssegcod= :2"),
                                QVariantList{livro, produto, segmento});
    if (q->IsEmpty())
        return std::nullopt;
    return precopedido::preco(q->Fields()[0]);
}

// One statement joins the book's available entries, the channel's price table for the product and
// segment, the product, its packaging for this company and segment (:4 repeats the segment), and
// the promotion join. A product missing from any of these gives no value. Without a promotion
// (popcod not above 0), the column price is used. With one, comPromocao chooses between the
// promotion price and the book's channel price. For example, popcod 7 with comPromocao false
// returns preco_precificacao.
std::optional<kv::Decimal> PrecoItemPedido(const QString &canal, int cliente, int livro, bool comPromocao, int rca,
                                           int plano, int segmento, int produto, int coluna, int cobranca)
{
    const QString tabela = kv::TabelaPrecosCanal(canal, cliente);
    const QString base = precopedido::precoPrecificacao(canal);
    const auto q = AbreConsulta(
        QStringLiteral("select popcod, ") + base + QStringLiteral(" as preco_precificacao, t.")
            + precopedido::colunaPreco(coluna) + QStringLiteral(" as preco_coluna, ")
            + precopedido::precoPromocao(base)
            + QStringLiteral(" as preco_promocao from tabelas_preco join ") + tabela
            + QStringLiteral(" t on t.tp_cl_lpcod = tp_lp_codigo and t.tp_cl_procod = tp_pro_codigo"
                             " and tp_disp = 'S' and t.tp_cl_lpcod = :0 and t.tp_cl_procod = :1"
                             " and t.tp_cl_ssegcod = :2"
                             " join pro on procod = tp_pro_codigo"
                             " join uve on uveestprocod = procod and uveestempparcod = :3"
                             " and uvessegcod = :4")
            + MontaJoinPromocao(canal, QString::number(plano), QString::number(cliente), QString::number(rca),
                                QString::number(livro), QString::number(cobranca)),
        QVariantList{livro, produto, segmento, CodigoEmpresa, segmento});
    if (q->IsEmpty())
        return std::nullopt;
    const auto campo = [&q](const char *nome) { return q->FieldByName(QString::fromLatin1(nome)); };
    if (campo("popcod")->AsInteger() <= 0)
        return precopedido::preco(campo("preco_coluna"));
    return precopedido::preco(campo(comPromocao ? "preco_promocao" : "preco_precificacao"));
}

// Meant for a select that already exposes popcod and the promotion columns; the plan's column is
// read only when there is no promotion, and the result is aliased "valor".
QString ExpressaoPrecoPromocao(const QString &precoBase, int coluna)
{
    return QStringLiteral(" case when popcod > 0 then ") + precopedido::precoPromocao(precoBase)
           + QStringLiteral(" else ") + precopedido::colunaPreco(coluna) + QStringLiteral(" end as valor ");
}

// The table, the column and the book are resolved once, before the loop, so an invalid plan throws
// before any line is touched. Each line that finds a price gets its pvivv rewritten and posted. A
// line without a price keeps its old value, and the cursor ends at Eof.
void ReprecificaItensPedido(TDataSource *itens, int cliente, int plano, const QString &canal)
{
    TDataSet *q = itens->DataSet();
    const QString tabela = kv::TabelaPrecosCanal(canal, cliente);
    const int coluna = ColunaPrecoPlano(cliente, plano);
    const int livro = RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), cliente).toInt();
    q->DisableControls();
    // The guard's destructor turns the controls back on even when a lookup throws part way through
    // the loop; the lines already posted by then keep their new prices.
    struct Reabilita {
        TDataSet *q;
        ~Reabilita() { q->EnableControls(); }
    } reabilita{q};
    q->First();
    while (!q->Eof()) {
        const std::optional<kv::Decimal> preco =
            PrecoColuna(livro, q->FieldByName(QStringLiteral("pviprocod"))->AsInteger(),
                        q->FieldByName(QStringLiteral("pviuvessegcod"))->AsInteger(), tabela, coluna);
        if (preco) {
            q->Edit();
            q->FieldByName(QStringLiteral("pvivv"))->SetValue(preco->toVariant());
            q->Post();
        }
        q->Next();
    }
}

namespace kv {

// Fills the dialog in four parts: the book and how it was reached, the channel and its book price,
// then either the promotion or the plan's column, and a warning. Each panel is shown only when its
// part has lines.
void PreencheJustificativaPreco(TFormDuvida &dialogo, int produto, int segmento, int rca, int rcaPromocao,
                                const QString &canal, int plano, int cliente)
{
    const auto nomeParceiro = [](int parceiro) {
        return RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), parceiro).toString();
    };
    const auto descricaoLivro = [](int livro) {
        return RetornaValor(QStringLiteral("select lpdes from lp where lpcod=:0"), livro).toString();
    };

    // The book, and how it was reached.
    QStringList livroLinhas;
    // The book is looked for in order: the RCA's special book, then the customer's book, then the
    // book of the customer's locality. The assignment inside the else-if reuses livro for the
    // second step.
    int livro = RetornaValor(QStringLiteral("select rcalpcod from rca where rcaparcod=:0"), rca).toInt();
    if (livro > 0) {
        livroLinhas << QStringLiteral("Livro especial ") + precopedido::textoCodigo(livro) + QStringLiteral(" - ")
                           + descricaoLivro(livro) + QStringLiteral(" obtido através do RCA ")
                           + precopedido::textoCodigo(rca) + QStringLiteral(" - ") + nomeParceiro(rca);
    } else if ((livro = RetornaValor(QStringLiteral("select clilpcod from cli where cliparcod=:0"), cliente).toInt())
               > 0) {
        livroLinhas << QStringLiteral("Livro ") + precopedido::textoCodigo(livro) + QStringLiteral(" - ")
                           + descricaoLivro(livro) + QStringLiteral(" obtido através do Cliente ")
                           + precopedido::textoCodigo(cliente) + QStringLiteral(" - ") + nomeParceiro(cliente);
    } else {
        const QVariantList local =
            RetornaValor(QStringLiteral("select lpcod, loccod, locdes from loc join cli on loccod=cliloccod"
                                        " join lp on loclpcod=lpcod where cliparcod=:0"),
                         cliente)
                .toList();
        // With no locality row, value(0) is an invalid variant and gives 0. No line is added, and
        // the lookups below then run with book 0.
        livro = local.value(0).toInt();
        if (livro > 0)
            livroLinhas << QStringLiteral("Livro ") + precopedido::textoCodigo(livro) + QStringLiteral(" - ")
                               + descricaoLivro(livro) + QStringLiteral(" obtido através da Localidade ")
                               + precopedido::textoCodigo(local.value(1).toInt()) + QStringLiteral(" - ")
                               + local.value(2).toString();
    }

    // The channel, and the product's price in the book for it.
    QString precoCanal = QStringLiteral("tp_preco_venda_forca");
    QString nomeCanal = QStringLiteral("Canal : Força de Vendas. ");
    // "TL" maps to telemarketing and "BL" to counter; any other channel shows the sales-force
    // price. Here "BL" reads a different price column than in precoPrecificacao.
    if (canal == QLatin1String("TL")) {
        precoCanal = QStringLiteral("tp_preco_venda_telem");
        nomeCanal = QStringLiteral("Canal : Telemarketing. ");
    } else if (canal == QLatin1String("BL")) {
        precoCanal = QStringLiteral("tp_preco_venda_balcao");
        nomeCanal = QStringLiteral("Canal : Balcão. ");
    }
    const kv::Decimal precoLivro = kv::ValorDecimal(
        RetornaValor(QStringLiteral("select ") + precoCanal
                         + QStringLiteral(" from tabelas_preco where tp_lp_codigo=:0 and tp_pro_codigo=:1"),
                     QVariantList{livro, produto}));
    // The empty string ends the part with a blank line in the memo; the other parts end the same
    // way.
    livroLinhas << nomeCanal << QStringLiteral("Preço obtido no livro: ") + precopedido::moeda(precoLivro)
                << QString();

    // A promotion explains the price by itself, at the price the order takes
    // (f_preco_promocao, a fixed price as it is); the plan's column only
    // without one.
    const QString base = precopedido::precoPrecificacao(canal);
    // The promotion is looked for with rcaPromocao rather than rca, and without a collection type.
    // The seven columns are, in order: popcod, channel price, discount, packaging difference,
    // multiplier, description and the resulting promotion price.
    const QVariantList promo =
        RetornaValor(QStringLiteral("select popcod, ") + base
                         + QStringLiteral(" as preco, valor_promo, uvepercdifvv, uvemult, popdescricao, ")
                         + precopedido::precoPromocao(base)
                         + QStringLiteral(" from tabelas_preco join pro on procod = tp_pro_codigo"
                                          " join uve on uveestprocod = procod and uveestempparcod = :0"
                                          " and uvessegcod = :1")
                         + MontaJoinPromocao(canal, QString::number(plano), QString::number(cliente),
                                             QString::number(rcaPromocao), QString::number(livro))
                         + QStringLiteral(" where tp_lp_codigo = :2 and tp_pro_codigo = :3 and tp_disp = 'S'"),
                     QVariantList{CodigoEmpresa, segmento, livro, produto})
            .toList();
    QStringList promoLinhas, colunaLinhas, infoLinhas;
    kv::Decimal precoFinal;
    // The promotion part is used only when the row has all seven values and popcod is above 0;
    // otherwise the explanation falls back to the plan's column.
    if (promo.size() == 7 && promo.at(0).toInt() > 0) {
        const kv::Decimal mult = kv::ValorDecimal(promo.at(4));
        const kv::Decimal difEmbalagem = kv::ValorDecimal(promo.at(3));
        const kv::Decimal descPromo = kv::ValorDecimal(promo.at(2));
        precoFinal = kv::ValorDecimal(promo.at(6));
        promoLinhas << QStringLiteral("Promoção encontrada: ") + precopedido::textoCodigo(promo.at(0).toInt())
                           + QStringLiteral(" - ") + promo.at(5).toString()
                    << QStringLiteral("Multiplicador: ") + precopedido::numeroSimples(mult)
                    << QStringLiteral("Perc. Dif. Embalagem: ") + precopedido::moeda(difEmbalagem)
                    << QStringLiteral("Perc. Desc. Promoção: ") + precopedido::moeda(descPromo)
                    << QStringLiteral("Preço obtido na Promoção: ") + precopedido::moeda(precoFinal) << QString();
    } else {
        // The column is resolved in the same order as ColunaPrecoPlano, but without its checks, so
        // a plan without a column gives 0 here instead of throwing.
        const int especial = RetornaValor(QStringLiteral("select clippclpcod from clipp where clippppcod=:0 and "
                                                         "clippcliparcod=:1"),
                                          QVariantList{plano, cliente})
                                 .toInt();
        const int coluna = especial > 0
                               ? especial
                               : RetornaValor(QStringLiteral("select ppclpcod from pp where ppcod=:0"), plano).toInt();
        const QString descricaoColuna =
            RetornaValor(QStringLiteral("select clpdes from clp where clpcod=:0"), coluna).toString();
        const QString descricaoPlano =
            RetornaValor(QStringLiteral("select ppdes from pp where ppcod=:0"), plano).toString();
        QString linha = QStringLiteral("Coluna ") + precopedido::textoCodigo(coluna) + QStringLiteral(" - ")
                        + descricaoColuna;
        if (especial > 0)
            linha += QStringLiteral(" obtida através do Plano especial ") + precopedido::textoCodigo(plano)
                     + QStringLiteral(" - ") + descricaoPlano + QStringLiteral(" do Cliente ")
                     + precopedido::textoCodigo(cliente) + QStringLiteral(" - ") + nomeParceiro(cliente);
        else
            linha += QStringLiteral(" obtida através do Plano ") + precopedido::textoCodigo(plano)
                     + QStringLiteral(" - ") + descricaoPlano;
        colunaLinhas << linha;
        // The warning is added when the book has no lpclp row for the column, which is when the
        // column's prices may come out as zero.
        if (!ExisteRegistro(QStringLiteral("SELECT lpclplpcod FROM LPCLP WHERE lpclplpcod =:0 AND lpclpclpcod =:1 "),
                            QVariantList{livro, coluna}))
            infoLinhas << QStringLiteral("A coluna ") + precopedido::textoCodigo(coluna)
                              + QStringLiteral(" utilizada pelo plano não foi encontrada no livro: ")
                              + precopedido::textoCodigo(livro)
                       << QStringLiteral("Os preços podem aparecer zerados.");
        // A plan without a column has no price column to read.
        if (coluna > 0)
            precoFinal =
                kv::ValorDecimal(RetornaValor(QStringLiteral("select ") + precopedido::colunaPreco(coluna)
                                                  + QStringLiteral(" from ") + kv::TabelaPrecosCanal(canal, cliente)
                                                  + QStringLiteral(" where tp_cl_lpcod=:0 and tp_cl_procod=:1 and "
                                                                   "tp_cl_ssegcod =:2"),
                                              QVariantList{livro, produto, segmento}));
        // The multiplier is taken from the first packaging row found for the product, segment and
        // company.
        const kv::Decimal mult = kv::ValorDecimal(
            RetornaValor(QStringLiteral("select uvemult from uve where uveestprocod=:0 and uvessegcod=:1"
                                        " and uveestempparcod=:2 limit 1"),
                         QVariantList{produto, segmento, CodigoEmpresa}));
        colunaLinhas << QStringLiteral("Multiplicador: ") + precopedido::numeroSimples(mult)
                     << QStringLiteral("Preço obtido na coluna: ") + precopedido::moeda(precoFinal) << QString();
    }

    // The final price memo is always filled, so a case that finds no price shows the default value
    // of kv::Decimal.
    dialogo.MemoLivro->SetLines(livroLinhas);
    dialogo.MemoPromo->SetLines(promoLinhas);
    dialogo.MemoCol->SetLines(colunaLinhas);
    dialogo.MemoINFO->SetLines(infoLinhas);
    dialogo.MemoINFO->SetVisible(!infoLinhas.isEmpty());
    dialogo.MemoPreco->SetLines({QStringLiteral("Preço Final: ") + precopedido::moeda(precoFinal), QString()});
    dialogo.PanelLivro->SetVisible(!livroLinhas.isEmpty());
    dialogo.PanelPromo->SetVisible(!promoLinhas.isEmpty());
    dialogo.PanelCol->SetVisible(!colunaLinhas.isEmpty());
}

}  // namespace kv

// The dialog is owned by the unique_ptr and destroyed once the modal dialog closes.
void JustificaPreco(int produto, int segmento, int rca, int rcaPromocao, const QString &canal, int plano, int cliente)
{
    const auto dialogo = std::make_unique<TFormDuvida>();
    kv::PreencheJustificativaPreco(*dialogo, produto, segmento, rca, rcaPromocao, canal, plano, cliente);
    dialogo->ShowModal();
}

// Reads the product's discount from the book, from entries marked available ('S') only.
kv::Decimal DescontoProdutoLivro(int livro, int produto)
{
    return kv::ValorDecimal(RetornaValor(QStringLiteral("select tp_desconto_produto from tabelas_preco where "
                                                        "tp_lp_codigo=:0 and tp_pro_codigo=:1 and tp_disp = 'S' "),
                                         QVariantList{livro, produto}));
}

// For example, with no special plan, a book discount of 5, RCA class discounts of 3 and 8, and a
// customer order discount of 10 with the flag set, the limit is 10. A typed 9 passes, a typed 10
// also passes because equality is allowed, and 10.01 fails.
bool DescontoItemPermitido(int cliente, int plano, int livro, int produto, const kv::Decimal &descontoDigitado,
                           const kv::Decimal &descontoPlanoEspecial, const kv::Decimal &descontoClasseRcaPedido,
                           const kv::Decimal &descontoClasseRcaUsuario, const kv::Decimal &descontoPedidoCliente,
                           bool clienteUsaDescontoPedido)
{
    kv::Decimal limite;
    if (ExisteRegistro(QStringLiteral("select clippppcod from clipp where clippcliparcod=:0 and clippppcod=:1"),
                       QVariantList{cliente, plano})) {
        // The special plan's discount replaces every other limit.
        limite = descontoPlanoEspecial;
    } else {
        limite = std::max({DescontoProdutoLivro(livro, produto), descontoClasseRcaPedido, descontoClasseRcaUsuario});
        if (clienteUsaDescontoPedido && descontoPedidoCliente > limite)
            limite = descontoPedidoCliente;
    }
    return descontoDigitado <= limite;
}

bool DescontoClientePermitido(bool clienteUsaDescontoPedido, const kv::Decimal &percentual,
                              const kv::Decimal &descontoPedidoCliente)
{
    // A customer who does not use the order discount always passes; otherwise, for example, 12
    // fails against a limit of 10.
    return !clienteUsaDescontoPedido || percentual <= descontoPedidoCliente;
}
