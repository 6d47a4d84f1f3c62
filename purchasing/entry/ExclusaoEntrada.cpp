/*
 * Checks whether a goods entry may be deleted, then undoes and deletes it.
 * ConfereExclusaoTelaEntrada runs the screen's checks. ExcluiEntrada then works inside one
 * transaction: it locks the header, checks its status again, and runs ConfereDesfazEntrada on
 * payables documents, disaggregation, returns and stock. It then reverses the average costs, takes
 * the line and lot quantities back out, deletes the payables, reopens the purchase order and marks
 * the entry 'EX'. Stock rows are read and updated in product order, the order the save takes them
 * in, and any exception rolls the transaction back and is thrown again.
 */
#include "purchasing/entry/ExclusaoEntrada.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/CustoItemEntrada.h"
#include "purchasing/entry/EstoqueItemEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/TPoliticaCustoMedio.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace exclusaoentrada {

using kv::Decimal;

// Status G or GC, the same test PreparaEstoqueItem applies before moving the quantities on order
// and blocked.
bool gerencial(const DadosOperacao &op)
{
    const QString s = op.status.trimmed();
    return s == QLatin1String("G") || s == QLatin1String("GC");
}

// Template for the lot movement functions; the caller swaps the function name and keeps the 14
// placeholders and their casts.
const char *const kLote = "select f_insert_estlotemv(:0, :1, :2, cast(:3 as text), cast(:4 as text), cast(:5 as "
                          "numeric),:6, cast(:7 as text), cast(:8 as text), cast(:9 as numeric),cast(:10 as text), "
                          "cast(:11 as text), :12, :13) ";

} // namespace exclusaoentrada

namespace kv {

// Walks every lot row of the entry in product, lot and packaging order. For each it posts a
// movement of its quantity and one of its pending quantity through f_insert_estlotependmv, each
// only when positive. natureza and historico come from the caller.
void MovimentaLotesEntrada(int nfcod, int empresa, int numero, const QString &status, const QString &natureza,
                           const QString &rotina, const QString &historico)
{
    using namespace exclusaoentrada;
    const auto lotes = AbreConsulta(QStringLiteral("select * from nfilote where nfilotenfcod = :0 order by "
                                                   "nfiloteprocod, nfilotelotecod, nfiloteuvecod"),
                                    nfcod);
    for (; !lotes->Eof(); lotes->Next()) {
        // 14 values for :0 to :13: company, product, packaging, description, unit, multiplier,
        // lot, nature, trimmed status, quantity, routine, historic, number and user.
        const auto movimento = [&](const char *funcao, const Decimal &quantidade) {
            ExecutaSQL(QString::fromLatin1(kLote).replace(QStringLiteral("f_insert_estlotemv"),
                                                          QString::fromLatin1(funcao)),
                       QVariantList{empresa, kv::InteiroCampo(*lotes, "nfiloteprocod"),
                                    kv::InteiroCampo(*lotes, "nfiloteuvecod"),
                                    kv::TextoCampo(*lotes, "nfiloteuvedes"), kv::TextoCampo(*lotes, "nfiloteuveun"),
                                    kv::DecimalCampo(*lotes, "nfiloteuvemult").toVariant(),
                                    kv::InteiroCampo(*lotes, "nfilotelotecod"), natureza, status.trimmed(),
                                    quantidade.toVariant(), rotina, historico, numero, CodigoUsuario});
        };
        const Decimal quantidade = kv::DecimalCampo(*lotes, "nfiloteqtde");
        if (quantidade.sign() > 0)
            movimento("f_insert_estlotemv", quantidade);
        const Decimal pendente = kv::DecimalCampo(*lotes, "nfiloteqtdedevolpend");
        if (pendente.sign() > 0)
            movimento("f_insert_estlotependmv", pendente);
    }
}

void BaixaLotesEntrada(const ExclusaoEntrada &e)
{
    // Lots leave with nature 'S', the reverse of the entry.
    MovimentaLotesEntrada(e.nfcod, e.empresa, e.numero, e.Operacao.status, QStringLiteral("S"), e.Rotina,
                          QStringLiteral("BAIXANDO LOTE - EXCLUSÃO DE NOTA DE ENTRADA"));
}

} // namespace kv

namespace exclusaoentrada {

// For each line, taken in product then sequence order, posts an 'S' movement of its packaging
// quantity, then a pending movement when it has one. It then updates `est` to put units back on
// order, release blocked units of an entry still 'NA', and restore the last-entry data. The lots
// are moved last.
void estornaItens(const kv::ExclusaoEntrada &e, const QString &status)
{
    const DadosOperacao &op = e.Operacao;
    // Product order: the `est` rows are taken in the order every save takes
    // them.
    const auto itens = AbreConsulta(QStringLiteral("select nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, "
                                                   "nfiqtde, nfiqtdedevolpend, nfinfempparcod from nfi where "
                                                   "nfinfcod = :0 order by nfiprocod, nfiseq"),
                                    e.nfcod);
    for (; !itens->Eof(); itens->Next()) {
        const int produto = kv::InteiroCampo(*itens, "nfiprocod");
        const Decimal quantidade = kv::DecimalCampo(*itens, "nfiqtde");
        const Decimal unidades = quantidade * kv::DecimalCampo(*itens, "nfiuvemult");
        const QVariantList embalagem{e.empresa,
                                     produto,
                                     kv::InteiroCampo(*itens, "nfiuvecod"),
                                     kv::TextoCampo(*itens, "nfiuvedes"),
                                     kv::TextoCampo(*itens, "nfiuveun"),
                                     kv::DecimalCampo(*itens, "nfiuvemult").toVariant(),
                                     QStringLiteral("S"),
                                     op.status.trimmed()};
        QVariantList estmv = embalagem;
        // 17 arguments, matching those the save passes, here with the cancellation historic and
        // origin.
        estmv << quantidade.toVariant() << e.Rotina << QStringLiteral("CANCELAMENTO DE ENTRADA DE MERCADORIA")
              << e.numero << CodigoUsuario << e.parceiro << op.codigo << QStringLiteral("CANCELAMENTO") << e.nfcod;
        ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                  "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                                  "text),cast(:10 as text),:11,:12,:13,:14,cast(:15 as text),:16);"),
                   estmv);
        const Decimal pendente = kv::DecimalCampo(*itens, "nfiqtdedevolpend");
        if (pendente.sign() > 0) {
            QVariantList pend = embalagem;
            pend << pendente.toVariant() << e.Rotina << QStringLiteral("EXCLUSÃO DE ENTRADA DE MERCADORIA")
                 << e.numero << CodigoUsuario;
            ExecutaSQL(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 "
                                      "as numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                                      "text),cast(:10 as text),:11,:12);"),
                       pend);
        }
        QVariantList valores;
        QString sql = QStringLiteral("Update est set estappcod = estappcod");
        // The on-order and blocked figures change only for status G or GC, by the units rounded to
        // four decimals; blocked falls only when the entry's status is 'NA'.
        if (gerencial(op)) {
            if (op.cped)
                sql += QStringLiteral(", estqtdecompra = coalesce(estqtdecompra, 0) + cast(")
                       + kv::ParametroSQL(valores, kv::ArredondaCusto(unidades).toVariant())
                       + QStringLiteral(" as numeric)");
            if (status == QLatin1String("NA"))
                sql += QStringLiteral(", estqtdebloq = coalesce(estqtdebloq, 0) - cast(")
                       + kv::ParametroSQL(valores, kv::ArredondaCusto(unidades).toVariant())
                       + QStringLiteral(" as numeric)");
        }
        // The restored last-entry assignments go between the set clauses and the Where, so their
        // placeholders stay in the order their values were appended.
        sql += kv::TextoAtribuicoes(kv::RestauraUltimaEntrada(op, e.nfcod, produto, e.empresa), valores);
        sql += QStringLiteral(" Where estprocod=") + kv::ParametroSQL(valores, produto);
        sql += QStringLiteral(" and estempparcod= ")
               + kv::ParametroSQL(valores, kv::InteiroCampo(*itens, "nfinfempparcod"));
        ExecutaSQL(sql, valores);
    }
    kv::BaixaLotesEntrada(e);
}

} // namespace exclusaoentrada

namespace kv {

// Finds the documents tied through cde to the entry's payables, deletes each one's docs, cde and
// doc rows, and then deletes the payments and the payables themselves. PagarDaEntrada gives the
// condition and fills entrada with its values, which all three queries reuse.
void ExcluiPagarNota(int nfcod, int empresa)
{
    QVariantList entrada;
    const QString daEntrada = PagarDaEntrada(entrada, nfcod, empresa);
    const auto documentos = AbreConsulta(QStringLiteral("select distinct cdedoccod from cde join cpr on "
                                                        "cdecprpgcprcod=cprcod and cdecprpgcprempparcod=cprempparcod "
                                                        "where ")
                                             + daEntrada,
                                         entrada);
    QVariantList codigos;
    // The codes are all read before any delete touches cde, the table this query reads.
    for (; !documentos->Eof(); documentos->Next())
        codigos << documentos->Fields()[0]->Value();
    for (const QVariant &documento : codigos) {
        const QVariantList chave{documento, empresa};
        // Child rows first: docs and cde go before the doc they point to.
        ExecutaSQL(QStringLiteral("delete from docs where docsdoccod=:0 and docsdocempparcod=:1"), chave);
        ExecutaSQL(QStringLiteral("delete from cde where cdedoccod=:0 and cdecprpgcprempparcod =:1 "), chave);
        ExecutaSQL(QStringLiteral("delete from doc where doccod=:0 and docempparcod =:1"), chave);
    }
    ExecutaSQL(QStringLiteral("delete from cprpg where (cprpgcprempparcod, cprpgcprcod) in (select cprempparcod, cprcod "
                              "from cpr where ")
                   + daEntrada + QStringLiteral(")"),
               entrada);
    ExecutaSQL(QStringLiteral("delete from cpr where ") + daEntrada, entrada);
}

QString StatusEntrada(int nfcod)
{
    return RetornaValor(QStringLiteral("select nfsta from nf where nfcod =:0 "), nfcod).toString().trimmed();
}

bool PodeExcluirEntradaAtualizada(int funcionario)
{
    // Only an employee whose function code is 1 or 16 may delete an entry that has already been
    // released.
    const int funcao = RetornaValor(QStringLiteral("select funfunccod from fun where funparcod=:0"), funcionario)
                           .toInt();
    return funcao == 1 || funcao == 16;
}

// Returns empty when the stock can give the units back, or when the operation is not G or GC;
// otherwise returns a multi-line message about the first product that falls short.
QString ConfereEstoqueExclusao(int nfcod, const DadosOperacao &operacao, int empresa, bool bloqueada)
{
    if (!exclusaoentrada::gerencial(operacao))
        return QString();
    // An entry not released yet takes its units out of the blocked stock it
    // posted, which must still hold them; a released one out of the free
    // stock.
    const QString expressao = bloqueada ? QStringLiteral("coalesce(estqtdebloq, 0) ")
                              : operacao.estoquePendente.trimmed() == QLatin1String("S")
                                  ? QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdediverg)) ")
                                  : QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdepend - "
                                                   "estqtdediverg)) ");
    // One figure per product (two lines of one product leave together), in
    // product order: inside a transaction the stock rows are locked in the
    // order every save takes them, and stay locked until the units leave.
    const auto itens = AbreConsulta(QStringLiteral("select nfiprocod, min(prodes) as prodes, sum(nfiqtde * nfiuvemult) "
                                                   "as unidades from nfi join pro on procod = nfiprocod where "
                                                   "nfinfcod = :0 group by nfiprocod order by nfiprocod"),
                                    nfcod);
    for (; !itens->Eof(); itens->Next()) {
        const int produto = InteiroCampo(*itens, "nfiprocod");
        const Decimal unidades = DecimalCampo(*itens, "unidades");
        Decimal disponivel;
        Decimal::fromVariant(RetornaValor(QStringLiteral("select ") + expressao
                                              + QStringLiteral(" as qtde from est where estprocod =:0 and "
                                                               "estempparcod =:1 for update"),
                                          QVariantList{produto, empresa}),
                             &disponivel);
        // For example, a product the entry brought 40 units of, with 30 free now, stops the loop
        // with a message showing both figures.
        if (unidades > disponivel)
            return QStringList{QStringLiteral(" O produto: ") + QString::number(produto) + QStringLiteral(" - ")
                                   + TextoCampo(*itens, "prodes")
                                   + QStringLiteral(" não possui quantidade disponível compatível com a quantidade do "
                                                    "item na nota fiscal."),
                               QStringLiteral(" Qtde. a ser excluída: ") + unidades.toString(),
                               QStringLiteral(" Qtde. disponível em estoque: ") + disponivel.toString(),
                               QStringLiteral(" Isso ocorreu provavelmente porque a quantidade de estoque liberada "
                                              "nessa nota está sendo utilizada em algum pedido de venda ou ordem de "
                                              "produção."),
                               QStringLiteral(" Verifique quais desses estão reservando a mercadoria e tente "
                                              "novamente.")}
                .join(QStringLiteral("\r\n"));
    }
    return QString();
}

// Throws on the first reason the undo would be wrong: a payables document neither 'LA' nor 'EX', a
// disaggregation time, a live return note, or, when saiEstoque holds, too little stock.
void ConfereDesfazEntrada(int nfcod, int empresa, const DadosOperacao &operacao, const QString &status,
                          bool saiEstoque)
{
    // The entry's own payables, the very rows its deletion takes, their
    // documents locked: a payment on another workstation waits, and one made
    // before is seen.
    QVariantList entrada;
    const QString daEntrada = PagarDaEntrada(entrada, nfcod, empresa);
    const auto documentos = AbreConsulta(
        QStringLiteral("select doccod, docsta from doc join cde on cdedoccod = doccod and cdecprpgcprempparcod = "
                       "docempparcod join cpr on cdecprpgcprcod = cprcod and cdecprpgcprempparcod = cprempparcod "
                       "where ")
            + daEntrada + QStringLiteral(" order by doccod for update of doc"),
        entrada);
    // Open is 'LA'; a document cancelled already ('EX') holds no money.
    for (; !documentos->Eof(); documentos->Next()) {
        const QString situacao = TextoCampo(*documentos, "docsta");
        if (situacao != QLatin1String("LA") && situacao != QLatin1String("EX"))
            throw Exception(QString::fromUtf8(MensagemEntradaFinanceiroAlterado));
    }
    // A disaggregated entry's principal products left the stock for their
    // cuts: undoing its lines would take them out a second time and leave
    // the cuts in stock. Read under the entry's lock, which the
    // disaggregation takes too.
    const QVariant desagregada =
        RetornaValor(QStringLiteral("select to_char(nfdesaghorario, 'DD/MM/YYYY HH24:MI') from nf where nfcod = :0"),
                     nfcod);
    // A null or empty time means the entry was never disaggregated; when it was, the time is
    // appended to the message.
    if (!desagregada.isNull() && !desagregada.toString().isEmpty())
        throw Exception(QString::fromUtf8(MensagemEntradaDesagregada) + desagregada.toString());
    // A live return to the supplier took part of the goods back: undoing
    // the entry would take those units out a second time.
    const QVariant devolucao = RetornaValor(
        QStringLiteral("select string_agg(cast(nfnum as varchar) || '/' || nfserie, ', ' order by nfnum) from nf "
                       "where nfdevolnfcod = :0 and nfsta <> 'EX' and nfcod <> :1"),
        QVariantList{nfcod, nfcod});
    if (!devolucao.isNull() && !devolucao.toString().isEmpty())
        throw Exception(QString::fromUtf8(MensagemEntradaComDevolucao) + devolucao.toString());
    if (saiEstoque) {
        // An entry in 'NA' is checked against its blocked stock, any other against free stock.
        const QString estoque = ConfereEstoqueExclusao(nfcod, operacao, empresa, status == QLatin1String("NA"));
        if (!estoque.isEmpty())
            throw Exception(estoque);
    }
}

QString ConfereConhecimentoExclusao(int conhecimento, int empresa)
{
    // Zero or a negative code means no freight bill, and nothing is refused.
    if (conhecimento <= 0)
        return QString();
    return QStringLiteral("Essa nota já está presente em um Conhecimento de frete. \r\nConhecimento: ")
           + RetornaValor(QStringLiteral("select cast(cfrete_conhecimento||' - '||pardes as varchar(254)) from cfrete "
                                         "join par on cfrete_fornecedor_cod = parcod where cfrete_id = :0 and "
                                         "cfrete_empparcod = :1 "),
                          QVariantList{conhecimento, empresa})
                 .toString();
}

void ExcluiEntrada(const ExclusaoEntrada &e)
{
    TControleTransacao::IniciarTransacao(&e);
    try {
        // The row stays locked to the end: a second deletion waits here and
        // then finds 'EX'.
        const auto nota = AbreConsulta(QStringLiteral("select nfsta, coalesce(nfpccod, 0) as pedido from nf where "
                                                      "nfcod = :0 and nfempparcod = :1 for update"),
                                       QVariantList{e.nfcod, e.empresa});
        // A missing row gives an empty status; it passes the 'EX' test and fails the next one
        // whenever StatusConferido is set.
        const QString status = nota->IsEmpty() ? QString() : TextoCampo(*nota, "nfsta");
        if (status == QLatin1String("EX"))
            throw Exception(QString::fromUtf8(MensagemEntradaJaExcluida));
        // Released on another workstation after the screen's checks: the
        // checks of a released entry were never made.
        if (!e.StatusConferido.isEmpty() && status != e.StatusConferido)
            throw Exception(QString::fromUtf8(MensagemEntradaStatusAlterado));
        // Stock is undone only when the caller asks for it and the operation posts stock.
        const bool saiEstoque = e.MovimentaEstoque && OperacaoPostaEstoque(e.Operacao);
        ConfereDesfazEntrada(e.nfcod, e.empresa, e.Operacao, status, saiEstoque);
        // The averages first, while the entry's units are still in stock.
        EstornaCustoMedio(QString::fromLatin1(OrigemCustoMedioNota), e.nfcod);
        if (saiEstoque)
            exclusaoentrada::estornaItens(e, status);
        // The payables are deleted whether or not stock moved.
        ExcluiPagarNota(e.nfcod, e.empresa);
        // The purchase order the save closed is open again, as its quantity
        // is on order again.
        const int pedido = nota->IsEmpty() ? 0 : InteiroCampo(*nota, "pedido");
        // Only an order in 'FT' goes back to 'AA', and only for operations with cped.
        if (e.Operacao.cped && pedido > 0)
            ExecutaSQL(QStringLiteral("update pc set pcsta = 'AA' where pccod = :0 and pcempparcod = :1 and pcsta = "
                                      "'FT'"),
                       QVariantList{pedido, e.empresa});
        ExecutaSQL(QStringLiteral("delete from nfod where nfodnfcod = :0 "), e.nfcod);
        // The entry's blind count goes too, so it is no longer pending.
        ExecutaSQL(QStringLiteral("delete from entrcega where entrceganfcod = :0 "), e.nfcod);
        // The header is kept and marked 'EX', which a later deletion finds under the lock above.
        ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0 and nfempparcod = :1"),
                   QVariantList{e.nfcod, e.empresa});
        ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0)"), e.empresa);
        TControleTransacao::ConfirmarTransacao(&e);
    } catch (...) {
        // Any exception, EAbort included, rolls back everything written since IniciarTransacao and
        // is thrown on.
        TControleTransacao::DesfazerTransacao(&e);
        throw;
    }
}

// The screen's checks before ExcluiEntrada. An 'EX' entry is refused. A released one needs
// permission and a confirmation (a missing or declined one raises EAbort), free stock when the
// operation posts it, and no freight bill. An 'NA' entry skips all of these.
void ConfereExclusaoTelaEntrada(const ExclusaoEntrada &e, const QString &status, const QString &tipoEmissao,
                                int conhecimento, int usuario, const std::function<bool(const QString &)> &confirma)
{
    if (status == QLatin1String("EX"))
        throw Exception(QString::fromUtf8(MensagemEntradaJaExcluida));
    if (status != QLatin1String("NA")) {
        if (!PodeExcluirEntradaAtualizada(usuario))
            throw Exception(QString::fromUtf8(MensagemEntradaJaAtualizada));
        if (!confirma
            || !confirma(QStringLiteral("Nota já atualizada!\r\nTem certeza que deseja excluir esta nota fiscal?")))
            throw EAbort();
        // Only stock that the deletion takes out must still be free.
        if (OperacaoPostaEstoque(e.Operacao)) {
            // Called without the blocked flag, because the entry here is already released.
            const QString estoque = ConfereEstoqueExclusao(e.nfcod, e.Operacao, e.empresa);
            if (!estoque.isEmpty())
                throw Exception(estoque);
        }
        const QString frete = ConfereConhecimentoExclusao(conhecimento, e.empresa);
        if (!frete.isEmpty())
            throw Exception(frete);
    }
    // Applies to every status and is checked last, so a released entry is asked for confirmation
    // before this refusal.
    if (tipoEmissao != QLatin1String("T"))
        throw Exception(QStringLiteral("Não é possível excluir uma nota impressa em próprio formulário nessa "
                                       "rotina."));
}

} // namespace kv
