#pragma once
// One edit mask for every date of a list.

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

namespace kv {

// Gives every date and date-time field of the open dataset the edit mask,
// for the lists that edit all their dates through one mask.
inline void MascaraDasDatas(const TDataSet &dataset, const QString &mascara)
{
    for (TField *f : dataset.Fields())
        if (f->DataType() == ftDate || f->DataType() == ftDateTime)
            f->SetEditMask(mascara);
}

} // namespace kv
