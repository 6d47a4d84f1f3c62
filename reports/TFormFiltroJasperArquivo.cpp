/*
 * Builds and runs the run screen of a custom report. kv::AbreRelatorioArquivo has the report's
 * definition written from the database, creates the form, sets ArquivoXML and the captions, and
 * calls CriaFiltros. CriaFiltros reads that definition and lays its filters out on Panel2.
 * tbGerarClick passes each filter's name and value to a TRelatorioVisualizador and runs it in the
 * format chosen in rgFormato.
 */
#include "reports/TFormFiltroJasperArquivo.h"

#include "core/ListaForms.h"
#include "core/TRelatorioJasper.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "reports/PainelTitulo.h"
#include "reports/TCriadorFiltrosJasper.h"
#include "reports/TDMXMLRelatorio.h"
#include "reports/TDadosRelatorioJasper.h"

TFormFiltroJasperArquivo *FormFiltroJasperArquivo = nullptr;

TFormFiltroJasperArquivo::TFormFiltroJasperArquivo(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormFiltroJasperArquivo"));
    SetCaption(QStringLiteral("Filtro Arquivo"));
    resize(640, 480);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("PanelTitulo"));

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    rgFormato = new TRadioGroup(this, QStringLiteral("Formato Saída"));
    rgFormato->SetName(QStringLiteral("rgFormato"));
    rgFormato->SetAlign(alTop);
    rgFormato->SetHeight(44);
    rgFormato->SetColumns(3);
    rgFormato->SetItems({QStringLiteral("Visualizar"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    // Index 1, PDF, is the preselected format.
    rgFormato->SetItemIndex(1);

    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetAlign(alClient);

    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormFiltroJasperArquivo::~TFormFiltroJasperArquivo()
{
    // The widgets' controls go with the panel; drop the widgets first.
    m_criador.reset();
    // AbreRelatorioArquivo overwrites the global for each new screen, so it is cleared only while
    // it still points at this form.
    if (FormFiltroJasperArquivo == this)
        FormFiltroJasperArquivo = nullptr;
}

void TFormFiltroJasperArquivo::CriaFiltros()
{
    // A second call replaces both the definition and the creator with fresh ones.
    m_definicao = std::make_unique<TDadosRelatorioJasper>();
    m_criador = std::make_unique<TCriadorFiltrosJasper>(this, Panel2);
    m_definicao->Arquivo = ArquivoXML;
    // Arquivo keeps the name as given. Only the read goes through kv::ArquivoTrabalhoRelatorio,
    // which resolves it to a path.
    m_definicao->CarregaArquivo(kv::ArquivoTrabalhoRelatorio(ArquivoXML));
    m_criador->LimpaControles();
    m_criador->CriaFiltros(*m_definicao);
    m_criador->DesenhaFiltros();
}

void TFormFiltroJasperArquivo::tbGerarClick(TObject *)
{
    // Clicking before CriaFiltros has run does nothing.
    if (!m_definicao || !m_criador)
        return;
    TRelatorioVisualizador relatorio(m_definicao->Jasper);
    for (const TFJParamValor &p : m_criador->RetornaParametros())
        relatorio.AdicionaParametro(p.Nome, p.Valor);
    const int item = rgFormato->ItemIndex();
    // Maps the radio index to a run mode: 1 (PDF) gives 1 and 2 (Excel) gives 2. Any other value,
    // including 0 (Visualizar) or -1 for no choice, gives 0.
    relatorio.Executa(item == 1 ? 1 : item == 2 ? 2 : 0);
}

namespace kv {

void AbreRelatorioArquivo(int codigo, const QString &rotina, const QString &descricao)
{
    // The definition file is written before the form exists, so the CriaFiltros call below reads
    // the fresh file.
    TDMXMLRelatorio().GravaArquivoXML(codigo);
    auto *tela = new TFormFiltroJasperArquivo();
    // If any setup step throws, the half-built form is deleted and the exception passes on. The
    // global and the open-forms registry are only set after every step has succeeded.
    try {
        tela->ArquivoXML = rotina + QStringLiteral(".xml");
        tela->SetCaption(descricao);
        tela->PanelTitulo->SetCaption(descricao);
        tela->CriaFiltros();
    } catch (...) {
        delete tela;
        throw;
    }
    FormFiltroJasperArquivo = tela;
    RegistraFormAberto(tela);
    tela->Show();
}

} // namespace kv
