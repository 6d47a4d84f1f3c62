/*
 * Defines the fiscal report forms. Five of them are TFormRelFiltro filters like the finance ones,
 * built with the same helpers and read back by control name in Parametros. TFormLFApPISCOFINS is
 * instead a plain TForm laid out by hand, with its own toolbar, date pickers and event handlers,
 * and it runs its report directly from tbGerarClick. That form fills its dates from server time in
 * FormCreate and frees itself on close. Its destructor clears the global FormLFApPISCOFINS when it
 * points at this form.
 */
#include "reports/TFormRelFiscal.h"

#include "core/EstadoBotoes.h"
#include "core/ListaForms.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/PainelTitulo.h"

TFormLFApPISCOFINS *FormLFApPISCOFINS = nullptr;
TFormRelEntrSaiProduto *FormRelEntrSaiProduto = nullptr;
TFormRelApuracaoICMSAnalitico *FormRelApuracaoICMSAnalitico = nullptr;
TFormRelApuracaoIPI *FormRelApuracaoIPI = nullptr;
TFormRelAnualLavra *FormRelAnualLavra = nullptr;
TFormRelControleAcesso *FormRelControleAcesso = nullptr;

namespace {

// A macro is not bound by the anonymous namespace, so S is usable in the whole file.
#define S QStringLiteral

} // namespace

// --- PIS/COFINS summary -------------------------------------------------

TFormLFApPISCOFINS::TFormLFApPISCOFINS(QWidget *parent) : TForm(parent)
{
    SetName(S("FormLFApPISCOFINS"));
    SetCaption(S("Apuração de PIS/COFINS"));
    // Key preview lets the form's OnKeyDown and OnKeyPress handlers see keys typed into its child
    // controls.
    SetKeyPreview(true);
    resize(420, 200);

    Panel5 = CriaPainelTitulo(this, S("Panel5"), S("APURAÇÃO DE PIS/COFINS [v17.02.01.1]"));

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(S("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbGerar = new TToolButton(ToolBar1, S("tbGerar"), S("&Gerar"),
                              S("Revisa a disponibilidade de estoque para os itens dos pedidos"));
    ToolBar1->AddSeparator();
    // Taken from the shared default button, then given its own caption and hint.
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetCaption(S("&Sair"));
    tbSair->SetHint(S("Retorna"));

    GroupBox1 = new TGroupBox(this, S("Período"));
    GroupBox1->SetName(S("GroupBox1"));
    GroupBox1->SetAlign(alClient);
    auto *inicio = new TLabel(GroupBox1, S("Início"));
    inicio->SetBounds(16, 24, 100, 17);
    Dti = new TDateTimePicker(GroupBox1);
    Dti->SetName(S("Dti"));
    Dti->setDisplayFormat(S("dd/MM/yyyy"));
    Dti->SetBounds(16, 42, 110, 21);
    auto *fim = new TLabel(GroupBox1, S("Fim"));
    fim->SetBounds(140, 24, 100, 17);
    Dtf = new TDateTimePicker(GroupBox1);
    Dtf->SetName(S("Dtf"));
    Dtf->setDisplayFormat(S("dd/MM/yyyy"));
    Dtf->SetBounds(140, 42, 110, 21);

    // Handlers are bound only after every control exists, because they use Dti, Dtf and the
    // toolbar buttons. Each lambda captures this and forwards to the member handler.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

// FormClose sets caFree, so the form is deleted after closing. Clearing the global here keeps it
// from pointing at a deleted form, and only when it points at this one.
TFormLFApPISCOFINS::~TFormLFApPISCOFINS()
{
    if (FormLFApPISCOFINS == this)
        FormLFApPISCOFINS = nullptr;
}

void TFormLFApPISCOFINS::FormCreate(TObject *)
{
    // Server time is read once, so both pickers open on the same value.
    const QDateTime agora = DataHoraServidor();
    Dti->SetDateTime(agora);
    Dtf->SetDateTime(agora);
}

void TFormLFApPISCOFINS::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
}

void TFormLFApPISCOFINS::FormPaint(TObject *)
{
    TrazMensagemFrente(nullptr);
}

void TFormLFApPISCOFINS::FormClose(TObject *, TCloseAction &Action)
{
    RegistraFormFechado(this);
    // caFree hands deletion of the form to the framework once closing finishes.
    Action = caFree;
}

void TFormLFApPISCOFINS::tbGerarClick(TObject *)
{
    // Always the viewer, always the company of the session.
    TRelatorioVisualizador r(S("kv_apura_piscofins_resumo"));
    // Only the date of each picker is passed. This report reads P_DTINI and P_DTFIM.
    r.AdicionaParametroData(S("P_DTINI"), QDateTime(Dti->Date(), QTime()));
    r.AdicionaParametroData(S("P_DTFIM"), QDateTime(Dtf->Date(), QTime()));
    // The form has no company control, so the session value is the only source for P_EMP.
    r.AdicionaParametroInteiro(S("P_EMP"), CodigoEmpresa);
    r.Executa(0);
}

void TFormLFApPISCOFINS::tbSairClick(TObject *)
{
    Close();
}

// --- entries and exits by product ---------------------------------------

TFormRelEntrSaiProduto::TFormRelEntrSaiProduto(QWidget *parent)
    : TFormRelFiltro(S("FormRelEntrSaiProduto"), S("Relatório Entrada/Saida por Produto"),
                     S("RELATÓRIO ENTRADA/SAÍDA POR PRODUTO [v16.11.01.1]"), parent)
{
    Periodo(QString(), S("De / Até"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Combo(S("cbApresentacao"), S("Apresentação"),
          {S("Produto"), S("Departamento"), S("Seção"), S("Categoria"), S("Subcategoria")});
}

// This form has no any-date box, so only the two dates, the company and the presentation index are
// sent.
void TFormRelEntrSaiProduto::Parametros(ParametrosRelatorio &p)
{
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Texto(S("P_EMP"), S("EditEmp"))
        .Indice(S("P_APR"), S("cbApresentacao"), 1);
}

// --- ICMS summary -------------------------------------------------------

TFormRelApuracaoICMSAnalitico::TFormRelApuracaoICMSAnalitico(QWidget *parent)
    : TFormRelFiltro(S("FormRelApuracaoICMSAnalitico"), S("Relatório Apuração de ICMS Analítico"),
                     S("RELATÓRIO APURAÇÃO DE ICMS ANALÍTICO [v16.11.18.1]"), parent)
{
    Periodo(QString(), S("De / Até"), true);
    Combo(S("cbTipoDt"), S("Tipo de Data"), {S("Dt.Emissão"), S("Dt.Lançamento")});
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Combo(S("cbApresentacao"), S("Apresentação"), {S("Produto"), S("NCM"), S("Data")});
}

void TFormRelApuracaoICMSAnalitico::Parametros(ParametrosRelatorio &p)
{
    // cbTipoDt goes out through IndiceTexto, whereas the other forms send their date type through
    // Indice.
    p.Flag(S("P_DTQD"), S("cbQualquerdata"))
        .IndiceTexto(S("P_TPDT"), S("cbTipoDt"), 1)
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Texto(S("P_EMP"), S("EditEmp"))
        .Indice(S("P_APR"), S("cbApresentacao"), 1);
}

// --- IPI summary --------------------------------------------------------

TFormRelApuracaoIPI::TFormRelApuracaoIPI(QWidget *parent)
    : TFormRelFiltro(S("FormRelApuracaoIPI"), S("Relatório Apuração de IPI"),
                     S("RELATÓRIO APURAÇÃO DE IPI [v16.11.18.1]"), parent)
{
    Periodo(QString(), S("De / Até"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
}

// This report takes P_DTINI and P_DTFIM rather than the P_DTDE and P_DTATE used by the other
// filters.
void TFormRelApuracaoIPI::Parametros(ParametrosRelatorio &p)
{
    p.Data(S("P_DTINI"), S("Dti")).Data(S("P_DTFIM"), S("Dtf")).Texto(S("P_EMP"), S("EditEmp"));
}

// --- annual mining report -----------------------------------------------

TFormRelAnualLavra::TFormRelAnualLavra(QWidget *parent)
    : TFormRelFiltro(S("FormRelAnualLavra"), S("Relatório Anual de Lavra"),
                     S("RELATÓRIO ANUAL DE LAVRA (RAL) [v26.03.06.1]"), parent)
{
    Periodo(QString(), S("De / Até"));
    // Multi, so Parametros reads EditEmp through Multi. The client lookup is single and goes out
    // as text.
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Lookup(S("Cli"), S("Cliente"), LookupCliente());
}

void TFormRelAnualLavra::Parametros(ParametrosRelatorio &p)
{
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Texto(S("P_CLI"), S("EditCli"))
        .Multi(S("P_EMP"), S("EditEmp"));
}

// --- access control -----------------------------------------------------

TFormRelControleAcesso::TFormRelControleAcesso(QWidget *parent)
    : TFormRelFiltro(S("FormRelControleAcesso"), S("Relatório Controle de Acesso"),
                     S("RELATÓRIO CONTROLE DE ACESSO [v16.09.08.1]"), parent)
{
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    // The join with usu limits both statements to partners that have a usu row.
    Lookup(S("Usu"), S("Usuário"),
           {S("select pardes as Descrição from usu join par on parcod = usufunparcod where parcod =:0 "),
            S("select parcod as Código, pardes as Descrição from usu join par on parcod = usufunparcod where "
              "cast(pardes as varchar(254)) like :0 order by pardes")});
    Combo(S("cbGrupo"), S("Agrupamento"), {S("Usuário"), S("Rotina")});
    // Environments are the menu rows without a form; routines those with one.
    Lookup(S("Amb"), S("Ambiente"),
           {S("select menudes as Descrição from menu where  menuform = '' and menucod=:0"),
            S("select menucod as Código, menudes as Descrição from menu where menuform = '' and cast(menudes as "
              "varchar(254)) like :0 order by menucod")});
    Lookup(S("Rot"), S("Rotina"),
           {S("select menudes as Descrição from menu where menuform is not null and menucod =:0 "),
            S("select menucod as Código, menudes as Descrição from menu where menuform is not null and cast(menudes "
              "as varchar(254)) like :0 order by menudes")});
}

// All four lookups are single and go out together as text. The index of cbGrupo goes out as
// P_GRUPO.
void TFormRelControleAcesso::Parametros(ParametrosRelatorio &p)
{
    p.Textos({{"P_EMP", "EditEmp"}, {"P_FUNCOD", "EditUsu"}, {"P_AMB", "EditAmb"}, {"P_ROT", "EditRot"}})
        .Indice(S("P_GRUPO"), S("cbGrupo"), 1);
}
