/*
 * A small modal dialog that turns a quantity typed in the stock packaging into the produced
 * packaging. When it is shown, it reads the produced packaging's description and multiplier
 * (uvemult), and the stock packaging's description, from vw_produto for the current company.
 * Leaving the typed field, or pressing OK, divides the typed value by that multiplier to four
 * decimal places, stores the result in Quantidade and shows it read-only. The caller sets Produto
 * and Embalagem before ShowModal and reads Quantidade once the result is mrOk.
 */
#include "stock/TFormNFEPCalc.h"

#include "core/FiltrosTecla.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "stock/ControlesProducao.h"

#include <QVariantList>

TFormNFEPCalc::TFormNFEPCalc(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormNFEPCalc"));
    SetCaption(QStringLiteral("Calcular Quantidade Produzida"));
    SetKeyPreview(true);
    resize(460, 190);
    GroupBoxProduzida = new TGroupBox(this, QStringLiteral("Embalagem Produzida"));
    GroupBoxProduzida->SetName(QStringLiteral("GroupBoxProduzida"));
    GroupBoxProduzida->SetBounds(8, 8, 444, 64);
    // The trailing true makes the edit read-only, like the other description and result edits;
    // only EditQtdeInfo takes typing.
    EditEPProdes = kv::EditRotuladoEm(GroupBoxProduzida, "EditEPProdes", "Descrição", 8, 16, 300, true);
    EditQtdeCalc = kv::EditRotuladoEm(GroupBoxProduzida, "EditQtdeCalc", "Qtde. Calculada", 316, 16, 120, true);
    GroupBoxEstoque = new TGroupBox(this, QStringLiteral("Embalagem de Estoque"));
    GroupBoxEstoque->SetName(QStringLiteral("GroupBoxEstoque"));
    GroupBoxEstoque->SetBounds(8, 78, 444, 64);
    EditEEProdes = kv::EditRotuladoEm(GroupBoxEstoque, "EditEEProdes", "Descrição", 8, 16, 300, true);
    EditQtdeInfo = kv::EditRotuladoEm(GroupBoxEstoque, "EditQtdeInfo", "Qtde. Informada", 316, 16, 120);
    bbOk = new TBitBtn(this, QStringLiteral("&OK"));
    bbOk->SetName(QStringLiteral("bbOk"));
    bbOk->SetBounds(248, 150, 100, 30);
    bbCancel = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbCancel->SetName(QStringLiteral("bbCancel"));
    bbCancel->SetBounds(352, 150, 100, 30);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    EditQtdeInfo->OnEnter = [this](TObject *s) { EditQtdeInfoEnter(s); };
    EditQtdeInfo->OnExit = [this](TObject *s) { EditQtdeInfoExit(s); };
    // Keys are filtered against the text already typed, so only value characters reach the field.
    EditQtdeInfo->OnKeyPress = [this](TObject *, QChar &k) { FiltraValor(k, EditQtdeInfo->Text(), false, false); };
    bbOk->OnClick = [this](TObject *s) { bbOkClick(s); };
    bbCancel->OnClick = [this](TObject *s) { bbCancelClick(s); };
}

TFormNFEPCalc::~TFormNFEPCalc() = default;

void TFormNFEPCalc::FormShow(TObject *)
{
    // Reset on every show, so a multiplier from an earlier opening never carries over into this
    // one.
    m_multiplicador = 1;
    // If either input is unset, no lookup runs, the descriptions keep their text and the division
    // is by 1.
    if (Produto > 0 && Embalagem > 0) {
        // The view has one row per company: the current one's.
        const QVariantList produzida =
            RetornaValor(QStringLiteral("select prodes,uvemult from vw_produto where procod =:0 and uvessegcod =:1 "
                                        "and estempparcod = :2"),
                         QVariantList{Produto, Embalagem, CodigoEmpresa})
                .toList();
        kv::Decimal multiplicador;
        // A null, non-numeric or zero multiplier keeps 1, so the division below never divides by
        // zero.
        if (kv::Decimal::fromVariant(produzida.value(1), &multiplicador) && !multiplicador.isZero())
            m_multiplicador = multiplicador;
        EditEPProdes->SetText(produzida.value(0).toString());
        // The stock packaging is the product's row where prossegcod equals uvessegcod, for the
        // current company.
        EditEEProdes->SetText(RetornaValor(QStringLiteral("select prodes from vw_produto where procod =:0 and prossegcod "
                                                          "= uvessegcod and estempparcod = :1"),
                                           QVariantList{Produto, CodigoEmpresa})
                                  .toString());
    }
    EditQtdeInfo->SetFocus();
}

void TFormNFEPCalc::EditQtdeInfoEnter(TObject *Sender)
{
    EntraCampo(Sender);
}

void TFormNFEPCalc::EditQtdeInfoExit(TObject *Sender)
{
    SaiCampo(Sender);
    kv::Decimal informada;
    // Text that is not a number counts as zero, so Quantidade becomes 0 rather than keeping an
    // earlier result.
    if (!kv::LeNumeroDigitado(EditQtdeInfo->Text().trimmed(), &informada))
        informada = kv::Decimal();
    // Example: a multiplier of 12 and a typed 10 give 0.8333; a typed 24 gives 2.
    Quantidade = informada.divide(m_multiplicador, 4, kv::Rounding::HalfEven);
    EditQtdeCalc->SetText(Quantidade.toString());
}

void TFormNFEPCalc::bbOkClick(TObject *)
{
    // The typed quantity counts even when OK is reached without leaving it.
    EditQtdeInfoExit(EditQtdeInfo);
    SetModalResult(mrOk);
}

void TFormNFEPCalc::bbCancelClick(TObject *)
{
    SetModalResult(mrCancel);
}

void TFormNFEPCalc::FormKeyPress(TObject *Sender, QChar &Key)
{
    TeclaPressionada(Sender, Key);
}
