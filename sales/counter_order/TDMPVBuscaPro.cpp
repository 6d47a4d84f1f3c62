/*
 * Creates the order entry screen's product search module and registers its factory for the
 * program's start. On every open of QueryPro it formats the money columns and relabels the two
 * stock columns, finding each by name, so a result without one of them is left alone.
 */
#include "sales/counter_order/TDMPVBuscaPro.h"

#include "core/Sessao.h"
#include "platform/db/TField.h"
#include "shell/Inicializacao.h"

TDMPVBuscaPro *DMPVBuscaPro = nullptr;

TDMPVBuscaPro::TDMPVBuscaPro(QObject *dono) : QObject(dono)
{
    QueryPro.SetName(QStringLiteral("QueryPro"));
    QueryPro.SetDatabase(vuzov);
    DsPro.SetDataSet(&QueryPro);
    QueryPro.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"vlven", "vlvenunit", "percdesc"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        if (TField *f = ds->FindField(QStringLiteral("estdisp")))
            f->SetDisplayLabel(QStringLiteral("Estoque Loja 1"));
        if (TField *f = ds->FindField(QStringLiteral("estqtdecont")))
            f->SetDisplayLabel(QStringLiteral("Estoque Loja 2"));
    };
    DMPVBuscaPro = this;
}

TDMPVBuscaPro::~TDMPVBuscaPro()
{
    // Cleared only while the global still names this object, so destroying another instance leaves
    // the current one published.
    if (DMPVBuscaPro == this)
        DMPVBuscaPro = nullptr;
}

namespace kv {

void RegistraModuloPVBuscaPro()
{
    RegistraModuloDados(QStringLiteral("TDMPVBuscaPro"),
                        [](QObject *dono) -> QObject * { return new TDMPVBuscaPro(dono); });
}

} // namespace kv
