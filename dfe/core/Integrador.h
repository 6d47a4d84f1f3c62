#pragma once
// The file exchange with the Integrador, a separate service program on the
// same computer: a command XML is dropped into its input folder and the
// answer file carrying the same session number is awaited in its output
// folder. The caller's thread blocks while it polls; the clock is injectable
// so the waiting can be tested without real time passing.

#include "dfe/core/RelogioDFe.h"
#include "dfe/core/TGerador.h"
#include "dfe/core/TLeitor.h"
#include "platform/util/ERURoException.h"
#include "platform/util/TRURoComponent.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRURoIntegrador;

class EIntegradorException : public ERURoException
{
public:
    using ERURoException::ERURoException;
};

class EComandoIntegradorException : public ERURoException
{
public:
    using ERURoException::ERURoException;
};

using TRURoIntegradorGravarLog = std::function<void(const QString &ALogLine, bool &Tratado)>;
using TRURoIntegradorGetNumeroSessao = std::function<void(int &NumeroSessao)>;

namespace kv {

// The Integrador waits on the clock every exchange of the DFe layer shares.
using RelogioIntegrador = RelogioDFe;

} // namespace kv

// The fields of one answer.
class TIntegradorResposta
{
public:
    int Identificador = 0;
    QString Codigo;
    QString Valor;

    void Clear();
    void LerResposta(const QString &Texto);

private:
    TLeitor m_leitor;
};

class TComandoIntegrador
{
public:
    explicit TComandoIntegrador(TRURoIntegrador *AOwner);

    QString PastaInput;
    QString PastaOutput;
    QString PastaBackup;
    // Seconds.
    int Timeout = 30;

    QString Erro() const { return m_erro; }
    bool ErroTimeout() const { return m_erroTimeout; }
    QString UltimaResposta() const { return m_ultimaResposta; }
    TIntegradorResposta &Resposta() { return m_resposta; }

    void Clear();
    // Writes the command, waits for the answer of the session (at least 25
    // seconds; TimeOut 0 or less means Timeout) and returns it, or its
    // "retorno" / "Resposta" text. Raises EComandoIntegradorException
    // "Sem Resposta do Integrador" when none came.
    QString EnviarComando(int Numero, const QString &Nome, const QString &Comando, int TimeOut = 0);
    // The answer file of the session in PastaOutput, deleted once read;
    // empty when there is none yet.
    QString AguardarArqResposta(int Numero);
    QString ExtrairRetorno(const QString &Resposta);

private:
    QString CriarArquivo(const QString &NomeBase, const QString &Texto);
    void SalvarBackup(const QString &Nome, const QString &Texto);
    void log(const QString &texto);
    [[noreturn]] void falhar(const QString &mensagem);

    TRURoIntegrador *m_owner;
    TLeitor m_leitor;
    QString m_erro;
    bool m_erroTimeout = false;
    QString m_ultimaResposta;
    TIntegradorResposta m_resposta;
};

// Writes the method and parameter groups of a command.
class TMetodo
{
public:
    explicit TMetodo(TGerador *Gerador);
    bool GerarGrupoParametros = true;
    void Iniciar(const QString &Componente, const QString &Metodo);
    void Finalizar();

private:
    TGerador *m_gerador;
};

class TParametro
{
public:
    explicit TParametro(TGerador *Gerador);
    void Gerar(const QString &Nome, const QString &Valor);

private:
    TGerador *m_gerador;
};

class TRURoIntegrador : public TRURoComponent
{
public:
    explicit TRURoIntegrador(TRURoComponent *AOwner = nullptr);
    ~TRURoIntegrador() override;

    QString NomeComponente;
    QString NomeMetodo;
    int NumeroSessao = 0;
    // "name=value" entries, in order.
    QStringList Parametros;
    // The fields of the last answer (split at "|").
    QStringList Respostas;

    QString ArqLOG;
    TRURoIntegradorGravarLog OnGravarLog;
    TRURoIntegradorGetNumeroSessao OnGetNumeroSessao;

    // Kept trimmed with a trailing separator.
    QString PastaInput() const;
    void SetPastaInput(const QString &valor);
    QString PastaOutput() const;
    void SetPastaOutput(const QString &valor);
    QString PastaBackup() const;
    void SetPastaBackup(const QString &valor);
    int Timeout() const;
    void SetTimeout(int valor);
    bool ErroTimeout() const;
    TComandoIntegrador *ComandoIntegrador() const { return m_comando.get(); }

    // The clock of the exchange; the workstation's when none is given. Not
    // owned.
    void SetRelogio(kv::RelogioIntegrador *relogio) { m_relogio = relogio; }
    kv::RelogioIntegrador &Relogio();

    void Limpar();
    // "H" + the service name in homologation.
    void SetNomeMetodo(const QString &NomeServico, bool Homologacao);
    // The command XML of the current method and parameters.
    QString GerarComando();
    // One exchange; returns the answer and fills Respostas.
    QString Enviar(bool AdicionarNumeroSessao);

    // Every line goes to OnGravarLog, and to ArqLOG unless the handler took
    // it.
    void GravarLog(const QString &texto);

private:
    std::unique_ptr<TGerador> m_gerador;
    std::unique_ptr<TMetodo> m_metodo;
    std::unique_ptr<TParametro> m_parametro;
    std::unique_ptr<TComandoIntegrador> m_comando;
    kv::RelogioSistema m_relogioSistema;
    kv::RelogioIntegrador *m_relogio = nullptr;
};
