#pragma once
// The add-item dialog of the import invoice: the invoice's company,
// supplier, operation and items; CFOP and CST are suggested from the
// supplier's latest entry under the same operation status and type.

#include "purchasing/import/IncluiItemImportacao.h"

class TFormNFImportacaoIncluiItem : public TFormIncluiItemImportacao
{
    Q_OBJECT
public:
    TFormNFImportacaoIncluiItem(int empresa, int fornecedor, const QString &statusOperacao, const QString &tipoOperacao,
                                TDataSet *itens, QWidget *parent = nullptr);
};
