/*
 * Shows an own cheque together with the payable documents it paid, every panel edit read-only, and
 * cancels it on request. tbBuscarClick lets the user pick a cheque through Escolhe, and
 * CarregaCheque loads it and opens QueryDoc with the condition and values kv::SqlDocumentosCheque
 * derives from it. tbCancelarClick asks for confirmation, passes the loaded cheque's id to
 * kv::CancelaCheque and clears the screen. Cheque holds the loaded cheque between these calls and
 * is empty once the screen is cleared.
 */
#include "finance/cash/TFrmCanCheque.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFrmCanCheque *FrmCanCheque = nullptr;

TFrmCanCheque::TFrmCanCheque(QWidget *parent) : TFormBase(parent)
{
    using namespace kv;
    SetName(QStringLiteral("FrmCanCheque"));
    SetCaption(QStringLiteral("Pagamento com Cheque"));
    SetKeyPreview(true);
    // Escolhe starts as the shared search dialog; being a std::function, any chooser with the same
    // signature can take its place.
    Escolhe = &EscolheLinhaBusca;
    PainelTituloEm(this, QStringLiteral("CANCELAMENTO DE CHEQUE"));
    ToolBar1 = BarraPadrao(this, {}, 72, 36);
    tbCancelar = new TToolButton(ToolBar1, QStringLiteral("tbCancelar"), QStringLiteral("&Cancelar"));
    tbBuscar = BotaoPadrao(ToolBar1, "tbBuscar");
    tbAjuda = BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = BotaoPadrao(ToolBar1, "tbSair");
    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    DsDoc.SetDataSet(&QueryDoc);
    // The panel is created after DsDoc is tied to QueryDoc, so its document grid reads the query
    // opened in CarregaCheque.
    Painel = CriaPainelCheque(this, &DsDoc, false, 70);
    for (TEdit *e : {Painel.EditCxCod, Painel.EditCxDes, Painel.EditValor, Painel.EditJuros, Painel.EditNCheque,
                     Painel.EditAg, Painel.EditCC, Painel.EditEmitente, Painel.EditNominal})
        e->SetReadOnly(true);
    // The register button is disabled along with the locked edits, so the panel can only display.
    Painel.bbCx->setEnabled(false);
    resize(1000, 480);

    tbCancelar->OnClick = [this](TObject *) { tbCancelarClick(); };
    tbBuscar->OnClick = [this](TObject *) { tbBuscarClick(); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(61); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFrmCanCheque::~TFrmCanCheque()
{
    if (FrmCanCheque == this)
        FrmCanCheque = nullptr;
}

void TFrmCanCheque::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    Painel.MostraTotal(kv::Decimal().format(u"##,#00.00"));
}

void TFrmCanCheque::tbBuscarClick()
{
    QStringList linha;
    bool escolheu = false;
    // Cheques that paid documents, none of which was written off, replaced
    // or deleted since.
    kv::ComAviso([&] {
        // A cheque is matched to its documents by the four columns number, bank id, agency and
        // account, with both document types CPF and CPO. The list shows the highest numbers first
        // and stops at 200 rows.
        escolheu = Escolhe(
            QStringLiteral("select distinct cheq_id,cheq_numero,cheq_valor,cheq_nominal,cheq_ban_id,cheq_agencia,"
                           "cheq_ccorr from cheque join doc on docnum = cheq_numero and docbancod = cheq_ban_id and "
                           "docag = cheq_agencia and doccc = cheq_ccorr and doctipo in ('CPF','CPO') and docsta = 'AC' "
                           "where not exists (select 1 from doc d join tc on d.doctccod = tccod and tctdoc = 'CH' "
                           "where d.docnum = cheq_numero and d.docbancod = cheq_ban_id and d.docag = cheq_agencia and "
                           "d.doccc = cheq_ccorr and d.doctipo in ('CPF','CPO') and d.docsta in ('RN','BA','EX')) and "
                           "cheq_numero like :0 order by cheq_numero desc limit 200"),
            linha);
    });
    // The first column is cheq_id. The search and the load each run under their own ComAviso, so a
    // failure in either is reported on its own.
    if (escolheu && !linha.isEmpty())
        kv::ComAviso([&] { CarregaCheque(StrToInt(linha.value(0))); });
}

void TFrmCanCheque::CarregaCheque(int id)
{
    Cheque = kv::CarregaCheque(id);
    // When the id no longer loads, the screen is cleared rather than left showing the previous
    // cheque.
    if (!Cheque) {
        limpa();
        return;
    }
    const kv::ChequeProprio &c = *Cheque;
    const kv::FiltroDocumentosCheque documentos = kv::SqlDocumentosCheque(c);
    kv::AbreComValores(QueryDoc, documentos.condicao, documentos.valores);
    Painel.MostraTotal(c.valor.format(u"#0.00"));
    Painel.Mostra(c);
}

void TFrmCanCheque::limpa()
{
    Cheque.reset();
    QueryDoc.Close();
    Painel.Limpa();
    Painel.MostraTotal(kv::Decimal().format(u"##,#00.00"));
}

void TFrmCanCheque::tbCancelarClick()
{
    // Nothing happens without a loaded cheque or without answer 6 to the confirmation.
    if (!Cheque)
        return;
    if (Mensagem(QStringLiteral("Deseja Realmente Cancelar esse Cheque?"), 1) != 6)
        return;
    // On failure the cheque stays on screen with the error text under the message, so the user can
    // retry; only a successful cancellation clears it.
    try {
        kv::CancelaCheque(Cheque->id);
    } catch (const std::exception &e) {
        Mensagem(QStringLiteral("Erro ao cancelar o cheque.") + QStringLiteral("\r\n") + QString::fromUtf8(e.what()),
                 4);
        return;
    }
    limpa();
    Mensagem(QStringLiteral("Cheque Cancelado com Sucesso"), 8);
}
