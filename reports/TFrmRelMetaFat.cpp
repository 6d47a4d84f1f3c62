/*
 * Builds the billing goal screen: two period groups with their any-date checks, a representative
 * lookup and an ordering list fill a kv::FiltroMetaFat, and kv::SqlMetaFat turns it into
 * QueryPed's statement. "&Imprimir" opens the query, then has RvSystem1 draw. Its print event
 * hands the open query to kv::RelMetaFat, together with the company's name and the server's date.
 * The query is closed once drawing returns, so it stays open only during one print run.
 */
#include "reports/TFrmRelMetaFat.h"

#include "core/CabecalhoEmpresa.h"
#include "core/EstadoBotoes.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/DesenhoRelatorio.h"
#include "reports/RelMetaFat.h"
#include "reports/TFormRelFiltro.h"
#include "reports/TFrmRelEst.h"

TFrmRelMetaFat *FrmRelMetaFat = nullptr;

#define S QStringLiteral

namespace {

// A period group: its two date pickers (from the fixed month both start
// on; the screen does not move them to the current date) and its "Qualquer
// Data" check.
TGroupBox *periodoMetaFat(QWidget *pai, const char *nome, const QString &titulo, int y, const char *inicio,
                          const char *fim, const char *qualquer, TDateTimePicker *&de, TDateTimePicker *&ate,
                          TCheckBox *&check)
{
    auto *grupo = new TGroupBox(pai, titulo);
    grupo->SetName(QString::fromLatin1(nome));
    grupo->SetBounds(8, y, 360, 50);
    const std::pair<const char *, QDate> datas[] = {{inicio, QDate(2006, 12, 1)}, {fim, QDate(2006, 12, 31)}};
    // The pointers to the caller's references let one loop fill DtVi/DtVf (or DtFi/DtFf): the
    // start picker sits at x 8 and the end one 108 further, at x 116.
    TDateTimePicker **pickers[] = {&de, &ate};
    for (int i = 0; i < 2; ++i) {
        auto *d = new TDateTimePicker(grupo);
        d->SetName(QString::fromLatin1(datas[i].first));
        d->setDisplayFormat(S("dd/MM/yyyy"));
        d->SetBounds(8 + 108 * i, 20, 100, 21);
        d->SetDate(datas[i].second);
        *pickers[i] = d;
    }
    check = new TCheckBox(grupo, S("Qualquer Data"));
    check->SetName(QString::fromLatin1(qualquer));
    check->SetBounds(230, 22, 120, 17);
    return grupo;
}

} // namespace

TFrmRelMetaFat::TFrmRelMetaFat(QWidget *parent) : TForm(parent)
{
    SetName(S("FrmRelMetaFat"));
    SetCaption(S("Relatório Meta de Faturamento."));
    resize(560, 300);

    // The bar carries only the print button; its panel and button are found back by name
    // afterwards, so "Panel5" and "ToolButton1" must be the names the bar and its button are
    // given.
    ToolBar1 = kv::BarraTelaRelatorio(this, S("META X FATURAMENTO"), {{"ToolButton1", "&Imprimir"}}, tbAjuda, tbSair);
    Panel5 = findChild<TPanel *>(S("Panel5"));
    ToolButton1 = ToolBar1->findChild<TToolButton *>(S("ToolButton1"));

    auto *corpo = new TPanel(this);
    corpo->SetName(S("Panel1"));
    corpo->SetAlign(alClient);
    // The sale period sits at y 8 and the invoicing period 54 below at y 62, each group 50 high.
    GroupBox1 = periodoMetaFat(corpo, "GroupBox1", S("de Venda"), 8, "DtVi", "DtVf", "CheckQDV", DtVi, DtVf, CheckQDV);
    GroupBox2 = periodoMetaFat(corpo, "GroupBox2", S(" de Faturamento"), 62, "DtFi", "DtFf", "CheckQDF", DtFi, DtFf,
                               CheckQDF);

    GroupBox3 = new TGroupBox(corpo, S("Vendedor"));
    GroupBox3->SetName(S("GroupBox3"));
    GroupBox3->SetBounds(8, 116, 520, 50);
    const ControlesCodigo rca = CriaControlesCodigo(GroupBox3, S("Rca"), 8, 20);
    EditRca = rca.codigo;
    bbRca = rca.botao;
    EditRcaDes = rca.descricao;

    (new TLabel(corpo, S("Ordenar por:")))->SetBounds(8, 176, 80, 16);
    ComboBox1 = new TComboBox(corpo);
    ComboBox1->SetName(S("ComboBox1"));
    ComboBox1->SetStyle(csDropDown);
    ComboBox1->SetItems({S("Nenhum"), S("Data de Confirmação"), S("Data de Aprovação"), S("Data de Faturamento"),
                         S("Cliente"), S("Valor"), S("Nota Fiscal"), S("Pedido")});
    // No item is selected, but the text reads "Nenhum"; PreparaRelatorio goes by the text, which
    // it maps to index 0.
    ComboBox1->SetItemIndex(-1);
    ComboBox1->SetText(S("Nenhum"));
    ComboBox1->SetBounds(90, 174, 200, 21);

    QueryPed.SetName(S("QueryPed"));
    QueryPed.SetDatabase(vuzov);
    RvSystem1.Name = S("RvSystem1");
    RvSystem1.UnitsFactor = 1.0;  // inches
    RvSystem1.OnPrint = [this](kv::CanvasRave &c) { RvSystem1Print(c); };

    // A typed code fills EditRcaDes from the partner's name, and the button searches names with
    // like, ordered by name; both statements join par to rca, so only partners that are
    // representatives answer.
    m_lookupRca = new TCriadorLookup(
        EditRca, {EditRcaDes}, bbRca,
        ProvedorSQL(S("select pardes from par join Rca on rcaparcod=parcod and rcaparcod=:0 "),
                    S("select rcaparcod,pardes as Descrição from par join rca on rcaparcod=parcod and pardes like :0 "
                      "order by pardes;")));

    kv::ComportamentoTelaRelatorio(this, false);
    OnShow = [this](TObject *s) { FormShow(s); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
}

TFrmRelMetaFat::~TFrmRelMetaFat()
{
    // The global is cleared only while it still points at this form, so destroying an older
    // instance leaves a newer one registered.
    if (FrmRelMetaFat == this)
        FrmRelMetaFat = nullptr;
}

void TFrmRelMetaFat::FormShow(TObject *)
{
    // The login is added once: a caption already ending in "]" from an earlier show is left alone,
    // so showing the form again does not stack " - [LOGIN]" suffixes.
    if (!Caption().endsWith(u']'))
        SetCaption(Caption() + S(" - [") + LoginUsuario.toUpper() + S("]"));
}

void TFrmRelMetaFat::PreparaRelatorio()
{
    kv::FiltroMetaFat filtro;
    // An empty or non-numeric code gives 0, which RvSystem1Print also reads as no representative
    // chosen.
    filtro.representante = kv::CodigoDoEdit(EditRca);
    filtro.qualquerVenda = CheckQDV->Checked();
    filtro.qualquerFaturamento = CheckQDF->Checked();
    filtro.vendaInicio = DtVi->Date();
    filtro.vendaFim = DtVf->Date();
    filtro.faturamentoInicio = DtFi->Date();
    filtro.faturamentoFim = DtFf->Date();
    // A text typed over the list orders nothing.
    filtro.ordem = ComboBox1->Items().indexOf(ComboBox1->Text());
    // With the list's text "Cliente" the order is 4, with "Nenhum" 0, and typed text gives -1; the
    // statement carries its bound values into QueryPed, which must be open before drawing because
    // RvSystem1Print reads it.
    kv::SqlMetaFat(filtro).AplicaEm(QueryPed);
    QueryPed.Open();
}

void TFrmRelMetaFat::ToolButton1Click(TObject *)
{
    // The order matters: the query is opened first because the draw event reads it, and it is
    // closed only after ExecutaDesenho returns.
    PreparaRelatorio();
    kv::ExecutaDesenho(RvSystem1, false, this);
    QueryPed.Close();
}

void TFrmRelMetaFat::RvSystem1Print(kv::CanvasRave &canvas)
{
    // The second argument is true only when the representative code is above 0; the company name
    // comes from par by CodigoEmpresa, and the date line from the server's clock rather than the
    // workstation's.
    kv::RelMetaFat relatorio(&QueryPed, kv::CodigoDoEdit(EditRca) > 0,
                             RetornaValor(S("select pardes from par where parcod =:0"), CodigoEmpresa).toString(),
                             kv::DataComCidade(DataHoraServidor(), false));
    relatorio.Desenha(canvas);
}

#undef S
