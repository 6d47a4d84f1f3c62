#include "sales/orders/FinalizacaoPedidoVarejo.h"

#include "core/GanchosFaturamento.h"
#include "core/GanchosBoletosPedido.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"

#include <QStringList>
#include <QVariantList>

#include <exception>

namespace finalizacaopv {

bool confFinalizacao(const char *coluna)
{
    return TextoConfiguracao(coluna, CodigoEmpresa) == QLatin1String("S");
}

// The printer port of the company's service in `esi` ("MP" map, "RC"
// draft), or the user's choice when none is set; empty when cancelled.
QString portaServico(const char *servico)
{
    const QString porta = RetornaValor(QStringLiteral("Select esiimp from esi where esiserv='%1' and esiempparcod "
                                                      "=:0")
                                           .arg(QLatin1String(servico)),
                                       CodigoEmpresa)
                              .toString()
                              .trimmed();
    return porta.isEmpty() ? EscolhePortaImpressora() : porta;
}

// Statements that belong together, in one transaction of the screen.
template <typename Passos>
void numaTransacao(const void *dono, Passos passos)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        passos();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

QVariantList historicoFinalizacao(const kv::FinalizacaoPV &f)
{
    return QVariantList{f.empresa, f.pedido, CodigoUsuario, f.cobranca, f.plano};
}

// A status change of the order through the one routine that moves its
// reservation: only from `de`, and only while no other user's live session
// holds the order (the save released this user's mark). The finalisation
// takes the mark again until the invoicing is over, so that nobody changes
// or excludes an order being invoiced.
bool mudaStatus(const kv::FinalizacaoPV &f, const char *de, const char *para, bool tomaMarca)
{
    kv::MudancaStatusPedido m;
    m.empresa = f.empresa;
    m.pedido = f.pedido;
    m.statusCarregado = QString::fromLatin1(de);
    m.status = QString::fromLatin1(para);
    m.rotina = kv::RotinaStatusPedido::Finalizacao;
    m.usuario = CodigoUsuario;
    m.tomaMarca = tomaMarca;
    return kv::MudaStatusPedido(m).mudou;
}

// False when the order is no longer one to finalise (taken by another
// user, excluded or invoiced meanwhile): nothing is written then. Under its
// row's lock the order is "AA" as its save left it, or "FN" left by an
// earlier finalisation whose invoicing did not go through and that could
// not be put back: that one is only taken again, its history already says
// it was finalised.
bool finaliza(const kv::FinalizacaoPV &f)
{
    bool finalizado = false;
    numaTransacao(f.dono, [&] {
        const QVariantList chave{f.empresa, f.pedido};
        const QString status =
            RetornaValor(QStringLiteral("select pvsta from pv where pvempparcod = :0 and pvcod = :1 for update"), chave)
                .toString()
                .trimmed();
        if (status == QLatin1String("FN")) {
            if (!ExisteRegistro(QStringLiteral("select nfcod from nf join nfi on nfinfcod = nfcod where nfempparcod = "
                                               ":0 and nfippcod = :1 and nfsta <> 'EX' limit 1"),
                                chave))
                finalizado = mudaStatus(f, "FN", "FN", true);
            return;
        }
        finalizado = mudaStatus(f, "AA", "FN", true);
        if (!finalizado)
            return;
        ExecutaSQL(QStringLiteral("Update pv set pvvtatecar = pvvtate where pvempparcod = :0 and pvcod = :1"), chave);
        ExecutaSQL(QStringLiteral("Update pvs set pvsdhf = now() where pvspvempparcod = :0 and pvspvcod = :1 and "
                                  "pvspvsta = 'AA'"),
                   chave);
        ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod,pvspvcod,pvsparcod,pvspvsta,pvsdhi,pvsobs,"
                                  "pvspvtccod,pvspvppcod) Values (:0,:1,:2,'FN',now(),'Pedido Finalizado',:3,:4)"),
                   historicoFinalizacao(f));
    });
    return finalizado;
}

void devolveAA(const kv::FinalizacaoPV &f)
{
    numaTransacao(f.dono, [&] {
        const QVariantList chave{f.empresa, f.pedido};
        if (!mudaStatus(f, "FN", "AA", false))
            return;
        ExecutaSQL(QStringLiteral("Update pvs set pvsdhf = now() where pvspvempparcod = :0 and pvspvcod = :1 and "
                                  "pvspvsta = 'FN'"),
                   chave);
        ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod,pvspvcod,pvsparcod,pvspvsta,pvsdhi,pvsobs,"
                                  "pvspvtccod,pvspvppcod) Values (:0,:1,:2,'AA',now(),'Pedido retornado AA devido a "
                                  "um erro no faturamento',:3,:4)"),
                   historicoFinalizacao(f));
    });
}

// The engine with its settled instalments switched off, on again whatever
// happens. An engine that is missing or raises counts as a refusal, its
// message shown.
bool fatura(const kv::FinalizacaoPV &f)
{
    const QString modo = f.cupomFiscal ? QStringLiteral("balcao_ecf")
                                       : kv::ModoFaturamentoPV(f.operacao ? f.operacao->especie : QString());
    kv::EfetivacaoAutomaticaFaturamento = false;
    bool faturado = false;
    try {
        faturado = FaturaPedidos(0, f.empresa, 0, 0, 0, QStringLiteral("pvcod in (%1)").arg(f.pedido), modo, false);
    } catch (const kv::BaseException &e) {
        kv::EfetivacaoAutomaticaFaturamento = true;
        if (!dynamic_cast<const EAbort *>(&e))
            Mensagem(e.message(), 4);
        return false;
    } catch (...) {
        kv::EfetivacaoAutomaticaFaturamento = true;
        throw;
    }
    kv::EfetivacaoAutomaticaFaturamento = true;
    return faturado;
}

// The steps after the invoicing (the settlement tab, the map, boleto and
// draft prints) report their own errors; one that fails (or is not
// available) says so and the next one still runs: the sale stays invoiced.
template <typename Passo>
void passoAvulso(Passo passo)
{
    try {
        passo();
    } catch (const EAbort &) {
        // The print's own silent abort (a cancelled choice): nothing to say.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

QString sqlRascunho(const QString &filtro)
{
    const QString empresa = QString::number(CodigoEmpresa);
    return QStringLiteral("Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,nfopnfcod,nfdemi,nfdsai,"
                          "       nfbcicms,nfvicms,nfbcicmssub,nfvicmssub,nfvp,nfvf,nfvs,nfvodesp,nfvipi,nfvc,       "
                          "nfpesol,nfpesob,nfpvcarcod,nfsta,eollaycod,nfobs,nfvodesc,nfdevnum,nfdevserie,       "
                          "nf_qtde_cestas,opnftopnfcod,nfveicod,nfmotcod,nftranspcod,nf_tipo_venda,nfrcaparcod,nftf,"
                          "nfhsai,nfppcod,        case when nfnumvol is null or nfnumvol=0 then case when nfvol is null "
                          "or nfvol=0 then 1 else round(nfvol,0) end else round(nfnumvol,0) end  as nfvol From nf "
                          "join opnf on opnfnat = 'S' and                      opnfcod = nfopnfcod and                "
                          "      nfsta <> 'EX' and                      nfempparcod = ")
           + empresa + QStringLiteral("         join eol on eolopnfcod = opnfcod and eolempparcod = ") + empresa
           + QStringLiteral(" where ") + filtro + QStringLiteral(" Order by nfpvcarcod,nfparcod,nfnum");
}

// The draft of the order's invoice on the company's draft printer, when it
// has one.
void imprimeRascunho(const kv::FinalizacaoPV &f)
{
    const QString porta = portaServico("RC");
    if (!porta.isEmpty())
        ImprimeRascunho(sqlRascunho(f.filtroNota), porta, false, true, false);
}

void imprime(kv::FinalizacaoPV &f)
{
    const bool rascunho = confFinalizacao("confimprascauto");
    // A managerial invoice is not printed on its form: its draft is its
    // print, and it is marked printed once the draft came out.
    const bool soRascunho =
        f.operacao && f.operacao->status.trimmed().toUpper() == QLatin1String("G") && rascunho;
    // The invoice stays valid whatever its print does.
    try {
        f.filtroNota = kv::FiltroNotaPedidoPV(f.pedido);
        if (f.cupomFiscal && soRascunho) {
            kv::MarcaNotasImpressas(f.filtroNota);
        } else if (soRascunho) {
            imprimeRascunho(f);
            kv::MarcaNotasImpressas(f.filtroNota);
        } else {
            ImprimeNotaFiscalBalcao(f.filtroNota, QString::number(CodigoEmpresa));
        }
        if (f.limpaPedido)
            f.limpaPedido();
    } catch (const kv::BaseException &e) {
        if (f.limpaPedido)
            f.limpaPedido();
        Mensagem(QStringLiteral("Erro na Impressão!\r\n1 - Verifique se a impressora está on-line.\r\n2 - Utilize o "
                                "ambiente de ReImpressão da Nota Fiscal.\r\n\r\n")
                     + e.message(),
                 f.cupomFiscal ? 4 : 8);
    }
    if (f.cupomFiscal)
        return;
    if (confFinalizacao("confimpmapauto"))
        passoAvulso([&] {
            const QString porta = portaServico("MP");
            if (!porta.isEmpty())
                ImprimeMapaSeparacao(CodigoEmpresa, 0, QStringLiteral("(%1)").arg(f.ultimoPedidoFaturado), porta,
                                     false);
        });
    if (confFinalizacao("confimpbolauto"))
        passoAvulso([&] { ImprimeBoletosPedido(f.ultimoPedidoFaturado, QString(), false); });
    if (rascunho && !soRascunho)
        passoAvulso([&] { imprimeRascunho(f); });
}

} // namespace finalizacaopv

using namespace finalizacaopv;

namespace kv {

QString ModoFaturamentoPV(const QString &especie)
{
    return especie.trimmed() == QLatin1String("CF") ? QStringLiteral("balcao_ecf")
                                                    : QStringLiteral("balcao_pvvarejo");
}

QString FiltroNotaPedidoPV(int pedido)
{
    const QVariantList nota =
        RetornaValor(QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod from nf join nfi on nfinfnum = nfnum "
                                    "and nfinfserie =  nfserie and nfinfparcod = nfparcod and nfinfempparcod = "
                                    "nfempparcod where nfippcod =:0 and nfempparcod =:1 and nfsta <>'EX' order by "
                                    "nfdlan,nfhlan desc limit 1"),
                     QVariantList{pedido, CodigoEmpresa})
            .toList();
    // The series goes into the text as a literal: its quotes doubled.
    QString serie = nota.value(1).toString();
    serie.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("nfnum = %1 and nfserie = '%2' and nfparcod = %3 and nfempparcod = %4")
        .arg(nota.value(0).toInt())
        .arg(serie)
        .arg(nota.value(2).toInt())
        .arg(nota.value(3).toInt());
}

void MarcaNotasImpressas(const QString &filtro)
{
    const auto notas = AbreConsulta(QStringLiteral("Select nfnum,nfserie,nfparcod,nfempparcod,nfsta from nf where ")
                                    + filtro + QStringLiteral(" and nfsta<>'IM'"));
    for (; !notas->Eof(); notas->Next())
        MarcaNotaImpressa(notas->FieldByName(QStringLiteral("nfempparcod"))->AsInteger(),
                          notas->FieldByName(QStringLiteral("nfparcod"))->AsInteger(),
                          notas->FieldByName(QStringLiteral("nfnum"))->AsInteger(),
                          notas->FieldByName(QStringLiteral("nfserie"))->AsString(), QString());
}

void AvisaPedidoNaoFinalizado(int pedido, const QString &causa)
{
    // "Gravar" on the order shown finishes it.
    Mensagem(QStringLiteral("O pedido %1 não foi finalizado: %2").arg(pedido).arg(causa), 4);
}

bool FinalizaPedidoPV(FinalizacaoPV &f)
{
    f.ultimoPedidoFaturado = 0;
    f.filtroNota.clear();
    bool finalizado = false;
    try {
        finalizado = finaliza(f);
    } catch (const kv::BaseException &e) {
        // Its transaction rolled back: the order is as its save left it.
        kv::AvisaPedidoNaoFinalizado(f.pedido, e.message());
        return false;
    }
    if (!finalizado) {
        kv::AvisaPedidoNaoFinalizado(f.pedido, QStringLiteral("ele foi alterado ou excluído por outro usuário."));
        return false;
    }
    // The mark the finalisation took goes when the invoicing is over, in
    // every outcome; a mark that stays is said (unless an error is already
    // on its way).
    struct Libera {
        int pedido;
        ~Libera()
        {
            try {
                LiberaPedidoDoUsuario(pedido, CodigoUsuario);
            } catch (const kv::BaseException &e) {
                if (std::uncaught_exceptions() == 0)
                    Mensagem(QStringLiteral("O pedido %1 continua marcado como em uso por você: %2")
                                 .arg(pedido)
                                 .arg(e.message()),
                             4);
            }
        }
    } libera{f.pedido};
    if (!fatura(f)) {
        try {
            devolveAA(f);
        } catch (const kv::BaseException &e) {
            // Left finalised without an invoice: "Gravar" takes it again.
            kv::AvisaPedidoNaoFinalizado(f.pedido, e.message());
        }
        return false;
    }
    f.ultimoPedidoFaturado = f.pedido;
    if (f.efetivaPedido && f.abreEfetivacao)
        passoAvulso([&] { f.abreEfetivacao(); });
    imprime(f);
    return true;
}

} // namespace kv
