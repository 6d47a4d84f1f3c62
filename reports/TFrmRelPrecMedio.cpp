/*
 * Builds the second average price screen: product filters inherited from FiltrosProdutoNF, an
 * emission period, an ordering choice and a read-only grid over QRelEst. "&Selecionar" runs the
 * selection, grouped per product and invoice operation. It then runs a totals statement that
 * shares the same body from corpo, keeping three totals in Totais and on Panel1. The export and
 * "&Imprimir" both use the open QRelEst, and printing takes the totals of the last selection.
 */
#include "reports/TFrmRelPrecMedio.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/PainelTitulo.h"
#include "reports/TFrmRelEst.h"

#include <QDir>

TFrmRelPrecMedio *FrmRelPrecMedio = nullptr;

namespace {

#define S QStringLiteral

// Paired by index with kColunasOrdemPrecMedio: "tipo de Operação" at index 3 orders by
// opnftopnfcod.
const QStringList kOrdensPrecMedio{S("Codigo"), S("Descrição"), S("Operação"), S("tipo de Operação"),
                          S("Qtde"),   S("Valor"),     S("Média")};
const char *const kColunasOrdemPrecMedio[] = {"nfipprocod", "prodes", "nfopnfcod", "opnftopnfcod", "qtde", "valor", "media"};

} // namespace

TFrmRelPrecMedio::TFrmRelPrecMedio(QWidget *parent) : TForm(parent)
{
    SetName(S("FrmRelPrecMedio"));
    SetCaption(S("Relatório de Preço Médio"));
    resize(980, 680);

    Panel5 = CriaPainelTitulo(this, S("Panel5"), S("RELATÓRIO DE PREÇO MÉDIO"));
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(S("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    ToolButton1 = new TToolButton(ToolBar1, S("ToolButton1"), S("&Selecionar"));
    ToolButton4 = new TToolButton(ToolBar1, S("ToolButton4"), S("Exportar"));
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbImprimir->SetCaption(S("&Imprimir"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetCaption(S("&Sair"));

    GroupBox1 = new TGroupBox(this, S("Filtros"));
    GroupBox1->SetName(S("GroupBox1"));
    GroupBox1->SetAlign(alTop);
    GroupBox1->SetHeight(340);
    // The inherited product filters take the left part of the group; the period and the ordering
    // sit from x 520.
    CriaFiltrosProduto(GroupBox1, 8, 34);
    auto *grupoData = new TGroupBox(GroupBox1, S("Data"));
    grupoData->SetBounds(520, 18, 230, 50);
    auto data = [grupoData](const char *nome, int x) {
        auto *d = new TDateTimePicker(grupoData);
        d->SetName(QString::fromLatin1(nome));
        d->setDisplayFormat(S("dd/MM/yyyy"));
        d->SetBounds(x, 20, 100, 21);
        return d;
    };
    DTP1Qui = data("DTP1Qui", 8);
    DTP2Qui = data("DTP2Qui", 116);
    auto *rotulo = new TLabel(GroupBox1, S("Ordenar por:"));
    rotulo->SetBounds(520, 80, 120, 16);
    ComboOrdem = kv::ComboLista(GroupBox1, "ComboOrdem", kOrdensPrecMedio, 520, 96, 140);
    ComboOrdem->SetStyle(csDropDown);
    ComboOrdem->SetItemIndex(0);
    CheckBox1 = new TCheckBox(GroupBox1, S("Crescente"));
    CheckBox1->SetName(S("CheckBox1"));
    CheckBox1->SetBounds(670, 96, 100, 20);
    CheckBox1->SetChecked(true);

    StBar = new TStatusBar(this);
    StBar->SetName(S("StBar"));
    for (int i = 0; i < 3; ++i)
        StBar->AddPanel(200);
    StBar->SetAlign(alBottom);
    Panel1 = new TPanel(this);
    Panel1->SetName(S("Panel1"));
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(24);

    QRelEst.SetName(S("QRelEst"));
    QRelEst.SetDatabase(vuzov);
    DSRelEst.SetDataSet(&QRelEst);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(S("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DSRelEst);
    kv::ColunasRotuladas(DBGrid1, QRelEst,
                         {{"nfipprocod", "Produto"},
                          {"prodes", "Descrição"},
                          {"nfopnfcod", "Operação NF"},
                          {"opnfdes", "."},
                          {"opnftopnfcod", "tipo"},
                          {"qtde", "Qtde"},
                          {"valor", "Valor|#,##0.00"},
                          {"media", "Média(Valor/Qtde)|#,##0.00"}});

    DTP1Qui->SetDateTime(DataHoraServidor());
    // Both pickers start on the server's current day, so a first run covers only that day.
    DTP2Qui->SetDateTime(DTP1Qui->DateTime());
    kv::ComportamentoTelaSimples(this);
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    ToolButton4->OnClick = [this](TObject *s) { ToolButton4Click(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFrmRelPrecMedio::~TFrmRelPrecMedio()
{
    if (FrmRelPrecMedio == this)
        FrmRelPrecMedio = nullptr;
}

// Writes the body shared by the selection and the totals, so the grid and the totals line cover
// the same items.
void TFrmRelPrecMedio::corpo(kv::ConsultaMontada &c) const
{
    // The company's live invoices: a cancelled one, or another company's,
    // sold nothing here.
    c.Valor(S("from nf join opnf on opnfcod = nfopnfcod and nfsta <> 'EX' and nfempparcod = "), CodigoEmpresa,
            S(" "));
    // The emission dates are bound as two parameters and compared with between, which includes
    // both ends; the period sits in the on clause of the nfi join, next to the four invoice keys.
    c.Valor(S("join nfi on (nfdemi between "), DTP1Qui->Date());
    c.Valor(S(" and "), DTP2Qui->Date(),
            S(") and nfinfnum = nfnum and nfinfserie = nfserie and nfinfempparcod = nfempparcod and "
              "nfinfparcod = nfparcod "));
    c.Linha(S("join pro on procod = nfipprocod "));
    Fornecedores(c);
    // The item's own packaging in the item's own company: any other would
    // repeat the item.
    c.Linha(S("join uve on procod=uveestprocod and uvecom='S' and uveestempparcod = nfinfempparcod and "
              "uvessegcod = nfipuvessegcod "));
    Produto(c);
    // The hierarchy filter is given the product's column here.
    Hierarquia(c, "prossegcod");
}

kv::ConsultaMontada TFrmRelPrecMedio::MontaSelecao() const
{
    kv::ConsultaMontada c;
    // Here media divides by the item quantity alone, with no packaging multiple: 10 units for
    // 25.00 gives 2.50; NULLIF turns a zero quantity into NULL, and coalesce then shows 0.
    c.Linha(S("select nfopnfcod,opnfdes,opnftopnfcod,nfipprocod,sum(nfiqtde) as qtde,sum(nfivt) as valor,"
              "coalesce(sum(nfivt)/nullif(sum(nfiqtde),0),0) as media,") +
            QString::fromLatin1(kv::DescricaoProdutoMarca) + S(" as prodes "));
    corpo(c);
    // There is one row per product and operation, so the same product sold under two operations
    // shows two rows.
    c.Linha(S("group by nfipprocod,") + QString::fromLatin1(kv::DescricaoProdutoMarca) + S(",nfopnfcod,opnfdes,opnftopnfcod "));
    const int ordem = kOrdensPrecMedio.indexOf(ComboOrdem->Text());
    // Typed text that matches no item adds no order by; with Crescente unchecked, the chosen
    // column is followed by desc.
    if (ordem >= 0)
        c.Linha(S(" order by ") + QString::fromLatin1(kColunasOrdemPrecMedio[ordem]) + u' ' +
                (CheckBox1->Checked() ? QString() : S(" desc")));
    return c;
}

// The same sums with no grouping give one row, whose media is the overall value over the overall
// quantity.
kv::ConsultaMontada TFrmRelPrecMedio::MontaTotais() const
{
    kv::ConsultaMontada c;
    c.Linha(S("select sum(nfiqtde) as qtde,sum(nfivt) as valor,coalesce(sum(nfivt)/nullif(sum(nfiqtde),0),0) as "
              "media "));
    corpo(c);
    return c;
}

void TFrmRelPrecMedio::ToolButton1Click(TObject *)
{
    MontaSelecao().AplicaEm(QRelEst);
    QRelEst.Open();
    // A local query on the same database reads the single totals row; QRelEst stays open for the
    // grid, the export and the print.
    TQuery t;
    t.SetDatabase(vuzov);
    MontaTotais().AplicaEm(t);
    t.Open();
    const char *const campos[] = {"qtde", "valor", "media"};
    for (int i = 0; i < 3; ++i)
        Totais[i] = t.FieldByName(QString::fromLatin1(campos[i]))->AsDecimal();
    const QString espaco(13, u' ');
    // The quantity shows its decimals with a comma in place of the point; the value and the
    // average go through toBr.
    Panel1->SetCaption(S("Totais") + espaco + S("Qtde: ") + Totais[0].toString().replace(u'.', u',') + espaco +
                       S("Valor: ") + Totais[1].toBr() + espaco + S("Média: ") + Totais[2].toBr());
}

void TFrmRelPrecMedio::ToolButton4Click(TObject *)
{
    // Uses the same base name as TFrmRelNFI, so both exports land on the desktop and are told
    // apart by the moment.
    ExportaDados(&QRelEst, QDir(PastaDesktop()).filePath(S("PreçoMedio ") + kv::MomentoArquivo()));
}

void TFrmRelPrecMedio::tbImprimirClick(TObject *)
{
    // The four names pair by position with the four values; the quantity is printed without
    // decimals, and the values are those of the last "&Selecionar".
    kv::ImprimeArquivoRave(tbImprimir, &QRelEst, S("PrecoMedio.RAV"), {S("Data"), S("qtde"), S("valor"), S("media")},
                           {kv::DataRelatorio(), Totais[0].format(u"#,##0"), Totais[1].toBr(), Totais[2].toBr()},
                           {{S("RvQueryPrecMedio"), &QRelEst}});
}
