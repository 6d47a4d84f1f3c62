/*
 * Builds the accounting-environment form on top of the shared book form and ties together its
 * three jobs: the book run, the accounting export and the cash statement. The constructor adds the
 * operation-type boxes to the book tab, builds an export tab and a reports tab, and binds the
 * buttons and the create event. The book run first checks the options with VerificaOpcoesZezuri,
 * then rebuilds the operation-type filter and hands a fresh set of options to GeradorZezuri. The
 * export passes the company, its own period and the export folder to ExportacaoContabilZezuri, and
 * shows its validation lines and progress. Printing passes the statement period and the chosen
 * format on, and a BaseException from the book or the export is shown as a warning instead of
 * propagating.
 */
#include "fiscal/files/zezuri/TFormAmbienteZezuri.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "fiscal/files/zezuri/ExportacaoContabil.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"

#include <QProgressBar>

// The destructor clears this pointer, but only when it points at the instance being destroyed.
TFormAmbienteZezuri *FormAmbienteZezuri = nullptr;

TFormAmbienteZezuri::TFormAmbienteZezuri(QWidget *parent)
    : TFormLivroPipe(parent, {QStringLiteral("FormAmbienteZezuri"), QStringLiteral("Ambiente Zezuri"),
                              QStringLiteral("AMBIENTE ZEZURI [v22.04.25.01]"), 560,
                              QStringLiteral("Modelo NF Venda"), QStringLiteral("Modelo NF Devolução"), 240})
{
    // Each operation-type box starts checked, so a new form admits all four types until the user
    // unchecks some.
    auto marca = [](QWidget *pai, const char *nome, const QString &texto, int x, int y) {
        auto *c = new TCheckBox(pai, texto);
        c->SetName(QLatin1String(nome));
        c->SetBounds(x, y, 130, 20);
        c->SetChecked(true);
        return c;
    };
    QWidget *t = TabSheet1;
    // Sales are always in the book.
    CheckVendas = marca(t, "CheckVendas", QStringLiteral("Vendas"), 8, 52);
    // It is disabled while checked, so Opcoes and MontaFiltroTiposOperacao read vendas as true
    // unless code elsewhere changes the box.
    CheckVendas->SetEnabled(false);
    CheckCompras = marca(t, "CheckCompras", QStringLiteral("Compras"), 144, 52);
    CheckEntradas = marca(t, "CheckEntradas", QStringLiteral("Outras Entradas"), 280, 52);
    CheckSaidas = marca(t, "CheckSaidas", QStringLiteral("Outras Saídas"), 416, 52);
    // Only the sale model field stays visible on this form; the return model field is hidden.
    LabelCodModeloNFDev->SetVisible(false);
    EditCodModeloNFDev->SetVisible(false);

    auto rotulo = [](QWidget *pai, const QString &texto, int x, int y) {
        (new TLabel(pai, texto))->SetBounds(x, y, 80, 16);
    };
    auto data = [](QWidget *pai, const char *nome, int x, int y) {
        auto *d = new TDateTimePicker(pai);
        d->SetName(QLatin1String(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->SetBounds(x, y, 110, 22);
        return d;
    };
    // Lays out one row at height y: a code edit, its search button and a read-only description.
    // The description is left out of the Tab order because the lookup created below fills it.
    auto codigo = [](QWidget *pai, const char *nomes[3], int y, TEdit *&cod, TBitBtn *&botao, TEdit *&des) {
        cod = new TEdit(pai);
        cod->SetName(QLatin1String(nomes[0]));
        cod->SetBounds(90, y, 70, 22);
        botao = new TBitBtn(pai);
        botao->SetName(QLatin1String(nomes[1]));
        botao->SetBounds(164, y, 24, 22);
        des = new TEdit(pai);
        des->SetName(QLatin1String(nomes[2]));
        des->SetBounds(192, y, 280, 22);
        des->SetReadOnly(true);
        des->SetTabStop(false);
    };
    // Creates a radio group with one column per item, so all items sit on a single row, with the
    // first item preselected.
    auto opcoes = [](QWidget *pai, const char *nome, const QString &titulo, const QStringList &itens, int x, int y,
                     int largura) {
        auto *rg = new TRadioGroup(pai, titulo);
        rg->setObjectName(QLatin1String(nome));
        rg->SetItems(itens);
        rg->SetColumns(int(itens.size()));
        rg->SetItemIndex(0);
        rg->setGeometry(x, y, largura, 44);
        return rg;
    };

    TabExportacao = new TTabSheet(PageControl1, QStringLiteral("Exportação"));
    TabExportacao->SetName(QStringLiteral("TabExportacao"));
    QWidget *e = TabExportacao;
    // The group has a single choice, which is already selected.
    rgExporta = opcoes(e, "rgExporta", QString(), {QStringLiteral("Centro de custo")}, 8, 4, 200);
    rotulo(e, QStringLiteral("De"), 8, 56);
    dtExpDe = data(e, "dtExpDe", 90, 54);
    rotulo(e, QStringLiteral("Até"), 210, 56);
    dtExpAte = data(e, "dtExpAte", 250, 54);
    rotulo(e, QStringLiteral("Empresa"), 8, 86);
    const char *empresa[3] = {"EditEmp", "bbEmp", "EditEmpDes"};
    codigo(e, empresa, 84, EditEmp, bbEmp, EditEmpDes);
    rotulo(e, QStringLiteral("Caixa"), 8, 114);
    const char *caixa[3] = {"EditCxCod", "bbCx", "EditCxDes"};
    codigo(e, caixa, 112, EditCxCod, bbCx, EditCxDes);
    bbGerar = new TButton(e, QStringLiteral("&Gerar"));
    bbGerar->SetName(QStringLiteral("bbGerar"));
    bbGerar->SetBounds(390, 140, 82, 26);
    Memo2 = new TMemo(e);
    Memo2->SetName(QStringLiteral("Memo2"));
    Memo2->SetReadOnly(true);
    Memo2->SetBounds(8, 172, 464, 150);
    ProgressBarExporta = new QProgressBar(e);
    ProgressBarExporta->setObjectName(QStringLiteral("ProgressBarExporta"));
    ProgressBarExporta->setGeometry(8, 328, 464, 18);
    ProgressBarExporta->setVisible(false);
    // The company lookup uses two queries. The first resolves a typed code to its description, and
    // the second searches descriptions for the typed text. Both join par with emp, so only
    // participants that are companies appear.
    new TCriadorLookup(EditEmp, {EditEmpDes}, bbEmp,
                       ProvedorSQL(QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod "
                                                  "where parcod =:0 "),
                                   QStringLiteral("select parcod as Código, pardes as Descrição from emp join par on "
                                                  "parcod = empparcod where cast(pardes as varchar(254)) like :0 order "
                                                  "by pardes")));
    // The cash-register lookup follows the same pattern: the code resolves to cxdes, and the
    // search matches cxdes ordered by description.
    new TCriadorLookup(EditCxCod, {EditCxDes}, bbCx,
                       ProvedorSQL(QStringLiteral("select cxdes as Descrição from cx where cxcod=:0 "),
                                   QStringLiteral("select cxcod as Código,cxdes as Descrição from cx where cxdes like "
                                                  ":0 order by Descrição")));

    TabRelatorios = new TTabSheet(PageControl1, QStringLiteral("Relatórios"));
    TabRelatorios->SetName(QStringLiteral("TabRelatorios"));
    // The reports tab holds its own page control, whose single "Conta" page carries the statement
    // filters.
    auto *conta = new TPageControl(TabRelatorios);
    conta->SetName(QStringLiteral("PageControlRelatorios"));
    conta->SetAlign(alClient);
    auto *tabConta = new TTabSheet(conta, QStringLiteral("Conta"));
    auto *filtros = new TGroupBox(tabConta, QStringLiteral("Filtros"));
    filtros->SetBounds(8, 8, 470, 150);
    rotulo(filtros, QStringLiteral("De"), 8, 26);
    Dti = data(filtros, "Dti", 40, 24);
    rotulo(filtros, QStringLiteral("Até"), 160, 26);
    Dtf = data(filtros, "Dtf", 200, 24);
    rgFormato = opcoes(filtros, "rgFormato", QStringLiteral("Formato"),
                       {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")}, 8, 56,
                       360);
    bbImprimir = new TButton(filtros, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(8, 110, 90, 26);
    // Both statement dates start at the moment given by DataHoraServidor, read once so that they
    // are equal.
    const QDateTime agora = DataHoraServidor();
    Dti->SetDateTime(agora);
    Dtf->SetDateTime(agora);

    // tbGerarClick overrides the base form's handler, so only the form's own buttons and the
    // create event are bound here.
    bbGerar->OnClick = [this](TObject *s) { bbGerarClick(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFormAmbienteZezuri::~TFormAmbienteZezuri()
{
    // The base form's destroy step runs before the global pointer is released.
    FormDestroy(this);
    if (FormAmbienteZezuri == this)
        FormAmbienteZezuri = nullptr;
}

void TFormAmbienteZezuri::FormCreate(TObject *)
{
    // The book tab is shown first, whatever page was active before.
    PageControl1->SetActivePage(TabSheet1);
    LeEscolhas(false);
    // The export starts from the book's remembered period; it does not
    // remember its own.
    dtExpDe->SetDate(Dtinicio->Date());
    dtExpAte->SetDate(Dtfim->Date());
}

void TFormAmbienteZezuri::MontaFiltroTiposOperacao()
{
    // The filter is kept on the form rather than passed along; GeraArquivoAtoCotepe rebuilds it
    // before each run, so it always follows the boxes' current state.
    FiltroTiposOperacao = kv::fiscal::FiltroTiposOperacao(CheckVendas->Checked(), CheckCompras->Checked(),
                                                          CheckSaidas->Checked(), CheckEntradas->Checked());
}

kv::fiscal::OpcoesZezuri TFormAmbienteZezuri::Opcoes() const
{
    kv::fiscal::OpcoesZezuri o;
    // PreencheOpcoes fills the fields shared by the book forms. The four type flags are then taken
    // from the boxes, which replaces the struct's defaults of true.
    PreencheOpcoes(o);
    o.vendas = CheckVendas->Checked();
    o.compras = CheckCompras->Checked();
    o.saidas = CheckSaidas->Checked();
    o.entradas = CheckEntradas->Checked();
    return o;
}

// Any failure is shown as a warning; no half-written file is left.
void TFormAmbienteZezuri::tbGerarClick(TObject *)
{
    try {
        // The options are checked before a generator exists, so a warning stops the click before
        // anything is created.
        const QString aviso = kv::fiscal::VerificaOpcoesZezuri(Opcoes());
        if (!aviso.isEmpty()) {
            Mensagem(aviso, 4);
            return;
        }
        GeraArquivoAtoCotepe();
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormAmbienteZezuri::GeraArquivoAtoCotepe()
{
    MontaFiltroTiposOperacao();
    // Opcoes is read again here, so the generator sees the same box state the filter was just
    // built from. The generator lives only for this call.
    kv::fiscal::GeradorZezuri gerador(Opcoes());
    LigaProgresso(gerador);
    // When the CFOP question is declined, Executa returns false and nothing further is shown.
    gerador.Executa();
}

// Any failure is shown as a warning; no half-written file is left.
void TFormAmbienteZezuri::bbGerarClick(TObject *)
{
    try {
        // Only the company, the export dates and the export folder reach the export; the
        // cash-register fields are not passed.
        const int empresa = TextoParaInteiro(EditEmp->Text());
        const QString pasta = kv::fiscal::PastaExportacaoZezuri();
        kv::fiscal::ExportacaoContabilZezuri exportacao(empresa, dtExpDe->Date(), dtExpAte->Date(), pasta);
        // Each validation callback replaces the memo's contents with the lines it receives.
        exportacao.Validacao = [this](const QStringList &linhas) { Memo2->SetLines(linhas); };
        // Inicio sizes the bar to the title count, resets it and shows it. For example, with 40
        // titles the bar reaches its end after 40 Avanca calls.
        exportacao.Inicio = [this](int titulos) {
            ProgressBarExporta->setRange(0, titulos);
            ProgressBarExporta->setValue(0);
            ProgressBarExporta->setVisible(true);
        };
        // Avanca processes pending events after each step, so the bar repaints while the export
        // runs in this thread.
        exportacao.Avanca = [this] {
            ProgressBarExporta->setValue(ProgressBarExporta->value() + 1);
            Application().ProcessMessages();
        };
        // A false result means the period had no open title, and in that case no file exists.
        if (exportacao.Executa())
            Mensagem(QStringLiteral("Arquivo exportado com sucesso em: ") + pasta, 8);
        else
            Mensagem(QStringLiteral("Nenhum título em aberto no período: nenhum arquivo foi gerado."), 8);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormAmbienteZezuri::bbImprimirClick(TObject *)
{
    // The format is passed as the radio index in the order the group was built: 0 is preview, 1 is
    // PDF and 2 is Excel.
    kv::fiscal::ImprimeExtratoCaixaZezuri(Dti->Date(), Dtf->Date(), rgFormato->ItemIndex());
}
