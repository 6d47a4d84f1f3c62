/*
 * Every action reaches the dataset through the data source on each call, so a source that is given
 * another dataset is followed. Gravar wraps Post and ApplyUpdates in a kv::TelaDigitada guard, and
 * Gravar and Cancelar then call the dataset's AfterScroll handler so the screen shows its record
 * again.
 */
#include "core/TControleCRUD.h"

#include "core/TelaDigitada.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

TControleCRUD::TControleCRUD(TDataSource *dataSource) : m_dataSource(dataSource) {}

TControleCRUD::~TControleCRUD() = default;

TDataSet *TControleCRUD::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TControleCRUD::Novo()
{
    DataSet()->Insert();
}

void TControleCRUD::Alterar()
{
    DataSet()->Edit();
}

void TControleCRUD::Gravar()
{
    TDataSet *ds = DataSet();
    // The guard is built before Post, so a throw from Post or ApplyUpdates reaches it; Gravada is
    // called only once both have returned.
    kv::TelaDigitada digitada(m_tela, {ds});
    ds->Post();
    if (ds->UpdatesPending())
        ds->ApplyUpdates();
    digitada.Gravada();
    if (ds->AfterScroll)
        ds->AfterScroll(ds);
}

void TControleCRUD::Cancelar()
{
    TDataSet *ds = DataSet();
    ds->Cancel();
    // An empty dataset has no record for AfterScroll to show.
    if (!ds->IsEmpty() && ds->AfterScroll)
        ds->AfterScroll(ds);
}

void TControleCRUD::Sair()
{
    TDataSet *ds = DataSet();
    ds->Cancel();
    ds->Close();
}

void TControleCRUD::AbrirVazio()
{
    TDataSet *ds = DataSet();
    ds->Close();
    // Only a query has parameters; any other dataset is just reopened. For example, a query with
    // two parameters reopens with 0 and 0.
    if (auto *q = dynamic_cast<TQuery *>(ds))
        for (int i = 0; i < q->Params.Count(); ++i)
            q->Params[i].SetAsInteger(0);
    ds->Open();
}

bool TControleCRUD::TemRegistro() const
{
    const TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->FieldCount() == 0)
        return false;
    // Only the first field is checked: a null or empty first field reads as no record, whatever
    // the other fields hold.
    const TField *primeiro = ds->Fields()[0];
    return !primeiro->IsNull() && !primeiro->AsString().isEmpty();
}
