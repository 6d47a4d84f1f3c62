#pragma once
// A receivable title entered by hand, as the two receivables screens edit it:
// the title and its instalments (a private TDMCprCprpg), the instalments
// generated from a plan or launched one by one, the title's shares over cost
// centres (`rateio_conta`), and the save that writes all of it with one
// financial document per instalment in one transaction. Deletion cancels
// the instalments and their documents, also in one transaction. No window:
// the screens ask their questions through the callbacks below.

#include "finance/receivables/TDMCprCprpg.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kv {

// One instalment of a plan.
struct ParcelaPlano {
    int Numero = 0;
    Decimal Valor;
    QDate Vencimento;
};

// `quantidade` instalments of the total, numbered from 1, the total divided
// as DivideParcelas does (truncated to cents, the remainder on the first);
// the first due on `primeiro`, each next one `intervalo` days later, or, on
// the same day of the month, one month later (kv::MesmoDiaDoMes). None when
// the count is 0 or less.
std::vector<ParcelaPlano> PlanoParcelas(const Decimal &total, int quantidade, const QDate &primeiro, int intervalo,
                                        bool mesmoDia);

// The maximum term in days (`clipz`, empty counting 0) of the partner when
// it is a customer; empty for any other partner, whose terms are never
// checked.
std::optional<int> PrazoMaximoCliente(int parceiro);
// The question on a plan whose count × interval goes beyond the term.
QString PerguntaPrazoPlano(int intervalo, int quantidade, int prazoMaximo);
// The question on a due date more days after the launch than the term.
QString PerguntaPrazoVencimento(const QDate &lancamento, const QDate &vencimento, int prazoMaximo);

// The sums under the shares' grid.
struct TotaisRateio {
    Decimal Percentual;
    Decimal Valor;
};

} // namespace kv

class TLancamentoReceber : public QObject
{
public:
    explicit TLancamentoReceber(QObject *dono);

    TDMCprCprpg *Titulo;
    // The title's shares: rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id,
    // rc_cc_id, rc_perc, and the calculated cc_descricao and valor.
    TUpdateSQL UsRateio;
    TQuery QueryRateio;
    TDataSource DsRateio;

    // An edited title keeps its documents in step with its instalments (the
    // receivable entry screen); otherwise documents are written only for a
    // new title.
    bool ManterDocumentos = false;

    // Asked, when set, before a plan or a due date goes beyond a customer's
    // term; false stops. Unset, the term is not checked.
    std::function<bool(const QString &pergunta)> ConfirmaPrazo;

    // A new title in insertion with the screens' defaults ('CRO', 'MA', the
    // first portfolio).
    void Novo();
    // Loads the title of that number and company for browsing, with its
    // instalments and shares.
    void Abre(int titulo, int empresa);
    bool Inserindo() const;
    bool Editando() const;

    // Replaces the instalments by the plan: nothing changes when the term
    // question is answered no (false); a count of 0 or less only deletes
    // them.
    bool GerarParcelas(int quantidade, const QDate &primeiro, int intervalo, bool mesmoDia, int cobranca);
    // Adds the instalment of that number or replaces it; on a new title the
    // instalments are then renumbered by due date. A refusal raises its
    // message; false when the term question was answered no.
    bool LancarParcela(int numero, const kv::Decimal &valor, const QDate &vencimento, int cobranca,
                       const QDate &competencia);
    // The instalment of that number; false when there is none.
    bool LocalizaParcela(int numero);
    // The current instalment deleted (not one written off); renumbered on a
    // new title.
    void ExcluirParcela();
    int QuantidadeParcelas() const;

    // A new share of the title, in insertion.
    void NovoRateio();
    // The share's amount from its percentage, or its percentage from a typed
    // amount (refused while the title's total is 0).
    void PercentualAlterado();
    void ValorRateioAlterado(const kv::Decimal &valor);
    kv::TotaisRateio TotalizarRateio();
    // Raises "O Rateio não está totalizando 100%" unless the shares total
    // 0 % or exactly 100 %.
    void ValidaRateio();

    // Writes the title, its instalments, documents and shares in one
    // transaction; a failure leaves nothing written and everything pending
    // for another try.
    void Gravar();
    // Cancels the instalments and documents of the loaded title (the title
    // row stays), in one transaction; refused while a document is written
    // off.
    void Excluir();
    // Whether a document linked to the loaded title has one of the statuses.
    bool TemDocumento(const QStringList &status) const;

private:
    void gerarDocumento();
    void manterDocumentos();
    void gravarRateio();
    void renumera();

    // The title posted last was new; kept until it is saved, so that a save
    // tried again after a failure still writes its documents.
    bool m_novoTitulo = false;
};
