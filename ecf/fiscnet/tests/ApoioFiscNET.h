#pragma once
// Fixtures of the FiscNET tests: answers as the printer frames them, the
// command texts a driver sent (frames without their sequence and length),
// and a driver on the in-memory device whose answers are scripted command
// by command.

#include "ecf/fiscnet/TRURoECFFiscNET.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace kv::test {

// An answer with the sequence given; the driver takes only an answer with
// its command's sequence, and does not compare the trailing number.
inline QByteArray respostaSeqFN(const QByteArray &seq, int codigo, const QByteArray &valores = QByteArray())
{
    return "{" + seq + ";" + QByteArray::number(codigo) + ";" + valores + ";" + QByteArray::number(valores.size()) + "}";
}

// An answer to the command it comes after: the printer stand-ins put that
// command's sequence in place of the "?".
inline QByteArray respostaFN(int codigo, const QByteArray &valores = QByteArray())
{
    return respostaSeqFN("?", codigo, valores);
}

// The answers with the sequence of the command (a frame "{seq;...}") in
// place of their "?".
inline QByteArray comSequenciaFN(const QByteArray &comando, QByteArray resposta)
{
    const qsizetype inicio = comando.lastIndexOf('{');
    const qsizetype fim = comando.indexOf(';', inicio);
    if (inicio >= 0 && fim > inicio)
        resposta.replace("{?;", "{" + comando.mid(inicio + 1, fim - inicio - 1) + ";");
    return resposta;
}

// A refusal as the printers word it.
inline QByteArray recusaFN(int codigo, const QByteArray &nome, const QByteArray &circunstancia = "Recusado")
{
    return respostaFN(codigo, "NomeErro=\"" + nome + "\" Circunstancia=\"" + circunstancia + "\"");
}

// The commands of a stream: "Name;params" for each frame "{seq;Name;params;len}".
inline QList<QByteArray> comandosFN(const QByteArray &fluxo)
{
    QList<QByteArray> r;
    qsizetype p = fluxo.indexOf('{');
    while (p >= 0) {
        const qsizetype fim = fluxo.indexOf('}', p);
        if (fim < 0)
            break;
        QByteArray f = fluxo.mid(p + 1, fim - p - 1);
        f = f.mid(f.indexOf(';') + 1);
        f = f.left(f.lastIndexOf(';'));
        r << f;
        p = fluxo.indexOf('{', fim);
    }
    return r;
}

// The message of what the call raised; empty when it raised nothing.
inline QString erroFN(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemDeECF(e);
    }
    return QString();
}

// The in-memory device playing a FiscNET printer: a scripted answer
// (Responde) goes first; without one, the answer is looked up by the
// command text ("Name;params"), each entry's answers given in turn and the
// last one kept; an unknown command gets `Padrao` (none: silence). Answers
// carry the sequence of the command they answer.
class ImpressoraFiscNETFalsa : public DispositivoFalso
{
public:
    void EnviaString(const QByteArray &dados) override
    {
        const size_t blocos = Blocos.size();
        const int passos = PassosRestantes();
        DispositivoFalso::EnviaString(dados);
        if (PassosRestantes() == passos && dados.endsWith('}')) {
            const QByteArray cmd = comandosFN(dados).value(0);
            const auto it = Respostas.find(cmd);
            if (it != Respostas.end() && !it->second.empty()) {
                Blocos.push_back(it->second.front());
                if (it->second.size() > 1)
                    it->second.pop_front();
            } else if (!Padrao.isEmpty()) {
                Blocos.push_back(Padrao);
            }
        }
        for (size_t i = blocos; i < Blocos.size(); ++i)
            Blocos[i] = comSequenciaFN(dados, Blocos[i]);
    }
    std::map<QByteArray, std::deque<QByteArray>> Respostas;
    QByteArray Padrao;
};

// What the activation reads, in order.
struct AtivacaoFN {
    QByteArray versao = "01.01.05";
    QByteArray paf = "";
    QByteArray marca = "Elgin";
    QByteArray modelo = "TM-T81";
};

class FiscNETFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFFiscNET> ecf;
    RelogioTeste relogio;

    void SetUp() override
    {
        componente.device = std::make_unique<ImpressoraFiscNETFalsa>();
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, componente.Falso());
        ecf->ReTentar = false;
    }
    DispositivoFalso &device() { return *componente.Falso(); }
    ImpressoraFiscNETFalsa &impressora() { return static_cast<ImpressoraFiscNETFalsa &>(device()); }
    // Answers by command text: `cmd` is "Name;params" as comandos() lists it.
    void quando(const QByteArray &cmd, std::initializer_list<QByteArray> respostas)
    {
        impressora().Respostas[cmd] = std::deque<QByteArray>(respostas);
    }
    // The answer of the next command.
    void responde(const QByteArray &resposta) { device().Responde("}", {resposta}); }
    void ok(const QByteArray &valores = QByteArray()) { responde(respostaFN(0, valores)); }
    void texto(const QByteArray &valor) { ok("ValorTexto=\"" + valor + "\""); }
    void inteiro(int valor) { ok("ValorInteiro=" + QByteArray::number(valor)); }
    void moeda(const QByteArray &valor) { ok("ValorMoeda=" + valor); }
    void scriptAtivacao(const AtivacaoFN &a = AtivacaoFN())
    {
        texto(a.versao);
        texto(a.paf);
        texto(a.marca);
        texto(a.modelo);
    }
    // Activates and forgets what was sent, so each test counts its own.
    void ativa(const AtivacaoFN &a = AtivacaoFN())
    {
        scriptAtivacao(a);
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        device().Enviado.clear();
    }
    QList<QByteArray> comandos() const { return comandosFN(componente.Falso()->Enviado); }
};

} // namespace kv::test
