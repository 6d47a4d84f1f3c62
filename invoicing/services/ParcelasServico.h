#pragma once
// The instalment area of the service invoice form without its window: the
// instalments of the cached dataset (servplpg rows with the collection
// type's tcdes) generated from the negotiation fields, redistributed after
// one instalment's value was changed, renumbered and split again after a
// deletion, and the running total and difference the form shows. It binds
// the dataset's events; the dataset outlives it.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <functional>

class TDataSet;

class ParcelasServico
{
public:
    // `servico` gives the service invoice's code, `valor` its total (the
    // header's servvltotal).
    ParcelasServico(TDataSet &parcelas, std::function<int()> servico, std::function<kv::Decimal()> valor);
    ~ParcelasServico();

    ParcelasServico(const ParcelasServico &) = delete;
    ParcelasServico &operator=(const ParcelasServico &) = delete;

    // n instalments of the value: a count not above 0 deletes every one;
    // otherwise the rows are cut to n and overwritten or appended in order.
    void GeraParcelas(int NumParcelas, int TipoPagamento, int Intervalo, bool Mensal, const QDate &Primeiro,
                      const kv::Decimal &Valor);
    // Enter on "Dt. Venc.": the negotiation fields as typed (a count that is
    // no whole number is 0, an interval 30; the collection type and the date
    // must convert) over the invoice's total, which must be above 0.
    void GeraDosCampos(const QString &NumParcelas, const QString &Cobranca, const QString &Intervalo,
                       const QString &Vencimento);

    // "Total Lançado" and "Diferença".
    const kv::Decimal &Total() const { return m_total; }
    const kv::Decimal &Diferenca() const { return m_diferenca; }
    // Both from the rows as they are (a service invoice loaded or started).
    void Recalcula();

private:
    void antesDePostar();
    void depoisDePostar();
    void antesDeExcluir();
    void depoisDeExcluir();
    void redistribui(int parcela);

    TDataSet &m_parcelas;
    std::function<int()> m_servico;
    std::function<kv::Decimal()> m_valor;
    kv::Decimal m_total;
    kv::Decimal m_diferenca;
    bool m_gerando = false;
    bool m_valorAlterado = false;
    bool m_redistribuindo = false;
};
