/*
 * Implements the NF-e component. The constructor builds the configuration, note collection, event
 * list and web-service set, and the destructor releases them in a fixed order. Service lookups
 * turn a layout into a service name, then read its address and version from the services table for
 * the configured state or contingency authority, and turn names into schema file paths. The NFC-e
 * QR code is picked by the effective QR version and built from the note's key, environment and
 * totals; versions 1 and 2 end in a SHA-1 over the parameters and the security code. The
 * contingency key packs destination, totals and day into 35 digits plus a modulo-11 check digit.
 */
#include "dfe/nfe/TRURoNFe.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TWebServices.h"
#include "dfe/nfe/messages/TEventoNFe.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

#include <QCryptographicHash>

#include <cmath>

namespace {

// The services table and the schema names write versions as "4.00".
QString rnVersao(double versao)
{
    // Two decimals with a dot whatever the locale, so 3.1 becomes "3.10" and 4.0 becomes "4.00".
    return kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

// Each character as two hexadecimal digits of its byte.
QString rnHexa(const QString &texto, bool minusculo)
{
    // The bytes are those of the UTF-8 form, so a character outside ASCII yields more than two
    // digits.
    const QString hexa = QString::fromLatin1(texto.toUtf8().toHex());
    return minusculo ? hexa : hexa.toUpper();
}

// These states publish their QR-code pages with lower-case hexadecimal.
bool rnHexaMinusculo(int cUF)
{
    return cUF == 35 || cUF == 41 || cUF == 50;
}

// Upper-case hexadecimal of the SHA-1 of the UTF-8 text: always 40 characters.
QString rnSha1Hexa(const QString &texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

// The fixed digits inside the substitute security code; any two do, as long
// as they never change.
const QString rnConstanteCSC = QStringLiteral("58");

} // namespace

TRURoNFe::TRURoNFe(TRURoComponent *AOwner)
    : kv::ComponenteNFe(AOwner)
{
    // Readers of the core (distributed event summaries) name NF-e event
    // types through this registry; a second registration changes nothing.
    kv::registrarConversoresNFe();
    // Its result is discarded; only the effect of the call matters here, and it comes before the
    // notes, events and services are built.
    Configuracoes();
    m_notasFiscais = std::make_unique<TNotasFiscais>(this);
    m_eventoNFe = std::make_unique<TEventoNFe>();
    m_webServices = std::make_unique<TWebServices>(this);
}

TRURoNFe::~TRURoNFe()
{
    // Members are released in this explicit order (services, notes, events) instead of the reverse
    // declaration order the compiler would use.
    m_webServices.reset();
    m_notasFiscais.reset();
    m_eventoNFe.reset();
}

TConfiguracoes *TRURoNFe::CreateConfiguracoes()
{
    return new TConfiguracoesNFe(this);
}

TConfiguracoesNFe *TRURoNFe::GetConfiguracoes()
{
    // The downcast relies on CreateConfiguracoes being the factory of the configuration object,
    // which here always builds a TConfiguracoesNFe.
    return static_cast<TConfiguracoesNFe *>(Configuracoes());
}

void TRURoNFe::AlterarStatus(int valor)
{
    // Setting the same value twice fires no callback.
    if (valor == m_status)
        return;
    m_status = valor;
    if (OnStatusChange)
        OnStatusChange(this);
}

bool TRURoNFe::EhCStatAutorizacao(int cStat)
{
    return cStat == 100 || cStat == 120 || cStat == 150;
}

bool TRURoNFe::EhCStatProcessamento(int cStat)
{
    // Processed and authorised share one set of codes, so both answer alike.
    return EhCStatAutorizacao(cStat);
}

bool TRURoNFe::EhCStatCancelamento(int cStat)
{
    return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155;
}

bool TRURoNFe::UsaServicoAutorizacao(TdfVersaoDF Versao, TdfModeloDF Modelo, int cUF)
{
    // Layouts before 3.10 use only the reception services; from 3.10 on every model and state uses
    // authorisation, except NFC-e 3.10 in state 13.
    if (Versao < ve310)
        return false;
    if (Versao == ve310 && Modelo == moNFCe)
        return cUF != 13;
    return true;
}

TdfVersaoQrCode TRURoNFe::VersaoQRCodeEfetiva(TdfVersaoQrCode Configurada, TdfVersaoDF VersaoLayout)
{
    // Layouts before 4.00 have no QR code (veqr000); from 4.00 an unset or lower setting is raised
    // to veqr100, and a higher one is kept.
    if (VersaoLayout < ve400)
        return veqr000;
    return Configurada < veqr100 ? veqr100 : Configurada;
}

QString TRURoNFe::VersaoServicoTexto(TLayOutNFe Layout)
{
    TConfiguracoesNFe *conf = GetConfiguracoes();
    const double versao =
        LerVersaoDoIni(GetNomeModeloDFe(), conf->WebServices()->UF(), conf->WebServices()->Ambiente,
                       LayOutToServico(Layout), VersaoDFToDbl(conf->GetGeral()->VersaoDF()));
    return rnVersao(versao);
}

void TRURoNFe::ObterServico(TLayOutNFe Layout, double &Versao, QString &URL, QString &Servico, QString &SoapAction)
{
    TConfiguracoesNFe *conf = GetConfiguracoes();
    QString uf = conf->WebServices()->UF();
    // The contingency authorities replace the state acronym, so the table is searched under
    // "SVC-AN" or "SVC-RS" instead of the configured state.
    switch (conf->Geral()->FormaEmissao) {
    case teSVCAN:
        uf = QStringLiteral("SVC-AN");
        break;
    case teSVCRS:
        uf = QStringLiteral("SVC-RS");
        break;
    default:
        break;
    }
    Versao = VersaoDFToDbl(conf->GetGeral()->VersaoDF());
    // The outputs start empty so nothing from a previous lookup is left in them.
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    LerServicoDoIni(GetNomeModeloDFe(), uf, conf->WebServices()->Ambiente, LayOutToServico(Layout), Versao, URL,
                    Servico, SoapAction);
}

QString TRURoNFe::ArquivoSchemaServico(TLayOutNFe Layout, double Versao)
{
    const QString schema = NomeServicoToNomeSchema(LayOutToServico(Layout));
    // An unknown service name has no schema, and the path is then empty.
    if (schema.isEmpty())
        return QString();
    return LocalizarArquivoSchema(schema, Versao);
}

QString TRURoNFe::ArquivoSchemaEvento(TSchemaNFe Schema, double Versao)
{
    // A zero version means the event has no schema file.
    if (Versao == 0)
        return QString();
    QString nome = TipoEventoToSchemaStr(Schema);
    // Only EPEC carries the model in the file name: with the event code "e110140", model NFe and
    // version 1.0 the file is "e110140NFe_v1.00.xsd" in the schema folder.
    if (Schema == schEnvEPEC)
        nome += GetNomeModeloDFe();
    return kv::comSeparadorFinal(Configuracoes()->Arquivos()->PathSchemas()) + nome + QStringLiteral("_v") +
           rnVersao(Versao) + QStringLiteral(".xsd");
}

QString TRURoNFe::MontarURLConsultaNFCe(int cUF, TRURoTipoAmbiente Ambiente, double VersaoLayout)
{
    bool ok = false;
    const TdfVersaoQrCode qr =
        VersaoQRCodeEfetiva(GetConfiguracoes()->GetGeral()->VersaoQRCode, DblToVersaoDF(ok, VersaoLayout));
    return LerURLDoIni(QStringLiteral("NFCe"), CodigoUFParaSigla(cUF), Ambiente, QStringLiteral("URL-ConsultaNFCe"),
                       VersaoQrCodeToDbl(qr));
}

QString TRURoNFe::MontarURLQRCode(const TNFe &NFe)
{
    bool ok = false;
    // veqr100 and veqr000 (layouts before 4.00) both fall to the version 1 builder.
    switch (VersaoQRCodeEfetiva(GetConfiguracoes()->GetGeral()->VersaoQRCode, DblToVersaoDF(ok, NFe.infNFe.versao))) {
    case veqr200:
        return MontarQRCodeVersao2(NFe);
    case veqr300:
        return MontarQRCodeVersao3(NFe);
    default:
        return MontarQRCodeVersao1(NFe);
    }
}

QString TRURoNFe::codigoSeguranca(const QString &chave, const QString &idToken)
{
    // A configured code always wins; the derived one below is used only when it is empty.
    const QString csc = GetConfiguracoes()->GetGeral()->CSC();
    if (!csc.isEmpty())
        return csc;
    // Without a configured code the hash is still computed, with a code that
    // the issuer's key and token always give the same way.
    return chave.mid(6, 8) + rnConstanteCSC + chave.mid(2, 2) + idToken.mid(2, 4);
}

QString TRURoNFe::MontarQRCodeVersao1(const TNFe &NFe)
{
    // Must run before dataHoraComFusoDFe below, which writes the emission time with the configured
    // zone.
    AplicarFusoHorario();
    const QString uf = CodigoUFParaSigla(NFe.ide.cUF);
    const QString base = LerURLDoIni(QStringLiteral("NFCe"), uf, NFe.ide.tpAmb, QStringLiteral("URL-QRCode"), 1.0);
    const QString chave = ExtrairChaveAcesso(NFe.infNFe.Id);
    // A foreign id wins over the CNPJ/CPF; with neither, the cDest parameter is left out entirely.
    const QString destinatario = (!NFe.dest.idEstrangeiro.isEmpty()
                                      ? NFe.dest.idEstrangeiro
                                      : kv::somenteLetrasEDigitos(NFe.dest.CNPJCPF).toUpper())
                                     .trimmed();
    const bool minusculo = rnHexaMinusculo(NFe.ide.cUF);
    const QString dhEmi = rnHexa(kv::dataHoraComFusoDFe(NFe.ide.dhEmi, uf), minusculo);
    const QString digVal = rnHexa(NFe.Signature.DigestValue, minusculo);
    const QString idToken = GetConfiguracoes()->GetGeral()->IdCSC().isEmpty()
                                ? QStringLiteral("000000")
                                : GetConfiguracoes()->GetGeral()->IdCSC();

    // The parameter text ends with "&cIdToken=" so the token can be appended both for the hash and
    // for the URL.
    QString parametros = QStringLiteral("chNFe=") + chave + QStringLiteral("&nVersao=100&tpAmb=") +
                         TipoAmbienteToStr(NFe.ide.tpAmb);
    if (!destinatario.isEmpty())
        parametros += QStringLiteral("&cDest=") + destinatario;
    parametros += QStringLiteral("&dhEmi=") + dhEmi + QStringLiteral("&vNF=") +
                  NFe.total.ICMSTot.vNF.paraTexto(2) + QStringLiteral("&vICMS=") +
                  NFe.total.ICMSTot.vICMS.paraTexto(2) + QStringLiteral("&digVal=") + digVal +
                  QStringLiteral("&cIdToken=");
    // The security code goes into the hash input only; the URL carries the parameters, the token
    // and the hash, never the code.
    const QString hash = rnSha1Hexa(parametros + idToken + codigoSeguranca(chave, idToken));
    // A base address that already has a query string gets "&", any other "?".
    return base + (base.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + parametros + idToken +
           QStringLiteral("&cHashQRCode=") + hash;
}

QString TRURoNFe::MontarQRCodeVersao2(const TNFe &NFe)
{
    const QString base = LerURLDoIni(QStringLiteral("NFCe"), CodigoUFParaSigla(NFe.ide.cUF), NFe.ide.tpAmb,
                                     QStringLiteral("URL-QRCode"), 2.0);
    const QString chave = ExtrairChaveAcesso(NFe.infNFe.Id);
    QString parametros = chave + QStringLiteral("|2|") + TipoAmbienteToStr(NFe.ide.tpAmb) + QLatin1Char('|');
    // Only notes whose key says emission type 9 add day, total and digest; online notes carry just
    // key, version and environment.
    if (ExtrairTipoEmissaoChaveAcesso(chave) == 9)
        parametros += NFe.ide.dhEmi.toString(QStringLiteral("dd")) + QLatin1Char('|') +
                      NFe.total.ICMSTot.vNF.paraTexto(2) + QLatin1Char('|') +
                      rnHexa(NFe.Signature.DigestValue, rnHexaMinusculo(NFe.ide.cUF)) + QLatin1Char('|');
    const QString idCSC = GetConfiguracoes()->GetGeral()->IdCSC();
    // In the URL the token appears without leading zeros ("000001" gives "1", empty gives "0"),
    // but the security code is derived from the six-character form.
    const QString idToken = QString::number(idCSC.toInt());
    const QString hash = rnSha1Hexa(parametros + idToken +
                                    codigoSeguranca(chave, idCSC.isEmpty() ? QStringLiteral("000000") : idCSC));
    // "?p=" is added only when the configured address does not already end its query with it.
    return base + (base.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=")) + parametros + idToken +
           QLatin1Char('|') + hash;
}

QString TRURoNFe::MontarQRCodeVersao3(const TNFe &NFe)
{
    const QString chave = ExtrairChaveAcesso(NFe.infNFe.Id);
    QString parametros = chave + QStringLiteral("|3|") + TipoAmbienteToStr(NFe.ide.tpAmb);
    // Version 3 has no CSC hash; only type-9 notes add the recipient data and a SHA-1 in base64
    // over all the parameters written so far.
    if (ExtrairTipoEmissaoChaveAcesso(chave) == 9) {
        const QString documento = kv::somenteDigitos(NFe.dest.CNPJCPF);
        QString tipo;
        if (!NFe.dest.idEstrangeiro.isEmpty())
            tipo = QStringLiteral("3");
        // The checks run in order, so a document of 11 or 14 digits decides the type even when a
        // foreign id is also present; with none of the three the type is empty.
        if (documento.size() == 11)
            tipo = QStringLiteral("2");
        if (documento.size() == 14)
            tipo = QStringLiteral("1");
        const QString id = (!NFe.dest.idEstrangeiro.isEmpty() ? NFe.dest.idEstrangeiro : documento).trimmed();
        parametros += QLatin1Char('|') + NFe.ide.dhEmi.toString(QStringLiteral("dd")) + QLatin1Char('|') +
                      NFe.total.ICMSTot.vNF.paraTexto(2) + QLatin1Char('|') + tipo + QLatin1Char('|') + id;
        parametros += QLatin1Char('|') + QString::fromLatin1(SSL()->CalcHash(parametros, dgstSHA1, fshBase64, true));
    }
    const QString base = LerURLDoIni(QStringLiteral("NFCe"), CodigoUFParaSigla(NFe.ide.cUF), NFe.ide.tpAmb,
                                     QStringLiteral("URL-QRCode"), 3.0);
    return base + (base.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=")) + parametros;
}

QString TRURoNFe::MontarChaveContingencia(const TNFe &NFe)
{
    QString uf;
    // A foreign recipient gives "99"; otherwise the first two digits of the recipient's
    // municipality code for an outgoing note, or of the issuer's for any other.
    if (NFe.dest.enderDest.UF == QLatin1StringView("EX"))
        uf = QStringLiteral("99");
    else
        uf = QString::number(NFe.ide.tpNF == tnfSaida ? NFe.dest.enderDest.cMun : NFe.emit_.enderEmit.cMun).left(2);

    // Only the contingency emission types are written into the key; every other type writes "0".
    QString tipo = QStringLiteral("0");
    switch (NFe.ide.tpEmis) {
    case teContingencia:
    case teFSDA:
    case teSVCAN:
    case teSVCRS:
        tipo = dfTpEmisToStr(NFe.ide.tpEmis);
        break;
    default:
        break;
    }

    const QString destinatario = NFe.dest.enderDest.UF == QLatin1StringView("EX")
                                     ? QString(14, QLatin1Char('0'))
                                     : kv::somenteDigitos(NFe.dest.CNPJCPF).rightJustified(14, QLatin1Char('0'));
    // The fixed-point raw value is turned into cents and rounded, so a total of 123.45 becomes
    // 12345 and is written as "00000000012345".
    const std::int64_t centavos =
        std::llround(static_cast<double>(NFe.total.ICMSTot.vNF.bruto()) / (kv::DecimalFixo::Escala / 100));
    const QString total = QStringLiteral("%1").arg(centavos, 14, 10, QLatin1Char('0'));
    const QString icms = NFe.total.ICMSTot.vICMS.ehZero() ? QStringLiteral("2") : QStringLiteral("1");
    const QString st = NFe.total.ICMSTot.vST.ehZero() ? QStringLiteral("2") : QStringLiteral("1");
    const QString dia = NFe.ide.dhEmi.toString(QStringLiteral("dd"));

    // Lengths 2 + 1 + 14 + 14 + 1 + 1 + 2 make 35, the length of the weight table below.
    const QString chave = uf + tipo + destinatario + total + icms + st + dia;
    int digito = 0;
    DigitoChaveContingencia(chave, digito);
    return chave + QString::number(digito);
}

bool TRURoNFe::DigitoChaveContingencia(const QString &Chave, int &Digito)
{
    static const QString pesos = QStringLiteral("43298765432987654329876543298765432");
    Digito = 0;
    int soma = 0;
    for (int i = 0; i < pesos.size(); ++i) {
        // A missing or non-digit character stops the sum; the digit then stays 0.
        const QChar c = i < Chave.size() ? Chave.at(i) : QChar();
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            soma = -1;
            break;
        }
        soma += (c.unicode() - '0') * (pesos.at(i).unicode() - '0');
    }
    if (soma >= 0) {
        const int resto = soma % 11;
        // Remainders 0 and 1 give digit 0; a sum of 105 leaves remainder 6 and digit 5.
        Digito = resto <= 1 ? 0 : 11 - resto;
    }
    return Chave.size() == pesos.size();
}

void TRURoNFe::AplicarFusoHorario()
{
    kv::aplicarFusoHorarioDFe(Configuracoes()->WebServices()->TimeZoneConf);
}

int TRURoNFe::NotasFiscais_Count() const
{
    return m_notasFiscais->Count();
}

const kv::DocumentoNFe &TRURoNFe::NotasFiscais_NFe(int Index) const
{
    return m_notasFiscais->GetItem(Index).Documento();
}

bool TRURoNFe::EmissaoPathNFe() const
{
    // GetConfiguracoes is not const, so this const override casts the const away to reach it.
    return const_cast<TRURoNFe *>(this)->GetConfiguracoes()->GetArquivos()->EmissaoPathNFe;
}

QString TRURoNFe::NomeServicoToNomeSchema(const QString &NomeServico)
{
    bool ok = false;
    const TLayOutNFe layout = ServicoToLayOut(ok, NomeServico);
    // Service name to layout to schema; the returned name has no "sch" prefix, and an unknown
    // service gives an empty text.
    return ok ? SchemaNFeToStr(LayOutToSchema(layout)) : QString();
}

QString TRURoNFe::GetNomeModeloDFe()
{
    return ModeloDFToNome(GetConfiguracoes()->GetGeral()->ModeloDF());
}

QString TRURoNFe::GetNameSpaceURI()
{
    return QString::fromLatin1(NFeNamespace);
}

void TRURoNFe::EnviarEmail(const QString &sPara, const QString &sAssunto, const QStringList *sMensagem,
                           const QStringList *sCC, const QStringList *Anexos, QIODevice *StreamNFe,
                           const QString &NomeArq, const QStringList *sReplyTo, const QStringList *sBCC)
{
    // Status 9 holds only while the base class sends; it returns to 0 on success and on failure,
    // and any exception is rethrown to the caller.
    AlterarStatus(9);
    try {
        kv::ComponenteNFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        AlterarStatus(0);
        throw;
    }
    AlterarStatus(0);
}
