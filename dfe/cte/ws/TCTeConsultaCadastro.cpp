/*
 * Queries a state's taxpayer register about one CNPJ, CPF or state registration through the CT-e
 * services table. Clear resets the base service and the answer fields. DefinirURL settles the
 * state and reads the address, service and action from the table. DefinirServicoEAction fills in
 * or fixes the service names by layout version. DefinirDadosMsg builds the ConsCad message, and
 * TratarResposta reads retConsCad into a fresh TRetConsCad, copies its header fields to the public
 * members and succeeds only on cStat 111 or 112.
 */
#include "dfe/cte/ws/TCTeConsultaCadastro.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/Integrador.h"
#include "dfe/core/TConsCad.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TRURoCTe.h"
#include "platform/util/Numeros.h"

namespace cte {

namespace {

// The service version digit is added to this name: "4" for layouts from 3.00 on and "2" before
// them.
const QString wsdlCadastro = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro");

} // namespace

TCTeConsultaCadastro::TCTeConsultaCadastro(TRURoCTe *AOwner)
    : TCTeWebService(AOwner)
    , m_retConsCad(std::make_unique<TRetConsCad>())
{
    // Qualified, so the constructor's reset is this class's Clear; m_retConsCad, made just above,
    // is made again there.
    TCTeConsultaCadastro::Clear();
}

TCTeConsultaCadastro::~TCTeConsultaCadastro() = default;

void TCTeConsultaCadastro::Clear()
{
    // The request and answer files take the suffixes ped-cad and cad.
    LimparServico(8, LayCTeConsultaCadastro, QStringLiteral("ped-cad"), QStringLiteral("cad"));
    // The envelope of the taxpayer register: no header, the data in
    // nfeDadosMsg.
    ElementoCabecalho.clear();
    ElementoCorpo = QStringLiteral("nfeDadosMsg");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    // Clear also runs from the constructor, when there may be no configuration yet; cUF is then 0.
    cUF = ConfiguracoesCTe ? ConfiguracoesCTe->WebServices()->UFCodigo() : 0;
    dhCons = QDateTime();
    m_retConsCad = std::make_unique<TRetConsCad>();
}

// Reads the configuration without a null check, so it may run only once ConfiguracoesCTe is set.
bool TCTeConsultaCadastro::Layout300ou400() const
{
    return ConfiguracoesCTe->GetGeral()->VersaoDF() >= ve300;
}

void TCTeConsultaCadastro::DefinirURL()
{
    // UF is overwritten with the state used, so a lower-case or padded value such as " mt "
    // becomes "MT" and matches the check in DefinirDadosMsg.
    UF = UF.trimmed().isEmpty() ? ConfiguracoesCTe->WebServices()->UF() : UF.trimmed().toUpper();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = VersaoCTeToDbl(ConfiguracoesCTe->GetGeral()->VersaoDF());
    CTeComponente()->LerServicoDoIni(ModeloCTeToPrefixo(ConfiguracoesCTe->GetGeral()->ModeloDF()), UF,
                                     ConfiguracoesCTe->WebServices()->Ambiente, LayoutServicoCTeToStr(Layout), versao,
                                     URL, Servico, SoapAction);
    // The data version is sent with two decimal places and a point separator.
    VersaoDados = kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

void TCTeConsultaCadastro::DefinirServicoEAction()
{
    // For 3.00 and later layouts, names the table gave are kept and only empty ones are filled;
    // before 3.00 both are always replaced, and the action is the service itself.
    if (Layout300ou400()) {
        if (Servico.isEmpty())
            Servico = wsdlCadastro + QLatin1Char('4');
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/consultaCadastro");
    } else {
        Servico = wsdlCadastro + QLatin1Char('2');
        SoapAction = Servico;
    }
}

void TCTeConsultaCadastro::PrepararIntegrador()
{
    // The base gives the Integrador the data version, which is the layout
    // version of the table.
    TCTeWebService::PrepararIntegrador();
    // The base preparation runs first, even when the Integrador is not used.
    if (!UsaIntegrador())
        return;
    // The second argument is true only in the homologation environment.
    Componente->Integrador()->SetNomeMetodo(QStringLiteral("CadConsultaCadastro2Soap12"),
                                            ConfiguracoesCTe->WebServices()->Ambiente == taHomologacao);
}

void TCTeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad consulta;
    consulta.UF = UF;
    consulta.IE = IE;
    consulta.CNPJ = CNPJ;
    consulta.CPF = CPF;
    consulta.Versao = VersaoDados;
    DadosMsg = consulta.GerarXML();
    // Mato Grosso takes the query wrapped once more.
    if (Layout300ou400() && UF == QLatin1StringView("MT"))
        DadosMsg = QStringLiteral("<nfeDadosMsg>") + DadosMsg + QStringLiteral("</nfeDadosMsg>");
}

bool TCTeConsultaCadastro::TratarResposta()
{
    ExtrairResposta({QStringLiteral("consultaCadastro2Result"), QStringLiteral("nfeResultMsg"),
                     QStringLiteral("consultaCadastro4Result")});
    ConferirResposta();

    // A fresh object for each answer, so a failed read leaves nothing of an earlier answer in
    // RetConsCad().
    m_retConsCad = std::make_unique<TRetConsCad>();
    m_retConsCad->XmlResposta = RespostaDados;
    // An answer that does not read is no answer, never a register entry.
    if (!m_retConsCad->LerXml()) {
        MensagemRetorno = QStringLiteral("Resposta do serviço de consulta cadastro inválida: ") + RespostaDados.left(200);
        return false;
    }
    versao = m_retConsCad->versao;
    verAplic = m_retConsCad->verAplic;
    cStat = m_retConsCad->cStat;
    xMotivo = m_retConsCad->xMotivo;
    dhCons = m_retConsCad->dhCons;
    cUF = m_retConsCad->cUF;
    MensagemRetorno = xMotivo;
    // Any other status returns false, with xMotivo already set as the message.
    return cStat == 111 || cStat == 112;
}

QString TCTeConsultaCadastro::MontarMensagemLog()
{
    return MensagemLogConsultaCadastro(versao, verAplic, cStat, xMotivo, cUF, dhCons);
}

} // namespace cte
