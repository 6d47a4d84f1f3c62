// The search, the deletion and the save of the retail and approval order
// screens: the screen's side of the window-less search lists, exclusion,
// before-post checks and the processing after the post.

#include "sales/orders/varejo/TelaPedidoVarejo.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TextoControles.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "sales/orders/BuscaPedidoVarejo.h"
#include "sales/orders/FinalizacaoPedidoVarejo.h"
#include "sales/orders/PosGravacaoPedidoVarejo.h"
#include "sales/orders/RotinasPedido.h"

namespace kv {

// --- search and deletion ----------------------------------------------------

void TelaPedidoVarejo::tbBuscarClick(TObject *)
{
    // The coupon screen has its own search. The approval screen uses a filtered search coloured by
    // pvsta, and the retail screen uses a plain search.
    const bool aprovacao = Variacao.tela == TelaPV::Aprovacao;
    if (Variacao.tela == TelaPV::ECF) {
        buscaECF();
        return;
    }
    const QString sql = SQLBuscaPedidoPV(aprovacao, CodigoEmpresa, CodigoUsuario);
    const bool escolhido =
        aprovacao ? PesquisaFiltro(sql, &DsPV, QStringLiteral("pvsta"), StatusCoresBuscaPV(), {clRed, clBlack, clGreen},
                                   nullptr, true, false)
                  : Pesquisa(sql, &DsPV, nullptr, true);
    // Only a retail order that was actually chosen reloads its price book, plan and category
    // discounts, and recomputes the subtotal and discount percentage from the served value.
    if (escolhido && !aprovacao && !QueryPV.IsEmpty()) {
        const int cliente = inteiro("pvcliparcod");
        LivroPreco = RetornaValor(QStringLiteral("select f_retorna_livro(:0,:1)"),
                                  QVariantList{inteiro("pvparcod"), cliente})
                         .toInt();
        const DescontosPlano d = DescontosDoPlano(inteiro("pvppcod"), LivroPreco, cliente);
        ColunaPlano = d.coluna;
        DescontoColuna = d.descontoColuna;
        DescontoPlanoCliente = d.descontoCliente;
        CarregaDescontoCategoriaRCA();
        // The subtotal is taken with the order's own status, unlike the coupon search, which
        // always passes "AA".
        const Decimal subtotal = SubtotalPedidoPV(CodigoPedido(), inteiro("pvempparcod"), campo("pvsta")->AsString());
        Edit11->SetText(subtotal.format(u"#,##0.00"));
        Edit10->SetText(PercentualDescontoBuscaPV(campo("pvvtate")->AsDecimal(), subtotal));
    }
    ReforcaFoco(this);
}

void TelaPedidoVarejo::buscaECF()
{
    if (Pesquisa(SQLBuscaPedidoECF(CodigoEmpresa, CodigoUsuario), &DsPV, nullptr, true) && !QueryPV.IsEmpty()) {
        const int cliente = inteiro("pvcliparcod");
        // The coupon screen takes the price book from the customer alone, and reads both the plan
        // discount and the customer's order discount straight from the tables.
        LivroPreco = RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), cliente).toInt();
        DescontoPlanoCliente = ValorDecimal(
            RetornaValor(QStringLiteral("select clippdesc from clipp where clippcliparcod=:0 and clippppcod=:1"),
                         QVariantList{cliente, inteiro("pvppcod")}));
        DescontoPedidoCliente = ValorDecimal(
            RetornaValor(QStringLiteral("select cli_pv_desc from cli where cliparcod=:0 "), cliente));
        CarregaDescontoCategoriaRCA();
        // The served quantities of this company's order (a code alone may
        // add another company's items).
        const Decimal subtotal = SubtotalPedidoPV(CodigoPedido(), inteiro("pvempparcod"), QStringLiteral("AA"));
        Edit11->SetText(subtotal.format(u"#,##0.00"));
        Edit10->SetText(PercentualDescontoBuscaPV(campo("pvvtate")->AsDecimal(), subtotal));
    }
    ReforcaFoco(this);
}

void TelaPedidoVarejo::tbExcluirClick(TObject *)
{
    const bool ecf = Variacao.tela == TelaPV::ECF;
    // The deletion dialog is given a different form name for the coupon screen than for the other
    // variations.
    const bool excluiu = ExcluiPedidoPV(this, &DsPV, ecf ? QStringLiteral("formpvbalcao") : QStringLiteral("formpv"));
    // The reservations and blocks of the company are counted again however
    // the dialog ended.
    if (ecf) {
        ExecutaSQL(QStringLiteral("select f_corrige_res(:0)"), CodigoEmpresa);
        ExecutaSQL(QStringLiteral("select f_corrige_bloq(:0)"), CodigoEmpresa);
    }
    if (!excluiu)
        return;
    // The delete button is disabled only when the order was really deleted.
    tbExcluir->SetEnabled(false);
}

// --- save -------------------------------------------------------------------

bool TelaPedidoVarejo::finalizacaoPendente() const
{
    // Finalisation is pending only off the approval screen, outside an edit, on an open and
    // non-empty order with a positive code, and for a user who may include or alter. The order's
    // status must also be AA or FN.
    if (Variacao.tela == TelaPV::Aprovacao || Editando() || !QueryPV.Active() || QueryPV.IsEmpty()
        || CodigoPedido() <= 0 || !(PodeIncluir || PodeAlterar))
        return false;
    const QString status = campo("pvsta")->AsString().trimmed();
    return status == QLatin1String("AA") || status == QLatin1String("FN");
}

void TelaPedidoVarejo::finalizaPedido()
{
    const bool ecf = Variacao.tela == TelaPV::ECF;
    FinalizacaoPV f;
    f.dono = this;
    f.cupomFiscal = ecf;
    f.empresa = inteiro("pvempparcod");
    f.pedido = CodigoPedido();
    f.cobranca = inteiro("pvtccod");
    f.plano = inteiro("pvppcod");
    f.operacao = &Operacao;
    // The settlement step is requested only outside the coupon screen, and only when the
    // configuration enables it.
    f.efetivaPedido = !ecf && Conf.efetivacao;
    // This callback captures the local f by reference, so it may only run while FinalizaPedidoPV
    // is executing.
    f.abreEfetivacao = [this, &f] {
        UltimoPedidoFaturado = f.ultimoPedidoFaturado;
        AbreEfetivacaoPedido();
    };
    f.limpaPedido = [this, ecf] {
        MostraPedido(0, CodigoEmpresa);
        if (ecf)
            EditLimDispDes->Clear();
    };
    // On success the invoiced order is recorded and reported. On failure the same order is shown
    // again from the database.
    if (FinalizaPedidoPV(f)) {
        UltimoPedidoFaturado = f.ultimoPedidoFaturado;
        VendaFaturada(f.ultimoPedidoFaturado);
    } else {
        MostraPedido(f.pedido, f.empresa);
    }
}

void TelaPedidoVarejo::tbGravarClick(TObject *)
{
    // Nothing typed: the sale shown is saved and only its finalisation is
    // left to do.
    if (finalizacaoPendente()) {
        // Nothing is posted in this case; the sale already shown only goes through finalisation.
        finalizaPedido();
        return;
    }
    // A code typed in the focused header field must exist.
    QWidget *ativo = focusWidget();
    TWinControl *controle = ativo ? controlOf(ativo) : nullptr;
    // The existence check applies only when the focused control is a data-bound edit with search
    // SQL. Text that is not a number is looked up as code 0.
    if (auto *edit = dynamic_cast<TDBEdit *>(controle ? controle->Widget() : nullptr)) {
        const QString sql = MontaSQLBusca(edit, 1);
        const QString texto = edit->Text().trimmed();
        if (!sql.isEmpty() && !texto.isEmpty()) {
            bool numero = false;
            int codigo = texto.toInt(&numero);
            if (!numero)
                codigo = 0;
            if (!ExisteRegistro(sql, codigo)) {
                Mensagem(QStringLiteral("Código \"") + (edit->Field() ? edit->Field()->DisplayLabel() : QString())
                             + QStringLiteral("\" inexistente!"),
                         4);
                return;
            }
        }
    }
    // A save that does not go through gives the order back as typed, its
    // lines and the lists the save releases with it.
    TelaDigitada digitada(this, {&QueryPV, &QueryPVI});
    digitada.Guarda(ListaItens);
    digitada.Guarda(ListaReserva);
    digitada.Guarda(ListaDisponivel);
    digitada.Guarda(ObservacaoCarregada);
    // Reset before posting, so that a flag left by an earlier save cannot mark this save as done.
    m_gravado = false;
    try {
        QueryPV.Post();
        if (m_gravado)
            digitada.Gravada();
    } catch (...) {
        // A post refused after the checks (a required field, say) must not
        // keep the save's transaction and the customer's row meanwhile.
        if (Editando())
            TControleTransacao::DesfazerTransacao(this);
        // Rethrowing sorts the failure by type: an EAbort ends the click quietly, while any other
        // exception propagates after the transaction is undone.
        try {
            throw;
        } catch (const EAbort &) {
            // Refused: the checks said why; the order stays as typed.
            return;
        }
    }
    // Reached whenever the post raised nothing. The retail screen without settlement returns to
    // the header tab.
    if (Variacao.tela == TelaPV::Varejo && !Conf.efetivacao)
        PageControl1->SetActivePage(TabCabecalho);
}

void TelaPedidoVarejo::QueryPVBeforePost(TDataSet *)
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    // The member Gravacao outlives this call: QueryPVAfterPost later reads its situacao and
    // inserindo fields.
    EstadoGravacaoPV &e = Gravacao;
    e.aprovacao = aprovacao;
    e.cupomFiscal = Variacao.tela == TelaPV::ECF;
    e.dono = this;
    // Without the situation radio group, the situation defaults to 0.
    e.situacao = RGSituacao ? RGSituacao->ItemIndex() : 0;
    e.operacao = &Operacao;
    e.statusAnterior = StatusAnterior;
    e.tipoOperacaoAnterior = TipoOperacaoAnterior;
    e.valorAtendidoAnterior = ValorAtendidoAnterior;
    e.reservas = &ListaReserva;
    e.disponiveis = &ListaDisponivel;
    e.livro = LivroPreco;
    // The no-stock lock applies only on the retail screen, and only when the configuration enables
    // it.
    e.travaSemEstoque = !aprovacao && Conf.travaSemEstoque;
    e.exigeUF = OperacaoExigeUF;
    e.documentoCliente = EditCNPJCPFDes->Text();
    try {
        AntesGravarPedidoPV(&DsPV, &DsPVI, e);
    } catch (const EAbort &) {
        // On a refused check, focus moves to the field named by e.foco, and the EAbort is rethrown
        // so the post is cancelled.
        switch (e.foco) {
        case FocoGravacaoPV::ValorAtendido:
            // The served-value field differs per variation: DBEditValor on the coupon screen,
            // DBEdit19 on approval and DBEdit2 on retail.
            FocaSePossivel(Variacao.tela == TelaPV::ECF ? DBEditValor : aprovacao ? DBEdit19 : DBEdit2);
            break;
        case FocoGravacaoPV::Cobranca:
            FocaSePossivel(DBEdit6);
            break;
        case FocoGravacaoPV::Apelido:
            PageControl1->SetActivePage(TabCabecalho);
            FocaSePossivel(DBEdit3);
            break;
        case FocoGravacaoPV::DocumentoECF:
            FocaSePossivel(DBEdit9);
            break;
        case FocoGravacaoPV::Nenhum:
            break;
        }
        throw;
    }
    // Only the retail screen shows the totals that the checks computed.
    if (!aprovacao) {
        Edit11->SetText(e.totais.Edit11);
        Edit10->SetText(e.totais.Edit10);
    }
}

void TelaPedidoVarejo::QueryPVAfterEdit(TDataSet *)
{
    // A null freight or insurance value is set to 0 as soon as the order enters editing.
    for (const char *nome : {"pvfrete", "pv_seguro"})
        if (campo(nome)->IsNull())
            campo(nome)->SetAsInteger(0);
}

void TelaPedidoVarejo::QueryPVAfterPost(TDataSet *)
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const bool ecf = Variacao.tela == TelaPV::ECF;
    EstadoPosGravacaoPV e;
    e.aprovacao = aprovacao;
    e.cupomFiscal = ecf;
    e.dono = this;
    e.situacao = Gravacao.situacao;
    e.inserindo = Gravacao.inserindo;
    e.operacao = &Operacao;
    e.statusAnterior = StatusAnterior;
    e.tipoOperacaoAnterior = TipoOperacaoAnterior;
    e.reservas = &ListaReserva;
    e.disponiveis = &ListaDisponivel;
    // The previous item list is handed over only on the retail screen, and the description field's
    // name differs between the approval and retail lines.
    e.itensAnteriores = aprovacao ? nullptr : &ListaItens;
    e.observacao = MemoObs->Text();
    e.observacaoCarregada = &ObservacaoCarregada;
    e.campoDescricao = aprovacao ? QStringLiteral("ProDes") : QStringLiteral("pviprodes");
    // When the result has cuts, the cuts memo is shown instead of a success message. Otherwise the
    // coupon screen shows the saved number in a dialog, approval shows a dialog, and retail writes
    // to the first status panel.
    e.mostraResultado = [this, aprovacao, ecf](const ResultadoGravacaoPV &r) {
        MemoCortes->SetLines(r.cortes);
        MemoCortes->SetVisible(r.mostraCortes);
        if (!r.mostraCortes) {
            // The coupon screen's sale names the number the save gave it.
            if (ecf)
                Mensagem(QStringLiteral("Pedido %1 gravado com sucesso.").arg(campo("pvcod")->AsInteger()), 8);
            else if (aprovacao)
                Mensagem(QStringLiteral("Pedido gravado com sucesso."), 8);
            else if (TStatusPanel *p = StatusBar1->Panels(0))
                p->SetText(QStringLiteral("Pedido gravado com sucesso."));
        }
        if (!aprovacao)
            tbGravar->SetEnabled(false);
    };
    // Retail and coupon saves go on to finalisation; a non-coupon approval save does not.
    if (!aprovacao || ecf)
        e.finaliza = [this] { finalizaPedido(); };
    // tbGravarClick reads m_gravado after Post returns. A processed save also clears
    // m_pedidoMarcado.
    m_gravado = ProcessaGravacaoPedidoPV(&DsPV, &DsPVI, e);
    if (m_gravado)
        m_pedidoMarcado = 0;
}

}  // namespace kv
