#pragma once
// The filters of the tax-rule screens: a code edit per register, with its
// caption, search button, description and lookup, laid out three to a row
// (the product on a row of its own, with its packaging). A screen asks for
// the conditions of the filters filled in, in the fixed order of its own
// list; each typed code becomes a bound parameter, never statement text.

#include "fiscal/taxrules/EditorRegras.h"

#include <QList>

#include <memory>
#include <utility>
#include <vector>

class QWidget;
class TBitBtn;
class TCriadorLookUpDepartamentalizacao;
class TEdit;

namespace kv {

enum class FiltroTrib {
    NCM,
    Fornecedor,
    Produto,
    Departamento,
    Secao,
    Categoria,
    Subcategoria,
    Familia,
    Aplicacao,
    Comissao,
    Regime,
    Grupo,
    UfOrigem,
    UfDestino,
};

class FiltrosTributacao
{
public:
    struct Filtro {
        FiltroTrib tipo;
        QString rotulo;
        TEdit *codigo = nullptr;
        TBitBtn *botao = nullptr;
        TEdit *descricao = nullptr;
        // The product's packaging: its code (hidden) and description.
        TEdit *embalagem = nullptr;
        TEdit *embalagemDes = nullptr;
    };

    // The filters in `pai`, in the order given, from (x, y); with
    // `departamentosEncadeados` the four classification levels restrict one
    // another's lists.
    FiltrosTributacao(QWidget *pai, const std::vector<FiltroTrib> &filtros, int x, int y,
                      bool departamentosEncadeados);
    ~FiltrosTributacao();
    FiltrosTributacao(const FiltrosTributacao &) = delete;
    FiltrosTributacao &operator=(const FiltrosTributacao &) = delete;

    // Null for a filter the screen does not have.
    Filtro *Do(FiltroTrib tipo);
    const std::vector<Filtro> &Filtros() const { return m_filtros; }
    // The bottom of the last row.
    int Fundo() const { return m_fundo; }

    // The lines of the filters filled in, in the order of the list: each
    // line holds one parameter, bound to the code as a number (the NCM as
    // typed, the states in capitals). A code that is no number is refused
    // naming its filter, which takes the focus.
    std::vector<CondicaoPesquisa> Condicoes(const std::vector<std::pair<FiltroTrib, QString>> &linhas) const;

    // The code edits and buttons, and the descriptions, for enabling.
    QList<QWidget *> Edits() const;
    QList<QWidget *> Botoes() const;
    QList<QWidget *> Descricoes() const;

private:
    std::vector<Filtro> m_filtros;
    std::unique_ptr<TCriadorLookUpDepartamentalizacao> m_departamentos;
    int m_fundo = 0;
};

// Every filter, in the order the screens of sales rules lay them out.
const std::vector<FiltroTrib> &TodosOsFiltros();

// The product conditions every product screen shares, in their order:
// supplier, subcategory, category, section, department, product,
// commission category, family, application and NCM.
std::vector<std::pair<FiltroTrib, QString>> LinhasDoProduto();
// The rule conditions: regime, state of origin, state of destination (the
// states compared in capitals).
std::vector<std::pair<FiltroTrib, QString>> LinhasDaRegra();

} // namespace kv
