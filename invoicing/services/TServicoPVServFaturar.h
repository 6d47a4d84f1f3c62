#pragma once
// Invoicing of one saved service invoice on the server, and its immediate
// effectivation when the operation is managerial only. Runs in the caller's
// transaction (the service invoice form opens one; the electronic invoice
// screen does not). Created, run once and dropped.

class TServicoPVServFaturar
{
public:
    // Raises "Informe o código do serviço para faturamento." for code 0.
    explicit TServicoPVServFaturar(int servico);
    // Nothing for a service invoice already invoiced ('FT'); a refusal of
    // the server raises "Erro no Faturamento da Nota de Serviço <code> -
    // <the server's message>".
    void Executar();

private:
    int m_servico;
};
