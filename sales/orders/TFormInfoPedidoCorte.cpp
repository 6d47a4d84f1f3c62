/*
 * Lists the current company's order lines whose pviqtde differs from pviqtdeate, for the orders
 * added through AdicionaPedido, and records in Resultado whether the user chose to go on. The
 * order list is pasted into the statement only when CarregaCortes runs, so every AdicionaPedido
 * call must come before it. TemCorte then tells whether there is anything to ask.
 * kv::ContinuaComCortes runs this sequence on a local form and shows that form only when cuts
 * exist.
 */
#include "sales/orders/TFormInfoPedidoCorte.h"

#include "core/EstadoBotoes.h"
#include "core/Sessao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

TFormInfoPedidoCorte::TFormInfoPedidoCorte(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormInfoPedidoCorte"));
    SetCaption(QStringLiteral("Informações de Corte do Pedido"));
    resize(700, 420);

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("INFORMAÇÕES DE CORTE DO PEDIDO[v17.01.16.01]"));
    ToolBar1 = kv::BarraPadrao(this, {{&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}}, 60, 40);

    auto *pergunta = new TPanel(this);
    pergunta->SetName(QStringLiteral("PanelPergunta"));
    pergunta->SetAlign(alBottom);
    pergunta->SetHeight(70);
    LabelPergunta = new TLabel(pergunta, QStringLiteral("Dos pedidos selecionados, os itens acima possuem corte, "
                                                        "Deseja continuar?"));
    LabelPergunta->SetName(QStringLiteral("LabelPergunta"));
    LabelPergunta->SetBounds(12, 8, 600, 18);
    bbSim = new TBitBtn(pergunta);
    bbSim->SetName(QStringLiteral("bbSim"));
    bbSim->SetCaption(QStringLiteral("&Sim"));
    bbSim->SetBounds(220, 34, 100, 28);
    bbNao = new TBitBtn(pergunta);
    bbNao->SetName(QStringLiteral("bbNao"));
    bbNao->SetCaption(QStringLiteral("&Não"));
    bbNao->SetBounds(340, 34, 100, 28);

    auto *grupo = new TGroupBox(this, QStringLiteral("Itens de Pedido"));
    grupo->SetName(QStringLiteral("GroupBoxItens"));
    grupo->SetAlign(alClient);
    kv::PreparaLista(QInfoCorte, DsInfoCorte, "QInfoCorte");
    DBGridItens = kv::GradeLista(grupo, "DBGridItens", DsInfoCorte, alClient, 0);
    kv::AdicionaColunas(DBGridItens, {{"pvipvcod", "Pedido", 70},
                                      {"pviprocod", "Código Produto", 90},
                                      {"prodes", "Descricao", 250},
                                      {"uvedes", "Embalagem", 100},
                                      {"pviqtde", "Qtde", 70},
                                      {"pviqtdeate", "Qtde Atendida", 90}});

    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // The only handler that sets Resultado. "Não", Sair and closing the window leave it unchanged,
    // which is false on a new form.
    bbSim->OnClick = [this](TObject *) {
        Resultado = true;
        Close();
    };
    bbNao->OnClick = [this](TObject *) { Close(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormInfoPedidoCorte::~TFormInfoPedidoCorte()
{
    // Members such as DsInfoCorte are destroyed before the base destructor deletes the child
    // widgets, so the grid is detached while its source still exists.
    DBGridItens->SetDataSource(nullptr);
}

void TFormInfoPedidoCorte::AdicionaPedido(int pedido)
{
    // Appends after the initial "0". For example, adding 12 and then 15 gives "0,12,15"; the
    // leading 0 keeps the in() list valid when nothing was added.
    m_pedidos += QLatin1Char(',') + QString::number(pedido);
}

void TFormInfoPedidoCorte::CarregaCortes()
{
    // Codes repeat across companies: the lines are the current company's.
    QInfoCorte.Close();
    // The statement is rebuilt on every call, so an order added after a load counts only after
    // another CarregaCortes.
    QInfoCorte.SQL.SetText(QStringLiteral("select pvipvcod,pviprocod,prodes,uvedes,pviqtde,pviqtdeate from pvi join pro "
                                          "on procod = pviprocod join uve on uvecod = pviuvecod where pvipvcod in (%1) "
                                          "and pvipvempparcod = :0 and pviqtde <> pviqtdeate order by "
                                          "pvipvcod,pviprocod")
                               .arg(m_pedidos));
    QInfoCorte.Params[0].SetAsInteger(CodigoEmpresa);
    QInfoCorte.Open();
}

bool TFormInfoPedidoCorte::TemCorte() const
{
    return QInfoCorte.Active() && !QInfoCorte.IsEmpty();
}

void TFormInfoPedidoCorte::FormClose(TObject *, TCloseAction &Action)
{
    // Hidden, not freed: ContinuaComCortes keeps the form on its stack and reads Resultado after
    // ShowModal returns.
    QInfoCorte.Close();
    // The caller owns the form and reads the result after the question.
    Action = caHide;
}

namespace kv {

bool ContinuaComCortes(const QList<int> &pedidos)
{
    TFormInfoPedidoCorte pergunta;
    for (const int pedido : pedidos)
        pergunta.AdicionaPedido(pedido);
    pergunta.CarregaCortes();
    // When there are no cut lines the form is never shown and the answer is yes. An empty order
    // list queries in (0).
    if (!pergunta.TemCorte())
        return true;
    pergunta.ShowModal();
    return pergunta.Resultado;
}

} // namespace kv
