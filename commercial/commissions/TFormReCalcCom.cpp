/*
 * Builds the commission recalculation window and runs the recalculation as one call to a server
 * function. The constructor lays out a toolbar, a period box whose two dates start at the server's
 * date, and a read-only memo that receives the server's answer. tbCalcularClick asks for
 * confirmation, sends the current company and both dates to f_recalcular_comissao, writes the
 * returned message into the memo, and then reports success only when the returned code is
 * positive.
 */
#include "commercial/commissions/TFormReCalcCom.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

TFormReCalcCom *FormReCalcCom = nullptr;

TFormReCalcCom::TFormReCalcCom(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormReCalcCom"));
    SetCaption(QStringLiteral("Recalcular Comissões"));
    SetKeyPreview(true);
    resize(420, 320);

    kv::PainelTituloEm(this, QStringLiteral("RECALCULAR COMISSÃO [V14.08.26.01]"));
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbCalcular = new TToolButton(ToolBar1, QStringLiteral("tbCalcular"), QStringLiteral("&Calcular"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    auto *periodo = new TGroupBox(this, QStringLiteral("Período"));
    periodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    periodo->SetAlign(alTop);
    periodo->SetHeight(76);
    kv::RotuloEm(periodo, "Data Inicial", 12, 18);
    Dtinicio = kv::DataEm(periodo, "Dtinicio", 12, 36);
    kv::RotuloEm(periodo, "Data Final", 150, 18);
    Dtfim = kv::DataEm(periodo, "Dtfim", 150, 36);

    auto *retorno = new TGroupBox(this, QStringLiteral("Retorno"));
    retorno->SetName(QStringLiteral("GroupBoxRetorno"));
    retorno->SetAlign(alClient);
    MemoRetorno = new TMemo(retorno);
    MemoRetorno->SetName(QStringLiteral("MemoRetorno"));
    MemoRetorno->SetAlign(alClient);
    MemoRetorno->setReadOnly(true);

    // The server's date is used, not the workstation's, so a period left untouched is a single day
    // by the server's clock.
    const QDate hoje = DataHoraServidor().date();
    Dtinicio->SetDate(hoje);
    Dtfim->SetDate(hoje);

    tbCalcular->OnClick = [this](TObject *s) { tbCalcularClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // KeyPreview is on, so keys reach the form before its controls and are handed to TeclaForm
    // with this form as the target.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormReCalcCom::~TFormReCalcCom()
{
    // The global is cleared only while it still names this window, so destroying some other
    // instance leaves it alone.
    if (FormReCalcCom == this)
        FormReCalcCom = nullptr;
}

void TFormReCalcCom::tbCalcularClick(TObject *)
{
    // Only an explicit mrYes goes on; any other answer returns before anything is sent to the
    // server.
    if (Mensagem(QStringLiteral("Deseja realmente recalcular o percentual de comissão para todos os pedidos e notas "
                                "fiscais lançados neste período?"),
                 16)
        != mrYes)
        return;
    // Written inside the guarded block and read after it; when ComAviso reports the block did not
    // finish (feito false), neither closing message is shown.
    bool recalculou = false;
    const bool feito = kv::ComAviso([this, &recalculou] {
        // The local struct's destructor calls FechaAguarde when the block is left, by return or by
        // an exception from the query, so the wait indicator opened here is closed on either path.
        Aguarde(2);
        struct Fecha {
            ~Fecha() { FechaAguarde(); }
        } fecha;
        // Cleared first so an earlier run's answer is not left showing if this call throws.
        MemoRetorno->Clear();
        // The company and the dates go as parameters: a value written into
        // the statement's text is read by the server as SQL.
        const QVariantList resposta =
            RetornaValor(QStringLiteral("select codigo,mens from  f_recalcular_comissao(cast(:0 as integer) ,cast(:1 "
                                        "as date) ,cast(:2 as date))"),
                         QVariantList{CodigoEmpresa, Dtinicio->Date(), Dtfim->Date()})
                .toList();
        // A refusal (code 0) shows the server's reason and is not told as a
        // recalculation.
        recalculou = resposta.size() == 2 && resposta[0].toInt() > 0;
        // A reply that is not exactly two values yields an empty message.
        const QString mens = resposta.size() == 2 ? resposta[1].toString().trimmed() : QString();
        // For example, a reply of {5, "OK"} shows "OK" and counts as done; {0, "reason"} shows the
        // reason; {0, ""} or a malformed reply shows the fixed error text.
        MemoRetorno->SetText(recalculou || !mens.isEmpty() ? mens : QStringLiteral("Erro - Sem mensagem de retorno"));
    });
    // A finished call with code 0 or a malformed reply shows the memo's text under the "not
    // recalculated" message.
    if (feito && recalculou)
        Mensagem(QStringLiteral("Comissão recalculada."), 8);
    else if (feito)
        Mensagem(QStringLiteral("Comissão não recalculada.\n") + MemoRetorno->Text(), 4);
}
