/*
 * Voids a range of CT-e numbers for a CNPJ, model and series in the configured state's service,
 * for layouts before 4.00. The caller sets the range and a justification. DefinirURL and
 * DefinirDadosMsg both refuse the 4.00 layout, check the model, read the address and build and
 * sign inutCTe, keeping its ID. TratarResposta unescapes and reads retInutCTe, refuses a
 * successful answer about a different range, copies the result and, on cStat 102 or 682, builds
 * ProcInutCTe from the signed request and the answer, saving it when configured.
 */
#include "dfe/cte/ws/TCTeInutilizacao.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TConsStatServ.h"
#include "dfe/core/TGerador.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TRURoCTe.h"
#include "dfe/cte/messages/TinutCTe.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

namespace cte {

TCTeInutilizacao::TCTeInutilizacao(TRURoCTe *AOwner)
    : TCTeWebService(AOwner)
{
    // Qualified, so the constructor resets through this class's Clear.
    TCTeInutilizacao::Clear();
}

void TCTeInutilizacao::Clear()
{
    // The request and answer files take the suffixes ped-inu and inu.
    LimparServico(6, LayCTeInutilizacao, QStringLiteral("ped-inu"), QStringLiteral("inu"));
    limparResposta(ConfiguracoesCTe);
    dhRecbto = QDateTime();
    Protocolo.clear();
    XML_ProcInutCTe.clear();
    ID.clear();
    NomeArquivo.clear();
}

void TCTeInutilizacao::SetJustificativa(const QString &Valor)
{
    // Trimmed first, so a value of only spaces counts as empty, and 14 letters padded with spaces
    // still fail the 15-character minimum.
    const QString texto = Valor.trimmed();
    if (texto.isEmpty())
        ReportarErro(QStringLiteral("Informar uma Justificativa para Inutilização de numeração do Conhecimento Eletronico"));
    else if (texto.size() < 15)
        ReportarErro(QStringLiteral("A Justificativa para Inutilização de numeração do Conhecimento Eletronico deve "
                                    "ter no minimo 15 caracteres"));
    m_justificativa = texto;
}

void TCTeInutilizacao::RecusarVersao400() const
{
    // Called from both DefinirURL and DefinirDadosMsg, so a layout changed between the two is
    // still refused.
    if (Layout400())
        throw ERURoCTeException(
            QStringLiteral("A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado."));
}

void TCTeInutilizacao::DefinirURL()
{
    // Refused before the table is read, so that the message is this one
    // whatever addresses the table holds.
    RecusarVersao400();
    DefinirCabecalhoPorVersao();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    bool ok = false;
    const TModeloCTe modelo = StrToModeloCTe(ok, QString::number(Modelo));
    // Only models 57, 64 and 67 that also convert to a TModeloCTe are accepted.
    if (!ok || (Modelo != 57 && Modelo != 64 && Modelo != 67))
        throw ERURoCTeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    // The state itself, never a contingency authority.
    double versao = VersaoCTeToDbl(ConfiguracoesCTe->GetGeral()->VersaoDF());
    CTeComponente()->LerURLEVersaoDoIni(ModeloCTeToPrefixo(modelo), ConfiguracoesCTe->WebServices()->UF(),
                                        ConfiguracoesCTe->WebServices()->Ambiente, LayoutServicoCTeToStr(Layout),
                                        versao, URL);
    VersaoDados = kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

void TCTeInutilizacao::DefinirServicoEAction()
{
    Servico = ServicoWsdl(QStringLiteral("CteInutilizacao"));
    SoapAction = Servico + QStringLiteral("/cteInutilizacaoCT");
}

void TCTeInutilizacao::DefinirDadosMsg()
{
    // Checked again because the message may be built without DefinirURL having just run.
    RecusarVersao400();
    TinutCTe inut;
    inut.tpAmb = ConfiguracoesCTe->WebServices()->Ambiente;
    inut.cUF = ConfiguracoesCTe->WebServices()->UFCodigo();
    inut.ano = Ano;
    inut.CNPJ = CNPJ;
    inut.mod = Modelo;
    inut.serie = Serie;
    inut.nCTIni = NumeroInicial;
    inut.nCTFin = NumeroFinal;
    inut.xJust = m_justificativa;
    inut.versao = VersaoDados;
    CopiarOpcoes(inut.Gerador.Opcoes);
    inut.GerarXML();
    // The signed inutCTe is left in DadosMsg, and its declaration is then dropped so it can sit
    // inside the envelope.
    AssinarXML(inut.Gerador.ArquivoFormatoXML, QStringLiteral("inutCTe"), QStringLiteral("infInut"),
               QStringLiteral("Falha ao assinar Inutilização de numeração."));
    DadosMsg = kv::removerDeclaracaoXml(DadosMsg);
    // The generated ID names the files through PrefixoArquivo.
    ID = inut.ID;
}

QString TCTeInutilizacao::GerarPathInutilizacao()
{
    TArquivosConfCTe *arquivos = ConfiguracoesCTe->GetArquivos();
    // The CNPJ picks the folder only when SepararPorCNPJ is set; the date is the component clock's
    // current time.
    return arquivos->PastaInutilizacao(arquivos->SepararPorCNPJ ? CNPJ : QString(), QString(),
                                       Componente->Relogio().agora());
}

bool TCTeInutilizacao::TratarResposta()
{
    ExtrairResposta({QStringLiteral("cteInutilizacaoCTResult")});
    // The answer is unescaped before it is checked and read.
    DesescaparResposta();
    ConferirResposta();
    if (!RespostaLegivel(QStringLiteral("de inutilização")))
        return false;

    TRetInutCTe retorno;
    retorno.Leitor.Arquivo = RespostaDados;
    if (!retorno.LerXml()) {
        MensagemRetorno = QStringLiteral("Resposta do serviço de inutilização inválida: ") + RespostaDados.left(200);
        return false;
    }
    // A voiding names its range: one of other numbers voids none of these.
    if (retorno.cStat == 102 &&
        (retorno.mod != Modelo || retorno.serie != Serie || retorno.nCTIni != NumeroInicial ||
         retorno.nCTFin != NumeroFinal || kv::somenteDigitos(retorno.CNPJ) != kv::somenteDigitos(CNPJ))) {
        MensagemRetorno = QStringLiteral("A resposta da inutilização é da faixa %1 a %2 da série %3 (modelo %4, CNPJ %5), "
                                         "não da faixa pedida %6 a %7 da série %8.")
                              .arg(retorno.nCTIni)
                              .arg(retorno.nCTFin)
                              .arg(retorno.serie)
                              .arg(retorno.mod)
                              .arg(retorno.CNPJ.left(20), QString::number(NumeroInicial), QString::number(NumeroFinal),
                                   QString::number(Serie));
        return false;
    }
    copiarResposta(retorno);
    dhRecbto = retorno.dhRecbto;
    Protocolo = retorno.nProt;
    MensagemRetorno = xMotivo;

    // 682: the authority had the range already; its record is kept all the
    // same, though the call reports no new voiding.
    if (cStat == 102 || cStat == 682) {
        // Holds the signed request and the answer's data as received.
        XML_ProcInutCTe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe versao=\"") +
                          VersaoDados + QStringLiteral("\" xmlns=\"") + CTeComponente()->GetNameSpaceURI() +
                          QStringLiteral("\">") + DadosMsg + RespostaDados + QStringLiteral("</ProcInutCTe>");
        const QString pasta = GerarPathInutilizacao();
        const QString nome = PrefixoArquivo() + QStringLiteral("-procInutCTe.xml");
        // NomeArquivo is set even when Salvar is off and nothing is written.
        NomeArquivo = kv::comSeparadorFinal(pasta) + nome;
        if (ConfiguracoesCTe->GetArquivos()->Salvar)
            CTeComponente()->Gravar(nome, XML_ProcInutCTe, pasta);
    }
    // A 682 keeps its record and file but returns false.
    return cStat == 102;
}

QString TCTeInutilizacao::MontarMensagemLog()
{
    return MensagemLogInutilizacao(versao, tpAmb, verAplic, cStat, xMotivo, cUF, dhRecbto);
}

QString TCTeInutilizacao::PrefixoArquivo()
{
    // Only the digits of the ID are used, so an empty ID gives an empty prefix.
    return kv::somenteDigitos(ID).trimmed();
}

} // namespace cte
