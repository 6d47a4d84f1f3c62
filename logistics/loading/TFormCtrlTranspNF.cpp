/*
 * Lists the company's invoices under a set of filters and lets the user give the marked ones a new
 * driver. The constructor builds the toolbar, the filter group at the top, the change group at the
 * bottom and the grid that shows QNF through DsNF, then wires the lookups and events.
 * bbSelecionarClick turns Filtro() into parameterised SQL and reopens QNF. Double-clicks and the
 * check column's title set the marks, which stay in QNF's cache while m_marcadas keeps their count
 * on the status bar. bbAplicarClick collects the marked rows, passes them with the new driver code
 * to kv::AlteraMotoristaNotas, then closes the list, so a new selection is needed to see the
 * result.
 */
#include "logistics/loading/TFormCtrlTranspNF.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TransporteNotas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

TFormCtrlTranspNF *FormCtrlTranspNF = nullptr;

namespace ctrltranspnf {

// Gives a driver's description from its code in :0, skipping partners whose parsit is 'I'; both
// driver lookups share it.
const char *const kMotoristaPorCodigo =
    "select pardes from par join mot on motparcod=:0 and parsit<>'I' and motparcod=parcod";
// Searches drivers by description with a like pattern in :0 and returns code, description and CPF,
// ordered by name; partners with parsit 'I' are left out.
const char *const kMotoristaBusca = "select motparcod,pardes as Descrição,parcnpjcpf as CPF from par join mot on pardes "
                                    "like :0 and parsit<>'I' and motparcod=parcod order by pardes";

} // namespace ctrltranspnf

TFormCtrlTranspNF::TFormCtrlTranspNF(QWidget *parent) : TFormBase(parent)
{
    using namespace ctrltranspnf;
    SetName(QStringLiteral("FormCtrlTranspNF"));
    SetCaption(QStringLiteral("Controle do Transporte de Notas Fiscais"));
    // Key preview lets the OnKeyDown handler wired at the end see keys before the focused control
    // does.
    SetKeyPreview(true);
    resize(1000, 680);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    GroupBoxFiltros = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    GroupBoxFiltros->SetAlign(alTop);
    GroupBoxFiltros->SetHeight(190);
    QWidget *f = GroupBoxFiltros;
    kv::RotuloEm(f, QStringLiteral("Número"), 8, 25, 70);
    EditNum = new TEdit(f);
    EditNum->SetName(QStringLiteral("EditNum"));
    EditNum->SetBounds(80, 22, 90, 22);
    (new TCompCtrl(EditNum))->AceitarNumeros();
    kv::RotuloEm(f, QStringLiteral("Série"), 180, 25, 40);
    EditSerie = new TEdit(f);
    EditSerie->SetName(QStringLiteral("EditSerie"));
    EditSerie->SetBounds(222, 22, 50, 22);
    EditSerie->SetMaxLength(4);
    kv::RotuloEm(f, QStringLiteral("Carregamento"), 290, 25, 80);
    EditCar = new TEdit(f);
    EditCar->SetName(QStringLiteral("EditCar"));
    EditCar->SetBounds(372, 22, 70, 22);
    (new TCompCtrl(EditCar))->AceitarDigitos();
    bbCar = new TBitBtn(f);
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetBounds(444, 22, 24, 22);
    // The members passed here are the ones the lookups further down hook up, so those lookups must
    // be created after this call.
    kv::CampoCodigo(f, "Cli", QStringLiteral("Cliente"), 8, 52, EditCli, bbCli, EditCliDes);
    kv::CampoCodigo(f, "Mot", QStringLiteral("Motorista"), 400, 52, EditMot, bbMot, EditMotDes);
    kv::RotuloEm(f, QStringLiteral("Valor da Nota Fiscal"), 8, 85, 130);
    kv::CamposFaixaValor(f, 140, 82, cbValor, EditValor1, LabelE, EditValor2);
    // The item order sets the index that Filtro() passes as tipoData, so reordering these captions
    // changes the meaning of the value kv::SqlNotasTransporte receives.
    RGData = kv::CriaOpcoes(f, "RGData", QStringLiteral("Data"),
                            {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída")},
                            8, 110, 330, 44);
    RGData->SetColumns(3);
    DtIni = new TDateTimePicker(f);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtIni->SetBounds(346, 126, 100, 22);
    DtFim = new TDateTimePicker(f);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtFim->SetBounds(452, 126, 100, 22);
    CheckQualquerData = new TCheckBox(f, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(560, 127, 110, 20);
    // As with RGData, the index of each caption is what reaches ordenacao in the filter.
    RGOrdenar = kv::CriaOpcoes(f, "RGOrdenar", QStringLiteral("Ordenar por"),
                               {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                                QStringLiteral("Dt. Saída"), QStringLiteral("Parceiro"), QStringLiteral("Carregamento")},
                               8, 156, 520, 32);
    RGOrdenar->SetColumns(5);
    CheckCrescente = new TCheckBox(f, QStringLiteral("Crescente"));
    CheckCrescente->SetName(QStringLiteral("CheckCrescente"));
    CheckCrescente->SetBounds(536, 164, 90, 20);
    // Checked by default, so results come in ascending order unless the user clears it.
    CheckCrescente->SetChecked(true);
    bbSelecionar = new TButton(f, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(880, 160, 100, 24);

    GroupBoxAlteracoes = new TGroupBox(this, QStringLiteral("Alterações"));
    GroupBoxAlteracoes->SetName(QStringLiteral("GroupBoxAlteracoes"));
    GroupBoxAlteracoes->SetAlign(alBottom);
    GroupBoxAlteracoes->SetHeight(56);
    // EditNovoMot is only read by bbAplicarClick, which keeps at most its first nine digits.
    kv::CampoCodigo(GroupBoxAlteracoes, "NovoMot", QStringLiteral("Motorista"), 8, 22, EditNovoMot, bbNovoMot,
                    EditNovoMotDes);
    bbAplicar = new TButton(GroupBoxAlteracoes, QStringLiteral("&aplicar"));
    bbAplicar->SetName(QStringLiteral("bbAplicar"));
    bbAplicar->SetBounds(400, 21, 90, 24);

    kv::PreparaLista(QNF, DsNF, "QNF");
    // The marks live only in the list's cache.
    QNF.SetCachedUpdates(true);
    // The grid is created after the top and bottom groups and takes the client area that is left
    // between them.
    DBGridNotas = kv::GradeLista(this, "DBGridNotas", DsNF, alClient, 0);
    // Column 0 is the mark column: clicking its title marks through kv::MarcaTodas, and
    // bbAplicarClick treats a row as marked when its check field is "X".
    kv::AdicionaColunas(DBGridNotas, {{"check", "", 19},
                                      {"nfnum", "Número", 70},
                                      {"nfserie", "Série", 45},
                                      {"nfparcod", "Cliente", 70},
                                      {"cliente", "Descrição", 250},
                                      {"nfdemi", "Dt de Emissão", 90},
                                      {"nfvc", "Valor", 90},
                                      {"nfpvcarcod", "Carregamento", 90},
                                      {"mot", "Motorista", 200}});
    // Panel 0 shows the number of listed invoices, and panel 2 shows the marked count that
    // mostraContagem writes.
    StatusBar1->Panels(1)->SetText(QStringLiteral("Notas Selecionadas:"));

    // The client lookup works like the driver ones, but it reads the cli table.
    new TCriadorLookup(EditCli, {EditCliDes}, bbCli,
                       kv::ProvedorFixo(QStringLiteral("select pardes from par join cli on cliparcod=:0 and "
                                                       "parsit<>'I' and cliparcod=parcod"),
                                        QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CPF from "
                                                       "par join cli on pardes like :0 and parsit<>'I' and "
                                                       "cliparcod=parcod order by pardes")));
    // The filter driver and the new driver use the same queries; each gets its own lookup over its
    // own edits and button.
    for (auto [codigo, descricao, botao] : {std::tuple{EditMot, EditMotDes, bbMot}, {EditNovoMot, EditNovoMotDes, bbNovoMot}})
        new TCriadorLookup(codigo, {descricao}, botao,
                           kv::ProvedorFixo(QString::fromUtf8(kMotoristaPorCodigo), QString::fromUtf8(kMotoristaBusca)));
    // The loadings whose invoices still have open instalments, with their
    // driver, newest first; chosen from the list only.
    bbCar->OnClick = [this](TObject *) {
        Localiza(nullptr, {EditCar}, {}, kv::SqlCarregamentosParcelasAbertas(CodigoEmpresa), true, true, true);
    };
    EditCar->OnKeyPress = [this](TObject *, QChar &k) { EspacoBusca(EditCar, k, nullptr, bbCar); };

    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    bbAplicar->OnClick = [this](TObject *s) { bbAplicarClick(s); };
    DBGridNotas->OnDblClick = [this](TObject *s) { DBGridNotasDblClick(s); };
    DBGridNotas->OnTitleClick = [this](TColumn *c) { DBGridNotasTitleClick(c); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // The base class handles the key first, then TeclaForm gets it with the invoice list's data
    // source.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) {
        TFormBase::FormKeyDown(s, k, sh);
        TeclaForm(&DsNF, k, nullptr, this);
    };
    kv::DefineAjudaEmpresa();
}

TFormCtrlTranspNF::~TFormCtrlTranspNF()
{
    // Clears the global pointer only when it refers to this instance, so destroying another
    // instance leaves it unchanged.
    if (FormCtrlTranspNF == this)
        FormCtrlTranspNF = nullptr;
}

void TFormCtrlTranspNF::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Each show sets the date range from the server's dates, not the local clock.
    kv::DatasDoServidor(DtIni, DtFim);
}

void TFormCtrlTranspNF::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Closing the query drops the list and any marks held in its cache.
    QNF.Close();
    TFormBase::FormClose(Sender, Action);
}

kv::FiltroNotasTransporte TFormCtrlTranspNF::Filtro() const
{
    // Copies the controls as they stand, with no checks; the value range is checked in
    // bbSelecionarClick before this is used.
    kv::FiltroNotasTransporte f;
    f.empresa = CodigoEmpresa;
    f.numero = EditNum->Text();
    f.serie = EditSerie->Text();
    f.cliente = EditCli->Text();
    f.motorista = EditMot->Text();
    f.carregamento = EditCar->Text();
    f.tipoData = RGData->ItemIndex();
    f.qualquerData = CheckQualquerData->Checked();
    f.de = DtIni->Date();
    f.ate = DtFim->Date();
    f.tipoValor = cbValor->ItemIndex();
    f.valor1 = EditValor1->Text();
    f.valor2 = EditValor2->Text();
    f.ordenacao = RGOrdenar->ItemIndex();
    f.crescente = CheckCrescente->Checked();
    return f;
}

void TFormCtrlTranspNF::mostraContagem()
{
    StatusBar1->Panels(2)->SetText(QString::number(m_marcadas));
}

void TFormCtrlTranspNF::bbSelecionarClick(TObject *)
{
    // An unreadable value range stops here, before QNF is closed, so the current list and its
    // marks are kept.
    if (!kv::FaixaValorLegivel(cbValor, EditValor1, EditValor2))
        return;
    const kv::SqlComParametros s = kv::SqlNotasTransporte(Filtro());
    QNF.Close();
    QNF.SQL.SetText(s.texto);
    // Parameters are set by position: parametros[0] goes to the first parameter of the text,
    // parametros[1] to the second, and so on.
    for (int i = 0; i < s.parametros.size(); ++i)
        QNF.Params[i].SetValue(s.parametros[i]);
    AbreTabela(&QNF);
    kv::FormataValores(QNF);
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde de Notas: ") + QString::number(QNF.RecordCount()));
    // A fresh list has no marks, so the counter restarts at zero and the mark column's title is
    // cleared.
    m_marcadas = 0;
    mostraContagem();
    DBGridNotas->Columns(0)->Title()->SetCaption(QString());
}

void TFormCtrlTranspNF::DBGridNotasDblClick(TObject *)
{
    // Double-clicks on a closed or empty list are ignored, so the counter cannot drift.
    if (!QNF.Active() || QNF.IsEmpty())
        return;
    // The count follows each toggle: with 3 marked, unmarking one gives 2, and marking one gives
    // 4.
    m_marcadas += kv::AlternaMarca(&QNF) ? 1 : -1;
    mostraContagem();
}

void TFormCtrlTranspNF::DBGridNotasTitleClick(TColumn *Column)
{
    if (!QNF.Active())
        return;
    // The mark column's title sets the counter from kv::MarcaTodas's result. Any other title
    // searches its column, but only when QNF has a field of that name.
    if (Column == DBGridNotas->Columns(0)) {
        m_marcadas = kv::MarcaTodas(&QNF, Column);
        mostraContagem();
        return;
    }
    if (QNF.FindField(Column->FieldName()))
        kv::BuscaDocumentoNaColuna(&QNF, Column->FieldName(), Column->Title()->Caption());
}

void TFormCtrlTranspNF::bbAplicarClick(TObject *)
{
    // Nothing is applied while the list is closed or empty.
    if (!QNF.Active() || QNF.IsEmpty()) {
        Mensagem(QStringLiteral("Não há notas para serem alteradas"), 8);
        return;
    }
    // Only digits are kept and at most nine of them, so "12.345-6" becomes "123456", which fits in
    // an int for toInt below.
    const QString motorista = SoDigitos(EditNovoMot->Text()).left(9);
    if (motorista.isEmpty()) {
        Mensagem(QStringLiteral("Selecione o novo motorista para as notas"), 4);
        return;
    }
    // Only a reply of 6 goes on; any other reply leaves the invoices and the marks untouched.
    if (Mensagem(QStringLiteral("Tem certeza que deseja alterar o motorista da(s) nota(s) selecionada(s)?"), 16) != 6)
        return;
    std::vector<kv::NotaTransporte> notas;
    // Controls are disabled while the walk moves the cursor through every row. First and
    // EnableControls afterwards put the grid back on the first row.
    QNF.DisableControls();
    for (QNF.First(); !QNF.Eof(); QNF.Next())
        if (QNF.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
            notas.push_back({QNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(),
                             QNF.FieldByName(QStringLiteral("nfnum"))->AsInteger(),
                             QNF.FieldByName(QStringLiteral("nfempparcod"))->AsInteger(),
                             QNF.FieldByName(QStringLiteral("nfserie"))->AsString(),
                             QNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger()});
    QNF.First();
    QNF.EnableControls();
    // A failure leaves every invoice as it was and the list open.
    kv::AlteraMotoristaNotas(motorista.toInt(), notas, this);
    // After success the list is closed and the marks are cleared; a new selection shows the
    // invoices with their new driver.
    QNF.Close();
    m_marcadas = 0;
    mostraContagem();
    Mensagem(QStringLiteral("Notas alteradas com sucesso"), 8);
}
