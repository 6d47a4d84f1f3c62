#include "dfe/core/TDFeSSL.h"

#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/NomeClasse.h"

#include <QFile>
#include <QTime>

void TDadosCertificado::Clear()
{
    NumeroSerie.clear();
    ThumbPrint.clear();
    SubjectName.clear();
    RazaoSocial.clear();
    CNPJ.clear();
    DataVenc = QDateTime();
    DataInicioValidade = QDateTime();
    IssuerName.clear();
    Certificadora.clear();
    DERBase64.clear();
    Tipo = 0;
}

// ---------------------------------------------------------------- back-ends

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL *AOwner)
    : FpDFeSSL(AOwner)
{
}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

void TDFeSSLCryptClass::CarregarCertificado()
{
    LiberarCertificado();
    Clear();
    if (!FpDFeSSL->URLPFX().isEmpty())
        CarregarCertificadoDeURLPFX();
    else if (!FpDFeSSL->DadosPFX().isEmpty())
        CarregarCertificadoDeDadosPFX();
    else if (!FpDFeSSL->ArquivoPFX().isEmpty())
        CarregarCertificadoDeArquivoPFX();
    else if (!FpDFeSSL->NumeroSerie().isEmpty())
        CarregarCertificadoDeNumeroSerie();
    else
        throw ERURoDFeException(QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    LerDadosCertificado();
    m_certificadoLido = true;
}

void TDFeSSLCryptClass::GarantirCertificadoCarregado()
{
    if (!m_certificadoLido)
        CarregarCertificado();
}

void TDFeSSLCryptClass::LiberarCertificado()
{
    Clear();
    m_certificadoLido = false;
}

void TDFeSSLCryptClass::Clear()
{
    m_dados.Clear();
}

QDateTime TDFeSSLCryptClass::GetValidadeCertificado()
{
    if (m_dados.NumeroSerie.isEmpty())
        GarantirCertificadoCarregado();
    return m_dados.DataVenc;
}

QString TDFeSSLCryptClass::GetCNPJCertificado()
{
    if (m_dados.NumeroSerie.isEmpty())
        GarantirCertificadoCarregado();
    return m_dados.CNPJ;
}

void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX()
{
    const QString arquivo = FpDFeSSL->ArquivoPFX();
    QFile f(arquivo);
    if (!f.exists())
        throw ERURoDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));
    if (!f.open(QIODevice::ReadOnly))
        throw ERURoDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não pode ser lido"));
    // Storing the data empties ArquivoPFX in the facade.
    FpDFeSSL->SetDadosPFX(f.readAll());
    CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX()
{
    throw ERURoDFeException(QStringLiteral("CarregarCertificadoDeURLPFX: not built yet"));
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX()
{
    throw ERURoDFeException(QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: ") + kv::nomeClasse(typeid(*this)));
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie()
{
    throw ERURoDFeException(QStringLiteral("\"CarregarCertificadoDeNumeroSerie\" não suportado em: ") + kv::nomeClasse(typeid(*this)));
}

void TDFeSSLCryptClass::LerDadosCertificado()
{
}

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL *AOwner)
    : FpDFeSSL(AOwner)
{
}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL *AOwner)
    : FpDFeSSL(AOwner)
{
}

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

// ---------------------------------------------------------------- facade

TDFeSSL::TDFeSSL()
    : m_crypt(std::make_unique<TDFeSSLCryptClass>(this))
    , m_http(std::make_unique<TDFeSSLHttpClass>(this))
    , m_xmlSign(std::make_unique<TDFeSSLXmlSignClass>(this))
{
}

TDFeSSL::~TDFeSSL()
{
    if (m_crypt)
        m_crypt->LiberarCertificado();
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib valor)
{
    if (valor == m_sslCryptLib)
        return;
    if (m_crypt)
        m_crypt->LiberarCertificado();
    m_crypt = CriarSSLCryptClass(valor);
    m_sslCryptLib = valor;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib valor)
{
    if (valor == m_sslHttpLib)
        return;
    // Stored first: a transport may read the value while it is created.
    m_sslHttpLib = valor;
    m_http = CriarSSLHttpClass(valor);
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib valor)
{
    if (valor == m_sslXmlSignLib)
        return;
    switch (valor) {
    case xsXmlSec:
        throw ERURoDFeException(QStringLiteral("Suporte a \"xsXmlSec\" foi desativado por compilação "
                                               "{$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE DFE_SEM_XMLSEC}"));
    case xsMsXml:
        throw ERURoDFeException(
            QStringLiteral("Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}"));
    case xsMsXmlCapicom:
        throw ERURoDFeException(QStringLiteral("Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, "
                                               "e sem a diretiva de compilação {$DEFINE DFE_SEM_MSXML}"));
    case xsNone:
    case xsLibXml2:
        break;
    }
    m_xmlSign = CriarSSLXmlSignClass(valor);
    m_sslXmlSignLib = valor;
}

// The concrete back-ends take their place in these as they are built; until
// then every library has the refusing base.
std::unique_ptr<TDFeSSLCryptClass> TDFeSSL::CriarSSLCryptClass(TSSLCryptLib)
{
    return std::make_unique<TDFeSSLCryptClass>(this);
}

std::unique_ptr<TDFeSSLHttpClass> TDFeSSL::CriarSSLHttpClass(TSSLHttpLib)
{
    return std::make_unique<TDFeSSLHttpClass>(this);
}

std::unique_ptr<TDFeSSLXmlSignClass> TDFeSSL::CriarSSLXmlSignClass(TSSLXmlSignLib)
{
    return std::make_unique<TDFeSSLXmlSignClass>(this);
}

void TDFeSSL::SetArquivoPFX(const QString &valor)
{
    if (valor == m_arquivoPFX)
        return;
    m_arquivoPFX = valor;
    if (!valor.isEmpty()) {
        m_numeroSerie.clear();
        m_dadosPFX.clear();
        LiberarCertificado();
    }
}

void TDFeSSL::SetDadosPFX(const QByteArray &valor)
{
    if (valor == m_dadosPFX)
        return;
    m_dadosPFX = valor;
    if (!valor.isEmpty()) {
        m_arquivoPFX.clear();
        m_urlPFX.clear();
        m_numeroSerie.clear();
        LiberarCertificado();
    }
}

void TDFeSSL::SetURLPFX(const QString &valor)
{
    if (valor == m_urlPFX)
        return;
    m_urlPFX = valor;
    if (!valor.isEmpty()) {
        m_numeroSerie.clear();
        m_dadosPFX.clear();
        LiberarCertificado();
    }
}

void TDFeSSL::SetNumeroSerie(const QString &valor)
{
    QString limpo = valor;
    limpo.remove(QLatin1Char(' '));
    limpo = limpo.toUpper().trimmed();
    if (limpo == m_numeroSerie)
        return;
    m_numeroSerie = limpo;
    if (!limpo.isEmpty()) {
        m_arquivoPFX.clear();
        m_dadosPFX.clear();
        m_urlPFX.clear();
        LiberarCertificado();
    }
}

QString TDFeSSL::Senha() const
{
    return QString::fromUtf8(kv::embaralharSenha(m_senhaEmbaralhada, m_chaveSenha));
}

void TDFeSSL::SetSenha(const QString &valor)
{
    const QByteArray clara = valor.toUtf8();
    if (kv::embaralharSenha(clara, m_chaveSenha) == m_senhaEmbaralhada)
        return;
    m_chaveSenha = kv::novaChaveSenha();
    m_senhaEmbaralhada = kv::embaralharSenha(clara, m_chaveSenha);
    LiberarCertificado();
}

QDateTime TDFeSSL::CertDataVenc()
{
    return m_crypt->GetValidadeCertificado();
}

QString TDFeSSL::CertCNPJ()
{
    return m_crypt->GetCNPJCertificado();
}

void TDFeSSL::GarantirCertificadoCarregado()
{
    m_crypt->GarantirCertificadoCarregado();
}

void TDFeSSL::LiberarCertificado()
{
    if (m_crypt && m_crypt->CertificadoLido())
        m_crypt->LiberarCertificado();
}

namespace kv {

QByteArray embaralharSenha(const QByteArray &texto, const QByteArray &chave)
{
    if (texto.isEmpty() || chave.isEmpty())
        return texto;
    QByteArray r = texto;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char k = chave.at(i % chave.size());
        if (r.at(i) != k)
            r[i] = static_cast<char>(r.at(i) ^ k);
    }
    return r;
}

QByteArray novaChaveSenha()
{
    return QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
}

} // namespace kv
