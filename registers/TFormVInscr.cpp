/*
 * A form with one job: it asks for a printer and prints the invalid state-registration listing
 * through kv::ImprimeInscricoesInvalidas once per chosen copy while a wait notice shows. Closing
 * frees the form and reports it closed. The destructor clears the global pointer only when it
 * still points at this form.
 */
#include "registers/TFormVInscr.h"

#include "core/ComponentesDiversos.h"
#include "core/ListaForms.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "platform/ui/ComCtrls.h"
#include "registers/InscricoesInvalidas.h"

#include <QVariantList>

TFormVInscr *FormVInscr = nullptr;

TFormVInscr::TFormVInscr(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormVInscr"));
    SetCaption(QStringLiteral("Listar Inscrição Estadual Inválida"));
    resize(300, 70);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Listar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnPaint = [](TObject *) { TrazMensagemFrente(nullptr); };
}

TFormVInscr::~TFormVInscr()
{
    if (FormVInscr == this)
        FormVInscr = nullptr;
}

void TFormVInscr::tbGerarClick(TObject *)
{
    // A null answer means the choice was cancelled. Otherwise the list holds the destination at
    // index 0 and the copy count at index 3, and a count of 0 prints nothing.
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.isNull())
        return;
    const QVariantList lista = escolha.toList();
    const QString destino = lista.value(0).toString();
    const int copias = lista.value(3).toInt();
    Aguarde(1);
    // The wait notice is closed on both paths; an error is rethrown after it closes.
    try {
        for (int i = 0; i < copias; ++i)
            kv::ImprimeInscricoesInvalidas(destino);
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
}

void TFormVInscr::FormClose(TObject *, TCloseAction &Action)
{
    RegistraFormFechado(this);
    // caFree destroys the form on close, which runs the destructor above.
    Action = caFree;
}
