/*
 * Builds the counter-order search dialog on the shared order-search base. The constructor lays out
 * a filter group with code filters, status boxes, operations, a blocked-only box, a period and the
 * select button, then the grid columns. Filtro starts from the base's common filter and marks it
 * as counter-only, restricted to the seller when the shared rule says so. MontaSQLBuscaFiltro
 * gives each code edit (customer, representative, loading) its lookup statement, either by code or
 * by description, and CorSituacao takes its status colours from the shared counter rule.
 */
#include "sales/counter_order/TFormPVBalcaoBusca.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormPVBalcaoBusca::TFormPVBalcaoBusca(QWidget *parent)
    : kv::FormBuscaPedidos(m_colunaTexto, m_colunaBusca, parent)
{
    SetName(QStringLiteral("FormPVBalcaoBusca"));
    SetCaption(QStringLiteral("Busca - v23.02.22.01"));
    SetKeyPreview(true);
    resize(1000, 600);

    // Every control below is placed inside this group at fixed coordinates.
    QWidget *g = CriaGrupoFiltro(150);
    CriaFiltrosCodigo(g, "Carregamento");
    CriaRotulo(g, "Motorista", 100, 58);

    // Venda, Separando and No Caixa start ticked; Orçamento and Faturado start unticked, so a
    // first search leaves out budgets and invoiced orders.
    cbAP = CriaCaixa(g, "cbAP", "Orçamento", 490, 16, false);
    cbAA = CriaCaixa(g, "cbAA", "Venda", 590, 16, true);
    cbMP = CriaCaixa(g, "cbMP", "Separando", 490, 38, true);
    cbMT = CriaCaixa(g, "cbMT", "No Caixa", 590, 38, true);
    cbFT = CriaCaixa(g, "cbFT", "Faturado", 490, 60, false);
    CriaOperacoes(g, 770, 10, false);
    // Unticked by default, so blocked and unblocked orders are both listed until it is ticked.
    cbBloq = CriaCaixa(g, "cbBloq", "Somente bloqueados de autorização", 490, 84, false);
    CriaPeriodo(g, 8, 118, 260);
    CriaSelecionar(g, QStringLiteral("&Selecionar"), 870, 114);

    CriaColunas({{"pvempparcod", "Empresa"},
                 {"pvcod", "Número"},
                 {"pvempparcod", "Filial"},
                 {"pvcadhorario", "Dt.Lan"},
                 {"cliente", "Cliente"},
                 {"pvvltotal", "Total"},
                 {"pvvltotalate", "Vl.Atendido"},
                 {"cob", "Cob"},
                 {"plpg", "Pl.Pg"},
                 {"opnf", "Oper"},
                 {"pvsit", "Posição"},
                 {"fantasia", "Fantasia"},
                 {"rca", "Vendedor"},
                 {"localidade", "Localidade"},
                 {"cidade", "Cidade"},
                 {"uf", "UF"}});
    LigaFiltros({});
    // Runs only once every filter control and column exists.
    DoCreate();
}

TFormPVBalcaoBusca::~TFormPVBalcaoBusca() = default;

void TFormPVBalcaoBusca::FormShow(TObject *Sender)
{
    kv::FormBuscaPedidos::FormShow(Sender);
    // Set after the base's FormShow, so this text replaces whatever the base put in the first
    // panel.
    StatusBar1->Panels(0)->SetText(QStringLiteral("Busca por CÓDIGO:"));
}

kv::FiltroBuscaPedido TFormPVBalcaoBusca::Filtro() const
{
    kv::FiltroBuscaPedido f = FiltroComum();
    f.balcao = true;
    // The seller restriction is decided by the shared counter rule at each call, not stored in the
    // form.
    f.somenteVendedor = kv::VendedorRestritoBuscaBalcao();
    return f;
}

QString TFormPVBalcaoBusca::MontaSQLBuscaFiltro(QWidget *controle, quint8 tipo) const
{
    // Type 1 looks up one partner by the code bound to :0 and returns its description and fantasy
    // name; any other type matches the pattern in :0 against the description and returns code,
    // description, fantasy name and CNPJ.
    const bool codigo = tipo == 1;
    // The join to cli keeps only partners that are customers.
    if (controle == EditDev)
        return codigo ? QStringLiteral("Select pardes,parfan from par join cli on parcod = cliparcod and parcod = :0 "
                                       "Order By pardes")
                      : QStringLiteral("Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ "
                                       "from par join cli on parcod = cliparcod where pardes like :0 Order By pardes");
    // The join to rca keeps only partners that are representatives.
    if (controle == EditRca)
        return codigo ? QStringLiteral("Select pardes,parfan from par join rca on parcod = rcaparcod and parcod = :0 "
                                       "Order By pardes")
                      : QStringLiteral("Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ "
                                       "from par join rca on parcod = rcaparcod where pardes like :0 Order By pardes");
    if (controle == EditCarCod)
        // The loading's code is a condition of the row, not of the driver's
        // join: as a join condition every loading would be found.
        return codigo ? QStringLiteral("Select pardes,parfan from car left join par on parcod = carmotparcod "
                                       "where carcod = :0 Order By pardes")
                      : QStringLiteral("Select carcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ "
                                       "from car left join par on parcod = carmotparcod where pardes like :0 "
                                       "Order By pardes");
    // Any other control gets an empty statement.
    return QString();
}

TColor TFormPVBalcaoBusca::CorSituacao(const QString &situacao) const
{
    return kv::CorSituacaoBuscaBalcao(situacao);
}
