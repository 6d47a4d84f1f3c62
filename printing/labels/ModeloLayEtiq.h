#pragma once
// The register model of the thermal label layouts (`layetiq`), and the two
// rules a layout's readers share: which relation a layout's view name
// stands for, and how an item's orientation is shown.

#include "core/ModeloBase.h"

#include <QString>
#include <QVariant>

class ModeloLayEtiq : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    // A new layout belongs to the current company; its type is 0.
    void NovoRegistro(TDataSet *dataSet) override;
    void Configurar() override;
};

namespace kv {

// The view (or table) a layout names, as an identifier quoted for a
// statement ("sd"."vw_etiq_produto"), when the catalogue has a relation of
// that name; empty otherwise. The name is stored as typed on a screen that
// upper-cases, so it is read as an unquoted name: "SD.VW_ETIQ_PRODUTO" and
// "vw_etiq_produto" (by the search path) both find the view. A stored name
// never reaches a statement as text.
QString IdentificadorViewEtiqueta(const QString &nome);

// A read of a label view (the identifier as IdentificadorViewEtiqueta gives
// it) keeps to the current company's rows when the view holds a row per
// company in `estempparcod`, as the product label view does: the condition
// is added to the statement's where clause with its parameter.
void RestringeEmpresaEtiqueta(const QString &identificador, QString &sql, QVariantList &parametros);

// "Normal", "270º", "180º" or "90º" for 0 to 3; empty for any other value.
QString DescricaoOrientacao(const QVariant &orientacao);

} // namespace kv
