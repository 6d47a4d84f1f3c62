#pragma once
// The invoice text layouts of codes 20 to 40 on the shared print job. They
// share one base: the invoice's data (partner, instalments, items, loading,
// order, messages), the item and message body with its page test, the page
// break with its continuation line, and the page counter. A layout is its
// settings and its page grid: the header, the item line and the footer.
//
// The page test: a page takes body lines while the lines counted on it
// (LinhasFolha, 1 on a fresh page) stay within ItensPorFolha − Reserva;
// then the continuation line, the footer of a continued page, a form feed
// and the header of the next page. Message lines follow the items and are
// counted as they are, one line each. An invoice whose
// body (items and message lines) is exactly ItensPorFolha lines long never
// breaks, and neither does one whose form leaves no body line
// (ItensPorFolha − Reserva below 1, as with an el.elqinf of 0, 1 or none).

#include "platform/db/Decimal.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/TextoImpressao.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

class TQuery;

namespace kv {

// The statements most layouts share: the partner (a customer's delivery
// address, or a partner's own address with taxpayer 'S', locality 0 and no
// Saturday delivery), its variant with the customer's contact, the
// receivable instalments (cheques shown "CH/DH"), the items (the stored
// total, and the unit value from it, none for a quantity of 0) and the
// order of the first item with its seller.
extern const char *const SqlParceiroNF;
extern const char *const SqlParceiroContatoNF;
extern const char *const SqlParcelasNF;
extern const char *const SqlItensNF;
extern const char *const SqlPedidoNF;

// The pages an invoice takes under the page test above: `itens` body lines
// counted on the pages, `mensagens` message lines after them.
int TotalFolhasNF(int itens, int mensagens, int itensPorFolha, int reserva);

// A layout's settings for the shared steps.
struct AjustesLayoutNF {
    const char *sqlParceiro;        // the partner, :0 its code
    const char *sqlParcelas;        // the instalments; null when none print
    const char *sqlItens;           // the items, :0 to :3 the invoice's keys
    const char *sqlPedido;          // the order of the first item, :0 order, :1 company
    int linhaCorpo;                 // the first body line of a page (items and messages)
    int reserva;                    // body lines a page keeps free of ItensPorFolha
    int linhaContinua;              // the line of the continuation text
    int asteriscosItem;             // its asterisks before an item
    int asteriscosMensagem;         // and before a message line
    QByteArray avancoCabecalho;     // paper advance that starts every page
    bool avancoNoArquivo = false;   // written into the file too
    int linhaMensagem = 0;          // the message line, when not the first body line
    bool quebraNoArquivo = false;   // the page break's form feed goes into the file too
    // The carrier block from the invoice's carrier (nftranspcod), or its
    // driver (nfmotcod) when it has none, instead of the loading's partner.
    bool transportador = false;
    // The first line of the footer where it comes before the continuation
    // line (0: the continuation line): the body ends above it.
    int linhaRodape = 0;
};

class LayoutNFTexto : public PaginaNotaFiscal
{
public:
    ~LayoutNFTexto() override;
    // One invoice: its data, the first header, the body with its page
    // breaks, then the footer of the last page.
    void ImprimeNota(TrabalhoNotaFiscal &trabalho) override;

protected:
    explicit LayoutNFTexto(AjustesLayoutNF ajustes);

    // The text on line `linhaDestino` of the page, or on the next line when
    // the page is past it (0: the next line), after the layout's margin.
    void ImprimeLinha(const QString &texto, int linhaDestino = 0);
    // A line with figures: written with the overflow mark of a figure that
    // found no room on the form, and then the print is refused.
    void ImprimeLinha(const LinhaTexto &linha, int linhaDestino = 0);
    // The width of the form's lines, up to which a figure at the end of a
    // line may run on.
    virtual int LarguraFolha() const { return 134; }
    // The invoice on the main statement's row: every per-invoice value.
    virtual void PreparaNota();
    // The header of a page; it begins with IniciaFolha.
    virtual void ImprimeCabecalho() = 0;
    // The body's item lines, each after the page test.
    virtual void ImprimeItens();
    // The body lines the item block prints (baskets may add one).
    virtual int LinhasItens() const;
    // One item line on the body's line (two when a figure continues on the
    // next); its quantity counts.
    void ImprimeItem();
    virtual LinhaTexto LinhaItem() const = 0;
    // The printed lines of the item on the current row.
    QStringList LinhasDoItem(QStringList *estouros) const;
    // 1: the totals of the last page; 2: the footer of a continued page.
    virtual void ImprimeRodape(int modo) = 0;
    // The invoice's messages, wrapped (Mensagens).
    virtual void MontaMensagens();
    // The messages with the tax messages of any partner, wrapped at
    // `largura`, after a line holding one blank; with `observacaoNoFim` the
    // invoice's observation closes them for every operation type.
    void MontaMensagensComBranco(int largura, bool observacaoNoFim = false);
    // The page break, with the continuation text (none for a null text).
    void NovaFolha(const QString &continua);
    // The continuation text: the asterisks, " Continua " and six more.
    virtual QString TextoContinua(int asteriscos) const;

    // A fresh page: Linha 0, LinhasFolha 1, the paper advance.
    void IniciaFolha();
    // The page test before a body line (or `linhas` lines that keep
    // together); breaks the page when it fails.
    void VerificaFolha(int asteriscos, int linhas = 1);
    // The instalments gathered `porLinha` to a line, at most two lines: the
    // first at `linhaDestino`, the second on the next line; an instalment
    // after the second line ends the gathering unprinted. `prefixo` opens
    // every line, `entre` parts the instalments of a line; Parcela gives the
    // instalment on the current row.
    void JuntaParcelas(int porLinha, int linhaDestino, const QString &prefixo, const QString &entre = {});
    virtual LinhaTexto Parcela() const { return {}; }

    // "FOLHA 01/02", the numbers joined by `separador`.
    QString TextoFolha(const QString &separador = QStringLiteral("/")) const;
    // A CNPJ or CPF in its mask; nothing for none (an invoice without a
    // loading has no carrier).
    static QString Documento(const QString &numero);
    // "X" aligned left for an exit invoice, right for an entry one.
    QString MarcaSaida(int largura) const;
    // The invoice's amounts of `campos` in "#,##0.00", right-aligned, each
    // in its width, parted by `entre`.
    LinhaTexto ValoresNota(std::initializer_list<const char *> campos, std::initializer_list<int> larguras,
                           const QString &entre = {}) const;
    // The order of the last item row (items in their order); 0 without items.
    int PedidoUltimoItem() const;
    // "Dev.NF:000777-1" for a returned invoice.
    QString TextoDevolucao() const;
    // "12.345.678/0001-95 - ALFA - 100": the partner's CNPJ or CPF in its
    // mask, fantasy name and code.
    QString TextoParceiro() const;
    // The loading, the last item's order and the seller with the mobile
    // phone after their `rotulos`, the first at `linhaDestino`, the others
    // on the next lines, then the returned invoice when there is one; each
    // after `prefixo` in its width of `larguras` (four); the numbers whole.
    void ImprimeLinhasPedido(const QStringList &rotulos, const QList<int> &larguras, int linhaDestino,
                             const QString &prefixo = {});
    // The loading, fantasy name, customer order and contact, then the
    // returned invoice when there is one.
    QStringList LinhasCliente() const;
    // The messages: the invoice's observation first for the operation types
    // 'DF' and 'AR' (the tax messages of a supplier partner), else the tax
    // messages of a customer who pays ICMS, or of any partner with
    // `todosParceiros`; then the company's invoice message. Not wrapped.
    // With `observacaoNoFim` the observation comes last, for every type.
    QStringList TextosMensagem(bool todosParceiros, bool observacaoNoFim = false) const;
    QString MensagemEmpresa() const;

    // The current row's columns (empty, 0 or blank when there is no row).
    QString Nota(const char *campo) const;
    int NotaInteiro(const char *campo) const;
    Decimal NotaValor(const char *campo) const;
    QString NotaData(const char *campo) const;
    QString Parceiro(const char *campo) const;
    QString Carga(const char *campo) const;
    QString Item(const char *campo) const;
    Decimal ItemValor(const char *campo) const;
    // The unit value of the item, from its total (ValorUnitarioLinha); none
    // for a quantity of 0.
    QString ItemUnitario() const;
    QString Pedido(const char *campo) const;

    const AjustesLayoutNF m_ajustes;
    TrabalhoNotaFiscal *t = nullptr;
    std::unique_ptr<TQuery> QueryParceiro;
    std::unique_ptr<TQuery> QueryParcelas;
    std::unique_ptr<TQuery> QueryItens;
    std::unique_ptr<TQuery> QueryCarga;
    std::unique_ptr<TQuery> QueryPedido;

    // Per invoice.
    QString TipoOperacao;
    QString TextoCFOP;
    QString ListaCFOP;        // "CFOP: 5102/5405" when there are several, else empty
    QString IESubstituto;
    QStringList Mensagens;
    int LinhasCorpo = 0;
    int ItensPorFolha = 0;
    int TotalFolhas = 1;
    QChar FretePorConta;
    int CodigoVendedor = 0;
    QString NomeVendedor;
    QString PedidoCliente;
    QString CodigoRemessa;
    QString CelularVendedor;
    QString DataPedido;       // "dd/mm/yyyy"
    // Per page.
    int Folha = 1;
    int LinhasFolha = 1;
    Decimal QtdeTotal;

private:
    int itensPorFolha(int operacao, int empresa);

    QHash<quint64, int> m_itensPorFolha;  // by operation and company
    mutable QHash<int, QString> m_mensagemEmpresa;  // by the logged company
};

// The layouts' page maps and their frame rows' entries.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout20();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout21();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout28();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout30();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout23();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout29();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout22();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout27();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout38();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout32();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout33();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout34();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout35();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout37();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout31();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout40();

} // namespace kv
