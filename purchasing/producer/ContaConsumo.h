#pragma once
// The rules of energy, gas and water bills (and other utility bills) that
// need no window: the fiscal code lists of their models, the item's tax
// values and checks, and the due date against the emission.

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv {

inline const char *const MensagemFinanceiroServicoAlterado =
    "Não é possível excluir essa nota de serviço pois o financeiro já foi alterado.";
inline const char *const MensagemServicoJaExcluido = "Esse nota de serviço já está excluída.";

// The texts of the combo lists, the blank item first.
QStringList ModelosContaConsumo();
QStringList TiposLigacaoContaConsumo();
QStringList GruposTensaoContaConsumo();
// The consumption classes ("06", "28") or codes ("29") of a model; only the
// blank item for "99" or none.
QStringList CodigosConsumo(const QString &modelo);
// The code a chosen text stores: its first `tamanho` characters, trimmed
// (empty for the blank item).
QString CodigoDoItem(const QString &texto, int tamanho = 2);
// The index of the first item whose leading characters are the code; 0 (the
// blank item) when none.
int IndiceDoCodigo(const QStringList &itens, const QString &codigo);
// Connection type and tension group are asked for model "06" only.
bool ModeloPedeLigacao(const QString &modelo);

// "Valor" of a tax from its base and rate: base x rate / 100 as "#,##0.00"
// (an empty or unreadable text counts as 0).
QString ValorImposto(const QString &base, const QString &aliquota);
// The refusal of a due date before the emission date, naming both; empty
// when the dates agree.
QString ConfereVencimento(const QDate &emissao, const QDate &vencimento);

// The condition on a `serv` row that makes it a bill of this screen in the
// company given by `empresa` (a parameter or a number): the search, the
// load and the deletion ask it.
QString CondicaoContaConsumo(const QString &empresa);
inline const char *const MensagemContaConsumoOutra =
    "Essa nota não é uma conta de consumo desta empresa: ela não é excluída aqui.";

// The search of the bills saved (":0" the supplier's name pattern, ":1" the
// company). Table `serv` also holds the invoicing's service orders, invoiced
// with the same status: only the company's rows under an entry operation of
// type 'SE' are this screen's bills.
QString SqlBuscaContasConsumo();

// The item panel of a bill as its edits hold the texts.
struct PainelItemServ {
    QString Servico, Descricao, Total, CFOP, CST, AliqICMS, BaseICMS, ValorICMS, AliqST, BaseST, ValorST,
        CSTPisCofins, AliqPIS, BasePIS, ValorPIS, AliqCOFINS, BaseCOFINS, ValorCOFINS, Observacao;
};
enum class CampoItemServ {
    Nenhum, Servico, Total, CFOP, CST,
    AliqICMS, BaseICMS, ValorICMS, AliqST, BaseST, ValorST, AliqPIS, BasePIS, ValorPIS, AliqCOFINS, BaseCOFINS,
    ValorCOFINS
};
// The item's checks, in order: the refusal's message and field, or Nenhum.
// A figure that is no number is refused first, naming its field.
CampoItemServ ValidaItemServ(const PainelItemServ &p, QString &mensagem);

} // namespace kv
