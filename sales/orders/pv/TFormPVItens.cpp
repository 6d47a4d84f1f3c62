// The items page of the order entry screen: its side of the item entry
// rules (reading and filling the entry edits, the grid, the totals panel
// and the focus).

#include "platform/db/NumeroDigitado.h"
#include "sales/orders/pv/TFormPV.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TFormExc.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "sales/counter_order/ExtratoCliente.h"
#include "sales/counter_order/TFormInfoGrupoCliente.h"
#include "sales/counter_order/TFormPVImgPro.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/TPoliticaCalculoEditValorDesc.h"
#include "sales/orders/pv/AutorizacaoPedido.h"
#include "sales/orders/pv/BuscaPedido.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/orders/pv/CicloPedido.h"
#include "sales/orders/pv/ComandosPedido.h"
#include "sales/orders/pv/ConsultasPV.h"
#include "sales/orders/pv/EntradaItemPV.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/orders/pv/ImportacaoPropostaPV.h"
#include "sales/orders/pv/InformacoesPedido.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/pv/PlanoNegociado.h"
#include "sales/orders/pv/TotaisPV.h"
#include "sales/orders/pv/TFormPVBusca.h"
#include "sales/orders/pv/TelaItensPV.h"
#include "sales/pricing/SubstituicaoTributaria.h"
#include "shell/InformacoesGerais.h"
#include "shell/Login.h"
#include "shell/PrivilegiosEspeciais.h"
#include "shell/RegistroTelas.h"
#include "shell/TFormLogin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPainter>
#include <QVariantList>

#include <algorithm>
#include <iterator>
#include <memory>

namespace tformpv {

QString dinheiro(const kv::Decimal &valor);
bool editando(const TDataSet &ds);

} // namespace tformpv

// --- items page

namespace tformpv {

// Each entry-row edit and the text of the row it shows.
using CampoEntrada = QString kv::EntradaItemTexto::*;

} // namespace tformpv

namespace tformpv {

// Pairs a pointer-to-member for one of the form's entry edits with a pointer-to-member for the
// text that edit shows in kv::EntradaItemTexto; ligaTela hands each pair to the item screen so the
// two stay bound without one handler per edit.
struct EditEntrada {
    TEdit *TFormPV::*edit;
    CampoEntrada campo;
};

// The product code first: its change handler clears the texts that follow.
const EditEntrada kEditsEntrada[] = {
    {&TFormPV::EditProCod, &kv::EntradaItemTexto::ProCod},
    {&TFormPV::EditProDes, &kv::EntradaItemTexto::ProDes},
    {&TFormPV::EditEmbDes, &kv::EntradaItemTexto::EmbDes},
    {&TFormPV::EditUn, &kv::EntradaItemTexto::Un},
    {&TFormPV::EditMaster, &kv::EntradaItemTexto::Master},
    {&TFormPV::EditUVECod, &kv::EntradaItemTexto::UVECod},
    {&TFormPV::EditPviSeq, &kv::EntradaItemTexto::PviSeq},
    {&TFormPV::EditInfoAdicional, &kv::EntradaItemTexto::InfoAdicional},
    {&TFormPV::EditEstoqueGerencial, &kv::EntradaItemTexto::EstoqueGerencial},
    {&TFormPV::EditEstoqueContabil, &kv::EntradaItemTexto::EstoqueContabil},
    {&TFormPV::EditEstoqueReservado, &kv::EntradaItemTexto::EstoqueReservado},
    {&TFormPV::EditVlProduto, &kv::EntradaItemTexto::VlProduto},
    {&TFormPV::EditPromocao, &kv::EntradaItemTexto::Promocao},
    {&TFormPV::EditDescQtdeCod, &kv::EntradaItemTexto::DescQtdeCod},
    {&TFormPV::EditPercDesc, &kv::EntradaItemTexto::PercDesc},
    {&TFormPV::EditPercAum, &kv::EntradaItemTexto::PercAum},
    {&TFormPV::EditVlUnit, &kv::EntradaItemTexto::VlUnit},
    {&TFormPV::Edit1, &kv::EntradaItemTexto::PedCli},
    {&TFormPV::EditVlVenda, &kv::EntradaItemTexto::VlVenda},
    {&TFormPV::EditQtde, &kv::EntradaItemTexto::Qtde},
    {&TFormPV::EditPercDescAplicado, &kv::EntradaItemTexto::PercDescAplicado},
    {&TFormPV::EditPviVlST, &kv::EntradaItemTexto::PviVlST},
    {&TFormPV::EditPviVlIPI, &kv::EntradaItemTexto::PviVlIPI},
    {&TFormPV::EditPviVlFinalUnit, &kv::EntradaItemTexto::PviVlFinalUnit},
    {&TFormPV::EditPviVlFinal, &kv::EntradaItemTexto::PviVlFinal},
};

// Same pairing for the totals panel: a form edit and the matching text in kv::TotaisTelaPV.
struct EditTotal {
    TEdit *TFormPV::*edit;
    QString kv::TotaisTelaPV::*campo;
};

// Each row is bound through LigaTotal in ligaTela.
const EditTotal kEditsTotais[] = {
    {&TFormPV::EditValorTabela, &kv::TotaisTelaPV::ValorTabela},
    {&TFormPV::EditTotalPercDesc, &kv::TotaisTelaPV::TotalPercDesc},
    {&TFormPV::EditSubTotal, &kv::TotaisTelaPV::SubTotal},
    {&TFormPV::EditVlST, &kv::TotaisTelaPV::VlST},
    {&TFormPV::EditVlIPI, &kv::TotaisTelaPV::VlIPI},
    {&TFormPV::EditVlTotal, &kv::TotaisTelaPV::VlTotal},
    {&TFormPV::EditQtdeItens, &kv::TotaisTelaPV::QtdeItens},
    {&TFormPV::EditFlexDisponivel, &kv::TotaisTelaPV::FlexDisponivel},
};

} // namespace tformpv

// Builds the item screen over the order and its entry state, then binds it in three passes: the
// entry edits, the totals edits and the order fields it may move focus to. m_pedidoPV and
// m_entradaPV are dereferenced here, so both must exist first. Every later call on m_tela
// (sincronizaItens, mostraEntrada, itens and the others) needs this to have run.
void TFormPV::ligaTela()
{
    using namespace tformpv;
    // Replacing the pointer destroys any earlier screen together with its bindings, so calling
    // this again starts from a fresh set.
    m_tela = std::make_unique<kv::TelaItensPV>(*m_pedidoPV, *m_entradaPV);
    for (const EditEntrada &e : kEditsEntrada)
        m_tela->LigaEntrada(this->*e.edit, e.campo);
    for (const EditTotal &t : kEditsTotais)
        m_tela->LigaTotal(this->*t.edit, t.campo);
    using kv::CampoPedidoPV;
    // Order fields that the entry rules can ask to focus, each with its widget; the discount value
    // goes to DBEdit17, a data-aware edit, not to an entry edit.
    const std::pair<CampoPedidoPV, QWidget *> focos[] = {
        {CampoPedidoPV::ProCod, EditProCod},       {CampoPedidoPV::InfoAdicional, EditInfoAdicional},
        {CampoPedidoPV::VlVenda, EditVlVenda},     {CampoPedidoPV::Qtde, EditQtde},
        {CampoPedidoPV::PercDescAplicado, EditPercDescAplicado},
        {CampoPedidoPV::TotalPercDesc, EditTotalPercDesc}, {CampoPedidoPV::VlDesc, DBEdit17}};
    for (const auto &[campo, alvo] : focos)
        m_tela->LigaFoco(campo, alvo);
    // The screen calls back into the form to refresh the order's configuration. Both callbacks
    // capture this, which holds because m_tela is owned by the form.
    m_tela->LeConfiguracao = [this] { sincronizaConfiguracao(); };
    // The quantity-discount button is enabled only while the order is being edited and the current
    // entry has at least one entry in Faixas.
    m_tela->AposMostrar = [this] { bbDescQtde->SetEnabled(Editando() && !m_entradaPV->Faixas.isEmpty()); };
}

// Copies the form's current settings into m_pedidoPV->Config so that the entry rules read them
// from the order rather than from the form's members.
void TFormPV::sincronizaConfiguracao()
{
    using namespace tformpv;
    kv::ConfiguracaoPV &c = m_pedidoPV->Config;
    c.PermiteUVERepetida = PermiteUVERepetida;
    c.TravaProdutoSemEstoque = TravaProdutoSemEstoque;
    c.TravaProdutoSemEstoqueCont = TravaProdutoSemEstoqueCont;
    c.UsaCortes = UsaCortes;
    c.UsaAutorizacaoDesconto = UsaAutorizacaoDesconto;
    c.PermiteDescontoPVMax = PermiteDescontoPVMax;
    c.ClienteCalculaFlex = ClienteCalculaFlex;
    c.RCAUsaFlex = RCAUsaFlex;
    c.SaldoFlex = SaldoFlex;
    // The stock type comes from the status of the current operation.
    c.TipoEstoque = OperacaoAtual.status;
    c.LivroPreco = LivroPreco;
    c.LocalidadeCliente = LocalidadeCliente;
    c.PracaCliente = PracaCliente;
    kv::Decimal prazo;
    // The average term is parsed from the trimmed edit text; the result of the parse is not
    // checked, so prazo starts default-constructed.
    kv::LeNumeroDigitado(EditPPPzMedio->Text().trimmed(), &prazo);
    c.PrazoMedio = prazo;
    c.FiltroProdutosRCA = FiltroProdutosRCA;
    c.Canal = Canal;
    // The search mode is the bbPro caption as rotated by cicloModoBusca.
    m_entradaPV->ModoBusca = bbPro->Caption();
}

void TFormPV::sincronizaItens()
{
    m_tela->Le();
}

void TFormPV::mostraEntrada()
{
    m_tela->MostraEntrada();
}

void TFormPV::mostraTotais()
{
    m_tela->MostraTotais();
}

void TFormPV::focaItem(kv::CampoPedidoPV campo)
{
    m_tela->Foca(campo);
}

// Every item-page handler below routes its step through this call, so each step runs inside the
// screen's Executa rather than directly.
void TFormPV::itens(const std::function<void()> &passo)
{
    m_tela->Executa(passo);
}

// Rotates the caption Pro. → Ref. → C.B. → Pro.; any other caption, such as an empty one, goes to
// Pro.
void TFormPV::cicloModoBusca()
{
    const QString atual = bbPro->Caption();
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
}

// Returns true when ValidaCabecalho throws nothing. On a TExcecaoDataSet it shows the header page,
// reports the message, drops the typed product code and focuses the field the exception names.
// Other exception types are not caught here.
bool TFormPV::cabecalhoCompleto()
{
    try {
        ValidaCabecalho();
        return true;
    } catch (const TExcecaoDataSet &e) {
        // The header's page shows the missing field; the product waits.
        PageControl1->SetActivePageIndex(0);
        Mensagem(e.message(), 4);
        EditProCod->Clear();
        // The exception may name no field, so Campo is tested before it is focused.
        if (e.Campo())
            e.Campo()->FocusControl();
        return false;
    }
}

void TFormPV::EditProCodExit(TObject *Sender)
{
    SaiCampo(Sender);
    // The editing test runs first, so the header is validated only while the order is being
    // edited.
    if (Editando() && cabecalhoCompleto())
        itens([this] { m_entradaPV->EditProCodExit(); });
}

void TFormPV::bbProClick(TObject *)
{
    // Here the header check runs before the editing test, so its message and page switch can
    // happen even when the order is not being edited.
    if (cabecalhoCompleto() && Editando())
        itens([this] { m_entradaPV->BuscaProduto(QStringLiteral("procod"), QString()); });
}

void TFormPV::sbCestaClick(TObject *)
{
    itens([this] { kv::IncluiCestaPedido(*m_entradaPV); });
}

void TFormPV::DBGrid2DblClick(TObject *)
{
    itens([this] { m_entradaPV->DBGrid2DblClick(); });
}

// Colours each item row from three fields of QueryPVI read at the row being drawn, not at the
// dataset's current row. A field that is missing yields a null QVariant, which becomes an empty
// string or 0 for CorItem.
void TFormPV::DBGrid2DrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column, int State)
{
    const int linha = DBGrid2->DrawingRecNo();
    const auto valor = [&](const char *campo) {
        const TField *f = QueryPVI.FindField(QString::fromLatin1(campo));
        return f ? QueryPVI.ValueAt(linha, f) : QVariant();
    };
    DesenhaCelula(DBGrid2,
                  kv::EntradaItemPV::CorItem(valor("ultrapassaEstoqueDisponivel").toString(),
                                             valor("descpvcod").toInt(), valor("descpvparecer").toString()),
                  Rect, this, State, Column);
}

void TFormPV::EditQtdeKeyUp(TObject *, quint16 &Key)
{
    // The comma key (188) or a point, which is the comma in a quantity (190,
    // and 110 on the keypad): the number is not complete yet.
    itens([this, virgula = Key == 188 || Key == 190 || Key == 110] { m_entradaPV->EditQtdeKeyUp(virgula); });
}

void TFormPV::EditVlVendaExit(TObject *Sender)
{
    SaiCampo(Sender);
    // Whether the value was changed is read from the discount policy before the step runs and is
    // passed to it.
    const bool alterado = m_politicaDesconto->ValorAlterado();
    itens([this, alterado] { m_entradaPV->EditVlVendaExit(alterado); });
}

void TFormPV::EditPercDescAplicadoKeyUp(TObject *)
{
    const bool alterado = m_politicaDesconto->PercentualAlterado();
    itens([this, alterado] { m_entradaPV->EditPercDescAplicadoKeyUp(alterado); });
}

void TFormPV::EditPercDescAplicadoKeyPress(TObject *, QChar &Key)
{
    // Only Enter pressed while this edit has focus applies the item; the key is then cleared so it
    // goes no further.
    if (Key != QChar(13) || ActiveControl() != EditPercDescAplicado)
        return;
    Key = QChar();
    AplicaItem();
}

void TFormPV::AplicaItem()
{
    itens([this] { m_entradaPV->AplicaItem(); });
}

void TFormPV::bbOrigemPrecoClick(TObject *)
{
    itens([this] { m_entradaPV->bbOrigemPrecoClick(); });
}

void TFormPV::bbDescQtdeClick(TObject *)
{
    itens([this] { m_entradaPV->bbDescQtdeClick(); });
}

void TFormPV::EditTotalPercDescEnter(TObject *Sender)
{
    EntraCampo(Sender);
    itens([this] { m_totaisPV->EditTotalPercDescEnter(); });
}

void TFormPV::EditTotalPercDescExit(TObject *Sender)
{
    SaiCampo(Sender);
    itens([this] { m_totaisPV->EditTotalPercDescExit(); });
}

void TFormPV::DBEdit17Enter(TObject *Sender)
{
    EntraCampo(Sender);
    itens([this] { m_totaisPV->DBEdit17Enter(); });
}

void TFormPV::DBEdit17Exit(TObject *Sender)
{
    SaiCampo(Sender);
    itens([this] { m_totaisPV->DBEdit17Exit(); });
}

void TFormPV::DBEdit17KeyPress(TObject *Sender, QChar &Key)
{
    // The key is filtered against the edit's current text, or against empty text if Sender is not
    // a TDBEdit.
    auto *edit = dynamic_cast<TDBEdit *>(Sender);
    FiltraValor(Key, edit ? edit->Text() : QString(), false, false);
    // Enter while editing moves to the next control only when the header validates; otherwise the
    // message is shown and focus stays.
    if (Key != QChar(13) || !Editando())
        return;
    Key = QChar();
    try {
        ValidaCabecalho();
    } catch (const TExcecaoDataSet &e) {
        Mensagem(e.message(), 4);
        return;
    }
    SelectNext();
}

void TFormPV::DBEditVlFreteKeyUp(TObject *)
{
    if (!Editando())
        return;
    // Each key release recomputes the header totals from the discount text and the freight text;
    // nothing happens when the order is not being edited.
    itens([this] { m_totaisPV->AtualizaTotaisCabecalho(DBEdit17->Text(), DBEditVlFrete->Text()); });
}

void TFormPV::tbImportPropClick(TObject *)
{
    // Order code and company are read before the import step, because after it the form may have
    // left editing and the order has to be reopened by these keys.
    const int pedido = CodigoPedido();
    const int empresa = EmpresaPedido();
    itens([this] { m_importacao->tbImportPropClick(); });
    // A refused header step discarded the pending header changes: the
    // stored order (its observations included) is shown again.
    if (!Editando() && pedido > 0) {
        AbrePedido(pedido, empresa);
        // The import button is then disabled.
        tbImportProp->SetEnabled(false);
    }
}
