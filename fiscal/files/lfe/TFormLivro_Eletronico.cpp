/*
 * Window of the Distrito Federal electronic fiscal book. It adds a TARE check box and "01" model
 * codes to the shared book form and gathers the shared options plus that box into OpcoesLFE. The
 * generate button checks those options first, and a warning stops the run there. Otherwise Gera
 * runs a GeradorLFE, plain or TARE as the box says, with its callbacks wired to the form.
 */
#include "fiscal/files/lfe/TFormLivro_Eletronico.h"

#include "core/RotinasForm.h"
#include "core/Mensagem.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

// Global instance pointer; the destructor clears it only while it still points at this window.
TFormLivro_Eletronico *FormLivro_Eletronico = nullptr;

TFormLivro_Eletronico::TFormLivro_Eletronico(QWidget *parent)
    : TFormLivroPipe(parent, {QStringLiteral("FormLivro_Eletronico"), QStringLiteral("Livro Eletrônico"),
                              QStringLiteral("LIVRO ELETRÔNICO [v15.03.09.02]"), 520,
                              QStringLiteral("Código do Modelo da Nota Fiscal"),
                              QStringLiteral("Código do Modelo da Nota Fiscal de Devolução"), 200})
{
    tbGerar->SetHint(QStringLiteral("Gera Arquivos Sintegra"));
    tbAjuda->SetHint(QStringLiteral("Conteúdo de Ajudas"));
    // Opcoes reads this box's state into the tare option.
    CBTare = new TCheckBox(TabSheet1, QStringLiteral("Gerar considerando benefício TARE"));
    CBTare->SetName(QStringLiteral("CBTare"));
    CBTare->SetBounds(8, 52, 300, 20);
    EditCodModeloNF->SetText(QStringLiteral("01"));
    EditCodModeloNFDev->SetText(QStringLiteral("01"));
    ComboFinalidade->OnEnter = [](TObject *s) { EntraCampo(s); };
    ComboFinalidade->OnExit = [](TObject *s) { SaiCampo(s); };
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFormLivro_Eletronico::~TFormLivro_Eletronico()
{
    FormDestroy(this);
    if (FormLivro_Eletronico == this)
        FormLivro_Eletronico = nullptr;
}

void TFormLivro_Eletronico::FormCreate(TObject *)
{
    LeEscolhas(true);
}

kv::fiscal::OpcoesLFE TFormLivro_Eletronico::Opcoes() const
{
    kv::fiscal::OpcoesLFE o;
    PreencheOpcoes(o);
    o.tare = CBTare->Checked();
    return o;
}

void TFormLivro_Eletronico::tbGerarClick(TObject *)
{
    // An empty text means the options allow a run; any other text is shown and nothing is written.
    const QString aviso = kv::fiscal::VerificaOpcoesLFE(Opcoes());
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 4);
        return;
    }
    if (CBTare->Checked())
        GerarLivroTARE();
    else
        GerarLivro();
}

void TFormLivro_Eletronico::GerarLivro()
{
    Gera(false);
}

void TFormLivro_Eletronico::GerarLivroTARE()
{
    Gera(true);
}

// A failure reaches the application's handler; no half-written file is left.
void TFormLivro_Eletronico::Gera(bool tare)
{
    kv::fiscal::OpcoesLFE o = Opcoes();
    // Opcoes already copied the box, so this argument alone decides the variant.
    o.tare = tare;
    kv::fiscal::GeradorLFE gerador(o);
    // Wired before Executa, which calls these callbacks during the run.
    LigaProgresso(gerador);
    gerador.Executa();
}
