/*
 * Builds and signs the request that voids an invoice number range, sends it to the emitting state,
 * and reads the answer into the shared response fields. Clear sets the service's status, layout
 * and file suffixes. DefinirDadosMsg records the generated Id in ID, which names the saved files.
 * TratarResposta treats 102 as success. For 102 and 563 it wraps the request and answer into a
 * ProcInutNFe record and works out its path.
 */
#include "dfe/nfe/TNFeInutilizacao.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TConsStatServ.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/messages/TinutNFe.h"
#include "platform/util/Texto.h"

TNFeInutilizacao::TNFeInutilizacao(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
{
    TNFeInutilizacao::Clear();
}

void TNFeInutilizacao::Clear()
{
    // Status 6 and the "ped-inu"/"inu" suffixes name the request and answer files.
    LimparServico(6, LayNfeInutilizacao, QStringLiteral("ped-inu"), QStringLiteral("inu"));
    limparResposta(ConfiguracoesNFe);
    ID.clear();
    dhRecbto = QDateTime();
    Protocolo.clear();
    XML_ProcInutNFe.clear();
    NomeArquivo.clear();
}

TdfModeloDF TNFeInutilizacao::modelo() const
{
    bool ok = false;
    // The model is converted through its decimal text, so 65 goes in as "65"; a number the
    // conversion rejects throws before any URL or folder is chosen.
    const TdfModeloDF m = StrToModeloDF(ok, QString::number(Modelo));
    if (!ok)
        throw ERURoNFeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    return m;
}

void TNFeInutilizacao::DefinirURL()
{
    // The voiding goes to the state itself, also in contingency.
    Layout = LayNfeInutilizacao;
    DefinirURLPara(ModeloDFToNome(modelo()), ConfiguracoesNFe->WebServices()->UF(),
                   ConfiguracoesNFe->WebServices()->Ambiente);
}

void TNFeInutilizacao::DefinirServicoEAction()
{
    DefinirServicoPorLayout(QStringLiteral("NFeInutilizacao4"), QStringLiteral("nfeInutilizacaoNF"), QStringLiteral("NfeInutilizacao2"));
}

void TNFeInutilizacao::DefinirDadosMsg()
{
    TinutNFe inut;
    inut.tpAmb = ConfiguracoesNFe->WebServices()->Ambiente;
    inut.cUF = ConfiguracoesNFe->WebServices()->UFCodigo();
    inut.ano = Ano;
    inut.CNPJ = CNPJ;
    inut.modelo = Modelo;
    inut.serie = Serie;
    inut.nNFIni = NumeroInicial;
    inut.nNFFin = NumeroFinal;
    inut.xJust = Justificativa;
    inut.versao = VersaoDados;
    QString xml;
    // The XML is generated first; then the infInut element inside inutNFe is signed, and a failure
    // reports the given text.
    inut.GerarXml(xml);
    AssinarXML(xml, QStringLiteral("inutNFe"), QStringLiteral("infInut"),
               QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
    // Taken from the message after generation, so ID is only known once DefinirDadosMsg has run.
    ID = inut.Id;
}

QString TNFeInutilizacao::PrefixoArquivo()
{
    // Only the digits of ID name the request and answer files.
    return kv::somenteDigitos(ID);
}

bool TNFeInutilizacao::TratarResposta()
{
    ExtrairResposta({QStringLiteral("nfeInutilizacaoNF2Result"), QStringLiteral("nfeInutilizacaoNFResult"),
                     QStringLiteral("nfeResultMsg")});
    ConferirResposta();

    TRetInutNFe retorno;
    retorno.TextoXml = RespostaDados;
    retorno.LerXml();
    copiarResposta(retorno);
    dhRecbto = retorno.dhRecbto;
    Protocolo = retorno.nProt;
    MensagemRetorno = xMotivo;

    // 563: the same range was voided before; its record is kept all the
    // same, though the call reports no new voiding.
    if (cStat == 102 || cStat == 563) {
        // The stored request loses its XML declaration so the record holds a single declaration at
        // its start.
        XML_ProcInutNFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"") +
                          VersaoDados + QStringLiteral("\" xmlns=\"") + NFeComponente()->GetNameSpaceURI() +
                          QStringLiteral("\">") + kv::removerDeclaracaoXml(DadosMsg) + RespostaDados +
                          QStringLiteral("</ProcInutNFe>");
        TArquivosConfNFe *arquivos = ConfiguracoesNFe->GetArquivos();
        // The folder is split by CNPJ only when SepararPorCNPJ is set; otherwise an empty CNPJ
        // goes in.
        const QString pasta = arquivos->PastaInutilizacao(arquivos->SepararPorCNPJ ? CNPJ : QString(), QString(),
                                                          ModeloDFToNome(modelo()));
        const QString nome = kv::somenteDigitos(ID) + QStringLiteral("-procInutNFe.xml");
        // Set even when Salvar is off, so callers always learn the path.
        NomeArquivo = kv::comSeparadorFinal(pasta) + nome;
        if (arquivos->Salvar)
            NFeComponente()->Gravar(nome, XML_ProcInutNFe, pasta);
    }
    // A 563 answer still builds the record above but reports false.
    return cStat == 102;
}

QString TNFeInutilizacao::MontarMensagemLog()
{
    return MensagemLogInutilizacao(versao, tpAmb, verAplic, cStat, xMotivo, cUF, dhRecbto);
}
