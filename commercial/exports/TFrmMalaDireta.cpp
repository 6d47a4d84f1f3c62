/*
 * Builds the mail merge screen: a filter box of eight code fields with lookups, state, address
 * kind, birthday, last-purchase period, sort order, and the label layout with its starting label,
 * above a grid over QMala. Select reads the controls into FiltrosMalaDireta through Filtros, has
 * SqlMalaDireta build the statement and its values, and opens QMala with them. Export writes QMala
 * to a time-stamped desktop file. Print shows a preview of the pages from PaginasEtiquetas. That
 * method re-reads the layout, stores it in the configuration when it changed, and writes the next
 * free label back into the Linha and Coluna fields. m_layout and m_folha hold the loaded sheet;
 * carregaLayout sets them at construction and on every print.
 */
#include "commercial/exports/TFrmMalaDireta.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDir>

// The global instance. It is cleared by the destructor only while it still points at the form
// being destroyed.
TFrmMalaDireta *FrmMalaDireta = nullptr;

namespace {

// The help topic number opened by the help button.
const int kAjudaMalaDireta = 54;

// Used for both seller fields. They find only representatives whose party is active (parsit='A').
const char *const kRcaPorCodigo =
    "select pardes from rca join par on rcaparcod=parcod and parsit='A' where parcod=:0";
// The lookup by description, ordered by name, with the typed pattern as :0.
const char *const kBuscaRca =
    "select parcod,pardes from rca join par on rcaparcod=parcod and parsit='A' where pardes like :0 order by pardes";
// Lists label layouts by description for the layout lookup button.
const char *const kBuscaLayout =
    "select confgetiqid,confgetiqdes as Descricao from confgetiq where confgetiqdes like :0 order by Descricao ";

// The state typed, when it is one: it goes into the municipality's lookup.
QString condicaoUF(const TEdit *uf)
{
    // The state is read at the moment the lookup runs. " sp" becomes " and munufsigla='SP'", while
    // text such as "S" or "S1" adds nothing, so every state's municipalities remain.
    const QString sigla = uf->Text().trimmed().toUpper();
    if (sigla.size() != 2 || !sigla.at(0).isLetter() || !sigla.at(1).isLetter())
        return QString();
    return QStringLiteral(" and munufsigla='") + sigla + QStringLiteral("'");
}

} // namespace

TFrmMalaDireta::TFrmMalaDireta(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmMalaDireta"));
    SetCaption(QStringLiteral("Mala Direta"));
    SetKeyPreview(true);
    resize(1000, 680);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    ToolButton1 = new TToolButton(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("Selecionar"));
    ToolButton4 = new TToolButton(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("Exportar"));
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Imprimir"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *filtros = new TGroupBox(this, QStringLiteral("Filtros"));
    filtros->SetAlign(alTop);
    filtros->SetHeight(268);

    // Code fields: label, by-code statement, search statement.
    struct Filtro {
        // The member that receives the created code edit.
        TEdit **edit;
        const char *nome, *rotulo;
        // Kept as functions so that each statement is built when it is used, which lets the
        // municipality lookups see the state typed at that time.
        std::function<QString()> porCodigo, busca;
        int x, y;
    };
    // The municipality entries read EditFUF, which is created only after this table. They are
    // called only from field events, after the constructor has finished.
    const Filtro campos[] = {
        {&EditFLocCod, "EditFLocCod", "Localidade", [] { return QStringLiteral("select locdes from loc where loccod =:0"); },
         [] { return QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes"); }, 8, 22},
        {&EditFAVCod, "EditFAVCod", "Área de Venda",
         [] { return QStringLiteral("select av_descricao from area_venda where av_codigo=:0"); },
         [] {
             return QStringLiteral(
                 "select av_codigo,av_descricao from area_venda where av_descricao like :0 order by av_descricao");
         },
         340, 22},
        {&EditFRCACod, "EditFRCACod", "Vendedor", [] { return QString::fromLatin1(kRcaPorCodigo); },
         [] { return QString::fromLatin1(kBuscaRca); }, 672, 22},
        {&EditFRCAExtCod, "EditFRCAExtCod", "Vendedor (Alternativo)", [] { return QString::fromLatin1(kRcaPorCodigo); },
         [] { return QString::fromLatin1(kBuscaRca); }, 8, 66},
        {&EditFCGCod, "EditFCGCod", "Grupo",
         [] { return QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo=:0"); },
         [] {
             return QStringLiteral(
                 "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 order by cg_descricao");
         },
         340, 66},
        {&EditFRACod, "EditFRACod", "Ramo de Atividade", [] { return QStringLiteral("select rades from ra where racod=:0"); },
         [] { return QStringLiteral("select racod,rades from ra where rades like :0 order by rades"); }, 672, 66},
        {&EditFMunCod, "EditFMunCod", "Município",
         [this] { return QStringLiteral("select mundes from mun where muncod=:0") + condicaoUF(EditFUF); },
         [this] {
             return QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0") + condicaoUF(EditFUF)
                 + QStringLiteral(" order by mundes;");
         },
         8, 110},
        {&EditFCliCod, "EditFCliCod", "Cliente",
         [] { return QStringLiteral("select pardes from cli join par on cliparcod=parcod and parsit='A' where parcod=:0"); },
         [] {
             return QStringLiteral("select parcod,pardes from cli join par on cliparcod=parcod and parsit='A' where "
                                   "pardes like :0 order by pardes");
         },
         340, 110},
    };
    // campos is local to the constructor, so every handler captures the edits, the button and
    // copies of the statement functions by value rather than referring to c.
    for (const Filtro &c : campos) {
        const kv::CodigoBusca cb = kv::CodigoComBusca(filtros, c.nome, c.rotulo, c.x, c.y);
        *c.edit = cb.codigo;
        TEdit *codigo = cb.codigo;
        TEdit *descricao = cb.descricao;
        TBitBtn *botao = cb.botao;
        codigo->OnEnter = [codigo, descricao](TObject *) { SaiCampoCodigo(codigo, {descricao}); };
        codigo->OnChange = [codigo, descricao](TObject *) { VerificaCodigoAlterado(codigo, {descricao}); };
        codigo->OnKeyPress = [codigo, botao](TObject *, QChar &k) {
            EspacoBusca(codigo, k, nullptr, botao);
            SoNumero(k);
        };
        // Same exit rule as the portfolio screen: a code matching CodigoLembrado after leading
        // zeros are stripped restores the stored description; any other code is validated with
        // this field's statements.
        codigo->OnExit = [codigo, descricao, botao, porCodigo = c.porCodigo, busca = c.busca](TObject *) {
            SaiCampo(codigo);
            if (TiraZerosEsquerda(codigo->Text()) == CodigoLembrado) {
                GuardaTextos(kv::Edits({descricao}), QStringLiteral("p"));
                LembrarCodigo = true;
                return;
            }
            ValidaCodigo(nullptr, codigo, {descricao}, porCodigo(), busca(), botao, true, true);
        };
        // The search button fills the code and its description from the lookup list.
        botao->OnClick = [codigo, descricao, busca = c.busca](TObject *) {
            Localiza(nullptr, {codigo}, {descricao}, busca(), true, true, true);
        };
    }
    kv::RotuloEm(filtros, "UF", 672, 110);
    EditFUF = new TEdit(filtros);
    EditFUF->SetName(QStringLiteral("EditFUF"));
    EditFUF->SetBounds(672, 126, 40, 22);
    EditFUF->SetMaxLength(2);
    EditFUF->SetCharCase(ecUpperCase);
    EditFUF->OnKeyPress = [](TObject *, QChar &k) { SoLetras(k); };
    kv::RotuloEm(filtros, "Endereço", 730, 110);
    // Index 1, Endereço de Entrega, makes Filtros ask for the delivery municipality.
    ComboEnd = kv::ComboLista(filtros, "ComboEnd",
                              {QStringLiteral("Endereço de Cadastro"), QStringLiteral("Endereço de Entrega")}, 730,
                              126, 200);

    auto *aniversario = new TGroupBox(filtros, QStringLiteral("Aniversário"));
    aniversario->SetBounds(8, 158, 220, 60);
    kv::RotuloEm(aniversario, "Dia", 8, 16);
    Edit1 = new TEdit(aniversario);
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit1->SetBounds(8, 32, 40, 22);
    Edit1->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    kv::RotuloEm(aniversario, "Mês", 60, 16);
    // The blank first entry makes each list index equal its month number. Index 0 means no month,
    // and index 3 is the third month, and Filtros passes the index straight through as mes.
    QStringList meses{QString()};
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (int m = 1; m <= 12; ++m) {
        QString nome = br.monthName(m, QLocale::LongFormat);
        // Capitalizes the first letter of each locale month name.
        nome[0] = nome[0].toUpper();
        meses << nome;
    }
    ComboMes = kv::ComboLista(aniversario, "ComboMes", meses, 60, 32, 140);

    auto *periodo = new TGroupBox(filtros, QStringLiteral("Período considerando Última Compra do Cliente"));
    periodo->SetBounds(236, 158, 330, 60);
    DataDe = kv::DataEm(periodo, "DataDe", 8, 28);
    DataAte = kv::DataEm(periodo, "DataAte", 120, 28);
    CheckQdata = kv::CaixaEm(periodo, "CheckQdata", "Qualquer Data", 232, 30, 95);
    // Checked by default, matching qualquerData's default, so the period is ignored until the box
    // is cleared.
    CheckQdata->SetChecked(true);

    auto *ordenar = new TGroupBox(filtros, QStringLiteral("Ordenar por"));
    ordenar->SetBounds(574, 158, 220, 60);
    // The item order matches the colunas array in SqlMalaDireta: 0 code, 1 name, 2 last purchase,
    // 3 municipality, 4 state.
    ComboOrdem = kv::ComboLista(ordenar, "ComboOrdem",
                                {QStringLiteral("Código"), QStringLiteral("Razão"), QStringLiteral("Data Ult. Compra"),
                                 QStringLiteral("Município"), QStringLiteral("UF")},
                                8, 28, 120);
    ComboCresc = kv::ComboLista(ordenar, "ComboCresc", {QStringLiteral("Cresc."), QStringLiteral("Decre.")}, 134, 28, 78);

    auto *impressao = new TGroupBox(filtros, QStringLiteral("Impressão"));
    impressao->SetBounds(8, 220, 700, 42);
    kv::RotuloEm(impressao, "LayOut Etiqueta", 8, 16);
    EditLayEtiqCod = new TEdit(impressao);
    EditLayEtiqCod->SetName(QStringLiteral("EditLayEtiqCod"));
    EditLayEtiqCod->SetBounds(100, 14, 50, 22);
    EditLayEtiqCod->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    bbLay = new TBitBtn(impressao, QStringLiteral("..."));
    bbLay->SetName(QStringLiteral("bbLay"));
    bbLay->SetBounds(152, 14, 24, 22);
    EditLayEtiqDes = new TEdit(impressao);
    EditLayEtiqDes->SetName(QStringLiteral("EditLayEtiqDes"));
    EditLayEtiqDes->SetReadOnly(true);
    EditLayEtiqDes->SetBounds(178, 14, 240, 22);
    SpeedButton2 = new TBitBtn(impressao, QStringLiteral("+"));
    SpeedButton2->SetName(QStringLiteral("SpeedButton2"));
    SpeedButton2->SetBounds(420, 14, 24, 22);
    kv::RotuloEm(impressao, "Linha", 460, 16);
    EditLinha = new TEdit(impressao);
    EditLinha->SetName(QStringLiteral("EditLinha"));
    EditLinha->SetHint(QStringLiteral("Define em qual etiqueta a impressão iniciará"));
    EditLinha->SetBounds(500, 14, 40, 22);
    // Linha and Coluna are shown counted from 1 and are turned into 0-based positions in
    // PaginasEtiquetas.
    EditLinha->SetText(QStringLiteral("1"));
    kv::RotuloEm(impressao, "Coluna", 550, 16);
    EditColuna = new TEdit(impressao);
    EditColuna->SetName(QStringLiteral("EditColuna"));
    EditColuna->SetHint(QStringLiteral("Define em qual etiqueta a impressão iniciará"));
    EditColuna->SetBounds(600, 14, 40, 22);
    EditColuna->SetText(QStringLiteral("1"));

    QMala.SetName(QStringLiteral("QMala"));
    QMala.SetDatabase(vuzov);
    const struct {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
    } campos2[] = {
        {"cliparcod", ftInteger, 0, "Cliente"},        {"pardes", ftString, 254, "Descrição"},
        {"parfan", ftString, 254, "Fantasia"},         {"parrua", ftString, 254, "Rua"},
        {"parbai", ftString, 254, "Bairro"},           {"mundes", ftString, 254, "Município"},
        {"munufsigla", ftString, 2, "UF"},             {"parcep", ftString, 254, "CEP"},
        {"vendedor", ftString, 254, "."},              {"cliducomp", ftDate, 0, "Ult. Compra"},
        {"clidnasc", ftDate, 0, "Dt. Nascimento"},     {"parfone", ftString, 254, "Fone"},
        {"visitas_obs", ftString, 254, "Obs da Visita"}, {"valor", ftFloat, 0, "Valor Ult Ped"},
        {"cli_av_codigo", ftInteger, 0, "Area de Venda"}, {"clircaparcod", ftInteger, 0, "Vendedor"},
        {"area_venda_des", ftString, 254, "."},        {"cli_cabecas_gado", ftInteger, 0, "Qtde de Animais"},
    };
    for (const auto &c : campos2) {
        // The field names match the column names SqlMalaDireta selects, and the grid and the label
        // printing read fields by these names.
        TField *f = kv::CampoCadastro(QMala, QString::fromLatin1(c.nome), c.tipo, c.tamanho, QString::fromUtf8(c.rotulo),
                                      false);
        // Only valor is a float, shown with thousands separators and two decimals.
        if (c.tipo == ftFloat)
            f->SetDisplayFormat(QStringLiteral("#,#0.00"));
    }
    DsMala.SetDataSet(&QMala);
    // The grid lists the fields by name in its own order, which differs from the statement's
    // column order.
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsMala, 0, 0, 100, 100,
                          {{"clidnasc", "Dt. Nascimento"},
                           {"cliparcod", "Cliente"},
                           {"pardes", "Descrição"},
                           {"parfan", "Fantasia"},
                           {"parrua", "Rua"},
                           {"parbai", "Bairro"},
                           {"mundes", "Município"},
                           {"munufsigla", "UF"},
                           {"parcep", "CEP"},
                           {"cli_cabecas_gado", "Qtde de Animais"},
                           {"valor", "Valor Ult Ped"},
                           {"cliducomp", "Ult. Compra"},
                           {"clircaparcod", "Vendedor"},
                           {"vendedor", "."},
                           {"cli_av_codigo", "Area de Venda"},
                           {"area_venda_des", "."},
                           {"visitas_obs", "Obs da Visita"}});
    DBGrid1->SetAlign(alClient);

    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    ToolButton4->OnClick = [this](TObject *s) { ToolButton4Click(s); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjudaMalaDireta); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbLay->OnClick = [this](TObject *s) { bbLayClick(s); };
    SpeedButton2->OnClick = [this](TObject *s) { SpeedButton2Click(s); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        a = caFree;
    };

    // Reads the mail merge layout stored for the current company, shows its number and
    // description, and loads the sheet.
    const int layout =
        RetornaValor(QStringLiteral("select conflay_etiq_maladireta from conf where confempparcod=:0"), CodigoEmpresa)
            .toInt();
    EditLayEtiqCod->SetText(QString::number(layout));
    EditLayEtiqDes->SetText(
        RetornaValor(QStringLiteral("select confgetiqdes from confgetiq where confgetiqid =:0"), layout).toString());
    carregaLayout(layout);
}

TFrmMalaDireta::~TFrmMalaDireta()
{
    if (FrmMalaDireta == this)
        FrmMalaDireta = nullptr;
}

// m_layout records which layout m_folha was loaded from, so PaginasEtiquetas can tell when the
// typed layout differs.
void TFrmMalaDireta::carregaLayout(int layout)
{
    m_layout = layout;
    const auto q = AbreConsulta(
        QStringLiteral("select confgetiqimpr,confgetiqpag,confgetiqfonte,confgetiqms,confgetiqme,confgetiqew,"
                       "confgetiqeh,confgetiqems,confgetiqeme,confgetiqeql,confgetiqecar,confgetiqle,confgetiqce from "
                       "confgetiq where confgetiqid=:0"),
        layout);
    // A layout with no row gives a default-constructed sheet instead of an error.
    m_folha = q->IsEmpty() ? kv::FolhaEtiquetas() : kv::FolhaEtiquetas::De(*q);
}

kv::FiltrosMalaDireta TFrmMalaDireta::Filtros() const
{
    kv::FiltrosMalaDireta f;
    f.vendedorAlternativo = EditFRCAExtCod->Text();
    f.dia = Edit1->Text();
    // ItemIndex is passed directly. 0 is the blank month, and an unselected list gives -1; both
    // fall outside 1 to 12 and add no month filter.
    f.mes = ComboMes->ItemIndex();
    f.vendedor = EditFRCACod->Text();
    f.municipio = EditFMunCod->Text();
    f.uf = EditFUF->Text();
    f.enderecoEntrega = ComboEnd->ItemIndex() == 1;
    f.cliente = EditFCliCod->Text();
    f.areaVenda = EditFAVCod->Text();
    f.grupo = EditFCGCod->Text();
    f.localidade = EditFLocCod->Text();
    f.ramo = EditFRACod->Text();
    f.qualquerData = CheckQdata->Checked();
    f.de = DataDe->Date();
    f.ate = DataAte->Date();
    // An unselected list gives -1, which SqlMalaDireta turns into ordering by code.
    f.ordem = ComboOrdem->ItemIndex();
    f.decrescente = ComboCresc->ItemIndex() == 1;
    return f;
}

void TFrmMalaDireta::ToolButton1Click(TObject *)
{
    QVariantList parametros;
    // The statement is built before QMala is closed. A code that is not a number therefore throws
    // while the grid still shows the previous result.
    const QString sql = kv::SqlMalaDireta(Filtros(), parametros);
    QMala.Close();
    QMala.SQL.SetText(sql);
    // Values are bound by index in the order SqlMalaDireta appended them, which is also their
    // placeholder numbers.
    for (int i = 0; i < parametros.size(); ++i)
        QMala.Params[i].SetValue(parametros[i]);
    QMala.Open();
}

void TFrmMalaDireta::ToolButton4Click(TObject *)
{
    // The server date and time down to the second name the file, so two exports in different
    // seconds do not share a name.
    ExportaDados(&QMala, QDir(PastaDesktop())
                             .filePath(QStringLiteral("MalaDireta ")
                                       + DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}

void TFrmMalaDireta::bbLayClick(TObject *)
{
    // Only fills the code and description. The sheet is loaded from them at the next print.
    Localiza(nullptr, {EditLayEtiqCod}, {EditLayEtiqDes}, QString::fromLatin1(kBuscaLayout), true, true, true);
}

void TFrmMalaDireta::SpeedButton2Click(TObject *)
{
    // Opens the label sheet registration through its hook. Changes made there take effect at the
    // next print, because PaginasEtiquetas reloads the sheet.
    kv::gancho(kv::CadastroFolhaEtiquetasHook, "TFrmConfGEtiq")();
}

std::vector<kv::PaginaRel> TFrmMalaDireta::PaginasEtiquetas()
{
    const int layout = StrToInt(EditLayEtiqCod->Text().trimmed());
    // Read again at each print: the sheet may have been changed or deleted
    // since the screen opened, and a missing one would print empty pages.
    if (!ExisteRegistro(QStringLiteral("select confgetiqid from confgetiq where confgetiqid=:0"), layout))
        throw Exception(QStringLiteral("O layout de etiquetas %1 não está cadastrado: escolha o layout da mala direta.")
                            .arg(layout));
    if (layout != m_layout)
        // The mail merge's layout in every company's configuration.
        ExecutaSQL(QStringLiteral("update conf set conflay_etiq_maladireta=:0"), layout);
    // Reloads even when the number is unchanged, so edits made to the same layout are picked up.
    carregaLayout(layout);
    // Empty is the first; a text that is no whole number is refused.
    const auto posicao = [](const TEdit *e) { return (e->Text().trimmed().isEmpty() ? 1 : TextoParaInteiro(e->Text())) - 1; };
    // Example: Linha "3" and Coluna "2" start at row 2, column 1 counted from 0. Blank fields
    // start at (0,0).
    kv::PosicaoEtiqueta p{posicao(EditLinha), posicao(EditColuna)};
    std::vector<kv::PaginaRel> paginas = kv::EtiquetasMalaDireta(QMala, m_folha, p);
    // Writes the next free label back, counted from 1. On a 2-row by 3-column sheet started at
    // "1","1", four customers leave "2","2", so the next print continues on the same sheet.
    EditLinha->SetText(QString::number(p.linha + 1));
    EditColuna->SetText(QString::number(p.coluna + 1));
    return paginas;
}

void TFrmMalaDireta::tbNovoClick(TObject *)
{
    // Nothing is printed until a selection has been opened and has returned rows.
    if (!QMala.Active() || QMala.IsEmpty())
        return;
    kv::InfoDocumento info;
    info.titulo = QStringLiteral("Etiquetas");
    // The pages are built before the preview exists. EtiquetasMalaDireta walks QMala to its end,
    // so the grid's cursor finishes on the last row.
    kv::PreviaRelatorio previa(PaginasEtiquetas(), info, this);
    previa.setWindowTitle(QStringLiteral("Etiquetas"));
    previa.setWindowState(Qt::WindowMaximized);
    kv::execModal(previa);
}
