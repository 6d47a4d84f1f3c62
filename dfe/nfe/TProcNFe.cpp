/*
 * Joins an NF-e's XML with its authorization protocol into one nfeProc document, written through
 * Gerador. When neither XML_NFe nor XML_Prot is set, the note is read from PathNFe and the
 * protocol is built from one of three sources: the object's own protocol fields, a receipt query
 * response file or a status query response file. Every problem is recorded as an alert in Gerador,
 * and any alert makes GerarXML return false before anything is written. The helpers cut text by
 * plain string search rather than by parsing.
 */
#include "dfe/nfe/TProcNFe.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/core/TLeitor.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "platform/util/BaseException.h"
#include "platform/util/Texto.h"

#include <QFile>

#include <optional>

namespace {

const QString pnNaoEncontrado = QStringLiteral("Arquivo não encontrado");
const QString pnNenhumValor = QStringLiteral("Nenhum valor informado");

// The file's lines, each followed by CR LF; nothing when it cannot be read.
std::optional<QString> pnLerArquivo(const QString &caminho)
{
    // An empty path, a missing file or a reader exception all give nullopt; an empty file gives an
    // empty string, which callers take as found.
    if (caminho.isEmpty() || !QFile::exists(caminho))
        return std::nullopt;
    TLeitor leitor;
    try {
        leitor.CarregarArquivo(caminho);
    } catch (const kv::BaseException &) {
        return std::nullopt;
    }
    // The reader joins the lines; the last one gets its line break back.
    return leitor.Arquivo.isEmpty() ? leitor.Arquivo : leitor.Arquivo + QStringLiteral("\r\n");
}

// The text between `inicio` and the next `fim` after it; empty when either
// is missing. `incluirMarcas` keeps both markers.
QString pnEntre(const QString &texto, const QString &inicio, const QString &fim, bool incluirMarcas = false)
{
    // For "<a><nProt>42</nProt>" with markers "<nProt>" and "</nProt>" the result is "42", or the
    // whole element when incluirMarcas is set; the closing marker is searched only after the
    // opening one.
    const qsizetype a = texto.indexOf(inicio);
    if (a < 0)
        return QString();
    const qsizetype depois = a + inicio.size();
    const qsizetype b = texto.indexOf(fim, depois);
    if (b < 0)
        return QString();
    return incluirMarcas ? texto.mid(a, b + fim.size() - a) : texto.mid(depois, b - depois);
}

// An element named `tag` holding the content of the first `tag` element of
// the text, copied unchanged; an empty element when there is none.
QString pnCopiarTag(const QString &tag, const QString &texto)
{
    QString conteudo;
    const QString abertura = QLatin1Char('<') + tag;
    // A match counts only when the name is followed by '>' or whitespace, so "<cStatus" is skipped
    // when looking for "cStat"; the output element never carries the source's attributes.
    for (qsizetype p = texto.indexOf(abertura); p >= 0; p = texto.indexOf(abertura, p + 1)) {
        const qsizetype depois = p + abertura.size();
        if (depois >= texto.size())
            break;
        const QChar c = texto.at(depois);
        if (c != QLatin1Char('>') && !c.isSpace())
            continue;
        const qsizetype fimAbertura = texto.indexOf(QLatin1Char('>'), depois);
        const qsizetype fechamento =
            fimAbertura < 0 ? -1 : texto.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), fimAbertura);
        // An opening tag without a closing one gives an empty element; no later occurrence is
        // tried.
        if (fechamento >= 0)
            conteudo = texto.mid(fimAbertura + 1, fechamento - fimAbertura - 1);
        break;
    }
    return QLatin1Char('<') + tag + QLatin1Char('>') + conteudo + QStringLiteral("</") + tag + QLatin1Char('>');
}

} // namespace

bool TProcNFe::GerarXML()
{
    // Each build starts afresh, so alerts of an earlier call cannot fail
    // this one.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();

    // Sources are read only when both parts are empty; text already in XML_NFe or XML_Prot is used
    // as is, so setting just one of them leaves the other empty and fails the checks below.
    if (XML_NFe.isEmpty() && XML_Prot.isEmpty()) {
        const std::optional<QString> textoNFe = pnLerArquivo(PathNFe);
        if (!textoNFe)
            Gerador.RegistrarAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"), QStringLiteral("NFE"), pnNaoEncontrado);
        const QString nfe = textoNFe.value_or(QString());

        // The key is what follows Id="NFe up to the next quote, so Id="NFeABC" gives "ABC"; a
        // missing file leaves it empty and adds this alert as well.
        chNFe = pnEntre(nfe, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
        if (kv::aparar(chNFe).isEmpty())
            Gerador.RegistrarAlerta(QStringLiteral("XR01"), QStringLiteral("ID/NFE"),
                                    QStringLiteral("Numero da chave da NFe"), pnNenhumValor);

        QString protocolo;
        const bool recibo = !PathRetConsReciNFe.isEmpty();
        const bool situacao = !PathRetConsSitNFe.isEmpty();
        // With both response paths set, no branch runs, the protocol stays empty and the check
        // after this block reports it.
        if (!recibo && !situacao) {
            if (!chNFe.isEmpty() || !nProt.isEmpty()) {
                // nProt "123" gives the Id "ID123"; a value already containing "ID" is used
                // unchanged.
                const QString id = nProt.contains(QLatin1StringView("ID")) ? nProt : QStringLiteral("ID") + nProt;
                QString recebimento;
                if (dhRecbto.isValid()) {
                    recebimento = dhRecbto.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
                    // Versions are compared as text, and "4.00" sorts after "3.10"; the state for
                    // the UTC offset is verAplic's first two characters, or comes from the key's
                    // first two digits when those are "SV"; an invalid dhRecbto leaves the element
                    // empty.
                    if (versao >= QLatin1StringView("3.10")) {
                        QString uf = verAplic.left(2);
                        if (uf == QLatin1StringView("SV"))
                            uf = CodigoUFParaSigla(chNFe.left(2).toInt());
                        recebimento += kv::offsetUTCDFe(dhRecbto, uf);
                    }
                }
                // The fields hold plain text, as the reader leaves them;
                // they are escaped here so the protocol stays well formed.
                const auto elemento = [](const char *tag, const QString &valor) {
                    const QString nome = QLatin1StringView(tag);
                    return QLatin1Char('<') + nome + QLatin1Char('>') + kv::escaparXml(valor) + QStringLiteral("</") +
                           nome + QLatin1Char('>');
                };
                protocolo = QStringLiteral("<protNFe versao=\"") + kv::escaparXml(versao) +
                            QStringLiteral("\"><infProt Id=\"") + kv::escaparXml(id) + QStringLiteral("\">") +
                            elemento("tpAmb", dfTpAmbToStr(tpAmb)) + elemento("verAplic", verAplic) +
                            elemento("chNFe", chNFe) + elemento("dhRecbto", recebimento) + elemento("nProt", nProt) +
                            elemento("digVal", digVal) + elemento("cStat", QString::number(cStat)) +
                            elemento("xMotivo", xMotivo) + elemento("cMsg", QString::number(cMsg)) +
                            elemento("xMsg", xMsg) + QStringLiteral("</infProt></protNFe>");
            } else {
                Gerador.RegistrarAlerta(QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"),
                                        QStringLiteral("RECIBO/SITUAÇÃO"), pnNaoEncontrado);
            }
        } else if (recibo && !situacao) {
            const std::optional<QString> resposta = pnLerArquivo(PathRetConsReciNFe);
            if (!resposta) {
                Gerador.RegistrarAlerta(QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"), QString(), pnNaoEncontrado);
            } else {
                TLeitor leitor;
                leitor.Arquivo = *resposta;
                // The protNFe groups of the response are tried one by one, from index 1, until no
                // group is returned.
                for (int i = 1; !leitor.Arquivo.isEmpty(); ++i) {
                    const QString grupo = leitor.ExtrairGrupo(1, QStringLiteral("protNFe"), QString(), i);
                    if (grupo.isEmpty())
                        break;
                    // Only the protocol of this document's key is taken,
                    // even when nProt was already filled.
                    if (leitor.LerCampo(fcTexto, QStringLiteral("chNFe")).toString() == chNFe) {
                        const QString numero = leitor.LerCampo(fcTexto, QStringLiteral("nProt")).toString();
                        if (!kv::aparar(numero).isEmpty()) {
                            nProt = numero;
                            protocolo = grupo;
                            // An infProt without an Id gets one built from its own nProt, in the
                            // same "ID" form that the field-built protocol uses.
                            if (!protocolo.contains(QLatin1StringView("infProt Id")))
                                protocolo.replace(QStringLiteral("<infProt>"),
                                                  QStringLiteral("<infProt Id=\"ID") +
                                                      pnEntre(protocolo, QStringLiteral("<nProt>"),
                                                              QStringLiteral("</nProt>")) +
                                                      QStringLiteral("\">"));
                            // A match discards the alerts left by earlier non-matching groups, so
                            // the call fails only when no group has this key with a protocol
                            // number.
                            Gerador.ListaDeAlertas.clear();
                            break;
                        }
                    }
                    // Reached for every group whose key differs or whose nProt is blank, so one
                    // alert accrues per such group.
                    Gerador.RegistrarAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"),
                                            QStringLiteral("Numero do protocolo"), pnNenhumValor);
                }
            }
        } else if (situacao && !recibo) {
            const std::optional<QString> resposta = pnLerArquivo(PathRetConsSitNFe);
            if (!resposta) {
                Gerador.RegistrarAlerta(QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO"), QString(), pnNaoEncontrado);
            } else {
                const QString &r = *resposta;
                // The first cStat of the response decides; codes 101, 151 and 155 are treated as
                // cancellations and read from infCanc, any other from infProt.
                const QString situacaoAtual = kv::aparar(pnEntre(r, QStringLiteral("<cStat>"), QStringLiteral("</cStat>")));
                const bool cancelada = situacaoAtual == QLatin1StringView("101") ||
                                       situacaoAtual == QLatin1StringView("151") ||
                                       situacaoAtual == QLatin1StringView("155");
                const QString interno = cancelada
                                            ? pnEntre(r, QStringLiteral("<infCanc"), QStringLiteral("</infCanc>"), true)
                                            : pnEntre(r, QStringLiteral("<infProt"), QStringLiteral("</infProt>"), true);
                // Reception time and protocol number come from the chosen block, every other field
                // from its first occurrence anywhere in the response; a block that is not found
                // yields the Id "ID" and empty elements, with no alert.
                protocolo = QStringLiteral("<protNFe versao=\"") + versao + QStringLiteral("\"><infProt Id=\"ID") +
                            pnEntre(interno, QStringLiteral("<nProt>"), QStringLiteral("</nProt>")) +
                            QStringLiteral("\">") + pnCopiarTag(QStringLiteral("tpAmb"), r) +
                            pnCopiarTag(QStringLiteral("verAplic"), r) + pnCopiarTag(QStringLiteral("chNFe"), r) +
                            pnCopiarTag(QStringLiteral("dhRecbto"), interno) +
                            pnCopiarTag(QStringLiteral("nProt"), interno) + pnCopiarTag(QStringLiteral("digVal"), r) +
                            pnCopiarTag(QStringLiteral("cStat"), r) + pnCopiarTag(QStringLiteral("xMotivo"), r) +
                            pnCopiarTag(QStringLiteral("cMsg"), r) + pnCopiarTag(QStringLiteral("xMsg"), r) +
                            QStringLiteral("</infProt></protNFe>");
            }
        }
        // What was read is kept even when alerts were raised, so a later call with non-empty
        // results reuses it instead of reading the files again.
        XML_NFe = nfe;
        XML_Prot = protocolo;
    }

    if (!Gerador.ListaDeAlertas.isEmpty())
        return false;

    // Nothing to join is a failure, not an empty success: the caller saves
    // what it gets as the document's XML.
    const QString elementoNFe = pnEntre(XML_NFe, QStringLiteral("<NFe xmlns"), QStringLiteral("</NFe>"), true);
    // Only an NFe opening tag followed directly by xmlns is found; the element is copied whole,
    // signature included, and any surrounding text is dropped.
    if (elementoNFe.isEmpty())
        Gerador.RegistrarAlerta(QStringLiteral("XR01"), QStringLiteral("NFE"), QStringLiteral("XML da NFe"),
                                pnNenhumValor);
    if (XML_Prot.isEmpty())
        Gerador.RegistrarAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO"),
                                QStringLiteral("Protocolo de autorização"), pnNenhumValor);
    if (!Gerador.ListaDeAlertas.isEmpty())
        return false;

    // The output is the declaration, then nfeProc in the NF-e namespace carrying versao, the NFe
    // element and the protocol, in that order.
    Gerador.GerarTexto(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    Gerador.GerarTexto(QStringLiteral("<nfeProc xmlns=\"") + QLatin1StringView(NFeNamespace) +
                       QStringLiteral("\" versao=\"") + versao + QStringLiteral("\">"));
    Gerador.GerarTexto(elementoNFe);
    Gerador.GerarTexto(XML_Prot);
    Gerador.GerarTexto(QStringLiteral("</nfeProc>"));
    return true;
}
