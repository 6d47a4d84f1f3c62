/*
 * A screen for picking a company invoice that is not yet cancelled, seeing its items and the
 * batches of the current item, entering a reason, and cancelling it through a cancellation
 * manager; afterwards it prints the receipt of the cancelled invoice. QueryNF drives QueryNFI and
 * QueryNFILote through its open, scroll and close handlers. ociosa and escolhida switch the
 * toolbar between the idle state and the state of a chosen invoice.
 */
#include "invoicing/cancellation/TFormCancNF.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/ValidacaoCodigo.h"
#include "invoicing/cancellation/ComprovanteCancelamento.h"
#include "invoicing/cancellation/TelasNotaFiscal.h"
#include "invoicing/cancellation/TExcecaoMemo.h"
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"

#include <QDir>

// This is cleared by the destructor only while it still points at the form being destroyed.
TFormCancNF *FormCancNF = nullptr;

TFormCancNF::TFormCancNF(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCancNF"));
    SetCaption(QStringLiteral("Cancelamento de Nota Fiscal"));
    SetKeyPreview(true);
    resize(760, 560);

    ToolBar1 = kv::BarraPadrao(this, {{&tbNovo, "tbNovo"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               60, 40);
    tbCancelar = new TToolButton(ToolBar1, QStringLiteral("tbCancelar"), QStringLiteral("&Cancelar Nota"),
                                 QStringLiteral("Cancela a nota fiscal"));
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    // Its caption is later put in front of the cancellation reason.
    Panel5 = kv::PainelTituloPedido(this, QStringLiteral("Cancelamento de Nota fiscal [v20.10.01.01]"));
    Panel5->SetName(QStringLiteral("Panel5"));

    kv::PreparaLista(QueryNF, DsNF, "QueryNF");
    // opnfsta comes along so that the cancel button can choose the manager family.
    QueryNF.SQL.SetText(QStringLiteral("select nf.*, opnfsta from nf join opnf on opnfcod = nfopnfcod where nfcod = :0"));
    kv::PreparaLista(QueryNFI, DsNFI, "QueryNFI");
    QueryNFI.SQL.SetText(QStringLiteral("select nfi.*, prodes, uvedes from nfi join pro on procod = nfiprocod join uve on "
                                        "uveprocod = procod and uvecod = nfiuvecod where nfinfcod = :0 order by "
                                        "nfiprocod, nfiuvecod"));
    // It holds every batch of the invoice; the filter below narrows it to the current item.
    kv::PreparaLista(QueryNFILote, DsNFILote, "QueryNFILote");
    QueryNFILote.SQL.SetText(QStringLiteral("select nfilote.*, lotedes from nfilote join lote on lotecod = "
                                            "nfilotelotecod where nfilotenfcod = :0 order by nfilotelotecod"));

    auto *grupoNota = new TGroupBox(this, QStringLiteral("Nota Fiscal"));
    grupoNota->SetBounds(8, 80, 744, 130);
    DBEdit1 = kv::CampoNota(grupoNota, &DsNF, "DBEdit1", "nfnum", QStringLiteral("Número"), 8, 36, 90);
    DBEdit2 = kv::CampoNota(grupoNota, &DsNF, "DBEdit2", "nfserie", QStringLiteral("Série"), 104, 36, 50);
    DBEdit3 = kv::CampoNota(grupoNota, &DsNF, "DBEdit3", "nfparcod", QStringLiteral("Parceiro"), 160, 36, 80);
    EditCliDes = new TEdit(grupoNota);
    EditCliDes->SetName(QStringLiteral("EditCliDes"));
    EditCliDes->SetBounds(244, 36, 300, 22);
    EditCliDes->SetReadOnly(true);
    DBEdit4 = kv::CampoNota(grupoNota, &DsNF, "DBEdit4", "nfdtemi", QStringLiteral("Data de Emissão"), 552, 36, 100);
    DBEdit8 = kv::CampoNota(grupoNota, &DsNF, "DBEdit8", "nfcod", QStringLiteral("Código"), 660, 36, 76);
    DBEdit5 = kv::CampoNota(grupoNota, &DsNF, "DBEdit5", "nfopnfcod", QStringLiteral("Operação"), 8, 90, 80);
    EditOpNFDes = new TEdit(grupoNota);
    EditOpNFDes->SetName(QStringLiteral("EditOpNFDes"));
    EditOpNFDes->SetBounds(92, 90, 300, 22);
    EditOpNFDes->SetReadOnly(true);
    DBEdit6 = kv::CampoNota(grupoNota, &DsNF, "DBEdit6", "nfvlpro", QStringLiteral("Valor dos Produtos"), 400, 90, 120);
    DBEdit7 = kv::CampoNota(grupoNota, &DsNF, "DBEdit7", "nfvl", QStringLiteral("Valor Total"), 528, 90, 120);

    auto *grupoItens = new TGroupBox(this, QStringLiteral("Itens"));
    grupoItens->SetBounds(8, 214, 744, 150);
    DBGridNFI = kv::GradeLista(grupoItens, "DBGridNFI", DsNFI, alClient, 0);
    kv::ColunaNota(DBGridNFI, "nfiprocod", QStringLiteral("Código"), 60);
    kv::ColunaNota(DBGridNFI, "prodes", QStringLiteral("Descrição"), 260);
    kv::ColunaNota(DBGridNFI, "nfiuvedes", QStringLiteral("Embalagem"), 120);
    kv::ColunaNota(DBGridNFI, "nfiuveun", QStringLiteral("Unidade"), 60);
    kv::ColunaNota(DBGridNFI, "nfiqtde", QStringLiteral("Qtde"), 70);
    kv::ColunaNota(DBGridNFI, "nfivl", QStringLiteral("Vl. Total"), 90);

    GroupBoxNFILotes = new TGroupBox(this, QStringLiteral("Lotes usados"));
    GroupBoxNFILotes->SetName(QStringLiteral("GroupBoxNFILotes"));
    GroupBoxNFILotes->SetBounds(8, 368, 744, 80);
    DBGridNFILote = kv::GradeLista(GroupBoxNFILotes, "DBGridNFILote", DsNFILote, alClient, 0);
    kv::ColunaNota(DBGridNFILote, "nfilotelotecod", QStringLiteral("Lote"), 80);
    kv::ColunaNota(DBGridNFILote, "lotedes", QStringLiteral("Descrição"), 300);
    kv::ColunaNota(DBGridNFILote, "nfiloteqtde", QStringLiteral("Qtde"), 80);

    auto *grupoMotivo = new TGroupBox(this, QStringLiteral("Motivo"));
    grupoMotivo->SetBounds(8, 452, 744, 100);
    MemoObs = new TMemo(grupoMotivo);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 20, 728, 72);
    new TCompCtrl(MemoObs);

    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbCancelar->OnClick = [this](TObject *s) { tbCancelarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Open and close reach the same handler as scroll, so items, batches and descriptions reload
    // on open. After a close they are requeried with code 0 and the descriptions are blanked.
    QueryNF.AfterScroll = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    QueryNF.AfterOpen = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    QueryNF.AfterClose = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    QueryNFI.AfterScroll = [this](TDataSet *d) { QueryNFIAfterScroll(d); };
    // After each open the batch filter is set for the first item.
    QueryNFI.AfterOpen = [this](TDataSet *d) { QueryNFIAfterScroll(d); };
    // A batch row is kept only when its product and packaging both match the current item's.
    QueryNFILote.OnFilterRecord = [this](TDataSet *lote, bool &aceita) {
        aceita = lote->FieldByName(QStringLiteral("nfiloteprocod"))->AsInteger()
                     == QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->AsInteger()
                 && lote->FieldByName(QStringLiteral("nfiloteuvecod"))->AsInteger()
                        == QueryNFI.FieldByName(QStringLiteral("nfiuvecod"))->AsInteger();
    };
    // The cancel button follows whether an invoice row is present, whatever ociosa or escolhida
    // last set.
    DsNF.OnStateChange = [this](TDataSource *) { tbCancelar->SetEnabled(QueryNF.Active() && !QueryNF.IsEmpty()); };
    ociosa();
}

// The handlers are detached so that no later close or scroll of these members calls back into the
// form being destroyed.
TFormCancNF::~TFormCancNF()
{
    QueryNF.AfterClose = nullptr;
    QueryNF.AfterScroll = nullptr;
    QueryNFI.AfterScroll = nullptr;
    DsNF.OnStateChange = nullptr;
    if (FormCancNF == this)
        FormCancNF = nullptr;
}

// The invoicing run records no emission kind on the invoices it issues:
// they are the company's own.
QString TFormCancNF::SQLBusca(int empresa)
{
    // Only up to 50 rows come back, newest emission first. The company code is written into the
    // text, and the typed search is matched as text against nfcod through :0.
    return QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,nfpvcod as \"Pedido\",cast(pardes as varchar(254)) as "
                          "\"Descrição\",to_char(nfvl,'99999999.99') as nfvl,nfdtemi,nfopnfcod as \"Operacao\",opnfdes "
                          "as \"Operação\" from nf join opnf on nfsta <> 'EX' and opnfsta = 'G' and nfempparcod = %1 "
                          "and nfopnfcod = opnfcod and coalesce(nftipoemissao, 'P') = 'P' and opnfesp <> 'CF' and nfserie <> 'ECF' "
                          "join par on nfparcod = parcod where cast(nfcod as varchar(254)) like :0 group by "
                          "nfcod,nfnum,nfserie,nfparcod,nfempparcod,pardes,nfvl,nfdtemi,nfopnfcod,opnfdes order by "
                          "nfdtemi desc ,nfnum desc ,nfserie,nfparcod,nfdtemi  limit 50")
        .arg(empresa);
}

int TFormCancNF::nota() const
{
    // A value of 0 means no invoice; the escape key and the scroll handler rely on it.
    return QueryNF.Active() && !QueryNF.IsEmpty() ? QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger() : 0;
}

void TFormCancNF::ociosa()
{
    tbNovo->SetEnabled(true);
    tbCancelar->SetEnabled(false);
    // After a successful cancellation the code field still shows the invoice, so printing becomes
    // available.
    tbImprimir->SetEnabled(!DBEdit8->Text().isEmpty());
    tbSair->SetEnabled(true);
    MemoObs->SetReadOnly(true);
}

void TFormCancNF::escolhida()
{
    // While an invoice is chosen, a new search and leaving by the button are off. Escape drops the
    // invoice and brings back the idle state.
    tbNovo->SetEnabled(false);
    tbCancelar->SetEnabled(true);
    tbImprimir->SetEnabled(false);
    tbSair->SetEnabled(false);
    MemoObs->SetReadOnly(false);
}

void TFormCancNF::FormClose(TObject *, TCloseAction &Action)
{
    // An enabled cancel button means an invoice is still waiting.
    if (tbCancelar->isEnabled()) {
        const int r = Mensagem(QStringLiteral("Deseja cancelar a nota antes de sair?"), 2);
        // Any answer other than yes or no keeps the form open.
        if (r != mrYes && r != mrNo) {
            Action = caNone;
            return;
        }
        // The cancellation asks its own confirmation again and reports its own errors, so the form
        // closes whatever its outcome. Only EAbort interrupts it.
        if (r == mrYes)
            tbCancelarClick(this);
    }
    // The shared invoice dataset of the sales data module is closed too, when both the module and
    // its dataset exist.
    if (DMVen && DMVen->QueryNF) {
        if (TDataSet *notas = DMVen->QueryNF())
            notas->Close();
    }
    FechaForm(this, &QueryNF);
    QueryNFI.Close();
    QueryNFILote.Close();
    // The form frees itself on close.
    Action = caFree;
}

void TFormCancNF::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_F1) {
        Application().HelpContext(0);
        return;
    }
    if (Key != VK_ESCAPE)
        return;
    // Escape is consumed here, so nothing else reacts to it.
    Key = 0;
    if (nota() <= 0) {
        Close();
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != mrYes)
        return;
    // Closing QueryNF fires its close handler, which blanks the descriptions before the idle state
    // returns.
    QueryNF.Close();
    QueryNFI.Close();
    QueryNFILote.Close();
    ociosa();
}

void TFormCancNF::tbNovoClick(TObject *)
{
    // The search fills DsNF and the code field. A false result means nothing was chosen, and the
    // form stays idle.
    if (!Pesquisa(SQLBusca(CodigoEmpresa), &DsNF, DBEdit8, false))
        return;
    escolhida();
    MemoObs->Clear();
}

void TFormCancNF::QueryNFAfterScroll(TDataSet *)
{
    const int codigo = nota();
    // The batches open before the items, because the items' open handler filters the batch query
    // and finds it active only in this order.
    QueryNFILote.Close();
    QueryNFILote.Params[0].SetAsInteger(codigo);
    QueryNFILote.Open();
    QueryNFI.Close();
    QueryNFI.Params[0].SetAsInteger(codigo);
    QueryNFI.Open();
    // The partner's name comes only with items and a sales order, as the
    // invoices of an order always have.
    EditCliDes->SetText(
        codigo > 0 ? RetornaValor(QStringLiteral("select pardes as Descrição                 from nf                 "
                                                 "                        join par on parcod     = nfparcod          join "
                                                 "nfi on nfinfcod   = nfcod             join pv on pvcod       = "
                                                 "coalesce(nullif(nfpvcod, 0), nfippcod) and                  "
                                                 "pvempparcod = nfempparcod  where nfcod = :0 limit 1"),
                                  codigo)
                         .toString()
                   : QString());
    // The operation's description is read by the invoice's nfopnfcod and left blank when there is
    // no invoice.
    EditOpNFDes->SetText(
        codigo > 0 ? RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod = :0 "),
                                  QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->AsInteger())
                         .toString()
                   : QString());
}

void TFormCancNF::QueryNFIAfterScroll(TDataSet *DataSet)
{
    // An item counts only with positive product and packaging codes; otherwise the filter is
    // switched off and every batch of the invoice shows.
    const bool item = DataSet->Active() && !DataSet->IsEmpty()
                      && DataSet->FieldByName(QStringLiteral("nfiprocod"))->AsInteger() > 0
                      && DataSet->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger() > 0;
    if (QueryNFILote.Active()) {
        QueryNFILote.SetFiltered(item);
        if (item)
            QueryNFILote.ApplyFilter();
    }
    // The batch box shows only while the batch query has rows to show.
    GroupBoxNFILotes->setVisible(QueryNFILote.Active() && !QueryNFILote.IsEmpty());
}

void TFormCancNF::tbCancelarClick(TObject *)
{
    // Anything but yes leaves the invoice untouched.
    if (Mensagem(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), 16) != mrYes)
        return;
    try {
        // An empty reason raises TExcecaoMemo. It is caught below, which puts the focus back on
        // the memo.
        Validar::MemoNaoVazio(MemoObs, QStringLiteral("Informe o motivo do cancelamento."), true);
        // The stored reason is the panel's caption, " - ", then the memo text.
        const QString motivo = Panel5->Caption() + QStringLiteral(" - ") + MemoObs->Text();
        const int codigo = nota();
        std::unique_ptr<TGerenteCancelamentoNotaFiscal> gerente;
        // The trimmed 'G' takes the plain manager; any other operation status takes the NF-e
        // family.
        if (QueryNF.FieldByName(QStringLiteral("opnfsta"))->AsString().trimmed() == QLatin1String("G"))
            gerente = std::make_unique<TGerenteCancelamentoNotaFiscal>(codigo, motivo);
        else
            gerente = std::make_unique<TGerenteCancelamentoNotaFiscalEletronica>(codigo, motivo);
        // Validation comes before execution. A failure in either shows its message and skips
        // everything after it, including the order release and the success message.
        gerente->Validar();
        gerente->Executar();
        // The release of the order is offered only when the manager allows it, and it needs a yes.
        if (gerente->PodeDisponibilizarPedido()
            && Mensagem(QStringLiteral("Deseja disponibilizar esse pedido para novo faturamento?"), 16) == mrYes) {
            gerente->DisponibilizarPedido();
            Mensagem(gerente->TextoPedidoDisponibilizado(), 8);
        }
        Mensagem(QStringLiteral("Nota Fiscal Cancelada com sucesso"), 8);
        // The invoice stays on screen in the idle state, ready for printing.
        ociosa();
    } catch (const TExcecaoMemo &e) {
        TratarExcecaoMemo(e);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormCancNF::tbImprimirClick(TObject *)
{
    // A null choice means the user gave up; the port is the first element of the returned list.
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.isNull())
        return;
    const QString porta = escolha.toList().value(0).toString();
    const QString arquivo = QDir(PastaDesktop()).filePath(QStringLiteral("CancelamentoNF.txt"));
    // The invoice the screen shows, by its own code: a re-issued invoice
    // under the same number and series is not this one.
    const int codigo = DBEdit8->Text().toInt();
    // Every path from here closes the wait indicator: the early return, the catch and the normal
    // end.
    Aguarde(1);
    std::unique_ptr<kv::SaidaImpressao> saida;
    try {
        // Only a cancelled ('EX') invoice is printed; any other status gets a message and no
        // output.
        if (RetornaValor(QStringLiteral("select nfsta from nf where nfcod = :0"), codigo).toString().trimmed()
            != QLatin1String("EX")) {
            FechaAguarde();
            Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
            return;
        }
        saida = std::make_unique<kv::SaidaImpressao>(porta, arquivo);
        saida->Abre();
        kv::ComprovanteCancelamento(*saida).Imprime(codigo);
        saida->Fecha();
    } catch (...) {
        // Closing the output after a failure may throw again. Only std::exception is swallowed
        // there, so the original error is the one rethrown.
        if (saida) {
            try {
                saida->Fecha();
            } catch (const std::exception &) {
                // The first error is the one the user must see.
            }
        }
        FechaAguarde();
        throw;
    }
    FechaAguarde();
    // When the output went to the desktop file, that file is opened for the user.
    if (saida->ParaArquivo())
        kv::AbreArquivo(arquivo);
}
