#pragma once
// Energy, gas and water bills (and other utility bills) kept in the service
// invoice tables, without the window: the fiscal code lists of their models,
// the data module over `serv` and `servi`, the item's tax values, and the
// save and deletion of a bill with its payable.
//
// The save writes in one transaction the header, the items, the observation
// and one payable of one instalment due on the chosen date (with its
// document, unless payables wait for authorisation). The deletion locks the
// bill's row and its payable's documents before it reads their status
// again: a document settled meanwhile on another workstation refuses it,
// and two deletions of the same bill reverse it once.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDate>
#include <QObject>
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

// The item panel of a bill as its edits hold the texts.
struct PainelItemServ {
    QString Servico, Descricao, Total, CFOP, CST, AliqICMS, BaseICMS, ValorICMS, AliqST, BaseST, ValorST,
        CSTPisCofins, AliqPIS, BasePIS, ValorPIS, AliqCOFINS, BaseCOFINS, ValorCOFINS, Observacao;
};
enum class CampoItemServ { Nenhum, Servico, Total, CFOP, CST };
// The item's checks, in order: the refusal's message and field, or Nenhum.
CampoItemServ ValidaItemServ(const PainelItemServ &p, QString &mensagem);

} // namespace kv

class TDMServ : public QObject
{
public:
    explicit TDMServ(QObject *dono = nullptr);
    ~TDMServ() override;

    TQuery QServ;
    TUpdateSQL UpdServ;
    TDataSource DsServ;
    TQuery QServI;
    TUpdateSQL UpdServI;
    TDataSource DsServI;

    // Opens the bill (0: none) and its items.
    void Abre(int servcod);
    void AbreItens();

    void QServNewRecord(TDataSet *DataSet);
    // The header's checks when it is posted, then its key and stamps.
    void QServBeforePost(TDataSet *DataSet);
    void QServINewRecord(TDataSet *DataSet);

    // The item of the panel's service, replaced, or a new one; the bill's
    // total follows (its old value taken off, the new one added).
    void GravaItem(const kv::PainelItemServ &p);
    // The current item removed and its value taken off the total.
    void ExcluiItem();
    // The panel filled from the current item.
    kv::PainelItemServ CarregaItem() const;
};

class TServicoServ
{
public:
    explicit TServicoServ(TDMServ *dm);
    TDMServ *const DM;
    // The observation typed and the one last loaded or saved.
    QString Observacao, ObservacaoCarregada;

    // The item's taxes summed into the header.
    void TotalizaImpostos();
    // Posts the header being inserted (its checks raise) and writes the bill
    // with its payable due on `vencimento`. A failure rolls back and raises
    // the server's message, the caches left to be saved again.
    void Gravar(const QDate &vencimento);
    // Raises the refusal, or the failure after rolling back.
    void Excluir(int servcod);

private:
    void lancaPagar(const QDate &vencimento);
};
