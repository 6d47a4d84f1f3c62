/*
 * Shows one outgoing invoice of the current company, lets the user type the batch text of its
 * items, saves it and prints the invoice's batch sheet. QueryNF holds the header and QueryNFI the
 * items joined to product descriptions, both with cached updates written by their TUpdateSQL.
 * tbBuscarClick picks an invoice and hands its four keys to CarregaNota, which opens both queries
 * on them. tbAlterarClick puts the header into edit and tbGravarClick posts and applies both
 * queries in one transaction. defineBotoes keeps the toolbar and the grid's editability in step
 * with whether the header is being edited.
 */
#include "stock/TFrmCtrlLote.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TelaDigitada.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "stock/ControleLote.h"

TFrmCtrlLote *FrmCtrlLote = nullptr;

// Builds the toolbar, the header panel of edits that mostraCabecalho fills, and the two queries
// with their update statements and item grid, then wires the buttons and form events.
TFrmCtrlLote::TFrmCtrlLote(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmCtrlLote"));
    SetCaption(QStringLiteral("Controle de Lote"));
    SetKeyPreview(true);
    resize(860, 560);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QStringLiteral("CONTROLE DE LOTE"));

    auto *cab = new TPanel(this);
    cab->SetAlign(alTop);
    cab->SetHeight(60);
    EditCliente = kv::LeituraEm(cab, "EditCliente", "Cliente", 8, 8, 260);
    EditNumero = kv::LeituraEm(cab, "EditNumero", "Número", 272, 8, 80);
    EditSerie = kv::LeituraEm(cab, "EditSerie", "Série", 356, 8, 50);
    EditDtEmis = kv::LeituraEm(cab, "EditDtEmis", "Dt. Emis.", 410, 8, 90);
    EditDtSaida = kv::LeituraEm(cab, "EditDtSaida", "Dt. Saída", 504, 8, 90);
    EditOp = kv::LeituraEm(cab, "EditOp", "Op.", 598, 8, 240);

    QueryNF.SetName(QStringLiteral("QueryNF"));
    QueryNF.SetDatabase(vuzov);
    // Cached updates keep the edits in the dataset until tbGravarClick applies them; the OLD_
    // markers of the update locate the row by its key as it was read.
    QueryNF.SetCachedUpdates(true);
    QueryNF.SQL.SetText(QStringLiteral("select nfempparcod,nfparcod,nfnum,nfserie,nfdemi,nfdsai,nfopnfcod,nftf,nfpesob,"
                                       "nfpesol,nfvol,nfpvcarcod,nfrcaparcod,nftranspcod from nf where nfnum = :0 and "
                                       "nfserie = :1 and nfparcod = :2 and nfempparcod = :3"));
    USNF.ModifySQL.SetText(QStringLiteral("update nf set nfdsai = :nfdsai, nfpesob = :nfpesob, nfpesol = :nfpesol, "
                                          "nfvol = :nfvol where nfempparcod = :OLD_nfempparcod and nfparcod = "
                                          ":OLD_nfparcod and nfnum = :OLD_nfnum and nfserie = :OLD_nfserie"));
    QueryNF.SetUpdateObject(&USNF);
    DsNF.SetDataSet(&QueryNF);
    QueryNFI.SetName(QStringLiteral("QueryNFI"));
    QueryNFI.SetDatabase(vuzov);
    QueryNFI.SetCachedUpdates(true);
    // The four invoice markers are bound positionally in the same order as QueryNF's (number,
    // series, customer, company), which is what lets CarregaNota copy them across by index; items
    // come ordered by product, then packaging.
    QueryNFI.SQL.SetText(QStringLiteral(
        "select nfinfnum,nfinfserie,nfinfparcod,nfinfempparcod,nfipprocod,nfipuvessegcod,nfipuveun,nfipuvemult,nfiqtde,"
        "nfi_lote, cast(segdes||' '||ssegdes as varchar(254)) as prodes, proref from nfi join pro on (nfinfnum=:0) "
        "and (nfinfserie=:1) and (nfinfparcod=:2) and (nfinfempparcod=:3) and nfipprocod=procod join seg on "
        "prosegcod=segcod join sseg on nfipuvessegcod=ssegcod order by nfipprocod, nfipuvessegcod"));
    // Only nfi_lote is written back, keyed by the invoice, the product and the packaging.
    USNFI.ModifySQL.SetText(QStringLiteral(
        "update nfi set nfi_lote = :nfi_lote where nfinfnum = :OLD_nfinfnum and nfinfserie = :OLD_nfinfserie and "
        "nfinfparcod = :OLD_nfinfparcod and nfinfempparcod = :OLD_nfinfempparcod and nfipprocod = :OLD_nfipprocod "
        "and nfipuvessegcod = :OLD_nfipuvessegcod"));
    QueryNFI.SetUpdateObject(&USNFI);
    DsNFI.SetDataSet(&QueryNFI);
    // Items are neither added nor removed here.
    QueryNFI.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryNFI.BeforeDelete = [](TDataSet *) { Abort(); };
    // On every open, each field except nfi_lote becomes read-only, so even an editable grid takes
    // typing only in the batch column.
    QueryNFI.AfterOpen = [](TDataSet *d) {
        for (TField *f : d->Fields())
            f->SetReadOnly(f->FieldName() != QLatin1String("nfi_lote"));
    };
    DBGridNFIDev = kv::GradeEm(this, "DBGridNFIDev", &DsNFI, 0, 0, 100, 100,
                               {{"nfipprocod", "Produto"}, {"proref", "Referência"}, {"prodes", "Descrição"},
                                {"nfipuveun", "UN"}, {"nfiqtde", "Qtde"}, {"nfi_lote", "Lote"}});
    DBGridNFIDev->SetAlign(alClient);
    // The grid starts read-only; defineBotoes makes it writable only while the header is in edit.
    DBGridNFIDev->SetReadOnly(true);

    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Buttons are set right after the form is initialised; with no invoice loaded, only Buscar and
    // Imprimir are enabled, and Imprimir then answers that there is nothing to print.
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        defineBotoes();
    };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
    // caFree destroys the form on close, and its destructor then clears FrmCtrlLote.
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, &QueryNF);
        a = caFree;
    };
}

TFrmCtrlLote::~TFrmCtrlLote()
{
    // Clears the global only when it points to this instance.
    if (FrmCtrlLote == this)
        FrmCtrlLote = nullptr;
}

void TFrmCtrlLote::defineBotoes()
{
    // Example: after tbAlterarClick the header is in dsEdit, so only Gravar is enabled and the
    // grid is writable; once the save posts the header, Alterar, Buscar and Imprimir return,
    // Alterar only if a record is shown.
    const bool editando = QueryNF.State() == dsEdit;
    const bool registro = QueryNF.Active() && !QueryNF.IsEmpty();
    tbAlterar->SetEnabled(!editando && registro);
    tbGravar->SetEnabled(editando);
    tbBuscar->SetEnabled(!editando);
    tbImprimir->SetEnabled(!editando);
    DBGridNFIDev->SetReadOnly(!editando);
}

void TFrmCtrlLote::CarregaNota(int numero, const QString &serie, int cliente, int empresa)
{
    // Closed before rebinding so the new keys take effect when AbreTabela opens it again.
    QueryNF.Close();
    QueryNF.Params[0].SetAsInteger(numero);
    QueryNF.Params[1].SetAsString(serie);
    QueryNF.Params[2].SetAsInteger(cliente);
    QueryNF.Params[3].SetAsInteger(empresa);
    AbreTabela(&QueryNF);
    QueryNFI.Close();
    // The items are opened on the very values just bound to the header, so both queries show the
    // same invoice.
    for (int i = 0; i < 4; ++i)
        QueryNFI.Params[i].SetValue(QueryNF.Params[i].Value());
    AbreTabela(&QueryNFI);
    mostraCabecalho();
    defineBotoes();
}

void TFrmCtrlLote::mostraCabecalho()
{
    if (QueryNF.IsEmpty())
        return;
    // Looks up a name by the code in the field; a null code gives an empty text without running
    // the query.
    auto nome = [](const QString &sql, TField *f) {
        return f->IsNull() ? QString() : RetornaValor(sql, f->AsInteger()).toString();
    };
    EditCliente->SetText(nome(QStringLiteral("select pardes from par where parcod=:0"), QueryNF.FieldByName("nfparcod")));
    EditNumero->SetText(QueryNF.FieldByName(QStringLiteral("nfnum"))->AsString());
    EditSerie->SetText(QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString());
    EditDtEmis->SetText(QueryNF.FieldByName(QStringLiteral("nfdemi"))->AsString());
    EditDtSaida->SetText(QueryNF.FieldByName(QStringLiteral("nfdsai"))->AsString());
    EditOp->SetText(nome(QStringLiteral("select opnfdes from opnf where opnfcod=:0"), QueryNF.FieldByName("nfopnfcod")));
}

void TFrmCtrlLote::tbBuscarClick(TObject *)
{
    // A one-row query whose four parameters Pesquisa's data source works through; after a
    // confirmed search the chosen invoice's keys are read back from those parameters, in
    // CarregaNota's order. A cancelled search returns with the shown invoice unchanged.
    TDataSource escolha;
    TQuery linha;
    linha.SetDatabase(vuzov);
    linha.SQL.SetText(QStringLiteral("select cast(:0 as integer) as nfnum, cast(:1 as text) as nfserie, cast(:2 as "
                                     "integer) as nfparcod, cast(:3 as integer) as nfempparcod"));
    escolha.SetDataSet(&linha);
    if (!Pesquisa(kv::SqlBuscaControleLote(CodigoEmpresa), &escolha, nullptr, true))
        return;
    CarregaNota(linha.Params[0].Value().toInt(), linha.Params[1].Value().toString(), linha.Params[2].Value().toInt(),
                linha.Params[3].Value().toInt());
}

void TFrmCtrlLote::tbAlterarClick(TObject *)
{
    if (QueryNF.IsEmpty())
        return;
    // Only the header enters edit here; the batch text is typed in the grid that defineBotoes now
    // makes writable.
    QueryNF.Edit();
    defineBotoes();
}

void TFrmCtrlLote::tbGravarClick(TObject *)
{
    // A save that does not go through gives the invoice and its batches
    // back as typed, still being edited.
    kv::TelaDigitada digitada(this, {&QueryNF, &QueryNFI});
    // Pending edits are posted into the cache first, items before the header, so ApplyUpdates
    // finds them; the items are applied only when they have pending updates.
    if (QueryNFI.State() == dsEdit)
        QueryNFI.Post();
    if (QueryNF.State() == dsEdit)
        QueryNF.Post();
    const void *dono = this;
    TControleTransacao::IniciarTransacao(dono);
    try {
        QueryNF.ApplyUpdates();
        if (QueryNFI.UpdatesPending())
            QueryNFI.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    // The caches are committed only after the transaction is confirmed; on a failure the rethrow
    // skips this, so the pending updates stay and can be saved again.
    QueryNF.CommitUpdates();
    QueryNFI.CommitUpdates();
    digitada.Gravada();
    defineBotoes();
}

void TFrmCtrlLote::tbImprimirClick(TObject *)
{
    if (!QueryNF.Active() || QueryNF.IsEmpty()) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return;
    }
    // The button stays disabled while the report runs; the local guard re-enables it on every
    // exit, also when the report throws.
    tbImprimir->SetEnabled(false);
    struct Reabilita {
        TToolButton *b;
        ~Reabilita() { b->SetEnabled(true); }
    } reabilita{tbImprimir};
    const QStringList linhas = kv::LinhasEmpresaControleLote(CodigoEmpresa);
    const QString cidade =
        RetornaValor(QStringLiteral("select mundes from par join mun on parcod=:0 and parmuncod=muncod"), CodigoEmpresa)
            .toString();
    // The report file comes from the item count; the parameter names pair in order with the
    // values: Data with the dated city line, EmpLinha1 to EmpLinha4 with the company lines.
    ExecutaRave(kv::ArquivoControleLote(QueryNFI.RecordCount()),
                {QStringLiteral("Data"), QStringLiteral("EmpLinha1"), QStringLiteral("EmpLinha2"),
                 QStringLiteral("EmpLinha3"), QStringLiteral("EmpLinha4")},
                QStringList{kv::DataControleLote(DataHoraServidor(), cidade)} + linhas,
                {{QStringLiteral("QueryNF"), &QueryNF}, {QStringLiteral("QueryNFI"), &QueryNFI}});
}
