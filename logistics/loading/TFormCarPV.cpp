/*
 * Builds a loading from marked orders. A new loading row in the data module's QCar is entered, and
 * the company's orders in status 'AA' with no loading are listed in two grids: unblocked orders,
 * which can be marked, and blocked ones, which are only shown. Each mark feeds the module's
 * totals. Saving checks the focused driver or checker code, collects the marked order keys and
 * writes the loading, its number and its orders in one transaction, restoring the screen if the
 * save fails. Browsing to an existing loading fills the three lookup descriptions and lists the
 * orders tied to it.
 */
#include "logistics/loading/TFormCarPV.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "logistics/loading/Carregamento.h"
#include "logistics/loading/ModeloMotorista.h"
#include "logistics/loading/PosMontagem.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TDMCarregamento.h"
#include "logistics/loading/TServicoCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"
#include "shell/ModeloConfig.h"


TFormCarPV *FormCarPV = nullptr;

namespace {

// The orders of the company, free or of one loading, blocked or not.
QString sqlPedidos(int carregamento, bool bloqueados)
{
    return QStringLiteral(
               "select cast('' as char(1)) as check, pvempparcod, cast(pvopnfcod||'-'||opnftopnfcod as varchar) as "
               "pvopnfcod, pvcod, pvcadhorario, pvaltusuparcod, pvalthorario, pvsta, c.parcod as clicod, c.parfan as "
               "clides, r.parcod as vencod, r.parfan as vendes, pvvltotal, sum(coalesce(uvepesobruto,0)*coalesce("
               "pviqtdeatecar,0)) as peso, sum(coalesce(uvevolume,0)*coalesce(pviqtdeatecar,0)) as volume, case when "
               "opnftopnfcod = 'VE' then 1 else 0 end as entrega, plpgdes, pvcbopcod, cbpropdes, pvcarcod, pvbloq "
               "from pv join opnf on opnfcod = pvopnfcod join pvi on pvipvcod = pvcod and pvipvempparcod = "
               "pvempparcod join uve on uveprocod = pviprocod and uvecod = pviuvecod join par c on c.parcod = "
               "pvcliparcod join par r on r.parcod = pvrcaparcod left join plpg on plpgcod = pvplpgcod left join op on "
               "opcod = pvcbopcod and opempparcod = pvempparcod left join cbprop on cbpropcod = opcbpropcod where "
               "pvempparcod = :0 ")
           + (carregamento > 0 ? QStringLiteral("and pvcarcod = :1 ")
                               : QStringLiteral("and pvcarcod is null and pvsta = 'AA' "))
           + (bloqueados ? QStringLiteral("and pvbloq = 'S' ") : QStringLiteral("and pvbloq = 'N' "))
           + QStringLiteral("group by pvempparcod, pvopnfcod, opnftopnfcod, pvcod, pvcadhorario, pvaltusuparcod, "
                            "pvalthorario, pvsta, c.parcod, c.parfan, r.parcod, r.parfan, pvvltotal, plpgdes, "
                            "pvcbopcod, cbpropdes, pvcarcod, pvbloq order by pvcod desc");
}

// Labels have a fixed 120 × 16 size; callers place them 18 pixels above their field.
TLabel *rotulo(QWidget *pai, const QString &texto, int x, int y)
{
    auto *l = new TLabel(pai, texto);
    l->SetBounds(x, y, 120, 16);
    return l;
}

} // namespace

// The toolbar, the grids and their handlers are built first, then the data module and the fields
// bound to it. The CRUD state hooks wait for FormCreate, once the base class has run its own
// creation.
TFormCarPV::TFormCarPV(QWidget *parent) : TFormCRUDDataSet(parent)
{
    SetName(QStringLiteral("FormCarPV"));
    SetCaption(QStringLiteral("Carregamento por Pedido"));
    resize(1000, 640);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbGravar, "tbGravar"}, {&tbExcluir, "tbExcluir"},
                                {&tbBuscar, "tbBuscar"}, {&tbImprimir, "tbImprimir"}, {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               56, 36);
    tbImprimir->SetCaption(QStringLiteral("Impr.Mapa"));
    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("CARREGAMENTO POR PEDIDO [v18.09.26.1]"));
    PanelCodigo = new TPanel(this, QStringLiteral(" Código => 0"));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(800, 72, 190, 22);

    // Both order lists use cached updates, so marking an order posts only into the query's cached
    // rows. The save works from the order keys that tbGravarClick collects from those rows.
    for (auto [q, ds, nome] : {std::tuple{&QPedidos, &DsPedidos, "QPedidos"}, {&QBloqueados, &DsBloqueados, "QBloqueados"}}) {
        kv::PreparaLista(*q, *ds, nome);
        q->SetCachedUpdates(true);
    }
    DBGridPedidos = kv::GradeLista(this, "DBGridPedidos", DsPedidos, alNone, 0);
    DBGridPedidos->SetBounds(4, 220, 990, 250);
    kv::AdicionaColunas(DBGridPedidos, {{"check", " ", 19},
                                        {"pvempparcod", "Empresa", 50},
                                        {"pvopnfcod", "Opnf", 60},
                                        {"pvcod", "Pedido", 60},
                                        {"pvcadhorario", "Dt.Lan", 110},
                                        {"pvsta", "Sta", 30},
                                        {"clicod", "Cód.Cli", 60},
                                        {"clides", "Cliente", 180},
                                        {"vencod", "Cód.Ven", 60},
                                        {"vendes", "Vendedor", 120},
                                        {"plpgdes", "Pl.Pg", 100},
                                        {"pvcbopcod", "OP", 50},
                                        {"cbpropdes", "Proposta", 100}});
    DBGridBloqueados = kv::GradeLista(this, "DBGridBloqueados", DsBloqueados, alNone, 0);
    DBGridBloqueados->SetBounds(4, 480, 990, 150);
    DBGridBloqueados->setSelectionBehavior(QAbstractItemView::SelectRows);
    kv::AdicionaColunas(DBGridBloqueados, {{"pvcod", "Código", 60},
                                           {"pvcadhorario", "Dt.Lan", 110},
                                           {"clicod", "Cód.Cli", 60},
                                           {"clides", "Cliente", 180},
                                           {"pvvltotal", "Vl.Total", 80},
                                           {"plpgdes", "Pl.Pg", 100},
                                           {"pvcbopcod", "OP", 50},
                                           {"cbpropdes", "Proposta", 100},
                                           {"vencod", "Cód.Ven", 60},
                                           {"vendes", "Vendedor", 120}});
    // Double-click and the space bar both toggle the current order. Clearing the key stops the
    // grid from also handling the space.
    DBGridPedidos->OnDblClick = [this](TObject *) { AlternaPedido(); };
    DBGridPedidos->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ')) {
            AlternaPedido();
            k = QChar();
        }
    };
    // A click on the check column's title marks or unmarks every listed order at once.
    DBGridPedidos->OnTitleClick = [this](TColumn *c) { GradeTitleClick(c); };

    // The module exists before the form's creation handler asks for its
    // data source, so that the fields are laid out with the form.
    m_dm = new TDMCarregamento(this);
    // montaCampos binds its editors to the module's DsCar, so it must run after the module is
    // created.
    montaCampos();
    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

// Clears the global pointer only when it still refers to this form, so a pointer to another
// instance is kept.
TFormCarPV::~TFormCarPV()
{
    if (FormCarPV == this)
        FormCarPV = nullptr;
}

TDataSource *TFormCarPV::CriarDataSource()
{
    return &m_dm->DsCar;
}

// The base creation runs first, then the state and record hooks are set. mudouEstado is called
// once by hand so the lookup buttons match the state the form starts in.
void TFormCarPV::FormCreate(TObject *Sender)
{
    TFormCRUDDataSet::FormCreate(Sender);
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { mudouEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *car) { mudouRegistro(car); };
    mudouEstado(estadoAtual);
}

// Each table row gives an editor on DsCar with its label 18 pixels above; only carobs is writable.
// The code lambda then builds a 60-wide editor, a "..." button at x+62 and a read-only description
// at x+88, with names taken from the editor's name: "DBEditVei".mid(6) is "Vei", which gives bbVei
// and EditVeiDes.
void TFormCarPV::montaCampos()
{
    TDataSource *fonte = &m_dm->DsCar;
    struct Campo {
        const char *nome, *coluna, *rotulo;
        int x, y, largura;
        bool editavel;
    };
    static const Campo campos[] = {{"DBEditNumero", "carnum", "Número", 4, 72, 80, false},
                                   {"DBEditSta", "carsta", "Sta", 90, 72, 40, false},
                                   {"DBEditData", "carcadhorario", "Data", 136, 72, 130, false},
                                   {"DBEditObs", "carobs", "Obs", 272, 72, 400, true},
                                   {"DBEditQtde", "Qtde", "Qt.Pedidos", 4, 168, 80, false},
                                   {"DBEditValor", "Valor", "Valor", 90, 168, 100, false},
                                   {"DBEditPeso", "Peso", "Peso", 196, 168, 100, false},
                                   {"DBEditVolume", "Volume", "Volume", 302, 168, 80, false},
                                   {"DBEditEntregas", "Entregas", "Qt.Entregas", 388, 168, 80, false}};
    for (const Campo &c : campos) {
        rotulo(this, QString::fromUtf8(c.rotulo), c.x, c.y - 18);
        auto *e = new TDBEdit(this);
        e->SetName(QString::fromLatin1(c.nome));
        e->SetBounds(c.x, c.y, c.largura, 22);
        e->SetDataSource(fonte);
        e->SetDataField(QString::fromLatin1(c.coluna));
        e->SetReadOnly(!c.editavel);
    }
    auto codigo = [&](const char *nome, const char *coluna, const char *texto, int x, TDBEdit *&edit, TButton *&botao,
                      TEdit *&descricao) {
        rotulo(this, QString::fromUtf8(texto), x, 102);
        edit = new TDBEdit(this);
        edit->SetName(QString::fromLatin1(nome));
        edit->SetBounds(x, 120, 60, 22);
        edit->SetDataSource(fonte);
        edit->SetDataField(QString::fromLatin1(coluna));
        botao = new TButton(this, QStringLiteral("..."));
        botao->SetName(QStringLiteral("bb") + QString::fromLatin1(nome).mid(6));
        botao->SetBounds(x + 62, 120, 24, 22);
        descricao = new TEdit(this);
        descricao->SetName(QStringLiteral("Edit") + QString::fromLatin1(nome).mid(6) + QStringLiteral("Des"));
        descricao->SetReadOnly(true);
        descricao->SetBounds(x + 88, 120, 220, 22);
    };
    codigo("DBEditVei", "carveicod", "Veículo", 4, DBEditVei, bbVei, EditVeiDes);
    codigo("DBEditMot", "carmotparcod", "Motorista", 330, DBEditMot, bbMot, EditMotDes);
    codigo("DBEditConf", "carconferenteparcod", "Conferente", 656, DBEditConf, bbConf, EditConfDes);
    // Each lookup gets two queries: the first selects by code and the second searches a name
    // pattern. The driver and checker queries keep only partners whose parsit is 'A'.
    LookupVei = new TCriadorLookup(
        DBEditVei, {EditVeiDes}, bbVei,
        kv::ProvedorFixo(QStringLiteral("select veides as Descricao,veiplaca as Placa,vei_capacidade as Capacidade "
                                        "from vei where veicod = :0"),
                         QStringLiteral("select veicod,veides as Descricao,veiplaca as Placa,vei_capacidade as "
                                        "Capacidade from vei where veides like :0 order by veides")));
    LookupMot = new TCriadorLookup(
        DBEditMot, {EditMotDes}, bbMot,
        kv::ProvedorFixo(QStringLiteral("select parfan from mot join par on motparcod=parcod where parsit='A' and "
                                        "parcod = :0"),
                         QStringLiteral("select parcod,parfan from mot join par on motparcod=parcod where parsit='A' "
                                        "and parfan like :0 order by parfan")));
    LookupConf = new TCriadorLookup(
        DBEditConf, {EditConfDes}, bbConf,
        kv::ProvedorFixo(QStringLiteral("select parfan from conferente join par on conferenteparcod = parcod where "
                                        "parsit='A' and parcod = :0"),
                         QStringLiteral("select parcod as Codigo,parfan as Fantasia from conferente join par on "
                                        "conferenteparcod = parcod where parsit='A' and parfan like :0 order by "
                                        "parfan")));
    // This handler is set after LookupMot is built, so the driver button runs bbMotClick, which
    // calls the lookup itself before checking pending settlements.
    bbMot->OnClick = [this](TObject *s) { bbMotClick(s); };
}

// The lookup buttons, the marking paths and the save all ask this. It is false while the data
// module does not exist.
bool TFormCarPV::entrando() const
{
    // Also after a save that failed: the row is back in edit, still new.
    return m_dm && kv::EditandoCarregamento(m_dm->QCar) && kv::CarregamentoNovo(m_dm->QCar);
}

void TFormCarPV::mudouEstado(TEstadoTela)
{
    // The lookups only while a new loading is being entered.
    for (TButton *b : {bbVei, bbMot, bbConf})
        if (b)
            b->SetEnabled(entrando());
}

// Only a browsed loading with a positive code is shown. A row in insert therefore leaves the
// free-order lists that tbNovoClick opened in place.
void TFormCarPV::mudouRegistro(TDataSet *car)
{
    const int carregamento = kv::CarregamentoMostrado(*car);
    if (car->State() != dsBrowse || carregamento <= 0)
        return;
    // One query brings all three descriptions. The left joins keep the row when a vehicle, driver
    // or checker is missing, and value() gives an empty text for a null or absent column.
    const QVariantList nomes =
        RetornaValor(QStringLiteral("select veides, m.parfan, c.parfan from car left join vei on veicod = carveicod "
                                    "left join par m on m.parcod = carmotparcod left join par c on c.parcod = "
                                    "carconferenteparcod where carcod = :0 and carempparcod = :1"),
                     QVariantList{carregamento, car->FieldByName(QStringLiteral("carempparcod"))->AsInteger()})
            .toList();
    EditVeiDes->SetText(nomes.value(0).toString());
    EditMotDes->SetText(nomes.value(1).toString());
    EditConfDes->SetText(nomes.value(2).toString());
    // The grids switch from free orders to the orders tied to this loading.
    ListaPedidos(carregamento);
}

// Reopens both grids with the same SQL, which differs only in the pvbloq filter. ListaPedidos(0),
// for example, shows unlinked 'AA' orders, unblocked ones in the upper grid and blocked ones in
// the lower grid.
void TFormCarPV::ListaPedidos(int carregamento)
{
    // The wait indicator is closed both on success and before an error is passed on, so a failed
    // opening never leaves it showing.
    Aguarde(2);
    try {
        for (auto [q, bloqueados] : {std::pair{&QPedidos, false}, {&QBloqueados, true}}) {
            q->Close();
            q->SQL.SetText(sqlPedidos(carregamento, bloqueados));
            q->Params[0].SetAsInteger(CodigoEmpresa);
            // Only the SQL for a loading contains :1, so the parameter is set only then.
            if (carregamento > 0)
                q->Params[1].SetAsInteger(carregamento);
            AbreTabela(q);
            kv::FormataValores(*q);
        }
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
}

// The new row must exist before carobs is written. The free orders are reopened so no marks carry
// over from an earlier list.
void TFormCarPV::tbNovoClick(TObject *)
{
    Controle()->Novo();
    ListaPedidos(0);
    m_dm->QCar.FieldByName(QStringLiteral("carobs"))->SetAsString(QStringLiteral("Carregamento por Pedido"));
}

// Returns early when the order already has the wanted mark, so one order is never added to or
// removed from the totals twice. Marking all after marking one adds that one only once. The same
// four values go to IncluirTotais on marking and to RemoverTotais on unmarking.
void TFormCarPV::marca(bool marcar)
{
    TField *check = QPedidos.FieldByName(QStringLiteral("check"));
    if ((check->AsString() == QLatin1String("X")) == marcar)
        return;
    QPedidos.Edit();
    check->SetAsString(marcar ? QStringLiteral("X") : QString());
    QPedidos.Post();
    auto valor = [this](const char *campo) { return QPedidos.FieldByName(QLatin1String(campo))->AsDecimal(); };
    if (marcar)
        m_dm->IncluirTotais(valor("pvvltotal"), valor("peso"), valor("volume"), valor("entrega"));
    else
        m_dm->RemoverTotais(valor("pvvltotal"), valor("peso"), valor("volume"), valor("entrega"));
}

void TFormCarPV::AlternaPedido()
{
    // Ignored on a closed or empty list and whenever no new loading is being entered, so the
    // orders of a saved loading cannot be marked.
    if (!QPedidos.Active() || QPedidos.IsEmpty() || !entrando())
        return;
    marca(QPedidos.FieldByName(QStringLiteral("check"))->AsString() != QLatin1String("X"));
}

// Only the check column reacts. Its title caption keeps the result of the last mass click: a blank
// caption means the next click marks all, and "X" means it unmarks all. Controls are disabled so
// the grid is not redrawn for each row, and the cursor ends on the first order.
void TFormCarPV::GradeTitleClick(TColumn *coluna)
{
    if (coluna != DBGridPedidos->Columns(0) || !QPedidos.Active() || !entrando())
        return;
    const bool marcar = coluna->Title()->Caption() != QLatin1String("X");
    coluna->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    QPedidos.DisableControls();
    for (QPedidos.First(); !QPedidos.Eof(); QPedidos.Next())
        marca(marcar);
    QPedidos.First();
    QPedidos.EnableControls();
}

void TFormCarPV::bbMotClick(TObject *Sender)
{
    // Stops when ExecutarLookup returns false, or when the call did not come from the driver
    // button.
    if (!LookupMot->ExecutarLookup(Sender) || Sender != bbMot)
        return;
    // Only when chosen with the button, and only for a driver blocked
    // automatically.
    const int dias = ModeloConfig::DiasBloqueioMotorista();
    // The driver is read back from carmotparcod after the lookup has run.
    const ModeloMotorista motorista(m_dm->QCar.FieldByName(QStringLiteral("carmotparcod"))->AsInteger());
    if (dias > 0 && motorista.PossuiPendenciaEfetivacao(dias) && motorista.BloqueioAutomatico()) {
        Mensagem(QStringLiteral("Este motorista possui pendências de acerto (efetivação) de ") + QString::number(dias)
                     + QStringLiteral(" dias."),
                 4);
        // Clearing both the code and its description leaves the loading without a driver, so
        // another one must be chosen.
        m_dm->QCar.FieldByName(QStringLiteral("carmotparcod"))->Clear();
        EditMotDes->Clear();
    }
}

void TFormCarPV::tbGravarClick(TObject *)
{
    // Saving applies only to a new loading; a browsed loading is left as it is.
    if (!entrando())
        return;
    // The field the user was in, before the question takes the focus.
    const TWinControl *foco = ActiveControl();
    if (Mensagem(QStringLiteral("Tem certeza que deseja montar o(s) pedido(s)?"), 16) != mrYes)
        return;
    TQuery &car = m_dm->QCar;
    // A save that does not go through leaves the loading and the marks as
    // the user left them.
    kv::TelaDigitada digitada(this, {&car, &QPedidos});
    try {
        // A code still being typed has not been checked by its field yet.
        for (auto [edit, lookup, nome] : {std::tuple{DBEditMot, LookupMot, "Motorista"},
                                          std::tuple{DBEditConf, LookupConf, "Conferente"}}) {
            const QString codigo = edit->Text().trimmed();
            // Only the editor that had the focus is tested, and only when it holds a code. For
            // example, typing 57 into the driver field and pressing save tests 57 against the
            // lookup's by-code query.
            if (foco == edit && !codigo.isEmpty()
                && !ExisteRegistro(lookup->SQLPorCodigo(), codigo))
                throw Exception(QString::fromUtf8(nome) + QStringLiteral(" não cadastrado(a): ") + codigo
                                + QLatin1Char('.'));
        }
        // The two lists are paired by position, so they must come from the marked rows in the same
        // order. The i-th code and the i-th company form the key of one order.
        const QList<int> codigos = kv::CodigosMarcados(&QPedidos, QStringLiteral("pvcod"));
        const QList<int> empresas = kv::CodigosMarcados(&QPedidos, QStringLiteral("pvempparcod"));
        if (codigos.isEmpty())
            throw Exception(QStringLiteral("Selecione pelo menos um pedido."));
        QList<kv::ChavePedido> pedidos;
        for (int i = 0; i < codigos.size(); ++i)
            pedidos.append({codigos[i], empresas[i]});
        // The loading is stamped with the current company, status 'MT', its action text and cartf
        // 'F' before it is written.
        car.FieldByName(QStringLiteral("carempparcod"))->SetAsInteger(CodigoEmpresa);
        car.FieldByName(QStringLiteral("carsta"))->SetAsString(QStringLiteral("MT"));
        car.FieldByName(QStringLiteral("caracao"))->SetAsString(QStringLiteral("CARREGAMENTO VIA PEDIDO BALCAO"));
        car.FieldByName(QStringLiteral("cartf"))->SetAsString(QStringLiteral("F"));
        // Numbering and tying the orders run in the same transaction as the loading, with the new
        // loading's code and company, so a failure in either fails the whole save.
        kv::GravaCarregamentoEmTransacao(car, this, [&](int carregamento, int empresa, bool) {
            kv::NumeraCarregamento(carregamento, empresa);
            kv::VinculaPedidosLivres(carregamento, CodigoUsuario,
                                     car.FieldByName(QStringLiteral("carcadhorario"))->AsDateTime(), pedidos);
        });
        // Marks the screen as saved so the saved state is not restored.
        digitada.Gravada();
        Mensagem(QStringLiteral("Número de pedidos montados: ") + QString::number(pedidos.size()), 8);
    } catch (const TExcecaoDataSet &e) {
        digitada.Restaura();
        TratarExcecaoDataSet(e, nullptr);
    } catch (const EAbort &) {
        // A refusal already told the user why.
    } catch (const kv::BaseException &e) {
        digitada.Restaura();
        Mensagem(e.message(), 4);
    }
}

void TFormCarPV::tbExcluirClick(TObject *)
{
    try {
        // The order grids are closed only when the deletion went through, so a cancelled deletion
        // keeps them on screen.
        if (kv::ExcluiCarregamentoComMotivo(this, &m_dm->DsCar, QStringLiteral("formcarpv"))) {
            QPedidos.Close();
            QBloqueados.Close();
        }
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormCarPV::tbBuscarClick(TObject *)
{
    // Loadings in 'EX' are never listed, and those in 'MP' only when ExcluiCarregamentoMapeado
    // returns true. The cliente column shows the client of a loading's only order, or 'DIVERSOS'
    // when it has none or several. The pattern :0 is matched against the code as text.
    const bool mapeados = kv::ExcluiCarregamentoMapeado(CodigoEmpresa);
    const QString sql =
        QStringLiteral("select carcod,carempparcod,carnum,carsta,case when (select count(pvcod) from pv where pvcarcod "
                       "= carcod) = 1 then (select pardes from pv join par on parcod = pvcliparcod where pvcarcod = "
                       "carcod) else 'DIVERSOS' end as cliente,carobs as Observacao,m.pardes as motorista,veides as "
                       "veiculo from car left join vei on veicod = carveicod left join par m on m.parcod = "
                       "carmotparcod where carempparcod = ")
        + QString::number(CodigoEmpresa) + QStringLiteral(" and carsta <> 'EX' ")
        + (mapeados ? QString() : QStringLiteral("and carsta <> 'MP' "))
        + QStringLiteral("and cast(carcod as varchar(20)) like :0 order by carcod ");
    Pesquisa(sql, &m_dm->DsCar, nullptr, true);
}

void TFormCarPV::tbImprimirClick(TObject *)
{
    // The map report takes the shown loading and the company as parameters: loading 15 of company
    // 3 gives P_CARCOD=15&P_EMP=3.
    const int carregamento = kv::CarregamentoMostrado(m_dm->QCar);
    try {
        GerenciadorImpressao(QStringLiteral("MAPA_SEP_CAR"), QStringLiteral("P_CARCOD=") + QString::number(carregamento)
                                                                 + QStringLiteral("&P_EMP=")
                                                                 + QString::number(CodigoEmpresa));
    } catch (const EAbort &) {
        // The print manager without a layout for the map stops silently.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}
