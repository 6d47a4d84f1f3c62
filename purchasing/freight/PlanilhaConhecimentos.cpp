/*
 * Turns a carrier's spreadsheet into cfrete rows. LePlanilha checks that the file exists and is
 * within its size limit, then sends it by extension to leCsv or leXlsx. Both readers fill a
 * PlanilhaMemoria keyed by row and column from 1, so ImportaConhecimentos reads either format
 * through FontePlanilha in the same way. The XLSX path unpacks parts through Pacote, under byte
 * limits counted across the whole package, and parses each part into a Documento that frees it.
 * The import converts each row's cells with numero, emissao and CnpjCpfDaPlanilha, checks for
 * duplicates under the company's lock and inserts the row, and any failure rolls back every row.
 */
#include "purchasing/freight/PlanilhaConhecimentos.h"

#include "core/Feriados.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "purchasing/freight/GravacaoConhecimentoFrete.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/util/BaseException.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <libxml/tree.h>
#include <minizip/unzip.h>

namespace planilhaconhecimentos {

using kv::Decimal;

// Each refusal names only the file's base name, not its path, and puts the reason on a new line;
// the function never returns.
[[noreturn]] void recusa(const QString &arquivo, const QString &motivo)
{
    throw Exception(QStringLiteral("Arquivo inválido: %1\n%2").arg(QFileInfo(arquivo).fileName(), motivo));
}

// The XLSX package, each part read within the limits.
class Pacote
{
public:
    // The package is opened and its entry count checked at once, so a file that is not a ZIP, or
    // that lists more than `partes` entries, is refused before any part is unpacked.
    Pacote(const QString &arquivo, const kv::LimitesPlanilha &limites) : m_arquivo(arquivo), m_limites(limites)
    {
        m_zip = unzOpen64(QFile::encodeName(arquivo).constData());
        if (!m_zip)
            recusa(arquivo, QStringLiteral("O arquivo não é uma planilha XLSX."));
        unz_global_info64 info;
        if (unzGetGlobalInfo64(m_zip, &info) != UNZ_OK || info.number_entry > quint64(limites.partes))
            recusa(arquivo, QStringLiteral("A planilha tem partes demais."));
    }
    ~Pacote()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Pacote(const Pacote &) = delete;
    Pacote &operator=(const Pacote &) = delete;

    // The part unpacked; empty with `existe` false when there is none.
    QByteArray Parte(const QString &nome, bool *existe = nullptr)
    {
        // `existe` is cleared first and set only once the name is found, so Xml can tell an absent
        // part from one that is present but empty.
        if (existe)
            *existe = false;
        if (unzLocateFile(m_zip, nome.toUtf8().constData(), 0) != UNZ_OK)
            return QByteArray();
        if (existe)
            *existe = true;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(m_zip) != UNZ_OK)
            recusa(m_arquivo, QStringLiteral("A parte %1 não pode ser lida.").arg(nome));
        // The sizes the package declares are not trusted: the bytes are
        // counted as they come.
        QByteArray dados;
        // Each 64 KiB block is checked against both limits before it is appended: the part so far
        // plus the block against `parte`, and the running total against `pacote`. Example with
        // parte at 64 MiB: a part that has given 64 MiB minus 10 bytes is refused when the next 64
        // KiB block arrives, before that block is kept.
        char bloco[65536];
        int lidos = 0;
        while ((lidos = unzReadCurrentFile(m_zip, bloco, sizeof bloco)) > 0) {
            // m_total is kept across calls, so the workbook, its relationships, the shared strings
            // and the sheet all count toward the package limit.
            m_total += lidos;
            if (dados.size() + lidos > m_limites.parte || m_total > m_limites.pacote) {
                unzCloseCurrentFile(m_zip);
                recusa(m_arquivo, QStringLiteral("A planilha descompactada passa do tamanho permitido."));
            }
            dados.append(bloco, lidos);
        }
        // The part is closed before the check, so a read error (lidos negative) and a failed
        // close, which minizip can use to report a damaged entry, both refuse the part.
        const int fecha = unzCloseCurrentFile(m_zip);
        if (lidos < 0 || fecha != UNZ_OK)
            recusa(m_arquivo, QStringLiteral("A parte %1 está corrompida.").arg(nome));
        return dados;
    }

    // The part read as XML through the hardened reader.
    xmlDoc *Xml(const QString &nome, bool obrigatoria)
    {
        // Only an absent part is judged here; a present but empty part goes on to the reader.
        bool existe = false;
        const QByteArray dados = Parte(nome, &existe);
        if (!existe) {
            if (obrigatoria)
                recusa(m_arquivo, QStringLiteral("A planilha não tem a parte %1.").arg(nome));
            return nullptr;
        }
        xmlDoc *doc = nullptr;
        // The reader's own exception is rethrown through recusa, so its reason is shown under the
        // file's name like every other refusal.
        try {
            doc = kv::xml::lerTextoRecebido(dados, nullptr, m_limites.parte);
        } catch (const kv::BaseException &e) {
            recusa(m_arquivo, e.message());
        }
        if (!doc)
            recusa(m_arquivo, QStringLiteral("A parte %1 não é um XML válido.").arg(nome));
        return doc;
    }

private:
    QString m_arquivo;
    kv::LimitesPlanilha m_limites;
    unzFile m_zip = nullptr;
    qint64 m_total = 0;
};

// Owns one parsed part and frees it when it leaves scope. A null document, which is what an absent
// optional part gives, yields a null root, and filho and the loops in this file accept null, so a
// missing part reads as having no children.
struct Documento {
    xmlDoc *doc = nullptr;
    explicit Documento(xmlDoc *d) : doc(d) {}
    ~Documento()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
    Documento(const Documento &) = delete;
    Documento &operator=(const Documento &) = delete;
    xmlNode *raiz() const { return doc ? xmlDocGetRootElement(doc) : nullptr; }
};

// True only for an element whose local name matches; text and comment nodes never match.
bool nome(const xmlNode *n, const char *local)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST local) == 0;
}

// The attribute by its local name, whatever its namespace.
QString atributo(const xmlNode *n, const char *local)
{
    // Only an attribute that has text counts; a missing attribute gives an empty QString.
    for (const xmlAttr *a = n->properties; a; a = a->next)
        if (xmlStrcmp(a->name, BAD_CAST local) == 0 && a->children && a->children->content)
            return QString::fromUtf8(reinterpret_cast<const char *>(a->children->content));
    return QString();
}

// The text of every "t" element under the node, in order.
QString textos(const xmlNode *n)
{
    QString texto;
    // Rich text splits a string into runs, each with its own t element, and the recursion joins
    // them in order. rPh elements and everything under them are left out. Example:
    // <si><r><t>Fre</t></r><r><t>te</t></r></si> gives "Frete".
    for (const xmlNode *f = n ? n->children : nullptr; f; f = f->next) {
        if (nome(f, "t")) {
            xmlChar *c = xmlNodeGetContent(f);
            texto += QString::fromUtf8(reinterpret_cast<const char *>(c));
            xmlFree(c);
        } else if (f->type == XML_ELEMENT_NODE && !nome(f, "rPh")) {
            texto += textos(f);
        }
    }
    return texto;
}

// Returns the first child element with that local name, or null. A null parent gives null, so
// calls can be chained, as leXlsx does with sheetData and row.
xmlNode *filho(const xmlNode *n, const char *local)
{
    for (xmlNode *f = n ? n->children : nullptr; f; f = f->next)
        if (nome(f, local))
            return f;
    return nullptr;
}

// "D12" -> column 4, row 12; false for anything else.
bool referencia(const QString &r, int *linha, int *coluna)
{
    // The letters are read as a base-26 number with A as 1. Example: "AB3" gives A = 1, then 1 ×
    // 26 + 2 = 28, so column 28 and row 3. Lower case, a $ sign or a range does not match, and the
    // caller then skips the cell.
    static const QRegularExpression padrao(QStringLiteral("^([A-Z]{1,3})([0-9]{1,7})$"));
    const auto m = padrao.match(r);
    if (!m.hasMatch())
        return false;
    int c = 0;
    for (const QChar ch : m.captured(1))
        c = c * 26 + (ch.unicode() - 'A' + 1);
    *coluna = c;
    *linha = m.captured(2).toInt();
    return true;
}

// The first sheet's part, by the workbook's relationships.
QString primeiraFolha(Pacote &pacote)
{
    // Only the first sheet element counts. Its relationship id, an r:id attribute found by its
    // local name, picks the Relationship whose Target is the part's path.
    const Documento livro(pacote.Xml(QStringLiteral("xl/workbook.xml"), true));
    const xmlNode *folhas = filho(livro.raiz(), "sheets");
    const xmlNode *folha = filho(folhas, "sheet");
    const QString id = folha ? atributo(folha, "id") : QString();
    const Documento relacoes(pacote.Xml(QStringLiteral("xl/_rels/workbook.xml.rels"), false));
    for (const xmlNode *r = relacoes.raiz() ? relacoes.raiz()->children : nullptr; r; r = r->next) {
        if (!nome(r, "Relationship") || atributo(r, "Id") != id)
            continue;
        // A Target starting with '/' counts from the package root and loses the slash; any other
        // is relative to xl/, so "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
        QString alvo = atributo(r, "Target");
        if (alvo.startsWith(QLatin1Char('/')))
            return alvo.mid(1);
        return QStringLiteral("xl/") + alvo;
    }
    // When there is no relationships part or no matching Id, the usual path of the first sheet is
    // tried, and Xml refuses the file if that part is absent too.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

std::unique_ptr<kv::PlanilhaMemoria> leXlsx(const QString &arquivo, const kv::LimitesPlanilha &limites)
{
    Pacote pacote(arquivo, limites);
    const QString parte = primeiraFolha(pacote);
    // Shared strings are read before the sheet because cells of type s hold only an index into
    // them. The inner block frees their document before the sheet is parsed; the strings
    // themselves stay in the list.
    QStringList compartilhados;
    {
        const Documento textosDoc(pacote.Xml(QStringLiteral("xl/sharedStrings.xml"), false));
        for (const xmlNode *si = textosDoc.raiz() ? textosDoc.raiz()->children : nullptr; si; si = si->next)
            if (nome(si, "si"))
                compartilhados << textos(si);
    }
    auto planilha = std::make_unique<kv::PlanilhaMemoria>();
    const Documento folha(pacote.Xml(parte, true));
    // A cell's position comes from its r attribute, not from the order of the elements, so skipped
    // empty cells leave no gap; a cell whose reference does not parse is dropped.
    for (const xmlNode *linha = filho(filho(folha.raiz(), "sheetData"), "row"); linha; linha = linha->next) {
        if (!nome(linha, "row"))
            continue;
        for (const xmlNode *c = linha->children; c; c = c->next) {
            int l = 0, col = 0;
            if (!nome(c, "c") || !referencia(atributo(c, "r"), &l, &col))
                continue;
            const QString tipo = atributo(c, "t");
            QString texto;
            // Inline strings join their t runs. Any other cell keeps the text of v as stored, so
            // numbers and date day numbers reach numero and emissao in C form. A cell with neither
            // is defined as empty.
            if (tipo == QLatin1String("inlineStr")) {
                texto = textos(filho(c, "is"));
            } else if (const xmlNode *v = filho(c, "v")) {
                xmlChar *conteudo = xmlNodeGetContent(v);
                texto = QString::fromUtf8(reinterpret_cast<const char *>(conteudo));
                xmlFree(conteudo);
                if (tipo == QLatin1String("s")) {
                    bool ok = false;
                    const int indice = texto.toInt(&ok);
                    // An index that is not a number, or falls outside the list, refuses the whole
                    // file instead of importing an empty or wrong text.
                    if (!ok || indice < 0 || indice >= compartilhados.size())
                        recusa(arquivo,
                               QStringLiteral("A célula %1 aponta um texto que não existe.").arg(atributo(c, "r")));
                    texto = compartilhados[indice];
                }
            }
            planilha->Define(l, col, texto);
        }
    }
    return planilha;
}

// One line of a CSV file split by the separator, quotes kept apart.
QStringList campos(const QString &linha, QChar separador)
{
    // A quote opens a quoted stretch wherever it appears outside one. Inside a quoted stretch, a
    // doubled quote stands for one quote and the separator is kept as text. Example with ';':
    // a;"b;c";"d""e" gives the three fields a, b;c and d"e. An empty line gives one empty field.
    QStringList saida;
    QString atual;
    bool aspas = false;
    for (int i = 0; i < linha.size(); ++i) {
        const QChar ch = linha[i];
        if (aspas) {
            if (ch == QLatin1Char('"') && i + 1 < linha.size() && linha[i + 1] == QLatin1Char('"'))
                atual += ch, ++i;
            else if (ch == QLatin1Char('"'))
                aspas = false;
            else
                atual += ch;
        } else if (ch == QLatin1Char('"')) {
            aspas = true;
        } else if (ch == separador) {
            saida << atual;
            atual.clear();
        } else {
            atual += ch;
        }
    }
    saida << atual;
    return saida;
}

std::unique_ptr<kv::PlanilhaMemoria> leCsv(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        recusa(arquivo, f.errorString());
    // The whole file is read at once; LePlanilha has already bounded its size.
    const QByteArray dados = f.readAll();
    QString texto = QString::fromUtf8(dados);
    // Spreadsheet programs here save CSV in Windows-1252 as often as UTF-8.
    if (texto.contains(QChar::ReplacementCharacter))
        texto = QString::fromLatin1(dados);
    // A trailing line break leaves a final empty line, whose empty column 1 would end the import
    // anyway.
    const QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Only the first line decides: a ';' anywhere in it, even inside quotes, makes ';' the
    // separator for every line; otherwise ',' is used.
    const QChar separador =
        !linhas.isEmpty() && linhas[0].contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    auto planilha = std::make_unique<kv::PlanilhaMemoria>();
    // Rows and columns are numbered from 1, like an XLSX sheet's references, so the import reads
    // the same cells from either format.
    for (int l = 0; l < linhas.size(); ++l) {
        const QStringList c = campos(linhas[l], separador);
        for (int col = 0; col < c.size(); ++col)
            planilha->Define(l + 1, col + 1, c[col]);
    }
    return planilha;
}

// A number of the sheet: the C form of XLSX cells or the pt_BR form typed
// in a CSV file ("1.234,56").
Decimal numero(const QString &texto, const char *campo)
{
    // A comma decides the form: "1.234,56" goes to the typed-number reader and "1234.56" to
    // Decimal::tryParse. Empty text gives a default Decimal instead of an error, so an empty
    // optional column does not stop the row.
    const QString t = texto.trimmed();
    Decimal v;
    if (t.isEmpty())
        return Decimal();
    if (t.contains(QLatin1Char(',')) ? kv::LeNumeroDigitado(t, &v) : Decimal::tryParse(t, &v))
        return v;
    // The message names the field, and ImportaConhecimentos adds the row number in front of it.
    throw Exception(QStringLiteral("%1 \"%2\" não é um número.").arg(QString::fromUtf8(campo), t));
}

QDate emissao(const QString &texto)
{
    const QString t = texto.trimmed();
    // Only the first 10 characters are tried as dd/MM/yyyy, so a text with a time after the date
    // still reads.
    const QDate data = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    if (data.isValid())
        return data;
    // A date cell of an XLSX file holds its day number.
    Decimal dias;
    // Otherwise the text must be a day number, positive and below the bound, added as days to
    // 30/12/1899, the day from which spreadsheet serial dates count.
    if (Decimal::tryParse(t, &dias) && dias.sign() > 0 && dias < Decimal(2958466))
        return QDate(1899, 12, 30).addDays(dias.toInt());
    throw Exception(QStringLiteral("data de emissão \"%1\" inválida.").arg(t));
}

QString uf(int parceiro)
{
    // Returns the state abbreviation of the partner's municipality, trimmed so that padded values
    // compare equal.
    return RetornaValor(QStringLiteral("select munufsigla from par join mun on parmuncod=muncod where parcod =:0"),
                        parceiro)
        .toString()
        .trimmed();
}

} // namespace planilhaconhecimentos

namespace kv {

QString PlanilhaMemoria::Celula(int linha, int coluna) const
{
    // Row and column share one key: the row is shifted 20 bits up and the column sits in the low
    // bits, so D12 becomes (12 << 20) | 4. Three letters reach at most column 18278, which is
    // under 2^20, so XLSX columns never collide. A cell that was never defined returns an empty
    // QString.
    return m_celulas.value(qint64(linha) << 20 | coluna);
}

void PlanilhaMemoria::Define(int linha, int coluna, const QString &texto)
{
    m_celulas.insert(qint64(linha) << 20 | coluna, texto);
}

std::unique_ptr<PlanilhaMemoria> LePlanilha(const QString &arquivo, const LimitesPlanilha &limites)
{
    using namespace planilhaconhecimentos;
    // Existence and size are checked before anything is opened, so the size limit also holds for
    // CSV files, which leCsv reads whole.
    const QFileInfo info(arquivo);
    if (!info.isFile())
        recusa(arquivo, QStringLiteral("O arquivo não existe."));
    if (info.size() > limites.arquivo)
        recusa(arquivo, QStringLiteral("O arquivo passa do tamanho permitido."));
    // Only a .csv extension, in any letter case, picks the CSV reader; every other file must be an
    // XLSX package, and Pacote refuses it otherwise.
    if (info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return leCsv(arquivo);
    return leXlsx(arquivo, limites);
}

QString FreteDaPlanilha(const QString &texto)
{
    // The match is exact and case-sensitive with no trimming, so "cif" or " CIF" give '2'.
    if (texto == QLatin1String("CIF"))
        return QStringLiteral("0");
    if (texto == QLatin1String("FOB"))
        return QStringLiteral("1");
    return QStringLiteral("2");
}

QString CnpjCpfDaPlanilha(const QString &texto)
{
    const QString t = texto.trimmed();
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,14}$"));
    if (!digitos.match(t).hasMatch())
        throw Exception(QStringLiteral("CNPJ/CPF \"%1\" não é um número.").arg(t));
    // Example: "123456789" has 9 digits and is padded to 11 as "00123456789"; "1234567890123" has
    // 13 digits and is padded to 14. Dots, slashes or dashes fail the pattern.
    return t.rightJustified(t.size() > 11 ? 14 : 11, QLatin1Char('0'));
}

QDate DataUtilizacaoConhecimento(const QDate &emissao, const QDate &data)
{
    // Example: a bill emitted in a month before the month of `data` takes that month's first
    // business day, while one emitted after that day keeps its emission date.
    const QDate piso = ProximoDiaUtil(QDate(data.year(), data.month(), 1), true);
    return emissao > piso ? emissao : piso;
}

int ImportaConhecimentos(const FontePlanilha &planilha, const DadosImportacaoConhecimentos &d)
{
    using namespace planilhaconhecimentos;
    // Row 1 is not read. Data starts at row 2, which is also why the count returned is linha - 2.
    int linha = 2;
    // The address of this local serves as the transaction's owner token and is handed to the
    // start, the commit and the rollback alike.
    const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // The lock is taken before any row is checked, so every check in the loop runs under it
        // until the commit or the rollback.
        TravaConhecimentos(d.empresa);
        // One code serves the whole import, chosen by whether the company and the carrier are in
        // the same state.
        const QString cfop = uf(d.empresa) == uf(d.fornecedor) ? QStringLiteral("1352") : QStringLiteral("2352");
        // Example: if rows 2 to 11 are filled and row 12 has an empty column 1, the loop ends with
        // linha at 12 and 10 is returned.
        for (; !planilha.Celula(linha, 1).trimmed().isEmpty(); ++linha) {
            try {
                const Decimal conhecimento = numero(planilha.Celula(linha, 4), "Número do conhecimento");
                // The number must be whole: "12.5" is refused.
                if (conhecimento.round(0) != conhecimento)
                    throw Exception(
                        QStringLiteral("número do conhecimento \"%1\" inválido.").arg(planilha.Celula(linha, 4)));
                // A bill entered already, by hand, by an earlier import or on
                // an earlier row of this sheet, would be listed and credited
                // twice in the fiscal files.
                if (ExisteConhecimento(conhecimento.toInt(), d.serie.toUpper(), d.fornecedor, d.empresa, 0))
                    throw Exception(MensagemConhecimentoExistente(false, conhecimento.toInt(), d.serie.toUpper(),
                                                                  d.fornecedor));
                const QDate emitido = emissao(planilha.Celula(linha, 5));
                const QString documento = CnpjCpfDaPlanilha(planilha.Celula(linha, 9));
                const QVariant destinatario =
                    RetornaValor(QStringLiteral("select parcod from par where parcnpjcpf =:0"), documento);
                // A missing partner, or a null result, converts to 0 and refuses the row.
                if (destinatario.toInt() <= 0)
                    throw Exception(QStringLiteral("nenhum parceiro com o CNPJ/CPF %1.").arg(documento));
                const Decimal total = numero(planilha.Celula(linha, 20), "Valor total");
                const Decimal base = numero(planilha.Celula(linha, 22), "Base do ICMS");
                const Decimal aliquota = numero(planilha.Celula(linha, 23), "Alíquota do ICMS");
                // The rate alone decides. A non-zero rate puts the base in the ICMS base column
                // and reads column 24. A zero or empty rate files the base as exempt, stores no
                // ICMS and leaves column 24 unread, so text there cannot fail the row.
                const bool tributado = !aliquota.isZero();
                const Decimal icms = tributado ? numero(planilha.Celula(linha, 24), "Valor do ICMS") : Decimal();
                const int id = RetornaValor(QStringLiteral("select nextval('seq_cfrete')")).toInt();
                ExecutaSQL(QStringLiteral(
                               "insert into cfrete (cfrete_id, cfrete_conhecimento, cfrete_serie, cfrete_subserie, "
                               "cfrete_modelo, cfrete_destinatario_cod, cfrete_demi, cfrete_dlan, cfrete_situacao, "
                               "cfrete_frete, cfrete_fornecedor_cod, cfrete_cfop, cfrete_comp_bcicms, "
                               "cfrete_comp_aliqicms, cfrete_comp_vicms, cfrete_comp_isento, cfrete_comp_outros, "
                               "cfrete_comp_totalserv, cfrete_empparcod, cfrete_tipo) values(:0,:1,:2,:3,:4,:5,:6,:7,"
                               ":8,:9,:10,:11,:12,:13,:14,:15,:16,:17,:18,:19)"),
                           QVariantList{id,
                                        conhecimento.toInt(),
                                        d.serie.toUpper(),
                                        d.subSerie.toUpper(),
                                        d.modelo,
                                        destinatario.toInt(),
                                        emitido,
                                        DataUtilizacaoConhecimento(emitido, d.data),
                                        QStringLiteral("N"),
                                        FreteDaPlanilha(planilha.Celula(linha, 15)),
                                        d.fornecedor,
                                        cfop,
                                        (tributado ? base : Decimal()).toVariant(),
                                        aliquota.toVariant(),
                                        icms.toVariant(),
                                        (tributado ? Decimal() : base).toVariant(),
                                        Decimal().toVariant(),
                                        total.toVariant(),
                                        d.empresa,
                                        QStringLiteral("E")});
            } catch (const kv::BaseException &e) {
                // Only exceptions derived from BaseException get the row prefix. Failures outside
                // the loop, such as the lock or the state lookup, reach the outer handler
                // unprefixed.
                throw Exception(QStringLiteral("Linha %1: %2").arg(linha).arg(e.message()));
            }
        }
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        // Any exception undoes every row inserted so far, together with the lock's transaction,
        // before it propagates.
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    return linha - 2;
}

} // namespace kv
