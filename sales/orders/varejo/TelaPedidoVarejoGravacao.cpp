// The search, the deletion and the save of the retail and approval order
// screens: the screen's side of the window-less search lists, exclusion and
// before-post checks.

#include "sales/orders/varejo/TelaPedidoVarejo.h"

#include "core/DialogosBusca.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TextoControles.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "sales/orders/BuscaPedidoVarejo.h"

namespace kv {

// --- search and deletion ----------------------------------------------------

void TelaPedidoVarejo::tbBuscarClick(TObject *)
{
    const bool aprovacao = Variacao.tela == TelaPV::Aprovacao;
    const QString sql = SQLBuscaPedidoPV(aprovacao, CodigoEmpresa, CodigoUsuario);
    const bool escolhido =
        aprovacao ? PesquisaFiltro(sql, &DsPV, QStringLiteral("pvsta"), StatusCoresBuscaPV(), {clRed, clBlack, clGreen},
                                   nullptr, true, false)
                  : Pesquisa(sql, &DsPV, nullptr, true);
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
        const Decimal subtotal = SubtotalPedidoPV(CodigoPedido(), inteiro("pvempparcod"), campo("pvsta")->AsString());
        Edit11->SetText(subtotal.format(u"#,##0.00"));
        Edit10->SetText(PercentualDescontoBuscaPV(campo("pvvtate")->AsDecimal(), subtotal));
    }
    ReforcaFoco(this);
}

void TelaPedidoVarejo::tbExcluirClick(TObject *)
{
    if (!ExcluiPedidoPV(this, &DsPV))
        return;
    tbExcluir->SetEnabled(false);
}

// --- save -------------------------------------------------------------------

void TelaPedidoVarejo::tbGravarClick(TObject *)
{
    // A code typed in the focused header field must exist.
    QWidget *ativo = focusWidget();
    TWinControl *controle = ativo ? controlOf(ativo) : nullptr;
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
    try {
        QueryPV.Post();
    } catch (...) {
        // A post refused after the checks (a required field, say) must not
        // keep the save's transaction and the customer's row meanwhile.
        if (Editando())
            TControleTransacao::DesfazerTransacao(this);
        try {
            throw;
        } catch (const EAbort &) {
            // Refused: the checks said why; the order stays as typed.
            return;
        }
    }
    if (Variacao.tela == TelaPV::Varejo && !Conf.efetivacao)
        PageControl1->SetActivePage(TabCabecalho);
}

void TelaPedidoVarejo::QueryPVBeforePost(TDataSet *)
{
    const bool aprovacao = Variacao.tela == TelaPV::Aprovacao;
    EstadoGravacaoPV &e = Gravacao;
    e.aprovacao = aprovacao;
    e.dono = this;
    e.situacao = RGSituacao->ItemIndex();
    e.operacao = &Operacao;
    e.statusAnterior = StatusAnterior;
    e.tipoOperacaoAnterior = TipoOperacaoAnterior;
    e.valorAtendidoAnterior = ValorAtendidoAnterior;
    e.reservas = &ListaReserva;
    e.disponiveis = &ListaDisponivel;
    e.livro = LivroPreco;
    e.travaSemEstoque = !aprovacao && Conf.travaSemEstoque;
    e.exigeUF = OperacaoExigeUF;
    e.documentoCliente = EditCNPJCPFDes->Text();
    try {
        AntesGravarPedidoPV(&DsPV, &DsPVI, e);
    } catch (const EAbort &) {
        switch (e.foco) {
        case FocoGravacaoPV::ValorAtendido:
            FocaSePossivel(aprovacao ? DBEdit19 : DBEdit2);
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
    if (!aprovacao) {
        Edit11->SetText(e.totais.Edit11);
        Edit10->SetText(e.totais.Edit10);
    }
}

void TelaPedidoVarejo::QueryPVAfterEdit(TDataSet *)
{
    for (const char *nome : {"pvfrete", "pv_seguro"})
        if (campo(nome)->IsNull())
            campo(nome)->SetAsInteger(0);
}

void TelaPedidoVarejo::QueryPVAfterPost(TDataSet *)
{
    // The processing after the post (writing the order, its history and
    // reservations, finalising it) is not part of this version yet: what
    // the checks began is undone and the order shown again as stored.
    TControleTransacao::DesfazerTransacao(this);
    QueryPV.CancelUpdates();
    QueryPVI.CancelUpdates();
    liberaListas(true);
    liberaMarcas();
    Mensagem(RotinaIndisponivel(QStringLiteral("Gravar pedido")), 8);
    MostraPedido(Gravacao.inserindo ? 0 : CodigoPedido(), CodigoEmpresa);
}

}  // namespace kv
