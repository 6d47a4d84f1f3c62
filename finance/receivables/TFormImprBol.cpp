/*
 * Selects bank slips with a filter read from the screen, marks every one, and either prints the
 * marked ones bank by bank or lists them in a report. Selecionar builds two statements from
 * kv::SqlBoletos with the same filter: QTC holds the banks and QBol the slips. QBol's cached
 * updates keep the mark edits out of the database. The print and list buttons stay disabled until
 * a selection returns slips. Printing first asks RecusaCarregamentoBoletos about the loading
 * typed, then hands QBol and the banks read from QTC to ImprimeBoletosBancos.
 */
#include "finance/receivables/TFormImprBol.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TFormAguarde.h"
#include "finance/receivables/ListasVale.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QScopeGuard>

TFormImprBol *FormImprBol = nullptr;

TFormImprBol::TFormImprBol(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormImprBol"));
    SetCaption(QStringLiteral("Imprimir Boletos"));
    SetKeyPreview(true);
    resize(1000, 620);
    ToolBar1 = kv::BarraTela(this);
    tbSelecionar = kv::BotaoBarra(ToolBar1, "tbSelecionar", QStringLiteral("Selecionar"));
    tbImprimir = kv::BotaoBarra(ToolBar1, "tbImprimir", QStringLiteral("&Imprimir"), QStringLiteral("Impressão de Boletas"));
    tbListagem = kv::BotaoBarra(ToolBar1, "tbListagem", QStringLiteral("&Listagem"));
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));
    // Selecionar enables both buttons only when QBol returns rows.
    tbImprimir->SetEnabled(false);
    tbListagem->SetEnabled(false);
    auto *f = new TPanel(this);
    f->SetName(QStringLiteral("PanelBoletos"));
    f->SetAlign(alTop);
    f->SetHeight(150);
    TEdit *carDes = nullptr;
    kv::CampoCodigo(f, "Car", QStringLiteral("Código do Carregamento"), 8, 8, EditCar, bbCar, carDes);
    // The loading shows only its code, so the description edit that CampoCodigo creates is hidden.
    carDes->setVisible(false);
    (new TCompCtrl(EditCar))->AceitarDigitos();
    RGEfetivada = kv::CriaOpcoes(f, "RGEfetivada", QStringLiteral("Efetivada"),
                                 {QStringLiteral("Não"), QStringLiteral("Sim")}, 400, 0, 160, 40);
    RGEfetivada->SetColumns(2);
    // Index 0 (Não) makes filtro set efetivada to false.
    RGEfetivada->SetItemIndex(0);
    DtIni = new TDateTimePicker(f);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->SetBounds(8, 45, 100, 22);
    DtFim = new TDateTimePicker(f);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->SetBounds(114, 45, 100, 22);
    CheckQualquerData = new TCheckBox(f, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(220, 46, 110, 20);
    CheckQualquerData->SetChecked(true);
    RGTipoData = kv::CriaOpcoes(f, "RGTipoData", QString(), {QStringLiteral("D.Lanc"), QStringLiteral("D.Venc")}, 340,
                                40, 160, 32);
    RGTipoData->SetColumns(2);
    // Index 1 (D.Venc) makes filtro set porVencimento.
    RGTipoData->SetItemIndex(1);
    kv::RotuloEm(f, QStringLiteral("Nota Fiscal"), 520, 48, 80);
    EditNF = new TEdit(f);
    EditNF->SetName(QStringLiteral("EditNF"));
    EditNF->SetBounds(600, 45, 90, 22);
    kv::CampoCodigo(f, "TC", QStringLiteral("Tipo Cob"), 8, 80, EditTC, bbTC, EditTCDes);
    kv::CampoCodigo(f, "Cli", QStringLiteral("Cliente"), 8, 110, EditCli, bbCli, EditCliDes);
    kv::RotuloEm(f, QStringLiteral("Valor"), 520, 83, 80);
    EditValor = new TEdit(f);
    EditValor->SetName(QStringLiteral("EditValor"));
    EditValor->SetBounds(600, 80, 90, 22);
    (new TCompCtrl(EditTC))->AceitarDigitos();
    (new TCompCtrl(EditCli))->AceitarDigitos();
    // Only collection types with tctdoc 'BO' are offered. :0 takes the code in the first statement
    // and the search text in the second.
    new TCriadorLookup(EditTC, {EditTCDes}, bbTC,
                       kv::ProvedorFixo(QStringLiteral("select tcdes from tc where tctdoc='BO' and tccod=:0"),
                                        QStringLiteral("select tccod,tcdes from tc where tctdoc='BO' and tcdes like :0 "
                                                       "order by tcdes")));
    new TCriadorLookup(EditCli, {EditCliDes}, bbCli,
                       kv::ProvedorFixo(QStringLiteral("select pardes from par join cli on cliparcod = parcod where "
                                                       "parcod=:0"),
                                        QStringLiteral("select parcod as Código,pardes as Razão,parfan as Fantasia,"
                                                       "parcnpjcpf as CNPJCPF from par join cli on cliparcod = parcod "
                                                       "where pardes like :0 order by pardes")));
    // Lists this company's loadings that have an 'FT' status row and a status outside the excluded
    // set, dated by an 'MT' row. The company code is written into the text, so the search pattern
    // is the only parameter.
    bbCar->OnClick = [this](TObject *) {
        Localiza(nullptr, {EditCar}, {},
                 QStringLiteral("select carcod, (select carsdhi from cars where carscarsta= 'MT' and carscarcod "
                                "=carcod and carscarempparcod =carempparcod limit 1) as data, carsta from car join "
                                "cars on carempparcod = ")
                     + QString::number(CodigoEmpresa)
                     + QStringLiteral(" and carsta not in ('EX','AT','ET','AE','EF') and carcod = carscarcod and "
                                      "carempparcod = carscarempparcod and carscarsta = 'FT' where cast(carcod as "
                                      "varchar(254)) like :0 Order by carcod desc,data"),
                 false, true, true);
    };
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetAlign(alBottom);
    StatusBar1->AddPanel(200);
    kv::PreparaLista(QBol, DsBol, "QBol");
    // With cached updates, the Edit/Post calls that mark rows in Selecionar stay in the query's
    // cache instead of reaching the database.
    QBol.SetCachedUpdates(true);
    // QTC has no grid; only tbImprimirClick reads its banks.
    QTC.SetName(QStringLiteral("QTC"));
    QTC.SetDatabase(vuzov);
    DBGrid1 = kv::GradeLista(this, "DBGrid1", DsBol, alClient, 0);
    kv::AdicionaColunas(DBGrid1, {{"chk", "X", 20},
                                  {"cprpgdvenc", "Dt. Venc.", 80},
                                  {"cprdlan", "Dt. Lanc.", 80},
                                  {"documento", "Num. Documento", 120},
                                  {"cprpgv", "Valor", 80},
                                  {"cprpgcprcod", "Conta", 60},
                                  {"cprpgcod", "Parcela", 50},
                                  {"pardes", "Razão", 220},
                                  {"tcban", "Banco", 50},
                                  {"nfpvcarcod", "Carregamento", 80},
                                  {"nfrcaparcod", "RCA", 50}});
    tbSelecionar->OnClick = [this](TObject *) { Selecionar(); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(86); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    OnKeyDown = [this](QObject *, quint16 &key, int) {
        if (key == Qt::Key_Escape)
            Close();
    };
}

TFormImprBol::~TFormImprBol()
{
    if (FormImprBol == this)
        FormImprBol = nullptr;
}

// Reads every filter control as it stands. The edits go as raw text, and each radio group becomes
// a flag that is true at index 1.
kv::FiltroBoletos TFormImprBol::filtro() const
{
    kv::FiltroBoletos f;
    f.empresa = CodigoEmpresa;
    f.efetivada = RGEfetivada->ItemIndex() == 1;
    f.carregamento = EditCar->Text();
    f.cliente = EditCli->Text();
    f.cobranca = EditTC->Text();
    f.notaFiscal = EditNF->Text();
    f.valor = EditValor->Text();
    f.qualquerData = CheckQualquerData->Checked();
    f.porVencimento = RGTipoData->ItemIndex() == 1;
    f.de = DtIni->Date();
    f.ate = DtFim->Date();
    return f;
}

void TFormImprBol::Selecionar()
{
    const kv::FiltroBoletos f = filtro();
    // QTC is built first from the bank form of the statement, then QBol from the slip form. p is
    // new on each pass, so each query gets only its own values.
    for (auto [q, bancos] : {std::pair{&QTC, true}, std::pair{&QBol, false}}) {
        QVariantList p;
        const QString sql = kv::SqlBoletos(f, bancos, p);
        q->Close();
        q->SQL.SetText(sql);
        // Parameter i takes p[i], the i-th value that SqlBoletos appended.
        for (int i = 0; i < p.size(); ++i)
            q->Params[i].SetValue(p[i]);
        AbreTabela(q);
    }
    // Every slip starts marked.
    QBol.DisableControls();
    for (QBol.First(); !QBol.Eof(); QBol.Next()) {
        // Each Edit/Post writes only to the cache.
        QBol.Edit();
        QBol.FieldByName(QStringLiteral("chk"))->SetAsString(QStringLiteral("X"));
        QBol.Post();
    }
    // The cursor goes back to the first row before the grid is refreshed again.
    QBol.First();
    QBol.EnableControls();
    tbImprimir->SetEnabled(!QBol.IsEmpty());
    tbListagem->SetEnabled(!QBol.IsEmpty());
    // The count covers every selected slip, and all of them start marked.
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde: ") + QString::number(QBol.RecordCount()));
}

void TFormImprBol::DBGrid1DblClick(TObject *)
{
    kv::AlternaMarcaImpressao(&QBol);
}

void TFormImprBol::DBGrid1TitleClick(TColumn *Column)
{
    kv::CliqueTituloLista(&QBol, Column, QStringLiteral("chk"));
}

void TFormImprBol::tbImprimirClick(TObject *)
{
    // A blank loading code gives toInt 0. Any non-empty answer is a refusal: it is shown with kind
    // 4 and nothing is printed.
    const QString recusa = kv::RecusaCarregamentoBoletos(EditCar->Text().trimmed().toInt(), CodigoEmpresa);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    // Before the first selection QTC is closed, so there is nothing to print.
    if (!QTC.Active())
        return;
    kv::ImprimeComEscolha({EditCar, bbCar}, [&](const QString &porta) {
        QList<kv::BancoBoleto> bancos;
        // The bank list is rebuilt from QTC each time the callback runs, with one entry per row
        // holding tcban and tcdes.
        for (QTC.First(); !QTC.Eof(); QTC.Next())
            bancos << kv::BancoBoleto{QTC.FieldByName(QStringLiteral("tcban"))->AsInteger(),
                                      QTC.FieldByName(QStringLiteral("tcdes"))->AsString()};
        QBol.DisableControls();
        // The guard re-enables the grid even if ImprimeBoletosBancos throws.
        const auto libera = qScopeGuard([&] { QBol.EnableControls(); });
        kv::ImprimeBoletosBancos(&QBol, bancos, porta);
    });
}

void TFormImprBol::tbListagemClick(TObject *)
{
    tbListagem->SetEnabled(false);
    // The button stays disabled while the report runs. The guard enables it again on every exit,
    // including the early return below.
    const auto reabilita = qScopeGuard([this] { tbListagem->SetEnabled(true); });
    if (!QBol.Active() || QBol.IsEmpty()) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return;
    }
    // The report gets the date from DataImpressaoVale for the server's date, plus the row count,
    // and reads QBol under the name QBol.
    ExecutaRave(QStringLiteral("ListBol.RAV"), {QStringLiteral("Data"), QStringLiteral("Qtde")},
                {kv::DataImpressaoVale(CodigoEmpresa, DataHoraServidor().date()), QString::number(QBol.RecordCount())},
                {{QStringLiteral("QBol"), &QBol}});
}
