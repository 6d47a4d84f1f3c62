/*
 * Builds the product listing screen and prints the listing. The Imprimir button asks for a
 * printer, reads the chosen port and copy count from the answer, and keeps a wait indicator up for
 * the whole run. It then calls ImprimeListagem once per copy. ImprimeListagem opens one output,
 * fills a header with the company name, the server date and time and the user login, prints the
 * company's items and closes the output. The global FormListPro is cleared when this instance is
 * destroyed.
 */
#include "stock/TFormListPro.h"

#include "core/ComponentesDiversos.h"
#include "core/EstadoBotoes.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "stock/ListagemProdutos.h"

#include <QDir>

TFormListPro *FormListPro = nullptr;

TFormListPro::TFormListPro(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormListPro"));
    SetCaption(QStringLiteral("Listagem de produtos"));
    SetKeyPreview(true);
    resize(480, 200);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Imprimir"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QStringLiteral("LISTAGEM DE PRODUTOS"));
    auto *texto = new TPanel(this);
    texto->SetAlign(alClient);
    kv::RotuloEm(texto, "Imprime Listagem de produtos agrupados por endereço e", 16, 16);
    kv::RotuloEm(texto, "fornecedor.", 16, 34);

    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        // caFree asks for the form to be freed on close; the destructor then clears FormListPro.
        a = caFree;
    };
}

TFormListPro::~TFormListPro()
{
    // The global is cleared only when it still points at this instance, so another instance
    // registered there is not lost.
    if (FormListPro == this)
        FormListPro = nullptr;
}

void TFormListPro::tbGerarClick(TObject *)
{
    // A null answer means the choice was cancelled, and nothing is printed.
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.isNull())
        return;
    const QVariantList valores = escolha.toList();
    // Index 0 of the answer holds the port and index 3 the copy count. A missing or zero count
    // becomes 1: 0 gives 1 and 3 gives 3.
    const QString porta = valores.value(0).toString();
    const int copias = qMax(1, valores.value(3).toInt());
    Aguarde(1);
    // The local object's destructor closes the wait indicator on every way out, including an
    // exception thrown while printing.
    struct Fecha {
        ~Fecha() { FechaAguarde(); }
    } fecha;
    // Only the file destination gets a path, ListagemProdutos.txt on the desktop; every other port
    // gets an empty file name.
    const QString arquivo = porta == kv::DestinoArquivo
        ? QDir(PastaDesktop()).filePath(QStringLiteral("ListagemProdutos.txt"))
        : QString();
    for (int i = 1; i <= copias; ++i)
        ImprimeListagem(porta, arquivo);
}

void TFormListPro::ImprimeListagem(const QString &porta, const QString &arquivo)
{
    kv::SaidaImpressao saida(porta, arquivo);
    saida.Abre();
    // Date and time come from one server reading, so both parts of the header describe the same
    // moment.
    const QDateTime agora = DataHoraServidor();
    kv::CabecalhoListagemPro cab{NomeEmpresa(), agora.toString(QStringLiteral("dd/MM/yyyy")),
                                 agora.toString(QStringLiteral("hh:mm:ss")), LoginUsuario};
    kv::ImprimeListagemProdutos(saida, cab, kv::ItensListagemProdutos(CodigoEmpresa));
    saida.Fecha();
}
