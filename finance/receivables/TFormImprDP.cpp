/*
 * Prints duplicatas, the installments of accounts of type CRC and CRO. kv::SqlDuplicatas turns a
 * FiltroDuplicatas into one statement and its parameter list. Selecionar fills that filter from
 * the screen and opens QDP with cached updates, and every row arrives marked. Printing narrows QDP
 * to the marked rows. Layout 4 then runs the Duplicata.RAV report with company data; the other
 * layouts print text to a chosen port and save the layout in conf, which FormShow reads back.
 */
#include "finance/receivables/ContratoCobranca.h"
#include "finance/receivables/TFormImprDP.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TFormAguarde.h"
#include "finance/receivables/ImpressaoBoletos.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QScopeGuard>

TFormImprDP *FormImprDP = nullptr;

namespace kv {

QString SqlDuplicatas(const FiltroDuplicatas &f, QVariantList &p)
{
    // The company is always :0. param appends a value and returns the placeholder for its index.
    // With number and client both filled, the text gains " and cprdocnum = :1 and cprparcod = :2"
    // and p becomes {company, number value, client value}.
    p = {f.empresa};
    auto param = [&p](const QVariant &v) {
        p << v;
        return QStringLiteral(":") + QString::number(p.size() - 1);
    };
    // Effected rows take due date, posting date and value from the doc rows linked through cde,
    // and report cprcod as 0. The other rows take these from the cprpg installment itself.
    const bool ef = f.efetivados;
    // total counts the live installments (status not D or X) of every account with the same
    // document number, series, partner and company, so a document spread over several accounts
    // counts all of their installments.
    QString sql = QStringLiteral(
        "select distinct (select count(x.cprpgcod) from cpr y join cprpg x on x.cprpgcprcod = y.cprcod and "
        "x.cprpgcprempparcod = y.cprempparcod and x.cprpgsta not in ('D','X') where y.cprdocnum = cpr.cprdocnum and "
        "y.cprdocserie = cpr.cprdocserie and y.cprparcod = cpr.cprparcod and y.cprempparcod = cpr.cprempparcod) as "
        "total,");
    // documento is number-series/installment: number 1500, series 1 and installment 2 give
    // 1500-1/2.
    sql += ef ? QStringLiteral("docdvenc as dvenc,docdlan as dlan,cast(cprdocnum || '-' || cprdocserie || '/' || "
                               "cdecprpgcod as varchar(40)) as documento,docv as valor,0 as cprcod,cdecprpgcod as "
                               "cod_parcela,")
              : QStringLiteral("cprpgdvenc as dvenc,cprdlan as dlan,cast(cprdocnum || '-' || cprdocserie || '/' || "
                               "cprpgcod as varchar(40)) as documento,cprpgv as valor,cprcod,cprpgcod as cod_parcela,");
    // chk is the constant 'X', so every row arrives marked.
    sql += QStringLiteral(
        "parcod,parrua,pardes,parcnpjcpf,parierg,parcep,cprvt,cprdocnum,cliruacob,clibaicob,clifonecob,clicepcob,"
        "mundes,munufsigla,tcban,nfvl,nfvc,nfnum,locdes,cast('X' as char(1)) as chk "
        "from cpr join cprpg on cprpgsta not in ('D','X') and cprtipo in ('CRC','CRO') and cprpgcprcod = cprcod and "
        "cprpgcprempparcod = cprempparcod and cprempparcod = :0 join par on parcod = cprparcod ");
    // An effected row needs a cde link to a doc whose status is not RN, EX or BA, and it takes its
    // collection type from that doc. A non-effected row takes the type from its installment. In
    // both modes, types with tctdoc 'CH' are left out.
    sql += ef ? QStringLiteral("join cde on cdecprpgcprempparcod = cprpgcprempparcod and cdecprpgcprcod = cprpgcprcod "
                               "and cdecprpgcod = cprpgcod join doc on docempparcod = cdecprpgcprempparcod and doccod = "
                               "cdedoccod and (docsta not in ('RN','EX','BA')) join tc on doctccod=tccod and "
                               "tctdoc<>'CH' ")
              : QStringLiteral("join tc on cprpgtccod=tccod and tctdoc<>'CH' ");
    // The left joins keep rows that have no client, location, municipality or note. The
    // nfsta<>'EX' test sits in the join, so an excluded note blanks the note columns instead of
    // dropping the row. where 1 = 1 lets every filter below begin with and.
    sql += QStringLiteral("left join cli on cliparcod = parcod left join loc on loccod = cliloccod "
                          "left join mun on muncod = climuncodcob left join nf on cprnfcod = nfcod and nfempparcod = "
                          "cprempparcod and nfsta<>'EX' left join opnf on opnfcod = nfopnfcod where 1 = 1 ");
    // Each text filter applies only when it is not blank after trimming. The series goes as
    // trimmed text; the others go through InteiroDoFiltro with their label.
    if (!f.numero.trimmed().isEmpty())
        sql += QStringLiteral(" and cprdocnum = ") + param(InteiroDoFiltro(f.numero, "Número"));
    if (!f.serie.trimmed().isEmpty())
        sql += QStringLiteral(" and cprdocserie = ") + param(f.serie.trimmed());
    if (!f.cliente.trimmed().isEmpty())
        sql += QStringLiteral(" and cprparcod = ") + param(InteiroDoFiltro(f.cliente, "Cliente"));
    // nfcarcod is null when no note joined, so with this filter set, rows without a note drop out.
    if (!f.carregamento.trimmed().isEmpty())
        sql += QStringLiteral(" and nfcarcod = ") + param(InteiroDoFiltro(f.carregamento, "Carregamento"));
    // The period is written into the text as ISO dates and covers whole days from de to ate.
    // tipoData is clamped to 0..2, choosing cprdlan, cprdemi or nfdsai, so -1 reads as 0 and 5 as
    // 2. With nfdsai, rows without a note drop out.
    if (!f.qualquerData) {
        static const char *const datas[] = {"cprdlan", "cprdemi", "nfdsai"};
        sql += QStringLiteral(" and (Cast(%1 as date) between '%2 00:00:00' and '%3 23:59:59') ")
                   .arg(QLatin1String(datas[qBound(0, f.tipoData, 2)]), f.de.toString(Qt::ISODate),
                        f.ate.toString(Qt::ISODate));
    }
    if (!f.operacao.trimmed().isEmpty())
        sql += QStringLiteral(" and opnfcod = ") + param(InteiroDoFiltro(f.operacao, "Operação de NF"));
    if (f.apenasDuplicata)
        sql += QStringLiteral(" and tctdoc='DP' ");
    // ordem is clamped to 0..4 and picks an output alias, not a table column, so the same order
    // works in both modes. The aliases follow the order of the RGOrdenar options: dlan, dvenc,
    // parcod, valor, cod_parcela.
    static const char *const ordensEf[] = {"dlan", "dvenc", "parcod", "valor", "cod_parcela"};
    sql += QStringLiteral(" order by ") + QLatin1String(ordensEf[qBound(0, f.ordem, 4)]);
    if (!f.crescente)
        sql += QStringLiteral(" desc");
    return sql;
}

} // namespace kv

TFormImprDP::TFormImprDP(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormImprDP"));
    SetCaption(QStringLiteral("Imprimir Duplicatas"));
    SetKeyPreview(true);
    resize(1000, 620);
    ToolBar1 = kv::BarraTela(this);
    tbSelecionar = kv::BotaoBarra(ToolBar1, "tbSelecionar", QStringLiteral("&Selecionar"));
    tbImprimir = kv::BotaoBarra(ToolBar1, "tbImprimir", QStringLiteral("&Imprimir"), QStringLiteral("Impressão de Boletas"));
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));
    // Selecionar enables printing only when QDP has rows.
    tbImprimir->SetEnabled(false);
    auto *f = new TPanel(this);
    f->SetName(QStringLiteral("PanelFiltros"));
    f->SetAlign(alTop);
    f->SetHeight(200);
    TEdit *carDes = nullptr;
    kv::CampoCodigo(f, "Car", QStringLiteral("Carregamento"), 8, 8, EditCar, bbCar, carDes);
    // The loading shows only its code, so the description edit that CampoCodigo makes is hidden.
    carDes->setVisible(false);
    (new TCompCtrl(EditCar))->AceitarDigitos();
    kv::RotuloEm(f, QStringLiteral("Layout"), 400, 11, 50);
    // The option index is the layout number. FormShow selects the one saved in conf, index 4
    // prints through the report, and indexes 0 to 3 go to ImprimeDuplicatasMarcadas.
    cbLayout = kv::ComboLista(f, "cbLayout",
                              {QStringLiteral("Layout Formulario Contínuo 240x140 mm"),
                               QStringLiteral("Layout Pré-Impresso 1"), QStringLiteral("Layout Pré-Impresso 2"),
                               QStringLiteral("Layout Pré-Impresso 3"), QStringLiteral("Layout Jato-Tinta")},
                              452, 8, 260);
    kv::RotuloEm(f, QStringLiteral("Número"), 8, 41, 60);
    EditNumero = new TEdit(f);
    EditNumero->SetName(QStringLiteral("EditNumero"));
    EditNumero->SetBounds(70, 38, 80, 22);
    (new TCompCtrl(EditNumero))->AceitarDigitos();
    kv::RotuloEm(f, QStringLiteral("Série"), 160, 41, 40);
    EditSerie = new TEdit(f);
    EditSerie->SetName(QStringLiteral("EditSerie"));
    EditSerie->SetBounds(202, 38, 40, 22);
    kv::CampoCodigo(f, "Cli", QStringLiteral("Cliente"), 8, 68, EditCli, bbCli, EditCliDes);
    kv::CampoCodigo(f, "Opnf", QStringLiteral("Operação de NF"), 400, 68, EditOpnf, bbOpnf, EditOpnfDes);
    (new TCompCtrl(EditCli))->AceitarDigitos();
    (new TCompCtrl(EditOpnf))->AceitarDigitos();
    CheckApenasDP = new TCheckBox(f, QStringLiteral("Apenas Tipo Duplicata"));
    CheckApenasDP->SetName(QStringLiteral("CheckApenasDP"));
    CheckApenasDP->SetBounds(8, 100, 170, 20);
    // Starts checked, and each click on it reruns Selecionar at once.
    CheckApenasDP->SetChecked(true);
    DtIni = new TDateTimePicker(f);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->SetBounds(190, 98, 100, 22);
    DtFim = new TDateTimePicker(f);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->SetBounds(296, 98, 100, 22);
    CheckQualquerData = new TCheckBox(f, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(402, 99, 110, 20);
    RGTipoData = kv::CriaOpcoes(f, "RGTipoData", QStringLiteral("Data"),
                                {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída")},
                                520, 90, 330, 40);
    RGTipoData->SetColumns(3);
    RGTipoData->SetItemIndex(0);
    // Index 0, Efetivados, sets f.efetivados.
    RGSituacao = kv::CriaOpcoes(f, "RGSituacao", QString(),
                                {QStringLiteral("Efetivados"), QStringLiteral("Não Efetivados")}, 8, 135, 240, 36);
    RGSituacao->SetColumns(2);
    RGSituacao->SetItemIndex(0);
    RGOrdenar = kv::CriaOpcoes(f, "RGOrdenar", QStringLiteral("Ordenar por"),
                               {QStringLiteral("Dt.Lanc."), QStringLiteral("Dt.Venc."), QStringLiteral("Parceiro"),
                                QStringLiteral("Valor"), QStringLiteral("Número Dupl.")},
                               260, 135, 440, 40);
    RGOrdenar->SetColumns(5);
    RGOrdenar->SetItemIndex(0);
    CheckCrescente = new TCheckBox(f, QStringLiteral("Crescente"));
    CheckCrescente->SetName(QStringLiteral("CheckCrescente"));
    CheckCrescente->SetBounds(710, 150, 90, 20);
    // Lookups leave out clients whose parsit is 'I' and operations whose opnfsta is 'I'. An
    // operation's description shows its status after a dash.
    new TCriadorLookup(EditCli, {EditCliDes}, bbCli,
                       kv::ProvedorFixo(QStringLiteral("select pardes from par join cli on cliparcod=:0 and "
                                                       "parsit<>'I' and cliparcod=parcod"),
                                        QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as CPF from par "
                                                       "join cli on cliparcod = parcod where pardes like :0 and "
                                                       "parsit<>'I' order by pardes")));
    new TCriadorLookup(
        EditOpnf, {EditOpnfDes}, bbOpnf,
        kv::ProvedorFixo(QStringLiteral("select opnfdes || ' - ' || opnfsta from opnf where opnfcod=:0 and "
                                        "opnfsta <> 'I'"),
                         QStringLiteral("select opnfcod, opnfdes || ' - ' || opnfsta as Descrição from opnf where "
                                        "opnfdes like :0 and opnfsta <> 'I' order by opnfdes")));
    // Offers loadings that have a note and a status other than EX, with the partner from
    // carparcod, newest first.
    bbCar->OnClick = [this](TObject *) {
        Localiza(nullptr, {EditCar}, {},
                 QStringLiteral("select carcod as Carregamento, pardes as Motorista from nf join car on "
                                "nfpvcarcod=carcod and (carsta <> 'EX') left join par on carparcod=parcod where "
                                "cast(carcod as varchar(254)) like :0 group by carcod,pardes order by carcod desc"),
                 false, true, true);
    };
    kv::PreparaLista(QDP, DsDP, "QDP");
    // With cached updates, edits to QDP rows stay in the query's cache.
    QDP.SetCachedUpdates(true);
    DBGrid1 = kv::GradeLista(this, "DBGrid1", DsDP, alClient, 0);
    kv::AdicionaColunas(DBGrid1, {{"chk", "X", 20},
                                  {"dvenc", "Vencimento", 80},
                                  {"documento", "Documento", 100},
                                  {"valor", "Valor", 80},
                                  {"pardes", "Cliente", 220},
                                  {"parcnpjcpf", "CNPJ/CPF", 110},
                                  {"mundes", "Munícipio", 110},
                                  {"munufsigla", "UF", 30},
                                  {"parcod", "Código", 60},
                                  {"cliruacob", "Rua", 150},
                                  {"clibaicob", "Bairro", 100},
                                  {"clicepcob", "CEP", 70},
                                  {"tcban", "Layout", 50},
                                  {"dlan", "Lançamento", 80},
                                  {"cod_parcela", "Parcela", 50}});
    tbSelecionar->OnClick = [this](TObject *) { Selecionar(); };
    CheckApenasDP->OnClick = [this](TObject *) { Selecionar(); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(86); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](QObject *, quint16 &key, int) {
        if (key == Qt::Key_Escape)
            Close();
    };
}

TFormImprDP::~TFormImprDP()
{
    if (FormImprDP == this)
        FormImprDP = nullptr;
}

void TFormImprDP::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The saved layout is clamped to 0..4. A missing conf row gives a null value whose toInt is 0,
    // so the first layout is chosen.
    cbLayout->SetItemIndex(
        qBound(0, RetornaValor(QStringLiteral("select conflayduplicata from conf where confempparcod = :0"), CodigoEmpresa)
                      .toInt(),
               4));
    kv::DatasDoServidor(DtIni, DtFim);
}

void TFormImprDP::Selecionar()
{
    // The whole filter is read again on each selection, and SqlDuplicatas clamps the radio
    // indexes.
    kv::FiltroDuplicatas f;
    f.empresa = CodigoEmpresa;
    f.efetivados = RGSituacao->ItemIndex() == 0;
    f.carregamento = EditCar->Text();
    f.numero = EditNumero->Text();
    f.serie = EditSerie->Text();
    f.cliente = EditCli->Text();
    f.operacao = EditOpnf->Text();
    f.apenasDuplicata = CheckApenasDP->Checked();
    f.qualquerData = CheckQualquerData->Checked();
    f.tipoData = RGTipoData->ItemIndex();
    f.de = DtIni->Date();
    f.ate = DtFim->Date();
    f.ordem = RGOrdenar->ItemIndex();
    f.crescente = CheckCrescente->Checked();
    QVariantList p;
    const QString sql = kv::SqlDuplicatas(f, p);
    QDP.Close();
    QDP.SQL.SetText(sql);
    // p[0] is the company, and each later value matches its placeholder number.
    for (int i = 0; i < p.size(); ++i)
        QDP.Params[i].SetValue(p[i]);
    AbreTabela(&QDP);
    // Every row comes marked: the first click on the mark title unmarks all.
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral("X"));
    tbImprimir->SetEnabled(!QDP.IsEmpty());
}

void TFormImprDP::DBGrid1DblClick(TObject *)
{
    kv::AlternaMarcaImpressao(&QDP);
}

void TFormImprDP::DBGrid1TitleClick(TColumn *Column)
{
    kv::CliqueTituloLista(&QDP, Column, QStringLiteral("chk"));
}

void TFormImprDP::tbImprimirClick(TObject *)
{
    // There is nothing to print before the first selection.
    if (!QDP.Active())
        return;
    auto marcada = [](TDataSet *ds) { return ds->FieldByName(QStringLiteral("chk"))->AsString() == QLatin1String("X"); };
    // The filter hides rows whose chk is not exactly X, so IsEmpty and the printing below see only
    // marked rows. The guard removes the filter and its handler on every exit, whether by return
    // or by exception.
    QDP.OnFilterRecord = [marcada](TDataSet *ds, bool &aceita) { aceita = marcada(ds); };
    QDP.SetFiltered(true);
    const auto tiraFiltro = qScopeGuard([this] {
        QDP.SetFiltered(false);
        QDP.OnFilterRecord = nullptr;
    });
    // With no row marked, the click does nothing.
    if (QDP.IsEmpty())
        return;
    const int layout = cbLayout->ItemIndex();
    // Layout 4 prints through Duplicata.RAV with no port choice. It returns before the layout is
    // saved.
    if (layout == 4) {
        // The eight company columns come back as one list and are matched by position to the eight
        // report names, pardes to EmpParDes through parierg to EmpParIERG.
        const QVariantList e = RetornaValor(QStringLiteral("select pardes,parfan,parrua,parbai,mundes,munufsigla,"
                                                           "parcnpjcpf,parierg from par join mun on parmuncod = muncod "
                                                           "where parcod =:0"),
                                            CodigoEmpresa)
                                   .toList();
        QStringList valores;
        for (const QVariant &v : e)
            valores << v.toString();
        ExecutaRave(QStringLiteral("Duplicata.RAV"),
                    {QStringLiteral("EmpParDes"), QStringLiteral("EmpParFan"), QStringLiteral("EmpParRua"),
                     QStringLiteral("EmpParBai"), QStringLiteral("EmpMunDes"), QStringLiteral("EmpMunUfSigla"),
                     QStringLiteral("EmpParCnpjCpf"), QStringLiteral("EmpParIERG")},
                    valores, {{QStringLiteral("QDP"), &QDP}});
        return;
    }
    // For layouts 0 to 3, the callback prints the marked rows as text in that layout. It then
    // stores the layout in the company's conf row, with :0 the layout and :1 the company, so
    // FormShow preselects it next time.
    kv::ImprimeComEscolha({EditCar, bbCar}, [&](const QString &porta) {
        kv::ImprimeTextoMesa(porta, QStringLiteral("Duplicata.txt"), [&](kv::SaidaImpressao &saida) {
            ImprimeDuplicatasMarcadas(saida, porta, &QDP, QStringLiteral("chk"), layout);
        });
        ExecutaSQL(QStringLiteral("update conf set conflayduplicata =:0 where confempparcod = :1"),
                   QVariantList{layout, CodigoEmpresa});
    });
}
