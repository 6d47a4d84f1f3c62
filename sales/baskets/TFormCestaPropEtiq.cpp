/*
 * Prints the proposal's labels. It lists the label layouts by description, takes a number of
 * copies, and sends one item, the hidden EditCodigo text that the caller fills, to
 * ImprimeEtiquetas with the chosen layout. The layout code of each print is stored under
 * registroLayout and preselected the next time the form is built.
 */
#include "sales/baskets/TFormCestaPropEtiq.h"

#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

namespace {

const char *const registroLayout = "cesta_prop_etiq_lecod";

} // namespace

TFormCestaPropEtiq::TFormCestaPropEtiq(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormCestaPropEtiq"));
    SetCaption(QStringLiteral("Impressão de Etiqueta"));
    SetKeyPreview(true);
    resize(460, 360);
    auto *grupo = new TGroupBox(this, QStringLiteral("Opções de Layout - v 15.03.19.01 "));
    grupo->SetBounds(8, 8, 440, 270);
    kv::PreparaConsultaLeitura(QueryLayout, DsLayout, "QueryLayout",
                               QStringLiteral("select lecod , ledes from layetiq order by ledes"));
    DBGridLayout = kv::GradeEm(grupo, "DBGridLayout", &DsLayout, 8, 18, 420, 240,
                               {{"lecod", "Código"}, {"ledes", "Layout"}});
    kv::RotuloEm(this, "Qtde", 8, 290);
    EditQtde = new TEdit(this);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    EditQtde->SetBounds(8, 308, 80, 21);
    EditQtde->SetText(QStringLiteral("1"));
    bbImprimir = new TButton(this, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(340, 300, 100, 30);
    EditCodigo = new TEdit(this);
    EditCodigo->SetName(QStringLiteral("EditCodigo"));
    EditCodigo->SetVisible(false);
    MemoLog = new TMemo(this);
    MemoLog->SetName(QStringLiteral("MemoLog"));
    MemoLog->SetVisible(false);

    AbreTabela(&QueryLayout);
    bool ok = false;
    // The stored text must be a whole number above 0 that is found in the list; anything else, an
    // empty entry included, leaves the first layout selected.
    const int ultimo = LeRegistro(QString::fromLatin1(registroLayout)).trimmed().toInt(&ok);
    if (!(ok && ultimo > 0 && QueryLayout.Locate(QStringLiteral("lecod"), ultimo)))
        QueryLayout.First();

    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // F1 opens help. Esc closes at once when there are no layouts; otherwise only the answer 6
        // to the confirmation closes the form, after the layout query is closed.
        if (k == VK_F1) {
            Application().HelpContext(0);
            return;
        }
        if (k != VK_ESCAPE)
            return;
        if (!QueryLayout.Active() || QueryLayout.IsEmpty())
            return Close();
        if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6) {
            QueryLayout.Close();
            Close();
        }
    };
}

TFormCestaPropEtiq::~TFormCestaPropEtiq() = default;

void TFormCestaPropEtiq::bbImprimirClick(TObject *)
{
    if (!QueryLayout.Active() || QueryLayout.IsEmpty()) {
        Mensagem(QStringLiteral("Não há layout's de Etiquetas disponíveis."), 4);
        return;
    }
    // Empty is one copy; a text that is no whole number is refused naming
    // the field, which keeps what was typed.
    std::optional<int> copias;
    try {
        copias = kv::InteiroDoControle(EditQtde, QStringLiteral("Qtde"));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // The layout is the grid's current row.
    const int layout = QueryLayout.FieldByName(QStringLiteral("lecod"))->AsInteger();
    // One item is sent, the code text with its copies, with the hidden MemoLog passed along.
    ImprimeEtiquetas(layout, {TZebraItem{EditCodigo->Text(), copias.value_or(1)}}, 1000, MemoLog);
    // The layout is stored only after a print is sent, so a refused quantity or an empty list
    // keeps the previous layout.
    GravaRegistro(QString::fromLatin1(registroLayout), QString::number(layout));
}
