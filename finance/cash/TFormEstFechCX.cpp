/*
 * Reverses a register's closings from a chosen date. The user gives the register code and the
 * date; the code checks that a closing exists from that date on and asks for confirmation. Both
 * values then go to kv::EstornaFechamentos. The constructor builds the toolbar and the shared
 * register panel and copies its control pointers into the form's fields. FormShow sets the date to
 * the server's day.
 */
#include "finance/cash/TFormEstFechCX.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/cash/PainelCaixa.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormEstFechCX *FormEstFechCX = nullptr;

TFormEstFechCX::TFormEstFechCX(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEstFechCX"));
    SetCaption(QStringLiteral("Estorno de Fechamento de Caixa"));
    SetKeyPreview(true);
    resize(480, 200);

    ToolBar1 = kv::BarraPadrao(this, {}, 60, 36);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Estornar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *corpo = new TPanel(this);
    corpo->SetName(QStringLiteral("PanelCorpo"));
    corpo->SetAlign(alClient);
    const kv::PainelCaixa caixa = kv::CriaPainelCaixa(corpo, 8, 8);
    DTFech = caixa.DTFech;
    EditCaixa = caixa.EditCaixa;
    EditCaixaDes = caixa.EditCaixaDes;
    EditBanco = caixa.EditBanco;
    EditAgencia = caixa.EditAgencia;
    EditConta = caixa.EditConta;
    EditSigla = caixa.EditSigla;
    bbCaixa = caixa.bbCaixa;

    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormEstFechCX::~TFormEstFechCX()
{
    if (FormEstFechCX == this)
        FormEstFechCX = nullptr;
}

void TFormEstFechCX::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    DTFech->SetDate(DataHoraServidor().date());
}

void TFormEstFechCX::tbGerarClick(TObject *)
{
    const int caixa = kv::CaixaDigitado(EditCaixa);
    // A code of 0 from CaixaDigitado stops here, before any database access.
    if (caixa == 0) {
        Mensagem(QStringLiteral("Informe o número do Caixa!"), 4);
        return;
    }
    const QDate dia = DTFech->Date();
    kv::ComAviso([&] {
        // Existence is checked first, so the confirmation is asked only when there is something to
        // reverse.
        if (!kv::HaFechamentoAPartirDe(caixa, dia)) {
            Mensagem(QStringLiteral("Não há estorno para ser realizado!"), 4);
            return;
        }
        if (Mensagem(QStringLiteral("Atenção! O estorno deste fechamento se estenderá progressivamente pelas datas "
                                    "posteriores a ")
                         + dia.toString(QStringLiteral("dd/MM/yyyy"))
                         + QStringLiteral(", ou seja, tudo que foi fechado posteriormente será estornado também.\r\n"
                                          "Deseja realmente realizar o estorno do fechamento deste caixa?"),
                     16)
            != mrYes)
            return;
        // As the warning says, choosing 10/05 when closings exist on 10/05, 12/05 and 15/05
        // reverses all three, not just the first.
        kv::EstornaFechamentos(this, caixa, dia);
        Mensagem(QStringLiteral("Estorno Realizado."), 8);
    });
}
