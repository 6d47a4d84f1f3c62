/*
 * Builds the support sellers' goal screen from the shared goal-list form, passing it that list and
 * a false flag.
 */
#include "commercial/goals/TFormMetaVendedorApoio.h"

TFormMetaVendedorApoio *FormMetaVendedorApoio = nullptr;

TFormMetaVendedorApoio::TFormMetaVendedorApoio(QWidget *parent)
    : kv::FormListaMetas(kv::ListaMetasVendedoresApoio(), false, parent)
{
}

TFormMetaVendedorApoio::~TFormMetaVendedorApoio()
{
    if (FormMetaVendedorApoio == this)
        FormMetaVendedorApoio = nullptr;
}
