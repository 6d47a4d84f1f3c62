/*
 * Lists the company's bank-slip documents that match the screen's filters, lets the user mark rows
 * and prints the marked ones as one report. Atualiza turns the filter controls into
 * kv::FiltroListagemBoletos, gets SQL and parameters from kv::SqlListagemBoletos and reopens
 * QBolDoc; its rows are what DBGrid1 shows. Double-clicking a row toggles its mark and a title
 * click goes to kv::CliqueTituloLista. Printing hands the same QBolDoc to
 * kv::ImprimeListagemBoletos, which filters it to the marked rows while the report runs and then
 * stamps their documents. FrmRelBol is the form's global instance.
 */
#include "finance/receivables/TFrmRelBol.h"

#include "finance/receivables/ContratoCobranca.h"

#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "finance/receivables/ListasVale.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QScopeGuard>

TFrmRelBol *FrmRelBol = nullptr;

namespace kv {

QString SqlListagemBoletos(const FiltroListagemBoletos &f, QVariantList &p)
{
    // Parameter 0 is always the company; each optional filter appends its value and refers to it
    // by its new index. With both devedor and carregamento typed, p is {empresa, devedor,
    // carregamento} and they bind as :1 and :2.
    p = {f.empresa};
    // Every row starts with check 'X', so the whole list is marked when it opens. The filters are
    // appended to the ON clause of the tc join, each ending in "and" so the next one can follow.
    QString sql = QStringLiteral(
        "Select Cast('X' as char(1)) as check,doccod,docempparcod,docdvenc,docdlan,docnum,docv,parcod,pardes,"
        "parcnpjcpf,cliruacob,clibaicob,clicepcob,mundes,munufsigla,tcdes,parierg from doc join tc on "
        "docempparcod=:0 and ");
    // The dates come from QDate in ISO form, not from typed text, so they are inlined and cover
    // the whole of both days.
    if (!f.qualquerData)
        sql += QStringLiteral("docdvenc between '%1 00:00:00' and '%2 23:59:59' and ")
                   .arg(f.de.toString(Qt::ISODate), f.ate.toString(Qt::ISODate));
    if (!f.devedor.trimmed().isEmpty()) {
        p << InteiroDoFiltro(f.devedor, "Devedor");
        sql += QStringLiteral("docdevparcod=:%1 and ").arg(p.size() - 1);
    }
    if (!f.carregamento.trimmed().isEmpty()) {
        p << InteiroDoFiltro(f.carregamento, "Carregamento");
        // A loading matches a document when one of that loading's invoices of the same company has
        // a number that, as text, equals docnum.
        sql += QStringLiteral("exists (select 1 from nf where nfpvcarcod = :%1 and nfempparcod = docempparcod and "
                              "cast(nfnum as varchar) = docnum) and ")
                   .arg(p.size() - 1);
    }
    sql += f.impressos ? QStringLiteral("docimpresso = 'S' and ") : QStringLiteral("docimpresso = 'N' and ");
    // Closes the chain of "and"s and orders the rows by debtor name, then by due date.
    sql += QStringLiteral("docsta='LA' and tctdoc='BO' and doctccod=tccod join par on docdevparcod=parcod "
                          "left join cli on parcod=cliparcod left join mun on muncod=climuncodcob "
                          "order by pardes,docdvenc");
    return sql;
}

bool ImprimeListagemBoletos(TDataSet &lista)
{
    // A row counts as marked only when check is exactly "X", with no trimming.
    auto marcada = [](TDataSet *ds) {
        return ds->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    };
    // The keys (doccod, docempparcod) are collected before the filter is set, because the filter
    // changes which rows the loop would visit.
    QList<QVariantList> documentos;
    if (lista.Active())
        for (lista.First(); !lista.Eof(); lista.Next())
            if (marcada(&lista))
                documentos << QVariantList{lista.FieldByName(QStringLiteral("doccod"))->AsInteger(),
                                           lista.FieldByName(QStringLiteral("docempparcod"))->AsInteger()};
    if (documentos.isEmpty()) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return false;
    }
    // The report reads the marked rows only.
    lista.OnFilterRecord = [marcada](TDataSet *ds, bool &aceita) { aceita = marcada(ds); };
    // The scope guard removes the filter and its handler even if the report throws, so the grid
    // shows every row again.
    lista.SetFiltered(true);
    const auto tiraFiltro = qScopeGuard([&lista] {
        lista.SetFiltered(false);
        lista.OnFilterRecord = nullptr;
    });
    ExecutaRave(QStringLiteral("ListBolDoc.RAV"), {QStringLiteral("Data"), QStringLiteral("Qtde")},
                {DataImpressaoVale(CodigoEmpresa, DataHoraServidor().date()), QString::number(documentos.size())},
                {{QStringLiteral("QBolDoc"), &lista}});
    // The stamp runs only after ExecutaRave returns, and all rows share one transaction: a failing
    // update rolls back the earlier ones and the exception goes to the caller.
    vuzov->StartTransaction();
    try {
        for (const QVariantList &d : documentos)
            ExecutaSQL(QStringLiteral("update doc set docimpresso='S' where doccod=:0 and docempparcod=:1"), d);
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
    return true;
}

} // namespace kv

TFrmRelBol::TFrmRelBol(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmRelBol"));
    SetCaption(QStringLiteral("Imprimir Listagem de boletos"));
    SetKeyPreview(true);
    resize(980, 600);
    ToolBar1 = kv::BarraTela(this);
    tbImprimir = kv::BotaoBarra(ToolBar1, "tbImprimir", QStringLiteral("&Imprimir"));
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));
    auto *f = new TPanel(this);
    f->SetName(QStringLiteral("PanelFiltros"));
    f->SetAlign(alTop);
    f->SetHeight(100);
    TEdit *carDes = nullptr;
    // The loading is identified by its code alone, so its description field is hidden.
    kv::CampoCodigo(f, "Car", QStringLiteral("Carregamento"), 8, 8, EditCar, bbCar, carDes);
    carDes->setVisible(false);
    kv::CampoCodigo(f, "Dev", QStringLiteral("Devedor"), 8, 38, EditDev, bbDev, EditDevDes);
    kv::RotuloEm(f, QStringLiteral("Vencimento"), 8, 71, 80);
    DtIni = new TDateTimePicker(f);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtIni->SetBounds(90, 68, 100, 22);
    DtFim = new TDateTimePicker(f);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtFim->SetBounds(196, 68, 100, 22);
    CheckQualquerData = new TCheckBox(f, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(304, 69, 110, 20);
    RGImpressos = kv::CriaOpcoes(f, "RGImpressos", QString(),
                                 {QStringLiteral("Impressos"), QStringLiteral("Não Impressos")}, 430, 60, 260, 34);
    RGImpressos->SetColumns(2);
    // Index 1 is "Não Impressos", so the list opens with the documents not yet printed.
    RGImpressos->SetItemIndex(1);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetAlign(alBottom);
    StatusBar1->AddPanel(200);
    kv::PreparaLista(QBolDoc, DSBolDoc, "QBolDoc");
    QBolDoc.SetCachedUpdates(true);
    DBGrid1 = kv::GradeLista(this, "DBGrid1", DSBolDoc, alClient, 0);
    kv::AdicionaColunas(DBGrid1, {{"check", "X", 20},
                                  {"docdvenc", "Vencimento", 80},
                                  {"docdlan", "Data de Lançamento", 120},
                                  {"docnum", "Documento", 90},
                                  {"docv", "Valor", 80},
                                  {"parcod", "Devedor", 60},
                                  {"pardes", "Razão", 220},
                                  {"parcnpjcpf", "CNPJ/CPF", 110},
                                  {"cliruacob", "Rua", 160},
                                  {"clibaicob", "Bairro", 100},
                                  {"clicepcob", "CEP", 70},
                                  {"mundes", "Município", 110},
                                  {"munufsigla", "UF", 30},
                                  {"tcdes", "Boleto", 100},
                                  {"parierg", "Inscr. Est.", 90}});

    new TCriadorLookup(EditDev, {EditDevDes}, bbDev,
                       kv::ProvedorFixo(QStringLiteral("select pardes as Descrição from par where parcod=:0"),
                                        QStringLiteral("select parcod as Código,pardes as Razão, parfan as Fantasia, "
                                                       "parcnpjcpf as CNPJCPF from par where pardes like :0 order by "
                                                       "Razão;")));
    (new TCompCtrl(EditCar))->AceitarDigitos();
    bbCar->OnClick = [this](TObject *) {
        // Searches the company's loadings that have an 'FT' status row and are not in any of the
        // listed statuses, newest code first. The "data" column is the time of an 'MT' status row.
        // When a loading is picked, the list is rebuilt.
        if (Localiza(nullptr, {EditCar}, {},
                     QStringLiteral("select carcod, (select carsdhi from cars where carscarsta= 'MT' and carscarcod "
                                    "=carcod and carscarempparcod =carempparcod limit 1) as data, carsta from car join "
                                    "cars on carempparcod = ")
                         + QString::number(CodigoEmpresa)
                         + QStringLiteral(" and carsta not in ('EX','AT','ET','AE','EF') and carcod = carscarcod and "
                                          "carempparcod = carscarempparcod and carscarsta = 'FT' where cast(carcod "
                                          "as varchar(254)) like :0 Order by carcod desc,data"),
                     false, true, true))
            Atualiza();
    };
    EditCar->OnExit = [this](TObject *) {
        // Leaving the field reruns the query unless PesquisaAberta is set.
        if (!PesquisaAberta)
            Atualiza();
    };
    EditDev->OnExit = [this](TObject *) {
        if (!PesquisaAberta)
            Atualiza();
    };
    DtIni->OnChange = [this](TObject *) { Atualiza(); };
    DtFim->OnChange = [this](TObject *) { Atualiza(); };
    CheckQualquerData->OnClick = [this](TObject *) { Atualiza(); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    OnKeyDown = [this](QObject *, quint16 &key, int) {
        if (key == Qt::Key_Escape)
            Close();
    };
    // Both dates default to the server's current day.
    const QDate hoje = DataHoraServidor().date();
    DtIni->SetDate(hoje);
    DtFim->SetDate(hoje);
}

TFrmRelBol::~TFrmRelBol()
{
    // The global is cleared only when it still points at this form, so a newer instance stays
    // registered.
    if (FrmRelBol == this)
        FrmRelBol = nullptr;
}

void TFrmRelBol::Atualiza()
{
    kv::FiltroListagemBoletos f;
    f.empresa = CodigoEmpresa;
    f.carregamento = EditCar->Text();
    f.devedor = EditDev->Text();
    f.qualquerData = CheckQualquerData->Checked();
    f.de = DtIni->Date();
    f.ate = DtFim->Date();
    // Index 0 of RGImpressos is "Impressos".
    f.impressos = RGImpressos->ItemIndex() == 0;
    QVariantList parametros;
    const QString sql = kv::SqlListagemBoletos(f, parametros);
    // The query is closed before its SQL and parameters are replaced. Parameters are bound by
    // position, in the order SqlListagemBoletos appended them.
    QBolDoc.Close();
    QBolDoc.SQL.SetText(sql);
    for (int i = 0; i < parametros.size(); ++i)
        QBolDoc.Params[i].SetValue(parametros[i]);
    AbreTabela(&QBolDoc);
    // The count covers every listed row, marked or not.
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qtde de Boletos: ") + QString::number(QBolDoc.RecordCount()));
}

void TFrmRelBol::DBGrid1DblClick(TObject *)
{
    kv::AlternaMarca(&QBolDoc);
}

void TFrmRelBol::DBGrid1TitleClick(TColumn *Column)
{
    kv::CliqueTituloLista(&QBolDoc, Column);
}

void TFrmRelBol::tbImprimirClick(TObject *)
{
    tbImprimir->SetEnabled(false);
    // The button stays disabled while the report and the stamp run, so a second click cannot print
    // twice. The guard enables it again on return or on an exception. Whether anything was printed
    // is not used here.
    const auto reabilita = qScopeGuard([this] { tbImprimir->SetEnabled(true); });
    kv::ImprimeListagemBoletos(QBolDoc);
}
