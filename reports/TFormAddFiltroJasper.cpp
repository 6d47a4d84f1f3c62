/*
 * Builds the dialog that asks for a new filter's name and type. "&OK" closes it with mrOk only
 * once a non-blank name and a type are given. The caller then reads the name from EditNome and the
 * item class from ClasseEscolhida.
 */
#include "reports/TFormAddFiltroJasper.h"

#include "core/Mensagem.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormAddFiltroJasper::TFormAddFiltroJasper(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormAddFiltroJasper"));
    SetCaption(QStringLiteral("Adicionar Filtro"));
    resize(320, 230);

    auto *rotulo = new TLabel(this, QStringLiteral("Nome"));
    rotulo->SetBounds(8, 8, 100, 17);
    EditNome = new TEdit(this);
    EditNome->SetName(QStringLiteral("EditNome"));
    EditNome->SetBounds(8, 26, 300, 21);
    rgTipo = new TRadioGroup(this, QStringLiteral("Tipo"));
    rgTipo->SetName(QStringLiteral("rgTipo"));
    rgTipo->SetItems({QStringLiteral("Valor"), QStringLiteral("Data"), QStringLiteral("LooKup de Busca"),
                      QStringLiteral("ComboBox"), QStringLiteral("Radio")});
    // Starts with no type chosen, so "&OK" is refused and ClasseEscolhida returns empty until the
    // user picks one.
    rgTipo->SetItemIndex(-1);
    rgTipo->SetBounds(8, 54, 300, 130);
    bbCancelar = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    bbCancelar->SetBounds(120, 192, 90, 28);
    bbOK = new TBitBtn(this, QStringLiteral("&OK"));
    bbOK->SetName(QStringLiteral("bbOK"));
    bbOK->SetBounds(218, 192, 90, 28);

    bbCancelar->OnClick = [this](TObject *) { SetModalResult(mrCancel); };
    bbOK->OnClick = [this](TObject *s) { bbOKClick(s); };
}

QString TFormAddFiltroJasper::ClasseEscolhida() const
{
    // Indexed by the radio item, so the order must match the five items set in the constructor;
    // item 2, "LooKup de Busca", gives TItemCampoBusca.
    static const char *const classes[] = {"TItemCampoValor", "TItemCampoData", "TItemCampoBusca",
                                          "TItemCampoSelecao", "TItemCampoRadio"};
    const int item = rgTipo->ItemIndex();
    return item >= 0 && item < 5 ? QString::fromLatin1(classes[item]) : QString();
}

void TFormAddFiltroJasper::bbOKClick(TObject *)
{
    // The name is trimmed, so a name of only spaces counts as missing; after the warning the
    // dialog stays open.
    if (EditNome->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o nome do novo filtro"), 4);
        return;
    }
    if (rgTipo->ItemIndex() < 0) {
        Mensagem(QStringLiteral("Informe o tipo do novo filtro"), 4);
        return;
    }
    SetModalResult(mrOk);
}
