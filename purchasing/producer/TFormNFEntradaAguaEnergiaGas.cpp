/*
 * The window for entering a water, electricity or gas bill. The header tab binds edits to
 * TDMServ's QServ and adds unbound combos, a memo and a due-date picker. The items tab keeps an
 * unbound panel whose edits EditsItem maps onto kv::PainelItemServ members. Moving to another
 * record refills the unbound controls through queries keyed on servcod and reopens the items.
 * Saving copies the combos into the header and passes the memo and due date to
 * TServicoServ::Gravar, then reopens the bill. Items pass kv::ValidaItemServ and reach
 * TDMServ::GravaItem only while the header is being inserted.
 */
#include "purchasing/producer/TFormNFEntradaAguaEnergiaGas.h"
#include "core/DataServidor.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TextoControles.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/producer/ControlesProdutor.h"
#include "purchasing/producer/TDMServ.h"
#include "purchasing/producer/TServicoServ.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QVariantList>

// Cleared by the destructor only when it points at the window being destroyed.
TFormNFEntradaAguaEnergiaGas *FormNFEntradaAguaEnergiaGas = nullptr;

namespace tformnfservconsumo {

using P = kv::PainelItemServ;

// Puts a label at (x, y) and the list 16 pixels below it. The drop-down-list style lets only the
// listed items be chosen.
TComboBox *combo(QWidget *pai, const char *nome, const char *titulo, const QStringList &itens, int x, int y,
                 int largura)
{
    kv::RotuloEm(pai, titulo, x, y);
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    c->SetItems(itens);
    c->SetBounds(x, y + 16, largura, 22);
    return c;
}

} // namespace tformnfservconsumo

TFormNFEntradaAguaEnergiaGas::TFormNFEntradaAguaEnergiaGas(QWidget *parent) : TFormCRUDDataSet(parent)
{
    SetName(QStringLiteral("FormNFEntradaAguaEnergiaGas"));
    SetCaption(QStringLiteral("Entrada de Água/Energia Elétrica/Gás"));
    SetKeyPreview(true);
    resize(1000, 620);
    // The module exists before the base's creation asks for its source.
    m_dm = new TDMServ(this);
    // The service object works on the same module the window reads and writes.
    m_servico = std::make_unique<TServicoServ>(m_dm);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbBuscar, "tbBuscar"},
                                {&tbSair, "tbSair"}},
                               88, 36);
    PanelTitulo = new TPanel(this, TituloRotina());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabCabecalho = new TTabSheet(PageControl1, QStringLiteral("Cabeçalho"));
    TabCabecalho->SetName(QStringLiteral("TabCabecalho"));
    TabItens = new TTabSheet(PageControl1, QStringLiteral("Itens"));
    TabItens->SetName(QStringLiteral("TabItens"));
    // The picker's Enter handler in montaCabecalho reaches EditServico, which only montaItens
    // creates. The handler reads it when Enter is pressed, after both have run.
    montaCabecalho(TabCabecalho);
    montaItens(TabItens);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyPress = [this](TObject *s, QChar &k) {
        // Enter in the item's observation records the item.
        if (QApplication::focusWidget() == EditObs)
            return;
        TeclaPressionada(s, k);
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

TFormNFEntradaAguaEnergiaGas::~TFormNFEntradaAguaEnergiaGas()
{
    if (FormNFEntradaAguaEnergiaGas == this)
        FormNFEntradaAguaEnergiaGas = nullptr;
}

QString TFormNFEntradaAguaEnergiaGas::TituloRotina()
{
    return QStringLiteral("ENTRADA DE ÁGUA/ENERGIA ELÉTRICA/GÁS [v22.03.14.01]");
}

TDataSource *TFormNFEntradaAguaEnergiaGas::CriarDataSource()
{
    // The base's data source is the header's, never the items'.
    return &m_dm->DsServ;
}

void TFormNFEntradaAguaEnergiaGas::montaCabecalho(QWidget *pagina)
{
    using namespace tformnfservconsumo;
    TDataSource *fonte = &m_dm->DsServ;
    DBEditForn = kv::EditDoCampoRotulado(pagina, fonte, "DBEditForn", "servcliparcod", "Fornecedor", 8, 4, 80);
    // The supplier's code is limited to 9 characters.
    DBEditForn->SetMaxLength(9);
    bbForn = kv::BotaoBusca(pagina, "bbForn", 90, 20);
    EditFornDes = kv::EditSimplesProdutor(pagina, "EditFornDes", 116, 20, 300, true);
    EditFornFan = kv::EditSimplesProdutor(pagina, "EditFornFan", 420, 20, 220, true);
    bbAddForn = new TBitBtn(pagina, QStringLiteral("+"));
    bbAddForn->SetName(QStringLiteral("bbAddForn"));
    bbAddForn->SetBounds(644, 20, 24, 22);
    DBEditOpNF = kv::EditDoCampoRotulado(pagina, fonte, "DBEditOpNF", "servopnfcod", "Operação", 8, 48, 60);
    bbOpNF = kv::BotaoBusca(pagina, "bbOpNF", 70, 64);
    EditOpNFDes = kv::EditSimplesProdutor(pagina, "EditOpNFDes", 96, 64, 320, true);
    DBEditTC = kv::EditDoCampoRotulado(pagina, fonte, "DBEditTC", "servtccod", "Cobrança", 424, 48, 50);
    bbTC = kv::BotaoBusca(pagina, "bbTC", 476, 64);
    EditTCDes = kv::EditSimplesProdutor(pagina, "EditTCDes", 502, 64, 200, true);
    DBEditNum = kv::EditDoCampoRotulado(pagina, fonte, "DBEditNum", "servnfnum", "Número", 8, 92, 80);
    DBEditSerie = kv::EditDoCampoRotulado(pagina, fonte, "DBEditSerie", "servnfserie", "Série", 96, 92, 40);
    DBEditSubSerie = kv::EditDoCampoRotulado(pagina, fonte, "DBEditSubSerie", "servnfsubserie", "Sub- Série", 144, 92, 70);
    DBEditEmi = kv::EditDoCampoRotulado(pagina, fonte, "DBEditEmi", "servdtemi", "Emissão", 222, 92, 80);
    DBEditEnt = kv::EditDoCampoRotulado(pagina, fonte, "DBEditEnt", "servdtentsai", "Entrada", 310, 92, 80);
    // The consumption codes start as the list for an empty model; cbServModeloChange and record
    // changes reload them for the chosen model.
    cbServModelo = combo(pagina, "cbServModelo", "Modelo", kv::ModelosContaConsumo(), 8, 136, 200);
    cbCodConsumo = combo(pagina, "cbCodConsumo", "Código de Consumo", kv::CodigosConsumo(QString()), 216, 136, 400);
    cbTipoLigacao = combo(pagina, "cbTipoLigacao", "Tipo de Ligação", kv::TiposLigacaoContaConsumo(), 624, 136, 150);
    cbGrupoTensao = combo(pagina, "cbGrupoTensao", "Grupo de Tensão", kv::GruposTensaoContaConsumo(), 8, 180, 380);
    kv::RotuloEm(pagina, "Vencimento", 396, 180);
    dtpVencimento = new TDateTimePicker(pagina);
    dtpVencimento->SetName(QStringLiteral("dtpVencimento"));
    dtpVencimento->SetBounds(396, 196, 110, 22);
    // Enter goes on to the items.
    dtpVencimento->OnKeyPress = [this](TObject *, QChar &k) {
        if (k != QChar(13))
            return;
        // The key is cleared so the Enter goes no further once it has moved to the items.
        k = QChar();
        PageControl1->SetActivePage(TabItens);
        kv::FocaSePossivel(EditServico);
    };
    auto *grupo = new TGroupBox(pagina, QStringLiteral("Observação"));
    grupo->SetName(QStringLiteral("GroupObs"));
    grupo->SetBounds(8, 226, 760, 120);
    MemoObs = new TMemo(grupo);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 18, 744, 94);
    kv::RotuloEm(pagina, "Valor Total :", 600, 360);
    // The total is never typed; it changes only as items are written or removed through TDMServ.
    DBEditTotal = kv::EditDoCampo(pagina, fonte, "DBEditTotal", "servvltotal", 680, 356, 100);
    DBEditTotal->SetReadOnly(true);
    DBEditTotal->SetTabStop(false);

    // Builds, for a lookup name, the callback that fills s with SQLConsulta(name, tipo). In
    // SQLConsulta tipo 1 gives the by-code query and any other tipo the search query.
    const auto provedor = [this](const char *c) {
        const QString nome = QString::fromLatin1(c);
        return [this, nome](QObject *, quint8 tipo, QString &s) { s = SQLConsulta(nome, tipo); };
    };
    // These three are kept because tbGravarClick asks them for their by-code SQL.
    m_lookupFornecedor = new TCriadorLookup(DBEditForn, {EditFornDes, EditFornFan}, bbForn, provedor("Fornecedor"));
    m_lookupOperacao = new TCriadorLookup(DBEditOpNF, {EditOpNFDes}, bbOpNF, provedor("Operacao"));
    m_lookupCobranca = new TCriadorLookup(DBEditTC, {EditTCDes}, bbTC, provedor("Cobranca"));
    bbAddForn->OnClick = [this](TObject *s) { bbAddFornClick(s); };
    cbServModelo->OnChange = [this](TObject *s) { cbServModeloChange(s); };
    // Each typed character passes through RemoveAcentos and the first character of the result
    // replaces it; if the result is empty, the key is left as typed.
    MemoObs->OnKeyPress = [](TObject *, QChar &k) { const QString s = RemoveAcentos(QString(k)); if (!s.isEmpty()) k = s.at(0); };
}

void TFormNFEntradaAguaEnergiaGas::montaItens(QWidget *aba)
{
    using namespace tformnfservconsumo;
    // The inputs of one item sit in their own panel above the grid.
    PanelItem = new TPanel(aba);
    PanelItem->SetName(QStringLiteral("PanelItem"));
    PanelItem->SetBounds(0, 0, 976, 160);
    QWidget *pagina = PanelItem;
    EditServico = kv::EditRotulado(pagina, "EditServico", "Produto", 8, 4, 70);
    bbServico = kv::BotaoBusca(pagina, "bbServico", 80, 20);
    bbServico->SetHint(QStringLiteral("Listagem de Produtos"));
    TEdit *descricao = kv::EditSimplesProdutor(pagina, "EditServicoDes", 106, 20, 330, true);
    descricao->SetColor(clInfoBk);
    EditVlTotal = kv::EditRotulado(pagina, "EditVlTotal", "Vl.Total", 444, 4, 100);
    EditCFOP = kv::EditRotulado(pagina, "EditCFOP", "CFOP", 552, 4, 60);
    EditCFOP->SetMaxLength(4);
    bbCFOP = kv::BotaoBusca(pagina, "bbCFOP", 614, 20);
    EditCST = kv::EditRotulado(pagina, "EditCST", "CST", 644, 4, 50);
    EditCST->SetMaxLength(3);
    bbCST = kv::BotaoBusca(pagina, "bbCST", 696, 20);
    // EditsItem pairs each edit with the PainelItemServ member it holds. painel, mostraPainel, the
    // state handler, CalculaImpostos and the focus search all go through it, so an edit left out
    // of it is never read, filled or cleared.
    EditsItem = {{EditServico, &P::Servico}, {descricao, &P::Descricao}, {EditVlTotal, &P::Total},
                 {EditCFOP, &P::CFOP},       {EditCST, &P::CST}};
    // Four boxes are laid side by side, 240 pixels apart, each with a rate, a base and a value, in
    // that order.
    const struct {
        const char *grupo;
        QString P::*campos[3];
    } grupos[] = {{"ICMS", {&P::AliqICMS, &P::BaseICMS, &P::ValorICMS}},
                  {"ICMS ST", {&P::AliqST, &P::BaseST, &P::ValorST}},
                  {"Pis", {&P::AliqPIS, &P::BasePIS, &P::ValorPIS}},
                  {"Cofins", {&P::AliqCOFINS, &P::BaseCOFINS, &P::ValorCOFINS}}};
    const char *const titulos[] = {"Alíq.", "Base de Cálc.", "Valor"};
    int g = 0;
    for (const auto &gr : grupos) {
        auto *caixa = new TGroupBox(pagina, QString::fromUtf8(gr.grupo));
        caixa->SetBounds(8 + g * 240, 50, 232, 64);
        for (int i = 0; i < 3; ++i) {
            // The edit's name is "Edit", then the group title without spaces, then the position;
            // for example, ICMS ST's value edit is "EditICMSST2".
            const QByteArray nome = QByteArray("Edit") + QByteArray(gr.grupo).replace(' ', "") + QByteArray::number(i);
            TEdit *e = kv::EditRotulado(caixa, nome.constData(), titulos[i], 6 + i * 74, 16, 70);
            e->OnKeyPress = [](TObject *, QChar &k) {
                // Only digits, the comma and control characters (codes below 32, such as
                // backspace) get through, so the comma is the only decimal separator that can be
                // typed.
                if (!k.isDigit() && k != QLatin1Char(',') && k.unicode() >= 32)
                    k = QChar();
            };
            // Leaving any rate, base or value edit recomputes all four values.
            e->OnExit = [this](TObject *) { CalculaImpostos(); };
            EditsItem.emplace_back(e, gr.campos[i]);
        }
        ++g;
    }
    EditCSTPisCofins = kv::EditRotulado(pagina, "EditCSTPisCofins", "CST Pis/Cofins", 8, 118, 60);
    EditCSTPisCofins->SetMaxLength(3);
    bbCSTPisCofins = kv::BotaoBusca(pagina, "bbCSTPisCofins", 70, 134);
    EditObs = kv::EditRotulado(pagina, "EditObs", "Observação", 100, 118, 500);
    EditObs->SetMaxLength(254);
    // CST Pis/Cofins and the observation are added last, after the twelve tax edits.
    EditsItem.emplace_back(EditCSTPisCofins, &P::CSTPisCofins);
    EditsItem.emplace_back(EditObs, &P::Observacao);
    // Leaving the panel clears it: a half-typed item never waits there.
    PanelItem->OnExit = [this](TObject *) { LimpaItem(); };
    DBGridItens = kv::GradeEm(aba, "DBGridItens", &m_dm->DsServI, 8, 164, 960, 300,
                              {{"serviproservcod", "Código"},
                               {"proservdes", "Serviço"},
                               {"servivltotal", "Vl.Venda"},
                               {"serviqtde", "Qtde"},
                               {"serviobs", "Obs.:"}});

    const auto provedor = [this](const char *c) {
        const QString nome = QString::fromLatin1(c);
        return [this, nome](QObject *, quint8 tipo, QString &s) { s = SQLConsulta(nome, tipo); };
    };
    // The item lookups are not kept; only the service lookup fills a description edit.
    new TCriadorLookup(EditServico, {descricao}, bbServico, provedor("Servico"));
    new TCriadorLookup(EditCFOP, {}, bbCFOP, provedor("CFOP"));
    (new TCriadorLookup(EditCST, {}, bbCST, provedor("CST")))->SoDigitos = false;
    (new TCriadorLookup(EditCSTPisCofins, {}, bbCSTPisCofins, provedor("CSTPisCofins")))->SoDigitos = false;
    bbServico->OnClick = [this](TObject *) {
        kv::FocaSePossivel(EditVlTotal);
        // After the button, focus moves to the total and VerificaItemExistente offers an item that
        // already holds the code for change or removal.
        VerificaItemExistente();
    };
    EditVlTotal->OnExit = [this](TObject *) {
        // A service with an empty total gets "0" when the total edit is left.
        if (!EditServico->Text().trimmed().isEmpty() && EditVlTotal->Text().trimmed().isEmpty())
            EditVlTotal->SetText(QStringLiteral("0"));
    };
    EditObs->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            // The key is cleared so the Enter is not handled again after the item has been
            // recorded.
            k = QChar();
            IncluiItem();
        }
    };
    DBGridItens->OnDblClick = [this](TObject *) {
        // Only while inserting, and only with items present, does a double click load the row's
        // service code and run the same check as the button.
        if (!inserindo() || m_dm->QServI.IsEmpty())
            return;
        EditServico->SetText(kv::TextoCampo(m_dm->QServI, "serviproservcod"));
        VerificaItemExistente();
    };
}

void TFormNFEntradaAguaEnergiaGas::FormCreate(TObject *Sender)
{
    // The base is created first, then the handlers are hooked. The state handler is then called
    // once so that the controls match the current state from the start.
    TFormCRUDDataSet::FormCreate(Sender);
    PageControl1->SetActivePageIndex(0);
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
    EstadoCRUD1aoMudarDeEstado(estadoAtual);
}

bool TFormNFEntradaAguaEnergiaGas::inserindo() const
{
    return m_dm->QServ.State() == dsInsert;
}

QString TFormNFEntradaAguaEnergiaGas::SQLConsulta(const QString &campo, quint8 tipo) const
{
    // The operation description expression, kv::DescricaoOperacaoSQL, is used both in the select
    // and in the search's where clause.
    const QString op = QString::fromLatin1(kv::DescricaoOperacaoSQL);
    if (campo == QLatin1String("Fornecedor"))
        return tipo == 1 ? QStringLiteral("select pardes, parfan from par join forn on forparcod=:0 and forparcod = parcod")
                         : QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as Fantasia "
                                          "from par join forn on forparcod = parcod where cast(pardes as varchar(254)) "
                                          "like :0 order by pardes");
    if (campo == QLatin1String("Operacao"))
        return tipo == 1 ? QStringLiteral("select ") + op
                               + QStringLiteral(" as Descrição from opnf where opnfcod=:0 and opnftopnfcod = 'SE' and "
                                                "opnfnat = 'E' and opnfsit = 'A' ")
                         : QStringLiteral("select opnfcod,") + op + QStringLiteral(" as Descrição from opnf where ") + op
                               + QStringLiteral(" like :0 and opnftopnfcod = 'SE' and opnfnat = 'E' and opnfsit = 'A' "
                                                "order by Descrição");
    if (campo == QLatin1String("Cobranca"))
        return tipo == 1 ? QStringLiteral("select tcdes as Descricao from tc where tccom = 'S' and tccod = :0")
                         : QStringLiteral("select tccod as Codigo,tcdes as Descricao from tc where tccom = 'S' and "
                                          "cast(tcdes as varchar(254)) like :0 order by tccod");
    if (campo == QLatin1String("Servico"))
        return tipo == 1 ? QStringLiteral("select cast(proservdes as varchar(100)) as proservdes, proservvl from proserv "
                                          "where proservcod = :0 order by proservdes")
                         : QStringLiteral("select proservcod, cast(proservdes as varchar(100)) as prodes, proservvl from "
                                          "proserv where cast(proservdes as varchar(60)) like :0 order by proservdes");
    if (campo == QLatin1String("CFOP"))
        return kv::SQLCFOPEntrada(tipo, OrigemCFOP());
    if (campo == QLatin1String("CST"))
        return tipo == 1 ? QStringLiteral("select cstcod from cst where cstcod=:0")
                         : QStringLiteral("select cstcod as CST,csttributacao AS DESCRICAO,cstorigem AS ORIGEM from cst "
                                          "where cast(cstorigem as varchar(254)) like :0 order by csttributacao");
    // CST Pis/Cofins of the company's tax regime, for entries or both ways.
    const QString juncoes = QStringLiteral(" from cstpiscofins join regtrib on regtribcod = cstpiscofins_regtribcod join "
                                           "emp on empregtribcod = regtribcod and empparcod = ")
                            + QString::number(CodigoEmpresa);
    // Any name not matched above, not only "CstPisCofins", gets this query; the company's code is
    // concatenated into the text rather than bound.
    return tipo == 1 ? QStringLiteral("select cstpiscofins_descricao") + juncoes
                           + QStringLiteral(" where cstpiscofins_cod=:0 and cstpiscofins_nat in ('E','A')")
                     : QStringLiteral("select cstpiscofins_cod as CST, cstpiscofins_descricao as DESCRICAO") + juncoes
                           + QStringLiteral(" where cstpiscofins_descricao like :0 and cstpiscofins_nat in ('E','A') "
                                            "order by cstpiscofins_descricao");
}

QChar TFormNFEntradaAguaEnergiaGas::OrigemCFOP() const
{
    // With the header closed, supplier 0 is passed.
    const int fornecedor = m_dm->QServ.Active() ? kv::InteiroCampo(m_dm->QServ, "servcliparcod") : 0;
    return kv::OrigemCFOPFornecedor(fornecedor, CodigoEmpresa, true);
}

// --- header

void TFormNFEntradaAguaEnergiaGas::bbAddFornClick(TObject *)
{
    // The field takes suppliers: their register is the one offered.
    const bool aberto = kv::TelaExiste(QStringLiteral("TFormForn"));
    // Whether the screen was already open is read before MostraTela.
    kv::MostraTela(QStringLiteral("TFormForn"));
    // Only when the register screen was already open and a header is being inserted are the
    // supplier code and its two names cleared.
    if (aberto && inserindo()) {
        m_dm->QServ.FieldByName(QStringLiteral("servcliparcod"))->Clear();
        EditFornDes->Clear();
        EditFornFan->Clear();
    }
}

void TFormNFEntradaAguaEnergiaGas::cbServModeloChange(TObject *)
{
    // Adjusting comes first, then the consumption codes are reloaded for the new model.
    AjustaCamposModelo();
    CarregaCodigosConsumo();
}

void TFormNFEntradaAguaEnergiaGas::AjustaCamposModelo()
{
    // Both combos go back to their first item and are enabled only for a model that
    // kv::ModeloPedeLigacao accepts.
    const bool energia = kv::ModeloPedeLigacao(kv::CodigoDoItem(cbServModelo->Text()));
    for (TComboBox *c : {cbTipoLigacao, cbGrupoTensao}) {
        c->SetItemIndex(0);
        c->SetEnabled(energia);
    }
}

void TFormNFEntradaAguaEnergiaGas::CarregaCodigosConsumo()
{
    cbCodConsumo->SetItems(kv::CodigosConsumo(kv::CodigoDoItem(cbServModelo->Text())));
    // The first item is selected after every reload, so an earlier choice is not kept.
    cbCodConsumo->SetItemIndex(0);
}

void TFormNFEntradaAguaEnergiaGas::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool edita = estado == tetInsercao || estado == tetAlteracao;
    MemoObs->SetReadOnly(!edita);
    dtpVencimento->SetEnabled(edita);
    cbServModelo->SetEnabled(edita);
    cbCodConsumo->SetEnabled(edita);
    // The connection and voltage combos need both an editing state and a model that asks for them.
    const bool energia = edita && kv::ModeloPedeLigacao(kv::CodigoDoItem(cbServModelo->Text()));
    cbTipoLigacao->SetEnabled(energia);
    cbGrupoTensao->SetEnabled(energia);
    for (TBitBtn *b : {bbAddForn, bbForn, bbOpNF, bbTC, bbCFOP, bbCST, bbServico, bbCSTPisCofins})
        b->SetEnabled(edita);
    for (const auto &[e, campo] : EditsItem) {
        // The service description edit is skipped, so the state never changes its colour or
        // enabled flag.
        if (campo == &kv::PainelItemServ::Descricao)
            continue;
        e->SetEnabled(edita);
        e->SetColor(edita ? clWhite : clBtnFace);
    }
}

void TFormNFEntradaAguaEnergiaGas::EstadoCRUD1aoMudarDeRegistro(TDataSet *)
{
    const TQuery &serv = m_dm->QServ;
    // Only a stored header gives a code; while inserting, or with no record, servcod is 0 and the
    // queries below find nothing for it.
    const bool registro = serv.Active() && !serv.IsEmpty() && serv.State() != dsInsert;
    const int servcod = registro ? kv::InteiroCampo(serv, "servcod") : 0;
    const QString obs = servcod > 0
                            ? RetornaValor(QStringLiteral("select servobs from serv where servcod = :0 "), servcod).toString()
                            : QString();
    // Both the loaded and the current observation start from the stored text.
    m_servico->Observacao = m_servico->ObservacaoCarregada = obs;
    MemoObs->SetText(obs);
    const QVariantList nomes =
        RetornaValor(QStringLiteral("Select (select pardes from par where parcod=servcliparcod) as cli,(select parfan from "
                                    "par where parcod=servcliparcod) as parfan,(select ")
                         + QString::fromLatin1(kv::DescricaoOperacaoSQL)
                         + QStringLiteral(" from opnf where opnfcod=servopnfcod) From serv Where servcod = :0"),
                     servcod)
            .toList();
    // value(i) gives an empty text when the query returned fewer than three columns.
    EditFornDes->SetText(nomes.value(0).toString().trimmed());
    EditFornFan->SetText(nomes.value(1).toString().trimmed());
    EditOpNFDes->SetText(nomes.value(2).toString().trimmed());
    // The due date defaults to the server date and is replaced by a due date found among the
    // bill's payable instalments, when there is one.
    QDate vencimento = DataServidor();
    if (servcod > 0) {
        const QVariant v = RetornaValor(QStringLiteral("select cprpgdvenc from cpr join cprpg on cprpgcprcod = cprcod and "
                                                       "cprpgcprempparcod = cprempparcod and cprservcod =:0 limit 1"),
                                        servcod);
        if (!v.isNull())
            vencimento = v.toDate();
    }
    dtpVencimento->SetDate(vencimento);
    // The model is matched on the first two characters of servmodelo; with no stored header, the
    // empty code is looked up.
    cbServModelo->SetItemIndex(kv::IndiceDoCodigo(cbServModelo->Items(), registro ? kv::TextoCampo(serv, "servmodelo").left(2) : QString()));
    CarregaCodigosConsumo();
    // Consumption code, connection type and voltage group are selected only for a stored header;
    // otherwise they stay at the first item set by CarregaCodigosConsumo.
    if (registro) {
        cbCodConsumo->SetItemIndex(kv::IndiceDoCodigo(cbCodConsumo->Items(), kv::TextoCampo(serv, "servcodconsumo")));
        cbTipoLigacao->SetItemIndex(kv::IndiceDoCodigo(cbTipoLigacao->Items(), kv::TextoCampo(serv, "servcodtipoligacao")));
        cbGrupoTensao->SetItemIndex(kv::IndiceDoCodigo(cbGrupoTensao->Items(), kv::TextoCampo(serv, "servcodgrupotensao")));
    }
    // The items are reopened last, for the code that AbreItens reads from the header.
    m_dm->AbreItens();
}

// --- toolbar

void TFormNFEntradaAguaEnergiaGas::tbNovoClick(TObject *)
{
    PageControl1->SetActivePageIndex(0);
    // The bill is opened with code 0 before Insert, so the items reopen for code 0 and the new
    // header starts with the defaults of QServNewRecord.
    m_dm->Abre(0);
    m_dm->QServ.Insert();
    dtpVencimento->SetDate(DataServidor());
    for (TComboBox *c : {cbServModelo, cbCodConsumo, cbTipoLigacao, cbGrupoTensao})
        c->SetItemIndex(0);
    m_servico->Observacao = m_servico->ObservacaoCarregada = QString();
    MemoObs->Clear();
    LimpaItem();
    kv::FocaSePossivel(DBEditForn);
}

void TFormNFEntradaAguaEnergiaGas::tbGravarClick(TObject *)
{
    TQuery &serv = m_dm->QServ;
    // Nothing is done for a header that is neither being inserted nor holding pending updates.
    if (serv.State() != dsInsert && !serv.UpdatesPending())
        return;
    // A code left in the focused field must exist.
    const struct {
        TDBEdit *e;
        TCriadorLookup *l;
        const char *rotulo;
    } codigos[] = {{DBEditForn, m_lookupFornecedor, "Parceiro"},
                   {DBEditOpNF, m_lookupOperacao, "Operação"},
                   {DBEditTC, m_lookupCobranca, "Cobrança"}};
    // Only the focused one of the three edits is checked, and only when it holds text; a missing
    // code stops the save.
    for (const auto &c : codigos)
        if (QApplication::focusWidget() == c.e && !c.e->Text().trimmed().isEmpty()
            && !ExisteRegistro(c.l->SQLPorCodigo(), StrToInt(c.e->Text().trimmed()))) {
            Mensagem(QStringLiteral("Código \"%1\" inexistente!").arg(QString::fromUtf8(c.rotulo)), 4);
            return;
        }
    // kv::ConfereVencimento compares emission with the picker's date; a non-empty answer is shown
    // and stops the save.
    const QString vencimento =
        kv::ConfereVencimento(serv.FieldByName(QStringLiteral("servdtemi"))->AsDate(), dtpVencimento->Date());
    if (!vencimento.isEmpty()) {
        Mensagem(vencimento, 4);
        return;
    }
    // Index 0 counts as no model chosen.
    if (cbServModelo->ItemIndex() <= 0) {
        PageControl1->SetActivePageIndex(0);
        kv::FocaSePossivel(cbServModelo);
        Mensagem(QStringLiteral("Selecione o Modelo do Serviço"), 4);
        return;
    }
    // Only the answer mrYes goes on.
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar essa entrada de serviço?"), 16) != mrYes)
        return;
    try {
        if (serv.State() == dsBrowse)
            serv.Edit();
        serv.FieldByName(QStringLiteral("servmodelo"))->SetAsString(kv::CodigoDoItem(cbServModelo->Text()));
        serv.FieldByName(QStringLiteral("servcodconsumo"))->SetAsString(kv::CodigoDoItem(cbCodConsumo->Text()));
        serv.FieldByName(QStringLiteral("servcodgrupotensao"))->SetAsString(kv::CodigoDoItem(cbGrupoTensao->Text()));
        // An empty connection code is written as null, any other as an integer.
        const QString ligacao = kv::CodigoDoItem(cbTipoLigacao->Text(), 1);
        serv.FieldByName(QStringLiteral("servcodtipoligacao"))
            ->SetValue(ligacao.isEmpty() ? QVariant() : QVariant(StrToInt(ligacao)));
        m_servico->Observacao = MemoObs->Text();
        m_servico->Gravar(dtpVencimento->Date());
    } catch (const EAbort &) {
        return;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    // The code is read after Gravar, so a new bill reopens with the code it was given.
    const int servcod = kv::InteiroCampo(serv, "servcod");
    PageControl1->SetActivePageIndex(0);
    m_dm->Abre(servcod);
    EstadoCRUD1aoMudarDeRegistro(&serv);
    Mensagem(QStringLiteral("Entrada gravada com sucesso."), 8);
}

void TFormNFEntradaAguaEnergiaGas::tbExcluirClick(TObject *)
{
    const TQuery &serv = m_dm->QServ;
    // Nothing is deleted while inserting or without a current bill.
    if (inserindo() || !serv.Active() || serv.IsEmpty())
        return;
    const int servcod = kv::InteiroCampo(serv, "servcod");
    // Shown before asking; the deletion checks both again under its locks.
    if (ExisteRegistro(QStringLiteral("select doccod from doc join cde on cdedoccod = doccod join cpr on cdecprpgcprcod "
                                      "= cprcod and cdecprpgcprempparcod = cprempparcod where cprservcod = :0 and "
                                      "cprempparcod = :1 and docsta <> 'LA' limit 1"),
                       QVariantList{servcod, kv::InteiroCampo(serv, "servempparcod")})) {
        Mensagem(QString::fromUtf8(kv::MensagemFinanceiroServicoAlterado), 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esssa entrada?"), 16) != mrYes)
        return;
    try {
        m_servico->Excluir(servcod);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    m_dm->Abre(servcod);
    EstadoCRUD1aoMudarDeRegistro(&m_dm->QServ);
    Mensagem(QStringLiteral("Entrada excluída com sucesso"), 8);
}

void TFormNFEntradaAguaEnergiaGas::tbBuscarClick(TObject *)
{
    if (inserindo())
        return;
    try {
        QStringList linha;
        if (!kv::EscolheLinhaBuscaParametros(kv::SqlBuscaContasConsumo(), {CodigoEmpresa}, linha))
            return;
        // The chosen row's first column is the bill's code.
        m_dm->Abre(StrToInt(linha.value(0)));
        EstadoCRUD1aoMudarDeRegistro(&m_dm->QServ);
        kv::FocaSePossivel(DBEditForn);
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// --- items

kv::PainelItemServ TFormNFEntradaAguaEnergiaGas::painel() const
{
    kv::PainelItemServ p;
    for (const auto &[e, campo] : EditsItem)
        p.*campo = e->Text().trimmed();
    return p;
}

void TFormNFEntradaAguaEnergiaGas::mostraPainel(const kv::PainelItemServ &p)
{
    for (const auto &[e, campo] : EditsItem)
        e->SetText(p.*campo);
}

void TFormNFEntradaAguaEnergiaGas::LimpaItem()
{
    // A default panel holds empty texts, so every edit in EditsItem is emptied.
    mostraPainel({});
}

void TFormNFEntradaAguaEnergiaGas::CalculaImpostos()
{
    kv::PainelItemServ p = painel();
    using P = kv::PainelItemServ;
    const struct {
        QString P::*aliquota, P::*base, P::*valor;
    } impostos[] = {{&P::AliqICMS, &P::BaseICMS, &P::ValorICMS},
                    {&P::AliqST, &P::BaseST, &P::ValorST},
                    {&P::AliqPIS, &P::BasePIS, &P::ValorPIS},
                    {&P::AliqCOFINS, &P::BaseCOFINS, &P::ValorCOFINS}};
    // A base or a rate that is no number leaves its value as it was.
    for (const auto &i : impostos)
        if (const QString v = kv::ValorImposto(p.*i.base, p.*i.aliquota); !v.isEmpty())
            p.*i.valor = v;
    // Only the four value edits are written back; rates and bases keep the text as typed.
    for (const auto &[e, campo] : EditsItem)
        for (const auto &i : impostos)
            if (campo == i.valor)
                e->SetText(p.*campo);
}

void TFormNFEntradaAguaEnergiaGas::VerificaItemExistente()
{
    TQuery &itens = m_dm->QServI;
    const QString codigo = EditServico->Text().trimmed();
    // Nothing happens with an empty code, no items or no item for the code. Otherwise Locate makes
    // the found item current, and CarregaItem and ExcluiItem act on it.
    if (codigo.isEmpty() || itens.IsEmpty() || !itens.Locate(QStringLiteral("serviproservcod"), StrToInt(codigo)))
        return;
    const QString r = RegistroExistente();
    // "mrAlterar" loads the item into the panel and selects its total. "mrExcluir" deletes it, and
    // every answer other than "mrAlterar" ends with the panel cleared.
    if (r == QLatin1String("mrAlterar")) {
        mostraPainel(m_dm->CarregaItem());
        kv::FocaSePossivel(EditVlTotal);
        EditVlTotal->selectAll();
        return;
    }
    if (r == QLatin1String("mrExcluir"))
        m_dm->ExcluiItem();
    LimpaItem();
}

void TFormNFEntradaAguaEnergiaGas::IncluiItem()
{
    using C = kv::CampoItemServ;
    const kv::PainelItemServ p = painel();
    QString mensagem;
    // The first check that fails names the field and fills mensagem.
    const C foco = kv::ValidaItemServ(p, mensagem);
    if (foco != C::Nenhum) {
        Mensagem(mensagem, 4);
        const std::pair<C, TEdit *> focos[] = {
            {C::Servico, EditServico}, {C::Total, EditVlTotal}, {C::CFOP, EditCFOP}, {C::CST, EditCST}};
        // When kv::FocaCampoRecusado does not take the field, it is a tax figure, and its edit is
        // found by the member EditsItem pairs it with.
        if (!kv::FocaCampoRecusado(foco, focos)) {
            // A tax figure: its edit by the panel's field.
            using P = kv::PainelItemServ;
            const std::pair<C, QString P::*> figuras[] = {
                {C::AliqICMS, &P::AliqICMS},     {C::BaseICMS, &P::BaseICMS},     {C::ValorICMS, &P::ValorICMS},
                {C::AliqST, &P::AliqST},         {C::BaseST, &P::BaseST},         {C::ValorST, &P::ValorST},
                {C::AliqPIS, &P::AliqPIS},       {C::BasePIS, &P::BasePIS},       {C::ValorPIS, &P::ValorPIS},
                {C::AliqCOFINS, &P::AliqCOFINS}, {C::BaseCOFINS, &P::BaseCOFINS}, {C::ValorCOFINS, &P::ValorCOFINS}};
            for (const auto &[campo, membro] : figuras)
                for (const auto &[e, m] : EditsItem)
                    if (campo == foco && m == membro)
                        kv::FocaSePossivel(e);
        }
        return;
    }
    // A valid item is written only while the header is being inserted; otherwise the panel is left
    // as it is.
    if (!inserindo())
        return;
    m_dm->GravaItem(p);
    // After the write the panel is cleared and focus returns to the service for the next item.
    LimpaItem();
    kv::FocaSePossivel(EditServico);
}
