/*
 * Sets up the brand register on the simple-register base: one marcas row by code, a new code from
 * seq_marcas, deletion refused while a product's promarcascod names the brand, and a save refused
 * when another brand already has the same description.
 */
#include "registers/TDMMarcas.h"

#include "core/CamposCodigo.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

TDMMarcas::TDMMarcas(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QMarcas", "select *\nfrom marcas\nwhere marcascod = :0", "marcas",
                                       "marcascod", "select nextval ('seq_marcas')",
                                       {{"marcascod", ftInteger, 0, "Código", false},
                                        {"marcasdes", ftString, 40, "Descrição", true}},
                                       "select procod from pro where promarcascod=:0 limit 1",
                                       "Exclusão Rejeitada. Marca está sendo utilizada em Produtos!", false})
{
    AoNovoRegistro = [](TDataSet *d) { LimpaCodigo(d->FieldByName(QStringLiteral("marcasdes"))); };
    AoValidar = [](TDataSet *d) {
        // Only another code with the same text is a clash: brand 4 named TOP can be saved again,
        // but brand 9 named TOP is refused.
        if (ExisteRegistro(QStringLiteral("select marcascod from marcas where marcascod <> :0 and marcasdes = :2 "),
                           QVariantList{d->FieldByName(QStringLiteral("marcascod"))->AsInteger(),
                                        d->FieldByName(QStringLiteral("marcasdes"))->AsString()}))
            throw Exception(QStringLiteral("A descrição dessa marca está cadastrada"));
    };
}

TDMMarcas::~TDMMarcas() = default;
