/*
 * Creates the approval form as the shared order screen in its Aprovacao variant.
 */
#include "sales/orders/varejo/TFormPVAprov.h"

TFormPVAprov *FormPVAprov = nullptr;

TFormPVAprov::TFormPVAprov(QWidget *parent) : kv::TelaPedidoVarejo(kv::TelaPV::Aprovacao, parent)
{ }
