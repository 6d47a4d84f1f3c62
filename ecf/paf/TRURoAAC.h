#pragma once
// The identification of the point-of-sale application (its maker, itself,
// its configuration) and the enciphered auxiliary file that lists the
// fiscal printers the application may use with each one's last grand
// total. The fiscal-printer component asks the file at the start of
// documents and updates the grand total after operations that move it.
//
// The plain text of the file is an INI text followed by a "CRC:" line
// (CRC-16/ARC of everything before it); dates are yyyymmddhhnnss or
// dd/mm/yyyy and amounts have "," as the decimal, whatever the locale. The
// file is written through a temporary file and a rename; the previous one
// is kept as <name>.bak.

#include "platform/db/Decimal.h"
#include "platform/util/ERURoException.h"
#include "platform/util/TRURoComponent.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

enum TRURoPAFTipoFuncionamento { tpfStandAlone, tpfEmRede, tpfParametrizavel };
enum TRURoPAFTipoDesenvolvimento { tpdComercializavel, tpdExclusivoProprio, tpdExclusivoTerceirizado };
enum TRURoPAFTipoIntegracao { tpiRetaguarda, tpiPED, tpiAmbos, tpiNaoIntegra };

// The maker of the application.
class TRURoECFEmpresa
{
public:
    QString CNPJ() const { return m_cnpj; }
    void SetCNPJ(const QString &v);
    QString IE() const { return m_ie; }
    // "ISENTO" as given; anything else reduced to its digits.
    void SetIE(const QString &v);
    QString IM() const { return m_im; }
    void SetIM(const QString &v);
    QString RazaoSocial;
    QString Endereco;
    QString Cep;
    QString Cidade;
    QString Uf;
    QString Telefone;
    QString Contato;
    QString Email;

private:
    QString m_cnpj, m_ie, m_im;
};

// A file and its digest.
class TRURoECFArquivo
{
public:
    QString Nome() const { return m_nome; }
    void SetNome(const QString &v) { m_nome = v.left(40).trimmed(); }
    QString MD5() const { return m_md5; }
    void SetMD5(const QString &v) { m_md5 = v.left(32).trimmed().toUpper(); }

private:
    QString m_nome, m_md5;
};

// The application.
class TRURoECFInfoPaf
{
public:
    // The 31 switches of the application's configuration, in file order.
    static const QStringList &NomesConfiguracao();

    QString Nome;
    QString Versao() const { return m_versao; }
    void SetVersao(const QString &v) { m_versao = v.left(10).trimmed(); }
    QString BancoDados;
    QString Linguagem;
    QString SistemaOperacional;
    TRURoECFArquivo PrincipalExe;
    TRURoPAFTipoFuncionamento TipoFuncionamento = tpfStandAlone;
    TRURoPAFTipoDesenvolvimento TipoDesenvolvimento = tpdComercializavel;
    TRURoPAFTipoIntegracao IntegracaoPAFECF = tpiRetaguarda;
    // By name (NomesConfiguracao); false for an unknown name.
    bool Configuracao(const QString &nome) const;
    void SetConfiguracao(const QString &nome, bool valor);
    bool RecompoeGT() const { return Configuracao(QStringLiteral("RecompoeGT")); }
    bool RecompoeNumSerie() const { return Configuracao(QStringLiteral("RecompoeNumSerie")); }
    QString PerfilRequisitos;
    QString UFContribuinte;

private:
    QString m_versao;
    std::vector<bool> m_config = std::vector<bool>(31, false);
};

// One authorised printer.
class TRURoAACECF
{
public:
    QString NumSerie;
    int CRO = 0;
    QDateTime DtHrAtualizado;
    int CNI = 0;
    kv::Decimal ValorGT() const { return m_valorGT; }
    // Rounded to 2 decimals, halves to even.
    void SetValorGT(const kv::Decimal &v) { m_valorGT = v.round(2, kv::Rounding::HalfEven); }
    // NumSerie|CRO|ValorGT|DtHrAtualizado|CNI; reading needs 4 parts or more.
    QString AsString() const;
    void SetAsString(const QString &texto);

private:
    kv::Decimal m_valorGT;
};

class TRURoECFIdentificacaoPAF
{
public:
    QString NumeroLaudo;
    QDate DataLaudo;
    QString NumeroCredencimento;
    QString VersaoER;
    TRURoECFEmpresa Empresa;
    TRURoECFInfoPaf Paf;
    std::vector<TRURoECFArquivo> OutrosArquivos;
    std::vector<TRURoAACECF> ECFsAutorizados;
    TRURoECFArquivo ArquivoLista;
};

class ERURoAAC : public ERURoException
{
public:
    using ERURoException::ERURoException;
};
#define KV_EXCECAO_AAC(nome)                                                                                           \
    class nome : public ERURoAAC                                                                                       \
    {                                                                                                                  \
    public:                                                                                                            \
        using ERURoAAC::ERURoAAC;                                                                                      \
    };
KV_EXCECAO_AAC(ERURoAAC_ArqNaoEncontrado)
KV_EXCECAO_AAC(ERURoAAC_SemNomeArquivo)
KV_EXCECAO_AAC(ERURoAAC_SemChave)
KV_EXCECAO_AAC(ERURoAAC_SemResposta)
KV_EXCECAO_AAC(ERURoAAC_ArquivoInvalido)
KV_EXCECAO_AAC(ERURoAAC_NumSerieNaoEncontrado)
KV_EXCECAO_AAC(ERURoAAC_ValorGTInvalido)
#undef KV_EXCECAO_AAC

class TRURoAAC : public TRURoComponent
{
public:
    using TRURoAACOnCrypt = std::function<void(const QString &conteudo, QString &resposta)>;
    using TRURoAACGetChave = std::function<void(QString &chave)>;
    using TRURoAACAntesArquivo = std::function<void(bool &continua)>;
    using TNotifyEvent = std::function<void(TRURoAAC *sender)>;
    using TRURoAACOnVerificarRecomporValorGT = std::function<void(const QString &numSerie, kv::Decimal &valorGT)>;
    using TRURoAACOnVerificarRecomporNumSerie =
        std::function<void(const QString &numSerie, const kv::Decimal &valorGT, int &cro, int &cni)>;

    // Files larger than this are refused as not an auxiliary file.
    static constexpr qint64 kTamanhoMaximo = 1024 * 1024;

    explicit TRURoAAC(TRURoComponent *AOwner = nullptr);
    ~TRURoAAC() override;

    QString NomeArquivoAux() const { return m_nomeArquivoAux; }
    void SetNomeArquivoAux(const QString &nome);
    // The name with the program's folder when it has no folder of its own.
    QString NomeCompleto() const { return m_nomeCompleto; }
    bool CriarBAK = true;
    bool EfetuarFlush = true;
    bool GravarDadosSH = true;
    bool GravarDadosPAF = true;
    bool GravarTodosECFs = true;
    bool GravarConfigApp = true;
    QString ArqLOG;
    TRURoECFIdentificacaoPAF &IdentPAF() { return m_ident; }
    QStringList Params;
    TRURoAACOnCrypt OnCrypt;
    TRURoAACOnCrypt OnDeCrypt;
    TRURoAACGetChave OnGetChave;
    TRURoAACAntesArquivo OnAntesAbrirArquivo;
    TNotifyEvent OnDepoisAbrirArquivo;
    TRURoAACAntesArquivo OnAntesGravarArquivo;
    TNotifyEvent OnDepoisGravarArquivo;
    TRURoAACOnVerificarRecomporValorGT VerificarRecomporValorGT;
    TRURoAACOnVerificarRecomporNumSerie VerificarRecomporNumSerie;
    // The clock (the current time unless set).
    std::function<QDateTime()> Agora;

    void AbrirArquivo();
    void GravarArqRegistro();
    void VerificaReCarregarArquivo();
    TRURoAACECF *AchaECF(const QString &numSerie);
    int AchaIndiceECF(const QString &numSerie);
    // 0: listed with this grand total; -1: not listed; -2: another grand
    // total, which replaces the caller's.
    int VerificarGTECF(const QString &numSerie, kv::Decimal &valorGT);
    void AtualizarGTECF(const QString &numSerie, const kv::Decimal &valorGT);
    QDateTime DtHrArquivo() const { return m_dtHrArquivo; }

    // The INI text with its "CRC:" line, as it is enciphered.
    QString TextoPlano() const;
    // The built-in cipher (its own inverse).
    static QByteArray CifraInterna(const QByteArray &texto, const QByteArray &chave);

private:
    void log(const QString &texto) const;
    QDateTime agora() const { return Agora ? Agora() : QDateTime::currentDateTime(); }
    QByteArray cifrar(const QString &texto);
    QString decifrar(const QByteArray &bytes);
    QByteArray chaveInterna();

    QString m_nomeArquivoAux;
    QString m_nomeCompleto;
    QDateTime m_dtHrArquivo;
    TRURoECFIdentificacaoPAF m_ident;
};
