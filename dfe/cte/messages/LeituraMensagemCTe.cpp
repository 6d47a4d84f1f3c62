/*
 * Implements the field readers over the core XML node API. Each helper finds one direct child by
 * local name with `filho` and converts its content through `LerConteudoNo` with a fixed kind:
 * text, integer, six-place decimal or date-time. A null parent yields a null child, so lookups can
 * be chained without checks. `lerResposta` wraps parsing and the caller's reading in one guarded
 * step that turns any failure into a message.
 */
#include "dfe/cte/messages/LeituraMensagemCTe.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/TRURoXmlReader.h"

namespace cte::leitura {

const TRURoXmlNode *filho(const TRURoXmlNode *no, const char *nome)
{
    return no ? no->Children().FindByLocalName(QLatin1StringView(nome)) : nullptr;
}

TRURoXmlNodeArray todos(const TRURoXmlNode *no, const char *nome)
{
    return no ? no->Children().FindAll(QLatin1StringView(nome)) : TRURoXmlNodeArray{};
}

QString texto(const TRURoXmlNode *no, const char *nome) { return LerConteudoNo(filho(no, nome), fcTexto).toString(); }

int inteiro(const TRURoXmlNode *no, const char *nome) { return LerConteudoNo(filho(no, nome), fcInteiro).toInt(); }

double decimal(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcDecimal6).toDouble();
}

kv::DecimalFixo dinheiro(const TRURoXmlNode *no, const char *nome)
{
    // Money takes the same path as decimals: the content is read with six places as a double, then
    // turned into a `DecimalFixo` by `deDouble`.
    return kv::DecimalFixo::deDouble(decimal(no, nome));
}

QDateTime dataHora(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcDataHora).toDateTime();
}

// Reads the child as a full date-time and keeps only its date part.
QDate data(const TRURoXmlNode *no, const char *nome) { return dataHora(no, nome).date(); }

QString atributo(const TRURoXmlNode *no, const char *nome)
{
    return no ? LerConteudoAtributo(no->Attributes().Find(QLatin1StringView(nome))) : QString();
}

TRURoTipoAmbiente ambiente(const TRURoXmlNode *no, const char *nome)
{
    bool ok = false;
    // The success flag of the conversion is ignored, so an unrecognised environment text never
    // fails the reading.
    return dfStrToTpAmb(ok, texto(no, nome));
}

bool lerResposta(const QString &xml, QString &erro, const std::function<void(const TRURoXmlNode &raiz)> &ler)
{
    // Cleared first, so a successful call leaves no message from an earlier failed one.
    erro.clear();
    if (xml.isEmpty()) {
        erro = QStringLiteral("Nenhum XML de resposta informado");
        return false;
    }
    try {
        TRURoXmlDocument documento;
        // The limit must be set before `LoadFromXml`, so that the parser can refuse an oversized
        // text.
        documento.TamanhoMaximo = TamanhoMaximo;
        documento.LoadFromXml(xml);
        if (!documento.Root()) {
            erro = QStringLiteral("O XML de resposta não tem elemento raiz");
            return false;
        }
        ler(*documento.Root());
        return true;
    } catch (const kv::BaseException &e) {
        erro = e.message();
    } catch (const std::exception &e) {
        erro = QString::fromUtf8(e.what());
    }
    // Fallback for an exception that carried an empty message, so a false return always comes with
    // a reason.
    if (erro.isEmpty())
        erro = QStringLiteral("Falha na leitura do XML de resposta");
    return false;
}

} // namespace cte::leitura
