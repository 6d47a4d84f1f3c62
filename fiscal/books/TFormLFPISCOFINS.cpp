/*
 * Filters the company's invoices for PIS/COFINS, shows them in a grid with the items of the
 * current invoice underneath, sums the selection and prints it. Selecting reads the controls
 * through Filtro and gets the statement and its positional parameters from ComandoNotasPisCofins.
 * It then reopens QueryNFAlt and fills Totais through TotaisPisCofinsDe. Every scroll of
 * QueryNFAlt reopens QueryNFIAlt with the four key fields of the current invoice. Printing reads
 * the open queries and Totais as they stand, so it reflects the last selection and not the
 * controls changed since then.
 */
#include "fiscal/books/TFormLFPISCOFINS.h"

#include "core/CabecalhoEmpresa.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "fiscal/books/FormLivro.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QScopeGuard>

TFormLFPISCOFINS *FormLFPISCOFINS = nullptr;

namespace {

// FormShow appends " - Entrada" or " - Saida" to this caption.
const QString kTitulo = QStringLiteral("Relatório de PIS/COFINS");

// Partner lookups by nature: suppliers for entries, active customers for exits.
const char kFornecedorPorCodigo[] =
    "select pardes as fornecedor from par join fpe on fpeforparcod = parcod and fpeforparcod =:0 ";
// The searches take a like pattern as :0. The fpe join can repeat a supplier, and distinct
// collapses identical code-and-name rows.
const char kFornecedorBusca[] = "select distinct fpeforparcod,pardes as fornecedor from par join fpe on  fpeforparcod "
                                "= parcod and pardes like :0 order by fornecedor ";
// Customer lookups skip partners whose parsit is 'I'.
const char kClientePorCodigo[] =
    "select pardes from par join cli on cliparcod=:0 and parsit<>'I' and cliparcod=parcod";
const char kClienteBusca[] = "select cliparcod,pardes as Descrição,parcnpjcpf as CPF from par join cli on pardes like "
                             ":0 and parsit<>'I' and cliparcod=parcod order by pardes;";
// The description is the operation's name, " - " and its opnfsta, cast to varchar(254). The search
// matches the typed pattern against this same composed text, so it can hit either part. Operations
// with opnfsit 'I' are left out.
const char kOperacaoPorCodigo[] =
    "select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf where "
    "opnfcod=:0 and opnfsit <> 'I' ";
const char kOperacaoBusca[] =
    "select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf "
    "where Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) like :0 and opnfsit <> 'I' order "
    "by Descrição";
// The loadings of the company's invoices that still have open instalments
// (their own company's titles), newest first; %1 is the company.
const char kCarregamentoBusca[] =
    "select nfpvcarcod as Carregamento, pardes as Motorista from nf join cpr on nfnum=cprdocnum and "
    "nfserie=cprdocserie and nfparcod=cprparcod and nfempparcod=cprempparcod join cprpg on cprcod=cprpgcprcod and "
    "cprpgcprempparcod=cprempparcod and cprpgsta='A' join car on nfpvcarcod=carcod left join par on "
    "carparcod=parcod where nfempparcod = %1 and cast(nfpvcarcod as varchar(254)) like :0  group by "
    "nfpvcarcod,pardes having nfpvcarcod>0 order by nfpvcarcod desc";

QString Valor(const kv::Decimal &v)
{
    return v.round(2, kv::Rounding::HalfEven).format(u"#,##0.00");
}

// Labels are 16 high, and the width defaults to 110.
TLabel *Rotulo(QWidget *pai, const QString &texto, int x, int y, int largura = 110)
{
    auto *l = new TLabel(pai, texto);
    l->SetBounds(x, y, largura, 16);
    return l;
}

// Named edit, 22 high, placed by absolute bounds.
TEdit *Campo(QWidget *pai, const char *nome, int x, int y, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    return e;
}

TBitBtn *Botao(QWidget *pai, const char *nome, int x, int y)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, 24, 22);
    return b;
}

// Gives one column per item, so the choices sit side by side. The first item starts selected, so
// these groups never start at -1.
TRadioGroup *Opcoes(QWidget *pai, const char *nome, const QString &titulo, const QStringList &itens, int x, int y,
                    int largura)
{
    auto *rg = new TRadioGroup(pai, titulo);
    rg->setObjectName(QString::fromLatin1(nome));
    rg->SetItems(itens);
    rg->SetColumns(int(itens.size()));
    rg->SetItemIndex(0);
    rg->setGeometry(x, y, largura, 44);
    return rg;
}

struct Coluna {
    const char *campo, *titulo;
    int largura;
};

// Builds a read-only grid bound to the given source, with columns added in list order. Field names
// are read as Latin-1 and titles as UTF-8, so accented titles survive.
TDBGrid *Grade(QWidget *pai, const char *nome, TDataSource &fonte, TAlign alinhamento,
               std::initializer_list<Coluna> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetAlign(alinhamento);
    g->SetReadOnly(true);
    g->SetDataSource(&fonte);
    for (const Coluna &c : colunas) {
        TColumn *col = g->AddColumn(QString::fromLatin1(c.campo));
        col->Title()->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
    }
    return g;
}

// A field the dataset lacks is skipped without error. This form calls it right after each
// AbreTabela, so every reopening gets the format again.
void FormataValores(TDataSet *ds, std::initializer_list<const char *> campos)
{
    for (const char *c : campos)
        if (TField *f = ds->FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

} // namespace

// Builds the whole screen in code. The filter panel goes on top, then the status bar, the summary
// panel and the item grid, and the invoice grid fills the remaining space. Events are wired last,
// once every control they touch exists.
TFormLFPISCOFINS::TFormLFPISCOFINS(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormLFPISCOFINS"));
    SetCaption(kTitulo);
    resize(1100, 720);

    // CriaBarraLivro also fills ToolButton2 and tbSair, which are passed by reference.
    ToolBar1 = kv::fiscal::CriaBarraLivro(this, QStringLiteral("&Selecionar"), ToolButton2, tbSair);
    ToolButton2->SetName(QStringLiteral("ToolButton2"));

    // The filters.
    auto *filtros = new TPanel(this);
    filtros->SetName(QStringLiteral("PanelFiltros"));
    filtros->SetAlign(alTop);
    filtros->SetHeight(236);
    QWidget *p = filtros;
    rdNatureza = Opcoes(p, "rdNatureza", QStringLiteral("Natureza"),
                        {QStringLiteral("Entrada"), QStringLiteral("Saída")}, 8, 4, 200);
    Rotulo(p, QStringLiteral("Parceiro"), 8, 54);
    Editpar = Campo(p, "Editpar", 8, 72, 70);
    bbpar = Botao(p, "bbpar", 82, 72);
    EditparDes = Campo(p, "EditparDes", 110, 72, 260);
    Rotulo(p, QStringLiteral("Operação de NF"), 8, 98);
    EditOpnfCod = Campo(p, "EditOpnfCod", 8, 116, 70);
    bbOPNF = Botao(p, "bbOPNF", 82, 116);
    EditOPNFDes = Campo(p, "EditOPNFDes", 110, 116, 260);
    // The descriptions are filled only by the lookups, so they are read-only and Tab skips them.
    for (TEdit *d : {EditparDes, EditOPNFDes}) {
        d->SetReadOnly(true);
        d->SetTabStop(false);
    }
    Rotulo(p, QStringLiteral("Número"), 8, 142);
    Editnfnum = Campo(p, "Editnfnum", 8, 160, 90);
    Editnfnum->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    Rotulo(p, QStringLiteral("Série"), 106, 142, 60);
    EditSerie = Campo(p, "EditSerie", 106, 160, 60);
    EditSerie->SetMaxLength(4);
    Rotulo(p, QStringLiteral("Espécie"), 174, 142, 70);
    Edit2 = Campo(p, "Edit2", 174, 160, 70);
    Edit2->SetText(QStringLiteral("NF"));
    Rotulo(p, QStringLiteral("Carregamento"), 252, 142, 100);
    EditCarCod = Campo(p, "EditCarCod", 252, 160, 90);
    bbCar = Botao(p, "bbCar", 346, 160);
    // The loading has only its search: the button or Space.
    EditCarCod->OnKeyPress = [this](TObject *, QChar &k) {
        // Space is swallowed by setting the key to a null char and opens the loading search
        // instead. Every other key goes to SoNumero.
        if (k == u' ') {
            k = QChar();
            bbCar->Click();
            return;
        }
        SoNumero(k);
    };

    int x = 390;
    Rotulo(p, QStringLiteral("Valor da Nota Fiscal"), x, 8, 150);
    // Its index is compared with FiltroPisCofins::Entre both in ComboFlagVChange and in Filtro, so
    // the order of these items must match those values.
    ComboFlagV = kv::ComboLista(p, "ComboFlagV",
                       {QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior a   :"), QStringLiteral("Entre :")},
                       x, 26, 140);
    // Edit1 holds the first value and Edit3 the second; the second is used only for "Entre".
    Edit1 = Campo(p, "Edit1", x + 146, 26, 90);
    Lblentre = Rotulo(p, QStringLiteral("e"), x + 240, 29, 12);
    Edit3 = Campo(p, "Edit3", x + 256, 26, 90);
    auto *data = new TGroupBox(p, QStringLiteral("Data"));
    data->SetName(QStringLiteral("GroupBoxData"));
    data->SetBounds(x, 54, 360, 80);
    CheckQData = new TCheckBox(data, QStringLiteral("Qualquer Data"));
    CheckQData->SetName(QStringLiteral("CheckQData"));
    CheckQData->SetBounds(8, 20, 130, 20);
    // The index goes straight into the filter's tipoData. CheckQData sets qualquerData, and the
    // print then shows "Qualquer data" in place of the period.
    ComboData = kv::ComboLista(data, "ComboData",
                      {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída")},
                      150, 18, 150);
    Dti = new TDateTimePicker(data);
    Dti->SetName(QStringLiteral("Dti"));
    Dti->SetBounds(8, 48, 120, 22);
    Dtf = new TDateTimePicker(data);
    Dtf->SetName(QStringLiteral("Dtf"));
    Dtf->SetBounds(150, 48, 120, 22);
    // Index 1 ("Excluídas") sets the filter's excluidas flag.
    RGEx = Opcoes(p, "RGEx", QStringLiteral("Mostrar"), {QStringLiteral("Não Excluídas"), QStringLiteral("Excluídas")},
                  x, 140, 260);

    x = 770;
    Rotulo(p, QStringLiteral("Ordenar por"), x, 8, 150);
    // The index goes straight into the filter's ordem, and CheckBox1, checked by default, gives
    // crescente.
    ComboBox1 = kv::ComboLista(p, "ComboBox1",
                      {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída"),
                       QStringLiteral("Parceiro"), QStringLiteral("Carregamento")},
                      x, 26, 150);
    CheckBox1 = new TCheckBox(p, QStringLiteral("Crescente"));
    CheckBox1->SetName(QStringLiteral("CheckBox1"));
    CheckBox1->SetBounds(x + 158, 28, 110, 20);
    CheckBox1->SetChecked(true);
    RadioGroup1 = Opcoes(p, "RadioGroup1", QStringLiteral("Opções de Impressão"),
                         {QStringLiteral("Sintético"), QStringLiteral("Analítico")}, x, 60, 260);
    BitBtn1 = new TBitBtn(p, QStringLiteral("&Imprimir"));
    BitBtn1->SetName(QStringLiteral("BitBtn1"));
    BitBtn1->SetBounds(x, 112, 100, 26);

    // The invoices, the items of the one under the cursor and the summary.
    for (auto [q, fonte, nome] : {std::tuple{&QueryNFAlt, &DsNFAlt, "QueryNFAlt"},
                                  std::tuple{&QueryNFIAlt, &DsNFIAlt, "QueryNFIAlt"}}) {
        // Both queries share the database, and AutoEdit off keeps the grids from putting them into
        // edit state.
        q->SetName(QString::fromLatin1(nome));
        q->SetDatabase(vuzov);
        fonte->SetDataSet(q);
        fonte->AutoEdit = false;
    }
    // The item statement is set once here; each scroll only rebinds its four positional
    // parameters.
    QueryNFIAlt.SQL.SetText(kv::fiscal::ComandoItensPisCofins());
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(200);
    StatusBar1->AddPanel(200);
    // Three panels with indexes 0 to 2; ToolButton2Click writes only the last one.
    StatusBar1->AddPanel(300);
    PanelResumo = new TPanel(this);
    PanelResumo->SetName(QStringLiteral("PanelResumo"));
    PanelResumo->SetAlign(alBottom);
    PanelResumo->SetHeight(26);
    DBGrid3 = Grade(this, "DBGrid3", DsNFIAlt, alBottom,
                    {{"nfinfnum", "Numero", 70},
                     {"nfinfserie", "Serie", 40},
                     {"nfipprocod", "Produto", 70},
                     {"prodes", "Descrição", 220},
                     {"nfiqtde", "Qtde", 60},
                     {"nfivt", "Valor total", 90},
                     {"nfivbcicms", "B.Calc ICMS", 90},
                     {"nfipuveun", "UN", 40},
                     {"nfivv", "Valor de Venda", 90},
                     {"nfipis", "PIS%", 60},
                     {"nficofins", "COFINS%", 70},
                     {"pc", "PIS+COFINS%", 90},
                     {"reducao", "Redução", 70},
                     {"bcpiscofins", "B.Calc PIS COFINS", 120},
                     {"apuracao", "Apuração P/C", 100}});
    DBGrid3->SetHeight(200);
    DBGrid2 = Grade(this, "DBGrid2", DsNFAlt, alClient,
                    {{"nfnum", "Número", 70},
                     {"nfserie", "Série", 40},
                     {"nfparcod", "Parceiro", 60},
                     {"pardes", "Nome", 220},
                     {"nfsta", "Status", 50},
                     {"nfdemi", "Emissão", 90},
                     {"nfdsai", "Saída", 90},
                     {"nfopnfcod", "Operação", 60},
                     {"opnftopnfcod", "Tipo Op.", 60},
                     {"nfvc", "Valor Total", 90},
                     {"bcpc", "Tributado", 90},
                     {"isentopiscofins", "Isento", 90},
                     {"apuracao", "Apuração P/C", 100}});

    // Lookups: the partner's register follows the nature chosen.
    new TCriadorLookup(Editpar, {EditparDes}, bbpar, [this](QObject *, quint8 tipo, QString &sql) {
        // The nature is read at lookup time, so a change of nature changes the register at once.
        // Anything other than index 1 uses suppliers. Tipo 1 is the by-code statement and tipo 2
        // the search; any other tipo leaves sql unchanged.
        const bool entrada = rdNatureza->ItemIndex() != 1;
        if (tipo == 1)
            sql = QString::fromUtf8(entrada ? kFornecedorPorCodigo : kClientePorCodigo);
        else if (tipo == 2)
            sql = QString::fromUtf8(entrada ? kFornecedorBusca : kClienteBusca);
    });
    new TCriadorLookup(EditOpnfCod, {EditOPNFDes}, bbOPNF,
                       ProvedorSQL(QString::fromUtf8(kOperacaoPorCodigo), QString::fromUtf8(kOperacaoBusca)));
    // The company is put into %1 when the button is clicked, and the chosen loading is written
    // into EditCarCod.
    bbCar->OnClick = [this](TObject *) {
        Localiza(nullptr, {EditCarCod}, {}, QString::fromUtf8(kCarregamentoBusca).arg(CodigoEmpresa), true, true, true);
    };

    // The help of this screen lies in the installation's folder.
    Application().SetHelpFile(
        RetornaValor(QStringLiteral("select confdirinst from conf where confempparcod = :0"), CodigoEmpresa).toString()
        + QStringLiteral("/kelvora/Kelvora.hlp"));
    // Called once so the second value and its "e" label show or hide to match the combo's starting
    // item.
    ComboFlagVChange(nullptr);

    // The keys move over the invoices; closing closes both queries too.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsNFAlt, k, nullptr, this); };
    // FormClose closes both queries and frees the form.
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnShow = [this](TObject *s) { FormShow(s); };
    ToolButton2->OnClick = [this](TObject *s) { ToolButton2Click(s); };
    BitBtn1->OnClick = [this](TObject *s) { BitBtn1Click(s); };
    ComboFlagV->OnChange = [this](TObject *s) { ComboFlagVChange(s); };
    rdNatureza->OnClick = [this](TObject *s) { rdNaturezaClick(s); };
    // Keeps the item grid in step with the current invoice row.
    QueryNFAlt.AfterScroll = [this](TDataSet *d) { QueryNFAltAfterScroll(d); };
    DBGrid2->OnTitleClick = [this](TColumn *c) { DBGrid2TitleClick(c); };
}

// Clears the global only while it still points here.
TFormLFPISCOFINS::~TFormLFPISCOFINS()
{
    if (FormLFPISCOFINS == this)
        FormLFPISCOFINS = nullptr;
}

// Only index 1 gives natureza 'S'; anything else gives 'E'. Number, partner, loading, operation
// and values are trimmed, while species and series are passed as typed. The second value is sent
// only for "Entre", so leftover text in the hidden Edit3 is ignored.
kv::fiscal::FiltroPisCofins TFormLFPISCOFINS::Filtro() const
{
    kv::fiscal::FiltroPisCofins f;
    f.empresa = CodigoEmpresa;
    f.natureza = rdNatureza->ItemIndex() == 1 ? u'S' : u'E';
    f.especie = Edit2->Text();
    f.numero = Editnfnum->Text().trimmed();
    f.serie = EditSerie->Text();
    f.parceiro = Editpar->Text().trimmed();
    f.carregamento = EditCarCod->Text().trimmed();
    f.operacao = EditOpnfCod->Text().trimmed();
    f.excluidas = RGEx->ItemIndex() == 1;
    f.qualquerData = CheckQData->Checked();
    f.tipoData = ComboData->ItemIndex();
    f.inicio = Dti->Date();
    f.fim = Dtf->Date();
    f.comparacao = ComboFlagV->ItemIndex();
    f.valor1 = Edit1->Text().trimmed();
    f.valor2 = f.comparacao == kv::fiscal::FiltroPisCofins::Entre ? Edit3->Text().trimmed() : QString();
    f.ordem = ComboBox1->ItemIndex();
    f.crescente = CheckBox1->Checked();
    return f;
}

// On every show both dates are reset to the server's today and the caption suffix is taken from
// the current nature. A later nature change does not update the caption.
void TFormLFPISCOFINS::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
    SetCaption(kTitulo + (rdNatureza->ItemIndex() == 1 ? QStringLiteral(" - Saida") : QStringLiteral(" - Entrada")));
}

void TFormLFPISCOFINS::ToolButton2Click(TObject *)
{
    const kv::fiscal::FiltroPisCofins f = Filtro();
    // Returns the statement together with its positional parameter values.
    const kv::fiscal::ComandoPisCofins notas = kv::fiscal::ComandoNotasPisCofins(f);
    {
        // The grids follow the reopened rows once, also when the statement fails.
        QueryNFAlt.DisableControls();
        // The guard calls EnableControls when the block ends, even if AbreTabela throws, so the
        // DisableControls above is always matched.
        const auto religa = qScopeGuard([this] { QueryNFAlt.EnableControls(); });
        // The items are closed first, since their parameters come from the invoice row that is
        // about to go away.
        QueryNFIAlt.Close();
        QueryNFAlt.Close();
        QueryNFAlt.SQL.SetText(notas.sql);
        // Parameters are set by position, so the order of notas.parametros must match the order of
        // the parameters in notas.sql.
        for (int i = 0; i < notas.parametros.size(); ++i)
            QueryNFAlt.Params[i].SetValue(notas.parametros[i]);
        AbreTabela(&QueryNFAlt);
        // Formats applied after the open, once the fields exist.
        FormataValores(&QueryNFAlt, {"nfvc", "bcpc", "isentopiscofins", "apuracao"});
    }
    // Called explicitly so the items match the first row of the new selection, or stay closed when
    // it is empty.
    QueryNFAltAfterScroll(&QueryNFAlt);
    // The totals come from their own statement over the same filter, not from the grid rows. Index
    // 0 is the invoice total, 1 the products, 2 exempt, 3 taxed and 4 the apuration. The summary
    // shows the taxed total (3) before the exempt one (2).
    Totais = kv::fiscal::TotaisPisCofinsDe(f);
    const QString qtde = QString::number(QueryNFAlt.RecordCount());
    StatusBar1->Panels(2)->SetText(QStringLiteral("Numero de Notas: ") + qtde);
    PanelResumo->SetCaption(QStringLiteral("Qtde de Notas: ") + qtde + QStringLiteral("   Valor Total das Notas: ")
                            + Valor(Totais[0]) + QStringLiteral("   Valor Total dos Produtos: ") + Valor(Totais[1])
                            + QStringLiteral("   Tributado: ") + Valor(Totais[3]) + QStringLiteral("   Isento: ")
                            + Valor(Totais[2]) + QStringLiteral("   Apuração: ") + Valor(Totais[4]));
}

// The items are closed first, so a closed or empty invoice set leaves the item grid empty.
void TFormLFPISCOFINS::QueryNFAltAfterScroll(TDataSet *)
{
    QueryNFIAlt.Close();
    if (!QueryNFAlt.Active() || QueryNFAlt.IsEmpty())
        return;
    // Positions 0 to 3 must follow the order of the parameters in ComandoItensPisCofins.
    QueryNFIAlt.Params[0].SetValue(QueryNFAlt.FieldByName(QStringLiteral("nfnum"))->Value());
    QueryNFIAlt.Params[1].SetValue(QueryNFAlt.FieldByName(QStringLiteral("nfserie"))->Value());
    QueryNFIAlt.Params[2].SetValue(QueryNFAlt.FieldByName(QStringLiteral("nfparcod"))->Value());
    QueryNFIAlt.Params[3].SetValue(QueryNFAlt.FieldByName(QStringLiteral("nfempparcod"))->Value());
    AbreTabela(&QueryNFIAlt);
    FormataValores(&QueryNFIAlt, {"nfivt", "nfivbcicms", "nfivv", "bcpiscofins", "apuracao"});
}

// Does nothing without a column or before the first selection. Otherwise it searches the clicked
// column, using its title as the prompt.
void TFormLFPISCOFINS::DBGrid2TitleClick(TColumn *Column)
{
    if (Column && QueryNFAlt.Active())
        LocalizaNaColuna(Column, QStringLiteral("Busca de NF"), Column->Title()->Caption(),
                         QStringLiteral("NF não encontrada."));
}

void TFormLFPISCOFINS::BitBtn1Click(TObject *)
{
    // Requires an open, non-empty selection; after a selection that finds nothing, the form shows
    // a message and prints nothing.
    if (!QueryNFAlt.Active() || QueryNFAlt.IsEmpty()) {
        Mensagem(QStringLiteral("Não há o que ser impresso!"), 4);
        return;
    }
    // The analytic print adds the item query to the connections and uses the other report file.
    const bool analitico = RadioGroup1->ItemIndex() == 1;
    const bool entrada = rdNatureza->ItemIndex() != 1;
    const QString periodo = CheckQData->Checked()
                                ? QStringLiteral("Qualquer data")
                                : Dti->Date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ")
                                      + Dtf->Date().toString(QStringLiteral("dd/MM/yyyy"));
    kv::ConexoesRave conexoes{{QStringLiteral("QueryNFAlt"), &QueryNFAlt}};
    if (analitico)
        conexoes.emplace_back(QStringLiteral("QueryNFIAlt"), &QueryNFIAlt);
    // Names and values pair by position, ten of each. For example, TotalTrib gets Totais[3] and
    // Totalisento Totais[2]. Entries are titled "Entrada"/"Crédito" and exits "Saída"/"Débito".
    ExecutaRave(analitico ? QStringLiteral("RelNFNFIPISCOFINS.RAV") : QStringLiteral("RelNFPISCOFINS.RAV"),
                {QStringLiteral("Data"), QStringLiteral("Periodo"), QStringLiteral("QtdeClientes"),
                 QStringLiteral("TituloCab"), QStringLiteral("TituloItem"), QStringLiteral("TotalNF"),
                 QStringLiteral("Totalvp"), QStringLiteral("Totalisento"), QStringLiteral("TotalTrib"),
                 QStringLiteral("TotalApuracao")},
                {kv::DataComCidade(DataHoraServidor(), false), periodo, QString::number(QueryNFAlt.RecordCount()),
                 entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"),
                 entrada ? QStringLiteral("Crédito") : QStringLiteral("Débito"), Valor(Totais[0]), Valor(Totais[1]),
                 Valor(Totais[2]), Valor(Totais[3]), Valor(Totais[4])},
                conexoes);
}

void TFormLFPISCOFINS::ComboFlagVChange(TObject *)
{
    // Only "Entre" shows the second value and its "e" label.
    const bool entre = ComboFlagV->ItemIndex() == kv::fiscal::FiltroPisCofins::Entre;
    Edit3->SetVisible(entre);
    Lblentre->SetVisible(entre);
}

void TFormLFPISCOFINS::rdNaturezaClick(TObject *)
{
    // The typed code belongs to the other register after a nature change, so the partner's code
    // and name are cleared.
    Editpar->SetText(QString());
    EditparDes->SetText(QString());
}

// Registers the form as closed, closes the items before the invoices, and frees the form with
// caFree.
void TFormLFPISCOFINS::FormClose(TObject *, TCloseAction &Action)
{
    RegistraFormFechado(this);
    QueryNFIAlt.Close();
    QueryNFAlt.Close();
    Action = caFree;
}
