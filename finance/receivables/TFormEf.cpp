/*
 * Runs the settlement of loadings over four tabs. Tab 0 lists loadings by company, situation,
 * invoice number and client. A double click, or moving to tab 1, picks the current loading into
 * m_carregamento with its totals. Tab 1 lists that loading's documents, whose marks stay only on
 * screen, and three summaries. Efetivar there either settles the marked documents without accounts
 * through TServicoEfetivacaoSemContas, or loads the split of those with accounts and moves to tab
 * 2, where instalments and payment documents are typed and handed to DesdobramentoEfetivacao. Tab
 * 3 sends period, driver, loading and grouping to a report. Every action goes through protege,
 * which turns errors into messages.
 */
#include "finance/receivables/TFormEf.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "core/TRelatorioJasper.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "finance/receivables/ConsultasEfetivacao.h"
#include "finance/receivables/DesdobramentoEfetivacao.h"
#include "finance/receivables/TServicoEfetivacaoSemContas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QSet>
#include <QVariantList>

TFormEf *FormEf = nullptr;

namespace tformef {

using kv::Decimal;

// One grid column: the data field, its caption in UTF-8 and whether the user may not type in it.
struct ColunaEf {
    const char *campo;
    const char *titulo;
    bool somenteLeitura;
};

// Columns are added in list order, and that order is the column index other code relies on. For
// example, column 0 is the mark column, and alvosColuna takes the next column as a code's
// description.
void colunas(TDBGrid *grade, std::initializer_list<ColunaEf> lista)
{
    for (const ColunaEf &c : lista) {
        TColumn *coluna = grade->AddColumn(QString::fromLatin1(c.campo));
        coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetReadOnly(c.somenteLeitura);
    }
}

TDBGrid *grade(QWidget *pai, const char *nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetDataSource(fonte);
    return g;
}

TPanel *painel(QWidget *pai, const char *nome, TAlign alinhamento, int altura)
{
    auto *p = new TPanel(pai);
    p->SetName(QString::fromLatin1(nome));
    p->SetAlign(alinhamento);
    p->SetHeight(altura);
    return p;
}

// One panel per width, in order. Indexes used later follow this order: StatusBarCar's panels 0 and
// 2 hold labels, and 1 and 3 hold the values.
TStatusBar *barra(QWidget *pai, const char *nome, std::initializer_list<int> larguras)
{
    auto *b = new TStatusBar(pai);
    b->SetName(QString::fromLatin1(nome));
    b->setSizeGripEnabled(false);
    b->SetAlign(alBottom);
    for (int largura : larguras)
        b->AddPanel(largura);
    return b;
}

// Fields missing from the data set are skipped. This lets one format list serve queries with
// different columns, as the three summaries do.
void rotula(TDataSet *ds, std::initializer_list<std::pair<const char *, const char *>> formatos)
{
    for (const auto &[campo, formato] : formatos)
        if (TField *f = ds->FindField(QString::fromLatin1(campo)))
            f->SetDisplayFormat(QString::fromLatin1(formato));
}

TField *campo(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// The lookups of a code column of the split's grids: the statement that
// checks a code (kind 1) and the search (kind 2), by the column's field.
QString buscaColuna(const QString &campoCodigo, int tipo)
{
    const bool codigo = tipo == 1;
    if (campoCodigo == QLatin1String("cprpgtccod") || campoCodigo == QLatin1String("doctccod"))
        return codigo ? QStringLiteral("Select tcdes from tc where tccod = :0")
                      : QStringLiteral("select tccod as Código, tcdes as Descrição from tc where tcdes like :0 order "
                                       "by tcdes");
    if (campoCodigo == QLatin1String("docbancod"))
        return codigo ? QStringLiteral("Select bandes from ban where bancod = :0")
                      : QStringLiteral("select bancod as Código, bandes as Descrição from ban where bandes like :0 "
                                       "order by bandes");
    if (campoCodigo == QLatin1String("cpr_conta_id") || campoCodigo == QLatin1String("doc_conta_id"))
        return codigo ? QStringLiteral("select conta_descricao from conta where conta_id = :0 and conta_status is "
                                       "distinct from 'I'")
                      : QStringLiteral("select conta_id as Código, conta_descricao as Descrição from conta where "
                                       "conta_descricao like :0 and conta_status is distinct from 'I' order by "
                                       "conta_descricao");
    // Both kinds get the level filter. In the search it comes before the ordering, so the
    // statement ends with "like :0 and cc_nivel = (...) order by cc_descricao".
    if (campoCodigo == QLatin1String("cpr_cc_id") || campoCodigo == QLatin1String("doc_cc_id")) {
        // The company's code, an integer of the session, names its level.
        const QString nivel = QStringLiteral(" and cc_nivel = (select conf_nivel_maximo_cc from conf where "
                                             "confempparcod = %1)")
                                  .arg(CodigoEmpresa);
        return codigo ? QStringLiteral("select cc_descricao from centro_custo where cc_id = :0") + nivel
                      : QStringLiteral("select cc_id as Código, cc_descricao as Descrição from centro_custo where "
                                       "cc_descricao like :0")
                            + nivel + QStringLiteral(" order by cc_descricao");
    }
    // Any other field gets an empty string, which the callers read as "no lookup here". Leaving
    // such a column validates nothing, and in the instalments grid Space marks the instalment
    // instead of searching.
    return QString();
}

// The description column that follows a code column, when it is a data
// field (the documents' descriptions are calculated).
QList<TField *> alvosColuna(TDBGrid *g, int posicao)
{
    // Takes the column after the code. For cpr_conta_id at index 6 of the instalments grid this is
    // contades at 7, used only if it is a data field. An empty list lets the validation fill
    // nothing beside the code.
    TColumn *c = g->Columns(posicao + 1);
    if (c && c->Field() && c->Field()->FieldKind() == fkData)
        return {c->Field()};
    return {};
}

} // namespace tformef

using namespace tformef;

TFormEf::TFormEf(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEf"));
    SetCaption(QStringLiteral("Efetivação de Carregamento"));
    SetKeyPreview(true);
    resize(1280, 700);
    // Created before the tabs, because tab 2's grids bind to its data sources and it receives the
    // PaineisAlterados callback.
    m_desdobramento = std::make_unique<kv::DesdobramentoEfetivacao>();

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("EFETIVAÇÃO DE CARREGAMENTO [v25.04.23.01]"));
    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbEfetivar = new TToolButton(ToolBar1, QStringLiteral("tbEfetivar"), QStringLiteral("&Efetivar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    // The cash box chosen here is the one passed to the split when instalments are settled.
    // FormShow fills it and may lock it.
    PanelCaixa = painel(this, "PanelCaixa", alBottom, 44);
    const kv::CodigoBusca caixa =
        kv::CodigoComLookup(PanelCaixa, "EditCxCod", "Caixa", 8, 2,
                            ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod=:0"),
                                        QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes")));
    EditCxCod = caixa.codigo;
    EditCxDes = caixa.descricao;
    EditCxDes->SetName(QStringLiteral("EditCxDes"));
    bbCx = caixa.botao;

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabCarregamentos = new TTabSheet(PageControl1, QStringLiteral("Carregamentos não efetivados"));
    TabEfetivacao = new TTabSheet(PageControl1, QStringLiteral("Efetivação Carregamento"));
    TabDesdobramento = new TTabSheet(PageControl1, QStringLiteral("Desdobramento"));
    TabConsulta = new TTabSheet(PageControl1, QStringLiteral("Consulta"));
    for (TTabSheet *t : {TabCarregamentos, TabEfetivacao, TabDesdobramento, TabConsulta})
        t->SetName(t == TabCarregamentos  ? QStringLiteral("TabCarregamentos")
                   : t == TabEfetivacao   ? QStringLiteral("TabEfetivacao")
                   : t == TabDesdobramento ? QStringLiteral("TabDesdobramento")
                                           : QStringLiteral("TabConsulta"));

    // Tab 0.
    TPanel *filtrosCar = painel(TabCarregamentos, "PanelFiltrosCar", alTop, 64);
    const kv::CodigoBusca empresa = kv::CodigoComLookup(
        filtrosCar, "EditEmpCod", "Empresa", 8, 4,
        ProvedorSQL(QStringLiteral("select parfan from emp join par on empparcod=parcod where parsit='A' and parcod = :0"),
                    QStringLiteral("select parcod, parfan from emp join par on empparcod=parcod where parsit='A' and "
                                   "parfan like :0 order by parfan")));
    EditEmpCod = empresa.codigo;
    EditEmpDes = empresa.descricao;
    EditEmpDes->SetName(QStringLiteral("EditEmpDes"));
    RGSituacaoCar = kv::EscolhaEm(filtrosCar, "RGSituacaoCar", "Situação", {"Pendentes", "Efetivados", "Todos"}, 0, 340,
                                  4, 330, 3);
    kv::RotuloEm(filtrosCar, "Nota Fiscal", 684, 4);
    EditNumNF = new TEdit(filtrosCar);
    EditNumNF->SetName(QStringLiteral("EditNumNF"));
    EditNumNF->SetBounds(684, 20, 100, 22);
    EditNumNF->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    const kv::CodigoBusca cliente = kv::CodigoComLookup(
        filtrosCar, "EditCliCod", "Cliente", 800, 4,
        ProvedorSQL(QStringLiteral("select pardes from cli join par on cliparcod=parcod and parsit='A' where parcod=:0"),
                    QStringLiteral("select parcod, pardes, parfan from cli join par on cliparcod=parcod and parsit='A' "
                                   "where pardes like :0 order by pardes")));
    EditCliCod = cliente.codigo;
    EditCliDes = cliente.descricao;
    EditCliDes->SetName(QStringLiteral("EditCliDes"));
    StatusBarCar = barra(TabCarregamentos, "StatusBarCar", {150, 120, 120, 160});
    StatusBarCar->Panels(0)->SetText(QStringLiteral("Qtde de documentos:"));
    StatusBarCar->Panels(2)->SetText(QStringLiteral("Valor Total:"));
    QueryCar.SetName(QStringLiteral("QueryCar"));
    QueryCar.SetDatabase(vuzov);
    DsCar.SetDataSet(&QueryCar);
    DBGridCar = grade(TabCarregamentos, "DBGridCar", &DsCar);
    DBGridCar->SetAlign(alClient);
    DBGridCar->SetReadOnly(true);
    colunas(DBGridCar, {{"carempparcod", "Empresa", true},
                        {"carcod", "Carreg", true},
                        {"carcadhorario", "Horário", true},
                        {"carsta", "Sta", true},
                        {"qttit", "Qt.Tít", true},
                        {"qttitefet", "Qt.Tít.Efet", true},
                        {"vl", "Vl.Total", true},
                        {"vlefet", "Vl.Efetivado", true},
                        {"situacao", "Situação", true},
                        {"motorista", "Motorista", true},
                        {"carobs", "Observação", true}});
    // Formats are applied after each open because the fields exist only then. vlaberto has no
    // column but is read by escolheCarregamento.
    QueryCar.AfterOpen = [](TDataSet *d) {
        rotula(d, {{"vl", "#,##0.00"}, {"vlefet", "#,##0.00"}, {"vlaberto", "#,##0.00"},
                   {"carcadhorario", "dd/MM/yyyy hh:mm"}});
    };
    DBGridCar->OnDblClick = [this](TObject *s) { protege([&] { DBGridCarDblClick(s); }); };
    DBGridCar->OnTitleClick = [](TColumn *c) {
        if (c && c->Field())
            LocalizaNaColuna(c, QStringLiteral("Busca de Documentos"), c->Title()->Caption(),
                             QStringLiteral("Documento não encontrado."));
    };
    // The situation is read from the row being drawn, not the current row. PENDENTE rows are red
    // and all others black.
    DBGridCar->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        const bool pendente = QueryCar.ValueAt(DBGridCar->DrawingRecNo(), campo(&QueryCar, "situacao")).toString()
                              == QLatin1String("PENDENTE");
        DesenhaCelula(DBGridCar, pendente ? clRed : clBlack, r, this, s, c);
    };
    // No query runs while the form is not visible.
    RGSituacaoCar->OnClick = [this](TObject *) {
        if (isVisible())
            protege([this] { selecionaCarregamentos(); });
    };

    // Tab 1.
    TPanel *filtrosDoc = painel(TabEfetivacao, "PanelFiltrosDoc", alTop, 64);
    RGSituacao = kv::EscolhaEm(filtrosDoc, "RGSituacao", "Situação",
                               {"Pendentes", "Efetivados", "Cancelados", "Todos"}, 0, 8, 4, 420, 4);
    RGOrigem = kv::EscolhaEm(filtrosDoc, "RGOrigem", "Origem", {"Todas", "Notas", "Serviços", "CTe"}, 0, 436, 4, 330, 4);
    const kv::CodigoBusca cobranca = kv::CodigoComBusca(filtrosDoc, "EditTcCod", "Cobrança", 780, 4);
    EditTcCod = cobranca.codigo;
    bbTc = cobranca.botao;
    EditTcTipo = new TEdit(filtrosDoc);
    EditTcTipo->SetName(QStringLiteral("EditTcTipo"));
    EditTcTipo->SetReadOnly(true);
    EditTcTipo->SetBounds(780 + 98, 20, 50, 22);
    EditTcDes = cobranca.descricao;
    EditTcDes->SetName(QStringLiteral("EditTcDes"));
    EditTcDes->SetBounds(780 + 150, 20, 220, 22);
    new TCriadorLookup(EditTcCod, {EditTcTipo, EditTcDes}, bbTc, [this](QObject *, quint8 tipo, QString &sql) {
        // Without the privilege to change the collection type, only types with tcpublica = 'S' are
        // found or accepted. m_alteraCobranca is read at each lookup, so the value set in FormShow
        // applies. Kind 1 returns tctdoc and tcdes, which fill EditTcTipo and EditTcDes in that
        // order.
        const QString publica = m_alteraCobranca ? QString() : QStringLiteral(" and tcpublica = 'S' ");
        sql = tipo == 1 ? QStringLiteral("select tctdoc,tcdes from tc where tccod=:0 ") + publica
                        : QStringLiteral("select tccod,tcdes from tc where tcdes like :0 ") + publica
                              + QStringLiteral("order by tcdes");
    });

    TPanel *resumos = painel(TabEfetivacao, "PanelResumos", alBottom, 190);
    auto titulo = [resumos](const char *nome, const char *texto, int x, int y) {
        auto *l = new TLabel(resumos, QString::fromUtf8(texto));
        l->SetName(QString::fromLatin1(nome));
        l->move(x, y);
        return l;
    };
    titulo("LabelResumoCobranca", "Resumo - Cobrança", 8, 4);
    titulo("LabelOriginal", "Original", 8, 22);
    titulo("LabelDesdobrado", "Desdobrado", 430, 22);
    titulo("LabelResumoOperacao", "Resumo - Operação", 760, 22);
    LabelTotal = titulo("LabelTotal", "Total: 0,00", 760, 4);
    LabelTotalEfet = titulo("LabelTotalEfet", "Total Efet: 0,00", 920, 4);
    LabelTotalPendente = titulo("LabelTotalPendente", "Total Pendente: 0,00", 1080, 4);
    for (QLabel *l : {LabelTotal, LabelTotalEfet, LabelTotalPendente})
        l->resize(160, 16);
    // The three summaries share the database and one format list. Each has only some of those
    // fields.
    for (TQuery *q : {&QueryResCob, &QueryResDesd, &QueryResOp}) {
        q->SetDatabase(vuzov);
        q->AfterOpen = [](TDataSet *d) {
            rotula(d, {{"valor", "#,##0.00"}, {"valorefet", "#,##0.00"}, {"valoraberto", "#,##0.00"},
                       {"vl", "#,##0.00"}, {"vlefet", "#,##0.00"}});
        };
    }
    QueryResCob.SetName(QStringLiteral("QueryResCob"));
    QueryResDesd.SetName(QStringLiteral("QueryResDesd"));
    QueryResOp.SetName(QStringLiteral("QueryResOp"));
    DsResCob.SetDataSet(&QueryResCob);
    DsResDesd.SetDataSet(&QueryResDesd);
    DsResOp.SetDataSet(&QueryResOp);
    DBGridResCob = grade(resumos, "DBGridResCob", &DsResCob);
    DBGridResCob->setGeometry(8, 40, 414, 144);
    colunas(DBGridResCob, {{"tcdes", "Cobrança", true},
                           {"qtde", "Qtde", true},
                           {"qtdeefet", "Qtde Efet", true},
                           {"valor", "Valor", true},
                           {"valorefet", "Vl.Efet", true}});
    DBGridResDesd = grade(resumos, "DBGridResDesd", &DsResDesd);
    DBGridResDesd->setGeometry(430, 40, 322, 144);
    colunas(DBGridResDesd, {{"tcdes", "Cobrança", true}, {"qtde", "Qtde", true}, {"valor", "Valor", true}});
    DBGridResOp = grade(resumos, "DBGridResOp", &DsResOp);
    DBGridResOp->setGeometry(760, 40, 500, 144);
    colunas(DBGridResOp, {{"natureza", "Operação", true},
                          {"qttit", "Qt.Tít", true},
                          {"qttitefet", "Qt.Tít.Efet", true},
                          {"vl", "Vl.Total", true},
                          {"vlefet", "Vl.Efetivado", true}});
    for (TDBGrid *g : {DBGridResCob, DBGridResDesd, DBGridResOp})
        g->SetReadOnly(true);

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    // The marks live only on the screen: nothing is written back.
    QueryDoc.SetCachedUpdates(true);
    QueryDoc.SetUpdateObject(&USDoc);
    // Rows can be neither added nor removed. The only edit left is the mark in chk, the one column
    // not read-only.
    QueryDoc.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryDoc.BeforeDelete = [](TDataSet *) { Abort(); };
    QueryDoc.AfterOpen = [](TDataSet *d) {
        rotula(d, {{"vltotal", "#,##0.00"}, {"vl", "#,##0.00"}, {"vlefet", "#,##0.00"}, {"creddevol", "#,##0.00"},
                   {"dtemi", "dd/MM/yyyy"}});
    };
    DsDoc.SetDataSet(&QueryDoc);
    DBGridDoc = grade(TabEfetivacao, "DBGridDoc", &DsDoc);
    DBGridDoc->SetAlign(alClient);
    colunas(DBGridDoc, {{"chk", " ", false},
                        {"tipo", "Tipo", true},
                        {"empparcod", "Empresa", true},
                        {"numero", "Número", true},
                        {"sta", "Sta", true},
                        {"dtemi", "Emissão", true},
                        {"natureza", "Operação", true},
                        {"parcod", "Cliente", true},
                        {"parfan", "Fantasia", true},
                        {"plpgdes", "Plano", true},
                        {"tcdes", "Cobrança", true},
                        {"qttit", "Qt.Tít", true},
                        {"qttitefet", "Qt.Tít.Efet", true},
                        {"vltotal", "Vl.Documento", true},
                        {"vl", "Vl.Total", true},
                        {"vlefet", "Vl.Efetivado", true},
                        {"creddevol", "Vl.Devolução", true},
                        {"situacao", "Situação", true},
                        {"nprotocolo", "Protocolo", true}});
    // Column 0 is the mark column. It is handed to TGridCustomizado again after every open in
    // selecionaDocumentos.
    DBGridDoc->Columns(0)->SetWidth(24);
    m_marcasDoc = std::make_unique<TGridCustomizado>(DBGridDoc);
    DBGridDoc->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        const int linha = DBGridDoc->DrawingRecNo();
        const QString situacao = QueryDoc.ValueAt(linha, campo(&QueryDoc, "situacao")).toString();
        TColor cor = clBlack;
        // Order of precedence: documents without accounts (temconta N) are blue whatever their
        // situation, then pending ones are red, cancelled ones grey, and all others black.
        if (QueryDoc.ValueAt(linha, campo(&QueryDoc, "temconta")).toString() == QLatin1String("N"))
            cor = clBlue;
        else if (situacao == QLatin1String("PENDENTE"))
            cor = clRed;
        else if (situacao == QLatin1String("CANCELADO"))
            cor = clGray;
        DesenhaCelula(DBGridDoc, cor, r, this, s, c);
    };
    RGSituacao->OnClick = [this](TObject *) {
        // Reads documents only once a loading is chosen. RGOrigem shares this same handler.
        if (isVisible() && m_carregamento > 0)
            protege([this] { selecionaDocumentos(); });
    };
    RGOrigem->OnClick = RGSituacao->OnClick;
    // The lookup's own click handler is captured before being replaced and runs first, so the code
    // and description are filled before the documents are read again.
    bbTc->OnClick = [this, reaplica = bbTc->OnClick](TObject *s) {
        if (reaplica)
            reaplica(s);
        if (m_carregamento > 0)
            protege([this] { selecionaDocumentos(); });
    };

    // Tab 2.
    kv::DesdobramentoEfetivacao &d = *m_desdobramento;
    TPanel *parcelas = painel(TabDesdobramento, "PanelParcelas", alTop, 250);
    auto *legendaParcelas = new TLabel(parcelas, QStringLiteral("Títulos a efetivar"));
    legendaParcelas->SetName(QStringLiteral("LabelParcelas"));
    legendaParcelas->SetAlign(alTop);
    StatusBar2 = barra(parcelas, "StatusBar2", {170, 90, 190, 110, 160, 110});
    // Tab 2's grids show the split object's own queries through its data sources. This form only
    // routes the keys and column exits to it.
    DBGridParcelas = grade(parcelas, "DBGridParcelas", &d.DsParcelas);
    DBGridParcelas->SetAlign(alClient);
    colunas(DBGridParcelas, {{"check", " ", true},
                             {"parcela", "Parcela", true},
                             {"cprpgdvenc", "Vencimento", false},
                             {"cprpgtccod", "Cobrança", false},
                             {"tcdes", "Desc. Cobrança", true},
                             {"cprpgv", "Valor", true},
                             {"cpr_conta_id", "Conta", false},
                             {"contades", "Desc. Conta", true},
                             {"cpr_cc_id", "C.Custo", false},
                             {"ccdes", "Desc. C.Custo", true},
                             {"cprpgdescv", "Desconto", false},
                             {"cprpgdpag", "Dt. Pag.", false},
                             {"cprpgnumdoc", "Doc/Cheque", false},
                             {"cprpgbancod", "Banco", false},
                             {"cprpgag", "Agência", false},
                             {"cprpgcc", "C.Corrente", false},
                             {"cprpgnn", "Nosso Número", true},
                             {"devdes", "Devedor", true}});
    DBGridParcelas->Columns(0)->SetWidth(24);
    TPanel *inserir = painel(TabDesdobramento, "PanelInserir", alTop, 32);
    auto *tituloDocumentos = new TLabel(inserir, QStringLiteral("Documentos"));
    tituloDocumentos->SetName(QStringLiteral("LabelDocumentos"));
    tituloDocumentos->move(8, 8);
    bbInserir = new TButton(inserir, QStringLiteral("&Inserir"));
    bbInserir->SetName(QStringLiteral("bbInserir"));
    bbInserir->setGeometry(120, 3, 90, 26);
    StatusBar4 = barra(TabDesdobramento, "StatusBar4", {150, 90, 170, 110, 170, 110});
    StatusBar3 = barra(TabDesdobramento, "StatusBar3", {150, 70, 110, 110, 130, 110, 150, 110});
    DBGridDocumentos = grade(TabDesdobramento, "DBGridDocumentos", &d.DsDocumentos);
    DBGridDocumentos->SetAlign(alClient);
    // The account and cost centre the save asks for sit beside the value,
    // where the user types the document, not past the bank's columns.
    colunas(DBGridDocumentos, {{"docdvenc", "Vencimento", false},
                               {"doctccod", "Cod.Cob", false},
                               {"cobranca", "Cobrança", true},
                               {"docv", "Valor", false},
                               {"doc_conta_id", "Cod.Conta", false},
                               {"conta", "Conta", true},
                               {"doc_cc_id", "Cod.C.Custo", false},
                               {"centro_custo", "Centro de Custo", true},
                               {"doctroco", "Troco", false},
                               {"doclanccredcli", "Lanc. Crédito", false},
                               {"docbaicredcli", "Bai. Crédito", false},
                               {"docparc", "Parcela", false},
                               {"docnum", "Doc/Cheque", false},
                               {"docbancod", "Cod.Banco", false},
                               {"banco", "Banco", true},
                               {"docag", "Agência", false},
                               {"doccc", "C.Corrente", false},
                               {"doc_notafiscal", "Nota Fiscal", false}});
    // The split object calls this to refresh the three status bars. The constructor also calls it
    // once at its end.
    d.PaineisAlterados = [this] { mostraPaineis(); };
    DBGridParcelas->OnDblClick = [this](TObject *) { protege([this] { m_desdobramento->MarcaParcela(); }); };
    DBGridParcelas->OnTitleClick = [this](TColumn *c) { protege([&] { tituloParcelas(c); }); };
    DBGridParcelas->OnColEnter = [this](TObject *) {
        // GuardaCampo runs only for columns that have a lookup statement. The documents grid below
        // calls it for every column.
        if (!buscaColuna(DBGridParcelas->SelectedField() ? DBGridParcelas->SelectedField()->FieldName() : QString(), 1)
                 .isEmpty())
            GuardaCampo(DBGridParcelas->SelectedField());
    };
    DBGridParcelas->OnColExit = [this](TObject *) { saiColunaParcelas(); };
    DBGridParcelas->OnKeyPress = [this](TObject *, QChar &k) { teclaParcelas(k); };
    DBGridParcelas->OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // Insert adds a payment document only while Efetivar is enabled, that is on tabs 1 and 2.
        // Clearing k stops the key from going further.
        if (k == VK_INSERT && tbEfetivar->isEnabled()) {
            k = 0;
            bbInserirClick(bbInserir);
        }
    };
    DBGridDocumentos->OnColEnter = [this](TObject *) {
        if (DBGridDocumentos->SelectedField())
            GuardaCampo(DBGridDocumentos->SelectedField());
    };
    DBGridDocumentos->OnColExit = [this](TObject *) { saiColunaDocumentos(); };
    DBGridDocumentos->OnKeyPress = [this](TObject *, QChar &k) { teclaDocumentos(k); };
    // While the documents are typed the instalments list shows the marked
    // ones only.
    DBGridDocumentos->OnEnter = [this](TObject *) {
        TQuery &p = m_desdobramento->QueryParcelas;
        if (!p.Active())
            return;
        // Only rows whose check is X pass. The filter function is set on each entry, and
        // DBGridParcelas's OnEnter turns filtering off again.
        p.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
            aceita = ds->FieldByName(QStringLiteral("check"))->AsString().trimmed() == QLatin1String("X");
        };
        p.SetFiltered(true);
    };
    DBGridParcelas->OnEnter = [this](TObject *) {
        TQuery &p = m_desdobramento->QueryParcelas;
        if (p.Active() && p.Filtered())
            p.SetFiltered(false);
    };
    bbInserir->OnClick = [this](TObject *s) { protege([&] { bbInserirClick(s); }); };

    // Tab 3.
    QWidget *c = TabConsulta;
    kv::RotuloEm(c, "Período", 8, 8);
    DTPDe = kv::DataEm(c, "DTPDe", 8, 24);
    DTPAte = kv::DataEm(c, "DTPAte", 126, 24);
    const kv::CodigoBusca motorista = kv::CodigoComLookup(
        c, "EditMotCod", "Motorista", 260, 8,
        ProvedorSQL(QStringLiteral("select parfan from mot join par on motparcod=parcod where parsit='A' and parcod = :0"),
                    QStringLiteral("select parcod, parfan from mot join par on motparcod=parcod where parsit='A' and "
                                   "parfan like :0 order by parfan")));
    EditMotCod = motorista.codigo;
    EditMotDes = motorista.descricao;
    EditMotDes->SetName(QStringLiteral("EditMotDes"));
    kv::RotuloEm(c, "Carregamento", 600, 8);
    EditCarCod = new TEdit(c);
    EditCarCod->SetName(QStringLiteral("EditCarCod"));
    EditCarCod->SetBounds(600, 24, 100, 22);
    EditCarCod->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    RGGrupo = kv::EscolhaEm(c, "RGGrupo", "Agrupar por", {"Carregamento", "Motorista", "Geral"}, 0, 8, 60, 420, 3);
    RGSituacaoRel = kv::EscolhaEm(c, "RGSituacaoRel", "Situação",
                                  {"Todas", "Somente Efetivadas", "Somente Não Efetivadas"}, 0, 440, 60, 520, 3);

    tbSelecionar->OnClick = [this](TObject *s) { protege([&] { tbSelecionarClick(s); }); };
    tbEfetivar->OnClick = [this](TObject *s) { protege([&] { tbEfetivarClick(s); }); };
    tbImprimir->OnClick = [this](TObject *s) { protege([&] { tbImprimirClick(s); }); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Up and Down are left to the focused control and F1 opens help. Every other key goes to
    // TeclaForm with the split's documents source.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_UP || k == VK_DOWN)
            return;
        if (k == VK_F1) {
            ::Application().HelpContext(54);
            return;
        }
        TeclaForm(&m_desdobramento->DsDocumentos, k, nullptr, this);
    };
    OnCloseQuery = [this](TObject *, bool &pode) {
        // Starts false, so an error inside podeFechar, caught by protege, keeps the form open.
        pode = false;
        protege([&] { pode = podeFechar(); });
    };
    OnClose = [this](TObject *s, TCloseAction &a) {
        FechaForm(this, nullptr);
        TFormBase::FormClose(s, a);
    };
    // Fills the status bars once from the split's starting state.
    mostraPaineis();
}

TFormEf::~TFormEf()
{
    if (FormEf == this)
        FormEf = nullptr;
}

// EAbort is dropped silently and kv::BaseException shows its message. Any other exception passes
// to the caller unchanged.
void TFormEf::protege(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EAbort &) {
        // A refusal that showed its own message.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

int TFormEf::codigoEdit(const TEdit *edit) const
{
    // A code typed, 0 when empty; one that is no whole number is refused.
    return TextoParaInteiro(edit->Text());
}

int TFormEf::situacao(const TRadioGroup *grupo) const
{
    return grupo->ItemIndex();
}

void TFormEf::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    setWindowState(Qt::WindowMaximized);
    // Privileges are read at each show, so the lookup filter and the cash box lock follow the
    // current user.
    m_alteraCobranca = ModeloPrivAcaoUsuario::PermiteAlterarCobrancaEfetivacao();
    const QVariantList caixa =
        RetornaValor(QStringLiteral("select cxcod,cxdes from usu join fun on usufunparcod=funparcod join cx on "
                                    "funcxcod=cxcod where usufunparcod=:0"),
                     FuncionarioUsuario())
            .toList();
    // Fills the cash box only when the user's employee has one with a code above 0. Otherwise the
    // edits keep their text.
    if (caixa.value(0).toInt() > 0) {
        EditCxCod->SetText(caixa.value(0).toString());
        EditCxDes->SetText(caixa.value(1).toString());
    }
    const bool escolheCaixa = ModeloPrivAcaoUsuario::PermiteSelecionarCaixaEfetivacao();
    EditCxCod->SetReadOnly(!escolheCaixa);
    bbCx->SetEnabled(escolheCaixa);
    EditEmpCod->SetText(QString::number(CodigoEmpresa));
    EditEmpDes->SetText(FantasiaEmpresa());
    const QDate hoje = DataHoraServidor().date();
    DTPDe->SetDate(hoje);
    DTPAte->SetDate(hoje);
    // The split's payment date starts at the server's current moment.
    m_desdobramento->DataPagamento = DataHoraServidor();
    mostraAba(0);
}

void TFormEf::mostraAba(int aba)
{
    PageControl1->SetActivePageIndex(aba);
    // Remembered so PageControl1Change can tell which tab the user came from. Efetivar is enabled
    // only on tabs 1 and 2, and Imprimir only on tab 1 with a loading chosen.
    m_abaAnterior = aba;
    tbEfetivar->SetEnabled(aba == 1 || aba == 2);
    tbImprimir->SetEnabled(aba == 1 && m_carregamento > 0);
}

void TFormEf::tbSelecionarClick(TObject *)
{
    // Reads what the active tab shows. On tab 3 it prints the consultation report instead.
    switch (PageControl1->ActivePageIndex()) {
    case 0:
        selecionaCarregamentos();
        break;
    case 1:
        // The exception ends the action, and protege shows its text.
        if (m_carregamento <= 0)
            throw Exception(QStringLiteral("Informe o carregamento."));
        selecionaDocumentos();
        break;
    case 2:
        selecionaParcelas();
        break;
    default:
        imprimeConsulta();
        break;
    }
}

void TFormEf::selecionaCarregamentos()
{
    kv::FiltroCarregamentosEf filtro;
    filtro.empresa = codigoEdit(EditEmpCod);
    filtro.situacao = situacao(RGSituacaoCar);
    filtro.numeroNota = codigoEdit(EditNumNF);
    filtro.cliente = codigoEdit(EditCliCod);
    QVariantList valores;
    kv::AbreComValores(QueryCar, kv::SQLCarregamentosEfetivacao(filtro, valores), valores);
    Decimal total;
    const TField *vl = campo(&QueryCar, "vl");
    // Rows are numbered from 1 to RecordCount. A value that does not convert to a decimal is left
    // out of the total.
    for (int r = 1; r <= QueryCar.RecordCount(); ++r) {
        Decimal v;
        if (Decimal::fromVariant(QueryCar.ValueAt(r, vl), &v))
            total += v;
    }
    // Panels 1 and 3 hold the count and the total, beside the labels set in the constructor.
    StatusBarCar->Panels(1)->SetText(Decimal(QueryCar.RecordCount()).format(u"##,#00"));
    StatusBarCar->Panels(3)->SetText(total.format(u"##,#00.00"));
}

void TFormEf::escolheCarregamento()
{
    // Without an open, non-empty list, the previous choice and its sums stay.
    if (!QueryCar.Active() || QueryCar.IsEmpty())
        return;
    // Reads QueryCar's current row: the loading's code and its total, settled and open values,
    // which mostraTotais shows on tab 1.
    m_carregamento = campo(&QueryCar, "carcod")->AsInteger();
    m_totalCarregamento = campo(&QueryCar, "vl")->AsDecimal();
    m_efetivadoCarregamento = campo(&QueryCar, "vlefet")->AsDecimal();
    m_abertoCarregamento = campo(&QueryCar, "vlaberto")->AsDecimal();
}

void TFormEf::releTotaisCarregamento()
{
    // After a settlement the loading's sums are read again, whatever the
    // first tab's filter shows now.
    kv::FiltroCarregamentosEf filtro;
    filtro.carregamento = m_carregamento;
    filtro.situacao = 3;
    QVariantList valores;
    const QString sql = kv::SQLCarregamentosEfetivacao(filtro, valores);
    const auto car = AbreConsulta(sql, valores);
    // An empty result keeps the sums held before.
    if (car->IsEmpty())
        return;
    m_totalCarregamento = campo(car.get(), "vl")->AsDecimal();
    m_efetivadoCarregamento = campo(car.get(), "vlefet")->AsDecimal();
    m_abertoCarregamento = campo(car.get(), "vlaberto")->AsDecimal();
}

void TFormEf::DBGridCarDblClick(TObject *)
{
    if (!QueryCar.Active() || QueryCar.IsEmpty())
        return;
    escolheCarregamento();
    mostraAba(1);
    selecionaDocumentos();
}

void TFormEf::mostraTotais()
{
    LabelTotal->SetCaption(QStringLiteral("Total: ") + m_totalCarregamento.format(u"#,##0.00"));
    LabelTotalEfet->SetCaption(QStringLiteral("Total Efet: ") + m_efetivadoCarregamento.format(u"#,##0.00"));
    LabelTotalPendente->SetCaption(QStringLiteral("Total Pendente: ") + m_abertoCarregamento.format(u"#,##0.00"));
}

// Opens the documents and then the three summaries, all for the same loading and company. valores
// is cleared before each builder because each builder adds its own parameters to the list it is
// given.
void TFormEf::selecionaDocumentos()
{
    kv::FiltroDocumentosEf filtro;
    filtro.carregamento = m_carregamento;
    filtro.empresa = codigoEdit(EditEmpCod);
    filtro.situacao = situacao(RGSituacao);
    filtro.origem = situacao(RGOrigem);
    filtro.cobranca = codigoEdit(EditTcCod);
    QVariantList valores;
    kv::AbreComValores(QueryDoc, kv::SQLDocumentosEfetivacao(filtro, valores), valores);
    m_marcasDoc->DefinirColunaMarcacao(DBGridDoc->Columns(0));
    valores.clear();
    kv::AbreComValores(QueryResCob, kv::SQLResumoCobrancaEfetivacao(m_carregamento, filtro.empresa, valores), valores);
    valores.clear();
    kv::AbreComValores(QueryResDesd, kv::SQLResumoDesdobradoEfetivacao(m_carregamento, filtro.empresa, valores),
                       valores);
    valores.clear();
    kv::AbreComValores(QueryResOp, kv::SQLResumoOperacaoEfetivacao(m_carregamento, filtro.empresa, valores), valores);
    mostraTotais();
    // Printing is enabled once a loading's documents have been read.
    tbImprimir->SetEnabled(true);
}

void TFormEf::PageControl1Change(TObject *)
{
    const int aba = PageControl1->ActivePageIndex();
    // Read before mostraAba overwrites it. Going from tab 0 to 1 picks the loading at QueryCar's
    // current row, and going from 1 to 2 loads the split. A failed load returns to tab 1 and
    // rethrows, so protege shows the message. Other moves only update the buttons.
    const int anterior = m_abaAnterior;
    mostraAba(aba);
    protege([&] {
        if (aba == 1 && anterior == 0 && QueryCar.Active() && !QueryCar.IsEmpty()) {
            escolheCarregamento();
            selecionaDocumentos();
        } else if (aba == 2 && anterior == 1) {
            try {
                CarregaDesdobramento();
            } catch (...) {
                mostraAba(1);
                throw;
            }
        }
    });
}

void TFormEf::ConfereMarcados(bool desdobrar)
{
    struct Marcado {
        QString tipo;
        bool temConta;
        int empresa;
        int codigo;
        Decimal devolucao;
    };
    std::vector<Marcado> marcados;
    if (QueryDoc.Active()) {
        const TField *chk = campo(&QueryDoc, "chk");
        for (int r = 1; r <= QueryDoc.RecordCount(); ++r) {
            // The mark is an X, compared after trimming.
            if (QueryDoc.ValueAt(r, chk).toString().trimmed() != QLatin1String("X"))
                continue;
            Decimal devolucao;
            // A credit that does not convert stays zero.
            Decimal::fromVariant(QueryDoc.ValueAt(r, campo(&QueryDoc, "creddevol")), &devolucao);
            marcados.push_back({QueryDoc.ValueAt(r, campo(&QueryDoc, "tipo")).toString().trimmed(),
                                QueryDoc.ValueAt(r, campo(&QueryDoc, "temconta")).toString() == QLatin1String("S"),
                                QueryDoc.ValueAt(r, campo(&QueryDoc, "empparcod")).toInt(),
                                QueryDoc.ValueAt(r, campo(&QueryDoc, "codigo")).toInt(), devolucao});
        }
    }
    if (marcados.empty())
        throw Exception(QStringLiteral("Selecione pelo menos um item para efetivação"));
    // With any filter other than Pendentes, even marked pending rows are refused, and focus moves
    // to tab 1's situation group.
    if (situacao(RGSituacao) != 0) {
        mostraAba(1);
        kv::FocaSePossivel(RGSituacao);
        throw Exception(QStringLiteral("Selecione apenas Notas pendentes."));
    }
    for (const Marcado &m : marcados)
        if (m.temConta != marcados.front().temConta)
            throw Exception(QStringLiteral("Não é possível efetivar notas Com contas e Sem contas simultaneamente."));
    for (const Marcado &m : marcados)
        if (m.empresa != marcados.front().empresa)
            throw Exception(QStringLiteral("Não é possível efetivar notas de Empresas diferentes."));
    const auto confereOrigem = [&] {
        for (const Marcado &m : marcados)
            if (m.tipo != marcados.front().tipo)
                throw Exception(QStringLiteral("Selecione apenas documentos de uma mesma origem. (Somente Notas, somente "
                                               "CTe, somente Serviços)"));
    };
    // Several documents split together would share one return credit: the
    // credit of every marked document counts.
    const auto confereDevolucao = [&] {
        QSet<QString> documentos;
        bool devolucao = false;
        for (const Marcado &m : marcados) {
            // Documents are counted by tipo and code, so several rows of one document count once.
            // One document with a credit passes, while two documents with any credit among them
            // are refused.
            documentos.insert(m.tipo + QString::number(m.codigo));
            devolucao = devolucao || m.devolucao > Decimal();
        }
        if (documentos.size() > 1 && devolucao)
            throw Exception(QStringLiteral("Não é possível desdobrar notas com Devolução simultaneamente."));
    };
    // When splitting, the origin is checked first, then no-account documents are refused, then the
    // credit. When settling directly, the credit comes before the origin, so the message shown
    // first can differ.
    if (desdobrar) {
        confereOrigem();
        if (!marcados.front().temConta)
            throw Exception(QStringLiteral("Não é possível desdobrar notas Sem contas (Bonificação/Simples "
                                           "Remessa/Troca)."));
        confereDevolucao();
    } else {
        confereDevolucao();
        confereOrigem();
    }
    // Documents the tax authority has not authorised yet are not settled,
    // when the company issues electronic invoices (or no company is chosen).
    const int empresa = codigoEdit(EditEmpCod);
    // A company code of 0 or less forces the check without reading conf.
    if (empresa <= 0
        || RetornaValor(QStringLiteral("select conf_usa_nfe from conf where confempparcod = :0"), empresa)
                   .toString()
                   .trimmed()
               == QLatin1String("S")) {
        QStringList pendentes;
        const TField *chk = campo(&QueryDoc, "chk");
        for (int r = 1; r <= QueryDoc.RecordCount(); ++r) {
            const auto valor = [&](const char *nome) { return QueryDoc.ValueAt(r, campo(&QueryDoc, nome)).toString().trimmed(); };
            // A row is held back when it is marked, opnfsta is not G, opnfesp equals its tipo and
            // it has no protocol. Every such row is listed in the message, one per line.
            if (QueryDoc.ValueAt(r, chk).toString().trimmed() == QLatin1String("X") && valor("opnfsta") != QLatin1String("G")
                && valor("opnfesp") == valor("tipo") && valor("nprotocolo").isEmpty())
                pendentes << valor("tipo") + QLatin1Char(' ') + valor("numero");
        }
        if (!pendentes.isEmpty())
            throw Exception(QStringLiteral("Não é possível efetivar Itens que ainda não foram enviadas para receita.\r\n")
                            + pendentes.join(QStringLiteral("\r\n")));
    }
}

void TFormEf::CarregaDesdobramento()
{
    // Gathers each distinct code of the marked rows and the sum of their credits. Marked rows with
    // codes 5, 5, 7 and credits 10, 10, 0 give keys {5, 7} and 10, because the repeated row is
    // skipped. The type comes from the first marked row.
    ConfereMarcados(true);
    QList<int> chaves;
    Decimal devolucao;
    QString tipoTexto;
    const TField *chk = campo(&QueryDoc, "chk");
    for (int r = 1; r <= QueryDoc.RecordCount(); ++r) {
        if (QueryDoc.ValueAt(r, chk).toString().trimmed() != QLatin1String("X"))
            continue;
        const int codigo = QueryDoc.ValueAt(r, campo(&QueryDoc, "codigo")).toInt();
        if (chaves.contains(codigo))
            continue;
        if (tipoTexto.isEmpty())
            tipoTexto = QueryDoc.ValueAt(r, campo(&QueryDoc, "tipo")).toString().trimmed();
        chaves << codigo;
        Decimal v;
        Decimal::fromVariant(QueryDoc.ValueAt(r, campo(&QueryDoc, "creddevol")), &v);
        devolucao += v;
    }
    bool achou = false;
    const TTipoEfetivacao tipo = StrToTipoEfetivacao(achou, tipoTexto);
    // Text that matches no settlement type stops the load with its name in the message.
    if (!achou)
        throw Exception(QStringLiteral("Não foi possível encontrar o tipo de efetivação para: ") + tipoTexto);
    m_desdobramento->Carrega(tipo, chaves, int(chaves.size()), devolucao);
    if (TColumn *marca = DBGridParcelas->Columns(0))
        marca->Title()->SetCaption(QString());
    mostraAba(2);
    kv::FocaSePossivel(DBGridParcelas);
}

void TFormEf::selecionaParcelas()
{
    // The documents of the last split, read again from tab 1's marks.
    CarregaDesdobramento();
    // When the reload brings no instalments, the screen goes back to tab 0 and rereads the
    // loadings.
    if (m_desdobramento->QueryParcelas.IsEmpty()) {
        mostraAba(0);
        selecionaCarregamentos();
    }
}

void TFormEf::tbEfetivarClick(TObject *)
{
    // Other tabs do nothing. mostraAba enables the button only on tabs 1 and 2.
    if (PageControl1->ActivePageIndex() == 1)
        efetivaDocumentos();
    else if (PageControl1->ActivePageIndex() == 2)
        efetivaParcelas();
}

void TFormEf::efetivaDocumentos()
{
    ConfereMarcados(false);
    const TField *chk = campo(&QueryDoc, "chk");
    QString tipoTexto;
    bool temConta = false;
    for (int r = 1; r <= QueryDoc.RecordCount() && tipoTexto.isEmpty(); ++r)
        if (QueryDoc.ValueAt(r, chk).toString().trimmed() == QLatin1String("X")) {
            tipoTexto = QueryDoc.ValueAt(r, campo(&QueryDoc, "tipo")).toString().trimmed();
            temConta = QueryDoc.ValueAt(r, campo(&QueryDoc, "temconta")).toString() == QLatin1String("S");
        }
    // The first marked row decides, since ConfereMarcados refuses a mix with and without accounts.
    // With accounts, the split opens with every instalment marked, and the settlement itself
    // happens from tab 2.
    if (temConta) {
        CarregaDesdobramento();
        m_desdobramento->MarcaTodas();
        if (TColumn *marca = DBGridParcelas->Columns(0))
            marca->Title()->SetCaption(m_desdobramento->TituloMarca);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja efetivar as notas sem conta selecionadas?"), 16) != 6)
        return;
    bool achou = false;
    const TTipoEfetivacao tipo = StrToTipoEfetivacao(achou, tipoTexto);
    if (!achou)
        throw Exception(QStringLiteral("Não foi possível encontrar o tipo de efetivação para: ") + tipoTexto);
    int notas = 0;
    // Counted for the success message only.
    for (int r = 1; r <= QueryDoc.RecordCount(); ++r)
        if (QueryDoc.ValueAt(r, chk).toString().trimmed() == QLatin1String("X"))
            ++notas;
    {
        // A settlement that does not go through leaves the marks as typed.
        kv::TelaDigitada digitada(this, {&QueryDoc});
        // If Efetivar throws, Gravada is never reached and the scope ends with the typed marks
        // still held.
        TServicoEfetivacaoSemContas(tipo).Efetivar(&DsDoc);
        digitada.Gravada();
    }
    // Tells podeFechar's settle callback that the save went through.
    m_efetivada = true;
    Mensagem(QStringLiteral("Efetivação do carregamento %1 gravada com sucesso: %2 nota(s) sem conta.")
                 .arg(m_carregamento)
                 .arg(notas),
             8);
    // The sums are reread before the documents, so the mostraTotais call inside
    // selecionaDocumentos shows the new values.
    releTotaisCarregamento();
    selecionaDocumentos();
}

void TFormEf::efetivaParcelas()
{
    // Taken before Efetiva, so the message shows the figures that were saved.
    const int parcelas = m_desdobramento->Quantidade;
    const kv::Decimal total = m_desdobramento->Total;
    {
        // A settlement that does not go through leaves the marked
        // instalments and the documents typed as they were.
        kv::TelaDigitada digitada(this, {&m_desdobramento->QueryParcelas, &m_desdobramento->QueryDocumentos});
        // The count and total are kept along with both queries' typed rows.
        digitada.Guarda(m_desdobramento->Quantidade);
        digitada.Guarda(m_desdobramento->Total);
        // False ends here with no message and no Gravada, so m_efetivada keeps its value, which is
        // false when called from podeFechar.
        if (!m_desdobramento->Efetiva(codigoEdit(EditCxCod), m_carregamento))
            return;
        digitada.Gravada();
    }
    m_efetivada = true;
    Mensagem(QStringLiteral("Efetivação do carregamento %1 gravada com sucesso: %2 parcela(s), total %3.")
                 .arg(m_carregamento)
                 .arg(parcelas)
                 .arg(total.format(u"#,##0.00")),
             8);
    // After a settlement, the instalments are closed and tab 1 is read again.
    m_desdobramento->QueryParcelas.Close();
    releTotaisCarregamento();
    mostraAba(1);
    selecionaDocumentos();
}

void TFormEf::bbInserirClick(TObject *)
{
    if (m_desdobramento->InsereDocumento())
        kv::FocaSePossivel(DBGridDocumentos);
}

void TFormEf::tbImprimirClick(TObject *)
{
    // Prints only from tab 1 with a loading chosen. The report gets the loading as P_CAR.
    if (PageControl1->ActivePageIndex() != 1 || m_carregamento <= 0)
        return;
    TRelatorioVisualizador relatorio(QStringLiteral("th_demonstrativo_efetivacao"));
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_CAR"), m_carregamento);
    relatorio.Executa(0);
}

void TFormEf::imprimeConsulta()
{
    // Dates go as yyyy-MM-dd, and empty code edits go as 0. Radio indexes go one higher, so
    // grouping by "Motorista" (index 1) is sent as 2.
    const QString formato = QStringLiteral("yyyy-MM-dd");
    const QString parametros =
        ParametroURL(QStringLiteral("P_DTDE"), DTPDe->Date().toString(formato))
        + ParametroURL(QStringLiteral("P_DTATE"), DTPAte->Date().toString(formato))
        + ParametroURL(QStringLiteral("P_MOT"), QString::number(codigoEdit(EditMotCod)))
        + ParametroURL(QStringLiteral("P_CAR"), QString::number(codigoEdit(EditCarCod)))
        + ParametroURL(QStringLiteral("P_GRUPO"), QString::number(situacao(RGGrupo) + 1))
        + ParametroURL(QStringLiteral("P_SITUACAO"), QString::number(situacao(RGSituacaoRel) + 1));
    GerenciadorImpressao(QStringLiteral("EFETIVACAO"), parametros);
}

void TFormEf::mostraPaineis()
{
    // Each bar N gets Painel(N, i) for its panels, counted from 1. StatusBar3, with eight panels,
    // asks for Painel(3, 1) to Painel(3, 8).
    const std::pair<TStatusBar *, int> barras[] = {{StatusBar2, 2}, {StatusBar3, 3}, {StatusBar4, 4}};
    for (const auto &[b, numero] : barras)
        for (int i = 0; i < b->PanelCount(); ++i)
            b->Panels(i)->SetText(m_desdobramento->Painel(numero, i + 1));
}

void TFormEf::tituloParcelas(TColumn *coluna)
{
    if (!coluna)
        return;
    // A click on column 0's title marks every instalment and shows TituloMarca. Other titles
    // search only when their column is a data field.
    if (coluna->Index() == 0) {
        m_desdobramento->MarcaTodas();
        coluna->Title()->SetCaption(m_desdobramento->TituloMarca);
        return;
    }
    TField *f = coluna->Field();
    if (!f || f->FieldKind() != fkData)
        return;
    QString texto;
    if (kv::PerguntaTexto(QStringLiteral("Busca de Parcelas"),
                      QStringLiteral("Informe (o/a) ") + coluna->Title()->Caption() + QLatin1Char('.'), texto))
        m_desdobramento->LocalizaParcela(f->FieldName(), texto);
}

void TFormEf::saiColunaParcelas()
{
    TField *f = DBGridParcelas->SelectedField();
    // Validates only while an instalment row is being edited, and only columns with a lookup.
    if (!f || m_desdobramento->QueryParcelas.State() != dsEdit)
        return;
    const QString sql = buscaColuna(f->FieldName(), 1);
    if (!sql.isEmpty())
        ValidaCodigoGrade(DBGridParcelas, alvosColuna(DBGridParcelas, DBGridParcelas->SelectedIndex()), sql,
                          buscaColuna(f->FieldName(), 2), false);
}

void TFormEf::teclaParcelas(QChar &tecla)
{
    // EnterGrade sees every key first. Space is then taken over: on a lookup column it opens the
    // search, and elsewhere it marks the instalment.
    EnterGrade(DBGridParcelas, tecla);
    if (tecla != QLatin1Char(' '))
        return;
    tecla = QChar();
    TField *f = DBGridParcelas->SelectedField();
    const QString busca = f ? buscaColuna(f->FieldName(), 2) : QString();
    if (!busca.isEmpty())
        LocalizaGrade(DBGridParcelas, alvosColuna(DBGridParcelas, DBGridParcelas->SelectedIndex()), busca, false, false);
    else
        protege([this] { m_desdobramento->MarcaParcela(); });
}

void TFormEf::saiColunaDocumentos()
{
    kv::DesdobramentoEfetivacao &d = *m_desdobramento;
    // Only rows being inserted or edited are checked.
    if (d.QueryDocumentos.State() != dsInsert && d.QueryDocumentos.State() != dsEdit)
        return;
    TField *f = DBGridDocumentos->SelectedField();
    if (!f)
        return;
    const QString nome = f->FieldName();
    const QString sql = buscaColuna(nome, 1);
    // The code is validated before the field's own step. Abort raises EAbort when SaiVencimento or
    // SaiCredito refuses, ending this handling silently.
    if (!sql.isEmpty())
        ValidaCodigoGrade(DBGridDocumentos, {}, sql, buscaColuna(nome, 2), false);
    if (nome == QLatin1String("docdvenc")) {
        if (!d.SaiVencimento())
            Abort();
    } else if (nome == QLatin1String("doctccod")) {
        d.SaiCobranca();
    } else if (nome == QLatin1String("docv")) {
        d.SaiValor();
    } else if (nome == QLatin1String("doclanccredcli") || nome == QLatin1String("docbaicredcli")) {
        if (!d.SaiCredito(nome))
            Abort();
    } else if (nome == QLatin1String("docnum")) {
        d.SaiNumero(f->AsString());
    }
}

void TFormEf::teclaDocumentos(QChar &tecla)
{
    EnterGrade(DBGridDocumentos, tecla);
    TField *f = DBGridDocumentos->SelectedField();
    const QString busca = f ? buscaColuna(f->FieldName(), 2) : QString();
    // In the documents grid, Space searches only on lookup columns and is typed normally
    // elsewhere.
    if (tecla != QLatin1Char(' ') || busca.isEmpty())
        return;
    tecla = QChar();
    LocalizaGrade(DBGridDocumentos, {}, busca, false, false);
}

bool TFormEf::podeFechar()
{
    kv::DesdobramentoEfetivacao &d = *m_desdobramento;
    const auto editando = [](const TDataSet &ds) { return ds.State() == dsEdit || ds.State() == dsInsert; };
    // A settlement that does not go through keeps the screen open as typed.
    if (!kv::ConfirmaFechamento(
            editando(d.QueryParcelas) || editando(d.QueryDocumentos),
            [this] {
                // Reset first, so only a save completed in this call lets the form close.
                m_efetivada = false;
                protege([this] { tbEfetivarClick(tbEfetivar); });
                return m_efetivada;
            },
            [&] {
                if (editando(d.QueryParcelas))
                    d.QueryParcelas.Cancel();
                if (editando(d.QueryDocumentos))
                    d.QueryDocumentos.Cancel();
            }))
        return false;
    // With no loading chosen, nothing is left to ask.
    if (m_carregamento <= 0)
        return true;
    // Asked only while the loading still holds something to settle, as it
    // stands now.
    kv::FiltroCarregamentosEf filtro;
    // Filter 0 lists the pending loadings. The list becomes a subquery and the loading's code is
    // added as one more parameter.
    filtro.situacao = 0;
    QVariantList valores;
    const QString sql = QStringLiteral("select 1 from (") + kv::SQLCarregamentosEfetivacao(filtro, valores)
                        + QStringLiteral(") c where c.carcod = ") + kv::ParametroSQL(valores, m_carregamento);
    if (!ExisteRegistro(sql, valores))
        return true;
    return Mensagem(QStringLiteral("Carregamento ainda possui parcelas não efetivadas. Continuar mesmo assim?"), 16) == 6;
}
