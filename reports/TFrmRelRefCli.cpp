/*
 * Builds the customer references screen in code and drives its three linked queries. A panel of
 * code lookups, a state edit and a municipality lookup feeds MontaSelecao, which assembles the
 * customer statement that Selecionar opens in QCli. Each move in QCli reopens QRef and QRefBanc
 * for the current customer, so the two lower grids follow the selected row. Export and print both
 * read QCli together with those two detail queries, and export refuses to run on a closed or empty
 * selection.
 */
#include "reports/TFrmRelRefCli.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "finance/TDMFin.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"
#include "reports/TFrmRelEst.h"
#include "shell/DatasetsCompartilhados.h"

#include <QDir>

// The destructor clears this pointer only while it still points at the form being destroyed.
TFrmRelRefCli *FrmRelRefCli = nullptr;

namespace {

#define S QStringLiteral

// Points the query at the shared connection vuzov and at its data source, then creates a read-only
// grid that fills the parent and reads from that source.
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource &fonte, TQuery &consulta, const char *nomeConsulta)
{
    consulta.SetName(QString::fromLatin1(nomeConsulta));
    consulta.SetDatabase(vuzov);
    fonte.SetDataSet(&consulta);
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetAlign(alClient);
    g->SetReadOnly(true);
    g->SetDataSource(&fonte);
    return g;
}

} // namespace

TFrmRelRefCli::TFrmRelRefCli(QWidget *parent) : TForm(parent)
{
    SetName(S("FrmRelRefCli"));
    SetCaption(S("Imprimir Listagem de boletos"));
    resize(1000, 700);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(S("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbImprimir->SetCaption(S("&Imprimir"));
    ToolButton1 = new TToolButton(ToolBar1, S("ToolButton1"), S("Exportar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetCaption(S("&Sair"));

    GroupBox1 = new TGroupBox(this, S("Filtros"));
    GroupBox1->SetName(S("GroupBox1"));
    GroupBox1->SetAlign(alTop);
    GroupBox1->SetHeight(256);
    // One row per code lookup: the names of the code edit, description edit and button, the
    // caption, where to store the two created edits, the by-code and by-description statements,
    // and the data source handed to the lookup.
    struct Filtro {
        const char *codigo, *descricao, *botao, *rotulo;
        TEdit **cod, **des;
        const char *porCodigo, *busca;
        TDataSource *fonte;
    };
    // When a data module does not exist yet, the lookup gets a null data source and the module is
    // not dereferenced.
    const Filtro filtros[] = {
        {"EditVen2", "EditAVDes2", "bbAv2", "Vendedor", &EditVen2, &EditAVDes2,
         "select pardes from rca join par on rcaparcod=parcod and parsit='A' where parcod=:0",
         "select parcod,pardes from rca join par on rcaparcod=parcod and parsit='A' where pardes like :0 order by "
         "pardes",
         kv::CadastrosComp ? &kv::CadastrosComp->DsPar : nullptr},
        {"EditLocCod", "EditLocDes2", "bbLoc2", "Localidade", &EditLocCod, &EditLocDes2,
         "select locdes from loc where loccod =:0", "select loccod,locdes from loc where locdes like :0 order by locdes",
         DMVen ? &DMVen->DsLoc : nullptr},
        {"EditRotaCod", "EditRotaDes", "bbRota", "Rota", &EditRotaCod, &EditRotaDes,
         "Select RotaDes as Descricao from rota where Rotacod =:0 ",
         "Select Rotacod,RotaDes as Descricao from Rota where RotaDes Like :0 Order By Descricao ",
         DMVen ? &DMVen->DsRota : nullptr},
        {"EditTcCod", "EditTcDes", "bbTc", "Tipo de Cobrança", &EditTcCod, &EditTcDes,
         "select tcdes as descricao from doc join tc on doctccod=tccod and doctipo in ('CPF','CPO') and docsta not in "
         "('BA','RN','EX') and tccod =:0",
         "select distinct tccod as codigo,tcdes as descricao from doc join tc on doctccod=tccod and doctipo in "
         "('CPF','CPO') and docsta not in ('BA','RN','EX') and tcdes like :0 order by descricao ",
         DMFin ? &DMFin->DsTC : nullptr},
        {"EditRaCod", "EditRaDes2", "bbRa2", "Ramo Atividade", &EditRaCod, &EditRaDes2,
         "select rades from ra where racod =:0", "select racod,rades from ra where rades like :0 order by rades",
         DMVen ? &DMVen->DsRA : nullptr},
        {"EditRelAv", "EditRelAvDes", "bbRelAv", "Area de Venda", &EditRelAv, &EditRelAvDes,
         "select av_descricao from area_venda where av_codigo=:0",
         "select av_codigo,av_descricao from area_venda where av_descricao like :0 order by av_descricao",
         DMVen ? &DMVen->DsArea_Venda : nullptr},
    };
    // The six filters stack from y=34 in steps of 38, at 34, 72, 110, 148, 186 and 224, inside the
    // 256-pixel group height.
    int y = 34;
    for (const Filtro &f : filtros) {
        const ControlesCodigo c =
            kv::FiltroCodigo(GroupBox1, f.codigo, f.botao, f.descricao, QString::fromUtf8(f.rotulo), 8, y);
        *f.cod = c.codigo;
        *f.des = c.descricao;
        // Binds the code edit, description edit and button to the fixed by-code and by-description
        // statements; the form keeps no pointer to this object.
        new kv::LigacaoCodigo(c.codigo, {c.descricao}, c.botao, f.fonte,
                              kv::SQLFixo(QString::fromUtf8(f.porCodigo), QString::fromUtf8(f.busca)));
        // Each caption sits above its own field, clear of the field above.
        y += 38;
    }
    auto *rotuloUF = new TLabel(GroupBox1, S("UF"));
    rotuloUF->SetBounds(520, 18, 40, 16);
    EditFUF = new TEdit(GroupBox1);
    EditFUF->SetName(S("EditFUF"));
    EditFUF->SetBounds(520, 34, 30, 21);
    EditFUF->SetMaxLength(2);
    EditFUF->SetCharCase(ecUpperCase);
    // Only letters reach the two-character state edit, upper-cased as they are typed.
    EditFUF->OnKeyPress = [](TObject *, QChar &k) { SoLetras(k); };
    const ControlesCodigo mun =
        kv::FiltroCodigo(GroupBox1, "EditFMunCod", "bbFMun", "EditFMunDes", S("Município"), 520, 74);
    EditFMunCod = mun.codigo;
    EditFMunDes = mun.descricao;
    // This lookup takes its statements from a callback rather than from fixed text, so each search
    // reads the state as it is typed at that moment.
    new kv::LigacaoCodigo(EditFMunCod, {EditFMunDes}, mun.botao, nullptr, [this] { return SQLMunicipio(); });
    ComboEnd = kv::ComboLista(GroupBox1, "ComboEnd", {S("Endereço de Cadastro"), S("Endereço de Entrega")}, 520, 114,
                              180);
    bbSelecionar = new TButton(GroupBox1, S("&Selecionar"));
    bbSelecionar->SetName(S("bbSelecionar"));
    bbSelecionar->SetBounds(520, 150, 100, 25);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(S("StatusBar1"));
    for (int i = 0; i < 3; ++i)
        StatusBar1->AddPanel(250);
    StatusBar1->SetAlign(alBottom);

    auto *grupoCli = new TGroupBox(this, S("Clientes"));
    grupoCli->SetAlign(alTop);
    grupoCli->SetHeight(260);
    DBGrid1 = grade(grupoCli, "DBGrid1", dsCli, QCli, "QCli");
    // Labelled though the grid does not show them: the export carries them.
    QCli.AfterOpen = [](TDataSet *d) {
        kv::RotulaCampos(*d, {{"parcel", "Celular"}, {"clilimdvenc", "Limite Venc"}, {"clilim", "Limite"}});
    };
    // Only these fifteen fields get grid columns; any other field selected by the statement stays
    // out of the grid.
    kv::ColunasRotuladas(DBGrid1, QCli,
                         {{"cliparcod", "Cliente"},
                          {"pardes", "Descrição"},
                          {"parfan", "Fantasia"},
                          {"parcnpjcpf", "CNPJ/CPF"},
                          {"parierg", "IERG"},
                          {"parfone", "Fone"},
                          {"cliducomp", "Dt.Ult Compra"},
                          {"cliruaent", "Rua"},
                          {"clibaient", "Bairro"},
                          {"clicepent", "CEP"},
                          {"mundes", "Município"},
                          {"munufsigla", "UF"},
                          {"locdes", "Localidade"},
                          {"rades", "Ramo de Atividade"},
                          {"clipz", "Prazo"}});
    auto *grupoRef = new TGroupBox(this, S("Referências Comerciais/Pessoais"));
    grupoRef->SetAlign(alLeft);
    grupoRef->SetWidth(480);
    DBGrid3 = grade(grupoRef, "DBGrid3", dsRef, QRef, "QRef");
    kv::ColunasRotuladas(DBGrid3, QRef,
                         {{"clircontato", "Contato"}, {"clirfone", "Fone "}, {"clircel", "Cel"}, {"clirtipo", "Tipo"}});
    auto *grupoBanc = new TGroupBox(this, S("Referências Bancárias"));
    grupoBanc->SetAlign(alClient);
    DBGrid2 = grade(grupoBanc, "DBGrid2", dsRefBanc, QRefBanc, "QRefBanc");
    kv::ColunasRotuladas(DBGrid2, QRefBanc,
                         {{"clibancontato", "Contato"},
                          {"clibanfone", "Fone"},
                          {"clibanbancod", "Cod Banco"},
                          {"bandes", "."},
                          {"clibanag", "Agencia"},
                          {"clibancc", "C.Corr"}});

    // Which five and which two: the first by their keys.
    QRef.SQL.Add(S("select * from clir where clircliparcod = :0 order by clircod limit 5"));
    // Parameter :0 of both detail statements is the customer code that AfterScroll fills in; the
    // bank name comes from the ban join.
    QRefBanc.SQL.Add(S("select * from cliban join ban on clibanbancod = bancod and  clibancliparcod = :0 order by "
                       "clibanid limit 2"));
    // Each detail query is closed before its parameter changes and is then reopened, so the lower
    // grids hold at most five and two rows, all for the current customer.
    QCli.AfterScroll = [this](TDataSet *d) {
        const QVariant cliente = d->FieldByName(S("cliparcod"))->Value();
        for (TQuery *q : {&QRef, &QRefBanc}) {
            q->Close();
            q->Params[0].SetValue(cliente);
            q->Open();
        }
    };

    kv::ComportamentoTelaSimples(this);
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFrmRelRefCli::~TFrmRelRefCli()
{
    if (FrmRelRefCli == this)
        FrmRelRefCli = nullptr;
}

SQLLookup TFrmRelRefCli::SQLMunicipio() const
{
    // The state holds letters only (its edit takes nothing else); anything
    // else is dropped before it goes into the statement.
    QString uf;
    // Example: "sp1" gives "SP" and appends " and munufsigla='SP'" to both statements. An empty or
    // digit-only edit appends nothing, so every municipality is offered.
    for (const QChar c : EditFUF->Text().toUpper())
        if (c >= u'A' && c <= u'Z' && uf.size() < 2)
            uf += c;
    const QString u = uf.isEmpty() ? QString() : S(" and munufsigla='") + uf + u'\'';
    return {S("select mundes from mun where muncod=:0") + u,
            S("select muncod,mundes,munufsigla from mun where mundes like :0") + u + S(" order by mundes;")};
}

// The statement has no WHERE clause. Each " and ..." fragment extends the ON condition of the last
// join written before it, so the order of these calls decides which join a filter lands on.
kv::ConsultaMontada TFrmRelRefCli::MontaSelecao() const
{
    kv::ConsultaMontada c;
    // Adds a condition only when the edit holds more than blanks, binding the edit's code as the
    // value.
    auto filtro = [&c](const QString &antes, const TEdit *edit, const QString &depois = {}) {
        if (!edit->Text().trimmed().isEmpty())
            c.Valor(antes, kv::CodigoDoEdit(edit), depois);
    };
    c.Linha(S("select distinct cliparcod,pardes,parfan,parfone,cliruaent,cliducomp,clibaient,clicepent,mundes,"
              "munufsigla,locdes,parcel,clilimdvenc,parcnpjcpf,parierg,clilim,cliracod ,clibloq,clibloqd,"
              "cast(rades as varchar(254)) as rades,clipz from cli join par on cliparcod=parcod "));
    filtro(S(" and Clircaparcod ="), EditVen2);
    filtro(S(" and Cli_av_codigo ="), EditRelAv);
    // The state always tests the delivery municipality.
    c.Linha(S("join mun on climuncodent=muncod "));
    if (!EditFUF->Text().trimmed().isEmpty())
        c.Valor(S(" and munufsigla="), EditFUF->Text().trimmed().toUpper(), S(" "));
    // ComboEnd index 1 (delivery address) filters on the customer's delivery municipality; any
    // other index filters on the registration municipality from par.
    filtro(ComboEnd->ItemIndex() == 1 ? S(" and climuncodent=") : S(" and parmuncod="), EditFMunCod);
    c.Linha(S(" join loc on cliloccod=loccod  join ra on cliracod=racod "));
    filtro(S(" and LocRotacod ="), EditRotaCod);
    filtro(S(" and cliracod ="), EditRaCod);
    // A collection type adds a whole join that keeps only customers whose first collection-type
    // row (clitcseq=1) has that code. The locality condition written next then joins this ON
    // clause instead of the ra join.
    filtro(S(" join clitc on clitccliparcod = cliparcod and clitcseq=1 and clitctccod ="), EditTcCod);
    filtro(S(" and CliLoccod ="), EditLocCod);
    // A stable order for the print and the export.
    c.Linha(S(" order by pardes, cliparcod"));
    return c;
}

void TFrmRelRefCli::bbSelecionarClick(TObject *)
{
    MontaSelecao().AplicaEm(QCli);
    QCli.Open();
    // Last then First walks the whole result before RecordCount is read, and leaves the cursor on
    // the first customer.
    QCli.Last();
    QCli.First();
    StatusBar1->Panels(2)->SetText(S("Qtde de Clientes: ") + QString::number(QCli.RecordCount()));
}

void TFrmRelRefCli::ToolButton1Click(TObject *)
{
    // With no open rows the user only gets the message and no file is written.
    if (!QCli.Active() || QCli.IsEmpty()) {
        Mensagem(S("Não há o que ser exportado."), 4);
        return;
    }
    // Hands QCli as master and the two reference queries as details to the master-detail export;
    // the file goes to the desktop with a time stamp in its name.
    ExportaMestreDetalhe(&QCli, {&QRef, &QRefBanc},
                         QDir(PastaDesktop()).filePath(S("Relacao_de_Referencias_clientes ") + kv::MomentoArquivo() +
                                                       S(".txt")));
}

void TFrmRelRefCli::tbImprimirClick(TObject *)
{
    // The report gets today's date as its Data parameter, and the three queries under the names
    // RvQCCli, RvQCRef and RvQCRefBanc.
    kv::ImprimeArquivoRave(tbImprimir, &QCli, S("RelCliRef.RAV"), {S("Data")}, {kv::DataRelatorio()},
                           {{S("RvQCCli"), &QCli}, {S("RvQCRef"), &QRef}, {S("RvQCRefBanc"), &QRefBanc}});
}
