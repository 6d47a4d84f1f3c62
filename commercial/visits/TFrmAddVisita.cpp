/*
 * Builds the next-visit dialog: a memo for the visit's text, a date-time picker and a type list on
 * a bottom panel, and an OK button. OK accepts only a moment not earlier than the database's now()
 * and a chosen type, then sets the modal result. The close query keeps the dialog open while the
 * memo is empty. After the modal loop ends, Valores reads the controls together with the
 * confirmation flag, and ExecutaAgendamentoProximaVisita ties these steps together for one
 * proposal.
 */
#include "commercial/visits/TFrmAddVisita.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFrmAddVisita::TFrmAddVisita(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FrmAddVisita"));
    SetCaption(QStringLiteral("AGENDAMENTO DA PRÓXIMA VISITA"));
    resize(520, 320);
    auto *grupo = new TGroupBox(this, QStringLiteral("OBSERVAÇÃO"));
    grupo->SetName(QStringLiteral("GroupObservacao"));
    grupo->SetAlign(alClient);
    memoaddobs = new TMemo(grupo);
    memoaddobs->SetName(QStringLiteral("memoaddobs"));
    memoaddobs->SetAlign(alClient);
    memoaddobs->OnEnter = [this](TObject *) { EntraCampo(memoaddobs); };
    memoaddobs->OnExit = [this](TObject *) { SaiCampo(memoaddobs); };
    memoaddobs->OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };

    auto *painel = new TPanel(this);
    painel->SetName(QStringLiteral("PanelBotoes"));
    painel->SetHeight(64);
    painel->SetAlign(alBottom);
    kv::RotuloEm(painel, "Data Para Próxima Visita:", 8, 4);
    DataProVisita = kv::DataEm(painel, "DataProVisita", 8, 24);
    DataProVisita->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    DataProVisita->SetWidth(150);
    auto *tipo = new TGroupBox(painel, QStringLiteral("Tipo"));
    tipo->SetName(QStringLiteral("GroupTipo"));
    tipo->SetBounds(170, 2, 160, 58);
    ComboTipo = kv::ComboLista(tipo, "ComboTipo",
                               {QStringLiteral("Normal"), QStringLiteral("Retorno"), QStringLiteral("Pós Venda")}, 8,
                               22, 140);
    // No type is preselected, so the user has to pick one before BitBtn1Click lets the dialog
    // close as confirmed.
    ComboTipo->SetItemIndex(-1);
    BitBtn1 = new TBitBtn(painel, QStringLiteral("OK"));
    BitBtn1->SetName(QStringLiteral("BitBtn1"));
    BitBtn1->SetBounds(350, 20, 90, 30);
    BitBtn1->setDefault(true);
    BitBtn1->OnClick = [this](TObject *) { BitBtn1Click(); };

    // However it is closed, the text must be there.
    OnCloseQuery = [this](TObject *, bool &podeFechar) {
        // Only an empty memo blocks the close. A close by any other way than OK, with text
        // present, goes through and leaves m_confirmada false.
        if (memoaddobs->Text().isEmpty()) {
            Mensagem(QStringLiteral("Informe a Observação para o agendamento da visita."), 4);
            podeFechar = false;
        }
    };
}

void TFrmAddVisita::BitBtn1Click()
{
    // The database clock is the reference, not the workstation's. A moment equal to now passes,
    // because only a strictly earlier one is refused.
    const QDateTime agora = RetornaValor(QStringLiteral("select now();")).toDateTime();
    if (DataProVisita->DateTime() < agora) {
        Mensagem(LoginUsuario + QStringLiteral(" \nA Data da próxima visita não pode ser anterior a data atual."), 4);
        return;
    }
    if (ComboTipo->ItemIndex() < 0) {
        Mensagem(QStringLiteral("Escolha o tipo da visita."), 4);
        return;
    }
    // The flag is raised before the modal result is set. If the close is then refused (for example
    // by the empty-memo check) and the result is not left at mrOk, the flag is withdrawn, so
    // Valores reports the visit as unconfirmed.
    m_confirmada = true;
    SetModalResult(mrOk);
    if (ModalResult() != mrOk)
        m_confirmada = false;
}

kv::ProximaVisita TFrmAddVisita::Valores() const
{
    kv::ProximaVisita v;
    v.agendamento = DataProVisita->DateTime();
    v.texto = memoaddobs->Text();
    const QString tipo = ComboTipo->Text();
    // The type is kept as the first letter of the chosen item ('N', 'R' or 'P'). No choice gives
    // an empty text and so a null QChar.
    v.tipo = tipo.isEmpty() ? QChar() : tipo.at(0);
    v.confirmada = m_confirmada;
    return v;
}

namespace kv {

ProximaVisita ExecutaAgendamentoProximaVisita(const QDateTime &proposta, const QString &texto)
{
    // The dialog lives on the stack. Its values are copied out by Valores before it is destroyed
    // at the end of the function.
    TFrmAddVisita dialogo;
    dialogo.DataProVisita->SetDateTime(proposta);
    // An empty proposal text leaves the memo empty, so the close query will demand one.
    if (!texto.isEmpty())
        dialogo.memoaddobs->SetText(texto);
    dialogo.ShowModal();
    return dialogo.Valores();
}

} // namespace kv
