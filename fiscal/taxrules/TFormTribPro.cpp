/*
 * Sets up the per-product screen of the rule editor. The master grid lists products, and the rule
 * grid holds one row per product, regime, state of origin and destination state of a price book,
 * each taking a tax group. Both queries carry the same joins and end in where 1=1, so the clauses
 * MontaPesquisaPorEstado appends find the same tables in either. The delete statement takes its
 * four parameters in the order of ValoresExclui (regime, origin, destination, product). The insert
 * takes its five in the order of ValoresInclui (regime, origin, destination, group, product).
 */
#include "fiscal/taxrules/TFormTribPro.h"

#include "core/TGridCustomizado.h"
#include "fiscal/taxrules/RegrasPorEstado.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"

TFormTribPro *FormTribPro = nullptr;

namespace {

// Joins shared by both queries: the product's subcategory, category and section, its fpe row for
// the stock's company, and the stock's crce. All are left joins, so they keep every product row;
// the select distinct in both queries folds the rows they repeat.
const QString kJuncoesProdutoRegra = QStringLiteral(
    " left join scat on proscatcod = scatcod left join cat on procatcod = catcod left join secp on prosecpcod = secpcod"
    " left join fpe on fpeprocod = procod and fpeempparcod = estempparcod left join crce on estcecod = crcececod");

// A company without price books gives no rows: its rules would have no
// destination.
const QString kSqlRegrasProduto =
    QStringLiteral("select distinct regtribcod, regtribdes, mo.munufsigla as ufOrig, lpuf as ufDest, gtcod, gtdes,"
                   " cast(case when tribproufdest is not null then 'S' else 'N' end as varchar(1)) as presente, procod,"
                   " cast('N' as varchar(1)) as alterado"
                   " from pro join est on procod = estprocod join emp on empparcod = estempparcod"
                   " join par on parcod = empparcod join mun mo on mo.muncod = parmuncod join lp on lpempparcod = empparcod"
                   " left join depp on prodeppcod = deppcod")
    + kJuncoesProdutoRegra
    + QStringLiteral(" left join regtrib on empregtribcod = regtribcod left join tribpro on tribproregtribcod = regtribcod"
                     " and tribprouforig = mo.munufsigla and tribproufdest = lpuf and tribproprocod = procod"
                     " left join gt on gtcod = tribprogtcod where 1=1");

// Products without a registered NCM are not listed.
const QString kSqlProdutos = QStringLiteral("select distinct procod, prodes, proncm from pro join est on procod = estprocod"
                                            " join ncm on ncmnum = proncm join depp on prodeppcod = deppcod")
                             + kJuncoesProdutoRegra
                             + QStringLiteral(" left join tribpro on tribproprocod = procod where 1=1");

} // namespace

TFormTribPro::TFormTribPro(QWidget *parent)
    : TelaEditorRegras(parent, QStringLiteral("FormTribPro"), QStringLiteral("TRIBUTAÇÃO POR PRODUTO [v24.05.27.01]"),
                       QStringLiteral("Tributação por Produto"))
{
    m_textos.desistir = QStringLiteral("Deseja realmente desistir da operação?");
    m_textos.repeteLinhas = QStringLiteral("Tem certeza que deseja repetir os valores desse estado para os demais estados?");
    m_textos.repeteMestres =
        QStringLiteral("Tem certeza que deseja repetir os valores desse Produto para os demais Produtos?");
    m_textos.sucesso = QStringLiteral("Tributação por Produto atualizada com sucesso!");
    m_textos.teclaControle = QStringLiteral("Ctrl pressionado executa para todos os Produtos selecionados");
    // With sairNaEdicao false, MostraEstado disables Sair while editing, and Escape then only
    // leaves editing after the desistir question.
    m_textos.sairNaEdicao = false;

    // Every filter kind is offered; false leaves the department filters unchained.
    CriaFiltros(kv::TodosOsFiltros(), false);

    QPro.SetName(QStringLiteral("QPro"));
    GradeMestre->AddColumn(QStringLiteral("procod"))->Title()->SetCaption(QStringLiteral("Código"));
    GradeMestre->AddColumn(QStringLiteral("prodes"))->Title()->SetCaption(QStringLiteral("Descrição"));
    // Column 1 is the description added just above.
    GradeMestre->Columns(1)->SetWidth(260);
    // Clearing the handler set by the base constructor drops the column search on a title click
    // for this grid.
    GradeMestre->OnTitleClick = nullptr;
    // The customized grid wraps the master grid and is kept for the form's lifetime by the unique
    // pointer.
    m_gradeProdutos = std::make_unique<TGridCustomizado>(GradeMestre);
    // Two workstations saving the same rule: the later save stands.
    CriaEditorPorEstado(QStringLiteral("Produtos"), QStringLiteral("procod"), QStringLiteral("procod"),
                        QStringLiteral("delete from tribpro where tribproregtribcod = :0 and tribprouforig =:1 and "
                                       "tribproufdest =:2 and tribproprocod = :3"),
                        QStringLiteral("insert into tribpro (tribproregtribcod,tribprouforig,tribproufdest,tribprogtcod,"
                                       "tribproprocod) values (:0,:1,:2,:3,:4) on conflict (tribproregtribcod, "
                                       "tribprouforig, tribproufdest, tribproprocod) do update set tribprogtcod = "
                                       "excluded.tribprogtcod"));
}

TFormTribPro::~TFormTribPro() = default;

void TFormTribPro::MontaPesquisa(kv::ComandoComValores &mestre, kv::ComandoComValores &regras)
{
    // The untaxed clause treats a null group and group 0 alike, matching ValoresInclui, which
    // writes no row for a group of 0 or less. Products are listed by description, while rules are
    // ordered by product first so each product's rows follow one another.
    const kv::PesquisaPorEstado pesquisa{kSqlProdutos,
                                         kSqlRegrasProduto,
                                         QStringLiteral(" and tribprogtcod   = :grupo"),
                                         QStringLiteral("and (tribprogtcod is null or tribprogtcod=0)          "),
                                         QStringLiteral("and tribprogtcod>0                            "),
                                         QStringLiteral(" order by prodes"),
                                         QStringLiteral(" order by procod,regtribcod,ufOrig,ufDest")};
    // The situation index, 0 to 2 for the three choices of RGSituacao, goes along with the filters
    // to pick among the clauses.
    kv::MontaPesquisaPorEstado(pesquisa, *Filtros, RGSituacao->ItemIndex(), mestre, regras);
}
