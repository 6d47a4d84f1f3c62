#include "fiscal/files/zezuri/TFormAmbienteZezuri.h"

#include "core/Mensagem.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"

TFormAmbienteZezuri *FormAmbienteZezuri = nullptr;

TFormAmbienteZezuri::TFormAmbienteZezuri(QWidget *parent)
    : TFormLivroPipe(parent, {QStringLiteral("FormAmbienteZezuri"), QStringLiteral("Ambiente Zezuri"),
                              QStringLiteral("AMBIENTE ZEZURI [v22.04.25.01]"), 560,
                              QStringLiteral("Modelo NF Venda"), QStringLiteral("Modelo NF Devolução"), 240})
{
    auto marca = [](QWidget *pai, const char *nome, const QString &texto, int x, int y) {
        auto *c = new TCheckBox(pai, texto);
        c->SetName(QLatin1String(nome));
        c->SetBounds(x, y, 130, 20);
        c->SetChecked(true);
        return c;
    };
    QWidget *t = TabSheet1;
    // Sales are always in the book.
    CheckVendas = marca(t, "CheckVendas", QStringLiteral("Vendas"), 8, 52);
    CheckVendas->SetEnabled(false);
    CheckCompras = marca(t, "CheckCompras", QStringLiteral("Compras"), 144, 52);
    CheckEntradas = marca(t, "CheckEntradas", QStringLiteral("Outras Entradas"), 280, 52);
    CheckSaidas = marca(t, "CheckSaidas", QStringLiteral("Outras Saídas"), 416, 52);
    LabelCodModeloNFDev->SetVisible(false);
    EditCodModeloNFDev->SetVisible(false);
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFormAmbienteZezuri::~TFormAmbienteZezuri()
{
    FormDestroy(this);
    if (FormAmbienteZezuri == this)
        FormAmbienteZezuri = nullptr;
}

void TFormAmbienteZezuri::FormCreate(TObject *)
{
    PageControl1->SetActivePage(TabSheet1);
    LeEscolhas(false);
}

void TFormAmbienteZezuri::MontaFiltroTiposOperacao()
{
    FiltroTiposOperacao = kv::fiscal::FiltroTiposOperacao(CheckVendas->Checked(), CheckCompras->Checked(),
                                                          CheckSaidas->Checked(), CheckEntradas->Checked());
}

kv::fiscal::OpcoesZezuri TFormAmbienteZezuri::Opcoes() const
{
    kv::fiscal::OpcoesZezuri o;
    PreencheOpcoes(o);
    o.vendas = CheckVendas->Checked();
    o.compras = CheckCompras->Checked();
    o.saidas = CheckSaidas->Checked();
    o.entradas = CheckEntradas->Checked();
    return o;
}

// Any failure is shown as a warning; the lines written stay on disk.
void TFormAmbienteZezuri::tbGerarClick(TObject *)
{
    try {
        const QString aviso = kv::fiscal::VerificaOpcoesZezuri(Opcoes());
        if (!aviso.isEmpty()) {
            Mensagem(aviso, 4);
            return;
        }
        GeraArquivoAtoCotepe();
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormAmbienteZezuri::GeraArquivoAtoCotepe()
{
    MontaFiltroTiposOperacao();
    kv::fiscal::GeradorZezuri gerador(Opcoes());
    LigaProgresso(gerador);
    gerador.Executa();
}
