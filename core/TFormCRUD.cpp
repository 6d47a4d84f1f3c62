/*
 * Builds the CRUD toolbar through kv::BarraPadrao, which fills each listed button member, and
 * binds only help and leave.
 */
#include "core/TFormCRUD.h"

#include "core/EstadoBotoes.h"
#include "platform/ui/ComCtrls.h"

TFormCRUD::TFormCRUD(QWidget *parent) : TFormCRUDDataSet(parent)
{
    // Each pair gives the member to fill and its object name; pairs with a null pointer fill no
    // member.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}, {nullptr, ""},
                                {&tbImprimir, "tbImprimir"}, {nullptr, ""}, {&tbListagem, "tbListagem"},
                                {nullptr, ""}, {&tbCopiar, "tbCopiar"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"},
                                {nullptr, ""}, {&tbSair, "tbSair"}},
                               48, 36);
    // These two hints replace whatever BarraPadrao set on the buttons.
    tbListagem->SetHint(QStringLiteral("Listagem de Localidades"));
    tbCopiar->SetHint(QStringLiteral("Copia dados do registro"));

    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

TFormCRUD::~TFormCRUD() = default;
