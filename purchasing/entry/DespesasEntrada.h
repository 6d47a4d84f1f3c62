#pragma once
// The other expenses of a goods entry (freight bills, services, tax guides),
// without the window: the panel of the tab "Despesas" as text, the check of
// an expense already stored or already keyed, the checks of a new one,
// writing it into the entry's cached expense rows with the tab's total, and
// the save's steps: the apportionment of the header's freight, insurance and
// apportioned expenses over the lines, the check of the expenses spread by
// hand, and whether a freight bill is among them.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class TDataSet;
class TQuery;

namespace kv {

class EditBase;

// The panel's fields as the screen's edits hold them.
struct PainelDespesaEntrada {
    QString Operacao, OperacaoDes, Fornecedor, FornecedorDes, Nota, Serie, Emissao, Saida, BaseICMS, ValorICMS,
        Observacao, Cobranca, CobrancaDes, Valor, Vencimento;
    void Limpa() { *this = PainelDespesaEntrada(); }
};

// The panel's field a refusal points at.
enum class CampoDespesaEntrada {
    Nenhum,
    Operacao,
    Fornecedor,
    Nota,
    Serie,
    Emissao,
    Saida,
    BaseICMS,
    ValorICMS,
    Cobranca,
    Valor,
    Vencimento
};

inline const char *const MensagemDespesaJaLancada = "Despesa já lançada no Sistema.";
inline const char *const ObservacaoDespesaPadrao = "Lancamento automatico ref despesas entrada mercadoria";

class DespesasEntrada
{
public:
    // The header and the expense rows of the entry on screen; the rows get
    // their calculated descriptions and new-row company here.
    DespesasEntrada(TQuery &cabecalho, TQuery &despesas);

    TQuery &Cabecalho;
    TQuery &Despesas;
    PainelDespesaEntrada Painel;
    // "Total Despesas: ", kept as rows are written, corrected and deleted.
    Decimal Total;
    // The field to focus after the last step.
    CampoDespesaEntrada Foco = CampoDespesaEntrada::Nenhum;

    int Empresa() const;

    // Leaving number, series, a date, the base, the ICMS or the value: an
    // expense of the issuer already stored is refused (the series cleared);
    // one already keyed on this entry is offered for correction or deletion.
    void SaiCampo();
    // The stored check; true (and the warning shown) when refused.
    bool DespesaJaLancada();
    void VerificaDespesaExistente();
    // The current row into the panel.
    void PreencheDespesa();
    // The checks of the panel in order; each refusal shows its message and
    // sets the focus. True to go on.
    bool ValidaDespesa();
    // The panel into a new row, or into the keyed row of the same issuer,
    // number and series; the panel then cleared.
    void IncluiDespesa();
    void GravaDespesa();
    // Enter in the due date: the checks, then the row. True when written.
    bool LancaDespesa();
    // The total again from every row.
    void TotalizaDespesas();

    void DespesasNewRecord(TDataSet *DataSet);
    void DespesasCalcFields(TDataSet *DataSet);

private:
    bool localiza() const;
    // The posting moment of the expense, taken by its checks.
    QDateTime m_lancamento;
};

// The save's apportionment, before its checks: the header's freight and
// insurance, and its other expenses with the apportioned ('G') expenses
// added, spread over the lines in proportion to their value, two decimals
// with halves to even; the cents the rounding leaves over go to the lines it
// moved furthest (`RateiaEmCentavos`), so that the lines add up to the header
// and none goes below zero.
void RateiaDespesas(TDataSet &cabecalho, TDataSet &itens, TDataSet &despesas);
// The save's check of the expenses spread by hand ('P') against the lines'
// non-apportioned expenses, and of apportioned expenses without lines to
// spread them over; raises the refusal.
void ConfereDespesasNaoRateadas(TDataSet &itens, TDataSet &despesas);
// Some expense is a freight bill (an operation of type 'CT').
bool ExisteDespesaFrete(TDataSet &despesas);

// The edits of an expense panel on screen, each with the field it holds.
using LigacoesPainelDespesa = std::vector<std::pair<EditBase *, QString PainelDespesaEntrada::*>>;
// One step of the panel on screen: the edits read into the panel, the step
// run (a refusal shown as a warning), the panel shown back and the field
// the rules name focused.
void PassoPainelDespesa(DespesasEntrada &despesas, const LigacoesPainelDespesa &ligacoes,
                        const std::function<void()> &passo);
// The keys of the expense row (operation, supplier, number, series) into
// the panel's edits, for the row to be looked up again.
void ChavesDaDespesa(const TDataSet &despesas, const LigacoesPainelDespesa &ligacoes);

} // namespace kv
