/*
 * Corrects the volume count, gross and net weight and species of an issued invoice, and prints its
 * volume labels. A search or CarregaNota loads one invoice into QNF, which keeps changes in cached
 * updates. Each scroll reloads the invoice's items into QNFI, the partner name and the item count
 * in the status bar. Alterar starts editing only when kv::MotivoNotaFiscalFechada returns no
 * reason. Gravar posts, hands the pending change to kv::GravaVolumesNota, and then commits it or,
 * if that call returns a refusal, drops it. Printing depends on the mode combo: a report, text
 * output, or Zebra with a chosen layout; atualizaBotoes keeps the toolbar in step with QNF's state
 * after each of these steps.
 */
#include "invoicing/maintenance/TFormManVol.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "invoicing/maintenance/EtiquetasVolume.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "core/TCompCtrl.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

TFormManVol *FormManVol = nullptr;

namespace {

// Puts the label at (x, y) and the bound field 16 pixels below it. With y = 84 the field sits at
// 100, which is why Edit1 is placed at y = 100 beside the Cliente field.
TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const QString &rotulo, int x,
               int y, int largura, bool editavel)
{
    kv::RotuloEm(pai, rotulo, x, y, largura);
    return kv::CampoPedido(pai, fonte, nome, coluna, x, y + 16, largura, editavel);
}

// Plain, unbound edit 22 pixels high, the same height given to DBEditEspecie and to the buttons on
// the layout row.
TEdit *edita(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    return e;
}

} // namespace

TFormManVol::TFormManVol(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormManVol"));
    SetCaption(QStringLiteral("Manutenção de Volumes"));
    SetKeyPreview(true);
    resize(800, 560);

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("MANUTENÇÃO DE VOLUMES [v21.01.15.01]"));
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbAlterar, "tbAlterar"},
                                {&tbgravar, "tbGravar"},
                                {&tbbuscar, "tbBuscar"},
                                {&tbImprimir, "tbImprimir"},
                                {nullptr, ""},
                                {&tbAjuda, "tbAjuda"},
                                {&tbsair, "tbSair"}},
                               60, 40);

    QNF.SetName(QStringLiteral("QNF"));
    QNF.SetDatabase(vuzov);
    // An invoice whose volume count is empty shows, and saves, the number
    // of volumes it was issued with.
    QNF.SQL.SetText(QStringLiteral(
        "select nfcod,nfnum,nfserie,nfparcod,nfempparcod,nfdtemi,nfdtsai,nfvl,nfpvcod,nfmodelo,case when (nfvol is "
        "null or nfvol = 0) then nfnumvol else nfvol end as nfvol,nfpesobruto,nfpesoliq,nfespecievolume from nf "
        "where nfcod = :0"));
    // Parameter 0 lets the query be opened in the constructor before any invoice has been chosen.
    QNF.Params[0].SetValue(0);
    // Saved by kv::GravaVolumesNota, which checks the NF-e again.
    QNF.SetCachedUpdates(true);
    DsNF.SetDataSet(&QNF);
    // With AutoEdit off, typing in a bound field does not start editing; only QNF.Edit() in
    // tbAlterarClick does, and only after the closed-invoice check.
    DsNF.AutoEdit = false;

    kv::PreparaLista(QNFI, DsNFI, "QNFI");
    // Every row gets the same qtitem, because with a constant ordering all rows are peers in the
    // window. count(nfpvcod) skips rows whose nfpvcod is null, even though coalesce shows those
    // rows as 0. So with 3 items, one of them without an order, qtitem is 2.
    QNFI.SQL.SetText(QStringLiteral(
        "select coalesce(nfpvcod,0) as nfpvcod,procod,prodes,uvedes,nfiqtde,nfivl,"
        "nfibcicms,nfialiqicms,nfivlisento,nfivloutros,count(nfpvcod) over (order by 1) as qtitem "
        "from nfi join nf on nfcod = nfinfcod join pro on nfiprocod = procod join uve on nfiuvecod = uvecod "
        "where nfinfcod = :0 order by prodes"));

    DBEditNota = campo(this, &DsNF, "DBEditNota", "nfnum", QStringLiteral("Nota Fiscal"), 16, 84, 90, false);
    DBEditCliente = campo(this, &DsNF, "DBEditCliente", "nfparcod", QStringLiteral("Cliente"), 116, 84, 70, false);
    Edit1 = edita(this, "Edit1", 190, 100, 280, true);
    DBEditSerie = campo(this, &DsNF, "DBEditSerie", "nfserie", QStringLiteral("Série"), 480, 84, 50, false);
    DBEditEmissao = campo(this, &DsNF, "DBEditEmissao", "nfdtemi", QStringLiteral("Dt. Emissão"), 540, 84, 110, false);
    DBEditSaida = campo(this, &DsNF, "DBEditSaida", "nfdtsai", QStringLiteral("Dt.Saida"), 660, 84, 110, false);
    DBEditValor = campo(this, &DsNF, "DBEditValor", "nfvl", QStringLiteral("Valor"), 16, 130, 100, false);
    // Only volumes, the two weights and the species are editable; the invoice's identity, dates
    // and value are read-only.
    DBEditVol = campo(this, &DsNF, "DBEditVol", "nfvol", QStringLiteral("Qtde de Volumes"), 126, 130, 110, true);
    DBEditPesoBruto =
        campo(this, &DsNF, "DBEditPesoBruto", "nfpesobruto", QStringLiteral("Peso Bruto"), 246, 130, 110, true);
    DBEditPesoLiq = campo(this, &DsNF, "DBEditPesoLiq", "nfpesoliq", QStringLiteral("Peso Líq"), 366, 130, 110, true);
    kv::RotuloEm(this, QStringLiteral("Espécie"), 486, 130, 150);
    DBEditEspecie = new TDBEdit(this);
    DBEditEspecie->SetName(QStringLiteral("DBEditEspecie"));
    DBEditEspecie->SetBounds(486, 146, 150, 22);
    DBEditEspecie->SetDataSource(&DsNF);
    DBEditEspecie->SetDataField(QStringLiteral("nfespecievolume"));
    // The species is typed, and therefore stored, in upper case.
    DBEditEspecie->SetCharCase(ecUpperCase);

    kv::RotuloEm(this, QStringLiteral("Modo de Impressão"), 16, 176, 200);
    // The index order matters. 0 is graphic, 1 is character and 2 is Zebra, and both bbLayClick
    // and tbImprimirClick branch on these indexes.
    ComboModImpr = kv::ComboLista(this, "ComboModImpr",
                                  {QStringLiteral("Gráfico  ( Laser,Jato de tinta )"),
                                   QStringLiteral("Caracter  ( matricial )"), QStringLiteral("Zebra")},
                                  16, 192, 220);
    CheckPri = new TCheckBox(this, QStringLiteral("1a. Impressão"));
    CheckPri->SetName(QStringLiteral("CheckPri"));
    CheckPri->SetBounds(246, 192, 120, 22);
    kv::RotuloEm(this, QStringLiteral("LayOut Etiqueta"), 376, 176, 120);
    // Accepts digits only, so the layout code parses as a number in tbImprimirClick and
    // imprimeTexto.
    EditLayEtiqCod = edita(this, "EditLayEtiqCod", 376, 192, 70, false);
    (new TCompCtrl(EditLayEtiqCod))->AceitarDigitos();
    bbLay = new TSpeedButton(this, QStringLiteral("..."));
    bbLay->SetName(QStringLiteral("bbLay"));
    bbLay->SetBounds(448, 192, 24, 22);
    EditLayEtiqDes = edita(this, "EditLayEtiqDes", 476, 192, 250, true);
    sbLayNovo = new TSpeedButton(this, QStringLiteral("+"));
    sbLayNovo->SetName(QStringLiteral("sbLayNovo"));
    sbLayNovo->SetBounds(730, 192, 24, 22);

    DBGridItens = kv::GradeLista(this, "DBGridItens", DsNFI, alNone, 0);
    DBGridItens->SetBounds(16, 224, 770, 200);
    kv::AdicionaColunas(DBGridItens, {{"nfpvcod", "Cód.Pedido", 70},
                                      {"procod", "Cód.Pro", 60},
                                      {"prodes", "Produto", 220},
                                      {"uvedes", "Embalagem", 90},
                                      {"nfiqtde", "Qtde", 60},
                                      {"nfivl", "Valor", 80},
                                      {"nfibcicms", "BC ICMS", 80},
                                      {"nfialiqicms", "Aliq ICMS", 60},
                                      {"nfivlisento", "Isento", 70},
                                      {"nfivloutros", "Outros", 70}});
    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetBounds(16, 430, 770, 80);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetAlign(alBottom);
    StatusBar1->AddPanel(200);
    StatusBar1->AddPanel(250);

    VerificaPrivilegios(DireitoIncluir, DireitoAlterar, DireitoExcluir);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbgravar->OnClick = [this](TObject *s) { tbgravarClick(s); };
    tbbuscar->OnClick = [this](TObject *s) { tbbuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(38); };
    tbsair->OnClick = [this](TObject *) { Close(); };
    bbLay->OnClick = [this](TObject *s) { bbLayClick(s); };
    sbLayNovo->OnClick = [](TObject *) { kv::gancho(kv::CadastroFolhaEtiquetasHook, "TFrmConfGEtiq")(); };
    // A new code leaves no stale description behind. Changing the mode clears the code, because
    // Zebra codes come from layetiq while the other modes look codes up in confgetiq.
    EditLayEtiqCod->OnChange = [this](TObject *) { EditLayEtiqDes->Clear(); };
    ComboModImpr->OnChange = [this](TObject *) { EditLayEtiqCod->Clear(); };
    // Inserting is refused; this form only changes invoices that already exist.
    QNF.BeforeInsert = [](TDataSet *) { Abort(); };
    QNF.AfterScroll = [this](TDataSet *d) { QNFAfterScroll(d); };
    // Discards cached changes on cancel, so a later Gravar cannot send an edit the user abandoned.
    QNF.AfterCancel = [this](TDataSet *d) {
        if (d->UpdatesPending())
            d->CancelUpdates();
        HabilitaBotoesDireitos(&DsNF, this);
        atualizaBotoes();
    };
    DsNF.OnStateChange = [this](TDataSource *s) { DsNFStateChange(s); };
    QNF.Open();
    // The item query is opened here directly with code 0. The state handler is then called once by
    // hand, so the buttons start out matching the empty form.
    QNFI.Params[0].SetValue(0);
    QNFI.Open();
    DsNFStateChange(&DsNF);
}

TFormManVol::~TFormManVol()
{
    // Detaches the grid and the dataset handlers, so closing the datasets during destruction does
    // not run code that touches the form's widgets.
    DBGridItens->SetDataSource(nullptr);
    DsNF.OnStateChange = nullptr;
    QNF.AfterScroll = nullptr;
    QNF.AfterCancel = nullptr;
}

void TFormManVol::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsNF);
}

void TFormManVol::FormClose(TObject *, TCloseAction &Action)
{
    FechaForm(this, &QNF);
    QNFI.Close();
    // caFree: the form object is released when it closes.
    Action = caFree;
}

void TFormManVol::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // F1 opens the same help context as tbAjuda.
    if (Key == VK_F1)
        Application().HelpContext(38);
    else if (Key == VK_SPACE && EditLayEtiqCod->hasFocus()) {
        Key = 0;
        bbLayClick(nullptr);
    } else
        TeclaForm(&DsNF, Key, nullptr, this);
}

QString TFormManVol::SqlBusca() const
{
    // The typed search text is bound to :0 and matched with like against the invoice number cast
    // to text. Only invoices of the current company whose nftipoemissao is 'P' and that have a
    // matching opnf row are listed.
    return QStringLiteral("select nfcod,nfnum,nfpvcod,nfserie,nfparcod,pardes as Cliente,nfcadhorario,nfvl from nf "
                          "join par on cast(nfnum as varchar(254)) like :0 and nfempparcod=")
           + QString::number(CodigoEmpresa)
           + QStringLiteral(" and parcod=nfparcod join opnf on opnfcod=nfopnfcod and nftipoemissao = 'P' order by "
                            "nfnum");
}

void TFormManVol::tbbuscarClick(TObject *)
{
    Pesquisa(SqlBusca(), &DsNF, nullptr, true);
}

void TFormManVol::CarregaNota(int nfcod)
{
    QNF.Close();
    QNF.Params[0].SetValue(nfcod);
    QNF.Open();
}

void TFormManVol::QNFAfterScroll(TDataSet *DataSet)
{
    // With QNF closed or empty, the items are reopened with code 0 and the partner name is
    // blanked.
    const bool carregado = DataSet->Active() && !DataSet->IsEmpty();
    QNFI.Close();
    QNFI.Params[0].SetValue(carregado ? DataSet->FieldByName(QStringLiteral("nfcod"))->Value() : QVariant(0));
    QNFI.Open();
    Edit1->SetText(carregado ? RetornaValor(QStringLiteral("select pardes from par where parcod =:0 "),
                                            DataSet->FieldByName(QStringLiteral("nfparcod"))->Value())
                                   .toString()
                                   .trimmed()
                             : QString());
    // Shows qtitem from the current item row, or 0 when the invoice has no items.
    StatusBar1->Panels(1)->SetText(
        QStringLiteral("Quantidade de Itens:  ")
        + (QNFI.IsEmpty() ? QStringLiteral("0") : QNFI.FieldByName(QStringLiteral("qtitem"))->AsString()));
    atualizaBotoes();
}

void TFormManVol::tbAlterarClick(TObject *)
{
    if (!QNF.Active() || QNF.IsEmpty())
        return;
    // Whether the invoice may still be written: the fiscal documents' rule.
    const QString motivo = kv::MotivoNotaFiscalFechada(QNF.FieldByName(QStringLiteral("nfcod"))->AsInteger());
    // A non-empty reason means the invoice may no longer be written; the reason is shown and
    // editing never starts.
    if (!motivo.isEmpty()) {
        Mensagem(motivo, 4);
        return;
    }
    QNF.Edit();
    DBEditVol->SetFocus();
}

void TFormManVol::tbgravarClick(TObject *)
{
    // Post only moves the edit into the cache. If nothing was changed, no update is pending,
    // recusa stays empty and the code goes straight to CommitUpdates.
    QNF.Post();
    // A non-empty return from kv::GravaVolumesNota is a refusal message; an empty one lets the
    // change be committed.
    const QString recusa = QNF.UpdatesPending() ? kv::GravaVolumesNota(QNF) : QString();
    if (!recusa.isEmpty()) {
        // Sent to the tax authority or cancelled after Alterar: what was
        // typed is dropped.
        QNF.CancelUpdates();
        atualizaBotoes();
        Mensagem(recusa, 4);
        return;
    }
    QNF.CommitUpdates();
}

void TFormManVol::bbLayClick(TObject *)
{
    QString sql;
    // Zebra layouts come from layetiq and are filtered by company. The graphic and character modes
    // both look up confgetiq, with no company filter.
    if (ComboModImpr->ItemIndex() == 2)
        sql = QStringLiteral("select lecod as Codigo, ledes as Descrição from layetiq where leempparcod =")
              + QString::number(CodigoEmpresa) + QStringLiteral(" and ledes like :0 order by ledes");
    else
        // The text mode's code is a label configuration, as in the graphic
        // mode.
        sql = QStringLiteral("select confgetiqid,confgetiqdes as Descricao from confgetiq where confgetiqdes like :0 "
                             "order by Descricao ");
    Localiza(nullptr, {EditLayEtiqCod}, {EditLayEtiqDes}, sql, false, true, true);
}

void TFormManVol::tbImprimirClick(TObject *)
{
    if (!QNF.Active() || QNF.IsEmpty())
        return;
    // Mode 0 runs the ETIQUETA_VOLUME report with the invoice's order code as P_PVCOD.
    switch (ComboModImpr->ItemIndex()) {
    case 0:
        GerenciadorImpressao(QStringLiteral("ETIQUETA_VOLUME"),
                                 QStringLiteral("P_PVCOD=") + QNF.FieldByName(QStringLiteral("nfpvcod"))->AsString());
        break;
    case 1:
        imprimeTexto();
        break;
    case 2: {
        // Empty or non-numeric text converts to 0 and is refused; " 7 " is trimmed and gives
        // layout 7.
        const int layout = EditLayEtiqCod->Text().trimmed().toInt();
        if (layout < 1) {
            Mensagem(QStringLiteral("Selecione um layout de impressão Zebra."), 4);
            return;
        }
        // One entry is printed: the invoice code with quantity 1.
        ImprimeEtiquetas(layout, {{QNF.FieldByName(QStringLiteral("nfcod"))->AsString(), 1}}, 1000, Memo1);
        break;
    }
    default:
        break;
    }
}

void TFormManVol::imprimeTexto()
{
    // Refused before the printer is chosen or anything is written.
    const int porLinha = kv::EtiquetasPorLinha(EditLayEtiqCod->Text().trimmed().toInt());
    // An empty destination means no printer was chosen, and nothing is printed.
    const QString destino = EscolhePortaImpressora();
    if (destino.isEmpty())
        return;
    kv::EtiquetaVolume nota;
    nota.numero = QNF.FieldByName(QStringLiteral("nfnum"))->AsInteger();
    nota.parceiro = QNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger();
    // nfvol comes from the query's case expression, so an invoice with no volume count prints
    // nfnumvol labels.
    nota.volumes = QNF.FieldByName(QStringLiteral("nfvol"))->AsDecimal().toInt();
    kv::SaidaImpressao saida(destino, kv::ArquivoEtiquetasVolume());
    // The first-print flag goes in from the checkbox and is written back afterwards, so any value
    // the printing leaves in it becomes the checkbox state for the next run.
    bool primeira = CheckPri->Checked();
    kv::ImprimeEtiquetasVolume(saida, nota, porLinha, primeira);
    CheckPri->SetChecked(primeira);
    // When the output went to a file rather than a port, that file is opened afterwards.
    if (saida.ParaArquivo())
        kv::AbreArquivo(saida.NomeArquivo());
}

void TFormManVol::atualizaBotoes()
{
    // Rules: Alterar needs a loaded invoice, no edit in progress and the alter right. Gravar is
    // enabled only while editing. Search and exit are locked during an edit, so the user must save
    // or cancel first.
    const bool editando = QNF.State() == dsEdit;
    const bool carregado = QNF.Active() && !QNF.IsEmpty();
    tbAlterar->SetEnabled(carregado && !editando && DireitoAlterar);
    tbImprimir->SetEnabled(carregado && !editando);
    tbgravar->SetEnabled(editando);
    tbbuscar->SetEnabled(!editando);
    tbsair->SetEnabled(!editando);
}

void TFormManVol::DsNFStateChange(TDataSource *Sender)
{
    // atualizaBotoes runs after HabilitaBotoesDireitos, so for the five toolbar buttons it sets,
    // its rules are the ones left in effect.
    HabilitaBotoesDireitos(Sender, this);
    atualizaBotoes();
}
