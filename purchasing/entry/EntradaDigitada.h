#pragma once
// The entry as the user left it on the screen: the rows of its cached
// datasets (the header being inserted, its lines, other expenses, NF-e row
// and instalments), taken before a save and put back when the save fails.
// A save writes into those rows (species, model, status and key of the
// header, the expenses spread over the lines, the lines' keys and costs,
// the instalments' title) and posts the header; a save that fails hands
// them back as they were, so that "Gravar" runs again on what the user
// typed and answered, never on what the failed attempt wrote.
//
// Every row of an entry being keyed is one the screen added (its datasets
// are opened on the keys of an entry not yet stored): the rows are put back
// by dropping the cache and adding them again in their order, the row that
// was being inserted left in insert. The datasets' events and the fields'
// handlers stay silent meanwhile: nothing is looked up, spread or reloaded
// on the way back.

#include "platform/db/TFieldType.h"

#include <QVariant>

#include <initializer_list>
#include <vector>

class TDataSet;

namespace kv {

class EntradaDigitada
{
public:
    explicit EntradaDigitada(std::initializer_list<TDataSet *> datasets);

    // Every dataset back to its rows, state and current row as taken.
    void Restaura() const;

private:
    struct Copia {
        TDataSet *dataset = nullptr;
        TDataSetState estado = dsInactive;
        int linha = 0;
        std::vector<std::vector<QVariant>> linhas;
    };
    static void restaura(const Copia &c);
    std::vector<Copia> m_copias;
};

} // namespace kv
