/*
 * Sales report and export screen built on sales invoices. Printing picks one of two master lists
 * from a radio choice: customers with their totals, or products with their totals. The other list
 * is reloaded from the current master row through the AfterScroll handlers. All statements come
 * from kv::ConsultaMontada builders that share the filter helpers fornecedor, produto, cliente and
 * documentos. Each helper appends its condition at the point where it is called, usually inside
 * the preceding join's ON clause. Export runs a separate statement, writes it through ExportaDados
 * under a name built from the filters, and reports completion only if a matching file changed
 * after the export began.
 */
#include "reports/TFrmRelCliCompPro.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"
#include "reports/TFrmRelEst.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

TFrmRelCliCompPro *FrmRelCliCompPro = nullptr;

namespace {

// What the export dialog adds to the file name, by kind.
const char *const kExtensoesExportacao[] = {".xlsx", ".txt"};

#define S QStringLiteral

// One supplier per product: a product may have several supplier rows.
const char *const kFornecedorDoProduto =
    "(cast((select pardes from par join fpe on fpeprocod=nfipprocod and fpeforparcod=parcod order by "
    "coalesce(fpetipo,'') <> 'P', pardes limit 1) as varchar(254))) as fornecedor ";

// A description as part of a file name: no folder separators.
QString parteNome(const QString &texto)
{
    // Example: " Ração A/B " becomes "Ração A-B", so the description cannot open a subfolder
    // inside the desktop path.
    QString t = texto.trimmed();
    t.replace(u'/', u'-').replace(u'\\', u'-');
    return t;
}

QString numeroGeral(const kv::Decimal &d)
{
    // Swaps the decimal point for a comma. A value whose text is 1234.5 is sent to the report as
    // "1234,5".
    return d.toString().replace(u'.', u',');
}

} // namespace

TFrmRelCliCompPro::TFrmRelCliCompPro(QWidget *parent) : TForm(parent)
{
    SetName(S("FrmRelCliCompPro"));
    SetCaption(S("Vendas Geral"));
    resize(720, 420);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(S("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    ToolButton1 = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    ToolButton1->SetName(S("ToolButton1"));
    ToolButton1->SetCaption(S("&Imprimir"));
    tbExportar = new TToolButton(ToolBar1, S("tbExportar"), S("Exportar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetCaption(S("&Sair"));

    GroupBox1 = new TGroupBox(this, S("Filtros"));
    GroupBox1->SetName(S("GroupBox1"));
    GroupBox1->SetAlign(alClient);
    RadioGroup1 = new TRadioGroup(GroupBox1, S("Tipo"));
    RadioGroup1->SetName(S("RadioGroup1"));
    RadioGroup1->SetColumns(2);
    RadioGroup1->SetItems({S("Clientes X Produtos"), S("Produtos X Clientes")});
    // With no item chosen, the index is -1. ToolButton1Click then runs the products report, and
    // neither scroll handler reloads the other list, because both test for 0 or 1.
    RadioGroup1->SetItemIndex(-1);
    RadioGroup1->SetBounds(8, 18, 400, 40);
    auto *periodo = new TGroupBox(GroupBox1, S("Período"));
    periodo->SetBounds(8, 64, 230, 50);
    // Builds a date picker inside the period box, with the dd/MM/yyyy display format, at the given
    // x position and with the given starting date.
    auto data = [periodo](const char *nome, int x, QDate dia) {
        auto *d = new TDateTimePicker(periodo);
        d->SetName(QString::fromLatin1(nome));
        d->setDisplayFormat(S("dd/MM/yyyy"));
        d->SetBounds(x, 20, 100, 21);
        d->SetDate(dia);
        return d;
    };
    Dti = data("Dti", 8, QDate(2006, 12, 1));
    Dtf = data("Dtf", 116, QDate(2006, 12, 31));
    CheckQualquerData = new TCheckBox(GroupBox1, S("Qualquer Data"));
    CheckQualquerData->SetName(S("CheckQualquerData"));
    CheckQualquerData->SetBounds(250, 84, 120, 20);

    const ControlesCodigo cli = kv::FiltroCodigo(GroupBox1, "EditCli", "bbCli", "EditCliDes", S("Cliente"), 8, 140);
    EditCli = cli.codigo;
    EditCliDes = cli.descricao;
    // The first statement turns a typed code into the active customer's name. The second searches
    // names with like for the pick list. Partners with parsit 'I' match neither.
    new kv::LigacaoCodigo(EditCli, {EditCliDes}, cli.botao, DMVen ? &DMVen->DsCli : nullptr,
                          kv::SQLFixo(S("select pardes from par join cli on cliparcod=:0 and parsit<>'I' and "
                                        "cliparcod=parcod"),
                                      S("select cliparcod,pardes as Descrição,parcnpjcpf as CPF from par join cli "
                                        "on pardes like :0 and parsit<>'I' and cliparcod=parcod order by pardes;")));
    const ControlesCodigo pro = kv::FiltroCodigo(GroupBox1, "EditPro", "bbPro", "EditProDes", S("Produto"), 8, 180);
    EditPro = pro.codigo;
    EditProDes = pro.descricao;
    // Stays hidden and is filled by the product lookup next to EditPro. The export reads it as the
    // packing (nfipuvessegcod) code.
    Edit2 = new TEdit(GroupBox1);
    Edit2->SetName(S("Edit2"));
    Edit2->SetVisible(false);
    const ControlesCodigo forn =
        kv::FiltroCodigo(GroupBox1, "EditForCod", "bbForn", "EditForDes", S("Fornecedor"), 8, 220);
    EditForCod = forn.codigo;
    EditForDes = forn.descricao;
    // Disabled so that only the supplier lookup can fill it. ArquivoExportacao takes the
    // supplier's name from here.
    EditForDes->SetEnabled(false);
    new kv::LigacaoCodigo(EditForCod, {EditForDes}, forn.botao, nullptr,
                          kv::SQLFixo(S("select pardes as fornecedor from par join fpe on fpeforparcod = parcod and "
                                        "fpeforparcod =:0 "),
                                      S("select distinct fpeforparcod,pardes as fornecedor from par join fpe on  "
                                        "fpeforparcod = parcod and pardes like :0 order by fornecedor ")));
    // The products offered follow the supplier typed.
    new kv::LigacaoCodigo(
        EditPro, {Edit2, EditProDes}, pro.botao, nullptr,
        [this] {
            // The statement is rebuilt each time the lookup runs. With supplier code 15, the join
            // " join fpe on  fpeprocod = procod and fpeforparcod = 15 " limits the offered
            // products to that supplier's. With the supplier field empty, all products are
            // offered.
            const QString f = EditForCod->Text().trimmed().isEmpty()
                                  ? QString()
                                  : S(" join fpe on  fpeprocod = procod and fpeforparcod = ") +
                                        QString::number(kv::CodigoDoEdit(EditForCod)) + u' ';
            const QString s = kv::SQLProdutoEmbalagem(false, f);
            return SQLLookup{s, s};
        },
        {EditPro, Edit2}, {EditProDes});
    auto *rotulo = new TLabel(GroupBox1, S("Qtde Acima de :"));
    rotulo->SetBounds(8, 254, 120, 16);
    Edit3 = new TEdit(GroupBox1);
    Edit3->SetName(S("Edit3"));
    Edit3->SetBounds(8, 270, 80, 21);
    // SoNumero filters each key typed. The quantity threshold is used only by the export.
    Edit3->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };

    QCli.SetName(S("QCli"));
    QCli.SetDatabase(vuzov);
    DsQCli.SetDataSet(&QCli);
    QPro.SetName(S("QPro"));
    QPro.SetDatabase(vuzov);
    DsQPro.SetDataSet(&QPro);
    // Each list's rows bring the other's, for the type chosen only.
    QCli.AfterScroll = [this](TDataSet *) {
        if (RadioGroup1->ItemIndex() == 0)
            recarregaProdutos();
    };
    QPro.AfterScroll = [this](TDataSet *) {
        if (RadioGroup1->ItemIndex() == 1)
            recarregaClientes();
    };
    // The edit mask is set only when the statement returns a dtultcompra column. The values column
    // gets its label and money format in both lists.
    QCli.AfterOpen = [](TDataSet *d) {
        kv::RotulaCampos(*d, {{"valor", "valor|#,#0.00"}});
        if (TField *f = d->FindField(S("dtultcompra")))
            f->SetEditMask(S("!99/99/00;1;_"));
    };
    QPro.AfterOpen = [](TDataSet *d) { kv::RotulaCampos(*d, {{"valor", "valor|#,#0.00"}}); };

    kv::ComportamentoTelaSimples(this);
    // Each time the form is shown, the login in upper case is appended to the caption as it stands
    // at that moment.
    OnShow = [this](TObject *) { SetCaption(Caption() + S(" - [") + LoginUsuario.toUpper() + u']'); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

// Clears the global pointer only when it still points at this form, so a pointer to another
// instance is kept.
TFrmRelCliCompPro::~TFrmRelCliCompPro()
{
    if (FrmRelCliCompPro == this)
        FrmRelCliCompPro = nullptr;
}

// A supplier keeps the products it has a row for; a product with rows for
// several companies counts once.
void TFrmRelCliCompPro::fornecedor(kv::ConsultaMontada &c) const
{
    // The condition goes wherever the builder currently is. In the list statements that is the
    // "join pro" ON clause, so with supplier 15 only items of products that have an fpe row for 15
    // take part.
    if (!EditForCod->Text().trimmed().isEmpty())
        c.Valor(S(" and exists (select 1 from fpe where fpeprocod = procod and fpeforparcod = "),
                kv::CodigoDoEdit(EditForCod), S(") "));
}

void TFrmRelCliCompPro::produto(kv::ConsultaMontada &c) const
{
    // With product 22, " and nfipprocod =22 " narrows the items joined.
    if (!EditPro->Text().trimmed().isEmpty())
        c.Valor(S(" and nfipprocod ="), kv::CodigoDoEdit(EditPro), S(" "));
}

void TFrmRelCliCompPro::cliente(kv::ConsultaMontada &c) const
{
    // Restricts the invoices to the customer's when a customer code is typed.
    if (!EditCli->Text().trimmed().isEmpty())
        c.Valor(S(" and nfparcod ="), kv::CodigoDoEdit(EditCli), S(" "));
}

void TFrmRelCliCompPro::documentos(kv::ConsultaMontada &c) const
{
    // The company's invoices: another company's of the same number sold
    // nothing here.
    c.Valor(S(" and nfempparcod = "), CodigoEmpresa, S(" "));
    // With any date allowed, only the company condition applies.
    if (CheckQualquerData->Checked())
        return;
    // between is inclusive, so invoices issued on both the first and the last day of the period
    // count.
    c.Valor(S(" and (nfdemi between "), Dti->Date());
    c.Valor(S(" and "), Dtf->Date(), S(") "));
}

kv::ConsultaMontada TFrmRelCliCompPro::MontaClientes() const
{
    kv::ConsultaMontada c;
    // One row per customer. Quantities are summed net of bonus: an item of 10 with 2 given as
    // bonus adds 8. The seller's name comes from the customer's clircaparcod.
    c.Linha(S("select distinct parcod as codigo,pardes as nome,parfone as telefone, mundes as cidade,munufsigla as UF,"
              "cliducomp as DtUltCompra ,cli_cabecas_gado as cabecas_gado,cli_av_codigo as area_venda,"
              "Sum(nfiqtde-nfi_qtde_bon) as qtde, sum(nfivt) as valor,(cast((select pardes from par where "
              "parcod=clircaparcod) as varchar(254))) as vendedor from cli join par on  cliparcod=parcod left join mun on "
              "parmuncod=muncod join nf on nfparcod = cliparcod and nfsta<>'EX'  join opnf on opnftopnfcod='VE' and "
              "opnfcod=nfopnfcod join nfi on nfinfnum = nfnum and nfinfparcod = nfparcod and nfinfempparcod = "
              "nfempparcod and nfinfserie = nfserie join pro on nfipprocod=procod "));
    // All four helpers extend the "join pro" ON clause. The seg and sseg joins come after them, so
    // they stay outside the filter.
    fornecedor(c);
    produto(c);
    cliente(c);
    documentos(c);
    c.Linha(S(" left join seg on prosegcod=segcod  left join sseg on nfipuvessegcod=ssegcod  group by  parcod, nome,telefone,"
              "cidade,UF,cabecas_gado,area_venda,vendedor,cliducomp   order by nome  "));
    return c;
}

kv::ConsultaMontada TFrmRelCliCompPro::MontaTotais() const
{
    // The same invoices as the list: sales, none deleted.
    kv::ConsultaMontada c;
    // Has no group by, so the sums cover every item the filters keep and come back as a single
    // row. ToolButton1Click sends that row as the report's final totals.
    c.Linha(S("select Sum(nfiqtde-nfi_qtde_bon) as qtde, sum(nfivt) as valor from cli join nf on nfparcod = cliparcod "
              "and nfsta<>'EX' join opnf on opnftopnfcod='VE' and opnfcod=nfopnfcod join nfi on nfinfnum = nfnum and "
              "nfinfparcod = nfparcod and nfinfempparcod = nfempparcod and nfinfserie = nfserie join pro on "
              "nfipprocod=procod "));
    fornecedor(c);
    produto(c);
    cliente(c);
    documentos(c);
    c.Linha(S(" left join seg on prosegcod=segcod  left join sseg on nfipuvessegcod=ssegcod "));
    return c;
}

kv::ConsultaMontada TFrmRelCliCompPro::MontaProdutos() const
{
    kv::ConsultaMontada c;
    // The inner select gives one row per invoice item. Its description is segment plus subsegment,
    // or prodes when that concatenation is null. The outer select groups by product code and that
    // description.
    c.Linha(S("select nfipprocod as Cod,prodes as Produto,sum(qtde) as qtde,sum(valor) as valor ,") +
            QString::fromLatin1(kFornecedorDoProduto) +
            S("from (select nfipprocod,coalesce(Cast((segdes||' '||ssegdes) as VarChar(254)), cast(pro.prodes as varchar(254))) as prodes, (nfiqtde-nfi_qtde_bon) "
              "as qtde, nfivt as valor from opnf join nf on opnftopnfcod='VE' and opnfcod=nfopnfcod and "
              "nfsta<>'EX' join nfi on nfnum=nfinfnum and nfserie=nfinfserie and nfparcod=nfinfparcod and "
              "nfempparcod=nfinfempparcod join pro on nfipprocod=procod "));
    fornecedor(c);
    cliente(c);
    documentos(c);
    produto(c);
    c.Linha(S(" left join seg on prosegcod=segcod  left join sseg on nfipuvessegcod=ssegcod) as n  group by nfipprocod,prodes  "
              "order by produto "));
    return c;
}

void TFrmRelCliCompPro::recarregaProdutos()
{
    kv::ConsultaMontada c;
    // The products of the current customer row. The customer comes from QCli's codigo column, so
    // cliente(c) is not applied here.
    c.Linha(S("select nfipprocod as Cod,prodes as Produto,sum(qtde) as qtde,sum(valor) as valor ,") +
            QString::fromLatin1(kFornecedorDoProduto) +
            S("from (select nfipprocod,coalesce(Cast((segdes||' '||ssegdes) as VarChar(254)), cast(pro.prodes as varchar(254))) as prodes, (nfiqtde-nfi_qtde_bon) "
              "as qtde, nfivt as valor from opnf join nf on opnftopnfcod='VE' and opnfcod=nfopnfcod and "
              "nfsta<>'EX'"));
    // Placed inside the nf join's ON clause, before nfi is joined.
    c.Valor(S(" and nfparcod="), QCli.FieldByName(S("codigo"))->AsInteger());
    c.Linha(S(" join nfi on nfnum=nfinfnum and nfserie=nfinfserie and nfparcod=nfinfparcod and "
              "nfempparcod=nfinfempparcod join pro on nfipprocod=procod "));
    fornecedor(c);
    produto(c);
    documentos(c);
    c.Linha(S(" left join seg on prosegcod=segcod  left join sseg on nfipuvessegcod=ssegcod) as n  group by nfipprocod,prodes  "
              "order by produto"));
    // The statement is replaced only while the query is closed, and opening it again fires QPro's
    // own handlers.
    QPro.Close();
    c.AplicaEm(QPro);
    QPro.Open();
}

// Whoever bought the product, from sales only: a deleted invoice or a
// return is no purchase.
void TFrmRelCliCompPro::recarregaClientes()
{
    kv::ConsultaMontada c;
    // The customers of the current product row. The product code from QPro's cod column goes into
    // the nfi join. Neither the supplier filter nor the customer filter is applied here.
    c.Linha(S("select distinct parcod as codigo,pardes as nome,parfone as telefone, mundes as cidade,munufsigla as UF,"
              "cliducomp as DtUltCompra,cli_cabecas_gado as cabecas_gado,cli_av_codigo as area_venda,"
              "Sum(nfiqtde-nfi_qtde_bon) as qtde, sum(nfivt) as valor, (cast((select pardes from par where "
              "parcod=clircaparcod) as varchar(254))) as vendedor from cli join par on  cliparcod=parcod left join mun on "
              "parmuncod=muncod join nf on nfparcod = cliparcod and nfsta<>'EX' join opnf on opnftopnfcod='VE' and "
              "opnfcod=nfopnfcod join nfi on nfinfnum = nfnum and nfinfparcod = nfparcod and nfinfempparcod = "
              "nfempparcod and nfinfserie = nfserie "));
    c.Valor(S(" and nfipprocod="), QPro.FieldByName(S("cod"))->AsInteger());
    c.Linha(S(" join pro on nfipprocod=procod "));
    documentos(c);
    c.Linha(S(" left join seg on prosegcod=segcod  left join sseg on nfipuvessegcod=ssegcod "));
    c.Linha(S(" group by  parcod, nome,telefone,cidade,UF,cabecas_gado,area_venda,vendedor,DtUltCompra   order by "
              "nome "));
    QCli.Close();
    c.AplicaEm(QCli);
    QCli.Open();
}

void TFrmRelCliCompPro::ToolButton1Click(TObject *)
{
    // Index 0 prints customers with their products. Any other index, -1 included, prints products
    // with their customers.
    const bool clientes = RadioGroup1->ItemIndex() == 0;
    TQuery &mestre = clientes ? QCli : QPro;
    // Both lists are closed before the master gets its new statement. The detail list is loaded
    // only through the master's AfterScroll handler, when the radio index calls for it.
    QCli.Close();
    QPro.Close();
    try {
        (clientes ? MontaClientes() : MontaProdutos()).AplicaEm(mestre);
        mestre.Open();
        QStringList nomes{S("Data")};
        QStringList valores{kv::DataRelatorio()};
        if (clientes) {
            // A separate query, so the totals never move the cursor of the lists bound to the
            // report.
            TQuery t;
            t.SetDatabase(vuzov);
            MontaTotais().AplicaEm(t);
            t.Open();
            nomes << S("QtdeFinal") << S("ValorFinal");
            valores << numeroGeral(t.FieldByName(S("qtde"))->AsDecimal())
                    << numeroGeral(t.FieldByName(S("valor"))->AsDecimal());
        }
        ExecutaRave(clientes ? S("CliXPro.RAV") : S("ProXCli.RAV"), nomes, valores,
                    {{S("RvQCli"), &QCli}, {S("RvQPro"), &QPro}});
    } catch (...) {
        QCli.Close();
        QPro.Close();
        throw;
    }
    QCli.Close();
    QPro.Close();
}

kv::ConsultaMontada TFrmRelCliCompPro::MontaExportacao() const
{
    kv::ConsultaMontada c;
    // With a customer chosen, the export lists that customer's products, summed per product.
    // Otherwise it lists customers per product and packing.
    if (!EditCli->Text().trimmed().isEmpty()) {
        // What the customer bought: the product filter and the quantity do
        // not apply.
        c.Linha(S("select nfipprocod as Cod,prodes as Produto,sum(qtde) as qtde,sum(valor) as valor from (select "
                  "nfipprocod,coalesce(Cast((segdes||' '||ssegdes) as VarChar(254)), cast(pro.prodes as varchar(254))) as prodes, (nfiqtde-nfi_qtde_bon) as qtde, "
                  "nfivt as valor from opnf join nf on opnftopnfcod='VE' and opnfcod=nfopnfcod and nfsta<>'EX' "));
        cliente(c);
        documentos(c);
        c.Linha(S("join nfi on nfnum=nfinfnum and nfserie=nfinfserie and nfparcod=nfinfparcod and "
                  "nfempparcod=nfinfempparcod join pro on nfipprocod=procod "));
        fornecedor(c);
        c.Linha(S(" left join seg on prosegcod=segcod  left join sseg on nfipuvessegcod=ssegcod) as n  group by "
                  "nfipprocod,prodes  order by produto"));
        return c;
    }
    const QString acima = Edit3->Text().trimmed();
    // The threshold text is parsed before the statement is built, so unreadable text stops the
    // export before any query runs. Empty text gives 0, and the condition is then left out.
    const double quantidade = acima.isEmpty() ? 0.0 : kv::NumeroDigitado(Edit3, S("Qtde Acima de :"));
    c.Linha(S("Select cliente,cli_cabecas_gado as NumAnimais,cliducomp as DtUltCompra,fone,fax,mundes as municipio, "
              "munufsigla as uf, produto,embalagem,sum(qtde) as qtdetotal,sum(venda) as valortotal,vendedor from "
              "(select c.pardes as cliente,cli_cabecas_gado,cliducomp,c.parfone as fone,c.parfax as fax,segdes as "
              "produto,ssegdes as embalagem,(nfiqtde-nfi_qtde_bon) as qtde,nfivt as venda,v.pardes as "
              "vendedor,c.parmuncod from par c join cli on cliparcod=c.parcod join nf on "));
    // The period test sits in the nf join's ON clause, so it is joined by "and" to the nfparcod
    // condition that follows.
    if (!CheckQualquerData->Checked()) {
        c.Valor(S("(nfdemi between "), Dti->Date());
        c.Valor(S(" and "), Dtf->Date(), S(") and "));
    }
    // Unlike the lists, this statement also drops operations whose opnfsta is 'C'.
    c.Linha(S("nfparcod=cliparcod join opnf on nfopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C' and "
              "nfsta<>'EX' join nfi on nfinfparcod=nfparcod and nfinfnum=nfnum and nfinfserie=nfserie and "
              "nfinfempparcod=nfempparcod "));
    c.Valor(S(" and nfempparcod = "), CodigoEmpresa, S(" "));
    if (!EditPro->Text().trimmed().isEmpty()) {
        // Product and packing are tested on the invoice item. The packing comes from the hidden
        // Edit2.
        c.Valor(S(" and (nfipprocod="), kv::CodigoDoEdit(EditPro));
        const QString embalagem = Edit2->Text().trimmed();
        c.Valor(S(") and (nfipuvessegcod="), embalagem.isEmpty() ? QVariant() : QVariant(kv::CodigoDoEdit(Edit2)),
                S(") "));
    }
    // The threshold applies to each item line, not to the sum. With 5, only items whose net
    // quantity is above 5 are summed.
    if (!acima.isEmpty())
        c.Valor(S(" and ((nfiqtde-nfi_qtde_bon)>"), quantidade, S(") "));
    c.Linha(S("join pro on nfipprocod=procod "));
    fornecedor(c);
    c.Linha(S("left join seg on prosegcod=segcod left join sseg on nfipuvessegcod=ssegcod left join par v on "
              "clircaparcod=v.parcod) as a left join mun on parmuncod=muncod  group by cliente,NumAnimais,DtUltCompra,fone,"
              "fax,municipio,uf,produto,embalagem,vendedor  order by cliente"));
    return c;
}

QString TFrmRelCliCompPro::ArquivoExportacao() const
{
    // Dates use dashes so that they can appear in a file name. The period text is built in every
    // case but used only when a date range applies.
    const QString periodo = S(" no periodo ") + Dti->Date().toString(S("dd-MM-yyyy")) + S(" e ") +
                            Dtf->Date().toString(S("dd-MM-yyyy"));
    QString nome;
    if (!EditCli->Text().trimmed().isEmpty()) {
        nome = S("Produtos ");
        if (!EditForCod->Text().trimmed().isEmpty())
            nome += S(" do fornecedor ") + parteNome(EditForDes->Text());
        nome += S(" que ") + parteNome(EditCliDes->Text()) +
                (CheckQualquerData->Checked() ? S(" comprou em qualquer data") : S(" comprou") + periodo);
    } else {
        nome = S("Clientes que compraram ") + parteNome(EditProDes->Text()) +
               (CheckQualquerData->Checked() ? S(" em qualquer data") : periodo);
    }
    // The result has no extension and points into the desktop folder, for example "Clientes que
    // compraram Ração A em qualquer data".
    return QDir(PastaDesktop()).filePath(nome);
}

void TFrmRelCliCompPro::tbExportarClick(TObject *)
{
    // The statement and the file name are both built before the query opens. An unreadable
    // threshold therefore stops the export first.
    const kv::ConsultaMontada c = MontaExportacao();
    const QString arquivo = ArquivoExportacao();
    TQuery q;
    q.SetDatabase(vuzov);
    c.AplicaEm(q);
    q.Open();
    // The completion is said only when a file was written: an empty
    // selection or an export given up writes none.
    QDateTime inicio = QDateTime::currentDateTime();
    // Milliseconds are dropped. A file stamped with whole seconds during the same second as the
    // start still counts, because 10:15:30 is not earlier than 10:15:30.000.
    inicio.setTime(QTime(inicio.time().hour(), inicio.time().minute(), inicio.time().second()));
    ExportaDados(&q, arquivo);
    q.Close();
    // Counts as written only when the name plus one of the known extensions exists and was changed
    // at or after the start. An older file with the same name is not taken as this export.
    const bool gravou = std::any_of(std::begin(kExtensoesExportacao), std::end(kExtensoesExportacao),
                                    [&](const char *ext) {
                                        const QFileInfo f(arquivo + QLatin1String(ext));
                                        return f.exists() && f.lastModified() >= inicio;
                                    });
    if (gravou)
        Mensagem(S("Exportação concluída.\r\n Arquivo: ") + arquivo + S(" gerado no Desktop"), 8);
}
