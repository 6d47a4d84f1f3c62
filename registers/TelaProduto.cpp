/*
 * Builds the controls that the product registers share and wires their events. botao, acao and
 * abre are small helpers: fixed-size buttons, an error wrapper for button actions, and speed
 * buttons that open another routine. LigaCodigoLivre attaches the free-code lookup to the product
 * code. CriaClassificacaoProduto lays out code, search and description rows over the product and
 * company-row sources, and CriaConsultaProduto builds the query tabs, grids and filters and hooks
 * each button to the routines that open, print or export the relation and the batch extract.
 */
#include "registers/TelaProduto.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/TCriadorLookup.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ConsultaProduto.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "registers/SqlProduto.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"
#include "registers/TFrameFormProConsultaExtratoMovimentacao.h"
#include "shell/AbrirRotina.h"

#include <QObject>

namespace {

TBitBtn *botao(QWidget *pai, const char *nome, const QString &legenda, int x, int y)
{
    auto *b = new TBitBtn(pai, legenda);
    b->SetName(QString::fromLatin1(nome));
    // Every button is 100 by 26. Callers place them 104 apart (x 4, 108, 212), so neighbours keep
    // a 4-pixel gap.
    b->SetBounds(x, y, 100, 26);
    return b;
}

// A button's action: the silent abort stays silent, any other error is
// shown as a warning.
void acao(const std::function<void()> &corpo)
{
    // Only EAbort and kv::BaseException are caught; any other exception leaves the handler and
    // reaches whoever invoked the click.
    try {
        corpo();
    } catch (const EAbort &) {
        // Whoever aborted has told the user.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void abre(TSpeedButton *b, const char *rotina)
{
    // Only the pointer is captured, so rotina must outlive the button; every call in this document
    // passes a string literal.
    b->OnClick = [rotina](TObject *) { AbrirRotina(QString::fromLatin1(rotina)); };
}

} // namespace

namespace kv {

void LigaCodigoLivre(TDBEdit *DBEditProcod, TBitBtn *bbProcod, const TDataSet *produto)
{
    // Allocated with new and reached only through the exit handler's capture. The handler also
    // captures the edit and the dataset pointer, so all three must live as long as the edit.
    auto *livres = new TCriadorLookup(DBEditProcod, {}, bbProcod, ProvedorCodigoLivre());
    DBEditProcod->OnExit = [DBEditProcod, livres, produto](TObject *s) {
        // SaiCampo runs on every exit, whatever the checks below decide.
        SaiCampo(s);
        if (!EmEdicao(produto))
            return;
        // toLongLong yields 0 both for "0" and for text that is not a number. So "00" and "abc"
        // return here, while "15" goes on to the lookup when the code changed.
        const QString digitado = DBEditProcod->Text().trimmed();
        if (digitado.isEmpty() || digitado.toLongLong() == 0 || !livres->CodigoAlterado())
            return;
        livres->ExecutarLookup(s);
    };
}

void CriaClassificacaoProduto(QWidget *pagina, TDataSource *pro, TDataSource *est, int largura,
                              const ClassificacaoProduto &c)
{
    // Builds one row: the labelled code edit at x 8, 60 wide; its search button at 70; and the
    // description at 96. The button and description sit 16 below the row's y so they line up under
    // the label. The code edit is returned, and the button and description are stored through the
    // reference parameters.
    auto codigoDes = [&](TDataSource *fonte, const char *nomeCod, const char *coluna, TEdit *&des,
                         const char *nomeDes, TBitBtn *&b, const char *nomeBotao, const QString &legenda, int y) {
        TDBEdit *e = EditRotulado(pagina, fonte, nomeCod, coluna, legenda, 8, y, 60);
        b = BotaoBusca(pagina, nomeBotao, 70, y + 16);
        des = EditSimples(pagina, nomeDes, 96, y + 16, largura, true);
        return e;
    };
    // Places the plus buttons just right of the descriptions: with largura 300, a description
    // spans 96 to 396 and mais is 400, leaving a 4-pixel gap.
    const int mais = 100 + largura;
    // Rows are 40 apart (y 4, 44, 84, 124, 164, 204, 244, 284). Each plus button uses its row's y
    // plus 16, so sbDepp at 20 matches the row at 4.
    c.DBEditDeppCod = codigoDes(pro, "DBEditDeppCod", "prodeppcod", c.EditDepPDes, "EditDepPDes", c.bbDepp, "bbDepp",
                                QStringLiteral("Departamento"), 4);
    c.DBEditSecpCod = codigoDes(pro, "DBEditSecpCod", "prosecpcod", c.EditSecPDes, "EditSecPDes", c.bbSecp, "bbSecp",
                                QStringLiteral("Seção"), 44);
    c.DBEditCatCod = codigoDes(pro, "DBEditCatCod", "procatcod", c.EditCatDes, "EditCatDes", c.bbCat, "bbCat",
                               QStringLiteral("Categoria"), 84);
    c.DBEditScatCod = codigoDes(pro, "DBEditScatCod", "proscatcod", c.EditSCatDes, "EditSCatDes", c.bbSCat, "bbSCat",
                                QStringLiteral("Subcategoria"), 124);
    c.sbDepp = BotaoMais(pagina, "sbDepp", mais, 20);
    c.sbSecp = BotaoMais(pagina, "sbSecp", mais, 60);
    c.sbCat = BotaoMais(pagina, "sbCat", mais, 100);
    c.sbSCat = BotaoMais(pagina, "sbSCat", mais, 140);
    c.DBEditMarca = codigoDes(pro, "DBEditMarca", "promarcascod", c.EditMarcaDes, "EditMarcaDes", c.bbMarca,
                              "bbMarca", QStringLiteral("Marca"), 164);
    c.SBMarca = BotaoMais(pagina, "SBMarca", mais, 180);
    c.DBEditFamilia = codigoDes(pro, "DBEditFamilia", "profamcod", c.EditFamDes, "EditFamDes", c.bbFam, "bbFam",
                                QStringLiteral("Família"), 204);
    c.sbFam = BotaoMais(pagina, "sbFam", mais, 220);
    // Application and commission category are bound to the company-row source est rather than pro,
    // and they get no plus button.
    c.DBEditAppCod = codigoDes(est, "DBEditAppCod", "estappcod", c.EditAppDes, "EditAppDes", c.bbApp, "bbApp",
                               QStringLiteral("Aplicação"), 244);
    c.DBEditCECod = codigoDes(est, "DBEditCECod", "estcecod", c.EditCEDes, "EditCEDes", c.bbCE, "bbCE",
                              QStringLiteral("Categoria de Comissão"), 284);
    abre(c.SBMarca, "formmarca");
    abre(c.sbFam, "formfam");
    abre(c.sbSCat, "formscat");
    abre(c.sbDepp, "formdepp");
    abre(c.sbSecp, "formsecp");
    abre(c.sbCat, "formcat");
}

void CriaConsultaProduto(TTabSheet *pagina, TDataSource *relacao, TDataSource *extratoLote, QObject *dono,
                         std::function<int()> produto, const ConsultaProdutoTela &c)
{
    // PageControl3 fills the page. PageControl4 starts at y 36 on the relation tab, leaving the
    // top strip for the buttons placed at y 4 with height 26.
    c.PageControl3 = new TPageControl(pagina);
    c.PageControl3->SetBounds(0, 0, 884, 450);
    c.TabRelacao = new TTabSheet(c.PageControl3, QStringLiteral("Relação"));
    c.TabExtrato = new TTabSheet(c.PageControl3, QStringLiteral("Extrato movimentação"));
    c.TabExtratoLote = new TTabSheet(c.PageControl3, QStringLiteral("Extrato movimentação de lote"));
    c.PageControl4 = new TPageControl(c.TabRelacao);
    c.PageControl4->SetBounds(0, 36, 876, 390);
    c.TabFiltros = new TTabSheet(c.PageControl4, QStringLiteral("Filtros"));
    c.TabResultados = new TTabSheet(c.PageControl4, QStringLiteral("Resultados"));
    // filtro captures p by reference, so p must point at TabFiltros while the filter rows are
    // built; it is moved to TabExtratoLote only after them.
    QWidget *p = c.TabFiltros;
    // Each filter row has a caption at y, a 60-wide code at y+16, a search button at x+62 and a
    // 250-wide description at x+88. The second column at x 440 clears the first, whose
    // descriptions end at 8+88+250 = 346.
    auto filtro = [&](TEdit *&cod, const char *nomeCod, TEdit *&des, const char *nomeDes, TBitBtn *&b,
                      const char *nomeBotao, const QString &legenda, int x, int y) {
        Rotulo(p, legenda, x, y);
        cod = EditSimples(p, nomeCod, x, y + 16, 60);
        b = BotaoBusca(p, nomeBotao, x + 62, y + 16);
        des = EditSimples(p, nomeDes, x + 88, y + 16, 250, true);
    };
    filtro(c.EditRelDepCod, "EditRelDepCod", c.EditRelDepDes, "EditRelDepDes", c.bbRelDepP, "bbRelDepP",
           QStringLiteral("Departamento"), 8, 4);
    filtro(c.EditRelSecpCod, "EditRelSecpCod", c.EditRelSecpDes, "EditRelSecpDes", c.bbRelSec, "bbRelSec",
           QStringLiteral("Seção"), 8, 44);
    filtro(c.EditRelCatCod, "EditRelCatCod", c.EditRelCatDes, "EditRelCatDes", c.bbRelCat, "bbRelCat",
           QStringLiteral("Categoria"), 8, 84);
    filtro(c.EditRelScatCod, "EditRelScatCod", c.EditRelScatDes, "EditRelScatDes", c.bbRelSCat, "bbRelSCat",
           QStringLiteral("Subcategoria"), 8, 124);
    filtro(c.EditRelCeCod, "EditRelCeCod", c.EditRelCeDes, "EditRelCeDes", c.bbRelCe, "bbRelCe",
           QStringLiteral("Cat. Comissão"), 440, 4);
    filtro(c.EditRelAppCod, "EditRelAppCod", c.EditRelAppDes, "EditRelAppDes", c.bbRelApp, "bbRelApp",
           QStringLiteral("Aplicação"), 440, 44);
    filtro(c.EditRelFamCod, "EditRelFamCod", c.EditRelFamDes, "EditRelFamDes", c.bbRelFam, "bbRelFam",
           QStringLiteral("Família"), 440, 84);
    filtro(c.EditForCod, "EditForCod", c.EditForDes, "EditForDes", c.bbForn, "bbForn", QStringLiteral("Principal"),
           440, 124);
    c.cbTipoForn = ComboLista(
        p, "cbTipoForn", {QStringLiteral("Todos"), QStringLiteral("Principal"), QStringLiteral("Alternativo")}, 440,
        170, 140);
    RotuloEm(p, "Disponível p/ Força de Vendas", 8, 170);
    c.cbDispVenda = ComboLista(
        p, "cbDispVenda", {QStringLiteral("Indiferente"), QStringLiteral("Sim"), QStringLiteral("Não")}, 8, 186, 140);
    c.bbSelVend = botao(c.TabRelacao, "bbSelVend", QStringLiteral("&Selecionar"), 4, 4);
    c.BitBtn2 = botao(c.TabRelacao, "BitBtn2", QStringLiteral("Imprimir"), 108, 4);
    c.BitBtn1 = botao(c.TabRelacao, "BitBtn1", QStringLiteral("&Exportar"), 212, 4);
    c.Panel20 = new TPanel(c.TabRelacao);
    c.Panel20->SetName(QStringLiteral("Panel20"));
    c.Panel20->SetBounds(320, 4, 200, 26);
    c.GridAbaPro = new TDBGrid(c.TabResultados);
    c.GridAbaPro->SetName(QStringLiteral("GridAbaPro"));
    c.GridAbaPro->SetReadOnly(true);
    c.GridAbaPro->SetBounds(0, 0, 868, 360);
    c.GridAbaPro->SetDataSource(relacao);
    // Each pair is a field of the relation query and its column caption. Captions are decoded as
    // UTF-8 because several carry accents; field names are plain ASCII.
    const std::pair<const char *, const char *> titulos[] = {
        {"procod", "Cod.Prod"},        {"proref", "Referência"},    {"prodes", "Descrição"},
        {"uvedes", "Embalagem"},       {"uveun", "UND"},            {"proembmaster", "Emb.Master"},
        {"aliqicms", "Aliq.ICMS"},     {"st", "ST"},                {"deppcod", "Cod.Dep."},
        {"deppdes", "Departamento"},   {"secpcod", "Cod.Sec."},     {"secpdes", "Seção"},
        {"catcod", "Cod.Categ."},      {"catdes", "Categoria"},     {"scatcod", "Cód.Sub."},
        {"scatdes", "Subcategoria"},   {"proncm", "NCM"},           {"fpeforparcod", "Cod.Forn."},
        {"fornecedor", "Fornecedor"}};
    for (const auto &[coluna, titulo] : titulos)
        c.GridAbaPro->AddColumn(QString::fromLatin1(coluna))->Title()->SetCaption(QString::fromUtf8(titulo));

    c.FrameFormProConsultaExtratoMovimentacao1 = new TFrameFormProConsultaExtratoMovimentacao(c.TabExtrato);

    p = c.TabExtratoLote;
    // data captures p by value, so its pickers stay on TabExtratoLote. Both are at y 8 and 110
    // wide, and the end picker starts at 122, 4 pixels after the first.
    auto data = [p](const char *nome, int x) {
        auto *d = new TDateTimePicker(p);
        d->SetName(QString::fromLatin1(nome));
        d->SetBounds(x, 8, 110, 22);
        return d;
    };
    c.DTPExtLoteIni = data("DTPExtLoteIni", 8);
    c.DTPExtLoteFim = data("DTPExtLoteFim", 122);
    c.bbSelExtLote = botao(p, "bbSelExtLote", QStringLiteral("&Selecionar"), 240, 6);
    c.bbImprExtLote = botao(p, "bbImprExtLote", QStringLiteral("&Imprimir"), 344, 6);
    c.DBGrid1 = new TDBGrid(p);
    c.DBGrid1->SetName(QStringLiteral("DBGrid1"));
    c.DBGrid1->SetReadOnly(true);
    c.DBGrid1->SetBounds(8, 40, 860, 380);
    c.DBGrid1->SetDataSource(extratoLote);
    const std::pair<const char *, const char *> colunasLote[] = {
        {"nfdtemi", "Dt.Emissão"}, {"nfnum", "Nota Fiscal"},        {"opnf", "Natureza"},
        {"clicod", "Cód.Cli"},     {"clides", "Cliente/Fornecedor"}, {"mundes", "Município"},
        {"lote", "Lote"},          {"qtentr", "Entrada"},           {"qtsaida", "Saída"}};
    for (const auto &[coluna, titulo] : colunasLote)
        c.DBGrid1->AddColumn(QString::fromLatin1(coluna))->Title()->SetCaption(QString::fromUtf8(titulo));

    // The filters' lookups.
    new TCriadorLookup(c.EditForCod, {c.EditForDes}, c.bbForn, ProvedorFornecedorProduto());
    new TCriadorLookup(c.EditRelCeCod, {c.EditRelCeDes}, c.bbRelCe, ProvedorCategoriaComissao());
    new TCriadorLookup(c.EditRelAppCod, {c.EditRelAppDes}, c.bbRelApp, ProvedorAplicacao());
    new TCriadorLookup(c.EditRelFamCod, {c.EditRelFamDes}, c.bbRelFam, ProvedorFamilia());
    auto *cadeia = new TCriadorLookUpDepartamentalizacao(
        c.EditRelDepCod, c.EditRelDepDes, c.bbRelDepP, c.EditRelSecpCod, c.EditRelSecpDes, c.bbRelSec, c.EditRelCatCod,
        c.EditRelCatDes, c.bbRelCat, c.EditRelScatCod, c.EditRelScatDes, c.bbRelSCat);
    // The chained classification lookup is deleted when dono emits destroyed.
    QObject::connect(dono, &QObject::destroyed, [cadeia] { delete cadeia; });
    // The relation opens on the filters tab; the results tab comes to the front only after a
    // search succeeds.
    c.PageControl4->SetActivePage(c.TabFiltros);

    // Both sources must hold a TQuery, because static_cast does not check the type. The handlers
    // keep references to these queries, so the queries must outlive the buttons.
    auto &consulta = *static_cast<TQuery *>(relacao->DataSet());
    auto &extrato = *static_cast<TQuery *>(extratoLote->DataSet());
    const FiltrosRelacaoProduto filtros{c.EditRelCeCod,   c.EditRelFamCod, c.EditRelAppCod, c.EditRelScatCod,
                                        c.EditRelCatCod,  c.EditRelSecpCod, c.EditRelDepCod, c.EditForCod,
                                        c.cbDispVenda,    c.cbTipoForn};
    // The controls are copied into locals so the handlers capture plain pointers; capturing c
    // would keep a reference to a struct that is gone once this function returns.
    TPanel *contador = c.Panel20;
    TPageControl *paginas = c.PageControl4;
    TTabSheet *resultados = c.TabResultados;
    TDateTimePicker *inicio = c.DTPExtLoteIni, *fim = c.DTPExtLoteFim;
    // If AbreRelacaoProduto throws, the tab does not change and acao shows the message.
    c.bbSelVend->OnClick = [&consulta, filtros, contador, paginas, resultados](TObject *) {
        acao([&] {
            AbreRelacaoProduto(consulta, filtros, contador);
            paginas->SetActivePage(resultados);
        });
    };
    c.BitBtn2->OnClick = [&consulta](TObject *) { acao([&] { ImprimeRelacaoProduto(consulta); }); };
    c.BitBtn1->OnClick = [&consulta](TObject *) { acao([&] { ExportaRelacaoProduto(consulta); }); };
    // The dates and produto() are read at click time, so the extract follows whatever product is
    // on screen when the button is pressed.
    c.bbSelExtLote->OnClick = [&extrato, inicio, fim, produto](TObject *) {
        acao([&] { AbreExtratoLoteProduto(extrato, inicio->Date(), fim->Date(), produto()); });
    };
    // Printing reads the same dates and product itself and does not use the extract query, so it
    // does not depend on bbSelExtLote having run first.
    c.bbImprExtLote->OnClick = [inicio, fim, produto](TObject *) {
        acao([&] { ImprimeExtratoLoteProduto(inicio->Date(), fim->Date(), produto()); });
    };
}

} // namespace kv
