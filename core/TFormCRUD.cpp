#include "core/TFormCRUD.h"

#include "core/EstadoBotoes.h"
#include "platform/ui/ComCtrls.h"

TFormCRUD::TFormCRUD(QWidget *parent) : TFormCRUDDataSet(parent), ToolBar1(new TToolBar(this))
{
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    ToolBar1->AddSeparator();
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    ToolBar1->AddSeparator();
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    ToolBar1->AddSeparator();
    tbListagem = kv::BotaoPadrao(ToolBar1, "tbListagem");
    tbListagem->SetHint(QStringLiteral("Listagem de Localidades"));
    ToolBar1->AddSeparator();
    tbCopiar = kv::BotaoPadrao(ToolBar1, "tbCopiar");
    tbCopiar->SetHint(QStringLiteral("Copia dados do registro"));
    ToolBar1->AddSeparator();
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(48, 36);

    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

TFormCRUD::~TFormCRUD() = default;
