/*
 * Imports a chosen spreadsheet of freight bills for one carrier into a single launch date. The
 * constructor builds the file picker, the carrier lookup and the fixed series and model fields,
 * and wires the toolbar. tbGravarClick checks that a carrier and a file are filled in, then runs
 * ImportaPlanilha through kv::ComAviso. ImportaPlanilha reads the file, asks for confirmation of
 * the date, gathers the form's values into kv::DadosImportacaoConhecimentos and hands both to
 * kv::ImportaConhecimentos.
 */
#include "purchasing/freight/TFrmCFreteXml.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/freight/PlanilhaConhecimentos.h"
#include "registers/RotinasCadastros.h"

// Global instance pointer; the destructor resets it only when the instance being destroyed is the
// one it points to.
TFrmCFreteXml *FrmCFreteXml = nullptr;

TFrmCFreteXml::TFrmCFreteXml(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmCFreteXml"));
    SetCaption(QStringLiteral("Importar Conhecimento de Frete"));
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("IMPORTAR CONHECIMENTO DE FRETE"));
    ToolBar1 = kv::BarraPadrao(this, {}, 60, 36);
    ToolBar1->move(0, 30);
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Importar"), QString(), 1);
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    GroupBoxArquivo = new TGroupBox(this, QStringLiteral("Local do Arquivo"));
    GroupBoxArquivo->setGeometry(8, 74, 520, 56);
    EditArquivo = kv::CaixaDescricao(GroupBoxArquivo, "EditArquivo", 8, 22, 450);
    bbArquivo = new TButton(GroupBoxArquivo);
    bbArquivo->SetName(QStringLiteral("bbArquivo"));
    bbArquivo->SetCaption(QStringLiteral("..."));
    bbArquivo->setGeometry(464, 20, 40, 26);
    // The picked path overwrites the edit's text; only the trimmed text of this edit is used
    // later.
    bbArquivo->OnClick = [this](TObject *) {
        EditArquivo->SetText(EscolheArquivoAbrir(this, QStringLiteral("Planilhas (*.xlsx *.csv)"),
                                                 QStringLiteral("Importar Conhecimento de Frete")));
    };

    GroupBoxDados = new TGroupBox(this, QStringLiteral("Dados"));
    GroupBoxDados->setGeometry(8, 136, 520, 110);
    QWidget *g = GroupBoxDados;
    kv::RotuloEm(g, "Fornecedor", 8, 18);
    EditFornecedor = kv::CaixaDescricao(g, "EditFornecedor", 8, 36, 60);
    bbFornecedor = kv::BotaoBusca(g, "bbFornecedor", 70, 36);
    EditFornecedorDes = kv::CaixaDescricao(g, "EditFornecedorDes", 98, 36, 400);
    // Carriers only: suppliers of type 'TR'.
    new TCriadorLookup(EditFornecedor, {EditFornecedorDes}, bbFornecedor,
                       ProvedorSQL(QStringLiteral("select pardes as fornecedor from forn join par on parcod=forparcod "
                                                  "and fortforcod='TR' and forparcod =:0 "),
                                   QStringLiteral("select parcod,pardes as fornecedor from forn join par on "
                                                  "parcod=forparcod and fortforcod='TR' and pardes like :0 order by "
                                                  "fornecedor ")));
    // Series, sub-series and model are copied unchanged into every imported bill, so these
    // starting values ("U", empty, "08") apply to the whole file.
    EditSerie = kv::LeituraEm(g, "EditSerie", "Série", 8, 62, 50);
    EditSerie->SetText(QStringLiteral("U"));
    EditSubSerie = kv::LeituraEm(g, "EditSubSerie", "Sub-série", 66, 62, 60);
    EditModelo = kv::LeituraEm(g, "EditModelo", "Modelo NF", 134, 62, 60);
    EditModelo->SetText(QStringLiteral("08"));
    kv::RotuloEm(g, "Data de Lançamento", 220, 62);
    DataLancamento = kv::DataEm(g, "DataLancamento", 220, 78);
    resize(540, 260);

    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(38); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFrmCFreteXml::~TFrmCFreteXml()
{
    if (FrmCFreteXml == this)
        FrmCFreteXml = nullptr;
}

void TFrmCFreteXml::tbGravarClick(TObject *)
{
    // Only the carrier code is checked here, not its description, so any non-blank code passes
    // this test.
    if (EditFornecedor->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Selecione um Fornecedor."), 4);
        return;
    }
    if (EditArquivo->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Selecione o arquivo a ser importado."), 4);
        return;
    }
    kv::ComAviso([this] { ImportaPlanilha(); });
}

void TFrmCFreteXml::ImportaPlanilha()
{
    // The file is read before the confirmation dialog, so the date question comes only after the
    // file has been loaded.
    const auto planilha = kv::LePlanilha(EditArquivo->Text().trimmed());
    // The import continues only when the dialog returns 6; any other answer leaves the database
    // untouched.
    if (Mensagem(QStringLiteral("Tem certeza que deseja importar conhecimentos da data de ") +
                     DataLancamento->Date().toString(QStringLiteral("dd/MM/yyyy")),
                 16) != 6)
        return;
    kv::DadosImportacaoConhecimentos d;
    d.empresa = CodigoEmpresa;
    // QString::toInt yields 0 for text that is not a whole number, so a mistyped code reaches the
    // import as carrier 0.
    d.fornecedor = EditFornecedor->Text().toInt();
    d.serie = EditSerie->Text();
    d.subSerie = EditSubSerie->Text();
    d.modelo = EditModelo->Text();
    d.data = DataLancamento->Date();
    // Every row or none: a failing row is named, and nothing stays.
    kv::ImportaConhecimentos(*planilha, d);
    // Reached only when ImportaConhecimentos returns normally.
    Mensagem(QStringLiteral("Importação realizada com sucesso"), 8);
}
