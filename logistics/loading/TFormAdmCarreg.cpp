/*
 * Builds the loading administration screen and runs its two actions. Filtro turns the filter area
 * into a kv::FiltroAdministracao, which tbSelecionarClick hands to kv::SqlAdministracaoNotas to
 * open QNotas. The user then marks rows in the grid's check column by double-click, space or the
 * column title, and mostraTotais recomputes the count, value, weight and volume of the marked rows
 * after each change. bbAplicarClick gathers the marked invoices and the apply-area fields, checks
 * each typed code against its register through the lookups kept in m_lookupsAplicar, and passes
 * everything to kv::AplicaAdministracaoNotas.
 */
#include "logistics/loading/TFormAdmCarreg.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

// Global handle to the open screen; the destructor resets it only when it still points at the
// instance being destroyed.
TFormAdmCarreg *FormAdmCarreg = nullptr;

namespace {

// The code typed in the field, or none when it is blank; anything but
// digits is refused with the field's name.
std::optional<int> codigoDigitado(const TEdit *edit, const QString &campo)
{
    // Surrounding spaces are ignored, so " 12 " gives 12 and a field holding only spaces counts as
    // blank.
    const QString texto = edit->Text().trimmed();
    if (texto.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    // toInt fails on any non-digit, so "12a" throws; a negative number such as "-3" converts but
    // is refused here too.
    if (!ok || codigo < 0)
        throw Exception(QStringLiteral("Código inválido no campo \"") + campo + QStringLiteral("\": ") + texto + '.');
    return codigo;
}

// Two SQL texts for one lookup: porCodigo fetches the description columns for the code bound to
// :0, and busca lists the rows whose description matches the pattern bound to :0.
struct Busca {
    const char *porCodigo, *busca;
};
// The by-code query returns three columns, which fill the filter vehicle's description, capacity
// and volume fields in that order; the apply area uses the same texts with only a description
// field as target.
const Busca kVeiculo{"select veides, vei_capacidade, vei_volume from vei where veicod = :0",
                     "select veicod, veides, vei_capacidade as Capacidade, vei_volume as \"Volume Total\" from vei "
                     "where veides like :0 order by veides"};
// Both queries find only active partners (parsit 'A') whose supplier type is 'TR'.
const Busca kTransportadora{"select parfan from forn join par on forparcod = parcod where parsit = 'A' and fortforcod "
                            "= 'TR' and parcod = :0",
                            "select parcod, parfan from forn join par on forparcod = parcod where parsit = 'A' and "
                            "fortforcod = 'TR' and parfan like :0 order by parfan"};
const Busca kMotorista{"select parfan from par where parsit = 'A' and parcod = :0",
                       "select parcod, parfan from mot join par on motparcod = parcod where parsit = 'A' and parfan "
                       "like :0 order by parfan"};
// Both queries return only loadings that have at least one invoice pointing at them; the list
// casts carcod to text so that a typed prefix can be matched with like.
const Busca kCarregamento{"select pardes as Motorista from car left join par on parcod = carparcod where carcod = :0 "
                          "and exists (select 1 from nf where nfcarcod = carcod)",
                          "select carcod as Carregamento, carempparcod as Empresa, carnum as Numero, pardes as "
                          "Motorista from car left join par on parcod = carparcod where cast(carcod as varchar(254)) "
                          "like :0 and exists (select 1 from nf where nfcarcod = carcod) order by carcod desc"};

// Creates a code lookup with a single description target and returns it, so that callers such as
// the apply area can keep it.
TCriadorLookup *lookup(TEdit *codigo, TEdit *descricao, TBitBtn *botao, const QString &porCodigo,
                       const QString &busca)
{
    return new TCriadorLookup(codigo, {descricao}, botao, kv::ProvedorFixo(porCodigo, busca));
}

// Same as above, taking the UTF-8 texts of a Busca pair.
TCriadorLookup *lookup(TEdit *codigo, TEdit *descricao, TBitBtn *botao, const Busca &b)
{
    return lookup(codigo, descricao, botao, QString::fromUtf8(b.porCodigo), QString::fromUtf8(b.busca));
}

} // namespace

TFormAdmCarreg::TFormAdmCarreg(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAdmCarreg"));
    SetCaption(QStringLiteral("Administração de Carregamentos"));
    SetKeyPreview(true);
    resize(1100, 720);
    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("ADMINISTRAÇÃO DE CARREGAMENTOS [v25.04.30.01]"));
    ToolBar1 = kv::BarraTela(this);
    tbSelecionar = kv::BotaoBarra(ToolBar1, "tbSelecionar", QStringLiteral("&Selecionar"));
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));

    auto *filtros = new TGroupBox(this, QStringLiteral("Filtros"));
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    filtros->SetBounds(4, 72, 1090, 250);
    auto *dataNotas = new TGroupBox(filtros, QStringLiteral("Data das Notas"));
    dataNotas->SetBounds(8, 16, 460, 50);
    CBTipoData = new TComboBox(dataNotas);
    CBTipoData->SetName(QStringLiteral("CBTipoData"));
    CBTipoData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída")});
    CBTipoData->SetItemIndex(0);
    CBTipoData->SetBounds(8, 20, 110, 22);
    DtIni = new TDateTimePicker(dataNotas);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->SetBounds(124, 20, 100, 22);
    DtFim = new TDateTimePicker(dataNotas);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->SetBounds(230, 20, 100, 22);
    CheckQualquerData = new TCheckBox(dataNotas, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(336, 20, 118, 22);
    auto *dataCar = new TGroupBox(filtros, QStringLiteral("Data do Carregamento"));
    dataCar->SetBounds(474, 16, 250, 50);
    DtCarregamento = new TDateTimePicker(dataCar);
    DtCarregamento->SetName(QStringLiteral("DtCarregamento"));
    DtCarregamento->SetBounds(8, 20, 100, 22);
    CheckQualquerDataCar = new TCheckBox(dataCar, QStringLiteral("Qualquer Data"));
    CheckQualquerDataCar->SetName(QStringLiteral("CheckQualquerDataCar"));
    CheckQualquerDataCar->SetBounds(116, 20, 126, 22);
    // Only the loading-date filter starts switched off; the invoice date range starts active and
    // FormShow sets it to the server's date.
    CheckQualquerDataCar->SetChecked(true);

    auto rotulo = [](QWidget *pai, const QString &texto, int x, int y) {
        auto *l = new TLabel(pai, texto);
        l->SetBounds(x, y, 100, 16);
    };
    rotulo(filtros, QStringLiteral("Nota"), 734, 20);
    EditNota = new TEdit(filtros);
    EditNota->SetName(QStringLiteral("EditNota"));
    EditNota->SetBounds(734, 38, 80, 22);
    rotulo(filtros, QStringLiteral("Pedido"), 820, 20);
    EditPedido = new TEdit(filtros);
    EditPedido->SetName(QStringLiteral("EditPedido"));
    EditPedido->SetBounds(820, 38, 80, 22);
    // Typing is held to digits and backspace (character 8); any other key is swallowed by
    // replacing it with the null character.
    for (TEdit *e : {EditNota, EditPedido})
        e->OnKeyPress = [](TObject *, QChar &k) {
            if (!k.isDigit() && k != QChar(8))
                k = QChar();
        };

    // CampoCodigo hands back each field's search button through botao, and each lookup takes that
    // button before the next CampoCodigo call overwrites it.
    TBitBtn *botao = nullptr;
    kv::CampoCodigo(filtros, "Car", QStringLiteral("Carregamento"), 8, 76, EditCar, botao, EditCarDes);
    lookup(EditCar, EditCarDes, botao, kCarregamento);
    CheckSemCarregamento = new TCheckBox(filtros, QStringLiteral("Sem Carregamento"));
    CheckSemCarregamento->SetName(QStringLiteral("CheckSemCarregamento"));
    CheckSemCarregamento->SetBounds(400, 76, 140, 22);
    // Marking "Sem Carregamento" disables and empties the loading code, and Filtro then leaves
    // carregamento unset.
    CheckSemCarregamento->OnClick = [this](TObject *) {
        EditCar->SetEnabled(!CheckSemCarregamento->Checked());
        if (CheckSemCarregamento->Checked()) {
            EditCar->Clear();
            EditCarDes->Clear();
        }
    };
    kv::CampoCodigo(filtros, "RCA", QStringLiteral("R.C.A."), 8, 104, EditRCA, botao, EditRCADes);
    lookup(EditRCA, EditRCADes, botao,
           {"select parfan from rca join par on rcaparcod = parcod where parcod = :0",
            "select parcod, parfan from rca join par on rcaparcod = parcod where parfan like :0 order by parfan"});
    kv::CampoCodigo(filtros, "Cli", QStringLiteral("Cliente"), 8, 132, EditCli, botao, EditCliDes);
    lookup(EditCli, EditCliDes, botao,
           {"select pardes from cli join par on cliparcod = parcod where parcod = :0",
            "select parcod, pardes from cli join par on cliparcod = parcod where pardes like :0 order by pardes"});
    kv::CampoCodigo(filtros, "Opnf", QStringLiteral("Operação de NF"), 8, 160, EditOpnf, botao, EditOpnfDes);
    // The list shows only operations that are linked to the session's company through eol, are not
    // inactive and have nature 'S'. The company code is written into the text once, when the
    // screen is built.
    lookup(EditOpnf, EditOpnfDes, botao,
           QStringLiteral("select cast(opnfdes || ' - ' || opnfsta as varchar(254)) from opnf where opnfcod = :0"),
           QStringLiteral("select opnfcod, cast(opnfdes || ' - ' || opnfsta as varchar(254)) as \"Descrição\" from "
                          "opnf join eol on eolopnfcod = opnfcod and eolempparcod = ")
               + QString::number(CodigoEmpresa)
               + QStringLiteral(" where coalesce(opnfsit, 'A') <> 'I' and opnfnat = 'S' and opnfdes like :0 order by "
                                "opnfdes"));
    kv::CampoCodigo(filtros, "Vei", QStringLiteral("Veículo"), 440, 104, EditVei, botao, EditVeiDes);
    // The capacity and volume fields are created read-only. They must exist before the vehicle
    // lookup below, which takes them as its second and third targets.
    for (auto [edit, nome, texto, x] : {std::tuple{&EditVeiCapacidade, "EditVeiCapacidade", "Capacidade", 830},
                                        std::tuple{&EditVeiVolume, "EditVeiVolume", "Volume Total", 960}}) {
        rotulo(filtros, QString::fromUtf8(texto), x, 88);
        *edit = new TEdit(filtros);
        (*edit)->SetName(QString::fromLatin1(nome));
        (*edit)->SetReadOnly(true);
        (*edit)->SetBounds(x, 104, 120, 22);
    }
    new TCriadorLookup(EditVei, {EditVeiDes, EditVeiCapacidade, EditVeiVolume}, botao,
                       kv::ProvedorFixo(QString::fromUtf8(kVeiculo.porCodigo), QString::fromUtf8(kVeiculo.busca)));
    kv::CampoCodigo(filtros, "Transp", QStringLiteral("Transportadora"), 440, 132, EditTransp, botao, EditTranspDes);
    lookup(EditTransp, EditTranspDes, botao, kTransportadora);
    kv::CampoCodigo(filtros, "Mot", QStringLiteral("Motorista"), 440, 160, EditMot, botao, EditMotDes);
    lookup(EditMot, EditMotDes, botao, kMotorista);

    RGNatureza = new TRadioGroup(filtros, QStringLiteral("Natureza"));
    RGNatureza->SetName(QStringLiteral("RGNatureza"));
    RGNatureza->SetItems({QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Todas")});
    RGNatureza->SetItemIndex(1);
    RGNatureza->SetColumns(3);
    RGNatureza->SetBounds(8, 190, 300, 50);
    auto *ordem = new TGroupBox(filtros, QStringLiteral("Ordenação"));
    ordem->SetBounds(320, 190, 330, 50);
    CBOrdem = new TComboBox(ordem);
    CBOrdem->SetName(QStringLiteral("CBOrdem"));
    CBOrdem->SetItems({QStringLiteral("Carregamento"), QStringLiteral("Parceiro"), QStringLiteral("Número"),
                       QStringLiteral("Série")});
    CBOrdem->SetItemIndex(0);
    CBOrdem->SetBounds(8, 20, 150, 22);
    CheckDecrescente = new TCheckBox(ordem, QStringLiteral("Decrescente"));
    CheckDecrescente->SetName(QStringLiteral("CheckDecrescente"));
    CheckDecrescente->SetBounds(170, 20, 120, 22);

    // Cached updates let the check-column marks be edited in the dataset without posting them to
    // the database.
    kv::PreparaLista(QNotas, DsNotas, "QNotas");
    QNotas.SetCachedUpdates(true);
    DBGridNotas = kv::GradeLista(this, "DBGridNotas", DsNotas, alNone, 0);
    DBGridNotas->SetBounds(4, 326, 1090, 230);
    // The mark column must stay first: GradeTitleClick and tbSelecionarClick find it as column 0,
    // and a row counts as marked when this field holds "X".
    kv::AdicionaColunas(DBGridNotas, {{"check", "", 19},
                                      {"nfnum", "Número", 70},
                                      {"nfserie", "Série", 40},
                                      {"nfcarcod", "Carregamento", 80},
                                      {"nfparcod", "Cliente", 60},
                                      {"pardes", "Razão", 200},
                                      {"parfan", "Fantasia", 140},
                                      {"end", "Endereço", 200},
                                      {"nfdtemi", "Dt. Emissão", 90},
                                      {"opnfcod", "Operação", 60},
                                      {"opnftopnfcod", "Tipo", 40},
                                      {"nfvl", "Valor", 80},
                                      {"nfpvcod", "Pedido", 60},
                                      {"mundes", "Município", 140},
                                      {"munufsigla", "UF", 30}});
    DBGridNotas->OnDblClick = [this](TObject *) { AlternaNota(); };
    // Space toggles the current row and is consumed, so the grid does not act on it as well.
    DBGridNotas->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ')) {
            AlternaNota();
            k = QChar();
        }
    };
    DBGridNotas->OnTitleClick = [this](TColumn *c) { GradeTitleClick(c); };
    // The four total labels sit in one row under the grid; mostraTotais sets their text.
    auto total = [this](const char *nome, int x) {
        auto *l = new TLabel(this);
        l->SetName(QString::fromLatin1(nome));
        l->SetBounds(x, 560, 200, 16);
        return l;
    };
    LabelQtde = total("LabelQtde", 8);
    LabelValor = total("LabelValor", 220);
    LabelPeso = total("LabelPeso", 440);
    LabelVolume = total("LabelVolume", 660);

    auto *aplicar = new TGroupBox(this, QStringLiteral("Aplicar"));
    aplicar->SetName(QStringLiteral("GroupBoxAplicar"));
    aplicar->SetBounds(4, 580, 1090, 130);
    kv::CampoCodigo(aplicar, "ATransp", QStringLiteral("Transportadora"), 8, 20, EditATransp, botao, EditATranspDes);
    // The apply lookups are kept in the order carrier, driver, vehicle, loading. bbAplicarClick
    // reads their by-code SQL by the indexes 0 to 3, so this order must not change.
    m_lookupsAplicar << lookup(EditATransp, EditATranspDes, botao, kTransportadora);
    kv::CampoCodigo(aplicar, "AMot", QStringLiteral("Motorista"), 8, 48, EditAMot, botao, EditAMotDes);
    m_lookupsAplicar << lookup(EditAMot, EditAMotDes, botao, kMotorista);
    kv::CampoCodigo(aplicar, "AVei", QStringLiteral("Veículo"), 8, 76, EditAVei, botao, EditAVeiDes);
    m_lookupsAplicar << lookup(EditAVei, EditAVeiDes, botao, kVeiculo);
    kv::CampoCodigo(aplicar, "ACar", QStringLiteral("Código"), 440, 20, EditACar, botao, EditACarDes);
    // A loading of the company, not excluded: the invoices and orders it
    // receives point at it with the company.
    const QString empresa = QString::number(CodigoEmpresa);
    m_lookupsAplicar << lookup(EditACar, EditACarDes, botao,
                               QStringLiteral("select carnum from car where carcod = :0 and carempparcod = ") + empresa
                                   + QStringLiteral(" and carsta <> 'EX'"),
                               QStringLiteral("select carcod, carnum, carsta from car where cast(carcod as "
                                              "varchar(254)) like :0 and carempparcod = ")
                                   + empresa + QStringLiteral(" and carsta <> 'EX' order by carcod desc"));
    CheckASemCarregamento = new TCheckBox(aplicar, QStringLiteral("Sem Carregamento"));
    CheckASemCarregamento->SetName(QStringLiteral("CheckASemCarregamento"));
    CheckASemCarregamento->SetBounds(440, 52, 150, 22);
    CheckANovoCarregamento = new TCheckBox(aplicar, QStringLiteral("Criar Novo Carregamento"));
    CheckANovoCarregamento->SetName(QStringLiteral("CheckANovoCarregamento"));
    CheckANovoCarregamento->SetBounds(600, 52, 180, 22);
    // Both boxes go through caixasAplicar, which keeps them exclusive and decides which fields may
    // be typed in.
    CheckASemCarregamento->OnClick = [this](TObject *) { caixasAplicar(CheckASemCarregamento); };
    CheckANovoCarregamento->OnClick = [this](TObject *) { caixasAplicar(CheckANovoCarregamento); };
    bbAplicar = new TButton(aplicar, QStringLiteral("&Aplicar"));
    bbAplicar->SetName(QStringLiteral("bbAplicar"));
    bbAplicar->SetBounds(960, 90, 110, 28);

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbAplicar->OnClick = [this](TObject *s) { bbAplicarClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Shows zero totals before any query is open.
    mostraTotais();
}

TFormAdmCarreg::~TFormAdmCarreg()
{
    if (FormAdmCarreg == this)
        FormAdmCarreg = nullptr;
}

void TFormAdmCarreg::FormShow(TObject *Sender)
{
    // The base handler runs first; then the three date pickers get the server's date, not the
    // workstation's.
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DtIni, DtFim, DtCarregamento})
        d->SetDate(hoje);
}

// EditACar is usable only when neither box is marked, and the carrier, driver and vehicle fields
// only when Sem Carregamento is not. For example, marking Criar Novo Carregamento unmarks the
// other box, empties all eight fields, locks the loading code and leaves the other three open.
// Unmarking a box re-enables fields without clearing them.
void TFormAdmCarreg::caixasAplicar(TCheckBox *marcada)
{
    // The two boxes exclude each other; either clears the four fields.
    if (marcada->Checked()) {
        (marcada == CheckASemCarregamento ? CheckANovoCarregamento : CheckASemCarregamento)->SetChecked(false);
        for (TEdit *e : {EditATransp, EditAMot, EditAVei, EditACar, EditATranspDes, EditAMotDes, EditAVeiDes, EditACarDes})
            e->Clear();
    }
    const bool sem = CheckASemCarregamento->Checked();
    EditACar->SetEnabled(!sem && !CheckANovoCarregamento->Checked());
    for (TEdit *e : {EditATransp, EditAMot, EditAVei})
        e->SetEnabled(!sem);
}

// Each optional stays empty when its filter is off: the dates when Qualquer Data is marked, the
// loading date when its box is marked, and a code when its field is blank. The first code that is
// not a valid number throws from codigoDigitado, so nothing after it is read.
kv::FiltroAdministracao TFormAdmCarreg::Filtro() const
{
    kv::FiltroAdministracao f;
    f.tipoData = CBTipoData->ItemIndex();
    if (!CheckQualquerData->Checked()) {
        f.de = DtIni->Date();
        f.ate = DtFim->Date();
    }
    if (!CheckQualquerDataCar->Checked())
        f.dataCarregamento = DtCarregamento->Date();
    f.nota = codigoDigitado(EditNota, QStringLiteral("Nota"));
    f.pedido = codigoDigitado(EditPedido, QStringLiteral("Pedido"));
    f.semCarregamento = CheckSemCarregamento->Checked();
    if (!f.semCarregamento)
        f.carregamento = codigoDigitado(EditCar, QStringLiteral("Carregamento"));
    f.rca = codigoDigitado(EditRCA, QStringLiteral("R.C.A."));
    f.cliente = codigoDigitado(EditCli, QStringLiteral("Cliente"));
    f.operacao = codigoDigitado(EditOpnf, QStringLiteral("Operação de NF"));
    f.veiculo = codigoDigitado(EditVei, QStringLiteral("Veículo"));
    f.transportadora = codigoDigitado(EditTransp, QStringLiteral("Transportadora"));
    f.motorista = codigoDigitado(EditMot, QStringLiteral("Motorista"));
    // Natureza and ordem are passed as item indexes: natureza 0 is Entrada, 1 is Saída (the
    // default) and 2 is Todas; ordem runs from 0 (Carregamento) to 3 (Série).
    f.natureza = RGNatureza->ItemIndex();
    f.ordem = CBOrdem->ItemIndex();
    f.decrescente = CheckDecrescente->Checked();
    return f;
}

void TFormAdmCarreg::tbSelecionarClick(TObject *)
{
    // Filtro and the SQL build run inside the try, so a refused code or any other error caught as
    // kv::BaseException is shown as a message; the totals are recomputed either way.
    try {
        QVariantList valores;
        // SqlAdministracaoNotas returns the SQL text and fills valores with the parameter values
        // that AbreComValores binds.
        const QString sql = kv::SqlAdministracaoNotas(Filtro(), valores);
        kv::AbreComValores(QNotas, sql, valores);
        kv::FormataValores(QNotas);
        // The mark column's title is blanked for every new result; GradeTitleClick passes that
        // column to kv::MarcaTodas.
        DBGridNotas->Columns(0)->Title()->SetCaption(QString());
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    mostraTotais();
}

void TFormAdmCarreg::mostraTotais()
{
    int qtde = 0;
    kv::Decimal valor, peso, volume;
    if (QNotas.Active() && !QNotas.IsEmpty()) {
        // The walk moves the cursor, so the current row is bookmarked first and restored
        // afterwards if it still exists. Controls stay disabled meanwhile, so the grid does not
        // repaint on each row.
        const TBookmark onde = QNotas.GetBookmark();
        QNotas.DisableControls();
        for (QNotas.First(); !QNotas.Eof(); QNotas.Next())
            if (QNotas.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X")) {
                ++qtde;
                valor += QNotas.FieldByName(QStringLiteral("nfvl"))->AsDecimal();
                peso += QNotas.FieldByName(QStringLiteral("nfpesobruto"))->AsDecimal();
                volume += QNotas.FieldByName(QStringLiteral("nfvol"))->AsDecimal();
            }
        if (QNotas.BookmarkValid(onde))
            QNotas.GotoBookmark(onde);
        QNotas.EnableControls();
    }
    // A zero count is written as "0" directly rather than through the pattern.
    LabelQtde->SetCaption(QStringLiteral("Qtde Notas : ") + (qtde ? kv::Decimal(qtde).format(u"##,#00") : QStringLiteral("0")));
    LabelValor->SetCaption(QStringLiteral("Valor : ") + valor.format(u"#,##0.00"));
    LabelPeso->SetCaption(QStringLiteral("Peso : ") + peso.format(u"#,##0.00"));
    LabelVolume->SetCaption(QStringLiteral("Volume : ") + volume.format(u"#,##0.00"));
}

// Toggles the mark on the current row and refreshes the totals.
void TFormAdmCarreg::AlternaNota()
{
    kv::AlternaMarca(&QNotas);
    mostraTotais();
}

// The mark column's title marks or unmarks every row. Any other title whose field is in the result
// starts a search in that column, labelled by its caption.
void TFormAdmCarreg::GradeTitleClick(TColumn *coluna)
{
    if (coluna == DBGridNotas->Columns(0)) {
        kv::MarcaTodas(&QNotas, coluna);
        mostraTotais();
    } else if (QNotas.Active() && QNotas.FindField(coluna->FieldName())) {
        kv::BuscaDocumentoNaColuna(&QNotas, coluna->FieldName(), coluna->Title()->Caption());
    }
}

void TFormAdmCarreg::bbAplicarClick(TObject *)
{
    // Nothing is done unless the user confirms.
    if (Mensagem(QStringLiteral("Deseja realmente aplicar as alterações?"), 16) != mrYes)
        return;
    QString texto;
    try {
        QList<kv::NotaAdministrada> notas;
        // Each marked row gives its invoice code, company and order code. An inactive query gives
        // an empty list, which leads to the error below.
        if (QNotas.Active())
            for (QNotas.First(); !QNotas.Eof(); QNotas.Next())
                if (QNotas.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
                    notas.append({QNotas.FieldByName(QStringLiteral("nfcod"))->AsInteger(),
                                  QNotas.FieldByName(QStringLiteral("nfempparcod"))->AsInteger(),
                                  QNotas.FieldByName(QStringLiteral("nfpvcod"))->AsInteger()});
        if (notas.isEmpty())
            throw Exception(QStringLiteral("Marque as Notas para alteração."));
        kv::AplicacaoNotas a;
        a.semCarregamento = CheckASemCarregamento->Checked();
        a.novoCarregamento = CheckANovoCarregamento->Checked();
        // Every code typed is checked against its register before anything
        // is written.
        const std::tuple<TEdit *, const char *, std::optional<int> *, int> campos[] = {
            {EditATransp, "Transportadora", &a.transportadora, 0},
            {EditAMot, "Motorista", &a.motorista, 1},
            {EditAVei, "Veículo", &a.veiculo, 2},
            {EditACar, "Carregamento", &a.carregamento, 3}};
        for (const auto &[edit, nome, destino, i] : campos) {
            // Disabled fields are skipped, so their slots stay empty. With Sem Carregamento
            // marked, all four fields are disabled and only the boxes count.
            if (!edit->Enabled())
                continue;
            *destino = codigoDigitado(edit, QString::fromUtf8(nome));
            // A typed code must be found by the same by-code query its lookup uses. For example,
            // vehicle 99 with no vei row stops the apply with "Veículo não cadastrado(a): 99."
            if (*destino && !ExisteRegistro(m_lookupsAplicar[i]->SQLPorCodigo(), **destino))
                throw Exception(QString::fromUtf8(nome) + QStringLiteral(" não cadastrado(a): ")
                                + QString::number(**destino) + QLatin1Char('.'));
        }
        // The apply writes only over the loading as read here.
        if (a.carregamento)
            a.statusCarregamento = RetornaValor(QStringLiteral("select carsta from car where carcod = :0 and "
                                                               "carempparcod = :1"),
                                                QVariantList{*a.carregamento, CodigoEmpresa})
                                       .toString();
        // Returns the new loading's code when a loading was created; any result of zero or less
        // means no new loading.
        const int novo = kv::AplicaAdministracaoNotas(a, notas, CodigoEmpresa, RelogioEstacao());
        if (novo > 0) {
            EditACar->SetText(QString::number(novo));
            texto = QStringLiteral("As notas selecionadas foram associadas ao novo carregamento: ") + QString::number(novo);
        }
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    // The success message is shown after the try, and only when no error was raised.
    if (!texto.isEmpty())
        Mensagem(texto, 8);
    // Whether the apply succeeded or failed, the apply area is emptied, both boxes are unmarked
    // and QNotas is closed, so the invoices must be selected again before another apply.
    for (TEdit *e : {EditATransp, EditAMot, EditAVei, EditACar, EditATranspDes, EditAMotDes, EditAVeiDes, EditACarDes})
        e->Clear();
    CheckASemCarregamento->SetChecked(false);
    CheckANovoCarregamento->SetChecked(false);
    QNotas.Close();
    mostraTotais();
}
