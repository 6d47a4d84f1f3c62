// The save of the order entry screen and its status, block and
// authorisation controls: the screen reads its controls into the
// window-less save and shows what it refuses.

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

// --- save

QString TFormPV::StatusAlvoGravacao() const
{
    // The value chosen in the status radio group wins; when none is chosen, the status loaded in
    // pvsta is used, trimmed, so a stored "AP " yields "AP". Each check of the save sees this one
    // value.
    const QString escolhido = DBRGStatus->Value();
    return escolhido.isEmpty() ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed() : escolhido;
}

// An order counts as new while the dataset is inserting or while PedidoEmDigitacao is set; a
// successful save clears that flag.
bool TFormPV::PedidoNovo() const
{
    return QueryPV.State() == dsInsert || PedidoEmDigitacao;
}

void TFormPV::ValidaStatusGravacao(const QString &alvo)
{
    // An empty refusal text means the status change is accepted; any other text is thrown and
    // stops the save before anything is written.
    const QString recusa = kv::RecusaStatusGravacao(PedidoNovo(), alvo, StatusCarregado, CodigoPedido(), AlteraPedidoMapeado);
    if (!recusa.isEmpty())
        throw Exception(recusa);
}

kv::CreditoFlexPedido TFormPV::creditoFlexPedido(const QString &alvo) const
{
    // Starts from the order's own credit data for the target status, then overlays what the screen
    // shows: the operation status, the subtotal parsed from the edit's text and the client and RCA
    // flex flags.
    kv::CreditoFlexPedido p = m_pedidoPV->CreditoGravacao(alvo);
    p.tipoOperacao = OperacaoAtual.status;
    p.subTotal = TextoParaValor(EditSubTotal->Text());
    p.semDescontoQtdeNemPromocao = itemSemDescontoQtdeNemPromocao();
    p.clienteCalculaFlex = ClienteCalculaFlex;
    p.rcaUsaFlex = RCAUsaFlex;
    return p;
}

bool TFormPV::itemSemDescontoQtdeNemPromocao() const
{
    // Both codes must be zero or less; toInt gives 0 for blank or non-numeric text, so an empty
    // edit counts as no discount by quantity and no promotion.
    return EditDescQtdeCod->Text().trimmed().toInt() <= 0 && EditPromocao->Text().trimmed().toInt() <= 0;
}

kv::Decimal TFormPV::valorTotalMostrado() const
{
    // Parses the total as the edit shows it, not the dataset field.
    return TextoParaValor(EditVlTotal->Text());
}

void TFormPV::ValidaCreditoEFlex(const QString &alvo)
{
    const kv::RecusaCreditoFlex r = kv::VerificaCreditoEFlex(creditoFlexPedido(alvo));
    // SaldoFlex is refreshed whenever flex was checked, even when the same check goes on to refuse
    // the save.
    if (r.conferiuFlex)
        SaldoFlex = r.saldoFlex;
    if (r.mensagem.isEmpty())
        return;
    // A flex refusal puts the focus on the applied discount percentage; any other refusal points
    // at the pvvltotal field.
    if (r.flex)
        throw TExcecaoEdit(r.mensagem, EditPercDescAplicado, true);
    throw TExcecaoDataSet(r.mensagem, QueryPV.FieldByName(QStringLiteral("pvvltotal")), true);
}

void TFormPV::ValidaDocumentoConsumidor()
{
    const QString documento = QueryPV.FieldByName(QStringLiteral("pvecfcpf"))->AsString().trimmed();
    // A blank consumer document is accepted; only a filled one must pass ValidaDocumento.
    if (documento.isEmpty() || ValidaDocumento(documento, QStringLiteral("A")))
        return;
    throw TExcecaoEdit(QStringLiteral("CNPJ/CPF - Consumidor Final Inválido."), DBEditECFCPF, true);
}

void TFormPV::executaGravacao()
{
    // Outside editing the save does nothing and shows no message.
    if (!Editando())
        return;
    const QString alvo = StatusAlvoGravacao();
    // A code typed in the focused control of this window but not yet confirmed is looked up first,
    // so the checks below see the code and not the raw text.
    if (QWidget *foco = QApplication::focusWidget(); foco && foco->window() == this)
        ConfereCodigo(foco, [this](QObject *s, quint8 tipo, QString &sql) {
            sql = MontaSQLBusca(qobject_cast<QWidget *>(s), tipo);
        });
    // Every check from here throws on refusal, so the first failing one aborts the save with
    // nothing written.
    ValidaPlanoNegociado();
    ValidaParcelasNegociadas();
    kv::ValidaCobrancaPlano(inteiro("pvtccod"), inteiro("pvplpgcod"));
    ValidaStatusGravacao(alvo);
    m_pedidoPV->ValidaCodigosGravacao();
    // The three codes are checked in this order; the first empty one throws with the focus on its
    // own edit.
    const std::pair<TDBEdit *, const char *> codigos[] = {{DBEditOPNF, "Informe a operação de venda."},
                                                          {DBEditPP, "Informe o Plano de Pagamento."},
                                                          {DBEditTC, "Informe o Tipo de Cobrança."}};
    for (const auto &[edit, mensagem] : codigos)
        if (edit->Text().trimmed().isEmpty())
            throw TExcecaoEdit(QString::fromUtf8(mensagem), edit, true);
    m_pedidoPV->ValidaItensGravacao();
    // An order saved with target status AP skips the credit and flex check.
    if (alvo != QLatin1String("AP"))
        ValidaCreditoEFlex(alvo);
    ValidaDocumentoConsumidor();
    m_pedidoPV->ValidaIndiceOperacao();
    ValidaCabecalho();
    // The programmed date is the header's one required field at the save
    // only: every other write of the header posts it as it is.
    m_pedidoPV->VerificaObrigatoriosGravacao(&DsPV);

    // Everything the save needs is copied from the screen into g, so the save itself reads no
    // controls.
    kv::GravacaoPedido g;
    m_pedidoPV->PreparaGravacao(g, alvo);
    g.novo = PedidoNovo();
    g.alteraMapeado = AlteraPedidoMapeado;
    g.usaAutorizacaoDesconto = UsaAutorizacaoDesconto;
    g.usaBloqueioSeparacao = kv::UsaBloqueioSeparacaoPV(CodigoEmpresa);
    g.tipoNotaOperacao = OperacaoAtual.tipoOperacao;
    g.descontoDoPedido = DescontoGravado;
    g.credito = creditoFlexPedido(alvo);
    kv::ContextoAtendimento &a = g.atendimento;
    a.tipoOperacao = OperacaoAtual.status;
    a.statusCarregado = StatusCarregado;
    a.travaEstoque = TravaProdutoSemEstoque;
    a.travaEstoqueContabil = TravaProdutoSemEstoqueCont;
    // "Vl. Total" beyond the served value: ST, IPI and insurance.
    g.valorTotalExtra = TextoParaValor(EditVlST->Text()) + TextoParaValor(EditVlIPI->Text()) + a.seguro;
    // Each memo travels with the text loaded with the order, so the save can compare the two.
    const QString observacoes[3] = {MemoObsPed->Text(), MemoObsMapa->Text(), MemoObsNF->Text()};
    for (int i = 0; i < 3; ++i) {
        g.observacoes[i] = observacoes[i];
        g.observacoesCarregadas[i] = ObservacoesCarregadas[i];
    }

    kv::PassosGravacao passos;
    // Only a Yes answer confirms a question the save asks.
    passos.confirma = [](const QString &pergunta) { return Mensagem(pergunta, 16) == mrYes; };
    passos.informa = [](const QString &informacao) { Mensagem(informacao, 8); };
    passos.aplica = [this](const kv::GravacaoPedido &gravacao) { aplicaGravacao(gravacao); };
    // What the save computed in the screen's caches is computed again on a
    // second attempt.
    m_tela->Grava(g, passos, DBGrid2, SaldoFlex, this);
    // The loaded observations take what the save wrote, so the next save compares against them.
    for (int i = 0; i < 3; ++i)
        ObservacoesCarregadas[i] = g.observacoesCarregadas[i];
    // The cached updates are committed only after Grava returns; if it throws, they stay pending
    // for a second attempt.
    QueryPV.CommitUpdates();
    QueryPVI.CommitUpdates();
    QPvPlpg.CommitUpdates();
    PageControl1->SetActivePageIndex(0);
    const int pedido = g.pedido;
    // The order is reopened by the number and company the save returned, and StatusCarregado is
    // read again so the next status check compares against the stored status.
    AbrePedido(pedido, g.empresa);
    StatusCarregado = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    PedidoEmDigitacao = false;
    Mensagem(QStringLiteral("Pedido %1 gravado com sucesso.").arg(pedido), 8);
    // The block notice follows the success message, since the order is saved even when blocked.
    if (g.bloqueouAutorizacao)
        Mensagem(QStringLiteral("Pedido bloqueado pois existem descontos especiais ainda não autorizados."), 8);
}

void TFormPV::aplicaGravacao(const kv::GravacaoPedido &g)
{
    // Grava calls this through passos.aplica; the order is applied first, then the negotiated
    // instalments.
    m_pedidoPV->AplicaGravacao(g);
    if (QPvPlpg.Active()) {
        // A row still being edited is posted so that its values are among the rows read below.
        if (tformpv::editando(QPvPlpg))
            QPvPlpg.Post();
        if (QPvPlpg.UpdatesPending()) {
            // Written as the page shows them: renumbered instalments would
            // meet their old numbers if written one by one.
            const TField *campos[] = {QPvPlpg.FieldByName(QStringLiteral("pvplpgparc")),
                                      QPvPlpg.FieldByName(QStringLiteral("pvplpgtccod")),
                                      QPvPlpg.FieldByName(QStringLiteral("pvplpgv")),
                                      QPvPlpg.FieldByName(QStringLiteral("pvplpgdtvenc"))};
            std::vector<kv::ParcelaNegociadaPV> parcelas;
            // Rows are read from 1 to RecordCount and sent in a single call, in the order the page
            // shows them.
            for (int linha = 1; linha <= QPvPlpg.RecordCount(); ++linha)
                parcelas.push_back({QPvPlpg.ValueAt(linha, campos[0]), QPvPlpg.ValueAt(linha, campos[1]),
                                    kv::ValorDecimal(QPvPlpg.ValueAt(linha, campos[2])),
                                    QPvPlpg.ValueAt(linha, campos[3])});
            kv::GravaParcelasNegociadasPV(g.pedido, parcelas);
        }
    }
}

// --- status, block and authorisation

void TFormPV::DBRadioGroupStaClick(TObject *)
{
    // Clicks are ignored while the group is read-only or the order is not being edited.
    if (DBRGStatus->ReadOnly() || !Editando())
        return;
    const int indice = DBRGStatus->ItemIndex();
    // Only the first three items may be chosen; a later one puts the loaded status back in pvsta
    // and moves the focus to the button whose text matches the loaded status's item.
    if (indice > 2) {
        Mensagem(QStringLiteral("Só é possivel alterar a situação do pedido em Aprovado e/ou Pendente"), 4);
        defineCampo("pvsta", StatusCarregado);
        const int volta = DBRGStatus->Values().indexOf(StatusCarregado);
        const QList<QAbstractButton *> botoes = DBRGStatus->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : botoes)
            if (b->text() == DBRGStatus->Items().value(volta))
                kv::FocaSePossivel(b);
        return;
    }
    const int cliente = Cliente();
    // Without a client (code zero or less) the client checks are skipped.
    if (cliente <= 0)
        return;
    TField *campoCliente = QueryPV.FieldByName(QStringLiteral("pvcliparcod"));
    try {
        const kv::ClientePedido c = kv::LeClientePedido(cliente);
        // The client checks run in this order and stop at the first refusal, which the catch below
        // shows with the focus on the client field.
        if (c.bloqueado == QLatin1String("S"))
            throw TExcecaoDataSet(QStringLiteral("Cliente Bloqueado.\r\n") + c.observacaoBloqueio, campoCliente, true);
        // Approving counts the instalments a guarantor answers for too.
        if (c.bloqueioAutomatico == QLatin1String("S") && indice == 2)
            recusaPendenciaCliente(c, true);
        if (kv::ClienteBloqueadoPV(cliente))
            throw TExcecaoDataSet(QStringLiteral("Cliente Bloqueado."), campoCliente, true);
        // Tabs 3 and 4 are hidden only for the client that ClienteVarejoEmpresa returns for the
        // company; a refusal above leaves them as they were.
        const int padrao = kv::ClienteVarejoEmpresa(CodigoEmpresa);
        Paginas[3]->SetTabVisible(cliente != padrao);
        Paginas[4]->SetTabVisible(cliente != padrao);
    } catch (const TExcecaoDataSet &e) {
        // The choice stays; the save looks at it again.
        if (e.Campo())
            e.Campo()->FocusControl();
        if (!e.message().isEmpty())
            Mensagem(e.message(), 8);
    }
}

void TFormPV::bbDetalheBloqueioClick(TObject *)
{
    // The detail gets a callback that reopens the current order, so the screen shows whatever the
    // detail changed; executa wraps the whole call.
    executa([this] { m_tela->DetalhaBloqueio([this] { AbrePedido(CodigoPedido(), EmpresaPedido()); }); });
}

void TFormPV::tbAutorizacaoClick(TObject *)
{
    // Authorisation by login is left entirely to m_tela.
    m_tela->AutorizaPorLogin();
}
