/*
 * Builds the order search dialog of the order entry screen on top of the shared order-search form.
 * The constructor lays out the filter group, status boxes, channel list, period and result
 * columns, then wires the filters and lookups before handing over to DoCreate. When a search runs,
 * Filtro turns the controls' current state into the filter the base form queries with.
 * MontaSQLBuscaFiltro supplies the lookup statements for the code filters, and CorSituacao colors
 * rows by status through the shared routine. The two statics are handed to the base constructor so
 * the search column persists between openings.
 */
#include "sales/orders/pv/TFormPVBusca.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Starting values before any opening: the first column, not searched as text.
int TFormPVBusca::ColunaBusca = 0;
bool TFormPVBusca::ColunaTexto = false;

TFormPVBusca::TFormPVBusca(QWidget *parent) : kv::FormBuscaPedidos(ColunaTexto, ColunaBusca, parent)
{
    SetName(QStringLiteral("FormPVBusca"));
    SetCaption(QStringLiteral("Busca - [v23.09.26.01]"));
    SetKeyPreview(true);
    resize(1000, 600);

    // Every coordinate below is relative to this 170-high group, except controls parented to
    // GroupBoxPedidos or GroupBoxPeriodo, which are relative to those boxes.
    QWidget *g = CriaGrupoFiltro(170);
    CriaFiltrosCodigo(g, "Carregamento / Motorista");
    // The last three arguments are the members that receive the created code edit, button and
    // description edit; Filtro and the lookups below read them afterwards. Locality and company
    // share x 490, one row apart at y 16 and 58.
    CriaFiltroCodigo(g, "EditLoccod", "Localidade", 490, 16, "bbLoc", "EditLocDes", EditLoccod, bbLoc, EditLocDes);
    CriaFiltroCodigo(g, "EditEmpCod", "Empresa", 490, 58, "bbEmp", "EditEmpDes", EditEmpCod, bbEmp, EditEmpDes);

    // Six status boxes in a three-by-two grid (x 340, 440, 540; y 100 and 122). Only Faturado is
    // created with false as the last argument.
    cbAP = CriaCaixa(g, "cbAP", "Orçamento", 340, 100, true);
    cbAB = CriaCaixa(g, "cbAB", "Bloqueado", 440, 100, true);
    cbAA = CriaCaixa(g, "cbAA", "Aprovado", 540, 100, true);
    cbMP = CriaCaixa(g, "cbMP", "Separando", 340, 122, true);
    cbMT = CriaCaixa(g, "cbMT", "Montado", 440, 122, true);
    cbFT = CriaCaixa(g, "cbFT", "Faturado", 540, 122, false);

    // The operations area sits in the right-hand column at x 770; the Pedidos box goes below it at
    // y 56, and the observation box at y 104.
    CriaOperacoes(g, 770, 10, true);
    GroupBoxPedidos = new TGroupBox(g, QStringLiteral("Pedidos"));
    GroupBoxPedidos->SetName(QStringLiteral("GroupBoxPedidos"));
    GroupBoxPedidos->SetBounds(770, 56, 210, 44);
    // Parented to GroupBoxPedidos, so 8, 18 is inside that box, not the filter group.
    cbBloq = CriaCaixa(GroupBoxPedidos, "cbBloq", "Somente Bloqueado Auto.", 8, 18, false);
    chkObservacao = CriaCaixa(g, "chkObservacao", "Somente Com Observação", 770, 104, false);
    CriaRotulo(g, "Canal de Venda", 640, 100);
    cbCanalVenda = kv::ComboLista(g, "cbCanalVenda",
                                  {QStringLiteral("Todos"), QStringLiteral("Pedido de Venda"),
                                   QStringLiteral("Força de Vendas")},
                                  640, 116, 124);
    // Must come before CheckQData, which is parented to the GroupBoxPeriodo this call creates.
    CriaPeriodo(g, 8, 140, 420);
    CheckQData = CriaCaixa(GroupBoxPeriodo, "CheckQData", "Qualquer Data", 244, 4, false);
    CriaSelecionar(g, QStringLiteral("Selecionar"), 870, 134);

    // Each pair is a result field and its grid caption, in display order.
    CriaColunas({{"pvcod", "Número"},
                 {"pvempparcod", "Filial"},
                 {"pvcadhorario", "Dt.Lan"},
                 {"codcli", "Cód.Cli"},
                 {"cliente", "Cliente"},
                 {"pvvltotal", "Total"},
                 {"pvvltotalate", "Vl.Atendido"},
                 {"cob", "Cob"},
                 {"plpg", "Pl.Pg"},
                 {"pvsit", "Situação"},
                 {"opnf", "Oper"},
                 {"fantasia", "Fantasia"},
                 {"rca", "Vendedor"},
                 {"localidade", "Localidade"},
                 {"cidade", "Cidade"},
                 {"uf", "UF"},
                 {"pvcadusuparcod", "Cód.Func"}});

    // The customer, seller and loading filters re-select at once; locality
    // and company fill their description and count at the next selection.
    LigaFiltros({cbAB, chkObservacao, CheckQData});
    // The locality lookup reads table loc by loccod and shows locdes as the description.
    auto *loc = new TCriadorLookup(
        EditLoccod, {EditLocDes}, bbLoc,
        TCriadorSQL(QStringLiteral("loc"), QStringLiteral("loccod"), QStringLiteral(" locdes as descricao")).Provedor());
    loc->SoDigitos = true;
    // The company lookup takes its statement from MontaSQLBuscaFiltro with the lookup's tipo, so
    // code and list searches on EditEmpCod use the two company statements there.
    new TCriadorLookup(EditEmpCod, {EditEmpDes}, bbEmp, [this](QObject *, quint8 tipo, QString &sql) {
        sql = MontaSQLBuscaFiltro(EditEmpCod, tipo);
    });
    // Choosing another sales channel reruns the search at once.
    cbCanalVenda->OnChange = [this](TObject *) { SelecionarPedidos(); };

    // Runs last, so the base form's creation step finds every control and handler already in
    // place.
    DoCreate();
}

TFormPVBusca::~TFormPVBusca() = default;

// Starts from the base form's common filter and adds this screen's fields. Example: with cbAB
// checked and "Força de Vendas" chosen, status gains "AB" and canal becomes 2.
kv::FiltroBuscaPedido TFormPVBusca::Filtro() const
{
    kv::FiltroBuscaPedido f = FiltroComum();
    f.localidade = EditLoccod->Text();
    f.empresa = EditEmpCod->Text();
    // Appends to whatever status list FiltroComum filled; unchecked adds nothing.
    if (cbAB->Checked())
        f.status << QStringLiteral("AB");
    f.somenteComObservacao = chkObservacao->Checked();
    f.canal = cbCanalVenda->ItemIndex();
    f.qualquerData = CheckQData->Checked();
    return f;
}

// Tipo 1 gives the exact-code statement, which returns description and fantasia for the code in
// :0; any other tipo gives the list statement, matching names with like :0. A control other than
// the four handled here gets an empty string.
QString TFormPVBusca::MontaSQLBuscaFiltro(QWidget *controle, quint8 tipo) const
{
    const bool codigo = tipo == 1;
    if (controle == EditDev)
        return codigo ? QStringLiteral("Select pardes,parfan from par join cli on parcod = cliparcod and parcod = :0 "
                                       "Order By pardes")
                      : QStringLiteral(R"(Select cliparcod as Cód, pardes as Descrição ,parfan as Fantasia ,parcnpjcpf as CNPJCPF ,mundes as Municipio ,clibaient as Bairro ,cliruaent as Logradouro ,parfone as Fone1 ,parcel as Fone2
from par join cli on parcod = cliparcod
left join mun on muncod=parmuncod
where pardes like :0
Order By pardes)");
    // The list search shows only sellers whose parsit is 'A'; the exact-code statement has no such
    // condition.
    if (controle == EditRca)
        return codigo ? QStringLiteral("Select pardes,parfan from par join rca on parcod = rcaparcod and parcod = :0 "
                                       "Order By pardes")
                      : QStringLiteral(R"(Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ
from par join rca on parcod = rcaparcod
where parsit = 'A' and pardes like :0
Order By pardes)");
    // The driver is joined with left join, so a loading code still returns a row when the loading
    // has no driver.
    if (controle == EditCarCod)
        return codigo ? QStringLiteral("Select pardes,parfan from car left join par on parcod = carmotparcod "
                                       "where carcod = :0")
                      : QStringLiteral(R"(Select carcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ
from car left join par on parcod = carmotparcod
where pardes like :0
Order By pardes)");
    if (controle == EditEmpCod)
        return codigo ? QStringLiteral("Select pardes,parfan from emp join par on parcod = empparcod and empparcod = :0")
                      : QStringLiteral(R"(Select empparcod,pardes as Descrição, parfan as Fantasia
from emp join par on parcod = empparcod
where pardes like :0
Order By pardes)");
    return QString();
}

// Delegates to the shared status color routine.
TColor TFormPVBusca::CorSituacao(const QString &situacao) const
{
    return kv::CorSituacaoBuscaPedido(situacao);
}
