#pragma once
// Addresses and company data from public web services: the address of a CEP
// (one service answering in XML, asked on the calling thread; another
// answering in URL-encoded pairs, asked on a worker thread) and the public
// registration of a company by its CNPJ. The hosts are per-user settings;
// every request has a time-out, so a silent service ends in an error
// instead of freezing the screen.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

#include <QWidget>

namespace kv {

// Setting names of the three services' addresses (scheme, host and port,
// e.g. "http://viacep.com.br"), under the program's per-user settings.
inline constexpr const char *kServicoCEPXML = "ServicoCEPXML";
inline constexpr const char *kServicoCEPQuery = "ServicoCEPQuery";
inline constexpr const char *kServicoCNPJ = "ServicoCNPJ";

// The configured address of the service; raises "O endereço do serviço
// <name> não está configurado." when it is not set.
QString EnderecoServico(const char *servico);
// Replaces the settings for the running program (tests); an empty map goes
// back to the settings.
void DefineEnderecosServicos(const QList<QPair<QString, QString>> &enderecos);

// How long a request may take, in milliseconds.
extern int TempoLimiteConsulta;

// GET of the address. A failure, a time-out ("Tempo esgotado na consulta a
// <address>.") or a reply larger than 1 MB raises kv::BaseException.
QByteArray ConsultaHttp(const QString &url, const QList<QPair<QByteArray, QByteArray>> &cabecalhos = {});

} // namespace kv

// The address of a CEP from the XML service, looked up at once on creation.
class TConsultaCEP
{
public:
    explicit TConsultaCEP(const QString &cep);

    QString CEP;
    QString Logradouro;
    QString Bairro;
    QString Localidade;
    QString UF;
    QString IBGE;
};

// The address of a CEP from the URL-encoded service, with the municipality
// code of its city. Buscar raises nothing: a failure is kept in Erro.
class TBuscadorEndereco
{
public:
    explicit TBuscadorEndereco(int cep);

    // The request and the municipality, as one call.
    bool Buscar();
    // The request alone (no database access), for a worker thread.
    bool BuscarEndereco();
    // The municipality of the city and state read (database).
    void LocalizaMunicipio();

    int CEP = 0;
    QString Logradouro;
    QString Bairro;
    QString Cidade;
    int CodigoMunicipio = 0;
    QString UF;
    QString Erro;
    bool Encontrado = false;
};

// Looks a CEP up on a worker thread and hands the finder, with the edit the
// caller named, to the callback on the user-interface thread, which alone
// touches the screen; the finder is freed when the callback returns and the
// thread frees itself. The municipality is looked up on the user-interface
// thread too, just before the callback, since the database connection is
// not shared between threads.
class TThreadBuscadorEndereco : public QThread
{
public:
    using Retorno = std::function<void(TBuscadorEndereco &buscador, QWidget *edit)>;
    TThreadBuscadorEndereco(int cep, QWidget *edit, Retorno retorno);

protected:
    void run() override;

private:
    int m_cep;
    QPointer<QWidget> m_edit;
    Retorno m_retorno;
};
