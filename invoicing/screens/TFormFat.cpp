/*
 * Invoices one loading (car) of the session's company. "Novo" lets the user pick a loading, which
 * fills QueryCar and enters edit mode. Each row's totals come from calculated fields, and the
 * vehicle, driver and transporter come from the row into the edits. "Faturar" validates the boleto
 * bank, dates, transporter, NCM and overdue titles in that order, then runs fatura inside a
 * transaction, and each order's result is appended to MemoMensagem. m_editando, set only through
 * estado, decides which buttons work and how Escape and closing behave. The screen registers
 * itself as the loading invoicing screen and unregisters on destruction.
 */
#include "invoicing/screens/TFormFat.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "invoicing/run/FaturamentoServidor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QVariantList>

TFormFat *FormFat = nullptr;

namespace {

// Reads one loading by :0 code and :1 company, the order AbreCarregamento fills. The driver is
// carmotparcod when positive, otherwise the vehicle's veimotcod. The second join on par, aliased
// forn, gives the transporter's code and name.
const char *const kSqlCarregamento = R"(select carcod,carempparcod, carnum,carsta, carveicod,carparcod ,
case when carmotparcod > 0 then carmotparcod else veimotcod end as carmotparcod ,par.pardes,veides,
forn.parcod as transpcod, forn.pardes as transdes from car left join vei on veicod = carveicod
left join par on parcod = case when carmotparcod > 0 then carmotparcod else veimotcod end
left join par forn on forn.parcod = cartranspparcod where carcod =:0 and carempparcod = :1)";

// Returns one row whose six columns match, by position, the calculated fields CarsDataHora, Qtde,
// Valor, Peso, Volume and entregas. Order counts, values and QtdeEntrega count only orders with
// positive pvvltotalatecar. Peso and vol multiply each unit's gross weight or volume by
// pviqtdeatecar, so items with zero quantity add nothing.
const char *const kSqlTotais = R"(select carcadhorario as carsdhi,
( select count(pvcod) from pv where pvcarcod =carcod and pvempparcod=carempparcod and pvvltotalatecar>0 ) as qtdepv,
( select sum(pvvltotalatecar) from pv where pvcarcod=carcod and pvempparcod=carempparcod and pvvltotalatecar>0 )
  as valorate,
( select sum(uvepesobruto*pviqtdeatecar) from pv join pvi on pvipvempparcod=pvempparcod and pvipvcod=pvcod and pviqtdeatecar>0
  join uve on pviprocod=uveprocod and pviuvecod=uvecod where pvcarcod=carcod and pvempparcod=carempparcod ) as pesob,
( select sum(uvevolume*pviqtdeatecar) from pv join pvi on pvipvempparcod=pvempparcod and pvipvcod=pvcod and pviqtdeatecar>0
  join uve on pviprocod=uveprocod and pviuvecod=uvecod where pvcarcod=carcod and pvempparcod=carempparcod ) as vol,
( select sum(case when opnftopnfcod in ('VE') then 1 else 0 end) from pv join opnf on opnfcod=pvopnfcod
  where pvcarcod=carcod and pvempparcod=carempparcod and pvvltotalatecar>0 ) as QtdeEntrega
from car where carcod=:0 and carempparcod=:1 )";

} // namespace

namespace kv {

// Runs kSqlTotais and returns its row as a list that callers read by position.
QVariantList TotaisCarregamentoFaturamento(int carregamento, int empresa)
{
    return RetornaValor(QString::fromUtf8(kSqlTotais), QVariantList{carregamento, empresa}).toList();
}

} // namespace kv

TFormFat::TFormFat(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormFat"));
    SetCaption(QStringLiteral("Faturar Carregamento"));
    SetKeyPreview(true);
    resize(760, 520);

    PanelTitulo = new TPanel(this, QStringLiteral("FATURAR CARREGAMENTO [v25.12.15.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(28);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                             QStringLiteral("Novo faturamento"));
    tbFaturar = new TToolButton(ToolBar1, QStringLiteral("tbFaturar"), QStringLiteral("&Faturar"),
                                QStringLiteral("Gera Notas Fiscais de Venda"));
    tbImprRomaneio = new TToolButton(ToolBar1, QStringLiteral("tbImprRomaneio"), QStringLiteral("&Impr.Rom"));
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(24);
    PanelCodigo->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabCarregamento = new TTabSheet(PageControl1, QStringLiteral("Carregamento"));
    TabCarregamento->SetName(QStringLiteral("TabCarregamento"));
    TabProcessamento = new TTabSheet(PageControl1, QStringLiteral("Processamento"));
    TabProcessamento->SetName(QStringLiteral("TabProcessamento"));

    // Cached updates through UsCar write back only the car columns listed, keyed by carcod and
    // carempparcod. The joined names such as pardes or veides are never written.
    QueryCar.SetName(QStringLiteral("QueryCar"));
    QueryCar.SetDatabase(vuzov);
    QueryCar.SQL.SetText(QString::fromUtf8(kSqlCarregamento));
    QueryCar.SetCachedUpdates(true);
    QueryCar.SetUpdateObject(&UsCar);
    kv::DefineAtualizacao(UsCar, QStringLiteral("car"),
                          {"carcod", "carempparcod", "carsta", "carveicod", "carparcod", "carmotparcod"},
                          {"carcod", "carempparcod"});
    DsCar.SetDataSet(&QueryCar);
    // These calculated fields have no column in kSqlCarregamento. QueryCarCalcFields fills them by
    // running kSqlTotais again, once for each calculation.
    QueryCar.AddField(QStringLiteral("CarsDataHora"), ftDateTime, fkCalculated);
    QueryCar.AddField(QStringLiteral("Qtde"), ftInteger, fkCalculated);
    QueryCar.AddField(QStringLiteral("Valor"), ftFloat, fkCalculated);
    QueryCar.AddField(QStringLiteral("Peso"), ftFloat, fkCalculated);
    QueryCar.AddField(QStringLiteral("Volume"), ftInteger, fkCalculated);
    QueryCar.AddField(QStringLiteral("entregas"), ftInteger, fkCalculated);
    QueryCar.OnCalcFields = [this](TDataSet *ds) { QueryCarCalcFields(ds); };
    QueryCar.AfterScroll = [this](TDataSet *ds) { QueryCarAfterScroll(ds); };
    // Runs on every open. Volume and CarsDataHora keep their default display.
    QueryCar.AfterOpen = [](TDataSet *ds) {
        for (const auto &[campo, formato] : {std::pair{"Qtde", "00000"}, {"Valor", "#,##0.00"}, {"Peso", "#,##0.00"},
                                             {"entregas", "00000"}})
            ds->FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QString::fromLatin1(formato));
    };

    auto *dados = new TGroupBox(TabCarregamento, QStringLiteral("Carregamento"));
    dados->SetName(QStringLiteral("GroupBoxCarregamento"));
    dados->SetBounds(8, 8, 730, 112);
    // Places a label and, 16 pixels below it, a read-only DBEdit bound to DsCar that is skipped by
    // Tab. All its data shows what the query holds and cannot be typed into.
    const auto campo = [this, dados](const char *nome, const char *dado, const QString &rotulo, int x, int y,
                                     int largura) {
        kv::RotuloEm(dados, rotulo, x, y, largura);
        auto *e = new TDBEdit(dados);
        e->SetName(QString::fromLatin1(nome));
        e->SetDataSource(&DsCar);
        e->SetDataField(QString::fromLatin1(dado));
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetBounds(x, y + 16, largura, 22);
        return e;
    };
    DBEditNum = campo("DBEditNum", "carnum", QStringLiteral("Número"), 8, 18, 80);
    DBEditData = campo("DBEditData", "CarsDataHora", QStringLiteral("Data"), 96, 18, 140);
    DBEditSta = campo("DBEditSta", "carsta", QStringLiteral("Status"), 244, 18, 50);
    DBEditQtde = campo("DBEditQtde", "Qtde", QStringLiteral("Qtde Pedidos"), 302, 18, 90);
    DBEditEntregas = campo("DBEditEntregas", "entregas", QStringLiteral("Qtde Entregas"), 400, 18, 90);
    DBEditValor = campo("DBEditValor", "Valor", QStringLiteral("Valor"), 8, 62, 120);
    DBEditPeso = campo("DBEditPeso", "Peso", QStringLiteral("Peso"), 136, 62, 120);
    DBEditVolume = campo("DBEditVolume", "Volume", QStringLiteral("Volume"), 264, 62, 90);

    auto *datas = new TGroupBox(TabCarregamento, QStringLiteral("Datas"));
    datas->SetName(QStringLiteral("GroupBoxDatas"));
    datas->SetBounds(8, 124, 730, 64);
    criaDatas(datas, 8, 16, 128);

    auto *transporte = new TGroupBox(TabCarregamento, QStringLiteral("Transporte e Cobrança"));
    transporte->SetName(QStringLiteral("GroupBoxTransporte"));
    transporte->SetBounds(8, 192, 730, 140);
    criaCodigos(transporte, 20, 48, 76, 104, 490);

    criaTipoFrete(TabCarregamento, 8, 336);

    MemoMensagem = new TMemo(TabProcessamento);
    MemoMensagem->SetName(QStringLiteral("MemoMensagem"));
    MemoMensagem->SetAlign(alClient);
    MemoMensagem->SetReadOnly(true);

    // The vehicle's button asks the lookup itself, then brings the driver.
    bbV->OnClick = [this](TObject *s) { bbVClick(s); };
    criaLookups(true);

    iniciaDatas();
    PageControl1->SetActivePage(TabCarregamento);
    // Starts outside edit mode, so Faturar and the code lookups are off until a loading is chosen.
    estado(false);

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbFaturar->OnClick = [this](TObject *s) { tbFaturarClick(s); };
    tbImprRomaneio->OnClick = [this](TObject *s) { tbImprRomaneioClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    // Registration is what the destructor checks before clearing it.
    kv::RegistraTelaFaturamento(kv::TelaDeFaturamento::Carregamento, this);
}

TFormFat::~TFormFat()
{
    // Clears the registration only if it still points here, so a later instance that registered
    // itself is not erased.
    if (kv::TelaFaturamentoRegistrada(kv::TelaDeFaturamento::Carregamento) == this)
        kv::RegistraTelaFaturamento(kv::TelaDeFaturamento::Carregamento, nullptr);
    if (FormFat == this)
        FormFat = nullptr;
}

// Returns 0 when the query is closed or has no row. tbImprRomaneioClick treats any value of 0 or
// less as no loading.
int TFormFat::Carregamento() const
{
    if (!QueryCar.Active() || QueryCar.IsEmpty())
        return 0;
    return QueryCar.FieldByName(QStringLiteral("carcod"))->AsInteger();
}

// The single place m_editando changes. Editing disables Novo, Impr.Rom and Sair, enables Faturar
// and the four lookup buttons, and makes their edits writable. Leaving edit mode reverses each of
// these.
void TFormFat::estado(bool editando)
{
    m_editando = editando;
    for (TToolButton *b : {tbNovo, tbImprRomaneio, tbSair})
        b->SetEnabled(!editando);
    tbFaturar->SetEnabled(editando);
    for (TBitBtn *b : {bbT, bbV, bbM, bbBol})
        b->SetEnabled(editando);
    for (TEdit *e : {EditT, EditV, EditM, EditBol})
        e->SetReadOnly(!editando);
}

void TFormFat::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsCar);
}

// Fills :0 with the loading and :1 with CodigoEmpresa. Edit mode is entered only when a row comes
// back, so a code from another company leaves the screen read-only.
void TFormFat::AbreCarregamento(int carregamento)
{
    QueryCar.Close();
    QueryCar.Params[0].SetAsInteger(carregamento);
    QueryCar.Params[1].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QueryCar);
    MostraCodigo(this, &QueryCar);
    estado(!QueryCar.IsEmpty());
}

void TFormFat::tbNovoClick(TObject *)
{
    // Only the company's loadings neither cancelled nor invoiced, and,
    // where the company checks loadings blind, only those released.
    const QString sql =
        QStringLiteral("select carcod,carempparcod,carnum,carsta ,carobs as Observacao ,pardes as motorista ,veides as "
                       "veiculo from car left join vei on veicod = carveicod left join par on case when carmotparcod > "
                       "0 then carmotparcod else veimotcod end = parcod left join conf on carempparcod=confempparcod "
                       "where carsta not in ('EX','FT') and case when conf_usa_conf_cega='S' then "
                       "car_conf_cega_liberado = 'S' else '1'='1' end and carempparcod=")
        + QString::number(CodigoEmpresa)
        + QStringLiteral(" and cast(carcod as varchar(20)) like :0 order by carcod desc ");
    // CodigoEmpresa is joined into the text, while :0 matches the typed code against carcod as
    // text. When Pesquisa returns false nothing else changes, and the previous loading and edit
    // mode stay.
    if (!Pesquisa(sql, &DsCar, nullptr, true))
        return;
    MostraCodigo(this, &QueryCar);
    estado(true);
}

// Looks up the current row's code and company and copies the six totals into the calculated fields
// by position. For example, Qtde takes element 1, the order count.
void TFormFat::QueryCarCalcFields(TDataSet *DataSet)
{
    const QVariantList totais = kv::TotaisCarregamentoFaturamento(
        DataSet->FieldByName(QStringLiteral("carcod"))->AsInteger(),
        DataSet->FieldByName(QStringLiteral("carempparcod"))->AsInteger());
    const char *const campos[] = {"CarsDataHora", "Qtde", "Valor", "Peso", "Volume", "entregas"};
    // Six is both the size of campos and the column count of kSqlTotais. If the list is shorter,
    // QList::value gives an empty QVariant for the missing positions.
    for (int i = 0; i < 6; ++i)
        DataSet->FieldByName(QString::fromLatin1(campos[i]))->SetValue(totais.value(i));
}

// Copies the row's codes and names into the lookup edits. A null, or an integer field equal to 0,
// becomes empty text, so a loading with no transporter leaves EditT empty for tbFaturarClick to
// question.
void TFormFat::QueryCarAfterScroll(TDataSet *DataSet)
{
    const auto texto = [DataSet](const char *campo) {
        const TField *f = DataSet->FieldByName(QString::fromLatin1(campo));
        return f->IsNull() || (f->DataType() == ftInteger && f->AsInteger() == 0) ? QString() : f->AsString().trimmed();
    };
    EditV->SetText(texto("carveicod"));
    EditVDes->SetText(texto("veides"));
    EditM->SetText(texto("carmotparcod"));
    EditMDes->SetText(texto("pardes"));
    EditT->SetText(texto("transpcod"));
    EditTDes->SetText(texto("transdes"));
}

// The driver is filled in only after the vehicle lookup succeeds and EditM is empty, so a driver
// already typed is kept. The driver lookup then runs on EditM so its description follows.
void TFormFat::bbVClick(TObject *Sender)
{
    if (!LookupV->ExecutarLookup(Sender) || !EditM->Text().trimmed().isEmpty())
        return;
    const int motorista = motoristaDoVeiculo();
    if (motorista <= 0)
        return;
    EditM->SetText(QString::number(motorista));
    LookupM->ExecutarLookup(EditM);
}

void TFormFat::tbFaturarClick(TObject *)
{
    try {
        const int carregamento = Carregamento();
        // When any order of the loading uses a charge type with tctdoc 'BO' and no bank, EditBol
        // must hold a value greater than zero.
        if (RetornaValor(QStringLiteral("select count(pvcod) from pv join tc on tccod = pvtccod where pvcarcod =:0 and "
                                        "tctdoc = 'BO' and (tcban = 0 or tcban is null ) "),
                         carregamento)
                .toInt()
            > 0)
            ValidarEdit::EditNaoVazioMaiorQueZero(EditBol,
                                                  QStringLiteral("Selecione uma cobrança boleto vinculada à um banco "
                                                                 "para os possíveís boletos genéricos."),
                                                  true);
        // The issue and exit dates are checked against the server's date, not the workstation's.
        kv::ValidaDatasFaturamento(DEmi->Date(), DSaida->Date(), DataHoraServidor().date());
        // Any answer other than Yes throws, which lands in the catch below with the screen
        // unchanged.
        if (EditT->Text().trimmed().isEmpty()
            && Mensagem(QStringLiteral("Esse faturamento não tem uma transportadora, deseja continuar mesmo assim?"), 16)
                   != mrYes)
            throw Exception(QStringLiteral("Informe a transportadora para continuar."));
        MemoMensagem->Clear();
        // A non-empty result means ValidaNCMPedidos wrote its problems to MemoMensagem. That text
        // becomes the error, and the Processamento tab is shown first so it stays visible.
        if (!ValidaNCMPedidos(QStringLiteral(" and pvcarcod = ") + QString::number(carregamento), MemoMensagem)
                 .isEmpty()) {
            PageControl1->SetActivePage(TabProcessamento);
            throw Exception(MemoMensagem->Text());
        }
        // Counts the company's open documents that are past due for the clients of this loading's
        // orders. Declining stops before any transaction is started.
        if (RetornaValor(QStringLiteral("select count(doccod) from doc where docempparcod = :0 and docdevparcod in "
                                        "(select pvcliparcod from pv where pvcarcod = :1) and docsta not in "
                                        "('FT','EX','BA','RN') and docdvenc < now()"),
                         QVariantList{CodigoEmpresa, carregamento})
                    .toInt()
                > 0
            && Mensagem(QStringLiteral("O carregamento: ") + QString::number(carregamento)
                            + QStringLiteral(" possui clientes com títulos em atraso, deseja continuar?"),
                        16)
                   != mrYes)
            Abort();
        // The transaction begins only after every check has passed. Any exception from fatura
        // rolls it back and is rethrown, so a BaseException reaches the catch below.
        TControleTransacao::IniciarTransacao(this);
        try {
            fatura();
        } catch (...) {
            TControleTransacao::DesfazerTransacao(this);
            throw;
        }
    } catch (const kv::BaseException &e) {
        // The screen stays as it was, to correct and run again.
        PageControl1->SetActivePage(TabProcessamento);
        // The same message goes to the log and to a dialog.
        MemoMensagem->appendPlainText(e.message());
        Mensagem(e.message(), 4);
    }
}

// Collects the loading's orders for this company, locks them, and asks the database to validate
// each one. If none is refused, each order is invoiced on the server. The transaction is confirmed
// and edit mode ends in both branches, so a refused run also leaves the screen read-only with the
// refusals in the log.
void TFormFat::fatura()
{
    const int carregamento = Carregamento();
    const int empresa = CodigoEmpresa;
    QList<int> pedidos;
    for (auto q = AbreConsulta(QStringLiteral("select pvcod from pv where pvcarcod = :0 and pvempparcod = :1 order by "
                                              "pvcod"),
                               QVariantList{carregamento, empresa});
         !q->Eof(); q->Next())
        pedidos << q->Fields()[0]->AsInteger();
    // Everything the run changes is locked first: a second workstation
    // invoicing this loading waits here, then finds it invoiced.
    kv::TravaPedidosFaturamento(empresa, pedidos);

    // Validation runs per order through f_validar_faturamento. When RecusasFaturamento returns
    // anything, no order is invoiced and only its list is shown.
    const QStringList recusas =
        kv::RecusasFaturamento(QStringLiteral("select f_validar_faturamento(pvempparcod,pvcod) as mensagem from pv where "
                                              "pvcarcod = :0 and pvempparcod = :1 "),
                               {carregamento, empresa});
    if (!recusas.isEmpty()) {
        MemoMensagem->Clear();
        for (const QString &r : recusas)
            MemoMensagem->appendPlainText(r);
    } else {
        PageControl1->SetActivePage(TabProcessamento);
        const kv::DadosFaturamento dados = Dados();
        // In the orders' order, so that a run and its log read the same on
        // every workstation.
        const auto pedidosDe = [&](const char *sql) {
            std::vector<std::pair<int, int>> lista;
            for (auto q = AbreConsulta(QString::fromLatin1(sql), carregamento); !q->Eof(); q->Next())
                lista.emplace_back(q->Fields()[0]->AsInteger(), q->Fields()[1]->AsInteger());
            return lista;
        };
        // The second pass handles only orders with positive pvindice, passing kv::PedidoIndice of
        // the order's code with the same shared dados.
        for (const auto &[pedido, empresaPedido] :
             pedidosDe("select pvcod,pvempparcod from pv where pvcarcod=:0 order by pvcod"))
            MemoMensagem->appendPlainText(kv::FaturaPedidoServidor(pedido, empresaPedido, dados));
        for (const auto &[pedido, empresaPedido] :
             pedidosDe("select pvcod,pvempparcod from pv where pvindice>0 and pvcarcod = :0 order by pvcod"))
            MemoMensagem->appendPlainText(kv::FaturaPedidoServidor(kv::PedidoIndice(pedido), empresaPedido, dados));
        // Started before the commit: it waits for the invoices it picks up.
        kv::IniciaTransmissorNFe();
    }
    TControleTransacao::ConfirmarTransacao(this);
    estado(false);
    PageControl1->SetActivePage(TabProcessamento);
}

// Prints the ROMANEIO report with P_CARCOD set to the open loading. With no loading open,
// Carregamento gives 0 and the user sees the exception's message.
void TFormFat::tbImprRomaneioClick(TObject *)
{
    try {
        if (Carregamento() <= 0)
            throw Exception(QStringLiteral("Fature o carregamento."));
        GerenciadorImpressao(QStringLiteral("ROMANEIO"), QStringLiteral("P_CARCOD=") + QString::number(Carregamento()));
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// Escape is consumed so the base handler never sees it. Outside edit mode it closes the form. In
// edit mode, confirming only leaves edit mode and the form stays open. Every other key goes to
// TFormBase.
void TFormFat::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    if (Key != VK_ESCAPE) {
        TFormBase::FormKeyDown(Sender, Key, Shift);
        return;
    }
    Key = 0;
    if (!m_editando) {
        Close();
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == mrYes)
        estado(false);
}

// The question is asked only in edit mode with both transporter and vehicle filled. Yes runs the
// full invoicing with its own error handling and then closes. No closes without invoicing. Any
// other answer sets caNone and keeps the form open.
void TFormFat::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (m_editando && !EditT->Text().trimmed().isEmpty() && !EditV->Text().trimmed().isEmpty()) {
        switch (Mensagem(QStringLiteral("Deseja faturar antes de sair?"), 2)) {
        case mrYes:
            tbFaturarClick(tbFaturar);
            break;
        case mrNo:
            break;
        default:
            Action = caNone;
            return;
        }
    }
    // QueryCar is closed before the base close runs.
    QueryCar.Close();
    TFormBase::FormClose(Sender, Action);
}
