/*
 * Builds the "Filtro" dialog from a four-entry table. Each entry becomes a row of a label, a code
 * box, a "..." button and a read-only description box. FormCreate then attaches a lookup to each
 * row that answers with that entry's query by code or its search query. "&Selecionar" only sets
 * the OK result, and key handling goes to the shared form routines.
 */
#include "logistics/loading/TFormCarNovo.h"

#include "core/RotinasForm.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>

namespace {

// One filter row: the label text, the object names given to its code box, button and description
// box, and the two SQL texts its lookup uses.
struct Filtro {
    const char *rotulo;
    const char *codigo;
    const char *botao;
    const char *descricao;
    const char *porCodigo;
    const char *busca;
};

// The entry order must match the member arrays in the constructor and FormCreate, which pair
// kFiltros[i] with the i-th edit and button. Both loops assume exactly four entries.
const Filtro kFiltros[] = {
    {"Empresa", "EditEmp", "bbEmp", "EditEmpDes",
     "select pardes,parfan from par join emp on parcod = empparcod and parcod = :0 ",
     "select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ from par join emp on parcod = "
     "empparcod where pardes like :0 order By pardes "},
    {"Vendedor", "EditRCA", "bbRCA", "EditRCADes",
     "Select pardes,parfan from par join rca on parcod = rcaparcod and parcod = :0 Order By pardes ",
     "Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ from par join rca on parcod = "
     "rcaparcod where pardes like :0 and parsit = 'A' Order By pardes "},
    {"Grupo Cliente", "EditGrupoCliCod", "bbGrupoCli", "EditGrupoCliDes",
     "select cg_descricao from cliente_grupo where cg_codigo = :0",
     "select cg_codigo as Codigo, cg_descricao as Descrição from cliente_grupo where cg_descricao like :0 order by "
     "cg_descricao "},
    {"OPNF", "EditOPNF", "bbOPNF", "EditOPNFDes",
     "select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf where "
     "opnfcod=:0 ",
     "select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf "
     "where Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) like :0 order by Descrição"},
};

} // namespace

TFormCarNovo::TFormCarNovo(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormCarNovo"));
    SetCaption(QStringLiteral("Filtro [v16.10.06.01]"));
    resize(520, 250);
    SetKeyPreview(true);

    GroupBox1 = new TGroupBox(this, QStringLiteral("Filtro"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(8, 8, 504, 190);
    // These arrays hold the addresses of the members, so the loop can assign each new widget
    // straight into its field.
    TEdit **codigos[] = {&EditEmp, &EditRCA, &EditGrupoCliCod, &EditOPNF};
    TButton **botoes[] = {&bbEmp, &bbRCA, &bbGrupoCli, &bbOPNF};
    TEdit **descricoes[] = {&EditEmpDes, &EditRCADes, &EditGrupoCliDes, &EditOPNFDes};
    for (int i = 0; i < 4; ++i) {
        const Filtro &f = kFiltros[i];
        // Rows sit 40 px apart, at y 24, 64, 104 and 144. The edits and button start 3 px above
        // the label to line up with it, so the last row ends at 163, inside the 190 px group box.
        const int y = 24 + i * 40;
        auto *rotulo = new TLabel(GroupBox1, QString::fromUtf8(f.rotulo));
        rotulo->SetBounds(8, y, 100, 16);
        *codigos[i] = new TEdit(GroupBox1);
        (*codigos[i])->SetName(QLatin1String(f.codigo));
        (*codigos[i])->SetBounds(110, y - 3, 70, 22);
        *botoes[i] = new TButton(GroupBox1, QStringLiteral("..."));
        (*botoes[i])->SetName(QLatin1String(f.botao));
        (*botoes[i])->SetBounds(182, y - 3, 24, 22);
        *descricoes[i] = new TEdit(GroupBox1);
        (*descricoes[i])->SetName(QLatin1String(f.descricao));
        (*descricoes[i])->SetReadOnly(true);
        (*descricoes[i])->SetBounds(210, y - 3, 284, 22);
    }
    bbSelecionar = new TButton(this, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(400, 208, 112, 30);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    // The dialog closes through its modal result alone. The caller reads the four code boxes
    // afterwards.
    bbSelecionar->OnClick = [this](TObject *) { SetModalResult(mrOk); };
}

TFormCarNovo::~TFormCarNovo() = default;

void TFormCarNovo::FormCreate(TObject *)
{
    TEdit *codigos[] = {EditEmp, EditRCA, EditGrupoCliCod, EditOPNF};
    TButton *botoes[] = {bbEmp, bbRCA, bbGrupoCli, bbOPNF};
    TEdit *descricoes[] = {EditEmpDes, EditRCADes, EditGrupoCliDes, EditOPNFDes};
    for (int i = 0; i < 4; ++i) {
        const QString porCodigo = QString::fromUtf8(kFiltros[i].porCodigo);
        const QString busca = QString::fromUtf8(kFiltros[i].busca);
        // The callback picks the SQL by tipo: 1 gets the by-code query, and any other value gets
        // the like-search query. The lambda holds its own copies of both strings.
        auto *lookup = new TCriadorLookup(codigos[i], {descricoes[i]}, botoes[i],
                                          [porCodigo, busca](QObject *, quint8 tipo, QString &sql) {
                                              sql = tipo == 1 ? porCodigo : busca;
                                          });
        // Multi-selection is turned on for every lookup, so each box may hold more than one code.
        lookup->MultiSelecao = true;
    }
}

void TFormCarNovo::FormShow(TObject *)
{
    QApplication::alert(this, 1);
}

void TFormCarNovo::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Key presses are passed to the shared TeclaPressionada routine.
    TeclaPressionada(Sender, Key);
}

void TFormCarNovo::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Key-down handling goes to TeclaForm with this form and two null arguments.
    TeclaForm(nullptr, Key, nullptr, this);
}
