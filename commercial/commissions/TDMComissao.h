#pragma once
// The data module of "Manutenção de Comissões": the commission rows of one
// representative category (active ones), with the names of their product
// category, plan, customer group and company. Each screen creates its own.
// The key comes from the database on insert; the list is read again after a
// save so that a row just inserted carries it.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TDMComissao : public QObject
{
public:
    explicit TDMComissao(QObject *parent = nullptr);
    ~TDMComissao() override;

    TQuery QComissao;
    TUpdateSQL USComissao;
    TDataSource DsComissao;

    // Closes and reopens the list of the category.
    void Abre(int categoriaRca);
};

extern TDMComissao *DMComissao;
