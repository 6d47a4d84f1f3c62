/*
 * Builds the visit-management screen on the shared visit filter form. It adds customer options to
 * the filter, a read-only observation memo under the visits list, and a second tab where the
 * customers found by the same filter can be marked and scheduled. Seleciona opens the visits and
 * the customers with one Filtro(); the visits' AfterScroll fetches the current visit's
 * observation. Marks exist only in the cached customer list. sbIncluirVisitaClick collects the
 * marked codes, writes through AgendaVisitas and reopens the list with the command saved in
 * m_clientes.
 */
#include "commercial/visits/TFrmManVisitas.h"

#include "commercial/visits/AgendaVisitas.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFormAguarde.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// A global pointer to the open screen. The destructor clears it only when it points at the
// instance being destroyed.
TFrmManVisitas *FrmManVisitas = nullptr;

TFrmManVisitas::TFrmManVisitas(QWidget *parent)
    : kv::FormFiltroVisitas(QStringLiteral("FrmManVisitas"), QStringLiteral("Manutenção de visitas"), false, parent)
{
    using namespace kv;
    CheckCliSemVisita = CaixaEm(GroupCliente, "CheckCliSemVisita", "Clientes sem visita em aberto", 8, 390, 260);
    RotuloEm(GroupCliente, "Ordenar", 8, 460);
    ComboOrdem = ComboLista(GroupCliente, "ComboOrdem", ItensOrdemClientes(), 8, 478, 200);
    // The ordering list starts on its third item, ascending.
    ComboOrdem->SetItemIndex(2);
    ComboCresc = ComboLista(GroupCliente, "ComboCresc", {QStringLiteral("Cresc."), QStringLiteral("Decre.")}, 216,
                            478, 80);
    ComboCresc->SetItemIndex(0);
    ColunasVisitas();

    auto *obs = new TGroupBox(TabVisitas, QStringLiteral("Observação"));
    obs->SetName(QStringLiteral("GroupObservacao"));
    obs->SetHeight(90);
    obs->SetAlign(alBottom);
    MemoObs = new TMemo(obs);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetAlign(alClient);
    MemoObs->SetReadOnly(true);
    // The observation is fetched per row with its own statement rather than carried in the list.
    // An empty list clears the memo.
    QVisitas.AfterScroll = [this](TDataSet *d) {
        MemoObs->SetText(d->IsEmpty() ? QString()
                                      : RetornaValor(QStringLiteral("select visitas_obs from visitas where "
                                                                    "visitas_cod=:0"),
                                                     d->FieldByName(QStringLiteral("visitas_cod"))->Value())
                                            .toString());
    };

    // Tab "Lançamento de Visitas": the marks live in the list only; its
    // update object writes nothing.
    TabLancamento = new TTabSheet(PageControl1, QStringLiteral("Lançamento de Visitas"));
    QCliSV.SetName(QStringLiteral("QCliSV"));
    QCliSV.SetDatabase(vuzov);
    // With cached updates, each Post of a mark stays in the dataset's cache; reopening the query
    // drops every mark.
    QCliSV.SetCachedUpdates(true);
    QCliSV.SetUpdateObject(&UsCliSV);
    DsCliSV.SetDataSet(&QCliSV);
    MemoObsVi = new TMemo(TabLancamento);
    MemoObsVi->SetName(QStringLiteral("MemoObsVi"));
    MemoObsVi->SetHeight(80);
    MemoObsVi->SetAlign(alBottom);
    PanelIncluirVisita = new TPanel(TabLancamento);
    PanelIncluirVisita->SetName(QStringLiteral("PanelIncluirVisita"));
    PanelIncluirVisita->SetHeight(56);
    PanelIncluirVisita->SetAlign(alBottom);
    RotuloEm(PanelIncluirVisita, "Natureza", 8, 4);
    ComboNat = ComboLista(PanelIncluirVisita, "ComboNat", {QStringLiteral("Interna"), QStringLiteral("Externa")}, 8,
                          22, 100);
    ComboNat->SetItemIndex(0);
    RotuloEm(PanelIncluirVisita, "Data de Agendamento", 120, 4);
    DtVisita = DataEm(PanelIncluirVisita, "DtVisita", 120, 22);
    DtVisita->setDisplayFormat(QStringLiteral("dddd  dd/MM/yyyy"));
    DtVisita->SetWidth(200);
    // The scheduling date starts at the filter's DtiV value as it stands when the screen is built.
    // It does not follow later changes to the filter.
    DtVisita->SetDateTime(DtiV->DateTime());
    sbIncluirVisita = new TSpeedButton(PanelIncluirVisita);
    sbIncluirVisita->SetName(QStringLiteral("sbIncluirVisita"));
    sbIncluirVisita->SetCaption(QStringLiteral("Incluir/Reagendar Visita"));
    sbIncluirVisita->SetHint(QStringLiteral("Se já possuir visita em aberto o sistema reagendará"));
    sbIncluirVisita->SetBounds(340, 18, 180, 28);
    StatusBar1 = BarraEstadoEm(TabLancamento, {300});
    DBGrid1 = new TDBGrid(TabLancamento);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(&DsCliSV);
    // The table order is the grid's column order. Every column is read-only, so a mark changes
    // only through MarcaCliente or the title click.
    const struct {
        const char *campo, *titulo;
    } colunas[] = {{"chk", ""},
                   {"tipocli", "Tipo"},
                   {"cliparcod", "Cliente"},
                   {"razao", "Razão"},
                   {"vt", "Acumulado de Compras"},
                   {"cliducomp", "Dt. últ. compra"},
                   {"diasatraso", "Dias de Atraso"},
                   {"cli_cabecas_gado", "Qtde Animais"},
                   {"ramo", "Ramo de Atividade"},
                   {"mundes", "Município"},
                   {"munufsigla", "UF"},
                   {"locdes", "Localidade"},
                   {"dtultvisita", "Dt. últ. visita"},
                   {"qtdev", "Qtde de visitas"}};
    for (const auto &c : colunas) {
        TColumn *coluna = DBGrid1->AddColumn(QString::fromLatin1(c.campo));
        coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetReadOnly(true);
    }
    DBGrid1->OnDblClick = [this](TObject *) { MarcaCliente(); };
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) {
        // Space toggles the mark and is swallowed, so the grid does not act on it too.
        if (k == u' ') {
            k = QChar();
            MarcaCliente();
        }
    };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    sbIncluirVisita->OnClick = [this](TObject *) { sbIncluirVisitaClick(); };
    // The form's earlier close handler is kept and called after the customer list is closed, so
    // both run on close.
    const auto fecha = OnClose;
    OnClose = [this, fecha](TObject *s, TCloseAction &a) {
        QCliSV.Close();
        fecha(s, a);
    };
    // No list is open yet, so scheduling starts disabled.
    mostraEstado();
}

TFrmManVisitas::~TFrmManVisitas()
{
    if (FrmManVisitas == this)
        FrmManVisitas = nullptr;
}

void TFrmManVisitas::mostraEstado()
{
    // Scheduling needs an open customer list with at least one row.
    const bool lista = QCliSV.Active() && !QCliSV.IsEmpty();
    sbIncluirVisita->SetEnabled(lista);
    ComboNat->SetEnabled(lista);
}

void TFrmManVisitas::Seleciona()
{
    // Both selections run inside one ComAviso. Only when it reports success does the screen switch
    // to the visits tab.
    if (!kv::ComAviso([this] {
            SelecionaVisitas();
            SelecionaClientes();
        }))
        return;
    PageControl1->SetActivePage(TabVisitas);
}

void TFrmManVisitas::SelecionaVisitas()
{
    // The statement and its values come from the current filter and the session's company.
    const kv::ComandoSQL c = kv::ComandoVisitas(Filtro(), CodigoEmpresa);
    kv::AbreComValores(QVisitas, c.sql, c.valores);
    MostraTotais(kv::CalculaTotais(QVisitas));
    QVisitas.First();
    // The handler is called by hand after First, so the memo matches the first row even if First
    // produces no scroll event.
    if (QVisitas.AfterScroll)
        QVisitas.AfterScroll(&QVisitas);
}

void TFrmManVisitas::SelecionaClientes()
{
    // The command is saved so that, after scheduling, the list can be reopened with the same
    // filter even if the filter was changed meanwhile.
    m_clientes = kv::ComandoClientes(Filtro());
    kv::AbreComValores(QCliSV, m_clientes.sql, m_clientes.valores);
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde de clientes : ") + QString::number(QCliSV.RecordCount()));
    QCliSV.First();
    mostraEstado();
}

void TFrmManVisitas::MarcaCliente()
{
    if (!QCliSV.Active() || QCliSV.IsEmpty())
        return;
    TField *chk = QCliSV.FieldByName(QStringLiteral("chk"));
    // Any value other than "X" becomes "X"; "X" becomes a blank.
    const QString marca = chk->AsString() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    QCliSV.Edit();
    chk->SetAsString(marca);
    QCliSV.Post();
}

void TFrmManVisitas::DBGrid1TitleClick(TColumn *Column)
{
    if (!QCliSV.Active() || QCliSV.IsEmpty() || !Column)
        return;
    // On any other column, a title click searches that column for a customer instead of marking.
    if (Column->FieldName() != QLatin1String("chk")) {
        LocalizaNaColuna(Column, QStringLiteral("Busca de Cliente"), Column->Title()->Caption(),
                         QStringLiteral("Cliente não encontrado."));
        return;
    }
    // The title of the mark column holds the state last applied to all rows. Its caption starts
    // empty, so the first click marks every row with "X" and the next one clears them all.
    const QString marca = Column->Title()->Caption() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    Column->Title()->SetCaption(marca);
    TField *chk = QCliSV.FieldByName(QStringLiteral("chk"));
    // The walk leaves the cursor at the end, so it is moved back to the first row.
    for (QCliSV.First(); !QCliSV.Eof(); QCliSV.Next()) {
        QCliSV.Edit();
        chk->SetAsString(marca);
        QCliSV.Post();
    }
    QCliSV.First();
}

void TFrmManVisitas::sbIncluirVisitaClick()
{
    // The scan moves the cursor through the whole list and leaves it at the end.
    QList<int> marcados;
    if (QCliSV.Active())
        for (QCliSV.First(); !QCliSV.Eof(); QCliSV.Next())
            if (QCliSV.FieldByName(QStringLiteral("chk"))->AsString() == QLatin1String("X"))
                marcados << QCliSV.FieldByName(QStringLiteral("cliparcod"))->AsInteger();
    if (marcados.isEmpty()) {
        Mensagem(QStringLiteral("Marque algum cliente."), 4);
        return;
    }
    PanelIncluirVisita->SetEnabled(false);
    kv::NovaVisita v;
    v.agendamento = DtVisita->DateTime();
    // The user's employee code is converted with toInt, which gives 0 for a code that is not a
    // number.
    v.vendedor = FuncionarioUsuario().toInt();
    v.texto = MemoObsVi->Text();
    // The nature is the first letter of "Interna" or "Externa". The list starts with its first
    // item chosen.
    v.natureza = ComboNat->Text().at(0);
    // Every marked customer in one transaction: a failure writes nothing and
    // gives the screen back with the marks as they were.
    const bool gravou = kv::ComAviso([&] { kv::AgendaVisitas(marcados, v); });
    // The panel stays disabled during the write, so a second click cannot start another.
    PanelIncluirVisita->SetEnabled(true);
    // Only after a successful write is the list reopened with the saved command. The reload
    // refreshes the customers and clears every mark.
    if (gravou)
        kv::ComAviso([this] {
            kv::AbreComValores(QCliSV, m_clientes.sql, m_clientes.valores);
            StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde de clientes : ")
                                           + QString::number(QCliSV.RecordCount()));
            mostraEstado();
        });
}
