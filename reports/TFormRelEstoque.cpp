/*
 * Seven stock and product report screens. The five product screens build on TFormRelProdutoComum
 * and share DeclaraFiltrosProduto for company, supplier, department chain, brand, family and
 * application. Each constructor declares its controls, and each Parametros reads them back by name
 * in the order the report expects. The stock position screen also has three buttons that run other
 * reports in the local viewer with their own parameter set.
 */
#include "reports/TFormRelEstoque.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormRelPosicaoEstoque *FormRelPosicaoEstoque = nullptr;
TFormRelValorEstoque *FormRelValorEstoque = nullptr;
TFormRelSaldoProdArmaz *FormRelSaldoProdArmaz = nullptr;
TFormRelControleArmaz *FormRelControleArmaz = nullptr;
TFormRelGiroEstoque *FormRelGiroEstoque = nullptr;
TFormRelMovProduto *FormRelMovProduto = nullptr;
TFormRelCadastroProduto *FormRelCadastroProduto = nullptr;

namespace {

// This macro ignores the namespace and stays defined through the end of the file.
#define S QStringLiteral

// Shared by the storage balance and storage control screens, and sent with no offset: Geral is 0
// and Marca is 6.
const QStringList kAgrupamentoArmazenagem{S("Geral"),     S("Fornecedor"),   S("Departamento"), S("Seção"),
                                          S("Categoria"), S("Subcategoria"), S("Marca")};

// The brands of products still in line at some company.
SQLLookup LookupMarcaEmLinha()
{
    // DISTINCT is needed because the joins give one row per product and stock row. estforalinha =
    // 'N' keeps only brands with some stock row not out of line.
    return {S("SELECT DISTINCT marcasdes FROM marcas JOIN pro ON marcascod = promarcascod JOIN est ON estprocod = "
              "procod WHERE estforalinha = 'N' and marcascod=:0"),
            S("select DISTINCT marcascod,marcasdes from marcas JOIN pro ON marcascod = promarcascod JOIN est ON "
              "estprocod = procod where cast(marcasdes as varchar) like :0 and estforalinha = 'N' order by "
              "marcasdes")};
}

} // namespace

// The order of declaration is company, supplier, the department chain, brand, family and
// application. The caller chooses the company options and the brand's statements.
void TFormRelProdutoComum::DeclaraFiltrosProduto(int opcoesEmpresa, const SQLLookup &marca)
{
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), opcoesEmpresa);
    Lookup(S("Forn"), S("Fornecedor"), LookupFornecedor());
    CadeiaDepartamentos();
    Lookup(S("Marca"), S("Marca"), marca);
    Lookup(S("Fam"), S("Família"), LookupFamilia());
    Lookup(S("App"), S("Aplicação"), LookupAplicacao());
}

// --- stock position -----------------------------------------------------

TFormRelPosicaoEstoque::TFormRelPosicaoEstoque(QWidget *parent)
    : TFormRelProdutoComum(S("FormRelPosicaoEstoque"), S("Relatório Posição de Estoque"),
                           S("RELATÓRIO POSIÇÃO DE ESTOQUE [v25.08.22.1]"), parent)
{
    RotaExecucao = Rota::Gerenciador;
    Operacao = S("POSICAO_ESTOQUE");
    // Here the company takes one code and the brand search keeps to brands in line.
    DeclaraFiltrosProduto(Nenhuma, LookupMarcaEmLinha());
    Lookup(S("Pro"), S("Produto"), LookupProdutoReferencia());
    DataUnica(S("Dti"), S("Estoque do dia"));
    // Sent as P_AGRUP with no offset in Parametros, from Geral 0 to NCM 8.
    Combo(S("cbAgrup"), S("Agrupamento"),
          {S("Geral"), S("Fornecedor"), S("Departamento"), S("Seção"), S("Categoria"), S("Subcategoria"), S("Marca"),
           S("CST"), S("NCM")});
    Combo(S("cbOrdem"), S("Ordem"), {S("Descrição Produto"), S("Cód. Produto")});
    Radio(S("rgSitEstoque"), S("Condição"), {S("Todos"), S("Estoque Positivo"), S("Estoque Zero/Negativo")}, 0, 3);
    Combo(S("cbTipoForn"), S("Tipo de Fornecedor"), {S("Todos"), S("Principal"), S("Alternativo")}, 1);
    Combo(S("cbForaDeLinha"), S("Fora de Linha"), {S("Todos"), S("Sim"), S("Não")});
    Combo(S("ComboUve"), S("Embalagem"), {S("Todos"), S("Principal"), S("Alternativa")});
    // The "Geral" grouping is 1 in the accounting report and 0 in the others.
    bbImprimirLote = BotaoExecucao(S("bbImprimirLote"), S("&Lote"),
                                   [this] { executaNoVisualizador(S("kv_posicao_estoque_lote"), 0); });
    // The accounting report adds 1 to the grouping, so Fornecedor (index 1) goes as 2. The lot and
    // broker reports add 0.
    bbImprimirCont = BotaoExecucao(S("bbImprimirCont"), S("&Contabil"),
                                   [this] { executaNoVisualizador(S("kv_posicao_estoque_cont"), 1); });
    bbImpBroker = BotaoExecucao(S("bbImpBroker"), S("&Broker"),
                                [this] { executaNoVisualizador(S("kv_posicao_estoque_broker"), 0); });
}

// This set alone sends P_UVE, repeats P_FORN, and passes true to the text and department readers.
void TFormRelPosicaoEstoque::Parametros(ParametrosRelatorio &p)
{
    // The supplier goes twice: first and again after the application.
    p.Texto(S("P_FORN"), S("EditForn"), true)
        .Data(S("P_DTDE"), S("Dti"))
        .Textos({{"P_EMP", "EditEmp"}}, true)
        .Departamentos(true)
        .Textos({{"P_MARCA", "EditMarca"},
                 {"P_FAM", "EditFam"},
                 {"P_PRO", "EditPro"},
                 {"P_APP", "EditApp"},
                 {"P_FORN", "EditForn"}},
                true)
        .Indice(S("P_UVE"), S("ComboUve"))
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        .Indice(S("P_ORDEM"), S("cbOrdem"), 1)
        .Indice(S("P_TIPOFORN"), S("cbTipoForn"))
        .Indice(S("P_FORADELINHA"), S("cbForaDeLinha"))
        .Indice(S("P_SITEST"), S("rgSitEstoque"));
}

// Runs the named report with its own parameters, which have no P_UVE. The grouping index goes plus
// somaAgrupamento.
void TFormRelPosicaoEstoque::executaNoVisualizador(const QString &relatorio, int somaAgrupamento)
{
    ExecutaRelatorio(relatorio, [somaAgrupamento](ParametrosRelatorio &p) {
        p.Data(S("P_DTDE"), S("Dti"))
            .Textos({{"P_EMP", "EditEmp"}, {"P_FORN", "EditForn"}})
            .Departamentos()
            .Textos({{"P_MARCA", "EditMarca"}, {"P_FAM", "EditFam"}, {"P_APP", "EditApp"}, {"P_PRO", "EditPro"}})
            .Indice(S("P_AGRUP"), S("cbAgrup"), somaAgrupamento)
            .Indice(S("P_ORDEM"), S("cbOrdem"), 1)
            .Indice(S("P_TIPOFORN"), S("cbTipoForn"))
            .Indice(S("P_FORADELINHA"), S("cbForaDeLinha"))
            .Indice(S("P_SITEST"), S("rgSitEstoque"));
    });
}

// --- stock value --------------------------------------------------------

TFormRelValorEstoque::TFormRelValorEstoque(QWidget *parent)
    : TFormRelProdutoComum(S("FormRelValorEstoque"), S("Relatório Valor de Estoque"),
                           S("RELATÓRIO VALOR DE ESTOQUE [v26.08.04.1]"), parent)
{
    // Sent with one added to the index: Fornecedor is 1 up to Família 7, and for the order Código
    // is 1 up to Maior Participação 4.
    DeclaraFiltrosProduto();
    Combo(
        S("cbAgrup"), S("Apresentação"),
        {S("Fornecedor"), S("Departamento"), S("Seção"), S("Categoria"), S("Subcategoria"), S("Marca"), S("Família")});
    Combo(S("cbOrdem"), S("Ordem"), {S("Código"), S("Descrição"), S("Custo"), S("Maior Participação")}, 3);
    Periodo(QString(), S("De / Até"));
    // The dates stored with the form; the creation does not move them.
    DataGuardada(S("Dti"), QDate(2001, 10, 8));
    DataGuardada(S("Dtf"), QDate(2001, 10, 8));
}

void TFormRelValorEstoque::Parametros(ParametrosRelatorio &p)
{
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_EMP", "EditEmp"}, {"P_FORN", "EditForn"}})
        .Departamentos()
        .Textos({{"P_MARCA", "EditMarca"}, {"P_FAM", "EditFam"}, {"P_APP", "EditApp"}})
        .Indice(S("P_AGRUP"), S("cbAgrup"), 1)
        .Indice(S("P_ORDEM"), S("cbOrdem"), 1);
}

// --- storage balance ----------------------------------------------------

TFormRelSaldoProdArmaz::TFormRelSaldoProdArmaz(QWidget *parent)
    : TFormRelProdutoComum(S("FormRelSaldoProdArmaz"), S("Relatório Saldo Armazenagem"),
                           S("RELATÓRIO SALDO ARMAZENAGEM [v17.03.27.1]"), parent)
{
    DeclaraFiltrosProduto();
    Combo(S("cbAgrup"), S("Agrupamento"), kAgrupamentoArmazenagem);
    Combo(S("cbOrdem"), S("Ordem"), {S("Produto"), S("Qt. Entrada"), S("Vl. Entrada"), S("Qt. Saída"), S("Vl.Saída")});
    Check(S("chkEstPositivo"), S("Somente com Saldo Positivo"), true);
    // "Qualquer data" is shown, but the report receives no parameter for it.
    Periodo(QString(), S("Período"), true);
    // Sent first, as P_TPDT with one added: Entrada is 1 and Saída 2.
    Combo(S("cbTipoData"), S("Tipo"), {S("Entrada"), S("Saída")});
}

void TFormRelSaldoProdArmaz::Parametros(ParametrosRelatorio &p)
{
    p.Indice(S("P_TPDT"), S("cbTipoData"), 1)
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_EMP", "EditEmp"}, {"P_FORN", "EditForn"}})
        .Departamentos()
        .Textos({{"P_MARCA", "EditMarca"}, {"P_FAM", "EditFam"}, {"P_APP", "EditApp"}})
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        .Indice(S("P_ORDEM"), S("cbOrdem"), 1)
        .Flag(S("P_SALDOPOSITIVO"), S("chkEstPositivo"));
}

// --- storage control ----------------------------------------------------

TFormRelControleArmaz::TFormRelControleArmaz(QWidget *parent)
    : TFormRelProdutoComum(S("FormRelControleArmaz"), S("Relatório Controle de Armazenagem"),
                           S("RELATÓRIO CONTROLE DE ARMAZENAGEM [v17.03.27.1]"), parent)
{
    // This screen has no dates. The days and the invoice go as typed text, like the codes.
    DeclaraFiltrosProduto();
    Combo(S("cbAgrup"), S("Agrupamento"), kAgrupamentoArmazenagem);
    Texto(S("EditQtDias"), S("Qt. Dias"));
    Texto(S("EditNF"), S("Nota Fiscal"));
}

void TFormRelControleArmaz::Parametros(ParametrosRelatorio &p)
{
    p.Textos({{"P_EMP", "EditEmp"}, {"P_QTDIAS", "EditQtDias"}, {"P_NF", "EditNF"}, {"P_FORN", "EditForn"}})
        .Departamentos()
        .Textos({{"P_MARCA", "EditMarca"}, {"P_FAM", "EditFam"}, {"P_APP", "EditApp"}})
        .Indice(S("P_AGRUP"), S("cbAgrup"));
}

// --- stock turnover -----------------------------------------------------

TFormRelGiroEstoque::TFormRelGiroEstoque(QWidget *parent)
    : TFormRelProdutoComum(S("FormRelGiroEstoque"), S("Relatório Giro de Estoque"),
                           S("RELATÓRIO GIRO DE ESTOQUE [v25.10.10.1]"), parent)
{
    DeclaraFiltrosProduto(Multi);
    // Passed as a function, so the company code is read each time the lookup is built rather than
    // fixed at construction.
    Lookup(S("Pro"), S("Produto"), [] { return LookupProdutoCompradoEmpresa(CodigoEmpresa); });
    Combo(S("cbCondicao"), S("Condição"),
          {S("Todos"), S("Somente produtos com sugestão de compra"), S("Somente protudos com excesso")});
    Combo(S("cbOrdem"), S("Ordenar por"), {S("Descrição"), S("Código"), S("Quantidade")});
}

// Puts the session's company code into the company edit as text, e.g. 3 becomes "3".
void TFormRelGiroEstoque::AposCriacao()
{
    Controle<TEdit>(S("EditEmp"))->SetText(QString::number(CodigoEmpresa));
}

// The company goes through Multi, matching the Multi option it was declared with. The condition
// and order go with no offset.
void TFormRelGiroEstoque::Parametros(ParametrosRelatorio &p)
{
    p.Multi(S("P_EMP"), S("EditEmp"))
        .Textos({{"P_FORN", "EditForn"}})
        .Departamentos()
        .Textos({{"P_MARCA", "EditMarca"}, {"P_FAM", "EditFam"}, {"P_PRO", "EditPro"}, {"P_APP", "EditApp"}})
        .Indice(S("P_CONDICAO"), S("cbCondicao"))
        .Indice(S("P_ORDEM"), S("cbOrdem"));
}

// --- product movement ---------------------------------------------------

TFormRelMovProduto::TFormRelMovProduto(QWidget *parent)
    : TFormRelFiltro(S("FormRelMovProduto"), S("Relatório Movimentação de Produto"),
                     S("RELATÓRIO MOVIMENTAÇÃO DE PRODUTO [v16.11.07.1]"), parent)
{
    Periodo(QString(), S("De / Até"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("Pro"), S("Produto"), LookupProduto());
}

void TFormRelMovProduto::Parametros(ParametrosRelatorio &p)
{
    // The product code is sent under P_MOVPROCOD.
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_EMP", "EditEmp"}, {"P_MOVPROCOD", "EditPro"}});
}

// --- product register ---------------------------------------------------

TFormRelCadastroProduto::TFormRelCadastroProduto(QWidget *parent)
    : TFormRelFiltro(S("FormRelCadastroProduto"), S("Relação de Cadastro de Produto"),
                     S("RELAÇÃO DE CADASTRO DE PRODUTO [v23.08.09.1]"), parent)
{
    RotaExecucao = Rota::Gerenciador;
    Operacao = S("RELACAO_PRODUTO");
    // The search is replaced so that it also returns the fantasy name, while the by-code statement
    // is kept from LookupCliente.
    Lookup(S("Cli"), S("Cliente de Destino"),
           {LookupCliente().porCodigo,
            S("select parcod as Código, pardes as Descrição, parfan as Fantasia from cli join par on parcod = "
              "cliparcod where cast(pardes as varchar(254)) like :0 order by pardes ")});
    Lookup(S("Forn"), S("Fornecedor"),
           {LookupFornecedor().porCodigo,
            S("Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ from par join forn on "
              "pardes like :0 and parcod = forparcod Order By pardes")});
    DepartamentosRestritos();
    Lookup(S("Fam"), S("Família"), LookupFamiliaRotulada());
    Lookup(S("App"), S("Aplicação"),
           {S("select appdes from app where appcod = :0"),
            S("select appcod, appdes from app where appdes like :0 order by appdes")});
    Lookup(S("Livro"), S("Livro"),
           {S("select lpdes as Descrição from lp where lpcod =:0 "),
            S("select lpcod as Código, lpdes as Descrição from lp where cast(lpdes as varchar(254)) like :0 order by "
              "lpdes")});
    Lookup(S("Marca"), S("Marca"), LookupMarcaEmLinhaOuSemEstoque());
    Combo(S("cbAgrup"), S("Agrupamento"),
          {S("Geral"), S("Departamento"), S("Seção"), S("Categoria"), S("Subcategoria"), S("Fornecedor"), S("Marca")});
    Check(S("checkEstDisp"), S("Imprimir produtos SEM ESTOQUE"), false);
    Check(S("checkSemVl"), S("Imprimir produtos SEM VALOR"), false);
    Combo(S("cbImagem"), S("Produto com imagem"), {S("Todos"), S("Sim"), S("Não")});
    Radio(S("rgCodRefPro"), S("Código/Referência do Produto"), {S("Código"), S("Referência")}, 0, 2);
}

// The book must be a non-zero whole number after trimming. " 12 " passes, while "", "abc" and "0"
// show the message and return false.
bool TFormRelCadastroProduto::Verifica()
{
    bool ok = false;
    const qint64 livro = Controle<TEdit>(S("EditLivro"))->Text().trimmed().toLongLong(&ok);
    if (ok && livro != 0)
        return true;
    Mensagem(S("Busque um livro"), 8);
    return false;
}

// The code/reference choice goes as a letter, "C" for Código and "R" for Referência, and the
// grouping goes with no offset.
void TFormRelCadastroProduto::Parametros(ParametrosRelatorio &p)
{
    p.Textos({{"P_CLI", "EditCli"}, {"P_LP", "EditLivro"}})
        .Textos({{"P_FORN", "EditForn"}}, true)
        .Departamentos(true)
        .Textos({{"P_FAM", "EditFam"}, {"P_MARCA", "EditMarca"}, {"P_APP", "EditApp"}}, true)
        .Flag(S("P_ESTDISP"), S("checkEstDisp"))
        .Indice(S("P_GRUPO"), S("cbAgrup"))
        .Indice(S("P_IMAGEM"), S("cbImagem"))
        .CodigoDoItem(S("P_CODREF"), S("rgCodRefPro"), {S("C"), S("R")})
        .Flag(S("P_VL"), S("checkSemVl"));
}
