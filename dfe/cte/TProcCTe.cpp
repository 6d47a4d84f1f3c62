#include "dfe/cte/TProcCTe.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TLeitor.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/cte/ConversaoCTe.h"
#include "platform/util/BaseException.h"
#include "platform/util/FusoHorario.h"
#include "platform/util/Texto.h"

#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <optional>

namespace cte {

namespace {

const QString pcNaoEncontrado = QStringLiteral("Arquivo não encontrado");
const QString pcNenhumValor = QStringLiteral("Nenhum valor informado");

// The text after the first `inicio` up to the next `fim`; empty when either
// is missing.
QString pcEntre(QStringView texto, QStringView inicio, QStringView fim)
{
    const qsizetype a = texto.indexOf(inicio);
    if (a < 0)
        return QString();
    const qsizetype depois = a + inicio.size();
    const qsizetype b = texto.indexOf(fim, depois);
    return b < 0 ? QString() : texto.sliced(depois, b - depois).toString();
}

// No protocol number of this document was found.
void pcSemProtocolo(TGerador &gerador)
{
    gerador.RegistrarAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/CTe"),
                            QStringLiteral("Numero do protocolo"), pcNenhumValor);
}

QString pcElemento(const QString &tag, const QString &conteudo)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + conteudo + QStringLiteral("</") + tag + QLatin1Char('>');
}

// The file's text as the tag reader loads it (lines joined by CR LF);
// nothing when it is missing or cannot be read.
std::optional<QString> pcLerArquivo(const QString &caminho)
{
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        return std::nullopt;
    TLeitor leitor;
    try {
        leitor.CarregarArquivo(caminho);
    } catch (const kv::BaseException &) {
        return std::nullopt;
    }
    return leitor.Arquivo;
}

// An answer of the tax authority, read only once the shared parser accepts
// it: no document type declaration (so no entity), bounded size and
// nesting, well formed. Nothing when the file is missing; then `recusa` is
// empty, or says why the file was refused.
std::optional<QString> pcLerResposta(const QString &caminho, QString &recusa)
{
    recusa.clear();
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        return std::nullopt;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is enough for the parser to refuse the size.
    const QByteArray bytes = arquivo.read(kv::xml::TamanhoMaximoPadrao + 1);
    arquivo.close();
    try {
        TRURoXmlDocument documento;
        documento.LoadFromXml(bytes);
    } catch (const kv::BaseException &e) {
        recusa = kv::aparar(e.message());
        if (recusa.endsWith(QLatin1Char('.')))
            recusa.chop(1);
        if (recusa.isEmpty())
            recusa = QStringLiteral("XML inválido");
        return std::nullopt;
    }
    return pcLerArquivo(caminho);
}

} // namespace

bool TProcCTe::GerarXML()
{
    Gerador.ListaDeAlertas.clear();
    // The groups of an earlier build must not show in this build's alerts.
    Gerador.TagNivel.clear();
    Gerador.Opcoes.NivelIdentacao = 0;

    if (XMLCTe.isEmpty() && XMLProt.isEmpty()) {
        const std::optional<QString> documento = pcLerArquivo(ArquivoCTe);
        if (!documento)
            Gerador.RegistrarAlerta(QStringLiteral("XR04"), QStringLiteral("CTe"), QStringLiteral("CTe"),
                                    pcNaoEncontrado);
        const QString texto = documento.value_or(QString());
        chCTe = pcEntre(texto, u"Id=\"CTe", u"\"");
        if (kv::aparar(chCTe).isEmpty())
            Gerador.RegistrarAlerta(QStringLiteral("XR01"), QStringLiteral("ID/CTe"),
                                    QStringLiteral("Numero da chave do CTe"), pcNenhumValor);

        QString protocolo;
        const bool recibo = !ArquivoRetConsReci.isEmpty();
        const bool situacao = !ArquivoRetConsSit.isEmpty();
        if (!recibo && !situacao) {
            // The key alone, which the document always gives, is no
            // protocol: without its number nothing is authorised.
            if (!kv::aparar(nProt).isEmpty())
                protocolo = protocoloDosCampos();
            else if (!chCTe.isEmpty())
                pcSemProtocolo(Gerador);
            else
                Gerador.RegistrarAlerta(QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"),
                                        QStringLiteral("RECIBO/SITUAÇÃO"), pcNaoEncontrado);
        } else if (recibo && !situacao) {
            protocolo = protocoloDoRecibo();
        } else if (situacao && !recibo) {
            protocolo = protocoloDaSituacao();
        }
        XMLCTe = texto;
        XMLProt = protocolo;
    }

    if (Gerador.ListaDeAlertas.isEmpty() && !XMLCTe.isEmpty() && !XMLProt.isEmpty())
        envolver();
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TProcCTe::protocoloDosCampos() const
{
    // The fields hold plain text, as a reader leaves them: escaped here so
    // the protocol stays well formed.
    const auto campo = [](const char *tag, const QString &valor) {
        return pcElemento(QLatin1StringView(tag), kv::escaparXml(valor));
    };
    // The schema's date-times carry their UTC offset: that of the moment's
    // own time zone.
    const QString recebimento =
        dhRecbto.isValid() ? dhRecbto.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
                                 kv::formatarOffsetUTC(dhRecbto.offsetFromUtc())
                           : QString();
    QString infProt = QStringLiteral("<infProt");
    if (!Id.isEmpty())
        infProt += QStringLiteral(" Id=\"") + kv::escaparXml(Id) + QLatin1Char('"');
    infProt += QLatin1Char('>') + campo("tpAmb", dfTpAmbToStr(tpAmb)) + campo("verAplic", verAplic) +
               campo("chCTe", chCTe) + campo("dhRecbto", recebimento) + campo("nProt", nProt) +
               campo("digVal", digVal) + campo("cStat", QString::number(cStat)) + campo("xMotivo", xMotivo) +
               QStringLiteral("</infProt>");
    QString infFisco;
    if (cMsg > 0 || !xMsg.isEmpty())
        infFisco = QStringLiteral("<infFisco>") + campo("cMsg", QString::number(cMsg)) + campo("xMsg", xMsg) +
                   QStringLiteral("</infFisco>");
    return QStringLiteral("<protCTe versao=\"") + kv::escaparXml(versao) + QStringLiteral("\">") + infProt +
           infFisco + QStringLiteral("</protCTe>");
}

QString TProcCTe::protocoloDoRecibo()
{
    const QString tag = QStringLiteral("PROTOCOLO");
    QString recusa;
    const std::optional<QString> resposta = pcLerResposta(ArquivoRetConsReci, recusa);
    if (!resposta) {
        Gerador.RegistrarAlerta(QStringLiteral("XR06"), tag, tag, recusa.isEmpty() ? pcNaoEncontrado : recusa);
        return QString();
    }

    nProt.clear();
    // The groups are cut one after the other in a single pass (a group ends
    // at its first closing tag, as the tag reader cuts it), so an answer of
    // many groups costs no more than its length.
    const QString abertura = QStringLiteral("<protCTe");
    const QString fechamento = QStringLiteral("</protCTe>");
    const QStringView texto(*resposta);
    const qsizetype alertasAntes = Gerador.ListaDeAlertas.size();
    TLeitor leitor;
    bool algumGrupo = false;
    for (qsizetype de = 0;;) {
        const qsizetype fim = texto.indexOf(fechamento, de);
        if (fim < 0)
            break;
        const QStringView trecho = texto.sliced(de, fim - de);
        qsizetype inicio = -1;
        for (qsizetype p = trecho.indexOf(abertura); p >= 0; p = trecho.indexOf(abertura, p + 1)) {
            const qsizetype seguinte = p + abertura.size();
            if (seguinte < trecho.size() &&
                (trecho.at(seguinte) == QLatin1Char('>') || trecho.at(seguinte).isSpace())) {
                inicio = p;
                break;
            }
        }
        if (inicio < 0)
            break;
        algumGrupo = true;
        leitor.Grupo = texto.sliced(de + inicio, fim + fechamento.size() - de - inicio).toString();
        de = fim + fechamento.size();

        if (leitor.LerCampo(fcTexto, QStringLiteral("chCTe")).toString() == chCTe)
            nProt = leitor.LerCampo(fcTexto, QStringLiteral("nProt")).toString();
        if (!kv::aparar(nProt).isEmpty()) {
            // Only the alerts of the groups passed over go: a missing
            // document or key still fails the build.
            while (Gerador.ListaDeAlertas.size() > alertasAntes)
                Gerador.ListaDeAlertas.removeLast();
            return leitor.Grupo;
        }
        pcSemProtocolo(Gerador);
    }
    // An answer without any protocol group holds no protocol either.
    if (!algumGrupo)
        pcSemProtocolo(Gerador);
    return QString();
}

QString TProcCTe::protocoloDaSituacao()
{
    const QString tag = QStringLiteral("SITUAÇÃO");
    QString recusa;
    const std::optional<QString> resposta = pcLerResposta(ArquivoRetConsSit, recusa);
    if (!resposta) {
        Gerador.RegistrarAlerta(QStringLiteral("XR06"), tag, tag, recusa.isEmpty() ? pcNaoEncontrado : recusa);
        return QString();
    }
    const QString &r = *resposta;

    const QString infProt = pcEntre(r, u"<infProt", u"</infProt>");
    QString fonte = infProt;
    if (kv::aparar(pcEntre(r, u"<cStat>", u"</cStat>")) == QLatin1StringView("101")) {
        fonte = pcEntre(r, u"<infCanc", u"</infCanc>");
        if (fonte.isEmpty())
            fonte = infProt;
    }
    // An answer that holds no protocol (the document unknown to the
    // authority), or the protocol of another key, would wrap this document
    // as authorised by a protocol that is not its own.
    if (kv::aparar(pcEntre(fonte, u"<nProt>", u"</nProt>")).isEmpty() ||
        kv::aparar(pcEntre(fonte, u"<chCTe>", u"</chCTe>")) != chCTe) {
        pcSemProtocolo(Gerador);
        return QString();
    }
    const QString id = pcEntre(fonte, u"Id=\"", u"\">");
    // Each element copied as the answer has it, so its text stays escaped.
    const auto copia = [](const QString &origem, const char *nome) {
        const QString tag = QLatin1StringView(nome);
        return pcElemento(tag, pcEntre(origem, QString(QLatin1Char('<') + tag + QLatin1Char('>')),
                                       QString(QStringLiteral("</") + tag + QLatin1Char('>'))));
    };
    QString protocolo = QStringLiteral("<protCTe versao=\"") + kv::escaparXml(versao) + QStringLiteral("\"><infProt");
    if (!id.isEmpty())
        protocolo += QStringLiteral(" Id=\"") + id + QLatin1Char('"');
    protocolo += QLatin1Char('>');
    for (const char *nome : {"tpAmb", "verAplic", "chCTe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"})
        protocolo += copia(fonte, nome);
    protocolo += QStringLiteral("</infProt>");
    // The authority's message lies in infFisco beside infProt when the
    // protocol group itself does not hold it.
    const QString mensagem =
        pcEntre(fonte, u"<cMsg>", u"</cMsg>").isEmpty() ? pcEntre(r, u"<infFisco>", u"</infFisco>") : fonte;
    if (!pcEntre(mensagem, u"<cMsg>", u"</cMsg>").isEmpty())
        protocolo += QStringLiteral("<infFisco>") + copia(mensagem, "cMsg") + copia(mensagem, "xMsg") +
                     QStringLiteral("</infFisco>");
    return protocolo + QStringLiteral("</protCTe>");
}

void TProcCTe::envolver()
{
    chCTe = pcEntre(XMLCTe, u"Id=\"CTe", u"\"");
    bool numero = false;
    int modelo = ExtrairModeloChaveAcesso(chCTe).toInt(&numero);
    if (!numero)
        modelo = 57;

    QString raiz;
    QString elemento;
    if (modelo == 64) {
        raiz = QStringLiteral("GTVeProc");
        elemento = QStringLiteral("GTVe");
    } else if (modelo == 67) {
        raiz = QStringLiteral("cteOSProc");
        elemento = QStringLiteral("CTeOS");
    } else {
        raiz = QStringLiteral("cteProc");
        elemento = QStringLiteral("CTe");
    }
    const auto corpoDe = [this](const QString &nome) {
        return pcEntre(XMLCTe, QString(QLatin1Char('<') + nome + QStringLiteral(" xmlns")),
                       QString(QStringLiteral("</") + nome + QLatin1Char('>')));
    };
    QString corpo = corpoDe(elemento);
    if (corpo.isEmpty() && raiz == QLatin1StringView("cteProc")) {
        const QString simplificado = corpoDe(QStringLiteral("CTeSimp"));
        if (!simplificado.isEmpty()) {
            raiz = QStringLiteral("cteSimpProc");
            elemento = QStringLiteral("CTeSimp");
            corpo = simplificado;
        }
    }
    // Without the document's element the wrapping would be a broken
    // document, not a processed one.
    if (corpo.isEmpty()) {
        Gerador.RegistrarAlerta(QStringLiteral("XR01"), elemento, QStringLiteral("XML do ") + elemento,
                                pcNenhumValor);
        return;
    }

    Gerador.ArquivoFormatoXML.clear();
    Gerador.GerarGrupo(QStringLiteral("?xml version=\"1.0\" encoding=\"UTF-8\"?"), QString(), false);
    Gerador.GerarGrupo(raiz + QStringLiteral(" versao=\"") + kv::escaparXml(versao) + QStringLiteral("\" xmlns=\"") +
                       QLatin1StringView(NamespaceCTe) + QLatin1Char('"'));
    Gerador.GerarTexto(QLatin1Char('<') + elemento + QStringLiteral(" xmlns") + corpo + QStringLiteral("</") +
                       elemento + QLatin1Char('>'));
    Gerador.GerarTexto(XMLProt);
    Gerador.GerarGrupo(QLatin1Char('/') + raiz);
}

} // namespace cte
