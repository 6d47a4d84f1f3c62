/*
 * Builds the sales-by-tax-number report screen in code and prints it through RvSystem1. A
 * tax-number lookup, a period with an any-date option and an analytic/synthetic choice feed
 * kv::SqlVendaCPF. The Imprimir button first opens QSaida with that statement, and the drawing run
 * then calls RvSystem1Print, which hands QSaida and the header texts to kv::RelVendaCPF.
 */
#include "reports/TFrmRelVenCPF.h"

#include "core/CabecalhoEmpresa.h"
#include "core/EstadoBotoes.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/DesenhoRelatorio.h"
#include "reports/RelVendaCPF.h"
#include "reports/TFormRelFiltro.h"
#include "reports/TFrmRelEst.h"

TFrmRelVenCPF *FrmRelVenCPF = nullptr;

#define S QStringLiteral

TFrmRelVenCPF::TFrmRelVenCPF(QWidget *parent) : TForm(parent)
{
    SetName(S("FrmRelVenCPF"));
    SetCaption(S("Vendas X CNPJ/CPF"));
    resize(560, 300);

    ToolBar1 = kv::BarraTelaRelatorio(this, S("VENDAS X CNPJ/CPF"), {}, tbAjuda, tbSair);
    Panel5 = findChild<TPanel *>(S("Panel5"));

    auto *corpo = new TPanel(this);
    corpo->SetName(S("Panel1"));
    corpo->SetAlign(alClient);
    (new TLabel(corpo, S("CPF")))->SetBounds(8, 12, 40, 16);
    const ControlesCodigo cpf = CriaControlesCodigo(corpo, S("CPF"), 50, 10, false);
    EditCPF = cpf.codigo;
    EditCPF->SetWidth(110);
    bbCPF = cpf.botao;
    bbCPF->SetLeft(164);
    EditCPRDes = new TEdit(corpo);
    EditCPRDes->SetName(S("EditCPRDes"));
    EditCPRDes->SetBounds(192, 10, 340, 21);
    EditCPRDes->SetReadOnly(true);
    EditCPRDes->SetTabStop(false);
    EditCPRDes->SetColor(clInfoBk);

    GroupBox1 = new TGroupBox(corpo, S("Período"));
    GroupBox1->SetName(S("GroupBox1"));
    GroupBox1->SetBounds(8, 40, 400, 50);
    // Both dates start at the server's date, so a new screen covers the current day only.
    const QDate hoje = DataHoraServidor().date();
    DtmI = new TDateTimePicker(GroupBox1);
    DtmI->SetName(S("DtmI"));
    DtmI->SetBounds(8, 20, 100, 21);
    DtmI->SetDate(hoje);
    (new TLabel(GroupBox1, S("a")))->SetBounds(112, 22, 10, 16);
    DtmF = new TDateTimePicker(GroupBox1);
    DtmF->SetName(S("DtmF"));
    DtmF->SetBounds(126, 20, 100, 21);
    DtmF->SetDate(hoje);
    CheckQqData = new TCheckBox(GroupBox1, S("Qualquer Data"));
    CheckQqData->SetName(S("CheckQqData"));
    CheckQqData->SetBounds(240, 22, 140, 17);
    for (TDateTimePicker *d : {DtmI, DtmF}) {
        d->OnEnter = [](TObject *s) { EntraCampo(s); };
        d->OnExit = [](TObject *s) { SaiCampo(s); };
    }

    RadioGroup1 = new TRadioGroup(corpo, S("Impressão"));
    RadioGroup1->SetName(S("RadioGroup1"));
    RadioGroup1->SetColumns(2);
    RadioGroup1->SetItems({S("Analítico"), S("Sintético")});
    RadioGroup1->SetBounds(8, 96, 250, 44);
    BitBtn2 = new TBitBtn(corpo, S("Imprimir"));
    BitBtn2->SetName(S("BitBtn2"));
    BitBtn2->SetBounds(270, 106, 100, 28);

    QSaida.SetName(S("QSaida"));
    QSaida.SetDatabase(vuzov);
    RvSystem1.Name = S("RvSystem1");
    RvSystem1.OnPrint = [this](kv::CanvasRave &c) { RvSystem1Print(c); };

    // The customer is looked up by the tax number typed.
    m_lookupCPF = new TCriadorLookup(
        EditCPF, {EditCPRDes}, bbCPF,
        ProvedorSQL(S("select pardes as Cliente from cli join par on parcnpjcpf =:0 and cliparcod=parcod"),
                        S("select parcnpjcpf as CNPJCPF,pardes as Cliente from cli join par on  pardes like :0 and "
                          "cliparcod=parcod order by Cliente")));

    kv::ComportamentoTelaRelatorio(this, true);
    BitBtn2->OnClick = [this](TObject *s) { BitBtn2Click(s); };
}

TFrmRelVenCPF::~TFrmRelVenCPF()
{
    if (FrmRelVenCPF == this)
        FrmRelVenCPF = nullptr;
}

void TFrmRelVenCPF::PreparaRelatorio()
{
    // The filter carries the typed number as text, the any-date flag, both dates and the session
    // company. The dates are passed even when any date is chosen.
    kv::FiltroVendaCPF filtro;
    filtro.cpf = EditCPF->Text();
    filtro.qualquerData = CheckQqData->Checked();
    filtro.inicio = DtmI->Date();
    filtro.fim = DtmF->Date();
    filtro.empresa = CodigoEmpresa;
    kv::SqlVendaCPF(filtro).AplicaEm(QSaida);
    QSaida.Open();
    // Units of centimetres, no margins, on a landscape A4 page.
    RvSystem1.UnitsFactor = 2.54;
}

void TFrmRelVenCPF::BitBtn2Click(TObject *)
{
    PreparaRelatorio();
    // PreparaRelatorio must run first, because RvSystem1Print reads QSaida and only
    // PreparaRelatorio opens it.
    kv::ExecutaDesenho(RvSystem1, true, this);
}

void TFrmRelVenCPF::RvSystem1Print(kv::CanvasRave &canvas)
{
    // With any date checked, the header shows fixed text padded to 20. Otherwise it shows both
    // dates in dd/MM/yyyy joined by " até ", padded to 50.
    const QString periodo =
        CheckQqData->Checked()
            ? Alinha(S("Periodo : Qualquer Data"), 20, S("e"), true)
            : Alinha(S("Periodo: ") + DtmI->Date().toString(S("dd/MM/yyyy")) + S(" até ")
                         + DtmF->Date().toString(S("dd/MM/yyyy")),
                     50, S("e"), true);
    // Index 0 of RadioGroup1 (Analítico) selects the analytic layout; any other index selects the
    // synthetic one.
    kv::RelVendaCPF relatorio(&QSaida, RadioGroup1->ItemIndex() == 0, periodo,
                              kv::DataComCidade(DataHoraServidor(), false));
    relatorio.Desenha(canvas);
}

#undef S
