/*
 * Edits the tax group each benefit gives a product, on the shared rule-editor screen. The master
 * query lists products; the rule query lists, for the current product, one row per regime, origin
 * state, destination state and benefit, with the stored group or none. Three tabbed grids share
 * those rule rows, and mostraRegime gives the editor a filter that keeps only the active tab's
 * regime. A posted row is written at once by a delete and an upsert keyed by regime, origin,
 * destination, product and benefit, and MontaPesquisa rebuilds both statements from the filters
 * and the situation choice.
 */
#include "fiscal/taxrules/TFormTribBenef.h"

#include "core/SqlHelpers.h"
#include "core/TCriadorLookupGrid.h"
#include "fiscal/taxrules/RegrasPorEstado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/RotinasCadastros.h"

#include <optional>

TFormTribBenef *FormTribBenef = nullptr;

namespace {

// Every benefit gives a row for every regime, origin and destination of
// every company.
const QString kJuncoesBeneficio = QStringLiteral(
    " join par on parcod = empparcod join mun mo on mo.muncod = parmuncod join lp on lpempparcod = empparcod"
    " join benef on true left join tribbenef on tribbenefregtribcod = regtribcod and tribbenefuforig = mo.munufsigla"
    " and tribbenefufdest = lpuf and tribbenefbenefcod = benefcod and tribbenefprocod = %1"
    " left join gt on gtcod = tribbenefgtcod where 1=1");

// One line per product stocked by a company, since distinct folds its many benefit rows into one.
// The situation condition tests each row before folding, so a product is listed when any of its
// rows matches. For example, with the filter for rules without a group, a product with a single
// benefit still unset is listed even if every other benefit has a group.
const QString kSqlProdutosBeneficio =
    QStringLiteral("select distinct procod, prodes from regtrib join emp on empregtribcod = regtribcod"
                   " join est on estempparcod = empparcod join pro on procod = estprocod"
                   " join depp on prodeppcod = deppcod left join scat on proscatcod = scatcod"
                   " left join cat on procatcod = catcod left join secp on prosecpcod = secpcod"
                   " left join fpe on fpeprocod = procod and fpeempparcod = estempparcod")
    + kJuncoesBeneficio.arg(QStringLiteral("procod"));

// presente is 'S' only when the left join found a stored rule, because only then is
// tribbenefufdest non-null.
const QString kSqlRegrasBeneficio =
    QStringLiteral("select distinct regtribcod, regtribdes, mo.munufsigla as ufOrig, lpuf as ufDest, gtcod, gtdes,"
                   " benefcod, benefdes, tribbenefprocod,"
                   " cast(case when tribbenefufdest is not null then 'S' else 'N' end as varchar(1)) as presente"
                   " from regtrib join emp on empregtribcod = regtribcod")
    + kJuncoesBeneficio.arg(QStringLiteral(":produto"));

} // namespace

TFormTribBenef::TFormTribBenef(QWidget *parent)
    : TelaEditorRegras(parent, QStringLiteral("FormTribBenef"), QStringLiteral("TRIBUTAÇÃO POR BENEFÍCIO  [V14.09.08.01]"),
                       QStringLiteral("Tributação por Benefício"))
{
    m_textos.repeteLinhas = QStringLiteral("Tem certeza que deseja repetir os valores desse estado para os demais estados?");
    m_textos.semEdicao = true;
    // Rows are written as they are posted (gravaAoPostar below), so the alter and save buttons are
    // hidden.
    tbAlterar->SetVisible(false);
    tbGravar->SetVisible(false);

    CriaFiltros(kv::TodosOsFiltros(), false);

    QPro.SetName(QStringLiteral("QPro"));
    QTribBenef.SetName(QStringLiteral("QTribBenef"));
    GradeMestre->SetName(QStringLiteral("DBGridPro"));
    GradeMestre->AddColumn(QStringLiteral("procod"))->Title()->SetCaption(QStringLiteral("Codigo"));
    GradeMestre->AddColumn(QStringLiteral("prodes"))->Title()->SetCaption(QStringLiteral("Descrição"));
    GradeMestre->Columns(1)->SetWidth(260);
    kv::CamposDoGrupo(QTribBenef);
    QTribBenef.AddField(QStringLiteral("tribbenefprocod"), ftInteger);

    // The three regimes' grids over the same rows, in the tabs.
    PageControlRegime = new TPageControl(TabResultado);
    PageControlRegime->SetName(QStringLiteral("PageControlRegime"));
    PageControlRegime->setGeometry(DBGridTribUF->geometry().adjusted(0, -6, 0, 0));
    TabLR = new TTabSheet(PageControlRegime, QStringLiteral("1 - Lucro Real"));
    TabLP = new TTabSheet(PageControlRegime, QStringLiteral("2 - Lucro Presumido"));
    TabSN = new TTabSheet(PageControlRegime, QStringLiteral("3 - Simples Nacional"));
    TabLR->SetName(QStringLiteral("TabLR"));
    TabLP->SetName(QStringLiteral("TabLP"));
    TabSN->SetName(QStringLiteral("TabSN"));
    // The base's rule grid moves into the first tab as the Lucro Real grid. The two new grids read
    // the same DsTribBenef, so all three show one row set, narrowed by the regime filter.
    DBGridTribUF->setParent(TabLR);
    DBGridTribUF->SetName(QStringLiteral("DBGridTribBenef_LR"));
    DBGridTribUF->SetAlign(alClient);
    DBGridTribBenef_LP = kv::GradeEm(TabLP, "DBGridTribBenef_LP", &DsTribBenef, 0, 0, 10, 10, {});
    DBGridTribBenef_SN = kv::GradeEm(TabSN, "DBGridTribBenef_SN", &DsTribBenef, 0, 0, 10, 10, {});

    kv::EditorRegras::Configuracao cfg;
    cfg.campoMestre = QStringLiteral("procod");
    cfg.gravaAoPostar = true;
    cfg.AoPostar = [this](TDataSet &r) {
        kv::MarcaPresencaDoGrupo(r);
        if (kv::GrupoDe(r) > 0)
            r.FieldByName(QStringLiteral("tribbenefprocod"))->SetValue(QPro.FieldByName(QStringLiteral("procod"))->Value());
    };
    // Its five values come from ValoresExclui in this order: regime, origin, destination, product,
    // benefit.
    cfg.sqlExclui = QStringLiteral(
        "delete from tribbenef            where tribbenefregtribcod = :0         and tribbenefuforig =:1          and "
        "tribbenefufdest =:2          and tribbenefprocod = :3         and tribbenefbenefcod = :4 ");
    // Two workstations writing the same rule: the later write stands.
    cfg.sqlInclui = QStringLiteral(
        "insert into tribbenef (tribbenefregtribcod, tribbenefuforig, tribbenefufdest, tribbenefbenefcod, "
        "tribbenefprocod,tribbenefgtcod)values (:0,:1,:2,:3,:4,:5) on conflict (tribbenefregtribcod, tribbenefuforig, "
        "tribbenefufdest, tribbenefbenefcod, tribbenefprocod) do update set tribbenefgtcod = excluded.tribbenefgtcod");
    cfg.insercaoSubstitui = true;
    // The product is read from the current product row, not from the rule row, whose
    // tribbenefprocod is null while no rule is stored.
    cfg.ValoresExclui = [this](const TDataSet &r) {
        return QVariantList{r.FieldByName(QStringLiteral("regtribcod"))->Value(),
                            r.FieldByName(QStringLiteral("uforig"))->AsString(),
                            r.FieldByName(QStringLiteral("ufdest"))->AsString(),
                            QPro.FieldByName(QStringLiteral("procod"))->Value(),
                            r.FieldByName(QStringLiteral("benefcod"))->Value()};
    };
    // A row whose group is 0 or less gives no values, so nothing is inserted for it. The order
    // follows the insert's columns, with benefit before product, unlike the delete's order.
    cfg.ValoresInclui = [this](const TDataSet &r) -> std::optional<QVariantList> {
        if (kv::GrupoDe(r) <= 0)
            return std::nullopt;
        return QVariantList{r.FieldByName(QStringLiteral("regtribcod"))->Value(),
                            r.FieldByName(QStringLiteral("uforig"))->AsString(),
                            r.FieldByName(QStringLiteral("ufdest"))->AsString(),
                            r.FieldByName(QStringLiteral("benefcod"))->Value(),
                            QPro.FieldByName(QStringLiteral("procod"))->Value(),
                            kv::GrupoDe(r)};
    };
    CriaEditor(QStringLiteral("Produtos"), std::move(cfg));
    // The benefit of a row is read-only: a row is written under the benefit
    // it shows.
    kv::ColunasRegrasUF(DBGridTribUF, QTribBenef, *LookupsGrade, {{"benefdes", "Benefício"}});
    // Each extra grid gets its own lookup creator, kept alive by m_lookups, the same columns as
    // the first grid, and registration with the base as a rule grid.
    for (TDBGrid *grade : {DBGridTribBenef_LP, DBGridTribBenef_SN}) {
        m_lookups.push_back(std::make_unique<TCriadorLookupGrid>(grade));
        kv::ColunasRegrasUF(grade, QTribBenef, *m_lookups.back(), {{"benefdes", "Benefício"}});
        grade->SetAlign(alClient);
        AdicionaGradeRegras(grade);
    }
    DefineColunasEditaveis({QStringLiteral("gtcod")});
    PageControlRegime->OnChange = [this](TObject *s) { PageControlRegimeChange(s); };

    // The tabs of the regimes the companies use, the first one's active.
    for (TTabSheet *aba : {TabLR, TabLP, TabSN})
        aba->SetTabVisible(false);
    // Example: companies with regimes 2, 2 and 3 show the Lucro Presumido and Simples Nacional
    // tabs. The query is ordered, so the first valid regime met, 2, is shown. Codes outside 1 to 3
    // are skipped so the array index stays in range. If no regime is valid, m_regime stays 0 and
    // no regime filter is set.
    TTabSheet *abas[] = {TabLR, TabLP, TabSN};
    const auto regimes = AbreConsulta(QStringLiteral("select empregtribcod from emp order by empregtribcod"));
    for (; !regimes->Eof(); regimes->Next()) {
        const int regime = regimes->Fields()[0]->AsInteger();
        if (regime < 1 || regime > 3)
            continue;
        abas[regime - 1]->SetTabVisible(true);
        if (m_regime == 0)
            mostraRegime(regime);
    }
}

TFormTribBenef::~TFormTribBenef()
{
    m_lookups.clear();
}

void TFormTribBenef::mostraRegime(int regime)
{
    // regime must be 1 to 3 because it indexes the tab array. The filter captures the regime by
    // value and keeps it until the next call replaces it.
    m_regime = regime;
    TTabSheet *abas[] = {TabLR, TabLP, TabSN};
    PageControlRegime->SetActivePage(abas[regime - 1]);
    Editor->DefineFiltroAdicional(
        [regime](const TDataSet &r) { return r.FieldByName(QStringLiteral("regtribcod"))->AsInteger() == regime; });
}

// Example: making "3 - Simples Nacional" active gives 3, so the grids keep only regime 3 rows.
void TFormTribBenef::PageControlRegimeChange(TObject *)
{
    // The tab caption begins with its regime's code.
    if (TTabSheet *aba = PageControlRegime->ActivePage())
        mostraRegime(aba->Caption().left(1).toInt());
}

// Repeating is allowed only from the group code column, matched without regard to case. With no
// selected field it is refused.
bool TFormTribBenef::PodeRepetir(const TDBGrid *grade) const
{
    const TField *campo = grade->SelectedField();
    return campo && campo->FieldName().compare(QLatin1String("gtcod"), Qt::CaseInsensitive) == 0;
}

void TFormTribBenef::MontaPesquisa(kv::ComandoComValores &mestre, kv::ComandoComValores &regras)
{
    auto linhasProduto = kv::LinhasDoProduto();
    linhasProduto.push_back({kv::FiltroTrib::Grupo, QStringLiteral(" and tribbenefgtcod   = :grupo")});
    auto linhasRegra = kv::LinhasDaRegra();
    linhasRegra.push_back({kv::FiltroTrib::Grupo, QStringLiteral(" and tribbenefgtcod   = :grupo")});
    QString situacaoProduto, situacaoRegra;
    // Item 0 keeps rules without a group (null or 0), item 1 keeps rules with one, and any other
    // item adds no condition. The group filter line is added to both statements' filter lists.
    if (RGSituacao->ItemIndex() == 0) {
        situacaoProduto = QStringLiteral(" and (tribbenefgtcod is null or tribbenefgtcod = 0)                   ");
        situacaoRegra = QStringLiteral(" and (tribbenefgtcod is null or tribbenefgtcod = 0)");
    } else if (RGSituacao->ItemIndex() == 1) {
        situacaoProduto = QStringLiteral(" and tribbenefgtcod > 0                                             ");
        situacaoRegra = QStringLiteral(" and tribbenefgtcod > 0");
    }
    mestre = {kSqlProdutosBeneficio + situacaoProduto, {}};
    kv::AcrescentaCondicoes(mestre, Filtros->Condicoes(linhasProduto));
    mestre.sql += QStringLiteral(" order by procod");
    // The first value is the product, bound when it becomes current.
    regras = {kSqlRegrasBeneficio + situacaoRegra, {QVariant()}};
    kv::AcrescentaCondicoes(regras, Filtros->Condicoes(linhasRegra));
    regras.sql += QStringLiteral(" order by regtribcod,ufOrig,ufDest,benefdes");
}
