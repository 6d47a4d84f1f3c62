/*
 * Finishes the save of a retail order. In one transaction it applies the cached order, writes its
 * status history, gives new items the order's key and records commission rates and new
 * reservations. It then adjusts an edited order's reservations, applies the items through
 * statements built from the item dataset's own fields, recounts the reservations, writes the
 * observation and drops the user's in-use mark. After a commit come the collected messages, the
 * cut report and the optional finalisation, and the caches are committed. After a failure the
 * order is reopened for edit or insert with the screen's handlers detached. The kv functions at
 * the end expose these steps to the order screens.
 */
#include "sales/orders/PosGravacaoPedidoVarejo.h"

#include "core/Mensagem.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TUpdateSQL.h"
#include "sales/orders/FinalizacaoPedidoVarejo.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"

#include <QVariantList>

#include <utility>
#include <vector>

namespace posgravacaopv {

using kv::Decimal;

TField *campoPos(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

int inteiroPos(TDataSet *ds, const char *nome)
{
    return campoPos(ds, nome)->AsInteger();
}

Decimal decimalPos(TDataSet *ds, const char *nome)
{
    return campoPos(ds, nome)->AsDecimal();
}

// A number as the general text of a floating-point value, with a decimal
// comma: "10", "2,5".
QString textoGeralPos(const Decimal &valor)
{
    return valor.toString().replace(u'.', u',');
}

// The order's keys and the fields that the history and the customer update need, read once from
// the order dataset.
struct PedidoPos {
    int empresa = 0, codigo = 0, cliente = 0, cobranca = 0, plano = 0;
};

PedidoPos lePedidoPos(TDataSet *pv)
{
    return {inteiroPos(pv, "pvempparcod"), inteiroPos(pv, "pvcod"), inteiroPos(pv, "pvcliparcod"),
            inteiroPos(pv, "pvtccod"), inteiroPos(pv, "pvppcod")};
}

void historicoPos(const PedidoPos &p, const QString &anterior, const QString &status, const QString &texto)
{
    kv::RegistraStatusPedido(p.empresa, p.codigo, anterior, status, texto, CodigoUsuario, p.cobranca, p.plano);
}

// Returns true when pvs has no history row of that status for this order. The status goes into the
// statement text, so only literals are passed.
bool semHistoricoPos(const PedidoPos &p, const char *status)
{
    return !ExisteRegistro(QStringLiteral("Select pvspvcod from pvs where pvspvcod=:0 and pvspvempparcod=:1 and "
                                          "pvspvsta='%1'")
                               .arg(QLatin1String(status)),
                           QVariantList{p.codigo, p.empresa});
}

// The status history of the save; the information messages it owes the user
// are shown once the transaction has committed.
void gravaHistoricoPos(TDataSet *pv, const kv::EstadoPosGravacaoPV &e, QStringList &avisos)
{
    // This is read after the order's ApplyUpdates, so a new order's keys are the ones just
    // written.
    const PedidoPos p = lePedidoPos(pv);
    // Without approval, history is written only for a new order: situacao 1 logs AP, and situacao
    // 0 logs AA when some quantity was attended and RE with a message otherwise. Other values log
    // nothing.
    if (!e.aprovacao) {
        if (!e.inserindo)
            return;
        if (e.situacao == 1) {
            historicoPos(p, QString(), QStringLiteral("AP"), QStringLiteral("Pedido Aceito e Pendente"));
        } else if (e.situacao == 0) {
            if (decimalPos(pv, "pvqtdetitensate") > Decimal()) {
                historicoPos(p, QStringLiteral("AP"), QStringLiteral("AA"), QStringLiteral("Pedido Aceito e Aprovado"));
            } else {
                historicoPos(p, QStringLiteral("AP"), QStringLiteral("RE"), QStringLiteral("Pedido Recusado"));
                avisos << QStringLiteral("Nenhum Item foi atendido. Pedido Recusado.");
            }
        }
        return;
    }
    // With approval, history is written for a new order or for one whose previous status was AP.
    // Situacao 1 and 2 log AP or RJ only once per order.
    if (!e.inserindo && e.statusAnterior.trimmed() != QLatin1String("AP"))
        return;
    if (e.situacao == 1) {
        if (semHistoricoPos(p, "AP"))
            historicoPos(p, QString(), QStringLiteral("AP"), QStringLiteral("Pedido Aceito Pendente"));
    } else if (e.situacao == 2) {
        if (semHistoricoPos(p, "RJ"))
            historicoPos(p, QString(), QStringLiteral("RJ"), QStringLiteral("Pedido Rejeitado!"));
    } else if (decimalPos(pv, "pvqtdetitensate") > Decimal()) {
        historicoPos(p, QStringLiteral("AP"), QStringLiteral("AA"), QStringLiteral("Pedido Aceito e Aprovado"));
        const QString tipo = e.operacao ? e.operacao->tipoOperacao.trimmed() : QString();
        // Only a VE or VV operation records the order as the customer's last one. Without an
        // operation, nothing is recorded.
        if (tipo == QLatin1String("VE") || tipo == QLatin1String("VV"))
            ExecutaSQL(QStringLiteral("update cli set cliultpvcod = :0 where cliparcod = :1"),
                       QVariantList{p.codigo, p.cliente});
    } else {
        historicoPos(p, QStringLiteral("AP"), QStringLiteral("RE"), QStringLiteral("Pedido Recusado"));
        avisos << QStringLiteral("Nenhum item foi atendido. Pedido recusado.");
    }
}

// The columns of one commission source, in the order of its statement.
void guardaTaxasPos(TDataSet *itens, const QString &sql, const QVariantList &parametros,
                    std::initializer_list<const char *> colunas)
{
    const QVariant valores = RetornaValor(sql, parametros);
    // One column arrives as a single value and several arrive as a list; both become a list read
    // in column order. In the third source, for example, crtcperccom goes to pvicrtcperccom,
    // crtcpercdesc to pvicrtcpercdesc and crtcpercded to pvicrtcpercded.
    const QVariantList lista = valores.typeId() == QMetaType::QVariantList ? valores.toList() : QVariantList{valores};
    int i = 0;
    for (const char *coluna : colunas) {
        Decimal v;
        // A value Decimal::fromVariant cannot read, such as a column the result lacks, is written
        // as zero. Every listed field is therefore overwritten on each call.
        if (!Decimal::fromVariant(lista.value(i++), &v))
            v = Decimal();
        campoPos(itens, coluna)->SetAsDecimal(v);
    }
}

void taxasComissaoPos(TDataSet *pv, TDataSet *itens)
{
    const int produto = inteiroPos(itens, "pviprocod");
    const int empresa = inteiroPos(pv, "pvempparcod");
    // The first two sources read the same crce rates, matched through the product's est row in the
    // order's company: the first for pvparcod (with the code crcececod) and the second for
    // pvrcaaltparcod.
    guardaTaxasPos(itens,
                   QStringLiteral("select crcececod,crcecrcod,crceperccom,crcepercdesc,crcepercded,crcepercinter,"
                                  "crcepercmin,crcecarencia from rca join est on rcaparcod=:0 and estprocod=:1 and "
                                  "estempparcod=:2 join crce on crcecrcod=rcacrcod and crcececod=estcecod and "
                                  "crceempparcod = estempparcod"),
                   QVariantList{inteiroPos(pv, "pvparcod"), produto, empresa},
                   {"pvicecod", "pvicrcecrcod", "pvicrceperccom", "pvicrcepercdesc", "pvicrcepercded",
                    "pvicrcepercinter", "pvicrcepercmin", "pvicrcecarencia"});
    guardaTaxasPos(itens,
                   QStringLiteral("select crcecrcod,crceperccom,crcepercdesc,crcepercded,crcepercinter,crcepercmin,"
                                  "crcecarencia from rca join est on rcaparcod=:0 and estprocod=:1 and "
                                  "estempparcod=:2 join crce on crcecrcod=rcacrcod and crcececod=estcecod and "
                                  "crceempparcod = estempparcod"),
                   QVariantList{inteiroPos(pv, "pvrcaaltparcod"), produto, empresa},
                   {"pvialtcrcecrcod", "pvialtcrceperccom", "pvialtcrcepercdesc", "pvialtcrcepercded",
                    "pvialtcrcepercinter", "pvialtcrcepercmin", "pvialtcrcecarencia"});
    guardaTaxasPos(itens,
                   QStringLiteral("select crtcperccom,crtcpercdesc,crtcpercded from rca join tc on rcaparcod=:0 and "
                                  "tccod=:1 join crtc on crtccrcod=rcacrcod and crtctccod=tccod"),
                   QVariantList{inteiroPos(pv, "pvparcod"), inteiroPos(pv, "pvtccod")},
                   {"pvicrtcperccom", "pvicrtcpercdesc", "pvicrtcpercded"});
}

// A new order's reservation of the current item. The item's stock row is
// locked before its free stock is read: an order saved at the same moment
// by another workstation has then either left its reservation or waits.
void reservaItemPos(TDataSet *itens)
{
    const int produto = inteiroPos(itens, "pviprocod");
    const int segmento = inteiroPos(itens, "pviuvessegcod");
    const Decimal atendida = decimalPos(itens, "pviqtdeate");
    RetornaValor(QStringLiteral("select estprocod from est where estprocod = :0 and estempparcod = :1 for update"),
                 QVariantList{produto, CodigoEmpresa});
    const Decimal disponivel = kv::ValorDecimal(
        RetornaValor(QStringLiteral("select ") + ExpressaoEstoqueDisponivel()
                         + QStringLiteral("from est join uve on uveestprocod = estprocod  and uveestempparcod = "
                                          "estempparcod where estprocod =:0  and uvessegcod =:1 and estempparcod =:2"),
                     QVariantList{produto, segmento, CodigoEmpresa}));
    // A reservation larger than the free stock is not refused. A line of text goes to aux_info_est
    // and the full quantity is still reserved.
    if (atendida > disponivel)
        ExecutaSQL(QStringLiteral("insert into aux_info_est values (:0)"),
                   QStringLiteral("Erro: qtde disp = ") + textoGeralPos(disponivel)
                       + QStringLiteral(" , qtde a ser reservada = ") + textoGeralPos(atendida));
    // The amount is scaled by the packaging's multiplier: 3 attended with pviuvemult 12 adds 36 to
    // estqtderes.
    ExecutaSQL(QStringLiteral("update est set estqtderes = estqtderes + cast(:0 as numeric) where estprocod = :1 and "
                              "estempparcod = :2"),
               QVariantList{(atendida * decimalPos(itens, "pviuvemult")).toVariant(), produto,
                            inteiroPos(itens, "pvipvempparcod")});
}

// The item update object's statements, over the columns the item dataset
// holds: keyed by company, order and line (by product and packaging when
// the dataset holds no line number; old values in the update and delete).
// The line number is the database's, and of each pair of twin columns only
// the name these screens use is written; the database fills the other.
void preparaAtualizacaoItensPos(TDataSet *itens)
{
    TUpdateSQL *atualizacao = itens->UpdateObject();
    // Without an update object, the dataset's statements are left as they are.
    if (!atualizacao)
        return;
    static const QStringList fora{QStringLiteral("pviseq"), QStringLiteral("pviuvecod"), QStringLiteral("pvivltab"),
                                  QStringLiteral("pvivlven"), QStringLiteral("pvipromcod"), QStringLiteral("pvicanal")};
    QStringList colunas, valores, atribuicoes;
    for (TField *f : itens->Fields()) {
        const QString nome = f->FieldName().toLower();
        // Calculated and lookup fields are left out. A data field pviqtde adds pviqtde, :pviqtde
        // and "pviqtde = :pviqtde" to the three lists.
        if (f->FieldKind() != fkData || fora.contains(nome))
            continue;
        colunas << nome;
        valores << u':' + nome;
        atribuicoes << nome + QStringLiteral(" = :") + nome;
    }
    // A line read with its number is written by it: an order may hold two
    // lines of one product and packaging. One inserted here has no number
    // until it is read again.
    const QString porProduto = QStringLiteral("pviprocod = :OLD_pviprocod and pviuvessegcod = :OLD_pviuvessegcod");
    // With pviseq in the dataset, a line read with number 4 matches pviseq = 4. An inserted line,
    // whose old number is null, falls back to product and packaging.
    const QString chave = QStringLiteral(" where pvipvempparcod = :OLD_pvipvempparcod and pvipvcod = :OLD_pvipvcod and ")
                          + (itens->FindField(QStringLiteral("pviseq"))
                                 ? QStringLiteral("(pviseq = :OLD_pviseq or (:OLD_pviseq is null and ") + porProduto
                                       + QStringLiteral("))")
                                 : porProduto);
    // The statements are rebuilt on each save that has pending items, from whatever data fields
    // the dataset holds at that moment.
    atualizacao->InsertSQL.SetText(
        QStringLiteral("insert into pvi (%1) values (%2)").arg(colunas.join(u','), valores.join(u',')));
    atualizacao->ModifySQL.SetText(QStringLiteral("update pvi set ") + atribuicoes.join(u',') + chave);
    atualizacao->DeleteSQL.SetText(QStringLiteral("delete from pvi") + chave);
}

// Runs `passo` on every item in the dataset's order, each edited and posted
// into the cache, with the item controls disabled.
template <typename Passo>
void percorreItensPos(TDataSet *itens, Passo passo)
{
    itens->DisableControls();
    try {
        // The loop leaves the cursor at Eof.
        for (itens->First(); !itens->Eof(); itens->Next()) {
            itens->Edit();
            passo();
            itens->Post();
        }
    } catch (...) {
        itens->EnableControls();
        throw;
    }
    itens->EnableControls();
}

// The transaction part; the information messages of the history are
// returned for after the commit.
bool gravaPos(TDataSource *fontePedido, TDataSource *fonteItens, kv::EstadoPosGravacaoPV &e, QStringList &avisos)
{
    TDataSet *pv = fontePedido->DataSet();
    TDataSet *itens = fonteItens->DataSet();
    // This is kept so a rollback can restore it, because GravaObservacaoPedido overwrites the
    // remembered text once it writes.
    const QString lembrada = e.observacaoCarregada ? *e.observacaoCarregada : QString();
    // The remote code lies in a text column, which the generated statements
    // leave to the screen: it is written here when the user changed it.
    const TField *remoto = pv->FindField(QStringLiteral("pvcodrem"));
    const bool remotoMudou = remoto && remoto->Value() != remoto->OldValue();
    TControleTransacao::IniciarTransacao(e.dono);
    try {
        // The order is applied first, so the pvcod and pvempparcod read below, and given to new
        // items, are the ones written.
        pv->ApplyUpdates();
        gravaHistoricoPos(pv, e, avisos);
        const int codigo = inteiroPos(pv, "pvcod");
        const int empresa = inteiroPos(pv, "pvempparcod");
        if (remotoMudou)
            ExecutaSQL(QStringLiteral("update pv set pvcodrem = :0 where pvcod = :1 and pvempparcod = :2"),
                       QVariantList{remoto->Value(), codigo, empresa});
        // New items get the order's company and code here, before their own updates are applied
        // further down.
        if (e.inserindo)
            percorreItensPos(itens, [&] {
                campoPos(itens, "pvipvcod")->SetAsInteger(codigo);
                campoPos(itens, "pvipvempparcod")->SetAsInteger(empresa);
            });
        // Only situacao 0 records commission rates and new reservations, and it blocks the
        // customer when the save is unapproved or has a fiscal coupon.
        if (e.situacao == 0) {
            if (!e.aprovacao || e.cupomFiscal)
                ExecutaSQL(QStringLiteral("update cli set clibloqauto='S',cliultpvcod = :0 where cliparcod=:1"),
                           QVariantList{codigo, inteiroPos(pv, "pvcliparcod")});
            // Only a new order whose operation status is not C reserves here, and only for items
            // with some quantity attended. An edited order's reservations are moved by
            // AtualizaReservaEstoquePedido below.
            const bool reserva = e.inserindo && e.operacao && e.operacao->status.trimmed() != QLatin1String("C");
            percorreItensPos(itens, [&] {
                taxasComissaoPos(pv, itens);
                if (reserva && decimalPos(itens, "pviqtdeate") > Decimal())
                    reservaItemPos(itens);
            });
        }
        if (!e.inserindo) {
            static const TListaReserva semReservas;
            // When no earlier reservations were kept, an empty list is passed.
            AtualizaReservaEstoquePedido(e.reservas ? *e.reservas : semReservas, fontePedido, fonteItens,
                                         e.tipoOperacaoAnterior, e.operacao ? e.operacao->status : QString(),
                                         e.statusAnterior);
            if (!e.aprovacao && e.itensAnteriores)
                GravaListaItensPedido(*e.itensAnteriores, fonteItens);
        }
        // The item statements are built and applied only when there are pending item changes.
        if (itens->UpdatesPending()) {
            preparaAtualizacaoItensPos(itens);
            itens->ApplyUpdates();
        }
        // The reservation of what the order holds now and held before, at
        // its recount: the moves above work per product and packaging, and
        // two lines of one packaging would move it twice.
        std::vector<int> anteriores;
        if (!e.inserindo && e.reservas)
            for (const auto &r : e.reservas->itens)
                anteriores.push_back(r.produto);
        kv::RecontaReservaPedido(empresa, codigo, anteriores);
        if (e.observacaoCarregada)
            kv::GravaObservacaoPedido(e.observacao, *e.observacaoCarregada, codigo, empresa);
        // The in-use mark goes with the save: a workstation that dies right
        // after the commit leaves nobody holding the order.
        kv::LiberaPedidoDoUsuario(codigo, CodigoUsuario);
        TControleTransacao::ConfirmarTransacao(e.dono);
        return true;
    } catch (const kv::BaseException &ex) {
        TControleTransacao::DesfazerTransacao(e.dono);
        if (e.observacaoCarregada)
            *e.observacaoCarregada = lembrada;
        avisos.clear();
        if (!dynamic_cast<const EAbort *>(&ex))
            Mensagem(ex.message(), 4);
        return false;
    }
}

// After a failed write the order goes back to the state the user left it in,
// its cached items untouched. The screen's handlers stay out of it: they
// would take new snapshots from the unsaved order or show the stored one.
void retomaEdicaoPos(TDataSet *pv, bool inserindo)
{
    // Each of the seven handlers is detached here and restored the same way on success and on
    // error.
    auto beforeEdit = std::exchange(pv->BeforeEdit, nullptr);
    auto afterEdit = std::exchange(pv->AfterEdit, nullptr);
    auto beforeInsert = std::exchange(pv->BeforeInsert, nullptr);
    auto afterInsert = std::exchange(pv->AfterInsert, nullptr);
    auto novo = std::exchange(pv->OnNewRecord, nullptr);
    auto beforeScroll = std::exchange(pv->BeforeScroll, nullptr);
    auto afterScroll = std::exchange(pv->AfterScroll, nullptr);
    try {
        if (!inserindo) {
            pv->Edit();
        } else {
            // Insert path: the data values are copied, CancelUpdates drops the cached insert and
            // Insert opens a fresh record. The copies then go back with read-only lifted per
            // field, so a field the screen locks still gets its value.
            std::vector<std::pair<TField *, QVariant>> valores;
            for (TField *f : pv->Fields())
                if (f->FieldKind() == fkData)
                    valores.emplace_back(f, f->Value());
            pv->CancelUpdates();
            pv->Insert();
            for (const auto &[f, v] : valores) {
                const bool somenteLeitura = f->ReadOnly();
                f->SetReadOnly(false);
                f->SetValue(v);
                f->SetReadOnly(somenteLeitura);
            }
        }
    } catch (...) {
        pv->BeforeEdit = beforeEdit, pv->AfterEdit = afterEdit, pv->BeforeInsert = beforeInsert;
        pv->AfterInsert = afterInsert, pv->OnNewRecord = novo, pv->BeforeScroll = beforeScroll;
        pv->AfterScroll = afterScroll;
        throw;
    }
    pv->BeforeEdit = beforeEdit, pv->AfterEdit = afterEdit, pv->BeforeInsert = beforeInsert;
    pv->AfterInsert = afterInsert, pv->OnNewRecord = novo, pv->BeforeScroll = beforeScroll;
    pv->AfterScroll = afterScroll;
}

} // namespace posgravacaopv

using namespace posgravacaopv;

namespace kv {

bool GravaObservacaoPedido(const QString &texto, QString &lembrado, int pedido, int empresa)
{
    // Equal texts write nothing and return false. After a write the remembered text matches, so
    // repeating the call writes nothing.
    if (texto == lembrado)
        return false;
    ExecutaSQL(QStringLiteral("update pv set pvobs = :0 where pvcod = :1 and pvempparcod = :2"),
               QVariantList{texto, pedido, empresa});
    lembrado = texto;
    return true;
}

void TaxasComissaoItemPV(TDataSet *pedido, TDataSet *itens)
{
    taxasComissaoPos(pedido, itens);
}

void ReservaItemPV(TDataSet *itens)
{
    reservaItemPos(itens);
}

void RetomaEdicaoPedidoPV(TDataSet *pedido, bool inserindo)
{
    retomaEdicaoPos(pedido, inserindo);
}

void AnotaCorteItem(QStringList &memo, TDataSet *itens, const QString &campoDescricao)
{
    const QString e = QStringLiteral("e");
    // The first cut opens the memo with a blank line, the title, a blank line, a header in columns
    // of 10, 42, 12 and 12 characters, and another blank line.
    if (memo.isEmpty())
        memo << QString() << QStringLiteral("Este pedido apresentou o(s) seguinte(s) corte(s) :") << QString()
             << Alinha(QStringLiteral("Cod."), 10, e, false) + Alinha(QStringLiteral("Descrição"), 42, e, false)
                    + Alinha(QStringLiteral("Qtde.Pedida"), 12, e, false)
                    + Alinha(QStringLiteral("Qtde.Atend."), 12, e, false)
             << QString();
    // For example, product 123 with pviqtde 10 and pviqtdeate 7.5 gives "123", the description,
    // "10" and "7,5" in those column widths.
    memo << Alinha(campoPos(itens, "pviprocod")->AsString(), 10, e, false)
                + Alinha(itens->FieldByName(campoDescricao)->AsString(), 42, e, false)
                + Alinha(textoGeralPos(decimalPos(itens, "pviqtde")), 12, e, false)
                + Alinha(textoGeralPos(decimalPos(itens, "pviqtdeate")), 12, e, false);
}

ResultadoGravacaoPV MostraResultadoGravacao(TDataSet *pedido, TDataSet *itens, int situacao,
                                            const QString &campoDescricao)
{
    ResultadoGravacaoPV r;
    // Only situacao 0 reports cuts; any other value returns the result untouched.
    if (situacao != 0)
        return r;
    const Decimal atendido = decimalPos(pedido, "pvvtate");
    if (atendido <= Decimal())
        r.cortes << QString() << QStringLiteral("Pedido Recusado.") << QString();
    itens->DisableControls();
    try {
        // Every line whose attended quantity differs from the ordered one is listed.
        for (itens->First(); !itens->Eof(); itens->Next())
            if (decimalPos(itens, "pviqtdeate") != decimalPos(itens, "pviqtde"))
                AnotaCorteItem(r.cortes, itens, campoDescricao);
    } catch (...) {
        itens->EnableControls();
        throw;
    }
    itens->EnableControls();
    // The list survives only when the order's value exceeds the attended value. With pvvt 100.00
    // and pvvtate 80.00 the "Valor Atendido" line is added; with equal values even the cut lines
    // and the refusal are cleared.
    if (decimalPos(pedido, "pvvt") > atendido) {
        r.cortes << QString()
                 << Alinha(QStringLiteral("Valor Atendido : "), 30, QStringLiteral("e"), false)
                        + Alinha(atendido.format(u"#,##0.00"), 25, QStringLiteral("e"), false);
        r.mostraCortes = true;
    } else {
        r.cortes.clear();
    }
    return r;
}

bool ProcessaGravacaoPedidoPV(TDataSource *pedido, TDataSource *itens, EstadoPosGravacaoPV &e)
{
    TDataSet *pv = pedido->DataSet();
    TDataSet *pvi = itens->DataSet();
    // The customer is read before the save, for the customer update at the end.
    const int cliente = inteiroPos(pv, "pvcliparcod");
    QStringList avisos;
    const bool gravado = gravaPos(pedido, itens, e, avisos);
    if (gravado) {
        // The history messages are shown only after a commit. A failed save cleared them, so none
        // belongs to a rolled-back order.
        for (const QString &aviso : avisos)
            Mensagem(aviso, 8);
        const ResultadoGravacaoPV resultado = MostraResultadoGravacao(pv, pvi, e.situacao, e.campoDescricao);
        if (e.mostraResultado)
            e.mostraResultado(resultado);
        // The caches are marked applied, and the lists kept for the edit are freed, only after a
        // successful save.
        pv->CommitUpdates();
        pvi->CommitUpdates();
        if (e.reservas)
            LiberaListaReserva(*e.reservas);
        if (e.disponiveis)
            LiberaListaDisponivel(*e.disponiveis);
        if (!e.aprovacao && e.itensAnteriores)
            LiberaListaItensPedido(*e.itensAnteriores);
    } else {
        retomaEdicaoPos(pv, e.inserindo);
    }
    // The order is saved whatever its finalisation does: a failure there
    // is told, and the order is left to finalise again.
    if (gravado && (!e.aprovacao || e.cupomFiscal) && campoPos(pv, "pvsta")->AsString().trimmed() == QLatin1String("AA")
        && e.finaliza) {
        const int pedido = inteiroPos(pv, "pvcod");
        try {
            e.finaliza();
        } catch (const kv::BaseException &ex) {
            AvisaPedidoNaoFinalizado(pedido, ex.message());
        }
    }
    if (e.aprovacao && !e.cupomFiscal)
        ExecutaSQL(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0"), cliente);
    // After a successful save, the screen's AfterScroll runs once with the order dataset.
    if (gravado && pv->AfterScroll)
        pv->AfterScroll(pv);
    return gravado;
}

} // namespace kv
