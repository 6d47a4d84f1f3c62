#pragma once
// Records one gate event of a trip: the exit (a new gate record for a
// loading or a gate occurrence), the entry, or the undo of a whole record.
// The caller fills the event's time, KM, observation, vehicle and driver
// between the construction and Executar. Each event is one transaction,
// with its observation; the loading, occurrence or gate record is locked
// before the tests, so two gate workstations posting the same event at
// once record it once.

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class TDMPortaria;

class TServicoPortaria
{
public:
    enum Tipo : quint8 { tpCarregamento = 0, tpOcorrencia = 1 };
    enum Operacao : quint8 { opEntrada = 0, opSaida = 1, opDesfazer = 2 };

    // `codigo`: the loading or occurrence for an exit, the gate record for
    // an entry or an undo.
    TServicoPortaria(Tipo tipo, int codigo, Operacao operacao);
    ~TServicoPortaria();
    TServicoPortaria(const TServicoPortaria &) = delete;
    TServicoPortaria &operator=(const TServicoPortaria &) = delete;

    QDateTime DataHoraEvento;
    int KM = 0;
    QString Descricao;
    QString Observacao;
    int Veiculo = 0;
    int Motorista = 0;

    TDMPortaria &DM() const { return *m_dm; }
    // Validates and records the event; on any failure nothing is written
    // and the error is raised again.
    void Executar();

private:
    void Abrir();
    void Travar();
    void ValidarEvento();
    void RegistrarEntrada();
    void RegistrarSaida();
    void Desfazer();

    Tipo m_tipo;
    Operacao m_operacao;
    int m_codigo;
    std::unique_ptr<TDMPortaria> m_dm;
};
