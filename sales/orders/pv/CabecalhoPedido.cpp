/*
 * Reads and checks what an order header takes from its customer, his plan and collection types,
 * his price book and representative, and re-prices an item for another plan. Each function runs
 * one or two statements through the SqlHelpers calls and reads the answer positionally. Most hand
 * back a value, or a refusal text that is empty when nothing refuses, for the screen to show;
 * LivroPrecoCliente and VerificaUFLivroPreco raise an Exception instead, and
 * AtualizaPromocoesEspeciais writes. Values are bound as parameters, except codes built from
 * integers that are joined into statement text.
 */
#include "sales/orders/pv/CabecalhoPedido.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/RotinasPedido.h"

#include <QStringList>
#include <QVariantList>

namespace kv {

ClientePedido LeClientePedido(int cliente)
{
    // The first collection type comes along only when its document kind
    // suits the plan: no cheque or cash document for a term plan, only those
    // for a cash plan.
    const QVariantList d = RetornaValor(QStringLiteral(R"(select cliparcod, clibloq, parcnpjcpf, parfan, tccod, tcdes,
  clibloqauto, cli_plano_pagamento, plpgdes, plpgpzmedio, clinegociacao, cliloccod, cliracod, locpraccod, locdes,
  clibaient, clicalcdebcred, clibloqobs, cliobsnf, cliopnfcod
from cli
join par on parcod = cliparcod
left join loc on loccod = cliloccod
left join plpg on plpgcod = cli_plano_pagamento
left join clitc on clitccliparcod = cliparcod and clitcseq = 1
left join tc on tccod = clitctccod
  and case when coalesce(plpgpzmedio,0) > 0 then coalesce(tctdoc,'') not in ('DH','CH')
           else coalesce(tctdoc,'') in ('DH','CH') end
where cliparcod = :0)"),
                                        cliente)
                               .toList();
    ClientePedido c;
    // Columns are read with value(), so an absent one reads as 0 or empty rather than failing;
    // existe rests only on cliparcod being positive.
    c.existe = d.value(0).toInt() > 0;
    c.bloqueado = d.value(1).toString().trimmed();
    c.documento = d.value(2).toString().trimmed();
    c.fantasia = d.value(3).toString();
    c.cobranca = d.value(4).toInt();
    c.cobrancaDescricao = d.value(5).toString();
    c.bloqueioAutomatico = d.value(6).toString().trimmed();
    c.plano = d.value(7).toInt();
    c.planoDescricao = d.value(8).toString();
    // The plan's average term goes through ValorDecimal so later term comparisons keep its exact
    // digits.
    c.planoPrazoMedio = ValorDecimal(d.value(9));
    c.negociacao = d.value(10).toString().trimmed();
    c.localidade = d.value(11).toInt();
    c.rota = d.value(12).toInt();
    c.praca = d.value(13).toInt();
    c.localidadeDescricao = d.value(14).toString();
    c.bairroEntrega = d.value(15).toString();
    // Only "S" after trimming turns flex on; anything else, null included, leaves it off.
    c.calculaFlex = d.value(16).toString().trimmed() == QLatin1String("S");
    c.observacaoBloqueio = d.value(17).toString();
    c.observacaoNota = d.value(18).toString();
    c.operacao = d.value(19).toInt();
    return c;
}

QString PendenciaFinanceiraCliente(int cliente, int diasAtraso, bool contaAvalizadas)
{
    // Stays empty when neither check finds a row; the overdue check counts open instalments
    // (status other than BA, EX, RN) due at least diasAtraso days ago, so with 0 one due today
    // already counts.
    QString texto;
    // Card, cash and "other" instalments are collected by others, and a
    // guarantor answers for his own: neither blocks the customer when he is
    // taken (approving his order counts the guaranteed ones too).
    if (ExisteRegistro(QStringLiteral(R"(select 'ATRASOU' from doc join tc on tccod=doctccod
where docsta not in ('BA','EX','RN')
  and docdevparcod=:0
  and doctipo in ('CRC','CRO')
  and (not coalesce(tctipo,'') in ('CARTAO_CREDITO','CARTAO_DEBITO','DINHEIRO','OUTRO'))
  and (coalesce(docavalistaparcod,0) = 0 or cast(:1 as integer) = 1)
group by docdvenc having (cast(now() as date) - docdvenc)>=:2 limit 1)"),
                       QVariantList{cliente, contaAvalizadas ? 1 : 0, diasAtraso}))
        texto = QStringLiteral("Recepção de Pedido bloqueada automaticamente devido parcela em atraso. "
                               "Verifique a movimentação do cliente.");
    // Checked after the overdue instalment and assigned over its text: a customer with both gets
    // the returned-cheque message.
    if (ExisteRegistro(
            QStringLiteral("select 'DEVOLVEU' from doc where docsta='DD' and docdevparcod=:0 and doctipo='CRC'"),
            cliente))
        texto = QStringLiteral("Recepção de Pedido bloqueada automaticamente devido devolução de cheque. "
                               "Verifique a movimentação do cliente.");
    return texto;
}

int DiasAtrasoEmpresa(int empresa)
{
    // A company whose setting has no value reads 0, so any open instalment due today or earlier
    // counts.
    return RetornaValor(QStringLiteral("select confdiasatraso from conf where confempparcod = :0"), empresa).toInt();
}

int CobrancaClientePlano(int cliente, int plano)
{
    // The plan's average term is read in the subquery; several fitting types resolve to the lowest
    // clitcseq. A plan without a term fits no range and gives 0.
    return RetornaValor(QStringLiteral(R"(select tccod from clitc join tc on tccod = clitctccod
where clitccliparcod = :0
  and (select plpgpzmedio from plpg where plpgcod = :1) between tcpzmediomin and tcpzmediomax
order by clitcseq limit 1)"),
                        QVariantList{cliente, plano})
        .toInt();
}

bool CobrancaServePrazo(int cliente, int cobranca, const Decimal &prazoMedio)
{
    // Unlike CobrancaClientePlano this also needs tccom 'S', and the term is bound as Decimal text
    // cast to numeric so its exact digits are compared.
    return ExisteRegistro(QStringLiteral(R"(select tccod from clitc join tc on tccod = clitctccod
where clitccliparcod = :0 and tccod = :1 and tccom = 'S'
  and cast(:2 as numeric) between tcpzmediomin and tcpzmediomax)"),
                          QVariantList{cliente, cobranca, prazoMedio.toString()});
}

int LivroPrecoCliente(int cliente, int empresa)
{
    // f_livro_do_cliente picks the book; a null or non-positive answer becomes the refusal below.
    const int livro =
        RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"), QVariantList{cliente, empresa}).toInt();
    if (livro <= 0)
        throw Exception(QStringLiteral("Nenhum livro de preço definido para esse cliente e para essa empresa."));
    return livro;
}

void VerificaUFLivroPreco(int livro, int cliente)
{
    // Without a book or customer there is nothing to compare and nothing is raised.
    if (livro <= 0 || cliente <= 0)
        return;
    // Both states are trimmed, so padding alone never counts as a difference.
    const QString ufLivro = RetornaValor(QStringLiteral("select lpuf from lp where lpcod = :0"), livro).toString().trimmed();
    const QString ufVenda =
        RetornaValor(QStringLiteral("select munufsigla from cli join mun on muncod = climuncodent where cliparcod = :0"),
                     cliente)
            .toString()
            .trimmed();
    if (ufLivro == ufVenda)
        return;
    // Without a delivery municipality there is no sale state to compare:
    // say what is missing rather than blame the price book.
    if (ufVenda.isEmpty())
        throw Exception(QStringLiteral("Cliente sem município de entrega.\r\nInformar o município de entrega no "
                                       "cadastro do cliente."));
    throw Exception(QStringLiteral("UF Venda difere da UF Livro de Preço.\r\nUF Venda: ") + ufVenda
                    + QStringLiteral("\r\nUF Livro: ") + ufLivro
                    + QStringLiteral("\r\nInformar Livro de Preço correto no cadastro de cliente em dados gerenciais."));
}

QString DescricaoLivroPreco(int livro)
{
    // The code and description are joined in the statement; a book that is not found gives an
    // empty text.
    return RetornaValor(QStringLiteral("select lpcod||'-'||lpdes from lp where lpcod =:0"), livro).toString();
}

QString FiltroOperacaoCPF(const QString &documento)
{
    // Digits only are counted, so a formatted CPF "123.456.789-01" gives 11 and adds the
    // condition, while a 14-digit CNPJ adds nothing.
    return SoDigitos(documento).size() < 12 ? QStringLiteral(" and eol_vende_cpf = 'S' ") : QString();
}

QString FiltroProdutosRCA(int rca)
{
    // The join is built only when the representative has at least one rcapro row; without any, the
    // lookup stays unrestricted.
    if (!ExisteRegistro(QStringLiteral("select rcaprorcaparcod from rcapro where rcaprorcaparcod =:0"), rca))
        return QString();
    // The code is a number: nothing but digits reaches the statement.
    return QStringLiteral("join rcapro on rcaproprocod = procod                and rcaprorcaparcod = ")
           + QString::number(rca);
}

RepresentanteCliente RepresentantePrincipalCliente(int cliente)
{
    // Inner joins: a customer without a principal representative, or with one whose par row is not
    // active (parsit 'A'), gives code 0 and an empty name.
    const QVariantList d = RetornaValor(QStringLiteral(R"(select rcaparcod,pardes from cli
join rca on  cliparcod = :0 and clircaparcod = rcaparcod
join par on parsit='A' and rcaparcod = parcod)"),
                                        cliente)
                               .toList();
    return {d.value(0).toInt(), d.value(1).toString()};
}

QString RecusaClienteNFe(int cliente)
{
    const QVariantList d = RetornaValor(QStringLiteral("select cliparcod,cliruaent,clibaient,parcnpjcpf from cli "
                                                       "join par on parcod = cliparcod where cliparcod = :0"),
                                        cliente)
                               .toList();
    // Checked in this order, so only the first missing item is reported; a customer not found also
    // reads as having no delivery street.
    if (d.value(1).toString().trimmed().isEmpty())
        return QStringLiteral("Cliente não possui Endereço de Entrega.");
    if (d.value(2).toString().trimmed().isEmpty())
        return QStringLiteral("Cliente não possui Bairro de Entrega.");
    // A document of "*" is refused as invalid for NF-e, while a filled street and district pass.
    if (d.value(3).toString().trimmed() == QLatin1String("*"))
        return QStringLiteral("Cliente não possui um CNPJ/CPF válido para NF-e.");
    return QString();
}

Decimal ValorVendaNovoPlano(const Decimal &tabelaAnterior, const Decimal &vendaAnterior, const Decimal &tabelaNova)
{
    // Old table 10.00, old sale 9.00 and new table 12.00 give 12.00 × 9.00 / 10.00 = 10.8000,
    // divided to 4 places with half-even rounding.
    if (tabelaAnterior.isZero())
        return tabelaNova;
    // new table x (1 - (old table - old sale) / old table) = new table x old sale / old table
    return tabelaNova.multiply(vendaAnterior).divide(tabelaAnterior, 4, Rounding::HalfEven);
}

PrecoPlano PrecoItemPlano(int livro, int rca, int cliente, int plano, int cobranca, int produto, int embalagem)
{
    // The leading 1 tells that a row came back; the product code goes to f_preco as text and again
    // as an integer to pick its row, and the table value is rounded to 2 places in the statement.
    const QVariantList d = RetornaValor(QStringLiteral(R"(select 1, round(fprvltab,2), fprindiceipi
from f_preco(:0,:1,:2,:3,:4,:5,null)
where fprprocod = :6 and fprembcod = :7)"),
                                        QVariantList{livro, rca, cliente, plano, cobranca, QString::number(produto),
                                                     produto, embalagem})
                               .toList();
    PrecoPlano p;
    p.existe = d.value(0).toInt() == 1;
    p.tabela = ValorDecimal(d.value(1));
    p.indiceIPI = ValorDecimal(d.value(2));
    return p;
}

void AtualizaPromocoesEspeciais(const QList<int> &promocoes, int plano, int cobranca)
{
    if (promocoes.isEmpty())
        return;
    // The codes are numbers read from the items: only digits are joined.
    QStringList codigos{QStringLiteral("0")};
    // Promotions 15 and 22 give "in (0,15,22)"; only those whose trimmed description is exactly
    // "(DESCONTO ESPECIAL)" and whose start and end fall on the same day are changed.
    for (int p : promocoes)
        codigos << QString::number(p);
    ExecutaSQL(QStringLiteral("update promocao set promplpgcod = :0, promtccod = :1 where trim(promdes)='(DESCONTO "
                              "ESPECIAL)' and DATE(promdtini)=DATE(promdtfim) and promcod in (")
                   + codigos.join(u',') + QStringLiteral(") "),
               QVariantList{plano, cobranca});
}

} // namespace kv
