/*
 * The gatekeeper's screen is built in code as a two-page wizard. Page 0 picks the kind of trip;
 * escolheTipo clears everything and opens page 1 with either the loading box or the occurrence
 * box. A lookup, fed statements by SQLPortaria, fills the trip's fields, including the hidden gate
 * record code in EditPortCod. MostrarPortaria then shows the exit and entry areas according to
 * what that record already holds, and always after PrepararEventos has reset them. executa checks
 * the chosen event, passes KM, date, time, observation, vehicle and driver to TServicoPortaria,
 * and on success returns to page 0 with a cleared screen.
 */
#include "logistics/loading/TFormPortaria.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TFormAguarde.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "logistics/loading/TDMPortaria.h"
#include "logistics/loading/TServicoPortaria.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QVariantList>

// The destructor sets this back to nullptr only when it still points at the instance being
// destroyed.
TFormPortaria *FormPortaria = nullptr;

namespace tformportaria {

// The company is the session's, a number: written into the statements the
// lookups build; the typed code or pattern is the statements' parameter.
QString sqlCarregamentoPorCodigo()
{
    // One row for loading :0 of the session company, only while its entry or exit posting time is
    // still empty. The inner join on t drops loadings with no order item whose pviqtdeatecar is
    // above 0. The twelve columns follow the order of the twelve edits filled from the code:
    // number, date, value, vehicle code and name, driver code and name, status, order count,
    // weight, volume, gate record. The gate record is the highest portcod of type 'C' for the
    // loading.
    return QStringLiteral(
               "select c.carnum as \"Numero\", c.carcadhorario, "
               "(select sum(pvvltotalatecar) from pv where pvcarcod = c.carcod and pvempparcod = c.carempparcod and "
               "exists (select 1 from pvi where pvipvcod = pvcod and pvipvempparcod = pvempparcod and pviqtdeatecar > "
               "0)) as valorate, v.veicod as \"Cod_Vei\", v.veides as \"Veiculo\", c.carmotparcod, m.pardes, c.carsta, "
               "t.qtdepv, t.pesob, t.vol, (select max(portcod) from portaria where portcarcod = c.carcod and "
               "porttipooper = 'C') as \"Cod_Portaria\" from car c join (select pvcarcod, pvempparcod, count(distinct "
               "pvcod) as qtdepv, sum(uvepesobruto*pviqtdeatecar) as pesob, sum(uvevolume*pviqtdeatecar) as vol from pv "
               "join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod and pviqtdeatecar > 0 left join uve on "
               "pviprocod = uveprocod and pviuvecod = uvecod group by pvcarcod, pvempparcod) t on t.pvcarcod = c.carcod "
               "and t.pvempparcod = c.carempparcod left join vei v on v.veicod = c.carveicod left join par m on "
               "m.parcod = c.carmotparcod where c.carcod = :0 and c.carempparcod = %1 and "
               "(c.carportariaentradahorariolan is null or c.carportariasaidahorariolan is null)")
        .arg(CodigoEmpresa);
}

QString sqlCarregamentoLista()
{
    // The list matches the typed pattern against the code cast to text. It keeps the same
    // open-posting filter and, through the exists clause, the same need for a loaded item as the
    // by-code statement, so any row picked here can then be loaded by code. Newest codes come
    // first.
    return QStringLiteral(
               "select c.carcod as \"Codigo\", c.carnum as \"NumCarreg\", c.carcadhorario as \"Data\", c.carsta as "
               "\"Status\", v.veicod as \"Cod_Veiculo\", v.veides as \"Veiculo\", c.carmotparcod as \"Motorista\", "
               "m.pardes as \"Nome\" from car c left join vei v on v.veicod = c.carveicod left join par m on m.parcod = "
               "c.carmotparcod where c.carempparcod = %1 and cast(c.carcod as varchar(254)) like :0 and "
               "(c.carportariaentradahorariolan is null or c.carportariasaidahorariolan is null) and exists (select 1 "
               "from pv join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod and pviqtdeatecar > 0 where "
               "pvcarcod = c.carcod and pvempparcod = c.carempparcod) order by c.carcod desc")
        .arg(CodigoEmpresa);
}

// Both forms share one column list that ends inside the where clause, so each form appends its own
// "and" condition. The by-code form leaves out the Codigo column, so its first eleven columns fall
// in the order of the eleven edits given to the occurrence lookup, ending with the gate record in
// EditPortCod. That record is the highest portcod of type 'S' linked to the occurrence.
QString sqlOcorrencia(bool porCodigo)
{
    const QString colunas = QStringLiteral(
        "o.portocorrdes as \"Descricao\", o.portocorrveicod as \"Cod_Vei\", v.veides as \"Veiculo\", "
        "o.portocorrmotparcod as \"Cod_Motorista\", m.pardes as \"Nome_Motorista\", s.servportcod as \"Cod_Servico\", "
        "s.servportdes as \"Descricao_Servico\", o.portocorrservportvl as \"Valor_Servico\", e.parcod as "
        "\"Cod_Empresa\", e.pardes as \"Nome_Empresa\", p.portcod as \"Cod_Portaria\", p.portsaidahorario as "
        "\"Dt_Saida\" from portariaocorr o left join vei v on v.veicod = o.portocorrveicod left join par m on "
        "m.parcod = o.portocorrmotparcod left join servicoportaria s on s.servportcod = o.portocorrservportcod left "
        "join par e on e.parcod = o.portocorrempparcod left join portaria p on p.portcod = (select max(portcod) from "
        "portaria where portportocorrcod = o.portocorrcod and porttipooper = 'S') where o.portocorrempparcod = %1 ");
    return porCodigo ? (QStringLiteral("select ") + colunas + QStringLiteral("and o.portocorrcod = :0")).arg(CodigoEmpresa)
                     : (QStringLiteral("select o.portocorrcod as \"Codigo\", ") + colunas
                        + QStringLiteral("and cast(o.portocorrcod as varchar(254)) like :0 order by o.portocorrcod"))
                           .arg(CodigoEmpresa);
}

// A label 16 pixels high sits at y and the edit below it at y+16. A null label gives a bare edit,
// used for the descriptions beside a code. Edits are read-only unless false is passed, as for the
// code and KM fields.
TEdit *portEdit(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura, bool leitura = true)
{
    if (rotulo) {
        auto *l = new TLabel(pai, QString::fromUtf8(rotulo));
        l->SetBounds(x, y, largura, 16);
    }
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, largura, 22);
    e->SetReadOnly(leitura);
    return e;
}

// Buttons without text are the 22-pixel lookup buttons beside an edit; captioned buttons are 28
// pixels high.
TBitBtn *portBotao(QWidget *pai, const char *nome, const QString &texto, int x, int y, int largura = 24)
{
    auto *b = new TBitBtn(pai, texto);
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, largura, texto.isEmpty() ? 22 : 28);
    return b;
}

TDateTimePicker *portData(QWidget *pai, const char *nome, TDateTimeKind tipo, int x, int y)
{
    auto *d = new TDateTimePicker(pai, tipo);
    d->SetName(QString::fromLatin1(nome));
    d->SetBounds(x, y, 100, 22);
    return d;
}

// The KM typed, read as a whole number; a text that is not one is refused
// naming the field.
int portKM(TEdit *campo)
{
    // A failed conversion comes back as a TExcecaoEdit pointing at the field, which executa
    // catches and shows as a message.
    try {
        return StrToInt(campo->Text().trimmed());
    } catch (const Exception &) {
        throw TExcecaoEdit(QStringLiteral("Informe um valor válido para KM (maior que zero)."), campo, true);
    }
}

} // namespace tformportaria

using namespace tformportaria;

// Page 0 (tsTipoViagem) holds the two kind buttons and page 1 (tsPortaria) the trip and event
// fields; the wizard pages are addressed by these indexes.
TFormPortaria::TFormPortaria(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormPortaria"));
    SetCaption(QStringLiteral("Portaria"));
    SetKeyPreview(true);
    resize(820, 600);
    PanelTitulo = new TPanel(this, QStringLiteral("PORTARIA [v26.07.23.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(28);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    tsTipoViagem = new TTabSheet(PageControl1, QStringLiteral("Tipo de Viagem"));
    tsTipoViagem->SetName(QStringLiteral("tsTipoViagem"));
    tsPortaria = new TTabSheet(PageControl1, QStringLiteral("Portaria"));
    tsPortaria->SetName(QStringLiteral("tsPortaria"));

    bbTVServico = portBotao(tsTipoViagem, "bbTVServico", QStringLiteral("Serviço"), 200, 120, 180);
    bbTVCarregamento = portBotao(tsTipoViagem, "bbTVCarregamento", QStringLiteral("Carregamento"), 420, 120, 180);

    // The loading box and the occurrence box get identical bounds and overlap; escolheTipo shows
    // only one of them.
    GroupBoxCarregamento = new TGroupBox(tsPortaria, QStringLiteral("Informações Carregamento"));
    GroupBoxCarregamento->SetName(QStringLiteral("GroupBoxCarregamento"));
    GroupBoxCarregamento->SetBounds(8, 4, 790, 140);
    QWidget *g = GroupBoxCarregamento;
    EditCarCod = portEdit(g, "EditCarCod", "Código", 8, 16, 70, false);
    bbCar = portBotao(g, "bbCar", QString(), 82, 32);
    EditCarNum = portEdit(g, "EditCarNum", "Número", 112, 16, 70);
    EditCarData = portEdit(g, "EditCarData", "Data", 188, 16, 140);
    EditCarQtdePed = portEdit(g, "EditCarQtdePed", "Qtde Pedidos", 334, 16, 90);
    EditCarValor = portEdit(g, "EditCarValor", "Valor", 430, 16, 110);
    EditCarPeso = portEdit(g, "EditCarPeso", "Peso", 546, 16, 110);
    EditCarVolume = portEdit(g, "EditCarVolume", "Volume", 662, 16, 110);
    EditCarStatus = portEdit(g, "EditCarStatus", "Status", 8, 62, 60);
    EditCarMotCod = portEdit(g, "EditCarMotCod", "Motorista", 74, 62, 70);
    EditCarMotDes = portEdit(g, "EditCarMotDes", nullptr, 148, 62, 250);
    EditCarVeiCod = portEdit(g, "EditCarVeiCod", "Veículo", 404, 62, 70);
    EditCarVeiDes = portEdit(g, "EditCarVeiDes", nullptr, 478, 62, 250);

    GroupBoxOcorrencia = new TGroupBox(tsPortaria, QStringLiteral("Informações de Ocorrencia de Portaria"));
    GroupBoxOcorrencia->SetName(QStringLiteral("GroupBoxOcorrencia"));
    GroupBoxOcorrencia->SetBounds(8, 4, 790, 140);
    g = GroupBoxOcorrencia;
    EditOcorrCod = portEdit(g, "EditOcorrCod", "Código", 8, 16, 70, false);
    bbServPO = portBotao(g, "bbServPO", QString(), 82, 32);
    EditOcorrDes = portEdit(g, "EditOcorrDes", "Descrição", 112, 16, 330);
    EditOcorrEmpCod = portEdit(g, "EditOcorrEmpCod", "Empresa", 448, 16, 60);
    EditOcorrEmpDes = portEdit(g, "EditOcorrEmpDes", nullptr, 512, 16, 260);
    EditOcorrMotCod = portEdit(g, "EditOcorrMotCod", "Motorista", 8, 62, 60);
    EditOcorrMotDes = portEdit(g, "EditOcorrMotDes", nullptr, 72, 62, 180);
    EditOcorrVeiCod = portEdit(g, "EditOcorrVeiCod", "Veículo", 258, 62, 60);
    EditOcorrVeiDes = portEdit(g, "EditOcorrVeiDes", nullptr, 322, 62, 150);
    EditOcorrServCod = portEdit(g, "EditOcorrServCod", "Serviço", 478, 62, 50);
    EditOcorrServDes = portEdit(g, "EditOcorrServDes", nullptr, 532, 62, 140);
    EditOcorrServVl = portEdit(g, "EditOcorrServVl", "Valor", 678, 62, 94);

    GroupBoxSaida = new TGroupBox(tsPortaria, QStringLiteral("Saída"));
    GroupBoxSaida->SetName(QStringLiteral("GroupBoxSaida"));
    GroupBoxSaida->SetBounds(8, 150, 390, 70);
    // The KM edits are created editable; MostrarPortaria locks one once its event is recorded.
    EditSaidaKM = portEdit(GroupBoxSaida, "EditSaidaKM", "KM", 8, 16, 100, false);
    (new TCompCtrl(EditSaidaKM))->AceitarDigitos();
    DTSaidaData = portData(GroupBoxSaida, "DTSaidaData", dtkDate, 120, 32);
    DTSaidaHora = portData(GroupBoxSaida, "DTSaidaHora", dtkTime, 230, 32);
    // Seconds are displayed because executa keeps the seconds of the event time.
    DTSaidaHora->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    GroupBoxEntrada = new TGroupBox(tsPortaria, QStringLiteral("Entrada"));
    GroupBoxEntrada->SetName(QStringLiteral("GroupBoxEntrada"));
    GroupBoxEntrada->SetBounds(408, 150, 390, 70);
    EditEntradaKM = portEdit(GroupBoxEntrada, "EditEntradaKM", "KM", 8, 16, 100, false);
    (new TCompCtrl(EditEntradaKM))->AceitarDigitos();
    DTEntradaData = portData(GroupBoxEntrada, "DTEntradaData", dtkDate, 120, 32);
    DTEntradaHora = portData(GroupBoxEntrada, "DTEntradaHora", dtkTime, 230, 32);
    DTEntradaHora->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    PanelObs = new TPanel(tsPortaria, QStringLiteral("Observação"));
    PanelObs->SetName(QStringLiteral("PanelObs"));
    PanelObs->setGeometry(8, 226, 790, 120);
    MemoObs = new TMemo(PanelObs);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->setGeometry(4, 20, 780, 94);
    new TCompCtrl(MemoObs);
    // Filled as the last column by both lookups; MostrarPortaria and the entry and undo events
    // read the gate record from here.
    EditPortCod = new TEdit(tsPortaria);
    EditPortCod->SetName(QStringLiteral("EditPortCod"));
    EditPortCod->setVisible(false);
    bbVoltar = portBotao(tsPortaria, "bbVoltar", QStringLiteral("Voltar"), 8, 356, 120);
    bbDesfazer = portBotao(tsPortaria, "bbDesfazer", QStringLiteral("Desfazer Portaria"), 420, 356, 140);
    bbExecutarEntrada = portBotao(tsPortaria, "bbExecutarEntrada", QStringLiteral("Entrada"), 566, 356, 110);
    bbExecutarSaida = portBotao(tsPortaria, "bbExecutarSaida", QStringLiteral("Saída"), 682, 356, 110);

    // The handler of bbServPO is not assigned here; FormCreate assigns it after the lookups exist.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(0); };
    bbTVCarregamento->OnClick = [this](TObject *s) { bbTVCarregamentoClick(s); };
    bbTVServico->OnClick = [this](TObject *s) { bbTVServicoClick(s); };
    bbCar->OnClick = [this](TObject *s) { bbCarClick(s); };
    bbExecutarSaida->OnClick = [this](TObject *s) { bbExecutarSaidaClick(s); };
    bbExecutarEntrada->OnClick = [this](TObject *s) { bbExecutarEntradaClick(s); };
    bbDesfazer->OnClick = [this](TObject *s) { bbDesfazerClick(s); };
    bbVoltar->OnClick = [this](TObject *s) { bbVoltarClick(s); };
}

TFormPortaria::~TFormPortaria()
{
    if (FormPortaria == this)
        FormPortaria = nullptr;
}

void TFormPortaria::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // Both lookups share this provider; SQLPortaria tells them apart by the Sender edit.
    const TProvedorSQL provedor = [this](QObject *s, quint8 t, QString &sql) { SQLPortaria(s, t, sql); };
    // Kept in a member because bbServPOClick runs this lookup itself.
    m_lookupOcorrencia =
        new TCriadorLookup(EditOcorrCod,
                           {EditOcorrDes, EditOcorrVeiCod, EditOcorrVeiDes, EditOcorrMotCod, EditOcorrMotDes,
                            EditOcorrServCod, EditOcorrServDes, EditOcorrServVl, EditOcorrEmpCod, EditOcorrEmpDes,
                            EditPortCod},
                           bbServPO, provedor);
    // The loading's list button chooses and then prepares the events itself.
    new TCriadorLookup(EditCarCod,
                       {EditCarNum, EditCarData, EditCarValor, EditCarVeiCod, EditCarVeiDes, EditCarMotCod,
                        EditCarMotDes, EditCarStatus, EditCarQtdePed, EditCarPeso, EditCarVolume, EditPortCod},
                       nullptr, provedor);
    // Assigned after the lookup is built on bbServPO, so a click goes through bbServPOClick, which
    // runs the lookup and then resets and shows the gate fields.
    bbServPO->OnClick = [this](TObject *s) { bbServPOClick(s); };
    // The wizard opens on page 0, the choice of trip kind.
    m_assistente = std::make_unique<TWizardPageControl>(PageControl1);
    m_assistente->IrPara(0);
}

void TFormPortaria::SQLPortaria(QObject *Sender, quint8 Tipo, QString &SQL)
{
    // Kind 1 asks for the by-code statement and any other kind for the list. A Sender other than
    // the two code edits leaves SQL as it came.
    if (Sender == EditCarCod)
        SQL = Tipo == 1 ? sqlCarregamentoPorCodigo() : sqlCarregamentoLista();
    else if (Sender == EditOcorrCod)
        SQL = sqlOcorrencia(Tipo == 1);
}

// Clears the hidden record code and every edit in both boxes, including the read-only
// descriptions, then resets the event area.
void TFormPortaria::LimparTela()
{
    EditPortCod->Clear();
    for (TGroupBox *grupo : {GroupBoxCarregamento, GroupBoxOcorrencia})
        for (TEdit *e : grupo->findChildren<TEdit *>())
            e->Clear();
    PrepararEventos();
}

// Brings the event area back to its blank state: both KM fields editable, all pickers on the
// station clock and enabled, the groups hidden and all three action buttons disabled.
// MostrarPortaria turns on what applies afterwards.
void TFormPortaria::PrepararEventos()
{
    MemoObs->Clear();
    // Read once so the date and time defaults come from the same instant.
    const QDateTime agora = RelogioEstacao();
    for (TEdit *e : {EditSaidaKM, EditEntradaKM}) {
        e->Clear();
        e->SetReadOnly(false);
        e->SetColor(clWindow);
    }
    for (TDateTimePicker *d : {DTSaidaData, DTEntradaData})
        d->SetDate(agora.date());
    for (TDateTimePicker *d : {DTSaidaHora, DTEntradaHora})
        d->SetTime(agora.time());
    for (TDateTimePicker *d : {DTSaidaData, DTEntradaData, DTSaidaHora, DTEntradaHora})
        d->SetEnabled(true);
    MemoObs->SetReadOnly(false);
    GroupBoxSaida->setVisible(false);
    GroupBoxEntrada->setVisible(false);
    PanelObs->setVisible(false);
    for (TBitBtn *b : {bbExecutarEntrada, bbExecutarSaida, bbDesfazer})
        b->SetEnabled(false);
}

void TFormPortaria::MostrarPortaria()
{
    // An empty or non-numeric code becomes 0 here.
    const int codigo = EditPortCod->Text().trimmed().toInt();
    const QVariantList r =
        RetornaValor(QStringLiteral("select portcod, portdes, portsaidausuparcod, portsaidahorario, portsaidakm, "
                                    "portsaidaobs, portentradausuparcod, portentradahorario, portentradakm, "
                                    "portentradaobs from portaria where portcod = :0"),
                     codigo)
            .toList();
    GroupBoxSaida->setVisible(true);
    PanelObs->setVisible(true);
    MemoObs->SetReadOnly(false);
    // When no exit user is stored, including when the list is empty because no row came back,
    // value(2) gives 0. Only the exit group and its button are then offered.
    if (r.value(2).toInt() <= 0) {
        bbExecutarSaida->SetEnabled(true);
        return;
    }
    // Puts a recorded event's KM and timestamp into the fields and locks them so they cannot be
    // changed.
    auto mostra = [](TEdit *kmEdit, TDateTimePicker *d, TDateTimePicker *h, const QVariant &quando, const QVariant &km) {
        kmEdit->SetText(km.toString());
        kmEdit->SetReadOnly(true);
        kmEdit->SetColor(clInfoBk);
        d->SetDate(quando.toDateTime().date());
        h->SetTime(quando.toDateTime().time());
        d->SetEnabled(false);
        h->SetEnabled(false);
    };
    // Example: a record with an exit user and none for entry shows the locked exit, opens the
    // entry group with its button enabled and also enables the undo. When both users are present,
    // both sides are locked and the observation becomes read-only.
    mostra(EditSaidaKM, DTSaidaData, DTSaidaHora, r.value(3), r.value(4));
    MemoObs->SetText(r.value(5).toString());
    GroupBoxEntrada->setVisible(true);
    if (r.value(6).toInt() > 0) {
        mostra(EditEntradaKM, DTEntradaData, DTEntradaHora, r.value(7), r.value(8));
        MemoObs->SetReadOnly(true);
        bbVoltar->SetFocus();
    } else {
        bbExecutarEntrada->SetEnabled(true);
    }
    bbDesfazer->SetEnabled(true);
}

void TFormPortaria::PreencherCarregamento()
{
    // Fills the loading fields from the code left in EditCarCod after a list pick.
    PreencherPorSQL(sqlCarregamentoPorCodigo(), EditCarCod->Text().trimmed(),
                    {EditCarNum, EditCarData, EditCarValor, EditCarVeiCod, EditCarVeiDes, EditCarMotCod, EditCarMotDes,
                     EditCarStatus, EditCarQtdePed, EditCarPeso, EditCarVolume, EditPortCod});
}

void TFormPortaria::ValidarOrigem()
{
    // Requires the code of the kind chosen on page 0; the loading code for 0, the occurrence code
    // otherwise.
    if (TipoViagem == 0)
        ValidarEdit::EditNaoVazio(EditCarCod, QStringLiteral("Informe o Carregamento para o evento."), true);
    else
        ValidarEdit::EditNaoVazio(EditOcorrCod, QStringLiteral("Informe a Ocorrencia para o evento."), true);
}

void TFormPortaria::escolheTipo(quint8 tipo)
{
    // Set first because later calls such as ValidarOrigem and executa branch on it.
    TipoViagem = tipo;
    LimparTela();
    m_assistente->IrPara(1);
    GroupBoxCarregamento->setVisible(tipo == 0);
    GroupBoxOcorrencia->setVisible(tipo == 1);
    (tipo == 0 ? EditCarCod : EditOcorrCod)->SetFocus();
}

void TFormPortaria::bbTVCarregamentoClick(TObject *)
{
    escolheTipo(0);
}

void TFormPortaria::bbTVServicoClick(TObject *)
{
    escolheTipo(1);
}

void TFormPortaria::bbCarClick(TObject *)
{
    // When the search returns false, nothing on the screen changes.
    if (!Localiza(nullptr, {EditCarCod}, {}, sqlCarregamentoLista(), false, true, true))
        return;
    // Fill first, reset the event area, then show the gate record; in the reverse order
    // PrepararEventos would hide what MostrarPortaria showed.
    PreencherCarregamento();
    PrepararEventos();
    MostrarPortaria();
    EditCarCod->SetFocus();
    // Moves focus on from the code edit once its fields are filled.
    SelectNext(true);
}

void TFormPortaria::bbServPOClick(TObject *)
{
    // A cancelled lookup returns false and leaves the screen as it was.
    if (!m_lookupOcorrencia->ExecutarLookup(bbServPO))
        return;
    PrepararEventos();
    MostrarPortaria();
    EditOcorrCod->SetFocus();
    SelectNext(true);
}

void TFormPortaria::executa(quint8 operacao, const QString &pergunta, const QString &sucesso)
{
    // Any answer other than 6 leaves without checks or changes.
    if (Mensagem(pergunta, 16) != 6)
        return;
    try {
        ValidarOrigem();
        const bool saida = operacao == TServicoPortaria::opSaida;
        int quilometros = 0;
        // The undo needs no KM, so its count stays 0.
        if (operacao != TServicoPortaria::opDesfazer) {
            TEdit *campoKM = saida ? EditSaidaKM : EditEntradaKM;
            ValidarEdit::EditNaoVazio(campoKM, QStringLiteral("Informe o valor de KM para o evento."), true);
            quilometros = portKM(campoKM);
        }
        // ValidarOrigem has already refused an empty code; a non-numeric one is caught below as
        // Exception.
        const int codigoOrigem = StrToInt((TipoViagem == 0 ? EditCarCod : EditOcorrCod)->Text().trimmed());
        // The exit event receives the trip code; entry and undo receive the gate record. Example:
        // loading 120 with record 45 sends 120 for the exit and 45 for the entry.
        const int codigo = saida ? codigoOrigem : StrToInt(EditPortCod->Text().trimmed());
        // The wait dialog lives until this block ends, including when an exception leaves it.
        std::unique_ptr<TFormAguarde> aguarde(Aguarde(2));
        TServicoPortaria servico(TServicoPortaria::Tipo(TipoViagem), codigo, TServicoPortaria::Operacao(operacao));
        // The service uses the same clock as the form, so its posting stamps agree with the
        // defaults shown.
        servico.DM().RelogioEstacao = RelogioEstacao;
        servico.Observacao = MemoObs->Text();
        servico.KM = quilometros;
        // Every event other than the exit, the undo included, reads the entry pickers.
        const QDate dia = (saida ? DTSaidaData : DTEntradaData)->Date();
        const QTime hora = (saida ? DTSaidaHora : DTEntradaHora)->Time();
        // Milliseconds are dropped: 14:03:27.512 becomes 14:03:27.
        servico.DataHoraEvento = QDateTime(dia, QTime(hora.hour(), hora.minute(), hora.second()));
        TEdit *veiculo = TipoViagem == 0 ? EditCarVeiCod : EditOcorrVeiCod;
        TEdit *motorista = TipoViagem == 0 ? EditCarMotCod : EditOcorrMotCod;
        // An empty vehicle or driver code is sent as 0.
        servico.Veiculo = veiculo->Text().trimmed().toInt();
        servico.Motorista = motorista->Text().trimmed().toInt();
        servico.Executar();
    } catch (const TExcecaoEdit &e) {
        Mensagem(e.Message(), 4);
        return;
    } catch (const EAbort &) {
        // EAbort is rethrown instead of being shown as a message.
        throw;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    // Reached only when Executar succeeds: back to page 0, clear the screen, then report.
    m_assistente->IrPara(0);
    LimparTela();
    Mensagem(sucesso, 8);
}

void TFormPortaria::bbExecutarSaidaClick(TObject *)
{
    executa(TServicoPortaria::opSaida, QStringLiteral("Tem certeza que deseja executar o processo de Saída? "),
            QStringLiteral("Dados cadastrados com sucesso."));
}

void TFormPortaria::bbExecutarEntradaClick(TObject *)
{
    executa(TServicoPortaria::opEntrada, QStringLiteral("Tem certeza que deseja executar o processo de Entrada? "),
            QStringLiteral("Dados cadastrados com sucesso."));
}

void TFormPortaria::bbDesfazerClick(TObject *)
{
    executa(TServicoPortaria::opDesfazer, QStringLiteral("Tem certeza que deseja desfazer o processo de Entrada/Saída?"),
            QStringLiteral("Processo de Entrada/Saída Portaria desfeito com sucesso."));
}

void TFormPortaria::bbVoltarClick(TObject *)
{
    m_assistente->IrPara(0);
}

// Esc is set to 0 so it is treated as handled. On page 1 it asks before stepping back in the
// wizard; on page 0 it closes the form.
void TFormPortaria::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key != VK_ESCAPE)
        return;
    Key = 0;
    if (PageControl1->ActivePageIndex() == 1) {
        if (Mensagem(QStringLiteral("Tem certeza que deseja desistir da operação?"), 16) == 6)
            m_assistente->Voltar();
        return;
    }
    Close();
}

void TFormPortaria::tbSairClick(TObject *)
{
    Close();
}
