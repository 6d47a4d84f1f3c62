#pragma once
// The rule grid editor the tax-rule screens share. A master list (NCMs,
// products, suppliers or companies) narrows a set of rule rows; each rule
// row carries two marks of the screen's own: `presente` ('S' while it holds
// a rule) and `alterado` ('S' once one of its editable values changed since
// the search). The editor keeps the two datasets of its screen in step:
//   - the rule rows of every master row are read at once and the master
//     list only narrows them locally, so moving through it runs no query
//     (or, for the screens that read one master row's rules at a time, the
//     rules of the master row are read again when it becomes current);
//   - a value repeated over the rows (F7 overwriting, F8 only where no rule
//     is present), for the current master row or for all of them;
//   - the save of the marked rows in one transaction, each row by its key
//     with the same two bound statements (delete, then insert when a value
//     is set), or each posted row written at once in a transaction of its
//     own.
// Rows are never inserted. The screens read filters, ask questions and
// show messages; nothing here needs a window.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TDataSet;
class TField;
class TQuery;

namespace kv {

// A statement and the values of its parameters, in the order they appear.
struct ComandoComValores {
    QString sql;
    QVariantList valores;
};

// One line of a search's conditions: the text with one parameter, and the
// value bound to it.
struct CondicaoPesquisa {
    QString linha;
    QVariant valor;
};
// The lines appended to a statement's text, their values after its own.
void AcrescentaCondicoes(ComandoComValores &comando, const std::vector<CondicaoPesquisa> &condicoes);

class EditorRegras
{
public:
    // What tells one editor from another.
    struct Configuracao {
        // The field of the master list that names a master row, and the
        // field of a rule row that names its master. Without the latter the
        // rule rows are read for the current master row only, its key bound
        // to the rule statement's first parameter.
        QString campoMestre;
        QString campoMestreRegra;
        // The values the user edits; a row whose value differs from the
        // stored one is marked `alterado`.
        QStringList editaveis;
        // The fields that find a rule row again after a repeat over every
        // master row (regime, origin, destination).
        QStringList camposLinha;
        // After the marks, on every post: the editor's own rules of the row
        // (`presente`, descriptions cleared, keys filled).
        std::function<void(TDataSet &)> AoPostar;
        // A row the user may not change; none when not set.
        std::function<bool(const TDataSet &)> Editavel;
        // Writing one row: the delete of its key, then the insert of its
        // values; no insert when ValoresInclui gives nothing.
        QString sqlExclui;
        QString sqlInclui;
        std::function<QVariantList(const TDataSet &)> ValoresExclui;
        std::function<std::optional<QVariantList>(const TDataSet &)> ValoresInclui;
        // The delete's key is the table's whole key and the insert replaces
        // a stored row of that key: a row with a value is written by the
        // insert alone, which leaves what the delete and the insert would.
        bool insercaoSubstitui = false;
        // Each posted row is written at once, in a transaction of its own
        // (no Gravar).
        bool gravaAoPostar = false;
    };

    // The screen keeps both queries (and their data sources); the editor
    // takes their events.
    EditorRegras(TQuery &mestre, TQuery &regras, Configuracao configuracao);
    ~EditorRegras();
    EditorRegras(const EditorRegras &) = delete;
    EditorRegras &operator=(const EditorRegras &) = delete;

    TQuery &Mestre() const { return m_mestre; }
    TQuery &Regras() const { return m_regras; }

    // Opens both lists with the controls of both suspended, and shows the
    // first master row's rules. The rule statement of an editor that reads
    // per master row gets the master's key as its first value.
    void Pesquisa(const ComandoComValores &mestre, const ComandoComValores &regras);
    // Closes both lists.
    void Fecha();
    // Posts the rule row being edited, if any.
    void PostaPendente();

    // An extra narrowing of the rule rows (the regime tab of the benefit
    // editor); applied at once.
    void DefineFiltroAdicional(std::function<bool(const TDataSet &)> filtro);

    // Writes the values (field, value) into the rows of the current master
    // row, or of every master row of the list in order; with `sobrescreve`
    // false only into rows whose `presente` is not 'S'. Each written row is
    // posted, so it is marked (or written at once). Afterwards the current
    // rule row is found again. A failing row stops the repeat where it is.
    void Repete(const std::vector<std::pair<QString, QVariant>> &valores, bool sobrescreve, bool todosMestres);

    // The marked rows (`alterado` 'S') of every master row, shown alone.
    int MostraAlterados();
    // Writes every marked row in one transaction of the transaction
    // controller owned by `dono`; raises after undoing it, the marked rows
    // still marked and shown alone until the master list moves.
    int Grava(const void *dono);

    // The number of master rows and rule rows read by the last search.
    int QuantidadeMestres() const;

private:
    void mestreMoveu(TDataSet *dataSet);
    void regraAntesDePostar(TDataSet *dataSet);
    void filtra(TDataSet *dataSet, bool &aceita);
    void reabreRegras();
    void indexa();
    void escreve(const TDataSet &linha);
    void escreveEmTransacao(const TDataSet &linha);
    void aplicaValores(const std::vector<std::pair<QString, QVariant>> &valores, bool sobrescreve);
    QString chaveMestreAtual() const;
    void guardaCampos();

    TQuery &m_mestre;
    TQuery &m_regras;
    Configuracao m_cfg;
    ComandoComValores m_comandoRegras;
    std::unique_ptr<TQuery> m_exclui;
    std::unique_ptr<TQuery> m_inclui;
    std::function<bool(const TDataSet &)> m_filtroAdicional;
    // The rule rows (positions in the unfiltered list) of each master key.
    QHash<QString, std::vector<int>> m_linhas;
    QString m_chaveAtual;
    // The fields the filter reads, found once per opening.
    TField *m_campoMestreRegra = nullptr;
    TField *m_campoAlterado = nullptr;
    bool m_soAlterados = false;
    bool m_carregando = false;
    std::function<void(TDataSet *)> m_aposRolarMestre;
    std::function<void(TDataSet *)> m_antesDePostar;
};

// A code or number typed into a grid cell that is no number is refused
// naming the column (its caption), the text kept for correction.
void RecusaNumeroInvalido(TField *campo, const QString &rotulo);

} // namespace kv
