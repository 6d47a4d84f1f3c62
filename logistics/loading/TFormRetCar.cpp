/*
 * Provides a shared base and two forms that remove marked orders or invoices from a loading. QCar
 * fetches one loading by code together with its carrier, driver and vehicle. Buscar picks the
 * code, and each open or scroll of QCar refreshes the code panel, enables Retirar when a loading
 * is shown, and reloads QLista. Each subclass supplies the list statement, whose :0 is the loading
 * code, along with the search statement and the removal action. A click on the first column's
 * title marks every row, and a click on any other title searches within that column. The invoice
 * form overrides the marking to toggle it and show progress.
 */
#include "logistics/loading/TFormRetCar.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "logistics/loading/PosMontagem.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QProgressBar>

#include <algorithm>

TFormRetPedCar *FormRetPedCar = nullptr;
TFormRetNFCar *FormRetNFCar = nullptr;

TFormRetCarBase::TFormRetCarBase(QWidget *parent, const QString &titulo, bool comExcluidos) : TFormBase(parent)
{
    SetCaption(titulo);
    SetKeyPreview(true);
    resize(760, 520);
    PanelTitulo = kv::PainelTituloPedido(this, titulo);
    ToolBar1 = kv::BarraTela(this);
    tbBuscar = kv::BotaoBarra(ToolBar1, "tbBuscar", QStringLiteral("&Buscar"));
    tbRetirar = kv::BotaoBarra(ToolBar1, "tbRetirar", QStringLiteral("&Retirar"));
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));
    tbRetirar->SetEnabled(false);

    QCar.SetName(QStringLiteral("QCar"));
    QCar.SetDatabase(vuzov);
    // The statement keys the loading by :0. With comExcluidos false, EX loadings are filtered out;
    // the order form passes false and the invoice form passes true.
    QCar.SQL.SetText(QStringLiteral("select carempparcod,carcod,carsta,t.pardes as transdes ,t.parcod as transcod,"
                                    "m.pardes as mdes,m.parcod as mcod ,veides from car left join par t on t.parcod "
                                    "= carparcod left join vei on veicod = carveicod left join par m on m.parcod = "
                                    "veimotcod where carcod =:0")
                     + (comExcluidos ? QString() : QStringLiteral(" and carsta <> 'EX'")));
    // The parameter starts at 0 until a search supplies a code.
    QCar.Params[0].SetAsInteger(0);
    DsCar.SetDataSet(&QCar);
    DsCar.AutoEdit = false;
    // Both scroll and open run the same refresh, so the list follows the loading shown in either
    // case.
    QCar.AfterScroll = [this](TDataSet *) { QCarAfterScroll(); };
    QCar.AfterOpen = [this](TDataSet *) { QCarAfterScroll(); };

    auto *grupo = new TGroupBox(this, QStringLiteral("Carregamento"));
    grupo->SetName(QStringLiteral("GroupBoxCarregamento"));
    grupo->SetBounds(4, 72, 750, 110);
    struct Campo {
        const char *nome, *coluna, *rotulo;
        int x, y, largura;
    };
    // Each entry becomes a label and a read-only edit bound to DsCar, with the edit placed 18
    // pixels below its label at the same x and width. Entries with an empty label show the
    // description next to a code.
    static const Campo campos[] = {{"DBEditTranspCod", "transcod", "Transportadora", 8, 16, 60},
                                   {"DBEditTranspDes", "transdes", "", 72, 16, 300},
                                   {"DBEditSta", "carsta", "Status", 380, 16, 50},
                                   {"DBEditMotCod", "mcod", "Motorista", 8, 60, 60},
                                   {"DBEditMotDes", "mdes", "", 72, 60, 300},
                                   {"DBEditVeiDes", "veides", "veiculos", 380, 60, 200}};
    for (const Campo &c : campos) {
        auto *rotulo = new TLabel(grupo, QString::fromUtf8(c.rotulo));
        rotulo->SetBounds(c.x, c.y, c.largura, 16);
        auto *e = new TDBEdit(grupo);
        e->SetName(QString::fromLatin1(c.nome));
        e->SetBounds(c.x, c.y + 18, c.largura, 22);
        e->SetDataSource(&DsCar);
        e->SetDataField(QString::fromLatin1(c.coluna));
        e->SetReadOnly(true);
    }
    PanelCodigo = new TPanel(grupo, QStringLiteral(" Código => 000000"));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(590, 34, 150, 22);

    kv::PreparaLista(QLista, DsLista, "QLista");
    // With cached updates on, the check marks posted by double-click and by marcaTodas are held as
    // updates in QLista's cache.
    QLista.SetCachedUpdates(true);
    DBGridLista = kv::GradeLista(this, "DBGridLista", DsLista, alClient, 0);
    DBGridLista->OnDblClick = [this](TObject *) { kv::AlternaMarca(&QLista); };
    DBGridLista->OnTitleClick = [this](TColumn *c) { GradeTitleClick(c); };

    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbRetirar->OnClick = [this](TObject *s) { tbRetirarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

int TFormRetCarBase::CarregamentoAtual() const
{
    // Returns 0 whenever MostraCarregamento reports no loading, and the Retirar button and the
    // list parameter both rely on that 0.
    return kv::MostraCarregamento(&QCar) ? QCar.FieldByName(QStringLiteral("carcod"))->AsInteger() : 0;
}

void TFormRetCarBase::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsCar);
    // The mark column's title is cleared on show, so the invoice form's first title click marks
    // every row.
    DBGridLista->Columns(0)->Title()->SetCaption(QString());
}

void TFormRetCarBase::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The list is closed before FechaForm handles QCar, because QCar's handlers reopen the list.
    QLista.Close();
    FechaForm(this, &QCar);
    TFormBase::FormClose(Sender, Action);
}

void TFormRetCarBase::tbBuscarClick(TObject *)
{
    Pesquisa(sqlBusca(), &DsCar, nullptr, true);
}

void TFormRetCarBase::QCarAfterScroll()
{
    kv::MostraCodigoCarregamento(this, &QCar, 6);
    // Retirar is enabled only for a loading code above 0.
    tbRetirar->SetEnabled(CarregamentoAtual() > 0);
    AbreLista();
}

void TFormRetCarBase::AbreLista()
{
    QLista.Close();
    QLista.SQL.SetText(sqlLista());
    // The parameter is the current loading code, or 0 when no loading is shown.
    QLista.Params[0].SetAsInteger(CarregamentoAtual());
    AbreTabela(&QLista);
}

void TFormRetCarBase::GradeTitleClick(TColumn *coluna)
{
    // Column 0 is the mark column added first by both subclasses.
    if (coluna == DBGridLista->Columns(0))
        marcaTodas(coluna);
    else
        buscaNaColuna(coluna);
}

void TFormRetCarBase::marcaTodas(TColumn *coluna)
{
    kv::MarcaTodas(&QLista, coluna);
}

void TFormRetCarBase::buscaNaColuna(TColumn *coluna)
{
    // The search only runs while the list is open and the column's field exists in it.
    if (QLista.Active() && QLista.FindField(coluna->FieldName()))
        kv::BuscaNaColuna(&QLista, coluna->FieldName(), coluna->Title()->Caption(), QStringLiteral("Busca de Notas"),
                          QStringLiteral("Nota não encontrada."));
}

// ------------------------------------------------------------ orders

TFormRetPedCar::TFormRetPedCar(QWidget *parent)
    : TFormRetCarBase(parent, QStringLiteral("EXCLUSÃO DE PEDIDO DE CARREGAMENTO"), false)
{
    SetName(QStringLiteral("FormRetPedCar"));
    PanelTitulo->SetCaption(QStringLiteral("EXCLUSÃO DE PEDIDO DE CARREGAMENTO [v21.06.22.01]"));
    kv::AdicionaColunas(DBGridLista,
                        {{"check", "", 19}, {"pvcod", "Pedido", 70}, {"pvcliparcod", "Cliente", 70}, {"cliente", "", 300}});
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
}

TFormRetPedCar::~TFormRetPedCar()
{
    if (FormRetPedCar == this)
        FormRetPedCar = nullptr;
}

QString TFormRetPedCar::sqlLista() const
{
    // Each row starts with an empty one-character check column that holds the mark, and
    // pvempparcod is fetched so that the removal can pair each order with its company.
    return QStringLiteral("select cast('' as char(1)) as check, pvempparcod,pvcod,pvcliparcod,pvcadhorario,(select "
                          "pardes from par where parcod = pvcliparcod) as cliente from pv where  pvcarcod =:0 order by "
                          "pvcod");
}

QString TFormRetPedCar::sqlBusca() const
{
    // Only loadings with status MT can be searched for order removal.
    return QStringLiteral("select carcod,carsta from car left join par t on t.parcod = carparcod left join vei on "
                          "veicod = carveicod left join par m on m.parcod = veimotcod where carsta in ('MT') and "
                          "cast(carcod as varchar(254)) like :0 order by carcod desc ");
}

void TFormRetPedCar::tbRetirarClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja retirar esse(s) pedido(s) desse carregamento?"), 16) != mrYes)
        return;
    const QList<int> codigos = kv::CodigosMarcados(&QLista, QStringLiteral("pvcod"));
    const QList<int> empresas = kv::CodigosMarcados(&QLista, QStringLiteral("pvempparcod"));
    QList<kv::ChavePedido> pedidos;
    // The two lists are paired by position, each order with the company read from the same marked
    // rows of QLista.
    for (int i = 0; i < codigos.size(); ++i)
        pedidos.append({codigos[i], empresas[i]});
    bool excluido = false;
    try {
        // A true result means the loading itself was deleted because no orders were left, which is
        // reported below and disables Retirar.
        excluido = kv::RetiraPedidosCarregamento(CarregamentoAtual(), CodigoEmpresa, pedidos);
    } catch (const kv::BaseException &e) {
        // Rolled back: no order left the loading.
        Mensagem(e.message(), 4);
        return;
    }
    Mensagem(QStringLiteral("Pedidos removidos do carregamento com sucesso!"), 8);
    // The list is reopened so that the removed orders disappear while the loading stays shown.
    AbreLista();
    if (excluido) {
        tbRetirar->SetEnabled(false);
        Mensagem(QStringLiteral("Carregamento excluido por não haver mais podidos."), 8);
    }
}

// ------------------------------------------------------------ invoices

TFormRetNFCar::TFormRetNFCar(QWidget *parent)
    : TFormRetCarBase(parent, QStringLiteral("EXCLUSÃO DE NOTA FISCAL DE CARREGAMENTO"), true)
{
    SetName(QStringLiteral("FormRetNFCar"));
    kv::AdicionaColunas(DBGridLista, {{"check", " ", 19},
                                      {"nfnum", "Número", 70},
                                      {"nfserie", "série", 40},
                                      {"nfparcod", "Cliente", 70},
                                      {"cliente", "", 280},
                                      {"nfdemi", "Dt. Emissão", 90}});
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    Prgss = new QProgressBar(this);
    Prgss->setObjectName(QStringLiteral("Prgss"));
    Prgss->setGeometry(590, 40, 160, 20);
    Prgss->setRange(0, 100);
    Prgss->setValue(0);
}

void TFormRetNFCar::marcaTodas(TColumn *coluna)
{
    // The title acts as a toggle: "X" means unmark, and anything else means mark. The title flips
    // even when the list is closed or empty.
    const bool marcar = coluna->Title()->Caption() != QLatin1String("X");
    coluna->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    if (!QLista.Active() || QLista.IsEmpty())
        return;
    // For 3 rows the step is 33 and the bar ends at 99. For 8 rows the step is 13, and the eighth
    // step is clamped from 104 to 100.
    const int passo = qRound(100.0 / QLista.RecordCount());
    TField *marca = QLista.FieldByName(QStringLiteral("check"));
    Prgss->setValue(0);
    // Controls are disabled while every row is edited and posted, and the cursor returns to the
    // first row before they are enabled again.
    QLista.DisableControls();
    for (QLista.First(); !QLista.Eof(); QLista.Next()) {
        QLista.Edit();
        marca->SetAsString(marcar ? QStringLiteral("X") : QString());
        QLista.Post();
        Prgss->setValue(std::min(100, Prgss->value() + passo));
    }
    QLista.First();
    QLista.EnableControls();
}

TFormRetNFCar::~TFormRetNFCar()
{
    if (FormRetNFCar == this)
        FormRetNFCar = nullptr;
}

QString TFormRetNFCar::sqlLista() const
{
    return kv::SqlNotasRetiraveis();
}

QString TFormRetNFCar::sqlBusca() const
{
    // Lists this company's loadings that are not EX and have an FT history row, and only those
    // with invoices joined to cpr records whose cprpg rows have cprpgsta 'A'. distinct removes the
    // duplicates the joins produce.
    return QStringLiteral("select distinct carcod,carsta from car join nf on nfpvcarcod = carcod and nfempparcod = "
                          "carempparcod join cpr on cprdocnum = nfnum and cprdocserie = nfserie and cprdevparcod = "
                          "nfparcod and cprempparcod = nfempparcod join cprpg on cprpgcprempparcod = cprempparcod and "
                          "cprpgcprcod = cprcod and cprpgsta = 'A' where carempparcod = ")
           + QString::number(CodigoEmpresa)
           + QStringLiteral(" and ((Select count(carscarsta) from cars where carscarcod = carcod and carscarempparcod = "
                            "carempparcod and (carscarsta = 'FT')) > 0) and carsta <> 'EX' and cast(carcod as "
                            "varchar(254)) like :0 order by carcod desc");
}

void TFormRetNFCar::tbRetirarClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja retirar essa(s) nota(s) desse carregamento?"), 16) != mrYes)
        return;
    try {
        // The session user's code is passed along with the nfcod of each marked row. A true result
        // disables Retirar.
        if (kv::RetiraNotasCarregamento(CarregamentoAtual(), CodigoEmpresa, CodigoUsuario,
                                        kv::CodigosMarcados(&QLista, QStringLiteral("nfcod"))))
            tbRetirar->SetEnabled(false);
        // On success the list is closed rather than reopened.
        QLista.Close();
    } catch (const kv::BaseException &) {
        // Rolled back; the list stays as it was.
    }
}
