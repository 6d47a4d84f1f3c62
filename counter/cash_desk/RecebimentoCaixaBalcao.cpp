/*
 * Receives one counter order at the card-payment cash desk. Free functions read the order's
 * header, check whether a cash desk may take it, write the chosen operation and invoice it under
 * row locks, build the NF-e query and log block, and hand the order to the point-of-sale station
 * over a TCP line protocol. RecebimentoCaixaBalcao holds three datasets: the invoice's open
 * instalments, which carry a cached mark; the new payment lines, cached through an update object;
 * and the documents already settled. Abre must run before marking or adding lines, since it
 * reopens both lists and resets the totals that IncluiDocumento and Falta compare.
 */
#include "counter/cash_desk/RecebimentoCaixaBalcao.h"

#include "core/GanchosReceber.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "counter/cash_desk/TDMEcf.h"
#include "invoicing/run/FaturamentoServidor.h"
#include "registers/RotinasCadastros.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/util/BaseException.h"
#include "platform/util/Datas.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/RotinasPedido.h"
#include "core/RotinasNumero.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QVariantList>

namespace kv {

namespace {

// FieldByName is called with the Latin-1 name, so a misspelt column fails wherever FieldByName
// reports it, not at compile time.
TField *campo(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// The columns of a payment line the update object writes.
const char *const kColunasDoc =
    "docempparcod,doccod,doctipo,docsta,docdvenc,docv,docdesc,doctccod,docnum,docbancod,docag,doccc,docdlan,docdpag,"
    "docdbai,docdevparcod,docdsta,docjuros,docdvenco,docfunparcod,docrcaparcod,docnn,docdescb,docjurosb,"
    "doc_d_competencia,doc_cart_codigo,doc_conta_id,doc_notafiscal,doc_arq_remessa,docdemi,doc_cc_id,doc_cx_ef,"
    "docefetcxcod,docefetusuparcod,docefetdt,docdonocxcod,docdonousuparcod,docdonodt,doccarcod";

// The longest line the station may send; a babbling station is cut there.
constexpr qint64 kLinhaMaximaPDV = 4096;

} // namespace

PedidoRecebimento LePedidoRecebimento(int pedido, int empresa)
{
    // The left joins keep the order's row when the client, seller or plan is missing, which then
    // gives an empty text. A missing order gives no row at all.
    const QVariantList l = RetornaValor(QStringLiteral(R"(select pvcod, c.parfan, r.parfan, plpgdes
  from pv
  left join par c on c.parcod = pvcliparcod
  left join par r on r.parcod = pvrcaparcod
  left join plpg on plpgcod = pvplpgcod
 where pvcod = :0 and pvempparcod = :1)"),
                                        QVariantList{pedido, empresa})
                                .toList();
    PedidoRecebimento p;
    // With no matching order the list is empty, value(0) converts to 0, and the order number is
    // left empty rather than "0".
    p.pedido = l.value(0).toInt() > 0 ? l.value(0).toString() : QString();
    p.cliente = l.value(1).toString();
    p.vendedor = l.value(2).toString();
    p.plano = l.value(3).toString();
    return p;
}

QString RecusaFaturamentoCaixa(int empresa, int pedido)
{
    // A counter clerk changing the order has it: it is not invoiced nor
    // handed over under him.
    const QString titular = TitularPedidoEmUso(empresa, pedido, CodigoUsuario);
    // The order's holder, as found by TitularPedidoEmUso for this user, is quoted in the refusal
    // text.
    if (!titular.isEmpty())
        return QStringLiteral("Este pedido não pode ser faturado pois já está sendo alterado pelo usuário :") + titular
               + QLatin1Char('!');
    // The block flag is trimmed before the comparison, so "S " also refuses. Any other value, or
    // no row, lets the order through.
    if (RetornaValor(QStringLiteral("select pvbloq from pv where pvcod = :0 and pvempparcod = :1"),
                     QVariantList{pedido, empresa})
            .toString()
            .trimmed()
        == QLatin1String("S"))
        return QStringLiteral("Pedido pendente de autorização de desconto!");
    return QString();
}

void GravaOperacaoRecebimento(int pedido, int empresa, int operacao)
{
    // Only an order still waiting at the cash desk, as the list showed it:
    // another desk may have invoiced it or handed it to the station since,
    // a clerk may have it open, or it may wait for a discount's answer.
    try {
        // The refusal is read again inside AlteraPedidoCarregado, with the expected status "MP",
        // so the check and the write happen in the same call.
        AlteraPedidoCarregado(PedidoCarregado{empresa, pedido, QStringLiteral("MP"), CodigoUsuario}, [&] {
            const QString recusa = RecusaFaturamentoCaixa(empresa, pedido);
            if (!recusa.isEmpty())
                throw EPedidoIndisponivel(recusa);
            ExecutaSQL(QStringLiteral("update pv set pvopnfcod = :0 where pvcod = :1 and pvempparcod = :2"),
                       QVariantList{operacao, pedido, empresa});
            // Only the fiscal coupon button goes on to the status change. The NF and NF-e
            // operations stop after writing pvopnfcod.
            if (operacao != opRecebimentoCupom)
                return;
            // Handed to the station: the order no longer reserves, and its
            // products are recounted with the change.
            MudancaStatusPedido m;
            m.empresa = empresa;
            m.pedido = pedido;
            m.statusCarregado = QStringLiteral("MP");
            m.status = QStringLiteral("EP");
            m.rotina = RotinaStatusPedido::Caixa;
            m.usuario = CodigoUsuario;
            const ResultadoMudancaStatus r = MudaStatusPedido(m);
            // A refused status change carries its own reason, which becomes the tail of the
            // message raised below.
            if (!r.mudou)
                throw EPedidoIndisponivel(r.motivo);
        });
    } catch (const EPedidoIndisponivel &e) {
        // Both kinds of refusal, the holder and block check or the status change, reach the caller
        // as one Exception. The order number and a line break come first, then the original
        // reason.
        throw Exception(QStringLiteral("O pedido ") + QString::number(pedido)
                        + QStringLiteral(" não está mais aguardando no caixa.\r\n") + e.message());
    }
}

NotaRecebimento FaturaPedidoRecebimento(int pedido, int empresa)
{
    NotaServidor nota;
    // The lock, the refusal check and the server invoicing all run inside one GravaNaTransacao
    // call. An exception from any step leaves the lambda and reaches the caller.
    GravaNaTransacao([&] {
        // The order's rows locked first, in the order every invoicing takes
        // them: a second cash desk on the same order waits here, then the
        // server refuses the invoiced order.
        TravaPedidosFaturamento(empresa, {pedido});
        const QString recusa = RecusaFaturamentoCaixa(empresa, pedido);
        if (!recusa.isEmpty())
            throw Exception(recusa);
        DadosFaturamento dados;
        dados.saida = DataHoraServidor();
        dados.usuario = FuncionarioUsuario().toInt();
        // The server fills `nota`. Only its code and number are returned.
        FaturaPedidoServidor(pedido, empresa, dados, &nota);
    });
    // If the server call fills nothing, the defaults of NotaServidor are returned as they are.
    return NotaRecebimento{nota.nfcod, nota.nfnum};
}

QString SQLNotaNFeRecebimento(int nfcod, int empresa)
{
    // nfchave concatenates company, partner, number and series, then casts the result to 20
    // characters. nfnum is replaced by "number-series", and the raw number is kept as numnf.
    const QString colunas = QStringLiteral(
        "nfcod,cast('X' as char(1)) as check,"
        "cast(cast(nfempparcod as varchar(10))||cast(nfparcod as varchar(10))||cast(nfnum as varchar(20))||"
        "coalesce(nfserie,'') as varchar(20)) as nfchave,"
        "cast(trim(cast(nfnum as varchar(254))||'-'||nfserie) as varchar(20)) as nfnum,"
        "parcod,pardes,mundes,munufsigla as ufsigla,nfdtemi,round(nfvl,2) as nfvl,nfnum as numnf,"
        "coalesce(case when cliparcod is null then parierg else cli_ie_ent end,'') as inscricao,"
        "parcnpjcpf,nfe_xml_id,nfe_xml_id_dpec,nfe_xml_id_fsda,nfserie,nfparcod,nfempparcod,paremail,"
        "nfe_infprot_nprot,nfe_infprot_dhrecbto,nfechave,nfechave_dpec,nfechave_fsda,nfe_infprot_msg,"
        "nfe_infcanc_nprot,nfe_infcanc_dhrecbto,nfe_infcanc_msg,nfe_infdeneg_nprot,nfe_infdeneg_dhrecbto,"
        "nfe_infdeneg_msg,nfe_infinut_nprot,nfe_infinut_dhrecbto,nfe_infinut_msg,"
        "cast(opnfcod as varchar(10))||' - '||opnftopnfcod as operacao,nfsta");
    // The grouping repeats every selected expression but the aliases.
    const QString grupo = QStringLiteral(
        "nfcod,nfempparcod,nfparcod,nfnum,nfserie,parcod,pardes,mundes,munufsigla,nfdtemi,nfvl,cliparcod,parierg,"
        "cli_ie_ent,parcnpjcpf,nfe_xml_id,nfe_xml_id_dpec,nfe_xml_id_fsda,paremail,nfe_infprot_nprot,"
        "nfe_infprot_dhrecbto,nfechave,nfechave_dpec,nfechave_fsda,nfe_infprot_msg,nfe_infcanc_nprot,"
        "nfe_infcanc_dhrecbto,nfe_infcanc_msg,nfe_infdeneg_nprot,nfe_infdeneg_dhrecbto,nfe_infdeneg_msg,"
        "nfe_infinut_nprot,nfe_infinut_dhrecbto,nfe_infinut_msg,opnfcod,opnftopnfcod,nfsta");
    // The joins to items, units, stock and products give one row per item. The group by folds them
    // back into one row per invoice, and limit 1 keeps a single row. The two integers are written
    // into the text, not bound as parameters.
    return QStringLiteral("select ") + colunas + QStringLiteral(R"(
  from nf
  join nfe on nfenfcod = nfcod
  join opnf on nfopnfcod = opnfcod and opnfesp='NF' and opnfsta in ('C','GC') and opnftopnfcod <> 'AJ'
       and coalesce(nftipoemissao,'P')='P'
  join nfi on nfinfcod = nfcod
  join uve on uveprocod = nfiprocod and uvecod = nfiuvecod
  join est on estprocod = nfiprocod and estempparcod = nfempparcod
  join pro on procod = nfiprocod
  left join marcas on marcascod = promarcascod
  join par on parcod = nfparcod
  left join cli on cliparcod = parcod
  left join mun on muncod = coalesce(climuncodent, parmuncod)
 where nfcod = )") + QString::number(nfcod)
           + QStringLiteral(" and nfempparcod=") + QString::number(empresa) + QStringLiteral("\n group by ") + grupo
           + QStringLiteral("\n limit 1");
}

QString ProtocoloNFeRecebimento(int nfcod)
{
    // Trimmed, so a stored protocol made of blanks reads as empty.
    return RetornaValor(QStringLiteral("select nfe_infprot_nprot from nfe where nfenfcod =:0 "), nfcod)
        .toString()
        .trimmed();
}

QString CorSituacaoNFe(const QString &situacao)
{
    // The match is exact and case-sensitive: "Confirmada" or "confirmada " fall through to red.
    if (situacao == QLatin1String("confirmada"))
        return QStringLiteral("green");
    if (situacao == QLatin1String("denegada"))
        return QStringLiteral("#FF9933");
    return QStringLiteral("red");
}

QStringList BlocoResultadoNFe(const QStringList &rotulos, const QString &numero, const QString &chave,
                              const QString &situacao, const QString &motivo)
{
    // rotulos.value(i) yields an empty string for a missing label, so a list shorter than four
    // still gives eight lines, with bare values.
    return {QStringLiteral("<font color = '") + CorSituacaoNFe(situacao) + QStringLiteral("'>"),
            QStringLiteral("<p>"),
            rotulos.value(0) + numero,
            rotulos.value(1) + chave,
            rotulos.value(2) + situacao,
            rotulos.value(3) + motivo,
            QStringLiteral("</p>"),
            QStringLiteral("</font>")};
}

bool EnviaPedidoPDV(const QString &host, const QString &porta, const std::function<void(const QString &)> &linha,
                    const EsperasPDV &esperas)
{
    const int numeroPorta = StrToInt(porta.trimmed().isEmpty() ? porta : porta.trimmed());
    if (numeroPorta <= 0 || numeroPorta > 65535)
        throw Exception(QStringLiteral("Porta inválida: ") + porta);
    // The socket is local and blocking. Every wait below runs on the calling thread, and the
    // socket is destroyed when the function returns.
    QTcpSocket s;
    s.connectToHost(host.trimmed(), quint16(numeroPorta));
    if (!s.waitForConnected(esperas.conexao))
        throw Exception(QStringLiteral("Não foi possível conectar ao PDV ") + host + QLatin1Char(':') + porta
                        + QStringLiteral(": ") + s.errorString());
    // The single request this protocol sends. Everything afterwards is reading.
    s.write("i!\r\n");
    if (!s.waitForBytesWritten(esperas.conexao))
        throw Exception(QStringLiteral("Erro ao enviar o pedido ao PDV: ") + s.errorString());
    bool fim = false;
    int vazias = 0;
    QByteArray pendente;
    // One read: the next line, waiting at most `leitura` ms for it; empty
    // at the time-out. A station that closed raises.
    auto leLinha = [&]() -> QString {
        QElapsedTimer relogio;
        relogio.start();
        for (;;) {
            const qsizetype nl = pendente.indexOf('\n');
            // A line ends at '\n', or is cut at 4096 bytes when no newline has come. For example,
            // with "ok\r\nfim" pending: nl is 3, "ok\r" is taken and chopped to "ok", and four
            // bytes are removed, leaving "fim".
            if (nl >= 0 || pendente.size() >= kLinhaMaximaPDV) {
                const qsizetype corte = nl >= 0 ? nl : kLinhaMaximaPDV;
                QByteArray l = pendente.left(corte);
                // On a cut the newline byte is not there to skip, so only the taken bytes are
                // removed.
                pendente.remove(0, nl >= 0 ? corte + 1 : corte);
                if (l.endsWith('\r'))
                    l.chop(1);
                return QString::fromUtf8(l);
            }
            // The time-out covers the whole line, not each read. After 1500 ms of partial data
            // with a 2000 ms setting, only 500 ms remain.
            const qint64 resta = esperas.leitura - relogio.elapsed();
            if (resta <= 0)
                return QString();
            // Bytes already buffered are read without waiting. Otherwise the wait is for the
            // remaining time only.
            if (s.bytesAvailable() > 0 || s.waitForReadyRead(int(resta))) {
                pendente += s.read(kLinhaMaximaPDV);
                continue;
            }
            // Only a socket that has left the connected state with nothing left to read raises. A
            // failed wait on a live socket loops back and returns empty once the time is used.
            if (s.state() != QAbstractSocket::ConnectedState && s.bytesAvailable() == 0)
                throw Exception(QStringLiteral("Conexão encerrada pelo PDV."));
        }
    };
    int linhas = 0;
    // Two limits stop the exchange: the count of empty reads and the count of received lines.
    // Neither resets the other.
    while (vazias < esperas.leiturasVazias && linhas < esperas.linhasMaximas) {
        const QString l = leLinha();
        // A blank line from the station ("\r\n") trims to empty here too, and counts as an empty
        // read, not as a line.
        if (l.isEmpty()) {
            ++vazias;
            continue;
        }
        ++linhas;
        if (linha)
            linha(l);
        // "fim" is passed to the callback first, and only then ends the loop.
        if (l == QLatin1String("fim")) {
            fim = true;
            break;
        }
    }
    s.disconnectFromHost();
    return fim;
}

RestaTroco CalculaRestaTroco(const Decimal &total, const Decimal &pago)
{
    // For total 100 and paid 80 this gives resta 20 and troco 0. For paid 120 it gives resta 0 and
    // troco 20. Equal amounts take the second branch and give zero for both.
    if (total > pago)
        return {total - pago, Decimal()};
    return {Decimal(), pago - total};
}

// --- payment lines ------------------------------------------------------------

RecebimentoCaixaBalcao::RecebimentoCaixaBalcao()
{
    QueryCPRPG.SetName(QStringLiteral("QueryCPRPG"));
    QueryCPRPG.SetDatabase(vuzov);
    // check and tratado are constant columns the query produces ('' and 'N'). The mark is edited
    // only in the cache, and the filter below reads it.
    QueryCPRPG.SQL.SetText(QStringLiteral(R"(select cast('' as char(1)) as check, cast('N' as char(1)) as tratado,
cprpgdvenc,cprpgtccod,cprpgv,cprpgdescv,
cast(cprdocnum ||'-'|| cprdocserie ||'/'|| cprpgcod as varchar(10)) as parcela,
cprdevparcod,cprpgnumdoc,cprpgbancod,cprpgag,cprpgcc,cprpgnn,cprpg_d_competencia,cpr_cart_codigo,
cprrcaparcod,cprtipo,cprdocnum,cpr_notafiscal,cprpgcprcod,cprpgcod,cprpgcprempparcod,
cpr_conta_id,cpr_cc_id,cprpgsta,cprpgfunparcod,cprpgdvenco,cprdemi,cprpg_arq_remessa,cprpgdpag,nfcarcod,tcdes
from cprpg
  join cpr on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod and cprtipo in ('CRC','CRO')
  join nf on nfnum = cprdocnum and nfserie = cprdocserie and nfparcod = cprdevparcod and nfempparcod = cprempparcod
  join tc on tccod = cprpgtccod
where cprpgsta in ('A') and cprnfcod = :0 and cprempparcod = :1
order by cprdocnum,cprdocserie,cprpgcprcod,cprpgcod)"));
    QueryCPRPG.SetCachedUpdates(true);
    // The marks live in the cache; the settlement writes the instalments.
    QueryCPRPG.SetUpdateObject(&USCPRPG);
    // Abort stops every insert, so the grid can mark instalments but never add one.
    QueryCPRPG.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryCPRPG.AfterOpen = [](TDataSet *p) {
        campo(p, "cprpgdvenc")->SetDisplayLabel(QStringLiteral("D.Venc"));
        campo(p, "cprpgtccod")->SetDisplayLabel(QStringLiteral("Cob"));
        campo(p, "tcdes")->SetDisplayLabel(QStringLiteral("Cobrança"));
        campo(p, "cprpgv")->SetDisplayLabel(QStringLiteral("Valor"));
        campo(p, "cprpgv")->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DSCPRPG.SetDataSet(&QueryCPRPG);
    // With AutoEdit off, the data source does not put the set into edit on its own. Marks change
    // only through the code that alters them.
    DSCPRPG.AutoEdit = false;
    QueryCPRPG.OnFilterRecord = [](TDataSet *p, bool &aceita) {
        // Once filtering is switched on, only marked rows stay visible. IncluiDocumento and
        // Efetiva rely on this to work on the marked instalments alone.
        aceita = campo(p, "check")->AsString().trimmed() == QLatin1String("X");
    };

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    const QStringList colunas = QString::fromLatin1(kColunasDoc).split(u',');
    // The where clause selects only rows whose doccod is 0, the code each new line is given. The
    // set serves as the shape of the cache, and new lines are appended to it.
    QueryDoc.SQL.SetText(QStringLiteral("select ") + colunas.join(u',')
                         + QStringLiteral(",doclanccredcli,docbaicredcli from doc where doccod = 0"));
    QueryDoc.SetCachedUpdates(true);
    QueryDoc.SetUpdateObject(&USDoc);
    QStringList valores, atribuicoes;
    // The write statements come from the same column list as the select. With columns "a,b" the
    // result is insert into doc (a,b) values (:a,:b), and update doc set a = :a,b = :b keyed by
    // the OLD_ values. doclanccredcli and docbaicredcli are selected but never written.
    for (const QString &c : colunas) {
        valores << u':' + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    USDoc.InsertSQL.SetText(
        QStringLiteral("insert into doc (%1) values (%2)").arg(colunas.join(u','), valores.join(u',')));
    USDoc.ModifySQL.SetText(
        QStringLiteral("update doc set %1 where docempparcod = :OLD_docempparcod and doccod = :OLD_doccod")
            .arg(atribuicoes.join(u',')));
    USDoc.DeleteSQL.SetText(
        QStringLiteral("delete from doc where docempparcod = :OLD_docempparcod and doccod = :OLD_doccod"));
    QueryDoc.AddField(QStringLiteral("tcdes"), ftString, fkCalculated, 80);
    QueryDoc.AddField(QStringLiteral("tctdoc"), ftString, fkCalculated, 10);
    // One query runs per record each time fields are calculated. tctdoc is trimmed here, and
    // DocumentoCartao compares it exactly.
    QueryDoc.OnCalcFields = [](TDataSet *d) {
        const QVariantList l =
            RetornaValor(QStringLiteral("select tcdes,tctdoc from tc where tccod = :0 "), campo(d, "doctccod")->Value())
                .toList();
        campo(d, "tcdes")->SetAsString(l.value(0).toString());
        campo(d, "tctdoc")->SetAsString(l.value(1).toString().trimmed());
    };
    QueryDoc.AfterOpen = [](TDataSet *d) {
        // The due date, competence date, cart, account and cost-centre columns are required, so
        // Post raises if IncluiDocumento leaves any of them null.
        for (const char *c : {"docdvenc", "doc_d_competencia", "doc_cart_codigo", "doc_conta_id", "doc_cc_id"})
            campo(d, c)->SetRequired(true);
        campo(d, "docdvenc")->SetDisplayLabel(QStringLiteral("D.Venc"));
        campo(d, "doctccod")->SetDisplayLabel(QStringLiteral("Cob"));
        campo(d, "tcdes")->SetDisplayLabel(QStringLiteral("Cobrança"));
        campo(d, "docv")->SetDisplayLabel(QStringLiteral("Valor"));
        campo(d, "docv")->SetDisplayFormat(QStringLiteral("#,#00.00"));
    };
    DsDoc.SetDataSet(&QueryDoc);

    QueryDocEF.SetName(QStringLiteral("QueryDocEF"));
    QueryDocEF.SetDatabase(vuzov);
    // distinct removes the repeats the cde link can produce when one document settles several
    // instalments of the same parcel. cprpgcod is selected for the order by and the Parcela
    // column.
    QueryDocEF.SQL.SetText(QStringLiteral(R"(select distinct docempparcod,doccod,doctipo,docsta,docdvenc,docv,
docdesc,doctccod,docnum,docbancod,docag,doccc,docdlan,docdpag,docdbai,docdevparcod,docdsta,docjuros,docdvenco,
docfunparcod,docrcaparcod,docnn,docdescb,docjurosb,doc_d_competencia,doc_cart_codigo,doc_conta_id,doc_notafiscal,
doc_arq_remessa,docdemi,doc_cc_id,doc_cx_ef,tcdes,tctdoc,cprpgcod
from doc
  join tc on tccod = doctccod
  join cde on cdedoccod = doccod and cdecprpgcprempparcod = docempparcod
  join cprpg on cprpgcprcod = cdecprpgcprcod and cdecprpgcprempparcod = cprpgcprempparcod and cdecprpgcod = cprpgcod
  join cpr on cprcod = cdecprpgcprcod and cprempparcod = cdecprpgcprempparcod
where cprnfcod = :0 and cprempparcod =:1
order by cprpgcod, doccod)"));
    QueryDocEF.AfterOpen = [](TDataSet *d) {
        campo(d, "docdvenc")->SetDisplayLabel(QStringLiteral("D.Venc"));
        campo(d, "cprpgcod")->SetDisplayLabel(QStringLiteral("Parcela"));
        campo(d, "doctccod")->SetDisplayLabel(QStringLiteral("Cob"));
        campo(d, "tcdes")->SetDisplayLabel(QStringLiteral("Cobrança"));
        campo(d, "tctdoc")->SetDisplayLabel(QStringLiteral("Tipo"));
        campo(d, "docv")->SetDisplayLabel(QStringLiteral("Valor"));
        campo(d, "docv")->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsDocEF.SetDataSet(&QueryDocEF);
}

RecebimentoCaixaBalcao::~RecebimentoCaixaBalcao() = default;

Decimal RecebimentoCaixaBalcao::TotalReceber(int nfcod, int empresa)
{
    return ValorDecimal(RetornaValor(QStringLiteral("select cprvt from cpr where cprnfcod =:0 and cprempparcod =:1"),
                                     QVariantList{nfcod, empresa}));
}

Decimal RecebimentoCaixaBalcao::TotalPago(int nfcod, int empresa)
{
    // coalesce turns "no settled document" into 0 rather than null.
    return ValorDecimal(RetornaValor(QStringLiteral(R"(select coalesce(sum(docv), 0)
  from cpr
  join cde on cdecprpgcprcod = cprcod and cdecprpgcprempparcod = cprempparcod
  join doc on doccod = cdedoccod and cprempparcod = docempparcod
 where cprnfcod =:0 and cprempparcod =:1)"),
                                     QVariantList{nfcod, empresa}));
}

void RecebimentoCaixaBalcao::Abre(int nfcod, int empresa)
{
    // The filter is switched off before reopening, so the fresh list shows every open instalment,
    // not only those marked before.
    QueryCPRPG.SetFiltered(false);
    QueryCPRPG.Close();
    QueryCPRPG.Params[0].SetAsInteger(nfcod);
    QueryCPRPG.Params[1].SetAsInteger(empresa);
    QueryCPRPG.Open();
    QueryDoc.Close();
    QueryDoc.Open();
    // Total, Quantidade and TituloMarca are members of MarcacaoParcelas, cleared along with this
    // class's line total so that a new invoice starts with nothing marked.
    Total = Decimal();
    Quantidade = 0;
    TituloMarca.clear();
    TotalLinhas = Decimal();
}

void RecebimentoCaixaBalcao::AbreEfetivados(int nfcod, int empresa)
{
    QueryDocEF.Close();
    QueryDocEF.Params[0].SetAsInteger(nfcod);
    QueryDocEF.Params[1].SetAsInteger(empresa);
    QueryDocEF.Open();
}

bool RecebimentoCaixaBalcao::SemParcelas() const
{
    // Also true before the first Abre, when the set is not active, so every reader below answers
    // empty instead of touching a closed set.
    return !QueryCPRPG.Active() || QueryCPRPG.IsEmpty();
}

void RecebimentoCaixaBalcao::MarcaPrimeira()
{
    if (SemParcelas())
        return;
    QueryCPRPG.First();
    // The payment date is set from the server clock whenever the first instalment is proposed.
    DataPagamento = DataHoraServidor();
    // Alterna runs only when the first row is unmarked, so calling this twice never unmarks it.
    if (campo(&QueryCPRPG, "check")->AsString().trimmed() != QLatin1String("X"))
        Alterna(QueryCPRPG);
}

QDate RecebimentoCaixaBalcao::VencimentoAtual() const
{
    return SemParcelas() ? QDate() : campo(&QueryCPRPG, "cprpgdvenc")->AsDateTime().date();
}

QString RecebimentoCaixaBalcao::BancoAtual() const
{
    return SemParcelas() ? QString() : campo(&QueryCPRPG, "cprpgbancod")->AsString();
}

bool RecebimentoCaixaBalcao::IncluiDocumento(const LinhaCobranca &linha)
{
    // The date is read before the line is begun: one that is no date leaves
    // nothing half-built.
    const QDate vencimento = lerDataHoraFormato(linha.vencimento.trimmed(), QStringLiteral("DD/MM/YYYY")).date();
    if (linha.valor <= Decimal())
        throw Exception(QStringLiteral("O valor da parcela deve ser maior que zero."));
    if (linha.cobranca <= 0)
        throw Exception(QStringLiteral("Informe o Tipo de Cobrança."));
    // The instalment columns come from the current marked instalment.
    QueryCPRPG.SetFiltered(true);
    // The guard restores the unfiltered view on every exit from here, the throws below included.
    struct Desfiltra {
        TDataSet *d;
        ~Desfiltra() { d->SetFiltered(false); }
    } desfiltra{&QueryCPRPG};
    if (QueryCPRPG.IsEmpty())
        throw Exception(QStringLiteral("Selecione pelo menos uma parcela para efetivar"));
    const TDataSet *p = &QueryCPRPG;
    const QDateTime agora = DataHoraServidor();
    // A field left blank is stored as null, not as an empty string.
    const auto texto = [](const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed()); };
    QueryDoc.Append();
    try {
        campo(&QueryDoc, "doccod")->SetAsInteger(0);
        campo(&QueryDoc, "docsta")->SetAsString(QStringLiteral("LA"));
        campo(&QueryDoc, "docdsta")->SetAsDateTime(agora);
        campo(&QueryDoc, "docdlan")->SetAsDateTime(agora);
        campo(&QueryDoc, "docdemi")->SetValue(campo(p, "cprdemi")->Value());
        campo(&QueryDoc, "docdvenc")->SetAsDate(vencimento);
        campo(&QueryDoc, "doc_d_competencia")->SetAsDate(vencimento);
        campo(&QueryDoc, "docdevparcod")->SetValue(campo(p, "cprdevparcod")->Value());
        campo(&QueryDoc, "docrcaparcod")->SetValue(campo(p, "cprrcaparcod")->Value());
        campo(&QueryDoc, "docv")->SetAsDecimal(linha.valor);
        for (const char *c : {"docdesc", "docjuros", "docdescb", "docjurosb"})
            campo(&QueryDoc, c)->Clear();
        campo(&QueryDoc, "doc_notafiscal")->SetValue(campo(p, "cpr_notafiscal")->Value());
        campo(&QueryDoc, "docfunparcod")->SetValue(FuncionarioUsuario());
        campo(&QueryDoc, "doc_arq_remessa")->SetValue(campo(p, "cprpg_arq_remessa")->Value());
        campo(&QueryDoc, "docempparcod")->SetAsInteger(CodigoEmpresa);
        campo(&QueryDoc, "doctipo")->SetValue(campo(p, "cprtipo")->Value());
        campo(&QueryDoc, "doctccod")->SetAsInteger(linha.cobranca);
        campo(&QueryDoc, "docbancod")->SetValue(texto(linha.banco));
        campo(&QueryDoc, "docag")->SetValue(texto(linha.agencia));
        campo(&QueryDoc, "doccc")->SetValue(texto(linha.conta));
        campo(&QueryDoc, "docnum")->SetValue(texto(linha.numero));
        campo(&QueryDoc, "docnn")->SetValue(campo(p, "cprpgnn")->Value());
        campo(&QueryDoc, "doc_cart_codigo")->SetValue(campo(p, "cpr_cart_codigo")->Value());
        campo(&QueryDoc, "doc_conta_id")->SetValue(campo(p, "cpr_conta_id")->Value());
        campo(&QueryDoc, "doc_cc_id")->SetValue(campo(p, "cpr_cc_id")->Value());
        QueryDoc.Post();
    } catch (...) {
        QueryDoc.Cancel();
        throw;
    }
    TotalLinhas += linha.valor;
    // The lines are compared with the marked total. With Total 150 a first line of 100 returns
    // true; a second of 50 makes 150, which is not greater, so it returns false and the caller
    // settles.
    return Total > TotalLinhas;
}

void RecebimentoCaixaBalcao::Efetiva(int caixa)
{
    QueryCPRPG.SetFiltered(true);
    try {
        // With the filter on, Last is the last marked instalment, and its loading code goes to the
        // settlement.
        QueryCPRPG.Last();
        const int carregamento = campo(&QueryCPRPG, "nfcarcod")->AsInteger();
        // Both data sources are handed over: the filtered instalments and the cached lines, which
        // the settlement reads as they stand.
        EfetivarComRenegociacao(0, caixa, carregamento, &DSCPRPG, &DsDoc);
    } catch (...) {
        // Before rethrowing, the full list is shown again and the line appended last is dropped,
        // so a retry does not count that amount twice.
        QueryCPRPG.SetFiltered(false);
        RemoveUltimoDocumento();
        throw;
    }
    QueryCPRPG.SetFiltered(false);
}

bool RecebimentoCaixaBalcao::DocumentoCartao() const
{
    // False for an inactive or empty cache. Otherwise the current line's payment-type code
    // decides, through EhCartao.
    return QueryDoc.Active() && !QueryDoc.IsEmpty() && EhCartao(campo(&QueryDoc, "tctdoc")->AsString().trimmed());
}

void RecebimentoCaixaBalcao::ExcluiDocumento()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    if (DocumentoCartao())
        throw Exception(QStringLiteral("Não é possível excluir um documento pago com TEF."));
    excluiAtual();
}

void RecebimentoCaixaBalcao::RemoveUltimoDocumento()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    QueryDoc.Last();
    excluiAtual();
}

void RecebimentoCaixaBalcao::excluiAtual()
{
    // The value is read before Delete, because after Delete the current record is a different
    // line.
    const Decimal valor = campo(&QueryDoc, "docv")->AsDecimal();
    QueryDoc.Delete();
    TotalLinhas -= valor;
}

} // namespace kv
