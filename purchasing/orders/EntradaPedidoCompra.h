#pragma once
// The rules of receiving goods against one purchase order, without the
// window: the received quantity of an order line, the entry items built from
// the order lines by the received share, the header totals summed from them,
// the instalments taken from the order's payment plan and their checks, the
// payable instalments an entry yields, and the entry's lots.
//
// Rows travel as column maps named as the tables name them (`pci...` for an
// order line, `nfi...` for an entry item) so that the screen moves them into
// and out of its datasets by name, and the save writes them as they stand.

#include "core/RotinasDominio.h"
#include "finance/payables/TitulosPagar.h"
#include "purchasing/orders/PedidoCompra.h"
#include "platform/db/Decimal.h"
#include "purchasing/entry/PagarEntrada.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace kv {

// Two decimals, halves to even: every amount this entry compares.
Decimal Arredonda2Par(const Decimal &valor);
// A column of a row as a number; an empty column is 0.
Decimal ValorColuna(const QVariantMap &linha, const QString &coluna);

// A question (true: the user went on) and a warning, as the checks ask them.
struct DialogoConferencia {
    std::function<bool(const QString &)> pergunta;
    std::function<void(const QString &)> avisa;
};

// --- header

// Days the entry arrived late: lançamento − emissão beyond the supplier's
// delivery term, 0 within it.
int DiasAtraso(const QDate &emissao, const QDate &lancamento, int prazoFornecedor);
// The warnings of the header's dates, in the order the fields are left:
// emission after the posting date; exit before the emission or after the
// posting date. Empty when the dates agree.
QStringList ConfereDatasCabecalho(const QDate &emissao, const QDate &saida, const QDate &lancamento);
// Whether an incoming invoice of the supplier with this number and series is
// stored in the company.
bool NotaCadastrada(int empresa, int parceiro, int numero, const QString &serie);
// The save's checks of the dates against the server's instant: exit before
// emission, emission or exit after now stop with a warning; an exit more
// than ten days after the emission asks, four to ten days asks another
// question, three or fewer asks nothing. False stops the save.
bool ConfereDatasGravacao(const QDate &emissao, const QDate &saida, const QDate &agora, const DialogoConferencia &d);
// The stored entries of this screen (an order code on an item, a purchase
// operation, not printed on own form) of a company; ":0" the number pattern,
// ":1" the company.
QString SqlBuscaEntradaPedido();

// --- items and totals

// The message refusing a received quantity above the ordered one, both taken
// as whole numbers; empty when the quantity is accepted.
QString ConfereQtdeEntrada(const Decimal &pedida, const Decimal &entrada);

struct ItensDoPedido {
    std::vector<QVariantMap> itens;
    // Why nothing was built (an order line received without an ordered
    // quantity); empty otherwise.
    QString erro;
    // No order line has a received quantity: the entry keeps its items.
    bool nenhum = false;
};
// The entry items of the order lines received (`pciqtdeent` > 0): every
// value of the line multiplied by the received share (money rounded to
// cents), every rate and code copied; `empresa` and `parceiro` are the
// header's.
ItensDoPedido GeraItensDoPedido(const std::vector<QVariantMap> &linhasPedido, int pedido, int empresa,
                                int parceiro);

// The thirteen header totals, each summed from the items; the ICMS is the
// sum of each item's ICMS rounded to two decimals.
struct TotaisNotaPedido {
    Decimal nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvp, nfvf, nfvs, nfvipi, nfvodesc, nfvoutros,
        nfvisento, nfvodesp, nfvc;
    QVariantMap colunas() const;
};
TotaisNotaPedido TotalizaNota(const std::vector<QVariantMap> &itens);

// The header's freight, insurance and apportioned expenses spread over the
// items by their value, in cents adding up to the header (`RateiaEmCentavos`);
// `rateadas` the other expenses of treatment 'G'.
void RateiaDespesasItens(std::vector<QVariantMap> &itens, const QVariantMap &cabecalho, const Decimal &rateadas);

// The save's comparisons of the header with its items. `permite` is the
// company's conf_nf_permite_lancar_valor_in; `pergunta` asks a question and
// says whether the user went on; `avisa` shows a warning. False stops the
// save.
bool ConfereTotalProdutos(const QVariantMap &cabecalho, const std::vector<QVariantMap> &itens,
                          const DialogoConferencia &d);
bool ConfereTotaisItens(const QVariantMap &cabecalho, const std::vector<QVariantMap> &itens, bool permite,
                        const DialogoConferencia &d);
bool ConfereQuadroImposto(const QVariantMap &cabecalho, const QString &tipoOperacao, bool permite,
                          const DialogoConferencia &d);
// `manuais` and `rateadas`: the other expenses of treatment 'P' and 'G'.
bool ConfereDespesasNaoRateadas(const std::vector<QVariantMap> &itens, const Decimal &manuais,
                                const Decimal &rateadas, const DialogoConferencia &d);

// --- instalments

struct ParcelaNota {
    int cod = 0;          // nfpgcod
    Decimal valor;        // nfpgv
    QDate vencimento;     // nfpgdvenc
    int cobranca = 0;     // nfpgtccod
};
struct ParcelaPlano {
    int cod = 0;          // pcpgcod
    Decimal valor;        // pcpgvalor
    QDate vencimento;     // pcpgdvenc
    int cobranca = 0;     // pcpgtccod
    int prazo = 0;        // pcpgpz
    Decimal percentual;   // pcpgperc
};

struct ParcelasDoPedido {
    // No plan: the instalments stay as they are.
    std::optional<std::vector<ParcelaNota>> parcelas;
    QString erro;
};
// The plan scaled by the entry total over the order's accounting total,
// each instalment in cents (the first takes the rounding's remainder).
ParcelasDoPedido GeraParcelasDoPedido(const std::vector<ParcelaPlano> &plano, const Decimal &totalNota,
                                      const Decimal &totalContabilPedido, int pedido);

// Empty when the instalments add up to the entry total; the message otherwise.
QString ConfereTotalParcelas(const std::vector<ParcelaNota> &parcelas, const Decimal &totalNota);
// The instalments against the order's plan (ordered by term): fewer stop,
// more ask, the same number compares each due date with the emission plus
// the term. False stops the save.
bool ConfereParcelasPedido(const std::vector<ParcelaPlano> &planoPorPrazo, const std::vector<ParcelaNota> &parcelas,
                           const QDate &emissao, const DialogoConferencia &d);
// Each instalment against its plan percentage of the entry total, within the
// company's tolerance (percent). `percentualDe` gives the plan percentage of
// an instalment number (none: 0).
QString ConfereValorParcelas(const std::vector<ParcelaNota> &parcelas, const Decimal &totalNota,
                             const std::function<Decimal(int)> &percentualDe, const Decimal &tolerancia);

// The checks of Enter in "Vencimento", in order, each refusal shown and the
// field to focus set; an empty value becomes "0" and the due date is
// normalised in the panel. `listadas` is the number of instalments listed;
// against an order (operation of status 'G' or 'GC' validating the order)
// the due date is compared with the emission plus the plan's term of the
// instalment number (":0" order, ":1" number, any company).
bool ValidaParcelaPedido(PainelParcelaPedido &painel, const DadosOperacao &operacao, const QString &pedido,
                         const QDate &emissao, int listadas, const QDate &hoje, CampoParcelaPedido &foco);

// One payable instalment as the save writes it, with the number its
// document carries (doc_notafiscal; empty for a 'D' instalment, which has
// no document).
struct ParcelaPagarPedido {
    ParcelaPagar parcela;
    QString notaDocumento;
};
// The payable instalments of the entry's instalments: the vendor amount
// split over them (the first taking the remainder); with delay days each
// yields a 'D' instalment at its due date and an 'E' one that many days
// later naming it; documents are numbered "<entry number>-<k>".
std::vector<ParcelaPagarPedido> ParcelasPagarEntrada(const std::vector<ParcelaNota> &parcelas, const Decimal &vendor,
                                                     int diasProrrogacao, int numeroNota);
// The entry's payable ('CPF', by 'NF') from its instalments and the vendor
// amount, written in the save's transaction: the title, its instalments as
// ParcelasPagarEntrada gives them, and a document for each 'E' instalment.
// Returns the title's key.
int LancaPagarEntradaPedido(const std::vector<ParcelaNota> &parcelas, const Decimal &vendor, int diasProrrogacao,
                            const DadosPagarEntrada &d);
// The document of a payable instalment as written (its unshifted due date,
// value and charge type), with what the entry or expense gives: emission,
// moment, employee, account and cost centre (none when 0).
DocumentoPagar DocumentoParcelaPedido(const ParcelaPagar &parcela, const DadosPagarEntrada &d, int credor,
                                      const QString &observacao, const QString &notaFiscal);
// The vendor amount of the items: the sum of nfivendor / 100 x nfivt.
Decimal VendorItens(const std::vector<QVariantMap> &itens);

// --- lots

struct LoteEntrada {
    int id = 0; // ltid; 0 for a lot not stored yet
    QString numero;
    int produto = 0;
    int empresa = 0;
    QString classificacao;
    QDate validade;
};
struct UsoLote {
    int produto = 0;
    int embalagem = 0;
    int mult = 1;
    int id = 0;
    QString numero;
    QString classificacao;
    QDate validade;
    int qtde = 0;
};

// The lots and their uses by the items of the entry on screen.
class LotesEntradaPedido
{
public:
    std::vector<LoteEntrada> Lotes;
    std::vector<UsoLote> Usos;

    // The lot of the number for the product: among the entry's lots, else
    // the one stored in the company (`guardado`, from the database, added to
    // the entry's lots). No lot: nothing (the user registers a new one).
    const LoteEntrada *Localiza(const QString &numero, int produto, int empresa,
                                const std::optional<LoteEntrada> &guardado);
    // A new lot registered on screen.
    void Registra(const LoteEntrada &lote);
    // The use of `lote` by the item (product, packaging, multiplier): the
    // quantity replaces the one of a use with the same number.
    void GravaUso(const LoteEntrada &lote, int produto, int embalagem, int mult, int qtde);
    // A new lot renamed: its uses of the product take its new data.
    void Renomeia(const QString &numeroAnterior, const LoteEntrada &lote);
    // The use removed; the lot too, when no use names it any more.
    void RemoveUso(int produto, int embalagem, const QString &numero);
    std::vector<UsoLote> UsosDo(int produto, int embalagem) const;
};

// The checks of a lot use typed for an item: the number, the quantity, a
// quantity above zero. Empty when they pass.
QString ConfereUsoLote(const QString &numero, const QString &qtde);

// Empty when each item's lot uses add up to its quantity (items without
// uses pass); the message otherwise.
QString ConfereLotesItens(const std::vector<QVariantMap> &itens, const std::vector<UsoLote> &usos);

// The entry's key as the lot uses carry it.
struct ChaveNotaPedido {
    int numero = 0, parceiro = 0, empresa = 0, nfcod = 0;
    QString serie;
};
// The lots and uses written in the save's transaction (on the default
// connection). A new lot number is looked up again under the company's lot
// lock, so a lot another workstation registered meanwhile is reused.
void GravaLotes(const LotesEntradaPedido &lotes, const ChaveNotaPedido &nota);

} // namespace kv
