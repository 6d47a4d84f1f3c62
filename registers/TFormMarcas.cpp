/*
 * Builds the brand register on the shared CRUD form: one description edit that takes unaccented
 * capitals, the search and listing statements in Textos, and the brands data module that
 * CriarModulo hands to the base form.
 */
#include "registers/TFormMarcas.h"

#include "core/TCompCtrl.h"
#include "platform/ui/DBCtrls.h"
#include "registers/TDMMarcas.h"

TFormMarcas *FormMarcas = nullptr;

TFormMarcas::TFormMarcas(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormMarcas"));
    SetCaption(QStringLiteral("Manutenção de Marcas"));
    DBEdit2 = EditRotulado(QStringLiteral("marcasdes"), 10, 10, 300, QStringLiteral("Descrição"));
    DBEdit2->SetName(QStringLiteral("DBEdit2"));
    (new TCompCtrl(DBEdit2))->AceitarMaiusculasSemAcento();
    FocoBusca = DBEdit2;
    // The search's left joins keep a brand that has no product or no stock row, while the
    // listing's inner joins keep only brands of products whose stock row has estforalinha 'N';
    // DISTINCT folds the repeats those joins produce.
    Textos = {QStringLiteral("marcasdes"), QStringLiteral("a Marca"),
              QStringLiteral("select DISTINCT marcascod,marcasdes as Descrição from marcas left join pro on "
                             "marcascod = promarcascod left join est on estprocod = procod WHERE (estforalinha = "
                             "'N' OR estforalinha IS NULL) and marcasdes like :0 order by marcasdes"),
              QStringLiteral("Marcas"),
              QStringLiteral("select DISTINCT promarcascod,marcasdes from marcas join pro on marcascod = "
                             "promarcascod join est on estprocod = procod where estforalinha = 'N' order by "
                             "marcasdes")};
}

TFormMarcas::~TFormMarcas() = default;

kv::ModuloCadastroSimples *TFormMarcas::CriarModulo()
{
    DMMarcas = new TDMMarcas(this);
    return DMMarcas;
}
