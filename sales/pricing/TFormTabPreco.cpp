/*
 * Builds the filter panel of the price-table report on the Jasper base form and, on print, turns
 * the filters into URL parameters for the report "wc_tabpreco_paisagem". The constructor places
 * five code filters, the book filter, and the channel, contributor, stock and grouping choices
 * inside GroupFiltros. tbImprimirClick refuses to run without a book and lets the base handler run
 * first. It then appends one parameter per filter to Parametros and starts the report in the
 * format chosen in RGFormato.
 */
#include "sales/pricing/TFormTabPreco.h"

#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/ValidacaoCodigo.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormTabPreco *FormTabPreco = nullptr;

TFormTabPreco::TFormTabPreco(QWidget *parent) : TFormBaseJasper(parent)
{
    SetName(QStringLiteral("FormTabPreco"));
    Panel5->SetCaption(QStringLiteral("TABELA DE PREÇOS"));
    resize(640, 520);

    using kv::CriaFiltroCodigo;
    using kv::ProvedorFixo;
    QWidget *g = GroupFiltros;
    // The code filters are stacked 28 pixels apart, from y 20 down to 160, and only the book
    // filter is created with the last flag false.
    EditForn = CriaFiltroCodigo(
        g, QStringLiteral("Forn"), QStringLiteral("Fornecedor"), 20,
        kv::ProvedorFornecedor(),
        true);
    EditDeppCod = CriaFiltroCodigo(
        g, QStringLiteral("DeppCod"), QStringLiteral("Departamento"), 48,
        ProvedorFixo(QStringLiteral("Select deppdes from depp where deppcod = :0"),
                     QStringLiteral("Select deppcod,deppdes as Descrição from depp where deppdes like :0 Order By "
                                    "deppdes")),
        true);
    EditSecpCod = CriaFiltroCodigo(
        g, QStringLiteral("SecpCod"), QStringLiteral("Seção"), 76,
        ProvedorFixo(QStringLiteral("select secpdes from secp where secpcod = :0"),
                     QStringLiteral("select secpcod, secpdes as descricao,deppdes as Departamento from secp join depp "
                                    "on deppcod = secpdeppcod where (secpdes like :0) order by secpdes")),
        true);
    EditCatCod = CriaFiltroCodigo(
        g, QStringLiteral("CatCod"), QStringLiteral("Categoria"), 104,
        ProvedorFixo(QStringLiteral("select catdes from cat where catcod = :0"),
                     QStringLiteral("select catcod, catdes ,secpdes as secao from cat join secp on catsecpcod = "
                                    "secpcod where (catdes like :0) order by catdes")),
        true);
    EditSCatCod = CriaFiltroCodigo(
        g, QStringLiteral("SCatCod"), QStringLiteral("Sub-Categoria"), 132,
        ProvedorFixo(QStringLiteral("select scatdes from scat where scatcod=:0"),
                     QStringLiteral("select scatcod,scatdes,catdes as Categoria from scat join cat on catcod = "
                                    "scatcatcod where scatdes like :0 order by scatdes")),
        true);
    EditLP = CriaFiltroCodigo(g, QStringLiteral("LP"), QStringLiteral("Livro"), 160,
                              kv::ProvedorLivro(),
                              false);

    // The defaults are the Telemarketing channel, Contribuinte ticked, products without stock left
    // out, and no grouping.
    RgCanal = new TRadioGroup(g, QStringLiteral("Canal de Atendimento"));
    RgCanal->SetName(QStringLiteral("RgCanal"));
    RgCanal->SetItems({QStringLiteral("Telemarketing"), QStringLiteral("Balcão"),
                       QStringLiteral("Força de Vendas (Palm)")});
    RgCanal->SetItemIndex(0);
    RgCanal->SetBounds(8, 192, 300, 80);
    CheckContribuinte = new TCheckBox(g);
    CheckContribuinte->SetName(QStringLiteral("CheckContribuinte"));
    CheckContribuinte->SetCaption(QStringLiteral("Contribuinte"));
    CheckContribuinte->SetChecked(true);
    CheckContribuinte->SetBounds(320, 192, 200, 20);
    CheckSemEstoque = new TCheckBox(g);
    CheckSemEstoque->SetName(QStringLiteral("CheckSemEstoque"));
    CheckSemEstoque->SetCaption(QStringLiteral("Listar produtos sem estoque"));
    CheckSemEstoque->SetBounds(320, 216, 250, 20);
    cbAgrupamento = new TComboBox(g);
    cbAgrupamento->SetName(QStringLiteral("cbAgrupamento"));
    cbAgrupamento->SetItems({QStringLiteral("Sem Agrupamento"), QStringLiteral("Fornecedor"),
                             QStringLiteral("Departamento")});
    cbAgrupamento->SetItemIndex(0);
    cbAgrupamento->SetBounds(320, 244, 200, 22);

    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
}

TFormTabPreco::~TFormTabPreco() = default;

void TFormTabPreco::tbImprimirClick(TObject *Sender)
{
    // A field holding only spaces counts as no book; the message appears, and neither the base
    // handler nor the report runs.
    if (EditLP.codigo->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Selecione o livro de preço"), 4);
        return;
    }
    // The base handler runs first, and every parameter below is appended to Parametros after it.
    TFormBaseJasper::tbImprimirClick(Sender);
    // Channels map by position: Telemarketing to "TL", Balcão to "BL" and Força de Vendas to "AV".
    // An index outside 0 to 2, such as -1 with nothing chosen, sends an empty value.
    static const char *const canais[] = {"TL", "BL", "AV"};
    const int canal = RgCanal->ItemIndex();
    Parametros += ParametroURL(QStringLiteral("P_FORNCOD"), kv::CodigosDoFiltro(EditForn));
    Parametros += ParametroURL(QStringLiteral("P_DEPPCOD"), kv::CodigosDoFiltro(EditDeppCod));
    Parametros += ParametroURL(QStringLiteral("P_SECPCOD"), kv::CodigosDoFiltro(EditSecpCod));
    Parametros += ParametroURL(QStringLiteral("P_CATCOD"), kv::CodigosDoFiltro(EditCatCod));
    Parametros += ParametroURL(QStringLiteral("P_SCATCOD"), kv::CodigosDoFiltro(EditSCatCod));
    Parametros += ParametroURL(QStringLiteral("P_EMPCOD"), QString::number(CodigoEmpresa));
    // The grouping is sent one-based: "Sem Agrupamento" is 1, "Fornecedor" 2 and "Departamento" 3.
    Parametros += ParametroURL(QStringLiteral("P_GRUPO"), QString::number(cbAgrupamento->ItemIndex() + 1));
    Parametros += ParametroURL(QStringLiteral("P_LP_COD"), kv::CodigosDoFiltro(EditLP));
    // "S" is sent only when Contribuinte is unticked; a ticked box sends an empty value.
    Parametros +=
        ParametroURL(QStringLiteral("P_NCONTR"), CheckContribuinte->Checked() ? QString() : QStringLiteral("S"));
    Parametros += ParametroURL(QStringLiteral("P_CANAL"),
                               canal >= 0 && canal < 3 ? QString::fromLatin1(canais[canal]) : QString());
    // When the box is unticked, the parameter carries an SQL condition that keeps products whose
    // estqtde minus the four other quantity columns is above zero. When it is ticked, the value is
    // empty.
    Parametros += ParametroURL(
        QStringLiteral("P_PROD_SEM_ESTOQUE"),
        CheckSemEstoque->Checked()
            ? QString()
            : QStringLiteral(" and ((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)>0) "));
    // Format index 0 to 3 maps to HTML, PDF, XLS and TXT; any other index sends an empty format.
    static const char *const formatos[] = {"HTML", "PDF", "XLS", "TXT"};
    const int formato = RGFormato->ItemIndex();
    ExecutaRelatorioJasper(QStringLiteral("wc_tabpreco_paisagem"), Parametros,
                           formato >= 0 && formato < 4 ? QString::fromLatin1(formatos[formato]) : QString(),
                           QString());
}
