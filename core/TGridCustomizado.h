#pragma once
// A data grid as a selection list: a mark column the user toggles (double
// click, or Space in the first column), mark-all and unmark-all on its title,
// and running totals of the marked rows. Every other column's title searches
// that column. Made in the screen's creation and kept for its lifetime.

#include "core/TGerenciadorTotais.h"
#include "platform/ui/Controls.h"

#include <functional>

class TColumn;
class TDBGrid;
class TField;

class TGridCustomizado
{
public:
    // Hooks the grid's double click, title click and key press, each only
    // when the screen left it free (a screen with its own handler calls
    // GridDblClick or GridKeyPress from it).
    explicit TGridCustomizado(TDBGrid *grade);

    TDBGrid *Grade() const { return m_grade; }
    // Selection mode on, with the column's field as the mark; its title is cleared.
    void DefinirColunaMarcacao(TColumn *coluna);
    // A total of the marked rows: 0 a sum of the field, 1 a count of rows.
    TCampoTotal *AdicionarTotal(TField *campo, int tipo);
    void AlternarMarca();
    void GridDblClick(TObject *Sender);
    void GridKeyPress(TObject *Sender, QChar &Key);
    // On the mark column: every row marked "X" or unmarked " " as the title
    // flips; on another column: the column search.
    void MarcarTodos(TColumn *coluna);
    // Every total to 0, then OnTotais (after the screen reloads the grid).
    void ZerarTotais();

    std::function<void(const TCatalogoCampo &)> OnTotais;

private:
    bool marcaGravavel() const;
    void avisaTotais();

    TDBGrid *m_grade;
    bool m_selecao = false;
    TField *m_marca = nullptr;
    TGerenciadorTotais m_totais;
};

// Asks for a text ("Busca") and moves to the first row whose field starts
// with it, ignoring case; "Registro não encontrado." when none does.
// Calculated and lookup columns are not searched.
void LocalizaNaColuna(TColumn *coluna);
// The same with the question's caption, the name it asks for and the
// message when no row matches.
void LocalizaNaColuna(TColumn *coluna, const QString &titulo, const QString &rotulo, const QString &naoEncontrado);
// Asks for a value ("Mesmo valor") and writes it into the selected column of
// every row, when both the column and its field are writable.
void AtribuirMesmoValor(TGridCustomizado *grade);
