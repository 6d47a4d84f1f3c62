/*
 * A customer-portfolio administration form: the Filtro tab gathers conditions, the Clientes tab
 * lists the matching customers with sales totals and a mark column, and the Aplicar tab writes the
 * same attribute changes to every marked customer. tbSelecionarClick asks SqlSelecao for a
 * statement plus an ordered list of bound values, opens QueryCli with them and totals the list.
 * Marks live only in the chk column of the cached QueryCli rows, and marcados collects the codes
 * of the rows whose chk is "X". bbAplicarClick checks its inputs, reads the apply tab once through
 * Aplicacao and calls kv::AplicaCarteiraCliente for each marked code inside one transaction,
 * giving back the marks on failure. The UF typed in the filter ties the two tabs together: a key
 * there closes the list and drops the chosen price book, and the book lookup only offers books of
 * that state.
 */
#include "registers/TFormAdmCarteira.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TFrameValorMinMax.h"
#include "core/TGridCustomizado.h"
#include "core/TRelatorioJasper.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/CarteiraClientes.h"
#include "registers/RotinasCadastros.h"

#include <QDir>
#include <QProgressBar>

// Global handle to the open form; the destructor clears it only when it still points at the
// instance being destroyed.
TFormAdmCarteira *FormAdmCarteira = nullptr;

namespace tformadmcarteira {

// Builds a caption at (x, y) and a 100×22 edit 16 pixels below it. With soNumero the key press
// goes through SoNumero; the financial-discount percentage is the one field built without that
// filter.
TEdit *valor(QWidget *pai, const char *nome, const char *rotulo, int x, int y, bool soNumero)
{
    kv::RotuloEm(pai, rotulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, 100, 22);
    if (soNumero)
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    return e;
}

// The state's letters, the only thing the apply's book lookup writes into
// its statement.
constexpr auto &sigla = kv::SiglaDigitada;

// A code of the apply tab: given and not below 0.
std::optional<int> codigo(const TEdit *e)
{
    // Empty is none; a code that is no whole number is refused.
    if (e->Text().trimmed().isEmpty())
        return std::nullopt;
    const int v = TextoParaInteiro(e->Text());
    // A negative code counts as no code at all: "-3" yields no value, just as an empty field does.
    if (v < 0)
        return std::nullopt;
    return v;
}

// An amount of the apply tab: empty text, or text LeNumeroDigitado cannot read, yields no value.
// Unlike codigo there is no lower bound, so a readable negative amount comes through.
std::optional<kv::Decimal> quantia(const TEdit *e)
{
    kv::Decimal v;
    if (e->Text().trimmed().isEmpty() || !kv::LeNumeroDigitado(e->Text().trimmed(), &v))
        return std::nullopt;
    return v;
}

} // namespace tformadmcarteira

// Builds the three tabs and their controls, creates the list and representatives queries, and
// wires every event. The Filtro tab is left active, and both period dates start at the server's
// current time.
TFormAdmCarteira::TFormAdmCarteira(QWidget *parent) : TFormBase(parent)
{
    namespace f = tformadmcarteira;
    SetName(QStringLiteral("FormAdmCarteira"));
    SetCaption(QStringLiteral("Administração de Clientes"));
    SetKeyPreview(true);
    resize(960, 700);

    kv::PainelTituloEm(this, QStringLiteral("ADMINISTRAÇÃO DE CLIENTES"));
    ToolBar1 = kv::BarraPadrao(this, {}, 70, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbExportar = new TToolButton(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("Ajuda"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    // Export stays off until a selection opens a list with rows; a key in the UF field switches it
    // off again.
    tbExportar->SetEnabled(false);

    // Three status panels: panel 0 receives the customer count and panel 2 the accumulated total
    // after each selection. Panel 1 is not written here.
    StatusBar1 = kv::BarraEstadoEm(this, {200, 200, 300});

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltro = new TTabSheet(PageControl1, QStringLiteral("Filtro"));
    TabClientes = new TTabSheet(PageControl1, QStringLiteral("Clientes"));
    TabAplicar = new TTabSheet(PageControl1, QStringLiteral("Aplicar"));

    // The lookups both tabs share.
    const TProvedorSQL localidade = ProvedorSQL(QStringLiteral("select locdes from loc where loccod =:0"),
                                                QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes"));
    // Each ProvedorSQL pairs a statement that reads the description of code :0 with a search by
    // description (like :0). The route lookup is used only on the apply tab.
    const TProvedorSQL rota = ProvedorSQL(QStringLiteral("select rotades from rota where rotacod =:0"),
                                          QStringLiteral("select rotacod,rotades from rota where rotades like :0 order by rotades"));
    const TProvedorSQL area = ProvedorSQL(
        QStringLiteral("select av_descricao from area_venda where av_codigo=:0"),
        QStringLiteral("select av_codigo,av_descricao from area_venda where av_descricao like :0 order by av_descricao"));
    // One active-representative provider serves four fields: the filter's main and alternate
    // seller and the apply tab's main and alternate seller.
    const TProvedorSQL representante = kv::ProvedorPapelAtivo("rca", "rcaparcod");
    const TProvedorSQL ramo = ProvedorSQL(QStringLiteral("select rades from ra where racod=:0"),
                                          QStringLiteral("select racod,rades from ra where rades like :0 order by rades"));
    const TProvedorSQL grupo = ProvedorSQL(
        QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo=:0"),
        QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 order by cg_descricao"));
    const TProvedorSQL promotor = kv::ProvedorPapelAtivo("prom", "promparcod");
    const TProvedorSQL carteira = ProvedorSQL(
        QStringLiteral("select clicartdes as Descricao from clicart where clicartcod=:0"),
        QStringLiteral("select clicartcod as Codigo, clicartdes as Descricao from clicart where clicartdes like :0 order by"
                       " clicartdes"));

    // "Filtro".
    QWidget *p = TabFiltro;
    // The item order matters: SqlSelecao maps index 1 to active, 2 to inactive and 3 to blocked
    // customers, and index 0 adds no condition.
    RGSituacao = kv::EscolhaEm(p, "RGSituacao", "Situação", {"Todos", "Ativo", "Inativo", "Bloqueado"}, 0, 8, 4, 380, 4);
    EditFLocCod = kv::CodigoComLookup(p, "EditFLocCod", "Localidade", 8, 52, localidade).codigo;
    EditFAvCod = kv::CodigoComLookup(p, "EditFAvCod", "Área de Venda", 8, 94, area).codigo;
    EditFLpCod = kv::CodigoComLookup(p, "EditFLpCod", "Livro de Preços", 8, 136,
                                   ProvedorSQL(QStringLiteral("select lpdes from lp where lpcod=:0"),
                                               QStringLiteral("select lpcod,lpdes from lp where lpdes like :0 order by lpdes")))
                      .codigo;
    EditFSupCod = kv::CodigoComLookup(p, "EditFSupCod", "Supervisor", 8, 178,
                                    kv::ProvedorPapelAtivo("supervisor", "supparcod"))
                      .codigo;
    // The description edit and the lookup are kept as well as the code. When several sellers are
    // chosen, the code field reads "VÁRIOS" and SqlSelecao rebuilds the code list from both edits
    // through CodigosSelecionados.
    const kv::CodigoBusca vendedor = kv::CodigoComLookup(p, "EditFRcaCod", "Vendedor", 8, 220, representante);
    EditFRcaCod = vendedor.codigo;
    EditFRcaDes = vendedor.descricao;
    m_lookupRca = vendedor.lookup;
    // Several representatives may be chosen at once.
    m_lookupRca->MultiSelecao = true;
    // This filter has two effects in SqlSelecao. It adds a join to this seller's clirca rows and a
    // where condition on clircarcaparcod, so only customers having that alternate seller remain.
    EditFRcaAltCod = kv::CodigoComLookup(p, "EditFRcaAltCod", "Vendedor (Alternativo)", 8, 262, representante).codigo;
    kv::RotuloEm(p, "UF", 8, 304);
    EditFUF = new TEdit(p);
    EditFUF->SetName(QStringLiteral("EditFUF"));
    EditFUF->SetBounds(8, 320, 40, 22);
    // Two letters only, and only letters may be typed. sigla reads this field for the UF filter,
    // for the book lookup and for the apply checks.
    EditFUF->SetMaxLength(2);
    EditFUF->OnKeyPress = [](TObject *, QChar &k) { SoLetras(k); };
    // The municipality lookup is given the UF edit itself, so it reads the state at the time of
    // each search.
    EditFMunCod = kv::CodigoComLookup(p, "EditFMunCod", "Município", 60, 304, kv::ProvedorMunicipioUF(EditFUF)).codigo;
    // Chooses the column the municipality filter compares: index 1 uses the delivery municipality
    // (climuncodent), any other index uses the registration municipality (c.parmuncod).
    RGEndereco = kv::EscolhaEm(p, "RGEndereco", "", {"Endereço de Cadastro", "Endereço de Entrega"}, 0, 8, 346, 380, 2);
    EditFRaCod = kv::CodigoComLookup(p, "EditFRaCod", "Ramo de Atividade", 8, 396, ramo).codigo;
    EditFCgCod = kv::CodigoComLookup(p, "EditFCgCod", "Grupo", 8, 438, grupo).codigo;
    EditFPromCod = kv::CodigoComLookup(p, "EditFPromCod", "Promotor", 480, 4, promotor).codigo;
    EditFCliCod = kv::CodigoComLookup(
                      p, "EditFCliCod", "Cliente", 480, 46,
                      ProvedorSQL(QStringLiteral("select pardes from cli join par on cliparcod=parcod and parsit='A' where"
                                                 " parcod=:0"),
                                  QStringLiteral("select parcod as Código ,pardes as Razão , parfan as Fantasia, cliruaent as"
                                                 " Endereço_Entrega, clibaient as Bairro_de_Entrega, mundes as Municipio, "
                                                 " munufsigla as UF, locdes as Localidade, rcafili as Rca,  parcnpjcpf as"
                                                 " CNPJ_CPF    from cli      join par on cliparcod=parcod and parsit='A'   "
                                                 "   join loc on loccod=cliloccod     join rca on rcaparcod=clircaparcod  "
                                                 "   join mun on muncod=climuncodent where pardes like :0 order by pardes")))
                      .codigo;
    EditFCartCod = kv::CodigoComLookup(p, "EditFCartCod", "Carteira", 480, 88, carteira).codigo;
    auto *periodo = new TGroupBox(p, QStringLiteral("Período"));
    periodo->SetName(QStringLiteral("GBPeriodo"));
    periodo->SetBounds(480, 130, 300, 70);
    // Checked by default, so no last-purchase date condition is added. The period still bounds the
    // sales totals (vc and vp joins) whether or not this box is checked.
    CBQualquerData = kv::CaixaEm(periodo, "CBQualquerData", "Qualquer Data", 8, 18, 140);
    CBQualquerData->SetChecked(true);
    DTPIni = kv::DataEm(periodo, "DTPIni", 8, 40);
    DTPFim = kv::DataEm(periodo, "DTPFim", 124, 40);
    kv::RotuloEm(p, "Qtde de Animais", 480, 204);
    FrameAnimais = new TFrameValorMinMax(p);
    FrameAnimais->SetName(QStringLiteral("FrameAnimais"));
    FrameAnimais->SetBounds(480, 220, 300, 30);
    kv::RotuloEm(p, "Acumulado de Compras no Período", 480, 254);
    FrameAcumulado = new TFrameValorMinMax(p);
    FrameAcumulado->SetName(QStringLiteral("FrameAcumulado"));
    FrameAcumulado->SetBounds(480, 270, 300, 30);
    kv::RotuloEm(p, "Busca Avançada", 480, 304);
    EditBusca = new TEdit(p);
    EditBusca->SetName(QStringLiteral("EditBusca"));
    EditBusca->SetBounds(480, 320, 220, 22);
    // Chooses the column that the advanced-search text is matched against: 0 name, 1 trade name, 2
    // CNPJ/CPF. An out-of-range index falls back to the name.
    RGCampo = kv::EscolhaEm(p, "RGCampo", "Campo", {"Razão", "Fantasia", "CNPJ/CPF"}, 0, 706, 304, 240, 3);
    RGTipoPessoa = kv::EscolhaEm(p, "RGTipoPessoa", "Tipo Pessoa",
                              {"Todos", "CPF (Pessoa Física)", "CNPJ (Pessoa Jurídica)"}, 0, 480, 350, 460, 3);
    RGSemVenda = kv::EscolhaEm(p, "RGSemVenda", "Cliente sem venda", {"Todos", "Sim", "Não"}, 0, 480, 398, 240, 3);
    // Starts on index 1, the name. Items map in order onto the ordens array of SqlSelecao, so
    // adding an item here needs a matching column there.
    RGOrdem = kv::EscolhaEm(p, "RGOrdem", "Ordenar por",
                         {"Código", "Razão", "Qtde. Animais", "Valor Acumulado", "Data Ult. Compra", "Qtde Dias de Atraso",
                          "Ramo de Atividade", "Município", "UF", "Localidade"},
                         1, 8, 480, 600, 5);
    // When unchecked, SqlSelecao appends desc to the order by clause.
    CBCrescente = kv::CaixaEm(p, "CBCrescente", "Crescente", 620, 484, 100);
    kv::RotuloEm(p, "Limitar Número de Registros", 740, 480);
    EditLimite = new TEdit(p);
    EditLimite->SetName(QStringLiteral("EditLimite"));
    EditLimite->SetBounds(740, 496, 80, 22);
    // Starts at 1000. An empty field or 0 adds no limit clause at all.
    EditLimite->SetText(QStringLiteral("1000"));
    EditLimite->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };

    // "Clientes".
    QueryCli.SetName(QStringLiteral("QueryCli"));
    QueryCli.SetDatabase(vuzov);
    // Marks live in the list only: never written.
    QueryCli.SetCachedUpdates(true);
    DsCli.SetDataSet(&QueryCli);
    DBGridCli = new TDBGrid(TabClientes);
    DBGridCli->SetName(QStringLiteral("DBGridCli"));
    DBGridCli->SetBounds(4, 4, 940, 360);
    DBGridCli->SetDataSource(&DsCli);
    // Grid columns by field name and title. Column 0, chk, is handed to m_grade as the mark column
    // after every open.
    const char *const colunas[][2] = {
        {"chk", " "},           {"cliparcod", "Cod.Cliente"},  {"pardes", "Cliente"},
        {"parfan", "Nome Fantasia"}, {"parcnpjcpf", "CNPJ/CPF"}, {"clilim", "Limite Credito"},
        {"cli_cabecas_gado", "Qt.Animais"}, {"vc_qt_ped", "Qt.Ped"}, {"acumulado", "Acumulado"},
        {"med_venda", "Med.Comp.Ped"}, {"uc_venda", "Valor.Ult.Compra"}, {"cliducomp", "Dt.Ult.Compra"},
        {"diasatraso", "Maior Atraso"}, {"ramo", "Ramo de Atividade"}, {"parfone", "Fone"},
        {"paremail", "e-mail"},     {"endcad", "Endereço de Cadastro"}, {"cep", "Cep"},
        {"mundes", "Município"},    {"munufsigla", "UF"},          {"locdes", "Localidade"},
        {"vendedor", "Vendedor"},   {"av_descricao", "Área de Venda"}, {"cg_descricao", "Grupo do Cliente"},
        {"clidnasc", "Dt. Nasc."},  {"clicartdes", "Carteira"}};
    for (const auto &c : colunas)
        DBGridCli->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    m_grade = std::make_unique<TGridCustomizado>(DBGridCli);
    // Runs on every open and gives the money fields two decimals with thousands separators.
    // FindField returns null for a field the result lacks, so such a field is skipped.
    QueryCli.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"clilim", "acumulado", "med_venda", "uc_venda", "vp_venda"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    QueryVendedores.SetName(QStringLiteral("QueryVendedores"));
    QueryVendedores.SetDatabase(vuzov);
    // Main seller from cli and alternate sellers from clirca, as one union. Both parameters take
    // the same customer code; the casts give the two branches matching column types.
    QueryVendedores.SQL.SetText(QStringLiteral(
        "select cast(classificacao as varchar(15)),parcod,cast(pardes as varchar(80)) as pardes from (select 'PRINCIPAL'"
        " as classificacao,parcod,pardes from cli join par on clircaparcod=parcod where cliparcod=:0 union select"
        " 'ALTERNATIVO' as classificacao,parcod,pardes from clirca join par on clircarcaparcod=parcod where"
        " clircacliparcod=:1) r"));
    DsVendedores.SetDataSet(&QueryVendedores);
    // The representatives are read-only: AutoEdit off here, and the grid itself is also set
    // read-only.
    DsVendedores.AutoEdit = false;
    DBGridVendedores = new TDBGrid(TabClientes);
    DBGridVendedores->SetName(QStringLiteral("DBGridVendedores"));
    DBGridVendedores->SetBounds(4, 370, 600, 120);
    DBGridVendedores->SetReadOnly(true);
    DBGridVendedores->SetDataSource(&DsVendedores);
    // Every move in the list shows that customer's representatives.
    QueryCli.AfterScroll = [this](TDataSet *ds) {
        // Closing first means that an empty list also leaves the representatives grid empty.
        QueryVendedores.Close();
        if (ds->IsEmpty())
            return;
        const int cliente = ds->FieldByName(QStringLiteral("cliparcod"))->AsInteger();
        QueryVendedores.Params[0].SetAsInteger(cliente);
        QueryVendedores.Params[1].SetAsInteger(cliente);
        AbreTabela(&QueryVendedores);
    };

    // "Aplicar".
    p = TabAplicar;
    EditALocCod = kv::CodigoComLookup(p, "EditALocCod", "Localidade", 8, 4, localidade).codigo;
    // Offered, but no column is written for it.
    EditARotaCod = kv::CodigoComLookup(p, "EditARotaCod", "Rota", 8, 46, rota).codigo;
    EditAAvCod = kv::CodigoComLookup(p, "EditAAvCod", "Área de Venda", 8, 88, area).codigo;
    EditARcaCod = kv::CodigoComLookup(p, "EditARcaCod", "Vendedor", 8, 130, representante).codigo;
    EditARcaAltCod = kv::CodigoComLookup(p, "EditARcaAltCod", "Vendedor (Alternativo)", 8, 172, representante).codigo;
    // Its state reaches Aplicacao as apagarRcaAlternativo. The other Apagar boxes beside promoter,
    // book and billing type work the same way.
    CBApagarRcaAlt = kv::CaixaEm(p, "CBApagarRcaAlt", "Apagar", 336, 188, 80);
    EditACgCod = kv::CodigoComLookup(p, "EditACgCod", "Grupo", 8, 214, grupo).codigo;
    EditARaCod = kv::CodigoComLookup(p, "EditARaCod", "Ramo de Atividade", 8, 256, ramo).codigo;
    EditAPromCod = kv::CodigoComLookup(p, "EditAPromCod", "Promotor", 8, 298, promotor).codigo;
    CBApagarProm = kv::CaixaEm(p, "CBApagarProm", "Apagar", 336, 314, 80);
    EditACartCod = kv::CodigoComLookup(p, "EditACartCod", "Carteira", 8, 340, carteira).codigo;
    // Only books of the state the customers were selected by.
    const kv::CodigoBusca livro = kv::CodigoComLookup(p, "EditALpCod", "Livro", 8, 382, [this](QObject *, quint8 tipo, QString &sql) {
        const QString uf = QStringLiteral(" and lpuf = '") + tformadmcarteira::sigla(EditFUF) + u'\'';
        if (tipo == 1)
            sql = QStringLiteral("select lpdes from lp where lpcod=:0") + uf;
        else if (tipo == 2)
            sql = QStringLiteral("select lpcod,lpdes from lp where lpdes like :0") + uf + QStringLiteral(" order by lpdes");
    });
    EditALpCod = livro.codigo;
    EditALpDes = livro.descricao;
    bbALp = livro.botao;
    // Replaces the button's handler. Without a UF it switches to the filter, focuses the UF field
    // and warns; otherwise it runs the lookup captured with it.
    bbALp->OnClick = [this, lookup = livro.lookup](TObject *s) {
        if (tformadmcarteira::sigla(EditFUF).isEmpty()) {
            PageControl1->SetActivePage(TabFiltro);
            EditFUF->setFocus();
            Mensagem(QStringLiteral("Para aplicar livro de preços informe a UF no Filtro de Clientes"), 4);
            return;
        }
        lookup->ExecutarLookup(s);
    };
    CBApagarLp = kv::CaixaEm(p, "CBApagarLp", "Apagar", 336, 398, 80);
    EditATCCod = kv::CodigoComLookup(p, "EditATCCod", "Tipo de Cobrança", 8, 424,
                                   ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                               QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes")))
                     .codigo;
    CBApagarTC = kv::CaixaEm(p, "CBApagarTC", "Apagar", 336, 440, 80);
    EditAVlMinBol = f::valor(p, "EditAVlMinBol", "Valor Mínimo p/ Boleto", 480, 4, true);
    EditAVlMinPed = f::valor(p, "EditAVlMinPed", "Valor Mínimo p/ Pedido", 600, 4, true);
    EditALimite = f::valor(p, "EditALimite", "Limite de Crédito", 720, 4, true);
    EditAPercBonif = f::valor(p, "EditAPercBonif", "% Bonif/Troca por Pedido", 480, 48, true);
    EditAPercFin = f::valor(p, "EditAPercFin", "% Desc.Financeiro", 610, 48, false);
    // Starts with nothing chosen (-1). Aplicacao sets the discount type only for index 0 ("N") or
    // 1 ("P"), so no choice leaves it unset.
    RGTipoPercFin = kv::EscolhaEm(p, "RGTipoPercFin", "Tipo Desc.Financeiro", {"Nota", "Produtos"}, -1, 720, 44, 200, 2);
    CBInativar = kv::CaixaEm(p, "CBInativar", "Inativar", 480, 100, 100);
    bbAplicar = new TBitBtn(p, QStringLiteral("Aplicar"));
    bbAplicar->SetName(QStringLiteral("bbAplicar"));
    bbAplicar->SetBounds(480, 140, 100, 28);
    // Hidden until an apply runs. bbAplicarClick sets its range to the number of marked customers.
    Prgss = new QProgressBar(p);
    Prgss->setObjectName(QStringLiteral("Prgss"));
    Prgss->setGeometry(590, 144, 340, 20);
    Prgss->hide();

    // A key in the UF closes the list and drops the chosen book: the book
    // belongs to the state of the customers selected.
    EditFUF->OnKeyUp = [this](TObject *, quint16 &, TShiftState) {
        QueryCli.Close();
        QueryVendedores.Close();
        tbExportar->SetEnabled(false);
        EditALpCod->Clear();
        EditALpDes->Clear();
    };

    // Both period ends start on the server's current date, not the local clock.
    const QDateTime agora = DataHoraServidor();
    DTPIni->SetDateTime(agora);
    DTPFim->SetDateTime(agora);

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbAplicar->OnClick = [this](TObject *s) { bbAplicarClick(s); };
    // Key preview is on, so the base form's key handling sees keys before the focused control
    // does.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { TFormBase::FormKeyDown(s, k, shift); };
    PageControl1->SetActivePage(TabFiltro);
}

TFormAdmCarteira::~TFormAdmCarteira()
{
    if (FormAdmCarteira == this)
        FormAdmCarteira = nullptr;
}

// Returns the selection statement as lines joined by newlines. Each ParametroSQL call appends a
// value to valores and returns the placeholder for that position, so the text order and the value
// order always agree. A refused filter throws TExcecaoEdit from InteiroDoControle.
QString TFormAdmCarteira::SqlSelecao(QVariantList &valores) const
{
    // Every value is bound where it appears in the text, in that order.
    using kv::ParametroSQL;
    QStringList l{
        QStringLiteral("select distinct cast(' ' as char(1)) as chk, cliparcod, c.pardes, c.parfan, clilim,"
                       " coalesce(vc_qt_ped,0) as vc_qt_ped, coalesce(fat_vl,0)-coalesce(devol_vl,0) as acumulado,"
                       " coalesce(vp_venda,0) as vp_venda,"
                       " case when coalesce(vc_qt_ped,0) > 0 then (coalesce(fat_vl,0)-coalesce(devol_vl,0))/vc_qt_ped"
                       " else 0 end as med_venda, coalesce(uc_venda,0) as uc_venda, cliducomp,"
                       " cast(c.parrua||' '||c.parbai as varchar(254)) as EndCad, c.parcep as Cep, c.parbai, mundes,"
                       " munufsigla, atraso as diasatraso, cli_cabecas_gado, cliracod, rades as ramo, cliloccod, locdes,"
                       " r.pardes as vendedor, cli_av_codigo, av_descricao, cg_descricao, c.parcnpjcpf, c.paremail,"
                       " c.parfone, clicartcod, clicartdes, clidnasc"),
        QStringLiteral("from cli"),
        QStringLiteral("join par c on c.parcod = cliparcod"),
        QStringLiteral("left join clicart on clicartcod = cliclicartcod"),
        QStringLiteral("left join mun on muncod = climuncodent"),
        QStringLiteral("left join ra on racod = cliracod"),
        QStringLiteral("left join loc on loccod = cliloccod"),
        QStringLiteral("left join par r on r.parcod = clircaparcod"),
        QStringLiteral("left join area_venda on av_codigo = cli_av_codigo"),
        QStringLiteral("left join cliente_grupo on cg_codigo = cli_cg_codigo"),
        QStringLiteral("left join clilp on clilpcliparcod = cliparcod"),
        QStringLiteral("left join rca on rcaparcod = clircaparcod"),
    };
    // A filter code that is no whole number, or several typed as a list, is
    // refused naming its field (TExcecaoEdit, the field focused), never read
    // as 0, which would list the customers of no one.
    const auto numero = [](TEdit *e, const char *rotulo) {
        // An empty field yields no value, and no condition is added for it.
        return kv::InteiroDoControle(e, QString::fromUtf8(rotulo));
    };
    // Added before the totals joins, so when present its value is the first in valores.
    if (const auto alternativo = numero(EditFRcaAltCod, "Vendedor (Alternativo)"))
        l << QStringLiteral("left join (select * from clirca where clircarcaparcod=")
                 + ParametroSQL(valores, *alternativo) + QStringLiteral(") clirca on clircacliparcod = cliparcod");
    // One value per statement: the order of the calls is the order of the
    // parameters.
    const QString vcDe = ParametroSQL(valores, DTPIni->Date());
    // The period is bound twice, once per subquery, because each placeholder carries its own
    // value.
    const QString vcAte = ParametroSQL(valores, DTPFim->Date());
    // Sales and returns per customer in the period, from sd.vw_fat, limited to the listed
    // operation types and skipping deleted invoices and cancelled operations. With fat_vl 1000,
    // devol_vl 150 and vc_qt_ped 4, the select gives acumulado 850 and med_venda 212.5.
    l << QStringLiteral("left join (select fat_par_cod, round(sum(coalesce(fat_vl,0)),2) as fat_vl,"
                        " round(sum(coalesce(fat_vl_bo,0)),2) as bonif_vl, round(sum(coalesce(fat_vl_dc,0)),2) as devol_vl,"
                        " count(distinct fat_nf_num) as vc_qt_ped from sd.vw_fat join opnf on opnfcod = fat_opnf_cod"
                        " where fat_nf_sta is distinct from 'EX' and opnftopnfcod in ('VE','VI','VV','BV','DC')"
                        " and opnfsta is distinct from 'C' and cast(fat_nf_dtlan as date) between ")
             + vcDe + QStringLiteral(" and ") + vcAte + QStringLiteral(" group by fat_par_cod) vc on vc.fat_par_cod = cliparcod");
    // Sales items per customer in the period for the session's company only (CodigoEmpresa),
    // giving vp_venda.
    const QString vpDe = ParametroSQL(valores, DTPIni->Date());
    const QString vpAte = ParametroSQL(valores, DTPFim->Date());
    const QString vpEmpresa = ParametroSQL(valores, CodigoEmpresa);
    l << QStringLiteral("left join (select nfparcod, sum(round(nfivl,2)) as vp_venda from nf join opnf on opnfcod ="
                        " nfopnfcod and opnftopnfcod = 'VE' and opnfsta is distinct from 'C' join nfi on nfinfcod = nfcod"
                        " where nfsta is distinct from 'EX' and cast(nfcadhorario as date) between ")
             + vpDe + QStringLiteral(" and ") + vpAte + QStringLiteral(" and nfempparcod = ") + vpEmpresa
             + QStringLiteral(" group by nfparcod) vp on vp.nfparcod = cliparcod");
    // Value of the customer's last invoice: the company's sales invoices grouped by number and
    // series, joined on cliultnfnum and cliultnfserie. It is not bounded by the period.
    const QString ucEmpresa = ParametroSQL(valores, CodigoEmpresa);
    l << QStringLiteral("left join (select nfparcod, nfnum, nfserie, sum(round(nfivl,2)) as uc_venda from nf join opnf on"
                        " opnfcod = nfopnfcod and opnftopnfcod = 'VE' and opnfsta is distinct from 'C' join nfi on"
                        " nfinfcod = nfcod where nfsta is distinct from 'EX' and nfempparcod = ")
             + ucEmpresa
             + QStringLiteral(" group by nfparcod, nfnum, nfserie, nfempparcod) uc on uc.nfparcod = cliparcod and uc.nfnum ="
                              " cliultnfnum and uc.nfserie = cliultnfserie");
    // The largest f_atraso over each customer's receivables of types CRC and CRO whose status is
    // not BA, RN or EX. It fills diasatraso.
    l << QStringLiteral("left join (select docdevparcod, max(f_atraso(docdbai, docdvenc, docdpag)) as atraso from doc"
                        " where doctipo in ('CRC','CRO') and docsta not in ('BA','RN','EX') group by docdevparcod) atr"
                        " on atr.docdevparcod = cliparcod")
      << QStringLiteral("where 1=1");
    const char *const situacoes[] = {"", " and c.parsit = 'A' ", " and c.parsit = 'I' ", " and clibloq = 'S' "};
    // Index 0 and out-of-range indexes add nothing, so every situation is listed.
    if (const int s = RGSituacao->ItemIndex(); s > 0 && s < 4)
        l << QString::fromLatin1(situacoes[s]);
    // Appends a condition line followed by a bound value, and only when the field holds a number.
    auto codigo = [&](TEdit *e, const char *rotulo, const char *linha) {
        if (const auto n = numero(e, rotulo))
            l << QString::fromLatin1(linha) + ParametroSQL(valores, *n);
    };
    codigo(EditFLocCod, "Localidade", "and cliloccod=");
    codigo(EditFAvCod, "Área de Venda", "and cli_av_codigo=");
    codigo(EditFLpCod, "Livro de Preços", "and clilplpcod=");
    codigo(EditFSupCod, "Supervisor", "and rcasupparcod=");
    if (!EditFRcaCod->Text().trimmed().isEmpty()) {
        // With several sellers chosen, the codes go into the text itself as an in list instead of
        // being bound.
        if (EditFRcaCod->Text().trimmed() == QStringLiteral("VÁRIOS"))
            // Digits and commas only: checked before they reach the text.
            l << QStringLiteral(" and clircaparcod in (") + CodigosSelecionados(EditFRcaCod, EditFRcaDes, false)
                     + QStringLiteral(") ");
        else
            l << QStringLiteral(" and clircaparcod = ") + ParametroSQL(valores, *numero(EditFRcaCod, "Vendedor"));
    }
    codigo(EditFRcaAltCod, "Vendedor (Alternativo)", "and clircarcaparcod=");
    // munufsigla comes from the mun join on the delivery municipality, so the state is always that
    // of the delivery address, whatever RGEndereco says.
    if (const QString uf = tformadmcarteira::sigla(EditFUF); !uf.isEmpty())
        l << QStringLiteral("and munufsigla=") + ParametroSQL(valores, uf);
    codigo(EditFMunCod, "Município", RGEndereco->ItemIndex() == 1 ? "and climuncodent=" : "and c.parmuncod=");
    codigo(EditFRaCod, "Ramo de Atividade", "and cliracod =");
    codigo(EditFCgCod, "Grupo", "and cli_cg_codigo=");
    codigo(EditFPromCod, "Promotor", "and clipromparcod=");
    codigo(EditFCliCod, "Cliente", "and cliparcod=");
    codigo(EditFCartCod, "Carteira", "and clicartcod=");
    if (!CBQualquerData->Checked()) {
        const QString de = ParametroSQL(valores, DTPIni->Date());
        // The ends are bound in text order: start first, then end.
        l << QStringLiteral("and cliducomp between ") + de + QStringLiteral(" and ") + ParametroSQL(valores, DTPFim->Date());
    }
    l << FrameAnimais->CondicaoSQL(QStringLiteral("cli_cabecas_gado"), 1);
    l << FrameAcumulado->CondicaoSQL(QStringLiteral("(coalesce(fat_vl,0)-coalesce(devol_vl,0))"), 0);
    // The text is upper-cased, escaped for like and wrapped in percent signs. "joão" searches for
    // "%JOÃO%" in the upper-cased column.
    if (const QString busca = EditBusca->Text().trimmed(); !busca.isEmpty()) {
        const char *const campos[] = {"and upper(c.pardes) like ", "and upper(c.parfan) like ",
                                      "and upper(c.parcnpjcpf) like "};
        const int campo = RGCampo->ItemIndex() >= 0 && RGCampo->ItemIndex() < 3 ? RGCampo->ItemIndex() : 0;
        l << QString::fromLatin1(campos[campo])
                 + ParametroSQL(valores, QStringLiteral("%") + EscapaLike(busca.toUpper()) + QStringLiteral("%"));
    }
    // The person type is judged by document length: up to 11 characters counts as CPF, more than
    // 11 as CNPJ.
    if (RGTipoPessoa->ItemIndex() == 1)
        l << QStringLiteral("and length(c.parcnpjcpf) <= 11 ");
    else if (RGTipoPessoa->ItemIndex() == 2)
        l << QStringLiteral("and length(c.parcnpjcpf) > 11 ");
    // Index 1 keeps customers with no last purchase date and index 2 those with one. Index 0 and
    // out-of-range indexes add an always-true condition.
    const char *const semVenda[] = {"and 1=1 ", "and cliducomp is null ", "and cliducomp is not null "};
    l << QString::fromLatin1(semVenda[RGSemVenda->ItemIndex() >= 0 && RGSemVenda->ItemIndex() < 3 ? RGSemVenda->ItemIndex()
                                                                                                   : 0]);
    const char *const ordens[] = {"cliparcod", "pardes", "cli_cabecas_gado", "acumulado", "cliducomp",
                                  "diasatraso", "ramo", "mundes", "munufsigla", "locdes"};
    // An out-of-range index orders by name.
    const int ordem = RGOrdem->ItemIndex() >= 0 && RGOrdem->ItemIndex() < 10 ? RGOrdem->ItemIndex() : 1;
    l << QStringLiteral("order by ") + QString::fromLatin1(ordens[ordem])
             + (CBCrescente->Checked() ? QString() : QStringLiteral(" desc "));
    // "1000" binds 1000 after the limit keyword. An empty field, or 0, leaves the result
    // unlimited.
    const int limite = numero(EditLimite, "Limitar Número de Registros").value_or(0);
    if (limite > 0)
        l << QStringLiteral("limit ") + ParametroSQL(valores, limite);
    return l.join(QLatin1Char('\n'));
}

void TFormAdmCarteira::tbSelecionarClick(TObject *)
{
    // A filter refused leaves the list as it was.
    QVariantList valores;
    QString sql;
    try {
        // The statement is built before the open list is touched, so a refused filter leaves the
        // current list and marks in place.
        sql = SqlSelecao(valores);
    } catch (const TExcecaoEdit &e) {
        PageControl1->SetActivePage(TabFiltro);
        TratarExcecaoEdit(e);
        return;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    QueryCli.Close();
    try {
        kv::AbreComValores(QueryCli, sql, valores);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    // The mark column is set again after every open, because each open rebuilds the list.
    m_grade->DefinirColunaMarcacao(DBGridCli->Columns(0));
    kv::Decimal acumulado;
    const TField *campo = QueryCli.FieldByName(QStringLiteral("acumulado"));
    // Rows are read by their 1-based position. A value that cannot convert to a decimal, such as a
    // null, is skipped in the total.
    for (int i = 1; i <= QueryCli.RecordCount(); ++i) {
        kv::Decimal v;
        if (kv::Decimal::fromVariant(QueryCli.ValueAt(i, campo), &v))
            acumulado += v;
    }
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde de Clientes : ") + QString::number(QueryCli.RecordCount()));
    StatusBar1->Panels(2)->SetText(QStringLiteral("Acumulado: ") + acumulado.format(u"#,##0.00"));
    QueryCli.First();
    tbExportar->SetEnabled(!QueryCli.IsEmpty());
    // Resets the mark column's title to a blank after the open.
    DBGridCli->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    PageControl1->SetActivePage(TabClientes);
}

// A closed list yields no codes. Otherwise it returns every row whose chk is "X", in list order.
QList<int> TFormAdmCarteira::marcados() const
{
    QList<int> codigos;
    if (!QueryCli.Active())
        return codigos;
    const TField *chk = QueryCli.FieldByName(QStringLiteral("chk"));
    const TField *codigo = QueryCli.FieldByName(QStringLiteral("cliparcod"));
    for (int i = 1; i <= QueryCli.RecordCount(); ++i)
        if (QueryCli.ValueAt(i, chk).toString() == QLatin1String("X"))
            codigos << QueryCli.ValueAt(i, codigo).toInt();
    return codigos;
}

// Codes that go through codigo and amounts that go through quantia stay unset when empty or
// refused. The alternate seller, the book and the billing type are read with toInt instead, so
// empty or non-numeric text such as "12a" gives 0.
kv::AplicacaoCarteira TFormAdmCarteira::Aplicacao() const
{
    namespace f = tformadmcarteira;
    kv::AplicacaoCarteira a;
    a.localidade = f::codigo(EditALocCod);
    a.areaVenda = f::codigo(EditAAvCod);
    a.rca = f::codigo(EditARcaCod);
    a.grupo = f::codigo(EditACgCod);
    a.ramo = f::codigo(EditARaCod);
    a.promotor = f::codigo(EditAPromCod);
    a.carteira = f::codigo(EditACartCod);
    a.valorMinimoBoleto = f::quantia(EditAVlMinBol);
    a.valorMinimoPedido = f::quantia(EditAVlMinPed);
    a.limite = f::quantia(EditALimite);
    a.percBonifTroca = f::quantia(EditAPercBonif);
    a.percDescFinanceiro = f::quantia(EditAPercFin);
    if (RGTipoPercFin->ItemIndex() == 0 || RGTipoPercFin->ItemIndex() == 1)
        a.tipoDescFinanceiro = RGTipoPercFin->ItemIndex() == 0 ? QStringLiteral("N") : QStringLiteral("P");
    a.inativar = CBInativar->Checked();
    a.apagarPromotor = CBApagarProm->Checked();
    a.rcaAlternativo = EditARcaAltCod->Text().trimmed().toInt();
    a.apagarRcaAlternativo = CBApagarRcaAlt->Checked();
    a.livro = EditALpCod->Text().trimmed().toInt();
    a.apagarLivro = CBApagarLp->Checked();
    a.tipoCobranca = EditATCCod->Text().trimmed().toInt();
    a.apagarTipoCobranca = CBApagarTC->Checked();
    return a;
}

void TFormAdmCarteira::bbAplicarClick(TObject *)
{
    // Checks run in this order: list open, UF present when a book is chosen, at least one mark,
    // applied codes naming existing rows, then the user's confirmation.
    if (!QueryCli.Active()) {
        PageControl1->SetActivePage(TabClientes);
        Mensagem(QStringLiteral("Selecione os Clientes para alteração."), 4);
        return;
    }
    // A book only makes sense for customers of one state, and the filter's UF is what guarantees
    // that.
    if (EditALpCod->Text().trimmed().toInt() > 0 && tformadmcarteira::sigla(EditFUF).isEmpty()) {
        PageControl1->SetActivePage(TabFiltro);
        EditFUF->setFocus();
        Mensagem(QStringLiteral("Para aplicar Livro de Preços é necessário selecionar clientes de um mesmo Estado."), 4);
        return;
    }
    const QList<int> clientes = marcados();
    if (clientes.isEmpty()) {
        PageControl1->SetActivePage(TabClientes);
        Mensagem(QStringLiteral("Informe os Clientes para alteração."), 4);
        return;
    }
    // A code that names nothing would be written into every marked customer.
    using kv::CodigoAplicado;
    if (!kv::ConfereCodigosAplicados({{EditALocCod, "Localidade", CodigoAplicado::Numero},
                                      {EditARotaCod, "Rota"},
                                      {EditAAvCod, "Área de Venda", CodigoAplicado::Numero},
                                      {EditARcaCod, "Vendedor", CodigoAplicado::Numero},
                                      {EditARcaAltCod, "Vendedor (Alternativo)"},
                                      {EditACgCod, "Grupo", CodigoAplicado::Numero},
                                      {EditARaCod, "Ramo de Atividade", CodigoAplicado::Numero},
                                      {EditAPromCod, "Promotor", CodigoAplicado::Numero},
                                      {EditACartCod, "Carteira", CodigoAplicado::Numero},
                                      {EditALpCod, "Livro"},
                                      {EditATCCod, "Tipo de Cobrança"}}))
        return;
    if (Mensagem(QStringLiteral("Deseja realmente aplicar as alterações?"), 16) != 6)
        return;
    // With three marked customers the bar runs from 0 to 3, and each one is counted before it is
    // applied.
    Prgss->setRange(0, int(clientes.size()));
    Prgss->setValue(0);
    Prgss->show();
    // The apply tab is read once: every marked customer takes the same
    // changes. All of them change, or none.
    const kv::AplicacaoCarteira aplicacao = Aplicacao();
    // A failure gives back the marks and the apply tab as the user left them.
    kv::TelaDigitada digitada(this, {&QueryCli});
    // One transaction covers every customer. A failure on any customer rolls back those already
    // done as well.
    TControleTransacao::IniciarTransacao(this);
    try {
        for (int cliente : clientes) {
            Prgss->setValue(Prgss->value() + 1);
            kv::AplicaCarteiraCliente(aplicacao, cliente, CodigoEmpresa, CodigoUsuario);
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        Prgss->hide();
        digitada.Restaura();
        // Repaints the grid so the restored marks show at once.
        DBGridCli->viewport()->update();
        Mensagem(e.message(), 4);
        return;
    }
    digitada.Gravada();
    Prgss->hide();
    Mensagem(QStringLiteral("Número de Clientes alterados: ") + QString::number(clientes.size()), 8);
}

// Prints the analytic customer report for the marked customers only. Their codes go in the P_CLI
// parameter as built by CodigosImpressaoCarteira.
void TFormAdmCarteira::tbImprimirClick(TObject *)
{
    const QList<int> clientes = marcados();
    if (clientes.isEmpty()) {
        Mensagem(QStringLiteral("Selecione ao menos um cliente."), 4);
        return;
    }
    try {
        TRelatorioVisualizador relatorio(QStringLiteral("th_lista_cliente_analitico"));
        relatorio.AdicionaParametro(QStringLiteral("P_CLI"), kv::CodigosImpressaoCarteira(clientes));
        relatorio.Executa(0);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// Exports every row of the list, marked or not, to the desktop folder. The name is "Carteira "
// plus the server time as day-month-year and hours, minutes and seconds without separators.
void TFormAdmCarteira::tbExportarClick(TObject *)
{
    ExportaDados(&QueryCli, QDir(PastaDesktop())
                                .filePath(QStringLiteral("Carteira ")
                                          + DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}
