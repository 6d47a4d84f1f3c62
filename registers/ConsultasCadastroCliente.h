#pragma once
// The statements of the customer register: the texts of its datasets and of
// its code lookups, the company settings it follows, the duplicate checks of
// a document and registration, the values it reads to fill its descriptions,
// the columns written apart from the row's statements, the usage checks and
// dependent rows of a deletion, and the customer search. Window-less: the
// register calls these, and the tests run them without a window. Codes are
// bound as ":0"; a code a text takes from the record on screen is an integer.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace kv {

// The statement of a dataset of the customer register ("QueryPar",
// "QueryCli", "QueryCliEnd", "QueryCliPlPg", "QueryCliLp"); empty for
// another name.
QString SQLDadosCadastroCliente(const QString &dataset);
// The deletion of a row of "QueryPar", "QueryCli" or "QueryCliEnd", by its
// old key.
QString SQLExclusaoDadosCliente(const QString &dataset);
// The other addresses' insertion (the key is the database's: the insertion
// does not name it) and alteration.
QString SQLInsercaoEnderecoCliente();
QString SQLAlteracaoEnderecoCliente();

// The code fields of the register that have a lookup.
enum class LookupCliente {
    Municipio,
    LocalidadeEndereco,
    Pais,
    Matriz,
    RamoAtividade,
    Localidade,
    AreaVenda,
    Promotor,
    GrupoCliente,
    RCA,
    ResponsavelAbastecimento,
    PlanoPagamento,
    Beneficio,
    CarteiraCliente,
    Operacao,
    TipoCobranca,
    PlanoEspecial,
    Banco,
    ProtecaoCredito,
    RCAAlternativo,
    LivroEmpresa,
};

// What some lookups take from the record on screen.
struct ContextoLookupCliente {
    int empresa = 0;       // the operations usable by this company
    int rcaPrincipal = 0;  // never offered as an alternative representative
    int municipio = 0;     // books of the delivery state ...
    int empresaLivro = 0;  // ... of the grid row's company
};

// The statement of a lookup: kind 1 finds a typed code (":0"), kind 2 is the
// search list (":0" the pattern); empty for another kind.
QString SQLLookupCliente(LookupCliente campo, quint8 tipo, const ContextoLookupCliente &c = {});

// The company settings the register follows ('S' in conf).
struct ConfCadastroCliente {
    bool cabecasGado = false;          // the head-of-cattle field shows
    bool abastecimento = false;        // the supply manager group shows and is checked
    bool codigoImportacao = false;     // the import code field shows
    bool cpfRepetido = false;          // a document may repeat with another registration
    bool dataNascimentoObrigatoria = false;
};
ConfCadastroCliente LeConfCadastroCliente(int empresa);

// The partner's name (empty when unknown).
QString NomeDoParceiro(int codigo);
// The state of a municipality (empty when unknown).
QString UFDoMunicipioCliente(int municipio);
// Name and state of a municipality; both empty when unknown.
QVariantList MunicipioCliente(int municipio);
bool MunicipioExisteCliente(int municipio);
// True when some branch names the customer as its head office.
bool ClienteEhMatrizDeFilial(int cliente);
// Another customer (not `codigo`) with that document and that delivery
// registration.
bool DocumentoRepetidoEntrega(const QString &documento, const QString &inscricaoEntrega, int codigo);
// Another partner (not `codigo`) with that document and that registration.
bool DocumentoRepetidoParceiro(const QString &documento, const QString &inscricao, int codigo);
// The customer (not `codigo`) with that document and registration: code,
// name and trade name; empty when none.
QVariantList ClienteMesmoDocumento(const QString &documento, const QString &inscricao, int codigo);
// The plan without instalments a customer takes when the user may not set
// it, and its average term; NULL when there is none.
QVariant PlanoSemParcelas();
QVariant PrazoPlanoSemParcelas();

// The customer's texts kept apart from the row's statements: delivery and
// billing references, blocking notes, notes, in that order.
QVariantList TextosCliente(int cliente);
// Writes the unbounded columns the row's statements leave out.
void GravaColunasLivresCliente(int cliente, const QVariant &codigoContabil, const QVariant &latitude,
                               const QVariant &longitude);
// Writes one of the texts ("clirefent", "clirefcob", "cliobs",
// "clibloqobs"); another column is refused.
void GravaTextoCliente(int cliente, const QString &coluna, const QString &texto);
// The default rows a new customer takes; the server's message, if any.
QString InsereClientePadrao(int cliente);

// The descriptions of the management tab's codes (plan, benefit, portfolio,
// operation) for PreencheControles, ":0" the customer.
QString SQLDescricoesGerenciaisCliente();
// The customer's available credit in the company.
QVariant LimiteDisponivelCliente(int empresa, int cliente);
// The descriptions shown beside the partner's and customer's codes, in the
// order: municipalities (name, state) of the commercial, delivery and
// billing addresses, head office (not itself), country, activity,
// locality, sales area, promoter, group, representative, supply manager.
QVariantList DescricoesCliente(int parceiro);
// A plan's description; a book's state.
QString DescricaoPlanoCliente(const QVariant &plano);
QString UFDoLivroCliente(const QVariant &livro);

// The usage checks that refuse a customer's deletion (statement, refusal),
// in order, and the statements removing the customer's own lists with it
// (":0" the customer; the partner row stays).
QList<QPair<QString, QString>> UsosQueImpedemExclusaoCliente();
QStringList SQLExclusaoDependentesCliente();

// The customer search of "Buscar" (":0" the name's pattern).
QString SQLBuscaCliente();
// An active representative other than the main one.
bool RCAAlternativoValido(int rcaPrincipal, int rca);

} // namespace kv
