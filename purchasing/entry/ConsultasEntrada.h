#pragma once
// The lookup statements of the goods entry screen's code fields and the
// product searches of its items tab. Kind 1 finds a typed code (":0" the
// code) and returns its descriptions; kind 2 is the search list (":0" the
// pattern). Values the statements take from the entry on screen are numbers
// and operation statuses; the typed text is always the bound parameter.

#include <QChar>
#include <QString>
#include <QStringList>

namespace kv {

// The code fields of the goods entry that have a lookup.
enum class LookupEntrada {
    Operacao,
    PedidoCompra,
    Parceiro,
    Cobranca,
    CentroCusto,
    Conta,
    MotivoDevolucao,
    Representante,
    OperacaoDespesa,
    FornecedorDespesa,
    CST,
    CSTPisCofins,
    CSTIPI,
    CSOSN,
    CFOP,
};

// The partner labels the operation type gives the header.
inline constexpr const char *RotuloFornecedor = "Fornecedor";
inline constexpr const char *RotuloParceiro = "Parceiro";
inline constexpr const char *RotuloCliente = "Cliente";

// What the statements take from the entry on screen.
struct ContextoLookupEntrada {
    int empresa = 0;
    int parceiro = 0;              // nfparcod
    QString rotuloParceiro = QString::fromLatin1(RotuloFornecedor);
    QString statusOperacao;        // opnfsta of the entry's operation
    int nivelCentroCusto = 0;      // conf_nivel_maximo_cc of the company
    QChar origemCFOP = QLatin1Char('E');
};

// The statement of a kind (1 by code, 2 search); empty where the field has
// none (the partner is typed as its CNPJ, not as a code).
QString SQLLookupEntrada(LookupEntrada campo, quint8 tipo, const ContextoLookupEntrada &c);

// The CFOP origin of an entry: 'E' when partner and company are in the same
// state, 'F' when the partner's state is empty or "EX", 'I' otherwise.
QChar OrigemCFOP(const QString &ufParceiro, const QString &ufEmpresa);
// The same from the municipalities of both partners.
QChar OrigemCFOPEntrada(int parceiro, int empresa);

// The product search of the items tab for an operation type: packagings
// available for entry and only the supplier's products for the types bound
// to a supplier, packagings available for sale for customer returns and the
// like, every packaging for transfers.
QString SQLBuscaProdutoEntrada(const QString &tipoOperacao, int parceiro, int empresa);
// The search lists only the supplier's products (and their own codes).
bool BuscaProdutoDoFornecedor(const QString &tipoOperacao);
// A product typed by code, reference or barcode is found only among the
// supplier's products.
bool CodigoProdutoDoFornecedor(const QString &tipoOperacao);
// The join that keeps a product statement over `est` to the supplier's
// products of the company, with their own codes (`fpecodproforn`).
QString JuncaoProdutosFornecedor(int parceiro, int empresa);

// The search of stored entries of the company by the pattern of the
// number (":0" the pattern, ":1" the company); deleted entries never show.
QString SQLBuscaEntrada();
// The account and cost centre of the entry's payables: code and
// description of each; all four empty when it has none.
struct ContasPagaveisEntrada {
    QString conta, contaDes, centroCusto, centroCustoDes;
};
ContasPagaveisEntrada ContasDosPagaveis(int nfcod);
// The statement the text print of an entry hands to the draft print:
// the live entry of the company with that supplier, series and number.
QString SQLImpressaoEntrada(int empresa, int parceiro, const QString &serie, int numero);
// The text print of a stored entry: the printer chosen with the user's
// login as its message (cancel prints nothing), then the draft print of the
// entry, or "Não existe nada a ser impresso." when no live incoming entry
// has that key.
void ImprimeEntradaTexto(int empresa, int parceiro, const QString &serie, int numero);
// The named parameters the report "NotaFiscal.RAV" takes for an entry: the
// company's four header lines, the supplier (its customer delivery address
// when it is also a customer), the freight type ('C' CIF, else FOB), the
// operation and the employee who posted it.
struct ParametrosRelatorioEntrada {
    QStringList nomes, valores;
};
ParametrosRelatorioEntrada ParametrosImpressaoEntrada(int empresa, int parceiro, const QString &tipoFrete, int operacao,
                                                      int funcionario);

// The statement of a dataset of the entry screen, by the dataset's name
// ("QueryNF", "QueryNFI", "QueryNFOD", "QueryNFE", "QueryCPR", "QueryCPRPG",
// "QueryDoc", "QueryCDE", "QueryDocs", "QueryParcelasNF"); empty for
// another name.
QString SQLDadosEntrada(const QString &dataset);
// The deepest cost-centre level the company posts to; 0 when unset.
int NivelCentroCustoEmpresa(int empresa);
// The type of an operation (opnftopnfcod), trimmed; empty when unknown.
QString TipoDaOperacao(int operacao);
// A stored invoice's notes (empty for 0), and their writing by the screens
// that keep them apart from the save.
QString ObservacaoEntrada(int nfcod);
void GravaObservacaoEntrada(int nfcod, const QString &observacao);

} // namespace kv
