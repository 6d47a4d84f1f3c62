/*
 * Builds the shared stock-count filter fields in a group box, placing each one from the
 * ColunasFiltro and LinhasFiltro tables. It keeps pointers to the controls the screens read, and
 * it owns the object that chains the four classification levels. Le copies the fields' trimmed
 * texts, the check box and the chosen option into FiltrosContagem. BuscaPorTitulo gives a grid a
 * title-click search.
 */
#include "stock/CamposFiltroContagem.h"

#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"

namespace kv {

namespace {

// The column and row are indices into ColunasFiltro and LinhasFiltro. The lookup's SQL is built
// from the table, key and description column names, and only the code edit is returned.
TEdit *codigoDeCadastro(QWidget *grupo, const char *nome, const char *rotulo, int coluna, int linha,
                        const char *tabela, const char *chave, const char *descricao)
{
    return CodigoComLookup(grupo, nome, rotulo, ColunasFiltro[coluna], LinhasFiltro[linha],
                           TCriadorSQL(QLatin1String(tabela), QLatin1String(chave), QLatin1String(descricao)).Provedor())
        .codigo;
}

} // namespace

CamposFiltroContagem::CamposFiltroContagem(QWidget *grupo)
{
    const CodigoBusca forn = CodigoComLookup(
        grupo, "EditFpeCod", "Fornecedor", ColunasFiltro[0], LinhasFiltro[0], [](QObject *, quint8 tipo, QString &sql) {
            // Type 1 reads the description of the exact code; every other type searches by
            // description and lists the code, description and CNPJ. Both join forn, so only
            // parties that are suppliers are found.
            sql = tipo == 1 ? QStringLiteral("Select pardes from par join forn on parcod = :0 and parcod = forparcod "
                                             "Order By pardes")
                            : QStringLiteral("Select parcod,pardes as Descrição,parcnpjcpf as CNPJ from par join forn "
                                             "on pardes like :0 and parcod = forparcod Order By pardes");
        });
    EditFpeCod = forn.codigo;
    EditFpeDes = forn.descricao;
    bbFpe = forn.botao;
    bbFpe->SetName(QStringLiteral("bbFpe"));
    EditMarcasCod = codigoDeCadastro(grupo, "EditMarcasCod", "Marca", 1, 0, "marcas", "marcascod", "marcasdes");
    EditFam = codigoDeCadastro(grupo, "EditFam", "Família", 2, 0, "fam", "famcod", "famdes");
    // The subcategory goes in row 2, column 0, so the screens' own fields can use columns 1 and 2
    // of that row.
    const CodigoBusca dep = CodigoComBusca(grupo, "EditDep", "Departamento", ColunasFiltro[0], LinhasFiltro[1]);
    const CodigoBusca sec = CodigoComBusca(grupo, "EditSec", "Seção", ColunasFiltro[1], LinhasFiltro[1]);
    const CodigoBusca cat = CodigoComBusca(grupo, "EditCat", "Categoria", ColunasFiltro[2], LinhasFiltro[1]);
    const CodigoBusca scat = CodigoComBusca(grupo, "EditSubCat", "SubCategoria", ColunasFiltro[0], LinhasFiltro[2]);
    EditDep = dep.codigo;
    EditSec = sec.codigo;
    EditCat = cat.codigo;
    EditSubCat = scat.codigo;
    // Created only after all four levels exist, since it takes each level's code, description and
    // button; the unique_ptr ties its lifetime to these fields.
    Departamentos = std::make_unique<TCriadorLookUpDepartamentalizacao>(
        dep.codigo, dep.descricao, dep.botao, sec.codigo, sec.descricao, sec.botao, cat.codigo, cat.descricao,
        cat.botao, scat.codigo, scat.descricao, scat.botao);
    CheckDispVen = CaixaEm(grupo, "CheckDispVen", "Somente os disponíveis para venda.", ColunasFiltro[0], 158, 320);
    rgSitEstoque = EscolhaEm(grupo, "rgSitEstoque", "Condição do estoque",
                             {QStringLiteral("Todos"), QStringLiteral("Estoque Positivo"),
                              QStringLiteral("Estoque Zero/Negativo")},
                             0, ColunasFiltro[1], 150, 600, 3);
}

CamposFiltroContagem::~CamposFiltroContagem() = default;

void CamposFiltroContagem::Le(FiltrosContagem &f) const
{
    // Blank fields give empty strings; the description edits are not read.
    f.fornecedor = EditFpeCod->Text().trimmed();
    f.departamento = EditDep->Text().trimmed();
    f.secao = EditSec->Text().trimmed();
    f.categoria = EditCat->Text().trimmed();
    f.subcategoria = EditSubCat->Text().trimmed();
    f.marca = EditMarcasCod->Text().trimmed();
    f.familia = EditFam->Text().trimmed();
    f.dispVenda = CheckDispVen->Checked();
    f.sitEstoque = rgSitEstoque->ItemIndex();
}

void BuscaPorTitulo(TDBGrid *grade, const QString &titulo, const QString &naoEncontrado)
{
    // Title and message are captured by value because the handler runs after this call returns;
    // clicks on columns with no field do nothing.
    grade->OnTitleClick = [titulo, naoEncontrado](TColumn *coluna) {
        if (coluna->Field())
            LocalizaNaColuna(coluna, titulo, QStringLiteral("Informe (o/a) ") + coluna->Title()->Caption() + u'.',
                             naoEncontrado);
    };
}

} // namespace kv
