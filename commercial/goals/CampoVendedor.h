#pragma once
// A seller's code field with its search button and its read-only name, as
// the goal screens' filters use it: Space or the button open the search,
// leaving the field with another code looks it up (the search opening for
// an unknown one), changing the code empties the name.

#include <QString>

#include <functional>

class TBitBtn;
class TDataSource;
class TEdit;

namespace kv {

struct CampoVendedor {
    QString porCodigo;
    QString busca;
    // The data source whose fields give the search its column titles; none
    // when it gives null.
    std::function<TDataSource *()> fonte;
    // The code changed (typed or chosen).
    std::function<void()> aoMudar;
    // The field was left holding a seller, was left empty, or a seller was
    // chosen in the search.
    std::function<void()> aoEscolher;
};

void LigaCampoVendedor(TEdit *codigo, TEdit *nome, TBitBtn *botao, const CampoVendedor &campo);

} // namespace kv
