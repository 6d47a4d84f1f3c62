/*
 * Shows one customer's analysis in its own window: a tab of open documents topped by a header of
 * purchase and overdue figures, and a tab of the customer's invoices whose items follow the
 * selected invoice. AbrirAnalise is the entry point: it opens the documents query only when the
 * interest routine is available, fills the header from that query's current row, then reopens the
 * invoices, whose AfterScroll reloads the items. The global FormExt points at the live instance
 * from construction until that instance is destroyed, and closing the window closes all three
 * queries.
 */
#include "registers/TFormExt.h"

#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormExt *FormExt = nullptr;


TFormExt::TFormExt(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormExt"));
    SetCaption(QStringLiteral("Análise do Cliente"));
    // A window of its own, with its own button on the task bar.
    setWindowFlag(Qt::Window, true);
    resize(900, 600);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("ANÁLISE DO CLIENTE [v22.06.03.01]"));
    ToolBar1 = kv::BarraPadrao(this, {}, 53, 36);
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabExtrato = new TTabSheet(PageControl1, QStringLiteral("Extrato Financeiro"));
    TabHistorico = new TTabSheet(PageControl1, QStringLiteral("Histórico de Compras"));

    auto *cabecalho = new TGroupBox(TabExtrato, QString());
    cabecalho->SetName(QStringLiteral("GBCabecalho"));
    cabecalho->setGeometry(4, 4, 880, 100);
    // Each header field is a read-only edit placed in the group box; the lambda writes the created
    // edit into the member passed by reference.
    auto leitura = [cabecalho](TEdit *&e, const char *nome, const char *titulo, int x, int y, int largura) {
        e = kv::LeituraEm(cabecalho, nome, titulo, x, y, largura);
    };
    leitura(EditCodigo, "EditCodigo", "Código", 8, 8, 70);
    leitura(EditCliente, "EditCliente", "Cliente", 84, 8, 300);
    leitura(EditPrimCompra, "EditPrimCompra", "Prim.Compra", 390, 8, 90);
    leitura(EditUltCompra, "EditUltCompra", "Ult.Compra", 486, 8, 90);
    leitura(EditMaiorCompra, "EditMaiorCompra", "Maior.Compra", 582, 8, 100);
    leitura(EditMaiorAtraso, "EditMaiorAtraso", "Maior.Atraso", 688, 8, 80);
    leitura(EditVencido, "EditVencido", "Vencido", 774, 8, 100);
    leitura(EditBloq, "EditBloq", "Bloq", 8, 52, 40);
    leitura(EditObsBloq, "EditObsBloq", "Obs.Bloq", 54, 52, 820);

    kv::RotuloEm(TabExtrato, "Títulos Abertos", 4, 108);
    // The figures of the header come with the document rows; the aggregates
    // are over every company, the customer given once.
    kv::PreparaConsultaLeitura(QueryTitulos, DsTitulos, "QueryTitulos", QStringLiteral(R"(
with p as (select cast(:0 as integer) as cliente)
select parcod, pardes, clidpcomp, cliducomp, mc.maior_compra, ma.maior_atraso, ve.vencido, clibloq, clibloqobs,
       docdvenc, cast(docdlan as date) as docdlan, cart_descricao, docsta, tctdoc, docv,
       greatest(current_date - docdvenc, 0) as atraso,
       f_calc_juros(docempparcod,docdvenc,docv,'J') as juros,
       f_calc_juros(docempparcod,docdvenc,docv,'M') as montante,
       docbancod, docag, doccc
  from p
  join doc on docdevparcod = p.cliente
  join par on parcod = docdevparcod
  join cli on cliparcod = docdevparcod
  join tc on tccod = doctccod
  left join carteiras on cart_codigo = doc_cart_codigo
  left join (select max(nfvl) as maior_compra from nf join opnf on opnfcod = nfopnfcod and opnftopnfcod = 'VE', p
              where nfparcod = p.cliente and nfsta is distinct from 'EX') mc on true
  left join (select max(cast(docdpag as date) - docdvenco) as maior_atraso from doc, p
              where docdevparcod = p.cliente and docsta is distinct from 'EX') ma on true
  left join (select sum(docv) as vencido from doc, p
              where docdevparcod = p.cliente and docdpag is null and docdvenc <= current_date
                and docsta is distinct from 'EX') ve on true
 where docsta in ('AN','LA','DD','DR','RE','EP','PT')
 order by docdvenc)"));
    DBGridTitulos = kv::GradeEm(TabExtrato, "DBGridTitulos", &DsTitulos, 4, 124, 880, 300,
                          {{"docdvenc", "D.Venc"},
                           {"docdlan", "D.Lan"},
                           {"cart_descricao", "Carteira"},
                           {"docsta", "Sta"},
                           {"tctdoc", "COB"},
                           {"docv", "Valor"},
                           {"atraso", "Atraso"},
                           {"juros", "Juros"},
                           {"montante", "Vl+Juros"},
                           {"docbancod", "Banco"},
                           {"docag", "Ag"},
                           {"doccc", "C.Corr"}});
    // Holds the reason the documents are not listed and is empty when they are; drawn in red.
    LabelIndisponivel = new TLabel(TabExtrato, QString());
    LabelIndisponivel->SetName(QStringLiteral("LabelIndisponivel"));
    LabelIndisponivel->setGeometry(4, 430, 880, 16);
    LabelIndisponivel->Font()->SetColor(clRed);

    // Lists every invoice of the customer across all companies and statuses, newest issue date
    // first.
    kv::PreparaConsultaLeitura(QueryNotas, DsNotas, "QueryNotas",
            QStringLiteral("select nfempparcod,parcod,pardes,nfdtemi,nfnum,nfserie,nfvl,nfsta,nfopnfcod,opnfdes,"
                           "opnftopnfcod from nf join opnf on nfopnfcod=opnfcod join par on nfparcod=parcod where "
                           "nfparcod=:0 order by nfdtemi desc"));
    DBGridNotas = kv::GradeEm(TabHistorico, "DBGridNotas", &DsNotas, 4, 4, 880, 240,
                        {{"nfempparcod", "Empresa"},
                         {"parcod", "Cliente"},
                         {"pardes", "Razão Social"},
                         {"nfdtemi", "D.Emissão"},
                         {"nfnum", "NF"},
                         {"nfserie", "Série"},
                         {"nfvl", "Valor"},
                         {"nfsta", "Sta"},
                         {"nfopnfcod", "Opnf.Cód"},
                         {"opnfdes", "Opnf.Descrição"},
                         {"opnftopnfcod", "Opnf.Tipo"}});
    // A line without quantity (a value complement) has no unit value.
    kv::PreparaConsultaLeitura(QueryItens, DsItens, "QueryItens",
            QStringLiteral("select procod,prodes, nfiuveun,nfiqtde,(nfivl/nullif(nfiqtde,0)) as v_un,nfivl from nfi join pro on "
                           "nfiprocod=procod join uve on nfiuvecod=uvecod where nfinfparcod=:0 and nfinfnum=:1 and "
                           "nfinfserie=:2 and nfinfempparcod=:3"));
    DBGridItens = kv::GradeEm(TabHistorico, "DBGridItens", &DsItens, 4, 250, 880, 200,
                        {{"procod", "Produto.Cód"},
                         {"prodes", "Produto.Descrição"},
                         {"nfiuveun", "Un"},
                         {"nfiqtde", "Qtde"},
                         {"v_un", "Vl.Un"},
                         {"nfivl", "Valor"}});
    // The items follow the invoice chosen.
    QueryNotas.AfterScroll = [this](TDataSet *ds) {
        // Closed before the empty check so an empty invoice list leaves the items grid empty
        // instead of showing the previous invoice's items.
        QueryItens.Close();
        if (ds->IsEmpty())
            return;
        auto f = [ds](const char *nome) { return ds->FieldByName(QString::fromLatin1(nome))->Value(); };
        // Values go in the order of :0 to :3 in QueryItens: customer, number, series, company.
        QueryItens.Params[0].SetValue(f("parcod"));
        QueryItens.Params[1].SetValue(f("nfnum"));
        QueryItens.Params[2].SetValue(f("nfserie"));
        QueryItens.Params[3].SetValue(f("nfempparcod"));
        AbreTabela(&QueryItens);
    };

    tbSair->OnClick = [this](TObject *) { Close(); };
    // The next AbrirAnalise reopens the documents and invoices, and the invoices' AfterScroll
    // reopens the items.
    OnClose = [this](TObject *, TCloseAction &) {
        QueryTitulos.Close();
        QueryNotas.Close();
        QueryItens.Close();
    };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
    PageControl1->SetActivePage(TabExtrato);
    FormExt = this;
}

TFormExt::~TFormExt()
{
    // Cleared only while it still points here, so a newer instance keeps its pointer.
    if (FormExt == this)
        FormExt = nullptr;
}

void TFormExt::AbrirAnalise(int cliente)
{
    // Closed first so that, when the interest routine is missing, neither the grid nor the header
    // shows a previous customer's data.
    QueryTitulos.Close();
    // The interest comes from the receivables' routine; without it the open
    // documents are not listed, and the screen says why.
    QString falta;
    // The check signals absence by throwing an Exception; only its message is kept and the form
    // carries on.
    try {
        kv::ExigeJurosRecebiveis();
    } catch (const Exception &e) {
        falta = e.Message();
    }
    // Set even when empty, which clears a message left by an earlier call.
    LabelIndisponivel->SetCaption(falta);
    if (falta.isEmpty()) {
        QueryTitulos.Params[0].SetAsInteger(cliente);
        AbreTabela(&QueryTitulos);
    }
    // Must follow the opening of QueryTitulos, since the header reads that query's current row.
    mostraCabecalho();
    // The invoices open whether or not the documents could be listed.
    QueryNotas.Close();
    QueryNotas.Params[0].SetAsInteger(cliente);
    AbreTabela(&QueryNotas);
}

void TFormExt::mostraCabecalho()
{
    // With the query closed or empty, every header field is set blank rather than left with old
    // text.
    const bool linha = QueryTitulos.Active() && !QueryTitulos.IsEmpty();
    auto texto = [&](const char *nome) {
        return linha ? QueryTitulos.FieldByName(QString::fromLatin1(nome))->DisplayText() : QString();
    };
    auto data = [&](const char *nome) {
        if (!linha)
            return QString();
        const TField *f = QueryTitulos.FieldByName(QString::fromLatin1(nome));
        // Dates show as dd/MM/yyyy with the time part dropped; a null gives a blank field.
        return f->IsNull() ? QString() : f->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    };
    auto valor = [&](const char *nome) {
        if (!linha)
            return QString();
        const TField *f = QueryTitulos.FieldByName(QString::fromLatin1(nome));
        // Amounts use the pattern #,##0.00, so 1234.5 is written with grouping and two decimals as
        // 1,234.50; a null gives a blank field.
        return f->IsNull() ? QString() : f->AsDecimal().format(u"#,##0.00");
    };
    EditCodigo->SetText(texto("parcod"));
    EditCliente->SetText(texto("pardes"));
    EditPrimCompra->SetText(data("clidpcomp"));
    EditUltCompra->SetText(data("cliducomp"));
    EditMaiorCompra->SetText(valor("maior_compra"));
    // Maior_atraso is a day count, so it goes through the plain text path and not through the
    // amount format.
    EditMaiorAtraso->SetText(texto("maior_atraso"));
    EditVencido->SetText(valor("vencido"));
    EditBloq->SetText(texto("clibloq"));
    EditObsBloq->SetText(texto("clibloqobs"));
}
