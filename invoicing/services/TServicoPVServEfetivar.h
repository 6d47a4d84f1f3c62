#pragma once
// The effectivation of an invoiced service invoice: its open receivable
// instalments settled into financial documents on the company's register
// for automatic effectivation, or, with nothing left to settle, the service
// invoice stamped as effected. A service invoice with goods invoices linked
// to it is left alone. Its writes are one transaction, joining the caller's
// when one is open.

#include <QString>

#include <functional>

class TServicoPVServEfetivar
{
public:
    // Kinds of message: 0 plain, 1 error, 3 success.
    using Mensagem = std::function<void(const QString &texto, int tipo)>;

    // Raises "Informe o código do serviço para faturamento." for code 0.
    explicit TServicoPVServEfetivar(int servico);
    void Executar();

    Mensagem OnMensagem;  // unset: silent

private:
    void mensagem(const QString &texto) const;
    int m_servico;
};
