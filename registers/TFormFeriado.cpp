/*
 * Builds the holiday dialog over the holiday module's current QFeriado row. The dialog has a day
 * label, an every-year check box with a year edit, the bound description, and Cancel, Save and
 * Remove buttons. Save copies the year from the controls into fer_ano and fer_ano_inteiro, posts
 * the row and stores it through GravaDados; a failed save gives the dialog back as typed. Remove
 * finds the row by fer_id with the filter off and deletes it. m_resultado keeps the outcome,
 * Cancelado unless a save or removal set it, and the caller reads it after the dialog closes.
 */
#include "registers/TFormFeriado.h"
#include "core/DataServidor.h"

#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/TelaDigitada.h"
#include "core/TCompCtrl.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMFeriado.h"

#include <QDate>

TFormFeriado::TFormFeriado(QWidget *parent, TDMFeriado *modulo, const QString &diaMes)
    : TForm(parent), m_modulo(modulo)
{
    SetName(QStringLiteral("FormFeriado"));
    SetCaption(QStringLiteral("Feriados [v17.12.16.01]"));
    SetKeyPreview(true);
    resize(420, 170);
    LabelData = new TLabel(this, diaMes);
    LabelData->SetName(QStringLiteral("LabelData"));
    LabelData->SetBounds(8, 8, 120, 20);
    cbAno = new TCheckBox(this, QStringLiteral("Todos os anos"));
    cbAno->SetName(QStringLiteral("cbAno"));
    cbAno->setGeometry(140, 8, 130, 20);
    LabelAno = new TLabel(this, QStringLiteral("Ano"));
    LabelAno->SetName(QStringLiteral("LabelAno"));
    LabelAno->SetBounds(280, 10, 30, 16);
    EditAno = new TEdit(this);
    EditAno->SetName(QStringLiteral("EditAno"));
    EditAno->SetBounds(312, 8, 60, 22);
    // Four characters at most, and the TCompCtrl below lets only digits through.
    EditAno->SetMaxLength(4);
    (new TCompCtrl(EditAno))->AceitarDigitos();
    LabelDescricao = new TLabel(this, QStringLiteral("Descrição"));
    LabelDescricao->SetBounds(8, 40, 100, 16);
    DBEditDescricao = kv::EditDoCampo(this, &m_modulo->DsFeriado, "DBEditDescricao", "fer_desc", 8, 58, 400);
    DBEditDescricao->SetMaxLength(254);
    btCancelar = new TButton(this, QStringLiteral("&Cancelar"));
    btCancelar->SetName(QStringLiteral("btCancelar"));
    btCancelar->SetBounds(8, 120, 120, 28);
    btSalvar = new TButton(this, QStringLiteral("&Salvar"));
    btSalvar->SetName(QStringLiteral("btSalvar"));
    btSalvar->SetBounds(144, 120, 120, 28);
    btRemover = new TButton(this, QStringLiteral("&Remover"));
    btRemover->SetName(QStringLiteral("btRemover"));
    btRemover->SetBounds(280, 120, 120, 28);
    // Only a holiday that exists can be removed.
    btRemover->SetEnabled(m_modulo->QFeriado.State() == dsEdit);

    TDataSet &q = m_modulo->QFeriado;
    // A stored year of 0 or less takes the every-year branch, and the year edit is left empty.
    const int ano = q.FieldByName(QStringLiteral("fer_ano_inteiro"))->AsInteger();
    if (ano > 0) {
        EditAno->SetText(QString::number(ano));
    } else {
        cbAno->SetChecked(true);
        // The handler is called by hand because OnClick is only assigned further down. Here it
        // disables the year controls and clears fer_ano_inteiro if the row is being inserted or
        // edited.
        cbAnoClick(cbAno);
        EditAno->Clear();
    }

    // The handlers are attached only after the initial state is set, so setting the check box
    // above does not run them a second time.
    cbAno->OnClick = [this](TObject *s) { cbAnoClick(s); };
    btCancelar->OnClick = [this](TObject *) { Close(); };
    btSalvar->OnClick = [this](TObject *s) { btSalvarClick(s); };
    btRemover->OnClick = [this](TObject *s) { btRemoverClick(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE)
            Close();
    };
}

TFormFeriado::~TFormFeriado() = default;

void TFormFeriado::cbAnoClick(TObject *)
{
    const bool todos = cbAno->Checked();
    LabelAno->SetEnabled(!todos);
    EditAno->SetEnabled(!todos);
    if (todos) {
        TDataSet &q = m_modulo->QFeriado;
        // The field is cleared only in insert or edit state, because a field can be written only
        // while the row is in one of those states.
        if (q.State() == dsEdit || q.State() == dsInsert)
            q.FieldByName(QStringLiteral("fer_ano_inteiro"))->Clear();
    } else {
        // Unchecking puts the server's current year in as the default, not the year that was
        // stored before.
        EditAno->SetText(QString::number(DataServidor().year()));
    }
}

void TFormFeriado::btSalvarClick(TObject *)
{
    TDataSet &q = m_modulo->QFeriado;
    // A save that fails gives the dialog back as typed and keeps it open;
    // only a saved holiday closes it.
    kv::TelaDigitada digitada(this, {&q});
    const bool salvo = kv::ComAviso([&] {
        try {
            TField *ano = q.FieldByName(QStringLiteral("fer_ano"));
            TField *anoInteiro = q.FieldByName(QStringLiteral("fer_ano_inteiro"));
            // A holiday of every year is stored without a year.
            if (!cbAno->Checked() && !EditAno->Text().trimmed().isEmpty()) {
                // The typed year is stored both as text and as a number; for example, "2025" gives
                // fer_ano "2025" and fer_ano_inteiro 2025. An empty year edit stores the holiday
                // as an every-year one, even when the box is unchecked.
                ano->SetAsString(EditAno->Text().trimmed());
                anoInteiro->SetAsInteger(TextoParaInteiro(EditAno->Text().trimmed()));
            } else {
                ano->Clear();
                anoInteiro->Clear();
            }
            q.Post();
            GravaDados(&m_modulo->DsFeriado);
        } catch (...) {
            // The typed screen is restored before the error is rethrown, so ComAviso still reports
            // it and its result keeps the dialog open.
            digitada.Restaura();
            throw;
        }
        // This line is reached only when the post and GravaDados both succeeded; it marks the
        // typed state as stored, and only then is the result set to Salvo.
        digitada.Gravada();
        m_resultado = Salvo;
    });
    if (salvo)
        Close();
}

void TFormFeriado::btRemoverClick(TObject *)
{
    TDataSet &q = m_modulo->QFeriado;
    const QString pergunta = QStringLiteral("Tem certeza que deseja excluir o feriado \"")
                             + q.FieldByName(QStringLiteral("fer_desc"))->AsString() + QStringLiteral("\"?");
    // Any answer other than yes closes the dialog without removing anything, so the result stays
    // as it was.
    if (Mensagem(pergunta, 1) != mrYes) {
        Close();
        return;
    }
    // The id is read before Cancel and the filter change, which can discard the edits or move the
    // current row.
    const QVariant id = q.FieldByName(QStringLiteral("fer_id"))->Value();
    kv::ComAviso([this, &q, id] {
        // Pending edits are dropped first, then the filter is turned off so that Locate searches
        // every row of the dataset.
        q.Cancel();
        q.SetFiltered(false);
        try {
            if (q.Locate(QStringLiteral("fer_id"), id)) {
                q.Delete();
                GravaDados(&m_modulo->DsFeriado);
            }
        } catch (...) {
            // If the delete or its write fails, the cached changes are undone and the filter is
            // put back before the error reaches ComAviso.
            q.CancelUpdates();
            q.SetFiltered(true);
            throw;
        }
        q.SetFiltered(true);
        m_resultado = Removido;
    });
    // The dialog closes whether the removal succeeded or failed.
    Close();
}
