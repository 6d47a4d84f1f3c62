/*
 * Edits the volume count and the gross and net weights of one order of the current company. A
 * search loads the order into QPV, and its scroll event reloads the QPvi line grid and the
 * customer name. QPV keeps edits in its cache: Alterar starts an edit, and Gravar posts it,
 * applies the cache through USPV's statement inside a transaction and reopens the order. A failed
 * apply rolls the transaction back and returns to editing. The weight edits are bound to computed
 * f_ columns, which BeforePost copies into the stored columns that the update statement reads.
 */
#include "sales/orders/TFormManVolumePedido.h"
#include "sales/orders/TransportePedido.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/util/BaseException.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

TFormManVolumePedido *FormManVolumePedido = nullptr;

namespace {

// The column's edit below its label.
TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const QString &rotulo, int x,
               int y, int largura, bool editavel)
{
    // Label at (x, y) and the edit 16 pixels lower with the same width. For example, y 84 puts the
    // edit at 100, level with EditParDes.
    kv::RotuloEm(pai, rotulo, x, y, largura);
    return kv::CampoPedido(pai, fonte, nome, coluna, x, y + 16, largura, editavel);
}

} // namespace

TFormManVolumePedido::TFormManVolumePedido(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormManVolumePedido"));
    SetCaption(QStringLiteral("Manutenção de Volumes"));
    SetKeyPreview(true);
    resize(720, 480);

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("MANUTENÇÃO DE VOLUMES DE PEDIDOS[v17.05.16.01]"));
    ToolBar1 = kv::BarraAlteraPedido(this, tbAlterar, tbGravar, tbBuscar, tbAjuda, tbSair);

    QPV.SetName(QStringLiteral("QPV"));
    QPV.SetDatabase(vuzov);
    // A weight never stored is proposed as what the order's served lines
    // weigh together (the loading assembly trusts a stored weight for the
    // whole order). One row per order.
    QPV.SQL.SetText(QStringLiteral(
        "select  pvcod,pvcadhorario,pvempparcod,pvcanal ,pvsta,pvcliparcod,pvvltotal,pvvol ,pvpesobruto,pvpesoliq ,"
        "case when pvpesobruto > 0  then pvpesobruto  else %1 end as f_pvpesobruto ,"
        "case when pvpesoliq  > 0   then pvpesoliq    else %2 end as f_pvpesoliq from pv "
        "where pvcod = :0 and pvempparcod = :1")
                        .arg(kv::PesoLinhasPedido(QStringLiteral("uvepesobruto")),
                             kv::PesoLinhasPedido(QStringLiteral("uvepesoliq"))));
    // With cached updates, Post only fills the cache; nothing reaches pv until ApplyUpdates in
    // tbGravarClick runs USPV's statement.
    QPV.SetCachedUpdates(true);
    QPV.SetUpdateObject(&USPV);
    // The row is found by the code and company as loaded (the OLD_ values). Only pvvol and the two
    // stored weights are written.
    USPV.ModifySQL.SetText(QStringLiteral("update pv set pvvol = :pvvol, pvpesobruto = :pvpesobruto, pvpesoliq = "
                                          ":pvpesoliq where pvcod = :OLD_pvcod and pvempparcod = :OLD_pvempparcod"));
    DsPV.SetDataSet(&QPV);
    // With AutoEdit off, typing in a field does not start an edit by itself; tbAlterarClick does.
    DsPV.AutoEdit = false;

    kv::PreparaLista(QPvi, DsPvi, "QPvi");
    QPvi.SQL.SetText(QStringLiteral(
        "select  pvcod,procod,prodes,uvedes ,pviqtde,pvivlven,pvivltotal,pviprocod,pviuvecod from pvi join pv on "
        "pvcod = pvipvcod and pvempparcod = pvipvempparcod join pro on pviprocod = procod join uve on pviuvecod = "
        "uvecod where pvipvcod=:0 and pvipvempparcod=:1 order by prodes"));

    DBEditPedido = campo(this, &DsPV, "DBEditPedido", "pvcod", QStringLiteral("Pedido"), 16, 84, 90, false);
    DBEditCliente = campo(this, &DsPV, "DBEditCliente", "pvcliparcod", QStringLiteral("Cliente"), 116, 84, 70, false);
    EditParDes = kv::CaixaDescricao(this, "EditParDes", 190, 100, 300);
    DBEditEmissao =
        campo(this, &DsPV, "DBEditEmissao", "pvcadhorario", QStringLiteral("Dt. Emissão"), 500, 84, 90, false);
    DBEditValor = campo(this, &DsPV, "DBEditValor", "pvvltotal", QStringLiteral("Valor"), 600, 84, 100, false);
    DBEditVol = campo(this, &DsPV, "DBEditVol", "pvvol", QStringLiteral("Qtde de Volumes"), 16, 130, 110, true);
    // The weight edits show the f_ columns. A weight never stored therefore appears as its
    // proposal and can be corrected before saving.
    DBEditPesoLiq =
        campo(this, &DsPV, "DBEditPesoLiq", "f_pvpesoliq", QStringLiteral("Peso Líq"), 136, 130, 110, true);
    DBEditPesoBruto =
        campo(this, &DsPV, "DBEditPesoBruto", "f_pvpesobruto", QStringLiteral("Peso Bruto"), 256, 130, 110, true);

    DBGridItens = kv::GradeLista(this, "DBGridItens", DsPvi, alNone, 0);
    DBGridItens->SetBounds(16, 180, 690, 260);
    kv::AdicionaColunas(DBGridItens, {{"procod", "Cód.Pro", 60},
                                      {"prodes", "Descrição", 250},
                                      {"uvedes", "Embalagem", 100},
                                      {"pviqtde", "Qtde", 60},
                                      {"pvivlven", "Valor", 90},
                                      {"pvivltotal", "Vl Total", 90}});

    VerificaPrivilegios(DireitoIncluir, DireitoAlterar, DireitoExcluir);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(38); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    QPV.AfterScroll = [this](TDataSet *d) { QPVAfterScroll(d); };
    QPV.AfterOpen = [this](TDataSet *d) {
        for (const char *c : {"pvvltotal", "f_pvpesobruto", "f_pvpesoliq"})
            d->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // An empty result gets the same refresh as a scroll: the line query is reopened with zeros
        // and the customer name is cleared.
        if (d->IsEmpty())
            QPVAfterScroll(d);
    };
    // The weights shown (stored or proposed), as the edits left them, are
    // the ones stored.
    QPV.BeforePost = [](TDataSet *d) {
        // For example, a stored gross weight of 0 shows a proposed 12.50 in f_pvpesobruto. Saving
        // it unchanged copies 12.50 into pvpesobruto, which USPV then writes.
        d->FieldByName(QStringLiteral("pvpesobruto"))->SetValue(d->FieldByName(QStringLiteral("f_pvpesobruto"))->Value());
        d->FieldByName(QStringLiteral("pvpesoliq"))->SetValue(d->FieldByName(QStringLiteral("f_pvpesoliq"))->Value());
    };
    // A cancelled edit leaves nothing pending from an earlier failed save.
    QPV.AfterCancel = [](TDataSet *d) {
        if (d->UpdatesPending())
            d->CancelUpdates();
    };
    QPvi.AfterOpen = [](TDataSet *d) {
        for (const char *c : {"pvivlven", "pvivltotal"})
            d->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsPV.OnStateChange = [this](TDataSource *s) { DsPVStateChange(s); };
    // Run once by hand so the buttons match the starting state before any state change fires.
    DsPVStateChange(&DsPV);
}

TFormManVolumePedido::~TFormManVolumePedido()
{
    // QPvi and DsPvi are declared after QPV and DsPV, so they are destroyed first. Clearing these
    // handlers keeps events raised while QPV and DsPV are destroyed from reaching QPvi, EditParDes
    // or the buttons. The grid, a child widget deleted later by the base destructor, is detached
    // from its source.
    DBGridItens->SetDataSource(nullptr);
    DsPV.OnStateChange = nullptr;
    QPV.AfterOpen = nullptr;
    QPV.AfterScroll = nullptr;
}

void TFormManVolumePedido::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsPV);
}

void TFormManVolumePedido::FormClose(TObject *, TCloseAction &Action)
{
    FechaForm(this, &QPV);
    QPvi.Close();
    Action = caFree;
}

void TFormManVolumePedido::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_F1)
        Application().HelpContext(38);
    else
        TeclaForm(&DsPV, Key, nullptr, this);
}

void TFormManVolumePedido::tbAlterarClick(TObject *)
{
    if (QPV.Active() && !QPV.IsEmpty()) {
        // Edits the first row, the one the edits show, and puts the cursor on the volume count.
        QPV.First();
        QPV.Edit();
        DBEditVol->SetFocus();
    }
}

void TFormManVolumePedido::tbGravarClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja salvar? "), 16) != mrYes)
        return;
    // Post runs BeforePost, so the f_ weights are copied before the cache is applied. A Post that
    // throws leaves before any transaction begins.
    QPV.Post();
    TControleTransacao::IniciarTransacao(this);
    try {
        QPV.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const std::exception &e) {
        TControleTransacao::DesfazerTransacao(this);
        const auto *erro = dynamic_cast<const kv::BaseException *>(&e);
        // A kv::BaseException shows its own message; any other std::exception shows what() read as
        // UTF-8.
        Mensagem(erro ? erro->message() : QString::fromUtf8(e.what()), 8);
        // Back to the typed values, for another try or for Esc.
        QPV.Edit();
        return;
    }
    // The cache is cleared only after the commit. Reopening then recomputes the f_ columns from
    // the stored weights, so a saved 12.50 now comes back as stored rather than as a proposal.
    QPV.CommitUpdates();
    QPV.Close();
    QPV.Open();
}

void TFormManVolumePedido::tbBuscarClick(TObject *)
{
    // The company is written into the text. Only orders of that company are offered, and only
    // those whose operation has opnfnat 'S' and whose status is neither FT nor EX. The code is
    // matched as text with like.
    Pesquisa(QStringLiteral("select pvcod,pvempparcod,pvcliparcod,pardes as razao ,pvcadhorario as dt,pvvltotal from pv "
                            "join par on pvempparcod=%1 and parcod = pvcliparcod join opnf on opnfcod = pvopnfcod and "
                            "opnfnat='S' and not pvsta in ('FT','EX') where cast(pvcod as varchar(254)) like :0 order "
                            "by pvcod")
                 .arg(CodigoEmpresa),
             &DsPV, nullptr, true);
}

void TFormManVolumePedido::QPVAfterScroll(TDataSet *DataSet)
{
    const bool carregado = DataSet->Active() && !DataSet->IsEmpty();
    QPvi.Close();
    // With no current order both parameters are 0, so the grid is reopened instead of keeping the
    // previous order's lines.
    QPvi.Params[0].SetValue(carregado ? DataSet->FieldByName(QStringLiteral("pvcod"))->Value() : QVariant(0));
    QPvi.Params[1].SetValue(carregado ? DataSet->FieldByName(QStringLiteral("pvempparcod"))->Value() : QVariant(0));
    QPvi.Open();
    // The customer name comes from its own query on each scroll. With no order the box is cleared.
    EditParDes->SetText(carregado ? RetornaValor(QStringLiteral("select pardes from par where parcod =:0 "),
                                                 DataSet->FieldByName(QStringLiteral("pvcliparcod"))->Value())
                                        .toString()
                                  : QString());
}

void TFormManVolumePedido::DsPVStateChange(TDataSource *Sender)
{
    // Buttons are re-enabled from DsPV's state and the user's rights on every state change.
    HabilitaBotoesDireitos(Sender, this);
}
