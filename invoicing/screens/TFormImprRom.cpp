/*
 * Prints the delivery list of a single loading through the print manager's "ROMANEIO" operation.
 * sqlCarregamentoPorCodigo is the one rule for an acceptable code: the lookup uses it to check a
 * typed code, and tbImprimirClick runs it again before printing. A code that was never looked up
 * must therefore pass the same test. The code must also parse as a whole number, because it is
 * written straight into the parameter text.
 */
#include "invoicing/screens/TFormImprRom.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/FiltrosPreco.h"

TFormImprRom *FormImprRom = nullptr;

namespace {

// The company's loading of a code, neither cancelled nor settled.
QString sqlCarregamentoPorCodigo()
{
    // The company code is written into the text on each call, so every call reads the current
    // CodigoEmpresa; the loading code stays the :0 parameter.
    return QStringLiteral("select carsta from car where carempparcod = ") + QString::number(CodigoEmpresa)
           + QStringLiteral("        and carsta<>'EX' and carsta<>'EF'       and carcod = :0 order by carcod desc;");
}

} // namespace

TFormImprRom::TFormImprRom(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormImprRom"));
    SetCaption(QStringLiteral("Imprimir Romaneios de Entrega"));
    setWindowFlag(Qt::Tool);
    SetKeyPreview(true);
    resize(440, 150);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("ROMANEIO [v13.12.23.1]"), PanelTitulo);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                                 QStringLiteral("Imprime os Romaneios de Entrega"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    auto *painel = new TPanel(this);
    painel->SetName(QStringLiteral("PanelCarregamento"));
    painel->SetAlign(alClient);
    kv::RotuloEm(painel, QStringLiteral("Carregamentos:"), 8, 13, 110);
    EditCar = new TEdit(painel);
    EditCar->SetName(QStringLiteral("EditCar"));
    EditCar->SetBounds(120, 10, 120, 22);
    EditCar->SetMaxLength(255);
    bbLCar = new TBitBtn(painel);
    bbLCar->SetName(QStringLiteral("bbLCar"));
    bbLCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    bbLCar->SetBounds(244, 10, 24, 22);

    // Only the company's loadings neither cancelled nor settled.
    const QString empresa = QString::number(CodigoEmpresa);
    // The by-code check and the search list apply the same company and carsta filters, so a
    // loading shown in the list passes the check.
    new TCriadorLookup(
        EditCar, {}, bbLCar,
        kv::ProvedorFixo(sqlCarregamentoPorCodigo(),
                         QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ") + empresa
                             + QStringLiteral(" and       cast(carcod as varchar(254)) like :0 and carsta<>'EX' and "
                                              "carsta<>'EF'  order by carcod desc;")));

    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormImprRom::~TFormImprRom()
{
    if (FormImprRom == this)
        FormImprRom = nullptr;
}

void TFormImprRom::tbImprimirClick(TObject *)
{
    const QString carregamento = EditCar->Text().trimmed();
    if (carregamento.isEmpty()) {
        Mensagem(QStringLiteral("Informe o Carregamento ."), 4);
        return;
    }
    // The code goes into the print's parameter text: a whole number only.
    bool ok = false;
    // toInt rejects text such as "12-20" or "12a", which then throws instead of reaching the
    // print.
    const int codigo = carregamento.toInt(&ok);
    if (!ok)
        throw Exception(ValorInvalidoCampo(QStringLiteral("Carregamentos")));
    // A code typed and printed without leaving the edit was never looked
    // up: another company's, a cancelled or a settled loading is no loading
    // given.
    if (!ExisteRegistro(sqlCarregamentoPorCodigo(), QVariantList{codigo})) {
        Mensagem(QStringLiteral("Informe o Carregamento ."), 4);
        return;
    }
    // Code 123 is sent as "P_CARCOD=123".
    GerenciadorImpressao(QStringLiteral("ROMANEIO"), QStringLiteral("P_CARCOD=") + QString::number(codigo));
}
