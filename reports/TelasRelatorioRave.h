#pragma once
// What the report screens that query for themselves and print through report
// files share: the window behaviour of a plain form, the code filters whose
// searches take their column titles from a data module's data source, the
// statement pieces that every such screen binds, and the print of a report
// file over the screen's queries.

#include "core/GanchosImpressao.h"
#include "reports/TFormRelFiltro.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class TBitBtn;
class TDataSet;
class TDBGrid;
class TDataSource;
class TEdit;
class TForm;
class TToolButton;

namespace kv {

struct ConsultaMontada;

// The behaviour a plain form repeats from the base form: an open search,
// message or wait dialog is brought to the front on paint; closing marks the
// form closed in the list of open forms and frees it; key preview on.
void ComportamentoTelaSimples(TForm *form);

// A code filter named as the screen names its controls (code edit, button,
// description) with its label, at (x, y) of its parent.
ControlesCodigo FiltroCodigo(QWidget *pai, const char *codigo, const char *botao, const char *descricao,
                             const QString &rotulo, int x, int y);

// The wiring of a code filter: entering remembers the code, a change clears
// the descriptions, Space opens the search and only digits are typed;
// leaving with a changed code looks it up (an unknown one opens the search),
// with the same code puts the descriptions back. The search and the check
// lay their grids out by `fonte` (none when null). The search fills
// `codigosBusca` (the code edit when empty) and `alvosBusca` (the check's
// targets when empty).
class LigacaoCodigo : public QObject
{
    Q_OBJECT
public:
    LigacaoCodigo(TEdit *codigo, const QList<QWidget *> &alvos, TBitBtn *botao, TDataSource *fonte,
                  std::function<SQLLookup()> sql, const QList<QWidget *> &codigosBusca = {},
                  const QList<QWidget *> &alvosBusca = {});

    void Entra();
    void Sai();
    void Busca();

private:
    QPointer<TEdit> m_codigo;
    QList<QWidget *> m_alvos, m_codigosBusca, m_alvosBusca;
    TBitBtn *m_botao;
    TDataSource *m_fonte;
    std::function<SQLLookup()> m_sql;
    QString m_entrada;
};

// The description of an invoice item's product and packaging with its
// brand, as the average-price grids show it and their grouping repeats it
// (a bare "prodes" in the grouping would name the product's own column);
// the product's own description where a level of it is missing.
inline constexpr const char *DescricaoProdutoMarca =
    "coalesce(cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)), cast(pro.prodes as varchar(254)))";

// The same statements every time.
std::function<SQLLookup()> SQLFixo(const QString &porCodigo, const QString &busca);

// The product filter of the invoice-item reports: the product code, the
// hidden packaging code and the description, all from one statement of the
// current company's packagings sold and available for sale, matched against
// the description. `fornecedor` (may be empty) is placed after the segment
// join; with `marca` the description carries the brand and the statement
// lists no price-table condition, without it only products on an available
// row of price table 1 are offered.
QString SQLProdutoEmbalagem(bool marca, const QString &fornecedor);

// The product filters of the average-price screens, with their statements:
// main and alternative supplier, department, section, category,
// subcategory, segment and the product with its hidden packaging code.
struct FiltrosProdutoNF {
    TEdit *EditForCod = nullptr, *EditForDes = nullptr;
    TEdit *EditForAltCod = nullptr, *EditForAltDes = nullptr;
    TEdit *EditDeppCod = nullptr, *EditDepPDes = nullptr;
    TEdit *EditSecpCod = nullptr, *EditSecpDes = nullptr;
    TEdit *EditCatCod = nullptr, *EditCatDes = nullptr;
    TEdit *EditSCatCod = nullptr, *EditSCatDes = nullptr;
    TEdit *EditSegCod = nullptr, *EditSegDes = nullptr;
    TEdit *EditPro = nullptr, *EditProDes = nullptr, *Edit2 = nullptr;

    // The filters in a column from (x, y) of the parent.
    void CriaFiltrosProduto(QWidget *pai, int x, int y);
    // The statement's pieces in their places: the suppliers after the
    // product join, the product after the packaging join, each level after
    // its own join. A supplier tests that the product has that supplier's
    // row, so a product with rows for several companies counts once.
    void Fornecedores(ConsultaMontada &c) const;
    void Produto(ConsultaMontada &c) const;
    void Nivel(ConsultaMontada &c, const TEdit *edit, const char *coluna) const;
    // A level's join ("join seg on ...") and its filter: an inner join only
    // where the level filters, so that an item whose product has no such
    // level is still counted.
    void Nivel(ConsultaMontada &c, const QString &juncao, const TEdit *edit, const char *coluna) const;
    // The product's segment, brand, sub-segment (by the item's column
    // `subsegmento`) and the levels above the segment, each with its filter.
    void Hierarquia(ConsultaMontada &c, const char *subsegmento) const;
};

// The refusal of a typed value that is no number: "Valor inválido para o
// campo "<campo>".".
QString ValorInvalido(const QString &campo);
// Parses a number typed in an edit ("1.234,5" or "12"); an empty text or one
// that is no number raises ValorInvalido.
double NumeroDigitado(const TEdit *edit, const QString &campo);

// "Nestas condições não há o que ser impresso." when the data have no rows
// (or are closed); otherwise the report file with its parameters and the
// screen's datasets. The button is off while it runs and on again after it,
// whatever happened.
void ImprimeArquivoRave(TToolButton *botao, TDataSet *dados, const QString &arquivo, const QStringList &nomes,
                        const QStringList &valores, const ConexoesRave &conexoes);

// The date line of the printed reports: the company's city and the server's
// date in words.
QString DataRelatorio();

// "dd-MM-yyyy HHmmss" of the server's clock, the export files' suffix.
QString MomentoArquivo();

// Display labels (and formats, after a "|") of the fields a query has,
// set after each opening; fields it lacks are passed over.
void RotulaCampos(TDataSet &dados, std::initializer_list<std::pair<const char *, const char *>> rotulos);

// The grid's columns, each titled as its field's label; the labels (and
// the formats after a "|") are set on the query's fields after each opening,
// so the exports carry them too.
void ColunasRotuladas(TDBGrid *grade, TDataSet &dados,
                      std::initializer_list<std::pair<const char *, const char *>> colunas);

} // namespace kv
