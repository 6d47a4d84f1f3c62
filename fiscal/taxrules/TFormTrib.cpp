/*
 * Edits tax rules by NCM on top of TelaEditorRegras. The constructor sets the confirmation texts
 * and filters, adds the master grid columns, and creates the per-state editor with its delete and
 * upsert statements. MontaPesquisa passes the NCM list statement, the per-state rule statement and
 * their filter and order fragments to MontaPesquisaPorEstado. That call builds the master and rule
 * commands from the filters and the situation radio group.
 */
#include "fiscal/taxrules/TFormTrib.h"

#include "core/TGridCustomizado.h"
#include "fiscal/taxrules/RegrasPorEstado.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"

#include <tuple>

TFormTrib *FormTrib = nullptr;

namespace {

// The joins of both statements up to the regime; the rule rows add the
// company's state and the rule, the NCM list the product count.
const QString kJuncoesProduto = QStringLiteral(
    " from pro join est on procod = estprocod join ncm on ncmnum = proncm join depp on prodeppcod = deppcod"
    " join emp on empparcod = estempparcod");
// Left joins keep products that have no row in these tables. lp supplies the destination state
// lpuf, and regtrib supplies the regime.
const QString kJuncoesComplemento = QStringLiteral(
    " left join lp on lpempparcod = estempparcod left join scat on proscatcod = scatcod"
    " left join cat on procatcod = catcod left join secp on prosecpcod = secpcod"
    " left join fpe on fpeprocod = procod and fpeempparcod = estempparcod left join crce on estcecod = crcececod"
    " left join regtrib on empregtribcod = regtribcod");

// One row per NCM, regime, origin state (the state of the company's municipality) and destination
// state. presente is 'S' only when a trib row matched. alterado starts at 'N'. The fragments
// appended after "where 1=1" each begin with and.
const QString kSqlRegrasNCM = QStringLiteral(
    "select distinct ncmnum, ncmdes, regtribcod, regtribdes, mo.munufsigla as ufOrig, lpuf as ufDest, gtcod, gtdes,"
    " cast(case when tribufdest is not null then 'S' else 'N' end as varchar(1)) as presente,"
    " cast(tribncm as varchar(10)) as tribncm, proncm, cast('N' as varchar(1)) as alterado")
    + kJuncoesProduto + QStringLiteral(" join par on parcod = empparcod join mun mo on mo.muncod = parmuncod")
    + kJuncoesComplemento
    + QStringLiteral(" left join trib on tribregtribcod = regtribcod and tribuforig = mo.munufsigla and tribufdest = lpuf"
                     " and tribncm = proncm left join gt on gtcod = tribgtcod where 1=1");

// qtde_pro counts every product with that NCM, grouped over all of pro, so it ignores the filters
// applied to the outer query.
const QString kSqlNCM = QStringLiteral("select distinct ncmnum, ncmdes, qtde_pro") + kJuncoesProduto
                        + kJuncoesComplemento
                        + QStringLiteral(" left join trib on tribncm = proncm and tribufdest = lpuf and tribregtribcod = "
                                         "regtribcod left join (select proncm as pro_ncm, count(procod) as qtde_pro from "
                                         "pro group by proncm) qtde on qtde.pro_ncm = proncm where 1=1");

} // namespace

TFormTrib::TFormTrib(QWidget *parent)
    : TelaEditorRegras(parent, QStringLiteral("FormTrib"), QStringLiteral("TRIBUTAÇÃO POR NCM [V24.05.27.01]"),
                       QStringLiteral("Tributação"))
{
    m_textos.desistir = QStringLiteral("Tem certeza que deseja desistir dessa operação?");
    m_textos.repeteLinhas = QStringLiteral("Tem certeza que deseja repetir os valores desse estado para os demais estados?");
    m_textos.repeteMestres = QStringLiteral("Tem certeza que deseja repetir os valores desse NCM para os demais NCMs?");
    m_textos.sucesso = QStringLiteral("Tributação por Produto atualizada com sucesso!");
    m_textos.teclaControle = QStringLiteral("Ctrl pressionado executa para todos os NCM's selecionados");

    CriaFiltros(kv::TodosOsFiltros(), false);

    QNCM.SetName(QStringLiteral("QNCM"));
    // The field names must match the select list of kSqlNCM.
    for (const auto &[campo, titulo, largura] : {std::tuple{"ncmnum", "NCM", 80}, std::tuple{"ncmdes", "Descrição", 180},
                                                  std::tuple{"qtde_pro", "Qtde Produtos", 90}}) {
        TColumn *c = GradeMestre->AddColumn(QLatin1String(campo));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    // Two workstations saving the same rule: the later save stands.
    CriaEditorPorEstado(QStringLiteral("NCM"), QStringLiteral("ncmnum"), QStringLiteral("proncm"),
                        QStringLiteral("delete from trib where tribregtribcod = :0 and tribuforig =:1 and "
                                       "tribufdest =:2 and tribncm = :3"),
                        QStringLiteral("insert into trib (tribregtribcod,tribuforig,tribufdest,tribgtcod,tribncm) "
                                       "values (:0,:1,:2,:3,:4) on conflict (tribregtribcod, tribuforig, tribufdest, "
                                       "tribncm) do update set tribgtcod = excluded.tribgtcod"));
    DBGridTribUF->OnTitleClick = [](TColumn *c) { LocalizaNaColuna(c); };
}

TFormTrib::~TFormTrib() = default;

void TFormTrib::MontaPesquisa(kv::ComandoComValores &mestre, kv::ComandoComValores &regras)
{
    // The fragments are, in order: the group filter, rows without a group (null or 0), rows with a
    // group, the master order, and the rule order.
    const kv::PesquisaPorEstado pesquisa{kSqlNCM,
                                         kSqlRegrasNCM,
                                         QStringLiteral(" and tribgtcod   = :grupo"),
                                         QStringLiteral("and (tribgtcod is null or tribgtcod=0) "),
                                         QStringLiteral("and tribgtcod>0                        "),
                                         QStringLiteral(" order by ncmdes"),
                                         QStringLiteral(" order by ncmdes, regtribcod, ufOrig, ufDest")};
    // The situation index chooses which of these fragments apply.
    kv::MontaPesquisaPorEstado(pesquisa, *Filtros, RGSituacao->ItemIndex(), mestre, regras);
}
