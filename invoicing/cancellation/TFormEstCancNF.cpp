/*
 * Screen that reverses the cancellation of an outgoing invoice. The search button runs SQLBusca
 * through Pesquisa, which binds the chosen invoice to DsNF, and then fills the memo with that
 * invoice's note. Each open or scroll of QueryNF reloads the item grid through QueryNFI. The
 * reverse button is enabled only while QueryNF holds a row. Its click first asks
 * kv::RecusaEstornoCancelamento for a refusal, then asks for confirmation, and finally calls
 * kv::EstornaCancelamentoNF behind a wait dialog before returning the screen to its empty state.
 */
#include "invoicing/cancellation/TFormEstCancNF.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "invoicing/cancellation/EstornoCancelamento.h"
#include "invoicing/cancellation/TelasNotaFiscal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"

// Global handle to the open instance; the destructor resets it only when it still points at the
// form being destroyed.
TFormEstCancNF *FormEstCancNF = nullptr;

TFormEstCancNF::TFormEstCancNF(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEstCancNF"));
    SetCaption(QStringLiteral("Estorno de Cancelamento de Nota Fiscal"));
    SetKeyPreview(true);
    resize(760, 520);

    ToolBar1 = kv::BarraPadrao(this, {{&tbBuscar, "tbBuscar"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               60, 40);
    // The reverse button is added after the standard toolbar and starts disabled; DsNF's
    // state-change handler is what turns it on.
    tbEst = new TToolButton(ToolBar1, QStringLiteral("tbEst"), QStringLiteral("Estornar"),
                            QStringLiteral("Estorna o cancelamento"));
    tbEst->SetEnabled(false);
    Panel5 = kv::PainelTituloPedido(this, QStringLiteral("ESTORNO DE CANCELAMENTO DE NOTA FISCAL [V15.5.18.1]"));
    Panel5->SetName(QStringLiteral("Panel5"));

    kv::PreparaLista(QueryNF, DsNF, "QueryNF");
    // The single invoice, with its partner and operation descriptions, selected by the nfcod bound
    // as parameter 0.
    QueryNF.SQL.SetText(QStringLiteral("select nf.*, opnfdes, pardes from nf join par on parcod = nfparcod join opnf on "
                                       "opnfcod = nfopnfcod where nfcod = :0"));
    kv::PreparaLista(QueryNFI, DsNFI, "QueryNFI");
    // Items of the invoice bound as parameter 0, ordered by nfiprocod and then nfiuvecod.
    QueryNFI.SQL.SetText(QStringLiteral("select nfi.*, prodes, proref from nfi join pro on procod = nfiprocod where "
                                        "nfinfcod = :0 order by nfiprocod, nfiuvecod"));

    auto *grupoNota = new TGroupBox(this, QStringLiteral("Nota Fiscal"));
    grupoNota->SetBounds(8, 80, 744, 130);
    DBEditNum = kv::CampoNota(grupoNota, &DsNF, "DBEditNum", "nfnum", QStringLiteral("Número"), 8, 36, 90);
    DBEditSerie = kv::CampoNota(grupoNota, &DsNF, "DBEditSerie", "nfserie", QStringLiteral("Série"), 104, 36, 50);
    DBEditParceiro = kv::CampoNota(grupoNota, &DsNF, "DBEditParceiro", "nfparcod", QStringLiteral("Parceiro"), 160, 36, 80);
    DBEditParDes = kv::CampoNota(grupoNota, &DsNF, "DBEditParDes", "pardes", QString(), 244, 36, 300);
    DBEditEmissao = kv::CampoNota(grupoNota, &DsNF, "DBEditEmissao", "nfdtemi", QStringLiteral("Data de Emissão"), 552, 36, 100);
    DBEditOperacao = kv::CampoNota(grupoNota, &DsNF, "DBEditOperacao", "nfopnfcod", QStringLiteral("Operação"), 8, 90, 80);
    DBEditOpNFDes = kv::CampoNota(grupoNota, &DsNF, "DBEditOpNFDes", "opnfdes", QString(), 92, 90, 300);
    DBEditVlPro = kv::CampoNota(grupoNota, &DsNF, "DBEditVlPro", "nfvlpro", QStringLiteral("Valor dos Produtos"), 400, 90, 120);
    DBEditVl = kv::CampoNota(grupoNota, &DsNF, "DBEditVl", "nfvl", QStringLiteral("Valor Total"), 528, 90, 120);

    auto *grupoItens = new TGroupBox(this, QStringLiteral("Itens"));
    grupoItens->SetBounds(8, 214, 744, 190);
    DBGridNFI = kv::GradeLista(grupoItens, "DBGridNFI", DsNFI, alClient, 0);
    kv::ColunaNota(DBGridNFI, "nfiprocod", QStringLiteral("Código"), 60);
    kv::ColunaNota(DBGridNFI, "prodes", QStringLiteral("Descrição"), 260);
    kv::ColunaNota(DBGridNFI, "nfiuvedes", QStringLiteral("Embalagem"), 120);
    kv::ColunaNota(DBGridNFI, "nfiuveun", QStringLiteral("Unidade"), 60);
    kv::ColunaNota(DBGridNFI, "nfiqtde", QStringLiteral("Qtde."), 70);
    kv::ColunaNota(DBGridNFI, "nfivl", QStringLiteral("Vl. Total"), 90);

    auto *grupoObs = new TGroupBox(this, QStringLiteral("Observação"));
    grupoObs->SetBounds(8, 408, 744, 100);
    MemoObs = new TMemo(grupoObs);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 20, 728, 72);
    // Read-only; only tbBuscarClick writes it and esvazia clears it.
    MemoObs->SetReadOnly(true);

    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbEst->OnClick = [this](TObject *s) { tbEstClick(s); };
    // Same help call as F1 in FormKeyDown.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    QueryNF.AfterScroll = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    // AfterOpen is wired to the scroll handler too, so the items load for the first row right
    // after a search opens QueryNF, not only when the row moves.
    QueryNF.AfterOpen = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    // Re-evaluated on every state change of DsNF, such as QueryNF opening or closing: enabled only
    // with an active, non-empty QueryNF.
    DsNF.OnStateChange = [this](TDataSource *) { tbEst->SetEnabled(QueryNF.Active() && !QueryNF.IsEmpty()); };
}

TFormEstCancNF::~TFormEstCancNF()
{
    // The handlers capture this, so they are detached before the members are torn down and cannot
    // call back into a form that is being destroyed.
    QueryNF.AfterScroll = nullptr;
    QueryNF.AfterOpen = nullptr;
    DsNF.OnStateChange = nullptr;
    if (FormEstCancNF == this)
        FormEstCancNF = nullptr;
}

// Lists only invoices with status 'EX', species other than 'ECF', operation nature 'S' and the
// given company. The company is written into the text through %1 (empresa 3 gives "nfempparcod =
// 3"). The typed number stays parameter 0, compared with like against nfnum cast to text. Results
// are ordered newest nfcod first.
QString TFormEstCancNF::SQLBusca(int empresa)
{
    return QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes as Descrição,nfdtemi,nfopnfcod,opnfdes as "
                          "Descríção from nf      join opnf on nfsta = 'EX'                   and nfespecie <> 'ECF'  "
                          "                 and nfempparcod = %1                  and nfopnfcod = opnfcod "
                          "                  and opnfnat = 'S'      join par on nfparcod = parcod                  "
                          "and cast(nfnum as varchar(254)) like :0 order by nfcod desc,nfnum,nfserie,nfparcod,nfdtemi")
        .arg(empresa);
}

void TFormEstCancNF::FormClose(TObject *, TCloseAction &Action)
{
    FechaForm(this, &QueryNF);
    QueryNFI.Close();
    // caFree makes the form free itself after closing, once both queries have been closed.
    Action = caFree;
}

void TFormEstCancNF::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // F1 opens help and leaves the key untouched; every key other than Esc is ignored.
    if (Key == VK_F1) {
        Application().HelpContext(0);
        return;
    }
    if (Key != VK_ESCAPE)
        return;
    // Esc is consumed. With nothing loaded it closes the form. With an invoice loaded it only
    // clears the screen, and only after confirmation, so the form stays open.
    Key = 0;
    if (!QueryNF.Active() || QueryNF.IsEmpty()) {
        Close();
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == mrYes)
        esvazia();
}

// Idle state: both queries closed, the memo empty and the reverse button off. It is used after
// giving up and after a successful reversal.
void TFormEstCancNF::esvazia()
{
    QueryNF.Close();
    QueryNFI.Close();
    MemoObs->Clear();
    tbEst->SetEnabled(false);
}

void TFormEstCancNF::tbBuscarClick(TObject *)
{
    // When the search is cancelled or finds nothing, Pesquisa returns false and the screen is left
    // as it was.
    if (!Pesquisa(SQLBusca(CodigoEmpresa), &DsNF, DBEditNum, true))
        return;
    // The note is read by a separate query keyed by the nfcod of the row Pesquisa left current.
    MemoObs->SetText(RetornaValor(QStringLiteral("select nfobs from nf where nfcod = :0 "),
                                  QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger())
                         .toString());
}

void TFormEstCancNF::QueryNFAfterScroll(TDataSet *DataSet)
{
    QueryNFI.Close();
    // A closed or empty QueryNF binds 0 instead of reading nfcod, so QueryNFI is still reopened
    // without touching a field of an empty set.
    QueryNFI.Params[0].SetAsInteger(DataSet->Active() && !DataSet->IsEmpty()
                                        ? DataSet->FieldByName(QStringLiteral("nfcod"))->AsInteger()
                                        : 0);
    QueryNFI.Open();
}

void TFormEstCancNF::tbEstClick(TObject *)
{
    if (!QueryNF.Active() || QueryNF.IsEmpty())
        return;
    const int nota = QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger();
    // A non-empty text is a refusal; it is shown and nothing is changed.
    const QString recusa = kv::RecusaEstornoCancelamento(nota);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente estornar o cancelamento desta nota fiscal?"), 16) != mrYes)
        return;
    Aguarde(2);
    try {
        // Panel5's caption is passed along with the invoice code.
        kv::EstornaCancelamentoNF(nota, Panel5->Caption());
    } catch (const EAbort &) {
        FechaAguarde();
        throw;
    } catch (const std::exception &e) {
        FechaAguarde();
        // The message comes from BaseException::message() when the exception is of that type, and
        // otherwise from what() decoded as local 8-bit. The invoice stays loaded, so the user can
        // retry.
        const auto *excecao = dynamic_cast<const kv::BaseException *>(&e);
        Mensagem(QStringLiteral("Erro ao estornar Nota. \r\n")
                     + (excecao ? excecao->message() : QString::fromLocal8Bit(e.what())),
                 4);
        return;
    }
    // Each path out of the try closes the wait dialog exactly once.
    FechaAguarde();
    Mensagem(QStringLiteral("Nota Fiscal Estornada."), 8);
    esvazia();
}
