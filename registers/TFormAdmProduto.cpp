/*
 * Builds the product administration window and runs its three steps: the filter tab's criteria
 * become one SQL statement with positional values, the products tab lists the result with a mark
 * column beside a second list of products that have a last entry, and the apply tab writes one set
 * of changes into every marked product. Criterios and OrdemELimite feed both the grid statement
 * and the entry statement, and each appends its values to the list that AbrirLista binds by
 * position. Scrolling the list copies the current row's address into the apply tab and records it,
 * so AplicarProduto writes only the address parts the user changed. bbAplicarClick checks codes
 * and figures, then calls AplicarProduto for each marked product inside one transaction, which it
 * commits only if every product succeeds. A small second form exports the listed rows into a
 * chosen folder.
 */
#include "registers/TFormAdmProduto.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "core/TelaDigitada.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDir>
#include <QProgressBar>

// Global instance pointer, cleared by the destructor only while it still points at the form being
// destroyed.
TFormAdmProduto *FormAdmProduto = nullptr;

namespace {

// Item order matters: possui and simNao read the index, where 0 adds no condition, 1 means yes and
// 2 means no.
const QStringList kIndiferente{QStringLiteral("Indiferente"), QStringLiteral("Sim"), QStringLiteral("Não")};
const QStringList kVendeFiltro{QStringLiteral("Não se aplica"), QStringLiteral("Vende"), QStringLiteral("Não Vende")};

// Puts a caption label at y and the edit 16 pixels below it. The label is as wide as the edit plus
// 80 pixels. Only the edit is returned; the label is left to its parent widget.
TEdit *edit(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, int largura = 70)
{
    auto *l = new TLabel(pai, rotulo);
    l->SetBounds(x, y, largura + 80, 16);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, largura, 22);
    return e;
}

// Each combo is a drop-down list that starts at its first item. For most combos here that item
// adds no condition or change, but the filter's Fora de Linha combo starts at Ativos, which
// restricts the list to active products.
TComboBox *combo(QWidget *pai, const char *nome, const QString &rotulo, const QStringList &itens, int x, int y)
{
    auto *l = new TLabel(pai, rotulo);
    l->SetBounds(x, y, 160, 16);
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    c->SetItems(itens);
    c->SetItemIndex(0);
    c->SetBounds(x, y + 16, 140, 22);
    return c;
}

// The statements of a code edit: by code and the search list.
struct Consulta {
    // codigo finds the description of a typed code, and busca lists the matches for a search text;
    // each binds its one value to :0.
    const char *codigo, *busca;
};

// Edits of the criteria and of the changes that look up the same register.
const Consulta kFornecedor{"select pardes as fornecedor,parfan from par join fpe on fpeforparcod = parcod and "
                           "fpeforparcod =:0 ",
                           "select distinct fpeforparcod,pardes as fornecedor,parfan as Fantasia,parcnpjcpf as CNPJ "
                           "from par join fpe on  fpeforparcod = parcod and pardes like :0 order by fornecedor "};
const Consulta kDepartamento{"select deppdes from depp where deppcod = :0",
                             "select deppcod,deppdes from depp where deppdes like :0 order by deppdes"};
const Consulta kSecao{"select secpdes from secp where secpcod = :0",
                      "select secpcod, secpdes as descricao,secpdeppcod as Departamento from secp  where (secpdes "
                      "like :0) order by secpdes"};
const Consulta kCategoria{
    "select catdes from cat where catcod = :0",
    "select  catcod, catdes ,catsecpcod as secao from cat where (catdes like :0) order by catdes"};
const Consulta kSubcategoria{"select scatdes from scat where scatcod=:0",
                             "select scatcod,scatdes,scatcatcod as Categoria from scat where scatdes like :0 order by "
                             "scatdes"};
const Consulta kComissao{"select cedes from ce where cecod=:0;",
                         "select cecod,cedes from ce where cedes like :0 order by cedes;"};
const Consulta kAplicacao{"select appdes from app where appcod = :0",
                          "select appcod, appdes from app where appdes like :0 order by appdes"};
const Consulta kFamilia{"select famdes from fam where famcod = :0",
                        "select famcod, famdes from fam where famdes like :0 order by famdes"};
const Consulta kCest{"select cast(cestdes as varchar(250)) as Descricao from cest where cestnum = :0",
                     "select cestnum as CEST , cast(cestdes as varchar(250)) as Descricao from cest where "
                     "cast(cestdes as varchar(250)) like :0 order by 2"};
const Consulta kCstIpi{"select cst_ipides from cst_ipi where cst_ipicod = :0",
                       "select cst_ipicod as Codigo,cst_ipides as Descrição from cst_ipi where cst_ipides like :0 "
                       "order by cst_ipides;"};

// A code edit with its description and button, bound to its statements.
TEdit *codigo(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, const char *porCodigo,
              const char *busca)
{
    // Builds a code edit, a search button 72 pixels to its right and a read-only description edit
    // beyond that. TCriadorLookup gets all three and asks the callback for SQL: tipo 1 gets the
    // by-code statement, tipo 2 gets the search statement, and any other tipo leaves sql as it
    // was.
    TEdit *e = edit(pai, nome, rotulo, x, y);
    auto *b = new TBitBtn(pai);
    b->SetBounds(x + 72, y + 16, 24, 22);
    auto *des = new TEdit(pai);
    des->SetReadOnly(true);
    des->SetBounds(x + 98, y + 16, 200, 22);
    // The statements are held as QStrings captured by value, so the callback does not rely on the
    // char pointers once codigo returns.
    const QString sqlCodigo = QString::fromUtf8(porCodigo), sqlBusca = QString::fromUtf8(busca);
    new TCriadorLookup(e, {des}, b, [sqlCodigo, sqlBusca](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = sqlCodigo;
        else if (tipo == 2)
            sql = sqlBusca;
    });
    return e;
}

// Overload that unpacks a shared Consulta, so the filter and the apply tab use the same statements
// for the same register.
TEdit *codigo(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, const Consulta &consulta)
{
    return codigo(pai, nome, rotulo, x, y, consulta.codigo, consulta.busca);
}

// parametro takes the values list and one value and returns the text that goes into the statement.
// AbrirLista later binds valores by position, so the order of parametro calls must follow the
// order in which their texts appear in the final statement.
constexpr auto &parametro = kv::ParametroSQL;

// Trims surrounding spaces, so an edit holding only spaces counts as empty and adds no criterion
// or change.
QString texto(const TEdit *e)
{
    return e->Text().trimmed();
}

// Select list of the products grid, joined line by line. The first column, chk, is an empty
// one-character text that holds the marks. The aliases must match the field names in the
// constructor's colunas table. Examples: NCM 12345678 is shown as 1234.56.78 and CEST 1234567 as
// 12.345.67; a blank estgenero falls back to the first two NCM digits.
const char *const kGradeColunas[] = {
    "select ",
    "cast('  ' as char(1)) as chk, procod, proref, prodes ",
    ",uvedes,  uveun, uvecodbar, uvedivunit, uvepesobruto, uvepesoliq ",
    ",cast(case when estdispven='S' then 'Ativo' else 'Inativo' end as varchar) as Situacao\t",
    ",cast(case when estaprovcredicms='N' then 'N' else 'S' end as varchar(1)) as Cred_ICMS ",
    ",case when coalesce(estgenero,' ') = ' ' then cast(substr(proncm,1,2) as varchar) else estgenero end as Genero ",
    ",cast(substr(proncm,1,4)||'.'||substr(proncm,5,2)||'.'||substr(proncm,7,2) as varchar) as proncm ",
    ",cast(substr(procest,1,2)||'.'||substr(procest,3,3)||'.'||substr(procest,6,2) as varchar) as procest ",
    ",coalesce(tribproufdest,tribufdest) as uf, gtcod, gtdes as FigTributaria ",
    ",gtcstcod as CSTicms, gtaliqicms as AliqICMS, gtpercredbc as ReducaoICMS, gtstiva as MVA ",
    ",estcstpiscofinscod, cstpiscofins_aliq_pis as pis, cstpiscofins_aliq_cofins as cofins, estnatreceita as "
    "NatReceita ",
    ",estcstipicod, coalesce(estaliqipi,0.0) as estaliqipi ",
    ",marcascod,marcasdes, deppcod,deppdes, secpcod, secpdes, catcod, catdes, scatcod, scatdes, forpar.parcod, "
    "coalesce(forpar.parfan,forpar.pardes) as parfan ",
    ",formun.munufsigla as fornuf, fpeoutrasdespforntipovalor, fpeoutrasdespforn, famdes ",
    ",estendresumido,estenddeposito, estendrua, estendpredio, estendnivel, estendapto,gtfcpaliqicms , "
    "gtfcpaliqicmsst ",
};

// Select list of the entry export. Its tax figures come from the item of the product's last entry
// invoice (the nfi columns) instead of from the tax group, and there is no mark column.
const char *const kEntradaColunas[] = {
    "select ",
    "procod as CodPro, proref as ProRef, fpecodproforn FpeForn,prodes as ProDescricao ",
    ",uvedes as Embalagem,  uveun as UnD, uvecodbar as CodBarras, uvedivunit as Divisor, uvepesobruto as PesoBruto, "
    "uvepesoliq as PesoLiq ",
    ",cast(case when estdispven='S' then 'Ativo' else 'Inativo' end as varchar) as Situacao ",
    ",cast(case when estaprovcredicms='N' then 'N' else 'S' end as varchar(1)) as Cred_ICMS ",
    ",case when coalesce(estgenero,' ') = ' ' then cast(substr(proncm,1,2) as varchar) else estgenero end as Genero ",
    ",cast(substr(proncm,1,4)||'.'||substr(proncm,5,2)||'.'||substr(proncm,7,2) as varchar) as proncm ",
    ",cast(substr(procest,1,2)||'.'||substr(procest,3,3)||'.'||substr(procest,6,2) as varchar) as procest ",
    ",nficstcod as CSTicms ",
    ",estperccredicmsultentr ",
    ",estvlcredicmsultentr",
    ",nfifcpaliqicms as FCP_ICMS ",
    ",nfipercredbcicms  as ReducaoICMS ",
    ",nfialiqiva  as MVA ",
    ",nfialiqicmsst  as AliqICMSST ",
    ",nfifcpaliqicmsst as FCP_ICMSST ",
    ",nfipercredbcicmsst  as ReducaoICMSST ",
    ",nficstpiscofinscod ",
    ",nfialiqpis  as pis ",
    ",nfialiqcofins  as cofins ",
    ",estnatreceita as NatReceita ",
    ",nficstipicod ",
    ",coalesce(nfialiqipi ,0.0) as AliqIPI ",
    ",marcascod as MarcaCod ",
    ",marcasdes as MarcaDescricao ",
    ",forpar.parcod as FornCod ",
    ",coalesce(forpar.parfan,forpar.pardes) as FornFantasia ",
    ",formun.munufsigla as FornUF ",
};

// From the company row to the department: what both lists join. The company
// is a parameter of its own.
QStringList juncoes(QVariantList &valores)
{
    // All of these are inner joins, so a product is listed only when it has a stock row for the
    // session's company, an application, a brand, a unit row of kind 'P', a supplier row of kind
    // 'P' with that supplier's city, a PIS/COFINS row for the company's tax regime and a
    // department. Because of the fpetipo='P' join, the supplier criterion matches only the
    // principal supplier. The company is the first parametro call, so it is value 0 of both
    // statements.
    return {QStringLiteral("from pro "),
            QStringLiteral("join est on procod = estprocod and estempparcod = ") + parametro(valores, CodigoEmpresa),
            QStringLiteral("join app on estappcod = appcod "),
            QStringLiteral("join marcas on promarcascod = marcascod "),
            QStringLiteral("join uve on procod= uveprocod and uvetipo = 'P' "),
            QStringLiteral("join emp on empparcod=estempparcod "),
            QStringLiteral("join par emppar on emppar.parcod=empparcod "),
            QStringLiteral("join mun empmun on empmun.muncod=emppar.parmuncod "),
            QStringLiteral("join fpe on estprocod=fpeprocod and estempparcod=fpeempparcod and fpetipo='P' "),
            QStringLiteral("join par forpar on fpeforparcod=forpar.parcod "),
            QStringLiteral("join mun formun on formun.muncod=forpar.parmuncod "),
            QStringLiteral("join cstpiscofins on cstpiscofins_regtribcod=empregtribcod and "
                           "cstpiscofins_cod=estcstpiscofinscod "),
            QStringLiteral("join depp on prodeppcod      = deppcod ")};
}

// Left joins: products without a section, category, subcategory or family still appear, with those
// columns null.
const char *const kClassificacao[] = {
    "left join secp on prosecpcod = secpcod ",
    "left join  cat on  procatcod = catcod ",
    "left join scat on proscatcod = scatcod ",
    "left join fam on profamcod=famcod ",
};

// Tax rules for sales inside the company's own state, with the state of the company's city as both
// origin and destination. coalesce picks the product's own rule (tribpro) before the NCM rule
// (trib) when it chooses the tax group.
const char *const kTributacao[] = {
    "left join trib on tribregtribcod=empregtribcod and tribncm=proncm and tribufdest = empmun.munufsigla and "
    "tribuforig = empmun.munufsigla ",
    "left join tribpro on tribproprocod=procod and tribproregtribcod=empregtribcod and tribproufdest = "
    "empmun.munufsigla and tribprouforig = empmun.munufsigla ",
    "left join gt on coalesce(tribprogtcod,tribgtcod)=gtcod ",
};

// Appends each fixed fragment of a C array as UTF-8. The count comes from the array type, so a
// fragment can be added without changing a size.
template <std::size_t N>
void acrescenta(QStringList &linhas, const char *const (&partes)[N])
{
    for (const char *p : partes)
        linhas << QString::fromUtf8(p);
}

// "S" / "N" for the second and third items of a combo box; empty for the
// first ("does not apply").
QString simNao(const TComboBox *c)
{
    // Example: a combo at its second item, such as Vende, yields "S"; at its third item it yields
    // "N"; at its first item or with nothing selected (-1) it yields an empty string, which every
    // caller treats as no condition or no change.
    return c->ItemIndex() == 1 ? QStringLiteral("S") : c->ItemIndex() == 2 ? QStringLiteral("N") : QString();
}

} // namespace

TFormAdmProduto::TFormAdmProduto(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAdmProduto"));
    SetCaption(QStringLiteral("Administração de Produtos"));
    resize(960, 640);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbExportar = new TToolButton(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"),
                                 QStringLiteral("Exportar Produtos Geral"));
    tbExportarProEntrada =
        new TToolButton(ToolBar1, QStringLiteral("tbExportarProEntrada"), QStringLiteral("Exportar C/ Entrada"),
                        QStringLiteral("Somente produtos que contém entrada"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    ToolBar1->SetButtonSize(90, 36);
    // Export and print stay disabled until a selection returns rows; tbSelecionarClick sets them
    // from each list.
    for (TToolButton *b : {tbExportar, tbExportarProEntrada, tbImprimir})
        b->setEnabled(false);
    auto *titulo = new TPanel(this, QStringLiteral("ADMINISTRAÇÃO DE PRODUTOS [v26.05.13.1]"));
    titulo->SetBounds(0, 40, 960, 22);

    PageControl1 = new TPageControl(this);
    PageControl1->SetBounds(4, 66, 952, 570);
    TabFiltro = new TTabSheet(PageControl1, QStringLiteral("Filtro"));
    TabProdutos = new TTabSheet(PageControl1, QStringLiteral("Produtos"));
    TabAplicar = new TTabSheet(PageControl1, QStringLiteral("Aplicar"));

    // "Filtro".
    QWidget *p = TabFiltro;
    EditFBusca = edit(p, "EditFBusca", QStringLiteral("Trecho"), 8, 4, 300);
    (new TCompCtrl(EditFBusca))->AceitarMaiusculasSemAcento();
    CBFCampo = combo(p, "CBFCampo", QStringLiteral("Campo"),
                     {QStringLiteral("Descrição Produto"), QStringLiteral("Embalagem"), QStringLiteral("NCM"),
                      QStringLiteral("Nat. Receita"), QStringLiteral("Referência")},
                     316, 4);
    // Filter lookups use the shared Consulta statements, the same ones the apply tab uses for the
    // same registers.
    EditFForCod = codigo(p, "EditFForCod", QStringLiteral("Fornecedor"), 8, 44, kFornecedor);
    EditFDepCod = codigo(p, "EditFDepCod", QStringLiteral("Departamento"), 8, 84, kDepartamento);
    EditFSecpCod = codigo(p, "EditFSecpCod", QStringLiteral("Seção"), 8, 124, kSecao);
    EditFCatCod = codigo(p, "EditFCatCod", QStringLiteral("Categoria"), 8, 164, kCategoria);
    EditFScatCod = codigo(p, "EditFScatCod", QStringLiteral("Subcategoria"), 8, 204, kSubcategoria);
    EditFCECod = codigo(p, "EditFCECod", QStringLiteral("Categoria de Comissão"), 8, 244, kComissao);
    EditFApCod = codigo(p, "EditFApCod", QStringLiteral("Aplicação"), 8, 284, kAplicacao);
    EditFFamCod = codigo(p, "EditFFamCod", QStringLiteral("Família"), 8, 324, kFamilia);
    // Because of the left joins and the where on est, this lookup finds brands with no products,
    // or brands with at least one product whose estforalinha is 'N' or null. The apply tab's brand
    // lookup lists every brand.
    EditMarcaCod = codigo(p, "EditMarcaCod", QStringLiteral("Marca"), 8, 364,
                          "select DISTINCT marcasdes from marcas LEFT JOIN pro ON marcascod = promarcascod LEFT JOIN "
                          "est ON estprocod = procod where marcascod = :0 and (estforalinha = 'N' OR estforalinha IS "
                          "NULL)",
                          "select DISTINCT marcascod as Cód,marcasdes as Descrição from marcas LEFT JOIN pro ON "
                          "marcascod = promarcascod LEFT JOIN est ON estprocod = procod where marcasdes like :0 and "
                          "(estforalinha = 'N' OR estforalinha IS NULL) order by marcasdes");
    cbNCM = combo(p, "cbNCM", QStringLiteral("Possui NCM"), kIndiferente, 330, 44);
    cbPossuiCEST = combo(p, "cbPossuiCEST", QStringLiteral("Possui CEST"), kIndiferente, 480, 44);
    // Joined to pro, so the filter's NCM lookup finds only NCMs that some product uses; the apply
    // tab's NCM lookup lists all of them.
    EditFNCMCod = codigo(p, "EditFNCMCod", QStringLiteral("NCM"), 330, 84,
                         "select ncmdes from ncm join pro on proncm = ncmnum where ncmnum = :0;",
                         "select distinct ncmnum as Codigo,ncmdes as Descrição from ncm join pro on proncm = ncmnum "
                         "where ncmdes like :0 order by ncmdes;");
    EditFGTCod =
        codigo(p, "EditFGTCod", QStringLiteral("Grupo Trib."), 330, 124, "select gtdes from gt where gtcod=:0;",
               "select gtcod as Codigo,gtdes as Descrição from gt where gtdes like :0 order by gtdes;");
    EditFCSTPISCod =
        codigo(p, "EditFCSTPISCod", QStringLiteral("CST PIS/COFINS"), 330, 164,
               "select cast(cstpiscofins_descricao as varchar(254)) from cstpiscofins where "
               "cstpiscofins_cod = :0;",
               "select distinct cstpiscofins_cod as Codigo,cast(cstpiscofins_descricao as varchar(254)) as "
               "Descrição from cstpiscofins where cstpiscofins_descricao like :0 order by "
               "cstpiscofins_descricao ;");
    EditFCestCod = codigo(p, "EditFCestCod", QStringLiteral("CEST"), 330, 204, kCest);
    EditIPICod = codigo(p, "EditIPICod", QStringLiteral("CST IPI"), 330, 244, kCstIpi);
    cbForadeLinha =
        combo(p, "cbForadeLinha", QStringLiteral("Fora de Linha"),
              {QStringLiteral("Ativos"), QStringLiteral("Fora de Linha"), QStringLiteral("Todos")}, 330, 284);
    cbDispVen1 = combo(p, "cbDispVen1", QStringLiteral("Disponível Venda"), kVendeFiltro, 480, 284);
    cbDispFV1 = combo(p, "cbDispFV1", QStringLiteral("Disponível Força de Venda"), kVendeFiltro, 630, 284);
    cbb2b = combo(p, "cbb2b", QStringLiteral("B2B"), kVendeFiltro, 780, 284);
    cbOrdem = combo(
        p, "cbOrdem", QStringLiteral("Ordenação"),
        {QStringLiteral("Descrição"), QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("NCM")},
        330, 324);
    EditNumRegistros = edit(p, "EditNumRegistros", QStringLiteral("Limitar Número de Registros"), 480, 324);
    // The list starts limited to 1000 rows; OrdemELimite drops the limit only when this edit is
    // cleared.
    EditNumRegistros->SetText(QStringLiteral("1000"));
    (new TCompCtrl(EditNumRegistros))->AceitarDigitos();
    new TCompCtrl(cbNCM);
    CbStatusVenda =
        combo(p, "CbStatusVenda", QStringLiteral("Status de Venda"),
              {QStringLiteral("Todos"), QStringLiteral("Nunca Vendido"), QStringLiteral("Ultimos X Dias")}, 630, 324);
    EditDiasStatusVenda = edit(p, "EditDiasStatusVenda", QStringLiteral("Dias"), 780, 324);
    (new TCompCtrl(EditDiasStatusVenda))->AceitarDigitos();
    // The days only count for Ultimos X Dias, the third item of CbStatusVenda; CbStatusVendaChange
    // turns this edit on and off.
    EditDiasStatusVenda->SetEnabled(false);
    EditEndPro = edit(p, "EditEndPro", QStringLiteral("Endereço"), 330, 364, 100);
    EditDepPro = edit(p, "EditDepPro", QStringLiteral("Depósito"), 440, 364, 50);
    EditRuaPro = edit(p, "EditRuaPro", QStringLiteral("Rua"), 500, 364, 50);
    EditPredioPro = edit(p, "EditPredioPro", QStringLiteral("Prédio"), 560, 364, 50);
    EditNivelPro = edit(p, "EditNivelPro", QStringLiteral("Nível"), 620, 364, 50);
    EditAptoPro = edit(p, "EditAptoPro", QStringLiteral("Apto"), 680, 364, 50);

    // "Produtos".
    QueryPro.SetName(QStringLiteral("QueryPro"));
    QueryPro.SetDatabase(vuzov);
    // The marks live only in the grid: the rows are cached and never written.
    QueryPro.SetCachedUpdates(true);
    DsPro.SetDataSet(&QueryPro);
    DBGrid1 = new TDBGrid(TabProdutos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(0, 0, 944, 540);
    DBGrid1->SetDataSource(&DsPro);
    // Field names and captions in column order. chk must stay first, because tbSelecionarClick
    // makes column 0 the mark column.
    static const char *const colunas[][2] = {{"chk", " "},
                                             {"procod", "Cód.Pro"},
                                             {"proref", "Referência"},
                                             {"prodes", "Descrição"},
                                             {"uvedes", "Embalagem"},
                                             {"uveun", "UND"},
                                             {"uvecodbar", "Cod.Barras"},
                                             {"uvedivunit", "Divisor"},
                                             {"uvepesobruto", "Peso.Bruto"},
                                             {"uvepesoliq", "Peso.Líq"},
                                             {"situacao", "Situacao"},
                                             {"genero", "Gênero"},
                                             {"proncm", "NCM"},
                                             {"procest", "CEST"},
                                             {"uf", "UF"},
                                             {"gtcod", "Cód.GT"},
                                             {"figtributaria", "Descrição Figura Tributária"},
                                             {"cred_icms", "Créd.ICMS"},
                                             {"csticms", "CST.ICMS"},
                                             {"aliqicms", "Alíq.ICMS"},
                                             {"reducaoicms", "Red.ICMS"},
                                             {"mva", "MVA"},
                                             {"estcstpiscofinscod", "CST PIS/COFINS"},
                                             {"pis", "Aliq.PIS"},
                                             {"cofins", "Aliq.COFINS"},
                                             {"natreceita", "Nat.Receita"},
                                             {"estcstipicod", "CST IPI"},
                                             {"estaliqipi", "Alíq.IPI"},
                                             {"marcascod", "Cód.Marca"},
                                             {"marcasdes", "Marca"},
                                             {"deppcod", "Cód.Dep"},
                                             {"deppdes", "Departamento"},
                                             {"secpcod", "Cód.Sec"},
                                             {"secpdes", "Seção"},
                                             {"catcod", "Cód.Cat"},
                                             {"catdes", "Categoria"},
                                             {"scatcod", "Cód.Sub"},
                                             {"scatdes", "Subcategoria"},
                                             {"famdes", "Família"},
                                             {"parcod", "Cód.Forn"},
                                             {"parfan", "Fornecedor"},
                                             {"fornuf", "UF"},
                                             {"estendresumido", "Endereço"},
                                             {"estenddeposito", "Depósito"},
                                             {"estendrua", "Rua"},
                                             {"estendpredio", "Prédio"},
                                             {"estendnivel", "Nível"},
                                             {"estendapto", "Apto"}};
    for (const auto &c : colunas)
        DBGrid1->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    // Second list: products found with a last entry. tbSelecionarClick fills it, and only the
    // entry export uses it.
    QProRell.SetName(QStringLiteral("QProRell"));
    QProRell.SetDatabase(vuzov);
    DsProRell.SetDataSet(&QProRell);

    // "Aplicar".
    p = TabAplicar;
    // Apply fields reuse the filter's Consulta statements, so a code the filter accepts looks up
    // the same way here.
    EditAForCod = codigo(p, "EditAForCod", QStringLiteral("Fornecedor"), 8, 4, kFornecedor);
    // Index 1, Principal, makes AplicarProduto demote the product's other suppliers first.
    cbFornTipo = combo(p, "cbFornTipo", QStringLiteral("Tipo"),
                       {QStringLiteral("Alternativo"), QStringLiteral("Principal")}, 330, 4);
    EditADepCod = codigo(p, "EditADepCod", QStringLiteral("Departamento"), 8, 44, kDepartamento);
    EditASecpCod = codigo(p, "EditASecpCod", QStringLiteral("Seção"), 8, 84, kSecao);
    EditACatCod = codigo(p, "EditACatCod", QStringLiteral("Categoria"), 8, 124, kCategoria);
    EditAScatCod = codigo(p, "EditAScatCod", QStringLiteral("Subcategoria"), 8, 164, kSubcategoria);
    EditANCMCod = codigo(p, "EditANCMCod", QStringLiteral("NCM"), 8, 204, "select ncmdes from ncm where ncmnum = :0;",
                         "select ncmnum as Codigo,ncmdes as Descrição from ncm where ncmdes like :0 order by ncmdes;");
    // This lookup differs from the ones codigo builds: both statements join the company's tax
    // regime, so only the CSTs of that regime are found, and SoDigitos is turned off, which codigo
    // never does.
    EditACSTPisCofinsCod = new TEdit(p);
    {
        auto *l = new TLabel(p, QStringLiteral("CST PIS/COFINS"));
        l->SetBounds(8, 244, 160, 16);
        EditACSTPisCofinsCod->SetName(QStringLiteral("EditACSTPisCofinsCod"));
        EditACSTPisCofinsCod->SetBounds(8, 260, 70, 22);
        auto *b = new TBitBtn(p);
        b->SetBounds(80, 260, 24, 22);
        auto *des = new TEdit(p);
        des->SetReadOnly(true);
        des->SetBounds(106, 260, 200, 22);
        // The company is the session's integer; the typed code is a parameter.
        (new TCriadorLookup(EditACSTPisCofinsCod, {des}, b, [](QObject *, quint8 tipo, QString &sql) {
            const QString juncao = QStringLiteral("      join regtrib on regtribcod = cstpiscofins_regtribcod         "
                                                  "join emp on empregtribcod = regtribcod                           "
                                                  "        and empparcod = %1 ")
                                       .arg(CodigoEmpresa);
            if (tipo == 1)
                sql = QStringLiteral("select cast(cstpiscofins_descricao as varchar(254)) from cstpiscofins") + juncao +
                      QStringLiteral("where cstpiscofins_cod = :0");
            else if (tipo == 2)
                sql = QStringLiteral("select cstpiscofins_cod as Codigo,cast(cstpiscofins_descricao as varchar(254)) "
                                     "as Descrição from cstpiscofins") +
                      juncao + QStringLiteral("where cstpiscofins_descricao like :0 order by cstpiscofins_descricao;");
        }))->SoDigitos = false;
    }
    EditACestCod = codigo(p, "EditACestCod", QStringLiteral("CEST"), 8, 284, kCest);
    // Clears the CEST of every marked product. AplicarProduto does this after writing a typed
    // CEST, so when both are set the clearing wins.
    cbACESTExtCod = new TCheckBox(p, QStringLiteral("Apagar"));
    cbACESTExtCod->setGeometry(312, 300, 80, 20);
    EditAIPICod = codigo(p, "EditAIPICod", QStringLiteral("CST IPI"), 8, 324, kCstIpi);
    EditAAliqIPI = edit(p, "EditAAliqIPI", QStringLiteral("Alíq. IPI"), 8, 364);
    (new TCompCtrl(EditAAliqIPI))->AceitarNumeros();
    ChAproveitaIPI = new TCheckBox(p, QStringLiteral("Aproveita créd.IPI"));
    ChAproveitaIPI->setGeometry(90, 380, 160, 20);
    ChAproveitaICMS = new TCheckBox(p, QStringLiteral("Aproveita créd.ICMS"));
    ChAproveitaICMS->setGeometry(250, 380, 160, 20);
    // Half-ticked: the flag is left as each product has it; ticked or
    // cleared by the user, it is written into every marked product.
    for (TCheckBox *c : {ChAproveitaIPI, ChAproveitaICMS}) {
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
    }
    EditACeCod = codigo(p, "EditACeCod", QStringLiteral("Categoria de Comissão"), 480, 44, kComissao);
    EditAAppCod = codigo(p, "EditAAppCod", QStringLiteral("Aplicação"), 480, 84, kAplicacao);
    EditAFamCod = codigo(p, "EditAFamCod", QStringLiteral("Família"), 480, 124, kFamilia);
    EditAMarcaCod = codigo(p, "EditAMarcaCod", QStringLiteral("Marca"), 480, 164,
                           "select marcasdes as Descrição from marcas where marcascod =:0 ",
                           "select marcascod as Código, marcasdes as Descrição from marcas where cast(marcasdes as "
                           "varchar(254)) like :0 order by marcasdes");
    // Other supplier expenses, written together with the kind chosen beside them into every
    // supplier row of each marked product.
    EditDespForn = edit(p, "EditDespForn", QStringLiteral("Outras Desp. Forn."), 480, 204);
    (new TCompCtrl(EditDespForn))->AceitarNumeros();
    cbDespFornTipo = combo(p, "cbDespFornTipo", QStringLiteral("Tipo"),
                           {QStringLiteral("Percentual"), QStringLiteral("Valor")}, 580, 204);
    // Unlike the filter's Fora de Linha combo, this one starts at Não se aplica and changes
    // nothing by default.
    cbAForadeLinha =
        combo(p, "cbAForadeLinha", QStringLiteral("Fora de Linha"),
              {QStringLiteral("Não se aplica"), QStringLiteral("Ativos"), QStringLiteral("Fora de Linha")}, 480, 244);
    cbDispVen2 = combo(p, "cbDispVen2", QStringLiteral("Disponível Venda"), kVendeFiltro, 630, 244);
    cbDispFV2 = combo(p, "cbDispFV2", QStringLiteral("Disponível Força de Venda"), kVendeFiltro, 780, 244);
    cbAb2b = combo(p, "cbAb2b", QStringLiteral("B2B"),
                   {QStringLiteral("Não se aplica"), QStringLiteral("Vende"), QStringLiteral("Não venda")}, 480, 284);
    // These address edits are not left empty: MostrarEndereco fills them from the current row and
    // records what they showed.
    DBEditEndereco = edit(p, "DBEditEndereco", QStringLiteral("Endereço"), 480, 324, 100);
    DBEditDep = edit(p, "DBEditDep", QStringLiteral("Depósito"), 590, 324, 50);
    DBEditRua = edit(p, "DBEditRua", QStringLiteral("Rua"), 650, 324, 50);
    DBEditPredio = edit(p, "DBEditPredio", QStringLiteral("Prédio"), 710, 324, 50);
    DBEditNivel = edit(p, "DBEditNivel", QStringLiteral("Nível"), 770, 324, 50);
    DBEditApto = edit(p, "DBEditApto", QStringLiteral("Apto"), 830, 324, 50);
    bbAplicar = new TBitBtn(p, QStringLiteral("&Aplicar"));
    bbAplicar->SetName(QStringLiteral("bbAplicar"));
    bbAplicar->SetBounds(8, 420, 100, 28);
    // Hidden until an apply starts; TerminarAplicacao hides it again.
    Prgss = new QProgressBar(p);
    Prgss->setObjectName(QStringLiteral("Prgss"));
    Prgss->setGeometry(120, 424, 400, 20);
    Prgss->hide();

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbExportarProEntrada->OnClick = [this](TObject *s) { tbExportarProEntradaClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbAplicar->OnClick = [this](TObject *s) { bbAplicarClick(s); };
    CbStatusVenda->OnChange = [this](TObject *s) { CbStatusVendaChange(s); };
    // Each move in the list rewrites the address edits and their recorded texts, so address
    // changes typed but not yet applied are replaced when the row changes.
    QueryPro.AfterScroll = [this](TDataSet *) { MostrarEndereco(); };
}

TFormAdmProduto::~TFormAdmProduto()
{
    if (FormAdmProduto == this)
        FormAdmProduto = nullptr;
}

void TFormAdmProduto::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // The grid wrapper is made here, not in the constructor, so every use of m_grade, such as in
    // tbSelecionarClick, relies on FormCreate having run first.
    m_grade = std::make_unique<TGridCustomizado>(DBGrid1);
}

void TFormAdmProduto::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Every showing of the form starts on the filter tab.
    PageControl1->SetActivePage(TabFiltro);
}

void TFormAdmProduto::CbStatusVendaChange(TObject *)
{
    // Index 2 is Ultimos X Dias. Choosing any other item clears the days, so an old number does
    // not stay in the edit.
    const bool dias = CbStatusVenda->ItemIndex() == 2;
    EditDiasStatusVenda->SetEnabled(dias);
    if (dias)
        EditDiasStatusVenda->SetFocus();
    else
        EditDiasStatusVenda->Clear();
}

// Each criterion that is set adds one line starting with "and". The grid and entry statements put
// "where 1=1" before these lines, so every fragment can start that way. Typed values go through
// parametro; only fixed column names and the letters S and N are written into the text itself.
QString TFormAdmProduto::Criterios(QVariantList &valores) const
{
    QStringList c;
    // Example: the supplier edit holding "  42 " adds "and fpeforparcod = " followed by the
    // placeholder, with the trimmed text "42" as its value.
    auto igual = [&](const char *condicao, const TEdit *e) {
        if (!texto(e).isEmpty())
            c << QString::fromLatin1(condicao) + parametro(valores, texto(e));
    };
    // Sim keeps the rows where the column is set and Não keeps those where it is null; Indiferente
    // adds nothing.
    auto possui = [&](const TComboBox *combo, const char *coluna) {
        if (combo->ItemIndex() == 1)
            c << QStringLiteral("and (%1 is not null) ").arg(QLatin1String(coluna));
        else if (combo->ItemIndex() == 2)
            c << QStringLiteral("and (%1 is null)     ").arg(QLatin1String(coluna));
    };
    auto vende = [&](const TComboBox *combo, const char *coluna) {
        const QString sn = simNao(combo);
        if (!sn.isEmpty())
            c << QStringLiteral("and %1 = '%2'").arg(QLatin1String(coluna), sn);
    };
    igual("and fpeforparcod = ", EditFForCod);
    possui(cbNCM, "proncm");
    igual("and proncm = ", EditFNCMCod);
    possui(cbPossuiCEST, "procest");
    igual("and procest = ", EditFCestCod);
    igual("and prodeppcod = ", EditFDepCod);
    igual("and prosecpcod = ", EditFSecpCod);
    igual("and procatcod = ", EditFCatCod);
    igual("and proscatcod = ", EditFScatCod);
    igual("and estcecod = ", EditFCECod);
    igual("and estappcod = ", EditFApCod);
    // The tax group matches either the product's own rule or the NCM rule. The code is passed
    // twice because each placeholder takes its own position in valores.
    if (!texto(EditFGTCod).isEmpty()) {
        const QString a = parametro(valores, texto(EditFGTCod));
        const QString b = parametro(valores, texto(EditFGTCod));
        c << QStringLiteral("and (tribprogtcod = %1 or tribgtcod = %2)").arg(a, b);
    }
    igual("and estcstpiscofinscod = ", EditFCSTPISCod);
    igual("and profamcod = ", EditFFamCod);
    igual("and promarcascod = ", EditMarcaCod);
    igual("and estendresumido = ", EditEndPro);
    igual("and estendrua = ", EditRuaPro);
    igual("and estenddeposito = ", EditDepPro);
    igual("and estendnivel = ", EditNivelPro);
    igual("and estendpredio = ", EditPredioPro);
    igual("and estendapto = ", EditAptoPro);
    vende(cbDispVen1, "estdispven");
    vende(cbDispFV1, "estdispfv");
    vende(cbb2b, "estdispb2b");
    // The typed text keeps its own wildcards; only the trailing one is added.
    static const char *const campos[] = {" and prodes like ", " and uvedes like ", " and proncm like ",
                                         " and estnatreceita like ", " and proref like "};
    // Unlike the other criteria, the search text is not trimmed. Example: "ABC" with Campo NCM
    // adds " and proncm like " with "ABC%" bound, which matches every NCM starting with ABC. The
    // five fragments follow the combo's five items in order.
    if (!EditFBusca->Text().isEmpty() && CBFCampo->ItemIndex() >= 0)
        c << QString::fromLatin1(campos[CBFCampo->ItemIndex()]) +
                 parametro(valores, EditFBusca->Text() + QLatin1Char('%'));
    if (cbForadeLinha->ItemIndex() == 0)
        c << QStringLiteral(" and estforalinha = 'N'");
    else if (cbForadeLinha->ItemIndex() == 1)
        c << QStringLiteral(" and estforalinha = 'S'");
    if (CbStatusVenda->ItemIndex() == 0) {
        c << QStringLiteral(" and 1=1");
    } else if (CbStatusVenda->ItemIndex() == 1) {
        c << QStringLiteral(" and estdtultentr is null");
    } else if (CbStatusVenda->ItemIndex() == 2) {
        // Example: 30 keeps the products whose estdtultentr is 30 or more days before the current
        // date. Rows where that date is null give a null difference and are left out. An empty or
        // non-numeric days edit throws before any query runs.
        bool ok = false;
        const int dias = texto(EditDiasStatusVenda).toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("Informe o número de dias."));
        c << QStringLiteral(" and CURRENT_DATE - estdtultentr >= ") + parametro(valores, dias);
    }
    return c.join(QLatin1Char('\n'));
}

// Order column taken from the combo, with -1 (no item) falling back to the description. Example:
// "1000" adds "limit" with 1000 bound; an empty edit adds no limit; "-5" or "abc" throws, quoting
// the text. This runs after Criterios, so the limit is the last value of either statement.
QString TFormAdmProduto::OrdemELimite(QVariantList &valores) const
{
    static const char *const colunas[] = {"prodes", "procod", "proref", "proncm"};
    QString s = QStringLiteral("order by ") + QString::fromLatin1(colunas[qMax(0, cbOrdem->ItemIndex())]);
    if (!texto(EditNumRegistros).isEmpty()) {
        bool ok = false;
        const qint64 limite = texto(EditNumRegistros).toLongLong(&ok);
        if (!ok || limite < 0)
            throw Exception(QStringLiteral("Número de registros inválido: '%1'").arg(texto(EditNumRegistros)));
        s += QStringLiteral("\nlimit ") + parametro(valores, limite);
    }
    return s;
}

// Builds the grid statement. The values grow in a fixed order: the company from juncoes, then the
// criteria, then the limit. The chained << on the last line is evaluated left to right, so
// Criterios' values come before OrdemELimite's.
QString TFormAdmProduto::SqlGrade(QVariantList &valores) const
{
    QStringList linhas;
    acrescenta(linhas, kGradeColunas);
    linhas << juncoes(valores);
    acrescenta(linhas, kClassificacao);
    acrescenta(linhas, kTributacao);
    linhas << QStringLiteral("where 1=1 ") << Criterios(valores) << OrdemELimite(valores);
    return linhas.join(QLatin1Char('\n'));
}

// Same filter as the grid, with the product's last entry invoice and its item joined in. Only
// products whose last entry is found appear here, each with the tax figures of that item.
QString TFormAdmProduto::SqlEntrada(QVariantList &valores) const
{
    QStringList linhas;
    acrescenta(linhas, kEntradaColunas);
    linhas << juncoes(valores);
    linhas << QStringLiteral("join nf on nfempparcod = estempparcod and estnfultentr = nfnum and "
                             "estserieultentr = nfserie and estforparcodultentr = nfparcod ")
           << QStringLiteral("join nfi on nfinfcod = nfcod and nfiprocod = procod ");
    acrescenta(linhas, kClassificacao);
    // The tax rules are joined as in the grid, so that the tax-group
    // criterion finds its columns here too.
    acrescenta(linhas, kTributacao);
    linhas << QStringLiteral("where 1=1 ") << Criterios(valores) << OrdemELimite(valores);
    return linhas.join(QLatin1Char('\n'));
}

void TFormAdmProduto::AbrirLista(TQuery &query, const QString &sql, const QVariantList &valores)
{
    // The query is closed before its text is replaced. The values are bound by index, so valores
    // must hold one value per placeholder, in order.
    query.Close();
    query.SQL.SetText(sql);
    for (int i = 0; i < valores.size(); ++i)
        query.Params[i].SetValue(valores[i]);
    query.Open();
}

void TFormAdmProduto::tbSelecionarClick(TObject *)
{
    // An exception from the criteria or the limit is thrown while the statement is built, before
    // AbrirLista closes either list.
    QVariantList valores;
    AbrirLista(QueryPro, SqlGrade(valores), valores);
    for (const char *peso : {"uvepesobruto", "uvepesoliq"})
        QueryPro.FieldByName(QString::fromLatin1(peso))->SetDisplayFormat(QStringLiteral("##,##0.000"));
    // The mark column is set again after each reopen, always on column 0, which is chk.
    m_grade->DefinirColunaMarcacao(DBGrid1->Columns(0));
    // The values are rebuilt for the entry statement, which calls parametro again from the company
    // onward. Reusing the grid's values would shift every position.
    valores.clear();
    AbrirLista(QProRell, SqlEntrada(valores), valores);
    PageControl1->SetActivePage(TabProdutos);
    // Each button follows its own list: export and print depend on QueryPro, and the entry export
    // depends on QProRell.
    tbExportar->setEnabled(!QueryPro.IsEmpty());
    tbImprimir->setEnabled(!QueryPro.IsEmpty());
    tbExportarProEntrada->setEnabled(!QProRell.IsEmpty());
    // Fills the address edits from the new current row and records them as unchanged.
    MostrarEndereco();
}

void TFormAdmProduto::MostrarEndereco()
{
    // With no open list or no rows, every address edit is emptied and recorded as empty.
    const bool linha = QueryPro.Active() && !QueryPro.IsEmpty();
    const std::pair<TEdit *, const char *> campos[] = {
        {DBEditEndereco, "estendresumido"}, {DBEditDep, "estenddeposito"}, {DBEditRua, "estendrua"},
        {DBEditPredio, "estendpredio"},     {DBEditNivel, "estendnivel"},  {DBEditApto, "estendapto"}};
    // The map holds what each edit showed; the mudou check in AplicarProduto compares the edits
    // against it.
    m_enderecoMostrado.clear();
    for (const auto &[e, campo] : campos) {
        e->SetText(linha ? QueryPro.FieldByName(QString::fromLatin1(campo))->AsString() : QString());
        m_enderecoMostrado.insert(e, e->Text());
    }
}

void TFormAdmProduto::tbExportarClick(TObject *)
{
    // Opens the export dialog modally over the grid query, so it exports the whole product list.
    TFormAdmProdutoExporta exporta(&QueryPro, this);
    exporta.ShowModal();
}

void TFormAdmProduto::tbExportarProEntradaClick(TObject *)
{
    // Nothing is written when the entry list is closed or empty; the user only gets a message.
    if (!QProRell.Active() || QProRell.IsEmpty()) {
        Mensagem(QStringLiteral("Não há o que ser exportado!"), 4);
        return;
    }
    // Writes to the desktop folder under a fixed name, so every export of this list uses the same
    // name.
    ExportaDados(&QProRell, QDir(PastaDesktop()).filePath(QStringLiteral("Relação de Produtos com Entrada")));
}

void TFormAdmProduto::AplicarProduto(int procod)
{
    // Writes the apply tab's changes into one product of the session's company. Each change is its
    // own statement, run inside the transaction that bbAplicarClick opens.
    const int empresa = CodigoEmpresa;
    const QVariantList chave{procod, empresa};
    // Example: a product has suppliers 5 (P) and 7 (A). Applying 7 as Principal first sets both to
    // A; the insert then conflicts on company, product and 7 and sets its kind to P, leaving 7 as
    // the only principal. A supplier new to the product is inserted with fpemult 1.
    if (!texto(EditAForCod).isEmpty()) {
        const int fornecedor = texto(EditAForCod).toInt();
        const bool principal = cbFornTipo->ItemIndex() == 1;
        // Another workstation changing the same product's suppliers waits
        // here, so that only one of them ends as the principal.
        AbreConsulta(
            QStringLiteral("select fpeforparcod from fpe where fpeprocod = :0 and fpeempparcod = :1 for update"),
            chave);
        if (principal)
            ExecutaSQL(QStringLiteral("update fpe set fpetipo = 'A' where fpeprocod = :0 and fpeempparcod = :1 "),
                       chave);
        ExecutaSQL(QStringLiteral("insert into fpe ( fpeempparcod ,fpeprocod ,fpeforparcod ,fpetipo , fpemult  ) "
                                  "values (:0,:1,:2,:3,:4) on conflict (fpeempparcod, fpeprocod, fpeforparcod) do "
                                  "update set fpetipo = excluded.fpetipo"),
                   QVariantList{empresa, procod, fornecedor, principal ? QStringLiteral("P") : QStringLiteral("A"), 1});
    }

    enum Tabela { Pro, Est, Fpe };
    // The column name goes into the text through arg, while the value is :0, the product :1 and,
    // for est and fpe, the company :2. The fpe update reaches every supplier row of the product.
    auto escreve = [&](Tabela t, const char *coluna, const QVariant &valor) {
        static const char *const comandos[] = {"update pro set %1 = :0 where procod= :1 ",
                                               "update est set %1 = :0 where estprocod= :1 and estempparcod = :2 ",
                                               "update fpe set %1 = :0 where fpeprocod= :1 and fpeempparcod = :2 "};
        QVariantList p{valor, procod};
        if (t != Pro)
            p << empresa;
        ExecutaSQL(QString::fromLatin1(comandos[t]).arg(QLatin1String(coluna)), p);
    };
    // A number is written only above zero, a text only when not empty.
    auto numero = [&](Tabela t, const char *coluna, const TEdit *e) {
        // Example: "12" writes 12, while "0" or a negative figure writes nothing, so this lambda
        // can never clear a code or a number.
        const kv::Decimal v = TextoParaValor(texto(e));
        if (v.sign() > 0)
            escreve(t, coluna, QVariant::fromValue(v));
    };
    auto textoCol = [&](Tabela t, const char *coluna, const QString &valor) {
        if (!valor.isEmpty())
            escreve(t, coluna, valor);
    };

    numero(Pro, "prodeppcod", EditADepCod);
    numero(Pro, "prosecpcod", EditASecpCod);
    numero(Pro, "procatcod", EditACatCod);
    numero(Pro, "proscatcod", EditAScatCod);
    // NCM and CEST are written as typed text.
    textoCol(Pro, "proncm", texto(EditANCMCod));
    textoCol(Pro, "procest", texto(EditACestCod));
    if (cbACESTExtCod->isChecked())
        ExecutaSQL(QStringLiteral("update pro set procest = null where procod=:0"), procod);
    numero(Pro, "profamcod", EditAFamCod);
    numero(Pro, "promarcascod", EditAMarcaCod);

    numero(Est, "estcecod", EditACeCod);
    numero(Est, "estappcod", EditAAppCod);
    // The address edits show the current row's address: only what the user
    // changed there is written, or every marked product would get that
    // row's address.
    const auto mudou = [this](TEdit *e) { return e->Text() != m_enderecoMostrado.value(e, e->Text()); };
    // Example: the row showed Rua 3 and the user typed 7, so rua 7 goes into every marked product,
    // while the untouched parts are skipped. An edit missing from the map is compared with its own
    // text and counts as unchanged. Parts other than the summary go through numero, so a changed
    // part of 0 is not written.
    if (mudou(DBEditEndereco))
        textoCol(Est, "estendresumido", texto(DBEditEndereco));
    for (const auto &[e, coluna] : {std::pair<TEdit *, const char *>{DBEditDep, "estenddeposito"},
                                    {DBEditRua, "estendrua"},
                                    {DBEditPredio, "estendpredio"},
                                    {DBEditNivel, "estendnivel"},
                                    {DBEditApto, "estendapto"}})
        if (mudou(e))
            numero(Est, coluna, e);

    // The kind goes with a typed expense: alone it would turn each supplier's
    // expense in money into a percentage of the same figure, or back.
    if (!texto(EditDespForn).isEmpty()) {
        escreve(Fpe, "fpeoutrasdespforntipovalor",
                cbDespFornTipo->ItemIndex() == 1 ? QStringLiteral("V") : QStringLiteral("P"));
        // Example: "5" with Percentual writes kind 'P' and 5 into every supplier row of the
        // product. Unlike numero, this writes the value even when it is zero.
        escreve(Fpe, "fpeoutrasdespforn", QVariant::fromValue(TextoParaValor(texto(EditDespForn))));
    }

    // The CST PIS/COFINS is written as text, as typed.
    textoCol(Est, "estcstpiscofinscod", texto(EditACSTPisCofinsCod));
    textoCol(Est, "estdispven", simNao(cbDispVen2));
    textoCol(Est, "estdispfv", simNao(cbDispFV2));
    // Ativos writes 'N', Fora de Linha writes 'S', and Não se aplica writes nothing.
    textoCol(Est, "estforalinha",
             cbAForadeLinha->ItemIndex() == 1   ? QStringLiteral("N")
             : cbAForadeLinha->ItemIndex() == 2 ? QStringLiteral("S")
                                                : QString());
    textoCol(Est, "estdispb2b", simNao(cbAb2b));
    // The IPI CST is a code of two digits: written as text, so "00" to "05"
    // keep their leading zero.
    textoCol(Est, "estcstipicod", texto(EditAIPICod));
    numero(Est, "estaliqipi", EditAAliqIPI);
    // Only a ticked or cleared box writes S or N; a half-ticked box leaves the column as it is.
    for (const auto &[c, coluna] : {std::pair<TCheckBox *, const char *>{ChAproveitaIPI, "estaprovcredipi"},
                                    {ChAproveitaICMS, "estaprovcredicms"}})
        if (c->checkState() != Qt::PartiallyChecked)
            escreve(Est, coluna, c->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
}

// Resets what must not carry into the next apply: the progress bar is hidden and both tri-state
// boxes go back to half-ticked. Codes and other edits keep their text.
void TFormAdmProduto::TerminarAplicacao()
{
    Prgss->hide();
    ChAproveitaIPI->setCheckState(Qt::PartiallyChecked);
    ChAproveitaICMS->setCheckState(Qt::PartiallyChecked);
}

void TFormAdmProduto::bbAplicarClick(TObject *)
{
    // Every marked row counts, also those a grid filter would hide.
    QList<int> marcados;
    // Marks are read from the cached rows by position, 1 to RecordCount; a row counts when its chk
    // holds "X".
    if (QueryPro.Active()) {
        TField *chk = QueryPro.FieldByName(QStringLiteral("chk"));
        TField *procod = QueryPro.FieldByName(QStringLiteral("procod"));
        for (int i = 1; i <= QueryPro.RecordCount(); ++i)
            if (QueryPro.ValueAt(i, chk).toString() == QLatin1String("X"))
                marcados << QueryPro.ValueAt(i, procod).toInt();
    }
    // With no marks, the user is sent to the list and nothing is checked or asked.
    if (marcados.isEmpty()) {
        Mensagem(QStringLiteral("Informe os Produtos para alteração."), 8);
        PageControl1->SetActivePage(TabProdutos);
        return;
    }
    // A code that names nothing would be written into every marked product.
    using kv::CodigoAplicado;
    // Each code is given with the field name to report. A false result means a typed code was
    // refused; the apply then stops, with the tri-state boxes reset, before any question or write.
    if (!kv::ConfereCodigosAplicados({{EditAForCod, "Fornecedor", CodigoAplicado::Numero},
                                      {EditADepCod, "Departamento"},
                                      {EditASecpCod, "Seção"},
                                      {EditACatCod, "Categoria"},
                                      {EditAScatCod, "Subcategoria"},
                                      {EditANCMCod, "NCM", CodigoAplicado::Texto},
                                      {EditACSTPisCofinsCod, "CST PIS/COFINS", CodigoAplicado::Texto},
                                      {EditACestCod, "CEST", CodigoAplicado::Texto},
                                      {EditAIPICod, "CST IPI", CodigoAplicado::Texto},
                                      {EditACeCod, "Categoria de Comissão"},
                                      {EditAAppCod, "Aplicação"},
                                      {EditAFamCod, "Família"},
                                      {EditAMarcaCod, "Marca"}})) {
        TerminarAplicacao();
        return;
    }
    // The figures too, before anything is asked or written: one that is no
    // number is refused naming its field.
    try {
        // Each address part must be an integer and the expense a number. The loop stops at the
        // first figure that throws, and TratarExcecaoEdit reports it.
        for (const auto &[edit, campo] : {std::pair<TEdit *, const char *>{DBEditDep, "Depósito"},
                                          {DBEditRua, "Rua"},
                                          {DBEditPredio, "Prédio"},
                                          {DBEditNivel, "Nível"},
                                          {DBEditApto, "Apto"}})
            kv::InteiroDoControle(edit, QString::fromUtf8(campo));
        kv::NumeroDoControle(EditDespForn, QStringLiteral("Outras Desp. Forn."));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        TerminarAplicacao();
        return;
    }
    // The question is asked only after every check has passed, so a refused code or figure never
    // reaches it.
    if (Mensagem(QStringLiteral("Deseja realmente aplicar as alterações?"), 16) != 6) {
        TerminarAplicacao();
        return;
    }
    // The bar counts products: its range runs from 0 to the number of marks and it moves one step
    // after each AplicarProduto.
    Prgss->setRange(0, int(marcados.size()));
    Prgss->setValue(0);
    Prgss->show();
    // All marked products change, or none does; a failure gives back the
    // marks and the apply tab as the user left them.
    kv::TelaDigitada digitada(this, {&QueryPro});
    // TelaDigitada is made before the transaction opens and is told Gravada only after the commit.
    TControleTransacao::IniciarTransacao(this);
    try {
        for (const int procod : std::as_const(marcados)) {
            AplicarProduto(procod);
            Prgss->setValue(Prgss->value() + 1);
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // Any exception, from any product, undoes every product already written in this apply,
        // resets the bar and boxes and goes on to the caller.
        TControleTransacao::DesfazerTransacao(this);
        TerminarAplicacao();
        throw;
    }
    digitada.Gravada();
    TerminarAplicacao();
    // The count is the number of marked products, including those for which no field was set to
    // change.
    Mensagem(QStringLiteral("Número de Produtos alterados: ") + QString::number(marcados.size()), 8);
}

// Keeps the data set to export, which is the grid query when opened from tbExportarClick; the
// folder edit starts at the desktop folder.
TFormAdmProdutoExporta::TFormAdmProdutoExporta(TDataSet *dados, QWidget *parent) : TFormBase(parent), m_dados(dados)
{
    SetName(QStringLiteral("FormAdmProdutoExporta"));
    SetCaption(QStringLiteral("Exportar"));
    resize(460, 110);
    auto *l = new TLabel(this, QStringLiteral("Local do Arquivo"));
    l->SetBounds(8, 8, 200, 16);
    EditLocal = new TEdit(this);
    EditLocal->SetName(QStringLiteral("EditLocal"));
    EditLocal->SetBounds(8, 26, 400, 22);
    EditLocal->SetText(PastaDesktop());
    bbLocal = new TBitBtn(this, QStringLiteral("..."));
    bbLocal->SetName(QStringLiteral("bbLocal"));
    bbLocal->SetHint(QStringLiteral("Procurar Diretório"));
    bbLocal->SetBounds(412, 26, 30, 22);
    bbExportar = new TBitBtn(this, QStringLiteral("&Exportar"));
    bbExportar->SetName(QStringLiteral("bbExportar"));
    bbExportar->SetBounds(8, 60, 100, 28);
    // The folder button lets the user pick a directory, which goes into EditLocal.
    bbLocal->OnClick = [this](TObject *) { EscolheDiretorio(EditLocal); };
    bbExportar->OnClick = [this](TObject *s) { bbExportarClick(s); };
}

TFormAdmProdutoExporta::~TFormAdmProdutoExporta() = default;

void TFormAdmProdutoExporta::bbExportarClick(TObject *)
{
    const QString pasta = EditLocal->Text().trimmed();
    // A blank folder returns without a message and writes nothing.
    if (pasta.isEmpty())
        return;
    // Each file name carries the server's date and time to the second, so exports made in
    // different seconds get different names.
    ExportaDados(m_dados, QDir(pasta).filePath(QStringLiteral("Adm_Produtos_") +
                                               DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}
