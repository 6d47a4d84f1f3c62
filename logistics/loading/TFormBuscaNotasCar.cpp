/*
 * A search screen that lets the user pick invoices and hand them to another form. Selecionar turns
 * the filter fields into a kv::FiltroBuscaNotas, has kv::SqlBuscaNotas build the query and opens
 * QBusca in a read-only grid. Rows are marked one at a time by double-click, or all at once
 * through the check column's title, and a count of marks is shown in the status bar. Incluir needs
 * a search to have been run first; it hands each marked row to FormDestino->IncluiNota as a list
 * of values and closes the form with mrOk.
 */
#include "logistics/loading/TFormBuscaNotasCar.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "logistics/loading/NotasCarregamento.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TFormCarNf.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

// The columns read from each marked row, in this order, to build the value list passed to
// IncluiNota.
const char *const kColunasBusca[] = {"nfnum",  "nfserie", "nfempparcod",  "nfparcod", "pardes",           "nfdemi", "opnfcod",
                                "opnftopnfcod", "nfvc", "nfpesob", "nfvol", "nf_car_ordenacao", "parfan", "end"};

// Wraps the two SQL texts in the provider form that TCriadorLookup takes: kind 1 gets the by-code
// query and any other kind gets the list query. The texts are captured by value in the closure.
TProvedorSQL provedorBusca(const char *porCodigo, const char *busca)
{
    const QString codigo = QString::fromUtf8(porCodigo);
    const QString lista = QString::fromUtf8(busca);
    return [codigo, lista](QObject *, quint8 tipo, QString &sql) { sql = tipo == 1 ? codigo : lista; };
}

} // namespace

TFormBuscaNotasCar::TFormBuscaNotasCar(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormBuscaNotasCar"));
    SetCaption(QStringLiteral("Busca de Documentos"));
    SetKeyPreview(true);
    resize(900, 560);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"),
                                   QStringLiteral("Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(70, 36);

    // The filter fields sit on a plain widget placed under the toolbar.
    auto *filtros = new QWidget(this);
    filtros->setGeometry(0, 44, 900, 140);
    RadioData = new TRadioGroup(filtros, QStringLiteral("Data"));
    RadioData->SetName(QStringLiteral("RadioData"));
    RadioData->SetItems({QStringLiteral("D.Lanc"), QStringLiteral("D.Venc")});
    RadioData->SetItemIndex(0);
    RadioData->SetBounds(8, 0, 160, 60);
    DtIni = new TDateTimePicker(filtros);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->SetBounds(176, 18, 110, 22);
    DtFim = new TDateTimePicker(filtros);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->SetBounds(292, 18, 110, 22);
    CheckQualquerData = new TCheckBox(filtros, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(410, 18, 120, 22);
    auto rotulo = [filtros](const QString &texto, int x, int y) {
        auto *l = new TLabel(filtros, texto);
        l->SetBounds(x, y, 90, 16);
    };
    auto edit = [filtros](const char *nome, int x, int y, int largura, bool leitura) {
        auto *e = new TEdit(filtros);
        e->SetName(QLatin1String(nome));
        e->SetReadOnly(leitura);
        e->SetBounds(x, y, largura, 22);
        return e;
    };
    auto botao = [filtros](const char *nome, const QString &texto, int x, int y, int largura) {
        auto *b = new TButton(filtros, texto);
        b->SetName(QLatin1String(nome));
        b->SetBounds(x, y, largura, 22);
        return b;
    };
    rotulo(QStringLiteral("Cliente"), 8, 66);
    EditParCodAb = edit("EditParCodAb", 8, 82, 70, false);
    bbParAb = botao("bbParAb", QStringLiteral("..."), 80, 82, 24);
    EditParDesAb = edit("EditParDesAb", 106, 82, 250, true);
    rotulo(QStringLiteral("Tipo Cobrança"), 364, 66);
    EditTCCod = edit("EditTCCod", 364, 82, 60, false);
    bbTc = botao("bbTc", QStringLiteral("..."), 426, 82, 24);
    EditTCDes = edit("EditTCDes", 452, 82, 180, true);
    rotulo(QStringLiteral("Carregamento"), 640, 66);
    EditCarCod = edit("EditCarCod", 640, 82, 70, false);
    bbCar = botao("bbCar", QStringLiteral("..."), 712, 82, 24);
    EditCarDes = edit("EditCarDes", 738, 82, 150, true);
    rotulo(QStringLiteral("Número"), 8, 110);
    EditNum = edit("EditNum", 60, 108, 100, false);
    rotulo(QStringLiteral("Valor"), 170, 110);
    EditValor = edit("EditValor", 210, 108, 100, false);
    bbSelAb = botao("bbSelAb", QStringLiteral("&Incluir"), 780, 108, 110);

    // Panel 2 holds the number of marked rows as text; DBGridNotasDblClick adds 1 to it or takes 1
    // from it.
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(200);
    StatusBar1->AddPanel(120)->SetText(QStringLiteral("Qtde. de Contas"));
    StatusBar1->AddPanel(80)->SetText(QStringLiteral("0"));

    // Marks are written through Edit and Post on QBusca with cached updates. The grid is read-only
    // and AutoEdit is off, so rows change only through the handlers below.
    QBusca.SetName(QStringLiteral("QBusca"));
    QBusca.SetDatabase(vuzov);
    QBusca.SetCachedUpdates(true);
    DsBusca.SetDataSet(&QBusca);
    DsBusca.AutoEdit = false;
    DBGridNotas = new TDBGrid(this);
    DBGridNotas->SetName(QStringLiteral("DBGridNotas"));
    DBGridNotas->SetReadOnly(true);
    DBGridNotas->SetDataSource(&DsBusca);
    DBGridNotas->setGeometry(8, 190, 884, 330);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    bbSelAb->OnClick = [this](TObject *s) { bbSelAbClick(s); };
    DBGridNotas->OnTitleClick = [this](TColumn *c) { DBGridNotasTitleClick(c); };
    DBGridNotas->OnDblClick = [this](TObject *s) { DBGridNotasDblClick(s); };

    new TCriadorLookup(EditParCodAb, {EditParDesAb}, bbParAb,
                       provedorBusca("select pardes,parfan from par join cli on cliparcod = parcod and parcod=:0 ",
                                "select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF,parfan as "
                                "Fantasia from par join cli on cliparcod = parcod and pardes like :0 order by pardes"));
    new TCriadorLookup(EditTCCod, {EditTCDes}, bbTc,
                       provedorBusca("select tcdes from tc where tccod=:0",
                                "select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as char(20)) "
                                "else cast('-' as char(20)) end) as tcbaidoc,(case when tclancx='S' then cast('LANC "
                                "NO CAIXA' as char(20)) else cast('-' as char(20)) end) as tclancx from tc where tcdes "
                                "like :0 order by tcdes"));
    // Both queries of the loading lookup list only loadings that some invoice points at through
    // nfpvcarcod, with one row per loading and driver.
    new TCriadorLookup(EditCarCod, {EditCarDes}, bbCar,
                       provedorBusca("select pardes as Motorista from nf join car on nfpvcarcod=carcod left join par on "
                                "carparcod=parcod where cast(carcod as varchar(254)) like :0  group by nfpvcarcod,"
                                "pardes order by nfpvcarcod,pardes ",
                                "select nfpvcarcod as Carregamento, pardes as Motorista from nf join car on "
                                "nfpvcarcod=carcod left join par on carparcod=parcod where cast(carcod as "
                                "varchar(254)) like :0  group by nfpvcarcod,pardes order by nfpvcarcod,pardes "));
}

TFormBuscaNotasCar::~TFormBuscaNotasCar() = default;

void TFormBuscaNotasCar::FormShow(TObject *)
{
    // Both dates start at the server's date, not the workstation's.
    const QDate hoje = DataHoraServidor().date();
    DtIni->SetDate(hoje);
    DtFim->SetDate(hoje);
}

void TFormBuscaNotasCar::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    TeclaForm(nullptr, Key, nullptr, this);
}

void TFormBuscaNotasCar::FormKeyPress(TObject *Sender, QChar &Key)
{
    TeclaPressionada(Sender, Key);
}

void TFormBuscaNotasCar::tbSelecionarClick(TObject *)
{
    // The filter texts are passed exactly as typed. kv::SqlBuscaNotas may refuse them with an
    // Exception, which is shown, and the previous result then stays open.
    kv::FiltroBuscaNotas filtro;
    filtro.qualquerData = CheckQualquerData->Checked();
    filtro.porSaida = RadioData->ItemIndex() == 1;
    filtro.de = DtIni->Date();
    filtro.ate = DtFim->Date();
    filtro.cliente = EditParCodAb->Text();
    filtro.numero = EditNum->Text();
    filtro.valor = EditValor->Text();
    filtro.carregamento = EditCarCod->Text();
    kv::ConsultaNotas c;
    try {
        c = kv::SqlBuscaNotas(filtro);
    } catch (const Exception &e) {
        Mensagem(e.message(), 4);
        return;
    }
    QBusca.Close();
    QBusca.SQL.SetText(c.sql);
    // Parameters are bound by position, in the order of c.parametros.
    for (int i = 0; i < c.parametros.size(); ++i)
        QBusca.Params[i].SetValue(c.parametros[i]);
    QBusca.Open();
    // A new result has no marks, so the counter restarts at 0.
    StatusBar1->Panels(2)->SetText(QStringLiteral("0"));
    m_buscou = true;
}

// Flips the current row between "X" and a blank and moves the counter by one, for example from 3
// to 4 when a row is marked.
void TFormBuscaNotasCar::DBGridNotasDblClick(TObject *)
{
    if (!QBusca.Active() || QBusca.IsEmpty())
        return;
    TField *marca = QBusca.FieldByName(QStringLiteral("check"));
    const bool marcada = marca->AsString() == QLatin1String("X");
    QBusca.Edit();
    marca->SetAsString(marcada ? QStringLiteral(" ") : QStringLiteral("X"));
    QBusca.Post();
    const int contas = StatusBar1->Panels(2)->Text().toInt() + (marcada ? -1 : 1);
    StatusBar1->Panels(2)->SetText(QString::number(contas));
}

// The check column's title caption keeps the state of the last mark-all: "X" after marking, a
// blank after clearing, and each click does the other. Any other title starts a search in that
// column.
void TFormBuscaNotasCar::DBGridNotasTitleClick(TColumn *Column)
{
    if (!QBusca.Active())
        return;
    if (Column->FieldName() == QLatin1String("check")) {
        const bool marcar = Column->Title()->Caption() != QLatin1String("X");
        Column->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
        TField *marca = QBusca.FieldByName(QStringLiteral("check"));
        QBusca.DisableControls();
        for (QBusca.First(); !QBusca.Eof(); QBusca.Next()) {
            QBusca.Edit();
            marca->SetAsString(marcar ? QStringLiteral("X") : QStringLiteral(" "));
            QBusca.Post();
        }
        // Returns to the first row once the walk is done.
        QBusca.First();
        QBusca.EnableControls();
        return;
    }
    kv::BuscaDocumentoNaColuna(&QBusca, Column->FieldName(), Column->Title()->Caption());
}

// Without a search run, or with the query closed, nothing is included. Unmarked rows are skipped,
// and when FormDestino is not set the form still closes with mrOk.
void TFormBuscaNotasCar::bbSelAbClick(TObject *)
{
    if (!m_buscou || !QBusca.Active()) {
        Mensagem(QStringLiteral("Selecione pelo menos uma nota."), 8);
        return;
    }
    if (FormDestino) {
        TField *marca = QBusca.FieldByName(QStringLiteral("check"));
        for (QBusca.First(); !QBusca.Eof(); QBusca.Next()) {
            if (marca->AsString() != QLatin1String("X"))
                continue;
            QVariantList valores;
            for (const char *c : kColunasBusca)
                valores << QBusca.FieldByName(QLatin1String(c))->Value();
            FormDestino->IncluiNota(valores);
        }
    }
    SetModalResult(mrOk);
}

void TFormBuscaNotasCar::tbSairClick(TObject *)
{
    Close();
}
