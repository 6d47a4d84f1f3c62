/*
 * Builds the loading report screens and the loading listing, each owned by the global pointer of
 * its class, which its destructor clears only when that pointer still names it. The listing shows
 * the customers with invoices on a typed or searched loading, and the items of the current
 * customer as its grid scrolls. The consolidated separation map lists loadings by date and
 * company, lets the user mark them, and passes the marked codes to a report. The position report
 * passes its filters straight to a report. A shared selection screen turns typed ranges of loading
 * codes into either a reprinted collection map or a drawn delivery roll shown in a preview.
 */
#include "logistics/loading/TelasRelCarregamento.h"

#include "core/CamposCodigo.h"
#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/FiltroValores.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TFormAguarde.h"
#include "core/TRelatorioJasper.h"
#include "logistics/loading/RomaneioEntrega.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/TField.h"
#include "platform/report/CanvasRave.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QScopeGuard>

TFormLCar *FormLCar = nullptr;
TFormRelMapaSepConsolidado *FormRelMapaSepConsolidado = nullptr;
TFormRelPosicaoCarreg *FormRelPosicaoCarreg = nullptr;
TFormImprMapaColeta *FormImprMapaColeta = nullptr;
TFormRelFechCarga *FormRelFechCarga = nullptr;

namespace relcarregamento {

const char *const kEmpresaPorCodigo =
    "select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 ";
const char *const kEmpresaBusca = "select parcod as Código, pardes as Descrição from emp join par on parcod = "
                                  "empparcod where cast(pardes as varchar(254)) like :0 order by pardes";
const char *const kMotoristaPorCodigo =
    "select pardes as Descrição from mot join par on parcod = motparcod where parcod =:0 ";
const char *const kMotoristaBusca = "select parcod as Código, pardes as Descrição from mot join par on parcod = "
                                    "motparcod where cast(pardes as varchar(254)) like :0 and parsit = 'A' order by "
                                    "pardes";

// The code edit takes digits only. The lookup ties code, description and button to two queries:
// one that fetches the description by code (:0) and one that searches by a description pattern (:0
// used with like).
void Lookup(TEdit *codigo, TEdit *descricao, TBitBtn *botao, const char *porCodigo, const char *busca)
{
    (new TCompCtrl(codigo))->AceitarDigitos();
    new TCriadorLookup(codigo, {descricao}, botao,
                       kv::ProvedorFixo(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)));
}

TDateTimePicker *Data(QWidget *pai, const char *nome, int x, int y)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->SetBounds(x, y, 100, 22);
    // Starts on the server's date, not the workstation's clock.
    d->SetDate(DataHoraServidor().date());
    return d;
}

TComboBox *Formato(QWidget *pai, int x, int y)
{
    kv::RotuloEm(pai, QStringLiteral("Formato"), x, y + 3, 60);
    // Item order fixes the index that the reports receive in Executa: 0 Visualização, 1 PDF, 2
    // Excel(XLS).
    return kv::ComboLista(pai, "cbFormato",
                          {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")},
                          x + 62, y, 120);
}

TBitBtn *Botao(QWidget *pai, const char *nome, const QString &texto, int x, int y)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    b->SetBounds(x, y, 100, 26);
    return b;
}

TCheckBox *Marca(QWidget *pai, const char *nome, const QString &texto, int x, int y, bool marcada)
{
    auto *c = new TCheckBox(pai, texto);
    c->SetName(QString::fromLatin1(nome));
    c->SetBounds(x, y, 120, 20);
    c->SetChecked(marcada);
    return c;
}

} // namespace relcarregamento

using namespace relcarregamento;

// ---------------------------------------------------------------- TFormLCar

TFormLCar::TFormLCar(QWidget *parent) : TFormBase(parent)
{
    // Builds the listing: a code edit with its search button on top, the customers grid, and the
    // items grid filling the rest. Scrolling the customers reloads the items.
    SetName(QStringLiteral("FormLCar"));
    SetCaption(QStringLiteral("Listagem de Carregamentos"));
    SetKeyPreview(true);
    resize(900, 560);
    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelTopo"));
    topo->SetAlign(alTop);
    topo->SetHeight(40);
    kv::RotuloEm(topo, QStringLiteral("Informe o Carregamento:"), 8, 12, 150);
    EditCarCod = new TEdit(topo);
    EditCarCod->SetName(QStringLiteral("EditCarCod"));
    EditCarCod->SetBounds(160, 8, 90, 22);
    (new TCompCtrl(EditCarCod))->AceitarDigitos();
    bbCar = new TBitBtn(topo);
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetBounds(252, 8, 24, 22);

    kv::PreparaLista(QueryCli, DsCli, "QueryCli");
    kv::PreparaLista(QueryItens, DsItens, "QueryItens");
    DBGridCli = kv::GradeLista(this, "DBGridCli", DsCli, alTop, 200);
    DBGridItens = kv::GradeLista(this, "DBGridItens", DsItens, alClient, 0);
    kv::AdicionaColunas(DBGridCli, {{"cliparcod", "Código", 70}, {"pardes", "Descrição", 400}});
    kv::AdicionaColunas(DBGridItens, {{"nfinfnum", "Nota", 70},
                                      {"nfinfserie", "Série", 40},
                                      {"nfippcod", "Pedido", 70},
                                      {"proref", "Ref.", 80},
                                      {"nfiprocod", "Prod.", 60},
                                      {"descricao", "Descrição", 300},
                                      {"nfiuveun", "Unid.", 50},
                                      {"nfiqtde", "Qtde.", 70}});

    bbCar->OnClick = [this](TObject *s) { bbCarClick(s); };
    // Remembering the text on entry lets the exit handler act only when the code was changed.
    EditCarCod->OnEnter = [this](TObject *) { m_entrada = EditCarCod->Text(); };
    EditCarCod->OnExit = [this](TObject *s) { EditCarCodExit(s); };
    EditCarCod->OnKeyPress = [this](TObject *, QChar &k) { EspacoBusca(EditCarCod, k, nullptr, bbCar); };
    // Each move to another customer reopens the items for that customer.
    QueryCli.AfterScroll = [this](TDataSet *ds) { QueryCliAfterScroll(ds); };
    // Several listings may be open at once: the caption names whose it is.
    OnShow = [this](TObject *) {
        if (!Caption().contains(QStringLiteral(" - [")))
            SetCaption(Caption() + QStringLiteral(" - [") + LoginUsuario.toUpper() + QStringLiteral("]"));
    };
    OnKeyDown = [this](QObject *, quint16 &key, int) {
        if (key == Qt::Key_Escape)
            Close();
    };
}

TFormLCar::~TFormLCar()
{
    if (FormLCar == this)
        FormLCar = nullptr;
}

QString TFormLCar::condicao() const
{
    // Loadings with status EX or EF are left out, and only the session company's loadings are
    // listed.
    return QStringLiteral("carsta not in ('EX','EF') and carempparcod = ") + QString::number(CodigoEmpresa);
}

void TFormLCar::bbCarClick(TObject *)
{
    // The join keeps only loadings that have an 'MP' row in cars. The group by collapses the
    // several cars rows a loading may have into one line.
    const QString sql = QStringLiteral("select carcod,carempparcod,carsta from car join cars on carscarsta='MP' and "
                                       "carscarempparcod=carempparcod and carscarcod=carcod where "
                                       "cast(carcod as varchar(254)) like :0 and ")
                        + condicao() + QStringLiteral(" group by carcod,carempparcod,carsta order by carcod desc");
    if (Localiza(nullptr, {EditCarCod}, {}, sql, false, true, true)) {
        // Recording the chosen code stops the exit handler from opening the same loading a second
        // time when focus leaves the edit.
        m_entrada = EditCarCod->Text();
        abreCarregamento(EditCarCod->Text().toInt());
    }
}

void TFormLCar::EditCarCodExit(TObject *)
{
    // An open search dialog, or an unchanged code, leaves the grids as they are.
    if (PesquisaAberta || EditCarCod->Text() == m_entrada)
        return;
    m_entrada = EditCarCod->Text();
    // Clearing the code empties both grids.
    if (EditCarCod->Text().isEmpty()) {
        QueryCli.Close();
        QueryItens.Close();
        return;
    }
    const bool existe = ExisteRegistro(
        QStringLiteral("select carcod from car join cars on carscarsta='MP' and carscarempparcod=carempparcod and "
                       "carscarcod=carcod where carcod=:0 and ")
            + condicao(),
        EditCarCod->Text().toInt());
    if (existe)
        abreCarregamento(EditCarCod->Text().toInt());
    else {
        QueryCli.Close();
        QueryItens.Close();
        // An unknown code, or one outside the allowed statuses, closes the grids and falls back to
        // the search dialog.
        bbCarClick(bbCar);
    }
}

void TFormLCar::abreCarregamento(int carregamento)
{
    // Items are closed before customers so that no item set of an earlier loading is left open.
    QueryItens.Close();
    QueryCli.Close();
    // The customers whose invoices the items grid shows: a cancelled
    // invoice stays on its loading but is not listed.
    QueryCli.SQL.SetText(QStringLiteral("select distinct(cliparcod),pardes from nf join cli on nfpvcarcod=:0 and "
                                        "nfempparcod=:1 and nfparcod=cliparcod and coalesce(nfsta,'') <> 'EX' join "
                                        "par on parcod = nfparcod order by cliparcod"));
    QueryCli.Params[0].SetValue(carregamento);
    QueryCli.Params[1].SetValue(CodigoEmpresa);
    AbreTabela(&QueryCli);
    // Loads the items of the first customer directly. If opening the customers already scrolled,
    // the items are closed and opened again, which does no harm. With no customer they stay
    // closed.
    QueryCliAfterScroll(&QueryCli);
}

void TFormLCar::QueryCliAfterScroll(TDataSet *)
{
    QueryItens.Close();
    if (!QueryCli.Active() || QueryCli.IsEmpty())
        return;
    QueryItens.SQL.SetText(QStringLiteral(
        "select nfinfnum,nfinfserie,nfippcod,proref,nfiprocod,"
        "trim(coalesce(segdes,'') || ' ' || coalesce(marcasdes,'') || ' ' || coalesce(ssegdes,'')) as descricao,"
        "nfiuveun,nfiqtde from nf join nfi on nfinfempparcod = nfempparcod and nfinfparcod = nfparcod and "
        "nfinfnum = nfnum and nfinfserie = nfserie join pro on procod = nfiprocod left join seg on segcod = prosegcod "
        "left join marcas on marcascod = promarcascod left join sseg on ssegcod = prossegcod "
        "where nfpvcarcod = :0 and nfempparcod = :1 and nfparcod = :2 and nfsta <> 'EX' "
        "order by nfinfnum, nfinfserie, nfinfcod"));
    // The loading comes from the edit's text, not from the value passed to abreCarregamento. The
    // two agree because both callers read that same text.
    QueryItens.Params[0].SetValue(EditCarCod->Text().toInt());
    QueryItens.Params[1].SetValue(CodigoEmpresa);
    QueryItens.Params[2].SetValue(QueryCli.FieldByName(QStringLiteral("cliparcod"))->AsInteger());
    AbreTabela(&QueryItens);
}

// ------------------------------------------------- TFormRelMapaSepConsolidado

TFormRelMapaSepConsolidado::TFormRelMapaSepConsolidado(QWidget *parent) : TFormBase(parent)
{
    // Builds the filters (company, date range or any date, output format), the selection and print
    // buttons, and the grid of loadings with a mark column.
    SetName(QStringLiteral("FormRelMapaSepConsolidado"));
    SetCaption(QStringLiteral("Relatório Mapa de Separação - Consolidado"));
    resize(760, 520);
    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelFiltros"));
    topo->SetAlign(alTop);
    topo->SetHeight(130);
    auto *banner = new TLabel(topo, QStringLiteral("RELATÓRIO MAPA DE SEPARAÇÃO CONSOLIDADO [v17.05.09.1]"));
    banner->SetBounds(8, 4, 600, 20);
    kv::CampoCodigo(topo, "Emp", QStringLiteral("Empresa"), 8, 30, EditEmp, bbEmp, EditEmpDes);
    Lookup(EditEmp, EditEmpDes, bbEmp, kEmpresaPorCodigo, kEmpresaBusca);
    kv::RotuloEm(topo, QStringLiteral("De"), 8, 63, 30);
    DtDe = Data(topo, "DtDe", 40, 60);
    kv::RotuloEm(topo, QStringLiteral("Até"), 150, 63, 30);
    DtAte = Data(topo, "DtAte", 182, 60);
    CheckQualquerData = Marca(topo, "CheckQualquerData", QStringLiteral("Qualquer Data"), 300, 61, false);
    cbFormato = Formato(topo, 8, 92);
    bbSelecionar = Botao(topo, "bbSelecionar", QStringLiteral("Selecionar"), 300, 90);
    bbImprimir = Botao(topo, "bbImprimir", QStringLiteral("Imprimir"), 410, 90);
    kv::PreparaLista(QueryCar, DsCar, "QueryCar");
    // Cached updates let the mark column be changed on the client without writing to the database.
    QueryCar.SetCachedUpdates(true);
    DbGrid = kv::GradeLista(this, "DbGrid", DsCar, alClient, 0);
    // The blank-titled first column is the one-character check that a double click toggles.
    kv::AdicionaColunas(DbGrid, {{"check", "", 20},
                                 {"carcod", "Cód.Carreg", 80},
                                 {"carcadhorario", "Data.Carreg", 130},
                                 {"pardes", "Motorista", 300}});
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    DbGrid->OnDblClick = [this](TObject *s) { DbGridDblClick(s); };
}

TFormRelMapaSepConsolidado::~TFormRelMapaSepConsolidado()
{
    if (FormRelMapaSepConsolidado == this)
        FormRelMapaSepConsolidado = nullptr;
}

void TFormRelMapaSepConsolidado::bbSelecionarClick(TObject *)
{
    // The typed company is a bound value; a text that is no code names its
    // field instead of listing every company's loadings.
    QVariantList valores;
    // Each optional filter below adds its own "and" to the join condition. The values go into
    // `valores` as bound parameters, in the order they appear in the text.
    QString sql = QStringLiteral("select cast('' as char(1)) as check,carcod,pardes,carcadhorario "
                                 "from car join par on carmotparcod=parcod ");
    // With "Qualquer Data" checked, no date filter is added.
    if (!CheckQualquerData->Checked()) {
        sql += QStringLiteral("and (cast(carcadhorario as date) between ") + kv::ParametroSQL(valores, DtDe->Date());
        sql += QStringLiteral(" and ") + kv::ParametroSQL(valores, DtAte->Date()) + QStringLiteral(") ");
    }
    if (const QString empresa = EditEmp->Text().trimmed(); !empresa.isEmpty()) {
        bool ok = false;
        const int codigo = empresa.toInt(&ok);
        if (!ok) {
            Mensagem(ValorInvalidoCampo(QStringLiteral("Empresa")), 8);
            return;
        }
        // An empty company field adds no company filter.
        sql += QStringLiteral("and carempparcod=") + kv::ParametroSQL(valores, codigo) + u' ';
    }
    sql += QStringLiteral("order by carcod");
    kv::AbreComValores(QueryCar, sql, valores);
}

void TFormRelMapaSepConsolidado::DbGridDblClick(TObject *)
{
    kv::AlternaMarca(&QueryCar);
}

void TFormRelMapaSepConsolidado::bbImprimirClick(TObject *)
{
    // A closed query counts as no marks.
    const QList<int> marcados =
        QueryCar.Active() ? kv::CodigosMarcados(&QueryCar, QStringLiteral("carcod")) : QList<int>();
    if (marcados.isEmpty()) {
        Mensagem(QStringLiteral("Selecione ao menos um Carregamento."), 8);
        return;
    }
    // The leading "0" keeps the list well formed without a special case for the first code. Marks
    // on 12 and 15 give "0,12,15".
    QString codigos = QStringLiteral("0");
    for (int c : marcados)
        codigos += u',' + QString::number(c);
    TRelatorioVisualizador rel(QStringLiteral("th_mapa_sep_consolidado"));
    rel.AdicionaParametro(QStringLiteral("P_CARCODS"), codigos);
    rel.Executa(cbFormato->ItemIndex());
}

// ------------------------------------------------------ TFormRelPosicaoCarreg

TFormRelPosicaoCarreg::TFormRelPosicaoCarreg(QWidget *parent) : TFormBase(parent)
{
    // Builds the position report's filters: company, driver, date range, five status check boxes,
    // the ordering and the format.
    SetName(QStringLiteral("FormRelPosicaoCarreg"));
    SetCaption(QStringLiteral("Relatório Posição de Carregamento"));
    resize(760, 300);
    auto *banner = new TLabel(this, QStringLiteral("RELATÓRIO POSIÇÃO DE CARREGAMENTO [v16.11.29.1]"));
    banner->SetBounds(8, 4, 600, 20);
    kv::CampoCodigo(this, "Emp", QStringLiteral("Empresa"), 8, 30, EditEmp, bbEmp, EditEmpDes);
    Lookup(EditEmp, EditEmpDes, bbEmp, kEmpresaPorCodigo, kEmpresaBusca);
    kv::CampoCodigo(this, "Mot", QStringLiteral("Motorista"), 8, 60, EditMot, bbMot, EditMotDes);
    Lookup(EditMot, EditMotDes, bbMot, kMotoristaPorCodigo, kMotoristaBusca);
    kv::RotuloEm(this, QStringLiteral("De"), 8, 93, 30);
    DtDe = Data(this, "DtDe", 40, 90);
    kv::RotuloEm(this, QStringLiteral("Até"), 150, 93, 30);
    DtAte = Data(this, "DtAte", 182, 90);
    CheckMT = Marca(this, "CheckMT", QStringLiteral("MT - Montado"), 8, 122, true);
    CheckMP = Marca(this, "CheckMP", QStringLiteral("MP - Mapeado"), 130, 122, true);
    CheckPend = Marca(this, "CheckPend", QStringLiteral("Pendente"), 252, 122, true);
    CheckEfet = Marca(this, "CheckEfet", QStringLiteral("Efetivado"), 374, 122, false);
    CheckEX = Marca(this, "CheckEX", QStringLiteral("EX - Excluído"), 496, 122, true);
    // The index of the chosen option is what the report gets as P_CLASSIF: 0 loading, 1 issue
    // date, 2 driver.
    RGOrdenar = kv::CriaOpcoes(this, "RGOrdenar", QStringLiteral("Ordenar por"),
                               {QStringLiteral("Carregamento"), QStringLiteral("Dt.Emissão "), QStringLiteral("Motorista")},
                               8, 150, 400, 44);
    RGOrdenar->SetColumns(3);
    RGOrdenar->SetItemIndex(0);
    cbFormato = Formato(this, 8, 205);
    bbImprimir = Botao(this, "bbImprimir", QStringLiteral("Imprimir"), 300, 203);
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
}

TFormRelPosicaoCarreg::~TFormRelPosicaoCarreg()
{
    if (FormRelPosicaoCarreg == this)
        FormRelPosicaoCarreg = nullptr;
}

void TFormRelPosicaoCarreg::bbImprimirClick(TObject *)
{
    TRelatorioVisualizador rel(QStringLiteral("th_posicao_carregamento"));
    // Dates are passed as text in ISO form (yyyy-MM-dd). An empty company or driver field is
    // passed as an empty string.
    rel.AdicionaParametro(QStringLiteral("P_DTDE"), DtDe->Date().toString(Qt::ISODate));
    rel.AdicionaParametro(QStringLiteral("P_DTATE"), DtAte->Date().toString(Qt::ISODate));
    rel.AdicionaParametro(QStringLiteral("P_EMP"), EditEmp->Text().trimmed());
    rel.AdicionaParametro(QStringLiteral("P_MOT"), EditMot->Text().trimmed());
    const std::pair<const char *, TCheckBox *> situacoes[] = {
        {"P_SIT_MT", CheckMT}, {"P_SIT_MP", CheckMP}, {"P_SIT_PEND", CheckPend},
        {"P_SIT_EFET", CheckEfet}, {"P_SIT_EX", CheckEX}};
    // A checked status is sent as "1" and an unchecked one as an empty string.
    for (const auto &[nome, caixa] : situacoes)
        rel.AdicionaParametro(QString::fromLatin1(nome), caixa->Checked() ? QStringLiteral("1") : QString());
    rel.AdicionaParametroInteiro(QStringLiteral("P_CLASSIF"), RGOrdenar->ItemIndex());
    rel.Executa(cbFormato->ItemIndex());
}

// ------------------------------------------------ TFormSelecaoCarregamentos

TFormSelecaoCarregamentos::TFormSelecaoCarregamentos(QWidget *parent, const QString &titulo, const QString &botao,
                                                     int ajuda)
    : TFormBase(parent)
{
    // Base of the map reprint and load closing screens. The derived class sets the form name and
    // wires tbImprimir. The titles, button caption and help topic come from the constructor
    // arguments.
    SetCaption(titulo);
    SetKeyPreview(true);
    resize(620, 220);
    ToolBar1 = kv::BarraTela(this);
    tbImprimir = kv::BotaoBarra(ToolBar1, "tbImprimir", botao);
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));
    kv::RotuloEm(this, QStringLiteral("Carregamentos:"), 8, 75, 100);
    EditCar = new TEdit(this);
    EditCar->SetName(QStringLiteral("EditCar"));
    EditCar->SetBounds(110, 72, 420, 22);
    bbLCar = new TBitBtn(this);
    bbLCar->SetName(QStringLiteral("bbLCar"));
    bbLCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    bbLCar->SetBounds(532, 72, 24, 22);
    kv::RotuloEm(this,
                 QStringLiteral("Separe com ponto-e-vírgula os números e/ou intervalos a serem impressos. Ex.: ?-4; "
                                "6; 12-20; 25-?"),
                 8, 105, 600);
    kv::RotuloEm(this,
                 QStringLiteral("Assim o sistema selecionará os menores que 4, igual a 6, entre 12 e 20 e os maiores "
                                "que 25."),
                 8, 125, 600);
    // Digits, blanks and the selection's signs, besides the editing keys.
    EditCar->OnKeyPress = [this](TObject *, QChar &k) {
        // A space on an empty edit opens the list of loadings instead of typing a blank.
        if (k == u' ' && EditCar->Text().trimmed().isEmpty()) {
            k = QChar();
            bbLCarClick(bbLCar);
            return;
        }
        // Characters below 32 are control keys such as backspace and are let through. Any other
        // character is dropped by setting k to a null character.
        if (k.isDigit() || QStringLiteral(" -?;").contains(k) || k.unicode() < 32)
            return;
        k = QChar();
    };
    bbLCar->OnClick = [this](TObject *s) { bbLCarClick(s); };
    // The help topic number is captured by value when the screen is built.
    tbAjuda->OnClick = [ajuda](TObject *) { Application().HelpContext(ajuda); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnKeyDown = [this](QObject *, quint16 &key, int) {
        if (key == Qt::Key_Escape)
            Close();
    };
}

QString TFormSelecaoCarregamentos::StatusFechamento()
{
    // When the company's confportaria is "S" the closing status is "AT". Anything else, including
    // no row or a null value, gives "EF".
    return RetornaValor(QStringLiteral("select confportaria from conf where confempparcod = :0"), CodigoEmpresa)
                       .toString()
                       .trimmed()
                   == QLatin1String("S")
               ? QStringLiteral("AT")
               : QStringLiteral("EF");
}

void TFormSelecaoCarregamentos::bbLCarClick(TObject *)
{
    // Lists the company's loadings that are neither EX nor EF, have at least one 'FT' status row,
    // and have no row with the closing status from StatusFechamento.
    const QString sql =
        QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ")
        + QString::number(CodigoEmpresa)
        + QStringLiteral(" and cast(carcod as varchar(254)) like :0 and carsta<>'EX' and carsta<>'EF' and "
                         "((select count(carscarsta) from cars where carscarcod = carcod and carscarempparcod = "
                         "carempparcod and (carscarsta = 'FT')) > 0) and ((select count(carscarsta) from cars where "
                         "carscarcod = carcod and carscarempparcod = carempparcod and (carscarsta = '")
        + StatusFechamento() + QStringLiteral("')) = 0) order by carcod desc;");
    // The search needs an edit to write the chosen code into. A hidden one is used so that the
    // text already typed in EditCar is not replaced.
    auto *codigo = new TEdit(this);
    codigo->setVisible(false);
    // The guard deletes the hidden edit on both returns.
    const auto apaga = qScopeGuard([codigo] { delete codigo; });
    if (!Localiza(nullptr, {codigo}, {}, sql, false, true, true))
        return;
    // The chosen code is added at the end of what was typed, and the cursor moves after it so that
    // typing continues there.
    EditCar->SetText(EditCar->Text() + codigo->Text());
    EditCar->setFocus();
    EditCar->setCursorPosition(int(EditCar->Text().size()));
}

bool TFormSelecaoCarregamentos::selecao(QStringList &itens)
{
    // Splits the typed ranges into `itens`. A false result stops both print actions.
    return ValidaFormulaFaixas(EditCar->Text(), itens);
}

// ------------------------------------------------------- TFormImprMapaColeta

TFormImprMapaColeta::TFormImprMapaColeta(QWidget *parent)
    : TFormSelecaoCarregamentos(parent, QStringLiteral("IMPRESSÃO DO MAPA COLETA"), QStringLiteral("&ReImprimir"), 105)
{
    SetName(QStringLiteral("FormImprMapaColeta"));
    // Help topic 105 comes from the base constructor arguments.
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
}

TFormImprMapaColeta::~TFormImprMapaColeta()
{
    if (FormImprMapaColeta == this)
        FormImprMapaColeta = nullptr;
}

void TFormImprMapaColeta::tbImprimirClick(TObject *)
{
    // Printing and leaving are blocked while the map runs. The guard turns them back on at every
    // exit, including a thrown exception.
    tbImprimir->SetEnabled(false);
    tbSair->SetEnabled(false);
    const auto reabilita = qScopeGuard([this] {
        tbImprimir->SetEnabled(true);
        tbSair->SetEnabled(true);
    });
    if (EditCar->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe pelo menos um carregamento."), 4);
        return;
    }
    QStringList itens;
    if (!selecao(itens))
        return;
    // The map routine takes a list of loading codes: the selection's ranges
    // become the company's loadings they hold.
    const auto q = AbreConsulta(QStringLiteral("select carcod from car where carempparcod = :0 and carsta <> 'EX' and ")
                                    + MontaFiltroFaixas(QStringLiteral("carcod"), itens)
                                    + QStringLiteral("order by carcod"),
                                CodigoEmpresa);
    QStringList codigos;
    // Gathers the matching codes. The ranges 12-20 giving 12, 15 and 18 produce the list
    // "12,15,18" for the map routine.
    for (; !q->Eof(); q->Next())
        codigos << q->FieldByName(QStringLiteral("carcod"))->AsString();
    if (codigos.isEmpty()) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
        return;
    }
    try {
        // The routine's failures are shown as a message rather than escaping the click handler.
        MapeiaCarregamento(codigos.join(u','), QString());
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// --------------------------------------------------------- TFormRelFechCarga

TFormRelFechCarga::TFormRelFechCarga(QWidget *parent)
    : TFormSelecaoCarregamentos(parent, QStringLiteral("Imprimir Relatório de Fechamento de Carga"),
                                QStringLiteral("&Imprimir"), 125)
{
    SetName(QStringLiteral("FormRelFechCarga"));
    auto *titulo = new TLabel(this, QStringLiteral("FECHAMENTO DE CARGA"));
    titulo->SetBounds(8, 45, 300, 20);
    tbImprimir->SetHint(QStringLiteral("Imprime os Romaneios de Entrega"));
    // Help topic 125 comes from the base constructor arguments.
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
}

TFormRelFechCarga::~TFormRelFechCarga()
{
    if (FormRelFechCarga == this)
        FormRelFechCarga = nullptr;
}

bool TFormRelFechCarga::Desenha(const QStringList &itens, kv::CanvasRave &canvas)
{
    // A copy of the company code is kept, so the header callback reads the same company for every
    // loading.
    const int empresa = CodigoEmpresa;
    const std::vector<kv::NotaRomaneio> notas =
        kv::LeNotasRomaneio(MontaFiltroFaixas(QStringLiteral("nfpvcarcod"), itens), empresa);
    if (notas.empty()) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
        return false;
    }
    // The roll asks the callback for each loading's header by its code while it draws the notes.
    kv::DesenhaRomaneio(canvas, notas, [empresa](int carregamento) {
        return kv::LeCabecalhoRomaneio(carregamento, empresa);
    });
    return true;
}

void TFormRelFechCarga::tbImprimirClick(TObject *)
{
    // The whole form is disabled while the pages are drawn and previewed. The guard enables it
    // again at every return.
    SetEnabled(false);
    tbSair->SetEnabled(false);
    const auto reabilita = qScopeGuard([this] {
        SetEnabled(true);
        tbSair->SetEnabled(true);
    });
    QStringList itens;
    if (!selecao(itens))
        return;
    // The page is 297 × 210 mm, that is A4 in landscape.
    kv::CanvasRave canvas(2.54, QSizeF(kv::Mm(297), kv::Mm(210)));
    {
        TFormAguarde *espera = Aguarde(1);
        // The wait window is deleted when this block ends, before the preview opens, and also when
        // nothing is found and the method returns early.
        const auto fecha = qScopeGuard([espera] { delete espera; });
        if (!Desenha(itens, canvas))
            return;
    }
    kv::InfoDocumento info;
    info.titulo = QStringLiteral("Romaneio de entrega");
    // The preview shows the pages the canvas holds once Desenha has finished. It opens maximized
    // and modal.
    kv::PreviaRelatorio previa(canvas.Paginas(), info, this);
    previa.setWindowState(Qt::WindowMaximized);
    kv::execModal(previa);
}
