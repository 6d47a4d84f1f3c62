/*
 * Builds the standard toolbar of the register screens from a fixed table of buttons and enables
 * those buttons from the dataset's state and the user's rights. HabilitaBotoes and
 * HabilitaBotoesDireitos each work out whether the dataset is editing and holds a record, pass
 * that with their rights to HabilitaBarraPadrao, and then call MostraEstado. Buttons are found by
 * component name on each call, so a form lacking one, or whose component of that name is not a
 * control, is skipped silently. tbAtualizar, tbCopiar and tbAjuda are never changed here.
 */
#include "core/EstadoBotoes.h"

#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"

#include <cstring>

namespace {

void botoesHabilita(TForm *form, const char *nome, bool habilitado)
{
    if (auto *botao = dynamic_cast<TControl *>(form->FindComponent(QLatin1String(nome))))
        botao->SetEnabled(habilitado);
}

bool botoesEditando(TDataSource *fonte)
{
    const TDataSetState estado = fonte->State();
    // Both edit and insert count as editing; browsing or an inactive dataset do not.
    return estado == dsEdit || estado == dsInsert;
}

} // namespace

namespace kv {

TToolButton *BotaoPadrao(TToolBar *barra, const char *nome)
{
    // Looked up by exact name; the "&" in a caption marks its accelerator letter, and the image
    // number is passed to the button unchanged.
    static const struct {
        const char *nome, *legenda, *dica;
        int imagem;
    } botoes[] = {
        {"tbNovo", "&Novo", "Insere novo registro", 0},
        {"tbAlterar", "&Alterar", "Altera dados do registro", 5},
        {"tbGravar", "&Gravar", "Grava as alterações", 1},
        {"tbExcluir", "&Excluir", "Exclui registro", 6},
        {"tbBuscar", "&Buscar", "Busca registro", 4},
        {"tbImprimir", "&Imprimir", "", 8},
        {"tbAtualizar", "&Atualizar", "", 25},
        {"tbListagem", "&Listar", "", 7},
        {"tbCopiar", "&Copiar", "", 12},
        {"tbAjuda", "A&juda", "Conteúdo de Ajudas", 2},
        {"tbSair", "&Sair", "Retorna", 3},
    };
    for (const auto &b : botoes)
        if (std::strcmp(b.nome, nome) == 0)
            return new TToolButton(barra, QLatin1String(b.nome), QString::fromUtf8(b.legenda),
                                   QString::fromUtf8(b.dica), b.imagem);
    // An unknown name raises instead of returning null, so a misspelt name in BarraPadrao fails
    // while the form is built.
    throw Exception(QStringLiteral("Botão desconhecido: ") + QLatin1String(nome));
}

TToolBar *BarraPadrao(QWidget *form, std::initializer_list<std::pair<TToolButton **, const char *>> botoes,
                      int largura, int altura)
{
    auto *barra = new TToolBar(form);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetAlign(alTop);
    barra->SetShowCaptions(true);
    for (const auto &b : botoes) {
        // A null slot makes a separator; the name beside it is then not read.
        if (b.first)
            *b.first = BotaoPadrao(barra, b.second);
        else
            barra->AddSeparator();
    }
    barra->SetButtonSize(largura, altura);
    return barra;
}

void HabilitaBarraPadrao(TForm *form, bool editando, bool registro, bool incluir, bool alterar, bool excluir)
{
    // While editing, save is the only one of these buttons enabled; new, alter, delete, search,
    // print and exit wait for the edit to end.
    botoesHabilita(form, "tbNovo", !editando && incluir);
    botoesHabilita(form, "tbAlterar", !editando && registro && alterar);
    botoesHabilita(form, "tbGravar", editando);
    botoesHabilita(form, "tbExcluir", !editando && registro && excluir);
    botoesHabilita(form, "tbBuscar", !editando);
    botoesHabilita(form, "tbImprimir", !editando && registro);
    botoesHabilita(form, "tbSair", !editando);
}

} // namespace kv

void HabilitaBotoes(TDataSource *fonte, TForm *form, bool incluir, bool excluir, bool alterar)
{
    if (!form)
        return;
    const TDataSet *ds = fonte->DataSet();
    // Rights arrive as incluir, excluir, alterar and are handed on in the order incluir, alterar,
    // excluir.
    const bool registro = ds && ds->Active() && ds->FieldCount() > 0 && !ds->Fields()[0]->IsNull();
    kv::HabilitaBarraPadrao(form, botoesEditando(fonte), registro, incluir, alterar, excluir);
    MostraEstado(fonte, form);
}

void HabilitaBotoesDireitos(TDataSource *fonte, TForm *form)
{
    if (!form)
        return;
    const TDataSet *ds = fonte->DataSet();
    const bool editando = botoesEditando(fonte);
    // Here a record is any non-empty active dataset, unlike HabilitaBotoes, which looks at the
    // first field.
    const bool registro = ds && ds->Active() && !ds->IsEmpty();
    kv::HabilitaBarraPadrao(form, editando, registro, DireitoIncluir, DireitoAlterar, DireitoExcluir);
    botoesHabilita(form, "tbListagem", !editando);
    MostraEstado(fonte, form);
}
