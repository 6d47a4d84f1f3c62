#pragma once
// The cancellation of one invoice: validated again and recorded by the
// server (f_cancelar_nf), in the caller's transaction. The validator comes
// from a virtual factory, so that a derived family brings its own.

#include <QString>

#include <memory>

class TipoOpnf;
class TValidadorCancelamentoNotaFiscal;

class TCancelamentoNotaFiscal
{
public:
    // Call Inicializar (the managers' factories do) before use: the
    // validator is made by the derived class's factory.
    TCancelamentoNotaFiscal(int nota, int empresa, const QString &motivo, bool controlaLote);
    virtual ~TCancelamentoNotaFiscal();
    void Inicializar();

    virtual std::unique_ptr<TValidadorCancelamentoNotaFiscal> CriarValidador(int nota, int empresa);

    void Validar();
    // Validates and cancels on the server; a failure of the program's own
    // kind comes out as "Erro ao cancelar Nota Fiscal Código: <code>" and its
    // message.
    void Executar();
    // A family that posts beyond the invoice undoes that here first.
    virtual void CancelarNoServidor();

    int Nota() const { return m_nota; }
    int Empresa() const { return m_empresa; }
    QString Motivo() const { return m_motivo; }
    bool ControlaLote() const { return m_controlaLote; }

private:
    int m_nota;
    int m_empresa;
    QString m_motivo;
    bool m_controlaLote;
    std::unique_ptr<TValidadorCancelamentoNotaFiscal> m_validador;
    std::unique_ptr<TipoOpnf> m_operacao;
};

class TCancelamentoNotaFiscalEletronica : public TCancelamentoNotaFiscal
{
public:
    using TCancelamentoNotaFiscal::TCancelamentoNotaFiscal;
    std::unique_ptr<TValidadorCancelamentoNotaFiscal> CriarValidador(int nota, int empresa) override;
};
