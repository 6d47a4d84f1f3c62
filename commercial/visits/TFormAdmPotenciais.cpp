/*
 * Builds the prospect administration form: a filter tab whose widgets are copied into a
 * FiltroProspects, and a clients tab whose grid shows QueryCli with the visits of the current row
 * below it. Selecting opens QueryCli from ComandoProspects and switches tabs. Moving the client
 * cursor reloads QVisitas through AfterScroll, and the navigator buttons step through those visits
 * into the memo. Marks are written into the "check" column of the cached result. Excluir collects
 * the marked codes for RemoveProspects. m_emLote stops the per-row visit reload while loops walk
 * the whole client list.
 */
#include "commercial/visits/TFormAdmPotenciais.h"

#include "commercial/visits/FormFiltroVisitas.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// Global handle to the open form; the destructor resets it only when it still points at that
// instance.
TFormAdmProspect *FormAdmProspect = nullptr;

namespace {

// Wraps CodigoComSQL, converting the two UTF-8 SQL texts: porCodigo fetches the description for
// the code bound to :0, and busca lists code and description matching the "like" pattern bound to
// :0.
TEdit *codigoProspect(QWidget *pai, const char *nome, const char *rotulo, int x, int y, const char *porCodigo,
              const char *busca)
{
    return kv::CodigoComSQL(pai, nome, rotulo, x, y, QString::fromUtf8(porCodigo), QString::fromUtf8(busca));
}

// A 22-pixel-high edit whose key filter lets only digits through via SoNumero.
TEdit *numero(QWidget *pai, const char *nome, int x, int y, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    return e;
}

// Navigator button placed on the panel's top row (y 4), 30×24, at the x given.
TSpeedButton *navegador(QWidget *pai, const char *nome, const char *titulo, int x)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QString::fromLatin1(titulo));
    b->SetBounds(x, 4, 30, 24);
    return b;
}

// Null date fields show as empty text instead of a converted null date.
QString momento(const TField *f)
{
    return f->IsNull() ? QString() : f->AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

TFormAdmProspect::TFormAdmProspect(QWidget *parent) : TForm(parent)
{
    using namespace kv;
    SetName(QStringLiteral("FormAdmProspect"));
    SetCaption(QStringLiteral("Administração de Prospects"));
    SetKeyPreview(true);
    resize(1000, 640);
    PainelTituloEm(this, QStringLiteral("ADMINISTRAÇÃO DE PROSPECTS"));
    ToolBar1 = BarraPadrao(this, {}, 80, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    ToolButton1 = new TToolButton(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("Excluir"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));
    StatusBar1 = BarraEstadoEm(this, {200, 200});
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltro = new TTabSheet(PageControl1, QStringLiteral("Filtro"));
    TabClientes = new TTabSheet(PageControl1, QStringLiteral("Clientes"));

    QWidget *p = TabFiltro;
    // Both seller fields share these queries, which only find parties with parsit='A'.
    const char *rcaCodigo = "select pardes from rca join par on rcaparcod=parcod and parsit='A' where parcod=:0";
    const char *rcaBusca = "select parcod,pardes from rca join par on rcaparcod=parcod and parsit='A' where pardes "
                           "like :0 order by pardes";
    EditFCliCod = codigoProspect(p, "EditFCliCod", "Cliente", 8, 8,
                         "select pardes from cli join par on cliparcod=parcod and parsit='A' where parcod=:0",
                         "select parcod,pardes from cli join par on cliparcod=parcod and parsit='A' where pardes "
                         "like :0 order by pardes");
    EditFRCACod = codigoProspect(p, "EditFRCACod", "Vendedor", 8, 52, rcaCodigo, rcaBusca);
    EditFRCAExtCod = codigoProspect(p, "EditFRCAExtCod", "Vendedor (Alternativo)", 8, 96, rcaCodigo, rcaBusca);
    EditFLocCod = codigoProspect(p, "EditFLocCod", "Localidade", 8, 140, "select locdes from loc where loccod =:0",
                         "select loccod,locdes from loc where locdes like :0 order by locdes");
    RotuloEm(p, "UF", 8, 184);
    EditFUF = new TEdit(p);
    EditFUF->SetName(QStringLiteral("EditFUF"));
    EditFUF->SetBounds(8, 202, 40, 22);
    // The state code is forced to upper-case letters; the municipality lookup created next reads
    // this field through ProvedorMunicipioUF.
    EditFUF->OnKeyPress = [](TObject *, QChar &k) {
        SoLetras(k);
        k = k.toUpper();
    };
    // CodigoComLookup returns more than the code edit; only its .codigo member is kept.
    EditFMunCod = CodigoComLookup(p, "EditFMunCod", "Município", 60, 184, ProvedorMunicipioUF(EditFUF)).codigo;
    ComboEnd = ComboLista(p, "ComboEnd", {QStringLiteral("Endereço de Cadastro"), QStringLiteral("Endereço de Entrega")},
                          8, 232, 200);
    ComboEnd->SetItemIndex(0);
    EditFRACod = codigoProspect(p, "EditFRACod", "Ramo de Atividade", 8, 262, "select rades from ra where racod=:0",
                        "select racod,rades from ra where rades like :0 order by rades");
    EditFCGCod = codigoProspect(p, "EditFCGCod", "Grupo", 8, 306, "select cg_descricao from cliente_grupo where cg_codigo=:0",
                        "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 order by "
                        "cg_descricao");
    RotuloEm(p, "Busca Avançada", 8, 350);
    EditFBusca = new TEdit(p);
    EditFBusca->SetName(QStringLiteral("EditFBusca"));
    EditFBusca->SetBounds(8, 368, 260, 22);
    RotuloEm(p, "Campo", 276, 350);
    CBFCampo = ComboLista(p, "CBFCampo", {QStringLiteral("Razão"), QStringLiteral("Fantasia"), QStringLiteral("CNPJ/CPF")},
                          276, 368, 120);
    CBFCampo->SetItemIndex(0);

    RotuloEm(p, "Ordenar por", 520, 8);
    ComboOrdem = ComboLista(p, "ComboOrdem", ItensOrdemProspects(), 520, 26, 180);
    // The order defaults to the second item of ItensOrdemProspects.
    ComboOrdem->SetItemIndex(1);
    ComboCresc = ComboLista(p, "ComboCresc", {QStringLiteral("Cresc."), QStringLiteral("Decre.")}, 708, 26, 80);
    ComboCresc->SetItemIndex(0);
    RotuloEm(p, "Limitar Número de Registros", 520, 60);
    EditNumRegistros = numero(p, "EditNumRegistros", 520, 78, 80);
    // The record limit starts at 1000 and is passed on as text in Filtro.
    EditNumRegistros->SetText(QStringLiteral("1000"));
    RotuloEm(p, "Data de Cadastro", 520, 110);
    Dti = DataEm(p, "Dti", 520, 128);
    RotuloEm(p, "até", 642, 132);
    Dtf = DataEm(p, "Dtf", 668, 128);
    CheckQdata = CaixaEm(p, "CheckQdata", "Qualquer Data", 792, 130, 120);
    CheckQdata->SetChecked(true);
    // Both date pickers start on the server's date, not the workstation's clock.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
    RotuloEm(p, "Qtde de Animais", 520, 164);
    ComboFlagQtde = ComboLista(p, "ComboFlagQtde",
                               {QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior a   :"),
                                QStringLiteral("Entre :")},
                               520, 182, 140);
    ComboFlagQtde->SetItemIndex(0);
    EditQtdeAnimais = numero(p, "EditQtdeAnimais", 668, 182, 60);
    TLabel *e = RotuloEm(p, "e", 734, 186);
    EditQtdeAnimais2 = numero(p, "EditQtdeAnimais2", 748, 182, 60);
    // The second quantity edit and its "e" label are shown only for "Entre :" (index 2); the
    // direct call below makes the initial state match index 0.
    auto entre = [this, e] {
        EditQtdeAnimais2->setVisible(ComboFlagQtde->ItemIndex() == 2);
        e->setVisible(ComboFlagQtde->ItemIndex() == 2);
    };
    ComboFlagQtde->OnChange = [entre](TObject *) { entre(); };
    entre();
    RotuloEm(p, "CNPJ/CPF", 520, 216);
    ComboCNPJ_CPF = ComboLista(p, "ComboCNPJ_CPF", {QStringLiteral(" "), QStringLiteral("CPF"), QStringLiteral("CNPJ")},
                               520, 234, 100);
    ComboCNPJ_CPF->SetItemIndex(0);

    // Tab "Clientes": the marks live in the list only.
    QueryCli.SetName(QStringLiteral("QueryCli"));
    // With cached updates and UsCli as update object, each Post of a mark stays in the dataset's
    // cache; this form never applies those updates.
    QueryCli.SetDatabase(vuzov);
    QueryCli.SetCachedUpdates(true);
    QueryCli.SetUpdateObject(&UsCli);
    DsCli.SetDataSet(&QueryCli);
    QVisitas.SetName(QStringLiteral("QVisitas"));
    QVisitas.SetDatabase(vuzov);
    DsVisitas.SetDataSet(&QVisitas);
    // The visits panel takes the bottom 180 pixels; the grid created afterwards fills the rest of
    // the tab.
    auto *visitas = new TGroupBox(TabClientes, QStringLiteral("Visitas"));
    visitas->SetName(QStringLiteral("GroupVisitas"));
    visitas->SetHeight(180);
    visitas->SetAlign(alBottom);
    auto *nav = new TPanel(visitas);
    nav->SetName(QStringLiteral("PanelNavegador"));
    nav->SetHeight(32);
    nav->SetAlign(alTop);
    sbPrimeiro = navegador(nav, "sbPrimeiro", "|<", 4);
    sbAnterior = navegador(nav, "sbAnterior", "<", 36);
    sbProximo = navegador(nav, "sbProximo", ">", 68);
    sbUltimo = navegador(nav, "sbUltimo", ">|", 100);
    MemoVisita = new TMemo(visitas);
    MemoVisita->SetName(QStringLiteral("MemoVisita"));
    MemoVisita->SetAlign(alClient);
    MemoVisita->SetReadOnly(true);
    DBGrid1 = new TDBGrid(TabClientes);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(&DsCli);
    // Every column is read-only, so the check column changes only through MarcaProspect and the
    // title click.
    const struct {
        const char *campo, *titulo;
    } colunas[] = {{"check", " "},          {"cliparcod", "Cliente"}, {"pardes", "Razão"},
                   {"vendedor", "Vendedor"}, {"locdes", "Localidade"}, {"mundes", "Município"},
                   {"munufsigla", "UF"},     {"ramo", "Ramo de Atividade"}, {"cli_cabecas_gado", "Qtde. Animais"}};
    for (const auto &c : colunas) {
        TColumn *coluna = DBGrid1->AddColumn(QString::fromLatin1(c.campo));
        coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetReadOnly(true);
    }

    // Each cursor move shows the visits of the new current client, except while m_emLote marks a
    // batch loop.
    QueryCli.AfterScroll = [this](TDataSet *) {
        if (!m_emLote)
            mostraVisitas();
    };
    // Builds one click handler per navigator button from a TDataSet member function; with QVisitas
    // closed the click does nothing.
    auto passo = [this](void (TDataSet::*f)()) {
        return [this, f](TObject *) {
            if (QVisitas.Active()) {
                (QVisitas.*f)();
                mostraVisita();
            }
        };
    };
    sbPrimeiro->OnClick = passo(&TDataSet::First);
    sbAnterior->OnClick = passo(&TDataSet::Prior);
    sbProximo->OnClick = passo(&TDataSet::Next);
    sbUltimo->OnClick = passo(&TDataSet::Last);
    DBGrid1->OnDblClick = [this](TObject *) { MarcaProspect(); };
    // Space toggles the mark, and the key is cleared so the grid does not process it further.
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == u' ') {
            k = QChar();
            MarcaProspect();
        }
    };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    tbSelecionar->OnClick = [this](TObject *) { tbSelecionarClick(); };
    ToolButton1->OnClick = [this](TObject *) { ToolButton1Click(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    OnKeyPress = [this](TObject *, QChar &k) { TeclaPressionada(this, k); };
    // Closes both queries before FechaForm; caFree frees the form, and the destructor then clears
    // FormAdmProspect.
    OnClose = [this](TObject *, TCloseAction &a) {
        QueryCli.Close();
        QVisitas.Close();
        FechaForm(this, nullptr);
        a = caFree;
    };
    PageControl1->SetActivePage(TabFiltro);
}

TFormAdmProspect::~TFormAdmProspect()
{
    if (FormAdmProspect == this)
        FormAdmProspect = nullptr;
}

// Copies the widgets' raw state: codes and the limit stay as typed text, enderecoEntrega is true
// only for "Endereço de Entrega" (index 1), and decrescente only for "Decre." (index 1).
kv::FiltroProspects TFormAdmProspect::Filtro() const
{
    kv::FiltroProspects f;
    f.cliente = EditFCliCod->Text();
    f.vendedor = EditFRCACod->Text();
    f.vendedorAlternativo = EditFRCAExtCod->Text();
    f.localidade = EditFLocCod->Text();
    f.uf = kv::SiglaDigitada(EditFUF);
    f.municipio = EditFMunCod->Text();
    f.ramo = EditFRACod->Text();
    f.grupo = EditFCGCod->Text();
    f.enderecoEntrega = ComboEnd->ItemIndex() == 1;
    f.ordem = ComboOrdem->ItemIndex();
    f.decrescente = ComboCresc->ItemIndex() == 1;
    f.limite = EditNumRegistros->Text();
    f.qualquerData = CheckQdata->Checked();
    f.cadastroDe = Dti->Date();
    f.cadastroAte = Dtf->Date();
    f.flagAnimais = ComboFlagQtde->ItemIndex();
    f.animais1 = EditQtdeAnimais->Text();
    f.animais2 = EditQtdeAnimais2->Text();
    f.documento = ComboCNPJ_CPF->ItemIndex();
    return f;
}

// Runs inside ComAviso, so a failing query is reported instead of propagating; the record count
// goes to the second status panel, and the visits of the row left current are shown explicitly.
void TFormAdmProspect::tbSelecionarClick()
{
    kv::ComAviso([this] {
        const kv::ComandoSQL c = kv::ComandoProspects(Filtro());
        kv::AbreComValores(QueryCli, c.sql, c.valores);
        StatusBar1->Panels(1)->SetText(QString::number(QueryCli.RecordCount()));
        PageControl1->SetActivePage(TabClientes);
        mostraVisitas();
    });
}

// With no open or non-empty client list, the visits are closed and the memo emptied; otherwise the
// visits query is built for the current row's cliparcod.
void TFormAdmProspect::mostraVisitas()
{
    if (!QueryCli.Active() || QueryCli.IsEmpty()) {
        QVisitas.Close();
        MemoVisita->SetText(QString());
        return;
    }
    const kv::ComandoSQL c = kv::ComandoVisitasProspect(QueryCli.FieldByName(QStringLiteral("cliparcod"))->AsInteger());
    kv::AbreComValores(QVisitas, c.sql, c.valores);
    mostraVisita();
}

// Fills the memo from the current visit row, one line per field; the two dates go through momento
// so nulls show empty.
void TFormAdmProspect::mostraVisita()
{
    if (!QVisitas.Active() || QVisitas.IsEmpty()) {
        MemoVisita->SetText(QString());
        return;
    }
    auto f = [this](const char *c) { return QVisitas.FieldByName(QLatin1String(c)); };
    MemoVisita->SetLines({QStringLiteral("Cod :") + f("visitas_cod")->AsString(),
                          QStringLiteral("Data de Agendamento :") + momento(f("visitas_data_agendamento")),
                          QStringLiteral("Data de Realização :") + momento(f("visitas_data_realizacao")),
                          QStringLiteral("Vendedor que Realizou :") + f("visitas_cod_vendedor_realizou")->AsString()
                              + QStringLiteral(" - ") + f("vend_realizou")->AsString(),
                          QStringLiteral("Natureza :") + f("natureza")->AsString(),
                          QStringLiteral("Tentativa :") + f("tentativa")->AsString(),
                          QStringLiteral("Observação :") + f("visitas_obs")->AsString()});
}

// Any value other than "X" becomes "X", and "X" becomes a space; the edit is posted to the cached
// dataset only.
void TFormAdmProspect::MarcaProspect()
{
    if (!QueryCli.Active() || QueryCli.IsEmpty())
        return;
    TField *marca = QueryCli.FieldByName(QStringLiteral("check"));
    const QString nova = marca->AsString() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    QueryCli.Edit();
    marca->SetAsString(nova);
    QueryCli.Post();
}

// On a data column the click starts a search in that column; on the check column the title caption
// flips between "X" and a space and that value is written to every row. Example: a title of " "
// turns every row into "X". m_emLote keeps the loop from reloading visits per row, and one
// mostraVisitas runs at the end for the first row.
void TFormAdmProspect::DBGrid1TitleClick(TColumn *Column)
{
    if (!QueryCli.Active() || QueryCli.IsEmpty() || !Column)
        return;
    if (Column->FieldName() != QLatin1String("check")) {
        LocalizaNaColuna(Column, QStringLiteral("Busca de Cliente"), Column->Title()->Caption(),
                         QStringLiteral("Cliente não encontrado."));
        return;
    }
    const QString marca = Column->Title()->Caption() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    Column->Title()->SetCaption(marca);
    m_emLote = true;
    TField *campo = QueryCli.FieldByName(QStringLiteral("check"));
    for (QueryCli.First(); !QueryCli.Eof(); QueryCli.Next()) {
        QueryCli.Edit();
        campo->SetAsString(marca);
        QueryCli.Post();
    }
    QueryCli.First();
    m_emLote = false;
    mostraVisitas();
}

// Walks every row with m_emLote set, collecting the cliparcod of each row marked "X", then returns
// to the first row before the removal.
void TFormAdmProspect::ToolButton1Click()
{
    if (!QueryCli.Active() || QueryCli.IsEmpty())
        return;
    QList<int> marcados;
    m_emLote = true;
    for (QueryCli.First(); !QueryCli.Eof(); QueryCli.Next())
        if (QueryCli.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
            marcados << QueryCli.FieldByName(QStringLiteral("cliparcod"))->AsInteger();
    QueryCli.First();
    m_emLote = false;
    // A failure rolls everything back and is shown; the list stays.
    if (!kv::ComAviso([&] { kv::RemoveProspects(marcados); })) {
        mostraVisitas();
        return;
    }
    // After a successful removal the list is closed instead of refreshed, so removed prospects are
    // no longer shown until the next selection.
    QueryCli.Close();
    QVisitas.Close();
    MemoVisita->SetText(QString());
}
