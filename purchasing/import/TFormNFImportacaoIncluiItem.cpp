/*
 * Builds the import invoice's add-item dialog by passing the company, supplier, operation status
 * and type, the item data set and the string "nfi" to the shared import add-item base.
 */
#include "purchasing/import/TFormNFImportacaoIncluiItem.h"

TFormNFImportacaoIncluiItem::TFormNFImportacaoIncluiItem(int empresa, int fornecedor, const QString &statusOperacao,
                                                         const QString &tipoOperacao, TDataSet *itens, QWidget *parent)
    : TFormIncluiItemImportacao({empresa, fornecedor, statusOperacao, tipoOperacao, itens, QStringLiteral("nfi")},
                                0x732E49, parent)
{
    SetName(QStringLiteral("FormNFImportacaoIncluiItem"));
}
