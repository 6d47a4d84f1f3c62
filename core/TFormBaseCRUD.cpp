/*
 * Drives a one-record screen through the consulting, inserting and altering states. MudarEstado
 * stores the state, sets the toolbar and status text, then calls the aoMudarDeEstado callback. The
 * controller comes from CriarControle in the creation handler, so Desistir and the No answer of
 * PerguntarSalvar need it to exist. Esc goes to Desistir. Closing asks about saving before the
 * base close runs.
 */
#include "core/TFormBaseCRUD.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/StdCtrls.h"

TFormBaseCRUD::TFormBaseCRUD(QWidget *parent) : TFormBaseEstado(parent)
{
    // Esc must reach the form while a field has the focus.
    SetKeyPreview(true);
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

TFormBaseCRUD::~TFormBaseCRUD() = default;

void TFormBaseCRUD::MudarEstado(TEstadoTela novoEstado)
{
    // The base state change runs first. The callback runs last, so it sees the new state and the
    // buttons already set.
    TFormBaseEstado::MudarEstado(novoEstado);
    estadoAtual = novoEstado;
    HabilitarBotoes(novoEstado);
    if (EstadoCRUD1.aoMudarDeEstado)
        EstadoCRUD1.aoMudarDeEstado(novoEstado);
}

void TFormBaseCRUD::Desistir()
{
    // There is nothing to give up while consulting, so Esc just closes the screen.
    if (estadoAtual == tetConsulta) {
        Close();
        return;
    }
    if (kv::confirmaDesistencia())
        m_controle->Cancelar();
}

void TFormBaseCRUD::EntrarInclusao()
{
    MudarEstado(tetInsercao);
    LimparCampos();
}

void TFormBaseCRUD::EntrarAlteracao()
{
    MudarEstado(tetAlteracao);
}

void TFormBaseCRUD::EntrarConsulta()
{
    MudarEstado(tetConsulta);
}

void TFormBaseCRUD::LimparCampos()
{
    const QList<QObject *> componentes = findChildren<QObject *>();
    // Only plain edits and combo boxes are touched. Combo boxes go back to their first item, index
    // 0.
    for (auto it = componentes.crbegin(); it != componentes.crend(); ++it) {
        if (auto *edit = qobject_cast<TEdit *>(*it))
            edit->Clear();
        else if (auto *combo = qobject_cast<TComboBox *>(*it))
            combo->SetItemIndex(0);
    }
}

void TFormBaseCRUD::HabilitarBotoes(TEstadoTela estado)
{
    const bool editando = estado == tetInsercao || estado == tetAlteracao;
    // Without a controller, or with no record, the record-dependent buttons stay off.
    const bool registro = m_controle && m_controle->TemRegistro();
    kv::HabilitaBarraPadrao(this, editando, registro, PodeIncluir, PodeAlterar, PodeExcluir);
    MostrarEstado(estado);
}

void TFormBaseCRUD::MostrarEstado(TEstadoTela estado)
{
    switch (estado) {
    case tetConsulta:
        kv::MostraTextoEstado(this, QStringLiteral("Consultando"), false);
        break;
    case tetInsercao:
        kv::MostraTextoEstado(this, QStringLiteral("Incluindo"), true);
        break;
    case tetAlteracao:
        kv::MostraTextoEstado(this, QStringLiteral("Alterando"), true);
        break;
    }
}

bool TFormBaseCRUD::PerguntarSalvar()
{
    if (estadoAtual == tetConsulta)
        return false;
    bool gravou = false;
    // The first lambda is the Yes answer. It clicks the screen's tbGravar and counts the save as
    // done only if the screen went back to consulting. If no tbGravar exists, the screen stays
    // editing and the close is refused.
    const bool fecha = kv::ConfirmaFechamento(
        true,
        [this, &gravou] {
            gravou = true;
            if (auto *gravar = dynamic_cast<TControl *>(FindComponent(QStringLiteral("tbGravar"))))
                gravar->Click();
            return estadoAtual == tetConsulta;
        },
        [this] { m_controle->Sair(); });
    // Abort leaves before FormClose reaches the base, so a refused close is neither recorded nor
    // freed.
    if (!fecha)
        Abort();
    return gravou;
}

void TFormBaseCRUD::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // The controller is created after the hints, and each creation replaces any earlier one.
    // DefineTela ties it to this screen before the rights are read.
    m_controle = CriarControle();
    m_controle->DefineTela(this);
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
}

void TFormBaseCRUD::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // Esc here replaces the base's plain close. Every other key still gets F1 and the base
    // handling.
    if (Key == VK_ESCAPE)
        Desistir();
    else
        TFormBase::FormKeyDown(Sender, Key, Shift);
}

void TFormBaseCRUD::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The answer is not needed: a refusal leaves through Abort, and any other outcome goes on to
    // the base close.
    PerguntarSalvar();
    TFormBase::FormClose(Sender, Action);
}

void TFormBaseCRUD::tbSairClick(TObject *)
{
    Close();
}

void TFormBaseCRUD::tbAjudaClick(TObject *)
{
    Application().HelpContext(63);
}
