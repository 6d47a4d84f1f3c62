/*
 * Shows one month of the holiday table. On create it makes sure the holiday module exists with
 * QFeriado open, binds the calendar frame's events and shows the server date's month. A month
 * change filters QFeriado to that month and rewrites both the list and the set of holiday days
 * that marks each day panel. A click on a day opens the holiday dialog on the located or newly
 * inserted row, and the panel is updated from the dialog's result.
 */
#include "registers/TFormCalendarioFeriado.h"
#include "core/DataServidor.h"

#include "core/Mensagem.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMFeriado.h"
#include "registers/TFormFeriado.h"
#include "registers/TFrameCalendario.h"

#include <QCoreApplication>
#include <QDate>
#include <QVariantList>

#include <memory>

TFormCalendarioFeriado *FormCalendarioFeriado = nullptr;

TFormCalendarioFeriado::TFormCalendarioFeriado(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCalendarioFeriado"));
    SetCaption(QStringLiteral("Manutenção de Feriados"));
    resize(760, 440);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("FERIADOS[v17.09.20.01]"));
    LabelDica = new TLabel(this, QStringLiteral("Clique em um dia para adicionar/remover/alterar um Feriado"));
    LabelDica->SetName(QStringLiteral("LabelDica"));
    LabelDica->SetBounds(8, 36, 500, 16);
    FrameCalendario = new TFrameCalendario(this);
    FrameCalendario->move(8, 56);
    MemoFeriados = new TMemo(this);
    MemoFeriados->SetName(QStringLiteral("MemoFeriados"));
    MemoFeriados->setGeometry(500, 56, 250, 330);
    MemoFeriados->SetReadOnly(true);
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFormCalendarioFeriado::~TFormCalendarioFeriado() = default;

TDMFeriado *TFormCalendarioFeriado::modulo() const
{
    // Throws when the module is missing, so every use after FormCreate relies on it having been
    // created there.
    if (!DMFeriado)
        throw Exception(QStringLiteral("O módulo de feriados não foi criado."));
    return DMFeriado;
}

void TFormCalendarioFeriado::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // Normally created at start; kept until the program ends either way.
    if (!DMFeriado)
        new TDMFeriado(QCoreApplication::instance());
    if (!DMFeriado->QFeriado.Active())
        DMFeriado->QFeriado.Open();
    // The handlers are bound before ExibirMes, so events raised while the first month is shown
    // already reach this form.
    FrameCalendario->OnDiaCriado = [this](TInfoPainel *i) { DiaCriado(i); };
    FrameCalendario->OnDiaClicado = [this](TInfoPainel *i) { DiaClicado(i); };
    FrameCalendario->OnMesAlterado = [this](int m, int a) { MesAlterado(m, a); };
    FrameCalendario->ExibirMes(DataServidor());
}

void TFormCalendarioFeriado::MesAlterado(int Mes, int Ano)
{
    TDataSet &q = modulo()->QFeriado;
    modulo()->FiltraMes(Mes, Ano);
    QStringList linhas;
    m_feriados.clear();
    // Controls are disabled while the loop walks the filtered rows. Each fer_dia goes into the
    // list text and, as a number, into m_feriados.
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString dia = q.FieldByName(QStringLiteral("fer_dia"))->AsString();
        linhas << dia + QStringLiteral(" - ") + q.FieldByName(QStringLiteral("fer_desc"))->AsString();
        m_feriados.insert(dia.toInt());
    }
    q.EnableControls();
    MemoFeriados->SetLines(linhas);
}

void TFormCalendarioFeriado::DiaCriado(TInfoPainel *Info)
{
    Info->Feriado = m_feriados.contains(Info->Data.day());
}

void TFormCalendarioFeriado::DiaClicado(TInfoPainel *Info)
{
    if (Info->Data.month() != FrameCalendario->Data().month())
        return;
    kv::ComAviso([this, Info] {
        TDataSet &q = modulo()->QFeriado;
        const QString dia = QString::number(Info->Data.day());
        const QString mes = QString::number(Info->Data.month());
        if (q.Locate(QStringLiteral("fer_dia;fer_mes"), QVariantList{dia, mes})) {
            // A movable holiday is refused here, before any dialog.
            q.Edit();
        } else {
            // When no row exists for that day and month, a new one is inserted with day, month and
            // fer_fixo S, and the dialog then opens on it.
            q.Insert();
            q.FieldByName(QStringLiteral("fer_dia"))->SetAsString(dia);
            q.FieldByName(QStringLiteral("fer_mes"))->SetAsString(mes);
            q.FieldByName(QStringLiteral("fer_fixo"))->SetAsString(QStringLiteral("S"));
        }
        auto dialogo = std::make_unique<TFormFeriado>(this, modulo(), dia + QStringLiteral("/") + mes);
        dialogo->ShowModal();
        // A cancelled dialog cancels the pending edit or insert, while saving or removing sets the
        // panel's mark. The frame is redrawn in every case.
        switch (dialogo->ResultadoFeriado()) {
        case TFormFeriado::Cancelado:
            q.Cancel();
            break;
        case TFormFeriado::Salvo:
            Info->Feriado = true;
            break;
        case TFormFeriado::Removido:
            Info->Feriado = false;
            break;
        }
        FrameCalendario->Atualizar();
    });
}
