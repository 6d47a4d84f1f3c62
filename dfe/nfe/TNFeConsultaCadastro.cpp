/*
 * Queries a taxpayer's registration with one state's authority and copies the parsed answer into
 * public fields. The target state (ufConsultada) drives the URL, the request body and the SOAP
 * state code. PrepararServico and EncerrarServico form a pair: the first saves ElementoCorpo and
 * may swap it, the second puts it back. TratarResposta rebuilds the TRetConsCad object on each
 * answer, and Clear resets both it and the copied fields.
 */
#include "dfe/nfe/TNFeConsultaCadastro.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TConsCad.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TRURoNFe.h"

namespace {

// Linear scan over the codes 11 to 53. A state text that matches none of them, such as a
// misspelled one, yields 0.
int codigoDaSigla(const QString &sigla)
{
    for (int codigo = 11; codigo <= 53; ++codigo)
        if (CodigoUFParaSigla(codigo) == sigla)
            return codigo;
    return 0;
}

} // namespace

TNFeConsultaCadastro::TNFeConsultaCadastro(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
    , m_retConsCad(std::make_unique<TRetConsCad>())
{
    // Qualified call, so this class's reset runs. It also replaces the answer object that was just
    // created.
    TNFeConsultaCadastro::Clear();
}

TNFeConsultaCadastro::~TNFeConsultaCadastro() = default;

void TNFeConsultaCadastro::Clear()
{
    LimparServico(8, LayNfeConsultaCadastro, QStringLiteral("ped-cad"), QStringLiteral("cad"));
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    cUF = 0;
    dhCons = QDateTime();
    m_retConsCad = std::make_unique<TRetConsCad>();
}

QString TNFeConsultaCadastro::ufConsultada() const
{
    // A blank UF falls back to the configured state as given. A filled one is trimmed and
    // uppercased, so " mt " becomes "MT".
    return UF.trimmed().isEmpty() ? ConfiguracoesNFe->WebServices()->UF() : UF.trimmed().toUpper();
}

bool TNFeConsultaCadastro::mtEm400() const
{
    return Layout400() && ufConsultada() == QLatin1StringView("MT");
}

void TNFeConsultaCadastro::PrepararServico()
{
    TNFeWebService::PrepararServico();
    // The flag is set even when nothing is swapped, so EncerrarServico always restores the value
    // saved here.
    m_elementoCorpoAnterior = ElementoCorpo;
    m_corpoTrocado = true;
    if (mtEm400())
        ElementoCorpo = QStringLiteral("consultaCadastro");
}

void TNFeConsultaCadastro::EncerrarServico()
{
    // Restores only after a PrepararServico and only once, so a second call does not overwrite
    // ElementoCorpo with a stale value.
    if (m_corpoTrocado) {
        ElementoCorpo = m_elementoCorpoAnterior;
        m_corpoTrocado = false;
    }
    TNFeWebService::EncerrarServico();
}

void TNFeConsultaCadastro::DefinirURL()
{
    Layout = LayNfeConsultaCadastro;
    DefinirURLPara(ModeloDFToNome(ConfiguracoesNFe->GetGeral()->ModeloDF()), ufConsultada(),
                   ConfiguracoesNFe->WebServices()->Ambiente);
}

void TNFeConsultaCadastro::DefinirServicoEAction()
{
    DefinirServicoPorLayout(QStringLiteral("CadConsultaCadastro4"), QStringLiteral("consultaCadastro"), QStringLiteral("CadConsultaCadastro2"));
}

void TNFeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad consulta;
    consulta.UF = ufConsultada();
    consulta.IE = IE;
    consulta.CNPJ = CNPJ;
    consulta.CPF = CPF;
    consulta.Versao = VersaoDados;
    DadosMsg = consulta.GerarXML();
    // Mato Grosso at 4.00 gets the request wrapped in one more nfeDadosMsg element.
    if (mtEm400())
        DadosMsg = QStringLiteral("<nfeDadosMsg>") + DadosMsg + QStringLiteral("</nfeDadosMsg>");
}

QString TNFeConsultaCadastro::MontarUFSoap()
{
    // An unmatched state produces "<cUF>0</cUF>".
    return QStringLiteral("<cUF>") + QString::number(codigoDaSigla(ufConsultada())) + QStringLiteral("</cUF>");
}

bool TNFeConsultaCadastro::TratarResposta()
{
    // Whichever of these result elements the authority uses is accepted.
    ExtrairResposta({QStringLiteral("consultaCadastroResult"), QStringLiteral("consultaCadastro2Result"),
                     QStringLiteral("nfeResultMsg"), QStringLiteral("consultaCadastro4Result")});
    ConferirResposta();

    m_retConsCad = std::make_unique<TRetConsCad>();
    m_retConsCad->XmlResposta = RespostaDados;
    m_retConsCad->LerXml();
    versao = m_retConsCad->versao;
    verAplic = m_retConsCad->verAplic;
    cStat = m_retConsCad->cStat;
    xMotivo = m_retConsCad->xMotivo;
    dhCons = m_retConsCad->dhCons;
    cUF = m_retConsCad->cUF;
    MensagemRetorno = xMotivo;
    // Fields and MensagemRetorno are filled for every status, but only cStat 111 or 112 counts as
    // success.
    return cStat == 111 || cStat == 112;
}

QString TNFeConsultaCadastro::MontarMensagemLog()
{
    return MensagemLogConsultaCadastro(versao, verAplic, cStat, xMotivo, cUF, dhCons);
}
