/*
 * Adds the CT-e parts to the fiscal-document settings: a general part holding the model and layout
 * version, a file part holding save switches and folders, and the configuration that creates both
 * through overridden factories. Each part's GravarIni and LerIni first run the base class, then
 * write or read their own keys in the section named by the owning configuration's SessaoIni, which
 * the TConfiguracoesCTe constructor sets to "CTe". An empty section name skips the CT-e keys. On
 * reading, a missing key falls back to the value the member already holds.
 */
#include "dfe/cte/TConfiguracoesCTe.h"

#include "platform/util/ArquivoIni.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TRURoDFe.h"

namespace cte {

// ---------------------------------------------------------------- TGeralConfCTe

TGeralConfCTe::TGeralConfCTe(TConfiguracoes *AOwner)
    : TGeralConf(AOwner)
{
}

void TGeralConfCTe::SetModeloDF(TModeloCTe valor)
{
    // The enum and its numeric code are stored together so ModeloDFCodigo never drifts from
    // ModeloDF; the Conhecimento constructor copies the code into ide.mod.
    m_modeloDF = valor;
    // The code is the model's text parsed as an integer, for example "67" gives 67; QString::toInt
    // yields 0 for text that is not a number.
    m_modeloDFCodigo = ModeloCTeToStr(valor).toInt();
}

void TGeralConfCTe::GravarIni(kv::ArquivoIni &ini) const
{
    TGeralConf::GravarIni(ini);
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    // Both enums are written as their integer ordinals, which is the form LerIni reads back.
    ini.WriteInteger(secao, QStringLiteral("ModeloDF"), m_modeloDF);
    ini.WriteInteger(secao, QStringLiteral("VersaoDF"), m_versaoDF);
}

void TGeralConfCTe::LerIni(const kv::ArquivoIni &ini)
{
    TGeralConf::LerIni(ini);
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    // The model goes through SetModeloDF rather than a plain assignment, so the numeric code
    // follows the model that was read.
    SetModeloDF(kv::enumeradoDoOrdinal(ini.ReadInteger(secao, QStringLiteral("ModeloDF"), m_modeloDF), moCTeSimp, m_modeloDF));
    SetVersaoDF(kv::enumeradoDoOrdinal(ini.ReadInteger(secao, QStringLiteral("VersaoDF"), m_versaoDF), ve400, m_versaoDF));
}

// ---------------------------------------------------------------- TArquivosConfCTe

TArquivosConfCTe::TArquivosConfCTe(TConfiguracoes *AOwner)
    : TArquivosConf(AOwner)
{
}

QString TArquivosConfCTe::PastaCTe(const QDateTime &Data, const QString &CNPJ, const QString &IE, int Modelo)
{
    QString literal;
    switch (Modelo) {
    // 64 and 67 get their own folder literals, and every other non-zero model falls to "CTe"; for
    // example, 57 gives "CTe".
    case 64:
        literal = QStringLiteral("GTVe");
        break;
    case 67:
        literal = QStringLiteral("CTeOS");
        break;
    case 0:
        // Model 0 is how Conhecimento asks for a folder. It uses the attached fiscal component's
        // model name, or "CTe" when DFe() returns null.
        literal = DFe() ? DFe()->GetNomeModeloDFe() : QStringLiteral("CTe");
        break;
    default:
        literal = QStringLiteral("CTe");
        break;
    }
    return MontarPasta(PathCTe, literal, CNPJ, IE, Data, literal);
}

QString TArquivosConfCTe::PastaInutilizacao(const QString &CNPJ, const QString &IE, const QDateTime &Data)
{
    // Number voidings always go under the "Inu" literal in PathInu, whatever the model.
    return MontarPasta(PathInu, QStringLiteral("Inu"), CNPJ, IE, Data);
}

QString TArquivosConfCTe::PastaEvento(TdfTpEvento TipoEvento, const QString &CNPJ, const QString &IE,
                                      const QDateTime &Data)
{
    return MontarPastaEvento(PathEvento, TipoEvento, CNPJ, IE, Data);
}

void TArquivosConfCTe::GravarIni(kv::ArquivoIni &ini)
{
    TArquivosConf::GravarIni(ini);
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    // Only the CT-e switches and paths are written here; the base keys were written by
    // TArquivosConf::GravarIni just above.
    ini.WriteBool(secao, QStringLiteral("SalvarEvento"), SalvarEvento);
    ini.WriteBool(secao, QStringLiteral("SalvarApenasCTeProcessados"), SalvarApenasCTeProcessados);
    ini.WriteBool(secao, QStringLiteral("EmissaoPathCTe"), EmissaoPathCTe);
    ini.WriteBool(secao, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    ini.WriteString(secao, QStringLiteral("PathCTe"), PathCTe);
    ini.WriteString(secao, QStringLiteral("PathInu"), PathInu);
    ini.WriteString(secao, QStringLiteral("PathEvento"), PathEvento);
    ini.WriteString(secao, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfCTe::LerIni(const kv::ArquivoIni &ini)
{
    TArquivosConf::LerIni(ini);
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    SalvarEvento = ini.ReadBool(secao, QStringLiteral("SalvarEvento"), SalvarEvento);
    SalvarApenasCTeProcessados =
        ini.ReadBool(secao, QStringLiteral("SalvarApenasCTeProcessados"), SalvarApenasCTeProcessados);
    EmissaoPathCTe = ini.ReadBool(secao, QStringLiteral("EmissaoPathCTe"), EmissaoPathCTe);
    NormatizarMunicipios = ini.ReadBool(secao, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    // Each path keeps its current value when the key is absent, so an ini file without these keys
    // leaves the folders unchanged.
    PathCTe = ini.ReadString(secao, QStringLiteral("PathCTe"), PathCTe);
    PathInu = ini.ReadString(secao, QStringLiteral("PathInu"), PathInu);
    PathEvento = ini.ReadString(secao, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios = ini.ReadString(secao, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

// ---------------------------------------------------------------- TConfiguracoesCTe

TConfiguracoesCTe::TConfiguracoesCTe(TRURoComponent *AOwner)
    : TConfiguracoes(AOwner)
{
    // This section name is the one all the GravarIni and LerIni overrides above read from
    // fpConfiguracoes.
    SessaoIni = QStringLiteral("CTe");
    WebServices()->ResourceName = QStringLiteral("RURoCTeServicos");
}

TGeralConfCTe *TConfiguracoesCTe::GetGeral()
{
    // The static_cast holds because CriarGeralConf below creates a TGeralConfCTe; GetArquivos
    // rests on CriarArquivosConf in the same way.
    return static_cast<TGeralConfCTe *>(Geral());
}

TArquivosConfCTe *TConfiguracoesCTe::GetArquivos()
{
    return static_cast<TArquivosConfCTe *>(Arquivos());
}

TGeralConf *TConfiguracoesCTe::CriarGeralConf()
{
    return new TGeralConfCTe(this);
}

TArquivosConf *TConfiguracoesCTe::CriarArquivosConf()
{
    return new TArquivosConfCTe(this);
}

} // namespace cte
