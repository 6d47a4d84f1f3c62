/*
 * Builds the add-item dialog with the proposal's company, supplier and items, empty texts for the
 * two unused fields, the text "pii" and a gray color, and names it.
 */
#include "purchasing/import/TFormPropImportacaoIncluiItem.h"

#include "platform/ui/Graphics.h"

TFormPropImportacaoIncluiItem::TFormPropImportacaoIncluiItem(int empresa, int fornecedor, TDataSet *itens,
                                                             QWidget *parent)
    : TFormIncluiItemImportacao({empresa, fornecedor, QString(), QString(), itens, QStringLiteral("pii")}, clGray,
                                parent)
{
    SetName(QStringLiteral("FormPropImportacaoIncluiItem"));
}
