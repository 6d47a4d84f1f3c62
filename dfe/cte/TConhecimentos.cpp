/*
 * Manages a batch of CT-e documents. TConhecimentos owns Conhecimento items, and each item holds
 * its own TCTe together with a writer and a reader bound to it; it reaches settings, signing and
 * saving through the owning TRURoCTe component. An item's text goes from GerarXML (writer to text)
 * through Assinar (generate, sign, read back the signature, add the QR code, generate again, maybe
 * save) to Validar, while LerXML fills the TCTe from text. m_xmlDocumento holds the latest text
 * and m_xmlAssinado the signed one, and SetXMLDocumento keeps the two in step. LoadFromString
 * splits text that holds several documents and adds one item for each.
 */
#include "dfe/cte/TConhecimentos.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/TRURoXmlReader.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TCTeXmlReader.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TRURoCTe.h"
#include "dfe/cte/TRURoCTeDACTEClass.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "platform/db/Exceptions.h"

#include <QFile>
#include <QRegularExpression>

namespace cte {

namespace {

// SetXMLDocumento puts this in front of any text whose declaration does not name UTF-8.
const QString ccDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A file of documents far beyond any real batch is refused before it is read.
constexpr qint64 ccTamanhoMaximoArquivo = 64 * 1024 * 1024;

// Only one leading U+FEFF is removed; the rest of the text is left as it is.
QString ccSemBOM(const QString &texto)
{
    return texto.startsWith(QChar(0xFEFF)) ? texto.mid(1) : texto;
}

// The element of the modal group inside infModal.
QString ccTagModal(TSchemaCTe schema)
{
    // Any other schema gives an empty tag, and ccTextoModal then returns empty, which validarTexto
    // reports as a missing infModal.
    switch (schema) {
    case schcteModalRodoviario: return QStringLiteral("rodo");
    case schcteModalRodoviarioOS: return QStringLiteral("rodoOS");
    case schcteModalAereo: return QStringLiteral("aereo");
    case schcteModalAquaviario: return QStringLiteral("aquav");
    case schcteModalDutoviario: return QStringLiteral("duto");
    case schcteModalFerroviario: return QStringLiteral("ferrov");
    case schcteMultiModal: return QStringLiteral("multimodal");
    default: return QString();
    }
}

// The modal group of a document as a document of its own in the CT-e
// namespace, the form its schema validates; empty when there is none.
QString ccTextoModal(const QString &xml)
{
    // Example: for xml holding `<infModal versaoModal="x"><rodo>B</rodo></infModal>` with a road
    // schema, conteudo is `versaoModal="x"><rodo>B</rodo>`, a and b bracket B, and the result is
    // the declaration plus `<rodo xmlns="…">B</rodo>`. Only the first infModal is used.
    static const QString abre = QStringLiteral("<infModal");
    const qsizetype inicio = xml.indexOf(abre);
    const qsizetype fim = xml.indexOf(QLatin1StringView("</infModal>"));
    if (inicio < 0 || fim < inicio)
        return QString();
    QString conteudo = xml.mid(inicio + abre.size(), fim - inicio - abre.size()).trimmed();
    static const QRegularExpression atributoNs(
        QStringLiteral(" xmlns=\"") + QRegularExpression::escape(QLatin1StringView(NamespaceCTe)) + QStringLiteral("\""),
        QRegularExpression::CaseInsensitiveOption);
    // The CTe namespace attribute is removed wherever it appears in the content, so the rebuilt
    // root is the only element that declares it.
    conteudo.remove(atributoNs);

    // The schema is picked from the whole document and not from the cut-out part.
    const QString tag = ccTagModal(TRURoCTe::SchemaDoModal(xml));
    if (tag.isEmpty())
        return QString();
    const QString inicioTag = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString fimTag = QStringLiteral("</") + tag + QLatin1Char('>');
    // The inner tag must appear bare, as `<rodo>`; if the opening tag carries attributes it is not
    // found and the result is empty.
    const qsizetype a = conteudo.indexOf(inicioTag);
    const qsizetype b = conteudo.indexOf(fimTag, a);
    if (a < 0 || b < 0)
        return QString();
    const QString corpo = conteudo.mid(a + inicioTag.size(), b - a - inicioTag.size());
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + QLatin1Char('<') + tag +
           QStringLiteral(" xmlns=\"") + QLatin1StringView(NamespaceCTe) + QStringLiteral("\">") + corpo + fimTag;
}

} // namespace

// ---------------------------------------------------------------- Conhecimento

Conhecimento::Conhecimento(TConhecimentos &Colecao)
    : m_colecao(Colecao)
    , m_cte(std::make_unique<TCTe>())
{
    // The writer and the reader both work on m_cte, so generating from the item or reading into it
    // always touches this item's own TCTe.
    m_writer = std::make_unique<TCTeXmlWriter>(m_cte.get());
    m_reader = std::make_unique<TCTeXmlReader>(m_cte.get());

    TConfiguracoesCTe &conf = configuracoes();
    TIde &ide = m_cte->ide;
    // These values are copied from the configuration when the item is created, so changing the
    // configuration later does not change an item that was already added.
    ide.tpCTe = tcNormal;
    ide.verProc = QStringLiteral("RURoCTe");
    ide.indGlobalizado = indNao;
    m_cte->infCTeNorm.infCteSub.indAlteraToma = indNao;
    ide.mod = conf.GetGeral()->ModeloDFCodigo();
    // The version is stored as a number; LerInfCteComp compares it with 3.0 to choose between the
    // list form and the single form of infCteComp.
    m_cte->infCte.versao = VersaoCTeToDbl(conf.GetGeral()->VersaoDF());
    ide.tpAmb = conf.WebServices()->Ambiente;
    ide.tpEmis = conf.Geral()->FormaEmissao;
    // tpImp is set only when a DACTE is attached; otherwise it keeps whatever TIde starts with.
    if (TRURoCTeDACTEClass *dacte = componente().DACTE())
        ide.tpImp = dacte->TipoDACTE;
}

Conhecimento::~Conhecimento() = default;

TRURoCTe &Conhecimento::componente() const
{
    return m_colecao.Componente();
}

TConfiguracoesCTe &Conhecimento::configuracoes() const
{
    return m_colecao.Configuracoes();
}

QString Conhecimento::NumID() const
{
    // CalcularNomeArquivo accepts this only when it is exactly 44 digits.
    return ExtrairChaveAcesso(m_cte->infCte.Id).trimmed();
}

int Conhecimento::cStat() const
{
    return m_cte->protCTe.cStat;
}

QString Conhecimento::Msg() const
{
    return m_cte->protCTe.xMotivo;
}

bool Conhecimento::Confirmado() const
{
    // Both status checks look only at protCTe.cStat, which is filled from a read or returned
    // protocol.
    return TRURoCTe::StatusAutorizado(cStat());
}

bool Conhecimento::Processado() const
{
    return TRURoCTe::StatusProcessado(cStat());
}

// Example: text with no declaration becomes ccDeclaracao followed by the text. Text whose
// declaration names another encoding has that declaration replaced.
void Conhecimento::SetXMLDocumento(const QString &XML)
{
    // Texts are UTF-8 inside the program: only the declaration is made to say so.
    m_xmlDocumento = kv::declaraUTF8(XML) ? XML : ccDeclaracao + kv::removerDeclaracaoXml(XML);
    // Text without a signature clears m_xmlAssinado, so the next call to XMLAssinado signs again.
    if (ContemAssinatura(m_xmlDocumento))
        m_xmlAssinado = m_xmlDocumento;
    else
        m_xmlAssinado.clear();
}

QString Conhecimento::XMLAssinado()
{
    // Signing is lazy: Assinar regenerates the document from m_cte before it signs.
    if (m_xmlAssinado.isEmpty())
        Assinar();
    return m_xmlAssinado;
}

QString Conhecimento::GerarXML()
{
    // The old Id is kept to detect when generating gives the document a new key.
    const QString idAnterior = m_cte->infCte.Id;
    TConfiguracoesCTe &conf = configuracoes();
    TGeralConfCTe *geral = conf.GetGeral();
    TArquivosConfCTe *arquivos = conf.GetArquivos();

    TCTeXmlWriterOptions *opcoes = m_writer->Opcoes();
    opcoes->FormatoAlerta = geral->FormatoAlerta();
    opcoes->RetirarAcentos = geral->RetirarAcentos;
    opcoes->RetirarEspacos = geral->RetirarEspacos;
    opcoes->IdentarXML = geral->IdentarXML;
    opcoes->QuebraLinha = conf.WebServices()->QuebradeLinha;
    opcoes->NormatizarMunicipios = arquivos->NormatizarMunicipios;
    opcoes->PathArquivoMunicipios = arquivos->PathArquivoMunicipios;
    // This runs before GerarXml so the writer sees the component's time zone.
    componente().AplicarFusoHorario();
    m_writer->IdCSRT = conf.RespTec()->IdCSRT;
    m_writer->CSRT = conf.RespTec()->CSRT;

    m_writer->GerarXml();
    // Passing the text through SetXMLDocumento means m_xmlAssinado survives only if the new text
    // carries a signature.
    SetXMLDocumento(m_writer->Document()->GetXml());

    // Example: NomeArq "/x/old-cte.xml" and a new Id gives "/x/" plus the new key's file name. A
    // NomeArq with no '/' passes an empty folder, so CalcularPathArquivo chooses the folder.
    if (!NomeArq.isEmpty() && idAnterior != m_cte->infCte.Id) {
        const qsizetype barra = NomeArq.lastIndexOf(QLatin1Char('/'));
        NomeArq = CalcularNomeArquivoCompleto(QString(), barra >= 0 ? NomeArq.left(barra + 1) : QString());
    }
    // The alerts are replaced on each generation, so they always describe the latest text.
    Alertas = m_writer->ListaDeAlertas.join(QLatin1Char('\n'));
    return m_xmlDocumento;
}

void Conhecimento::Assinar()
{
    TRURoCTe &cte = componente();
    TDFeSSL *ssl = cte.SSL();
    // ConferirCNPJCertificado runs only when AntesDeAssinar is false.
    if (!ssl->AntesDeAssinar)
        ssl->ConferirCNPJCertificado(m_cte->emit_.CNPJ);

    // The order matters. The signature is read back into m_cte, then the QR code is built from
    // m_cte, and the second GerarXML writes the document again with qrCodCTe filled in. That call
    // goes through SetXMLDocumento, which sets m_xmlAssinado again before the save below.
    const QString gerado = GerarXML();
    const QString raiz = ModeloCTeToPrefixo(configuracoes().GetGeral()->ModeloDF());
    m_xmlAssinado = ssl->Assinar(gerado, raiz, QStringLiteral("infCte"));
    m_xmlDocumento = m_xmlAssinado;
    LerAssinaturaDoTexto(m_xmlAssinado, m_cte->Signature);

    m_cte->infCTeSupl.qrCodCTe = cte.URLQRCode(*m_cte);
    GerarXML();

    TArquivosConfCTe *arquivos = configuracoes().GetArquivos();
    // The file is saved only when Salvar is on and SalvarApenasCTeProcessados is off. It goes to
    // NomeArq, or to a computed name when NomeArq is empty.
    if (arquivos->Salvar && !arquivos->SalvarApenasCTeProcessados)
        cte.Gravar(NomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : NomeArq, m_xmlAssinado);
}

void Conhecimento::falhaValidacao(const QString &Inicio, const QString &Mensagem)
{
    // Example: Inicio "Falha…: " with nCT 12 gives "Falha…: 12", then CRLF, then the alerts. The
    // schema message is added only to the complete text, and this method always throws.
    ErroValidacao = Inicio + QString::number(m_cte->ide.nCT) + QStringLiteral("\r\n") + Alertas;
    ErroValidacaoCompleto = ErroValidacao + QStringLiteral("\r\n") + Mensagem;
    throw ERURoCTeException(configuracoes().Geral()->ExibirErroSchema ? ErroValidacaoCompleto : ErroValidacao);
}

void Conhecimento::Validar()
{
    // The signed text is validated when there is one; otherwise the latest generated text is.
    validarTexto(m_xmlAssinado.isEmpty() ? m_xmlDocumento : m_xmlAssinado);
}

void Conhecimento::ValidarAntesDeAssinar()
{
    // The option is set to gaSempre for one generation and restored on both paths, so an exception
    // never leaves the writer in that mode.
    TCTeXmlWriterOptions *opcoes = m_writer->Opcoes();
    const TGeracaoAssinatura antes = opcoes->GeracaoAssinatura;
    opcoes->GeracaoAssinatura = gaSempre;
    QString xml;
    try {
        xml = GerarXML();
    } catch (...) {
        opcoes->GeracaoAssinatura = antes;
        throw;
    }
    opcoes->GeracaoAssinatura = antes;
    // The item's text is generated again with the usual option before validation, so
    // m_xmlDocumento holds the normal form even when validation throws; the text validated is the
    // gaSempre one.
    GerarXML();
    validarTexto(xml);
}

void Conhecimento::validarTexto(const QString &xml)
{
    TRURoCTe &cte = componente();
    const TIde &ide = m_cte->ide;
    const double versao = m_cte->infCte.versao;

    QString elemento = QStringLiteral("CTe");
    TLayoutServicoCTe layout = LayCTeRecepcao;
    // The simplified types are checked before the model. Example: tpCTe normal with mod 67 gives
    // the CTeOS element and LayCTeRecepcaoOS, and mod 57 keeps CTe.
    if (ide.tpCTe == tcSimplificado || ide.tpCTe == tcSubstSimplificado) {
        elemento = QStringLiteral("CTeSimp");
        layout = LayCTeRecepcaoSimp;
    } else if (ide.mod == 64) {
        elemento = QStringLiteral("GTVe");
        layout = LayCTeRecepcaoGTVe;
    } else if (ide.mod == 67) {
        elemento = QStringLiteral("CTeOS");
        layout = LayCTeRecepcaoOS;
    }

    // The modal is validated on its own only for these four types. For model 57 that applies to
    // any modal; for model 67 only to road transport whose tpServ text is not "7". Model 64 never
    // gets a modal check.
    const bool tipoComModal = ide.tpCTe == tcNormal || ide.tpCTe == tcSubstituto || ide.tpCTe == tcSimplificado ||
                              ide.tpCTe == tcSubstSimplificado;
    const bool modeloComModal =
        ide.mod == 57 || (ide.mod == 67 && ide.modal == mdRodoviario && tpServToStr(ide.tpServ) != QLatin1StringView("7"));
    // A modal failure throws before the whole document is checked.
    if (tipoComModal && modeloComModal) {
        QString mensagem;
        const QString modal = ccTextoModal(xml);
        bool valido = false;
        if (modal.isEmpty())
            mensagem = QStringLiteral("infModal não encontrada no XML");
        else
            valido = cte.SSL()->Validar(modal, cte.ArquivoSchemaModal(xml, versao), mensagem);
        if (!valido)
            falhaValidacao(QStringLiteral("Falha na validação do Modal do Conhecimento: "), mensagem);
    }

    QString mensagem;
    bool valido = false;
    // Only the chosen root element, in the CTe namespace, is handed to the schema check.
    const QString documento = ExtrairElementoDFe(xml, elemento, QLatin1StringView(NamespaceCTe));
    if (documento.isEmpty())
        mensagem = elemento + QStringLiteral(" não encontrada no XML");
    else
        valido = cte.SSL()->Validar(documento, cte.ArquivoSchema(layout, versao), mensagem);
    if (!valido)
        falhaValidacao(QStringLiteral("Falha na validação dos dados do Conhecimento: "), mensagem);
}

bool Conhecimento::LerXML(const QString &XML)
{
    // The return value is always true; a read that fails shows up only as an exception from the
    // reader.
    SetXMLDocumento(XML);
    m_reader->Arquivo = m_xmlDocumento;
    m_reader->LerXml();
    return true;
}

bool Conhecimento::GravarXML(const QString &NomeArquivo, const QString &PathArquivo)
{
    // The document is generated only if no text exists yet. NomeArq is updated even when Gravar
    // then fails.
    if (m_xmlDocumento.isEmpty())
        GerarXML();
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return componente().Gravar(NomeArq, m_xmlDocumento);
}

void Conhecimento::Imprimir()
{
    TRURoCTeDACTEClass *dacte = componente().DACTE();
    if (!dacte)
        throw ERURoCTeException(QStringLiteral("Componente DACTE não associado."));
    dacte->ImprimirDACTE(m_cte.get());
}

QString Conhecimento::CalcularNomeArquivo() const
{
    const QString chave = NumID();
    // The key names a file: only a key of 44 digits does.
    static const QRegularExpression chaveValida(QStringLiteral("^[0-9]{44}$"));
    // An empty Id, or a key of any other length or with non-digits, throws instead of naming a
    // file.
    if (!chaveValida.match(chave).hasMatch())
        throw ERURoCTeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return chave + QStringLiteral("-cte.xml");
}

QString Conhecimento::CalcularPathArquivo()
{
    TArquivosConfCTe *arquivos = configuracoes().GetArquivos();
    // With EmissaoPathCTe on, the folder follows the emission date; otherwise it follows the
    // current clock. Model 0 lets the component name the folder.
    const QDateTime data = arquivos->EmissaoPathCTe ? m_cte->ide.dhEmi : QDateTime::currentDateTime();
    return kv::comSeparadorFinal(arquivos->PastaCTe(data, m_cte->emit_.CNPJ, m_cte->emit_.IE, 0));
}

QString Conhecimento::CalcularNomeArquivoCompleto(const QString &NomeArquivo, const QString &PathArquivo)
{
    const QString nome = NomeArquivo.isEmpty() ? CalcularNomeArquivo() : NomeArquivo;
    // A name that already contains '/' is taken as a full path, and PathArquivo is ignored.
    if (nome.contains(QLatin1Char('/')))
        return nome;
    const QString pasta = PathArquivo.isEmpty() ? CalcularPathArquivo() : kv::comSeparadorFinal(PathArquivo);
    return pasta + nome;
}

// ---------------------------------------------------------------- TConhecimentos

TConhecimentos::TConhecimentos(TRURoComponent *AOwner)
    : m_componente(dynamic_cast<TRURoCTe *>(AOwner))
{
    // The owner must be a TRURoCTe, because every item reaches its settings and services through
    // m_componente.
    if (!m_componente)
        throw ERURoCTeException(QStringLiteral("AOwner deve ser do tipo TRURoCTe"));
}

TConhecimentos::~TConhecimentos() = default;

TConfiguracoesCTe &TConhecimentos::Configuracoes() const
{
    return *m_componente->GetConfiguracoes();
}

Conhecimento &TConhecimentos::Add()
{
    // Each new item takes its defaults from the configuration as it is at this moment.
    m_itens.push_back(std::make_unique<Conhecimento>(*this));
    return *m_itens.back();
}

Conhecimento &TConhecimentos::Items(int Index) const
{
    // Negative and too-large indexes both throw EListError, carrying the index that was asked for.
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return *m_itens[static_cast<std::size_t>(Index)];
}

void TConhecimentos::Clear()
{
    m_itens.clear();
}

void TConhecimentos::GerarCTe()
{
    for (auto &item : m_itens)
        item->GerarXML();
}

void TConhecimentos::Assinar()
{
    // Every item is validated before any is signed, so one failure leaves the whole batch
    // unsigned.
    for (auto &item : m_itens)
        item->ValidarAntesDeAssinar();
    for (auto &item : m_itens)
        item->Assinar();
}

void TConhecimentos::Validar()
{
    for (auto &item : m_itens)
        item->Validar();
}

bool TConhecimentos::LoadFromString(const QString &AXMLString, bool AGerarCTe)
{
    // The BOM and the declaration are removed once at the start; each piece later gets its own
    // declaration in SetXMLDocumento.
    QString resto = kv::removerDeclaracaoXml(ccSemBOM(AXMLString));

    QString fimDocumento = QStringLiteral("</CTe>");
    QString fimProc1 = QStringLiteral("</cteProc>");
    QString fimProc2 = QStringLiteral("</procCTe>");
    // The kind of batch is chosen once, by the first of these end tags found. Example: a text
    // holding both </CTe> and </CTeOS> is split on the CTeOS tags only.
    if (resto.contains(QLatin1StringView("</CTeOS>"))) {
        fimDocumento = QStringLiteral("</CTeOS>");
        fimProc1 = QStringLiteral("</cteOSProc>");
        fimProc2 = QStringLiteral("</procCTeOS>");
    } else if (resto.contains(QLatin1StringView("</GTVe>"))) {
        fimDocumento = QStringLiteral("</GTVe>");
        fimProc1 = QStringLiteral("</GTVeProc>");
        fimProc2 = QStringLiteral("</procGTVe>");
    } else if (resto.contains(QLatin1StringView("</CTeSimp>"))) {
        fimDocumento = QStringLiteral("</CTeSimp>");
        fimProc1 = QStringLiteral("</cteSimpProc>");
        fimProc2 = QStringLiteral("</procCTeSimp>");
    }

    // For each piece the processed wrapper's end is tried first, then the other wrapper, then the
    // bare document end. Example: two consecutive cteProc blocks give two pieces.
    while (resto.contains(fimDocumento)) {
        QString fecha = fimProc1;
        qsizetype fim = resto.indexOf(fecha);
        if (fim < 0) {
            fecha = fimProc2;
            fim = resto.indexOf(fecha);
        }
        if (fim < 0) {
            fecha = fimDocumento;
            fim = resto.indexOf(fecha);
        }
        QString documento = resto.left(fim + fecha.size());
        resto = resto.mid(fim + fecha.size()).trimmed();
        // Anything before the first '<' of a piece is dropped.
        const qsizetype abre = documento.indexOf(QLatin1Char('<'));
        documento = documento.mid(abre < 0 ? 0 : abre);

        Conhecimento &item = Add();
        try {
            item.LerXML(documento);
        } catch (...) {
            // A document that did not read must not stay to be signed or
            // sent half-filled; those read before it stay.
            m_itens.pop_back();
            throw;
        }
        if (AGerarCTe)
            item.GerarXML();
    }
    // The result counts every item in the collection, including those added by earlier calls.
    return Count() > 0;
}

bool TConhecimentos::LoadFromFile(const QString &CaminhoArquivo, bool AGerarCTe)
{
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ERURoCTeException(QStringLiteral("Não foi possível abrir o arquivo: ") + CaminhoArquivo);
    // The size is checked before anything is read into memory.
    if (arquivo.size() > ccTamanhoMaximoArquivo)
        throw ERURoCTeException(QStringLiteral("Arquivo grande demais para um XML de CT-e: ") + CaminhoArquivo);
    // The bytes are decoded as UTF-8 whatever the declaration says.
    const QString texto = ccSemBOM(QString::fromUtf8(arquivo.readAll()));

    // Only the items added by this call are given the file path. If LoadFromString throws, none of
    // them get it.
    const int antes = Count();
    const bool resultado = LoadFromString(texto, AGerarCTe);
    for (int i = antes; i < Count(); ++i)
        Items(i).NomeArq = CaminhoArquivo;
    return resultado;
}

} // namespace cte
