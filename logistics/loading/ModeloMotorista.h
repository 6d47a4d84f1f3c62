#pragma once
// The driver of a loading: whether settlements of his earlier loadings have
// been pending for too long, and his automatic block.

class ModeloMotorista
{
public:
    explicit ModeloMotorista(int motorista);

    // True when one of his loadings that is not excluded and was created more
    // than `dias` whole days ago holds an outgoing invoice (not excluded)
    // that is not settled: without a receivable, no settlement user; with
    // one, an instalment not yet in status 'E'. Always false for 0 days or
    // fewer.
    bool PossuiPendenciaEfetivacao(int dias) const;
    // His automatic block is on ('S').
    bool BloqueioAutomatico() const;
    void BloquearAutomaticamente() const;

private:
    int m_motorista;
};
