/*
 * Runs the receivables title screen, with a toolbar that drives the title frame and its
 * TLancamentoReceber, and a page that summarises titles. The lancamento object holds the title
 * dataset. Each state change of its DsCPR runs estado again, which sets the buttons from the
 * current routine's rights. Alterar and Baixar pass the loaded title to the renegotiation and
 * write-off screens: they fill those screens' filters and then click their select button. The
 * summary page uses the report data module's query when that module exists and a local query when
 * it does not. Closing the form shuts the title, payment and sharing queries, and an EAbort keeps
 * the form open.
 */
#include "finance/receivables/TFormCPRRec.h"

#include "core/CabecalhoEmpresa.h"
#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasData.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/PaginaResumo.h"
#include "finance/receivables/TDMCPRRel.h"
#include "finance/receivables/TFormBaiRC.h"
#include "finance/receivables/TFormCRecebBusca.h"
#include "finance/receivables/TFormDivParc.h"
#include "finance/receivables/TFormRenDocCReceb.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/AjustesSessao.h"
#include "shell/RegistroTelas.h"

#include <QChart>
#include <QChartView>
#include <QValueAxis>

// Global pointer to the form; nothing in this file assigns it.
TFormCPRRec *FormCPRRec = nullptr;

namespace {

// Separates the two sentences of the question that Alterar asks before it opens renegotiation.
const QString kQuebraReceber = QStringLiteral("\r\n");

} // namespace

// Lancamento is built in the initialiser list, with this form as its parent argument, so that the
// frame created below can be handed the same object.
TFormCPRRec::TFormCPRRec(QWidget *parent) : TFormBase(parent), Lancamento(new TLancamentoReceber(this))
{
    SetName(QStringLiteral("FormCPRRec"));
    SetCaption(QStringLiteral("Contas a Receber"));
    SetKeyPreview(true);
    resize(1000, 680);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("CONTAS A RECEBER [V22.05.06.01]"));
    // Creates the toolbar with its four standard buttons, storing each one through the paired
    // member pointer; the other buttons are then added to it one at a time.
    ToolBar1 = kv::BarraPadrao(this, {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                      {&tbExcluir, "tbExcluir"}},
                               72, 36);
    tbBaixar = new TToolButton(ToolBar1, QStringLiteral("tbBaixar"), QStringLiteral("Baixar"));
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbNovo->SetHint(QStringLiteral("Insere novo registro"));
    tbGravar->SetHint(QStringLiteral("Grava as alterações"));
    tbAjuda->SetHint(QStringLiteral("Conteúdo de Ajudas"));
    tbSair->SetHint(QStringLiteral("Retorna"));
    // Each button calls one member; tbSair only closes, so leaving goes through FormCloseQuery.
    tbNovo->OnClick = [this](TObject *) { Novo(); };
    tbGravar->OnClick = [this](TObject *) { Gravar(); };
    tbExcluir->OnClick = [this](TObject *) { Excluir(); };
    tbAlterar->OnClick = [this](TObject *) { Alterar(); };
    tbBaixar->OnClick = [this](TObject *) { Baixar(); };
    tbBuscar->OnClick = [this](TObject *) { Buscar(); };
    tbImprimir->OnClick = [this](TObject *) { Imprimir(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(98); };

    PageControl1 = new TPageControl(this);
    PageControl1->SetAlign(alClient);
    TabCadastro = new TTabSheet(PageControl1, QStringLiteral("Cadastro"));
    TabResumo = new TTabSheet(PageControl1, QStringLiteral("Resumo de Títulos"));

    Cadastro = new TFrameTituloReceber(TabCadastro, Lancamento);
    Cadastro->SetAlign(alClient);

    // "Resumo de Títulos".
    auto *filtro = new TGroupBox(TabResumo, QStringLiteral("Filtro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(110);
    // CodigoComLookup returns both the code edit and its description edit; the read-only edit
    // placed beside them is filled by neither of the two.
    const kv::CodigoBusca par = kv::CodigoComLookup(filtro, "EditResPar", "Parceiro", 8, 16, kv::ProvedorParceiroReceber());
    EditResPar = par.codigo;
    EditResParDes = par.descricao;
    EditResParFan = new TEdit(filtro);
    EditResParFan->SetReadOnly(true);
    EditResParFan->SetBounds(420, 32, 160, 22);
    const kv::CodigoBusca tc = kv::CodigoComLookup(filtro, "EditResTC", "Tipo de Cobrança", 8, 60, kv::ProvedorCobrancaReceber());
    EditResTC = tc.codigo;
    EditResTCDes = tc.descricao;
    kv::RotuloEm(filtro, "Data", 600, 16);
    DTPRes1 = kv::DataEm(filtro, "DTPRes1", 600, 32);
    DTPRes2 = kv::DataEm(filtro, "DTPRes2", 720, 32);
    kv::RotuloEm(filtro, "Agrupar", 600, 60);
    ComboAgrupar = new TComboBox(filtro);
    ComboAgrupar->SetName(QStringLiteral("ComboAgrupar"));
    ComboAgrupar->SetItems({QStringLiteral("Tipo de Cobrança"), QStringLiteral("Dia a Dia"), QStringLiteral("Mês a Mês"),
                            QStringLiteral("Ano a Ano")});
    ComboAgrupar->SetItemIndex(0);
    ComboAgrupar->SetBounds(600, 76, 160, 22);
    btSelecionar = new TButton(filtro);
    btSelecionar->SetName(QStringLiteral("btSelecionar"));
    btSelecionar->SetCaption(QStringLiteral("&Selecionar"));
    btSelecionar->SetBounds(840, 30, 100, 26);
    btSelecionar->OnClick = [this](TObject *) { SelecionarResumo(); };
    btExportar = new TButton(filtro);
    btExportar->SetName(QStringLiteral("btExportar"));
    btExportar->SetCaption(QStringLiteral("Exportar"));
    btExportar->SetBounds(840, 64, 100, 26);
    btExportar->OnClick = [this](TObject *) { ExportarResumo(); };
    // Totals line under the grid, filled by each SelecionarResumo run.
    LabelTotais = kv::RotuloEm(TabResumo, "", 8, 0);
    LabelTotais->SetAlign(alBottom);
    QResLocal.SetDatabase(vuzov);
    DsResLocal.SetDataSet(&QResLocal);
    // The grid's source is fixed here from whether DMCPRRel exists at construction;
    // SelecionarResumo sets it again each time to match the query Resumo() picked.
    DBGridResumo = kv::GradeEm(TabResumo, "DBGridResumo", DMCPRRel ? &DMCPRRel->DsRes : &DsResLocal, 0, 0, 0, 260, {});
    DBGridResumo->SetAlign(alTop);
    DBGridResumo->SetReadOnly(true);
    QResGrafico.SetName(QStringLiteral("QResGrafico"));
    QResGrafico.SetDatabase(vuzov);
    DsResGrafico.SetDataSet(&QResGrafico);
    Grafico = new QChartView(TabResumo);
    Grafico->setObjectName(QStringLiteral("Grafico"));
    Grafico->chart()->setTitle(QStringLiteral("Total do Resumo"));
    Grafico->setGeometry(0, 380, 900, 220);

    // The lancamento's yes/no questions are asked through Mensagem; for a possible duplicate, the
    // question is appended to the text it receives.
    Lancamento->ConfirmaPrazo = [](const QString &pergunta) { return Mensagem(pergunta, 16) == 6; };
    Lancamento->Titulo->AceitaDuplicado = [](const QString &texto) {
        return Mensagem(texto + QStringLiteral("Gostaria de lançar mesmo assim?"), 16) == 6;
    };
    // Captures the OnStateChange handler present at this point and calls it before estado, so the
    // handler set up earlier keeps running as well.
    Lancamento->Titulo->DsCPR.OnStateChange = [this, antes = Lancamento->Titulo->DsCPR.OnStateChange](TDataSource *d) {
        antes(d);
        estado();
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
    // teclaForm sets the key to 0 when it handles it, and the base handler then never sees it.
    OnKeyDown = [this](TObject *s, quint16 &tecla, TShiftState shift) {
        teclaForm(tecla);
        if (tecla)
            TFormBase::FormKeyDown(s, tecla, shift);
    };
    // The form always opens on the registration page.
    PageControl1->SetActivePage(TabCadastro);
}

TFormCPRRec::~TFormCPRRec() = default;

// With no rights provider set, the default DireitosRotina is used, so no flag equals "S" and
// HabilitaBotoes receives false for all three. Searching and write-off are enabled afterwards
// whatever the rights or the dataset state.
void TFormCPRRec::estado()
{
    const kv::DireitosRotina d = kv::DireitosRotinaAtual ? kv::DireitosRotinaAtual() : kv::DireitosRotina{};
    HabilitaBotoes(&Lancamento->Titulo->DsCPR, this, d.privi == u"S", d.prive == u"S", d.priva == u"S");
    tbBuscar->SetEnabled(true);
    tbBaixar->SetEnabled(true);
}

// Abre(0, 0) opens the lancamento with no title; Buscar later calls Abre with a real title and
// company. Both summary dates start on the server date, so the first summary covers only today.
void TFormCPRRec::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    Lancamento->Abre(0, 0);
    Cadastro->PanelRCA->SetVisible(true);
    const QDate hoje = DataHoraServidor().date();
    DTPRes1->SetDate(hoje);
    DTPRes2->SetDate(hoje);
    estado();
}

void TFormCPRRec::Novo()
{
    Cadastro->Novo();
}

// After confirmation, the frame receives the focused widget before the save. Any Exception from
// either step is shown and swallowed, so the form stays as it was.
void TFormCPRRec::Gravar()
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja continuar?"), 16) != 6)
        return;
    try {
        Cadastro->ConfereCodigoFocado(focusWidget());
        Lancamento->Gravar();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormCPRRec::Excluir()
{
    Cadastro->Excluir();
}

// Acts only when a title is loaded and its document is in one of the listed statuses. The
// renegotiation screen is then filtered by partner, document number and the launch date as both
// ends of its period. Its select button is clicked so it opens already on this title.
void TFormCPRRec::Alterar()
{
    TDataSet *t = &Lancamento->Titulo->QCPR;
    if (!t->Active() || t->IsEmpty())
        return;
    const QStringList vivos{kv::StatusDoc::Lancado,        kv::StatusDoc::Baixado,  kv::StatusDoc::Antecipado,
                            kv::StatusDoc::Custodia,       kv::StatusDoc::Renegociado,
                            kv::StatusDoc::AguardaCompensacao, kv::StatusDoc::Reapresentado,
                            kv::StatusDoc::DevolvidoReapresentavel, kv::StatusDoc::Devolvido,
                            QStringLiteral("PT"), QStringLiteral("EP"), QStringLiteral("NE")};
    if (!Lancamento->TemDocumento(vivos))
        return;
    if (Mensagem(QStringLiteral("Esta conta não pode ser alterada na rotina de Lançamento.") + kQuebraReceber
                     + QStringLiteral("Deseja abrir a rotina Renegociação de Contas a Receber para realizar a "
                                      "alteração?"),
                 16)
        != 6)
        return;
    kv::MostraTela(QStringLiteral("TFormRenDocCReceb"));
    if (!FormRenDocCReceb)
        return;
    const QDate lancamento = t->FieldByName(QStringLiteral("cprdlan"))->AsDateTime().date();
    FormRenDocCReceb->EditDev->SetText(t->FieldByName(QStringLiteral("cprparcod"))->AsString());
    FormRenDocCReceb->EditNF->SetText(t->FieldByName(QStringLiteral("cprdocnum"))->AsString());
    FormRenDocCReceb->DTP1->SetDate(lancamento);
    FormRenDocCReceb->DTP2->SetDate(lancamento);
    FormRenDocCReceb->tbSelecionar->Click();
}

// A title whose cprcod is 0 is treated as not effective. Lancado or Antecipado titles go to the
// write-off screen, filtered by partner, document and the emission date as both ends; that
// screen's first date option and its date check are set before ToolButton3 is clicked. Baixado
// titles get their own message, and every other status gets the not-effective message.
void TFormCPRRec::Baixar()
{
    TDataSet *t = &Lancamento->Titulo->QCPR;
    if (!t->Active() || t->IsEmpty() || t->FieldByName(QStringLiteral("cprcod"))->AsInteger() == 0) {
        Mensagem(QStringLiteral("O documento selecionado não esta efetivado, portanto não pode ser baixado."), 4);
        return;
    }
    if (Lancamento->TemDocumento({kv::StatusDoc::Lancado, kv::StatusDoc::Antecipado})) {
        if (Mensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a Receber para realizar a operação?"), 16)
            != 6)
            return;
        kv::MostraTela(QStringLiteral("TFormBaiRC"), kv::LadoReceber);
        if (!FormBaiRC)
            return;
        const QDate emissao = t->FieldByName(QStringLiteral("cprdemi"))->AsDateTime().date();
        FormBaiRC->ComboData->SetItemIndex(0);
        FormBaiRC->CheckQData->SetChecked(true);
        FormBaiRC->EditDev->SetText(t->FieldByName(QStringLiteral("cprparcod"))->AsString());
        FormBaiRC->EditNF->SetText(t->FieldByName(QStringLiteral("cprdocnum"))->AsString());
        FormBaiRC->DTPVenc1->SetDate(emissao);
        FormBaiRC->DTPVenc2->SetDate(emissao);
        FormBaiRC->ToolButton3->Click();
    } else if (Lancamento->TemDocumento({kv::StatusDoc::Baixado})) {
        Mensagem(QStringLiteral("Documento já baixado anteriormente."), 4);
    } else {
        Mensagem(QStringLiteral("O documento selecionado não esta efetivado, portanto não pode ser baixado."), 4);
    }
}

// The search runs as a modal dialog. Any pending edit on QCPR is cancelled before the chosen title
// and company are opened.
void TFormCPRRec::Buscar()
{
    TFormCRecebBusca busca(this);
    busca.AoEscolher = [this](int titulo, int empresa) {
        Lancamento->Titulo->QCPR.Cancel();
        Lancamento->Abre(titulo, empresa);
    };
    busca.ShowModal();
}

// The button stays disabled while printing so it cannot be pressed again. It is enabled again on
// both paths, including after a caught Exception. The report's "Data" parameter gets the server
// date with the city.
void TFormCPRRec::Imprimir()
{
    tbImprimir->SetEnabled(false);
    try {
        Cadastro->Imprime(QStringLiteral("ContaReceber.RAV"), {QStringLiteral("Data")},
                          {kv::DataComCidade(DataHoraServidor(), false)});
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
    tbImprimir->SetEnabled(true);
}

TQuery *TFormCPRRec::Resumo()
{
    return DMCPRRel ? &DMCPRRel->QRes : &QResLocal;
}

// The grouping index maps directly onto AgrupamentoResumo; -1, meaning no selection, is clamped to
// 0. The totals line uses the query's row count and the value returned by the chart drawer. Any
// Exception is shown, and the grid and label then stay as they were.
void TFormCPRRec::SelecionarResumo()
{
    try {
        kv::FiltroResumo f;
        f.Parceiro = kv::NumeroDigitado(EditResPar->Text());
        f.Cobranca = kv::NumeroDigitado(EditResTC->Text());
        f.De = DTPRes1->Date();
        f.Ate = DTPRes2->Date();
        f.Agrupar = static_cast<kv::AgrupamentoResumo>(std::max(0, ComboAgrupar->ItemIndex()));
        TQuery *res = Resumo();
        kv::AbreResumoTitulos(f, *res);
        DBGridResumo->SetDataSource(res == &QResLocal ? &DsResLocal : &DMCPRRel->DsRes);
        LabelTotais->SetCaption(
            kv::LinhaTotaisResumo(res->RecordCount(), kv::DesenhaGraficoResumo(f, QResGrafico, Grafico)));
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

// Exports whichever query Resumo() returns to "Resumo de títulos" in the desktop folder.
void TFormCPRRec::ExportarResumo()
{
    kv::ComAviso([&] {
        ExportaDados(Resumo(), PastaDesktop() + QStringLiteral("/Resumo de títulos"));
    });
}

// Escape is consumed only when Cadastro->Desiste() agrees, so it otherwise reaches the base
// handler. F1 opens help and is always consumed.
void TFormCPRRec::teclaForm(quint16 &tecla)
{
    if (tecla == VK_ESCAPE && Cadastro->Desiste()) {
        tecla = 0;
    } else if (tecla == VK_F1) {
        Application().HelpContext(98);
        tecla = 0;
    }
}

// FechaForm runs first. An EAbort from any step stops the remaining closes and keeps the form
// open; other exceptions are not caught here.
void TFormCPRRec::FormCloseQuery(TObject *, bool &CanClose)
{
    try {
        FechaForm(this, &Lancamento->Titulo->QCPR);
        Lancamento->Titulo->QCPRPg.Close();
        Lancamento->QueryRateio.Close();
        if (DMCPRRel) {
            DMCPRRel->QueryDocQui.Close();
            DMCPRRel->QueyDocAb.Close();
            DMCPRRel->QRes.Close();
        }
    } catch (const EAbort &) {
        CanClose = false;
    }
}
