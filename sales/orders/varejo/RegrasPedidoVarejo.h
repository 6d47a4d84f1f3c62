#pragma once
// The rules of the retail order screen, the telemarketing approval screen
// and the fiscal coupon screen of the counter that need no window. The three
// screens are one design: what tells them apart
// is either a row of VariantePV or a branch on its `tela`, never a second
// copy of a rule. Statements run on the application's database; codes taken
// from the screen are pasted as integers, typed texts are parameters.

#include "platform/db/Decimal.h"

#include <QString>
#include <QStringList>

#include <optional>

class TDataSet;

namespace kv {

// The fiscal coupon screen (TFormECF, channel "BL") has the approval
// screen's header and item entry and the retail screen's finalisation.
enum class TelaPV { Varejo, Aprovacao, ECF };

// What differs between the screens as plain data.
struct VariantePV {
    TelaPV tela;
    const char *classe; // the screen class
    const char *nome; // its component name
    const char *canal; // sale channel of prices and promotions
    const char *pvca; // pvca of a new order
    const char *rotinaDireitos; // the menu entry whose rights it takes
    int ajuda; // help topic of the help button
    QStringList situacoes; // the items of RGSituacao
    // The cancel of a change frees the in-use mark (the approval screen
    // keeps it until the order is saved or the screen closed).
    bool cancelaLiberaMarca;
    // The Down arrow cycles the product search mode from any control (else
    // only from the product code on the items tab).
    bool setaEmQualquerControle;
    // The header check asks for the collection type and the programmed date.
    bool exigeCobrancaEProgramacao;
    // A representative of the order limits the customer list, and a customer
    // the representative list.
    bool listasPorCarteira;
    // The code lookups search the name cast to a 254-character text.
    bool buscaNomeConvertida;
};

const VariantePV &Variante(TelaPV tela);

// The company settings the retail screen reads when it is created.
struct ConfPedidoVarejo {
    bool usaGaveta = false; // conf_ecf_usa_gaveta
    bool travaSemEstoque = false; // conftravaprodutosemestoque
    bool cestaBasica = false; // conf_cestabasica
    bool sugereDescontoItem = false; // conf_sug_desc_pvi
    bool alteraRepresentante = false; // conf_pv_altera_rca
    int cobrancasDoCliente = 0; // conf_pvvarejo_tc_disp
    bool quantidadeFracionada = false; // conf_usa_qtde_frac
    bool alteraCaixa = true; // no default register, or conf_pv_permite_alterar_caixa
    bool novoPendente = false; // confsubpvap
    bool efetivacao = false; // conf_efetiva_pvvarejo
};
ConfPedidoVarejo LeConfPedidoVarejo(int empresa, int funcionario);
// The product list layout of both screens (conf_lay_col_disp_pvi).
int LayoutListaProdutosPV(int empresa);

// --- lookups of the header fields
enum class CampoPV {
    Representante,
    Cliente,
    Cobranca,
    Plano,
    Operacao,
    UF,
    Avalista,
    RepresentanteAlternativo,
    Caixa,
};

struct ContextoBuscaPV {
    TelaPV tela = TelaPV::Varejo;
    int empresa = 0;
    int cliente = 0;
    int representante = 0;
    // The customer's book for the plan lists (f_livro_do_cliente).
    int livroCliente = 0;
    // conf_pvvarejo_tc_disp of the retail screen.
    int cobrancasDoCliente = 0;
    QString filtroCPF;
    // The operation kinds the order may take (FiltroStatusOperacaoPedido).
    QString tiposOperacao;
};

// Kind 1: the description of the code in ":0"; kind 2: the lookup list over
// the pattern in ":0". Any other kind gives "".
QString SQLBuscaPV(CampoPV campo, quint8 tipo, const ContextoBuscaPV &c);

struct ContextoProdutosPV {
    TelaPV tela = TelaPV::Varejo;
    int empresa = 0;
    int livro = 0;
    int cliente = 0;
    int representante = 0;
    int plano = 0;
    int cobranca = 0;
    int layout = 0; // 0: stock columns, 1: the price
    QString juncaoRCA;
    // The sales channel; empty for the screen's own.
    QString canal;
};
// The product lookup of item entry, over the pattern in ":0".
QString SQLProdutosPV(const ContextoProdutosPV &c);

// --- a new retail order
struct CodigoDescricao {
    int codigo = 0;
    QString descricao;
};
struct ClienteNovoPedido {
    int codigo = 0;
    QString nome;
    QString documento;
};
// The company's counter customer (conf_cli_pvvarejo), code 0 when none.
ClienteNovoPedido ClientePadraoVarejo(int empresa);
struct PadroesNovoPedido {
    CodigoDescricao representante, operacao, cobranca, plano, caixa;
};
// The company's defaults of a new retail order, or the fall-backs: the
// user as representative, operation 211, the first sellable cash collection
// type, the plan of fewest days (in the customer's book when it is known),
// the employee's cash register.
PadroesNovoPedido PadroesNovoPedidoVarejo(int empresa, int funcionario, int livro);

// --- header completeness
enum class CampoCabecalhoPV { Representante, Cliente, Cobranca, Programado, Plano, Operacao, UF };
struct CabecalhoPV {
    int representante = 0;
    int cliente = 0;
    int cobranca = 0;
    bool programado = false;
    int plano = 0;
    int operacao = 0;
    bool exigeUF = false;
    QString uf;
    QString rotuloRepresentante;
};
struct FalhaCabecalhoPV {
    CampoCabecalhoPV campo;
    QString mensagem;
};
// The first check that fails, in the screens' order; none when complete. A
// code that is not above 0 counts as empty.
std::optional<FalhaCabecalhoPV> ConfereCabecalhoPV(TelaPV tela, const CabecalhoPV &c);

// --- customer, credit and plan
// Of the approval screen: an overdue instalment (as old as the company's
// tolerance) or a returned cheque of the debtor blocks the order; the
// message, "" when neither.
QString BloqueioAutomaticoCliente(int devedor, int empresa);
// The guarantor's limit when there is one, else the customer's.
Decimal LimiteCreditoPV(int cliente, int avalista);
struct LimitesAvalista {
    Decimal limite;
    Decimal disponivel;
};
LimitesAvalista LimitesDoAvalista(int empresa, int avalista);
// Available credit as the order shows it: the guarantor's when set (1 or
// more), else the customer's.
Decimal CreditoDisponivelPV(int empresa, int cliente, int avalista);
// The plan's instalments times the customer's boleto fee.
Decimal MinimoBoletoPV(int plano, int cliente);
// "#,#00.00" of the boleto message.
QString TextoMinimoBoleto(const Decimal &valor);
// The plan's price column, its discount in the book and the customer's
// discount for the plan.
struct DescontosPlano {
    int coluna = 0;
    Decimal descontoColuna;
    Decimal descontoCliente;
};
DescontosPlano DescontosDoPlano(int plano, int livro, int cliente);
// The discount limit of the representative's category.
Decimal DescontoCategoriaRCA(int representante);
// New prices for a new plan, each item keeping its discount percentage;
// posts every item and gives the order's new total.
Decimal RecalculaPrecosPlanoItens(TDataSet *itens, const QString &canal, int cliente, int livro, int rca, int plano,
                                  int cobranca = 0);

// --- showing an order
// The item of RGSituacao for the status: approved for the statuses that
// reserve stock, pending otherwise, rejected ("RJ") in the approval screen;
// 0 when the group is not shown.
int ItemSituacaoPV(TelaPV tela, const QString &status, bool visivel);
// Total weight of the approval screen: each stored item's quantity times
// its packaging's gross weight.
Decimal PesoItensPV(int pedido, int empresa);

// The customer analysis window of the customer registers, shown modally
// for the customer.
void AbreAnaliseCliente(int cliente);

// --- what the screens read
// The statement of a dataset of the screens ("QueryPV", "QueryPVI"): ":0"
// the order, ":1" the company; empty for another name.
QString SQLDadosPedidoVarejo(const QString &dataset);
// The first retail sale operation (type "VV"); code 0 when none.
CodigoDescricao OperacaoVendaVarejo();
// A partner's name ("" when unknown).
QString NomeParceiroPV(int codigo);
// The stored status of an order, trimmed.
QString StatusGravadoPV(int pedido, int empresa);
// The customer's locality and "municipality-state", in that order.
QVariantList LocalidadeCidadeCliente(int cliente);
// The stored notes of an order.
QString ObservacaoPedidoVarejo(int pedido, int empresa);
// The descriptions shown beside the header's codes, for PreencheControles
// (":0" the order, ":1" the company): representative, customer, document,
// then in the approval screens credit limit and trade name, then
// collection type, plan and operation, and the guarantor when asked.
QString SQLDescricoesPedidoVarejo(bool aprovacao, bool avalista);
// The customer's price book (f_livro_do_cliente with the customer only).
int LivroDoClienteVarejo(int cliente);
// The type of an operation (opnftopnfcod), trimmed.
QString TipoOperacaoPV(int operacao);
// The retail screen's customer: blocking, document, trade name, automatic
// blocking, document length, whether it uses order discount, the discount.
QVariantList ClienteDoVarejo(int cliente);
// The price book of the representative and customer (f_retorna_livro).
int LivroRetornadoPV(int representante, int cliente);
// The approval screens' customer with its first collection type: blocking,
// document, trade name, collection type, its description, automatic
// blocking, document length; empty values when it has no collection type.
QVariantList ClienteDaAprovacao(int cliente);
// The customer's order discount (cli_pv_desc).
QVariant DescontoPedidoDoCliente(int cliente);

} // namespace kv
