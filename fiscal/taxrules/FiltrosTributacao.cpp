/*
 * Builds the search filters of the tax-rule screens: a code box, a search button and a description
 * for each filter asked for, laid out three to a row. Each is wired to a lookup whose by-code and
 * search statements come from a fixed table. The product takes a row of its own, with a hidden
 * packaging code and a packaging description, and its statements are built for the current
 * company. The classification levels get their lookups after layout, either one chained lookup
 * over all four or one each. Condicoes turns filled code boxes into statement lines with typed
 * values for AcrescentaCondicoes, and LinhasDoProduto and LinhasDaRegra supply those lines.
 */
#include "fiscal/taxrules/FiltrosTributacao.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"

#include <algorithm>

namespace kv {

namespace {

// A table entry gives the widget name, the caption, and the by-code and search statements, each
// taking one parameter :0. The product's statements are null because provedorProduto builds them.
struct Definicao {
    FiltroTrib tipo;
    const char *nome;
    const char *rotulo;
    const char *porCodigo;
    const char *busca;
};

// Each register's by-code and search statements.
const Definicao kDefinicoes[] = {
    {FiltroTrib::NCM, "EditNCM", "NCM", "select ncmdes from ncm where ncmnum =:0 ",
     "select ncmnum,ncmdes as Descrição from ncm where cast(ncmdes as varchar(254)) like :0 order by ncmdes"},
    {FiltroTrib::Fornecedor, "EditForn", "Fornecedor",
     "select pardes as fornecedor,parfan from par join fpe on fpeforparcod = parcod and fpeforparcod =:0 ",
     "select distinct fpeforparcod,pardes as fornecedor,parfan as Fantasia from par join fpe on  fpeforparcod = "
     "parcod and pardes like :0 order by fornecedor "},
    {FiltroTrib::Produto, "EditPro", "Produto", nullptr, nullptr},
    {FiltroTrib::Departamento, "EditDep", "Departamento", "select deppdes from depp where deppcod = :0",
     "select deppcod,deppdes from depp where deppdes like :0 order by deppdes"},
    {FiltroTrib::Secao, "EditSec", "Seção", "select secpdes from secp where secpcod = :0",
     "select secpcod, secpdes as descricao,secpdeppcod as Departamento from secp  where (secpdes like :0) order by "
     "secpdes"},
    {FiltroTrib::Categoria, "EditCat", "Categoria", "select catdes from cat where catcod = :0",
     "select  catcod, catdes ,catsecpcod as secao from cat where (catdes like :0) order by catdes"},
    {FiltroTrib::Subcategoria, "EditSCat", "Subcategoria", "select scatdes from scat where scatcod=:0",
     "select scatcod,scatdes,scatcatcod as Categoria from scat where scatdes like :0 order by scatdes"},
    {FiltroTrib::Familia, "EditFam", "Família", "select famdes from fam where famcod=:0;",
     "select famcod,famdes from fam where famdes like :0 order by famdes;"},
    {FiltroTrib::Aplicacao, "EditApp", "Aplicação", "select appdes from app where appcod = :0",
     "select appcod, appdes from app where appdes like :0 order by appdes"},
    {FiltroTrib::Comissao, "EditCe", "Categoria de Comissão", "select cedes from ce where cecod=:0;",
     "select cecod,cedes from ce where cedes like :0 order by cedes;"},
    {FiltroTrib::Regime, "EditRegTrib", "Regime de Tributação",
     "select regtribdes as Descrição from regtrib where regtribcod =:0 ",
     "select regtribcod as Código,regtribdes as Descrição from regtrib where cast(regtribdes as varchar(254)) like :0 "
     "order by regtribdes"},
    {FiltroTrib::Grupo, "EditGT", "Grupo de Tributação", "select gtdes as Descrição from gt where gtcod =:0 ",
     "select gtcod as Código,gtdes as Descrição from gt where cast(gtdes as varchar(254)) like :0 order by gtdes"},
    {FiltroTrib::UfOrigem, "EditUFOrig", "UF de Origem", "select ufdes from uf where ufsigla =:0 ",
     "select ufsigla,ufdes as Descrição from uf where cast(ufdes as varchar(254)) like :0 order by ufdes"},
    {FiltroTrib::UfDestino, "EditUFDest", "UF de Destino", "select ufdes from uf where ufsigla =:0 ",
     "select ufsigla,ufdes as Descrição from uf where cast(ufdes as varchar(254)) like :0 order by ufdes"},
};

const Definicao &definicao(FiltroTrib tipo)
{
    for (const Definicao &d : kDefinicoes)
        if (d.tipo == tipo)
            return d;
    return kDefinicoes[0];
}

// The product of the current company: its main packaging's code (hidden),
// description and packaging.
void provedorProduto(QObject *, quint8 tipo, QString &sql)
{
    // The current company's code is written into the statement text as a number. tipo 1 searches
    // by code (procod =:0) and tipo 2 by description (like :0); any other tipo leaves sql as it
    // was.
    const QString empresa = QString::number(CodigoEmpresa);
    if (tipo == 1)
        sql = QStringLiteral("select uvecod as EmbCod, prodes as Descrição,uvedes as Embalagem, proref as Referência "
                             "from pro join uve on procod = uveprocod and uvetipo = 'P' join est on estprocod = procod "
                             "and estempparcod = ")
              + empresa + QStringLiteral(" where procod =:0 order by Descrição");
    else if (tipo == 2)
        sql = QStringLiteral("select procod as Código,uvecod as EmbCod, prodes as Descrição,uvedes as Embalagem, "
                             "proref as Referência from pro join uve on procod = uveprocod and uvetipo = 'P' join est "
                             "on estprocod = procod and estempparcod = ")
              + empresa + QStringLiteral(" where prodes like :0 order by Descrição");
}

// The classification levels get their lookups together, chained or not.
bool nivelClassificacao(FiltroTrib tipo)
{
    // These four types skip the first pass so that they can be wired together after every filter
    // exists.
    return tipo == FiltroTrib::Departamento || tipo == FiltroTrib::Secao || tipo == FiltroTrib::Categoria
           || tipo == FiltroTrib::Subcategoria;
}

// Columns sit 330 px apart and rows 46 px apart.
constexpr int kLarguraColuna = 330;
constexpr int kAlturaLinha = 46;

} // namespace

FiltrosTributacao::FiltrosTributacao(QWidget *pai, const std::vector<FiltroTrib> &filtros, int x, int y,
                                     bool departamentosEncadeados)
{
    m_filtros.reserve(filtros.size());
    int coluna = 0;
    int linha = y;
    for (FiltroTrib tipo : filtros) {
        const Definicao &d = definicao(tipo);
        // The product always starts a row. If something already sits in the current row, it moves
        // down a row first.
        if (tipo == FiltroTrib::Produto && coluna > 0) {
            coluna = 0;
            linha += kAlturaLinha;
        }
        CodigoBusca c = CodigoComBusca(pai, d.nome, d.rotulo, x + coluna * kLarguraColuna, linha);
        Filtro f{tipo, QString::fromUtf8(d.rotulo), c.codigo, c.botao, c.descricao};
        if (tipo == FiltroTrib::Produto) {
            // The product takes a row: its description and its packaging.
            f.descricao->SetWidth(320);
            f.embalagem = new TEdit(pai);
            f.embalagem->SetName(QStringLiteral("EditEmbCod"));
            f.embalagem->setVisible(false);
            f.embalagemDes = new TEdit(pai);
            f.embalagemDes->SetName(QStringLiteral("EditEmbDes"));
            f.embalagemDes->SetReadOnly(true);
            f.embalagemDes->SetBounds(f.descricao->Left() + 324, f.descricao->Top(), 220, 22);
            new TCriadorLookup(f.codigo, {f.embalagem, f.descricao, f.embalagemDes}, f.botao, provedorProduto);
            // Setting 3 makes the increment below wrap, so the filter after the product starts a
            // fresh row.
            coluna = 3;
        } else if (!nivelClassificacao(tipo)) {
            auto *lookup = new TCriadorLookup(f.codigo, {f.descricao}, f.botao,
                                              ProvedorSQL(QString::fromUtf8(d.porCodigo), QString::fromUtf8(d.busca)));
            if (tipo == FiltroTrib::UfOrigem || tipo == FiltroTrib::UfDestino) {
                // State codes take letters, up to two characters, shown in upper case.
                lookup->SoDigitos = false;
                f.codigo->SetMaxLength(2);
                f.codigo->SetCharCase(ecUpperCase);
            } else if (tipo == FiltroTrib::NCM) {
                f.codigo->SetMaxLength(10);
            }
        }
        m_filtros.push_back(f);
        if (++coluna >= 3) {
            coluna = 0;
            linha += kAlturaLinha;
        }
    }
    // This is the bottom of the last used row. If the last row was filled (coluna 0), linha
    // already points past it; otherwise one row height is added. Either way 4 is taken off. For
    // example, y 10 and four plain filters leave linha 56 and coluna 1, giving 56 + 46 − 4 = 98.
    m_fundo = (coluna == 0 ? linha : linha + kAlturaLinha) - 4;

    // Do gives pointers into m_filtros, so they are taken only once every push_back is done.
    Filtro *dep = Do(FiltroTrib::Departamento), *sec = Do(FiltroTrib::Secao), *cat = Do(FiltroTrib::Categoria),
           *scat = Do(FiltroTrib::Subcategoria);
    // The chained lookup needs all four levels on screen; otherwise each level that is present
    // gets its own lookup from the table.
    if (departamentosEncadeados && dep && sec && cat && scat)
        m_departamentos = std::make_unique<TCriadorLookUpDepartamentalizacao>(
            dep->codigo, dep->descricao, dep->botao, sec->codigo, sec->descricao, sec->botao, cat->codigo,
            cat->descricao, cat->botao, scat->codigo, scat->descricao, scat->botao);
    else
        for (Filtro *f : {dep, sec, cat, scat})
            if (f) {
                const Definicao &d = definicao(f->tipo);
                new TCriadorLookup(f->codigo, {f->descricao}, f->botao,
                                   ProvedorSQL(QString::fromUtf8(d.porCodigo), QString::fromUtf8(d.busca)));
            }
}

// Defaulted here, where TCriadorLookUpDepartamentalizacao is complete, so m_departamentos can
// destroy it.
FiltrosTributacao::~FiltrosTributacao() = default;

FiltrosTributacao::Filtro *FiltrosTributacao::Do(FiltroTrib tipo)
{
    for (Filtro &f : m_filtros)
        if (f.tipo == tipo)
            return &f;
    // Null marks a filter that was not asked for; callers check it before use.
    return nullptr;
}

// Lines are taken in the order of linhas, not the order of the screen, and a filter missing from
// the screen or left blank adds nothing. For example, a regime box holding " 7 " gives {" and
// regtribcod   = :regime", 7}, while "7a" raises the error naming "Regime de Tributação" and
// returns no condition at all.
std::vector<CondicaoPesquisa> FiltrosTributacao::Condicoes(const std::vector<std::pair<FiltroTrib, QString>> &linhas) const
{
    std::vector<CondicaoPesquisa> condicoes;
    for (const auto &[tipo, linha] : linhas) {
        const auto f = std::find_if(m_filtros.begin(), m_filtros.end(), [t = tipo](const Filtro &x) { return x.tipo == t; });
        if (f == m_filtros.end())
            continue;
        const QString texto = f->codigo->Text().trimmed();
        if (texto.isEmpty())
            continue;
        QVariant valor;
        // An NCM keeps its text as typed (trimmed), states are upper-cased, and every other code
        // must parse as an integer.
        if (tipo == FiltroTrib::NCM) {
            valor = texto;
        } else if (tipo == FiltroTrib::UfOrigem || tipo == FiltroTrib::UfDestino) {
            valor = texto.toUpper();
        } else {
            bool ok = false;
            const int numero = texto.toInt(&ok);
            if (!ok)
                throw TExcecaoEdit(ValorInvalidoCampo(f->rotulo), f->codigo, true);
            valor = numero;
        }
        condicoes.push_back({linha, valor});
    }
    return condicoes;
}

const std::vector<FiltroTrib> &TodosOsFiltros()
{
    // Built once. The product comes last: the thirteen filters before it fill four rows and start
    // a fifth, so the product moves to a sixth row.
    static const std::vector<FiltroTrib> todos{
        FiltroTrib::NCM,       FiltroTrib::Fornecedor, FiltroTrib::Familia,   FiltroTrib::Departamento,
        FiltroTrib::Secao,     FiltroTrib::Categoria,  FiltroTrib::Subcategoria, FiltroTrib::Comissao,
        FiltroTrib::Aplicacao, FiltroTrib::Regime,     FiltroTrib::Grupo,     FiltroTrib::UfOrigem,
        FiltroTrib::UfDestino, FiltroTrib::Produto};
    return todos;
}

// Values bind by position, so this order is the order of the parameters appended after the
// statement's own.
std::vector<std::pair<FiltroTrib, QString>> LinhasDoProduto()
{
    return {
        {FiltroTrib::Fornecedor, QStringLiteral(" and fpeforparcod = :fornecedor")},
        {FiltroTrib::Subcategoria, QStringLiteral(" and scatcod      = :subcategoria")},
        {FiltroTrib::Categoria, QStringLiteral(" and catcod       = :categoria")},
        {FiltroTrib::Secao, QStringLiteral(" and secpcod      = :secao")},
        {FiltroTrib::Departamento, QStringLiteral(" and deppcod      = :departamento")},
        {FiltroTrib::Produto, QStringLiteral(" and procod       = :produto")},
        {FiltroTrib::Comissao, QStringLiteral(" and estcecod     = :comissao")},
        {FiltroTrib::Familia, QStringLiteral(" and profamcod    = :familia")},
        {FiltroTrib::Aplicacao, QStringLiteral(" and estappcod    = :aplicacao")},
        {FiltroTrib::NCM, QStringLiteral(" and proncm       = :ncm")},
    };
}

// State values are upper-cased both in Condicoes and by upper() in the statement.
std::vector<std::pair<FiltroTrib, QString>> LinhasDaRegra()
{
    return {
        {FiltroTrib::Regime, QStringLiteral(" and regtribcod   = :regime")},
        {FiltroTrib::UfOrigem, QStringLiteral(" and mo.munufsigla   = upper(:uforigem)")},
        {FiltroTrib::UfDestino, QStringLiteral(" and lpuf   = upper(:ufdestino)")},
    };
}

// The widgets come back in filter order, one per filter.
QList<QWidget *> FiltrosTributacao::Edits() const
{
    QList<QWidget *> lista;
    for (const Filtro &f : m_filtros)
        lista << f.codigo;
    return lista;
}

QList<QWidget *> FiltrosTributacao::Botoes() const
{
    QList<QWidget *> lista;
    for (const Filtro &f : m_filtros)
        lista << f.botao;
    return lista;
}

// The product adds its packaging description right after its description, so this list can be one
// longer than Edits.
QList<QWidget *> FiltrosTributacao::Descricoes() const
{
    QList<QWidget *> lista;
    for (const Filtro &f : m_filtros) {
        lista << f.descricao;
        if (f.embalagemDes)
            lista << f.embalagemDes;
    }
    return lista;
}

} // namespace kv
