/*
 * Shared pieces of the divergence screens: a lot query whose only editable column is the quantity
 * loaded, switching grids between viewing and altering, and the Esc and F1 keys.
 */
#include "logistics/loading/TelasDivergencia.h"

#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "sales/orders/ListasPedido.h"

namespace kv {

void PreparaLotesDivergencia(TQuery &lotes, TDataSource &fonte, TUpdateSQL &atualiza, const QString &origem)
{
    // AutoEdit is set after PreparaLista, so typing in the grid puts the lot into edit.
    PreparaLista(lotes, fonte, "QPviLote");
    fonte.AutoEdit = true;
    // `origem` is appended right after the table name, so it carries the query's where and order
    // clauses.
    lotes.SQL.SetText(QStringLiteral("select pvilotepvipvcod, pvilotepvempparcod, pviloteprocod, pviloteuvecod, "
                                     "pvilotelotecod, lotedes, pviloteqtde, pviloteqtdeatecar, pvilotealtusuparcod, "
                                     "pvilotealthorario from pvilote ")
                      + origem);
    lotes.SetCachedUpdates(true);
    lotes.SetUpdateObject(&atualiza);
    // Only the modify statement is set, and it finds the row by its five key columns' old values;
    // inserts and deletes are aborted below.
    atualiza.ModifySQL.SetText(QStringLiteral(
        "update pvilote set pviloteqtdeatecar = :pviloteqtdeatecar, pvilotealtusuparcod = :pvilotealtusuparcod, "
        "pvilotealthorario = :pvilotealthorario where pvilotepvipvcod = :OLD_pvilotepvipvcod and pvilotepvempparcod = "
        ":OLD_pvilotepvempparcod and pviloteprocod = :OLD_pviloteprocod and pviloteuvecod = :OLD_pviloteuvecod and "
        "pvilotelotecod = :OLD_pvilotelotecod"));
    lotes.BeforeInsert = [](TDataSet *) { Abort(); };
    lotes.BeforeDelete = [](TDataSet *) { Abort(); };
    lotes.BeforePost = [](TDataSet *d) {
        const TField *qtde = d->FieldByName(QStringLiteral("pviloteqtdeatecar"));
        // An empty quantity or zero passes, while -1 is refused with a message.
        if (!qtde->IsNull() && qtde->AsDecimal().sign() < 0) {
            Mensagem(QStringLiteral("A quantidade não pode ser negativa."), 4);
            Abort();
        }
    };
}

void ModoDivergencia(TForm *form, std::initializer_list<TDBGrid *> grades, bool alterando)
{
    for (TDBGrid *g : grades) {
        g->SetReadOnly(!alterando);
        g->setSelectionBehavior(alterando ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
        // Only the last column stays editable; with five columns, columns 0 to 3 become read-only
        // and column 4 turns white while altering.
        const int ultima = g->ColumnCount() - 1;
        for (int i = 0; i < ultima; ++i)
            g->Columns(i)->SetReadOnly(true);
        g->Columns(ultima)->SetColor(alterando ? clWhite : clInfoBk);
        // Each typed key is filtered against the selected field's current text.
        g->OnKeyPress = [g](TObject *, QChar &k) {
            if (TField *f = g->SelectedField())
                FiltraValor(k, f->Text(), false, false);
        };
    }
    MostraTextoEstado(form, alterando ? QStringLiteral("Alterando") : QString(), alterando);
}

void TeclaDivergencia(TForm *form, quint16 &key, bool alterando, const std::function<void()> &desiste)
{
    // The key is zeroed so Esc goes no further: viewing closes the form, while altering asks for
    // confirmation before calling `desiste`.
    if (key == VK_ESCAPE) {
        key = 0;
        if (!alterando)
            form->Close();
        else if (confirmaDesistencia())
            desiste();
    } else if (key == VK_F1) {
        // F1 opens the application's help at this screen's context.
        Application().HelpContext(93);
    }
}

} // namespace kv
