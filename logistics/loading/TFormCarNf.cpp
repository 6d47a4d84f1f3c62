/*
 * Runs the invoice-based loading screen: one loading row in QueryCar, with vehicle, carrier and
 * driver, above a grid of invoices in QNotas that the user marks into it. Every move of the
 * loading row (scroll, edit, cancel, delete) reopens the list through AbreNotas. AbreNotas picks
 * its mode from QueryCar's state and sorts the rows into the loading's own invoices and the free
 * ones. Marking flips the "check" field, which is held only in QNotas's cache, and adds to or
 * subtracts from m_totais, which mostraTotais shows. The save reads the whole list through
 * notasDaLista and writes the loading and its invoices in one transaction.
 */
#include "logistics/loading/TFormCarNf.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/RotinasGravacao.h"
#include "core/TelaDigitada.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TFormBuscaNotasCar.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"
#include "shell/RegistroTelas.h"

#include <QRegularExpression>

using kv::Decimal;
using kv::TotaisCarregamento;

// Set by whoever opens the screen; the destructor clears it only when it still points to the
// instance being destroyed.
TFormCarNf *FormCarNf = nullptr;

namespace {

// The list's columns from nfnum on, as the search dialog hands them over.
const char *const kColunasNota[] = {"nfnum",   "nfserie", "nfempparcod",  "nfparcod",       "pardes",
                                    "nfdemi",  "opnfcod", "opnftopnfcod", "nfvc",           "nfpesob",
                                    "nfvol",   "nf_car_ordenacao", "parfan", "end"};

// The mask is Latin-1 text handed straight to Decimal::format, as in "#,##0.00".
QString formataNf(const Decimal &valor, const char *mascara)
{
    return valor.format(QString::fromLatin1(mascara));
}

// Both statements are captured by value. The lookup asks with tipo 1 for the by-code statement
// that fills the description boxes, and with any other tipo for the search statement.
TProvedorSQL provedorNf(const QString &porCodigo, const QString &busca)
{
    return [porCodigo, busca](QObject *, quint8 tipo, QString &sql) { sql = tipo == 1 ? porCodigo : busca; };
}

} // namespace

TFormCarNf::TFormCarNf(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCarNf"));
    SetCaption(QStringLiteral("Montagem de Carregamento"));
    SetKeyPreview(true);
    resize(1000, 680);

    // The standard bar supplies the first five buttons; Romaneio, Mapa, Ajuda, Faturar and Sair
    // are then appended in that order.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbBuscar, "tbBuscar"}},
                               53, 36);
    tbImprRom = new TToolButton(ToolBar1, QStringLiteral("tbImprRom"), QStringLiteral("&Romaneio"),
                                QStringLiteral("Romaneio"));
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbImprimir->SetCaption(QStringLiteral("&Mapa"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbAjuda->SetCaption(QStringLiteral("A&juda"));
    tbFaturarCarregamento = new TToolButton(ToolBar1, QStringLiteral("tbFaturarCarregamento"),
                                            QStringLiteral("Faturar Carregamento"), QStringLiteral("Faturar Carregamento"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    // Each caption sits 16 pixels above its box, so every helper places the box at y + 16.
    auto rotulo = [](QWidget *pai, const QString &texto, int x, int y, int largura) {
        auto *l = new TLabel(pai, texto);
        l->SetBounds(x, y, largura, 16);
        return l;
    };
    // An empty title skips the caption. This is used for the description boxes that sit beside a
    // code field and share its caption.
    auto edit = [&](QWidget *pai, const char *nome, const QString &titulo, int x, int y, int largura, bool leitura) {
        if (!titulo.isEmpty())
            rotulo(pai, titulo, x, y, largura);
        auto *e = new TEdit(pai);
        e->SetName(QLatin1String(nome));
        e->SetReadOnly(leitura);
        e->SetBounds(x, y + 16, largura, 22);
        return e;
    };
    // Binds the edit to a field of QueryCar through DsCar, so its value follows the loading row.
    auto dbedit = [&](QWidget *pai, const char *nome, const QString &titulo, const char *campo, int x, int y,
                      int largura, bool leitura) {
        rotulo(pai, titulo, x, y, largura);
        auto *e = new TDBEdit(pai);
        e->SetName(QLatin1String(nome));
        e->SetDataSource(&DsCar);
        e->SetDataField(QLatin1String(campo));
        e->SetReadOnly(leitura);
        e->SetBounds(x, y + 16, largura, 22);
        return e;
    };
    auto botao = [](QWidget *pai, const char *nome, const QString &texto, int x, int y, int largura) {
        auto *b = new TButton(pai, texto);
        b->SetName(QLatin1String(nome));
        b->SetBounds(x, y, largura, 22);
        return b;
    };

    GroupBox1 = new TGroupBox(this, QStringLiteral("Carregamento"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetAlign(alTop);
    GroupBox1->SetHeight(190);
    PanelCodigo = new TPanel(GroupBox1);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 24, 170, 22);
    DBEditNumero = dbedit(GroupBox1, "DBEditNumero", QStringLiteral("Número"), "carnum", 186, 8, 80, true);
    EditQtde = edit(GroupBox1, "EditQtde", QStringLiteral("Notas"), 274, 8, 60, true);
    EditValor = edit(GroupBox1, "EditValor", QStringLiteral("Valor"), 342, 8, 100, true);
    DBEditSta = dbedit(GroupBox1, "DBEditSta", QStringLiteral("Sta."), "carsta", 450, 8, 40, true);
    EditData = edit(GroupBox1, "EditData", QStringLiteral("Data"), 498, 8, 130, true);
    EditPeso = edit(GroupBox1, "EditPeso", QStringLiteral("Peso"), 636, 8, 100, true);
    EditVolumeCar = edit(GroupBox1, "EditVolumeCar", QStringLiteral("Volume"), 744, 8, 100, true);
    rotulo(GroupBox1, QStringLiteral("Data do Carregamento"), 852, 8, 140);
    DtIDataCar = new TDateTimePicker(GroupBox1);
    DtIDataCar->SetName(QStringLiteral("DtIDataCar"));
    DtIDataCar->SetBounds(852, 24, 120, 22);

    // Only these three code fields are editable; FormCreate attaches their lookups and the
    // description boxes they fill.
    DBEdit7 = dbedit(GroupBox1, "DBEdit7", QStringLiteral("Veículo"), "carveicod", 8, 52, 70, false);
    bbVei = botao(GroupBox1, "bbVei", QStringLiteral("..."), 80, 68, 24);
    EditVeiDes = edit(GroupBox1, "EditVeiDes", QString(), 106, 52, 220, true);
    EditCapacidade = edit(GroupBox1, "EditCapacidade", QStringLiteral("Capacidade"), 334, 52, 90, true);
    EditVolume = edit(GroupBox1, "EditVolume", QStringLiteral("Volume Total"), 432, 52, 90, true);
    DBEdit8 = dbedit(GroupBox1, "DBEdit8", QStringLiteral("Transportadora"), "carparcod", 8, 96, 70, false);
    bbTransp = botao(GroupBox1, "bbTransp", QStringLiteral("..."), 80, 112, 24);
    EditTranspDes = edit(GroupBox1, "EditTranspDes", QString(), 106, 96, 220, true);
    DBEdit9 = dbedit(GroupBox1, "DBEdit9", QStringLiteral("Motorista"), "carmotparcod", 334, 96, 70, false);
    bbMot = botao(GroupBox1, "bbMot", QStringLiteral("..."), 406, 112, 24);
    EditMotDes = edit(GroupBox1, "EditMotDes", QString(), 432, 96, 220, true);
    // The state is limited to two characters because the municipality lookup uses it only when it
    // is exactly two letters. AbreNotas also passes it to the invoice statement.
    EditUF = edit(GroupBox1, "EditUF", QStringLiteral("UF"), 8, 140, 40, false);
    EditUF->SetMaxLength(2);
    EditMunCod = edit(GroupBox1, "EditMunCod", QStringLiteral("Município"), 56, 140, 70, false);
    bbFMun = botao(GroupBox1, "bbFMun", QStringLiteral("..."), 128, 156, 24);
    EditMunDes = edit(GroupBox1, "EditMunDes", QString(), 154, 140, 220, true);
    // "Outras Notas" opens the invoice search dialog, while "Selecionar Notas" reloads the list
    // with the municipality and state typed above.
    bbSelAb = botao(GroupBox1, "bbSelAb", QStringLiteral("Outras Notas"), 660, 156, 120);
    bbSelNF = botao(GroupBox1, "bbSelNF", QStringLiteral("Selecionar Notas"), 788, 156, 120);

    GroupBox2 = new TGroupBox(this, QStringLiteral("Notas Fiscais"));
    GroupBox2->SetName(QStringLiteral("GroupBox2"));
    GroupBox2->SetAlign(alClient);
    DBGridNotas = new TDBGrid(GroupBox2);
    DBGridNotas->SetName(QStringLiteral("DBGridNotas"));
    DBGridNotas->SetAlign(alClient);
    DBGridNotas->SetReadOnly(true);

    QueryCar.SetName(QStringLiteral("QueryCar"));
    QueryCar.SetDatabase(vuzov);
    // The statement takes the loading code and the company as positional parameters, so a loading
    // is identified by both.
    kv::PreparaDataSetCarregamento(
        QueryCar, UpdateCar,
        QStringLiteral("select carcod,carempparcod,carnum , carsta, carveicod,carparcod,carmotparcod from car where "
                       "carcod =:0 and carempparcod = :1"),
        {QStringLiteral("carcod"), QStringLiteral("carempparcod"), QStringLiteral("carnum"), QStringLiteral("carsta"),
         QStringLiteral("carveicod"), QStringLiteral("carparcod"), QStringLiteral("carmotparcod")});
    DsCar.SetDataSet(&QueryCar);
    // With AutoEdit off, typing into a bound edit does not start editing the loading; only Novo
    // and Alterar do.
    DsCar.AutoEdit = false;
    QNotas.SetName(QStringLiteral("QNotas"));
    QNotas.SetDatabase(vuzov);
    // The list's marks and delivery orders live only here; the save writes
    // the invoices itself.
    QNotas.SetCachedUpdates(true);
    DsNotas.SetDataSet(&QNotas);
    DsNotas.AutoEdit = false;
    DBGridNotas->SetDataSource(&DsNotas);
    // Column 0 is the mark and column 1 the delivery order. DsCarStateChange leaves only these two
    // writable while editing, and the title of column 0 doubles as the mark-all switch.
    const std::pair<const char *, const char *> colunas[] = {
        {"check", " "},          {"nf_car_ordenacao", "Ordem"}, {"nfnum", "número"},     {"nfserie", "série"},
        {"nfparcod", "cliente"}, {"pardes", "descrição"},       {"parfan", "Fantasia"},  {"end", "Endereço"},
        {"nfdemi", "Dt. Emi"},   {"opnfcod", "Opnf"},           {"opnftopnfcod", "Tipo"}, {"nfvc", "Valor"},
        {"mundes", "Município"}, {"munufsigla", "UF"}};
    for (const auto &[campo, titulo] : colunas) {
        TColumn *c = DBGridNotas->AddColumn(QLatin1String(campo));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
    }

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbImprRom->OnClick = [this](TObject *s) { tbImprRomClick(s); };
    tbFaturarCarregamento->OnClick = [this](TObject *s) { tbFaturarCarregamentoClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    bbSelAb->OnClick = [this](TObject *s) { bbSelAbClick(s); };
    bbSelNF->OnClick = [this](TObject *s) { bbSelNFClick(s); };
    DBGridNotas->OnTitleClick = [this](TColumn *c) { DBGridNotasTitleClick(c); };
    DBGridNotas->OnDblClick = [this](TObject *s) { DBGridNotasDblClick(s); };
    QNotas.BeforeInsert = [this](TDataSet *ds) { QNotasBeforeInsert(ds); };
    DsCar.OnStateChange = [this](TDataSource *s) { DsCarStateChange(s); };
    // The list follows the loading row whatever moved it.
    QueryCar.AfterScroll = [this](TDataSet *ds) { QueryCarAfterScroll(ds); };
    // Entering edit mode reopens the list in edit mode, so the free invoices appear beside the
    // loading's own.
    QueryCar.AfterEdit = [this](TDataSet *) { AbreNotas(); };
    // The buttons are refreshed first, then the scroll handler reloads the stored totals and the
    // list in consultation mode, undoing any marks made before the cancel.
    QueryCar.AfterCancel = [this](TDataSet *ds) {
        DsCarStateChange(&DsCar);
        QueryCarAfterScroll(ds);
    };
    // After a delete the list is reopened for whatever loading the cursor now stands on.
    QueryCar.AfterDelete = [this](TDataSet *) { AbreNotas(); };
    QueryCar.BeforeDelete = [this](TDataSet *ds) { QueryCarBeforeDelete(ds); };
    QueryCar.BeforePost = [this](TDataSet *ds) { QueryCarBeforePost(ds); };
    QueryCar.OnNewRecord = [this](TDataSet *ds) { QueryCarNewRecord(ds); };
}

// FormClose asks for caFree, so this runs when the screen closes and leaves the global null for
// the next opening.
TFormCarNf::~TFormCarNf()
{
    if (FormCarNf == this)
        FormCarNf = nullptr;
}

bool TFormCarNf::Editando() const
{
    return kv::EditandoCarregamento(QueryCar);
}

int TFormCarNf::CarregamentoAtual() const
{
    return kv::CarregamentoMostrado(QueryCar);
}

void TFormCarNf::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // The three flags gate Novo, Alterar and Excluir in DsCarStateChange.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    // Choosing a vehicle fills its description, capacity and volume. The last two are shown
    // read-only for comparison with the marked totals.
    new TCriadorLookup(DBEdit7, {EditVeiDes, EditCapacidade, EditVolume}, bbVei,
                       provedorNf(QStringLiteral("select veides,vei_capacidade,vei_volume from vei where veicod = :0"),
                                QStringLiteral("select veicod,veides,vei_capacidade,vei_volume from vei where veides "
                                               "like :0 order by veides")));
    // Both statements only offer active parties registered with supplier type 'TR'.
    new TCriadorLookup(DBEdit8, {EditTranspDes}, bbTransp,
                       provedorNf(QStringLiteral("select pardes from forn join par on forparcod = parcod and "
                                               "parsit='A' and fortforcod = 'TR' and parcod = :0"),
                                QStringLiteral("select forparcod,pardes from forn join par on forparcod = parcod and "
                                               "parsit='A' and fortforcod = 'TR' and pardes like :0 order by pardes")));
    // The by-code statement checks only that the party is active. The search statement also
    // requires the party to be in mot.
    new TCriadorLookup(DBEdit9, {EditMotDes}, bbMot,
                       provedorNf(QStringLiteral("select pardes from par where parcod = :0 and parsit='A'"),
                                QStringLiteral("select motparcod,pardes from mot join par on motparcod = parcod and "
                                               "parsit='A' and pardes like :0 order by pardes")));
    // The municipality's statements take the state typed beside it, which
    // must be two letters to be part of them.
    new TCriadorLookup(EditMunCod, {EditMunDes}, bbFMun, [this](QObject *, quint8 tipo, QString &sql) {
        // Built once and shared by every call of the lambda.
        static const QRegularExpression sigla(QStringLiteral("^[A-Z]{2}$"));
        const QString uf = EditUF->Text().trimmed().toUpper();
        // For example, " sp " becomes "SP" and adds " and munufsigla='SP'" to both statements. "S"
        // or "S1" fails the match and adds nothing, so every state is searched.
        const QString clausula = sigla.match(uf).hasMatch() ? QStringLiteral(" and munufsigla='") + uf
                                                                  + QLatin1Char('\'')
                                                            : QString();
        sql = tipo == 1 ? QStringLiteral("select mundes from mun where muncod=:0") + clausula
                        : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0") + clausula
                              + QStringLiteral(" order by mundes;");
    });
    // When the company's conf flag is 'S', the map button stays disabled here and in every later
    // DsCarStateChange.
    MapaPorPedido =
        RetornaValor(QStringLiteral("Select confmappv from conf where confempparcod = :0"), CodigoEmpresa).toString()
        == QLatin1String("S");
    tbImprimir->SetEnabled(!MapaPorPedido);
    // Before any loading is chosen, the list opens in consultation mode for loading 0 with no
    // municipality or state.
    const kv::ConsultaNotas inicial = kv::SqlNotasCarregamento(kv::ModoNotas::Consulta, 0, QString(), QString());
    QNotas.SQL.SetText(inicial.sql);
    QNotas.Open();
    // The date picker starts on the server's date, not the workstation's.
    const QDateTime agora = DataHoraServidor();
    DtIDataCar->SetDate(agora.date());
}

void TFormCarNf::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsCar);
    DsCarStateChange(&DsCar);
}

void TFormCarNf::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The base routine gets QueryCar, while the invoice list is closed here, since nothing else
    // owns it.
    FechaForm(this, &QueryCar);
    QNotas.Close();
    TFormBase::FormClose(Sender, Action);
    // caFree makes the framework delete the form, which runs the destructor.
    Action = caFree;
}

void TFormCarNf::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // Escape skips the base handler but still reaches TeclaForm, which gets the loading's data
    // source.
    if (Key != VK_ESCAPE)
        TFormBase::FormKeyDown(Sender, Key, Shift);
    TeclaForm(&DsCar, Key, nullptr, this);
}

void TFormCarNf::FormKeyPress(TObject *Sender, QChar &Key)
{
    TeclaPressionada(Sender, Key);
}

// ------------------------------------------------------------------ the list

QString TFormCarNf::chaveNota(const QVariant &numero, const QVariant &serie, const QVariant &empresa,
                              const QVariant &cliente)
{
    // Series is trimmed so that padded and unpadded series match. For example, 123, "1 ", 5 and 77
    // give "123;1;5;77".
    return numero.toString() + QLatin1Char(';') + serie.toString().trimmed() + QLatin1Char(';') + empresa.toString()
           + QLatin1Char(';') + cliente.toString();
}

void TFormCarNf::AbreNotas()
{
    // Edit and insert get their own modes; every other state, including a closed query, reads as
    // consultation.
    const kv::ModoNotas modo = QueryCar.State() == dsEdit     ? kv::ModoNotas::Edicao
                               : QueryCar.State() == dsInsert ? kv::ModoNotas::Insercao
                                                              : kv::ModoNotas::Consulta;
    const kv::ConsultaNotas c =
        kv::SqlNotasCarregamento(modo, CarregamentoAtual(), EditMunCod->Text(), EditUF->Text());
    QNotas.Close();
    QNotas.SQL.SetText(c.sql);
    // Parameters are set by position in the order SqlNotasCarregamento returns them.
    for (int i = 0; i < c.parametros.size(); ++i)
        QNotas.Params[i].SetValue(c.parametros[i]);
    QNotas.Open();
    // Both sets are rebuilt on every reopen and stay empty in consultation mode, where nothing can
    // be saved.
    m_proprias.clear();
    m_livres.clear();
    if (modo == kv::ModoNotas::Consulta)
        return;
    TField *marca = QNotas.FieldByName(QStringLiteral("check"));
    // Rows that arrive marked "X" count as the loading's own and the rest as free. notasDaLista
    // later reports this origin to the save whatever the user changed.
    for (QNotas.First(); !QNotas.Eof(); QNotas.Next())
        (marca->AsString() == QLatin1String("X") ? m_proprias : m_livres)
            .insert(chaveNota(QNotas.FieldByName(QStringLiteral("nfnum"))->Value(),
                              QNotas.FieldByName(QStringLiteral("nfserie"))->Value(),
                              QNotas.FieldByName(QStringLiteral("nfempparcod"))->Value(),
                              QNotas.FieldByName(QStringLiteral("nfparcod"))->Value()));
    // The scan left the cursor at the end; it is returned to the first row for the grid.
    QNotas.First();
}

void TFormCarNf::moveTotais(int sinal)
{
    // One invoice counts as 1 with its value, gross weight and volume.
    TotaisCarregamento t{1, QNotas.FieldByName(QStringLiteral("nfvc"))->AsDecimal(),
                         QNotas.FieldByName(QStringLiteral("nfpesob"))->AsDecimal(),
                         QNotas.FieldByName(QStringLiteral("nfvol"))->AsDecimal(), 0};
    m_totais += sinal > 0 ? t : -t;
}

void TFormCarNf::MarcaNota()
{
    // Outside editing, or on a closed or empty list, the mark and the totals stay as they are.
    if (!Editando() || !QNotas.Active() || QNotas.IsEmpty())
        return;
    TField *marca = QNotas.FieldByName(QStringLiteral("check"));
    const bool marcada = marca->AsString() == QLatin1String("X");
    QNotas.Edit();
    // Unmarking writes a space. Any value other than "X" counts as unmarked here and in
    // notasDaLista.
    marca->SetAsString(marcada ? QStringLiteral(" ") : QStringLiteral("X"));
    // The post goes only to QNotas's cache, because cached updates are on; the database changes
    // only on save.
    QNotas.Post();
    moveTotais(marcada ? -1 : 1);
    mostraTotais();
}

void TFormCarNf::DBGridNotasDblClick(TObject *)
{
    MarcaNota();
}

void TFormCarNf::DBGridNotasTitleClick(TColumn *Column)
{
    if (!QNotas.Active())
        return;
    // The column's title holds the switch state: any title other than "X" means mark all, and the
    // title then becomes "X".
    if (Column == DBGridNotas->Columns(0) && Editando()) {
        TField *marca = QNotas.FieldByName(QStringLiteral("check"));
        const bool marcar = Column->Title()->Caption() != QLatin1String("X");
        Column->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
        // Unmarking zeroes the totals outright instead of subtracting row by row. Marking adds
        // only the rows not yet marked. For example, with 3 rows and 1 marked, marking all adds 2,
        // so the count goes from 1 to 3.
        if (!marcar)
            m_totais = TotaisCarregamento();
        // The grid is frozen during the scan so it does not repaint on every row.
        QNotas.DisableControls();
        for (QNotas.First(); !QNotas.Eof(); QNotas.Next()) {
            const bool jaMarcada = marca->AsString() == QLatin1String("X");
            if (marcar && !jaMarcada)
                moveTotais(1);
            QNotas.Edit();
            marca->SetAsString(marcar ? QStringLiteral("X") : QString());
            QNotas.Post();
        }
        QNotas.First();
        QNotas.EnableControls();
        mostraTotais();
        return;
    }
    TField *campo = QNotas.FindField(Column->FieldName());
    // Only data fields of the other columns are searched; calculated or lookup fields and the mark
    // column are skipped.
    if (!campo || campo->FieldKind() != fkData || Column == DBGridNotas->Columns(0))
        return;
    kv::BuscaDocumentoNaColuna(&QNotas, Column->FieldName(), Column->Title()->Caption());
}

void TFormCarNf::QNotasBeforeInsert(TDataSet *)
{
    // Appending is allowed only inside IncluiNota, so the grid cannot create blank invoice rows on
    // its own.
    if (!m_aceitaInclusao)
        Abort();
}

// The values arrive in kColunasNota order, with the four key fields first.
void TFormCarNf::IncluiNota(const QVariantList &valores)
{
    if (!Editando() || !QNotas.Active())
        return;
    // An invoice already listed, by number, series, company and customer, is ignored rather than
    // added twice.
    if (QNotas.Locate(QStringLiteral("nfnum;nfserie;nfempparcod;nfparcod"),
                      QVariantList{valores.value(0), valores.value(1), valores.value(2), valores.value(3)}))
        return;
    // The flag is reset on the exception path too, so a failed append cannot leave inserts open.
    m_aceitaInclusao = true;
    try {
        QNotas.Append();
        // The mark starts empty so that MarcaNota below turns it to "X" and adds the invoice to
        // the totals.
        QNotas.FieldByName(QStringLiteral("check"))->SetAsString(QString());
        for (size_t i = 0; i < std::size(kColunasNota); ++i)
            QNotas.FieldByName(QLatin1String(kColunasNota[i]))->SetValue(valores.value(int(i)));
        QNotas.Post();
    } catch (...) {
        m_aceitaInclusao = false;
        throw;
    }
    m_aceitaInclusao = false;
    MarcaNota();
}

std::vector<kv::NotaCarregamento> TFormCarNf::notasDaLista()
{
    std::vector<kv::NotaCarregamento> notas;
    if (!QNotas.Active())
        return notas;
    // Posts any order or mark still being typed in the grid, so the read below sees it.
    QNotas.CheckBrowseMode();
    for (QNotas.First(); !QNotas.Eof(); QNotas.Next()) {
        kv::NotaCarregamento n;
        n.numero = QNotas.FieldByName(QStringLiteral("nfnum"))->AsInteger();
        n.serie = QNotas.FieldByName(QStringLiteral("nfserie"))->AsString();
        n.empresa = QNotas.FieldByName(QStringLiteral("nfempparcod"))->AsInteger();
        n.cliente = QNotas.FieldByName(QStringLiteral("nfparcod"))->AsInteger();
        n.ordem = QNotas.FieldByName(QStringLiteral("nf_car_ordenacao"))->AsInteger();
        n.marcada = QNotas.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
        const QString chave = chaveNota(n.numero, n.serie, n.empresa, n.cliente);
        // An invoice added through IncluiNota belongs to neither set, so both flags are false for
        // it.
        n.doCarregamento = m_proprias.contains(chave);
        n.livre = m_livres.contains(chave);
        notas.push_back(n);
    }
    QNotas.First();
    return notas;
}

void TFormCarNf::mostraTotais()
{
    // Under these masks a count of 7 shows as "00007", and values get two decimals with thousands
    // grouping.
    EditQtde->SetText(formataNf(m_totais.pedidos, "00000"));
    EditValor->SetText(formataNf(m_totais.valor, "#,##0.00"));
    EditPeso->SetText(formataNf(m_totais.peso, "#,##0.00"));
    EditVolumeCar->SetText(formataNf(m_totais.volume, "#,##0.00"));
    // The date is blank unless it is valid and later than the year 1500.
    EditData->SetText(m_dataCarregamento.isValid() && m_dataCarregamento.date().year() > 1500
                          ? m_dataCarregamento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                          : QString());
}

// ------------------------------------------------------------------ the loading row

void TFormCarNf::QueryCarNewRecord(TDataSet *DataSet)
{
    // Code 0 makes QueryCarBeforePost draw the real code from the sequence at save time.
    DataSet->FieldByName(QStringLiteral("carcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("carempparcod"))->SetAsInteger(CodigoEmpresa);
    DataSet->FieldByName(QStringLiteral("carsta"))->SetAsString(QStringLiteral("FT"));
    // The date comes from the server clock, and the totals start at zero for the empty list.
    m_dataCarregamento = RetornaValor(QStringLiteral("select now()")).toDateTime();
    m_totais = TotaisCarregamento();
}

void TFormCarNf::QueryCarAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    const int carregamento = CarregamentoAtual();
    // Only a saved loading, with a positive code, has stored totals. They are read by position:
    // date, invoice count, value, weight, volume.
    if (carregamento > 0) {
        const QVariantList v = kv::TotaisNotasCarregamento(
            carregamento, DataSet->FieldByName(QStringLiteral("carempparcod"))->AsInteger());
        // A value that does not convert leaves the default-constructed Decimal.
        auto decimal = [](const QVariant &valor) {
            Decimal d;
            Decimal::fromVariant(valor, &d);
            return d;
        };
        m_dataCarregamento = v.value(0).toDateTime();
        m_totais = TotaisCarregamento{v.value(1).toInt(), decimal(v.value(2)), decimal(v.value(3)),
                                      decimal(v.value(4)), 0};
    } else if (DataSet->State() != dsInsert) {
        m_totais = TotaisCarregamento();
        m_dataCarregamento = QDateTime();
    }
    mostraTotais();
    // The vehicle, carrier and driver descriptions are read again for the shown loading, in the
    // same order as the boxes listed.
    PreencheControles(QStringLiteral("select (select veides from vei where veicod = carveicod),(select vei_capacidade "
                                     "from vei where veicod = carveicod),(select vei_volume from vei where veicod = "
                                     "carveicod),(select pardes from par where carparcod = parcod), (select pardes "
                                     "from par where carmotparcod = parcod)  from car where carcod =:0"),
                      carregamento, {EditVeiDes, EditCapacidade, EditVolume, EditTranspDes, EditMotDes});
    AbreNotas();
}

void TFormCarNf::QueryCarBeforeDelete(TDataSet *DataSet)
{
    kv::ConfereExclusaoCarregamento(DataSet);
}

void TFormCarNf::QueryCarBeforePost(TDataSet *DataSet)
{
    // Only a new loading without a code gets one, from the car_carcod_seq sequence. The statement
    // is then built with code and company as the key.
    if (kv::CarregamentoNovo(*DataSet)) {
        TField *codigo = DataSet->FieldByName(QStringLiteral("carcod"));
        if (codigo->AsInteger() <= 0)
            codigo->SetValue(RetornaValor(QStringLiteral("select nextval('car_carcod_seq')")));
    }
    ValidaEGeraSQL(&DsCar, QStringLiteral("car"), QStringList{QStringLiteral("carcod"), QStringLiteral("carempparcod")});
}

void TFormCarNf::DsCarStateChange(TDataSource *)
{
    // The common routine runs first, and the lines below then override the buttons this screen
    // treats differently.
    HabilitaBotoes(&DsCar, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = Editando();
    const int carregamento = CarregamentoAtual();
    const bool navegando = QueryCar.Active() && QueryCar.State() == dsBrowse;
    // Map, delivery list, Excluir and Alterar need a saved loading shown in browse state.
    const bool registro = navegando && carregamento > 0;
    tbImprimir->SetEnabled(registro && !MapaPorPedido);
    tbImprRom->SetEnabled(registro);
    tbNovo->SetEnabled(navegando && PodeIncluir);
    tbGravar->SetEnabled(editando);
    // Deleting also requires CarregamentoEditavel to accept the loading and its company.
    tbExcluir->SetEnabled(registro && PodeExcluir
                          && CarregamentoEditavel(carregamento,
                                                  QueryCar.FieldByName(QStringLiteral("carempparcod"))->AsInteger()));
    tbAlterar->SetEnabled(registro && PodeAlterar);
    tbFaturarCarregamento->SetEnabled(!editando);
    // The municipality button and the state box are left out, so the list filter stays usable
    // outside editing.
    for (TButton *b : {bbSelAb, bbVei, bbTransp, bbMot})
        b->SetEnabled(editando);
    DsNotas.AutoEdit = editando;
    DBGridNotas->SetReadOnly(!editando);
    for (int i = 0; i < DBGridNotas->ColumnCount(); ++i) {
        TColumn *c = DBGridNotas->Columns(i);
        // Writable columns are painted white and read-only ones in the info color, so the user
        // sees the editable ones at a glance.
        const bool editavel = editando && i < 2;
        c->SetReadOnly(!editavel);
        c->SetColor(editavel ? clWhite : clInfoBk);
    }
}

// ------------------------------------------------------------------ buttons

void TFormCarNf::tbNovoClick(TObject *)
{
    // Opening first lets Insert run even before any search has loaded a loading.
    if (!QueryCar.Active())
        QueryCar.Open();
    QueryCar.Insert();
}

void TFormCarNf::tbAlterarClick(TObject *)
{
    if (CarregamentoAtual() > 0)
        QueryCar.Edit();
}

void TFormCarNf::tbGravarClick(TObject *)
{
    if (!Editando())
        return;
    // A save that does not go through leaves the loading and the marked
    // invoices as the user left them.
    kv::TelaDigitada digitada(this, {&QueryCar, &QNotas});
    // The full scan in notasDaLista would otherwise repaint the grid on every row.
    QNotas.DisableControls();
    try {
        const std::vector<kv::NotaCarregamento> notas = notasDaLista();
        // Saving with nothing marked is refused with a message before anything is written.
        if (std::none_of(notas.begin(), notas.end(), [](const kv::NotaCarregamento &n) { return n.marcada; }))
            throw Exception(QStringLiteral("Marque ao menos uma nota fiscal"));
        // The history is dated by the picker, at the time of day of the save.
        const QDateTime data(DtIDataCar->Date(), DataHoraServidor().time());
        // The callback receives the loading's code, its company and whether it is being inserted.
        // It writes the invoices with the carrier, vehicle and driver as they stand in QueryCar.
        kv::GravaCarregamentoEmTransacao(QueryCar, this, [&](int carregamento, int empresa, bool inserindo) {
            kv::GravaCarregamentoNotas(carregamento, empresa, inserindo, data,
                                       QueryCar.FieldByName(QStringLiteral("carparcod"))->AsInteger(),
                                       QueryCar.FieldByName(QStringLiteral("carveicod"))->AsInteger(),
                                       QueryCar.FieldByName(QStringLiteral("carmotparcod"))->AsInteger(), notas);
        });
        // Only a completed save keeps the new state; a BaseException puts the loading and the list
        // back.
        digitada.Gravada();
    } catch (const EAbort &) {
        // A refusal already told the user why.
    } catch (const kv::BaseException &e) {
        digitada.Restaura();
        Mensagem(e.message(), 4);
    }
    QNotas.EnableControls();
}

void TFormCarNf::tbExcluirClick(TObject *)
{
    // Loadings of both screens go through the loading deletion service.
    if (kv::ExcluiCarregamentoComMotivo(this, &DsCar))
        QueryCarAfterScroll(&QueryCar);
}

void TFormCarNf::tbBuscarClick(TObject *)
{
    // When the company's conf flag is 'S', loadings that already have a status row 'MP' stay
    // searchable.
    const bool mapeados =
        RetornaValor(QStringLiteral("select confexccarmap from conf where confempparcod=:0"), CodigoEmpresa).toString()
        == QLatin1String("S");
    // A loading is found only in the current company, when its code matches the typed text, it has
    // at least one status row 'FT' and it is not 'EX'. The newest appear first.
    QString sql = QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ")
                  + QString::number(CodigoEmpresa)
                  + QStringLiteral(" and cast(carcod as varchar(254)) like :0 and ((Select count(carscarsta) from cars "
                                   "where carscarcod = carcod and carscarempparcod = carempparcod and "
                                   "(carscarsta = 'FT')) > 0) and carsta <> 'EX' ");
    if (!mapeados)
        sql += QStringLiteral("and ((Select count(carscarsta) from cars where carscarcod = carcod and "
                              "carscarempparcod = carempparcod and (carscarsta = 'MP')) = 0) ");
    sql += QStringLiteral("order by carcod desc");
    // A chosen loading arrives with its invoices marked, so the mark-all title is set to "X" and
    // the next click on it unmarks all.
    if (Pesquisa(sql, &DsCar, nullptr, true))
        DBGridNotas->Columns(0)->Title()->SetCaption(QStringLiteral("X"));
}

void TFormCarNf::tbImprimirClick(TObject *)
{
    // An empty or closed list prints nothing.
    if (!QNotas.Active() || QNotas.IsEmpty())
        return;
    const int carregamento = CarregamentoAtual();
    const int empresa = QueryCar.FieldByName(QStringLiteral("carempparcod"))->AsInteger();
    try {
        // Layout 5 in the company's conf prints from the grouped item statement of this loading's
        // invoices that are not 'EX', and skips the printer choice.
        if (RetornaValor(QStringLiteral("select confmapcarlay from conf where confempparcod =:0"), CodigoEmpresa)
                .toInt()
            == 5) {
            const QString sql =
                QStringLiteral("select sum(nfiqtde) as qtde,nfipuveun as proun,cast(segdes as varchar(254)) as "
                               "prodes,cast(ssegdes as varchar(254)) as embalagem,nfipprocod as procod,proref,estend "
                               "from nf join nfi on nfsta<>'EX' and nfempparcod = ")
                + QString::number(empresa) + QStringLiteral(" and (nfpvcarcod = ") + QString::number(carregamento)
                + QStringLiteral(") and nfnum=nfinfnum and nfserie=nfinfserie and nfparcod=nfinfparcod and "
                                 "nfempparcod = nfinfempparcod join opnf on opnfcod = nfopnfcod and opnfnat = 'S' and "
                                 "opnfsta in ('GC','G') join pro on nfipprocod = procod join est on nfipprocod = "
                                 "estprocod and nfinfempparcod = estempparcod join marcas on marcascod=promarcascod "
                                 "join seg on segcod=prosegcod join sseg on ssegcod=nfipuvessegcod Group by "
                                 "nfipprocod,prodes,embalagem,estend,proref,proun,proqem,nfipuvemult,marcasdes Order "
                                 "by estend, prodes");
            ExecutaMapaLayout5(sql, QString::number(carregamento), QString());
            return;
        }
        const QVariant escolha = EscolheImpressora(QString(), QString());
        // A cancelled printer choice returns a null or invalid value and prints nothing.
        if (escolha.isNull() || !escolha.isValid())
            return;
        // The port is the first element of the list the choice returns.
        const QString porta = escolha.toList().value(0).toString();
        Aguarde(1);
        // The buttons are disabled during printing. Both the normal and the failing path close the
        // wait box and recompute them through DsCarStateChange.
        for (TToolButton *b : {tbNovo, tbAlterar, tbGravar, tbExcluir, tbImprimir, tbSair})
            b->SetEnabled(false);
        try {
            ImprimeMapaSeparacao(empresa, carregamento, QString(), porta, true);
        } catch (...) {
            FechaAguarde();
            DsCarStateChange(&DsCar);
            throw;
        }
        FechaAguarde();
        DsCarStateChange(&DsCar);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormCarNf::tbImprRomClick(TObject *)
{
    RestringePrivilegios(QString());
    // The delivery-list screen opens on this loading.
    kv::MostraTela(QStringLiteral("TFormImprRom"), CarregamentoAtual());
}

void TFormCarNf::tbFaturarCarregamentoClick(TObject *)
{
    // Opens the invoicing screen with no loading passed.
    kv::MostraTela(QStringLiteral("TFormFat"));
}

void TFormCarNf::tbAjudaClick(TObject *)
{
    Application().HelpContext(92);
}

void TFormCarNf::tbSairClick(TObject *)
{
    Close();
}

void TFormCarNf::bbSelAbClick(TObject *)
{
    // The dialog gets this form as its target and runs modally, so the list is not touched while
    // it is open.
    TFormBuscaNotasCar dialogo(this);
    dialogo.FormDestino = this;
    dialogo.ShowModal();
}

void TFormCarNf::bbSelNFClick(TObject *)
{
    try {
        // Reloads the list with the municipality and state currently typed. Errors of the base
        // type become a message, and an abort passes on.
        AbreNotas();
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}
