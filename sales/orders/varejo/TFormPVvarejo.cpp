/*
 * Creates the counter form as the shared order screen in its Varejo variant.
 */
#include "sales/orders/varejo/TFormPVvarejo.h"

TFormPVvarejo *FormPVvarejo = nullptr;

TFormPVvarejo::TFormPVvarejo(QWidget *parent) : kv::TelaPedidoVarejo(kv::TelaPV::Varejo, parent)
{ }
