/*
 * Seller goals screen: the shared goal-list form given the seller list definition and false.
 */
#include "commercial/goals/TFrmMetaRCA.h"

TFrmMetaRCA *FrmMetaRCA = nullptr;

TFrmMetaRCA::TFrmMetaRCA(QWidget *parent) : kv::FormListaMetas(kv::ListaMetasVendedores(), false, parent) {}

TFrmMetaRCA::~TFrmMetaRCA()
{
    if (FrmMetaRCA == this)
        FrmMetaRCA = nullptr;
}
