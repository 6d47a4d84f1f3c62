#include "core/TFormCRUD.h"

#include "platform/ui/ComCtrls.h"

TFormCRUD::TFormCRUD(QWidget *parent) : TFormCRUDDataSet(parent), ToolBar1(new TToolBar(this))
{
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                             QStringLiteral("Insere novo registro"), 0);
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"),
                                QStringLiteral("Altera dados do registro"), 5);
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                               QStringLiteral("Grava as alterações"), 1);
    tbExcluir = new TToolButton(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("&Excluir"),
                                QStringLiteral("Exclui registro"), 6);
    ToolBar1->AddSeparator();
    tbBuscar = new TToolButton(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                               QStringLiteral("Busca registro"), 4);
    ToolBar1->AddSeparator();
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"), QString(), 8);
    ToolBar1->AddSeparator();
    tbListagem = new TToolButton(ToolBar1, QStringLiteral("tbListagem"), QStringLiteral("&Listar"),
                                 QStringLiteral("Listagem de Localidades"), 7);
    ToolBar1->AddSeparator();
    tbCopiar = new TToolButton(ToolBar1, QStringLiteral("tbCopiar"), QStringLiteral("&Copiar"),
                               QStringLiteral("Copia dados do registro"), 12);
    ToolBar1->AddSeparator();
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"), 2);
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"), 3);
    ToolBar1->SetButtonSize(48, 36);

    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

TFormCRUD::~TFormCRUD() = default;
