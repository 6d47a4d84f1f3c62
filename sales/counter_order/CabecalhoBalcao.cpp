/*
 * Reads a company's counter-order defaults, builds the SQL text behind each header lookup, and
 * answers the single-value questions the header asks of the database. Every query runs through
 * RetornaValor, with typed input bound as :0 (and :1 where there are two values). SQLLookupBalcao
 * chooses its statement by the field and by kind 1 or 2. The Cobranca, Plano and Operacao
 * statements also depend on the order row's current customer, plan, company and operation state.
 * Lookups that find no row give 0 or an empty string, so callers can treat "none set" and "not
 * found" alike.
 */
#include "sales/counter_order/CabecalhoBalcao.h"

#include "core/SqlHelpers.h"
#include "sales/orders/StatusPedido.h"

#include <QVariantList>

namespace kv {

PadroesBalcao LePadroesBalcao(int empresa)
{
    // The row comes back as a list; QVariantList::value gives an invalid variant past its end, so
    // a company without a conf row yields all zeros.
    const QVariantList d =
        RetornaValor(QStringLiteral("select conf_cli_pvvarejo, conf_rca_pvvarejo, conf_opnf_pvvarejo, conf_tc_pvvarejo, "
                                    "conf_pp_pvvarejo from conf where confempparcod = :0"),
                     empresa)
            .toList();
    // Brace order follows the struct's fields, which match the select's columns: customer,
    // representative, operation, collection type, plan.
    return {d.value(0).toInt(), d.value(1).toInt(), d.value(2).toInt(), d.value(3).toInt(), d.value(4).toInt()};
}

QString SQLLookupBalcao(CampoBalcao campo, quint8 tipo, const EstadoCabecalhoBalcao &e)
{
    // Any kind other than 1, not just 2, gives the search-list statement.
    const bool codigo = tipo == 1;
    // Only codes of the order row are written into the text, as numbers.
    const QString cliente = QString::number(e.cliente);
    // Each case returns, so control reaches the final return only for a value outside the listed
    // fields.
    switch (campo) {
    case CampoBalcao::Empresa:
        return codigo ? QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod where "
                                       "parcod =:0 ")
                      : QStringLiteral("select parcod as Código, pardes as Descrição from emp join par on parcod = "
                                       "empparcod where cast(pardes as varchar(254)) like :0 order by pardes");
    // Both kinds list only active partners (parsit 'A') that are representatives.
    case CampoBalcao::Representante:
        return codigo ? QStringLiteral("select pardes from par join rca on parcod=:0 and parsit='A' and "
                                       "rcaparcod=parcod")
                      : QStringLiteral("select rcaparcod,pardes as Descrição,parcnpjcpf as CNPJCPF from par join rca on "
                                       "cast(pardes as varchar(254)) like :0 and parsit='A' and rcaparcod=parcod order "
                                       "by pardes");
    case CampoBalcao::Cliente:
        // The left join keeps customers without a municipality in the search list, with an empty
        // Municipio.
        return codigo ? QStringLiteral("select pardes from cli join par on parcod = cliparcod where parsit = 'A' and "
                                       "cliparcod = :0")
                      : QStringLiteral(R"(select cliparcod as Código, pardes as Descrição, parcnpjcpf as CNPJCPF,
  parfan as Fantasia, mundes as Municipio, cliruaent as Logradouro, clibaient as Bairro, clibloq
from cli join par on parcod = cliparcod
left join mun on muncod = parmuncod
where parsit = 'A' and cast(pardes as varchar(254)) like :0
order by pardes)");
    // Lists the customer's commercial collection types (tccom 'S') whose average-term range holds
    // the plan's average term, in the customer's sequence. Example: a plan of 30 days passes a
    // type with min 0 and max 45. If no plan has the code, the subquery is null and no type
    // passes.
    case CampoBalcao::Cobranca: {
        // The plan's average term is read from the plan by its code rather
        // than written into the text.
        const QString de =
            QStringLiteral(" from clitc join tc on tccod = clitctccod where clitccliparcod = ") + cliente
            + QStringLiteral(" and tccom = 'S' and (select plpgpzmedio from plpg where plpgcod = ")
            + QString::number(e.plano) + QStringLiteral(") between tcpzmediomin and tcpzmediomax");
        return codigo ? QStringLiteral("select tcdes") + de + QStringLiteral(" and tccod = :0 order by clitcseq")
                      : QStringLiteral("select clitctccod, tcdes as Descrição") + de
                            + QStringLiteral(" and cast(tcdes as varchar(254)) like :0 order by clitcseq");
    }
    // Plans come from two sets joined by union: available plans not of type 'E' whose average term
    // is at most the customer's clipz (0 when null), and the plans linked to the customer in
    // cliplpg regardless of term.
    case CampoBalcao::Plano: {
        const QString disponiveis =
            QStringLiteral(" from plpg where plpgdisp = 'S' and coalesce(plpgtipo,'') <> 'E' and plpgpzmedio <= "
                           "(select coalesce(clipz,0) from cli where cliparcod = %1)")
                .arg(cliente);
        const QString doCliente =
            QStringLiteral(" from plpg join cliplpg on cliplpgplpgcod = plpgcod and cliplpgcliparcod = %1 where 1 = 1")
                .arg(cliente);
        if (codigo)
            return QStringLiteral("select plpgdes, plpgpzmedio") + disponiveis
                   + QStringLiteral(" and plpgcod = :0 union select plpgdes, plpgpzmedio") + doCliente
                   + QStringLiteral(" and plpgcod = :0");
        const QString colunas = QStringLiteral("select plpgcod as Codigo, plpgdes as Descricao, plpgpzmedio as Prazo");
        // The union is wrapped as the derived table p so that one order by Descricao sorts rows
        // from both sets.
        return QStringLiteral("select * from (") + colunas + disponiveis
               + QStringLiteral(" and cast(plpgdes as varchar(254)) like :0 union ") + colunas + doCliente
               + QStringLiteral(" and cast(plpgdes as varchar(254)) like :0) p order by Descricao");
    }
    case CampoBalcao::Operacao: {
        // Only active output operations (opnfnat 'S') linked to the company in eol pass. filtroCPF
        // is appended as raw SQL after the status list.
        const QString de = QStringLiteral(" from opnf join eol on eolopnfcod = opnfcod and eolempparcod = ")
                           + QString::number(e.empresa)
                           + QStringLiteral(" where opnfsit = 'A' and opnfnat = 'S' and opnfsta in ")
                           + FiltroStatusOperacaoPedido(e.tipoOperacao, e.possuiItens, 0) + e.filtroCPF;
        const QString descricao = QStringLiteral("cast(opnfdes||' - '||opnfsta as varchar(254))");
        return codigo ? QStringLiteral("select ") + descricao + QStringLiteral(" as Descrição") + de
                            + QStringLiteral(" and opnfcod = :0")
                      : QStringLiteral("select opnfcod as Codigo, ") + descricao + QStringLiteral(" as Descrição") + de
                            + QStringLiteral(" and cast(opnfdes as varchar(254)) like :0 order by opnfdes");
    }
    }
    return QString();
}

QString DocumentoPrimeiraCobranca(int cliente)
{
    // Empty when the customer has no collection type with sequence 1.
    return RetornaValor(QStringLiteral("select tctdoc from clitc join tc on tccod = clitctccod where clitccliparcod = "
                                       ":0 and clitcseq = 1"),
                        cliente)
        .toString()
        .trimmed();
}

bool VerificaBloqueioAutomatico(const QString &status, int cobranca)
{
    // A quote returns before any query is run.
    if (status.trimmed() == QLatin1String("AP"))
        return false;
    const QString tipo =
        RetornaValor(QStringLiteral("select tctipo from tc where tccod = :0"), cobranca).toString().trimmed();
    // Every type outside the four listed gives true, including an empty type when the code has no
    // tc row. Example: "DINHEIRO" gives false, "BOLETO" gives true.
    return tipo != QLatin1String("CARTAO_CREDITO") && tipo != QLatin1String("CARTAO_DEBITO")
           && tipo != QLatin1String("DINHEIRO") && tipo != QLatin1String("OUTRO");
}

int LivroPrecoBalcao(int cliente, int empresa)
{
    // Customer and company are bound in that order to the function's two parameters; a null result
    // reads 0.
    return RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"), QVariantList{cliente, empresa}).toInt();
}

QString RecusaUFNFCe(int operacao, int empresa, int cliente)
{
    const QString modelo = RetornaValor(QStringLiteral("select laymodelo from eol join lay on eollaycod = laycod where "
                                                       "eolopnfcod = :0 and eolempparcod = :1"),
                                        QVariantList{operacao, empresa})
                               .toString()
                               .trimmed();
    // Any other model, including an empty one when the operation has no layout in the company,
    // needs no state check.
    if (modelo != QLatin1String("65"))
        return QString();
    const QString sql = QStringLiteral("select munufsigla from par join mun on parmuncod = muncod where parcod = :0");
    // The same statement is run for the company's and the customer's partner codes. If both
    // partners lack a municipality, both read empty, compare equal and give no refusal.
    if (RetornaValor(sql, empresa).toString().trimmed() == RetornaValor(sql, cliente).toString().trimmed())
        return QString();
    return QStringLiteral("UF do cliente diferente da UF da empresa para emissão de NFCe.");
}

} // namespace kv
