/*
 * Drives the entry of one line of a sales order: finding the product and packaging, reading its
 * price row, quantity-discount bands and taxes, checking the line against discount,
 * flexible-balance and stock rules, and writing it into the order's item query. ConfiguraItens
 * prepares that query once; its new-record, calculated-field and before-post events then fill
 * defaults, display values and audit columns for every row. The entry row (Entrada) holds the text
 * typed or shown on screen. Preco, Faixas, DescQtdeAberto and DescontoQuantidade are filled when a
 * product is chosen and are read by the later edits and by the write. AplicaItem validates the
 * line, then writes it inside the order's save, where stock is checked again, and puts the screen
 * state back when the save fails.
 */
#include "sales/orders/pv/EntradaItemPV.h"

#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TelaDigitada.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"
#include "sales/counter_order/TDMPVBuscaPro.h"
#include "sales/counter_order/TFormPVBuscaPro.h"
#include "sales/counter_order/TPoliticaPVI.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "sales/orders/pv/TotaisPV.h"
#include "sales/pricing/SubstituicaoTributaria.h"

#include <QVariantList>

#include <algorithm>
#include <optional>

namespace entradaitempv {

using kv::Decimal;

// Every stored column of an item row; the screen-only columns of the item
// statement (descriptions, the stock flag, the request) are never written.
const char *const kColunasPVI[] = {
    "pvi_ca", "pvi_cesta_id", "pvi_lpclp_perc_com", "pvi_orig_qtde", "pvi_orig_qtdeate", "pvi_orig_qtdeatecar",
    "pvi_orig_uvemult", "pvi_orig_uvessegcod", "pvi_orig_uveun", "pvi_orig_vv", "pvi_orig_vvate", "pvi_qtde_bon",
    "pvi_val_vendido", "pvi_vvinculado", "pviacao", "pvialtcrcecarencia", "pvialtcrcecrcod", "pvialtcrceperccom",
    "pvialtcrcepercded", "pvialtcrcepercdesc", "pvialtcrcepercinter", "pvialtcrcepercmin", "pvialthorario",
    "pvialtusuparcod", "pviavperccom", "pviavvcom", "pvibasedebcred", "pvicadhorario", "pvicadusuparcod",
    "pvicanal", "pvicbprocod", "pvicecod", "pvicrcecarencia", "pvicrcecrcod", "pvicrceperccom", "pvicrcepercded",
    "pvicrcepercdesc", "pvicrcepercinter", "pvicrcepercmin", "pvicrtcperccom", "pvicrtcpercded",
    "pvicrtcpercdesc", "pvicustocompra", "pvicustoreal", "pvidescflex", "pvidescqtdecod", "pviestperccom",
    "pviestvcom", "pviforperccom", "pviforvcom", "pvifunparcod", "pviinfadprod", "pvimetrocubico", "pvipedcli",
    "pvipercdesc", "pvipesob", "pvipopcod", "pviprocod", "pviprocodst", "pviprodes", "pvipromcod", "pviproref",
    "pvipvcod", "pvipvempparcod", "pviqtde", "pviqtdeate", "pviqtdeatecar", "pviqtdeatecar_backup", "pviqtdest",
    "pviseq", "pviuvecod", "pviuvedes", "pviuvemult", "pviuvessegcod", "pviuvessegcodst", "pviuveun", "pvivccb",
    "pvivcfi", "pvivcme", "pvivcmf", "pvivcre", "pvivdesc", "pvivlfrete", "pvivlipi", "pvivlst", "pvivltab",
    "pvivltotal", "pvivlven", "pvivt", "pvivtab", "pvivtate", "pvivunit", "pvivv", "pvivvate"};

// Written by the database from their first names (pviuvecod, pvivltab,
// pvivlven, pvipromcod, pvicanal).
const char *const kGemeasPVI[] = {"pviuvessegcod", "pvivv", "pvivvate", "pvipopcod", "pvi_ca"};

// The order's items with product, brand and packaging-divisor data, a flag set to 'S' when the
// ordered quantity exceeds the served quantity, and the item's discount request of type 'I' that
// is still unanswered (no reviewer) or was denied ('N'). :0 is the order code, :1 the company.
const char *const kSQLItens = R"(select pvi.*,
  cast(case when pviqtde > pviqtdeate then 'S' else 'N' end as varchar(2)) as ultrapassaEstoqueDisponivel,
  prodes,uvedivunit,marcasdes,proref,
  descpvdesctab,
  descpvdescsolicitado,
  coalesce(descpvcod,0) as descpvcod,
  coalesce(descpvparecer,'') as descpvparecer
from pvi
join pro on procod = pviprocod
join marcas on marcascod = promarcascod
join uve on procod = uveprocod
  and uvecod = pviuvecod
left join descpv on descpvtipo = 'I'
  and descpvpvcod = pvipvcod
  and descpvpviprocod = pviprocod
  and descpvpviseq = pviseq
  and (coalesce(descpvparecerusuparcod,0) = 0 or descpvparecer = 'N')
where pvipvcod = :0
  and pvipvempparcod = :1
order by pviseq)";

// The price row of a product and packaging for the order: the book's
// prices with the customer, the company's stock and the tax rule from the
// company's state to the book's state for the company's regime.
const char *const kSQLPreco = R"(select round(fprvltab,2), fprpercdesctab, round(fprvlven,2), fprpercdesc, fprpercaumtab,
  fprpromcod, fprmens,
  round((coalesce(estqtde,0)-coalesce(estqtdebloq,0)-coalesce(estqtderes,0)-coalesce(estqtdediverg,0)
         -coalesce(estqtdepend,0))/(case when uvemult > 0 then uvemult else 1 end),3) as estqtdedisp,
  uvedivunit, uvemult, estcustocompra, estcustoreal,
  case when gtcod is not null then 'S' else 'N' end as temTribEst,
  case when coalesce(estcstpiscofinscod,'') <> '' then 'S' else 'N' end as temTribFed,
  case when coalesce(proncm,'') <> '' then 'S' else 'N' end as temNcm,
  estqtdecont, fprindicest, fprindiceipi, proref, prodes, marcasdes,
  coalesce(uvealtura,0)*coalesce(uvelargura,0)*coalesce(uveprofundidade,0) as prometrocubico
from f_preco(:0,:1,:2,:3,:4,:5,null)
join cli on cliparcod = :c
join pro on fprprocod=procod
join est on fprprocod=estprocod and estempparcod=:e
join emp on estempparcod=empparcod
join uve on fprprocod=uveprocod and uvedispven='S' and uvecod = fprembcod
join marcas on marcascod = promarcascod
left join tribpro on empregtribcod=tribproregtribcod
  and tribprouforig=(select munufsigla from par join mun on parmuncod=muncod where parcod=estempparcod)
  and tribproufdest=(select lpuf from lp where lpcod=:6)
  and tribproprocod=procod
left join trib on empregtribcod=tribregtribcod
  and tribuforig=(select munufsigla from par join mun on parmuncod=muncod where parcod=estempparcod)
  and tribufdest=(select lpuf from lp where lpcod=:7)
  and tribncm=proncm
left join gt on gtcod=coalesce(tribprogtcod,tribgtcod)
where fprprocod  = :8 and
      fprembcod  = :9
limit 1)";

// The bands of the product's active quantity-discount policy; a zero
// company, locality, plan, market area or book in the policy means any, and
// the plan's average term must not exceed the policy's.
const char *const kSQLFaixas = R"(select dqcod,dqiqtde,dqiqtate,dqitaxa,dqivl
from descqtde
join descqtdei on dqcod = dqidqcod
where dqprocod  = :0
and dquvecod  = :1
and dqsta     = 'A'
and cast(now() as date) between dqdtini and dqdtfim
and case when dqempparcod  > 0 then dqempparcod  = :2 else 1 = 1 end
and case when dqloccod     > 0 then dqloccod     = :3 else 1 = 1 end
and case when dqplpgcod    > 0 then dqplpgcod    = :4 else 1 = 1 end
and case when dqpraccod    > 0 then dqpraccod    = :5 else 1 = 1 end
and case when dqlpcod      > 0 then dqlpcod      = :6 else 1 = 1 end
and case when dqatepzmedio > 0 then dqatepzmedio >= :7 else 1 = 1 end
order by dqiqtde,dqiqtate)";

// A code typed or shown in an edit; 0 when it is not a whole number.
int inteiro(const QString &texto)
{
    bool ok = false;
    // Trims first, so " 12 " reads as 12. Text that is empty or not a whole number, such as "12a"
    // or "1,5", leaves ok false and gives 0.
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString texto(const QVariant &v)
{
    // Used on the values of RetornaValor lists; QList::value on a missing index gives an invalid
    // QVariant, which becomes empty text here.
    return v.toString().trimmed();
}

// The gross weight of one package of the product's packaging.
Decimal pesoEmbalagemPV(int produto, int embalagem)
{
    // Multiplied by a quantity to add or take weight from the order's total, in
    // VerificaItemExistente and GravaItem.
    return kv::ValorDecimal(RetornaValor(QStringLiteral("select uvepesobruto from uve where uveprocod=:0 and uvecod=:1"),
                                         QVariantList{produto, embalagem}));
}

} // namespace entradaitempv

namespace kv {

using namespace entradaitempv;

// Every method works through the screen's order (Pedido) and its totals (m_totais), given here.
EntradaItemPV::EntradaItemPV(PedidoPV &pedido, TotaisPV &totais) : Pedido(pedido), m_totais(totais) {}

EntradaItemPV::~EntradaItemPV() = default;

// --- item rows

void EntradaItemPV::ConfiguraItens(TQuery &itens, TUpdateSQL &atualizacao)
{
    // Closed first, because the statement and the update object can only be changed while the
    // query is not open.
    itens.Close();
    itens.SetName(QStringLiteral("QueryPVI"));
    itens.SQL.SetText(QString::fromLatin1(kSQLItens));
    // With cached updates, appends, edits and deletes stay in the query until the order's save
    // applies them through the update object below.
    itens.SetCachedUpdates(true);
    QStringList colunas;
    for (const char *c : kColunasPVI)
        colunas << QString::fromLatin1(c);
    // The generated update finds a row by company, order, packaging and sequence; the delete text
    // below also uses the product.
    const QStringList chaves{QStringLiteral("pvipvempparcod"), QStringLiteral("pvipvcod"), QStringLiteral("pviuvecod"),
                             QStringLiteral("pviseq")};
    // Built with every column, so the insert statement keeps the twin columns; only the modify
    // statement is rebuilt without them.
    DefineAtualizacao(atualizacao, QStringLiteral("pvi"), colunas, chaves);
    // The second names of the item's twin columns stay out of the update:
    // a row inserted here does not know the value the database copied into
    // them, and writing that stale value back would be copied over the
    // first name. The database keeps them equal to the first names.
    for (const char *c : kGemeasPVI)
        colunas.removeOne(QString::fromLatin1(c));
    // A throwaway update object: only its modify text is taken.
    TUpdateSQL semGemeas;
    DefineAtualizacao(semGemeas, QStringLiteral("pvi"), colunas, chaves);
    atualizacao.ModifySQL.SetText(semGemeas.ModifySQL.Text());
    // The delete matches on the values the row had when read (the OLD_ parameters), so a key
    // changed in memory still deletes the stored row.
    atualizacao.DeleteSQL.SetText(QStringLiteral(
        "delete from pvi where pvipvempparcod = :OLD_pvipvempparcod and pvipvcod = :OLD_pvipvcod and pviprocod = "
        ":OLD_pviprocod and pviuvecod = :OLD_pviuvecod and pviseq = :OLD_pviseq"));
    itens.SetUpdateObject(&atualizacao);

    // Display-only columns filled by QueryPVICalcFields. A field is added only when the query does
    // not have it already, so calling this again does not add it twice.
    const struct {
        const char *nome, *rotulo, *formato;
    } calculados[] = {{"vlunit", "Vl.Unit", "#,##0.00"},
                      {"percdesc", "%Desc", "#,##0.00"},
                      {"vldesc", "Vl.Desc", "#,##0.00"},
                      {"vlSTUnitario", "Vl. ST", "#,##0.0000"},
                      {"vlIPIUnitario", "Vl. IPI", "#,##0.0000"},
                      {"vlFinalUnitario", "Vl. Final Unit.", "#,##0.0000"},
                      {"vlFinal", "Vl.Final Total", "#,##0.00"}};
    for (const auto &c : calculados) {
        TField *f = itens.FindField(QString::fromLatin1(c.nome));
        if (!f)
            f = itens.AddField(QString::fromLatin1(c.nome), ftFloat, fkCalculated);
        f->SetDisplayLabel(QString::fromUtf8(c.rotulo));
        f->SetDisplayFormat(QString::fromLatin1(c.formato));
    }
    // The money format is set after each open, because the stored fields exist only once the query
    // has opened.
    itens.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"pvivltab", "pvivlven", "pvivltotal"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    // The events call members through this, so this object must outlive the query's use of these
    // handlers.
    itens.OnNewRecord = [this](TDataSet *d) { QueryPVINewRecord(d); };
    itens.OnCalcFields = [this](TDataSet *d) { QueryPVICalcFields(d); };
    itens.BeforePost = [this](TDataSet *d) { QueryPVIBeforePost(d); };
}

void EntradaItemPV::QueryPVINewRecord(TDataSet *DataSet)
{
    // New rows start with zero keys: QueryPVIBeforePost fills company and order, and GravaItem
    // sets the sequence when it is below 1.
    for (const char *c : {"pvipvempparcod", "pvipvcod", "pviseq"})
        DataSet->FieldByName(QString::fromLatin1(c))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("pvicanal"))->SetAsString(Pedido.Config.Canal);
}

void EntradaItemPV::QueryPVICalcFields(TDataSet *DataSet)
{
    // Reads the row's stored values, including uvedivunit, which comes from the join in the item
    // statement or from Preco when GravaItem writes the row.
    const auto v = [DataSet](const char *c) { return DataSet->FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    TPoliticaPVI p;
    p.ValorVenda = v("pvivlven");
    p.ValorTabela = v("pvivltab");
    p.DivisorUnidade = v("uvedivunit");
    p.Quantidade = v("pviqtde");
    p.ValorST = v("pvivlst");
    p.ValorIPI = v("pvivlipi");
    const auto define = [DataSet](const char *c, const Decimal &d) {
        DataSet->FieldByName(QString::fromLatin1(c))->SetAsDecimal(d);
    };
    // Each computed column comes from TPoliticaPVI on the same six inputs; CalculaImpostosItem
    // uses the same policy for the entry row, so grid and entry agree.
    define("vlunit", p.ValorUnitario());
    define("percdesc", p.PercentualDesconto());
    define("vldesc", p.ValorDesconto());
    define("vlSTUnitario", p.ValorSTUnitario());
    define("vlIPIUnitario", p.ValorIPIUnitario());
    define("vlFinalUnitario", p.ValorFinalUnitario());
    define("vlFinal", p.ValorFinal());
}

void EntradaItemPV::QueryPVIBeforePost(TDataSet *DataSet)
{
    const auto campo = [DataSet](const char *c) { return DataSet->FieldByName(QString::fromLatin1(c)); };
    // The debit/credit base: the sale price of a banded promotion, else the
    // list price where the product's stock row says so.
    Decimal base;
    // Both a quantity band and a promotion must be set for the sale price to be the base without
    // asking the stock row.
    if (campo("pvidescqtdecod")->AsInteger() != 0 && campo("pvipromcod")->AsInteger() != 0) {
        base = campo("pvivlven")->AsDecimal();
    } else {
        // Any answer other than 'S' takes the sale price; unlike VerificaSaldoFlexivel, this query
        // has no coalesce, so a null flag does not count as 'S'.
        const QString calcula = RetornaValor(QStringLiteral("select estcalcdebcred from est where estprocod= :0 and "
                                                            "estempparcod = :1"),
                                             QVariantList{campo("pviprocod")->AsInteger(), Pedido.Empresa()})
                                    .toString()
                                    .trimmed();
        base = campo(calcula == QLatin1String("S") ? "pvivltab" : "pvivlven")->AsDecimal();
    }
    campo("pvibasedebcred")->SetAsDecimal(base);
    // One time for whichever stamp the branch below writes.
    const QDateTime agora = DataHoraServidor();
    // On insert the order code and company are taken from the order at post time, so a row
    // appended before the order had its code gets it here; an edit records who changed it and
    // refreshes channel and company.
    if (DataSet->State() == dsInsert) {
        campo("pvipvcod")->SetAsInteger(Pedido.Codigo());
        campo("pvipvempparcod")->SetAsInteger(Pedido.Empresa());
        campo("pvicadusuparcod")->SetAsInteger(CodigoUsuario);
        campo("pvicadhorario")->SetAsDateTime(agora);
    } else {
        campo("pvialtusuparcod")->SetAsInteger(CodigoUsuario);
        campo("pvialthorario")->SetAsDateTime(agora);
        campo("pvicanal")->SetAsString(Pedido.Config.Canal);
        campo("pvipvempparcod")->SetAsInteger(Pedido.Empresa());
    }
}

TColor EntradaItemPV::CorItem(const QString &ultrapassaEstoque, int requisicao, const QString &parecer)
{
    // A denied request takes precedence over the stock flag: requisicao 5, parecer "N" and
    // ultrapassaEstoque "S" give clMaroon, not clRed.
    if (requisicao > 0 && parecer.trimmed() == QLatin1String("N"))
        return clMaroon;
    if (ultrapassaEstoque.trimmed() == QLatin1String("S"))
        return clRed;
    return clBlack;
}

// --- product and packaging

bool EntradaItemPV::LocalizaProduto()
{
    // While the search dialog is open, nothing is looked up and false is returned, so callers do
    // not read a price.
    if (PesquisaAberta)
        return false;
    const QString codigo = Entrada.ProCod.trimmed();
    // An empty code clears the descriptions and sets LembrarCodigo; false stops EditProCodExit
    // before any price is read.
    if (codigo.isEmpty()) {
        Entrada.ProDes.clear();
        Entrada.EmbDes.clear();
        LembrarCodigo = true;
        return false;
    }
    // With a packaging already given, the typed code is read as a product code whatever the search
    // mode, and only the descriptions, unit and master quantity are filled.
    if (!Entrada.UVECod.trimmed().isEmpty()) {
        const QVariantList l = RetornaValor(QStringLiteral("select prodes,uvedes,uveun,proembmaster from pro join uve "
                                                           "on uveprocod = procod where uvecod=:0 and procod=:1"),
                                            QVariantList{inteiro(Entrada.UVECod), inteiro(codigo)})
                                   .toList();
        Entrada.ProDes = texto(l.value(0)).toUpper();
        Entrada.EmbDes = texto(l.value(1)).toUpper();
        Entrada.Un = texto(l.value(2));
        Entrada.Master = TextoNumero(ValorDecimal(l.value(3)));
        return true;
    }

    // The count of saleable packagings tells whether the choice is certain;
    // by barcode it counts only the packagings carrying that barcode.
    const bool barras = ModoBusca != QLatin1String("Pro.") && ModoBusca != QLatin1String("Ref.");
    QString condicao = QStringLiteral("procod=:0");
    QString campo = QStringLiteral("procod");
    QVariant chave = inteiro(codigo);
    if (ModoBusca == QLatin1String("Ref.")) {
        condicao = QStringLiteral("proref = Cast(:0 as VarChar(254))");
        campo = QStringLiteral("proref");
        chave = codigo;
    } else if (barras) {
        condicao = QStringLiteral("uvecodbar = Cast(:0 as VarChar(254))");
        campo = QStringLiteral("uvecodbar");
        chave = codigo;
    }
    // Values are appended in the order their placeholders appear in the text: :1 only in the
    // barcode count, then :2 for the company, then :0 in the where.
    QVariantList parametros;
    QString sql = QStringLiteral("select prodes,uvecod,uvedes,"
                                 "(select cast(count(u.uvecod) as integer) from uve as u "
                                 "where u.uveprocod = procod and ");
    if (barras) {
        sql += QStringLiteral("u.uvecodbar = Cast(:1 as VarChar(254)) and ");
        parametros << codigo;
    }
    sql += QStringLiteral("u.uvedispven = 'S') as qtde,procod,proembmaster,uveun "
                          "from pro "
                          "join uve on uveprocod    = procod and uvedispven   = 'S' "
                          "join est on estprocod    = uveprocod and estempparcod = :2 and estdispven   = 'S' ");
    parametros << Pedido.Empresa();
    // The RCA's product filter is spliced between the joins and the where, so it must be SQL that
    // fits there.
    if (!Pedido.Config.FiltroProdutosRCA.isEmpty())
        sql += Pedido.Config.FiltroProdutosRCA + QLatin1Char(' ');
    sql += QStringLiteral("where ") + condicao + QStringLiteral(" limit 1;");
    parametros << chave;
    const QVariantList l = RetornaValor(sql, parametros).toList();
    // Column 4 is procod; 0 means no product matched. The code is cleared and the dialog opens on
    // procod with no text.
    if (l.value(4).toInt() == 0) {
        Entrada.ProCod.clear();
        // A fresh search, not the last result.
        if (DMPVBuscaPro)
            DMPVBuscaPro->QueryPro.Close();
        return BuscaProduto(QStringLiteral("procod"), QString());
    }
    Entrada.ProDes = texto(l.value(0)).toUpper();
    // Column 3 is the count of saleable packagings. Exactly one means the choice is certain and it
    // is taken; a barcode carried by two packagings gives 2 and opens the dialog on uvecodbar with
    // the typed text.
    if (l.value(3).toInt() == 1) {
        Entrada.ProCod = QString::number(l.value(4).toInt());
        Entrada.UVECod = QString::number(l.value(1).toInt());
        Entrada.EmbDes = texto(l.value(2)).toUpper();
        Entrada.Master = TextoNumero(ValorDecimal(l.value(5)));
        Entrada.Un = texto(l.value(6));
        return true;
    }
    return BuscaProduto(campo, codigo);
}

bool EntradaItemPV::BuscaProduto(const QString &campo, const QString &texto)
{
    // Cleared so that EditProCodExit knows whether this search read the price row.
    m_precoDaBusca = false;
    TFormPVBuscaPro busca;
    busca.TextoBusca = texto;
    busca.ColunaBusca = campo;
    busca.EmpresaBusca = Pedido.Empresa();
    // The dialog gets the order's RCA, customer, plan, tccod and product filter, so its prices and
    // list match the order.
    busca.Pedido = {Pedido.Inteiro("pvrcaparcod"), Pedido.Inteiro("pvcliparcod"), Pedido.Inteiro("pvplpgcod"),
                    Pedido.Inteiro("pvtccod"), Pedido.Config.FiltroProdutosRCA};
    busca.ShowModal();
    // The chosen row is read from DMPVBuscaPro's product query, so that module must exist whenever
    // the dialog reports a choice.
    return TomaProdutoDaBusca(busca.Escolhido ? &DMPVBuscaPro->QueryPro : nullptr, !texto.isEmpty());
}

bool EntradaItemPV::TomaProdutoDaBusca(TQuery *escolhida, bool textoDado)
{
    // A cancelled dialog clears product, packaging and sequence, puts the focus back on the
    // product and returns false.
    if (!escolhida) {
        Entrada.ProCod.clear();
        Entrada.UVECod.clear();
        Entrada.PviSeq.clear();
        Pedido.Foco = CampoPedidoPV::ProCod;
        return false;
    }
    TQuery &q = *escolhida;
    const auto v = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c))->AsString().trimmed(); };
    Entrada.ProCod = v("procod");
    Entrada.ProDes = v("prodes").toUpper();
    Entrada.UVECod = v("uvecod");
    Entrada.EmbDes = v("uvedes").toUpper();
    Entrada.Un = v("uveun");
    Entrada.Master = TextoNumero(q.FieldByName(QStringLiteral("proembmaster"))->AsDecimal());
    Entrada.PviSeq.clear();
    // The price row is read here; m_precoDaBusca is set after it, even when CarregaPrecoItem
    // stopped early, so EditProCodExit never reads it twice.
    CarregaPrecoItem();
    m_precoDaBusca = true;
    // The query is closed after a search that started from typed text; after a search with no text
    // it stays open.
    if (textoDado)
        q.Close();
    return true;
}

void EntradaItemPV::EditProCodExit()
{
    // Only while the order is in edit; otherwise leaving the product edit does nothing.
    if (!Pedido.Editando())
        return;
    m_precoDaBusca = false;
    if (!LocalizaProduto())
        return;
    // A product taken in the search dialog has its price row already: a
    // second reading would repeat its messages (and, after a tax refusal,
    // report the cleared code as a product without price).
    if (!m_precoDaBusca)
        CarregaPrecoItem();
    // Asks what to do when the product and packaging are already in the order.
    VerificaItemExistente();
}

void EntradaItemPV::DBGrid2DblClick()
{
    TQuery &q = Pedido.Itens;
    // Only in edit and with an item under the cursor.
    if (!Pedido.Editando() || !q.Active() || q.IsEmpty())
        return;
    // Product, packaging and sequence come from the grid row; the current price is then read, and
    // VerificaItemExistente finds the same row again by these keys.
    Entrada.ProCod = q.FieldByName(QStringLiteral("pviprocod"))->AsString();
    Entrada.UVECod = q.FieldByName(QStringLiteral("pviuvecod"))->AsString();
    Entrada.PviSeq = q.FieldByName(QStringLiteral("pviseq"))->AsString();
    CarregaPrecoItem();
    VerificaItemExistente();
}

bool EntradaItemPV::LocalizaItem()
{
    TQuery &q = Pedido.Itens;
    // Locate moves the item query's cursor; VerificaItemExistente, SequenciaDoItem and GravaItem
    // read or edit the row it lands on.
    if (!q.Active())
        return false;
    const int produto = inteiro(Entrada.ProCod);
    const int embalagem = inteiro(Entrada.UVECod);
    // When a product and packaging may repeat, the sequence tells the rows apart. An empty PviSeq
    // reads as 0, which no written row has, since sequences start at 1, so the line is treated as
    // new.
    if (Pedido.Config.PermiteUVERepetida)
        return q.Locate(QStringLiteral("pviprocod;pviuvecod;pviseq"),
                        QVariantList{produto, embalagem, inteiro(Entrada.PviSeq)});
    return q.Locate(QStringLiteral("pviprocod;pviuvecod"), QVariantList{produto, embalagem});
}

void EntradaItemPV::VerificaItemExistente()
{
    // Nothing to ask when no product is given or it is not in the order yet.
    if (Entrada.ProCod.trimmed().isEmpty() || !LocalizaItem())
        return;
    TQuery &q = Pedido.Itens;
    const auto campo = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)); };
    // The user's answer comes back as text; any answer other than "mrAlterar" ends the entry
    // through saiEntrada below, including "mrExcluir".
    const QString resposta = RegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // The prices stored in the item replace the ones just read.
        Entrada.ProDes = campo("prodes")->AsString().trimmed();
        Entrada.EmbDes = campo("pviuvedes")->AsString().trimmed();
        Entrada.Un = campo("pviuveun")->AsString().trimmed();
        Entrada.InfoAdicional = campo("pviinfadprod")->AsString();
        Entrada.UVECod = campo("pviuvecod")->AsString();
        Entrada.VlUnit = TextoFormatado(campo("vlunit")->AsDecimal(), "#,##0.00");
        Entrada.VlProduto = TextoFormatado(campo("pvivltab")->AsDecimal(), "#,##0.00");
        Entrada.VlVenda = TextoFormatado(campo("pvivlven")->AsDecimal(), "#,##0.00");
        Entrada.PercDescAplicado = TextoFormatado(campo("percdesc")->AsDecimal(), "#,##0.00");
        Entrada.PedCli = campo("pvipedcli")->AsString();
        Entrada.Qtde = TextoNumero(campo("pviqtde")->AsDecimal());
        Entrada.DescQtdeCod = campo("pvidescqtdecod")->AsString();
        Entrada.Promocao = campo("pvipromcod")->AsString();
        Pedido.Foco = CampoPedidoPV::VlVenda;
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        const int produto = campo("pviprocod")->AsInteger();
        const Decimal peso = pesoEmbalagemPV(produto, campo("pviuvecod")->AsInteger());
        // Both the total and the item's weight are rounded to 4 places half-even before
        // subtracting: quantity 3 of a 1.25 package takes 3.75.
        Pedido.PesoTotal = Pedido.PesoTotal.round(4, Rounding::HalfEven)
                           - (campo("pviqtde")->AsDecimal() * peso).round(4, Rounding::HalfEven);
        Pedido.MostraPesoTotal();
        // The item count is kept as text: it is parsed, lowered by one and formatted back as a
        // whole number.
        Pedido.Totais.QtdeItens = (TextoParaValor(Pedido.Totais.QtdeItens) - Decimal(1)).format(u"#0");
        // The item's requests go at once, before the order is written.
        TServicoAutorizacaoDesconto::ExcluiAutorizacoesProduto(Pedido.Codigo(), produto);
        // With cached updates the delete stays in the query until the order is saved; the totals
        // are recomputed from the rows left.
        q.Delete();
        m_totais.TotalizaItens();
        m_totais.AtualizaTotaisCabecalho();
    }
    saiEntrada();
}

// --- price, bands and taxes

void EntradaItemPV::CarregaPrecoItem()
{
    // Cleared so that a band applied to the previous product is not treated as active for this
    // one.
    DescontoQuantidade = false;
    const int produto = inteiro(Entrada.ProCod);
    const int embalagem = inteiro(Entrada.UVECod);
    const int livro = Pedido.Config.LivroPreco;
    const int cliente = Pedido.Inteiro("pvcliparcod");
    // The values follow the parameters in the order they appear in the statement: book, RCA,
    // customer, plan, tccod and product text for f_preco, then customer, company, book twice,
    // product and packaging.
    const auto q = AbreConsulta(QString::fromLatin1(kSQLPreco),
                                QVariantList{livro, Pedido.Inteiro("pvrcaparcod"), cliente, Pedido.Inteiro("pvplpgcod"),
                                             Pedido.Inteiro("pvtccod"), QString::number(produto), cliente,
                                             Pedido.Empresa(), livro, livro, produto, embalagem});
    // Preco is reset first, so with no price row existe stays false and vlven zero, which the next
    // check refuses.
    Preco = LinhaPrecoPV();
    if (!q->IsEmpty()) {
        const auto c = [&q](int i) { return q->Fields()[i]; };
        Preco.existe = true;
        Preco.vltab = c(0)->AsDecimal();
        Preco.percdesctab = c(1)->AsDecimal();
        Preco.vlven = c(2)->AsDecimal();
        Preco.percdesc = c(3)->AsDecimal();
        Preco.percaumtab = c(4)->AsDecimal();
        Preco.promcod = c(5)->AsInteger();
        Preco.mens = c(6)->AsString();
        Preco.estqtdedisp = c(7)->AsDecimal();
        Preco.uvedivunit = c(8)->AsDecimal();
        Preco.uvemult = c(9)->AsDecimal();
        Preco.custocompra = c(10)->AsDecimal();
        Preco.custoreal = c(11)->AsDecimal();
        Preco.temTribEst = c(12)->AsString().trimmed();
        Preco.temTribFed = c(13)->AsString().trimmed();
        Preco.temNcm = c(14)->AsString().trimmed();
        Preco.estqtdecont = c(15)->AsDecimal();
        Preco.indicest = c(16)->AsDecimal();
        Preco.indiceipi = c(17)->AsDecimal();
        Preco.proref = c(18)->AsString().trimmed();
        Preco.prodes = c(19)->AsString().trimmed();
        Preco.marcasdes = c(20)->AsString().trimmed();
        Preco.metrocubico = c(21)->AsDecimal();
    }
    // A zero or missing sale price stops here with the message, leaving the entry fields, bands
    // and taxes as they were.
    if (Preco.vlven.isZero()) {
        Mensagem(QStringLiteral("Produto sem valor de venda."), 8);
        return;
    }

    Entrada.EstoqueGerencial = TextoNumero(Preco.estqtdedisp);
    Entrada.EstoqueContabil = TextoNumero(Preco.estqtdecont);
    // The stored served quantity of this product in the order, shown as reserved stock. The stock
    // checks subtract it: 10 ordered with 4 served needs only 6 more.
    const Decimal atendida =
        ValorDecimal(RetornaValor(QStringLiteral("select pviqtdeate from pvi where pvipvcod=:0 and pviprocod=:1 and "
                                            "pvipvempparcod=:2 order by pviseq"),
                             QVariantList{Pedido.Codigo(), produto, Pedido.Empresa()}));
    Entrada.EstoqueReservado = TextoFormatado(atendida, "#0.000");
    // The product value shown is the sale price, not the list price, and the sale value starts
    // equal to it.
    Entrada.VlProduto = TextoFormatado(Preco.vlven, "#0.00");
    Entrada.VlVenda = Entrada.VlProduto;
    Entrada.PercDesc = TextoFormatado(Preco.percdesc, "#0.00");
    Entrada.PercAum = TextoFormatado(Preco.percaumtab, "#0.00");
    Entrada.Promocao = QString::number(Preco.promcod);
    Pedido.IndiceIPI = Preco.indiceipi;
    mostraValorUnitario();
    Entrada.PercDescAplicado = TextoFormatado(Decimal(), "#0.00");
    // Right after the copy above both values are equal, so the applied discount is 0.00: 50.00 and
    // 50.00 give (50 - 50) × 100 / 50.
    const Decimal referencia = TextoParaValor(Entrada.VlProduto);
    if (referencia > Decimal())
        Entrada.PercDescAplicado =
            TextoFormatado((referencia - TextoParaValor(Entrada.VlVenda)) * Decimal(100) / referencia, "#0.00");
    // An empty quantity becomes 1; a typed one is kept.
    if (Entrada.Qtde.trimmed().isEmpty())
        Entrada.Qtde = QStringLiteral("1");

    // Tax readiness, in this order; the code is cleared so that the user
    // must choose again.
    QString recusa;
    // The first missing tax setting wins: state tax, then federal, then NCM. The state message
    // shows the customer's state and the product's NCM.
    if (Preco.temTribEst == QLatin1String("N")) {
        const QString uf = RetornaValor(QStringLiteral("select munufsigla from par join mun on parmuncod=muncod where "
                                                       "parcod = :0"),
                                        cliente)
                               .toString()
                               .trimmed();
        const QString ncm =
            RetornaValor(QStringLiteral("select proncm from pro where procod = :0"), produto).toString().trimmed();
        recusa = QStringLiteral("Produto sem Tributação ICMS.\r\nEstado :") + uf + QStringLiteral("\r\n")
                 + QStringLiteral("NCM:    ") + ncm;
    } else if (Preco.temTribFed == QLatin1String("N")) {
        recusa = QStringLiteral("Produto sem Tributação Federal.");
    } else if (Preco.temNcm == QLatin1String("N")) {
        recusa = QStringLiteral("Produto sem NCM.");
    }
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        Entrada.ProCod.clear();
        return;
    }

    // The bands are read, applied to the quantity, and the taxes computed from the price that
    // results, in that order.
    Pedido.Foco = CampoPedidoPV::InfoAdicional;
    leFaixas();
    AplicaDescontoQuantidade();
    CalculaImpostosItem();
}

void EntradaItemPV::leFaixas()
{
    // :0 to :7 take product, packaging, company, locality, plan, market area, book and average
    // term, in that order.
    const auto q = AbreConsulta(QString::fromLatin1(kSQLFaixas),
                                QVariantList{inteiro(Entrada.ProCod), inteiro(Entrada.UVECod), Pedido.Empresa(),
                                             Pedido.Config.LocalidadeCliente, Pedido.Inteiro("pvplpgcod"),
                                             Pedido.Config.PracaCliente, Pedido.Config.LivroPreco,
                                             Pedido.Config.PrazoMedio.toVariant()});
    Faixas.clear();
    for (; !q->Eof(); q->Next())
        Faixas.append({q->Fields()[0]->AsInteger(), q->Fields()[1]->AsDecimal(), q->Fields()[2]->AsDecimal(),
                       q->Fields()[3]->AsDecimal(), q->Fields()[4]->AsDecimal()});
    // Set even when no band was found, so bbDescQtdeClick can say that none exist.
    DescQtdeAberto = true;
}

// Both ends are inclusive; the first matching band wins. With bands 1–10 and 10–20, quantity 10
// falls in the first.
const FaixaDescontoPV *EntradaItemPV::faixa(const Decimal &quantidade) const
{
    // The query's order puts the lower band first where two overlap.
    for (const FaixaDescontoPV &f : Faixas)
        if (f.de <= quantidade && f.ate >= quantidade)
            return &f;
    return nullptr;
}

void EntradaItemPV::AplicaDescontoQuantidade()
{
    // Silent when a typed value is not a number; ValidaItem reports that later.
    if (!DigitadosLegiveis())
        return;
    // The whole part of the quantity chooses the band.
    const FaixaDescontoPV *f = faixa(TextoParaValor(Entrada.Qtde).truncate(0));
    // With no band, a price that came from a band goes back to the product value with the
    // out-of-band percentage; a price typed by the user is left alone.
    if (!f) {
        if (DescontoQuantidade) {
            Entrada.PercDescAplicado = PercentualForaDasFaixas();
            Entrada.VlVenda = Entrada.VlProduto;
        }
        DescontoQuantidade = false;
        Entrada.DescQtdeCod.clear();
        return;
    }
    const Decimal referencia = TextoParaValor(Entrada.VlProduto);
    // A band with a fixed value sets the price and derives the percentage: product 50.00 and band
    // value 45.00 give 10.00%.
    if (f->valor > Decimal()) {
        Entrada.VlVenda = TextoFormatado(f->valor, "#,##0.00");
        Entrada.DescQtdeCod = QString::number(f->dqcod);
        if (referencia > Decimal())
            Entrada.PercDescAplicado = TextoFormatado((referencia - f->valor) * Decimal(100) / referencia, "#0.00");
    } else {
        // A rate band sets the percentage and derives the price: product 50.00 and rate 8 give
        // 46.00.
        Entrada.PercDescAplicado = TextoFormatado(f->taxa, "#,##0.00");
        Entrada.VlVenda = TextoFormatado(referencia - f->taxa * referencia / Decimal(100), "#,##0.00");
        Entrada.DescQtdeCod = QString::number(f->dqcod);
    }
    DescontoQuantidade = true;
}

void EntradaItemPV::CalculaImpostosItem()
{
    // Silent while a typed value is not a number.
    if (!DigitadosLegiveis())
        return;
    const Decimal quantidade = TextoParaValor(Entrada.Qtde);
    const Decimal venda = TextoParaValor(Entrada.VlVenda);
    TPoliticaPVI p;
    p.ValorVenda = venda;
    p.ValorTabela = TextoParaValor(Entrada.VlProduto);
    p.DivisorUnidade = Preco.uvedivunit;
    p.Quantidade = quantidade;
    // The tax rule gets the line total and the quantity, each rounded to 4 places.
    p.ValorST = RetornaST(Pedido.Empresa(), Pedido.Config.LivroPreco, inteiro(Entrada.ProCod),
                          (venda * quantidade).round(4), quantidade.round(4))
                    .valor;
    // IPI is quantity × price × the product's index, rounded to 2 places half-even: 3 × 10.00 ×
    // 0.05 gives 1.50.
    p.ValorIPI = (quantidade * venda * Pedido.IndiceIPI).round(2, Rounding::HalfEven);
    // The entry shows unit taxes with 2 places and finals with 4; the grid shows unit taxes with
    // 4.
    Entrada.PviVlST = TextoFormatado(p.ValorSTUnitario(), "#,##0.00");
    Entrada.PviVlIPI = TextoFormatado(p.ValorIPIUnitario(), "#,##0.00");
    Entrada.PviVlFinal = TextoFormatado(p.ValorFinal(), "#,##0.0000");
    Entrada.PviVlFinalUnit = TextoFormatado(p.ValorFinalUnitario(), "#,##0.0000");
}

void EntradaItemPV::mostraValorUnitario()
{
    const Decimal venda = TextoParaValor(Entrada.VlVenda);
    // The sale price divided by the packaging's divisor when it is positive: 12.00 over 6 gives
    // 2.00; a zero divisor shows the price itself.
    Entrada.VlUnit = TextoFormatado(Preco.uvedivunit > Decimal() ? venda / Preco.uvedivunit : venda, "#0.00");
}

void EntradaItemPV::EditVlVendaExit(bool valorAlterado)
{
    if (!DigitadosLegiveis())
        return;
    const Decimal referencia = TextoParaValor(Entrada.VlProduto);
    // The percentage is recomputed only when the value was changed, so leaving the edit untouched
    // keeps a typed percentage.
    if (valorAlterado && referencia > Decimal())
        Entrada.PercDescAplicado =
            TextoFormatado((referencia - TextoParaValor(Entrada.VlVenda)) * Decimal(100) / referencia, "#0.00");
    mostraValorUnitario();
    CalculaImpostosItem();
}

void EntradaItemPV::EditPercDescAplicadoKeyUp(bool percentualAlterado)
{
    if (!DigitadosLegiveis())
        return;
    // The price follows a changed percentage: 10% off 50.00 gives 45.00.
    if (percentualAlterado)
        Entrada.VlVenda =
            TextoFormatado((Decimal(1) - aplicado() / Decimal(100)) * TextoParaValor(Entrada.VlProduto), "#0.00");
    mostraValorUnitario();
}

void EntradaItemPV::EditQtdeKeyUp(bool virgula)
{
    if (!DigitadosLegiveis())
        return;
    // While the quantity is typed with a decimal separator, the band is not chosen again; taxes
    // are still recomputed.
    if (!virgula)
        AplicaDescontoQuantidade();
    CalculaImpostosItem();
}

void EntradaItemPV::bbOrigemPrecoClick()
{
    // Header fields are checked in this order, each by being positive; a missing one throws before
    // the product is checked.
    const struct {
        const char *campo, *mensagem;
    } cabecalho[] = {{"pvrcaparcod", "Selecione o RCA."},
                     {"pvcliparcod", "Selecione o Cliente."},
                     {"pvplpgcod", "Selecione o plano de pagamento."}};
    for (const auto &c : cabecalho)
        if (Pedido.Inteiro(c.campo) <= 0)
            throw Exception(QString::fromUtf8(c.mensagem));
    if (Entrada.ProCod.trimmed().isEmpty())
        throw ErroCampoPV(QStringLiteral("Selecione o Produto."), CampoPedidoPV::ProCod);
    // The packaging's error also puts the focus on the product edit.
    if (Entrada.UVECod.trimmed().isEmpty())
        throw ErroCampoPV(QStringLiteral("Selecione a Embalagem."), CampoPedidoPV::ProCod);
    // Shows the message that came with the price row.
    Mensagem(Preco.mens, 8);
}

QString EntradaItemPV::TextoFaixas() const
{
    // One line per band with its range and rate; a band with a fixed value shows its rate, not its
    // value.
    QString texto;
    for (const FaixaDescontoPV &f : Faixas)
        texto += QStringLiteral("\r\n") + QStringLiteral(" de ") + TextoNumero(f.de) + QStringLiteral(" à ")
                 + TextoNumero(f.ate) + QStringLiteral(" quantidades => ") + TextoFormatado(f.taxa, "#,##0.00")
                 + QStringLiteral("% de desconto ");
    return texto;
}

void EntradaItemPV::bbDescQtdeClick()
{
    // Only after the bands were read for a product.
    if (!DescQtdeAberto)
        return;
    Mensagem(Faixas.isEmpty() ? QStringLiteral("Nenhum desconto por quantidade encontrado para esse produto.")
                              : TextoFaixas(),
             8);
}

// --- validation and writing

Decimal EntradaItemPV::aplicado() const
{
    // The typed discount percentage; a negative value is an increase.
    return TextoParaValor(Entrada.PercDescAplicado);
}

bool EntradaItemPV::AplicaItem()
{
    // Only in edit; returns true only when the line was written.
    if (!Pedido.Editando())
        return false;
    // Optional so the handlers know whether a snapshot was taken: a refusal in ValidaItem comes
    // before it, with nothing to put back.
    std::optional<TelaDigitada> digitada;
    try {
        ValidaItem();
        // A line whose write does not go through leaves the order, its
        // lines, the totals and the entry row as the user left them, the
        // order still in edit.
        digitada.emplace(nullptr, std::initializer_list<TDataSet *>{&Pedido.Pedido, &Pedido.Itens});
        // Totals, weight and IPI index are kept before the save changes them.
        digitada->Guarda(Pedido.Totais);
        digitada->Guarda(Pedido.PesoTotal);
        digitada->Guarda(Pedido.IndiceIPI);
        // The stock the row showed was read when the product was chosen:
        // its rules are asked again in the transaction that writes the
        // line, under the stock rows' locks, and only then is it written.
        Pedido.GravaPedidoEItens(inteiro(Entrada.ProCod), [this] { ConfereEstoqueNaGravacao(); },
                                 [this, &digitada] {
                                     // The entry row as it stands once the
                                     // stock was read again under its locks.
                                     digitada->Guarda(Entrada);
                                     digitada->Guarda(Preco);
                                     digitada->Guarda(Faixas);
                                     digitada->Guarda(DescQtdeAberto);
                                     digitada->Guarda(DescontoQuantidade);
                                     GravaItem();
                                     m_totais.TotalizaItens();
                                     m_totais.AtualizaTotaisCabecalho();
                                 });
        // The snapshot is marked as written once the save returned, so it is not put back.
        digitada->Gravada();
        Pedido.Foco = CampoPedidoPV::ProCod;
        return true;
    } catch (const EAbort &) {
        // The silent abort shows nothing.
    } catch (const ErroCampoPV &e) {
        // A refused field puts back the kept state, focuses that field and shows the message.
        if (digitada)
            digitada->Restaura();
        Pedido.Foco = e.Campo();
        Mensagem(e.message(), 4);
    } catch (const EPedidoIndisponivel &e) {
        // The screen shows the order as stored now.
        if (digitada)
            digitada->Dispensa();
        Mensagem(e.message(), 4);
    } catch (const BaseException &e) {
        // Any other error puts back the kept state and shows its message.
        if (digitada)
            digitada->Restaura();
        Mensagem(e.message(), 4);
    }
    return false;
}

bool EntradaItemPV::DigitadosLegiveis() const
{
    // Used by the live recalculations to skip silently; ConfereDigitados throws for the same test.
    return TextoNumerico(Entrada.Qtde) && TextoNumerico(Entrada.VlVenda) && TextoNumerico(Entrada.PercDescAplicado);
}

void EntradaItemPV::ConfereDigitados() const
{
    // Checked in the order quantity, sale value, applied percentage; the first that is not a
    // number focuses its edit.
    const struct {
        const QString &texto;
        const char *campo;
        CampoPedidoPV foco;
    } digitados[] = {{Entrada.Qtde, "Quantidade", CampoPedidoPV::Qtde},
                     {Entrada.VlVenda, "Vl.Venda", CampoPedidoPV::VlVenda},
                     {Entrada.PercDescAplicado, "%Desc.Apl", CampoPedidoPV::PercDescAplicado}};
    for (const auto &d : digitados)
        if (!TextoNumerico(d.texto))
            throw ErroCampoPV(ValorInvalidoCampo(QString::fromUtf8(d.campo)), d.foco);
}

bool EntradaItemPV::ValidaItem()
{
    // Both are cleared so a request or earlier discount left by a previous line is never used for
    // this one.
    m_requisicao = 0;
    m_descontoAnterior = Decimal();
    ConfereDigitados();
    if (inteiro(Entrada.ProCod) <= 0)
        throw ErroCampoPV(QStringLiteral("Informe o produto."), CampoPedidoPV::ProCod);
    // The packaging's edit is hidden: the product's takes the focus.
    if (inteiro(Entrada.UVECod) <= 0)
        throw ErroCampoPV(QStringLiteral("Informe a embalagem de venda."), CampoPedidoPV::ProCod);
    // A zero or negative price is refused before any database check.
    if (TextoParaValor(Entrada.VlVenda) <= Decimal())
        throw ErroCampoPV(QStringLiteral("Este produto está sem valor."), CampoPedidoPV::VlVenda);

    // Run before the checks: the flexible-balance check needs the earlier discount and a request
    // needs the sequence.
    SequenciaDoItem();
    if (Entrada.PercDescAplicado.trimmed().isEmpty())
        Entrada.PercDescAplicado = QStringLiteral("0");
    // The quantity is read before the checks that use it.
    m_quantidade = TextoParaValor(Entrada.Qtde);

    const ConfiguracaoPV &cfg = Pedido.Config;
    // The checks run in this order; each throws to stop the line.
    VerificaSaldoFlexivel();
    VerificaEstoqueOperacao();
    VerificaQuantidade();
    // The increase check is skipped when the maximum discount is allowed.
    if (!cfg.PermiteDescontoPVMax)
        VerificaAumento();
    // A band code sends the check to the band's rate; otherwise only a percentage above the
    // allowed one, with the maximum not allowed, goes to the maximum check.
    if (inteiro(Entrada.DescQtdeCod) > 0)
        VerificaDescontoQuantidade();
    else if (aplicado() > TextoParaValor(Entrada.PercDesc) && !cfg.PermiteDescontoPVMax)
        VerificaDescontoMaximo();
    return true;
}

void EntradaItemPV::SequenciaDoItem()
{
    m_descontoAnterior = Decimal();
    // An item already in the order keeps its sequence, and its stored discount is kept so the
    // flexible check does not count it twice: (50.00 - 45.00) × 4 gives 20.00.
    if (LocalizaItem()) {
        TQuery &q = Pedido.Itens;
        m_sequencia = q.FieldByName(QStringLiteral("pviseq"))->AsInteger();
        m_descontoAnterior =
            (q.FieldByName(QStringLiteral("pvivltab"))->AsDecimal() - q.FieldByName(QStringLiteral("pvivlven"))->AsDecimal())
            * q.FieldByName(QStringLiteral("pviqtde"))->AsDecimal();
    } else {
        // A new line takes the next sequence after the highest found.
        m_sequencia = ProximaSequenciaItem() + 1;
    }
}

void EntradaItemPV::VerificaSaldoFlexivel()
{
    const ConfiguracaoPV &cfg = Pedido.Config;
    // Only lines with no band and no promotion, for a customer and RCA that both use flex, with a
    // positive discount.
    if (inteiro(Entrada.DescQtdeCod) <= 0 && inteiro(Entrada.Promocao) <= 0 && cfg.ClienteCalculaFlex
        && cfg.RCAUsaFlex && aplicado() > Decimal()) {
        const QString calcula = RetornaValor(QStringLiteral("select coalesce(estcalcdebcred,'S') from est where "
                                                            "estprocod= :0 and estempparcod = :1"),
                                             QVariantList{inteiro(Entrada.ProCod), Pedido.Empresa()})
                                    .toString()
                                    .trimmed();
        // A missing flag counts as 'S' here through the coalesce.
        if (calcula == QLatin1String("S")) {
            const Decimal desconto = (TextoParaValor(Entrada.VlProduto) - TextoParaValor(Entrada.VlVenda)) * m_quantidade;
            // An item being changed has its earlier discount in pvvldesc already.
            const Decimal total = Pedido.Valor("pvvldesc") - m_descontoAnterior + desconto;
            // Example: pvvldesc 30.00, earlier 20.00, new 25.00 give 35.00, which is refused
            // against a balance of 30.00.
            if (total > Decimal() && total > cfg.SaldoFlex)
                throw ErroCampoPV(QStringLiteral("Saldo flexível insuficiente para incluir o item."),
                                  CampoPedidoPV::PercDescAplicado);
        }
    }
}

void EntradaItemPV::ConfereEstoqueNaGravacao()
{
    const int produto = inteiro(Entrada.ProCod), embalagem = inteiro(Entrada.UVECod);
    // Reads the row's stock under the save's locks; the free quantity is converted into packages
    // of this packaging before it is shown.
    const PedidoPV::EstoqueLinha e = Pedido.LeEstoqueLinha(produto, embalagem, m_sequencia);
    // The row's stock as it is now, in the packages the save would serve of
    // it: a refusal leaves it shown.
    Entrada.EstoqueGerencial =
        TextoNumero(PacotesDaEmbalagem(Pedido.Empresa(), produto, embalagem, e.livre, e.multiplicador));
    Entrada.EstoqueContabil = TextoNumero(e.contabil);
    Entrada.EstoqueReservado = TextoFormatado(e.guardada, "#0.000");
    // Checks run against the values just shown, not those read when the product was chosen.
    VerificaEstoqueLinha();
}

void EntradaItemPV::VerificaEstoqueLinha()
{
    // Operation rules first, then availability.
    VerificaEstoqueOperacao();
    VerificaEstoqueDisponivel();
}

void EntradaItemPV::VerificaEstoqueOperacao()
{
    // Orders with status 'AP' skip the stock rules.
    if (Pedido.Texto("pvsta") == QLatin1String("AP"))
        return;
    // The reserved quantity is already served: 10 ordered with 4 reserved must find 6 in stock.
    const Decimal necessaria = m_quantidade - TextoParaValor(Entrada.EstoqueReservado);
    const ConfiguracaoPV &cfg = Pedido.Config;
    const auto loja1 = [&] {
        if (cfg.TravaProdutoSemEstoque && necessaria > TextoParaValor(Entrada.EstoqueGerencial))
            throw Exception(QStringLiteral("Estoque Loja I insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA)."));
    };
    const auto loja2 = [&] {
        if (cfg.TravaProdutoSemEstoqueCont && TextoParaValor(Entrada.EstoqueContabil) < necessaria)
            throw Exception(QStringLiteral("Estoque Loja II insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA)."));
    };
    // Type "C" checks only the accounting stock, "G" only the managerial one, "GC" both; any other
    // type checks neither.
    const QString tipo = cfg.TipoEstoque.trimmed();
    if (tipo == QLatin1String("C")) {
        loja2();
    } else if (tipo == QLatin1String("G")) {
        loja1();
    } else if (tipo == QLatin1String("GC")) {
        loja1();
        loja2();
    }
}

void EntradaItemPV::VerificaQuantidade()
{
    // An empty quantity becomes "0", which the positive check below refuses.
    if (Entrada.Qtde.trimmed().isEmpty())
        Entrada.Qtde = QStringLiteral("0");
    m_quantidade = TextoParaValor(Entrada.Qtde);
    m_fracionada = RetornaValor(QStringLiteral("select uvepermitirvendafracionada from uve where uveprocod = :0 and "
                                               "uvecod =:1"),
                                QVariantList{inteiro(Entrada.ProCod), inteiro(Entrada.UVECod)})
                       .toString()
                       .trimmed()
                   == QLatin1String("S");
    // The test is on the typed text: "2.0" or "2,0" is refused for a packaging that does not sell
    // fractions.
    if (!m_fracionada && (Entrada.Qtde.contains(QLatin1Char(',')) || Entrada.Qtde.contains(QLatin1Char('.'))))
        throw ErroCampoPV(
            QStringLiteral("O sistema está configurado para utilizar somente quantidades inteiras nas vendas.\r\n"
                           "Não é permitido inserir valores fracionados!\r\n"
                           "Se você deseja trabalhar com quantidades fracionadas vá no cadastro de produtos e altere "
                           "a opção: \r\n\"Vende quantidade fracionada.\" "),
            CampoPedidoPV::Qtde);
    if (m_quantidade <= Decimal())
        throw ErroCampoPV(QStringLiteral("A quantidade deve ser maior que zero!"), CampoPedidoPV::Qtde);
    // Availability is checked here too, with the quantity just read.
    VerificaEstoqueDisponivel();
}

void EntradaItemPV::VerificaEstoqueDisponivel()
{
    // Skipped when cuts are used or the order has status 'AP'.
    if (!Pedido.Config.UsaCortes && Pedido.Texto("pvsta") != QLatin1String("AP")) {
        const Decimal estoque = TextoParaValor(Entrada.EstoqueGerencial);
        if (estoque <= Decimal())
            throw ErroCampoPV(QStringLiteral("Este produto precisa ter estoque!"), CampoPedidoPV::Qtde);
        // The whole quantity is compared with the managerial stock, without subtracting the
        // reserved quantity as VerificaEstoqueOperacao does.
        if (estoque < m_quantidade)
            throw ErroCampoPV(QStringLiteral("Estoque insuficiente!"), CampoPedidoPV::Qtde);
    }
}

void EntradaItemPV::VerificaAumento()
{
    const Decimal p = aplicado();
    // A negative percentage is an increase; its size above the allowed increase is refused: -6
    // against 5 fails.
    if (p < Decimal() && p.abs() > TextoParaValor(Entrada.PercAum))
        throw ErroCampoPV(QStringLiteral("Aumento não permitido.\r\n") + TextoLimitesDesconto(),
                          CampoPedidoPV::PercDescAplicado);
}

QString EntradaItemPV::TextoLimitesDesconto() const
{
    const Decimal p = aplicado();
    const Decimal referencia = TextoParaValor(Entrada.VlProduto);
    const QString fim = QStringLiteral("\r\n");
    const QString precos = QStringLiteral("Vl.Produto : ") + TextoFormatado(referencia, "#,##0.00") + fim
                           + QStringLiteral("Vl.Venda : ") + TextoFormatado(TextoParaValor(Entrada.VlVenda), "#,##0.00") + fim;
    // For a discount the minimum is the product value less the allowed percentage: 50.00 with 10
    // gives 45.00.
    if (p >= Decimal()) {
        const Decimal permitido = TextoParaValor(Entrada.PercDesc);
        return fim + QStringLiteral("%Desc.Permitido: ") + TextoFormatado(permitido, "#,##0.00") + fim
               + QStringLiteral("%Desc.Aplicado : ") + TextoFormatado(p, "#,##0.00") + fim + precos
               + QStringLiteral("Vl.Mín : ")
               + TextoFormatado(referencia * (Decimal(1) - permitido / Decimal(100)), "#,##0.00");
    }
    // For an increase the maximum is the product value plus the allowed percentage: 50.00 with 5
    // gives 52.50.
    const Decimal aumento = TextoParaValor(Entrada.PercAum);
    return fim + QStringLiteral("%Aum.Permitido: ") + TextoFormatado(aumento, "#,##0.00") + fim
           + QStringLiteral("%Aum.Aplicado : ") + TextoFormatado(p.abs(), "#,##0.00") + fim + precos
           + QStringLiteral("Vl.Máx : ") + TextoFormatado(referencia * (aumento / Decimal(100) + Decimal(1)), "#,##0.00");
}

void EntradaItemPV::VerificaDescontoQuantidade()
{
    // The band the entry row chose for the quantity (its whole part), so
    // that a quantity between two bands finds the one it was priced by.
    const FaixaDescontoPV *f = faixa(m_quantidade.truncate(0));
    // The band code is set but no band covers the quantity.
    if (!f)
        throw Exception(QStringLiteral("Promoção Desconto por Quantidade informado, mas dados não foram encontrados."));
    // A fixed-value band has no rate to check; a rate band passes while the applied percentage
    // does not exceed its rate.
    if (f->valor > Decimal() || aplicado() <= f->taxa)
        return;
    // Above the rate, a request is sent when authorization is used; otherwise the line is refused.
    if (Pedido.Config.UsaAutorizacaoDesconto) {
        SolicitaAutorizacaoItem();
        return;
    }
    throw Exception(QStringLiteral("Promoção Desconto por Quantidade.\r\nDesconto informado maior que o desconto da "
                                   "promoção para essa quatidade.\r\nDesconto informado   : ")
                    + Entrada.PercDescAplicado + QStringLiteral("\r\n") + QStringLiteral("Quantidade informada : ")
                    + TextoNumero(m_quantidade) + QStringLiteral("\r\n") + QStringLiteral("Desc/Qtde : de ")
                    + TextoNumero(f->de) + QStringLiteral(" à ") + TextoNumero(f->ate) + QStringLiteral(" ")
                    + TextoNumero(f->taxa) + QStringLiteral("% de desconto."));
}

void EntradaItemPV::VerificaDescontoMaximo()
{
    // descpvcod here is the order header's request; with none, the user may ask for authorization
    // when the prompt's reply matches the value compared below.
    if (Pedido.Inteiro("descpvcod") <= 0) {
        if (Pedido.Config.UsaAutorizacaoDesconto
            && Mensagem(QStringLiteral("Não é possível inserir este item com o desconto informado.\r\nGostaria de "
                                       "solicitar uma autorização de desconto para esse produto?"),
                        16)
                   == 6) {
            SolicitaAutorizacaoItem();
            return;
        }
        throw Exception(QStringLiteral("Desconto não permitido.\r\n") + TextoLimitesDesconto());
    }
    // With a header request, the item's stored sale price for this product and packaging must
    // exist and be positive.
    const Decimal gravado = ValorDecimal(RetornaValor(
        QStringLiteral("select pvivlven from pvi where pvipvcod = :0       and pviprocod = :1       and pviuvecod = "
                       ":2 and pvipvempparcod = :3 order by pviseq"),
        QVariantList{Pedido.Codigo(), inteiro(Entrada.ProCod), inteiro(Entrada.UVECod), Pedido.Empresa()}));
    if (gravado <= Decimal())
        throw Exception(QStringLiteral("Não é permitido dar um desconto no item maior que o permtido se o pedido já "
                                       "possui requisição de desconto para o cabeçalho"));
    // The new price may not go below the stored one, so the discount cannot grow.
    if (TextoParaValor(Entrada.VlVenda) < gravado)
        throw Exception(QStringLiteral("Não é permitido dar um desconto maior que o existente para esse item se o "
                                       "pedido já possui requisição de desconto para o cabeçalho"));
}

void EntradaItemPV::SolicitaAutorizacaoItem()
{
    // The request uses the sequence from SequenciaDoItem and both allowed and applied percentages;
    // its code is written to the row by GravaItem.
    m_requisicao = TServicoAutorizacaoDesconto::RequisitaAutorizacaoItem(
        Pedido.Codigo(), inteiro(Entrada.ProCod), m_sequencia, TextoParaValor(Entrada.PercDesc), aplicado());
    Mensagem(QStringLiteral("Foi envidada uma solicitação para autorização de desconto.\r\nAguarde aprovação."), 8);
}

int EntradaItemPV::ProximaSequenciaItem() const
{
    // Highest stored sequence of the order; no rows give 0, so the first line gets 1.
    int maior = RetornaValor(QStringLiteral("select max(pviseq) from pvi where pvipvempparcod = :0 and pvipvcod =:1 "),
                             QVariantList{Pedido.Empresa(), Pedido.Codigo()})
                    .toInt();
    // Rows not written yet (a basket's) count too, so no two rows share a key.
    const TQuery &q = Pedido.Itens;
    // Example: stored maximum 3 and a basket row with 5 in memory give 5, so the new line gets 6.
    if (q.Active())
        if (const TField *seq = q.FindField(QStringLiteral("pviseq")))
            for (int linha = 1; linha <= q.RecordCount(); ++linha)
                maior = std::max(maior, q.ValueAt(linha, seq).toInt());
    return maior;
}

void EntradaItemPV::GravaItem()
{
    // Called inside the order's save, after the stock was checked under its locks.
    TQuery &q = Pedido.Itens;
    const auto campo = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)); };
    const int produto = inteiro(Entrada.ProCod);
    const int embalagem = inteiro(Entrada.UVECod);
    const Decimal peso = pesoEmbalagemPV(produto, embalagem);
    // Locate puts the cursor on the existing row, which the edit below changes.
    const bool existe = LocalizaItem();
    if (!existe) {
        // At the end, so the grid keeps the order of the sequence.
        q.Append();
        // The sequence is set only when the new row has none, so a value already on it is kept.
        if (campo("pviseq")->AsInteger() < 1)
            campo("pviseq")->SetAsInteger(m_sequencia);
        Pedido.Totais.QtdeItens = (TextoParaValor(Pedido.Totais.QtdeItens) + Decimal(1)).format(u"#0");
        // Marks the new row for the grid's colour when it exceeds managerial stock.
        if (TextoParaValor(Entrada.EstoqueGerencial) < m_quantidade)
            campo("ultrapassaEstoqueDisponivel")->SetAsString(QStringLiteral("S"));
        campo("pvipvempparcod")->SetAsInteger(Pedido.Empresa());
        campo("pvipvcod")->SetAsInteger(Pedido.Codigo());
        campo("pviprocod")->SetAsInteger(produto);
        campo("pviuvecod")->SetAsInteger(embalagem);
    } else {
        // An existing row's old weight and volume are taken off before it is edited; the new
        // values are added after.
        Pedido.PesoTotal -= campo("pviqtde")->AsDecimal() * peso;
        Pedido.Define("pvmetrocubico", (Pedido.Valor("pvmetrocubico") - campo("pvimetrocubico")->AsDecimal()).toVariant());
        q.Edit();
    }
    Pedido.PesoTotal += m_quantidade * peso;

    const Decimal venda = TextoParaValor(Entrada.VlVenda);
    const Decimal total = m_quantidade * venda;
    campo("pviuvedes")->SetAsString(Entrada.EmbDes);
    campo("pviuveun")->SetAsString(Entrada.Un);
    campo("pviinfadprod")->SetAsString(Entrada.InfoAdicional);
    campo("uvedivunit")->SetAsInteger(Preco.uvedivunit.toInt());
    campo("pviuvemult")->SetAsDecimal(Preco.uvemult);
    campo("proref")->SetAsString(Preco.proref);
    campo("prodes")->SetAsString(Preco.prodes);
    campo("marcasdes")->SetAsString(Preco.marcasdes);
    campo("pvimetrocubico")->SetAsDecimal(Preco.metrocubico * m_quantidade);
    campo("pvipedcli")->SetAsInteger(inteiro(Entrada.PedCli));
    // Ordered, served and loaded quantities all start as the quantity.
    for (const char *c : {"pviqtde", "pviqtdeate", "pviqtdeatecar"})
        campo(c)->SetAsDecimal(m_quantidade);
    campo("pvivltab")->SetAsDecimal(TextoParaValor(Entrada.VlProduto));
    campo("pvivlven")->SetAsDecimal(venda);
    campo("pvivltotal")->SetAsDecimal(total);
    // ST and IPI are computed as in CalculaImpostosItem, but on the whole line.
    campo("pvivlst")->SetAsDecimal(
        RetornaST(Pedido.Empresa(), Pedido.Config.LivroPreco, produto, total.round(4), m_quantidade.round(4)).valor);
    campo("pvivlipi")->SetAsDecimal((total * Pedido.IndiceIPI).round(2, Rounding::HalfEven));
    campo("pvicustocompra")->SetAsDecimal(Preco.custocompra);
    campo("pvicustoreal")->SetAsDecimal(Preco.custoreal);
    campo("pvidescqtdecod")->SetAsInteger(inteiro(Entrada.DescQtdeCod));
    campo("pvipromcod")->SetAsInteger(inteiro(Entrada.Promocao));
    // An earlier request of the item (unanswered or denied) gives way to
    // this application's, if any.
    const int anterior = campo("descpvcod")->AsInteger();
    if (anterior > 0)
        TServicoAutorizacaoDesconto::ExcluiAutorizacoes(anterior);
    campo("descpvcod")->SetAsInteger(m_requisicao);
    // The allowed discount percentage of the price row is stored with the item.
    campo("pvidescflex")->SetAsDecimal(TextoParaValor(Entrada.PercDesc));
    q.Post();
    // The volume is added from the posted row's field.
    Pedido.Define("pvmetrocubico", (Pedido.Valor("pvmetrocubico") + campo("pvimetrocubico")->AsDecimal()).toVariant());
    Pedido.MostraPesoTotal();
    // Ends the entry the same way a deletion does.
    saiEntrada();
}

void EntradaItemPV::LimpaEntrada()
{
    // Clears the entry row and everything read for the product, including the order's IPI index.
    Entrada.Limpa();
    Preco = LinhaPrecoPV();
    Faixas.clear();
    DescQtdeAberto = false;
    DescontoQuantidade = false;
    Pedido.IndiceIPI = Decimal();
}

void EntradaItemPV::saiEntrada()
{
    // The screen's handler runs when set; otherwise the entry is cleared here.
    if (Pedido.SaiEntrada)
        Pedido.SaiEntrada();
    else
        LimpaEntrada();
}

// --- ICestaPedido

TDataSet &EntradaItemPV::PedidoCesta()
{
    // The order's header dataset, for the basket code.
    return Pedido.Pedido;
}

TDataSet &EntradaItemPV::ItensCesta()
{
    // The order's item query, where basket lines are appended in memory.
    return Pedido.Itens;
}

Decimal EntradaItemPV::PesoTotal() const
{
    return Pedido.PesoTotal;
}

void EntradaItemPV::DefinePesoTotal(const Decimal &peso)
{
    // Sets the order's total weight; MostraPesoTotal shows it.
    Pedido.PesoTotal = peso;
}

int EntradaItemPV::CestaLancada() const
{
    // The basket last placed in the order.
    return Cesta;
}

void EntradaItemPV::DefineCestaLancada(int cesta)
{
    Cesta = cesta;
}

void EntradaItemPV::MostraPesoTotal()
{
    // Shows the order's total weight on screen.
    Pedido.MostraPesoTotal();
}

} // namespace kv
