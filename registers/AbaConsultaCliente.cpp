/*
 * Builds and runs a customer lookup panel with several nested sheets, each backed by read-only
 * queries and grids. The constructor creates every widget, prepares every query and wires the
 * events. Carrega then stores the customer code in m_cliente and reopens the per-customer queries,
 * and each Abre method reads that field. Master grids drive detail grids: scrolling a notes or
 * orders query reopens its item query through abreDetalhe, which binds parameters by position.
 * DefineEdicao sets m_editando, which controls whether stock marks can be changed; the marks are
 * then held in the query's cached updates.
 */
#include "registers/AbaConsultaCliente.h"

#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDir>

namespace abaconsultacliente {

// Creates a named button with a fixed 90x26 size at x,y. The object name is read as Latin-1 and
// the caption as UTF-8, so captions may contain accented text.
TBitBtn *botao(QWidget *pai, const char *nome, const char *titulo, int x, int y)
{
    auto *b = new TBitBtn(pai, QString::fromUtf8(titulo));
    b->SetName(QString::fromLatin1(nome));
    b->setGeometry(x, y, 90, 26);
    return b;
}

// Trims the edit text and parses it as an integer. An empty or non-numeric field gives 0 through
// QString::toInt, so a blank filter is sent to the queries as code 0.
int codigoDe(const TEdit *e)
{
    return e->Text().trimmed().toInt();
}

// Formats a numeric variant with a kv::Decimal mask. An invalid or null variant, or one that
// kv::Decimal cannot convert, is formatted as zero, so the labels and edits always show a number
// instead of staying blank.
QString valor(const QVariant &v, const char *mascara)
{
    kv::Decimal d;
    if (!v.isValid() || v.isNull() || !kv::Decimal::fromVariant(v, &d))
        d = kv::Decimal(0);
    return d.format(QString::fromLatin1(mascara));
}

// Returns an empty string for a null variant, an invalid date or a year of 1500 or earlier. Any
// other value is shown as day/month/four-digit year.
QString data(const QVariant &v)
{
    return v.isNull() || !v.toDate().isValid() || v.toDate().year() <= 1500 ? QString()
                                                                            : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace abaconsultacliente

namespace kv {

using namespace abaconsultacliente;

// Builds each sheet in turn on a page control that fills the given tab, then sets all four date
// pickers to the server time. `form` is only passed on to the cell painters. `quantidade` may be
// null, and SelecionaRelacao checks it before writing the customer count there.
AbaConsultaCliente::AbaConsultaCliente(TTabSheet *aba, TForm *form, TStatusPanel *quantidade)
    : m_form(form), m_quantidade(quantidade)
{
    PageControlConsulta = new TPageControl(aba);
    PageControlConsulta->SetName(QStringLiteral("PageControlConsulta"));
    PageControlConsulta->SetAlign(alClient);
    TabExtrato = new TTabSheet(PageControlConsulta, QStringLiteral("Extrato Financeiro"));
    TabNotas = new TTabSheet(PageControlConsulta, QStringLiteral("Histórico de Notas"));
    TabItens = new TTabSheet(PageControlConsulta, QStringLiteral("Histórico de Itens"));
    TabPedidos = new TTabSheet(PageControlConsulta, QStringLiteral("Histórico de Pedidos"));
    TabPendentes = new TTabSheet(PageControlConsulta, QStringLiteral("Pedidos Pendentes"));
    TabEstoque = new TTabSheet(PageControlConsulta, QStringLiteral("Estoque do Cliente"));
    TabCredito = new TTabSheet(PageControlConsulta, QStringLiteral("Mov. Crédito"));
    TabRelacao = new TTabSheet(PageControlConsulta, QStringLiteral("Relação"));

    // "Extrato Financeiro".
    QWidget *p = TabExtrato;
    // A company code field whose lookup reopens the statement whenever a different company is
    // accepted; see empresa.
    EditEmpExtrato = empresa(p, "EditEmpExtrato", 4, 0, [this] { AbreExtrato(); });
    RGSituacao = kv::EscolhaEm(p, "RGSituacao", "Situação", {"Todos", "Em trânsito", "Aberto", "Quitado"}, 2, 380, 0,
                         330, 4);
    CBAtraso = kv::CaixaEm(p, "CBAtraso", "Atraso", 716, 16, 70);
    RGOrdem = kv::EscolhaEm(p, "RGOrdem", "Ordem",
                      {"Dt.Vencimento", "Dt.Emissão", "Dt.Lançamento", "Nota Fiscal", "Nº. Documento"}, 0, 4, 46,
                      560, 5);
    EditUltCompra = kv::LeituraEm(p, "EditUltCompra", "Ult.Compra", 4, 92, 80);
    EditPrimCompra = kv::LeituraEm(p, "EditPrimCompra", "1ª Compra", 88, 92, 80);
    EditPrazoMax = kv::LeituraEm(p, "EditPrazoMax", "Prazo Max. Venda", 172, 92, 90);
    EditMaiorCompra = kv::LeituraEm(p, "EditMaiorCompra", "Maior.Compra", 266, 92, 90);
    EditMaiorAtraso = kv::LeituraEm(p, "EditMaiorAtraso", "Maior Atraso", 360, 92, 70);
    EditVencido = kv::LeituraEm(p, "EditVencido", "Vencido", 434, 92, 76);
    EditTotalCompras = kv::LeituraEm(p, "EditTotalCompras", "Total de Compras", 514, 92, 88);
    EditQtdeCompras = kv::LeituraEm(p, "EditQtdeCompras", "Qtde de Compras", 606, 92, 86);
    EditMediaCompras = kv::LeituraEm(p, "EditMediaCompras", "Média de Compras", 696, 92, 90);
    EditMediaTrimestral = kv::LeituraEm(p, "EditMediaTrimestral", "Média Trimestral", 790, 92, 86);
    // Prepared with no SQL, because AbreExtrato builds the statement again from the current
    // filters each time it opens.
    kv::PreparaConsultaLeitura(QueryExtrato, DsExtrato, "QueryExtrato", QString());
    DBGridExtrato = kv::GradeEm(p, "DBGridExtrato", &DsExtrato, 4, 136, 880, 220,
                          {{"creceb_emp_cod", "Filial"},
                           {"situacao", "Situação"},
                           {"creceb_dev_cod", "Cli.Cód"},
                           {"creceb_nfnum", "Nota Fiscal"},
                           {"creceb_docnum", "Núm.Doc"},
                           {"creceb_tc_tdoc", "Tipo.Cob"},
                           {"creceb_dtemi", "Dt.Emissão"},
                           {"creceb_dtlan", "Dt.Lanc"},
                           {"creceb_vlcomdesc", "Valor"},
                           {"creceb_vljuros", "Juros"},
                           {"creceb_vlmulta", "Multa"},
                           {"creceb_vlatual", "Valor Atual"},
                           {"creceb_dtvenc", "Dt.Venc"},
                           {"creceb_dtpag", "Data pag"},
                           {"creceb_atraso", "Atraso"},
                           {"creceb_bai_dt", "Dt.Baixa"},
                           {"creceb_nossonum", "Nosso Número"},
                           {"creceb_tcban_cod", "Cód.Banco.Boleto"},
                           {"creceb_tcban_des", "Banco.Boleto"},
                           {"creceb_ban_des", "Banco"},
                           {"creceb_cheq_agencia", "Agência"},
                           {"creceb_cheq_contacorr", "Conta Corrente"},
                           {"creceb_orgaoprotesto", "Órgão Protesto"},
                           {"creceb_vlprotesto", "Valor Protesto"},
                           {"creceb_cod", "Cód.Doc"},
                           {"creceb_obs", "Observação"}});
    // Colours each row by the record being painted. It reads values at DrawingRecNo, not at the
    // cursor, so every row gets its own colour. `creceb_avalista` is read from the query even
    // though no grid column shows it.
    DBGridExtrato->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        const int linha = DBGridExtrato->DrawingRecNo();
        auto v = [this, linha](const char *campo) {
            return QueryExtrato.ValueAt(linha, QueryExtrato.FieldByName(QString::fromLatin1(campo)));
        };
        DesenhaCelula(DBGridExtrato,
                      CorExtratoFinanceiro(v("creceb_atraso").toInt(), !v("creceb_dtpag").isNull(),
                                           v("creceb_avalista").toInt()),
                      r, m_form, s, c);
    };
    // Local label factory with a fixed 220x16 size. The font colour is set only when it differs
    // from clWindowText, so the plain total labels keep the default font.
    auto rotulo = [p](const char *nome, int x, int y, TColor cor, const char *texto) {
        auto *l = new TLabel(p, QString::fromUtf8(texto));
        l->SetName(QString::fromLatin1(nome));
        l->setGeometry(x, y, 220, 16);
        if (cor != clWindowText)
            l->Font()->SetColor(cor);
        return l;
    };
    LabelRegistros = rotulo("LabelRegistros", 4, 360, clWindowText, "Nº registros: 0");
    LabelTotal = rotulo("LabelTotal", 160, 360, clWindowText, "Total: 0,00");
    LabelJuros = rotulo("LabelJuros", 340, 360, clWindowText, "Juros: 0,00");
    LabelMulta = rotulo("LabelMulta", 500, 360, clWindowText, "Multa: 0,00");
    LabelTotalAtual = rotulo("LabelTotalAtual", 660, 360, clWindowText, "Total Atual: 0,00");
    rotulo("LabelLegenda1", 4, 380, clRed, "Docs em atraso (em vermelho)");
    rotulo("LabelLegenda2", 230, 380, clGreen, "Docs quitados (em verde)");
    rotulo("LabelLegenda3", 456, 380, clFuchsia, "Docs quitados com atraso (em rosa)");
    rotulo("LabelLegenda4", 682, 380, clPurple, "Docs com avalista (em roxo)");
    // Starts empty and is widened to the full grid width, so the message from
    // RecebiveisIndisponiveis fits on one line.
    LabelIndisponivel = rotulo("LabelIndisponivel", 4, 400, clRed, "");
    LabelIndisponivel->setGeometry(4, 400, 880, 16);
    // Any change to situation, order or the overdue box reruns the whole statement, summary
    // included.
    RGSituacao->OnClick = [this](TObject *) { AbreExtrato(); };
    RGOrdem->OnClick = [this](TObject *) { AbreExtrato(); };
    CBAtraso->OnClick = [this](TObject *) { AbreExtrato(); };
    // Gets only a name and database here; abreResumo sets its SQL and parameters on every open.
    QueryResumo.SetName(QStringLiteral("QueryResumo"));
    QueryResumo.SetDatabase(vuzov);

    // "Histórico de Notas".
    p = TabNotas;
    EditEmpNotas = empresa(p, "EditEmpNotas", 4, 0, [this] { AbreNotas(); });
    // Both statements are fixed at construction. Their positional parameters are filled in
    // AbreNotas and in the AfterScroll handler below.
    kv::PreparaConsultaLeitura(QueryNotas, DsNotas, "QueryNotas", SqlHistoricoNotas());
    kv::PreparaConsultaLeitura(QueryItensNota, DsItensNota, "QueryItensNota", SqlItensNota());
    DBGridNotas = kv::GradeEm(p, "DBGridNotas", &DsNotas, 4, 46, 880, 190,
                        {{"nfempparcod", "Empresa"}, {"nfdtemi", "Dt.Emissão"}, {"nfnum", "Nota"},
                         {"nfserie", "Série"}, {"nfvl", "Valor"}, {"nfsta", "Sta"}, {"nfopnfcod", "Opnf"},
                         {"opnfdes", "Operação"}, {"opnftopnfcod", "Tipo"}, {"transp_pardes", "Transportadora"},
                         {"ven_pardes", "Vendedor"}, {"nfvlfrete", "Frete"}, {"nfcarcod", "Carga"},
                         {"nfvlseguro", "Seguro"}, {"nfpvcod", "Pedido"}});
    DBGridItensNota = kv::GradeEm(p, "DBGridItensNota", &DsItensNota, 4, 240, 880, 160,
                            {{"procod", "Cód.Produto"}, {"prodes", "Produto"}, {"nfiuvedes", "Embalagem"},
                             {"nfiuveun", "Un"}, {"nfiqtde", "Qtde"}, {"nfivlunit", "Vl.Unit"}, {"nfivl", "Valor"}});
    // Every scroll of the notes grid reopens the items for the current note's nfcod. When the
    // notes query is empty, 0 is bound, so the items grid is still reopened and ends up empty
    // rather than keeping the previous items.
    QueryNotas.AfterScroll = [this](TDataSet *ds) {
        abreDetalhe(QueryItensNota, {ds->IsEmpty() ? 0 : ds->FieldByName(QStringLiteral("nfcod"))->AsInteger()});
    };

    // "Histórico de Itens".
    p = TabItens;
    EditEmpItens = empresa(p, "EditEmpItens", 4, 0, [this] { AbreItens(); });
    kv::PreparaConsultaLeitura(QueryItens, DsItens, "QueryItens", SqlHistoricoItens());
    DBGridItens = kv::GradeEm(p, "DBGridItens", &DsItens, 4, 46, 880, 350,
                        {{"nfnum", "Nota Fiscal"}, {"nfdtemi", "Dt.Emissão"}, {"pvcod", "Cód.Pedido"},
                         {"pviprocod", "Cód.Produto"}, {"prodes", "Produto"}, {"pviuvedes", "Embalagem"},
                         {"vltab", "Vl.Tabela"}, {"vlven", "Vl.Venda"}, {"menor_vlven", "Menor.Vl.Venda"},
                         {"maior_vlven", "Maior.Vl.Venda"}, {"media_vlven", "Média.Vl.Venda"},
                         {"desconto", "Desconto"}, {"qtde", "Qtde"}, {"qtdeatecar", "Qt.Atendido"},
                         {"vltotal", "Vl.Total.Venda"}});

    // "Histórico de Pedidos" and "Pedidos Pendentes": one statement each,
    // their items following the order chosen.
    struct Pedidos {
        // Table row that drives the two nearly identical order sheets. The pointer-to-pointer
        // fields let one loop assign the edits, queries and grids stored on this object.
        TTabSheet *aba;
        const char *empresa, *nome, *itens, *grade, *gradeItens;
        TEdit **edit;
        TQuery *q, *qi;
        TDataSource *f, *fi;
        TDBGrid **g, **gi;
        bool pendentes;
    };
    // Both sheets share grid layouts and the items statement. Only the `pendentes` flag changes
    // the master SQL produced by SqlPedidosCliente.
    const Pedidos pedidos[] = {
        {TabPedidos, "EditEmpPedidos", "QueryPedidos", "QueryItensPedido", "DBGridPedidos", "DBGridItensPedido",
         &EditEmpPedidos, &QueryPedidos, &QueryItensPedido, &DsPedidos, &DsItensPedido, &DBGridPedidos,
         &DBGridItensPedido, false},
        {TabPendentes, "EditEmpPendentes", "QueryPendentes", "QueryItensPendente", "DBGridPendentes",
         "DBGridItensPendente", &EditEmpPendentes, &QueryPendentes, &QueryItensPendente, &DsPendentes,
         &DsItensPendente, &DBGridPendentes, &DBGridItensPendente, true},
    };
    for (const Pedidos &pd : pedidos) {
        // Copied into a plain bool because the `pedidos` array is local to the constructor.
        // Capturing `pd` by reference would leave the lambda pointing at memory that is gone once
        // the constructor returns.
        const bool pendentes = pd.pendentes;
        *pd.edit = empresa(pd.aba, pd.empresa, 4, 0, [this, pendentes] { AbrePedidos(pendentes); });
        kv::PreparaConsultaLeitura(*pd.q, *pd.f, pd.nome, SqlPedidosCliente(pendentes));
        kv::PreparaConsultaLeitura(*pd.qi, *pd.fi, pd.itens, SqlItensPedido());
        *pd.g = kv::GradeEm(pd.aba, pd.grade, pd.f, 4, 46, 880, 190,
                      {{"pvcod", "Pedido"}, {"pvcadhorario", "Data"}, {"pvsta", "Sta"}, {"plpgdes", "Plano"},
                       {"tcdes", "Cobrança"}, {"opnfdes", "Operação"}, {"rca_pardes", "Vendedor"},
                       {"cli_pardes", "Cliente"}, {"pvvltotal", "Vl.Total"}, {"total", "Total Atendido"},
                       {"obs", "Observação"}});
        *pd.gi = kv::GradeEm(pd.aba, pd.gradeItens, pd.fi, 4, 240, 880, 160,
                       {{"pviprocod", "Cód.Produto"}, {"prodes", "Produto"}, {"pviuvedes", "Embalagem"},
                        {"pvivltab", "Vl.Tabela"}, {"pvivlven", "Vl.Venda"}, {"desconto", "Desconto"},
                        {"pviqtde", "Qtde"}, {"pviqtdeatecar", "Qt.Atendido"}, {"valor_total", "Valor Total"}});
        // Copies the query pointer and the edit pointer out of the local array for the same
        // reason. `*pd.edit` must be read after it was assigned above, or the lambda would capture
        // a null or stale value.
        TQuery *itens = pd.qi;
        TEdit *edit = *pd.edit;
        // Order items take two positional parameters: the current order's pvcod (0 when the master
        // is empty) and that sheet's company code. The company is read from the edit at scroll
        // time, so a changed company takes effect on the next scroll.
        pd.q->AfterScroll = [this, itens, edit](TDataSet *ds) {
            abreDetalhe(*itens, {ds->IsEmpty() ? 0 : ds->FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                                 codigoDe(edit)});
        };
    }

    // "Estoque do Cliente".
    p = TabEstoque;
    // The stock query stays open between saves of the register.
    kv::PreparaConsultaLeitura(QueryEstCli, DsEstCli, "QueryEstCli", SqlEstoqueCliente());
    // The marks stay in the cache until the register's save stores them.
    QueryEstCli.SetCachedUpdates(true);
    // Keeps whatever AfterOpen handler PreparaConsultaLeitura installed and runs it first. The
    // field display labels are then set on every open, because the fields are created again each
    // time the query opens.
    auto estoqueAberto = QueryEstCli.AfterOpen;
    QueryEstCli.AfterOpen = [estoqueAberto](TDataSet *ds) {
        estoqueAberto(ds);
        const char *const rotulos[][2] = {{"codbarras", "Codigo de Barras"}, {"proref", "Referência"},
                                          {"prodes", "Descrição"},           {"estcliestmin", "Estoque Padrão"},
                                          {"estclipercmax", "(%) Perc. Máximo"}, {"estcliest", "Qtde em estoque"}};
        for (const auto &r : rotulos)
            ds->FieldByName(QString::fromLatin1(r[0]))->SetDisplayLabel(QString::fromUtf8(r[1]));
    };
    DBGridEstCli = kv::GradeEm(p, "DBGridEstCli", &DsEstCli, 4, 4, 880, 396,
                         {{"x", " "}, {"estprocod", "Produto"}, {"codbarras", "Codigo de Barras"},
                          {"proref", "Referência"}, {"prodes", "Descrição"}, {"estcliestmin", "Estoque Padrão"},
                          {"estclipercmax", "(%) Perc. Máximo"}, {"estcliest", "Qtde em estoque"}});
    DBGridEstCli->OnDblClick = [this](TObject *) { AlternaMarcaEstoque(); };
    // The title of column 0 toggles every mark. Column 1 ("Produto") does nothing. Columns 2 and
    // up start a search within that column.
    DBGridEstCli->OnTitleClick = [this](TColumn *coluna) {
        if (coluna->Index() == 0)
            MarcaTodosEstoque();
        else if (coluna->Index() >= 2)
            LocalizaNaColuna(coluna, QStringLiteral("Busca de Produto"), coluna->Title()->Caption(),
                             QStringLiteral("Produto não encontrado."));
    };
    // Marked rows, those whose `x` field holds "X", are painted blue and all others black. The
    // value is read per painted record, as in the statement grid.
    DBGridEstCli->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        const bool marcado =
            QueryEstCli.ValueAt(DBGridEstCli->DrawingRecNo(), QueryEstCli.FieldByName(QStringLiteral("x"))).toString()
            == QLatin1String("X");
        DesenhaCelula(DBGridEstCli, marcado ? clBlue : clBlack, r, m_form, s, c);
    };

    // "Mov. Crédito".
    p = TabCredito;
    CBQualquerDataCredito = kv::CaixaEm(p, "CBQualquerDataCredito", "Qualquer Data", 4, 4, 120);
    DTPCreditoIni = kv::DataEm(p, "DTPCreditoIni", 4, 26);
    DTPCreditoFim = kv::DataEm(p, "DTPCreditoFim", 120, 26);
    RGTipoCredito = kv::EscolhaEm(p, "RGTipoCredito", "Tipo", {"Todos", "Crédito", "Débito"}, 0, 240, 0, 260, 3);
    // CodigoComBusca returns the code edit, the description edit and the search button, which the
    // lookup below ties together.
    const CodigoBusca funcionario = CodigoComBusca(p, "EditFunCod", "Funcionário", 510, 0);
    EditFunCod = funcionario.codigo;
    EditFunDes = funcionario.descricao;
    // The first statement fills the description from an exact code. The second lists codes and
    // names matching the typed text, restricted to parties that are also employees.
    new TCriadorLookup(EditFunCod, {EditFunDes}, funcionario.botao,
                       ProvedorSQL(QStringLiteral("select pardes from par join fun on funparcod = parcod and parcod = :0 "),
                                   QStringLiteral("select parcod,pardes from par join fun on funparcod = parcod and pardes"
                                                  " like :0 order by pardes")));
    bbSelecionarCredito = botao(p, "bbSelecionarCredito", "&Selecionar", 4, 54);
    bbExportarCredito = botao(p, "bbExportarCredito", "Exportar", 100, 54);
    LabelCreditoAtual = new TLabel(p, QStringLiteral("Crédito Atual: 0,00"));
    LabelCreditoAtual->SetName(QStringLiteral("LabelCreditoAtual"));
    LabelCreditoAtual->setGeometry(220, 58, 300, 16);
    // Empty until SelecionaCredito builds and opens the statement. Carrega closes this query, so
    // credit movements appear only after Selecionar is pressed.
    kv::PreparaConsultaLeitura(QueryCredito, DsCredito, "QueryCredito", QString());
    DBGridCredito = kv::GradeEm(p, "DBGridCredito", &DsCredito, 4, 86, 880, 314,
                          {{"clicredcod", "Código"}, {"clicreddlanc", "Data"}, {"clicredtipo", "Tipo"},
                           {"clicredv", "Valor"}, {"pardes", "Funcionário"}, {"doc_notafiscal", "Documento"},
                           {"clicredobs", "Observação"}});
    // Movements whose `clicredtipo` is "D" are painted red and all others black.
    DBGridCredito->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        const bool debito = QueryCredito
                                .ValueAt(DBGridCredito->DrawingRecNo(),
                                         QueryCredito.FieldByName(QStringLiteral("clicredtipo")))
                                .toString()
                            == QLatin1String("D");
        DesenhaCelula(DBGridCredito, debito ? clRed : clBlack, r, m_form, s, c);
    };
    bbSelecionarCredito->OnClick = [this](TObject *) { SelecionaCredito(); };
    bbExportarCredito->OnClick = [this](TObject *) { ExportaCredito(); };

    // "Relação".
    PageControlRelacao = new TPageControl(TabRelacao);
    PageControlRelacao->SetName(QStringLiteral("PageControlRelacao"));
    PageControlRelacao->SetAlign(alClient);
    TabFiltros = new TTabSheet(PageControlRelacao, QStringLiteral("Filtros"));
    TabClientes = new TTabSheet(PageControlRelacao, QStringLiteral("Clientes"));
    p = TabFiltros;
    // Builds a code, description and search trio with its lookup and returns the trio. Most
    // callers keep only the code edit, because FiltroRelacao reads codes alone.
    auto filtro = [p](const char *nome, const char *titulo, int x, int y, const QString &porCodigo,
                      const QString &busca) {
        const CodigoBusca c = CodigoComBusca(p, nome, titulo, x, y);
        new TCriadorLookup(c.codigo, {c.descricao}, c.botao, ProvedorSQL(porCodigo, busca));
        return c;
    };
    EditFornCod = filtro("EditFornCod", "Fornecedor", 4, 0,
                         QStringLiteral("select pardes from forn join par on forparcod =:0 and parcod=forparcod"),
                         QStringLiteral("select parcod,pardes from forn join par on forparcod=parcod where pardes like :0"
                                        " order by pardes"))
                      .codigo;
    // The seller's description edit is kept as well, because ImprimeRelacao passes its text to the
    // report as "Vendedor".
    const CodigoBusca rca = filtro(
        "EditRCACodRel", "Vendedor", 4, 42, QStringLiteral("select pardes from par join rca on rcaparcod = parcod and parcod=:0"),
        QStringLiteral("select parcod,pardes from par join rca on rcaparcod = parcod and pardes like :0 order by pardes"));
    EditRCACod = rca.codigo;
    EditRCADes = rca.descricao;
    EditAvCod = filtro("EditAvCod", "Área de Venda", 4, 84,
                       QStringLiteral("select av_descricao from area_venda where av_codigo=:0"),
                       QStringLiteral("select av_codigo,av_descricao from area_venda where av_descricao like :0 order by"
                                      " av_descricao"))
                    .codigo;
    EditLocCod = filtro("EditLocCodRel", "Localidade", 4, 126, QStringLiteral("select locdes from loc where loccod =:0"),
                        QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes"))
                     .codigo;
    EditRotaCod = filtro("EditRotaCod", "Rota", 4, 168,
                         QStringLiteral("Select RotaDes as Descricao from rota where Rotacod =:0 "),
                         QStringLiteral("select rotacod,rotades from rota where rotades like :0 order by rotades"))
                      .codigo;
    EditRaCod = filtro("EditRaCodRel", "Ramo de Atividade", 4, 210,
                       QStringLiteral("select rades from ra where racod =:0"),
                       QStringLiteral("select racod,rades from ra where rades like :0 order by rades"))
                    .codigo;
    EditLpCod = filtro("EditLpCod", "Livro de Preços", 4, 252, QStringLiteral("select lpdes from lp where lpcod=:0"),
                       QStringLiteral("select lpcod,lpdes from lp where lpdes like :0 order by lpdes"))
                    .codigo;
    EditTCCod = filtro("EditTCCodRel", "Tipo de Cobrança", 4, 294,
                       QStringLiteral("select tcdes from tc where tccod =:0 and tccom = 'S' ;"),
                       QStringLiteral("select tccod,tcdes from tc where tcdes like :0 and tccom = 'S' order by tcdes"))
                    .codigo;
    // Passed to SqlRelacaoClientes as `somenteNovos`. The caption describes the condition it
    // stands for.
    CBSomenteNovos = kv::CaixaEm(
        p, "CBSomenteNovos", "Somente Clientes Novos ( Sem Limite de Crédito, Cobrança ou Plano definidos)", 360, 382, 480);
    CBQualquerData = kv::CaixaEm(p, "CBQualquerData", "Qualquer Data", 360, 0, 120);
    // Starts checked. The credit sheet's CBQualquerDataCredito is left at its default.
    CBQualquerData->SetChecked(true);
    DTPCadIni = kv::DataEm(p, "DTPCadIni", 360, 22);
    DTPCadFim = kv::DataEm(p, "DTPCadFim", 476, 22);
    RGSituacaoCli = kv::EscolhaEm(p, "RGSituacaoCli", "Situação Cli.", {"Ativo", "Inativo", "Todos"}, 2, 360, 50, 260, 3);
    RGBloqueio = kv::EscolhaEm(p, "RGBloqueio", "Bloqueio", {"Desbloqueado", "Bloqueado", "Todos"}, 0, 360, 100, 320, 3);
    RGTipoCep = kv::EscolhaEm(p, "RGTipoCep", "CEP", {"CEP de Cadastro", "CEP de Cobrança", "CEP de Entrega"}, 0, 360, 150,
                        420, 3);
    kv::RotuloEm(p, "CEP", 360, 198);
    EditCep = new TEdit(p);
    EditCep->SetName(QStringLiteral("EditCep"));
    EditCep->setGeometry(360, 214, 100, 22);
    // Limits the typed CEP to 10 characters. The text is passed unparsed as `f.cep`.
    EditCep->SetMaxLength(10);
    RGContribuinte = kv::EscolhaEm(p, "RGContribuinte", "Contribuinte",
                             {"Todos", "Contribuinte ICMS", "Simples Nacional", "Somente clientes sem contribuição"}, 0,
                             360, 242, 520, 2);
    RGOrdemRelacao = kv::EscolhaEm(p, "RGOrdemRelacao", "Ordem",
                             {"Cod.Cliente", "Razão", "Fantasia", "Bairro", "Município", "Localidade",
                              "Ramo de Atividade", "CNPJ/CPF"},
                             1, 360, 310, 520, 4);
    // Index 1 selects the synthetic report file in ImprimeRelacao; any other index selects the
    // analytic file.
    RGRelatorio = kv::EscolhaEm(p, "RGRelatorio", "Relatório", {"Analítico", "Sitético"}, 0, 4, 340, 220, 2);
    bbSelecionarRelacao = botao(p, "bbSelecionarRelacao", "&Selecionar", 4, 390);
    bbImprimirRelacao = botao(p, "bbImprimirRelacao", "Imprimir", 100, 390);
    bbExportarRelacao = botao(p, "bbExportarRelacao", "Exportar", 196, 390);
    bbSelecionarRelacao->OnClick = [this](TObject *) { SelecionaRelacao(); };
    bbImprimirRelacao->OnClick = [this](TObject *) { ImprimeRelacao(); };
    bbExportarRelacao->OnClick = [this](TObject *) { ExportaRelacao(); };
    kv::PreparaConsultaLeitura(QueryRelacao, DsRelacao, "QueryRelacao", QString());
    DBGridRelacao = kv::GradeEm(TabClientes, "DBGridRelacao", &DsRelacao, 4, 4, 880, 396,
                          {{"cliparcod", "Código"}, {"pardes", "Razão"}, {"parfan", "Fantasia"}, {"parfone", "Fone"},
                           {"cliruaent", "Endereço"}, {"clibaient", "Bairro"}, {"mundes", "Município"},
                           {"munufsigla", "UF"}, {"locdes", "Localidade"}, {"rades", "Ramo"},
                           {"cliducomp", "Ult.Compra"}, {"clilim", "Limite"}, {"limdisp", "LimDisp"},
                           {"tipocobranca", "TipoCobrança"}, {"clirfone1", "Fone Ref.1"},
                           {"clircontato1", "Contato Ref.1"}, {"clirfone2", "Fone Ref.2"},
                           {"clircontato2", "Contato Ref.2"}, {"parcnpjcpf", "CNPJ/CPF"}, {"parierg", "IE/RG"},
                           {"clibloq", "Bloq"}, {"clipz", "Prazo"}, {"clicontato", "Contato"}});

    // Server time is fetched once, so all four pickers start at the same instant whatever the
    // local clock says.
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *d : {DTPCreditoIni, DTPCreditoFim, DTPCadIni, DTPCadFim})
        d->SetDateTime(agora);
}

AbaConsultaCliente::~AbaConsultaCliente() = default;

// Builds a company selector preset to the session's CodigoEmpresa and NomeEmpresa. `reler` runs
// only when ExecutarLookup reports success, so leaving the field or pressing the button without a
// valid change does not reopen the sheet's query.
TEdit *AbaConsultaCliente::empresa(QWidget *pai, const char *nome, int x, int y, std::function<void()> reler)
{
    const CodigoBusca c = CodigoComBusca(pai, nome, "Empresa", x, y);
    c.codigo->SetText(QString::number(CodigoEmpresa));
    c.descricao->SetText(NomeEmpresa());
    auto *lookup = new TCriadorLookup(
        c.codigo, {c.descricao}, c.botao,
        ProvedorSQL(QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 "),
                    QStringLiteral("select parcod as Código, pardes as Descrição from emp join par on parcod = empparcod"
                                   " where cast(pardes as varchar(254)) like :0 order by pardes")));
    // Another company read again, after the lookup took it.
    c.codigo->OnExit = [lookup, reler](TObject *s) {
        // Leaving the code field and clicking the search button both go through the same lookup.
        // Either path can trigger the reload.
        if (lookup->ExecutarLookup(s))
            reler();
    };
    c.botao->OnClick = [lookup, reler](TObject *s) {
        if (lookup->ExecutarLookup(s))
            reler();
    };
    return c.codigo;
}

// Sets m_cliente before anything else, because every Abre method binds it. The page control is
// hidden when PodeVerConsultaCliente refuses access, but the queries below are still reopened. The
// relation sheet is not touched, since it does not depend on the customer.
void AbaConsultaCliente::Carrega(int cliente, int rcaPrincipal, const QVariant &ultimaCompra,
                                 const QVariant &primeiraCompra, const QVariant &prazoMaximo,
                                 const QVariant &creditoAtual)
{
    m_cliente = cliente;
    PageControlConsulta->SetVisible(PodeVerConsultaCliente(cliente, rcaPrincipal));
    EditUltCompra->SetText(data(ultimaCompra));
    EditPrimCompra->SetText(data(primeiraCompra));
    // The maximum term is shown as raw text, with no mask, unlike the other values.
    EditPrazoMax->SetText(prazoMaximo.isNull() ? QString() : prazoMaximo.toString());
    // A null or non-numeric credit value is shown as zero through `valor`.
    LabelCreditoAtual->SetCaption(QStringLiteral("Crédito Atual: ") + valor(creditoAtual, "#,##0.00"));
    QueryCredito.Close();
    AbreExtrato();
    AbreNotas();
    AbreItens();
    AbrePedidos(false);
    AbrePedidos(true);
    AbreEstoque();
}

// Only the mark column `x`, `estcliestmin` and `estclipercmax` can be edited while editing is on.
// Every other column stays read-only. `m_editando` also gates AlternaMarcaEstoque and
// MarcaTodosEstoque.
void AbaConsultaCliente::DefineEdicao(bool editando)
{
    m_editando = editando;
    DBGridEstCli->SetReadOnly(!editando);
    DsEstCli.AutoEdit = editando;
    for (int i = 0; i < DBGridEstCli->ColumnCount(); ++i) {
        TColumn *c = DBGridEstCli->Columns(i);
        const QString campo = c->FieldName();
        c->SetReadOnly(!(campo == QLatin1String("x") || campo == QLatin1String("estcliestmin")
                         || campo == QLatin1String("estclipercmax")));
    }
}

// Closes the query before binding, then sets parameters by position. The order of `valores` must
// match the parameter order in the statement. With a two-element list, for example, index 0 is the
// customer and index 1 the company.
void AbaConsultaCliente::abreDetalhe(TQuery &detalhe, const QVariantList &valores)
{
    detalhe.Close();
    for (int i = 0; i < valores.size(); ++i)
        detalhe.Params[i].SetValue(valores[i]);
    AbreTabela(&detalhe);
}

// The summary is always reloaded first. When RecebiveisIndisponiveis returns a non-empty message,
// the statement stays closed and the totals are redrawn from a closed query, so they show zero.
void AbaConsultaCliente::AbreExtrato()
{
    QueryExtrato.Close();
    abreResumo();
    const QString falta = RecebiveisIndisponiveis();
    LabelIndisponivel->SetCaption(falta);
    if (!falta.isEmpty()) {
        mostraTotaisExtrato();
        return;
    }
    FiltroExtrato f;
    f.cliente = m_cliente;
    f.empresa = codigoDe(EditEmpExtrato);
    f.situacao = RGSituacao->ItemIndex();
    f.atraso = CBAtraso->Checked();
    f.ordem = RGOrdem->ItemIndex();
    QVariantList valores;
    // SqlExtratoFinanceiro returns the statement and fills `valores` in placeholder order.
    // AbreComValores then binds them.
    const QString sql = SqlExtratoFinanceiro(f, valores);
    AbreComValores(QueryExtrato, sql, valores);
    mostraTotaisExtrato();
}

// Reads the totals from the `t_` fields of the current record. With the query closed or empty,
// every label shows zero formatted by its mask.
void AbaConsultaCliente::mostraTotaisExtrato()
{
    const bool linhas = QueryExtrato.Active() && !QueryExtrato.IsEmpty();
    auto total = [&](const char *campo) {
        return linhas ? QueryExtrato.FieldByName(QString::fromLatin1(campo))->Value() : QVariant();
    };
    LabelRegistros->SetCaption(QStringLiteral("Nº registros: ") + valor(total("t_creceb_qt"), "#,##0"));
    LabelTotal->SetCaption(QStringLiteral("Total: ") + valor(total("t_creceb_vlcomdesc"), "#,##0.00"));
    LabelJuros->SetCaption(QStringLiteral("Juros: ") + valor(total("t_creceb_vljuros"), "#,##0.00"));
    LabelMulta->SetCaption(QStringLiteral("Multa: ") + valor(total("t_creceb_vlmulta"), "#,##0.00"));
    LabelTotalAtual->SetCaption(QStringLiteral("Total Atual: ") + valor(total("t_creceb_vlatual"), "#,##0.00"));
}

// Binds the customer and the session's CodigoEmpresa, not the statement sheet's company edit, so
// the summary ignores the company chosen there. The SQL depends on RecebiveisDisponiveis.
void AbaConsultaCliente::abreResumo()
{
    QueryResumo.Close();
    QueryResumo.SQL.SetText(SqlResumoExtrato(RecebiveisDisponiveis()));
    QueryResumo.Params[0].SetAsInteger(m_cliente);
    QueryResumo.Params[1].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QueryResumo);
    // An empty summary leaves every value null. The totals then print as zero, while the longest
    // delay and the overdue amount stay blank, as coded below.
    const bool linha = !QueryResumo.IsEmpty();
    auto campo = [&](const char *nome) {
        return linha ? QueryResumo.FieldByName(QString::fromLatin1(nome))->Value() : QVariant();
    };
    EditMaiorCompra->SetText(valor(campo("maior_compra"), "#,##0.00"));
    EditTotalCompras->SetText(valor(campo("total_compra"), "#,##0.00"));
    EditQtdeCompras->SetText(valor(campo("num_compra"), "#,##0"));
    EditMediaCompras->SetText(valor(campo("media_compra"), "#,##0.00"));
    EditMediaTrimestral->SetText(valor(campo("media_trimestral_compra"), "#,##0.00"));
    const QVariant atraso = campo("maior_atraso"), vencido = campo("vencido");
    EditMaiorAtraso->SetText(atraso.isNull() ? QString() : valor(atraso, "#,##0"));
    EditVencido->SetText(vencido.isNull() ? QString() : valor(vencido, "#,##0.00"));
}

// Two positional parameters: the customer, then that sheet's company code. The same applies to
// AbreItens and AbrePedidos.
void AbaConsultaCliente::AbreNotas()
{
    abreDetalhe(QueryNotas, {m_cliente, codigoDe(EditEmpNotas)});
}

void AbaConsultaCliente::AbreItens()
{
    abreDetalhe(QueryItens, {m_cliente, codigoDe(EditEmpItens)});
}

// One method serves both order sheets. The flag picks both the query and the company edit it
// reads.
void AbaConsultaCliente::AbrePedidos(bool pendentes)
{
    abreDetalhe(pendentes ? QueryPendentes : QueryPedidos,
                {m_cliente, codigoDe(pendentes ? EditEmpPendentes : EditEmpPedidos)});
}

// Stock is always tied to the session company; no company edit exists on that sheet.
void AbaConsultaCliente::AbreEstoque()
{
    abreDetalhe(QueryEstCli, {m_cliente, CodigoEmpresa});
}

// Same colour rule as the grid painter, but for the cursor record. It returns clWindowText when
// the statement is closed or empty.
TColor AbaConsultaCliente::CorLinhaExtrato() const
{
    if (!QueryExtrato.Active() || QueryExtrato.IsEmpty())
        return clWindowText;
    auto campo = [this](const char *nome) { return QueryExtrato.FieldByName(QString::fromLatin1(nome)); };
    return CorExtratoFinanceiro(campo("creceb_atraso")->AsInteger(), !campo("creceb_dtpag")->IsNull(),
                                campo("creceb_avalista")->AsInteger());
}

// Switches `x` between "X" and a space on the current record. Because the query uses cached
// updates, Post keeps the change in the cache only.
void AbaConsultaCliente::AlternaMarcaEstoque()
{
    if (!m_editando || !QueryEstCli.Active() || QueryEstCli.IsEmpty())
        return;
    TField *x = QueryEstCli.FieldByName(QStringLiteral("x"));
    QueryEstCli.Edit();
    x->SetAsString(x->AsString() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X"));
    QueryEstCli.Post();
}

// The state comes from column 0's title: "X" means everything is marked and the next click clears
// it. Any other caption, including the initial blank, marks all. The method proceeds only when
// Mensagem returns 6.
void AbaConsultaCliente::MarcaTodosEstoque()
{
    if (!m_editando || !QueryEstCli.Active())
        return;
    TColumn *coluna = DBGridEstCli->Columns(0);
    const bool marcados = coluna->Title()->Caption() == QLatin1String("X");
    if (Mensagem(marcados ? QStringLiteral("Deseja que todos os produtos saiam do estoque do cliente?")
                          : QStringLiteral("Deseja marcar todos para que apareçam no estoque do cliente?"),
                 16)
        != 6)
        return;
    const QString marca = marcados ? QStringLiteral(" ") : QStringLiteral("X");
    TField *x = QueryEstCli.FieldByName(QStringLiteral("x"));
    // Disables the controls so the grid is not repainted for each record. They are re-enabled
    // after the cursor returns to the first row.
    QueryEstCli.DisableControls();
    for (QueryEstCli.First(); !QueryEstCli.Eof(); QueryEstCli.Next()) {
        QueryEstCli.Edit();
        x->SetAsString(marca);
        QueryEstCli.Post();
    }
    QueryEstCli.First();
    QueryEstCli.EnableControls();
    // Stores the new state in the title. A second click then asks the opposite question.
    coluna->Title()->SetCaption(marca);
}

// An empty employee field binds 0. SQL errors are shown as a message, and the previous query state
// stays as AbreComValores left it.
void AbaConsultaCliente::SelecionaCredito()
{
    FiltroMovCredito f;
    f.cliente = m_cliente;
    f.qualquerData = CBQualquerDataCredito->Checked();
    f.de = DTPCreditoIni->Date();
    f.ate = DTPCreditoFim->Date();
    f.tipo = RGTipoCredito->ItemIndex();
    f.funcionario = codigoDe(EditFunCod);
    QVariantList valores;
    const QString sql = SqlMovCredito(f, valores);
    try {
        AbreComValores(QueryCredito, sql, valores);
    } catch (const BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// Refuses only when the query is closed, so an open but empty result is still exported. The file
// goes to the desktop, named with the prefix plus the server time as dd-MM-yyyy HHmmss.
void AbaConsultaCliente::ExportaCredito()
{
    if (!QueryCredito.Active()) {
        Mensagem(QStringLiteral("Não há o que ser Exportado!"), 4);
        return;
    }
    ExportaDados(&QueryCredito, QDir(PastaDesktop())
                                    .filePath(QStringLiteral("Crédito de Cliente ")
                                              + DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}

// Gathers every relation filter from the widgets. Blank code edits become 0 through codigoDe, and
// the company comes from the session, not from an edit.
FiltroRelacaoClientes AbaConsultaCliente::FiltroRelacao() const
{
    FiltroRelacaoClientes f;
    f.empresa = CodigoEmpresa;
    f.fornecedor = codigoDe(EditFornCod);
    f.somenteNovos = CBSomenteNovos->Checked();
    f.rca = codigoDe(EditRCACod);
    f.areaVenda = codigoDe(EditAvCod);
    f.localidade = codigoDe(EditLocCod);
    f.rota = codigoDe(EditRotaCod);
    f.ramo = codigoDe(EditRaCod);
    f.livro = codigoDe(EditLpCod);
    f.qualquerData = CBQualquerData->Checked();
    f.de = DTPCadIni->Date();
    f.ate = DTPCadFim->Date();
    f.situacao = RGSituacaoCli->ItemIndex();
    f.bloqueio = RGBloqueio->ItemIndex();
    f.cep = EditCep->Text();
    f.tipoCep = RGTipoCep->ItemIndex();
    f.tipoCobranca = codigoDe(EditTCCod);
    f.contribuinte = RGContribuinte->ItemIndex();
    f.ordem = RGOrdemRelacao->ItemIndex();
    return f;
}

// Stops on a failed open before the count and page switch, so the filters page stays visible. The
// count is written only when a status panel was passed in.
void AbaConsultaCliente::SelecionaRelacao()
{
    QVariantList valores;
    const QString sql = SqlRelacaoClientes(FiltroRelacao(), valores);
    try {
        AbreComValores(QueryRelacao, sql, valores);
    } catch (const BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    if (m_quantidade)
        m_quantidade->SetText(QStringLiteral(" Qtde de Clientes: ") + QString::number(QueryRelacao.RecordCount()));
    PageControlRelacao->SetActivePage(TabClientes);
}

// Needs an open query with rows. The report also receives the seller description text and the row
// count as its "Vendedor" and "QtdeClientes" parameters.
void AbaConsultaCliente::ImprimeRelacao()
{
    if (!QueryRelacao.Active() || QueryRelacao.IsEmpty()) {
        Mensagem(QStringLiteral("Nao há o que ser Impresso"), 4);
        return;
    }
    const QString arquivo =
        RGRelatorio->ItemIndex() == 1 ? QStringLiteral("ListaCliSintetico.RAV") : QStringLiteral("ListaCli.RAV");
    try {
        ExecutaRave(arquivo, {QStringLiteral("Vendedor"), QStringLiteral("QtdeClientes")},
                    {EditRCADes->Text(), QString::number(QueryRelacao.RecordCount())},
                    {{QStringLiteral("QueryRelacao"), &QueryRelacao}});
    } catch (const BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// Like ExportaCredito, it checks only that the query is open. The desktop file name carries the
// server time as dd-MM-yyyy HHmmss.
void AbaConsultaCliente::ExportaRelacao()
{
    if (!QueryRelacao.Active()) {
        Mensagem(QStringLiteral("Não há o que ser Exportado!"), 4);
        return;
    }
    ExportaDados(&QueryRelacao, QDir(PastaDesktop())
                                    .filePath(QStringLiteral("Relacao_de_clientes ")
                                              + DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}

} // namespace kv
