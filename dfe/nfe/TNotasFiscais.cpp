/*
 * Holds a list of NF-e notes and turns them into XML, signs, validates, saves, loads and prints
 * them. Each note owns its model (TNFe) together with an XML writer, reader and print document
 * bound to that model. A note reaches the component, its configuration, SSL and DANFE report only
 * through the collection that created it. GerarXML fills XMLOriginal through SetXML, Assinar
 * generates and then signs, and Validar checks whichever of the signed or original text exists, so
 * validation needs an earlier generate, sign or load. LoadFromFile decodes a file and hands it to
 * LoadFromString, which cuts the text into documents and adds one note per document.
 */
#include "dfe/nfe/TNotasFiscais.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/NomeClasse.h"
#include "dfe/core/TRURoDFeDANFeReport.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/TRURoXmlReader.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/nfe/DocumentoNFeModelo.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlReader.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "dfe/nfe/TRURoNFe.h"
#include "platform/db/Exceptions.h"
#include "platform/util/TRURoComponent.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Prepended by SetXML when the text does not declare UTF-8, and by LoadFromFile when the text does
// not start with a declaration.
const QString ntDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A file of invoices far beyond any real batch is refused before it is read.
constexpr qint64 ntTamanhoMaximoArquivo = 64 * 1024 * 1024;

} // namespace

// ---------------------------------------------------------------- NotaFiscal

NotaFiscal::NotaFiscal(TNotasFiscais &Colecao)
    : m_colecao(Colecao)
    , m_nfe(std::make_unique<TNFe>())
{
    // The writer, reader and print document all work on this note's own model, so XML read in
    // fills the same TNFe that the writer later writes and the DANFE prints; m_nfe already exists
    // here because it is built in the initializer list.
    m_writer = std::make_unique<TNFeXmlWriter>(m_nfe.get());
    m_reader = std::make_unique<TNFeXmlReader>(m_nfe.get());
    m_documento = std::make_unique<kv::DocumentoNFeModelo>(*m_nfe);

    // A new note starts as an outgoing note paid at once, with a placeholder street number; model,
    // version, environment and emission form are copied from the configuration now, so later
    // configuration changes do not reach this note's ide.
    TConfiguracoesNFe &conf = configuracoes();
    TIde &ide = m_nfe->ide;
    ide.tpNF = tnfSaida;
    ide.indPag = ipVista;
    ide.verProc = QStringLiteral("Kelvora");
    m_nfe->emit_.enderEmit.nro = QStringLiteral("SEM NUMERO");
    ide.mod = conf.GetGeral()->ModeloDFCodigo();
    m_nfe->infNFe.versao = VersaoDFToDbl(conf.GetGeral()->VersaoDF());
    ide.tpAmb = conf.WebServices()->Ambiente;
    ide.tpEmis = conf.Geral()->FormaEmissao;
    // Without a DANFE report attached, tpImp keeps the model's default.
    if (TRURoDFeDANFeReport *danfe = componente().DANFE())
        ide.tpImp = danfe->TipoDANFE();
}

NotaFiscal::~NotaFiscal() = default;

TRURoNFe &NotaFiscal::componente() const
{
    return m_colecao.Componente();
}

TConfiguracoesNFe &NotaFiscal::configuracoes() const
{
    return *componente().GetConfiguracoes();
}

QString NotaFiscal::ChaveNumerica() const
{
    return ExtrairChaveAcesso(m_nfe->infNFe.Id);
}

int NotaFiscal::CStatProtocolo() const
{
    return m_nfe->procNFe.cStat;
}

QString NotaFiscal::MotivoProtocolo() const
{
    return m_nfe->procNFe.xMotivo;
}

bool NotaFiscal::Autorizada() const
{
    return TRURoNFe::EhCStatAutorizacao(CStatProtocolo());
}

bool NotaFiscal::Processada() const
{
    return TRURoNFe::EhCStatProcessamento(CStatProtocolo());
}

int NotaFiscal::Index() const
{
    return m_colecao.IndexOf(this);
}

// The Id is kept so that, after writing, a changed key can be detected and a file name already
// chosen can be renamed.
QString NotaFiscal::GerarXML()
{
    const QString idAnterior = m_nfe->infNFe.Id;
    TConfiguracoesNFe &conf = configuracoes();
    TGeralConfNFe *geral = conf.GetGeral();
    TArquivosConfNFe *arquivos = conf.GetArquivos();

    // Writer options are refreshed from the configuration on every call, so a configuration change
    // applies to the next generation.
    TNFeXmlWriterOptions *opcoes = m_writer->Opcoes();
    opcoes->FormatoAlerta = geral->FormatoAlerta();
    opcoes->RetirarAcentos = geral->RetirarAcentos;
    opcoes->RetirarEspacos = geral->RetirarEspacos;
    opcoes->IdentarXML = geral->IdentarXML;
    opcoes->NormatizarMunicipios = arquivos->NormatizarMunicipios;
    opcoes->PathArquivoMunicipios = arquivos->PathArquivoMunicipios;
    opcoes->CamposFatObrigatorios = geral->CamposFatObrigatorios;
    opcoes->ForcarGerarTagRejeicao938 = geral->ForcarGerarTagRejeicao938;
    opcoes->ForcarGerarTagRejeicao906 = geral->ForcarGerarTagRejeicao906;
    opcoes->QuebraLinha = conf.WebServices()->QuebradeLinha;
    // An unsigned note has no signature template: its text is signed as
    // generated, and a signed one is written again with its values.
    opcoes->ModoAssinatura = maSomenteAssinada;
    componente().AplicarFusoHorario();
    m_writer->IdCSRT = conf.RespTec()->IdCSRT;
    m_writer->CSRT = conf.RespTec()->CSRT;

    m_writer->GerarXml();
    // SetXML normalizes the declaration and keeps XMLAssinado in step with whether the new text
    // carries a signature.
    SetXML(m_writer->Document()->GetXml());

    // A name already chosen is rebuilt for the new key inside the same folder: for
    // "/notas/old-nfe.xml" the last slash is at 6, the folder is "/notas/" and the name becomes
    // the key plus "-nfe.xml" there; a name with no slash gets the configured folder instead.
    if (!NomeArq.isEmpty() && idAnterior != m_nfe->infNFe.Id) {
        const qsizetype barra = NomeArq.lastIndexOf(QLatin1Char('/'));
        NomeArq = CalcularNomeArquivoCompleto(QString(), barra >= 0 ? NomeArq.left(barra + 1) : QString());
    }
    // Only the alerts of this generation are kept; Validar appends them to its error text.
    Alertas = m_writer->ListaDeAlertas.join(QLatin1Char('\n'));
    return XMLOriginal;
}

void NotaFiscal::Assinar()
{
    TRURoNFe &nfe = componente();
    TDFeSSL *ssl = nfe.SSL();
    // When a before-signing handler is set, the certificate's CNPJ is not compared with the
    // issuer's.
    if (!ssl->AntesDeAssinar)
        ssl->ConferirCNPJCertificado(m_nfe->emit_.CNPJCPF);

    // Signing always regenerates first, so edits made to the model since the last GerarXML are
    // included; XMLOriginal then holds the signed text too.
    const QString gerado = GerarXML();
    XMLAssinado = ssl->Assinar(gerado, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    XMLOriginal = XMLAssinado;
    // Reading the signature back fills the model's Signature, so the regeneration below writes it
    // from the model.
    LerAssinaturaDoTexto(XMLAssinado, m_nfe->Signature);

    // Model 65, and model 55 printed as simplified type 2, get the QR code group; infNFeSupl is a
    // separate member from the signed infNFe, so the note is written again with it and is not
    // signed again.
    if (m_nfe->ide.mod == 65 || (m_nfe->ide.mod == 55 && m_nfe->ide.tpImp == tiSimplificadoTipo2)) {
        m_nfe->infNFeSupl.qrCode = nfe.MontarURLQRCode(*m_nfe);
        if (m_nfe->infNFe.versao >= 4.0)
            m_nfe->infNFeSupl.urlChave =
                nfe.MontarURLConsultaNFCe(m_nfe->ide.cUF, m_nfe->ide.tpAmb, m_nfe->infNFe.versao);
        GerarXML();
    }

    TArquivosConfNFe *arquivos = configuracoes().GetArquivos();
    // Files are written here only when saving is on and not restricted to processed notes; a name
    // from an earlier load or save is reused.
    if (arquivos->Salvar && !arquivos->SalvarApenasNFeProcessadas) {
        if (NomeArq.isEmpty())
            nfe.Gravar(CalcularNomeArquivoCompleto(), XMLAssinado);
        else
            nfe.Gravar(NomeArq, XMLAssinado);
    }
}

QString NotaFiscal::ObterXMLAssinado()
{
    // A note loaded from signed XML already has XMLAssinado through SetXML and is returned without
    // signing again.
    if (XMLAssinado.isEmpty())
        Assinar();
    return XMLAssinado;
}

void NotaFiscal::Validar()
{
    TRURoNFe &nfe = componente();
    // The signed text is preferred; when nothing was generated or loaded, the empty text leads to
    // the not-found message.
    const QString xml = XMLAssinado.isEmpty() ? XMLOriginal : XMLAssinado;

    bool ok = false;
    const TdfVersaoDF versao = DblToVersaoDF(ok, m_nfe->infNFe.versao);
    const TdfModeloDF modelo = m_nfe->ide.mod == 65 ? moNFCe : moNFe;
    // The layout picks which schema file checks the note: authorization or reception, depending on
    // version, model and state.
    const TLayOutNFe layout =
        TRURoNFe::UsaServicoAutorizacao(versao, modelo, m_nfe->ide.cUF) ? LayNfeAutorizacao : LayNfeRecepcao;

    QString mensagem;
    bool valido = false;
    // Only the NFe element is validated, so a loaded nfeProc that also carries its protocol is
    // checked against the note's schema.
    const QString elemento = ExtrairElementoDFe(xml, QStringLiteral("NFe"), QString::fromLatin1(NFeNamespace));
    if (elemento.isEmpty())
        mensagem = QStringLiteral("NFe não encontrada no XML");
    else
        valido = nfe.SSL()->Validar(elemento, nfe.ArquivoSchemaServico(layout, m_nfe->infNFe.versao), mensagem);
    if (valido)
        return;

    // Both messages stay on the note; the configuration only chooses which one the exception
    // carries.
    ErroValidacao = QStringLiteral("Falha na validação dos dados da nota: ") + QString::number(m_nfe->ide.nNF) +
                    QStringLiteral("\r\n") + Alertas;
    ErroValidacaoCompleto = ErroValidacao + QStringLiteral("\r\n") + mensagem;
    throw ERURoNFeException(configuracoes().Geral()->ExibirErroSchema ? ErroValidacaoCompleto : ErroValidacao);
}

bool NotaFiscal::LerXML(const QString &XML)
{
    SetXML(XML);
    m_reader->Arquivo = XMLOriginal;
    // LerXml fills this note's model from the normalized text; true is returned whenever it does
    // not throw.
    m_reader->LerXml();
    return true;
}

void NotaFiscal::SetXML(const QString &XML)
{
    // A declaration other than UTF-8 is stripped and replaced; XMLAssinado is cleared for unsigned
    // text, so no old signature stays beside new content.
    XMLOriginal = kv::declaraUTF8(XML) ? XML : ntDeclaracao + kv::removerDeclaracaoXml(XML);
    if (ContemAssinatura(XMLOriginal))
        XMLAssinado = XMLOriginal;
    else
        XMLAssinado.clear();
}

bool NotaFiscal::GravarXML(const QString &NomeArquivo, const QString &PathArquivo)
{
    // A note with no XML yet is generated first; NomeArq then records where it was written, which
    // GerarXML uses to rename the file on a key change.
    if (XMLOriginal.isEmpty())
        GerarXML();
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return componente().Gravar(NomeArq, XMLOriginal);
}

QString NotaFiscal::CalcularNomeArquivo() const
{
    // The key comes from infNFe.Id, so a note that was never generated or loaded has none and
    // cannot be named.
    const QString chave = ChaveNumerica();
    if (chave.isEmpty())
        throw ERURoNFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return chave + QStringLiteral("-nfe.xml");
}

QString NotaFiscal::CalcularPathArquivo()
{
    TArquivosConfNFe *arquivos = configuracoes().GetArquivos();
    // With EmissaoPathNFe the folder follows the emission date; otherwise today's date picks it.
    const QDateTime data = arquivos->EmissaoPathNFe ? m_nfe->ide.dhEmi : QDateTime::currentDateTime();
    return kv::comSeparadorFinal(
        arquivos->PastaNFe(data, m_nfe->emit_.CNPJCPF, m_nfe->emit_.IE, m_nfe->ide.mod));
}

QString NotaFiscal::CalcularNomeArquivoCompleto(const QString &NomeArquivo, const QString &PathArquivo)
{
    const QString nome = NomeArquivo.isEmpty() ? CalcularNomeArquivo() : NomeArquivo;
    // Any name containing '/' is taken as a full path and the folder is ignored; otherwise the
    // given or computed folder, ended with a separator, is prefixed.
    if (nome.contains(QLatin1Char('/')))
        return nome;
    const QString pasta = PathArquivo.isEmpty() ? CalcularPathArquivo() : kv::comSeparadorFinal(PathArquivo);
    return pasta + nome;
}

void NotaFiscal::verificarDANFE() const
{
    if (!componente().DANFE())
        throw ERURoNFeException(QStringLiteral("Componente DA") + componente().GetNomeModeloDFe() +
                                QStringLiteral(" não associado."));
}

void NotaFiscal::Imprimir()
{
    verificarDANFE();
    componente().DANFE()->ImprimirDANFE(m_nfe.get());
}

void NotaFiscal::ImprimirPDF()
{
    verificarDANFE();
    TRURoDFeDANFeReport *danfe = componente().DANFE();
    const QString classe = kv::nomeClasse(typeid(*danfe));
    // The report gets Index()+1 for the two classes named here and Index() for any other; for the
    // third note that is 3 or 2.
    const bool contaDeUm = classe == QLatin1StringView("TRURoNFeDANFEFR") ||
                           classe == QLatin1StringView("TRURoNFeDANFCEFR");
    danfe->IndiceImpressao = Index() + (contaDeUm ? 1 : 0);
    danfe->ImprimirDANFEPDF(m_nfe.get());
}

// ---------------------------------------------------------------- TNotasFiscais

TNotasFiscais::TNotasFiscais(TRURoComponent *AOwner)
    : m_componente(dynamic_cast<TRURoNFe *>(AOwner))
{
    // A wrong owner fails at construction, so Componente() can dereference the pointer without
    // checks.
    if (!m_componente)
        throw ERURoNFeException(QStringLiteral("AOwner deve ser do tipo TRURoNFe"));
}

TNotasFiscais::~TNotasFiscais() = default;

NotaFiscal &TNotasFiscais::Add()
{
    // Notes are held by pointer, so references from Add and GetItem stay valid as the vector
    // grows, until Clear or the collection's destruction.
    m_itens.push_back(std::make_unique<NotaFiscal>(*this));
    return *m_itens.back();
}

NotaFiscal &TNotasFiscais::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return *m_itens[static_cast<std::size_t>(Index)];
}

void TNotasFiscais::Clear()
{
    m_itens.clear();
}

int TNotasFiscais::IndexOf(const NotaFiscal *Nota) const
{
    // Compares addresses, so only a note held by this collection is found.
    for (std::size_t i = 0; i < m_itens.size(); ++i)
        if (m_itens[i].get() == Nota)
            return static_cast<int>(i);
    return -1;
}

void TNotasFiscais::GerarNFe()
{
    // An exception from one note ends the loop, so later notes are not processed; the same holds
    // for Assinar and Validar.
    for (auto &nota : m_itens)
        nota->GerarXML();
}

void TNotasFiscais::Assinar()
{
    for (auto &nota : m_itens)
        nota->Assinar();
}

void TNotasFiscais::Validar()
{
    for (auto &nota : m_itens)
        nota->Validar();
}

void TNotasFiscais::VerificarDANFE() const
{
    if (!m_componente->DANFE())
        throw ERURoNFeException(QStringLiteral("Componente DANFE não associado."));
}

void TNotasFiscais::Imprimir()
{
    VerificarDANFE();
    // Unlike NotaFiscal::Imprimir, no note is passed to the report.
    m_componente->DANFE()->ImprimirDANFE(nullptr);
}

void TNotasFiscais::ImprimirPDF()
{
    VerificarDANFE();
    m_componente->DANFE()->ImprimirDANFEPDF(static_cast<TNFe *>(nullptr));
}

bool TNotasFiscais::LoadFromString(const QString &AXMLString, bool AGerarNFe)
{
    static const QString fimNFe = QStringLiteral("</NFe>");
    // The text is cut into documents before any parser sees it, so a
    // document type declaration ahead of them would be dropped unseen; a
    // received file with one is refused as the XML layer refuses it.
    if (AXMLString.contains(QLatin1StringView("<!DOCTYPE"), Qt::CaseInsensitive))
        throw ERURoNFeException(
            QStringLiteral("Documento XML com declaração de tipo (DOCTYPE) não é aceito: documentos fiscais e "
                           "respostas de serviço não a usam."));
    QString resto = kv::removerDeclaracaoXml(AXMLString);
    // Each pass cuts the first complete document off the front of resto; the loop runs while any
    // </NFe> remains.
    while (resto.contains(fimNFe)) {
        QString abre = QStringLiteral("<nfeProc");
        QString fecha = QStringLiteral("</nfeProc>");
        // The wrapper is picked by the first closing tag found, trying nfeProc, then procNFe, then
        // a bare NFe; its opening tag is then searched from the start.
        qsizetype fim = resto.indexOf(fecha);
        if (fim < 0) {
            abre = QStringLiteral("<procNFe");
            fecha = QStringLiteral("</procNFe>");
            fim = resto.indexOf(fecha);
        }
        if (fim < 0) {
            abre = QStringLiteral("<NFe");
            fecha = fimNFe;
            fim = resto.indexOf(fecha);
        }
        const qsizetype inicio = resto.indexOf(abre);
        // A closing tag without its opening one ends the text: nothing
        // sensible follows, and cutting on would never finish.
        if (inicio < 0 || inicio > fim)
            break;
        // For "<NFe a>x</NFe>" inicio is 0 and fim is 8, so the length 8 + 6 - 0 = 14 takes the
        // whole element; the rest is trimmed before the next pass.
        const QString documento = resto.mid(inicio, fim + fecha.size() - inicio);
        resto = resto.mid(fim + fecha.size()).trimmed();

        // The note is added before it is read, so a reader exception leaves that note in the
        // collection.
        NotaFiscal &nota = Add();
        nota.LerXML(documento);
        if (AGerarNFe)
            nota.GerarXML();
    }
    // Also true when the collection already held notes and this text added none.
    return Count() > 0;
}

bool TNotasFiscais::LoadFromFile(const QString &CaminhoArquivo, bool AGerarNFe)
{
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ERURoNFeException(QStringLiteral("Não foi possível abrir o arquivo: ") + CaminhoArquivo);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (arquivo.size() > ntTamanhoMaximoArquivo)
        throw ERURoNFeException(QStringLiteral("Arquivo grande demais para um XML de NF-e: ") + CaminhoArquivo);
    const QByteArray bytes = arquivo.readAll();

    // Files of old programs may be Latin-1 whatever they declare.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    // A single invalid UTF-8 sequence makes the whole file be read as Latin-1.
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    if (!texto.trimmed().startsWith(QLatin1StringView("<?xml")))
        texto = ntDeclaracao + texto;

    // Only the notes added by this call get the file's path as NomeArq; notes loaded earlier keep
    // theirs.
    const int antes = Count();
    const bool resultado = LoadFromString(texto, AGerarNFe);
    for (int i = antes; i < Count(); ++i)
        GetItem(i).NomeArq = CaminhoArquivo;
    return resultado;
}
