/*
 * Item lines of a goods entry. The user types into a panel of text fields, and the code resolves
 * them to a product and packaging through database lookups, checks them against the operation and
 * purchase order rules, and writes them into the Itens dataset. The constructor adds calculated
 * fields and hooks that dataset's new-record, before-post and calc-fields events, which fill keys,
 * flags, descriptions and predicted cost. Adding a line runs ValidaItem, then the order or bonus
 * check, then GravaItem. A refusal is thrown as ERecusaItemEntrada naming the field to focus.
 * Totais is kept in step by subtracting a row before it changes and adding it after, and
 * TotalizaItens rebuilds it from scratch.
 */
#include "purchasing/entry/ItensEntrada.h"

#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>
#include <QWidget>

#include <memory>
#include <vector>

namespace itensentrada {

using kv::Decimal;

// Divisor for every percentage here, e.g. a 2% supplier expense on a total of 500 gives 2 / 100 *
// 500 = 10.
const Decimal kCem(100);

// Reads a column by its Latin-1 name as a Decimal; the other helpers below look fields up the same
// way.
Decimal decimal(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

// Column text with surrounding spaces removed, so padded database values compare equal to typed
// codes and flags such as "S".
QString texto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

void define(TDataSet &ds, const char *campo, const QVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

void defineValor(TDataSet &ds, const char *campo, const Decimal &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetAsDecimal(valor);
}

// A quantity or multiplier in the panel: no trailing zeros, a decimal comma.
QString textoQuantidade(const Decimal &d)
{
    // The dot of Decimal's text is swapped for the comma the panel expects, e.g. 1.5 is shown as
    // "1,5".
    QString s = d.toString();
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// A code typed as digits; -1 (no product) for anything else.
int codigoNumerico(const QString &texto)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 12 " gives 12; empty text or "12a" fails toInt and
    // gives -1.
    const int c = texto.trimmed().toInt(&ok);
    return ok ? c : -1;
}

bool editando(const TDataSet &ds)
{
    // True while a row is open for edit or insert; GravaItem's failure path cancels only in that
    // case.
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

// The panel fields that hold numbers, with the label a refusal names, and
// the item columns they are written to.
struct CampoValor {
    // Pointer to the panel's text member, so one table drives loading (CarregaItemNoPainel),
    // writing (GravaItem) and the labels ValidaItem puts in its refusals.
    QString kv::PainelItemEntrada::*campo;
    const char *rotulo;
    const char *coluna;
};
// Each entry pairs a panel field, the label used when its text is not a valid number, and the item
// column it maps to.
const CampoValor kColunasValor[] = {
    {&kv::PainelItemEntrada::Desc, "Desc.", "nfivldesc"},
    {&kv::PainelItemEntrada::DespNRat, "Desp. N Rateadas", "nfivldespnrat"},
    {&kv::PainelItemEntrada::VlIsento, "Vl. Isento", "nfivlisento"},
    {&kv::PainelItemEntrada::VlOutros, "Vl. Outros", "nfivloutros"},
    {&kv::PainelItemEntrada::VlDespForn, "Vl. Desp. Forn.", "nfivloutrasdespforn"},
    {&kv::PainelItemEntrada::AliqICMS, "Alíq.", "nfialiqicms"},
    {&kv::PainelItemEntrada::Pauta, "Pauta", "nfivlpautaicms"},
    {&kv::PainelItemEntrada::BC, "Base de Cálc.", "nfibcicms"},
    {&kv::PainelItemEntrada::VlICMS, "Valor ICMS", "nfivlicms"},
    {&kv::PainelItemEntrada::RedBase, "% Red Base", "nfipercredbcicms"},
    {&kv::PainelItemEntrada::PercCred, "% Cred", "nfialiqcredsn"},
    {&kv::PainelItemEntrada::VlCred, "Valor Cred", "nfivlcredicmssn"},
    {&kv::PainelItemEntrada::AliqFCP, "Alíq. FCP", "nfifcpaliqicms"},
    {&kv::PainelItemEntrada::BCFCP, "Base FCP", "nfibcfcp"},
    {&kv::PainelItemEntrada::VlFCP, "Valor FCP", "nfifcpvlqicms"},
    {&kv::PainelItemEntrada::AliqST, "Alíq. ST", "nfialiqicmsst"},
    {&kv::PainelItemEntrada::PautaST, "Pauta ST", "nfivlpautaicmsst"},
    {&kv::PainelItemEntrada::BCST, "Base de Cálc. ST", "nfibcicmsst"},
    {&kv::PainelItemEntrada::VlST, "Valor ICMS ST", "nfivlicmsst"},
    {&kv::PainelItemEntrada::RedBaseST, "% Red. Base ST", "nfipercredbcicmsst"},
    {&kv::PainelItemEntrada::AliqFCPST, "Alíq. FCP ST", "nfifcpaliqicmsst"},
    {&kv::PainelItemEntrada::BCFCPST, "Base FCP ST", "nfibcfcpst"},
    {&kv::PainelItemEntrada::VlFCPST, "Valor FCP ST", "nfifcpvlqicmsst"},
    {&kv::PainelItemEntrada::AliqIPI, "Alíq IPI", "nfialiqipi"},
    {&kv::PainelItemEntrada::PautaIPI, "Pauta IPI", "nfivlpautaipi"},
    {&kv::PainelItemEntrada::VlIPI, "Valor IPI", "nfivlipi"},
};

// The order line of the product in the entry's order.
struct LinhaPedido {
    bool existe = false;
    Decimal quantidade;
    std::optional<Decimal> unitario;  // pcivlun + pcivlunipi; no value without a price
};

} // namespace itensentrada

namespace kv {

// Adds sinal times each listed column of the current row to the matching total. With sinal -1 a
// row's values are taken out, e.g. a row with nfivl 50 lowers produtos by 50. Callers pair -1
// before a row changes or goes with +1 after it is posted.
void TotaisItensEntrada::Soma(const TDataSet &itens, int sinal)
{
    using namespace itensentrada;
    const Decimal s(sinal);
    const struct {
        Decimal TotaisItensEntrada::*total;
        const char *coluna;
    } colunas[] = {{&TotaisItensEntrada::bcICMS, "nfibcicms"},  {&TotaisItensEntrada::vlICMS, "nfivlicms"},
                   {&TotaisItensEntrada::bcST, "nfibcicmsst"},  {&TotaisItensEntrada::vlST, "nfivlicmsst"},
                   {&TotaisItensEntrada::frete, "nfivlfrete"},  {&TotaisItensEntrada::seguro, "nfivlseguro"},
                   {&TotaisItensEntrada::desconto, "nfivldesc"}, {&TotaisItensEntrada::isento, "nfivlisento"},
                   {&TotaisItensEntrada::ipi, "nfivlipi"},      {&TotaisItensEntrada::produtos, "nfivl"},
                   {&TotaisItensEntrada::despNRat, "nfivldespnrat"}};
    for (const auto &c : colunas)
        this->*c.total += s * decimal(itens, c.coluna);
}

ItensEntrada::ItensEntrada(TQuery &cabecalho, TQuery &itens) : Cabecalho(cabecalho), Itens(itens)
{
    // The choice dialog used by the product searches; it is a member so another chooser can
    // replace it.
    Escolhe = &EscolheLinhaBusca;
    // The calculated description, packaging and reference fields are added only when absent, so a
    // dataset that already defines them is not given duplicates.
    for (const char *nome : {"prodes", "uvedes", "proref"})
        if (!Itens.FindField(QString::fromLatin1(nome)))
            Itens.AddField(QString::fromLatin1(nome), ftString, fkCalculated, 254);
    // The predicted cost of the line (its cost rules fill it).
    if (!Itens.FindField(QStringLiteral("vlCusto"))) {
        TField *custo = Itens.AddField(QStringLiteral("vlCusto"), ftFloat, fkCalculated);
        custo->SetDisplayLabel(QStringLiteral("Custo Previsto"));
        custo->SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    // The handlers capture this, so the object has to outlive the dataset's use of these events.
    Itens.OnNewRecord = [this](TDataSet *d) { ItensNewRecord(d); };
    Itens.BeforePost = [this](TDataSet *d) { ItensBeforePost(d); };
    Itens.OnCalcFields = [this](TDataSet *d) { ItensCalcFields(d); };
}

void ItensEntrada::CarregaConfiguracao(int empresa)
{
    // The company takes PIS/COFINS credit only when its flag is exactly "S" after trimming.
    AproveitaCreditoPisCofins =
        RetornaValor(QStringLiteral("select empaprovcredpiscofins from emp where empparcod = :0"), empresa)
            .toString()
            .trimmed()
        == QLatin1String("S");
    const QVariantList tolerancias =
        RetornaValor(QStringLiteral("select confmfitemaitemmin, confmfitemaitemmax from conf where confempparcod = :0"),
                     empresa)
            .toList();
    // Reset before reading, so anything fromVariant does not set stays zero instead of keeping an
    // earlier company's tolerances.
    ToleranciaMinima = Decimal();
    ToleranciaMaxima = Decimal();
    Decimal::fromVariant(tolerancias.value(0), &ToleranciaMinima);
    Decimal::fromVariant(tolerancias.value(1), &ToleranciaMaxima);
}

ItensEntrada::~ItensEntrada() = default;

int ItensEntrada::inteiroCabecalho(const char *campo) const
{
    // A header that is closed, or empty and not being inserted, yields 0. A row being inserted is
    // still readable before its first post.
    if (!Cabecalho.Active() || (Cabecalho.IsEmpty() && Cabecalho.State() != dsInsert))
        return 0;
    return Cabecalho.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

Decimal ItensEntrada::valorCabecalho(const char *campo) const
{
    // Same rule as inteiroCabecalho, giving a zero Decimal.
    if (!Cabecalho.Active() || (Cabecalho.IsEmpty() && Cabecalho.State() != dsInsert))
        return Decimal();
    return Cabecalho.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

int ItensEntrada::Empresa() const
{
    // The header's company when it has one, otherwise the session's CodigoEmpresa.
    const int e = inteiroCabecalho("nfempparcod");
    return e > 0 ? e : CodigoEmpresa;
}

int ItensEntrada::Parceiro() const
{
    return inteiroCabecalho("nfparcod");
}

int ItensEntrada::PedidoCompra() const
{
    return inteiroCabecalho("nfpccod");
}

bool ItensEntrada::Inserindo() const
{
    return Cabecalho.State() == dsInsert;
}

// --- product and packaging

bool ItensEntrada::LocalizaProduto()
{
    // While a search dialog is open nothing is looked up.
    if (PesquisaAberta)
        return false;
    const QString codigo = Painel.ProCod.trimmed();
    // An empty code clears the description and every packaging field, so no stale packaging is
    // left from an earlier product.
    if (codigo.isEmpty()) {
        Painel.ProDes.clear();
        Painel.UVECod.clear();
        Painel.UVEDes.clear();
        Painel.UVEUn.clear();
        Painel.Mult.clear();
        return false;
    }
    // With a packaging already typed, only the description is fetched. The call returns true even
    // when no row matches, and ProDes is then left as whatever that empty result converts to.
    if (!Painel.UVECod.trimmed().isEmpty()) {
        Painel.ProDes = RetornaValor(QStringLiteral("select prodes from pro join marcas on marcascod=promarcascod join "
                                                    "uve on uveprocod = procod where uvecod = :0 and procod = :1"),
                                     QVariantList{itensentrada::codigoNumerico(Painel.UVECod),
                                                  itensentrada::codigoNumerico(codigo)})
                            .toString()
                            .trimmed();
        return true;
    }

    // For operations that use the supplier's product codes, a join text is appended to both
    // queries below.
    const bool doFornecedor = CodigoProdutoDoFornecedor(Operacao.tipoOperacao);
    const QString fornecedor = doFornecedor ? JuncaoProdutosFornecedor(Parceiro(), Empresa()) : QString();
    // By barcode the packaging count takes only the packagings that carry
    // it; the typed text stays a parameter.
    const bool barras = ModoBusca == QLatin1String("C.B.");
    // ParametroSQL appends each value and returns its placeholder, so the values stay in the order
    // they appear in the text. The barcode of the count subquery comes before the company.
    QVariantList valores;
    QString sql = QStringLiteral("select prodes, uvecod, uvedes, (select count(*) from uve u where u.uveprocod = procod "
                                 "and u.uvedispentr = 'S'");
    if (barras)
        sql += QStringLiteral(" and u.uvecodbar = ") + ParametroSQL(valores, codigo);
    sql += QStringLiteral(") as qtde, procod from pro join marcas on marcascod = promarcascod join uve on uveprocod = "
                          "procod and uvedispentr = 'S' join est on estprocod = procod and estempparcod = ")
           + ParametroSQL(valores, Empresa()) + fornecedor + QStringLiteral(" where ");
    if (ModoBusca == QLatin1String("Ref."))
        sql += QStringLiteral("proref = ") + ParametroSQL(valores, codigo);
    else if (barras)
        sql += QStringLiteral("uvecodbar = ") + ParametroSQL(valores, codigo);
    else
        sql += QStringLiteral("procod = ") + ParametroSQL(valores, itensentrada::codigoNumerico(codigo));
    // Only the first matching row is used, even when a reference or barcode matches several
    // products.
    const auto q = AbreConsulta(sql + QStringLiteral(" limit 1"), valores);
    const int produto = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("procod"))->AsInteger();
    // When nothing matches, the full product search dialog decides instead.
    if (produto == 0)
        return BuscaProduto();
    Painel.ProCod = QString::number(produto);
    Painel.ProDes = itensentrada::texto(*q, "prodes");
    // qtde counts the product's packagings enabled for entry; in barcode mode only those with that
    // barcode count. Exactly one fills the packaging directly, while any other count opens a
    // choice limited to this product.
    if (q->FieldByName(QStringLiteral("qtde"))->AsInteger() == 1) {
        Painel.UVECod = itensentrada::texto(*q, "uvecod");
        return true;
    }
    QStringList linha;
    const QString escolha =
        QStringLiteral("select procod as Código, uvecod as Embalagem, prodes as Descrição, uvedes as EmbDes, uveun as "
                       "UN, uvemult as Mult, proref as Referência, uvecodbar as Código_Barras from pro join marcas on "
                       "marcascod = promarcascod join uve on uveprocod = procod and uvedispentr = 'S' join est on "
                       "estprocod = procod and estempparcod = %1 ")
            .arg(Empresa())
        + fornecedor
        + QStringLiteral("where procod = %1 and cast(prodes as varchar(254)) like :0 order by Descrição").arg(produto);
    // A cancelled choice returns false but keeps the product code and description set above.
    if (!Escolhe(escolha, linha))
        return false;
    Painel.ProCod = linha.value(0);
    Painel.UVECod = linha.value(1);
    Painel.ProDes = linha.value(2);
    Painel.UVEDes = linha.value(3);
    Painel.UVEUn = linha.value(4);
    Painel.Mult = linha.value(5);
    return true;
}

bool ItensEntrada::BuscaProduto()
{
    QStringList linha;
    // The dialog's first two columns are taken as product and packaging codes.
    if (!Escolhe(SQLBuscaProdutoEntrada(Operacao.tipoOperacao, Parceiro(), Empresa()), linha))
        return false;
    Painel.ProCod = linha.value(0);
    Painel.UVECod = linha.value(1);
    return true;
}

void ItensEntrada::CarregaEmbalagem()
{
    // Both codes are needed, since the query selects one packaging of one product.
    if (Painel.ProCod.trimmed().isEmpty() || Painel.UVECod.trimmed().isEmpty())
        return;
    // The left join keeps the packaging row when the company has no supplier row for the product,
    // leaving fpemult null.
    const auto q = AbreConsulta(
        QStringLiteral("Select uvecod,uvedes,uveun,uvemult,fpemult from uve left join fpe on fpeprocod = uveprocod and "
                       "fpeempparcod = :0 and fpeforparcod = :1 where uveprocod = :2 and uvecod =:3"),
        QVariantList{Empresa(), Parceiro(), itensentrada::codigoNumerico(Painel.ProCod),
                     itensentrada::codigoNumerico(Painel.UVECod)});
    if (q->IsEmpty())
        return;
    Painel.UVEDes = itensentrada::texto(*q, "uvedes");
    Painel.UVEUn = itensentrada::texto(*q, "uveun");
    // Customer returns (type DC) take the packaging's own multiplier and are priced from the
    // customer's price book. Other operations stop after the supplier's multiplier.
    const bool devolucao = Operacao.tipoOperacao == QLatin1String("DC");
    // Without the supplier's row there is no multiplier to propose.
    const TField *mult = q->FieldByName(devolucao ? QStringLiteral("uvemult") : QStringLiteral("fpemult"));
    Painel.Mult = mult->IsNull() ? QString() : itensentrada::textoQuantidade(mult->AsDecimal());
    if (!devolucao)
        return;
    const int livro =
        RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"), QVariantList{Parceiro(), Empresa()}).toInt();
    const auto preco =
        AbreConsulta(QStringLiteral("select precovlvendaatual from preco where precolpcod = :0 and precoprocod =:1"),
                     QVariantList{livro, itensentrada::codigoNumerico(Painel.ProCod)});
    const Decimal valor = preco->IsEmpty() ? Decimal() : itensentrada::decimal(*preco, "precovlvendaatual");
    // Total is the multiplier times the book price, e.g. Mult 12 at 2.50 gives 30.00. A missing or
    // zero price leaves the total alone and warns with the book's code and name.
    if (valor > Decimal()) {
        Painel.VlTotal = TextoMilhar(ArredondaEntrada(ValorDigitado(Painel.Mult, QStringLiteral("Mult.")) * valor));
        return;
    }
    Mensagem(QStringLiteral("Esse produto não está precificado para o livro desse cliente.\r\nLivro: ")
                 + QString::number(livro) + QLatin1Char(' ')
                 + RetornaValor(QStringLiteral("select lpdes from lp where lpcod = :0"), livro).toString().trimmed(),
             8);
}

void ItensEntrada::AbreUltimaEntrada()
{
    // Keeps the last entry of this product, packaging, supplier and company in Ultima.
    // SaiValorTotal copies its taxation into the panel.
    Ultima = kv::AbreUltimaEntrada(Operacao, itensentrada::codigoNumerico(Painel.ProCod),
                                   itensentrada::codigoNumerico(Painel.UVECod), Parceiro(), Empresa());
}

void ItensEntrada::SaiValorTotal()
{
    const Decimal total = ValorDigitado(Painel.VlTotal, QStringLiteral("Vl. Total"));
    // The supplier's expense percentage for the product; with no row it stays zero, so the expense
    // becomes zero.
    const QVariant perc = RetornaValor(QStringLiteral("select fpepercoutrasdespforn from fpe where fpeempparcod = :0 and "
                                                      "fpeprocod =:1 and fpeforparcod = :2"),
                                       QVariantList{Empresa(), itensentrada::codigoNumerico(Painel.ProCod), Parceiro()});
    Decimal percentual;
    Decimal::fromVariant(perc, &percentual);
    Painel.VlDespForn = TextoMilhar(ArredondaEntrada(percentual / itensentrada::kCem * total));
    // Taxation of the last entry is copied only after the expense, so both are set on leaving the
    // total.
    PreencheTributacaoUltimaEntrada(Painel, Ultima);
    // The header discount shared by value; nothing to share without a
    // products value.
    const Decimal produtos = valorCabecalho("nfvlpro");
    const Decimal desconto = valorCabecalho("nfvldesc");
    // The header discount is shared in proportion. For example, a line total of 500 out of header
    // products of 2000 with a discount of 100 gives 500 / 2000 * 100 = 25.00. Without a positive
    // note value, discount and products value the panel's discount is left as typed.
    if (valorCabecalho("nfvl") > Decimal() && desconto > Decimal() && produtos > Decimal())
        Painel.Desc = TextoMilhar(ArredondaEntrada(total / produtos * desconto));
}

bool ItensEntrada::localizaItem() const
{
    // Locate also moves the cursor to the matching row, which VerificaItemExistente and GravaItem
    // then edit or delete.
    return Itens.Active()
           && Itens.Locate(QStringLiteral("nfiprocod;nfiuvecod"),
                           QVariantList{itensentrada::codigoNumerico(Painel.ProCod),
                                        itensentrada::codigoNumerico(Painel.UVECod)});
}

ItemExistente ItensEntrada::VerificaItemExistente()
{
    // A code counts only when it parses as a number of zero or more, so empty, non-numeric or
    // negative text is treated as no product.
    const auto digitos = [](const QString &t) {
        return !t.trimmed().isEmpty() && itensentrada::codigoNumerico(t) >= 0;
    };
    if (!digitos(Painel.ProCod) || !digitos(Painel.UVECod))
        return ItemExistente::Nenhum;
    // Set before the search so a new product, or one being changed, goes on to the quantity.
    Foco = CampoItemEntrada::Qtde;
    if (!localizaItem())
        return ItemExistente::Nenhum;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        CarregaItemNoPainel();
        return ItemExistente::Alterar;
    }
    if (escolha == QLatin1String("mrExcluir")) {
        // Totals are taken out while the row still holds its values, before Delete removes it.
        Totais.Soma(Itens, -1);
        Itens.Delete();
        Painel.Limpa(Ajuste());
        Foco = CampoItemEntrada::ProCod;
        return ItemExistente::Excluir;
    }
    // Any other answer only clears the panel and returns focus to the product.
    Painel.Limpa(Ajuste());
    Foco = CampoItemEntrada::ProCod;
    return ItemExistente::Cancelar;
}

void ItensEntrada::ProdutoEscolhido()
{
    const ItemExistente existente = VerificaItemExistente();
    // Packaging data is loaded only for a product not yet in the entry; an existing line brings
    // its own through CarregaItemNoPainel.
    if (existente == ItemExistente::Nenhum)
        CarregaEmbalagem();
    if (existente == ItemExistente::Nenhum || existente == ItemExistente::Alterar)
        AbreUltimaEntrada();
}

void ItensEntrada::CarregaItemNoPainel()
{
    using namespace itensentrada;
    const auto valor = [this](const char *c) { return TextoValor(decimal(Itens, c)); };
    Painel.ProCod = texto(Itens, "nfiprocod");
    Painel.UVECod = texto(Itens, "nfiuvecod");
    Painel.ProDes = texto(Itens, "prodes");
    Painel.UVEDes = texto(Itens, "nfiuvedes");
    Painel.UVEUn = texto(Itens, "nfiuveun");
    Painel.Qtde = textoQuantidade(decimal(Itens, "nfiqtde"));
    Painel.QtdePend = textoQuantidade(decimal(Itens, "nfiqtdedevolpend"));
    Painel.Mult = textoQuantidade(decimal(Itens, "nfiuvemult"));
    Painel.VlTotal = valor("nfivl");
    // A CFOP of 0 and a null CSOSN show as empty, the reverse of how GravaItem stores empty
    // fields.
    Painel.CFOP = Itens.FieldByName(QStringLiteral("nficfopcod"))->AsInteger() > 0 ? texto(Itens, "nficfopcod")
                                                                                    : QString();
    Painel.CST = texto(Itens, "nficstcod");
    Painel.CSOSN = Itens.FieldByName(QStringLiteral("nficsosncod"))->IsNull() ? QString() : texto(Itens, "nficsosncod");
    Painel.CSTIPI = texto(Itens, "nficstipicod");
    Painel.CSTPisCofins = texto(Itens, "nficstpiscofinscod");
    // Every numeric panel field of the shared table is loaded from its column; PIS and COFINS are
    // outside the table and are loaded below.
    for (const CampoValor &c : kColunasValor)
        Painel.*c.campo = valor(c.coluna);
    Painel.AliqPIS = valor("nfialiqpis");
    Painel.VlPIS = valor("nfivlpis");
    Painel.AliqCOFINS = valor("nfialiqcofins");
    Painel.VlCOFINS = valor("nfivlcofins");
}

// --- checks

void ItensEntrada::confirmaOuCancela(const QString &texto, CampoItemEntrada campo)
{
    // Any answer but yes throws with an empty message, so inclui only moves focus to the field and
    // shows no second box.
    if (Mensagem(texto + QStringLiteral("\r\nDeseja continuar mesmo assim?"), 16) != mrYes)
        throw ERecusaItemEntrada(QString(), campo);
}

void ItensEntrada::ValidaItem()
{
    using C = CampoItemEntrada;
    // Each refusal throws, so the first failing rule ends the check and names the field to focus.
    const auto recusa = [](const char *mensagem, C campo) {
        throw ERecusaItemEntrada(QString::fromUtf8(mensagem), campo);
    };
    if (Painel.ProCod.trimmed().isEmpty())
        recusa("Informe o produto deste item.", C::ProCod);
    // Only operations with order control in status G or GC require the header's purchase order.
    if ((Operacao.status == QLatin1String("G") || Operacao.status == QLatin1String("GC")) && Operacao.cped
        && PedidoCompra() < 1)
        recusa("Informe o pedido deste item.", C::Pedido);
    const Decimal zero;
    const std::optional<Decimal> qtde = NumeroDigitado(Painel.Qtde, QStringLiteral("Qtde."));
    if (!qtde || *qtde <= zero)
        recusa("A quantidade do item deve ser maior que zero!", C::Qtde);
    // Pending quantity may equal but not exceed the quantity, e.g. 5 of 5 passes and 6 of 5 is
    // refused.
    if (ValorDigitado(Painel.QtdePend, QStringLiteral("Qtde. Pend.")) > *qtde)
        recusa("A quantidade pendente não pode ser maior do que a quantidade.", C::Qtde);
    const std::optional<Decimal> mult = NumeroDigitado(Painel.Mult, QStringLiteral("Mult."));
    if (!mult || *mult <= zero)
        recusa("O multiplicador do item deve ser maior que zero!", C::Mult);
    // In an adjustment the typed total is replaced by multiplier times real cost times quantity,
    // e.g. 6 * 1.25 * 4 = 30.00. Without a cost it is emptied, and the total rule below then
    // refuses the line.
    if (Ajuste()) {
        // An adjustment is valued at the product's real cost; without one
        // there is no value.
        const auto q = AbreConsulta(QStringLiteral("select estcustoreal from est where estprocod = :0 and estempparcod "
                                                   "= :1"),
                                    QVariantList{itensentrada::codigoNumerico(Painel.ProCod), CodigoEmpresa});
        const bool semCusto = q->IsEmpty() || q->Fields()[0]->IsNull();
        Painel.VlTotal = semCusto ? QString()
                                  : TextoMilhar(ArredondaEntrada(*mult * q->Fields()[0]->AsDecimal() * *qtde));
    }
    const std::optional<Decimal> total = NumeroDigitado(Painel.VlTotal, QStringLiteral("Vl. Total"));
    if (!total || *total <= zero)
        recusa("O valor total do item deve ser maior que zero!", C::VlTotal);
    // These fields are rewritten in TextoValor's format. The loop looks up each one's label in the
    // shared table so a bad number is reported by name.
    for (QString PainelItemEntrada::*campo :
         {&PainelItemEntrada::Desc, &PainelItemEntrada::AliqICMS, &PainelItemEntrada::BC, &PainelItemEntrada::VlIsento,
          &PainelItemEntrada::VlOutros, &PainelItemEntrada::BCST, &PainelItemEntrada::VlST, &PainelItemEntrada::VlIPI,
          &PainelItemEntrada::DespNRat}) {
        QString rotulo;
        for (const auto &c : itensentrada::kColunasValor)
            if (c.campo == campo)
                rotulo = QString::fromUtf8(c.rotulo);
        Painel.*campo = TextoValor(ValorDigitado(Painel.*campo, rotulo));
    }
    const QString cst = Painel.CST.trimmed();
    // A positive ST value is accepted only with CST 010, 030 or 070.
    if (ValorDigitado(Painel.VlST, QStringLiteral("Valor ICMS ST")) > zero && cst != QLatin1String("010")
        && cst != QLatin1String("030") && cst != QLatin1String("070"))
        recusa("Este item possui valor do ICMS de Substituição Tributária, portanto a CST deve estar entre "
               "('010','030','070') ?",
               C::CST);
    // Adjustments may leave CST and CFOP empty.
    if (!Ajuste()) {
        if (cst.isEmpty())
            recusa("Informe a CST do ICMS!", C::CST);
        if (Painel.CFOP.trimmed().isEmpty())
            recusa("Informe o CFOP!", C::CFOP);
    }
    // A PIS/COFINS CST problem comes back as a refusal focused on the product.
    try {
        ValidaCSTPisCofins(Operacao.codigo, itensentrada::codigoNumerico(Painel.ProCod), Empresa());
    } catch (const Exception &e) {
        throw ERecusaItemEntrada(e.message(), C::ProCod);
    }
}

void ItensEntrada::ConfereItemPedido()
{
    using namespace itensentrada;
    // Without order control, or in status C, the line is not compared with the order.
    if (!Operacao.cped || Operacao.status == QLatin1String("C"))
        return;
    // All order columns are read because ComparaComPedido needs quantity, multiplier, unit value
    // and unit IPI of this line.
    const auto q = AbreConsulta(QStringLiteral("Select * from pci where pcipccod = :0 and pciprocod = :1 and "
                                               "pcipcempparcod = :2"),
                                QVariantList{PedidoCompra(), codigoNumerico(Painel.ProCod), Empresa()});
    if (q->IsEmpty()) {
        confirmaOuCancela(QStringLiteral("Este item não foi pedido."), CampoItemEntrada::ProCod);
        return;
    }
    const Decimal quantidade = ValorDigitado(Painel.Qtde, QStringLiteral("Qtde."));
    // The note's value includes the line's IPI, since the order's unit value below also adds its
    // unit IPI.
    const ComparacaoPedido c =
        ComparaComPedido(quantidade, ValorDigitado(Painel.Mult, QStringLiteral("Mult.")),
                         ValorDigitado(Painel.VlTotal, QStringLiteral("Vl. Total"))
                             + ValorDigitado(Painel.VlIPI, QStringLiteral("Valor IPI")),
                         *q);
    // The quantity check is in product units when both multipliers are positive. The message then
    // shows the order's quantity in packagings.
    if (c.quantidade > c.pedida)
        confirmaOuCancela(QStringLiteral("Este item excede a quantidade pedida:")
                              + decimal(*q, "pciqtde").format(u"#,##0"),
                          CampoItemEntrada::Qtde);
    // Zero means the value is within tolerance, equal to the order, or could not be compared.
    if (c.margem == 0)
        return;
    confirmaOuCancela(QString::fromUtf8(c.margem < 0 ? "O valor do Item está abaixo da margem de fechamento!"
                                                     : "O valor do Item está acima da margem de fechamento!")
                          + QStringLiteral("\r\nValor no pedido: ") + TextoMilhar(c.valorPedido)
                          + QStringLiteral("\r\nValor aceitável: ") + TextoMilhar(c.aceitavel)
                          + QStringLiteral("\r\nValor na Nota  : ") + TextoMilhar(c.valorNota),
                      CampoItemEntrada::VlTotal);
}

ComparacaoPedido ItensEntrada::ComparaComPedido(const Decimal &quantidade, const Decimal &mult, const Decimal &valor,
                                                const TDataSet &itemPedido) const
{
    using namespace itensentrada;
    ComparacaoPedido c;
    const Decimal pedida = decimal(itemPedido, "pciqtde");
    const Decimal multPedido = decimal(itemPedido, "pciuvemult");
    // Quantities are turned into product units only when both multipliers are positive; otherwise
    // the raw quantities are compared.
    const bool emUnidades = mult.sign() > 0 && multPedido.sign() > 0;
    c.quantidade = emUnidades ? quantidade * mult : quantidade;
    c.pedida = emUnidades ? pedida * multPedido : pedida;
    // The order's unit values are per product packaging; the line's
    // quantity counts the supplier's packagings, each of "Mult." of them.
    // An order line without a price gives nothing to compare the value with.
    c.unidades = quantidade * mult;
    // With no unit price, or a non-positive unit count, the value fields and margin are left as
    // constructed.
    if (itemPedido.FieldByName(QStringLiteral("pcivlun"))->IsNull() || c.unidades.sign() <= 0)
        return c;
    c.valorPedido =
        (decimal(itemPedido, "pcivlun") + decimal(itemPedido, "pcivlunipi")).round(4, Rounding::HalfEven);
    // For example, 10 packagings of 12 give 120 units, and a value of 1260 gives 10.5000 per unit.
    // An order unit of 10 with ToleranciaMaxima 3 accepts up to 10.3000, so 10.5 sets margin 1.
    c.valorNota = valor.divide(c.unidades, 4, Rounding::HalfEven);
    // Below the order the minimum tolerance applies, and above it the maximum. Equal values set no
    // margin.
    if (c.valorNota < c.valorPedido) {
        c.aceitavel = (c.valorPedido * (kCem - ToleranciaMinima) / kCem).round(4, Rounding::HalfEven);
        c.margem = c.valorNota < c.aceitavel ? -1 : 0;
    } else if (c.valorNota > c.valorPedido) {
        c.aceitavel = (c.valorPedido * (kCem + ToleranciaMaxima) / kCem).round(4, Rounding::HalfEven);
        c.margem = c.valorNota > c.aceitavel ? 1 : 0;
    }
    return c;
}

void ItensEntrada::ConfereItemBonificacao()
{
    // Only order-controlled operations in status G or GC are checked against the bonus order.
    if (!Operacao.cped || (Operacao.status != QLatin1String("G") && Operacao.status != QLatin1String("GC")))
        return;
    Decimal aberta;
    // Open bonus quantity is the total bonus ordered minus what was already entered. For example,
    // 20 ordered and 15 entered leave 5, so a quantity of 6 is refused.
    Decimal::fromVariant(RetornaValor(QStringLiteral("Select Sum(pcibqtde) - Sum(pcibqtdeent) from pcib where "
                                                     "pcibpctbonpccod=:0 and pcibprocod=:1 and pcibpctbonpcempparcod = "
                                                     ":2"),
                                      QVariantList{PedidoCompra(), itensentrada::codigoNumerico(Painel.ProCod),
                                                   Empresa()}),
                         &aberta);
    if (aberta < ValorDigitado(Painel.Qtde, QStringLiteral("Qtde.")))
        throw ERecusaItemEntrada(QStringLiteral("A quantidade deste item excede o número pedido."),
                                 CampoItemEntrada::Qtde);
}

// --- writing

void ItensEntrada::GravaItem()
{
    using namespace itensentrada;
    // An existing line is edited in place, and its old values are taken out of the totals first; a
    // new line is appended.
    const bool existente = localizaItem();
    if (existente) {
        Totais.Soma(Itens, -1);
        Itens.Edit();
    } else {
        Itens.Append();
    }
    try {
        // One server time serves as both creation and change stamps, and both are rewritten on
        // every save.
        const QDateTime agora = DataHoraServidor();
        define(Itens, "nficadusuparcod", CodigoUsuario);
        define(Itens, "nficadhorario", agora);
        define(Itens, "nfialtusuparcod", CodigoUsuario);
        define(Itens, "nfialthorario", agora);
        define(Itens, "nfiprocod", codigoNumerico(Painel.ProCod));
        define(Itens, "nfiuvecod", codigoNumerico(Painel.UVECod));
        define(Itens, "nfiuvedes", Painel.UVEDes);
        define(Itens, "nfiuveun", Painel.UVEUn);
        const Decimal quantidade = ValorDigitado(Painel.Qtde, QStringLiteral("Qtde."));
        const Decimal mult = ValorDigitado(Painel.Mult, QStringLiteral("Mult."));
        const Decimal total = ValorDigitado(Painel.VlTotal, QStringLiteral("Vl. Total"));
        defineValor(Itens, "nfiqtde", quantidade);
        defineValor(Itens, "nfiqtdedevolpend", ValorDigitado(Painel.QtdePend, QStringLiteral("Qtde. Pend.")));
        defineValor(Itens, "nfiuvemult", mult);
        defineValor(Itens, "nfivl", total);
        // Quantity is positive after ValidaItem, so the division is defined; e.g. 100 over 3 gives
        // 33.3333. The table unit value gets the same figure.
        const Decimal unitario = total.divide(quantidade, 4, Rounding::HalfEven);
        defineValor(Itens, "nfivlunit", unitario);
        defineValor(Itens, "nfivltabunit", unitario);
        define(Itens, "nfiforparcod", Parceiro());
        // An empty CFOP is stored as 0 and an empty CSOSN as null, which CarregaItemNoPainel shows
        // as empty again.
        define(Itens, "nficfopcod", Painel.CFOP.trimmed().isEmpty() ? 0 : codigoNumerico(Painel.CFOP));
        define(Itens, "nficstcod", Painel.CST.trimmed());
        if (Painel.CSOSN.trimmed().isEmpty())
            Itens.FieldByName(QStringLiteral("nficsosncod"))->Clear();
        else
            define(Itens, "nficsosncod", codigoNumerico(Painel.CSOSN));
        define(Itens, "nficstipicod", Painel.CSTIPI.trimmed());
        for (const CampoValor &c : kColunasValor)
            defineValor(Itens, c.coluna, ValorDigitado(Painel.*c.campo, QString::fromUtf8(c.rotulo)));
        // Runs after the tax columns are written, on the row being posted.
        CalculaPisCofins(Itens, Operacao.codigo, Empresa());
        // The header's insurance and freight shared by value.
        const Decimal produtos = valorCabecalho("nfvlpro");
        for (const auto &[cabecalho, coluna] : {std::pair{"nfvlseguro", "nfivlseguro"}, std::pair{"nfvlfrete", "nfivlfrete"}})
            defineValor(Itens, coluna,
                        produtos > Decimal() ? ArredondaEntrada(valorCabecalho(cabecalho) * total / produtos)
                                             : Decimal());
        // For a customer return the product's purchase packaging (type P) is recorded too. Its
        // quantity is the quantity over the multiplier rounded to whole units, times the purchase
        // multiplier; e.g. 24 with Mult 12 and purchase Mult 6 gives 2 * 6 = 12.
        if (Operacao.tipoOperacao == QLatin1String("DC")) {
            // The purchase packaging of a returned product.
            const auto compra = AbreConsulta(QStringLiteral("select uvecod,uvedes,uveun,uvemult ,prouvenf from uve "
                                                            "join pro on procod = uveprocod where uvetipo='P' and "
                                                            "procod =:0 limit 1"),
                                             codigoNumerico(Painel.ProCod));
            if (!compra->IsEmpty()) {
                const Decimal multCompra = decimal(*compra, "uvemult");
                define(Itens, "nfipuvecod", compra->FieldByName(QStringLiteral("uvecod"))->AsInteger());
                define(Itens, "nfipuvedes", texto(*compra, "uvedes"));
                define(Itens, "nfipuveun", texto(*compra, "uveun"));
                defineValor(Itens, "nfipuvemult", multCompra);
                const Decimal qtdeCompra = quantidade.divide(mult, 0, Rounding::HalfEven) * multCompra;
                defineValor(Itens, "nfipqtde", qtdeCompra);
                // A zero purchase quantity leaves the purchase unit values unset instead of
                // dividing by zero.
                if (qtdeCompra > Decimal()) {
                    const Decimal unitCompra = total.divide(qtdeCompra, 4, Rounding::HalfEven);
                    defineValor(Itens, "nfipvltabunit", unitCompra);
                    defineValor(Itens, "nfipvlunit", unitCompra);
                }
                // "P" when the entered packaging has the same multiplier as the purchase
                // packaging, otherwise "V".
                define(Itens, "nfiuvenf", mult == multCompra ? QStringLiteral("P") : QStringLiteral("V"));
            }
            // Set for every return, even when the product has no purchase packaging.
            defineValor(Itens, "nfibasedebcred", unitario);
        }
        Itens.Post();
    } catch (...) {
        // Nothing written: the row goes back, and so do the totals.
        if (editando(Itens))
            Itens.Cancel();
        TotalizaItens();
        throw;
    }
    // The posted row's values are added back, so the totals again match the dataset.
    Totais.Soma(Itens, 1);
    Painel.Limpa(Ajuste());
    Foco = CampoItemEntrada::ProCod;
}

bool ItensEntrada::inclui(bool bonificacao)
{
    // Order of the checks matters: the line's own rules, then the order or bonus comparison, and
    // only then the write.
    try {
        ValidaItem();
        if (bonificacao)
            ConfereItemBonificacao();
        else
            ConfereItemPedido();
        GravaItem();
        return true;
    } catch (const ERecusaItemEntrada &e) {
        Foco = e.Campo();
        if (!e.message().isEmpty())
            Mensagem(e.message(), 4);
    } catch (const EAbort &) {
        // The user said no to a question of the line: nothing more to say.
    } catch (const Exception &e) {
        if (!e.message().isEmpty())
            Mensagem(e.message(), 4);
    }
    return false;
}

bool ItensEntrada::IncluiItem()
{
    return inclui(false);
}

bool ItensEntrada::IncluiItemBonificacao()
{
    return inclui(true);
}

bool ItensEntrada::AdicionaItem()
{
    // No line can be added before the note's operation is chosen.
    if (Operacao.codigo <= 0) {
        Mensagem(QStringLiteral("Informe a operação da nota fiscal."), 4);
        return false;
    }
    // Bonus operations (BO) check the bonus order; all others check the purchase order.
    return Operacao.tipoOperacao == QLatin1String("BO") ? IncluiItemBonificacao() : IncluiItem();
}

void ItensEntrada::TotalizaItens()
{
    // Zeroed first, so a closed dataset leaves all totals at zero.
    Totais = TotaisItensEntrada();
    if (!Itens.Active())
        return;
    // The cursor and bound controls are restored, so the scan does not move the screen's current
    // row.
    const TBookmark marca = Itens.GetBookmark();
    Itens.DisableControls();
    for (Itens.First(); !Itens.Eof(); Itens.Next())
        Totais.Soma(Itens, 1);
    if (marca && Itens.BookmarkValid(marca))
        Itens.GotoBookmark(marca);
    Itens.EnableControls();
}

// --- the comparison with the purchase order

bool ItensEntrada::ValidaEntradaPedido(TDataSet *parcelas)
{
    using namespace itensentrada;
    // Lines from earlier calls are dropped; ItensBeforePost's tax findings also go into this list
    // and are cleared here.
    Validacao.clear();
    // Returns false without comparing when the operation has no order control.
    if (!Operacao.cped)
        return false;
    const auto mostra = [this] {
        if (MostraValidacao)
            MostraValidacao();
    };
    // A missing order is shown in the list, and then the save is aborted.
    if (PedidoCompra() < 1) {
        Validacao << QStringLiteral("Essa operação exige informar o pedido de compra!");
        mostra();
        Abort();
    }
    const auto pedido = AbreConsulta(
        QStringLiteral("select pcipccod, pciprocod, prodes, pciuvecod, pciuvedes, pciuveun, pciuvemult, pciqtde, "
                       "f_arredonda((pciqtde*pcivl),2) as pcivl, pcipercdesc, pcivldesc, pcipercipi, pcivlipi, "
                       "pciperccredicms, pcivlcredicms, pcipercst, pcivlst, pcipercfrete, pcivlfrete, "
                       "pcipercoutrasdesp, pcivloutrasdesp, pcivlun, pcivlunipi, SUM(pcivl) OVER (ORDER BY 1) as "
                       "vltotal from pc join pci on pccod=pcipccod join pro on pciprocod=procod where pccod=:0"),
        PedidoCompra());
    if (pedido->IsEmpty()) {
        Mensagem(QStringLiteral("Pedido informado não possui itens!"), 8);
        Abort();
    }
    Validacao << QStringLiteral("--* VALIDAÇÃO DA ENTRADA COM O PEDIDO DE COMPRA") << QString();
    int pendencias = 0;

    struct Linha {
        int produto;
        QString descricao;
        Decimal quantidade, mult, valor;  // the value with its IPI
    };
    std::vector<Linha> entrada;
    // The entry's lines are copied first so the order can be searched for each product while the
    // items keep their position.
    if (Itens.Active()) {
        const TBookmark marca = Itens.GetBookmark();
        Itens.DisableControls();
        for (Itens.First(); !Itens.Eof(); Itens.Next())
            entrada.push_back({Itens.FieldByName(QStringLiteral("nfiprocod"))->AsInteger(), texto(Itens, "prodes"),
                               decimal(Itens, "nfiqtde"), decimal(Itens, "nfiuvemult"),
                               decimal(Itens, "nfivl") + decimal(Itens, "nfivlipi")});
        if (marca && Itens.BookmarkValid(marca))
            Itens.GotoBookmark(marca);
        Itens.EnableControls();
    }
    const auto naEntrada = [&entrada](int produto) {
        return std::any_of(entrada.begin(), entrada.end(), [produto](const Linha &l) { return l.produto == produto; });
    };
    // Each order product absent from the entry is a pendency.
    for (pedido->First(); !pedido->Eof(); pedido->Next())
        if (!naEntrada(pedido->FieldByName(QStringLiteral("pciprocod"))->AsInteger())) {
            Validacao << QStringLiteral("Produto ") + texto(*pedido, "prodes")
                             + QStringLiteral(" lançado no Pedido mas não existente na Entrada.");
            ++pendencias;
        }
    for (const Linha &l : entrada) {
        // Locate finds the first order line of the product, so only that line is compared with it.
        if (!pedido->Locate(QStringLiteral("pciprocod"), l.produto)) {
            Validacao << QStringLiteral("Produto ") + l.descricao
                             + QStringLiteral(" lançado na NF mas não existente no Pedido.");
            ++pendencias;
            continue;
        }
        // The rule of the line on the panel: a quantity that differs in
        // product units is listed, a value per product packaging outside the
        // tolerances counts, shown as the line's value against the order's
        // value of the same product units.
        const ComparacaoPedido c = ComparaComPedido(l.quantidade, l.mult, l.valor, *pedido);
        // A quantity difference is listed but not counted as a pendency; only a value outside the
        // tolerances counts.
        if (c.quantidade != c.pedida)
            Validacao << QStringLiteral("* ") + l.descricao + QStringLiteral(": qtde de entrada (")
                             + c.quantidade.format(u"#0") + QStringLiteral(") difere da qtde pedida (")
                             + c.pedida.format(u"#0") + QLatin1Char(')');
        if (c.margem != 0) {
            Validacao << QStringLiteral("* ") + l.descricao + QStringLiteral(": valor de entrada (")
                             + TextoValor(l.valor) + QStringLiteral(") difere do valor pedido (")
                             + TextoValor((c.valorPedido * c.unidades).round(2, Rounding::HalfEven))
                             + QLatin1Char(')');
            ++pendencias;
        }
    }

    const auto parcelasPedido = AbreConsulta(
        QStringLiteral("select pccod,pcpgcod,f_arredonda(pcpgvl,2) as pcpgvl,pcpgtccod,pcpgdtvenc from pc join pcpg on "
                       "pcempparcod=pcpgpcempparcod and pccod=pcpgpccod where pccod=:0 order by pcpgcod"),
        PedidoCompra());
    // Instalments are matched by number. A missing number or a different value counts as a
    // pendency; a different due date is only listed.
    if (parcelas && parcelas->Active()) {
        const TBookmark marca = parcelas->GetBookmark();
        parcelas->DisableControls();
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
            const int numero = parcelas->FieldByName(QStringLiteral("cprpgcod"))->AsInteger();
            const QString n = QString::number(numero);
            if (!parcelasPedido->Locate(QStringLiteral("pcpgcod"), numero)) {
                Validacao << QStringLiteral("Parcela ") + n + QStringLiteral(" lançado na NF mas não existente no Pedido.");
                ++pendencias;
                continue;
            }
            const Decimal valor = decimal(*parcelas, "cprpgv");
            const Decimal valorPedido = decimal(*parcelasPedido, "pcpgvl");
            if (valor != valorPedido) {
                Validacao << QStringLiteral("* Parcela ") + n + QStringLiteral(": valor de entrada (") + TextoValor(valor)
                                 + QStringLiteral(") difere do valor pedido (") + TextoValor(valorPedido)
                                 + QLatin1Char(')');
                ++pendencias;
            }
            const QDate vencimento = parcelas->FieldByName(QStringLiteral("cprpgdvenc"))->AsDate();
            const QDate vencimentoPedido = parcelasPedido->FieldByName(QStringLiteral("pcpgdtvenc"))->AsDate();
            if (vencimento != vencimentoPedido)
                Validacao << QStringLiteral("* Parcela ") + n + QStringLiteral(": dt venc de entrada (")
                                 + vencimento.toString(QStringLiteral("dd/MM/yyyy"))
                                 + QStringLiteral(") difere da dt venc pedido (")
                                 + vencimentoPedido.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
        }
        if (marca && parcelas->BookmarkValid(marca))
            parcelas->GotoBookmark(marca);
        parcelas->EnableControls();
    }

    Validacao << QString();
    // With no pendency the list ends with the agreement line, is not shown, and the call returns
    // true.
    if (pendencias == 0) {
        Validacao << QStringLiteral("ENTRADA CONFERE COM PEDIDO DE COMPRA!");
        return true;
    }
    Validacao << QStringLiteral("ENTRADA PENDENTE! (%1 pendência(s))").arg(pendencias);
    mostra();
    // With pendencies the list is shown, and the user's answer decides whether the entry goes on.
    return Mensagem(QStringLiteral("Há pendências na comparação entre o pedido e a nota fiscal. Deseja continuar com "
                                   "a entrada da nota fiscal?"),
                    16)
           == mrYes;
}

// --- the item rows' events

void ItensEntrada::ItensNewRecord(TDataSet *DataSet)
{
    using namespace itensentrada;
    // The row takes the header's keys; with an empty header that is not being inserted the note
    // code comes out as 0.
    define(*DataSet, "nfinfcod", inteiroCabecalho("nfcod"));
    define(*DataSet, "nfinfempparcod", Empresa());
    define(*DataSet, "nfinfparcod", Parceiro());
    // These numeric columns start at zero rather than null.
    for (const char *c : {"nfiqtde", "nfivl", "nfibcicms", "nfibcicmsst", "nfivlipi", "nfivloutrasdesp"})
        defineValor(*DataSet, c, Decimal());
}

void ItensEntrada::ItensBeforePost(TDataSet *DataSet)
{
    using namespace itensentrada;
    const int produto = DataSet->FieldByName(QStringLiteral("nfiprocod"))->AsInteger();
    // ICMS credit use is copied from the product's stock row of the company.
    define(*DataSet, "nfiaprovcredicms",
           RetornaValor(QStringLiteral("select estaprovcredicms from est where estprocod =:0 and estempparcod =:1"),
                        QVariantList{produto, Empresa()})
               .toString()
               .trimmed());
    // A positive PIS value marks PIS/COFINS credit as used; a zero value leaves the column as it
    // was.
    if (decimal(*DataSet, "nfivlpis") > Decimal())
        define(*DataSet, "nfiaprovcredpiscofins", QStringLiteral("S"));
    // Returns skip the taxation check; other findings are added to Validacao for later display.
    if (Operacao.tipoOperacao != QLatin1String("DC"))
        Validacao << ConfereTributacaoEntrada(*DataSet, Empresa(), Parceiro(), Operacao.codigo);
    // A pending return quantity needs confirmation; a no aborts the post, which GravaItem's
    // failure path then cancels.
    if (decimal(*DataSet, "nfiqtdedevolpend") > Decimal()
        && Mensagem(QStringLiteral("O produto ")
                        + RetornaValor(QStringLiteral("select prodes from pro where procod = :0"), produto)
                              .toString()
                              .trimmed()
                        + QStringLiteral(" foi marcado como pendente, deseja continuar mesmo assim?"),
                    16)
               != mrYes)
        Abort();
}

void ItensEntrada::ItensCalcFields(TDataSet *DataSet)
{
    // One query per row calculation; when the product or packaging is missing the three fields
    // become null.
    const auto q = AbreConsulta(QStringLiteral("select prodes,uvedes,proref from pro join uve on uveprocod = procod "
                                               "where procod = :0 and uvecod = :1"),
                                QVariantList{DataSet->FieldByName(QStringLiteral("nfiprocod"))->AsInteger(),
                                             DataSet->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger()});
    for (const char *c : {"prodes", "uvedes", "proref"})
        DataSet->FieldByName(QString::fromLatin1(c))
            ->SetValue(q->IsEmpty() ? QVariant() : q->FieldByName(QString::fromLatin1(c))->Value());
    // No predicted cost leaves vlCusto empty instead of zero.
    const std::optional<Decimal> custo = custoPrevisto(*DataSet);
    TField *vlCusto = DataSet->FieldByName(QStringLiteral("vlCusto"));
    if (custo)
        vlCusto->SetAsDecimal(*custo);
    else
        vlCusto->Clear();
}

std::optional<Decimal> ItensEntrada::custoPrevisto(const TDataSet &linha)
{
    using namespace itensentrada;
    const Decimal quantidade = decimal(linha, "nfiqtde");
    // A line without a positive quantity has no unit cost.
    if (quantidade.sign() <= 0)
        return std::nullopt;
    const int produto = linha.FieldByName(QStringLiteral("nfiprocod"))->AsInteger();
    // The cost policy object is kept between rows and rebuilt only when the product or the
    // header's supplier changes.
    if (!m_politica || m_politica->ProCod != produto || m_politicaParceiro != Parceiro()) {
        m_politica = std::make_unique<TPoliticaCusto>(produto, Parceiro());
        m_politicaParceiro = Parceiro();
    }
    // Every value is reloaded from the row, so nothing from the previous row carries over into the
    // cached policy.
    TPoliticaCusto &p = *m_politica;
    p.VlFrete = decimal(linha, "nfivlfrete");
    p.VlSeguro = decimal(linha, "nfivlseguro");
    p.VlDesc = decimal(linha, "nfivldesc");
    p.Mult = decimal(linha, "nfiuvemult");
    p.Qtde = quantidade;
    p.VlCompra = decimal(linha, "nfivl");
    p.VlIPI = decimal(linha, "nfivlipi");
    p.VlOutrasDesp = decimal(linha, "nfivloutrasdesp");
    p.VlDespNRat = decimal(linha, "nfivldespnrat");
    p.VlST = decimal(linha, "nfivlicmsst");
    p.VlFreteConhecFrete = decimal(linha, "nfivlfreteconhecfrete");
    p.VlOutrasDespForn = decimal(linha, "nfivloutrasdespforn");
    p.SetVlCredICMS(decimal(linha, "nfivlicms"));
    p.SetVlCredPisCofins(decimal(linha, "nfivlpis") + decimal(linha, "nfivlcofins"));
    p.SetAproveitaCredICMS(texto(linha, "nfiaprovcredicms") == QLatin1String("S"));
    p.SetAproveitaCredPisCofins(AproveitaCreditoPisCofins);
    // Purchase cost per unit of quantity, e.g. a cost of 100 over 4 gives 25.0000.
    return p.CustoCompra().divide(quantidade, 4, Rounding::HalfEven);
}

} // namespace kv
