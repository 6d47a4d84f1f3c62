#pragma once
// A screen as the user left it before a save, given back when the save does
// not go through: a refusal, a "Não" to one of its questions, an error
// inside its transaction or at the commit. Every screen whose save writes
// money, stock, documents or registers takes one right before the save:
//
//     kv::TelaDigitada digitada(this, {&QueryPV, &QueryPVI});
//     digitada.Guarda(m_marcas);          // what no dataset or control holds
//     digitada.AoRestaurar([this] { redesenha(); });
//     ... the save ...
//     digitada.Gravada();                 // only once it is committed
//
// Leaving the scope without Gravada() (a return, an exception, EAbort) puts
// back, in this order: each dataset's records with their pending updates,
// its state (the record being edited or inserted still so), current record
// and its fields' edit masks (the controls tied to them are drawn through
// the masks they showed); each value given to Guarda; what the screen's own controls (those
// not tied to a field) held: texts, choices, checks, dates, the cells of
// string grids, labels, and which controls were enabled or read-only; then
// the screen's redraw. The page shown and the focus stay where the failure
// put them (on the field a refusal names). The datasets' events and the
// controls' handlers do not run on the way back: nothing is looked up,
// spread or reloaded. The next "Gravar" is a first save again: inserted
// rows are inserted; a new record keeps the key its sequence gave it
// (MantemChave), so the next save writes that number and leaves no gap.

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TDataSet;

namespace kv {

class TelaDigitada
{
public:
    TelaDigitada(QWidget *tela, std::initializer_list<TDataSet *> datasets);
    TelaDigitada(QWidget *tela, const std::vector<TDataSet *> &datasets);
    ~TelaDigitada();
    TelaDigitada(const TelaDigitada &) = delete;
    TelaDigitada &operator=(const TelaDigitada &) = delete;

    // A value of the screen outside datasets and controls (marks of a tree,
    // a list of lines, a counter), copied now and put back with the rest.
    template <class T>
    void Guarda(T &valor)
    {
        m_valores.push_back([&valor, copia = valor] { valor = copia; });
    }
    // Runs after everything is put back: totals, trees and panels that the
    // screen derives from what was restored are drawn again.
    void AoRestaurar(std::function<void()> redesenha);
    // The key a sequence gives the record being inserted in `ds` (field
    // `campo`; none: its first field, the key of a CRUD screen's record)
    // while it is saved stays with it when the save fails: read from the new
    // record before the copy goes back, and put back into it when it is
    // being inserted again without a key. The sequence has moved on, so no
    // one else gets that number, and the next "Gravar" writes it instead of
    // drawing another and leaving a gap.
    void MantemChave(TDataSet &ds, const QString &campo = QString());

    // The save went through: nothing is given back.
    void Gravada() { m_gravada = true; }
    // The failure showed the stored document on purpose (another
    // workstation moved it): nothing typed is given back over it.
    void Dispensa() { m_gravada = true; }
    // Gives the copy back now (once), before a message is shown over the
    // screen; the scope's end then does nothing more.
    void Restaura();

private:
    struct Controle;
    std::vector<std::pair<TDataSet *, std::shared_ptr<const void>>> m_datasets;
    // Each dataset's fields' edit masks by name (a document's mask follows
    // what was typed in it).
    std::vector<std::vector<std::pair<QString, QString>>> m_mascaras;
    std::vector<std::function<void()>> m_valores;
    std::vector<std::function<void()>> m_redesenhos;
    std::vector<std::pair<TDataSet *, QString>> m_chaves;
    std::vector<std::unique_ptr<Controle>> m_controles;
    bool m_gravada = false, m_restaurada = false;
};

} // namespace kv
