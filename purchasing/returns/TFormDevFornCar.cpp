/*
 * Builds the return-by-loading screen and drives its work cycle. tbNovo clears everything and
 * enters the working state, which enables the header fields and import buttons. Esc, after
 * confirmation, or a successful save returns to idle. Header codes are validated when their edit
 * is left or through the "..." buttons, and each accepted code is remembered in an m_ string so an
 * unchanged code is not checked again. Loading items come from a map XML file or a manual dialog
 * into m_carregamento. distribui turns them into m_dist, which fills the grids and is what
 * tbGravarClick saves.
 */
#include "purchasing/returns/TFormDevFornCar.h"
#include "core/DataServidor.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "finance/TDMFin.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/returns/TFormDevFornCarInserir.h"
#include "purchasing/returns/RotinasRetorno.h"

#include <QFile>

// The destructor resets this to null when it names the instance being destroyed.
TFormDevFornCar *FormDevFornCar = nullptr;

namespace {

// The queries come in pairs. The first of each pair turns the code in :0 into its description, and
// the second searches descriptions matching :0 for the pick list. Both members of a pair apply the
// same filters.
const QString kOpnfCodigo = QStringLiteral(
    "select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf where "
    "(opnfcod = :0) and (opnfnat = 'S') and (opnftopnfcod in ('DF','AR','SR')) and opnfsit <> 'I' ");
const QString kOpnfBusca = QStringLiteral(
    "select opnfcod as Código, Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as "
    "Descrição from opnf where (Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) like :0) "
    "and (opnfnat = 'S') and (opnftopnfcod in ('DF','AR','SR')) and opnfsit <> 'I' order by 2");
const QString kFornCodigo =
    QStringLiteral("select pardes from forn join par on forparcod= :0 and forparcod=parcod");
const QString kFornBusca = QStringLiteral(
    "select forparcod as Código, pardes as Descrição,parcnpjcpf as CNPJ from forn join par on pardes like :0 and "
    "forparcod = parcod order by pardes");
const QString kMotivoCodigo = QStringLiteral("select tdvnf_descricao from tdvnf where tdvnf_id =:0");
const QString kMotivoBusca = QStringLiteral(
    "select tdvnf_id as codigo,tdvnf_descricao as Descricao from tdvnf where tdvnf_descricao like :0 order by "
    "tdvnf_descricao");
// Carriers are suppliers limited by fortforcod 'TR' and a parsit other than 'I'.
const QString kTranspCodigo = QStringLiteral(
    "select pardes from forn join par on forparcod= :0 and fortforcod = 'TR' and forparcod=parcod and parsit<>'I'");
const QString kTranspBusca = QStringLiteral(
    "select forparcod as Código, pardes as Descrição, parcnpjcpf as CNPJ from forn join par on pardes like :0 and "
    "fortforcod = 'TR' and forparcod=parcod and parsit<>'I' order by pardes");
const QString kVeiCodigo = QStringLiteral("select veides from vei where veicod = :0");
const QString kVeiBusca =
    QStringLiteral("select veicod as Código, veides as Descrição from vei where veides like :0 order by veides");

TEdit *campoDevForn(QWidget *pai, const char *rotulo, int x, int y, int largura, bool leitura = false)
{
    return kv::EditRotulado(pai, QString::fromUtf8(rotulo), x, y, largura, leitura);
}

// The button is placed 16 below y so it lines up with the edit that EditRotulado puts under its
// caption.
TBitBtn *botaoDevForn(QWidget *pai, int x, int y)
{
    auto *b = new TBitBtn(pai, QStringLiteral("..."));
    b->SetBounds(x, y + 16, 24, 24);
    return b;
}

TStringGrid *gradeDevForn(QWidget *pai, int x, int y, int l, int a, const QStringList &titulos)
{
    auto *g = new TStringGrid(pai);
    g->SetBounds(x, y, l, a);
    g->SetColCount(static_cast<int>(titulos.size()));
    g->SetTitles(titulos);
    return g;
}

int codigoDevForn(TEdit *e)
{
    // A code typed, 0 when empty; one that is no whole number is refused.
    return TextoParaInteiro(e->Text());
}

} // namespace

TFormDevFornCar::TFormDevFornCar(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormDevFornCar"));
    SetCaption(QStringLiteral("Devolução para Fornecedor por Carregamento"));
    resize(900, 620);
    // The title text comes from kv::TituloDevolucaoFornecedor.
    PanelTitulo = new TPanel(this, kv::TituloDevolucaoFornecedor());
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(90, 36);

    PageControl1 = new TPageControl(this);
    PageControl1->SetAlign(alClient);
    TabDevolucao = new TTabSheet(PageControl1, QStringLiteral("Devolução"));
    TabItensCar = new TTabSheet(PageControl1, QStringLiteral("Itens do Carregamento"));
    TabImportar = new TTabSheet(PageControl1, QStringLiteral("Importar Dados"));

    QWidget *t = TabDevolucao;
    EditOpnf = campoDevForn(t, "Operação", 8, 4, 60);
    bbOpnf = botaoDevForn(t, 70, 4);
    EditOpnfDes = campoDevForn(t, "", 98, 4, 300, true);
    EditForn = campoDevForn(t, "Fornecedor", 408, 4, 60);
    bbForn = botaoDevForn(t, 470, 4);
    EditFornDes = campoDevForn(t, "", 498, 4, 300, true);
    EditMotivo = campoDevForn(t, "Motivo da Devolução", 8, 48, 60);
    bbMotivo = botaoDevForn(t, 70, 48);
    EditMotivoDes = campoDevForn(t, "", 98, 48, 300, true);
    auto *lSaida = new TLabel(t, QStringLiteral("Dt.Saída"));
    lSaida->SetBounds(408, 48, 90, 16);
    DTSaida = new TDateTimePicker(t);
    DTSaida->SetBounds(408, 64, 110, 24);
    // Read-only. Filled with the number found in the imported map file.
    EditCarregamento = campoDevForn(t, "Carregamento", 528, 48, 100, true);
    auto *lModelo = new TLabel(t, QStringLiteral("Modelo"));
    lModelo->SetBounds(640, 48, 120, 16);
    ComboModelo = new TComboBox(t);
    ComboModelo->SetBounds(640, 64, 120, 24);
    // Each item begins with the two-character model code that tbGravarClick takes with left(2).
    ComboModelo->SetItems({QStringLiteral("55 - NFe"), QStringLiteral("01 - Formulário")});
    auto *lFrete = new TLabel(t, QStringLiteral("Tipo de Frete"));
    lFrete->SetBounds(770, 48, 110, 16);
    ComboTipoFrete = new TComboBox(t);
    ComboTipoFrete->SetBounds(770, 64, 110, 24);
    // The item order is the index into the fretes table in tbGravarClick: 0 to "0", 1 to "1", 2 to
    // "2", 3 to "9".
    ComboTipoFrete->SetItems({QStringLiteral("Emitente"), QStringLiteral("Destinatário"), QStringLiteral("Outros"),
                              QStringLiteral("Sem Frete")});
    EditTransp = campoDevForn(t, "Transportadora", 8, 92, 60);
    bbTransp = botaoDevForn(t, 70, 92);
    EditTranspDes = campoDevForn(t, "", 98, 92, 300, true);
    EditVei = campoDevForn(t, "Veículo", 408, 92, 60);
    bbVei = botaoDevForn(t, 470, 92);
    EditVeiDes = campoDevForn(t, "", 498, 92, 300, true);
    auto *lObs = new TLabel(t, QStringLiteral("Observação"));
    lObs->SetBounds(8, 136, 200, 16);
    MemoObs = new TMemo(t);
    MemoObs->SetBounds(8, 152, 870, 60);
    GridCab = gradeDevForn(t, 8, 220, 200, 300, {QStringLiteral("NF"), QStringLiteral("Série")});
    GridItens = gradeDevForn(t, 216, 220, 662, 300,
                             {QStringLiteral("Cód.Prod"), QStringLiteral("Ref"), QStringLiteral("Cód.Forn"),
                              QStringLiteral("Produto"), QStringLiteral("Qt.Devol")});
    GridMapa = gradeDevForn(TabItensCar, 8, 8, 870, 500,
                            {QStringLiteral("Cód.Prod"), QStringLiteral("Ref"), QStringLiteral("Cód.Forn"),
                             QStringLiteral("Produto"), QStringLiteral("Qtde. Disponível"),
                             QStringLiteral("Qtde. Informada"), QStringLiteral("Qtde. Notas Fiscais")});
    bbCapturarXML = new TBitBtn(TabImportar, QStringLiteral("Capturar XML"));
    bbCapturarXML->SetBounds(8, 8, 140, 30);
    bbInserirManual = new TBitBtn(TabImportar, QStringLiteral("Inserir Manualmente"));
    bbInserirManual->SetBounds(156, 8, 160, 30);
    MemoCritica = new TMemo(TabImportar);
    MemoCritica->SetBounds(8, 46, 870, 470);
    MemoCritica->SetReadOnly(true);

    // The default chooser offers XML files starting in the program folder. It is a public member,
    // so it can be replaced before use.
    EscolheArquivoMapa = [this] {
        return EscolheArquivoAbrir(this, QStringLiteral("NFe|*.XML"), QStringLiteral("Selecione o arquivo a importar"),
                                   kv::PastaPrograma());
    };
    tbNovo->OnClick = [this](TObject *) { tbNovoClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(53); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbCapturarXML->OnClick = [this](TObject *) { bbCapturarXMLClick(); };
    bbInserirManual->OnClick = [this](TObject *) { bbInserirManualClick(); };
    // Choosing a header row shows the distributed lines of that entry invoice.
    GridCab->OnSelectCell = [this](TObject *) { MostraItensDaNota(GridCab->currentRow()); };

    // A non-empty message passed as bloqueio locks that code once m_dist has lines. Transport and
    // vehicle pass an empty string, so they stay editable.
    const QString opBloq = QStringLiteral("A operação não pode ser alterada quando se tem item lançado!");
    const QString fornBloq = QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!");
    const QString motBloq = QStringLiteral("O motivo não pode ser alterado quando se tem item lançado!");
    // The messages are captured by value. The remembered m_ strings are reached through this and
    // updated in place.
    EditOpnf->OnExit = [=, this](TObject *) { saiCodigo(EditOpnf, {EditOpnfDes}, kOpnfCodigo, kOpnfBusca, m_opnf, opBloq); };
    bbOpnf->OnClick = [=, this](TObject *) { buscaCodigo(EditOpnf, {EditOpnfDes}, kOpnfBusca, m_opnf, opBloq); };
    EditForn->OnExit = [=, this](TObject *) { saiCodigo(EditForn, {EditFornDes}, kFornCodigo, kFornBusca, m_forn, fornBloq); };
    bbForn->OnClick = [=, this](TObject *) { buscaCodigo(EditForn, {EditFornDes}, kFornBusca, m_forn, fornBloq); };
    EditMotivo->OnExit = [=, this](TObject *) {
        saiCodigo(EditMotivo, {EditMotivoDes}, kMotivoCodigo, kMotivoBusca, m_motivo, motBloq);
    };
    bbMotivo->OnClick = [=, this](TObject *) { buscaCodigo(EditMotivo, {EditMotivoDes}, kMotivoBusca, m_motivo, motBloq); };
    EditTransp->OnExit = [this](TObject *) {
        saiCodigo(EditTransp, {EditTranspDes}, kTranspCodigo, kTranspBusca, m_transp, QString());
    };
    bbTransp->OnClick = [this](TObject *) { buscaCodigo(EditTransp, {EditTranspDes}, kTranspBusca, m_transp, QString()); };
    EditVei->OnExit = [this](TObject *) { saiCodigo(EditVei, {EditVeiDes}, kVeiCodigo, kVeiBusca, m_vei, QString()); };
    bbVei->OnClick = [this](TObject *) { buscaCodigo(EditVei, {EditVeiDes}, kVeiBusca, m_vei, QString()); };

    SetKeyPreview(true);
    // Esc is zeroed after Desistir so it goes no further. F1 opens help context 53. Other keys are
    // not forwarded to any handler.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE) {
            k = 0;
            Desistir();
        } else if (k == VK_F1) {
            Application().HelpContext(53);
        }
    };
    // Starts idle, with empty fields and only Novo, Ajuda and Sair usable.
    limpa();
    habilita();
}

TFormDevFornCar::~TFormDevFornCar()
{
    if (FormDevFornCar == this)
        FormDevFornCar = nullptr;
}

void TFormDevFornCar::habilita()
{
    // Header inputs, import buttons and Gravar follow m_trabalhando, and Novo gets the opposite
    // state.
    for (QWidget *w : std::initializer_list<QWidget *>{
             EditOpnf, EditForn, EditMotivo, EditTransp, EditVei, bbOpnf, bbForn, bbMotivo, bbTransp, bbVei, DTSaida,
             ComboModelo, ComboTipoFrete, MemoObs, bbCapturarXML, bbInserirManual, tbGravar})
        w->setEnabled(m_trabalhando);
    tbNovo->SetEnabled(!m_trabalhando);
    // Printing is disabled in both states.
    tbImprimir->SetEnabled(false);
}

void TFormDevFornCar::limpa()
{
    for (TEdit *e : {EditOpnf, EditOpnfDes, EditForn, EditFornDes, EditMotivo, EditMotivoDes, EditCarregamento,
                     EditTransp, EditTranspDes, EditVei, EditVeiDes})
        e->SetText(QString());
    m_opnf.clear();
    m_forn.clear();
    m_motivo.clear();
    m_transp.clear();
    m_vei.clear();
    MemoObs->Clear();
    MemoCritica->Clear();
    // Both combos go back to their first item, which saves as model "55" and freight "0".
    ComboModelo->SetItemIndex(0);
    ComboTipoFrete->SetItemIndex(0);
    // The exit date starts from the server's date, not the workstation's.
    DTSaida->SetDate(DataServidor());
    m_carregamento.clear();
    // Resetting the distribution lifts the locks on operation, supplier and reason.
    m_dist = {};
    // With loading and distribution empty, this empties all three grids.
    mostraListas();
}

void TFormDevFornCar::tbNovoClick()
{
    limpa();
    m_trabalhando = true;
    habilita();
    PageControl1->SetActivePage(TabDevolucao);
    EditOpnf->SetFocus();
}

void TFormDevFornCar::Desistir()
{
    if (!m_trabalhando) {
        Close();
        return;
    }
    // Any answer other than 6 keeps the work as it is.
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != 6)
        return;
    limpa();
    m_trabalhando = false;
    habilita();
}

// Only the operation code has follow-up work. The other codes need nothing beyond their lookup.
void TFormDevFornCar::codigoAceito(TEdit *codigo)
{
    if (codigo == EditOpnf) {
        const int op = codigoDevForn(EditOpnf);
        CarregaOperacaoAtual(op);
        // An accounting return checks no order.
        if (OperacaoAtual.status.trimmed() == QLatin1String("C"))
            OperacaoAtual.cped = false;
        // The operation's stored observation replaces whatever was typed in the observation memo.
        MemoObs->SetText(RetornaValor(QStringLiteral("select opnfobs from opnf where opnfcod = :0"), op).toString());
    }
}

TDataSource *TFormDevFornCar::fonteLookup(TEdit *codigo) const
{
    // The return reasons' lookup takes its captions from the finance data
    // module's dataset of reasons.
    return codigo == EditMotivo && DMFin ? &DMFin->DsTDVNF : nullptr;
}

void TFormDevFornCar::saiCodigo(TEdit *codigo, const QList<QWidget *> &alvos, const QString &porCodigo,
                                const QString &busca, QString &lembrado, const QString &bloqueio)
{
    const QString texto = codigo->Text().trimmed();
    // Leaving the field with the text last remembered, such as tabbing through without editing,
    // does nothing.
    if (texto == lembrado)
        return;
    // Once lines are distributed, a locked code reverts to its remembered value after the message.
    if (!bloqueio.isEmpty() && !m_dist.linhas.isEmpty()) {
        Mensagem(bloqueio, 8);
        codigo->SetText(lembrado);
        return;
    }
    // A supplier typed before the operation has a description is refused, and both the edit and
    // its remembered value are cleared.
    if (codigo == EditForn && !texto.isEmpty() && EditOpnfDes->Text().isEmpty()) {
        Mensagem(QStringLiteral("Informe a operação desta nota fiscal."), 8);
        codigo->SetText(QString());
        lembrado.clear();
        return;
    }
    // Only a code accepted by ValidaCodigo runs codigoAceito.
    if (ValidaCodigo(fonteLookup(codigo), codigo, alvos, porCodigo, busca, nullptr, false, true))
        codigoAceito(codigo);
    // Whatever text remains after validation is remembered, so leaving again without a change does
    // not re-run the lookup.
    lembrado = codigo->Text().trimmed();
}

void TFormDevFornCar::buscaCodigo(TEdit *codigo, const QList<QWidget *> &alvos, const QString &busca,
                                  QString &lembrado, const QString &bloqueio)
{
    // The search button applies the same lock, but it has no remembered text to restore.
    if (!bloqueio.isEmpty() && !m_dist.linhas.isEmpty()) {
        Mensagem(bloqueio, 8);
        return;
    }
    if (codigo == EditForn && EditOpnfDes->Text().isEmpty()) {
        Mensagem(QStringLiteral("Informe a operação desta nota fiscal."), 8);
        return;
    }
    // The remembered code changes only when the search returns a choice.
    if (Localiza(fonteLookup(codigo), {codigo}, alvos, busca, false, true, true)) {
        codigoAceito(codigo);
        lembrado = codigo->Text().trimmed();
    }
}

bool TFormDevFornCar::exigeCabecalho()
{
    // The description edits are checked in the order operation, supplier, reason. The first empty
    // one shows its message and focuses its code edit on the Devolução tab.
    const std::pair<TEdit *, const char *> exigidos[] = {{EditOpnfDes, "Informe a operação."},
                                                         {EditFornDes, "Informe o Fornecedor."},
                                                         {EditMotivoDes, "Informe o Motivo da Devolução."}};
    for (const auto &[e, msg] : exigidos) {
        if (e->Text().trimmed().isEmpty()) {
            Mensagem(QString::fromUtf8(msg), 4);
            PageControl1->SetActivePage(TabDevolucao);
            (e == EditOpnfDes ? EditOpnf : e == EditFornDes ? EditForn : EditMotivo)->SetFocus();
            return false;
        }
    }
    return true;
}

void TFormDevFornCar::bbCapturarXMLClick()
{
    try {
        if (!exigeCabecalho())
            return;
        // No chooser set, or a cancelled dialog, ends the import quietly.
        const QString arquivo = EscolheArquivoMapa ? EscolheArquivoMapa() : QString();
        if (arquivo.isEmpty())
            return;
        MemoCritica->Clear();
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível abrir o arquivo \"") + arquivo + QStringLiteral("\"."));
        // At most 4,194,305 bytes (4 × 1024 × 1024 + 1) are read from the file.
        const kv::MapaCarregamento mapa = kv::LeMapaCarregamento(f.read(4LL * 1024 * 1024 + 1), arquivo, CodigoEmpresa);
        EditCarregamento->SetText(mapa.numero);
        MemoCritica->SetText(mapa.critica);
        // Only a map with zero criticisms replaces the loading. Otherwise the previous items stay,
        // and the critique text explains why.
        if (mapa.criticas == 0) {
            m_carregamento = mapa.itens;
            Mensagem(QStringLiteral("Nenhuma crítica encontrada. Arquivo importado com sucesso!\r\nConfirme as "
                                    "informações na tela e clique em gravar."),
                     8);
        }
        PageControl1->SetActivePage(TabItensCar);
        // Redistribution runs whether or not the map was accepted.
        distribui();
    } catch (const std::exception &e) {
        MostrarExcecao(this, e);
    }
}

void TFormDevFornCar::bbInserirManualClick()
{
    try {
        // The supplier code must be positive and resolved to a description. For example, an empty
        // edit gives 0 and is refused.
        if (codigoDevForn(EditForn) <= 0 || EditFornDes->Text().trimmed().isEmpty()) {
            Mensagem(QStringLiteral("Selecione o fornecedor."), 4);
            PageControl1->SetActivePage(TabDevolucao);
            return;
        }
        TFormDevFornCarInserir dialogo(this);
        dialogo.Fornecedor = codigoDevForn(EditForn);
        if (dialogo.ShowModal() != mrOk)
            return;
        // A dialog item replaces every loading entry with the same product instead of adding to
        // it. For example, product 10 with quantity 5, then 3 typed for it, leaves quantity 3, not
        // 8. New products are appended.
        for (const kv::ItemCarregamento &novo : dialogo.Itens()) {
            bool trocado = false;
            for (kv::ItemCarregamento &i : m_carregamento) {
                if (i.produto == novo.produto) {
                    i = novo;
                    trocado = true;
                }
            }
            if (!trocado)
                m_carregamento << novo;
        }
        PageControl1->SetActivePage(TabItensCar);
        distribui();
    } catch (const std::exception &e) {
        MostrarExcecao(this, e);
    }
}

void TFormDevFornCar::distribui()
{
    // Distribution uses the supplier and operation codes in the edits at this moment.
    m_dist = kv::DistribuiDevolucao(m_carregamento, CodigoEmpresa, codigoDevForn(EditForn), codigoDevForn(EditOpnf));
    // A product whose copy was refused leaves the loading.
    m_carregamento = m_dist.carregamento;
    mostraListas();
    // Warnings are shown one by one after the grids are refreshed.
    for (const QString &aviso : std::as_const(m_dist.avisos))
        Mensagem(aviso, 4);
}

void TFormDevFornCar::mostraListas()
{
    GridMapa->SetRowCount(static_cast<int>(m_carregamento.size()));
    for (int i = 0; i < m_carregamento.size(); ++i) {
        const kv::ItemCarregamento &c = m_carregamento[i];
        const QStringList v{QString::number(c.produto), c.referencia, c.codFornecedor, c.descricao,
                            c.disponivel.toBr(2), c.qtde.toBr(2), QString::number(c.notas)};
        for (int k = 0; k < v.size(); ++k)
            GridMapa->SetCells(k, i, v[k]);
    }
    GridCab->SetRowCount(static_cast<int>(m_dist.notas.size()));
    for (int i = 0; i < m_dist.notas.size(); ++i) {
        GridCab->SetCells(0, i, QString::number(m_dist.notas[i].nfnum));
        GridCab->SetCells(1, i, m_dist.notas[i].serie);
    }
    // The first invoice, if any, is selected, and -1 clears the item grid.
    MostraItensDaNota(m_dist.notas.isEmpty() ? -1 : 0);
}

void TFormDevFornCar::MostraItensDaNota(int linha)
{
    // The pointers into m_dist.linhas are used only within this call, before m_dist can change.
    QList<const kv::LinhaDevolucao *> itens;
    if (linha >= 0 && linha < m_dist.notas.size())
        for (const kv::LinhaDevolucao &l : m_dist.linhas)
            if (l.entrada == m_dist.notas[linha].nfcod)
                itens << &l;
    GridItens->SetRowCount(static_cast<int>(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const QStringList v{QString::number(itens[i]->produto), itens[i]->referencia, itens[i]->codFornecedor,
                            itens[i]->descricao, itens[i]->qtdeDevol.toBr(2)};
        for (int k = 0; k < v.size(); ++k)
            GridItens->SetCells(k, i, v[k]);
    }
}

void TFormDevFornCar::tbGravarClick()
{
    kv::DadosDevolucaoFornecedor d;
    d.empresa = CodigoEmpresa;
    d.usuario = CodigoUsuario;
    d.fornecedor = codigoDevForn(EditForn);
    d.operacao = codigoDevForn(EditOpnf);
    d.transportadora = codigoDevForn(EditTransp);
    d.veiculo = codigoDevForn(EditVei);
    d.observacao = MemoObs->Text();
    // Takes the leading code of the combo text. For example, "55 - NFe" gives "55".
    d.modelo = ComboModelo->Text().left(2);
    static const char *const fretes[] = {"0", "1", "2", "9"};
    // qBound keeps the index between 0 and 3. For example, no selection (-1) becomes 0 and saves
    // "0".
    d.tipoFrete = QLatin1String(fretes[qBound(0, ComboTipoFrete->ItemIndex(), 3)]);
    // Invoices and lines come from the last distribution, not from recomputing it now.
    d.notas = m_dist.notas;
    d.linhas = m_dist.linhas;
    try {
        kv::GravaDevolucaoFornecedor(d);
    } catch (const TExcecaoDataSet &e) {
        // Dataset errors go to TratarExcecaoDataSet with the page control. EAbort ends silently,
        // and other errors are shown. In every case the screen keeps its data.
        TratarExcecaoDataSet(e, PageControl1);
        return;
    } catch (const EAbort &) {
        return;
    } catch (const std::exception &e) {
        // The screen keeps everything so the user can correct and save again.
        MostrarExcecao(this, e);
        return;
    }
    // Only a successful save clears the screen and returns to idle.
    limpa();
    m_trabalhando = false;
    habilita();
    Mensagem(QStringLiteral("Nota Cadastrada com sucesso."), 8);
}
