/*
 * Keeps the item rows of an outgoing invoice in step with a text panel and the invoice header.
 * LocalizaProduto or BuscaProduto put a product and packaging into `Painel`, and ProdutoEscolhido
 * then offers an item already there for change or deletion before CarregaEmbalagem fills in the
 * packaging data. SaiQuantidade reads the tax rule row through LeRegraOutrasNFs and suggests
 * taxes. AdicionaItem runs ValidaItem, then ConfereTributacao, then gravaItem, which writes the
 * row and calls SomaItem to move the header totals, `QtdeItens` and `CustoTotal`. The constructor
 * hooks the item query's calculated-field and new-row events, so later steps rely on those fields
 * existing.
 */
#include "invoicing/issue/ItensOutrasNFs.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/RotinasPedido.h"

#include <QVariantList>

namespace itensoutrasnfs {

using kv::Decimal;

// The tax data of a product for an operation, the current company and the
// partner's state: the checks of adding an item read the first five
// columns, the suggestion the others. The company's price row for the
// partner's state must exist (an inner join); the tax group is the
// operation's own when it fixes one, else the product's rule, else the
// NCM's. Parameters: quantity, product, company, partner, operation.
const char *const kSqlRegra = R"(select pro.proncm, emp.empregtribcod, gt.gtcod, emp.empparcod, pe.pardes as empdes,
  case when o.opnfcfop = 'S' and trib.tribncm is not null
       then case when trib.tribuforig = trib.tribufdest then o.opnfcfopcode else o.opnfcfopcodi end
       else gt.gtcfopcod end as cfopcod,
  gt.gtcstcod as cst, gt.gtaliqicms as aliqicms, gt.gtpercredbc as percrbcicms,
  est.estvlpautaicms as pauta, est.estvlpautast as pautaret, gt.gtstaliqicms as aliqicmsret, gt.gtstiva as aliqiva,
  gt.gtcsosncod, gt.gtperccredicmssn as gtpcredsn,
  f_arredonda(cast(:0 as numeric) * est.estcustoreal * gt.gtperccredicmssn / 100, 4) as vcredicmssn,
  case when o.opnfipi = 'S' then o.opnfaliqipi else est.estaliqipi end as percipi,
  case when o.opnfipi = 'S' then o.opnfcstipi else est.estcstipicod end as ipi_cst,
  case when o.opnfpiscofins = 'S' then o.opnfpis else cstpiscofins_aliq_pis end as pisaliq,
  case when o.opnfpiscofins = 'S' then o.opnfpis_cst else est.estcstpiscofinscod end as piscst,
  case when o.opnfpiscofins = 'S' then o.opnfpis_aliqvalor else est.estvlpautapis end as pisvlpauta,
  case when o.opnfpiscofins = 'S' then o.opnfcofins else cstpiscofins_aliq_cofins end as cofinsaliq,
  case when o.opnfpiscofins = 'S' then o.opnfcofins_aliqvalor else est.estvlpautacofins end as cofinsvlpauta,
  ben.ben_cbenef, o.opnfsta, gt.gtclasstribcod, gt.gtibsaliqmun, gt.gtibspercredmun, gt.gtibsaliquf,
  gt.gtibspercreduf, gt.gtcbsaliq, gt.gtcbspercred
from opnf o
join pro on pro.procod = :1
join est on est.estprocod = pro.procod and est.estempparcod = :2
join emp on emp.empparcod = est.estempparcod
join par pe on pe.parcod = emp.empparcod
join mun me on me.muncod = pe.parmuncod
join par pp on pp.parcod = :3
join mun mp on mp.muncod = pp.parmuncod
join lp on lp.lpempparcod = emp.empparcod and lp.lpuf = mp.munufsigla
left join regtrib on regtrib.regtribcod = emp.empregtribcod
left join cstpiscofins on cstpiscofins_cod = est.estcstpiscofinscod and cstpiscofins_regtribcod = emp.empregtribcod
left join trib on trib.tribregtribcod = emp.empregtribcod and trib.tribuforig = me.munufsigla
  and trib.tribufdest = lp.lpuf and trib.tribncm = pro.proncm
left join tribpro on tribpro.tribproregtribcod = emp.empregtribcod and tribpro.tribprouforig = me.munufsigla
  and tribpro.tribproufdest = lp.lpuf and tribpro.tribproprocod = pro.procod
left join gt on gt.gtcod = case when o.opnfgt = 'S'
    then case when mp.munufsigla = me.munufsigla then o.opnfgtcode else o.opnfgtcodi end
    else coalesce(tribpro.tribprogtcod, trib.tribgtcod) end
left join beneficios ben on ben.ben_id = gt.gt_ben_id
where o.opnfcod = :4
limit 1)";

// Shown when the quantity text holds a comma while `QuantidadeFracionada` is false; it names the
// setting that allows fractions.
const char *const kMsgFracionada =
    "O sistema está configurado para utilizar somente quantidades inteiras.\r\nNão é permitido inserir valores "
    "fracionados!\r\nSe você deseja trabalhar com quantidades fracionadas vá em: \r\nParâmetros -> Parâmetros, na "
    "aba Pedidos de venda e marque a opção \"usar quantidade fracionada.\" ";

// The field helpers below look a column up by its Latin-1 name on every call; `dec` gives the
// column's Decimal value.
Decimal dec(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

QString texto(const TDataSet &ds, const char *campo)
{
    // Trimmed, so padded character columns compare and display without trailing blanks.
    return ds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

std::optional<int> opcional(const TDataSet &ds, const char *campo)
{
    // A null column gives nullopt rather than 0, so a left join that found no row can be told
    // apart from a stored code; ConfereTributacao refuses the regime and the group on exactly
    // that.
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    if (f->IsNull())
        return std::nullopt;
    return f->AsInteger();
}

// Setter overloads chosen by the value's type: Decimal through SetAsDecimal, text through
// SetAsString.
void define(TDataSet &ds, const char *campo, const Decimal &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetAsDecimal(valor);
}

void define(TDataSet &ds, const char *campo, const QString &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetAsString(valor);
}

// Has a name of its own, apart from the `define` overloads, so integer columns go through
// SetAsInteger.
void defineInteiro(TDataSet &ds, const char *campo, int valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetAsInteger(valor);
}

// A code typed in the panel: its number, none when it holds no whole number.
std::optional<int> codigo(const QString &texto)
{
    bool ok = false;
    // " 12 " gives 12, while "" or "12a" fail the ok flag and give none; "0" is a real value, not
    // none.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A quantity or multiplier as the panel shows it: "2", "2,5", "12".
QString quantidade(const Decimal &valor)
{
    // At most four decimal places, with trailing zeros dropped, so a whole multiplier shows
    // without decimals.
    return valor.format(u"0.####");
}

bool vazio(const QString &texto)
{
    // A text of spaces only counts as empty.
    return texto.trimmed().isEmpty();
}

} // namespace itensoutrasnfs

namespace kv {

// Runs kSqlRegra once and copies its single row, column by column, into a RegraOutrasNFs.
std::optional<RegraOutrasNFs> LeRegraOutrasNFs(int operacao, int produto, int empresa, int parceiro,
                                               const Decimal &quantidade)
{
    using namespace itensoutrasnfs;
    // The list order matches placeholders :0 to :4. The quantity goes in as text, and the
    // statement's cast turns it into numeric.
    const auto q = AbreConsulta(QString::fromUtf8(kSqlRegra),
                                QVariantList{quantidade.toString(), produto, empresa, parceiro, operacao});
    // No row gives none. SaiQuantidade then suggests nothing, and ConfereTributacao refuses the
    // item.
    if (q->IsEmpty())
        return std::nullopt;
    RegraOutrasNFs r;
    // An empty NCM after trimming is what ConfereTributacao refuses as "NCM não cadastrado".
    r.ncm = texto(*q, "proncm");
    // Both are optional: no regime on the company, or no tax group from the operation, product
    // rule or NCM rule, leaves them empty.
    r.regimeEmpresa = opcional(*q, "empregtribcod");
    r.grupo = opcional(*q, "gtcod");
    r.empresa = q->FieldByName(QStringLiteral("empparcod"))->AsInteger();
    r.nomeEmpresa = texto(*q, "empdes");
    r.cfop = q->FieldByName(QStringLiteral("cfopcod"))->AsInteger();
    r.cst = texto(*q, "cst");
    r.aliqICMS = dec(*q, "aliqicms");
    r.percReducaoBC = dec(*q, "percrbcicms");
    r.pauta = dec(*q, "pauta");
    r.pautaST = dec(*q, "pautaret");
    r.aliqST = dec(*q, "aliqicmsret");
    r.iva = dec(*q, "aliqiva");
    r.csosn = q->FieldByName(QStringLiteral("gtcsosncod"))->AsInteger();
    r.percCreditoSN = dec(*q, "gtpcredsn");
    // Computed in the statement as quantity × real cost × credit percent / 100, rounded to 4
    // places; for example 10 × 3.50 × 1.25 / 100 = 0.4375.
    r.creditoSN = dec(*q, "vcredicmssn");
    // The IPI and PIS/COFINS figures come from the operation when its flag is 'S'; otherwise they
    // come from the stock row or the CST table.
    r.aliqIPI = dec(*q, "percipi");
    r.cstIPI = texto(*q, "ipi_cst");
    r.aliqPIS = dec(*q, "pisaliq");
    r.cstPisCofins = texto(*q, "piscst");
    r.pautaPIS = dec(*q, "pisvlpauta");
    r.aliqCOFINS = dec(*q, "cofinsaliq");
    r.pautaCOFINS = dec(*q, "cofinsvlpauta");
    r.beneficio = texto(*q, "ben_cbenef");
    r.statusOperacao = texto(*q, "opnfsta");
    r.classTrib = texto(*q, "gtclasstribcod");
    r.aliqIBSMun = dec(*q, "gtibsaliqmun");
    r.redIBSMun = dec(*q, "gtibspercredmun");
    r.aliqIBSUF = dec(*q, "gtibsaliquf");
    r.redIBSUF = dec(*q, "gtibspercreduf");
    r.aliqCBS = dec(*q, "gtcbsaliq");
    r.redCBS = dec(*q, "gtcbspercred");
    return r;
}

// The query references are kept, not copied, so both queries must outlive this object.
ItensOutrasNFs::ItensOutrasNFs(TQuery &cabecalho, TQuery &itens) : Cabecalho(cabecalho), Itens(itens)
{
    using namespace itensoutrasnfs;
    // Defaults only; either std::function can be replaced after construction.
    Escolhe = &EscolheLinhaBusca;
    PerguntaExistente = &RegistroExistente;
    // Calculated fields are added only when the query lacks them, so building a second object over
    // the same query does not add them twice.
    for (const char *nome : {"prodes", "proref"})
        if (!Itens.FindField(QString::fromLatin1(nome)))
            Itens.AddField(QString::fromLatin1(nome), ftString, fkCalculated, 254);
    // `valorTotal` and `vlContabil` are filled by ItensCalcFields and read by SomaItem.
    for (const char *nome : {"valorTotal", "vlContabil"})
        if (!Itens.FindField(QString::fromLatin1(nome)))
            Itens.AddField(QString::fromLatin1(nome), ftFloat, fkCalculated);
    // The handlers capture `this`, so the object must live as long as the query can fire these
    // events.
    Itens.OnCalcFields = [this](TDataSet *ds) { ItensCalcFields(ds); };
    Itens.OnNewRecord = [this](TDataSet *ds) { ItensNewRecord(ds); };
}

int ItensOutrasNFs::Empresa() const
{
    using namespace itensoutrasnfs;
    return CodigoEmpresa;
}

int ItensOutrasNFs::Parceiro() const
{
    using namespace itensoutrasnfs;
    // Gives 0 while the header is closed; ValidaItem treats any value ≤ 0 as no partner.
    return Cabecalho.Active() ? Cabecalho.FieldByName(QStringLiteral("nfparcod"))->AsInteger() : 0;
}

int ItensOutrasNFs::CodigoOperacao() const
{
    using namespace itensoutrasnfs;
    // Also 0 on a closed header; ValidaItem then asks for the operation.
    return Cabecalho.Active() ? Cabecalho.FieldByName(QStringLiteral("nfopnfcod"))->AsInteger() : 0;
}

bool ItensOutrasNFs::Editando() const
{
    using namespace itensoutrasnfs;
    // SomaItem relies on this to call Edit on the header only when it is not already in insert or
    // edit.
    return Cabecalho.State() == dsInsert || Cabecalho.State() == dsEdit;
}

// --- product and packaging

bool ItensOutrasNFs::LocalizaProduto()
{
    using namespace itensoutrasnfs;
    PainelOutrasNFs &p = Painel;
    // A blank product code clears its description and packaging figures and reports nothing found.
    if (vazio(p.Produto)) {
        p.ProDes.clear();
        p.UveCod.clear();
        p.UveDes.clear();
        p.QtdeDisp.clear();
        p.UN.clear();
        p.Valor.clear();
        return false;
    }
    // A numeric packaging code already in the panel means the pair is known. Only the description
    // is refreshed for that product and packaging, and the packaging is kept.
    if (codigo(p.UveCod)) {
        p.ProDes = RetornaValor(QStringLiteral("select prodes from pro join marcas on marcascod=promarcascod join uve on "
                                               "uveprocod = procod where uvecod = :0 and procod = :1"),
                                QVariantList{*codigo(p.UveCod), codigo(p.Produto).value_or(0)})
                       .toString()
                       .trimmed();
        return true;
    }
    // Nothing of the packaging shown before stays with another product.
    for (QString *t : {&p.UveCod, &p.UveDes, &p.QtdeDisp, &p.UN, &p.Mult, &p.Valor})
        t->clear();
    // The search mode picks the column. "Ref." and "C.B." bind the trimmed text; the default binds
    // the product number, or 0 when the text is not a number.
    QString condicao;
    QVariant valor = p.Produto.trimmed();
    if (ModoBusca == QLatin1String("Ref.")) {
        condicao = QStringLiteral("proref = :1");
    } else if (ModoBusca == QLatin1String("C.B.")) {
        condicao = QStringLiteral("uvecodbar = :1");
    } else {
        condicao = QStringLiteral("procod = :1");
        valor = codigo(p.Produto).value_or(0);
    }
    // In bar-code mode this counts the product's packagings that share that bar code; otherwise it
    // counts all of the product's packagings. A count of 1 lets the packaging be taken without a
    // dialog.
    const QString contagem = ModoBusca == QLatin1String("C.B.")
                                 ? QStringLiteral("(select count(*) from uve x where x.uveprocod = procod and "
                                                  "x.uvecodbar = uve.uvecodbar)")
                                 : QStringLiteral("(select count(*) from uve x where x.uveprocod = procod)");
    // Takes the lowest packaging code among products stocked in the current company and not marked
    // out of line. Columns: 0 description, 1 packaging, 2 packaging description, 3 count, 4
    // product.
    const QVariantList achado =
        RetornaValor(QStringLiteral("select prodes, uvecod, uvedes, ") + contagem
                         + QStringLiteral(" as qtde, procod from pro join marcas on marcascod = promarcascod join uve "
                                          "on uveprocod = procod join est on estprocod = procod and estempparcod = :0 "
                                          "and coalesce(estforalinha, 'N') <> 'S' where ")
                         + condicao + QStringLiteral(" order by uvecod limit 1"),
                     QVariantList{Empresa(), valor})
            .toList();
    const int produto = achado.value(4).toInt();
    // No row gives product 0 here, and the search dialog then takes over.
    if (produto <= 0)
        return BuscaProduto();
    // The panel always ends with the product code, even when the product was found by reference or
    // bar code.
    p.Produto = QString::number(produto);
    p.ProDes = achado.value(0).toString().trimmed();
    if (achado.value(3).toInt() == 1) {
        p.UveCod = achado.value(1).toString();
        return true;
    }
    QStringList linha;
    // Several packagings: the dialog lists only this product's packagings for the company. Company
    // and product are written into the text as plain integers.
    const QString lista =
        QStringLiteral("select procod, uvecod, prodes, uvedes, uveun, uvemult, proref, uvecodbar from pro join uve on "
                       "uveprocod = procod join est on estprocod = procod and estempparcod = %1 and "
                       "coalesce(estforalinha, 'N') <> 'S' where procod = %2 and prodes like :0 order by uvecod")
            .arg(Empresa())
            .arg(produto);
    // On a cancel the product and description just set stay, and the packaging code stays empty.
    if (!Escolhe(lista, linha))
        return false;
    p.UveCod = linha.value(1);
    return true;
}

bool ItensOutrasNFs::BuscaProduto()
{
    using namespace itensoutrasnfs;
    // The whole panel is saved so a cancelled dialog restores every field, not only the ones this
    // method sets.
    const PainelOutrasNFs antes = Painel;
    QStringList linha;
    // Columns: 0 product, 1 packaging, 2 description; the available stock is truncated to a whole
    // number.
    const QString sql = QStringLiteral("select procod, uvecod, prodes, uvecodbar, uvedes, trunc(")
                        + ExpressaoEstoqueDisponivel()
                        + QStringLiteral(") as disponivel, proref, uveun, uvemult, estcustoreal, estqtde from pro join "
                                         "uve on uveprocod = procod join est on estprocod = procod and estempparcod = ")
                        + QString::number(Empresa()) + QStringLiteral(" where prodes like :0 order by prodes");
    if (!Escolhe(sql, linha)) {
        Painel = antes;
        return false;
    }
    // Only code, packaging and description are taken; CarregaEmbalagem fills the rest after
    // ProdutoEscolhido.
    Painel.Produto = linha.value(0);
    Painel.UveCod = linha.value(1);
    Painel.ProDes = linha.value(2);
    return true;
}

bool ItensOutrasNFs::localizaItem() const
{
    using namespace itensoutrasnfs;
    const auto produto = codigo(Painel.Produto), embalagem = codigo(Painel.UveCod);
    // Both codes must be numbers, and the item rows must be open and non-empty.
    if (!produto || !embalagem || !Itens.Active() || Itens.IsEmpty())
        return false;
    // Locate moves the items' cursor even though this method is const. gravaItem and
    // VerificaItemExistente depend on the cursor being left on the matching row.
    return const_cast<TQuery &>(Itens).Locate(QStringLiteral("nfiprocod;nfiuvecod"),
                                              QVariantList{*produto, *embalagem});
}

ItemExistenteOutrasNFs ItensOutrasNFs::VerificaItemExistente()
{
    using namespace itensoutrasnfs;
    if (!localizaItem())
        return ItemExistenteOutrasNFs::Nenhum;
    // Any answer other than "mrAlterar" or "mrExcluir" is treated as a cancel.
    const QString resposta = PerguntaExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // The row's values go back into the panel and the row stays where it is. A later gravaItem
        // finds the same product and packaging and edits this row instead of appending.
        PainelOutrasNFs &p = Painel;
        p.Produto = texto(Itens, "nfiprocod");
        p.ProDes = texto(Itens, "prodes");
        p.UveCod = texto(Itens, "nfiuvecod");
        p.UveDes = texto(Itens, "nfiuvedes");
        p.UN = texto(Itens, "nfiuveun");
        p.Valor = TextoPainel(dec(Itens, "nficustoreal"));
        p.Qtde = quantidade(dec(Itens, "nfiqtde"));
        p.InfAdc = Itens.FieldByName(QStringLiteral("nfiinfadprod"))->AsString();
        return ItemExistenteOutrasNFs::Alterar;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The totals are reduced before Delete, while the row's figures can still be read.
        SomaItem(-1);
        Itens.Delete();
        Painel.Limpa();
        return ItemExistenteOutrasNFs::Excluir;
    }
    Painel.Limpa();
    return ItemExistenteOutrasNFs::Cancelar;
}

void ItensOutrasNFs::ProdutoEscolhido()
{
    using namespace itensoutrasnfs;
    const ItemExistenteOutrasNFs existente = VerificaItemExistente();
    // A cancel or a deletion leaves the panel cleared, so no packaging is loaded.
    if (existente == ItemExistenteOutrasNFs::Nenhum || existente == ItemExistenteOutrasNFs::Alterar)
        CarregaEmbalagem();
}

void ItensOutrasNFs::CarregaEmbalagem()
{
    using namespace itensoutrasnfs;
    const auto produto = codigo(Painel.Produto), embalagem = codigo(Painel.UveCod);
    // Needs both codes as numbers; otherwise the panel is left untouched.
    if (!produto || !embalagem)
        return;
    // Columns: 0 packaging, 1 description, 2 available, 3 unit, 4 multiplier, 5 real cost, 6
    // available without pending, 7 pending quantity.
    const QVariantList e =
        RetornaValor(QStringLiteral("select uvecod, uvedes, trunc(") + ExpressaoEstoqueDisponivel()
                         + QStringLiteral("), uveun, uvemult, estcustoreal, trunc(")
                         + ExpressaoEstoqueDisponivelSemPendente()
                         + QStringLiteral("), estqtdepend from uve join est on estprocod = uveprocod where estprocod = "
                                          ":0 and uvecod =:1 and estempparcod =:2"),
                     QVariantList{*produto, *embalagem, Empresa()})
            .toList();
    PainelOutrasNFs &p = Painel;
    p.UveDes = e.value(1).toString().trimmed();
    p.UN = e.value(3).toString().trimmed();
    Decimal multiplicador, custo;
    Decimal::fromVariant(e.value(4), &multiplicador);
    p.Mult = quantidade(multiplicador);
    Decimal::fromVariant(e.value(5), &custo);
    p.Valor = TextoPainel(custo);
    // Reset so the previous item's quantity is not carried over.
    p.Qtde = QStringLiteral("0");
    const QString tipo = Operacao.tipoOperacao.trimmed().toUpper();
    // The operation type picks the stock shown: " rm " is trimmed and upper-cased to RM, which
    // uses column 7 (pending). AV uses column 6, and any other type uses column 2.
    const int coluna = tipo == QLatin1String("AV") ? 6 : tipo == QLatin1String("RM") ? 7 : 2;
    Decimal disponivel;
    Decimal::fromVariant(e.value(coluna), &disponivel);
    p.QtdeDisp = quantidade(disponivel);
}

// --- taxes and adding

void ItensOutrasNFs::SaiQuantidade()
{
    using namespace itensoutrasnfs;
    const auto produto = codigo(Painel.Produto);
    // Without a numeric product no rule is read, and the suggested taxes stay as they are.
    if (!produto)
        return;
    const auto regra =
        LeRegraOutrasNFs(CodigoOperacao(), *produto, Empresa(), Parceiro(), NumeroPainel(Painel.Qtde));
    if (regra)
        SugereImpostos(Painel, *regra);
}

void ItensOutrasNFs::ValidaItem() const
{
    using namespace itensoutrasnfs;
    const PainelOutrasNFs &p = Painel;
    // A figure that is no number is refused before anything else.
    for (const QString *t :
         {&p.Valor, &p.Qtde, &p.Mult, &p.AliqICMS, &p.PautaICMS, &p.BCICMS, &p.VLICMS, &p.AliqCredSN, &p.VlCredSN,
          &p.AliqFCP, &p.VlFCP, &p.AliqICMSST, &p.PautaICMSST, &p.BCST, &p.VLICMSST, &p.AliqFCPST, &p.VlFCPST,
          &p.AliqIPI, &p.PautaIPI, &p.VLIPI, &p.AliqIBSMun, &p.RedIBSMun, &p.BCIBSMun, &p.VlIBSMun, &p.AliqIBSUF,
          &p.RedIBSUF, &p.BCIBSUF, &p.VlIBSUF, &p.AliqCBS, &p.RedCBS, &p.BCCBS, &p.VlCBS})
        if (!TextoNumerico(*t))
            throw ERecusaItemOutrasNFs(QStringLiteral("Valor inválido: \"") + t->trimmed() + QStringLiteral("\"."),
                                       t == &p.Qtde ? CampoOutrasNFs::Qtde : CampoOutrasNFs::Nenhum);
    if (CodigoOperacao() <= 0)
        throw ERecusaItemOutrasNFs(QStringLiteral("Informe a operação da transferência."), CampoOutrasNFs::Nenhum);
    if (Parceiro() <= 0)
        throw ERecusaItemOutrasNFs(QStringLiteral("Informe a Empresa Destino."), CampoOutrasNFs::Parceiro);
    if (vazio(p.Qtde) || NumeroPainel(p.Qtde) <= Decimal())
        throw ERecusaItemOutrasNFs(QStringLiteral("A quantidade do item deve ser maior que zero!"),
                                   CampoOutrasNFs::Qtde);
    // A CST of IPI that reads as zero is refused like a blank one.
    if (vazio(p.CSTIPI) || NumeroPainel(p.CSTIPI) <= Decimal())
        throw ERecusaItemOutrasNFs(QStringLiteral("Informe o CST de IPI"), CampoOutrasNFs::Nenhum);
    // Fractions are detected by a comma in the text, so "2,0" is refused even though it is whole.
    if (!QuantidadeFracionada && p.Qtde.contains(QLatin1Char(',')))
        throw ERecusaItemOutrasNFs(QString::fromUtf8(kMsgFracionada), CampoOutrasNFs::Qtde);
    // The focus goes to the product because the multiplier comes with the packaging.
    if (NumeroPainel(p.Mult) <= Decimal())
        throw ERecusaItemOutrasNFs(QStringLiteral("O multiplicador do item deve ser maior que zero!"),
                                   CampoOutrasNFs::Produto);
    const QString status = Operacao.status.trimmed().toUpper();
    // Only statuses G and GC require an order, when the operation asks for one, and the stock
    // check. For example, quantity 5 against 3 available is refused.
    const bool gerencial = status == QLatin1String("G") || status == QLatin1String("GC");
    if (gerencial && Operacao.cped && Cabecalho.FieldByName(QStringLiteral("nfpccod"))->AsInteger() <= 0)
        throw ERecusaItemOutrasNFs(QStringLiteral("Informe o pedido deste item."), CampoOutrasNFs::Nenhum);
    if (gerencial && NumeroPainel(p.Qtde) > NumeroPainel(p.QtdeDisp))
        throw ERecusaItemOutrasNFs(QStringLiteral("A quantidade Disponível é menor que a quantidade informada!"),
                                   CampoOutrasNFs::Qtde);
}

RegraOutrasNFs ItensOutrasNFs::ConfereTributacao() const
{
    using namespace itensoutrasnfs;
    // A product code that is not a number is sent as 0.
    const auto regra = LeRegraOutrasNFs(CodigoOperacao(), codigo(Painel.Produto).value_or(0), Empresa(), Parceiro(),
                                        NumeroPainel(Painel.Qtde));
    if (!regra)
        throw ERecusaItemOutrasNFs(QStringLiteral("Não foi possível encontrar dados de tributação para esse produto!"),
                                   CampoOutrasNFs::Produto);
    // Checked in order: any row, then the NCM, the tax group and the company's regime.
    if (regra->ncm.isEmpty())
        throw ERecusaItemOutrasNFs(QStringLiteral("NCM não cadastrado para o produto!"), CampoOutrasNFs::Produto);
    if (!regra->grupo)
        throw ERecusaItemOutrasNFs(
            QStringLiteral("Tributação não cadastrada para esse produto.\r\n NCM: ") + regra->ncm + QStringLiteral("!"),
            CampoOutrasNFs::Produto);
    if (!regra->regimeEmpresa)
        throw ERecusaItemOutrasNFs(QStringLiteral("Regime de Tributação não cadastrado para empresa: \r\n")
                                       + QString::number(regra->empresa) + QStringLiteral(" - ")
                                       + regra->nomeEmpresa,
                                   CampoOutrasNFs::Produto);
    return *regra;
}

void ItensOutrasNFs::AdicionaItem()
{
    using namespace itensoutrasnfs;
    // Both steps throw before any row or total is touched, so a refusal changes nothing.
    ValidaItem();
    gravaItem(ConfereTributacao());
}

void ItensOutrasNFs::gravaItem(const RegraOutrasNFs &regra)
{
    using namespace itensoutrasnfs;
    const PainelOutrasNFs &p = Painel;
    // The server time is read once, so creation and change stamps are equal.
    const QDateTime agora = DataHoraServidor();
    // Replacing an item first takes its old share out of the totals. For example, an old value of
    // 100 replaced by 150 moves the header's product total by −100 and then +150.
    if (localizaItem()) {
        SomaItem(-1);
        Itens.Edit();
    } else {
        Itens.Append();
    }
    TDataSet &i = Itens;
    // Any failure while filling or posting cancels the row's pending change and rethrows;
    // SomaItem(1) runs only after a successful Post.
    try {
        defineInteiro(i, "nficadusuparcod", CodigoUsuario);
        defineInteiro(i, "nfialtusuparcod", CodigoUsuario);
        i.FieldByName(QStringLiteral("nficadhorario"))->SetAsDateTime(agora);
        i.FieldByName(QStringLiteral("nfialthorario"))->SetAsDateTime(agora);
        defineInteiro(i, "nfinfempparcod", Empresa());
        defineInteiro(i, "nfinfparcod", Parceiro());
        // The partner is written both as the invoice's partner and as the item's supplier.
        defineInteiro(i, "nfiforparcod", Parceiro());
        defineInteiro(i, "nfiprocod", codigo(p.Produto).value_or(0));
        defineInteiro(i, "nfiuvecod", codigo(p.UveCod).value_or(0));
        define(i, "nfiuvedes", p.UveDes);
        define(i, "nfiuveun", p.UN);
        const Decimal q = NumeroPainel(p.Qtde), v = NumeroPainel(p.Valor), m = NumeroPainel(p.Mult);
        define(i, "nfiuvemult", m);
        define(i, "nfiqtde", q);
        define(i, "nficustoreal", v);
        // The panel value is stored as both real cost and purchase cost.
        define(i, "nficustocompra", v);
        defineInteiro(i, "nficfopcod", codigo(p.CFOP).value_or(0));
        define(i, "nficstcod", p.CST.trimmed());
        TField *csosn = i.FieldByName(QStringLiteral("nficsosncod"));
        // A blank CSOSN is stored as null rather than 0.
        if (vazio(p.CSOSN))
            csosn->Clear();
        else
            csosn->SetAsInteger(codigo(p.CSOSN).value_or(0));
        // Maps each item column to its panel text. The FCP base reuses the ICMS base, and the FCP
        // ST base reuses the ST base.
        const struct {
            const char *coluna;
            const QString &valor;
        } valores[] = {
            {"nfialiqicms", p.AliqICMS},       {"nfivlpautaicms", p.PautaICMS},  {"nfibcicms", p.BCICMS},
            {"nfivlicms", p.VLICMS},           {"nfialiqcredsn", p.AliqCredSN},  {"nfivlcredicmssn", p.VlCredSN},
            {"nfibcfcp", p.BCICMS},            {"nfifcpaliqicms", p.AliqFCP},    {"nfifcpvlqicms", p.VlFCP},
            {"nfialiqicmsst", p.AliqICMSST},   {"nfivlpautaicmsst", p.PautaICMSST}, {"nfibcicmsst", p.BCST},
            {"nfivlicmsst", p.VLICMSST},       {"nfibcfcpst", p.BCST},           {"nfifcpaliqicmsst", p.AliqFCPST},
            {"nfifcpvlqicmsst", p.VlFCPST},    {"nfialiqipi", p.AliqIPI},        {"nfivlpautaipi", p.PautaIPI},
            {"nfivlipi", p.VLIPI},             {"nfiibsaliqmun", p.AliqIBSMun},  {"nfiibspercredmun", p.RedIBSMun},
            {"nfiibsbcmun", p.BCIBSMun},       {"nfiibsvlmun", p.VlIBSMun},      {"nfiibsaliquf", p.AliqIBSUF},
            {"nfiibspercreduf", p.RedIBSUF},   {"nfiibsbcuf", p.BCIBSUF},        {"nfiibsvluf", p.VlIBSUF},
            {"nficbsaliq", p.AliqCBS},         {"nficbspercred", p.RedCBS},      {"nficbsbc", p.BCCBS},
            {"nficbsvl", p.VlCBS},
        };
        for (const auto &c : valores)
            define(i, c.coluna, NumeroPainel(c.valor));
        define(i, "nficstipicod", p.CSTIPI.trimmed());
        define(i, "nficlasstribcod", p.ClassTribCod.trimmed());
        define(i, "nfiinfadprod", p.InfAdc);

        // Looks up the product's purchase packaging (uvetipo 'P'). When there is one, the purchase
        // quantity is quantity × multiplier; 3 packs of 12 give 36.
        const QVariantList compra =
            RetornaValor(QStringLiteral("select uvecod,uvedes,uveun,uvemult ,prouvenf from uve join pro on procod = "
                                        "uveprocod where uvetipo='P' and procod =:0 limit 1"),
                         codigo(p.Produto).value_or(0))
                .toList();
        if (compra.value(0).toInt() > 0) {
            defineInteiro(i, "nfipuvecod", compra.value(0).toInt());
            define(i, "nfipuvedes", compra.value(1).toString().trimmed());
            define(i, "nfipuveun", compra.value(2).toString().trimmed());
            Decimal multCompra;
            Decimal::fromVariant(compra.value(3), &multCompra);
            define(i, "nfipuvemult", multCompra);
            define(i, "nfiuvenf", compra.value(4).toString().trimmed());
            define(i, "nfipqtde", q * m);
        }

        // With value 2.50, multiplier 12 and quantity 3, the unit price is 30.0000 (4 places) and
        // the item value is 90.00 (2 places).
        const Decimal valorItem = Arredonda(v * m * q, 2);
        define(i, "nfivl", valorItem);
        define(i, "nfivlunit", Arredonda(v * m, 4));
        define(i, "nfivltabunit", Arredonda(v * m, 4));
        // The purchase-unit prices are the unit cost before the multiplier.
        define(i, "nfipvlunit", v);
        define(i, "nfipvltabunit", v);
        define(i, "nfivldesc", Decimal());
        define(i, "nfivldespnrat", Decimal());
        // The PIS/COFINS figures come from the rule row, not from the panel.
        define(i, "nficstpiscofinscod", regra.cstPisCofins);
        const Decimal cem(100);
        const auto contribuicao = [&](const Decimal &aliquota, const Decimal &pauta) {
            // A positive pauta charges quantity × pauta / 100; otherwise the charge is item value
            // × rate / 100, for example 200.00 × 1.65 / 100 = 3.30.
            return Arredonda(pauta > Decimal() ? q * pauta / cem : valorItem * aliquota / cem, 2);
        };
        define(i, "nfialiqpis", regra.aliqPIS);
        define(i, "nfivlpautapis", regra.pautaPIS);
        define(i, "nfivlpis", contribuicao(regra.aliqPIS, regra.pautaPIS));
        define(i, "nfialiqcofins", regra.aliqCOFINS);
        define(i, "nfivlpautacofins", regra.pautaCOFINS);
        define(i, "nfivlcofins", contribuicao(regra.aliqCOFINS, regra.pautaCOFINS));
        define(i, "nficbenef", regra.beneficio);
        i.Post();
    } catch (...) {
        i.Cancel();
        throw;
    }
    SomaItem(1);
}

void ItensOutrasNFs::SomaItem(int sinal)
{
    using namespace itensoutrasnfs;
    // The header is only put into edit here, never posted; posting it is left to the caller.
    const Decimal s(sinal);
    if (!Editando())
        Cabecalho.Edit();
    const struct {
        const char *cabecalho, *item;
    } totais[] = {{"nfvlpro", "nfivl"}, {"nfbcicms", "nfibcicms"}, {"nfvlicms", "nfivlicms"}, {"nfvl", "vlContabil"}};
    for (const auto &t : totais)
        define(Cabecalho, t.cabecalho, dec(Cabecalho, t.cabecalho) + s * dec(Itens, t.item));
    QtdeItens += sinal;
    // The total cost uses the calculated `valorTotal`, not the rounded item value.
    CustoTotal += s * dec(Itens, "valorTotal");
}

// --- the item rows' events

void ItensOutrasNFs::ItensNewRecord(TDataSet *DataSet)
{
    using namespace itensoutrasnfs;
    // New rows get the current company and partner, and the figures summed elsewhere start at
    // zero.
    defineInteiro(*DataSet, "nfinfempparcod", Empresa());
    defineInteiro(*DataSet, "nfinfparcod", Parceiro());
    for (const char *c : {"nfiqtde", "nfivl", "nfibcicms", "nfibcicmsst", "nfivlipi", "nfivloutrasdesp"})
        define(*DataSet, c, Decimal());
}

void ItensOutrasNFs::ItensCalcFields(TDataSet *DataSet)
{
    using namespace itensoutrasnfs;
    TDataSet &i = *DataSet;
    // Description and reference are read only for rows with a product, with one query on every
    // calculation of the row.
    if (!i.FieldByName(QStringLiteral("nfiprocod"))->IsNull()) {
        const QVariantList pro =
            RetornaValor(QStringLiteral("select prodes,proref from pro join uve on uveprocod = procod where procod = :0 "
                                        "and uvecod = :1"),
                         QVariantList{i.FieldByName(QStringLiteral("nfiprocod"))->AsInteger(),
                                      i.FieldByName(QStringLiteral("nfiuvecod"))->AsInteger()})
                .toList();
        define(i, "prodes", pro.value(0).toString().trimmed());
        define(i, "proref", pro.value(1).toString().trimmed());
    }
    // The multiplier counts as a whole number of units here.
    const Decimal multiplicador = dec(i, "nfiuvemult").round(0, Rounding::HalfEven);
    // A cost of 2.50, quantity 3 and multiplier 12 give 90.00; a multiplier of 2.5 counts as 2.
    define(i, "valorTotal", dec(i, "nficustoreal") * dec(i, "nfiqtde") * multiplicador);
    // The accounting value adds freight, insurance, ICMS ST, IPI and other expenses to the item
    // value and subtracts the discount: 90 + 5 + 4.50 gives 99.50.
    define(i, "vlContabil", dec(i, "nfivl") + dec(i, "nfivlfrete") + dec(i, "nfivlseguro") + dec(i, "nfivlicmsst")
                                + dec(i, "nfivlipi") + dec(i, "nfivloutrasdesp") - dec(i, "nfivldesc"));
}

} // namespace kv
