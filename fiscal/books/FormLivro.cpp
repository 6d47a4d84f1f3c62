/*
 * Builds the shared book forms in code. Helpers make the page field, the output choice and the
 * tool bar with its form-level handlers, and TFormLivro lays these out above a group box. Pressing
 * the run button calls the virtual Confere, and only if it passes hands GeraLivro a callback into
 * the virtual Gera, so a subclass supplies both the check and the writing. TFormLivroPeriodo adds
 * the period, species and page controls to that group and refuses a period whose end falls before
 * its start.
 */
#include "fiscal/books/FormLivro.h"

#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "fiscal/books/LivroTexto.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace kv::fiscal {

TEdit *CriaEditPagina(QWidget *pai)
{
    auto *e = new TEdit(pai);
    e->SetName(QStringLiteral("EditPagina"));
    // Every key typed into the field goes to SoNumero by reference, so SoNumero can change or
    // replace it before the field takes it.
    e->SetMaxLength(6);
    e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    return e;
}

TRadioGroup *CriaEscolhaSaida(QWidget *pai)
{
    auto *rg = new TRadioGroup(pai, QStringLiteral("Saída"));
    rg->setObjectName(QStringLiteral("RadioGroup1"));
    rg->SetItems({QStringLiteral("Impressora"), QStringLiteral("Arquivo")});
    // Item 0 is the printer and is selected from the start; tbGerarClick reads index 1 as the file
    // choice.
    rg->SetItemIndex(0);
    return rg;
}

TToolBar *CriaBarraLivro(TForm *form, const QString &gerar, TToolButton *&botaoGerar, TToolButton *&botaoSair)
{
    auto *barra = new TToolBar(form);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetAlign(alTop);
    barra->SetShowCaptions(true);
    // Both buttons are handed back through the reference parameters, so the caller's members are
    // set before it wires their clicks.
    botaoGerar = new TToolButton(barra, QStringLiteral("tbGerar"), gerar);
    barra->AddSeparator();
    botaoSair = kv::BotaoPadrao(barra, "tbSair");
    botaoSair->OnClick = [form](TObject *) { form->Close(); };

    form->SetKeyPreview(true);
    // With key preview on, key-down reaches TeclaForm with the form itself as the last argument.
    form->OnKeyDown = [form](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, form); };
    form->OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    form->OnPaint = [](TObject *) { TrazMensagemFrente(nullptr); };
    // The form is registered as closed and caFree asks for it to be freed, so no pointer to it
    // should be used after it closes.
    form->OnClose = [form](TObject *, TCloseAction &acao) {
        RegistraFormFechado(form);
        acao = caFree;
    };
    return barra;
}

} // namespace kv::fiscal

TFormLivro::TFormLivro(QWidget *parent, const QString &nome, const QString &caption, const QString &banner,
                       const QString &gerar)
    : TForm(parent)
{
    SetName(nome);
    SetCaption(caption);
    resize(420, 300);

    // The bar is made first and aligned to the top, so the client-aligned group below takes the
    // rest of the form; the call also fills tbGerar and tbSair, which the click binding below
    // needs.
    ToolBar1 = kv::fiscal::CriaBarraLivro(this, gerar, tbGerar, tbSair);

    Grupo = new TGroupBox(this, banner);
    Grupo->SetAlign(alClient);
    RadioGroup1 = kv::fiscal::CriaEscolhaSaida(Grupo);
    // Fixed coordinates inside the group: the period form's controls sit above it, from y 24 down
    // to y 106.
    RadioGroup1->setGeometry(200, 116, 180, 70);

    OnShow = [this](TObject *s) { FormShow(s); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
}

void TFormLivro::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
}

void TFormLivro::tbGerarClick(TObject *)
{
    if (!Confere())
        return;
    // ItemIndex 1 means "Arquivo", so true asks GeraLivro for a file; GeraLivro calls back into
    // Gera with the destination it chooses.
    kv::fiscal::GeraLivro(RadioGroup1->ItemIndex() == 1, [this](const QString &destino) { Gera(destino); });
}

TFormLivroPeriodo::TFormLivroPeriodo(QWidget *parent, const QString &nome, const QString &caption,
                                     const QString &banner)
    : TFormLivro(parent, nome, caption, banner)
{
    // Labels are parented to Grupo, which the base constructor has already made; each label sits
    // 16 pixels above its field.
    auto rotulo = [this](const QString &texto, int x, int y) { (new TLabel(Grupo, texto))->SetBounds(x, y, 120, 16); };
    rotulo(QStringLiteral("Data Inicial"), 8, 24);
    Dti = new TDateTimePicker(Grupo);
    Dti->SetName(QStringLiteral("Dti"));
    Dti->SetBounds(8, 40, 120, 22);
    rotulo(QStringLiteral("Data Final"), 136, 24);
    Dtf = new TDateTimePicker(Grupo);
    Dtf->SetName(QStringLiteral("Dtf"));
    Dtf->SetBounds(136, 40, 120, 22);
    rotulo(QStringLiteral("Espécie"), 264, 24);
    EditEspecie = new TEdit(Grupo);
    EditEspecie->SetName(QStringLiteral("EditEspecie"));
    EditEspecie->SetCharCase(ecUpperCase);
    EditEspecie->SetMaxLength(6);
    EditEspecie->SetBounds(264, 40, 70, 22);
    rotulo(QStringLiteral("Página Inicial"), 8, 68);
    EditPagina = kv::fiscal::CriaEditPagina(Grupo);
    EditPagina->SetBounds(8, 84, 70, 22);
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

void TFormLivroPeriodo::FormCreate(TObject *)
{
    // Both ends start at the server's current date, so the default period is that single day.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

bool TFormLivroPeriodo::Confere()
{
    // Equal dates pass. With a start of 10/03 and an end of 09/03, the message is shown, focus
    // goes back to the start date and generation stops.
    if (Dtf->Date() >= Dti->Date())
        return true;
    Mensagem(QStringLiteral("A data de início está posterior a data de fim do período."), 4);
    Dti->setFocus();
    return false;
}
