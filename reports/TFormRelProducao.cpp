/*
 * Builds the six production and purchasing filter screens. Each constructor lays out its controls
 * through TFormRelFiltro helpers (period, lookups, combos, radios). Each Parametros then reads
 * those controls back by name into the report's parameters, so a control key given in the
 * constructor, such as "Emp", must reappear as "EditEmp" in Parametros. The three production
 * screens share one constructor and one Parametros, and differ only in the names and report they
 * pass down.
 */
#include "reports/TFormRelProducao.h"

#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QSpinBox>

TFormRelSugestaoCompra *FormRelSugestaoCompra = nullptr;
TFormRelCompAcum *FormRelCompAcum = nullptr;
TFormRelRelacaoPerdas *FormRelRelacaoPerdas = nullptr;
TFormRelConsumoMateriaPrima *FormRelConsumoMateriaPrima = nullptr;
TFormRelEntradaProducao *FormRelEntradaProducao = nullptr;
TFormRelProConvert *FormRelProConvert = nullptr;

namespace {

// A macro, so it stays defined to the end of the file whatever namespace encloses it.
#define S QStringLiteral

} // namespace

// --- purchase suggestion ------------------------------------------------

TFormRelSugestaoCompra::TFormRelSugestaoCompra(QWidget *parent)
    : TFormRelFiltro(S("FormRelSugestaoCompra"), S("Relatório Sugestão de Compra"),
                     S("RELATÓRIO SUGESTÃO DE COMPRA [v23.02.16.1]"), parent)
{
    // The report is reached through the print manager route and the Operacao name; Relatorio for
    // this class returns an empty name.
    RotaExecucao = Rota::Gerenciador;
    Operacao = S("SUGESTAO_COMPRA");
    CadeiaDepartamentos({S("Departamento"), S("Seção"), S("Categoria"), S("Sub-Categoria")});
    Lookup(S("Marca"), S("Marca"), LookupMarcaEmLinhaOuSemEstoque());
    Lookup(S("Fam"), S("Família"), LookupFamilia());
    Combo(S("cbCondicao"), S("Condição"),
          {S("Todos"), S("Somente produtos com sugestão de compra"), S("Somente protudos com excesso")});
    Lookup(S("App"), S("Aplicação"), LookupAplicacao());
    // CodigoEmpresa is read each time the lambda is called, not when the constructor runs.
    Lookup(S("Pro"), S("Produto"), [] { return LookupProdutoCompradoEmpresa(CodigoEmpresa); });
    Lookup(S("Forn"), S("Fornecedor"), LookupFornecedor());
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Radio(S("rgEmbalagem"), S("Embalagem"), {S("Principal"), S("Alternativa")}, 1, 2);
    // The spin box allows years 1900 to 9999; AposCriacao then sets it to the server's current
    // year.
    NumeroInteiro(S("dtAno"), S("Ano:"), 1900, 9999);
}

void TFormRelSugestaoCompra::AposCriacao()
{
    // Takes the default year from the server's clock rather than the local one, and runs after
    // creation because the spin box made by NumeroInteiro must already exist.
    Controle<QSpinBox>(S("dtAno"))->setValue(DataHoraServidor().date().year());
}

void TFormRelSugestaoCompra::Parametros(ParametrosRelatorio &p)
{
    // An empty filter leaves nothing after its "=".
    p.Texto(S("P_FORN"), S("EditForn"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Departamentos()
        .Textos({{"P_MARCA", "EditMarca"}, {"P_FAM", "EditFam"}, {"P_PRO", "EditPro"}, {"P_APP", "EditApp"}})
        .Indice(S("P_CONDICAO"), S("cbCondicao"), 1)
        .Indice(S("P_EMBALAGEM"), S("rgEmbalagem"))
        .Inteiro(S("P_ANO"), Controle<QSpinBox>(S("dtAno"))->value());
}

// --- accumulated purchases ----------------------------------------------

TFormRelCompAcum::TFormRelCompAcum(QWidget *parent)
    : TFormRelFiltro(S("FormRelCompAcum"), S("Relatório de Compras Acumuladas"),
                     S("RELATÓRIO DE COMPRAS ACUMULADAS [v19.06.06.1]"), parent)
{
    // An empty prefix gives the period pickers Dti and Dtf that Parametros reads; in the sales
    // screens the "2" prefix yields Dti2 and Dtf2.
    Periodo(QString(), S("De / Até"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("Forn"), S("Fornecedor"), LookupFornecedorProduto());
    Lookup(S("Pro"), S("Produto"), LookupProdutoEmbalagem());
    Lookup(S("Depp"), S("Departamento"), LookupDepartamento());
    NiveisPorSuperior({S("Seção"), S("Cat.Produto"), S("Sub Categoria")});
    Lookup(S("Fam"), S("Família"), LookupFamiliaProdutos());
    Lookup(S("Marca"), S("Marca"), LookupMarcaTitulada());
    Lookup(S("App"), S("Aplicação"), LookupAplicacao());
    Combo(S("cbApresentacao"), S("Apresentação"),
          {S("Categoria"), S("Fornecedor"), S("Cobrança"), S("Data"), S("Departamento"), S("Família"), S("Marca"),
           S("Mês"), S("Operação de Venda"), S("Pl.Pagamento"), S("Produto"), S("Seção"), S("SubCategoria"),
           S("OPNF"), S("Hora")},
          -1);
    Combo(S("cbOrdem"), S("Ordenar por"), {S("Data"), S("Valor Bruto"), S("Valor Líquido")});
}

void TFormRelCompAcum::Parametros(ParametrosRelatorio &p)
{
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_EMP", "EditEmp"}, {"P_FORN", "EditForn"}})
        .Departamentos()
        .Textos({{"P_MARCA", "EditMarca"}, {"P_FAM", "EditFam"}, {"P_PRO", "EditPro"}, {"P_APP", "EditApp"}})
        .Indice(S("P_APR"), S("cbApresentacao"))
        .Indice(S("P_CLASSIF"), S("cbOrdem"));
}

// --- production ---------------------------------------------------------

TFormRelRelacaoPerdas::TFormRelRelacaoPerdas(QWidget *parent)
    : TFormRelRelacaoPerdas(S("FormRelRelacaoPerdas"), S("Relatório Relação de Perdas - Produção"),
                            S("RELAÇÃO DE PERDAS - PRODUÇÃO [v17.04.26.1]"), S("kv_relacao_perdas"), parent)
{
}

// Shared by the three production screens: each passes its own names and report, stored in
// m_relatorio for Relatorio, and gets this same layout and parameter list.
TFormRelRelacaoPerdas::TFormRelRelacaoPerdas(const QString &nome, const QString &titulo, const QString &cabecalho,
                                             const QString &relatorio, QWidget *parent)
    : TFormRelFiltro(nome, titulo, cabecalho, parent), m_relatorio(relatorio)
{
    Periodo(QString(), S("De / Até"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Combo(S("cbOrdem"), S("Ordenar por:"), {S("Produto"), S("Quantidade"), S("Custo")});
    Lookup(S("Forn"), S("Fornecedor"), LookupFornecedor());
    CadeiaDepartamentos();
    Lookup(S("Marca"), S("Marca"), LookupMarca());
    Lookup(S("Fam"), S("Família"), LookupFamilia());
}

// Serves all three production reports, so a parameter added here reaches each of them.
void TFormRelRelacaoPerdas::Parametros(ParametrosRelatorio &p)
{
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Textos({{"P_FORN", "EditForn"}})
        .Departamentos()
        .Textos({{"P_MARCA", "EditMarca"}, {"P_FAM", "EditFam"}})
        .Indice(S("P_CLASSIF"), S("cbOrdem"));
}

TFormRelConsumoMateriaPrima::TFormRelConsumoMateriaPrima(QWidget *parent)
    : TFormRelRelacaoPerdas(S("FormRelConsumoMateriaPrima"), S("Relatório Consumo de Matéria Prima"),
                            S("RELATÓRIO CONSUMO MATÉRIA PRIMA [v17.04.26.1]"), S("kv_consumo_materia_prima"), parent)
{
}

TFormRelEntradaProducao::TFormRelEntradaProducao(QWidget *parent)
    : TFormRelRelacaoPerdas(S("FormRelEntradaProducao"), S("Relatório Entrada de Produção"),
                            S("RELATÓRIO ENTRADA DE PRODUÇÃO [v17.04.25.1]"), S("kv_entrada_producao"), parent)
{
}

// --- stock conversion ---------------------------------------------------

TFormRelProConvert::TFormRelProConvert(QWidget *parent)
    : TFormRelFiltro(S("FormRelProConvert"), S("Relatório de Conversão de Estoque"),
                     S("RELATÓRIO DE CONVERSÃO DE ESTOQUE [v21.06.15.1]"), parent)
{
    // The third argument adds the any-date check box that Parametros reads as cbQualquerdata.
    Periodo(QString(), S("De / Até"), true);
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    // The first query turns a typed code into its description; the second searches by description
    // with like and lists code and description, sorted by description.
    Lookup(S("Op"), S("OP"),
           {S("select opsta as Descrição from op where opcod =:0 "),
            S("select opcod as Código, opsta as Descrição from op where cast(opsta as varchar(254)) like :0 order by "
              "opsta")});
}

void TFormRelProConvert::Parametros(ParametrosRelatorio &p)
{
    // The any-date flag goes under its own name here.
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Flag(S("P_QDT"), S("cbQualquerdata"))
        .Textos({{"P_EMP", "EditEmp"}, {"P_OPCOD", "EditOp"}});
}
