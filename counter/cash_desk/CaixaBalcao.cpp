/*
 * Backs the counter cash desk: lists orders waiting at the desk with their items, lets the user
 * correct the customer, collection type, payment plan and operation in the list, and invoices or
 * hands back the selected order. QueryPV holds one row per order. QPvi holds the items of the
 * listed orders and is filtered down to the current order on every scroll. Corrections and
 * recalculated prices stay in the cached lists until FaturaPedido writes them inside the invoicing
 * transaction through GravaAlteracoesPedido. Nothing is listed until SelecionaPedidos or
 * SelecionaPedidosCartao opens the queries.
 */
#include "counter/cash_desk/CaixaBalcao.h"

#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "invoicing/run/FaturamentoServidor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "counter/cash_desk/RecebimentoCaixaBalcao.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/StatusPedido.h"
#include "shell/AbrirRotina.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QVariantList>

namespace {

TField *campo(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// Returns true only when the company's conf value, trimmed, is "S". A missing row or a null reads
// as "" and gives false. The column name is spliced into the SQL, so only fixed names are passed.
bool confSim(const char *coluna, int empresa)
{
    return RetornaValor(QStringLiteral("select %1 from conf where confempparcod = :0").arg(QLatin1String(coluna)),
                        empresa)
               .toString()
               .trimmed()
           == QLatin1String("S");
}

// The columns both halves of the order list select, one row per order.
const char *const kColunasPedido = R"(select pvcod, pvempparcod, pvcliparcod,
  cast(case when pvnomecliente is not null and trim(pvnomecliente) <> '' then pvnomecliente
            when pc.parfan is not null and trim(pc.parfan) <> '' then pc.parfan
            else pc.pardes end as varchar(100)) as cliente,
  pc.parfan as fantasia, rca.pardes as rca, pvvltotal, pvvltotalate, pvvltotalatecar, pvsta, pvcadhorario,
  locdes as localidade, mundes as cidade, munufsigla as uf, tctdoc as cob, plpgdes as plpg, pvcarcod,
  opnfcod, opnfdes, opnfesp, opnfsta, pvcanal, pc.parcnpjcpf, pvcadusuparcod, fun.pardes as funcionario,
  tccod, tcdes, plpgcod, pvvlfrete, pvbloq, itens.subtotal, pvrcaparcod, pvplpgcod, pvtccod, pvvldesc,
  itens.tempromocao, clipz, cast(coalesce(tc_usa_cod_operacao,'N') as char(1)) as tc_usa_cod_operacao
from pv
  join lateral (select sum(pvivltotal) as subtotal,
                       cast(case when max(coalesce(pvipromcod,0)) > 0 then 'S' else 'N' end as char(1)) as tempromocao
                  from pvi where pvipvcod = pvcod and pvipvempparcod = pvempparcod
                having count(*) > 0) itens on true
  join par pc on pc.parcod = pvcliparcod
  join cli on cliparcod = pvcliparcod
  join par rca on rca.parcod = pvrcaparcod
  join par fun on fun.parcod = pvcadusuparcod
  join mun on muncod = climuncodent
  join loc on loccod = cliloccod
  join tc on tccod = pvtccod
  join plpg on plpgcod = pvplpgcod
  join opnf on opnfcod = pvopnfcod
)";

} // namespace

namespace kv {

// The grids can neither add nor delete rows: Abort in BeforeInsert and BeforeDelete stops both.
// Display formats are set in AfterOpen because fields exist only once a query is open. Each scroll
// of the order list refilters the items. AutoEdit off keeps typing in the items grid from starting
// an edit.
CaixaBalcao::CaixaBalcao()
{
    QueryPV.SetName(QStringLiteral("QueryPV"));
    QueryPV.SetDatabase(vuzov);
    QueryPV.SetCachedUpdates(true);
    // The lists are never applied: every write is an explicit statement.
    QueryPV.SetUpdateObject(&USPV);
    DsPV.SetDataSet(&QueryPV);
    QueryPV.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryPV.BeforeDelete = [](TDataSet *) { Abort(); };
    QueryPV.AfterScroll = [this](TDataSet *) { FiltraItensPedido(); };
    QueryPV.AfterOpen = [](TDataSet *d) {
        for (const char *c : {"pvvltotal", "pvvltotalate", "pvvltotalatecar", "subtotal", "pvvlfrete", "pvvldesc"})
            campo(d, c)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };

    QPvi.SetName(QStringLiteral("QPvi"));
    QPvi.SetDatabase(vuzov);
    QPvi.SetCachedUpdates(true);
    QPvi.SetUpdateObject(&USPvi);
    DsPvi.SetDataSet(&QPvi);
    DsPvi.AutoEdit = false;
    QPvi.BeforeInsert = [](TDataSet *) { Abort(); };
    QPvi.BeforeDelete = [](TDataSet *) { Abort(); };
    QPvi.AfterOpen = [](TDataSet *d) {
        for (const char *c : {"pvivltab", "pvivlven", "pvivltotal", "pvivlfrete"})
            campo(d, c)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    // An order is identified by code and company together, as every statement here uses both. With
    // the order list closed or empty, every item is rejected.
    QPvi.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        aceita = QueryPV.Active() && !QueryPV.IsEmpty()
                 && campo(d, "pvipvcod")->AsInteger() == campo(&QueryPV, "pvcod")->AsInteger()
                 && campo(d, "pvipvempparcod")->AsInteger() == campo(&QueryPV, "pvempparcod")->AsInteger();
    };
    QPvi.SetFiltered(true);

    // These settings are read once, here. A later change in conf is seen only if they are read
    // again, as LeDesdobramentoObrigatorio allows.
    LeDesdobramentoObrigatorio();
    PromocaoPodeAlterar = confSim("confalterarcobplpgpedidopromocaocxbalcao", CodigoEmpresa);
    PerguntaRecalculo = ModeloPrivAcaoUsuario::NaoRecalculaPrecoTrocaPlano();
    TodasEmpresas = ModeloPrivAcaoUsuario::VisualizaVendaOutrasEmpresasCaixa();
}

CaixaBalcao::~CaixaBalcao() = default;

void CaixaBalcao::LeDesdobramentoObrigatorio()
{
    // When this is true, FaturaPedido invoices but does not open the fiscal document program.
    DesdobramentoObrigatorio =
        ExisteRegistro(QStringLiteral("select 1 from conf where confempparcod = :0 and "
                                      "confusadesdobramentocxbalcao = 'S'"),
                       CodigoEmpresa);
}

QString CaixaBalcao::CanaisCaixa()
{
    const QString fv = RetornaValor(QStringLiteral("select confusafvnocaixabalcao from conf where confempparcod = :0"),
                                    CodigoEmpresa)
                           .toString()
                           .trimmed();
    // Only "N" leaves out the FV channel. A missing row, a null or any other value includes it.
    // The result is spliced into the SQL as an IN list.
    return fv == QLatin1String("N") ? QStringLiteral("('BL','BR')") : QStringLiteral("('BL','BR','FV')");
}

void CaixaBalcao::SelecionaPedidos()
{
    // The order list is the union of two halves: MP orders of the desk's channels, and AA orders
    // of BL/BR that are blocked for a discount. The items query loads only MP orders, so a blocked
    // AA order shows no items.
    const QString canais = CanaisCaixa();
    // The company is bound; with the all-companies right it is left out.
    const QString empresa = TodasEmpresas ? QString() : QStringLiteral(" and pvempparcod = :0");
    QPvi.Close();
    QPvi.SQL.SetText(QStringLiteral(R"(select pvipvcod, pvipvempparcod, pviprocod, prodes, proref, pviuvedes, pviuveun,
  pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal, uvecodbar, pvivlfrete, pviuvecod, pvivlst,
  pvivlipi, cast('N' as char(1)) as alterado
from pv
  join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod
  join pro on procod = pviprocod
  join uve on uveprocod = procod and uvecod = pviuvecod
where pvcanal in %1 and pvsta in ('MP')%2
order by pvipvcod, pvcod desc)")
                         .arg(canais, empresa));
    // Both queries are closed before their SQL changes. Without TodasEmpresas, each half of the
    // union binds the company once, as :0 and :1.
    QueryPV.Close();
    QueryPV.SQL.SetText(QString::fromLatin1(kColunasPedido)
                        + QStringLiteral("where pvcanal in %1 and pvsta in ('MP')%2\nunion\n").arg(canais, empresa)
                        + QString::fromLatin1(kColunasPedido)
                        + QStringLiteral("where pvcanal in ('BL','BR') and pvsta in ('AA') and pvbloq = 'S'%1\n"
                                         "order by pvcod desc")
                              .arg(TodasEmpresas ? QString() : QStringLiteral(" and pvempparcod = :1")));
    if (!TodasEmpresas) {
        QPvi.Params[0].SetAsInteger(CodigoEmpresa);
        QueryPV.Params[0].SetAsInteger(CodigoEmpresa);
        QueryPV.Params[1].SetAsInteger(CodigoEmpresa);
    }
    // Items are opened before orders so the filter finds them as the order list opens. Both are
    // filtered once more after both are open.
    AbreTabela(&QPvi);
    AbreTabela(&QueryPV);
    FiltraItensPedido();
}

void CaixaBalcao::SelecionaPedidosCartao()
{
    // Lists only this company's unblocked MP orders of BL/BR, whatever TodasEmpresas says. QPvi
    // stays closed, so FiltraItensPedido does nothing and possuiItens is false.
    QPvi.Close();
    QueryPV.Close();
    QueryPV.SQL.SetText(QString::fromLatin1(kColunasPedido)
                        + QStringLiteral("where pvcanal in ('BL','BR') and pvsta in ('MP') and pvempparcod = :0 "
                                         "and coalesce(pvbloq, 'N') <> 'S'\norder by pvcod desc"));
    QueryPV.Params[0].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QueryPV);
}

void CaixaBalcao::FiltraItensPedido()
{
    // ApplyFilter runs OnFilterRecord again against the now current order.
    if (QPvi.Active())
        QPvi.ApplyFilter();
}

QString CaixaBalcao::ObservacaoCaixa()
{
    // Only the fourth column, pvobscx, is returned, without accents. An order missing from the
    // database gives an empty value at index 3 and so an empty text.
    if (!QueryPV.Active() || campo(&QueryPV, "pvcod")->AsInteger() <= 0)
        return QString();
    const QVariantList obs =
        RetornaValor(QStringLiteral("select pvobsped,pvobsmapa,pvobsNF, pvobscx from pv where pvcod = :0 and "
                                    "pvempparcod = :1"),
                     QVariantList{campo(&QueryPV, "pvcod")->AsInteger(), campo(&QueryPV, "pvempparcod")->AsInteger()})
            .toList();
    return RemoveAcentos(obs.value(3).toString(), false, false);
}

CorPedidoCaixa CaixaBalcao::CorLinha(const QString &bloqueado, const QString &promocao, const QString &especie)
{
    // The tests run in order of precedence: blocked beats promotion, which beats the species. For
    // example, a blocked promotion order with species NF is Vermelho. Anything else is Preto.
    if (bloqueado.trimmed() == QLatin1String("S"))
        return CorPedidoCaixa::Vermelho;
    if (promocao.trimmed() == QLatin1String("S"))
        return CorPedidoCaixa::Roxo;
    if (especie.trimmed() == QLatin1String("NF"))
        return CorPedidoCaixa::Verde;
    if (especie.trimmed() == QLatin1String("CF"))
        return CorPedidoCaixa::Azul;
    return CorPedidoCaixa::Preto;
}

// --- invoicing ---------------------------------------------------------------

FaturamentoCaixa CaixaBalcao::FaturaPedido()
{
    FaturamentoCaixa r;
    TDataSet *pv = &QueryPV;
    const bool vazio = !pv->Active() || pv->IsEmpty();
    // A blocked order is refused before the code check, so it gets the discount message rather
    // than "Selecione um pedido.".
    if (!vazio && campo(pv, "pvbloq")->AsString().trimmed() == QLatin1String("S"))
        throw Exception(QStringLiteral("Pedido pendente de autorização de desconto!"));
    if (vazio || campo(pv, "pvcod")->AsString().trimmed().isEmpty())
        throw Exception(QStringLiteral("Selecione um pedido."));
    // A pending edit is posted so the values read below, and the corrections written later, are
    // the edited ones.
    if (pv->State() != dsBrowse)
        pv->Post();
    const int pedido = campo(pv, "pvcod")->AsInteger();
    const int empresa = campo(pv, "pvempparcod")->AsInteger();
    r.cliente = campo(pv, "pvcliparcod")->AsInteger();
    r.nome = campo(pv, "cliente")->AsString();
    r.fantasia = campo(pv, "fantasia")->AsString();
    // Any answer other than 6 returns without invoicing. r then carries only the customer fields
    // read above.
    if (Mensagem(QStringLiteral("Tem certeza que deseja FATURAR pedido ") + QString::number(pedido)
                     + QStringLiteral(" do cliente ") + r.nome + QStringLiteral("?"),
                 16)
        != 6)
        return r;

    // The checks and the question read the codes as corrected in the list;
    // the corrections themselves are written with the invoice, under the
    // order's lock, or not at all.
    if (BloqueioAtraso(empresa, r.cliente, campo(pv, "tccod")->AsInteger()))
        throw Exception(QStringLiteral("Faturamento do Pedido bloqueado automaticamente devido parcela em atraso. "
                                       "Verifique a movimentação do cliente."));

    QString numero;
    // A number is asked for only when the collection type uses an operation code. It is written
    // only inside the invoicing transaction, so a refused invoice does not keep it.
    if (RetornaValor(QStringLiteral("select coalesce(tc_usa_cod_operacao,'N') from tc where tccod = :0"),
                     campo(pv, "tccod")->AsInteger())
            .toString()
            .trimmed()
        == QLatin1String("S")) {
        // The PedeNumeroAutorizacao hook, when set, replaces the default question. A blank answer
        // from either one aborts silently.
        numero = PedeNumeroAutorizacao ? PedeNumeroAutorizacao() : pedeNumeroPadrao();
        if (numero.trimmed().isEmpty())
            Abort();
    }

    // The corrections run inside RealizaFaturamento's transaction, after its locks and refusal
    // check. r.cliente, possibly corrected in the list, is passed so that customer is locked too.
    r.nota = RealizaFaturamento(empresa, pedido, [&] {
        GravaAlteracoesPedido();
        if (!numero.isEmpty())
            ExecutaSQL(QStringLiteral("update pv set pvnumautorizacao = :0 where pvcod =:1 and pvempparcod =:2"),
                       QVariantList{numero, pedido, empresa});
    }, r.cliente);
    r.especie = RetornaValor(QStringLiteral("select opnfesp from nf join opnf on opnfcod = nfopnfcod where nfcod = :0"),
                             r.nota)
                    .toString()
                    .trimmed();
    // The list is reloaded, so the invoiced order leaves it. The fiscal document opens only when
    // desdobramento is not required.
    SelecionaPedidos();
    if (!DesdobramentoObrigatorio)
        AbreDocumentoFiscal(r.especie, r.nota);
    return r;
}

QString CaixaBalcao::pedeNumeroPadrao()
{
    // Cancel gives the empty default and the question comes again.
    QString numero;
    // The loop ends on any non-empty text. A reply of only spaces passes here and is then refused
    // by FaturaPedido's trimmed check.
    while (numero.isEmpty()) {
        QString resposta;
        if (!PerguntaTexto(QStringLiteral("Aplicação"), QStringLiteral("Informe o número de autorização."), resposta))
            resposta.clear();
        numero = resposta;
    }
    return numero;
}

void CaixaBalcao::GravaAlteracoesPedido()
{
    TDataSet *pv = &QueryPV;
    // Posting first makes Value hold the edits before they are compared with OldValue.
    if (pv->State() != dsBrowse)
        pv->Post();
    const int pedido = campo(pv, "pvcod")->AsInteger();
    const int empresa = campo(pv, "pvempparcod")->AsInteger();
    struct Correcao {
        const char *campoLista;
        const char *coluna;
    };
    // Maps each list field to its pv column. For example, a tccod changed in the list is written
    // as pvtccod.
    static const Correcao correcoes[] = {
        {"pvcliparcod", "pvcliparcod"}, {"tccod", "pvtccod"}, {"plpgcod", "pvplpgcod"}, {"opnfcod", "pvopnfcod"}};
    // An order is never left half corrected: every statement or none, and
    // only onto the order the list showed, in the status it showed.
    const PedidoCarregado carregado{empresa, pedido, campo(pv, "pvsta")->AsString().trimmed(), CodigoUsuario};
    AlteraPedidoCarregado(carregado, [&] {
        for (const Correcao &c : correcoes) {
            const TField *f = campo(pv, c.campoLista);
            // Only fields whose value differs from OldValue are written, one statement each. The
            // column name comes from the fixed table above.
            if (f->Value() != f->OldValue())
                ExecutaSQL(QStringLiteral("update pv set %1 =:0 where pvcod =:1 and pvempparcod =:2")
                               .arg(QLatin1String(c.coluna)),
                           QVariantList{f->Value(), pedido, empresa});
        }
        // The item walk moves the cursor. Controls are disabled during the walk, and the bookmark
        // and controls are restored on both the normal and the failing path.
        QPvi.DisableControls();
        const TBookmark marca = QPvi.GetBookmark();
        try {
            for (QPvi.First(); !QPvi.Eof(); QPvi.Next()) {
                // Only items marked "S" by recalculaPrecoItem are written. They are matched by
                // product and unit within the order.
                if (campo(&QPvi, "alterado")->AsString() != QLatin1String("S"))
                    continue;
                ExecutaSQL(QStringLiteral("update pvi set pvivltab =:0, pvivlven =:1, pvivltotal =:2, pvivlst =:3, "
                                          "pvivlipi =:4 where pvipvcod =:5 and pvipvempparcod =:6 and pviprocod =:7 "
                                          "and pviuvecod =:8"),
                           QVariantList{campo(&QPvi, "pvivltab")->Value(), campo(&QPvi, "pvivlven")->Value(),
                                        campo(&QPvi, "pvivltotal")->Value(), campo(&QPvi, "pvivlst")->Value(),
                                        campo(&QPvi, "pvivlipi")->Value(), pedido, empresa,
                                        campo(&QPvi, "pviprocod")->Value(), campo(&QPvi, "pviuvecod")->Value()});
            }
        } catch (...) {
            if (QPvi.BookmarkValid(marca))
                QPvi.GotoBookmark(marca);
            QPvi.EnableControls();
            throw;
        }
        if (QPvi.BookmarkValid(marca))
            QPvi.GotoBookmark(marca);
        QPvi.EnableControls();
    });
}

bool CaixaBalcao::BloqueioAtraso(int empresa, int cliente, int cobranca)
{
    // Card, cash and "other" collection types are paid at once: neither the
    // order's nor an overdue document's counts.
    static const QStringList avista{QStringLiteral("CARTAO_CREDITO"), QStringLiteral("CARTAO_DEBITO"),
                                    QStringLiteral("DINHEIRO"), QStringLiteral("OUTRO")};
    // If the order's own collection type is paid at once, the order is never blocked.
    if (avista.contains(RetornaValor(QStringLiteral("select tctipo from tc where tccod = :0"), cobranca)
                            .toString()
                            .trimmed()))
        return false;
    // A missing or null setting reads as 0, so any open document due today or earlier counts. With
    // 5 days and today the 10th, documents due on the 5th or before count.
    const int dias = RetornaValor(QStringLiteral("select confdiasatraso from conf where confempparcod = :0"), empresa)
                         .toInt();
    // Counts only open receivables (CRC/CRO not in BA/EX/RN) of a collection type not paid at
    // once, for a customer other than "CONSUMIDOR FINAL".
    return ExisteRegistro(QStringLiteral(R"(select 1 from doc
  join par on parcod = docdevparcod
  left join tc on tccod = doctccod
where docdevparcod = :0
  and docsta not in ('BA','EX','RN')
  and doctipo in ('CRC','CRO')
  and not coalesce(tctipo,'') in ('CARTAO_CREDITO','CARTAO_DEBITO','DINHEIRO','OUTRO')
  and pardes <> 'CONSUMIDOR FINAL'
  and docdvenc <= cast(now() as date) - cast(:1 as integer)
limit 1)"),
                          QVariantList{cliente, dias});
}

int CaixaBalcao::RealizaFaturamento(int empresa, int pedido, const std::function<void()> &correcoes, int cliente)
{
    QVariantList resposta;
    // All steps run in one transaction: lock, refuse, correct, invoice, recount reservations. An
    // exception at any step leaves none of them written.
    GravaNaTransacao([&] {
        // A customer corrected in the list is locked with the order's own,
        // in the order of their codes, as every invoicing takes customers.
        if (cliente > 0)
            ExecutaSQL(QStringLiteral("select 1 from cli where cliparcod = :0 or cliparcod in (select pvcliparcod from "
                                      "pv where pvempparcod = :1 and pvcod = :2) order by cliparcod for update"),
                       QVariantList{cliente, empresa, pedido});
        // The order's rows locked first, in the order every invoicing takes
        // them, and the order read again under that lock: a second cash desk
        // double-clicking the same order waits here and then gets the
        // server's refusal instead of a second invoice.
        TravaPedidosFaturamento(empresa, {pedido});
        // Refused under the lock, before the corrections are tried.
        const QString recusa = RecusaFaturamentoCaixa(empresa, pedido);
        if (!recusa.isEmpty())
            throw Exception(recusa);
        if (correcoes)
            correcoes();
        const QDateTime agora = DataHoraServidor();
        // Column 0 of the function's row is the invoice code, and column 3 is its refusal text.
        resposta = GravaRetornando(QStringLiteral("o faturamento do pedido"),
                                   QStringLiteral("select * from f_realizar_faturamento(:0,:1,:2,:3,:4,:5,:6,:7,:8) "
                                                  "limit 1"),
                                   QVariantList{FuncionarioUsuario(), empresa, pedido, 0, agora, agora, 0, 0, 0})
                       .toList();
        // A refusal takes the corrections and the authorisation number
        // back with it.
        if (resposta.value(0).toInt() <= 0)
            throw Exception(QStringLiteral("Erro no faturamento: ") + resposta.value(3).toString());
        // The order's products only, whose stock rows the invoicing holds.
        RecontaReservaPedido(empresa, pedido);
    });
    // Returns the code of the invoice just made. A refusal throws before this line, so the return
    // is positive here.
    return resposta.value(0).toInt();
}

// NF opens the nfe40 routine and CF opens nfce40. G sends the draft invoice report to the print
// manager with the invoice code. Any other species opens nothing.
void CaixaBalcao::AbreDocumentoFiscal(const QString &especie, int nota)
{
    // The sibling programs get no invoice code: they find their own work.
    if (especie == QLatin1String("NF"))
        AbrirRotina(QStringLiteral("nfe40"));
    else if (especie == QLatin1String("CF"))
        AbrirRotina(QStringLiteral("nfce40"));
    else if (especie == QLatin1String("G"))
        GerenciadorImpressao(QStringLiteral("RASCUNHO_NF"),
                             QStringLiteral("P_NFCOD=") + QString::number(nota)
                                 + QStringLiteral("&P_CARCOD=0&P_PVCOD=0&P_STA=0"));
}

bool CaixaBalcao::DevolvePedido()
{
    TDataSet *pv = &QueryPV;
    if (!pv->Active() || pv->IsEmpty()) {
        Mensagem(QStringLiteral("Selecione o pedido!"), 8);
        return false;
    }
    // The status checked is the one the list loaded. AlteraPedidoCarregado below also refuses an
    // order whose status changed since.
    if (campo(pv, "pvsta")->AsString().trimmed() == QLatin1String("FT")) {
        Mensagem(QStringLiteral("Não é possível devolver pedido já faturado!"), 8);
        return false;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja devolver o pedido do cliente \"") + campo(pv, "cliente")->AsString()
                     + QStringLiteral("\" para o vendedor?"),
                 16)
        != 6)
        return false;
    const int pedido = campo(pv, "pvcod")->AsInteger();
    const int empresa = campo(pv, "pvempparcod")->AsInteger();
    try {
        // Only the order the list showed, in the status it showed: one
        // another desk invoiced or handed over meanwhile stays as it is.
        AlteraPedidoCarregado(PedidoCarregado{empresa, pedido, campo(pv, "pvsta")->AsString().trimmed(), CodigoUsuario},
                              [&] {
                                  MudancaStatusPedido m;
                                  m.empresa = empresa;
                                  m.pedido = pedido;
                                  m.statusCarregado = campo(pv, "pvsta")->AsString().trimmed();
                                  m.status = QStringLiteral("AA");
                                  m.rotina = RotinaStatusPedido::Caixa;
                                  m.usuario = CodigoUsuario;
                                  const ResultadoMudancaStatus r = MudaStatusPedido(m);
                                  if (!r.mudou)
                                      throw EPedidoIndisponivel(r.motivo);
                                  ExecutaSQL(QStringLiteral("update pv set pvaltusuparcod = :0, pvalthorario = now(), "
                                                            "pvacao = :1 where pvcod = :2 and pvempparcod = :3"),
                                             QVariantList{FuncionarioUsuario(),
                                                          QStringLiteral("DEVOLUCAO DE PEDIDO PARA O VENDEDOR"), pedido,
                                                          empresa});
                              });
    } catch (const EPedidoIndisponivel &e) {
        Mensagem(e.message(), 4);
        SelecionaPedidos();
        return false;
    }
    Mensagem(QStringLiteral("Pedido devolvido com sucesso."), 8);
    SelecionaPedidos();
    return true;
}

// --- corrections ---------------------------------------------------------------

bool CaixaBalcao::ColunaEditavel(const QString &nome)
{
    // Each of the four correctable columns needs its own user right. Every other column is
    // read-only.
    if (nome == QLatin1String("pvcliparcod"))
        return ModeloPrivAcaoUsuario::AlteraClienteCaixaBalcao();
    if (nome == QLatin1String("tccod"))
        return ModeloPrivAcaoUsuario::AlteraCobrancaCaixaBalcao();
    if (nome == QLatin1String("plpgcod"))
        return ModeloPrivAcaoUsuario::AlteraPlanoPagamentoCaixaBalcao();
    if (nome == QLatin1String("opnfcod"))
        return ModeloPrivAcaoUsuario::AlteraOperacaoCaixaBalcao();
    return false;
}

QString CaixaBalcao::RetornaSQLGrade(const QString &nome, int tipo) const
{
    // tipo 1 gives the query that looks up a code's descriptions. Any other tipo gives the search
    // list, matching the code's text with LIKE on the typed text.
    if (nome == QLatin1String("pvcliparcod"))
        return tipo == 1 ? QStringLiteral("Select pardes from par join cli on cliparcod = parcod where parcod = :0")
                         : QStringLiteral("Select parcod as Código,pardes as Descrição from par join cli on cliparcod = "
                                          "parcod where cast(parcod as varchar(254)) Like :0 order by parcod");
    if (nome == QLatin1String("tccod"))
        return tipo == 1 ? QStringLiteral("Select tctdoc,tcdes from tc where tccod = :0")
                         : QStringLiteral("Select tccod as Código,tctdoc as Sigla,tcdes as Descrição from tc where "
                                          "cast(tccod as varchar(254)) Like :0 order by tccod");
    // The plan and operation lists depend on the row: the customer's longest
    // average term, the company and the row's operation kind are numbers and
    // letters of the database, written in; the typed text stays bound.
    if (nome == QLatin1String("plpgcod")) {
        // The customer's term is written into the SQL as the decimal's text. Only plans with an
        // average term up to it are offered.
        const QString prazo = campo(const_cast<TQuery *>(&QueryPV), "clipz")->AsDecimal().toString();
        return tipo == 1 ? QStringLiteral("select plpgdes from plpg where plpgcod = :0 and plpgpzmedio <= %1").arg(prazo)
                         : QStringLiteral("select plpgcod as Código, plpgdes as Descrição from plpg where "
                                          "cast(plpgcod as varchar(254)) like :0 and plpgpzmedio <= %1 order by plpgcod")
                               .arg(prazo);
    }
    if (nome == QLatin1String("opnfcod")) {
        TQuery *pv = const_cast<TQuery *>(&QueryPV);
        const QString status = FiltroStatusOperacaoPedido(campo(pv, "opnfsta")->AsString(), true, 0);
        QString digitos;
        for (const QChar c : campo(pv, "parcnpjcpf")->AsString())
            if (c.isDigit())
                digitos += c;
        // A document of fewer than 12 digits is taken as a CPF: "123.456.789-01" has 11 digits, so
        // only operations with eol_vende_cpf = 'S' are offered.
        const QString cpf = digitos.size() < 12 ? QStringLiteral(" and eol_vende_cpf = 'S' ") : QString();
        const QString onde = QStringLiteral(" from opnf join eol on eolopnfcod = opnfcod and eolempparcod = %1 "
                                            "where opnfsit = 'A' and opnfnat = 'S' and opnfsta in %2%3")
                                 .arg(QString::number(CodigoEmpresa), status, cpf);
        return tipo == 1 ? QStringLiteral("select opnfdes") + onde + QStringLiteral(" and opnfcod = :0")
                         : QStringLiteral("select opnfcod as Código, opnfdes as Descrição") + onde
                               + QStringLiteral(" and cast(opnfcod as varchar(254)) like :0 order by opnfcod");
    }
    // Columns without a lookup give an empty query.
    return QString();
}

// Lists the columns filled from the lookup row, in the order of its columns. For tccod, "cob"
// takes tctdoc and "tcdes" takes tcdes.
QStringList CaixaBalcao::DescricoesCodigo(const QString &nome)
{
    if (nome == QLatin1String("pvcliparcod"))
        return {QStringLiteral("cliente")};
    if (nome == QLatin1String("tccod"))
        return {QStringLiteral("cob"), QStringLiteral("tcdes")};
    if (nome == QLatin1String("plpgcod"))
        return {QStringLiteral("plpg")};
    if (nome == QLatin1String("opnfcod"))
        return {QStringLiteral("opnfdes")};
    return {};
}

void CaixaBalcao::GuardaPromocao(const QString &nome, const QVariant &anterior)
{
    TDataSet *pv = &QueryPV;
    const bool planoOuCobranca = nome == QLatin1String("tccod") || nome == QLatin1String("plpgcod");
    // Only a plan or collection change on a promotion order is guarded, and only for users without
    // the PromocaoPodeAlterar setting.
    if (!planoOuCobranca || campo(pv, "tempromocao")->AsString() != QLatin1String("S") || PromocaoPodeAlterar)
        return;
    if (pv->State() == dsBrowse)
        pv->Edit();
    // The previous value is put back and posted before the throw, so the list keeps it rather than
    // the rejected one.
    pv->FieldByName(nome)->SetValue(anterior);
    pv->Post();
    throw Exception(QStringLiteral("Você não tem permissão para alterar Plano/Cobrança para pedidos com promoção"));
}

bool CaixaBalcao::ValidaCelula(const QString &nome, const QVariant &anterior)
{
    TDataSet *pv = &QueryPV;
    TField *f = pv->FieldByName(nome);
    // The promotion guard comes first and may throw before anything else is filled.
    GuardaPromocao(nome, anterior);
    const QStringList alvos = DescricoesCodigo(nome);
    if (alvos.isEmpty())
        return true;
    if (pv->State() == dsBrowse)
        pv->Edit();
    // A blank code clears its descriptions and is accepted.
    if (f->AsString().trimmed().isEmpty()) {
        for (const QString &a : alvos)
            pv->FieldByName(a)->Clear();
        pv->Post();
        return true;
    }
    const QVariant linha = RetornaValor(RetornaSQLGrade(nome, 1), f->AsInteger());
    // A one-column row comes back as a plain value and a multi-column row as a list. Both become a
    // list matched to alvos by position.
    const QVariantList valores = linha.typeId() == QMetaType::QVariantList ? linha.toList() : QVariantList{linha};
    // An unknown code is posted as typed, with its old descriptions, and false is returned to the
    // caller.
    if (!ExisteRegistro(RetornaSQLGrade(nome, 1), f->AsInteger())) {
        pv->Post();
        return false;
    }
    for (int i = 0; i < alvos.size(); ++i)
        pv->FieldByName(alvos[i])->SetValue(valores.value(i));
    pv->Post();
    if (nome == QLatin1String("plpgcod") && possuiItens()) {
        // When PerguntaRecalculo is false, prices are recalculated without asking. When it is
        // true, they are recalculated only on answer 6. A plan change on an order with no items
        // recalculates nothing.
        if (!PerguntaRecalculo
            || Mensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o plano de pagamento "
                                       "selecionado?"),
                        16)
                   == 6)
            RecalculaPrecosPedido();
    } else if (nome == QLatin1String("opnfcod")) {
        // Refreshes the row's species and status from the chosen operation, which CorLinha and the
        // operation filter read.
        AtualizaOperacaoPedido();
    }
    return true;
}

bool CaixaBalcao::possuiItens()
{
    return QPvi.Active() && !QPvi.IsEmpty();
}

void CaixaBalcao::AtualizaOperacaoPedido()
{
    const QVariantList op = RetornaValor(QStringLiteral("select opnfesp, opnfsta from opnf where opnfcod =:0"),
                                         campo(&QueryPV, "opnfcod")->AsInteger())
                                .toList();
    // An operation missing from the database gives empty species and status.
    if (QueryPV.State() == dsBrowse)
        QueryPV.Edit();
    campo(&QueryPV, "opnfesp")->SetAsString(op.value(0).toString());
    campo(&QueryPV, "opnfsta")->SetAsString(op.value(1).toString());
    QueryPV.Post();
}

void CaixaBalcao::RecalculaPrecosPedido()
{
    // The price book comes from the customer and company. It is read once for all of the order's
    // items, which the filter keeps to the current order.
    const int livro = RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                   QVariantList{campo(&QueryPV, "pvcliparcod")->AsInteger(),
                                                campo(&QueryPV, "pvempparcod")->AsInteger()})
                          .toInt();
    QPvi.DisableControls();
    try {
        for (QPvi.First(); !QPvi.Eof(); QPvi.Next())
            recalculaPrecoItem(livro);
    } catch (...) {
        QPvi.EnableControls();
        throw;
    }
    QPvi.First();
    QPvi.EnableControls();
    totalizaPedido();
}

void CaixaBalcao::recalculaPrecoItem(int livro)
{
    TDataSet *i = &QPvi;
    TDataSet *pv = &QueryPV;
    auto preco = AbreConsulta(
        QStringLiteral("select round(fprvltab,2), fprpercdesctab, round(fprvlven,2), fprpercdesc, fprpercaumtab, "
                       "fprpromcod, fprmens, fprindicest, fprindiceipi from f_preco(:0,:1,:2,:3,:4,:5,null) "
                       "where fprprocod = :6 and fprembcod = :7"),
        QVariantList{livro, campo(pv, "pvrcaparcod")->AsInteger(), campo(pv, "pvcliparcod")->AsInteger(),
                     campo(pv, "plpgcod")->AsInteger(), campo(pv, "tccod")->AsInteger(),
                     campo(i, "pviprocod")->AsString(), campo(i, "pviprocod")->AsInteger(),
                     campo(i, "pviuvecod")->AsInteger()});
    // A product with no price for the plan stops the whole recalculation.
    if (preco->Eof())
        throw Exception(QStringLiteral("Produto %1 sem preço para o plano de pagamento %2.")
                            .arg(campo(i, "pviprocod")->AsString(), campo(pv, "plpgcod")->AsString()));
    const Decimal tabela = preco->Fields()[0]->AsDecimal();
    const Decimal tabelaAnterior = campo(i, "pvivltab")->AsDecimal();
    const Decimal vendaAnterior = campo(i, "pvivlven")->AsDecimal();
    // The item keeps its discount over the table price. An item whose old
    // table price was 0 has no such ratio: it takes the new table price
    // with no discount.
    const Decimal venda = tabelaAnterior.isZero()
                              ? tabela
                              : (tabela * (Decimal(1) - (tabelaAnterior - vendaAnterior) / tabelaAnterior)).round(4);
    const Decimal quantidade = campo(i, "pviqtde")->AsDecimal();
    i->Edit();
    campo(i, "pvivltab")->SetAsDecimal(tabela);
    campo(i, "pvivlven")->SetAsDecimal(venda);
    // Continuing the example with quantity 3: the total is 32.40. A tax index of 0.05 in column 7
    // gives an ST of 3 × 10.8 × 0.05 = 1.62.
    campo(i, "pvivltotal")->SetAsDecimal((quantidade * venda).round(2));
    campo(i, "pvivlst")->SetAsDecimal((quantidade * venda * preco->Fields()[7]->AsDecimal()).round(2));
    campo(i, "pvivlipi")->SetAsDecimal((quantidade * venda * preco->Fields()[8]->AsDecimal()).round(2));
    // The mark tells GravaAlteracoesPedido to write this item with the invoice.
    campo(i, "alterado")->SetAsString(QStringLiteral("S"));
    i->Post();
}

void CaixaBalcao::totalizaPedido()
{
    Decimal tabela, total, atendido;
    // Each product is rounded to cents before summing. For example, one item of quantity 3 at
    // table price 12, sold at a total of 32.40 with 2 served, gives tabela 36.00, total 32.40 and
    // atendido 21.60.
    for (QPvi.First(); !QPvi.Eof(); QPvi.Next()) {
        tabela += (campo(&QPvi, "pviqtde")->AsDecimal() * campo(&QPvi, "pvivltab")->AsDecimal()).round(2);
        total += campo(&QPvi, "pvivltotal")->AsDecimal();
        atendido += (campo(&QPvi, "pviqtdeate")->AsDecimal() * campo(&QPvi, "pvivlven")->AsDecimal()).round(2);
    }
    QPvi.First();
    const Decimal frete = campo(&QueryPV, "pvvlfrete")->AsDecimal();
    if (QueryPV.State() == dsBrowse)
        QueryPV.Edit();
    // With freight 5 in that example: discount 3.60, total 37.40, and 26.60 for both served
    // totals.
    campo(&QueryPV, "pvvldesc")->SetAsDecimal(tabela - total);
    campo(&QueryPV, "pvvltotal")->SetAsDecimal(total + frete);
    campo(&QueryPV, "pvvltotalate")->SetAsDecimal(atendido + frete);
    campo(&QueryPV, "pvvltotalatecar")->SetAsDecimal(atendido + frete);
    QueryPV.Post();
}

} // namespace kv
