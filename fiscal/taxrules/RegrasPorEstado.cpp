/*
 * Holds what the rule grids keyed by regime and pair of states share: the group fields and
 * columns, whose lookup fills the group description; the red drawing of rows that hold no rule;
 * and the building of a search's master and rules statements from the screen's filters.
 * ColunasRegrasUF reads the gtdes field that CamposDoGrupo adds, so the fields must exist before
 * the columns are made. MarcaPresencaDoGrupo writes the presente flag that DesenhaCelulaRegra
 * reads when it paints a row.
 */
#include "fiscal/taxrules/RegrasPorEstado.h"

#include "core/RotinasCompartilhadas.h"
#include "core/TCriadorLookupGrid.h"
#include "fiscal/taxrules/EditorRegras.h"
#include "fiscal/taxrules/FiltrosTributacao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"

namespace kv {

const QString kGrupoPorCodigo = QStringLiteral("Select gtdes from gt where gtcod = :0");

namespace {

// The typed text is matched against the code cast to text, so part of a number can be searched
// with LIKE. The results are ordered by code, not by description.
const QString kGrupoBusca = QStringLiteral(
    "Select gtcod as Código,gtdes as Descrição from gt where cast(gtcod as varchar(254)) Like :0 order by gtcod");

} // namespace

void CamposDoGrupo(TQuery &regras)
{
    // The group is an integer field: typed text that does not convert is refused under the caption
    // "Grupo Trib" and is not posted.
    TField *grupo = regras.AddField(QStringLiteral("gtcod"), ftInteger);
    grupo->SetDisplayLabel(QStringLiteral("Grupo Trib"));
    RecusaNumeroInvalido(grupo, QStringLiteral("Grupo Trib"));
    // The description is a 40-character data field, filled in by the group lookup rather than
    // typed.
    regras.AddField(QStringLiteral("gtdes"), ftString, fkData, 40);
}

void ColunasRegrasUF(TDBGrid *grade, TQuery &regras, TCriadorLookupGrid &lookups,
                     const std::vector<std::pair<const char *, const char *>> &antesDoGrupo)
{
    struct Coluna {
        const char *campo;
        const char *titulo;
        int largura;
    };
    std::vector<Coluna> colunas{{"regtribcod", "Cód.Reg.Trib", 90}, {"regtribdes", "Regime de Tributação", 160},
                                {"uforig", "Origem", 60}, {"ufdest", "Destino", 60}};
    // The extra columns go between the destination and the group, each 160 wide.
    for (const auto &[campo, titulo] : antesDoGrupo)
        colunas.push_back({campo, titulo, 160});
    colunas.push_back({"gtcod", "Cód.GT", 60});
    colunas.push_back({"gtdes", "Grupo de Tributação", 200});
    TColumn *grupo = nullptr;
    for (const Coluna &c : colunas) {
        TColumn *coluna = grade->AddColumn(QString::fromLatin1(c.campo));
        coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        // gtcod is always appended after the extras, so grupo points at a column by the time the
        // lookup is added.
        if (qstrcmp(c.campo, "gtcod") == 0)
            grupo = coluna;
    }
    lookups.AdicionarColuna(grupo,
                            [](QObject *, int, quint8 tipo, QString &sql) {
                                // Kind 1 checks a typed group by its code; every other kind opens
                                // the search by code.
                                sql = tipo == 1 ? kGrupoPorCodigo : kGrupoBusca;
                            },
                            {regras.FieldByName(QStringLiteral("gtdes"))});
}

void DesenhaCelulaRegra(TDBGrid *grade, TForm *form, const QRect &rect, int dataCol, TColumn *coluna, int estado)
{
    // Without a data source, an active data set or a presente field, every cell gets the grid's
    // default drawing.
    const TDataSet *regras = grade->DataSource() ? grade->DataSource()->DataSet() : nullptr;
    const TField *presente = regras && regras->Active() ? regras->FindField(QStringLiteral("presente")) : nullptr;
    // ValueAt with DrawingRecNo reads the row being painted, which need not be the current row.
    if (presente && regras->ValueAt(grade->DrawingRecNo(), presente).toString() == QLatin1String("N"))
        DesenhaCelula(grade, 255, rect, form, estado, coluna);
    else
        grade->DefaultDrawColumnCell(rect, dataCol, coluna, estado);
}

int GrupoDe(const TDataSet &regras)
{
    return regras.FieldByName(QStringLiteral("gtcod"))->AsInteger();
}

std::vector<std::pair<QString, QVariant>> GrupoDaLinha(const TDataSet &regras)
{
    return {{QStringLiteral("gtcod"), regras.FieldByName(QStringLiteral("gtcod"))->Value()},
            {QStringLiteral("gtdes"), regras.FieldByName(QStringLiteral("gtdes"))->Value()}};
}

void MarcaPresencaDoGrupo(TDataSet &regras)
{
    // Example: gtcod 0 clears gtdes and sets presente to 'N', so the row is drawn red; gtcod 12
    // sets presente to 'S'.
    const bool grupo = GrupoDe(regras) > 0;
    if (!grupo)
        regras.FieldByName(QStringLiteral("gtdes"))->Clear();
    regras.FieldByName(QStringLiteral("presente"))->SetAsString(grupo ? QStringLiteral("S") : QStringLiteral("N"));
}

void MontaPesquisaPorEstado(const PesquisaPorEstado &pesquisa, const FiltrosTributacao &filtros, int situacao,
                            ComandoComValores &mestre, ComandoComValores &regras)
{
    auto linhas = LinhasDoProduto();
    // The group line is placed first, ahead of the supplier and the other product lines, and is
    // bound like them.
    linhas.insert(linhas.begin(), {FiltroTrib::Grupo, pesquisa.linhaGrupo});
    const std::vector<CondicaoPesquisa> produto = filtros.Condicoes(linhas);
    const std::vector<CondicaoPesquisa> regra = filtros.Condicoes(LinhasDaRegra());
    // Example: situacao 0 appends a space and naoTributado to both statements, and 1 appends a
    // space and tributado. 2, or any other value, appends nothing.
    const QString linhaSituacao = situacao == 0 ? QStringLiteral(" ") + pesquisa.naoTributado
                                  : situacao == 1 ? QStringLiteral(" ") + pesquisa.tributado
                                                  : QString();
    mestre = {pesquisa.sqlMestre + linhaSituacao, {}};
    regras = {pesquisa.sqlRegras + linhaSituacao, {}};
    // The master gets the product conditions only. The rules statement gets the product
    // conditions, then the regime and the states, so its parameters follow that order.
    AcrescentaCondicoes(mestre, produto);
    AcrescentaCondicoes(regras, produto);
    AcrescentaCondicoes(regras, regra);
    // The order clauses are appended after every condition, so each closes its statement.
    mestre.sql += pesquisa.ordemMestre;
    regras.sql += pesquisa.ordemRegras;
}

} // namespace kv
