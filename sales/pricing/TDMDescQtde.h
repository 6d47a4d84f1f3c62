#pragma once
// The data module of the quantity-discount policies: one policy of
// `descqtde` at a time with its quantity ranges (`descqtdei`), both held as
// cached updates until the screen saves them together. A policy that an
// order (other than a deleted one) uses is frozen: no alter, no delete.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>
#include <QString>

class TDMDescQtde : public QObject
{
    Q_OBJECT
public:
    explicit TDMDescQtde(QObject *dono);
    ~TDMDescQtde() override;

    TQuery QDescQtde;
    TUpdateSQL UsDescQtde;
    TDataSource DsDescQtde;
    TQuery QIDescQtde;
    TUpdateSQL UsIDescQtde;
    TDataSource DsIDescQtde;

    // The first order (not deleted) that uses the policy.
    struct PedidoComPolitica {
        bool encontrado = false;
        int pedido = 0;
        int cliente = 0;
        QString nomeCliente;
        int produto = 0;
        QString descricaoProduto;
    };
    PedidoComPolitica BuscaPedidoComPolitica() const;
    // Raises the refusal naming the order and product when one uses the
    // current policy; otherwise true.
    bool VerificaPoliticaUtilizada() const;

    // The entry checks of a range, typed as texts: the first refusal with
    // the entry it points at (0 from, 1 up to, 2 percentage, 3 value); an
    // empty message when the range may be added. Quantities are whole
    // numbers and the percentage and value numbers by the one rule of typed
    // numbers; anything else is refused naming its field.
    struct RecusaIntervalo {
        QString mensagem;
        int entrada = -1;
    };
    static RecusaIntervalo ConfereIntervalo(const QString &de, const QString &ate, const QString &taxa,
                                            const QString &valor);

    // A typed amount ("1.234,5"); empty reads as 0, a text that is no number
    // raises kv::EValorInvalido (the range's checks refuse it first).
    static kv::Decimal NumeroDigitado(const QString &texto);

    // Adds the range, or changes the one with the same two quantities; it
    // stays pending with the policy.
    void LancaIntervalo(int de, int ate, const kv::Decimal &taxa, const kv::Decimal &valor);
    // Removes the range with these quantities (pending).
    void ExcluiIntervalo(int de, int ate);
    bool ExisteIntervalo(int de, int ate) const;

    // Posts the policy and writes it with its ranges in one transaction.
    // Another active policy for the same product, packaging and book is
    // looked for again there, under a lock on the product, so two
    // workstations activating at once cannot both succeed; a stored policy
    // is altered only under its row's lock, once no order uses it (an order
    // item's save holds the row shared). On failure the error is raised,
    // and the screen gives back what was typed.
    void Gravar();
    // Switches the status between active and inactive and writes it at
    // once; returns the new status. A policy in use may be switched.
    QString AtivarDesativar();
    // A pending copy of the current policy (code 0, status active, new
    // stamps, " - COPIA" in the description) with its ranges, values left out.
    void Duplicar();

    void QDescQtdeNewRecord(TDataSet *DataSet);
    void QDescQtdeBeforePost(TDataSet *DataSet);
    void QDescQtdeBeforeDelete(TDataSet *DataSet);
    void QDescQtdeAfterDelete(TDataSet *DataSet);
    void QDescQtdeAfterScroll(TDataSet *DataSet);

private:
    int OutraPoliticaAtiva() const;
    void ConfereOutraPoliticaAtiva() const;
    static PedidoComPolitica pedidoComPolitica(int codigo);
    static void recusaPoliticaUtilizada(int codigo);
    // Locks the stored policy's row and refuses it when an order uses it.
    static void travaPoliticaSemUso(int codigo);
    void grava(bool alteracao);
    int m_excluida = 0;
};
