#pragma once
// The PayGo Web library stand-in seen from the tests: it is opened here by
// its path, so the program, which opens the same file, shares its script and
// its record of calls.

#include "counter/tef/PW_GetData.h"
#include "platform/util/Texto.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <stdexcept>

namespace kv::test {

class PGWebFalsa
{
public:
    explicit PGWebFalsa(const QString &caminho)
        : m_handle(::dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(::dlerror());
        Limpa();
    }
    ~PGWebFalsa() { ::dlclose(m_handle); }
    PGWebFalsa(const PGWebFalsa &) = delete;
    PGWebFalsa &operator=(const PGWebFalsa &) = delete;

    // No values, script, events or record; every result 0.
    void Limpa() { f<void (*)()>("teste_pgweb_limpa")(); }
    // The value PW_iGetResult gives for the identifier; null removes it.
    void Info(int id, const char *valor) { f<void (*)(unsigned, const char *)>("teste_pgweb_info")(id, valor); }
    void Info(int id, const QString &valor) { Info(id, kv::textoParaCp1252(valor).constData()); }
    // The next PW_iExecTransac returns the result with the records added
    // after it.
    void Passo(int resultado) { f<void (*)(int)>("teste_pgweb_passo")(resultado); }
    void Dados(const PW_GetData &d) { f<void (*)(const PW_GetData *)>("teste_pgweb_registro_dados")(&d); }
    // The next PW_iPPEventLoop returns the result with the text.
    void Evento(int resultado, const char *texto = "")
    {
        f<void (*)(int, const char *)>("teste_pgweb_evento")(resultado, texto);
    }
    // The result of an entry point by its name ("PW_iAddParam243" for one
    // identifier's parameter).
    void Retorno(const char *entrada, int valor)
    {
        f<void (*)(const char *, int)>("teste_pgweb_retorno")(entrada, valor);
    }
    void Versao(const char *versao) { f<void (*)(const char *)>("teste_pgweb_versao")(versao); }
    void DadoPinPad(const char *dado) { f<void (*)(const char *)>("teste_pgweb_dado_pinpad")(dado); }
    int IdleForaDe(pthread_t t) const { return f<int (*)(pthread_t)>("teste_pgweb_idle_fora_de")(t); }
    int QtdIdle() const { return f<int (*)()>("teste_pgweb_qtd_idle")(); }

    // Every call so far, one line each: name|argument|argument...
    QStringList Registro() const
    {
        const char *texto = f<const char *(*)()>("teste_pgweb_registro")();
        return kv::cp1252ParaTexto(QByteArray(texto)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Only the calls of one entry point, without the name.
    QStringList Chamadas(const QString &nome) const
    {
        QStringList chamadas;
        for (const QString &linha : Registro()) {
            if (linha == nome)
                chamadas.append(QString());
            else if (linha.startsWith(nome + QLatin1Char('|')))
                chamadas.append(linha.mid(nome.size() + 1));
        }
        return chamadas;
    }
    // The parameters sent, "identifier|value".
    QStringList Parametros() const { return Chamadas(QStringLiteral("PW_iAddParam")); }

private:
    template <class Fn>
    Fn f(const char *nome) const
    {
        void *p = ::dlsym(m_handle, nome);
        if (!p)
            throw std::runtime_error(nome);
        return reinterpret_cast<Fn>(p);
    }
    void *m_handle = nullptr;
};

// A data-request record: zeros but the identifier, the type and the prompt.
inline PW_GetData Pedido(unsigned id, unsigned tipo, const char *prompt = "")
{
    PW_GetData d;
    std::memset(&d, 0, sizeof d);
    d.wIdentificador = static_cast<uint16_t>(id);
    d.bTipoDeDado = static_cast<uint8_t>(tipo);
    std::strncpy(d.szPrompt, prompt, sizeof d.szPrompt - 1);
    return d;
}

template <size_t N>
void Texto(char (&campo)[N], const char *texto)
{
    std::memset(campo, 0, N);
    std::strncpy(campo, texto, N - 1);
}

inline void Opcao(PW_GetData &d, const char *texto, const char *valor)
{
    Texto(d.vszTextoMenu[d.bNumOpcoesMenu], texto);
    Texto(d.vszValorMenu[d.bNumOpcoesMenu], valor);
    ++d.bNumOpcoesMenu;
}

} // namespace kv::test
