/*
 * Takes a copy of the data-field values of every row of each active dataset it is given, along
 * with that dataset's state and current row, and writes them back on Restaura. To restore a
 * dataset it silences it through Silencio for the whole replay and cancels its cached updates. It
 * then appends and posts each row again in order. Finally it either puts the row that was being
 * inserted back in insert at its old position, or returns to the saved row and re-enters edit when
 * the dataset was in edit. Values are matched to fields by position among the fkData fields, so
 * the field list must be the same when the copy is taken and when it is put back.
 */
#include "purchasing/entry/EntradaDigitada.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <functional>
#include <utility>

namespace entradadigitada {

// The dataset's events and its fields' handlers and read-only marks, set
// aside while its rows are put back and given back afterwards.
class Silencio
{
public:
    explicit Silencio(TDataSet &ds) : m_ds(ds)
    {
        // Each event slot from eventos is saved and cleared in that list's order, and the
        // destructor hands them back by the same index.
        for (auto *e : eventos(ds))
            m_eventos.push_back(std::exchange(*e, nullptr));
        for (TField *f : ds.Fields()) {
            m_campos.push_back({f, std::exchange(f->OnValidate, nullptr), std::exchange(f->OnChange, nullptr),
                                f->ReadOnly()});
            // Read-only fields are opened so that preenche can write every data field, and each
            // field's original flag is kept in its Campo to be set back.
            f->SetReadOnly(false);
        }
        // Attached controls stop refreshing on each appended row; the destructor's EnableControls
        // pairs with this.
        ds.DisableControls();
    }
    // Runs when restaura returns and also during unwinding when Append, Post or preenche throws,
    // so handlers and read-only marks come back either way.
    ~Silencio()
    {
        std::size_t i = 0;
        for (auto *e : eventos(m_ds))
            *e = std::move(m_eventos[i++]);
        for (Campo &c : m_campos) {
            c.campo->OnValidate = std::move(c.valida);
            c.campo->OnChange = std::move(c.muda);
            c.campo->SetReadOnly(c.somenteLeitura);
        }
        m_ds.EnableControls();
    }
    Silencio(const Silencio &) = delete;
    Silencio &operator=(const Silencio &) = delete;

private:
    using Evento = std::function<void(TDataSet *)>;
    struct Campo {
        TField *campo;
        std::function<void(TField *)> valida, muda;
        bool somenteLeitura;
    };
    // The one list that both the constructor and the destructor walk; a slot added here is
    // silenced and restored together.
    static std::vector<Evento *> eventos(TDataSet &ds)
    {
        return {&ds.BeforeInsert, &ds.AfterInsert, &ds.OnNewRecord, &ds.BeforeEdit, &ds.AfterEdit,
                &ds.BeforePost,   &ds.AfterPost,   &ds.BeforeCancel, &ds.AfterCancel, &ds.BeforeScroll,
                &ds.AfterScroll,  &ds.BeforeDelete, &ds.AfterDelete};
    }
    TDataSet &m_ds;
    std::vector<Evento> m_eventos;
    std::vector<Campo> m_campos;
};

// Writes valores in order to the fkData fields only, skipping calculated and lookup fields as the
// constructor did, so valores must hold one entry per data field.
void preenche(TDataSet &ds, const std::vector<QVariant> &valores)
{
    std::size_t i = 0;
    for (TField *f : ds.Fields())
        if (f->FieldKind() == fkData)
            f->SetValue(valores[i++]);
}

} // namespace entradadigitada

namespace kv {

EntradaDigitada::EntradaDigitada(std::initializer_list<TDataSet *> datasets)
{
    for (TDataSet *ds : datasets) {
        // Null and inactive datasets are skipped and take no part in Restaura.
        if (!ds || !ds->Active())
            continue;
        Copia c;
        c.dataset = ds;
        c.estado = ds->State();
        c.linha = ds->RecNo();
        // The row being inserted is no record yet, though it is one of the view.
        const int linhas = ds->RecordCount() + (c.estado == dsInsert ? 1 : 0);
        // Rows are read by position from 1; with 3 posted rows and one in insert, 4 rows are
        // copied.
        for (int r = 1; r <= linhas; ++r) {
            std::vector<QVariant> valores;
            for (const TField *f : ds->Fields())
                if (f->FieldKind() == fkData)
                    valores.push_back(ds->ValueAt(r, f));
            c.linhas.push_back(std::move(valores));
        }
        m_copias.push_back(std::move(c));
    }
}

void EntradaDigitada::Restaura() const
{
    for (const Copia &c : m_copias)
        restaura(c);
}

void EntradaDigitada::restaura(const Copia &c)
{
    using namespace entradadigitada;
    TDataSet &ds = *c.dataset;
    // A dataset closed since the copy was taken is left alone.
    if (!ds.Active())
        return;
    Silencio silencio(ds);
    // Dropping the cached updates removes every row the screen added, so the appends below rebuild
    // the view from the copy alone.
    ds.CancelUpdates();
    // In insert the saved current row is the new row's position: with linha 2 of 4 rows, rows 1, 3
    // and 4 are appended and posted, then row 2 is inserted before record 2.
    const int inserida = c.estado == dsInsert ? c.linha : 0;
    for (int r = 1; r <= int(c.linhas.size()); ++r) {
        if (r == inserida)
            continue;
        ds.Append();
        preenche(ds, c.linhas[std::size_t(r - 1)]);
        ds.Post();
    }
    if (inserida > 0) {
        // Back in its place, still being inserted.
        if (inserida <= ds.RecordCount()) {
            ds.SetRecNo(inserida);
            ds.Insert();
        } else {
            ds.Append();
        }
        preenche(ds, c.linhas[std::size_t(inserida - 1)]);
        // Returns without Post, leaving the dataset in insert with the row's values filled in.
        return;
    }
    if (c.linha > 0)
        ds.SetRecNo(c.linha);
    if (c.estado == dsEdit)
        ds.Edit();
}

} // namespace kv
