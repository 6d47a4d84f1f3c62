/*
 * Provides the number formatting used by the report layouts and the base report component. Masks
 * pass through rpMascaraComAgrupamento, so a leading "," still groups thousands, and are then
 * handed to Decimal::format. TRURoDFeReport creates its TCasasDecimais and TExpandeLogoMarcaConfig
 * in the constructor and deletes them in the destructor. Each Formatar method uses TCasasDecimais'
 * explicit mask when Formato is tdetMascara, and otherwise a mask built from its bounded decimal
 * count. SetNomeDocumento and SetPathPDF each split a path into folder and file name, so either
 * setter can change both.
 */
#include "dfe/core/TRURoDFeReport.h"

#include "dfe/core/TConfiguracoes.h"
#include "platform/db/Decimal.h"

#include <QFileInfo>

#include <cmath>

namespace {

// A "," anywhere before the decimal point asks for thousands separators,
// also in front of the digits (",0.00"); the decimal formatter reads it only
// after the first digit, so it is moved there.
QString rpMascaraComAgrupamento(const QString &mascara)
{
    QString r;
    bool agrupar = false;
    bool ponto = false;
    QChar aspas;
    for (const QChar c : mascara) {
        if (!aspas.isNull()) {
            // Text in quotes is copied unread, so a "," or "." inside a literal does not count.
            if (c == aspas)
                aspas = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
        } else if (c == QLatin1Char(';')) {
            // Only the first section is rewritten.
            ponto = true;
        } else if (c == QLatin1Char('.')) {
            ponto = true;
        } else if (c == QLatin1Char(',') && !ponto) {
            agrupar = true;
            continue;
        }
        r += c;
    }
    // A mask without a grouping comma is returned exactly as given.
    if (!agrupar)
        return mascara;
    // The comma goes after the first digit placeholder: ",0.00" becomes "0,.00", and "#,##0.00"
    // stays "#,##0.00".
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r.at(i) == QLatin1Char('0') || r.at(i) == QLatin1Char('#')) {
            r.insert(i + 1, QLatin1Char(','));
            break;
        }
    }
    return r;
}

} // namespace

namespace kv {

QString mascaraDecimais(int casas)
{
    // Fewer than one decimal gives the integer mask "0", with no grouping.
    if (casas < 1)
        return QStringLiteral("0");
    return QStringLiteral(",0.") + QString(casas, QLatin1Char('0'));
}

QString formatarMascaraBR(double valor, const QString &mascara)
{
    // NaN and infinities are formatted as 0.
    return formatarMascaraBR(Decimal::fromDouble(std::isfinite(valor) ? valor : 0.0), mascara);
}

QString formatarMascaraBR(const Decimal &valor, const QString &mascara)
{
    return valor.format(rpMascaraComAgrupamento(mascara.isEmpty() ? QStringLiteral(",0.00") : mascara));
}

} // namespace kv

TCasasDecimais::TCasasDecimais(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
{
}

void TCasasDecimais::SetqCom(int valor)
{
    // The quantity's decimals are held to 0..4, so 7 becomes 4; the unit value allows up to 10.
    m_qCom = qBound(0, valor, 4);
}

void TCasasDecimais::SetvUnCom(int valor)
{
    m_vUnCom = qBound(0, valor, 10);
}

void TCasasDecimais::SetAliquota(int valor)
{
    m_aliquota = qBound(0, valor, 4);
}

TExpandeLogoMarcaConfig::TExpandeLogoMarcaConfig(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
{
}

TRURoDFeReport::TRURoDFeReport(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
    , m_expandeLogoMarcaConfig(new TExpandeLogoMarcaConfig(this))
    , m_casasDecimais(new TCasasDecimais(this))
{
    m_casasDecimais->SetName(QStringLiteral("CasasDecimais"));
    m_expandeLogoMarcaConfig->SetName(QStringLiteral("ExpandeLogoMarcaConfig"));
}

TRURoDFeReport::~TRURoDFeReport()
{
    delete m_casasDecimais;
    delete m_expandeLogoMarcaConfig;
}

void TRURoDFeReport::SetNumCopias(int valor)
{
    // Negative counts are ignored; zero is accepted.
    if (valor >= 0)
        m_numCopias = valor;
}

void TRURoDFeReport::SetNomeDocumento(const QString &valor)
{
    if (valor == m_nomeDocumento)
        return;
    QString nome = valor.trimmed();
    const qsizetype barra = nome.lastIndexOf(QLatin1Char('/'));
    if (barra >= 0) {
        // For example, "out/nota" sets the PDF folder to "out/" and the name to "nota.pdf".
        m_pathPDF = nome.left(barra + 1);
        nome = nome.mid(barra + 1);
    }
    if (!nome.isEmpty() && QFileInfo(nome).suffix().isEmpty())
        nome += QStringLiteral(".pdf");
    // An empty name keeps the previous one.
    if (!nome.isEmpty())
        m_nomeDocumento = nome;
}

QString TRURoDFeReport::GetPathPDF()
{
    QString pasta = m_pathPDF.trimmed();
    // The default folder is "pdf/" under the program's folder.
    if (pasta.isEmpty())
        pasta = kv::pastaPrograma() + QStringLiteral("pdf/");
    if (UsaSeparadorPathPDF)
        pasta = kv::comSeparadorFinal(SubPastaPDF(pasta));
    return pasta;
}

void TRURoDFeReport::SetPathPDF(const QString &valor)
{
    if (valor == m_pathPDF)
        return;
    QString pasta = valor.trimmed();
    QString nome;
    const qsizetype barra = pasta.lastIndexOf(QLatin1Char('/'));
    // Without a "/", barra is -1 and the whole text is the last part. "out/danfe.pdf" splits into
    // "out/" and "danfe.pdf", while "out/pdfs" is taken whole as the folder.
    const QString ultimaParte = pasta.mid(barra + 1);
    if (!QFileInfo(ultimaParte).suffix().isEmpty()) {
        nome = ultimaParte;
        pasta = pasta.left(barra + 1);
    }
    // An empty folder keeps the previous one.
    if (!pasta.isEmpty())
        m_pathPDF = kv::comSeparadorFinal(pasta);
    if (!nome.isEmpty())
        SetNomeDocumento(nome);
}

QString TRURoDFeReport::SubPastaPDF(const QString &pasta)
{
    return pasta;
}

QString TRURoDFeReport::FormatarQuantidade(double valor, bool SempreComDecimais)
{
    double inteira = 0;
    // The fraction of the magnitude: a negative quantity keeps its decimals.
    const bool temFracao = std::modf(std::fabs(valor), &inteira) > 0;
    // A whole quantity uses mask "0" unless decimals are forced, so 3.0 prints as "3".
    if (!temFracao && !SempreComDecimais)
        return kv::formatarMascaraBR(valor, QStringLiteral("0"));
    const TCasasDecimais *c = m_casasDecimais;
    // For example, qCom 2 gives the mask ",0.00".
    return kv::formatarMascaraBR(valor, c->Formato == tdetMascara ? c->MaskqCom : kv::mascaraDecimais(c->qCom()));
}

QString TRURoDFeReport::FormatarValorUnitario(double valor)
{
    const TCasasDecimais *c = m_casasDecimais;
    return kv::formatarMascaraBR(valor,
                                 c->Formato == tdetMascara ? c->MaskvUnCom : kv::mascaraDecimais(c->vUnCom()));
}

QString TRURoDFeReport::FormatarAliquota(double valor)
{
    const TCasasDecimais *c = m_casasDecimais;
    return kv::formatarMascaraBR(valor,
                                 c->Formato == tdetMascara ? c->MaskAliquota : kv::mascaraDecimais(c->Aliquota()));
}
