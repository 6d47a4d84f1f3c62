/*
 * TinutCTe::GerarXML first composes the ID from fixed-width fields. It then writes inutCTe through
 * Gerador, opening and closing groups as strings and writing each field with its length limits.
 * Invalid content does not stop the writing; it is recorded as an alert. The call returns true
 * only when no alert was recorded. TRetInutCTe::LerXml extracts groups with Leitor and reads
 * fields by tag. It reads the voided range and protocol only for cStat 102, and any exception
 * turns into false.
 */
#include "dfe/cte/messages/TinutCTe.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/cte/ConversaoCTe.h"
#include "platform/util/Texto.h"

namespace cte {

namespace {

QString larguraFixa(qint64 numero, int largura)
{
    // Numbers are zero-padded on the left and then cut to the rightmost digits. For example, serie
    // 1 at width 3 gives "001", and 12345 at width 3 gives "345".
    return QStringLiteral("%1").arg(numero, largura, 10, QLatin1Char('0')).right(largura);
}

} // namespace

bool TinutCTe::GerarXML()
{
    const QString documento = kv::somenteLetrasEDigitos(CNPJ).toUpper();
    // For example, cUF 35, CNPJ 11222333000181, mod 57, serie 1 and numbers 10 to 20 give "ID35"
    // "11222333000181" "57" "001" "000000010" "000000020". That is 41 characters for a
    // 14-character document.
    ID = QStringLiteral("ID") + larguraFixa(cUF, 2) + documento + larguraFixa(mod, 2) + larguraFixa(serie, 3) +
         larguraFixa(nCTIni, 9) + larguraFixa(nCTFin, 9);

    // Output and alerts are cleared, so each call starts a fresh document and its return value
    // reflects only this call.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.GerarGrupo(QStringLiteral("inutCTe xmlns=\"") + QLatin1StringView(NamespaceCTe) +
                       QStringLiteral("\" versao=\"") + kv::escaparXml(versao) + QLatin1Char('"'));
    Gerador.GerarGrupo(QStringLiteral("infInut Id=\"") + ID + QLatin1Char('"'));
    // The check runs after the ID has already been written into infInut. A document short enough
    // to bring the ID under 39 characters is written anyway, with a DP04 alert.
    if (ID.size() < 39)
        Gerador.RegistrarAlerta(QStringLiteral("DP04"), QStringLiteral("ID"), QString(),
                                QStringLiteral("ID de inutilização inválido"));
    Gerador.GerarCampo(fcTexto, QStringLiteral("DP05"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                       QStringLiteral("Identificação do Ambiente"));
    Gerador.GerarCampo(fcTexto, QStringLiteral("DP06"), QStringLiteral("xServ"), 10, 10, 1, QStringLiteral("INUTILIZAR"));
    Gerador.GerarCampo(fcInteiro, QStringLiteral("DP07"), QStringLiteral("cUF"), 2, 2, 1, cUF,
                       QStringLiteral("Código IBGE da UF"));
    if (!ValidarCodigoUF(cUF))
        Gerador.RegistrarAlerta(QStringLiteral("DP07"), QStringLiteral("cUF"), QStringLiteral("Código IBGE da UF"),
                                QStringLiteral("Conteúdo inválido"));
    // Four-digit years above 2000 are reduced, so 2025 is written as 25. A value of 2000 or less
    // is passed through unchanged.
    Gerador.GerarCampo(fcInteiro, QStringLiteral("DP08"), QStringLiteral("ano"), 2, 2, 1, ano > 2000 ? ano - 2000 : ano,
                       QStringLiteral("Ano"));
    Gerador.GerarCampo(fcTexto, QStringLiteral("DP09"), QStringLiteral("CNPJ"), 14, 14, 1, documento,
                       QStringLiteral("CNPJ(MF)"));
    if (!ValidarCNPJ(documento))
        Gerador.RegistrarAlerta(QStringLiteral("DP09"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"),
                                QStringLiteral("Conteúdo inválido"));
    Gerador.GerarCampo(fcInteiro, QStringLiteral("DP10"), QStringLiteral("mod"), 2, 2, 1, mod,
                       QStringLiteral("Modelo do Documento Fiscal"));
    Gerador.GerarCampo(fcInteiro, QStringLiteral("DP11"), QStringLiteral("serie"), 1, 3, 1, serie,
                       QStringLiteral("Série do Documento Fiscal"));
    Gerador.GerarCampo(fcInteiro, QStringLiteral("DP12"), QStringLiteral("nCTIni"), 1, 9, 1, nCTIni,
                       QStringLiteral("Numero inicial"));
    Gerador.GerarCampo(fcInteiro, QStringLiteral("DP13"), QStringLiteral("nCTFin"), 1, 9, 1, nCTFin,
                       QStringLiteral("Numero final"));
    // A reversed range is still written as given; only an alert is added.
    if (nCTFin < nCTIni)
        Gerador.RegistrarAlerta(QStringLiteral("DP13"), QStringLiteral("nCTFin"), QStringLiteral("Numero final"),
                                QStringLiteral("O numero final não pode ser menor que o inicial"));
    // The generator escapes the text once; line breaks become ";".
    QString justificativa = xJust;
    // CRLF must be replaced before the lone CR and LF, or each Windows line break would turn into
    // ";;".
    justificativa.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    justificativa.replace(QLatin1Char('\r'), QLatin1Char(';'));
    justificativa.replace(QLatin1Char('\n'), QLatin1Char(';'));
    Gerador.GerarCampo(fcTexto, QStringLiteral("CP14"), QStringLiteral("xJust"), 15, 255, 1, justificativa,
                       QStringLiteral("Justificativa"));
    Gerador.GerarGrupo(QStringLiteral("/infInut"));
    // The signature is appended only when its URI is set, placed after infInut and inside inutCTe.
    if (!Signature.URI.isEmpty())
        Gerador.GerarTexto(Signature.GetXml());
    Gerador.GerarGrupo(QStringLiteral("/inutCTe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TRetInutCTe::LerXml()
{
    try {
        // The Id comes from a request inutCTe when the text contains one.
        if (!Leitor.ExtrairGrupo(1, QStringLiteral("inutCTe")).isEmpty())
            Id = Leitor.LerAtributo(QStringLiteral("Id"), QStringLiteral("infInut"));
        QString grupo = Leitor.ExtrairGrupo(1, QStringLiteral("retInutCTe"));
        // A text without retInutCTe is read from a bare infInut instead; with neither, the reading
        // fails and no field is changed.
        if (grupo.isEmpty())
            grupo = Leitor.ExtrairGrupo(1, QStringLiteral("infInut"));
        if (grupo.isEmpty())
            return false;
        versao = Leitor.LerAtributo(QStringLiteral("versao"), QStringLiteral("retInutCTe"));
        tpAmb = StrToTipoAmbiente(Leitor.LerCampo(fcTexto, QStringLiteral("tpAmb")).toString());
        verAplic = Leitor.LerCampo(fcTexto, QStringLiteral("verAplic")).toString();
        cStat = Leitor.LerCampo(fcInteiro, QStringLiteral("cStat")).toInt();
        xMotivo = Leitor.LerCampo(fcTexto, QStringLiteral("xMotivo")).toString();
        cUF = Leitor.LerCampo(fcInteiro, QStringLiteral("cUF")).toInt();
        // Only for cStat 102 are the range, receipt time and protocol read. Any other status
        // leaves those fields with their earlier values.
        if (cStat == 102) {
            ano = Leitor.LerCampo(fcInteiro, QStringLiteral("ano")).toInt();
            CNPJ = Leitor.LerCampo(fcTexto, QStringLiteral("CNPJ")).toString();
            mod = Leitor.LerCampo(fcInteiro, QStringLiteral("mod")).toInt();
            serie = Leitor.LerCampo(fcInteiro, QStringLiteral("serie")).toInt();
            nCTIni = Leitor.LerCampo(fcInteiro, QStringLiteral("nCTIni")).toInt();
            nCTFin = Leitor.LerCampo(fcInteiro, QStringLiteral("nCTFin")).toInt();
            dhRecbto = Leitor.LerCampo(fcDataHora, QStringLiteral("dhRecbto")).toDateTime();
            nProt = Leitor.LerCampo(fcTexto, QStringLiteral("nProt")).toString();
        }
        // infInut is extracted again before xJust is read, and xJust is read only when that group
        // exists.
        if (!Leitor.ExtrairGrupo(1, QStringLiteral("infInut")).isEmpty())
            xJust = Leitor.LerCampo(fcTexto, QStringLiteral("xJust")).toString();
        return true;
    } catch (...) {
        // Any exception reports failure, but fields already assigned keep their new values.
        return false;
    }
}

} // namespace cte
