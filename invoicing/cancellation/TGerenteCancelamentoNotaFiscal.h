#pragma once
// Builds the cancellation of an invoice, validates it and runs it with the
// exclusion of the invoice's sales order in one transaction; afterwards it
// may make the order available again as a copy. The family (plain,
// electronic or another subsystem's) is chosen by the class constructed;
// its virtual factory is asked for the cancellation on first use (a
// constructor cannot reach the derived class's factory).

#include <QString>

#include <memory>
#include <vector>

class TCancelamentoNotaFiscal;
class TPedido;
class TipoOpnf;

class TGerenteCancelamentoNotaFiscal
{
public:
    TGerenteCancelamentoNotaFiscal(int nota, const QString &motivo);
    virtual ~TGerenteCancelamentoNotaFiscal();
    // Puts the one cancellation of the invoice in the list.
    void Inicializar();

    virtual std::unique_ptr<TCancelamentoNotaFiscal> CriarCancelamento(int nota, int empresa, const QString &motivo,
                                                                      bool controlaLote);

    void Validar();
    // The transaction: the invoice's row locked, every cancellation, the
    // order's exclusion; true when committed. Any failure rolls back and is
    // raised. An outer transaction is joined and left to its owner.
    bool Executar();
    void ExcluirPedido();
    bool PodeDisponibilizarPedido() const;
    void DisponibilizarPedido();

    int Nota() const { return m_nota; }
    int Empresa() const { return m_empresa; }
    int Pedido() const { return m_pedido; }
    bool ControlaLote() const { return m_controlaLote; }
    QString TextoPedidoDisponibilizado() const { return m_textoPedido; }

private:
    int m_nota;
    int m_empresa;
    int m_pedido;
    QString m_motivo;
    bool m_controlaLote;
    QString m_textoPedido;
    std::unique_ptr<TipoOpnf> m_operacao;
    std::unique_ptr<TPedido> m_ordem;
    std::vector<std::unique_ptr<TCancelamentoNotaFiscal>> m_cancelamentos;
};

class TGerenteCancelamentoNotaFiscalEletronica : public TGerenteCancelamentoNotaFiscal
{
public:
    using TGerenteCancelamentoNotaFiscal::TGerenteCancelamentoNotaFiscal;
    std::unique_ptr<TCancelamentoNotaFiscal> CriarCancelamento(int nota, int empresa, const QString &motivo,
                                                              bool controlaLote) override;
};
