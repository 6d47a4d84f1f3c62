/*
 * Builds the quick-search box and keeps the typed text apart from what the edit shows. While the
 * box is empty and unfocused, the edit holds a placeholder word, and m_textoBusca holds the search
 * text. m_textoBusca is refreshed on every key release, and it is what FiltroSQL turns into a
 * condition. Entering puts the typed text back and colours the shape as a focused field. Leaving
 * makes the shape white again and brings the placeholder back when only blanks remain.
 */
#include "core/TFrameEditBusca.h"

#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"

#include <QFrame>

namespace {

// The colour of the placeholder word: the system colour the screens were
// drawn with (index 30, the menu bar's).
constexpr TColor kCorMarcador = clSystemColor | 30;

} // namespace

TFrameEditBusca::TFrameEditBusca(QWidget *parent) : TFrame(parent)
{
    SetName(QStringLiteral("FrameEditBusca"));
    SetBounds(0, 0, 367, 43);

    Label1 = new TLabel(this, QStringLiteral("Busca Rápida"));
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetBounds(4, 0, 120, 15);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(3, 17, 361, 23);

    EditBusca = new TEdit(this);
    EditBusca->SetName(QStringLiteral("EditBusca"));
    EditBusca->setFrame(false);
    EditBusca->SetCharCase(ecUpperCase);
    EditBusca->SetBounds(12, 20, 343, 17);
    EditBusca->OnEnter = [this](TObject *s) { EditBuscaEnter(s); };
    EditBusca->OnExit = [this](TObject *s) { EditBuscaExit(s); };
    EditBusca->OnKeyUp = [this](TObject *s, quint16 &k, TShiftState sh) { EditBuscaKeyUp(s, k, sh); };

    // The box starts with a white shape and the placeholder showing, while m_textoBusca is still
    // empty, so FiltroSQL returns an empty string until something is typed.
    pintaShape(clWhite);
    mostraMarcador();
}

void TFrameEditBusca::pintaShape(TColor cor)
{
    // The colour is stored so CorShape can report it; the style sheet only takes the colour's
    // name.
    m_corShape = cor;
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: %1; border: 1px solid gray; border-radius: 8px; }")
                              .arg(kv::toQColor(cor).name()));
}

void TFrameEditBusca::mostraMarcador()
{
    EditBusca->SetText(QStringLiteral("Pesquisar"));
    EditBusca->Font()->SetStyle(fsBold | fsItalic);
    EditBusca->Font()->SetColor(kCorMarcador);
}

void TFrameEditBusca::EditBuscaEnter(TObject *)
{
    EntraCampo(EditBusca);
    pintaShape(kv::CorCampoFocado);
    // Puts the last typed text back in place of the placeholder; with nothing typed yet, the edit
    // becomes empty.
    EditBusca->SetText(m_textoBusca);
}

void TFrameEditBusca::EditBuscaKeyUp(TObject *, quint16 &, TShiftState)
{
    // Read on key release, so m_textoBusca follows what the user types; a text set from code
    // reaches it only after the next key.
    m_textoBusca = EditBusca->Text();
}

void TFrameEditBusca::EditBuscaExit(TObject *)
{
    SaiCampo(EditBusca);
    pintaShape(clWhite);
    // Trimmed only for this test, so an edit holding just blanks shows the placeholder again.
    if (EditBusca->Text().trimmed().isEmpty())
        mostraMarcador();
}

QString TFrameEditBusca::FiltroSQL(const QList<TField *> &campos) const
{
    if (m_textoBusca.isEmpty())
        return QString();
    // The typed text is a literal prefix: its LIKE wildcards and quotes
    // must not change the statement.
    QString texto = EscapaLike(m_textoBusca);
    texto.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString fim = QStringLiteral("\r\n");
    // The always-false 1 <> 1 lets every column add " or ..." the same way, and an empty column
    // list matches nothing. For one text field NOME and the text AB, the result is " and (\r\n
    // 1 <> 1 \r\n or cast(NOME as varchar(20)) like 'AB%' \r\n)\r\n".
    QString sql = QStringLiteral(" and (") + fim + QStringLiteral("     1 <> 1 ") + fim;
    for (TField *f : campos) {
        const QString nome = f->FieldName();
        switch (f->DataType()) {
        case ftWord:
        case ftFloat:
        case ftCurrency:
            // The number is rounded to two places and formatted with the session's group (G) and
            // decimal (D) separators; FM drops the padding, so the prefix is compared from the
            // first digit.
            sql += QStringLiteral(" or to_char(round(%1,2),'FM999G999G999G999D99') like '%2%' ").arg(nome, texto);
            break;
        case ftDate:
            // Dates become dd/mm/yyyy, so typing 05/03 matches the 5th of March of any year.
            sql += QStringLiteral(" or cast(to_char(%1,'dd/mm/yyyy') as varchar(20))  like '%2%' ").arg(nome, texto);
            break;
        case ftDateTime:
            // Day, month and a 24-hour clock, as the grid shows the value.
            sql += QStringLiteral(" or cast(to_char(%1,'dd/mm/yyyy hh24:mi:ss') as varchar(20))  like '%2%' ")
                       .arg(nome, texto);
            break;
        default:
            // Every other type is compared as its text cast to varchar(20).
            sql += QStringLiteral(" or cast(%1 as varchar(20)) like '%2%' ").arg(nome, texto);
            break;
        }
        sql += fim;
    }
    return sql + QStringLiteral(")") + fim;
}
