/*
 * Saves a telesales attendance in two phases. preparaAtendimentoAtd runs the checks and dialogs
 * before any transaction. GravaAtendimentoApoio then opens the transaction owned by a.dono and
 * writes, in this order: the customer, the order and its items, the partner's activation, and the
 * visit rows (gravaVisitasAtd), then commits. The flags clienteGravado and pedidoPostado record
 * how far the save got. On failure they decide what goes back into edit after the rollback; on
 * success they decide which caches are emptied after the commit. DataProximaVisitaApoio and
 * PrazoProximaVisitaApoio compute the next visit's date from the criteria table.
 */
#include "sales/telesales/GravacaoApoio.h"

#include "core/Feriados.h"
#include "core/GanchosVisitas.h"
#include "core/Mensagem.h"
#include "core/RecusaGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/telesales/CadastroApoio.h"
#include "sales/telesales/GravacaoPedidoApoio.h"

#include <QVariantList>

#include <algorithm>

namespace gravacaoapoio {

using kv::Decimal;

// The column name is a plain ASCII literal, converted from Latin-1.
TField *campoAtd(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

int inteiroAtd(TDataSet *ds, const char *nome)
{
    return campoAtd(ds, nome)->AsInteger();
}

bool editandoAtd(const TDataSet *ds)
{
    // A closed dataset, or one in browse, counts as not being edited.
    return ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert);
}

[[noreturn]] void recusaAtd(const QString &mensagem)
{
    // Marked noreturn, so a failed check never falls through to the next step.
    kv::RecusaOperacao(mensagem, 4);
}

QString momentoAtd(const QDateTime &d)
{
    // Timestamps are bound as text in this format: year-month-day, then the 24-hour time with
    // seconds.
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// An open visit of the customer other than the one being attended (which
// the save realises).
bool visitaAbertaAtd(int cliente, int atendida)
{
    // limit 1 is enough because only existence matters. gravaVisitasAtd passes 0 as atendida, so
    // every open visit with a nonzero code counts.
    return ExisteRegistro(QStringLiteral("select visitas_cod from visitas where visitas_cliparcod=:0 and "
                                         "(visitas_data_realizacao is null) and visitas_cod <> :1 limit 1;"),
                          QVariantList{cliente, atendida});
}

const QString kVisitaEmAberto =
    QStringLiteral("Novo Agendamento não poderá ser lançado porque este cliente já possui visita em aberto.");

// The customer's maximum plan as the save will leave it: the one typed
// while his record is being changed, otherwise the stored one.
int planoMaximoAtd(CadastroApoio &c)
{
    // While the customer is being edited, the typed plan is used, so the question compares the
    // order against what the save will store.
    if (editandoAtd(&c.QueryCli))
        return inteiroAtd(&c.QueryCli, "cli_plano_pagamento");
    return PlanoMaximoCliente(c.CodigoCliente());
}

struct Agendamentos {
    kv::ProximaVisita reagendada;  // the attended visit moved ("Reagendar")
    kv::ProximaVisita proxima;     // the next visit
    bool agenda = false;
};

// The checks that need no transaction and the scheduling dialogs, before
// anything is locked.
Agendamentos preparaAtendimentoAtd(kv::AtendimentoApoio &a, bool novo)
{
    using kv::StatusVisitaApoio;
    TDataSet *pv = a.pedido->DataSet();
    TDataSet *itens = a.itens->DataSet();
    // Type and visit status are required only for a new attendance (the order in insert), the only
    // case that writes visits.
    if (novo) {
        if (a.tipoAtendimento.trimmed().isEmpty())
            recusaAtd(QStringLiteral("Defina o Tipo de Atendimento."));
        if (a.statusVisita == StatusVisitaApoio::Nenhum)
            recusaAtd(QStringLiteral("Defina o Status da Visita."));
    }
    if (!a.situacaoEscolhida)
        recusaAtd(QStringLiteral("Defina o Status do Pedido."));
    const bool temItens = itens->Active() && !itens->IsEmpty();
    if (novo && a.statusVisita == StatusVisitaApoio::Reagendar && temItens)
        recusaAtd(QStringLiteral("A visita deve ser finalizada quando se tem pedido lançado."));
    // Without items, the save cancels the order (see the no-item branch). This refusal keeps a
    // partly filled order header from being dropped silently.
    if (!temItens && editandoAtd(pv)
        && (!campoAtd(pv, "pvpedcli")->AsString().trimmed().isEmpty() || inteiroAtd(pv, "pvtccod") != 0
            || inteiroAtd(pv, "pvppcod") != 0 || inteiroAtd(pv, "pvavalparcod") != 0))
        recusaAtd(QStringLiteral("Informe os Itens do Pedido"));

    // The order's payment plan against the customer's maximum, asked before
    // anything is locked; the order's checks inside the transaction only
    // check. Without a plan or a customer the save refuses anyway.
    if (temItens) {
        const int plano = inteiroAtd(pv, "pvppcod");
        CadastroApoio &c = *a.cadastro;
        // Asked only when the order has a plan and there is a customer, either chosen or being
        // typed. Declining throws EAbort, which GravaAtendimentoApoio swallows without a message.
        if (plano != 0 && (editandoAtd(&c.QueryCli) || c.CodigoCliente() != 0)
            && !ConfirmaPlanoMaximoCliente(plano, planoMaximoAtd(c)))
            Abort();
    }

    Agendamentos ag;
    // An existing attendance schedules nothing. The empty Agendamentos has agenda false.
    if (!novo)
        return ag;
    if (a.visitaAtendida > 0 && a.statusVisita == StatusVisitaApoio::Reagendar) {
        ag.reagendada = kv::AgendaProximaVisita(DataHoraServidor(), a.obsVisita);
        // Closed without "OK": nothing was chosen, nothing is saved.
        if (!ag.reagendada.confirmada)
            Abort();
    }
    const bool semVisita = a.visitaAtendida <= 0;
    // A next visit is offered for an attempt, or for a reschedule with no attended visit. In the
    // second case the visit notes go into the new visit. If an open visit already exists, the
    // dialog is skipped and a warning is queued instead.
    if (a.statusVisita == StatusVisitaApoio::Tentativa
        || (semVisita && a.statusVisita == StatusVisitaApoio::Reagendar)) {
        const int cliente = a.cadastro->CodigoCliente();
        if (cliente > 0 && visitaAbertaAtd(cliente, a.visitaAtendida)) {
            a.avisos << kVisitaEmAberto;
        } else {
            // The gap in days comes from the criteria table for the customer's sales. For example,
            // a gap of 7 gives the first working day at least 7 days ahead.
            const QDateTime data = kv::DataProximaVisitaApoio(
                DataHoraServidor(), kv::PrazoProximaVisitaApoio(a.criterioVisita, a.valorVendido));
            ag.proxima = kv::AgendaProximaVisita(
                data, semVisita && a.statusVisita == StatusVisitaApoio::Reagendar ? a.obsVisita : QString());
            if (!ag.proxima.confirmada)
                Abort();
            ag.agenda = true;
        }
    }
    return ag;
}

QString primeiraLetraAtd(const QString &texto)
{
    // For example, " ativo" gives "A", and an empty type gives "".
    return texto.trimmed().left(1).toUpper();
}

// The visit rows of a new attendance.
void gravaVisitasAtd(kv::AtendimentoApoio &a, const Agendamentos &ag, int cliente, int pedido)
{
    using kv::StatusVisitaApoio;
    const int usuario = FuncionarioUsuario().toInt();
    const QString atend = primeiraLetraAtd(a.tipoAtendimento);
    const bool tentativa = a.statusVisita == StatusVisitaApoio::Tentativa;
    // Held until the commit: a second attendant scheduling this customer
    // waits and then finds the visit this save opens.
    RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod = :0 for update"), cliente);
    if (a.visitaAtendida <= 0) {
        // A reschedule with no attended visit inserts nothing here. The next visit written at the
        // end takes its place.
        if (a.statusVisita != StatusVisitaApoio::Reagendar)
            ExecutaSQL(QStringLiteral("insert into visitas (visitas_cliparcod,visitas_data_agendamento,"
                                      "visitas_data_realizacao, visitas_cod_vendedor,visitas_cod_vendedor_realizou,"
                                      "visitas_cod_pedido,visitas_atend,visitas_tipo,visitas_obs,visitas_funparcod,"
                                      "visitas_tentativa) values (:0,now(),now(),:1,:2,:3,:4,:5,:6,:7,:8)"),
                       QVariantList{cliente, usuario, usuario, pedido, atend, QStringLiteral("N"), a.obsVisita,
                                    usuario, tentativa ? QVariant(QStringLiteral("S")) : QVariant()});
        // The customer's last visit becomes the highest code among this user's visits of the
        // customer.
        const QVariant ultima =
            RetornaValor(QStringLiteral("select max(visitas_cod) from visitas where visitas_cliparcod=:0 and "
                                        "visitas_cod_vendedor_realizou=:1;"),
                         QVariantList{cliente, usuario});
        // No visit of his yet: the last visit recorded stays.
        if (!ultima.isNull())
            ExecutaSQL(QStringLiteral("update cli set cli_id_ult_visita=:0 where cliparcod = :1"),
                       QVariantList{ultima, cliente});
    } else {
        // Moves the attended visit to the moment, text and type chosen in the dialog. It stays
        // unrealised.
        if (a.statusVisita == StatusVisitaApoio::Reagendar) {
            ExecutaSQL(QStringLiteral("update visitas set visitas_data_agendamento=:0, visitas_obs=:1, "
                                      "visitas_tipo=:2 where visitas_cod=:3"),
                       QVariantList{momentoAtd(ag.reagendada.agendamento), ag.reagendada.texto,
                                    QString(ag.reagendada.tipo), a.visitaAtendida});
        } else {
            // One conditional statement: of two attendants realising the
            // same pending visit, the second is told and saves nothing.
            const QVariant realizada = RetornaValor(
                QStringLiteral("update visitas set visitas_cod_vendedor_realizou=:0, visitas_data_realizacao=now(), "
                               "visitas_cod_pedido=:1, visitas_atend=:2, visitas_obs=:3, "
                               "visitas_tentativa=coalesce(:4, visitas_tentativa) where visitas_cod=:5 and "
                               "visitas_data_realizacao is null returning visitas_cod"),
                QVariantList{usuario, pedido, atend, a.obsVisita,
                             tentativa ? QVariant(QStringLiteral("S")) : QVariant(), a.visitaAtendida});
            if (realizada.isNull())
                throw Exception(QStringLiteral("Esta visita já foi realizada por outro atendimento."));
        }
        // In both branches, the attended visit is recorded as the customer's last visit.
        ExecutaSQL(QStringLiteral("update cli set cli_id_ult_visita=:0 where cliparcod = :1"),
                   QVariantList{a.visitaAtendida, cliente});
    }
    // agenda is set only after the next-visit dialog was confirmed.
    if (!ag.agenda)
        return;
    // Looked for again under the customer's lock: a visit opened since the
    // dialog was asked wins, and this one is not written.
    if (visitaAbertaAtd(cliente, 0)) {
        a.avisos << kVisitaEmAberto;
        return;
    }
    // Written without a realisation date, so visitaAbertaAtd treats it as open for later saves.
    ExecutaSQL(QStringLiteral("insert into visitas (visitas_cliparcod,visitas_data_agendamento,visitas_cod_vendedor,"
                              "visitas_obs,visitas_tipo,visitas_funparcod) values (:0,:1,:2,:3,:4,:5)"),
               QVariantList{cliente, momentoAtd(ag.proxima.agendamento), usuario, ag.proxima.texto,
                            QString(ag.proxima.tipo), usuario});
}

}  // namespace gravacaoapoio

using namespace gravacaoapoio;

namespace kv {

QDateTime DataProximaVisitaApoio(const QDateTime &agora, int dias)
{
    // max keeps the date at least one day ahead. A gap of 0 or less gives tomorrow, moved on by
    // ProximoDiaUtil. The time of day is kept.
    return QDateTime(ProximoDiaUtil(agora.date().addDays(std::max(1, dias)), true), agora.time());
}

int PrazoProximaVisitaApoio(int criterio, const Decimal &valorVendido)
{
    // Looks for a rule where cra_valor1 <= sales <= cra_valor2. When no row matches, the null
    // result reads as 0 and becomes 1. A matching rule with cra_prazo 15 gives 15.
    const int dias = RetornaValor(QStringLiteral("select cra_prazo from crit_agendamento where cra_cva_id=:0 and "
                                                 "cra_valor1<=:1 and cra_valor2>=:1"),
                                  QVariantList{criterio, valorVendido.toVariant(), valorVendido.toVariant()})
                         .toInt();
    return dias > 0 ? dias : 1;
}

bool GravaAtendimentoApoio(AtendimentoApoio &a)
{
    TDataSet *pv = a.pedido->DataSet();
    TDataSet *itens = a.itens->DataSet();
    CadastroApoio &c = *a.cadastro;
    // A new attendance is one whose order is still in insert.
    const bool novo = pv->Active() && pv->State() == dsInsert;
    // Read before the save can change it to 2. The prospect test below needs the value as loaded.
    const int areaInicial =
        c.QueryCli.Active() && !c.QueryCli.IsEmpty() ? inteiroAtd(&c.QueryCli, "cli_av_codigo") : 0;
    // The outputs are reset first, so a failed save returns no result left from an earlier
    // attempt.
    a.pedidoGravado = false;
    a.cortes = ResultadoGravacaoPV();
    a.avisos.clear();

    Agendamentos ag;
    try {
        // EAbort means a dialog was declined and is returned silently. Any other error is shown,
        // and nothing has been written yet.
        ag = preparaAtendimentoAtd(a, novo);
    } catch (const EAbort &) {
        a.avisos.clear();
        return false;
    } catch (const BaseException &ex) {
        a.avisos.clear();
        Mensagem(ex.message(), 4);
        return false;
    }

    bool clienteGravado = false;
    bool pedidoPostado = false;
    bool pedidoInserido = false;
    const bool temItens = itens->Active() && !itens->IsEmpty();
    // The transaction starts only after every dialog, so no row stays locked while the attendant
    // answers.
    TControleTransacao::IniciarTransacao(a.dono);
    try {
        int pedido = 0;
        if (!temItens) {
            if (c.Editando()) {
                clienteGravado = true;
                c.GravaNaTransacao();
            }
            // Tested after GravaNaTransacao, so a customer typed as new counts once it is posted.
            if (c.CodigoCliente() == 0)
                recusaAtd(QStringLiteral("Escolha um Cliente."));
            // The order "&Novo" started without items: only the customer
            // and the visit are saved.
            if (editandoAtd(pv))
                pv->Cancel();
        } else {
            if (!c.Editando() && c.CodigoCliente() == 0)
                recusaAtd(QStringLiteral("Escolha um Cliente."));
            const struct {
                const char *coluna;
                const char *mensagem;
            } obrigatorios[] = {{"pvopnfcod", "Informe a Operação da Nota Fiscal"},
                                {"pvparcod", "Informe o Vendedor"},
                                {"pvtccod", "Informe o Tipo de Cobrança"},
                                {"pvppcod", "Informe o Plano de Pagamento"}};
            // A code of 0 means the field was not filled.
            for (const auto &o : obrigatorios)
                if (inteiroAtd(pv, o.coluna) == 0)
                    recusaAtd(QString::fromUtf8(o.mensagem));
            bool assumeArea = false;
            // The status the screen loaded, not the one in the row: a failed
            // attempt left there the status its checks set.
            const QString armazenado = a.estadoPedido->statusAnterior.trimmed();
            if (QStringList{QStringLiteral("AA"), QStringLiteral("MP"), QStringLiteral("MT"), QStringLiteral("FN")}
                    .contains(armazenado)) {
                // A prospect (area 1) moves to area 2 and group 2. The partner is put in edit so
                // that Editando() is true and the save below writes the change.
                if (areaInicial == 1) {
                    if (!c.Editando())
                        c.QueryPar.Edit();
                    if (!editandoAtd(&c.QueryCli))
                        c.QueryCli.Edit();
                    campoAtd(&c.QueryCli, "cli_av_codigo")->SetAsInteger(2);
                    campoAtd(&c.QueryCli, "cli_cg_codigo")->SetAsInteger(2);
                }
                // Tipo "A" when the customer has a non-cancelled sales invoice at this company
                // dated before the order's entry date, otherwise "P".
                const bool comprou =
                    ExisteRegistro(QStringLiteral("select nfnum from nf join opnf on opnftopnfcod='VE' and "
                                                  "opnfcod=nfopnfcod and (nfsta<>'EX') and nfparcod=:0 and nfdemi<:1 "
                                                  "and nfempparcod=:2 limit 1"),
                                   QVariantList{c.CodigoCliente(),
                                                campoAtd(pv, "pvdlanc")->AsDateTime().date().toString(Qt::ISODate),
                                                CodigoEmpresa});
                campoAtd(pv, "pv_tipo_venda")->SetAsString(comprou ? QStringLiteral("A") : QStringLiteral("P"));
                assumeArea = true;
            }
            // Saved after the area change so that change is written too. Saved before the next
            // line so a new partner's code is known.
            if (c.Editando()) {
                clienteGravado = true;
                c.GravaNaTransacao();
            }
            campoAtd(pv, "pvcliparcod")->SetAsInteger(inteiroAtd(&c.QueryPar, "parcod"));
            campoAtd(pv, "pv_canal_atendimento")->SetAsInteger(a.canalAtendimento);
            if (assumeArea) {
                const bool prospect = areaInicial == 1;
                campoAtd(pv, "pv_av_codigo")->SetAsInteger(prospect ? 2 : inteiroAtd(&c.QueryCli, "cli_av_codigo"));
                campoAtd(pv, "pv_cg_codigo")->SetAsInteger(prospect ? 2 : inteiroAtd(&c.QueryCli, "cli_cg_codigo"));
            }
            // Read before Post, because a rollback needs to know whether the order must go back to
            // insert or to edit.
            pedidoInserido = pv->State() == dsInsert;
            AntesGravarPedidoApoio(a.pedido, a.itens, *a.estadoPedido);
            pv->Post();
            pedidoPostado = true;
            GravaPedidoApoio(a.pedido, a.itens, *a.estadoPedido);
            pedido = inteiroAtd(pv, "pvcod");
        }
        const int cliente = c.CodigoCliente();
        // The partner is updated only when parsit is not already "A".
        if (RetornaValor(QStringLiteral("select parsit from par where parcod=:0"), cliente).toString().trimmed()
            != QLatin1String("A"))
            ExecutaSQL(QStringLiteral("update par set parsit='A' where parcod = :0"), cliente);
        // Written after the order so the visit carries the order's code (0 without items).
        if (novo)
            gravaVisitasAtd(a, ag, cliente, pedido);
        TControleTransacao::ConfirmarTransacao(a.dono);
    } catch (const BaseException &ex) {
        // The rollback comes first. Then only what this attempt actually posted is put back in
        // edit, so another attempt can save it again.
        TControleTransacao::DesfazerTransacao(a.dono);
        a.avisos.clear();
        if (clienteGravado)
            c.RetomaEdicao();
        if (pedidoPostado)
            RetomaEdicaoPedidoPV(pv, pedidoInserido);
        // Shown once rolled back: a refusal with its own kind of box.
        if (const auto *recusa = dynamic_cast<const RecusaGravacao *>(&ex))
            Mensagem(recusa->message(), recusa->Tipo());
        else if (!dynamic_cast<const EAbort *>(&ex))
            Mensagem(ex.message(), 4);
        return false;
    }

    // Committed: the caches are emptied and what was written is remembered.
    if (clienteGravado)
        c.ConcluiGravacao();
    if (pedidoPostado) {
        EstadoGravacaoApoio &e = *a.estadoPedido;
        // The saved memos become the reference texts, so they no longer count as changed.
        if (e.memosLidos)
            *e.memosLidos = e.memos;
        // The cuts report is read from the datasets before their pending updates are committed.
        a.cortes = CortesPedidoApoio(pv, itens);
        pv->CommitUpdates();
        itens->CommitUpdates();
        // The reservation and availability lists are released only here. The failure path keeps
        // them for the next attempt.
        if (e.reservas)
            LiberaListaReserva(*e.reservas);
        if (e.disponiveis)
            LiberaListaDisponivel(*e.disponiveis);
        if (e.itensAnteriores)
            LiberaListaItensPedido(*e.itensAnteriores);
        a.pedidoGravado = true;
    }
    return true;
}

}  // namespace kv
