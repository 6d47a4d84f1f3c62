/*
 * Builds the price-book print screen: code filters with lookups for book, supplier, department,
 * section, category, subcategory, family, application and brand, then option groups, a no-stock
 * check box and the print button. The section, category and subcategory lookups are narrowed by
 * the codes already chosen in the hierarchy filters above them. Each time one of them runs, it
 * reads those filters again, so a department changed later narrows the next search. Printing
 * checks that the codes can be read and that a book is given, then hands the report name and a
 * parameter string built from every control to the print manager.
 */
#include "sales/pricing/TFormRelLivroPreco.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Null until some code assigns it.
TFormRelLivroPreco *FormRelLivroPreco = nullptr;

namespace {

// The department, section and category conditions of the hierarchy
// lookups, from the integers of the filters above (never typed text).
QString condicao(const char *coluna, int codigo)
{
    // A zero code adds nothing, so an empty hierarchy filter leaves the lookup unrestricted;
    // condicao("secpdeppcod", 3) gives " and secpdeppcod = 3", appended after the query's own
    // where clause.
    return codigo ? QStringLiteral(" and %1 = %2").arg(QLatin1String(coluna)).arg(codigo) : QString();
}

} // namespace

TFormRelLivroPreco::TFormRelLivroPreco(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRelLivroPreco"));
    SetCaption(QStringLiteral("Impressão de Tabela de Preço"));
    resize(640, 560);
    PanelTitulo = new TPanel(this, QStringLiteral("IMPRESSÃO DE TABELA DE PREÇO [v25.04.29.2]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(30);

    using kv::CriaFiltroCodigo;
    using kv::ProvedorFixo;
    // The book lookup searches descriptions through a cast to varchar(254) before the like, while
    // the other fixed lookups compare their description columns directly.
    Livro = CriaFiltroCodigo(
        this, QStringLiteral("Livro"), QStringLiteral("Livro"), 40,
        ProvedorFixo(QStringLiteral("select lpdes as Descrição from lp where lpcod =:0 "),
                     QStringLiteral("select lpcod as Código, lpdes as Descrição from lp where cast(lpdes as "
                                    "varchar(254)) like :0 order by lpdes")),
        true);
    Fornecedor = CriaFiltroCodigo(
        this, QStringLiteral("Forn"), QStringLiteral("Fornecedor"), 68,
        ProvedorFixo(QStringLiteral("Select pardes from par join forn on parcod = :0 and parcod = forparcod Order By "
                                    "pardes"),
                     QStringLiteral("Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ from par "
                                    "join forn on pardes like :0 and parcod = forparcod Order By pardes")),
        false);
    Departamento = CriaFiltroCodigo(
        this, QStringLiteral("Depp"), QStringLiteral("Departamento"), 96,
        ProvedorFixo(QStringLiteral("select deppdes from depp where deppcod = :0"),
                     QStringLiteral("select deppcod as Código,deppdes as Descrição from depp where deppdes like :0 "
                                    "order by deppdes")),
        false);
    // Type 1 fetches the description of one typed code and type 2 builds the search list; any
    // other type leaves sql as it came. The department condition is read from the department
    // filter at each call.
    Secao = CriaFiltroCodigo(this, QStringLiteral("Secp"), QStringLiteral("Seção"), 124,
                             [this](QObject *, quint8 tipo, QString &sql) {
                                 const QString depp = condicao("secpdeppcod", kv::CodigoDoFiltro(Departamento));
                                 if (tipo == 1)
                                     sql = QStringLiteral("select secpdes from secp where secpcod = :0 ") + depp;
                                 else if (tipo == 2)
                                     sql = QStringLiteral("select secpcod as Código, secpdes as Descrição,        "
                                                          "deppcod as Cod_Dep,deppdes as Des_Dep from secp       join "
                                                          "depp on deppcod = secpdeppcod where (secpdes like :0) ") +
                                           depp + QStringLiteral(" order by secpdes");
                             },
                             false);
    // The category query joins up through section to department so that the department code, which
    // lives only on depp, can narrow categories as well as the section code.
    Categoria = CriaFiltroCodigo(
        this, QStringLiteral("Cat"), QStringLiteral("Categoria"), 152,
        [this](QObject *, quint8 tipo, QString &sql) {
            const QString niveis = condicao("deppcod", kv::CodigoDoFiltro(Departamento)) +
                                   condicao("secpcod", kv::CodigoDoFiltro(Secao));
            const QString juncao = QStringLiteral(" from cat join secp on secpcod = catsecpcod join depp on deppcod = "
                                                  "secpdeppcod ");
            if (tipo == 1)
                sql = QStringLiteral("select catdes") + juncao + QStringLiteral("where catcod = :0 ") + niveis;
            else if (tipo == 2)
                sql = QStringLiteral("select catcod as Código, catdes as Descrição, secpdes as Seção, deppdes as "
                                     "Departamento") +
                      juncao + QStringLiteral("where (catdes like :0) ") + niveis + QStringLiteral(" order by catdes");
        },
        false);
    // Narrowed by all three levels above it. With department 2 chosen and section and category
    // empty, only " and deppcod = 2" is appended.
    Subcategoria = CriaFiltroCodigo(
        this, QStringLiteral("SCat"), QStringLiteral("Subcategoria"), 180,
        [this](QObject *, quint8 tipo, QString &sql) {
            const QString niveis = condicao("deppcod", kv::CodigoDoFiltro(Departamento)) +
                                   condicao("secpcod", kv::CodigoDoFiltro(Secao)) +
                                   condicao("catcod", kv::CodigoDoFiltro(Categoria));
            const QString juncao = QStringLiteral(" from scat join cat on catcod = scatcatcod join secp on secpcod = "
                                                  "catsecpcod join depp on deppcod = secpdeppcod ");
            if (tipo == 1)
                sql = QStringLiteral("select scatdes") + juncao + QStringLiteral("where scatcod=:0 ") + niveis;
            else if (tipo == 2)
                sql = QStringLiteral("select scatcod as Código, scatdes as Descrição, catdes as Categoria, secpdes "
                                     "as Seção, deppdes as Departamento") +
                      juncao + QStringLiteral("where scatdes like :0 ") + niveis + QStringLiteral(" order by scatdes");
        },
        false);
    Familia = CriaFiltroCodigo(this, QStringLiteral("Fam"), QStringLiteral("Família"), 208,
                               ProvedorFixo(QStringLiteral("select famdes from fam where famcod=:0;"),
                                            QStringLiteral("select famcod as Código,famdes as Descrição from fam where "
                                                           "famdes like :0 order by famdes;")),
                               false);
    Aplicacao = CriaFiltroCodigo(
        this, QStringLiteral("App"), QStringLiteral("Aplicação"), 236,
        ProvedorFixo(QStringLiteral("select appdes from app where appcod = :0"),
                     QStringLiteral("select appcod, appdes from app where appdes like :0 order by appdes")),
        false);
    Marca = CriaFiltroCodigo(
        this, QStringLiteral("Marca"), QStringLiteral("Marca"), 264,
        ProvedorFixo(QStringLiteral("select marcasdes from marcas where marcascod=:0"),
                     QStringLiteral("select marcascod,marcasdes from marcas where marcasdes like :0  order by "
                                    "marcasdes;")),
        false);

    // The chosen index (0 all, 1 only with promotion, 2 only without) reaches the report as
    // P_PROPROM.
    RGPromocao = kv::CriaOpcoes(this, "RGPromocao", QStringLiteral("Produto em Promoção"),
                        {QStringLiteral("Todos"), QStringLiteral("Somente com Promoção"),
                         QStringLiteral("Somente sem Promoção")},
                        8, 296, 300, 80);
    CheckSemEstoque = new TCheckBox(this);
    CheckSemEstoque->SetName(QStringLiteral("CheckSemEstoque"));
    CheckSemEstoque->SetCaption(QStringLiteral("Imprimir produtos SEM ESTOQUE"));
    CheckSemEstoque->SetBounds(320, 296, 300, 20);
    RGCodRef = kv::CriaOpcoes(this, "RGCodRef", QStringLiteral("Código/Referência do Produto"),
                      {QStringLiteral("Código"), QStringLiteral("Referência")}, 320, 320, 300, 56);
    // The index of the chosen grouping goes out as P_GRUPO; "Seção" is index 2 and "Marca" is
    // index 6.
    RGAgrupamento = kv::CriaOpcoes(this, "RGAgrupamento", QStringLiteral("Agrupamento"),
                           {QStringLiteral("Geral"), QStringLiteral("Departamento"), QStringLiteral("Seção"),
                            QStringLiteral("Categoria"), QStringLiteral("Subcategoria"), QStringLiteral("Fornecedor"),
                            QStringLiteral("Marca")},
                           8, 384, 612, 80);
    // Lays the seven grouping options out in four columns.
    RGAgrupamento->SetColumns(4);
    bbImprimir = new TBitBtn(this);
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetCaption(QStringLiteral("&Imprimir"));
    bbImprimir->SetBounds(8, 476, 120, 30);
    // The only path to printing on this screen.
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
}

TFormRelLivroPreco::~TFormRelLivroPreco() = default;

// Fills the book code and its description directly, so the description shown is whatever the
// caller passes and is not looked up again here.
void TFormRelLivroPreco::DefineLivros(const QString &codigo, const QString &descricao)
{
    Livro.codigo->SetText(codigo);
    Livro.descricao->SetText(descricao);
}

// Builds one space-separated string of KEY=value pairs in a fixed order. The book filter
// contributes its code text as CodigosDoFiltro returns it, because several books are allowed;
// every other filter contributes the single number from CodigoDoFiltro. The check box becomes S or
// N, and each option group becomes its item index. For example, with the check box ticked and
// grouping "Fornecedor", the string contains P_ESTDISP=S P_GRUPO=5.
QString TFormRelLivroPreco::ParametrosImpressao() const
{
    auto codigo = [](const kv::FiltroCodigo &f) { return QString::number(kv::CodigoDoFiltro(f)); };
    return QStringLiteral("P_LP=") + kv::CodigosDoFiltro(Livro) + QStringLiteral(" P_FORN=") + codigo(Fornecedor) +
           QStringLiteral(" P_DEPP=") + codigo(Departamento) + QStringLiteral(" P_SECP=") + codigo(Secao) +
           QStringLiteral(" P_CAT=") + codigo(Categoria) + QStringLiteral(" P_SCAT=") + codigo(Subcategoria) +
           QStringLiteral(" P_FAM=") + codigo(Familia) + QStringLiteral(" P_MARCA=") + codigo(Marca) +
           QStringLiteral(" P_APP=") + codigo(Aplicacao) + QStringLiteral(" P_ESTDISP=") +
           (CheckSemEstoque->Checked() ? QStringLiteral("S") : QStringLiteral("N")) + QStringLiteral(" P_GRUPO=") +
           QString::number(RGAgrupamento->ItemIndex()) + QStringLiteral(" P_CODREF=") +
           QString::number(RGCodRef->ItemIndex()) + QStringLiteral(" P_PROPROM=") +
           QString::number(RGPromocao->ItemIndex());
}

void TFormRelLivroPreco::bbImprimirClick(TObject *)
{
    // A code typed that is no number is refused here, its field focused,
    // before anything is handed to the print. The books may be several; every
    // other filter is one code, so a list there is refused too.
    if (!kv::FiltrosLegiveis({&Livro}) ||
        !kv::FiltrosLegiveis(
            {&Fornecedor, &Departamento, &Secao, &Categoria, &Subcategoria, &Familia, &Marca, &Aplicacao}, true))
        return;
    // This runs after the readability checks, so an unreadable book code has already been refused
    // there; an empty book list is refused here with the focus put back on the book code.
    if (kv::CodigosDoFiltro(Livro).isEmpty()) {
        Mensagem(QStringLiteral("Selecione um livro"), 8);
        Livro.codigo->SetFocus();
        return;
    }
    // The report is named LIVRO_PRECO and receives every filter. A filter left empty is still
    // sent, with whatever value CodigoDoFiltro gives for it.
    GerenciadorImpressao(QStringLiteral("LIVRO_PRECO"), ParametrosImpressao());
}
