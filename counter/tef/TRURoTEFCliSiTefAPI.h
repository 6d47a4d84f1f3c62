#pragma once
// The binding of SiTef's client library: the library is loaded at run time,
// its functions are resolved by name into a table of entry points, each
// function the back-end uses has one operation here, and the library's
// numeric results are translated into the texts the operator sees. No
// dialogue logic lives here.

#include "counter/tef/TRURoTEFArquivo.h"

#include <QString>

#include <memory>

namespace kv {
class BibliotecaDinamica;
}

class ERURoTEFCliSiTef : public ERURoTEFErro
{
public:
    using ERURoTEFErro::ERURoTEFErro;
};

class TRURoTEFCliSiTefAPI
{
public:
    static inline const QString ArquivoPadrao = QStringLiteral("CliSiTef32I.dll");
    // The size of the output area of the PIN-pad reads.
    static constexpr int TamanhoDadoPinPad = 23;

    TRURoTEFCliSiTefAPI();
    ~TRURoTEFCliSiTefAPI();
    TRURoTEFCliSiTefAPI(const TRURoTEFCliSiTefAPI &) = delete;
    TRURoTEFCliSiTefAPI &operator=(const TRURoTEFCliSiTefAPI &) = delete;

    // Where the library is looked for and its file name, as configured; the
    // messages name the file as configured.
    QString PastaBiblioteca;
    QString ArquivoBiblioteca = ArquivoPadrao;

    bool BibliotecaCarregada() const { return m_carregada; }
    void SetBibliotecaCarregada(bool Valor);
    // Resolves the empty slots in table order; a missing required function
    // raises ERURoTEFCliSiTef and leaves the slots found so far filled.
    void LoadDLLFunctions();
    void UnLoadDLLFunctions();

    int ConfiguraIntSiTefInterativoEx(const QString &EnderecoIP, const QString &CodigoLoja,
                                      const QString &NumeroTerminal, qint16 ConfiguraResultado,
                                      const QString &ParametrosAdicionais);
    int IniciaFuncaoSiTefInterativo(int Modalidade, const QString &Valor, const QString &NumeroCuponFiscal,
                                    const QString &DataFiscal, const QString &Horario, const QString &Operador,
                                    const QString &ParamAdic);
    // Buffer is the caller's, TamMaxBuffer bytes long.
    int ContinuaFuncaoSiTefInterativo(int &ProximoComando, int &TipoCampo, qint16 &TamanhoMinimo,
                                      qint16 &TamanhoMaximo, char *Buffer, int TamMaxBuffer, int ContinuaNavegacao);
    void FinalizaFuncaoSiTefInterativo(qint16 Confirma, const QString &CupomFiscal, const QString &DataFiscal,
                                       const QString &HoraFiscal, const QString &ParamAdic);
    int EscreveMensagemPermanentePinPad(const QString &Mensagem);
    // Tipo 1 CPF, 2 CNPJ, 3 mobile number; empty when not obtained or when
    // the library lacks the read.
    QString ObterDadoPinPad(int Tipo, const QString &ChaveAcesso, const QString &Identificador);

    static QString TraduzirRetornoConfiguracao(int Codigo);
    static QString TraduzirRetornoTransacao(int Codigo);

private:
    void *rotina(int indice);

    std::unique_ptr<kv::BibliotecaDinamica> m_biblioteca;
    void *m_rotinas[16] = {};
    bool m_carregada = false;
};
