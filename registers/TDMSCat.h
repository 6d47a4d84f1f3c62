#pragma once
// The data module of the subcategory register. A subcategory a product
// holds stays.

#include "registers/ModuloCadastroSimples.h"

class TDMSCat : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMSCat(QObject *dono);
    ~TDMSCat() override;

    TQuery &QSCat = Q;
    TUpdateSQL &USSCat = US;
    TDataSource &DsSCat = Ds;
};
