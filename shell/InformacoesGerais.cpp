/*
 * Computes the start screen's information panels. Each InformacaoGeral names a panel, says whether
 * it shows, and carries its text and, for the cash panel, a height. CalculaInformacoesGerais
 * checks the user's rights through TemDireitoRotina, runs a count or a sum for each panel, most of
 * them against the current company, and returns the panels in a fixed order. contagem covers the
 * plain counts, while caixas and faturamentoDiario build the two panels of several lines. A panel
 * the user has no right to is reported as hidden, or for three of the panels with no visibility
 * value at all.
 */
#include "shell/InformacoesGerais.h"

#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "shell/Login.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QVariantList>

namespace {

namespace informacoes {

QString existem(int quantidade, const char *fim)
{
    // A count of 3 with the tail " pedido(s) pendente(s)." gives "Existe(m) 3 pedido(s)
    // pendente(s).": the tail brings its own leading blank.
    return QStringLiteral("Existe(m) ") + QString::number(quantidade) + QString::fromUtf8(fim);
}

int conta(const QString &sql, const QVariant &parametros = QVariant())
{
    return RetornaValor(sql, parametros).toInt();
}

// The query's :0 is bound to the current company unless the caller passes other parameters;
// Panel_clientes_novos passes a null QVariant because its query takes none.
kv::InformacaoGeral contagem(const char *painel, bool direito, const QString &sql, const char *fim,
                             const QVariant &parametros = CodigoEmpresa)
{
    kv::InformacaoGeral info{QString::fromUtf8(painel), false, QString(), 0};
    // Without the right the count is never run, and the panel stays hidden with empty text.
    if (!direito)
        return info;
    const int n = conta(sql, parametros);
    // A zero count still gets its text but hides the panel.
    info.visivel = n > 0;
    info.texto = existem(n, fim);
    return info;
}

QString moeda(const QVariant &valor)
{
    kv::Decimal d;
    kv::Decimal::fromVariant(valor, &d);
    // "#,##0.00": thousands point, decimal comma.
    QString texto = d.toString(2);
    // The sign is taken off first so that it is not counted among the digits grouped below.
    const bool negativo = texto.startsWith(QLatin1Char('-'));
    if (negativo)
        texto.remove(0, 1);
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    QString inteiro = texto.left(ponto);
    // Points go in from the right every three digits. From the text "1234567.50", inteiro is
    // "1234567", and points at positions 4 and then 1 make "1.234.567", so the result is
    // "1.234.567,50".
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + QLatin1Char(',') + texto.mid(ponto + 1);
}

kv::InformacaoGeral caixas()
{
    kv::InformacaoGeral info{QStringLiteral("PanelCx"), false, QString(), 0};
    if (!kv::TemDireitoRotina(QStringLiteral("formfechcx")))
        return info;
    QStringList linhas;
    // The height starts at 64 and grows by 16 for each cash listed, so two late cashes and one
    // never closed give 64 + 3 × 16 = 112.
    int altura = 64;
    // Open cashes (cxsta 'A') whose latest close date in cxf lies before yesterday; cashes never
    // closed have no date, so this query leaves them out and the second query lists them.
    auto atrasados = AbreConsulta(QStringLiteral(
        "select cxdes, ultimo from (select c.cxdes, (select max(f.cxfdfech) from cxf f where f.cxfcxcod = c.cxcod) as "
        "ultimo from cx c where c.cxsta = 'A') t where ultimo is not null and ultimo < current_date - 1 order by cxdes"));
    // Set only when the first list has rows, so the dash line appears only when both lists are
    // present.
    bool primeira = false;
    if (!atrasados->Eof()) {
        primeira = true;
        linhas << QString::number(atrasados->RecordCount()) + QStringLiteral(" caixa(s) ainda está(ão) aberto(s).")
               << QString();
        for (; !atrasados->Eof(); atrasados->Next()) {
            linhas << Alinha(QStringLiteral("Últ. fech.: ")
                                 + atrasados->FieldByName(QStringLiteral("ultimo"))->AsDateTime().toString(
                                     QStringLiteral("dd/MM/yyyy")),
                             25, QStringLiteral("e"), false)
                          + QStringLiteral(" - ")
                          + Alinha(atrasados->FieldByName(QStringLiteral("cxdes"))->AsString(), 25, QStringLiteral("e"),
                                   true);
            altura += 16;
        }
    }
    // Open cashes that have no cxf row at all.
    auto nunca = AbreConsulta(QStringLiteral("select c.cxdes from cx c where c.cxsta = 'A' and not exists (select 1 "
                                             "from cxf f where f.cxfcxcod = c.cxcod) order by c.cxdes"));
    if (!nunca->Eof()) {
        if (primeira)
            linhas << Replica(QLatin1Char('-'), 70);
        linhas << QString::number(nunca->RecordCount()) + QStringLiteral(" caixa(s) nunca foi(ram) fechado(s).")
               << QString();
        for (; !nunca->Eof(); nunca->Next()) {
            linhas << Alinha(nunca->FieldByName(QStringLiteral("cxdes"))->AsString(), 25, QStringLiteral("e"), true);
            altura += 16;
        }
    }
    // The panel shows only when at least one cash was listed; altura is set either way.
    info.visivel = !linhas.isEmpty();
    info.texto = linhas.join(QLatin1Char('\n'));
    info.altura = altura;
    return info;
}

kv::InformacaoGeral faturamentoDiario()
{
    kv::InformacaoGeral info{QStringLiteral("PainelFatDia"), false, QString(), 0};
    if (!kv::TemDireitoRotina(QStringLiteral("formfat")))
        return info;
    // Today's sales invoices from the view, each value rounded to cents before summing, without
    // cancelled operations or status EX; the range from current_date to now() covers today up to
    // this moment.
    const QVariant faturado = RetornaValor(QStringLiteral(
        "select sum(round(fat_vl,2)) from sd.vw_fat where fat_opnftipo_cod = 'VE' and fat_opnf_sta <> 'C' and "
        "fat_nf_sta <> 'EX' and fat_nf_dtlan between current_date and now()"));
    // The same day's sales orders in statuses AA, MP and MT, shown as the total not invoiced.
    const QVariant naoFaturado = RetornaValor(QStringLiteral(
        "select sum(round(pv_vl,2)) from sd.vw_pv where pv_opnftipo_cod = 'VE' and pv_opnf_sta <> 'C' and pv_sta in "
        "('AA','MP','MT') and pv_dtlan between current_date and now()"));
    // With the right the panel always shows, even when both sums are empty or zero.
    info.visivel = true;
    info.texto = QStringList{QStringLiteral("Informações de Faturamento diário:"), QString(),
                             QStringLiteral("Total faturado: ") + moeda(faturado),
                             QStringLiteral("Total não faturado: ") + moeda(naoFaturado)}
                     .join(QLatin1Char('\n'));
    return info;
}

} // namespace informacoes

} // namespace

namespace kv {

bool TemDireitoRotina(const QString &rotina)
{
    // A support login has every right without priv being looked at; any other login needs a priv
    // row for that routine and that login.
    if (EhLoginSuporte(LoginUsuario))
        return true;
    return ExisteRegistro(QStringLiteral("select privmenuform from priv where privmenuform = :0 and privusulogin =:1 "),
                          QVariantList{rotina, LoginUsuario});
}

QList<InformacaoGeral> CalculaInformacoesGerais()
{
    using namespace informacoes;
    // When conf's confmappv is 'S' for the current company, the two counts that test it (orders to
    // separate, orders to invoice) are hidden without being run.
    const bool mapaPorPedido =
        RetornaValor(QStringLiteral("select confmappv from conf where confempparcod = :0"), CodigoEmpresa).toString()
        == QLatin1String("S");
    const bool suporte = EhLoginSuporte(LoginUsuario);
    QList<InformacaoGeral> lista;

    // Counts unblocked customers, with no company filter, that lack a clitc row, a credit limit
    // (no clilimd and clilim not above zero) or a payment plan. The right comes from the user's
    // action privileges, not from priv.
    lista << contagem("Panel_clientes_novos", ModeloPrivAcaoUsuario::AlteraDadoGerencialCliente(),
                      QStringLiteral("select count(distinct cliparcod) from cli where clibloq = 'N' and ("
                                     "not exists (select 1 from clitc where clitccliparcod = cliparcod) or "
                                     "(clilimd is null and not coalesce(clilim,0) > 0) or "
                                     "not coalesce(cli_plano_pagamento,0) > 0)"),
                      " cliente(s) aguardando configuração de Créd./Cob.", QVariant());

    {
        InformacaoGeral info{QStringLiteral("Panel_clientes_sem_venda"), false, QString(), 0};
        // Shown to support or to a user whose own code has an rca row; for anyone else the panel
        // is hidden without counting.
        if (suporte || ExisteRegistro(QStringLiteral("select rcaparcod from rca where rcaparcod = :0"), CodigoUsuario)) {
            // Counts active partners whose customer row names the user in clircaparcod and whose
            // latest VE, VI or VV invoice for this company and this user is at least 30 days old.
            // A customer with no such invoice falls back to 1500-01-01 and is counted. Both :0 and
            // :2 are the user, and :1 is the company.
            const int n = conta(QStringLiteral(
                                    "select count(*) from cli c join par p on p.parcod = c.cliparcod where p.parsit = "
                                    "'A' and c.clircaparcod = :0 and coalesce((select max(fat_nf_dtemi) from sd.vw_fat "
                                    "where fat_par_cod = c.cliparcod and fat_opnftipo_cod in ('VE','VI','VV') and "
                                    "fat_nf_sta not in ('EX','CA','C') and fat_emp_cod = :1 and fat_rca_cod = :2), "
                                    "date '1500-01-01') <= current_date - 30"),
                                QVariantList{CodigoUsuario, CodigoEmpresa, CodigoUsuario});
            info.visivel = n > 0;
            info.texto = existem(n, " cliente(s) sem venda a 30 dias ou mais.");
        }
        lista << info;
    }

    // Ends on "pvsta " so that each use appends its own status test: "= 'AA'" for separation, "in
    // ('AA','MP')" for invoicing.
    const QString pedidosAprovados = QStringLiteral(
        "select count(*) from pv where pvempparcod = :0 and pvbloq = 'N' and pvsit = 'APROVADO' and pvdtprog <= "
        "current_date and pvsta ");
    lista << contagem("Panel_pedidos_para_separar", !mapaPorPedido && TemDireitoRotina(QStringLiteral("formmapped")),
                      pedidosAprovados + QStringLiteral("= 'AA'"), " pedido(s) disponíveis para separação.");

    if (TemDireitoRotina(QStringLiteral("formpvtl"))) {
        lista << contagem("Panel_pedidos_pendentes", true,
                          QStringLiteral("select count(*) from pv where pvempparcod = :0 and pvsta = 'AP'"),
                          " pedido(s) pendente(s).");
        lista << contagem("Panel_pedidos_em_espera", true,
                          QStringLiteral("select count(*) from pv where pvempparcod = :0 and pvsta = 'EP'"),
                          " pedido(s) em espera(s).");
    } else {
        // Without formpvtl, these two panels carry std::nullopt instead of false, and no query is
        // run.
        lista << InformacaoGeral{QStringLiteral("Panel_pedidos_pendentes"), std::nullopt, QString(), 0}
              << InformacaoGeral{QStringLiteral("Panel_pedidos_em_espera"), std::nullopt, QString(), 0};
    }

    lista << contagem("Panel_notas_para_atualizar", TemDireitoRotina(QStringLiteral("formatuentr")),
                      QStringLiteral("select count(*) from nf join opnf on opnfcod = nfopnfcod where nfempparcod = :0 "
                                     "and nfsta = 'NA' and opnfnat = 'E' and opnftopnfcod <> 'AJ'"),
                      " nota(s) para atualizar a entrada.");

    // Counts the company's own-emission notes (nftipoemissao 'P') of species NF, not EX, that have
    // none of the authorization, void or denial protocol numbers filled in.
    if (TemDireitoRotina(QStringLiteral("nfe40")))
        lista << contagem("Panel_notas_nao_enviadas", true,
                          QStringLiteral("select count(*) from nf join nfe on nfenfcod = nfcod join opnf on opnfcod = "
                                         "nfopnfcod where nfempparcod = :0 and opnfesp = 'NF' and opnfsta in "
                                         "('C','GC') and opnftopnfcod <> 'AJ' and nftipoemissao = 'P' and nfsta <> 'EX' "
                                         "and coalesce(nfe_infprot_nprot,'') = '' and coalesce(nfe_infinut_nprot,'') = "
                                         "'' and coalesce(nfe_infdeneg_nprot,'') = ''"),
                          " nota(s) não enviadas ou não protocoladas.");
    else
        lista << InformacaoGeral{QStringLiteral("Panel_notas_nao_enviadas"), std::nullopt, QString(), 0};

    lista << caixas();
    lista << faturamentoDiario();

    // Either the invoice right or the purchase right opens this panel, which counts the company's
    // stock rows below their minimum.
    lista << contagem("Panel_estoque_min",
                      TemDireitoRotina(QStringLiteral("formnf")) || TemDireitoRotina(QStringLiteral("formpc")),
                      QStringLiteral("select count(*) from est where estempparcod = :0 and estqtde < estqtdemin"),
                      " produto(s) com estoque abaixo do estoque mínimo.");
    lista << contagem("Panel_faturar_pedido", !mapaPorPedido && TemDireitoRotina(QStringLiteral("formfatped")),
                      pedidosAprovados + QStringLiteral("in ('AA','MP')"),
                      " pedido(s) disponíveis para serem faturados.");
    // Loads not in status EX or FT pass when conf_usa_conf_cega for their company is not 'S' (a
    // missing value counts as 'N') or when their car_conf_cega_liberado is 'S'.
    lista << contagem("Panel_faturar_caregamento", TemDireitoRotina(QStringLiteral("formfat")),
                      QStringLiteral("select count(*) from car where carempparcod = :0 and carsta not in ('EX','FT') "
                                     "and (coalesce((select conf_usa_conf_cega from conf where confempparcod = "
                                     "carempparcod),'N') <> 'S' or car_conf_cega_liberado = 'S')"),
                      " carregamento(s) disponíveis para serem faturados.");
    // Unlike the two order counts above, this one does not depend on confmappv.
    lista << contagem("Panel_pedidos_em_separacao", TemDireitoRotina(QStringLiteral("formmapped")),
                      QStringLiteral("select count(*) from pv where pvempparcod = :0 and pvbloq = 'N' and pvsit = "
                                     "'APROVADO' and pvdtprog <= current_date and pvsta = 'MP'"),
                      " pedido(s) em separação.");
    // The list always holds thirteen entries in this order, whatever the rights.
    return lista;
}

} // namespace kv
