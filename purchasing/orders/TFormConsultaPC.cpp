/*
 * A search screen for the purchase orders of the current company. The Filtros tab gathers codes,
 * period, value range, status and ordering. Filtro() reads them into a kv::FiltroConsultaPedido,
 * refusing a code that is not a number, and Selecionar opens QPedidos with the SQL and bound
 * values built from it, then shows the Resultado tab. Each scroll of QPedidos reloads the lines,
 * instalments and observation of the order under the cursor. Imprimir passes the same filter to a
 * report as parameters, Exportar writes out the list, and Salvar Como copies the selected order
 * into a new one.
 */
#include "purchasing/orders/TFormConsultaPC.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/entry/PainelItemEntrada.h"
#include "purchasing/orders/ConsultaPedidoCompra.h"
#include "purchasing/orders/PedidoCompra.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

// The destructor clears this only when it still points to the form being destroyed, so a pointer
// to another instance is left alone.
TFormConsultaPC *FormConsultaPC = nullptr;

namespace consultapc {

// A code typed into a filter; 0 when empty. A text that is no code is
// refused naming the field.
int codigo(const TEdit *edit, const QString &rotulo)
{
    // Surrounding spaces are dropped first: " 12 " gives 12 and "" gives 0, while "12a" fails
    // conversion and is reported as an invalid value of the named field.
    const QString texto = edit->Text().trimmed();
    if (texto.isEmpty())
        return 0;
    try {
        return StrToInt(texto);
    } catch (const kv::EConvertError &) {
        throw Exception(ValorInvalidoCampo(rotulo));
    }
}

// Every query of this form is opened through here with its SQL and bound values.
void abre(TQuery &q, const QString &sql, const QVariantList &valores)
{
    kv::AbreComValores(q, sql, valores);
}

} // namespace consultapc

TFormConsultaPC::TFormConsultaPC(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConsultaPC"));
    SetCaption(QStringLiteral("Consulta Pedido de Compra"));
    resize(1100, 720);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("CONSULTA PEDIDO DE COMPRA"), PanelTitulo);
    // Each entry pairs a member pointer with the button's object name and caption, so one loop
    // creates all six buttons and stores each in its member.
    const struct {
        TToolButton *TFormConsultaPC::*botao;
        const char *nome, *texto;
    } botoes[] = {{&TFormConsultaPC::tbSelecionar, "tbSelecionar", "&Selecionar"},
                  {&TFormConsultaPC::tbExportar, "tbExportar", "Exportar"},
                  {&TFormConsultaPC::tbImprimir, "tbImprimir", "Imprimir"},
                  {&TFormConsultaPC::tbSalvarComo, "tbSalvarComo", "&Salvar Como"},
                  {&TFormConsultaPC::tbAjuda, "tbAjuda", "A&juda"},
                  {&TFormConsultaPC::tbSair, "tbSair", "&Sair"}};
    for (const auto &b : botoes)
        this->*b.botao = new TToolButton(ToolBar1, QString::fromLatin1(b.nome), QString::fromUtf8(b.texto));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltros = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    TabFiltros->SetName(QStringLiteral("TabFiltros"));
    TabResultado = new TTabSheet(PageControl1, QStringLiteral("Resultado"));
    TabResultado->SetName(QStringLiteral("TabResultado"));

    QWidget *p = TabFiltros;
    kv::RotuloEm(p, QStringLiteral("Cod. Pedido"), 8, 11, 110);
    EditPedido = new TEdit(p);
    EditPedido->SetName(QStringLiteral("EditPedido"));
    EditPedido->SetBounds(120, 8, 90, 22);
    // Only digits, backspace (8) and Enter (13) are kept; any other key is replaced by an empty
    // character.
    EditPedido->OnKeyPress = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != QChar(8) && k != QChar(13))
            k = QChar();
    };
    // Each lookup takes one SQL that reads the description of a typed code (:0 the code) and one
    // that searches by description (:0 the typed text).
    const auto provedor = [](const char *codigo, const char *busca) {
        return kv::ProvedorFixo(QString::fromUtf8(codigo), QString::fromUtf8(busca));
    };
    EditForn = kv::CriaFiltroCodigo(
        p, QStringLiteral("Forn"), QStringLiteral("Fornecedor"), 36,
        provedor(kv::kSQLFornecedorCodigo, kv::kSQLFornecedorBusca),
        false);
    // Representatives come with their phones and e-mail from par; partners with parsit 'I' are
    // left out of both the code check and the search.
    EditRep = kv::CriaFiltroCodigo(
        p, QStringLiteral("Rep"), QStringLiteral("Representante"), 64,
        provedor("select pardes,cast(pardddcel||parcel as varchar(50)) as cel,cast(pardddfone||parfone as "
                 "varchar(50)) as fone,paremail as email from rep join par on repparcod= :0 and repparcod=parcod and "
                 "parsit<>'I'",
                 "select parcod as Codigo, pardes as \"Descrição\", cast(pardddcel||parcel as varchar(50)) as cel, "
                 "cast(pardddfone||parfone as varchar(50)) as fone, paremail as email, parcnpjcpf as \"CPF\" from rep "
                 "join par on repparcod=parcod and parsit<>'I' where pardes like :0 order by pardes"),
        false);
    // Only operations with nature 'E', one of the listed types, and opnfsit other than 'I' are
    // accepted.
    EditOpnf = kv::CriaFiltroCodigo(
        p, QStringLiteral("Opnf"), QStringLiteral("Operação"), 92,
        provedor("select opnfdes || ' - ' || opnfsta from opnf where (opnfcod = :0) and opnfsit <> 'I' and (opnfnat = "
                 "'E') and (opnftopnfcod in ('CO','BO','CI','MP','IN'))",
                 "select opnfcod as Codigo, opnfdes || ' - ' || opnfsta as \"Descrição\" from opnf where opnfsit <> "
                 "'I' and (opnfnat = 'E') and (opnftopnfcod in ('CO','BO','CI','MP','IN')) and opnfdes like :0 order "
                 "by \"Descrição\""),
        false);
    // The product search returns at most 100 rows, ordered by description.
    EditPro = kv::CriaFiltroCodigo(p, QStringLiteral("Pro"), QStringLiteral("Produto"), 120,
                                   provedor("select prodes from pro where procod = :0",
                                            "Select procod as Código, prodes as Descricao from pro where prodes like "
                                            ":0 order by prodes limit 100"),
                                   false);

    const int x = 560;
    kv::RotuloEm(p, QStringLiteral("Período"), x, 8, 60);
    DTDe = new TDateTimePicker(p);
    DTDe->SetName(QStringLiteral("DTDe"));
    DTDe->SetBounds(x + 64, 6, 110, 22);
    DTAte = new TDateTimePicker(p);
    DTAte->SetName(QStringLiteral("DTAte"));
    DTAte->SetBounds(x + 180, 6, 110, 22);
    CheckQualquerData = new TCheckBox(p, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(x + 296, 8, 130, 20);
    kv::RotuloEm(p, QStringLiteral("Valor do Pedido"), x, 40, 110);
    // The item index is the value range kind that Filtro() reads: 0 at least, 1 below, 2 between
    // two values.
    cbValor = kv::ComboLista(p, "cbValor",
                             {QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior a   :"),
                              QStringLiteral("Entre :")},
                             x, 56, 150);
    EditValor1 = new TEdit(p);
    EditValor1->SetName(QStringLiteral("EditValor1"));
    EditValor1->SetBounds(x + 156, 56, 90, 22);
    LabelE = kv::RotuloEm(p, QStringLiteral("e"), x + 252, 59, 12);
    EditValor2 = new TEdit(p);
    EditValor2->SetName(QStringLiteral("EditValor2"));
    EditValor2->SetBounds(x + 268, 56, 90, 22);
    // The second value and its "e" label show only for "Entre". The call right after the handler
    // makes the initial visibility match the combo.
    const auto mostraSegundo = [this] {
        const bool entre = cbValor->ItemIndex() == 2;
        LabelE->SetVisible(entre);
        EditValor2->SetVisible(entre);
    };
    cbValor->OnChange = [mostraSegundo](TObject *) { mostraSegundo(); };
    mostraSegundo();
    kv::RotuloEm(p, QStringLiteral("Ordenação:"), x, 92, 110);
    cbOrdem = kv::ComboLista(p, "cbOrdem",
                             {QStringLiteral("Nº Pedido"), QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Programação"),
                              QStringLiteral("Vl.Total")},
                             x, 108, 150);
    auto *status = new TGroupBox(p, QStringLiteral("Status"));
    status->SetName(QStringLiteral("GroupStatus"));
    status->SetBounds(x, 140, 260, 100);
    // Each status box is named from the first two letters of its title (CheckAA, CheckFT,
    // CheckEX), and all three start checked.
    const std::pair<TCheckBox **, const char *> checks[] = {{&CheckAA, "AA - Aceito Aprovado"},
                                                            {&CheckFT, "FT - Faturado"},
                                                            {&CheckEX, "EX - Excluído"}};
    int y = 20;
    for (const auto &[check, titulo] : checks) {
        *check = new TCheckBox(status, QString::fromUtf8(titulo));
        (*check)->SetName(QStringLiteral("Check") + QString::fromUtf8(titulo).left(2));
        (*check)->SetBounds(8, y, 240, 20);
        (*check)->SetChecked(true);
        y += 24;
    }

    QPedidos.SetName(QStringLiteral("QPedidos"));
    QItens.SetName(QStringLiteral("QItens"));
    QParcelas.SetName(QStringLiteral("QParcelas"));
    // All three queries run on vuzov and feed their grids through their data sources.
    for (auto [q, fonte] : {std::pair{&QPedidos, &DsPedidos}, std::pair{&QItens, &DsItens},
                            std::pair{&QParcelas, &DsParcelas}}) {
        q->SetDatabase(vuzov);
        fonte->SetDataSet(q);
    }
    DBGridPedidos = kv::GradeEm(TabResultado, "DBGridPedidos", &DsPedidos, 0, 0, 10, 10,
                                {{"pccod", "Código"},
                                 {"pccadhorario", "Dt.Lanc."},
                                 {"pcsta", "Sta"},
                                 {"forn_parcod", "Cod.Fornecedor"},
                                 {"forn_pardes", "Fornecedor"},
                                 {"pcvltotal", "Vl.Total"},
                                 {"pcvlfrete", "Vl.Frete"},
                                 {"pcvlst", "Vl.ST."},
                                 {"pcvlipi", "Vl.IPI"},
                                 {"pcvloutrasdesp", "Vl.Outras Desp."},
                                 {"pcvldespforn", "Vl.Desp.Forn."},
                                 {"pcvldesc", "Vl.Desc."},
                                 {"pcvlicms", "Vl.ICMS"},
                                 {"pcvlpiscofins", "Vl.Pis Cofins"},
                                 {"pcdtprog", "Dt. Prog."},
                                 {"pctipofrete", "Tipo Frete"},
                                 {"opnfcod", "Cód.Operação"},
                                 {"plpgcod", "Cod. Plano"},
                                 {"plpgdes", "Plano"},
                                 {"tccod", "Cod.Cob"},
                                 {"tcdes", "Cobrança"},
                                 {"r_parcod", "Cód.Rep."},
                                 {"r_pardes", "Rep."},
                                 {"fun_parcod", "Cód.Fun."},
                                 {"fun_pardes", "Fun."}});
    DBGridPedidos->SetAlign(alClient);
    // A title click on a column bound to a field starts a search in that column through
    // LocalizaNaColuna; a column without a field does nothing.
    DBGridPedidos->OnTitleClick = [](TColumn *coluna) {
        TField *campo = coluna ? coluna->Field() : nullptr;
        if (campo)
            LocalizaNaColuna(coluna, QStringLiteral("Busca de NF"), coluna->Title()->Caption(),
                             QStringLiteral("NF não encontrada."));
    };
    // The bottom part shows the current order's lines, observation and instalments, all reloaded
    // by mostraPedido.
    PageControl2 = new TPageControl(TabResultado);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetAlign(alBottom);
    PageControl2->SetHeight(240);
    TabItens = new TTabSheet(PageControl2, QStringLiteral("Itens"));
    TabItens->SetName(QStringLiteral("TabItens"));
    TabObservacao = new TTabSheet(PageControl2, QStringLiteral("Observação do Pedido"));
    TabObservacao->SetName(QStringLiteral("TabObservacao"));
    TabParcelas = new TTabSheet(PageControl2, QStringLiteral("Parcelas"));
    TabParcelas->SetName(QStringLiteral("TabParcelas"));
    DBGridItens = kv::GradeEm(TabItens, "DBGridItens", &DsItens, 0, 0, 10, 10,
                              {{"pciprocod", "Produto"},
                               {"proref", "Referência"},
                               {"prodes", "Descrição"},
                               {"uvedes", "Embalagem"},
                               {"uveun", "UN"},
                               {"pciuvemult", "Mult"},
                               {"pcimultentr", "Mult. Entr."},
                               {"pciqtde", "Qtde."},
                               {"pcivl", "Valor"},
                               {"pcivldesc", "Vl.Desc."},
                               {"pcivlipi", "Vl.IPI"},
                               {"pcivlcredicms", "Vl.Cred.ICMS"},
                               {"pcivlst", "Vl.ST."},
                               {"pcivlfrete", "Vl.Frete"},
                               {"pcivloutrasdesp", "Vl.Outras Desp."}});
    DBGridItens->SetAlign(alClient);
    MemoObs = new TMemo(TabObservacao);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetAlign(alClient);
    MemoObs->SetReadOnly(true);
    DBGridParcelas = kv::GradeEm(TabParcelas, "DBGridParcelas", &DsParcelas, 0, 0, 10, 10,
                                 {{"pcpgcod", "Parcela"},
                                  {"pcpgdtvenc", "Vencimento"},
                                  {"tctdoc", "Documento"},
                                  {"pcpgtccod", "Cobrança"},
                                  {"tcdes", "Descrição"},
                                  {"pcpgvl", "Valor"}});
    DBGridParcelas->SetAlign(alClient);

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSalvarComo->OnClick = [this](TObject *s) { tbSalvarComoClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Moving through the list reloads the details of the order under the cursor.
    QPedidos.AfterScroll = [this](TDataSet *) { mostraPedido(); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormConsultaPC::~TFormConsultaPC()
{
    if (FormConsultaPC == this)
        FormConsultaPC = nullptr;
}

// Each time the form is shown, the period is reset to today by the server's clock and the filters
// tab is brought to the front.
void TFormConsultaPC::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    const QDate hoje = DataHoraServidor().date();
    DTDe->SetDate(hoje);
    DTAte->SetDate(hoje);
    PageControl1->SetActivePage(TabFiltros);
}

// Reads every filter control. A code that is not a number throws here, before any query runs. The
// combo indexes are clamped, so no selection (-1) becomes the first option. Both values are read
// as optional numbers whatever the range kind.
kv::FiltroConsultaPedido TFormConsultaPC::Filtro() const
{
    kv::FiltroConsultaPedido f;
    f.empresa = CodigoEmpresa;
    f.qualquerData = CheckQualquerData->Checked();
    f.de = DTDe->Date();
    f.ate = DTAte->Date();
    f.pedido = consultapc::codigo(EditPedido, QStringLiteral("Cod. Pedido"));
    f.fornecedor = consultapc::codigo(EditForn.codigo, QStringLiteral("Fornecedor"));
    f.representante = consultapc::codigo(EditRep.codigo, QStringLiteral("Representante"));
    f.operacao = consultapc::codigo(EditOpnf.codigo, QStringLiteral("Operação"));
    f.produto = consultapc::codigo(EditPro.codigo, QStringLiteral("Produto"));
    f.faixa = kv::FaixaValorPedido(qBound(0, cbValor->ItemIndex(), 2));
    f.valorInicial = kv::NumeroDigitado(EditValor1->Text(), QStringLiteral("Valor do Pedido"));
    f.valorFinal = kv::NumeroDigitado(EditValor2->Text(), QStringLiteral("Valor do Pedido"));
    f.aberto = CheckAA->Checked();
    f.faturado = CheckFT->Checked();
    f.excluido = CheckEX->Checked();
    f.ordem = kv::OrdemConsultaPedido(qBound(0, cbOrdem->ItemIndex(), 3));
    return f;
}

// On an empty result mostraPedido is called directly, so the detail panes are reloaded for no
// order as well.
void TFormConsultaPC::tbSelecionarClick(TObject *)
{
    kv::ComAviso([this] {
        const kv::ConsultaPedido c = kv::SQLConsultaPedidoCompra(Filtro());
        consultapc::abre(QPedidos, c.sql, c.valores);
        if (QPedidos.IsEmpty())
            mostraPedido();
        PageControl1->SetActivePage(TabResultado);
    });
}

// With no row, the details are opened for order 0 and company 0 and the observation is emptied.
// Otherwise they are read for the current row's order and company, bound in that order to both
// SQLs.
void TFormConsultaPC::mostraPedido()
{
    const bool vazio = !QPedidos.Active() || QPedidos.IsEmpty();
    const int pedido = vazio ? 0 : QPedidos.FieldByName(QStringLiteral("pccod"))->AsInteger();
    const int empresa = vazio ? 0 : QPedidos.FieldByName(QStringLiteral("pcempparcod"))->AsInteger();
    consultapc::abre(QItens, QString::fromUtf8(kv::kSQLItensPedidoCompra), {pedido, empresa});
    consultapc::abre(QParcelas, QString::fromUtf8(kv::kSQLParcelasPedidoCompra), {pedido, empresa});
    MemoObs->SetText(vazio ? QString() : QPedidos.FieldByName(QStringLiteral("pcobs"))->AsString());
}

void TFormConsultaPC::tbExportarClick(TObject *)
{
    // Refused with a message when the list is closed or empty.
    if (!QPedidos.Active() || QPedidos.IsEmpty()) {
        Mensagem(QStringLiteral("Não há o que ser Exportado!"), 4);
        return;
    }
    kv::ComAviso([this] { kv::ExportaLista(QPedidos, QStringLiteral("Consulta de Pedidos ")); });
}

void TFormConsultaPC::tbImprimirClick(TObject *)
{
    kv::ComAviso([this] {
        // Filtro() runs first, so invalid codes and values are refused before the report runs. The
        // code parameters below are the trimmed texts of the edits, not the parsed numbers.
        const kv::FiltroConsultaPedido f = Filtro();
        TRelatorioVisualizador r(QStringLiteral("kv_relacao_pedido_compra"));
        const auto par = [&r](const char *nome, const QString &valor) {
            r.AdicionaParametro(QString::fromLatin1(nome), valor);
        };
        par("P_DTQD", f.qualquerData ? QStringLiteral("S") : QStringLiteral("N"));
        // Both dates are sent at midnight; CheckQualquerData goes as S or N in P_DTQD.
        r.AdicionaParametroData(QStringLiteral("P_DTDE"), QDateTime(f.de, QTime(0, 0)));
        r.AdicionaParametroData(QStringLiteral("P_DTATE"), QDateTime(f.ate, QTime(0, 0)));
        par("P_EMP", QString::number(CodigoEmpresa));
        par("P_PCCOD", EditPedido->Text().trimmed());
        par("P_FORN", EditForn.codigo->Text().trimmed());
        par("P_REPR", EditRep.codigo->Text().trimmed());
        par("P_PRO", EditPro.codigo->Text().trimmed());
        // The range kind is sent 1-based: "Entre" (index 2) is sent as 3.
        par("P_TIPOVL", QString::number(int(f.faixa) + 1));
        // An absent value is sent as "0.00"; a present one is formatted by ValorSQL.
        const auto valor = [](const std::optional<kv::Decimal> &v) {
            return v ? ValorSQL(*v) : QStringLiteral("0.00");
        };
        par("P_VLINI", valor(f.valorInicial));
        par("P_VLFIN", valor(f.valorFinal));
        par("P_STA", f.ListaStatus());
        par("P_ORDEM", QString::number(int(f.ordem)));
        r.Executa(0);
    });
}

// Copies the order under the cursor after a confirmation; only a mrYes answer goes on.
void TFormConsultaPC::tbSalvarComoClick(TObject *)
{
    if (!QPedidos.Active() || QPedidos.IsEmpty()) {
        Mensagem(QStringLiteral("Selecione pelo menos um pedido de compra"), 4);
        return;
    }
    const int pedido = QPedidos.FieldByName(QStringLiteral("pccod"))->AsInteger();
    if (Mensagem(QStringLiteral("Tem certeza que deseja copiar o pedido: ") + QString::number(pedido)
                     + QStringLiteral("?"),
                 16)
        != mrYes)
        return;
    kv::ComAviso([pedido] {
        // The copy is made for the session user and its new number is shown. QPedidos is not
        // reopened, so the new order appears in the list only after another Selecionar.
        const int novo = kv::CopiaPedidoCompra(pedido, CodigoUsuario);
        Mensagem(QStringLiteral("O pedido ") + QString::number(pedido) + QStringLiteral(" foi copiado com sucesso.")
                     + QStringLiteral("\r\nPedido Novo:") + QString::number(novo),
                 8);
    });
}
