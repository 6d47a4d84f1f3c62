#pragma once
// An in-memory device for the tests of printer drivers: what the driver
// writes is recorded, the answers come from a queue of blocks or from a
// script (bytes expected → answer blocks), and nothing waits: every read
// hands its whole time-out to AoEsperar, where a test advances its clock.
//
//     kv::test::DispositivoFalso device;
//     device.Responde("\x02" "19\x03", {"\x06", "\x00\x00"});  // two blocks
//     device.AoEsperar = [&](int ms) { relogio = relogio.addMSecs(ms); };

#include "platform/device/TRURoDevice.h"
#include "platform/util/ERURoException.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <vector>

namespace kv::test {

class DispositivoFalso : public TRURoDevice
{
public:
    DispositivoFalso() { SetPorta(QStringLiteral("COM1")); }

    bool Ativo() const override { return m_ativo; }
    void Ativar() override
    {
        if (FalhaAtivar)
            throw ERURoException(QStringLiteral("Não foi possível abrir a porta %1: recusada").arg(Porta()));
        m_ativo = true;
        ++Ativacoes;
    }
    void Desativar() override
    {
        if (m_ativo)
            ++Desativacoes;
        m_ativo = false;
    }

    void EnviaString(const QByteArray &dados) override
    {
        if (!m_ativo)
            throw ERURoException(QStringLiteral("Porta %1: o dispositivo não está ativo").arg(Porta()));
        if (FalhasEscrita > 0) {
            --FalhasEscrita;
            throw ERURoException(QStringLiteral("Erro ao enviar para a porta %1: escrita recusada").arg(Porta()));
        }
        Enviado += dados;
        m_desdeResposta += dados;
        if (!m_script.empty() && m_desdeResposta.endsWith(m_script.front().espera)) {
            for (const QByteArray &b : m_script.front().blocos)
                Blocos.push_back(b);
            m_script.pop_front();
            m_desdeResposta.clear();
        }
    }

    // A read takes its whole time-out (AoEsperar) and answers the next
    // block; with a count or a terminator it gathers blocks until they are
    // met or none is left.
    QByteArray LeString(int timeOutMs, int quantidade = 0, const QByteArray &terminador = QByteArray()) override
    {
        ++Leituras;
        if (AoEsperar)
            AoEsperar(timeOutMs);
        if (FalhasLeitura > 0) {
            --FalhasLeitura;
            throw ERURoException(QStringLiteral("Porta %1: erro de leitura").arg(Porta()));
        }
        if (quantidade <= 0 && terminador.isEmpty()) {
            if (Blocos.empty())
                return QByteArray();
            const QByteArray b = Blocos.front();
            Blocos.pop_front();
            return b;
        }
        for (;;) {
            if (quantidade > 0 && m_lido.size() >= quantidade)
                return tira(quantidade, 0);
            const qsizetype fim = terminador.isEmpty() ? -1 : m_lido.indexOf(terminador);
            if (fim >= 0)
                return tira(fim, terminador.size());
            if (Blocos.empty())
                return tira(m_lido.size(), 0);
            m_lido += Blocos.front();
            Blocos.pop_front();
        }
    }
    char LeByte(int timeOutMs) override
    {
        const QByteArray b = LeString(timeOutMs, 1);
        if (b.isEmpty())
            throw ERURoException(QStringLiteral("Porta %1: nenhum byte recebido em %2 ms").arg(Porta()).arg(timeOutMs));
        return b.at(0);
    }
    QByteArray LePacote(int timeOutMs) override { return LeString(timeOutMs); }
    int BytesParaLer() override
    {
        qsizetype n = m_lido.size();
        for (const QByteArray &b : Blocos)
            n += b.size();
        return int(n);
    }
    void Limpar() override
    {
        Blocos.clear();
        m_lido.clear();
    }
    bool EmLinha(int) override
    {
        if (!m_ativo)
            return false;
        if (EmLinhaRespostas.empty())
            return EmLinhaPadrao;
        const bool r = EmLinhaRespostas.front();
        EmLinhaRespostas.pop_front();
        return r;
    }

    // When the driver has written `espera` (at the end of what came since the
    // last answer), the blocks become readable, one per read.
    void Responde(const QByteArray &espera, std::vector<QByteArray> blocos)
    {
        m_script.push_back({espera, std::move(blocos)});
    }

    // Script steps not reached yet.
    int PassosRestantes() const { return int(m_script.size()); }

    QByteArray Enviado;
    std::deque<QByteArray> Blocos;  // readable now, one per read
    std::deque<bool> EmLinhaRespostas;  // answers of EmLinha in turn, then EmLinhaPadrao
    bool EmLinhaPadrao = true;
    int FalhasEscrita = 0;  // writes still to refuse
    int FalhasLeitura = 0;  // reads still to fail
    bool FalhaAtivar = false;
    int Ativacoes = 0;
    int Desativacoes = 0;
    int Leituras = 0;
    std::function<void(int ms)> AoEsperar;

private:
    struct Passo {
        QByteArray espera;
        std::vector<QByteArray> blocos;
    };
    QByteArray tira(qsizetype n, qsizetype descartar)
    {
        const QByteArray r = m_lido.left(n);
        m_lido.remove(0, n + descartar);
        return r;
    }

    bool m_ativo = false;
    QByteArray m_desdeResposta;
    QByteArray m_lido;
    std::deque<Passo> m_script;
};

} // namespace kv::test
