/*
 * Prints customers with their last sales invoice of the company, filtered by customer and by the
 * number of animals they keep. QCli holds one row per customer, with the latest live invoice and
 * the total value of all of that customer's sales. QCli's AfterScroll reloads QPro with that
 * invoice's items through four positional parameters. QPro computes each item's product
 * description on every record. ToolButton1Click rebuilds QCli from MontaSelecao and passes both
 * queries to the Rave report.
 */
#include "reports/TFrmRelCliQtdeAnimais.h"

#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"
#include "reports/TFrmRelEst.h"

TFrmRelCliQtdeAnimais *FrmRelCliQtdeAnimais = nullptr;

namespace {

#define S QStringLiteral

// The order matches the operators in MontaSelecao: index 0 gives ">", 1 gives "<" and 2 gives "=".
// The combo's text must equal an entry exactly, spaces included.
const QStringList kComparacoesAnimais{S("Superior a :"), S("Inferior a   :"), S("Igual a :")};

} // namespace

TFrmRelCliQtdeAnimais::TFrmRelCliQtdeAnimais(QWidget *parent) : TForm(parent)
{
    SetName(S("FrmRelCliQtdeAnimais"));
    SetCaption(S("Relatório Clientes X Produto."));
    resize(620, 260);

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
    const ControlesCodigo cli = kv::FiltroCodigo(GroupBox1, "EditCli", "bbCli", "EditCliDes", S("Cliente"), 8, 40);
    EditCli = cli.codigo;
    EditCliDes = cli.descricao;
    // Inactive partners are not accepted.
    new kv::LigacaoCodigo(EditCli, {EditCliDes}, cli.botao, DMVen ? &DMVen->DsCli : nullptr,
                          kv::SQLFixo(S("select pardes from par join cli on cliparcod=:0 and parsit<>'I' and "
                                        "cliparcod=parcod"),
                                      S("select cliparcod,pardes as Descrição,parcnpjcpf as CPF from par join cli "
                                        "on pardes like :0 and parsit<>'I' and cliparcod=parcod order by pardes;")));
    auto *rotulo = new TLabel(GroupBox1, S("Qtde de Animais"));
    rotulo->SetBounds(8, 74, 160, 16);
    ComboFlagV = kv::ComboLista(GroupBox1, "ComboFlagV", kComparacoesAnimais, 8, 90, 110);
    // A drop-down with an edit box, so text that is not in the list can be typed. That text gives
    // index -1, which MontaSelecao rejects.
    ComboFlagV->SetStyle(csDropDown);
    ComboFlagV->SetItemIndex(0);
    EditQtdeAnimais = new TEdit(GroupBox1);
    EditQtdeAnimais->SetName(S("EditQtdeAnimais"));
    EditQtdeAnimais->SetBounds(124, 90, 80, 21);

    QCli.SetName(S("QCli"));
    QCli.SetDatabase(vuzov);
    DsQCli.SetDataSet(&QCli);
    QPro.SetName(S("QPro"));
    QPro.SetDatabase(vuzov);
    DsQPro.SetDataSet(&QPro);
    // The four parameters are the invoice number, series, partner and company, in that order. They
    // are set by QCli's AfterScroll.
    QPro.SQL.Add(S("Select * from nfi where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
                   "nfinfempparcod = :3"));
    QPro.AddField(S("ProDes"), ftString, fkCalculated, 254)->SetDisplayLabel(S("Produto"));
    // Runs one RetornaValor lookup per item record, keyed by the item's product code. It shows
    // segment plus subsegment as the product.
    QPro.OnCalcFields = [](TDataSet *d) {
        d->FieldByName(S("ProDes"))
            ->SetAsString(RetornaValor(S("select cast(segdes||' '||ssegdes as varchar(254)) from seg join pro on "
                                         "procod = :0 and segcod=prosegcod join sseg on ssegcod=prossegcod"),
                                       d->FieldByName(S("nfipprocod"))->Value())
                              .toString());
    };
    QPro.AfterOpen = [](TDataSet *d) {
        // Money columns get a two-decimal format only when the query returns them. A missing name
        // is skipped.
        for (const char *c : {"nfivt", "nfivbcicms", "nfivbcicmsret", "nfivret", "nfivisento", "nfivoutros",
                              "nfivipi", "nfivdesprat", "nfivdespnrat", "nfivvsug", "nfivdescrat", "nfivdescnrat",
                              "nfivv", "nfivdesc", "nfivodesp", "nfivtab", "nfi_val_vendido", "nfi_frete",
                              "nfi_seguro"})
            if (TField *f = d->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(S("#,##0.00"));
    };
    QCli.AfterOpen = [](TDataSet *d) {
        kv::RotulaCampos(*d, {{"cli_cabecas_gado", "cli_cabecas_gado|#,##0"}, {"vc", "vc|#,##0.00"}});
        // The document shows through the mask its row set.
        d->FieldByName(S("parcnpjcpf"))->OnGetText = [](TField *f, QString &texto, bool exibicao) {
            // Shows the formatted CNPJ/CPF only when the text is for display and the field has a
            // mask. Otherwise the raw value is returned.
            texto = exibicao && !f->EditMask().isEmpty() ? FormataCNPJCPF(f->AsString()) : f->AsString();
        };
    };
    // Every row brings its invoice's items and shows its document masked.
    QCli.AfterScroll = [this](TDataSet *d) {
        MascaraDocumento(d->FieldByName(S("parcnpjcpf")));
        QPro.Close();
        // Each row's invoice keys fill the parameters by position while QPro is closed. Opening it
        // then brings that invoice's items.
        QPro.Params[0].SetAsInteger(d->FieldByName(S("nfnum"))->AsInteger());
        QPro.Params[1].SetAsString(d->FieldByName(S("nfserie"))->AsString());
        QPro.Params[2].SetAsInteger(d->FieldByName(S("nfparcod"))->AsInteger());
        QPro.Params[3].SetAsInteger(d->FieldByName(S("nfempparcod"))->AsInteger());
        QPro.Open();
    };

    kv::ComportamentoTelaSimples(this);
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFrmRelCliQtdeAnimais::~TFrmRelCliQtdeAnimais()
{
    // Clears the global pointer only when it still names this form.
    if (FrmRelCliQtdeAnimais == this)
        FrmRelCliQtdeAnimais = nullptr;
}

kv::ConsultaMontada TFrmRelCliQtdeAnimais::MontaSelecao() const
{
    kv::ConsultaMontada c;
    // The customer's last live sale of the company (the latest issued, the
    // highest number of that day): one row per customer. Deleted invoices
    // and other companies' sold nothing here, in the last invoice or the
    // sum.
    c.Linha(S("select parcnpjcpf,pardes,parfan,parrua,parbai,parfone, parfax,clicontato,parcep,mundes,munufsigla,"
              "cli_cabecas_gado, nfnum,nfserie,nfparcod,nfempparcod,nfdemi,vc from cli join (select distinct on "
              "(nfparcod) nfnum,nfserie,nfparcod,nfempparcod,nfdemi from nf join opnf on opnftopnfcod ='VE' and "
              "nfopnfcod=opnfcod where nfsta <> 'EX'"));
    c.Valor(S(" and nfempparcod = "), CodigoEmpresa,
            S(" order by nfparcod, nfdemi desc nulls last, nfnum desc, nfserie desc) as clinota on "));
    // The customer and animal conditions are placed before "nfparcod = cliparcod" inside the ON
    // clause of the join to the latest invoice.
    if (!EditCli->Text().trimmed().isEmpty())
        c.Valor(S("nfparcod = "), kv::CodigoDoEdit(EditCli), S(" and "));
    const QString animais = EditQtdeAnimais->Text().trimmed();
    if (!animais.isEmpty()) {
        // With "Inferior a   :" selected and 50 typed, the condition becomes cli_cabecas_gado< 50
        // and.
        const int comparacao = kComparacoesAnimais.indexOf(ComboFlagV->Text());
        if (comparacao < 0)
            throw Exception(S("Escolha a comparação da quantidade de animais."));
        const char *const operadores[] = {">", "<", "="};
        // A number that cannot be read is refused, never listed as 0.
        kv::Decimal valor;
        if (!kv::LeNumeroDigitado(animais, &valor))
            throw Exception(kv::ValorInvalido(S("Qtde de Animais")));
        c.Valor(S("cli_cabecas_gado") + QString::fromLatin1(operadores[comparacao]), valor.toVariant(), S(" and "));
    }
    // vc is the sum of nfvc over all of the customer's live sales of the company, not only over
    // the invoice shown.
    c.Linha(S("nfparcod = cliparcod join (select nfparcod as c,sum(nfvc) as vc from nf join opnf on opnftopnfcod = "
              "'VE' and nfopnfcod=opnfcod where nfsta <> 'EX'"));
    c.Valor(S(" and nfempparcod = "), CodigoEmpresa,
            S(" group by nfparcod) as v on c=cliparcod join par on cliparcod=parcod left join mun on parmuncod=muncod"));
    return c;
}

void TFrmRelCliQtdeAnimais::ToolButton1Click(TObject *)
{
    QCli.Close();
    MontaSelecao().AplicaEm(QCli);
    QCli.Open();
    // Moving to the last row and back reaches every row before RecordCount is read. First leaves
    // the first customer current, with its items loaded by AfterScroll.
    QCli.Last();
    QCli.First();
    // Lets pending screen events run before the report starts.
    Application().ProcessMessages();
    kv::ImprimeArquivoRave(ToolButton1, &QCli, S("CliQtdeAnimais.RAV"), {S("Data"), S("QtdeClientes")},
                           {kv::DataRelatorio(), QString::number(QCli.RecordCount())},
                           {{S("RvCli"), &QCli}, {S("RvQPro"), &QPro}});
}
