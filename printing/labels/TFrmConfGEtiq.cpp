/*
 * Keeps the register of general label layouts. The constructor builds the fields of QueryCadastro
 * and their editors from two tables, and fills the printer, page and font combos. It also adds a
 * test button and wires the create, show and click handlers. At create time the form gets a
 * ModeloConfGEtiq, which names the table, key, sequence and search SQL, stamps each save with the
 * user and server time, and blocks deleting a layout that some configuration still uses. The test
 * button turns the current record into label pages and shows them in a modal preview.
 */
#include "printing/labels/TFrmConfGEtiq.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "core/FolhaEtiquetas.h"
#include "registers/RotinasCadastros.h"

#include <QFontDatabase>
#include <QPageSize>
#include <QPrinterInfo>

// The one shared instance; the destructor clears it only when it points to the form being
// destroyed.
TFrmConfGEtiq *FrmConfGEtiq = nullptr;

namespace {

// The layouts are shared by the companies; one that the current company's
// configuration prints labels with stays.
class ModeloConfGEtiq : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override
    {
        Tabela = QStringLiteral("confgetiq");
        // The number the database gives a new row, drawn before the insert
        // so that the screen shows the row just saved, whatever another
        // workstation saves under the same description.
        Sequencia = QStringLiteral("confgetiq_confgetiqid_seq");
        CampoChave = QStringLiteral("confgetiqid");
        CampoDescricao = QStringLiteral("confgetiqdes");
        Entidade = QStringLiteral("o Layout de Etiqueta");
        SqlBusca =
            QStringLiteral("select confgetiqid,confgetiqdes from confgetiq where confgetiqdes like :0  order by confgetiqdes");
    }

    // Runs on every save, not only on insert, so these two fields hold whoever saved last and
    // when, using the server's clock rather than the workstation's.
    void AntesDeGravar(TDataSet *dataSet) override
    {
        dataSet->FieldByName(QStringLiteral("confgetiqusrid"))->SetAsInteger(CodigoUsuario);
        dataSet->FieldByName(QStringLiteral("confgetiqdt"))->SetValue(DataHoraServidor());
    }

    void AntesDeExcluir(TDataSet *dataSet) override
    {
        // Any company's configuration, for the counter's labels or for the
        // mail merge; the database refuses a deletion that races a naming.
        const QVariant id = dataSet->FieldByName(QStringLiteral("confgetiqid"))->Value();
        // The same id is bound twice because the query names two parameters, :0 and :1, one for
        // each layout column of conf.
        if (ExisteRegistro(QStringLiteral("select confempparcod from conf where conflaycntuetiq=:0 or "
                                          "conflay_etiq_maladireta=:1"),
                           QVariantList{id, id})) {
            Mensagem(QStringLiteral("Este layout está sendo utilizado para imprimir etiquetas!"), 4);
            Abort();
        }
    }
};

// Lists the page sizes of the system default printer, not of the printer picked in the combo, and
// only once, when the form is built; with no default printer Qt gives a null printer and the list
// comes back empty.
QStringList papeisDaImpressora()
{
    QStringList nomes;
    for (const QPageSize &p : QPrinterInfo::defaultPrinter().supportedPageSizes())
        nomes << p.name();
    return nomes;
}

} // namespace

TFrmConfGEtiq::TFrmConfGEtiq(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FrmConfGEtiq"));
    SetCaption(QStringLiteral("Cadastro Geral de Layouts de Etiquetas"));
    resize(640, 520);
    PanelTitulo->SetCaption(QStringLiteral("CADASTRO GERAL DE LAYOUTS DE ETIQUETAS"));
    // The toolbar of this register: no refresh, listing or copy.
    for (TToolButton *b : {tbAtualizar, tbListagem, tbCopiar})
        b->setVisible(false);
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Testar"));

    // Each row becomes a field of QueryCadastro; size is used only by the strings, and the last
    // flag makes the field required.
    const struct {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
        bool obrigatorio;
    } campos[] = {
        {"confgetiqid", ftInteger, 0, "ID", false},
        {"confgetiqdes", ftString, 254, "Descrição", true},
        {"confgetiqimpr", ftString, 254, "Impressora", true},
        {"confgetiqpag", ftString, 60, "Página", true},
        {"confgetiqfonte", ftString, 254, "Fonte", true},
        {"confgetiqms", ftFloat, 0, "Margem Superior", false},
        {"confgetiqme", ftFloat, 0, "Margem Esquerda", false},
        {"confgetiqew", ftFloat, 0, "Largura da Etiqueta", false},
        {"confgetiqeh", ftFloat, 0, "Altura da Etiqueta", false},
        {"confgetiqems", ftFloat, 0, "Margem Superior da Etiqueta", false},
        {"confgetiqeme", ftFloat, 0, "Margem Esquerda da Etiqueta", false},
        {"confgetiqeql", ftInteger, 0, "Número de linhas na Etiqueta", false},
        {"confgetiqecar", ftInteger, 0, "Qtde de Caracteres", false},
        {"confgetiqle", ftInteger, 0, "Qtde de Linhas de Etiqueta", false},
        {"confgetiqce", ftInteger, 0, "Qtde. de Colunas de Etiqueta", false},
        {"confgetiqusrid", ftInteger, 0, "Usuário", false},
        {"confgetiqdt", ftDateTime, 0, "Data de Definição", false},
    };
    for (const auto &c : campos) {
        TField *campo = kv::CampoCadastro(QueryCadastro, QString::fromLatin1(c.nome), c.tipo, c.tamanho,
                                          QString::fromUtf8(c.rotulo), c.obrigatorio);
        // Floats show and edit with two decimals, so 12.5 appears as 12.50; counts other than the
        // id and the user show as plain digits, so 1500 stays 1500.
        if (c.tipo == ftFloat) {
            campo->SetDisplayFormat(QStringLiteral("#,##0.00"));
            campo->SetEditFormat(QStringLiteral("#,##0.00"));
        } else if (c.tipo == ftInteger && QByteArray(c.nome) != "confgetiqid" && QByteArray(c.nome) != "confgetiqusrid") {
            campo->SetDisplayFormat(QStringLiteral("#0"));
        }
    }
    // Loads one layout at a time by its id; FormShow and the base's search set :0.
    QueryCadastro.SQL.SetText(QStringLiteral("Select * from confgetiq where confgetiqid=:0"));
    // Deletes by the key as it was loaded, through the OLD_ prefix.
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from confgetiq where confgetiqid = :OLD_confgetiqid"));

    QWidget *g = GroupBoxCadastro;
    kv::RotuloEm(g, "ID", 16, 16);
    DBEditId = kv::EditDoCampo(g, &DsCadastro, "DBEditId", "confgetiqid", 200, 14, 80);
    // Read-only because the id comes from the model's sequence, not from the user.
    DBEditId->SetReadOnly(true);
    kv::RotuloEm(g, "Descrição", 16, 42);
    DBEdit2 = kv::EditDoCampo(g, &DsCadastro, "DBEdit2", "confgetiqdes", 200, 40, 380);
    // Makes a bound drop-down list at x 200, 380 wide, with its label two pixels lower to line up
    // with the text.
    const auto combo = [&](const char *nome, const char *campo, const char *rotulo, int y, const QStringList &itens) {
        kv::RotuloEm(g, rotulo, 16, y + 2);
        auto *c = new TDBComboBox(g);
        c->SetName(QString::fromLatin1(nome));
        c->SetDataSource(&DsCadastro);
        c->SetDataField(QString::fromLatin1(campo));
        c->SetStyle(csDropDownList);
        c->SetItems(itens);
        c->SetBounds(200, y, 380, 22);
        return c;
    };
    DBComboImpressora = combo("DBComboImpressora", "confgetiqimpr", "Impressora", 66, kv::ImpressorasDisponiveis());
    DBComboPagina = combo("DBComboPagina", "confgetiqpag", "Página", 92, papeisDaImpressora());
    DBComboFonte = combo("DBComboFonte", "confgetiqfonte", "Fonte", 118, QFontDatabase::families());
    const struct {
        const char *campo, *rotulo;
    } numeros[] = {
        {"confgetiqms", "Margem Superior"},
        {"confgetiqme", "Margem Esquerda"},
        {"confgetiqew", "Largura da Etiqueta"},
        {"confgetiqeh", "Altura da Etiqueta"},
        {"confgetiqems", "Margem Superior da Etiqueta"},
        {"confgetiqeme", "Margem Esquerda da Etiqueta"},
        {"confgetiqeql", "Qtde de Linhas na Etiqueta"},
        {"confgetiqecar", "Qtde de Caracteres por linha"},
        {"confgetiqle", "Número de Linhas de Etiqueta"},
        {"confgetiqce", "Número de Colunas de Etiqueta"},
    };
    // Ten numeric editors, each 26 pixels below the last, run from y 146 to 380, just under the
    // font combo at 118.
    int y = 146;
    for (const auto &n : numeros) {
        kv::RotuloEm(g, n.rotulo, 16, y + 2);
        kv::EditDoCampo(g, &DsCadastro, (QByteArray("DBEdit_") + n.campo).constData(), n.campo, 200, y, 100);
        y += 26;
    }

    // The model is created only after the base FormCreate has run, and it is bound to DsCadastro
    // so its hooks act on this form's record.
    OnCreate = [this](TObject *s) {
        TFormBaseCadastro::FormCreate(s);
        Modelo = kv::CriaModelo<ModeloConfGEtiq>(&DsCadastro);
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
}

TFrmConfGEtiq::~TFrmConfGEtiq()
{
    if (FrmConfGEtiq == this)
        FrmConfGEtiq = nullptr;
}

void TFrmConfGEtiq::FormShow(TObject *Sender)
{
    // The base runs first; then the query is closed, given id 0 and reopened, so the form always
    // opens on that parameter and not on the row it last showed.
    TFormBaseCadastro::FormShow(Sender);
    QueryCadastro.Close();
    QueryCadastro.Params[0].SetAsInteger(0);
    QueryCadastro.Open();
}

std::vector<kv::PaginaRel> TFrmConfGEtiq::PaginasTeste() const
{
    // The sheet geometry comes from the current record of QueryCadastro, so a test shows the
    // values on screen rather than a separate read from the table.
    return kv::PaginasTesteEtiquetas(kv::FolhaEtiquetas::De(QueryCadastro));
}

void TFrmConfGEtiq::ToolButton3Click(TObject *)
{
    // Only the title is set; the rest of the document info keeps its defaults.
    kv::InfoDocumento info;
    info.titulo = QStringLiteral("Etiquetas");
    kv::PreviaRelatorio previa(PaginasTeste(), info, this);
    previa.setWindowTitle(QStringLiteral("Etiquetas"));
    previa.setWindowState(Qt::WindowMaximized);
    // The maximized preview is modal, so this click returns only after the preview is closed.
    kv::execModal(previa);
}
