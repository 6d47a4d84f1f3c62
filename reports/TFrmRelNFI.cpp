/*
 * Builds the average price screen for invoice items: the filter group, the inherited product
 * filters and a read-only grid over QRelEst. "&Selecionar" runs two statements that share one body
 * written by corpo. The grouped selection goes into the grid, and an ungrouped totals query runs
 * in a temporary query, whose four totals are kept in Totais and shown on Panel1. The export
 * writes the grid's rows to the desktop. "&Imprimir" passes the grid's query, the period text and
 * the kept Totais to the report file, so printing reflects the last selection run.
 */
#include "reports/TFrmRelNFI.h"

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

TFrmRelNFI *FrmRelNFI = nullptr;

namespace {

#define S QStringLiteral

// The two tables run in parallel: the text of ComboEspecie is looked up in kOperacoesNFI, and the
// same index picks the status list spliced in by corpo, e.g. "G e C" at index 2 gives "('G','C')";
// both must keep the same order and length.
const QStringList kOperacoesNFI{S("GC e C"), S("GC e G"), S("G e C"), S("G"), S("GC"), S("C")};
const char *const kCodigosOperacoesNFI[] = {"('GC','C')", "('GC','G')", "('G','C')", "('G')", "('GC')", "('C')"};
// The same pairing holds for ordering: "Valor" at index 3 orders by the valor column.
const QStringList kOrdensNFI{S("Codigo"), S("Descrição"), S("Qtde"), S("Valor"), S("Média")};
const char *const kColunasOrdemNFI[] = {"nfipprocod", "prodes", "qtde", "valor", "media"};


} // namespace

TFrmRelNFI::TFrmRelNFI(QWidget *parent) : TForm(parent)
{
    SetName(S("FrmRelNFI"));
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
    GroupBox1->SetHeight(360);
    // Index 0 is entries and 1 exits; corpo switches the nature, the municipality join and the
    // source of the UF on it.
    rdNatureza = new TRadioGroup(GroupBox1, S("Natureza"));
    rdNatureza->SetName(S("rdNatureza"));
    rdNatureza->SetColumns(2);
    rdNatureza->SetItems({S("Entrada"), S("Saída")});
    rdNatureza->SetItemIndex(0);
    rdNatureza->SetBounds(8, 18, 200, 40);
    ComboData = kv::ComboLista(GroupBox1, "ComboData", {S("Dt. Lançamento"), S("Dt. Emissão"), S("Dt. Saída")}, 8,
                               80, 130);
    auto data = [this](const char *nome, int x) {
        auto *d = new TDateTimePicker(GroupBox1);
        d->SetName(QString::fromLatin1(nome));
        d->setDisplayFormat(S("dd/MM/yyyy"));
        d->SetBounds(x, 80, 100, 21);
        return d;
    };
    Dti = data("Dti", 144);
    Dtf = data("Dtf", 250);
    CheckQData = new TCheckBox(GroupBox1, S("Qualquer Data"));
    CheckQData->SetName(S("CheckQData"));
    CheckQData->SetBounds(356, 80, 120, 20);
    ComboEspecie = kv::ComboLista(GroupBox1, "ComboEspecie", kOperacoesNFI, 8, 124, 110);
    // The drop-down style lets text be typed; corpo goes by the text, so typed text that matches
    // no item sets no status filter.
    ComboEspecie->SetStyle(csDropDown);
    ComboEspecie->SetItemIndex(0);
    ComboUF = kv::ComboLista(GroupBox1, "ComboUF", {S("Todas"), S("Igual"), S("Diferente")}, 130, 124, 90);
    ComboUF->SetStyle(csDropDown);
    ComboUF->SetItemIndex(0);
    EditUF = new TEdit(GroupBox1);
    EditUF->SetName(S("EditUF"));
    EditUF->SetBounds(226, 124, 30, 21);
    // At most two letters; corpo uppercases them before binding.
    EditUF->SetMaxLength(2);
    ComboOrdem = kv::ComboLista(GroupBox1, "ComboOrdem", kOrdensNFI, 270, 124, 110);
    ComboOrdem->SetStyle(csDropDown);
    ComboOrdem->SetItemIndex(0);
    CheckBox1 = new TCheckBox(GroupBox1, S("Crescente"));
    CheckBox1->SetName(S("CheckBox1"));
    CheckBox1->SetBounds(386, 124, 100, 20);
    CheckBox1->SetChecked(true);
    // The inherited product, packaging, supplier and hierarchy filters are placed from x 500, to
    // the right of the fields above.
    CriaFiltrosProduto(GroupBox1, 500, 34);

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
                         {{"nfipprocod", "Cod."},
                          {"prodes", "Descrição"},
                          {"qtde", "Qtde."},
                          {"valor", "Valor|#,##0.00"},
                          {"media", "Média|#,##0.00"},
                          {"peso", "Peso Total|#,##0.00"}});

    // The period starts on the server's day.
    Dti->SetDateTime(DataHoraServidor());
    // The end starts equal to the start, so a first run covers only the server's current day.
    Dtf->SetDateTime(Dti->DateTime());
    kv::ComportamentoTelaSimples(this);
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    ToolButton4->OnClick = [this](TObject *s) { ToolButton4Click(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFrmRelNFI::~TFrmRelNFI()
{
    if (FrmRelNFI == this)
        FrmRelNFI = nullptr;
}

void TFrmRelNFI::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
}

// Writes the part shared by the selection and the totals, from the from clause on, so both cover
// the same items; the callers add only the select list and, for the grid, grouping and order. Each
// filter sits in an inner join's on clause, where it narrows the rows as a where clause would.
void TFrmRelNFI::corpo(kv::ConsultaMontada &c) const
{
    const bool saida = rdNatureza->ItemIndex() == 1;
    // The company's own invoices: another company's of the same number is
    // not this one's movement.
    c.Valor(S("from nf join opnf on opnfcod = nfopnfcod and opnftopnfcod <> 'AJ' and nfsta <> 'EX' and nfempparcod = "),
            CodigoEmpresa, S(" "));
    c.Linha(saida ? S(" and opnfnat ='S' ") : S(" and opnfnat ='E' "));
    // Typed text finds no index and leaves the operation status unfiltered.
    const int operacao = kOperacoesNFI.indexOf(ComboEspecie->Text());
    if (operacao >= 0)
        c.Linha(S(" and opnfsta in ") + QString::fromLatin1(kCodigosOperacoesNFI[operacao]) + u' ');
    // Exits test the customer's delivery municipality, entries the
    // partner's own.
    const QString uf = EditUF->Text().trimmed();
    const QString comparacao = ComboUF->Text();
    // Both a UF and a comparison are needed: with "Todas", an empty UF or typed comparison text,
    // no municipality join is added. For example, "sp" with "Igual" adds the join and "and
    // munufsigla =" bound to "SP".
    if (!uf.isEmpty() && (comparacao == QLatin1String("Igual") || comparacao == QLatin1String("Diferente"))) {
        const QString juncao = saida ? S(" join cli on cliparcod = nfparcod join mun on climuncodent = muncod")
                                     : S(" join par on parcod = nfparcod join mun on parmuncod = muncod");
        c.Valor(juncao + (comparacao == QLatin1String("Igual") ? S(" and munufsigla = ") : S(" and munufsigla <> ")),
                uf.toUpper(), S(" "));
    }
    // Items are matched to their invoice on all four keys: number, series, company and partner.
    c.Linha(S("join nfi on  nfinfnum = nfnum and nfinfserie = nfserie and nfinfempparcod = nfempparcod and "
              "nfinfparcod = nfparcod "));
    if (!CheckQData->Checked()) {
        const char *const colunas[] = {"nfdlan", "nfdemi", "nfdsai"};
        // A typed date choice gives -1 and is clamped to 0, the launch date column.
        const int i = qBound(0, ComboData->ItemIndex(), 2);
        // The days of the period, up to the last second of the last one,
        // compared on the column itself so that its statistics and index
        // serve.
        const QString coluna = QString::fromLatin1(colunas[i]);
        c.Valor(S(" and (") + coluna + S(" >= "), Dti->Date());
        // For example, from the 5th to the 7th gives column >= the 5th and < the 8th, so items at
        // any hour of the 7th count.
        c.Valor(S(" and ") + coluna + S(" < "), Dtf->Date().addDays(1), S(") "));
    }
    c.Linha(S("join pro on procod = nfipprocod "));
    Fornecedores(c);
    // The packaging of the item's own company: the packagings of the other
    // companies would repeat the item.
    c.Linha(S("join uve on procod=uveestprocod  and nfipuvessegcod = uvessegcod and uveestempparcod = nfinfempparcod "));
    Produto(c);
    // The hierarchy filter is given the packaging's column here, where TFrmRelPrecMedio gives the
    // product's.
    Hierarquia(c, "uvessegcod");
}

kv::ConsultaMontada TFrmRelNFI::MontaSelecao() const
{
    // The grid's media divides the value by the quantity in base units, the item quantity times
    // its packaging multiple: 10 boxes of 12 for 240.00 gives 240.00 / 120 = 2.00, while qtde
    // shows 10.
    kv::ConsultaMontada c;
    // An average over no base quantity shows 0.
    c.Linha(S("select nfipprocod,") + QString::fromLatin1(kv::DescricaoProdutoMarca) +
            S(" as prodes , sum(nfiqtde) as qtde,sum(nfivt) as valor,coalesce(sum(nfivt)/"
              "nullif(sum(nfiqtde*nfipuvemult),0),0) as media, sum(uvepesob*nfiqtde) as peso "));
    corpo(c);
    // Grouping also by packaging gives one row per product and packaging, so a product sold in two
    // packagings appears twice under the same description.
    c.Linha(S("group by nfipprocod,nfipuvessegcod,") + QString::fromLatin1(kv::DescricaoProdutoMarca) + u' ');
    // A typed-over ordering orders nothing, and then nothing is reversed.
    const int ordem = kOrdensNFI.indexOf(ComboOrdem->Text());
    // For example, "Média" with Crescente unchecked appends "order by media  desc".
    if (ordem >= 0)
        c.Linha(S(" order by ") + QString::fromLatin1(kColunasOrdemNFI[ordem]) + u' ' +
                (CheckBox1->Checked() ? QString() : S(" desc")));
    return c;
}

// Unlike the grid, qtde here is summed in base units, so the totals line need not equal the sum of
// the grid's qtde column; media is the overall value over that quantity, not an average of the
// rows' averages.
kv::ConsultaMontada TFrmRelNFI::MontaTotais() const
{
    kv::ConsultaMontada c;
    c.Linha(S("select sum(nfiqtde*nfipuvemult) as qtde,sum(nfivt) as valor,coalesce(sum(nfivt)/"
              "nullif(sum(nfiqtde*nfipuvemult),0),0) as media,sum(uvepesob*nfiqtde) as peso "));
    corpo(c);
    return c;
}

void TFrmRelNFI::ToolButton1Click(TObject *)
{
    MontaSelecao().AplicaEm(QRelEst);
    QRelEst.Open();
    // A local query reads the one-row totals on the same database and is freed when the click
    // ends; QRelEst stays open for the grid, the export and the print.
    TQuery t;
    t.SetDatabase(vuzov);
    MontaTotais().AplicaEm(t);
    t.Open();
    const char *const campos[] = {"qtde", "valor", "media", "peso"};
    for (int i = 0; i < 4; ++i)
        Totais[i] = t.FieldByName(QString::fromLatin1(campos[i]))->AsDecimal();
    // The quantity keeps its decimals, with a comma in place of the point; the other three totals
    // are formatted by toBr.
    const QString espaco(13, u' ');
    Panel1->SetCaption(S("Totais") + espaco + S("Qtde: ") + Totais[0].toString().replace(u'.', u',') + espaco +
                       S("Valor: ") + Totais[1].toBr() + espaco + S("Média: ") + Totais[2].toBr() +
                       QString(18, u' ') + S("Peso: ") + Totais[3].toBr());
}

void TFrmRelNFI::ToolButton4Click(TObject *)
{
    // The file is the base name plus kv::MomentoArquivo, placed on the desktop; TFrmRelPrecMedio
    // uses the same base name.
    ExportaDados(&QRelEst, QDir(PastaDesktop()).filePath(S("PreçoMedio ") + kv::MomentoArquivo()));
}

void TFrmRelNFI::tbImprimirClick(TObject *)
{
    // The period text reads either "De Qualquer Data" or "De: <start> até <end>" in dd/MM/yyyy.
    const QString filtro = CheckQData->Checked()
                               ? S("De Qualquer Data")
                               : S("De: ") + Dti->Date().toString(S("dd/MM/yyyy")) + S(" até ") +
                                     Dtf->Date().toString(S("dd/MM/yyyy"));
    // The six names pair by position with the six values; the quantity is printed without decimals
    // here, and all four totals are those of the last "&Selecionar".
    kv::ImprimeArquivoRave(tbImprimir, &QRelEst, S("RelNFI.RAV"),
                           {S("Data"), S("DataFiltro"), S("qtde"), S("valor"), S("media"), S("peso")},
                           {kv::DataRelatorio(), filtro, Totais[0].format(u"#,##0"), Totais[1].toBr(),
                            Totais[2].toBr(), Totais[3].toBr()},
                           {{S("RvQueryNFI"), &QRelEst}});
}
