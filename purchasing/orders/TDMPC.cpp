/*
 * Wires the purchase order screen's three cached queries (header, lines, instalments) to the
 * update objects that write them and to the handlers that fill and check their rows. Control runs
 * from the header. Scrolling to an order or cancelling its edit reopens the lines and instalments
 * for Pedido(), and a new line or instalment takes its company and order number from the header
 * through Empresa() and Pedido(). The header's BeforePost is the gate before anything is written:
 * it checks required fields, dates and that lines exist, then draws the number of a new order and
 * stamps who changed it and when.
 */
#include "purchasing/orders/TDMPC.h"

#include "core/AtualizacaoSQL.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace dmpc {

// The columns the order screen writes; the observation has its own
// statement, and the columns of the entry from purchase orders are the
// save's to fill.
const QStringList kColunasPC = {
    QStringLiteral("pccod"), QStringLiteral("pccadusuparcod"), QStringLiteral("pccadhorario"),
    QStringLiteral("pcaltusuparcod"), QStringLiteral("pcalthorario"), QStringLiteral("pcempparcod"),
    QStringLiteral("pcsta"), QStringLiteral("pcforparcod"), QStringLiteral("pcopnfcod"),
    QStringLiteral("pcplpgcod"), QStringLiteral("pccol"), QStringLiteral("pctccod"),
    QStringLiteral("pcvltotal"), QStringLiteral("pcrepparcod"), QStringLiteral("pcdtprog"),
    QStringLiteral("pctipofrete"), QStringLiteral("pcqtdedias"), QStringLiteral("pcvlfrete"),
    QStringLiteral("pcvlst"), QStringLiteral("pcvlipi"), QStringLiteral("pcvloutrasdesp"),
    QStringLiteral("pcvldespforn"), QStringLiteral("pcvldesc"), QStringLiteral("pcvlicms"),
    QStringLiteral("pcvlpiscofins")};

// Builds the line columns written by UsPCI: 15 fixed names, then a percent, unit value and total
// column for each of the 8 cost kinds ("ipi" gives pcipercipi, pcivlunipi and pcivlipi), then the
// 3 cost and suggested price columns, 42 in all.
QStringList colunasPCI()
{
    QStringList c = {QStringLiteral("pcicadusuparcod"), QStringLiteral("pcicadhorario"),
                     QStringLiteral("pcialtusuparcod"), QStringLiteral("pcialthorario"),
                     QStringLiteral("pcipcempparcod"),  QStringLiteral("pcipccod"),
                     QStringLiteral("pciprocod"),       QStringLiteral("pciuvecod"),
                     QStringLiteral("pciuvedes"),       QStringLiteral("pciuveun"),
                     QStringLiteral("pciuvemult"),      QStringLiteral("pcimultentr"),
                     QStringLiteral("pciqtde"),         QStringLiteral("pcivl"),
                     QStringLiteral("pcivlun")};
    for (const char *custo : {"frete", "ipi", "st", "outrasdesp", "outrasdespforn", "desc", "credicms", "credpiscofins"})
        for (const char *forma : {"pciperc%1", "pcivlun%1", "pcivl%1"})
            c << QString::fromLatin1(forma).arg(QString::fromLatin1(custo));
    c << QStringLiteral("pcicustocompra") << QStringLiteral("pcicustoreal") << QStringLiteral("pcivlvensug");
    return c;
}

const QStringList kColunasPCPg = {QStringLiteral("pcpgpcempparcod"), QStringLiteral("pcpgpccod"),
                                  QStringLiteral("pcpgcod"),         QStringLiteral("pcpgvl"),
                                  QStringLiteral("pcpgtccod"),       QStringLiteral("pcpgdtvenc")};

TField *campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

} // namespace dmpc

TDMPC::TDMPC(QObject *dono) : QObject(dono)
{
    using kv::CampoCadastro;
    setObjectName(QStringLiteral("DMPC"));
    // The gross weight is summed over the lines as packaging gross weight × quantity × packaging
    // multiple. The left joins and coalesce keep an order with no lines, or a line with no
    // packaging row, in the result with weight 0, and grouping by pccod gives one row per order.
    kv::PreparaConsultaCache(
        QueryPC, UsPC, DsPC, "QueryPC",
        QStringLiteral("select pc.*, sum(coalesce(uvepesobruto,0) * (coalesce(pciqtde,0)*coalesce(pciuvemult,0))) as "
                       "pesoTotal, f_pedido_compra_versao(pc.pccod) as pcversao from pc left join pci on pccod = "
                       "pcipccod left join pro on pciprocod = procod left join uve on uveprocod = procod and uvecod = "
                       "pciuvecod where pccod=:0 group by pc.pccod"));
    // Header rows are written by the key pccod, through the kColunasPC columns only.
    kv::DefineAtualizacao(UsPC, QStringLiteral("pc"), dmpc::kColunasPC, {QStringLiteral("pccod")});
    // Labels of the required fields, in the order they are checked.
    CampoCadastro(QueryPC, QStringLiteral("pcsta"), ftFixedChar, 2, QStringLiteral("Status"), true);
    CampoCadastro(QueryPC, QStringLiteral("pcforparcod"), ftInteger, 0, QStringLiteral("Fornecedor"), true);
    CampoCadastro(QueryPC, QStringLiteral("pcopnfcod"), ftInteger, 0, QStringLiteral("Operação"), true);
    CampoCadastro(QueryPC, QStringLiteral("pcplpgcod"), ftInteger, 0, QStringLiteral("Plano"), true);
    CampoCadastro(QueryPC, QStringLiteral("pctccod"), ftInteger, 0, QStringLiteral("Cobrança"), true);
    CampoCadastro(QueryPC, QStringLiteral("pcvltotal"), ftFloat, 0, QStringLiteral("Vl Total"), true);
    CampoCadastro(QueryPC, QStringLiteral("pcdtprog"), ftDate, 0, QStringLiteral("Dt Programação"), true);
    CampoCadastro(QueryPC, QStringLiteral("pccadhorario"), ftDateTime, 0, QStringLiteral("Dt. Lanc."), false);
    CampoCadastro(QueryPC, QStringLiteral("pcrepparcod"), ftInteger, 0, QStringLiteral("Representante"), false);
    CampoCadastro(QueryPC, QStringLiteral("pcqtdedias"), ftFloat, 0, QStringLiteral("Qtde de Dias"), false);

    // Lines use inner joins to pro and uve, so a line whose product or packaging row is missing is
    // not read. The IPI total is quantity × value × IPI percent / 100, rounded to 2 places: 10 ×
    // 5.00 at 10% gives 5.00.
    kv::PreparaConsultaCache(
        QueryPCI, UsPCI, DsPCI, "QueryPCI",
        QStringLiteral("select pci.*, prodes, (coalesce(uvepesobruto,0) * (coalesce(pciqtde,0)*coalesce(pciuvemult,0))) "
                       "as pesoTotal, f_arredonda((pciqtde * pcivl) * (pcipercipi / 100), 2) AS pcivlipitotal from pci "
                       "join pro on pciprocod = procod join uve on procod=uveprocod and pciuvecod = uvecod where "
                       "(pcipccod= :0)"));
    // Updates and deletes address a line by its order and product.
    kv::DefineAtualizacao(UsPCI, QStringLiteral("pci"), dmpc::colunasPCI(),
                          {QStringLiteral("pcipccod"), QStringLiteral("pciprocod")});
    // Filled in QueryPCICalcFields and not among the written columns.
    QueryPCI.AddField(QStringLiteral("vltotal"), ftFloat, fkCalculated)->SetDisplayLabel(QStringLiteral("Valor Total"));

    // The inner join to tc brings the collection description, so an instalment without a matching
    // tc row is not read.
    kv::PreparaConsultaCache(QueryPCPg, UsPCPg, DsPCPg, "QueryPCPg",
                             QStringLiteral("Select pcpg.*,tcdes from pcpg join tc on tccod = pcpgtccod Where "
                                            "pcpgpccod = :0"));
    kv::DefineAtualizacao(UsPCPg, QStringLiteral("pcpg"), dmpc::kColunasPCPg,
                          {QStringLiteral("pcpgpccod"), QStringLiteral("pcpgcod")});

    QueryPC.OnNewRecord = [this](TDataSet *d) { QueryPCNewRecord(d); };
    QueryPC.BeforePost = [this](TDataSet *d) { QueryPCBeforePost(d); };
    // Each change of header row reopens the lines and instalments for the order now on show.
    QueryPC.AfterScroll = [this](TDataSet *) { ReabrirDetalhes(); };
    // Giving up the order gives up what was done to its lines and
    // instalments.
    QueryPC.AfterCancel = [this](TDataSet *) { ReabrirDetalhes(); };
    QueryPCI.OnNewRecord = [this](TDataSet *d) { QueryPCINewRecord(d); };
    QueryPCI.OnCalcFields = [this](TDataSet *d) { QueryPCICalcFields(d); };
    QueryPCPg.OnNewRecord = [this](TDataSet *d) { QueryPCPgNewRecord(d); };
}

TDMPC::~TDMPC() = default;

// Returns 0 when the header is closed, or when it is empty outside an insert. During an insert
// this reads the pccod that QueryPCNewRecord set to 0, until QueryPCBeforePost draws the real
// number.
int TDMPC::Pedido() const
{
    if (!QueryPC.Active() || (QueryPC.IsEmpty() && QueryPC.State() != dsInsert))
        return 0;
    return dmpc::campo(QueryPC, "pccod")->AsInteger();
}

// Uses the header's company when there is a row (or one being inserted) with a positive company
// code; otherwise the session's CodigoEmpresa.
int TDMPC::Empresa() const
{
    if (QueryPC.Active() && (QueryPC.State() == dsInsert || !QueryPC.IsEmpty())) {
        const int empresa = dmpc::campo(QueryPC, "pcempparcod")->AsInteger();
        if (empresa > 0)
            return empresa;
    }
    return CodigoEmpresa;
}

// True only while the header is inserted or edited; the states of the lines and instalments are
// not looked at.
bool TDMPC::Editando() const
{
    return QueryPC.State() == dsInsert || QueryPC.State() == dsEdit;
}

// Both detail queries are reopened with their own SQL and the current Pedido(), so with no order
// on show they are opened for order 0.
void TDMPC::ReabrirDetalhes()
{
    kv::AbreComValores(QueryPCI, QueryPCI.SQL.Text(), {Pedido()});
    kv::AbreComValores(QueryPCPg, QueryPCPg.SQL.Text(), {Pedido()});
}

void TDMPC::ReabrirPedido(int pedido)
{
    kv::AbreComValores(QueryPC, QueryPC.SQL.Text(), {pedido});
    // An order no longer found scrolls to nothing: its lines go too.
    if (QueryPC.IsEmpty())
        ReabrirDetalhes();
}

// One server time feeds both the programming date and the creation time, so a new order passes the
// date check in QueryPCBeforePost unless the programming date is moved back. Status starts as AA,
// the freight type as F, and every total, weight included, as 0.
void TDMPC::QueryPCNewRecord(TDataSet *DataSet)
{
    using dmpc::campo;
    const QDateTime agora = DataHoraServidor();
    campo(*DataSet, "pctipofrete")->SetAsString(QStringLiteral("F"));
    campo(*DataSet, "pcempparcod")->SetAsInteger(CodigoEmpresa);
    campo(*DataSet, "pcdtprog")->SetAsDate(agora.date());
    campo(*DataSet, "pccadusuparcod")->SetAsInteger(CodigoUsuario);
    campo(*DataSet, "pccadhorario")->SetAsDateTime(agora);
    campo(*DataSet, "pcsta")->SetAsString(QStringLiteral("AA"));
    campo(*DataSet, "pccod")->SetAsInteger(0);
    for (const char *total : {"pcvltotal", "pcvlfrete", "pcvlst", "pcvlipi", "pcvloutrasdesp", "pcvldespforn",
                              "pcvldesc", "pcvlicms", "pcvlpiscofins", "pesototal"})
        campo(*DataSet, total)->SetAsInteger(0);
}

// The checks run in order and the first failing one throws. First the required fields labelled in
// the constructor. Then the programming date against the date part of the creation time: for an
// order created at 15:00 on a day, that same day passes and the day before is refused. Last, the
// open line query must hold at least one line.
void TDMPC::QueryPCBeforePost(TDataSet *DataSet)
{
    using dmpc::campo;
    VerificarCamposObrigatorios(&DsPC);
    TField *programada = campo(*DataSet, "pcdtprog");
    if (programada->AsDate() < campo(*DataSet, "pccadhorario")->AsDateTime().date())
        throw TExcecaoDataSet(
            QStringLiteral("A data de programação para entrega não pode ser anterior à data de lançamento do pedido."),
            programada, true);
    if (!QueryPCI.Active() || QueryPCI.IsEmpty())
        throw Exception(QStringLiteral("Informe os itens de pedido."));
    const QDateTime agora = DataHoraServidor();
    if (DataSet->State() == dsInsert) {
        // A new order given back by a failed save keeps the number it drew.
        kv::ChaveDaSequencia(DataSet, QStringLiteral("pccod"), QStringLiteral("Select nextval('pc_pccod_seq')"));
        campo(*DataSet, "pccadusuparcod")->SetAsInteger(CodigoUsuario);
        campo(*DataSet, "pccadhorario")->SetAsDateTime(agora);
    } else if (DataSet->UpdateStatus() != usInserted) {
        campo(*DataSet, "pcaltusuparcod")->SetAsInteger(CodigoUsuario);
        campo(*DataSet, "pcalthorario")->SetAsDateTime(agora);
    }
}

// While the header is being inserted, both values come from its new row, so the order number is 0
// until the header is posted.
void TDMPC::QueryPCINewRecord(TDataSet *DataSet)
{
    dmpc::campo(*DataSet, "pcipcempparcod")->SetAsInteger(Empresa());
    dmpc::campo(*DataSet, "pcipccod")->SetAsInteger(Pedido());
}

// The line total is value × quantity, e.g. 2.50 × 12 = 30.00, computed only when the packaging
// multiple is positive; a zero or negative multiple clears the field. The multiple itself is not
// part of the product.
void TDMPC::QueryPCICalcFields(TDataSet *DataSet)
{
    using dmpc::campo;
    TField *total = campo(*DataSet, "vltotal");
    if (campo(*DataSet, "pciuvemult")->AsDecimal().sign() > 0)
        total->SetAsDecimal(campo(*DataSet, "pcivl")->AsDecimal() * campo(*DataSet, "pciqtde")->AsDecimal());
    else
        total->Clear();
}

// As for lines, the instalment takes the header's company and order number.
void TDMPC::QueryPCPgNewRecord(TDataSet *DataSet)
{
    dmpc::campo(*DataSet, "pcpgpcempparcod")->SetAsInteger(Empresa());
    dmpc::campo(*DataSet, "pcpgpccod")->SetAsInteger(Pedido());
}
