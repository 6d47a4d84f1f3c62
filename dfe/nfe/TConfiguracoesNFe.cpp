/*
 * Extends the fiscal-document settings with NF-e parts. TConfiguracoesNFe overrides the factory
 * hooks so that the base creates TGeralConfNFe and TArquivosConfNFe, and GetGeral and GetArquivos
 * cast them back. Both parts save and load their extra keys in the owner's SessaoIni section,
 * "NFe", after the base class has handled its own keys. Loading goes through the setters, so
 * padding, trimming and the model code are applied to values read from the file too. Every read
 * uses the current value as its default, so a missing key leaves the setting unchanged.
 */
#include "dfe/nfe/TConfiguracoesNFe.h"

#include "platform/util/ArquivoIni.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TRURoDFe.h"

// ---------------------------------------------------------------- TGeralConfNFe

TGeralConfNFe::TGeralConfNFe(TConfiguracoes *AOwner)
    : TGeralConf(AOwner)
{
}

void TGeralConfNFe::SetModeloDF(TdfModeloDF valor)
{
    m_modeloDF = valor;
    // The numeric code comes from the model's text. For example, moNFCe gives "65", which becomes
    // 65. A non-numeric text would give 0.
    m_modeloDFCodigo = ModeloDFToStr(valor).toInt();
}

void TGeralConfNFe::SetIdCSC(const QString &valor)
{
    // The raw input is compared with the stored padded value, so "1" still goes on to be
    // reformatted when "000001" is stored.
    if (valor == m_idCSC)
        return;
    bool ok = false;
    const int numero = valor.trimmed().toInt(&ok);
    // For example, " 12 " becomes "000012", and "-3" or "abc" becomes "000000". Six is only a
    // minimum width: 1234567 stays as "1234567".
    m_idCSC = QStringLiteral("%1").arg(ok && numero >= 0 ? numero : 0, 6, 10, QLatin1Char('0'));
}

void TGeralConfNFe::SetCSC(const QString &valor)
{
    const QString limpo = valor.trimmed();
    if (limpo != m_csc)
        m_csc = limpo;
}

void TGeralConfNFe::GravarIni(kv::ArquivoIni &ini) const
{
    // When SessaoIni is empty, the base keys are still written, but none of the NF-e keys are.
    TGeralConf::GravarIni(ini);
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    ini.WriteString(secao, QStringLiteral("IdCSC"), m_idCSC);
    ini.WriteString(secao, QStringLiteral("CSC"), m_csc);
    ini.WriteInteger(secao, QStringLiteral("ModeloDF"), m_modeloDF);
    ini.WriteInteger(secao, QStringLiteral("VersaoDF"), m_versaoDF);
    ini.WriteBool(secao, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    ini.WriteInteger(secao, QStringLiteral("VersaoQRCode"), VersaoQRCode);
    ini.WriteBool(secao, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    // The key name differs from the member's name. LerIni reads the same "TagNT2018005" key, so
    // the two must change together.
    ini.WriteInteger(secao, QStringLiteral("TagNT2018005"), ForcarGerarTagRejeicao938);
    ini.WriteInteger(secao, QStringLiteral("ForcarGerarTagRejeicao906"), ForcarGerarTagRejeicao906);
}

void TGeralConfNFe::LerIni(const kv::ArquivoIni &ini)
{
    TGeralConf::LerIni(ini);
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    // The stored values serve as defaults, and the setters then pad IdCSC, trim CSC and keep
    // ModeloDFCodigo in step with ModeloDF.
    SetIdCSC(ini.ReadString(secao, QStringLiteral("IdCSC"), m_idCSC));
    SetCSC(ini.ReadString(secao, QStringLiteral("CSC"), m_csc));
    // The ordinal read is passed to enumeradoDoOrdinal with moNFCe as the upper enumerator and the
    // current model as the third argument. The same pattern bounds VersaoDF, VersaoQRCode and both
    // tag switches.
    SetModeloDF(kv::enumeradoDoOrdinal(ini.ReadInteger(secao, QStringLiteral("ModeloDF"), m_modeloDF), moNFCe, m_modeloDF));
    SetVersaoDF(kv::enumeradoDoOrdinal(ini.ReadInteger(secao, QStringLiteral("VersaoDF"), m_versaoDF), ve400, m_versaoDF));
    AtualizarXMLCancelado = ini.ReadBool(secao, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    VersaoQRCode =
        kv::enumeradoDoOrdinal(ini.ReadInteger(secao, QStringLiteral("VersaoQRCode"), VersaoQRCode), veqr300, VersaoQRCode);
    CamposFatObrigatorios = ini.ReadBool(secao, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    ForcarGerarTagRejeicao938 = kv::enumeradoDoOrdinal(
        ini.ReadInteger(secao, QStringLiteral("TagNT2018005"), ForcarGerarTagRejeicao938), fgtSempre,
        ForcarGerarTagRejeicao938);
    ForcarGerarTagRejeicao906 = kv::enumeradoDoOrdinal(
        ini.ReadInteger(secao, QStringLiteral("ForcarGerarTagRejeicao906"), ForcarGerarTagRejeicao906), fgtSempre,
        ForcarGerarTagRejeicao906);
}

// ---------------------------------------------------------------- TArquivosConfNFe

TArquivosConfNFe::TArquivosConfNFe(TConfiguracoes *AOwner)
    : TArquivosConf(AOwner)
{
}

QString TArquivosConfNFe::PastaNFe(const QDateTime &Data, const QString &CNPJ, const QString &IE, int Modelo)
{
    QString literal;
    // Code 65 gives "NFCe". Code 0 asks the owning component for its model name. Any other code,
    // or an empty name, gives "NFe": for example, 55 gives "NFe".
    if (Modelo == 65)
        literal = QStringLiteral("NFCe");
    else if (Modelo == 0 && DFe())
        literal = DFe()->GetNomeModeloDFe();
    if (literal.isEmpty())
        literal = QStringLiteral("NFe");
    // The same literal is passed both as the folder literal and as the model description.
    return MontarPasta(PathNFe, literal, CNPJ, IE, Data, literal);
}

QString TArquivosConfNFe::PastaInutilizacao(const QString &CNPJ, const QString &IE, const QString &ModeloDescr)
{
    // A null QDateTime is passed as the date, and the model description comes from the caller.
    return MontarPasta(PathInu, QStringLiteral("Inu"), CNPJ, IE, QDateTime(), ModeloDescr);
}

QString TArquivosConfNFe::PastaEvento(TdfTpEvento TipoEvento, const QString &CNPJ, const QString &IE,
                                      const QDateTime &Data)
{
    return MontarPastaEvento(PathEvento, TipoEvento, CNPJ, IE, Data);
}

void TArquivosConfNFe::GravarIni(kv::ArquivoIni &ini)
{
    TArquivosConf::GravarIni(ini);
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    // The keys written here must match the ones LerIni reads below.
    ini.WriteBool(secao, QStringLiteral("SalvarEvento"), SalvarEvento);
    ini.WriteBool(secao, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    ini.WriteBool(secao, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    ini.WriteBool(secao, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    ini.WriteString(secao, QStringLiteral("PathNFe"), PathNFe);
    ini.WriteString(secao, QStringLiteral("PathInu"), PathInu);
    ini.WriteString(secao, QStringLiteral("PathEvento"), PathEvento);
    ini.WriteString(secao, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfNFe::LerIni(const kv::ArquivoIni &ini)
{
    TArquivosConf::LerIni(ini);
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    SalvarEvento = ini.ReadBool(secao, QStringLiteral("SalvarEvento"), SalvarEvento);
    SalvarApenasNFeProcessadas =
        ini.ReadBool(secao, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    EmissaoPathNFe = ini.ReadBool(secao, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    NormatizarMunicipios = ini.ReadBool(secao, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    PathNFe = ini.ReadString(secao, QStringLiteral("PathNFe"), PathNFe);
    PathInu = ini.ReadString(secao, QStringLiteral("PathInu"), PathInu);
    PathEvento = ini.ReadString(secao, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios = ini.ReadString(secao, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

// ---------------------------------------------------------------- TConfiguracoesNFe

TConfiguracoesNFe::TConfiguracoesNFe(TRURoComponent *AOwner)
    : TConfiguracoes(AOwner)
{
    // This section name is the one every GravarIni and LerIni of the parts reads through
    // fpConfiguracoes.
    SessaoIni = QStringLiteral("NFe");
    WebServices()->ResourceName = QStringLiteral("RURoNFeServicos");
}

TGeralConfNFe *TConfiguracoesNFe::GetGeral()
{
    // The static_cast holds only because CriarGeralConf below creates a TGeralConfNFe. A subclass
    // that returned another type from that hook would make this cast invalid. The same applies to
    // GetArquivos.
    return static_cast<TGeralConfNFe *>(Geral());
}

TArquivosConfNFe *TConfiguracoesNFe::GetArquivos()
{
    return static_cast<TArquivosConfNFe *>(Arquivos());
}

TGeralConf *TConfiguracoesNFe::CriarGeralConf()
{
    return new TGeralConfNFe(this);
}

TArquivosConf *TConfiguracoesNFe::CriarArquivosConf()
{
    return new TArquivosConfNFe(this);
}
