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

TDateTimePicker *dataMetaFat(QWidget *pai, const char *nome, int x, const QDate &data)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->setDisplayFormat(S("dd/MM/yyyy"));
    d->SetBounds(x, 20, 100, 21);
    d->SetDate(data);
    return d;
}

} // namespace

TFrmRelMetaFat::TFrmRelMetaFat(QWidget *parent) : TForm(parent)
{
    SetName(S("FrmRelMetaFat"));
    SetCaption(S("Relatório Meta de Faturamento."));
    resize(560, 300);

    ToolBar1 = kv::BarraTelaRelatorio(this, S("META X FATURAMENTO"), {{"ToolButton1", "&Imprimir"}}, tbAjuda, tbSair);
    Panel5 = findChild<TPanel *>(S("Panel5"));
    ToolButton1 = ToolBar1->findChild<TToolButton *>(S("ToolButton1"));

    auto *corpo = new TPanel(this);
    corpo->SetName(S("Panel1"));
    corpo->SetAlign(alClient);
    // Both periods start on the same fixed month; the screen does not move
    // them to the current date.
    const QDate inicio(2006, 12, 1), fim(2006, 12, 31);
    GroupBox1 = new TGroupBox(corpo, S("de Venda"));
    GroupBox1->SetName(S("GroupBox1"));
    GroupBox1->SetBounds(8, 8, 360, 50);
    DtVi = dataMetaFat(GroupBox1, "DtVi", 8, inicio);
    DtVf = dataMetaFat(GroupBox1, "DtVf", 116, fim);
    CheckQDV = new TCheckBox(GroupBox1, S("Qualquer Data"));
    CheckQDV->SetName(S("CheckQDV"));
    CheckQDV->SetBounds(230, 22, 120, 17);
    GroupBox2 = new TGroupBox(corpo, S(" de Faturamento"));
    GroupBox2->SetName(S("GroupBox2"));
    GroupBox2->SetBounds(8, 62, 360, 50);
    DtFi = dataMetaFat(GroupBox2, "DtFi", 8, inicio);
    DtFf = dataMetaFat(GroupBox2, "DtFf", 116, fim);
    CheckQDF = new TCheckBox(GroupBox2, S("Qualquer Data"));
    CheckQDF->SetName(S("CheckQDF"));
    CheckQDF->SetBounds(230, 22, 120, 17);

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
    ComboBox1->SetItemIndex(-1);
    ComboBox1->SetText(S("Nenhum"));
    ComboBox1->SetBounds(90, 174, 200, 21);

    QueryPed.SetName(S("QueryPed"));
    QueryPed.SetDatabase(vuzov);
    RvSystem1.Name = S("RvSystem1");
    RvSystem1.UnitsFactor = 1.0;  // inches
    RvSystem1.OnPrint = [this](kv::CanvasRave &c) { RvSystem1Print(c); };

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
    if (FrmRelMetaFat == this)
        FrmRelMetaFat = nullptr;
}

void TFrmRelMetaFat::FormShow(TObject *)
{
    if (!Caption().endsWith(u']'))
        SetCaption(Caption() + S(" - [") + LoginUsuario.toUpper() + S("]"));
}

void TFrmRelMetaFat::PreparaRelatorio()
{
    kv::FiltroMetaFat filtro;
    filtro.representante = kv::CodigoDoEdit(EditRca);
    filtro.qualquerVenda = CheckQDV->Checked();
    filtro.qualquerFaturamento = CheckQDF->Checked();
    filtro.vendaInicio = DtVi->Date();
    filtro.vendaFim = DtVf->Date();
    filtro.faturamentoInicio = DtFi->Date();
    filtro.faturamentoFim = DtFf->Date();
    // A text typed over the list orders nothing.
    filtro.ordem = ComboBox1->Items().indexOf(ComboBox1->Text());
    kv::SqlMetaFat(filtro).AplicaEm(QueryPed);
    QueryPed.Open();
}

void TFrmRelMetaFat::ToolButton1Click(TObject *)
{
    PreparaRelatorio();
    kv::ExecutaDesenho(RvSystem1, false, this);
    QueryPed.Close();
}

void TFrmRelMetaFat::RvSystem1Print(kv::CanvasRave &canvas)
{
    kv::RelMetaFat relatorio(&QueryPed, kv::CodigoDoEdit(EditRca) > 0,
                             RetornaValor(S("select pardes from par where parcod =:0"), CodigoEmpresa).toString(),
                             kv::DataComCidade(DataHoraServidor(), false));
    relatorio.Desenha(canvas);
}

#undef S
